// Per-frame culling work beside plain loops over the same data.
//
// Shadow-caster culling: CullShadowCasters of a directional light over 10k renderers (the caster volume of
// the camera's shadow frustum, the frustum culling with its per-node filter, then the caster test) beside a
// flat loop testing the same boxes, stored as structure of arrays, against the same planes. Goal: caster
// culling within 1.5x of the flat loop.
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
#include <memory>
#include <new>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/CameraEngineStart.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Culling/Culling.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/LOD/LODGroup.h"
#include "Runtime/Camera/LOD/LODGroupManager.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/Shadows/ShadowCulling.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Transform/Transform.h"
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

namespace
{
class ShadowFixedRenderer : public BaseRenderer
{
public:
    ShadowFixedRenderer() : BaseRenderer(kRendererMesh) {}
    void Render(int, const ChannelAssignments&) override {}
    void UpdateTransformInfo() override { GetTransformInfoForWriting().worldAABB = bounds; }
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    PPtr<Kavra::Material> GetMaterial(int) const override { return PPtr<Kavra::Material>(); }

    AABB bounds;
};

// 10k boxes around a camera at the origin looking along +z (shadow distance 40 of a far plane of 100),
// under a sun shining down and forward.
struct ShadowScene
{
    explicit ShadowScene(int count) : renderers(new ShadowFixedRenderer[size_t(count)]), nodes(size_t(count)),
                                      bounds(size_t(count))
    {
        StartCameraEngineOnce();
        GameObject* cameraObject = CreateGameObjectWithHideFlags("Camera", false, 0, "Transform", "Camera", nullptr);
        Camera& camera = *static_cast<Camera*>(cameraObject->FindComponentExactClass(ClassID::Camera));
        GameObject* lightObject = CreateGameObjectWithHideFlags("Sun", false, 0, "Transform", "Light", nullptr);
        lightObject->GetTransform().SetLocalRotation(EulerToQuaternion(Vector3f(0.9f, 0.4f, 0.0f)));
        light = static_cast<Light*>(lightObject->FindComponentExactClass(ClassID::Light));
        light->SetType(kLightDirectional);
        light->RefreshTransform();

        uint32_t seed = 2024u;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / float(1u << 24);
        };
        for (int i = 0; i < count; ++i)
        {
            const Vector3f centre((next() - 0.5f) * 160.0f, (next() - 0.2f) * 40.0f, (next() - 0.3f) * 120.0f);
            bounds[size_t(i)] = AABB(centre, Vector3f(0.5f, 0.5f, 0.5f));
            renderers[size_t(i)].bounds = bounds[size_t(i)];
            nodes[size_t(i)].renderer = &renderers[size_t(i)];
            nodes[size_t(i)].layer = 0;
        }

        // The camera's cull data by hand: its frustum with the far plane at the shadow distance.
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 16.0f / 9.0f, 0.3f, 100.0f);
        Matrix4x4f view;
        view.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        data.camera = &camera;
        MultiplyMatrices4x4(projection, view, data.worldToClip);
        data.cullingWorldToClip = data.worldToClip;
        InvertMatrix4x4Full(data.cullingWorldToClip, data.cullingClipToWorld);
        data.cameraPosition = Vector3f(0, 0, 0);
        data.viewDirection = Vector3f(0, 0, 1);
        data.shadowDistance = 40.0f;
        data.projectionNear = 0.3f;
        data.projectionFar = 100.0f;
        data.shadowFarScale = 0.4f;
        ExtractProjectionPlanes(data.cullingWorldToClip, data.shadowFrustumPlanes);
        data.shadowFrustumPlanes[4] = Plane(Vector3f(0, 0, 1), -0.3f);
        data.shadowFrustumPlanes[5] = Plane(Vector3f(0, 0, -1), 40.0f);
        for (int i = 0; i < 6; ++i)
            data.casterFrustumPlanes[i] = data.shadowFrustumPlanes[i];
        parameters.cullingMask = 0xFFFFFFFFu;
        parameters.nodeLists[kDynamicRenderers] = {bounds.data(), nodes.data(), count};
        data.sceneCullParameters = &parameters;
        int counts[kCullingNodeListCount] = {0, count, 0, 0, 0};
        output.Allocate(counts);

        // The same caster volume for the flat loop.
        const bool skip[6] = {false, false, false, false, false, false};
        planeCount = CalculateCasterCullingPlanes(data.casterFrustumPlanes, data.cullingClipToWorld,
                                                  data.cameraPosition, kLightDirectional, light->GetForwardDirection(),
                                                  planes, skip, 1.0f, data.shadowFarScale);
        for (int i = 0; i < count; ++i)
        {
            cx.push_back(bounds[size_t(i)].m_Center.x);
            cy.push_back(bounds[size_t(i)].m_Center.y);
            cz.push_back(bounds[size_t(i)].m_Center.z);
            ex.push_back(bounds[size_t(i)].m_Extent.x);
            ey.push_back(bounds[size_t(i)].m_Extent.y);
            ez.push_back(bounds[size_t(i)].m_Extent.z);
        }
        flat.resize(size_t(count));
    }

    std::unique_ptr<ShadowFixedRenderer[]> renderers;
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    SceneCullingParameters parameters;
    ShadowCullData data;
    CullingOutput output;
    Light* light = nullptr;
    Plane planes[kMaxShadowCullingPlanes];
    int planeCount = 0;
    std::vector<float> cx, cy, cz, ex, ey, ez;
    std::vector<int> flat;
};

ShadowScene& TheShadowScene()
{
    static ShadowScene s_Scene(10000);
    return s_Scene;
}

void BM_ShadowCullCasters(benchmark::State& state)
{
    ShadowScene& scene = TheShadowScene();
    for (auto _ : state)
    {
        CullShadowCasters(*scene.light, scene.data, false, scene.output);
        benchmark::DoNotOptimize(scene.output.visible[kDynamicRenderers].indices);
        benchmark::ClobberMemory();
    }
    state.counters["casters %"] = 100.0 * scene.output.visible[kDynamicRenderers].size / 10000.0;
    state.counters["planes"] = scene.planeCount;
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_ShadowCullCasters)->Unit(benchmark::kMicrosecond);

// The same planes over the same boxes: no node reads, no caster test.
void BM_ShadowFlatPlanes(benchmark::State& state)
{
    ShadowScene& scene = TheShadowScene();
    const int planeCount = scene.planeCount;
    float nx[kMaxShadowCullingPlanes], ny[kMaxShadowCullingPlanes], nz[kMaxShadowCullingPlanes];
    float d[kMaxShadowCullingPlanes], ax[kMaxShadowCullingPlanes], ay[kMaxShadowCullingPlanes];
    float az[kMaxShadowCullingPlanes];
    for (int p = 0; p < planeCount; ++p)
    {
        nx[p] = scene.planes[p].normal.x;
        ny[p] = scene.planes[p].normal.y;
        nz[p] = scene.planes[p].normal.z;
        d[p] = scene.planes[p].distance;
        ax[p] = std::fabs(nx[p]);
        ay[p] = std::fabs(ny[p]);
        az[p] = std::fabs(nz[p]);
    }
    const size_t count = scene.cx.size();
    int size = 0;
    for (auto _ : state)
    {
        size = 0;
        for (size_t i = 0; i < count; ++i)
        {
            bool inside = true;
            for (int p = 0; p < planeCount; ++p)
                inside &= nx[p] * scene.cx[i] + ny[p] * scene.cy[i] + nz[p] * scene.cz[i] + d[p] +
                              (ax[p] * scene.ex[i] + ay[p] * scene.ey[i] + az[p] * scene.ez[i]) >=
                          0.0f;
            scene.flat[size_t(size)] = int(i);
            size += inside ? 1 : 0;
        }
        benchmark::DoNotOptimize(size);
        benchmark::DoNotOptimize(scene.flat.data());
        benchmark::ClobberMemory();
    }
    state.counters["casters %"] = 100.0 * size / 10000.0;
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_ShadowFlatPlanes)->Unit(benchmark::kMicrosecond);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_LODCalculateLODMasks", "BM_LODPlainDistanceThresholds"},
                                 {"BM_IntermediateAddAndClearPooled", "BM_IntermediateAddAndClearNewDelete"},
                                 {"BM_ShadowCullCasters", "BM_ShadowFlatPlanes", "<= 1.5"});
