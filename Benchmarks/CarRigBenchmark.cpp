// The race physics step with the car of the wheel rig (five bodies, eight joints) on a test track of
// 50,000 triangles with 60 loose cones and 20 trigger gates: PhysicsManager::FixedUpdate (the kit step, the
// reports turned into messages, the write-back and the interpolation records) beside the kit scene's own
// step of the same objects (Simulate and FetchResults, the Bullet world stepped once). Goal: <= 1.3x.
//
// Then the whole car step (the drivetrain's FixedUpdate with its four wheels' forces, the steering's
// Update, then the physics step) with the collector's bytes per step after warm-up (goal: 0); and the two
// halves apart (the steering with the physics step, the drivetrain with the physics step), which split
// where the collector's bytes come from. Beside it the raw-Bullet peer of the whole car: the same car, track,
// cones and gates in a Bullet world of its own, the car maths in plain C++. Goal: <= 2x.
//
// The car drives round the track under the waypoint driver; every 600 steps the scene starts again
// (untimed). Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true.

#include <benchmark/benchmark.h>

#include <gc/gc.h>

#include <cmath>
#include <memory>
#include <vector>

#include <cctype>
#include <string>

#include "Benchmarks/BenchmarkRatios.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/Race/SceneObjects.h"
#include "Game/Race/Track/Checkpoints.h"
#include "Game/Race/Track/TrackSetup.h"
#include "Game/Vehicle/WaypointDriving.h"
#include "Game/Data/GarageCar.h"
#include "Game/Tests/Support/GameTestSupport.h"
#include "Game/Tests/Support/TestTrack.h"
#include "Game/Vehicle/CarSteering.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Game/Vehicle/Gearbox.h"
#include "Game/Vehicle/CarWheel.h"
#include "Game/Vehicle/TyreModel.h"
#include "Game/Data/CarSpec.h"
#include "Managed/KavraEngine/Math/AnimationCurve.h"
#include "Runtime/Foundation/Curves/AnimationCurve.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/SpringJoint.h"
#include "Platform/PhysicsKit/KitBullet.h"
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/Resources/ResourceManager.h"

namespace
{
constexpr int kStepsPerStart = 600;
constexpr float kStep = 1.0f / 60.0f;

// The game's test rig outside a test.
struct Host : gametest::GameTest
{
    void TestBody() override {}
    void Start()
    {
        SetUp();
        // The visual wheels' part resources and a sound manager, as the car tests have them.
        resources = static_cast<ResourceManager*>(
            ::Object::CreateByClassID(ClassID::ResourceManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kResourceManager, resources);
        gametest::RigCar::AddWheelPartResources(
            [this](const char* path, ::Object& object)
            {
                std::string lower(path);
                for (char& c : lower)
                    c = char(std::tolower(static_cast<unsigned char>(c)));
                resources->AddResource(lower, PPtr<::Object>(&object));
            });
        AddScript<game::SoundManager>(MakeObject("SoundManager"));
        game::GameGlobals::EnsureInitialized();
        game::GameGlobals::RaceActive = true;
        game::GameGlobals::ControlScheme = 4;
    }
    void Stop()
    {
        game::GameGlobals::RaceActive = false;
        game::SoundManager::SetInstance(nullptr);
        game::TrackSetup::instance = nullptr;
        game::WaypointCourse::instance = nullptr;
        game::CheckpointTracker::instance = nullptr;
        game::RespawnPoints::instance = nullptr;
        SetManagerPtrInContext(ManagerContext::kResourceManager, nullptr);
        TearDown();
    }
    void Frame() { RunFrame(); }
    ResourceManager* resources = nullptr;
};

struct Scene
{
    Scene()
    {
        host.Start();
        gametest::RegisterRaceLayers();
        gametest::TestTrackOptions options;
        // 10 triangles per centre-line sample (road, two verges, two walls): 5,000 samples.
        options.arcSegments = 1500;
        options.segmentLength = 0.12f;
        options.straight = 120.0f;
        options.gates = 20;
        track.Build(options);
        // 60 cones: small loose boxes on the outer verge.
        for (int i = 0; i < 60; ++i)
        {
            const size_t sample = track.centre.size() * size_t(i) / 60;
            GameObject& cone =
                *CreateGameObjectWithComponents("Cone", "Transform", "BoxCollider", "Rigidbody", nullptr);
            cone.GetTransform().SetPosition(track.centre[sample] + track.outward[sample] * 9.0f +
                                            Vector3f(0, 0.4f, 0));
            cone.QueryComponent<BoxCollider>()->SetSize(Vector3f(0.3f, 0.7f, 0.3f));
            cone.QueryComponent<Rigidbody>()->SetMass(2.0f);
            cones.push_back(&cone);
        }
        gametest::RigCarOptions carOptions;
        carOptions.waypointDriver = true;
        carOptions.surfaceProbes = true;
        carOptions.position = track.StartPosition();
        car.Build(carOptions);
        host.Frame();
        car.ReadyToDrive();
        car.garageCar->setupValue = 10.0f;
        for (int i = 0; i < 60; ++i)
            Drive(), host.Frame();
    }
    ~Scene() { host.Stop(); }
    void Drive() { car.drivetrain->SetThrottle(car.Speed() < 8.0f); }

    Host host;
    gametest::TestTrack track;
    gametest::RigCar car;
    std::vector<::GameObject*> cones;
};

// The raw-Bullet peer of the whole car step: the same car in a world of its own, built the natural way from
// the managed car's numbers once it has settled (five btRigidBody over the kit's own shapes, masses and
// inertias; each wheel's spring and guide as one btGeneric6DofSpring2Constraint), the track's road and
// walls, the gates as contact-free objects and the cones; the car maths of the drivetrain, the four wheels
// and the steering in plain single-precision C++, applying its forces with applyForce.
struct RawCurve
{
    struct Key
    {
        float time, value, inSlope, outSlope;
    };
    std::vector<Key> keys;

    void CopyFrom(kavraengine::AnimationCurve* curve)
    {
        const ::AnimationCurve& native = *static_cast<const ::AnimationCurve*>(curve->m_Ptr);
        keys.clear();
        for (int i = 0; i < native.GetKeyCount(); ++i)
        {
            const ::Keyframe& k = native.GetKey(i);
            keys.push_back({k.time, k.value, k.inSlope, k.outSlope});
        }
    }
    // Cubic Hermite between the keys, the end values held beyond them.
    float Evaluate(float t) const
    {
        if (keys.empty())
            return 0.0f;
        if (!(t > keys.front().time))
            return keys.front().value;
        if (t >= keys.back().time)
            return keys.back().value;
        size_t i = 1;
        while (keys[i].time < t)
            ++i;
        const Key& a = keys[i - 1];
        const Key& b = keys[i];
        const float dt = b.time - a.time;
        const float s = (t - a.time) / dt;
        const float s2 = s * s;
        const float s3 = s2 * s;
        return (2.0f * s3 - 3.0f * s2 + 1.0f) * a.value + (s3 - 2.0f * s2 + s) * dt * a.outSlope +
               (-2.0f * s3 + 3.0f * s2) * b.value + (s3 - s2) * dt * b.inSlope;
    }
};

float TowardZeroPlain(float x, float step)
{
    return x > 0.0f ? std::fmax(x - step, 0.0f) : std::fmin(x + step, 0.0f);
}

btVector3 LimitLength(const btVector3& v, float m)
{
    const float length = v.length();
    return length > m && length > 0.0f ? v * (m / length) : v;
}

struct RawCar
{
    struct Wheel
    {
        btRigidBody* body = nullptr;
        RawCurve lateral, drive, locked;
        float drivePeak = 0.0f;
        float radius = 0.0f;
        float grip = 1.0f;
        float wear = 0.0f;
        float steer = 0.0f; // [degrees] of the pivot about the body's up axis
        bool front = false;
        bool right = false;
    };

    explicit RawCar(Scene& scene) : track(scene.track)
    {
        configuration = std::make_unique<btDefaultCollisionConfiguration>();
        dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
        broadphase = std::make_unique<btDbvtBroadphase>();
        solver = std::make_unique<btSequentialImpulseConstraintSolver>();
        world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                          configuration.get());
        const Vector3f g = GetPhysicsManager()->GetGravity();
        world->setGravity(btVector3(g.x, g.y, g.z));

        // The track: road, walls and the gates, static; the cones loose.
        AddStatic(*track.road->QueryComponent<Collider>(), false);
        AddStatic(*track.wall->QueryComponent<Collider>(), false);
        Transform& gates = track.checkpoints->GetTransform();
        for (size_t i = 0; i < gates.GetChildrenCount(); ++i)
            AddStatic(*gates.GetChild(i).GetGameObject().QueryComponent<Collider>(), true);
        for (::GameObject* cone : scene.cones)
            AddBody(*cone->QueryComponent<Rigidbody>());

        // The car.
        gametest::RigCar& car = scene.car;
        body = AddBody(*car.bodyRigidbody);
        body->forceActivationState(DISABLE_DEACTIVATION);
        game::Drivetrain& d = *car.drivetrain;
        torque.CopyFrom(d.torqueCurve.Get());
        for (int i = 0; i < 4; ++i)
        {
            game::CarWheel& source = *car.wheel[i];
            game::TyreModel& tyre = *car.tyre[i];
            Wheel& w = wheels[i];
            w.body = AddBody(*car.wheels[i]->QueryComponent<Rigidbody>());
            w.body->forceActivationState(DISABLE_DEACTIVATION);
            w.lateral.CopyFrom(tyre.lateralCurve.Get());
            w.drive.CopyFrom(tyre.driveCurve.Get());
            w.locked.CopyFrom(tyre.lockedCurve.Get());
            w.drivePeak = tyre.GetDrivePeak();
            w.radius = source.radius;
            w.grip = game::SurfaceGrip::GetGrip(source.surfaceKind);
            w.front = source.isFront;
            w.right = source.isRight;
            const Kavra::SpringJoint& spring = *car.wheels[i]->QueryComponent<Kavra::SpringJoint>();
            AddSuspension(w, spring.GetSpring(), spring.GetDamper());
        }
        game::Pedals& p = *d.pedals;
        clutch = p.clutch;
        game::Gearbox& gb = *d.gearbox;
        totalRatio = d.GetTotalRatio();
        firstRatio = d.GetRatioTimesFinal(1);
        reverse = gb.gear == 0;
        rpm = d.rpm;
        engineOmega = d.engineOmega;
        frontOmega = d.frontOmega;
        rearOmega = d.rearOmega;
        limiterRpm = d.limiterRpm;
        limiterActive = d.limiterActive;
        throttleCut = d.throttleCut;
        accelScale = d.accelScale;
        engineBrakeFactor = d.engineBrakeFactor;
        brakeTorque = d.brakeTorque;
        frontShare = d.frontShare;
        rearShare = d.rearShare;
        driveLayout = d.driveLayout;
        frontRadius = d.frontRadius;
        rearRadius = d.rearRadius;
        wheelbase = 0.001f * float(car.spec->wheelbaseMm);
        frontTrack = 0.001f * float(car.spec->frontTrackMm);
        steerAngle = car.steering->angle;
        const float tuning = car.garageCar->GetTuningValue();
        spinSlip = 0.2f + (0.06f - 0.2f) * std::fmin(std::fmax(tuning, 0.0f), 1.0f);
    }
    ~RawCar()
    {
        for (int i = world->getNumConstraints() - 1; i >= 0; --i)
        {
            btTypedConstraint* joint = world->getConstraint(i);
            world->removeConstraint(joint);
            delete joint;
        }
        for (int i = world->getNumCollisionObjects() - 1; i >= 0; --i)
        {
            btCollisionObject* object = world->getCollisionObjectArray()[i];
            world->removeCollisionObject(object);
            if (btRigidBody* rigid = btRigidBody::upcast(object))
                delete rigid->getMotionState();
            delete object;
        }
    }

    void AddStatic(Collider& collider, bool trigger)
    {
        const btRigidBody& kit = *collider.GetShape()->GetActor().GetBulletBody();
        btCollisionObject* object = new btCollisionObject();
        object->setCollisionShape(const_cast<btCollisionShape*>(kit.getCollisionShape()));
        object->setWorldTransform(kit.getWorldTransform());
        object->setFriction(kit.getFriction());
        object->setRestitution(kit.getRestitution());
        if (trigger)
            object->setCollisionFlags(object->getCollisionFlags() |
                                      btCollisionObject::CF_NO_CONTACT_RESPONSE);
        world->addCollisionObject(object);
    }

    btRigidBody* AddBody(Rigidbody& rigidbody)
    {
        const btRigidBody& kit = *rigidbody.GetActor()->GetBulletBody();
        const btVector3 inverse = kit.getInvInertiaDiagLocal();
        const btVector3 inertia(inverse.x() > 0 ? 1 / inverse.x() : 0, inverse.y() > 0 ? 1 / inverse.y() : 0,
                                inverse.z() > 0 ? 1 / inverse.z() : 0);
        btRigidBody::btRigidBodyConstructionInfo info(
            1.0f / kit.getInvMass(), new btDefaultMotionState(kit.getWorldTransform()),
            const_cast<btCollisionShape*>(kit.getCollisionShape()), inertia);
        info.m_linearDamping = kit.getLinearDamping();
        info.m_angularDamping = kit.getAngularDamping();
        info.m_friction = kit.getFriction();
        info.m_restitution = kit.getRestitution();
        btRigidBody* made = new btRigidBody(info);
        made->setLinearVelocity(kit.getLinearVelocity());
        made->setAngularVelocity(kit.getAngularVelocity());
        made->setSleepingThresholds(kit.getLinearSleepingThreshold(), kit.getAngularSleepingThreshold());
        made->setDeactivationTime(kit.getDeactivationTime());
        made->forceActivationState(kit.getActivationState());
        world->addRigidBody(made);
        return made;
    }

    // The wheel hangs under the body on a spring along the body's up axis, the other five axes held; the
    // spring already carries its quarter of the settled body.
    void AddSuspension(Wheel& w, float stiffness, float damping)
    {
        const float load = 0.25f / body->getInvMass() * world->getGravity().length();
        const btTransform atWheel(btQuaternion::getIdentity(), w.body->getCenterOfMassPosition());
        auto* joint = new btGeneric6DofSpring2Constraint(
            *body, *w.body, body->getCenterOfMassTransform().inverse() * atWheel,
            w.body->getCenterOfMassTransform().inverse() * atWheel);
        joint->setLinearLowerLimit(btVector3(0.0f, -0.5f, 0.0f));
        joint->setLinearUpperLimit(btVector3(0.0f, 0.5f, 0.0f));
        joint->setAngularLowerLimit(btVector3(0.0f, 0.0f, 0.0f));
        joint->setAngularUpperLimit(btVector3(0.0f, 0.0f, 0.0f));
        joint->enableSpring(1, true);
        joint->setStiffness(1, stiffness, false);
        joint->setDamping(1, damping, false);
        joint->setEquilibriumPoint(1, load / stiffness);
        world->addConstraint(joint, true);
    }

    float Speed() const { return body->getLinearVelocity().length(); }
    void Drive() { throttle = Speed() < 8.0f ? 1.0f : 0.0f; }

    float Random01()
    {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) * (1.0f / 16777216.0f);
    }

    float AxleForce(const Wheel& left, const Wheel& right, float slip) const
    {
        if (slip < -0.5f)
            return left.locked.Evaluate(slip) * left.grip + right.locked.Evaluate(slip) * right.grip;
        return left.drive.Evaluate(slip) * left.grip + right.drive.Evaluate(slip) * right.grip;
    }

    static float IntegrateSlip(float& rate, float& slip, float wheelSpeed, float groundSpeed)
    {
        const float relaxation = groundSpeed > 30.0f ? 0.91f : 0.45f;
        rate = ((wheelSpeed - groundSpeed) - std::fabs(groundSpeed) * slip) / relaxation;
        slip = slip + rate * kStep;
        const float damping = groundSpeed > 5.0f ? 0.0f : 0.02f;
        return slip + damping * rate;
    }

    float EngineAccel(float t) const
    {
        const float free = t / game::Drivetrain::kEngineInertia * firstRatio;
        const float coupled = t / game::Drivetrain::kDrivetrainInertia * totalRatio;
        return std::fabs(free + (coupled - free) * (1.0f - clutch)) * accelScale;
    }
    float EngineFriction(float t) const
    {
        const float drag = EngineAccel(t) * engineBrakeFactor;
        return drag + (brakeTorque * 4.0f - drag) * brake;
    }
    void ApplyLoad(float x)
    {
        const float load = x + clutch * ((frontOmega + rearOmega) * 0.2f) * x;
        engineOmega += reverse ? load * kStep : -load * kStep;
        rpm = engineOmega * 60.0f / (2.0f * 3.1415927f);
    }

    // The body's drift angle in degrees, folded to -90..90.
    float SlideAngle() const
    {
        const btVector3 v =
            body->getCenterOfMassTransform().getBasis().transpose() * body->getLinearVelocity();
        float a = std::atan2(v.x(), v.z()) * 180.0f / 3.1415927f;
        if (std::fabs(a) > 90.0f)
            a = a > 0.0f ? -(a - 180.0f) : -(a + 180.0f);
        return a;
    }

    // The wheel's force; returns its part along the pivot's forward axis.
    float WheelForces(Wheel& w, float drift)
    {
        const btMatrix3x3& own = w.body->getCenterOfMassTransform().getBasis();
        const btMatrix3x3 frame =
            body->getCenterOfMassTransform().getBasis() *
            btMatrix3x3(btQuaternion(btVector3(0, 1, 0), w.steer * 3.1415927f / 180.0f));
        btVector3 v = w.body->getLinearVelocity();
        v.setY(0.0f);
        const btVector3 local = frame.transpose() * v;
        const float speed = v.length();
        float slipAngle;
        if (local.length() < 15.0f)
            slipAngle = local.x() * -12.0f;
        else if (local.z() == 0.0f)
            slipAngle = 0.0f;
        else
        {
            const float a = std::atan(local.x() / local.z()) * 57.29578f;
            slipAngle = local.z() > 0.0f ? -a : a;
        }
        const float t = std::fmin(std::fabs(drift) / 90.0f, 0.2f);
        const float sideFactor = (drift > 0.0f) == w.right ? 1.0f + t : 1.0f - t;
        const float longSlip = w.front ? frontSlip : rearSlip;
        const float a = w.front ? frontForce * 0.5f : rearForce * 0.5f * (drift != 0.0f ? sideFactor : 1.0f);
        const btVector3 drive = own.getColumn(2) * a;
        const float pc = w.drivePeak;
        const float driveLimit = std::fabs(longSlip) > 0.1f ? drive.length() : pc;
        const btVector3 lateral = own.getColumn(0) * w.lateral.Evaluate(slipAngle);
        w.wear = std::fmax(w.wear, 0.0f) + std::fabs(longSlip) * std::fabs(local.x()) * -7e-7f;
        // Combined limit: the drive part shortened first, then the sum scaled to the limit.
        const float h = std::fmin(driveLimit, pc);
        btVector3 force = lateral + drive;
        if (force.length() > h)
        {
            const float excess = force.length() - h;
            const btVector3 shortened =
                drive.length() > 0.0f ? drive.normalized() * (drive.length() - excess) : drive;
            force = (lateral + shortened).normalized() * h;
        }
        const btVector3 combined = force;
        const float z0 = (frame.transpose() * force).z();
        if (!reverse && longSlip > spinSlip)
        {
            const float k = speed < 15.0f
                                ? 1.0f + (0.05f - 1.0f) * std::fmin(std::fabs(longSlip), 4.0f) / 4.0f
                                : 1.0f + (0.9f - 1.0f) * std::fmin(std::fabs(longSlip), 1.0f);
            force = speed < 1e-5f ? btVector3(0, 0, 0) : -v.normalized() * (h * k);
            btVector3 inPivot = frame.transpose() * force;
            inPivot.setZ(z0);
            force = LimitLength(frame * inPivot, h);
        }
        if (local.z() < 0.0f || longSlip < 0.0f)
            force = LimitLength(force, h);
        if (local.z() > 0.0f && longSlip < 0.0f)
        {
            const btVector3 opposing =
                speed < 1e-5f ? btVector3(0, 0, 0) : -v.normalized() * (combined.length() * 0.85f);
            force = force + (opposing - force) * std::fabs(longSlip);
        }
        force *= w.grip;
        if (!std::isfinite(force.x()) || !std::isfinite(force.y()) || !std::isfinite(force.z()))
            return 0.0f;
        const btVector3 at = w.body->getCenterOfMassPosition() - btVector3(0.0f, w.radius, 0.0f);
        const btVector3 arm = at - w.body->getCenterOfMassPosition();
        w.body->applyForce(force, arm);
        // The road's shake, every step.
        w.body->applyForce(btVector3(0.0f, speed * 60.0f * Random01(), 0.0f), arm);
        return (frame.transpose() * force).z();
    }

    // Toward the centre line a dozen samples ahead, at the steering's rate within its speed limit, the
    // outer wheel on the Ackermann angle.
    void Steer()
    {
        const btVector3 position = body->getCenterOfMassPosition();
        const size_t n = track.centre.size();
        size_t nearest = hint;
        float best = 1e30f;
        for (size_t k = 0; k < 64; ++k)
        {
            const size_t i = (hint + n - 16 + k) % n;
            const float dx = track.centre[i].x - position.x(), dz = track.centre[i].z - position.z();
            if (dx * dx + dz * dz < best)
                best = dx * dx + dz * dz, nearest = i;
        }
        hint = nearest;
        const Vector3f& target = track.centre[(nearest + 100) % n];
        const btVector3 local = body->getCenterOfMassTransform().getBasis().transpose() *
                                btVector3(target.x - position.x(), 0.0f, target.z - position.z());
        const float s = Speed();
        const float limit = std::fmax(5.0f, 35.0f - s * 35.0f / 52.0f);
        const float wanted =
            std::fmax(-limit, std::fmin(limit, std::atan2(local.x(), local.z()) * 57.29578f));
        const float step = 2000.0f * kStep;
        steerAngle += std::fmax(-step, std::fmin(step, wanted - steerAngle));
        const float a = std::fabs(steerAngle);
        float outer = 0.0f;
        if (a > 0.0f)
        {
            const float tangent = std::tan(a * 3.1415927f / 180.0f);
            const float ack = std::atan(wheelbase / (wheelbase / tangent + frontTrack)) * 180.0f / 3.1415927f;
            outer = 0.5f * a + 0.5f * ack;
        }
        const bool right = steerAngle > 0.0f;
        wheels[0].steer = right ? outer : steerAngle;
        wheels[1].steer = right ? steerAngle : -outer;
    }

    void Step()
    {
        // The drivetrain.
        const float rate = clutch > 0.5f ? 16.0f : 25.0f;
        throttleCut = throttleCut < 1.0f ? throttleCut + kStep * rate : throttleCut;
        if (throttleCut >= 1.0f)
            throttleCut = 1.0f, limiterActive = false;
        const float t = torque.Evaluate(rpm);
        float e = limiterActive ? -EngineFriction(t)
                                : EngineAccel(t) * throttle - (1.0f - throttle) * EngineFriction(t);
        if (rpm > limiterRpm)
        {
            rpm = limiterRpm;
            engineOmega = rpm * 2.0f * 3.1415927f / 60.0f;
            limiterActive = true;
            throttleCut = 0.0f;
            e -= EngineFriction(torque.Evaluate(rpm));
        }
        if (rpm <= 1000.0f)
            e += 500.0f;
        if (rpm <= 0.0f)
            rpm = 0.0f, engineOmega = 0.0f;
        engineOmega += kStep * e;
        rpm = engineOmega * 60.0f / (2.0f * 3.1415927f);
        const float w = engineOmega / totalRatio;
        const float u = (1.0f - clutch) * (w - frontOmega);
        const float v = (1.0f - clutch) * (w - rearOmega);
        if (driveLayout == 0)
            frontOmega += u * frontShare, rearOmega += v * rearShare;
        else
            rearOmega += v * rearShare, frontOmega += v * rearShare * (1.0f - rearShare + frontShare);
        const btVector3 velocity = body->getLinearVelocity();
        const float vz = (body->getCenterOfMassTransform().getBasis().transpose() * velocity).z();
        frontSlip = IntegrateSlip(slipRateA, slipA, frontOmega * frontRadius, vz);
        rearSlip = IntegrateSlip(slipRateB, slipB, rearOmega * rearRadius, vz);
        frontForce = AxleForce(wheels[0], wheels[1], frontSlip);
        rearForce = AxleForce(wheels[2], wheels[3], rearSlip);
        frontOmega -= frontForce * frontRadius * kStep * 0.04f;
        rearOmega -= rearForce * rearRadius * kStep * 0.04f;
        frontOmega = TowardZeroPlain(frontOmega, 3.0f * kStep);
        rearOmega = TowardZeroPlain(rearOmega, 3.0f * kStep);
        const float drift = SlideAngle();
        float along[4];
        for (int i = 0; i < 4; ++i)
            along[i] = WheelForces(wheels[i], drift);
        if (frontShare > 0.0f)
            ApplyLoad(frontRadius * ((along[0] + along[1]) * frontRadius) * 0.5f * (1.0f - clutch));
        if (rearShare > 0.0f)
            ApplyLoad(rearRadius * ((along[2] + along[3]) * rearRadius) * 0.5f * (1.0f - clutch));
        // The steering, then the world.
        Steer();
        world->stepSimulation(kStep, 0);
    }

    const gametest::TestTrack& track;
    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    btRigidBody* body = nullptr;
    Wheel wheels[4];
    RawCurve torque;
    float throttle = 0.0f, brake = 0.0f, clutch = 0.0f;
    float totalRatio = 1.0f, firstRatio = 1.0f;
    bool reverse = false;
    float rpm = 0.0f, engineOmega = 0.0f, frontOmega = 0.0f, rearOmega = 0.0f;
    float limiterRpm = 0.0f, throttleCut = 1.0f;
    bool limiterActive = false;
    float accelScale = 1.0f, engineBrakeFactor = 0.0f, brakeTorque = 0.0f;
    float frontShare = 0.0f, rearShare = 0.0f;
    int32_t driveLayout = 0;
    float frontRadius = 0.3f, rearRadius = 0.3f;
    float slipRateA = 0.0f, slipA = 0.0f, slipRateB = 0.0f, slipB = 0.0f;
    float frontSlip = 0.0f, rearSlip = 0.0f, frontForce = 0.0f, rearForce = 0.0f;
    float wheelbase = 2.5f, frontTrack = 1.5f, steerAngle = 0.0f;
    float spinSlip = 0.2f; // the slip beyond which the wheel spins
    size_t hint = 0;
    uint32_t seed = 12345u;
};

// The managed scene stays (it owns the shapes the peer's objects share); only the peer's world steps.
struct PeerScene
{
    PeerScene() : raw(scene) {}
    void Drive() { raw.Drive(); }
    Scene scene;
    RawCar raw;
};

template <class Fixture = Scene, class Step> void Run(benchmark::State& state, Step step)
{
    std::unique_ptr<Fixture> scene;
    int count = kStepsPerStart;
    size_t bytes = 0;
    int64_t measured = 0;
    for (auto _ : state)
    {
        if (count == kStepsPerStart)
        {
            state.PauseTiming();
            scene.reset();
            scene = std::make_unique<Fixture>();
            count = 0;
            state.ResumeTiming();
        }
        scene->Drive();
        const size_t before = GC_get_total_bytes();
        step(*scene);
        if (count >= 60)
        {
            bytes += GC_get_total_bytes() - before;
            ++measured;
        }
        ++count;
    }
    state.counters["gc_bytes_per_step"] = measured > 0 ? double(bytes) / double(measured) : 0.0;
}

void BM_RaceStepManager(benchmark::State& state)
{
    Run(state, [](Scene&) { GetPhysicsManager()->FixedUpdate(); });
}
BENCHMARK(BM_RaceStepManager)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_RaceStepKit(benchmark::State& state)
{
    Run(state,
        [](Scene&)
        {
            PhysicsKit::Scene* kit = GetPhysicsScene();
            kit->Simulate(kStep);
            kit->FetchResults(PhysicsKit::SimulationStatus::kRigidBodyFinished, true);
        });
}
BENCHMARK(BM_RaceStepKit)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_WholeCarStep(benchmark::State& state)
{
    Run(state,
        [](Scene& scene)
        {
            scene.car.drivetrain->FixedUpdate();
            scene.car.steering->Update();
            GetPhysicsManager()->FixedUpdate();
        });
}
BENCHMARK(BM_WholeCarStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
void BM_WholeCarStepRawBullet(benchmark::State& state)
{
    Run<PeerScene>(state, [](PeerScene& scene) { scene.raw.Step(); });
}
BENCHMARK(BM_WholeCarStepRawBullet)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
void BM_SteeringAndPhysicsStep(benchmark::State& state)
{
    Run(state,
        [](Scene& scene)
        {
            scene.car.steering->Update();
            GetPhysicsManager()->FixedUpdate();
        });
}
BENCHMARK(BM_SteeringAndPhysicsStep)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
void BM_DrivetrainAndPhysicsStep(benchmark::State& state)
{
    Run(state,
        [](Scene& scene)
        {
            scene.car.drivetrain->FixedUpdate();
            GetPhysicsManager()->FixedUpdate();
        });
}
BENCHMARK(BM_DrivetrainAndPhysicsStep)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_RaceStepManager", "BM_RaceStepKit", "<= 1.3"},
                                 {"BM_WholeCarStep", "BM_WholeCarStepRawBullet", "<= 2"})
