#pragma once

// An allocator that counts the blocks it is asked for (allocations and reallocations) while installed in
// place of another, and passes everything to the allocator it replaced: benchmarks use it to show a
// path allocates nothing after warm-up.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Memory/BaseAllocator.h"

class CountingAllocator : public BaseAllocator
{
public:
    explicit CountingAllocator(BaseAllocator& inner) : BaseAllocator("Counting"), m_Inner(inner) {}

    void* Allocate(size_t size, size_t alignment) override
    {
        count.fetch_add(1, std::memory_order_relaxed);
        return m_Inner.Allocate(size, alignment);
    }
    void* Reallocate(void* ptr, size_t size, size_t alignment) override
    {
        count.fetch_add(1, std::memory_order_relaxed);
        return m_Inner.Reallocate(ptr, size, alignment);
    }
    void Deallocate(void* ptr) override { m_Inner.Deallocate(ptr); }
    bool TryDeallocate(void* ptr, size_t* freedSize) override { return m_Inner.TryDeallocate(ptr, freedSize); }
    bool Contains(const void* ptr) override { return m_Inner.Contains(ptr); }
    size_t GetPtrSize(const void* ptr) const override { return m_Inner.GetPtrSize(ptr); }

    std::atomic<int64_t> count{0};

private:
    BaseAllocator& m_Inner;
};
