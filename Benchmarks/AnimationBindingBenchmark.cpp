// Curve binding: BindCurveKeys of 500 keys over a hierarchy of 100 transforms (no peer: the figure is the
// time a legacy Animation component takes to rebind); CurveKeySet::Insert of the same 500 keys beside
// std::unordered_set (both made fresh for 1024 keys, hashed by the cached key hash); the generic path's
// AnimatablePropertyTable::Bind over every entry of the Transform table beside std::lower_bound on a copy
// of the same entries; and the attribute-path CRC-32 beside zlib's crc32 over the same texts. Goals:
// insert <= 1x the unordered set, bind <= 1.2x the plain search, hashing <= 1.2x zlib.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include <zlib.h>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/CameraEngineStart.h"
#include "Runtime/Animation/Binding/AnimationBindingTables.h"
#include "Runtime/Animation/Binding/CurveBinding.h"
#include "Runtime/Animation/Binding/CurveKey.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"

namespace
{
constexpr int kArms = 10;
constexpr int kBonesPerArm = 9; // 10 arms + 90 bones = 100 transforms below the root

// Input shared by the benchmarks below: root is the transform tree's top, keys feed both insert
// loops and the binding, and texts feed the two hash loops.
struct Scene
{
    GameObject* root = nullptr;
    std::vector<CurveKey> keys;
    std::vector<std::string> texts;
};

// Builds the scene on the first call and returns the same one afterwards. Benchmarks call it
// before their timed loop, so set-up is not measured. The scene is held by a static pointer and
// not deleted, so no destructor of it runs at program exit.
const Scene& TheScene()
{
    static Scene* s_Scene = [] {
        // The binding caches are filled only when the start call returns true, and before any
        // object or key is made.
        if (StartCameraEngineOnce())
            InitializeAnimationBindingCaches();
        auto* scene = new Scene();
        scene->root = CreateGameObjectWithComponents("Rig", "Transform", nullptr);
        std::vector<std::string> paths;
        for (int a = 0; a < kArms; ++a)
        {
            const std::string arm = "Arm" + std::to_string(a);
            GameObject* armObject = CreateGameObjectWithComponents(arm.c_str(), "Transform", nullptr);
            armObject->GetTransform().SetParent(&scene->root->GetTransform());
            paths.push_back(arm);
            for (int b = 0; b < kBonesPerArm; ++b)
            {
                const std::string bone = "Bone" + std::to_string(b);
                GameObject* boneObject = CreateGameObjectWithComponents(bone.c_str(), "Transform", nullptr);
                boneObject->GetTransform().SetParent(&armObject->GetTransform());
                // Paths are relative to the root, so "Rig" is not part of them: arm 3 gives "Arm3"
                // and its bone 7 gives "Arm3/Bone7". They must match the names given to the
                // objects above.
                paths.push_back(arm + "/" + bone);
            }
        }
        // Five keys per path, 100 paths, hence 500 keys. No two are alike: within a path they
        // differ by attribute, such as "m_LocalPosition" against "m_LocalPosition.y". Each path
        // also adds two texts, a short and a longer one, 200 in total.
        for (const std::string& path : paths)
        {
            scene->keys.emplace_back(path.c_str(), 4, "m_LocalPosition");
            scene->keys.emplace_back(path.c_str(), 4, "m_LocalRotation");
            scene->keys.emplace_back(path.c_str(), 4, "m_LocalScale");
            scene->keys.emplace_back(path.c_str(), 4, "m_LocalPosition.y");
            scene->keys.emplace_back(path.c_str(), 1, "m_IsActive");
            scene->texts.push_back(path);
            scene->texts.push_back(path + ".m_LocalPosition.x");
        }
        return scene;
    }();
    return *s_Scene;
}

// The key set is filled before timing, so only BindCurveKeys is measured. The output vectors live
// outside the loop and are handed back to each pass.
void BM_BindCurveKeys(benchmark::State& state)
{
    const Scene& scene = TheScene();
    CurveKeySet set;
    for (const CurveKey& key : scene.keys)
        set.Insert(key);
    std::vector<CurveTarget> targets;
    std::vector<Transform*> animated;
    uint32_t mask = 0;
    for (auto _ : state)
    {
        BindCurveKeys(GetLegacyTypeTreeCache(), set, scene.root->GetTransform(), targets, animated, mask);
        benchmark::DoNotOptimize(targets.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(set.size()));
}

void BM_CurveKeySetInsert(benchmark::State& state)
{
    const Scene& scene = TheScene();
    for (auto _ : state)
    {
        // Made inside the loop, so each pass starts empty and its construction and destruction
        // count towards the time, as they do for the unordered set.
        CurveKeySet set;
        int last = 0;
        for (const CurveKey& key : scene.keys)
            last = set.Insert(key);
        benchmark::DoNotOptimize(last);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(scene.keys.size()));
}

void BM_UnorderedSetInsert(benchmark::State& state)
{
    const Scene& scene = TheScene();
    for (auto _ : state)
    {
        std::unordered_set<CurveKey, CurveKeySet::KeyHash> set;
        // Reserving up front means the 500 inserts cause no rehash.
        set.reserve(CurveKeySet::kInitialKeys);
        int last = 0;
        for (const CurveKey& key : scene.keys)
        {
            // Elements of a set are const, so the index has to be written on a copy before
            // inserting. It is the current size: the first key gets 0, the second 1. For a key
            // already present, insert returns the stored element, and last receives that earlier
            // index.
            CurveKey added = key;
            added.index = int(set.size());
            last = set.insert(added).first->index;
        }
        benchmark::DoNotOptimize(last);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(scene.keys.size()));
}

// Shared by the two table lookups. The table and transform pointers are borrowed; entries is a
// copy for the plain search, and bindings holds one request per entry in the same order.
struct TableFixture
{
    const AnimatablePropertyTable* table = nullptr;
    Transform* transform = nullptr;
    std::vector<GenericBinding> bindings;
    std::vector<AnimatablePropertyEntry> entries;
};

// Built once like the scene, which it requests first so that the engine and caches are ready.
const TableFixture& TheTable()
{
    static TableFixture* s_Fixture = [] {
        const Scene& scene = TheScene();
        auto* fixture = new TableFixture();
        fixture->transform = &scene.root->GetTransform();
        GenericBinding first;
        first.classID = 4;
        first.attribute = ComputeAttributePathHash("m_LocalPosition.x");
        GenericCurveTarget out;
        // The target written to out is not read afterwards. Keep this call ahead of the table
        // lookup below, whose result is dereferenced at once.
        GetAnimationBindingTables().BindGenericFloat(first, *fixture->transform, out);
        fixture->table = GetAnimationBindingTables().GetClassPropertyTable(4);
        fixture->entries.assign(fixture->table->GetEntries(),
                                fixture->table->GetEntries() + fixture->table->GetEntryCount());
        for (const AnimatablePropertyEntry& entry : fixture->entries)
        {
            // Only the attribute differs between bindings, and it comes from an entry's own hash,
            // so the loops measure successful lookups and no misses.
            GenericBinding binding = first;
            binding.attribute = entry.hash;
            fixture->bindings.push_back(binding);
        }
        return fixture;
    }();
    return *s_Fixture;
}

void BM_PropertyTableBind(benchmark::State& state)
{
    const TableFixture& fixture = TheTable();
    // The object's address as an integer, computed once outside the loop; an entry's offset is
    // added to it to reach the field.
    const uintptr_t base = reinterpret_cast<uintptr_t>(fixture.transform);
    GenericCurveTarget out;
    for (auto _ : state)
    {
        for (const GenericBinding& binding : fixture.bindings)
        {
            benchmark::DoNotOptimize(fixture.table->Bind(binding, *fixture.transform, base, out));
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(fixture.bindings.size()));
}

void BM_PlainLowerBound(benchmark::State& state)
{
    const TableFixture& fixture = TheTable();
    const uintptr_t base = reinterpret_cast<uintptr_t>(fixture.transform);
    GenericCurveTarget out;
    for (auto _ : state)
    {
        for (const GenericBinding& binding : fixture.bindings)
        {
            // The search needs entries in ascending hash order. It yields the first entry whose
            // hash is not smaller, which may be a different one: with hashes 10, 20 and 30,
            // looking for 25 lands on 30. Hence the equality test below, made after the end check
            // so that the end iterator is not dereferenced.
            auto found = std::lower_bound(
                fixture.entries.begin(), fixture.entries.end(), binding.attribute,
                [](const AnimatablePropertyEntry& entry, uint32_t hash) { return entry.hash < hash; });
            int result = -1;
            if (found != fixture.entries.end() && found->hash == binding.attribute)
            {
                out.target = base + uintptr_t(found->offset);
                out.kind = found->kind;
                out.targetObject = fixture.transform;
                result = found->kind == 5 ? kAnimationBindingFloat : kAnimationBindingBool;
            }
            benchmark::DoNotOptimize(result);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(fixture.bindings.size()));
}

void BM_AttributePathHash(benchmark::State& state)
{
    const Scene& scene = TheScene();
    for (auto _ : state)
        for (const std::string& text : scene.texts)
            benchmark::DoNotOptimize(ComputeAttributePathHash(text.c_str()));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(scene.texts.size()));
}

// The strlen call is part of the timed work, because ComputeAttributePathHash is also given just a
// C string without its length.
void BM_ZlibCrc32(benchmark::State& state)
{
    const Scene& scene = TheScene();
    for (auto _ : state)
        for (const std::string& text : scene.texts)
            benchmark::DoNotOptimize(
                crc32(0L, reinterpret_cast<const Bytef*>(text.c_str()), uInt(std::strlen(text.c_str()))));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(scene.texts.size()));
}

// Each measured function is registered right before its peer, so the two run close together in
// time. Binding has no peer and stands first.
BENCHMARK(BM_BindCurveKeys)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CurveKeySetInsert)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnorderedSetInsert)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PropertyTableBind);
BENCHMARK(BM_PlainLowerBound);
BENCHMARK(BM_AttributePathHash);
BENCHMARK(BM_ZlibCrc32);
} // namespace

// Each row gives the measured benchmark, its peer and the allowed ratio. The names are plain
// strings, so renaming a function above means changing them here too.
KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_CurveKeySetInsert", "BM_UnorderedSetInsert", "<= 1"},
                                 {"BM_PropertyTableBind", "BM_PlainLowerBound", "<= 1.2"},
                                 {"BM_AttributePathHash", "BM_ZlibCrc32", "<= 1.2"})
