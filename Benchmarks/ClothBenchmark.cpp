// The cloth pass before rendering: PhysicsManager::BeforeRender over four cloth scenes of one cloth of
// 32 x 32 = 1,024 particles each, with its jobs on 1 thread (the caller alone) and on 4 (the caller and
// three workers), beside the same four kit scenes stepped one after another with plain kit calls
// (Simulate, FlushStream, FetchResults) and no pass. Goals: 4 threads at least 2x one (ratio <= 0.5, on a
// machine with at least four cores); the pass on one thread within 1.2x the plain steps (ratio <= 1.2).
// Times are per frame. Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true for
// interleaved medians.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Platform/PhysicsKit/Cloth.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Physics/MemoryStream.h"
#include "Runtime/Physics/Tests/PhysicsEngineStart.h"

namespace
{
constexpr int kSide = 32;
constexpr int kScenes = 4;
constexpr float kFrame = 0.02f;
constexpr float kNominalStep = 0.02f;

// A hanging grid cloth with its receive buffers.
struct KitCloth
{
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<uint16_t> indices;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    PhysicsKit::Cloth* cloth = nullptr;
};

std::unique_ptr<KitCloth> MakeKitCloth(PhysicsKit::Scene& scene, float x)
{
    auto out = std::make_unique<KitCloth>();
    std::vector<Vector3f> points;
    for (int j = 0; j < kSide; ++j)
        for (int i = 0; i < kSide; ++i)
            points.push_back(Vector3f(x + 0.05f * float(i), -0.05f * float(j), 0.0f));
    std::vector<uint16_t> triangles;
    for (int j = 0; j + 1 < kSide; ++j)
        for (int i = 0; i + 1 < kSide; ++i)
        {
            const uint16_t a = uint16_t(j * kSide + i), b = uint16_t(a + 1), c = uint16_t(a + kSide),
                           d = uint16_t(c + 1);
            triangles.insert(triangles.end(), {a, c, b, b, c, d});
        }
    PhysicsKit::ClothMeshDesc meshDesc;
    meshDesc.numVertices = uint32_t(points.size());
    meshDesc.numTriangles = uint32_t(triangles.size() / 3);
    meshDesc.triangleStrideBytes = 6;
    meshDesc.points = points.data();
    meshDesc.triangles = triangles.data();
    meshDesc.flags = PhysicsKit::kClothMesh16BitIndices;
    MemoryStream stream(0);
    if (!PhysicsKit::CookClothMesh(meshDesc, stream))
        return nullptr;
    PhysicsKit::ClothDesc desc;
    desc.clothMesh = GetPhysicsSDK()->CreateClothMesh(stream);
    out->positions.assign(points.size(), Vector3f());
    out->normals.assign(points.size(), Vector3f());
    out->indices.assign(triangles.size(), 0);
    desc.meshData.verticesPosBegin = out->positions.data();
    desc.meshData.verticesNormalBegin = out->normals.data();
    desc.meshData.verticesPosByteStride = desc.meshData.verticesNormalByteStride = 12;
    desc.meshData.maxVertices = uint32_t(points.size());
    desc.meshData.numVerticesPtr = &out->vertexCount;
    desc.meshData.indicesBegin = out->indices.data();
    desc.meshData.indicesByteStride = 2;
    desc.meshData.maxIndices = uint32_t(triangles.size());
    desc.meshData.numIndicesPtr = &out->indexCount;
    desc.meshData.flags = PhysicsKit::kMeshData16BitIndices;
    desc.flags = PhysicsKit::kClothGravity | PhysicsKit::kClothDisableCollision;
    out->cloth = scene.CreateCloth(desc);
    return out->cloth != nullptr ? std::move(out) : nullptr;
}

void ReleaseKitCloth(KitCloth& kit)
{
    PhysicsKit::ClothMesh& mesh = kit.cloth->GetClothMesh();
    kit.cloth->GetScene().ReleaseCloth(*kit.cloth);
    GetPhysicsSDK()->ReleaseClothMesh(mesh);
}

// Four pool scenes of one cloth each, and frames of kFrame seconds.
struct ClothScenes
{
    std::vector<std::unique_ptr<KitCloth>> cloths;
    bool ok = true;

    ClothScenes()
    {
        physicstest::StartPhysicsEngineOnce();
        TimeManager& time = GetTimeManager();
        time.Update();
        time.SetFixedDeltaTime(kFrame);
        time.SetTimeScale(kFrame / kNominalStep);
        time.RequestNominalStep();
        time.Update();
        ReleaseClothScenes(false);
        GetClothScenes().assign(kScenes, nullptr);
        for (int i = 0; i < kScenes; ++i)
        {
            PhysicsKit::Scene* scene = PickClothScene();
            cloths.push_back(scene != nullptr ? MakeKitCloth(*scene, float(i) * 2.0f) : nullptr);
            ok = ok && cloths.back() != nullptr;
        }
    }
    ~ClothScenes()
    {
        for (auto& kit : cloths)
            if (kit != nullptr)
                ReleaseKitCloth(*kit);
        ReleaseClothScenes(false);
    }
};

void RunClothPass(benchmark::State& state, int threads)
{
    ClothScenes scenes;
    if (!scenes.ok)
    {
        state.SkipWithError("cloth creation failed");
        return;
    }
    JobScheduler scheduler(threads - 1, JobScheduler::kDefaultGroupCount, -1);
    PhysicsManager& manager = *GetPhysicsManager();
    manager.SetClothJobScheduler(&scheduler);
    for (auto _ : state)
        manager.BeforeRender();
    manager.SetClothJobScheduler(nullptr);
    benchmark::DoNotOptimize(scenes.cloths[0]->positions.data());
}
void BM_ClothPassOneThread(benchmark::State& state)
{
    RunClothPass(state, 1);
}
BENCHMARK(BM_ClothPassOneThread)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_ClothPassFourThreads(benchmark::State& state)
{
    RunClothPass(state, 4);
}
BENCHMARK(BM_ClothPassFourThreads)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The peer: the same kit scenes stepped one after another, with the kit's own calls only.
void BM_PlainClothSteps(benchmark::State& state)
{
    ClothScenes scenes;
    if (!scenes.ok)
    {
        state.SkipWithError("cloth creation failed");
        return;
    }
    std::vector<PhysicsKit::Scene*> pool = GetClothScenes();
    for (auto _ : state)
        for (PhysicsKit::Scene* scene : pool)
        {
            scene->Simulate(kFrame);
            scene->FlushStream();
            scene->FetchResults(PhysicsKit::SimulationStatus::kRigidBodyFinished, true);
        }
    benchmark::DoNotOptimize(scenes.cloths[0]->positions.data());
}
BENCHMARK(BM_PlainClothSteps)->UseRealTime()->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    const int result = BenchmarkRatios::Main(argc, argv,
                                             {{"BM_ClothPassFourThreads", "BM_ClothPassOneThread", "<= 0.5"},
                                              {"BM_ClothPassOneThread", "BM_PlainClothSteps", "<= 1.2"}});
    std::printf("goals: 4 threads / 1 thread <= 0.5 (at least four cores); pass / plain steps <= 1.2\n");
    return result;
}
