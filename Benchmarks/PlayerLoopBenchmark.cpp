// The player loop's own cost: one PlayerLoop frame with no modules, services or device, and 0, 1k or 10k
// native behaviours with an empty Update, beside a hand-written frame that calls the same managers and
// passes in the same order. Both run on one manual clock advanced 1/60 s per frame, so they take the
// same fixed steps. Goal: PlayerLoop within 1.5x of the hand-written frame.

#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/BaseClasses/ObjectEvents.h"
#include "Runtime/Foundation/Behaviour/Behaviour.h"
#include "Runtime/Foundation/DelayedCalls/DelayedCallManager.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Player/Input/InputEventQueue.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/PlayerLoop/PlayerLoop.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Player/Web/WWWBackend.h"
#include "Runtime/Player/Web/WebStreamLoader.h"

namespace
{
// Compares the engine's PlayerLoop with a hand-written sequence of manager calls. StartEngine
// brings up the classes and three managers once, and both benchmarks then share that state. Each
// run adds its behaviours to the common update list, advances the manual clock by this step before
// every frame, and destroys the behaviours afterwards so the next run starts from the same point.
constexpr double kFrameSeconds = 1.0 / 60.0;

// A behaviour that does nothing when updated, so the measured time is the cost of reaching it. It
// carries its own list node, which AddBehaviours links into the update list directly; the two
// manager hooks are therefore empty.
class EmptyBehaviour : public Behaviour
{
public:
    using Super = Behaviour;
    static constexpr int kClassID = 226;
    static constexpr const char* kClassName = "EmptyBehaviour";
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<EmptyBehaviour>(); }
    EmptyBehaviour(MemoryLabel label, ObjectCreateMode mode) : Behaviour(label, mode), node(this) {}

    void Update() override {}

    BehaviourListNode node;

protected:
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

// The single clock that both benchmarks advance, constructed on the first call.
ManualMonotonicClock& Clock()
{
    static ManualMonotonicClock clock;
    return clock;
}

// Benchmark functions are entered several times, for each argument and while the iteration count
// is being found, so the guard keeps the setup to one run.
void StartEngine()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    // The result is dropped on purpose: the call constructs the manual clock before the time
    // manager is created.
    Clock();
    SetMainThreadID();
    InitializeCommonStringTable();
    InitializeEventManager();
    InitializeObjectRegistry();
    RegisterAllClasses();
    RegisterTimeAndInputClasses();
    // Has to precede RunClassRegisterCallbacks, or EmptyBehaviour would miss that pass and could
    // not be created by class ID later.
    RegisterClassCallbacksOf<EmptyBehaviour>();
    RunClassRegisterCallbacks();
    GameObject::CreateMessageHandlerTable();
    RunClassInitializeCallbacks();
    RunClassPostInitializeCallbacks();
    GameObject::InitializeMessageHandlers();
    InitializeManagerContext();
    CreateInputEventQueue();
    // The context must exist by now, since the class ID for each slot is read from it. These three
    // managers are the ones the hand-written frame fetches.
    for (int slot : {int(ManagerContext::kTimeManager), int(ManagerContext::kInputManager),
                     int(ManagerContext::kDelayedCallManager)})
        SetManagerPtrInContext(slot, CreateManagerFromCode(GetManagerContext().m_ManagerClassIDs[slot]));
}

// Creates the objects through the class registry, so StartEngine must have run. A count of 0 gives
// an empty vector and adds nothing to the list.
std::vector<EmptyBehaviour*> AddBehaviours(int count)
{
    std::vector<EmptyBehaviour*> behaviours;
    for (int i = 0; i < count; ++i)
    {
        auto* behaviour = static_cast<EmptyBehaviour*>(
            Object::CreateByClassID(EmptyBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        GetBehaviourManager().AddBehaviour(behaviour->node, 0);
        behaviours.push_back(behaviour);
    }
    return behaviours;
}

// The update list is shared by all runs: 10,000 behaviours left over from one would be charged to
// the next, even to a run with 0.
void RemoveBehaviours(const std::vector<EmptyBehaviour*>& behaviours)
{
    for (EmptyBehaviour* behaviour : behaviours)
        DestroySingleObject(behaviour);
}

// The engine steps of one frame without hooks or services, in the loop's order.
void HandWrittenFrame()
{
    TimeManager& time = GetTimeManager();
    InputManager& input = GetInputManager();
    DelayedCallManager& delayed = GetDelayedCallManager();
    // Time moves first, because the fixed-step loop below depends on the new frame time.
    time.Update();
    UpdateWebRequests();
    UpdateWebStreamLoaders();
    input.UpdateAxes();
    delayed.Update(kRunStartupFrame);
    // Repeats until fixed time has caught up, so a frame may take several fixed steps or none.
    while (time.StepFixedTime())
    {
        GetFixedBehaviourManager().Update();
        delayed.Update(kRunFixedFrameRate);
    }
    // Sampled before the update passes so that the end of the frame can tell a new request from a
    // standing one: false here and true later resets the axes, while true here skips the reset.
    bool resetRequested = input.GetResetRequest();
    GetBehaviourManager().Update();
    delayed.Update(kRunDynamicFrameRate);
    GetLateBehaviourManager().Update();
    // The same mask runs a second time, so delayed calls get a turn after the late updates as well
    // as after the normal ones.
    delayed.Update(kRunDynamicFrameRate);
    GetUpdateManager().Update();
    delayed.Update(kEndOfFrame);
    input.InputEndFrame();
    GetInputEventQueue()->Clear();
    if (!resetRequested && input.GetResetRequest())
        input.ResetInputAxes();
    GetMemoryManager().FrameMaintenance(false);
}

void BM_PlayerLoop(benchmark::State& state)
{
    StartEngine();
    std::vector<EmptyBehaviour*> behaviours = AddBehaviours(int(state.range(0)));
    for (auto _ : state)
    {
        // Inside the timed loop in both benchmarks, so its cost is common to both. Without it time
        // would stand still and the frames would stop taking fixed steps.
        Clock().AdvanceSeconds(kFrameSeconds);
        benchmark::DoNotOptimize(PlayerLoop());
    }
    RemoveBehaviours(behaviours);
}
BENCHMARK(BM_PlayerLoop)->Arg(0)->Arg(1000)->Arg(10000);

// The peer uses the same setup, behaviour counts and clock step; only the frame call differs.
void BM_HandWrittenFrame(benchmark::State& state)
{
    StartEngine();
    std::vector<EmptyBehaviour*> behaviours = AddBehaviours(int(state.range(0)));
    for (auto _ : state)
    {
        Clock().AdvanceSeconds(kFrameSeconds);
        HandWrittenFrame();
    }
    RemoveBehaviours(behaviours);
}
BENCHMARK(BM_HandWrittenFrame)->Arg(0)->Arg(1000)->Arg(10000);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_PlayerLoop", "BM_HandWrittenFrame"})
