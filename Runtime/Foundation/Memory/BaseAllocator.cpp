#include "Runtime/Foundation/Memory/BaseAllocator.h"

static std::atomic<uint32_t> gAllocatorCounter{0};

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

void BaseAllocator::RegisterAllocationData(size_t requestedSize, size_t overhead)
{
    size_t total = m_TotalRequestedBytes.fetch_add(requestedSize, std::memory_order_relaxed) + requestedSize;
    m_BookKeepingMemoryUsage.fetch_add(overhead, std::memory_order_relaxed);
    m_NumAllocations.fetch_add(1, std::memory_order_relaxed);
    size_t peak = m_PeakRequestedBytes.load(std::memory_order_relaxed);
    while (total > peak && !m_PeakRequestedBytes.compare_exchange_weak(peak, total, std::memory_order_relaxed))
    {
    }
}

void BaseAllocator::RegisterDeallocationData(size_t requestedSize, size_t overhead)
{
    m_TotalRequestedBytes.fetch_sub(requestedSize, std::memory_order_relaxed);
    m_BookKeepingMemoryUsage.fetch_sub(overhead, std::memory_order_relaxed);
    m_NumAllocations.fetch_sub(1, std::memory_order_relaxed);
}

void BaseAllocator::ChangeRequestedBytes(size_t oldSize, size_t newSize)
{
    if (newSize >= oldSize)
    {
        size_t total = m_TotalRequestedBytes.fetch_add(newSize - oldSize, std::memory_order_relaxed) + newSize - oldSize;
        size_t peak = m_PeakRequestedBytes.load(std::memory_order_relaxed);
        while (total > peak && !m_PeakRequestedBytes.compare_exchange_weak(peak, total, std::memory_order_relaxed))
        {
        }
    }
    else
        m_TotalRequestedBytes.fetch_sub(oldSize - newSize, std::memory_order_relaxed);
}

bool BaseAllocator::TryDeallocate(void* ptr)
{
    if (!Contains(ptr))
        return false;
    Deallocate(ptr);
    return true;
}
