// The modules that move particles after their birth: velocity over lifetime (kept in animatedVelocity,
// recomputed every step), force over lifetime (integrated into velocity), the scene's wind zones and
// the velocity clamp. They run in the system's job on its own particles; velocity and force also give
// their closed forms for the procedural path and their share of the conservative bounds.

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Effects/WindZone.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Particles/ParticleModules.h"
#include "Runtime/Player/Time/TimeManager.h"

namespace
{
// The rotation that carries a module's directions into simulation space; false (and the identity) when
// the module works in the simulation's own space.
bool ModuleToSimulation(const ParticleMainSettings& settings, const ParticleSystemRuntime& runtime, bool inWorldSpace,
                        Matrix4x4f& matrix)
{
    // The simulation runs in world space exactly when the particles do not move with the
    // transform, so a conversion is needed only when this flag and the module's own differ. A
    // local module on a world simulation takes localToWorld, the reverse case its inverse.
    const bool simulationInWorld = !settings.moveWithTransform;
    matrix.SetIdentity();
    if (inWorldSpace == simulationInWorld)
        return false;
    if (simulationInWorld)
        matrix = runtime.localToWorld;
    else
        InvertMatrix3DAffine(runtime.localToWorld, matrix);
    // Callers use the matrix only when this is true, and only on directions through
    // MultiplyVector3.
    return true;
}

// Lifetime counts down from startLifetime, so this runs from 0 at birth to 1 when the lifetime
// reaches 0. With a start lifetime of 4 and 3 left it is (4 - 3) / 4 = 0.25. The start lifetime is
// the divisor and must not be 0.
float NormalizedAge(const ParticleStorage& particles, size_t i)
{
    return (particles.startLifetime[i] - particles.lifetime[i]) / particles.startLifetime[i];
}

// How the three curves of a velocity or force module are evaluated per particle.
enum class AxisPath
{
    kScalars,          // three constants
    kOptimizedBlend,   // optimised, each a random choice between its two polynomials
    kOptimizedMaximum, // optimised, the maximum polynomial only
    kCurves,           // the keyed curves
};

bool IsRandomBetweenTwo(const MinMaxCurve& curve)
{
    return curve.minMaxState == kMMCTwoCurves || curve.minMaxState == kMMCTwoConstants;
}

// One answer for all three axes together. Constants are tested first, so they take the cheapest
// path even when the curves are optimised too. A single axis without an optimised form sends all
// three to the keyed curves.
AxisPath ChoosePath(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z)
{
    if (x.minMaxState == kMMCScalar && y.minMaxState == kMMCScalar && z.minMaxState == kMMCScalar)
        return AxisPath::kScalars;
    if (x.isOptimized && y.isOptimized && z.isOptimized)
        return IsRandomBetweenTwo(x) && IsRandomBetweenTwo(y) && IsRandomBetweenTwo(z) ? AxisPath::kOptimizedBlend
                                                                                     : AxisPath::kOptimizedMaximum;
    return AxisPath::kCurves;
}

// The keyed curves are scaled here by the curve's scalar. For two curves r = 0 gives the minimum
// and r = 1 the maximum: with low 2, high 6 and r 0.25 the result is 0.25 * 6 + 0.75 * 2 = 3.
float CurveAxis(MinMaxCurve& curve, float t, float r)
{
    const float high = curve.maxCurve.Evaluate(t) * curve.scalar;
    if (curve.minMaxState != kMMCTwoCurves)
        return high;
    const float low = curve.minCurve.Evaluate(t) * curve.scalar;
    return r * high + (1.0f - r) * low;
}

// The same blend as CurveAxis on the polynomials, but without the scalar: for both paths to agree
// the polynomials have to carry it already.
float BlendAxis(const MinMaxCurve& curve, float t, float r)
{
    return (1.0f - r) * curve.polyMin.Evaluate(t) + r * curve.polyMax.Evaluate(t);
}

// Adds the module's value (times scale) to target for particles [first, end).
void AddAxes(MinMaxCurve& x, MinMaxCurve& y, MinMaxCurve& z, const Matrix4x4f& m, bool convert, int32_t offset,
             const ParticleStorage& particles, Vector3f* target, size_t first, size_t end, float scale)
{
    const AxisPath path = ChoosePath(x, y, z);
    if (path == AxisPath::kScalars)
    {
        // Constants depend on neither age nor seed, so the conversion is done once and every
        // particle gets the same step.
        Vector3f value(x.scalar, y.scalar, z.scalar);
        if (convert)
            value = m.MultiplyVector3(value);
        const Vector3f step = value * scale;
        for (size_t i = first; i < end; ++i)
            target[i] = target[i] + step;
        return;
    }
    // One loop per path, so that none decides its path per particle.
    const auto addEach = [&](auto evaluate) {
        // The evaluator is a template parameter of this lambda, so each path gets its own instance
        // of the loop. It returns the value in the module's axes; the conversion has to follow it,
        // since the curves are defined along those axes.
        for (size_t i = first; i < end; ++i)
        {
            Vector3f value = evaluate(NormalizedAge(particles, i), particles.randomSeed[i]);
            if (convert)
                value = m.MultiplyVector3(value);
            // Adds to what target already holds, so several contributions can share one channel.
            // The velocity module passes a scale of 1 because its value is itself a velocity, the
            // force module passes dt to turn an acceleration into a change of velocity.
            target[i] = target[i] + value * scale;
        }
    };
    if (path == AxisPath::kOptimizedBlend)
        addEach([&](float t, uint32_t seed) {
            // The draws come from the particle's seed and the module's offset, not from a running
            // generator, so a particle keeps the same blend in every step. CatchUp draws with the
            // same offset and therefore lands on the same curve.
            const Vector3f r = GetParticleRandom3(seed, offset);
            return Vector3f(BlendAxis(x, t, r.x), BlendAxis(y, t, r.y), BlendAxis(z, t, r.z));
        });
    else if (path == AxisPath::kOptimizedMaximum)
        addEach([&](float t, uint32_t) {
            return Vector3f(x.polyMax.Evaluate(t), y.polyMax.Evaluate(t), z.polyMax.Evaluate(t));
        });
    else
        addEach([&](float t, uint32_t seed) {
            const Vector3f r = GetParticleRandom3(seed, offset);
            return Vector3f(CurveAxis(x, t, r.x), CurveAxis(y, t, r.y), CurveAxis(z, t, r.z));
        });
}

// The closed forms of one module's three curves: their integrals (and with twice their double integrals)
// from 0, each as the pair of the minimum and maximum curve.
struct IntegratedAxes
{
    // Tells which set of arrays Build filled: the optimised pair or the general pair below. The
    // evaluators read the same flag, so the other set is never looked at.
    bool optimized = false;
    OptimizedPolynomialCurve optimizedMax[3], optimizedMin[3];
    PolynomialCurve max[3], min[3];

    // Fills this object from the x, y and z curves, in that order. With twice false only Integral
    // may be called afterwards, with twice true only DoubleIntegral, because the polynomials are
    // integrated in place. A caller that needs both keeps two objects.
    void Build(MinMaxCurve* curves[3], bool twice)
    {
        optimized = curves[0]->isOptimized && curves[1]->isOptimized && curves[2]->isOptimized;
        for (int a = 0; a < 3; ++a)
        {
            if (optimized)
            {
                // Works on copies: the module's own polynomials must stay as they are, since the
                // per-step path still evaluates them directly.
                optimizedMax[a] = curves[a]->polyMax;
                optimizedMin[a] = curves[a]->polyMin;
                if (twice)
                {
                    optimizedMax[a].DoubleIntegrate();
                    optimizedMin[a].DoubleIntegrate();
                }
                else
                {
                    optimizedMax[a].Integrate();
                    optimizedMin[a].Integrate();
                }
                continue;
            }
            // One axis without an optimised form brings all three here, where each pair is built
            // from the curve itself.
            BuildPolynomialCurvePair(*curves[a], max[a], min[a]);
            if (twice)
            {
                max[a].DoubleIntegrate();
                min[a].DoubleIntegrate();
            }
            else
            {
                max[a].Integrate();
                min[a].Integrate();
            }
        }
    }
    // (1 - r) x the minimum's integral at t + r x the maximum's, per axis.
    Vector3f Integral(float t, const Vector3f& r) const
    {
        float v[3];
        for (int a = 0; a < 3; ++a)
        {
            const float low = optimized ? optimizedMin[a].EvaluateIntegrated(t) : min[a].EvaluateIntegrated(t);
            const float high = optimized ? optimizedMax[a].EvaluateIntegrated(t) : max[a].EvaluateIntegrated(t);
            // Blending the two integrals equals integrating the blended curve, because r stays
            // fixed over the particle's life. That is why one pair of integrals serves all
            // particles, whatever their draws.
            v[a] = (1.0f - r[a]) * low + r[a] * high;
        }
        return Vector3f(v[0], v[1], v[2]);
    }
    // The counterpart of Integral for an object built with twice true; the blend by r holds for
    // the double integral for the same reason.
    Vector3f DoubleIntegral(float t, const Vector3f& r) const
    {
        float v[3];
        for (int a = 0; a < 3; ++a)
        {
            const float low =
                optimized ? optimizedMin[a].EvaluateDoubleIntegrated(t) : min[a].EvaluateDoubleIntegrated(t);
            const float high =
                optimized ? optimizedMax[a].EvaluateDoubleIntegrated(t) : max[a].EvaluateDoubleIntegrated(t);
            v[a] = (1.0f - r[a]) * low + r[a] * high;
        }
        return Vector3f(v[0], v[1], v[2]);
    }
};

// The closed-form catch-up of every particle: step (normalised age, start lifetime, the three draws at
// offset) gives its displacement since birth and the change of channel, both turned into simulation space
// when needed.
template <class Step>
void CatchUp(const Matrix4x4f& m, bool convert, int32_t offset, ParticleStorage& particles, Vector3f* channel,
             Step step)
{
    // Covers every particle from index 0, unlike the per-step updates, which take a range. Both
    // results are added and count from birth, so position and channel must not yet contain this
    // module's share when it runs.
    for (size_t i = 0; i < particles.Count(); ++i)
    {
        Vector3f displacement, change;
        const Vector3f r = GetParticleRandom3(particles.randomSeed[i], offset);
        // Must set both displacement and change, as they are added below whatever the step did.
        step(NormalizedAge(particles, i), particles.startLifetime[i], r, displacement, change);
        if (convert)
        {
            displacement = m.MultiplyVector3(displacement);
            change = m.MultiplyVector3(change);
        }
        particles.position[i] = particles.position[i] + displacement;
        channel[i] = channel[i] + change;
    }
}

// The box (min, max) of the three ranges times scale, turned by worldToLocal's rotation for a world-space
// module.
void AxesBounds(std::pair<float, float> x, std::pair<float, float> y, std::pair<float, float> z, float scale,
                bool inWorldSpace, const Matrix4x4f& worldToLocal, Vector3f& outMin, Vector3f& outMax)
{
    // The scale is a lifetime or its square. It must not be negative, or the minimum and maximum
    // would change places.
    outMin = Vector3f(x.first, y.first, z.first) * scale;
    outMax = Vector3f(x.second, y.second, z.second) * scale;
    if (!inWorldSpace)
        return;
    // The box holds displacements, not places, so the translation is removed; otherwise the
    // transform's position would be added to the bounds.
    Matrix4x4f rotation = worldToLocal;
    rotation.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
    const AABB box((outMin + outMax) * 0.5f, (outMax - outMin) * 0.5f);
    AABB turned;
    // Turning only the minimum and maximum points would not enclose the box, so all the corners
    // are used. A box from -1 to 1 along x alone, turned by 45 degrees, reaches about 0.71 either
    // way on two axes.
    TransformAABBByCorners(box, rotation, turned);
    outMin = turned.GetMin();
    outMax = turned.GetMax();
}
} // namespace

// Velocity over lifetime -------------------------------------------------------------------------------------

void VelocityModule::Update(const ParticleMainSettings& settings, const ParticleSystemRuntime& runtime,
                            ParticleStorage& particles, size_t first, size_t end, float /*dt*/)
{
    Matrix4x4f m;
    const bool convert = ModuleToSimulation(settings, runtime, inWorldSpace, m);
    AddAxes(x, y, z, m, convert, ParticleRandomOffset::kVelocityOverLifetime, particles,
            particles.animatedVelocity.data(), first, end, 1.0f);
}

// Replaces the sum of many steps by one evaluation at the current age: the first integral of the
// velocity gives the displacement, the curves themselves the animated velocity.
void VelocityModule::UpdateProcedural(const ParticleMainSettings& settings, const ParticleSystemRuntime& runtime,
                                      ParticleStorage& particles)
{
    Matrix4x4f m;
    const bool convert = ModuleToSimulation(settings, runtime, inWorldSpace, m);
    MinMaxCurve* curves[3] = {&x, &y, &z};
    IntegratedAxes integrated;
    integrated.Build(curves, false);
    CatchUp(m, convert, ParticleRandomOffset::kVelocityOverLifetime, particles, particles.animatedVelocity.data(),
            [&](float t, float life, const Vector3f& r, Vector3f& displacement, Vector3f& change) {
                // The integral runs over normalised age, so multiplying by the start lifetime
                // gives seconds. A constant 3 at t = 0.5 of a life of 4 gives 1.5 * 4 = 6, which
                // is speed 3 for 2 seconds.
                displacement = integrated.Integral(t, r) * life;
                change = Vector3f(x.Evaluate(t, r.x), y.Evaluate(t, r.y), z.Evaluate(t, r.z));
            });
}

// Uses the range of the same integral as the closed form, scaled by the longest lifetime, so it
// bounds the displacement and not the velocity.
void VelocityModule::CalculateBounds(Vector3f& outMin, Vector3f& outMax, const Matrix4x4f& worldToLocal,
                                     float maxLifetime)
{
    AxesBounds(x.GetIntegralRange(), y.GetIntegralRange(), z.GetIntegralRange(), maxLifetime, inWorldSpace,
               worldToLocal, outMin, outMax);
}

// Force over lifetime ----------------------------------------------------------------------------------------

void ForceModule::Update(const ParticleMainSettings& settings, const ParticleSystemRuntime& runtime,
                         ParticleStorage& particles, size_t first, size_t end, float dt)
{
    Matrix4x4f m;
    const bool convert = ModuleToSimulation(settings, runtime, inWorldSpace, m);
    // The fixed blend goes through AddAxes and its per-path loops; only the per-step random blend
    // needs the loop below.
    if (!randomizePerFrame)
    {
        AddAxes(x, y, z, m, convert, ParticleRandomOffset::kForceOverLifetime, particles, particles.velocity.data(),
                first, end, dt);
        return;
    }
    // A new blend for every particle in every step, from the module's own generator.
    for (size_t i = first; i < end; ++i)
    {
        const float t = NormalizedAge(particles, i);
        // Three separate statements fix the order of the draws as x, y, z. As constructor
        // arguments they could be evaluated in any order, and the sequence would then depend on
        // the compiler. Three numbers are used per particle even when a curve is constant.
        const float rx = random.GetFloat();
        const float ry = random.GetFloat();
        const float rz = random.GetFloat();
        Vector3f value(x.Evaluate(t, rx), y.Evaluate(t, ry), z.Evaluate(t, rz));
        if (convert)
            value = m.MultiplyVector3(value);
        particles.velocity[i] = particles.velocity[i] + value * dt;
    }
}

// A force needs two closed forms: its integral is the change of velocity, its double integral the
// displacement that this velocity has caused since birth.
void ForceModule::UpdateProcedural(const ParticleMainSettings& settings, const ParticleSystemRuntime& runtime,
                                   ParticleStorage& particles)
{
    Matrix4x4f m;
    const bool convert = ModuleToSimulation(settings, runtime, inWorldSpace, m);
    MinMaxCurve* curves[3] = {&x, &y, &z};
    IntegratedAxes once, twice;
    once.Build(curves, false);
    twice.Build(curves, true);
    CatchUp(m, convert, ParticleRandomOffset::kForceOverLifetime, particles, particles.velocity.data(),
            [&](float t, float life, const Vector3f& r, Vector3f& displacement, Vector3f& change) {
                // Each integration over normalised age brings one factor of the lifetime, hence
                // the square here and the single factor below. A constant force 2 at t = 0.5 of a
                // life of 4 gives a double integral of 0.25, times 16 = 4, the same as half of 2 *
                // 2 * 2; the velocity changes by 1 * 4 = 4.
                displacement = twice.DoubleIntegral(t, r) * (life * life);
                change = once.Integral(t, r) * life;
            });
}

// The displacement of a force grows with the square of the lifetime, so the double integral's
// range is scaled by maxLifetime squared.
void ForceModule::CalculateBounds(Vector3f& outMin, Vector3f& outMax, const Matrix4x4f& worldToLocal,
                                  float maxLifetime)
{
    AxesBounds(x.GetDoubleIntegralRange(), y.GetDoubleIntegralRange(), z.GetDoubleIntegralRange(),
               maxLifetime * maxLifetime, inWorldSpace, worldToLocal, outMin, outMax);
}

// Wind zones -------------------------------------------------------------------------------------------------

void CollectWindZones(const ParticleMainSettings& /*settings*/, ParticleSystemRuntime& runtime)
{
    // The list is rebuilt on every call. The samples hold plain values, so
    // ExternalForcesModule::Update needs neither the zones nor their transforms.
    runtime.windZones.clear();
    const TimeManager* timeManager = GetTimeManagerPtr();
    const double now = timeManager != nullptr ? timeManager->GetTimeSinceLevelLoad() : 0.0;
    WindZone::GetActiveWindZones().ForEach([&](const WindZone& zone) {
        const GameObject* gameObject = zone.GetGameObjectPtr();
        Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
        // Leaves only the callback for this zone; the remaining zones are still visited.
        if (transform == nullptr)
            return;
        WindZoneSample sample;
        sample.position = transform->GetPosition();
        sample.forward = transform->GetLocalToWorldMatrix().GetAxisZ();
        sample.mode = zone.GetMode();
        sample.radius = zone.GetRadius();
        const float a = float(now) * 3.14159265f * zone.GetWindPulseFrequency();
        // Three cosines of different frequency make the pulse irregular. The factor 0.333 keeps
        // their sum within about -1..1; at time 0 all are 1 and the pulse is 0.999.
        const float pulse = (std::cos(a) + std::cos(0.375f * a) + std::cos(0.05f * a)) * 0.333f;
        // The pulse swings the strength around the main value. With main 2, magnitude 0.5 and
        // pulse 0.999 it is 2 * (0.4995 + 1) = 2.999; a magnitude above 1 can turn the sign for
        // part of the cycle.
        sample.strength = zone.GetWindMain() * (zone.GetWindPulseMagnitude() * pulse + 1.0f);
        // A zone whose strength is not a number, or a sphere without a radius, moves nothing.
        if (!std::isfinite(sample.strength))
            return;
        // Written as a negated comparison so that a NaN radius is dropped too. The update divides
        // by the radius and relies on this check.
        if (sample.mode == WindZone::kSpherical && !(sample.radius > 0.0f))
            return;
        runtime.windZones.push_back(sample);
    });
}

void FreeWindZones(ParticleSystemRuntime& runtime)
{
    runtime.windZones.clear_dealloc();
}

void ExternalForcesModule::Update(const ParticleMainSettings& settings, const ParticleSystemRuntime& runtime,
                                  ParticleStorage& particles, size_t first, size_t end, float dt) const
{
    // Comes first so that a system without wind does not pay for the matrix inverse.
    if (runtime.windZones.empty())
        return;
    Matrix4x4f w;
    // World to simulation space: the samples are in world space, the velocities and positions in
    // the simulation's. It stays the identity when the system simulates in world space.
    w.SetIdentity();
    if (settings.moveWithTransform)
        InvertMatrix3DAffine(runtime.localToWorld, w);
    const AABB bounds((runtime.minAABB + runtime.maxAABB) * 0.5f, (runtime.maxAABB - runtime.minAABB) * 0.5f);
    Vector3f* velocity = particles.velocity.data();
    const Vector3f* position = particles.position.data();
    for (const WindZoneSample& zone : runtime.windZones)
    {
        const float s = zone.strength * multiplier;
        // The sample's strength was finite when collected, but the product with the multiplier may
        // not be. One such value would spoil the velocity of every particle in the range.
        if (!std::isfinite(s))
            continue;
        if (zone.mode == WindZone::kDirectional)
        {
            // A directional zone has no position or falloff, so one change of velocity serves all
            // particles.
            const Vector3f dv = w.MultiplyVector3(zone.forward) * s * dt;
            for (size_t i = first; i < end; ++i)
                velocity[i] = velocity[i] + dv;
        }
        else if (zone.mode == WindZone::kSpherical)
        {
            // The centre is a place, so it is transformed as a point, with the translation; the
            // directional zone's forward is transformed as a vector.
            const Vector3f centre = w.MultiplyPoint3(zone.position);
            // Skips the whole zone when its sphere misses the system's box. Particles outside the
            // radius would receive zero anyway, so nothing is lost as long as the box encloses the
            // particles.
            if (!IntersectAABBSphere(bounds, centre, zone.radius))
                continue;
            // Pulled towards the centre, strongest there, nothing from the radius on.
            for (size_t i = first; i < end; ++i)
            {
                const Vector3f d = centre - position[i];
                const float distance = Magnitude(d);
                // Too close to the centre there is no usable direction, and at distance 0 the
                // division would give NaN; such a particle gets no push from this zone.
                const Vector3f n = distance > 1e-5f ? d / distance : Vector3f(0.0f, 0.0f, 0.0f);
                const float f = std::clamp(distance / zone.radius, 0.0f, 1.0f);
                // The falloff is quadratic: with radius 10 a particle at distance 5 has f = 0.5
                // and receives 0.75 of the strength. The clamp of f keeps the factor from going
                // negative beyond the radius, which would reverse the force.
                velocity[i] = velocity[i] + n * s * (1.0f - f * f) * dt;
            }
        }
    }
}

// Velocity clamp ---------------------------------------------------------------------------------------------

namespace
{
// u's size brought down towards the limit l by dampen when above it.
float ClampedSize(float size, float limit, float dampen)
{
    // Dampen 1 cuts to the limit at once, 0 leaves the size alone. With size 10, limit 4 and
    // dampen 0.25 the result is 1 + 7.5 = 8.5, so repeated steps approach the limit gradually.
    return size > limit ? limit * dampen + (1.0f - dampen) * size : size;
}

// The limit applies to the magnitude, so a negative component is clamped by its size and then gets
// its sign back.
float ClampedComponent(float u, float limit, float dampen)
{
    const float size = ClampedSize(std::fabs(u), limit, dampen);
    return u < 0.0f ? -size : size;
}

} // namespace

// The limit holds for the total of velocity and animatedVelocity, but only velocity is written:
// the animated part is added before the clamp and subtracted after it. The animated velocity
// therefore has to be complete for this step before this runs.
void ClampVelocityModule::Update(const ParticleMainSettings& settings, const ParticleSystemRuntime& runtime,
                                 ParticleStorage& particles, size_t first, size_t end)
{
    Vector3f* velocity = particles.velocity.data();
    const Vector3f* animated = particles.animatedVelocity.data();
    if (separateAxis)
    {
        Matrix4x4f toSimulation, toModule;
        const bool convert = ModuleToSimulation(settings, runtime, inWorldSpace, toSimulation);
        // The limits are given along the module's axes, so the velocity is turned into them,
        // clamped and turned back. Both matrices are used only when convert is true; toModule is
        // not set otherwise.
        if (convert)
            InvertMatrix3DAffine(toSimulation, toModule);
        for (size_t i = first; i < end; ++i)
        {
            const float t = NormalizedAge(particles, i);
            const Vector3f r = GetParticleRandom3(particles.randomSeed[i], ParticleRandomOffset::kClampVelocity);
            const float lx = x.Evaluate(t, r.x), ly = y.Evaluate(t, r.y), lz = z.Evaluate(t, r.z);
            Vector3f v = velocity[i] + animated[i];
            if (convert)
                v = toModule.MultiplyVector3(v);
            // Each axis is clamped on its own, so the direction of motion can change, unlike the
            // clamp by magnitude below, which only shortens the vector.
            v = Vector3f(ClampedComponent(v.x, lx, dampen), ClampedComponent(v.y, ly, dampen),
                         ClampedComponent(v.z, lz, dampen));
            if (convert)
                v = toSimulation.MultiplyVector3(v);
            velocity[i] = v - animated[i];
        }
        return;
    }
    // A constant limit needs neither the age nor the draw.
    const bool constant = magnitude.minMaxState == kMMCScalar;
    for (size_t i = first; i < end; ++i)
    {
        float limit = magnitude.scalar;
        if (!constant)
        {
            const float t = NormalizedAge(particles, i);
            const float r = GetParticleRandom(particles.randomSeed[i], ParticleRandomOffset::kClampVelocity);
            limit = EvaluateInParticleLoop(magnitude, t, r);
        }
        const Vector3f v = velocity[i] + animated[i];
        const float speed = Magnitude(v);
        // Avoids dividing by a speed of about zero. The total then becomes exactly zero, and
        // velocity is left as the negative of the animated part.
        const Vector3f direction = speed > 1e-5f ? v / speed : Vector3f(0.0f, 0.0f, 0.0f);
        velocity[i] = direction * ClampedSize(speed, limit, dampen) - animated[i];
    }
}
