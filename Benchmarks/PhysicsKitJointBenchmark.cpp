// One Simulate of our physics kit on 100 car-like rigs driving across a plane, beside raw Bullet stepping
// the same rigs. A rig is a 1,000 kg box body and four 25 kg sphere wheels; through the kit each wheel
// hangs on our distance constraint (minimum = maximum = 0, spring 58,000, damper 300, the car's rig)
// plus a six-degree-of-freedom joint that holds its x and z; raw Bullet hangs each wheel on one
// btGeneric6DofSpring2Constraint with x and z locked and a spring along y (the same stiffness and
// damping, no stiffness limiting). Both worlds use the kit's classes and settings (soft-rigid world,
// 4 solver iterations, linear slop 0.025, friction 0.5). Each side runs steps 0..179 from one start, over
// and over (the rebuild is not timed). Goal: the kit within 1.3x of raw Bullet per step.
//
// Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true: the last line gives
// kit / raw from the medians.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Platform/PhysicsKit/Joints.h"
#include "Platform/PhysicsKit/KitBullet.h"

namespace
{
using namespace PhysicsKit;

constexpr int kRigs = 100;
constexpr int kStepsPerStart = 180;
constexpr float kStep = 1.0f / 60.0f;
constexpr float kFriction = 0.5f;
constexpr float kSpring = 58000.0f;
constexpr float kDamper = 300.0f;
constexpr float kWheelRadius = 0.3f;
const btVector3 kBodyHalf(0.9f, 0.3f, 2.0f);
const btVector3 kWheelOffsets[4] = {btVector3(-0.9f, -0.45f, 1.4f), btVector3(0.9f, -0.45f, 1.4f),
                                    btVector3(-0.9f, -0.45f, -1.4f), btVector3(0.9f, -0.45f, -1.4f)};
const btVector3 kDriveVelocity(0, 0, 10.0f);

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

// The body's centre; wheels sit under it resting on the plane.
btVector3 RigPosition(int index)
{
    return btVector3(float(index % 10) * 4.0f, kWheelRadius + 0.45f, float(index / 10) * 8.0f);
}

struct KitRigs
{
    KitRigs()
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
        for (int i = 0; i < kRigs; ++i)
        {
            const btVector3 at = RigPosition(i);
            BoxShapeDesc box;
            box.dimensions = FromBullet(kBodyHalf);
            BodyDesc body;
            body.mass = 1000.0f;
            body.linearVelocity = FromBullet(kDriveVelocity);
            body.maxAngularVelocity = 1000.0f; // raw Bullet has no such limit
            ActorDesc actor;
            actor.globalPose.t = FromBullet(at);
            actor.body = &body;
            actor.shapes.push_back(&box);
            Actor* car = scene->CreateActor(actor);
            for (const btVector3& offset : kWheelOffsets)
            {
                SphereShapeDesc sphere;
                sphere.radius = kWheelRadius;
                BodyDesc wheelBody = body;
                wheelBody.mass = 25.0f;
                ActorDesc wheelActor;
                wheelActor.globalPose.t = FromBullet(at + offset);
                wheelActor.body = &wheelBody;
                wheelActor.shapes.push_back(&sphere);
                Actor* wheel = scene->CreateActor(wheelActor);

                DistanceJointDesc spring;
                spring.actor[0] = car;
                spring.actor[1] = wheel;
                spring.localAnchor[0] = FromBullet(offset);
                spring.flags = kDistanceMinEnabled | kDistanceMaxEnabled | kDistanceSpringEnabled;
                spring.spring.spring = kSpring;
                spring.spring.damper = kDamper;
                scene->CreateJoint(spring);

                D6JointDesc guide;
                guide.actor[0] = car;
                guide.actor[1] = wheel;
                guide.localAxis[0] = guide.localAxis[1] = Vec3{1, 0, 0};
                guide.localNormal[0] = guide.localNormal[1] = Vec3{0, 1, 0};
                guide.localAnchor[0] = FromBullet(offset);
                guide.xMotion = guide.zMotion = kD6MotionLocked; // along x and z
                scene->CreateJoint(guide);
            }
        }
    }
    ~KitRigs() { ReleaseSdk(sdk); }
    void Step() { scene->Simulate(kStep); }
    QuietStream stream;
    Sdk* sdk;
    Scene* scene;
};

struct RawRigs
{
    RawRigs()
    {
        world.setGravity(btVector3(0, -9.81f, 0));
        btContactSolverInfo& info = world.getSolverInfo();
        info.m_numIterations = 4;
        info.m_linearSlop = 0.025f;
        info.m_restitutionVelocityThreshold = 2.0f;
        gDeactivationTime = 0.4f;
        Add(0.0f, &plane, btVector3(0, 0, 0));
        for (int i = 0; i < kRigs; ++i)
        {
            const btVector3 at = RigPosition(i);
            btRigidBody* car = Add(1000.0f, &box, at);
            for (const btVector3& offset : kWheelOffsets)
            {
                btRigidBody* wheel = Add(25.0f, &sphere, at + offset);
                auto* spring = new btGeneric6DofSpring2Constraint(
                    *car, *wheel, btTransform(btMatrix3x3::getIdentity(), offset), btTransform::getIdentity());
                spring->setLimit(0, 0, 0);
                spring->setLimit(1, 1, -1);
                spring->setLimit(2, 0, 0);
                for (int axis = 3; axis < 6; ++axis)
                    spring->setLimit(axis, 1, -1);
                spring->enableSpring(1, true);
                spring->setStiffness(1, kSpring, false);
                spring->setDamping(1, kDamper, false);
                spring->setEquilibriumPoint(1, 0.0f);
                world.addConstraint(spring, true);
                constraints.emplace_back(spring);
            }
        }
    }
    ~RawRigs()
    {
        for (auto& constraint : constraints)
            world.removeConstraint(constraint.get());
        for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i)
        {
            btCollisionObject* object = world.getCollisionObjectArray()[i];
            world.removeCollisionObject(object);
            delete object;
        }
    }
    btRigidBody* Add(float mass, btCollisionShape* shape, const btVector3& position)
    {
        btVector3 inertia(0, 0, 0);
        if (mass > 0.0f)
            shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform.setOrigin(position);
        info.m_friction = std::sqrt(kFriction); // Bullet multiplies the two frictions
        info.m_angularDamping = 0.05f;
        btRigidBody* body = new btRigidBody(info);
        body->setSleepingThresholds(0.15f, 0.14f);
        if (mass > 0.0f)
            body->setLinearVelocity(kDriveVelocity);
        world.addRigidBody(body);
        return body;
    }
    void Step() { world.stepSimulation(kStep, 0); }

    btSoftBodyRigidBodyCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btSoftRigidDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btStaticPlaneShape plane{btVector3(0, 1, 0), 0};
    btBoxShape box{kBodyHalf};
    btSphereShape sphere{kWheelRadius};
    std::vector<std::unique_ptr<btTypedConstraint>> constraints;
};

// Steps 0..179 of the rigs, started again (untimed) every 180 steps.
template <class Rigs> void RunRigs(benchmark::State& state)
{
    std::unique_ptr<Rigs> rigs;
    int step = kStepsPerStart;
    for (auto _ : state)
    {
        if (step == kStepsPerStart)
        {
            state.PauseTiming();
            rigs.reset();
            rigs = std::make_unique<Rigs>();
            step = 0;
            state.ResumeTiming();
        }
        rigs->Step();
        ++step;
    }
}

void BM_KitRigs(benchmark::State& state)
{
    RunRigs<KitRigs>(state);
}
BENCHMARK(BM_KitRigs)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_RawBulletRigs(benchmark::State& state)
{
    RunRigs<RawRigs>(state);
}
BENCHMARK(BM_RawBulletRigs)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_KitRigs", "BM_RawBulletRigs"})
