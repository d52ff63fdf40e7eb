#include "Runtime/Player/Serialize/FileLocalReferences.h"

#include <atomic>

// Written at start-up and shutdown; read by the binary functors on the main and loading threads.
static std::atomic<IFileLocalReferenceRemapper*> g_FileLocalReferenceRemapper{nullptr};

void SetFileLocalReferenceRemapper(IFileLocalReferenceRemapper* remapper)
{
    g_FileLocalReferenceRemapper.store(remapper, std::memory_order_release);
}

IFileLocalReferenceRemapper* GetFileLocalReferenceRemapper()
{
    return g_FileLocalReferenceRemapper.load(std::memory_order_acquire);
}
