// What the size, rotation, colour and texture-sheet modules do to particles. The rotation modules add to
// the stored rotational speed during the simulation step; the others work at render time on the
// renderer's own copies of the colours and sizes and never change the store.

#include <algorithm>
#include <cmath>

#include "Runtime/Particles/ParticleModules.h"

namespace
{
// The normalised age of particle i: 0 at birth, 1 at death.
inline float AgeOf(const ParticleStorage& particles, size_t i)
{
    // The lifetime field counts down: started at 4 with 3 left gives (4 - 3) / 4 = 0.25. The start
    // lifetime must not be 0, as it is the divisor.
    const float start = particles.startLifetime[i];
    return (start - particles.lifetime[i]) / start;
}

inline float SpeedOf(const ParticleStorage& particles, size_t i)
{
    // Both velocities are summed before the length is taken, so motion from the animated part
    // counts towards the speed curves too.
    return Magnitude(particles.velocity[i] + particles.animatedVelocity[i]);
}

// The time on a curve of speed within range: the range mapped onto 0..1, clamped (NaN reads as 0).
struct SpeedMapping
{
    explicit SpeedMapping(const Vector2f& range)
    {
        // A range of 2..6 gives scale 0.25 and offset -0.5, so speed 3 maps to 0.25 and speed 8
        // clamps to 1. Equal ends at or above 0 make the scale infinite and the mapped value NaN,
        // which reads as 0.
        scale = 1.0f / (range.y - range.x);
        offset = -range.x * scale;
    }
    float operator()(float speed) const
    {
        const float x = speed * scale + offset;
        return x > 0.0f ? std::min(x, 1.0f) : 0.0f;
    }
    float scale, offset;
};

// A size factor: never negative, and NaN counts as 0.
inline float NonNegative(float value)
{
    return value > 0.0f ? value : 0.0f;
}

// The whole of a gradient per particle at time timeOf(i), blended by the particle's byte of offset.
template <class TimeOf>
void MultiplyByGradient(const MinMaxGradient& gradient, const ParticleStorage& particles, ColorRGBA32* colors,
                        size_t first, size_t end, int32_t offset, TimeOf timeOf)
{
    // Built once per call and shared by the whole range, since only the time and the blend byte
    // differ between particles.
    OptimizedGradient max, min;
    gradient.BuildOptimized(max, min);
    for (size_t i = first; i < end; ++i)
    {
        const uint32_t r8 = GetParticleRandomByte(particles.randomSeed[i], offset);
        colors[i] = MultiplyColor(colors[i], gradient.Evaluate(timeOf(i), r8, max, min));
    }
}
} // namespace

void RotationModule::Update(const ParticleMainSettings&, const ParticleSystemRuntime&,
                            ParticleStorage& particles, size_t first, size_t end)
{
    if (!particles.usesRotationalSpeed)
        return;
    for (size_t i = first; i < end; ++i)
    {
        const float r =
            GetParticleRandom(particles.randomSeed[i], ParticleRandomOffset::kRotationOverLifetime);
        // Adds a speed rather than an angle, so no step length appears here. It accumulates on
        // whatever the field already holds, which lets several modules contribute in one step.
        particles.rotationalSpeed[i] += EvaluateInParticleLoop(curve, AgeOf(particles, i), r);
    }
}

void RotationModule::UpdateProcedural(const ParticleMainSettings&, const ParticleSystemRuntime&,
                                      ParticleStorage& particles)
{
    const size_t n = particles.Count();
    auto advance = [&](const auto& max, const auto& min)
    {
        for (size_t i = 0; i < n; ++i)
        {
            const float r =
                GetParticleRandom(particles.randomSeed[i], ParticleRandomOffset::kRotationOverLifetime);
            const float t = AgeOf(particles, i);
            // The integral is over normalised age, so the start lifetime turns it into seconds: a
            // constant speed of 3 over a lifetime of 4 at age 0.5 gives 4 * 1.5 = 6, the same as 3
            // for 2 seconds. This is the whole turn since birth, not one step's, so rotation must
            // hold its starting value on entry.
            particles.rotation[i] += particles.startLifetime[i] *
                                     ((1.0f - r) * min.EvaluateIntegrated(t) + r * max.EvaluateIntegrated(t));
        }
    };
    if (curve.isOptimized)
    {
        // Copies, because Integrate overwrites the coefficients and the module's own curves are
        // needed unconverted for later calls.
        OptimizedPolynomialCurve max = curve.polyMax, min = curve.polyMin;
        max.Integrate();
        min.Integrate();
        advance(max, min);
        return;
    }
    // Curves without the small form are rebuilt as full polynomials on each call.
    PolynomialCurve max, min;
    BuildPolynomialCurvePair(curve, max, min);
    max.Integrate();
    min.Integrate();
    advance(max, min);
}

void RotationBySpeedModule::Update(const ParticleMainSettings&, const ParticleSystemRuntime&,
                                   ParticleStorage& particles, size_t first, size_t end)
{
    if (!particles.usesRotationalSpeed)
        return;
    const SpeedMapping map(range);
    for (size_t i = first; i < end; ++i)
    {
        const float r = GetParticleRandom(particles.randomSeed[i], ParticleRandomOffset::kRotationBySpeed);
        particles.rotationalSpeed[i] += EvaluateInParticleLoop(curve, map(SpeedOf(particles, i)), r);
    }
}

void SizeModule::Update(const ParticleStorage& particles, float* sizes, size_t first, size_t end)
{
    for (size_t i = first; i < end; ++i)
    {
        const float r = GetParticleRandom(particles.randomSeed[i], ParticleRandomOffset::kSizeOverLifetime);
        // Multiplies in place, so size modules combine with one another; sizes uses the same index
        // as the store.
        sizes[i] *= NonNegative(EvaluateInParticleLoop(curve, AgeOf(particles, i), r));
    }
}

void SizeBySpeedModule::Update(const ParticleStorage& particles, float* sizes, size_t first, size_t end)
{
    const SpeedMapping map(range);
    for (size_t i = first; i < end; ++i)
    {
        const float r = GetParticleRandom(particles.randomSeed[i], ParticleRandomOffset::kSizeBySpeed);
        sizes[i] *= NonNegative(EvaluateInParticleLoop(curve, map(SpeedOf(particles, i)), r));
    }
}

void ColorModule::Update(const ParticleStorage& particles, ColorRGBA32* colors, size_t first, size_t end)
{
    MultiplyByGradient(gradient, particles, colors, first, end, ParticleRandomOffset::kColorOverLifetime,
                       [&](size_t i) { return AgeOf(particles, i); });
}

void ColorBySpeedModule::Update(const ParticleStorage& particles, ColorRGBA32* colors, size_t first,
                                size_t end)
{
    const SpeedMapping map(range);
    MultiplyByGradient(gradient, particles, colors, first, end, ParticleRandomOffset::kColorBySpeed,
                       [&](size_t i) { return map(SpeedOf(particles, i)); });
}

void UVModule::Update(const ParticleStorage& particles, float* positions, size_t first, size_t end)
{
    // Reduces to 1 / tilesY. On a 4 x 4 sheet it is 0.25, and row index 2 starts at 0.25 * floor(4
    // * 0.5) = 0.5.
    const float rowHeight = 1.0f / float(tilesX * tilesY) * float(tilesX);
    const float fixedStart = rowHeight * std::floor(float(tilesY) * (rowHeight * float(rowIndex)));
    for (size_t i = first; i < end; ++i)
    {
        const uint32_t seed = particles.randomSeed[i];
        const float frame = frameOverTime.Evaluate(
            AgeOf(particles, i), GetParticleRandom(seed, ParticleRandomOffset::kTextureSheetFrame));
        const float f = cycles * frame;
        // Keeps the fraction within the current cycle: 3 cycles at frame 0.5 give 1.5, hence 0.5.
        // A whole number wraps to the first frame.
        const float u = f - std::floor(f);
        if (animationType != 1)
        {
            positions[i] = u;
            continue;
        }
        if (!randomRow)
        {
            // Moves from the row's start to its end, as a fraction of the whole sheet: for the row
            // starting at 0.5, u = 0.5 gives 0.625.
            positions[i] = (fixedStart + rowHeight) * u + fixedStart * (1.0f - u);
            continue;
        }
        const float q = GetParticleRandom(seed, ParticleRandomOffset::kTextureSheetRow);
        // The clamp matters when the random value is 1, which would otherwise pick a row past the
        // last. The seed fixes the choice, so a particle stays on its row.
        const float row = std::min(std::floor(float(tilesY) * q), float(tilesY - 1));
        const float start = rowHeight * row;
        positions[i] = (1.0f - u) * start + u * (start + rowHeight);
    }
}
