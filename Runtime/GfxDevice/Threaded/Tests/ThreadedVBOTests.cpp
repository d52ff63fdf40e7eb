// The threaded client's VBO proxies: what they send, what they keep from sending, and the round trip
// through the worker thread into the real device's buffers.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceRecorder.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Tests/CpuFakeVBO.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/Threaded/ThreadedVBO.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"

namespace
{
// The chunk the real device's dynamic VBO was given last, and its draws.
class RecordingDynamicVBO : public DynamicVBO
{
public:
    // Hands out its own vectors as chunk memory. They stay readable after ReleaseChunk, so a test
    // can look at the bytes later, but the next GetChunk clears them and may move them.
    bool GetChunk(uint32_t mask, uint32_t maxVertices, uint32_t maxIndices, int mode, void** outVertices,
                  void** outIndices) override
    {
        channels = mask;
        renderMode = mode;
        // Reserves 64 bytes per vertex whatever the mask says, which is ample for the 16-byte
        // vertices used here. The exact stride does not matter, since the data is packed from the
        // start.
        vertices.assign(size_t(maxVertices) * 64, 0);
        indices.assign(maxIndices, 0);
        *outVertices = vertices.data();
        // Callers that draw without indices may pass null here, but the vertex pointer is
        // required.
        if (outIndices != nullptr)
            *outIndices = indices.data();
        return true;
    }
    void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override
    {
        releasedVertices = actualVertices;
        releasedIndices = actualIndices;
    }
    // Draws are listed by mask, so two draws of one chunk show up as two entries.
    void DrawChunk(uint32_t mask) override { drawnMasks.push_back(mask); }

    uint32_t channels = 0;
    int renderMode = -1;
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    uint32_t releasedVertices = 0;
    uint32_t releasedIndices = 0;
    std::vector<uint32_t> drawnMasks;
};

// Makes CPU VBOs and keeps the last one.
class BufferDevice : public GfxDeviceRecorder
{
public:
    VBO* CreateVBO() override
    {
        last = new CpuFakeVBO();
        ++created;
        return last;
    }
    void DeleteVBO(VBO* vbo) override
    {
        ++deleted;
        // The cast is right only for buffers made by CreateVBO above, which uses plain new and
        // therefore needs plain delete here.
        delete static_cast<CpuFakeVBO*>(vbo);
    }
    DynamicVBO& GetDynamicVBO() override { return dynamic; }
    // Not owned, and left dangling once that buffer has been deleted. The counters stay valid for
    // checks after a deletion.
    CpuFakeVBO* last = nullptr;
    int created = 0;
    int deleted = 0;
    RecordingDynamicVBO dynamic;
};

BufferDevice* s_BufferDevice = nullptr;
GfxDevice* MakeBufferDevice()
{
    s_BufferDevice = KAVRA_NEW(BufferDevice, kMemGfxThread)();
    return s_BufferDevice;
}

// Two float3 positions per vertex in stream 0.
VertexBufferData Positions(std::vector<float>& storage, uint32_t vertices)
{
    // The returned data points into the caller's storage, which must stay alive and unresized
    // until the upload call has returned. Four vertices give 12 floats, or 48 bytes.
    storage.resize(size_t(vertices) * 3);
    for (size_t i = 0; i < storage.size(); ++i)
        storage[i] = float(i) * 0.5f;
    VertexBufferData data;
    data.channels[kVertexChannelPosition] = ChannelInfo{0, 0, 0, 3};
    // Stream 0 holds just the position channel, with a stride of 12 bytes for three floats.
    data.streams[0] = StreamInfo{1u << kVertexChannelPosition, 0, 12};
    data.data = reinterpret_cast<const uint8_t*>(storage.data());
    data.dataSize = uint32_t(storage.size() * sizeof(float));
    data.vertexCount = vertices;
    return data;
}

class ThreadedVBOTest : public ::testing::Test
{
protected:
    void SetUp() override { SetGfxDeviceFactoryForTests(kGfxRendererOpenGLES20, MakeBufferDevice); }
    void TearDown() override
    {
        // The client is deleted while the reader and factory it was created with are still set. A
        // null pointer means that the test has already deleted it.
        if (client != nullptr)
            KAVRA_DELETE(client, kMemGfxDevice);
        GfxDeviceClient::SetExternalReaderForTests(nullptr, nullptr);
        SetGfxDeviceFactoryForTests(kGfxRendererOpenGLES20, nullptr);
        SetGfxThreadingMode(0);
        s_BufferDevice = nullptr;
    }
    GfxDeviceClient& Create(uint32_t flags)
    {
        ScopedLogCapture quiet;
        client = static_cast<GfxDeviceClient*>(CreateGfxDevice(kGfxRendererOpenGLES20, flags, 0, nullptr));
        EXPECT_NE(client, nullptr);
        return *client;
    }
    // Position of the ring's writer. If it is the same before and after an operation, that
    // operation sent nothing to the worker.
    uint32_t Written() const { return client->GetCurrentQueue()->GetWriter()->position; }

    GfxDeviceClient* client = nullptr;
};

// Stands in for the worker: nothing reads the ring (the tests only look at what was written).
void NoReader(void*, GfxDeviceClient&, int32_t) {}

// Deletes a proxy whose commands nobody reads, freeing the cell the worker would have freed.
void DeleteUnread(GfxDeviceClient& c, VBO* vbo)
{
    // The cell must be fetched first, because the proxy is gone after DeleteVBO. It may be freed
    // by hand only because no worker reads the delete command; with a real one it would be freed
    // twice.
    void* cell = static_cast<ThreadedVBO*>(vbo)->GetCell();
    c.DeleteVBO(vbo);
    FreeVBOCell(cell);
}
} // namespace

TEST_F(ThreadedVBOTest, TheMemorySizeIsZeroUntilTheWorkerMadeTheRealBuffer)
{
    // Must come before Create(). With an external reader set, the client serializes its commands
    // even though it has no worker thread, so they stay in the ring and never reach the real
    // device.
    GfxDeviceClient::SetExternalReaderForTests(&NoReader, nullptr);
    GfxDeviceClient& c = Create(kGfxCreateThreaded | kGfxCreateNoWorkerThread);
    ASSERT_TRUE(c.IsSerializing());
    VBO* vbo = c.CreateVBO();
    EXPECT_EQ(vbo->GetRuntimeMemorySize(), 0);
    // The creation is still an unread command, which is why the proxy has no size to report yet.
    EXPECT_EQ(s_BufferDevice->created, 0);
    DeleteUnread(c, vbo);
}

TEST_F(ThreadedVBOTest, UnchangedModesAndEmptyChunksSendNothing)
{
    GfxDeviceClient::SetExternalReaderForTests(&NoReader, nullptr);
    GfxDeviceClient& c = Create(kGfxCreateThreaded | kGfxCreateNoWorkerThread);
    VBO* vbo = c.CreateVBO();
    // The first call sets the mode, so that the identical one below has nothing to change.
    vbo->SetVertexStreamMode(0, 1);
    uint32_t before = Written();
    vbo->SetVertexStreamMode(0, 1);
    // A new buffer's indices are not dynamic to begin with, so this is no change either.
    vbo->SetIndicesDynamic(false);
    EXPECT_EQ(Written(), before);
    vbo->SetIndicesDynamic(true);
    // The counterpart to the check above: a real change does move the writer, so an unmoved one
    // means something.
    EXPECT_GT(Written(), before);

    DynamicVBO& dynamic = c.GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    ASSERT_TRUE(dynamic.GetChunk(1u << kVertexChannelPosition, 4, 6, kPrimitiveTriangles, &vertices, &indices));
    // Measured after GetChunk, so only the release and the draw are judged. With zero vertices
    // neither of them may write, even though six indices are reported.
    before = Written();
    dynamic.ReleaseChunk(0, 6);
    dynamic.DrawChunk(1);
    EXPECT_EQ(Written(), before);
    // Indices were asked for and none came: nothing to draw.
    ASSERT_TRUE(dynamic.GetChunk(1u << kVertexChannelPosition, 4, 6, kPrimitiveTriangles, &vertices, &indices));
    dynamic.ReleaseChunk(4, 0);
    dynamic.DrawChunk(1);
    EXPECT_EQ(Written(), before);
    DeleteUnread(c, vbo);
}

TEST_F(ThreadedVBOTest, UnmappingAStreamThatWasNotMappedIsRefused)
{
    GfxDeviceClient::SetExternalReaderForTests(&NoReader, nullptr);
    GfxDeviceClient& c = Create(kGfxCreateThreaded | kGfxCreateNoWorkerThread);
    VBO* vbo = c.CreateVBO();
    std::vector<float> storage;
    vbo->SetVertexStreamMode(0, 0);
    vbo->UpdateVertexData(Positions(storage, 4));
    VertexStreamData mapped;
    // Mapping gives out the proxy's own copy of the stream, so without a copy it has to fail. The
    // unmap below then has nothing to ship and is refused with a message.
    EXPECT_FALSE(vbo->MapVertexStream(mapped, 0)); // mode 0: no copy kept
    ScopedLogCapture log;
    const uint32_t before = Written();
    vbo->UnmapVertexStream(0);
    EXPECT_EQ(Written(), before);
    EXPECT_NE(log.All().find("vertex stream 0 is not mapped"), std::string::npos);
    DeleteUnread(c, vbo);
}

TEST_F(ThreadedVBOTest, BuffersRoundTripThroughTheWorkerThread)
{
    GfxDeviceClient& c = Create(kGfxCreateThreaded);
    VBO* vbo = c.CreateVBO();
    // Mode 1 makes the proxy keep a copy of the stream, which the later MapVertexStream needs.
    vbo->SetVertexStreamMode(0, 1);
    std::vector<float> storage;
    vbo->UpdateVertexData(Positions(storage, 4));
    const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
    IndexBufferData indices;
    indices.indices = quad;
    indices.count = 6;
    vbo->UpdateIndexData(indices);
    VertexChannelBindings bindings;
    vbo->DrawVBO(bindings, 0, 6, kPrimitiveTriangles, 0, 4);
    const uint16_t custom[3] = {3, 2, 1};
    // Draws with indices of its own, which must reach the worker along with the command and leave
    // the buffer's six indices untouched.
    vbo->DrawCustomIndexed(bindings, custom, 3, kPrimitiveTriangles, 1, 4, 3);

    // A mapped stream is the proxy's copy; unmapping ships it.
    VertexStreamData mapped;
    ASSERT_TRUE(vbo->MapVertexStream(mapped, 0));
    ASSERT_EQ(mapped.vertexCount, 4u);
    reinterpret_cast<float*>(mapped.buffer)[0] = 42.0f;
    vbo->UnmapVertexStream(0);
    // Everything so far has only been queued. The real buffer belongs to the worker until this
    // wait returns.
    c.FinishRendering();

    ASSERT_NE(s_BufferDevice->last, nullptr);
    CpuFakeVBO& real = *s_BufferDevice->last;
    EXPECT_EQ(real.indices, std::vector<uint16_t>(quad, quad + 6));
    ASSERT_EQ(real.draws.size(), 2u);
    EXPECT_EQ(real.draws[0].indexCount, 6u);
    EXPECT_TRUE(real.draws[1].custom);
    EXPECT_EQ(real.draws[1].indices, std::vector<uint16_t>(custom, custom + 3));
    // The stream is stored as raw bytes, so the float is copied out and not read through a cast
    // pointer.
    float first = 0.0f;
    std::memcpy(&first, real.streamBytes[0].data(), sizeof(first));
    EXPECT_EQ(first, 42.0f);
    EXPECT_EQ(vbo->GetRuntimeMemorySize(), real.GetRuntimeMemorySize());
    c.DeleteVBO(vbo);
    // The deletion is queued as well, so it can be counted only after a second wait. The reference
    // to the real buffer is dead from here on.
    c.FinishRendering();
    EXPECT_EQ(s_BufferDevice->deleted, 1);
}

TEST_F(ThreadedVBOTest, DynamicChunksAreCopiedIntoTheRealChunkAndDrawn)
{
    GfxDeviceClient& c = Create(kGfxCreateThreaded);
    DynamicVBO& dynamic = c.GetDynamicVBO();
    // The client hands out a proxy of its own, so filling a chunk never touches the real device's
    // memory from this thread.
    EXPECT_NE(&dynamic, &s_BufferDevice->dynamic);
    void* vertices = nullptr;
    void* indices = nullptr;
    const uint32_t mask = (1u << kVertexChannelPosition) | (1u << kVertexChannelColor);
    ASSERT_TRUE(dynamic.GetChunk(mask, 3, 3, kPrimitiveTriangles, &vertices, &indices));
    // 12 bytes of position and 4 of colour a vertex.
    for (int i = 0; i < 3 * 16; ++i)
        static_cast<uint8_t*>(vertices)[i] = uint8_t(i);
    const uint16_t order[3] = {2, 1, 0};
    std::memcpy(indices, order, sizeof(order));
    dynamic.ReleaseChunk(3, 3);
    // One filled chunk may be drawn repeatedly. Both draws must arrive, without a second GetChunk
    // or release.
    dynamic.DrawChunk(mask);
    dynamic.DrawChunk(mask);
    c.FinishRendering();
    EXPECT_EQ(s_BufferDevice->dynamic.channels, mask);
    EXPECT_EQ(s_BufferDevice->dynamic.releasedVertices, 3u);
    // Three vertices of 16 bytes make 48, so byte 47 is the last one and shows that the copy was
    // complete.
    EXPECT_EQ(s_BufferDevice->dynamic.vertices[47], 47);
    EXPECT_EQ(s_BufferDevice->dynamic.indices[0], 2);
    EXPECT_EQ(s_BufferDevice->dynamic.drawnMasks, (std::vector<uint32_t>{mask, mask}));
}

TEST_F(ThreadedVBOTest, WithoutAWorkerThreadTheProxiesUseTheRealBuffersDirectly)
{
    GfxDeviceClient& c = Create(0);
    VBO* vbo = c.CreateVBO();
    // Created at once, with no FinishRendering, because commands run on the calling thread.
    EXPECT_EQ(s_BufferDevice->created, 1);
    std::vector<float> storage;
    vbo->SetVertexStreamMode(0, 1);
    vbo->UpdateVertexData(Positions(storage, 2));
    VertexStreamData mapped;
    ASSERT_TRUE(vbo->MapVertexStream(mapped, 0));
    // The same address, not just equal contents: in this mode the proxy maps the real buffer and
    // keeps no copy between them.
    EXPECT_EQ(mapped.buffer, s_BufferDevice->last->streamBytes[0].data());
    vbo->UnmapVertexStream(0);
    EXPECT_FALSE(vbo->IsVertexStreamMapped(0));
    c.DeleteVBO(vbo);
    EXPECT_EQ(s_BufferDevice->deleted, 1);
}

TEST_F(ThreadedVBOTest, AProxyMayOutliveItsClient)
{
    // Covers both kinds of proxy, the one that uses the real buffer directly and the one that goes
    // through the worker.
    for (uint32_t flags : {0u, uint32_t(kGfxCreateThreaded)})
    {
        GfxDeviceClient& c = Create(flags);
        VBO* vbo = c.CreateVBO();
        std::vector<float> storage;
        vbo->UpdateVertexData(Positions(storage, 3));
        BufferDevice* device = s_BufferDevice;
        (void)device;
        KAVRA_DELETE(client, kMemGfxDevice);
        // Keeps TearDown from deleting the client again, and leaves the pointer free for the next
        // pass.
        client = nullptr;
        // The real buffer went with the client; the proxy draws nothing and deletes cleanly.
        VertexChannelBindings bindings;
        vbo->DrawVBO(bindings, 0, 3, kPrimitiveTriangles, 0, 3);
        EXPECT_EQ(vbo->GetRuntimeMemorySize(), 0);
        // The client that would normally delete the proxy is gone, so the test does it, using the
        // concrete type and the gfx thread's memory label.
        KAVRA_DELETE(static_cast<ThreadedVBO*>(vbo), kMemGfxThread);
    }
}
