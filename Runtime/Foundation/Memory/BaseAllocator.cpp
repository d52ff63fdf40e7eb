/*
 * Supplies the default virtual methods and the statistics counters that the size getters report.
 * Derived allocators call the protected register and change methods as blocks come and go, while
 * getters load each atomic on its own, so two figures read together may belong to different
 * moments. TryDeallocate chains the virtual Contains, GetPtrSize and Deallocate for a caller that
 * does not know who owns a pointer.
 */
#include "Runtime/Foundation/Memory/BaseAllocator.h"

static std::atomic<uint32_t> gAllocatorCounter{0};

// Identifiers start at 1: fetch_add returns the old count, so the first allocator gets 0 + 1. Only
// the name pointer is kept, so the string must outlive the allocator.
BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name), m_AllocatorIdentifier(gAllocatorCounter.fetch_add(1, std::memory_order_relaxed) + 1)
{
}

void* BaseAllocator::Reallocate(void*, size_t, size_t)
{
    return nullptr;
}

void BaseAllocator::FillFreeBlockSizeHistogram(int*, int) {}
void BaseAllocator::FillUsedBlockSizeHistogram(int*, int) {}

size_t BaseAllocator::GetPtrSize(const void*) const
{
    return 0;
}

void* BaseAllocator::GetAllocationHeader(const void*) const
{
    return nullptr;
}

void BaseAllocator::ThreadInitialize(BaseAllocator*) {}
void BaseAllocator::FrameMaintenance(bool) {}

// Counters change only under the allocator's own protection (its lock, or its single owning thread), so
// they are read-modify-written with plain loads and stores: other threads only read them for statistics.
template <class T> static inline void Add(std::atomic<T>& counter, T amount)
{
    counter.store(counter.load(std::memory_order_relaxed) + amount, std::memory_order_relaxed);
}
template <class T> static inline void Sub(std::atomic<T>& counter, T amount)
{
    counter.store(counter.load(std::memory_order_relaxed) - amount, std::memory_order_relaxed);
}

void BaseAllocator::RegisterAllocationData(size_t requestedSize, size_t overhead)
{
    Add(m_TotalRequestedBytes, requestedSize);
    Add(m_BookKeepingMemoryUsage, overhead);
    Add(m_NumAllocations, 1u);
    // The peak is compared after the addition, so it includes the new block; deallocation never
    // lowers it.
    size_t total = m_TotalRequestedBytes.load(std::memory_order_relaxed);
    if (total > m_PeakRequestedBytes.load(std::memory_order_relaxed))
        m_PeakRequestedBytes.store(total, std::memory_order_relaxed);
}

void BaseAllocator::RegisterDeallocationData(size_t requestedSize, size_t overhead)
{
    Sub(m_TotalRequestedBytes, requestedSize);
    Sub(m_BookKeepingMemoryUsage, overhead);
    Sub(m_NumAllocations, 1u);
}

void BaseAllocator::ChangeRequestedBytes(size_t oldSize, size_t newSize)
{
    // Sizes are unsigned, so each branch subtracts the smaller from the larger: 100 to 40 takes 60
    // off the total. The allocation count and overhead stay unchanged.
    if (newSize >= oldSize)
    {
        Add(m_TotalRequestedBytes, newSize - oldSize);
        size_t total = m_TotalRequestedBytes.load(std::memory_order_relaxed);
        if (total > m_PeakRequestedBytes.load(std::memory_order_relaxed))
            m_PeakRequestedBytes.store(total, std::memory_order_relaxed);
    }
    else
        Sub(m_TotalRequestedBytes, oldSize - newSize);
}

void BaseAllocator::AddReserved(size_t bytes)
{
    Add(m_TotalReservedMemory, bytes);
}

void BaseAllocator::SubReserved(size_t bytes)
{
    Sub(m_TotalReservedMemory, bytes);
}

void BaseAllocator::AddOverhead(size_t bytes)
{
    Add(m_BookKeepingMemoryUsage, bytes);
}

void BaseAllocator::SubOverhead(size_t bytes)
{
    Sub(m_BookKeepingMemoryUsage, bytes);
}

bool BaseAllocator::TryDeallocate(void* ptr, size_t* freedSize)
{
    if (!Contains(ptr))
        return false;
    *freedSize = GetPtrSize(ptr);
    // The size is read before this call, since the block and its header may be gone afterwards.
    Deallocate(ptr);
    return true;
}
