// One TweenManager::Update with 1500 running position tweens on 1500 transforms beside a plain loop of
// 1500 lerps, each with its own time and duration, written through the same managed transform setter (the
// limit: what any tween engine must do to move 1500 transforms), interleaved; per iteration both move every
// transform once, so the ratio is the one per tween and frame. Goal: within 1.5x of the plain loop. The tween
// run also checks that the managed heap grows by nothing over its frames (no allocation in steady state). Run
// with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true for interleaved medians.

#include <benchmark/benchmark.h>

#include <gc/gc.h>

#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/ScriptingEngineStart.h"
#include "Game/GameImage.h"
#include "Game/App/Tween/Tween.h"
#include "Managed/KavraEngine/ManagedImages.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Scripting/Bindings/MainInternalCalls.h"
#include "Runtime/Scripting/ScriptManager.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"

namespace
{
namespace ke = kavraengine;

constexpr int kTweens = 1500;
// Long enough that no tween finishes while the benchmark runs.
constexpr float kDuration = 1.0e9f;

// The engine with the runtime over the engine's image and the game's application classes, a time manager
// whose frame time is 1/60 s, and 1500 transforms with their managed wrappers; once.
struct Rig
{
    std::vector<ke::Transform*> transforms;
    game::TweenManager* manager = nullptr;
    ManualMonotonicClock* clock = nullptr;
};

Rig& GetRig()
{
    static Rig s_Rig = []
    {
        Rig rig;
        // The game's classes refer to each other across its areas and to the UI kit's: the whole image.
        game::HandOverGameImage();
        uikit::HandOverUiKitImage();
        ke::RegisterManagedImages();
        InstallMainInternalCallList();
        StartScriptingEngine([] { RegisterClassCallbacksOf<TimeManager>(); });
        ScriptManagerRecord& record = GetScriptManagerRecord();
        record.images = {ScriptingFindAssemblyImage("KavraEngine")};
        // The class table keeps only classes derived from the engine's Object class.
        record.commonClasses.engineObject = FindScriptingClass("KavraEngine.dll", "KavraEngine", "Object");
        record.commonClasses.component = FindScriptingClass("KavraEngine.dll", "KavraEngine", "Component");
        static_cast<ScriptManager*>(
            Object::CreateByClassID(ScriptManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault))
            ->RebuildClassIDToScriptingClass();
        SetManagerPtrInContext(ManagerContext::kTimeManager, CreateManagerFromCode(ClassID::TimeManager));
        rig.clock = new ManualMonotonicClock();
        for (int frame = 0; frame < 4; ++frame)
        {
            rig.clock->AdvanceSeconds(1.0 / 60.0);
            GetTimeManager().Update();
        }
        // The wrappers stay reachable through a managed array under a strong handle.
        auto* kept = vantor::ArrayOf<vantor::Ref<ke::Transform>>::New(kTweens);
        vantor::HandleNew(kept);
        for (int i = 0; i < kTweens; ++i)
        {
            ::GameObject* object = CreateGameObjectWithComponents("Tweened", "Transform", nullptr);
            auto* transform =
                static_cast<ke::Transform*>(ScriptingWrapperForObject(object->QueryComponent<::Transform>()));
            (*kept)[i] = transform;
            rig.transforms.push_back(transform);
        }
        // The manager as the engine makes it: the managed object and its constructor.
        rig.manager = vantor::New<game::TweenManager>();
        vantor::HandleNew(rig.manager);
        vantor::CallMethod<void>(vantor::FindMethod(vantor::ClassOf<game::TweenManager>(), ".ctor", 0),
                                 rig.manager);
        game::TweenManager::s_Instance = rig.manager;
        return rig;
    }();
    return s_Rig;
}

void BM_TweenManagerUpdate(benchmark::State& state)
{
    Rig& rig = GetRig();
    std::vector<int32_t> ids;
    for (int i = 0; i < kTweens; ++i)
        ids.push_back(game::TweenManager::MoveLocalTo(rig.transforms[size_t(i)],
                                                      game::TweenManager::DefaultEasing(), false, kDuration,
                                                      float(i), 1, 2, 0)
                          ->GetId());
    rig.manager->Update();
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
        rig.manager->Update();
    const size_t grown = GC_get_total_bytes() - before;
    state.counters["managed_bytes"] = double(grown);
    if (grown != 0)
        state.SkipWithError("the update allocated managed memory");
    if (rig.manager->active->Count() != kTweens)
        state.SkipWithError("a tween finished");
    for (int32_t id : ids)
        game::TweenManager::Cancel(id, false);
    state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_TweenManagerUpdate);

void BM_PlainLerpLoop(benchmark::State& state)
{
    Rig& rig = GetRig();
    // What each animation needs at the least: its own time, duration, start and end.
    struct Lerp
    {
        ke::Vector3 start;
        ke::Vector3 end;
        float elapsed;
        float duration;
    };
    std::vector<Lerp> lerps;
    for (int i = 0; i < kTweens; ++i)
        lerps.push_back({{0, 0, 0}, {float(i), 1, 2}, 0.0f, kDuration});
    const float dt = GetTimeManager().GetDeltaTime();
    for (auto _ : state)
        for (int i = 0; i < kTweens; ++i)
        {
            Lerp& lerp = lerps[size_t(i)];
            lerp.elapsed += dt;
            rig.transforms[size_t(i)]->set_localPosition(
                ke::Vector3::Lerp(lerp.start, lerp.end, lerp.elapsed / lerp.duration));
        }
    state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_PlainLerpLoop);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_TweenManagerUpdate", "BM_PlainLerpLoop", "<= 1.5"})
