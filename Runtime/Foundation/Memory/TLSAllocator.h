#pragma once

// The single front ("ALLOC_TEMP_THREAD") through which the memory manager reaches the calling thread's
// own stack allocator. The thread's allocator is found through thread-local storage, so temporary
// allocation takes no lock. Only one instance may exist (the thread-local slot is process-wide).

#include <atomic>

#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Threads/Mutex.h"

template <class Allocator> class TLSAllocator : public BaseAllocator
{
public:
    // Slots remembering every thread's allocator for the statistics.
    static constexpr int kStackAllocatorMaxThreads = 128;

    explicit TLSAllocator(const char* name);
    ~TLSAllocator() override;

    // Null when the calling thread has no allocator.
    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* ptr, size_t size, size_t alignment) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    bool IsActive() override { return GetCurrentAllocator() != nullptr; }
    // Summed over every thread's allocator under the lock that thread start-up and clean-up take.
    size_t GetAllocatedMemorySize() const override;
    size_t GetAllocatorSizeTotalUsed() const override;
    size_t GetReservedSizeTotal() const override;
    size_t GetPtrSize(const void* ptr) const override;
    void* GetAllocationHeader(const void*) const override { return nullptr; }
    // Makes allocator the calling thread's own.
    void ThreadInitialize(BaseAllocator* allocator) override;
    // Destroys the calling thread's allocator and frees its object (label Manager).
    void ThreadCleanup() override;
    void FrameMaintenance(bool) override {}
    void AtForkPrepare() override;
    void AtForkParent() override;
    void AtForkChild() override;

    // Frees ptr when it is the calling thread's (top, in its block while not empty, or an overflow block);
    // false otherwise, so that the caller can try another allocator.
    bool TryDeallocate(void* ptr, size_t* freedSize) override;
    Allocator* GetCurrentAllocator() const;

    static int GetInstanceCount() { return s_NumberOfInstances.load(); }

private:
    size_t SumOverThreads(size_t (Allocator::*counter)() const) const;

    static std::atomic<int> s_NumberOfInstances;
    // Guards the table; a thread's own allocator is reached without it, through thread-local storage.
    mutable Mutex m_ThreadsMutex;
    Allocator* m_ThreadTempAllocators[kStackAllocatorMaxThreads] = {};
};

class StackAllocator;
extern template class TLSAllocator<StackAllocator>;
