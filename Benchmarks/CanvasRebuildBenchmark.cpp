// One preparation of a canvas with 2000 renderers (one quad each) in 50 materials, laid out in rows where
// neighbours overlap: after every renderer changed its colour (the changes applied, then the re-batch),
// beside a plain loop that transforms the same 8000 vertices into a vertex array (the limit), in vertices
// per second; and the preparation of an unchanged canvas.
// Goals: the changed canvas within 4x of the loop; the unchanged canvas at most 1 us.

#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/UIVertexLoop.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/BaseClasses/ObjectEvents.h"
#include "Runtime/Foundation/GameObject/ComponentRequirement.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/UIModule.h"

namespace
{
constexpr int kRenderers = 2000;
// Materials repeat every 50 elements and rows every 40, so the neighbours an element overlaps (1,
// 39, 40 or 41 indices away) always have another material.
constexpr int kMaterials = 50;
constexpr int kVertices = kRenderers * 4;

// The engine start-up and the one canvas that the three benchmarks share. The raw pointers are not
// released here; the vectors own only the pointer list and the template quad.
struct Scene
{
    UI::Canvas* canvas = nullptr;
    std::vector<UI::CanvasRenderer*> renderers;
    std::vector<UIVertex> quad = std::vector<UIVertex>(4);

    Scene()
    {
        // Static because SetGfxDevice receives its address and the device is used long after the
        // constructor returns.
        static NullGfxDevice s_Device;
        SetGfxDevice(&s_Device);
        SetMainThreadID();
        InitializeCommonStringTable();
        InitializeEventManager();
        InitializeObjectRegistry();
        ResetComponentRequirementTable();
        RegisterAllClasses();
        RegisterGraphicsClasses();
        RegisterCameraClasses();
        // The start-up follows the order of StartCameraEngineOnce, with the UI module added. Its
        // classes are registered before the class callbacks run, and so before any Canvas or
        // CanvasRenderer is created.
        RegisterUIModule();
        RegisterAllModuleClasses();
        RunClassRegisterCallbacks();
        GameObject::CreateMessageHandlerTable();
        InitializeManagerContext();
        RunClassInitializeCallbacks();
        RunClassPostInitializeCallbacks();
        GameObject::InitializeMessageHandlers();

        GameObject* root = CreateGameObjectWithHideFlags("Canvas", false, 0, "RectTransform", "Canvas", nullptr);
        root->Activate();
        canvas = static_cast<UI::Canvas*>(root->FindComponentExactClass(ClassID::Canvas));
        const Vector3f corners[4] = {Vector3f(0, 0, 0), Vector3f(0, 12, 0), Vector3f(12, 12, 0),
                                     Vector3f(12, 0, 0)};
        for (int c = 0; c < 4; ++c)
        {
            quad[size_t(c)].position = corners[c];
            quad[size_t(c)].normal = Vector3f(0, 0, -1);
            quad[size_t(c)].color = ColorRGBA32(255, 255, 255, 255);
            quad[size_t(c)].tangent = Vector4f(1, 0, 0, -1);
        }
        // Lays the elements out in 50 rows of 40. Element 41 sits at (10, 10) with material 1041;
        // its 12-unit quad reaches 2 units into the next one at the pitch of 10.
        for (int i = 0; i < kRenderers; ++i)
        {
            GameObject* element =
                CreateGameObjectWithHideFlags("Element", false, 0, "RectTransform", "CanvasRenderer", nullptr);
            element->GetTransform().SetParent(&root->GetTransform(), 0);
            // Set after SetParent, so the offset is relative to the canvas root.
            element->GetTransform().SetLocalPosition(Vector3f(float(i % 40) * 10.0f, float(i / 40) * 10.0f, 0));
            element->Activate();
            auto* renderer = static_cast<UI::CanvasRenderer*>(element->FindComponentExactClass(ClassID::CanvasRenderer));
            // All renderers get the same four vertices; only their transforms place them apart.
            renderer->SetVertices(quad.data(), 4);
            renderer->SetMaterial(1000 + i % kMaterials, 0);
            renderers.push_back(renderer);
        }
        // Does the first full build here, outside the timed loops.
        canvas->Prepare();
    }
};

// Built by whichever benchmark runs first, before its loop. The start-up must not run twice, so
// the scene is reached only through this function.
Scene& GetScene()
{
    static Scene s_Scene;
    return s_Scene;
}

void BM_PrepareAfterColourChanges(benchmark::State& state)
{
    Scene& scene = GetScene();
    float shade = 0.0f;
    for (auto _ : state)
    {
        state.PauseTiming();
        // Steps by 0.01 and returns to 0 once past 0.5, so two successive iterations never set the
        // same colour and each timed Prepare follows a real change.
        shade = shade > 0.5f ? 0.0f : shade + 0.01f;
        for (UI::CanvasRenderer* renderer : scene.renderers)
            renderer->SetColor(ColorRGBAf(1.0f, shade, 1.0f, 1.0f));
        state.ResumeTiming();
        // The colour setters ran while the clock was paused; only the preparation that picks up
        // their changes is timed.
        benchmark::DoNotOptimize(scene.canvas->Prepare());
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

void BM_PrepareUnchanged(benchmark::State& state)
{
    Scene& scene = GetScene();
    // Absorbs changes still pending from the colour benchmark, which shares this scene, so that
    // the loop sees an unchanged canvas from its first iteration.
    scene.canvas->Prepare();
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.canvas->Prepare());
}

void BM_PlainTransformLoop(benchmark::State& state)
{
    Scene& scene = GetScene();
    // World matrices are fetched ahead of the loop, which keeps transform lookups out of the limit
    // being measured.
    std::vector<Matrix4x4f> matrices;
    for (UI::CanvasRenderer* renderer : scene.renderers)
        matrices.push_back(renderer->GetGameObject().GetTransform().GetLocalToWorldMatrix());
    std::vector<UIVertex> out(kVertices);
    for (auto _ : state)
    {
        UIVertex* dst = out.data();
        // Each call returns the position after its last written vertex, so 2000 calls of 4
        // vertices fill the 8000 entries of out exactly.
        for (const Matrix4x4f& matrix : matrices)
            dst = TransformUIVertices(matrix, scene.quad.data(), 4, dst);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
} // namespace

BENCHMARK(BM_PrepareAfterColourChanges)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainTransformLoop)->Unit(benchmark::kMicrosecond);
// In nanoseconds because the goal of 1 us would be too coarse in microseconds. It has no peer, so
// no ratio line covers it and the time has to be read from its own row.
BENCHMARK(BM_PrepareUnchanged)->Unit(benchmark::kNanosecond);

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_PrepareAfterColourChanges", "BM_PlainTransformLoop", "<= 4"});
