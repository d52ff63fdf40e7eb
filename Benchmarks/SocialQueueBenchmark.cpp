// The social callback queue's per-frame cost: the player loop's delivery step on an empty queue (every
// frame pays it) beside a bare lock and unlock of the same kind of recursive mutex. Goal: <= 1.5x.

#include <benchmark/benchmark.h>

#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/iOS/GameCenter.h"

namespace
{
void DeliverOnEmptyQueue(benchmark::State& state)
{
    ResetGameCenterForNewRun();
    for (auto _ : state)
        DeliverOneSocialCallback();
}
BENCHMARK(DeliverOnEmptyQueue);

void RecursiveMutexLockUnlock(benchmark::State& state)
{
    static Mutex mutex;
    for (auto _ : state)
    {
        mutex.Lock();
        benchmark::ClobberMemory();
        mutex.Unlock();
    }
}
BENCHMARK(RecursiveMutexLockUnlock);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"DeliverOnEmptyQueue", "RecursiveMutexLockUnlock", "<= 1.5"})
