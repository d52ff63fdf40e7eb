#include "Runtime/Foundation/Memory/SmallBlockHeap.h"

#include <cstring>
#include <new>
#include <sys/mman.h>

#include "Runtime/Foundation/Memory/AllocationHeader.h"
#include "Runtime/Foundation/Memory/LowLevelAllocator.h"

#include "Runtime/Foundation/Memory/HeapPoisoning.h"

// Free slots, the header of every slot and the unrequested tail of live ones are poisoned, so that a use
// after free, before the block or past the requested size is reported although the slot never goes back to
// the C library.

namespace
{
constexpr size_t kSegmentSize = size_t(256) << 10;
// Free-slot bitmap of a segment: one bit per slot of the smallest class.
constexpr size_t kBitmapWords = 128;
// The segment's record (64 bytes) and its bitmap.
constexpr size_t kSegmentHeaderSize = 64 + kBitmapWords * 8;
// Address space reserved once for all segments [bytes]; where a limit on the address space refuses it, halves
// of it down to the smallest are tried, so that small blocks keep their own way (under valgrind, or a
// process started with `ulimit -v`).
constexpr size_t kReserveSize = size_t(64) << 30;
constexpr size_t kSmallestReserveSize = size_t(1) << 30;
// Pages are made writable in aligned steps of this many bytes, marked for huge pages: a scene's objects
// spread over hundreds of MB are then reached through a few hundred TLB entries instead of one per 4 KB,
// and a step costs one system call for eight segments. At most one step is writable and not handed out.
constexpr size_t kCommitStep = size_t(2) << 20;
static_assert(kCommitStep % kSegmentSize == 0);
constexpr size_t kSlotHeaderSize = SmallBlockHeap::kSlotHeaderSize;
constexpr uintptr_t kLiveKey = SmallBlockHeap::kLiveKey;
constexpr int kCacheSlots = SmallBlockHeap::kCacheSlots;
// Slots of one class in lists handed back at which they all go to their segments' bitmaps: only a mass of
// frees (a scene or a file's objects going) piles up that many; the steady traffic between threads and heap
// keeps moving whole lists.
constexpr uint32_t kSortSlots = 1024;

constexpr const uint32_t* kSlotSizes = SmallBlockSizeClasses::kSlotSizes;
static_assert((kSegmentSize - kSegmentHeaderSize) / kSlotSizes[0] <= kBitmapWords * 64);

inline int ClassOf(size_t size)
{
    return SmallBlockSizeClasses::ClassOf(size);
}

// Slots carved per refill and kept after a hand-back; a thread's list holds at most twice as many.
constexpr uint32_t BatchFor(uint32_t slotSize)
{
    uint32_t n = (32u << 10) / slotSize;
    return n < 8 ? 8 : (n > 64 ? 64 : n);
}

// The slots' own words (links, tags, list links) lie in poisoned memory.
inline uintptr_t LoadWord(uintptr_t at)
{
    return static_cast<uintptr_t>(HeapPoisoning::LoadWord64(reinterpret_cast<const void*>(at)));
}

inline void StoreWord(uintptr_t at, uintptr_t w)
{
    HeapPoisoning::StoreWord64(reinterpret_cast<void*>(at), static_cast<uint64_t>(w));
}

inline void* LoadLink(void* slot)
{
    return reinterpret_cast<void*>(LoadWord(reinterpret_cast<uintptr_t>(slot)));
}

inline void StoreLink(void* slot, void* next)
{
    StoreWord(reinterpret_cast<uintptr_t>(slot), reinterpret_cast<uintptr_t>(next));
}

// The first slot of a list handed back: the next such list and this one's length (addresses below 2^48).
inline void StoreListLink(void* slot, void* nextList, uint32_t count)
{
    StoreWord(reinterpret_cast<uintptr_t>(slot) + 8, reinterpret_cast<uintptr_t>(nextList) | uintptr_t(count)
                                                                                                 << 48);
}

inline void* LoadListLink(void* slot, uint32_t* count)
{
    uintptr_t w = LoadWord(reinterpret_cast<uintptr_t>(slot) + 8);
    *count = static_cast<uint32_t>(w >> 48);
    return reinterpret_cast<void*>(w & ((uintptr_t(1) << 48) - 1));
}

// The header word before the user bytes has the engine's one block-header format (size << 1, no padding:
// user bytes start 16-aligned), so every reader of block sizes serves these slots too.
inline void WriteSizeWord(uintptr_t slot, size_t size)
{
    AllocationHeader::WriteWord(
        reinterpret_cast<void*>(slot + kSlotHeaderSize - AllocationHeader::kHeaderSize),
        static_cast<uint32_t>(size << 1));
}

inline size_t ReadSize(uintptr_t slot)
{
    return AllocationHeader::GetSize(reinterpret_cast<const void*>(slot + kSlotHeaderSize));
}

// The reserved range and the segments handed out so far. Constant-initialised: usable from the first
// static constructor on.
std::mutex gArenaMutex;
std::atomic<uintptr_t> gArenaBase{0};
// End of the committed segments; nothing above it is ever read.
std::atomic<uintptr_t> gArenaCommitted{0};
// End of the writable pages: whole commit steps, at or above the committed end.
uintptr_t gArenaWritable = 0;
uintptr_t gArenaLimit = 0;
bool gArenaFailed = false;
SmallBlockSegment* gFreeSegments = nullptr;

// Guards the life of thread caches: making, evicting and retiring them, and a heap's destruction.
std::mutex gRegistryMutex;
std::atomic<uint64_t> gNextHeapKey{1};
} // namespace

struct SmallBlockSegment
{
    std::atomic<uint64_t> owner; // key of the heap, 0 while free
    uint32_t slotSize;
    int32_t sizeClass;
    // ceil(2^32 / slotSize): (offset * reciprocal) >> 32 is offset / slotSize for every offset in a segment.
    uint32_t reciprocal;
    // Slots sorted into freeBits and not taken since.
    uint32_t freeCount;
    uintptr_t carve;         // first slot never handed out
    SmallBlockSegment* next; // in the heap's list, or among the free segments
    // In the heap's list of its class's segments with sorted slots (freeCount > 0).
    SmallBlockSegment* nextPartial;
    // No word of freeBits below it has a bit set (kBitmapWords while freeCount is 0).
    uint32_t lowWord;
    // Under the heap's lock: bit i set when slot i is free and sorted here.
    uint64_t freeBits[kBitmapWords];
};
static_assert(sizeof(SmallBlockSegment) <= kSegmentHeaderSize);

namespace
{
thread_local bool tThreadExiting = false;

void FreeCacheRecord(SmallBlockThreadCache* cache)
{
    cache->~SmallBlockThreadCache();
    LowLevelAllocator::Free(cache);
}

// Hands the thread's lists and counters back when it ends; later frees and allocations of the thread go
// through the heaps' locks.
struct CacheRetirer
{
    bool armed = false;
    ~CacheRetirer()
    {
        tThreadExiting = true;
        std::lock_guard<std::mutex> registry(gRegistryMutex);
        for (SmallBlockThreadCache*& cache : tSmallBlockCaches)
        {
            if (cache == nullptr)
                continue;
            if (!cache->orphaned)
                cache->heap->ReturnCache(cache);
            FreeCacheRecord(cache);
            cache = nullptr;
        }
    }
};
thread_local CacheRetirer tRetirer;

bool ReserveArena()
{
    if (gArenaBase.load(std::memory_order_relaxed) != 0)
        return true;
    if (gArenaFailed)
        return false;
    size_t reserve = kReserveSize;
    void* range = MAP_FAILED;
    for (; reserve >= kSmallestReserveSize; reserve /= 2)
    {
        range = mmap(nullptr, reserve + kCommitStep, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                     -1, 0);
        if (range != MAP_FAILED)
            break;
    }
    if (range == MAP_FAILED)
    {
        gArenaFailed = true;
        return false;
    }
    uintptr_t base = (reinterpret_cast<uintptr_t>(range) + kCommitStep - 1) & ~(kCommitStep - 1);
    // Advice only: where the system has no huge pages the arena works with small ones.
    madvise(reinterpret_cast<void*>(base), reserve, MADV_HUGEPAGE);
    gArenaLimit = base + reserve;
    gArenaWritable = base;
    gArenaCommitted.store(base, std::memory_order_relaxed);
    gArenaBase.store(base, std::memory_order_release);
    return true;
}

// A committed, unowned segment; null when the reserved range is used up or cannot be had.
void* AcquireSegment()
{
    std::lock_guard<std::mutex> lock(gArenaMutex);
    if (SmallBlockSegment* segment = gFreeSegments)
    {
        gFreeSegments = segment->next;
        return segment;
    }
    if (!ReserveArena())
        return nullptr;
    uintptr_t at = gArenaCommitted.load(std::memory_order_relaxed);
    if (at >= gArenaLimit)
        return nullptr;
    if (at == gArenaWritable)
    {
        if (mprotect(reinterpret_cast<void*>(at), kCommitStep, PROT_READ | PROT_WRITE) != 0)
            return nullptr;
        gArenaWritable = at + kCommitStep;
    }
    gArenaCommitted.store(at + kSegmentSize, std::memory_order_release);
    return reinterpret_cast<void*>(at);
}
} // namespace

SmallBlockHeap::SmallBlockHeap(bool enabled)
    : m_Key(gNextHeapKey.fetch_add(1, std::memory_order_relaxed)), m_Enabled(enabled)
{
}

SmallBlockHeap::~SmallBlockHeap()
{
    std::lock_guard<std::mutex> registry(gRegistryMutex);
    std::lock_guard<std::mutex> lock(m_Mutex);
    int64_t live = m_Blocks;
    for (SmallBlockThreadCache* cache = m_Caches; cache != nullptr; cache = cache->next)
    {
        live += cache->blocks.load(std::memory_order_relaxed);
        cache->orphaned = true;
    }
    m_Caches = nullptr;
    if (live != 0 || m_Segments == nullptr)
        return;
    std::lock_guard<std::mutex> arena(gArenaMutex);
    while (SmallBlockSegment* segment = m_Segments)
    {
        m_Segments = segment->next;
        segment->owner.store(0, std::memory_order_relaxed);
        segment->next = gFreeSegments;
        gFreeSegments = segment;
    }
}

bool SmallBlockHeap::InSegment(const void* ptr) const
{
    uintptr_t p = reinterpret_cast<uintptr_t>(ptr);
    if (p < gArenaBase.load(std::memory_order_relaxed) ||
        p >= gArenaCommitted.load(std::memory_order_acquire))
        return false;
    const SmallBlockSegment* segment = reinterpret_cast<const SmallBlockSegment*>(p & ~(kSegmentSize - 1));
    return segment->owner.load(std::memory_order_relaxed) == m_Key;
}

bool SmallBlockHeap::IsLive(const void* ptr) const
{
    if (!InSegment(ptr))
        return false;
    uintptr_t p = reinterpret_cast<uintptr_t>(ptr);
    const SmallBlockSegment* segment = reinterpret_cast<const SmallBlockSegment*>(p & ~(kSegmentSize - 1));
    uintptr_t first = reinterpret_cast<uintptr_t>(segment) + kSegmentHeaderSize;
    uintptr_t slot = p - kSlotHeaderSize;
    if (slot < first || slot + segment->slotSize > reinterpret_cast<uintptr_t>(segment) + kSegmentSize)
        return false;
    const uint64_t offset = slot - first;
    const uint64_t index = (offset * segment->reciprocal) >> 32;
    return index * segment->slotSize == offset && LoadWord(slot) == (slot ^ kLiveKey);
}

SmallBlockThreadCache* SmallBlockHeap::CacheForThisThread()
{
    SmallBlockThreadCache* cache = tSmallBlockCaches[m_Key % kCacheSlots];
    if (__builtin_expect(cache != nullptr && cache->key == m_Key, 1))
        return cache;
    return MakeCache();
}

SmallBlockThreadCache* SmallBlockHeap::MakeCache()
{
    if (tThreadExiting)
        return nullptr;
    std::lock_guard<std::mutex> registry(gRegistryMutex);
    SmallBlockThreadCache*& slot = tSmallBlockCaches[m_Key % kCacheSlots];
    if (SmallBlockThreadCache* previous = slot)
    {
        // Another heap's lists had this place: they go back to that heap.
        if (!previous->orphaned)
            previous->heap->ReturnCache(previous);
        FreeCacheRecord(previous);
        slot = nullptr;
    }
    void* memory = LowLevelAllocator::Calloc(1, sizeof(SmallBlockThreadCache));
    if (memory == nullptr)
        return nullptr;
    SmallBlockThreadCache* cache = new (memory) SmallBlockThreadCache();
    cache->heap = this;
    cache->key = m_Key;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        cache->next = m_Caches;
        m_Caches = cache;
    }
    tRetirer.armed = true; // the first use registers the thread's clean-up
    slot = cache;
    return cache;
}

void SmallBlockHeap::ReturnCache(SmallBlockThreadCache* cache)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (int c = 0; c < kClassCount; ++c)
    {
        FreeList& list = cache->lists[c];
        if (list.count != 0)
            PutSlots(c, list.head, list.count);
        list = FreeList();
    }
    FoldLocked(cache);
    for (SmallBlockThreadCache** link = &m_Caches; *link != nullptr; link = &(*link)->next)
    {
        if (*link == cache)
        {
            *link = cache->next;
            break;
        }
    }
}

void SmallBlockHeap::UpdatePeakLocked()
{
    // Every thread's bytes stayed at or below its high mark since its last fold, so this bounds every total
    // reached since; with one thread it is that total exactly.
    int64_t candidate = m_Bytes;
    for (SmallBlockThreadCache* cache = m_Caches; cache != nullptr; cache = cache->next)
        candidate += cache->high.load(std::memory_order_relaxed);
    if (candidate > m_PeakBytes)
        m_PeakBytes = candidate;
}

void SmallBlockHeap::FoldLocked(SmallBlockThreadCache* cache)
{
    UpdatePeakLocked();
    m_Bytes += cache->bytes.load(std::memory_order_relaxed);
    m_Blocks += cache->blocks.load(std::memory_order_relaxed);
    cache->bytes.store(0, std::memory_order_relaxed);
    cache->blocks.store(0, std::memory_order_relaxed);
    cache->high.store(0, std::memory_order_relaxed);
}

uint32_t SmallBlockHeap::TakeSlots(int c, uint32_t count, void** head)
{
    const uint32_t slotSize = kSlotSizes[c];
    uint32_t taken = 0;
    // Lists are built head first in ascending addresses, so a run of allocations walks memory forwards.
    void* first = nullptr;
    void* last = nullptr;
    auto append = [&](void* slot)
    {
        if (last == nullptr)
            first = slot;
        else
            StoreLink(last, slot);
        last = slot;
        ++taken;
    };
    // Slots sorted into the bitmaps come first: a segment's lowest ones first, all of a segment before the
    // next.
    while (taken < count && m_Partial[c] != nullptr)
    {
        SmallBlockSegment* segment = m_Partial[c];
        const uintptr_t base = reinterpret_cast<uintptr_t>(segment) + kSegmentHeaderSize;
        uint32_t w = segment->lowWord;
        while (taken < count && segment->freeCount != 0)
        {
            uint64_t bits = segment->freeBits[w];
            if (bits == 0)
            {
                ++w;
                continue;
            }
            while (bits != 0 && taken < count)
            {
                const uint32_t bit = static_cast<uint32_t>(__builtin_ctzll(bits));
                bits &= bits - 1;
                append(reinterpret_cast<void*>(base + (uintptr_t(w) * 64 + bit) * slotSize));
                --segment->freeCount;
            }
            segment->freeBits[w] = bits;
        }
        segment->lowWord = w;
        if (segment->freeCount == 0)
        {
            m_Partial[c] = segment->nextPartial;
            segment->nextPartial = nullptr;
            segment->lowWord = kBitmapWords;
        }
    }
    // A short list of sorted slots is enough: new slots only when nothing handed back is left.
    if (taken != 0)
    {
        StoreLink(last, nullptr);
        *head = first;
        return taken;
    }
    if (void* list = m_Central[c])
    {
        uint32_t length;
        m_Central[c] = LoadListLink(list, &length);
        m_CentralSlots[c] -= length;
        *head = list;
        return length;
    }
    while (taken < count)
    {
        SmallBlockSegment* segment = m_Carving[c];
        uintptr_t end = reinterpret_cast<uintptr_t>(segment) + kSegmentSize;
        if (segment == nullptr || segment->carve + slotSize > end)
        {
            void* memory = AcquireSegment();
            if (memory == nullptr)
                break;
            // The record is the heap's; the slots stay poisoned until handed out.
            HeapPoisoning::Unpoison(memory, kSegmentHeaderSize);
            HeapPoisoning::Poison(static_cast<char*>(memory) + kSegmentHeaderSize, kSegmentSize - kSegmentHeaderSize);
            segment = static_cast<SmallBlockSegment*>(memory);
            segment->slotSize = slotSize;
            segment->sizeClass = c;
            segment->reciprocal = static_cast<uint32_t>(((uint64_t(1) << 32) + slotSize - 1) / slotSize);
            segment->freeCount = 0;
            segment->carve = reinterpret_cast<uintptr_t>(segment) + kSegmentHeaderSize;
            segment->next = m_Segments;
            segment->nextPartial = nullptr;
            segment->lowWord = kBitmapWords;
            std::memset(segment->freeBits, 0, sizeof(segment->freeBits));
            segment->owner.store(m_Key, std::memory_order_release);
            m_Segments = segment;
            m_Carving[c] = segment;
            end = reinterpret_cast<uintptr_t>(segment) + kSegmentSize;
        }
        while (taken < count && segment->carve + slotSize <= end)
        {
            void* slot = reinterpret_cast<void*>(segment->carve);
            segment->carve += slotSize;
            append(slot);
        }
    }
    if (last != nullptr)
        StoreLink(last, nullptr);
    *head = first;
    return taken;
}

void SmallBlockHeap::PutSlots(int c, void* head, uint32_t count)
{
    StoreListLink(head, m_Central[c], count);
    m_Central[c] = head;
    m_CentralSlots[c] += count;
    if (m_CentralSlots[c] >= kSortSlots)
        SortCentralLocked(c);
}

void SmallBlockHeap::SortCentralLocked(int c)
{
    void* list = m_Central[c];
    while (list != nullptr)
    {
        uint32_t length;
        void* nextList = LoadListLink(list, &length);
        void* slot = list;
        for (uint32_t i = 0; i < length; ++i)
        {
            void* next = LoadLink(slot);
            const uintptr_t s = reinterpret_cast<uintptr_t>(slot);
            SmallBlockSegment* segment = reinterpret_cast<SmallBlockSegment*>(s & ~(kSegmentSize - 1));
            const uint64_t offset = s - (reinterpret_cast<uintptr_t>(segment) + kSegmentHeaderSize);
            const uint32_t index = static_cast<uint32_t>((offset * segment->reciprocal) >> 32);
            const uint32_t w = index >> 6;
            segment->freeBits[w] |= uint64_t(1) << (index & 63);
            if (w < segment->lowWord)
                segment->lowWord = w;
            if (segment->freeCount++ == 0)
            {
                segment->nextPartial = m_Partial[c];
                m_Partial[c] = segment;
            }
            slot = next;
        }
        list = nextList;
    }
    m_Central[c] = nullptr;
    m_CentralSlots[c] = 0;
}

void* SmallBlockHeap::AllocateUncached(int c, size_t size)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    void* slot = nullptr;
    uint32_t taken = TakeSlots(c, 1, &slot);
    if (taken == 0)
        return nullptr;
    if (taken > 1)
        PutSlots(c, LoadLink(slot), taken - 1);
    m_Bytes += static_cast<int64_t>(size);
    m_Blocks += 1;
    UpdatePeakLocked();
    uintptr_t s = reinterpret_cast<uintptr_t>(slot);
    StoreWord(s, s ^ kLiveKey);
    WriteSizeWord(s, size);
    HeapPoisoning::Unpoison(reinterpret_cast<void*>(s + kSlotHeaderSize), size);
    return reinterpret_cast<void*>(s + kSlotHeaderSize);
}

void SmallBlockHeap::FreeUncached(int c, void* slot, size_t size)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    StoreLink(slot, nullptr);
    PutSlots(c, slot, 1);
    m_Bytes -= static_cast<int64_t>(size);
    m_Blocks -= 1;
}

void* SmallBlockHeap::Allocate(size_t size, size_t alignment)
{
    if (!m_Enabled || !Serves(size, alignment))
        return nullptr;
    const int c = ClassOf(size);
    SmallBlockThreadCache* cache = CacheForThisThread();
    if (cache == nullptr)
        return AllocateUncached(c, size);
    FreeList& list = cache->lists[c];
    if (__builtin_expect(list.head == nullptr, 0))
        return AllocateRefill(cache, c, size);
    return TakeFromList(cache, list, size);
}

void* SmallBlockHeap::AllocateRefill(SmallBlockThreadCache* cache, int c, size_t size)
{
    FreeList& list = cache->lists[c];
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        uint32_t taken = TakeSlots(c, BatchFor(kSlotSizes[c]), &list.head);
        FoldLocked(cache);
        if (taken == 0)
            return nullptr;
        list.count = taken;
    }
    return TakeFromList(cache, list, size);
}

bool SmallBlockHeap::TryFree(void* ptr, size_t* freedSize)
{
    if (!IsLive(ptr))
        return false;
    uintptr_t s = reinterpret_cast<uintptr_t>(ptr) - kSlotHeaderSize;
    const SmallBlockSegment* segment = reinterpret_cast<const SmallBlockSegment*>(s & ~(kSegmentSize - 1));
    const int c = segment->sizeClass;
    const size_t size = ReadSize(s);
    *freedSize = size;
    HeapPoisoning::Poison(ptr, segment->slotSize - kSlotHeaderSize);
    void* slot = reinterpret_cast<void*>(s);
    SmallBlockThreadCache* cache = CacheForThisThread();
    if (cache == nullptr)
    {
        FreeUncached(c, slot, size);
        return true;
    }
    FreeList& list = cache->lists[c];
    StoreLink(slot, list.head);
    list.head = slot;
    list.count += 1;
    cache->Count(-static_cast<int64_t>(size), -1);
    const uint32_t batch = BatchFor(kSlotSizes[c]);
    if (__builtin_expect(list.count > 2 * batch, 0))
    {
        // The most recently freed slots (still warm) go back as one list; the older `batch` stay.
        const uint32_t give = list.count - batch;
        void* giveHead = list.head;
        void* giveLast = giveHead;
        for (uint32_t i = 1; i < give; ++i)
            giveLast = LoadLink(giveLast);
        list.head = LoadLink(giveLast);
        list.count = batch;
        StoreLink(giveLast, nullptr);
        std::lock_guard<std::mutex> lock(m_Mutex);
        PutSlots(c, giveHead, give);
        FoldLocked(cache);
    }
    return true;
}

bool SmallBlockHeap::ResizeInPlace(void* ptr, size_t size, size_t alignment)
{
    if (!Serves(size, alignment) || !IsLive(ptr))
        return false;
    uintptr_t s = reinterpret_cast<uintptr_t>(ptr) - kSlotHeaderSize;
    const SmallBlockSegment* segment = reinterpret_cast<const SmallBlockSegment*>(s & ~(kSegmentSize - 1));
    if (ClassOf(size) != segment->sizeClass)
        return false;
    const size_t oldSize = ReadSize(s);
    HeapPoisoning::Unpoison(ptr, size);
    HeapPoisoning::Poison(static_cast<char*>(ptr) + size, segment->slotSize - kSlotHeaderSize - size);
    WriteSizeWord(s, size);
    Count(static_cast<int64_t>(size) - static_cast<int64_t>(oldSize), 0);
    return true;
}

void SmallBlockHeap::Count(int64_t bytes, int64_t blocks)
{
    if (SmallBlockThreadCache* cache = m_Enabled ? CacheForThisThread() : nullptr)
    {
        cache->Count(bytes, blocks);
        return;
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Bytes += bytes;
    m_Blocks += blocks;
    UpdatePeakLocked();
}

SmallBlockHeap::Totals SmallBlockHeap::GetTotals()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    UpdatePeakLocked();
    Totals totals{m_Bytes, m_Blocks, m_PeakBytes};
    for (SmallBlockThreadCache* cache = m_Caches; cache != nullptr; cache = cache->next)
    {
        totals.bytes += cache->bytes.load(std::memory_order_relaxed);
        totals.blocks += cache->blocks.load(std::memory_order_relaxed);
    }
    return totals;
}

void SmallBlockHeap::ReleaseThreadCache()
{
    if (!m_Enabled)
        return;
    std::lock_guard<std::mutex> registry(gRegistryMutex);
    SmallBlockThreadCache*& slot = tSmallBlockCaches[m_Key % kCacheSlots];
    if (slot == nullptr || slot->key != m_Key)
        return;
    if (!slot->orphaned)
        ReturnCache(slot);
    FreeCacheRecord(slot);
    slot = nullptr;
}

void SmallBlockHeap::FoldThreadCounters()
{
    SmallBlockThreadCache* cache = tSmallBlockCaches[m_Key % kCacheSlots];
    if (cache == nullptr || cache->key != m_Key)
        return;
    std::lock_guard<std::mutex> lock(m_Mutex);
    FoldLocked(cache);
}

void SmallBlockHeap::LockRegistryForFork()
{
    gRegistryMutex.lock();
}

void SmallBlockHeap::UnlockRegistryAfterFork()
{
    gRegistryMutex.unlock();
}

void SmallBlockHeap::LockArenaForFork()
{
    gArenaMutex.lock();
}

void SmallBlockHeap::UnlockArenaAfterFork()
{
    gArenaMutex.unlock();
}
