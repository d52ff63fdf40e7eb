#pragma once

// The managed collector's bytes per iteration as a benchmark counter ("gc_bytes_per_call"): read the
// collector's total before the timed loop, report after it.

#include <cstddef>

#include <benchmark/benchmark.h>
#include <gc/gc.h>

namespace benchcounters
{
inline void SetCollectorBytesCounter(benchmark::State& state, size_t bytesBefore)
{
    state.counters["gc_bytes_per_call"] =
        benchmark::Counter(double(GC_get_total_bytes() - bytesBefore), benchmark::Counter::kAvgIterations);
}

// The timed loop of `step`, with `between` run untimed after each iteration; the counter reports the
// collector bytes of the timed part alone.
template <class Step, class Between> void RunTimedSteps(benchmark::State& state, Step&& step, Between&& between)
{
    size_t bytes = 0;
    for (auto _ : state)
    {
        const size_t before = GC_get_total_bytes();
        step();
        benchmark::ClobberMemory();
        bytes += GC_get_total_bytes() - before;
        state.PauseTiming();
        between();
        state.ResumeTiming();
    }
    SetCollectorBytesCounter(state, GC_get_total_bytes() - bytes);
}
} // namespace benchcounters
