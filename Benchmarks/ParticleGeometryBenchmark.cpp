// The particle renderer's vertex generation beside the plain work it cannot avoid.
//
// Quads: one chunk of 5333 billboards (unturned, and turned by random angles: a sine and a cosine each)
// and one of 5333 stretched particles written into a lent dynamic buffer, beside a memcpy of the same 208
// bytes per particle: goal <= 3x.
// Mesh mode: 1,000 particles each drawn with a 24-vertex mesh (positions, colours, uvs), beside a glm loop
// building each particle's matrix and transforming the same vertices: goal <= 1.5x.
// Sorting: 10k particles by view depth, reordered in place, beside std::sort of 64-bit keys and a gather
// of every particle channel into a second store: goal <= 1.5x.
#include <benchmark/benchmark.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/CameraEngineStart.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleStorage.h"
#include "Runtime/Particles/RegisterParticleClasses.h"
#include "Runtime/Particles/Rendering/ParticleGeometry.h"
#include "Runtime/Particles/Rendering/ParticleSystemRenderer.h"

namespace
{
// Taking the renderer's own limit keeps the measured chunk the size of a full one if that limit
// changes.
constexpr size_t kChunk = ParticleSystemRenderer::kMaxParticlesPerChunk;

// A dynamic buffer in CPU memory: every chunk lent from one block that stays allocated.
class CpuDynamicVBO : public DynamicVBO
{
public:
    // Each call lends the same memory, so a chunk's contents last only until the next one is
    // written, and a larger request may move the block and leave earlier pointers dangling. The
    // vectors grow but don't shrink: once the largest chunk has been lent, later calls allocate
    // nothing and the timed loops don't measure the heap.
    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, int, void** outVertices,
                  void** outIndices) override
    {
        // The byte count comes from the channel mask's stride, while callers write through their
        // own vertex struct, so the two layouts must agree in size.
        const size_t bytes = size_t(maxVertices) * GetDefaultVertexStride(channelMask);
        if (vertices.size() < bytes)
            vertices.resize(bytes);
        // A request for no indices leaves the vector as it is. If it is still empty, the index
        // pointer handed out may be null and must not be read.
        if (indices.size() < maxIndices)
            indices.resize(maxIndices);
        *outVertices = vertices.data();
        *outIndices = indices.data();
        return true;
    }
    void ReleaseChunk(uint32_t, uint32_t) override {}
    // Passing the pointer out makes the vertex data count as used, so the writes before a draw
    // can't be optimised away.
    void DrawChunk(uint32_t) override { benchmark::DoNotOptimize(vertices.data()); }
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
};

// Only the dynamic buffer is replaced; the rest of the device keeps the behaviour of
// NullGfxDevice.
class CpuDevice : public NullGfxDevice
{
public:
    DynamicVBO& GetDynamicVBO() override { return dynamic; }
    CpuDynamicVBO dynamic;
};

// The device is a function static because SetGfxDevice is given a raw pointer to it, which has to
// stay valid after the benchmark that set it returns.
CpuDevice& Device()
{
    static CpuDevice device;
    return device;
}

// Every benchmark calls this, in whatever order or selection they are run. Class registration is
// guarded to happen once and comes before the engine start, since objects are later created by
// class ID. The device is set last and on each call, so CpuDevice is the current one when the
// benchmark begins.
void StartEngine()
{
    static bool s_Registered = false;
    if (!s_Registered)
    {
        RegisterParticleClasses();
        s_Registered = true;
    }
    StartCameraEngineOnce();
    SetGfxDevice(&Device());
}

// n particles spread in front of the viewer, moving, of sizes that differ; turned by random angles when
// rotated, else unturned (a system's default start rotation).
ParticleStorage MakeParticles(size_t n, bool rotated = true)
{
    ParticleStorage p;
    p.EnsureAxisOfRotation();
    p.Resize(n);
    // The seed is fixed, so two calls with the same arguments return identical particles. The
    // paired benchmarks rely on this to work on the same data, and the sorting ones to start from
    // two equal stores.
    XorShiftRandom random(7);
    for (size_t i = 0; i < n; ++i)
    {
        // With draws between 0 and 1, x and y span -10 to 10 and z spans -55 to -5, which the
        // views used here turn into depths of 5 to 55.
        p.position[i] = Vector3f(random.GetFloat() * 20.0f - 10.0f, random.GetFloat() * 20.0f - 10.0f,
                                 -5.0f - random.GetFloat() * 50.0f);
        p.velocity[i] = Vector3f(random.GetFloat(), random.GetFloat() * 3.0f, random.GetFloat() - 0.5f);
        p.axisOfRotation[i] = Vector3f(0.0f, 1.0f, 0.0f);
        // The angle is drawn even when it goes unused. Skipping the draw would shift the sequence
        // and give the unturned particles different sizes, seeds and lifetimes from the turned
        // ones.
        const float angle = random.GetFloat() * 6.0f;
        p.rotation[i] = rotated ? angle : 0.0f;
        p.size[i] = 0.5f + random.GetFloat();
        p.color[i] = ColorRGBA32(255, 200, 100, 255);
        p.randomSeed[i] = random.Get();
        p.startLifetime[i] = 5.0f;
        p.lifetime[i] = 5.0f * random.GetFloat();
    }
    return p;
}

// Colours and sizes are copied as stored, with no curves applied. Allocate must come first, as it
// provides the room for the two raw copies.
void FillRenderData(const ParticleStorage& p, ParticleRenderData& data)
{
    data.Allocate(p.Count());
    std::memcpy(data.colors, p.color.data(), p.Count() * sizeof(ColorRGBA32));
    std::memcpy(data.sizes, p.size.data(), p.Count() * sizeof(float));
}

ParticleRenderContext MakeContext(int mode)
{
    ParticleRenderContext context;
    Matrix4x4f view = Matrix4x4f::Identity();
    // Negating the z axis makes the view look along negative z: a particle at z = -30 gets a view
    // z of 30.
    view.Get(2, 2) = -1.0f;
    context.SetMatrices(view, Matrix4x4f::Identity());
    context.SetSizeLimit(false, 1000.0f, 1000.0f, 0.5f);
    context.velocityScale = 0.1f;
    context.SetAxesAndNormals(mode, 1.0f);
    return context;
}

// Particles, render data and context are prepared once, so the timed part is lending the chunk,
// writing the quads and returning it. The mode given to MakeContext is also the one given to
// WriteQuads, because the context's axes and normals are set up for a mode.
void QuadChunk(benchmark::State& state, int mode, bool rotated)
{
    StartEngine();
    const ParticleStorage particles = MakeParticles(kChunk, rotated);
    ParticleRenderData data;
    FillRenderData(particles, data);
    const ParticleRenderContext context = MakeContext(mode);
    DynamicVBO& vbo = Device().GetDynamicVBO();
    for (auto _ : state)
    {
        void* vertices = nullptr;
        void* indices = nullptr;
        // Four vertices are requested for each particle and no indices, since the primitive is a
        // quad.
        vbo.GetChunk(kParticleQuadChannels, uint32_t(kChunk * 4), 0, kPrimitiveQuads, &vertices, &indices);
        ParticleSystemRenderer::WriteQuads(mode, context, particles, data, 0, kChunk,
                                           static_cast<ParticleQuadVertex*>(vertices));
        vbo.ReleaseChunk(uint32_t(kChunk * 4), 0);
        benchmark::DoNotOptimize(vertices);
        // ClobberMemory makes the compiler treat memory as read here, so the vertex writes of each
        // iteration have to be carried out although nothing draws them.
        benchmark::ClobberMemory();
    }
    // Items are particles, so the reported rate can be compared with the copy benchmark's.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kChunk));
}

void BM_BillboardChunk(benchmark::State& state)
{
    QuadChunk(state, ParticleSystemRenderer::kBillboard, false);
}
void BM_RotatedBillboardChunk(benchmark::State& state)
{
    QuadChunk(state, ParticleSystemRenderer::kBillboard, true);
}
void BM_StretchedChunk(benchmark::State& state)
{
    QuadChunk(state, ParticleSystemRenderer::kStretched, false);
}

// This is the floor for the quad benchmarks: the same chunk is lent and returned, but the vertices
// are only copied.
void BM_CopyChunk(benchmark::State& state)
{
    StartEngine();
    std::vector<uint8_t> source(kChunk * 4 * sizeof(ParticleQuadVertex), 1);
    DynamicVBO& vbo = Device().GetDynamicVBO();
    for (auto _ : state)
    {
        void* vertices = nullptr;
        void* indices = nullptr;
        vbo.GetChunk(kParticleQuadChannels, uint32_t(kChunk * 4), 0, kPrimitiveQuads, &vertices, &indices);
        // The copy goes particle by particle, like the quad writer, instead of in one large block.
        // The literal 208 is four vertices of 52 bytes and has to follow any change to
        // ParticleQuadVertex.
        for (size_t i = 0; i < kChunk; ++i)
            std::memcpy(static_cast<uint8_t*>(vertices) + i * 208, source.data() + i * 208, 208);
        vbo.ReleaseChunk(uint32_t(kChunk * 4), 0);
        benchmark::DoNotOptimize(vertices);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kChunk));
}

// The 24-vertex mesh: a cube of four vertices a face.
struct CubeMesh
{
    std::vector<Vector3f> positions;
    std::vector<uint16_t> indices;
    CubeMesh()
    {
        for (int face = 0; face < 6; ++face)
            for (int k = 0; k < 4; ++k)
            {
                // The low two bits of k choose the corner: 0 to 3 give (-0.5, -0.5), (0.5, -0.5),
                // (-0.5, 0.5) and (0.5, 0.5), on the plane z = 0.5.
                Vector3f p(float(k & 1) - 0.5f, float((k >> 1) & 1) - 0.5f, 0.5f);
                // Faces 0 to 2 are the positive sides of x, y and z, and 3 to 5 the negative ones.
                // Face 4 has axis 1 and sign -1, so its corner k = 1 becomes (-0.5, -0.5, 0.5).
                const int axis = face % 3;
                const float sign = face < 3 ? 1.0f : -1.0f;
                positions.push_back(axis == 0   ? Vector3f(sign * p.z, p.x, p.y)
                                    : axis == 1 ? Vector3f(p.y, sign * p.z, p.x)
                                                : Vector3f(p.x, p.y, sign * p.z));
            }
        // Two triangles share the edge between corners 1 and 2, and each face starts four vertices
        // after the last. Face 5 yields 20, 21, 22 and 22, 21, 23; the cube has 36 indices in
        // total.
        for (uint16_t face = 0; face < 6; ++face)
            for (uint16_t k : {0, 1, 2, 2, 1, 3})
                indices.push_back(uint16_t(face * 4 + k));
    }
};

// A thousand copies of 24 vertices make 24,000, which 16-bit indices can still address in a single
// batch.
constexpr size_t kMeshParticles = 1000;

void BM_MeshParticles(benchmark::State& state)
{
    StartEngine();
    static const CubeMesh cube;
    auto* mesh =
        static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    // The index call names submesh 0 and refers to vertices by number, so the positions and the
    // submesh are set before it.
    mesh->SetVertices(cube.positions.data(), cube.positions.size());
    mesh->SetSubMeshCount(1, false);
    mesh->SetIndices(cube.indices.data(), uint32_t(cube.indices.size()), 0, kPrimitiveTriangles, 0x01);
    auto* renderer = static_cast<ParticleSystemRenderer*>(
        Object::CreateByClassID(ClassID::ParticleSystemRenderer, 0, kMemBaseObject, kCreateObjectDefault));
    renderer->SetMesh(0, PPtr<Mesh>(mesh));
    // The caches are rebuilt after the mesh is assigned and before timing starts, which keeps that
    // work out of the loop.
    renderer->RebuildMeshCaches();
    const ParticleStorage particles = MakeParticles(kMeshParticles);
    ParticleRenderData data;
    FillRenderData(particles, data);
    const ParticleRenderContext context = MakeContext(ParticleSystemRenderer::kMesh);
    // Position, colour and one uv set are the same three outputs that the glm loop stores in its
    // Vertex.
    VertexChannelBindings channels;
    channels.Bind(kVertexChannelPosition, 0);
    channels.Bind(kVertexChannelColor, 1);
    channels.Bind(kVertexChannelUV0, 2);
    for (auto _ : state)
    {
        renderer->RenderMeshParticles(context, particles, data, channels);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kMeshParticles));
    // Both objects were created by hand and are destroyed by hand. The renderer goes first because
    // it refers to the mesh.
    DestroySingleObject(renderer);
    DestroySingleObject(mesh);
}

void BM_GlmMeshLoop(benchmark::State& state)
{
    StartEngine();
    static const CubeMesh cube;
    const ParticleStorage particles = MakeParticles(kMeshParticles);
    struct Vertex
    {
        glm::vec3 position;
        uint32_t color;
        glm::vec2 uv;
    };
    // The arrays have exactly the room needed, 24,000 vertices and 36,000 indices, and are written
    // through bare pointers with no bounds check. A change to the loops below must keep these
    // sizes in step.
    std::vector<Vertex> out(kMeshParticles * cube.positions.size());
    std::vector<uint16_t> indices(kMeshParticles * cube.indices.size());
    for (auto _ : state)
    {
        Vertex* v = out.data();
        uint16_t* ix = indices.data();
        uint16_t base = 0;
        for (size_t i = 0; i < kMeshParticles; ++i)
        {
            const Vector3f& p = particles.position[i];
            const Vector3f& a = particles.axisOfRotation[i];
            // Each glm call multiplies on the right, so a vertex is scaled first, then rotated
            // about the particle's axis, then moved to its position. Another order would scale or
            // turn the offset as well.
            glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(p.x, p.y, p.z));
            m = glm::rotate(m, particles.rotation[i], glm::vec3(a.x, a.y, a.z));
            m = glm::scale(m, glm::vec3(particles.size[i]));
            const uint32_t color = particles.color[i].GetPacked();
            for (const Vector3f& q : cube.positions)
            {
                // The fourth component is 1 so that the matrix's translation applies to the point.
                const glm::vec4 t = m * glm::vec4(q.x, q.y, q.z, 1.0f);
                *v++ = Vertex{glm::vec3(t), color, glm::vec2(0.0f)};
            }
            // Indices are shifted by the vertices already written: the third particle has base 48
            // and uses 48 to 71. The last base is 23,976, so the largest index is 23,999 and the
            // 16-bit casts lose nothing.
            for (uint16_t k : cube.indices)
                *ix++ = uint16_t(k + base);
            base = uint16_t(base + cube.positions.size());
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(indices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kMeshParticles));
}

constexpr size_t kSortParticles = 10000;

// This is the same flipped view that MakeContext builds, shared by both sorting benchmarks so that
// they order by the same depth.
Matrix4x4f SortView()
{
    Matrix4x4f view = Matrix4x4f::Identity();
    view.Get(2, 2) = -1.0f;
    return view;
}

void BM_SortInPlace(benchmark::State& state)
{
    StartEngine();
    const ParticleStorage pristine = MakeParticles(kSortParticles);
    ParticleStorage particles = MakeParticles(kSortParticles);
    const Matrix4x4f view = SortView();
    for (auto _ : state)
    {
        state.PauseTiming();
        // SortParticles reorders the store itself, so without this restore the second and later
        // iterations would sort data already in order. The copy is made with the clock stopped,
        // and the std::sort benchmark pauses in the same way, so both carry the same overhead.
        particles.CopyRange(pristine, 0, true, false);
        state.ResumeTiming();
        ParticleSystemRenderer::SortParticles(view, particles, ParticleSystemRenderer::kSortByDistance,
                                              nullptr);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kSortParticles));
}

// Keys as the renderer makes them, std::sort, then every channel gathered into a second store.
void BM_StdSortAndGather(benchmark::State& state)
{
    StartEngine();
    const ParticleStorage pristine = MakeParticles(kSortParticles);
    ParticleStorage particles = MakeParticles(kSortParticles);
    // The target is filled by MakeParticles only to give it the same size and channels; the gather
    // overwrites its values. A separate store is needed because gathering in place would overwrite
    // particles still to be read.
    ParticleStorage sorted = MakeParticles(kSortParticles);
    std::vector<uint64_t> keys(kSortParticles);
    const Matrix4x4f view = SortView();
    for (auto _ : state)
    {
        state.PauseTiming();
        particles.CopyRange(pristine, 0, true, false);
        state.ResumeTiming();
        for (size_t i = 0; i < kSortParticles; ++i)
        {
            const Vector3f& p = particles.position[i];
            // Elements 2, 6 and 10 form the z row of the column-major matrix. The translation is
            // left out, as it is zero in this view. Scaling turns depth into a whole number with
            // fine steps: depth 30 becomes 1,200,000, and the greatest depth of 55 gives
            // 2,200,000, well inside an int32_t.
            const float depth = (view[2] * p.x + view[6] * p.y + view[10] * p.z) * 40000.0f;
            // Flipping the sign bit makes signed depths sort correctly as unsigned numbers: -1
            // becomes 0x7FFFFFFF, below 0 at 0x80000000. The index fills the low half, so equal
            // depths keep their original order and each key says where its particle came from.
            keys[i] = (uint64_t(uint32_t(int32_t(depth)) ^ 0x80000000u) << 32) | i;
        }
        std::sort(keys.begin(), keys.end());
        for (size_t i = 0; i < kSortParticles; ++i)
        {
            // Narrowing to 32 bits drops the depth and leaves the particle's index.
            const size_t from = uint32_t(keys[i]);
            sorted.position[i] = particles.position[from];
            sorted.velocity[i] = particles.velocity[from];
            sorted.animatedVelocity[i] = particles.animatedVelocity[from];
            sorted.axisOfRotation[i] = particles.axisOfRotation[from];
            sorted.rotation[i] = particles.rotation[from];
            sorted.size[i] = particles.size[from];
            sorted.color[i] = particles.color[from];
            sorted.randomSeed[i] = particles.randomSeed[from];
            sorted.lifetime[i] = particles.lifetime[from];
            sorted.startLifetime[i] = particles.startLifetime[from];
        }
        benchmark::DoNotOptimize(sorted.position.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kSortParticles));
}

// Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true for interleaved medians.
BENCHMARK(BM_BillboardChunk);
BENCHMARK(BM_RotatedBillboardChunk);
BENCHMARK(BM_CopyChunk);
BENCHMARK(BM_StretchedChunk);
BENCHMARK(BM_MeshParticles);
BENCHMARK(BM_GlmMeshLoop);
BENCHMARK(BM_SortInPlace);
BENCHMARK(BM_StdSortAndGather);
} // namespace

// The three quad forms are divided by the same copy benchmark, so their ratios can also be
// compared with one another.
KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_BillboardChunk", "BM_CopyChunk", "<= 3"},
                                 {"BM_RotatedBillboardChunk", "BM_CopyChunk", "<= 3"},
                                 {"BM_StretchedChunk", "BM_CopyChunk", "<= 3"},
                                 {"BM_MeshParticles", "BM_GlmMeshLoop", "<= 1.5"},
                                 {"BM_SortInPlace", "BM_StdSortAndGather", "<= 1.5"})
