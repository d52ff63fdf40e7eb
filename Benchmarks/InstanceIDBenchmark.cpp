// Instance-ID look-up, hit and miss, at 10k and 1M registered objects: the engine's registry
// (Object::LookupInstanceID over its direct table in pages) beside the dense hash map with the integer mix
// that the registry was before (InstanceIDMap), std::unordered_map and
// absl::flat_hash_map holding the same IDs. Look-ups are drawn at random over the whole population (at 1M,
// far beyond the caches). The peers' tables live on the C library's heap, not the engine's.

#include <benchmark/benchmark.h>

#include <absl/container/flat_hash_map.h>

#include <algorithm>
#include <random>
#include <unordered_map>
#include <vector>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/InstanceIDMap.h"

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/CLibraryAllocator.h"

namespace
{
class BenchmarkObject : public Object
{
public:
    using Super = Object;
    static constexpr int kClassID = 10;
    static constexpr const char* kClassName = "BenchmarkObject";
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<BenchmarkObject>(); }
    BenchmarkObject(MemoryLabel label, ObjectCreateMode mode) : Object(label, mode) {}
};

// Probes per population: the next power of two at or above its size, each drawn uniformly from all of it.
size_t ProbeCount(size_t population)
{
    size_t n = 1;
    while (n < population)
        n *= 2;
    return n;
}

// The registered run-time objects of one size. Only one population is registered at a time, so the
// engine registry holds exactly that many objects.
struct Population
{
    size_t count = 0;
    std::vector<int> hitIDs;  // IDs of registered objects, drawn at random
    std::vector<int> missIDs; // even IDs that nothing holds, drawn at random
    std::vector<Object*> objects;
};

Population& GetPopulation(size_t count)
{
    static Population s_Population;
    static bool s_Registered = false;
    if (!s_Registered)
    {
        InitializeObjectRegistry();
        RegisterClassCallbacksOf<BenchmarkObject>();
        RunClassRegisterCallbacks();
        s_Registered = true;
    }
    if (s_Population.count == count)
        return s_Population;

    for (Object* object : s_Population.objects)
        DestroySingleObject(object);
    s_Population = Population();
    s_Population.count = count;
    std::mt19937 random(1234u + uint32_t(count));
    for (size_t i = 0; i < count; ++i)
        s_Population.objects.push_back(
            Object::CreateByClassID(BenchmarkObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    for (size_t i = 0; i < ProbeCount(count); ++i)
    {
        s_Population.hitIDs.push_back(s_Population.objects[random() % count]->GetInstanceID());
        // Positive even IDs: stored objects that were never loaded.
        s_Population.missIDs.push_back(2 * int(1 + random() % (4 * count)));
    }
    return s_Population;
}

template <class Map> void Fill(Map& map, const Population& population)
{
    map.reserve(population.objects.size());
    for (Object* object : population.objects)
        map.emplace(object->GetInstanceID(), object);
}

template <class Lookup> void RunProbes(benchmark::State& state, const std::vector<int>& ids, Lookup lookup)
{
    const size_t mask = ids.size() - 1; // a power of two
    size_t index = 0;
    for (auto _ : state)
    {
        Object* found = lookup(ids[index]);
        benchmark::DoNotOptimize(found);
        index = (index + 1) & mask;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void EngineRegistry(benchmark::State& state, bool hit)
{
    Population& population = GetPopulation(size_t(state.range(0)));
    RunProbes(state, hit ? population.hitIDs : population.missIDs,
              [](int id) { return Object::LookupInstanceID(id); });
}

void DenseHashMap(benchmark::State& state, bool hit)
{
    Population& population = GetPopulation(size_t(state.range(0)));
    InstanceIDMap map;
    for (Object* object : population.objects)
        map.insert(std::make_pair(object->GetInstanceID(), object));
    RunProbes(state, hit ? population.hitIDs : population.missIDs,
              [&map](int id) -> Object*
              {
                  auto it = map.find(id);
                  return it != map.end() ? it->second : nullptr;
              });
}

void StdUnorderedMap(benchmark::State& state, bool hit)
{
    Population& population = GetPopulation(size_t(state.range(0)));
    std::unordered_map<int, Object*, std::hash<int>, std::equal_to<int>,
                       CLibraryAllocator<std::pair<const int, Object*>>>
        map;
    Fill(map, population);
    RunProbes(state, hit ? population.hitIDs : population.missIDs,
              [&map](int id) -> Object*
              {
                  auto it = map.find(id);
                  return it != map.end() ? it->second : nullptr;
              });
}

void AbslFlatHashMap(benchmark::State& state, bool hit)
{
    Population& population = GetPopulation(size_t(state.range(0)));
    absl::flat_hash_map<int, Object*, absl::container_internal::hash_default_hash<int>,
                        absl::container_internal::hash_default_eq<int>,
                        CLibraryAllocator<std::pair<const int, Object*>>>
        map;
    Fill(map, population);
    RunProbes(state, hit ? population.hitIDs : population.missIDs,
              [&map](int id) -> Object*
              {
                  auto it = map.find(id);
                  return it != map.end() ? it->second : nullptr;
              });
}
} // namespace

// Grouped by size: the population is built once per size.
BENCHMARK_CAPTURE(EngineRegistry, Hit, true)->Arg(10000);
BENCHMARK_CAPTURE(DenseHashMap, Hit, true)->Arg(10000);
BENCHMARK_CAPTURE(StdUnorderedMap, Hit, true)->Arg(10000);
BENCHMARK_CAPTURE(AbslFlatHashMap, Hit, true)->Arg(10000);
BENCHMARK_CAPTURE(EngineRegistry, Miss, false)->Arg(10000);
BENCHMARK_CAPTURE(DenseHashMap, Miss, false)->Arg(10000);
BENCHMARK_CAPTURE(StdUnorderedMap, Miss, false)->Arg(10000);
BENCHMARK_CAPTURE(AbslFlatHashMap, Miss, false)->Arg(10000);

BENCHMARK_CAPTURE(EngineRegistry, Hit, true)->Arg(1000000);
BENCHMARK_CAPTURE(DenseHashMap, Hit, true)->Arg(1000000);
BENCHMARK_CAPTURE(StdUnorderedMap, Hit, true)->Arg(1000000);
BENCHMARK_CAPTURE(AbslFlatHashMap, Hit, true)->Arg(1000000);
BENCHMARK_CAPTURE(EngineRegistry, Miss, false)->Arg(1000000);
BENCHMARK_CAPTURE(DenseHashMap, Miss, false)->Arg(1000000);
BENCHMARK_CAPTURE(StdUnorderedMap, Miss, false)->Arg(1000000);
BENCHMARK_CAPTURE(AbslFlatHashMap, Miss, false)->Arg(1000000);

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"EngineRegistry/Hit", "DenseHashMap/Hit"},
                                 {"EngineRegistry/Hit", "StdUnorderedMap/Hit"},
                                 {"EngineRegistry/Hit", "AbslFlatHashMap/Hit"},
                                 {"EngineRegistry/Miss", "DenseHashMap/Miss"},
                                 {"EngineRegistry/Miss", "StdUnorderedMap/Miss"},
                                 {"EngineRegistry/Miss", "AbslFlatHashMap/Miss"})
