/*
 * Checks how DrawMeshRendererRun splits a run of mesh renderers into static batches, dynamic
 * batches and single draws. A test describes the run as short Draw rows; the fixture turns each
 * row into a renderer and a BatchInstance, hands the array over in one call and compares the
 * resulting trace with an expected string. The trace is filled from two sides, by the device for
 * batching calls and by its buffers for single draws, so their relative order is kept. The fixture
 * also installs its own BuildSettings, whose flag decides whether dynamic groups can form.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Renderers/MeshFilter.h"
#include "Runtime/Camera/Renderers/MeshRenderer.h"
#include "Runtime/Camera/Renderers/MeshRendererBatching.h"
#include "Runtime/Camera/Tests/Support/CameraTestSupport.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Player/Settings/BuildSettings.h"

namespace
{
// The batching calls and buffer draws as short words, in call order: "S<" begin static, "s" static mesh,
// "S>t" end static (transform type t), "D<v/i" begin dynamic (vertices/indices), "d" dynamic mesh, "D>t"
// end dynamic, "draw" one draw from a mesh's buffer.
class TraceDevice : public GfxDeviceRecorder
{
public:
    // Each buffer writes into the device's word list instead of one of its own, so draws from
    // different meshes and the batching calls share one order. The list is held by reference, so
    // the device must outlive its buffers.
    class TraceVBO : public VBO
    {
    public:
        explicit TraceVBO(std::vector<std::string>& t) : trace(t) {}
        void UpdateVertexData(const VertexBufferData&) override {}
        void UpdateIndexData(const IndexBufferData&) override {}
        void DrawVBO(const VertexChannelBindings&, uint32_t, uint32_t, int, uint32_t, uint32_t) override
        {
            trace.push_back("draw");
        }
        void DrawCustomIndexed(const VertexChannelBindings&, const uint16_t*, uint32_t, int, uint32_t, uint32_t,
                               uint32_t) override
        {
        }
        bool MapVertexStream(VertexStreamData&, unsigned) override { return false; }
        void UnmapVertexStream(unsigned) override {}
        bool IsVertexBufferLost() const override { return false; }
        int32_t GetRuntimeMemorySize() const override { return 0; }
        std::vector<std::string>& trace;
    };

    // The caller owns the new buffer until it hands it back through DeleteVBO, which frees it with
    // delete.
    VBO* CreateVBO() override { return new TraceVBO(trace); }
    void DeleteVBO(VBO* vbo) override { delete vbo; }
    void BeginStaticBatching(const VertexChannelBindings& channels, GfxPrimitiveType topology) override
    {
        trace.push_back("S<");
        // The call also goes on to the recorder, which keeps its own call list apart from the
        // trace.
        GfxDeviceRecorder::BeginStaticBatching(channels, topology);
    }
    void StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData& indices,
                         uint32_t firstIndexByte, uint32_t indexCount) override
    {
        trace.push_back("s");
        GfxDeviceRecorder::StaticBatchMesh(firstVertex, vertexCount, indices, firstIndexByte, indexCount);
    }
    void EndStaticBatching(VBO&, const Matrix4x4f&, int transformType, int) override
    {
        trace.push_back("S>" + std::to_string(transformType));
    }
    // Both sizes are announced before any mesh is handed over, so the trace also checks totals
    // summed in advance: two cubes of 24 vertices and 36 indices must give "D<48/72".
    void BeginDynamicBatching(const VertexChannelBindings&, uint32_t, size_t maxVertices, size_t maxIndices,
                              GfxPrimitiveType) override
    {
        trace.push_back("D<" + std::to_string(maxVertices) + "/" + std::to_string(maxIndices));
    }
    void DynamicBatchMesh(const Matrix4x4f&, const VertexBufferData&, uint32_t, uint32_t, const IndexBufferData&,
                          uint32_t, uint32_t) override
    {
        trace.push_back("d");
    }
    void EndDynamicBatching(int transformType) override
    {
        trace.push_back("D>" + std::to_string(transformType));
        // The inverse scale is sampled as the batch ends, because later calls may change it. The
        // field holds the last batch's value and stays 0 if no dynamic batch has ended.
        endInverseScale = GetBuiltinParamValues().scale.w;
    }
    std::string Trace() const
    {
        std::string out;
        // A space goes before each word except the first, and no words give an empty string, which
        // the table expects for a run without meshes.
        for (const std::string& word : trace)
            out += (out.empty() ? "" : " ") + word;
        return out;
    }
    std::vector<std::string> trace;
    float endInverseScale = 0.0f;
};

// Mesh shapes of the table.
enum Shape
{
    kCube,        // 24 vertices, 36 indices, positions, normals and uv
    kBig,         // 301 vertices, positions only
    kEdge,        // 300 vertices, positions, normals and uv
    kStrip,       // 24 vertices, one strip
    kCompressed,  // a cube with stream compression
    kCombined,    // one combined mesh of three sub-meshes of 24576 indices each
    // Run uses this value as an array size, so real shapes must stand before it.
    kNone,        // no mesh
};

class MeshRendererBatchingTest : public cameratest::CameraTest
{
protected:
    void RegisterMoreClasses() override
    {
        // SetUp creates a BuildSettings by class ID, which relies on the class being registered.
        RegisterClassCallbacks(BuildSettings::kClassID, &BuildSettings::RegisterClass, nullptr, nullptr, nullptr);
    }
    void SetUp() override
    {
        cameratest::CameraTest::SetUp();
        SetGfxDevice(&trace);
        build = static_cast<BuildSettings*>(
            Object::CreateByClassID(ClassID::BuildSettings, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(build, nullptr);
        // Dynamic groups need this flag; with it off, the same cubes are drawn one by one, as a
        // later test checks.
        build->enableDynamicBatching = true;
        SetManagerPtrInContext(ManagerContext::kBuildSettings, build);
        // These three bound channels are the factor 3 in the limit case: 300 vertices times 3
        // channels. A test that binds another channel changes that product.
        for (int c : {kVertexChannelPosition, kVertexChannelNormal, kVertexChannelUV0})
            channels.Bind(c, c);
    }
    void TearDown() override
    {
        // The context must not keep pointing at the settings object once the base tear-down has
        // run. The device is switched back because the trace device is a member and dies with the
        // fixture.
        SetManagerPtrInContext(ManagerContext::kBuildSettings, nullptr);
        SetGfxDevice(&device);
        cameratest::CameraTest::TearDown();
    }

    Mesh& MakeMesh(Shape shape)
    {
        auto* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        // 300 and 301 lie on either side of the vertex limit for dynamic batching; the other
        // shapes use 24 to stay well below it.
        const uint32_t vertexCount = shape == kBig ? 301 : shape == kEdge ? 300 : 24;
        std::vector<Vector3f> positions(vertexCount);
        for (uint32_t i = 0; i < vertexCount; ++i)
            positions[i] = Vector3f(float(i % 7), float(i % 5), float(i % 3));
        mesh->SetVertices(positions.data(), positions.size());
        if (shape != kBig)
        {
            std::vector<Vector3f> normals(vertexCount, Vector3f(0, 0, 1));
            std::vector<Vector2f> uvs(vertexCount, Vector2f(0, 0));
            mesh->SetNormals(normals.data(), normals.size());
            mesh->SetUv(0, uvs.data(), uvs.size());
        }
        // Indices that reach from the first vertex to the last, so the sub-mesh spans every vertex.
        auto triangles = [&](uint32_t count, int subMesh)
        {
            std::vector<uint32_t> indices(count);
            // The loop stops one short so that the last index can be set by hand. For 36 indices
            // over 300 vertices it writes 0 to 34 and the last becomes 299; without that step the
            // sub-mesh would span only 35 vertices and miss the limit under test. The count must
            // be at least 1, as count - 1 is unsigned.
            for (uint32_t i = 0; i + 1 < count; ++i)
                indices[i] = i % vertexCount;
            indices[count - 1] = vertexCount - 1;
            mesh->SetTriangles(indices.data(), count, subMesh);
        };
        if (shape == kStrip)
        {
            std::vector<uint32_t> strip(24);
            for (uint32_t i = 0; i < 24; ++i)
                strip[i] = i;
            mesh->SetTriangles(strip.data(), 24, 0, kPrimitiveTriangleStrip);
        }
        else if (shape == kCombined)
        {
            // The sub-meshes must exist before triangles are assigned to numbers 1 and 2.
            mesh->SetSubMeshCount(3, false);
            // Two sub-meshes add up to exactly 49152 indices, the most one static batch takes
            // here, and the third would make 73728.
            for (int s = 0; s < 3; ++s)
                triangles(24576, s);
        }
        else
            triangles(36, 0);
        if (shape == kCompressed)
            mesh->SetStreamCompression(1);
        mesh->RecalculateBounds();
        return *mesh;
    }

    // A null mesh gives the filter ID 0, which stands for no mesh. The returned renderer belongs
    // to its game object, not to the caller.
    MeshRenderer& MakeRenderer(Mesh* mesh, int staticSubset = -1)
    {
        GameObject* gameObject =
            CreateGameObjectWithHideFlags("R", false, 0, "Transform", "MeshFilter", "MeshRenderer", nullptr);
        static_cast<MeshFilter*>(gameObject->FindComponentExactClass(ClassID::MeshFilter))
            ->SetSharedMesh(mesh != nullptr ? mesh->GetInstanceID() : 0);
        auto* renderer = static_cast<MeshRenderer*>(gameObject->FindComponentExactClass(ClassID::MeshRenderer));
        renderer->SetMaterialCount(1);
        // This has to follow SetSharedMesh, because giving a renderer a different mesh drops its
        // subset indices and takes it out of its static batch.
        if (staticSubset >= 0)
            renderer->SetSubsetIndex(0, staticSubset);
        return *renderer;
    }

    struct Draw
    {
        Shape shape;
        // This goes straight into the batch record and is not worked out from a matrix; Run passes
        // an identity matrix with every type.
        int transformType;
        int subset; // the combined mesh's sub-mesh; -1 for a renderer that is not statically batched
    };

    // Builds one renderer per row, in row order, and returns the trace of drawing them as a single
    // run. New objects are made on each call, so a test may call it repeatedly.
    std::string Run(const std::vector<Draw>& draws)
    {
        // Only the combined shape uses its slot. Sharing one mesh is what lets those renderers
        // count as parts of the same static batch.
        Mesh* shared[kNone] = {};
        std::vector<BatchInstance> records;
        for (const Draw& d : draws)
        {
            Mesh* mesh = nullptr;
            if (d.shape != kNone)
            {
                // Statically batched renderers share the one combined mesh; others get their own mesh.
                if (d.shape == kCombined)
                    mesh = shared[kCombined] != nullptr ? shared[kCombined] : (shared[kCombined] = &MakeMesh(kCombined));
                else
                    mesh = &MakeMesh(d.shape);
            }
            MeshRenderer& renderer = MakeRenderer(mesh, d.subset);
            // The third field is the sub-mesh to draw, so a renderer outside a static batch,
            // marked by -1, has to pass 0 instead.
            records.push_back({Matrix4x4f::Identity(), &renderer, d.subset < 0 ? 0 : d.subset, d.transformType});
        }
        // Words left from an earlier run are dropped here, so the result describes this run alone.
        trace.trace.clear();
        DrawMeshRendererRun(records.data(), records.size(), channels);
        return trace.Trace();
    }

    TraceDevice trace;
    BuildSettings* build = nullptr;
    VertexChannelBindings channels;
};

TEST_F(MeshRendererBatchingTest, Grouping)
{
    // In the dynamic rows the sizes are sums over the group: ten cubes give 10 * 24 = 240 vertices
    // and 10 * 36 = 360 indices. A group of one is not batched, which is why a lone cube or strip
    // beside a group shows as "draw".
    const struct
    {
        const char* name;
        // In the static rows, sub-meshes 0 and 1 reach the limit of 49152 indices together, so
        // sub-mesh 2 is left over and, being alone, is drawn singly. A differing transform type
        // splits a static group the same way.
        std::vector<Draw> draws;
        // For two strips the announced index count is 52, four more than the 2 * 24 they hold, to
        // leave room for joining them. The last word carries the transform type the batch ends
        // with, which is 2 when the renderers came in with type 1.
        const char* expected;
    } cases[] = {
        {"ten cubes: one dynamic batch",
         std::vector<Draw>(10, Draw{kCube, 0, -1}),
         "D<240/360 d d d d d d d d d d D>0"},
        {"a different transform type starts a new group",
         {{kCube, 0, -1}, {kCube, 0, -1}, {kCube, 4, -1}, {kCube, 4, -1}},
         "D<48/72 d d D>0 D<48/72 d d D>4"},
        {"the last renderer's uniform scale ends as non-uniform",
         {{kCube, 1, -1}, {kCube, 1, -1}},
         "D<48/72 d d D>2"},
        {"301 vertices draw alone",
         {{kBig, 0, -1}, {kBig, 0, -1}},
         "draw draw"},
        {"300 vertices times 3 channels join",
         {{kEdge, 0, -1}, {kEdge, 0, -1}},
         "D<600/72 d d D>0"},
        {"stream compression draws alone",
         {{kCompressed, 0, -1}, {kCube, 0, -1}, {kCube, 0, -1}},
         "draw D<48/72 d d D>0"},
        {"a strip after triangles breaks the group",
         {{kCube, 0, -1}, {kCube, 0, -1}, {kStrip, 0, -1}},
         "D<48/72 d d D>0 draw"},
        {"two strips batch with the joining indices",
         {{kStrip, 0, -1}, {kStrip, 0, -1}},
         "D<48/52 d d D>0"},
        {"renderers without meshes are skipped",
         {{kNone, 0, -1}, {kCube, 0, -1}, {kNone, 0, -1}, {kCube, 0, -1}},
         "draw draw"},
        {"a run of renderers without meshes draws nothing",
         {{kNone, 0, -1}, {kNone, 0, -1}},
         ""},
        {"two of one static batch: one static batch; another transform type draws alone",
         {{kCombined, 0, 0}, {kCombined, 0, 1}, {kCombined, 1, 2}},
         "S< s s S>0 draw"},
        {"static batches split past 49152 indices",
         {{kCombined, 0, 0}, {kCombined, 0, 1}, {kCombined, 0, 2}},
         "S< s s S>0 draw"},
        {"a static renderer ends a dynamic group",
         {{kCube, 0, -1}, {kCube, 0, -1}, {kCombined, 0, 0}},
         "D<48/72 d d D>0 draw"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.draws), c.expected) << c.name;
}

// Three equal cubes would otherwise form one batch, so the flag alone accounts for the three
// single draws.
TEST_F(MeshRendererBatchingTest, WithoutTheBuildFlagEveryDrawIsSingle)
{
    build->enableDynamicBatching = false;
    EXPECT_EQ(Run(std::vector<Draw>(3, Draw{kCube, 0, -1})), "draw draw draw");
}

// The product of vertices and channels is limited too: 300 * 3 = 900 is accepted and 300 * 4 =
// 1200 is not. The mesh has no colours of its own, so it is the bound channels that count.
TEST_F(MeshRendererBatchingTest, AFourthChannelTakesAnEdgeMeshOutOfTheBatch)
{
    channels.Bind(kVertexChannelColor, kVertexChannelColor);
    EXPECT_EQ(Run({{kEdge, 0, -1}, {kEdge, 0, -1}}), "draw draw");
    EXPECT_TRUE(CanDynamicBatchMesh(MakeMesh(kEdge), 0x7u, 300));
    EXPECT_FALSE(CanDynamicBatchMesh(MakeMesh(kEdge), 0xFu, 300));
    // One channel gives a product of only 301, so this refusal comes from the separate limit of
    // 300 vertices.
    EXPECT_FALSE(CanDynamicBatchMesh(MakeMesh(kBig), 0x1u, 301));
}

TEST_F(MeshRendererBatchingTest, FencesInverseScaleAndTheOneByOnePath)
{
    Mesh& a = MakeMesh(kCube);
    Mesh& b = MakeMesh(kCube);
    MeshRenderer& first = MakeRenderer(&a);
    MeshRenderer& second = MakeRenderer(&b);
    const BatchInstance records[2] = {{Matrix4x4f::Identity(), &first, 0, 0}, {Matrix4x4f::Identity(), &second, 0, 0}};
    trace.SetInverseScale(0.5f);
    // Cleared after the scale is set, so that the test's own SetInverseScale call is not among
    // those examined.
    trace.ClearCalls();
    DrawMeshRendererRun(records, 2, channels);
    // The batch resets the inverse scale to 1 in place of the 0.5 set above. Since the field
    // starts at 0, this also shows that a dynamic batch really ended.
    EXPECT_EQ(trace.endInverseScale, 1.0f);
    // The batch takes the next fence before handing the meshes over and inserts it after the batch.
    std::vector<std::string> order;
    // Searching backwards from position 0 can match only at the start of the text, so this is a
    // prefix test that ignores the arguments.
    for (const std::string& call : trace.GetCalls())
        if (call.rfind("GetNextCPUFence", 0) == 0 || call.rfind("InsertCPUFence", 0) == 0 ||
            call.rfind("SetInverseScale", 0) == 0)
            order.push_back(call);
    EXPECT_EQ(order, (std::vector<std::string>{"GetNextCPUFence()", "SetInverseScale(1)", "InsertCPUFence()"}));

    // One by one, the remembered inverse scale is restored before each draw.
    build->enableDynamicBatching = false;
    trace.SetInverseScale(0.25f);
    trace.ClearCalls();
    DrawMeshRendererRun(records, 2, channels);
    int restored = 0;
    for (const std::string& call : trace.GetCalls())
        if (call.rfind("SetInverseScale", 0) == 0)
        {
            ++restored;
            EXPECT_EQ(call, "SetInverseScale(0.25)");
        }
    // Without this count the check inside the loop would pass even if the scale were not set at
    // all.
    EXPECT_EQ(restored, 2);
}

TEST_F(MeshRendererBatchingTest, TheCollectorHandsMeshRunsToTheRoutine)
{
    Mesh& a = MakeMesh(kCube);
    Mesh& b = MakeMesh(kCube);
    MeshRenderer& first = MakeRenderer(&a);
    MeshRenderer& second = MakeRenderer(&b);
    // If another routine were registered for this renderer type, the trace below would say nothing
    // about DrawMeshRendererRun.
    ASSERT_EQ(GetRendererBatchRoutine(kBatchRendererMesh), &DrawMeshRendererRun);
    BatchRenderer batch;
    trace.trace.clear();
    batch.Add(&first, 0, &channels, Matrix4x4f::Identity(), 0);
    batch.Add(&second, 0, &channels, Matrix4x4f::Identity(), 0);
    // The trace is read after the flush, when both renderers have been handed on as one run.
    batch.Flush();
    EXPECT_EQ(trace.Trace(), "D<48/72 d d D>0");
}
} // namespace
