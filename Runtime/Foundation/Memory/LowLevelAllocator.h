#pragma once

// Raw block source of the heap allocators, over the C library. Every block carries a 16-byte prefix whose
// first 8 bytes hold the requested size; callers see the address after the prefix (16-byte aligned).

#include <cstddef>

class LowLevelAllocator
{
public:
    static constexpr size_t kPrefixSize = 16;

    // Null on failure.
    static void* Malloc(size_t size);
    // Zero-filled count * size bytes; null on failure or overflow.
    static void* Calloc(size_t count, size_t size);
    // Null on failure; the old block then stays valid.
    static void* Realloc(void* ptr, size_t size);
    static void Free(void* ptr);
    // The size given when the block was made [bytes].
    static size_t GetSize(const void* ptr);
};
