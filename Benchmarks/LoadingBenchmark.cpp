// Background loading: a 100k-object file read on the loading thread "KavraPreload" while the main thread
// runs empty frames that integrate within the 10 ms budget (per-frame integration time: maximum and 99th
// percentile; total time; the loading thread's read alone), beside the same file loaded synchronously on
// the main thread. Goals: the p99
// frame stays within 1.2x the budget, and the total within 1.5x the synchronous load plus the 0.1 s
// integration polls.
//
// The synchronous load is also set beside reading the file's bytes once (one read into a buffer kept
// across runs, the file in the page cache for both). Goal: the load within 8x of the read.
//
// Where the synchronous load goes: the same load with every instance ID asked for first ("ids_ms") and
// then every object loaded ("loads_ms"), and three uncontended lock pairs per object alone (the manager's
// in its two calls and the registry's at registration), beside the load.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/BaseClasses/ObjectEvents.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Player/Loading/PreloadManager.h"
#include "Runtime/Player/SerializedFile/PersistentManager.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

#include "Benchmarks/BenchmarkRatios.h"

namespace
{
constexpr int kObjectCount = 100000;
constexpr int kFloatsPerObject = 16;
constexpr const char* kFilePath = "/tmp/kavra-loading-benchmark.assets";

class SceneThing : public Object
{
public:
    using Super = Object;
    static constexpr int kClassID = 10;
    static constexpr const char* kClassName = "SceneThing";
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<SceneThing>(); }
    SceneThing(MemoryLabel label, ObjectCreateMode mode) : Object(label, mode) {}

    DECLARE_OBJECT_SERIALIZE()

    std::string m_Name;
    std::vector<float> m_Values;
    PPtr<Object> m_Next;
};

template <class TransferFunction> void SceneThing::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_Values, "m_Values");
    transfer.Transfer(m_Next, "m_Next");
}
IMPLEMENT_OBJECT_SERIALIZE(SceneThing)

void PrepareFile()
{
    static bool s_Prepared = false;
    if (s_Prepared)
        return;
    s_Prepared = true;
    SetMainThreadID();
    InitializeCommonStringTable();
    InitializeEventManager();
    InitializeObjectRegistry();
    RegisterAllClasses();
    RegisterClassCallbacksOf<SceneThing>();
    RunClassRegisterCallbacks();

    SerializedFileWriter writer;
    std::vector<SceneThing*> made;
    for (int i = 0; i < kObjectCount; ++i)
    {
        auto* thing = static_cast<SceneThing*>(
            Object::CreateByClassID(SceneThing::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        thing->m_Name = "thing " + std::to_string(i);
        thing->m_Values.assign(kFloatsPerObject, float(i));
        if (!made.empty())
            thing->m_Next = made.back();
        made.push_back(thing);
        writer.AddObject(i + 1, *thing);
    }
    writer.WriteToFile(kFilePath);
    for (SceneThing* thing : made)
        DestroySingleObject(thing);
}

void DestroyLoaded(benchmark::State& state)
{
    std::vector<Object*> loaded;
    Object::FindAllDerivedObjects(SceneThing::kClassID, &loaded, false);
    if (loaded.size() != size_t(kObjectCount))
        state.SkipWithError("not every object was loaded");
    for (Object* object : loaded)
    {
        object->SetIsPersistent(false);
        DestroySingleObject(object);
    }
}

// Reads the whole file on the loading thread and waits until the main thread has integrated it.
class WholeFileOperation : public PreloadManagerOperation
{
public:
    void Perform() override
    {
        const double start = GetTimeSinceStartup();
        GetPersistentManager().LoadWholeFileOnLoadingThread(kFilePath, nullptr, nullptr, -1, false, nullptr);
        m_ReadSeconds = GetTimeSinceStartup() - start;
        GetPersistentManager().WaitUntilIntegrated();
        m_Done = true;
    }
    // The loading thread's read of the file, before integration [s].
    double m_ReadSeconds = 0.0;
    void IntegrateMainThread() override {}
    bool HasIntegrateMainThread() override { return false; }
};

void BM_BackgroundLoad(benchmark::State& state)
{
    PrepareFile();
    std::vector<double> frames;
    double total = 0.0;
    double read = 0.0;
    for (auto _ : state)
    {
        PersistentManager& persistentManager = CreatePersistentManager();
        PreloadManager& preload = GetPreloadManager();
        auto* operation = new WholeFileOperation();
        preload.AddToQueue(operation);
        const double start = GetTimeSinceStartup();
        // Empty frames: only the loading step.
        while (!operation->IsDone() || preload.IsLoadingOrQueued())
        {
            // Only frames that integrate count: the others spin while the thread reads.
            const bool integrates =
                persistentManager.IsIntegrationAllowed() && persistentManager.HasQueuedObjects();
            const double frameStart = GetTimeSinceStartup();
            preload.UpdatePreloadingSingleStep(false);
            if (integrates)
                frames.push_back(GetTimeSinceStartup() - frameStart);
        }
        preload.UpdatePreloadingSingleStep(false);
        total += GetTimeSinceStartup() - start;
        read += operation->m_ReadSeconds;
        operation->Release();
        state.PauseTiming();
        DeletePreloadManager();
        DestroyLoaded(state);
        ReleasePersistentManager();
        state.ResumeTiming();
    }
    std::sort(frames.begin(), frames.end());
    const size_t p99 = frames.empty() ? 0 : std::min(frames.size() - 1, frames.size() * 99 / 100);
    state.counters["frame_max_ms"] = frames.empty() ? 0.0 : frames.back() * 1000.0;
    state.counters["frame_p99_ms"] = frames.empty() ? 0.0 : frames[p99] * 1000.0;
    state.counters["total_ms"] = total * 1000.0 / double(state.iterations());
    state.counters["thread_read_ms"] = read * 1000.0 / double(state.iterations());
    state.counters["integrating_frames"] = double(frames.size()) / double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjectCount);
}
BENCHMARK(BM_BackgroundLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_SynchronousLoad(benchmark::State& state)
{
    PrepareFile();
    for (auto _ : state)
    {
        PersistentManager& manager = CreatePersistentManager();
        for (int pathID = 1; pathID <= kObjectCount; ++pathID)
            benchmark::DoNotOptimize(
                manager.LoadObjectOnMainThread(manager.InstanceIDForPathAndPathID(kFilePath, pathID)));
        state.PauseTiming();
        DestroyLoaded(state);
        ReleasePersistentManager();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjectCount);
}
BENCHMARK(BM_SynchronousLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The synchronous load's two calls timed apart.
void BM_SynchronousLoadSplit(benchmark::State& state)
{
    PrepareFile();
    double idSeconds = 0, loadSeconds = 0;
    for (auto _ : state)
    {
        PersistentManager& manager = CreatePersistentManager();
        std::vector<int32_t> ids(kObjectCount + 1);
        const double t0 = GetTimeSinceStartup();
        for (int pathID = 1; pathID <= kObjectCount; ++pathID)
            ids[size_t(pathID)] = manager.InstanceIDForPathAndPathID(kFilePath, pathID);
        const double t1 = GetTimeSinceStartup();
        for (int pathID = 1; pathID <= kObjectCount; ++pathID)
            benchmark::DoNotOptimize(manager.LoadObjectOnMainThread(ids[size_t(pathID)]));
        const double t2 = GetTimeSinceStartup();
        idSeconds += t1 - t0;
        loadSeconds += t2 - t1;
        state.PauseTiming();
        DestroyLoaded(state);
        ReleasePersistentManager();
        state.ResumeTiming();
    }
    state.counters["ids_ms"] = idSeconds * 1000 / double(state.iterations());
    state.counters["loads_ms"] = loadSeconds * 1000 / double(state.iterations());
}
BENCHMARK(BM_SynchronousLoadSplit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The locks of the synchronous load alone: three recursive mutexes taken and released once per object.
void BM_ThreeLockPairs(benchmark::State& state)
{
    Mutex a, b, c;
    for (auto _ : state)
    {
        for (int i = 0; i < kObjectCount; ++i)
        {
            a.Lock();
            a.Unlock();
            b.Lock();
            b.Unlock();
            c.Lock();
            c.Unlock();
        }
    }
}
BENCHMARK(BM_ThreeLockPairs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ReadBytesOnce(benchmark::State& state)
{
    PrepareFile();
    // Sized and touched before the runs: the read goes into warm memory.
    std::vector<char> buffer;
    if (std::FILE* file = std::fopen(kFilePath, "rb"))
    {
        std::fseek(file, 0, SEEK_END);
        buffer.assign(size_t(std::max(0L, std::ftell(file))), 1);
        std::fclose(file);
    }
    for (auto _ : state)
    {
        std::FILE* file = std::fopen(kFilePath, "rb");
        if (file == nullptr)
        {
            state.SkipWithError("the file could not be opened");
            break;
        }
        std::fseek(file, 0, SEEK_END);
        const long length = std::ftell(file);
        std::fseek(file, 0, SEEK_SET);
        buffer.resize(size_t(length));
        if (std::fread(buffer.data(), 1, buffer.size(), file) != buffer.size())
            state.SkipWithError("the file could not be read");
        std::fclose(file);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.counters["file_MB"] = double(buffer.size()) / (1024.0 * 1024.0);
}
// As many iterations as the load, so that the two runs carry one name apart from the function.
BENCHMARK(BM_ReadBytesOnce)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_BackgroundLoad", "BM_SynchronousLoad"},
                                 {"BM_SynchronousLoad", "BM_ReadBytesOnce", "<= 8"},
                                 {"BM_ThreeLockPairs", "BM_SynchronousLoad"})
