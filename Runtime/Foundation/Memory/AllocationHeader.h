#pragma once

// Header of the heap allocators' blocks. For a request of size S at alignment A the raw block is
// S + A - 1 + 4 bytes; the user pointer P is the first multiple of A at or above raw + 4. The 32-bit word
// below P holds S << 1, bit 0 set when there is padding; the word below that then holds the padding.
// Alignments are multiples of 16 and raw blocks at least 8-aligned, so a padding is never below 4.
// Under AddressSanitizer the header words lie in poisoned memory: they are read and written only here.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Foundation/Memory/HeapPoisoning.h"

namespace AllocationHeader
{
constexpr size_t kHeaderSize = 4;
// Largest size the 31-bit size field holds [bytes].
constexpr size_t kMaxSize = 0x7FFFFFFFu;

// Raw bytes for a request; 0 when the request cannot be described by the header.
inline size_t RawSize(size_t size, size_t alignment)
{
    if (size > kMaxSize)
        return 0;
    return size + alignment - 1 + kHeaderSize;
}

// Raw bytes for resizing a block in place: the new request, and never less than what holds the kept bytes at
// the old padding (the alignment may differ from the one the block was made with).
inline size_t RawSizeForResize(size_t size, size_t alignment, size_t oldPadding, size_t oldSize)
{
    size_t raw = RawSize(size, alignment);
    size_t keep = oldSize < size ? oldSize : size;
    size_t needed = kHeaderSize + oldPadding + keep;
    return raw == 0 ? 0 : (raw > needed ? raw : needed);
}

inline uint32_t ReadWord(const void* at)
{
    return HeapPoisoning::LoadWord32(at);
}

inline void WriteWord(void* at, uint32_t w)
{
    HeapPoisoning::StoreWord32(at, w);
}

inline size_t PaddingFor(const void* raw, size_t alignment)
{
    uintptr_t first = reinterpret_cast<uintptr_t>(raw) + kHeaderSize;
    uintptr_t aligned = (first + alignment - 1) & ~static_cast<uintptr_t>(alignment - 1);
    return static_cast<size_t>(aligned - first);
}

// Writes the header into raw and returns the user pointer.
inline void* Write(void* raw, size_t size, size_t alignment)
{
    size_t padding = PaddingFor(raw, alignment);
    char* user = static_cast<char*>(raw) + kHeaderSize + padding;
    WriteWord(user - 4, static_cast<uint32_t>(size << 1) | (padding != 0 ? 1u : 0u));
    if (padding != 0)
        WriteWord(user - 8, static_cast<uint32_t>(padding));
    return user;
}

inline size_t GetSize(const void* user)
{
    return ReadWord(static_cast<const char*>(user) - 4) >> 1;
}

inline size_t GetPadding(const void* user)
{
    const char* p = static_cast<const char*>(user);
    return (ReadWord(p - 4) & 1u) ? ReadWord(p - 8) : 0;
}

inline void* GetRaw(const void* user)
{
    return const_cast<char*>(static_cast<const char*>(user)) - kHeaderSize - GetPadding(user);
}

// After the raw block of user moved to newRaw (contents copied byte for byte), rewrites the header for the
// new size and moves the first `keep` user bytes when the padding changed. Returns the new user pointer.
inline void* Relocate(void* newRaw, size_t oldPadding, size_t keep, size_t newSize, size_t alignment)
{
    size_t padding = PaddingFor(newRaw, alignment);
    char* base = static_cast<char*>(newRaw) + kHeaderSize;
    if (padding != oldPadding)
        std::memmove(base + padding, base + oldPadding, keep);
    return Write(newRaw, newSize, alignment);
}
} // namespace AllocationHeader
