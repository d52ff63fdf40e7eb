// Per-frame skinning of one renderer: RunSkinJob on 10,000 vertices of position, normal and tangent with
// 4 bones per vertex, through the packed vector kernels, beside the plain scalar kernel on the same data;
// with 3 active blend shapes; and split into chunks (no blend shapes) on 1 and 2 threads (the caller alone, the caller and
// one worker). Goals: the vector kernels at least 2x the scalar kernel (ratio <= 0.5), 2 threads at least
// 1.6x one (ratio <= 0.625). Times are per iteration; divide by 10,000 for ns per vertex.
//
// The static-batch combine benchmark (100 meshes of 1,000 vertices beside a memcpy of their vertex bytes)
// belongs in the section marked below.

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Camera/Renderers/SkinJob.h"
#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Math/SkinKernels.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

namespace
{
constexpr int kVertices = 10000;
constexpr int kBones = 32;
constexpr int kStride = 40;
constexpr int kChunks = 8;

struct SkinScene
{
    std::vector<float> source;
    std::vector<float> out;
    std::vector<BoneInfluence> influences;
    std::vector<Matrix4x4f> bones;
    BlendShapeData shapes;
    float weights[3] = {30.0f, 60.0f, 90.0f};

    SkinScene() : source(size_t(kVertices) * 10), out(source.size()), influences(kVertices), bones(kBones)
    {
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f), weight(0.0f, 0.5f);
        std::uniform_int_distribution<int> bone(0, kBones - 1);
        for (float& f : source)
            f = value(rng);
        for (Matrix4x4f& m : bones)
            for (float& f : m.m_Data)
                f = value(rng);
        for (BoneInfluence& b : influences)
            for (int k = 0; k < 4; ++k)
            {
                b.weight[k] = weight(rng);
                b.boneIndex[k] = bone(rng);
            }
        // Three channels of one frame, each moving a tenth of the vertices.
        for (int c = 0; c < 3; ++c)
        {
            MeshBlendShapeChannel channel;
            channel.frameIndex = c;
            channel.frameCount = 1;
            shapes.channels.push_back(channel);
            MeshBlendShape shape;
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
        SkinJob job = scene.Job(0, kVertices, false);
        RunSkinJob(job);
        benchmark::DoNotOptimize(scene.out.data());
    }
}

void BM_SkinJobScalarKernel(benchmark::State& state)
{
    SkinScene& scene = Scene();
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

void* RunChunk(void* userData)
{
    RunSkinJob(*static_cast<SkinJob*>(userData));
    return nullptr;
}

// The vertices in kChunks jobs of one group; workers 0 = the caller alone.
void RunChunked(benchmark::State& state, int workers)
{
    SkinScene& scene = Scene();
    JobScheduler scheduler(workers, JobScheduler::kDefaultGroupCount, -1);
    SkinJob jobs[kChunks];
    for (auto _ : state)
    {
        const int group = scheduler.BeginGroup(kChunks);
        for (int c = 0; c < kChunks; ++c)
        {
            jobs[c] = scene.Job(c * (kVertices / kChunks), kVertices / kChunks, false);
            if (!scheduler.SubmitJob(group, RunChunk, &jobs[c], nullptr))
                RunChunk(&jobs[c]);
        }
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
BENCHMARK(BM_SkinJobScalarKernel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SkinJobBlendShapes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SkinJobOneThread)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SkinJobTwoThreads)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Static-batch combine --------------------------------------------------------------------------------------
// (the combine of 100 meshes of 1,000 vertices and its memcpy peer go here)

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_SkinJobVectorKernels", "BM_SkinJobScalarKernel", "<= 0.5"},
                                 {"BM_SkinJobTwoThreads", "BM_SkinJobOneThread", "<= 0.625"});
