#pragma once

// The interface every allocator of the memory manager implements, with the counters it keeps.

#include <atomic>
#include <cstddef>
#include <cstdint>

class BaseAllocator
{
public:
    explicit BaseAllocator(const char* name);
    virtual ~BaseAllocator() = default;

    BaseAllocator(const BaseAllocator&) = delete;
    BaseAllocator& operator=(const BaseAllocator&) = delete;

    // Alignment is a power of two, at least 16. Null on failure.
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    // Null on failure; the old block then stays valid.
    virtual void* Reallocate(void* ptr, size_t size, size_t alignment);
    virtual void Deallocate(void* ptr) = 0;
    // Whether ptr is a live block of this allocator (cheap: asked on every free).
    virtual bool Contains(const void* ptr) = 0;
    virtual bool IsActive() { return true; }
    virtual bool CheckIntegrity() { return true; }
    virtual bool ReservedCheck() { return true; }

    virtual size_t GetAllocatedMemorySize() const
    {
        return m_TotalRequestedBytes.load(std::memory_order_relaxed);
    }
    virtual size_t GetAllocatorSizeTotalUsed() const
    {
        return m_TotalRequestedBytes.load(std::memory_order_relaxed) +
               m_BookKeepingMemoryUsage.load(std::memory_order_relaxed);
    }
    virtual size_t GetReservedSizeTotal() const
    {
        return m_TotalReservedMemory.load(std::memory_order_relaxed);
    }
    virtual size_t GetPeakAllocatedMemorySize() const
    {
        return m_PeakRequestedBytes.load(std::memory_order_relaxed);
    }
    virtual void FillFreeBlockSizeHistogram(int* counts, int bucketCount);
    virtual void FillUsedBlockSizeHistogram(int* counts, int bucketCount);
    // Requested size of a live block of this allocator [bytes].
    virtual size_t GetPtrSize(const void* ptr) const;
    virtual void* GetAllocationHeader(const void* ptr) const;
    // The heap serving this allocator's small blocks, asked first by the memory manager; null when there is
    // none (the allocator then serves every block through Allocate and TryDeallocate).
    virtual class SmallBlockHeap* GetSmallBlockHeap() { return nullptr; }
    virtual const char* GetName() const { return m_Name; }
    virtual void ThreadInitialize(BaseAllocator* allocator);
    virtual void ThreadCleanup() {}
    virtual void FrameMaintenance(bool cleanup);
    // Frees ptr when it is one of this allocator's live blocks and writes its requested size; false (nothing
    // done) otherwise.
    virtual bool TryDeallocate(void* ptr, size_t* freedSize);
    // Around fork(): the allocator's lock is taken before and released (parent) or made anew (child), so
    // that a child never inherits a lock held by a thread that does not exist there.
    virtual void AtForkPrepare() {}
    virtual void AtForkParent() {}
    virtual void AtForkChild() {}

    uint32_t GetAllocatorIdentifier() const { return m_AllocatorIdentifier; }
    virtual uint32_t GetNumberOfAllocations() const
    {
        return m_NumAllocations.load(std::memory_order_relaxed);
    }
    virtual size_t GetBookKeepingMemoryUsage() const
    {
        return m_BookKeepingMemoryUsage.load(std::memory_order_relaxed);
    }

protected:
    void RegisterAllocationData(size_t requestedSize, size_t overhead);
    void RegisterDeallocationData(size_t requestedSize, size_t overhead);
    // A live block changed size in place.
    void ChangeRequestedBytes(size_t oldSize, size_t newSize);
    void AddReserved(size_t bytes);
    void SubReserved(size_t bytes);
    void AddOverhead(size_t bytes);
    void SubOverhead(size_t bytes);

    const char* m_Name;
    uint32_t m_AllocatorIdentifier;
    std::atomic<size_t> m_TotalRequestedBytes{0};
    std::atomic<size_t> m_TotalReservedMemory{0};
    std::atomic<size_t> m_BookKeepingMemoryUsage{0};
    std::atomic<size_t> m_PeakRequestedBytes{0};
    std::atomic<uint32_t> m_NumAllocations{0};
};
