// PerlinNoise2D over a 1024 x 1024 grid (0.037 units apart, about 38 cells a side) beside stb_perlin's
// three-dimensional noise at z = 0 on the same points, without wrapping. Goal: at most 1.2 times the peer.
//
// The halo strip of 3000 halos per frame (BuildHaloVertices: culling, the near fade, 21 vertices each)
// beside a plain loop that moves each record into camera space and writes the same 21 vertices with no
// tests: the price of the checks over the bare vertex writes.

#include "Benchmarks/BenchmarkRatios.h"

#include <stb_perlin.h>

#include <vector>

#include "Runtime/Camera/Effects/HaloGeometry.h"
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
constexpr int kHaloCount = 3000;

// Halos spread over a 60 x 50 grid 8 to 40 units in front of a camera that looks down -z from the
// origin; every one drawn, about a tenth inside the near-fade band.
struct HaloScene
{
    HaloScene() : records(kHaloCount), vertices(size_t(kHaloCount) * kHaloVertexCount)
    {
        worldToCamera.SetIdentity();
        for (int i = 0; i < kHaloCount; ++i)
        {
            HaloRecord& r = records[size_t(i)];
            r.position = Vector3f(float(i % 60) - 30.0f, float(i / 60) - 25.0f, -8.0f - float(i % 33));
            r.color = ColorRGBA32(uint8_t(i), uint8_t(i * 3), uint8_t(i * 7), 255);
            r.size = i % 10 == 0 ? 5.0f : 2.0f;
            r.handle = i + 1;
            r.layerMask = 1;
        }
    }
    std::vector<HaloRecord> records;
    std::vector<HaloVertex> vertices;
    Matrix4x4f worldToCamera;
};

void BM_HaloStrip3000(benchmark::State& state)
{
    HaloScene scene;
    for (auto _ : state)
    {
        const int drawn = BuildHaloVertices(scene.records.data(), kHaloCount, scene.worldToCamera, ~0u,
                                            scene.vertices.data());
        benchmark::DoNotOptimize(drawn);
        benchmark::DoNotOptimize(scene.vertices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kHaloCount);
}

void BM_PlainHaloVertexLoop3000(benchmark::State& state)
{
    HaloScene scene;
    static const float kRing[9][4] = {{-1, 0, 0, 0.5f}, {-1, -1, 0, 0},  {0, -1, 0.5f, 0},
                                      {1, -1, 1, 0},    {1, 0, 1, 0.5f}, {1, 1, 1, 1},
                                      {0, 1, 0.5f, 1},  {-1, 1, 0, 1},   {-1, 0, 0, 0.5f}};
    for (auto _ : state)
    {
        HaloVertex* out = scene.vertices.data();
        for (const HaloRecord& r : scene.records)
        {
            const Vector3f p = scene.worldToCamera.MultiplyPoint3(r.position);
            const float s = r.size;
            const HaloVertex centre{Vector3f(p.x, p.y, p.z + 0.333f * s), r.color, Vector2f(0.5f, 0.5f)};
            *out++ = centre;
            *out++ = centre;
            for (const auto& k : kRing)
            {
                *out++ =
                    HaloVertex{Vector3f(p.x + k[0] * s, p.y + k[1] * s, p.z), r.color, Vector2f(k[2], k[3])};
                *out++ = centre;
            }
            *out++ = centre;
        }
        benchmark::DoNotOptimize(scene.vertices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kHaloCount);
}
} // namespace

BENCHMARK(BM_HaloStrip3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainHaloVertexLoop3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PerlinNoise2DGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StbPerlinNoise3Grid)->Unit(benchmark::kMillisecond);

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_PerlinNoise2DGrid", "BM_StbPerlinNoise3Grid", "<= 1.2"},
                                 {"BM_HaloStrip3000", "BM_PlainHaloVertexLoop3000"});
