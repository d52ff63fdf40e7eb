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
} // namespace benchcounters
