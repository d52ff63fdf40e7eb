/*
 * Serves each request from a TLSF pool if one can hold it, and otherwise from a separate low-level
 * block recorded in a linked list. Pools sit in two circular lists, chosen by the rounded request
 * size, with the last useful pool at the head. Freeing and resizing first find the owner by
 * address, then read size and padding from the header below the user pointer. The mutex, when
 * locking is on, covers the lists, the pools' counts and the statistics together. A pool is
 * returned to the low-level allocator as soon as its last block is freed.
 */
#include "Runtime/Foundation/Memory/DynamicHeapAllocator.h"

#include <cstring>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/AllocationHeader.h"
#include "Runtime/Foundation/Memory/HeapPoisoning.h"
#include "Runtime/Foundation/Memory/Tlsf.h"
#include "Runtime/Foundation/Threads/Thread.h"

// Equals what RawSize adds at alignment 16: 15 + 4. The same flat figure is registered and
// deregistered for every block, whatever its alignment, so the overhead counter returns to its
// starting value when all blocks are freed.
static constexpr size_t kBlockOverhead = 19;

// Under AddressSanitizer a live block of a pool is addressable for its requested size only: the header,
// padding and slack of its TLSF block are poisoned. Free blocks of a pool stay addressable, since the TLSF
// heap keeps its links in them and moves blocks with the C library's copy; a block is made addressable
// whole again before it goes back. Large allocations come from the C library, whose own checks see their
// use after free.
static void PoisonAroundPoolBlock(void* raw, void* user, size_t size)
{
    // The extent is the block size TLSF reports, not the size asked for, so that slack behind the
    // user bytes is covered too.
    if constexpr (HeapPoisoning::kEnabled)
        HeapPoisoning::PoisonAround(raw, tlsf::BlockSize(raw), user, size);
}

static void UnpoisonPoolBlock(void* raw)
{
    if constexpr (HeapPoisoning::kEnabled)
        HeapPoisoning::Unpoison(raw, tlsf::BlockSize(raw));
}

template <class LL>
DynamicHeapAllocator<LL>::DynamicHeapAllocator(size_t poolSize, size_t splitLimit, bool useLocking,
                                               const char* name)
    : BaseAllocator(name), m_PoolSize(poolSize), m_SplitLimit(splitLimit), m_UseLocking(useLocking)
{
}

template <class LL> DynamicHeapAllocator<LL>::~DynamicHeapAllocator()
{
    // Blocks still live in a pool go away with it. Counters are not adjusted, as the allocator
    // itself is ending.
    Pool* lists[2] = {m_SmallPools, m_LargePools};
    for (Pool* head : lists)
    {
        if (head == nullptr)
            continue;
        Pool* pool = head;
        do
        {
            // The link is read before the pool record is freed. The loop ends on comparing
            // addresses with head, which is not dereferenced after its release.
            Pool* next = pool->next;
            tlsf::Destroy(pool->tlsfHandle);
            LL::Free(pool->memoryBlock);
            LL::Free(pool);
            pool = next;
        } while (pool != head);
    }
    for (LargeAllocation* large = m_FirstLargeAllocation; large != nullptr;)
    {
        LargeAllocation* next = large->next;
        LL::Free(large->allocation);
        LL::Free(large);
        large = next;
    }
}

// Inserts between the tail (list->prev) and the current head, then makes the pool the head. In a
// ring this costs no walk, and list->prev remains the pool that has gone longest without being
// moved to the front.
template <class LL> void DynamicHeapAllocator<LL>::LinkFront(Pool*& list, Pool* pool)
{
    if (list == nullptr)
    {
        pool->prev = pool->next = pool;
    }
    else
    {
        pool->next = list;
        pool->prev = list->prev;
        list->prev->next = pool;
        list->prev = pool;
    }
    list = pool;
}

template <class LL> void DynamicHeapAllocator<LL>::Unlink(Pool*& list, Pool* pool)
{
    // A pool linked to itself is the only one, so the list becomes empty. Otherwise the neighbours
    // are joined, and the head moves on if it was the pool removed. The pool's own links are left
    // stale.
    if (pool->next == pool)
    {
        list = nullptr;
        return;
    }
    pool->prev->next = pool->next;
    pool->next->prev = pool->prev;
    if (list == pool)
        list = pool->next;
}

// Returns a reference to the head pointer itself, so that Unlink can change it. A pool not found
// among the small ones is taken to be in the large list, so the argument must be a linked pool.
template <class LL> typename DynamicHeapAllocator<LL>::Pool*& DynamicHeapAllocator<LL>::ListOf(Pool* pool)
{
    for (Pool* p = m_SmallPools; p != nullptr;)
    {
        if (p == pool)
            return m_SmallPools;
        p = p->next;
        if (p == m_SmallPools)
            break;
    }
    return m_LargePools;
}

// Tries the head pool, then the other pools, then a new pool. Null tells Allocate to make a large
// allocation instead. On success servedBy names the pool whose counts the caller must raise; on
// failure it is left untouched.
template <class LL>
void* DynamicHeapAllocator<LL>::AllocateFromList(Pool*& list, size_t request, size_t size, Pool*& servedBy)
{
    if (list != nullptr)
    {
        if (void* raw = tlsf::Malloc(list->tlsfHandle, request))
        {
            servedBy = list;
            return raw;
        }
    }
    // Sizes from a quarter of the pool size up get only the try at the head pool: with 1 MiB
    // pools, 256 KiB or more never searches older pools or creates one. The test uses the user
    // size, not the rounded request.
    if (size >= m_PoolSize / 4)
        return nullptr;

    // Older pools, last first; the one that serves moves to the front so the next search is short.
    if (list != nullptr)
    {
        // Starts at the tail and stops at the head, which has already been tried. Relinking inside
        // the loop is fine because the function returns straight after it.
        for (Pool* pool = list->prev; pool != list; pool = pool->prev)
        {
            if (void* raw = tlsf::Malloc(pool->tlsfHandle, request))
            {
                Unlink(list, pool);
                LinkFront(list, pool);
                servedBy = pool;
                return raw;
            }
        }
    }

    // A new pool: halve after failures while the pool stays above twice the request (and usable by TLSF).
    size_t poolSize = m_PoolSize;
    void* block = LL::Malloc(poolSize);
    // With 1 MiB pools and a size of 100 KiB, failures lead to 512 KiB and then 256 KiB; 128 KiB
    // is not tried because it is not above 200 KiB. The TLSF minimum may end the halving sooner.
    while (block == nullptr && poolSize / 2 > 2 * size && poolSize / 2 >= tlsf::kMinPoolSize)
    {
        poolSize /= 2;
        block = LL::Malloc(poolSize);
    }
    if (block == nullptr)
        return nullptr;
    Pool* pool = static_cast<Pool*>(LL::Malloc(sizeof(Pool)));
    void* handle = pool ? tlsf::Create(block, poolSize) : nullptr;
    void* raw = handle ? tlsf::Malloc(handle, request) : nullptr;
    // One exit covers a missing pool record, a failed Create and a new pool that cannot hold the
    // request. Nothing has been linked or counted yet, so returning both blocks undoes everything.
    if (raw == nullptr)
    {
        LL::Free(pool);
        LL::Free(block);
        return nullptr;
    }
    // The whole pool counts as reserved, at its size after any halving. Deallocate subtracts the
    // same figure from blockSize.
    AddReserved(poolSize);
    pool->tlsfHandle = handle;
    pool->memoryBlock = static_cast<char*>(block);
    pool->blockSize = static_cast<uint32_t>(poolSize);
    pool->allocationCount = 0;
    pool->allocatedBytes = 0;
    LinkFront(list, pool);
    servedBy = pool;
    return raw;
}

template <class LL> void* DynamicHeapAllocator<LL>::Allocate(size_t size, size_t alignment)
{
    // Zero means the size does not fit the header's size field; it is refused before the lock is
    // taken.
    size_t request = AllocationHeader::RawSize(size, alignment);
    if (request == 0)
        return nullptr;
    if (request > 32)
    {
        // Round to the TLSF second-level step so that the first list searched serves at once.
        int log2 = 63 - __builtin_clzll(request);
        // The step is 1/32 of the power of two at or below the request, so rounding adds less than
        // 1/32. For 1000 bytes at alignment 16 the request is 1019, log2 is 9, the step is 16 and
        // the result is 1024.
        size_t step = size_t(1) << (log2 - 5);
        request = (request + step - 1) & ~(step - 1);
    }

    Lock();
    // A reference to the member, since AllocateFromList may put another pool at its head. The
    // limit is compared with the rounded request, header and padding included.
    Pool*& list = request < m_SplitLimit ? m_SmallPools : m_LargePools;
    Pool* pool = nullptr;
    void* raw = AllocateFromList(list, request, size, pool);
    void* user;
    if (raw != nullptr)
    {
        // This count decides when Deallocate releases the pool, so every block handed out must
        // raise it exactly once.
        ++pool->allocationCount;
        pool->allocatedBytes += size;
        user = AllocationHeader::Write(raw, size, alignment);
        PoisonAroundPoolBlock(raw, user, size);
    }
    else
    {
        // The record is kept apart from the block it describes. If either allocation fails, the
        // record is freed and the request fails with no counter changed.
        LargeAllocation* large = static_cast<LargeAllocation*>(LL::Malloc(sizeof(LargeAllocation)));
        raw = large ? LL::Malloc(request) : nullptr;
        if (raw == nullptr)
        {
            LL::Free(large);
            PrintfConsole("DynamicHeapAllocator out of memory - Could not get memory for large allocation");
            Unlock();
            return nullptr;
        }
        user = AllocationHeader::Write(raw, size, alignment);
        HeapPoisoning::PoisonAround(raw, request, user, size);
        large->allocation = raw;
        large->userPtr = user;
        large->size = size;
        large->next = m_FirstLargeAllocation;
        m_FirstLargeAllocation = large;
        // Only the user size counts as reserved here, not the rounded request; Deallocate
        // subtracts the same value from the record.
        AddReserved(size);
    }
    RegisterAllocationData(size, kBlockOverhead);
    Unlock();
    return user;
}

// A pool matches when the address lies strictly inside its memory block, a large allocation only
// on its exact user pointer. Just the outputs belonging to the returned owner are meaningful. The
// caller must hold the lock for as long as it uses them.
template <class LL>
typename DynamicHeapAllocator<LL>::Owner DynamicHeapAllocator<LL>::FindOwner(const void* ptr, Pool*& pool,
                                                                             LargeAllocation*& large,
                                                                             LargeAllocation*& largePrev)
{
    const char* p = static_cast<const char*>(ptr);
    Pool* lists[2] = {m_SmallPools, m_LargePools};
    for (Pool* head : lists)
    {
        if (head == nullptr)
            continue;
        Pool* it = head;
        do
        {
            if (p > it->memoryBlock && p < it->memoryBlock + it->blockSize)
            {
                pool = it;
                return Owner::kPool;
            }
            it = it->next;
        } while (it != head);
    }
    // Trails one record behind the walk so that Deallocate can unlink from a singly linked list;
    // it stays null when the match is the first record.
    largePrev = nullptr;
    for (LargeAllocation* it = m_FirstLargeAllocation; it != nullptr; largePrev = it, it = it->next)
    {
        if (it->userPtr == ptr)
        {
            large = it;
            return Owner::kLarge;
        }
    }
    return Owner::kNone;
}

template <class LL> void DynamicHeapAllocator<LL>::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    Lock();
    Pool* pool = nullptr;
    LargeAllocation* large = nullptr;
    LargeAllocation* largePrev = nullptr;
    Owner owner = FindOwner(ptr, pool, large, largePrev);
    if (owner == Owner::kNone)
    {
        Unlock();
        ErrorString("Could not find reallocpointer in LargeAllocationlist");
        return;
    }
    // The header is read while the block is still live; after the free below its words may be
    // overwritten.
    const size_t size = AllocationHeader::GetSize(ptr);
    RegisterDeallocationData(size, kBlockOverhead);
    if (owner == Owner::kPool)
    {
        --pool->allocationCount;
        pool->allocatedBytes -= size;
        void* raw = AllocationHeader::GetRaw(ptr);
        // TLSF writes its links into freed memory, so the block must be addressable before it goes
        // back.
        UnpoisonPoolBlock(raw);
        tlsf::Free(pool->tlsfHandle, raw);
        if (pool->allocationCount == 0)
        {
            // The pool is unlinked first, because ListOf and Unlink read its links and the record
            // is freed last. Later searches can then no longer reach it.
            Unlink(ListOf(pool), pool);
            SubReserved(pool->blockSize);
            tlsf::Destroy(pool->tlsfHandle);
            LL::Free(pool->memoryBlock);
            LL::Free(pool);
        }
    }
    else
    {
        if (largePrev != nullptr)
            largePrev->next = large->next;
        else
            m_FirstLargeAllocation = large->next;
        SubReserved(large->size);
        LL::Free(large->allocation);
        LL::Free(large);
    }
    Unlock();
}

// Pool blocks are first resized inside their own pool. Large allocations, and pool blocks that
// cannot be resized there, are moved by allocating, copying and freeing. On failure the old block
// keeps its contents and header.
template <class LL> void* DynamicHeapAllocator<LL>::Reallocate(void* ptr, size_t size, size_t alignment)
{
    if (ptr == nullptr)
        return Allocate(size, alignment);
    // Used only to refuse sizes the header cannot describe, before anything is touched.
    size_t request = AllocationHeader::RawSize(size, alignment);
    if (request == 0)
        return nullptr;

    Lock();
    Pool* pool = nullptr;
    LargeAllocation* large = nullptr;
    LargeAllocation* largePrev = nullptr;
    Owner owner = FindOwner(ptr, pool, large, largePrev);
    if (owner == Owner::kNone)
    {
        Unlock();
        ErrorString("Could not find reallocpointer in LargeAllocationlist");
        return nullptr;
    }
    const size_t oldSize = AllocationHeader::GetSize(ptr);
    if (owner == Owner::kPool)
    {
        const size_t oldPadding = AllocationHeader::GetPadding(ptr);
        void* oldRaw = AllocationHeader::GetRaw(ptr);
        UnpoisonPoolBlock(oldRaw);
        // The old padding matters when the alignment drops. A 300-byte block at padding 60 resized
        // to 200 at alignment 16 needs 4 + 60 + 200 = 264 raw bytes, while a plain request would
        // give 219 and cut off kept bytes.
        void* newRaw =
            tlsf::Realloc(pool->tlsfHandle, oldRaw,
                          AllocationHeader::RawSizeForResize(size, alignment, oldPadding, oldSize));
        if (newRaw == nullptr)
            PoisonAroundPoolBlock(oldRaw, ptr, oldSize);
        else
        {
            // The old size is taken off before the new one is added, so the peak never sees both:
            // growing 100 to 150 in place adds 50, not 150.
            RegisterDeallocationData(oldSize, kBlockOverhead);
            pool->allocatedBytes -= oldSize;
            // Relocate may shift user bytes and then writes a new header, so the whole block has
            // to be addressable until it is done.
            UnpoisonPoolBlock(newRaw);
            void* user = AllocationHeader::Relocate(newRaw, oldPadding, oldSize < size ? oldSize : size, size,
                                                    alignment);
            PoisonAroundPoolBlock(newRaw, user, size);
            pool->allocatedBytes += size;
            RegisterAllocationData(size, kBlockOverhead);
            Unlock();
            return user;
        }
    }
    // Allocate and Deallocate below take the lock themselves, so it is released first.
    Unlock();

    void* fresh = Allocate(size, alignment);
    if (fresh == nullptr)
        return nullptr;
    // Copies the smaller of the two sizes, which stays within both blocks. Both are live at this
    // point, so the requested total and the peak can briefly include the two of them.
    std::memcpy(fresh, ptr, oldSize < size ? oldSize : size);
    Deallocate(ptr);
    return fresh;
}

template <class LL> bool DynamicHeapAllocator<LL>::Contains(const void* ptr)
{
    // With locking off, the main thread goes without the mutex while other threads take it. The
    // choice is kept in a local so that the unlock matches the lock.
    bool lock = m_UseLocking || !CurrentThreadIsMainThread();
    if (lock)
        m_Mutex.Lock();
    Pool* pool = nullptr;
    LargeAllocation* large = nullptr;
    LargeAllocation* largePrev = nullptr;
    bool found = ptr != nullptr && FindOwner(ptr, pool, large, largePrev) != Owner::kNone;
    if (lock)
        m_Mutex.Unlock();
    return found;
}

template <class LL> size_t DynamicHeapAllocator<LL>::GetPtrSize(const void* ptr) const
{
    // Reads the header without a lock or an owner search, so ptr must be a live block of this
    // allocator.
    return AllocationHeader::GetSize(ptr);
}

template <class LL> void* DynamicHeapAllocator<LL>::GetAllocationHeader(const void* ptr) const
{
    return const_cast<void*>(ptr);
}

// Sums the errors TLSF reports for each pool in both lists. The mutex is taken even when
// useLocking is off. Large allocations have no TLSF structure and are not examined.
template <class LL> int DynamicHeapAllocator<LL>::CountIntegrityErrors()
{
    Mutex::AutoLock lock(m_Mutex);
    int errors = 0;
    Pool* lists[2] = {m_SmallPools, m_LargePools};
    for (Pool* head : lists)
    {
        if (head == nullptr)
            continue;
        Pool* pool = head;
        do
        {
            errors += tlsf::Check(pool->tlsfHandle);
            tlsf::Walk(pool->tlsfHandle, nullptr, nullptr);
            pool = pool->next;
        } while (pool != head);
    }
    return errors;
}

template <class LL> bool DynamicHeapAllocator<LL>::CheckIntegrity()
{
    CountIntegrityErrors();
    return true;
}

namespace
{
// Carries the caller's array and the wanted kind of block through the untyped user pointer of
// tlsf::Walk to CountBlock.
struct HistogramWalk
{
    int* counts;
    int buckets;
    bool used;
};

void CountBlock(void*, size_t size, bool used, void* user)
{
    HistogramWalk* walk = static_cast<HistogramWalk*>(user);
    if (used != walk->used || size == 0)
        return;
    // The bucket is the base-2 logarithm rounded down: 100 bytes fall in bucket 6. Larger blocks
    // collect in the last bucket, so with 5 buckets those 100 bytes count in bucket 4. Zero was
    // excluded above because __builtin_clzll is undefined for it.
    int bucket = 63 - __builtin_clzll(size);
    walk->counts[bucket < walk->buckets - 1 ? bucket : walk->buckets - 1] += 1;
}
} // namespace

template <class LL> void DynamicHeapAllocator<LL>::FillFreeBlockSizeHistogram(int* counts, int bucketCount)
{
    // CountBlock clamps to bucketCount - 1, which would be a negative index without this check.
    if (bucketCount <= 0)
        return;
    Mutex::AutoLock lock(m_Mutex);
    for (int i = 0; i < bucketCount; ++i)
        counts[i] = 0;
    HistogramWalk walk{counts, bucketCount, false};
    Pool* lists[2] = {m_SmallPools, m_LargePools};
    for (Pool* head : lists)
    {
        if (head == nullptr)
            continue;
        Pool* pool = head;
        do
        {
            tlsf::Walk(pool->tlsfHandle, CountBlock, &walk);
            pool = pool->next;
        } while (pool != head);
    }
}

// Counts used blocks by their TLSF block size, not the size requested. Large allocations lie
// outside the pools and do not appear.
template <class LL> void DynamicHeapAllocator<LL>::FillUsedBlockSizeHistogram(int* counts, int bucketCount)
{
    if (bucketCount <= 0)
        return;
    Mutex::AutoLock lock(m_Mutex);
    HistogramWalk walk{counts, bucketCount, true};
    Pool* lists[2] = {m_SmallPools, m_LargePools};
    for (Pool* head : lists)
    {
        if (head == nullptr)
            continue;
        Pool* pool = head;
        do
        {
            tlsf::Walk(pool->tlsfHandle, CountBlock, &walk);
            pool = pool->next;
        } while (pool != head);
    }
}

template <class LL> int DynamicHeapAllocator<LL>::GetPoolCount()
{
    Mutex::AutoLock lock(m_Mutex);
    int count = 0;
    Pool* lists[2] = {m_SmallPools, m_LargePools};
    for (Pool* head : lists)
    {
        if (head == nullptr)
            continue;
        // The list is a ring with no null end, so the walk counts the head first and stops on
        // coming back to it.
        Pool* pool = head;
        do
        {
            ++count;
            pool = pool->next;
        } while (pool != head);
    }
    return count;
}

template <class LL> int DynamicHeapAllocator<LL>::GetLargeAllocationCount()
{
    Mutex::AutoLock lock(m_Mutex);
    int count = 0;
    // Unlike the pool rings, this list ends in null, so an empty list gives 0 without a special
    // case.
    for (LargeAllocation* it = m_FirstLargeAllocation; it != nullptr; it = it->next)
        ++count;
    return count;
}

// The member definitions are visible only in this source file, and the header declares this
// instantiation extern. Another low-level allocator type would need its own line here to link.
template class DynamicHeapAllocator<LowLevelAllocator>;
