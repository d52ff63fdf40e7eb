#include "Runtime/Foundation/Memory/KavraDefaultAllocator.h"

#include <cstdlib>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/AllocationHeader.h"

// Counted per block: the alignment slack of a 16-aligned request and the header word.
static constexpr size_t kBlockOverhead = 19;

void* SystemBlockSource::Malloc(size_t size)
{
    return malloc(size);
}

void* SystemBlockSource::Realloc(void* ptr, size_t size)
{
    return realloc(ptr, size);
}

void SystemBlockSource::Free(void* ptr)
{
    free(ptr);
}

template <class BlockSource, bool kCountStats>
MappedHeapAllocator<BlockSource, kCountStats>::MappedHeapAllocator(const char* name) : BaseAllocator(name)
{
}

template <class BlockSource, bool kCountStats>
void MappedHeapAllocator<BlockSource, kCountStats>::Count(size_t size, bool add)
{
    if constexpr (kCountStats)
    {
        size_t mapOverhead = m_Map.GetOverhead();
        if (mapOverhead > m_MapOverhead)
            AddOverhead(mapOverhead - m_MapOverhead);
        else
            SubOverhead(m_MapOverhead - mapOverhead);
        m_MapOverhead = mapOverhead;
        if (add)
        {
            RegisterAllocationData(size, kBlockOverhead);
            AddReserved(size + kBlockOverhead);
        }
        else
        {
            RegisterDeallocationData(size, kBlockOverhead);
            SubReserved(size + kBlockOverhead);
        }
    }
    else
    {
        (void)size;
        (void)add;
    }
}

template <class BlockSource, bool kCountStats>
void* MappedHeapAllocator<BlockSource, kCountStats>::Allocate(size_t size, size_t alignment)
{
    size_t rawSize = AllocationHeader::RawSize(size, alignment);
    if (rawSize == 0)
        return nullptr;
    void* raw = BlockSource::Malloc(rawSize);
    if (raw == nullptr)
        return nullptr;
    void* user = AllocationHeader::Write(raw, size, alignment);
    {
        Mutex::AutoLock lock(m_Mutex);
        if (!m_Map.Set(user))
        {
            BlockSource::Free(raw);
            return nullptr;
        }
        Count(size, true);
    }
    return user;
}

template <class BlockSource, bool kCountStats>
bool MappedHeapAllocator<BlockSource, kCountStats>::TryDeallocate(void* ptr, size_t* freedSize)
{
    if (ptr == nullptr)
        return false;
    {
        Mutex::AutoLock lock(m_Mutex);
        if (!m_Map.Test(ptr))
            return false;
        m_Map.Clear(ptr);
        *freedSize = AllocationHeader::GetSize(ptr);
        Count(*freedSize, false);
    }
    BlockSource::Free(AllocationHeader::GetRaw(ptr));
    return true;
}

template <class BlockSource, bool kCountStats>
void MappedHeapAllocator<BlockSource, kCountStats>::Deallocate(void* ptr)
{
    size_t size;
    if (ptr != nullptr && !TryDeallocate(ptr, &size))
        LogEngineMessageFormat(kLogError, 0, __LINE__, "%s: pointer %p is not one of its blocks; not freed",
                               GetName(), ptr);
}

template <class BlockSource, bool kCountStats>
void* MappedHeapAllocator<BlockSource, kCountStats>::Reallocate(void* ptr, size_t size, size_t alignment)
{
    if (ptr == nullptr)
        return Allocate(size, alignment);
    if (AllocationHeader::RawSize(size, alignment) == 0)
        return nullptr;
    {
        // The old address leaves the map before the C library may hand it to another thread; it stays
        // counted so that its tables are there if the block has to come back.
        Mutex::AutoLock lock(m_Mutex);
        if (!m_Map.Test(ptr))
            return nullptr;
        m_Map.Detach(ptr);
        Count(AllocationHeader::GetSize(ptr), false);
    }
    const size_t oldSize = AllocationHeader::GetSize(ptr);
    const size_t oldPadding = AllocationHeader::GetPadding(ptr);
    const size_t rawSize = AllocationHeader::RawSizeForResize(size, alignment, oldPadding, oldSize);
    void* newRaw = BlockSource::Realloc(AllocationHeader::GetRaw(ptr), rawSize);
    if (newRaw == nullptr)
    {
        Mutex::AutoLock lock(m_Mutex);
        m_Map.Reattach(ptr);
        Count(oldSize, true);
        return nullptr;
    }
    size_t keep = oldSize < size ? oldSize : size;
    void* user = AllocationHeader::Relocate(newRaw, oldPadding, keep, size, alignment);
    bool tracked;
    {
        Mutex::AutoLock lock(m_Mutex);
        tracked = m_Map.Set(user);
        m_Map.Release(ptr);
        if (tracked)
            Count(size, true);
    }
    if (!tracked)
        LogEngineMessageFormat(kLogError, 0, __LINE__, "%s: no memory to track block %p; it cannot be freed",
                               GetName(), user);
    return user;
}

template <class BlockSource, bool kCountStats>
bool MappedHeapAllocator<BlockSource, kCountStats>::Contains(const void* ptr)
{
    if (ptr == nullptr)
        return false;
    Mutex::AutoLock lock(m_Mutex);
    return m_Map.Test(ptr);
}

template <class BlockSource, bool kCountStats>
size_t MappedHeapAllocator<BlockSource, kCountStats>::GetPtrSize(const void* ptr) const
{
    return AllocationHeader::GetSize(ptr);
}

template <class BlockSource, bool kCountStats>
void* MappedHeapAllocator<BlockSource, kCountStats>::GetAllocationHeader(const void* ptr) const
{
    return const_cast<void*>(ptr);
}

size_t IphoneNewLabelAllocator::GetMallocSize(const void* ptr)
{
    return Contains(ptr) ? AllocationHeader::GetSize(ptr) : 0;
}

template class MappedHeapAllocator<LowLevelAllocator, true>;
template class MappedHeapAllocator<SystemBlockSource, false>;
