// Unloading unused assets over 100k objects, 10% of them unreachable: the engine's collector
// (UnloadUnusedAssets, its four phases read from its own timing line) beside a flat-array mark-and-sweep
// over the same reference graph (nodes by index, edges in one array, mark bits in a byte array).
//
// The population: 10,000 scene components (roots), 80,000 assets they reach (a random forest plus one
// random cross reference per asset, so marking meets objects already marked) and 10,000 assets nothing
// reaches, which refer to each other and to reachable ones. The unreachable assets are made again before
// every engine run (outside the timing); the engine's time per run is the MarkObjects phase for
// "EngineMarkObjects" and the whole run for "EngineUnload". Goal: marking within 5x of the flat peer.
//
// Marking was 9.1x the peer; the profile put a hash look-up per followed reference (every object made from
// code has a negative ID) and a fetch of the 16-byte entry of every referenced object on top. Negative IDs
// then went through a paged direct table, marks into a bit array, and an entry was only read when its
// object is traversed: the CPU time sampled in the marking functions fell by 20-45% and a cache simulation
// counted 22% fewer instructions (56M against 71M over three runs; the peer takes 12M), but wall-clock
// ratios stayed at 8x-15x.
//
// The profile of that code showed marking waiting on memory one miss after another: the entry of the
// popped index, then the object (its virtual table), then the object's reference array, then the direct
// table for each reference. Two changes:
// - Indices taken off the mark stack pass through two short queues (8 deep) before they are traversed: in
//   the first their entry is fetched, in the second their object, so that the misses of several objects
//   overlap. Deeper queues (16) measured slower.
// - Repeated references to directly mapped IDs (about half of all) end at a bit per table slot, a few
//   kilobytes held in cache, instead of a read of the 400 KB table.
// Release build, this code and the earlier one run one after the other nine times on the shared machine
// (load 15-18), medians: MarkObjects 32.8 ms -> 9.9 ms, the peer 2.6 ms, so marking went from 12.1x
// (9.3x-18.0x) to 3.75x (3.2x-7.1x) of the peer; the whole run from 17.0x to 8.2x of the flat
// mark-and-sweep (finding the live objects and building the mapping now weigh as much as marking).
// Sending the negative IDs through the hash map instead of the direct table made marking about a third
// slower again (18.4 ms against 13.8 ms in five paired runs at that hour).
// A hand-written traversal for both classes (EngineMarkObjectsClassTraversals, registered the way an
// engine class registers one) is hardly faster than the reference pass (3.6x against 3.75x in the same
// runs): the virtual transfer and the call per reference are not what costs. What is left is memory the peer
// does not touch: each object and its reference array (a heap block of its own), against the peer's edges in
// one array.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/BaseClasses/NamedObject.h"
#include "Runtime/Foundation/BaseClasses/ObjectEvents.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/GameObject/Component.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Player/Unload/UnloadUnusedAssets.h"

#include "Benchmarks/BenchmarkRatios.h"

namespace
{
constexpr int kComponentCount = 10000;
constexpr int kReachableAssetCount = 80000;
constexpr int kUnreachableAssetCount = 10000;
constexpr int kNodeCount = kComponentCount + kReachableAssetCount + kUnreachableAssetCount;

class BenchComponent : public Component
{
public:
    using Super = Component;
    static constexpr int kClassID = 201;
    static constexpr const char* kClassName = "BenchComponent";
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<BenchComponent>(); }
    BenchComponent(MemoryLabel label, ObjectCreateMode mode) : Component(label, mode) {}
    DECLARE_OBJECT_SERIALIZE()
    std::vector<PPtr<Object>> references;
};

class BenchAsset : public NamedObject
{
public:
    using Super = NamedObject;
    static constexpr int kClassID = 202;
    static constexpr const char* kClassName = "BenchAsset";
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<BenchAsset>(); }
    BenchAsset(MemoryLabel label, ObjectCreateMode mode) : NamedObject(label, mode) {}
    DECLARE_OBJECT_SERIALIZE()
    std::vector<PPtr<Object>> references;
};

template <class TransferFunction> void BenchComponent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(references, "m_References");
}
template <class TransferFunction> void BenchAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(references, "m_References");
}
IMPLEMENT_OBJECT_SERIALIZE(BenchComponent)
IMPLEMENT_OBJECT_SERIALIZE(BenchAsset)

// The reference graph: node i's edges are edges[first[i] .. first[i + 1]). Nodes 0 .. 9,999 are the
// components, then the reachable assets, then the unreachable ones.
struct Graph
{
    std::vector<int> first;
    std::vector<int> edges;
};

const Graph& GetGraph()
{
    static Graph s_Graph;
    if (!s_Graph.first.empty())
        return s_Graph;
    std::mt19937 random(2024u);
    std::vector<std::vector<int>> adjacency(kNodeCount);
    const int firstAsset = kComponentCount;
    const int firstUnreachable = kComponentCount + kReachableAssetCount;
    for (int c = 0; c < kComponentCount; ++c)
    {
        adjacency[size_t(c)].push_back(firstAsset + c);
        adjacency[size_t(c)].push_back(firstAsset + int(random() % kReachableAssetCount));
    }
    for (int a = kComponentCount; a < kReachableAssetCount; ++a)
        adjacency[size_t(firstAsset + int(random() % uint32_t(a)))].push_back(firstAsset + a);
    for (int a = 0; a < kReachableAssetCount; ++a)
        adjacency[size_t(firstAsset + a)].push_back(firstAsset + int(random() % kReachableAssetCount));
    for (int u = 0; u < kUnreachableAssetCount; ++u)
    {
        std::vector<int>& edges = adjacency[size_t(firstUnreachable + u)];
        edges.push_back(firstUnreachable + int(random() % kUnreachableAssetCount));
        edges.push_back(firstUnreachable + int(random() % kUnreachableAssetCount));
        edges.push_back(firstAsset + int(random() % kReachableAssetCount));
    }
    for (const std::vector<int>& edges : adjacency)
    {
        s_Graph.first.push_back(int(s_Graph.edges.size()));
        s_Graph.edges.insert(s_Graph.edges.end(), edges.begin(), edges.end());
    }
    s_Graph.first.push_back(int(s_Graph.edges.size()));
    return s_Graph;
}

// The engine's population of the graph: node i is objects[i].
struct Population
{
    std::vector<Object*> objects;
};

template <class T> T& Make()
{
    return *static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
}

std::vector<PPtr<Object>>& ReferencesOf(Object& object)
{
    if (object.GetClassID() == BenchComponent::kClassID)
        return static_cast<BenchComponent&>(object).references;
    return static_cast<BenchAsset&>(object).references;
}

void LinkNodes(Population& population, int begin, int end)
{
    const Graph& graph = GetGraph();
    for (int node = begin; node < end; ++node)
    {
        std::vector<PPtr<Object>>& references = ReferencesOf(*population.objects[size_t(node)]);
        references.clear();
        for (int e = graph.first[size_t(node)]; e < graph.first[size_t(node) + 1]; ++e)
            references.push_back(PPtr<Object>(population.objects[size_t(graph.edges[size_t(e)])]));
    }
}

// Makes the unreachable assets (before every engine run: each run unloads them).
void MakeUnreachable(Population& population)
{
    const int firstUnreachable = kComponentCount + kReachableAssetCount;
    for (int node = firstUnreachable; node < kNodeCount; ++node)
        population.objects[size_t(node)] = &Make<BenchAsset>();
    LinkNodes(population, firstUnreachable, kNodeCount);
}

Population& GetPopulation()
{
    static Population s_Population;
    if (!s_Population.objects.empty())
        return s_Population;
    SetMainThreadID();
    InitializeCommonStringTable();
    InitializeEventManager();
    InitializeObjectRegistry();
    RegisterClassCallbacksOf<BenchComponent>();
    RegisterClassCallbacksOf<BenchAsset>();
    RunClassRegisterCallbacks();
    s_Population.objects.resize(kNodeCount);
    for (int node = 0; node < kComponentCount; ++node)
        s_Population.objects[size_t(node)] = &Make<BenchComponent>();
    for (int node = kComponentCount; node < kComponentCount + kReachableAssetCount; ++node)
        s_Population.objects[size_t(node)] = &Make<BenchAsset>();
    LinkNodes(s_Population, 0, kComponentCount + kReachableAssetCount);
    return s_Population;
}

// The engine's timing line of the last run, in milliseconds.
struct PhaseTimes
{
    float total = 0, find = 0, mapping = 0, mark = 0, remove = 0;
    bool seen = false;
};
PhaseTimes s_LastTimes;

int ReadTimingLine(int, const char* format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof(text), format, args);
    PhaseTimes times;
    if (std::sscanf(text,
                    "Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  "
                    "DeleteObjects: %f ms)",
                    &times.total, &times.find, &times.mapping, &times.mark, &times.remove) == 5)
    {
        times.seen = true;
        s_LastTimes = times;
    }
    return 0;
}

// One engine run over a fresh set of unreachable assets; false when the run did not unload them all.
bool RunEngine(benchmark::State& state, Population& population, PhaseTimes& sum)
{
    state.PauseTiming();
    MakeUnreachable(population);
    const int before = Object::GetRegisteredObjectCount();
    s_LastTimes = PhaseTimes();
    state.ResumeTiming();
    UnloadUnusedAssets(false);
    state.PauseTiming();
    const bool unloaded =
        Object::GetRegisteredObjectCount() == before - kUnreachableAssetCount && s_LastTimes.seen;
    sum.total += s_LastTimes.total;
    sum.find += s_LastTimes.find;
    sum.mapping += s_LastTimes.mapping;
    sum.mark += s_LastTimes.mark;
    sum.remove += s_LastTimes.remove;
    state.ResumeTiming();
    return unloaded;
}

void ReportPhases(benchmark::State& state, const PhaseTimes& sum)
{
    const double runs = double(state.iterations());
    state.counters["FindLiveObjects_ms"] = sum.find / runs;
    state.counters["CreateObjectMapping_ms"] = sum.mapping / runs;
    state.counters["MarkObjects_ms"] = sum.mark / runs;
    state.counters["DeleteObjects_ms"] = sum.remove / runs;
    state.counters["Total_ms"] = sum.total / runs;
}

void EngineUnload(benchmark::State& state)
{
    Population& population = GetPopulation();
    ConsolePrintCallback previous = GetConsolePrintCallback();
    SetConsolePrintCallback(&ReadTimingLine);
    PhaseTimes sum;
    for (auto _ : state)
        if (!RunEngine(state, population, sum))
            state.SkipWithError("the unreachable assets were not all unloaded");
    SetConsolePrintCallback(previous);
    ReportPhases(state, sum);
}

// The same runs, timed by the engine's own MarkObjects phase.
void EngineMarkObjects(benchmark::State& state)
{
    Population& population = GetPopulation();
    ConsolePrintCallback previous = GetConsolePrintCallback();
    SetConsolePrintCallback(&ReadTimingLine);
    PhaseTimes sum;
    for (auto _ : state)
    {
        const float markBefore = sum.mark;
        if (!RunEngine(state, population, sum))
            state.SkipWithError("the unreachable assets were not all unloaded");
        state.SetIterationTime(double(sum.mark - markBefore) * 1e-3);
    }
    SetConsolePrintCallback(previous);
    ReportPhases(state, sum);
}

// What the reference pass reports for the benchmark's two classes, written out as an engine class with a
// traversal of its own writes it (the component's game object is null here and marks nothing).
void TraverseBenchObject(Object& object, GarbageCollectorState& state)
{
    if (object.GetClassID() == BenchComponent::kClassID)
        MarkObjectByInstanceID(state, static_cast<BenchComponent&>(object).GetGameObjectInstanceID());
    for (const PPtr<Object>& reference : ReferencesOf(object))
        MarkObjectByInstanceID(state, reference.GetInstanceID());
}

// The same marking with both classes traversed by hand instead of through the reference pass.
void EngineMarkObjectsClassTraversals(benchmark::State& state)
{
    RegisterUnloadTraversal(BenchComponent::kClassID, &TraverseBenchObject);
    RegisterUnloadTraversal(BenchAsset::kClassID, &TraverseBenchObject);
    EngineMarkObjects(state);
    RegisterUnloadTraversal(BenchComponent::kClassID, nullptr);
    RegisterUnloadTraversal(BenchAsset::kClassID, nullptr);
}

// Marks from the roots with an explicit stack; returns the number marked.
int FlatMark(const Graph& graph, std::vector<uint8_t>& marked, std::vector<int>& stack)
{
    std::memset(marked.data(), 0, marked.size());
    stack.clear();
    int count = 0;
    for (int root = 0; root < kComponentCount; ++root)
    {
        marked[size_t(root)] = 1;
        stack.push_back(root);
        ++count;
    }
    while (!stack.empty())
    {
        const int node = stack.back();
        stack.pop_back();
        for (int e = graph.first[size_t(node)]; e < graph.first[size_t(node) + 1]; ++e)
        {
            const int target = graph.edges[size_t(e)];
            if (marked[size_t(target)] == 0)
            {
                marked[size_t(target)] = 1;
                stack.push_back(target);
                ++count;
            }
        }
    }
    return count;
}

// Timed by hand like the engine's phase, so that the two runs pair up.
void FlatMarkOnly(benchmark::State& state)
{
    const Graph& graph = GetGraph();
    std::vector<uint8_t> marked(kNodeCount);
    std::vector<int> stack;
    stack.reserve(kNodeCount);
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(FlatMark(graph, marked, stack));
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void FlatMarkAndSweep(benchmark::State& state)
{
    const Graph& graph = GetGraph();
    std::vector<uint8_t> marked(kNodeCount);
    std::vector<int> stack;
    std::vector<int> swept;
    stack.reserve(kNodeCount);
    swept.reserve(kNodeCount);
    for (auto _ : state)
    {
        FlatMark(graph, marked, stack);
        swept.clear();
        for (int node = 0; node < kNodeCount; ++node)
            if (marked[size_t(node)] == 0)
                swept.push_back(node);
        if (swept.size() != size_t(kUnreachableAssetCount))
            state.SkipWithError("the flat sweep found another count");
        benchmark::DoNotOptimize(swept.data());
    }
}
} // namespace

BENCHMARK(EngineUnload)->Unit(benchmark::kMillisecond);
BENCHMARK(EngineMarkObjects)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(EngineMarkObjectsClassTraversals)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(FlatMarkOnly)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(FlatMarkAndSweep)->Unit(benchmark::kMillisecond);

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"EngineMarkObjects", "FlatMarkOnly"},
                                 {"EngineMarkObjectsClassTraversals", "FlatMarkOnly"},
                                 {"EngineUnload", "FlatMarkAndSweep"})
