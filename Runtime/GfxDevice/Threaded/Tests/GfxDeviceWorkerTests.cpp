// The worker's reading loop and execution table, command by command on the calling thread (a worker
// without a thread over a ring the test writes), and the worker thread behind a client.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDeviceRecorder.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TexEnvServices.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GfxDevice/Tests/CpuFakeVBO.h"
#include "Runtime/GfxDevice/Tests/PatternSkinning.h"
#include "Runtime/GfxDevice/Threaded/GfxClientRecords.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/Threaded/ThreadedVBO.h"

namespace
{
// What the last capturing device had executed when it was destroyed.
std::atomic<int> s_DisablesAtDestruction{-1};

// A recorder that also keeps the arguments the tests look at.
class CapturingDevice : public GfxDeviceRecorder
{
public:
    // The kind matches the one the fixtures register the factory under, and a device built
    // directly on the stack, as in the compute comparison, reports the same kind.
    CapturingDevice() { SetRendererKind(kGfxRendererOpenGLES20); }
    // The count goes to a file-level atomic because the shutdown test can read it only after the
    // device itself is gone.
    ~CapturingDevice() override { s_DisablesAtDestruction.store(disableScissors.load()); }

    void UploadTexture2D(TextureID texture, int, const uint8_t* srcData, int srcSize, int, int, int, int, uint32_t,
                         int, int, int) override
    {
        // The bytes are copied because the source may lie in ring space that later commands
        // overwrite. The raw pointer is kept only to tell where the data lay; compare its address,
        // don't read through it later.
        uploads.push_back(Upload{texture, srcData, std::vector<uint8_t>(srcData, srcData + srcSize)});
    }
    void SetRenderTargetsWithFlags(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle,
                                   int, int, uint32_t flags) override
    {
        // Only the first count handles are taken, so unused slots of the command's fixed array
        // don't show up in targets.
        targets.assign(colorHandles, colorHandles + count);
        depthTarget = depthHandle;
        targetFlags = flags;
    }
    void SetShadersThreadable(GpuProgram* programs[kShaderTypeCount], const GpuProgramParameters*[kShaderTypeCount],
                              const uint8_t* buffers[kShaderTypeCount]) override
    {
        for (int t = 0; t < kShaderTypeCount; ++t)
        {
            // Both arrays hold borrowed pointers. A buffer may point straight into the stream, so
            // a test has to look at its bytes before writing more commands over them.
            shaderPrograms[t] = programs[t];
            shaderBuffers[t] = buffers[t];
        }
        ++shaderSets;
    }
    void GetComputeBufferData(uint32_t handle, void* dest, size_t size) override
    {
        // The arguments are stored as plain numbers in the order handle, destination, size.
        // Nothing is written to dest, which lets a test pass a small integer instead of a real
        // address.
        computeRead = {uint64_t(handle), uint64_t(reinterpret_cast<uintptr_t>(dest)), uint64_t(size)};
    }
    void PresentToScreen() override
    {
        // The sleep comes before the increment, so presents counts finished presents. A client
        // that fails to wait for the worker then sees a count that is too low.
        if (presentDelaySeconds > 0.0)
            Thread::Sleep(presentDelaySeconds);
        presents.fetch_add(1);
        GfxDeviceRecorder::PresentToScreen();
    }
    void DisableScissor() override
    {
        // The counter serves tests that need only a total; the base call still adds the entry to
        // the recorded call list, which other tests use to check order.
        disableScissors.fetch_add(1);
        GfxDeviceRecorder::DisableScissor();
    }
    bool IsValidState() override { return valid; }
    VBO* CreateVBO() override
    {
        // DeleteVBO chooses its branch by the same flag, so fakeVBOs must have the same value when
        // a buffer is deleted as when it was made. Otherwise a buffer from one path would be torn
        // down by the other.
        if (!fakeVBOs)
            return GfxDeviceRecorder::CreateVBO();
        auto* vbo = new CpuFakeVBO();
        RegisterVBO(vbo);
        return vbo;
    }
    void DeleteVBO(VBO* vbo) override
    {
        if (!fakeVBOs)
        {
            GfxDeviceRecorder::DeleteVBO(vbo);
            return;
        }
        // Unregistering mirrors the registration in CreateVBO and comes first, while the pointer
        // is still valid.
        UnregisterVBO(vbo);
        delete vbo;
    }
    // Handles numbered by creation, so that two devices driven alike hand out the same ones.
    void CreateComputeConstantBuffers(unsigned count, const uint32_t*, ComputeBufferHandle* out) override
    {
        // The counter runs on across calls and belongs to the device: the first handle is 0x1000 +
        // 16 * 1 = 0x1010, the next 0x1020. The sizes play no part, and the result is a number
        // that must not be dereferenced.
        for (unsigned i = 0; i < count; ++i)
            out[i] = reinterpret_cast<ComputeBufferHandle>(uintptr_t(0x1000 + 16 * ++constantBuffersMade));
    }
    // There is nothing to free, since the handles made above are only numbers.
    void DestroyComputeConstantBuffers(unsigned, ComputeBufferHandle*) override {}
    void UpdateComputeConstantBuffers(unsigned count, ComputeBufferHandle* handles, uint32_t bindMask,
                                      const uint32_t* sizes, const uint8_t* data) override
    {
        ConstantUpdate update;
        update.mask = bindMask;
        // The contents of the buffers are taken to lie back to back in data, so the sum of the
        // sizes is the length to copy. Sizes of 16, 8 and 20000 give 20024 bytes.
        size_t total = 0;
        for (unsigned i = 0; i < count; ++i)
        {
            update.handles.push_back(uint64_t(reinterpret_cast<uintptr_t>(handles[i])));
            update.sizes.push_back(sizes[i]);
            total += sizes[i];
        }
        update.data.assign(data, data + total);
        constantUpdates.push_back(update);
    }
    void UpdateComputeResources(const ComputeResourceBindings& resources) override
    {
        resourceUpdates.push_back(resources);
    }
    void DynamicBatchSprite(const Matrix4x4f* matrix, const SpriteVertex* vertices, uint32_t vertexCount,
                            const uint16_t* indices, uint32_t indexCount, const ColorRGBAf& color) override
    {
        // The matrix is read during the call and reduced to its element 12, with hasMatrix telling
        // a null matrix from one whose element is 0. Vertices and indices are kept as addresses
        // and never read here.
        sprites.push_back(Sprite{matrix != nullptr, matrix != nullptr ? (*matrix)[12] : 0.0f, vertices, vertexCount,
                                 indices, indexCount, PackBatchColor(color)});
    }

    struct Upload
    {
        TextureID texture;
        const uint8_t* pointer;
        std::vector<uint8_t> bytes;
    };
    std::vector<Upload> uploads;
    struct Sprite
    {
        bool hasMatrix;
        float x;
        const SpriteVertex* vertices;
        uint32_t vertexCount;
        const uint16_t* indices;
        uint32_t indexCount;
        uint32_t color;
        // The defaulted comparison checks vertices and indices by address, not by content, so two
        // sprites are equal only when they name the very same arrays.
        bool operator==(const Sprite&) const = default;
    };
    std::vector<Sprite> sprites;
    std::vector<RenderSurfaceHandle> targets;
    RenderSurfaceHandle depthTarget = nullptr;
    uint32_t targetFlags = 0;
    GpuProgram* shaderPrograms[kShaderTypeCount] = {};
    const uint8_t* shaderBuffers[kShaderTypeCount] = {};
    int shaderSets = 0;
    std::vector<uint64_t> computeRead;
    bool fakeVBOs = false;
    int constantBuffersMade = 0;
    struct ConstantUpdate
    {
        std::vector<uint64_t> handles;
        uint32_t mask = 0;
        std::vector<uint32_t> sizes;
        std::vector<uint8_t> data;
        // Handles take part in the comparison too, so updates from two devices are equal only if
        // both devices numbered their buffers alike.
        bool operator==(const ConstantUpdate&) const = default;
    };
    std::vector<ConstantUpdate> constantUpdates;
    std::vector<ComputeResourceBindings> resourceUpdates;
    double presentDelaySeconds = 0.0;
    std::atomic<int> presents{0};
    std::atomic<int> disableScissors{0};
    bool valid = true;
};

// The device most recently made through the factory, not owned here. A CapturingDevice built
// directly by a test doesn't change it, and it must not be used once the client or worker that
// owns the device has been deleted.
CapturingDevice* s_Device = nullptr;
bool s_FailCreation = false;

GfxDevice* MakeCapturing()
{
    if (s_FailCreation)
        return nullptr;
    // The factory takes no arguments and hands its result to the worker, so this global is how a
    // test gets at the device.
    s_Device = KAVRA_NEW(CapturingDevice, kMemGfxThread)();
    return s_Device;
}

// Counts occurrences anywhere in the text, not whole lines. The search resumes one character after
// each hit, so overlapping matches count as well: "aa" is found twice in "aaa". The searched text
// must not be empty, as that would match at each position.
int CountLines(const std::string& text, const std::string& line)
{
    int count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++count;
    return count;
}

// A worker without a thread reading a threaded-mode ring that the test fills first.
class GfxDeviceWorkerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The factory has to be in place before CreateRealDevice, which ends up in MakeCapturing,
        // and the ring has to exist before the worker is given its address. The ring size matters
        // to the data block test, whose limit of 8192 bytes is half of it.
        SetGfxDeviceFactoryForTests(kGfxRendererOpenGLES20, MakeCapturing);
        ring.Create(CommandRingBuffer::kModeThreaded, 16384);
        worker = new GfxDeviceWorker(4, &ring);
        ASSERT_NE(worker->CreateRealDevice(kGfxRendererOpenGLES20, false, false), nullptr);
        device = s_Device;
    }
    void TearDown() override
    {
        // The worker goes first because it holds a pointer to the ring. The factory and s_Device
        // are globals, so they are reset to keep this fixture's device out of the next test.
        delete worker;
        ring.Destroy();
        SetGfxDeviceFactoryForTests(kGfxRendererOpenGLES20, nullptr);
        s_Device = nullptr;
    }

    void Code(int32_t code) { WriteGfxCommandCode(ring, code); }
    // Runs n commands of what was written.
    void Run(int n)
    {
        // What was written has to be submitted before the worker reads it. n counts commands
        // executed, not codes in the ring: commands inside a called list and the list's return
        // each take one step. Writer and reader share this thread, so n must not exceed what has
        // been queued.
        ring.SubmitWriteData();
        for (int i = 0; i < n; ++i)
            worker->RunNextCommand();
    }
    // A list over the given commands (the return command is appended).
    ThreadedDisplayList* MakeList(void (*write)(CommandRingBuffer&))
    {
        // The writer is a plain function pointer, so the lambdas passed in can't capture; tests
        // that need a pointer inside one go through a static variable. The finished list comes
        // back with one reference, which the test has to release.
        DisplayListContext context;
        context.queue.Create(CommandRingBuffer::kModeGrowable, 0);
        write(context.queue);
        WriteGfxCommandCode(context.queue, kGfxCmdEndRecording);
        return KAVRA_NEW(ThreadedDisplayList, kMemGfxThread)(context.queue.GetBuffer(),
                                                             context.queue.GetCurrentSize(), context, nullptr);
    }
    void Call(ThreadedDisplayList* list)
    {
        list->AddRef(); // the caller's reference, released at the list's return
        Code(kGfxCmdDisplayListCall);
        WriteGfxCommandItem<kGfxCmdDisplayListCall, 0>(ring, static_cast<void*>(list));
        // The patch values belong to the call and follow the list pointer directly in the stream;
        // any other order would make the worker read the wrong bytes.
        list->WritePatchValues(ring);
    }

    CommandRingBuffer ring;
    GfxDeviceWorker* worker = nullptr;
    CapturingDevice* device = nullptr;
};
} // namespace

// The unknown codes are written without any payload, so the reader can go on at the very next
// code. Each report names the code read just before, and a rejected code counts as that too: 10164
// is reported after 10000, and 10002 after 10164.
TEST_F(GfxDeviceWorkerTest, UnknownCodesAreReportedWithThePreviousCodeAndReadingGoesOn)
{
    ScopedLogCapture log;
    Code(kGfxCmdDisableScissor);
    Code(10000);
    Code(10164);
    Code(10002); // unassigned
    Code(kGfxCmdDisableScissor);
    Run(5);
    EXPECT_EQ(CountLines(log.All(), "Gfx command not handled: 10000 (Last command: 10027)"), 1);
    EXPECT_EQ(CountLines(log.All(), "Gfx command not handled: 10164 (Last command: 10000)"), 1);
    EXPECT_EQ(CountLines(log.All(), "Gfx command not handled: 10002 (Last command: 10164)"), 1);
    EXPECT_EQ(device->disableScissors.load(), 2);
    EXPECT_EQ(GfxDeviceWorker::GetLastCommand(), kGfxCmdDisableScissor);
}

TEST_F(GfxDeviceWorkerTest, DataBlocksOfHalfTheRingAreReadInPlaceAndOneByteMoreAsBulk)
{
    for (uint32_t size : {8192u, 8193u})
    {
        std::vector<uint8_t> pixels(size);
        // The size is part of the pattern, so the second block differs from the first from its
        // first byte (0 for 8192, 1 for 8193). Bytes left over from the earlier upload can't pass
        // for the new ones.
        for (uint32_t i = 0; i < size; ++i)
            pixels[i] = uint8_t(i * 7 + size);
        Code(kGfxCmdUploadTexture2D);
        WriteGfxCommandItem<kGfxCmdUploadTexture2D, 0>(
            ring, GfxCmdUploadTexture2D{5, 2, int32_t(size), 1, 1, kTexFormatRGBA32, {1, 0, 0, 0, 0}});
        // Nothing drains the ring during this write, because the worker runs on the same thread
        // only afterwards. Even the larger block must therefore be accepted without waiting for a
        // reader.
        ASSERT_TRUE(WriteGfxCommandData(ring, pixels.data(), size, false));
        Run(1);
        ASSERT_FALSE(device->uploads.empty());
        const CapturingDevice::Upload& upload = device->uploads.back();
        EXPECT_EQ(upload.bytes, pixels);
        // Only addresses are compared. A pointer inside the ring means the device was given the
        // data in place; one outside it means the data reached the device through other memory.
        const bool inRing = upload.pointer >= ring.GetBuffer() && upload.pointer < ring.GetBuffer() + ring.GetBufferSize();
        EXPECT_EQ(inRing, size == 8192u) << size;
    }
}

TEST_F(GfxDeviceWorkerTest, RenderTargetsWithoutARealSurfaceGetTheBackBuffer)
{
    ClientDeviceRenderSurface pending; // its creation has not run: no real surface yet
    pending.colorSurface = true;
    ClientDeviceRenderSurface made;
    made.colorSurface = true;
    RenderSurfaceBase real;
    made.real = &real;
    // Three cases share one command: a surface record without a real surface, one with it, and a
    // null depth handle. The count of 2 keeps the two null colour entries from reaching the
    // device. The flags travel as a second item after the payload.
    Code(kGfxCmdSetRenderTargetsWithFlags);
    WriteGfxCommandItem<kGfxCmdSetRenderTargetsWithFlags, 0>(
        ring, GfxCmdSetRenderTargets{{&pending, &made, nullptr, nullptr}, nullptr, 2, 0, -1, 0});
    WriteGfxCommandItem<kGfxCmdSetRenderTargetsWithFlags, 1>(ring, int32_t(6));
    Run(1);
    ASSERT_EQ(device->targets.size(), 2u);
    EXPECT_EQ(device->targets[0], device->GetBackBufferColorSurface());
    EXPECT_EQ(device->targets[1], &real);
    EXPECT_EQ(device->depthTarget, device->GetBackBufferDepthSurface());
    EXPECT_EQ(device->targetFlags, 6u);
}

TEST_F(GfxDeviceWorkerTest, CombinersWhoseCreationFailedStillConsumeTheirBindingsAndColours)
{
    ClientDeviceTextureCombiners* record = KAVRA_NEW(ClientDeviceTextureCombiners, kMemGfxThread)();
    record->stageCount = 2; // real stays null
    Code(kGfxCmdSetTextureCombiners);
    WriteGfxCommandItem<kGfxCmdSetTextureCombiners, 0>(ring, static_cast<void*>(record));
    // The bindings come first and then the colours, 16 bytes for each stage, with the length set
    // by stageCount. If the worker skipped them because real is null, it would take the filler
    // bytes for the next command code; the scissor command behind them shows that it doesn't.
    uint8_t* bindings = ring.ClaimWrite(2 * kGfxTextureSlotBytes, 8);
    std::memset(bindings, 0x5A, 2 * kGfxTextureSlotBytes);
    uint8_t* colors = ring.ClaimWrite(2 * 16, 4);
    std::memset(colors, 0x3C, 2 * 16);
    Code(kGfxCmdDisableScissor);
    Run(2);
    EXPECT_EQ(device->disableScissors.load(), 1);
    // No delete command was queued for this record, so the test still owns it and frees it itself.
    DestroyClientTextureCombiners(record);
}

TEST_F(GfxDeviceWorkerTest, ShaderParameterBuffersFollowBackToBackWithoutPadding)
{
    // Value initialisation leaves the other sizes at zero, and a shader type with zero bytes is
    // expected to get a null buffer.
    GfxCmdSetShaders payload{};
    payload.parameterBytes[1] = 12;
    payload.parameterBytes[5] = 5;
    Code(kGfxCmdSetShaders);
    WriteGfxCommandItem<kGfxCmdSetShaders, 0>(ring, payload);
    // One claim covers both buffers, 12 + 5 = 17 bytes. Type 5 therefore starts at offset 12, and
    // its last byte is 100 + 12 + 4 = 116. The odd total also makes the next command a check that
    // the reader finds where the following code starts.
    uint8_t* bytes = ring.ClaimWrite(17, 1);
    for (int i = 0; i < 17; ++i)
        bytes[i] = uint8_t(100 + i);
    Code(kGfxCmdDisableScissor);
    Run(2);
    ASSERT_EQ(device->shaderSets, 1);
    ASSERT_NE(device->shaderBuffers[1], nullptr);
    ASSERT_NE(device->shaderBuffers[5], nullptr);
    EXPECT_EQ(device->shaderBuffers[0], nullptr);
    EXPECT_EQ(device->shaderBuffers[1][0], 100);
    EXPECT_EQ(device->shaderBuffers[5], device->shaderBuffers[1] + 12);
    EXPECT_EQ(device->shaderBuffers[5][4], 116);
    EXPECT_EQ(device->disableScissors.load(), 1);
}

TEST_F(GfxDeviceWorkerTest, ComputeReadBackTakesItsValuesInDeviceOrder)
{
    // The stream carries the handle, the size and the destination.
    Code(kGfxCmdGetComputeBufferData);
    // The items are handle 1, size 3 and destination 2, while the device call takes the
    // destination before the size. Reading them in the right roles gives 1, 2, 3; passing them on
    // in stream order would give 1, 3, 2.
    WriteGfxCommandItem<kGfxCmdGetComputeBufferData, 0>(ring, uint64_t(1));
    WriteGfxCommandItem<kGfxCmdGetComputeBufferData, 1>(ring, uint64_t(3));
    WriteGfxCommandItem<kGfxCmdGetComputeBufferData, 2>(ring, uint64_t(2));
    Run(1);
    // The command itself runs on this thread and posts the reply, so the wait has to come after
    // Run. Taking the reply also keeps it from being left over.
    worker->WaitForReply(); // posted by the command
    EXPECT_EQ(device->computeRead, (std::vector<uint64_t>{1, 2, 3}));
}

TEST_F(GfxDeviceWorkerTest, NestedListsReturnToTheCallersReaderAndKeepTheirReferences)
{
    ThreadedDisplayList* inner = MakeList([](CommandRingBuffer& q) {
        WriteGfxCommandCode(q, kGfxCmdSetViewport);
        WriteGfxCommandItem<kGfxCmdSetViewport, 0>(q, GfxRect{1, 2, 3, 4});
    });
    static ThreadedDisplayList* s_Inner = nullptr;
    // The static has to be set before MakeList runs the outer writer, which stores the pointer in
    // the list's bytes.
    s_Inner = inner;
    ThreadedDisplayList* outer = MakeList([](CommandRingBuffer& q) {
        WriteGfxCommandCode(q, kGfxCmdDisableScissor);
        WriteGfxCommandCode(q, kGfxCmdDisplayListCall);
        // Unlike Call, this recorded call adds no reference for the inner list. The inner list is
        // still expected at one reference afterwards, so the return of a nested call must not use
        // up the test's own.
        WriteGfxCommandItem<kGfxCmdDisplayListCall, 0>(q, static_cast<void*>(s_Inner));
        WriteGfxCommandCode(q, kGfxCmdSetColor);
        WriteGfxCommandItem<kGfxCmdSetColor, 0>(q, ColorRGBAf(1, 0, 0, 1));
    });
    Call(outer);
    Code(kGfxCmdSetInverseScale);
    WriteGfxCommandItem<kGfxCmdSetInverseScale, 0>(ring, 2.0f);
    // The calls recorded while the device was being created are dropped here, so the indices below
    // start at the outer list's first command.
    device->ClearCalls();
    // call, disable, call, viewport, return, colour, return, inverse scale
    Run(8);
    // Eight commands leave only four device calls, because the two calls and the two returns
    // change just the worker's reader. The order shows that each return resumes right behind its
    // call, first in the outer list and then in the ring.
    const std::vector<std::string>& calls = device->GetCalls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].rfind("DisableScissor", 0), 0u);
    EXPECT_EQ(calls[1].rfind("SetViewport", 0), 0u);
    EXPECT_EQ(calls[2].rfind("SetColor", 0), 0u);
    EXPECT_EQ(calls[3].rfind("SetInverseScale", 0), 0u);
    EXPECT_EQ(worker->GetCallDepth(), 0);
    EXPECT_EQ(outer->GetRefCount(), 1);
    EXPECT_EQ(inner->GetRefCount(), 1);
    outer->Release();
    inner->Release();
}

TEST_F(GfxDeviceWorkerTest, AListThatCallsItselfStopsAtTheDepthBound)
{
    static ThreadedDisplayList* s_Self = nullptr;
    // The list's bytes name the list itself; it is patched in after construction.
    ThreadedDisplayList* self = MakeList([](CommandRingBuffer& q) {
        WriteGfxCommandCode(q, kGfxCmdDisableScissor);
        WriteGfxCommandCode(q, kGfxCmdDisplayListCall);
        WriteGfxCommandItem<kGfxCmdDisplayListCall, 0>(q, static_cast<void*>(nullptr));
    });
    s_Self = self;
    // Two command codes of four bytes each come before the pointer, which puts it at byte 8.
    // Adding or removing a command ahead of the call in the writer above changes this offset.
    std::memcpy(self->GetData() + 8, &s_Self, sizeof(s_Self));
    ScopedLogCapture log;
    Call(self);
    Code(kGfxCmdSetInverseScale);
    WriteGfxCommandItem<kGfxCmdSetInverseScale, 0>(ring, 3.0f);
    ring.SubmitWriteData();
    // Four levels of (call, disable), the refused fifth call, four returns, then the main queue again.
    for (int i = 0; i < 4 * 2 + 1 + 4 + 1; ++i)
        worker->RunNextCommand();
    // The refused call must still consume its list pointer, or the innermost level would read that
    // pointer as a command instead of its return. The four scissor calls show that four levels
    // ran, and the single remaining reference shows that only the one added by Call was released.
    EXPECT_EQ(CountLines(log.All(), "display lists nest deeper than 4"), 1);
    EXPECT_EQ(device->disableScissors.load(), 4);
    EXPECT_EQ(worker->GetCallDepth(), 0);
    EXPECT_EQ(self->GetRefCount(), 1);
    EXPECT_EQ(device->GetCalls().back().rfind("SetInverseScale", 0), 0u);
    self->Release();
}

TEST_F(GfxDeviceWorkerTest, AListReleasedWhileItsCallIsQueuedLivesUntilItsReturn)
{
    ThreadedDisplayList* list = MakeList([](CommandRingBuffer& q) { WriteGfxCommandCode(q, kGfxCmdDisableScissor); });
    Call(list);
    // Creation gave one reference and Call added a second, so this release leaves one, which
    // belongs to the queued call. After Run below, list must not be touched, so the checks there
    // use only the device and the worker.
    list->Release(); // the owner lets go; the queued call keeps it
    EXPECT_EQ(list->GetRefCount(), 1);
    Run(3); // call, disable, return: the last reference goes with the return
    EXPECT_EQ(device->disableScissors.load(), 1);
    EXPECT_EQ(worker->GetCallDepth(), 0);
}

TEST_F(GfxDeviceWorkerTest, WithoutAThreadAListIsReplayedToItsEndByTheCaller)
{
    ThreadedDisplayList* list = MakeList([](CommandRingBuffer& q) {
        WriteGfxCommandCode(q, kGfxCmdDisableScissor);
        WriteGfxCommandCode(q, kGfxCmdDisableScissor);
    });
    // The list isn't queued in the ring, and neither Run nor AddRef is needed: the call returns
    // once the list's own return command has been executed, and the reference count stays at one.
    worker->CallDisplayList(*list);
    EXPECT_EQ(device->disableScissors.load(), 2);
    EXPECT_EQ(worker->GetCallDepth(), 0);
    EXPECT_EQ(list->GetRefCount(), 1);
    list->Release();
}

TEST_F(GfxDeviceWorkerTest, FencesAtOrBelowTheCounterReturnAtOnce)
{
    Code(kGfxCmdInsertCPUFence);
    Code(kGfxCmdInsertCPUFence);
    Run(2);
    EXPECT_EQ(worker->GetFenceCounter(), 2u);
    worker->WaitOnCPUFence(2);
    worker->WaitOnCPUFence(1);
    // The subtraction wraps to 0x80000002, which as a plain unsigned number is larger than the
    // counter of 2. A simple less-than test would take it for a future fence and wait for it, and
    // there is no second thread here to raise the counter.
    worker->WaitOnCPUFence(2u - 0x80000000u); // far in the past
}

TEST_F(GfxDeviceWorkerTest, AnUnmapWhileTheDeviceIsInvalidConsumesTheVertexBytes)
{
    CpuFakeVBO vbo;
    // The command names a cell that holds the VBO pointer, not the VBO itself. The test fills the
    // cell by hand, so no creation command has to run first.
    void* cell = AllocateVBOCell();
    *static_cast<VBO**>(cell) = &vbo;
    device->valid = false;
    const uint8_t bytes[24] = {1, 2, 3};
    Code(kGfxCmdVBOUnmapVertexStream);
    WriteGfxCommandItem<kGfxCmdVBOUnmapVertexStream, 0>(ring, GfxCmdVBOStream{cell, 0, 24});
    // The 24 vertex bytes follow the item as bulk data. With the device invalid they have to be
    // read and dropped: the scissor command after them proves the reading, and the empty stream
    // proves that nothing was stored.
    ASSERT_TRUE(ring.WriteBulkData(bytes, 24, kGfxBulkAlignment, kGfxBulkChunkSize));
    Code(kGfxCmdDisableScissor);
    Run(2);
    EXPECT_EQ(device->disableScissors.load(), 1);
    EXPECT_TRUE(vbo.streamBytes[0].empty());
    FreeVBOCell(cell);
}

TEST_F(GfxDeviceWorkerTest, StatisticsEndExcludeTheReadersWaitAndSynchroniseTakesASnapshot)
{
    Code(kGfxCmdBeginFrameStats);
    Run(1);
    // The pause falls between two Run calls, while the worker isn't waiting in its reader, so it
    // has to show up in the frame's time. The limit below is a little under the 10 ms slept, to
    // allow for timer error.
    Thread::Sleep(0.01);
    Code(kGfxCmdEndFrameStats);
    Run(1);
    const float second = device->GetFrameStats().secondTime;
    EXPECT_GE(second, 0.009f);
    // The counter is set by hand so that the snapshot has a known value. It must be set before the
    // synchronise command runs, since GetLastFrameStats returns the copy made then.
    device->GetFrameStats().drawCounters[GfxDeviceStats::kDrawCalls] = 17;
    Code(kGfxCmdSynchronizeStats);
    Run(1);
    GfxDeviceStats snapshot;
    worker->GetLastFrameStats(snapshot);
    EXPECT_EQ(snapshot.drawCounters[GfxDeviceStats::kDrawCalls], 17);
}

// The worker thread behind a client.

namespace
{
class GfxDeviceWorkerThread : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_FailCreation = false;
        SetGfxDeviceFactoryForTests(kGfxRendererOpenGLES20, MakeCapturing);
    }
    void TearDown() override
    {
        // The client is null if creation failed or if the test has already deleted it. It is
        // deleted before the factory and the threading mode are reset; both are global and would
        // otherwise carry over into the next test.
        if (client != nullptr)
            KAVRA_DELETE(client, kMemGfxDevice);
        SetGfxDeviceFactoryForTests(kGfxRendererOpenGLES20, nullptr);
        SetGfxThreadingMode(0);
        s_Device = nullptr;
        s_FailCreation = false;
    }
    GfxDeviceClient& Create(uint32_t ringSize = 0)
    {
        // Keeps messages logged during creation out of the test output. It ends with this
        // function, so a test that checks the log has to open a capture of its own afterwards.
        ScopedLogCapture quiet;
        client = static_cast<GfxDeviceClient*>(CreateGfxDevice(kGfxRendererOpenGLES20, kGfxCreateThreaded, ringSize, nullptr));
        EXPECT_NE(client, nullptr);
        return *client;
    }
    GfxDeviceClient* client = nullptr;
};
} // namespace

TEST_F(GfxDeviceWorkerThread, TheWorkerThreadRunsTheCallsAndOwnsTheDevice)
{
    GfxDeviceClient& c = Create(4096);
    ASSERT_NE(c.GetWorker(), nullptr);
    EXPECT_TRUE(c.GetWorker()->HasThread());
    EXPECT_TRUE(c.IsSerializing());
    EXPECT_EQ(GetGfxThreadingMode(), 1);
    for (int i = 0; i < 1000; ++i)
        c.DisableScissor();
    // The calls above may return before the worker has executed them. Finishing waits for the
    // queue to be worked through, which is what makes the exact count below valid.
    c.FinishRendering();
    EXPECT_EQ(s_Device->disableScissors.load(), 1000);
    // The creation ran OnDeviceCreated on both threads: once from the client, once on the worker.
    const std::string calls = s_Device->GetCallText();
    EXPECT_EQ(CountLines(calls, "OnDeviceCreated(true)"), 1);
    EXPECT_EQ(CountLines(calls, "OnDeviceCreated(false)"), 1);
}

TEST_F(GfxDeviceWorkerThread, ThePresentPacingKeepsTheClientAtMostOneFrameAhead)
{
    GfxDeviceClient& c = Create();
    // Slow presents let the client get ahead if nothing holds it back. With pacing, BeginFrame for
    // frame 3 returns only once at least two presents are done; there may be more than the bound,
    // hence the comparison with at least.
    s_Device->presentDelaySeconds = 0.005;
    for (int frame = 1; frame <= 6; ++frame)
    {
        c.BeginFrame();
        // The previous frame's present has been executed.
        EXPECT_GE(s_Device->presents.load(), frame - 1);
        c.EndFrame();
        c.PresentToScreen();
    }
    c.FinishRendering();
    EXPECT_EQ(s_Device->presents.load(), 6);
    EXPECT_EQ(c.GetWorker()->GetPresentCounter(), 6);
}

TEST_F(GfxDeviceWorkerThread, CPUFencesWaitForTheWorkerAndOldOnesReturnAtOnce)
{
    GfxDeviceClient& c = Create();
    for (int i = 0; i < 100; ++i)
        c.DisableScissor();
    const uint32_t fence = c.InsertCPUFence();
    c.WaitOnCPUFence(fence);
    EXPECT_GE(s_Device->disableScissors.load(), 100);
    // Half the number range behind the fence just waited for, so it must count as long past
    // although the wrapped value may be numerically larger.
    c.WaitOnCPUFence(fence - 0x80000000u);
    ScopedLogCapture log;
    // This fence was never inserted, so no amount of waiting would reach it. The expected message
    // shows that the call reports this and returns instead of blocking the test.
    c.WaitOnCPUFence(fence + 1);
    EXPECT_NE(log.All().find("CPU fence is invalid or very old!"), std::string::npos);
}

TEST_F(GfxDeviceWorkerThread, ShuttingDownWithCommandsQueuedRunsThemFirst)
{
    GfxDeviceClient& c = Create(64 * 1024);
    s_Device->presentDelaySeconds = 0.002;
    // The slow present is queued first to keep the worker busy while the scissor calls pile up. At
    // four bytes a code they take about 20000 bytes, which fits in the 64 KB ring, so the client
    // can reach its destruction with most of them still waiting.
    c.PresentToScreen();
    for (int i = 0; i < 5000; ++i)
        c.DisableScissor();
    // The worker may still be in the present; destruction waits for the quit reply, after everything.
    s_DisablesAtDestruction.store(-1);
    // The clearing above removes the value left by an earlier test's device. A result of -1 would
    // mean that the device was not destroyed, and one below 5000 that queued commands were
    // dropped.
    KAVRA_DELETE(client, kMemGfxDevice);
    // Stops TearDown from deleting the client a second time.
    client = nullptr;
    EXPECT_EQ(s_DisablesAtDestruction.load(), 5000);
}

TEST_F(GfxDeviceWorkerThread, ARealDeviceThatCannotBeMadeLeavesNoClient)
{
    s_FailCreation = true;
    ScopedLogCapture quiet;
    // The result isn't stored in client, so TearDown has nothing to delete. The threading mode
    // must be back at 0 as well, or later code would act as if a worker existed.
    EXPECT_EQ(CreateGfxDevice(kGfxRendererOpenGLES20, kGfxCreateThreaded, 0, nullptr), nullptr);
    EXPECT_EQ(GetGfxThreadingMode(), 0);
}

TEST_F(GfxDeviceWorkerThread, InjectedUnknownCodesAreReportedByTheWorkerThread)
{
    GfxDeviceClient& c = Create();
    ScopedLogCapture log;
    c.DisableScissor();
    // Written straight into the client's current queue from the client's own thread, so the code
    // lands exactly between the two scissor calls and the report has to name the first of them.
    WriteGfxCommandCode(*c.GetCurrentQueue(), 10000);
    c.DisableScissor();
    c.FinishRendering();
    EXPECT_NE(log.All().find("Gfx command not handled: 10000 (Last command: 10027)"), std::string::npos);
    EXPECT_EQ(s_Device->disableScissors.load(), 2);
}

TEST_F(GfxDeviceWorkerThread, CombinersAreMadeSetAndDeletedByTheWorker)
{
    GfxDeviceClient& c = Create();
    const int units = GetGraphicsCaps().maxTexUnits;
    // The caps are global, so the old value is put back at the end. Four units leave room for the
    // two stages used here and make five stages one too many.
    GetGraphicsCaps().maxTexUnits = 4;
    ShaderCombinerStage stages[2];
    stages[0].colorCombiner = 1;
    stages[1].colorCombiner = 2;
    TextureCombinersHandle combiners = c.CreateTextureCombiners(2, stages, nullptr, true, false);
    ASSERT_NE(combiners, nullptr);
    EXPECT_EQ(combiners->stageCount, 2);
    c.SetTextureCombiners(combiners, nullptr);
    c.FinishRendering();
    // The handle is the client's record, and the worker fills in its real part when it runs the
    // creation. It may be read only after FinishRendering, and record must not be used once the
    // deletion below has been queued.
    auto* record = static_cast<ClientDeviceTextureCombiners*>(combiners);
    EXPECT_NE(record->real, nullptr);
    EXPECT_EQ(CountLines(s_Device->GetCallText(), "SetTextureCombinersThreadable"), 1);
    // More stages than the device has units: no record at all.
    EXPECT_EQ(c.CreateTextureCombiners(GetGraphicsCaps().maxTexUnits + 1, stages, nullptr, false, false), nullptr);
    c.DeleteTextureCombiners(combiners);
    EXPECT_EQ(combiners, nullptr);
    c.FinishRendering(); // the worker freed the record and the real combiners
    TextureCombinersHandle none = nullptr;
    // Deleting a null handle has to be accepted without harm.
    c.DeleteTextureCombiners(none);
    GetGraphicsCaps().maxTexUnits = units;
}

TEST_F(GfxDeviceWorkerThread, SpritesReachTheDeviceAsTheyWouldDirectly)
{
    GfxDeviceClient& c = Create();
    Matrix4x4f moved;
    moved.SetIdentity();
    moved[12] = 3.0f;
    // Any non-null address will do, because the capturing device stores the pointer and never
    // reads vertices through it.
    const SpriteVertex* vertices = reinterpret_cast<const SpriteVertex*>(&moved);
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    const ColorRGBAf color(0.2f, 0.4f, 0.6f, 0.8f);
    c.DynamicBatchSprite(&moved, vertices, 4, indices, 6, color);
    // Colour parts outside 0 to 1 check that the colour sent through the queue is packed to the
    // same value as PackBatchColor gives for a direct call.
    c.DynamicBatchSprite(nullptr, vertices, 4, indices, 6, ColorRGBAf(2.0f, -1.0f, 0.5f, 1.0f));
    // A run of sprites in one call travels as the same single commands.
    const DynamicBatchSpriteItem run[2] = {
        {&moved, vertices, indices, 4, 6, color},
        {nullptr, vertices, indices, 4, 6, ColorRGBAf(2.0f, -1.0f, 0.5f, 1.0f)}};
    // Vertices and indices arrive as the caller's own addresses, not as copies, so the arrays have
    // to stay alive until FinishRendering returns.
    c.DynamicBatchSprites(run, 2);
    c.FinishRendering();
    ASSERT_EQ(s_Device->sprites.size(), 4u);
    const CapturingDevice::Sprite first{true, 3.0f, vertices, 4, indices, 6, PackBatchColor(color)};
    const CapturingDevice::Sprite second{false, 0.0f, vertices, 4, indices, 6,
                                         PackBatchColor(ColorRGBAf(2.0f, -1.0f, 0.5f, 1.0f))};
    EXPECT_TRUE(s_Device->sprites[0] == first);
    EXPECT_TRUE(s_Device->sprites[1] == second);
    EXPECT_TRUE(s_Device->sprites[2] == first);
    EXPECT_TRUE(s_Device->sprites[3] == second);
}

namespace
{
// The same compute bindings on any device: constant buffers (one larger than the ring) and every
// resource group, the last one full.
void DriveCompute(GfxDevice& device)
{
    // The last size exceeds the 16384-byte ring used by the threaded run, so its contents can't be
    // in the ring all at once.
    const uint32_t sizes[3] = {16, 8, 20000};
    ComputeBufferHandle handles[3] = {};
    device.CreateComputeConstantBuffers(3, sizes, handles);
    std::vector<uint8_t> data(16 + 8 + 20000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 29 + 3);
    // The mask 5 is binary 101, a pattern with a gap that shows whether the mask arrives
    // unchanged. The second update passes the middle buffer alone, so its data starts at byte 16,
    // behind the first buffer's contents.
    device.UpdateComputeConstantBuffers(3, handles, 5, sizes, data.data());
    device.UpdateComputeConstantBuffers(1, handles + 1, 1, sizes + 1, data.data() + 16);
    ComputeResourceBindings bindings;
    bindings.textureCount = 2;
    bindings.textures[0] = 11;
    // The value needs all 64 bits; cutting it to 32 would leave 1 and make the comparison fail.
    bindings.textures[1] = 0xFFFFFFFF00000001ull;
    bindings.textureBindPoints[1] = 4;
    bindings.samplerCount = 1;
    bindings.samplerBindPoints[0] = 9;
    bindings.writeBufferCount = ComputeResourceBindings::kMaxBindings;
    for (int i = 0; i < bindings.writeBufferCount; ++i)
    {
        // Counting from different bases gives each slot and each array its own value, so swapped
        // arrays or shifted entries are noticed.
        bindings.writeBuffers[i] = uint64_t(100 + i);
        bindings.writeBufferCounters[i] = uint64_t(200 + i);
        bindings.writeBufferBindPoints[i] = i;
    }
    device.UpdateComputeResources(bindings);
    device.DestroyComputeConstantBuffers(3, handles);
}
} // namespace

TEST_F(GfxDeviceWorkerThread, ComputeBindingsReachTheDeviceAsTheyWouldDirectly)
{
    // Driven by plain calls on this thread, this device supplies the expected result. It counts
    // its buffers from zero just as the worker's device does, so both produce the handles 0x1010,
    // 0x1020 and 0x1030 and can be compared whole.
    CapturingDevice direct;
    DriveCompute(direct);
    ASSERT_EQ(direct.constantUpdates.size(), 2u);
    ASSERT_EQ(direct.resourceUpdates.size(), 1u);

    GfxDeviceClient& c = Create(16384);
    ScopedLogCapture log;
    DriveCompute(c);
    c.FinishRendering();
    EXPECT_EQ(log.Count(), 0u) << log.All();
    EXPECT_EQ(s_Device->constantUpdates, direct.constantUpdates);
    EXPECT_EQ(s_Device->resourceUpdates, direct.resourceUpdates);
}

TEST_F(GfxDeviceWorkerThread, SkinsIntoProxiesRunOnTheWorkerAndOwnOutputsOnTheCaller)
{
    ScopedPatternSkinning skinning;
    GfxDeviceClient& c = Create(4096);
    // Set before CreateVBO, because the worker's device looks at the flag when it makes the real
    // buffer, and left on until the deletion at the end has run.
    s_Device->fakeVBOs = true;
    VBO* vbo = c.CreateVBO();
    VertexBufferData layout;
    layout.streams[0].channelMask = 1;
    // Four vertices of 12 bytes make a stream of 48 bytes, exactly the 12 floats that each skin
    // below produces.
    layout.streams[0].stride = 12;
    layout.vertexCount = 4;
    vbo->UpdateVertexData(layout);

    float source[12];
    for (int i = 0; i < 12; ++i)
        source[i] = float(i) * 0.5f;
    SkinMeshInfo toProxy;
    toProxy.source = source;
    toProxy.count = 12;
    toProxy.scale = 2.0f;
    float own[12] = {};
    SkinMeshInfo toMemory = toProxy;
    toMemory.scale = 3.0f;
    toMemory.destination = own;
    SkinMeshInfo nowhere = toProxy; // no VBO and no output of its own

    // The announced count matches the three SkinMesh calls, including the one that has nowhere to
    // write. That one still returns true, so the caller can't tell from the result that nothing
    // was skinned.
    c.BeginSkinning(3);
    EXPECT_TRUE(c.SkinMesh(toProxy, vbo));
    EXPECT_TRUE(c.SkinMesh(toMemory, nullptr));
    EXPECT_TRUE(c.SkinMesh(nowhere, nullptr));
    c.EndSkinning();
    // The caller's own output is done once its batch ends, without waiting for the worker.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(own[i], source[i] * 3.0f + float(i));
    c.FinishRendering();

    // The client handed out a proxy, and its real VBO exists only once the worker has run the
    // creation, so this has to follow FinishRendering.
    auto* real = static_cast<CpuFakeVBO*>(static_cast<ThreadedVBO*>(vbo)->GetRealVBO());
    ASSERT_NE(real, nullptr);
    ASSERT_EQ(real->streamBytes[0].size(), 48u);
    float skinned[12];
    std::memcpy(skinned, real->streamBytes[0].data(), sizeof(skinned));
    // The pattern is source * scale + index. For i = 4 the source is 2.0, which gives 2 * 2 + 4 =
    // 8 here and 2 * 3 + 4 = 10 in the caller's own array, so the two outputs can't be confused.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(skinned[i], source[i] * 2.0f + float(i)) << i;
    // The worker maps the stream to skin into it and has to unmap it again before the buffer is
    // used. Only two jobs ran, since the record without a destination is dropped before any
    // skinning.
    EXPECT_FALSE(real->IsVertexStreamMapped(0));
    EXPECT_EQ(skinning.services.jobs.load(), 2);
    // Every record's job memory is freed once: the worker's copy, the caller's copy, and the one the
    // worker had nowhere to skin into.
    EXPECT_EQ(skinning.services.released.load(), 3);
    c.DeleteVBO(vbo);
    c.FinishRendering();
}
