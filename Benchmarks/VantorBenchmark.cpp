// Managed-object runtime beside its native peers, in one run:
//  - allocation of small objects (collections included) beside malloc + free
//    of the same sizes, and an object with references beside the collector
//    library's own allocation call for the same size (its per-thread path);
//    goal: below 1 (the runtime's per-thread lists skip the library call);
//  - a call through invoke-by-record and through a resolved internal-call
//    slot beside a direct C++ call;
//  - a collector handle made and freed (strong, weak, and with 1000 others
//    alive) beside a mutex-guarded malloc + free of a pointer-sized cell.
// Wall-clock time: a collection stops every attached thread.

#include "Benchmarks/BenchmarkRatios.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorInternalCalls.h"
#include "Platform/Vantor/VantorInvoke.h"
#include "Platform/Vantor/VantorRuntime.h"

#include <benchmark/benchmark.h>

#define GC_THREADS 1
#define GC_NO_THREAD_REDIRECTS 1
#include <gc.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace
{
using namespace vantor;

struct Small : Object
{
    VANTOR_DECLARE_CLASS(Small);
    int32_t value;
};
struct Linked : Object
{
    VANTOR_DECLARE_CLASS(Linked);
    Ref<Linked> next;
    Ref<Object> payload;
    int64_t data[4];
};

[[gnu::noinline]] int32_t AddDirect(int32_t a, int32_t b)
{
    return a + b;
}
int32_t Small_Add(Small* self, int32_t amount, const Method*)
{
    return self->value + amount;
}
int32_t AddInternal(int32_t a, int32_t b)
{
    return a + b;
}

} // namespace

VANTOR_CLASS_BEGIN(Small, "Bench", "Small", Object, kTypePublic)
VANTOR_FIELD(value, kFieldPublic)
VANTOR_METHOD("Add", &Small_Add)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Linked, "Bench", "Linked", Object, kTypePublic)
VANTOR_FIELD(next, kFieldPublic)
VANTOR_FIELD(payload, kFieldPublic)
VANTOR_CLASS_END()

namespace
{
const DescribeFn kBenchImage[] = {&Small::VantorDescribe, &Linked::VantorDescribe};

// Objects per iteration stay garbage at once except a short chain, so the
// collector does real work at a steady heap size.
void BM_ManagedAllocateSmall(benchmark::State& state)
{
    Class* klass = ClassOf<Small>();
    for (auto _ : state)
    {
        Object* o = AllocateObject(klass);
        benchmark::DoNotOptimize(o);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes"] = static_cast<double>(klass->instanceSize);
}
BENCHMARK(BM_ManagedAllocateSmall)->UseRealTime();

void BM_MallocFreeSmall(benchmark::State& state)
{
    const size_t size = ClassOf<Small>()->instanceSize;
    for (auto _ : state)
    {
        void* p = std::malloc(size);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MallocFreeSmall)->UseRealTime();

void BM_ManagedAllocateLinked(benchmark::State& state)
{
    Class* klass = ClassOf<Linked>();
    const auto keep = HandleNew(nullptr, kHandleStrong);
    int64_t n = 0;
    for (auto _ : state)
    {
        Linked* l = static_cast<Linked*>(AllocateObject(klass));
        // Every 64th object starts a new live chain of 64 so some survive a collection.
        if ((++n & 63) != 0)
            l->next = static_cast<Linked*>(HandleGetTarget(keep));
        HandleSetTarget(keep, l);
    }
    HandleFree(keep);
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes"] = static_cast<double>(klass->instanceSize);
    state.counters["collections"] = static_cast<double>(GetCollectionCount());
}
BENCHMARK(BM_ManagedAllocateLinked)->UseRealTime();

// The same chains, each object taken from the collector library's own allocation call (its per-thread free
// lists behind a shared-library call and a thread-key lookup), class word set as the runtime does.
void BM_CollectorMallocLinked(benchmark::State& state)
{
    Class* klass = ClassOf<Linked>();
    const auto keep = HandleNew(nullptr, kHandleStrong);
    int64_t n = 0;
    for (auto _ : state)
    {
        Linked* l = static_cast<Linked*>(GC_MALLOC(klass->instanceSize));
        l->klass = klass;
        if ((++n & 63) != 0)
            l->next = static_cast<Linked*>(HandleGetTarget(keep));
        HandleSetTarget(keep, l);
    }
    HandleFree(keep);
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes"] = static_cast<double>(klass->instanceSize);
}
BENCHMARK(BM_CollectorMallocLinked)->UseRealTime();

void BM_MallocFreeLinked(benchmark::State& state)
{
    const size_t size = ClassOf<Linked>()->instanceSize;
    for (auto _ : state)
    {
        void* p = std::malloc(size);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MallocFreeLinked)->UseRealTime();

void BM_DirectCall(benchmark::State& state)
{
    int32_t sum = 0;
    for (auto _ : state)
    {
        sum = AddDirect(sum, 1);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DirectCall)->UseRealTime();

void BM_InternalCallSlot(benchmark::State& state)
{
    static InternalCallSlot slot;
    int32_t sum = 0;
    for (auto _ : state)
    {
        using Fn = int32_t (*)(int32_t, int32_t);
        sum = GetInternalCall<Fn>(slot, "Bench.Math::Add(System.Int32,System.Int32)")(sum, 1);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InternalCallSlot)->UseRealTime();

void BM_InvokeByRecord(benchmark::State& state)
{
    Small* target = static_cast<Small*>(AllocateObject(ClassOf<Small>()));
    const auto keep = HandleNew(target, kHandleStrong);
    const Method* add = FindMethod(ClassOf<Small>(), "Add", 1);
    int32_t amount = 1;
    void* args[] = {&amount};
    for (auto _ : state)
    {
        Object* exception = nullptr;
        Object* result = RuntimeInvoke(add, target, args, &exception);
        benchmark::DoNotOptimize(result);
    }
    HandleFree(keep);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InvokeByRecord)->UseRealTime();

// Each wrapper link, pinned call and cached reflection object makes and frees one handle. The handle
// type is spelled `auto` so that the same source measures an older table with narrower handles.
void BM_HandleNewFreeStrong(benchmark::State& state)
{
    Object* target = AllocateObject(ClassOf<Small>());
    for (auto _ : state)
    {
        auto handle = HandleNew(target, kHandleStrong);
        benchmark::DoNotOptimize(handle);
        HandleFree(handle);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HandleNewFreeStrong)->UseRealTime();

void BM_HandleNewFreeWeak(benchmark::State& state)
{
    Object* target = AllocateObject(ClassOf<Small>());
    const auto keep = HandleNew(target, kHandleStrong);
    for (auto _ : state)
    {
        auto handle = HandleNew(target, kHandleWeak);
        benchmark::DoNotOptimize(handle);
        HandleFree(handle);
    }
    HandleFree(keep);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HandleNewFreeWeak)->UseRealTime();

// Handles freed in another order than made, with 1000 alive, as wrappers come and go in a level.
void BM_HandleNewFreeAmongLive(benchmark::State& state)
{
    Object* target = AllocateObject(ClassOf<Small>());
    std::vector<decltype(HandleNew(target))> live(1000);
    for (auto& handle : live)
        handle = HandleNew(target, kHandleStrong);
    size_t next = 0;
    for (auto _ : state)
    {
        HandleFree(live[next]);
        live[next] = HandleNew(target, kHandleStrong);
        next = (next + 617) % live.size();
    }
    for (auto handle : live)
        HandleFree(handle);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HandleNewFreeAmongLive)->UseRealTime();

// The peer: what a table of plain cells under one lock would cost at least.
void BM_LockedMallocFreeCell(benchmark::State& state)
{
    std::mutex mutex;
    Object* target = AllocateObject(ClassOf<Small>());
    for (auto _ : state)
    {
        Object** cell;
        {
            std::lock_guard<std::mutex> lock(mutex);
            cell = static_cast<Object**>(std::malloc(sizeof(Object*)));
            *cell = target;
        }
        benchmark::DoNotOptimize(cell);
        std::lock_guard<std::mutex> lock(mutex);
        std::free(cell);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LockedMallocFreeCell)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    InitializeCollector();
    RegisterImage("VantorBenchmark.dll", kBenchImage);
    RegisterInternalCall("Bench.Math::Add", InternalCallThunk<&AddInternal>());
    char pattern[] = "/tmp/vantor-bench-XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (!folder || !WriteGlobalMetadataToFolder(folder) || !RuntimeInitialize(folder, folder, 1, nullptr))
    {
        std::fprintf(stderr, "Vantor intialization failed\n");
        return 1;
    }
    const int result = BenchmarkRatios::Main(argc, argv,
                                             {{"BM_ManagedAllocateSmall", "BM_MallocFreeSmall"},
                                              {"BM_ManagedAllocateLinked", "BM_MallocFreeLinked"},
                                              {"BM_ManagedAllocateLinked", "BM_CollectorMallocLinked", "< 1"}});
    std::remove((std::string(folder) + "/" + kMetadataFileName).c_str());
    std::remove(folder);
    return result;
}
