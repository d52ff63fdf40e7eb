// The render loop's queue building and forward opaque sort of 10k render objects (one material slot per
// visible node, 16 materials over 4 shaders, spread in depth), beside std::sort of 10k equivalent 64-bit
// keys (material, shader and quantised distance packed as a batching sort would pack them). Goal: the
// sort of the pass entries within 1.5x of the key sort. The whole frame's queue work (building, listing
// and sorting) is reported with its allocations after the first frame: the goal is none.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/BaseClasses/ObjectEvents.h"
#include "Runtime/Foundation/GameObject/ComponentRequirement.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Benchmarks/CountingAllocator.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceRecorder.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderBuilder.h"
#include "Runtime/Shaders/ShaderBuilding.h"
#include "Runtime/Shaders/ShaderSystem.h"

namespace
{
constexpr int kObjects = 10000;

class SlotRenderer : public BaseRenderer
{
public:
    SlotRenderer() : BaseRenderer(kRendererMesh) {}
    void Render(int, const ChannelAssignments&) override {}
    void UpdateTransformInfo() override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Kavra::Material> GetMaterial(int) const override { return material; }
    PPtr<Kavra::Material> material;
};

// The object model with the graphics, shader and camera classes, as the camera benchmarks start it.
void StartEngine()
{
    SetMainThreadID();
    InitializeCommonStringTable();
    InitializeEventManager();
    InitializeObjectRegistry();
    ResetComponentRequirementTable();
    RegisterAllClasses();
    RegisterGraphicsClasses();
    RegisterShaderClasses();
    RegisterCameraClasses();
    RunClassRegisterCallbacks();
    GameObject::CreateMessageHandlerTable();
    InitializeManagerContext();
    RunClassInitializeCallbacks();
    RunClassPostInitializeCallbacks();
    GameObject::InitializeMessageHandlers();
}

struct Scene
{
    Scene()
    {
        SetGfxDevice(&device);
        StartEngine();
        {
            GetGraphicsCaps().shaderFlags[0] = true;
            GetGraphicsCaps().shaderLevel = 30;
            Surfex::InitializeShaderSystem();
            Surfex::SetShaderBuilder(&Surfex::GetRuntimeShaderBuilder());
        }
        std::vector<Kavra::Material*> materials;
        for (int s = 0; s < 4; ++s)
        {
            auto* shader = static_cast<Shader*>(
                Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
            shader->SetScript(EngineString("Shader \"Bench/Opaque\" { SubShader { Pass { Color (1,1,1,1) } } }"));
            for (int m = 0; m < 4; ++m)
                materials.push_back(Kavra::Material::CreateMaterial(shader, 0));
        }
        GameObject* gameObject = CreateGameObjectWithHideFlags("Camera", false, 0, "Transform", "Camera", nullptr);
        camera = static_cast<Camera*>(gameObject->FindComponentExactClass(ClassID::Camera));
        renderers = std::vector<SlotRenderer>(kObjects);
        uint32_t seed = 12345u;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / float(1u << 24);
        };
        for (int i = 0; i < kObjects; ++i)
        {
            SlotRenderer& r = renderers[size_t(i)];
            r.material = materials[size_t(i * 7) % materials.size()];
            VisibleNode& node = results.nodes.push_back();
            node.renderer = &r;
            node.worldMatrix.SetIdentity();
            node.worldAABB = AABB(Vector3f((next() - 0.5f) * 50.0f, (next() - 0.5f) * 30.0f, next() * 100.0f),
                                  Vector3f(0.5f, 0.5f, 0.5f));
        }
        results.culled = 1;
        // The peer's keys: material and shader IDs (16 bits each) and the distance (32 bits).
        RenderLoop& loop = camera->GetRenderLoop();
        loop.Prepare(results, false);
        loop.BuildQueues();
        for (const RenderObject& o : loop.opaqueObjects)
        {
            const uint32_t distance = uint32_t(-o.sortDistance * 100.0f);
            keys.push_back((uint64_t(uint16_t(o.material->GetInstanceID())) << 48) |
                           (uint64_t(uint16_t(o.shader->GetInstanceID())) << 32) | distance);
        }
        ListForwardPasses(loop.opaqueObjects, true, loop.forwardPassEntries, loop.forwardSubShaders);
        // Both in the order the loop lists them (node order, unordered in the keys): the listed entries
        // come back sorted, so they are put back in object order.
        entries.assign(loop.forwardPassEntries.begin(), loop.forwardPassEntries.end());
        std::sort(entries.begin(), entries.end(),
                  [](uint64_t a, uint64_t b) { return PassEntryObject(a) < PassEntryObject(b); });
    }

    GfxDeviceRecorder device;
    Camera* camera = nullptr;
    std::vector<SlotRenderer> renderers;
    CullResults results;
    std::vector<uint64_t> keys;
    std::vector<uint64_t> entries;
};

Scene& GetScene()
{
    static Scene* s_Scene = new Scene();
    return *s_Scene;
}

void BM_ForwardOpaqueSort(benchmark::State& state)
{
    Scene& scene = GetScene();
    RenderLoop& loop = scene.camera->GetRenderLoop();
    std::vector<uint64_t> work(scene.entries.size());
    for (auto _ : state)
    {
        std::copy(scene.entries.begin(), scene.entries.end(), work.begin());
        SortPassEntries(loop.opaqueObjects, work.data(), work.size(), kSortForwardOpaque);
        benchmark::DoNotOptimize(work.data());
    }
    // Like for like: as many elements as the peer sorts.
    state.counters["elements"] = double(work.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
}
BENCHMARK(BM_ForwardOpaqueSort)->Unit(benchmark::kMicrosecond);

void BM_StdSortKeys(benchmark::State& state)
{
    Scene& scene = GetScene();
    std::vector<uint64_t> work(scene.keys.size());
    for (auto _ : state)
    {
        std::copy(scene.keys.begin(), scene.keys.end(), work.begin());
        std::sort(work.begin(), work.end());
        benchmark::DoNotOptimize(work.data());
    }
    state.counters["elements"] = double(work.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
}
BENCHMARK(BM_StdSortKeys)->Unit(benchmark::kMicrosecond);

// One frame's queue work: prepare, build the queues, list and sort the forward opaque passes.
void BM_BuildQueuesAndSort(benchmark::State& state)
{
    Scene& scene = GetScene();
    RenderLoop& loop = scene.camera->GetRenderLoop();
    auto frame = [&] {
        loop.Prepare(scene.results, false);
        loop.BuildQueues();
        ListForwardPasses(loop.opaqueObjects, true, loop.forwardPassEntries, loop.forwardSubShaders);
    };
    frame();
    // The allocations of 300 further frames, counted outside the timed loop (the benchmark library
    // allocates as it measures).
    MemoryManager& memory = GetMemoryManager();
    const MemoryLabel labels[] = {kMemNewDelete, kMemTempAlloc, kMemDynamicArray};
    // All three made before the first is installed: nothing of the counting is counted.
    CountingAllocator newDelete(*memory.GetAllocator(kMemNewDelete));
    CountingAllocator temp(*memory.GetAllocator(kMemTempAlloc));
    CountingAllocator arrays(*memory.GetAllocator(kMemDynamicArray));
    CountingAllocator* counters[] = {&newDelete, &temp, &arrays};
    BaseAllocator* previous[3] = {};
    for (size_t i = 0; i < 3; ++i)
        previous[i] = memory.SetLabelAllocator(labels[i], counters[i]);
    for (int i = 0; i < 300; ++i)
        frame();
    int64_t allocations = 0;
    for (size_t i = 0; i < 3; ++i)
    {
        memory.SetLabelAllocator(labels[i], previous[i]);
        allocations += counters[i]->count.load();
    }
    for (auto _ : state)
        frame();
    state.counters["allocations after first frame"] = double(allocations);
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
}
BENCHMARK(BM_BuildQueuesAndSort)->Unit(benchmark::kMicrosecond);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_ForwardOpaqueSort", "BM_StdSortKeys", "<= 1.5"},
                                 {"BM_BuildQueuesAndSort", "BM_StdSortKeys"});
