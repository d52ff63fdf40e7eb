#pragma once

// Live bytes and blocks per memory label. Each thread counts into its own block of counters (no atomic
// read-modify-write on the allocation path); a query sums every thread's block and what finished threads
// left behind.

#include <atomic>
#include <cstdint>

#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace LabelStatistics
{
// The calling thread's counters once it has counted: bytes of label L at [L], blocks at [kMemLabelCount + L].
// Written only by that thread (plain load and store of each atomic), read by queries.
extern constinit thread_local std::atomic<int64_t>* tCounters;
// The thread's first count, counts after its counters were handed over, and labels out of range.
void CountSlow(MemoryLabel label, int64_t bytes, int64_t blocks);

inline void Count(MemoryLabel label, int64_t bytes, int64_t blocks)
{
    std::atomic<int64_t>* counters = tCounters;
    if (__builtin_expect(counters == nullptr || label >= kMemLabelCount, 0))
    {
        CountSlow(label, bytes, blocks);
        return;
    }
    std::atomic<int64_t>& byteCounter = counters[label];
    std::atomic<int64_t>& blockCounter = counters[kMemLabelCount + label];
    byteCounter.store(byteCounter.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
    blockCounter.store(blockCounter.load(std::memory_order_relaxed) + blocks, std::memory_order_relaxed);
}
int64_t GetBytes(MemoryLabel label);
int64_t GetBlocks(MemoryLabel label);

void AtForkPrepare();
void AtForkParent();
void AtForkChild();
} // namespace LabelStatistics
