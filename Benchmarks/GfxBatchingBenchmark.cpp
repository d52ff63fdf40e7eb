// Dynamic batching of 200 meshes of 300 vertices (position, normal, UV0) into a CPU streaming buffer,
// beside a plain loop that transforms and interleaves the same vertices with the same stream kernels.
// Goal: the device's path within 1.3x of the loop.
//
// Also the parameter buffer of a 16-vector, 4-matrix, 4-texture layout filled from a map-backed property
// sheet (PrepareValues), per call: the reference figure for the draw paths.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Foundation/Math/VectorKernels.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/Tests/MapPropertySheet.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"

namespace
{
// Two rows do the same work on equal scenes: one sends the meshes through the device's batching
// calls, the other runs a stream kernel and rebases the indices itself, so their times can be
// divided. The device is given a streaming buffer made of plain vectors, which keeps upload and
// drawing out of the figure. The remaining two rows fill one parameter buffer from property
// sheets, without and with patch recording. Scenes and buffers are built before the timed loops,
// and the passes reuse them.
const int kMeshes = 200;
const uint32_t kVertices = 300;
const uint32_t kIndices = 900;
const uint32_t kMask = 1u | 2u | 8u; // position, normal, UV0
// Three floats of position, three of normal and two of UV0 make 8 x 4 = 32 bytes. The channel
// offsets 0, 12 and 24 in Scene and the source step of the plain loop rest on this layout.
const uint32_t kStride = 32;

class CpuDynamicVBO : public DynamicVBO
{
public:
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    // The chunk is the vectors' own storage, so the pointers hold until a later call makes a
    // vector grow. Passes of equal size find the vectors already that long, so only the first one
    // allocates and zero-fills.
    bool GetChunk(uint32_t mask, uint32_t maxVertices, uint32_t maxIndices, int, void** outVertices,
                  void** outIndices) override
    {
        vertices.resize(size_t(maxVertices) * GetDefaultVertexStride(mask));
        indices.resize(maxIndices);
        *outVertices = vertices.data();
        *outIndices = indices.data();
        return true;
    }
    void ReleaseChunk(uint32_t, uint32_t) override {}
    void DrawChunk(uint32_t) override {}
};

class BenchDevice : public NullGfxDevice
{
public:
    CpuDynamicVBO dynamic;
    DynamicVBO& GetDynamicVBO() override { return dynamic; }
};

// data.data points into vertexBytes, so that vector must not change after the constructor, and a
// copied Scene would still point at the floats of the first.
struct Scene
{
    std::vector<float> vertexBytes;
    std::vector<uint16_t> indices;
    std::vector<Matrix4x4f> matrices;
    VertexBufferData data;
    Scene()
    {
        // Vertex 2, for example, gets position (2, 1, 1), normal (0, 1, 0) and UV0 (0.02, 0.5).
        for (uint32_t i = 0; i < kVertices; ++i)
            vertexBytes.insert(vertexBytes.end(), {float(i), 0.5f * i, 1.0f, 0, 1, 0, 0.01f * i, 0.5f});
        // The values run from 0 to 299 three times over and stay relative to the mesh, so whoever
        // joins the meshes has to add each one's first vertex.
        for (uint32_t i = 0; i < kIndices; ++i)
            indices.push_back(uint16_t(i % kVertices));
        for (int m = 0; m < kMeshes; ++m)
        {
            Matrix4x4f matrix = Matrix4x4f::Identity();
            matrix.SetPosition(Vector3f(float(m), 0, 0));
            matrices.push_back(matrix);
        }
        data.channels[0] = {0, 0, 0, 3};
        data.channels[1] = {0, 12, 0, 3};
        data.channels[3] = {0, 24, 0, 2};
        data.streams[0] = {kMask, 0, kStride};
        data.data = reinterpret_cast<const uint8_t*>(vertexBytes.data());
        data.dataSize = uint32_t(vertexBytes.size() * 4);
        data.vertexCount = kVertices;
    }
};

void BM_DynamicBatchMesh(benchmark::State& state)
{
    Scene scene;
    BenchDevice device;
    VertexChannelBindings channels;
    channels.Bind(0, 1);
    channels.Bind(1, 3);
    channels.Bind(3, 5);
    IndexBufferData indices;
    indices.indices = scene.indices.data();
    indices.count = int32_t(scene.indices.size());
    for (auto _ : state)
    {
        // 60000 vertices: within the 16-bit index range of one chunk.
        device.BeginDynamicBatching(channels, kMask, kMeshes * kVertices, kMeshes * kIndices, kPrimitiveTriangles);
        // The chunk was requested for the sum of all meshes, 60000 vertices and 180000 indices, so
        // this loop must not append more than that.
        for (int m = 0; m < kMeshes; ++m)
            device.DynamicBatchMesh(scene.matrices[size_t(m)], scene.data, 0, kVertices, indices, 0, kIndices);
        device.EndDynamicBatching(0);
        benchmark::DoNotOptimize(device.dynamic.vertices.data());
    }
}

void BM_PlainTransformLoop(benchmark::State& state)
{
    Scene scene;
    std::vector<uint8_t> vertices(size_t(kMeshes) * kVertices * kStride);
    std::vector<uint16_t> indices(size_t(kMeshes) * kIndices);
    for (auto _ : state)
    {
        uint8_t* out = vertices.data();
        uint16_t* outIndices = indices.data();
        for (int m = 0; m < kMeshes; ++m)
        {
            // Mesh 199 starts at 59700, so its highest index is 59700 + 299 = 59999 and the
            // narrowing to 16 bits loses nothing.
            const uint16_t base = uint16_t(m * kVertices);
            for (uint32_t i = 0; i < kIndices; ++i)
                *outIndices++ = uint16_t(scene.indices[i] + base);
            const uint8_t* src = scene.data.data;
            VertexStreamTransformKernels[1][2](src, src + kVertices * kStride, src + 24, scene.matrices[size_t(m)],
                                               out, int(kStride), nullptr);
            out += kVertices * kStride;
        }
        benchmark::DoNotOptimize(vertices.data());
    }
}

// sheet.global points at a member of the same object, so a ParameterScene has to stay where it was
// built.
struct ParameterScene
{
    GpuProgramParameters params;
    MapPropertySheet global;
    MapPropertySheet sheet;
    std::vector<uint8_t> buffer;
    ParameterScene()
    {
        sheet.global = &global;
        for (int i = 0; i < 16; ++i)
        {
            const std::string name = "_BenchVector" + std::to_string(i);
            params.AddVectorParam(i, 0, 4, name.c_str(), -1, nullptr);
            // A quarter of the values come from the global sheet, as shared values do.
            (i % 4 == 0 ? global : sheet).vectors[ShaderPropertyName::Init(name.c_str())] = Vector4f(float(i), 1, 2, 3);
        }
        for (int i = 0; i < 4; ++i)
        {
            const std::string name = "_BenchMatrix" + std::to_string(i);
            // Matrices take the indices 16 to 19, after the vectors' 0 to 15.
            params.AddMatrixParam(16 + i, 0, name.c_str(), 4, 4, -1, nullptr);
            sheet.arrays[ShaderPropertyName::Init(name.c_str())] = std::vector<float>(16, float(i));
        }
        for (int i = 0; i < 4; ++i)
        {
            const std::string name = "_BenchTexture" + std::to_string(i);
            params.AddTextureParam(i, -1, name.c_str(), 2, nullptr);
            sheet.SetTexture(ShaderPropertyName::Init(name.c_str()), TextureID(10 + i), 2);
        }
        buffer.resize(params.GetBufferSize());
        params.MakeReady();
    }
};

// The two null arguments leave out the patch record and the missing flag that
// BM_PrepareValuesRecording passes, so the gap between the two rows is the cost of recording.
void BM_PrepareValues(benchmark::State& state)
{
    ParameterScene scene;
    for (auto _ : state)
    {
        uint8_t* end = scene.params.PrepareValues(scene.sheet, scene.buffer.data(), scene.buffer.data(), nullptr,
                                                  nullptr);
        benchmark::DoNotOptimize(end);
        benchmark::ClobberMemory();
    }
}

// The recording form: the same values with their patches noted.
void BM_PrepareValuesRecording(benchmark::State& state)
{
    ParameterScene scene;
    GfxPatchInfo patches;
    for (auto _ : state)
    {
        // Each pass starts from an empty record, so notes from the pass before cannot pile up in
        // it.
        patches.Clear();
        bool missing = false;
        uint8_t* end = scene.params.PrepareValues(scene.sheet, scene.buffer.data(), scene.buffer.data(), &patches,
                                                  &missing);
        benchmark::DoNotOptimize(end);
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK(BM_DynamicBatchMesh)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainTransformLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrepareValues)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_PrepareValuesRecording)->Unit(benchmark::kNanosecond);

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_DynamicBatchMesh", "BM_PlainTransformLoop"});
