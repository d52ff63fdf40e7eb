#include "Platform/Vantor/VantorHeap.h"

#include "Platform/Vantor/VantorInternal.h"

#include <gc/gc_inline.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pthread.h>

namespace vantor
{
namespace detail
{
void RunFinalizer(Object* object); // VantorInvoke.cpp
}

namespace
{
std::once_flag g_CollectorOnce;
pthread_t g_MainThread;
bool g_CollectorStarted = false;
thread_local bool t_Attached = false;

// Small scanned objects come from per-thread free lists, one per size in granules, each filled a block at a
// time by the collector's batch allocator: the lists the collector's own per-thread allocator keeps, without
// its shared-library call and thread-key lookup on every object. The list heads live in an uncollectable
// block, which the collector scans as a root, so every object waiting on a list stays reachable through the
// chain of first words: a collection neither frees it nor hands it out again. Pointer-free objects are not
// kept this way: their first words are not traced, so the rest of such a chain would be reclaimed under the
// list. An attached thread makes its lists on its first allocation and gives them back when it detaches or
// exits; what was left on them is collected.
//
// The heads are kept apart from the object that gives them back at thread exit: a thread-local with a
// destructor is reached through a guard that registers the destructor on first use, and every allocation
// reads the heads. The owner is touched once, when a thread makes its lists.
thread_local void** t_FreeListHeads = nullptr; // GC_TINY_FREELISTS entries, indexed by size in granules

void ReleaseFreeLists()
{
    if (t_FreeListHeads != nullptr)
        GC_FREE(t_FreeListHeads);
    t_FreeListHeads = nullptr;
}

struct ThreadFreeListsOwner
{
    bool made = false;
    ~ThreadFreeListsOwner() { ReleaseFreeLists(); }
};
thread_local ThreadFreeListsOwner t_FreeListsOwner;

size_t g_ExtraBytes = 0; // the byte the collector adds past each object while interior pointers count

// A refill clears a whole heap block, and the collector hands its fresh blocks out in address order (it
// splits them off the front of its free space), so the block after the one a refill just took is almost
// always the one the next refill of any size takes. Between collections the program goes through the
// whole heap once, so that block has not been touched since the last collection and clearing it misses
// the cache on every line. Each allocation from the lists therefore fetches a few lines of the expected
// next block ahead, spread over the allocations until the next refill. A wrong guess (a refill from a
// partly used block, another thread's refill, a different placement) costs only the lines fetched: a
// prefetch neither faults nor changes memory. The collector's heap blocks are 4 KiB.
constexpr uintptr_t kHeapBlockBytes = 4096;
constexpr uint32_t kCacheLineBytes = 64;
constexpr uint32_t kLinesPerAllocation = 2;

struct NextBlockPrefetch
{
    uintptr_t next = 0; // the next line to fetch of the block where the next refill most likely clears
    uintptr_t end = 0;  // the end of that block (next == end: all fetched)

    void Expect(const void* refilled)
    {
        next = (reinterpret_cast<uintptr_t>(refilled) & ~(kHeapBlockBytes - 1)) + kHeapBlockBytes;
        end = next + kHeapBlockBytes;
    }
    void Step()
    {
        if (next >= end)
            return;
        for (uint32_t i = 0; i < kLinesPerAllocation; ++i)
            __builtin_prefetch(reinterpret_cast<const void*>(next + i * kCacheLineBytes), 1, 3);
        next += kLinesPerAllocation * kCacheLineBytes;
    }
};
static_assert(kHeapBlockBytes % (kLinesPerAllocation * kCacheLineBytes) == 0);
thread_local NextBlockPrefetch t_NextBlock;

size_t GranulesFor(size_t size)
{
    return (size + g_ExtraBytes + GC_GRANULE_BYTES - 1) / GC_GRANULE_BYTES;
}

// The next object of `granules` waiting on the calling thread's list, zero-filled; null when the thread has
// no lists (it has not allocated since it attached, or it is not attached: only an attached thread makes
// them) or that list is empty, and for sizes the lists do not serve. The common case of every small scanned
// allocation, taken before any of the full path's checks.
inline void* PopThreadList(size_t granules)
{
    void** heads = t_FreeListHeads;
    if (heads == nullptr || granules >= GC_TINY_FREELISTS)
        return nullptr;
    void* block = heads[granules];
    if (block == nullptr)
        return nullptr;
    heads[granules] = *static_cast<void**>(block);
    *static_cast<void**>(block) = nullptr;
    t_NextBlock.Step();
    return block;
}

// Zero-filled scanned block of at least `size` bytes; null when the heap is exhausted.
void* AllocateScanned(size_t size)
{
    const size_t granules = GranulesFor(size);
    if (!t_Attached || granules >= GC_TINY_FREELISTS)
        return GC_MALLOC(size);
    if (void* block = PopThreadList(granules))
        return block;
    void** heads = t_FreeListHeads;
    if (heads == nullptr)
    {
        heads = static_cast<void**>(GC_MALLOC_UNCOLLECTABLE(sizeof(void*) * GC_TINY_FREELISTS));
        if (heads == nullptr)
            return nullptr;
        t_FreeListHeads = heads;
        t_FreeListsOwner.made = true; // gives them back when the thread ends
    }
    if (heads[granules] == nullptr)
    {
        // Objects come cleared but for the first word, which links the list.
        GC_generic_malloc_many(granules * GC_GRANULE_BYTES, GC_I_NORMAL, &heads[granules]);
        if (heads[granules] == nullptr)
            return nullptr;
        t_NextBlock.Expect(heads[granules]);
    }
    return PopThreadList(granules);
}

void GC_CALLBACK FinalizeObject(void* object, void*)
{
    detail::RunFinalizer(static_cast<Object*>(object));
}

void GC_CALLBACK NoFinalizerNotifier() {}

// Handle table. Entries live in chunks that never move, because weak slots
// are registered with the collector by address.
//  handle = kind (bits 62-63) | generation (bits 22-61) | index (bits 0-21)
constexpr size_t kInitialHeapBytes = 32u << 20;

constexpr uint32_t kChunkBits = 10;
constexpr uint32_t kChunkSize = 1u << kChunkBits;
constexpr uint32_t kIndexBits = 22;
constexpr uint32_t kKindShift = 62;
constexpr uint32_t kMaxChunks = (1u << kIndexBits) / kChunkSize;
constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;
constexpr uint64_t kGenerationMask = (uint64_t(1) << (kKindShift - kIndexBits)) - 1;

struct HandleEntry
{
    uint64_t generation;
    uint32_t nextFree; // index + 1 of the next free entry, 0 = end
    uint8_t kind;      // 0 while free
};

struct HandleChunk
{
    HandleEntry entries[kChunkSize];
    void* weakSlots[kChunkSize]; // runtime memory: not scanned by the collector
    Object** strongSlots;        // uncollectable block: scanned as a root
};

struct HandleTable
{
    std::mutex mutex;
    HandleChunk* chunks[kMaxChunks] = {};
    uint32_t chunkCount = 0;
    uint32_t firstFree = 0; // index + 1
    uint32_t live = 0;
    uint32_t liveLimit = kMaxChunks * kChunkSize;
};

HandleTable& Handles()
{
    static HandleTable* table = new (detail::RuntimeAlloc(sizeof(HandleTable))) HandleTable();
    return *table;
}

bool DecodeHandle(const HandleTable& table, GCHandle handle, HandleChunk*& chunk, uint32_t& slot)
{
    const uint64_t kind = handle >> kKindShift;
    if (kind != kHandleStrong && kind != kHandleWeak)
        return false;
    const uint32_t index = static_cast<uint32_t>(handle) & kIndexMask;
    const uint32_t chunkIndex = index >> kChunkBits;
    if (chunkIndex >= table.chunkCount)
        return false;
    chunk = table.chunks[chunkIndex];
    slot = index & (kChunkSize - 1);
    const HandleEntry& entry = chunk->entries[slot];
    return entry.kind == kind && entry.generation == ((handle >> kIndexBits) & kGenerationMask);
}
} // namespace

void InitializeCollector()
{
    std::call_once(g_CollectorOnce,
                   []
                   {
                       GC_set_finalize_on_demand(1);
                       GC_set_finalizer_notifier(&NoFinalizerNotifier);
                       // One marking thread: the managed heap stays small (script objects and the
                       // messages' short-lived ones), so helper markers gain little and cost threads that
                       // compete with the engine's workers, a lock on every free-list refill and waits on
                       // a busy machine.
                       GC_set_markers_count(1);
                       GC_INIT();
                       // Start with room for a level's worth of script objects so the first
                       // frames do not collect every few hundred allocations.
                       GC_expand_hp(kInitialHeapBytes);
                       GC_allow_register_threads();
                       g_ExtraBytes = GC_get_all_interior_pointers() ? 1 : 0;
                       g_MainThread = pthread_self();
                       g_CollectorStarted = true;
                       t_Attached = true;
                   });
}

bool IsMainThread()
{
    return g_CollectorStarted && pthread_equal(pthread_self(), g_MainThread);
}

namespace
{
// Null when the collector has no block for the size and `mayFail` is set; otherwise that ends the process.
[[gnu::noinline]] Object* AllocateSizedFromCollector(Class* klass, size_t size, bool pointerFree,
                                                     bool mayFail = false)
{
    if (!t_Attached && !IsMainThread())
    {
        // The collector would neither scan nor stop this thread: its objects
        // could be collected under it.
        VANTOR_ERROR("Vantor: a thread that is not attached allocates managed memory (class '%s')",
                     klass ? klass->name : "?");
    }
    void* block = pointerFree ? GC_MALLOC_ATOMIC(size) : AllocateScanned(size);
    if (block == nullptr && mayFail)
        return nullptr;
    if (block == nullptr)
    {
        VANTOR_ERROR("Out of managed memory allocating %zu bytes for class '%s'", size,
                     klass ? klass->name : "?");
        std::abort();
    }
    if (pointerFree)
        std::memset(block, 0, size);
    Object* object = static_cast<Object*>(block);
    object->klass = klass;
    return object;
}

[[gnu::noinline]] Object* AllocateObjectFromCollector(Class* klass)
{
    Object* object = AllocateSizedFromCollector(
        klass, klass->instanceSize, (klass->runtimeFlags & (kClassHasReferences | kClassOpaqueReferences)) == 0);
    if (klass->runtimeFlags & kClassHasFinalizer)
        GC_register_finalizer_no_order(object, &FinalizeObject, nullptr, nullptr, nullptr);
    return object;
}
} // namespace

// The entries first try the calling thread's lists, where a small scanned object almost always waits; the
// rest (the thread checks, pointer-free and large objects, refills, finalisers) stays out of line.
Object* AllocateSized(Class* klass, size_t size, bool pointerFree)
{
    if (!pointerFree)
        if (void* block = PopThreadList(GranulesFor(size)))
        {
            Object* object = static_cast<Object*>(block);
            object->klass = klass;
            return object;
        }
    return AllocateSizedFromCollector(klass, size, pointerFree);
}

ManagedArray* AllocateArray(Class* arrayClass, size_t size, bool pointerFree, uint64_t length)
{
    auto* array = static_cast<ManagedArray*>(AllocateSized(arrayClass, size, pointerFree));
    array->length = length;
    return array;
}

ManagedArray* TryAllocateArray(Class* arrayClass, size_t size, bool pointerFree, uint64_t length)
{
    Object* object = nullptr;
    if (!pointerFree)
        if (void* block = PopThreadList(GranulesFor(size)))
        {
            object = static_cast<Object*>(block);
            object->klass = arrayClass;
        }
    if (object == nullptr)
        object = AllocateSizedFromCollector(arrayClass, size, pointerFree, true);
    if (object == nullptr)
        return nullptr;
    auto* array = static_cast<ManagedArray*>(object);
    array->length = length;
    return array;
}

Object* AllocateObject(Class* klass)
{
    const uint32_t flags = klass->runtimeFlags;
    if ((flags & (kClassHasReferences | kClassOpaqueReferences)) != 0 && (flags & kClassHasFinalizer) == 0)
        if (void* block = PopThreadList(GranulesFor(klass->instanceSize)))
        {
            Object* object = static_cast<Object*>(block);
            object->klass = klass;
            return object;
        }
    return AllocateObjectFromCollector(klass);
}

bool ThreadAttach()
{
    if (t_Attached || IsMainThread())
        return true;
    if (!g_CollectorStarted)
        return false;
    // A thread's stack does not move: looked up once (the look-up costs more than the registration), so
    // that threads attaching around every callback (the audio mixer's) pay only the registration.
    thread_local GC_stack_base t_StackBase{};
    thread_local bool t_HasStackBase = false;
    if (!t_HasStackBase)
    {
        if (GC_get_stack_base(&t_StackBase) != GC_SUCCESS)
            return false;
        t_HasStackBase = true;
    }
    const int result = GC_register_my_thread(&t_StackBase);
    t_Attached = result == GC_SUCCESS || result == GC_DUPLICATE;
    return t_Attached;
}

void ThreadDetach()
{
    if (!t_Attached || IsMainThread())
        return;
    ReleaseFreeLists();
    GC_unregister_my_thread();
    t_Attached = false;
}

bool ThreadIsAttached()
{
    return t_Attached || IsMainThread();
}

ScopedThreadAttach::ScopedThreadAttach() : m_Attached(!ThreadIsAttached() && ThreadAttach()) {}

ScopedThreadAttach::~ScopedThreadAttach()
{
    if (m_Attached)
        ThreadDetach();
}

void CollectGarbage()
{
    GC_gcollect();
}

uint64_t GetCollectionCount()
{
    return GC_get_gc_no();
}

size_t GetHeapSize()
{
    return GC_get_heap_size();
}

namespace
{
GCHandle HandleNewLocked(Object* target, HandleKind kind, bool& exceeded, uint32_t& limit)
{
    HandleTable& table = Handles();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (table.live >= table.liveLimit)
    {
        exceeded = true;
        limit = table.liveLimit;
        return 0;
    }
    if (table.firstFree == 0)
    {
        if (table.chunkCount == kMaxChunks)
        {
            exceeded = true;
            limit = kMaxChunks * kChunkSize;
            return 0;
        }
        HandleChunk* chunk = static_cast<HandleChunk*>(detail::RuntimeAlloc(sizeof(HandleChunk)));
        chunk->strongSlots = static_cast<Object**>(GC_MALLOC_UNCOLLECTABLE(sizeof(Object*) * kChunkSize));
        const uint32_t base = table.chunkCount * kChunkSize;
        for (uint32_t i = 0; i < kChunkSize; ++i)
            chunk->entries[i].nextFree = (i + 1 < kChunkSize) ? base + i + 2 : 0;
        table.chunks[table.chunkCount++] = chunk;
        table.firstFree = base + 1;
    }
    const uint32_t index = table.firstFree - 1;
    HandleChunk* chunk = table.chunks[index >> kChunkBits];
    const uint32_t slot = index & (kChunkSize - 1);
    HandleEntry& entry = chunk->entries[slot];
    table.firstFree = entry.nextFree;
    entry.nextFree = 0;
    entry.kind = static_cast<uint8_t>(kind);
    ++table.live;
    if (kind == kHandleStrong)
    {
        chunk->strongSlots[slot] = target;
    }
    else
    {
        chunk->weakSlots[slot] = target;
        if (target)
            GC_general_register_disappearing_link(&chunk->weakSlots[slot], target);
    }
    return (static_cast<GCHandle>(kind) << kKindShift) | (entry.generation << kIndexBits) | index;
}
} // namespace

GCHandle HandleNew(Object* target, HandleKind kind)
{
    if (kind != kHandleStrong && kind != kHandleWeak)
        return 0;
    // The limit is reported after the table's lock is let go: the log's handlers look classes up, and the
    // class registry's holders make handles under its own lock.
    bool exceeded = false;
    uint32_t limit = 0;
    const GCHandle handle = HandleNewLocked(target, kind, exceeded, limit);
    if (exceeded)
        VANTOR_ERROR("Too many collector handles (limit %u)", limit);
    return handle;
}

Object* HandleGetTarget(GCHandle handle)
{
    if (handle == 0)
        return nullptr;
    HandleTable& table = Handles();
    std::lock_guard<std::mutex> lock(table.mutex);
    HandleChunk* chunk;
    uint32_t slot;
    if (!DecodeHandle(table, handle, chunk, slot))
        return nullptr;
    if (chunk->entries[slot].kind == kHandleStrong)
        return chunk->strongSlots[slot];
    // The collector clears the slot with the world stopped; a value read here
    // sits on this thread's stack afterwards and so stays reachable.
    return static_cast<Object*>(*static_cast<void* volatile*>(&chunk->weakSlots[slot]));
}

void HandleSetTarget(GCHandle handle, Object* target)
{
    HandleTable& table = Handles();
    std::lock_guard<std::mutex> lock(table.mutex);
    HandleChunk* chunk;
    uint32_t slot;
    if (!DecodeHandle(table, handle, chunk, slot))
        return;
    if (chunk->entries[slot].kind == kHandleStrong)
    {
        chunk->strongSlots[slot] = target;
        return;
    }
    if (chunk->weakSlots[slot])
        GC_unregister_disappearing_link(&chunk->weakSlots[slot]);
    chunk->weakSlots[slot] = target;
    if (target)
        GC_general_register_disappearing_link(&chunk->weakSlots[slot], target);
}

void HandleFree(GCHandle handle)
{
    HandleTable& table = Handles();
    std::lock_guard<std::mutex> lock(table.mutex);
    HandleChunk* chunk;
    uint32_t slot;
    if (!DecodeHandle(table, handle, chunk, slot))
        return;
    HandleEntry& entry = chunk->entries[slot];
    if (entry.kind == kHandleStrong)
    {
        chunk->strongSlots[slot] = nullptr;
    }
    else
    {
        // Unregistering is harmless when the collector already cleared it.
        GC_unregister_disappearing_link(&chunk->weakSlots[slot]);
        chunk->weakSlots[slot] = nullptr;
    }
    entry.kind = 0;
    --table.live;
    // A slot whose generation would wrap is retired rather than reused: its next handle would equal one
    // handed out before, and a stale copy of that one would reach the new target. With 40 bits that takes
    // 2^40 reuses of one slot, so in practice slots always return to the free list.
    if (entry.generation == kGenerationMask)
        return;
    ++entry.generation;
    entry.nextFree = table.firstFree;
    table.firstFree = (static_cast<uint32_t>(handle) & kIndexMask) + 1;
}

uint32_t HandleCountLive()
{
    HandleTable& table = Handles();
    std::lock_guard<std::mutex> lock(table.mutex);
    return table.live;
}

uint32_t HandleCountSlots()
{
    HandleTable& table = Handles();
    std::lock_guard<std::mutex> lock(table.mutex);
    return table.chunkCount * kChunkSize;
}

uint32_t HandleSetLiveLimit(uint32_t limit)
{
    HandleTable& table = Handles();
    std::lock_guard<std::mutex> lock(table.mutex);
    const uint32_t previous = table.liveLimit;
    table.liveLimit = std::min(limit, kMaxChunks * kChunkSize);
    return previous;
}

int RunPendingFinalizers()
{
    if (!IsMainThread())
        return 0;
    return GC_invoke_finalizers();
}

bool HasPendingFinalizers()
{
    return GC_should_invoke_finalizers() != 0;
}

void SuppressFinalize(Object* object)
{
    if (object != nullptr)
        GC_register_finalizer_no_order(object, nullptr, nullptr, nullptr, nullptr);
}

} // namespace vantor
