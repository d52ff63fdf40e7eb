// The 2D queries beside plain Box2D.
// - RaycastAll through 1000 box colliders in a row (every one hit) against b2World::RayCast over the
//   same 1000 fixtures with a callback that collects point, normal and fraction and the results then
//   sorted by fraction. The engine adds per fixture the collider's layer and depth tests and the search
//   for a collider already hit (only colliders of several fixtures search); goal: within 1.5x.
// - OverlapPointAll at a point inside about 250 of 1000 overlapping boxes against b2World::QueryAABB with
//   a callback that keeps the fixtures whose shape contains the point. The engine adds the layer and
//   depth tests and the sort by depth; goal: within 1.5x.
// Both scenes are static colliders on the ground body, all at depth 0 and on layer 0.
// Measured on the shared 8-core machine (load about 17, so compare CPU-time medians of runs side by
// side): RaycastAll about 1.4x-1.7x; OverlapPointAll about 1.6x-1.8x, down from 2.0x-2.1x. The point test
// now runs before the collider's tests (only colliders whose shape holds the point are followed to their
// game object and transform), the game object answers its transform from the first component record
// without the walk, and the depth sort compares one packed integer (depth in sort order above the
// instance ID).
// Measured again at load 5-10 (--benchmark_repetitions=5 with random interleaving, three runs of each
// build in turn): OverlapPointAll 1.72x-1.90x before, 1.61x-1.75x after two more changes. The layer and
// depth tests now run after the tree walk over the gathered colliders, asking for the collider and game
// object a few colliders ahead so their loads overlap; colliders all at one depth are ordered by sorting
// one word per collider (instance ID above the index). Still above 1.5x then: each accepted collider's
// game object (layer), its component list (the transform) and the transform (world z) were read.
// Measured again at load about 16 (same method, five runs of each build in turn, CPU-time medians):
// OverlapPointAll 1.79x before (runs 1.66x-2.15x), 1.41x after (1.35x-1.54x); RaycastAll 1.58x before,
// 1.40x after (both runs spread widely at this load). Three changes: a collider keeps its game
// object's transform while it has fixtures (game objects tell a hook when the component answered as
// their transform is replaced, which the colliders follow), so the component list is no longer read; a
// root transform's world z is its local z, read without the call and walk up the hierarchy; colliders
// of one depth are ordered by a bitmap of their instance IDs (as distances from the lowest, read word by
// word) in place of a comparison sort when the IDs lie close together. What remains per accepted
// collider is the collider itself, its game object's layer and its transform's position and parent
// link, and ordering by instance ID: work that plain Box2D does not have.

#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Tests/Physics2DEngineStart.h"

namespace
{
constexpr int kColliderCount = 1000;

// In a row along +x, 1.5 units apart (the ray meets every one), or spread over a 2 x 2 square (a point in
// its middle lies in about a quarter of them).
b2Vec2 RowPlace(int index)
{
    return b2Vec2(float(index) * 1.5f, 0.0f);
}

b2Vec2 SpreadPlace(int index)
{
    return b2Vec2(float(index % 32) / 16.0f, float(index / 32) / 16.0f);
}

std::vector<GameObject*> MakeColliders(b2Vec2 (*place)(int))
{
    physics2dtest::StartPhysics2DEngineOnce();
    std::vector<GameObject*> objects;
    for (int i = 0; i < kColliderCount; ++i)
    {
        GameObject* object = CreateGameObjectWithComponents("box", "Transform", nullptr);
        object->GetTransform().SetPosition(Vector3f(place(i).x, place(i).y, 0.0f));
        EngineString error;
        AddComponent(*object, ClassID::BoxCollider2D, nullptr, &error);
        objects.push_back(object);
    }
    GetPhysics2DWorld()->Step(0.0f, 8, 3);
    return objects;
}

void DestroyAll(std::vector<GameObject*>& objects)
{
    for (GameObject* object : objects)
        DestroyGameObjectHierarchy(*object);
}

void MakeRawBoxes(b2World& world, b2Vec2 (*place)(int))
{
    b2BodyDef def;
    b2Body* ground = world.CreateBody(&def);
    for (int i = 0; i < kColliderCount; ++i)
    {
        b2PolygonShape shape;
        shape.SetAsBox(0.5f, 0.5f, place(i), 0.0f);
        ground->CreateFixture(&shape, 0.0f);
    }
    world.Step(0.0f, 8, 3);
}

void BM_RaycastAll(benchmark::State& state)
{
    std::vector<GameObject*> objects = MakeColliders(&RowPlace);
    Physics2DManager& manager = *GetPhysics2DManager();
    DynamicArray<RaycastHit2D> hits;
    for (auto _ : state)
    {
        manager.RaycastAll(Vector2f(-1.0f, 0.1f), Vector2f(1.0f, 0.0f), -1, hits, 2000.0f, -INFINITY,
                           INFINITY);
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["hits"] = double(hits.size());
    DestroyAll(objects);
}
BENCHMARK(BM_RaycastAll)->Unit(benchmark::kMicrosecond);

struct RawHit
{
    b2Vec2 point;
    b2Vec2 normal;
    float fraction;
    b2Fixture* fixture;
};

class RawRayCollector : public b2RayCastCallback
{
public:
    std::vector<RawHit> hits;
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                        float fraction) override
    {
        hits.push_back(RawHit{point, normal, fraction, fixture});
        return 1.0f;
    }
};

void BM_RawRayCast(benchmark::State& state)
{
    b2World world(b2Vec2(0.0f, -9.81f));
    MakeRawBoxes(world, &RowPlace);
    RawRayCollector collector;
    for (auto _ : state)
    {
        collector.hits.clear();
        world.RayCast(&collector, b2Vec2(-1.0f, 0.1f), b2Vec2(1999.0f, 0.1f));
        std::sort(collector.hits.begin(), collector.hits.end(),
                  [](const RawHit& a, const RawHit& b) { return a.fraction < b.fraction; });
        benchmark::DoNotOptimize(collector.hits.data());
    }
    state.counters["hits"] = double(collector.hits.size());
}
BENCHMARK(BM_RawRayCast)->Unit(benchmark::kMicrosecond);

void BM_OverlapPointAll(benchmark::State& state)
{
    std::vector<GameObject*> objects = MakeColliders(&SpreadPlace);
    Physics2DManager& manager = *GetPhysics2DManager();
    DynamicArray<Collider2D*> colliders;
    for (auto _ : state)
    {
        manager.OverlapPointAll(Vector2f(1.0f, 0.9f), -1, colliders, -INFINITY, INFINITY);
        benchmark::DoNotOptimize(colliders.data());
    }
    state.counters["hits"] = double(colliders.size());
    DestroyAll(objects);
}
BENCHMARK(BM_OverlapPointAll)->Unit(benchmark::kMicrosecond);

class RawPointCollector : public b2QueryCallback
{
public:
    b2Vec2 point;
    std::vector<b2Fixture*> fixtures;
    bool ReportFixture(b2Fixture* fixture) override
    {
        if (fixture->GetShape()->TestPoint(fixture->GetBody()->GetTransform(), point))
            fixtures.push_back(fixture);
        return true;
    }
};

void BM_RawQueryAABB(benchmark::State& state)
{
    b2World world(b2Vec2(0.0f, -9.81f));
    MakeRawBoxes(world, &SpreadPlace);
    RawPointCollector collector;
    collector.point = b2Vec2(1.0f, 0.9f);
    for (auto _ : state)
    {
        collector.fixtures.clear();
        b2AABB box;
        box.lowerBound = collector.point;
        box.upperBound = collector.point;
        world.QueryAABB(&collector, box);
        benchmark::DoNotOptimize(collector.fixtures.data());
    }
    state.counters["hits"] = double(collector.fixtures.size());
}
BENCHMARK(BM_RawQueryAABB)->Unit(benchmark::kMicrosecond);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_RaycastAll", "BM_RawRayCast"},
                                 {"BM_OverlapPointAll", "BM_RawQueryAABB"})
