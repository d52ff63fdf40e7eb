#pragma once

// The procedural kit's resource record as the procedural system fills it: which processors the kit may use
// and how much memory a material may hold, by budget level.

#include <cstdint>

#include "Platform/ProceduralKit/ProceduralKit.h"

// Memory budget of a level: 0 64 MiB, 1 128 MiB, 2 256 MiB, 3 0 (handed to the kit as 0), any other level
// 1 byte (the idle level of a material is 4).
uint64_t SubstanceMemoryBudgetForLevel(int level);

// Processor-usage modes: 1 (the default) processor 0 only; 2 the first half, max(1, count / 2); any other
// all 32. Usage bytes are 9 (use) or 1 (do not use); every other byte of the record is 0.
void FillSubstanceResourceBudget(SubstanceResourceBudget& budget, int processorUsageMode, int processorCount,
                                 uint64_t memoryBudget);

constexpr int kSubstanceIdleBudgetLevel = 4;
constexpr int kSubstanceHighestWorkingLevel = 3;
