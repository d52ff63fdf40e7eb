// Forward playback of a float curve: 1M samples moving forward across 16 keys, evaluated through the
// segment cache, with the cache invalidated before every sample (key search and coefficient set-up each
// time), and through the uncached Hermite form. Reported as ns per sample.
#include "Runtime/Foundation/Curves/AnimationCurve.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr int kSamples = 1000000;
constexpr int kKeys = 16;
constexpr float kDuration = 10.0f;

AnimationCurve MakeCurve()
{
    AnimationCurve curve;
    for (int i = 0; i < kKeys; ++i)
    {
        const float time = kDuration * float(i) / float(kKeys - 1);
        Keyframe key(time, std::sin(time));
        key.inSlope = key.outSlope = std::cos(time);
        curve.AddKey(key);
    }
    return curve;
}

void SetPerSample(benchmark::State& state)
{
    // Seconds per sample, printed with its SI prefix ("4.5ns").
    state.counters["per_sample"] = benchmark::Counter(
        double(kSamples), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_EvaluateCached(benchmark::State& state)
{
    AnimationCurve curve = MakeCurve();
    const float step = kDuration / float(kSamples);
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < kSamples; ++i)
            sum += curve.Evaluate(float(i) * step);
        benchmark::DoNotOptimize(sum);
    }
    SetPerSample(state);
}
BENCHMARK(BM_EvaluateCached)->Unit(benchmark::kMillisecond);

void BM_EvaluateCacheInvalidatedEachSample(benchmark::State& state)
{
    AnimationCurve curve = MakeCurve();
    const float step = kDuration / float(kSamples);
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < kSamples; ++i)
        {
            curve.InvalidateCache();
            sum += curve.Evaluate(float(i) * step);
        }
        benchmark::DoNotOptimize(sum);
    }
    SetPerSample(state);
}
BENCHMARK(BM_EvaluateCacheInvalidatedEachSample)->Unit(benchmark::kMillisecond);

void BM_EvaluateUncached(benchmark::State& state)
{
    AnimationCurve curve = MakeCurve();
    const float step = kDuration / float(kSamples);
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < kSamples; ++i)
            sum += curve.EvaluateUncached(float(i) * step);
        benchmark::DoNotOptimize(sum);
    }
    SetPerSample(state);
}
BENCHMARK(BM_EvaluateUncached)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
