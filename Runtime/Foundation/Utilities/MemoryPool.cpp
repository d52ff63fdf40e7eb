/*
 * Provides fixed-size block pools, a shared set of them for small nodes, and a recycler of integer
 * IDs. Node requests are rounded up to a size step and served from a pool that is made on first
 * use and entered in a registry; array, empty or large requests go to the memory manager instead.
 * At static teardown the registry destroys its pools and clears the node slots, so a pooled node
 * released later is ignored.
 */
#include "Runtime/Foundation/Utilities/MemoryPool.h"
#include "Runtime/Foundation/Utilities/PoolNodeAllocator.h"

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Utilities/StaticInitCleanup.h"

#include <cstring>

namespace
{
constexpr int kMinimumBlockSize = static_cast<int>(sizeof(void*));

inline void* NextFree(void* block)
{
    void* next;
    std::memcpy(&next, block, sizeof(next));
    return next;
}

inline void SetNextFree(void* block, void* next)
{
    std::memcpy(block, &next, sizeof(next));
}
} // namespace

MemoryPool::MemoryPool(bool, const char*, int blockSize, int bubbleSize, MemoryLabel label)
    : m_BlockSize(blockSize < kMinimumBlockSize ? kMinimumBlockSize : blockSize), m_BubbleSize(bubbleSize),
      m_BlocksPerBubble(0), m_Label(label), m_Bubbles(label)
{
    // A bubble smaller than one block would be overrun by its only block.
    if (m_BubbleSize < m_BlockSize)
        m_BubbleSize = m_BlockSize;
    // Rounded down: 32768 bytes hold 1365 blocks of 24, and the last 8 bytes stay unused. The
    // raise above keeps this at 1 or more.
    m_BlocksPerBubble = m_BubbleSize / m_BlockSize;
}

MemoryPool::~MemoryPool()
{
    DeallocateAll();
}

void* MemoryPool::Allocate(size_t size)
{
    if (size > static_cast<size_t>(m_BlockSize))
    {
        ErrorFormat("requested larger amount than block size! requested: %d, blocksize: %d",
                    static_cast<int>(size), m_BlockSize);
        return nullptr;
    }
    if (m_FreeHead == nullptr)
    {
        AllocNewBubble();
        // A list that is still empty is how a failed AllocNewBubble shows.
        if (m_FreeHead == nullptr)
            return nullptr;
    }
    void* block = m_FreeHead;
    m_FreeHead = NextFree(block);
    return block;
}

void MemoryPool::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    SetNextFree(block, m_FreeHead);
    m_FreeHead = block;
}

void MemoryPool::AllocNewBubble()
{
    void* bubble =
        AllocateLabeled(static_cast<size_t>(m_BubbleSize), 16, m_Label, kAllocateOptionNone, "", __LINE__);
    if (bubble == nullptr)
    {
        ErrorString("out of memory!");
        return;
    }
    m_Bubbles.push_back(bubble);

    char* first = static_cast<char*>(bubble);
    for (int i = 0; i < m_BlocksPerBubble - 1; ++i)
        SetNextFree(first + i * m_BlockSize, first + (i + 1) * m_BlockSize);
    // The last block links to the old list, which is empty when Allocate asks for a bubble. Blocks
    // of a new bubble are first handed out in rising address order.
    SetNextFree(first + (m_BlocksPerBubble - 1) * m_BlockSize, m_FreeHead);
    m_FreeHead = first;
}

void MemoryPool::DeallocateAll()
{
    for (void* bubble : m_Bubbles)
        FreeLabeled(bubble, m_Label);
    m_Bubbles.clear_dealloc();
    // The list ran through the freed bubbles; once it is cleared, the next Allocate starts a new
    // one.
    m_FreeHead = nullptr;
}

namespace
{
using PoolRegistry = DynamicArray<MemoryPool*>;
PoolRegistry* s_PoolRegistry = nullptr;

// The shared node pools by size in 8-byte steps; owned by the registry, forgotten when it goes.
constexpr size_t kNodePoolStep = 8;
constexpr int kNodePoolBubbleSize = 32768;
// kPoolNodeMaxSize has to be a multiple of the step, or the largest sizes would index past the
// end.
MemoryPool* s_NodePools[kPoolNodeMaxSize / kNodePoolStep] = {};

void CreateMemoryPoolRegistry()
{
    if (s_PoolRegistry == nullptr)
        s_PoolRegistry = KAVRA_NEW(PoolRegistry, kMemPoolAlloc)(kMemPoolAlloc);
}

void DestroyMemoryPoolRegistry()
{
    if (s_PoolRegistry == nullptr)
        return;
    for (MemoryPool* pool : *s_PoolRegistry)
        KAVRA_DELETE(pool, kMemPoolAlloc);
    for (MemoryPool*& pool : s_NodePools)
        pool = nullptr;
    KAVRA_DELETE(s_PoolRegistry, kMemPoolAlloc);
    s_PoolRegistry = nullptr;
}

StaticInitCleanupRegistration s_PoolRegistryRegistration(CreateMemoryPoolRegistry, DestroyMemoryPoolRegistry,
                                                         0);
} // namespace

void RegisterMemoryPool(MemoryPool* pool)
{
    // A pool registered before the start-up callbacks ran makes the registry itself.
    CreateMemoryPoolRegistry();
    s_PoolRegistry->push_back(pool);
}

namespace
{
size_t NodePoolSlot(size_t size)
{
    // Sizes 1 to 8 give slot 0 and 9 to 16 slot 1; 20 gives slot 2, whose blocks are 24 bytes.
    // Size 0 would wrap around, so callers turn it away first.
    return (size + kNodePoolStep - 1) / kNodePoolStep - 1;
}
} // namespace

void* AllocatePoolNode(size_t size, size_t count)
{
    if (count != 1 || size == 0 || size > kPoolNodeMaxSize)
        return AllocateLabeled(size * count, 16, kMemPoolAlloc, kAllocateOptionNone, "", __LINE__);
    MemoryPool*& pool = s_NodePools[NodePoolSlot(size)];
    if (pool == nullptr)
    {
        const int blockSize = int((NodePoolSlot(size) + 1) * kNodePoolStep);
        pool = KAVRA_NEW(MemoryPool, kMemPoolAlloc)(false, "mempoolalloc", blockSize, kNodePoolBubbleSize,
                                                    kMemPoolAlloc);
        RegisterMemoryPool(pool);
    }
    return pool->Allocate(size);
}

void DeallocatePoolNode(void* block, size_t size, size_t count)
{
    if (block == nullptr)
        return;
    // The same test as in AllocatePoolNode picks the route back, so size and count must be those
    // of the allocation.
    if (count != 1 || size == 0 || size > kPoolNodeMaxSize)
    {
        FreeLabeled(block, kMemPoolAlloc);
        return;
    }
    // After the registry's clean-up the bubbles are gone with their pool: nothing to give back.
    if (MemoryPool* pool = s_NodePools[NodePoolSlot(size)])
        pool->Deallocate(block);
}

IndexFreeList::IndexFreeList() : m_Next(kMemDynamicArray), m_FirstFree(1)
{
    // Slot 0 is a filler that keeps ID 0 out of use and makes the size equal to m_FirstFree, the
    // sign that no freed ID is waiting.
    m_Next.resize(1, 0);
}

int IndexFreeList::Allocate()
{
    int id = m_FirstFree;
    // On the first call id and size are both 1, so 2 is pushed and becomes the next ID. With 1 and
    // 2 handed out, Free(1) stores 3 in slot 1; the next calls return 1, then 3.
    if (static_cast<size_t>(id) == m_Next.size())
        m_Next.push_back(id + 1);
    m_FirstFree = m_Next[static_cast<size_t>(id)];
    return id;
}

void IndexFreeList::Free(int id)
{
    m_Next[static_cast<size_t>(id)] = m_FirstFree;
    m_FirstFree = id;
}
