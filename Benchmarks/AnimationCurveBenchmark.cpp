// Forward playback of a float curve: 1M samples moving forward across 16 keys, evaluated through the
// segment cache, with the cache invalidated before every sample (key search and coefficient set-up each
// time), and through the uncached Hermite form. Reported as ns per sample.
//
// Curves of 2, 16 and 256 keys at sequential times (cache hits) and at random times, each beside a peer:
// std::upper_bound over the key times and an inline Hermite of the segment. Goals: sequential <= 0.8x the
// peer, random <= 1.25x. One curve of 16 keys through the registered internal call
// "KavraEngine.AnimationCurve::Evaluate", as a managed curve calls it, beside the direct call: <= 2x.
#include "Runtime/Foundation/Curves/AnimationCurve.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/RandomFloats.h"
#include "Benchmarks/KavraEngineStart.h"
#include "Managed/KavraEngine/Math/AnimationCurve.h"
#include "Managed/KavraEngine/Math/Keyframe.h"
#include "Platform/Vantor/VantorInternalCalls.h"

namespace
{
constexpr int kSamples = 1000000;
constexpr int kKeys = 16;
constexpr float kDuration = 10.0f;

// A curve of n keys over [0, kDuration], values and slopes of a sine.
std::vector<Keyframe> SineKeys(int n)
{
    std::vector<Keyframe> keys;
    for (int i = 0; i < n; ++i)
    {
        const float time = kDuration * float(i) / float(n - 1);
        Keyframe key(time, std::sin(time));
        key.inSlope = key.outSlope = std::cos(time);
        keys.push_back(key);
    }
    return keys;
}

AnimationCurve EngineCurve(int n)
{
    const std::vector<Keyframe> keys = SineKeys(n);
    AnimationCurve curve;
    curve.SetKeys(keys.data(), keys.size());
    return curve;
}

AnimationCurve MakeCurve()
{
    return EngineCurve(kKeys);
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

// The peer: the key times searched with std::upper_bound, then the segment's Hermite, held at the ends.
struct PeerCurve
{
    explicit PeerCurve(const std::vector<Keyframe>& k) : keys(k)
    {
        for (const Keyframe& key : keys)
            times.push_back(key.time);
    }
    float Evaluate(float t) const
    {
        if (!(t > times.front()))
            return keys.front().value;
        if (t >= times.back())
            return keys.back().value;
        const size_t right = size_t(std::upper_bound(times.begin(), times.end(), t) - times.begin());
        const Keyframe& a = keys[right - 1];
        const Keyframe& b = keys[right];
        const float dx = b.time - a.time;
        const float s = (t - a.time) / dx;
        const float s2 = s * s;
        const float s3 = s2 * s;
        return a.value * (2.0f * s3 - 3.0f * s2 + 1.0f) + dx * a.outSlope * (s3 - 2.0f * s2 + s) +
               dx * b.inSlope * (s3 - s2) + b.value * (3.0f * s2 - 2.0f * s3);
    }
    std::vector<Keyframe> keys;
    std::vector<float> times;
};

std::vector<float> SequentialTimes()
{
    std::vector<float> times(kSamples);
    for (int i = 0; i < kSamples; ++i)
        times[size_t(i)] = float(i) * (kDuration / float(kSamples));
    return times;
}

std::vector<float> RandomTimes()
{
    std::vector<float> times = RandomFloats(kSamples, 119);
    for (float& t : times)
        t = (t + 1.0f) * 0.5f * kDuration;
    return times;
}

template <class Curve>
void EvaluateAll(benchmark::State& state, Curve& curve, const std::vector<float>& times)
{
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (float t : times)
            sum += curve.Evaluate(t);
        benchmark::DoNotOptimize(sum);
    }
    SetPerSample(state);
}

void BM_SequentialCurve(benchmark::State& state)
{
    AnimationCurve curve = EngineCurve(int(state.range(0)));
    EvaluateAll(state, curve, SequentialTimes());
}
void BM_SequentialPeer(benchmark::State& state)
{
    PeerCurve curve(SineKeys(int(state.range(0))));
    EvaluateAll(state, curve, SequentialTimes());
}
void BM_RandomCurve(benchmark::State& state)
{
    AnimationCurve curve = EngineCurve(int(state.range(0)));
    EvaluateAll(state, curve, RandomTimes());
}
void BM_RandomPeer(benchmark::State& state)
{
    PeerCurve curve(SineKeys(int(state.range(0))));
    EvaluateAll(state, curve, RandomTimes());
}
// Engine and peer alternate, so that a slower stretch of the machine falls on both.
BENCHMARK(BM_SequentialCurve)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SequentialPeer)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SequentialCurve)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SequentialPeer)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SequentialCurve)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SequentialPeer)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomCurve)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomPeer)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomCurve)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomPeer)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomCurve)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomPeer)->Arg(256)->Unit(benchmark::kMillisecond);

// A managed curve made by the registered "Init", evaluated through the registered "Evaluate" with the
// function resolved once, as the managed wrapper's slot holds it.
struct ManagedCurve
{
    using EvaluateFn = float (*)(ScriptingObjectPtr, float);
    using InitFn = void (*)(ScriptingObjectPtr, ScriptingArrayPtr);

    explicit ManagedCurve(int n)
    {
        StartKavraEngineOnce();
        const std::vector<Keyframe> keys = SineKeys(n);
        ScriptingArrayPtr array = ScriptingArrayNew(vantor::ClassOf<kavraengine::Keyframe>(), 16, n);
        std::memcpy(ScriptingArrayElementAddress(array, 0, 16), keys.data(), keys.size() * sizeof(Keyframe));
        object = ScriptingObjectNew(vantor::ClassOf<kavraengine::AnimationCurve>());
        handle = ScriptingGCHandleNew(object);
        vantor::InternalCall<InitFn>(vantor::ResolveInternalCall(
            "KavraEngine.AnimationCurve::Init(KavraEngine.Keyframe[])"))(object, array);
        evaluate = vantor::InternalCall<EvaluateFn>(
            vantor::ResolveInternalCall("KavraEngine.AnimationCurve::Evaluate(System.Single)"));
    }
    ~ManagedCurve() { ScriptingGCHandleFree(handle); }
    float Evaluate(float t) const { return evaluate(object, t); }

    ScriptingObjectPtr object;
    uint64_t handle;
    vantor::InternalCall<EvaluateFn> evaluate{nullptr};
};

void BM_InternalCallEvaluate(benchmark::State& state)
{
    ManagedCurve curve(16);
    EvaluateAll(state, curve, SequentialTimes());
}
// The same native curve the managed one holds, evaluated by the direct C++ call.
void BM_DirectEvaluate(benchmark::State& state)
{
    ManagedCurve managed(16);
    AnimationCurve& curve =
        *static_cast<AnimationCurve*>(static_cast<kavraengine::AnimationCurve*>(managed.object)->m_Ptr);
    EvaluateAll(state, curve, SequentialTimes());
}
BENCHMARK(BM_InternalCallEvaluate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectEvaluate)->Unit(benchmark::kMillisecond);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_SequentialCurve", "BM_SequentialPeer", "<= 0.8"},
                                 {"BM_RandomCurve", "BM_RandomPeer", "<= 1.25"},
                                 {"BM_InternalCallEvaluate", "BM_DirectEvaluate", "<= 2"});
