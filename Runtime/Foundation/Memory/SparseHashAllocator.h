#pragma once

// The allocator of the sparsehash tables: labelled memory, with the pre-C++11 member types the hash
// table library still asks its allocator for.

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "Runtime/Foundation/Memory/MemoryManager.h"

template <class T, MemoryLabel Label> class SparseHashAllocator : public StlAllocator<T, Label>
{
public:
    using size_type = size_t;
    using difference_type = ptrdiff_t;
    using pointer = T*;
    using const_pointer = const T*;
    using reference = T&;
    using const_reference = const T&;
    template <class U> struct rebind
    {
        using other = SparseHashAllocator<U, Label>;
    };

    SparseHashAllocator() noexcept = default;
    template <class U> SparseHashAllocator(const SparseHashAllocator<U, Label>&) noexcept {}
    size_type max_size() const { return SIZE_MAX / sizeof(T); }
    template <class U, class... Args> void construct(U* p, Args&&... args)
    {
        new (p) U(std::forward<Args>(args)...);
    }
    template <class U> void destroy(U* p) { p->~U(); }
};
