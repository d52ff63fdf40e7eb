#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Memory/KavraDefaultAllocator.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Tests/Memory/ScopedLabelAllocator.h"

typedef KavraDefaultAllocator<LowLevelAllocator> DefaultAllocator;

namespace
{
struct Block
{
    unsigned char* ptr;
    size_t size;
    MemoryLabel label;
    unsigned char mark;
};

// Blocks handed from the threads that make them to the threads that free them.
class HandOff
{
public:
    void Push(const Block& block)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Blocks.push_back(block);
        m_Ready.notify_one();
    }
    // False once every producer is done and nothing is left.
    bool Pop(Block* block)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Ready.wait(lock, [this] { return !m_Blocks.empty() || m_ProducersLeft == 0; });
        if (m_Blocks.empty())
            return false;
        *block = m_Blocks.front();
        m_Blocks.pop_front();
        return true;
    }
    void SetProducers(int count) { m_ProducersLeft = count; }
    void ProducerDone()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        --m_ProducersLeft;
        m_Ready.notify_all();
    }
    size_t Size()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Blocks.size();
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Ready;
    std::deque<Block> m_Blocks;
    int m_ProducersLeft = 0;
};

bool MarkIntact(const Block& b)
{
    return b.ptr[0] == b.mark && b.ptr[b.size / 2] == b.mark && b.ptr[b.size - 1] == b.mark;
}
} // namespace

TEST(ThreadCachedHeap, CrossThreadFreesOfBlocksWhoseThreadsHaveEnded)
{
    // Three allocators with per-thread lists serve three labels. Producers make blocks of many sizes (small
    // ones from the lists, large and over-aligned ones from the C library), keep some and hand the others on;
    // consumers check, sometimes resize and free them. The first wave of producers ends before anything is
    // freed, so its blocks outlive the threads (and thread lists) that made them.
    DefaultAllocator a("STRESS_A"), b("STRESS_B"), c("STRESS_C");
    const MemoryLabel labels[] = {kMemTerrain, kMemAudio, kMemFont};
    ScopedLabelAllocator routeA(labels[0], &a), routeB(labels[1], &b), routeC(labels[2], &c);
    MemoryManager& manager = GetMemoryManager();
    int64_t bytesBefore[3], blocksBefore[3];
    for (int i = 0; i < 3; ++i)
    {
        bytesBefore[i] = manager.GetAllocatedBytes(labels[i]);
        blocksBefore[i] = manager.GetAllocationCount(labels[i]);
    }

    constexpr int kProducers = 4;
    constexpr int kBlocksEach = 6000;
    HandOff handOff;
    std::atomic<int> damaged{0};
    std::vector<void*> freed[2 * kProducers];
    std::mutex freedMutex;
    auto produce = [&](int id)
    {
        std::vector<Block> kept;
        for (int i = 0; i < kBlocksEach; ++i)
        {
            size_t size = static_cast<size_t>(1 + (i * 7919 + id * 104729) % 8300);
            if (i % 97 == 0)
                size = 20000 + static_cast<size_t>(i); // above the small-block limit
            size_t alignment = i % 31 == 0 ? 64 : 16;
            MemoryLabel label = labels[(i + id) % 3];
            unsigned char* p = static_cast<unsigned char*>(AllocateLabeled(size, alignment, label));
            if (p == nullptr || reinterpret_cast<uintptr_t>(p) % alignment != 0)
            {
                ++damaged;
                continue;
            }
            Block block{p, size, label, static_cast<unsigned char>(id * 31 + i)};
            std::memset(p, block.mark, size);
            if (i % 4 == 0)
                kept.push_back(block);
            else
                handOff.Push(block);
            if (kept.size() > 64)
            {
                // Some blocks die on the thread that made them.
                const Block& old = kept.front();
                if (!MarkIntact(old))
                    ++damaged;
                FreeLabeled(old.ptr, old.label);
                kept.erase(kept.begin());
            }
        }
        for (const Block& block : kept)
            handOff.Push(block); // these outlive this thread
        handOff.ProducerDone();
    };
    auto consume = [&](int id)
    {
        Block block;
        int n = 0;
        while (handOff.Pop(&block))
        {
            if (!MarkIntact(block))
                ++damaged;
            if (++n % 5 == 0)
            {
                // Resized on another thread than its maker: in place, to another class, or across kinds.
                size_t size = block.size % 3 == 0 ? block.size + 1 : block.size * 3 + 100;
                unsigned char* q = static_cast<unsigned char*>(
                    ReallocateLabeled(block.ptr, size, 16, block.label, kAllocateOptionNone));
                if (q == nullptr)
                {
                    ++damaged;
                    continue;
                }
                if (q[0] != block.mark || q[block.size - 1] != block.mark)
                    ++damaged;
                block.ptr = q;
                block.size = size;
            }
            FreeLabeled(block.ptr, block.label);
            std::lock_guard<std::mutex> lock(freedMutex);
            freed[id].push_back(block.ptr);
        }
    };

    handOff.SetProducers(2 * kProducers);
    {
        std::vector<std::thread> firstWave;
        for (int t = 0; t < kProducers; ++t)
            firstWave.emplace_back(produce, t);
        for (std::thread& t : firstWave)
            t.join();
    }
    EXPECT_GT(handOff.Size(), 0u);
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < kProducers; ++t)
            threads.emplace_back(consume, t);
        for (int t = 0; t < kProducers; ++t)
            threads.emplace_back(produce, kProducers + t);
        for (int t = 0; t < kProducers; ++t)
            threads.emplace_back(consume, kProducers + t);
        for (std::thread& t : threads)
            t.join();
    }
    EXPECT_EQ(damaged.load(), 0);
    for (DefaultAllocator* allocator : {&a, &b, &c})
    {
        EXPECT_EQ(allocator->GetAllocatedMemorySize(), 0u) << allocator->GetName();
        EXPECT_EQ(allocator->GetNumberOfAllocations(), 0u) << allocator->GetName();
        EXPECT_EQ(allocator->GetReservedSizeTotal(), 0u) << allocator->GetName();
        EXPECT_GT(allocator->GetPeakAllocatedMemorySize(), 0u) << allocator->GetName();
    }
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(manager.GetAllocatedBytes(labels[i]), bytesBefore[i]) << GetMemoryLabelName(labels[i]);
        EXPECT_EQ(manager.GetAllocationCount(labels[i]), blocksBefore[i]) << GetMemoryLabelName(labels[i]);
    }
    // Nothing has been made since: no freed address is a live block any more.
    for (const std::vector<void*>& list : freed)
        for (void* p : list)
            ASSERT_TRUE(!a.Contains(p) && !b.Contains(p) && !c.Contains(p));
}

TEST(ThreadCachedHeap, FreeingASmallBlockTwiceIsRefusedAndLogged)
{
    DefaultAllocator a("TWICE");
    void* p = a.Allocate(40, 16);
    void* keep = a.Allocate(40, 16);
    a.Deallocate(p);
    EXPECT_FALSE(a.Contains(p));
    {
        ScopedLogCapture capture;
        a.Deallocate(p);
        ASSERT_EQ(capture.Count(), 1u);
        EXPECT_NE(capture.Texts()[0].find("TWICE: pointer"), std::string::npos);
    }
    EXPECT_EQ(a.GetNumberOfAllocations(), 1u);
    EXPECT_EQ(a.GetAllocatedMemorySize(), 40u);
    // The free lists are intact: two new blocks are distinct from each other and from the kept one.
    void* x = a.Allocate(40, 16);
    void* y = a.Allocate(40, 16);
    EXPECT_NE(x, y);
    EXPECT_NE(x, keep);
    EXPECT_NE(y, keep);
    for (void* q : {x, y, keep})
        a.Deallocate(q);
    EXPECT_EQ(a.GetNumberOfAllocations(), 0u);
}

TEST(ThreadCachedHeap, ResizeWithinTheSizeClassKeepsTheBlock)
{
    DefaultAllocator a("RESIZE");
    // 100 and 104 bytes share a size class; 1000 does not.
    unsigned char* p = static_cast<unsigned char*>(a.Allocate(100, 16));
    std::memset(p, 7, 100);
    EXPECT_EQ(a.Reallocate(p, 104, 16), p);
    EXPECT_EQ(a.GetPtrSize(p), 104u);
    EXPECT_EQ(a.GetAllocatedMemorySize(), 104u);
    unsigned char* q = static_cast<unsigned char*>(a.Reallocate(p, 1000, 16));
    ASSERT_NE(q, nullptr);
    EXPECT_NE(q, p);
    EXPECT_EQ(q[99], 7);
    EXPECT_FALSE(a.Contains(p));
    EXPECT_EQ(a.GetAllocatedMemorySize(), 1000u);
    EXPECT_EQ(a.GetNumberOfAllocations(), 1u);
    EXPECT_EQ(a.GetPeakAllocatedMemorySize(), 1104u); // both blocks were live during the move
    a.Deallocate(q);
}

TEST(ThreadCachedHeap, ManyHeapsOnOneThreadAndHeapsDestroyedWhileCached)
{
    // More heaps than a thread has places for its lists: using them in turn moves lists back and forth
    // between thread and heap. Half the heaps then go away while the thread still holds their lists.
    constexpr int kHeaps = 40;
    std::vector<std::unique_ptr<DefaultAllocator>> heaps;
    for (int i = 0; i < kHeaps; ++i)
        heaps.push_back(std::make_unique<DefaultAllocator>("MANY"));
    std::vector<std::vector<unsigned char*>> blocks(kHeaps);
    for (int round = 0; round < 5; ++round)
        for (int i = 0; i < kHeaps; ++i)
        {
            size_t size = static_cast<size_t>(24 + 8 * i + round);
            unsigned char* p = static_cast<unsigned char*>(heaps[i]->Allocate(size, 16));
            ASSERT_NE(p, nullptr);
            std::memset(p, i, size);
            blocks[i].push_back(p);
        }
    for (int i = 0; i < kHeaps; ++i)
    {
        EXPECT_EQ(heaps[i]->GetNumberOfAllocations(), 5u);
        for (unsigned char* p : blocks[i])
        {
            ASSERT_TRUE(heaps[i]->Contains(p));
            ASSERT_FALSE(heaps[(i + 1) % kHeaps]->Contains(p));
            ASSERT_EQ(p[0], i);
            heaps[i]->Deallocate(p);
        }
        EXPECT_EQ(heaps[i]->GetAllocatedMemorySize(), 0u);
    }
    for (int i = 0; i < kHeaps; i += 2)
        heaps[i].reset(); // their lists stay with this thread until their places are wanted
    for (int i = 1; i < kHeaps; i += 2)
    {
        void* p = heaps[i]->Allocate(100, 16);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(heaps[i]->GetAllocatedMemorySize(), 100u);
        heaps[i]->Deallocate(p);
        EXPECT_EQ(heaps[i]->GetNumberOfAllocations(), 0u);
    }
}

TEST(ThreadCachedHeap, BlocksMadeInARowAfterScatteredFreesReuseTheFreedSlotsInAddressOrder)
{
    // Blocks of one size freed in a shuffled order and made again: the new blocks take the freed slots
    // (but for the few the thread's list held ready and never handed out), and apart from the few the
    // thread kept for itself and the step from one segment to the next each lies above the one made before.
    constexpr int kCount = 50000;
    for (size_t size : {size_t(24), size_t(100), size_t(700)})
    {
        DefaultAllocator a("ORDER");
        std::vector<void*> blocks(kCount);
        for (void*& p : blocks)
        {
            p = a.Allocate(size, 16);
            ASSERT_NE(p, nullptr);
        }
        const std::set<void*> made(blocks.begin(), blocks.end());
        std::mt19937 random(static_cast<unsigned>(size));
        std::shuffle(blocks.begin(), blocks.end(), random);
        for (void* p : blocks)
            a.Deallocate(p);
        EXPECT_EQ(a.GetNumberOfAllocations(), 0u);

        std::vector<void*> again(kCount);
        for (void*& p : again)
        {
            p = a.Allocate(size, 16);
            ASSERT_NE(p, nullptr);
            std::memset(p, 0x5A, size);
        }
        int fresh = 0;
        for (void* p : again)
            fresh += made.count(p) == 0 ? 1 : 0;
        EXPECT_LE(fresh, 64) << size;
        EXPECT_EQ(std::set<void*>(again.begin(), again.end()).size(), size_t(kCount)) << size;
        int descents = 0;
        for (int i = 1; i < kCount; ++i)
            descents += again[i] < again[i - 1] ? 1 : 0;
        // Shuffled reuse would descend about every second time; the last lists handed back (fewer than
        // 1,100 slots) are reused as they are.
        EXPECT_LT(descents, kCount / 40) << size;
        for (void* p : again)
            a.Deallocate(p);
        EXPECT_EQ(a.GetNumberOfAllocations(), 0u);
        EXPECT_EQ(a.GetAllocatedMemorySize(), 0u);
    }
}

// The mapping of /proc/self/smaps holding an address: its range and flags; empty flags when none does.
struct Mapping
{
    uintptr_t begin = 0;
    uintptr_t end = 0;
    std::string flags;
};

Mapping FindMapping(const void* ptr)
{
    const uintptr_t at = reinterpret_cast<uintptr_t>(ptr);
    std::ifstream smaps("/proc/self/smaps");
    Mapping mapping;
    bool holds = false;
    std::string line;
    while (std::getline(smaps, line))
    {
        unsigned long long begin = 0, end = 0;
        char dash = 0;
        std::istringstream fields(line);
        if (line.rfind("VmFlags:", 0) == 0)
        {
            if (holds)
            {
                mapping.flags = line.substr(8);
                return mapping;
            }
        }
        else if ((fields >> std::hex >> begin >> dash >> end) && dash == '-' && begin < end)
        {
            holds = at >= begin && at < end;
            mapping.begin = uintptr_t(begin);
            mapping.end = uintptr_t(end);
        }
    }
    return Mapping();
}

TEST(ThreadCachedHeap, SegmentsAreMadeWritableInWholeHugePageStepsMarkedForHugePages)
{
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    if (!std::getline(setting, modes) || modes.find("[never]") != std::string::npos)
        GTEST_SKIP() << "this system has no huge pages";
    // About 5 MB of blocks: segments from at least three steps of the arena.
    DefaultAllocator a("HUGE");
    std::vector<void*> blocks;
    for (int i = 0; i < 7000; ++i)
    {
        blocks.push_back(a.Allocate(700, 16));
        ASSERT_NE(blocks.back(), nullptr);
        std::memset(blocks.back(), 0x33, 700);
    }
    constexpr uintptr_t kStep = uintptr_t(2) << 20;
    for (void* p : {blocks.front(), blocks[blocks.size() / 2], blocks.back()})
    {
        const Mapping mapping = FindMapping(p);
        ASSERT_FALSE(mapping.flags.empty()) << p;
        EXPECT_NE(mapping.flags.find(" rd"), std::string::npos) << mapping.flags;
        EXPECT_NE(mapping.flags.find(" wr"), std::string::npos) << mapping.flags;
        EXPECT_NE(mapping.flags.find(" hg"), std::string::npos) << mapping.flags;
        EXPECT_EQ(mapping.begin % kStep, 0u) << std::hex << mapping.begin;
        EXPECT_EQ(mapping.end % kStep, 0u) << std::hex << mapping.end;
    }
    for (void* p : blocks)
        a.Deallocate(p);
    EXPECT_EQ(a.GetNumberOfAllocations(), 0u);
}

TEST(ThreadCachedHeap, MixedRunsKeepEveryLiveBlockIntactAndTheCountsExact)
{
    // Seeded runs of makes and frees over a few sizes, in waves that empty and refill the thread's lists,
    // against a plain record of the live blocks: no block is handed out twice, every live block keeps its
    // bytes, and the heap's counts match the record at every step.
    DefaultAllocator a("MIXED");
    std::mt19937 random(7);
    std::vector<Block> live;
    size_t liveBytes = 0;
    const size_t sizes[] = {1, 16, 40, 100, 200, 1000, 3000, 8000};
    for (int step = 0; step < 120000; ++step)
    {
        // Long stretches of mostly making, then mostly freeing: each freeing stretch hands back enough
        // lists of every size for them to be sorted into the bitmaps.
        const bool making = ((step / 30000) % 2 == 0) ? random() % 4 != 0 : random() % 4 == 0;
        if (making || live.empty())
        {
            const size_t size = sizes[random() % std::size(sizes)];
            unsigned char* p = static_cast<unsigned char*>(a.Allocate(size, 16));
            ASSERT_NE(p, nullptr);
            ASSERT_TRUE(a.Contains(p));
            Block block{p, size, kMemDefault, static_cast<unsigned char>(step)};
            std::memset(p, block.mark, size);
            live.push_back(block);
            liveBytes += size;
        }
        else
        {
            const size_t at = random() % live.size();
            const Block block = live[at];
            ASSERT_TRUE(MarkIntact(block)) << step;
            a.Deallocate(block.ptr);
            live[at] = live.back();
            live.pop_back();
            liveBytes -= block.size;
        }
        if (step % 1000 == 0)
        {
            ASSERT_EQ(a.GetNumberOfAllocations(), live.size());
            ASSERT_EQ(a.GetAllocatedMemorySize(), liveBytes);
            std::set<unsigned char*> distinct;
            for (const Block& block : live)
            {
                ASSERT_TRUE(MarkIntact(block)) << step;
                ASSERT_TRUE(distinct.insert(block.ptr).second) << step;
            }
        }
    }
    for (const Block& block : live)
    {
        ASSERT_TRUE(MarkIntact(block));
        a.Deallocate(block.ptr);
    }
    EXPECT_EQ(a.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(a.GetAllocatedMemorySize(), 0u);
}

#if defined(__SANITIZE_ADDRESS__)
TEST(ThreadCachedHeapDeathTest, SanitizerSeesUseAfterFreeAndOverrunOfSmallBlocks)
{
    DefaultAllocator a("POISON");
    EXPECT_DEATH(
        {
            volatile unsigned char* p = static_cast<unsigned char*>(a.Allocate(64, 16));
            a.Deallocate(const_cast<unsigned char*>(p));
            p[8] = 1;
        },
        "use-after-poison");
    EXPECT_DEATH(
        {
            volatile unsigned char* p = static_cast<unsigned char*>(a.Allocate(40, 16));
            p[40] = 1; // past the requested size, inside the slot
        },
        "use-after-poison");
}
#endif
