// The temporary render-texture pool over a frame of requests (three textures got, released and aged, as a
// camera with image filters asks for them), with the heap blocks counted under PoolAlloc (the node pools'
// bubbles), BaseObject (new textures) and NewDelete; after warm-up all three stay at zero. Beside it the
// pool's container work alone on pooled nodes and on the standard allocator (the peer: one heap block per
// node).

#include <benchmark/benchmark.h>

#include <list>
#include <set>

#include "Benchmarks/CountingAllocator.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/BaseClasses/ObjectEvents.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Utilities/PoolNodeAllocator.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TemporaryRenderTexturePool.h"

namespace
{
NullGfxDevice& StartOnce()
{
    static NullGfxDevice* s_Device = []
    {
        SetMainThreadID();
        InitializeCommonStringTable();
        InitializeEventManager();
        InitializeObjectRegistry();
        RegisterGraphicsClasses();
        RunClassRegisterCallbacks();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasRenderToTexture = true;
        caps.supportsRenderTextureFormat[0] = true;
        caps.npotRenderTextureSupport = 2;
        caps.maxRenderTextureSize = 4096;
        auto* device = new NullGfxDevice();
        SetGfxDevice(device);
        return device;
    }();
    return *s_Device;
}

void Frame(TemporaryRenderTexturePool& pool)
{
    RenderTexture* a = pool.GetTempBuffer(512, 512, 2, kRTFormatARGB32, 0, kRTReadWriteDefault, 1);
    RenderTexture* b = pool.GetTempBuffer(256, 256, 0, kRTFormatARGB32, kTempBufferNoRestore, kRTReadWriteDefault, 1);
    RenderTexture* c = pool.GetTempBuffer(128, 128, 0, kRTFormatARGB32, kTempBufferNoRestore, kRTReadWriteDefault, 1);
    // Surfaces are made on first use, as a camera's first SetActive would.
    if (!a->IsCreated())
        a->Create();
    pool.ReleaseTempBuffer(c);
    pool.ReleaseTempBuffer(b);
    pool.ReleaseTempBuffer(a);
    pool.AgeTempBuffers(15);
}

void BM_TempBufferFrame(benchmark::State& state)
{
    StartOnce();
    TemporaryRenderTexturePool pool;
    for (int i = 0; i < 4; ++i)
        Frame(pool); // warm-up: textures, surfaces and node pools made
    MemoryManager& memory = GetMemoryManager();
    CountingAllocator poolAlloc(*memory.GetAllocator(kMemPoolAlloc));
    CountingAllocator baseObject(*memory.GetAllocator(kMemBaseObject));
    CountingAllocator newDelete(*memory.GetAllocator(kMemNewDelete));
    BaseAllocator* previousPool = memory.SetLabelAllocator(kMemPoolAlloc, &poolAlloc);
    BaseAllocator* previousObject = memory.SetLabelAllocator(kMemBaseObject, &baseObject);
    BaseAllocator* previousNew = memory.SetLabelAllocator(kMemNewDelete, &newDelete);
    for (auto _ : state)
        Frame(pool);
    memory.SetLabelAllocator(kMemPoolAlloc, previousPool);
    memory.SetLabelAllocator(kMemBaseObject, previousObject);
    memory.SetLabelAllocator(kMemNewDelete, previousNew);
    state.counters["PoolAlloc"] = benchmark::Counter(double(poolAlloc.count.load()), benchmark::Counter::kAvgIterations);
    state.counters["BaseObject"] = benchmark::Counter(double(baseObject.count.load()), benchmark::Counter::kAvgIterations);
    state.counters["NewDelete"] = benchmark::Counter(double(newDelete.count.load()), benchmark::Counter::kAvgIterations);
    state.counters["created"] = double(pool.GetCreatedCount());
}
BENCHMARK(BM_TempBufferFrame);

struct Entry
{
    int stamp;
    int id;
};

// Three IDs into the handed-out set and out to the free list, the free list emptied: the pool's container
// work of one frame.
template <class List, class Set> void ContainerFrame(List& free, Set& handedOut, int& stamp)
{
    for (int id = 1; id <= 3; ++id)
        handedOut.insert(id);
    for (int id = 3; id >= 1; --id)
    {
        handedOut.erase(id);
        free.push_back(Entry{stamp, id});
    }
    ++stamp;
    while (!free.empty())
        free.erase(free.begin());
}

void BM_ContainersOnPooledNodes(benchmark::State& state)
{
    std::list<Entry, PoolNodeAllocator<Entry>> free;
    std::set<int, std::less<int>, PoolNodeAllocator<int>> handedOut;
    int stamp = 0;
    for (auto _ : state)
    {
        ContainerFrame(free, handedOut, stamp);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ContainersOnPooledNodes);

void BM_ContainersOnTheHeap(benchmark::State& state)
{
    std::list<Entry> free;
    std::set<int> handedOut;
    int stamp = 0;
    for (auto _ : state)
    {
        ContainerFrame(free, handedOut, stamp);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ContainersOnTheHeap);
} // namespace

BENCHMARK_MAIN();
