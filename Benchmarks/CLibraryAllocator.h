#pragma once

// Standard allocator over the C library's malloc and free. Every benchmark program links the engine, whose
// global operator new serves std containers from the engine's own allocator; a peer container declared with
// this allocator runs on the C library's heap, as it would in a program of its own.

#include <cstddef>
#include <cstdlib>
#include <new>

template <class T> class CLibraryAllocator
{
public:
    using value_type = T;

    CLibraryAllocator() noexcept = default;
    template <class U> CLibraryAllocator(const CLibraryAllocator<U>&) noexcept {}

    T* allocate(std::size_t n)
    {
        if (n > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        void* p = alignof(T) > alignof(std::max_align_t)
                      ? std::aligned_alloc(alignof(T), RoundUp(n * sizeof(T)))
                      : std::malloc(n * sizeof(T));
        if (p == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }

    template <class U> bool operator==(const CLibraryAllocator<U>&) const noexcept { return true; }
    template <class U> bool operator!=(const CLibraryAllocator<U>&) const noexcept { return false; }

private:
    static std::size_t RoundUp(std::size_t bytes)
    {
        return (bytes + alignof(T) - 1) / alignof(T) * alignof(T);
    }
};
