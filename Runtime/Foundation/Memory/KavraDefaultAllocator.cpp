/*
 * Serves heap blocks in two ways behind one allocator interface. Allocate asks the small-block
 * heap first and, when that declines, takes a raw block from the block source, writes the
 * allocation header and enters the user address in the pointer map. Frees, resizes and Contains
 * choose the way back from the address alone: a pointer in the small-block segment belongs to the
 * small-block heap, and the map decides about the rest. The mutex guards the map and its overhead
 * figure, while byte and block counters, where kept, sit in the small-block heap.
 */
#include "Runtime/Foundation/Memory/KavraDefaultAllocator.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/AllocationHeader.h"
#include "Runtime/Foundation/Memory/HeapPoisoning.h"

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
MappedHeapAllocator<BlockSource, kCountStats>::MappedHeapAllocator(const char* name, bool threadCaches)
    : BaseAllocator(name), m_Small(threadCaches)
{
}

template <class BlockSource, bool kCountStats>
void MappedHeapAllocator<BlockSource, kCountStats>::TrackMapOverhead()
{
    if constexpr (kCountStats)
    {
        // Only the change since the last call is booked: tables growing from 4096 to 12288 bytes
        // add 8192, and a shrink is subtracted. Taking the smaller from the larger keeps the
        // unsigned difference from wrapping.
        size_t mapOverhead = m_Map.GetOverhead();
        if (mapOverhead > m_MapOverhead)
            AddOverhead(mapOverhead - m_MapOverhead);
        else
            SubOverhead(m_MapOverhead - mapOverhead);
        m_MapOverhead = mapOverhead;
    }
}

// The sign of blocks alone gives the direction: size 100 with blocks 1 counts +100 bytes, with -1
// it counts -100. The size is cast before it is negated, since negating a size_t would wrap.
template <class BlockSource, bool kCountStats>
void MappedHeapAllocator<BlockSource, kCountStats>::Count(size_t size, int blocks)
{
    if constexpr (kCountStats)
        m_Small.Count(blocks > 0 ? static_cast<int64_t>(size) : -static_cast<int64_t>(size), blocks);
    else
    {
        (void)size;
        (void)blocks;
    }
}

template <class BlockSource, bool kCountStats>
void* MappedHeapAllocator<BlockSource, kCountStats>::Allocate(size_t size, size_t alignment)
{
    // Null is not a failure yet: the request then takes the raw-source way below.
    if (void* small = m_Small.Allocate(size, alignment))
        return small;
    size_t rawSize = AllocationHeader::RawSize(size, alignment);
    if (rawSize == 0)
        return nullptr;
    void* raw = BlockSource::Malloc(rawSize);
    if (raw == nullptr)
        return nullptr;
    void* user = AllocationHeader::Write(raw, size, alignment);
    HeapPoisoning::PoisonAround(raw, rawSize, user, size);
    {
        // Entering the address is the last step that can fail. A block missing from the map could
        // not be freed later, so it goes straight back to its source; nothing has been counted
        // yet.
        Mutex::AutoLock lock(m_Mutex);
        if (!m_Map.Set(user))
        {
            BlockSource::Free(raw);
            return nullptr;
        }
        TrackMapOverhead();
    }
    Count(size, 1);
    return user;
}

template <class BlockSource, bool kCountStats>
bool MappedHeapAllocator<BlockSource, kCountStats>::TryDeallocate(void* ptr, size_t* freedSize)
{
    if (ptr == nullptr)
        return false;
    if (m_Small.InSegment(ptr))
        return m_Small.TryFree(ptr, freedSize);
    {
        // The address leaves the map before the memory is freed. Otherwise the source could hand
        // the same address to another thread, whose new entry would then be cleared here. Of two
        // threads freeing one pointer, the second finds no entry and does nothing.
        Mutex::AutoLock lock(m_Mutex);
        if (!m_Map.Test(ptr))
            return false;
        m_Map.Clear(ptr);
        TrackMapOverhead();
    }
    *freedSize = AllocationHeader::GetSize(ptr);
    Count(*freedSize, -1);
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
    // An impossible request is refused before the old block is touched, so the caller still owns
    // it.
    if (AllocationHeader::RawSize(size, alignment) == 0)
        return nullptr;
    if (m_Small.InSegment(ptr))
    {
        // A slot that is already free is refused before its header is read or its bytes are
        // copied.
        if (!m_Small.IsLive(ptr))
            return nullptr;
        if (m_Small.ResizeInPlace(ptr, size, alignment))
            return ptr;
        // The new block is made first, so a failure leaves the old one intact. Only the smaller
        // size is copied: going from 100 to 40 bytes copies 40.
        void* fresh = Allocate(size, alignment);
        if (fresh == nullptr)
            return nullptr;
        size_t oldSize = AllocationHeader::GetSize(ptr);
        std::memcpy(fresh, ptr, oldSize < size ? oldSize : size);
        m_Small.TryFree(ptr, &oldSize);
        return fresh;
    }
    {
        // The old address leaves the map before the C library may hand it to another thread; its tables
        // stay so that they are there if the block has to come back.
        Mutex::AutoLock lock(m_Mutex);
        if (!m_Map.Test(ptr))
            return nullptr;
        // From here until Reattach or Set, Contains answers false for this block; the slow C
        // library call runs without the lock.
        m_Map.Detach(ptr);
    }
    const size_t oldSize = AllocationHeader::GetSize(ptr);
    const size_t oldPadding = AllocationHeader::GetPadding(ptr);
    // The C library keeps the bytes at their old offset, but the new raw address may need other
    // padding for the alignment. Hence the old padding is passed on here and again to Relocate,
    // which gives the final user address.
    const size_t rawSize = AllocationHeader::RawSizeForResize(size, alignment, oldPadding, oldSize);
    void* newRaw = BlockSource::Realloc(AllocationHeader::GetRaw(ptr), rawSize);
    if (newRaw == nullptr)
    {
        // The C library leaves the old block valid when realloc fails, so its address becomes live
        // again and the counters stay as they were.
        Mutex::AutoLock lock(m_Mutex);
        m_Map.Reattach(ptr);
        return nullptr;
    }
    size_t keep = oldSize < size ? oldSize : size;
    // The C library copied the old bytes but not what the sanitizer knew of them: the new raw block is made
    // addressable whole for the move, then its header and slack are poisoned again.
    HeapPoisoning::Unpoison(newRaw, rawSize);
    void* user = AllocationHeader::Relocate(newRaw, oldPadding, keep, size, alignment);
    HeapPoisoning::PoisonAround(newRaw, rawSize, user, size);
    bool tracked;
    {
        Mutex::AutoLock lock(m_Mutex);
        tracked = m_Map.Set(user);
        m_Map.Release(ptr);
        TrackMapOverhead();
    }
    // The old size is taken off whether or not the new address could be entered, because the old
    // block is gone either way.
    Count(oldSize, -1);
    if (tracked)
        Count(size, 1);
    else
        LogEngineMessageFormat(kLogError, 0, __LINE__, "%s: no memory to track block %p; it cannot be freed",
                               GetName(), user);
    return user;
}

template <class BlockSource, bool kCountStats>
bool MappedHeapAllocator<BlockSource, kCountStats>::Contains(const void* ptr)
{
    if (ptr == nullptr)
        return false;
    if (m_Small.InSegment(ptr))
        return m_Small.IsLive(ptr);
    Mutex::AutoLock lock(m_Mutex);
    return m_Map.Test(ptr);
}

template <class BlockSource, bool kCountStats>
void MappedHeapAllocator<BlockSource, kCountStats>::AtForkPrepare()
{
    // The map's mutex is taken before the small-block heap's locks, and the parent and child
    // handlers go through them in the opposite order.
    m_Mutex.Lock();
    m_Small.AtForkPrepare();
}

template <class BlockSource, bool kCountStats>
void MappedHeapAllocator<BlockSource, kCountStats>::AtForkParent()
{
    m_Small.AtForkParent();
    m_Mutex.Unlock();
}

template <class BlockSource, bool kCountStats>
void MappedHeapAllocator<BlockSource, kCountStats>::AtForkChild()
{
    m_Small.AtForkChild();
    m_Mutex.ResetAfterFork();
}

template <class BlockSource, bool kCountStats>
void MappedHeapAllocator<BlockSource, kCountStats>::ThreadCleanup()
{
    m_Small.ReleaseThreadCache();
}

template <class BlockSource, bool kCountStats>
void MappedHeapAllocator<BlockSource, kCountStats>::FrameMaintenance(bool)
{
    m_Small.FoldThreadCounters();
}

// Without counters (kCountStats false) the base's counters, all 0, answer.
template <class BlockSource, bool kCountStats>
size_t MappedHeapAllocator<BlockSource, kCountStats>::GetAllocatedMemorySize() const
{
    if constexpr (!kCountStats)
        return BaseAllocator::GetAllocatedMemorySize();
    return static_cast<size_t>(m_Small.GetTotals().bytes);
}

template <class BlockSource, bool kCountStats>
size_t MappedHeapAllocator<BlockSource, kCountStats>::GetAllocatorSizeTotalUsed() const
{
    if constexpr (!kCountStats)
        return BaseAllocator::GetAllocatorSizeTotalUsed();
    // Totals are summed once for both terms. Three blocks holding 100 bytes together give 100 + 3
    // * 19 = 157, plus the map's tables.
    SmallBlockHeap::Totals totals = m_Small.GetTotals();
    return static_cast<size_t>(totals.bytes) + static_cast<size_t>(totals.blocks) * kBlockOverhead +
           m_BookKeepingMemoryUsage.load(std::memory_order_relaxed);
}

template <class BlockSource, bool kCountStats>
size_t MappedHeapAllocator<BlockSource, kCountStats>::GetReservedSizeTotal() const
{
    if constexpr (!kCountStats)
        return BaseAllocator::GetReservedSizeTotal();
    SmallBlockHeap::Totals totals = m_Small.GetTotals();
    return static_cast<size_t>(totals.bytes) + static_cast<size_t>(totals.blocks) * kBlockOverhead;
}

template <class BlockSource, bool kCountStats>
size_t MappedHeapAllocator<BlockSource, kCountStats>::GetPeakAllocatedMemorySize() const
{
    if constexpr (!kCountStats)
        return BaseAllocator::GetPeakAllocatedMemorySize();
    return static_cast<size_t>(m_Small.GetTotals().peakBytes);
}

template <class BlockSource, bool kCountStats>
uint32_t MappedHeapAllocator<BlockSource, kCountStats>::GetNumberOfAllocations() const
{
    if constexpr (!kCountStats)
        return BaseAllocator::GetNumberOfAllocations();
    return static_cast<uint32_t>(m_Small.GetTotals().blocks);
}

// The map's tables are kept in the base's overhead counter.
template <class BlockSource, bool kCountStats>
size_t MappedHeapAllocator<BlockSource, kCountStats>::GetBookKeepingMemoryUsage() const
{
    if constexpr (!kCountStats)
        return BaseAllocator::GetBookKeepingMemoryUsage();
    return static_cast<size_t>(m_Small.GetTotals().blocks) * kBlockOverhead +
           m_BookKeepingMemoryUsage.load(std::memory_order_relaxed);
}

template <class BlockSource, bool kCountStats>
size_t MappedHeapAllocator<BlockSource, kCountStats>::GetPtrSize(const void* ptr) const
{
    // Nothing checks the pointer here: the caller must already know that it is a live block of
    // this allocator.
    return AllocationHeader::GetSize(ptr);
}

template <class BlockSource, bool kCountStats>
void* MappedHeapAllocator<BlockSource, kCountStats>::GetAllocationHeader(const void* ptr) const
{
    return const_cast<void*>(ptr);
}

size_t IphoneNewLabelAllocator::GetMallocSize(const void* ptr)
{
    // Contains comes first because a foreign pointer has no header that could be read.
    return Contains(ptr) ? AllocationHeader::GetSize(ptr) : 0;
}

// The header declares these instantiations extern, so the member bodies are emitted here. Another
// block source or counter setting needs its own line, or its users do not link.
template class MappedHeapAllocator<LowLevelAllocator, true>;
template class MappedHeapAllocator<SystemBlockSource, false>;
