// The managed 2D physics API beside the engine it reaches, on the same worlds:
//   - Physics2D.Raycast through the managed wrapper (class initialiser check, internal call, hit converted
//     to the managed record) beside Physics2DManager::Raycast called directly. Goal: within 1.1x.
//   - One contact report pass delivering 1000 OnCollisionStay2D messages to scripts that take the
//     Collision2D (each delivery makes the Collision2D and its contacts array) beside one delivering 1000
//     OnTriggerStay2D messages to the same kind of receivers (nothing made). Goal: within 2x per delivery;
//     each collision delivery makes two managed objects (the collision and its contacts array), and the
//     "liveNativeBlocksGained" counter (live blocks of the NewDelete and DynamicArray labels after the
//     timed passes less before, once warmed up) stays 0.
// The 3D half (Physics.Raycast, OnCollisionStay) joins when the managed 3D physics API lands.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/ScriptingEngineStart.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/KavraEngineImage.h"
#include "Managed/KavraEngine/Physics/Collision2D.h"
#include "Managed/KavraEngine/Physics/Physics2D.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Foundation/Transform/Transform.h"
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
} // namespace

VANTOR_CLASS_BEGIN(CollisionStay, "Bench", "CollisionStay", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_METHOD("OnCollisionStay2D", &CollisionStay_OnCollisionStay2D)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(TriggerStay, "Bench", "TriggerStay", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_METHOD("OnTriggerStay2D", &TriggerStay_OnTriggerStay2D)
VANTOR_CLASS_END()

namespace
{
const vantor::DescribeFn kBenchImage[] = {&CollisionStay::VantorDescribe, &TriggerStay::VantorDescribe};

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
                RegisterAllModuleClasses();
            });
        SetManagerPtrInContext(ManagerContext::kTimeManager, CreateManagerFromCode(ClassID::TimeManager));
        SetManagerPtrInContext(ManagerContext::kPhysics2DSettings,
                               CreateManagerFromCode(ClassID::Physics2DSettings));
        auto* manager = static_cast<ScriptManager*>(
            Object::CreateByClassID(ScriptManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        manager->SetAssemblyNames({"KavraEngine.dll", "PhysicsBench.dll"});
        manager->OnAfterLoad(0);
        InstallComponentScriptingHooks();
        return GetPhysics2DManager() != nullptr;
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
} // namespace
} // namespace physicsbench

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_Raycast2DManaged", "BM_Raycast2DEngine"},
                                 {"BM_CollisionStay2D", "BM_TriggerStay2D"});
