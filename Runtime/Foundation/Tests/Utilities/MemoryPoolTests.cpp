/*
 * Exercises the fixed-size block pool, the index free list and the node allocator built on shared
 * pools. A pool carves blocks out of larger bubbles, adds a bubble when none is free, and hands
 * freed blocks out again in last-in, first-out order. Several tests rely on that order to prove
 * reuse by comparing addresses. Pools passed to the registry belong to it and are destroyed by its
 * clean-up, not by the caller.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/Foundation/Utilities/MemoryPool.h"
#include "Runtime/Foundation/Utilities/PoolNodeAllocator.h"
#include "Runtime/Foundation/Utilities/StaticInitCleanup.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

TEST(MemoryPool, SmallBlocksAreRaisedToEightBytes)
{
    MemoryPool pool(false, "test", 4, 1024, kMemPoolAlloc);
    EXPECT_EQ(pool.GetBlockSize(), 8);
    ScopedLogCapture capture;
    // A request of 8 bytes succeeds although the pool was created for 4, because the block size
    // was raised.
    void* block = pool.Allocate(8);
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(capture.Count(), 0u);

    // A request above the block size returns null and logs exactly one message; it does not fall
    // back to another allocation.
    EXPECT_EQ(pool.Allocate(9), nullptr);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(MessageOf(capture.Texts()[0]),
              "requested larger amount than block size! requested: 9, blocksize: 8");
    EXPECT_EQ(capture.Entries()[0].level, 0);
    pool.Deallocate(block);
}

TEST(MemoryPool, BubblesYieldTheirBlockCountThenANewBubble)
{
    MemoryPool pool(false, "test", 24, 1024, kMemPoolAlloc);
    // 1024 / 24 is 42 with 16 bytes left over, and the remainder is not used for a block.
    EXPECT_EQ(pool.GetBlocksPerBubble(), 42);
    std::set<char*> blocks;
    for (int i = 0; i < 42; ++i)
    {
        char* block = static_cast<char*>(pool.Allocate());
        ASSERT_NE(block, nullptr);
        // Writes the whole block, so a pool that kept its own data inside a block in use would
        // damage it here.
        std::memset(block, 0xAB, 24);
        blocks.insert(block);
    }
    EXPECT_EQ(pool.GetBubbleCount(), 1);
    // The set is ordered by address and not by order of allocation, so neighbours in this loop are
    // neighbours in memory.
    EXPECT_EQ(blocks.size(), 42u);
    // Blocks of one bubble do not overlap: consecutive addresses are 24 bytes apart.
    char* previous = nullptr;
    for (char* block : blocks)
    {
        if (previous != nullptr)
        {
            EXPECT_EQ(block - previous, 24);
        }
        previous = block;
    }

    // The first 42 blocks are still held, so this one can only come from a second bubble.
    void* fortyThird = pool.Allocate();
    EXPECT_NE(fortyThird, nullptr);
    EXPECT_EQ(pool.GetBubbleCount(), 2);
    EXPECT_EQ(blocks.count(static_cast<char*>(fortyThird)), 0u);
}

TEST(MemoryPool, FreedBlocksAreReusedMostRecentFirst)
{
    MemoryPool pool(false, "test", 32, 4096, kMemPoolAlloc);
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    void* c = pool.Allocate();
    // Freed in the order a, c and returned in the order c, a. Block b stays in use meanwhile and
    // must not be handed out.
    pool.Deallocate(a);
    pool.Deallocate(c);
    EXPECT_EQ(pool.Allocate(), c);
    EXPECT_EQ(pool.Allocate(), a);
    pool.Deallocate(b);
    EXPECT_EQ(pool.Allocate(), b);
}

TEST(MemoryPool, DeallocateNullChangesNothing)
{
    MemoryPool pool(false, "test", 16, 256, kMemPoolAlloc);
    void* a = pool.Allocate();
    pool.Deallocate(a);
    // If null were put on the free list, the next allocation would return it instead of a.
    pool.Deallocate(nullptr);
    EXPECT_EQ(pool.Allocate(), a);
}

TEST(MemoryPool, DeallocateAllReturnsEveryBubble)
{
    MemoryPool pool(false, "test", 16, 64, kMemPoolAlloc);
    for (int i = 0; i < 10; ++i)
        ASSERT_NE(pool.Allocate(), nullptr);
    // 64 / 16 gives 4 blocks per bubble, so 10 blocks take 4 + 4 + 2, three bubbles.
    EXPECT_EQ(pool.GetBubbleCount(), 3);
    // Frees the bubbles even though all ten blocks are still in use; pointers into them are
    // invalid from here on. The pool itself stays usable and starts again with a new bubble.
    pool.DeallocateAll();
    EXPECT_EQ(pool.GetBubbleCount(), 0);
    EXPECT_NE(pool.Allocate(), nullptr);
    EXPECT_EQ(pool.GetBubbleCount(), 1);
}

TEST(MemoryPool, ABubbleSmallerThanABlockHoldsOneBlock)
{
    MemoryPool pool(false, "test", 100, 10, kMemPoolAlloc);
    // 10 / 100 would round down to 0 blocks, so the count is raised to 1. Filling all 100 bytes
    // below shows that the bubble grew to match.
    EXPECT_EQ(pool.GetBlocksPerBubble(), 1);
    char* block = static_cast<char*>(pool.Allocate());
    ASSERT_NE(block, nullptr);
    std::memset(block, 0, 100);
}

TEST(MemoryPool, RegisteredPoolsAreOwnedByTheRegistry)
{
    // Created on the heap because ownership passes to the registry in the next line; a pool on the
    // stack would be destroyed twice.
    MemoryPool* pool = KAVRA_NEW(MemoryPool, kMemPoolAlloc)(false, "registered", 24, 4096, kMemPoolAlloc);
    RegisterMemoryPool(pool);
    EXPECT_NE(pool->Allocate(), nullptr);
    // The registry's clean-up callback destroys it at engine teardown; this program never runs that, and the
    // pool stays reachable through the registry.
}

TEST(MemoryPool, TheEngineStartUpAndTeardownOwnRegisteredPools)
{
    // Each test runs in its own process, so the engine's table may run here.
    InitializeMainThreadAllocators();
    // The allocators come first, then the start-up callbacks, and only then is a pool registered.
    // The assertion stops the test if start-up fails, since the rest depends on it.
    ASSERT_TRUE(ExecuteStaticInitCallbacks());
    MemoryPool* pool = KAVRA_NEW(MemoryPool, kMemPoolAlloc)(false, "owned", 24, 4096, kMemPoolAlloc);
    RegisterMemoryPool(pool);
    for (int i = 0; i < 100; ++i)
        ASSERT_NE(pool->Allocate(), nullptr);
    // Destroys the registered pool together with its 100 blocks, which were never returned one by
    // one. The pointer must not be used after this.
    ExecuteStaticCleanupCallbacks();
}

TEST(IndexFreeList, HandsOutIDsFromOneAndReusesTheLastFreed)
{
    IndexFreeList list;
    EXPECT_EQ(list.Allocate(), 1);
    EXPECT_EQ(list.Allocate(), 2);
    EXPECT_EQ(list.Allocate(), 3);
    // Freed as 2 then 1, the IDs come back as 1 then 2. Once the freed ones are used up, counting
    // goes on at 4.
    list.Free(2);
    list.Free(1);
    EXPECT_EQ(list.Allocate(), 1);
    EXPECT_EQ(list.Allocate(), 2);
    EXPECT_EQ(list.Allocate(), 4);
}

TEST(IndexFreeList, NeverHandsOutZero)
{
    IndexFreeList list;
    std::vector<int> ids;
    for (int i = 0; i < 100; ++i)
        ids.push_back(list.Allocate());
    // All 100 IDs are returned first, so the second loop checks recycled IDs and not new ones.
    for (int id : ids)
        list.Free(id);
    for (int i = 0; i < 100; ++i)
        EXPECT_NE(list.Allocate(), 0);
}

// Node containers on the shared pools: nodes of one size come from one pool and freed nodes are reused,
// so a steady insert/erase pattern stops allocating; oversized requests go to the heap and come back.
TEST(PoolNodeAllocator, NodesOfOneSizeShareAPoolAndAreReused)
{
    void* first = AllocatePoolNode(40, 1);
    void* second = AllocatePoolNode(36, 1); // the same 40-byte pool
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // Returned with the 36 bytes it was requested with, which leads to the same pool as 40. The
    // first node is still held, so the next request must get this address back.
    DeallocatePoolNode(second, 36, 1);
    EXPECT_EQ(AllocatePoolNode(40, 1), second);
    DeallocatePoolNode(second, 40, 1);
    DeallocatePoolNode(first, 40, 1);

    // One request is above the pooled maximum by its size; the other asks for three elements at
    // once, 3 * 24 = 72 bytes, all of which are written below.
    void* large = AllocatePoolNode(kPoolNodeMaxSize + 8, 1);
    void* several = AllocatePoolNode(24, 3);
    ASSERT_NE(large, nullptr);
    ASSERT_NE(several, nullptr);
    std::memset(several, 0xAB, 72);
    DeallocatePoolNode(large, kPoolNodeMaxSize + 8, 1);
    DeallocatePoolNode(several, 24, 3);
    DeallocatePoolNode(nullptr, 24, 1);

    std::set<int, std::less<int>, PoolNodeAllocator<int>> values;
    for (int round = 0; round < 3; ++round)
    {
        // 101 is prime, so i * 7 % 101 gives 100 different values for i from 0 to 99, in scattered
        // order. Later rounds insert the same values after clear has returned the nodes.
        for (int i = 0; i < 100; ++i)
            values.insert(i * 7 % 101);
        EXPECT_EQ(values.size(), 100u);
        EXPECT_EQ(*values.begin(), 0);
        values.clear();
    }
}
