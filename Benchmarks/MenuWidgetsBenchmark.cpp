// One Update pass of the behaviour manager over 1000 idle widget faders (each on its own active game
// object, nothing fading), beside the same pass over 1000 script behaviours whose Update is empty, in the
// same program. Goal: within 1.1x (an idle fader does one test and returns) and no managed bytes per
// pass. Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true for medians.

#include <benchmark/benchmark.h>

#include <gc/gc.h>

#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/GameBenchmarkEngine.h"
#include "Game/Menus/Popups/UiFader.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/Behaviour/Behaviour.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
namespace ke = kavraengine;

// The peer: a game behaviour whose Update does nothing.
struct IdleBehaviour : ke::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(IdleBehaviour);
};

[[gnu::noinline]] void IdleBehaviour_ctor(IdleBehaviour* self, const vantor::Method*)
{
    ke::ScriptBehaviour::Construct(self);
}
[[gnu::noinline]] void IdleBehaviour_Update(IdleBehaviour*, const vantor::Method*)
{
    benchmark::ClobberMemory();
}
} // namespace

VANTOR_CLASS_BEGIN(IdleBehaviour, "Bench", "IdleBehaviour", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_METHOD(".ctor", &IdleBehaviour_ctor)
VANTOR_METHOD("Update", &IdleBehaviour_Update)
VANTOR_CLASS_END()

namespace
{
constexpr vantor::DescribeFn kBenchClasses[] = {&IdleBehaviour::VantorDescribe};
const bool s_BenchImage = ke::AddScriptImage({"MenuWidgetsBench.dll", kBenchClasses, 1});

void StartRig()
{
    static bool s_Started = []
    {
        gamebench::StartGameRuntime("MenuWidgetsBench");
        static ManualMonotonicClock clock;
        for (int frame = 0; frame < 4; ++frame)
        {
            clock.AdvanceSeconds(1.0 / 60.0);
            GetTimeManager().Update();
        }
        return true;
    }();
    (void)s_Started;
}

void UpdatePass(benchmark::State& state, vantor::Class* klass)
{
    if (!s_BenchImage)
        state.SkipWithError("the benchmark's image was not handed over");
    StartRig();
    std::vector<GameObject*> objects;
    for (int i = 0; i < 1000; ++i)
    {
        GameObject* object = CreateGameObjectWithComponents("Widget", "Transform", nullptr);
        gamebench::AddScriptBehaviour(*object, klass);
        objects.push_back(object);
    }
    if (GetBehaviourManager().GetBehaviourCount() != 1000)
        state.SkipWithError("the behaviours did not join the Update list");
    // The first pass runs each behaviour's start call.
    GetBehaviourManager().Update();
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
        GetBehaviourManager().Update();
    const size_t grown = GC_get_total_bytes() - before;
    state.counters["managed_bytes_per_pass"] = double(grown) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * 1000);
    for (GameObject* object : objects)
        DestroyGameObjectHierarchy(*object);
}

void BM_IdleFaderPass(benchmark::State& state)
{
    // The game image's classes exist once the rig has handed it over.
    StartRig();
    UpdatePass(state, vantor::ClassOf<game::UiFader>());
}
BENCHMARK(BM_IdleFaderPass);

void BM_EmptyUpdatePass(benchmark::State& state)
{
    StartRig();
    UpdatePass(state, vantor::ClassOf<IdleBehaviour>());
}
BENCHMARK(BM_EmptyUpdatePass);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_IdleFaderPass", "BM_EmptyUpdatePass", "<= 1.1"})
