/*
 * Turns a budget level into a byte count and fills the kit's resource record with processor and
 * memory limits.
 */
#include "Runtime/Shaders/Procedural/SubstanceBudget.h"

#include <algorithm>
#include <cstring>

uint64_t SubstanceMemoryBudgetForLevel(int level)
{
    switch (level)
    {
    case 0:
        return 64ull << 20;
    case 1:
        return 128ull << 20;
    case 2:
        return 256ull << 20;
    case 3:
        return 0;
    default:
        return 1;
    }
}

void FillSubstanceResourceBudget(SubstanceResourceBudget& budget, int processorUsageMode, int processorCount,
                                 uint64_t memoryBudget)
{
    std::memset(&budget, 0, sizeof(budget));
    const int half = std::max(1, processorCount / 2);
    for (int i = 0; i < 32; ++i)
    {
        // In mode 2 with 6 processors half is 3: entries 0 to 2 get 9, entries 3 to 31 get 1. The
        // lower bound of 1 keeps processor 0 in use on a single-processor machine.
        const bool unused = (processorUsageMode == 1 && i > 0) || (processorUsageMode == 2 && i >= half);
        budget.processorUsage[i] = unused ? 1 : 9;
    }
    budget.memoryBudget = memoryBudget;
}
