/*
 * Checks the stack allocator behind temporary memory, first on small local instances whose
 * positions and counters can be worked out by hand, then through the per-thread allocator held by
 * the manager. Space is reused once the top of the stack is freed, and a request that does not fit
 * goes to the allocator of TempOverflow. The peak of that overflow is what frame maintenance uses
 * to enlarge an empty block. The per-thread tests act on the live allocator of the main thread, so
 * they have to leave it as they found it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Memory/StackAllocator.h"
#include "Runtime/Foundation/Memory/TLSAllocator.h"

TEST(StackAllocator, FreeingTheTopPopsThroughFreedAllocations)
{
    StackAllocator stack(4096, "TEST");
    void* a = stack.Allocate(32, 16);
    void* b = stack.Allocate(32, 16);
    void* c = stack.Allocate(32, 16);
    EXPECT_EQ(stack.GetNumberOfAllocations(), 3u);
    // One 16-byte header for each of the three allocations.
    EXPECT_EQ(stack.GetBookKeepingMemoryUsage(), 48u);
    stack.Deallocate(b); // below the top: only marked
    // The 32 bytes of b leave the count at once, although its space cannot be reused before c is
    // freed.
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 64u);
    EXPECT_TRUE(stack.Contains(b)); // still inside a non-empty block
    stack.Deallocate(c);            // pops c and the freed b
    void* d = stack.Allocate(32, 16);
    EXPECT_EQ(d, b);
    stack.Deallocate(d);
    stack.Deallocate(a);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(stack.GetNumberOfAllocations(), 0u);
    // An empty stack contains nothing, even an address inside its block.
    EXPECT_FALSE(stack.Contains(a));
}

TEST(StackAllocator, FreeingTheTopPopsThroughEveryFreedAllocationBelowIt)
{
    StackAllocator stack(4096, "TEST");
    void* a = stack.Allocate(32, 16);
    void* b = stack.Allocate(32, 16);
    void* c = stack.Allocate(32, 16);
    void* d = stack.Allocate(32, 16);
    stack.Deallocate(b);
    stack.Deallocate(c);
    stack.Deallocate(d); // pops d, then the freed c and b: a is the top again
    // Getting the address of b again shows that both freed blocks were popped, not just the
    // nearest one.
    EXPECT_EQ(stack.Allocate(32, 16), b);
    EXPECT_EQ(stack.GetNumberOfAllocations(), 2u);
    stack.Deallocate(b);
    stack.Deallocate(a);
    EXPECT_TRUE(stack.IsEmpty());
}

TEST(StackAllocator, FullBlockOverflowsToTempOverflow)
{
    StackAllocator stack(1024, "TEST");
    void* inside = stack.Allocate(900, 16);
    EXPECT_TRUE(stack.InBlock(inside));
    // 900 is rounded to 912 and takes a 16-byte header, 928 in all. The remaining 96 bytes cannot
    // hold 500.
    void* spilled = stack.Allocate(500, 16);
    ASSERT_NE(spilled, nullptr);
    EXPECT_FALSE(stack.InBlock(spilled));
    EXPECT_EQ(GetMemoryManager().GetAllocator(kMemTempOverflow)->GetName(), std::string("ALLOC_DEFAULT"));
    EXPECT_TRUE(GetMemoryManager().GetAllocator(kMemTempOverflow)->Contains(spilled));
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 900u);
    EXPECT_EQ(stack.GetOverflowBytes(), 500u);
    EXPECT_TRUE(stack.Contains(spilled));
    stack.Deallocate(spilled);
    EXPECT_EQ(stack.GetOverflowBytes(), 0u);
    // The peak outlives the free, so the overflow can still be taken into account later.
    EXPECT_EQ(stack.GetPeakOverflowBytes(), 500u);
    stack.Deallocate(inside);
}

TEST(StackAllocator, ReallocInPlaceOnlyAtTheTop)
{
    StackAllocator stack(8192, "TEST");
    char* below = static_cast<char*>(stack.Allocate(100, 16));
    char* top = static_cast<char*>(stack.Allocate(100, 16));
    std::memcpy(top, "top", 4);
    std::memcpy(below, "below", 6);
    EXPECT_EQ(stack.Reallocate(top, 200, 16), top);
    EXPECT_EQ(stack.GetPtrSize(top), 200u);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 300u);
    // below is not at the top, so it is copied to a new block there and its old place is only
    // marked as freed.
    char* moved = static_cast<char*>(stack.Reallocate(below, 200, 16));
    EXPECT_NE(moved, below);
    EXPECT_STREQ(moved, "below");
    EXPECT_EQ(stack.Reallocate(moved, 50, 16), moved); // shrinking is in place
    // 200 bytes of top and 50 of moved; the 100 of the old place no longer count.
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 250u);
    // Growing the top past the block moves it to the overflow allocator.
    char* big = static_cast<char*>(stack.Reallocate(moved, 10000, 16));
    EXPECT_FALSE(stack.InBlock(big));
    EXPECT_STREQ(big, "below");
    stack.Deallocate(big);
    // Pops top and then the old place of below, which leaves the stack empty.
    stack.Deallocate(top);
    EXPECT_TRUE(stack.IsEmpty());
}

TEST(StackAllocator, FrameMaintenanceGrowsAfterOverflow)
{
    StackAllocator stack(1024, "TEST");
    void* spilled = stack.Allocate(3000, 16);
    stack.FrameMaintenance(false); // overflow still in use: nothing
    EXPECT_EQ(stack.GetBlockSize(), 1024u);
    stack.Deallocate(spilled);
    stack.FrameMaintenance(false);
    EXPECT_EQ(stack.GetBlockSize(), 4096u); // first power of two not below 1024 + 3000
    EXPECT_EQ(stack.GetReservedSizeTotal(), 4096u);
    // Reset by the growth, so the same overflow does not enlarge the block again.
    EXPECT_EQ(stack.GetPeakOverflowBytes(), 0u);

    // A large block grows by another rule: the next power of two above 5 MiB would be 8 MiB.
    StackAllocator big(2 * 1024 * 1024, "TEST");
    big.Deallocate(big.Allocate(3 * 1024 * 1024, 16));
    big.FrameMaintenance(false);
    EXPECT_EQ(big.GetBlockSize(), 5u * 1024 * 1024); // 2 MiB, then steps of 1 MiB up to 2 + 3 MiB
}

TEST(TLSAllocator, ThreadWithoutStackGetsNothing)
{
    auto* temp = static_cast<TLSAllocator<StackAllocator>*>(GetMemoryManager().GetTempAllocator());
    bool active = true;
    // Starts as non-null, and active as true, so the checks pass only if the thread really wrote
    // both.
    void* p = reinterpret_cast<void*>(1);
    std::thread plain(
        [&]
        {
            active = temp->IsActive();
            p = temp->Allocate(16, 16);
        });
    plain.join();
    EXPECT_FALSE(active);
    EXPECT_EQ(p, nullptr);
    EXPECT_TRUE(temp->IsActive()); // the main thread has one
}

TEST(TLSAllocator, OnlyOneInstance)
{
    ScopedLogCapture capture;
    {
        // A second instance is reported but still built, hence the count of 2 until the scope
        // ends.
        TLSAllocator<StackAllocator> second("SECOND");
        EXPECT_EQ(TLSAllocator<StackAllocator>::GetInstanceCount(), 2);
    }
    EXPECT_EQ(TLSAllocator<StackAllocator>::GetInstanceCount(), 1);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Texts()[0].find(
                  "Only one instance of the TLS allocator is allowed because of TLS implementation\n"),
              0u);
}

TEST(TLSAllocator, SetTempAllocatorSize)
{
    auto* temp = static_cast<TLSAllocator<StackAllocator>*>(GetMemoryManager().GetTempAllocator());
    size_t before = temp->GetCurrentAllocator()->GetBlockSize();
    GetMemoryManager().SetTempAllocatorSize(0x40000);
    EXPECT_EQ(temp->GetCurrentAllocator()->GetBlockSize(), 0x40000u);
    void* held = AllocateLabeled(16, 16, kMemTempAlloc);
    {
        ScopedLogCapture capture; // refused while something is held: the block would move under it
        GetMemoryManager().SetTempAllocatorSize(0x1000);
        EXPECT_EQ(capture.Count(), 1u);
    }
    EXPECT_EQ(temp->GetCurrentAllocator()->GetBlockSize(), 0x40000u);
    // Has to come before the size is restored, since a resize is refused while a block is held.
    FreeLabeled(held, kMemTempAlloc);
    GetMemoryManager().SetTempAllocatorSize(before);
}
