/*
 * Routes labelled allocations and the global operator new and delete to allocators chosen by
 * memory label. A request tries the calling thread's small-block list, then the label's allocator;
 * before activation, and again after the main thread's clean-up, the fallback heap serves it.
 * Frees ask the label's allocator first and then search the others, so a block made under another
 * label or before activation still finds its owner. Label statistics follow each successful call.
 * The manager and its start-up allocators live in a static arena, and fork handlers hold their
 * locks across fork().
 */
#include "Runtime/Foundation/Memory/MemoryManager.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <pthread.h>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Memory/DynamicHeapAllocator.h"
#include "Runtime/Foundation/Memory/KavraDefaultAllocator.h"
#include "Runtime/Foundation/Memory/LabelStatistics.h"
#include "Runtime/Foundation/Memory/LowLevelAllocator.h"
#include "Runtime/Foundation/Memory/SmallBlockHeap.h"
#include "Runtime/Foundation/Memory/StackAllocator.h"
#include "Runtime/Foundation/Memory/TLSAllocator.h"
#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Foundation/Threads/Thread.h"

// Indexed by label value, so the order must follow the MemoryLabel enumeration. The compiler
// rejects surplus names, but names missing at the end would silently be null pointers.
static const char* const kLabelNames[kMemLabelCount] = {"Default",
                                                        "Permanent",
                                                        "NewDelete",
                                                        "MallocFree",
                                                        "Thread",
                                                        "PVS",
                                                        "Manager",
                                                        "DynamicGeometry",
                                                        "VertexData",
                                                        "ImmediateGeometry",
                                                        "Geometry",
                                                        "BatchedGeometry",
                                                        "Particles",
                                                        "Texture",
                                                        "Shader",
                                                        "TextureCache",
                                                        "GfxDevice",
                                                        "GfxThread",
                                                        "Animation",
                                                        "Audio",
                                                        "AudioData",
                                                        "AudioProcessing",
                                                        "FMOD",
                                                        "FMODStream",
                                                        "FMODSample",
                                                        "FMODExtraDSP",
                                                        "Font",
                                                        "Physics",
                                                        "Serialization",
                                                        "Input",
                                                        "IO",
                                                        "IO2",
                                                        "ThreadStack",
                                                        "TextAsset",
                                                        "GarbageCollector",
                                                        "GLib",
                                                        "GLibImage",
                                                        "ManagedRuntime",
                                                        "ManagedCode",
                                                        "ScriptingNativeRuntime",
                                                        "BaseObject",
                                                        "Resource",
                                                        "Renderer",
                                                        "Transform",
                                                        "File",
                                                        "TempOverflow",
                                                        "Network",
                                                        "WebCam",
                                                        "Profiler",
                                                        "MemoryProfiler",
                                                        "MemoryProfilerString",
                                                        "Culling",
                                                        "Skinning",
                                                        "Terrain",
                                                        "Shadow",
                                                        "STL",
                                                        "String",
                                                        "StaticString",
                                                        "DynamicArray",
                                                        "UTF16String",
                                                        "Utility",
                                                        "Curl",
                                                        "PoolAlloc",
                                                        "Navigation",
                                                        "AssetServerCache",
                                                        "TypeTree",
                                                        "ScriptManager",
                                                        "Substance",
                                                        "Sprites",
                                                        "ClusterRenderer",
                                                        "EditorGui",
                                                        "EditorUtility",
                                                        "VersionControl",
                                                        "UndoBuffer",
                                                        "Undo",
                                                        "AssetDatabase",
                                                        "PreviewImage",
                                                        "AssetImporter",
                                                        "FBXImporter",
                                                        "TempAlloc",
                                                        "PS3VideoMemory",
                                                        "PS3RingBuffers",
                                                        "PS3RSXBuffers",
                                                        "PS3DelayedRelease",
                                                        "PSP2GXMBuffers",
                                                        "PSP2GXMVertexData",
                                                        "WinRTTLS"};

const char* GetMemoryLabelName(MemoryLabel label)
{
    return label < kMemLabelCount ? kLabelNames[label] : "Custom";
}

// Under AddressSanitizer the engine's blocks come from the C library one by one, so that the sanitizer's
// leak check and its quarantine see every block the engine makes; the per-thread small-block lists (which
// it cannot see into) are exercised there by their own tests.
#if defined(KAVRA_ADDRESS_SANITIZER)
static constexpr bool kThreadCachedHeaps = false;
#else
static constexpr bool kThreadCachedHeaps = true;
#endif

typedef DynamicHeapAllocator<LowLevelAllocator> FallbackAllocator;
typedef KavraDefaultAllocator<LowLevelAllocator> DefaultAllocator;
typedef TLSAllocator<StackAllocator> TempAllocator;

// The manager and the allocators it makes at start-up live here, never on the heap: they must exist
// before any heap allocator does. Objects are placed once, in order, and never freed.
static constexpr size_t RoundArena(size_t n)
{
    // Rounds up to a multiple of 64, the alignment of the arena itself: 1 gives 64, 64 stays 64
    // and 65 gives 128.
    return (n + 63) & ~size_t(63);
}
// Must cover everything ArenaNew places: the manager, the fallback heap, the temporary allocator,
// four allocators of the default type (default, game object, graphics, profiler) and the one for
// operator new. Another arena object needs another term here.
static constexpr size_t kMemoryManagerStaticArenaSize =
    RoundArena(sizeof(MemoryManager)) + RoundArena(sizeof(FallbackAllocator)) +
    RoundArena(sizeof(TempAllocator)) + 4 * RoundArena(sizeof(DefaultAllocator)) +
    RoundArena(sizeof(IphoneNewLabelAllocator));
alignas(64) static unsigned char kMemoryManagerStaticArena[kMemoryManagerStaticArenaSize];
// Has no lock of its own: the manager and the fallback heap are placed during the one-time
// initialisation in GetMemoryManager, the others when the main thread starts up.
static size_t gArenaIndex = 0;

template <class T, class... Args> static T* ArenaNew(Args&&... args)
{
    size_t at = RoundArena(gArenaIndex);
    // Running out means that the size constant above no longer matches the objects placed, so the
    // program stops before anything is written past the arena.
    if (at + sizeof(T) > kMemoryManagerStaticArenaSize)
        __builtin_trap();
    // The index moves on before the constructor runs. The manager's constructor calls ArenaNew for
    // the fallback heap, which would otherwise be placed on top of the manager itself.
    gArenaIndex = at + sizeof(T);
    return new (kMemoryManagerStaticArena + at) T(static_cast<Args&&>(args)...);
}

// Kept per thread, so that one thread's report does not silence a failure in another.
static thread_local bool tReportingOutOfMemory = false;

// Referenced by the link options of the foundation library so that this file (and with it the replaced
// global operator new and delete) is part of every program.
extern "C" int KavraMemoryManagerLinkAnchor;
int KavraMemoryManagerLinkAnchor = 0;

// Multiples of 16 (1 to 16 give 16, 17 to 32 give 32). Alignments must be powers of two: 0 counts as 1,
// and anything else is taken up to the next power of two.
static inline size_t RoundAlignment(size_t alignment)
{
    if (alignment <= 16)
        return 16;
    // An alignment of 48 passes the first step unchanged but is not a power of two. 47 has 58
    // leading zero bits, so 1 is shifted by 64 - 58 = 6 and the result is 64.
    size_t rounded = ((alignment - 1) | 15) + 1;
    if ((rounded & (rounded - 1)) != 0)
        rounded = size_t(1) << (64 - __builtin_clzll(rounded - 1));
    return rounded;
}

MemoryManager::MemoryManager()
{
    // Every label starts at the fallback heap, so that static constructors running before
    // activation can already allocate.
    m_FallbackAllocator = ArenaNew<FallbackAllocator>(size_t(0x100000), size_t(0), true, "ALLOC_FALLBACK");
    for (BaseAllocator*& allocator : m_LabelAllocators)
        allocator = m_FallbackAllocator;
}

// Set by the manager's first use; read by the allocation entry points (from any thread), whose common case
// then needs no call.
static constinit std::atomic<MemoryManager*> gMemoryManager{nullptr};

MemoryManager& GetMemoryManager()
{
    // The initialiser runs once even if several threads arrive together. The pointer is published
    // with release order after the constructor has finished, so the acquire load in the entry
    // points sees either null or a complete manager. The constructor must not allocate through the
    // manager, as that would enter this initialisation again.
    static MemoryManager* const manager = []
    {
        MemoryManager* made = ArenaNew<MemoryManager>();
        gMemoryManager.store(made, std::memory_order_release);
        return made;
    }();
    return *manager;
}

// The entry points' way to the thread lists.
struct MemoryManagerFastPath
{
    static void* Allocate(size_t size, size_t alignment, MemoryLabel label)
    {
        // A manager that does not exist yet looks like an empty list: null sends the caller to the
        // slow way, which creates it.
        MemoryManager* manager = gMemoryManager.load(std::memory_order_acquire);
        return manager != nullptr ? manager->AllocateFromThreadList(size, alignment, label) : nullptr;
    }
    // Past a thread-list attempt that just failed: straight to the allocator's way.
    static void* AllocateSlow(MemoryManager& manager, size_t size, size_t alignment, MemoryLabel label,
                              int options, const char* file, int line)
    {
        return manager.AllocateSlow(size, alignment, label, options, file, line);
    }
};

void MemoryManager::InitializeDefaultAllocators()
{
    // Teardown does not clear this flag, so the allocators are made once per process and the arena
    // is never asked for a second set.
    if (m_DefaultAllocatorsMade)
        return;
    TempAllocator* temp = ArenaNew<TempAllocator>("ALLOC_TEMP_THREAD");
    m_TempAllocator = temp;

    BaseAllocator* defaultAllocator = ArenaNew<DefaultAllocator>("ALLOC_DEFAULT", kThreadCachedHeaps);
    // The order of entry is also the order in which GetAllocatorContainingPtr searches; teardown
    // destroys them in reverse.
    m_Allocators[m_NumAllocators++] = defaultAllocator;
    // All labels go to the default heap first and the exceptions are set afterwards, so a label
    // not named below stays there.
    for (BaseAllocator*& allocator : m_LabelAllocators)
        allocator = defaultAllocator;
    m_LabelAllocators[kMemTempAlloc] = temp;
    // ThreadCleanup does not destroy the fallback heap, so blocks of this label stay valid after
    // the main thread's teardown.
    m_LabelAllocators[kMemStaticString] = m_FallbackAllocator;

    BaseAllocator* newDelete = ArenaNew<IphoneNewLabelAllocator>(kThreadCachedHeaps);
    m_Allocators[m_NumAllocators++] = newDelete;
    m_LabelAllocators[kMemNewDelete] = newDelete;

    BaseAllocator* gameObject = ArenaNew<DefaultAllocator>("ALLOC_GAMEOBJECT", kThreadCachedHeaps);
    BaseAllocator* gfx = ArenaNew<DefaultAllocator>("ALLOC_GFX", kThreadCachedHeaps);
    BaseAllocator* profiler = ArenaNew<DefaultAllocator>("ALLOC_PROFILER", kThreadCachedHeaps);
    m_Allocators[m_NumAllocators++] = gameObject;
    m_Allocators[m_NumAllocators++] = gfx;
    m_Allocators[m_NumAllocators++] = profiler;

    for (MemoryLabel label : {kMemDynamicGeometry, kMemVertexData, kMemImmediateGeometry, kMemGeometry,
                              kMemBatchedGeometry, kMemTexture})
        m_LabelAllocators[label] = gfx;
    m_LabelAllocators[kMemBaseObject] = gameObject;
    for (MemoryLabel label : {kMemProfiler, kMemMemoryProfiler, kMemMemoryProfilerString})
        m_LabelAllocators[label] = profiler;

    m_DefaultAllocatorsMade = true;
    // Must be set before the loop below, because UpdateLabelSmallHeap stores null for every label
    // while the manager is inactive.
    m_IsActive = true;
    for (uint32_t label = 0; label < kMemLabelCount; ++label)
        UpdateLabelSmallHeap(MemoryLabel(label));

    static bool forkHandlersInstalled = false;
    if (!forkHandlersInstalled)
    {
        // Handlers given to pthread_atfork cannot be withdrawn, and a second registration would
        // take each lock twice in one fork().
        forkHandlersInstalled = true;
        pthread_atfork(&MemoryManager::AtForkPrepare, &MemoryManager::AtForkParent,
                       &MemoryManager::AtForkChild);
    }
}

// The allocators' locks are held across fork() so that the child finds every heap consistent and unlocked
// (test programs fork for death tests while worker threads may be allocating).
void MemoryManager::AtForkPrepare()
{
    // The locks are taken in a fixed order, which the parent and child handlers undo from the end.
    // An allocator or table with a new lock needs its step in all three functions, at the mirrored
    // place.
    MemoryManager& manager = GetMemoryManager();
    SmallBlockHeap::LockRegistryForFork();
    manager.m_FallbackAllocator->AtForkPrepare();
    for (int i = 0; i < manager.m_NumAllocators; ++i)
        manager.m_Allocators[i]->AtForkPrepare();
    SmallBlockHeap::LockArenaForFork();
    // Thread start-up and clean-up take the temporary allocators' table lock.
    if (manager.m_TempAllocator != nullptr)
        manager.m_TempAllocator->AtForkPrepare();
    LabelStatistics::AtForkPrepare();
}

void MemoryManager::AtForkParent()
{
    // After teardown the temporary allocator is null and the allocator count is 0, so that only
    // the fallback heap, the small-block heap's shared locks and the label statistics remain to be
    // released.
    MemoryManager& manager = GetMemoryManager();
    LabelStatistics::AtForkParent();
    if (manager.m_TempAllocator != nullptr)
        manager.m_TempAllocator->AtForkParent();
    SmallBlockHeap::UnlockArenaAfterFork();
    for (int i = manager.m_NumAllocators - 1; i >= 0; --i)
        manager.m_Allocators[i]->AtForkParent();
    manager.m_FallbackAllocator->AtForkParent();
    SmallBlockHeap::UnlockRegistryAfterFork();
}

void MemoryManager::AtForkChild()
{
    // The child has only the thread that called fork(), the one that ran AtForkPrepare. Each
    // allocator gets its child call instead of the parent's, since a lock may have to be reset
    // there rather than unlocked.
    MemoryManager& manager = GetMemoryManager();
    LabelStatistics::AtForkChild();
    if (manager.m_TempAllocator != nullptr)
        manager.m_TempAllocator->AtForkChild();
    SmallBlockHeap::UnlockArenaAfterFork();
    for (int i = manager.m_NumAllocators - 1; i >= 0; --i)
        manager.m_Allocators[i]->AtForkChild();
    manager.m_FallbackAllocator->AtForkChild();
    SmallBlockHeap::UnlockRegistryAfterFork();
}

BaseAllocator* MemoryManager::GetAllocator(MemoryLabel label) const
{
    // A label outside the table has no allocator; AllocateActive then treats the request as a
    // failed allocation.
    return label < kMemLabelCount ? m_LabelAllocators[label] : nullptr;
}

BaseAllocator* MemoryManager::SetLabelAllocator(MemoryLabel label, BaseAllocator* allocator)
{
    if (label >= kMemLabelCount)
        return nullptr;
    // Blocks the previous allocator made stay with it, and a later free under this label must find
    // it through GetAllocatorContainingPtr. This call does not add the new allocator to that
    // search, so its blocks should be freed while the label still points to it.
    BaseAllocator* previous = m_LabelAllocators[label];
    m_LabelAllocators[label] = allocator;
    UpdateLabelSmallHeap(label);
    return previous;
}

void MemoryManager::UpdateLabelSmallHeap(MemoryLabel label)
{
    BaseAllocator* allocator = m_LabelAllocators[label];
    // The temporary label never gets a small heap: its requests have to reach m_TempAllocator,
    // which the thread-list way would bypass. Null also covers labels without an allocator and an
    // inactive manager.
    m_LabelSmallHeaps[label] = m_IsActive && label != kMemTempAlloc && allocator != nullptr
                                   ? allocator->GetSmallBlockHeap()
                                   : nullptr;
}

// The way of most blocks, without a call: the label's allocator would take them from its small-block heap
// first, and this thread's list of that heap has one. Null otherwise; the allocator's way then refills it.
inline void* MemoryManager::AllocateFromThreadList(size_t size, size_t alignment, MemoryLabel label)
{
    // The alignment arrives unrounded: 0 or 8 passes and gets a 16-aligned block, while 32 takes
    // the slow way. The label test must come before the table is indexed.
    if (alignment > 16 || label >= kMemLabelCount)
        return nullptr;
    SmallBlockHeap* small = m_LabelSmallHeaps[label];
    if (small == nullptr)
        return nullptr;
    void* ptr = small->AllocateFromThreadList(size);
    // Success here skips AllocateSlow, which counts the other blocks, so each allocation is
    // counted once.
    if (ptr != nullptr)
        CountLabel(label, static_cast<int64_t>(size), 1);
    return ptr;
}

void* MemoryManager::Allocate(size_t size, size_t alignment, MemoryLabel label, int options, const char* file,
                              int line)
{
    if (void* ptr = AllocateFromThreadList(size, alignment, label))
        return ptr;
    return AllocateSlow(size, alignment, label, options, file, line);
}

void* MemoryManager::AllocateSlow(size_t size, size_t alignment, MemoryLabel label, int options,
                                  const char* file, int line)
{
    alignment = RoundAlignment(alignment);
    void* ptr;
    // The fallback way takes no notice of the options and reports nothing when it fails;
    // OverloadedNewSlow therefore makes its own report while the manager is inactive.
    if (!m_IsActive)
        ptr = m_FallbackAllocator->Allocate(size, alignment);
    else
        ptr = AllocateActive(size, alignment, label, options, file, line);
    // AllocateActive may turn a temporary request into a default one, but only in its own copy of
    // label. The count stays with the label the caller gave, the one a matching free will pass.
    if (ptr != nullptr)
        CountLabel(label, static_cast<int64_t>(size), 1);
    return ptr;
}

void* MemoryManager::AllocateActive(size_t size, size_t alignment, MemoryLabel label, int options,
                                    const char* file, int line)
{
    if (label == kMemTempAlloc)
    {
        // Null: the calling thread has no stack allocator (a full block overflows instead).
        if (void* ptr = m_TempAllocator->Allocate(size, alignment))
            return ptr;
        // From here on this is an ordinary block of the default heap. DeallocateSlow and
        // Reallocate make the same switch when the stack allocator does not take the pointer.
        label = kMemDefault;
    }
    BaseAllocator* allocator = GetAllocator(label);
    void* ptr = allocator ? allocator->Allocate(size, alignment) : nullptr;
    // The option only suppresses the report; the caller gets null in both cases if the report
    // returns.
    if (ptr == nullptr && (options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
        ReportOutOfMemory(size, alignment, label, line, file);
    return ptr;
}

void MemoryManager::CountLabel(MemoryLabel label, int64_t bytes, int64_t blocks)
{
    LabelStatistics::Count(label, bytes, blocks);
}

int64_t MemoryManager::GetAllocatedBytes(MemoryLabel label) const
{
    return LabelStatistics::GetBytes(label);
}

int64_t MemoryManager::GetAllocationCount(MemoryLabel label) const
{
    return LabelStatistics::GetBlocks(label);
}

void MemoryManager::Deallocate(void* ptr, MemoryLabel label)
{
    if (ptr == nullptr)
        return;
    if (!m_IsActive)
    {
        // While the manager is inactive, a pointer that no remaining allocator holds is ignored
        // without a message. After teardown this includes the blocks of the destroyed heaps.
        if (BaseAllocator* owner = GetAllocatorContainingPtr(ptr))
            DeallocateWith(owner, ptr, label);
        return;
    }
    if (label < kMemLabelCount)
    {
        SmallBlockHeap* small = m_LabelSmallHeaps[label];
        size_t freed = 0;
        // A refusal by TryFree is no error yet: the slow way still looks for the block's owner.
        if (small != nullptr && small->InSegment(ptr) && small->TryFree(ptr, &freed))
        {
            CountLabel(label, -static_cast<int64_t>(freed), -1);
            return;
        }
    }
    DeallocateSlow(ptr, label);
}

void MemoryManager::DeallocateSlow(void* ptr, MemoryLabel label)
{
    // label may change to the default one below for the lookup, while the count must come off the
    // label under which the temporary block was added.
    const MemoryLabel countedLabel = label;
    size_t freed = 0;
    if (label == kMemTempAlloc)
    {
        if (m_TempAllocator->TryDeallocate(ptr, &freed))
        {
            CountLabel(countedLabel, -static_cast<int64_t>(freed), -1);
            return;
        }
        label = kMemDefault;
    }
    BaseAllocator* allocator = GetAllocator(label);
    if (allocator != nullptr && allocator->TryDeallocate(ptr, &freed))
    {
        CountLabel(countedLabel, -static_cast<int64_t>(freed), -1);
        return;
    }
    // Reached by blocks of another label's allocator or from before activation. The count follows
    // the label given to the free: 100 bytes made under Font and freed under Texture leave Font at
    // +100 and Texture at -100.
    if (BaseAllocator* owner = GetAllocatorContainingPtr(ptr))
    {
        DeallocateWith(owner, ptr, countedLabel);
        return;
    }
    // Never hand memory we did not make to the C library: it may be static, stack or already freed.
    LogEngineMessageFormat(kLogError, 0, __LINE__,
                           "Could not free memory at %p (MemoryLabel: %s): no allocator contains it", ptr,
                           GetMemoryLabelName(label));
}

void MemoryManager::DeallocateWith(BaseAllocator* owner, void* ptr, MemoryLabel label)
{
    // The size has to be read before the block is given back, since its bookkeeping may be gone
    // afterwards.
    CountLabel(label, -static_cast<int64_t>(owner->GetPtrSize(ptr)), -1);
    owner->Deallocate(ptr);
}

void* MemoryManager::Reallocate(void* ptr, size_t size, size_t alignment, MemoryLabel label, int options,
                                const char* file, int line)
{
    if (ptr == nullptr)
        return Allocate(size, alignment, label, options, file, line);
    alignment = RoundAlignment(alignment);
    const MemoryLabel countedLabel = label;
    if (!m_IsActive)
    {
        if (!m_FallbackAllocator->Contains(ptr))
            return m_FallbackAllocator->Reallocate(ptr, size, alignment); // reports the unknown pointer
        size_t oldSize = m_FallbackAllocator->GetPtrSize(ptr);
        void* fresh = m_FallbackAllocator->Reallocate(ptr, size, alignment);
        // A resize changes the bytes but not the number of blocks: going from 100 to 160 bytes
        // counts +60 and 0. On null nothing is counted.
        if (fresh != nullptr)
            CountLabel(countedLabel, static_cast<int64_t>(size) - static_cast<int64_t>(oldSize), 0);
        return fresh;
    }

    if (label == kMemTempAlloc)
    {
        BaseAllocator* temp = m_TempAllocator;
        // Read before the resize, after which the old block may no longer exist. Contains guards
        // the query, because the pointer may be a default-heap block that overflowed from the
        // stack.
        size_t oldSize = temp->Contains(ptr) ? temp->GetPtrSize(ptr) : 0;
        if (void* fresh = temp->Reallocate(ptr, size, alignment))
        {
            CountLabel(countedLabel, static_cast<int64_t>(size) - static_cast<int64_t>(oldSize), 0);
            return fresh;
        }
        // A block still held by the stack allocator is not found in the default heap; the owner
        // search further down then moves it there.
        label = kMemDefault;
    }
    BaseAllocator* allocator = GetAllocator(label);
    // Contains is asked first because GetPtrSize reads the block's header without checking the
    // pointer.
    if (allocator != nullptr && allocator->Contains(ptr))
    {
        size_t oldSize = allocator->GetPtrSize(ptr);
        void* fresh = allocator->Reallocate(ptr, size, alignment);
        if (fresh != nullptr)
            CountLabel(countedLabel, static_cast<int64_t>(size) - static_cast<int64_t>(oldSize), 0);
        else if ((options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
            ReportOutOfMemory(size, alignment, label, line, file);
        return fresh;
    }

    // The block was made under another label or before activation: move it to this label's allocator.
    BaseAllocator* owner = GetAllocatorContainingPtr(ptr);
    if (owner == nullptr)
    {
        LogEngineMessageFormat(
            kLogError, 0, __LINE__,
            "Could not reallocate memory at %p (MemoryLabel: %s): no allocator contains it", ptr,
            GetMemoryLabelName(label));
        return nullptr;
    }
    // The new block is made before the old one is given up, so a failure leaves the caller's block
    // as it was. AllocateActive does not count, so the size difference below is the only entry;
    // Allocate would have counted a second block.
    void* fresh = AllocateActive(size, alignment, label, options, file, line);
    if (fresh == nullptr)
        return nullptr;
    size_t oldSize = owner->GetPtrSize(ptr);
    // Copying stops at the smaller size: from 200 down to 50 bytes copies 50, and from 50 up to
    // 200 also copies 50, leaving the rest unset by this copy.
    std::memcpy(fresh, ptr, oldSize < size ? oldSize : size);
    owner->Deallocate(ptr);
    CountLabel(countedLabel, static_cast<int64_t>(size) - static_cast<int64_t>(oldSize), 0);
    return fresh;
}

BaseAllocator* MemoryManager::GetAllocatorContainingPtr(const void* ptr)
{
    // Before activation and after teardown this list is empty, and the fallback heap answers alone
    // as long as there is no temporary allocator.
    for (int i = 0; i < m_NumAllocators; ++i)
    {
        BaseAllocator* allocator = m_Allocators[i];
        if (allocator->IsActive() && allocator->Contains(ptr))
            return allocator;
    }
    if (m_FallbackAllocator->Contains(ptr))
        return m_FallbackAllocator;
    if (m_TempAllocator != nullptr && m_TempAllocator->Contains(ptr))
        return m_TempAllocator;
    return nullptr;
}

void MemoryManager::ThreadInitialize(size_t blockSize)
{
    // A thread's temporary block is 64 KiB (0x10000) by default; the call that starts the main
    // thread up uses 512 KiB (0x80000). A non-zero blockSize replaces either.
    size_t size = 0x10000;
    if (CurrentThreadIsMainThread() && !m_DefaultAllocatorsMade)
    {
        // Comes before m_TempAllocator is read below, because that allocator exists only from this
        // call on.
        InitializeDefaultAllocators();
        size = 0x80000;
    }
    if (blockSize != 0)
        size = blockSize;
    TempAllocator* temp = static_cast<TempAllocator*>(m_TempAllocator);
    if (temp == nullptr || !m_IsActive || temp->GetCurrentAllocator() != nullptr)
        return; // no temporary allocators (before start-up or after teardown), or the thread has one
    // The StackAllocator object itself is a heap block under kMemManager. If there is no memory
    // for it, the thread goes on without one and its temporary requests are served by the default
    // heap.
    void* memory = Allocate(sizeof(StackAllocator), 16, kMemManager, kAllocateOptionNone, "", __LINE__);
    if (memory == nullptr)
        return;
    temp->ThreadInitialize(new (memory) StackAllocator(size, "ALLOC_TEMP_THREAD"));
}

void MemoryManager::ThreadCleanup()
{
    // Any thread may run this part for its own lists and stack; only the main thread continues
    // past the check below to the teardown.
    for (int i = 0; i < m_NumAllocators; ++i)
        m_Allocators[i]->ThreadCleanup();
    if (m_TempAllocator != nullptr)
        m_TempAllocator->ThreadCleanup();

    if (!CurrentThreadIsMainThread() || !m_IsActive)
        return;
    // Routing is switched off before any destructor runs. The per-label small-heap pointers lead
    // into the allocators destroyed below, and AllocateFromThreadList follows them without looking
    // at m_IsActive.
    m_TempAllocator = nullptr;
    m_IsActive = false;
    for (SmallBlockHeap*& small : m_LabelSmallHeaps)
        small = nullptr;
    // Only the destructors are called: the objects lie in the static arena, whose memory is never
    // released.
    for (int i = m_NumAllocators - 1; i >= 0; --i)
        m_Allocators[i]->~BaseAllocator();
    // With no allocators listed and every label back at the fallback heap, static destructors that
    // run later can still allocate, just as static constructors could before activation.
    m_NumAllocators = 0;
    for (BaseAllocator*& allocator : m_LabelAllocators)
        allocator = m_FallbackAllocator;
}

void MemoryManager::SetTempAllocatorSize(size_t bytes)
{
    // The cast holds because the pointer is only ever set to the TempAllocator made at start-up,
    // or to null.
    TempAllocator* temp = static_cast<TempAllocator*>(m_TempAllocator);
    StackAllocator* stack = temp ? temp->GetCurrentAllocator() : nullptr;
    if (stack == nullptr)
        return;
    // Live temporary blocks lie in the stack's present memory, so the size is changed only while
    // the stack is empty.
    if (!stack->IsEmpty())
        ErrorString("SetTempAllocatorSize: the thread still holds temporary allocations; size not changed");
    else if (!stack->SetBlockSize(bytes))
        LogEngineMessageFormat(kLogError, 0, __LINE__, "SetTempAllocatorSize: could not get %zu bytes",
                               bytes);
}

void MemoryManager::FrameMaintenance(bool cleanup)
{
    if (m_TempAllocator != nullptr)
        m_TempAllocator->FrameMaintenance(cleanup);
    for (int i = 0; i < m_NumAllocators; ++i)
        m_Allocators[i]->FrameMaintenance(cleanup);
}

static size_t AppendFormat(char* buffer, size_t capacity, size_t length, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
static size_t AppendFormat(char* buffer, size_t capacity, size_t length, const char* format, ...)
{
    // With room for nothing but the terminator the text stays as it is. The test also keeps
    // capacity - length below from wrapping, and it covers a capacity of 0.
    if (length + 1 >= capacity)
        return length;
    va_list args;
    va_start(args, format);
    int written = vsnprintf(buffer + length, capacity - length, format, args);
    va_end(args);
    if (written < 0)
        return length;
    // vsnprintf returns the length the whole text would have had, not what fitted. With capacity
    // 4096, 4000 characters present and 300 more wanted, 4300 is cut to 4095, the terminator's
    // place, and further calls append nothing.
    length += static_cast<size_t>(written);
    return length < capacity - 1 ? length : capacity - 1;
}

size_t MemoryManager::PrintMemoryOverview(char* buffer, size_t capacity, size_t length) const
{
    // Covers the allocators in m_Allocators only; the fallback heap and the temporary allocator
    // are not listed. Text is appended at length, and the new length is returned.
    length = AppendFormat(buffer, capacity, length, "Memory overview\n\n");
    for (int i = 0; i < m_NumAllocators; ++i)
    {
        BaseAllocator* a = m_Allocators[i];
        // The three figures come from separate queries, so with other threads allocating they need
        // not belong to the same moment.
        length = AppendFormat(
            buffer, capacity, length, "\n[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n", a->GetName(),
            a->GetAllocatedMemorySize(), a->GetPeakAllocatedMemorySize(), a->GetReservedSizeTotal());
    }
    return length;
}

void MemoryManager::ReportOutOfMemory(size_t size, size_t alignment, MemoryLabel label, int line,
                                      const char* file)
{
    // Built on the stack and logged without allocating: there may be no memory left. A failure raised
    // while the report is printed is not reported again.
    if (tReportingOutOfMemory)
        return;
    // The destructor clears the flag when the function is left, so that a later failure on this
    // thread is reported again.
    struct ReportingScope
    {
        ReportingScope() { tReportingOutOfMemory = true; }
        ~ReportingScope() { tReportingOutOfMemory = false; }
    } scope;
    char report[4096];
    size_t length = 0;
    report[0] = '\0';
    length =
        AppendFormat(report, sizeof(report), length, "Could not allocate memory: System out of memory!\n");
    length = AppendFormat(report, sizeof(report), length,
                          "Trying to allocate: %zuB with %d alignment. MemoryLabel: %s\n", size,
                          static_cast<int>(alignment), GetMemoryLabelName(label));
    length = AppendFormat(report, sizeof(report), length, "Allocation happend at: Line:%d in %s\n", line,
                          file ? file : "");
    // Appends the overview behind the lines above; a long one is cut at the buffer's end rather
    // than overrunning it.
    PrintMemoryOverview(report, sizeof(report), length);
    // The report is passed as an argument, not as the format, so a percent sign in a file or
    // allocator name is printed as it stands.
    PrintfConsole("%s", report);
    LogEngineMessage(report, 0, "", line, kLogFatal, 0, 0);
}

// Kept out of line so that the entry points contain little more than the thread-list attempt.
// GetMemoryManager, which may have to create the manager, is called only here.
[[gnu::noinline]] static void* AllocateLabeledSlow(size_t size, size_t alignment, MemoryLabel label,
                                                   int options, const char* file, int line)
{
    return MemoryManagerFastPath::AllocateSlow(GetMemoryManager(), size, alignment, label, options, file,
                                               line);
}

void* AllocateLabeled(size_t size, size_t alignment, MemoryLabel label, int options, const char* file,
                      int line)
{
    if (void* ptr = MemoryManagerFastPath::Allocate(size, alignment, label))
        return ptr;
    return AllocateLabeledSlow(size, alignment, label, options, file, line);
}

void* ReallocateLabeled(void* ptr, size_t size, size_t alignment, MemoryLabel label, int options,
                        const char* file, int line)
{
    return GetMemoryManager().Reallocate(ptr, size, alignment, label, options, file, line);
}

void FreeLabeled(void* ptr, MemoryLabel label)
{
    if (ptr != nullptr)
        GetMemoryManager().Deallocate(ptr, label);
}

// Provides memory only and runs no constructor. The bool has no effect, and without options an
// active manager reports when memory runs out.
void* NewLabeled(size_t size, MemoryLabel label, bool, size_t alignment, const char* file, int line)
{
    if (void* ptr = MemoryManagerFastPath::Allocate(size, alignment, label))
        return ptr;
    return AllocateLabeledSlow(size, alignment, label, kAllocateOptionNone, file, line);
}

void DeleteLabeled(void* ptr, MemoryLabel label)
{
    if (ptr != nullptr)
        GetMemoryManager().Deallocate(ptr, label);
}

void InitializeMainThreadAllocators()
{
    // The first caller not yet known as the main thread is recorded as such; any other thread that
    // calls later is turned away. A repeated call on the main thread goes on to ThreadInitialize,
    // which finds the thread's temporary allocator and returns.
    if (!CurrentThreadIsMainThread())
    {
        static bool recorded = false;
        if (recorded)
            return; // the main thread is someone else
        recorded = true;
        SetMainThreadID();
    }
    GetMemoryManager().ThreadInitialize(0);
}

void CleanupMainThreadAllocators()
{
    if (!CurrentThreadIsMainThread())
        return;
    MemoryManager& manager = GetMemoryManager();
    // Maintenance has to come first, because ThreadCleanup destroys the allocators it works on.
    manager.FrameMaintenance(true);
    manager.ThreadCleanup();
}

// Static start-up runs on the main thread: activate the manager there so that every program of the engine
// (tools and tests included) runs with the default allocators. The engine's own start-up calls this again,
// which does nothing more.
static const bool gMainThreadAllocatorsReady = (InitializeMainThreadAllocators(), true);

namespace
{
// The file name is kept as a pointer and not copied, so the text must live as long as the entry,
// as a string literal does.
struct TrackedAllocation
{
    uint64_t size;
    const void* owner;
    const char* file;
    int line;
};
typedef std::map<uint64_t, TrackedAllocation, std::less<uint64_t>,
                 StlAllocator<std::pair<const uint64_t, TrackedAllocation>, kMemManager>>
    TrackedAllocationMap;

// Made on first use, so that static constructors in other source files can register allocations
// whatever the order in which they run.
Mutex& TrackedAllocationMutex()
{
    static Mutex mutex;
    return mutex;
}
TrackedAllocationMap* gTrackedAllocations = nullptr;
} // namespace

void RegisterTrackedAllocation(uint64_t key, size_t size, const void* owner, const char* file, int line)
{
    Mutex::AutoLock lock(TrackedAllocationMutex());
    // The map is made on the first registration, under the lock, so that two first callers cannot
    // both create one.
    if (gTrackedAllocations == nullptr)
        gTrackedAllocations = KAVRA_NEW(TrackedAllocationMap, kMemManager)();
    file = file ? file : "";
    auto it = gTrackedAllocations->find(key);
    // A key that is already present keeps its first entry and the new call is only logged. An
    // address used again must therefore be unregistered before it is registered anew.
    if (it != gTrackedAllocations->end())
    {
        LogEngineMessageFormat(
            kLogError, 0, __LINE__,
            "allocation 0x%p already registered @ %s:l%d size %d; now calling from %s:l%d size %d?",
            reinterpret_cast<void*>(static_cast<uintptr_t>(key)), it->second.file, it->second.line,
            static_cast<int>(it->second.size), file, line, static_cast<int>(size));
        return;
    }
    // Without an owner the allocation stands as its own owner: the key, read as an address, is
    // stored instead.
    const void* keyOwner = owner ? owner : reinterpret_cast<const void*>(static_cast<uintptr_t>(key));
    gTrackedAllocations->emplace(key, TrackedAllocation{size, keyOwner, file, line});
}

void UnregisterTrackedAllocation(uint64_t key, const char*, int)
{
    if (key == 0)
        return;
    Mutex::AutoLock lock(TrackedAllocationMutex());
    // Erasing an unknown key does nothing, so blocks that were never registered may pass through
    // here.
    if (gTrackedAllocations != nullptr)
        gTrackedAllocations->erase(key);
}

bool IsTrackedAllocation(uint64_t key, size_t* size)
{
    Mutex::AutoLock lock(TrackedAllocationMutex());
    if (gTrackedAllocations == nullptr)
        return false;
    auto it = gTrackedAllocations->find(key);
    if (it == gTrackedAllocations->end())
        return false;
    // Callers that only want the yes or no pass null. For an unknown key the function has returned
    // before this, leaving *size unchanged.
    if (size != nullptr)
        *size = static_cast<size_t>(it->second.size);
    return true;
}

// The global operator new and delete: label NewDelete, alignment 16 (or the type's). A throwing new never
// returns null: after the out-of-memory report the process ends.
[[gnu::noinline]] static void* OverloadedNewSlow(size_t size, size_t alignment, const char* file,
                                                 bool nothrow)
{
    MemoryManager& manager = GetMemoryManager();
    void* ptr = MemoryManagerFastPath::AllocateSlow(manager, size, alignment, kMemNewDelete,
                                                    kAllocateOptionNone, file, 0);
    if (ptr == nullptr)
    {
        // The active manager has reported already; the fallback heap does not report.
        if (!manager.IsActive())
            manager.ReportOutOfMemory(size, RoundAlignment(alignment), kMemNewDelete, 0, file);
        // A nothrow caller gets the null back and has to test for it.
        if (!nothrow)
            abort();
    }
    return ptr;
}

static inline void* OverloadedNew(size_t size, size_t alignment, const char* file, bool nothrow)
{
    // operator new must return a non-null pointer even for zero bytes, so such a request becomes
    // one of 4 bytes, which the label statistics also count as 4.
    size = size == 0 ? 4 : size;
    if (void* ptr = MemoryManagerFastPath::Allocate(size, alignment, kMemNewDelete))
        return ptr;
    return OverloadedNewSlow(size, alignment, file, nothrow);
}

void* operator new(size_t size)
{
    return OverloadedNew(size, 16, "Overloaded New", false);
}
void* operator new[](size_t size)
{
    return OverloadedNew(size, 16, "Overloaded New[]", false);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return OverloadedNew(size, 16, "Overloaded New", true);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return OverloadedNew(size, 16, "Overloaded New[]", true);
}
// Type alignments above 16 are refused by the thread list, so a 32-aligned object goes the slow
// way, where the alignment is rounded before the allocator sees it.
void* operator new(size_t size, std::align_val_t alignment)
{
    return OverloadedNew(size, static_cast<size_t>(alignment), "Overloaded New", false);
}
void* operator new[](size_t size, std::align_val_t alignment)
{
    return OverloadedNew(size, static_cast<size_t>(alignment), "Overloaded New[]", false);
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return OverloadedNew(size, static_cast<size_t>(alignment), "Overloaded New", true);
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return OverloadedNew(size, static_cast<size_t>(alignment), "Overloaded New[]", true);
}

// Every form of delete ends in the same call and drops the size and alignment it is given, because
// the owning allocator knows the block's size. Any form can therefore free a block from any form
// of new.
void operator delete(void* ptr) noexcept
{
    FreeLabeled(ptr, kMemNewDelete);
}
void operator delete[](void* ptr) noexcept
{
    FreeLabeled(ptr, kMemNewDelete);
}
// The language calls the nothrow forms when a constructor throws inside a nothrow new expression;
// they must free exactly as the plain ones do.
void operator delete(void* ptr, const std::nothrow_t&) noexcept
{
    FreeLabeled(ptr, kMemNewDelete);
}
void operator delete[](void* ptr, const std::nothrow_t&) noexcept
{
    FreeLabeled(ptr, kMemNewDelete);
}
void operator delete(void* ptr, size_t) noexcept
{
    FreeLabeled(ptr, kMemNewDelete);
}
void operator delete[](void* ptr, size_t) noexcept
{
    FreeLabeled(ptr, kMemNewDelete);
}
void operator delete(void* ptr, std::align_val_t) noexcept
{
    FreeLabeled(ptr, kMemNewDelete);
}
void operator delete[](void* ptr, std::align_val_t) noexcept
{
    FreeLabeled(ptr, kMemNewDelete);
}
void operator delete(void* ptr, size_t, std::align_val_t) noexcept
{
    FreeLabeled(ptr, kMemNewDelete);
}
void operator delete[](void* ptr, size_t, std::align_val_t) noexcept
{
    FreeLabeled(ptr, kMemNewDelete);
}
void operator delete(void* ptr, std::align_val_t, const std::nothrow_t&) noexcept
{
    FreeLabeled(ptr, kMemNewDelete);
}
void operator delete[](void* ptr, std::align_val_t, const std::nothrow_t&) noexcept
{
    FreeLabeled(ptr, kMemNewDelete);
}
