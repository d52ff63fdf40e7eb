// World-matrix update of a transform hierarchy (a 4-ary tree created parent before child, depth about
// log4 of the node count) beside a flat glm loop over parent-before-child arrays, the physical limit of
// the same work. Two frames: the root moves (every node dirty), and 1 % of the nodes, picked at
// random, move (their subtrees dirty). Reported per node of the hierarchy.
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/Transform/Transform.h"

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <random>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"

namespace
{
constexpr int kBranching = 4;

struct Pose
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f scale;
};

std::vector<Pose> RandomPoses(size_t count)
{
    std::mt19937 random(42u);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<Pose> poses(count);
    for (Pose& pose : poses)
    {
        pose.position = Vector3f(unit(random), unit(random), unit(random));
        pose.rotation = Normalize(Quaternionf(unit(random), unit(random), unit(random), 1.5f));
        // Mostly unscaled, some uniform, a few non-uniform, as in a scene.
        int kind = int(random() % 10);
        pose.scale =
            kind < 7 ? Vector3f(1, 1, 1) : (kind < 9 ? Vector3f(1.5f, 1.5f, 1.5f) : Vector3f(1, 2, 1));
    }
    return poses;
}

size_t ParentOf(size_t index)
{
    return (index - 1) / kBranching;
}

// One engine hierarchy at a time; rebuilt when the size changes.
struct EngineHierarchy
{
    size_t count = 0;
    std::vector<Transform*> nodes;
    std::vector<size_t> dirtyPicks;
};

EngineHierarchy& GetEngineHierarchy(size_t count)
{
    static EngineHierarchy s_Hierarchy;
    static bool s_Registered = false;
    if (!s_Registered)
    {
        InitializeObjectRegistry();
        RegisterClassCallbacksOf<Transform>();
        RunClassRegisterCallbacks();
        s_Registered = true;
    }
    if (s_Hierarchy.count == count)
        return s_Hierarchy;
    for (Transform* node : s_Hierarchy.nodes)
    {
        node->GetChildrenInternal().clear();
        node->SetParentInternal(nullptr);
    }
    for (Transform* node : s_Hierarchy.nodes)
        DestroySingleObject(node);
    s_Hierarchy = EngineHierarchy();
    s_Hierarchy.count = count;

    std::vector<Pose> poses = RandomPoses(count);
    s_Hierarchy.nodes.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        auto* node = static_cast<Transform*>(
            Object::CreateByClassID(ClassID::Transform, 0, kMemBaseObject, kCreateObjectDefault));
        node->SetLocalTRS(poses[i].position, poses[i].rotation, poses[i].scale);
        if (i > 0)
        {
            Transform* parent = s_Hierarchy.nodes[ParentOf(i)];
            node->SetParentInternal(parent);
            parent->GetChildrenInternal().push_back(LazyPtr<Transform>(node));
        }
        s_Hierarchy.nodes.push_back(node);
    }
    std::mt19937 random(7u);
    for (size_t i = 0; i < count / 100; ++i)
        s_Hierarchy.dirtyPicks.push_back(1 + random() % (count - 1));
    return s_Hierarchy;
}

void UpdateAll(const std::vector<Transform*>& nodes)
{
    Matrix4x4f matrix;
    for (Transform* node : nodes)
    {
        node->GetLocalToWorldMatrixAndType(matrix);
        benchmark::DoNotOptimize(matrix);
    }
}

void ReportPerNode(benchmark::State& state, size_t count)
{
    state.counters["per_node"] = benchmark::Counter(
        double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void RootMoves_Kavra(benchmark::State& state)
{
    EngineHierarchy& hierarchy = GetEngineHierarchy(size_t(state.range(0)));
    UpdateAll(hierarchy.nodes);
    float frame = 0;
    for (auto _ : state)
    {
        frame += 1.0f;
        hierarchy.nodes[0]->SetLocalPosition(Vector3f(frame * 0.01f, 0, 0));
        UpdateAll(hierarchy.nodes);
    }
    ReportPerNode(state, hierarchy.count);
}

// The notification half of RootMoves_Kavra alone: the root moves and nothing is read back.
void RootMovesNotifyOnly_Kavra(benchmark::State& state)
{
    EngineHierarchy& hierarchy = GetEngineHierarchy(size_t(state.range(0)));
    float frame = 0;
    for (auto _ : state)
    {
        frame += 1.0f;
        hierarchy.nodes[0]->SetLocalPosition(Vector3f(frame * 0.01f, 0, 0));
    }
    ReportPerNode(state, hierarchy.count);
}

void OnePercentDirty_Kavra(benchmark::State& state)
{
    EngineHierarchy& hierarchy = GetEngineHierarchy(size_t(state.range(0)));
    UpdateAll(hierarchy.nodes);
    float frame = 0;
    for (auto _ : state)
    {
        frame += 1.0f;
        for (size_t pick : hierarchy.dirtyPicks)
            hierarchy.nodes[pick]->SetLocalPosition(Vector3f(frame * 0.01f, 1, 0));
        UpdateAll(hierarchy.nodes);
    }
    ReportPerNode(state, hierarchy.count);
}

// The flat peer: structure of arrays, parents before children, dirty flags propagated in one pass.
struct FlatHierarchy
{
    std::vector<glm::vec3> position;
    std::vector<glm::quat> rotation;
    std::vector<glm::vec3> scale;
    std::vector<uint32_t> parent;
    std::vector<uint8_t> dirty;
    std::vector<glm::mat4> world;
    std::vector<size_t> dirtyPicks;
};

FlatHierarchy MakeFlat(size_t count)
{
    std::vector<Pose> poses = RandomPoses(count);
    FlatHierarchy flat;
    for (size_t i = 0; i < count; ++i)
    {
        const Pose& pose = poses[i];
        flat.position.emplace_back(pose.position.x, pose.position.y, pose.position.z);
        flat.rotation.emplace_back(pose.rotation.w, pose.rotation.x, pose.rotation.y, pose.rotation.z);
        flat.scale.emplace_back(pose.scale.x, pose.scale.y, pose.scale.z);
        flat.parent.push_back(i == 0 ? 0u : uint32_t(ParentOf(i)));
    }
    flat.dirty.assign(count, 1);
    flat.world.resize(count);
    std::mt19937 random(7u);
    for (size_t i = 0; i < count / 100; ++i)
        flat.dirtyPicks.push_back(1 + random() % (count - 1));
    return flat;
}

inline glm::mat4 LocalMatrix(const FlatHierarchy& flat, size_t i)
{
    glm::mat4 m = glm::mat4_cast(flat.rotation[i]);
    m[0] *= flat.scale[i].x;
    m[1] *= flat.scale[i].y;
    m[2] *= flat.scale[i].z;
    m[3] = glm::vec4(flat.position[i], 1.0f);
    return m;
}

void UpdateFlat(FlatHierarchy& flat)
{
    const size_t count = flat.world.size();
    if (flat.dirty[0] != 0)
        flat.world[0] = LocalMatrix(flat, 0);
    for (size_t i = 1; i < count; ++i)
    {
        uint8_t dirty = flat.dirty[i] | flat.dirty[flat.parent[i]];
        if (dirty != 0)
        {
            flat.world[i] = flat.world[flat.parent[i]] * LocalMatrix(flat, i);
            flat.dirty[i] = 1;
        }
    }
    std::fill(flat.dirty.begin(), flat.dirty.end(), uint8_t(0));
    benchmark::DoNotOptimize(flat.world.data());
    benchmark::ClobberMemory();
}

void RootMoves_GlmFlat(benchmark::State& state)
{
    FlatHierarchy flat = MakeFlat(size_t(state.range(0)));
    UpdateFlat(flat);
    float frame = 0;
    for (auto _ : state)
    {
        frame += 1.0f;
        flat.position[0].x = frame * 0.01f;
        flat.dirty[0] = 1;
        UpdateFlat(flat);
    }
    ReportPerNode(state, flat.world.size());
}

void OnePercentDirty_GlmFlat(benchmark::State& state)
{
    FlatHierarchy flat = MakeFlat(size_t(state.range(0)));
    UpdateFlat(flat);
    float frame = 0;
    for (auto _ : state)
    {
        frame += 1.0f;
        for (size_t pick : flat.dirtyPicks)
        {
            flat.position[pick] = glm::vec3(frame * 0.01f, 1, 0);
            flat.dirty[pick] = 1;
        }
        UpdateFlat(flat);
    }
    ReportPerNode(state, flat.world.size());
}
} // namespace

BENCHMARK(RootMoves_Kavra)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(RootMovesNotifyOnly_Kavra)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(RootMoves_GlmFlat)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(OnePercentDirty_Kavra)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(OnePercentDirty_GlmFlat)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"RootMoves_Kavra", "RootMoves_GlmFlat", "<= 2"},
                                 {"RootMovesNotifyOnly_Kavra", "RootMoves_GlmFlat"},
                                 {"OnePercentDirty_Kavra", "OnePercentDirty_GlmFlat"})
