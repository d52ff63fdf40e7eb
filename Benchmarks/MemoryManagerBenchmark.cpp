// Alloc+free pairs per second: the memory manager's Default label beside glibc malloc and mimalloc, on one
// and on several threads, random sizes 16 B to 4 KiB. Each thread keeps a ring of live blocks and replaces
// one per iteration, so frees hit blocks of mixed age and size.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <mimalloc.h>
#include <random>
#include <thread>
#include <vector>

#include "Runtime/Foundation/Memory/MemoryManager.h"

#include "Benchmarks/BenchmarkRatios.h"

namespace
{
// Both counts must stay powers of two because RunPairs wraps its indices with a mask: 4096 & 4095
// is 0.
constexpr size_t kSizeCount = 4096; // power of two
constexpr size_t kRingSize = 512;   // power of two

// The local static is built once even when several benchmark threads arrive together; afterwards
// the table is only read, so it needs no lock.
const std::vector<size_t>& RandomSizes()
{
    static const std::vector<size_t> sizes = []
    {
        // The fixed seed gives each allocator the same sequence of sizes.
        std::mt19937 random(12345);
        std::uniform_int_distribution<size_t> pick(16, 4096);
        std::vector<size_t> s(kSizeCount);
        for (size_t& v : s)
            v = pick(random);
        return s;
    }();
    return sizes;
}

template <class Alloc, class Free> void RunPairs(benchmark::State& state, Alloc alloc, Free release)
{
    const std::vector<size_t>& sizes = RandomSizes();
    void* ring[kRingSize];
    // Staggers the threads over the table: thread 1 starts at 977, thread 5 at 4885 & 4095 = 789.
    size_t next = static_cast<size_t>(state.thread_index()) * 977;
    // Filled before the timed loop, so that its first release already has a block to free.
    for (void*& slot : ring)
        slot = alloc(sizes[next++ & (kSizeCount - 1)]);
    size_t i = 0;
    for (auto _ : state)
    {
        // Slots are taken in turn, so the block released here was allocated 512 allocations
        // earlier.
        void*& slot = ring[i++ & (kRingSize - 1)];
        release(slot);
        slot = alloc(sizes[next++ & (kSizeCount - 1)]);
        // Makes the pointer observable, so the compiler can't drop the allocation.
        benchmark::DoNotOptimize(slot);
    }
    for (void* slot : ring)
        release(slot);
    state.SetItemsProcessed(state.iterations());
}

void LabelledDefault(benchmark::State& state)
{
    RunPairs(
        state, [](size_t size) { return AllocateLabeled(size, 16, kMemDefault); },
        [](void* p) { FreeLabeled(p, kMemDefault); });
}

void LabelledNewDelete(benchmark::State& state)
{
    RunPairs(
        state, [](size_t size) { return static_cast<void*>(new char[size]); },
        [](void* p) { delete[] static_cast<char*>(p); });
}

void GlibcMalloc(benchmark::State& state)
{
    // After SkipWithError the timed loop runs no iterations on this thread, but RunPairs still
    // fills and empties its ring.
    if (state.thread_index() == 0 && mi_is_in_heap_region(RandomSizes().data()))
        state.SkipWithError("malloc is mimalloc's in this program: the glibc line would not be glibc");
    RunPairs(
        state, [](size_t size) { return malloc(size); }, [](void* p) { free(p); });
}

void Mimalloc(benchmark::State& state)
{
    RunPairs(
        state, [](size_t size) { return mi_malloc(size); }, [](void* p) { mi_free(p); });
}

int ThreadCount()
{
    // hardware_concurrency may return 0 when the count is unknown. The result is held to 2 to 8: 0
    // gives 2, 6 gives 6, 16 gives 8.
    unsigned n = std::thread::hardware_concurrency();
    return n < 2 ? 2 : (n > 8 ? 8 : static_cast<int>(n));
}
} // namespace

BENCHMARK(LabelledDefault)->Threads(1)->Threads(ThreadCount())->UseRealTime();
BENCHMARK(GlibcMalloc)->Threads(1)->Threads(ThreadCount())->UseRealTime();
BENCHMARK(Mimalloc)->Threads(1)->Threads(ThreadCount())->UseRealTime();
BENCHMARK(LabelledNewDelete)->Threads(1)->Threads(ThreadCount())->UseRealTime();

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"LabelledDefault", "Mimalloc"}, {"LabelledDefault", "GlibcMalloc"},
                                 {"LabelledNewDelete", "Mimalloc"}, {"LabelledNewDelete", "GlibcMalloc"})
