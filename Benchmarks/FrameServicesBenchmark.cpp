// One frame's work of the frame services at 10k entries: a behaviour update pass over 10k behaviours
// beside a plain vector of function pointers, and a delayed-call pass with 10k due repeating entries
// beside a std::multimap timer queue doing the same re-queueing. The counter "per_call" is the time per
// behaviour or entry. The peers' containers use the C library's heap, not the engine's.

#include <benchmark/benchmark.h>


#include <map>
#include <vector>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/BaseClasses/ObjectEvents.h"
#include "Runtime/Foundation/Behaviour/Behaviour.h"
#include "Runtime/Foundation/DelayedCalls/DelayedCallManager.h"
#include "Runtime/Foundation/Threads/Thread.h"

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/CLibraryAllocator.h"

namespace
{
// Each benchmark builds its workload before the timing loop and then runs one whole pass over it
// per iteration. The called functions add to the shared g_Sink, which goes to DoNotOptimize after
// each pass so that the work counts as used. The two engine benchmarks first bring up the object
// model and create their objects by class ID, while the two peers work on plain structs.
constexpr int kCount = 10000;

int g_Sink = 0;

class BenchBehaviour : public Behaviour
{
public:
    using Super = Behaviour;
    static constexpr int kClassID = 226;
    static constexpr const char* kClassName = "BenchBehaviour";
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<BenchBehaviour>(); }
    BenchBehaviour(MemoryLabel label, ObjectCreateMode mode) : Behaviour(label, mode), node(this) {}

    void Update() override { g_Sink += value; }

    BehaviourListNode node;
    int value = 1;

protected:
    // The hooks stay empty because the benchmark adds the node to its own local manager by hand.
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

void StartEngineObjects()
{
    // The benchmark library may call a benchmark function several times while it looks for an
    // iteration count, and two benchmarks call this function, so the flag limits the start to one
    // run per process.
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    SetMainThreadID();
    InitializeCommonStringTable();
    InitializeEventManager();
    InitializeObjectRegistry();
    RegisterFrameServiceClasses();
    RegisterClassCallbacksOf<BenchBehaviour>();
    RunClassRegisterCallbacks();
    RunClassInitializeCallbacks();
    InitializeManagerContext();
}

Object* Create(int classID)
{
    return Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
}

void SetPerCallCounter(benchmark::State& state)
{
    // The rate is kCount times the iterations divided by the elapsed time, and kInvert turns it
    // into seconds per call. A pass of 50 microseconds gives 2e8 calls per second, reported as 5
    // ns.
    state.counters["per_call"] = benchmark::Counter(
        double(kCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_BehaviourManagerPass(benchmark::State& state)
{
    StartEngineObjects();
    BehaviourManager manager;
    std::vector<BenchBehaviour*> behaviours;
    for (int i = 0; i < kCount; ++i)
    {
        auto* behaviour = static_cast<BenchBehaviour*>(Create(BenchBehaviour::kClassID));
        manager.AddBehaviour(behaviour->node, i % 4); // a few script execution orders
        behaviours.push_back(behaviour);
    }
    for (auto _ : state)
    {
        manager.Update();
        benchmark::DoNotOptimize(g_Sink);
    }
    SetPerCallCounter(state);
    // The objects are destroyed while the manager their nodes were added to is still in scope.
    for (BenchBehaviour* behaviour : behaviours)
        DestroySingleObject(behaviour);
}
BENCHMARK(BM_BehaviourManagerPass);

struct PlainTarget
{
    int value = 1;
};

void PlainUpdate(void* target)
{
    g_Sink += static_cast<PlainTarget*>(target)->value;
}

void BM_FunctionPointerVectorPass(benchmark::State& state)
{
    struct Call
    {
        void (*function)(void*);
        void* target;
    };
    // Sized in full at once, so the addresses stored in calls stay valid; growing this vector
    // afterwards could leave them dangling.
    std::vector<PlainTarget, CLibraryAllocator<PlainTarget>> targets(kCount);
    std::vector<Call, CLibraryAllocator<Call>> calls;
    for (PlainTarget& target : targets)
        calls.push_back(Call{&PlainUpdate, &target});
    for (auto _ : state)
    {
        for (const Call& call : calls)
            call.function(call.target);
        benchmark::DoNotOptimize(g_Sink);
    }
    SetPerCallCounter(state);
}
BENCHMARK(BM_FunctionPointerVectorPass);

void CountCall(Object* object, void* /*userData*/)
{
    g_Sink += object != nullptr ? 1 : 0;
}

void BM_DelayedCallPass(benchmark::State& state)
{
    StartEngineObjects();
    auto* manager = static_cast<DelayedCallManager*>(Create(ClassID::DelayedCallManager));
    SetManagerPtrInContext(ManagerContext::kDelayedCallManager, manager);
    Object* target = Create(BenchBehaviour::kClassID);
    // Every entry repeats at every pass (interval -1), so each pass runs and re-queues all 10k.
    for (int i = 0; i < kCount; ++i)
        manager->CallDelayed(&CountCall, target->GetInstanceID(), nullptr, nullptr, kRunDynamicFrameRate,
                             -float(i % 16) - 1.0f, -1.0f);
    for (auto _ : state)
    {
        manager->Update(kRunDynamicFrameRate);
        benchmark::DoNotOptimize(g_Sink);
    }
    SetPerCallCounter(state);
    // The manager goes first, since its repeating entries still name the target by instance ID.
    DestroySingleObject(manager);
    DestroySingleObject(target);
}
BENCHMARK(BM_DelayedCallPass);

void BM_MultimapTimerQueuePass(benchmark::State& state)
{
    struct Timer
    {
        void (*function)(void*);
        void* target;
        double interval;
    };
    PlainTarget target;
    // Due times repeat, so the keys can't be unique: 10,000 timers over the 16 keys from -1 to -16
    // make 625 for each key.
    std::multimap<double, Timer, std::less<double>, CLibraryAllocator<std::pair<const double, Timer>>> queue;
    for (int i = 0; i < kCount; ++i)
        queue.emplace(-double(i % 16) - 1.0, Timer{&PlainUpdate, &target, -1.0});
    // Time stands still while each timer's due time falls by 1 per pass (-1, -2, -3), so the whole
    // queue is always due.
    const double now = 0.0;
    for (auto _ : state)
    {
        auto it = queue.begin();
        while (it != queue.end() && it->first <= now)
        {
            // The successor is taken before the erase, which invalidates only the erased iterator;
            // the insertion invalidates none. The new due time is below the current key, so the
            // new node lands behind the walk and isn't met again in this pass: -5 is re-queued at
            // -6, which has already been passed.
            auto next = std::next(it);
            // Copied because the function is called after the node that held the timer is erased.
            Timer timer = it->second;
            double due = it->first + timer.interval;
            queue.emplace(due, timer);
            queue.erase(it);
            timer.function(timer.target);
            it = next;
        }
        benchmark::DoNotOptimize(g_Sink);
    }
    SetPerCallCounter(state);
}
BENCHMARK(BM_MultimapTimerQueuePass);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_BehaviourManagerPass", "BM_FunctionPointerVectorPass"},
                                 {"BM_DelayedCallPass", "BM_MultimapTimerQueuePass"})
