// One Simulate of our physics kit on a pile of 1,000 boxes (10 x 10 x 10, dropped onto a plane) beside
// raw Bullet stepping the same pile built the natural way: a plain btBoxShape per body, the same world
// classes (soft-rigid world, soft-body collision configuration, dynamic AABB tree broadphase, sequential
// impulse solver) and the same settings (4 solver iterations, linear slop 0.025, restitution threshold
// 2, friction giving the same combined 0.5, no angular velocity limit to speak of). Each side runs the first 180 steps from one start, over and
// over (the rebuild is not timed), with sleeping off so that every body is simulated in every step.
// Goal: the kit within 1.2x of raw Bullet. Also a sleeping pile: the same pile settled with sleeping on,
// where a step has almost nothing to simulate and the kit's per-actor bookkeeping shows.
//
// Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true: the last lines give
// kit / raw from the medians.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Platform/PhysicsKit/KitBullet.h"

namespace
{
using namespace PhysicsKit;

constexpr int kSide = 10;
constexpr int kStepsPerStart = 180;
constexpr float kStep = 1.0f / 60.0f;
constexpr float kFriction = 0.5f;

class QuietStream : public UserOutputStream
{
public:
    void ReportError(ErrorCode, const char*, const char*, int) override { ++errors; }
    AssertResponse ReportAssertViolation(const char*, const char*, int) override
    {
        return AssertResponse::kContinue;
    }
    void Print(const char*) override {}
    int errors = 0;
};

btVector3 BoxPosition(int index)
{
    const int layer = index / (kSide * kSide);
    const int row = (index / kSide) % kSide;
    const int column = index % kSide;
    // Layers offset by a quarter box so that the pile does not stand in perfect columns.
    return btVector3(float(column) * 1.1f + (layer % 2) * 0.25f, 0.6f + float(layer) * 1.1f,
                     float(row) * 1.1f + (layer % 2) * 0.25f);
}

struct KitPile
{
    explicit KitPile(bool sleeping)
    {
        sdk = CreateSdk(kSdkVersion, nullptr, &stream);
        SceneDesc desc;
        desc.gravity = Vec3{0, -9.81f, 0};
        desc.timeStepMethod = TimeStepMethod::kVariable;
        scene = sdk->CreateScene(desc);
        MaterialDesc material;
        material.dynamicFriction = material.staticFriction = kFriction;
        scene->GetMaterialFromIndex(0)->LoadFromDesc(material);
        PlaneShapeDesc plane;
        ActorDesc ground;
        ground.shapes.push_back(&plane);
        scene->CreateActor(ground);
        BoxShapeDesc box;
        box.dimensions = Vec3{0.5f, 0.5f, 0.5f};
        BodyDesc body;
        body.mass = 1.0f;
        body.maxAngularVelocity = 1000.0f; // raw Bullet has no such limit
        if (!sleeping)
            body.sleepLinearVelocity = body.sleepAngularVelocity = 0.0f;
        for (int i = 0; i < kSide * kSide * kSide; ++i)
        {
            ActorDesc actor;
            actor.globalPose.t = FromBullet(BoxPosition(i));
            actor.body = &body;
            actor.shapes.push_back(&box);
            scene->CreateActor(actor);
        }
    }
    ~KitPile() { ReleaseSdk(sdk); }
    void Step() { scene->Simulate(kStep); }
    QuietStream stream;
    Sdk* sdk;
    Scene* scene;
};

struct RawPile
{
    explicit RawPile(bool sleeping)
    {
        world.setGravity(btVector3(0, -9.81f, 0));
        btContactSolverInfo& info = world.getSolverInfo();
        info.m_numIterations = 4;
        info.m_linearSlop = 0.025f;
        info.m_restitutionVelocityThreshold = 2.0f;
        gDeactivationTime = 0.4f;
        Add(0.0f, &plane, btVector3(0, 0, 0), sleeping);
        for (int i = 0; i < kSide * kSide * kSide; ++i)
        {
            boxes.emplace_back(new btBoxShape(btVector3(0.5f, 0.5f, 0.5f)));
            Add(1.0f, boxes.back().get(), BoxPosition(i), sleeping);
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
    void Add(float mass, btCollisionShape* shape, const btVector3& position, bool sleeping)
    {
        btVector3 inertia(0, 0, 0);
        if (mass > 0.0f)
            shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform.setOrigin(position);
        info.m_friction = std::sqrt(kFriction); // Bullet multiplies the two frictions
        info.m_angularDamping = 0.05f;
        btRigidBody* body = new btRigidBody(info);
        if (sleeping)
            body->setSleepingThresholds(0.15f, 0.14f);
        else
            body->setSleepingThresholds(0.0f, 0.0f);
        world.addRigidBody(body);
    }
    void Step() { world.stepSimulation(kStep, 0); }

    btSoftBodyRigidBodyCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btSoftRigidDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btStaticPlaneShape plane{btVector3(0, 1, 0), 0};
    std::vector<std::unique_ptr<btBoxShape>> boxes;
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
            pile = std::make_unique<Pile>(false);
            step = 0;
            state.ResumeTiming();
        }
        pile->Step();
        ++step;
    }
}

void BM_KitPile(benchmark::State& state)
{
    RunPile<KitPile>(state);
}
BENCHMARK(BM_KitPile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_RawBulletPile(benchmark::State& state)
{
    RunPile<RawPile>(state);
}
BENCHMARK(BM_RawBulletPile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same pile with sleeping on, settled for 900 steps before the timing.
template <class Pile> void RunSleepingPile(benchmark::State& state)
{
    Pile pile(true);
    for (int i = 0; i < 900; ++i)
        pile.Step();
    for (auto _ : state)
        pile.Step();
}

void BM_KitSleepingPile(benchmark::State& state)
{
    RunSleepingPile<KitPile>(state);
}
BENCHMARK(BM_KitSleepingPile)->Unit(benchmark::kMicrosecond);

void BM_RawBulletSleepingPile(benchmark::State& state)
{
    RunSleepingPile<RawPile>(state);
}
BENCHMARK(BM_RawBulletSleepingPile)->Unit(benchmark::kMicrosecond);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_KitPile", "BM_RawBulletPile"},
                                 {"BM_KitSleepingPile", "BM_RawBulletSleepingPile"})
