/*
 * Checks the TLSF heap on its own and then the dynamic heap that spreads requests over pools and
 * separate large blocks. The TLSF tests build an arena in a vector and walk its blocks to compare
 * sizes and merges with exact numbers. The dynamic heap tests follow the pool, large-block and
 * byte counters as blocks are made, resized and freed. They expect a pool to disappear with its
 * last block, so the order of the frees matters to the counts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Memory/AllocationHeader.h"
#include "Runtime/Foundation/Memory/DynamicHeapAllocator.h"
#include "Runtime/Foundation/Memory/Tlsf.h"

typedef DynamicHeapAllocator<LowLevelAllocator> Heap;

namespace
{
// Owns the memory a TLSF heap is built in. The vector must be declared before the handle, because
// the handle's initializer uses its data. Do not copy an arena: the copy's handle would still
// refer to the first one's memory.
struct TlsfArena
{
    // Rounding up by one 64-bit word covers byte counts that are not multiples of 8; the heap is
    // still told the exact count. The handle is null when the pool is too small.
    explicit TlsfArena(size_t bytes) : memory(bytes / 8 + 1), heap(tlsf::Create(memory.data(), bytes)) {}
    std::vector<uint64_t> memory;
    tlsf::Handle heap;
};

struct TlsfBlockList
{
    struct Block
    {
        size_t size;
        bool used;
    };
    std::vector<Block> blocks;
};

TlsfBlockList Blocks(tlsf::Handle heap)
{
    TlsfBlockList list;
    tlsf::Walk(
        heap,
        [](void*, size_t size, bool used, void* user) {
            // The list travels through the user argument, so the lambda needs no capture.
            static_cast<TlsfBlockList*>(user)->blocks.push_back({size, used});
        },
        &list);
    return list;
}
} // namespace

TEST(Tlsf, PoolSizeLimits)
{
    testing::internal::CaptureStdout();
    std::vector<uint64_t> small(6568 / 8);
    EXPECT_EQ(tlsf::Create(small.data(), 6568), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "tlsf_create: Pool size must be at least 6576 bytes.\n");

    TlsfArena arena(6576);
    ASSERT_NE(arena.heap, nullptr);
    TlsfBlockList list = Blocks(arena.heap);
    ASSERT_EQ(list.blocks.size(), 1u);
    // Of the 6576 bytes 6552 are overhead, which leaves the 24 bytes of the smallest block.
    EXPECT_EQ(list.blocks[0].size, 24u);

    TlsfArena pool(100003);
    // A size that is not a multiple of 8 is rounded down: 100003 - 6552 = 93451, which gives a
    // block of 93448.
    EXPECT_EQ(Blocks(pool.heap).blocks[0].size, (100003u - 6552u) & ~7u);
}

TEST(Tlsf, SplitsAndMerges)
{
    TlsfArena arena(64 * 1024);
    const size_t whole = Blocks(arena.heap).blocks[0].size;
    void* a = tlsf::Malloc(arena.heap, 100);
    void* b = tlsf::Malloc(arena.heap, 200);
    void* c = tlsf::Malloc(arena.heap, 300);
    ASSERT_TRUE(a && b && c);
    // Requests are rounded up to a multiple of 8, so 100 becomes 104.
    EXPECT_EQ(tlsf::BlockSize(a), 104u);
    EXPECT_EQ(Blocks(arena.heap).blocks.size(), 4u); // three used and the rest
    EXPECT_EQ(tlsf::Check(arena.heap), 0);

    // Both neighbours of b are in use, so it stays a free block of its own until a is freed.
    tlsf::Free(arena.heap, b);
    tlsf::Free(arena.heap, a); // merges with b's free block
    TlsfBlockList list = Blocks(arena.heap);
    ASSERT_EQ(list.blocks.size(), 3u);
    EXPECT_FALSE(list.blocks[0].used);
    // Merging also wins back the 8-byte header between the two blocks: 104 + 200 + 8 = 312.
    EXPECT_EQ(list.blocks[0].size, 104u + 200u + 8u);
    EXPECT_EQ(tlsf::Check(arena.heap), 0);

    tlsf::Free(arena.heap, c); // everything merges back into one block
    list = Blocks(arena.heap);
    ASSERT_EQ(list.blocks.size(), 1u);
    EXPECT_EQ(list.blocks[0].size, whole);
    EXPECT_EQ(tlsf::Check(arena.heap), 0);
}

TEST(Tlsf, SmallRemainderIsNotSplit)
{
    TlsfArena arena(8192);
    // Asking for 1616 of the 1640 bytes would leave 24, of which 8 go to a header. The 16 left are
    // less than the smallest block of 24, so no split takes place.
    const size_t whole = Blocks(arena.heap).blocks[0].size; // 1640
    // Leaves less than 32 bytes: the whole block is handed out.
    void* p = tlsf::Malloc(arena.heap, whole - 24);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(tlsf::BlockSize(p), whole);
    EXPECT_EQ(tlsf::Malloc(arena.heap, 8), nullptr);
    tlsf::Free(arena.heap, p);
    // The pool is free again, so the null comes from the zero size and not from a lack of space.
    EXPECT_EQ(tlsf::Malloc(arena.heap, 0), nullptr);
    EXPECT_EQ(tlsf::Malloc(arena.heap, size_t(1) << 32), nullptr);
}

TEST(Tlsf, ReallocGrowsIntoFreeNeighbourAndRandomWorkStaysConsistent)
{
    TlsfArena arena(256 * 1024);
    void* a = tlsf::Malloc(arena.heap, 64);
    std::memcpy(a, "abcdefgh", 8);
    // Everything behind the block is free, so it can grow without moving.
    void* grown = tlsf::Realloc(arena.heap, a, 1000);
    EXPECT_EQ(grown, a);
    EXPECT_EQ(std::memcmp(grown, "abcdefgh", 8), 0);
    // Takes the space right behind the grown block, which forces the next resize to move the data.
    void* blocker = tlsf::Malloc(arena.heap, 64);
    void* moved = tlsf::Realloc(arena.heap, grown, 5000);
    EXPECT_NE(moved, grown);
    EXPECT_EQ(std::memcmp(moved, "abcdefgh", 8), 0);
    tlsf::Free(arena.heap, blocker);
    tlsf::Free(arena.heap, moved);

    // A fixed seed repeats the same sequence on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::vector<void*> live;
    for (int i = 0; i < 20000; ++i)
    {
        if (live.empty() || random() % 3 != 0)
        {
            // Two rounds in three allocate, so the pool runs full. A null result is expected then
            // and is simply not recorded.
            if (void* p = tlsf::Malloc(arena.heap, 1 + random() % 3000))
                live.push_back(p);
        }
        else
        {
            size_t k = random() % live.size();
            tlsf::Free(arena.heap, live[k]);
            // Moving the last entry into the gap removes an element without shifting the others;
            // it also works when k is the last index.
            live[k] = live.back();
            live.pop_back();
        }
    }
    EXPECT_EQ(tlsf::Check(arena.heap), 0);
    for (void* p : live)
        tlsf::Free(arena.heap, p);
    EXPECT_EQ(Blocks(arena.heap).blocks.size(), 1u);
}

TEST(DynamicHeap, LargeRequestsGetTheirOwnBlock)
{
    Heap heap(0x100000, 0, true, "TEST");
    void* large = heap.Allocate(300 * 1024, 16); // not below a quarter of the pool
    EXPECT_EQ(heap.GetLargeAllocationCount(), 1);
    EXPECT_EQ(heap.GetPoolCount(), 0);
    // A large block counts with its requested size, while a pool counts in full as soon as it is
    // made.
    EXPECT_EQ(heap.GetReservedSizeTotal(), 300u * 1024u);
    void* pooled = heap.Allocate(100 * 1024, 16);
    EXPECT_EQ(heap.GetPoolCount(), 1);
    EXPECT_EQ(heap.GetReservedSizeTotal(), 300u * 1024u + 0x100000u);
    EXPECT_TRUE(heap.Contains(large));
    EXPECT_TRUE(heap.Contains(pooled));
    EXPECT_EQ(heap.GetPtrSize(large), 300u * 1024u);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 400u * 1024u);
    heap.Deallocate(large);
    EXPECT_EQ(heap.GetLargeAllocationCount(), 0);
    EXPECT_FALSE(heap.Contains(large));
    // The only allocation of a pool frees the pool.
    heap.Deallocate(pooled);
    EXPECT_EQ(heap.GetPoolCount(), 0);
    EXPECT_EQ(heap.GetReservedSizeTotal(), 0u);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
}

TEST(DynamicHeap, FullPoolMakesAnotherAndEmptyPoolsGoBack)
{
    Heap heap(64 * 1024, 0, true, "TEST");
    std::vector<void*> blocks;
    // A request of 4000 is below a quarter of the 64 KiB pool, so it goes to a pool. Forty of them
    // need 160000 bytes, more than the 131072 of two pools, hence at least three.
    for (int i = 0; i < 40; ++i)
        blocks.push_back(heap.Allocate(4000, 16));
    EXPECT_GE(heap.GetPoolCount(), 3);
    EXPECT_EQ(heap.CountIntegrityErrors(), 0);
    for (void* p : blocks)
        heap.Deallocate(p);
    EXPECT_EQ(heap.GetPoolCount(), 0);
    EXPECT_EQ(heap.GetReservedSizeTotal(), 0u);
}

TEST(DynamicHeap, ForeignPointerLeavesCountersAlone)
{
    Heap heap(0x100000, 0, true, "TEST");
    void* p = heap.Allocate(64, 16);
    alignas(16) static char foreign[64];
    ScopedLogCapture capture;
    // The message is expected once, and the byte and block counters must not move for a pointer
    // the heap does not own.
    heap.Deallocate(foreign + 16);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Texts()[0].substr(0, 52), "Could not find reallocpointer in LargeAllocationlist");
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 64u);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 1u);
    heap.Deallocate(p);
}

TEST(DynamicHeap, ReallocInPoolAndFromLarge)
{
    Heap heap(0x100000, 0, true, "TEST");
    unsigned char* p = static_cast<unsigned char*>(heap.Allocate(100, 64));
    for (int i = 0; i < 100; ++i)
        p[i] = static_cast<unsigned char>(i);
    p = static_cast<unsigned char*>(heap.Reallocate(p, 20000, 64));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(p[i], i);
    // A new request of 600 KiB would be above the quarter-pool limit and get its own block, but a
    // resize that fits in the pool stays there.
    p = static_cast<unsigned char*>(heap.Reallocate(p, 600 * 1024, 16)); // the pool grows it in place
    EXPECT_EQ(heap.GetLargeAllocationCount(), 0);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(p[i], i);
    p = static_cast<unsigned char*>(heap.Reallocate(p, 2 * 1024 * 1024, 16)); // larger than a pool
    EXPECT_EQ(heap.GetLargeAllocationCount(), 1);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(p[i], i);
    p = static_cast<unsigned char*>(heap.Reallocate(p, 50, 16)); // back into a pool
    EXPECT_EQ(heap.GetLargeAllocationCount(), 0);
    // Only the first 50 bytes survive the shrink, so no more are compared.
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(p[i], i);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 50u);
    EXPECT_EQ(heap.GetNumberOfAllocations(), 1u);
    heap.Deallocate(p);
    EXPECT_EQ(heap.GetPoolCount(), 0);
}

TEST(DynamicHeap, BlockSizeHistograms)
{
    Heap heap(0x100000, 0, true, "TEST");
    void* a = heap.Allocate(100, 16);
    void* b = heap.Allocate(3000, 16);
    int used[8] = {};
    heap.FillUsedBlockSizeHistogram(used, 8);
    // Bucket k counts blocks from 2^k up to just below 2^(k+1): 120 lies between 64 and 128. The
    // other block, 3019 rounded to 3024, would belong in bucket 11, but the array ends at 7.
    EXPECT_EQ(used[6], 1); // 100 + 19 -> 120-byte block: 2^6
    EXPECT_EQ(used[7], 1); // 3000 + 19 rounded -> capped at the last bucket
    int free[32];
    heap.FillFreeBlockSizeHistogram(free, 32);
    // The pool is 2^20 bytes, so what remains after overhead and two small blocks is just under
    // that and falls in bucket 19.
    EXPECT_EQ(free[19], 1); // the rest of the 1 MiB pool
    heap.Deallocate(a);
    heap.Deallocate(b);
}
