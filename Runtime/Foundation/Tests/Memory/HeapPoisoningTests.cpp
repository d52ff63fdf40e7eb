#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Foundation/Memory/DynamicHeapAllocator.h"
#include "Runtime/Foundation/Memory/HeapPoisoning.h"
#include "Runtime/Foundation/Memory/KavraDefaultAllocator.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Memory/StackAllocator.h"
#include "Runtime/Foundation/Tests/Memory/ScopedLabelAllocator.h"

// Under AddressSanitizer every block the engine heaps hand out is addressable for exactly its requested size:
// what lies before and after it in its slot or raw block, and the whole block once freed, is reported.

namespace
{
typedef KavraDefaultAllocator<LowLevelAllocator> PoisonTestAllocator;

// One way of making and freeing a block.
struct PoisonWay
{
    const char* name;
    MemoryLabel label; // the label whose allocator answers the size query
    std::function<void*(size_t)> make;
    std::function<void(void*)> free;
    // The fallback heap's pools keep their free blocks addressable (the TLSF heap's links live there).
    bool poisonedOnceFreed = true;
    // The sanitizer names a bad access by the shadow around it: in a pool the next block's header is
    // addressable, so a read just past a block that ends its TLSF block is an "unknown-crash".
    const char* report = "AddressSanitizer: (use-after-poison|heap-buffer-overflow|heap-use-after-free)";
};

constexpr MemoryLabel kPoisonTestLabel = kMemWebCam; // no engine code uses it

// Size of the region from p that the sanitizer lets us touch, up to limit bytes.
size_t AddressableBytes(const void* p, size_t limit)
{
#if defined(KAVRA_ADDRESS_SANITIZER)
    const void* bad = __asan_region_is_poisoned(const_cast<void*>(p), limit);
    return bad == nullptr ? limit
                          : static_cast<size_t>(static_cast<const char*>(bad) - static_cast<const char*>(p));
#else
    (void)p;
    return limit;
#endif
}

bool IsPoisoned(const void* p)
{
#if defined(KAVRA_ADDRESS_SANITIZER)
    return __asan_address_is_poisoned(p) != 0;
#else
    (void)p;
    return false;
#endif
}

std::vector<PoisonWay> PoisonWays()
{
    std::vector<PoisonWay> ways;
    auto labelled = [](const char* name, MemoryLabel label, size_t alignment)
    {
        return PoisonWay{name, label, [=](size_t n) { return AllocateLabeled(n, alignment, label); },
                         [=](void* p) { FreeLabeled(p, label); }};
    };
    ways.push_back(labelled("Default", kMemDefault, 16));
    ways.push_back(labelled("Default at 64", kMemDefault, 64));
    ways.push_back(labelled("BaseObject", kMemBaseObject, 16));
    ways.push_back(labelled("Texture at 32", kMemTexture, 32));
    ways.push_back(labelled("thread-cached heap", kPoisonTestLabel, 16));
    ways.push_back(labelled("thread-cached heap at 64", kPoisonTestLabel, 64));
    ways.push_back(labelled("TempAlloc", kMemTempAlloc, 16));
    ways.push_back(labelled("TempAlloc at 64", kMemTempAlloc, 64));
    PoisonWay fallback = labelled("StaticString", kMemStaticString, 16);
    fallback.poisonedOnceFreed = false;
    fallback.report = "AddressSanitizer: (use-after-poison|unknown-crash)";
    ways.push_back(fallback);
    ways.push_back(PoisonWay{"operator new", kMemNewDelete, [](size_t n) { return ::operator new(n); },
                             [](void* p) { ::operator delete(p); }});
    ways.push_back(PoisonWay{"NewLabeled", kMemRenderer,
                             [](size_t n) { return NewLabeled(n, kMemRenderer, false, 16, "", 0); },
                             [](void* p) { DeleteLabeled(p, kMemRenderer); }});
    ways.push_back(PoisonWay{"grown by reallocation", kMemDefault,
                             [](size_t n)
                             {
                                 void* p = AllocateLabeled(n / 2 + 1, 16, kMemDefault);
                                 return ReallocateLabeled(p, n, 16, kMemDefault);
                             },
                             [](void* p) { FreeLabeled(p, kMemDefault); }});
    ways.push_back(PoisonWay{"shrunk by reallocation", kPoisonTestLabel,
                             [](size_t n)
                             {
                                 void* p = AllocateLabeled(n * 2 + 40, 16, kPoisonTestLabel);
                                 return ReallocateLabeled(p, n, 16, kPoisonTestLabel);
                             },
                             [](void* p) { FreeLabeled(p, kPoisonTestLabel); }});
    ways.push_back(PoisonWay{"moved to another label", kPoisonTestLabel,
                             [](size_t n)
                             {
                                 void* p = AllocateLabeled(n, 16, kMemDefault);
                                 return ReallocateLabeled(p, n, 16, kPoisonTestLabel);
                             },
                             [](void* p) { FreeLabeled(p, kPoisonTestLabel); }});
    return ways;
}

const size_t kPoisonSizes[] = {1, 3, 7, 8, 13, 16, 17, 40, 100, 127, 1000, 4095, 8176, 8177, 20000, 300000};

// The thread-cached heap serves kPoisonTestLabel for the life of a test.
struct PoisonHeapScope
{
    PoisonTestAllocator allocator{"POISON_TEST"};
    ScopedLabelAllocator route{kPoisonTestLabel, &allocator};
};
} // namespace

TEST(HeapPoisoning, EveryWayHandsOutExactlyTheRequestedBytes)
{
    if (!HeapPoisoning::kEnabled)
        GTEST_SKIP() << "not built under the address sanitizer";
    PoisonHeapScope heap;
    for (const PoisonWay& way : PoisonWays())
    {
        for (size_t n : kPoisonSizes)
        {
            SCOPED_TRACE(std::string(way.name) + ", " + std::to_string(n) + " bytes");
            unsigned char* p = static_cast<unsigned char*>(way.make(n));
            ASSERT_NE(p, nullptr);
            // Exact-size use is clean, and the block's size query answers the request.
            std::memset(p, 0x5A, n);
            EXPECT_EQ(AddressableBytes(p, n + 64), n);
            EXPECT_TRUE(IsPoisoned(p - 1)) << "the byte before the block";
            EXPECT_EQ(GetMemoryManager().GetAllocator(way.label)->GetPtrSize(p), n);
            way.free(p);
            if (!way.poisonedOnceFreed)
                continue;
            EXPECT_TRUE(IsPoisoned(p)) << "the first byte after the free";
            EXPECT_TRUE(IsPoisoned(p + n - 1)) << "the last byte after the free";
        }
    }
}

TEST(HeapPoisoning, ResizesInPlaceMoveTheBoundaryBothWays)
{
    if (!HeapPoisoning::kEnabled)
        GTEST_SKIP() << "not built under the address sanitizer";
    PoisonHeapScope heap;
    const int64_t before = GetMemoryManager().GetAllocatedBytes(kPoisonTestLabel);
    // 100 and 110 bytes share a size class: the block stays, its addressable bytes follow the size.
    unsigned char* p = static_cast<unsigned char*>(AllocateLabeled(100, 16, kPoisonTestLabel));
    std::memset(p, 1, 100);
    ASSERT_EQ(ReallocateLabeled(p, 110, 16, kPoisonTestLabel), p);
    EXPECT_EQ(AddressableBytes(p, 200), 110u);
    EXPECT_EQ(p[99], 1);
    ASSERT_EQ(ReallocateLabeled(p, 97, 16, kPoisonTestLabel), p);
    EXPECT_EQ(AddressableBytes(p, 200), 97u);
    EXPECT_EQ(heap.allocator.GetPtrSize(p), 97u);
    EXPECT_EQ(GetMemoryManager().GetAllocatedBytes(kPoisonTestLabel) - before, 97);
    FreeLabeled(p, kPoisonTestLabel);
    EXPECT_EQ(GetMemoryManager().GetAllocatedBytes(kPoisonTestLabel), before);
}

TEST(HeapPoisoning, BlocksFreedOnOtherThreadsComeBackExact)
{
    if (!HeapPoisoning::kEnabled)
        GTEST_SKIP() << "not built under the address sanitizer";
    PoisonHeapScope heap;
    const int64_t bytesBefore = GetMemoryManager().GetAllocatedBytes(kPoisonTestLabel);
    const int64_t blocksBefore = GetMemoryManager().GetAllocationCount(kPoisonTestLabel);
    // Blocks made here are freed on other threads, whose lists go back to the heap when they end; the slots
    // then come back here through refills. Each must be poisoned whole while free and exact once handed out.
    constexpr int kRounds = 4;
    constexpr int kBlocks = 400;
    for (int round = 0; round < kRounds; ++round)
    {
        std::vector<void*> blocks;
        for (int i = 0; i < kBlocks; ++i)
            blocks.push_back(AllocateLabeled(24 + (i % 5), 16, kPoisonTestLabel));
        std::thread freer(
            [&]
            {
                for (void* p : blocks)
                    FreeLabeled(p, kPoisonTestLabel);
                for (void* p : blocks)
                    EXPECT_TRUE(IsPoisoned(p));
                heap.allocator.ThreadCleanup();
            });
        freer.join();
        for (int i = 0; i < kBlocks; ++i)
        {
            const size_t n = 20 + (i % 9);
            unsigned char* p = static_cast<unsigned char*>(AllocateLabeled(n, 16, kPoisonTestLabel));
            std::memset(p, 3, n);
            ASSERT_EQ(AddressableBytes(p, 48), n);
            blocks[static_cast<size_t>(i)] = p;
        }
        for (void* p : blocks)
            FreeLabeled(p, kPoisonTestLabel);
    }
    EXPECT_EQ(GetMemoryManager().GetAllocatedBytes(kPoisonTestLabel), bytesBefore);
    EXPECT_EQ(GetMemoryManager().GetAllocationCount(kPoisonTestLabel), blocksBefore);
    EXPECT_EQ(heap.allocator.GetNumberOfAllocations(), 0u);
}

TEST(HeapPoisoning, StackAllocationsBelowTheTopAndInPlaceResizes)
{
    if (!HeapPoisoning::kEnabled)
        GTEST_SKIP() << "not built under the address sanitizer";
    StackAllocator stack(8192, "POISON_STACK");
    unsigned char* a = static_cast<unsigned char*>(stack.Allocate(30, 16));
    unsigned char* b = static_cast<unsigned char*>(stack.Allocate(50, 16));
    unsigned char* c = static_cast<unsigned char*>(stack.Allocate(5, 16));
    EXPECT_EQ(AddressableBytes(a, 64), 30u);
    EXPECT_EQ(AddressableBytes(b, 64), 50u);
    EXPECT_TRUE(IsPoisoned(b - 1));
    // Freed below the top: poisoned at once, though its space comes back only with the top's.
    stack.Deallocate(b);
    EXPECT_TRUE(IsPoisoned(b));
    EXPECT_EQ(AddressableBytes(a, 64), 30u);
    // The top grows and shrinks in place; the addressable bytes follow.
    ASSERT_EQ(stack.Reallocate(c, 200, 16), c);
    EXPECT_EQ(AddressableBytes(c, 300), 200u);
    ASSERT_EQ(stack.Reallocate(c, 9, 16), c);
    EXPECT_EQ(AddressableBytes(c, 300), 9u);
    EXPECT_EQ(stack.GetPtrSize(c), 9u);
    // A shrink below the top in place.
    ASSERT_EQ(stack.Reallocate(a, 20, 16), a);
    EXPECT_EQ(AddressableBytes(a, 64), 20u);
    stack.Deallocate(c); // pops c and the freed b
    EXPECT_TRUE(IsPoisoned(c));
    unsigned char* d = static_cast<unsigned char*>(stack.Allocate(40, 16));
    EXPECT_EQ(d, b); // b's place again
    EXPECT_EQ(AddressableBytes(d, 64), 40u);
    stack.Deallocate(d);
    stack.Deallocate(a);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_TRUE(IsPoisoned(a));
    // A new block after a resize is poisoned whole until used.
    ASSERT_TRUE(stack.SetBlockSize(4096));
    unsigned char* e = static_cast<unsigned char*>(stack.Allocate(3, 16));
    EXPECT_EQ(AddressableBytes(e, 64), 3u);
    stack.Deallocate(e);
}

TEST(HeapPoisoning, LowLevelBlocksKeepTheirSizePrefixPoisoned)
{
    if (!HeapPoisoning::kEnabled)
        GTEST_SKIP() << "not built under the address sanitizer";
    unsigned char* p = static_cast<unsigned char*>(LowLevelAllocator::Malloc(5));
    EXPECT_EQ(AddressableBytes(p, 64), 5u);
    EXPECT_TRUE(IsPoisoned(p - 1));
    EXPECT_TRUE(IsPoisoned(p - LowLevelAllocator::kPrefixSize));
    EXPECT_EQ(LowLevelAllocator::GetSize(p), 5u);
    std::memset(p, 9, 5);
    p = static_cast<unsigned char*>(LowLevelAllocator::Realloc(p, 300));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[4], 9);
    EXPECT_EQ(AddressableBytes(p, 400), 300u);
    EXPECT_TRUE(IsPoisoned(p - 1));
    EXPECT_EQ(LowLevelAllocator::GetSize(p), 300u);
    LowLevelAllocator::Free(p);
    unsigned char* z = static_cast<unsigned char*>(LowLevelAllocator::Calloc(3, 7));
    EXPECT_EQ(AddressableBytes(z, 64), 21u);
    EXPECT_TRUE(IsPoisoned(z - 1));
    EXPECT_EQ(LowLevelAllocator::GetSize(z), 21u);
    EXPECT_EQ(z[20], 0);
    LowLevelAllocator::Free(z);
}

TEST(HeapPoisoning, FallbackHeapPoolBlocksThroughReallocationAndFree)
{
    if (!HeapPoisoning::kEnabled)
        GTEST_SKIP() << "not built under the address sanitizer";
    DynamicHeapAllocator<LowLevelAllocator> heap(0x10000, 0, true, "POISON_FALLBACK");
    std::vector<unsigned char*> blocks;
    for (size_t n : {1u, 13u, 100u, 700u, 3000u})
    {
        unsigned char* p = static_cast<unsigned char*>(heap.Allocate(n, 16));
        std::memset(p, static_cast<int>(n & 0xFF), n);
        EXPECT_EQ(AddressableBytes(p, n + 64), n);
        EXPECT_TRUE(IsPoisoned(p - 1));
        blocks.push_back(p);
    }
    // Freed neighbours let the pool grow a block in place or move it; either way it stays exact.
    heap.Deallocate(blocks[2]);
    unsigned char* grown = static_cast<unsigned char*>(heap.Reallocate(blocks[1], 400, 16));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown[12], 13);
    EXPECT_EQ(AddressableBytes(grown, 464), 400u);
    unsigned char* shrunk = static_cast<unsigned char*>(heap.Reallocate(blocks[3], 33, 64));
    ASSERT_NE(shrunk, nullptr);
    EXPECT_EQ(shrunk[32], 700 & 0xFF);
    EXPECT_EQ(AddressableBytes(shrunk, 128), 33u);
    EXPECT_EQ(heap.GetPtrSize(shrunk), 33u);
    // A large allocation of its own: more than a pool holds.
    unsigned char* large = static_cast<unsigned char*>(heap.Allocate(0x20000, 16));
    EXPECT_EQ(AddressableBytes(large, 0x20000 + 64), size_t(0x20000));
    EXPECT_EQ(heap.GetLargeAllocationCount(), 1);
    EXPECT_EQ(heap.CountIntegrityErrors(), 0);
    for (unsigned char* p : {blocks[0], grown, shrunk, blocks[4], large})
        heap.Deallocate(p);
    EXPECT_EQ(heap.CountIntegrityErrors(), 0);
    EXPECT_EQ(heap.GetPoolCount(), 0);
    EXPECT_EQ(heap.GetAllocatedMemorySize(), 0u);
}

// The sanitizer's own report, for a read one byte past a small request, one before it and one after the free,
// by the engine's usual ways.
TEST(HeapPoisoningDeathTest, ReadsPastBeforeAndAfterFreeAreReported)
{
    if (!HeapPoisoning::kEnabled)
        GTEST_SKIP() << "not built under the address sanitizer";
    PoisonHeapScope heap;
    for (const PoisonWay& way : PoisonWays())
    {
        const std::string name = way.name;
        if (name.find("reallocation") != std::string::npos || name.find("moved") != std::string::npos ||
            name.find(" at ") != std::string::npos)
            continue; // the table test above covers these
        SCOPED_TRACE(way.name);
        volatile unsigned char sink = 0;
        EXPECT_DEATH(
            {
                volatile unsigned char* p = static_cast<unsigned char*>(way.make(13));
                sink = p[13];
            },
            way.report);
        EXPECT_DEATH(
            {
                volatile unsigned char* p = static_cast<unsigned char*>(way.make(13));
                sink = p[-1];
            },
            way.report);
        if (way.poisonedOnceFreed)
        {
            EXPECT_DEATH(
                {
                    volatile unsigned char* p = static_cast<unsigned char*>(way.make(13));
                    way.free(const_cast<unsigned char*>(p));
                    sink = p[0];
                },
                way.report);
        }
        (void)sink;
    }
}
