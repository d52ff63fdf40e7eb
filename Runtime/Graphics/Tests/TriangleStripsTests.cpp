/*
 * Checks triangle strip conversion in both directions, the index vector resize helpers and a
 * matrix stack of fixed depth. The strip table drives counting, converting and appending over the
 * same inputs, so the three must agree on which triangles are degenerate and which are flipped.
 * Strips built from a list are judged by expanding them again and comparing normalised triangles,
 * because the order of triangles in a strip is free. The device test goes through stacks that
 * outlive a single test, so it resets them at both ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Graphics/MatrixStack.h"
#include "Runtime/Graphics/TriangleStrips.h"
#include "Runtime/GfxDevice/GfxDeviceRecorder.h"

namespace
{
// A strip and the triangle list it must expand to, with degenerate triangles dropped and winding
// kept.
struct StripCase
{
    std::vector<uint16_t> strip;
    std::vector<uint16_t> triangles;
};

// The triangle at position i takes indices i, i+1 and i+2, and odd positions swap the first two.
// In 0 1 2 3, position 1 reads 1 2 3 and is written as 2 1 3.
const StripCase kStripCases[] = {
    {{0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
    {{0, 1, 2, 3, 4}, {0, 1, 2, 2, 1, 3, 2, 3, 4}},
    // positions 0 and 1 are degenerate; position 2 is even
    {{0, 1, 1, 2, 3}, {1, 2, 3}},
    // position 3 is odd: its first two indices swap
    {{0, 1, 2, 2, 3, 4}, {0, 1, 2, 3, 2, 4}},
    // two pieces joined through repeated indices; the second triangle sits at odd position 5
    {{5, 6, 7, 7, 8, 8, 9, 10}, {5, 6, 7, 9, 8, 10}},
    {{0, 1}, {}},
    {{0}, {}},
    {{}, {}},
    {{3, 3, 3, 3}, {}},
};

TEST(TriangleStrips, CountConvertAndAppendAgree)
{
    for (const StripCase& c : kStripCases)
    {
        SCOPED_TRACE(testing::PrintToString(c.strip));
        const int count = CountTrianglesInStrip(c.strip.data(), c.strip.size());
        EXPECT_EQ(size_t(count) * 3, c.triangles.size());

        // One slot more than needed holds a marker, so a write beyond the counted triangles shows
        // up. It also keeps data() usable when no triangles are expected.
        std::vector<uint16_t> converted(c.triangles.size() + 1, 0xBEEF);
        ConvertStripToTriangles(c.strip.data(), c.strip.size(), converted.data());
        EXPECT_EQ(converted.back(), 0xBEEF) << "writes past its room";
        converted.pop_back();
        EXPECT_EQ(converted, c.triangles);

        // The leading 99 proves that appending keeps what the vector already held.
        UInt32Vector appended{99};
        AppendStripAsTriangles(c.strip.data(), c.strip.size(), appended);
        UInt32Vector expected{99};
        expected.insert(expected.end(), c.triangles.begin(), c.triangles.end());
        EXPECT_EQ(appended, expected);
    }
}

// Every non-degenerate triangle of a strip, as a set of rotations-normalised triples with winding.
std::vector<std::vector<uint32_t>> NormalisedTriangles(const uint32_t* indices, size_t count)
{
    std::vector<std::vector<uint32_t>> result;
    for (size_t i = 0; i + 2 < count; i += 3)
    {
        std::vector<uint32_t> t{indices[i], indices[i + 1], indices[i + 2]};
        // Rotating the smallest index to the front keeps the winding: 2 1 3 becomes 1 3 2, which
        // still differs from the flipped 1 2 3.
        std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
        result.push_back(t);
    }
    std::sort(result.begin(), result.end());
    return result;
}

TEST(TriangleStrips, BuildSingleStripCoversTheListWithItsWinding)
{
    // A 3 x 2 grid of quads, two triangles each.
    UInt32Vector list;
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x)
        {
            // Rows are four vertices apart. The quad at x = 2, y = 1 has corners 6, 7, 10 and 11.
            const uint32_t a = y * 4 + x, b = a + 1, c = a + 4, d = a + 5;
            // The two triangles run along their shared edge b-c in opposite directions, which
            // gives them the same winding.
            list.insert(list.end(), {a, b, c, b, d, c});
        }
    // Old contents and spare capacity are there to show that the call replaces the first and trims
    // the second.
    UInt32Vector strip{1, 2, 3};
    strip.reserve(100);
    ASSERT_TRUE(BuildSingleStrip(list.data(), list.size(), strip));
    EXPECT_EQ(strip.capacity(), strip.size()) << "storage fits the strip";

    // The expander takes 16-bit indices; the grid's highest index is 11, so narrowing loses
    // nothing.
    std::vector<uint16_t> strip16(strip.begin(), strip.end());
    UInt32Vector expanded;
    AppendStripAsTriangles(strip16.data(), strip16.size(), expanded);
    EXPECT_EQ(NormalisedTriangles(expanded.data(), expanded.size()),
              NormalisedTriangles(list.data(), list.size()));
}

TEST(TriangleStrips, BuildSingleStripRefusals)
{
    UInt32Vector out{7, 8};
    EXPECT_FALSE(BuildSingleStrip(nullptr, 0, out));
    EXPECT_TRUE(out.empty()) << "emptied even when refused";

    // Four indices: one triangle (the fourth index is left over).
    const uint32_t four[] = {0, 1, 2, 3};
    ASSERT_TRUE(BuildSingleStrip(four, 4, out));
    EXPECT_EQ(NormalisedTriangles(out.data(), out.size()), (std::vector<std::vector<uint32_t>>{{0, 1, 2}}));

    // An edge shared by three faces cannot be stripped.
    const uint32_t fan[] = {0, 1, 2, 1, 0, 3, 0, 1, 4};
    // Refilled so that the emptiness checked below can only come from the refused call.
    out = {5};
    EXPECT_FALSE(BuildSingleStrip(fan, 9, out));
    EXPECT_TRUE(out.empty());
}

TEST(TriangleStrips, VectorResizeShrinksOrFills)
{
    UInt16Vector small{1, 2, 3};
    // The fill value goes to new elements only: growing from 3 to 5 adds two nines, and shrinking
    // to 2 ignores it.
    UInt16VectorResize(small, 5, 9);
    EXPECT_EQ(small, (UInt16Vector{1, 2, 3, 9, 9}));
    UInt16VectorResize(small, 2, 9);
    EXPECT_EQ(small, (UInt16Vector{1, 2}));

    UInt32Vector large;
    UInt32VectorResize(large, 3, 0xFFFFFFFFu);
    EXPECT_EQ(large, (UInt32Vector{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}));
    UInt32VectorResize(large, 0, 1);
    EXPECT_TRUE(large.empty());
}

Matrix4x4f Scaled(float s)
{
    Matrix4x4f m = Matrix4x4f::Identity();
    m.Get(0, 0) = s;
    m.Get(1, 3) = -s;
    return m;
}

// Exact comparison is right here because the matrices are stored and handed back, never
// recomputed.
bool Same(const Matrix4x4f& a, const Matrix4x4f& b)
{
    return std::equal(a.m_Data, a.m_Data + 16, b.m_Data);
}

TEST(MatrixStack, FifteenPushesFitTheSixteenthIsRefused)
{
    ScopedLogCapture log;
    MatrixStack stack;
    // A fresh stack already has depth 1, so 15 pushes reach 16. Push saves its matrix in the
    // current slot and then moves up, which puts Scaled(2) in slot 0 and Scaled(16) in slot 14.
    for (int i = 0; i < 15; ++i)
        stack.Push(Scaled(float(i + 2)));
    EXPECT_EQ(stack.GetDepth(), 16);
    EXPECT_EQ(log.Count(), 0u);
    stack.Push(Scaled(100.0f));
    EXPECT_EQ(stack.GetDepth(), 16);
    EXPECT_NE(log.All().find("Matrix stack full depth reached"), std::string::npos);

    // Every slot above what was pushed starts as identity, and pops give back the pushes in reverse.
    EXPECT_TRUE(Same(stack.Top(), Matrix4x4f::Identity()));
    for (int i = 14; i >= 0; --i)
    {
        stack.Pop();
        EXPECT_TRUE(Same(stack.Top(), Scaled(float(i + 2)))) << i;
    }
    EXPECT_EQ(stack.GetDepth(), 1);
}

TEST(MatrixStack, PopOfAFreshStackLogsAndKeepsSlotZero)
{
    ScopedLogCapture log;
    MatrixStack stack;
    stack.Pop();
    EXPECT_EQ(stack.GetDepth(), 1);
    EXPECT_NE(log.All().find("Matrix stack empty"), std::string::npos);
    EXPECT_TRUE(Same(stack.Top(), Matrix4x4f::Identity()));

    // After a push and pop slot 0 holds the first value ever saved.
    stack.Push(Scaled(3.0f));
    // The first pop returns to slot 0, where the push saved its matrix. The second is refused at
    // depth 1 and leaves that value on top until Reset.
    stack.Pop();
    stack.Pop();
    EXPECT_TRUE(Same(stack.Top(), Scaled(3.0f)));
    stack.Reset();
    EXPECT_TRUE(Same(stack.Top(), Matrix4x4f::Identity()));
}

TEST(MatrixStack, DeviceMatricesAreSavedAndRestoredInOrder)
{
    // These stacks are reached through free functions and are shared state, so leftovers from
    // other code must go first.
    ResetMatrixStacks();
    GfxDeviceRecorder device;
    device.SetViewMatrix(Scaled(2.0f));
    device.SetWorldMatrix(Scaled(3.0f));
    device.SetProjectionMatrix(Scaled(4.0f));
    PushDeviceMatrices(device);
    device.SetViewMatrix(Scaled(5.0f));
    device.SetWorldMatrix(Scaled(6.0f));
    device.SetProjectionMatrix(Scaled(7.0f));
    // Forgets the setup calls, so the first three entries below are the ones made by the pop.
    device.ClearCalls();
    PopDeviceMatrices(device);
    EXPECT_TRUE(Same(device.GetViewMatrix(), Scaled(2.0f)));
    EXPECT_TRUE(Same(device.GetWorldMatrix(), Scaled(3.0f)));
    EXPECT_TRUE(Same(device.GetProjectionMatrix(), Scaled(4.0f)));
    const std::vector<std::string>& calls = device.GetCalls();
    ASSERT_GE(calls.size(), 3u);
    // rfind with position 0 can match only at the start, which makes it a prefix test that ignores
    // the arguments recorded after the name.
    EXPECT_EQ(calls[0].rfind("SetViewMatrix", 0), 0u);
    EXPECT_EQ(calls[1].rfind("SetWorldMatrix", 0), 0u);
    EXPECT_EQ(calls[2].rfind("SetProjectionMatrix", 0), 0u);
    ResetMatrixStacks();
}
} // namespace
