// Sub-emission through the frame driver and the immediate simulation: deaths and births firing into
// target systems, the placement frame along the parent's velocity, targets in local space elsewhere,
// targets taken over by their parent's first frame, the event buffer's limit, and targets that are the
// system itself or form a cycle.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Particles/Tests/ParticleTestSupport.h"

namespace
{
constexpr float kSubFrame = 1.0f / 32.0f;

class ParticleSubEmissionTest : public particletest::ParticleSceneTest
{
protected:
    // A playing, listed system that emits nothing by itself: world space, no shape, no gravity.
    ParticleSystem& MakeQuietSystem(const char* name)
    {
        ParticleSystem& system = MakeSystem(name);
        system.GetSettings().playOnAwake = false;
        system.GetSettings().moveWithTransform = false;
        system.GetShapeModule().SetEnabled(false);
        system.GetEmissionModule().rate.scalar = 0.0f;
        system.GetEmissionModule().rate.BuildOptimized();
        system.GetInitialModule().startSpeed.scalar = 1.0f;
        system.GetInitialModule().startLifetime.scalar = 100.0f;
        system.GetGameObject().Activate();
        return system;
    }
    // A target that emits a burst of count at time 0 when fired.
    ParticleSystem& MakeBurstTarget(const char* name, uint16_t count)
    {
        ParticleSystem& target = MakeQuietSystem(name);
        target.GetEmissionModule().burstCount = 1;
        target.GetEmissionModule().burstTimes[0] = 0.0f;
        target.GetEmissionModule().burstCounts[0] = count;
        return target;
    }
    // parent holds one particle at position with velocity, dying in its next frame (lifetime below dt).
    static void HoldDyingParticle(ParticleSystem& parent, const Vector3f& position, const Vector3f& velocity,
                                  size_t n = 1)
    {
        std::vector<ParticleRecord> records(n, ParticleRecord{});
        for (ParticleRecord& record : records)
        {
            record.position = position;
            record.velocity = velocity;
            record.lifetime = 0.01f;
            record.startLifetime = 1.0f;
        }
        parent.SetParticles(records.data(), n);
        parent.Play(false);
    }
    static void Frame(int frames = 1)
    {
        for (int f = 0; f < frames; ++f)
        {
            ParticleSystem::UpdateAll(kSubFrame);
            ParticleSystem::FinishAll();
        }
    }
};

TEST_F(ParticleSubEmissionTest, ADeathBurstStartsAtTheDyingParticleAlongItsVelocity)
{
    // A particle at rest gives the identity orientation: the target's particles leave along +z.
    struct Case
    {
        Vector3f parentVelocity;
        Vector3f childDirection;
    };
    const Case cases[] = {
        {Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f)},
        {Vector3f(2.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f)},
        {Vector3f(0.0f, 0.0f, -3.0f), Vector3f(0.0f, 0.0f, -1.0f)},
        {Vector3f(0.0f, 1e-6f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f)}, // below 1e-5: at rest
    };
    for (const Case& c : cases)
    {
        ParticleSystem& parent = MakeQuietSystem("Parent");
        ParticleSystem& target = MakeBurstTarget("Target", 5);
        parent.GetSubModule().SetEnabled(true);
        parent.GetSubModule().subEmitterDeath = &target;
        HoldDyingParticle(parent, Vector3f(1.0f, 2.0f, 3.0f), c.parentVelocity);
        Frame();
        EXPECT_EQ(parent.GetParticleCount(), 0u);
        const ParticleStorage& p = target.GetParticles();
        ASSERT_EQ(p.Count(), 5u) << c.parentVelocity.x;
        for (size_t i = 0; i < p.Count(); ++i)
        {
            EXPECT_EQ(p.position[i], Vector3f(1.0f, 2.0f, 3.0f));
            EXPECT_NEAR(p.velocity[i].x, c.childDirection.x, 1e-6f);
            EXPECT_NEAR(p.velocity[i].y, c.childDirection.y, 1e-6f);
            EXPECT_NEAR(p.velocity[i].z, c.childDirection.z, 1e-6f);
        }
        // The target plays what it received without emitting by itself.
        EXPECT_TRUE(target.GetRuntime().playing);
        EXPECT_TRUE(target.GetRuntime().stopEmitting);
        EXPECT_TRUE(target.GetRuntime().isSubEmitter);
        EXPECT_GE(target.GetActiveIndex(), 0);
        // Nothing of the frame is held after it finished.
        for (const DynamicArray<SubEmitterSnapshot>& snapshots : parent.GetRuntime().subEmitters)
            EXPECT_EQ(snapshots.size(), 0u);
        EXPECT_EQ(parent.GetRuntime().subEmitEvents.size(), 0u);
        for (GameObject* gameObject : objects)
            DestroyGameObjectHierarchy(*gameObject);
        objects.clear();
    }
}

TEST_F(ParticleSubEmissionTest, ALocalSpaceTargetReceivesInItsOwnSpace)
{
    ParticleSystem& parent = MakeQuietSystem("Parent");
    ParticleSystem& target = MakeBurstTarget("Target", 1);
    target.GetSettings().moveWithTransform = true;
    static_cast<Transform*>(target.GetGameObject().QueryComponent<Transform>())->SetPosition(Vector3f(10.0f, 0.0f, 0.0f));
    parent.GetSubModule().SetEnabled(true);
    parent.GetSubModule().subEmitterDeath1 = &target; // the second slot of its kind
    HoldDyingParticle(parent, Vector3f(1.0f, 2.0f, 3.0f), Vector3f(0.0f, 0.0f, 0.0f));
    Frame(); // the target was not listed: the parent's frame reads the target's transform
    ASSERT_EQ(target.GetParticleCount(), 1u);
    EXPECT_EQ(target.GetParticles().position[0], Vector3f(-9.0f, 2.0f, 3.0f));
}

TEST_F(ParticleSubEmissionTest, ABirthSubEmitterEmitsWhileTheParentsAgeIsWithinItsDuration)
{
    // A target with start delay 1 and duration 2 emits for parents aged 1 to 3 seconds only: 32 per second
    // is one particle in each frame of 1/32 s, 64 in all.
    ParticleSystem& parent = MakeQuietSystem("Parent");
    ParticleSystem& target = MakeQuietSystem("Target");
    target.GetSettings().looping = false;
    target.GetSettings().startDelay = 1.0f;
    target.GetSettings().lengthInSec = 2.0f;
    target.GetEmissionModule().rate.scalar = 32.0f;
    target.GetEmissionModule().rate.BuildOptimized();
    target.GetInitialModule().startSpeed.scalar = 0.0f;
    parent.GetSubModule().SetEnabled(true);
    parent.GetSubModule().subEmitterBirth = &target;
    ParticleRecord record{};
    record.lifetime = record.startLifetime = 10.0f;
    parent.SetParticles(&record, 1);
    parent.Play(false);
    Frame(32); // ages 0 .. 31/32 s
    EXPECT_EQ(target.GetParticleCount(), 0u);
    Frame(4 * 32);
    EXPECT_EQ(target.GetParticleCount(), 64u);
    ASSERT_EQ(parent.GetParticleCount(), 1u);
    EXPECT_EQ(parent.GetParticles().numEmitAccumulators, 1);
}

TEST_F(ParticleSubEmissionTest, APlayingTargetIsTakenOverByItsParentsFirstFrame)
{
    ParticleSystem& parent = MakeQuietSystem("Parent");
    ParticleSystem& target = MakeQuietSystem("Target");
    target.GetEmissionModule().rate.scalar = 64.0f;
    target.GetEmissionModule().rate.BuildOptimized();
    target.Play(false);
    Frame(4);
    const size_t own = target.GetParticleCount();
    EXPECT_EQ(own, 8u);
    EXPECT_FALSE(target.GetRuntime().isSubEmitter);
    parent.GetSubModule().SetEnabled(true);
    parent.GetSubModule().subEmitterDeath = &target;
    parent.Play(false);
    Frame();
    EXPECT_TRUE(target.GetRuntime().stopEmitting);
    EXPECT_TRUE(target.GetRuntime().isSubEmitter);
    EXPECT_TRUE(target.GetRuntime().invalidateProcedural);
    // Play now only keeps it playing: it emits no more by itself.
    target.Play(false);
    EXPECT_TRUE(target.GetRuntime().stopEmitting);
    Frame(4);
    EXPECT_EQ(target.GetParticleCount(), own); // taken over before any job of the frame ran
}

TEST_F(ParticleSubEmissionTest, EventsPastTheBuffersLimitAreDropped)
{
    // 2000 deaths in one frame, one particle each: the buffer holds at most 1024 events.
    ParticleSystem& parent = MakeQuietSystem("Parent");
    ParticleSystem& target = MakeBurstTarget("Target", 1);
    target.GetInitialModule().maxNumParticles = 5000;
    parent.GetInitialModule().maxNumParticles = 5000;
    parent.GetSubModule().SetEnabled(true);
    parent.GetSubModule().subEmitterDeath = &target;
    HoldDyingParticle(parent, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), 2000);
    Frame();
    EXPECT_EQ(parent.GetParticleCount(), 0u);
    EXPECT_EQ(target.GetParticleCount(), 1024u);
}

TEST_F(ParticleSubEmissionTest, AnImmediateSimulationEmitsIntoTheTargetsStagingStore)
{
    ParticleSystem& parent = MakeQuietSystem("Parent");
    parent.GetSettings().randomSeed = 7;
    parent.GetEmissionModule().rate.scalar = 20.0f;
    parent.GetEmissionModule().rate.BuildOptimized();
    parent.GetInitialModule().startLifetime.scalar = 0.5f;
    ParticleSystem& target = MakeBurstTarget("Target", 2);
    parent.GetSubModule().SetEnabled(true);
    parent.GetSubModule().subEmitterDeath = &target;
    parent.GetRuntime().supportsProcedural = parent.ComputeSupportsProcedural(); // as after a load
    ASSERT_FALSE(parent.CanCull()); // sub-emitters need the step-by-step path
    parent.Simulate(true, 2.0f);
    EXPECT_GT(parent.GetParticleCount(), 0u);
    const size_t staged = target.GetStagingParticles().Count();
    EXPECT_GT(staged, 0u);
    EXPECT_EQ(staged % 2, 0u);
    // The target merges them in its own update.
    Frame();
    EXPECT_EQ(target.GetStagingParticles().Count(), 0u);
    EXPECT_GE(target.GetParticleCount(), staged);
}

TEST_F(ParticleSubEmissionTest, SelfTargetsAndCyclesStayWithinTheLimits)
{
    // A system that is its own death sub-emitter, and two that are each other's.
    ParticleSystem& self = MakeBurstTarget("Self", 3);
    self.GetInitialModule().startLifetime.scalar = 0.05f;
    self.GetInitialModule().maxNumParticles = 200;
    self.GetSubModule().SetEnabled(true);
    self.GetSubModule().subEmitterDeath = &self;
    ParticleSystem& a = MakeBurstTarget("A", 2);
    ParticleSystem& b = MakeBurstTarget("B", 2);
    for (ParticleSystem* system : {&a, &b})
    {
        system->GetInitialModule().startLifetime.scalar = 0.05f;
        system->GetInitialModule().maxNumParticles = 300;
        system->GetSubModule().SetEnabled(true);
    }
    a.GetSubModule().subEmitterDeath = &b;
    b.GetSubModule().subEmitterDeath = &a;
    HoldDyingParticle(self, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    HoldDyingParticle(a, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    Frame(64);
    EXPECT_GT(self.GetParticleCount(), 0u);
    EXPECT_LE(self.GetParticleCount(), 200u);
    EXPECT_GT(a.GetParticleCount() + b.GetParticleCount(), 0u);
    EXPECT_LE(a.GetParticleCount(), 300u);
    EXPECT_LE(b.GetParticleCount(), 300u);
    // The immediate simulation of a self-target (its deaths emit into its own staging store at once).
    self.Simulate(true, 3.0f);
    EXPECT_LE(self.GetParticleCount(), 200u);
}
} // namespace

namespace
{
TEST_F(ParticleSubEmissionTest, TheEventBufferEstimateWalksTheFramesSteps)
{
    ParticleSystem& system = MakeQuietSystem("Estimated");
    std::vector<ParticleRecord> records(10, ParticleRecord{});
    for (ParticleRecord& record : records)
        record.lifetime = record.startLifetime = 5.0f;
    system.SetParticles(records.data(), records.size());
    system.Play(false);
    // The result is the particles held at the end plus, for each step, the particles held after it, plus
    // 5; without a step, the particles plus 5.
    struct Case
    {
        float rate;
        float dt;
        int estimate;
    };
    const Case cases[] = {
        {0.0f, 1.0f / 32.0f, 10 + 2 * 10 + 5},            // two steps of 1/64 s (1/32 s is above 0.03 s)
        {0.0f, 0.1f, 10 + 4 * 10 + 5},                    // four steps of 0.025 s
        {40.0f, 0.1f, 14 + (11 + 12 + 13 + 14) + 5},      // one more particle in each step
        {0.0f, 0.0f, 10 + 5},                   // no step
        {0.0f, std::nanf(""), 10 + 5},
        {0.0f, 1e30f, 1024}, // the walk stops at the buffer's largest size
    };
    for (const Case& c : cases)
    {
        system.GetEmissionModule().rate.scalar = c.rate;
        system.GetEmissionModule().rate.BuildOptimized();
        system.GetRuntime().emissionState = ParticleEmissionState{0.5f, 0.25f};
        EXPECT_EQ(system.EstimateSubEmitCapacity(false, c.dt), c.estimate) << c.rate << " " << c.dt;
        EXPECT_EQ(system.GetRuntime().emissionState.emitSpacing, 0.5f);
        EXPECT_EQ(system.GetRuntime().emissionState.toEmitAccumulator, 0.25f);
    }
    // An empty system over a frame too long to be walked in float steps: the walk ends all the same.
    system.SetParticles(records.data(), 0);
    system.GetEmissionModule().rate.scalar = 0.0f;
    system.GetEmissionModule().rate.BuildOptimized();
    EXPECT_EQ(system.EstimateSubEmitCapacity(false, 1e30f), 5);
}
} // namespace
