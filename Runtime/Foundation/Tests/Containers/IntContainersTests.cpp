/*
 * Checks what SortedIntSet reports for each insert and how IntVector grows, by building one
 * container per test through a sequence of inserts.
 */
#include <gtest/gtest.h>

#include <climits>

#include "Runtime/Foundation/Containers/IntContainers.h"

TEST(SortedIntSet, InsertGivesThePositionAndWhetherItWasNew)
{
    SortedIntSet set;
    struct Step
    {
        int32_t value;
        size_t position;
        bool inserted;
    };
    // The rows run in order on one set: 4 lands at position 3, after INT_MIN, 1 and 3, and a
    // repeated value reports where it already sits.
    const Step steps[] = {{5, 0, true},       {1, 0, true},       {5, 1, false},       {3, 1, true},
                          {INT_MIN, 0, true}, {INT_MAX, 4, true}, {INT_MIN, 0, false}, {4, 3, true}};
    for (const Step& step : steps)
    {
        const std::pair<size_t, bool> result = set.Insert(step.value);
        EXPECT_EQ(result.first, step.position) << step.value;
        EXPECT_EQ(result.second, step.inserted) << step.value;
    }
    const int32_t expected[] = {INT_MIN, 1, 3, 4, 5, INT_MAX};
    ASSERT_EQ(set.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(set[i], expected[i]);
    EXPECT_TRUE(set.Contains(4));
    EXPECT_FALSE(set.Contains(2));
}

TEST(IntVector, InsertAuxDoublesTheCapacityFromOne)
{
    IntVector list;
    list.InsertAux(list.begin(), 7);
    EXPECT_EQ(list.capacity(), 1u);
    list.InsertAux(list.begin(), 6);
    EXPECT_EQ(list.capacity(), 2u);
    // begin() is taken afresh for each insert, since growing, here from 2 to 4, may move the
    // storage.
    list.InsertAux(list.begin() + 1, 9);
    EXPECT_EQ(list.capacity(), 4u);
    const int32_t expected[] = {6, 9, 7};
    ASSERT_EQ(list.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(list[i], expected[i]);
}
