// Strips of a 100,352-triangle grid mesh (and the same triangles in shuffled
// order) through the engine's TriangleStripBuilder and meshoptimizer's
// meshopt_stripify. Reports milliseconds per conversion and indices per
// triangle of the single joined strip (lower is better; a list takes 3).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include <cstdint>
#include <meshoptimizer.h>
#include <random>
#include <vector>

#include "Runtime/Foundation/GfxSupport/TriangleStripBuilder.h"

#include "Benchmarks/BenchmarkRatios.h"

namespace
{
const uint32_t kCells = 224; // 2 * 224 * 224 = 100,352 triangles

struct Mesh
{
    std::vector<uint32_t> indices;
    uint32_t vertexCount;
};

Mesh MakeMesh(bool shuffled)
{
    Mesh mesh;
    const uint32_t row = kCells + 1;
    mesh.vertexCount = row * row;
    std::vector<std::array<uint32_t, 3>> triangles;
    for (uint32_t y = 0; y < kCells; ++y)
        for (uint32_t x = 0; x < kCells; ++x)
        {
            const uint32_t a = y * row + x, b = a + 1, c = a + row, d = c + 1;
            triangles.push_back({a, b, c});
            triangles.push_back({c, b, d});
        }
    if (shuffled)
    {
        std::mt19937 random(12345);
        std::shuffle(triangles.begin(), triangles.end(), random);
    }
    for (const auto& t : triangles)
        mesh.indices.insert(mesh.indices.end(), t.begin(), t.end());
    return mesh;
}

const Mesh& GetMesh(bool shuffled)
{
    static const Mesh grid = MakeMesh(false);
    static const Mesh shuffledGrid = MakeMesh(true);
    return shuffled ? shuffledGrid : grid;
}

void BM_KavraTriangleStripBuilder(benchmark::State& state)
{
    const Mesh& mesh = GetMesh(state.range(0) != 0);
    const uint32_t faces = static_cast<uint32_t>(mesh.indices.size() / 3);
    uint32_t length = 0;
    for (auto _ : state)
    {
        TriangleStripBuilder builder;
        if (!builder.Init(faces, mesh.indices.data(), nullptr))
        {
            state.SkipWithError("Init failed");
            break;
        }
        TriangleStripResult result;
        builder.Compute(result);
        length = result.stripLengths[0];
        benchmark::DoNotOptimize(result.stripVertices);
    }
    state.counters["triangles"] = faces;
    state.counters["indices_per_triangle"] = static_cast<double>(length) / faces;
}

void BM_MeshoptStripify(benchmark::State& state)
{
    // Its scratch memory comes from the C library, not from the engine's operator new.
    meshopt_setAllocator(&std::malloc, &std::free);
    const Mesh& mesh = GetMesh(state.range(0) != 0);
    const size_t faces = mesh.indices.size() / 3;
    std::vector<uint32_t> strip(meshopt_stripifyBound(mesh.indices.size()));
    size_t length = 0;
    for (auto _ : state)
    {
        // Restart index 0: joins with degenerate triangles, like the engine's strip.
        length =
            meshopt_stripify(strip.data(), mesh.indices.data(), mesh.indices.size(), mesh.vertexCount, 0u);
        benchmark::DoNotOptimize(strip.data());
    }
    state.counters["triangles"] = static_cast<double>(faces);
    state.counters["indices_per_triangle"] = static_cast<double>(length) / static_cast<double>(faces);
}
} // namespace

// Argument: 0 grid order, 1 shuffled triangles.
BENCHMARK(BM_KavraTriangleStripBuilder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshoptStripify)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_KavraTriangleStripBuilder", "BM_MeshoptStripify"})
