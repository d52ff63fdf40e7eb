/*
 * Drives ComputeBuffer and its script-side functions against a recording device and compares the
 * text of the device calls they cause. The fixture installs the recorder as the global device, and
 * buffers local to a test body are gone before it is removed again. Creating a buffer already
 * records two calls, so tests usually clear the record between building and acting. The list of
 * live buffers is shared by the whole process, so one test measures from the head it found and
 * another empties the list.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceRecorder.h"
#include "Runtime/Shaders/Compute/ComputeBuffer.h"

namespace
{
class ComputeBufferTest : public ::testing::Test
{
protected:
    void SetUp() override { SetGfxDevice(&device); }
    // Runs before the fixture's members are destroyed, so the global pointer does not outlive the
    // recorder.
    void TearDown() override { SetGfxDevice(nullptr); }

    // The SetComputeBufferData byte counts recorded since the last clear.
    std::vector<std::string> DataCalls() const
    {
        // Searching backwards from position 0 can match only at the start of a line, so this is a
        // prefix test.
        std::vector<std::string> calls;
        for (const std::string& line : device.GetCalls())
            if (line.rfind("SetComputeBufferData", 0) == 0)
                calls.push_back(line);
        return calls;
    }

    // gtest builds a new fixture for each test, so the record starts empty.
    GfxDeviceRecorder device;
};

TEST_F(ComputeBufferTest, CreationTakesAnIDThenMakesTheDeviceBuffer)
{
    ComputeBuffer buffer(10, 16, 2);
    ASSERT_NE(buffer.GetHandle(), 0u);
    const std::string id = std::to_string(buffer.GetHandle());
    // The ID has to be taken first because the create call carries it as an argument.
    EXPECT_EQ(device.GetCalls(), (std::vector<std::string>{"CreateComputeBufferID()",
                                                           "CreateComputeBuffer(" + id + ", 10, 16, 2)"}));
    device.ClearCalls();
    {
        // The inner scope ends this buffer's life, so the record holds two creation calls and then
        // the release in reverse order: the device buffer at index 2, its ID at index 3.
        ComputeBuffer second(1, 4, 0);
        EXPECT_NE(second.GetHandle(), buffer.GetHandle());
    }
    EXPECT_EQ(device.GetCalls().size(), 4u);
    EXPECT_EQ(device.GetCalls()[2].rfind("DestroyComputeBuffer(", 0), 0u);
    EXPECT_EQ(device.GetCalls()[3].rfind("FreeComputeBufferID(", 0), 0u);
}

TEST_F(ComputeBufferTest, SetDataSendsTheWholeElementsThatFit)
{
    // Longer than the largest size in the table, 1001, so no case reaches past the array.
    const std::vector<uint8_t> bytes(2000, 0x5a);
    // The bytes sent are the smaller of size and count x stride, cut to whole strides: 100 bytes
    // at stride 16 hold 6 elements, so 96 go out, while 1000 bytes stop at 10 x 16 = 160. A size
    // too small for one element still makes a call with 0 bytes; a size of 0 makes none.
    const struct
    {
        uint64_t count;
        uint64_t stride;
        size_t size;
        const char* sent; // null: no call
    } cases[] = {
        {10, 16, 100, "96"},
        {10, 16, 1000, "160"},
        {10, 16, 160, "160"},
        {10, 16, 15, "0"},
        {10, 0, 100, "0"},
        {0, 16, 100, "0"},
        {10, 16, 0, nullptr},
        {3, 7, 22, "21"},
        // count x stride past 64 bits: every whole element of the size fits.
        {UINT64_MAX / 2, 8, 1001, "1000"},
    };
    for (const auto& c : cases)
    {
        ComputeBuffer buffer(c.count, c.stride, 0);
        device.ClearCalls();
        buffer.SetData(bytes.data(), c.size);
        const std::vector<std::string> calls = DataCalls();
        if (c.sent == nullptr)
        {
            EXPECT_TRUE(calls.empty()) << c.count << " x " << c.stride << ", " << c.size;
            continue;
        }
        // The recorder writes a pointer as the word ptr, so this checks the byte count and not the
        // contents.
        EXPECT_EQ(calls,
                  (std::vector<std::string>{"SetComputeBufferData(" + std::to_string(buffer.GetHandle()) +
                                            ", ptr, " + c.sent + ")"}))
            << c.count << " x " << c.stride << ", " << c.size;
    }
    // No pointer: nothing.
    ComputeBuffer buffer(10, 16, 0);
    device.ClearCalls();
    buffer.SetData(nullptr, 100);
    EXPECT_TRUE(DataCalls().empty());
}

TEST_F(ComputeBufferTest, WithoutADeviceThereIsNoHandleAndNothingIsSent)
{
    // A buffer built without a device has handle 0 and keeps it; installing a device later does
    // not give it one.
    SetGfxDevice(nullptr);
    ComputeBuffer buffer(10, 16, 2);
    EXPECT_EQ(buffer.GetHandle(), 0u);
    // Exactly one element of 16 bytes, so it is the handle and not the size that stops the upload.
    const uint8_t bytes[16] = {};
    SetGfxDevice(&device);
    buffer.SetData(bytes, sizeof(bytes));
    ComputeBuffer other(1, 4, 2);
    ComputeBuffer::CopyCount(&buffer, &other, 0);
    ComputeBuffer::CopyCount(&other, &buffer, 0);
    // Only the creation of the second buffer shows up. A handle of 0 on either side is enough to
    // stop a copy.
    EXPECT_EQ(device.GetCalls(),
              (std::vector<std::string>{"CreateComputeBufferID()", "CreateComputeBuffer(" +
                                                                       std::to_string(other.GetHandle()) +
                                                                       ", 1, 4, 2)"}));
}

TEST_F(ComputeBufferTest, CopyCountOnlyFromBuffersWithACounterType)
{
    // The results follow bits 2 and 4 of the type: 3 contains bit 2 and copies, while 0xfffffff9
    // has every bit except those two and does not.
    const struct
    {
        uint32_t type;
        bool copies;
    } cases[] = {{0, false}, {1, false},           {2, true}, {4, true}, {3, true},
                 {8, false}, {0xfffffff9u, false}, {6, true}};
    // Type 0 here does not prevent the copies, so the source's type alone decides.
    ComputeBuffer destination(4, 4, 0);
    for (const auto& c : cases)
    {
        ComputeBuffer source(4, 4, c.type);
        device.ClearCalls();
        ComputeBuffer::CopyCount(&source, &destination, 12);
        if (c.copies)
            EXPECT_EQ(device.GetCalls(), (std::vector<std::string>{
                                             "CopyComputeBufferCount(" + std::to_string(source.GetHandle()) +
                                             ", " + std::to_string(destination.GetHandle()) + ", 12)"}))
                << c.type;
        else
            EXPECT_TRUE(device.GetCalls().empty()) << c.type;
    }
    // Type 2 is able to copy, so the null on the other side is what keeps the record empty.
    ComputeBuffer counter(4, 4, 2);
    device.ClearCalls();
    ComputeBuffer::CopyCount(&counter, nullptr, 0);
    ComputeBuffer::CopyCount(nullptr, &counter, 0);
    ComputeBufferCopyCount(&counter, nullptr, 0);
    EXPECT_TRUE(device.GetCalls().empty());
}

TEST_F(ComputeBufferTest, TheListHoldsLiveBuffersNewestFirst)
{
    // New buffers go in at the head, so a walk that stops at the old head sees only the ones made
    // below.
    ComputeBuffer* before = ComputeBuffer::GetFirst();
    auto* a = new ComputeBuffer(1, 4, 0);
    auto* b = new ComputeBuffer(1, 4, 0);
    auto* c = new ComputeBuffer(1, 4, 0);
    const auto order = [before]
    {
        std::vector<ComputeBuffer*> list;
        for (ComputeBuffer* buffer = ComputeBuffer::GetFirst(); buffer != before; buffer = buffer->GetNext())
            list.push_back(buffer);
        return list;
    };
    EXPECT_EQ(order(), (std::vector<ComputeBuffer*>{c, b, a}));
    // Removes the middle entry, then the head, then the last one left, to cover each way of
    // unlinking.
    delete b;
    EXPECT_EQ(order(), (std::vector<ComputeBuffer*>{c, a}));
    delete c;
    EXPECT_EQ(order(), (std::vector<ComputeBuffer*>{a}));
    delete a;
    EXPECT_EQ(ComputeBuffer::GetFirst(), before);
}

TEST_F(ComputeBufferTest, ClearingTheListAtExitLeavesBuffersSafeToDestroy)
{
    auto* a = new ComputeBuffer(1, 4, 0);
    auto* b = new ComputeBuffer(1, 4, 0);
    // Unlinks the buffers without deleting them. Their next pointers become null, so the deletes
    // below do not follow a stale neighbour.
    ComputeBuffer::ClearList();
    EXPECT_EQ(ComputeBuffer::GetFirst(), nullptr);
    EXPECT_EQ(a->GetNext(), nullptr);
    EXPECT_EQ(b->GetNext(), nullptr);
    device.ClearCalls();
    delete a;
    delete b;
    EXPECT_EQ(ComputeBuffer::GetFirst(), nullptr);
    // The device buffers are still given back.
    EXPECT_EQ(device.GetCalls().size(), 4u);
}

TEST_F(ComputeBufferTest, TheScriptCallsSide)
{
    ComputeBuffer* buffer = ComputeBufferInitBuffer(10, 16, 2);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->GetCount(), 10u);
    EXPECT_EQ(buffer->GetStride(), 16u);
    EXPECT_EQ(buffer->GetType(), 2u);
    const std::string id = std::to_string(buffer->GetHandle());
    const float values[30] = {};
    // Length counts values, not buffer elements: 30 x 4 = 120 bytes hold 7 whole strides of 16, so
    // 112 are sent. A zero or negative length or element size sends nothing.
    const struct
    {
        int length;
        int elementSize;
        const char* sent;
    } cases[] = {{30, 4, "112"}, {25, 4, "96"}, {-3, 4, nullptr}, {3, -4, nullptr}, {0, 4, nullptr}};
    for (const auto& c : cases)
    {
        device.ClearCalls();
        ComputeBufferInternalSetData(buffer, values, c.length, c.elementSize);
        if (c.sent == nullptr)
            EXPECT_TRUE(DataCalls().empty()) << c.length << " x " << c.elementSize;
        else
            EXPECT_EQ(DataCalls(),
                      (std::vector<std::string>{"SetComputeBufferData(" + id + ", ptr, " + c.sent + ")"}))
                << c.length << " x " << c.elementSize;
    }
    ComputeBufferInternalSetData(nullptr, values, 30, 4);

    // Negative arguments become 0 instead of wrapping to huge unsigned values.
    ComputeBuffer* other = ComputeBufferInitBuffer(-1, -1, 0);
    EXPECT_EQ(other->GetCount(), 0u);
    EXPECT_EQ(other->GetStride(), 0u);
    device.ClearCalls();
    ComputeBufferCopyCount(buffer, other, 8);
    // The destination has no elements but does have a handle, which is enough for the copy to be
    // sent.
    EXPECT_EQ(device.GetCalls(), (std::vector<std::string>{"CopyComputeBufferCount(" + id + ", " +
                                                           std::to_string(other->GetHandle()) + ", 8)"}));

    // Sets the caller's pointer to null, so the repeated call gets null and does nothing.
    ComputeBufferDestroyBuffer(buffer);
    EXPECT_EQ(buffer, nullptr);
    ComputeBufferDestroyBuffer(buffer);
    ComputeBufferDestroyBuffer(other);
}
} // namespace
