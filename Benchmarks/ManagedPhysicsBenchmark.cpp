// The managed 2D and 3D physics APIs beside the engine they reach, on the same worlds:
//   - Physics2D.Raycast through the managed wrapper (class initialiser check, internal call, hit converted
//     to the managed record) beside Physics2DManager::Raycast called directly. Goal: within 1.1x.
//   - One contact report pass delivering 1000 OnCollisionStay2D messages to scripts that take the
//     Collision2D (each delivery makes the Collision2D and its contacts array) beside one delivering 1000
//     OnTriggerStay2D messages to the same kind of receivers (nothing made). Goal: within 2x per delivery;
//     each collision delivery makes two managed objects (the collision and its contacts array), and the
//     "liveNativeBlocksGained" counter (live blocks of the NewDelete and DynamicArray labels after the
//     timed passes less before, once warmed up) stays 0.
//   - Physics.Raycast through the managed wrapper (internal call, direction normalised, hit and collider
//     wrapper written into the caller's record) beside RaycastClosest called directly. Goal: within 1.1x.
//   - 1000 OnCollisionStay deliveries to scripts that take the Collision (each makes the Collision and its
//     contacts array through the collider's maker) beside 1000 OnTriggerStay deliveries to the same kind
//     of receivers (nothing made): the physics manager's report pass over the records of one real step of
//     the 3D world, put back into its queues before each pass (untimed). Goal: within 2x per delivery, two
//     managed objects made per collision delivery, and "liveNativeBlocksGained" 0 once warmed up. Beside
//     them, without a goal: the same passes' Collision objects made by the collider's maker alone, no
//     message sent (the share of a collision delivery that making its two objects takes).

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/ScriptingEngineStart.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/KavraEngineImage.h"
#include "Managed/KavraEngine/Physics/Collision.h"
#include "Managed/KavraEngine/Physics/Collision2D.h"
#include "Managed/KavraEngine/Physics/Physics.h"
#include "Managed/KavraEngine/Physics/Physics2D.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Physics/PhysicsReports.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Scripting/Bindings/MainInternalCalls.h"
#include "Runtime/Scripting/ComponentScriptingHooks.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptManager.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"

namespace physicsbench
{
namespace ke = kavraengine;

int64_t s_Deliveries = 0;

struct CollisionStay : ke::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(CollisionStay);
};
struct TriggerStay : ke::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(TriggerStay);
};
struct CollisionStay3D : ke::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(CollisionStay3D);
};
struct TriggerStay3D : ke::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(TriggerStay3D);
};

namespace
{
// Takes the collision: reads its other collider and its contacts.
[[gnu::noinline]] void CollisionStay_OnCollisionStay2D(CollisionStay*, ke::Collision2D* collision,
                                                       const vantor::Method*)
{
    benchmark::DoNotOptimize(collision->m_Collider.Get());
    benchmark::DoNotOptimize(collision->m_Contacts->Count());
    ++s_Deliveries;
}
[[gnu::noinline]] void TriggerStay_OnTriggerStay2D(TriggerStay*, ke::Collider2D* other, const vantor::Method*)
{
    benchmark::DoNotOptimize(other);
    ++s_Deliveries;
}
[[gnu::noinline]] void CollisionStay3D_OnCollisionStay(CollisionStay3D*, ke::Collision* collision,
                                                       const vantor::Method*)
{
    benchmark::DoNotOptimize(collision->m_Collider.Get());
    benchmark::DoNotOptimize(collision->m_Contacts->Count());
    ++s_Deliveries;
}
[[gnu::noinline]] void TriggerStay3D_OnTriggerStay(TriggerStay3D*, ke::Collider* other, const vantor::Method*)
{
    benchmark::DoNotOptimize(other);
    ++s_Deliveries;
}
} // namespace

VANTOR_CLASS_BEGIN(CollisionStay3D, "Bench", "CollisionStay3D", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_METHOD("OnCollisionStay", &CollisionStay3D_OnCollisionStay)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(TriggerStay3D, "Bench", "TriggerStay3D", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_METHOD("OnTriggerStay", &TriggerStay3D_OnTriggerStay)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(CollisionStay, "Bench", "CollisionStay", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_METHOD("OnCollisionStay2D", &CollisionStay_OnCollisionStay2D)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(TriggerStay, "Bench", "TriggerStay", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_METHOD("OnTriggerStay2D", &TriggerStay_OnTriggerStay2D)
VANTOR_CLASS_END()

namespace
{
const vantor::DescribeFn kBenchImage[] = {&CollisionStay::VantorDescribe, &TriggerStay::VantorDescribe,
                                          &CollisionStay3D::VantorDescribe, &TriggerStay3D::VantorDescribe};

void StartEngineOnce()
{
    static const bool s_Started = []
    {
        ke::RegisterKavraEngineImage();
        vantor::RegisterImage("PhysicsBench.dll", kBenchImage);
        InstallMainInternalCallList();
        StartScriptingEngine(
            []
            {
                RegisterClassCallbacksOf<TimeManager>();
                ResetEngineModules();
                RegisterPhysics2DModule();
                RegisterPhysicsModule();
                RegisterAllModuleClasses();
            });
        SetManagerPtrInContext(ManagerContext::kTimeManager, CreateManagerFromCode(ClassID::TimeManager));
        SetManagerPtrInContext(ManagerContext::kPhysics2DSettings,
                               CreateManagerFromCode(ClassID::Physics2DSettings));
        SetManagerPtrInContext(ManagerContext::kPhysicsManager,
                               CreateManagerFromCode(ClassID::PhysicsManager));
        auto* manager = static_cast<ScriptManager*>(
            Object::CreateByClassID(ScriptManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        manager->SetAssemblyNames({"KavraEngine.dll", "PhysicsBench.dll"});
        manager->OnAfterLoad(0);
        InstallComponentScriptingHooks();
        return GetPhysics2DManager() != nullptr && GetPhysicsManager() != nullptr &&
               GetPhysicsScene() != nullptr;
    }();
    if (!s_Started)
        std::abort();
}

GameObject& MakeObject(const Vector3f& position)
{
    GameObject* object = CreateGameObjectWithComponents("bench", "Transform", nullptr);
    object->GetTransform().SetPosition(position);
    return *object;
}

template <class T> T& Add(GameObject& object)
{
    EngineString error;
    return *static_cast<T*>(AddComponent(object, T::kClassID, nullptr, &error));
}

void DestroyAll(const std::vector<GameObject*>& objects)
{
    for (GameObject* object : objects)
        DestroyGameObjectHierarchy(*object);
}

// 200 unit boxes in a row along +x from x = 10, every second one on layer 8; the rays start at the origin.
std::vector<GameObject*> MakeRow()
{
    std::vector<GameObject*> objects;
    for (int i = 0; i < 200; ++i)
    {
        GameObject& object = MakeObject(Vector3f(10.0f + 2.0f * float(i), 0.0f, 0.0f));
        Add<BoxCollider2D>(object);
        if (i % 2 == 0)
            object.SetLayer(8);
        objects.push_back(&object);
    }
    GetPhysics2DWorld()->Step(0.0f, 8, 3);
    return objects;
}

constexpr int32_t kSkipLayer8 = ~(1 << 8);

void BM_Raycast2DManaged(benchmark::State& state)
{
    StartEngineOnce();
    const std::vector<GameObject*> objects = MakeRow();
    for (auto _ : state)
    {
        const ke::RaycastHit2D hit =
            ke::Physics2D::Raycast(ke::Vector2{0.0f, 0.1f}, ke::Vector2{1.0f, 0.0f}, INFINITY, kSkipLayer8);
        benchmark::DoNotOptimize(hit);
    }
    DestroyAll(objects);
}
BENCHMARK(BM_Raycast2DManaged);

void BM_Raycast2DEngine(benchmark::State& state)
{
    StartEngineOnce();
    const std::vector<GameObject*> objects = MakeRow();
    Physics2DManager& manager = *GetPhysics2DManager();
    for (auto _ : state)
    {
        RaycastHit2D hit;
        benchmark::DoNotOptimize(manager.Raycast(Vector2f(0.0f, 0.1f), Vector2f(1.0f, 0.0f), kSkipLayer8,
                                                 &hit, 1, INFINITY, -INFINITY, INFINITY));
        benchmark::DoNotOptimize(hit);
    }
    DestroyAll(objects);
}
BENCHMARK(BM_Raycast2DEngine);

// 1000 boxes, each with a body and a receiver script, on one floor: resting dynamic boxes on a solid floor
// (collision stays), or boxes floating without gravity inside a trigger floor (trigger stays).
std::vector<GameObject*> MakeReceivers(bool trigger, int count)
{
    ScriptingClassPtr klass =
        FindScriptingClass("PhysicsBench.dll", "Bench", trigger ? "TriggerStay" : "CollisionStay");
    ScriptAsset* script = FindScriptForClass(klass);
    if (script == nullptr)
        script = CreateScriptAssetForClass(klass);
    std::vector<GameObject*> objects;
    GameObject& floor = MakeObject(Vector3f(0.0f, -0.5f, 0.0f));
    BoxCollider2D& floorBox = Add<BoxCollider2D>(floor);
    floorBox.SetSize(Vector2f(float(count) * 1.5f + 10.0f, trigger ? 4.0f : 1.0f));
    floorBox.SetIsTrigger(trigger);
    objects.push_back(&floor);
    for (int i = 0; i < count; ++i)
    {
        GameObject& box =
            MakeObject(Vector3f((float(i) - float(count) * 0.5f) * 1.5f, trigger ? 0.0f : 0.5f, 0.0f));
        Rigidbody2D& body = Add<Rigidbody2D>(box);
        if (trigger)
            body.SetGravityScale(0.0f); // floats inside the trigger
        Add<BoxCollider2D>(box);
        EngineString error;
        AddComponent(box, ClassID::ScriptBehaviour, ToScripting(klass), &error);
        objects.push_back(&box);
    }
    (void)script;
    return objects;
}

void BM_StayDeliveries(benchmark::State& state, bool trigger)
{
    StartEngineOnce();
    const int count = int(state.range(0));
    const std::vector<GameObject*> objects = MakeReceivers(trigger, count);
    b2World& world = *GetPhysics2DWorld();
    CollisionListener2D& listener = *GetCollisionListener2D();
    // Settle: contacts begin and the enter reports go out; the pass after is all stays.
    for (int i = 0; i < 3; ++i)
    {
        world.Step(0.02f, 8, 3);
        listener.ReportCollisions();
    }
    s_Deliveries = 0;
    listener.ReportCollisions(); // warm-up
    if (s_Deliveries != count)
        state.SkipWithError("not every receiver got its stay message");
    const int64_t blocksBefore = GetMemoryManager().GetAllocationCount(kMemNewDelete) +
                                 GetMemoryManager().GetAllocationCount(kMemDynamicArray);
    s_Deliveries = 0;
    for (auto _ : state)
        listener.ReportCollisions();
    const int64_t blocksAfter = GetMemoryManager().GetAllocationCount(kMemNewDelete) +
                                GetMemoryManager().GetAllocationCount(kMemDynamicArray);
    state.counters["deliveries/pass"] = double(s_Deliveries) / double(state.iterations());
    state.counters["liveNativeBlocksGained"] = double(blocksAfter - blocksBefore);
    state.SetItemsProcessed(s_Deliveries);
    DestroyAll(objects);
    world.Step(0.02f, 8, 3);
    listener.ReportCollisions();
}

void BM_CollisionStay2D(benchmark::State& state)
{
    BM_StayDeliveries(state, false);
}
BENCHMARK(BM_CollisionStay2D)->Arg(1000);

void BM_TriggerStay2D(benchmark::State& state)
{
    BM_StayDeliveries(state, true);
}
BENCHMARK(BM_TriggerStay2D)->Arg(1000);

// 3D: 200 unit boxes in a row along +x from x = 10, every second one on layer 8; the rays start at the
// origin and skip layer 8.
std::vector<GameObject*> MakeRow3D()
{
    std::vector<GameObject*> objects;
    for (int i = 0; i < 200; ++i)
    {
        GameObject& object = MakeObject(Vector3f(10.0f + 2.0f * float(i), 0.0f, 0.0f));
        Add<BoxCollider>(object);
        if (i % 2 == 0)
            object.SetLayer(8);
        objects.push_back(&object);
    }
    return objects;
}

void BM_RaycastManaged(benchmark::State& state)
{
    StartEngineOnce();
    const std::vector<GameObject*> objects = MakeRow3D();
    ke::RaycastHit hit{};
    if (!ke::Physics::Raycast(ke::Vector3{0.0f, 0.1f, 0.0f}, ke::Vector3{1.0f, 0.0f, 0.0f}, hit, INFINITY,
                              kSkipLayer8) ||
        hit.GetDistance() < 11.0f)
        state.SkipWithError("the ray does not reach the second box");
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(ke::Physics::Raycast(
            ke::Vector3{0.0f, 0.1f, 0.0f}, ke::Vector3{1.0f, 0.0f, 0.0f}, hit, INFINITY, kSkipLayer8));
        benchmark::DoNotOptimize(hit);
    }
    DestroyAll(objects);
}
BENCHMARK(BM_RaycastManaged);

void BM_RaycastEngine(benchmark::State& state)
{
    StartEngineOnce();
    const std::vector<GameObject*> objects = MakeRow3D();
    const Ray ray(Vector3f(0.0f, 0.1f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f));
    for (auto _ : state)
    {
        RaycastHit hit;
        benchmark::DoNotOptimize(RaycastClosest(ray, hit, uint32_t(kSkipLayer8), INFINITY));
        benchmark::DoNotOptimize(hit);
    }
    DestroyAll(objects);
}
BENCHMARK(BM_RaycastEngine);

// What a timed 3D pass does with the kept records.
enum class Pass3D
{
    kCollisionStay, // the report pass: OnCollisionStay to every receiver
    kTriggerStay,   // the report pass: OnTriggerStay to every receiver
    kMakersOnly,    // no messages: the collider's maker makes each receiver's Collision (and contacts)
};

// 1000 unit boxes with bodies and receiver scripts, resting on a solid floor (collision stays, four
// contact points each) or floating without gravity inside a trigger floor (trigger stays). After the world
// settles, one step's records are kept and each timed pass is the manager's report pass over them, or
// (makers only) the Collision objects that pass would make, without sending anything.
void BM_StayDeliveries3D(benchmark::State& state, Pass3D mode)
{
    const bool trigger = mode == Pass3D::kTriggerStay;
    StartEngineOnce();
    const int count = int(state.range(0));
    ScriptingClassPtr klass =
        FindScriptingClass("PhysicsBench.dll", "Bench", trigger ? "TriggerStay3D" : "CollisionStay3D");
    if (FindScriptForClass(klass) == nullptr)
        CreateScriptAssetForClass(klass);
    std::vector<GameObject*> objects;
    GameObject& floor = MakeObject(Vector3f(0.0f, -0.5f, 0.0f));
    BoxCollider& floorBox = Add<BoxCollider>(floor);
    floorBox.SetSize(Vector3f(float(count) * 1.5f + 10.0f, trigger ? 4.0f : 1.0f, 4.0f));
    floorBox.SetIsTrigger(trigger);
    objects.push_back(&floor);
    for (int i = 0; i < count; ++i)
    {
        GameObject& box =
            MakeObject(Vector3f((float(i) - float(count) * 0.5f) * 1.5f, trigger ? 0.0f : 0.5f, 0.0f));
        Rigidbody& body = Add<Rigidbody>(box);
        if (trigger)
            body.SetUseGravity(false); // floats inside the trigger
        Add<BoxCollider>(box);
        EngineString error;
        AddComponent(box, ClassID::ScriptBehaviour, ToScripting(klass), &error);
        objects.push_back(&box);
    }
    PhysicsManager& manager = *GetPhysicsManager();
    for (int i = 0; i < 4; ++i)
        manager.FixedUpdate();
    // One more step, its records kept instead of processed.
    PhysicsKit::Scene& scene = *GetPhysicsScene();
    scene.Simulate(0.02f);
    scene.FlushStream();
    scene.FetchResults(PhysicsKit::SimulationStatus::kRigidBodyFinished, true);
    std::vector<CollisionRecord> collisions;
    std::vector<TriggerRecord> triggers;
    collisions.swap(manager.GetCollisionRecords());
    triggers.swap(manager.GetTriggerRecords());
    // The kept records go back into the queues (untimed) and the manager's report pass sends them.
    const auto refill = [&]
    {
        if (mode == Pass3D::kMakersOnly)
            return; // nothing is sent, so nothing may stay queued
        manager.GetCollisionRecords() = collisions;
        manager.GetTriggerRecords() = triggers;
    };
    // The receivers' side of each kept record, as the report pass delivers it.
    std::vector<CollisionRecord> receiverSides = collisions;
    for (CollisionRecord& record : receiverSides)
        record.side = record.rigidbody0 != nullptr ? 0 : 1;
    const auto pass = [&]
    {
        if (mode != Pass3D::kMakersOnly)
        {
            manager.ProcessReports();
            return;
        }
        for (const CollisionRecord& record : receiverSides)
        {
            ScriptingObject* collision = Collider::CreateScriptCollision(record);
            benchmark::DoNotOptimize(collision);
            s_Deliveries += collision != nullptr ? 1 : 0;
        }
    };
    refill();
    s_Deliveries = 0;
    pass(); // warm-up
    if (s_Deliveries != count)
    {
        const std::string message =
            "not every receiver got its stay message: " + std::to_string(s_Deliveries);
        state.SkipWithError(message.c_str());
        DestroyAll(objects);
        manager.FixedUpdate();
        return;
    }
    const int64_t blocksBefore = GetMemoryManager().GetAllocationCount(kMemNewDelete) +
                                 GetMemoryManager().GetAllocationCount(kMemDynamicArray);
    s_Deliveries = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        refill();
        state.ResumeTiming();
        pass();
    }
    const int64_t blocksAfter = GetMemoryManager().GetAllocationCount(kMemNewDelete) +
                                GetMemoryManager().GetAllocationCount(kMemDynamicArray);
    state.counters["deliveries/pass"] = double(s_Deliveries) / double(state.iterations());
    state.counters["liveNativeBlocksGained"] = double(blocksAfter - blocksBefore);
    state.SetItemsProcessed(s_Deliveries);
    DestroyAll(objects);
    manager.FixedUpdate();
}

void BM_CollisionStay3D(benchmark::State& state)
{
    BM_StayDeliveries3D(state, Pass3D::kCollisionStay);
}
BENCHMARK(BM_CollisionStay3D)->Arg(1000);

void BM_TriggerStay3D(benchmark::State& state)
{
    BM_StayDeliveries3D(state, Pass3D::kTriggerStay);
}
BENCHMARK(BM_TriggerStay3D)->Arg(1000);

// The share of a collision delivery that is making its two managed objects: read beside the two rows above
// (no goal of its own).
void BM_CollisionMakers3D(benchmark::State& state)
{
    BM_StayDeliveries3D(state, Pass3D::kMakersOnly);
}
BENCHMARK(BM_CollisionMakers3D)->Arg(1000);
} // namespace
} // namespace physicsbench

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_Raycast2DManaged", "BM_Raycast2DEngine", "<= 1.1"},
                                 {"BM_CollisionStay2D", "BM_TriggerStay2D", "<= 2"},
                                 {"BM_RaycastManaged", "BM_RaycastEngine", "<= 1.1"},
                                 {"BM_CollisionStay3D", "BM_TriggerStay3D", "<= 2"});
