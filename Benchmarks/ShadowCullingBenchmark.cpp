// Shadow-caster culling: CullShadowCasters of a directional light over 10k renderers (the caster volume of
// the camera's shadow frustum, the frustum culling with its per-node filter, then the caster test) beside a
// flat loop testing the same boxes, stored as structure of arrays, against the same planes. Goal: caster
// culling within 1.5x of the flat loop.

#include <cmath>
#include <memory>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/CameraEngineStart.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Culling/Culling.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/Shadows/ShadowCulling.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Transform/Transform.h"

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

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_ShadowCullCasters", "BM_ShadowFlatPlanes", "<= 1.5"});
