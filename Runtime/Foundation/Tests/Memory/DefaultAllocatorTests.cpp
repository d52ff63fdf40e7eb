/*
 * Checks the bookkeeping of the default allocator, of the pointer map it keeps, and of a label
 * allocator that has no counters. The allocator tests allocate, resize and free through local
 * instances and compare exact totals, so a block left over from an earlier step would show up in a
 * later expectation. The map tests work on made-up addresses with no memory behind them. The
 * thread test shares one allocator between four workers and reads its totals after joining them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Memory/AllocationHeader.h"
#include "Runtime/Foundation/Memory/KavraDefaultAllocator.h"
#include "Runtime/Foundation/Memory/PointerMap.h"

typedef KavraDefaultAllocator<LowLevelAllocator> DefaultAllocator;

TEST(DefaultAllocator, TenBytesAtSixteen)
{
    DefaultAllocator a("TEST");
    void* p = a.Allocate(10, 16);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    EXPECT_EQ(a.GetPtrSize(p), 10u);
    EXPECT_EQ(a.GetAllocatedMemorySize(), 10u);
    // The 29 bytes are the 10 requested, 4 for the header and 15 for the worst-case padding at
    // this alignment (16 - 1). The padding actually used does not enter the total, so the number
    // is the same wherever the raw block lands.
    EXPECT_EQ(a.GetReservedSizeTotal(), 29u);
    EXPECT_EQ(a.GetNumberOfAllocations(), 1u);
    // 19 per block plus the map's tables (four levels for the first block of a region).
    EXPECT_EQ(a.GetBookKeepingMemoryUsage(), 19u + a.GetPointerMap().GetOverhead());
    a.Deallocate(p);
    EXPECT_EQ(a.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(a.GetReservedSizeTotal(), 0u);
    // The peak keeps the highest total reached, so the free above does not lower it.
    EXPECT_EQ(a.GetPeakAllocatedMemorySize(), 10u);
    EXPECT_EQ(a.GetNumberOfAllocations(), 0u);
}

TEST(DefaultAllocator, LargeAlignmentKeepsPaddingInsideTheRawBlock)
{
    DefaultAllocator a("TEST");
    std::vector<void*> blocks;
    // Sizes run from 1 to 820 in steps of 13 to vary where the raw blocks start relative to a
    // 64-byte boundary. All blocks stay live until the second loop, so none can reuse the address
    // of an earlier one.
    for (int i = 0; i < 64; ++i)
    {
        void* p = a.Allocate(static_cast<size_t>(1 + i * 13), 64);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
        size_t padding = AllocationHeader::GetPadding(p);
        EXPECT_TRUE(padding == 0 || padding >= 4);
        // A block is laid out as raw start, 4-byte header, padding, user pointer: with 60 bytes of
        // padding, p is raw + 64. Padding stays below the alignment, hence the limit of 63.
        EXPECT_LE(padding, 63u);
        EXPECT_EQ(static_cast<char*>(AllocationHeader::GetRaw(p)) + 4 + padding, p);
        std::memset(p, 0x5A, static_cast<size_t>(1 + i * 13));
        blocks.push_back(p);
    }
    for (void* p : blocks)
        a.Deallocate(p); // the exact raw block goes back (AddressSanitizer checks the free)
    EXPECT_EQ(a.GetAllocatedMemorySize(), 0u);
}

TEST(DefaultAllocator, ReallocKeepsDataWhenPaddingChanges)
{
    DefaultAllocator a("TEST");
    for (size_t alignment : {16u, 32u, 64u, 128u})
    {
        unsigned char* p = static_cast<unsigned char*>(a.Allocate(100, alignment));
        // The values 1 to 100 leave out zero, so a new block that merely happens to be zero-filled
        // cannot pass for copied data.
        for (int i = 0; i < 100; ++i)
            p[i] = static_cast<unsigned char>(i + 1);
        unsigned char* q = static_cast<unsigned char*>(a.Reallocate(p, 5000, alignment));
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % alignment, 0u);
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(q[i], static_cast<unsigned char>(i + 1)) << alignment;
        EXPECT_EQ(a.GetPtrSize(q), 5000u);
        EXPECT_TRUE(a.Contains(q));
        // The new size replaces the old one: 5000, not 5100, and still one allocation.
        EXPECT_EQ(a.GetAllocatedMemorySize(), 5000u);
        EXPECT_EQ(a.GetNumberOfAllocations(), 1u);
        a.Deallocate(q);
    }
}

TEST(DefaultAllocator, ContainsOnlyItsLiveBlocks)
{
    DefaultAllocator a("A");
    DefaultAllocator b("B");
    void* pa = a.Allocate(32, 16);
    void* pb = b.Allocate(32, 16);
    EXPECT_TRUE(a.Contains(pa));
    EXPECT_FALSE(a.Contains(pb));
    // This address lies inside the live 32-byte block and is 16-byte aligned, but only the start
    // of a block counts as contained.
    EXPECT_FALSE(a.Contains(static_cast<char*>(pa) + 16));
    EXPECT_FALSE(a.Contains(nullptr));
    a.Deallocate(pa);
    EXPECT_FALSE(a.Contains(pa));
    b.Deallocate(pb);
}

TEST(DefaultAllocator, DeallocateOfAForeignPointerDoesNothing)
{
    DefaultAllocator a("TEST");
    void* p = a.Allocate(32, 16);
    // Aligned like a real block, so the pointer has to be refused because it is unknown and not
    // because of its alignment.
    alignas(16) static char foreign[32];
    size_t freed = 12345;
    EXPECT_FALSE(a.TryDeallocate(foreign, &freed));
    // The out value is written only on success; 12345 is a marker that must survive the refusal.
    EXPECT_EQ(freed, 12345u);
    EXPECT_EQ(a.GetNumberOfAllocations(), 1u);
    {
        ScopedLogCapture capture;
        a.Deallocate(foreign);
        ASSERT_EQ(capture.Count(), 1u);
        EXPECT_NE(capture.Texts()[0].find("TEST"), std::string::npos);
    }
    EXPECT_EQ(a.GetNumberOfAllocations(), 1u);
    EXPECT_TRUE(a.TryDeallocate(p, &freed));
    EXPECT_EQ(freed, 32u);
    // One more round trip shows that the allocator still works after the refused pointers.
    p = a.Allocate(1, 16);
    a.Deallocate(p);
}

TEST(PointerMap, LeafIsFreedWhenItsLastGranuleClears)
{
    PointerMap map;
    // Addresses are only recorded, never touched.
    const uintptr_t base = 0x7f0012340000ull;
    // The base is a multiple of 8192, which is 512 granules of 16 bytes, so it is the first
    // granule of its leaf. The offsets 16 * 511 and 16 * 512 therefore fall on either side of a
    // leaf boundary.
    EXPECT_TRUE(map.Set(reinterpret_cast<void*>(base)));
    size_t withOneLeaf = map.GetOverhead();
    EXPECT_EQ(map.GetLeafCount(), 1u);
    EXPECT_TRUE(map.Set(reinterpret_cast<void*>(base + 16 * 511))); // last granule of the same leaf
    EXPECT_EQ(map.GetLeafCount(), 1u);
    EXPECT_TRUE(map.Set(reinterpret_cast<void*>(base + 16 * 512))); // next leaf
    EXPECT_EQ(map.GetLeafCount(), 2u);
    EXPECT_EQ(map.GetOverhead(), withOneLeaf + 17 * 4);
    map.Clear(reinterpret_cast<void*>(base + 16 * 512));
    EXPECT_EQ(map.GetLeafCount(), 1u);
    EXPECT_EQ(map.GetOverhead(), withOneLeaf);
    map.Clear(reinterpret_cast<void*>(base));
    EXPECT_EQ(map.GetLeafCount(), 1u);
    map.Clear(reinterpret_cast<void*>(base + 16 * 511));
    EXPECT_EQ(map.GetLeafCount(), 0u);
    // Compared with the one-leaf state only the leaf's 68 bytes are gone; the rest of the overhead
    // stays although the map is empty.
    EXPECT_EQ(map.GetOverhead(), withOneLeaf - 17 * 4);
    EXPECT_FALSE(map.Test(reinterpret_cast<void*>(base)));
}

TEST(PointerMap, TracksBlocksInManyFourGigabyteRegions)
{
    // Far more distinct 4 GiB regions than a fixed table of five could hold.
    PointerMap map;
    std::vector<uintptr_t> addresses;
    // The region number goes into the upper 32 bits, and the multiplier spreads the regions apart.
    // The low parts are 0, 0x10001230 and 0x20002460: multiples of 16 below 4 GiB, so they never
    // spill into another region. Needs a 64-bit uintptr_t.
    for (uint64_t region = 0; region < 300; ++region)
        for (uint64_t k = 0; k < 3; ++k)
            addresses.push_back(static_cast<uintptr_t>(((region * 7919 + 3) << 32) | (k * 0x10001230ull)));
    for (uintptr_t a : addresses)
        ASSERT_TRUE(map.Set(reinterpret_cast<void*>(a)));
    EXPECT_EQ(map.GetRegionCount(), 300u);
    for (uintptr_t a : addresses)
    {
        EXPECT_TRUE(map.Test(reinterpret_cast<void*>(a)));
        EXPECT_FALSE(map.Test(reinterpret_cast<void*>(a + 16)));
    }
    for (uintptr_t a : addresses)
        map.Clear(reinterpret_cast<void*>(a));
    for (uintptr_t a : addresses)
        EXPECT_FALSE(map.Test(reinterpret_cast<void*>(a)));
    EXPECT_EQ(map.GetLeafCount(), 0u);
}

TEST(DefaultAllocator, SharedByManyThreads)
{
    DefaultAllocator a("SHARED");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        // The allocator is captured by reference and must outlive the workers; t is copied because
        // the loop changes it.
        threads.emplace_back(
            [&a, t]
            {
                std::vector<unsigned char*> live;
                for (int i = 0; i < 4000; ++i)
                {
                    size_t size = static_cast<size_t>(16 + (i * 37 + t * 11) % 2000);
                    unsigned char* p = static_cast<unsigned char*>(a.Allocate(size, 16));
                    p[0] = static_cast<unsigned char>(t);
                    live.push_back(p);
                    // Every third round resizes one block and frees another. The list then holds
                    // at least three blocks, so the middle index (1 of 3) is never the last one,
                    // and the resized block is not the one freed next.
                    if (i % 3 == 2)
                    {
                        unsigned char* q = live[live.size() / 2];
                        // The first byte carries the owner's number, so a block handed to two
                        // threads at once can be noticed here.
                        ASSERT_EQ(q[0], t);
                        live[live.size() / 2] = static_cast<unsigned char*>(a.Reallocate(q, size * 2, 16));
                        a.Deallocate(live.back());
                        live.pop_back();
                    }
                }
                for (unsigned char* p : live)
                {
                    ASSERT_TRUE(a.Contains(p));
                    a.Deallocate(p);
                }
            });
    }
    // The totals below are exact only once no worker is running.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(a.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(a.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(a.GetReservedSizeTotal(), 0u);
}

TEST(IphoneNewLabelAllocator, KnowsItsOwnBlocksOnly)
{
    IphoneNewLabelAllocator a;
    EXPECT_STREQ(a.GetName(), "IOS new_delete");
    EXPECT_FALSE(a.Contains(nullptr));
    void* p = a.Allocate(100, 16);
    EXPECT_TRUE(a.Contains(p));
    EXPECT_EQ(a.GetMallocSize(p), 100u);
    EXPECT_EQ(a.GetPtrSize(p), 100u);
    alignas(16) static char foreign[64];
    EXPECT_FALSE(a.Contains(foreign));
    // An unknown pointer gives size 0, so callers can ask about any address.
    EXPECT_EQ(a.GetMallocSize(foreign), 0u);
    // No counters.
    EXPECT_EQ(a.GetAllocatedMemorySize(), 0u);
    a.Deallocate(p);
    EXPECT_FALSE(a.Contains(p));
}
