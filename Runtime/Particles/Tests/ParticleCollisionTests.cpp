// The collision module: bounces off planes worked out by hand, lifetime losses and kills, collision
// sub-emitters, world collision against boxes of the physics world (every particle cast, or a budget
// with the cache for the rest), the two guarded cases of the world collision, "OnParticleCollision"
// once per target and frame, and identical results for any worker count with world collision on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Particles/Tests/ParticleTestSupport.h"

namespace
{
constexpr float kCollisionFrame = 1.0f / 32.0f;

// Counts the "OnParticleCollision" messages its game object receives and the arguments they carry; its
// action runs at each one.
class ModuleCollisionProbe : public Component
{
public:
    using Super = Component;
    static constexpr int kClassID = ClassID::Pipeline;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<ModuleCollisionProbe>(); }
    static void InitializeClass()
    {
        GameObject::RegisterMessageHandler(
            kClassID, EngineMessages::kOnParticleCollision,
            [](Object* receiver, int, MessageData& data) {
                auto& probe = *static_cast<ModuleCollisionProbe*>(receiver);
                Object* other = data.GetObject();
                probe.heardFrom.push_back(other != nullptr ? other->GetInstanceID() : 0);
                if (probe.action)
                    probe.action();
            },
            ClassID::GameObject);
    }
    ModuleCollisionProbe(MemoryLabel label, ObjectCreateMode mode) : Component(label, mode) {}
    std::vector<int> heardFrom;
    std::function<void()> action;
};

// Counts the segments cast and hands them on to the physics world's service.
class CountingRaycast : public IRaycast
{
public:
    size_t BatchRaycast(const SegmentBatchElement* segments, size_t count, BatchedRaycastHit* hits, uint32_t layerMask,
                        bool staticOnly) override
    {
        cast += count;
        ++batches;
        return inner != nullptr ? inner->BatchRaycast(segments, count, hits, layerMask, staticOnly) : 0;
    }
    IRaycast* inner = nullptr;
    size_t cast = 0;
    size_t batches = 0;
};

// Answers every segment with one hit of a chosen normal at the segment's end.
class EveryRayHits : public IRaycast
{
public:
    size_t BatchRaycast(const SegmentBatchElement* segments, size_t count, BatchedRaycastHit* hits, uint32_t,
                        bool) override
    {
        for (size_t i = 0; i < count; ++i)
        {
            hits[i].segmentIndex = uint32_t(i);
            hits[i].hit.point = Vector3f(segments[i].end[0], segments[i].end[1], segments[i].end[2]);
            hits[i].hit.normal = normal;
            hits[i].hit.colliderInstanceID = hits[i].hit.bodyInstanceID = 2;
        }
        return count;
    }
    Vector3f normal{0.0f, 1.0f, 0.0f};
};

class ParticleCollisionTest : public particletest::ParticleSceneTest
{
protected:
    void RegisterMoreClasses() override
    {
        particletest::ParticleSceneTest::RegisterMoreClasses();
        RegisterClassCallbacksOf<QualitySettings>();
        RegisterClassCallbacksOf<TimeManager>();
        RegisterClassCallbacks(ModuleCollisionProbe::kClassID, &ModuleCollisionProbe::RegisterClass,
                               &ModuleCollisionProbe::InitializeClass, nullptr, nullptr);
        ResetEngineModules();
        RegisterPhysicsModule();
        RegisterAllModuleClasses();
    }
    void SetUp() override
    {
        particletest::ParticleSceneTest::SetUp();
        if (GetTimeManagerPtr() == nullptr)
            SetManagerPtrInContext(ManagerContext::kTimeManager, CreateManagerFromCode(ClassID::TimeManager));
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, CreateManagerFromCode(ClassID::PhysicsManager));
        GetPhysicsManager()->SetGravity(Vector3f(0.0f, 0.0f, 0.0f));
        physicsRaycast = GetIRaycast();
        ASSERT_NE(physicsRaycast, nullptr);
    }
    void TearDown() override
    {
        SetIRaycast(physicsRaycast);
        ParticleSystem::SetJobScheduler(nullptr);
        particletest::ParticleSceneTest::TearDown();
        ResetEngineModules();
    }

    // A listed, playing world-space system that emits nothing by itself, colliding by type.
    ParticleSystem& MakeCollider(int type, const char* name = "Particles")
    {
        ParticleSystem& system = MakeSystem(name);
        system.GetSettings().playOnAwake = false;
        system.GetSettings().moveWithTransform = false;
        system.GetEmissionModule().rate.scalar = 0.0f;
        system.GetEmissionModule().rate.BuildOptimized();
        system.GetGameObject().Activate();
        CollisionModule& collision = system.GetCollisionModule();
        collision.SetEnabled(true);
        collision.type = type;
        return system;
    }
    // A plane through position whose up axis is (0, 1, 0).
    Transform& MakePlane(const Vector3f& position)
    {
        GameObject* gameObject = CreateGameObjectWithHideFlags("Plane", false, 0, "Transform", nullptr);
        objects.push_back(gameObject);
        gameObject->GetTransform().SetPosition(position);
        gameObject->Activate();
        return gameObject->GetTransform();
    }
    // A static box of that size centred at position.
    GameObject& MakeBox(const Vector3f& position, const Vector3f& size, const char* name = "Box")
    {
        GameObject* gameObject = CreateGameObjectWithHideFlags(name, false, 0, "Transform", nullptr);
        objects.push_back(gameObject);
        gameObject->GetTransform().SetPosition(position);
        EngineString error;
        auto* box = static_cast<BoxCollider*>(AddComponent(*gameObject, BoxCollider::kClassID, nullptr, &error));
        EXPECT_NE(box, nullptr) << error.c_str();
        box->SetSize(size);
        gameObject->Activate();
        return *gameObject;
    }
    // Destroys a game object of the test before its end.
    void Destroy(GameObject& gameObject)
    {
        objects.erase(std::remove(objects.begin(), objects.end(), &gameObject), objects.end());
        DestroyGameObjectHierarchy(gameObject);
    }
    static ModuleCollisionProbe& AddProbe(GameObject& gameObject)
    {
        EngineString error;
        return *static_cast<ModuleCollisionProbe*>(AddComponent(gameObject, ModuleCollisionProbe::kClassID, nullptr, &error));
    }
    static void Hold(ParticleSystem& system, const std::vector<ParticleRecord>& records)
    {
        system.SetParticles(records.data(), records.size());
        system.Play(false);
    }
    static ParticleRecord Particle(const Vector3f& position, const Vector3f& velocity, float lifetime = 10.0f,
                                   float startLifetime = 10.0f)
    {
        ParticleRecord record{};
        record.position = position;
        record.velocity = velocity;
        record.lifetime = lifetime;
        record.startLifetime = startLifetime;
        return record;
    }
    // The module's update on the system's store as a step of dt would run it (planes prepared).
    static void Collide(ParticleSystem& system, float dt, uint64_t budget = 0)
    {
        system.GetRuntime().rayBudget = budget;
        system.GetCollisionModule().PreparePlanes(system.GetSettings(), system.GetRuntime());
        system.GetCollisionModule().Update(system.GetSettings(), system.GetRuntime(), system.GetParticles(), 0, dt);
    }
    static void Frame(int frames = 1)
    {
        for (int f = 0; f < frames; ++f)
        {
            ParticleSystem::UpdateAll(kCollisionFrame);
            ParticleSystem::FinishAll();
        }
    }
    QualitySettings& MakeQuality(int budget)
    {
        auto* quality = static_cast<QualitySettings*>(CreateManagerFromCode(ClassID::QualitySettings));
        quality->Reset();
        quality->m_QualitySettings[size_t(quality->m_CurrentQuality)].particleRaycastBudget = budget;
        SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
        return *quality;
    }

    IRaycast* physicsRaycast = nullptr;
};

TEST_F(ParticleCollisionTest, PlaneBouncesWorkedOutByHand)
{
    // A particle at (0, -0.25, 0) moving (1, -2, 0) crossed the plane y = 0 within the radius 0.01: the
    // contact is p + v f with f = -(-0.25 - 0.01) / -2 = -0.13, that is (-0.13, 0.01, 0).
    struct Case
    {
        float bounce, dampen;
        Vector3f position, velocity;
    };
    const Case cases[] = {
        {1.0f, 0.0f, Vector3f(0.0f, 0.27f, 0.0f), Vector3f(1.0f, 2.0f, 0.0f)},   // mirrored
        {0.0f, 0.0f, Vector3f(0.0f, 0.01f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f)},   // slides along
        {1.0f, 1.0f, Vector3f(-0.13f, 0.01f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)}, // stops at the contact
        {0.5f, 0.5f, Vector3f(-0.065f, 0.075f, 0.0f), Vector3f(0.5f, 0.5f, 0.0f)},
    };
    Transform& plane = MakePlane(Vector3f(0.0f, 0.0f, 0.0f));
    for (const Case& c : cases)
    {
        ParticleSystem& system = MakeCollider(CollisionModule::kPlanes);
        system.GetCollisionModule().bounce = c.bounce;
        system.GetCollisionModule().dampen = c.dampen;
        system.GetCollisionModule().planes[2] = &plane;
        Hold(system, {Particle(Vector3f(0.0f, -0.25f, 0.0f), Vector3f(1.0f, -2.0f, 0.0f)),
                      Particle(Vector3f(0.0f, 0.5f, 0.0f), Vector3f(1.0f, -2.0f, 0.0f))});
        Collide(system, 0.125f);
        const ParticleStorage& p = system.GetParticles();
        ASSERT_EQ(p.Count(), 2u);
        particletest::ExpectVectorNear(p.position[0], c.position);
        particletest::ExpectVectorNear(p.velocity[0], c.velocity);
        // Above the plane by more than the radius: untouched.
        EXPECT_EQ(p.position[1], Vector3f(0.0f, 0.5f, 0.0f));
        EXPECT_EQ(p.velocity[1], Vector3f(1.0f, -2.0f, 0.0f));
    }
}

TEST_F(ParticleCollisionTest, PlanesInLocalSpaceAndUnresolvedPlanes)
{
    ParticleSystem& system = MakeCollider(CollisionModule::kPlanes);
    system.GetSettings().moveWithTransform = true;
    system.GetGameObject().GetTransform().SetPosition(Vector3f(0.0f, 2.0f, 0.0f));
    system.ReadFrameInputs();
    Transform& low = MakePlane(Vector3f(0.0f, 1.0f, 0.0f));
    Transform& gone = MakePlane(Vector3f(0.0f, 3.0f, 0.0f));
    CollisionModule& collision = system.GetCollisionModule();
    collision.planes[0] = &gone;
    collision.planes[4] = &low;
    Destroy(gone.GetGameObject());
    collision.PreparePlanes(system.GetSettings(), system.GetRuntime());
    const DynamicArray<Plane>& planes = system.GetRuntime().collisionPlanes;
    ASSERT_EQ(planes.size(), 1u);
    particletest::ExpectVectorNear(planes[0].normal, Vector3f(0.0f, 1.0f, 0.0f));
    EXPECT_NEAR(planes[0].distance, 1.0f, 1e-6f); // y = -1 in the system's space
    CollisionModule::FreePlanes(system.GetRuntime());
    EXPECT_EQ(system.GetRuntime().collisionPlanes.size(), 0u);
}

TEST_F(ParticleCollisionTest, LifetimeLossAndKillSpeed)
{
    struct Case
    {
        float energyLoss, minKillSpeed, dampen;
        float lifetime; // of a start lifetime of 1
        bool survives;
        float lifetimeAfter;
    };
    const Case cases[] = {
        {0.5f, 0.0f, 0.0f, 0.6f, true, 0.1f},  // lived less than half: survives with 0.1 left
        {0.5f, 0.0f, 0.0f, 0.4f, false, 0.0f}, // lived more than half: dies at its first collision
        {0.0f, 2.0f, 0.0f, 1.0f, true, 1.0f},  // speed after the bounce sqrt(5) > 2
        {0.0f, 2.0f, 0.5f, 1.0f, false, 0.0f}, // damped to sqrt(5) / 2 < 2
    };
    Transform& plane = MakePlane(Vector3f(0.0f, 0.0f, 0.0f));
    for (const Case& c : cases)
    {
        ParticleSystem& system = MakeCollider(CollisionModule::kPlanes);
        CollisionModule& collision = system.GetCollisionModule();
        collision.energyLossOnCollision = c.energyLoss;
        collision.minKillSpeed = c.minKillSpeed;
        collision.dampen = c.dampen;
        collision.planes[0] = &plane;
        // The bouncing particle first, a bystander last: a kill moves the bystander into slot 0.
        Hold(system, {Particle(Vector3f(0.0f, -0.25f, 0.0f), Vector3f(1.0f, -2.0f, 0.0f), c.lifetime, 1.0f),
                      Particle(Vector3f(0.0f, 5.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f), 0.25f, 1.0f)});
        Collide(system, 0.125f);
        const ParticleStorage& p = system.GetParticles();
        ASSERT_EQ(p.Count(), c.survives ? 2u : 1u);
        if (c.survives)
            EXPECT_NEAR(p.lifetime[0], c.lifetimeAfter, 1e-6f);
        else
            EXPECT_EQ(p.position[0], Vector3f(0.0f, 5.0f, 0.0f));
    }
}

TEST_F(ParticleCollisionTest, CollisionSubEmittersFireABurstAtTheContactAndPlanesSendNoMessages)
{
    ParticleSystem& system = MakeCollider(CollisionModule::kPlanes);
    system.GetCollisionModule().planes[0] = &MakePlane(Vector3f(0.0f, 0.0f, 0.0f));
    system.GetCollisionModule().collisionMessages = true;
    ModuleCollisionProbe& probe = AddProbe(system.GetGameObject());
    ParticleSystem& target = MakeSystem("Target");
    target.GetSettings().playOnAwake = false;
    target.GetSettings().moveWithTransform = false;
    target.GetShapeModule().SetEnabled(false);
    target.GetEmissionModule().rate.scalar = 0.0f;
    target.GetEmissionModule().rate.BuildOptimized();
    target.GetEmissionModule().burstCount = 1;
    target.GetEmissionModule().burstTimes[0] = 0.0f;
    target.GetEmissionModule().burstCounts[0] = 5;
    target.GetGameObject().Activate();
    system.GetSubModule().SetEnabled(true);
    system.GetSubModule().subEmitterCollision1 = &target;
    // Falling at 4 per second from 0.05: below the plane within the frame's first step of 1/64 s.
    Hold(system, {Particle(Vector3f(2.0f, 0.05f, 0.0f), Vector3f(0.0f, -4.0f, 0.0f))});
    Frame();
    ASSERT_EQ(system.GetParticleCount(), 1u);
    EXPECT_GT(system.GetParticles().velocity[0].y, 0.0f);
    // The burst starts where the bounce put the particle: the contact (2, 0.01, 0) and the rest of the
    // step's motion mirrored, 0.0225 up.
    const ParticleStorage& p = target.GetParticles();
    ASSERT_EQ(p.Count(), 5u);
    for (size_t i = 0; i < p.Count(); ++i)
    {
        EXPECT_NEAR(p.position[i].x, 2.0f, 1e-5f);
        EXPECT_NEAR(p.position[i].y, 0.0325f, 1e-5f);
    }
    EXPECT_TRUE(probe.heardFrom.empty());
    EXPECT_EQ(system.GetParticles().collisionEvents[0].size() + system.GetParticles().collisionEvents[1].size(), 0u);
}

TEST_F(ParticleCollisionTest, WorldCollisionCastsEveryParticleOrABudgetWithTheCache)
{
    // The top of a static box at y = 0; 100 particles within one cache cell just through it.
    GameObject& box = MakeBox(Vector3f(0.0f, -0.5f, 0.0f), Vector3f(10.0f, 1.0f, 10.0f));
    CountingRaycast counter;
    counter.inner = physicsRaycast;
    SetIRaycast(&counter);
    struct Case
    {
        int quality;
        uint64_t budget;
        size_t expectedCasts;
    };
    for (const Case& c : {Case{0, 100, 100}, Case{1, 10, 10}})
    {
        ParticleSystem& system = MakeCollider(CollisionModule::kWorld);
        system.GetCollisionModule().quality = c.quality;
        system.GetCollisionModule().collisionMessages = true;
        std::vector<ParticleRecord> records;
        for (int i = 0; i < 100; ++i)
            records.push_back(Particle(Vector3f(0.004f * float(i), -0.01f, 0.25f), Vector3f(0.0f, -1.0f, 0.0f)));
        Hold(system, records);
        counter.cast = 0;
        Collide(system, 1.0f / 16.0f, c.budget);
        EXPECT_EQ(counter.cast, c.expectedCasts) << c.quality;
        EXPECT_EQ(system.GetRuntime().rayBudget, c.budget - c.expectedCasts);
        EXPECT_EQ(system.GetRuntime().rayStartIndex, c.budget);
        const ParticleStorage& p = system.GetParticles();
        ASSERT_EQ(p.Count(), 100u);
        // Every one bounced off the top: mirrored and put back above it (within the physics world's
        // precision of the hit).
        for (size_t i = 0; i < p.Count(); ++i)
        {
            particletest::ExpectVectorNear(p.velocity[i], Vector3f(0.0f, 1.0f, 0.0f), 1e-4f);
            EXPECT_NEAR(p.position[i].y, 0.01f + 2e-5f, 5e-4f) << i;
        }
        // One event per particle, all for the box; the cache remembers the cast cell only.
        const DynamicArray<ParticleCollisionEvent>& events = p.collisionEvents[p.currentCollisionBuffer];
        ASSERT_EQ(events.size(), 100u);
        for (const ParticleCollisionEvent& event : events)
        {
            EXPECT_EQ(event.colliderInstanceID, event.targetInstanceID);
            EXPECT_EQ(event.colliderInstanceID, box.QueryComponent<BoxCollider>()->GetInstanceID());
            particletest::ExpectVectorNear(event.normal, Vector3f(0.0f, 1.0f, 0.0f), 1e-4f);
            particletest::ExpectVectorNear(event.velocity, Vector3f(0.0f, -1.0f, 0.0f));
        }
        EXPECT_EQ(system.GetCollisionModule().GetCache().Size(), c.quality > 0 ? 1u : 0u);
        // The next step casts the next share of the budget.
        if (c.quality > 0)
        {
            counter.cast = 0;
            Collide(system, 1.0f / 16.0f, c.budget);
            EXPECT_EQ(counter.cast, 10u);
            EXPECT_EQ(system.GetRuntime().rayStartIndex, 20u);
        }
    }
    // A particle whose motion is not a number is not cast (no refusal logged); the others still are.
    {
        ParticleSystem& system = MakeCollider(CollisionModule::kWorld);
        Hold(system, {Particle(Vector3f(0.0f, -0.01f, 0.0f), Vector3f(std::nanf(""), -1.0f, 0.0f)),
                      Particle(Vector3f(0.5f, -0.01f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f))});
        counter.cast = 0;
        ScopedLogCapture capture;
        Collide(system, 1.0f / 16.0f, 2);
        EXPECT_EQ(capture.Count(), 0u) << capture.All();
        EXPECT_GT(system.GetParticles().velocity[1].y, 0.0f);
    }
    // Without the ray-cast service there is no world collision.
    SetIRaycast(nullptr);
    ParticleSystem& system = MakeCollider(CollisionModule::kWorld);
    Hold(system, {Particle(Vector3f(0.0f, -0.01f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f))});
    Collide(system, 1.0f / 16.0f, 1);
    EXPECT_EQ(system.GetParticles().velocity[0], Vector3f(0.0f, -1.0f, 0.0f));
}

TEST_F(ParticleCollisionTest, AnEmptySystemCastingEveryParticleRunsInTheRaycastGroup)
{
    // Its particles of this frame are cast from its job: the job must be one the update waits for.
    ParticleSystem& system = MakeCollider(CollisionModule::kWorld);
    system.Play(false);
    ASSERT_EQ(system.GetParticleCount(), 0u);
    ParticleSystem::DistributeRaycastBudget();
    EXPECT_EQ(system.GetRaycastBudget(), 1);
}

TEST_F(ParticleCollisionTest, ALocalSystemCastsInWorldSpace)
{
    MakeBox(Vector3f(0.0f, -0.5f, 0.0f), Vector3f(10.0f, 1.0f, 10.0f));
    ParticleSystem& system = MakeCollider(CollisionModule::kWorld);
    system.GetSettings().moveWithTransform = true;
    system.GetGameObject().GetTransform().SetPosition(Vector3f(1.0f, 3.0f, 0.0f));
    system.ReadFrameInputs();
    system.GetCollisionModule().collisionMessages = true;
    // At world (1, -0.01, 0): local (0, -3.01, 0).
    Hold(system, {Particle(Vector3f(0.0f, -3.01f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f))});
    Collide(system, 1.0f / 16.0f, 1);
    const ParticleStorage& p = system.GetParticles();
    particletest::ExpectVectorNear(p.velocity[0], Vector3f(0.0f, 1.0f, 0.0f), 1e-4f);
    EXPECT_NEAR(p.position[0].y, -3.0f + 0.01f + 2e-5f, 2e-4f);
    // The event is in world space: the contact on the box's top under the system.
    const DynamicArray<ParticleCollisionEvent>& events = p.collisionEvents[p.currentCollisionBuffer];
    ASSERT_EQ(events.size(), 1u);
    particletest::ExpectVectorNear(events[0].intersection, Vector3f(1.0f, 1e-5f, 0.0f), 2e-4f);
    particletest::ExpectVectorNear(events[0].normal, Vector3f(0.0f, 1.0f, 0.0f), 1e-4f);
}

TEST_F(ParticleCollisionTest, GuardedWorldCases)
{
    // An exact hit whose normal is across the particle's motion has no contact fraction: skipped.
    EveryRayHits everyRay;
    everyRay.normal = Vector3f(0.0f, 1.0f, 0.0f);
    SetIRaycast(&everyRay);
    {
        ParticleSystem& system = MakeCollider(CollisionModule::kWorld);
        Hold(system, {Particle(Vector3f(1.0f, 0.0f, 0.0f), Vector3f(4.0f, 0.0f, 0.0f))});
        Collide(system, 1.0f / 16.0f, 1);
        EXPECT_EQ(system.GetParticles().position[0], Vector3f(1.0f, 0.0f, 0.0f));
        EXPECT_EQ(system.GetParticles().velocity[0], Vector3f(4.0f, 0.0f, 0.0f));
    }
    // The cache is emptied once it holds more than 16384 cells; a cell size that forms no key leaves the
    // cache out: the budget's particles are cast along their motion, the others do not collide.
    everyRay.normal = Vector3f(-1.0f, 0.0f, 0.0f);
    ParticleSystem& system = MakeCollider(CollisionModule::kWorld);
    system.GetCollisionModule().quality = 1;
    const size_t n = CollisionModule::kMaxCachedCells + 100;
    std::vector<ParticleRecord> records;
    for (size_t i = 0; i < n; ++i)
        records.push_back(Particle(Vector3f(0.0f, 0.0f, float(i)), Vector3f(1.0f, 0.0f, 0.0f)));
    Hold(system, records);
    Collide(system, 1.0f / 16.0f, n);
    EXPECT_EQ(system.GetCollisionModule().GetCache().Size(), n);
    system.GetRuntime().rayStartIndex = 0;
    Collide(system, 1.0f / 16.0f, 10);
    EXPECT_EQ(system.GetCollisionModule().GetCache().Size(), 10u);
    for (float voxel : {0.0f, std::nanf("")})
    {
        CountingRaycast counter;
        counter.inner = &everyRay;
        SetIRaycast(&counter);
        system.GetCollisionModule().ClearCache();
        system.GetCollisionModule().voxelSize = voxel;
        Hold(system, records);
        system.GetRuntime().rayStartIndex = 0;
        Collide(system, 1.0f / 16.0f, 10);
        EXPECT_EQ(counter.cast, 10u);
        EXPECT_EQ(system.GetCollisionModule().GetCache().Size(), 0u);
        const ParticleStorage& p = system.GetParticles();
        for (size_t i = 0; i < 10; ++i)
            EXPECT_LT(p.velocity[i].x, 0.0f) << i; // hit along their exact motion
        for (size_t i = 10; i < n; i += 997)
            EXPECT_GT(p.velocity[i].x, 0.0f) << i;
    }
}

TEST_F(ParticleCollisionTest, OnePairOfMessagesPerTargetAndFrame)
{
    MakeQuality(1000);
    GameObject& left = MakeBox(Vector3f(-3.0f, -0.5f, 0.0f), Vector3f(2.0f, 1.0f, 2.0f), "Left");
    GameObject& right = MakeBox(Vector3f(3.0f, -0.5f, 0.0f), Vector3f(2.0f, 1.0f, 2.0f), "Right");
    ModuleCollisionProbe& leftProbe = AddProbe(left);
    ModuleCollisionProbe& rightProbe = AddProbe(right);
    ParticleSystem& system = MakeCollider(CollisionModule::kWorld);
    system.GetCollisionModule().collisionMessages = true;
    ModuleCollisionProbe& ownProbe = AddProbe(system.GetGameObject());
    std::vector<ParticleRecord> records;
    for (int i = 0; i < 6; ++i)
        records.push_back(Particle(Vector3f(i % 2 == 0 ? -3.0f : 3.0f, 0.05f, 0.1f * float(i)),
                                   Vector3f(0.0f, -4.0f, 0.0f)));
    Hold(system, records);
    Frame();
    const int own = system.GetGameObject().GetInstanceID();
    std::vector<int> heard = ownProbe.heardFrom;
    std::sort(heard.begin(), heard.end());
    std::vector<int> expected{left.GetInstanceID(), right.GetInstanceID()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(leftProbe.heardFrom, std::vector<int>{own});
    EXPECT_EQ(rightProbe.heardFrom, std::vector<int>{own});
    // A frame without hits tells nobody.
    Frame();
    EXPECT_EQ(ownProbe.heardFrom.size(), 2u);

    // A handler that destroys the system ends the delivery: the first target told destroys it.
    Hold(system, records);
    GameObject& systemObject = system.GetGameObject();
    const auto destroySystem = [this, &systemObject] { Destroy(systemObject); };
    leftProbe.action = rightProbe.action = destroySystem;
    Frame();
    EXPECT_EQ(leftProbe.heardFrom.size() + rightProbe.heardFrom.size(), 3u);
    leftProbe.action = rightProbe.action = nullptr;
    Frame();
    EXPECT_EQ(leftProbe.heardFrom.size() + rightProbe.heardFrom.size(), 3u);
}

TEST_F(ParticleCollisionTest, ATargetDestroyedBeforeTheDeliveryIsSkipped)
{
    MakeQuality(1000);
    GameObject& box = MakeBox(Vector3f(0.0f, -0.5f, 0.0f), Vector3f(4.0f, 1.0f, 4.0f));
    ParticleSystem& system = MakeCollider(CollisionModule::kWorld);
    system.GetCollisionModule().collisionMessages = true;
    ModuleCollisionProbe& probe = AddProbe(system.GetGameObject());
    Hold(system, {Particle(Vector3f(0.0f, 0.05f, 0.0f), Vector3f(0.0f, -4.0f, 0.0f))});
    ParticleSystem::UpdateAll(kCollisionFrame);
    ParticleSystem::SyncJobs();
    ASSERT_EQ(system.GetParticles().collisionEvents[system.GetParticles().currentCollisionBuffer].size(), 1u);
    Destroy(box);
    ParticleSystem::FinishAll();
    EXPECT_TRUE(probe.heardFrom.empty());
}

TEST_F(ParticleCollisionTest, ASystemThatIsItsOwnCollisionSubEmitter)
{
    // Each bounce adds a burst of 3 to the system itself; the bursts leave along the bouncing particle,
    // fall back onto the plane and bounce in turn. It keeps within its particle limit.
    GetPhysicsManager()->SetGravity(Vector3f(0.0f, -10.0f, 0.0f));
    ParticleSystem& system = MakeCollider(CollisionModule::kPlanes);
    system.GetInitialModule().gravityModifier = 1.0f;
    system.GetCollisionModule().planes[0] = &MakePlane(Vector3f(0.0f, 0.0f, 0.0f));
    system.GetInitialModule().maxNumParticles = 50;
    system.GetInitialModule().startSpeed.scalar = 0.5f;
    system.GetInitialModule().startLifetime.scalar = 3.0f;
    system.GetEmissionModule().burstCount = 1;
    system.GetEmissionModule().burstTimes[0] = 0.0f;
    system.GetEmissionModule().burstCounts[0] = 3;
    system.GetShapeModule().SetEnabled(false);
    system.GetSubModule().SetEnabled(true);
    system.GetSubModule().subEmitterCollision = &system;
    Hold(system, {Particle(Vector3f(0.0f, 0.05f, 0.0f), Vector3f(0.0f, -4.0f, 0.0f))});
    Frame();
    EXPECT_EQ(system.GetParticleCount(), 4u);
    for (int f = 0; f < 60; ++f)
    {
        Frame();
        ASSERT_LE(system.GetParticleCount(), 50u);
    }
    EXPECT_GT(system.GetParticleCount(), 4u);
}

TEST_F(ParticleCollisionTest, WorldCollisionIsIdenticalForAnyWorkerCount)
{
    MakeQuality(60);
    MakeBox(Vector3f(0.0f, -0.5f, 0.0f), Vector3f(40.0f, 1.0f, 40.0f), "Floor");
    for (int b = 0; b < 4; ++b)
        MakeBox(Vector3f(-6.0f + 4.0f * float(b), 1.0f, 0.0f), Vector3f(1.0f, 2.0f, 1.0f), "Pillar");
    size_t rising = 0; // particles moving up: they bounced off the floor or a pillar
    const auto run = [&](int workers) {
        JobScheduler scheduler(workers, JobScheduler::kDefaultGroupCount, -1);
        ParticleSystem::SetJobScheduler(&scheduler);
        std::vector<ParticleSystem*> systems;
        for (int k = 0; k < 8; ++k)
        {
            ParticleSystem& system = MakeSystem();
            system.GetSettings().randomSeed = 500u + uint32_t(k);
            system.GetSettings().playOnAwake = false;
            system.GetSettings().moveWithTransform = k % 2 == 0;
            system.GetGameObject().GetTransform().SetPosition(Vector3f(-7.0f + 2.0f * float(k), 3.0f, 0.0f));
            // Emitting downwards, sideways on odd ones.
            system.GetGameObject().GetTransform().SetRotation(
                EulerToQuaternion(Vector3f(k % 2 == 0 ? 1.5707964f : 0.9f, 0.5f * float(k), 0.0f)));
            system.GetShapeModule().type = ShapeModule::kConeBase;
            system.GetInitialModule().startLifetime.scalar = 2.0f;
            system.GetInitialModule().startSpeed.scalar = 4.0f + float(k);
            system.GetEmissionModule().rate.scalar = 50.0f + 10.0f * float(k);
            CollisionModule& collision = system.GetCollisionModule();
            collision.SetEnabled(true);
            collision.type = CollisionModule::kWorld;
            collision.quality = k % 3 == 0 ? 0 : 1;
            collision.bounce = 0.5f + 0.1f * float(k);
            collision.energyLossOnCollision = 0.1f;
            collision.collisionMessages = k % 2 == 1;
            system.GetForceModule().SetEnabled(k % 4 == 1);
            system.GetForceModule().y.scalar = -9.0f;
            system.GetForceModule().y.BuildOptimized();
            system.GetGameObject().Activate();
            system.Play(false);
            systems.push_back(&system);
        }
        for (int f = 0; f < 120; ++f)
            Frame();
        std::vector<uint8_t> bytes;
        for (ParticleSystem* system : systems)
        {
            const ParticleStorage& p = system->GetParticles();
            particletest::AppendParticleBytes(bytes, p);
            for (size_t i = 0; i < p.Count(); ++i)
                rising += p.velocity[i].y > 0.0f ? 1 : 0;
            Destroy(system->GetGameObject());
        }
        ParticleSystem::SetJobScheduler(nullptr);
        return bytes;
    };
    const std::vector<uint8_t> reference = run(0);
    ASSERT_GT(reference.size(), 1000u);
    EXPECT_GT(rising, 100u);
    for (int workers : {1, 4, 7})
        EXPECT_TRUE(run(workers) == reference) << workers << " workers";
}
} // namespace
