/*
 * Supplies zero-filled memory under the runtime's own label; blocks from RuntimeAlloc and
 * RuntimeStrdup are released with RuntimeFree.
 */
#include "Platform/Vantor/VantorInternal.h"

#include "Runtime/Foundation/Memory/MemoryManager.h"

#include <cstring>

namespace vantor::detail
{
void* RuntimeAlloc(size_t size)
{
    void* block = KAVRA_MALLOC(kMemManagedRuntime, size == 0 ? 1 : size);
    std::memset(block, 0, size);
    return block;
}

void RuntimeFree(void* block)
{
    KAVRA_FREE(kMemManagedRuntime, block);
}

const char* RuntimeStrdup(const char* text)
{
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(RuntimeAlloc(length + 1));
    // The terminator is already there, from the zero fill.
    std::memcpy(copy, text, length);
    return copy;
}
} // namespace vantor::detail
