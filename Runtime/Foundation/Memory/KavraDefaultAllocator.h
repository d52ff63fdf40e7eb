#pragma once

// The general-purpose heap allocators: blocks from a raw source, each with the allocation header, and a
// map of live pointers so that Contains answers without a search.

#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Memory/LowLevelAllocator.h"
#include "Runtime/Foundation/Memory/PointerMap.h"
#include "Runtime/Foundation/Threads/Mutex.h"

// Raw blocks straight from the C library (no prefix).
struct SystemBlockSource
{
    static void* Malloc(size_t size);
    static void* Realloc(void* ptr, size_t size);
    static void Free(void* ptr);
};

// Shared body of the two allocators below. Counters and the pointer map change under the mutex; the raw
// source is called outside it.
template <class BlockSource, bool kCountStats> class MappedHeapAllocator : public BaseAllocator
{
public:
    explicit MappedHeapAllocator(const char* name);

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* ptr, size_t size, size_t alignment) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    size_t GetPtrSize(const void* ptr) const override;
    void* GetAllocationHeader(const void* ptr) const override;

    // Frees ptr when it is a live block of this allocator; false (nothing done) otherwise.
    bool TryDeallocate(void* ptr, size_t* freedSize) override;
    void AtForkPrepare() override { m_Mutex.Lock(); }
    void AtForkParent() override { m_Mutex.Unlock(); }
    void AtForkChild() override { m_Mutex.ResetAfterFork(); }
    const PointerMap& GetPointerMap() const { return m_Map; }

private:
    void Count(size_t size, bool add);

    Mutex m_Mutex;
    PointerMap m_Map;
    size_t m_MapOverhead = 0;
};

// "ALLOC_DEFAULT", "ALLOC_GAMEOBJECT", "ALLOC_GFX", "ALLOC_PROFILER". Per block: 19 bytes of overhead and
// requested size + 19 reserved.
template <class LLAllocator> class KavraDefaultAllocator : public MappedHeapAllocator<LLAllocator, true>
{
public:
    explicit KavraDefaultAllocator(const char* name) : MappedHeapAllocator<LLAllocator, true>(name) {}
};

// "IOS new_delete": serves the global operator new over the C library; keeps no counters. It knows its own
// blocks (never asks the C library about a pointer it did not make).
class IphoneNewLabelAllocator : public MappedHeapAllocator<SystemBlockSource, false>
{
public:
    IphoneNewLabelAllocator() : MappedHeapAllocator<SystemBlockSource, false>("IOS new_delete") {}
    // Requested size of one of its blocks [bytes]; 0 for any other pointer.
    size_t GetMallocSize(const void* ptr);
};

extern template class MappedHeapAllocator<LowLevelAllocator, true>;
extern template class MappedHeapAllocator<SystemBlockSource, false>;
