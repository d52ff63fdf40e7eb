// The Renderer's pending scene registrations: 10 000 registered renderers queued (SetPendingSceneUpdate)
// and processed by UpdatePendingSceneRegistrations, beside a plain walk of a vector holding the same
// renderers (filled per frame as the queue is) calling the same UpdateSceneRegistration on each: the
// scene operations are identical, so the ratio is the cost of the intrusive list (linking, unlinking, the
// next link taken first). Goal: within 1.3x of the vector walk, in ns per renderer.

#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/BaseClasses/ObjectEvents.h"
#include "Runtime/Foundation/GameObject/ComponentRequirement.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Transform/Transform.h"

namespace
{
// A concrete renderer with fixed local bounds (the mesh renderer's class ID).
class BoxRenderer : public Renderer
{
public:
    using Super = Renderer;
    static constexpr int kClassID = ClassID::MeshRenderer;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<BoxRenderer>(); }
    BoxRenderer(MemoryLabel label, ObjectCreateMode mode) : Renderer(kRendererMesh, label, mode) {}
    void Render(int, const ChannelAssignments&) override {}
    void UpdateLocalAABB() override
    {
        GetTransformInfoForWriting().localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    }
};

// The object model with the renderer classes and the renderer scene, and the renderers on active game
// objects, registered once; left running for the process.
std::vector<Renderer*>& Renderers(int count)
{
    static std::vector<Renderer*> s_Renderers;
    static bool s_Started = false;
    if (!s_Started)
    {
        s_Started = true;
        SetMainThreadID();
        InitializeCommonStringTable();
        InitializeEventManager();
        InitializeObjectRegistry();
        ResetComponentRequirementTable();
        RegisterAllClasses();
        RegisterClassCallbacks(Renderer::kClassID, &Renderer::RegisterClass, &Renderer::InitializeClass,
                               &Renderer::PostInitializeClass, &Renderer::CleanupClass);
        RegisterClassCallbacks(BoxRenderer::kClassID, &BoxRenderer::RegisterClass, nullptr, nullptr, nullptr);
        RunClassRegisterCallbacks();
        GameObject::CreateMessageHandlerTable();
        InitializeManagerContext();
        RunClassInitializeCallbacks();
        RunClassPostInitializeCallbacks();
        GameObject::InitializeMessageHandlers();
        CreateRendererScene();
    }
    while (int(s_Renderers.size()) < count)
    {
        const int i = int(s_Renderers.size());
        GameObject* gameObject = CreateGameObjectWithHideFlags("r", false, 0, "Transform", "MeshRenderer", nullptr);
        gameObject->GetTransform().SetLocalPosition(Vector3f(float(i % 100), float(i / 100), 0.0f));
        gameObject->Activate();
        s_Renderers.push_back(static_cast<Renderer*>(gameObject->FindComponentExactClass(ClassID::MeshRenderer)));
    }
    Renderer::UpdatePendingSceneRegistrations();
    return s_Renderers;
}

void BM_UpdatePendingSceneRegistrations(benchmark::State& state)
{
    const std::vector<Renderer*>& renderers = Renderers(int(state.range(0)));
    for (auto _ : state)
    {
        for (Renderer* renderer : renderers)
            renderer->SetPendingSceneUpdate(true);
        Renderer::UpdatePendingSceneRegistrations();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_UpdatePendingSceneRegistrations)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_VectorWalkSceneRegistrations(benchmark::State& state)
{
    const std::vector<Renderer*>& renderers = Renderers(int(state.range(0)));
    std::vector<Renderer*> pending;
    pending.reserve(renderers.size());
    for (auto _ : state)
    {
        pending.clear();
        for (Renderer* renderer : renderers)
            pending.push_back(renderer);
        for (Renderer* renderer : pending)
            renderer->UpdateSceneRegistration();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_VectorWalkSceneRegistrations)->Arg(10000)->Unit(benchmark::kMicrosecond);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_UpdatePendingSceneRegistrations", "BM_VectorWalkSceneRegistrations",
                                  "<= 1.3"});
