// The kit's allocations: through the callbacks Memory_Initialize installs, each with its memory type.

#include <cstdlib>

#include "Platform/AudioKit/AudioKitInternal.h"

namespace AudioKit
{
// While this is above zero, Memory_Initialize refuses new hooks, so blocks of a living system go
// back to the allocator they came from.
std::atomic<int> g_LiveSystems{0};

namespace
{
// The three callbacks are either all set or all null, which is why Routed tests alloc alone.
struct MemoryHooks
{
    MemoryAllocCallback alloc = nullptr;
    MemoryReallocCallback realloc = nullptr;
    MemoryFreeCallback free = nullptr;
    unsigned typeFlags = kMemoryAll;
};
// Written only while no system exists (no kit thread runs then).
MemoryHooks s_Memory;

// Normal memory ignores typeFlags. The answer depends on the type, so a block must be resized and
// freed with the type it was allocated with.
bool Routed(unsigned type)
{
    return s_Memory.alloc != nullptr && (type == kMemoryNormal || (s_Memory.typeFlags & type) != 0);
}
} // namespace

void* KitAlloc(size_t size, unsigned type)
{
    // An empty request still gets a block, so null means failure only.
    if (size == 0)
        size = 1;
    // The callbacks take a 32-bit size: 4294967297 would reach them as 1.
    if (size > 0xffffffffu)
        return nullptr;
    if (Routed(type))
        return s_Memory.alloc(unsigned(size), type);
    return std::malloc(size);
}

void* KitRealloc(void* memory, size_t size, unsigned type)
{
    // The refusal leaves the old block untouched and still owned by the caller.
    if (size > 0xffffffffu)
        return nullptr;
    if (Routed(type))
        return s_Memory.realloc(memory, unsigned(size == 0 ? 1 : size), type);
    return std::realloc(memory, size == 0 ? 1 : size);
}

void KitFree(void* memory, unsigned type)
{
    if (memory == nullptr)
        return;
    if (Routed(type))
        s_Memory.free(memory, type);
    else
        std::free(memory);
}

Result Memory_Initialize(void* pool, int poolLength, MemoryAllocCallback alloc, MemoryReallocCallback realloc,
                         MemoryFreeCallback free, unsigned typeFlags)
{
    AUDIOKIT_CALL("Memory_Initialize", pool, poolLength, reinterpret_cast<const void*>(alloc),
                  reinterpret_cast<const void*>(realloc), reinterpret_cast<const void*>(free), typeFlags);
    if (g_LiveSystems.load() != 0)
        return call_.Done(kErrInitialized);
    if (pool != nullptr || poolLength != 0)
        return call_.Done(kErrInvalidParam);
    // All three or none: a partial set would split one block between two allocators. Three nulls
    // restore the C heap.
    if ((alloc == nullptr) != (free == nullptr) || (alloc == nullptr) != (realloc == nullptr))
        return call_.Done(kErrInvalidParam);
    s_Memory.alloc = alloc;
    s_Memory.realloc = realloc;
    s_Memory.free = free;
    s_Memory.typeFlags = typeFlags;
    return call_.Done(kOk);
}
} // namespace AudioKit
