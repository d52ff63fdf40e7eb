#pragma once

// Small blocks of a heap allocator served from per-thread free lists. Requests of up to kMaxSize bytes at
// alignment 16 take a slot of a size class; slots are carved from 256 KiB segments of one reserved address
// range, so whether a pointer is one of a heap's blocks is a range test, a look at its segment's header and a
// check of the slot's tag, without a lock or a map.
//
// Slot layout (16-aligned): 8 bytes of link (the next free slot) or, while the block is live, the tag
// (slot address ^ kLiveKey); 4 unused bytes; the allocation header word (size << 1, no padding); the user
// bytes. The user pointer is slot + 16, so blocks carry the same header as the heap's other blocks.
//
// Each thread keeps, per heap, a free list per size class and its own counters (bytes and blocks it made
// minus those it freed, and their high mark). The heap's lock is taken only to refill an empty list, to hand
// back an overfull one (which is where frees of other threads' blocks end up), and by queries, which add the
// counters of every thread to those that finished threads and lists handed back left behind, so they are
// exact. Lists handed back are kept whole; when a mass of frees piles up many of them for one size class
// they are sorted into their segments' free bitmaps, and refills take those a segment at a time in ascending
// addresses, so blocks of one size made in a row after it lie in address order however scattered the frees
// were. In a free slot that starts a list handed back, bytes 8 to 15 link to the next such list and hold its
// length.
//
// Under AddressSanitizer a live slot is addressable for its requested size only, its 16 bytes of header and
// the class's slack poisoned; a free slot is poisoned whole. The heap's links, tags and header words are
// read and written through HeapPoisoning's bookkeeping accessors.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "Runtime/Foundation/Memory/AllocationHeader.h"
#include "Runtime/Foundation/Memory/HeapPoisoning.h"

struct SmallBlockThreadCache;
struct SmallBlockSegment;

// The size classes: slot sizes [bytes], header included, in steps of 16 to 128, then four per power of two.
namespace SmallBlockSizeClasses
{
inline constexpr int kClassCount = 31;
inline constexpr size_t kSlotHeaderSize = 16;
inline constexpr size_t kMaxSize = 8192 - kSlotHeaderSize;
inline constexpr uint32_t kSlotSizes[kClassCount] = {
    32,  48,  64,   80,   96,   112,  128,  160,  192,  224,  256,  320,  384,  448,  512, 640,
    768, 896, 1024, 1280, 1536, 1792, 2048, 2560, 3072, 3584, 4096, 5120, 6144, 7168, 8192};
static_assert(kSlotSizes[kClassCount - 1] == kMaxSize + kSlotHeaderSize);

// Class of a request, indexed by (size + 16 + 15) / 16.
constexpr std::array<uint8_t, kMaxSize / 16 + 3> MakeClassTable()
{
    std::array<uint8_t, kMaxSize / 16 + 3> table{};
    int c = 0;
    for (size_t i = 0; i < table.size(); ++i)
    {
        while (c < kClassCount - 1 && kSlotSizes[c] < i * 16)
            ++c;
        table[i] = static_cast<uint8_t>(c);
    }
    return table;
}
inline constexpr std::array<uint8_t, kMaxSize / 16 + 3> kClassOf = MakeClassTable();

// [Limit: size <= kMaxSize]
inline int ClassOf(size_t size)
{
    return kClassOf[(size + kSlotHeaderSize + 15) >> 4];
}
} // namespace SmallBlockSizeClasses

class SmallBlockHeap
{
public:
    // Largest request served here [bytes]; larger ones and alignments above 16 go elsewhere.
    static constexpr size_t kMaxSize = SmallBlockSizeClasses::kMaxSize;
    static constexpr int kClassCount = SmallBlockSizeClasses::kClassCount;
    static constexpr size_t kSlotHeaderSize = SmallBlockSizeClasses::kSlotHeaderSize;
    // A live slot's tag is its address ^ kLiveKey; the upper bits make it a non-canonical address, so a live
    // tag never equals a link.
    static constexpr uintptr_t kLiveKey = 0xA5C35A3C0F1E2D40ull;
    // Places of a thread's table of caches; a heap takes the one of its key modulo the count.
    static constexpr int kCacheSlots = 16;

    // A disabled heap serves nothing (Allocate gives null, InSegment is false).
    explicit SmallBlockHeap(bool enabled);
    // Blocks still live stay readable (their segments are kept); with none live the segments are reused.
    ~SmallBlockHeap();
    SmallBlockHeap(const SmallBlockHeap&) = delete;
    SmallBlockHeap& operator=(const SmallBlockHeap&) = delete;

    static bool Serves(size_t size, size_t alignment) { return size <= kMaxSize && alignment == 16; }
    bool IsEnabled() const { return m_Enabled; }

    // Null when not served or when no segment could be had; the caller then takes another way.
    void* Allocate(size_t size, size_t alignment);
    // The common case of Allocate at alignment 16, in line and without a call: a block that the calling
    // thread's list of its class holds. Null when the thread has no list of this heap, the list is empty or
    // the size is not served (Allocate then refills, makes the list or refuses).
    inline void* AllocateFromThreadList(size_t size);
    // Whether ptr lies in a segment of this heap (live or not).
    bool InSegment(const void* ptr) const;
    // Whether ptr is a live block of this heap.
    bool IsLive(const void* ptr) const;
    // Frees ptr when it is a live block of this heap and writes its requested size.
    bool TryFree(void* ptr, size_t* freedSize);
    // Resizes a live block of this heap within its slot when the new size fits it; false otherwise (nothing
    // changed).
    bool ResizeInPlace(void* ptr, size_t size, size_t alignment);

    // Counts a block made (+1) or freed (-1) elsewhere in the owning allocator under this heap's counters
    // (the heap's own blocks are always counted).
    void Count(int64_t bytes, int64_t blocks);

    // Live bytes and blocks are exact. The peak is exact while one thread allocates; with several it may
    // exceed the true peak by what threads made since their last refill or hand-back, never fall below it.
    struct Totals
    {
        int64_t bytes;
        int64_t blocks;
        int64_t peakBytes;
    };
    Totals GetTotals();

    // The calling thread's lists go back to the heap (thread clean-up) or only its counters (maintenance).
    void ReleaseThreadCache();
    void FoldThreadCounters();

    // Around fork(): the heap's lock, and (once per process: registry first, arena after every heap) the
    // locks shared by all heaps.
    void AtForkPrepare() { m_Mutex.lock(); }
    void AtForkParent() { m_Mutex.unlock(); }
    void AtForkChild() { m_Mutex.unlock(); }
    static void LockRegistryForFork();
    static void UnlockRegistryAfterFork();
    static void LockArenaForFork();
    static void UnlockArenaAfterFork();

    // Gives a thread's lists and counters back and forgets them (the registry lock is held).
    void ReturnCache(SmallBlockThreadCache* cache);

    struct FreeList
    {
        void* head = nullptr;
        uint32_t count = 0;
    };

private:
    friend struct SmallBlockThreadCache;

    SmallBlockThreadCache* CacheForThisThread();
    SmallBlockThreadCache* MakeCache();
    // Under m_Mutex: a null-terminated list of class c; returns its length (0: no memory). Up to count
    // slots sorted into the bitmaps (segment by segment, ascending within one); else one list handed back
    // earlier; else up to count new slots in ascending addresses.
    uint32_t TakeSlots(int c, uint32_t count, void** head);
    // Under m_Mutex: gives a null-terminated list of count slots of class c back, as a whole; once the lists
    // handed back hold kSortSlots slots they are sorted into their segments' bitmaps.
    void PutSlots(int c, void* head, uint32_t count);
    void SortCentralLocked(int c);
    void* AllocateUncached(int c, size_t size);
    // The calling thread's list of class c is empty: refilled under the lock, then one slot taken.
    [[gnu::noinline]] void* AllocateRefill(SmallBlockThreadCache* cache, int c, size_t size);
    inline void* TakeFromList(SmallBlockThreadCache* cache, FreeList& list, size_t size);
    void FreeUncached(int c, void* slot, size_t size);
    // Under m_Mutex: the thread's counters move into the heap's; its high mark goes into the peak.
    void FoldLocked(SmallBlockThreadCache* cache);
    void UpdatePeakLocked();

    const uint64_t m_Key;
    const bool m_Enabled;
    std::mutex m_Mutex;
    // Lists handed back, one stack per class, and the slots they hold.
    void* m_Central[kClassCount] = {};
    uint32_t m_CentralSlots[kClassCount] = {};
    // Per class, the segments with slots sorted into their bitmaps.
    SmallBlockSegment* m_Partial[kClassCount] = {};
    SmallBlockSegment* m_Carving[kClassCount] = {};
    SmallBlockSegment* m_Segments = nullptr;
    SmallBlockThreadCache* m_Caches = nullptr;
    int64_t m_Bytes = 0;
    int64_t m_Blocks = 0;
    int64_t m_PeakBytes = 0;
};

// One thread's lists and counters for one heap. Written only by its thread; the heap reads the counters
// under its lock.
struct SmallBlockThreadCache
{
    SmallBlockHeap* heap;
    uint64_t key;
    SmallBlockThreadCache* next; // in the heap's list
    bool orphaned;               // the heap is gone (under the registry lock)
    std::atomic<int64_t> bytes{0};
    std::atomic<int64_t> blocks{0};
    std::atomic<int64_t> high{0}; // highest value of bytes since the last fold
    SmallBlockHeap::FreeList lists[SmallBlockHeap::kClassCount];

    void Count(int64_t amount, int64_t count)
    {
        int64_t now = bytes.load(std::memory_order_relaxed) + amount;
        bytes.store(now, std::memory_order_relaxed);
        blocks.store(blocks.load(std::memory_order_relaxed) + count, std::memory_order_relaxed);
        if (now > high.load(std::memory_order_relaxed))
            high.store(now, std::memory_order_relaxed);
    }
};

// The calling thread's caches, one place per heap key modulo kCacheSlots (a later heap of the same place
// takes it over).
inline constinit thread_local SmallBlockThreadCache* tSmallBlockCaches[SmallBlockHeap::kCacheSlots] = {};

inline void* SmallBlockHeap::TakeFromList(SmallBlockThreadCache* cache, FreeList& list, size_t size)
{
    void* slot = list.head;
    void* next = reinterpret_cast<void*>(static_cast<uintptr_t>(HeapPoisoning::LoadWord64(slot)));
    list.head = next;
    list.count -= 1;
    // The next allocation of this class reads and writes that slot's header.
    __builtin_prefetch(next, 1);
    const uintptr_t s = reinterpret_cast<uintptr_t>(slot);
    HeapPoisoning::StoreWord64(slot, static_cast<uint64_t>(s ^ kLiveKey));
    AllocationHeader::WriteWord(reinterpret_cast<void*>(s + kSlotHeaderSize - AllocationHeader::kHeaderSize),
                                static_cast<uint32_t>(size << 1));
    HeapPoisoning::Unpoison(reinterpret_cast<void*>(s + kSlotHeaderSize), size);
    cache->Count(static_cast<int64_t>(size), 1);
    return reinterpret_cast<void*>(s + kSlotHeaderSize);
}

inline void* SmallBlockHeap::AllocateFromThreadList(size_t size)
{
    SmallBlockThreadCache* cache = tSmallBlockCaches[m_Key % kCacheSlots];
    if (__builtin_expect(!m_Enabled || size > kMaxSize || cache == nullptr || cache->key != m_Key, 0))
        return nullptr;
    FreeList& list = cache->lists[SmallBlockSizeClasses::ClassOf(size)];
    if (__builtin_expect(list.head == nullptr, 0))
        return nullptr;
    return TakeFromList(cache, list, size);
}
