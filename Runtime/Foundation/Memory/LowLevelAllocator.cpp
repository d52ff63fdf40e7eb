#include "Runtime/Foundation/Memory/LowLevelAllocator.h"

#include <cstdint>
#include <cstdlib>

void* LowLevelAllocator::Malloc(size_t size)
{
    if (size > SIZE_MAX - kPrefixSize)
        return nullptr;
    char* raw = static_cast<char*>(malloc(size + kPrefixSize));
    if (raw == nullptr)
        return nullptr;
    *reinterpret_cast<size_t*>(raw) = size;
    return raw + kPrefixSize;
}

void* LowLevelAllocator::Calloc(size_t count, size_t size)
{
    if (size != 0 && count > (SIZE_MAX - kPrefixSize) / size)
        return nullptr;
    char* raw = static_cast<char*>(calloc(1, count * size + kPrefixSize));
    if (raw == nullptr)
        return nullptr;
    *reinterpret_cast<size_t*>(raw) = count * size;
    return raw + kPrefixSize;
}

void* LowLevelAllocator::Realloc(void* ptr, size_t size)
{
    if (ptr == nullptr)
        return Malloc(size);
    if (size > SIZE_MAX - kPrefixSize)
        return nullptr;
    char* raw = static_cast<char*>(realloc(static_cast<char*>(ptr) - kPrefixSize, size + kPrefixSize));
    if (raw == nullptr)
        return nullptr;
    *reinterpret_cast<size_t*>(raw) = size;
    return raw + kPrefixSize;
}

void LowLevelAllocator::Free(void* ptr)
{
    if (ptr != nullptr)
        free(static_cast<char*>(ptr) - kPrefixSize);
}

size_t LowLevelAllocator::GetSize(const void* ptr)
{
    return *reinterpret_cast<const size_t*>(static_cast<const char*>(ptr) - kPrefixSize);
}
