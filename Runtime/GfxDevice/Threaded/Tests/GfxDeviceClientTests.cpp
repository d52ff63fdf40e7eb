/*
 * Tests the client graphics device in both of its modes. Unthreaded, it passes calls straight to a
 * real device, here a recorder whose list of calls is compared with one driven directly. Threaded,
 * it writes commands into a ring, and a reader in the test decodes them on the same thread in
 * place of the worker. The reader runs only when the client waits for a reply, so a test has to
 * make a waiting call such as FinishRendering before it looks at the decoded commands. The fixture
 * swaps the device factories before each test and undoes that, along with the threading mode,
 * afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceRecorder.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/Tests/CpuFakeVBO.h"
#include "Runtime/GfxDevice/Tests/PatternSkinning.h"
#include "Runtime/GfxDevice/Threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/Threaded/ThreadedVBO.h"

namespace
{
// The back end made last by a factory below. It is borrowed: nothing is deleted through it.
// TearDown sets it back to null, so a test can also tell from it that no back end was made.
GfxDeviceRecorder* s_Recorder = nullptr;

GfxDevice* MakeRecorder()
{
    s_Recorder = KAVRA_NEW(GfxDeviceRecorder, kMemGfxThread)();
    return s_Recorder;
}

// An OpenGL ES 2.0 device that has lost its context.
class LostGLES20Recorder : public GfxDeviceRecorder
{
public:
    LostGLES20Recorder()
    {
        // A plain recorder reports the null renderer kind, so the kind has to be set here for the
        // client to treat this one as OpenGL ES 2.0.
        SetRendererKind(kGfxRendererOpenGLES20);
        // Lost from construction on, so the client's first HandleInvalidState already meets a lost
        // device.
        SetLostState(kDeviceLostRecoverable);
    }
};

GfxDevice* MakeLostGLES20()
{
    s_Recorder = KAVRA_NEW(LostGLES20Recorder, kMemGfxThread)();
    return s_Recorder;
}

// Counts the notifications instead of only noting one, so a test can tell a single reset from a
// repeated one.
class LossCountingVBO : public CpuFakeVBO
{
public:
    void MarkBuffersLost() override { ++lost; }
    int lost = 0;
};

// Plays a back end that cannot start. The creation has to pass the null on to its caller.
GfxDevice* MakeNothing()
{
    return nullptr;
}

// Not a pure scale: the entries differ so that a mixed-up element shows. Scale(4) has 4 at (0, 0),
// 5 at (1, 1) and 12 at (2, 3). Row 0 and column 0 are otherwise zero, so the (0, 0) entry of a
// product is simply the product of the two (0, 0) entries.
Matrix4x4f Scale(float s)
{
    Matrix4x4f m;
    m.SetIdentity();
    m.Get(0, 0) = s;
    m.Get(1, 1) = s + 1.0f;
    m.Get(2, 3) = s * 3.0f;
    return m;
}

// Decodes what the client wrote, in place of the worker: every command up to the one waited for.
struct TestReader
{
    // One command as read back. The payload leaves out the alignment padding of the ring, so
    // offsets into it are plain sums of item sizes. Variable data such as names, entries and
    // pixels come after the fixed items.
    struct Decoded
    {
        int32_t code;
        std::vector<uint8_t> payload; // the fixed items, concatenated
    };
    // Grows over all drains and is not cleared by them. Indices therefore count from the client's
    // creation, whose ownership hand-over takes 0 and 1.
    std::vector<Decoded> commands;
    // The code of each wait in order, including waits for a present, for which nothing is decoded.
    std::vector<int32_t> waits;

    // Static with an untyped self so that it can be handed over as a plain function pointer
    // together with the reader's address.
    static void Wait(void* self, GfxDeviceClient& client, int32_t code)
    {
        static_cast<TestReader*>(self)->Drain(client, code);
    }

    // Reads commands up to and including the first one with the awaited code. It runs on the
    // thread that writes, so that command must already be in the ring: nobody can add it while
    // this loops.
    void Drain(GfxDeviceClient& client, int32_t awaited)
    {
        waits.push_back(awaited);
        CommandRingBuffer& ring = *client.GetCurrentQueue();
        // A present waits for the present before it: nothing more to read.
        if (awaited == kGfxCmdPresentFrame)
            return;
        for (;;)
        {
            Decoded decoded;
            // The reads from here on must follow the writer's order, sizes and alignments exactly.
            // One wrong read would make the next code come from the middle of a payload.
            decoded.code = ReadGfxCommandCode(ring);
            const GfxCommandDesc* desc = GetGfxCommandDesc(decoded.code);
            // Without a description the size of the payload is unknown and the next command cannot
            // be found, so the reading stops instead of going on with garbage.
            if (desc == nullptr || (desc->flags & kGfxCmdFlagUnassigned) != 0)
            {
                ADD_FAILURE() << "unknown code " << decoded.code;
                return;
            }
            // Each item is claimed with its own alignment, which skips padding in the ring, and is
            // then appended without it. In SetBlendState, for instance, the float lands at offset
            // 8, right behind the 8-byte state.
            for (int i = 0; i < desc->itemCount; ++i)
            {
                const uint8_t* bytes = ring.ClaimRead(desc->items[i].size, desc->items[i].alignment);
                decoded.payload.insert(decoded.payload.end(), bytes, bytes + desc->items[i].size);
            }
            // The second byte of a present tells whether a rectangle follows the fixed items.
            if (decoded.code == kGfxCmdPresentFrame && decoded.payload[1] != 0)
            {
                const uint8_t* rect = ring.ClaimRead(sizeof(GfxPresentRect), 4);
                decoded.payload.insert(decoded.payload.end(), rect, rect + sizeof(GfxPresentRect));
            }
            // The length sits at offset 8, behind the 8-byte texture ID, and the characters follow
            // the 16 fixed bytes.
            if (decoded.code == kGfxCmdSetTextureName)
            {
                int32_t length = 0;
                std::memcpy(&length, decoded.payload.data() + 8, 4);
                const uint8_t* name = ring.ClaimRead(uint32_t(length), 1);
                decoded.payload.insert(decoded.payload.end(), name, name + length);
            }
            // The two counts give records of 16 bytes and values of 4 bytes. One record and two
            // values make blocks of 16 and 8 bytes. An empty block is not read at all.
            if (decoded.code == kGfxCmdSetMaterialProperties)
            {
                int32_t counts[2];
                std::memcpy(counts, decoded.payload.data(), 8);
                for (uint32_t bytes : {uint32_t(counts[0]) * 16u, uint32_t(counts[1]) * 4u})
                    if (bytes > 0)
                    {
                        const uint8_t* block = ring.ClaimRead(bytes, 4);
                        decoded.payload.insert(decoded.payload.end(), block, block + bytes);
                    }
            }
            // Both commands keep a 64-bit length at offset 8, and their data travels as a bulk
            // block.
            if (decoded.code == kGfxCmdCreateComputeProgram || decoded.code == kGfxCmdSetComputeBufferData)
            {
                uint64_t length = 0;
                std::memcpy(&length, decoded.payload.data() + 8, 8);
                // One byte more than needed, so that data() points at storage even for a length of
                // 0. The extra byte is not appended to the payload.
                std::vector<uint8_t> bytes(size_t(length) + 1);
                EXPECT_TRUE(ring.ReadBulkData(bytes.data(), uint32_t(length), 4, 4096));
                decoded.payload.insert(decoded.payload.end(), bytes.begin(),
                                       bytes.begin() + ptrdiff_t(length));
            }
            if (decoded.code == kGfxCmdCreateComputeConstantBuffers ||
                decoded.code == kGfxCmdDestroyComputeConstantBuffers)
            {
                int32_t count = 0;
                std::memcpy(&count, decoded.payload.data(), 4);
                for (int32_t i = 0; i < count; ++i)
                {
                    void* cell = ring.ReadValue<void*>(8);
                    decoded.payload.insert(decoded.payload.end(), reinterpret_cast<uint8_t*>(&cell),
                                           reinterpret_cast<uint8_t*>(&cell) + 8);
                    if (decoded.code == kGfxCmdDestroyComputeConstantBuffers)
                        delete static_cast<ClientComputeConstantBufferCell*>(cell);
                }
            }
            // Each entry is a cell followed by size, offset and bind point, 20 bytes in the
            // payload. The ring pads up to the next 8-byte cell, which is why the values are read
            // one by one and not as a struct.
            if (decoded.code == kGfxCmdUpdateComputeConstantBuffers)
            {
                int32_t count = 0;
                std::memcpy(&count, decoded.payload.data(), 4);
                for (int32_t i = 0; i < count; ++i)
                {
                    const uint64_t cell = uint64_t(reinterpret_cast<uintptr_t>(ring.ReadValue<void*>(8)));
                    Append(decoded.payload, cell);
                    for (int k = 0; k < 3; ++k)
                        Append(decoded.payload, ring.ReadValue<int32_t>(4));
                }
                // One total length covers the data of all entries, which follows as a single bulk
                // block.
                const uint64_t length = ring.ReadValue<uint64_t>(8);
                Append(decoded.payload, length);
                std::vector<uint8_t> bytes(size_t(length) + 1);
                EXPECT_TRUE(ring.ReadBulkData(bytes.data(), uint32_t(length), 4, 4096));
                decoded.payload.insert(decoded.payload.end(), bytes.begin(), bytes.begin() + ptrdiff_t(length));
            }
            if (decoded.code == kGfxCmdUpdateComputeResources)
            {
                // Four groups: each a count, then entries of these 8- and 4-byte columns.
                const std::vector<std::vector<int>> columns = {{8, 4}, {4}, {8, 4}, {8, 8, 4}};
                // In order: textures with their bind points, sampler bind points, buffers with
                // their bind points, and random-write buffers with counter and bind point. An
                // empty group still carries its count, so a zero must be read for it.
                for (const std::vector<int>& entry : columns)
                {
                    const int32_t count = ring.ReadValue<int32_t>(4);
                    Append(decoded.payload, count);
                    for (int32_t i = 0; i < count; ++i)
                        for (int width : entry)
                        {
                            if (width == 8)
                                Append(decoded.payload, ring.ReadValue<uint64_t>(8));
                            else
                                Append(decoded.payload, ring.ReadValue<int32_t>(4));
                        }
                }
            }
            // The delete command is the last to name the proxy's cell, so its reader frees it. The
            // address is copied out with memcpy because payload bytes have no alignment a pointer
            // read could count on.
            if (decoded.code == kGfxCmdVBODelete)
            {
                void* cell = nullptr;
                std::memcpy(&cell, decoded.payload.data(), sizeof(cell));
                FreeVBOCell(cell);
            }
            // The same hand-over of ownership as for constant buffer cells: the client gives up
            // the program's cell by sending this command.
            if (decoded.code == kGfxCmdDestroyComputeProgram)
            {
                void* cell = nullptr;
                std::memcpy(&cell, decoded.payload.data(), sizeof(cell));
                delete static_cast<ClientComputeProgramCell*>(cell);
            }
            if (desc->data == kGfxCmdDataBuffer)
            {
                // Where each upload command keeps its data size.
                const size_t offset = decoded.code == kGfxCmdUploadTexture2D     ? 12
                                      : decoded.code == kGfxCmdUploadTextureTile ? 20
                                                                                 : 8;
                uint32_t length = 0;
                std::memcpy(&length, decoded.payload.data() + offset, 4);
                // The four spare bytes keep the buffer non-empty, so a valid scratch pointer is
                // passed even for an upload without data.
                std::vector<uint8_t> scratch(length + 4);
                const uint8_t* data = ReadGfxCommandData(ring, length, false, scratch.data());
                if (data != nullptr && length > 0)
                    decoded.payload.insert(decoded.payload.end(), data, data + length);
            }
            // The surface record is shared with the client until this command; reading it ends the
            // record's life.
            if (decoded.code == kGfxCmdDestroyRenderSurface)
            {
                void* record = nullptr;
                std::memcpy(&record, decoded.payload.data(), sizeof(record));
                delete static_cast<ClientDeviceRenderSurface*>(record);
            }
            // Only now may the writer reuse this part of the ring. Everything claimed above had to
            // be copied into the payload first, since the claimed pointers lead into ring memory.
            ring.ReleaseReadData();
            commands.push_back(std::move(decoded));
            // Tested on the stored element, since decoded has just been moved from.
            if (commands.back().code == awaited)
                return;
        }
    }

    // Appends the raw bytes of the value, so the type decides the width. Expected payloads have to
    // spell it out: int32_t(1) gives four bytes, uint64_t(1) eight.
    template <class T> static void Append(std::vector<uint8_t>& out, const T& value)
    {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
        out.insert(out.end(), bytes, bytes + sizeof(T));
    }
    // Gives the first match or null. The pointer leads into the vector of commands, so it must not
    // be used after a further drain, which may move the elements.
    const Decoded* Find(int32_t code) const
    {
        for (const Decoded& d : commands)
            if (d.code == code)
                return &d;
        return nullptr;
    }

    std::vector<int32_t> Codes() const
    {
        std::vector<int32_t> codes;
        for (const Decoded& d : commands)
            codes.push_back(d.code);
        return codes;
    }
    // Copies a value out of a payload, which needs no alignment but a trivially copyable type. A
    // bad index throws through at(), while the offset is not checked and must leave room for the
    // whole value.
    template <class T> T Payload(size_t index, size_t offset = 0) const
    {
        T value;
        std::memcpy(&value, commands.at(index).payload.data() + offset, sizeof(T));
        return value;
    }
};

// Each test makes at most one client through Create and leaves its deletion to TearDown, unless
// the test is about destruction.
class GfxDeviceClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Two kinds are replaced: OpenGL ES 2.0 yields a recorder, and OpenGL ES 3.0 stands for a
        // creation that fails.
        SetGfxDeviceFactoryForTests(kGfxRendererOpenGLES20, MakeRecorder);
        SetGfxDeviceFactoryForTests(kGfxRendererOpenGLES30, MakeNothing);
    }
    void TearDown() override
    {
        // Deleting a serializing client sends a quit command and waits for it, so this happens
        // here, while the reader is still alive.
        if (m_Client != nullptr)
            KAVRA_DELETE(m_Client, kMemGfxDevice);
        SetGfxDeviceFactoryForTests(kGfxRendererOpenGLES20, nullptr);
        SetGfxDeviceFactoryForTests(kGfxRendererOpenGLES30, nullptr);
        // Creating a client sets the threading mode for the whole process. Without this reset the
        // test that expects mode 0 after a failed creation would depend on the order of the tests.
        SetGfxThreadingMode(0);
        s_Recorder = nullptr;
    }

    // Makes a client over a recorder and keeps it for TearDown. With the default flags of 0 a test
    // gets the pass-through form; with kGfxCreateThreaded the serializing one.
    GfxDeviceClient& Create(uint32_t flags, uint32_t ringSize = 0, void* memory = nullptr)
    {
        // Without a worker thread the test reader stands in for the worker.
        if ((flags & kGfxCreateNoWorkerThread) != 0)
            GfxDeviceClient::SetExternalReaderForTests(&TestReader::Wait, &m_Reader);
        // The reader is registered before this call because the creation itself writes the
        // ownership hand-over, and it is removed right after so that it cannot reach a later
        // creation.
        GfxDevice* device = CreateGfxDevice(kGfxRendererOpenGLES20, flags, ringSize, memory);
        GfxDeviceClient::SetExternalReaderForTests(nullptr, nullptr);
        // A fatal assertion returns without a value, which a function returning a reference does
        // not allow; hence the non-fatal form.
        EXPECT_NE(device, nullptr);
        m_Client = static_cast<GfxDeviceClient*>(device);
        return *m_Client;
    }

    // The same calls on any device.
    static void Drive(GfxDevice& device)
    {
        // The order of these calls is part of the tests: they become commands 2 to 22 in the
        // serializing test, which looks payloads up by index. A call added or moved here shifts
        // that list and those indices.
        BlendStateDesc blend{};
        blend.srcBlend = 5;
        DeviceBlendState* state = device.CreateBlendState(blend);
        device.SetBlendState(state, 0.25f);
        device.SetViewport(GfxRect{1, 2, 300, 200});
        device.SetScissorRect(GfxRect{4, 5, 6, 7});
        device.Clear(kGfxClearAll, ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f), 1.0f, 3);
        // The world matrix comes before the view on purpose. Setting the view resets the world
        // matrix to identity, and the mirror test checks for that.
        device.SetWorldMatrix(Scale(2.0f));
        device.SetViewMatrix(Scale(3.0f));
        device.SetProjectionMatrix(Scale(4.0f));
        device.SetInvertProjectionMatrix(true);
        device.SetWireframe(true);
        device.ImmediateBegin(kPrimitiveTriangles);
        device.ImmediateVertex(1.0f, 2.0f, 3.0f);
        device.ImmediateEnd();
        // Comes after SetScissorRect, so that the mirror can be seen to keep the rectangle while
        // reporting the scissor as disabled.
        device.DisableScissor();
        device.DeleteTexture(42);
        device.SetTextureName(42, "albedo");
        const GfxPropertyRecord records[1] = {{7, 1, 1, 0}};
        const uint32_t values[2] = {0x3F800000u, 5u};
        device.SetMaterialProperties(GfxPropertyBlockView{records, 1, values, 2});
        device.SetConstantBufferInfo(3, 64);
        // The width is checked for each device driven, so a client that only writes commands also
        // has to give an answer here.
        const GfxTileSize tile = device.CreateTiledTexture(5, 1, 2, 3, 4, 5);
        EXPECT_EQ(tile.width, 1);
        const uint8_t tileData[5] = {9, 8, 7, 6, 5};
        device.UploadTextureTile(5, 1, 2, 3, tileData, 5, 9);
        device.AddBatchingStats(1, 2, 3);
    }

    // Outlives the client, whose destruction waits through it.
    TestReader m_Reader;
    // Owned by the fixture. A test that deletes the client itself must set this to null, or
    // TearDown would delete it a second time.
    GfxDeviceClient* m_Client = nullptr;
};
} // namespace

// The direct flag wins over the threaded one given with it: the result is the recorder itself.
TEST_F(GfxDeviceClientTest, DirectFlagCreatesTheBackEndItselfAndNoClient)
{
    GfxDevice* device =
        CreateGfxDevice(kGfxRendererOpenGLES20, kGfxCreateDirect | kGfxCreateThreaded, 0, nullptr);
    ASSERT_EQ(device, s_Recorder);
    // No client owns the device and m_Client is not set, so the test deletes it, with the same
    // memory label the factory allocated it with.
    KAVRA_DELETE(device, kMemGfxThread);
}

TEST_F(GfxDeviceClientTest, PassThroughCallsReachTheRealDeviceWithTheSameArguments)
{
    ScopedLogCapture log;
    GfxDeviceClient& client = Create(0);
    EXPECT_NE(log.All().find("GfxDevice: creating device client; threaded=0"), std::string::npos);
    // Mode 2 is a client without a worker; the serializing tests see 1, and 0 means that no client
    // was made.
    EXPECT_EQ(GetGfxThreadingMode(), 2);
    EXPECT_FALSE(client.IsSerializing());
    ASSERT_NE(s_Recorder, nullptr);
    // Drops what the creation itself called, so that both lists start at the first call of Drive.
    s_Recorder->ClearCalls();
    Drive(client);
    // A second creation of the same description is answered from the client's records.
    BlendStateDesc blend{};
    blend.srcBlend = 5;
    // If this reached the real device, the list below would have one entry more than that of the
    // directly driven recorder.
    client.CreateBlendState(blend);
    const std::vector<std::string> throughClient = s_Recorder->GetCalls();

    GfxDeviceRecorder direct;
    Drive(direct);
    EXPECT_EQ(throughClient, direct.GetCalls());
    EXPECT_EQ(client.GetStateRecords().GetBlendCount(), 1u);
}

// The getters must answer from the client's own copies. Asking the real device would show in its
// list of calls and, with a worker, would cost a wait.
TEST_F(GfxDeviceClientTest, MirrorsAnswerWithoutTouchingTheRealDevice)
{
    GfxDeviceClient& client = Create(0);
    EXPECT_FALSE(client.IsScissorEnabled()); // unknown until set
    Drive(client);
    s_Recorder->ClearCalls();
    GfxRect viewport, scissor;
    client.GetViewport(viewport);
    client.GetScissorRect(scissor);
    EXPECT_EQ(viewport.width, 300);
    EXPECT_EQ(scissor.x, 4);
    EXPECT_FALSE(client.IsScissorEnabled());
    EXPECT_TRUE(client.GetWireframe());
    // The view change reset the world matrix.
    EXPECT_EQ(client.GetWorldMatrix().Get(0, 0), 1.0f);
    EXPECT_EQ(client.GetViewMatrix().Get(0, 0), 3.0f);
    EXPECT_EQ(client.GetProjectionMatrix().Get(1, 1), 5.0f);
    EXPECT_TRUE(s_Recorder->GetCalls().empty());
}

TEST_F(GfxDeviceClientTest, SerializedCallsDecodeBackToTheSameCodesAndPayloads)
{
    ScopedLogCapture log;
    TestReader& reader = m_Reader;
    GfxDeviceClient& client = Create(kGfxCreateThreaded | kGfxCreateNoWorkerThread, 4096);
    EXPECT_NE(log.All().find("threaded=1"), std::string::npos);
    EXPECT_EQ(GetGfxThreadingMode(), 1);
    // Later waits of this client go to the reader, which decodes whatever has been written up to
    // then.
    client.SetReplyWaiter(&TestReader::Wait, &reader);
    ASSERT_TRUE(client.IsSerializing());
    s_Recorder->ClearCalls();
    Drive(client);
    client.SetInvertProjectionMatrix(true); // unchanged: no command
    const uint8_t pixels[6] = {1, 2, 3, 4, 5, 6};
    client.UploadTexture2D(7, 2, pixels, 6, 1, 2, 4, 1, 0, 0, 0, 0);
    // This wait is what makes the reader run; without it the commands of Drive would still be
    // lying in the ring.
    client.FinishRendering();
    EXPECT_TRUE(s_Recorder->GetCalls().empty()); // nothing passed through

    // The creation's context hand-over comes first (acquire, then release).
    const std::vector<int32_t> expected = {kGfxCmdAcquireThreadOwnership,
                                           kGfxCmdReleaseThreadOwnership,
                                           kGfxCmdCreateBlendState,
                                           kGfxCmdSetBlendState,
                                           kGfxCmdSetViewport,
                                           kGfxCmdSetScissorRect,
                                           kGfxCmdClear,
                                           kGfxCmdSetWorldMatrix,
                                           kGfxCmdSetViewMatrix,
                                           kGfxCmdSetProjectionMatrix,
                                           kGfxCmdSetInvertProjectionMatrix,
                                           kGfxCmdSetWireframe,
                                           kGfxCmdImmediateBegin,
                                           kGfxCmdImmediateVertex,
                                           kGfxCmdImmediateEnd,
                                           kGfxCmdDisableScissor,
                                           kGfxCmdDeleteTexture,
                                           kGfxCmdSetTextureName,
                                           kGfxCmdSetMaterialProperties,
                                           kGfxCmdSetConstantBufferInfo,
                                           kGfxCmdCreateTiledTexture,
                                           kGfxCmdUploadTextureTile,
                                           kGfxCmdAddBatchingStats,
                                           kGfxCmdUploadTexture2D,
                                           kGfxCmdFinishRendering};
    EXPECT_EQ(reader.Codes(), expected);
    EXPECT_EQ((reader.Payload<GfxRect>(4).width), 300);
    const GfxCmdClear clear = reader.Payload<GfxCmdClear>(6);
    EXPECT_EQ(clear.clearFlags, kGfxClearAll);
    EXPECT_EQ(clear.color[2], 0.3f);
    EXPECT_EQ(clear.stencil, 3);
    // Indices are positions in the expected list and offsets are bytes in the payload. Here it is
    // the first float of the world matrix, 2 for Scale(2).
    EXPECT_EQ(reader.Payload<float>(7, 0), 2.0f);
    EXPECT_EQ(reader.Payload<float>(9, 4 * 5), 5.0f); // the projection as given, not adjusted
    EXPECT_EQ(reader.Payload<float>(3, 8), 0.25f);
    EXPECT_EQ(reader.Payload<uint64_t>(16), 42u);
    const std::vector<uint8_t>& name = reader.commands[17].payload;
    // The string is built up to its terminator, so the terminator has to be among the bytes
    // carried after the 16 fixed ones.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.data() + 16)), "albedo");
    // Two counts, one record of 16 bytes and two values of 4 bytes: 32 bytes in all.
    EXPECT_EQ(reader.commands[18].payload.size(), 8u + 16u + 8u);
    // The second value, behind the counts (8), the record (16) and the first value (4).
    EXPECT_EQ(reader.Payload<uint32_t>(18, 8 + 16 + 4), 5u);
    const std::vector<uint8_t>& tile = reader.commands[21].payload;
    EXPECT_EQ(tile.size(), sizeof(GfxCmdUploadTextureTile) + 5);
    EXPECT_EQ(tile.back(), 5);
    EXPECT_EQ(reader.Payload<int32_t>(22, 8), 3); // batched calls
    const std::vector<uint8_t>& upload = reader.commands[23].payload;
    ASSERT_EQ(upload.size(), sizeof(GfxCmdUploadTexture2D) + 6);
    EXPECT_EQ(std::vector<uint8_t>(upload.end() - 6, upload.end()), std::vector<uint8_t>(pixels, pixels + 6));
    // The wait must name the command that was just written, since that code is where the reader
    // stops.
    EXPECT_EQ(reader.waits.back(), kGfxCmdFinishRendering);

    // Destruction sends the quit command and waits for its reply.
    KAVRA_DELETE(m_Client, kMemGfxDevice);
    m_Client = nullptr;
    EXPECT_EQ(reader.commands.back().code, kGfxCmdQuit);
    EXPECT_EQ(reader.waits.back(), kGfxCmdQuit);
}

// Four calls, two presents and two frame starts, may wait for a present only once between them. A
// second wait would cost the frame of lead that the client runs ahead.
TEST_F(GfxDeviceClientTest, PresentsRunOneFrameAheadAndBeginFrameWaitsOnce)
{
    TestReader& reader = m_Reader;
    GfxDeviceClient& client = Create(kGfxCreateThreaded | kGfxCreateNoWorkerThread, 4096);
    client.SetReplyWaiter(&TestReader::Wait, &reader);
    client.EndFrame(); // not in a frame: nothing
    client.PresentFrame();
    GfxPresentRect rect{};
    client.PresentFrame(&rect);
    EXPECT_EQ(client.GetPresentCounter(), 2);
    client.BeginFrame();
    client.BeginFrame();
    // A wait for a present is noted without reading anything, so this drain is the one that
    // decodes the presents and frame starts.
    client.FinishRendering();
    EXPECT_EQ(std::count(reader.waits.begin(), reader.waits.end(), int32_t(kGfxCmdPresentFrame)), 1);
    const std::vector<int32_t> expected = {kGfxCmdAcquireThreadOwnership,
                                           kGfxCmdReleaseThreadOwnership,
                                           kGfxCmdPresentFrame,
                                           kGfxCmdPresentFrame,
                                           kGfxCmdBeginFrame,
                                           kGfxCmdBeginFrame,
                                           kGfxCmdFinishRendering};
    EXPECT_EQ(reader.Codes(), expected);
    const GfxCmdPresentFrame first = reader.Payload<GfxCmdPresentFrame>(2);
    const GfxCmdPresentFrame second = reader.Payload<GfxCmdPresentFrame>(3);
    EXPECT_EQ(first.notAlreadyPending, 1);
    EXPECT_EQ(first.hasRect, 0);
    EXPECT_EQ(second.notAlreadyPending, 0);
    EXPECT_EQ(second.hasRect, 1);
    EXPECT_EQ(second.presentCounter, 2);
    // The rectangle travels behind the fixed items and only when one was given, as the flag in the
    // first present shows.
    EXPECT_EQ(reader.commands[3].payload.size(), sizeof(GfxCmdPresentFrame) + sizeof(GfxPresentRect));
}

// Ownership is counted. Only the outermost acquire and release write commands, and in between
// calls go straight to the real device from this thread.
TEST_F(GfxDeviceClientTest, NestedOwnershipSendsOnePairAndPassesThroughMeanwhile)
{
    TestReader& reader = m_Reader;
    GfxDeviceClient& client = Create(kGfxCreateThreaded | kGfxCreateNoWorkerThread, 4096);
    client.SetReplyWaiter(&TestReader::Wait, &reader);
    s_Recorder->ClearCalls();
    client.AcquireThreadOwnership();
    client.AcquireThreadOwnership();
    EXPECT_FALSE(client.IsSerializing());
    client.SetViewport(GfxRect{0, 0, 8, 8});
    // The first release only undoes the inner acquire. Serializing starts again with the second.
    client.ReleaseThreadOwnership();
    client.ReleaseThreadOwnership();
    EXPECT_TRUE(client.IsSerializing());
    // Searched for rather than compared as a whole list, since only the viewport call matters here
    // and not what the hand-over may call on the device.
    EXPECT_NE(
        std::find(s_Recorder->GetCalls().begin(), s_Recorder->GetCalls().end(), "SetViewport((0, 0, 8, 8))"),
        s_Recorder->GetCalls().end());
    client.FinishRendering();
    // The creation's pair, then one pair for the nested calls.
    const std::vector<int32_t> handOver = {kGfxCmdAcquireThreadOwnership, kGfxCmdReleaseThreadOwnership,
                                           kGfxCmdAcquireThreadOwnership, kGfxCmdReleaseThreadOwnership,
                                           kGfxCmdFinishRendering};
    EXPECT_EQ(reader.Codes(), handOver);
}

// The waiter is told the awaited command code and not the fence number, so the test counts waits
// to see whether a fence was accepted.
TEST_F(GfxDeviceClientTest, CpuFencesUseTheSignedDistance)
{
    TestReader& reader = m_Reader;
    GfxDeviceClient& client = Create(kGfxCreateThreaded | kGfxCreateNoWorkerThread, 4096);
    client.SetReplyWaiter(&TestReader::Wait, &reader);
    // Looking at the next fence does not use it up: the first insertion still returns 1.
    EXPECT_EQ(client.GetNextCPUFence(), 1u);
    EXPECT_EQ(client.InsertCPUFence(), 1u);
    EXPECT_EQ(client.InsertCPUFence(), 2u);
    const size_t waitsBefore = reader.waits.size();
    client.WaitOnCPUFence(1); // an older fence: waits (the unsigned form refused it)
    EXPECT_EQ(reader.waits.size(), waitsBefore + 1);
    // Fence numbers wrap, so age is a signed difference. Measured from 2, the last fence handed
    // out, this one gives 0x80000000, which is -2^31 as a signed number and so lies in the past.
    // Fence 3 gives +1 and lies in the future.
    client.WaitOnCPUFence(2u - 0x80000000u); // 2^31 back still counts as handed out
    EXPECT_EQ(reader.waits.size(), waitsBefore + 2);
    {
        ScopedLogCapture log;
        client.WaitOnCPUFence(3); // from the future
        EXPECT_NE(log.All().find("CPU fence is invalid or very old!"), std::string::npos);
    }
    // The refused fence must not wait: no command for it exists, and the wait could not end.
    EXPECT_EQ(reader.waits.size(), waitsBefore + 2);
}

// Without a worker there is nothing to wait for. 0 stands for no fence, and waiting on any number
// returns without even a message.
TEST_F(GfxDeviceClientTest, UnthreadedClientHandsOutNoFences)
{
    GfxDeviceClient& client = Create(0);
    EXPECT_EQ(client.InsertCPUFence(), 0u);
    EXPECT_EQ(client.GetNextCPUFence(), 0u);
    ScopedLogCapture log;
    client.WaitOnCPUFence(5);
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(GfxDeviceClientTest, MatrixMirrors)
{
    GfxDeviceClient& client = Create(0);
    // All three dirty bits are set at the start. Reading the world-view product clears the two it
    // depends on, which the mask 3 below checks.
    EXPECT_EQ(client.GetMatrixDirty(), 7u);
    client.SetWorldMatrix(Scale(2.0f));
    Matrix4x4f worldView;
    // The product is worked out when it is asked for, not when a matrix is set. With the view
    // still identity it equals the world matrix.
    client.GetWorldViewMatrix(worldView);
    EXPECT_EQ(worldView.Get(0, 0), 2.0f);
    EXPECT_EQ(client.GetMatrixDirty() & 3u, 0u);
    // A projection change alone keeps the product.
    client.SetProjectionMatrix(Scale(4.0f));
    client.GetWorldViewMatrix(worldView);
    EXPECT_EQ(worldView.Get(0, 0), 2.0f);
    // The view-projection mirror follows the projection (it used to wait for a view change).
    EXPECT_EQ(client.GetViewProjectionMatrix().Get(0, 0), 4.0f);
    client.SetViewMatrix(Scale(3.0f));
    client.GetWorldViewMatrix(worldView);
    EXPECT_EQ(worldView.Get(0, 0), 3.0f); // view x identity
    // Projection times view at (0, 0): 4 x 3 = 12.
    EXPECT_EQ(client.GetViewProjectionMatrix().Get(0, 0), 12.0f);

    GfxFogParams fog{};
    fog.mode = 2;
    client.EnableFog(fog);
    // Drops what the client believes about the device. The fog mirror takes values that differ
    // from the fog just enabled, the matrices go back to identity, and all the dirty bits are set
    // again.
    client.InvalidateState();
    EXPECT_EQ(client.GetFogMirror().mode, -1);
    EXPECT_EQ(client.GetFogMirror().density, -1.0f);
    EXPECT_EQ(client.GetMatrixDirty(), 7u);
    EXPECT_EQ(client.GetViewMatrix().Get(0, 0), 1.0f);
}

TEST_F(GfxDeviceClientTest, LightsAboveSevenAndTexGenMasks)
{
    GfxDeviceClient& client = Create(0);
    s_Recorder->ClearCalls();
    // Eight lights exist, 0 to 7. Indices on either side are dropped in the client and never reach
    // the real device.
    client.SetLight(8, GfxVertexLight{});
    client.SetLight(-1, GfxVertexLight{});
    EXPECT_TRUE(s_Recorder->GetCalls().empty());

    Matrix4x4f identity;
    identity.SetIdentity();
    client.SetTextureTransform(1, 2, 3, true, identity); // position
    client.SetTextureTransform(2, 2, 4, true, identity); // normal
    EXPECT_TRUE(client.IsPositionRequiredForTexGen(1));
    EXPECT_FALSE(client.IsPositionRequiredForTexGen(2));
    EXPECT_TRUE(client.IsNormalRequiredForTexGen(2));
    EXPECT_TRUE(client.IsPositionRequiredForTexGenAny());
    // No transform was set for unit 40. The answer has to be false even where the number is beyond
    // the width of a mask, since shifting by that much is undefined in C++.
    EXPECT_FALSE(client.IsNormalRequiredForTexGen(40));
    // Mode 0 takes the position bit of unit 1 away again. The normal bit of unit 2 stays set, so
    // the last two checks can only turn false through the vertex program.
    client.SetTextureTransform(1, 2, 0, true, identity);
    EXPECT_FALSE(client.IsPositionRequiredForTexGenAny());
    // While a vertex program is active no unit needs texture generation.
    GfxShaderSet shaders;
    // Only the presence of a program in the vertex slot matters, so applying it does nothing.
    struct VertexProgram : GpuProgram
    {
        void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}
    } program;
    shaders.programs[kShaderVertex] = &program;
    client.SetShadersMainThread(shaders, nullptr);
    EXPECT_FALSE(client.IsNormalRequiredForTexGen(2));
    EXPECT_FALSE(client.IsNormalRequiredForTexGenAny());
}

TEST_F(GfxDeviceClientTest, SurfaceStatesOnlyWhenTracking)
{
    GfxDeviceClient& client = Create(0);
    RenderSurfaceHandle color = client.CreateRenderColorSurface(1, 64, 64, 1, 1, 2, 0, 0);
    RenderSurfaceHandle depth = client.CreateRenderDepthSurface(2, 64, 64, 1, 2, 2, 0);
    // A surface handle of the client points at its own record, so the state can be read without
    // asking the device.
    auto state = [](RenderSurfaceHandle rs) { return static_cast<ClientDeviceRenderSurface*>(rs)->state; };
    client.SetRenderTargets(1, &color, depth, 0, 0);
    client.Clear(kGfxClearAll, ColorRGBAf(), 1.0f, 0);
    // Tracking is still off: neither the clear nor the draw may touch the states, which stay 0.
    client.BeforeDrawCall(false);
    EXPECT_EQ(state(color), 0);
    EXPECT_EQ(state(depth), 0);

    client.SetSurfaceTracking(true);
    // Clears color only, so the color surface moves to 1 and depth keeps 0 until the draw below
    // sets it to 2.
    client.Clear(kGfxClearColor, ColorRGBAf(), 1.0f, 0);
    EXPECT_EQ(state(color), 1);
    EXPECT_EQ(state(depth), 0);
    client.BeforeDrawCall(false);
    EXPECT_EQ(state(depth), 2);
    RenderSurfaceHandle backBuffer = client.GetBackBufferColorSurface();
    // Switching to the back buffer takes both surfaces out of use as targets, and each goes to 3.
    // It also means that neither is bound when it is destroyed further down.
    client.SetRenderTargets(1, &backBuffer, client.GetBackBufferDepthSurface(), 0, 0);
    EXPECT_EQ(state(color), 3);
    EXPECT_EQ(state(depth), 3);
    client.ResetSurfaceClearedFlag(color);
    EXPECT_EQ(state(color), 0);

    client.DestroyRenderSurface(color);
    // The handle is taken by reference and set to null, which makes a second destroy do nothing.
    EXPECT_EQ(color, nullptr);
    client.DestroyRenderSurface(color); // null: nothing
    client.DestroyRenderSurface(depth);
}

// Widths of 64 and 32 do not fit together. The client only reports this and binds the pair all the
// same, so a caller cannot rely on the call being refused.
TEST_F(GfxDeviceClientTest, MismatchedTargetSizesAreReportedAndStillSet)
{
    GfxDeviceClient& client = Create(0);
    RenderSurfaceHandle color = client.CreateRenderColorSurface(1, 64, 64, 1, 1, 2, 0, 0);
    RenderSurfaceHandle depth = client.CreateRenderDepthSurface(2, 32, 64, 1, 2, 2, 0);
    {
        ScopedLogCapture log;
        client.SetRenderTargets(1, &color, depth, 0, 0);
        EXPECT_NE(log.All().find("Dimensions of color surface does not match dimensions of depth surface"),
                  std::string::npos);
    }
    EXPECT_EQ(client.GetActiveRenderColorSurface(0), color);
    EXPECT_EQ(client.GetActiveRenderDepthSurface(), depth);
    client.DestroyRenderSurface(color);
    client.DestroyRenderSurface(depth);
}

TEST_F(GfxDeviceClientTest, FailedCreationLeavesNoDanglingGlobalDevice)
{
    ASSERT_FALSE(IsGfxDevicePresent());
    // This kind uses the factory that returns null. Neither a global device nor a threading mode
    // may be left behind by the attempt.
    EXPECT_EQ(CreateGfxDevice(kGfxRendererOpenGLES30, 0, 0, nullptr), nullptr);
    EXPECT_FALSE(IsGfxDevicePresent());
    EXPECT_EQ(GetGfxThreadingMode(), 0);
}

TEST_F(GfxDeviceClientTest, RingsThatCannotBeSetUpFailTheCreation)
{
    ScopedLogCapture log;
    // A local array is enough here because the creation fails and nothing keeps the memory. The
    // size passed is 39, one byte less than the array has.
    alignas(8) uint8_t memory[40] = {};
    EXPECT_EQ(CreateGfxDevice(kGfxRendererOpenGLES20, kGfxCreateThreaded, 39, memory), nullptr);
    // The ring is set up before the back end, so a failure leaves no device to be torn down.
    EXPECT_EQ(s_Recorder, nullptr); // no back end was made for it
    EXPECT_EQ(
        CreateGfxDevice(kGfxRendererOpenGLES20, kGfxCreateThreaded | kGfxCreateNoRealDevice, 0, nullptr),
        nullptr);
    // Built directly, the client exists without a ring. Its calls then have to be dropped instead
    // of writing through a null queue.
    GfxDeviceClient empty(true, false, 0, nullptr);
    EXPECT_FALSE(empty.HasRing());
    EXPECT_EQ(empty.GetCurrentQueue(), nullptr);
    empty.SetViewport(GfxRect{}); // nowhere to write: nothing
    EXPECT_NE(log.All().find("could not be set up"), std::string::npos);
}

TEST_F(GfxDeviceClientTest, CallerMemoryHoldsTheMainRing)
{
    TestReader& reader = m_Reader;
    // Static because the ring lives in this memory and the client is deleted only in TearDown,
    // after the locals of the test body are gone.
    alignas(8) static uint8_t memory[4096 + 40];
    GfxDeviceClient& client = Create(kGfxCreateThreaded | kGfxCreateNoWorkerThread, sizeof(memory), memory);
    client.SetReplyWaiter(&TestReader::Wait, &reader);
    EXPECT_EQ(client.GetCurrentQueue()->GetMode(), CommandRingBuffer::kModeInMemory);
    client.SetWireframe(true);
    client.FinishRendering();
    EXPECT_EQ(reader.commands.at(2).code, kGfxCmdSetWireframe);
}

TEST_F(GfxDeviceClientTest, UploadsCarryTheirDataBlock)
{
    TestReader& reader = m_Reader;
    GfxDeviceClient& client = Create(kGfxCreateThreaded | kGfxCreateNoWorkerThread, 256);
    client.SetReplyWaiter(&TestReader::Wait, &reader);
    client.FinishRendering();
    // Drops the creation's hand-over, so that the upload below is command 0.
    reader.commands.clear();
    // Up to half of the ring the block follows inline (the bulk form needs a reader running beside the
    // writer, which the worker brings).
    std::vector<uint8_t> pixels(100);
    // Neighbouring bytes differ and no value repeats within the 100, so a shifted or cut block
    // would not compare equal. The values wrap at 256: byte 37 is 259 - 256 = 3.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 7);
    client.UploadTexture2D(3, 2, pixels.data(), int(pixels.size()), 10, 10, 4, 1, 0, 0, 0, 0);
    client.FinishRendering();
    ASSERT_EQ(reader.commands.at(0).code, kGfxCmdUploadTexture2D);
    const std::vector<uint8_t>& payload = reader.commands[0].payload;
    EXPECT_EQ(std::vector<uint8_t>(payload.end() - 100, payload.end()), pixels);
    {
        ScopedLogCapture log;
        // A size without data is refused with a message, as the reader would otherwise expect 16
        // bytes that nobody wrote.
        client.UploadTexture2D(3, 2, nullptr, 16, 2, 2, 4, 1, 0, 0, 0, 0);
        EXPECT_NE(log.All().find("refused"), std::string::npos);
    }
}

TEST_F(GfxDeviceClientTest, HandleInvalidStateAnswersTrueForAValidDevice)
{
    GfxDeviceClient& client = Create(0);
    EXPECT_TRUE(client.IsValidState());
    EXPECT_TRUE(client.HandleInvalidState());
}

// Recovery must not happen inside a frame: the client ends the open frame on the device, lets it
// recover and then opens the frame again, so its caller can go on as before.
TEST_F(GfxDeviceClientTest, LostDeviceIsRecoveredAroundTheOpenFrame)
{
    GfxDeviceClient& client = Create(0);
    client.BeginFrame();
    s_Recorder->SetLostState(NullGfxDevice::kDeviceLostRecoverable);
    s_Recorder->ClearCalls();
    EXPECT_TRUE(client.HandleInvalidState());
    const std::vector<std::string> expected = {"IsValidState()", "EndFrame()", "HandleInvalidState()",
                                               "BeginFrame()"};
    EXPECT_EQ(s_Recorder->GetCalls(), expected);
    EXPECT_TRUE(client.IsInsideFrame());

    s_Recorder->SetLostState(NullGfxDevice::kDeviceLostForever);
    s_Recorder->ClearCalls();
    EXPECT_FALSE(client.HandleInvalidState());
    const std::vector<std::string> failed = {"IsValidState()", "EndFrame()", "HandleInvalidState()"};
    EXPECT_EQ(s_Recorder->GetCalls(), failed);
    // When recovery fails the frame stays closed, and the client's own state has to agree with
    // that.
    EXPECT_FALSE(client.IsInsideFrame());
}

TEST_F(GfxDeviceClientTest, LostOpenGLES20DeviceResetsTheListedVBOs)
{
    // Has to come before Create, since the factory is asked during creation. TearDown removes it
    // again.
    SetGfxDeviceFactoryForTests(kGfxRendererOpenGLES20, MakeLostGLES20);
    GfxDeviceClient& client = Create(0);
    EXPECT_EQ(client.GetRenderer(), kGfxRendererOpenGLES20);
    LossCountingVBO vbo;
    client.RegisterVBO(&vbo);
    EXPECT_TRUE(client.HandleInvalidState());
    EXPECT_EQ(vbo.lost, 1);
    // The buffer is a local and dies before the client does, so it has to leave the client's list
    // first.
    client.UnregisterVBO(&vbo);
}

TEST_F(GfxDeviceClientTest, DefaultRenderTextureFormatsFollowTheBackEnd)
{
    GfxDeviceClient& client = Create(0);
    // Not an OpenGL ES 2.0 back end (the recorder is the null kind): 0 and the half-float format.
    EXPECT_EQ(client.GetDefaultRTFormat(), 0);
    EXPECT_EQ(client.GetDefaultHDRRTFormat(), 2);
}

TEST_F(GfxDeviceClientTest, StatisticsAreMirroredAndWrittenInOrder)
{
    GfxDeviceClient& client = Create(kGfxCreateThreaded | kGfxCreateNoWorkerThread, 4096);
    TestReader& reader = m_Reader;
    client.SetReplyWaiter(&TestReader::Wait, &reader);
    // One draw call goes into the client's own numbers. This writes no command, as the expected
    // list shows.
    client.GetFrameStats().AddDraw(3, 9);
    client.SaveStats();
    client.ResetFrameStats();
    EXPECT_EQ(client.GetFrameStats().drawCounters[GfxDeviceStats::kDrawCalls], 0);
    client.RestoreStats();
    EXPECT_EQ(client.GetFrameStats().drawCounters[GfxDeviceStats::kDrawCalls], 1);
    client.BeginFrameStats();
    // Starting the frame's statistics also sets the ring's account of writer waiting time back to
    // 0.
    EXPECT_EQ(client.GetCurrentQueue()->GetWriterWaitTime(), 0.0);
    client.EndFrameStats();
    // Zero is allowed, since the frame may be shorter than the clock can tell.
    EXPECT_GE(client.GetFrameStats().frameTime, 0.0f);
    client.SynchronizeStats();
    client.FinishRendering();
    const std::vector<int32_t> expected = {
        kGfxCmdAcquireThreadOwnership, kGfxCmdReleaseThreadOwnership, kGfxCmdSaveStats,
        kGfxCmdResetFrameStats,        kGfxCmdRestoreStats,           kGfxCmdBeginFrameStats,
        kGfxCmdEndFrameStats,          kGfxCmdSynchronizeStats,       kGfxCmdFinishRendering};
    EXPECT_EQ(reader.Codes(), expected);
}

// With no worker the client reads the real device's counters directly; in the serializing test
// above the same call only writes a command.
TEST_F(GfxDeviceClientTest, UnthreadedSynchronizeCopiesTheRealDevicesDrawCounters)
{
    GfxDeviceClient& client = Create(0);
    s_Recorder->GetFrameStats().AddDraw(2, 6);
    client.SynchronizeStats();
    EXPECT_EQ(client.GetFrameStats().drawCounters[GfxDeviceStats::kDrawVertices], 6);
}

TEST_F(GfxDeviceClientTest, BadTargetCountsAreRefused)
{
    GfxDeviceClient& client = Create(0);
    // Five real slots, so the first call is refused for its count and not for a short array. The
    // other two cover a negative count and a missing array, with one message for each call.
    RenderSurfaceHandle colors[5] = {};
    s_Recorder->ClearCalls();
    ScopedLogCapture log;
    client.SetRenderTargets(5, colors, nullptr, 0, 0);
    client.SetRenderTargets(-1, colors, nullptr, 0, 0);
    client.SetRenderTargets(1, nullptr, nullptr, 0, 0);
    EXPECT_EQ(log.Count(), 3u);
    EXPECT_TRUE(s_Recorder->GetCalls().empty());
    // Asking for a slot beyond the targets gives null instead of reading past the end.
    EXPECT_EQ(client.GetActiveRenderColorSurface(7), nullptr);
    TextureCombinersHandle none = nullptr;
    client.DeleteTextureCombiners(none); // null reference: nothing
    EXPECT_TRUE(s_Recorder->GetCalls().empty());
}

namespace
{
// ignored: also the calls the client drops (a null program, buffer ID 0).
void DriveCompute(GfxDevice& device, bool ignored)
{
    const uint8_t code[6] = {1, 2, 3, 4, 5, 6};
    ComputeProgramHandle program = device.CreateComputeProgram(code, sizeof(code));
    device.DispatchComputeProgram(program, 4, 2, 1);
    // A recorder driven directly would note these calls while the client drops them, so the test
    // that compares the two lists passes false.
    if (ignored)
        device.DispatchComputeProgram(nullptr, 1, 1, 1);
    const uint32_t sizes[2] = {64, 128};
    ComputeBufferHandle buffers[2] = {};
    device.CreateComputeConstantBuffers(2, sizes, buffers);
    const uint32_t words[3] = {7, 8, 9};
    device.SetComputeBufferData(5, words, sizeof(words));
    device.CreateComputeBuffer(5, 16, 4, 0);
    device.SetRandomWriteTargetBuffer(1, 5);
    device.ClearRandomWriteTargets();
    device.DrawNullGeometry(kPrimitiveTriangles, 3, 1);
    if (ignored)
        device.DestroyComputeBuffer(0);
    device.DestroyComputeBuffer(5);
    // One block for both buffers, as long as their sizes together: 64 + 128 = 192 bytes.
    const uint8_t constants[64 + 128] = {};
    device.UpdateComputeConstantBuffers(2, buffers, 3, sizes, constants);
    device.DestroyComputeConstantBuffers(2, buffers);
    // Destroying sets the caller's handles to null, so they cannot be used again by mistake.
    EXPECT_EQ(buffers[0], nullptr);
    device.DestroyComputeProgram(program);
    EXPECT_EQ(program, nullptr);
}
} // namespace

TEST_F(GfxDeviceClientTest, ComputePassesThroughWithTheSameArguments)
{
    GfxDeviceClient& client = Create(0);
    s_Recorder->ClearCalls();
    DriveCompute(client, false);
    GfxDeviceRecorder direct;
    DriveCompute(direct, false);
    EXPECT_EQ(s_Recorder->GetCalls(), direct.GetCalls());
}

TEST_F(GfxDeviceClientTest, ComputeIsWrittenWithItsCellsAndBulkBlocks)
{
    GfxDeviceClient& client = Create(kGfxCreateThreaded | kGfxCreateNoWorkerThread, 4096);
    TestReader& reader = m_Reader;
    client.SetReplyWaiter(&TestReader::Wait, &reader);
    DriveCompute(client, true); // the dropped calls write nothing
    client.FinishRendering();
    const std::vector<int32_t> expected = {
        kGfxCmdAcquireThreadOwnership,       kGfxCmdReleaseThreadOwnership,
        kGfxCmdCreateComputeProgram,         kGfxCmdDispatchComputeProgram,
        kGfxCmdCreateComputeConstantBuffers, kGfxCmdSetComputeBufferData,
        kGfxCmdCreateComputeBuffer,          kGfxCmdSetRandomWriteTargetBuffer,
        kGfxCmdClearRandomWriteTargets,      kGfxCmdDrawNullGeometry,
        kGfxCmdDestroyComputeBuffer,         kGfxCmdUpdateComputeConstantBuffers,
        kGfxCmdDestroyComputeConstantBuffers,
        kGfxCmdDestroyComputeProgram,        kGfxCmdFinishRendering};
    EXPECT_EQ(reader.Codes(), expected);
    const std::vector<uint8_t>& program = reader.commands[2].payload;
    // 16 fixed bytes, the cell and the length, and then the 6 bytes of code.
    ASSERT_EQ(program.size(), 16u + 6u);
    EXPECT_EQ(program.back(), 6);
    // The dispatch names the cell the creation carried.
    EXPECT_EQ(reader.Payload<void*>(3), reader.Payload<void*>(2));
    EXPECT_EQ(reader.Payload<int32_t>(3, 8), 4);
    EXPECT_EQ(reader.commands[5].payload.size(), 16u + 12u);
    EXPECT_EQ(reader.Payload<uint32_t>(5, 16 + 8), 9u);

    ScopedLogCapture log;
    EXPECT_EQ(client.CreateComputeProgram(nullptr, 4), nullptr);
    client.SetComputeBufferData(5, nullptr, 4);
    EXPECT_EQ(log.Count(), 2u);
}

// A present with a rectangle, one without and a present to the screen have to stay three different
// calls on the real device.
TEST_F(GfxDeviceClientTest, PassThroughPresentsKeepTheirForm)
{
    GfxDeviceClient& client = Create(0);
    s_Recorder->ClearCalls();
    GfxPresentRect rect{};
    client.PresentFrame(&rect);
    client.PresentFrame(nullptr);
    client.PresentToScreen();
    GfxDeviceRecorder direct;
    direct.PresentFrame(&rect);
    direct.PresentFrame(nullptr);
    direct.PresentToScreen();
    EXPECT_EQ(s_Recorder->GetCalls(), direct.GetCalls());
}

TEST_F(GfxDeviceClientTest, DestroyingTheGlobalClientUninstallsIt)
{
    GfxDeviceClient& client = Create(0);
    // Creation does not install the device, so the test does it. The client has to take itself out
    // on deletion, or the global pointer would lead to freed memory.
    SetGfxDevice(&client);
    KAVRA_DELETE(m_Client, kMemGfxDevice);
    m_Client = nullptr;
    EXPECT_FALSE(IsGfxDevicePresent());
}

TEST_F(GfxDeviceClientTest, ComputeBindingsAndSkinsTravelWithTheirEntries)
{
    ScopedPatternSkinning skinning;
    // No reader runs beside the writer here, so the ring must hold everything written before the
    // first wait, including more than 6000 bytes of constant data.
    GfxDeviceClient& client = Create(kGfxCreateThreaded | kGfxCreateNoWorkerThread, 16384);
    client.SetReplyWaiter(&TestReader::Wait, &m_Reader);
    // Covers all calls up to FinishRendering, where the count must be 0: none of them may be
    // refused or reported.
    ScopedLogCapture log;

    // A skin into a proxy: the record copied whole, then the proxy's cell.
    VBO* vbo = client.CreateVBO();
    ASSERT_NE(vbo, nullptr);
    const float source[4] = {1, 2, 3, 4};
    SkinMeshInfo info;
    info.source = source;
    info.count = 4;
    info.scale = 2.0f;
    client.BeginSkinning(1);
    EXPECT_TRUE(client.SkinMesh(info, vbo));
    client.EndSkinning();
    // Writing the command must not skin anything. The work is left to the reading side, and this
    // reader only decodes.
    EXPECT_EQ(skinning.services.jobs.load(), 0); // not on this thread

    // Two constant buffers: cell, size, offset and bind point each, then their data (in two chunks).
    const uint32_t sizes[2] = {8, 6000};
    ComputeBufferHandle handles[2] = {};
    client.CreateComputeConstantBuffers(2, sizes, handles);
    // 8 + 6000 bytes, the data of both buffers back to back.
    std::vector<uint8_t> data(6008);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 13 + 1);
    client.UpdateComputeConstantBuffers(2, handles, 3, sizes, data.data());
    client.UpdateComputeConstantBuffers(0, handles, 3, sizes, data.data()); // nothing to bind: no command

    ComputeResourceBindings bindings;
    bindings.textureCount = 1;
    // Wider than 32 bits, so an ID cut to four bytes on the way would show.
    bindings.textures[0] = 0x1234567890ull;
    bindings.textureBindPoints[0] = 3;
    bindings.samplerCount = 2;
    bindings.samplerBindPoints[0] = 7;
    bindings.samplerBindPoints[1] = 8;
    bindings.writeBufferCount = 1;
    bindings.writeBuffers[0] = 41;
    bindings.writeBufferCounters[0] = 42;
    bindings.writeBufferBindPoints[0] = 2;
    client.UpdateComputeResources(bindings);
    client.SetTextureCombiners(nullptr, nullptr); // null: nothing
    client.FinishRendering();
    EXPECT_EQ(log.Count(), 0u) << log.All();

    const TestReader::Decoded* skin = m_Reader.Find(kGfxCmdSkinMesh);
    ASSERT_NE(skin, nullptr);
    // 120 bytes of skinning record and the 8-byte cell behind it.
    ASSERT_EQ(skin->payload.size(), 128u);
    SkinMeshInfo carried;
    std::memcpy(&carried, skin->payload.data(), sizeof(carried));
    EXPECT_EQ(carried.source, source);
    EXPECT_EQ(carried.count, 4u);
    EXPECT_EQ(carried.scale, 2.0f);
    // The destination stays empty in the carried record; where the vertices go is told by the cell
    // alone.
    EXPECT_EQ(carried.destination, nullptr);
    void* cell = nullptr;
    std::memcpy(&cell, skin->payload.data() + 120, sizeof(cell));
    EXPECT_EQ(cell, static_cast<ThreadedVBO*>(vbo)->GetCell());

    const std::vector<int32_t> codes = m_Reader.Codes();
    // Exactly one, which shows that the update with a count of 0 wrote nothing.
    ASSERT_EQ(std::count(codes.begin(), codes.end(), int32_t(kGfxCmdUpdateComputeConstantBuffers)), 1);
    const TestReader::Decoded* constants = m_Reader.Find(kGfxCmdUpdateComputeConstantBuffers);
    struct Entry
    {
        uint64_t cell;
        int32_t size, offset, bindPoint;
    };
    const size_t kEntryBytes = 8 + 3 * 4; // as carried: no padding
    // Count and mask (8), two entries of 20 bytes (40), the total length (8) and the data (6008):
    // 6064 bytes.
    ASSERT_EQ(constants->payload.size(), 8u + 2 * kEntryBytes + 8u + data.size());
    EXPECT_EQ(m_Reader.Payload<int32_t>(size_t(constants - m_Reader.commands.data()), 4), 3); // the mask
    // Each offset is the sum of the sizes before it, so the second buffer starts at 8. The bind
    // points 0 and 1 correspond to the two bits set in the mask.
    const Entry expected[2] = {{uint64_t(reinterpret_cast<uintptr_t>(handles[0])), 8, 0, 0},
                               {uint64_t(reinterpret_cast<uintptr_t>(handles[1])), 6000, 8, 1}};
    for (int i = 0; i < 2; ++i)
    {
        Entry got;
        // Fields are copied one at a time because Entry may have padding at its end, which the
        // carried 20 bytes do not have.
        const uint8_t* at = constants->payload.data() + 8 + size_t(i) * kEntryBytes;
        std::memcpy(&got.cell, at, 8);
        std::memcpy(&got.size, at + 8, 4);
        std::memcpy(&got.offset, at + 12, 4);
        std::memcpy(&got.bindPoint, at + 16, 4);
        EXPECT_EQ(got.cell, expected[i].cell);
        EXPECT_EQ(got.size, expected[i].size);
        EXPECT_EQ(got.offset, expected[i].offset);
        EXPECT_EQ(got.bindPoint, expected[i].bindPoint);
    }
    uint64_t total = 0;
    std::memcpy(&total, constants->payload.data() + 8 + 2 * kEntryBytes, 8);
    EXPECT_EQ(total, data.size());
    EXPECT_EQ(std::vector<uint8_t>(constants->payload.end() - ptrdiff_t(data.size()), constants->payload.end()), data);

    const TestReader::Decoded* resources = m_Reader.Find(kGfxCmdUpdateComputeResources);
    ASSERT_NE(resources, nullptr);
    std::vector<uint8_t> want;
    TestReader::Append(want, int32_t(1));
    TestReader::Append(want, uint64_t(0x1234567890ull));
    TestReader::Append(want, int32_t(3));
    TestReader::Append(want, int32_t(2));
    TestReader::Append(want, int32_t(7));
    TestReader::Append(want, int32_t(8));
    // The plain buffers were left unset, yet their count of 0 is still expected between samplers
    // and random-write buffers.
    TestReader::Append(want, int32_t(0));
    TestReader::Append(want, int32_t(1));
    TestReader::Append(want, uint64_t(41));
    TestReader::Append(want, uint64_t(42));
    TestReader::Append(want, int32_t(2));
    EXPECT_EQ(resources->payload, want);

    // Written after the last wait in this body. The client's destruction in TearDown drains these
    // commands, and the reader frees the cells then.
    client.DestroyComputeConstantBuffers(2, handles);
    client.DeleteVBO(vbo);
}

TEST_F(GfxDeviceClientTest, ComputeBindingsThatCannotBeCarriedAreRefused)
{
    GfxDeviceClient& client = Create(kGfxCreateThreaded | kGfxCreateNoWorkerThread, 4096);
    client.SetReplyWaiter(&TestReader::Wait, &m_Reader);
    const uint32_t sizes[1] = {16};
    ComputeBufferHandle handles[1] = {};
    client.CreateComputeConstantBuffers(1, sizes, handles);
    // One bad count per case, chosen through a pointer to member so that the same loop serves all
    // four groups.
    struct Case
    {
        const char* name;
        int32_t ComputeResourceBindings::*count;
        int32_t value;
    };
    const Case cases[] = {{"textures", &ComputeResourceBindings::textureCount, 17},
                          {"samplers", &ComputeResourceBindings::samplerCount, -1},
                          {"buffers", &ComputeResourceBindings::bufferCount, 1000},
                          {"random-write buffers", &ComputeResourceBindings::writeBufferCount, 17}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so that the message of an earlier group cannot satisfy the
        // check of a later one.
        ScopedLogCapture log;
        ComputeResourceBindings bindings;
        // Member access binds tighter than the pointer-to-member operator, so this sets the field
        // of bindings that c.count points to. The other counts keep their defaults.
        bindings.*c.count = c.value;
        client.UpdateComputeResources(bindings);
        EXPECT_NE(log.All().find("compute resource bindings in one group refused"), std::string::npos);
    }
    {
        ScopedLogCapture log;
        client.UpdateComputeConstantBuffers(1, handles, 1, sizes, nullptr); // 16 bytes promised, none given
        EXPECT_NE(log.All().find("compute constant data of 16 bytes refused"), std::string::npos);
    }
    // A refusal has to come before anything is written. Half a command in the ring would upset the
    // decoding here, and a whole one would show up among the codes.
    client.FinishRendering();
    for (int32_t code : m_Reader.Codes())
    {
        EXPECT_NE(code, kGfxCmdUpdateComputeResources);
        EXPECT_NE(code, kGfxCmdUpdateComputeConstantBuffers);
    }
    client.DestroyComputeConstantBuffers(1, handles);
}
