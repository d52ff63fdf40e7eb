// Compressed meshes and bit packing beside meshoptimizer and memcpy:
// - ExpandCompressedMesh of a 50,000-vertex mesh (positions, normals, UVs, skin; level 1) in MB/s of
//   vertex output (64 bytes a vertex) beside meshopt_decodeVertexBuffer of the same 64-byte vertices
//   (encoded in the set-up) and a memcpy of the raw arrays (goal: at least a third of meshoptimizer's
//   rate, i.e. a time ratio of at most 3);
// - UnpackFloatBits at 10, 16 and 20 bits over 1M items beside a memcpy of the packed bytes;
// - UnpackQuaternionBits of 1M quaternions beside meshopt_decodeFilterQuat of 1M quaternions encoded at
//   10 bits (decoded in place again every iteration: its cost does not depend on the values); goal: a time
//   ratio of at most 3.
//
// Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true for interleaved medians.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include <meshoptimizer.h>

#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshCompression.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"

#include "Benchmarks/BenchmarkRatios.h"

namespace
{
// One pass over the mesh yields 50,000 x 64 = 3,200,000 bytes, the figure that the mesh benchmarks
// multiply by their iteration count.
const uint32_t kVertices = 50000;
// The size must agree with the offsets 0, 12, 24 and 32 that GetSource writes at. meshoptimizer's
// vertex codec also needs a multiple of 4 that is no larger than 256.
const size_t kVertexBytes = 64; // position 12, normal 12, UV 8, skin 32
const int kItems = 1 << 20;

// The lambda runs on the first call and later calls fall straight through, so repetitions don't
// register the classes twice. It has to run before a Mesh is created by class ID.
void StartMeshes()
{
    static const bool s_Started = [] {
        objectmodeltest::StartObjectModel();
        RegisterGraphicsClasses();
        RunClassRegisterCallbacks();
        return true;
    }();
    (void)s_Started;
}

// Holds the vertices twice: separate arrays for the Mesh setters, and one packed block for
// meshoptimizer and memcpy, so that the three benchmarks work on equal data.
struct Source
{
    std::vector<Vector3f> positions, normals;
    std::vector<Vector2f> uvs;
    std::vector<BoneInfluence> skin;
    std::vector<uint8_t> interleaved; // the same vertices, 64 bytes each
};

// Built on the first call and then shared by reference. Callers fetch it before their timed loop,
// which keeps the generation out of the measurement.
const Source& GetSource()
{
    static const Source source = [] {
        Source s;
        for (uint32_t i = 0; i < kVertices; ++i)
        {
            const float a = float(i) * 0.001f;
            s.positions.push_back(Vector3f(std::sin(a) * 10.0f, std::cos(a * 3.0f) * 5.0f, a));
            // The squared length is sin² + 0.36 cos² + 0.64, which lies between 1.0 and 1.64, so
            // the division below can't meet a zero length.
            const Vector3f n(std::sin(a * 7.0f), std::cos(a * 7.0f) * 0.6f, 0.8f);
            s.normals.push_back(n / std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z));
            // Both coordinates wrap into [0, 1). Vertex 1500 has a of about 1.5 and so gets about
            // (0.5, 0.75).
            s.uvs.push_back(Vector2f(std::fmod(a, 1.0f), std::fmod(a * 0.5f, 1.0f)));
            BoneInfluence b;
            b.weight[0] = 0.6f;
            b.weight[1] = 0.4f;
            // Neighbouring vertices share a bone and the indices wrap at 30: vertex 29 uses bones
            // 29 and 0. The two weights add up to 1.
            b.boneIndex[0] = int32_t(i % 30);
            b.boneIndex[1] = int32_t((i + 1) % 30);
            s.skin.push_back(b);
        }
        s.interleaved.resize(size_t(kVertices) * kVertexBytes);
        for (uint32_t i = 0; i < kVertices; ++i)
        {
            uint8_t* v = &s.interleaved[size_t(i) * kVertexBytes];
            // The raw copies rely on the in-memory layout of these types. 12 + 12 + 8 + 32 fills
            // the 64 bytes without a gap, so a change to one type's size needs new offsets here
            // and a new kVertexBytes.
            std::memcpy(v, &s.positions[i], 12);
            std::memcpy(v + 12, &s.normals[i], 12);
            std::memcpy(v + 24, &s.uvs[i], 8);
            std::memcpy(v + 32, &s.skin[i], 32);
        }
        return s;
    }();
    return source;
}

// Compresses once in the set-up, then expands back into the mesh that the data came from, so each
// iteration rewrites the same vertices.
void ExpandCompressedMeshBench(benchmark::State& state)
{
    StartMeshes();
    const Source& s = GetSource();
    auto* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->SetVertices(s.positions.data(), s.positions.size());
    mesh->SetNormals(s.normals.data(), s.normals.size());
    mesh->SetUv(0, s.uvs.data(), s.uvs.size());
    mesh->SetBoneWeights(s.skin.data(), s.skin.size());
    CompressedMesh compressed;
    BuildCompressedMesh(compressed, *mesh, 1);
    for (auto _ : state)
    {
        if (!ExpandCompressedMesh(compressed, *mesh))
            state.SkipWithError("expand failed");
        // Making the data pointer escape and then clobbering memory forces the compiler to treat
        // the written vertices as observed. Otherwise it could drop or move stores whose results
        // are never read.
        benchmark::DoNotOptimize(mesh->GetVertexData().GetDataPtr());
        benchmark::ClobberMemory();
    }
    // The rate counts expanded output, not compressed input, so it compares directly with the
    // decoder and memcpy below. The product needs 64 bits: it passes 2^32 after 1,342 iterations.
    state.SetBytesProcessed(int64_t(state.iterations()) * kVertices * int64_t(kVertexBytes));
    DestroySingleObject(mesh);
}
// The registered name leaves out the "Bench" suffix, and the ratio list at the end refers to this
// name rather than to the function.
BENCHMARK(ExpandCompressedMeshBench)->Name("ExpandCompressedMesh")->Unit(benchmark::kMicrosecond);

void MeshoptDecodeVertexBuffer(benchmark::State& state)
{
    const Source& s = GetSource();
    // The bound is the worst-case encoded size, so the encoder can't run out of room.
    std::vector<uint8_t> encoded(meshopt_encodeVertexBufferBound(kVertices, kVertexBytes));
    // The argument is evaluated before the resize takes effect: the encoder writes into the full
    // bound, then the vector shrinks to the bytes really used. The decoder must be given that
    // exact size.
    encoded.resize(meshopt_encodeVertexBuffer(encoded.data(), encoded.size(), s.interleaved.data(), kVertices,
                                              kVertexBytes));
    std::vector<uint8_t> out(s.interleaved.size());
    for (auto _ : state)
    {
        // The decoder returns 0 on success and a non-zero code for malformed input.
        if (meshopt_decodeVertexBuffer(out.data(), kVertices, kVertexBytes, encoded.data(), encoded.size()) != 0)
            state.SkipWithError("decode failed");
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kVertices * int64_t(kVertexBytes));
    // A plain counter, not averaged over iterations; set it against the 3,200,000 raw bytes to see
    // the compression.
    state.counters["encodedBytes"] = double(encoded.size());
}
BENCHMARK(MeshoptDecodeVertexBuffer)->Unit(benchmark::kMicrosecond);

void MemcpyRawVertices(benchmark::State& state)
{
    const Source& s = GetSource();
    std::vector<uint8_t> out(s.interleaved.size());
    for (auto _ : state)
    {
        std::memcpy(out.data(), s.interleaved.data(), out.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}
BENCHMARK(MemcpyRawVertices)->Unit(benchmark::kMicrosecond);

// One shared set of 1,048,576 floats between -100 and 100, so that the unpacking and its memcpy
// peer pack identical input.
const std::vector<float>& FloatItems()
{
    static const std::vector<float> items = [] {
        std::vector<float> v(kItems);
        for (int i = 0; i < kItems; ++i)
            v[size_t(i)] = std::sin(float(i) * 0.01f) * 100.0f;
        return v;
    }();
    return items;
}

void UnpackFloatBitsBench(benchmark::State& state)
{
    PackedFloatBits packed;
    // The values lie 4 bytes apart. The bit width comes from the registered Arg, which Google
    // Benchmark also appends to the name, as in "UnpackFloatBits/10".
    PackFloatBits(packed, FloatItems().data(), 1, 4, kItems, int(state.range(0)), false);
    std::vector<float> out(kItems);
    for (auto _ : state)
    {
        UnpackFloatBits(packed, out.data(), 1, 4, 0, -1);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kItems * 4);
}
BENCHMARK(UnpackFloatBitsBench)->Name("UnpackFloatBits")->Arg(10)->Arg(16)->Arg(20)->Unit(benchmark::kMicrosecond);

// Packs again with the same settings so that the copy has the same size as the unpacker's input.
// At 10 bits the items take 1,310,720 bytes of payload, at 20 bits twice that.
void MemcpyPackedBits(benchmark::State& state)
{
    PackedFloatBits packed;
    PackFloatBits(packed, FloatItems().data(), 1, 4, kItems, int(state.range(0)), false);
    std::vector<uint8_t> out(packed.m_Data.size());
    for (auto _ : state)
    {
        std::memcpy(out.data(), packed.m_Data.data(), out.size());
        benchmark::ClobberMemory();
    }
    // Counts the 4,194,304 bytes of unpacked floats, not the smaller packed size that is copied,
    // so the rate has the same basis as UnpackFloatBits.
    state.SetBytesProcessed(int64_t(state.iterations()) * kItems * 4);
}
BENCHMARK(MemcpyPackedBits)->Arg(10)->Arg(16)->Arg(20)->Unit(benchmark::kMicrosecond);

const std::vector<Quaternionf>& Quaternions()
{
    static const std::vector<Quaternionf> items = [] {
        std::vector<Quaternionf> v(kItems);
        for (int i = 0; i < kItems; ++i)
        {
            const float a = float(i) * 0.001f;
            v[size_t(i)] = Quaternionf(std::sin(a) * 0.5f, std::cos(a) * 0.5f, 0.5f, 0.5f);
        }
        return v;
    }();
    return items;
}

void UnpackQuaternionBitsBench(benchmark::State& state)
{
    PackedQuaternionBits packed;
    PackQuaternionBits(packed, Quaternions().data(), kItems);
    std::vector<Quaternionf> out(kItems);
    for (auto _ : state)
    {
        UnpackQuaternionBits(packed, out.data());
        benchmark::ClobberMemory();
    }
    // Items rather than bytes, because the two quaternion decoders write different element sizes.
    state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
}
BENCHMARK(UnpackQuaternionBitsBench)->Name("UnpackQuaternionBits")->Unit(benchmark::kMicrosecond);

void MeshoptDecodeFilterQuat(benchmark::State& state)
{
    std::vector<int16_t> encoded(size_t(kItems) * 4);
    // The 8 is the stride in bytes of four int16_t, and the 10 is the bit count. Passing the
    // address of the first x treats the vector as one flat float array, so Quaternionf must stay
    // four contiguous floats.
    meshopt_encodeFilterQuat(encoded.data(), kItems, 8, 10, &Quaternions()[0].x);
    for (auto _ : state)
    {
        meshopt_decodeFilterQuat(encoded.data(), kItems, 8);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
}
BENCHMARK(MeshoptDecodeFilterQuat)->Unit(benchmark::kMicrosecond);
} // namespace

// The strings must match the registered names. Two pairs carry a limit of 3; the memcpy pairs have
// none.
KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"ExpandCompressedMesh", "MeshoptDecodeVertexBuffer", "<= 3"},
                                 {"ExpandCompressedMesh", "MemcpyRawVertices"},
                                 {"UnpackFloatBits", "MemcpyPackedBits"},
                                 {"UnpackQuaternionBits", "MeshoptDecodeFilterQuat", "<= 3"})
