// Persistent events: one invocation of a parameterless event with 1 and 10 listeners and of a one-float
// event with 1 and 10 listeners, beside a std::vector<std::function<void(float)>> calling the same number
// of plain functions (ns per invocation). Listeners are bound from (target, method) exactly as resolved
// stored calls are; the invocation path is the same for both kinds. Goal: no managed allocation beside the
// box of the float argument; "managed bytes" is the collector's allocated-byte count per invocation.
//
// Figures (Release, 8-core machine shared with a running test suite, 2026-12-17; real time per invocation,
// managed bytes per invocation):
//   parameterless, 1 listener:   14.6 ns, 0 B    std::function  2.9 ns   ratio  5.0
//   parameterless, 10 listeners:  202 ns, 0 B    std::function 32.7 ns   ratio  6.2
//   one float, 1 listener:       1035 ns, 32 B   std::function  8.1 ns   (box + collector work; noisy)
//   one float, 10 listeners:      554 ns, 32 B   std::function 46.7 ns   ratio 11.9
// The float event allocates exactly one 32-byte box per invocation and nothing else; its time is dominated
// by that allocation and the collections it triggers.

#include <benchmark/benchmark.h>

#include <gc.h>

#include <functional>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/CLibraryAllocator.h"
#include "Benchmarks/ScriptingEngineStart.h"
#include "Managed/KavraEngine/Behaviours/PersistentEvents.h"
#include "Managed/KavraEngine/KavraEngineImage.h"
#include "Platform/Vantor/CoreLibrary/Reflection.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Runtime/Scripting/Bindings/MainInternalCalls.h"

namespace
{
namespace ke = kavraengine;

struct Counter : vantor::Object
{
    VANTOR_DECLARE_CLASS(Counter);
    int64_t calls;
    float sum;
};

void Counter_Tick(Counter* self, const vantor::Method*)
{
    ++self->calls;
}
void Counter_Take(Counter* self, float value, const vantor::Method*)
{
    ++self->calls;
    self->sum += value;
}
} // namespace

VANTOR_CLASS_BEGIN(Counter, "Bench", "Counter", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(calls, vantor::kFieldPublic)
VANTOR_FIELD(sum, vantor::kFieldPublic)
VANTOR_METHOD("Tick", &Counter_Tick)
VANTOR_METHOD("Take", &Counter_Take)
VANTOR_CLASS_END()

namespace
{
void StartEngine()
{
    static bool s_Started = []
    {
        static const vantor::DescribeFn kBenchImage[] = {&Counter::VantorDescribe};
        ke::RegisterKavraEngineImage();
        vantor::RegisterImage("PersistentEventBenchmark.dll", kBenchImage);
        InstallMainInternalCallList();
        StartScriptingEngine(nullptr);
        return true;
    }();
    (void)s_Started;
}

vantor::MethodInfo* CounterMethod(const char* name, int parameterCount)
{
    return static_cast<vantor::MethodInfo*>(
        vantor::MethodGetObject(vantor::FindMethod(vantor::ClassOf<Counter>(), name, parameterCount)));
}

// Keeps the benchmark's managed objects alive while it runs.
struct Held
{
    explicit Held(vantor::Object* object) : handle(vantor::HandleNew(object, vantor::kHandleStrong)) {}
    ~Held() { vantor::HandleFree(handle); }
    vantor::GCHandle handle;
};

void ReportManagedBytes(benchmark::State& state, size_t before)
{
    state.counters["managed bytes"] = benchmark::Counter(static_cast<double>(GC_get_total_bytes() - before),
                                                         benchmark::Counter::kAvgIterations);
}

void BM_PersistentEvent_Kavra(benchmark::State& state)
{
    StartEngine();
    Counter* counter = vantor::New<Counter>();
    ke::PersistentEvent* event = ke::PersistentEvent::New();
    Held keepCounter(counter), keepEvent(event);
    for (int64_t i = 0; i < state.range(0); ++i)
        event->AddRuntimeCall(ke::RuntimeCall::New(counter, CounterMethod("Tick", 0)));
    event->Invoke(); // resolves and grows the execute list once
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
        event->Invoke();
    ReportManagedBytes(state, before);
    benchmark::DoNotOptimize(counter->calls);
}
BENCHMARK(BM_PersistentEvent_Kavra)->Arg(1)->Arg(10);

void BM_FloatEvent_Kavra(benchmark::State& state)
{
    StartEngine();
    Counter* counter = vantor::New<Counter>();
    auto* event = ke::PersistentEventOf<float>::New();
    Held keepCounter(counter), keepEvent(event);
    for (int64_t i = 0; i < state.range(0); ++i)
        event->AddRuntimeCall(ke::RuntimeCallOf<float>::New(counter, CounterMethod("Take", 1)));
    event->Invoke(0.0f);
    float value = 0.5f;
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
    {
        event->Invoke(value);
        value += 1.0f;
    }
    ReportManagedBytes(state, before);
    benchmark::DoNotOptimize(counter->sum);
}
BENCHMARK(BM_FloatEvent_Kavra)->Arg(1)->Arg(10);

struct NativeCounter
{
    int64_t calls = 0;
    float sum = 0.0f;
};

void BM_PersistentEvent_StdFunction(benchmark::State& state)
{
    NativeCounter counter;
    std::vector<std::function<void(float)>, CLibraryAllocator<std::function<void(float)>>> listeners;
    for (int64_t i = 0; i < state.range(0); ++i)
        listeners.emplace_back([&counter](float) { ++counter.calls; });
    for (auto _ : state)
        for (const auto& listener : listeners)
            listener(0.0f);
    benchmark::DoNotOptimize(counter.calls);
}
BENCHMARK(BM_PersistentEvent_StdFunction)->Arg(1)->Arg(10);

void BM_FloatEvent_StdFunction(benchmark::State& state)
{
    NativeCounter counter;
    std::vector<std::function<void(float)>, CLibraryAllocator<std::function<void(float)>>> listeners;
    for (int64_t i = 0; i < state.range(0); ++i)
        listeners.emplace_back(
            [&counter](float value)
            {
                ++counter.calls;
                counter.sum += value;
            });
    float value = 0.5f;
    for (auto _ : state)
    {
        for (const auto& listener : listeners)
            listener(value);
        value += 1.0f;
    }
    benchmark::DoNotOptimize(counter.sum);
}
BENCHMARK(BM_FloatEvent_StdFunction)->Arg(1)->Arg(10);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_PersistentEvent_Kavra", "BM_PersistentEvent_StdFunction"},
                                 {"BM_FloatEvent_Kavra", "BM_FloatEvent_StdFunction"})
