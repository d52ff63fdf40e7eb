// CanvasRenderer.SetVertices of a 4096-vertex UIVertex list through the managed API (the limit check, the
// internal call, the list's item array read in place and copied into the renderer's geometry) beside
// memcpy of the same 4096 × 60 bytes into a buffer of the same size. Goal: at least half memcpy's rate,
// that is at most 2 times its time per call. Beside them, without a goal, memcpy into the renderer's own
// vertices where the renderer placed them ("pageOffsetDistance": how far past the source's page offset
// they start; a copy to just past it, as the managed heap's and the engine's large blocks would lie
// unplaced, runs many times slower).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/KavraEngineStart.h"
#include "Managed/KavraEngine/Text/UIVertex.h"
#include "Managed/KavraEngine/UI/CanvasRenderer.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Scripting/ScriptManager.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/UIModule.h"

namespace
{
namespace ke = kavraengine;

constexpr int32_t kVertices = 4096;

struct Renderer
{
    ke::CanvasRenderer* managed = nullptr;
    UI::CanvasRenderer* native = nullptr;
};

Renderer StartRenderer()
{
    static Renderer s_Renderer = []
    {
        ke::RegisterKavraEngineImage();
        InstallMainInternalCallList();
        StartScriptingEngine(
            []
            {
                ResetEngineModules();
                RegisterUIModule();
                RegisterAllModuleClasses();
            });
        auto* manager = static_cast<ScriptManager*>(
            Object::CreateByClassID(ScriptManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        manager->SetAssemblyNames({"KavraEngine.dll"});
        manager->OnAfterLoad(0);
        GameObject* canvas = CreateGameObjectWithComponents("Canvas", "RectTransform", "Canvas", nullptr);
        GameObject* element =
            CreateGameObjectWithComponents("Image", "RectTransform", "CanvasRenderer", nullptr);
        element->GetTransform().SetParent(&canvas->GetTransform(), 0);
        Renderer renderer;
        renderer.native =
            static_cast<UI::CanvasRenderer*>(element->FindComponentExactClass(ClassID::CanvasRenderer));
        renderer.managed = static_cast<ke::CanvasRenderer*>(ScriptingWrapperForObject(renderer.native));
        return renderer;
    }();
    if (s_Renderer.managed == nullptr)
        std::abort();
    return s_Renderer;
}

vantor::List<ke::UIVertex>* VertexList()
{
    auto* list = vantor::List<ke::UIVertex>::New();
    ke::UIVertex vertex{};
    for (int32_t i = 0; i < kVertices; ++i)
    {
        vertex.position = ke::Vector3{float(i % 64), float(i / 64), 0.0f};
        vertex.color = ke::Color32{255, 255, 255, 255};
        list->Add(vertex);
    }
    return list;
}

void BM_CanvasRendererSetVerticesList(benchmark::State& state)
{
    const Renderer started = StartRenderer();
    ke::CanvasRenderer* renderer = started.managed;
    UI::CanvasRenderer* native = started.native;
    vantor::Ref<vantor::List<ke::UIVertex>> list(VertexList());
    for (auto _ : state)
    {
        renderer->SetVertices(list.ptr);
        benchmark::DoNotOptimize(native->GetVertices());
    }
    if (native->GetVertexCount() != kVertices)
        state.SkipWithError("the renderer did not take the vertices");
    state.SetBytesProcessed(int64_t(state.iterations()) * kVertices * int64_t(sizeof(ke::UIVertex)));
}

void BM_MemcpySameBytes(benchmark::State& state)
{
    StartRenderer();
    vantor::Ref<vantor::List<ke::UIVertex>> list(VertexList());
    std::vector<ke::UIVertex> target(kVertices);
    for (auto _ : state)
    {
        std::memcpy(target.data(), list->_items->Elements(), sizeof(ke::UIVertex) * kVertices);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kVertices * int64_t(sizeof(ke::UIVertex)));
}

// The same memcpy into the renderer's own vertices (no goal).
void BM_MemcpyIntoTheRenderersBuffer(benchmark::State& state)
{
    const Renderer started = StartRenderer();
    vantor::Ref<vantor::List<ke::UIVertex>> list(VertexList());
    started.managed->SetVertices(list.ptr);
    void* target = const_cast<UIVertex*>(started.native->GetVertices());
    state.counters["pageOffsetDistance"] = double(
        (reinterpret_cast<uintptr_t>(target) - reinterpret_cast<uintptr_t>(list->_items->Elements())) % 4096);
    for (auto _ : state)
    {
        std::memcpy(target, list->_items->Elements(), sizeof(ke::UIVertex) * kVertices);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kVertices * int64_t(sizeof(ke::UIVertex)));
}

BENCHMARK(BM_CanvasRendererSetVerticesList);
BENCHMARK(BM_MemcpySameBytes);
BENCHMARK(BM_MemcpyIntoTheRenderersBuffer);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_CanvasRendererSetVerticesList", "BM_MemcpySameBytes", "<= 2"})
