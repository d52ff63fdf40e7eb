#include <gtest/gtest.h>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Containers/EngineString.h"

TEST(DynamicArray, AppendingDoublesCapacityFromOne)
{
    DynamicArray<int> a;
    EXPECT_EQ(a.capacity(), 0u);
    const size_t expected[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    for (size_t i = 0; i < sizeof(expected) / sizeof(expected[0]); ++i)
    {
        a.push_back(static_cast<int>(i));
        EXPECT_EQ(a.capacity(), expected[i]) << "after " << i + 1 << " appends";
    }
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i], static_cast<int>(i));
}

TEST(DynamicArray, ExternalMemoryIsNeverFreedOrReallocated)
{
    int external[3] = {7, 8, 9};
    DynamicArray<int> a(kMemTexture);
    a.assign_external(external, 3);
    EXPECT_FALSE(a.owns_data());
    EXPECT_EQ(a.capacity(), 3u);
    a.push_back(10);
    EXPECT_TRUE(a.owns_data());
    EXPECT_NE(a.data(), external);
    EXPECT_EQ(a.size(), 4u);
    EXPECT_EQ(a[0], 7);
    EXPECT_EQ(a[3], 10);
    EXPECT_EQ(external[2], 9);
}

TEST(EngineString, Basic)
{
    EngineString s("hello");
    s += " world, long enough to leave the small buffer";
    EXPECT_EQ(s.substr(0, 11), "hello world");
}
