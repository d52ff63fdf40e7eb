/*
 * Checks that a triangle list turned into strips still draws the same triangles with the same
 * winding. As a strip may order its triangles freely, both sides are expanded into triangles,
 * rotated to a common form, sorted and compared. The builder is used in the order Init, Compute,
 * then reading the result, and the tests also cover Compute without a successful Init. The radix
 * sort and the block list from the same header have tests of their own.
 */
#include "Runtime/Foundation/GfxSupport/TriangleStripBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace
{
using Triangle = std::array<uint32_t, 3>;

// For example, {2, 0, 1} becomes {0, 1, 2}, while {0, 2, 1} stays and remains different. At most
// two rotations bring the smallest index to the front, also when indices repeat.
Triangle Canonical(Triangle t)
{
    // Rotate so the smallest index comes first; rotation keeps the winding.
    while (t[0] > t[1] || t[0] > t[2])
        t = {t[1], t[2], t[0]};
    return t;
}

// Expands a strip the way it is drawn, with one triangle per position. {3, 2, 1, 0} gives (3, 2,
// 1), and (2, 1, 0) swapped to (1, 2, 0), which is {0, 1, 2} after rotation.
std::vector<Triangle> TrianglesOfStrip(const uint32_t* strip, uint32_t length)
{
    std::vector<Triangle> out;
    // Written as k + 2 < length because length - 2 would wrap around for an empty strip.
    for (uint32_t k = 0; k + 2 < length; ++k)
    {
        Triangle t = {strip[k], strip[k + 1], strip[k + 2]};
        // Triangles with a repeated index cover no area; strips use them to join separate parts.
        if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2])
            continue;
        // Winding alternates along a strip, so odd positions are swapped back. The position counts
        // the skipped triangles too, since they also flip the winding.
        if (k & 1)
            std::swap(t[0], t[1]);
        out.push_back(Canonical(t));
    }
    // Sorting removes the drawing order but keeps duplicates, so a triangle drawn twice is still
    // noticed.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<Triangle> TrianglesOfList(const std::vector<uint32_t>& indices)
{
    std::vector<Triangle> out;
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
        out.push_back(Canonical({indices[i], indices[i + 1], indices[i + 2]}));
    std::sort(out.begin(), out.end());
    return out;
}

// Returns a copy of the one strip the builder makes, so the callers need neither the builder nor
// the result afterwards.
std::vector<uint32_t> Strip(const std::vector<uint32_t>& indices)
{
    TriangleStripBuilder builder;
    EXPECT_TRUE(builder.Init(static_cast<uint32_t>(indices.size() / 3), indices.data(), nullptr));
    TriangleStripResult result;
    EXPECT_TRUE(builder.Compute(result));
    EXPECT_EQ(result.stripCount, 1u);
    return std::vector<uint32_t>(result.stripVertices, result.stripVertices + result.stripLengths[0]);
}

std::vector<uint32_t> Grid(uint32_t cells)
{
    std::vector<uint32_t> indices;
    const uint32_t row = cells + 1;
    for (uint32_t y = 0; y < cells; ++y)
        for (uint32_t x = 0; x < cells; ++x)
        {
            // For one cell this gives {0, 1, 2, 2, 1, 3}. The two triangles run along their shared
            // edge b-c in opposite directions, as neighbours of equal winding must.
            const uint32_t a = y * row + x, b = a + 1, c = a + row, d = c + 1;
            indices.insert(indices.end(), {a, b, c, c, b, d});
        }
    return indices;
}
} // namespace

TEST(TriangleStripBuilder, KnownStrips)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> indices;
        std::vector<uint32_t> strip;
    };
    // In the last case the repeated 1 and 5 join the two triangles. The third 5 puts (5, 3, 4) at
    // position 6; with only two it would start at the odd position 5 and be drawn with reversed
    // winding.
    const Case cases[] = {
        {"single triangle", {0, 1, 2}, {2, 0, 1}},
        {"two triangles on one edge", {0, 1, 2, 2, 1, 3}, {3, 2, 1, 0}},
        {"two separate triangles", {0, 1, 2, 3, 4, 5}, {2, 0, 1, 1, 5, 5, 5, 3, 4}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Strip(c.indices), c.strip) << c.name;
        // Checks the table itself: the expected strip must hold the triangles of its list.
        EXPECT_EQ(TrianglesOfStrip(c.strip.data(), static_cast<uint32_t>(c.strip.size())),
                  TrianglesOfList(c.indices))
            << c.name;
    }
}

TEST(TriangleStripBuilder, FacesWoundAgainstEachOtherStayApart)
{
    // Both faces hold the edge 1 -> 2: no strip can carry both with their winding.
    TriangleStripBuilder builder;
    const uint32_t indices[] = {0, 1, 2, 1, 2, 3};
    ASSERT_TRUE(builder.Init(2, indices, nullptr));
    TriangleStripResult result;
    ASSERT_TRUE(builder.Compute(result));
    const std::vector<uint32_t> strip(result.stripVertices, result.stripVertices + result.stripLengths[0]);
    // Six corners plus three joining indices.
    EXPECT_EQ(strip.size(), 9u) << "two strips of three joined";
    EXPECT_EQ(TrianglesOfStrip(strip.data(), 9), TrianglesOfList({0, 1, 2, 1, 2, 3}));
}

TEST(TriangleStripBuilder, EdgeOnThreeFacesFailsInit)
{
    TriangleStripBuilder builder;
    // The edge between 0 and 1 belongs to all three faces. After the refused Init, Compute must
    // fail as well.
    const uint32_t indices[] = {0, 1, 2, 1, 0, 3, 0, 1, 4};
    EXPECT_FALSE(builder.Init(3, indices, nullptr));
    TriangleStripResult result;
    EXPECT_FALSE(builder.Compute(result));
}

TEST(TriangleStripBuilder, ComputeWithoutInitFails)
{
    TriangleStripBuilder builder;
    TriangleStripResult result;
    EXPECT_FALSE(builder.Compute(result));
}

TEST(TriangleStripBuilder, GridKeepsEveryTriangleAndItsWinding)
{
    for (uint32_t cells : {1u, 2u, 5u, 16u})
    {
        const std::vector<uint32_t> indices = Grid(cells);
        const std::vector<uint32_t> strip = Strip(indices);
        EXPECT_EQ(TrianglesOfStrip(strip.data(), static_cast<uint32_t>(strip.size())),
                  TrianglesOfList(indices))
            << cells;
        // A strip costs a little over one index per triangle; a list three.
        EXPECT_LE(strip.size(), indices.size() * 2 / 3) << cells;
    }
}

TEST(TriangleStripBuilder, SixteenBitIndicesGiveTheSameStrip)
{
    // A 6 by 6 grid has 49 vertices, so its indices fit into 16 bits. Init gets them through its
    // last parameter, with the 32-bit pointer null.
    const std::vector<uint32_t> indices = Grid(6);
    std::vector<uint16_t> small(indices.begin(), indices.end());
    TriangleStripBuilder builder;
    ASSERT_TRUE(builder.Init(static_cast<uint32_t>(indices.size() / 3), nullptr, small.data()));
    TriangleStripResult result;
    ASSERT_TRUE(builder.Compute(result));
    EXPECT_EQ(std::vector<uint32_t>(result.stripVertices, result.stripVertices + result.stripLengths[0]),
              Strip(indices));
}

// The result is one strip of length 0 and not zero strips, so reading stripLengths[0] works for an
// empty mesh too.
TEST(TriangleStripBuilder, EmptyMeshGivesEmptyStrip)
{
    TriangleStripBuilder builder;
    ASSERT_TRUE(builder.Init(0, nullptr, nullptr));
    TriangleStripResult result;
    ASSERT_TRUE(builder.Compute(result));
    EXPECT_EQ(result.stripCount, 1u);
    EXPECT_EQ(result.stripLengths[0], 0u);
}

TEST(TriangleStripBuilder, InitAgainReleasesThePreviousMesh)
{
    TriangleStripBuilder builder;
    const uint32_t first[] = {0, 1, 2, 3, 4, 5};
    ASSERT_TRUE(builder.Init(2, first, nullptr));
    // Smaller than the first mesh, so a leftover face would make the strip longer. The indices
    // also start at 7, which shows that they need not begin at 0.
    const uint32_t second[] = {7, 8, 9};
    ASSERT_TRUE(builder.Init(1, second, nullptr));
    TriangleStripResult result;
    ASSERT_TRUE(builder.Compute(result));
    EXPECT_EQ(std::vector<uint32_t>(result.stripVertices, result.stripVertices + result.stripLengths[0]),
              (std::vector<uint32_t>{9, 7, 8}));
}

TEST(IntRadixSort, Orders)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> keys;
        bool isSigned;
        std::vector<uint32_t> order;
    };
    // The sorter returns the positions of the keys in sorted order, not the keys. In the mixed
    // signed case the keys read as -2147483648, 7, -2 and 0, so the order is 0, 2, 3, 1.
    const Case cases[] = {
        {"already in order", {1, 2, 2, 9}, false, {0, 1, 2, 3}},
        {"signed negative first", {1, 0xFFFFFFFFu}, true, {1, 0}},
        {"unsigned large last", {0xFFFFFFFFu, 1}, false, {1, 0}},
        {"shared high bytes", {0x11223344u, 0x11223300u, 0x11223355u}, false, {1, 0, 2}},
        {"stable among equals", {5, 3, 5, 3, 1}, false, {4, 1, 3, 0, 2}},
        {"signed mixed", {0x80000000u, 7, 0xFFFFFFFEu, 0}, true, {0, 2, 3, 1}},
        {"high byte only", {0x03000000u, 0x01000000u, 0x02000000u}, false, {1, 2, 0}},
    };
    for (const Case& c : cases)
    {
        // A fresh sorter for each case, because a second Sort on the same object continues from
        // the order the first one left.
        IntRadixSort sorter;
        const uint32_t* order =
            sorter.Sort(c.keys.data(), static_cast<uint32_t>(c.keys.size()), c.isSigned).GetOrder();
        EXPECT_EQ(std::vector<uint32_t>(order, order + c.keys.size()), c.order) << c.name;
    }
}

TEST(IntRadixSort, SuccessiveSortsFormAMultiKeySort)
{
    const uint32_t minor[] = {2, 1, 2, 1};
    const uint32_t major[] = {1, 1, 0, 0};
    IntRadixSort sorter;
    // The less important key is sorted first. That gives 1, 3, 0, 2, and the stable sort by major
    // then moves 3 and 2 to the front without changing their relative order: 3, 2, 1, 0.
    const uint32_t* order = sorter.Sort(minor, 4, false).Sort(major, 4, false).GetOrder();
    EXPECT_EQ(std::vector<uint32_t>(order, order + 4), (std::vector<uint32_t>{3, 2, 1, 0}));
}

TEST(BlockList, GrowsAcrossBlocksAndFlattensInOrder)
{
    // 100 values go well beyond the 16 given here. Before the first Push there is nothing to
    // flatten and the result is null.
    BlockList list(16);
    EXPECT_EQ(list.Flatten(), nullptr);
    for (uint32_t i = 0; i < 100; ++i)
        list.Push(i * 3);
    const uint32_t* flat = list.Flatten();
    ASSERT_NE(flat, nullptr);
    for (uint32_t i = 0; i < 100; ++i)
        ASSERT_EQ(flat[i], i * 3);
    EXPECT_EQ(list.Size(), 100u);
}

TEST(TriangleStripBuilder, RandomMeshesKeepEveryRealTriangle)
{
    // Small random meshes, degenerate faces included; meshes with an edge on
    // three faces are refused, every other one must come out whole.
    uint32_t state = 12345u;
    // A fixed seed gives the same meshes on every run, so the mesh number in a failure message is
    // enough to find the case again. The shift drops the lowest bits, which repeat after few steps
    // in this kind of generator.
    auto next = [&state](uint32_t range)
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % range;
    };
    int built = 0;
    for (int mesh = 0; mesh < 400; ++mesh)
    {
        // 1 to 30 faces over 3 to 17 vertices: so few vertices make shared edges and repeated
        // indices frequent.
        const uint32_t faces = 1 + next(30);
        const uint32_t vertices = 3 + next(15);
        std::vector<uint32_t> indices;
        for (uint32_t i = 0; i < faces * 3; ++i)
            indices.push_back(next(vertices));
        TriangleStripBuilder builder;
        if (!builder.Init(faces, indices.data(), nullptr))
            continue;
        ++built;
        TriangleStripResult result;
        ASSERT_TRUE(builder.Compute(result));
        std::vector<uint32_t> real;
        // Faces with a repeated index are taken out here because TrianglesOfStrip() skips them
        // too.
        for (size_t i = 0; i < indices.size(); i += 3)
            if (indices[i] != indices[i + 1] && indices[i + 1] != indices[i + 2] &&
                indices[i] != indices[i + 2])
                real.insert(real.end(), {indices[i], indices[i + 1], indices[i + 2]});
        EXPECT_EQ(TrianglesOfStrip(result.stripVertices, result.stripLengths[0]), TrianglesOfList(real))
            << "mesh " << mesh;
    }
    // Refused meshes are skipped above, so without this check the test would also pass if Init
    // refused all 400.
    EXPECT_GT(built, 50);
}
