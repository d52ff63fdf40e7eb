#pragma once

// What the address sanitizer may see of the engine heaps' blocks. Under AddressSanitizer a block handed out
// is addressable for exactly its requested size; the rest of its slot or raw block (headers, alignment
// padding, the size class's tail) and every free small-block slot are poisoned, so that a read or write
// past the request, before it or after its free is reported although the memory never goes back to the C
// library. Free blocks of the fallback heap's pools stay addressable (see DynamicHeapAllocator.cpp).
// The heaps read and write their own words inside poisoned memory (block headers, free-list links) through
// the bookkeeping accessors below, which the sanitizer does not watch: no unpoisoning around them, so that
// two threads reading one block's header at once never open a window for each other.
// In other builds every call here is a plain load, store or nothing.

// Defined when this translation unit is built under AddressSanitizer (GCC's and clang's spellings).
#if defined(__SANITIZE_ADDRESS__)
#define KAVRA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KAVRA_ADDRESS_SANITIZER 1
#endif
#endif

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(KAVRA_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
// A function the sanitizer does not instrument (it is never inlined into one it does).
#define KAVRA_HEAP_BOOKKEEPING __attribute__((no_sanitize_address))
#else
#define KAVRA_HEAP_BOOKKEEPING
#endif

namespace HeapPoisoning
{
#if defined(KAVRA_ADDRESS_SANITIZER)
inline constexpr bool kEnabled = true;

inline void Poison(const void* at, size_t bytes)
{
    ASAN_POISON_MEMORY_REGION(at, bytes);
}

inline void Unpoison(const void* at, size_t bytes)
{
    ASAN_UNPOISON_MEMORY_REGION(at, bytes);
}

// Word accesses of the heap's own bookkeeping inside poisoned memory. The words are naturally aligned.
typedef uint32_t __attribute__((may_alias)) AliasedWord32;
typedef uint64_t __attribute__((may_alias)) AliasedWord64;

KAVRA_HEAP_BOOKKEEPING inline uint32_t LoadWord32(const void* at)
{
    return *static_cast<const AliasedWord32*>(at);
}

KAVRA_HEAP_BOOKKEEPING inline void StoreWord32(void* at, uint32_t w)
{
    *static_cast<AliasedWord32*>(at) = w;
}

KAVRA_HEAP_BOOKKEEPING inline uint64_t LoadWord64(const void* at)
{
    return *static_cast<const AliasedWord64*>(at);
}

KAVRA_HEAP_BOOKKEEPING inline void StoreWord64(void* at, uint64_t w)
{
    *static_cast<AliasedWord64*>(at) = w;
}
#else
inline constexpr bool kEnabled = false;

inline void Poison(const void*, size_t) {}
inline void Unpoison(const void*, size_t) {}

inline uint32_t LoadWord32(const void* at)
{
    uint32_t w;
    std::memcpy(&w, at, sizeof(w));
    return w;
}

inline void StoreWord32(void* at, uint32_t w)
{
    std::memcpy(at, &w, sizeof(w));
}

inline uint64_t LoadWord64(const void* at)
{
    uint64_t w;
    std::memcpy(&w, at, sizeof(w));
    return w;
}

inline void StoreWord64(void* at, uint64_t w)
{
    std::memcpy(at, &w, sizeof(w));
}
#endif

// Poisons what lies around a block of size bytes at user inside the raw range [raw, raw + rawSize): the
// header and padding below it, the slack above it.
inline void PoisonAround(const void* raw, size_t rawSize, const void* user, size_t size)
{
    if constexpr (kEnabled)
    {
        const char* r = static_cast<const char*>(raw);
        const char* u = static_cast<const char*>(user);
        Poison(r, static_cast<size_t>(u - r));
        Poison(u + size, rawSize - static_cast<size_t>(u - r) - size);
    }
    else
    {
        (void)raw;
        (void)rawSize;
        (void)user;
        (void)size;
    }
}
} // namespace HeapPoisoning
