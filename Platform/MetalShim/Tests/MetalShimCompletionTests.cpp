// Command buffers execute on the layer's thread in commit order and run their completed handlers there.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "Platform/MetalShim/Tests/MetalShimTestSupport.h"

namespace
{
// Handlers append from the layer's thread while the test reads from its own, hence the mutex. The
// two vectors grow together: entry n of each belongs to the same Add call.
struct CompletionLog
{
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::thread::id> threads;

    void Add(int value)
    {
        std::lock_guard<std::mutex> lock(mutex);
        order.push_back(value);
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<int> Order()
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Returns a copy made under the lock, so the caller can compare it while handlers may
        // still be appending.
        return order;
    }
};

// Clears the delay hook however the test ends.
struct DelayHook
{
    // The tests' callbacks capture command buffers by reference, so declare the hook after those
    // buffers; it is then destroyed, and the callback removed, before they are.
    explicit DelayHook(std::function<MetalShimDelay(const MetalCommandBuffer&)> delay)
    {
        MetalShimTesting::SetCompletionDelay(std::move(delay));
    }
    ~DelayHook()
    {
        // The hook goes first, then the held buffers are released. In the opposite order a buffer
        // could still be held after the release, and the shared queue would carry it into the next
        // test.
        MetalShimTesting::SetCompletionDelay(nullptr);
        MetalShimTesting::ReleaseDelayed();
    }
};

MetalCommandQueue Queue()
{
    // Created on the first call and shared by the tests, so a buffer left held by one test would
    // affect those after it.
    static MetalCommandQueue queue = MetalCreateSystemDefaultDevice().newCommandQueue();
    return queue;
}
} // namespace

TEST(MetalShimCompletion, HandlersRunOnTheLayersThreadInCommitOrder)
{
    CompletionLog log;
    std::vector<MetalCommandBuffer> buffers;
    for (int i = 0; i < 6; ++i)
    {
        MetalCommandBuffer buffer = Queue().commandBuffer();
        // i is captured by value because the loop moves on before the handler runs. The two
        // handlers of buffer i log 2i and 2i + 1, so buffer 4 logs 8 and 9 and the full list shows
        // both commit order and registration order.
        buffer.addCompletedHandler([&log, i](MetalCommandBuffer) { log.Add(2 * i); });
        buffer.addCompletedHandler([&log, i](MetalCommandBuffer completed) {
            EXPECT_EQ(completed.status(), MetalCommandBufferStatus::Completed);
            log.Add(2 * i + 1);
        });
        buffer.commit();
        buffers.push_back(buffer);
    }
    // Waiting for the last buffer is enough: buffers finish in commit order, and a wait returns
    // only after the handlers ran. That also makes it valid to read log.threads below without the
    // lock.
    buffers.back().waitUntilCompleted();
    EXPECT_EQ(log.Order(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    for (const std::thread::id& id : log.threads)
    {
        EXPECT_NE(id, std::this_thread::get_id());
        EXPECT_EQ(id, log.threads[0]);
    }
    // Compares neighbours rather than absolute numbers, since the starting index depends on what
    // was committed before this test.
    for (size_t i = 1; i < buffers.size(); ++i)
        EXPECT_EQ(buffers[i].shimCommitIndex(), buffers[i - 1].shimCommitIndex() + 1);
}

TEST(MetalShimCompletion, WaitUntilCompletedReturnsAfterTheHandlersRan)
{
    std::atomic<bool> handled{false};
    MetalCommandBuffer buffer = Queue().commandBuffer();
    EXPECT_EQ(buffer.status(), MetalCommandBufferStatus::NotEnqueued);
    buffer.addCompletedHandler([&](MetalCommandBuffer) {
        // The delay widens the gap between execution and the handler's end; a wait that returned
        // as soon as the buffer executed would find handled still false.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        handled = true;
    });
    buffer.waitUntilCompleted(); // never committed: returns at once
    EXPECT_FALSE(handled);
    buffer.commit();
    buffer.waitUntilCompleted();
    EXPECT_TRUE(handled);
    EXPECT_EQ(buffer.status(), MetalCommandBufferStatus::Completed);
    buffer.waitUntilCompleted(); // again: already done
}

TEST(MetalShimCompletion, ADelayedBufferCompletesAfterLaterOnesOnlyWhenTheHookLetsThemPass)
{
    CompletionLog log;
    MetalCommandBuffer held = Queue().commandBuffer();
    MetalCommandBuffer later = Queue().commandBuffer();
    {
        // Only the first buffer is singled out; the other gets None and so may overtake it.
        DelayHook hook([&](const MetalCommandBuffer& buffer) {
            return buffer == held ? MetalShimDelay::LetLaterPass : MetalShimDelay::None;
        });
        held.addCompletedHandler([&](MetalCommandBuffer) { log.Add(0); });
        later.addCompletedHandler([&](MetalCommandBuffer) { log.Add(1); });
        held.commit();
        later.commit();
        // This wait returns only because the held buffer lets later ones pass; with HoldQueue it
        // would block, as nothing has been released yet.
        later.waitUntilCompleted();
        EXPECT_EQ(MetalShimTesting::HeldCount(), 1u);
        EXPECT_EQ(held.status(), MetalCommandBufferStatus::Committed);
        EXPECT_EQ(log.Order(), std::vector<int>{1});
        // Must come before the wait on held, which otherwise could not finish.
        MetalShimTesting::ReleaseDelayed();
        held.waitUntilCompleted();
    }
    EXPECT_EQ(log.Order(), (std::vector<int>{1, 0}));
    EXPECT_EQ(MetalShimTesting::HeldCount(), 0u);
}

TEST(MetalShimCompletion, AHeldQueueKeepsLaterBuffersWaiting)
{
    CompletionLog log;
    MetalCommandBuffer held = Queue().commandBuffer();
    MetalCommandBuffer later = Queue().commandBuffer();
    DelayHook hook([&](const MetalCommandBuffer& buffer) {
        return buffer == held ? MetalShimDelay::HoldQueue : MetalShimDelay::None;
    });
    held.addCompletedHandler([&](MetalCommandBuffer) { log.Add(0); });
    later.addCompletedHandler([&](MetalCommandBuffer) { log.Add(1); });
    held.commit();
    later.commit();
    // Gives the layer's thread time to run the later buffer wrongly. Waiting on it here instead
    // would block, because the queue is held until the release below.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(later.status(), MetalCommandBufferStatus::Committed);
    EXPECT_TRUE(log.Order().empty());
    // One release is enough for both: the held buffer runs first and the later one follows, which
    // restores commit order.
    MetalShimTesting::ReleaseDelayed();
    later.waitUntilCompleted();
    EXPECT_EQ(log.Order(), (std::vector<int>{0, 1}));
}

TEST(MetalShimCompletion, AHeldBufferExecutesLateSoItReadsWhatTheCpuWroteMeanwhile)
{
    // The frame's draw reads its constants when the buffer executes, not when it was encoded.
    MetalDevice device = MetalCreateSystemDefaultDevice();
    MetalError error;
    MetalLibrary library = device.newLibraryWithSource(
        "struct U { float4 v; };\n"
        "vertex float4 vs(constant U& u [[buffer(0)]]) { return u.v; }\n"
        "fragment float4 fs() { return float4(1.0); }\n",
        nullptr, &error);
    ASSERT_TRUE(library) << error.localizedFailureReason;
    MetalRenderPipelineDescriptor descriptor;
    descriptor.vertexFunction = library.newFunctionWithName("vs");
    descriptor.fragmentFunction = library.newFunctionWithName("fs");
    descriptor.colorAttachments[0].pixelFormat = MetalPixelFormat::BGRA8Unorm;
    MetalRenderPipelineState pipeline = device.newRenderPipelineStateWithDescriptor(descriptor, &error);
    ASSERT_TRUE(pipeline) << error.localizedFailureReason;
    // 16 bytes hold the single float4 of the shader's struct U.
    MetalBuffer constants = device.newBufferWithLength(16, 0);
    MetalTexture target = MakeTexture(MetalPixelFormat::BGRA8Unorm, 2, 2);

    MetalCommandBuffer frame = Queue().commandBuffer();
    // Installed before the commit so that the buffer is held from the start. Without the hold, the
    // draw could execute before the second CPU write and the value seen would depend on timing.
    DelayHook hook([&](const MetalCommandBuffer& buffer) {
        return buffer == frame ? MetalShimDelay::HoldQueue : MetalShimDelay::None;
    });
    static_cast<float*>(constants.contents())[0] = 1.0f;
    MetalRenderPassDescriptor pass;
    pass.colorAttachments[0].texture = target;
    MetalRenderCommandEncoder encoder = frame.renderCommandEncoderWithDescriptor(pass);
    encoder.setRenderPipelineState(pipeline);
    encoder.setVertexBuffer(constants, 0, 0);
    encoder.drawPrimitives(MetalPrimitiveType::Triangle, 0, 3);
    encoder.endEncoding();
    frame.commit();
    // Written after the commit but before the release, so the draw must see 5 and not the 1
    // present while it was encoded.
    static_cast<float*>(constants.contents())[0] = 5.0f; // the CPU reuses the memory too early
    MetalShimTesting::ReleaseDelayed();
    frame.waitUntilCompleted();
    const MetalFrameLog& log = frame.shimFrameLog();
    // Stops the test here if the draw is absent, because the next line indexes draws[0].
    ASSERT_EQ(log.passes[0].draws.size(), 1u);
    const MetalBufferRead* read = log.passes[0].draws[0].read(MetalFunctionType::Vertex, 0);
    ASSERT_NE(read, nullptr);
    float seen = 0.0f;
    // The recorded bytes are raw memory; the first four are v.x, the float the CPU wrote. 5 is
    // exactly representable, so the exact comparison below is sound.
    std::memcpy(&seen, read->bytes.data(), 4);
    EXPECT_EQ(seen, 5.0f);
}

TEST(MetalShimCompletion, AThrowingHandlerIsReportedAndTheOthersStillRun)
{
    std::atomic<int> ran{0};
    MetalCommandBuffer buffer = Queue().commandBuffer();
    // An exception that escaped a thread's function would end the process, so the layer has to
    // catch it around each handler. The 0 in the expected text is this handler's position in
    // registration order.
    buffer.addCompletedHandler([](MetalCommandBuffer) { throw std::runtime_error("frame end failed"); });
    buffer.addCompletedHandler([&](MetalCommandBuffer) { ++ran; });
    // Starts before Finish because the report is made while the handlers run. The same text is
    // expected twice: bare in the frame log, and with the "MetalShim: " prefix on the engine log.
    ScopedLogCapture capture;
    const MetalFrameLog& log = Finish(buffer);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(log.errors, std::vector<std::string>{"completed handler 0 threw: frame end failed"});
    EXPECT_EQ(LogLines(capture), std::vector<std::string>{"MetalShim: completed handler 0 threw: frame end failed"});
}

TEST(MetalShimCompletion, SecondCommitAndLateMessagesAreRefused)
{
    std::atomic<int> ran{0};
    MetalCommandBuffer buffer = Queue().commandBuffer();
    buffer.addCompletedHandler([&](MetalCommandBuffer) { ++ran; });
    ScopedLogCapture capture;
    buffer.commit();
    buffer.commit();
    // Adds 10 so that the final count tells the failures apart: a handler run twice by the second
    // commit would give 2, an accepted late handler 11.
    buffer.addCompletedHandler([&](MetalCommandBuffer) { ran += 10; });
    // A refused encoder request answers with a null handle, which tests false.
    EXPECT_FALSE(buffer.blitCommandEncoder());
    buffer.waitUntilCompleted();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(LogLines(capture),
              (std::vector<std::string>{"MetalShim: commit: the command buffer is already committed",
                                        "MetalShim: addCompletedHandler: the command buffer is already committed",
                                        "MetalShim: blitCommandEncoder: the command buffer is already committed"}));
}

TEST(MetalShimCompletion, PresentsAreRecordedAndCountedWhenTheBufferExecutes)
{
    MetalTexture texture = MakeTexture(MetalPixelFormat::BGRA8Unorm, 4, 4);
    MetalDrawable drawable = MetalDrawable::WithTexture(texture);
    EXPECT_TRUE(drawable.texture() == texture);
    MetalCommandBuffer buffer = Queue().commandBuffer();
    MetalBlitCommandEncoder blit = buffer.blitCommandEncoder();
    blit.endEncoding();
    buffer.presentDrawable(drawable);
    // A default-constructed drawable is null. Its present is refused with an error in the frame
    // log and gets no entry in presents, while the valid one before it still goes through.
    buffer.presentDrawable(MetalDrawable());
    // Encoding a present does not count it; the count rises when the buffer executes.
    EXPECT_EQ(drawable.shimPresentCount(), 0u);
    const MetalFrameLog& log = Finish(buffer);
    EXPECT_EQ(drawable.shimPresentCount(), 1u);
    ASSERT_EQ(log.presents.size(), 1u);
    EXPECT_TRUE(log.presents[0].drawable == drawable);
    // The blit encoder that ended without any command took no place in the order, so the present
    // is number 0.
    EXPECT_EQ(log.presents[0].order, 0u);
    EXPECT_EQ(log.errors, std::vector<std::string>{"presentDrawable: no drawable"});
}

TEST(MetalShimCompletion, CommandBuffersOutliveTheirHandlesUntilExecuted)
{
    // A committed buffer whose last handle is gone still executes and runs its handlers.
    std::atomic<bool> handled{false};
    MetalCommandBuffer last;
    {
        MetalCommandBuffer buffer = Queue().commandBuffer();
        buffer.addCompletedHandler([&](MetalCommandBuffer) { handled = true; });
        // The only handle in the test goes away at the end of this scope, so from here the layer
        // itself must keep the buffer alive.
        buffer.commit();
    }
    // No handle is left to wait on the first buffer, so the test waits on a later one in the same
    // queue; once that has finished, the earlier one has run its handlers too.
    last = Queue().commandBuffer();
    Finish(last);
    EXPECT_TRUE(handled);
}

TEST(MetalShimCompletion, WaitingFromAHandlerForAnUnfinishedBufferIsRefusedInsteadOfHanging)
{
    MetalCommandBuffer first = Queue().commandBuffer();
    MetalCommandBuffer second = Queue().commandBuffer();
    std::atomic<bool> waited{false};
    std::atomic<bool> secondCommitted{false};
    first.addCompletedHandler([&](MetalCommandBuffer self) {
        self.waitUntilCompleted(); // itself: its handlers are running, so it has not finished
        // The second buffer must be committed (and so waitable) before this handler asks for it; it cannot
        // execute before this handler returns.
        while (!secondCommitted.load())
            std::this_thread::yield();
        // The second buffer needs the thread this handler occupies, so a real wait would deadlock.
        // The call reports a refusal and returns.
        second.waitUntilCompleted();
        // Reached only if both refused waits returned.
        waited = true;
    });
    ScopedLogCapture capture;
    first.commit();
    second.commit();
    secondCommitted = true;
    second.waitUntilCompleted();
    EXPECT_TRUE(waited);
    const std::string refused = "MetalShim: waitUntilCompleted: called from a completed handler for a buffer that "
                                "has not finished; it would never return";
    // Two identical lines are expected, one for the wait on itself and one for the wait on the
    // second buffer. The test's own wait on the second buffer comes from outside a handler and is
    // not refused.
    EXPECT_EQ(LogLines(capture), (std::vector<std::string>{refused, refused}));
}
