/*
 * Keeps live bytes and blocks per label without threads contending while they count. A thread's
 * first count takes a counter block from the free list or the low-level allocator and links it
 * into the live list; later counts go straight to it through tCounters. When the thread ends,
 * Retire adds its figures to the retired totals and recycles the block. Queries sum both under the
 * registry mutex, which also guards the two lists.
 */
#include "Runtime/Foundation/Memory/LabelStatistics.h"

#include <atomic>
#include <mutex>

#include "Runtime/Foundation/Memory/LowLevelAllocator.h"

namespace
{
// One thread's figures can be negative: a block made by one thread and freed by another counts +1
// here and -1 there. Only the sum over all threads and the retired totals means anything.
struct CounterBlock
{
    // Written only by the owning thread (plain load and store), read by queries: bytes per label, then
    // blocks per label.
    std::atomic<int64_t> counts[2 * kMemLabelCount];
    CounterBlock* next;
    std::atomic<int64_t>* Bytes() { return counts; }
    std::atomic<int64_t>* Blocks() { return counts + kMemLabelCount; }
};

// All constant-initialised: usable from the first static constructor on.
std::mutex gRegistryMutex;
CounterBlock* gLiveBlocks = nullptr;
CounterBlock* gFreeBlocks = nullptr;
std::atomic<int64_t> gRetiredBytes[kMemLabelCount];
std::atomic<int64_t> gRetiredBlocks[kMemLabelCount];

thread_local CounterBlock* tBlock = nullptr;
thread_local bool tThreadExiting = false;

void Retire()
{
    CounterBlock* block = tBlock;
    // Set first, so that frees made by thread-local destructors running later do not acquire a new
    // counter block that nothing would retire. CountSlow puts them into the retired totals.
    tThreadExiting = true;
    tBlock = nullptr;
    LabelStatistics::tCounters = nullptr;
    if (block == nullptr)
        return;
    // Adding to the totals and unlinking the block happen under one lock, so a query sees these
    // counts exactly once.
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    for (uint32_t i = 0; i < kMemLabelCount; ++i)
    {
        gRetiredBytes[i].fetch_add(block->Bytes()[i].load(std::memory_order_relaxed),
                                   std::memory_order_relaxed);
        gRetiredBlocks[i].fetch_add(block->Blocks()[i].load(std::memory_order_relaxed),
                                    std::memory_order_relaxed);
    }
    for (CounterBlock** link = &gLiveBlocks; *link != nullptr; link = &(*link)->next)
    {
        if (*link == block)
        {
            *link = block->next;
            break;
        }
    }
    block->next = gFreeBlocks;
    gFreeBlocks = block;
}

// Its destructor hands the thread's counts over when the thread ends.
struct ThreadRetirer
{
    bool registered = false;
    ~ThreadRetirer() { Retire(); }
};
thread_local ThreadRetirer tRetirer;

CounterBlock* AcquireBlock()
{
    if (tThreadExiting)
        return nullptr;
    CounterBlock* block;
    {
        std::lock_guard<std::mutex> lock(gRegistryMutex);
        block = gFreeBlocks;
        if (block != nullptr)
            gFreeBlocks = block->next;
        else
            block = static_cast<CounterBlock*>(LowLevelAllocator::Calloc(1, sizeof(CounterBlock)));
        if (block == nullptr)
            return nullptr;
        // A recycled block still holds its former owner's counts, which are already in the retired
        // totals; linked in without zeroing, they would be counted twice.
        for (std::atomic<int64_t>& counter : block->counts)
            counter.store(0, std::memory_order_relaxed);
        block->next = gLiveBlocks;
        gLiveBlocks = block;
    }
    tBlock = block;
    LabelStatistics::tCounters = block->counts;
    tRetirer.registered = true; // first use registers the destructor for this thread
    return block;
}

// Load and store need no atomic addition only because the owning thread is the sole writer.
inline void AddOwn(std::atomic<int64_t>& counter, int64_t amount)
{
    counter.store(counter.load(std::memory_order_relaxed) + amount, std::memory_order_relaxed);
}
} // namespace

constinit thread_local std::atomic<int64_t>* LabelStatistics::tCounters = nullptr;

void LabelStatistics::CountSlow(MemoryLabel label, int64_t bytes, int64_t blocks)
{
    if (label >= kMemLabelCount)
        return;
    CounterBlock* block = tBlock;
    if (block == nullptr)
        block = AcquireBlock();
    if (block != nullptr)
    {
        AddOwn(block->Bytes()[label], bytes);
        AddOwn(block->Blocks()[label], blocks);
    }
    else
    {
        // Several threads without a counter block may add here at once and without the mutex,
        // hence fetch_add.
        gRetiredBytes[label].fetch_add(bytes, std::memory_order_relaxed);
        gRetiredBlocks[label].fetch_add(blocks, std::memory_order_relaxed);
    }
}

int64_t LabelStatistics::GetBytes(MemoryLabel label)
{
    if (label >= kMemLabelCount)
        return 0;
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    int64_t total = gRetiredBytes[label].load(std::memory_order_relaxed);
    for (CounterBlock* block = gLiveBlocks; block != nullptr; block = block->next)
        total += block->Bytes()[label].load(std::memory_order_relaxed);
    return total;
}

int64_t LabelStatistics::GetBlocks(MemoryLabel label)
{
    if (label >= kMemLabelCount)
        return 0;
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    int64_t total = gRetiredBlocks[label].load(std::memory_order_relaxed);
    for (CounterBlock* block = gLiveBlocks; block != nullptr; block = block->next)
        total += block->Blocks()[label].load(std::memory_order_relaxed);
    return total;
}

void LabelStatistics::AtForkPrepare()
{
    // Held across fork() so that the child gets neither half-changed lists nor a mutex locked by a
    // thread it does not have.
    gRegistryMutex.lock();
}

void LabelStatistics::AtForkParent()
{
    gRegistryMutex.unlock();
}

void LabelStatistics::AtForkChild()
{
    gRegistryMutex.unlock();
}
