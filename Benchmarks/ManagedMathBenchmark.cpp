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

void Vector3Add_Kavra(benchmark::State& state)
{
    const auto a = Vectors<KavraVector>(0), b = Vectors<KavraVector>(3);
    std::vector<Vector3> out(kItems);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kItems; ++i)
            out[i] = Vector3::Add(a[i].v, b[i].v);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

void Vector3Add_Glm(benchmark::State& state)
{
    const auto a = Vectors<glm::vec3>(0), b = Vectors<glm::vec3>(3);
    std::vector<glm::vec3> out(kItems);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kItems; ++i)
            out[i] = a[i] + b[i];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

void Vector3Add_Eigen(benchmark::State& state)
{
    const auto a = Vectors<Eigen::Vector3f>(0), b = Vectors<Eigen::Vector3f>(3);
    std::vector<Eigen::Vector3f> out(kItems);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kItems; ++i)
            out[i] = a[i] + b[i];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

void Vector3Dot_Kavra(benchmark::State& state)
{
    const auto a = Vectors<KavraVector>(0), b = Vectors<KavraVector>(3);
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (size_t i = 0; i < kItems; ++i)
            sum += Vector3::Dot(a[i].v, b[i].v);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

void Vector3Dot_Glm(benchmark::State& state)
{
    const auto a = Vectors<glm::vec3>(0), b = Vectors<glm::vec3>(3);
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (size_t i = 0; i < kItems; ++i)
            sum += glm::dot(a[i], b[i]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

void Vector3Dot_Eigen(benchmark::State& state)
{
    const auto a = Vectors<Eigen::Vector3f>(0), b = Vectors<Eigen::Vector3f>(3);
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (size_t i = 0; i < kItems; ++i)
            sum += a[i].dot(b[i]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

void Vector3Normalize_Kavra(benchmark::State& state)
{
    const auto a = Vectors<KavraVector>(0);
    std::vector<Vector3> out(kItems);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kItems; ++i)
            out[i] = Vector3::NormalizeVector(a[i].v);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

void Vector3Normalize_Glm(benchmark::State& state)
{
    const auto a = Vectors<glm::vec3>(0);
    std::vector<glm::vec3> out(kItems);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kItems; ++i)
            out[i] = glm::normalize(a[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

void Vector3Normalize_Eigen(benchmark::State& state)
{
    const auto a = Vectors<Eigen::Vector3f>(0);
    std::vector<Eigen::Vector3f> out(kItems);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kItems; ++i)
            out[i] = a[i].normalized();
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

void Vector3Lerp_Kavra(benchmark::State& state)
{
    const auto a = Vectors<KavraVector>(0), b = Vectors<KavraVector>(3);
    std::vector<Vector3> out(kItems);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kItems; ++i)
            out[i] = Vector3::Lerp(a[i].v, b[i].v, 0.375f);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

void Vector3Lerp_Glm(benchmark::State& state)
{
    const auto a = Vectors<glm::vec3>(0), b = Vectors<glm::vec3>(3);
    std::vector<glm::vec3> out(kItems);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kItems; ++i)
            out[i] = glm::mix(a[i], b[i], 0.375f);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

void Vector3Lerp_Eigen(benchmark::State& state)
{
    const auto a = Vectors<Eigen::Vector3f>(0), b = Vectors<Eigen::Vector3f>(3);
    std::vector<Eigen::Vector3f> out(kItems);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kItems; ++i)
            out[i] = a[i] + (b[i] - a[i]) * 0.375f;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

// SmoothTowards has no library peer: the same steps written out on glm scalars, one velocity per item.
void SmoothTowards_Kavra(benchmark::State& state)
{
    const std::vector<float>& f = Floats();
    std::vector<float> current(f.begin(), f.begin() + kItems);
    std::vector<float> velocity(kItems, 0.0f);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kItems; ++i)
            current[i] = Mathf::SmoothTowards(current[i], 1.0f, velocity[i], 0.3f, 100.0f, 0.016f);
        benchmark::DoNotOptimize(current.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

float SmoothTowardsWritten(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                           float deltaTime)
{
    smoothTime = glm::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float factor = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float maxChange = maxSpeed * smoothTime;
    const float change = glm::clamp(current - target, -maxChange, maxChange);
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * factor;
    float output = (current - change) + (change + temp) * factor;
    if ((target - current > 0.0f) == (output > target))
    {
        output = target;
        velocity = 0.0f;
    }
    return output;
}

void SmoothTowards_Glm(benchmark::State& state)
{
    const std::vector<float>& f = Floats();
    std::vector<float> current(f.begin(), f.begin() + kItems);
    std::vector<float> velocity(kItems, 0.0f);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kItems; ++i)
            current[i] = SmoothTowardsWritten(current[i], 1.0f, velocity[i], 0.3f, 100.0f, 0.016f);
        benchmark::DoNotOptimize(current.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
} // namespace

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
