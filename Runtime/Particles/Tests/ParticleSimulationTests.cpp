// One system's update: sub-steps, the start delay, the end of a non-looping system and its loops, the
// placement of rate and burst particles, the particle limit, the prewarm window and the bounds. Frames of
// 1/32 s (two steps of 1/64 s) keep every float sum exact.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Runtime/Particles/Tests/ParticleTestSupport.h"

namespace
{
constexpr float kFrame = 1.0f / 32.0f;

class ParticleSimulationTest : public particletest::ParticleSceneTest
{
protected:
    // A local system of a zero-size box moving along +z at speed 1 with a fixed seed, a lifetime of 1 s
    // and rate 64: one particle per 1/64 s step.
    ParticleSystem& MakeRateSystem()
    {
        ParticleSystem& system = MakeSystem();
        system.GetSettings().randomSeed = 77;
        system.GetSettings().playOnAwake = false;
        ShapeModule& shape = system.GetShapeModule();
        shape.type = ShapeModule::kBox;
        shape.boxX = shape.boxY = shape.boxZ = 0.0f;
        system.GetInitialModule().startLifetime.scalar = 1.0f;
        system.GetInitialModule().startSpeed.scalar = 1.0f;
        system.GetEmissionModule().rate.scalar = 64.0f;
        system.GetGameObject().Activate();
        system.GetRuntime().needRestart = true;
        system.Play(false);
        return system;
    }
    static void Frames(ParticleSystem& system, int n, float dt = kFrame)
    {
        for (int i = 0; i < n; ++i)
            system.SimulateStep(system.GetParticles(), false, false, 0, dt);
    }
};

TEST_F(ParticleSimulationTest, RateParticlesAgeAndDieAsComputedByHand)
{
    ParticleSystem& system = MakeRateSystem();
    Frames(system, 1);
    const ParticleStorage& p = system.GetParticles();
    ASSERT_EQ(p.Count(), 2u);
    // The first step's particle has flown one step when the second is born.
    EXPECT_EQ(p.position[0], Vector3f(0.0f, 0.0f, 1.0f / 64.0f));
    EXPECT_EQ(p.lifetime[0], 63.0f / 64.0f);
    EXPECT_EQ(p.position[1], Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(p.lifetime[1], 1.0f);
    EXPECT_EQ(p.velocity[0], Vector3f(0.0f, 0.0f, 1.0f));

    // After 40 frames (80 steps) the particles of steps 16..80 live: an age of 64 steps leaves a lifetime
    // of 0, one more step kills.
    Frames(system, 39);
    ASSERT_EQ(p.Count(), 65u);
    float oldest = 0.0f;
    for (size_t i = 0; i < p.Count(); ++i)
    {
        EXPECT_EQ(p.position[i].z + p.lifetime[i], 1.0f) << i;
        EXPECT_EQ(p.position[i].x, 0.0f);
        oldest = std::max(oldest, p.position[i].z);
    }
    EXPECT_EQ(oldest, 1.0f);
    EXPECT_EQ(system.GetRuntime().t, 40.0f * kFrame);
}

TEST_F(ParticleSimulationTest, SubStepLengths)
{
    struct Case
    {
        bool fixed;
        float dt;
        float step;
    } cases[] = {
        {false, 0.1f, 0.1f / 4.0f}, {false, 0.03f, 0.03f}, {false, 0.01f, 0.01f}, {false, kFrame, kFrame / 2.0f},
        {false, 10.0f, 10.0f / 334.0f}, {true, 0.1f, 0.02f}, // no time manager: the default fixed step
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParticleSystem::SubStepLength(c.fixed, c.dt), c.step) << c.dt;

    // 0.1 s at rate 40 is four steps of one particle each.
    ParticleSystem& system = MakeRateSystem();
    system.GetEmissionModule().rate.scalar = 40.0f;
    Frames(system, 1, 0.1f);
    EXPECT_EQ(system.GetParticles().Count(), 4u);
}

TEST_F(ParticleSimulationTest, NoUpdateAtSpeedZeroOrForABadFrame)
{
    ParticleSystem& system = MakeRateSystem();
    Frames(system, 1);
    ParticleSystemRuntime& runtime = system.GetRuntime();
    runtime.minAABB = Vector3f(-7.0f, -7.0f, -7.0f);
    const float nan = std::nanf("");
    for (float dt : {nan, -1.0f, 0.0f, 1e-6f})
    {
        Frames(system, 1, dt);
        EXPECT_EQ(system.GetParticles().Count(), 2u) << dt;
        EXPECT_EQ(runtime.t, kFrame) << dt;
        EXPECT_EQ(runtime.minAABB.x, -7.0f) << dt;
    }
    system.GetSettings().speed = 0.0f;
    Frames(system, 3);
    EXPECT_EQ(system.GetParticles().Count(), 2u);
    EXPECT_EQ(runtime.t, kFrame);
    EXPECT_EQ(runtime.minAABB.x, -7.0f);

    // A frame of 10 s: 334 steps, capped at the limit of particles alive.
    system.GetSettings().speed = 1.0f;
    Frames(system, 1, 10.0f);
    EXPECT_LE(system.GetParticles().Count(), 1000u);
    EXPECT_GT(system.GetParticles().Count(), 0u);
}

TEST_F(ParticleSimulationTest, StartDelayConsumesTheFirstFrames)
{
    ParticleSystem& system = MakeRateSystem();
    system.GetSettings().startDelay = 0.5f;
    system.GetRuntime().needRestart = true;
    system.Play(false);
    Frames(system, 16);
    EXPECT_EQ(system.GetParticles().Count(), 0u);
    EXPECT_EQ(system.GetRuntime().delayLeft, 0.0f);
    EXPECT_EQ(system.GetRuntime().t, 0.0f);
    Frames(system, 1);
    EXPECT_EQ(system.GetParticles().Count(), 2u);
    EXPECT_EQ(system.GetRuntime().t, kFrame);
}

TEST_F(ParticleSimulationTest, NonLoopingEndAndLoops)
{
    ParticleSystem& system = MakeRateSystem();
    system.GetSettings().lengthInSec = 1.0f;
    system.GetSettings().looping = false;
    Frames(system, 32);
    const ParticleSystemRuntime& runtime = system.GetRuntime();
    // The step that reaches the end emits nothing.
    EXPECT_EQ(system.GetParticles().Count(), 63u);
    EXPECT_TRUE(runtime.stopEmitting && runtime.needRestart);
    Frames(system, 1);
    EXPECT_EQ(runtime.t, 1.0f);
    EXPECT_EQ(system.GetParticles().Count(), 62u); // the oldest died, none were born

    ParticleSystem& looping = MakeRateSystem();
    looping.GetSettings().lengthInSec = 1.0f;
    Frames(looping, 32);
    EXPECT_EQ(looping.GetRuntime().numLoops, 0);
    EXPECT_EQ(looping.GetRuntime().t, 1.0f);
    Frames(looping, 1);
    EXPECT_EQ(looping.GetRuntime().numLoops, 1);
    EXPECT_EQ(looping.GetRuntime().t, kFrame);
    EXPECT_FALSE(looping.GetRuntime().stopEmitting);
}

TEST_F(ParticleSimulationTest, BurstsStartAtTheStepsEndAndAreLostFirst)
{
    // Rate 128 over one step of 1/64 s: two rate particles, the second half a step older, then the burst.
    const auto make = [this](int maxParticles) -> ParticleSystem& {
        ParticleSystem& system = MakeRateSystem();
        EmissionModule& emission = system.GetEmissionModule();
        emission.rate.scalar = 128.0f;
        emission.burstCount = 1;
        emission.burstTimes[0] = 0.0f;
        emission.burstCounts[0] = 3;
        system.GetInitialModule().maxNumParticles = maxParticles;
        Frames(system, 1, kFrame / 2.0f);
        return system;
    };
    const ParticleStorage& p = make(1000).GetParticles();
    ASSERT_EQ(p.Count(), 5u);
    const float z[] = {0.0f, 1.0f / 128.0f, 0.0f, 0.0f, 0.0f};
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(p.position[i].z, z[i]) << i;
        EXPECT_EQ(p.lifetime[i], 1.0f - z[i]) << i;
    }

    ParticleSystem& capped = make(3);
    ASSERT_EQ(capped.GetParticles().Count(), 3u);
    EXPECT_EQ(capped.GetParticles().position[1].z, 1.0f / 128.0f); // both rate particles kept
    Frames(capped, 5);
    EXPECT_EQ(capped.GetParticles().Count(), 3u);
}

TEST_F(ParticleSimulationTest, AWorldSystemEmitsWhereTheEmitterWasAndInheritsItsVelocity)
{
    const auto make = [this](float rate) -> ParticleSystem& {
        ParticleSystem& system = MakeRateSystem();
        system.GetSettings().moveWithTransform = false;
        system.GetInitialModule().inheritVelocity = 0.5f;
        system.GetEmissionModule().rate.scalar = rate;
        system.GetRuntime().localToWorld.SetTranslate(Vector3f(4.0f, 0.0f, 0.0f));
        system.GetRuntime().emitterVelocity = Vector3f(32.0f, 0.0f, 0.0f);
        return system;
    };
    // One step: the second particle is half a step older; the emitter was half a step back (0.25) and the
    // particle has flown half a step at half the emitter's speed (0.125).
    ParticleSystem& spread = make(128.0f);
    Frames(spread, 1, kFrame / 2.0f);
    const ParticleStorage& p = spread.GetParticles();
    ASSERT_EQ(p.Count(), 2u);
    EXPECT_EQ(p.velocity[0], Vector3f(16.0f, 0.0f, 1.0f));
    EXPECT_EQ(p.position[0], Vector3f(4.0f, 0.0f, 0.0f));
    EXPECT_EQ(p.position[1], Vector3f(3.875f, 0.0f, 1.0f / 128.0f));

    // Two steps in one frame: the first step's particle starts one step back (0.5) and flies one step.
    ParticleSystem& ahead = make(64.0f);
    Frames(ahead, 1);
    const ParticleStorage& q = ahead.GetParticles();
    ASSERT_EQ(q.Count(), 2u);
    EXPECT_EQ(q.position[0], Vector3f(3.75f, 0.0f, 1.0f / 64.0f));
    EXPECT_EQ(q.position[1], Vector3f(4.0f, 0.0f, 0.0f));
}

TEST_F(ParticleSimulationTest, BoundsOfOneParticleAndOfNone)
{
    ParticleSystem& system = MakeSystem();
    system.UpdateBounds(system.GetParticles());
    EXPECT_EQ(system.GetRuntime().minAABB, Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(system.GetRuntime().maxAABB, Vector3f(0.0f, 0.0f, 0.0f));

    ParticleRecord record = {};
    record.position = Vector3f(1.0f, 2.0f, 3.0f);
    record.lifetime = record.startLifetime = 1.0f;
    system.SetParticles(&record, 1);
    system.UpdateBounds(system.GetParticles());
    const Vector3f lo = system.GetRuntime().minAABB, hi = system.GetRuntime().maxAABB;
    EXPECT_FLOAT_EQ(lo.x, 0.29f);
    EXPECT_FLOAT_EQ(lo.y, 1.29f);
    EXPECT_FLOAT_EQ(lo.z, 2.29f);
    EXPECT_FLOAT_EQ(hi.x, 1.71f);
    EXPECT_FLOAT_EQ(hi.y, 2.71f);
    EXPECT_FLOAT_EQ(hi.z, 3.71f);
}

TEST_F(ParticleSimulationTest, ConservativeBoundsCoverEveryParticleOfACullableSystem)
{
    ParticleSystem& system = MakeRateSystem();
    system.GetShapeModule().type = ShapeModule::kConeBase;
    system.GetInitialModule().startSpeed.scalar = 3.0f;
    ASSERT_TRUE(system.CanCull());
    Frames(system, 64);
    const ParticleSystemRuntime& runtime = system.GetRuntime();
    const ParticleStorage& p = system.GetParticles();
    ASSERT_GT(p.Count(), 0u);
    for (size_t i = 0; i < p.Count(); ++i)
    {
        EXPECT_TRUE(p.position[i].x >= runtime.minAABB.x && p.position[i].x <= runtime.maxAABB.x) << i;
        EXPECT_TRUE(p.position[i].z >= runtime.minAABB.z && p.position[i].z <= runtime.maxAABB.z) << i;
    }
    EXPECT_FLOAT_EQ(runtime.maxAABB.z, 3.0f + 0.71f);
}

TEST_F(ParticleSimulationTest, PrewarmWindows)
{
    ParticleSystem& system = MakeRateSystem();
    ParticleMainSettings& settings = system.GetSettings();
    float span = 0.0f;
    // Nothing alive at the end of a non-looping prewarm that is longer than duration and lifetime.
    settings.looping = false;
    settings.lengthInSec = 1.0f;
    EXPECT_FALSE(system.ComputePrewarmWindow(span, 3.0f));
    // A looping prewarm covers the last lifetime (plus the part of a fixed step).
    settings.looping = true;
    settings.prewarm = true;
    ASSERT_TRUE(system.ComputePrewarmWindow(span, 0.0f));
    EXPECT_EQ(span, 1.0f);

    // A window of 1e5 s (five million fixed steps) is past float precision: the precision error, the
    // system stopped and empty.
    settings.lengthInSec = 100000.0f;
    system.GetInitialModule().startLifetime.scalar = 1e5f;
    Frames(system, 4);
    ASSERT_GT(system.GetParticles().Count(), 0u);
    ScopedLogCapture log;
    system.Simulate(true, 0.0f);
    EXPECT_NE(log.All().find("Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is "
                              "likely a too large value."),
              std::string::npos);
    EXPECT_EQ(system.GetParticles().Count(), 0u);
    EXPECT_FALSE(system.GetRuntime().playing);
    EXPECT_EQ(system.GetActiveIndex(), -1);
}

TEST_F(ParticleSimulationTest, AnInvisibleSystemIsCulledAndCatchesUpInClosedFormWhenSeen)
{
    ParticleSystem& system = MakeRateSystem();
    ASSERT_TRUE(system.CanCull());
    Frames(system, 16); // half a second: 32 particles
    ASSERT_EQ(system.GetParticles().Count(), 32u);
    system.OnRendererBecameInvisible();
    const ParticleSystemRuntime& runtime = system.GetRuntime();
    EXPECT_TRUE(runtime.culled);
    EXPECT_EQ(system.GetParticles().Count(), 0u);
    EXPECT_EQ(system.GetActiveIndex(), -1);

    // Seen again with no time passed: rebuilt at the half second it had reached, from the emission batches.
    system.OnRendererBecameVisible();
    EXPECT_FALSE(runtime.culled);
    EXPECT_TRUE(runtime.playing);
    EXPECT_GE(system.GetActiveIndex(), 0);
    EXPECT_NEAR(double(system.GetParticles().Count()), 32.0, 2.0);
    EXPECT_NEAR(runtime.t, 0.5f, 0.021f);
    for (size_t i = 0; i < system.GetParticles().Count(); ++i)
        EXPECT_NEAR(system.GetParticles().position[i].z + system.GetParticles().lifetime[i], 1.0f, 1e-4f) << i;

    // A system that can no longer be rebuilt (its particles were set by script) is not culled.
    ParticleRecord record = {};
    record.lifetime = record.startLifetime = 1.0f;
    system.SetParticles(&record, 1);
    EXPECT_FALSE(system.CanCull());
    system.OnRendererBecameInvisible();
    EXPECT_FALSE(runtime.culled);
    EXPECT_EQ(system.GetParticles().Count(), 1u);
}

TEST_F(ParticleSimulationTest, ThePrewarmWindowCoversSubEmitterChainsAndEndsAtCycles)
{
    // a names itself and b, b names a: the chain a -> b ends there, 1 + 2 seconds long.
    ParticleSystem& a = MakeRateSystem();
    ParticleSystem& b = MakeRateSystem();
    b.GetInitialModule().startLifetime.scalar = 2.0f;
    a.GetSubModule().SetEnabled(true);
    a.GetSubModule().subEmitterBirth = &a;
    a.GetSubModule().subEmitterDeath1 = &b;
    b.GetSubModule().SetEnabled(true);
    b.GetSubModule().subEmitterCollision = &a;
    a.GetSettings().prewarm = true;
    float span = 0.0f;
    ASSERT_TRUE(a.ComputePrewarmWindow(span, 0.0f));
    EXPECT_EQ(span, 3.0f);
    ParticleSystem* targets[SubModule::kMaxSubEmitters];
    EXPECT_EQ(a.GetSubModule().GetSubEmitters(targets), 2);
    EXPECT_EQ(targets[0], &a);
    EXPECT_EQ(targets[1], &b);
}

TEST_F(ParticleSimulationTest, SimulateRestsAtTheSimulatedTimeUntilPlay)
{
    ParticleSystem& system = MakeRateSystem();
    system.Simulate(true, 0.5f);
    const ParticleSystemRuntime& runtime = system.GetRuntime();
    EXPECT_FALSE(runtime.playing);
    EXPECT_FALSE(runtime.needRestart);
    EXPECT_EQ(system.GetActiveIndex(), -1);
    EXPECT_GT(system.GetParticles().Count(), 0u);
    const size_t count = system.GetParticles().Count();
    Frames(system, 3); // not playing: no time passes
    EXPECT_EQ(system.GetParticles().Count(), count);
    // Play goes on from there (no restart), and a stopped system restarts on every Play until then.
    system.Play(false);
    EXPECT_EQ(system.GetParticles().Count(), count);
    EXPECT_GE(system.GetActiveIndex(), 0);

    ParticleSystem& other = MakeRateSystem();
    Frames(other, 8);
    other.Play(false);
    EXPECT_EQ(other.GetRuntime().t, 0.0f);
    Frames(other, 8);
    other.Play(false);
    EXPECT_EQ(other.GetRuntime().t, 0.0f);
}
} // namespace
