// Per-frame skinning of one renderer: RunSkinJob on 10,000 vertices of position, normal and tangent with
// 4 bones per vertex, through the packed vector kernels (the form the processor runs best, and the 4-lane
// form of processors without AVX2), beside the plain scalar kernel on the same data;
// with 3 active blend shapes; and split into chunks (no blend shapes) on 1 and 2 threads (the caller
// alone, the caller and one worker). Goals: the vector kernels at least 2x the scalar kernel (ratio <= 0.5), 2 threads at least
// 1.6x one (ratio <= 0.625). Times are per iteration; divide by 10,000 for ns per vertex.
//
// The static combine: 100 meshes of 1,024 vertices (positions, normals, tangents, UV0, colours; 1,922
// triangles each), each under its own rotation and translation, merged into combined meshes as the
// static batching utility does (two groups of 50, since one combined mesh holds at most 65,535
// vertices) beside a memcpy of the same vertex bytes into a block of the combined size:
// CombineStaticVertices (layout, transforms, normal matrices), CombineStaticVerticesAndIndices (plus one
// sub-mesh per source), CombineMemcpyVertexBytes (the peer).
// Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true for interleaved medians.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Camera/Renderers/SkinJob.h"
#include "Runtime/Camera/Renderers/StaticBatching.h"
#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Math/SkinKernels.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"

namespace
{
// The sizes depend on each other. One vertex is 40 bytes, ten floats: position at 0, normal at 12,
// four-float tangent at 24. The vertex count divides evenly by the 8 chunks (1,250 each) and by 10
// (1,000 deltas per blend shape); with a count that 8 does not divide, the chunked runs would
// leave the last vertices out and do less work than the unsplit ones.
constexpr int kVertices = 10000;
constexpr int kBones = 32;
constexpr int kStride = 40;
constexpr int kChunks = 8;

// Input and output shared by the skinning benchmarks. Jobs hold raw pointers into these vectors,
// so nothing may resize them once a job has been made.
struct SkinScene
{
    std::vector<float> source;
    // Sized from source in the constructor's initialiser list. Members are initialised in
    // declaration order, so this has to stay below source.
    std::vector<float> out;
    std::vector<BoneInfluence> influences;
    std::vector<Matrix4x4f> bones;
    BlendShapeData shapes;
    float weights[3] = {30.0f, 60.0f, 90.0f};

    // Ten floats per vertex give 100,000 floats, which is 10,000 strides of 40 bytes.
    SkinScene() : source(size_t(kVertices) * 10), out(source.size()), influences(kVertices), bones(kBones)
    {
        // A fixed seed gives each kernel and each run of the program the same numbers, so
        // differences in time come from the code and not from the data.
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f), weight(0.0f, 0.5f);
        std::uniform_int_distribution<int> bone(0, kBones - 1);
        for (float& f : source)
            f = value(rng);
        // The matrices are plain random numbers and not a pose. The results are never looked at,
        // so the skinned positions need no meaning.
        for (Matrix4x4f& m : bones)
            for (float& f : m.m_Data)
                f = value(rng);
        for (BoneInfluence& b : influences)
            for (int k = 0; k < 4; ++k)
            {
                // Weights are not normalised: each lies in 0 to 0.5, so four of them can sum to
                // anything from 0 to just under 2.
                b.weight[k] = weight(rng);
                b.boneIndex[k] = bone(rng);
            }
        // Three channels of one frame, each moving a tenth of the vertices.
        for (int c = 0; c < 3; ++c)
        {
            MeshBlendShapeChannel channel;
            // Channel c owns exactly one frame, so its frame index is also its index in
            // shapes.shapes and in fullWeights. The three arrays have to grow together.
            channel.frameIndex = c;
            channel.frameCount = 1;
            shapes.channels.push_back(channel);
            MeshBlendShape shape;
            // Taken before this shape's deltas are appended, so it is the index of the first one:
            // 0, 1000 and 2000 for the three shapes.
            shape.firstVertex = uint32_t(shapes.vertices.size());
            shape.vertexCount = kVertices / 10;
            shape.hasNormals = shape.hasTangents = true;
            shapes.shapes.push_back(shape);
            shapes.fullWeights.push_back(100.0f);
            for (int v = 0; v < kVertices / 10; ++v)
            {
                BlendShapeVertex delta;
                delta.vertex = Vector3f(value(rng), value(rng), value(rng));
                delta.normal = Vector3f(value(rng), value(rng), value(rng));
                delta.tangent = Vector3f(value(rng), value(rng), value(rng));
                // Each shape touches every tenth vertex, shifted by its channel: 0, 10, ... 9990
                // for the first, 1, 11, ... 9991 for the second, 2, 12, ... 9992 for the third.
                // Indices rise within a shape, and no vertex is moved by two shapes.
                delta.index = uint32_t(v * 10 + c);
                shapes.vertices.push_back(delta);
            }
        }
    }

    // A job over vertices [first, first + count).
    SkinJob Job(int first, int count, bool blendShapes)
    {
        SkinJob job;
        job.bonesPerVertex = 4;
        job.boneCount = kBones;
        job.cachedPose = bones.data();
        job.influences = influences.data() + first;
        job.inVertices = reinterpret_cast<const uint8_t*>(source.data()) + size_t(first) * kStride;
        job.outVertices = reinterpret_cast<uint8_t*>(out.data()) + size_t(first) * kStride;
        job.inStride = job.outStride = kStride;
        job.normalOffset = 12;
        job.tangentOffset = 24;
        job.skinNormals = job.skinTangents = 1;
        job.vertexCount = count;
        if (blendShapes)
        {
            job.blendShapes = &shapes;
            job.blendShapeWeights = weights;
            job.blendShapeCount = 3;
        }
        return job;
    }
};

// Built on the first call and then shared, so the skinning benchmarks read the same input and
// write over the same output.
SkinScene& Scene()
{
    // Channel names are constant strings: the shared table comes first.
    static const bool strings = (InitializeCommonStringTable(), true);
    (void)strings;
    static SkinScene scene;
    return scene;
}

void BM_SkinJobVectorKernels(benchmark::State& state)
{
    SkinScene& scene = Scene();
    for (auto _ : state)
    {
        // The job is rebuilt in each iteration, so its few assignments are timed too; beside
        // 10,000 vertices they hardly count.
        SkinJob job = scene.Job(0, kVertices, false);
        RunSkinJob(job);
        benchmark::DoNotOptimize(scene.out.data());
    }
}

// The same job on the 4-lane (SSE) form of the vector kernels, the form processors without AVX2 run.
void BM_SkinJobSseKernels(benchmark::State& state)
{
    SkinScene& scene = Scene();
    // The kernel form is a program-wide setting. It is saved here and put back after the loop,
    // otherwise benchmarks that run later, in interleaved repetitions above all, would measure the
    // 4-lane form under another name.
    const SkinKernelForm chosen = GetSkinKernelForm();
    SetSkinKernelForm(kSkinKernelSse);
    for (auto _ : state)
    {
        SkinJob job = scene.Job(0, kVertices, false);
        RunSkinJob(job);
        benchmark::DoNotOptimize(scene.out.data());
    }
    SetSkinKernelForm(chosen);
}

void BM_SkinJobScalarKernel(benchmark::State& state)
{
    SkinScene& scene = Scene();
    // Calls the scalar kernel directly instead of through RunSkinJob, so the stream repeats by
    // hand the layout that Job sets: same stride, same offsets, same 4 bones with normals and
    // tangents on. A change to one has to be made in the other, or the ratio compares different
    // work.
    SkinStream stream;
    stream.in = reinterpret_cast<const uint8_t*>(scene.source.data());
    stream.out = reinterpret_cast<uint8_t*>(scene.out.data());
    stream.inStride = stream.outStride = kStride;
    stream.normalOffset = 12;
    stream.tangentOffset = 24;
    stream.vertexCount = kVertices;
    for (auto _ : state)
    {
        SkinVerticesPlain(4, true, true, scene.bones.data(), scene.influences.data(), stream);
        benchmark::DoNotOptimize(scene.out.data());
    }
}

void BM_SkinJobBlendShapes(benchmark::State& state)
{
    SkinScene& scene = Scene();
    for (auto _ : state)
    {
        SkinJob job = scene.Job(0, kVertices, true);
        RunSkinJob(job);
        benchmark::DoNotOptimize(scene.out.data());
    }
}

// Adapts RunSkinJob to the scheduler's callback signature. The pointer must lead to a SkinJob that
// stays alive and unchanged until its group has been waited for.
void* RunChunk(void* userData)
{
    RunSkinJob(*static_cast<SkinJob*>(userData));
    return nullptr;
}

// The vertices in kChunks jobs of one group; workers 0 = the caller alone.
void RunChunked(benchmark::State& state, int workers)
{
    SkinScene& scene = Scene();
    // Made before the timed loop, so starting the worker is not part of the measurement.
    JobScheduler scheduler(workers, JobScheduler::kDefaultGroupCount, -1);
    SkinJob jobs[kChunks];
    for (auto _ : state)
    {
        const int group = scheduler.BeginGroup(kChunks);
        for (int c = 0; c < kChunks; ++c)
        {
            // Chunk c starts at vertex c * 1250, so chunk 7 covers 8750 to 9999. The output ranges
            // do not overlap and the inputs are only read, which lets chunks run at the same time
            // without a lock.
            jobs[c] = scene.Job(c * (kVertices / kChunks), kVertices / kChunks, false);
            // When the scheduler does not take the job, the caller runs the chunk itself, so each
            // iteration skins the full 10,000 vertices either way.
            if (!scheduler.SubmitJob(group, RunChunk, &jobs[c], nullptr))
                RunChunk(&jobs[c]);
        }
        // The wait has to come before the next iteration, which overwrites the jobs array and the
        // output while a worker could still be using them.
        scheduler.WaitForGroup(group);
        benchmark::DoNotOptimize(scene.out.data());
    }
}

void BM_SkinJobOneThread(benchmark::State& state)
{
    RunChunked(state, 0);
}

void BM_SkinJobTwoThreads(benchmark::State& state)
{
    RunChunked(state, 1);
}
} // namespace

BENCHMARK(BM_SkinJobVectorKernels)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SkinJobSseKernels)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SkinJobScalarKernel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SkinJobBlendShapes)->Unit(benchmark::kMicrosecond);
// Wall time is needed for the two threaded runs: by default the library compares the main thread's
// CPU time, which leaves out what the worker does.
BENCHMARK(BM_SkinJobOneThread)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SkinJobTwoThreads)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Static-batch combine --------------------------------------------------------------------------------------
namespace
{
// The group size must divide the mesh count, since the groups and output meshes number 100 / 50 =
// 2 and are indexed by i / 50. A group holds 50 * 1,024 = 51,200 vertices; 63 meshes would still
// fit the limit, 64 would give 65,536 and pass it by one.
constexpr int kCombineMeshCount = 100;
constexpr int kCombineGroupSize = 50;
constexpr uint32_t kCombineGridSide = 32; // 32 x 32 = 1,024 vertices

// The same source meshes are listed twice: flat for the memcpy peer, and by group with transforms
// for the merge.
struct CombineScene
{
    std::vector<Mesh*> meshes;
    std::vector<std::vector<MeshCombineEntry>> groups;
    Mesh* out[kCombineMeshCount / kCombineGroupSize] = {};
    size_t vertexBytes = 0;
};

// The seed shifts the height wave and sets the blue channel, so meshes differ in content but share
// vertex count, channels and topology.
Mesh* CombineMakeSourceMesh(int seed)
{
    auto* mesh =
        static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    std::vector<Vector3f> positions, normals;
    std::vector<Vector4f> tangents;
    std::vector<Vector2f> uvs;
    std::vector<ColorRGBA32> colours;
    for (uint32_t y = 0; y < kCombineGridSide; ++y)
        for (uint32_t x = 0; x < kCombineGridSide; ++x)
        {
            const float h = std::sin(float(x + uint32_t(seed)) * 0.3f) * std::cos(float(y) * 0.2f);
            positions.push_back(Vector3f(float(x), h, float(y)));
            normals.push_back(Normalize(Vector3f(-h * 0.3f, 1.0f, 0.1f)));
            tangents.push_back(Vector4f(1.0f, 0.0f, 0.0f, 1.0f));
            uvs.push_back(Vector2f(float(x) / 31.0f, float(y) / 31.0f));
            colours.push_back(ColorRGBA32(uint8_t(x * 8), uint8_t(y * 8), uint8_t(seed), 255));
        }
    std::vector<uint32_t> triangles;
    for (uint32_t y = 0; y + 1 < kCombineGridSide; ++y)
        for (uint32_t x = 0; x + 1 < kCombineGridSide; ++x)
        {
            // Two triangles per grid cell. For the first cell a, b, c, d are 0, 1, 32, 33, giving
            // (0, 32, 1) and (1, 32, 33). The loops stop one short of the side, so c and d stay
            // inside the grid: 31 * 31 * 2 = 1,922 triangles.
            const uint32_t a = y * kCombineGridSide + x, b = a + 1, c = a + kCombineGridSide, d = c + 1;
            triangles.insert(triangles.end(), {a, c, b, b, c, d});
        }
    mesh->SetVertices(positions.data(), positions.size());
    mesh->SetNormals(normals.data(), normals.size());
    mesh->SetTangents(tangents.data(), tangents.size());
    mesh->SetUv(0, uvs.data(), uvs.size());
    mesh->SetColors32(colours.data(), colours.size());
    mesh->SetTriangles(triangles.data(), uint32_t(triangles.size()), 0);
    return mesh;
}

CombineScene& CombineGetScene()
{
    // Static because SetGfxDevice receives its address. It is declared before the scene, so it is
    // also destroyed after it.
    static NullGfxDevice s_Device;
    static CombineScene s_Scene = []
    {
        // Runs once, in this order: the object model and the classes are set up and the device is
        // installed before the first CreateByClassID asks for a mesh.
        objectmodeltest::StartObjectModel();
        RegisterGraphicsClasses();
        RunClassRegisterCallbacks();
        SetGfxDevice(&s_Device);
        CombineScene scene;
        scene.groups.resize(kCombineMeshCount / kCombineGroupSize);
        uint32_t offset = 0;
        for (int i = 0; i < kCombineMeshCount; ++i)
        {
            Mesh* mesh = CombineMakeSourceMesh(i);
            scene.meshes.push_back(mesh);
            scene.vertexBytes += mesh->GetVertexData().GetDataSize();
            std::vector<MeshCombineEntry>& group = scene.groups[size_t(i / kCombineGroupSize)];
            // Offsets count within one combined mesh, so they restart with each group: mesh 49
            // starts at vertex 50,176, mesh 50 at 0, mesh 51 at 1,024.
            if (group.empty())
                offset = 0;
            MeshCombineEntry entry;
            entry.mesh = mesh;
            const Quaternionf rotation = EulerToQuaternion(Vector3f(0.1f * float(i), 0.37f * float(i), 0.0f));
            entry.transform.SetTR(Vector3f(float(i % 10) * 40.0f, 0.0f, float(i / 10) * 40.0f), rotation);
            entry.vertexOffset = int(offset);
            offset += mesh->GetVertexCount();
            group.push_back(entry);
        }
        // The combined meshes are created once and refilled by each iteration, so creating the
        // objects is not timed.
        for (Mesh*& out : scene.out)
            out = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        return scene;
    }();
    return s_Scene;
}

void CombineStaticVertices(benchmark::State& state)
{
    CombineScene& scene = CombineGetScene();
    for (auto _ : state)
    {
        for (size_t g = 0; g < scene.groups.size(); ++g)
            MergeMeshVertices(scene.groups[g], "Combined Mesh", *scene.out[g], true);
        benchmark::ClobberMemory();
    }
    // Counts source bytes, the same number the memcpy peer reports, so the bytes per second of the
    // two can be compared directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(scene.vertexBytes));
}
BENCHMARK(CombineStaticVertices)->Unit(benchmark::kMicrosecond);

void CombineStaticVerticesAndIndices(benchmark::State& state)
{
    CombineScene& scene = CombineGetScene();
    for (auto _ : state)
    {
        for (size_t g = 0; g < scene.groups.size(); ++g)
        {
            // The index merge works on the mesh that the vertex merge has just filled, so the pair
            // stays in this order within each group.
            MergeMeshVertices(scene.groups[g], "Combined Mesh", *scene.out[g], true);
            MergeMeshIndices(scene.groups[g], *scene.out[g], false, true);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(scene.vertexBytes));
}
BENCHMARK(CombineStaticVerticesAndIndices)->Unit(benchmark::kMicrosecond);

void CombineMemcpyVertexBytes(benchmark::State& state)
{
    CombineScene& scene = CombineGetScene();
    // Allocated and zeroed before the loop, so neither the allocation nor the first touch of its
    // pages is timed. The copies end exactly at its end, since vertexBytes is the sum of the same
    // sizes.
    std::vector<uint8_t> target(scene.vertexBytes);
    for (auto _ : state)
    {
        size_t at = 0;
        for (const Mesh* mesh : scene.meshes)
        {
            const VertexData& data = mesh->GetVertexData();
            std::memcpy(target.data() + at, data.GetDataPtr(), data.GetDataSize());
            at += data.GetDataSize();
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(scene.vertexBytes));
}
BENCHMARK(CombineMemcpyVertexBytes)->Unit(benchmark::kMicrosecond);
} // namespace

// Each entry divides the first benchmark's time by the second's; the third string, where given, is
// the goal. The names have to match the benchmark functions above.
KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_SkinJobVectorKernels", "BM_SkinJobScalarKernel", "<= 0.5"},
                                 {"BM_SkinJobSseKernels", "BM_SkinJobScalarKernel"},
                                 {"BM_SkinJobTwoThreads", "BM_SkinJobOneThread", "<= 0.625"},
                                 {"CombineStaticVertices", "CombineMemcpyVertexBytes"},
                                 {"CombineStaticVerticesAndIndices", "CombineMemcpyVertexBytes"});
