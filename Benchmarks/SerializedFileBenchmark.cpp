// Loading a whole serialized file: a 50 MB file of 100k small objects opened through the persistent
// manager and every object read on the main thread (objects/s and MB/s), beside reading the same
// file's bytes into memory in one go, the floor any loader is measured against.

#include <benchmark/benchmark.h>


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
#include "Runtime/Foundation/Files/File.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Player/SerializedFile/PersistentManager.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

#include "Benchmarks/BenchmarkRatios.h"

namespace
{
// Measures loading objects one by one through the persistent manager against one raw read of the
// same file. GetBenchmarkFile() sets up the object model and writes the file on its first call,
// and both benchmarks call it before their timed loops. Path IDs tie the two halves together: they
// are written as 1 to kObjectCount and loaded by the same numbers.
constexpr int kObjectCount = 100000;
// 100k objects of about 500 bytes: a 50 MB file.
constexpr int kFloatsPerObject = 116;

class SmallAsset : public Object
{
public:
    using Super = Object;
    // The one ID used to create the assets and later to find the loaded ones; GetClassID must
    // return the same value.
    static constexpr int kClassID = 10;
    static constexpr const char* kClassName = "SmallAsset";
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<SmallAsset>(); }
    SmallAsset(MemoryLabel label, ObjectCreateMode mode) : Object(label, mode) {}

    DECLARE_OBJECT_SERIALIZE()

    std::string m_Name;
    int32_t m_Flags = 0;
    std::vector<float> m_Values;
    // Refers to the asset created just before this one, and stays null in the first.
    PPtr<Object> m_Next;
};

// The same template serves writing and reading, so the order of these calls is the order of the
// fields in the file.
template <class TransferFunction> void SmallAsset::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_Flags, "m_Flags");
    transfer.Transfer(m_Values, "m_Values");
    transfer.Transfer(m_Next, "m_Next");
}
IMPLEMENT_OBJECT_SERIALIZE(SmallAsset)

struct BenchmarkFile
{
    std::string path;
    uint64_t size = 0;
};

// The path doubles as the "already built" flag: it is empty until the start-up below has run, and
// later calls return at once. Running the start-up twice is thereby avoided.
const BenchmarkFile& GetBenchmarkFile()
{
    static BenchmarkFile s_File;
    if (!s_File.path.empty())
        return s_File;
    SetMainThreadID();
    InitializeCommonStringTable();
    InitializeEventManager();
    InitializeObjectRegistry();
    RegisterAllClasses();
    // Must come before RunClassRegisterCallbacks, so that SmallAsset is registered with the other
    // classes and CreateByClassID can make it.
    RegisterClassCallbacksOf<SmallAsset>();
    RunClassRegisterCallbacks();

    s_File.path = "/tmp/kavra-serialized-file-benchmark.assets";
    SerializedFileWriter writer;
    std::vector<SmallAsset*> assets;
    for (int i = 0; i < kObjectCount; ++i)
    {
        SmallAsset* asset = static_cast<SmallAsset*>(
            Object::CreateByClassID(SmallAsset::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        asset->m_Name = "asset " + std::to_string(i);
        asset->m_Flags = i;
        asset->m_Values.assign(kFloatsPerObject, float(i));
        // With i = 5 the asset has path ID 6 and refers to path ID 5, so in the ascending load
        // order a reference points to an object requested earlier.
        if (!assets.empty())
            asset->m_Next = assets.back();
        assets.push_back(asset);
        writer.AddObject(i + 1, *asset);
    }
    writer.WriteToFile(s_File.path.c_str());
    // Destroyed once the file is written, because BM_LoadEveryObject counts all live SmallAsset
    // objects and assets left here would be counted too.
    for (SmallAsset* asset : assets)
        DestroySingleObject(asset);
    s_File.size = uint64_t(GetFileLength(s_File.path.c_str()));
    return s_File;
}

void BM_LoadEveryObject(benchmark::State& state)
{
    const BenchmarkFile& file = GetBenchmarkFile();
    for (auto _ : state)
    {
        // A new manager for each iteration keeps an earlier pass's state from making the next one
        // cheaper.
        PersistentManager& manager = CreatePersistentManager();
        for (int pathID = 1; pathID <= kObjectCount; ++pathID)
        {
            Object* object =
                manager.LoadObjectOnMainThread(manager.InstanceIDForPathAndPathID(file.path, pathID));
            benchmark::DoNotOptimize(object);
        }
        // The check and the clean-up are left out of the time. A load that returned nothing is not
        // noticed in the loop above; it shows here as a count below kObjectCount.
        state.PauseTiming();
        std::vector<Object*> loaded;
        Object::FindAllDerivedObjects(SmallAsset::kClassID, &loaded, false);
        if (loaded.size() != size_t(kObjectCount))
            state.SkipWithError("not every object loaded");
        for (Object* object : loaded)
        {
            // The persistent mark is cleared before destruction, and both happen while the manager
            // still exists.
            object->SetIsPersistent(false);
            DestroySingleObject(object);
        }
        ReleasePersistentManager();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjectCount);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size));
}
// Wall-clock time, since waiting for the file uses no CPU time and would otherwise not count.
BENCHMARK(BM_LoadEveryObject)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadFileBytes(benchmark::State& state)
{
    const BenchmarkFile& file = GetBenchmarkFile();
    // Allocated and zeroed before timing, so the loop does not pay for the first touch of these
    // pages.
    std::vector<uint8_t> bytes(file.size);
    for (auto _ : state)
    {
        bool read = ReadFromFile(file.path.c_str(), bytes.data(), int(bytes.size()));
        benchmark::DoNotOptimize(read);
        benchmark::ClobberMemory();
    }
    // No objects are made here; the same item count is reported so that the rates of both
    // benchmarks line up.
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjectCount);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size));
}
BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_LoadEveryObject", "BM_ReadFileBytes"})
