// The 2D physics fixed step: Physics2DManager::FixedUpdate with 200 and 1000 boxes settling into a pile
// (about 2000 contacts at 1000 boxes) beside a plain b2World::Step on an identical world (same library,
// 8 velocity and 3 position iterations, no listener), both run for the same 300 steps from the same
// start. Goal: FixedUpdate within 1.3x of the plain step. Also the write-back alone over 1000 awake
// bodies.

#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ConstantString.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/BaseClasses/ObjectEvents.h"
#include "Runtime/Foundation/GameObject/ComponentRequirement.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Physics2D/Box2DAdapter.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/Tests/Physics2DEngineStart.h"

namespace
{
// Builds a pile of boxes twice, once from engine game objects and once directly in a private
// b2World, and times one simulation step of each. Both scenes take their layout from BoxPosition
// and their floor and walls from AddContainer, so the measured difference lies in the stepping
// rather than the setup. Engine scenes share one global 2D world and its ground body, so each
// scene must clear away its additions before the next is built; the raw scene owns its world
// outright.
constexpr int kSteps = 300;
constexpr int kColumns = 40;
constexpr float kHalfSize = 0.5f;

// Floor and two walls on the given static body.
void AddContainer(b2Body& ground, bool throughAdapter)
{
    // The floor's top lies at y = -1 + 1 = 0. The wall centres are at x = -25 and 25 with half
    // width 1, so their inner faces are at -24 and 24; they reach up to y = 20 + 22 = 42, above
    // the top row of 1000 boxes (row 24, centre y = 27).
    const b2Vec2 centres[] = {b2Vec2(0.0f, -1.0f), b2Vec2(-kColumns * 0.6f - 1.0f, 20.0f),
                              b2Vec2(kColumns * 0.6f + 1.0f, 20.0f)};
    const b2Vec2 halves[] = {b2Vec2(kColumns, 1.0f), b2Vec2(1.0f, 22.0f), b2Vec2(1.0f, 22.0f)};
    for (int i = 0; i < 3; ++i)
    {
        // A local shape is enough for the plain branch because Box2D clones it into the fixture.
        b2PolygonShape shape;
        shape.SetAsBox(halves[i].x, halves[i].y, centres[i], 0.0f);
        b2FixtureDef def;
        def.shape = &shape;
        if (throughAdapter)
            Box2DAdapter::CreateFixture(ground, def, 1.0f, 0);
        else
            ground.CreateFixture(&def);
    }
}

// Index 41 gives row 1, column 1: x = (1 - 20) * 1.2 + 0.25 = -22.55 and y = 0.6 + 1.1 = 1.7. Unit
// boxes therefore start with gaps of 0.2 sideways and 0.1 vertically, and row 0 starts 0.1 above
// the floor.
b2Vec2 BoxPosition(int index)
{
    int row = index / kColumns;
    int column = index % kColumns;
    // Rows offset by a quarter box so that the pile does not stand in perfect columns.
    return b2Vec2((float(column) - kColumns * 0.5f) * 1.2f + (row % 2 == 0 ? 0.0f : 0.25f),
                  0.6f + float(row) * 1.1f);
}

struct EngineScene
{
    std::vector<GameObject*> objects;

    EngineScene(int count, bool withFixtures)
    {
        // Comes before the ground body is fetched, so the container goes onto the body of the
        // world in use after the reset.
        ResetPhysics2DWorldIfEmpty();
        if (withFixtures)
            AddContainer(*GetPhysics2DGroundBody(), true);
        for (int i = 0; i < count; ++i)
        {
            b2Vec2 p = BoxPosition(i);
            GameObject* object = CreateGameObjectWithComponents("box", "Transform", nullptr);
            // Set before the Rigidbody2D is added, so the component is created at its start pose
            // instead of being moved there.
            object->GetTransform().SetPosition(Vector3f(p.x, p.y, 0.0f));
            EngineString error;
            auto* body =
                static_cast<Rigidbody2D*>(AddComponent(*object, ClassID::Rigidbody2D, nullptr, &error));
            if (withFixtures)
            {
                // The fixture goes straight onto the Box2D body; no collider component takes part.
                b2PolygonShape shape;
                shape.SetAsBox(kHalfSize, kHalfSize);
                b2FixtureDef def;
                def.shape = &shape;
                def.density = 1.0f;
                Box2DAdapter::CreateFixture(*body->GetBody(), def, body->GetMass(), 0);
            }
            objects.push_back(object);
        }
    }
    ~EngineScene()
    {
        for (GameObject* object : objects)
            DestroyGameObjectHierarchy(*object);
        // The ground body outlives the scene, so its fixtures are removed one by one. The list
        // head is read again each pass because the previous head has just been destroyed.
        b2Body* ground = GetPhysics2DGroundBody();
        while (ground->GetFixtureList() != nullptr)
            Box2DAdapter::DestroyFixture(*ground, ground->GetFixtureList(), 1.0f);
    }
};

struct RawScene
{
    // Destroying the world frees its bodies and fixtures, so no destructor is needed.
    b2World world{b2Vec2(0.0f, -9.81f)};

    explicit RawScene(int count)
    {
        b2BodyDef groundDef;
        AddContainer(*world.CreateBody(&groundDef), false);
        for (int i = 0; i < count; ++i)
        {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position = BoxPosition(i);
            def.angularDamping = 0.05f;
            b2Body* body = world.CreateBody(&def);
            b2PolygonShape shape;
            shape.SetAsBox(kHalfSize, kHalfSize);
            b2Fixture* fixture = body->CreateFixture(&shape, 1.0f);
            b2MassData data;
            fixture->GetMassData(&data);
            b2MassData rule{1.0f, b2Vec2(0.0f, 0.0f), data.I / data.mass};
            body->SetMassData(&rule);
        }
    }
};

void BM_FixedUpdatePile(benchmark::State& state)
{
    physics2dtest::StartPhysics2DEngineOnce();
    EngineScene scene(int(state.range(0)), true);
    Physics2DManager* manager = GetPhysics2DManager();
    for (auto _ : state)
        manager->FixedUpdate();
    // Read while the scene still exists. Box2D also counts pairs whose bounds overlap without
    // touching; comparing with the raw counter shows whether the two piles stayed alike.
    state.counters["contacts"] = double(GetPhysics2DWorld()->GetContactCount());
}
// The iteration count is fixed because the cost of a step changes as the pile settles; a count
// chosen by the library could average different stretches of the fall.
BENCHMARK(BM_FixedUpdatePile)->Arg(200)->Arg(1000)->Iterations(kSteps)->Unit(benchmark::kMicrosecond);

void BM_RawStepPile(benchmark::State& state)
{
    RawScene scene(int(state.range(0)));
    // 300 steps of 0.02 s simulate 6 seconds.
    for (auto _ : state)
        scene.world.Step(0.02f, 8, 3);
    state.counters["contacts"] = double(scene.world.GetContactCount());
}
BENCHMARK(BM_RawStepPile)->Arg(200)->Arg(1000)->Iterations(kSteps)->Unit(benchmark::kMicrosecond);

// The write-back alone: 1000 awake bodies without fixtures, written every pass.
void BM_WriteBack(benchmark::State& state)
{
    physics2dtest::StartPhysics2DEngineOnce();
    EngineScene scene(int(state.range(0)), false);
    Physics2DManager* manager = GetPhysics2DManager();
    for (auto _ : state)
        manager->WriteBackPoses();
}
// No step runs in the loop, so the bodies get no chance to fall asleep and the iteration count can
// be left to the library.
BENCHMARK(BM_WriteBack)->Arg(1000)->Unit(benchmark::kMicrosecond);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_FixedUpdatePile", "BM_RawStepPile"})
