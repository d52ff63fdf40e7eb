// Per-object light selection: SelectPerObjectLights (light culling, then every visible node's lights) and
// BuildForwardLights for each of 2000 objects lit by 8 point lights, beside a plain loop over the same data
// that tests each light's box against each object's box and then the light's sphere against the object's
// box (the two tests the selection makes of a point light), computes the importance with its render-mode
// bias and picks the most important lights with std::partial_sort. Goal: within 1.5x of the plain loop, with no heap allocation per
// frame after warm-up (the "allocations" counter). And CullLights of 256 lights beside a plain
// sphere-against-six-planes loop over the same spheres.

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/CameraEngineStart.h"
#include "Benchmarks/CountingAllocator.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Culling/Culling.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/Lighting/ForwardLights.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// A renderer reduced to a box: it draws nothing and has no materials, leaving the transform info
// as the part that light selection can use.
class FixedRenderer : public BaseRenderer
{
public:
    FixedRenderer() : BaseRenderer(kRendererMesh) {}
    void Render(int, const ChannelAssignments&) override {}
    // Everything derives from bounds, so bounds must be set before the info is asked for. The
    // local box is centred on the origin and the matrix only translates, so the two together give
    // back the world box.
    void UpdateTransformInfo() override
    {
        TransformInfo& info = GetTransformInfoForWriting();
        info.worldAABB = bounds;
        info.localAABB = AABB(Vector3f(0, 0, 0), bounds.m_Extent);
        info.worldMatrix.SetIdentity();
        info.worldMatrix.SetPosition(bounds.m_Center);
        info.invScale = 1.0f;
    }
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    PPtr<Kavra::Material> GetMaterial(int) const override { return PPtr<Kavra::Material>(); }

    AABB bounds;
};

// A linear congruential step modulo 2^32. The low 8 bits, the least random of such a generator,
// are dropped; the 24 left fit a float exactly, so the result is at least 0 and at most 16777215 /
// 16777216, never 1.
float NextRandom(uint32_t& seed)
{
    seed = seed * 1664525u + 1013904223u;
    return float(seed >> 8) / float(1u << 24);
}

// A camera at the origin looking along -z; lights and objects in front of it.
struct LightScene
{
    LightScene(int objectCount, int lightCount, float lightRange)
    {
        if (StartCameraEngineOnce())
            GetGraphicsCaps().maxLights = 4;
        // With a fixed seed, equal counts build equal scenes, which is how a benchmark and its
        // plain peer see the same data. The objects draw after the lights, so a different light
        // count also moves the objects.
        uint32_t seed = 777u;
        for (int i = 0; i < lightCount; ++i)
        {
            // Created inactive, so that position, range and intensity are set before Activate.
            GameObject* object = CreateGameObjectWithHideFlags("Light", false, 0, "Transform", "Light", nullptr);
            objects.push_back(object);
            object->GetTransform().SetLocalPosition(Vector3f((NextRandom(seed) - 0.5f) * 60.0f,
                                                             (NextRandom(seed) - 0.5f) * 30.0f,
                                                             -10.0f - NextRandom(seed) * 60.0f));
            auto* light = static_cast<Light*>(object->FindComponentExactClass(ClassID::Light));
            light->SetRange(lightRange);
            light->SetIntensity(0.5f + NextRandom(seed));
            object->Activate();
            light->RefreshTransform();
            lights.push_back(light);
        }
        // Allocated once at full size because the nodes keep raw pointers to the elements; storage
        // that grew would leave them dangling.
        renderers.reset(new FixedRenderer[size_t(objectCount)]);
        for (int i = 0; i < objectCount; ++i)
        {
            // Unit boxes whose centres lie in view: at the nearest depth, 20, the view reaches
            // about 11.5 up and 20.5 sideways, against at most 10 and 20 here. The nodes are
            // therefore filled in directly, with no object culling.
            renderers[size_t(i)].bounds =
                AABB(Vector3f((NextRandom(seed) - 0.5f) * 40.0f, (NextRandom(seed) - 0.5f) * 20.0f,
                              -20.0f - NextRandom(seed) * 40.0f),
                     Vector3f(0.5f, 0.5f, 0.5f));
            VisibleNode& node = results.nodes.push_back();
            node.renderer = &renderers[size_t(i)];
            node.SetTransformInfo(renderers[size_t(i)].GetTransformInfo());
        }
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 16.0f / 9.0f, 0.3f, 100.0f);
        SceneCullingParameters& p = results.sceneCullParameters;
        // The camera sits at the origin looking along -z, so its view matrix is the identity and
        // the projection alone serves as the world-to-clip matrix, here and in the camera below. A
        // moved camera would need the view multiplied into both.
        ExtractProjectionPlanes(projection, p.planes);
        p.planeCount = 6;
        p.cullPerObjectLights = 1;
        p.cullLightsAndShadows = 1;
        p.renderingPath = 1;
        // Points into this same object, so a LightScene must not be copied or moved.
        p.cullResults = &results;
        camera.position = Vector3f(0, 0, 0);
        camera.viewDirection = Vector3f(0, 0, -1);
        camera.nearClip = 0.3f;
        camera.farClip = 100.0f;
        camera.worldToClip = projection;
    }
    // The vectors hold plain pointers, so without this the lights would outlive the scene and
    // still be in the engine when the next benchmark builds its own.
    ~LightScene()
    {
        for (GameObject* object : objects)
            DestroyGameObjectHierarchy(*object);
    }

    std::vector<GameObject*> objects;
    std::vector<Light*> lights;
    std::unique_ptr<FixedRenderer[]> renderers;
    // Declared after renderers so that it is destroyed first, while the renderers its nodes point
    // to still exist.
    CullResults results;
    LightCullingCamera camera;
};

// Counts allocations for as long as it lives by putting a counting allocator in front of the
// current one for three memory labels. Memory taken under other labels is not counted.
struct HeapCounter
{
    HeapCounter()
        : memory(GetMemoryManager()), newDelete(*memory.GetAllocator(kMemNewDelete)),
          dynamicArray(*memory.GetAllocator(kMemDynamicArray)), fallback(*memory.GetAllocator(kMemDefault))
    {
        previous[0] = memory.SetLabelAllocator(kMemNewDelete, &newDelete);
        previous[1] = memory.SetLabelAllocator(kMemDynamicArray, &dynamicArray);
        previous[2] = memory.SetLabelAllocator(kMemDefault, &fallback);
    }
    ~HeapCounter()
    {
        // The old allocators go back before the members are destroyed, so the manager is never
        // left with a pointer to a dead counter.
        memory.SetLabelAllocator(kMemNewDelete, previous[0]);
        memory.SetLabelAllocator(kMemDynamicArray, previous[1]);
        memory.SetLabelAllocator(kMemDefault, previous[2]);
    }
    double Count() const { return double(newDelete.count.load() + dynamicArray.count.load() + fallback.count.load()); }

    // Must stay the first member: the three counters below are initialised through it.
    MemoryManager& memory;
    CountingAllocator newDelete;
    CountingAllocator dynamicArray;
    CountingAllocator fallback;
    BaseAllocator* previous[3] = {};
};

// One frame's work. The selection has to run first, since it fills the active lights, offsets and
// indices that the loop reads.
void SelectAndBuild(LightScene& scene, DynamicArray<uint8_t>& buffer)
{
    SelectPerObjectLights(scene.camera, scene.results);
    buffer.clear();
    const CullResults& results = scene.results;
    for (size_t i = 0; i < results.nodes.size(); ++i)
    {
        // Node i owns the indices from offsets[i] up to but not including offsets[i + 1], so there
        // is one offset more than there are nodes. Offsets 0, 3, 3 give the first node three
        // lights and the second none; an unlit node still gets its call, with a count of 0.
        const int begin = results.objectLightOffsets[i];
        const int end = results.objectLightOffsets[i + 1];
        BuildForwardLights(buffer, results.objectLightIndices.data() + begin, end - begin, results.activeLights,
                           results.nodes[i], false, false, false, 2, false, ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
    }
}

void BM_SelectPerObjectLightsAndBuildForwardLights(benchmark::State& state)
{
    LightScene scene(int(state.range(0)), 8, 40.0f);
    DynamicArray<uint8_t> buffer(kMemTempAlloc);
    // These passes let the arrays reach their working size before the counter below is created, so
    // that growth is not counted.
    for (int warm = 0; warm < 3; ++warm)
        SelectAndBuild(scene, buffer);
    HeapCounter counter;
    for (auto _ : state)
    {
        SelectAndBuild(scene, buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
    // A total over all timed iterations, not a figure per frame; the goal is met only when it is
    // 0.
    state.counters["allocations"] = counter.Count();
    state.counters["lightsPerObject"] =
        double(scene.results.objectLightIndices.size()) / double(scene.results.nodes.size());
}
BENCHMARK(BM_SelectPerObjectLightsAndBuildForwardLights)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The plain loop: per object, each light's box and then its sphere against the object's box, importance
// with the render-mode bias, the six most important.
void BM_PlainImportancePartialSort(benchmark::State& state)
{
    LightScene scene(int(state.range(0)), 8, 40.0f);
    struct Record
    {
        int index;
        float importance;
    };
    // The light data is copied into flat arrays before timing, so the loop pays for no getters.
    std::vector<Vector3f> positions;
    std::vector<float> ranges, strengths, biases;
    for (Light* light : scene.lights)
    {
        positions.push_back(light->GetWorldPosition());
        ranges.push_back(light->GetRange());
        const ColorRGBAf& c = light->GetColor();
        // The weights sum to 1, so a white light's strength equals its intensity.
        strengths.push_back(light->GetIntensity() * (0.3f * c.r + 0.59f * c.g + 0.11f * c.b));
        const int mode = light->GetRenderMode();
        // Intensities here stay below 1.5, so a bias of 1000 outweighs any distance: important
        // lights sort first and unimportant ones last, each group still ordered by its own
        // importance.
        biases.push_back(mode == kLightRenderModeImportant ? 1000.0f
                                                           : (mode == kLightRenderModeNotImportant ? -1000.0f : 0.0f));
    }
    std::vector<Record> records(positions.size());
    std::vector<const Light*> out;
    // Room for every light on every object, so push_back never reallocates inside the timed loop.
    out.reserve(scene.results.nodes.size() * positions.size());
    for (auto _ : state)
    {
        out.clear();
        for (const VisibleNode& node : scene.results.nodes)
        {
            const Vector3f centre = node.worldAABB.GetCenter();
            size_t n = 0;
            const Vector3f extent = node.worldAABB.GetExtent();
            for (size_t k = 0; k < positions.size(); ++k)
            {
                const Vector3f d = positions[k] - centre;
                if (!(std::fabs(d.x) < ranges[k] + extent.x && std::fabs(d.y) < ranges[k] + extent.y &&
                      std::fabs(d.z) < ranges[k] + extent.z))
                    continue;
                // Rejects what the box test lets through at the corners. With range 40 and extent
                // 0.5, an offset of 30 on each axis passes above (30 < 40.5), but the nearest
                // point is 29.5 away on each axis: 3 * 870.25 = 2610.75 is more than 1600.
                if (SqrDistancePointAABB(positions[k], node.worldAABB) > ranges[k] * ranges[k])
                    continue;
                const float d2 = SqrMagnitude(centre - positions[k]);
                // Strength falls with squared distance, to 1/26 at the edge of the range. For
                // range 40 the factor is 25 / 1600, so at distance 8 the divisor is 2 and half the
                // strength remains.
                records[n++] =
                    Record{int(k), strengths[k] / (1.0f + 25.0f / (ranges[k] * ranges[k]) * d2) + biases[k]};
            }
            // With fewer than six lights all are kept, and with none the sort and the copy below
            // do nothing.
            const size_t keep = std::min<size_t>(n, 6);
            std::partial_sort(records.begin(), records.begin() + ptrdiff_t(keep), records.begin() + ptrdiff_t(n),
                              [](const Record& a, const Record& b) { return a.importance > b.importance; });
            for (size_t k = 0; k < keep; ++k)
                out.push_back(scene.lights[size_t(records[k].index)]);
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PlainImportancePartialSort)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_CullLights(benchmark::State& state)
{
    // No objects, and a short range, so that lights well outside the view can be rejected: one at
    // x = 30, z = -10 is about 14 outside the side plane, beyond its range of 5.
    LightScene scene(0, int(state.range(0)), 5.0f);
    for (auto _ : state)
    {
        CullLights(scene.results.sceneCullParameters, scene.camera, scene.results.activeLights);
        benchmark::DoNotOptimize(scene.results.activeLights.lights.data());
    }
    state.counters["active"] = double(scene.results.activeLights.lights.size());
}
BENCHMARK(BM_CullLights)->Arg(256)->Unit(benchmark::kMicrosecond);

// The plain loop: each light's sphere against the six planes, the survivors' indices kept.
void BM_PlainSpherePlanes(benchmark::State& state)
{
    LightScene scene(0, int(state.range(0)), 5.0f);
    const Plane* planes = scene.results.sceneCullParameters.planes;
    std::vector<Vector3f> centres;
    std::vector<float> radii;
    for (Light* light : scene.lights)
    {
        centres.push_back(light->GetWorldPosition());
        radii.push_back(light->GetRange());
    }
    std::vector<int> visible(centres.size());
    for (auto _ : state)
    {
        size_t n = 0;
        for (size_t k = 0; k < centres.size(); ++k)
        {
            bool inside = true;
            // All six planes are tested with no early exit, so the cost is the same for each
            // light. A sphere passes while it reaches the inner side: with radius 5, a centre 4
            // outside stays (-4 > -5) and one 6 outside goes.
            for (int i = 0; i < 6; ++i)
                inside &= planes[i].GetDistanceToPoint(centres[k]) > -radii[k];
            // Written for every light, but n only advances for a visible one, so the next light
            // overwrites a rejected index. As n never exceeds k, the write stays within the array.
            visible[n] = int(k);
            n += inside ? 1 : 0;
        }
        benchmark::DoNotOptimize(visible.data());
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_PlainSpherePlanes)->Arg(256)->Unit(benchmark::kMicrosecond);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_SelectPerObjectLightsAndBuildForwardLights", "BM_PlainImportancePartialSort",
                                  "<= 1.5"},
                                 {"BM_CullLights", "BM_PlainSpherePlanes"})
