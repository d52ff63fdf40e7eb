// The initial and emission modules: their stored forms and checks, the start values and seeds, the
// batches of the closed-form path, gravity and the emission counts.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Tests/Curves/CurveTestSupport.h"
#include "Runtime/Particles/EmissionModule.h"
#include "Runtime/Particles/InitialModule.h"

namespace
{
// Drives the initial module, the emission module and the main settings directly, without building
// a particle system: a test sets public fields, runs a step and compares particle arrays or
// counters with values worked out here. Random results are checked against a second XorShiftRandom
// started from the same seed and advanced in step with the module, so the number and order of
// draws are pinned too. Stored forms go through a write, a read and a second write, and
// ExpectChildren compares the type tree's children by position, name and type. Emission tests pass
// one state object from call to call, because it carries the fraction of a particle left over.
void ExpectChildren(const TypeTreeNode& root, std::initializer_list<std::pair<const char*, const char*>> children)
{
    // Fatal, because the loop indexes the tree's children by position. It leaves this helper but
    // not the calling test, which carries on.
    ASSERT_EQ(root.m_Children.size(), children.size());
    size_t i = 0;
    for (const auto& [name, type] : children)
    {
        EXPECT_EQ(curvetest::Child(root, i).m_Name, name) << i;
        EXPECT_EQ(curvetest::Child(root, i).m_Type, type) << i;
        ++i;
    }
}

TEST(InitialModule, StoredFormAndChecks)
{
    InitialModule module;
    module.startLifetime.scalar = 3.0f;
    module.startSpeed.minMaxState = kMMCTwoConstants;
    module.startColor.maxColor = ColorRGBA32(10, 20, 30, 40);
    module.gravityModifier = 0.5f;
    module.inheritVelocity = 0.25f;
    module.maxNumParticles = 77;
    module.SetEnabled(false); // forced on by every transfer
    const std::vector<uint8_t> bytes = curvetest::WriteValue(module);
    InitialModule read;
    // The read must consume as many bytes as the write produced; a field read with the wrong width
    // would shift everything after it.
    EXPECT_EQ(curvetest::ReadValue(read, bytes), bytes.size());
    EXPECT_TRUE(read.GetEnabled());
    EXPECT_EQ(read.startLifetime.scalar, 3.0f);
    EXPECT_EQ(read.startSpeed.minMaxState, kMMCTwoConstants);
    EXPECT_EQ(read.startColor.maxColor, ColorRGBA32(10, 20, 30, 40));
    EXPECT_EQ(read.maxNumParticles, 77);
    // Comparing a second write covers the fields not checked one by one, such as gravityModifier
    // and inheritVelocity.
    EXPECT_EQ(curvetest::WriteValue(read), bytes);
    TypeTreeNode root;
    curvetest::BuildTypeTree(module, "InitialModule", "InitialModule", root);
    // The list is in stored order, so adding, renaming or moving a field in the transfer makes
    // this fail.
    ExpectChildren(root, {{"enabled", "bool"},
                          {"startLifetime", "MinMaxCurve"},
                          {"startSpeed", "MinMaxCurve"},
                          {"startColor", "MinMaxGradient"},
                          {"startSize", "MinMaxCurve"},
                          {"startRotation", "MinMaxCurve"},
                          {"gravityModifier", "float"},
                          {"inheritVelocity", "float"},
                          {"maxNumParticles", "int"}});

    // Ordered comparisons with NaN are false, so whether a clamp catches it depends on how its
    // comparisons are written. Here it has to land on the lower bound: 0.05 for the lifetime, 0
    // for the size.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Inputs first, then the values expected after the check. The lifetime is held between 0.05
    // and 100000, while size and particle count stop at 0: 1e9 becomes 100000 and -5 becomes 0.
    const struct
    {
        float lifetime, size;
        int max;
        float lifetimeAfter, sizeAfter;
        int maxAfter;
    } cases[] = {{0.0f, -1.0f, -5, 0.05f, 0.0f, 0},
                 {1e9f, 2.0f, 10, 100000.0f, 2.0f, 10},
                 {nan, nan, 0, 0.05f, 0.0f, 0},
                 {-std::numeric_limits<float>::infinity(), 0.5f, 1, 0.05f, 0.5f, 1}};
    for (const auto& c : cases)
    {
        InitialModule m;
        m.startLifetime.scalar = c.lifetime;
        m.startSize.scalar = c.size;
        m.maxNumParticles = c.max;
        m.CheckConsistency();
        EXPECT_EQ(m.startLifetime.scalar, c.lifetimeAfter);
        EXPECT_EQ(m.startSize.scalar, c.sizeAfter);
        EXPECT_EQ(m.maxNumParticles, c.maxAfter);
        // The curve has to be in its optimised form after the check, also in the rows where its
        // scalar was replaced.
        EXPECT_TRUE(m.startLifetime.isOptimized);
    }
}

// gtest builds a new fixture object for each test, so seeds and particle arrays do not carry over
// from one to the next.
class InitialStart : public ::testing::Test
{
protected:
    ParticleMainSettings settings;
    ParticleStorage particles;
};

// Two draws per particle in strict alternation: the first is the blend factor r, the second is
// stored as the particle's seed. An extra draw anywhere in Start would shift the values of the
// particles after it.
TEST_F(InitialStart, OneDrawServesEveryStartValueAndASecondIsTheSeed)
{
    InitialModule module;
    module.startLifetime.minMaxState = kMMCTwoConstants;
    // Copied before the first key of maxCurve is raised, so minCurve keeps the lower value there.
    module.startLifetime.minCurve = module.startLifetime.maxCurve;
    // The second key stays equal in both curves. Start runs at t = 1, so lifetimes between 1 and 3
    // show that two constants are read from the first keys and not from the curve at t.
    module.startLifetime.maxCurve.GetKey(0).value = 3.0f;
    module.startSize.minMaxState = kMMCCurve;
    // Size grows from 0 to 2 over the duration: at the loop's end it is 2.
    module.startSize.maxCurve.GetKey(0).value = 0.0f;
    module.startSize.maxCurve.GetKey(1).value = 2.0f;
    // Both slopes are (2 - 0) / (1 - 0) = 2, which makes the segment a straight line.
    module.startSize.maxCurve.GetKey(0).outSlope = module.startSize.maxCurve.GetKey(1).inSlope = 2.0f;
    // The keys were changed in place, so the cache is dropped before the optimised form is built
    // from them.
    module.startSize.maxCurve.InvalidateCache();
    module.startSize.BuildOptimized();
    module.startColor.minMaxState = kMMGGradient;
    module.startColor.maxGradient.key[1] = ColorRGBA32(0, 0, 0, 255);
    settings.randomSeed = 5;
    // The optional arrays are set up before the resize and Start, so that there are elements for
    // the axis, rotational speed and accumulator checks below.
    particles.EnsureAxisOfRotation();
    particles.EnsureRotationalSpeed();
    particles.SetEmitAccumulatorCount(1);
    Matrix4x4f frame = Matrix4x4f::Identity();
    frame.SetPosition(Vector3f(1.0f, 2.0f, 3.0f));

    module.ResetSeed(settings);
    particles.Resize(3);
    module.Start(settings, particles, frame, 0, settings.lengthInSec); // t = 1: the end of every curve
    XorShiftRandom reference(5);
    for (size_t i = 0; i < 3; ++i)
    {
        // The raw word is turned into a float by hand, giving the same r that the module blends
        // with.
        const uint32_t word = reference.Get();
        const float r = XorShiftRandom::FloatOf(word);
        EXPECT_NEAR(particles.lifetime[i], 1.0f * (1.0f - r) + 3.0f * r, 1e-6f); // between the first keys 1 and 3
        // A particle started directly, not from a batch, has not aged yet, so its remaining life
        // equals its full life.
        EXPECT_EQ(particles.lifetime[i], particles.startLifetime[i]);
        EXPECT_NEAR(particles.size[i], 2.0f, 1e-5f);
        EXPECT_EQ(particles.color[i], ColorRGBA32(0, 0, 0, 255)); // time16 65535
        EXPECT_EQ(particles.position[i], Vector3f(1.0f, 2.0f, 3.0f));
        EXPECT_EQ(particles.velocity[i], Vector3f(0.0f, 0.0f, 1.0f));
        EXPECT_EQ(particles.axisOfRotation[i], Vector3f(0.0f, 0.0f, 1.0f));
        EXPECT_EQ(particles.rotationalSpeed[i], 0.0f);
        EXPECT_EQ(particles.emitAccumulator[0][i], 0.0f);
        EXPECT_EQ(particles.randomSeed[i], reference.Get());
    }
    // A second play with the same seed replays the same values.
    std::vector<uint32_t> seeds(particles.randomSeed.begin(), particles.randomSeed.end());
    module.ResetSeed(settings);
    // Starts at index 0 again and so overwrites the same three particles.
    module.Start(settings, particles, frame, 0, settings.lengthInSec);
    EXPECT_EQ(std::vector<uint32_t>(particles.randomSeed.begin(), particles.randomSeed.end()), seeds);
    // Seed 0: a new seed from the process-wide counter at every restart.
    settings.randomSeed = 0;
    module.ResetSeed(settings);
    // A copy by value, so the second reset leaves it untouched for the comparison.
    const XorShiftRandom first = module.random;
    module.ResetSeed(settings);
    EXPECT_NE(first.x, module.random.x);
    // Consecutive restarts take consecutive seeds, visible as a difference of 1 in the generator's
    // x.
    EXPECT_EQ(module.random.x, first.x + 1u);
}

// A particle already dead when the batch is stored gets no slot, yet it still uses its first draw.
// The draws of later particles depend on that.
TEST_F(InitialStart, BatchParticlesWhoseTimeIsUpTakeOnlyTheirFirstDraw)
{
    InitialModule module;
    module.startLifetime.scalar = 1.0f; // every particle lives a second
    settings.randomSeed = 9;
    module.ResetSeed(settings);
    ParticleSystemRuntime runtime;
    // Four rate particles 0.3 s apart, the batch 0.2 s old: remaining 0.8, 0.5, 0.2 and -0.1.
    EmissionBatch batch;
    batch.time = 1.0f;
    batch.age = 0.2f;
    batch.accumulator = 0.0f;
    // Particle i is age + i x spacing old: 0.2, 0.5, 0.8 and 1.1 s. Against a life of 1 s the last
    // one is 0.1 s too old.
    batch.spacing = 0.3f;
    batch.count = 4;
    batch.rateCount = 4;
    module.StartFromBatches(settings, runtime, particles, batch);
    // Fatal, because the loop reads three elements of each array.
    ASSERT_EQ(particles.Count(), 3u);
    const float remaining[] = {0.8f, 0.5f, 0.2f};
    XorShiftRandom reference(9);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(particles.lifetime[i], remaining[i], 1e-6f);
        // The full life is kept beside the remaining one, so the age can still be found: 1.0 - 0.8
        // = 0.2 s for the first particle.
        EXPECT_EQ(particles.startLifetime[i], 1.0f);
        // The constant lifetime does not use this draw, but it is taken all the same and must be
        // skipped to reach the seed.
        reference.Get();
        EXPECT_EQ(particles.randomSeed[i], reference.Get());
    }
    // The fourth took its first draw only: the next draw of the module is the reference's next.
    reference.Get();
    EXPECT_EQ(module.random.Get(), reference.Get());
}

// A stand-in physics module with a fixed gravity.
class FixedGravity : public IPhysics
{
public:
    Vector3f GetGravity() override { return Vector3f(0.0f, -10.0f, 0.0f); }
};

// World gravity passes from ReadWorldGravity through the runtime to GetGravity, which scales it by
// gravityModifier and turns it into local axes when moveWithTransform is set.
TEST_F(InitialStart, GravityIsZeroWithoutPhysicsAndTurnsWithALocalSystem)
{
    InitialModule module;
    module.gravityModifier = 0.5f;
    ParticleSystemRuntime runtime;
    // A system turned a quarter about z: world down (0, -1, 0) is local (-1, 0, 0).
    runtime.localToWorld.SetIdentity();
    // The matrix is stored by columns: elements 0 and 1 give the image of local x, (0, 1, 0), and
    // 4 and 5 that of local y, (-1, 0, 0).
    runtime.localToWorld[0] = 0.0f;
    runtime.localToWorld[1] = 1.0f;
    runtime.localToWorld[4] = -1.0f;
    runtime.localToWorld[5] = 0.0f;
    InvertMatrix3DAffine(runtime.localToWorld, runtime.worldToLocal);
    // The physics interface is shared by the whole process and is about to point at a local
    // object, so the old one is kept and put back at the end, before that object is destroyed.
    IPhysics* previous = GetIPhysics();
    SetIPhysics(nullptr);
    runtime.worldGravity = InitialModule::ReadWorldGravity();
    EXPECT_EQ(module.GetGravity(settings, runtime), Vector3f(0.0f, 0.0f, 0.0f));
    FixedGravity physics;
    SetIPhysics(&physics);
    runtime.worldGravity = InitialModule::ReadWorldGravity();
    settings.moveWithTransform = false;
    EXPECT_EQ(module.GetGravity(settings, runtime), Vector3f(0.0f, -5.0f, 0.0f));
    settings.moveWithTransform = true;
    const Vector3f local = module.GetGravity(settings, runtime);
    EXPECT_NEAR(local.x, -5.0f, 1e-6f);
    EXPECT_NEAR(local.y, 0.0f, 1e-6f);

    // Update adds gravity x dt and clears the step's animated velocity and rotational speed.
    particles.EnsureRotationalSpeed();
    particles.Resize(2);
    particles.velocity[0] = particles.velocity[1] = Vector3f(1.0f, 0.0f, 0.0f);
    particles.animatedVelocity[1] = Vector3f(3.0f, 3.0f, 3.0f);
    particles.rotationalSpeed[1] = 2.0f;
    settings.moveWithTransform = false;
    // The range is [1, 2): particle 0 keeps its velocity, and particle 1 gains -5 x 0.1 = -0.5 in
    // y.
    module.Update(settings, runtime, particles, 1, 2, 0.1f);
    EXPECT_EQ(particles.velocity[0], Vector3f(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(particles.velocity[1].y, -0.5f, 1e-6f);
    EXPECT_EQ(particles.animatedVelocity[1], Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(particles.rotationalSpeed[1], 0.0f);
    // A change below 1e-4 per step is not applied.
    module.gravityModifier = 1e-5f;
    // The change would be 10 x 1e-5 x 0.1 = 1e-5, under the threshold, so the exact comparison
    // holds.
    module.Update(settings, runtime, particles, 0, 1, 0.1f);
    EXPECT_EQ(particles.velocity[0], Vector3f(1.0f, 0.0f, 0.0f));
    SetIPhysics(previous);
}

// total includes the rate particles; the difference between the two is what the bursts added.
struct Emitted
{
    uint32_t total = 0, rate = 0;
};

// Runs one step from prev to cur, where a cur below prev means that the loop wrapped. dt is passed
// separately because a wrap from 4.75 to 0.25 is a step of 0.5 although cur - prev is negative.
Emitted Emit(EmissionModule& module, ParticleEmissionState& state, float prev, float cur, float dt,
             Vector3f velocity = Vector3f(0.0f, 0.0f, 0.0f), float duration = 5.0f, int max = 1000)
{
    Emitted e;
    module.CalculateEmission(state, velocity, prev, cur, dt, duration, max, &e.total, &e.rate);
    return e;
}

TEST(EmissionModule, RateStepsCarryTheirFraction)
{
    EmissionModule module;
    module.rate.scalar = 10.0f;
    ParticleEmissionState state;
    Emitted e = Emit(module, state, 0.0f, 0.05f, 0.05f);
    EXPECT_EQ(e.total, 0u);
    EXPECT_FLOAT_EQ(state.toEmitAccumulator, 0.5f);
    // The spacing is measured in steps: 0.5 particles per step gives 1 / 0.5 = 2.
    EXPECT_FLOAT_EQ(state.emitSpacing, 2.0f);
    e = Emit(module, state, 0.05f, 0.1f, 0.05f);
    // 0.5 carried over plus 10 x 0.05 makes one whole particle.
    EXPECT_EQ(e.total, 1u);
    EXPECT_EQ(e.rate, 1u);
    EXPECT_NEAR(state.toEmitAccumulator, 0.0f, 1e-6f);

    // A wrapped step of a 5-second loop: 0.25 x rate(0.25) + 0.25 x rate(5); bursts in [0, 0.25) and
    // [4.75, 5.0001).
    module.burstCount = 3;
    module.burstTimes[0] = 0.05f;
    module.burstTimes[1] = 4.95f;
    // 2.0 lies in neither part of the wrapped step, so its 7 particles must be missing from the
    // total.
    module.burstTimes[2] = 2.0f;
    module.burstCounts[0] = 3;
    module.burstCounts[1] = 5;
    module.burstCounts[2] = 7;
    ParticleEmissionState wrap;
    e = Emit(module, wrap, 4.75f, 0.25f, 0.5f);
    EXPECT_EQ(e.rate, 5u);
    EXPECT_EQ(e.total, 5u + 3u + 5u);

    // A burst at time 0 fires on the first step of every loop.
    EmissionModule bursts;
    bursts.rate.scalar = 0.0f;
    bursts.burstCount = 1;
    bursts.burstTimes[0] = 0.0f;
    bursts.burstCounts[0] = 4;
    ParticleEmissionState s;
    EXPECT_EQ(Emit(bursts, s, 0.0f, 0.1f, 0.1f).total, 4u);
    EXPECT_EQ(Emit(bursts, s, 0.1f, 4.95f, 0.1f).total, 0u);
    // The part of the wrapped step after the loop's end starts at time 0 and includes it, so the
    // burst fires again.
    EXPECT_EQ(Emit(bursts, s, 4.95f, 0.05f, 0.1f).total, 4u);
}

TEST(EmissionModule, DistanceModeCountsTheEmittersTravelAndHugeAmountsAreCapped)
{
    EmissionModule module;
    module.type = EmissionModule::kEmissionTypeDistance;
    module.rate.scalar = 5.0f;
    module.burstCount = 1;
    module.burstTimes[0] = 0.0f;
    ParticleEmissionState state;
    EXPECT_EQ(Emit(module, state, 0.0f, 0.1f, 0.1f).total, 0u); // standing still; no bursts either
    // 2 units/s over 0.1 s is 0.2 units of travel, and 0.2 x 5 per unit is one particle.
    EXPECT_EQ(Emit(module, state, 0.1f, 0.2f, 0.1f, Vector3f(0.0f, 2.0f, 0.0f)).total, 1u);

    // Converting a float outside the integer's range is undefined in C++, so such amounts have to
    // be capped while they are still floats.
    const float huge[] = {1e30f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    for (float rate : huge)
    {
        EmissionModule m;
        m.rate.scalar = rate;
        ParticleEmissionState s;
        const Emitted e = Emit(m, s, 0.0f, 1.0f, 1.0f, Vector3f(), 5.0f, 1000);
        EXPECT_LE(e.total, 1000u) << rate;
        // An infinity or NaN left here would be added into the following steps and spoil their
        // counts.
        EXPECT_TRUE(std::isfinite(s.toEmitAccumulator));
    }
}

TEST(EmissionModule, StoredFormAndChecks)
{
    EmissionModule module;
    module.rate.scalar = 12.0f;
    module.burstCount = 2;
    module.burstTimes[1] = 1.5f;
    module.burstCounts[1] = 9;
    const std::vector<uint8_t> bytes = curvetest::WriteValue(module);
    EmissionModule read;
    EXPECT_EQ(curvetest::ReadValue(read, bytes), bytes.size());
    EXPECT_EQ(curvetest::WriteValue(read), bytes);
    EXPECT_EQ(read.burstCount, 2);
    EXPECT_EQ(read.burstCounts[1], 9);
    TypeTreeNode root;
    curvetest::BuildTypeTree(module, "EmissionModule", "EmissionModule", root);
    // The four slots are stored whatever the burst count: first the counts, then the times, and
    // last the number in use as a single byte.
    ExpectChildren(root, {{"enabled", "bool"},
                          {"m_Type", "int"},
                          {"rate", "MinMaxCurve"},
                          {"cnt0", "UInt16"},
                          {"cnt1", "UInt16"},
                          {"cnt2", "UInt16"},
                          {"cnt3", "UInt16"},
                          {"time0", "float"},
                          {"time1", "float"},
                          {"time2", "float"},
                          {"time3", "float"},
                          {"m_BurstCount", "UInt8"}});
    // Burst counts of 5 and 255 (a stored -1) read as the four slots.
    for (uint8_t stored : {uint8_t(5), uint8_t(255)})
    {
        std::vector<uint8_t> bad = bytes;
        // The burst count is the last field, one byte followed by three of alignment, so it sits
        // four bytes from the end.
        bad[bad.size() - 4] = stored;
        EmissionModule odd;
        curvetest::ReadValue(odd, bad);
        // A larger count would lead loops past the end of burstTimes and burstCounts.
        EXPECT_EQ(odd.burstCount, EmissionModule::kMaxBursts);
    }
    EmissionModule checked;
    checked.rate.scalar = -3.0f;
    // Slots 0 and 1 are in use, so the check may correct slot 0 but must leave slot 3 alone.
    checked.burstCount = 2;
    checked.burstTimes[0] = -1.0f;
    checked.burstTimes[3] = -1.0f; // not in use: left
    checked.CheckConsistency();
    EXPECT_EQ(checked.rate.scalar, 0.0f);
    EXPECT_EQ(checked.burstTimes[0], 0.0f);
    EXPECT_EQ(checked.burstTimes[3], -1.0f);
}

// Out-of-range values go to the nearest bound, but NaN does not: the length comes back as 5, its
// default, and the speed as 1 rather than 0.
TEST(ParticleMainSettings, ClampsAfterEveryRead)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float length, delay, speed;
        float lengthAfter, delayAfter, speedAfter;
    } cases[] = {{0.0f, -1.0f, -2.0f, 0.1f, 0.0f, 0.0f},
                 {1e9f, 3.0f, 2.0f, 100000.0f, 3.0f, 2.0f},
                 {nan, nan, nan, 5.0f, 0.0f, 1.0f}};
    for (const auto& c : cases)
    {
        ParticleMainSettings s;
        s.lengthInSec = c.length;
        s.startDelay = c.delay;
        s.speed = c.speed;
        s.Clamp();
        EXPECT_EQ(s.lengthInSec, c.lengthAfter);
        EXPECT_EQ(s.startDelay, c.delayAfter);
        EXPECT_EQ(s.speed, c.speedAfter);
    }
    const ParticleMainSettings defaults;
    EXPECT_EQ(defaults.lengthInSec, 5.0f);
    EXPECT_TRUE(defaults.looping && defaults.playOnAwake && defaults.moveWithTransform && !defaults.prewarm);
}
} // namespace
