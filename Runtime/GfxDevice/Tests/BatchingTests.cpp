/*
 * Exercises static and dynamic batching on the CPU, together with the vertex and colour routines
 * that batching writes with. A streaming buffer in plain memory and a recording mesh buffer
 * replace the real ones, so tests can read back the indices, vertices and draws. A typical test
 * begins a batch, adds meshes or sprites, ends it, and then compares the buffers, frame counters
 * and log lines. The order matters: sprites added outside a batch are ignored, and the written
 * counts are known only once the batch has ended. Sprite runs are checked against single calls,
 * and packed colours against a plain reference.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Math/VectorKernels.h"
#include "Runtime/GfxDevice/GfxDeviceRecorder.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/SpriteVertex.h"
#include "Runtime/GfxDevice/Tests/CpuFakeVBO.h"
#include "Runtime/GfxDevice/TransformMeshVertices.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"

namespace
{
// A streaming buffer in CPU memory that lends chunks of exactly the asked size.
class CpuDynamicVBO : public DynamicVBO
{
public:
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    uint32_t mask = 0;
    uint32_t mode = 0;
    // Vertex count, then index count, as reported at release. Written() relies on the second.
    uint32_t released[2] = {};
    int draws = 0;
    int chunks = 0;

    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, int renderMode, void** outVertices,
                  void** outIndices) override
    {
        mask = channelMask;
        mode = uint32_t(renderMode);
        // The 0xCD filler makes untouched memory recognisable, so tests can tell that nothing was
        // written past a batch's end. The size follows the channel mask: 8 vertices of position
        // alone take 8 * 12 bytes.
        vertices.assign(size_t(maxVertices) * GetDefaultVertexStride(channelMask), 0xCD);
        indices.assign(maxIndices, 0xCDCD);
        *outVertices = vertices.data();
        *outIndices = indices.data();
        ++chunks;
        return true;
    }
    void ReleaseChunk(uint32_t v, uint32_t i) override
    {
        released[0] = v;
        released[1] = i;
    }
    void DrawChunk(uint32_t) override { ++draws; }
    // Only the indices reported at release count as written; before a release the result is empty,
    // even if the chunk already holds data.
    std::vector<uint16_t> Written() const { return {indices.begin(), indices.begin() + released[1]}; }
};

// Combines the recorded call list with a readable streaming buffer, so a test can check the calls
// and the written bytes of one batch.
class BatchDevice : public GfxDeviceRecorder
{
public:
    CpuDynamicVBO dynamic;
    DynamicVBO& GetDynamicVBO() override { return dynamic; }
};

// The result borrows the vector's memory, so the vector must outlive it and must not grow while it
// is in use.
IndexBufferData Indices(const std::vector<uint16_t>& v)
{
    IndexBufferData d;
    d.indices = v.data();
    d.count = int32_t(v.size());
    return d;
}

std::string FirstLine(const std::string& text)
{
    // A text without a line break is returned whole, because find then gives npos and substr takes
    // everything.
    return text.substr(0, text.find('\n'));
}

VertexChannelBindings PositionBindings()
{
    VertexChannelBindings b;
    b.Bind(0, 1);
    return b;
}

// A mesh of n positions (i, 2i, 3i) in one stream.
struct PositionMesh
{
    std::vector<float> positions;
    VertexBufferData data;
    explicit PositionMesh(uint32_t n)
    {
        for (uint32_t i = 0; i < n; ++i)
            positions.insert(positions.end(), {float(i), float(2 * i), float(3 * i)});
        // Stream 0, byte offset 0, format 0, three components.
        data.channels[0] = {0, 0, 0, 3};
        data.streams[0].channelMask = 1;
        data.streams[0].stride = 12;
        // Taken after the loop, since growing the vector could move its memory and leave this
        // pointer dangling.
        data.data = reinterpret_cast<const uint8_t*>(positions.data());
        data.dataSize = uint32_t(positions.size() * 4);
        data.vertexCount = n;
    }
};
} // namespace

TEST(StaticBatching, StripOfTwoMeshesGetsOddRepeatAndDegenerates)
{
    BatchDevice device;
    CpuFakeVBO vbo;
    const std::vector<uint16_t> indices = {0, 1, 2, 3, 4, 5, 6};
    const IndexBufferData data = Indices(indices);
    device.BeginStaticBatching(PositionBindings(), kPrimitiveTriangleStrip);
    // The fourth argument is a byte offset: the first mesh starts at byte 0, the second at byte 6,
    // which is index 3.
    device.StaticBatchMesh(0, 3, data, 0, 3);
    device.StaticBatchMesh(3, 4, data, 6, 4);
    Matrix4x4f m;
    m.SetIdentity();
    device.EndStaticBatching(vbo, m, 0, 0);
    ASSERT_EQ(vbo.draws.size(), 1u);
    const CpuFakeVBO::Draw& draw = vbo.draws[0];
    EXPECT_TRUE(draw.custom);
    // The first mesh has three indices, an odd count, so its last one is repeated: 0 1 2 2. The
    // pair 2 3 then joins it to the next mesh, whose own indices 3 4 5 6 start at position 6. An
    // even start keeps the winding of its triangles, because a strip flips the winding at every
    // step.
    EXPECT_EQ(draw.indices, (std::vector<uint16_t>{0, 1, 2, 2, 2, 3, 3, 4, 5, 6}));
    EXPECT_EQ(draw.topology, int(kPrimitiveTriangleStrip));
    EXPECT_EQ(draw.first, 0u);
    // One past the last vertex used: the second mesh covers vertices 3 to 6.
    EXPECT_EQ(draw.end, 7u);
    EXPECT_EQ(draw.vertexCount, 7u);
    const GfxDeviceStats& stats = device.GetFrameStats();
    EXPECT_EQ(stats.batches, 1);
    EXPECT_EQ(stats.batchedCalls, 2);
    // A strip of 10 indices counts as 10 - 2 = 8 triangles, the degenerate ones included.
    EXPECT_EQ(stats.batchedTriangles, 8);
    EXPECT_EQ(stats.batchedVertices, 7);
    EXPECT_GT(stats.furtherCounters[1], 0u);
    EXPECT_EQ(GfxDevice::GetStaticBatchIndexCapacity(), 49152u);
}

TEST(StaticBatching, QuadsAreDrawnAsTriangles)
{
    BatchDevice device;
    CpuFakeVBO vbo;
    const std::vector<uint16_t> indices = {4, 5, 6, 7, 8, 9, 10, 11};
    device.BeginStaticBatching(PositionBindings(), kPrimitiveQuads);
    device.StaticBatchMesh(4, 8, Indices(indices), 0, 8);
    Matrix4x4f m;
    m.SetIdentity();
    device.EndStaticBatching(vbo, m, 0, 0);
    ASSERT_EQ(vbo.draws.size(), 1u);
    EXPECT_EQ(vbo.draws[0].topology, int(kPrimitiveTriangles));
    // A quad a b c d becomes a b c and a c d, so 4 5 6 7 gives 4 5 6 4 6 7. The values are not
    // rebased: a static batch draws from the mesh's own vertex buffer, hence the range 4 to 12
    // below.
    EXPECT_EQ(vbo.draws[0].indices, (std::vector<uint16_t>{4, 5, 6, 4, 6, 7, 8, 9, 10, 8, 10, 11}));
    EXPECT_EQ(vbo.draws[0].first, 4u);
    EXPECT_EQ(vbo.draws[0].end, 12u);
    // Two quads are four triangles either way.
    EXPECT_EQ(device.GetFrameStats().batchedTriangles, 4);
}

TEST(StaticBatching, TrianglesCountByTheSharedRuleAndTheWorldIsSet)
{
    BatchDevice device;
    CpuFakeVBO vbo;
    std::vector<uint16_t> indices(36);
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = uint16_t(i);
    device.BeginStaticBatching(PositionBindings(), kPrimitiveTriangles);
    device.StaticBatchMesh(0, 36, Indices(indices), 0, 36);
    Matrix4x4f m;
    m.SetIdentity();
    // Cleared after the mesh was added, so the list holds only what ending the batch calls; the
    // world matrix is the second of those calls.
    device.ClearCalls();
    device.EndStaticBatching(vbo, m, 0, 0);
    ASSERT_GE(device.GetCalls().size(), 2u);
    EXPECT_EQ(device.GetCalls()[1], "SetWorldMatrixAndType([1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1], 0)");
    // 36 indices / 3 = 12 triangles.
    EXPECT_EQ(device.GetFrameStats().batchedTriangles, 12);
}

TEST(StaticBatching, AMeshPastTheCapacityIsRefusedWhole)
{
    ScopedLogCapture log;
    BatchDevice device;
    CpuFakeVBO vbo;
    // As many indices as the batch can hold, all naming vertex 1, which lies inside the range of
    // 10 vertices passed below.
    std::vector<uint16_t> indices(GfxDevice::GetStaticBatchIndexCapacity(), 1);
    device.BeginStaticBatching(PositionBindings(), kPrimitiveTriangleStrip);
    device.StaticBatchMesh(0, 10, Indices(indices), 0, GfxDevice::GetStaticBatchIndexCapacity());
    device.StaticBatchMesh(0, 10, Indices(indices), 0, 1); // two degenerates and a repeat do not fit
    Matrix4x4f m;
    m.SetIdentity();
    device.EndStaticBatching(vbo, m, 0, 0);
    ASSERT_EQ(vbo.draws.size(), 1u);
    // The first mesh fills the batch exactly and is accepted. The single index of the second needs
    // 1 + 2 joining indices + 1 repeat = 4 places, and none of them is written.
    EXPECT_EQ(vbo.draws[0].indexCount, GfxDevice::GetStaticBatchIndexCapacity());
    EXPECT_EQ(device.GetFrameStats().batchedCalls, 1);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(FirstLine(log.Texts()[0]), "Static batch is full: 4 indices do not fit beside 49152 of 49152");
}

TEST(StaticBatching, IndicesOutsideTheMeshAreRefused)
{
    ScopedLogCapture log;
    BatchDevice device;
    CpuFakeVBO vbo;
    const std::vector<uint16_t> indices = {0, 1, 2};
    device.BeginStaticBatching(PositionBindings(), kPrimitiveTriangles);
    // Byte 2 is index 1, so three indices from there would end at 4, past the 3 that exist.
    device.StaticBatchMesh(0, 3, Indices(indices), 2, 3);
    Matrix4x4f m;
    m.SetIdentity();
    device.EndStaticBatching(vbo, m, 0, 0);
    // Refusing the only mesh does not suppress the draw: ending the batch still issues one, with
    // no indices.
    EXPECT_EQ(vbo.draws[0].indexCount, 0u);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(FirstLine(log.Texts()[0]), "Static batch mesh indices out of range: 3 from byte 2 of 3");
}

TEST(DynamicBatching, ChunkModesAndQuadCapacity)
{
    const struct
    {
        GfxPrimitiveType topology;
        uint32_t mode;
        // Quads ask for more room than the caller named, because four quad indices become six
        // triangle indices: 12 / 4 * 6 = 18. The other kinds get the 12 they asked for.
        size_t indices;
    } cases[] = {{kPrimitiveTriangles, 0, 12}, {kPrimitiveTriangleStrip, 3, 12}, {kPrimitiveQuads, 6, 18},
                 {kPrimitiveLines, 4, 12},     {kPrimitivePoints, 5, 12}};
    for (const auto& c : cases)
    {
        BatchDevice device;
        device.BeginDynamicBatching(PositionBindings(), 1, 8, 12, c.topology);
        EXPECT_EQ(device.dynamic.mode, c.mode) << c.topology;
        EXPECT_EQ(device.dynamic.indices.size(), c.indices) << c.topology;
        EXPECT_EQ(device.dynamic.vertices.size(), 8u * 12u);
    }
}

TEST(DynamicBatching, LineStripsAreRefused)
{
    ScopedLogCapture log;
    BatchDevice device;
    device.BeginDynamicBatching(PositionBindings(), 1, 8, 12, kPrimitiveLineStrip);
    EXPECT_EQ(device.dynamic.chunks, 0);
    // Ending a batch whose start was refused draws nothing and adds no second message.
    device.EndDynamicBatching(0);
    EXPECT_EQ(device.dynamic.draws, 0);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(FirstLine(log.Texts()[0]), "Dynamic batching does not support line strips");
}

TEST(DynamicBatching, QuadsBecomeTrianglesRebasedAndVerticesAreTransformed)
{
    BatchDevice device;
    // Twelve vertices, of which only 4 to 11 are batched, so both the vertex copy and the indices
    // must allow for a range that does not start at 0.
    PositionMesh mesh(12);
    const std::vector<uint16_t> indices = {4, 5, 6, 7, 8, 9, 10, 11};
    Matrix4x4f move;
    move.SetIdentity();
    move.SetPosition(Vector3f(10, 0, 0));
    // Room for 8 quad indices is enough, although 12 triangle indices get written; the start call
    // allows for the conversion.
    device.BeginDynamicBatching(PositionBindings(), 1, 8, 8, kPrimitiveQuads);
    device.DynamicBatchMesh(move, mesh.data, 4, 8, Indices(indices), 0, 8);
    device.EndDynamicBatching(0);
    EXPECT_EQ(device.dynamic.released[0], 8u);
    // Mesh vertex 4 becomes chunk vertex 0, so the quads 4 5 6 7 and 8 9 10 11 turn into 0 1 2 3
    // and 4 5 6 7 before being split into triangles.
    EXPECT_EQ(device.dynamic.Written(), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    const float* v = reinterpret_cast<const float*>(device.dynamic.vertices.data());
    for (int i = 0; i < 8; ++i)
    {
        // Chunk vertex i is mesh vertex 4 + i, and the move adds 10 to x only. Exact comparison
        // works because these small whole numbers have exact float values.
        EXPECT_EQ(v[i * 3 + 0], float(4 + i) + 10.0f);
        EXPECT_EQ(v[i * 3 + 1], float(2 * (4 + i)));
        EXPECT_EQ(v[i * 3 + 2], float(3 * (4 + i)));
    }
    EXPECT_EQ(device.dynamic.draws, 1);
    const GfxDeviceStats& stats = device.GetFrameStats();
    EXPECT_EQ(stats.batches, 1);
    EXPECT_EQ(stats.batchedCalls, 1);
    EXPECT_EQ(stats.batchedTriangles, 4);
    EXPECT_EQ(stats.batchedVertices, 8);
}

TEST(DynamicBatching, StripsGetDegeneratesOnlyAfterTheFirstMesh)
{
    BatchDevice device;
    PositionMesh mesh(10);
    const std::vector<uint16_t> indices = {5, 6, 7, 2, 3, 4, 5};
    device.BeginDynamicBatching(PositionBindings(), 1, 10, 20, kPrimitiveTriangleStrip);
    device.DynamicBatchMesh(Matrix4x4f::Identity(), mesh.data, 5, 3, Indices(indices), 0, 3);
    // Byte 6 is index 3, so this mesh reads 2 3 4 5. Three vertices are already in the chunk, so
    // its vertex 2 becomes 3.
    device.DynamicBatchMesh(Matrix4x4f::Identity(), mesh.data, 2, 4, Indices(indices), 6, 4);
    device.EndDynamicBatching(0);
    // First: rebased by -5, odd so the last repeats. Second: rebased by 3 - 2, after two degenerates.
    EXPECT_EQ(device.dynamic.Written(), (std::vector<uint16_t>{0, 1, 2, 2, 2, 3, 3, 4, 5, 6}));
    // The degenerate triangles count here too: 10 indices - 2 = 8.
    EXPECT_EQ(device.GetFrameStats().batchedTriangles, 8);
    EXPECT_EQ(device.GetFrameStats().batchedCalls, 2);
}

TEST(DynamicBatching, AMeshPastTheChunkIsRefusedWhole)
{
    ScopedLogCapture log;
    BatchDevice device;
    PositionMesh mesh(6);
    const std::vector<uint16_t> indices = {0, 1, 2, 3, 4, 5};
    // Both meshes together would fit the 6 indices exactly but need 6 vertices where there are 4,
    // so the vertex limit alone causes the refusal.
    device.BeginDynamicBatching(PositionBindings(), 1, 4, 6, kPrimitiveTriangles);
    device.DynamicBatchMesh(Matrix4x4f::Identity(), mesh.data, 0, 3, Indices(indices), 0, 3);
    device.DynamicBatchMesh(Matrix4x4f::Identity(), mesh.data, 3, 3, Indices(indices), 6, 3);
    device.EndDynamicBatching(0);
    // The refused mesh does not change the counts handed back at release, and the first mesh is
    // still drawn from the chunk.
    EXPECT_EQ(device.dynamic.released[0], 3u);
    EXPECT_EQ(device.dynamic.released[1], 3u);
    // Nothing of the refused mesh was written past the chunk's first mesh.
    EXPECT_EQ(device.dynamic.indices[3], 0xCDCD);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(FirstLine(log.Texts()[0]), "Dynamic batch is full: 3 vertices and 3 indices do not fit");
}

TEST(DynamicBatching, EndsWithTheIdentityWorld)
{
    BatchDevice device;
    device.BeginDynamicBatching(PositionBindings(), 1, 4, 6, kPrimitiveTriangles);
    device.ClearCalls();
    device.EndDynamicBatching(3);
    ASSERT_GE(device.GetCalls().size(), 2u);
    // Batched vertices are moved by their own matrices as they are written, so the draw must not
    // move them again. This holds for a batch without meshes too, and the 3 given to
    // EndDynamicBatching is passed on.
    EXPECT_EQ(device.GetCalls()[1], "SetWorldMatrixAndType([1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1], 3)");
}

TEST(DynamicBatching, SpritesUseTheSpriteKernelsAndRebaseIndices)
{
    BatchDevice device;
    const SpriteVertex quad[4] = {{{0, 0, 0}, {0, 0}}, {{1, 0, 0}, {1, 0}}, {{1, 1, 0}, {1, 1}}, {{0, 1, 0}, {0, 1}}};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    // Position, colour and first texture coordinate: 12 + 4 + 8 = 24 bytes a vertex.
    const uint32_t mask = 1u | 4u | 8u;
    Matrix4x4f move = Matrix4x4f::Identity();
    move.SetPosition(Vector3f(0, 0, 5));
    device.BeginDynamicBatching(PositionBindings(), mask, 8, 12, kPrimitiveTriangles);
    device.DynamicBatchSprite(&move, quad, 4, indices, 6, ColorRGBAf(1, 0, 0, 1));
    // Without a matrix the sprite is written as if by the identity, which the second expected
    // block below uses.
    device.DynamicBatchSprite(nullptr, quad, 4, indices, 6, ColorRGBAf(0, 0, 1, 1));
    device.EndDynamicBatching(0);
    // The first sprite filled vertices 0 to 3, so the second one's indices are raised by 4.
    EXPECT_EQ(device.dynamic.Written(), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    std::vector<uint8_t> expected(8 * 24);
    // Red is the lowest byte and alpha the highest: opaque red packs to 0xFF0000FF and opaque blue
    // to 0xFFFF0000. The second sprite begins at byte 4 * 24 = 96.
    TransformSpriteVerticesPosition(quad, quad + 4, move, expected.data(), 0xFF0000FFu);
    TransformSpriteVerticesPosition(quad, quad + 4, Matrix4x4f::Identity(), expected.data() + 96, 0xFFFF0000u);
    EXPECT_EQ(std::memcmp(device.dynamic.vertices.data(), expected.data(), expected.size()), 0);
    EXPECT_EQ(device.GetFrameStats().batchedVertices, 8);
}

TEST(DynamicBatching, EachSpriteChannelSetTakesItsKernelAndOthersAreRefused)
{
    const SpriteVertex quad[4] = {{{0, 0, 0}, {0, 0}}, {{2, 0, 0}, {1, 0}}, {{2, 3, 0}, {1, 1}}, {{0, 3, 0}, {0, 1}}};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    Matrix4x4f m = Matrix4x4f::Identity();
    // An off-diagonal term beside the move makes the matrix more than a translation, so the
    // kernels have to apply its 3x3 part as well.
    m.Get(0, 1) = 0.25f;
    m.SetPosition(Vector3f(1, -2, 4));
    using Kernel = void (*)(const void*, const void*, const Matrix4x4f&, void*, uint32_t);
    const struct
    {
        uint32_t mask;
        Kernel kernel;
    } cases[] = {{0x0Du, &TransformSpriteVerticesPosition},
                 {0x0Fu, &TransformSpriteVerticesPositionNormal},
                 {0x2Fu, &TransformSpriteVerticesPositionNormalTangent}};
    for (const auto& c : cases)
    {
        BatchDevice device;
        device.BeginDynamicBatching(PositionBindings(), c.mask, 4, 6, kPrimitiveTriangles);
        device.DynamicBatchSprite(&m, quad, 4, indices, 6, ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f));
        device.EndDynamicBatching(0);
        std::vector<uint8_t> expected(4 * GetDefaultVertexStride(c.mask));
        c.kernel(quad, quad + 4, m, expected.data(), PackBatchColor(ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f)));
        EXPECT_EQ(std::memcmp(device.dynamic.vertices.data(), expected.data(), expected.size()), 0) << c.mask;
    }
    ScopedLogCapture log;
    BatchDevice device;
    // 0x0B has position, normal and texture coordinate but no colour, a set that the sprite
    // kernels do not write.
    device.BeginDynamicBatching(PositionBindings(), 0x0Bu, 8, 12, kPrimitiveTriangles);
    device.DynamicBatchSprite(&m, quad, 4, indices, 6, ColorRGBAf(1, 1, 1, 1));
    device.DynamicBatchSprite(&m, quad, 4, indices, 6, ColorRGBAf(1, 1, 1, 1));
    device.EndDynamicBatching(0);
    EXPECT_TRUE(device.dynamic.Written().empty());
    // The refusal is reported per sprite, not once per batch.
    ASSERT_EQ(log.Count(), 2u);
    EXPECT_EQ(FirstLine(log.Texts()[1]), "Sprites cannot be batched with vertex channels 0xb");
}

TEST(DynamicBatching, SpriteIndicesOfAnyCountAreRebasedIn16Bits)
{
    // A first sprite of 40 vertices sets the base; the second's indices (some past 16 bits once rebased,
    // which wrap) are written for every count from 0 to 19, and nothing past them.
    std::vector<SpriteVertex> vertices(40);
    for (uint32_t count = 0; count < 20; ++count)
    {
        std::vector<uint16_t> second(count);
        // Every third index is large enough to wrap. For i = 0, 0xFFF0 + 40 = 65560, which is 24
        // in 16 bits; the others stay small.
        for (uint32_t i = 0; i < count; ++i)
            second[i] = uint16_t(i % 3 == 0 ? 0xFFF0u + i : i * 7u);
        BatchDevice device;
        // 44 vertices hold both sprites (40 + 4). The extra index at the end should keep its
        // filler and so reveals a write past the count.
        device.BeginDynamicBatching(PositionBindings(), 0x0Du, 44, 3 + count + 1, kPrimitiveTriangles);
        const uint16_t first[3] = {0, 1, 2};
        device.DynamicBatchSprite(nullptr, vertices.data(), 40, first, 3, ColorRGBAf(1, 1, 1, 1));
        device.DynamicBatchSprite(nullptr, vertices.data(), 4, second.data(), count, ColorRGBAf(1, 1, 1, 1));
        device.EndDynamicBatching(0);
        std::vector<uint16_t> expected = {0, 1, 2};
        // The addition is done in a wider type and then cut to 16 bits, which gives the same wrap
        // as the batch. With a count of 0 only the first sprite's three indices remain.
        for (uint16_t index : second)
            expected.push_back(uint16_t(index + 40u));
        EXPECT_EQ(device.dynamic.Written(), expected) << count;
        EXPECT_EQ(device.dynamic.indices[3 + count], 0xCDCD) << count;
    }
}

// The device's own batch path (no recorder in between), whose run of sprites is added in one call.
class PlainBatchDevice : public NullGfxDevice
{
public:
    CpuDynamicVBO dynamic;
    DynamicVBO& GetDynamicVBO() override { return dynamic; }
};

TEST(DynamicBatching, ARunOfSpritesInOneCallMatchesTheSingleCalls)
{
    // Moved and identity sprites, one without vertices, one without indices, one that does not fit
    // (refused), then a small one that still fits: bytes, indices, counters and messages as the single
    // calls give them, in the same order.
    const SpriteVertex quad[4] = {
        {{0, 0, 0}, {0, 0}}, {{1, 0, 0}, {1, 0}}, {{1, 1, 0}, {1, 1}}, {{0, 1, 0}, {0, 1}}};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    const uint16_t tail[3] = {2, 1, 0};
    Matrix4x4f move = Matrix4x4f::Identity();
    move.SetPosition(Vector3f(3, -1, 5));
    // With room for 11 vertices and 15 indices, the first two sprites take 8 and 12. The two
    // without vertices or indices take nothing. The fifth would need 12 vertices and 18 indices
    // and is refused, while the last adds 3 of each and fills the chunk exactly.
    const DynamicBatchSpriteItem items[] = {
        {&move, quad, indices, 4, 6, ColorRGBAf(1, 0, 0, 1)},
        {nullptr, quad, indices, 4, 6, ColorRGBAf(0, 0.5f, 1, 1)},
        {&move, nullptr, indices, 4, 6, ColorRGBAf(1, 1, 1, 1)},
        {&move, quad, nullptr, 4, 6, ColorRGBAf(1, 1, 1, 1)},
        {&move, quad, indices, 4, 6, ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f)},
        {&move, quad, tail, 3, 3, ColorRGBAf(0.25f, 1, 0, 1)},
    };
    const size_t count = sizeof(items) / sizeof(items[0]);
    const uint32_t mask = 1u | 4u | 8u;

    ScopedLogCapture singleLog;
    BatchDevice single;
    single.BeginDynamicBatching(PositionBindings(), mask, 11, 15, kPrimitiveTriangles);
    for (const DynamicBatchSpriteItem& item : items)
        single.DynamicBatchSprite(item.matrix, item.vertices, item.vertexCount, item.indices, item.indexCount,
                                  item.color);
    single.EndDynamicBatching(0);
    // Copied before the second capture starts, so these texts hold only the messages of the single
    // calls.
    const std::vector<std::string> singleTexts = singleLog.Texts();

    ScopedLogCapture runLog;
    PlainBatchDevice run;
    run.BeginDynamicBatching(PositionBindings(), mask, 11, 15, kPrimitiveTriangles);
    run.DynamicBatchSprites(items, count);
    run.EndDynamicBatching(0);

    // Eight vertices precede the last sprite, so its 2 1 0 becomes 10 9 8. Refused sprites leave
    // no gap in either buffer.
    EXPECT_EQ(run.dynamic.Written(), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 10, 9, 8}));
    EXPECT_EQ(run.dynamic.Written(), single.dynamic.Written());
    EXPECT_EQ(run.dynamic.released[0], 11u);
    // The batch fills the whole chunk, so comparing the full vectors covers just what was written,
    // with no filler left in them.
    EXPECT_EQ(run.dynamic.vertices, single.dynamic.vertices);
    EXPECT_EQ(run.dynamic.indices, single.dynamic.indices);
    EXPECT_EQ(run.GetFrameStats().batchedVertices, single.GetFrameStats().batchedVertices);
    EXPECT_EQ(run.GetFrameStats().batchedCalls, single.GetFrameStats().batchedCalls);
    std::vector<std::string> runLines, singleLines;
    for (const std::string& text : runLog.Texts())
        runLines.push_back(FirstLine(text));
    for (const std::string& text : singleTexts)
        singleLines.push_back(FirstLine(text));
    // One message for a refused item, in item order: the sprite without vertices, the one without
    // indices, then the one that does not fit. A refusal does not stop the run.
    EXPECT_EQ(runLines,
              (std::vector<std::string>{"Dynamic batch sprite without vertices or indices",
                                        "Dynamic batch sprite without vertices or indices",
                                        "Dynamic batch is full: 4 vertices and 6 indices do not fit"}));
    EXPECT_EQ(runLines, singleLines);
}

TEST(DynamicBatching, ARunOfSpritesIsRefusedSpriteBySpriteAndRecordedAsSingleCalls)
{
    const SpriteVertex quad[4] = {};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    const DynamicBatchSpriteItem items[2] = {{nullptr, quad, indices, 4, 6, ColorRGBAf(1, 1, 1, 1)},
                                             {nullptr, quad, indices, 4, 6, ColorRGBAf(1, 1, 1, 1)}};
    {
        // Channels the sprite kernels cannot write: one refusal per sprite, nothing written.
        ScopedLogCapture log;
        PlainBatchDevice device;
        device.BeginDynamicBatching(PositionBindings(), 0x0Bu, 8, 12, kPrimitiveTriangles);
        device.DynamicBatchSprites(items, 2);
        device.EndDynamicBatching(0);
        EXPECT_TRUE(device.dynamic.Written().empty());
        ASSERT_EQ(log.Count(), 2u);
        EXPECT_EQ(FirstLine(log.Texts()[1]), "Sprites cannot be batched with vertex channels 0xb");
    }
    // Outside a batch nothing happens.
    PlainBatchDevice idle;
    // No batch was begun, so the run must not ask for a chunk.
    idle.DynamicBatchSprites(items, 2);
    EXPECT_EQ(idle.dynamic.chunks, 0);
    // The recorder lists each sprite as its own call.
    BatchDevice recorder;
    recorder.BeginDynamicBatching(PositionBindings(), 0x0Du, 8, 12, kPrimitiveTriangles);
    // Drops the call that began the batch, leaving only the calls made for the sprites.
    recorder.ClearCalls();
    recorder.DynamicBatchSprites(items, 2);
    ASSERT_EQ(recorder.GetCalls().size(), 2u);
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix and ignores the arguments.
    EXPECT_EQ(recorder.GetCalls()[0].rfind("DynamicBatchSprite(", 0), 0u);
    EXPECT_EQ(recorder.GetCalls()[1].rfind("DynamicBatchSprite(", 0), 0u);
    // Recording does not replace the work: index 3 of the second sprite, raised by 4, is in the
    // chunk.
    EXPECT_EQ(recorder.dynamic.indices[11], 7);
}

TEST(DynamicBatching, AStripMeshAfterARunOfSpritesJoinsTheLastWrittenIndex)
{
    // The second sprite's indices (3, 2, 1) are rebased by 4 to (7, 6, 5), so the run's last written index
    // is 5; the refused sprite after it writes nothing, and the mesh's degenerate pair starts from 5.
    ScopedLogCapture log;
    const SpriteVertex quad[4] = {};
    const uint16_t first[6] = {0, 1, 2, 0, 2, 3};
    const uint16_t second[3] = {3, 2, 1};
    const DynamicBatchSpriteItem items[3] = {{nullptr, quad, first, 4, 6, ColorRGBAf(1, 1, 1, 1)},
                                             {nullptr, quad, second, 4, 3, ColorRGBAf(1, 1, 1, 1)},
                                             {nullptr, nullptr, second, 4, 3, ColorRGBAf(1, 1, 1, 1)}};
    PlainBatchDevice device;
    PositionMesh mesh(1);
    const std::vector<uint16_t> meshIndices = {0};
    // The sprites use all 8 vertices and 6 + 3 indices. The mesh brings no vertices and needs 2
    // joining indices, 1 of its own and 1 repeat, which makes exactly 13.
    device.BeginDynamicBatching(PositionBindings(), 0x0Du, 8, 13, kPrimitiveTriangleStrip);
    device.DynamicBatchSprites(items, 3);
    device.DynamicBatchMesh(Matrix4x4f::Identity(), mesh.data, 0, 0, Indices(meshIndices), 0, 1);
    device.EndDynamicBatching(0);
    // The mesh: the degenerate pair (5, its first index rebased by 8), its index, the odd repeat.
    EXPECT_EQ(device.dynamic.Written(), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 7, 6, 5, 5, 8, 8, 8}));
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(FirstLine(log.Texts()[0]), "Dynamic batch sprite without vertices or indices");
}

// Each channel clamped to [0, 1] (NaN and below 0 give 0), then truncated v * 255 + 0.5.
uint32_t ReferenceBatchColor(const ColorRGBAf& c)
{
    auto byte = [](float v) {
        // The form of the comparison matters: NaN > 0 is false, so NaN takes the 0 branch. Testing
        // v < 0 instead would let NaN through to the integer conversion, which is undefined for
        // it.
        v = v > 0.0f ? v : 0.0f;
        v = v < 1.0f ? v : 1.0f;
        return uint32_t(v * 255.0f + 0.5f);
    };
    // Red goes into the lowest byte, then green, blue and alpha.
    return byte(c.r) | (byte(c.g) << 8) | (byte(c.b) << 16) | (byte(c.a) << 24);
}

TEST(DynamicBatching, BatchColoursRoundClampAndZeroNaN)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // The last colour holds close pairs around rounding edges: 0.00196 * 255 = 0.4998 gives 0 but
    // 0.00197 * 255 = 0.5024 gives 1, and likewise 0.99804 gives 255 but 0.99803 gives 254.
    const ColorRGBAf edges[] = {ColorRGBAf(nan, -1.0f, 2.0f, -0.0f), ColorRGBAf(-inf, inf, 1.0f / 510.0f, 0.5f / 255.0f),
                                ColorRGBAf(0.00196f, 0.00197f, 0.99804f, 0.99803f)};
    for (const ColorRGBAf& c : edges)
        EXPECT_EQ(PackBatchColor(c), ReferenceBatchColor(c)) << c.r << " " << c.g << " " << c.b << " " << c.a;
    // Fixed values guard against a mistake shared by the packing and the reference.
    EXPECT_EQ(PackBatchColor(ColorRGBAf(1, 0, 0, 1)), 0xFF0000FFu);
    // 0.5 gives 127.5 + 0.5 = 128 (0x80), 0.25 gives 64.25, cut to 64 (0x40), and 0.75 gives
    // 191.75, cut to 191 (0xBF).
    EXPECT_EQ(PackBatchColor(ColorRGBAf(0.5f, 0.25f, 0.75f, 0.0f)), 0x00BF4080u);
    EXPECT_EQ(PackBatchColor(edges[0]), 0x00FF0000u);
    // Every step of 1/4096 from -0.25 to 1.25, and the floats either side of each byte's rounding edge.
    for (int i = -1024; i <= 5120; ++i)
    {
        const float v = float(i) / 4096.0f;
        // The four channels carry different values, so a swapped channel shows up; alpha, at twice
        // v, runs from -0.5 to 2.5.
        const ColorRGBAf c(v, 1.0f - v, v * 0.5f, v * 2.0f);
        ASSERT_EQ(PackBatchColor(c), ReferenceBatchColor(c)) << v;
    }
    for (int b = 0; b < 255; ++b)
    {
        // Here the result changes from b to b + 1; for b = 0 that is 0.5 / 255. There are 255 such
        // edges between 256 byte values, so b stops at 254.
        const float edge = (float(b) + 0.5f) / 255.0f;
        const ColorRGBAf c(std::nextafter(edge, 0.0f), edge, std::nextafter(edge, 1.0f), edge);
        ASSERT_EQ(PackBatchColor(c), ReferenceBatchColor(c)) << b;
    }
}

TEST(TransformMeshVertices, InterleavesChannelsFromSeveralStreams)
{
    // Stream 0: position; stream 1: UV0 then normal.
    const float positions[2][3] = {{1, 2, 3}, {4, 5, 6}};
    // A record of 20 bytes: two texture coordinates (8 bytes), then the normal (12 bytes).
    const float second[2][5] = {{0.5f, 0.25f, 0, 1, 0}, {0.75f, 1, 1, 0, 0}};
    std::vector<uint8_t> block(sizeof(positions) + sizeof(second));
    std::memcpy(block.data(), positions, sizeof(positions));
    std::memcpy(block.data() + sizeof(positions), second, sizeof(second));
    VertexBufferData data;
    data.channels[0] = {0, 0, 0, 3};
    data.channels[3] = {1, 0, 0, 2};
    data.channels[1] = {1, 8, 0, 3};
    data.streams[0] = {1u, 0, 12};
    // Channel bits 3 and 1, starting right after the 2 * 12 = 24 bytes of positions, with a stride
    // of 20.
    data.streams[1] = {(1u << 3) | 2u, uint32_t(sizeof(positions)), 20};
    data.data = block.data();
    data.vertexCount = 2;
    Matrix4x4f m = Matrix4x4f::Identity();
    m.SetPosition(Vector3f(1, 1, 1));
    float out[2][8];
    TransformMeshVertices(1u | 2u | 8u, m, data, 0, 2, reinterpret_cast<uint8_t*>(out));
    // Output follows channel order, so the normal comes before the texture coordinate although the
    // source stores them the other way round. The move adds 1 to each position component and
    // leaves normals alone.
    const float expected[2][8] = {{2, 3, 4, 0, 1, 0, 0.5f, 0.25f}, {5, 6, 7, 1, 0, 0, 0.75f, 1}};
    for (int v = 0; v < 2; ++v)
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(out[v][i], expected[v][i]) << v << " " << i;
}

TEST(TransformMeshVertices, KernelPathMatchesTheChannelByChannelPath)
{
    // Position, normal, UV0 interleaved as the kernels expect; the same data split into streams takes the
    // per-channel path. Both must write the same bytes.
    const uint32_t n = 5;
    std::vector<float> packed;
    for (uint32_t i = 0; i < n; ++i)
        packed.insert(packed.end(), {float(i), 1.5f * i, -2.0f, 0, 0, 1, 0.1f * i, 0.2f});
    VertexBufferData one;
    one.channels[0] = {0, 0, 0, 3};
    one.channels[1] = {0, 12, 0, 3};
    one.channels[3] = {0, 24, 0, 2};
    // 0xB is position, normal and first texture coordinate, 12 + 12 + 8 = 32 bytes in a single
    // stream.
    one.streams[0] = {0xBu, 0, 32};
    one.data = reinterpret_cast<const uint8_t*>(packed.data());
    one.vertexCount = n;
    std::vector<float> split;
    for (uint32_t i = 0; i < n; ++i)
        split.insert(split.end(), {float(i), 1.5f * i, -2.0f});
    for (uint32_t i = 0; i < n; ++i)
        split.insert(split.end(), {0.1f * i, 0.2f, 0, 0, 1});
    VertexBufferData two;
    two.channels[0] = {0, 0, 0, 3};
    two.channels[3] = {1, 0, 0, 2};
    two.channels[1] = {1, 8, 0, 3};
    two.streams[0] = {1u, 0, 12};
    // The second stream starts after all n positions (5 * 12 = 60 bytes) and holds normal and
    // texture coordinate, mask 0xA.
    two.streams[1] = {0xAu, n * 12, 20};
    two.data = reinterpret_cast<const uint8_t*>(split.data());
    two.vertexCount = n;
    Matrix4x4f m = Matrix4x4f::Identity();
    m.Get(0, 1) = 0.5f;
    m.SetPosition(Vector3f(3, -1, 2));
    std::vector<uint8_t> a(32 * 4), b(32 * 4);
    // Starts at vertex 1 and takes 4, so both paths must step into their streams before reading,
    // and the output has room for exactly four 32-byte vertices.
    TransformMeshVertices(0xBu, m, one, 1, 4, a.data());
    TransformMeshVertices(0xBu, m, two, 1, 4, b.data());
    // Compares bytes, not floats, so even a difference in the last bit or in the sign of a zero
    // fails.
    EXPECT_EQ(a, b);
}
