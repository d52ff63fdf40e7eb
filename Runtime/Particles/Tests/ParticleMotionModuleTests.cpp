// The velocity, force, wind and clamp modules on a store of their own against values worked out by
// hand (steps of binary fractions keep the sums exact), their closed forms and bounds, the wind zones
// of a scene, and the modules' place in a system's step.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Camera/Effects/WindZone.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Particles/Tests/ParticleTestSupport.h"

namespace
{
// n particles at rest at the origin, half way through a life of 1 s, seeds 1..n.
ParticleStorage MotionStore(size_t n)
{
    ParticleStorage store;
    store.Resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        store.lifetime[i] = 0.5f;
        store.startLifetime[i] = 1.0f;
        // Different seeds give the particles different blends, so a mix-up between them shows.
        store.randomSeed[i] = uint32_t(i + 1);
    }
    return store;
}

// Sets the axes in the order x, y, z, so a curve passed for two axes ends with the later value.
void SetConstants(MinMaxCurve& x, MinMaxCurve& y, MinMaxCurve& z, const Vector3f& value)
{
    // The pairs hold pointers because the loop variable is a copy; writing through them reaches
    // the caller's curves.
    for (auto [curve, v] : {std::pair{&x, value.x}, std::pair{&y, value.y}, std::pair{&z, value.z}})
    {
        curve->minMaxState = kMMCScalar;
        curve->scalar = v;
        // Built after state and scalar are set, since the modules choose their evaluation path by
        // the optimised form.
        curve->BuildOptimized();
    }
}

// A random constant between low and high.
void SetTwoConstants(MinMaxCurve& curve, float low, float high)
{
    curve.minMaxState = kMMCTwoConstants;
    // The scalar multiplies both curves, so the minimum curve holds the ratio low / high: for -2
    // and 2 that is -1, and -1 x 2 = -2. The maximum curve is not touched and has to be a constant
    // 1 for the upper value to come out as high. high must not be 0.
    curve.scalar = high;
    curve.minCurve = AnimationCurve();
    curve.minCurve.AddKey(Keyframe(0.0f, low / high));
    curve.minCurve.AddKey(Keyframe(1.0f, low / high));
    curve.BuildOptimized();
}

// A quarter turn about y: local +z is world +x.
Matrix4x4f QuarterTurnAboutY()
{
    Matrix4x4f m;
    m.SetIdentity();
    // Stored by columns: elements 0 to 2 are the image of local x, (0, 0, -1), and 8 to 10 that of
    // local z, (1, 0, 0). Local y stays as it is.
    m[0] = 0.0f;
    m[2] = -1.0f;
    m[8] = 1.0f;
    m[10] = 0.0f;
    return m;
}

// The default tolerance suits sums of binary fractions; checks with random blends or curves pass a
// wider one.
void ExpectMotionNear(const Vector3f& a, const Vector3f& b, float tolerance = 1e-6f)
{
    particletest::ExpectVectorNear(a, b, tolerance);
}

TEST(ParticleVelocityModule, TheVelocityTurnsIntoTheSimulationsSpace)
{
    // moveWithTransform means that the particles are simulated in local space. The velocity needs
    // turning just when that space differs from the module's own.
    struct Case
    {
        bool moveWithTransform;
        bool inWorldSpace;
        Vector3f expected;
    };
    // In the last row world (0, 0, 2) becomes local (-2, 0, 0), because local +x points along
    // world -z.
    const Case cases[] = {
        {false, false, Vector3f(2.0f, 0.0f, 0.0f)},  // local module, world simulation: turned to world
        {true, false, Vector3f(0.0f, 0.0f, 2.0f)},   // both local
        {false, true, Vector3f(0.0f, 0.0f, 2.0f)},   // both world
        {true, true, Vector3f(-2.0f, 0.0f, 0.0f)},   // world module, local simulation: turned back
    };
    for (const Case& c : cases)
    {
        VelocityModule module;
        SetConstants(module.x, module.y, module.z, Vector3f(0.0f, 0.0f, 2.0f));
        module.inWorldSpace = c.inWorldSpace;
        ParticleMainSettings settings;
        settings.moveWithTransform = c.moveWithTransform;
        ParticleSystemRuntime runtime;
        runtime.localToWorld = QuarterTurnAboutY();
        // Both directions are needed, as the cases turn from local to world and back.
        InvertMatrix3DAffine(runtime.localToWorld, runtime.worldToLocal);
        ParticleStorage store = MotionStore(3);
        // A starting value other than zero shows that the module adds to the animated velocity
        // instead of replacing it.
        store.animatedVelocity[1] = Vector3f(1.0f, 1.0f, 1.0f);
        // The range [1, 3) leaves particle 0 out. The step length does not scale the result: the
        // full 2 is added, not 2 x 0.125.
        module.Update(settings, runtime, store, 1, 3, 0.125f);
        EXPECT_EQ(store.animatedVelocity[0], Vector3f(0.0f, 0.0f, 0.0f)); // outside the range
        ExpectMotionNear(store.animatedVelocity[1], Vector3f(1.0f, 1.0f, 1.0f) + c.expected);
        ExpectMotionNear(store.animatedVelocity[2], c.expected);
    }
}

TEST(ParticleVelocityModule, TheFourEvaluationPaths)
{
    ParticleMainSettings settings;
    ParticleSystemRuntime runtime;
    ParticleStorage store = MotionStore(4);
    // The age fraction given by MotionStore: 1 - 0.5 / 1.0.
    const float t = 0.5f;
    // Optimised random constants on all three axes: each axis blends by its own draw.
    {
        VelocityModule module;
        SetTwoConstants(module.x, 1.0f, 3.0f);
        SetTwoConstants(module.y, -2.0f, 2.0f);
        SetTwoConstants(module.z, 0.5f, 1.0f);
        // A copy, so each block starts from an animated velocity of zero.
        ParticleStorage s = store;
        module.Update(settings, runtime, s, 0, 4, 0.0f);
        for (size_t i = 0; i < 4; ++i)
        {
            // The blend is a function of the particle's seed and the module's offset, with no
            // generator state, so the test can compute it again after the update.
            const Vector3f r = GetParticleRandom3(s.randomSeed[i], ParticleRandomOffset::kVelocityOverLifetime);
            // r = 0 gives the low value and r = 1 the high one; with r.x = 0.25 the x velocity
            // would be 0.75 x 1 + 0.25 x 3 = 1.5.
            const Vector3f expected((1.0f - r.x) * 1.0f + r.x * 3.0f, (1.0f - r.y) * -2.0f + r.y * 2.0f,
                                    (1.0f - r.z) * 0.5f + r.z * 1.0f);
            ExpectMotionNear(s.animatedVelocity[i], expected, 1e-5f);
        }
    }
    // Optimised, not all random: the maximum of every axis, whatever its state.
    {
        VelocityModule module;
        SetTwoConstants(module.x, 1.0f, 3.0f);
        // module.y is passed for the x axis too: it gets 0 first and then 4, and module.x stays a
        // pair of random constants.
        SetConstants(module.y, module.y, module.z, Vector3f(0.0f, 4.0f, -1.0f));
        ParticleStorage s = store;
        module.Update(settings, runtime, s, 0, 4, 0.0f);
        for (size_t i = 0; i < 4; ++i)
            ExpectMotionNear(s.animatedVelocity[i], Vector3f(3.0f, 4.0f, -1.0f), 1e-5f);
    }
    // A curve of four keys is not optimised: the keyed curves, blended only for two curves.
    {
        VelocityModule module;
        AnimationCurve ramp;
        for (float k : {0.0f, 0.25f, 0.75f, 1.0f})
            ramp.AddKey(Keyframe(k, k));
        module.x.minMaxState = kMMCCurve;
        module.x.maxCurve = ramp;
        module.x.scalar = 2.0f;
        module.x.BuildOptimized();
        module.y.minMaxState = kMMCTwoCurves;
        module.y.maxCurve = ramp;
        // A minimum of zero at both keys reduces the blend to r.y x ramp x 4.
        module.y.minCurve = AnimationCurve();
        module.y.minCurve.AddKey(Keyframe(0.0f, 0.0f));
        module.y.minCurve.AddKey(Keyframe(1.0f, 0.0f));
        module.y.scalar = 4.0f;
        module.y.BuildOptimized();
        // An optimised x would send the update down one of the paths above, and this block would
        // no longer test the keyed curves.
        ASSERT_FALSE(module.x.isOptimized);
        ParticleStorage s = store;
        module.Update(settings, runtime, s, 0, 4, 0.0f);
        for (size_t i = 0; i < 4; ++i)
        {
            const Vector3f r = GetParticleRandom3(s.randomSeed[i], ParticleRandomOffset::kVelocityOverLifetime);
            const float rampAtT = ramp.Evaluate(t);
            // x is a single curve, so r.x has no part in it. z was not set, and its default
            // contributes the 1.
            ExpectMotionNear(s.animatedVelocity[i], Vector3f(rampAtT * 2.0f, r.y * rampAtT * 4.0f, 1.0f), 1e-5f);
        }
    }
}

TEST(ParticleForceModule, AConstantForceOverHalfASecond)
{
    ForceModule module;
    SetConstants(module.x, module.y, module.z, Vector3f(0.0f, -10.0f, 0.0f));
    ParticleMainSettings settings;
    ParticleSystemRuntime runtime;
    ParticleStorage store = MotionStore(2);
    store.velocity[1] = Vector3f(1.0f, 0.0f, 0.0f);
    // 32 steps of 1/64 s make half a second. -10 / 64 and its multiples are exact in a float, so
    // the sum is exactly -5 and can be compared without a tolerance.
    for (int step = 0; step < 32; ++step)
        module.Update(settings, runtime, store, 0, 2, 1.0f / 64.0f);
    EXPECT_EQ(store.velocity[0], Vector3f(0.0f, -5.0f, 0.0f));
    EXPECT_EQ(store.velocity[1], Vector3f(1.0f, -5.0f, 0.0f));
    // A force accumulates in the stored velocity; the animated velocity is left to other modules.
    EXPECT_EQ(store.animatedVelocity[0], Vector3f(0.0f, 0.0f, 0.0f));
}

TEST(ParticleForceModule, RandomizedPerFrameDrawsFromTheModulesGenerator)
{
    ParticleMainSettings settings;
    ParticleSystemRuntime runtime;
    const float dt = 0.25f;
    // A fixed blend: the same force on a particle in every step.
    {
        ForceModule module;
        SetTwoConstants(module.x, 0.0f, 4.0f);
        SetTwoConstants(module.y, 0.0f, 4.0f);
        SetTwoConstants(module.z, 0.0f, 4.0f);
        ParticleStorage store = MotionStore(1);
        module.Update(settings, runtime, store, 0, 1, dt);
        const Vector3f first = store.velocity[0];
        module.Update(settings, runtime, store, 0, 1, dt);
        // With a blend fixed by the particle's seed, the second step adds the same amount as the
        // first.
        ExpectMotionNear(store.velocity[0], first * 2.0f, 1e-5f);
    }
    // Drawn again every step, from a generator of seed 0 that two particles and two steps advance.
    ForceModule module;
    SetTwoConstants(module.x, 0.0f, 4.0f);
    SetTwoConstants(module.y, 0.0f, 4.0f);
    SetTwoConstants(module.z, 0.0f, 4.0f);
    module.randomizePerFrame = true;
    // Advanced in step with the module's own generator, which is expected to start from seed 0 as
    // well.
    XorShiftRandom reference(0);
    ParticleStorage store = MotionStore(2);
    Vector3f expected[2];
    for (int step = 0; step < 2; ++step)
    {
        module.Update(settings, runtime, store, 0, 2, dt);
        // Draws go particle by particle within a step, so the reference must use the same nesting.
        for (Vector3f& e : expected)
        {
            // Separate declarators are initialised from left to right, which fixes the draws as x,
            // y, z. As arguments of one call their order would be unspecified.
            const float rx = reference.GetFloat(), ry = reference.GetFloat(), rz = reference.GetFloat();
            // The low value is 0, so the blend is simply 4 x r, and a step adds that force times
            // dt.
            e = e + Vector3f(4.0f * rx, 4.0f * ry, 4.0f * rz) * dt;
        }
    }
    ExpectMotionNear(store.velocity[0], expected[0], 1e-5f);
    ExpectMotionNear(store.velocity[1], expected[1], 1e-5f);
    // Two particles in one step must not share a draw.
    EXPECT_NE(store.velocity[0], store.velocity[1]);
}

TEST(ParticleMotionBounds, ConstantVelocityAndForceOverThreeSeconds)
{
    ForceModule force;
    SetConstants(force.x, force.y, force.z, Vector3f(2.0f, 2.0f, 2.0f));
    Vector3f lo, hi;
    force.CalculateBounds(lo, hi, Matrix4x4f::Identity(), 3.0f);
    // The box covers ages from 0 to 3 s, so it keeps the starting point at 0 and reaches 0.5 x 2 x
    // 3 x 3 = 9.
    ExpectMotionNear(lo, Vector3f(0.0f, 0.0f, 0.0f), 1e-5f);
    ExpectMotionNear(hi, Vector3f(9.0f, 9.0f, 9.0f), 1e-5f);

    VelocityModule velocity;
    SetConstants(velocity.x, velocity.y, velocity.z, Vector3f(2.0f, -1.0f, 0.0f));
    velocity.CalculateBounds(lo, hi, Matrix4x4f::Identity(), 3.0f);
    // 2 x 3 = 6 extends the upper side of x and -1 x 3 = -3 the lower side of y; the opposite
    // sides stay at the starting point.
    ExpectMotionNear(lo, Vector3f(0.0f, -3.0f, 0.0f), 1e-5f);
    ExpectMotionNear(hi, Vector3f(6.0f, 0.0f, 0.0f), 1e-5f);
    // In world space the box is turned into the local axes: world +x is local +z after a quarter turn.
    velocity.inWorldSpace = true;
    Matrix4x4f worldToLocal;
    InvertMatrix3DAffine(QuarterTurnAboutY(), worldToLocal);
    // The world box from (0, -3, 0) to (6, 0, 0) is turned: its 6 along x ends up along local z,
    // and y is unchanged.
    velocity.CalculateBounds(lo, hi, worldToLocal, 3.0f);
    ExpectMotionNear(lo, Vector3f(0.0f, -3.0f, 0.0f), 1e-5f);
    ExpectMotionNear(hi, Vector3f(0.0f, 0.0f, 6.0f), 1e-5f);
}

// The closed form works out a particle from its age in one call, without stepping. Both modules
// run on the same store, so their displacements must add up.
TEST(ParticleMotionProcedural, ClosedFormsOfConstantVelocityAndForce)
{
    ParticleMainSettings settings;
    ParticleSystemRuntime runtime;
    // Aged 1.5 s of a 2 s life.
    ParticleStorage store = MotionStore(1);
    // The age is startLifetime - lifetime = 2.0 - 0.5 = 1.5 s.
    store.lifetime[0] = 0.5f;
    store.startLifetime[0] = 2.0f;
    VelocityModule velocity;
    SetConstants(velocity.x, velocity.y, velocity.z, Vector3f(1.0f, 0.0f, 0.0f));
    velocity.UpdateProcedural(settings, runtime, store);
    ExpectMotionNear(store.position[0], Vector3f(1.5f, 0.0f, 0.0f), 1e-5f);
    ExpectMotionNear(store.animatedVelocity[0], Vector3f(1.0f, 0.0f, 0.0f));
    ForceModule force;
    SetConstants(force.x, force.y, force.z, Vector3f(0.0f, -10.0f, 0.0f));
    // Adds 0.5 x -10 x 1.5 x 1.5 = -11.25 to y and leaves the 1.5 in x from the velocity module.
    force.UpdateProcedural(settings, runtime, store);
    ExpectMotionNear(store.position[0], Vector3f(1.5f, -0.5f * 10.0f * 1.5f * 1.5f, 0.0f), 1e-4f);
    ExpectMotionNear(store.velocity[0], Vector3f(0.0f, -15.0f, 0.0f), 1e-4f);
}

TEST(ParticleClampVelocityModule, MagnitudeAndSeparateAxes)
{
    ParticleMainSettings settings;
    ParticleSystemRuntime runtime;
    // expectedTotal is the stored plus the animated velocity after the update, since the limit
    // applies to their sum.
    struct Case
    {
        bool separateAxis;
        float dampen;
        Vector3f velocity, animated;
        Vector3f expectedTotal;
    };
    // dampen is the share of the excess that is removed: a speed of 3 over a limit of 1 with 0.5
    // gives 3 - 0.5 x 2 = 2. Per axis, -6 against 4 gives -5. In the animated row the total falls
    // from 3 to 1, and with 1 of that animated the stored velocity ends at 0. The row at rest
    // guards against a division by a zero speed.
    const Case cases[] = {
        {false, 1.0f, Vector3f(3.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f)},
        {false, 0.5f, Vector3f(0.0f, 0.0f, 3.0f), Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 2.0f)},
        // The animated part counts towards the speed and is kept out of the stored velocity.
        {false, 1.0f, Vector3f(0.0f, 2.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f)},
        {false, 1.0f, Vector3f(0.5f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.5f, 0.0f, 0.0f)},
        {false, 1.0f, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)},
        // Per axis, the sign kept: x limited to 1, y to 4, z to 0.5.
        {true, 1.0f, Vector3f(-3.0f, 2.0f, 1.0f), Vector3f(0.0f, 0.0f, 0.0f), Vector3f(-1.0f, 2.0f, 0.5f)},
        {true, 0.5f, Vector3f(-3.0f, -6.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), Vector3f(-2.0f, -5.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        ClampVelocityModule module;
        module.separateAxis = c.separateAxis;
        module.dampen = c.dampen;
        SetConstants(module.x, module.y, module.z, Vector3f(1.0f, 4.0f, 0.5f));
        ParticleStorage store = MotionStore(1);
        store.velocity[0] = c.velocity;
        store.animatedVelocity[0] = c.animated;
        // Update takes no time step, so dampen acts once per call and the result depends on the
        // number of calls.
        module.Update(settings, runtime, store, 0, 1);
        ExpectMotionNear(store.velocity[0] + store.animatedVelocity[0], c.expectedTotal, 1e-6f);
        // The limit is reached by changing the stored velocity alone.
        EXPECT_EQ(store.animatedVelocity[0], c.animated);
    }
}

TEST(ParticleExternalForcesModule, DirectionalAndSphericalZones)
{
    ExternalForcesModule module;
    module.multiplier = 2.0f;
    ParticleMainSettings settings;
    settings.moveWithTransform = false;
    ParticleSystemRuntime runtime;
    // Spherical zones are tested against this box before any particle is looked at, so it has to
    // reach the zones at the origin.
    runtime.minAABB = Vector3f(-1.0f, -1.0f, -1.0f);
    runtime.maxAABB = Vector3f(5.0f, 1.0f, 1.0f);
    const float dt = 0.125f;
    struct Case
    {
        WindZoneSample zone;
        Vector3f position;
        Vector3f expected; // the velocity gained
    };
    const auto zoneOf = [](int mode, const Vector3f& position, const Vector3f& forward, float radius, float strength) {
        WindZoneSample sample;
        sample.mode = mode;
        sample.position = position;
        sample.forward = forward;
        sample.radius = radius;
        sample.strength = strength;
        return sample;
    };
    // Also serves as the zero vector: the forward of spheres, which does not matter, and the
    // expected gain where a zone has no effect.
    const Vector3f origin(0.0f, 0.0f, 0.0f);
    // Strength 4 x multiplier 2 x dt 0.125 = 1, so an expected gain reads directly as direction
    // times falloff. For the sphere the falloff is 1 - (2 x 2) / (4 x 4) = 0.75, towards the
    // centre. At the centre the direction has no length, and the gain must be zero rather than
    // NaN.
    const Case cases[] = {
        {zoneOf(0, origin, Vector3f(0.0f, 0.0f, 1.0f), 0.0f, 4.0f), Vector3f(3.0f, 0.0f, 0.0f),
         Vector3f(0.0f, 0.0f, 1.0f)},
        // A sphere of radius 4 at the origin: half way pulls by 1 - 1/4, at the centre and the rim not.
        {zoneOf(1, origin, origin, 4.0f, 4.0f), Vector3f(2.0f, 0.0f, 0.0f), Vector3f(-0.75f, 0.0f, 0.0f)},
        {zoneOf(1, origin, origin, 4.0f, 4.0f), origin, origin},
        {zoneOf(1, origin, origin, 4.0f, 4.0f), Vector3f(0.0f, 4.0f, 0.0f), origin},
        // A sphere away from the particles' box does nothing, even to a particle inside it.
        {zoneOf(1, Vector3f(20.0f, 0.0f, 0.0f), origin, 4.0f, 4.0f), Vector3f(19.0f, 0.0f, 0.0f), origin},
        // Other modes do nothing.
        {zoneOf(2, origin, Vector3f(0.0f, 0.0f, 1.0f), 4.0f, 4.0f), Vector3f(1.0f, 0.0f, 0.0f), origin},
    };
    for (const Case& c : cases)
    {
        // One zone at a time, so a gain cannot come from the previous case.
        runtime.windZones.clear();
        runtime.windZones.push_back(c.zone);
        ParticleStorage store = MotionStore(1);
        store.position[0] = c.position;
        module.Update(settings, runtime, store, 0, 1, dt);
        ExpectMotionNear(store.velocity[0], c.expected, 1e-6f);
    }
    // A local system feels the zones in its own axes.
    settings.moveWithTransform = true;
    // World +z is local -x after the quarter turn, so the gain of 1 appears as (-1, 0, 0). Only
    // localToWorld is set here, so the module has to get the turn from it.
    runtime.localToWorld = QuarterTurnAboutY();
    runtime.windZones.clear();
    runtime.windZones.push_back(cases[0].zone);
    ParticleStorage store = MotionStore(1);
    module.Update(settings, runtime, store, 0, 1, dt);
    ExpectMotionNear(store.velocity[0], Vector3f(-1.0f, 0.0f, 0.0f), 1e-6f);
}

class ParticleWindZoneTest : public particletest::ParticleSceneTest
{
protected:
    // Zones become active in the order of the calls, and the collection order checked below
    // depends on that. The reference lets a test change the zone afterwards.
    WindZone& MakeZone(const Vector3f& position, int mode, float radius, float main)
    {
        GameObject* gameObject = CreateGameObjectWithHideFlags("Wind", false, 0, "Transform", "WindZone", nullptr);
        objects.push_back(gameObject);
        gameObject->GetTransform().SetPosition(position);
        // The cast relies on the exact class ID, and the component exists because "WindZone" is in
        // the creation list above.
        auto& zone = *static_cast<WindZone*>(gameObject->FindComponentExactClass(WindZone::kClassID));
        zone.SetMode(mode);
        zone.SetRadius(radius);
        zone.SetWindMain(main);
        zone.SetWindPulseMagnitude(0.5f);
        // Activated last, when position, mode and strength are already in place.
        gameObject->Activate();
        return zone;
    }
};

TEST_F(ParticleWindZoneTest, TheSceneZonesWithTheirPulseAndWithoutBrokenOnes)
{
    MakeZone(Vector3f(1.0f, 2.0f, 3.0f), WindZone::kDirectional, 20.0f, 2.0f);
    MakeZone(Vector3f(0.0f, 0.0f, 0.0f), WindZone::kSpherical, 0.0f, 2.0f); // no radius
    MakeZone(Vector3f(0.0f, 0.0f, 0.0f), WindZone::kSpherical, 5.0f, std::numeric_limits<float>::quiet_NaN());
    MakeZone(Vector3f(4.0f, 0.0f, 0.0f), WindZone::kSpherical, 5.0f, 1.0f);
    ParticleMainSettings settings;
    ParticleSystemRuntime runtime;
    CollectWindZones(settings, runtime);
    // Fatal, because two elements are read below. The sphere without a radius and the one with a
    // NaN strength are dropped on collection.
    ASSERT_EQ(runtime.windZones.size(), 2u);
    // Most recently enabled first; at time 0 the three cosines sum to 3.
    const float pulse = 0.5f * (3.0f * 0.333f) + 1.0f;
    EXPECT_EQ(runtime.windZones[0].mode, WindZone::kSpherical);
    EXPECT_EQ(runtime.windZones[0].position, Vector3f(4.0f, 0.0f, 0.0f));
    EXPECT_EQ(runtime.windZones[0].radius, 5.0f);
    // The pulse factor is 0.5 x 0.999 + 1 = 1.4995, and it multiplies the zone's main strength:
    // 1.4995 here and 2.999 for the directional zone.
    EXPECT_FLOAT_EQ(runtime.windZones[0].strength, 1.0f * pulse);
    EXPECT_EQ(runtime.windZones[1].mode, WindZone::kDirectional);
    EXPECT_EQ(runtime.windZones[1].forward, Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(runtime.windZones[1].strength, 2.0f * pulse);
    FreeWindZones(runtime);
    EXPECT_EQ(runtime.windZones.size(), 0u);
}

TEST_F(ParticleWindZoneTest, TheModulesRunInTheSystemsStep)
{
    // A pulse magnitude of 0 makes the factor exactly 1, which the exact comparisons below need.
    MakeZone(Vector3f(0.0f, 0.0f, 0.0f), WindZone::kDirectional, 20.0f, 1.0f).SetWindPulseMagnitude(0.0f);
    ParticleSystem& system = MakeSystem();
    // The system must not start on activation: the particle is put in first and Play is called by
    // hand.
    system.GetSettings().playOnAwake = false;
    system.GetSettings().moveWithTransform = false;
    // No emission, so the store holds just the particle set below.
    system.GetEmissionModule().rate.scalar = 0.0f;
    system.GetEmissionModule().rate.BuildOptimized();
    system.GetGameObject().Activate();
    // Velocity (0, 2, 0) kept in the animated velocity and a wind of 1 along +z.
    system.GetVelocityModule().SetEnabled(true);
    SetConstants(system.GetVelocityModule().x, system.GetVelocityModule().y, system.GetVelocityModule().z,
                 Vector3f(0.0f, 2.0f, 0.0f));
    system.GetExternalForcesModule().SetEnabled(true);
    // Value initialisation zeroes the record, so the particle starts at rest at the origin.
    ParticleRecord record{};
    record.lifetime = record.startLifetime = 10.0f;
    system.SetParticles(&record, 1);
    system.Play(false);
    // Velocity changes before position in a step: z moves by 1/64 x 1/64 and then by 2/64 x 1/64,
    // together 3/4096. Moving the particle first would give 1/4096.
    ParticleSystem::UpdateAll(1.0f / 32.0f);
    ParticleSystem::FinishAll();
    const ParticleStorage& p = system.GetParticles();
    ASSERT_EQ(p.Count(), 1u);
    // Still 2 after two steps, not 4: the animated velocity is cleared in each step before the
    // velocity module adds to it.
    EXPECT_EQ(p.animatedVelocity[0], Vector3f(0.0f, 2.0f, 0.0f));
    EXPECT_EQ(p.velocity[0], Vector3f(0.0f, 0.0f, 1.0f / 32.0f));
    // Two steps of 1/64 s: the wind's velocity after each step moves the particle in it.
    EXPECT_EQ(p.position[0], Vector3f(0.0f, 2.0f / 32.0f, 3.0f / 4096.0f));
    EXPECT_EQ(system.GetRuntime().windZones.size(), 0u); // freed with the frame
}
} // namespace

namespace
{
// Adds nothing to the scene fixture; it gives the bounds test a suite name of its own.
class ParticleMotionBoundsTest : public particletest::ParticleSceneTest
{
};

TEST_F(ParticleMotionBoundsTest, TheConservativeBoxOfACullableSystemTakesTheModules)
{
    ParticleSystem& system = MakeSystem();
    system.GetSettings().playOnAwake = false;
    // Without a shape the particles start at the system's origin, and zero speed and size below
    // add nothing to the box. What remains comes from the two modules.
    system.GetShapeModule().SetEnabled(false);
    system.GetInitialModule().startLifetime.scalar = 3.0f;
    system.GetInitialModule().startSpeed.scalar = 0.0f;
    system.GetInitialModule().startSize.scalar = 0.0f;
    // The scalars were written directly, so the optimised forms are built again from them.
    for (MinMaxCurve* curve : {&system.GetInitialModule().startLifetime, &system.GetInitialModule().startSpeed,
                               &system.GetInitialModule().startSize})
        curve->BuildOptimized();
    VelocityModule& velocity = system.GetVelocityModule();
    velocity.SetEnabled(true);
    SetConstants(velocity.x, velocity.y, velocity.z, Vector3f(2.0f, 0.0f, 0.0f));
    ForceModule& force = system.GetForceModule();
    force.SetEnabled(true);
    SetConstants(force.x, force.y, force.z, Vector3f(0.0f, -2.0f, 0.0f));
    ParticleRecord record{};
    // Shorter than the start lifetime of 3 s. The box must still cover 3 s, since it describes
    // what the system can emit and not just the particles alive now.
    record.lifetime = record.startLifetime = 1.0f;
    system.SetParticles(&record, 1);
    // Set by hand, because the system is not played here and CanCull is asked right afterwards.
    system.GetRuntime().supportsProcedural = system.ComputeSupportsProcedural();
    system.GetRuntime().invalidateProcedural = false;
    // Fatal, because a system that cannot be culled would not give the conservative box checked
    // here.
    ASSERT_TRUE(system.CanCull());
    system.UpdateBounds(system.GetParticles());
    // The force gives 0.5 x -2 x 3 x 3 = -9 in y and the velocity 2 x 3 = 6 in x; the other sides
    // stay at the origin.
    ExpectMotionNear(system.GetRuntime().minAABB, Vector3f(0.0f, -9.0f, 0.0f), 1e-5f);
    ExpectMotionNear(system.GetRuntime().maxAABB, Vector3f(6.0f, 0.0f, 0.0f), 1e-5f);
}
} // namespace
