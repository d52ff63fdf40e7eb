#include "Runtime/Foundation/Memory/MemoryManager.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "Runtime/Foundation/Memory/BaseAllocator.h"

// Interim implementation: C library blocks with a 16-byte size prefix.

static const char* const kLabelNames[kMemLabelCount] = {
    "Default", "Permanent", "NewDelete", "MallocFree", "Thread", "PVS", "Manager", "DynamicGeometry",
    "VertexData", "ImmediateGeometry", "Geometry", "BatchedGeometry", "Particles", "Texture", "Shader",
    "TextureCache", "GfxDevice", "GfxThread", "Animation", "Audio", "AudioData", "AudioProcessing", "FMOD",
    "FMODStream", "FMODSample", "FMODExtraDSP", "Font", "Physics", "Serialization", "Input", "IO", "IO2",
    "ThreadStack", "TextAsset", "GarbageCollector", "GLib", "GLibImage", "ManagedRuntime", "ManagedCode",
    "ScriptingNativeRuntime", "BaseObject", "Resource", "Renderer", "Transform", "File", "TempOverflow",
    "Network", "WebCam", "Profiler", "MemoryProfiler", "MemoryProfilerString", "Culling", "Skinning", "Terrain",
    "Shadow", "STL", "String", "StaticString", "DynamicArray", "UTF16String", "Utility", "Curl", "PoolAlloc",
    "Navigation", "AssetServerCache", "TypeTree", "ScriptManager", "Substance", "Sprites", "ClusterRenderer",
    "EditorGui", "EditorUtility", "VersionControl", "UndoBuffer", "Undo", "AssetDatabase", "PreviewImage",
    "AssetImporter", "FBXImporter", "TempAlloc", "PS3VideoMemory", "PS3RingBuffers", "PS3RSXBuffers",
    "PS3DelayedRelease", "PSP2GXMBuffers", "PSP2GXMVertexData", "WinRTTLS"};

const char* GetMemoryLabelName(MemoryLabel label)
{
    return label < kMemLabelCount ? kLabelNames[label] : "Custom";
}

static size_t RoundAlignment(size_t alignment)
{
    return ((alignment - 1) | 15) + 1;
}

static void* RawAllocate(size_t size, size_t alignment)
{
    alignment = RoundAlignment(alignment);
    size_t header = alignment;
    void* raw = nullptr;
    if (posix_memalign(&raw, alignment, size + header) != 0)
        return nullptr;
    char* user = static_cast<char*>(raw) + header;
    reinterpret_cast<size_t*>(user)[-1] = size;
    reinterpret_cast<size_t*>(user)[-2] = header;
    return user;
}

static void RawFree(void* ptr)
{
    if (ptr == nullptr)
        return;
    char* user = static_cast<char*>(ptr);
    free(user - reinterpret_cast<size_t*>(user)[-2]);
}

MemoryManager::MemoryManager() = default;

MemoryManager& GetMemoryManager()
{
    alignas(MemoryManager) static unsigned char storage[sizeof(MemoryManager)];
    static MemoryManager* manager = new (storage) MemoryManager();
    return *manager;
}

void* MemoryManager::Allocate(size_t size, size_t alignment, MemoryLabel, int, const char*, int)
{
    return RawAllocate(size, alignment);
}

void* MemoryManager::Reallocate(void* ptr, size_t size, size_t alignment, MemoryLabel label, int options,
                                const char* file, int line)
{
    if (ptr == nullptr)
        return Allocate(size, alignment, label, options, file, line);
    void* fresh = RawAllocate(size, alignment);
    if (fresh == nullptr)
        return nullptr;
    size_t old = reinterpret_cast<size_t*>(ptr)[-1];
    memcpy(fresh, ptr, old < size ? old : size);
    RawFree(ptr);
    return fresh;
}

void MemoryManager::Deallocate(void* ptr, MemoryLabel)
{
    RawFree(ptr);
}

void MemoryManager::ThreadInitialize(size_t) {}
void MemoryManager::ThreadCleanup() {}
void MemoryManager::SetTempAllocatorSize(size_t) {}
void MemoryManager::FrameMaintenance(bool) {}
BaseAllocator* MemoryManager::GetAllocator(MemoryLabel) const
{
    return nullptr;
}
BaseAllocator* MemoryManager::GetAllocatorContainingPtr(const void*)
{
    return nullptr;
}
BaseAllocator* MemoryManager::SetLabelAllocator(MemoryLabel, BaseAllocator*)
{
    return nullptr;
}
void MemoryManager::ReportOutOfMemory(size_t, size_t, MemoryLabel, int, const char*) {}
size_t MemoryManager::PrintMemoryOverview(char*, size_t, size_t length) const
{
    return length;
}
void MemoryManager::InitializeDefaultAllocators() {}

void* AllocateLabeled(size_t size, size_t alignment, MemoryLabel label, int options, const char* file, int line)
{
    return GetMemoryManager().Allocate(size, alignment, label, options, file, line);
}

void* ReallocateLabeled(void* ptr, size_t size, size_t alignment, MemoryLabel label, int options, const char* file,
                        int line)
{
    return GetMemoryManager().Reallocate(ptr, size, alignment, label, options, file, line);
}

void FreeLabeled(void* ptr, MemoryLabel label)
{
    GetMemoryManager().Deallocate(ptr, label);
}

void* NewLabeled(size_t size, MemoryLabel label, bool, size_t alignment, const char* file, int line)
{
    return GetMemoryManager().Allocate(size, alignment, label, kAllocateOptionNone, file, line);
}

void DeleteLabeled(void* ptr, MemoryLabel label)
{
    GetMemoryManager().Deallocate(ptr, label);
}

void InitializeMainThreadAllocators() {}
void CleanupMainThreadAllocators() {}
void RegisterTrackedAllocation(uint64_t, size_t, const void*, const char*, int) {}
void UnregisterTrackedAllocation(uint64_t, const char*, int) {}
