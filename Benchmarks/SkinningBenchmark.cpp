// The static combine: 100 meshes of 1,024 vertices (positions, normals, tangents, UV0, colours; 1,922
// triangles each), each under its own rotation and translation, merged into combined meshes as the
// static batching utility does (two groups of 50, since one combined mesh holds at most 65,535
// vertices) beside a memcpy of the same vertex bytes into a block of the combined size:
// - CombineStaticVertices: the vertex combine of both groups (layout, transforms, normal matrices);
// - CombineStaticVerticesAndIndices: the same plus the index combine (one sub-mesh per source);
// - CombineMemcpyVertexBytes: the peer.
// Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true for interleaved medians.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Camera/Renderers/StaticBatching.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"

namespace
{
constexpr int kCombineMeshCount = 100;
constexpr int kCombineGroupSize = 50;
constexpr uint32_t kCombineGridSide = 32; // 32 x 32 = 1,024 vertices

struct CombineScene
{
    std::vector<Mesh*> meshes;
    std::vector<std::vector<MeshCombineEntry>> groups;
    Mesh* out[kCombineMeshCount / kCombineGroupSize] = {};
    size_t vertexBytes = 0;
};

Mesh* CombineMakeSourceMesh(int seed)
{
    auto* mesh =
        static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    std::vector<Vector3f> positions, normals;
    std::vector<Vector4f> tangents;
    std::vector<Vector2f> uvs;
    std::vector<ColorRGBA32> colours;
    for (uint32_t y = 0; y < kCombineGridSide; ++y)
        for (uint32_t x = 0; x < kCombineGridSide; ++x)
        {
            const float h = std::sin(float(x + uint32_t(seed)) * 0.3f) * std::cos(float(y) * 0.2f);
            positions.push_back(Vector3f(float(x), h, float(y)));
            normals.push_back(Normalize(Vector3f(-h * 0.3f, 1.0f, 0.1f)));
            tangents.push_back(Vector4f(1.0f, 0.0f, 0.0f, 1.0f));
            uvs.push_back(Vector2f(float(x) / 31.0f, float(y) / 31.0f));
            colours.push_back(ColorRGBA32(uint8_t(x * 8), uint8_t(y * 8), uint8_t(seed), 255));
        }
    std::vector<uint32_t> triangles;
    for (uint32_t y = 0; y + 1 < kCombineGridSide; ++y)
        for (uint32_t x = 0; x + 1 < kCombineGridSide; ++x)
        {
            const uint32_t a = y * kCombineGridSide + x, b = a + 1, c = a + kCombineGridSide, d = c + 1;
            triangles.insert(triangles.end(), {a, c, b, b, c, d});
        }
    mesh->SetVertices(positions.data(), positions.size());
    mesh->SetNormals(normals.data(), normals.size());
    mesh->SetTangents(tangents.data(), tangents.size());
    mesh->SetUv(0, uvs.data(), uvs.size());
    mesh->SetColors32(colours.data(), colours.size());
    mesh->SetTriangles(triangles.data(), uint32_t(triangles.size()), 0);
    return mesh;
}

CombineScene& CombineGetScene()
{
    static NullGfxDevice s_Device;
    static CombineScene s_Scene = []
    {
        objectmodeltest::StartObjectModel();
        RegisterGraphicsClasses();
        RunClassRegisterCallbacks();
        SetGfxDevice(&s_Device);
        CombineScene scene;
        scene.groups.resize(kCombineMeshCount / kCombineGroupSize);
        uint32_t offset = 0;
        for (int i = 0; i < kCombineMeshCount; ++i)
        {
            Mesh* mesh = CombineMakeSourceMesh(i);
            scene.meshes.push_back(mesh);
            scene.vertexBytes += mesh->GetVertexData().GetDataSize();
            std::vector<MeshCombineEntry>& group = scene.groups[size_t(i / kCombineGroupSize)];
            if (group.empty())
                offset = 0;
            MeshCombineEntry entry;
            entry.mesh = mesh;
            const Quaternionf rotation = EulerToQuaternion(Vector3f(0.1f * float(i), 0.37f * float(i), 0.0f));
            entry.transform.SetTR(Vector3f(float(i % 10) * 40.0f, 0.0f, float(i / 10) * 40.0f), rotation);
            entry.vertexOffset = int(offset);
            offset += mesh->GetVertexCount();
            group.push_back(entry);
        }
        for (Mesh*& out : scene.out)
            out = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        return scene;
    }();
    return s_Scene;
}

void CombineStaticVertices(benchmark::State& state)
{
    CombineScene& scene = CombineGetScene();
    for (auto _ : state)
    {
        for (size_t g = 0; g < scene.groups.size(); ++g)
            MergeMeshVertices(scene.groups[g], "Combined Mesh", *scene.out[g], true);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(scene.vertexBytes));
}
BENCHMARK(CombineStaticVertices)->Unit(benchmark::kMicrosecond);

void CombineStaticVerticesAndIndices(benchmark::State& state)
{
    CombineScene& scene = CombineGetScene();
    for (auto _ : state)
    {
        for (size_t g = 0; g < scene.groups.size(); ++g)
        {
            MergeMeshVertices(scene.groups[g], "Combined Mesh", *scene.out[g], true);
            MergeMeshIndices(scene.groups[g], *scene.out[g], false, true);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(scene.vertexBytes));
}
BENCHMARK(CombineStaticVerticesAndIndices)->Unit(benchmark::kMicrosecond);

void CombineMemcpyVertexBytes(benchmark::State& state)
{
    CombineScene& scene = CombineGetScene();
    std::vector<uint8_t> target(scene.vertexBytes);
    for (auto _ : state)
    {
        size_t at = 0;
        for (const Mesh* mesh : scene.meshes)
        {
            const VertexData& data = mesh->GetVertexData();
            std::memcpy(target.data() + at, data.GetDataPtr(), data.GetDataSize());
            at += data.GetDataSize();
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(scene.vertexBytes));
}
BENCHMARK(CombineMemcpyVertexBytes)->Unit(benchmark::kMicrosecond);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"CombineStaticVertices", "CombineMemcpyVertexBytes"},
                                 {"CombineStaticVerticesAndIndices", "CombineMemcpyVertexBytes"})
