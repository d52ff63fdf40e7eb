// The rebuild of one canvas: BuildCanvasBatches over 2000 quad records in 50 materials, laid out in rows
// where neighbours overlap, beside a plain loop that transforms the same 8000 vertices into a vertex array
// (the memory-bound limit of writing the geometry). Both report items (vertices) per second.
// Goal: the rebuild within 3x of the loop.

#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/CameraEngineStart.h"
#include "Benchmarks/UIVertexLoop.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/UI/CanvasBatching.h"

namespace
{
constexpr int kRecords = 2000;
constexpr int kMaterials = 50;
constexpr int kVertices = kRecords * 4;

struct Canvas
{
    std::vector<UIVertex> vertices;
    std::vector<UI::CanvasRenderRecord> records;
    Canvas()
    {
        static NullGfxDevice s_Device;
        SetGfxDevice(&s_Device);
        StartCameraEngineOnce();
        vertices.resize(kVertices);
        records.resize(kRecords);
        for (int i = 0; i < kRecords; ++i)
        {
            // Rows of 40 quads of 12 units at a pitch of 10: each overlaps its neighbours.
            const float x = float(i % 40) * 10.0f;
            const float y = float(i / 40) * 10.0f;
            const Vector3f corners[4] = {Vector3f(0, 0, 0), Vector3f(0, 12, 0), Vector3f(12, 12, 0),
                                         Vector3f(12, 0, 0)};
            for (int c = 0; c < 4; ++c)
            {
                UIVertex& v = vertices[size_t(i) * 4 + size_t(c)];
                v.position = corners[c];
                v.normal = Vector3f(0, 0, -1);
                v.color = ColorRGBA32(255, 255, 255, 255);
                v.uv0 = Vector2f(float(c & 1), float(c >> 1));
                v.tangent = Vector4f(1, 0, 0, -1);
            }
            UI::CanvasRenderRecord& record = records[size_t(i)];
            record.material = 1000 + i % kMaterials;
            record.order = i;
            record.matrix.SetTranslate(Vector3f(x, y, 0));
            record.rect = Rectf{x, y, 12, 12};
            record.vertices = &vertices[size_t(i) * 4];
            record.vertexCount = 4;
        }
    }
};

Canvas& GetCanvas()
{
    static Canvas s_Canvas;
    return s_Canvas;
}

void BM_BuildCanvasBatches(benchmark::State& state)
{
    Canvas& canvas = GetCanvas();
    UI::CanvasBatchedMeshes meshes;
    for (auto _ : state)
    {
        UI::BuildCanvasBatches(canvas.records.data(), kRecords, meshes, 1.0f);
        benchmark::ClobberMemory();
    }
    UI::ClearCanvasBatchedMeshes(meshes);
    state.SetItemsProcessed(state.iterations() * kVertices);
}

// Each record's matrix over its vertices into a vertex array of the same layout.
void BM_PlainTransformLoop(benchmark::State& state)
{
    Canvas& canvas = GetCanvas();
    std::vector<UIVertex> out(kVertices);
    for (auto _ : state)
    {
        UIVertex* dst = out.data();
        for (const UI::CanvasRenderRecord& record : canvas.records)
            dst = TransformUIVertices(record.matrix, record.vertices, record.vertexCount, dst);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
} // namespace

BENCHMARK(BM_BuildCanvasBatches)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainTransformLoop)->Unit(benchmark::kMicrosecond);

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_BuildCanvasBatches", "BM_PlainTransformLoop", "<= 3"});
