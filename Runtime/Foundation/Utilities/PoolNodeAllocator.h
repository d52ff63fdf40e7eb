#pragma once

// A standard-container allocator for node containers (lists, ordered sets and maps) whose nodes come from
// shared fixed-size block pools, one pool per node size, each named "mempoolalloc", grown 32768 bytes at a
// time under the PoolAlloc label and made on first use. Once the pools hold enough blocks, inserting and
// erasing does not reach the general heap. Requests for more than one object (which node containers do
// not make) go to the heap under PoolAlloc. The pools have no lock: main thread only.

#include <cstddef>

// One block of that size from the shared pool of that size (sizes above kPoolNodeMaxSize, or counts above
// one, from the heap); the matching release.
constexpr size_t kPoolNodeMaxSize = 128;
void* AllocatePoolNode(size_t size, size_t count);
void DeallocatePoolNode(void* block, size_t size, size_t count);

template <class T> class PoolNodeAllocator
{
public:
    using value_type = T;

    PoolNodeAllocator() noexcept = default;
    template <class U> PoolNodeAllocator(const PoolNodeAllocator<U>&) noexcept {}

    T* allocate(size_t count) { return static_cast<T*>(AllocatePoolNode(sizeof(T), count)); }
    void deallocate(T* block, size_t count) noexcept { DeallocatePoolNode(block, sizeof(T), count); }

    template <class U> bool operator==(const PoolNodeAllocator<U>&) const noexcept { return true; }
    template <class U> bool operator!=(const PoolNodeAllocator<U>&) const noexcept { return false; }
};
