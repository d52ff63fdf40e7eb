// The legacy animator and world collider: ageing, the colour keys, forces, damping and growth of the
// particles from fixed generator sequences; autodestruction; bounces against a scripted plane and against
// the physics world, with the collision messages and handlers that change or destroy the emitter.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Camera/Renderers/MeshFilter.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/DelayedCalls/DelayedCallManager.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Foundation/Geometry/Ray.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Serialize/MemoryCacheStreams.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Particles/Legacy/ParticleAnimator.h"
#include "Runtime/Particles/Legacy/WorldParticleCollider.h"
#include "Runtime/Particles/Tests/LegacyParticleTestSupport.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/Tests/PhysicsEngineStart.h"

namespace
{
// "OnParticleCollision" as the receivers' game objects saw it: "receiver<-argument", and an optional
// action run inside the handler.
struct CollisionProbe
{
    // Entries stay in delivery order across all receivers, so a test can check who was told first
    // as well as who was told. The list keeps growing until a test clears it or the probe is
    // replaced.
    std::vector<std::string> seen;
    std::function<void()> action; // run once, by the first handler whose game object is named actOn
    // With the default name the action waits for the wall's message. The collider's own object is
    // told first, so both messages of the first hit are already in the list when the action runs.
    std::string actOn = "Wall";
};
// Message handlers are registered as plain function pointers without a user argument, so the tests
// and the handler meet in this one static object. It outlives each test and has to be reset
// between them.
CollisionProbe& Probe()
{
    static CollisionProbe s_Probe;
    return s_Probe;
}

// The message value carries the other party's game object as a pointer packed into an integer,
// matching the GameObject argument type given at registration. The receiver is the listening
// component, and its game object supplies the left half of the entry.
void RecordCollision(Object* receiver, int, MessageData& data)
{
    auto* argument = reinterpret_cast<GameObject*>(uintptr_t(data.value));
    Probe().seen.push_back(std::string(static_cast<Component*>(receiver)->GetGameObject().GetName()) + "<-" +
                           argument->GetName());
    // The entry is stored before this check, so a handler action that destroys either object
    // cannot lose the record of the message that started it.
    if (Probe().action && static_cast<Component*>(receiver)->GetGameObject().GetName() == Probe().actOn)
    {
        // The action is moved out and the member emptied before the call. Messages sent while the
        // action runs then find nothing to start, which keeps it to one run. The explicit nullptr
        // matters because a moved-from std::function is left in an unspecified state.
        std::function<void()> action = std::move(Probe().action);
        Probe().action = nullptr;
        action();
    }
}

// The probe listens on the collider's own class and on mesh filters (the walls' marker component).
void RegisterCollisionProbe()
{
    // Each registration ties the handler to one component class, so a game object is recorded only
    // if it carries one of these three. The collider class covers the particle side, MeshFilter
    // the scripted walls and BoxCollider the ground of the physics world.
    GameObject::RegisterMessageHandler(ClassID::WorldParticleCollider, EngineMessages::kOnParticleCollision,
                                       &RecordCollision, ClassID::GameObject);
    GameObject::RegisterMessageHandler(ClassID::MeshFilter, EngineMessages::kOnParticleCollision,
                                       &RecordCollision, ClassID::GameObject);
    GameObject::RegisterMessageHandler(ClassID::BoxCollider, EngineMessages::kOnParticleCollision,
                                       &RecordCollision, ClassID::GameObject);
}

// The ground plane y = 0 (normal up) of the instance ID given, hit by rays going down through it.
class GroundRaycast : public IRaycast
{
public:
    // Solves origin.y + t * direction.y = 0 for t. A ray from y 1.5 straight down with a unit
    // direction gives t = 1.5, which is a hit for a maximum distance of 2 and a miss for 1. The
    // hit structure is left untouched on a miss.
    bool Raycast(const Ray& ray, uint32_t layerMask, RaycastServiceHit& hit, float maxDistance) override
    {
        // Counted before any rejection, so the number covers misses too and an unchanged count
        // proves that no ray was cast at all.
        ++casts;
        lastMask = layerMask;
        lastDistance = maxDistance;
        // The comparisons are written negated so that a NaN origin or direction also counts as a
        // miss. It also rules out a zero direction.y before the division below.
        if (!(ray.origin.y >= 0.0f) || !(ray.direction.y < 0.0f))
            return false;
        const float t = ray.origin.y / -ray.direction.y;
        if (t > maxDistance)
            return false;
        hit.point = ray.origin + ray.direction * t;
        // Removes the rounding left by the multiplication, so the expected resting heights can be
        // compared with float equality.
        hit.point.y = 0.0f;
        hit.normal = Vector3f(0.0f, 1.0f, 0.0f);
        // Collider and body get the same ID, so the receiver of the message is the same whichever
        // of the two is looked up.
        hit.colliderInstanceID = hitInstanceID;
        hit.bodyInstanceID = hitInstanceID;
        return true;
    }
    int casts = 0;
    uint32_t lastMask = 0;
    float lastDistance = 0.0f;
    // Tests that check messages set this to the instance ID of the wall's MeshFilter, a component
    // and not the game object itself. It stays 0 where messages are not under test.
    int hitInstanceID = 0;
};

class LegacyAnimatorTest : public legacytest::LegacyParticleTest
{
protected:
    // The base fixture registers the collider class without a probe. That entry is removed and
    // made again with RegisterCollisionProbe in the class initialisation slot, so the base call
    // has to come first.
    void RegisterMoreClasses() override
    {
        legacytest::LegacyParticleTest::RegisterMoreClasses();
        UnregisterClassCallbacks(WorldParticleCollider::kClassID);
        RegisterClassCallbacks(WorldParticleCollider::kClassID, &WorldParticleCollider::RegisterClass,
                               &RegisterCollisionProbe, nullptr, nullptr);
    }
    // The ray caster and whatever the probe's action captured are locals of the test body and are
    // already gone here. Both references are dropped before the base fixture takes the engine
    // objects down.
    void TearDown() override
    {
        SetIRaycast(nullptr);
        Probe() = CollisionProbe();
        legacytest::LegacyParticleTest::TearDown();
    }

    // Energy is the remaining life in seconds and startEnergy the life at birth; their ratio picks
    // the colour key. Value initialisation leaves the other members, such as rotation and angular
    // velocity, at zero.
    static LegacyParticle Particle(const Vector3f& position, const Vector3f& velocity, float energy,
                                   float startEnergy, float size = 1.0f)
    {
        LegacyParticle p{};
        p.position = position;
        p.velocity = velocity;
        p.energy = energy;
        p.startEnergy = startEnergy;
        p.size = size;
        p.color = ColorRGBA32(255, 255, 255, 255);
        return p;
    }

    // An emitter object with an animator (and a collider and a wall marker when asked), emitting nothing.
    GameObject& MakeAnimated(const char* name, bool collider = false)
    {
        GameObject& gameObject = collider
                                     ? MakeObject(name, true, "EllipsoidParticleEmitter", "ParticleAnimator",
                                                  "WorldParticleCollider")
                                     : MakeObject(name, true, "EllipsoidParticleEmitter", "ParticleAnimator");
        // With emission off, an update works on the particles a test pushes in by hand, so counts
        // and slots are predictable.
        Get<EllipsoidParticleEmitter>(gameObject).SetEmit(false);
        return gameObject;
    }
};

// Covers a particle's very first update, where emission and animation happen in the same call and
// the animator already takes one step off the energy.
TEST_F(LegacyAnimatorTest, TheFirstStepKeepsTheDrawnEnergyAndShowsTheBirthKey)
{
    GameObject& gameObject = MakeObject("Born", true, "EllipsoidParticleEmitter", "ParticleAnimator");
    auto& animator = Get<ParticleAnimator>(gameObject);
    animator.colorAnimation[0] = ColorRGBA32(255, 255, 255, 255);
    animator.colorAnimation[1] = ColorRGBA32(0, 0, 0, 0);
    auto& emitter = Get<EllipsoidParticleEmitter>(gameObject);
    emitter.UpdateParticles(0.1f);
    ASSERT_EQ(emitter.GetParticles().size(), 5u);
    for (const LegacyParticle& p : emitter.GetParticles())
    {
        // A newborn gets the step and 0.001 on top of its drawn energy of 3, then loses the step
        // again. The expectation repeats those operations in the same order because the comparison
        // is exact and 3.001f could differ in the last bit. The result lies above the start
        // energy, which is why the colour position needs its clamp.
        EXPECT_EQ(p.energy, (3.0f + 0.1f + 0.001f) - 0.1f);
        // t is clamped at 3.99999: 255/256 of the way from key 1 to key 0.
        EXPECT_EQ(p.color, ColorRGBA32(254, 254, 254, 254));
    }
}

// Five keys span four segments: position = energy / startEnergy * 4, with key 0 at birth (4) and
// key 4 at death (0). An energy of 2.5 out of 4 gives position 2.5, halfway between key 2 at
// position 2 and key 1 at position 3.
TEST_F(LegacyAnimatorTest, ColoursFadeThroughTheKeysInPackedArithmetic)
{
    GameObject& gameObject = MakeAnimated("Fading");
    auto& animator = Get<ParticleAnimator>(gameObject);
    animator.colorAnimation[0] = ColorRGBA32(200, 0, 0, 0);
    animator.colorAnimation[1] = ColorRGBA32(0, 200, 0, 0);
    animator.colorAnimation[2] = ColorRGBA32(0, 0, 200, 0);
    animator.colorAnimation[3] = ColorRGBA32(0, 0, 0, 200);
    animator.colorAnimation[4] = ColorRGBA32(100, 100, 100, 100);
    struct Case
    {
        // The clamped row ends just below position 4, so key 0 gets 255/256 of the weight: 200 *
        // 255 / 256 = 199 after truncation, while key 1 adds 200 / 256, which truncates to 0.
        float energyAfterStep; // of a start energy of 4
        ColorRGBA32 expected;
    } cases[] = {
        {2.5f, ColorRGBA32(0, 100, 100, 0)},  // halfway from key 2 to key 1
        {0.5f, ColorRGBA32(50, 50, 50, 150)}, // halfway from key 4 to key 3
        {2.0f, ColorRGBA32(0, 0, 200, 0)},    // on key 2
        {9.0f, ColorRGBA32(199, 0, 0, 0)},    // energy above the start: clamped at birth
    };
    EmitterFrameState state;
    for (const Case& c : cases)
    {
        LegacyParticleArray particles(kMemParticles);
        // The step is added up front because the animator ages the particle before it picks the
        // colour. The energies and the step of 0.25 are exact in binary, so no rounding moves a
        // value off its key.
        particles.push_back(Particle(Vector3f(0, 0, 0), Vector3f(0, 0, 0), c.energyAfterStep + 0.25f, 4.0f));
        // The animator is called directly with a particle array and frame state of the test's own,
        // so no emitter takes part in the result.
        animator.UpdateAnimator(particles, state, 0.25f);
        ASSERT_EQ(particles.size(), 1u);
        EXPECT_EQ(particles[0].color, c.expected) << c.energyAfterStep;
    }
    // Colour animation off leaves the colours alone.
    animator.doesAnimateColor = false;
    LegacyParticleArray particles(kMemParticles);
    particles.push_back(Particle(Vector3f(0, 0, 0), Vector3f(0, 0, 0), 1.0f, 4.0f));
    animator.UpdateAnimator(particles, state, 0.25f);
    EXPECT_EQ(particles[0].color, ColorRGBA32(255, 255, 255, 255));
}

// Damping and growth are rates per second, raised to the power of the step. With 0.5 s, damping
// 0.25 gives 0.25^0.5 = 0.5 and so 4 becomes 2; growth 3 gives (1 + 3)^0.5 = 2; growth -0.75 gives
// 0.25^0.5 = 0.5. The force adds force * dt and is not itself damped, as the damping 0 row shows.
TEST_F(LegacyAnimatorTest, ForcesDampingGrowthAndSpin)
{
    struct Case
    {
        const char* name;
        float damping;
        float sizeGrow;
        Vector3f force;
        Vector3f worldAxis;
        Vector3f velocity; // expected after one step of 0.5 s from (4, 0, 0)
        float size;        // from 1
    } cases[] = {
        {"no damping", 1.0f, 0.0f, Vector3f(0, -2, 0), Vector3f(0, 0, 0), Vector3f(4, -1, 0), 1.0f},
        {"damping 0 keeps only the force", 0.0f, 0.0f, Vector3f(0, -2, 0), Vector3f(0, 0, 0),
         Vector3f(0, -1, 0), 1.0f},
        {"damping 0.25 per second", 0.25f, 0.0f, Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(2, 0, 0),
         1.0f},
        {"growth of 3 per second", 1.0f, 3.0f, Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(4, 0, 0), 2.0f},
        {"shrinking by half", 1.0f, -0.75f, Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(4, 0, 0), 0.5f},
        // v + (axis dt) x v: (0, 0, 1) x (4, 0, 0) = (0, 4, 0), times 0.5.
        {"rotation axis", 1.0f, 0.0f, Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(4, 2, 0), 1.0f},
    };
    for (const Case& c : cases)
    {
        GameObject& gameObject = MakeAnimated(c.name);
        auto& animator = Get<ParticleAnimator>(gameObject);
        animator.SetDamping(c.damping);
        animator.sizeGrow = c.sizeGrow;
        animator.force = c.force;
        animator.worldRotationAxis = c.worldAxis;
        auto& emitter = Get<EllipsoidParticleEmitter>(gameObject);
        // Sets the base of the largest grown size. It differs from the particle's own size of 1,
        // so the check on maxGrownSize shows that the emitter's setting is used and not the sizes
        // of the living particles.
        emitter.maxSize = 2.0f;
        LegacyParticle p = Particle(Vector3f(1, 1, 1), Vector3f(4, 0, 0), 3.0f, 3.0f);
        p.angularVelocity = 2.0f;
        emitter.GetParticles().push_back(p);
        emitter.UpdateParticles(0.5f);
        ASSERT_EQ(emitter.GetParticles().size(), 1u) << c.name;
        const LegacyParticle& q = emitter.GetParticles()[0];
        EXPECT_NEAR(q.velocity.x, c.velocity.x, 1e-5f) << c.name;
        EXPECT_NEAR(q.velocity.y, c.velocity.y, 1e-5f) << c.name;
        EXPECT_NEAR(q.velocity.z, c.velocity.z, 1e-5f) << c.name;
        // The position moves with the velocity after the step, not before it. In the first row the
        // particle goes from (1, 1, 1) by (4, -1, 0) * 0.5 to (3, 0.5, 1).
        EXPECT_NEAR(Length(q.position - (Vector3f(1, 1, 1) + c.velocity * 0.5f)), 0.0f, 1e-5f) << c.name;
        EXPECT_NEAR(q.size, c.size, 1e-5f) << c.name;
        // Rotation advances by angular velocity times the step, 2 * 0.5 = 1, independent of the
        // row's other settings.
        EXPECT_FLOAT_EQ(q.rotation, 1.0f) << c.name;
        EXPECT_FLOAT_EQ(q.energy, 2.5f) << c.name;
        // The frame box is the moved particle; growth raises the largest size over the life of 3 s.
        const EmitterFrameState& state = emitter.GetFrameState();
        // With a single particle the box collapses to a point, so its minimum and maximum both
        // equal the position exactly. The particle's size is not part of this box; it is carried
        // separately in maxGrownSize.
        EXPECT_EQ(state.boundsMin.x, q.position.x) << c.name;
        EXPECT_EQ(state.boundsMax.y, q.position.y) << c.name;
        // Growth 3 over a life of 3 s gives 2 * 4^3 = 128. For shrinking particles the size at
        // birth is already the largest, so the value stays at 2.
        const float grown = c.sizeGrow >= 0.0f ? 2.0f * std::pow(1.0f + c.sizeGrow, 3.0f) : 2.0f;
        EXPECT_FLOAT_EQ(state.maxGrownSize, grown) << c.name;
    }
}

// The number of draws per particle is part of the behaviour: if a zero force skipped them, every
// later value from the shared generator would shift.
TEST_F(LegacyAnimatorTest, RandomForceDrawsThreeNumbersAParticleEvenWhenZero)
{
    GameObject& gameObject = MakeAnimated("Random");
    auto& emitter = Get<EllipsoidParticleEmitter>(gameObject);
    for (int i = 0; i < 4; ++i)
        emitter.GetParticles().push_back(Particle(Vector3f(0, 0, 0), Vector3f(0, 0, 0), 3.0f, 3.0f));
    emitter.UpdateParticles(0.1f);
    XorShiftRandom expected(2);
    // Four particles times three axes make twelve draws. The thirteenth number of both generators
    // must then agree, which also shows that the animator's generator started from seed 2.
    for (int i = 0; i < 12; ++i)
        expected.Get();
    EXPECT_EQ(LegacyAnimatorRandom().Get(), expected.Get());

    // With a random force each axis moves by its own draw within ±rndForce·dt.
    auto& animator = Get<ParticleAnimator>(gameObject);
    animator.rndForce = Vector3f(10.0f, 20.0f, 0.0f);
    // The comparison above took a number from the shared generator, so it is seeded again to line
    // up with the fresh one below.
    LegacyAnimatorRandom().SetSeed(2);
    XorShiftRandom draws(2);
    emitter.UpdateParticles(0.1f);
    const LegacyParticle& p = emitter.GetParticles()[0];
    // Declarators in one declaration are evaluated from left to right, so ux is the first draw and
    // uy the second, matching the x, y, z order for particle 0. The third draw belongs to z, where
    // the zero range cancels it.
    const float ux = draws.GetFloat(), uy = draws.GetFloat();
    // The range is rndForce * dt, 10 * 0.1 = 1 for x and 20 * 0.1 = 2 for y. A draw from 0 to 1 is
    // mapped to +1 to -1, so a draw of 0.25 would give 0.5 on x. The particle was at rest before,
    // so the velocity is the random part alone.
    EXPECT_FLOAT_EQ(p.velocity.x, 1.0f * (1.0f - 2.0f * ux));
    EXPECT_FLOAT_EQ(p.velocity.y, 2.0f * (1.0f - 2.0f * uy));
    EXPECT_EQ(p.velocity.z, 0.0f);
}

// Removal copies the last particle into the freed slot and looks at that slot again, so order is
// not kept but no particle is skipped or left without its ageing.
TEST_F(LegacyAnimatorTest, DeadAndUnusableParticlesAreRemovedBySwappingTheLast)
{
    GameObject& gameObject = MakeAnimated("Dying");
    auto& emitter = Get<EllipsoidParticleEmitter>(gameObject);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Trace for a step of 0.1: slot 0 dies and takes the 3, which ages to 2.9; slot 1 ages to 1.9;
    // the NaN in slot 2 is removed and replaced by 0.1, which reaches exactly 0 and is removed as
    // well. Zero energy therefore counts as dead.
    const float energies[] = {0.05f, 2.0f, nan, 0.1f, 3.0f};
    for (float e : energies)
        emitter.GetParticles().push_back(Particle(Vector3f(e, 0, 0), Vector3f(0, 0, 0), e, nan));
    emitter.UpdateParticles(0.1f);
    ASSERT_EQ(emitter.GetParticles().size(), 2u);
    // Slot 0 took the last (3), slot 1 kept 2.
    EXPECT_FLOAT_EQ(emitter.GetParticles()[0].energy, 2.9f);
    EXPECT_FLOAT_EQ(emitter.GetParticles()[1].energy, 1.9f);
    // A NaN start energy counts as the birth: nearly key 0 (white, alpha 10).
    EXPECT_EQ(emitter.GetParticles()[0].color.r, 255);
    EXPECT_LE(emitter.GetParticles()[0].color.a, 11);
}

// The first update runs normally to produce a real box. The second must leave the particle
// unchanged byte for byte, energy included, so a stopped particle does not age either.
TEST_F(LegacyAnimatorTest, StopSimulationFreezesParticlesAndTheBox)
{
    GameObject& gameObject = MakeAnimated("Frozen");
    auto& emitter = Get<EllipsoidParticleEmitter>(gameObject);
    emitter.GetParticles().push_back(Particle(Vector3f(1, 2, 3), Vector3f(5, 0, 0), 2.0f, 3.0f));
    emitter.UpdateParticles(0.1f);
    const LegacyParticle before = emitter.GetParticles()[0];
    const Vector3f boxMax = emitter.GetFrameState().boundsMax;
    Get<ParticleAnimator>(gameObject).stopSimulation = true;
    emitter.UpdateParticles(0.1f);
    EXPECT_EQ(std::memcmp(&before, &emitter.GetParticles()[0], sizeof(LegacyParticle)), 0);
    EXPECT_EQ(emitter.GetFrameState().boundsMax.x, boxMax.x);
}

// The autodestruct state is 0 for off, 1 for armed and 2 once particles have existed. Destruction
// needs state 2 and an empty emitter, so an emitter that never held a particle is not destroyed.
TEST_F(LegacyAnimatorTest, AutodestructAfterTheBurstButNotWithoutEmission)
{
    // The destruction is queued as a delayed call and not done inside the particle update, so a
    // manager has to be in the context before the frames run.
    auto* calls = static_cast<DelayedCallManager*>(CreateManagerFromCode(ClassID::DelayedCallManager));
    SetManagerPtrInContext(ManagerContext::kDelayedCallManager, calls);

    GameObject& burst = MakeObject("Burst", true, "EllipsoidParticleEmitter", "ParticleAnimator");
    auto& emitter = Get<EllipsoidParticleEmitter>(burst);
    emitter.oneShot = true;
    emitter.minEmission = emitter.maxEmission = 10.0f;
    // Each particle starts with 0.25 + 0.1 + 0.001 = 0.351 and loses 0.1 a frame: 0.251, 0.151,
    // 0.051, then below zero. That is why the counts show it for three frames and not for two.
    emitter.minEnergy = emitter.maxEnergy = 0.25f;
    auto& animator = Get<ParticleAnimator>(burst);
    animator.SetAutodestruct(true);
    EXPECT_EQ(animator.GetAutodestructState(), 1);

    GameObject& quiet = MakeObject("Quiet", true, "EllipsoidParticleEmitter", "ParticleAnimator");
    Get<EllipsoidParticleEmitter>(quiet).SetEmit(false);
    Get<ParticleAnimator>(quiet).SetAutodestruct(true);

    // The IDs are taken while both objects exist. After the delayed call runs, the references to
    // the burst dangle and only a lookup by ID may be used.
    const int burstID = burst.GetInstanceID();
    const int quietID = quiet.GetInstanceID();
    std::vector<size_t> counts;
    for (int frame = 0; frame < 5; ++frame)
    {
        UpdateLegacyParticles(0.1f);
        counts.push_back(emitter.GetParticles().size());
        if (frame == 0)
        {
            EXPECT_EQ(animator.GetAutodestructState(), 2);
        }
    }
    // Three frames of life, none after: the emptied burst is not repeated, its object is due.
    EXPECT_EQ(counts, (std::vector<size_t>{10, 10, 10, 0, 0}));
    EXPECT_GE(calls->GetEntryCount(), 1);
    // Until this call the burst's object still exists with its emitter empty; running the queue is
    // what destroys it.
    calls->Update(kRunDynamicFrameRate);
    EXPECT_EQ(Object::LookupInstanceID(burstID), nullptr);
    EXPECT_NE(Object::LookupInstanceID(quietID), nullptr);
    // The context entry is cleared before the manager is destroyed, so nothing can reach it
    // through a stale pointer.
    SetManagerPtrInContext(ManagerContext::kDelayedCallManager, nullptr);
    DestroySingleObject(calls);
}

// The stored form holds autodestruct as a plain true or false, while the object has three states.
// Reading must therefore combine the stored flag with the state the target is already in.
TEST_F(LegacyAnimatorTest, StoredFormClampsDampingAndKeepsAnAutodestructThatRan)
{
    GameObject& gameObject = MakeAnimated("Stored");
    auto& animator = Get<ParticleAnimator>(gameObject);
    animator.SetDamping(0.125f);
    animator.colorAnimation[2] = ColorRGBA32(1, 2, 3, 4);
    animator.sizeGrow = -0.5f;
    animator.SetAutodestruct(true);
    ByteArray bytes;
    ASSERT_TRUE(WriteObjectToByteArray(animator, bytes, kTransferInMemoryCopy));
    // A stored damping of 1.5 reads back as 1.
    const float stored = 0.125f, hostile = 1.5f;
    bool patched = false;
    // Finds the damping by its bit pattern at any byte offset, so the test does not depend on the
    // field's place in the stream. This works because 0.125 is not given to any other field here;
    // only the first match is changed.
    for (size_t i = 0; i + 4 <= bytes.size() && !patched; ++i)
        if (std::memcmp(bytes.data() + i, &stored, 4) == 0)
        {
            std::memcpy(bytes.data() + i, &hostile, 4);
            patched = true;
        }
    ASSERT_TRUE(patched);
    GameObject& other = MakeAnimated("Copy");
    auto& copy = Get<ParticleAnimator>(other);
    // Particles have existed: a stored true keeps state 2; a stored false turns it off.
    ASSERT_TRUE(ReadObjectFromByteArray(copy, bytes, kTransferInMemoryCopy));
    EXPECT_EQ(copy.GetDamping(), 1.0f);
    EXPECT_EQ(copy.colorAnimation[2], ColorRGBA32(1, 2, 3, 4));
    EXPECT_EQ(copy.sizeGrow, -0.5f);
    // The copy has not had particles yet, so the stored true only arms it.
    EXPECT_EQ(copy.GetAutodestructState(), 1);
    auto& copyEmitter = Get<EllipsoidParticleEmitter>(other);
    copyEmitter.GetParticles().push_back(Particle(Vector3f(0, 0, 0), Vector3f(0, 0, 0), 3.0f, 3.0f));
    copyEmitter.UpdateParticles(0.1f);
    EXPECT_EQ(copy.GetAutodestructState(), 2);
    ASSERT_TRUE(ReadObjectFromByteArray(copy, bytes, kTransferInMemoryCopy));
    // The same bytes are read a second time, now into an animator in state 2. Falling back to 1
    // would forget that particles have existed.
    EXPECT_EQ(copy.GetAutodestructState(), 2);
    animator.SetAutodestruct(false);
    ASSERT_TRUE(WriteObjectToByteArray(animator, bytes, kTransferInMemoryCopy));
    ASSERT_TRUE(ReadObjectFromByteArray(copy, bytes, kTransferInMemoryCopy));
    EXPECT_EQ(copy.GetAutodestructState(), 0);

    TypeTreeNode root;
    GenerateTypeTree(animator, root, kTransferNone);
    std::vector<std::string> names;
    for (const TypeTreeNode& child : root.m_Children)
        names.push_back(child.m_Name.c_str());
    // The names and their order are the stored layout, including the spaces and the question mark
    // in the second one. Renaming or moving a field changes how existing data is matched.
    EXPECT_EQ(names, (std::vector<std::string>{"m_GameObject", "Does Animate Color?", "colorAnimation[0]",
                                               "colorAnimation[1]", "colorAnimation[2]", "colorAnimation[3]",
                                               "colorAnimation[4]", "worldRotationAxis", "localRotationAxis",
                                               "sizeGrow", "rndForce", "force", "damping", "stopSimulation",
                                               "autodestruct"}));
    // Counting from 0, child 7 is worldRotationAxis and child 13 is stopSimulation. The indices
    // have to follow whenever the list above changes.
    EXPECT_EQ(std::next(root.m_Children.begin(), 7)->m_MetaFlag & kMetaValueStructure,
              uint32_t(kMetaValueStructure));
    EXPECT_EQ(std::next(root.m_Children.begin(), 13)->m_MetaFlag & kMetaHidden, uint32_t(kMetaHidden));

    // This collider belongs to no game object, so nothing else cleans it up and it is destroyed by
    // hand at the end.
    auto& collider = static_cast<WorldParticleCollider&>(
        *Object::CreateByClassID(ClassID::WorldParticleCollider, 0, kMemBaseObject, kCreateObjectDefault));
    collider.Reset();
    EXPECT_EQ(collider.bounceFactor, 0.5f);
    EXPECT_EQ(collider.collidesWith.m_Bits, 0xFFFFFFFFu);
    TypeTreeNode colliderRoot;
    GenerateTypeTree(collider, colliderRoot, kTransferNone);
    std::vector<std::string> colliderNames;
    for (const TypeTreeNode& child : colliderRoot.m_Children)
        colliderNames.push_back(std::string(child.m_Name.c_str()) + ":" + child.m_Type.c_str());
    EXPECT_EQ(colliderNames,
              (std::vector<std::string>{"m_GameObject:PPtr<GameObject>", "m_BounceFactor:float",
                                        "m_CollisionEnergyLoss:float", "m_CollidesWith:BitField",
                                        "m_SendCollisionMessage:bool", "m_MinKillVelocity:float"}));
    DestroySingleObject(&collider);
}

// A hit puts the particle 0.51 of its size above the surface, 0.02 for size 2 beyond touching, and
// scales the reflected speed by the bounce factor: 10 * 0.5 = 5. It dies if that speed is below
// the kill speed or if the energy loss uses up its life, as 5 does to an energy of 3.
TEST_F(LegacyAnimatorTest, HitParticlesBounceSitOffTheSurfaceAndDie)
{
    GroundRaycast ground;
    SetIRaycast(&ground);
    struct Case
    {
        const char* name;
        float bounce, killSpeed, energyLoss;
        bool survives;
        // Read only for rows that survive. The kill test is strict: a speed of 0 is not below a
        // kill speed of 0, so the second row lives, while 0.1 kills the third.
        float speedAfter;
    } cases[] = {
        {"half bounce", 0.5f, 0.0f, 0.0f, true, 5.0f},
        {"bounce 0 stops on the surface and lives", 0.0f, 0.0f, 0.0f, true, 0.0f},
        {"bounce 0 under a kill speed of 0.1", 0.0f, 0.1f, 0.0f, false, 0.0f},
        {"energy lost in the hit", 0.5f, 0.0f, 5.0f, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        GameObject& gameObject =
            MakeObject(c.name, true, "EllipsoidParticleEmitter", "WorldParticleCollider");
        auto& emitter = Get<EllipsoidParticleEmitter>(gameObject);
        emitter.SetEmit(false);
        auto& collider = Get<WorldParticleCollider>(gameObject);
        collider.Reset();
        collider.bounceFactor = c.bounce;
        collider.minKillVelocity = c.killSpeed;
        collider.collisionEnergyLoss = c.energyLoss;
        // An arbitrary mask with a gap in it, so the check on lastMask shows the bits reach the
        // ray cast unchanged.
        collider.collidesWith.m_Bits = 0x5u;
        // No animator: the particle stays where it is and its last step (v·dt) is cast: from y 1.5 down,
        // 1 + half the size 2 long.
        emitter.GetParticles().push_back(
            Particle(Vector3f(3, 0.5f, 0), Vector3f(0, -10, 0), 3.0f, 3.0f, 2.0f));
        emitter.UpdateParticles(0.1f);
        EXPECT_EQ(ground.lastMask, 0x5u) << c.name;
        EXPECT_FLOAT_EQ(ground.lastDistance, 2.0f) << c.name;
        ASSERT_EQ(emitter.GetParticles().size(), c.survives ? 1u : 0u) << c.name;
        if (!c.survives)
            continue;
        const LegacyParticle& p = emitter.GetParticles()[0];
        EXPECT_FLOAT_EQ(p.position.y, 1.02f) << c.name;
        EXPECT_FLOAT_EQ(p.position.x, 3.0f) << c.name;
        EXPECT_FLOAT_EQ(p.velocity.y, c.speedAfter) << c.name;
        // The frame box has to follow the corrected position. Left at the height before the
        // bounce, 0.5, it would no longer contain the particle.
        EXPECT_FLOAT_EQ(emitter.GetFrameState().boundsMax.y, 1.02f) << c.name;
    }
    // Resting particles cast nothing; without a ray-cast module nothing happens.
    GameObject& resting = MakeObject("Resting", true, "EllipsoidParticleEmitter", "WorldParticleCollider");
    Get<EllipsoidParticleEmitter>(resting).SetEmit(false);
    Get<EllipsoidParticleEmitter>(resting).GetParticles().push_back(
        Particle(Vector3f(0, 0.5f, 0), Vector3f(0, 0, 0), 3.0f, 3.0f));
    // The counter already holds the casts of the rows above, so the check compares against this
    // value and not against zero.
    const int casts = ground.casts;
    Get<EllipsoidParticleEmitter>(resting).UpdateParticles(0.1f);
    EXPECT_EQ(ground.casts, casts);
    SetIRaycast(nullptr);
    // Gives the particle a velocity that would have hit the ground, so the missing ray-cast
    // service is the one reason left for it to stay at 0.5.
    Get<EllipsoidParticleEmitter>(resting).GetParticles()[0].velocity = Vector3f(0, -10, 0);
    Get<EllipsoidParticleEmitter>(resting).UpdateParticles(0.1f);
    EXPECT_FLOAT_EQ(Get<EllipsoidParticleEmitter>(resting).GetParticles()[0].position.y, 0.5f);
}

// The ray service works in world space, so position and velocity are transformed out, bounced and
// transformed back. The half turn makes a forgotten conversion visible, because up and down swap
// between the two spaces.
TEST_F(LegacyAnimatorTest, LocalSpaceParticlesAreCastInTheWorldAndBroughtBack)
{
    GroundRaycast ground;
    SetIRaycast(&ground);
    GameObject& gameObject = MakeObject("Local", true, "EllipsoidParticleEmitter", "WorldParticleCollider");
    auto& emitter = Get<EllipsoidParticleEmitter>(gameObject);
    emitter.SetEmit(false);
    emitter.useWorldSpace = false;
    Get<WorldParticleCollider>(gameObject).Reset();
    // The emitter 2 up, turned half a turn about x: local down is world up, so local (0, 1.95, 0) moving
    // (0, 10, 0) is world (0, 0.05, 0) moving down.
    Transform& transform = gameObject.GetTransform();
    transform.SetPosition(Vector3f(0, 2, 0));
    // The components are x, y, z, w, so this is half a turn about x, which negates y and z. World
    // y is then 2 minus local y.
    transform.SetRotation(Quaternionf(1, 0, 0, 0));
    emitter.GetParticles().push_back(Particle(Vector3f(0, 1.95f, 0), Vector3f(0, 10, 0), 3.0f, 3.0f, 0.2f));
    emitter.UpdateParticles(0.1f);
    ASSERT_EQ(emitter.GetParticles().size(), 1u);
    const LegacyParticle& p = emitter.GetParticles()[0];
    // World (0, 0.102, 0) moving up 5 is local (0, 1.898, 0) moving (0, -5, 0).
    EXPECT_NEAR(p.position.y, 2.0f - 0.102f, 1e-5f);
    EXPECT_NEAR(p.velocity.y, -5.0f, 1e-5f);
    EXPECT_NEAR(p.position.z, 0.0f, 1e-5f);
}

TEST_F(LegacyAnimatorTest, CollisionMessagesGoBothWaysAlsoForAKilledParticle)
{
    GroundRaycast ground;
    SetIRaycast(&ground);
    GameObject& wall = MakeObject("Wall", true, "MeshFilter");
    ground.hitInstanceID = Get<MeshFilter>(wall).GetInstanceID();
    GameObject& gameObject = MakeObject("Sparks", true, "EllipsoidParticleEmitter", "WorldParticleCollider");
    auto& emitter = Get<EllipsoidParticleEmitter>(gameObject);
    emitter.SetEmit(false);
    auto& collider = Get<WorldParticleCollider>(gameObject);
    collider.Reset();
    collider.sendCollisionMessage = true;
    // The speed after the bounce is 5, far below 100, so the hit kills the particle. Both messages
    // must still be sent.
    collider.minKillVelocity = 100.0f;
    emitter.GetParticles().push_back(Particle(Vector3f(0, 0.5f, 0), Vector3f(0, -10, 0), 3.0f, 3.0f));
    emitter.UpdateParticles(0.1f);
    EXPECT_TRUE(emitter.GetParticles().empty());
    EXPECT_EQ(Probe().seen, (std::vector<std::string>{"Sparks<-Wall", "Wall<-Sparks"}));
}

// A handler may change the emitter while the collider is still sending. Growing the array moves
// its storage, clearing empties it and destroying the object removes emitter and collider, so the
// sending code must not rely on particle pointers or on its own object across a send.
TEST_F(LegacyAnimatorTest, HandlersThatEmitClearOrDestroyDuringTheSends)
{
    GroundRaycast ground;
    SetIRaycast(&ground);
    GameObject& wall = MakeObject("Wall", true, "MeshFilter");
    ground.hitInstanceID = Get<MeshFilter>(wall).GetInstanceID();
    enum Action
    {
        kEmitMany,
        kClear,
        kDestroyEmitterObject,
    };
    for (Action action : {kEmitMany, kClear, kDestroyEmitterObject})
    {
        GameObject& gameObject =
            MakeObject("Handled", true, "EllipsoidParticleEmitter", "WorldParticleCollider");
        auto& emitter = Get<EllipsoidParticleEmitter>(gameObject);
        emitter.SetEmit(false);
        auto& collider = Get<WorldParticleCollider>(gameObject);
        collider.Reset();
        collider.sendCollisionMessage = true;
        for (int i = 0; i < 3; ++i)
            emitter.GetParticles().push_back(
                Particle(Vector3f(float(i), 0.5f, 0), Vector3f(0, -10, 0), 3.0f, 3.0f));
        const int objectID = gameObject.GetInstanceID();
        // Earlier passes leave their entries behind, and the destroy case counts exactly one pair.
        Probe().seen.clear();
        Probe().action = [&, action]
        {
            if (action == kEmitMany)
                emitter.EmitBorn(2000, 10.0f, 0.1f); // moves the particle storage
            else if (action == kClear)
                emitter.ClearParticles();
            else
                DestroyGameObjectHierarchy(gameObject);
        };
        UpdateLegacyParticles(0.1f);
        if (action == kDestroyEmitterObject)
        {
            // The references to the emitter and collider dangle in this case, so the ID taken
            // before the update is used and the pass ends here.
            EXPECT_EQ(Object::LookupInstanceID(objectID), nullptr);
            // Three particles hit, but only the first pair of messages goes out: the action runs
            // in the wall's handler of that pair, and the sends stop once the emitter's object is
            // gone.
            EXPECT_EQ(Probe().seen.size(), 2u);
            continue;
        }
        if (action == kClear)
            EXPECT_TRUE(emitter.GetParticles().empty());
        else
            EXPECT_EQ(emitter.GetParticles().size(), 2003u);
        // This object lives on into the next pass and is updated there again. Emptying it keeps
        // its particles from sending messages that would trigger the next pass's action.
        emitter.ClearParticles();
    }
}

TEST_F(LegacyAnimatorTest, AHandlerThatDestroysTheNextEmitterInTheListIsSafe)
{
    GroundRaycast ground;
    SetIRaycast(&ground);
    GameObject& wall = MakeObject("Wall", true, "MeshFilter");
    ground.hitInstanceID = Get<MeshFilter>(wall).GetInstanceID();
    GameObject& first = MakeObject("First", true, "EllipsoidParticleEmitter", "WorldParticleCollider");
    GameObject& second = MakeObject("Second", true, "EllipsoidParticleEmitter", "WorldParticleCollider");
    // The third object has an animator and no collider, so its particle only ages. That gives a
    // simple sign that the update reached it.
    GameObject& third = MakeObject("Third", true, "EllipsoidParticleEmitter", "ParticleAnimator");
    for (GameObject* gameObject : {&first, &second, &third})
    {
        Get<EllipsoidParticleEmitter>(*gameObject).SetEmit(false);
        Get<EllipsoidParticleEmitter>(*gameObject)
            .GetParticles()
            .push_back(Particle(Vector3f(0, 0.5f, 0), Vector3f(0, -10, 0), 3.0f, 3.0f));
    }
    for (GameObject* gameObject : {&first, &second})
    {
        Get<WorldParticleCollider>(*gameObject).Reset();
        Get<WorldParticleCollider>(*gameObject).sendCollisionMessage = true;
    }
    // The first emitter's hit destroys the second, which the walk had already read as the next.
    const int secondID = second.GetInstanceID();
    Probe().action = [&] { DestroyGameObjectHierarchy(second); };
    UpdateLegacyParticles(0.1f);
    EXPECT_EQ(Object::LookupInstanceID(secondID), nullptr);
    // No entry names the second emitter, so it was destroyed before its own particle could
    // collide.
    EXPECT_EQ(Probe().seen, (std::vector<std::string>{"First<-Wall", "Wall<-First"}));
    // The walk went on past the destroyed one: the third emitter's particle aged.
    EXPECT_FLOAT_EQ(Get<EllipsoidParticleEmitter>(third).GetParticles()[0].energy, 2.9f);
    EXPECT_EQ(Get<EllipsoidParticleEmitter>(first).GetParticles().size(), 1u);
}

// The collider against the world the physics module builds: a ground box, particles falling onto it.
void RegisterLegacyClassesWithProbe()
{
    RegisterClassCallbacks(ParticleEmitter::kClassID, &ParticleEmitter::RegisterClass,
                           &ParticleEmitter::InitializeClass, nullptr, &ParticleEmitter::CleanupClass);
    RegisterClassCallbacks(EllipsoidParticleEmitter::kClassID, &EllipsoidParticleEmitter::RegisterClass,
                           nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ParticleAnimator::kClassID, &ParticleAnimator::RegisterClass, nullptr, nullptr,
                           nullptr);
    RegisterClassCallbacks(WorldParticleCollider::kClassID, &WorldParticleCollider::RegisterClass,
                           &RegisterCollisionProbe, nullptr, nullptr);
}

TEST(LegacyWorldCollider, ParticlesBounceOffTheGroundOfThePhysicsWorld)
{
    ASSERT_NE(physicstest::StartPhysicsEngine(&RegisterLegacyClassesWithProbe), nullptr);
    ASSERT_NE(GetIRaycast(), nullptr);
    GameObject* ground =
        CreateGameObjectWithHideFlags("Ground", true, 0, "Transform", "BoxCollider", nullptr);
    // The box is 1 high and centred at -0.5, which puts its top at y 0.
    ground->GetTransform().SetPosition(Vector3f(0.0f, -0.5f, 0.0f));
    static_cast<BoxCollider*>(ground->FindComponentExactClass(ClassID::BoxCollider))
        ->SetSize(Vector3f(20, 1, 20));

    GameObject* gameObject =
        CreateGameObjectWithHideFlags("Rain", true, 0, "Transform", "EllipsoidParticleEmitter",
                                      "ParticleAnimator", "WorldParticleCollider", nullptr);
    gameObject->GetTransform().SetPosition(Vector3f(0.0f, 1.0f, 0.0f));
    auto* emitter = static_cast<EllipsoidParticleEmitter*>(
        gameObject->FindComponentExactClass(ClassID::EllipsoidParticleEmitter));
    // The ellipsoid has no height, so every particle starts at y 1 and the heights after the
    // bounce are all alike. In one step of 0.1 s a speed of 10 covers exactly the distance to the
    // ground.
    emitter->ellipsoid = Vector3f(1.0f, 0.0f, 1.0f);
    emitter->worldVelocity = Vector3f(0.0f, -10.0f, 0.0f);
    // A fixed rate of 100 per second over 0.1 s makes the ten particles checked below.
    emitter->minEmission = emitter->maxEmission = 100.0f;
    emitter->ResetEmitterPosition();
    auto* collider = static_cast<WorldParticleCollider*>(
        gameObject->FindComponentExactClass(ClassID::WorldParticleCollider));
    // Reset brings the bounce factor to 0.5 and the mask to all layers; the speed of 5 expected
    // below depends on both.
    collider->Reset();
    collider->sendCollisionMessage = true;
    Probe().seen.clear();

    emitter->UpdateParticles(0.1f);
    ASSERT_EQ(emitter->GetParticles().size(), 10u);
    for (const LegacyParticle& p : emitter->GetParticles())
    {
        // On the box's top (y 0, within the physics kit's contact margin) plus 0.51 of the size 0.1, moving
        // up at half the speed.
        EXPECT_NEAR(p.position.y, 0.051f, 2e-3f);
        EXPECT_NEAR(p.velocity.y, 5.0f, 1e-4f);
    }
    // Ten hits with two messages each. The size is asserted before the entries are indexed.
    ASSERT_EQ(Probe().seen.size(), 20u);
    EXPECT_EQ(Probe().seen[0], "Rain<-Ground");
    EXPECT_EQ(Probe().seen[1], "Ground<-Rain");
    // There is no fixture teardown in this test, so the probe is reset and the engine stopped by
    // hand.
    Probe() = CollisionProbe();
    physicstest::StopPhysicsEngine();
}
} // namespace
