// The ES 3.0 device's mesh and streaming buffers, and its read-back and grab paths, on an ES 3 context.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImageReference.h"
#include "Runtime/GfxDevice/OpenGLES30/DataBufferGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/VBOGLES30.h"
#include "Runtime/GfxDevice/Tests/GLES30Device/DeviceTestSupportGLES30.h"
#include "Runtime/GfxDevice/Tests/Support/DrawScenes.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"

namespace
{
// The fixture behind both test groups, GLES30Buffers and GLES30Readback, which are aliases of this
// class. It owns the VBOs the tests make and puts back the one capability flag that some tests
// overwrite, so a test may return early from a failed ASSERT without cleaning up either.
class GLES30BufferTest : public GLES30DeviceTest
{
protected:
    void SetUp() override
    {
        GLES30DeviceTest::SetUp();
        // The base SetUp can return without a device, and there is then no state to reset.
        if (device != nullptr)
            draw_scenes::ResetState(*device);
        // Frames well past 0: a buffer never drawn is then not within two frames of its (zero) stamp.
        GetBufferManagerGLES30().SetFrameCounter(1000);
    }
    void TearDown() override
    {
        // The VBOs have to go while the device still exists, so this loop runs before the base
        // TearDown. When SetUp made no device the list is empty and the null pointer is not
        // touched.
        for (VBO* vbo : m_VBOs)
            device->DeleteVBO(vbo);
        m_VBOs.clear();
        // The capabilities are process-wide, so a flag forced by one test would otherwise decide
        // how later tests get their dynamic chunks.
        GetGraphicsCaps().transformFeedbackFlags[0] = m_SavedMapFlag;
        GLES30DeviceTest::TearDown();
    }
    // Makes a VBO through the device and registers it for deletion in TearDown. The caller gets a
    // borrowed pointer and must not delete it. The static_cast relies on this device making
    // GLES3VBO objects for every VBO.
    GLES3VBO* Make(const draw_scenes::Mesh& mesh, int mode = 0)
    {
        auto* vbo = static_cast<GLES3VBO*>(draw_scenes::MakeVBO(*device, mesh, mode));
        m_VBOs.push_back(vbo);
        return vbo;
    }
    static VertexChannelBindings PositionBindings()
    {
        VertexChannelBindings bindings;
        bindings.Bind(kVertexChannelPosition, 1);
        return bindings;
    }
    int64_t Counter(int which) const { return device->GetFrameStats().drawCounters[which]; }

    std::vector<VBO*> m_VBOs;
    // Read while the fixture is constructed, before SetUp or a test body can change the flag.
    bool m_SavedMapFlag = GetGraphicsCaps().transformFeedbackFlags[0];
};
using GLES30Buffers = GLES30BufferTest;
using GLES30Readback = GLES30BufferTest;

// Four 12-byte positions (48 bytes) and six triangle indices. On the 64x64 target the quad covers
// pixels 16 to 47 in each direction, so (32, 32) is inside it and (2, 2) is outside.
draw_scenes::Mesh OneQuad()
{
    draw_scenes::Mesh mesh;
    draw_scenes::AddQuad(mesh, -0.5f, -0.5f, 0.5f, 0.5f);
    return mesh;
}

// The process-wide pool's size limit lowered for a while.
class ScopedPoolLimit
{
public:
    // The old limit is saved in the initializer list, before the body overwrites it. Nested scopes
    // therefore unwind correctly, innermost first.
    explicit ScopedPoolLimit(int32_t bytes) : m_Saved(GetBufferManagerGLES30().GetMaxBufferSize())
    {
        GetBufferManagerGLES30().SetMaxBufferSize(bytes);
    }
    ~ScopedPoolLimit() { GetBufferManagerGLES30().SetMaxBufferSize(m_Saved); }
    // A copy would write the saved limit back a second time, possibly after another scope had set
    // its own.
    ScopedPoolLimit(const ScopedPoolLimit&) = delete;
    ScopedPoolLimit& operator=(const ScopedPoolLimit&) = delete;

private:
    int32_t m_Saved;
};

// The largest storage any recorded glBufferData asked for, uniform blocks (not pooled) aside.
int64_t LargestBufferData()
{
    // Stays 0 when nothing was recorded, so an upper bound on the result also holds for a run that
    // allocated no storage at all.
    int64_t largest = 0;
    for (const RecordedGLCall& call : GetDrawGLCalls())
        if (call.name == "glBufferData" && call.args[0] != GL_UNIFORM_BUFFER)
            largest = std::max(largest, int64_t(call.args[1]));
    return largest;
}

// Counts the recorded calls of this name whose argument at the zero-based index equals value. For
// glDrawElements index 1 is the element count.
int CountDrawsWithArg(const char* name, int index, int64_t value)
{
    int n = 0;
    for (const RecordedGLCall& call : GetDrawGLCalls())
        if (call.name == name && call.args[index] == value)
            ++n;
    return n;
}
} // namespace

TEST_F(GLES30Buffers, AStreamMappedTwiceInAFrameNeverWritesABufferTheGPUMayRead)
{
    // Dynamic mode is what lets the stream move between slots. Each round draws from the current
    // slot, which marks it as in use, and then maps again, so the mapping has to land in a slot
    // that no draw has used recently.
    GLES3VBO* vbo = Make(OneQuad(), kVertexStreamModeDynamic);
    for (int round = 0; round < 5; ++round)
    {
        vbo->DrawVBO(PositionBindings(), 0, 6, kPrimitiveTriangles, 0, 4);
        VertexStreamData data;
        ASSERT_TRUE(vbo->MapVertexStream(data, 0));
        // Asked for after the mapping, because mapping may change the current slot. This is the
        // buffer that data.buffer will be written to.
        const DataBufferGLES30* written = vbo->GetStreamBuffer(0, vbo->GetCurrentSlot(0));
        ASSERT_NE(written, nullptr);
        EXPECT_FALSE(written->IsInUse()) << round;
        ASSERT_NE(data.buffer, nullptr);
        EXPECT_EQ(data.vertexCount, 4u);
        // Position only: three floats of 4 bytes each.
        EXPECT_EQ(data.stride, 12u);
        const float positions[12] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
        std::memcpy(data.buffer, positions, sizeof(positions));
        vbo->UnmapVertexStream(0);
    }
    // The last mapping is what the next draw reads: the whole target now.
    device->SetColor(ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    vbo->DrawVBO(PositionBindings(), 0, 6, kPrimitiveTriangles, 0, 4);
    uint8_t rgba[4];
    ReadBackBuffer(2, 2, rgba);
    // (2, 2) lies outside the original half-size quad, so blue here proves that the draw read the
    // full-screen positions written in the last round and not an older slot.
    EXPECT_EQ(rgba[2], 255);
}

TEST_F(GLES30Buffers, MappingAStreamThatHoldsNoDataIsRefused)
{
    // Created without vertex data, so stream 0 has nothing to map. Stream 7 is refused in the same
    // way.
    auto* vbo = static_cast<GLES3VBO*>(device->CreateVBO());
    m_VBOs.push_back(vbo);
    ScopedLogCapture log;
    VertexStreamData data;
    EXPECT_FALSE(vbo->MapVertexStream(data, 0));
    EXPECT_FALSE(vbo->MapVertexStream(data, 7));
    EXPECT_EQ(vbo->GetStreamOutputBuffer(), 0u);
    GLES3VBO* quad = Make(OneQuad());
    // A position-only quad keeps its data in stream 0. Stream 1 of the same VBO is empty, so
    // having data in one stream does not make the others mappable.
    EXPECT_FALSE(quad->MapVertexStream(data, 1));
}

TEST_F(GLES30Buffers, AQuadDrawOfSixIndicesDrawsOneQuad)
{
    draw_scenes::Mesh mesh = OneQuad();
    // Six indices as a quad list hold one whole quad, and the last two are left over. One quad
    // becomes two triangles, so the draw must ask for 6 elements. Rounding up to two quads would
    // ask for 12.
    mesh.indices = {0, 1, 2, 3, 0, 1};
    GLES3VBO* vbo = Make(mesh);
    ResetDrawGLCalls();
    vbo->DrawVBO(PositionBindings(), 0, 6, kPrimitiveQuads, 0, 4);
    ASSERT_EQ(CountDrawGLCalls("glDrawElements"), 1);
    EXPECT_EQ(CountDrawsWithArg("glDrawElements", 1, 6), 1);
    // Past the stored indices: refused without a draw.
    ScopedLogCapture log;
    ResetDrawGLCalls();
    vbo->DrawVBO(PositionBindings(), 8, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(CountDrawGLCalls("glDrawElements"), 0);
}

TEST_F(GLES30Buffers, ShortVertexDataIsReportedAndNeverReadPast)
{
    draw_scenes::Mesh mesh = OneQuad();
    std::vector<uint8_t> block;
    VertexBufferData data = mesh.Vertices(block);
    // The claimed size is 1000 * 12 = 12000 bytes while the block has 4 * 12 = 48. The mismatch
    // must be logged, and the buffer still gets the claimed size, so later draws within the
    // declared count stay inside its storage.
    data.vertexCount = 1000; // the block holds 4
    auto* vbo = static_cast<GLES3VBO*>(device->CreateVBO());
    m_VBOs.push_back(vbo);
    ScopedLogCapture log;
    vbo->UpdateVertexData(data);
    EXPECT_NE(log.All().find("but the data holds"), std::string::npos);
    EXPECT_EQ(vbo->GetStreamBuffer(0, 0)->GetSize(), 12000);
}

TEST_F(GLES30Buffers, ADynamicChunkOf7200BytesIsMappedOrUploadedOnRelease)
{
    DynamicGLES3VBO& dynamic = device->GetDynamicGLES3VBO();
    // 24 bytes a vertex: position (12), colour (4), UV0 (8).
    const uint32_t mask = (1u << kVertexChannelPosition) | (1u << kVertexChannelColor) | (1u << kVertexChannelUV0);
    void* vertices = nullptr;
    void* indices = nullptr;
    // With the flag set the chunk is written straight into a mapped buffer, so a vertex buffer
    // already exists between GetChunk and ReleaseChunk.
    GetGraphicsCaps().transformFeedbackFlags[0] = true;
    ASSERT_TRUE(dynamic.GetChunk(mask, 300, 0, 1, &vertices, &indices));
    ASSERT_NE(dynamic.GetChunkVertexBuffer(), nullptr);
    // 300 * 24 = 7200 bytes, rounded up to the next multiple of 64: 113 * 64 = 7232.
    EXPECT_EQ(dynamic.GetChunkVertexBuffer()->GetSize(), 7232);
    EXPECT_NE(vertices, nullptr);
    dynamic.ReleaseChunk(100, 0);

    // With the flag clear the chunk is filled in CPU memory, and ReleaseChunk decides by the bytes
    // really used whether to upload them. The same 300 vertices are reserved both times below, and
    // only the released count differs.
    GetGraphicsCaps().transformFeedbackFlags[0] = false;
    ASSERT_TRUE(dynamic.GetChunk(mask, 300, 0, 1, &vertices, &indices));
    EXPECT_EQ(dynamic.GetChunkVertexBuffer(), nullptr);
    // 42 * 24 = 1008 bytes is still below the upload threshold, and one vertex more crosses it.
    dynamic.ReleaseChunk(42, 0); // 1008 bytes: stays in CPU memory
    EXPECT_EQ(dynamic.GetChunkVertexBuffer(), nullptr);
    ASSERT_TRUE(dynamic.GetChunk(mask, 300, 0, 1, &vertices, &indices));
    dynamic.ReleaseChunk(43, 0); // 1032 bytes: uploaded
    ASSERT_NE(dynamic.GetChunkVertexBuffer(), nullptr);
    // The buffer is sized by the 43 vertices released and not by the 300 reserved: 1032 bytes
    // round up to 17 * 64 = 1088.
    EXPECT_EQ(dynamic.GetChunkVertexBuffer()->GetSize(), 1088);
}

TEST_F(GLES30Buffers, StreamedQuadsDrawAndReuseTheirQuadIndexBuffer)
{
    draw_scenes::DrawStreamedQuads(*device);
    uint8_t rgba[4];
    ReadBackBuffer(16, 16, rgba);
    // The two probes sit in different streamed quads, blue at (16, 16) and yellow at (48, 48). A
    // wrong index for the second quad would show at the second probe. The margin of a few steps
    // allows for rounding.
    EXPECT_TRUE(rgba[0] < 3 && rgba[1] < 3 && rgba[2] > 252);
    ReadBackBuffer(48, 48, rgba);
    EXPECT_TRUE(rgba[0] > 252 && rgba[1] > 252 && rgba[2] < 3);
    DynamicGLES3VBO& dynamic = device->GetDynamicGLES3VBO();
    const DataBufferGLES30* quads = dynamic.GetQuadIndexBuffer();
    ASSERT_NE(quads, nullptr);
    // Two quads are four triangles, or 12 indices of 2 bytes each: 24 bytes.
    EXPECT_EQ(quads->GetSize(), 24);
    draw_scenes::DrawStreamedQuads(*device);
    // A second run of the same size must get the same buffer object back and not build a new index
    // list.
    EXPECT_EQ(dynamic.GetQuadIndexBuffer(), quads);
}

TEST_F(GLES30Buffers, PointsCountTwicePerIndexAndLinesOncePerIndex)
{
    DynamicGLES3VBO& dynamic = device->GetDynamicGLES3VBO();
    const uint32_t mask = 1u << kVertexChannelPosition;
    // Each pair holds the mode given to GetChunk and the expected rise of the primitive counter.
    // Ten indices raise it by 20 in mode 5 and by 10 in mode 4.
    for (const auto& row : {std::pair<int, int64_t>{5, 20}, {4, 10}})
    {
        void* vertices = nullptr;
        void* indices = nullptr;
        ASSERT_TRUE(dynamic.GetChunk(mask, 10, 10, row.first, &vertices, &indices));
        // Ten 12-byte positions, all at the origin. Only the counter matters here, not what is
        // drawn, but the memory must not be left unwritten.
        std::memset(vertices, 0, 120);
        auto* list = static_cast<uint16_t*>(indices);
        for (uint16_t i = 0; i < 10; ++i)
            list[i] = i;
        // The chunk has to be released before DrawChunk may use it. The two arguments are the
        // vertices and indices actually written.
        dynamic.ReleaseChunk(10, 10);
        // The counter accumulates over draws, so the check is on the difference and not on its
        // value.
        const int64_t before = Counter(GfxDeviceStats::kDrawPrimitives);
        dynamic.DrawChunk(mask);
        EXPECT_EQ(Counter(GfxDeviceStats::kDrawPrimitives) - before, row.second) << row.first;
    }
}

TEST_F(GLES30Buffers, ABufferLostWithTheContextIsRebuiltFromTheCopies)
{
    GLES3VBO* vbo = Make(OneQuad());
    device->SetColor(ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    ResetDrawGLCalls();
    device->ResetDynamicResources();
    // After a lost context the old buffer names mean nothing, and deleting them could hit buffers
    // that a new context has given the same names. The reset must therefore forget them without a
    // GL call.
    EXPECT_EQ(CountDrawGLCalls("glDeleteBuffers"), 0);
    // The state is set up again after the reset, and the colour after that, so the draw below
    // depends only on the rebuilt buffer.
    draw_scenes::ResetState(*device);
    device->SetColor(ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    // The device rebuilt the buffer itself (the reset recreates every VBO from its copies).
    vbo->DrawVBO(PositionBindings(), 0, 6, kPrimitiveTriangles, 0, 4);
    uint8_t rgba[4];
    ReadBackBuffer(32, 32, rgba);
    // The same VBO object is still valid for its holder after the reset, and it draws without its
    // data being supplied again.
    EXPECT_EQ(rgba[1], 255);
}

// Each row lowers the pool limit so that exactly one kind of allocation no longer fits, and runs a
// caller that needs it. The caller must then either draw nothing or fall back to client memory,
// without a GL error in both cases.
TEST_F(GLES30Buffers, EveryCallerOfThePoolHandlesARefusal)
{
    const uint32_t position = 1u << kVertexChannelPosition;
    const float fullScreen[12] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
    const uint16_t triangles[30] = {0, 1, 2, 0, 2, 3, 0, 1, 2, 0, 2, 3, 0, 1, 2,
                                    0, 2, 3, 0, 1, 2, 0, 2, 3, 0, 1, 2, 0, 2, 3};
    draw_scenes::Mesh quad; // 48 bytes of vertices, 12 of indices
    draw_scenes::AddQuad(quad, -1.0f, -1.0f, 1.0f, 1.0f);
    draw_scenes::Mesh manyIndices = quad; // 60 bytes of indices
    // All 30 indices are stored although the row draws only the first six, so the refusal concerns
    // the whole list and not the range being drawn.
    manyIndices.indices.assign(triangles, triangles + 30);
    draw_scenes::Mesh quadList = quad; // five quads: 40 bytes of indices, a 60-byte triangle list
    // The 20 stored indices take 40 bytes and fit under a limit of 50. The triangle list derived
    // from them has 5 * 6 = 30 indices, 60 bytes, and does not.
    quadList.indices = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};
    DynamicGLES3VBO& dynamic = device->GetDynamicGLES3VBO();
    // 100 position vertices (1216 bytes rounded), the first four a full-screen quad.
    const auto fillChunk = [&](bool mapped) {
        // Chooses the path: with the flag set GetChunk needs the pool at once, otherwise the pool
        // is first asked on release.
        GetGraphicsCaps().transformFeedbackFlags[0] = mapped;
        void* vertices = nullptr;
        void* indices = nullptr;
        // A refused chunk has nothing to write to and must not be released, so the lambda stops
        // here.
        if (!dynamic.GetChunk(position, 100, 6, 0, &vertices, &indices))
            return false;
        std::memset(vertices, 0, 1200);
        std::memcpy(vertices, fullScreen, sizeof(fullScreen));
        std::memcpy(indices, triangles, 12);
        dynamic.ReleaseChunk(100, 6);
        return true;
    };
    struct Row
    {
        const char* what;
        int32_t limit;
        bool drawn; // the full-screen quad reaches the target
        std::function<void()> run;
    };
    const Row rows[] = {
        {"vertex stream", 40, false,
         [&] {
             // 48 bytes of vertices against a limit of 40. The VBO itself is still made, only its
             // stream buffer is missing, and drawing it must do nothing. The rows with a limit of
             // 50 let these 48 bytes through, so that only their index list is refused.
             GLES3VBO* vbo = Make(quad);
             EXPECT_EQ(vbo->GetStreamBuffer(0, 0), nullptr);
             vbo->DrawVBO(PositionBindings(), 0, 6, kPrimitiveTriangles, 0, 4);
         }},
        {"index list", 50, false,
         [&] { Make(manyIndices)->DrawVBO(PositionBindings(), 0, 6, kPrimitiveTriangles, 0, 4); }},
        {"quad triangle list", 50, false,
         [&] { Make(quadList)->DrawVBO(PositionBindings(), 0, 20, kPrimitiveQuads, 0, 4); }},
        {"custom index list", 50, false,
         [&] {
             Make(quad)->DrawCustomIndexed(PositionBindings(), triangles, 30, kPrimitiveTriangles, 0, 4, 0);
         }},
        // 2^31 indices are 4 GB: refused before one is read.
        {"custom index list of 4 GB", INT32_MAX, false,
         [&] {
             // The count no longer fits a signed 32-bit size, so even the highest limit must
             // refuse it. The array passed has only 30 entries, so reading any more of them before
             // the refusal would run off its end.
             const uint32_t count = 0x80000000u;
             Make(quad)->DrawCustomIndexed(PositionBindings(), triangles, count, kPrimitiveTriangles, 0, 4, 0);
         }},
        {"mapped dynamic chunk", 1024, false,
         [&] {
             // 1216 bytes against a limit of 1024: on the mapped path GetChunk itself fails. The
             // DrawChunk that follows must cope with there being no chunk.
             EXPECT_FALSE(fillChunk(true));
             dynamic.DrawChunk(position);
         }},
        {"dynamic chunk uploaded on release", 1024, true,
         [&] {
             // The chunk was filled in CPU memory, so a refused upload loses nothing and the quad
             // is still drawn. A failed ASSERT leaves only this lambda, and the checks after
             // row.run() still run.
             ASSERT_TRUE(fillChunk(false));
             EXPECT_EQ(dynamic.GetChunkVertexBuffer(), nullptr); // drawn from client memory
             dynamic.DrawChunk(position);
         }},
        {"immediate batch", 2048, true,
         [&] {
             // Six 412-byte vertices: 2472 bytes, drawn from client memory.
             device->ImmediateBegin(kPrimitiveTriangles);
             for (int k : {0, 1, 2, 0, 2, 3})
                 device->ImmediateVertex(fullScreen[3 * k], fullScreen[3 * k + 1], 0.0f);
             device->ImmediateEnd();
         }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // The state is reset before the limit goes down, so that only the row's own allocations
        // are subject to it.
        draw_scenes::ResetState(*device);
        device->SetColor(ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
        // Lives until the end of this iteration, so the next row starts from the normal limit.
        ScopedPoolLimit limit(row.limit);
        ScopedLogCapture log;
        ResetDrawGLCalls();
        row.run();
        EXPECT_NE(log.All().find("above the device limit"), std::string::npos);
        // The refusal has to come before GL is asked: no glBufferData of this row may exceed the
        // limit, not even one that is dropped afterwards.
        EXPECT_LE(LargestBufferData(), int64_t(row.limit));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        uint8_t rgba[4];
        ReadBackBuffer(32, 32, rgba);
        // The quad covers the whole target, so the centre pixel tells drawn from not drawn.
        EXPECT_EQ(rgba[2], row.drawn ? 255 : 0);
    }
}

TEST_F(GLES30Buffers, ARefusedSlotLeavesTheStreamDrawingWhatItHolds)
{
    GLES3VBO* vbo = Make(OneQuad(), kVertexStreamModeDynamic);
    vbo->DrawVBO(PositionBindings(), 0, 6, kPrimitiveTriangles, 0, 4); // its slot is now in use
    const DataBufferGLES30* held = vbo->GetStreamBuffer(0, vbo->GetCurrentSlot(0));
    {
        // The held slot is in use, so mapping needs another buffer of 48 bytes, and a limit of 16
        // refuses it.
        ScopedPoolLimit limit(16);
        ScopedLogCapture log;
        VertexStreamData data;
        EXPECT_FALSE(vbo->MapVertexStream(data, 0));
        EXPECT_EQ(vbo->GetStreamOutputBuffer(), 0u);
        EXPECT_NE(log.All().find("above the device limit"), std::string::npos);
    }
    // A failed mapping must not advance the slot. Otherwise the stream would point at an empty
    // slot and lose the vertices it still has.
    EXPECT_EQ(vbo->GetStreamBuffer(0, vbo->GetCurrentSlot(0)), held);
    draw_scenes::ResetState(*device);
    device->SetColor(ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    vbo->DrawVBO(PositionBindings(), 0, 6, kPrimitiveTriangles, 0, 4);
    uint8_t rgba[4];
    ReadBackBuffer(32, 32, rgba);
    // The limit is back to normal here, but nothing new was written: green at the centre comes
    // from the positions in the slot held since before the refusal.
    EXPECT_EQ(rgba[1], 255);
}

TEST_F(GLES30Buffers, OversizedStreamsAndChunksAreRefusedBeforeThePool)
{
    BufferManagerGLES30& pool = GetBufferManagerGLES30();
    // Taken before the VBO gets any data, so the comparison at the end covers each refused
    // request.
    const uint64_t acquired = pool.GetAcquireCount();
    draw_scenes::Mesh mesh = OneQuad();
    std::vector<uint8_t> block;
    VertexBufferData data = mesh.Vertices(block);
    // 0x10000000 * 12 is 3221225472, which is above the signed 32-bit maximum and would turn
    // negative in an int32_t. The size has to be checked in a wider type before it reaches the
    // pool.
    data.vertexCount = 0x10000000u; // 12-byte vertices: 3 GB
    auto* vbo = static_cast<GLES3VBO*>(device->CreateVBO());
    m_VBOs.push_back(vbo);
    DynamicGLES3VBO& dynamic = device->GetDynamicGLES3VBO();
    const uint32_t position = 1u << kVertexChannelPosition;
    ScopedLogCapture log;
    ResetDrawGLCalls();
    vbo->UpdateVertexData(data);
    EXPECT_EQ(vbo->GetStreamBuffer(0, 0), nullptr);
    EXPECT_NE(log.All().find("too large: not uploaded"), std::string::npos);
    VertexStreamData mapped;
    // The refused upload left no data behind, so the stream cannot be mapped either.
    EXPECT_FALSE(vbo->MapVertexStream(mapped, 0));
    for (const auto& sizes : {std::pair<uint32_t, uint32_t>{65537u, 0u}, {4u, 0x1000001u}})
    {
        void* vertices = nullptr;
        void* indices = nullptr;
        // One pair exceeds the vertex bound and the other the index bound, each with a harmless
        // other half. 65537 is one vertex more than 16-bit indices can address, and 0x1000001 is
        // 16777217, the number expected in the message.
        EXPECT_FALSE(dynamic.GetChunk(position, sizes.first, sizes.second, 0, &vertices, &indices));
    }
    EXPECT_NE(log.All().find("Dynamic chunk of 65537 vertices and 0 indices is too large"), std::string::npos);
    EXPECT_NE(log.All().find("Dynamic chunk of 4 vertices and 16777217 indices is too large"), std::string::npos);
    EXPECT_EQ(pool.GetAcquireCount(), acquired);
    EXPECT_EQ(CountDrawGLCalls("glGenBuffers") + CountDrawGLCalls("glBufferData"), 0);
}

// ---- read-back

TEST_F(GLES30Readback, AHalfFloatTargetFailsTheScreenshotAndWritesNothing)
{
    const TextureID texture = device->CreateTextureID();
    RenderSurfaceHandle half = device->CreateRenderColorSurface(texture, 16, 16, 1, 0, 2, 2, 0);
    ASSERT_NE(half, nullptr);
    device->SetRenderTargets(1, &half, nullptr, 0, -1);
    // A filler value that shows any write: the count below requires all 1024 bytes to be unchanged
    // after the failed screenshot.
    std::vector<uint8_t> pixels(16 * 16 * 4, 0xAB);
    ScopedLogCapture log;
    EXPECT_FALSE(device->CaptureScreenshot(0, 0, 16, 16, pixels.data()));
    EXPECT_NE(log.All().find("Active FBO is not compatible with screenshots"), std::string::npos);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xAB), std::ptrdiff_t(pixels.size()));
    // The back buffer becomes the target again before the surface is destroyed, so the device is
    // not left rendering to a surface that is gone.
    device->SetRenderTargets(1, &backColor, backDepth, 0, -1);
    device->DestroyRenderSurface(half);
    device->DeleteTexture(texture);
}

TEST_F(GLES30Readback, GrabsFromTheBackBufferCopyBlitOrRefuseByFormat)
{
    // Red in the back buffer is what the readable destinations are checked for after their grab.
    device->Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    struct Row
    {
        GLenum format;
        int copies;
        int blits;
        const char* error;
    };
    // For each destination format, the expected number of copies and blits and the error text, if
    // one is expected. At most one of the two counts is 1, and both are 0 for the refused integer
    // format.
    const Row rows[] = {
        {GL_RGB565, 1, 0, nullptr},
        {GL_RG8, 0, 1, nullptr},
        {GL_RGBA32I, 0, 0, "Conversion between integer and non-integer RenderSurfaces is not supported"},
        // Float destinations are blitted: copying RGBA8 into RGBA16F is not conforming ES 3.0.
        {GL_RGBA16F, 0, 1, nullptr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.format);
        const TextureID texture = device->CreateTextureID();
        RenderSurfaceGLES30* surface = NewSurfaceGLES30<RenderTexture2DGLES30>(texture, row.format, 8, 8, 1, false);
        RenderSurfaceHandle handle = ToHandleGLES30(surface);
        surface->colorSurface = 1;
        // The shell's framebuffer bound without a record: the back buffer is the source.
        device->SetCurrentFramebuffer(nullptr);
        glBindFramebuffer(GL_FRAMEBUFFER, EglTestContext::Get().GetLayerFramebuffer());
        ScopedLogCapture log;
        // The recorders are cleared after the destination is made and the framebuffer bound, so
        // the counts belong to the grab alone.
        ResetRecordedGLCalls();
        ResetFramebufferCallsGLES30();
        device->GrabIntoRenderTexture(handle, nullptr, 0, 0, 8, 8);
        EXPECT_EQ(CountRecordedGLCalls("glCopyTexSubImage2D"), row.copies);
        EXPECT_EQ(int(FramebufferCallValuesGLES30("glBlitFramebuffer").size()), row.blits);
        if (row.error != nullptr)
        {
            EXPECT_NE(log.All().find(row.error), std::string::npos);
        }
        // Pixels are checked for these two formats only. The float destination is judged by its
        // blit count, and the refused integer one received nothing.
        if (row.format == GL_RGB565 || row.format == GL_RG8)
        {
            uint8_t rgba[4];
            ReadTexture(GLuint(GetGLTextureName(texture)), GL_TEXTURE_2D, 3, 3, rgba);
            EXPECT_GT(rgba[0], 250);
        }
        // The framebuffer the device renders to is bound again.
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(GLuint(bound), EglTestContext::Get().GetLayerFramebuffer());
        device->DestroyRenderSurface(handle);
        device->DeleteTexture(texture);
    }
    // The loop left the device without a current framebuffer record, so the back buffer is set as
    // the target again.
    device->SetRenderTargets(1, &backColor, backDepth, 0, -1);
}

TEST_F(GLES30Readback, AGrabLargerThanTheDestinationIsCutToIt)
{
    // The back buffer in quadrants: red where x < 32, green where y >= 32.
    std::vector<uint8_t> pattern(64 * 64 * 4);
    // Row 0 of the pattern is the bottom row of the back buffer, as GL counts y upwards. The four
    // quadrants meet at (32, 32), in the middle of the grabbed area, so a shifted or scaled grab
    // would move the edges.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            uint8_t* texel = &pattern[size_t(y * 64 + x) * 4];
            texel[0] = x < 32 ? 255 : 0;
            texel[1] = y >= 32 ? 255 : 0;
            texel[2] = 0;
            texel[3] = 255;
        }
    GLuint source = 0;
    glGenTextures(1, &source);
    glBindTexture(GL_TEXTURE_2D, source);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, pattern.data());
    DrawTextureToBackBuffer(source);
    glDeleteTextures(1, &source);
    struct Row
    {
        GLenum format;
        int width;
        int height;
        int copies;
        int blits;
    };
    // Each grab starts at (28, 28) and is larger than the 8x8 destination, in one direction or both.
    const Row rows[] = {
        {GL_RGB565, 30, 33, 1, 0},
        {GL_RGBA8, 36, 8, 1, 0},
        {GL_RG8, 8, 36, 0, 1},
        {GL_RG8, 36, 36, 0, 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.format << " " << row.width << "x" << row.height);
        const TextureID texture = device->CreateTextureID();
        RenderSurfaceGLES30* surface = NewSurfaceGLES30<RenderTexture2DGLES30>(texture, row.format, 8, 8, 1, false);
        RenderSurfaceHandle handle = ToHandleGLES30(surface);
        surface->colorSurface = 1;
        device->SetCurrentFramebuffer(nullptr);
        glBindFramebuffer(GL_FRAMEBUFFER, EglTestContext::Get().GetLayerFramebuffer());
        ResetRecordedGLCalls();
        ResetFramebufferCallsGLES30();
        device->GrabIntoRenderTexture(handle, nullptr, 28, 28, row.width, row.height);
        // glCopyTexSubImage2D raises GL_INVALID_VALUE when its rectangle does not fit the texture,
        // so the size must have been cut before the call.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        EXPECT_EQ(CountRecordedGLCalls("glCopyTexSubImage2D"), row.copies);
        const auto blits = FramebufferCallValuesGLES30("glBlitFramebuffer");
        ASSERT_EQ(int(blits.size()), row.blits);
        if (row.blits == 1)
        {
            // Source and destination rectangles are both the destination's 8x8.
            const std::vector<int64_t> corners(blits[0].begin(), blits[0].begin() + 8);
            EXPECT_EQ(corners, (std::vector<int64_t>{28, 28, 36, 36, 0, 0, 8, 8}));
        }
        // The destination holds source pixels (28..35, 28..35): red in columns 0-3, green in rows 4-7.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                uint8_t rgba[4];
                ReadTexture(GLuint(GetGLTextureName(texture)), GL_TEXTURE_2D, x, y, rgba);
                // The half-way threshold absorbs the loss of precision in the narrower formats, as
                // the pattern holds only 0 and 255.
                EXPECT_EQ(rgba[0] > 127, x < 4) << x << "," << y;
                EXPECT_EQ(rgba[1] > 127, y >= 4) << x << "," << y;
            }
        // The source is untouched.
        for (const auto& probe : {std::array<int, 4>{0, 0, 255, 0}, {31, 31, 255, 0}, {32, 32, 0, 255},
                                  {63, 63, 0, 255}, {40, 20, 0, 0}})
        {
            uint8_t rgba[4];
            ReadBackBuffer(probe[0], probe[1], rgba);
            // Each probe is x, y, expected red, expected green. (31, 31) and (32, 32) lie inside
            // the grabbed square, so writing to the source by mistake would show there.
            EXPECT_EQ(rgba[0], probe[2]) << probe[0] << "," << probe[1];
            EXPECT_EQ(rgba[1], probe[3]) << probe[0] << "," << probe[1];
        }
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(GLuint(bound), EglTestContext::Get().GetLayerFramebuffer());
        device->DestroyRenderSurface(handle);
        device->DeleteTexture(texture);
    }
    device->SetRenderTargets(1, &backColor, backDepth, 0, -1);
}

TEST_F(GLES30Readback, GrabsIntoMultisampledSurfacesAreRefused)
{
    RenderSurfaceHandle msaa = device->CreateRenderColorSurface(0, 8, 8, 4, 0, 2, 0, 0);
    ScopedLogCapture log;
    ResetFramebufferCallsGLES30();
    device->GrabIntoRenderTexture(msaa, nullptr, 0, 0, 8, 8);
    EXPECT_NE(log.All().find("Grabbing to MSAA RenderSurfaces is not supported"), std::string::npos);
    // The refusal must come before any blit is issued, not from a GL error after it.
    EXPECT_TRUE(FramebufferCallValuesGLES30("glBlitFramebuffer").empty());
    device->DestroyRenderSurface(msaa);
}

TEST_F(GLES30Readback, ReadbackDirectAndThroughTheTemporaryBufferGiveTheSamePixels)
{
    for (const draw_scenes::Scene& scene : draw_scenes::GetScenes())
        if (scene.name == "VertexColoursFromASecondStream")
            scene.draw(*device);
    std::vector<uint8_t> tight(64 * 8 * 4, 0);
    // The image is exactly as wide as the rectangle, 64 * 4 = 256 bytes a row, so the pixels can
    // be read straight into it.
    ImageReference direct(64, 8, 64 * 4, TextureFormat(4), tight.data());
    // Cleared so that requests records only what the read-backs below ask of the image services.
    // An empty list means no temporary image was needed.
    images.requests.clear();
    ASSERT_TRUE(device->ReadbackImage(direct, 0, 28, 64, 8, 0, 0));
    EXPECT_TRUE(images.requests.empty());
    std::vector<uint8_t> padded(80 * 4 * 8, 0);
    // The image is wider than the rectangle: its rows are 320 bytes apart while the pixels fill
    // 256. This read-back goes through a temporary image, which shows up in requests.
    ImageReference wide(80, 8, 80 * 4, TextureFormat(4), padded.data());
    ASSERT_TRUE(device->ReadbackImage(wide, 0, 28, 64, 8, 0, 0));
    EXPECT_FALSE(images.requests.empty());
    // Only the 256 bytes that were read are compared in each row, since the remaining 64 of the
    // padded image are not part of the rectangle.
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(std::memcmp(&tight[size_t(y) * 256], &padded[size_t(y) * 320], 256), 0) << y;
    EXPECT_EQ(tight[0], 255);          // red on the left
    EXPECT_EQ(tight[63 * 4 + 1], 255); // green on the right
    // A rectangle the image cannot hold is refused.
    ScopedLogCapture log;
    // Placed at (10, 4) the rectangle would end at column 74 and row 12 of an image that is 64 by
    // 8.
    EXPECT_FALSE(device->ReadbackImage(direct, 0, 0, 64, 8, 10, 4));
}

TEST_F(GLES30Readback, WithoutAColourAttachmentThereIsNothingToGrab)
{
    RenderSurfaceHandle depth = device->CreateRenderDepthSurface(0, 8, 8, 1, 2, 2, 0);
    const TextureID texture = device->CreateTextureID();
    RenderSurfaceHandle color = device->CreateRenderColorSurface(texture, 8, 8, 1, 0, 2, 0, 0);
    // No colour target and only a depth surface, so neither the grab nor the screenshot has colour
    // to read from. The grab's destination is valid, which leaves the source as the only reason to
    // do nothing.
    device->SetRenderTargets(0, nullptr, depth, 0, -1);
    ScopedLogCapture log;
    ResetFramebufferCallsGLES30();
    device->GrabIntoRenderTexture(color, nullptr, 0, 0, 8, 8);
    EXPECT_TRUE(FramebufferCallValuesGLES30("glBlitFramebuffer").empty());
    uint8_t pixels[4] = {};
    EXPECT_FALSE(device->CaptureScreenshot(0, 0, 1, 1, pixels));
    EXPECT_NE(log.All().find("Active FBO is not compatible with screenshots"), std::string::npos);
    device->SetRenderTargets(1, &backColor, backDepth, 0, -1);
    device->DestroyRenderSurface(color);
    device->DestroyRenderSurface(depth);
    device->DeleteTexture(texture);
}

TEST_F(GLES30Readback, PixelsOutsideTheTargetKeepTheirValue)
{
    device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    // 8x8 at (60, 60) on the 64x64 target: only the lower-left 4x4 lies inside.
    std::vector<uint8_t> pixels(8 * 8 * 4, 0x11);
    // Pixels 60 to 63 exist in each direction, so columns and rows 0 to 3 of the result are
    // written and the rest keeps the filler.
    ASSERT_TRUE(device->CaptureScreenshot(60, 60, 8, 8, pixels.data()));
    EXPECT_EQ(pixels[1], 255);                          // (0, 0): inside
    EXPECT_EQ(pixels[(3 * 8 + 3) * 4 + 1], 255);        // (3, 3): inside
    EXPECT_EQ(pixels[(0 * 8 + 4) * 4 + 1], 0x11);       // (4, 0): outside
    EXPECT_EQ(pixels[(7 * 8 + 7) * 4 + 1], 0x11);       // (7, 7): outside
    // Through the temporary buffer the outside pixels are 0.
    std::vector<uint8_t> image(10 * 8 * 4, 0x22);
    ImageReference wide(10, 8, 40, TextureFormat(4), image.data());
    // The 10-pixel-wide image takes the 8-pixel rectangle at column 1, so image pixel (1, 0) is
    // target pixel (60, 60).
    ASSERT_TRUE(device->ReadbackImage(wide, 60, 60, 8, 8, 1, 0));
    EXPECT_EQ(image[(0 * 10 + 1) * 4 + 1], 255);
    // Image pixel (8, 7) stands for target pixel (67, 67), outside the target. It is overwritten
    // with 0 and does not keep the 0x22, unlike in the direct screenshot above.
    EXPECT_EQ(image[(7 * 10 + 8) * 4 + 1], 0);
}

TEST_F(GLES30Readback, AResolveWithoutACurrentTargetIsReported)
{
    const TextureID texture = device->CreateTextureID();
    RenderSurfaceHandle msaa = device->CreateRenderColorSurface(0, 8, 8, 4, 0, 2, 0, 0);
    RenderSurfaceHandle resolved = device->CreateRenderColorSurface(texture, 8, 8, 1, 0, 2, 0, 0);
    // Takes away the current framebuffer record. Both resolves must notice this, name themselves
    // in the log and issue no blit.
    device->SetCurrentFramebuffer(nullptr);
    ScopedLogCapture log;
    ResetFramebufferCallsGLES30();
    device->ResolveColorSurface(msaa, resolved);
    device->ResolveDepthIntoTexture(resolved, backDepth);
    EXPECT_TRUE(FramebufferCallValuesGLES30("glBlitFramebuffer").empty());
    EXPECT_NE(log.All().find("ResolveColorSurface"), std::string::npos);
    EXPECT_NE(log.All().find("ResolveDepthIntoTexture"), std::string::npos);
    // Gives the device a current target again before the surfaces are destroyed.
    device->SetRenderTargets(1, &backColor, backDepth, 0, -1);
    device->DestroyRenderSurface(msaa);
    device->DestroyRenderSurface(resolved);
    device->DeleteTexture(texture);
}
