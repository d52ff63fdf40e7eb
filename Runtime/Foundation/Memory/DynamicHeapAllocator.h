#pragma once

// Heap made of fixed-size pools, each managed by a TLSF heap, plus a list of large allocations that get
// their own block. The memory manager's fallback ("ALLOC_FALLBACK") serves everything before the manager
// is active and label StaticString afterwards.

#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Memory/LowLevelAllocator.h"
#include "Runtime/Foundation/Threads/Mutex.h"

template <class LLAllocator> class DynamicHeapAllocator : public BaseAllocator
{
public:
    struct Pool
    {
        Pool* prev;
        Pool* next;
        void* tlsfHandle;
        char* memoryBlock;
        uint32_t blockSize;
        uint32_t allocationCount;
        uint64_t allocatedBytes;
    };
    struct LargeAllocation
    {
        LargeAllocation* next;
        void* allocation;
        void* userPtr;
        size_t size;
    };

    // poolSize: bytes of a new pool; adjusted requests below splitLimit use the small-pool list, others
    // the large-pool list; useLocking: every operation takes the mutex.
    DynamicHeapAllocator(size_t poolSize, size_t splitLimit, bool useLocking, const char* name);
    // Frees every pool and large allocation.
    ~DynamicHeapAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* ptr, size_t size, size_t alignment) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    bool CheckIntegrity() override;
    void FillFreeBlockSizeHistogram(int* counts, int bucketCount) override;
    void FillUsedBlockSizeHistogram(int* counts, int bucketCount) override;
    size_t GetPtrSize(const void* ptr) const override;
    void AtForkPrepare() override { m_Mutex.Lock(); }
    void AtForkParent() override { m_Mutex.Unlock(); }
    void AtForkChild() override { m_Mutex.ResetAfterFork(); }
    void* GetAllocationHeader(const void* ptr) const override;

    // Pools currently held (small and large lists) and large allocations.
    int GetPoolCount();
    int GetLargeAllocationCount();
    // TLSF structure errors over all pools (0 = consistent).
    int CountIntegrityErrors();

private:
    enum class Owner
    {
        kNone,
        kPool,
        kLarge
    };
    Owner FindOwner(const void* ptr, Pool*& pool, LargeAllocation*& large, LargeAllocation*& largePrev);
    void* AllocateFromList(Pool*& list, size_t request, size_t size, Pool*& servedBy);
    void LinkFront(Pool*& list, Pool* pool);
    void Unlink(Pool*& list, Pool* pool);
    Pool*& ListOf(Pool* pool);
    void Lock()
    {
        if (m_UseLocking)
            m_Mutex.Lock();
    }
    void Unlock()
    {
        if (m_UseLocking)
            m_Mutex.Unlock();
    }

    size_t m_PoolSize;
    size_t m_SplitLimit;
    bool m_UseLocking;
    Mutex m_Mutex;
    Pool* m_SmallPools = nullptr;
    Pool* m_LargePools = nullptr;
    LargeAllocation* m_FirstLargeAllocation = nullptr;
};

extern template class DynamicHeapAllocator<LowLevelAllocator>;
