// World-matrix update of a transform hierarchy (a 4-ary tree, depth about log4 of the node count) beside
// a flat glm loop over parent-before-child arrays, the physical limit of the same work. Two frames: the
// root moves (every node dirty), and 1 % of the nodes, picked at random, move (their subtrees dirty).
// Reported per node of the hierarchy. Two engine scenes: bare transforms created parent before child
// and read in that order (the best case), and a scene built the way loading builds one: game objects in
// file order (a shuffle of the tree), each with its transform, 1 % with a component that listens to
// OnTransformChanged, linked through the stored links and awoken, then read in file order as the
// renderers would. Goal: the root move within 2x of the flat loop at 100k and 1M nodes. ReadValidLoaded
// reads the loaded scene's matrices in file order with every one valid: the floor of that frame's reads.
// RootMovesLoadedPhases splits the loaded scene's root-move frame into its three phases, each timed on
// its own and reported in milliseconds per frame: the notification (notify_ms), the first read, which
// rebuilds every dirty range of the view (rebuild_ms), and the reads in file order that follow (reads_ms);
// its second argument 0 builds the scene without listeners.
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/BaseClasses/ObjectEvents.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Transform/Transform.h"

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <chrono>
#include <numeric>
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
    bool loaded = false;   // built the way loading builds a scene
    bool listeners = true; // loaded scenes: 1 % of the game objects listen to OnTransformChanged
    std::vector<Transform*> nodes;
    std::vector<size_t> dirtyPicks;
};

// A component that handles OnTransformChanged, as renderers, colliders and audio sources do.
class TransformListener : public Component
{
public:
    using Super = Component;
    static constexpr int kClassID = 226;
    static constexpr const char* kClassName = "TransformListener";
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<TransformListener>(); }
    TransformListener(MemoryLabel label, ObjectCreateMode mode) : Component(label, mode) {}
};

size_t s_ChangeMessages = 0;

void CountChange(Object*, int, MessageData&)
{
    ++s_ChangeMessages;
}

void StartEngine()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    SetMainThreadID();
    InitializeCommonStringTable();
    InitializeEventManager();
    InitializeObjectRegistry();
    RegisterAllClasses();
    RegisterClassCallbacksOf<TransformListener>();
    RunClassRegisterCallbacks();
    GameObject::CreateMessageHandlerTable();
    RunClassInitializeCallbacks();
    GameObject::RegisterMessageHandler(TransformListener::kClassID, EngineMessages::kTransformChanged,
                                       &CountChange, 0);
    RunClassPostInitializeCallbacks();
    GameObject::InitializeMessageHandlers();
}

void DestroyHierarchy(EngineHierarchy& hierarchy)
{
    for (Transform* node : hierarchy.nodes)
    {
        node->GetChildrenInternal().clear();
        node->SetParentInternal(nullptr);
    }
    for (Transform* node : hierarchy.nodes)
    {
        if (GameObject* gameObject = node->GetGameObjectPtr())
            DestroyGameObjectHierarchy(*gameObject);
        else
            DestroySingleObject(node);
    }
    hierarchy = EngineHierarchy();
}

// Only one engine scene lives at a time (the largest ones take gigabytes).
EngineHierarchy& CurrentScene()
{
    static EngineHierarchy s_Scene;
    return s_Scene;
}

EngineHierarchy& GetEngineHierarchy(size_t count)
{
    StartEngine();
    EngineHierarchy& s_Hierarchy = CurrentScene();
    if (s_Hierarchy.count == count && !s_Hierarchy.loaded)
        return s_Hierarchy;
    DestroyHierarchy(s_Hierarchy);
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

// The loaded scene: nodes[i] is the i-th transform in file order; root is the tree's root.
struct LoadedScene
{
    EngineHierarchy* hierarchy = nullptr;
    Transform* root = nullptr;
    std::vector<Transform*> treeOrder; // by tree index
};

LoadedScene GetLoadedScene(size_t count, bool listeners = true)
{
    StartEngine();
    static LoadedScene s_Scene;
    EngineHierarchy& hierarchy = CurrentScene();
    if (hierarchy.count == count && hierarchy.loaded && hierarchy.listeners == listeners)
        return s_Scene;
    DestroyHierarchy(hierarchy);
    s_Scene = LoadedScene();
    hierarchy.count = count;
    hierarchy.loaded = true;
    hierarchy.listeners = listeners;

    // File order: a shuffle of the tree, so parents and children lie anywhere in memory.
    std::vector<size_t> fileOrder(count);
    std::iota(fileOrder.begin(), fileOrder.end(), size_t(0));
    std::mt19937 random(11u);
    std::shuffle(fileOrder.begin(), fileOrder.end(), random);
    std::vector<Pose> poses = RandomPoses(count);
    std::vector<Transform*> byTree(count, nullptr);
    for (size_t treeIndex : fileOrder)
    {
        auto* gameObject = static_cast<GameObject*>(
            Object::CreateByClassID(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
        gameObject->Reset();
        gameObject->SetName("Node");
        gameObject->OnAfterLoad(4);
        auto* transform =
            static_cast<Transform*>(AddComponentToGameObject(*gameObject, ClassID::Transform, nullptr, nullptr));
        if (listeners && treeIndex % 100 == 42)
            AddComponentToGameObject(*gameObject, TransformListener::kClassID, nullptr, nullptr);
        transform->SetLocalPositionDeferred(poses[treeIndex].position);
        transform->SetLocalRotationDeferred(poses[treeIndex].rotation);
        transform->SetLocalScaleDeferred(poses[treeIndex].scale);
        byTree[treeIndex] = transform;
        hierarchy.nodes.push_back(transform);
    }
    // The stored links, in file order, then the after-load notification of each transform.
    for (size_t treeIndex : fileOrder)
    {
        if (treeIndex == 0)
            continue;
        Transform* parent = byTree[ParentOf(treeIndex)];
        byTree[treeIndex]->SetParentInternal(parent);
        parent->GetChildrenInternal().push_back(LazyPtr<Transform>(byTree[treeIndex]));
    }
    for (Transform* transform : hierarchy.nodes)
        transform->OnAfterLoad(0);
    byTree[0]->GetGameObjectPtr()->Activate();

    s_Scene.hierarchy = &hierarchy;
    s_Scene.root = byTree[0];
    s_Scene.treeOrder = std::move(byTree);
    std::mt19937 picks(7u);
    for (size_t i = 0; i < count / 100; ++i)
        hierarchy.dirtyPicks.push_back(1 + picks() % (count - 1));
    return s_Scene;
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

void RootMovesLoaded_Kavra(benchmark::State& state)
{
    LoadedScene scene = GetLoadedScene(size_t(state.range(0)));
    UpdateAll(scene.hierarchy->nodes);
    float frame = 0;
    s_ChangeMessages = 0;
    for (auto _ : state)
    {
        frame += 1.0f;
        scene.root->SetLocalPosition(Vector3f(frame * 0.01f, 0, 0));
        UpdateAll(scene.hierarchy->nodes);
    }
    state.counters["messages"] = benchmark::Counter(double(s_ChangeMessages),
                                                    benchmark::Counter::kAvgIterations);
    ReportPerNode(state, scene.hierarchy->count);
}

// RootMovesLoaded_Kavra with each phase of the frame timed apart (see the top of the file).
void RootMovesLoadedPhases_Kavra(benchmark::State& state)
{
    LoadedScene scene = GetLoadedScene(size_t(state.range(0)), state.range(1) != 0);
    UpdateAll(scene.hierarchy->nodes);
    using Clock = std::chrono::steady_clock;
    Clock::duration notify{}, rebuild{}, reads{};
    // A leaf: its parent's matrix is invalid after the move, so its read makes the view rebuild.
    Transform* firstRead = scene.treeOrder.back();
    float frame = 0;
    for (auto _ : state)
    {
        frame += 1.0f;
        const Clock::time_point start = Clock::now();
        scene.root->SetLocalPosition(Vector3f(frame * 0.01f, 0, 0));
        const Clock::time_point notified = Clock::now();
        Matrix4x4f matrix;
        firstRead->GetLocalToWorldMatrixAndType(matrix);
        benchmark::DoNotOptimize(matrix);
        const Clock::time_point rebuilt = Clock::now();
        UpdateAll(scene.hierarchy->nodes);
        const Clock::time_point read = Clock::now();
        notify += notified - start;
        rebuild += rebuilt - notified;
        reads += read - rebuilt;
    }
    auto perFrame = [&state](Clock::duration total)
    {
        return benchmark::Counter(std::chrono::duration<double, std::milli>(total).count() /
                                  double(std::max<benchmark::IterationCount>(state.iterations(), 1)));
    };
    state.counters["notify_ms"] = perFrame(notify);
    state.counters["rebuild_ms"] = perFrame(rebuild);
    state.counters["reads_ms"] = perFrame(reads);
}

// The read half alone: every matrix valid, each read in file order copies the cached one.
void ReadValidLoaded_Kavra(benchmark::State& state)
{
    LoadedScene scene = GetLoadedScene(size_t(state.range(0)));
    UpdateAll(scene.hierarchy->nodes);
    for (auto _ : state)
        UpdateAll(scene.hierarchy->nodes);
    ReportPerNode(state, scene.hierarchy->count);
}

void OnePercentDirtyLoaded_Kavra(benchmark::State& state)
{
    LoadedScene scene = GetLoadedScene(size_t(state.range(0)));
    UpdateAll(scene.hierarchy->nodes);
    float frame = 0;
    for (auto _ : state)
    {
        frame += 1.0f;
        for (size_t pick : scene.hierarchy->dirtyPicks)
            scene.treeOrder[pick]->SetLocalPosition(Vector3f(frame * 0.01f, 1, 0));
        UpdateAll(scene.hierarchy->nodes);
    }
    ReportPerNode(state, scene.hierarchy->count);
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
BENCHMARK(RootMovesLoaded_Kavra)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(RootMovesLoadedPhases_Kavra)
    ->Args({100000, 1})
    ->Args({100000, 0})
    ->Args({1000000, 1})
    ->Args({1000000, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ReadValidLoaded_Kavra)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(OnePercentDirtyLoaded_Kavra)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(OnePercentDirty_GlmFlat)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"RootMoves_Kavra", "RootMoves_GlmFlat", "<= 2"},
                                 {"RootMovesNotifyOnly_Kavra", "RootMoves_GlmFlat"},
                                 {"RootMovesLoaded_Kavra", "RootMoves_GlmFlat", "<= 2"},
                                 {"ReadValidLoaded_Kavra", "RootMoves_GlmFlat"},
                                 {"OnePercentDirty_Kavra", "OnePercentDirty_GlmFlat"},
                                 {"OnePercentDirtyLoaded_Kavra", "OnePercentDirty_GlmFlat"})
