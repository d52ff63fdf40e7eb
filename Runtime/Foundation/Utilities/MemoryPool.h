#pragma once

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

// Hands out blocks of one fixed size from large chunks ("bubbles") obtained from the memory manager, and
// keeps freed blocks in an intrusive list: allocation and release are a pointer pop and push, with no
// header per block. Bubbles are returned only by `DeallocateAll` or the destructor. A pool has no lock;
// its owner uses it from one thread at a time.
class MemoryPool
{
public:
    // blockSize is raised to 8 (a free block holds the next-free pointer); bubbleSize is raised to one
    // block. The thread-check flag and the name document the caller and are not kept.
    MemoryPool(bool threadCheck, const char* name, int blockSize, int bubbleSize, MemoryLabel label);
    ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // Null, after the report "requested larger amount than block size! requested: %d, blocksize: %d",
    // when size exceeds the block size; null after "out of memory!" when no bubble can be had.
    void* Allocate(size_t size);
    void* Allocate() { return Allocate(static_cast<size_t>(m_BlockSize)); }
    // Null is ignored. The block is not checked against the pool's bubbles.
    void Deallocate(void* block);
    // Frees every bubble; blocks handed out before are invalid afterwards.
    void DeallocateAll();

    int GetBlockSize() const { return m_BlockSize; }
    int GetBubbleSize() const { return m_BubbleSize; }
    int GetBlocksPerBubble() const { return m_BlocksPerBubble; }
    int GetBubbleCount() const { return static_cast<int>(m_Bubbles.size()); }

private:
    void AllocNewBubble();

    int m_BlockSize;
    int m_BubbleSize;
    int m_BlocksPerBubble;
    MemoryLabel m_Label;
    DynamicArray<void*> m_Bubbles;
    void* m_FreeHead = nullptr;
};

// Enters the pool in the global registry, which then owns it: the registry's clean-up callback destroys
// every registered pool (label PoolAlloc for the pool object) at static teardown. The pool object must
// have been made with KAVRA_NEW(MemoryPool, kMemPoolAlloc).
void RegisterMemoryPool(MemoryPool* pool);

// Hands out small integer IDs, the last freed first. ID 0 is never handed out: IDs come out as 1, 2, 3, ...
// until some are freed.
class IndexFreeList
{
public:
    IndexFreeList();
    int Allocate();
    // [Limit: an ID handed out by Allocate and not freed since; not checked]
    void Free(int id);

private:
    DynamicArray<int> m_Next;
    int m_FirstFree;
};
