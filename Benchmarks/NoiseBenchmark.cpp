// PerlinNoise2D over a 1024 x 1024 grid (0.037 units apart, about 38 cells a side) beside stb_perlin's
// three-dimensional noise at z = 0 on the same points, without wrapping. Goal: at most 1.2 times the peer.

#include "Benchmarks/BenchmarkRatios.h"

#include <stb_perlin.h>

#include "Runtime/Graphics/PerlinNoise.h"

namespace
{
constexpr int kGridSize = 1024;
constexpr float kSpacing = 0.037f;

void BM_PerlinNoise2DGrid(benchmark::State& state)
{
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int j = 0; j < kGridSize; ++j)
            for (int i = 0; i < kGridSize; ++i)
                sum += PerlinNoise2D(float(i) * kSpacing, float(j) * kSpacing);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kGridSize * kGridSize);
}

void BM_StbPerlinNoise3Grid(benchmark::State& state)
{
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int j = 0; j < kGridSize; ++j)
            for (int i = 0; i < kGridSize; ++i)
                sum += stb_perlin_noise3(float(i) * kSpacing, float(j) * kSpacing, 0.0f, 0, 0, 0);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kGridSize * kGridSize);
}
} // namespace

BENCHMARK(BM_PerlinNoise2DGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StbPerlinNoise3Grid)->Unit(benchmark::kMillisecond);

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_PerlinNoise2DGrid", "BM_StbPerlinNoise3Grid", "<= 1.2"});
