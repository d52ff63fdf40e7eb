// BuildLineStrip of a 10,000-point polyline seen by a rotated camera, in seconds per point, beside a plain loop
// writing the same number of 24-byte vertices (each point's position twice, a colour and uvs) into the same
// buffer: the cost of the camera transform, side vector and colour blend over the bare stores (report only).
//
// Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true for interleaved medians.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Graphics/LineStrip.h"

namespace
{
constexpr int kPoints = 10000;

const std::vector<Vector3f>& GetPoints()
{
    static const std::vector<Vector3f> s_Points = []
    {
        std::vector<Vector3f> points;
        for (int i = 0; i < kPoints; ++i)
        {
            const float t = float(i) * 0.01f;
            points.emplace_back(std::cos(t) * 10.0f, std::sin(t * 0.5f) * 3.0f, 20.0f + std::sin(t) * 10.0f);
        }
        return points;
    }();
    return s_Points;
}

void PointCounter(benchmark::State& state)
{
    // Seconds per point (printed with its unit prefix, e.g. "22.9n").
    state.counters["per_point"] = benchmark::Counter(double(kPoints), benchmark::Counter::kIsIterationInvariantRate |
                                                                          benchmark::Counter::kInvert);
}

void BM_BuildLineStrip(benchmark::State& state)
{
    const std::vector<Vector3f>& points = GetPoints();
    std::vector<LineStripVertex> vertices(points.size() * 2);
    MinMaxBox bounds;
    LineStripParameters parameters;
    parameters.vertexOutput = vertices.data();
    parameters.boundsOutput = &bounds;
    parameters.startColor = ColorRGBA32(255, 0, 0, 255);
    parameters.endColor = ColorRGBA32(0, 0, 255, 0);
    parameters.startWidth = 0.5f;
    parameters.endWidth = 0.1f;
    parameters.cameraMatrix.SetTRS(Vector3f(1, 2, 3), EulerToQuaternion(Vector3f(0.1f, 0.3f, 0.0f)),
                                   Vector3f(1, 1, -1));
    for (auto _ : state)
    {
        BuildLineStrip(parameters, points.data(), int(points.size()));
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
    PointCounter(state);
}

void BM_PlainVertexLoop(benchmark::State& state)
{
    const std::vector<Vector3f>& points = GetPoints();
    std::vector<LineStripVertex> vertices(points.size() * 2);
    for (auto _ : state)
    {
        LineStripVertex* out = vertices.data();
        const float step = 1.0f / float(kPoints - 1);
        for (int i = 0; i < kPoints; ++i)
        {
            const float t = float(i) * step;
            out[0] = {points[size_t(i)], 0xFF0000FFu, t, 1.0f};
            out[1] = {points[size_t(i)], 0xFF0000FFu, t, 0.0f};
            out += 2;
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
    PointCounter(state);
}
} // namespace

BENCHMARK(BM_BuildLineStrip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainVertexLoop)->Unit(benchmark::kMicrosecond);

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_BuildLineStrip", "BM_PlainVertexLoop"})
