// Intermediate renderers headless: what a renderer holds after creation (layers, sub-mesh indices, the
// fixed transform, the sorting order), the two lists and when they are emptied, the pools' accounting
// over frames, and the paths where the mesh is missing, destroyed or the material is null, drawn through
// the real forward loop on the recording device.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderPipelineHooks.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Tests/Support/CameraTestSupport.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderBuilder.h"
#include "Runtime/Shaders/ShaderBuilding.h"
#include "Runtime/Shaders/ShaderSystem.h"

using namespace cameratest;

namespace
{
// A device buffer that counts the sub-mesh draws asked of it.
class CountingVBO : public VBO
{
public:
    void UpdateVertexData(const VertexBufferData&) override {}
    void UpdateIndexData(const IndexBufferData&) override {}
    void DrawVBO(const VertexChannelBindings&, uint32_t firstByte, uint32_t indexCount, int, uint32_t,
                 uint32_t) override
    {
        draws->push_back({firstByte, indexCount});
    }
    void DrawCustomIndexed(const VertexChannelBindings&, const uint16_t*, uint32_t, int, uint32_t, uint32_t,
                           uint32_t) override
    {
    }
    bool MapVertexStream(VertexStreamData&, unsigned) override { return false; }
    void UnmapVertexStream(unsigned) override {}
    bool IsVertexBufferLost() const override { return false; }
    int32_t GetRuntimeMemorySize() const override { return 0; }
    struct Draw
    {
        uint32_t firstByte, indexCount;
    };
    std::vector<Draw>* draws = nullptr;
};

class CountingDevice : public GfxDeviceRecorder
{
public:
    VBO* CreateVBO() override
    {
        auto* vbo = new CountingVBO();
        vbo->draws = &draws;
        return vbo;
    }
    void DeleteVBO(VBO* vbo) override { delete vbo; }
    std::vector<CountingVBO::Draw> draws;
};

Matrix4x4f Translation(const Vector3f& t)
{
    Matrix4x4f m;
    m.SetIdentity();
    m(0, 3) = t.x;
    m(1, 3) = t.y;
    m(2, 3) = t.z;
    return m;
}

class IntermediateRendererTest : public CameraTest
{
protected:
    void RegisterMoreClasses() override
    {
        RegisterShaderClasses();
        RegisterClassCallbacksOf<QualitySettings>();
    }
    void SetUp() override
    {
        CameraTest::SetUp();
        SetGfxDevice(&drawDevice);
        GetGraphicsCaps().shaderFlags[0] = true;
        GetGraphicsCaps().shaderLevel = 30;
        shell.screenWidth = 64;
        shell.screenHeight = 64;
        Surfex::InitializeShaderSystem();
        Surfex::SetShaderBuilder(&Surfex::GetRuntimeShaderBuilder());
        // The renderer scene's and culling's pipeline steps, as the player installs them.
        CreateRendererScene();
        manager->SetWindowRect(Rectf{0, 0, 64, 64});
        settings = static_cast<RenderSettings*>(
            Object::CreateByClassID(ClassID::RenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
        settings->Reset();
        SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);
        ASSERT_EQ(LiveBlocks(), 0);
    }
    void TearDown() override
    {
        if (GetRendererScenePtr() != nullptr)
            GetRendererScene().ClearIntermediateRenderers();
        Surfex::SetShaderBuilder(nullptr);
        CameraTest::TearDown();
        SetGfxDevice(nullptr);
        Kavra::Material::CleanupClass();
        Surfex::CleanupShaderSystem();
        EXPECT_EQ(LiveBlocks(), 0) << "a renderer outlived its list";
    }

    static int LiveBlocks()
    {
        return GetIntermediateRendererPoolStats(0).liveBlocks + GetIntermediateRendererPoolStats(1).liveBlocks;
    }
    static IntermediateRenderers& SceneList() { return GetRendererScene().GetIntermediateRenderers(); }
    // The end of the frame's rendering as the player loop runs it.
    static void EndFrame() { GetRenderPipelineHooks().rendererSceneEndFrame(); }

    Kavra::Material* MakeOpaqueMaterial()
    {
        auto* shader =
            static_cast<Shader*>(Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
        ScopedLogCapture log;
        shader->SetScript(EngineString(kOpaqueShader));
        EXPECT_NE(shader->GetRuntimeShader(), nullptr) << log.All();
        return Kavra::Material::CreateMaterial(shader, 0);
    }
    // A mesh of `subMeshes` triangles, sub-mesh i spanning x in [i, i + 1], y in [0, 1].
    static Mesh& MakeMesh(int subMeshes)
    {
        auto* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        std::vector<Vector3f> positions;
        for (int i = 0; i < subMeshes; ++i)
        {
            positions.push_back(Vector3f(float(i), 0.0f, 0.0f));
            positions.push_back(Vector3f(float(i + 1), 0.0f, 0.0f));
            positions.push_back(Vector3f(float(i), 1.0f, 0.0f));
        }
        mesh->SetVertices(positions.data(), positions.size());
        mesh->SetSubMeshCount(size_t(subMeshes), false);
        for (int i = 0; i < subMeshes; ++i)
        {
            const uint32_t tri[3] = {uint32_t(3 * i), uint32_t(3 * i + 1), uint32_t(3 * i + 2)};
            mesh->SetTriangles(tri, 3, i);
        }
        mesh->RecalculateBounds();
        return *mesh;
    }
    // A camera at the origin looking along +z.
    Camera& MakeViewCamera(const char* name, float depth = 0.0f)
    {
        Camera& camera = MakeCamera(name, depth);
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetRenderingPath(1);
        return camera;
    }

    CountingDevice drawDevice;
    RenderSettings* settings = nullptr;
};

TEST_F(IntermediateRendererTest, CreationFixesLayerSubMeshTransformAndSortingOrder)
{
    Mesh& mesh = MakeMesh(3);
    Kavra::Material* material = MakeOpaqueMaterial();

    struct Case
    {
        const char* what;
        bool withMesh;
        int layer, subMesh;
        uint32_t storedLayer;
        int storedSubMesh;
    };
    const Case cases[] = {
        {"in range", true, 5, 2, 5, 2},
        {"layer 31", true, 31, 0, 31, 0},
        {"layer 32 stored as 0", true, 32, 1, 0, 1},
        {"negative layer stored as 0", true, -1, 1, 0, 1},
        {"sub-mesh -1 becomes 0", true, 3, -1, 3, 0},
        {"sub-mesh equal to the count becomes 0", true, 3, 3, 3, 0},
        {"null mesh keeps -1", false, 3, -1, 3, -1},
        {"null mesh keeps 7", false, 3, 7, 3, 7},
    };
    for (const Case& c : cases)
    {
        MeshIntermediateRenderer* r = AddMeshIntermediateRenderer(
            Translation(Vector3f(1, 2, 3)), c.withMesh ? &mesh : nullptr, PPtr<Kavra::Material>(material), c.layer,
            false, true, c.subMesh, nullptr);
        ASSERT_NE(r, nullptr) << c.what;
        EXPECT_EQ(r->GetLayer(), int(c.storedLayer)) << c.what;
        EXPECT_EQ(r->GetLayerMask(), 1u << c.storedLayer) << c.what;
        EXPECT_EQ(r->GetSubsetIndex(0), c.storedSubMesh) << c.what;
        EXPECT_EQ(r->GetSubsetIndex(4), c.storedSubMesh) << c.what;
        EXPECT_EQ(r->GetRendererType(), kRendererIntermediate);
        EXPECT_FALSE(r->GetCastShadows());
        EXPECT_TRUE(r->GetReceiveShadows());
        EXPECT_TRUE(r->IsVisibleInScene());
        EXPECT_FALSE(r->IsTransformDirty());
        EXPECT_FALSE(r->IsBoundsDirty());
        EXPECT_EQ(r->GetMaterialCount(), 1);
        for (int i : {0, 1, 9})
            EXPECT_EQ(r->GetMaterial(i), PPtr<Kavra::Material>(material)) << c.what << " " << i;
        EXPECT_EQ(r->GetDistanceSortingOrder(), 0);
        EXPECT_EQ(r->IsLinkedToMesh(), c.withMesh) << c.what;
        // The node keeps the layer given; the renderer keeps its own.
        const SceneNode& node = SceneList().nodes.back();
        EXPECT_EQ(node.renderer, r);
        EXPECT_EQ(node.layer, uint32_t(c.layer)) << c.what;
        EXPECT_EQ(node.occlusionIndex, -1);
        EXPECT_EQ(node.lodIndex, 0);
        EXPECT_EQ(node.lodMask, 0u);
    }
    EXPECT_EQ(SceneList().GetNodeCount(), int(std::size(cases)));
    EXPECT_EQ(mesh.GetIntermediateUsers().size(), 6u);

    // Bounds: the mesh's own (x 0..3, y 0..1), none without a mesh; the world box through the matrix.
    const AABB& local = SceneList().nodes[0].renderer->GetTransformInfoNoRefresh().localAABB;
    EXPECT_EQ(local.m_Center, Vector3f(1.5f, 0.5f, 0.0f));
    EXPECT_EQ(SceneList().bounds[0].m_Center, Vector3f(2.5f, 2.5f, 3.0f));
    EXPECT_EQ(SceneList().bounds[0].m_Extent, Vector3f(1.5f, 0.5f, 0.0f));
    const AABB& none = SceneList().nodes[6].renderer->GetTransformInfoNoRefresh().localAABB;
    EXPECT_EQ(none.m_Center, Vector3f::zero());
    EXPECT_EQ(none.m_Extent, Vector3f::zero());

    // The transform type and inverse scale of the matrix.
    struct ScaleCase
    {
        Vector3f scale;
        int type;
        float invScale;
    };
    const ScaleCase scales[] = {{Vector3f(1, 1, 1), 0, 1.0f}, {Vector3f(2, 2, 2), 1, 0.5f}, {Vector3f(1, 2, 1), 2, 1.0f}};
    for (const ScaleCase& s : scales)
    {
        Matrix4x4f m = Translation(Vector3f(0, 0, 4));
        m(0, 0) = s.scale.x;
        m(1, 1) = s.scale.y;
        m(2, 2) = s.scale.z;
        MeshIntermediateRenderer* r = AddMeshIntermediateRendererWithBounds(
            m, nullptr, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), PPtr<Kavra::Material>(material), 0, true, true,
            0, nullptr);
        const TransformInfo& info = r->GetTransformInfo();
        EXPECT_EQ(info.transformType, s.type);
        EXPECT_FLOAT_EQ(info.invScale, s.invScale);
        EXPECT_EQ(info.worldAABB.m_Extent, s.scale);
    }

    // The sorting order keeps its low 16 bits; that variant has its own pool.
    const uint32_t orders[][2] = {{0, 0}, {65535, 65535}, {65536, 0}, {70000, 4464}, {0xFFFFFFFFu, 65535}};
    for (const auto& order : orders)
    {
        MeshIntermediateRendererWithDistanceSortingOrder* r = AddMeshIntermediateRendererWithDistanceSortingOrder(
            Translation(Vector3f(0, 0, 0)), &mesh, order[0], mesh.GetLocalAABB(), PPtr<Kavra::Material>(material), 0, true,
            true, 0, nullptr);
        EXPECT_EQ(r->GetDistanceSortingOrder(), uint16_t(order[1])) << order[0];
    }
    EXPECT_EQ(GetIntermediateRendererPoolStats(1).liveBlocks, int(std::size(orders)));
    EXPECT_STREQ(GetIntermediateRendererPoolStats(0).name, "MeshIntermediateRenderer");
    EXPECT_STREQ(GetIntermediateRendererPoolStats(1).name, "MeshIntermediateRendererWithDistanceSortingOrder");

    EndFrame();
    EXPECT_EQ(LiveBlocks(), 0);
    EXPECT_EQ(SceneList().GetNodeCount(), 0);
    EXPECT_TRUE(mesh.GetIntermediateUsers().empty()) << "destroyed renderers leave the mesh's list";
}

// The scene-wide list is drawn by every camera of the frame and is empty after the frame; the arrays keep
// their capacity and the pool reuses its blocks.
TEST_F(IntermediateRendererTest, SceneWideRenderersLastOneFrameForEveryCamera)
{
    Mesh& mesh = MakeMesh(1);
    Kavra::Material* material = MakeOpaqueMaterial();
    MakeViewCamera("A", 0);
    MakeViewCamera("B", 1);
    int bubbles = 0;
    for (int frame = 0; frame < 3; ++frame)
    {
        for (int i = 0; i < 500; ++i)
            AddMeshIntermediateRenderer(Translation(Vector3f(0, 0, 5)), &mesh, PPtr<Kavra::Material>(material), 0,
                                        false, false, 0, nullptr);
        EXPECT_EQ(GetIntermediateRendererPoolStats(0).liveBlocks, 500);
        drawDevice.draws.clear();
        manager->RenderCameras();
        EXPECT_EQ(drawDevice.draws.size(), 1000u) << "both cameras draw every renderer";
        EXPECT_EQ(SceneList().GetNodeCount(), 500) << "kept until the frame's rendering ended";
        EndFrame();
        EXPECT_EQ(LiveBlocks(), 0) << frame;
        EXPECT_EQ(SceneList().GetNodeCount(), 0);
        EXPECT_GE(SceneList().nodes.capacity(), 500u);
        if (frame == 0)
        {
            bubbles = GetIntermediateRendererPoolStats(0).bubbles;
        }
        else
        {
            EXPECT_EQ(GetIntermediateRendererPoolStats(0).bubbles, bubbles) << "blocks are reused";
        }
    }
    EXPECT_GE(bubbles, (500 + 226) / 227);
}

// A spike of 70,000 in one frame: the pool grows to hold them, every block comes back after the frame and
// the pool lets its bubbles go; a steady 10,000 per frame keeps its bubbles.
TEST_F(IntermediateRendererTest, PoolsGrowForSeventyThousandAndShrinkAfterTheFrame)
{
    Mesh& mesh = MakeMesh(1);
    Kavra::Material* material = MakeOpaqueMaterial();
    for (int i = 0; i < 70000; ++i)
        ASSERT_NE(AddMeshIntermediateRenderer(Translation(Vector3f(float(i % 100), 0, 5)), &mesh,
                                              PPtr<Kavra::Material>(material), 0, false, false, 0, nullptr),
                  nullptr);
    EXPECT_EQ(GetIntermediateRendererPoolStats(0).liveBlocks, 70000);
    const int blocksPerBubble = kIntermediateRendererBubbleSize / kIntermediateRendererBlockSize;
    EXPECT_GE(GetIntermediateRendererPoolStats(0).bubbles, (70000 + blocksPerBubble - 1) / blocksPerBubble);
    EXPECT_EQ(mesh.GetIntermediateUsers().size(), 70000u);
    EndFrame();
    EXPECT_EQ(GetIntermediateRendererPoolStats(0).liveBlocks, 0);
    EXPECT_EQ(GetIntermediateRendererPoolStats(0).bubbles, 0);
    EXPECT_TRUE(mesh.GetIntermediateUsers().empty());

    int steady = -1;
    for (int frame = 0; frame < 3; ++frame)
    {
        for (int i = 0; i < 10000; ++i)
            AddMeshIntermediateRenderer(Translation(Vector3f(0, 0, 0)), &mesh, PPtr<Kavra::Material>(material), 0, false,
                                        false, 0, nullptr);
        EndFrame();
        const int bubbles = GetIntermediateRendererPoolStats(0).bubbles;
        EXPECT_GT(bubbles, 0);
        EXPECT_LE(bubbles, kIntermediateRendererKeptBubbles);
        if (steady >= 0)
        {
            EXPECT_EQ(bubbles, steady);
        }
        steady = bubbles;
    }
}

// A camera's own renderers: only that camera sees them; they go after its render unless the render keeps
// them (flag 64), and with the camera.
TEST_F(IntermediateRendererTest, CameraListIsSeenByItsCameraAndSurvivesOnlyFlag64)
{
    Mesh& mesh = MakeMesh(1);
    Kavra::Material* material = MakeOpaqueMaterial();
    Camera& own = MakeViewCamera("Own", 0);
    Camera& other = MakeViewCamera("Other", 1);
    AddMeshIntermediateRenderer(Translation(Vector3f(0, 0, 5)), &mesh, PPtr<Kavra::Material>(material), 0, false,
                                false, 0, &own);
    EXPECT_EQ(SceneList().GetNodeCount(), 0);
    EXPECT_EQ(own.GetIntermediateRenderers().GetNodeCount(), 1);

    CullResults otherResults;
    other.Cull(otherResults);
    EXPECT_TRUE(otherResults.nodes.empty());
    CullResults ownResults;
    own.Cull(ownResults);
    ASSERT_EQ(ownResults.nodes.size(), 1u);
    EXPECT_EQ(ownResults.output.visible[kCameraIntermediateRenderers].size, 1);

    // A render that keeps the list, then one that does not.
    drawDevice.draws.clear();
    own.Render(ownResults, kRenderFlagExplicit | kRenderFlagKeepIntermediateRenderers);
    EXPECT_EQ(drawDevice.draws.size(), 1u);
    EXPECT_EQ(own.GetIntermediateRenderers().GetNodeCount(), 1);
    own.Render(ownResults, kRenderFlagExplicit);
    EXPECT_EQ(drawDevice.draws.size(), 2u);
    EXPECT_EQ(own.GetIntermediateRenderers().GetNodeCount(), 0);
    EXPECT_EQ(LiveBlocks(), 0);

    // Through the render manager: drawn once, by its camera, then gone.
    AddMeshIntermediateRenderer(Translation(Vector3f(0, 0, 5)), &mesh, PPtr<Kavra::Material>(material), 0, false,
                                false, 0, &own);
    drawDevice.draws.clear();
    manager->RenderCameras();
    EXPECT_EQ(drawDevice.draws.size(), 1u);
    EXPECT_EQ(LiveBlocks(), 0);
    manager->RenderCameras();
    EXPECT_EQ(drawDevice.draws.size(), 1u);

    // A destroyed camera takes its renderers with it.
    AddMeshIntermediateRenderer(Translation(Vector3f(0, 0, 0)), &mesh, PPtr<Kavra::Material>(material), 0, false, false, 0,
                                &own);
    EXPECT_EQ(LiveBlocks(), 1);
    DestroyGameObjectHierarchy(own.GetGameObject());
    EXPECT_EQ(LiveBlocks(), 0);
    EXPECT_TRUE(mesh.GetIntermediateUsers().empty());
}

// The mesh destroyed while renderers still use it: they forget it, draw nothing and are destroyed with
// their list; a bounds change leaves them as they are. A null mesh, a null material and a NaN matrix draw
// nothing.
TEST_F(IntermediateRendererTest, DestroyedNullMeshAndNullMaterialDrawNothing)
{
    Kavra::Material* material = MakeOpaqueMaterial();
    MakeViewCamera("Main");
    Mesh& doomed = MakeMesh(2);
    Mesh& kept = MakeMesh(2);
    MeshIntermediateRenderer* first = AddMeshIntermediateRenderer(Translation(Vector3f(0, 0, 5)), &doomed,
                                                                  PPtr<Kavra::Material>(material), 0, false, false, 1,
                                                                  nullptr);
    MeshIntermediateRenderer* second = AddMeshIntermediateRenderer(Translation(Vector3f(0, 0, 6)), &doomed,
                                                                   PPtr<Kavra::Material>(material), 0, false, false,
                                                                   0, nullptr);
    AddMeshIntermediateRenderer(Translation(Vector3f(0, 0, 7)), &kept, PPtr<Kavra::Material>(material), 0, false,
                                false, 1, nullptr);
    // Linked at the front: the newest first.
    EXPECT_EQ(doomed.GetIntermediateUsers().size(), 2u);

    // A bounds change keeps the fixed bounds.
    const AABB before = first->GetTransformInfoNoRefresh().worldAABB;
    NotifyIntermediateUsers(doomed.GetIntermediateUsers(), kMeshBoundsChanged);
    NotifyIntermediateUsers(doomed.GetIntermediateUsers(), 7);
    EXPECT_EQ(first->GetMesh(), &doomed);
    EXPECT_EQ(first->GetTransformInfoNoRefresh().worldAABB.m_Center, before.m_Center);

    DestroySingleObject(&doomed);
    EXPECT_EQ(first->GetMesh(), nullptr);
    EXPECT_EQ(second->GetMesh(), nullptr);
    EXPECT_FALSE(first->IsLinkedToMesh());
    EXPECT_EQ(first->GetSubsetIndex(0), 1) << "the renderer keeps everything else";

    // A null mesh and a null material beside them.
    AddMeshIntermediateRenderer(Translation(Vector3f(0, 0, 5)), nullptr, PPtr<Kavra::Material>(material), 0, false,
                                false, 0, nullptr);
    AddMeshIntermediateRenderer(Translation(Vector3f(0, 0, 5)), &kept, PPtr<Kavra::Material>(), 0, false, false, 0,
                                nullptr);

    // A matrix with NaN: its world bounds are NaN and culling leaves it out.
    Matrix4x4f broken = Translation(Vector3f(0, 0, 5));
    broken(0, 3) = std::numeric_limits<float>::quiet_NaN();
    AddMeshIntermediateRenderer(broken, &kept, PPtr<Kavra::Material>(material), 0, false, false, 0, nullptr);

    drawDevice.draws.clear();
    manager->RenderCameras();
    // Only the renderer of the kept mesh with a material draws: its sub-mesh 1, the second triangle.
    ASSERT_EQ(drawDevice.draws.size(), 1u);
    EXPECT_EQ(drawDevice.draws[0].indexCount, 3u);
    EXPECT_NE(drawDevice.draws[0].firstByte, 0u);
    EndFrame();
    EXPECT_EQ(LiveBlocks(), 0);
    EXPECT_TRUE(kept.GetIntermediateUsers().empty());
}

// A list emptied from an index on destroys only those renderers.
TEST_F(IntermediateRendererTest, ClearFromAnIndexKeepsTheFirstRenderers)
{
    Mesh& mesh = MakeMesh(1);
    for (int i = 0; i < 5; ++i)
        AddMeshIntermediateRenderer(Translation(Vector3f(0, 0, 0)), &mesh, PPtr<Kavra::Material>(), 0, false, false, 0,
                                    nullptr);
    BaseRenderer* keptFirst = SceneList().nodes[0].renderer;
    SceneList().Clear(2);
    EXPECT_EQ(SceneList().GetNodeCount(), 2);
    EXPECT_EQ(SceneList().bounds.size(), 2u);
    EXPECT_EQ(SceneList().nodes[0].renderer, keptFirst);
    EXPECT_EQ(LiveBlocks(), 2);
    EXPECT_EQ(mesh.GetIntermediateUsers().size(), 2u);
    SceneList().Clear(9);
    EXPECT_EQ(LiveBlocks(), 2);
}
} // namespace

namespace
{
// A creator's values in the inline property block reach the device with the draw; a renderer without
// them hands the device nothing.
TEST_F(IntermediateRendererTest, TheInlinePropertyBlockReachesTheDeviceWhenUsed)
{
    Mesh& mesh = MakeMesh(1);
    Kavra::Material* material = MakeOpaqueMaterial();
    MakeViewCamera("Main");
    MeshIntermediateRenderer* plain = AddMeshIntermediateRenderer(Translation(Vector3f(0, 0, 5)), &mesh,
                                                                  PPtr<Kavra::Material>(material), 0, false, false,
                                                                  0, nullptr);
    EXPECT_EQ(plain->GetPropertyBlock(), nullptr);
    MeshIntermediateRenderer* tinted = AddMeshIntermediateRenderer(Translation(Vector3f(0, 0, 8)), &mesh,
                                                                   PPtr<Kavra::Material>(material), 0, false, false,
                                                                   0, nullptr);
    tinted->GetInlinePropertyBlock().AddFloat(ShaderPropertyName::Init("_Tint"), 0.25f);
    tinted->UsePropertyBlock();
    EXPECT_EQ(tinted->GetPropertyBlock(), &tinted->GetInlinePropertyBlock());

    drawDevice.draws.clear();
    manager->RenderCameras();
    ASSERT_EQ(drawDevice.draws.size(), 2u);
    // The farther renderer draws last (front to back): its block is the device's last.
    ASSERT_EQ(drawDevice.GetMaterialPropertyRecords().size(), 1u);
    ASSERT_EQ(drawDevice.GetMaterialPropertyValues().size(), 1u);
    float value = 0.0f;
    std::memcpy(&value, &drawDevice.GetMaterialPropertyValues()[0], sizeof(float));
    EXPECT_EQ(value, 0.25f);
    EndFrame();
}
} // namespace

namespace
{
// The clean-up callback empties the scene-wide list before it destroys the pools, and keeps a pool whose
// blocks a camera's list still holds; the start-up callback (or the next renderer) makes them again.
TEST_F(IntermediateRendererTest, CleanUpEmptiesTheSceneListAndKeepsPoolsStillInUse)
{
    Mesh& mesh = MakeMesh(1);
    Camera& camera = MakeViewCamera("Main");
    AddMeshIntermediateRenderer(Translation(Vector3f(0, 0, 5)), &mesh, PPtr<Kavra::Material>(), 0, false, false, 0,
                                nullptr);
    MeshIntermediateRenderer* kept = AddMeshIntermediateRenderer(Translation(Vector3f(0, 0, 5)), &mesh,
                                                                 PPtr<Kavra::Material>(), 0, false, false, 0, &camera);
    AddMeshIntermediateRendererWithDistanceSortingOrder(Translation(Vector3f(0, 0, 5)), &mesh, 3, mesh.GetLocalAABB(),
                                                        PPtr<Kavra::Material>(), 0, false, false, 0, nullptr);
    DestroyIntermediateRendererPools();
    EXPECT_EQ(SceneList().GetNodeCount(), 0);
    EXPECT_EQ(GetIntermediateRendererPoolStats(0).liveBlocks, 1);
    EXPECT_GT(GetIntermediateRendererPoolStats(0).bubbles, 0) << "the camera's renderer keeps its pool";
    EXPECT_EQ(GetIntermediateRendererPoolStats(1).bubbles, 0);
    EXPECT_EQ(kept->GetMesh(), &mesh);

    camera.GetIntermediateRenderers().Clear(0);
    DestroyIntermediateRendererPools();
    EXPECT_EQ(LiveBlocks(), 0);
    EXPECT_EQ(GetIntermediateRendererPoolStats(0).bubbles, 0);
    CreateIntermediateRendererPools();
    EXPECT_NE(AddMeshIntermediateRenderer(Translation(Vector3f(0, 0, 5)), &mesh, PPtr<Kavra::Material>(), 0, false,
                                          false, 0, nullptr),
              nullptr);
    EndFrame();
}
} // namespace
