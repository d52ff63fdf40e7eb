// The pooled buffer objects and the uniform buffer set of the ES 3.0 device, with frame counters set by
// the test.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/OpenGLES30/DataBufferGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/UniformBufferSetGLES.h"
#include "Runtime/GfxDevice/Tests/GLES30Device/DeviceTestSupportGLES30.h"

namespace
{
using GLES30Pool = GLES30DeviceTest;
using GLES30UniformBuffers = GLES30DeviceTest;

// A free buffer of a size in the manager, never drawn.
DataBufferGLES30* FreeBuffer(BufferManagerGLES30& pool, int32_t size, int32_t binding = kDataBufferUniformStatic)
{
    // The manager keeps owning the buffer after the release, so the returned pointer is still good
    // for comparing addresses or for setting the last render frame.
    DataBufferGLES30* buffer = pool.AcquireBuffer(size, binding);
    // Without a RecordRender the release puts the buffer on the free list at once; a drawn one
    // would go in flight first.
    buffer->Release();
    return buffer;
}

// Counts the calls of one name in the framebuffer record. That record is separate from the one
// CountDrawGLCalls reads, so a test that counts in both has to reset both.
size_t Count(const char* name)
{
    return FramebufferCallValuesGLES30(name).size();
}
} // namespace

// The steps build on each other: the 1999 and 2000 byte buffers stay in the pool and are
// candidates for the later requests, so their order matters.
TEST_F(GLES30Pool, ReuseNeedsAtLeastTheRequestAndLessThanTwiceIt)
{
    BufferManagerGLES30 pool;
    pool.SetFrameCounter(100);
    DataBufferGLES30* small = FreeBuffer(pool, 1999);
    // 1999 holds 1000 bytes and is below 2 * 1000 = 2000, so the same object comes back.
    EXPECT_EQ(pool.AcquireBuffer(1000, kDataBufferUniformStatic), small);
    small->Release();
    // The free 1999 is one byte short of this request, so a second buffer is made.
    DataBufferGLES30* big = FreeBuffer(pool, 2000);
    pool.AcquireBuffer(1999, kDataBufferUniformStatic)->Release(); // takes the 1999 again
    // Twice 999 is 1998, so both free buffers, 1999 and 2000, are too large and a third one is
    // made.
    DataBufferGLES30* fresh = pool.AcquireBuffer(999, kDataBufferUniformStatic);
    EXPECT_NE(fresh, big);
    EXPECT_NE(fresh, small);
    fresh->Release();
    // No size is below 0: a request of 0 bytes never reuses.
    const size_t before = pool.GetFreeCount(kDataBufferUniformStatic);
    // The rule asks for a size below 2 * 0 = 0, so the free count must stay as it was even with
    // three free buffers waiting.
    DataBufferGLES30* zero = pool.AcquireBuffer(0, kDataBufferUniformStatic);
    EXPECT_EQ(pool.GetFreeCount(kDataBufferUniformStatic), before);
    zero->Release();
    // Another kind's list is not searched.
    EXPECT_EQ(pool.GetFreeCount(kDataBufferVertexStatic), 0u);
}

// One free buffer at a time against a request of 1,000 bytes: it is taken only when it holds the request
// and is smaller than twice it. A taken buffer keeps its storage (no new glBufferData for the request);
// a refused one leaves a new buffer that must be given storage.
TEST_F(GLES30Pool, ReuseBoundaryWithOneFreeBufferAtATime)
{
    struct Case
    {
        int32_t freeSize;
        bool reused;
    };
    // The sizes sit on both edges of the range 1000 to 1999: 999 is one byte short, 1000 the
    // smallest taken, 1999 the largest taken and 2000 exactly twice the request.
    const Case cases[] = {{1999, true}, {2000, false}, {1000, true}, {999, false}};
    for (const Case& c : cases)
    {
        // A new manager for each case starts the free and created counts at zero and leaves no
        // buffer of an earlier case to be reused.
        BufferManagerGLES30 pool;
        pool.SetFrameCounter(100);
        DataBufferGLES30* free = pool.AcquireBuffer(c.freeSize, kDataBufferVertexDynamic);
        // Storage is given before the release, so a reuse has nothing left to allocate.
        free->Allocate(c.freeSize);
        free->Release();
        ASSERT_EQ(pool.GetFreeCount(kDataBufferVertexDynamic), 1u);
        // Drops the glBufferData of Allocate above, so that only calls made for the request are
        // counted.
        ResetDrawGLCalls();
        DataBufferGLES30* taken = pool.AcquireBuffer(1000, kDataBufferVertexDynamic);
        // Makes storage only when the buffer has none: no call for the reused buffer, one for a
        // new one.
        taken->EnsureAllocated(1000);
        EXPECT_EQ(taken == free, c.reused) << c.freeSize;
        EXPECT_EQ(CountDrawGLCalls("glBufferData"), c.reused ? 0 : 1) << c.freeSize;
        // A refused buffer stays on the list, which leaves 1 free and 2 created; a taken one
        // leaves 0 free and 1 created.
        EXPECT_EQ(pool.GetFreeCount(kDataBufferVertexDynamic), c.reused ? 0u : 1u) << c.freeSize;
        EXPECT_EQ(pool.GetCreatedCount(), c.reused ? 1u : 2u) << c.freeSize;
        taken->Release();
    }
}

// A released buffer that was drawn must not be handed out while the GPU may still read it. Its age
// is the frame counter minus its last render frame, and it becomes free at an age of 2.
TEST_F(GLES30Pool, ABufferDrawnThisFrameIsInFlightForTwoAdvances)
{
    BufferManagerGLES30 pool;
    pool.SetFrameCounter(100);
    DataBufferGLES30* buffer = pool.AcquireBuffer(64, kDataBufferVertexDynamic);
    // Stamps the buffer with the current frame, 100.
    buffer->RecordRender();
    EXPECT_TRUE(buffer->IsInUse());
    buffer->Release();
    EXPECT_EQ(pool.GetInFlightCount(), 1u);
    // The counter is 101 and the age 1, so the buffer is still in flight.
    pool.AdvanceFrame();
    EXPECT_EQ(pool.GetInFlightCount(), 1u);
    // The counter is 102 and the age 2, so this advance moves the buffer to the free list.
    pool.AdvanceFrame();
    EXPECT_EQ(pool.GetInFlightCount(), 0u);
    EXPECT_EQ(pool.GetFreeCount(kDataBufferVertexDynamic), 1u);
    // The wrap of the counter keeps the rule.
    pool.SetFrameCounter(0);
    DataBufferGLES30* again = pool.AcquireBuffer(64, kDataBufferVertexDynamic);
    // In unsigned arithmetic 0 - 0xFFFFFFFF is 1, the same age as one advance after a draw. A
    // signed or a plain "less than" comparison would break here.
    again->SetLastRenderFrame(0xFFFFFFFFu);
    EXPECT_TRUE(again->IsInUse());
    again->Release();
}

// The three starts differ only in the counter; the buffer is equally old in all of them. It goes
// only when the advance leads from 9 to 10, so age alone does not delete a buffer, a pruning pass
// must also run.
TEST_F(GLES30Pool, PruningRunsOnTheAdvanceFromNineOnly)
{
    for (uint32_t start : {9u, 10u, 11u})
    {
        BufferManagerGLES30 pool;
        pool.SetFrameCounter(start);
        DataBufferGLES30* buffer = FreeBuffer(pool, 4);
        // For a start of 9 the subtraction wraps below zero, but the unsigned difference to the
        // counter is still 100.
        buffer->SetLastRenderFrame(start - 100u); // undrawn for long: goes at the first pass
        pool.AdvanceFrame();
        EXPECT_EQ(pool.GetFreeCount(), start == 9u ? 0u : 1u) << start;
    }
}

TEST_F(GLES30Pool, A6000ByteBufferIsKeptAt57UndrawnFramesAndDeletedAt58)
{
    for (uint32_t undrawn : {57u, 58u})
    {
        BufferManagerGLES30 pool;
        // The advance from 19 to 20 is one that prunes, so one AdvanceFrame is enough to see the
        // decision.
        pool.SetFrameCounter(19);
        DataBufferGLES30* buffer = FreeBuffer(pool, 6000);
        // Counted from 20, the counter after the advance. 20 - 57 wraps, and 20 minus the wrapped
        // value gives 57 again.
        buffer->SetLastRenderFrame(20u - undrawn);
        ResetDrawGLCalls();
        pool.AdvanceFrame();
        EXPECT_EQ(pool.GetFreeCount(), undrawn == 57u ? 1u : 0u) << undrawn;
        // Pruning deletes the GL name as well as the object, so the free count and the delete call
        // must agree.
        EXPECT_EQ(CountDrawGLCalls("glDeleteBuffers"), undrawn == 57u ? 0 : 1) << undrawn;
    }
}

TEST_F(GLES30Pool, AWholeFirstUploadIsOneBufferData)
{
    BufferManagerGLES30 pool;
    DataBufferGLES30* buffer = pool.AcquireBuffer(256, kDataBufferVertexStatic);
    std::vector<uint8_t> bytes(256, 7);
    ResetDrawGLCalls();
    // The range covers the whole buffer and there is no storage yet, so storage and data go in one
    // call, with no empty allocation followed by a glBufferSubData.
    buffer->Upload(0, 256, bytes.data());
    EXPECT_EQ(CountDrawGLCalls("glBufferData"), 1);
    EXPECT_EQ(CountDrawGLCalls("glBufferSubData"), 0);
    // A range past the storage is refused.
    ScopedLogCapture log;
    ResetDrawGLCalls();
    // 200 + 100 = 300 bytes would run past the 256 of the storage, so the upload must stop before
    // it reaches GL.
    buffer->Upload(200, 100, bytes.data());
    EXPECT_EQ(CountDrawGLCalls("glBufferSubData") + CountDrawGLCalls("glBufferData"), 0);
    EXPECT_NE(log.All().find("does not fit"), std::string::npos);
    buffer->Release();
}

TEST_F(GLES30Pool, AnUnknownBindingIsReportedAndUsesTheCopyWriteTarget)
{
    BufferManagerGLES30 pool;
    // The capture has to exist before the acquire, because both errors are logged while the buffer
    // is being made.
    ScopedLogCapture log;
    DataBufferGLES30* buffer = pool.AcquireBuffer(16, 7);
    EXPECT_NE(log.All().find("ERROR: Invalid DataBufferGLES30 binding: 7"), std::string::npos);
    EXPECT_NE(log.All().find("ERROR: Invalid DataBufferGLES30 usage: 7"), std::string::npos);
    EXPECT_EQ(buffer->GetTarget(), GLenum(GL_COPY_WRITE_BUFFER));
    const uint8_t bytes[16] = {1};
    // The buffer stays usable through the fallback target: an upload still gives it storage.
    buffer->Upload(0, 16, bytes);
    EXPECT_TRUE(buffer->IsAllocated());
    buffer->Release();
    // A negative request is reported and served as 0 bytes.
    DataBufferGLES30* none = pool.AcquireBuffer(-5, kDataBufferVertexStatic);
    EXPECT_EQ(none->GetSize(), 0);
    none->Release();
}

TEST_F(GLES30Pool, RequestsAboveTheSizeLimitAreRefusedWithoutAGLCall)
{
    // A new manager starts with the largest size an int32_t holds; the rows below lower it where
    // they need to.
    EXPECT_EQ(BufferManagerGLES30().GetMaxBufferSize(), INT32_MAX);
    struct Row
    {
        // 64 bits wide so that a large request arrives whole. Cut to 32 bits, 1 << 40 would become
        // 0 and look like a request for an empty buffer.
        int64_t request;
        int32_t limit;
        int32_t servedSize; // -1: refused
    };
    // A free buffer of 5000 bytes waits in the list: a request of 4096 reuses it; a refusal never falls
    // back on it.
    const Row rows[] = {
        {0, INT32_MAX, 0},
        {4096, 4096, 5000},
        {4097, 4096, -1},
        {int64_t(INT32_MAX), INT32_MAX, INT32_MAX}, // only the name is made here, no storage
        {int64_t(INT32_MAX) + 1, INT32_MAX, -1},
        {int64_t(1) << 40, INT32_MAX, -1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.request);
        BufferManagerGLES30 pool;
        pool.SetFrameCounter(100);
        // Made before the limit is lowered. The limit applies to the request and not to the buffer
        // served, so with a limit of 4096 a request of 4096 may still get these 5000 bytes, as
        // 5000 is below 8192.
        FreeBuffer(pool, 5000, kDataBufferVertexDynamic);
        pool.SetMaxBufferSize(row.limit);
        ScopedLogCapture log;
        ResetDrawGLCalls();
        DataBufferGLES30* buffer = pool.AcquireBuffer(row.request, kDataBufferVertexDynamic);
        const bool reported = log.All().find("above the device limit") != std::string::npos;
        EXPECT_EQ(reported, row.servedSize < 0);
        // The 5000 byte buffer would fit a request of 4097, so the limit has to be tested before
        // the free list is searched. The created and free counts of 1 are that waiting buffer,
        // left untouched.
        if (row.servedSize < 0)
        {
            EXPECT_EQ(buffer, nullptr);
            EXPECT_TRUE(GetDrawGLCalls().empty());
            EXPECT_EQ(pool.GetCreatedCount(), 1u);
            EXPECT_EQ(pool.GetFreeCount(kDataBufferVertexDynamic), 1u);
            // There is no buffer to release after a refusal.
            continue;
        }
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->GetSize(), row.servedSize);
        // Acquiring only chooses or names a buffer; storage comes later, with Allocate,
        // EnsureAllocated or Upload.
        EXPECT_EQ(CountDrawGLCalls("glBufferData"), 0);
        buffer->Release();
    }
}

TEST_F(GLES30Pool, AZeroByteBufferTakesEmptyStorageAndRefusesMapping)
{
    BufferManagerGLES30 pool;
    DataBufferGLES30* buffer = pool.AcquireBuffer(0, kDataBufferIndexDynamic);
    ASSERT_NE(buffer, nullptr);
    // An array needs at least one element; the upload is given a length of 0 and a valid pointer.
    const uint8_t none[1] = {};
    ResetDrawGLCalls();
    buffer->Upload(0, 0, none);
    // Even 0 bytes are sent to GL once, which lets IsAllocated tell a buffer that was set up from
    // one that was not.
    EXPECT_EQ(CountDrawGLCalls("glBufferData"), 1);
    EXPECT_TRUE(buffer->IsAllocated());
    EXPECT_EQ(buffer->GetSize(), 0);
    // GL treats mapping a range of length 0 as an error, so the answer is null.
    EXPECT_EQ(buffer->Map(0, 0, GL_MAP_WRITE_BIT), nullptr);
    buffer->Release();
}

TEST_F(GLES30Pool, InvalidateAllForgetsWithoutDeleting)
{
    BufferManagerGLES30 pool;
    pool.SetFrameCounter(50);
    // One buffer on the free list and, below, one in flight, so that both lists have something to
    // forget.
    FreeBuffer(pool, 32, kDataBufferIndexStatic);
    DataBufferGLES30* drawn = pool.AcquireBuffer(32, kDataBufferIndexDynamic);
    drawn->Allocate(32);
    // The tracking key is the GL name with the top two bits of 32 set: name 5 gives 0xC0000005. It
    // is kept in a local so that the later check does not need the buffer object.
    const uint64_t drawnKey = uint64_t(drawn->GetName()) | 0xC0000000u;
    EXPECT_TRUE(IsTrackedAllocation(drawnKey, nullptr));
    drawn->RecordRender();
    drawn->Release();
    ResetDrawGLCalls();
    pool.InvalidateAll();
    // The names belonged to the old context. Deleting them later could hit objects of the new
    // context that were given the same numbers.
    EXPECT_EQ(CountDrawGLCalls("glDeleteBuffers"), 0);
    // The tracking entry goes with the name: the next context hands the same names out again.
    EXPECT_FALSE(IsTrackedAllocation(drawnKey, nullptr));
    EXPECT_EQ(pool.GetFreeCount() + pool.GetInFlightCount(), 0u);
    EXPECT_EQ(pool.GetFrameCounter(), 50u);
}

TEST_F(GLES30UniformBuffers, TheSameValueTwiceUploadsOnceAndBindsOnce)
{
    UniformBufferSetGLES set;
    set.CreateBuffer(3, 64);
    // The arguments are name ID, binding point and size. The lookup also notes the point, here 0,
    // at which UploadAndBind will bind the buffer.
    const int index = set.FindBuffer(3, 0, 64);
    ASSERT_EQ(index, 0);
    const float value[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    set.SetValue(index, 16, value, 16);
    ResetDrawGLCalls();
    ResetFramebufferCallsGLES30();
    set.UploadAndBind();
    EXPECT_EQ(CountDrawGLCalls("glBufferData"), 1);
    EXPECT_EQ(Count("glBindBufferBase"), 1u);
    // The value is compared with the bytes already held at offset 16, so an equal one leaves the
    // block clean.
    set.SetValue(index, 16, value, 16);
    EXPECT_FALSE(set.IsDirty(index));
    ResetDrawGLCalls();
    ResetFramebufferCallsGLES30();
    set.UploadAndBind();
    EXPECT_EQ(CountDrawGLCalls("glBufferData"), 0);
    EXPECT_EQ(Count("glBindBufferBase"), 0u);
    // After a reset of the bindings a buffer the next program does not use is not bound.
    set.ResetBindings();
    EXPECT_EQ(set.GetBinding(index), -1);
}

TEST_F(GLES30UniformBuffers, BuffersAreKeyedByNameAndSizeTogether)
{
    UniformBufferSetGLES set;
    set.CreateBuffer(1, 64);
    set.CreateBuffer(1, 64);
    EXPECT_EQ(set.GetBufferCount(), 1u);
    set.CreateBuffer(1, 128);
    // Name IDs of 65536 and more and blocks of 65536 bytes keep their own buffers.
    set.CreateBuffer(1 + 65536, 64);
    // Cut to 16 bits, the name 65537 would become 1 and the size 65536 would become 0, so a key
    // that packs both into 16 bit halves would mix these buffers up.
    set.CreateBuffer(1, 65536);
    EXPECT_EQ(set.GetBufferCount(), 4u);
    // Indices follow the order of creation and the duplicate takes none, so name 1 with 128 bytes
    // holds index 1.
    EXPECT_EQ(set.FindBuffer(1, -1, 64), 0);
    EXPECT_EQ(set.FindBuffer(1 + 65536, -1, 64), 2);
    EXPECT_EQ(set.FindBuffer(1, -1, 65536), 3);
    EXPECT_EQ(set.FindBuffer(2, -1, 64), -1);
}

TEST_F(GLES30UniformBuffers, BindingPointsBeyondTheRecordAreBoundEveryTime)
{
    UniformBufferSetGLES set;
    set.CreateBuffer(5, 16);
    ASSERT_EQ(set.FindBuffer(5, 40, 16), 0);
    // Uploads and binds once before the count starts, so the next two calls have no new data and
    // bind only because point 40 is not remembered.
    set.UploadAndBind();
    ResetFramebufferCallsGLES30();
    set.UploadAndBind();
    set.UploadAndBind();
    const auto calls = FramebufferCallValuesGLES30("glBindBufferBase");
    ASSERT_EQ(calls.size(), 2u);
    // The second argument of glBindBufferBase is the binding point.
    EXPECT_EQ(calls[0][1], 40);
}

TEST_F(GLES30UniformBuffers, AValueLargerThanItsBlockIsRefused)
{
    UniformBufferSetGLES set;
    set.CreateBuffer(6, 16);
    // Leaves the block clean, so that IsDirty below answers for the two refused values alone.
    set.UploadAndBind();
    ScopedLogCapture log;
    const float values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    set.SetValue(0, 0, values, 32);
    // 8 bytes would fit a block of 16, but from offset 12 they end at 20: the offset counts too.
    set.SetValue(0, 12, values, 8);
    EXPECT_FALSE(set.IsDirty(0));
    EXPECT_NE(log.All().find("does not fit its block"), std::string::npos);
}

TEST_F(GLES30UniformBuffers, TwoProgramsWithTheSameBlockShareOneBuffer)
{
    // This set belongs to the device and may already hold buffers, so the test compares against a
    // starting count.
    const size_t before = device->GetUniformBuffers().GetBufferCount();
    device->SetConstantBufferInfo(900, 64);
    device->SetConstantBufferInfo(900, 64);
    EXPECT_EQ(device->GetUniformBuffers().GetBufferCount(), before + 1);
    device->SetConstantBufferInfo(900, 80);
    EXPECT_EQ(device->GetUniformBuffers().GetBufferCount(), before + 2);
}

TEST_F(GLES30UniformBuffers, UnchangedFixedFunctionDrawsUploadAndBindNoUniformBuffers)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    device->SetWorldMatrix(identity);
    device->SetViewMatrix(identity);
    device->SetProjectionMatrix(identity);
    device->SetColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    // With identity matrices these corners span the whole clip space, so the pixel read back later
    // lies inside the quad.
    const auto quad = [&] {
        device->ImmediateBegin(kPrimitiveQuads);
        device->ImmediateVertex(-1.0f, -1.0f, 0.0f);
        device->ImmediateVertex(1.0f, -1.0f, 0.0f);
        device->ImmediateVertex(1.0f, 1.0f, 0.0f);
        device->ImmediateVertex(-1.0f, 1.0f, 0.0f);
        device->ImmediateEnd();
    };
    // The first draw uploads what the state changes above made dirty; only the second one shows
    // the cost of an unchanged state.
    quad();
    EXPECT_GE(device->GetUniformBuffers().GetBufferCount(), 1u);
    int uniformData = 0;
    ResetDrawGLCalls();
    ResetFramebufferCallsGLES30();
    quad();
    // Filtered by target, because the vertices of an immediate draw may go through glBufferData
    // too.
    for (const RecordedGLCall& call : GetDrawGLCalls())
        if (call.name == "glBufferData" && call.args[0] == GL_UNIFORM_BUFFER)
            ++uniformData;
    EXPECT_EQ(uniformData, 0);
    EXPECT_EQ(Count("glBindBufferBase"), 0u);
    uint8_t rgba[4];
    ReadBackBuffer(32, 32, rgba);
    EXPECT_EQ(rgba[0], 255);
    // A new matrix dirties the block once.
    Matrix4x4f moved = identity;
    moved.SetPosition(Vector3f(0.5f, 0.0f, 0.0f));
    device->SetWorldMatrix(moved);
    ResetDrawGLCalls();
    quad();
    uniformData = 0;
    for (const RecordedGLCall& call : GetDrawGLCalls())
        if (call.name == "glBufferData" && call.args[0] == GL_UNIFORM_BUFFER)
            ++uniformData;
    // Exactly one: the new world matrix reaches the shader, and the other values of the block add
    // no further uploads.
    EXPECT_EQ(uniformData, 1);
}
