// The kit's resource record by processor-usage mode and processor count, and the budget levels.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Shaders/Procedural/SubstanceBudget.h"

namespace
{
// Returns the indexes whose usage is 9 and checks on the way that the other entries are 1. Both
// loops cover all 32 entries, not just the processors in the case.
std::vector<int> UsedProcessors(const SubstanceResourceBudget& budget)
{
    std::vector<int> used;
    for (int i = 0; i < 32; ++i)
    {
        EXPECT_TRUE(budget.processorUsage[i] == 1 || budget.processorUsage[i] == 9) << i;
        if (budget.processorUsage[i] == 9)
            used.push_back(i);
    }
    return used;
}

TEST(SubstanceBudget, ProcessorsByModeAndCount)
{
    struct Case
    {
        int mode, processors;
        std::vector<int> used;
    };
    std::vector<int> all;
    for (int i = 0; i < 32; ++i)
        all.push_back(i);
    // Mode 1 uses processor 0 alone. Mode 2 uses half the count, rounded down but at least one: 8
    // gives four, 3 gives one, 1 gives one. Modes 0 and 3 mark all 32 entries whatever the count.
    const Case cases[] = {
        {1, 4, {0}}, {1, 1, {0}},          {2, 4, {0, 1}}, {2, 1, {0}},
        {2, 3, {0}}, {2, 8, {0, 1, 2, 3}}, {0, 4, all},    {3, 2, all},
    };
    for (const Case& c : cases)
    {
        SubstanceResourceBudget budget;
        // The fill is neither 0, 1 nor 9, so a byte the function leaves untouched fails a check
        // below.
        std::memset(&budget, 0xCD, sizeof(budget));
        FillSubstanceResourceBudget(budget, c.mode, c.processors, 123);
        EXPECT_EQ(UsedProcessors(budget), c.used)
            << "mode " << c.mode << ", " << c.processors << " processors";
        EXPECT_EQ(budget.memoryBudget, 123u);
        // Every byte outside the usage bytes and the budget is zero.
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&budget);
        for (size_t i = 0; i < sizeof(budget); ++i)
        {
            // This fixes the layout: 32 usage bytes at 4 to 35 and the budget at 72 to 79.
            const bool zeroed = i < 4 || (i >= 36 && i < 72) || i >= 80;
            EXPECT_TRUE(!zeroed || bytes[i] == 0) << i;
        }
    }
}

TEST(SubstanceBudget, LevelsGiveTheTable)
{
    EXPECT_EQ(SubstanceMemoryBudgetForLevel(0), 67108864u);
    EXPECT_EQ(SubstanceMemoryBudgetForLevel(1), 134217728u);
    EXPECT_EQ(SubstanceMemoryBudgetForLevel(2), 268435456u);
    EXPECT_EQ(SubstanceMemoryBudgetForLevel(3), 0u); // the highest working level: no limit
    EXPECT_EQ(SubstanceMemoryBudgetForLevel(kSubstanceIdleBudgetLevel), 1u);
    // Levels outside the table get 1, not 0, because 0 means no limit.
    EXPECT_EQ(SubstanceMemoryBudgetForLevel(-1), 1u);
    EXPECT_EQ(SubstanceMemoryBudgetForLevel(99), 1u);
}
} // namespace
