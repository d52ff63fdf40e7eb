// The 3D physics fixed step: PhysicsManager::FixedUpdate with 1,000 box bodies (10 x 10 x 10) settling
// into a pile on a floor, each a Rigidbody with interpolation on and a kit box attached straight to its
// actor, so that the timed step includes the interpolation records and the write-back of every awake
// body into its transform. The peer is raw Bullet stepping the identical pile built the natural way:
// plain btBoxShape bodies of mass 1 in the same world classes (soft-rigid world, soft-body collision
// configuration, dynamic AABB tree broadphase, sequential impulse solver) with the same settings as the
// manager gives the kit (6 solver iterations, linear slop 0.01, restitution threshold 2, sleep
// thresholds 0.15 and 0.14, angular damping 0.05, combined friction 0.6, one step of 1/60 s per call).
// Each side runs the first 180 steps from one start, over and over (the rebuild is not timed).
// Goal: FixedUpdate within 1.3x of the raw step. The same pile stepped by the kit scene alone splits the
// ratio into the manager's share and the kit's.
//
// Also the write-back alone over 1,000 awake bodies beside a plain loop that sets 1,000 transforms of
// game objects without bodies to poses read once.
//
// Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true: the last lines give
// engine / peer from the medians.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Platform/PhysicsKit/KitBullet.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/Tests/PhysicsEngineStart.h"

namespace
{
constexpr int kSide = 10;
constexpr int kBodies = kSide * kSide * kSide;
constexpr int kStepsPerStart = 180;
constexpr float kStep = 1.0f / 60.0f;
constexpr float kFriction = 0.6f; // the scene's built-in default material

btVector3 BoxPosition(int index)
{
    const int layer = index / (kSide * kSide);
    const int row = (index / kSide) % kSide;
    const int column = index % kSide;
    // Layers offset by a quarter box so that the pile does not stand in perfect columns.
    return btVector3(float(column) * 1.1f + (layer % 2) * 0.25f, 0.6f + float(layer) * 1.1f,
                     float(row) * 1.1f + (layer % 2) * 0.25f);
}

PhysicsManager* StartEngine()
{
    PhysicsManager* manager = physicstest::StartPhysicsEngineOnce();
    GetTimeManager().SetFixedDeltaTime(kStep);
    return manager;
}

struct EnginePile
{
    explicit EnginePile(bool withShapes)
    {
        StartEngine();
        if (withShapes)
        {
            PhysicsKit::BoxShapeDesc box;
            box.dimensions = {50.0f, 0.5f, 50.0f};
            box.localPose.t = {0.0f, -0.5f, 0.0f};
            PhysicsKit::ActorDesc desc;
            desc.shapes.push_back(&box);
            floor = GetPhysicsScene()->CreateActor(desc);
        }
        for (int i = 0; i < kBodies; ++i)
        {
            const btVector3 p = BoxPosition(i);
            GameObject* object = CreateGameObjectWithComponents("box", "Transform", nullptr);
            object->GetTransform().SetPosition(Vector3f(p.x(), p.y(), p.z()));
            auto* body = static_cast<Rigidbody*>(AddComponent(*object, ClassID::Rigidbody, nullptr, nullptr));
            body->SetInterpolation(Rigidbody::kInterpolate);
            // Raw Bullet has no angular velocity limit to speak of.
            body->SetMaxAngularVelocity(1000.0f);
            if (withShapes)
            {
                PhysicsKit::BoxShapeDesc box;
                box.dimensions = {0.5f, 0.5f, 0.5f};
                body->GetActor()->CreateShape(box);
                body->UpdateMassDistribution();
            }
            else
            {
                body->SetUseGravity(false);
                body->SetVelocity(Vector3f(1.0f, 0.0f, 0.0f));
            }
            objects.push_back(object);
            bodies.push_back(body);
        }
    }
    ~EnginePile()
    {
        for (GameObject* object : objects)
            DestroyGameObjectHierarchy(*object);
        if (floor != nullptr)
            GetPhysicsScene()->ReleaseActor(*floor);
    }
    void Step() { GetPhysicsManager()->FixedUpdate(); }
    int Sleeping() const
    {
        int count = 0;
        for (Rigidbody* body : bodies)
            count += body->IsSleeping() ? 1 : 0;
        return count;
    }

    std::vector<GameObject*> objects;
    std::vector<Rigidbody*> bodies;
    PhysicsKit::Actor* floor = nullptr;
};

struct RawPile
{
    RawPile()
    {
        world.setGravity(btVector3(0, -9.81f, 0));
        btContactSolverInfo& info = world.getSolverInfo();
        info.m_numIterations = 6;
        info.m_linearSlop = 0.01f;
        info.m_restitutionVelocityThreshold = 2.0f;
        gDeactivationTime = 0.4f;
        btTransform floorPose = btTransform::getIdentity();
        floorPose.setOrigin(btVector3(0, -0.5f, 0));
        Add(0.0f, &floorShape, floorPose);
        for (int i = 0; i < kBodies; ++i)
        {
            boxes.emplace_back(new btBoxShape(btVector3(0.5f, 0.5f, 0.5f)));
            btTransform pose = btTransform::getIdentity();
            pose.setOrigin(BoxPosition(i));
            Add(1.0f, boxes.back().get(), pose);
        }
    }
    ~RawPile()
    {
        for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i)
        {
            btCollisionObject* object = world.getCollisionObjectArray()[i];
            world.removeCollisionObject(object);
            delete object;
        }
    }
    void Add(float mass, btCollisionShape* shape, const btTransform& pose)
    {
        btVector3 inertia(0, 0, 0);
        if (mass > 0.0f)
            shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform = pose;
        info.m_friction = std::sqrt(kFriction); // Bullet multiplies the two frictions
        info.m_angularDamping = 0.05f;
        btRigidBody* body = new btRigidBody(info);
        body->setSleepingThresholds(0.15f, 0.14f);
        world.addRigidBody(body);
    }
    void Step() { world.stepSimulation(kStep, 0); }
    int Sleeping()
    {
        int count = 0;
        for (int i = 0; i < world.getNumCollisionObjects(); ++i)
            count += world.getCollisionObjectArray()[i]->getActivationState() == ISLAND_SLEEPING ? 1 : 0;
        return count;
    }

    btSoftBodyRigidBodyCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btSoftRigidDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btBoxShape floorShape{btVector3(50.0f, 0.5f, 50.0f)};
    std::vector<std::unique_ptr<btBoxShape>> boxes;
};

struct EnginePileWithShapes : EnginePile
{
    EnginePileWithShapes() : EnginePile(true) {}
};

// The same engine pile stepped by the kit scene alone: no records, no write-back.
struct KitStepPile : EnginePile
{
    KitStepPile() : EnginePile(true) {}
    void Step()
    {
        PhysicsKit::Scene* scene = GetPhysicsScene();
        scene->Simulate(kStep);
        scene->FetchResults(PhysicsKit::SimulationStatus::kRigidBodyFinished, true);
    }
};

// Steps 0..179 of the pile, started again (untimed) every 180 steps.
template <class Pile> void RunPile(benchmark::State& state)
{
    std::unique_ptr<Pile> pile;
    int step = kStepsPerStart;
    for (auto _ : state)
    {
        if (step == kStepsPerStart)
        {
            state.PauseTiming();
            pile.reset();
            pile = std::make_unique<Pile>();
            step = 0;
            state.ResumeTiming();
        }
        pile->Step();
        ++step;
        if (step == kStepsPerStart)
            state.counters["asleep at the end"] = double(pile->Sleeping());
    }
}

void BM_FixedUpdatePile(benchmark::State& state)
{
    RunPile<EnginePileWithShapes>(state);
}
BENCHMARK(BM_FixedUpdatePile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_RawBulletPile(benchmark::State& state)
{
    RunPile<RawPile>(state);
}
BENCHMARK(BM_RawBulletPile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_KitStepPile(benchmark::State& state)
{
    RunPile<KitStepPile>(state);
}
BENCHMARK(BM_KitStepPile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The write-back alone: 1,000 awake bodies without shapes, written every pass.
void BM_WriteBack(benchmark::State& state)
{
    EnginePile pile(false);
    PhysicsManager* manager = GetPhysicsManager();
    for (auto _ : state)
    {
        manager->SetColliderTransformMessages(false);
        manager->WriteBackPoses();
        manager->SetColliderTransformMessages(true);
    }
}
BENCHMARK(BM_WriteBack)->Unit(benchmark::kMicrosecond);

// The same poses set by a plain loop on the transforms of 1,000 game objects without bodies (a body's
// transform would tell the body about each move).
void BM_PlainTransformLoop(benchmark::State& state)
{
    StartEngine();
    std::vector<GameObject*> objects;
    std::vector<Transform*> transforms;
    std::vector<Vector3f> positions;
    std::vector<Quaternionf> rotations;
    for (int i = 0; i < kBodies; ++i)
    {
        const btVector3 p = BoxPosition(i);
        GameObject* object = CreateGameObjectWithComponents("plain", "Transform", nullptr);
        objects.push_back(object);
        transforms.push_back(&object->GetTransform());
        positions.push_back(Vector3f(p.x() + 1.0f, p.y(), p.z()));
        rotations.push_back(Quaternionf::identity());
    }
    for (auto _ : state)
        for (size_t i = 0; i < transforms.size(); ++i)
            transforms[i]->SetPositionAndRotation(positions[i], rotations[i]);
    for (GameObject* object : objects)
        DestroyGameObjectHierarchy(*object);
}
BENCHMARK(BM_PlainTransformLoop)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    const int result = BenchmarkRatios::Main(
        argc, argv,
        {{"BM_FixedUpdatePile", "BM_RawBulletPile"}, {"BM_FixedUpdatePile", "BM_KitStepPile"},
         {"BM_KitStepPile", "BM_RawBulletPile"}, {"BM_WriteBack", "BM_PlainTransformLoop"}});
    std::printf("goal: BM_FixedUpdatePile / BM_RawBulletPile <= 1.30 (write-back: no goal)\n");
    return result;
}
