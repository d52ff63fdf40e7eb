// The mesh's hot paths beside plain code doing the same work:
// - GetDrawBuffer on a clean mesh (nothing to upload: two comparisons), reported in ns with the number
//   of uploads it made (goal: at most 20 ns, no upload);
// - RecalculateNormals on a 100,352-triangle grid (gathering the triangle list included) beside a plain
//   accumulation loop over the same vertex block and a ready triangle list (goal: at most 1.2 times the
//   loop);
// - SetIndices of 300,000 16-bit indices (checks, copy, vertex range and bounds of the sub-mesh) beside
//   memcpy of the same bytes;
// - through the managed API on a 65,000-vertex mesh: get_vertices, set_vertices, set_colors32 and
//   get_triangles, each beside memcpy of the same bytes (goal: at least half of memcpy's bytes per second);
// - StaticBatchingUtility.Combine over a root of 1000 objects in two materials (60 vertices each: one
//   batch of 60,000) beside the engine's vertex and index combines called with the same records built
//   natively (goal: at most 1.3 times). Each run is undone, untimed, before the next.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Benchmarks/KavraEngineStart.h"
#include "Managed/KavraEngine/Math/Color32.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Rendering/Mesh.h"
#include "Managed/KavraEngine/Rendering/StaticBatching.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Camera/Renderers/MeshFilter.h"
#include "Runtime/Camera/Renderers/MeshRenderer.h"
#include "Runtime/Camera/Renderers/StaticBatching.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/Material.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Scripting/ScriptManager.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/Tests/CpuFakeVBO.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"

#include "Benchmarks/BenchmarkRatios.h"

namespace
{
// Builds each fixture once, on first use, through function-local statics (the graphics device, the
// grid, the managed mesh, the batching scene), and then times one operation on it per benchmark.
// The native mesh benchmarks make their own grid mesh and destroy it at the end, while the managed
// ones share one mesh for the whole program. The two batching benchmarks share one scene, so the
// managed run has to put it back after every combine. Every fixture that needs the engine goes
// through StartMeshes first, and fixtures are fetched before the timed loops so that setup stays
// out of the numbers. The main macro at the end pairs the rows by name.
const uint32_t kCells = 224; // 2 * 224 * 224 = 100,352 triangles over 225 * 225 vertices
// Must not exceed the grid's index list, because both index benchmarks read this many entries
// straight from it: 224 * 224 * 6 = 301,056 are there. It must also stay a multiple of three;
// 300,000 makes 100,000 whole triangles.
const uint32_t kSetIndicesCount = 300000;

// Counts vertex and index uploads together and passes each one on to the base class, so the buffer
// still behaves as the fake does. GetDrawBufferClean compares the count before and after its loop.
class CountingVBO : public CpuFakeVBO
{
public:
    void UpdateVertexData(const VertexBufferData& data) override
    {
        ++uploads;
        CpuFakeVBO::UpdateVertexData(data);
    }
    void UpdateIndexData(const IndexBufferData& data) override
    {
        ++uploads;
        CpuFakeVBO::UpdateIndexData(data);
    }
    int uploads = 0;
};

// A null device whose vertex buffers are CountingVBO objects. The cast in GetDrawBufferClean is
// valid only because this device makes the buffers.
class BenchmarkDevice : public NullGfxDevice
{
public:
    VBO* CreateVBO() override
    {
        auto* vbo = new CountingVBO();
        RegisterVBO(vbo);
        return vbo;
    }
};

// One triangle list in two widths: 16-bit for Mesh::SetIndices and 32-bit for the plain normal
// loop, which then needs no widening of its own. Both are filled in the same step and must stay
// equal.
struct Grid
{
    std::vector<Vector3f> positions;
    std::vector<uint16_t> indices;
    std::vector<uint32_t> triangles;
};

const Grid& GetGrid()
{
    static const Grid grid = []
    {
        Grid g;
        const uint32_t row = kCells + 1;
        // Row by row, so vertex (x, y) has index y * 225 + x, which the cell loop below relies on.
        // The sine and cosine height gives the normals varying directions.
        for (uint32_t y = 0; y < row; ++y)
            for (uint32_t x = 0; x < row; ++x)
                g.positions.push_back(
                    Vector3f(float(x), std::sin(float(x) * 0.1f) * std::cos(float(y) * 0.1f), float(y)));
        for (uint32_t y = 0; y < kCells; ++y)
            for (uint32_t x = 0; x < kCells; ++x)
            {
                // Corners of one cell, split into two triangles of the same winding. Cell x = 1, y
                // = 0 gives a = 1, b = 2, c = 226, d = 227, hence the triangles (1, 226, 2) and
                // (2, 226, 227).
                const uint32_t a = y * row + x, b = a + 1, c = a + row, d = c + 1;
                for (uint32_t i : {a, c, b, b, c, d})
                {
                    // The narrowing loses nothing while the grid has at most 65,536 vertices: the
                    // largest index here is 225 * 225 - 1 = 50,624. With kCells at 256 there would
                    // be 66,049 vertices and the highest indices would wrap.
                    g.indices.push_back(uint16_t(i));
                    g.triangles.push_back(i);
                }
            }
        return g;
    }();
    return grid;
}

// Handed to StartScriptingEngine as its callback; the fixtures later create meshes, materials,
// filters and renderers of these classes.
void RegisterMeshAndRendererClasses()
{
    RegisterGraphicsClasses();
    RegisterShaderClasses();
    RegisterCameraClasses();
}

// The engine image and the scripting engine (the managed rows call into the meshes' bindings), with the
// graphics, shader and renderer classes; the element classes of the arrays the mesh bindings make.
void StartMeshes()
{
    // Static, because SetGfxDevice is given its address and later benchmarks go on using it. It is
    // declared before the start-up flag so that it exists when the lambda below runs.
    static BenchmarkDevice device;
    // The lambda runs on the first call only, so any fixture may call StartMeshes without caring
    // which benchmark came first.
    static const bool s_Started = []
    {
        kavraengine::RegisterKavraEngineImage();
        InstallMainInternalCallList();
        StartScriptingEngine(&RegisterMeshAndRendererClasses);
        // Installed before any mesh is created here, so that the draw buffers come from
        // BenchmarkDevice.
        SetGfxDevice(&device);
        ScriptManagerRecord& record = GetScriptManagerRecord();
        record.images = {ScriptingFindAssemblyImage("KavraEngine")};
        // A reference into the shared record, so the assignments below change the record itself.
        CommonScriptingClasses& common = record.commonClasses;
        // Static batching finds game objects by type and components by class: the class table.
        common.engineObject = FindScriptingClass("KavraEngine.dll", "KavraEngine", "Object");
        common.component = FindScriptingClass("KavraEngine.dll", "KavraEngine", "Component");
        static_cast<ScriptManager*>(
            Object::CreateByClassID(ScriptManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault))
            ->RebuildClassIDToScriptingClass();
        common.int_32 = ScriptingClassFromName(ScriptingGetCoreLibraryImage(), "System", "Int32");
        common.vector3 = FindScriptingClass("KavraEngine.dll", "KavraEngine", "Vector3");
        common.color32 = FindScriptingClass("KavraEngine.dll", "KavraEngine", "Color32");
        return true;
    }();
    (void)s_Started;
}

// Returns a new mesh on each call, owned by the caller, which ends with DestroySingleObject.
// Changes made by one benchmark therefore never reach another.
Mesh& NewGridMesh()
{
    StartMeshes();
    auto* mesh =
        static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->OnAfterLoad(4);
    const Grid& grid = GetGrid();
    // The storage is sized before the position channel is fetched, as the view writes straight
    // into it.
    mesh->ResizeVerticesWithLayout(uint32_t(grid.positions.size()), 0x03);
    ChannelView<Vector3f> out = mesh->GetVertexDataForWriting().GetVector3fChannel(kVertexChannelPosition);
    for (size_t i = 0; i < grid.positions.size(); ++i)
        out[i] = grid.positions[i];
    // Comes after the positions are written, because SetIndices also works out the bounds of the
    // sub-mesh from them.
    mesh->SetIndices(grid.indices.data(), uint32_t(grid.indices.size()), 0, kPrimitiveTriangles, 0x01);
    return *mesh;
}

void GetDrawBufferClean(benchmark::State& state)
{
    Mesh& mesh = NewGridMesh();
    // This first call does the uploads of the new mesh, so the loop sees only a clean one. The
    // baseline is read after it for the same reason.
    auto* vbo = static_cast<CountingVBO*>(mesh.GetDrawBuffer(0x03));
    const int before = vbo->uploads;
    for (auto _ : state)
        benchmark::DoNotOptimize(mesh.GetDrawBuffer(0x03));
    // A total over all iterations, not an average, so even a single upload in millions of calls
    // shows up as 1.
    state.counters["uploads"] = double(vbo->uploads - before);
    DestroySingleObject(&mesh);
}
BENCHMARK(GetDrawBufferClean)->Unit(benchmark::kNanosecond);

void RecalculateNormals(benchmark::State& state)
{
    Mesh& mesh = NewGridMesh();
    for (auto _ : state)
    {
        mesh.RecalculateNormals();
        benchmark::ClobberMemory();
    }
    DestroySingleObject(&mesh);
}
BENCHMARK(RecalculateNormals)->Unit(benchmark::kMillisecond);

// The same area-weighted accumulation as a plain loop over the same arrays: the mesh's own vertex block
// (positions and normals interleaved) and the grid's triangle list.
void PlainNormalLoop(benchmark::State& state)
{
    Mesh& mesh = NewGridMesh();
    mesh.RecalculateNormals(); // adds the normal channel
    const Grid& grid = GetGrid();
    const VertexData& data = mesh.GetVertexData();
    // Both pointers are taken after RecalculateNormals, since adding a channel can lay the vertex
    // block out anew and leave earlier pointers stale.
    uint8_t* positions = data.GetChannelPointer(kVertexChannelPosition);
    uint8_t* normals = data.GetChannelPointer(kVertexChannelNormal);
    // One stride serves both channels because they are interleaved in the same block.
    const size_t stride = data.GetChannelStride(kVertexChannelPosition);
    const size_t vertexCount = data.GetVertexCount();
    // Steps in bytes and only then views the place as floats. With a stride of 24, for example,
    // vertex 2 starts 48 bytes after the channel's base.
    auto at = [stride](uint8_t* base, uint32_t i) { return reinterpret_cast<float*>(base + i * stride); };
    for (auto _ : state)
    {
        // The normals must start from zero in every iteration, since the triangle loop adds to
        // them; otherwise the previous result would leak into the next.
        for (size_t i = 0; i < vertexCount; ++i)
            at(normals, uint32_t(i))[0] = at(normals, uint32_t(i))[1] = at(normals, uint32_t(i))[2] = 0.0f;
        const uint32_t* t = grid.triangles.data();
        // Comparing i + 2 with the size visits whole triangles only, and avoids the unsigned wrap
        // that size - 2 would give on an empty list.
        for (size_t i = 0; i + 2 < grid.triangles.size(); i += 3)
        {
            const float* p0 = at(positions, t[i]);
            const float* p1 = at(positions, t[i + 1]);
            const float* p2 = at(positions, t[i + 2]);
            const float ax = p1[0] - p0[0], ay = p1[1] - p0[1], az = p1[2] - p0[2];
            const float bx = p2[0] - p0[0], by = p2[1] - p0[1], bz = p2[2] - p0[2];
            // The cross product of the two edges, left at its own length, which is twice the
            // triangle's area; that is what weights the sum by area. Edges (0, 0, 1) and (1, 0, 0)
            // give (0, 1, 0), of length 1 for an area of 0.5.
            const float nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
            for (size_t k = 0; k < 3; ++k)
            {
                float* n = at(normals, t[i + k]);
                n[0] += nx;
                n[1] += ny;
                n[2] += nz;
            }
        }
        for (size_t i = 0; i < vertexCount; ++i)
        {
            float* n = at(normals, uint32_t(i));
            const float sum = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
            // A vertex that no triangle uses, or whose contributions cancel out, keeps a zero
            // normal instead of dividing by zero.
            if (sum != 0.0f)
            {
                const float scale = 1.0f / std::sqrt(sum);
                n[0] *= scale;
                n[1] *= scale;
                n[2] *= scale;
            }
        }
        benchmark::ClobberMemory();
    }
    DestroySingleObject(&mesh);
}
BENCHMARK(PlainNormalLoop)->Unit(benchmark::kMillisecond);

void SetIndices(benchmark::State& state)
{
    Mesh& mesh = NewGridMesh();
    const Grid& grid = GetGrid();
    for (auto _ : state)
    {
        // Replaces the mesh's whole grid list with its first 300,000 indices, which cover 50,000
        // of the 50,176 cells. Each iteration sets the same data, so the work does not change from
        // one to the next.
        mesh.SetIndices(grid.indices.data(), kSetIndicesCount, 0, kPrimitiveTriangles, 0x01);
        benchmark::ClobberMemory();
    }
    // Two bytes per index, 600,000 per iteration. The iteration count is widened first so that the
    // product is computed in 64 bits.
    state.SetBytesProcessed(int64_t(state.iterations()) * kSetIndicesCount * 2);
    DestroySingleObject(&mesh);
}
BENCHMARK(SetIndices)->Unit(benchmark::kMicrosecond);

void MemcpyIndices(benchmark::State& state)
{
    const Grid& grid = GetGrid();
    // Allocated once outside the loop, so only the copy is timed.
    std::vector<uint16_t> target(kSetIndicesCount);
    for (auto _ : state)
    {
        std::memcpy(target.data(), grid.indices.data(), kSetIndicesCount * 2);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSetIndicesCount * 2);
}
BENCHMARK(MemcpyIndices)->Unit(benchmark::kMicrosecond);
// Through the managed API -----------------------------------------------------------------------------------

namespace ke = kavraengine;
// Stays below 65,536 so that every vertex can be reached by a 16-bit index.
constexpr int32_t kManagedVertices = 65000;
// The largest multiple of three that fits in 65,000, since each vertex is used once, in order. The
// last two vertices belong to no triangle.
constexpr int32_t kManagedIndices = 64998; // 21,666 triangles

// Native storage for managed references. The handles in pins, in the order mesh, positions,
// colours, keep the three objects alive between benchmarks.
struct ManagedMesh
{
    ke::Mesh* mesh = nullptr;
    vantor::ManagedArray* positions = nullptr;
    vantor::ManagedArray* colors = nullptr;
    uint64_t pins[3] = {};
};

template <class T> vantor::ManagedArray* NewValueArray(int32_t count)
{
    return vantor::ArrayNew(vantor::TypeTraits<T>::Get(), count);
}

// Address of element 0 as a T pointer. T must be the array's real element type, because nothing
// here checks it.
template <class T> T* Elements(vantor::ManagedArray* array)
{
    return reinterpret_cast<T*>(vantor::ArrayElementAddress(array, 0, int32_t(sizeof(T))));
}

// A script-made mesh of 65,000 positions and colours and 64,998 indices; the wrapper and the source arrays
// are pinned for the whole run.
const ManagedMesh& GetManagedMesh()
{
    static const ManagedMesh managed = []
    {
        StartMeshes();
        ManagedMesh m;
        m.mesh = vantor::New<ke::Mesh>();
        m.mesh->Construct();
        m.positions = NewValueArray<ke::Vector3>(kManagedVertices);
        m.colors = NewValueArray<ke::Color32>(kManagedVertices);
        ke::Vector3* p = Elements<ke::Vector3>(m.positions);
        ke::Color32* c = Elements<ke::Color32>(m.colors);
        for (int32_t i = 0; i < kManagedVertices; ++i)
        {
            // Lays the vertices out in rows of 255: vertex 256 lands at (1, 1, 0.5).
            p[i] = ke::Vector3{float(i % 255), float(i / 255), 0.5f};
            // The first two bytes hold the low and high byte of the index, so each vertex has its
            // own colour: vertex 300 gets 44 and 1.
            c[i] = ke::Color32{uint8_t(i), uint8_t(i >> 8), 7, 255};
        }
        // Not used here again after set_triangles, so unlike the other two arrays it gets no field
        // and no handle.
        vantor::ManagedArray* triangles = NewValueArray<int32_t>(kManagedIndices);
        int32_t* t = Elements<int32_t>(triangles);
        for (int32_t i = 0; i < kManagedIndices; ++i)
            t[i] = i;
        // The vertices go first: the triangles refer to them by index and the colours are given
        // one per vertex.
        m.mesh->set_vertices(m.positions);
        m.mesh->set_colors32(m.colors);
        m.mesh->set_triangles(triangles);
        m.pins[0] = ScriptingGCHandleNew(m.mesh);
        m.pins[1] = ScriptingGCHandleNew(reinterpret_cast<ScriptingObjectPtr>(m.positions));
        m.pins[2] = ScriptingGCHandleNew(reinterpret_cast<ScriptingObjectPtr>(m.colors));
        return m;
    }();
    return managed;
}

void CopyBytes(benchmark::State& state, size_t bytes)
{
    // Filling both vectors touches their memory before the loop, so first-access page costs stay
    // out of the copy's time.
    std::vector<uint8_t> source(bytes, 3);
    std::vector<uint8_t> target(bytes);
    for (auto _ : state)
    {
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void ManagedGetVertices(benchmark::State& state)
{
    const ManagedMesh& m = GetManagedMesh();
    // The time includes making the managed array for each result and any collection that this sets
    // off, whereas the memcpy row writes to the same target every time.
    for (auto _ : state)
        benchmark::DoNotOptimize(m.mesh->get_vertices());
    // Twelve bytes per position, three floats: 780,000 bytes per call.
    state.SetBytesProcessed(int64_t(state.iterations()) * kManagedVertices * 12);
}
// The peer of both the get and the set row, as they move the same number of bytes.
void MemcpyVertices(benchmark::State& state) { CopyBytes(state, size_t(kManagedVertices) * 12); }
BENCHMARK(ManagedGetVertices)->Unit(benchmark::kMicrosecond);
BENCHMARK(MemcpyVertices)->Unit(benchmark::kMicrosecond);

void ManagedSetVertices(benchmark::State& state)
{
    const ManagedMesh& m = GetManagedMesh();
    for (auto _ : state)
    {
        m.mesh->set_vertices(m.positions);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kManagedVertices * 12);
}
BENCHMARK(ManagedSetVertices)->Unit(benchmark::kMicrosecond);

void ManagedSetColors32(benchmark::State& state)
{
    const ManagedMesh& m = GetManagedMesh();
    for (auto _ : state)
    {
        m.mesh->set_colors32(m.colors);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kManagedVertices * 4);
}
// Four bytes per colour, 260,000 per copy.
void MemcpyColors(benchmark::State& state) { CopyBytes(state, size_t(kManagedVertices) * 4); }
BENCHMARK(ManagedSetColors32)->Unit(benchmark::kMicrosecond);
BENCHMARK(MemcpyColors)->Unit(benchmark::kMicrosecond);

void ManagedGetTriangles(benchmark::State& state)
{
    const ManagedMesh& m = GetManagedMesh();
    for (auto _ : state)
        benchmark::DoNotOptimize(m.mesh->get_triangles());
    // Counts the bytes of the 32-bit result, 64,998 * 4 = 259,992 per call.
    state.SetBytesProcessed(int64_t(state.iterations()) * kManagedIndices * 4);
}
void MemcpyTriangles(benchmark::State& state) { CopyBytes(state, size_t(kManagedIndices) * 4); }
BENCHMARK(ManagedGetTriangles)->Unit(benchmark::kMicrosecond);
BENCHMARK(MemcpyTriangles)->Unit(benchmark::kMicrosecond);

// Static batching --------------------------------------------------------------------------------------------

constexpr int kBatchObjects = 1000;
// Sized so that all 1000 pieces together, 60,000 vertices, can still be addressed with 16-bit
// indices. From 66 vertices per piece on they could not, and one batch would no longer hold them.
constexpr uint32_t kBatchMeshColumns = 10; // 10 x 6 = 60 vertices, 90 triangles
constexpr uint32_t kBatchMeshRows = 6;

// Entry i of renderers and of filters belongs to the same child, and the parity of i tells its
// material. NativeStaticBatchCombine and UndoBatch both depend on this order.
struct BatchScene
{
    Transform* root = nullptr;
    ke::GameObject* rootWrapper = nullptr;
    Mesh* mesh = nullptr;
    std::vector<MeshRenderer*> renderers;
    std::vector<MeshFilter*> filters;
    uint64_t pin = 0;
};

Mesh& NewBatchPieceMesh()
{
    auto* mesh =
        static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->OnAfterLoad(4);
    mesh->ResizeVerticesWithLayout(kBatchMeshColumns * kBatchMeshRows, 0x03);
    ChannelView<Vector3f> out = mesh->GetVertexDataForWriting().GetVector3fChannel(kVertexChannelPosition);
    for (uint32_t y = 0; y < kBatchMeshRows; ++y)
        for (uint32_t x = 0; x < kBatchMeshColumns; ++x)
            out[y * kBatchMeshColumns + x] = Vector3f(float(x) * 0.1f, float(y) * 0.1f, 0.05f * float(x % 2));
    std::vector<uint16_t> indices;
    for (uint32_t y = 0; y + 1 < kBatchMeshRows; ++y)
        for (uint32_t x = 0; x + 1 < kBatchMeshColumns; ++x)
        {
            // Same split as in the large grid, with ten vertices per row: x = 2, y = 1 gives the
            // triangles (12, 22, 13) and (13, 22, 23).
            const uint32_t a = y * kBatchMeshColumns + x, b = a + 1, c = a + kBatchMeshColumns, d = c + 1;
            for (uint32_t i : {a, c, b, b, c, d})
                indices.push_back(uint16_t(i));
        }
    mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles, 0x01);
    return *mesh;
}

// A root with 1000 children on a grid, each drawing the same 60-vertex mesh in one of two materials.
const BatchScene& GetBatchScene()
{
    static const BatchScene scene = []
    {
        StartMeshes();
        BatchScene b;
        GameObject* root = CreateGameObjectWithComponents("Track", "Transform", nullptr);
        b.root = &root->GetTransform();
        b.rootWrapper = static_cast<ke::GameObject*>(ScriptingWrapperForObject(root));
        // Keeps the root's wrapper alive between runs, as the native struct alone is no reason for
        // the collector to spare it.
        b.pin = ScriptingGCHandleNew(b.rootWrapper);
        b.mesh = &NewBatchPieceMesh();
        Kavra::Material* materials[2];
        // The loop variable is a reference to the pointer, so the assignment fills the array
        // itself.
        for (Kavra::Material*& material : materials)
            material = static_cast<Kavra::Material*>(
                Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault));
        for (int i = 0; i < kBatchObjects; ++i)
        {
            GameObject* object =
                CreateGameObjectWithComponents("Piece", "Transform", "MeshFilter", "MeshRenderer", nullptr);
            object->GetTransform().SetParent(b.root);
            // Rows of 40 pieces one unit apart: piece 85 sits at (5, 2, 0). It is set after the
            // parent, so the position is relative to the root.
            object->GetTransform().SetLocalPosition(Vector3f(float(i % 40), float(i / 40), 0));
            auto* filter = object->QueryComponent<MeshFilter>();
            filter->SetSharedMesh(b.mesh->GetInstanceID());
            auto* renderer = object->QueryComponent<MeshRenderer>();
            renderer->SetMaterialCount(1);
            // Alternates the materials, 500 pieces each, so neighbours in child order never share
            // one and Combine has to group them.
            renderer->SetMaterialAtIndex(materials[i % 2]->GetInstanceID(), 0);
            b.renderers.push_back(renderer);
            b.filters.push_back(filter);
        }
        return b;
    }();
    return scene;
}

// Points every object back at its own mesh, unbatched, and destroys the combined mesh.
void UndoBatch(const BatchScene& b)
{
    // Read before the loop points the filters back at the piece mesh; afterwards the scene holds
    // no way to reach the combined one through them.
    Mesh* combined = b.filters[0]->GetSharedMesh();
    for (int i = 0; i < kBatchObjects; ++i)
    {
        b.filters[size_t(i)]->SetSharedMesh(b.mesh->GetInstanceID());
        b.renderers[size_t(i)]->ClearSubsetIndices();
        b.renderers[size_t(i)]->SetStaticBatchRoot(PPtr<Transform>());
    }
    // If nothing was batched, the first filter still held the shared piece mesh, and destroying
    // that would ruin the scene for every later run. The real combined mesh goes only after all
    // filters have let go of it.
    if (combined != nullptr && combined != b.mesh)
        DestroySingleObject(combined);
}

void ManagedStaticBatchCombine(benchmark::State& state)
{
    const BatchScene& b = GetBatchScene();
    for (auto _ : state)
    {
        ke::StaticBatchingUtility::Combine(b.rootWrapper);
        state.PauseTiming();
        // Checked before UndoBatch, which clears the renderer's subset state. An index of 0 is
        // taken to mean that the renderer joined no batch.
        if (b.renderers[0]->GetStaticBatchIndex() == 0)
            state.SkipWithError("nothing was batched");
        // Needed before the next iteration, so that every Combine starts from 1000 separate
        // pieces.
        UndoBatch(b);
        state.ResumeTiming();
    }
}
BENCHMARK(ManagedStaticBatchCombine)->Unit(benchmark::kMillisecond);

// The records Combine hands the engine, in its order (by material, then as found), built natively.
void NativeStaticBatchCombine(benchmark::State& state)
{
    // Only the two engine calls are timed; the records are built once before the loop. The ratio
    // to the managed row therefore shows what finding the objects, sorting them and assigning the
    // result add.
    const BatchScene& b = GetBatchScene();
    std::vector<size_t> order;
    // Two passes sort by material and keep child order within each: 0, 2, ... 998, then 1, 3, ...
    // 999.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < b.renderers.size(); ++i)
            if (int(i % 2) == pass)
                order.push_back(i);
    // Takes world space into the root's space. Multiplied by a child's local-to-world matrix
    // below, it gives the child's placement relative to the root, so piece 85 is moved by (5, 2,
    // 0).
    const Matrix4x4f toRoot = b.root->GetWorldToLocalMatrix();
    std::vector<ScriptingMeshInstance> meshes;
    std::vector<ScriptingSubMeshInstance> subMeshes;
    int32_t vertexOffset = 0;
    for (size_t i : order)
    {
        Transform& transform = b.renderers[i]->GetGameObject().GetTransform();
        ScriptingMeshInstance record{};
        record.meshInstanceID = b.mesh->GetInstanceID();
        MultiplyMatrices4x4(toRoot, transform.GetLocalToWorldMatrix(), record.transform);
        record.lightmapScaleOffset = Vector4f(1, 1, 0, 0);
        meshes.push_back(record);
        ScriptingSubMeshInstance sub{};
        sub.meshInstanceID = record.meshInstanceID;
        // Where this piece's vertices start in the combined mesh: 0, 60, 120 and so on up to
        // 59,940. The offset grows only after use, and it holds only while meshes and subMeshes
        // are in the same order.
        sub.vertexOffset = vertexOffset;
        sub.unused = b.renderers[i]->GetGameObject().GetInstanceID();
        sub.subMeshIndex = 0;
        sub.transform = record.transform;
        subMeshes.push_back(sub);
        vertexOffset += int32_t(b.mesh->GetVertexCount());
    }
    for (auto _ : state)
    {
        // The vertex call makes the mesh and the index call then adds to it, so the order is
        // fixed. This loop leaves the scene's renderers and filters alone and needs no UndoBatch,
        // only the untimed destruction of the mesh.
        Mesh* combined = CombineStaticBatchVertices(meshes.data(), meshes.size(), "Combined Mesh (root: Track)");
        CombineStaticBatchIndices(subMeshes.data(), subMeshes.size(), *combined);
        state.PauseTiming();
        DestroySingleObject(combined);
        state.ResumeTiming();
    }
}
BENCHMARK(NativeStaticBatchCombine)->Unit(benchmark::kMillisecond);
} // namespace

// Pairs rows by function name, so renaming a benchmark means changing its string here. The limits
// are on time: at most 2 times memcpy's time is the same as at least half its bytes per second.
// SetIndices is compared without a limit, and GetDrawBufferClean has no peer and is left out.
KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"RecalculateNormals", "PlainNormalLoop", "<= 1.2"},
                                 {"SetIndices", "MemcpyIndices"},
                                 {"ManagedGetVertices", "MemcpyVertices", "<= 2"},
                                 {"ManagedSetVertices", "MemcpyVertices", "<= 2"},
                                 {"ManagedSetColors32", "MemcpyColors", "<= 2"},
                                 {"ManagedGetTriangles", "MemcpyTriangles", "<= 2"},
                                 {"ManagedStaticBatchCombine", "NativeStaticBatchCombine", "<= 1.3"})
