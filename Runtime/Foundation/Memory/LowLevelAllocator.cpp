/*
 * Wraps the C library's allocation functions so that each block remembers its requested size in a
 * prefix: FinishBlock writes it and steps past it, and resizing, freeing and size queries step
 * back over it.
 */
#include "Runtime/Foundation/Memory/LowLevelAllocator.h"

#include <cstdint>
#include <cstdlib>

#include "Runtime/Foundation/Memory/HeapPoisoning.h"

// The prefix is the allocator's own: under AddressSanitizer it stays poisoned while the block lives.
static void* FinishBlock(char* raw, size_t size)
{
    HeapPoisoning::StoreWord64(raw, static_cast<uint64_t>(size));
    HeapPoisoning::Poison(raw, LowLevelAllocator::kPrefixSize);
    return raw + LowLevelAllocator::kPrefixSize;
}

void* LowLevelAllocator::Malloc(size_t size)
{
    if (size > SIZE_MAX - kPrefixSize)
        return nullptr;
    char* raw = static_cast<char*>(malloc(size + kPrefixSize));
    if (raw == nullptr)
        return nullptr;
    return FinishBlock(raw, size);
}

void* LowLevelAllocator::Calloc(size_t count, size_t size)
{
    // Dividing keeps the check itself from overflowing, and testing size first avoids a division
    // by zero. The product may reach SIZE_MAX - 16, which leaves room for the prefix.
    if (size != 0 && count > (SIZE_MAX - kPrefixSize) / size)
        return nullptr;
    char* raw = static_cast<char*>(calloc(1, count * size + kPrefixSize));
    if (raw == nullptr)
        return nullptr;
    return FinishBlock(raw, count * size);
}

void* LowLevelAllocator::Realloc(void* ptr, size_t size)
{
    if (ptr == nullptr)
        return Malloc(size);
    if (size > SIZE_MAX - kPrefixSize)
        return nullptr;
    // The prefix moves along with the bytes and still holds the old size until FinishBlock writes
    // the new one.
    char* raw = static_cast<char*>(realloc(static_cast<char*>(ptr) - kPrefixSize, size + kPrefixSize));
    if (raw == nullptr)
        return nullptr;
    return FinishBlock(raw, size);
}

void LowLevelAllocator::Free(void* ptr)
{
    if (ptr != nullptr)
        free(static_cast<char*>(ptr) - kPrefixSize);
}

size_t LowLevelAllocator::GetSize(const void* ptr)
{
    return static_cast<size_t>(HeapPoisoning::LoadWord64(static_cast<const char*>(ptr) - kPrefixSize));
}
