#include <gtest/gtest.h>

#include <cstdint>

#include "Runtime/Motorig/Core/Memory.h"

using motorig::memory::ChainedAllocator;

TEST(ChainedAllocator, StartsEmptyAndTakesItsFirstBlockOnFirstUse)
{
    ChainedAllocator allocator;
    EXPECT_EQ(allocator.GetBlockSize(), 4096u);
    EXPECT_EQ(allocator.GetBlockCount(), 0);
    EXPECT_EQ(allocator.GetCursor(), nullptr);

    uint8_t* first = static_cast<uint8_t*>(allocator.Allocate(10, 4));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(allocator.GetBlockCount(), 1);
    EXPECT_EQ(first, allocator.GetTailData());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 16, 0u);
    EXPECT_EQ(allocator.GetTailCapacity(), 4096u);
    EXPECT_EQ(allocator.GetCursor(), first + 10);
}

TEST(ChainedAllocator, AlignsTheCursorUpAndBumpsIt)
{
    ChainedAllocator allocator;
    uint8_t* a = static_cast<uint8_t*>(allocator.Allocate(3, 1));
    uint8_t* b = static_cast<uint8_t*>(allocator.Allocate(8, 8));
    uint8_t* c = static_cast<uint8_t*>(allocator.Allocate(4, 16));
    EXPECT_EQ(b, a + 8);
    EXPECT_EQ(c, a + 16);
    EXPECT_EQ(allocator.GetCursor(), a + 20);
}

TEST(ChainedAllocator, AppendsABlockWhenTheTailCannotHoldTheRequestWithItsAlignment)
{
    ChainedAllocator allocator(64);
    uint8_t* a = static_cast<uint8_t*>(allocator.Allocate(60, 4));
    // 60 + 4 + 3 passes the 64 bytes of the first block.
    uint8_t* b = static_cast<uint8_t*>(allocator.Allocate(4, 4));
    EXPECT_EQ(allocator.GetBlockCount(), 2);
    EXPECT_EQ(b, allocator.GetTailData());
    EXPECT_NE(b, a + 60);
    // A request above the block size gets a block of exactly its size.
    uint8_t* big = static_cast<uint8_t*>(allocator.Allocate(1000, 16));
    EXPECT_EQ(allocator.GetBlockCount(), 3);
    EXPECT_EQ(big, allocator.GetTailData());
    EXPECT_EQ(allocator.GetTailCapacity(), 1000u);
}

TEST(ChainedAllocator, ReserveMakesABlockOfExactlyTheSizeAndZeroDoesNothing)
{
    ChainedAllocator allocator;
    EXPECT_TRUE(allocator.Reserve(0));
    EXPECT_EQ(allocator.GetBlockCount(), 0);

    ASSERT_TRUE(allocator.Reserve(1688));
    EXPECT_EQ(allocator.GetBlockCount(), 1);
    EXPECT_EQ(allocator.GetTailCapacity(), 1688u);
    EXPECT_EQ(allocator.GetCursor(), allocator.GetTailData());
    // The reserved head is the first block: Allocate does not add another while size + alignment - 1
    // fits, and appends one when it does not (even though a 16-aligned cursor needs no padding).
    EXPECT_EQ(allocator.Allocate(1673, 16), allocator.GetTailData());
    EXPECT_EQ(allocator.GetBlockCount(), 1);
    allocator.Reset();
    ASSERT_TRUE(allocator.Reserve(1688));
    EXPECT_NE(allocator.Allocate(1688, 16), nullptr);
    EXPECT_EQ(allocator.GetBlockCount(), 2);
    EXPECT_EQ(allocator.GetTailCapacity(), 4096u);
    allocator.Reset();
    ASSERT_TRUE(allocator.Reserve(1688));

    ASSERT_TRUE(allocator.Reserve(32));
    EXPECT_EQ(allocator.GetBlockCount(), 2);
    EXPECT_EQ(allocator.GetTailCapacity(), 32u);

    allocator.Reset();
    EXPECT_EQ(allocator.GetBlockCount(), 0);
    EXPECT_EQ(allocator.GetCursor(), nullptr);
}

TEST(ChainedAllocator, FailedBlocksReturnNullAndChangeNothing)
{
    ChainedAllocator allocator;
    ASSERT_NE(allocator.Allocate(16, 16), nullptr);
    uint8_t* cursor = allocator.GetCursor();
    EXPECT_EQ(allocator.Allocate(SIZE_MAX - 8, 4), nullptr);
    EXPECT_EQ(allocator.Allocate(SIZE_MAX - 64, 4), nullptr);
    EXPECT_FALSE(allocator.Reserve(SIZE_MAX - 20));
    EXPECT_EQ(allocator.GetBlockCount(), 1);
    EXPECT_EQ(allocator.GetCursor(), cursor);

    ChainedAllocator empty(SIZE_MAX);
    EXPECT_EQ(empty.Allocate(4, 4), nullptr);
    EXPECT_EQ(empty.GetBlockCount(), 0);
}
