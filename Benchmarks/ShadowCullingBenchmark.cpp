// Per-frame culling work beside plain loops over the same data.
//
// LOD selection: CalculateLODMasks for 10 000 groups of three levels spread around a perspective camera,
// beside a plain loop that computes each group's squared distance and compares it against the same
// thresholds (the same masks and fades, no record indirection). The ratio shows what the manager's record
// layout and general form (bias, maximum level, fade band) cost per group.
//
// Intermediate renderers: 10 000 mesh renderers added to the scene-wide list and the list emptied, as one
// frame of terrain or canvas draws, beside the same renderers constructed, initialised, listed and
// destroyed with the general allocator's new and delete for their blocks. Everything but the block
// allocation is the same code, so the ratio is the pool against the general allocator.
//
// Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true for interleaved medians.

#include <benchmark/benchmark.h>

#include <cmath>
#include <new>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/CameraEngineStart.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/LOD/LODGroup.h"
#include "Runtime/Camera/LOD/LODGroupManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

namespace
{
// LOD selection ------------------------------------------------------------------------------------------

constexpr int kLODGroupCount = 10000;
const float kLODHeights[3] = {0.6f, 0.3f, 0.1f};

// 10 000 groups of size 1..3 scattered within 35 units of a camera at the origin; one group object
// stands behind every record (the selection reads only the records).
struct LODScene
{
    LODScene()
    {
        if (StartCameraEngineOnce())
            CreateRendererScene();
        group = static_cast<LODGroup*>(
            Object::CreateByClassID(ClassID::LODGroup, 0, kMemBaseObject, kCreateObjectDefault));
        group->GetLODs().clear();
        for (float height : kLODHeights)
            group->GetLODs().push_back().screenRelativeHeight = height;
        uint32_t seed = 777u;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / float(1u << 24);
        };
        for (int i = 0; i < kLODGroupCount; ++i)
        {
            const Vector3f point((next() - 0.5f) * 50.0f, (next() - 0.5f) * 20.0f, (next() - 0.5f) * 50.0f);
            const float size = 1.0f + 2.0f * next();
            manager.AddLODGroup(*group, point, size);
            px.push_back(point.x);
            py.push_back(point.y);
            pz.push_back(point.z);
            for (int level = 0; level < 3; ++level)
            {
                const float d = size / kLODHeights[level];
                thresholdSqr[level].push_back(d * d);
            }
        }
        parameters.cameraPosition = Vector3f(0, 0, 0);
        parameters.fieldOfView = 60.0f;
        masks.assign(size_t(manager.GetRecordCount()), 0);
        fades.assign(size_t(manager.GetRecordCount()), 0.0f);
        plainMasks.assign(size_t(kLODGroupCount), 0);
        plainFades.assign(size_t(kLODGroupCount), 0.0f);
    }

    LODGroupManager manager;
    LODGroup* group = nullptr;
    LODParameters parameters;
    std::vector<float> px, py, pz;
    std::vector<float> thresholdSqr[3];
    std::vector<uint8_t> masks, plainMasks;
    std::vector<float> fades, plainFades;
};

LODScene& LODSceneOnce()
{
    static LODScene s_Scene;
    return s_Scene;
}

void BM_LODCalculateLODMasks(benchmark::State& state)
{
    LODScene& scene = LODSceneOnce();
    for (auto _ : state)
    {
        scene.manager.CalculateLODMasks(scene.parameters, scene.masks.data(), scene.fades.data());
        benchmark::DoNotOptimize(scene.masks.data());
        benchmark::ClobberMemory();
    }
    int drawn = 0;
    for (uint8_t mask : scene.masks)
        drawn += mask != 0 ? 1 : 0;
    state.counters["drawn %"] = 100.0 * drawn / double(kLODGroupCount);
    state.SetItemsProcessed(int64_t(state.iterations()) * kLODGroupCount);
}
BENCHMARK(BM_LODCalculateLODMasks)->Unit(benchmark::kMicrosecond);

// The same selection as a plain loop: squared distance times the squared view size against each level's
// squared threshold, the first level that holds wins.
void BM_LODPlainDistanceThresholds(benchmark::State& state)
{
    LODScene& scene = LODSceneOnce();
    const float size = 2.0f * std::tan(60.0f * float(M_PI) / 360.0f);
    const float sizeSqr = size * size;
    const Vector3f camera = scene.parameters.cameraPosition;
    for (auto _ : state)
    {
        for (size_t i = 0; i < size_t(kLODGroupCount); ++i)
        {
            const float dx = scene.px[i] - camera.x, dy = scene.py[i] - camera.y, dz = scene.pz[i] - camera.z;
            const float h = sizeSqr * (dx * dx + dy * dy + dz * dz);
            uint8_t mask = 0;
            if (h < scene.thresholdSqr[0][i])
                mask = 1;
            else if (h < scene.thresholdSqr[1][i])
                mask = 2;
            else if (h < scene.thresholdSqr[2][i])
                mask = 4;
            scene.plainMasks[i] = mask;
            scene.plainFades[i] = mask != 0 ? 1.0f : 0.0f;
        }
        benchmark::DoNotOptimize(scene.plainMasks.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kLODGroupCount);
}
BENCHMARK(BM_LODPlainDistanceThresholds)->Unit(benchmark::kMicrosecond);

// Intermediate renderers -------------------------------------------------------------------------------

constexpr int kIntermediateCount = 10000;

struct IntermediateScene
{
    IntermediateScene()
    {
        if (StartCameraEngineOnce())
            CreateRendererScene();
        CreateIntermediateRendererPools();
        mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        const uint32_t triangle[3] = {0, 1, 2};
        mesh->SetVertices(positions, 3);
        mesh->SetTriangles(triangle, 3, 0);
        mesh->RecalculateBounds();
        for (int i = 0; i < kIntermediateCount; ++i)
        {
            Matrix4x4f m;
            m.SetIdentity();
            m(0, 3) = float(i % 100);
            m(2, 3) = float(i / 100);
            matrices.push_back(m);
        }
    }

    Mesh* mesh = nullptr;
    std::vector<Matrix4x4f> matrices;
};

IntermediateScene& IntermediateSceneOnce()
{
    static IntermediateScene s_Scene;
    return s_Scene;
}

void BM_IntermediateAddAndClearPooled(benchmark::State& state)
{
    IntermediateScene& scene = IntermediateSceneOnce();
    IntermediateRenderers& list = GetRendererScene().GetIntermediateRenderers();
    for (auto _ : state)
    {
        for (const Matrix4x4f& m : scene.matrices)
            AddMeshIntermediateRendererWithBounds(m, scene.mesh, scene.mesh->GetLocalAABB(), PPtr<Kavra::Material>(),
                                                  0, true, true, 0, nullptr);
        benchmark::DoNotOptimize(list.GetNodes());
        GetRendererScene().ClearIntermediateRenderers();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kIntermediateCount);
}
BENCHMARK(BM_IntermediateAddAndClearPooled)->Unit(benchmark::kMicrosecond);

// The same renderers in blocks from the general allocator: constructed in place, initialised, listed,
// destroyed and their blocks deleted.
void BM_IntermediateAddAndClearNewDelete(benchmark::State& state)
{
    IntermediateScene& scene = IntermediateSceneOnce();
    IntermediateRenderers list;
    std::vector<MeshIntermediateRenderer*> made;
    made.reserve(size_t(kIntermediateCount));
    for (auto _ : state)
    {
        for (const Matrix4x4f& m : scene.matrices)
        {
            void* block = ::operator new(size_t(kIntermediateRendererBlockSize));
            auto* renderer = ::new (block) MeshIntermediateRenderer();
            renderer->Initialize(m, scene.mesh, scene.mesh->GetLocalAABB(), PPtr<Kavra::Material>(), 0, true, true,
                                 0);
            list.nodes.push_back(SceneNode{renderer, 0, -1, 0, 0, 0, 0, 0});
            AABB world;
            renderer->GetWorldAABB(world);
            list.bounds.push_back(world);
            made.push_back(renderer);
        }
        benchmark::DoNotOptimize(list.GetNodes());
        for (MeshIntermediateRenderer* renderer : made)
        {
            renderer->~MeshIntermediateRenderer();
            ::operator delete(static_cast<void*>(renderer));
        }
        made.clear();
        list.nodes.resize(0);
        list.bounds.resize(0);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kIntermediateCount);
}
BENCHMARK(BM_IntermediateAddAndClearNewDelete)->Unit(benchmark::kMicrosecond);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_LODCalculateLODMasks", "BM_LODPlainDistanceThresholds"},
                                 {"BM_IntermediateAddAndClearPooled", "BM_IntermediateAddAndClearNewDelete"});
