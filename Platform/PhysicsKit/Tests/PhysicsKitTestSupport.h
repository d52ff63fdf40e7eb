/*
 * Supplies what the kit's tests stand on: a fresh SDK and scene for each fixture test, helpers
 * that put simple actors into that scene, and a hand-built Bullet world to compare with. Messages
 * are collected in a list, and tear-down fails a test that leaves some it did not announce.
 * Allocations go through one counter shared by the process, so a test compares two readings. SetUp
 * installs a contact callback that serves both worlds: kit objects go on to the kit's own rule,
 * raw ones get the averaged material here. The bitwise comparisons at the end set one Bullet body
 * against another.
 */
#pragma once

// Shared pieces of the kit's tests: a capturing output stream, a counting allocator, the fixture that
// creates the SDK before any Bullet object of the process, and the raw-Bullet twin world.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Platform/PhysicsKit/KitBullet.h"

namespace kittest
{
using namespace PhysicsKit;

// The tests' step (60 per second), pi, and the non-finite inputs of the refusal rows.
constexpr float kStep = 1.0f / 60.0f;
constexpr float kPi = 3.14159265358979f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class CapturingStream : public UserOutputStream
{
public:
    // The code is put in front as a number, so code 1 with the text "x" is kept as "1: x". File
    // and line are dropped, which keeps expected strings independent of where the kit reports
    // from.
    void ReportError(ErrorCode code, const char* message, const char*, int) override
    {
        lines.push_back(std::to_string(int(code)) + ": " + message);
    }
    AssertResponse ReportAssertViolation(const char* message, const char*, int) override
    {
        lines.push_back(std::string("assert: ") + message);
        return AssertResponse::kContinue;
    }
    void Print(const char* message) override { lines.push_back(std::string("print: ") + message); }
    std::vector<std::string> lines;
};

// Lives for the whole process: Bullet keeps using it once installed.
class CountingAllocator : public UserAllocator
{
public:
    void* MallocDebug(size_t size, const char*, int) override { return Malloc(size); }
    void* MallocDebug(size_t size, const char*, int, const char*, MemoryType) override
    {
        return Malloc(size);
    }
    void* Malloc(size_t size) override
    {
        ++allocations;
        ++live;
        // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded
        // up to 16: 20 becomes 35 & ~15 = 32, and 32 stays 32.
        return std::aligned_alloc(16, (size + 15) & ~size_t(15));
    }
    void* Malloc(size_t size, MemoryType) override { return Malloc(size); }
    void* Realloc(void* memory, size_t size) override { return std::realloc(memory, size); }
    void Free(void* memory) override
    {
        // Null has to leave before the decrement, or freeing it would unbalance the live count.
        if (memory == nullptr)
            return;
        --live;
        std::free(memory);
    }
    void CheckDataIntegrity() override {}
    // Atomic because scenes are stepped on several threads that share this allocator.
    std::atomic<long> allocations{0};
    std::atomic<long> live{0};
};

inline CountingAllocator& ProcessAllocator()
{
    // Allocated once and never deleted, so no destructor runs at exit while Bullet objects of
    // static lifetime may still free memory through it.
    static CountingAllocator* allocator = new CountingAllocator();
    return *allocator;
}

// The twin's material rule, written out the way the kit documents it: average combination of the
// objects' own friction and restitution. Kit objects are left to the kit's callback.
inline bool TwinContactAdded(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int part0,
                             int index0, const btCollisionObjectWrapper* wrap1, int part1, int index1)
{
    // The first object's tag decides for the pair. Kit and raw objects live in separate worlds, so
    // a contact does not mix them.
    if (wrap0->getCollisionObject()->getUserIndex3() == kKitObjectTag)
        return KitContactAdded(point, wrap0, part0, index0, wrap1, part1, index1);
    const btCollisionObject* a = wrap0->getCollisionObject();
    const btCollisionObject* b = wrap1->getCollisionObject();
    point.m_combinedFriction = (a->getFriction() + b->getFriction()) * 0.5f;
    const float restitution = (a->getRestitution() + b->getRestitution()) * 0.5f;
    point.m_combinedRestitution = std::min(std::max(restitution, 0.0f), 1.0f);
    return true;
}

inline Mat34 At(float x, float y, float z)
{
    Mat34 pose;
    pose.t = Vec3{x, y, z};
    return pose;
}

inline Mat34 Rotated(const Quat& q, float x, float y, float z)
{
    Mat34 pose;
    pose.M = Mat33FromQuat(q);
    pose.t = Vec3{x, y, z};
    return pose;
}

class KitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sdk = CreateSdk(kSdkVersion, &ProcessAllocator(), &stream);
        ASSERT_NE(sdk, nullptr);
        // Set after CreateSdk so that this is the callback in force, whatever creation did to the
        // Bullet global.
        gContactAddedCallback = TwinContactAdded;
        SceneDesc desc;
        desc.gravity = Vec3{0.0f, -9.81f, 0.0f};
        desc.timeStepMethod = TimeStepMethod::kVariable;
        scene = sdk->CreateScene(desc);
        ASSERT_NE(scene, nullptr);
        MaterialDesc material;
        material.dynamicFriction = 0.5f;
        material.staticFriction = 0.5f;
        // Index 0 is the default material. Its 0.5 equals the default friction of RawWorld::Add,
        // so both worlds average to the same 0.5.
        scene->GetMaterialFromIndex(0)->LoadFromDesc(material);
    }
    void TearDown() override
    {
        // Released before the check so that messages from the release count too. The streamed
        // front() is evaluated only on failure, when the list cannot be empty.
        ReleaseSdk(sdk);
        EXPECT_TRUE(stream.lines.empty() || expectErrors) << stream.lines.front();
    }

    Actor* Ground(float y = 0.0f)
    {
        PlaneShapeDesc plane;
        plane.d = y;
        ActorDesc desc;
        desc.shapes.push_back(&plane);
        return scene->CreateActor(desc);
    }

    Actor* Box(const Vec3& half, const Mat34& pose, float mass = 1.0f, uint32_t flags = 0)
    {
        BoxShapeDesc box;
        box.dimensions = half;
        BodyDesc body;
        body.mass = mass;
        // Added to the description's default flags rather than replacing them.
        body.flags |= flags;
        ActorDesc desc;
        desc.globalPose = pose;
        desc.body = &body;
        desc.shapes.push_back(&box);
        return scene->CreateActor(desc);
    }

    std::vector<std::string> TakeErrors()
    {
        std::vector<std::string> lines;
        lines.swap(stream.lines);
        return lines;
    }

    CapturingStream stream;
    Sdk* sdk = nullptr;
    Scene* scene = nullptr;
    // Only tolerates messages; it does not demand them. Tests that set it compare the texts
    // themselves.
    bool expectErrors = false;
};

// Plain Bullet set the way the kit documents its own settings.
struct RawWorld
{
    explicit RawWorld(const btVector3& gravity = btVector3(0, -9.81f, 0))
    {
        world.setGravity(gravity);
        btContactSolverInfo& info = world.getSolverInfo();
        // These repeat the kit's defaults: 4 iterations per actor, the skin width of 0.025 as
        // slop, and the bounce threshold, which the kit holds as -2.
        info.m_numIterations = 4;
        info.m_linearSlop = 0.025f;
        info.m_restitutionVelocityThreshold = 2.0f;
    }
    ~RawWorld()
    {
        // Runs before the members are destroyed, so world and shapes are still alive here. Going
        // from the end keeps the remaining indices valid while objects are removed.
        for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i)
        {
            btCollisionObject* object = world.getCollisionObjectArray()[i];
            world.removeCollisionObject(object);
            delete object;
        }
    }

    btRigidBody* Add(float mass, btCollisionShape* shape, const btTransform& transform,
                     const btVector3& inertia, float friction = 0.5f)
    {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform = transform;
        btRigidBody* body = new btRigidBody(info);
        // Without this flag Bullet does not call the contact callback for the body, and the
        // averaged material would never be applied.
        body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
        body->setFriction(friction);
        body->setRestitution(0.0f);
        if (mass > 0.0f)
        {
            // The thresholds go through square and root because the kit keeps them squared; the
            // rounding may differ from a plain 0.15f, and bodies are compared bit by bit.
            body->setSleepingThresholds(std::sqrt(0.15f * 0.15f), std::sqrt(0.14f * 0.14f));
            body->setDamping(0.0f, 0.05f);
        }
        world.addRigidBody(body, 1, -1);
        return body;
    }

    btRigidBody* AddGround()
    {
        return Add(0.0f, Own(new btStaticPlaneShape(btVector3(0, 1, 0), 0)), btTransform::getIdentity(),
                   btVector3(0, 0, 0));
    }

    btRigidBody* AddBox(const btVector3& half, const btTransform& transform, float mass = 1.0f)
    {
        btBoxShape* shape = Own(new btBoxShape(half));
        btVector3 inertia;
        shape->calculateLocalInertia(mass, inertia);
        return Add(mass, shape, transform, inertia);
    }

    template <class T> T* Own(T* shape)
    {
        // Bullet bodies do not own their shapes, so the world struct keeps them until after its
        // bodies are deleted.
        shapes.emplace_back(shape);
        return shape;
    }

    // With zero substeps Bullet takes dt as one whole step, without splitting or interpolating it.
    void Step(float dt) { world.stepSimulation(dt, 0); }

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // Declared after the four parts it points to, so it is built last of them and destroyed first.
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
};

inline bool SameBits(const btVector3& a, const btVector3& b)
{
    // Compares the three used floats and leaves out the padding fourth. Being bitwise, it tells 0
    // from -0, which == would not.
    return std::memcmp(&a.x(), &b.x(), 3 * sizeof(float)) == 0;
}

inline ::testing::AssertionResult SameBody(const btRigidBody& kit, const btRigidBody& raw)
{
    const btTransform& a = kit.getWorldTransform();
    const btTransform& b = raw.getWorldTransform();
    for (int r = 0; r < 3; ++r)
        if (!SameBits(a.getBasis()[r], b.getBasis()[r]))
            return ::testing::AssertionFailure() << "basis row " << r << " differs";
    if (!SameBits(a.getOrigin(), b.getOrigin()))
        return ::testing::AssertionFailure()
               << "origin differs: (" << a.getOrigin().x() << ", " << a.getOrigin().y() << ", "
               << a.getOrigin().z() << ") vs (" << b.getOrigin().x() << ", " << b.getOrigin().y() << ", "
               << b.getOrigin().z() << ")";
    if (!SameBits(kit.getLinearVelocity(), raw.getLinearVelocity()))
        return ::testing::AssertionFailure() << "linear velocity differs";
    if (!SameBits(kit.getAngularVelocity(), raw.getAngularVelocity()))
        return ::testing::AssertionFailure() << "angular velocity differs";
    if (kit.getActivationState() != raw.getActivationState())
        return ::testing::AssertionFailure()
               << "activation state " << kit.getActivationState() << " vs " << raw.getActivationState();
    return ::testing::AssertionSuccess();
}
} // namespace kittest
