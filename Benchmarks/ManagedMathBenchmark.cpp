// The managed Vector3 operations and Mathf.SmoothTowards over 10^6 items beside glm and Eigen, all built
// with the same flags (no fused multiply-add, no fast-math). The goal is within about 1.2x of glm.
#include "Managed/KavraEngine/Math/Mathf.h"
#include "Managed/KavraEngine/Math/Vector3.h"

#include <Eigen/Dense>
#include <benchmark/benchmark.h>
#include <glm/glm.hpp>

#include <cmath>
#include <random>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"

namespace
{
using kavraengine::Mathf;
using kavraengine::Vector3;

constexpr size_t kItems = 1000000;

// The table is made once and shared. mt19937 with a fixed seed gives the same sequence each run,
// so the libraries work on the same numbers.
const std::vector<float>& Floats()
{
    static const std::vector<float> values = []
    {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> dist(-10.0f, 10.0f);
        std::vector<float> v(kItems * 6);
        for (float& f : v)
            f = dist(rng);
        return v;
    }();
    return values;
}

// Item i takes three floats from offset + 3 * i. With offset 3, item 0 is floats 3, 4 and 5, the
// same triple as item 1 at offset 0, so a second operand is the first one shifted by an item. The
// highest index read is then 3 + 3 * 999999 + 2 = 3000002, within the 6000000 floats. V needs a
// default constructor, because the vector is sized before it is filled, and one from three floats.
template <class V> std::vector<V> Vectors(size_t offset)
{
    const std::vector<float>& f = Floats();
    std::vector<V> out(kItems);
    for (size_t i = 0; i < kItems; ++i)
        out[i] = V(f[offset + 3 * i], f[offset + 3 * i + 1], f[offset + 3 * i + 2]);
    return out;
}

// Kavra's Vector3 is an aggregate without a constructor; a small adapter keeps the templates shared.
struct KavraVector
{
    Vector3 v;
    KavraVector() = default;
    KavraVector(float x, float y, float z) : v{x, y, z} {}
};

// out[i] = op(a[i], b[i]) over the items, the result written to memory each pass.
template <class V, class Out, class Op> void RunBinary(benchmark::State& state, Op op)
{
    // The operands and the output are allocated before the loop, so the timing covers the
    // arithmetic and the memory traffic only.
    const auto a = Vectors<V>(0), b = Vectors<V>(3);
    std::vector<Out> out(kItems);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kItems; ++i)
            out[i] = op(a[i], b[i]);
        // Together these two make the stored results count as observed; without them the compiler
        // could drop the stores, and the work with them.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

// The sum of op(a[i], b[i]) over the items.
template <class V, class Op> void RunSum(benchmark::State& state, Op op)
{
    const auto a = Vectors<V>(0), b = Vectors<V>(3);
    for (auto _ : state)
    {
        // The additions run in index order, and without fast-math the compiler may not regroup
        // them. This serial chain of float adds is therefore part of the time of each library.
        float sum = 0.0f;
        for (size_t i = 0; i < kItems; ++i)
            sum += op(a[i], b[i]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

void Vector3Add_Kavra(benchmark::State& state)
{
    // Only the inputs use the adapter; the output array holds plain Vector3 values.
    RunBinary<KavraVector, Vector3>(state, [](const KavraVector& a, const KavraVector& b)
                                    { return Vector3::Add(a.v, b.v); });
}
void Vector3Add_Glm(benchmark::State& state)
{
    RunBinary<glm::vec3, glm::vec3>(state, [](const glm::vec3& a, const glm::vec3& b) { return a + b; });
}
void Vector3Add_Eigen(benchmark::State& state)
{
    // The stated return type makes the lambda yield a finished vector. Left to deduction it would
    // return Eigen's lazy sum expression, and the work would move out of op.
    RunBinary<Eigen::Vector3f, Eigen::Vector3f>(
        state, [](const Eigen::Vector3f& a, const Eigen::Vector3f& b) -> Eigen::Vector3f { return a + b; });
}

void Vector3Dot_Kavra(benchmark::State& state)
{
    RunSum<KavraVector>(state,
                        [](const KavraVector& a, const KavraVector& b) { return Vector3::Dot(a.v, b.v); });
}
void Vector3Dot_Glm(benchmark::State& state)
{
    RunSum<glm::vec3>(state, [](const glm::vec3& a, const glm::vec3& b) { return glm::dot(a, b); });
}
void Vector3Dot_Eigen(benchmark::State& state)
{
    RunSum<Eigen::Vector3f>(state,
                            [](const Eigen::Vector3f& a, const Eigen::Vector3f& b) { return a.dot(b); });
}

// The second operand is unused: one pass over the first vectors.
void Vector3Normalize_Kavra(benchmark::State& state)
{
    RunBinary<KavraVector, Vector3>(state, [](const KavraVector& a, const KavraVector&)
                                    { return Vector3::NormalizeVector(a.v); });
}
void Vector3Normalize_Glm(benchmark::State& state)
{
    RunBinary<glm::vec3, glm::vec3>(state,
                                    [](const glm::vec3& a, const glm::vec3&) { return glm::normalize(a); });
}
void Vector3Normalize_Eigen(benchmark::State& state)
{
    // normalized() tests the squared length before dividing and leaves a zero vector as it is,
    // while glm::normalize has no such test, so the two do slightly different work.
    RunBinary<Eigen::Vector3f, Eigen::Vector3f>(
        state,
        [](const Eigen::Vector3f& a, const Eigen::Vector3f&) -> Eigen::Vector3f { return a.normalized(); });
}

void Vector3Lerp_Kavra(benchmark::State& state)
{
    // 0.375 is 3/8, exact in binary, and lies between 0 and 1, so the three libraries get the same
    // weight with no rounding of the constant.
    RunBinary<KavraVector, Vector3>(state, [](const KavraVector& a, const KavraVector& b)
                                    { return Vector3::Lerp(a.v, b.v, 0.375f); });
}
void Vector3Lerp_Glm(benchmark::State& state)
{
    RunBinary<glm::vec3, glm::vec3>(state, [](const glm::vec3& a, const glm::vec3& b)
                                    { return glm::mix(a, b, 0.375f); });
}
void Vector3Lerp_Eigen(benchmark::State& state)
{
    // The interpolation is written out here: from 2 to 10 it gives 2 + 8 * 0.375 = 5.
    RunBinary<Eigen::Vector3f, Eigen::Vector3f>(
        state,
        [](const Eigen::Vector3f& a, const Eigen::Vector3f& b) -> Eigen::Vector3f
        { return a + (b - a) * 0.375f; });
}

// SmoothTowards has no library peer: the same steps written out on glm scalars, one velocity per item.
template <class Step> void RunSmoothing(benchmark::State& state, Step step)
{
    // The state carries over from pass to pass: current and velocity are updated in place, so
    // later passes work on values that have already moved towards the target 1. Each run of the
    // benchmark starts again from fresh copies with zero velocity. The speed limit allows a change
    // of 100 * 0.3 = 30, more than the largest starting distance of 11, so the clamp does not bite
    // at the start.
    const std::vector<float>& f = Floats();
    std::vector<float> current(f.begin(), f.begin() + kItems);
    std::vector<float> velocity(kItems, 0.0f);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kItems; ++i)
            current[i] = step(current[i], 1.0f, velocity[i], 0.3f, 100.0f, 0.016f);
        benchmark::DoNotOptimize(current.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

void SmoothTowards_Kavra(benchmark::State& state)
{
    // Step is deduced from the function's address, which needs SmoothTowards to have a single
    // overload. The written version is passed as a function pointer too, so both are called the
    // same way.
    RunSmoothing(state, &Mathf::SmoothTowards);
}

// One step of a damped spring towards target; velocity is read and written back, so the caller
// must keep it between steps. From 0 to 1 at rest, with smoothTime 0.3 and deltaTime 0.016, omega
// is 6.667, x 0.1067 and factor 0.899; the result is about 0.0052 and the velocity about 0.639.
float SmoothTowardsWritten(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                           float deltaTime)
{
    // Keeps the division below from dividing by zero: a smoothTime of 0 becomes 0.0001 and omega
    // 20000.
    smoothTime = glm::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // The polynomial stands in for e^x, so factor is close to e^-x: at x = 0.1067 it divides by
    // 1.1124, where e^x is 1.1126. A deltaTime of 0 gives a factor of 1 and leaves the position
    // unchanged.
    const float factor = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float maxChange = maxSpeed * smoothTime;
    const float change = glm::clamp(current - target, -maxChange, maxChange);
    // temp needs the velocity from before this step, so it must be computed before the next line
    // overwrites velocity.
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * factor;
    float output = (current - change) + (change + temp) * factor;
    // True when the step passed the target: coming from below, both sides are true once output is
    // above it; coming from above, both are false once output is at or below it. The value then
    // lands exactly on target and stops, so it doesn't swing back.
    if ((target - current > 0.0f) == (output > target))
    {
        output = target;
        velocity = 0.0f;
    }
    return output;
}

void SmoothTowards_Glm(benchmark::State& state)
{
    RunSmoothing(state, &SmoothTowardsWritten);
}
} // namespace

// The function name becomes the benchmark's name, and the ratio table below refers to it as a
// string, so a rename must be made in both places.
BENCHMARK(Vector3Add_Kavra);
BENCHMARK(Vector3Add_Glm);
BENCHMARK(Vector3Add_Eigen);
BENCHMARK(Vector3Dot_Kavra);
BENCHMARK(Vector3Dot_Glm);
BENCHMARK(Vector3Dot_Eigen);
BENCHMARK(Vector3Normalize_Kavra);
BENCHMARK(Vector3Normalize_Glm);
BENCHMARK(Vector3Normalize_Eigen);
BENCHMARK(Vector3Lerp_Kavra);
BENCHMARK(Vector3Lerp_Glm);
BENCHMARK(Vector3Lerp_Eigen);
BENCHMARK(SmoothTowards_Kavra);
BENCHMARK(SmoothTowards_Glm);

KAVRA_BENCHMARK_MAIN_WITH_RATIOS(
    {"Vector3Add_Kavra", "Vector3Add_Glm"}, {"Vector3Add_Kavra", "Vector3Add_Eigen"},
    {"Vector3Dot_Kavra", "Vector3Dot_Glm"}, {"Vector3Dot_Kavra", "Vector3Dot_Eigen"},
    {"Vector3Normalize_Kavra", "Vector3Normalize_Glm"}, {"Vector3Normalize_Kavra", "Vector3Normalize_Eigen"},
    {"Vector3Lerp_Kavra", "Vector3Lerp_Glm"}, {"Vector3Lerp_Kavra", "Vector3Lerp_Eigen"},
    {"SmoothTowards_Kavra", "SmoothTowards_Glm"})
