#pragma once

// Labelled memory: every allocation of the engine names what it is for. The memory manager routes each
// label to one allocator, counts bytes per allocator and reports running out of memory.

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

// The numbers are stored in reports and tables: never reorder.
enum MemoryLabel : uint32_t
{
    kMemDefault = 0,
    kMemPermanent,
    kMemNewDelete,
    kMemMallocFree,
    kMemThread,
    kMemPVS,
    kMemManager,
    kMemDynamicGeometry,
    kMemVertexData,
    kMemImmediateGeometry,
    kMemGeometry, // 10
    kMemBatchedGeometry,
    kMemParticles,
    kMemTexture,
    kMemShader,
    kMemTextureCache,
    kMemGfxDevice,
    kMemGfxThread,
    kMemAnimation,
    kMemAudio,
    kMemAudioData, // 20
    kMemAudioProcessing,
    kMemFMOD,
    kMemFMODStream,
    kMemFMODSample,
    kMemFMODExtraDSP,
    kMemFont,
    kMemPhysics,
    kMemSerialization,
    kMemInput,
    kMemIO, // 30
    kMemIO2,
    kMemThreadStack,
    kMemTextAsset,
    kMemGarbageCollector,
    kMemGLib,
    kMemGLibImage,
    kMemManagedRuntime,
    kMemManagedCode,
    kMemScriptingNativeRuntime,
    kMemBaseObject, // 40
    kMemResource,
    kMemRenderer,
    kMemTransform,
    kMemFile,
    kMemTempOverflow,
    kMemNetwork,
    kMemWebCam,
    kMemProfiler,
    kMemMemoryProfiler,
    kMemMemoryProfilerString, // 50
    kMemCulling,
    kMemSkinning,
    kMemTerrain,
    kMemShadow,
    kMemSTL,
    kMemString,
    kMemStaticString,
    kMemDynamicArray,
    kMemUTF16String,
    kMemUtility, // 60
    kMemCurl,
    kMemPoolAlloc,
    kMemNavigation,
    kMemAssetServerCache,
    kMemTypeTree,
    kMemScriptManager,
    kMemSubstance,
    kMemSprites,
    kMemClusterRenderer,
    kMemEditorGui, // 70
    kMemEditorUtility,
    kMemVersionControl,
    kMemUndoBuffer,
    kMemUndo,
    kMemAssetDatabase,
    kMemPreviewImage,
    kMemAssetImporter,
    kMemFBXImporter,
    kMemTempAlloc,
    kMemPS3VideoMemory, // 80
    kMemPS3RingBuffers,
    kMemPS3RSXBuffers,
    kMemPS3DelayedRelease,
    kMemPSP2GXMBuffers,
    kMemPSP2GXMVertexData,
    kMemWinRTTLS,
    kMemLabelCount // 87
};
static_assert(kMemTempAlloc == 79 && kMemStaticString == 57 && kMemLabelCount == 87);

// Name printed in reports; "Custom" for any number above the last label.
const char* GetMemoryLabelName(MemoryLabel label);

enum AllocateOptions : int
{
    kAllocateOptionNone = 0,
    // The caller accepts a null result: no out-of-memory report is made.
    kAllocateOptionReturnNullIfOutOfMemory = 1
};

// Alignments are rounded up to multiples of 16 (and powers of two). File and line only appear in the
// out-of-memory report; engine callers pass an empty file text.
void* AllocateLabeled(size_t size, size_t alignment, MemoryLabel label, int options = kAllocateOptionNone,
                      const char* file = "", int line = 0);
// A null pointer allocates. On failure the old block stays valid and null is returned.
void* ReallocateLabeled(void* ptr, size_t size, size_t alignment, MemoryLabel label,
                        int options = kAllocateOptionNone, const char* file = "", int line = 0);
// A null pointer is ignored.
void FreeLabeled(void* ptr, MemoryLabel label);
// Storage for an object the caller constructs in place; the root flag is ignored.
void* NewLabeled(size_t size, MemoryLabel label, bool asRoot, size_t alignment, const char* file, int line);
// Frees the storage of an object whose destructor the caller already ran.
void DeleteLabeled(void* ptr, MemoryLabel label);

#define KAVRA_MALLOC(label, size) AllocateLabeled((size), 16, (label), kAllocateOptionNone, "", __LINE__)
#define KAVRA_MALLOC_ALIGNED(label, size, align)                                                             \
    AllocateLabeled((size), (align), (label), kAllocateOptionNone, "", __LINE__)
// Null on failure without an out-of-memory report.
#define KAVRA_MALLOC_NULL(label, size)                                                                       \
    AllocateLabeled((size), 16, (label), kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__)
#define KAVRA_REALLOC(label, ptr, size)                                                                      \
    ReallocateLabeled((ptr), (size), 16, (label), kAllocateOptionNone, "", __LINE__)
#define KAVRA_FREE(label, ptr) FreeLabeled((ptr), (label))

// KAVRA_NEW(Foo, kMemRenderer)(a, b) constructs a Foo in labelled storage; KAVRA_DELETE(p, kMemRenderer)
// destroys it and frees the storage with the same label.
#define KAVRA_NEW(T, label) new (NewLabeled(sizeof(T), (label), false, alignof(T), "", __LINE__)) T
#define KAVRA_DELETE(ptr, label) DeleteObjectLabeled((ptr), (label))

template <class T> inline void DeleteObjectLabeled(T* ptr, MemoryLabel label)
{
    if (ptr == nullptr)
        return;
    void* storage = ptr;
    if constexpr (std::is_polymorphic_v<T>)
        storage = dynamic_cast<void*>(ptr); // the most derived object's address is the block
    ptr->~T();
    DeleteLabeled(storage, label);
}

// Standard allocator for std containers whose blocks carry a label. Throws std::bad_alloc after the
// out-of-memory report, as the containers require.
template <class T, MemoryLabel Label = kMemSTL> class StlAllocator
{
public:
    using value_type = T;
    template <class U> struct rebind
    {
        using other = StlAllocator<U, Label>;
    };

    StlAllocator() noexcept = default;
    template <class U> StlAllocator(const StlAllocator<U, Label>&) noexcept {}

    T* allocate(size_t n)
    {
        if (n > SIZE_MAX / sizeof(T))
            throw std::bad_array_new_length();
        void* p = AllocateLabeled(n * sizeof(T), alignof(T), Label, kAllocateOptionNone, "", __LINE__);
        if (p == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) noexcept { FreeLabeled(p, Label); }

    template <class U> bool operator==(const StlAllocator<U, Label>&) const noexcept { return true; }
    template <class U> bool operator!=(const StlAllocator<U, Label>&) const noexcept { return false; }
};

class BaseAllocator;
class MemoryManager;
class SmallBlockHeap;

// The process-wide manager; the first call builds it in static storage (usable before main).
MemoryManager& GetMemoryManager();

// The main thread's start-up seam: records the calling thread as the main thread and gives it its
// temporary allocator, which creates the default allocators and activates the manager. Idempotent.
void InitializeMainThreadAllocators();
// The main thread's teardown: frame maintenance, then the thread clean-up that returns every label to the
// fallback heap.
void CleanupMainThreadAllocators();

// Registry of memory allocated outside the manager (graphics buffers and textures). A null owner means
// the key itself.
void RegisterTrackedAllocation(uint64_t key, size_t size, const void* owner, const char* file, int line);
void UnregisterTrackedAllocation(uint64_t key, const char* file, int line);

// The manager itself. It takes no lock: the label table and the allocator list change only on the main
// thread at start-up and teardown; each allocator protects itself.
class MemoryManager
{
public:
    static constexpr int kMaxAllocators = 16;

    MemoryManager();

    void* Allocate(size_t size, size_t alignment, MemoryLabel label, int options, const char* file, int line);
    void* Reallocate(void* ptr, size_t size, size_t alignment, MemoryLabel label, int options,
                     const char* file, int line);
    void Deallocate(void* ptr, MemoryLabel label);

    // Gives the calling thread its temporary stack allocator; 0 picks 512 KiB on the main thread, 64 KiB
    // elsewhere. The main thread's first call makes the default allocators and activates the manager.
    void ThreadInitialize(size_t blockSize = 0);
    // Takes the calling thread's temporary allocator away; on the main thread also deactivates the
    // manager and points every label back at the fallback heap.
    void ThreadCleanup();
    // Resizes the calling thread's stack block [bytes]; only while it holds no temporary allocation.
    void SetTempAllocatorSize(size_t bytes);
    void FrameMaintenance(bool cleanup);

    BaseAllocator* GetAllocator(MemoryLabel label) const;
    BaseAllocator* GetAllocatorContainingPtr(const void* ptr);
    BaseAllocator* GetFallbackAllocator() const { return m_FallbackAllocator; }
    BaseAllocator* GetTempAllocator() const { return m_TempAllocator; }
    int GetAllocatorCount() const { return m_NumAllocators; }
    BaseAllocator* GetRegisteredAllocator(int index) const { return m_Allocators[index]; }
    bool IsActive() const { return m_IsActive; }

    // Live bytes (requested sizes) and blocks per label, counted under the label each call names: exact when
    // every call for a block names the label it was made with, as the engine does (a block freed or
    // reallocated under another label takes its bytes from that other label's count).
    int64_t GetAllocatedBytes(MemoryLabel label) const;
    int64_t GetAllocationCount(MemoryLabel label) const;

    // Points one label at another allocator and returns the previous one (tests, special heaps).
    BaseAllocator* SetLabelAllocator(MemoryLabel label, BaseAllocator* allocator);

    void ReportOutOfMemory(size_t size, size_t alignment, MemoryLabel label, int line, const char* file);
    // Appends the per-allocator overview to a text buffer; returns the new length (cut at capacity - 1).
    size_t PrintMemoryOverview(char* buffer, size_t capacity, size_t length) const;

    void InitializeDefaultAllocators();

private:
    friend struct MemoryManagerFastPath;
    inline void* AllocateFromThreadList(size_t size, size_t alignment, MemoryLabel label);
    // Past the small-block heaps' thread lists: other alignments and sizes, an empty list, the temporary
    // label, an inactive manager.
    [[gnu::noinline]] void* AllocateSlow(size_t size, size_t alignment, MemoryLabel label, int options,
                                         const char* file, int line);
    // Past the small-block heaps, on an active manager.
    [[gnu::noinline]] void DeallocateSlow(void* ptr, MemoryLabel label);
    void* AllocateActive(size_t size, size_t alignment, MemoryLabel label, int options, const char* file,
                         int line);
    // Frees through the owner and counts the freed bytes under label.
    void DeallocateWith(BaseAllocator* owner, void* ptr, MemoryLabel label);
    static void AtForkPrepare();
    static void AtForkParent();
    static void AtForkChild();

    BaseAllocator* m_FallbackAllocator = nullptr;
    BaseAllocator* m_TempAllocator = nullptr;
    BaseAllocator* m_Allocators[kMaxAllocators] = {};
    BaseAllocator* m_LabelAllocators[kMemLabelCount] = {};
    // While active, the small-block heap of each label's allocator (null: none, or the temporary label), so
    // that small blocks are made and freed without the allocator's call.
    SmallBlockHeap* m_LabelSmallHeaps[kMemLabelCount] = {};
    void UpdateLabelSmallHeap(MemoryLabel label);
    static void CountLabel(MemoryLabel label, int64_t bytes, int64_t blocks);
    int m_NumAllocators = 0;
    bool m_DefaultAllocatorsMade = false;
    bool m_IsActive = false;
};

// Whether key is registered; its size is written when asked for.
bool IsTrackedAllocation(uint64_t key, size_t* size = nullptr);
