// The engine's matrix products and vertex-stream transform beside glm and Eigen, plus a memcpy and a
// loop of ordinary 16-byte copies of the same bytes as the memory-bandwidth references for the long
// stream.
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Simd.h"
#include "Runtime/Foundation/Math/VectorKernels.h"

#include <Eigen/Dense>
#include <benchmark/benchmark.h>
#include <glm/glm.hpp>

#include <cstring>
#include <random>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/RandomFloats.h"

namespace
{
constexpr int kMatrices = 1024;

template <class T> std::vector<T> RandomMatrices(int count, unsigned seed)
{
    static_assert(sizeof(T) == 16 * sizeof(float));
    return RandomBlocks<T>(size_t(count), seed);
}

// 4x4 product: out[i] = a[i] x b[i] one call at a time over 1024 pairs (stays in L1/L2).
void Product4x4_Kavra(benchmark::State& state)
{
    auto a = RandomMatrices<Matrix4x4f>(kMatrices, 1), b = RandomMatrices<Matrix4x4f>(kMatrices, 2);
    std::vector<Matrix4x4f> out(kMatrices);
    for (auto _ : state)
    {
        for (int i = 0; i < kMatrices; ++i)
            MultiplyMatrix4x4(a[i], b[i], out[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrices);
}

void Product4x4_Glm(benchmark::State& state)
{
    auto a = RandomMatrices<glm::mat4>(kMatrices, 1), b = RandomMatrices<glm::mat4>(kMatrices, 2);
    std::vector<glm::mat4> out(kMatrices);
    for (auto _ : state)
    {
        for (int i = 0; i < kMatrices; ++i)
            out[i] = a[i] * b[i];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrices);
}

void Product4x4_Eigen(benchmark::State& state)
{
    auto a = RandomMatrices<Eigen::Matrix4f>(kMatrices, 1), b = RandomMatrices<Eigen::Matrix4f>(kMatrices, 2);
    std::vector<Eigen::Matrix4f> out(kMatrices);
    for (auto _ : state)
    {
        for (int i = 0; i < kMatrices; ++i)
            out[i].noalias() = a[i] * b[i];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrices);
}

// Matrix arrays as the skinned-mesh renderer uses them: out[i] = m x a[i] x b[i], in place over a.
void MatrixArrays_Kavra(benchmark::State& state)
{
    const int count = int(state.range(0));
    auto a = RandomMatrices<Matrix4x4f>(count, 3), b = RandomMatrices<Matrix4x4f>(count, 4);
    const Matrix4x4f m = RandomMatrices<Matrix4x4f>(1, 5)[0];
    std::vector<Matrix4x4f> out(count);
    for (auto _ : state)
    {
        MultiplyMatrixArrays(m, a.data(), b.data(), out.data(), count);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void MatrixArrays_Glm(benchmark::State& state)
{
    const int count = int(state.range(0));
    auto a = RandomMatrices<glm::mat4>(count, 3), b = RandomMatrices<glm::mat4>(count, 4);
    const glm::mat4 m = RandomMatrices<glm::mat4>(1, 5)[0];
    std::vector<glm::mat4> out(count);
    for (auto _ : state)
    {
        for (int i = 0; i < count; ++i)
            out[i] = m * a[i] * b[i];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void MatrixArrays_Eigen(benchmark::State& state)
{
    const int count = int(state.range(0));
    auto a = RandomMatrices<Eigen::Matrix4f>(count, 3), b = RandomMatrices<Eigen::Matrix4f>(count, 4);
    const Eigen::Matrix4f m = RandomMatrices<Eigen::Matrix4f>(1, 5)[0];
    std::vector<Eigen::Matrix4f> out(count);
    for (auto _ : state)
    {
        for (int i = 0; i < count; ++i)
            out[i].noalias() = (m * a[i]) * b[i];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// Vertex-stream transform. range(0) is the channel set: 0 positions (12 bytes in and out), 1 positions
// and normals (24 bytes in and out); range(1) the vertex count: 1M, and 16M, whose 384 MiB or more of input
// and output leave any cache a machine reports (virtual machines report up to 256 MiB of last level).
int StreamStride(const benchmark::State& state)
{
    return state.range(0) == 0 ? 12 : 24;
}
int StreamVertices(const benchmark::State& state)
{
    return int(state.range(1));
}

void SetStreamCounters(benchmark::State& state)
{
    // Bytes read plus bytes written.
    state.SetBytesProcessed(state.iterations() * int64_t(StreamVertices(state)) * StreamStride(state) * 2);
    state.SetItemsProcessed(state.iterations() * int64_t(StreamVertices(state)));
}

void VertexStream_Memcpy(benchmark::State& state)
{
    const int stride = StreamStride(state);
    const int vertexCount = StreamVertices(state);
    const std::vector<float> in = RandomFloats(size_t(vertexCount) * stride / 4, 6);
    std::vector<float> out(in.size());
    for (auto _ : state)
    {
        std::memcpy(out.data(), in.data(), in.size() * sizeof(float));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    SetStreamCounters(state);
}

// The same bytes copied by a loop of ordinary (cached) 16-byte loads and stores: what a transform that
// writes its output through the cache could at best approach. Kept a loop: the compiler must not turn
// it into a memcpy call, which switches to streaming stores on large sizes.
__attribute__((optimize("no-tree-loop-distribute-patterns"))) void
CopyWithVectorStores(const float* in, float* out, size_t count)
{
    for (size_t i = 0; i + 4 <= count; i += 4)
        simd::Store4(out + i, simd::Load4(in + i));
}

void VertexStream_CopyLoop(benchmark::State& state)
{
    const int stride = StreamStride(state);
    const int vertexCount = StreamVertices(state);
    const std::vector<float> in = RandomFloats(size_t(vertexCount) * stride / 4, 6);
    std::vector<float> out(in.size());
    for (auto _ : state)
    {
        CopyWithVectorStores(in.data(), out.data(), in.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    SetStreamCounters(state);
}

void VertexStream_Kavra(benchmark::State& state)
{
    const int set = int(state.range(0));
    const int stride = StreamStride(state);
    const int vertexCount = StreamVertices(state);
    const std::vector<float> in = RandomFloats(size_t(vertexCount) * stride / 4, 6);
    std::vector<float> out(in.size());
    const Matrix4x4f m = RandomMatrices<Matrix4x4f>(1, 7)[0];
    const VertexStreamTransformKernel kernel = VertexStreamTransformKernels[set][0];
    for (auto _ : state)
    {
        kernel(in.data(), in.data() + in.size(), nullptr, m, out.data(), stride, nullptr);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    SetStreamCounters(state);
}

// The position-only kernel with streaming stores forced on, whatever the last-level cache size the
// system reports (the default switches them on only above it).
void VertexStream_KavraStreaming(benchmark::State& state)
{
    const size_t previous = SetVertexStreamStreamingThreshold(0);
    VertexStream_Kavra(state);
    SetVertexStreamStreamingThreshold(previous);
}

void VertexStream_Glm(benchmark::State& state)
{
    const bool normals = state.range(0) != 0;
    const int floats = StreamStride(state) / 4;
    const int vertexCount = StreamVertices(state);
    const std::vector<float> in = RandomFloats(size_t(vertexCount) * floats, 6);
    std::vector<float> out(in.size());
    const glm::mat4 m = RandomMatrices<glm::mat4>(1, 7)[0];
    const glm::mat3 m3(m);
    for (auto _ : state)
    {
        const float* s = in.data();
        float* o = out.data();
        for (int i = 0; i < vertexCount; ++i, s += floats, o += floats)
        {
            const glm::vec4 p = m * glm::vec4(s[0], s[1], s[2], 1.0f);
            o[0] = p.x;
            o[1] = p.y;
            o[2] = p.z;
            if (normals)
            {
                const glm::vec3 n = m3 * glm::vec3(s[3], s[4], s[5]);
                o[3] = n.x;
                o[4] = n.y;
                o[5] = n.z;
            }
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    SetStreamCounters(state);
}

// One pass over the stream, vertex by vertex, with Eigen's fixed-size products (a whole-stream product
// followed by the translation would write the output twice, and the normals would take a third pass).
void VertexStream_Eigen(benchmark::State& state)
{
    const bool normals = state.range(0) != 0;
    const int floats = StreamStride(state) / 4;
    const int vertexCount = StreamVertices(state);
    const std::vector<float> in = RandomFloats(size_t(vertexCount) * floats, 6);
    std::vector<float> out(in.size());
    const Eigen::Matrix4f m = RandomMatrices<Eigen::Matrix4f>(1, 7)[0];
    const Eigen::Matrix3f r = m.topLeftCorner<3, 3>();
    const Eigen::Vector3f t = m.topRightCorner<3, 1>();
    for (auto _ : state)
    {
        const float* s = in.data();
        float* o = out.data();
        for (int i = 0; i < vertexCount; ++i, s += floats, o += floats)
        {
            Eigen::Map<Eigen::Vector3f> position(o);
            position = r * Eigen::Map<const Eigen::Vector3f>(s) + t;
            if (normals)
            {
                Eigen::Map<Eigen::Vector3f> normal(o + 3);
                normal = r * Eigen::Map<const Eigen::Vector3f>(s + 3);
            }
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    SetStreamCounters(state);
}
} // namespace

BENCHMARK(Product4x4_Kavra);
BENCHMARK(Product4x4_Glm);
BENCHMARK(Product4x4_Eigen);
BENCHMARK(MatrixArrays_Kavra)->Arg(64)->Arg(4096);
BENCHMARK(MatrixArrays_Glm)->Arg(64)->Arg(4096);
BENCHMARK(MatrixArrays_Eigen)->Arg(64)->Arg(4096);
#define KAVRA_STREAM_ARGS ArgsProduct({{0, 1}, {1 << 20, 1 << 24}})->Unit(benchmark::kMicrosecond)
BENCHMARK(VertexStream_Memcpy)->KAVRA_STREAM_ARGS;
BENCHMARK(VertexStream_CopyLoop)->KAVRA_STREAM_ARGS;
BENCHMARK(VertexStream_Kavra)->KAVRA_STREAM_ARGS;
BENCHMARK(VertexStream_KavraStreaming)->ArgsProduct({{0}, {1 << 20, 1 << 24}})->Unit(benchmark::kMicrosecond);
BENCHMARK(VertexStream_Glm)->KAVRA_STREAM_ARGS;
BENCHMARK(VertexStream_Eigen)->KAVRA_STREAM_ARGS;

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"Product4x4_Kavra", "Product4x4_Glm"},
                                 {"Product4x4_Kavra", "Product4x4_Eigen"},
                                 {"MatrixArrays_Kavra", "MatrixArrays_Glm"},
                                 {"MatrixArrays_Kavra", "MatrixArrays_Eigen"},
                                 {"VertexStream_Kavra", "VertexStream_Memcpy"},
                                 {"VertexStream_Kavra", "VertexStream_CopyLoop"},
                                 {"VertexStream_KavraStreaming", "VertexStream_CopyLoop"},
                                 {"VertexStream_Kavra", "VertexStream_Glm"},
                                 {"VertexStream_Kavra", "VertexStream_Eigen"})
