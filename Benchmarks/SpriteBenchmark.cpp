// Sprite drawing, vertex transforms and outline tracing beside plain peers in the same program.
//
// - RenderSpriteBatches for 10 000 sprites of 4 vertices (batches of 2048 indices through the device's
//   DynamicBatchSprite into a CPU streaming buffer) beside a plain loop that transforms the same 20-byte
//   vertices by each sprite's matrix and appends the colour. Goal: at least 0.8x the loop's rate (ratio
//   <= 1.25). That loop takes the colours ready as bytes and one sprite's geometry for all; a second plain
//   loop reads each renderer's sprite and tint and packs the tint, as the batch must. A memcpy of the
//   output is the limit.
// - TransformVerticesStrided and the packed sprite kernels in ns/vertex beside a scalar loop and glm.
// - Half to float beside an F16C loop.
// - GenerateSpriteOutline on 256^2 and 1024^2 alpha sprites beside raw GLU tessellation of the same
//   contours and a plain two-pass distance transform; the tracer's own triangulation of those contours
//   beside the raw GLU one (goal <= 1.2x).

#include <glm/glm.hpp>
#include <immintrin.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/CameraEngineStart.h"
#include "Platform/Tessellation/Tessellator.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Camera/SpriteRenderer.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/BaseClasses/ObjectEvents.h"
#include "Runtime/Foundation/GameObject/ComponentRequirement.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Graphics/Sprites/OutlineTracer.h"
#include "Runtime/Graphics/Sprites/Sprite.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/VertexData.h"

namespace
{
// Scene, counters and peer loops share this count, so their rates stay comparable.
const int kSprites = 10000;

// Stands in for a streaming buffer with plain memory. Draws do nothing, so what gets timed is the
// preparation and filling of batches, not any graphics work.
class CpuDynamicVBO : public DynamicVBO
{
public:
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    // Hands out the start of the same two arrays on each call, so a new chunk overwrites the last.
    // The arrays only grow, which means that the resizing cost disappears after the first large
    // request. The pointers hold until a later call has to grow the storage.
    bool GetChunk(uint32_t mask, uint32_t maxVertices, uint32_t maxIndices, int, void** outVertices,
                  void** outIndices) override
    {
        const size_t bytes = size_t(maxVertices) * GetDefaultVertexStride(mask);
        if (vertices.size() < bytes)
            vertices.resize(bytes);
        if (indices.size() < maxIndices)
            indices.resize(maxIndices);
        *outVertices = vertices.data();
        *outIndices = indices.data();
        return true;
    }
    // Nothing to record: the next GetChunk starts from the beginning whatever was used.
    void ReleaseChunk(uint32_t, uint32_t) override {}
    void DrawChunk(uint32_t) override {}
};

// A null device except for the dynamic buffer, so sprite batches end up in memory that the
// benchmark can hand to DoNotOptimize.
class BenchDevice : public NullGfxDevice
{
public:
    CpuDynamicVBO dynamic;
    DynamicVBO& GetDynamicVBO() override { return dynamic; }
};

// Function-local static, since SetGfxDevice keeps working with this object after StartEngineOnce
// has returned.
BenchDevice& Device()
{
    static BenchDevice s_Device;
    return s_Device;
}

// Installs the device only when StartCameraEngineOnce returns true. Both scene types call this
// first, so either can be the first one built.
void StartEngineOnce()
{
    if (!StartCameraEngineOnce())
        return;
    SetGfxDevice(&Device());
}

// One quad sprite shared by 10,000 renderers, each with its own tint and place. The batch and the
// plain loops read the same nodes.
struct SpriteScene
{
    Sprite* sprite = nullptr;
    std::vector<BatchInstance> nodes;
    VertexChannelBindings channels;

    SpriteScene()
    {
        StartEngineOnce();
        sprite = static_cast<Sprite*>(Object::CreateByClassID(ClassID::Sprite, 0, kMemBaseObject, kCreateObjectDefault));
        SpriteRenderData& rd = sprite->GetRenderDataForWriting();
        // Each row is x, y, u, v: a quad two units wide, its corners in counter-clockwise order.
        // The indices below split it along the diagonal from corner 0 to corner 2.
        const float corners[4][4] = {{-1, -1, 0, 0}, {1, -1, 1, 0}, {1, 1, 1, 1}, {-1, 1, 0, 1}};
        for (const auto& c : corners)
        {
            SpriteVertex v;
            v.position = Vector3f(c[0], c[1], 0);
            v.uv = Vector2f(c[2], c[3]);
            rd.vertices.push_back(v);
        }
        rd.indices = {0, 1, 2, 0, 2, 3};
        // Position, colour and one UV set make 12 + 4 + 8 = 24 bytes per output vertex, the size
        // the plain loops write by hand. Binding another channel here would make the two sides
        // write different amounts.
        channels.Bind(kVertexChannelPosition, 1);
        channels.Bind(kVertexChannelColor, 2);
        channels.Bind(kVertexChannelUV0, 5);
        for (int i = 0; i < kSprites; ++i)
        {
            auto* renderer = static_cast<SpriteRenderer*>(
                Object::CreateByClassID(ClassID::SpriteRenderer, 0, kMemBaseObject, kCreateObjectDefault));
            renderer->SetSprite(sprite);
            // BM_PlainSpriteLoop repeats this formula to pack its colours in advance, so the two
            // have to change together.
            renderer->SetColor(ColorRGBAf(0.5f, float(i % 7) / 7.0f, 1.0f, 1.0f));
            BatchInstance node;
            node.world = Matrix4x4f::Identity();
            // A grid of 100 by 100: sprite 0 at (0, 0), sprite 9999 at (99, 99).
            node.world.SetPosition(Vector3f(float(i % 100), float(i / 100), 0.0f));
            node.renderer = renderer;
            node.subMesh = 0;
            node.transformType = 0;
            nodes.push_back(node);
        }
    }
};

// Built at the first call, which the benchmarks make before their timed loop.
SpriteScene& Scene()
{
    static SpriteScene s_Scene;
    return s_Scene;
}

void SetVertexCounter(benchmark::State& state)
{
    // Four vertices per sprite. kIsRate divides the total by the elapsed time.
    state.counters["vertices/s"] =
        benchmark::Counter(double(state.iterations()) * kSprites * 4, benchmark::Counter::kIsRate);
}

void BM_RenderSpriteBatches(benchmark::State& state)
{
    SpriteScene& scene = Scene();
    for (auto _ : state)
    {
        RenderSpriteBatches(scene.nodes.data(), scene.nodes.size(), scene.channels);
        // The buffer holds just the last batch by now, since batches reuse the same memory.
        benchmark::DoNotOptimize(Device().dynamic.vertices.data());
    }
    SetVertexCounter(state);
}

// The same output written directly: each sprite's 20-byte vertices through its matrix, the packed colour
// appended, the indices offset.
void BM_PlainSpriteLoop(benchmark::State& state)
{
    SpriteScene& scene = Scene();
    const SpriteRenderData& rd = scene.sprite->GetRenderData();
    // Room for one batch of whole sprites: 2048 / 6 = 341 sprites, 1,364 vertices, 32,736 bytes.
    // Integer division comes first, so the two indices left over add no partial sprite.
    std::vector<uint8_t> out(size_t(kMaxSpriteBatchIndices) / 6 * 4 * 24);
    std::vector<uint16_t> indices(kMaxSpriteBatchIndices);
    std::vector<uint32_t> colours(kSprites);
    // Packed before the timed loop, so this peer pays nothing for colour conversion.
    for (int i = 0; i < kSprites; ++i)
    {
        const ColorRGBA32 c = ColorRGBAf(0.5f, float(i % 7) / 7.0f, 1.0f, 1.0f).ToColorRGBA32();
        std::memcpy(&colours[size_t(i)], &c, 4);
    }
    const int perBatch = kMaxSpriteBatchIndices / 6;
    for (auto _ : state)
    {
        // Steps by 341 sprites, which makes 30 batches: 29 full ones and a last one of 10,000 -
        // 9,889 = 111, cut off by the min below.
        for (int first = 0; first < kSprites; first += perBatch)
        {
            // Each batch writes from the start of the buffers again, as the device's chunks do.
            uint8_t* o = out.data();
            uint16_t* ix = indices.data();
            const int end = std::min(kSprites, first + perBatch);
            for (int s = first; s < end; ++s)
            {
                const float* m = scene.nodes[size_t(s)].world.m_Data;
                // Indices count from the start of the batch, not of the scene. The last full-batch
                // sprite has base 340 * 4 = 1,360 and highest index 1,363, well inside 16 bits.
                const uint16_t base = uint16_t((s - first) * 4);
                for (const SpriteVertex& v : rd.vertices)
                {
                    float p[3];
                    // The matrix is stored by columns: elements 0 to 2, 4 to 6 and 8 to 10 are the
                    // axes, and 12 to 14 the translation.
                    for (int r = 0; r < 3; ++r)
                        p[r] = m[r] * v.position.x + m[4 + r] * v.position.y + m[8 + r] * v.position.z + m[12 + r];
                    // Output layout: position at 0, colour at 12, UV at 16, then on to the next
                    // vertex 24 bytes further.
                    std::memcpy(o, p, 12);
                    std::memcpy(o + 12, &colours[size_t(s)], 4);
                    std::memcpy(o + 16, &v.uv, 8);
                    o += 24;
                }
                for (uint16_t index : rd.indices)
                    *ix++ = uint16_t(index + base);
            }
            // Sits inside the batch loop because the next batch overwrites this one; with a single
            // call at the end the compiler could drop the earlier batches as dead stores.
            benchmark::DoNotOptimize(out.data());
        }
    }
    SetVertexCounter(state);
}

// The plain loop with the reads that the batch cannot skip: each node's renderer gives its sprite (the
// vertices and indices drawn) and its tint, which becomes bytes each frame as the batch's colour does.
void BM_PlainSpriteLoopFromRenderers(benchmark::State& state)
{
    SpriteScene& scene = Scene();
    std::vector<uint8_t> out(size_t(kMaxSpriteBatchIndices) / 6 * 4 * 24);
    std::vector<uint16_t> indices(kMaxSpriteBatchIndices);
    // Clamps to 0..1, then rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128, and 1.0
    // becomes 255.5, cut to 255. The comparisons are written so that a NaN fails the first and
    // turns into 0, which keeps the conversion to an integer defined.
    auto byte = [](float v) {
        v = v > 0.0f ? v : 0.0f;
        v = v < 1.0f ? v : 1.0f;
        return uint32_t(v * 255.0f + 0.5f);
    };
    const int perBatch = kMaxSpriteBatchIndices / 6;
    for (auto _ : state)
    {
        for (int first = 0; first < kSprites; first += perBatch)
        {
            uint8_t* o = out.data();
            uint16_t* ix = indices.data();
            const int end = std::min(kSprites, first + perBatch);
            for (int s = first; s < end; ++s)
            {
                const BatchInstance& node = scene.nodes[size_t(s)];
                // The cast is unchecked and holds because SpriteScene puts nothing but
                // SpriteRenderer objects into its nodes.
                auto* renderer = static_cast<SpriteRenderer*>(node.renderer);
                // Fetched anew for each node although the scene has a single sprite, because a
                // real batch cannot know that its nodes share one.
                const SpriteRenderData& rd = renderer->GetResolvedSprite()->GetRenderData();
                const ColorRGBAf& tint = renderer->GetColor();
                // Red goes in the lowest byte, so on a little-endian processor the bytes lie in
                // memory as r, g, b, a. Sprite 0 with tint (0.5, 0, 1, 1) gives 0xFFFF0080.
                const uint32_t colour = byte(tint.r) | (byte(tint.g) << 8) | (byte(tint.b) << 16) | (byte(tint.a) << 24);
                const float* m = node.world.m_Data;
                const uint16_t base = uint16_t((s - first) * 4);
                for (const SpriteVertex& v : rd.vertices)
                {
                    float p[3];
                    for (int r = 0; r < 3; ++r)
                        p[r] = m[r] * v.position.x + m[4 + r] * v.position.y + m[8 + r] * v.position.z + m[12 + r];
                    std::memcpy(o, p, 12);
                    std::memcpy(o + 12, &colour, 4);
                    std::memcpy(o + 16, &v.uv, 8);
                    o += 24;
                }
                for (uint16_t index : rd.indices)
                    *ix++ = uint16_t(index + base);
            }
            benchmark::DoNotOptimize(out.data());
        }
    }
    SetVertexCounter(state);
}

void BM_MemcpySpriteOutput(benchmark::State& state)
{
    // 10,000 * 4 * 24 = 960,000 bytes of vertices, without indices. It is one straight copy, while
    // the loops keep reusing a block of about 32 KB, so it also touches more memory than they do.
    std::vector<uint8_t> source(size_t(kSprites) * 4 * 24, 1), target(source.size());
    for (auto _ : state)
    {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
    }
    SetVertexCounter(state);
}

// Full-precision vertices with every channel.
struct StridedScene
{
    static constexpr size_t kCount = 4096;
    VertexData data;
    VertexChannelSources sources;
    std::vector<uint8_t> out;
    Matrix4x4f matrix;
    StridedScene()
    {
        // The mask's six low bits place six channels in the first stream, interleaved at 60 bytes
        // per vertex. The scalar and glm loops hard-code that stride and its offsets, so a change
        // of mask or layout breaks them.
        const VertexStreamsLayout single = {{0x3F, 0, 0, 0}};
        data.Resize(kCount, 0x3F, single, GetStandardChannelsLayout(0));
        // Fills the whole block as floats from 0 to 4 in steps of 0.25, so the arithmetic meets no
        // NaN or denormal value that could slow it down.
        float* f = reinterpret_cast<float*>(data.GetDataPtr());
        for (size_t i = 0; i < data.GetDataSize() / 4; ++i)
            f[i] = float(i % 17) * 0.25f;
        // These pointers lead into data, so data must not be resized or moved afterwards. The
        // benchmarks build the scene in place and never copy it.
        for (int c = 0; c < kVertexChannelCount; ++c)
            sources.channels[c] = {data.GetChannelPointer(c), data.GetChannelStride(c)};
        out.resize(kCount * 60);
        matrix = Matrix4x4f::Identity();
        matrix.SetPosition(Vector3f(1, 2, 3));
    }
};

void SetNsPerVertex(benchmark::State& state, size_t count)
{
    // A rate inverted is time divided by count. The value is in seconds, and the console prints it
    // with a prefix: 4,096 vertices in 4.096 microseconds show as 1n.
    state.counters["ns/vertex"] = benchmark::Counter(double(state.iterations()) * double(count),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TransformVerticesStrided(benchmark::State& state)
{
    StridedScene scene;
    for (auto _ : state)
    {
        // Takes the same sources, output, matrix and count as TransformVertices in the next
        // benchmark, so both can be set against the same scalar loop.
        TransformVerticesStrided(scene.sources, scene.out.data(), scene.matrix, StridedScene::kCount);
        benchmark::DoNotOptimize(scene.out.data());
    }
    SetNsPerVertex(state, StridedScene::kCount);
}

void BM_TransformVerticesKernels(benchmark::State& state)
{
    StridedScene scene;
    for (auto _ : state)
    {
        TransformVertices(scene.sources, scene.out.data(), scene.matrix, StridedScene::kCount, false);
        benchmark::DoNotOptimize(scene.out.data());
    }
    SetNsPerVertex(state, StridedScene::kCount);
}

void BM_ScalarTransformLoop(benchmark::State& state)
{
    StridedScene scene;
    const float* m = scene.matrix.m_Data;
    for (auto _ : state)
    {
        const uint8_t* in = scene.data.GetDataPtr();
        uint8_t* o = scene.out.data();
        // Input and output both advance by 60 bytes, fifteen floats per vertex.
        for (size_t v = 0; v < StridedScene::kCount; ++v, in += 60, o += 60)
        {
            float f[15];
            std::memcpy(f, in, 60);
            float r[15];
            // Positions take the translation. Normals (floats 3 to 5) and the tangent's direction
            // (11 to 13) go through the axes alone, since moving an object does not turn them.
            for (int k = 0; k < 3; ++k)
                r[k] = m[k] * f[0] + m[4 + k] * f[1] + m[8 + k] * f[2] + m[12 + k];
            for (int k = 0; k < 3; ++k)
                r[3 + k] = m[k] * f[3] + m[4 + k] * f[4] + m[8 + k] * f[5];
            // Floats 6 to 10, the 20 bytes between normal and tangent, pass through unchanged.
            for (int k = 6; k < 11; ++k)
                r[k] = f[k];
            for (int k = 0; k < 3; ++k)
                r[11 + k] = m[k] * f[11] + m[4 + k] * f[12] + m[8 + k] * f[13];
            // The tangent's fourth value is carried over as it is and never multiplied by the
            // matrix.
            r[14] = f[14];
            std::memcpy(o, r, 60);
        }
        benchmark::DoNotOptimize(scene.out.data());
    }
    SetNsPerVertex(state, StridedScene::kCount);
}

void BM_GlmTransformLoop(benchmark::State& state)
{
    StridedScene scene;
    glm::mat4 m;
    // Both types hold sixteen floats by columns, so a byte copy is enough and no transpose is
    // needed.
    std::memcpy(&m, scene.matrix.m_Data, 64);
    // The upper-left 3 by 3 part, which leaves the translation out for normals and tangents. It is
    // built once, outside the timed loop.
    const glm::mat3 n(m);
    for (auto _ : state)
    {
        const uint8_t* in = scene.data.GetDataPtr();
        uint8_t* o = scene.out.data();
        for (size_t v = 0; v < StridedScene::kCount; ++v, in += 60, o += 60)
        {
            glm::vec3 p, nn, t;
            float tw;
            // Offsets follow the same 60-byte layout as the scalar loop: position 0, normal 12, 20
            // untouched bytes at 24, tangent 44, its fourth value 56. Copying with memcpy avoids
            // reading the byte buffer through a glm pointer.
            std::memcpy(&p, in, 12);
            std::memcpy(&nn, in + 12, 12);
            std::memcpy(&t, in + 44, 12);
            std::memcpy(&tw, in + 56, 4);
            const glm::vec3 pp = glm::vec3(m * glm::vec4(p, 1.0f));
            const glm::vec3 np = n * nn;
            const glm::vec3 tp = n * t;
            std::memcpy(o, &pp, 12);
            std::memcpy(o + 12, &np, 12);
            std::memcpy(o + 24, in + 24, 20);
            std::memcpy(o + 44, &tp, 12);
            std::memcpy(o + 56, &tw, 4);
        }
        benchmark::DoNotOptimize(scene.out.data());
    }
    SetNsPerVertex(state, StridedScene::kCount);
}

void BM_TransformVerticesPacked(benchmark::State& state)
{
    std::vector<SpriteVertex> vertices(4096);
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        vertices[i].position = Vector3f(float(i), 1, 0);
        vertices[i].uv = Vector2f(0.5f, 0.5f);
    }
    // Room for the widest form: 24 bytes of position, colour and UV, plus 12 for a normal and 16
    // for a tangent. The narrower forms leave the end of it unused.
    std::vector<uint8_t> out(vertices.size() * 52);
    Matrix4x4f matrix = Matrix4x4f::Identity();
    matrix.SetPosition(Vector3f(1, 2, 3));
    // The argument picks the form: 0 writes neither, 1 adds normals, 2 adds normals and tangents.
    const bool normals = state.range(0) >= 1, tangents = state.range(0) >= 2;
    for (auto _ : state)
    {
        // The input size is passed in bytes, 4,096 * 20 = 81,920, not as a vertex count.
        TransformVerticesPacked(out.data(), matrix, vertices.size() * 20, vertices.data(), 0xFF00FF00u, normals,
                                tangents);
        benchmark::DoNotOptimize(out.data());
    }
    SetNsPerVertex(state, vertices.size());
}

// Yields each of the 65,536 bit patterns exactly once, because the multiplier is odd and the
// product is cut to 16 bits. Neighbours are far apart (0, 40503, 15470, ...), and the set includes
// zeros, denormals, infinities and NaNs, so a converter's special cases are exercised in mixed
// order.
std::vector<uint16_t> Halves()
{
    std::vector<uint16_t> halves(1 << 16);
    for (size_t i = 0; i < halves.size(); ++i)
        halves[i] = uint16_t(i * 40503u);
    return halves;
}

void BM_HalfToFloat(benchmark::State& state)
{
    const std::vector<uint16_t> halves = Halves();
    std::vector<float> out(halves.size());
    for (auto _ : state)
    {
        for (size_t i = 0; i < halves.size(); ++i)
            out[i] = HalfToFloat(halves[i]);
        benchmark::DoNotOptimize(out.data());
    }
    // Here and in the F16C peer the count is of halves, so the counter reads as time per converted
    // value.
    SetNsPerVertex(state, halves.size());
}

// The attribute enables F16C for this function alone, so the rest of the program still runs on
// processors without it. Callers have to check for support first, as executing these instructions
// without it would stop the program.
__attribute__((target("f16c"))) void ConvertF16C(const uint16_t* in, float* out, size_t count)
{
    size_t i = 0;
    // Eight values per step with unaligned loads and stores, since a vector's storage need not be
    // aligned to 32 bytes. The second loop takes what is left; with 65,536 values that is nothing.
    for (; i + 8 <= count; i += 8)
        _mm256_storeu_ps(out + i, _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i))));
    for (; i < count; ++i)
        out[i] = _cvtsh_ss(in[i]);
}

void BM_F16CHalfToFloat(benchmark::State& state)
{
    const std::vector<uint16_t> halves = Halves();
    std::vector<float> out(halves.size());
    // Tested before the timed loop starts, and the return keeps ConvertF16C from being called at
    // all.
    if (!__builtin_cpu_supports("f16c"))
    {
        state.SkipWithError("no F16C on this processor");
        return;
    }
    for (auto _ : state)
    {
        ConvertF16C(halves.data(), out.data(), halves.size());
        benchmark::DoNotOptimize(out.data());
    }
    SetNsPerVertex(state, halves.size());
}

// An alpha disc with a hole and a few notches, side x side texels, in a readable texture.
struct OutlineScene
{
    int side;
    std::vector<uint8_t> texels;
    Texture2D* texture = nullptr;
    std::vector<std::vector<OutlinePoint>> contours;
    // Kept with the outlines it traced in the constructor, because BM_TracerTessellate works from
    // that state.
    OutlineTracer tracer;

    explicit OutlineScene(int s) : side(s)
    {
        StartEngineOnce();
        texels.assign(size_t(side) * side * 4, 0);
        // For side 256 the centre is 128, the outer radius 115.2 and the hole's radius 38.4.
        const float c = side * 0.5f, outer = side * 0.45f, inner = side * 0.15f;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
            {
                const float dx = x - c, dy = y - c;
                const float r = std::sqrt(dx * dx + dy * dy);
                // A sine with nine periods moves the outer edge between 0.9 and 1.1 times its
                // radius. At side 256 that is 103.7 to 126.7 texels, less than the 127 from the
                // centre to the nearest border texel, so the shape stays closed and is never cut
                // by the image edge.
                const float notch = 1.0f + 0.1f * std::sin(std::atan2(dy, dx) * 9.0f);
                // Only alpha is written; the colour bytes stay 0.
                texels[(size_t(y) * side + x) * 4 + 3] = r < outer * notch && r > inner ? 255 : 0;
            }
        texture = static_cast<Texture2D*>(
            Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
        texture->InitImages(side, side, kTexFormatRGBA32, 0, 1);
        // The texture gets the same bytes that the tracer reads directly, so the whole-path
        // benchmark and the tessellation benchmarks see the same shape.
        std::memcpy(texture->GetRawImageData(), texels.data(), texels.size());
        // The contours the tracer hands to the tessellator, for the raw tessellation peer.
        tracer.Trace(texels.data(), side, side, 0, 1, 1, 1, 0.0f, 1.0f);
        // Copies the points, so the raw peer does not depend on what the tracer later does with
        // its own outlines.
        for (size_t i = 0; i < tracer.GetOutlineCount(); ++i)
            contours.push_back(tracer.GetOutline(i).points);
    }
};

// The first call builds both sizes, whichever is asked for, and it comes before a timed loop. A
// side other than 256 gets the large scene, so a new size needs its own static here as well as an
// Arg at the registration.
OutlineScene& Outline(int side)
{
    static OutlineScene s_Small(256);
    static OutlineScene s_Large(1024);
    return side == 256 ? s_Small : s_Large;
}

void BM_GenerateSpriteOutline(benchmark::State& state)
{
    OutlineScene& scene = Outline(int(state.range(0)));
    std::vector<SpriteVertex> vertices;
    std::vector<uint16_t> indices;
    for (auto _ : state)
    {
        // Runs the whole path from the texture in each iteration. The rectangle covers the full
        // image, and the vectors live outside the loop so that their storage can be reused.
        GenerateSpriteOutline(scene.texture, Rectf{0, 0, float(scene.side), float(scene.side)}, Vector2f(0, 0), 0, 1,
                              1, 1, nullptr, 100.0f, 1.0f, &vertices, &indices, nullptr, nullptr);
        benchmark::DoNotOptimize(indices.data());
    }
}

// The tracer's triangulation of its finished outlines (collinear removal, tessellation, merging, rounding).
void BM_TracerTessellate(benchmark::State& state)
{
    OutlineScene& scene = Outline(int(state.range(0)));
    std::vector<Vector2f> points;
    std::vector<int32_t> indices;
    for (auto _ : state)
    {
        // Repeats the triangulation on outlines traced once in the scene's constructor; no tracing
        // is timed here.
        scene.tracer.Tessellate(points, indices);
        benchmark::DoNotOptimize(indices.data());
    }
}

// The tessellation alone through the layer's GLU, on the tracer's finished contours.
void BM_RawGluTessellation(benchmark::State& state)
{
    OutlineScene& scene = Outline(int(state.range(0)));
    for (auto _ : state)
    {
        // A new tessellator per iteration: tessellating uses up the contours added to it, so they
        // have to be added again each time. Creation and deletion are therefore part of the
        // measured time.
        Tessellator* tess = tessNewTess();
        // Reads two coordinates from the start of each point and steps by the size of
        // OutlinePoint, so that type has to begin with its x and y.
        for (const std::vector<OutlinePoint>& contour : scene.contours)
            tessAddContour(tess, 2, contour.data(), int(sizeof(OutlinePoint)), int(contour.size()));
        // Asks for polygons of at most 3 corners, that is triangles, with 2D vertices. Under the
        // non-zero rule the hole stays empty only if its contour winds against the outer one, so
        // that the windings cancel to 0.
        tessTesselate(tess, TESS_WINDING_NONZERO, TESS_POLYGONS, 3, 2, nullptr);
        benchmark::DoNotOptimize(tessGetElementCount(tess));
        tessDeleteTess(tess);
    }
}

void BM_PlainDistanceTransform(benchmark::State& state)
{
    OutlineScene& scene = Outline(int(state.range(0)));
    const int w = scene.side, h = scene.side;
    std::vector<int> d(size_t(w) * h);
    for (auto _ : state)
    {
        // Solid texels start at 0 and the rest at w + h, which is more than the longest possible
        // step count in the image, w + h - 2. The reset is timed, and it is needed: without it
        // later iterations would start from finished distances.
        for (size_t i = 0; i < d.size(); ++i)
            d[i] = scene.texels[i * 4 + 3] > 0 ? 0 : w + h;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // Updated in place: each texel relies on the upper and left neighbours already
                // finished in this pass. One row of five with a solid texel in the middle starts
                // as 6, 6, 0, 6, 6 and becomes 6, 6, 0, 1, 2.
                int& v = d[size_t(y) * w + x];
                if (y > 0)
                    v = std::min(v, d[size_t(y - 1) * w + x] + 1);
                if (x > 0)
                    v = std::min(v, d[size_t(y) * w + x - 1] + 1);
            }
        // The opposite order brings in distances from below and from the right, turning that row
        // into 2, 1, 0, 1, 2. Together the passes give the exact distance in horizontal and
        // vertical steps.
        for (int y = h - 1; y >= 0; --y)
            for (int x = w - 1; x >= 0; --x)
            {
                int& v = d[size_t(y) * w + x];
                if (y + 1 < h)
                    v = std::min(v, d[size_t(y + 1) * w + x] + 1);
                if (x + 1 < w)
                    v = std::min(v, d[size_t(y) * w + x + 1] + 1);
            }
        benchmark::DoNotOptimize(d.data());
    }
}
} // namespace

BENCHMARK(BM_RenderSpriteBatches)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainSpriteLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainSpriteLoopFromRenderers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpySpriteOutput)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TransformVerticesStrided)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TransformVerticesKernels)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScalarTransformLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GlmTransformLoop)->Unit(benchmark::kMicrosecond);
// One run per vertex form, read through state.range(0).
BENCHMARK(BM_TransformVerticesPacked)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HalfToFloat)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_F16CHalfToFloat)->Unit(benchmark::kMicrosecond);
// The arguments of the outline benchmarks are the image sides that Outline knows, and the peers
// take the same ones, so each size is compared with itself.
BENCHMARK(BM_GenerateSpriteOutline)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TracerTessellate)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawGluTessellation)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDistanceTransform)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

// First time divided by second, so the goal of 0.8 times the plain loop's rate becomes 1 / 0.8 =
// 1.25. Pairs without a third string are given no goal.
KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_RenderSpriteBatches", "BM_PlainSpriteLoop", "<= 1.25"},
                                 {"BM_RenderSpriteBatches", "BM_PlainSpriteLoopFromRenderers"},
                                 {"BM_RenderSpriteBatches", "BM_MemcpySpriteOutput"},
                                 {"BM_TransformVerticesKernels", "BM_ScalarTransformLoop"},
                                 {"BM_TransformVerticesKernels", "BM_GlmTransformLoop"},
                                 {"BM_TransformVerticesStrided", "BM_ScalarTransformLoop"},
                                 {"BM_HalfToFloat", "BM_F16CHalfToFloat"},
                                 {"BM_TracerTessellate", "BM_RawGluTessellation", "<= 1.2"},
                                 {"BM_GenerateSpriteOutline", "BM_RawGluTessellation"},
                                 {"BM_GenerateSpriteOutline", "BM_PlainDistanceTransform"});
