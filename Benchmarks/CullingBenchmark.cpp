// Frustum culling of the renderer scene's bounds (CullFrustum with its per-node FilterVisible) over 10k
// and 100k nodes of which about 30 % are visible, beside a flat six-plane loop over the same boxes stored
// as structure of arrays (centres and extents in six float arrays: the memory-bound limit of the plane
// test). Goal: culling within 1.3x of the flat loop per node. And the renderer scene's AddRenderer and
// RemoveRenderer (a middle node removed, the renderer added back) at 10k and 100k nodes: constant time per
// call, so the two sizes should show the same time.

#include <cmath>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Culling/Culling.h"
#include "Runtime/Camera/Culling/RendererScene.h"

namespace
{
// A renderer with fixed bounds, for the node lists.
class FixedRenderer : public BaseRenderer
{
public:
    FixedRenderer() : BaseRenderer(kRendererMesh) {}
    void Render(int, const ChannelAssignments&) override {}
    void UpdateTransformInfo() override { GetTransformInfoForWriting().worldAABB = bounds; }
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    PPtr<Kavra::Material> GetMaterial(int) const override { return PPtr<Kavra::Material>(); }
    void SetSceneHandle(SceneHandle value) override { handle = value; }
    SceneHandle GetSceneHandle() const override { return handle; }

    AABB bounds;
    SceneHandle handle = kInvalidSceneHandle;
};

// Boxes on a grid around a camera at the origin looking along -z with a 60-degree field of view: about
// 30 % of them fall inside the frustum.
struct Scene
{
    explicit Scene(int count) : renderer(), nodes(size_t(count)), bounds(size_t(count))
    {
        uint32_t seed = 12345u;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / float(1u << 24);
        };
        for (int i = 0; i < count; ++i)
        {
            const Vector3f centre((next() - 0.5f) * 220.0f, (next() - 0.5f) * 120.0f, -next() * 100.0f);
            bounds[size_t(i)] = AABB(centre, Vector3f(0.5f, 0.5f, 0.5f));
            nodes[size_t(i)].renderer = &renderer;
            nodes[size_t(i)].layer = uint32_t(i % 4);
        }
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 16.0f / 9.0f, 0.3f, 100.0f);
        ExtractProjectionPlanes(projection, parameters.planes);
        parameters.planeCount = 6;
        parameters.cullingMask = 0xFFFFFFFFu;
        parameters.layerCullMode = kLayerCullPlanar;
        for (float& distance : parameters.layerCullDistances)
            distance = 100.0f;
        for (int list = 0; list < kCullingNodeListCount; ++list)
            parameters.nodeLists[list] = CullingNodeArray();
        parameters.nodeLists[kDynamicRenderers] = {bounds.data(), nodes.data(), count};
        int counts[kCullingNodeListCount] = {0, count, 0, 0, 0};
        output.Allocate(counts);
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

    FixedRenderer renderer;
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    SceneCullingParameters parameters;
    CullingOutput output;
    std::vector<float> cx, cy, cz, ex, ey, ez;
    std::vector<int> flat;
};

Scene& SceneOf(int count)
{
    static Scene s_Small(10000);
    static Scene s_Large(100000);
    return count == 10000 ? s_Small : s_Large;
}

void BM_CullFrustum(benchmark::State& state)
{
    Scene& scene = SceneOf(int(state.range(0)));
    for (auto _ : state)
    {
        CullFrustum(scene.parameters, scene.output);
        benchmark::DoNotOptimize(scene.output.visible[kDynamicRenderers].indices);
        benchmark::ClobberMemory();
    }
    state.counters["visible %"] = 100.0 * scene.output.visible[kDynamicRenderers].size / double(state.range(0));
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_CullFrustum)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The six planes over the same boxes in structure-of-arrays form: no node reads, no filtering.
void BM_FlatSixPlanes(benchmark::State& state)
{
    Scene& scene = SceneOf(int(state.range(0)));
    const Plane* planes = scene.parameters.planes;
    float nx[6], ny[6], nz[6], d[6], ax[6], ay[6], az[6];
    for (int p = 0; p < 6; ++p)
    {
        nx[p] = planes[p].normal.x;
        ny[p] = planes[p].normal.y;
        nz[p] = planes[p].normal.z;
        d[p] = planes[p].distance;
        ax[p] = std::fabs(nx[p]);
        ay[p] = std::fabs(ny[p]);
        az[p] = std::fabs(nz[p]);
    }
    const size_t count = scene.cx.size();
    for (auto _ : state)
    {
        int size = 0;
        for (size_t i = 0; i < count; ++i)
        {
            bool inside = true;
            for (int p = 0; p < 6; ++p)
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
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_FlatSixPlanes)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The middle renderer leaves the scene (the last node moves into its slot) and comes back at the end: the
// same two renderers alternate, so the time is the operations' own, not the cache misses of a random walk
// over 100k renderers.
void BM_RemoveAndAddRenderer(benchmark::State& state)
{
    const int count = int(state.range(0));
    RendererScene scene;
    std::vector<FixedRenderer> renderers(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        renderers[size_t(i)].bounds = AABB(Vector3f(float(i), 0, 0), Vector3f(1, 1, 1));
        renderers[size_t(i)].handle = scene.AddRenderer(renderers[size_t(i)]);
    }
    const SceneHandle middle = count / 2;
    for (auto _ : state)
    {
        auto* renderer = static_cast<FixedRenderer*>(scene.RemoveRenderer(middle));
        renderer->handle = scene.AddRenderer(*renderer);
    }
    benchmark::DoNotOptimize(scene.GetNodes());
    state.counters["nodes"] = double(scene.GetRendererCount());
}
BENCHMARK(BM_RemoveAndAddRenderer)->Arg(10000)->Arg(100000);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_CullFrustum", "BM_FlatSixPlanes", "<= 1.3"});
