#pragma once

// The general-purpose heap allocators. Blocks of up to 8176 bytes at alignment 16 come from per-thread free
// lists (SmallBlockHeap); the others from a raw source, entered in a map of live pointers. Every block
// carries the allocation header, and Contains answers without a search either way.

#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Memory/LowLevelAllocator.h"
#include "Runtime/Foundation/Memory/PointerMap.h"
#include "Runtime/Foundation/Memory/SmallBlockHeap.h"
#include "Runtime/Foundation/Threads/Mutex.h"

// Raw blocks straight from the C library (no prefix).
struct SystemBlockSource
{
    static void* Malloc(size_t size);
    static void* Realloc(void* ptr, size_t size);
    static void Free(void* ptr);
};

// Shared body of the two allocators below. The pointer map changes under the mutex; the raw source is called
// outside it. Counters of both kinds of block are kept per thread by the small-block heap and added up when
// asked for. Without thread caches (threadCaches false) every block takes the raw-source way.
template <class BlockSource, bool kCountStats> class MappedHeapAllocator : public BaseAllocator
{
public:
    explicit MappedHeapAllocator(const char* name, bool threadCaches = true);

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* ptr, size_t size, size_t alignment) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    size_t GetPtrSize(const void* ptr) const override;
    void* GetAllocationHeader(const void* ptr) const override;
    // The memory manager makes and frees the small blocks of labels routed here through this heap without
    // calling Allocate or TryDeallocate: a class that changes those must answer null here.
    SmallBlockHeap* GetSmallBlockHeap() override { return m_Small.IsEnabled() ? &m_Small : nullptr; }

    // Frees ptr when it is a live block of this allocator; false (nothing done) otherwise.
    bool TryDeallocate(void* ptr, size_t* freedSize) override;
    void AtForkPrepare() override;
    void AtForkParent() override;
    void AtForkChild() override;
    // The calling thread's free lists go back to the shared ones.
    void ThreadCleanup() override;
    void FrameMaintenance(bool cleanup) override;

    size_t GetAllocatedMemorySize() const override;
    size_t GetAllocatorSizeTotalUsed() const override;
    size_t GetReservedSizeTotal() const override;
    size_t GetPeakAllocatedMemorySize() const override;
    uint32_t GetNumberOfAllocations() const override;
    size_t GetBookKeepingMemoryUsage() const override;

    const PointerMap& GetPointerMap() const { return m_Map; }

private:
    // Under m_Mutex: the map's table bytes into the overhead counter.
    void TrackMapOverhead();
    // A block of the raw-source way made (+1) or freed (-1).
    void Count(size_t size, int blocks);

    Mutex m_Mutex;
    PointerMap m_Map;
    size_t m_MapOverhead = 0;
    // Queries add up per-thread counters under the heap's lock.
    mutable SmallBlockHeap m_Small;
};

// "ALLOC_DEFAULT", "ALLOC_GAMEOBJECT", "ALLOC_GFX", "ALLOC_PROFILER". Per block: 19 bytes of overhead and
// requested size + 19 reserved.
template <class LLAllocator> class KavraDefaultAllocator : public MappedHeapAllocator<LLAllocator, true>
{
public:
    explicit KavraDefaultAllocator(const char* name, bool threadCaches = true)
        : MappedHeapAllocator<LLAllocator, true>(name, threadCaches)
    {
    }
};

// "IOS new_delete": serves the global operator new over the C library; keeps no counters. It knows its own
// blocks (never asks the C library about a pointer it did not make).
class IphoneNewLabelAllocator : public MappedHeapAllocator<SystemBlockSource, false>
{
public:
    explicit IphoneNewLabelAllocator(bool threadCaches = true)
        : MappedHeapAllocator<SystemBlockSource, false>("IOS new_delete", threadCaches)
    {
    }
    // Requested size of one of its blocks [bytes]; 0 for any other pointer.
    size_t GetMallocSize(const void* ptr);
};

extern template class MappedHeapAllocator<LowLevelAllocator, true>;
extern template class MappedHeapAllocator<SystemBlockSource, false>;
