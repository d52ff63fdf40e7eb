#pragma once

// Live bytes and blocks per memory label. Each thread counts into its own block of counters (no atomic
// read-modify-write on the allocation path); a query sums every thread's block and what finished threads
// left behind.

#include <cstdint>

#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace LabelStatistics
{
void Count(MemoryLabel label, int64_t bytes, int64_t blocks);
int64_t GetBytes(MemoryLabel label);
int64_t GetBlocks(MemoryLabel label);

void AtForkPrepare();
void AtForkParent();
void AtForkChild();
} // namespace LabelStatistics
