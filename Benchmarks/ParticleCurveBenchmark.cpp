// Per-particle curve and colour evaluation as the module loops run it: 1M particles at random normalised
// ages with random blends.
//
// MinMaxCurve::Evaluate of a three-key curve on its optimised path (two cubics split at the middle key,
// the minimum and maximum forms blended) beside an inline evaluation of the same coefficients: goal
// <= 1.2x. The same curve through the AnimationCurve path (not optimised) is listed beside the inline
// form for scale. MinMaxGradient::Evaluate of a four-key gradient on its optimised form with the packed
// 32-bit blend beside glm's mix on vec4 colours of the same keys: goal <= 1.5x.
#include <benchmark/benchmark.h>

#include <glm/glm.hpp>

#include <cstdint>
#include <random>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/MinMaxGradient.h"

namespace
{
// With a million particles per iteration, a time printed in milliseconds reads directly as
// nanoseconds per particle: 3 ms means 3 ns each.
constexpr int kParticles = 1000000;

// The fixed seed gives every benchmark in the process the same ages, blends and bytes, so a ratio
// between two of them compares work on identical input.
struct Inputs
{
    std::vector<float> ages, blends;
    std::vector<uint32_t> bytes;
    // One generator feeds the three arrays in turn, so adding, removing or reordering a draw
    // changes the values that come after it.
    Inputs()
    {
        std::mt19937 random(1234);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int i = 0; i < kParticles; ++i)
        {
            ages.push_back(unit(random));
            blends.push_back(unit(random));
            // The mask keeps the low eight bits, so the gradient's blend is a whole number from 0
            // to 255 instead of a float.
            bytes.push_back(random() & 0xFFu);
        }
    }
};

// The arrays are built on the first call. Each benchmark calls this before its timed loop, which
// keeps the three million draws out of the measurement.
const Inputs& Data()
{
    static const Inputs inputs;
    return inputs;
}

// The two curves have their middle keys at different times, 0.4 and 0.6, so an age between them
// falls in the second segment of one curve and the first segment of the other. An evaluator
// therefore has to choose the segment separately for each curve.
MinMaxCurve ThreeKeyCurve(bool optimised)
{
    MinMaxCurve curve;
    curve.minMaxState = kMMCTwoCurves;
    curve.scalar = 2.0f;
    Keyframe max[3] = {Keyframe(0.0f, 0.0f), Keyframe(0.4f, 1.0f), Keyframe(1.0f, 0.25f)};
    Keyframe min[3] = {Keyframe(0.0f, 0.0f), Keyframe(0.6f, 0.5f), Keyframe(1.0f, 0.0f)};
    max[0].outSlope = 3.0f;
    max[2].inSlope = -1.0f;
    min[1].inSlope = min[1].outSlope = 0.2f;
    curve.maxCurve.Assign(max, 3);
    curve.minCurve.Assign(min, 3);
    curve.BuildOptimized();
    // The optimised form is built in both cases and only the flag is cleared afterwards, so both
    // variants hold the same keys, slopes and scalar and differ only in the path Evaluate takes.
    if (!optimised)
        curve.isOptimized = false;
    return curve;
}

void RunMinMaxCurve(benchmark::State& state, bool optimised)
{
    MinMaxCurve curve = ThreeKeyCurve(optimised);
    const Inputs& in = Data();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < kParticles; ++i)
            sum += curve.Evaluate(in.ages[size_t(i)], in.blends[size_t(i)]);
        // The sum is handed to the benchmark library so that the compiler must produce it and
        // can't drop the evaluations as unused.
        benchmark::DoNotOptimize(sum);
    }
}

void BM_OptimizedMinMaxCurve(benchmark::State& state)
{
    RunMinMaxCurve(state, true);
}
BENCHMARK(BM_OptimizedMinMaxCurve)->Unit(benchmark::kMillisecond);

void BM_AnimationCurveMinMaxCurve(benchmark::State& state)
{
    RunMinMaxCurve(state, false);
}
BENCHMARK(BM_AnimationCurveMinMaxCurve)->Unit(benchmark::kMillisecond);

// The same two pairs of cubics, written out inline.
void BM_InlineCubics(benchmark::State& state)
{
    // The curve serves only as the source of coefficients. They are copied to local arrays before
    // timing, so the loop measures plain arithmetic on the numbers the optimised path was built
    // with.
    const MinMaxCurve curve = ThreeKeyCurve(true);
    float max[2][4], min[2][4];
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < 4; ++k)
        {
            max[s][k] = curve.polyMax.segments[s][k];
            min[s][k] = curve.polyMin.segments[s][k];
        }
    const float maxSplit = curve.polyMax.splitTime, minSplit = curve.polyMin.splitTime;
    const Inputs& in = Data();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < kParticles; ++i)
        {
            const float t = in.ages[size_t(i)], r = in.blends[size_t(i)];
            // Each second cubic takes the time since its split, not the age itself. At t = 0.5 the
            // maximum curve uses its second cubic with x = 0.5 - 0.4 = 0.1, while the minimum
            // curve is still in its first with y = 0.5. An age equal to the split belongs to the
            // first cubic.
            const float* a = t <= maxSplit ? max[0] : max[1];
            const float x = t <= maxSplit ? t : t - maxSplit;
            const float* b = t <= minSplit ? min[0] : min[1];
            const float y = t <= minSplit ? t : t - minSplit;
            // Coefficients run from the cube down to the constant: a[0]x^3 + a[1]x^2 + a[2]x +
            // a[3], nested to save multiplications.
            const float high = a[3] + x * (a[2] + x * (x * a[0] + a[1]));
            const float low = b[3] + y * (b[2] + y * (y * b[0] + b[1]));
            // A blend of 0 gives the minimum curve and 1 gives the maximum.
            sum += (1.0f - r) * low + r * high;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_InlineCubics)->Unit(benchmark::kMillisecond);

const ColorRGBA32 kKeys[4] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 200, 0, 200), ColorRGBA32(0, 80, 255, 120),
                              ColorRGBA32(20, 20, 20, 0)};
// Key times are 16-bit fractions of 65535, so 16000 is about 0.244 and 40000 about 0.610. They
// must rise strictly, because the glm loop divides by the gap between neighbours.
const uint16_t kKeyTimes[4] = {0, 16000, 40000, 65535};

MinMaxGradient FourKeyGradient()
{
    MinMaxGradient gradient;
    gradient.minMaxState = kMMGGradient;
    Gradient& g = gradient.maxGradient;
    g.m_NumColorKeys = g.m_NumAlphaKeys = 4;
    for (int k = 0; k < 4; ++k)
    {
        g.key[k] = kKeys[k];
        // Colour and alpha keys share their times, which lets the glm loop treat each key as one
        // vec4 and find a single segment for all four channels.
        g.ctime[k] = g.atime[k] = kKeyTimes[k];
    }
    return gradient;
}

void BM_MinMaxGradientLerp32(benchmark::State& state)
{
    const MinMaxGradient gradient = FourKeyGradient();
    OptimizedGradient max, min;
    // Both optimised forms are prepared once, outside the timed loop, and then passed to each
    // Evaluate call.
    gradient.BuildOptimized(max, min);
    const Inputs& in = Data();
    for (auto _ : state)
    {
        // The packed colours are added as plain integers. The sum wraps round, which is well
        // defined for unsigned values, and serves only to keep the results in use.
        uint32_t sum = 0;
        for (int i = 0; i < kParticles; ++i)
            sum += gradient.Evaluate(in.ages[size_t(i)], in.bytes[size_t(i)], max, min).GetPacked();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_MinMaxGradientLerp32)->Unit(benchmark::kMillisecond);

void BM_GlmMixVec4(benchmark::State& state)
{
    glm::vec4 colors[4];
    float times[4];
    for (int k = 0; k < 4; ++k)
    {
        colors[k] = glm::vec4(kKeys[k].r, kKeys[k].g, kKeys[k].b, kKeys[k].a) / 255.0f;
        times[k] = float(kKeyTimes[k]) / 65535.0f;
    }
    const Inputs& in = Data();
    for (auto _ : state)
    {
        glm::vec4 sum(0.0f);
        for (int i = 0; i < kParticles; ++i)
        {
            const float t = in.ages[size_t(i)];
            int k = 0;
            // The scan stops at k = 2 so that k + 1 stays within the four keys. For t = 0.5 it
            // passes 0.244, stops before 0.610 with k = 1, and f becomes 0.256 / 0.366, about
            // 0.70.
            while (k < 2 && times[k + 1] < t)
                ++k;
            const float f = (t - times[k]) / (times[k + 1] - times[k]);
            sum += glm::mix(colors[k], colors[k + 1], f);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_GlmMixVec4)->Unit(benchmark::kMillisecond);
} // namespace

// Benchmarks are named here by strings, so the compiler won't notice when a function is renamed
// and its entry is not. The entry without a goal is there for comparison only.
KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_OptimizedMinMaxCurve", "BM_InlineCubics", "<= 1.2"},
                                 {"BM_AnimationCurveMinMaxCurve", "BM_InlineCubics"},
                                 {"BM_MinMaxGradientLerp32", "BM_GlmMixVec4", "<= 1.5"})
