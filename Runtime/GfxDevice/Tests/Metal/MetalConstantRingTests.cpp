// The constant-buffer ring on its own (a device of our Metal layer, no frames), and its completed-frame
// index published from another thread.

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "Platform/MetalShim/MetalShim.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/Metal/MetalConstantBufferRing.h"

namespace
{
// Gives each test a ring with its device set and frame 0 begun. Tests call EndBlock first and then
// follow the order Reserve, FinishLayout and use of the stage data.
class MetalConstantRing : public testing::Test
{
protected:
    void SetUp() override
    {
        ring.SetDevice(device);
        ring.BeginFrame(0);
    }
    // Counts from the fixture's construction, so the buffer needed for frame 0 in SetUp is
    // included.
    uint64_t BuffersMade() const { return device.shimCreationCount(MetalObjectKind::Buffer) - buffersBefore; }

    MetalDevice device = MetalCreateSystemDefaultDevice();
    // Declared after device because its initialiser reads from it; members are initialised in
    // declaration order.
    uint64_t buffersBefore = device.shimCreationCount(MetalObjectKind::Buffer);
    MetalConstantBufferRing ring;
};

TEST_F(MetalConstantRing, ALayoutIsRoundedToSixtyFourBytes)
{
    ring.EndBlock();
    ASSERT_TRUE(ring.Reserve(1, 100));
    ASSERT_TRUE(ring.Reserve(2, 60));
    ring.FinishLayout();
    // 100 + 60 = 160 bytes are rounded up to 192. Only the block is rounded: stage 2 follows stage
    // 1 directly at byte 100.
    EXPECT_EQ(ring.GetBlockSize(), 192);
    EXPECT_EQ(ring.GetStageOffset(1), 0);
    EXPECT_EQ(ring.GetStageOffset(2), 100);
    EXPECT_EQ(ring.GetStageData(2) - ring.GetStageData(1), 100);
}

TEST_F(MetalConstantRing, CopyBlockForwardCopiesBehindOrMovesToTheNextBuffer)
{
    ring.EndBlock();
    ring.Reserve(1, 192);
    ring.FinishLayout();
    std::memset(ring.GetStageData(1), 0x5A, 192);
    ring.CopyBlockForward();
    EXPECT_EQ(ring.GetBlockOffset(), 192);
    EXPECT_EQ(ring.GetStageData(1)[191], 0x5A);

    // A block at 524032 has no room behind it: the copy goes to the start of the next buffer.
    ring.EndBlock();
    // A filler block that makes the next one start at 524032. The distance is a multiple of 64, so
    // rounding does not shift it.
    ring.Reserve(1, 524032 - ring.GetBlockOffset());
    ring.FinishLayout();
    ring.EndBlock();
    ring.Reserve(1, 192);
    ring.FinishLayout();
    ASSERT_EQ(ring.GetBlockOffset(), 524032);
    const int before = ring.GetCurrentIndex();
    std::memset(ring.GetStageData(1), 0x5A, 192);
    // Gives the first byte its own value, so the checks below cover both ends of the copied block.
    // From 524032 only 256 bytes remain in the buffer, and the 192-byte block leaves 64 behind it.
    ring.GetStageData(1)[0] = 0x11;
    ring.CopyBlockForward();
    EXPECT_EQ(ring.GetCurrentIndex(), (before + 1) % 4);
    EXPECT_EQ(ring.GetBlockOffset(), 0);
    EXPECT_EQ(ring.GetStageData(1)[0], 0x11);
    EXPECT_EQ(ring.GetStageData(1)[191], 0x5A);
}

TEST_F(MetalConstantRing, AnEmptyBlockIsNotCopied)
{
    ring.EndBlock();
    // Nothing has been reserved since EndBlock, so there are no bytes to carry forward.
    ring.CopyBlockForward();
    EXPECT_EQ(ring.GetBlockOffset(), 0);
    EXPECT_EQ(ring.GetCopiedBytes(), 0u);
}

// Promptly completed frames cycle through four buffers and make no more; a frame still running when its
// buffer comes round gets a replacement labelled with the new frame.
TEST_F(MetalConstantRing, FourBuffersServePromptFramesAndALateFrameIsNotOverwritten)
{
    for (int frame = 1; frame <= 8; ++frame)
    {
        ring.BeginFrame(frame);
        ring.FrameCompleted(frame);
    }
    EXPECT_EQ(BuffersMade(), 4u);

    ring.BeginFrame(9);
    const MetalBuffer slow = ring.GetCurrentBuffer();
    // Frames 10 to 12 take the other three buffers, last used by completed frames, so frame 13
    // comes back to the buffer of frame 9.
    for (int frame = 10; frame <= 12; ++frame)
        ring.BeginFrame(frame);
    ring.FrameCompleted(8); // 9 and later still running
    ring.BeginFrame(13);
    EXPECT_EQ(BuffersMade(), 5u);
    EXPECT_FALSE(ring.GetCurrentBuffer() == slow);
    EXPECT_EQ(ring.GetCurrentBuffer().label(), "ConstBuffer_13");
    EXPECT_EQ(ring.GetCurrentBuffer().length(), 0x80000u);
}

TEST_F(MetalConstantRing, FinishLayoutMovesOnWhenTheBlockDoesNotFit)
{
    ring.EndBlock();
    ring.Reserve(1, 0x70000);
    ring.FinishLayout();
    ring.EndBlock();
    const int before = ring.GetCurrentIndex();
    // 0x70000 + 0x20000 = 0x90000 exceeds the buffer length of 0x80000, so the block starts at the
    // beginning of the next buffer.
    ring.Reserve(1, 0x20000);
    ring.FinishLayout();
    EXPECT_EQ(ring.GetCurrentIndex(), (before + 1) % 4);
    EXPECT_EQ(ring.GetBlockOffset(), 0);
}

TEST_F(MetalConstantRing, ALayoutLargerThanABufferIsRefused)
{
    ScopedLogCapture capture;
    ring.EndBlock();
    ASSERT_TRUE(ring.Reserve(1, 0x40000));
    // 0x40000 + 0x40001 is one byte more than a buffer holds. This and the two refusals after it
    // must leave the block size as it was.
    EXPECT_FALSE(ring.Reserve(2, 0x40001));
    EXPECT_FALSE(ring.Reserve(1, -4));
    EXPECT_FALSE(ring.Reserve(7, 16));
    EXPECT_EQ(ring.GetBlockSize(), 0x40000);
    EXPECT_FALSE(capture.Texts().empty());
}

TEST_F(MetalConstantRing, StageOneBindsTheVertexBlockAndOtherStagesTheFragmentBlock)
{
    MetalCommandQueue queue = device.newCommandQueue();
    MetalCommandBuffer commandBuffer = queue.commandBuffer();
    MetalRenderPassDescriptor pass;
    MetalTextureDescriptor d;
    d.pixelFormat = MetalPixelFormat::BGRA8Unorm;
    d.width = d.height = 4;
    pass.colorAttachments[0].texture = device.newTextureWithDescriptor(d);
    MetalRenderCommandEncoder encoder = commandBuffer.renderCommandEncoderWithDescriptor(pass);
    ring.EndBlock();
    ring.Reserve(1, 64);
    ring.Reserve(2, 64);
    ring.FinishLayout();
    ring.Bind(1, encoder);
    // Nothing was reserved for stage 3: it binds the block of stage 2, hence the offset of 64
    // expected on the fragment side.
    ring.Bind(3, encoder);
    // The bindings are examined through a recorded draw, so one has to be issued.
    encoder.drawPrimitives(MetalPrimitiveType::Point, 0, 1);
    encoder.endEncoding();
    commandBuffer.commit();
    commandBuffer.waitUntilCompleted();
    const MetalDrawState& state = commandBuffer.shimFrameLog().passes.at(0).draws.at(0).state;
    EXPECT_TRUE(state.vertexBuffers[0].buffer == ring.GetCurrentBuffer());
    EXPECT_EQ(state.vertexBuffers[0].offset, uint64_t(ring.GetBlockOffset()));
    EXPECT_TRUE(state.fragmentBuffers[0].buffer == ring.GetCurrentBuffer());
    EXPECT_EQ(state.fragmentBuffers[0].offset, uint64_t(ring.GetBlockOffset() + 64));
}

// The completion thread publishes the index (release) and the encoding thread reads it (acquire); it
// never moves backwards. ThreadSanitizer checks the hand-over.
TEST_F(MetalConstantRing, TheCompletedFrameCrossesThreads)
{
    std::thread completion([&] {
        for (int frame = 1; frame <= 1000; ++frame)
            ring.FrameCompleted(frame);
        // A late report of an older frame must not pull the index back from 1000.
        ring.FrameCompleted(3);
    });
    int32_t last = 0;
    for (int i = 0; i < 1000; ++i)
    {
        const int32_t seen = ring.GetCompletedFrame();
        // The reader may miss values or see one repeatedly, depending on scheduling, so only the
        // order is checked.
        EXPECT_GE(seen, last);
        last = seen;
    }
    // After the join all reports have been made, which makes the exact final value predictable.
    completion.join();
    EXPECT_EQ(ring.GetCompletedFrame(), 1000);
}
} // namespace
