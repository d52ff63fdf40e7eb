// The 2D contact report alone: CollisionListener2D::ReportCollisions over 2000 resting boxes, each
// touching a static floor, so that every pass reports 2000 stays; no game object has a receiver of the
// contact messages. Goal: no allocation after the first (warm-up) pass; the "allocations" counter is the
// number of blocks taken from the engine's allocators for the NewDelete and DynamicArray labels during the
// timed passes and must stay 0.

#include <benchmark/benchmark.h>

#include <atomic>
#include <vector>

#include "Benchmarks/CountingAllocator.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/Tests/Physics2DEngineStart.h"

namespace
{
GameObject& MakeObject(const Vector3f& position)
{
    GameObject* object = CreateGameObjectWithComponents("box", "Transform", nullptr);
    object->GetTransform().SetPosition(position);
    return *object;
}

void BM_ReportCollisionsStays(benchmark::State& state)
{
    physics2dtest::StartPhysics2DEngineOnce();
    const int count = int(state.range(0));
    std::vector<GameObject*> objects;

    GameObject& floor = MakeObject(Vector3f(0.0f, -0.5f, 0.0f));
    EngineString error;
    static_cast<BoxCollider2D*>(AddComponent(floor, ClassID::BoxCollider2D, nullptr, &error))
        ->SetSize(Vector2f(float(count) * 1.5f + 10.0f, 1.0f));
    objects.push_back(&floor);
    for (int i = 0; i < count; ++i)
    {
        GameObject& box = MakeObject(Vector3f((float(i) - float(count) * 0.5f) * 1.5f, 0.5f, 0.0f));
        AddComponent(box, ClassID::Rigidbody2D, nullptr, &error);
        static_cast<BoxCollider2D*>(AddComponent(box, ClassID::BoxCollider2D, nullptr, &error))
            ->SetSize(Vector2f(1.0f, 1.0f));
        objects.push_back(&box);
    }

    // Warm-up: the contacts begin, the enters go out, the report array reaches its size.
    Physics2DManager* manager = GetPhysics2DManager();
    manager->FixedUpdate();
    manager->FixedUpdate();
    CollisionListener2D& listener = *GetCollisionListener2D();
    if (listener.GetRecordCount() != size_t(count))
        state.SkipWithError("the boxes do not all rest on the floor");

    MemoryManager& memory = GetMemoryManager();
    CountingAllocator newDelete(*memory.GetAllocator(kMemNewDelete));
    CountingAllocator dynamicArray(*memory.GetAllocator(kMemDynamicArray));
    BaseAllocator* previousNewDelete = memory.SetLabelAllocator(kMemNewDelete, &newDelete);
    BaseAllocator* previousDynamicArray = memory.SetLabelAllocator(kMemDynamicArray, &dynamicArray);
    for (auto _ : state)
        listener.ReportCollisions();
    memory.SetLabelAllocator(kMemNewDelete, previousNewDelete);
    memory.SetLabelAllocator(kMemDynamicArray, previousDynamicArray);

    state.counters["stays"] = double(listener.GetRecordCount());
    state.counters["allocations"] = double(newDelete.count.load() + dynamicArray.count.load());
    for (GameObject* object : objects)
        DestroyGameObjectHierarchy(*object);
}
BENCHMARK(BM_ReportCollisionsStays)->Arg(2000)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
