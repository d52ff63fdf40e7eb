#pragma once

// The Bullet side of the kit: conversions, the world class, the per-scene Bullet objects and the
// kit's process-wide hooks. Only the kit's sources and its tests include this header.

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "Platform/PhysicsKit/PhysicsKit.h"

namespace PhysicsKit
{
inline btVector3 ToBullet(const Vec3& v)
{
    return btVector3(v.x, v.y, v.z);
}
inline Vec3 FromBullet(const btVector3& v)
{
    return Vec3{v.x(), v.y(), v.z()};
}
inline btMatrix3x3 ToBullet(const Mat33& m)
{
    return btMatrix3x3(m.m[0][0], m.m[0][1], m.m[0][2], m.m[1][0], m.m[1][1], m.m[1][2], m.m[2][0], m.m[2][1],
                       m.m[2][2]);
}
inline Mat33 FromBullet(const btMatrix3x3& b)
{
    Mat33 m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.m[r][c] = b[r][c];
    return m;
}
inline btTransform ToBullet(const Mat34& pose)
{
    return btTransform(ToBullet(pose.M), ToBullet(pose.t));
}
inline Mat34 FromBullet(const btTransform& t)
{
    return Mat34{FromBullet(t.getBasis()), FromBullet(t.getOrigin())};
}

inline bool IsFinite(float v)
{
    return std::isfinite(v);
}
inline bool IsFinite(const Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool IsFinite(const btVector3& v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}
bool IsFinite(const Mat33& m);
bool IsFinite(const Mat34& m);
bool IsFinite(const btTransform& t);
bool IsIdentity(const btTransform& t);

// The kit's world: Bullet's soft-rigid world (its rigid results are bit-identical to the plain discrete
// world's), with each actor's maximum angular velocity applied inside the step before integration.
class KitWorld : public btSoftRigidDynamicsWorld
{
public:
    KitWorld(Scene& scene, btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
             btConstraintSolver* solver, btCollisionConfiguration* configuration)
        : btSoftRigidDynamicsWorld(dispatcher, broadphase, solver, configuration), m_Scene(scene)
    {
    }

protected:
    // Wheel shapes act before each (sub)step: their impulses enter this step's velocities.
    void internalSingleStepSimulation(btScalar timeStep) override
    {
        m_Scene.StepWheels(timeStep);
        btSoftRigidDynamicsWorld::internalSingleStepSimulation(timeStep);
        m_Scene.ProjectClothContacts();
    }
    void integrateTransforms(btScalar timeStep) override
    {
        m_Scene.ClampAngularVelocities();
        btSoftRigidDynamicsWorld::integrateTransforms(timeStep);
    }

private:
    Scene& m_Scene;
};

// Bullet reports its warnings (an overflowing bounding box, for one) only to a debug drawer: each
// becomes one kit error.
class KitDebugDrawer : public btIDebugDraw
{
public:
    explicit KitDebugDrawer(Scene& scene) : m_Scene(scene) {}
    void drawLine(const btVector3&, const btVector3&, const btVector3&) override {}
    void drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&) override {}
    void reportErrorWarning(const char* warning) override;
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int) override {}
    int getDebugMode() const override { return DBG_NoDebug; }

private:
    Scene& m_Scene;
};

// The collision configuration's pools (thousands of manifolds and algorithms) are the costly part of a
// scene to make: a scene released to be made anew hands its emptied configuration to its SDK and the next
// scene takes it.
struct SceneBullet
{
    SceneBullet(Scene& scene, std::unique_ptr<btSoftBodyRigidBodyCollisionConfiguration> spare)
        : configuration(spare != nullptr ? std::move(spare)
                                         : std::make_unique<btSoftBodyRigidBodyCollisionConfiguration>()),
          dispatcher(configuration.get()),
          world(scene, &dispatcher, &broadphase, &solver, configuration.get()), drawer(scene)
    {
        world.setDebugDrawer(&drawer);
    }
    ~SceneBullet() { world.setDebugDrawer(nullptr); }
    // Declared first: the dispatcher and the world below use it until they are gone.
    std::unique_ptr<btSoftBodyRigidBodyCollisionConfiguration> configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    KitWorld world;
    KitDebugDrawer drawer;
};

// Marks the collision objects of the kit (btCollisionObject user index 3) so that the process-wide
// callbacks leave other Bullet objects of the process alone.
constexpr int kKitObjectTag = 0x4b495431; // "KIT1"

// Bullet's process-wide hooks: allocator (first one wins, never switched back), no-op profiler zones,
// the deactivation time, the material and child-pair callbacks. Idempotent.
void InstallProcessHooks(UserAllocator* allocator);
// The material combination of the kit's contact callback (exposed for tests).
float CombineValues(uint32_t mode, float a, float b);
bool KitContactAdded(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int part0, int index0,
                     const btCollisionObjectWrapper* wrap1, int part1, int index1);
bool KitChildPairCallback(const btCollisionShape* shape0, const btCollisionShape* shape1);

// The distance from the actor's frame that holds the whole shape [m] (planes: infinite).
float ShapeReach(const ShapeDesc& desc);

std::string FormatFloat(float value);
std::string FormatVec(const Vec3& v);
std::string FormatPose(const Mat34& pose);
std::string Describe(const ShapeDesc& desc);
std::string Describe(const BodyDesc& desc);
std::string Describe(const ActorDesc& desc);
std::string Describe(const MaterialDesc& desc);
std::string Describe(const SceneDesc& desc);

// Error reports name the kit's own source file and line.
#define KIT_ERROR(sdk, code, message) (sdk).Report((code), (message), __FILE__, __LINE__)
} // namespace PhysicsKit

namespace PhysicsKit
{
// The per-scene state of the contact, trigger and sleep reports (Reports.cpp).
struct SceneReports
{
    struct PairState
    {
        const void* key[2]; // actors (contacts) or shapes (triggers: the trigger shape first)
        bool trigger;
        bool touching; // this step
    };
    struct PendingTrigger
    {
        Shape* trigger;
        Shape* other;
        uint32_t status;
    };
    struct PendingContact
    {
        ContactPair pair;
        uint32_t events;
    };

    // Before the step: each dynamic actor's linear velocity and sleep state.
    void BeforeStep(Scene& scene);
    // After the step: the touching pairs against the last step's, queued as reports. `dt` is the last
    // (sub)step's length, 0 for a step without motion.
    void AfterStep(Scene& scene, float dt);
    // Inside FetchResults: hands the queued reports to the receivers.
    void Deliver(Scene& scene);
    void ForgetShape(const Shape& shape);
    void ForgetActor(const Actor& actor);

    // One manifold's contribution to a touching pair.
    struct Touch
    {
        const btPersistentManifold* manifold;
        Shape* shapes[2];
        bool swapped; // the manifold's body 0 is the pair's actor 1
    };
    struct IndexEntry
    {
        std::pair<const void*, const void*> key;
        size_t position;
    };

    std::vector<PairState> pairs; // in creation order: the order reports are made in
    std::vector<std::pair<const Actor*, Vec3>> velocities;
    std::vector<std::pair<Actor*, bool>> sleeping;
    std::vector<PendingTrigger> triggers;
    std::vector<PendingContact> contacts;
    std::vector<Actor*> woken, slept;
    bool delivering = false;
    // AfterStep's scratch, kept for its storage.
    std::vector<std::vector<Touch>> touches;
    std::vector<IndexEntry> index, added;
    std::vector<PairState> scratchPairs;
    std::vector<std::pair<Actor*, bool>> scratchSleeping;
};
} // namespace PhysicsKit

namespace PhysicsKit
{
// The stream InitCooking was given (null before).
UserOutputStream* CookingOutputStream();

// What the cookers share: the end mark of every cooked format; an invalid-parameter report through the
// cooking stream, prefixed with the operation's name; the index at a triangle's corner in a caller's array
// of 16- or 32-bit indices; and the readers of a cooked stream's points and 16-bit indices, which stop and
// answer false at the first point that is not finite or beyond the limit, or index beyond the points
// (reads past the stream's end give zeros; the end mark after them catches a cut stream).
constexpr uint32_t kCookedEndMark = 0x444e454b; // "KEND"
void ReportCookingError(const char* operation, const std::string& message);
uint32_t ReadDescriptionIndex(const void* triangles, uint32_t strideBytes, bool sixteenBit, uint32_t triangle,
                              int corner);
bool ReadCookedPoints(const Stream& stream, uint32_t vertices, float limit, std::vector<float>& points);
bool ReadCookedIndices(const Stream& stream, uint32_t triangles, uint32_t vertices, std::vector<uint16_t>& indices);

// A cooked mesh's Bullet objects over the mesh's own arrays.
struct TriangleMeshBullet
{
    btTriangleIndexVertexArray arrays;
    btBvhTriangleMeshShape* shape = nullptr;
    btTriangleInfoMap* edges = nullptr; // made when the first smooth-sphere shape uses the mesh
    ~TriangleMeshBullet()
    {
        delete shape;
        delete edges;
    }
};

// Triangle-mesh, convex, height-field and wheel shapes (MeshShapes.cpp), for Actor::MakeShape.
Shape* MakeMeshOrWheelShape(Actor& actor, const ShapeDesc& desc, const char* operation);
float ExtraShapeReach(const ShapeDesc& desc);
// The kit shape of a contact's wrapper (a mesh's triangle names its mesh), or null.
const Shape* KitShapeOfWrapper(const btCollisionObjectWrapper* wrap);
// Smooth sphere collisions: a contact on a flagged mesh's or height field's inner edge takes the face
// normal (Bullet's internal-edge utility).
void AdjustSmoothContact(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int part0, int index0,
                         const btCollisionObjectWrapper* wrap1, int part1, int index1);

// The nearest hit of a ray from `from` to `to` on the kit shapes `accept` lets through (kit-internal: no
// checks, no clipping). Null without a hit.
Shape* NearestShapeHit(const Scene& scene, const btVector3& from, const btVector3& to,
                       const std::function<bool(const Shape&)>& accept, RaycastHit& hit);
} // namespace PhysicsKit
