/*
 * Checks how a MeshFilter and a MeshRenderer on one game object share a mesh, and what the
 * renderer then draws, bounds and stores. The filter holds the stored reference and pushes it to
 * the renderer, which keeps a cached pointer, registers as a user of the mesh and may swap in a
 * privately scaled copy. A recording device collects the index range of each buffer draw, so tests
 * can tell which sub-mesh was drawn, or that nothing was. The fixture's small triangle meshes have
 * bounds that can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/Renderers/MeshFilter.h"
#include "Runtime/Camera/Renderers/MeshRenderer.h"
#include "Runtime/Camera/TextureServices.h"
#include "Runtime/Camera/Tests/Support/CameraTestSupport.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Serialize/FieldNameConversion.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Graphics/MeshFilterMesh.h"
#include "Runtime/Graphics/RendererBounds.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Shaders/RendererPropertyBlock.h"

namespace
{
// A device buffer that keeps the sub-mesh ranges it was asked to draw.
class RangeVBO : public VBO
{
public:
    struct Draw
    {
        uint32_t firstByte, indexCount;
        int topology;
    };
    void UpdateVertexData(const VertexBufferData&) override {}
    void UpdateIndexData(const IndexBufferData&) override {}
    void DrawVBO(const VertexChannelBindings&, uint32_t firstByte, uint32_t indexCount, int topology, uint32_t,
                 uint32_t) override
    {
        // Only the range and topology are kept; the vertex range is dropped, so tests identify a
        // sub-mesh by its first byte and index count.
        draws->push_back({firstByte, indexCount, topology});
    }
    void DrawCustomIndexed(const VertexChannelBindings&, const uint16_t*, uint32_t, int, uint32_t, uint32_t,
                           uint32_t) override
    {
    }
    bool MapVertexStream(VertexStreamData&, unsigned) override { return false; }
    void UnmapVertexStream(unsigned) override {}
    bool IsVertexBufferLost() const override { return false; }
    int32_t GetRuntimeMemorySize() const override { return 0; }
    // CreateVBO must fill this in before the first draw, as DrawVBO uses it unchecked.
    std::vector<Draw>* draws = nullptr;
};

class RangeDevice : public GfxDeviceRecorder
{
public:
    VBO* CreateVBO() override
    {
        auto* vbo = new RangeVBO();
        // All buffers of the device append to this one list, so draws from different meshes stay
        // in call order. The list lives in the device, which must outlast its buffers.
        vbo->draws = &draws;
        return vbo;
    }
    void DeleteVBO(VBO* vbo) override { delete vbo; }
    std::vector<RangeVBO::Draw> draws;
};

class MeshRendererTest : public cameratest::CameraTest
{
protected:
    void SetUp() override
    {
        cameratest::CameraTest::SetUp();
        SetGfxDevice(&rangeDevice);
    }
    void TearDown() override
    {
        // The fixture destroys every object from one list: the renderers' private copies go first.
        std::vector<Object*> renderers;
        // The renderers are gathered before any is deactivated, because deactivating one can
        // destroy its private mesh copy, itself an object.
        Object::FindAllDerivedObjects(ClassID::MeshRenderer, &renderers, false);
        for (Object* renderer : renderers)
            static_cast<MeshRenderer*>(renderer)->Deactivate(kNormalDeactivate);
        // The range device is a fixture member, so the global device must stop pointing at it
        // before the fixture goes away.
        SetGfxDevice(&device);
        cameratest::CameraTest::TearDown();
    }

    // A mesh of `subMeshes` sub-meshes, sub-mesh i a triangle spanning x in [i, i + 1] and y in [0, i + 1].
    static Mesh& MakeMesh(int subMeshes)
    {
        auto* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        std::vector<Vector3f> positions;
        for (int i = 0; i < subMeshes; ++i)
        {
            positions.push_back(Vector3f(float(i), 0.0f, 0.0f));
            positions.push_back(Vector3f(float(i + 1), 0.0f, 0.0f));
            positions.push_back(Vector3f(float(i), float(i + 1), 0.0f));
        }
        mesh->SetVertices(positions.data(), positions.size());
        // The count is set before the loop so that triangles can be assigned to sub-meshes after
        // the first.
        mesh->SetSubMeshCount(size_t(subMeshes), false);
        for (int i = 0; i < subMeshes; ++i)
        {
            const uint32_t tri[3] = {uint32_t(3 * i), uint32_t(3 * i + 1), uint32_t(3 * i + 2)};
            mesh->SetTriangles(tri, 3, i);
        }
        mesh->RecalculateBounds();
        return *mesh;
    }

    // Both components are there from the start and the object is activated, so a mesh set on the
    // filter reaches the renderer at once.
    static GameObject& MakeObject(const char* name)
    {
        GameObject* gameObject =
            CreateGameObjectWithHideFlags(name, false, 0, "Transform", "MeshFilter", "MeshRenderer", nullptr);
        gameObject->Activate();
        return *gameObject;
    }
    // The result is not checked for null, so the object must have a filter; the same holds for
    // Renderer below.
    static MeshFilter& Filter(GameObject& gameObject)
    {
        return *static_cast<MeshFilter*>(gameObject.FindComponentExactClass(ClassID::MeshFilter));
    }
    static MeshRenderer& Renderer(GameObject& gameObject)
    {
        return *static_cast<MeshRenderer*>(gameObject.FindComponentExactClass(ClassID::MeshRenderer));
    }

    RangeDevice rangeDevice;
};

TEST_F(MeshRendererTest, TheFilterPushesItsMeshWhicheverComponentComesFirst)
{
    Mesh& mesh = MakeMesh(1);
    // Renderer added after the filter: the filter's "OnDidAddComponent" handler hands the mesh over.
    GameObject* late = CreateGameObjectWithHideFlags("Late", false, 0, "Transform", "MeshFilter", nullptr);
    Filter(*late).SetSharedMesh(mesh.GetInstanceID());
    ASSERT_NE(AddComponentToGameObject(*late, ClassID::MeshRenderer, nullptr, nullptr), nullptr);
    EXPECT_EQ(Renderer(*late).GetSharedMeshID(), mesh.GetInstanceID());
    EXPECT_EQ(Renderer(*late).GetCachedMesh(), &mesh);

    // Renderer first, filter loaded later: the filter's after-load step pushes what it read.
    GameObject* early = CreateGameObjectWithHideFlags("Early", false, 0, "Transform", "MeshRenderer", nullptr);
    ASSERT_NE(AddComponentToGameObject(*early, ClassID::MeshFilter, nullptr, nullptr), nullptr);
    Filter(*early).SetSharedMesh(mesh.GetInstanceID());
    ByteArray bytes;
    ASSERT_TRUE(WriteObjectToByteArray(Filter(*early), bytes, kTransferNone));
    // Clearing the renderer directly leaves the filter's reference alone, so a push after this
    // point can be told from the one made earlier.
    Renderer(*early).SetSharedMesh(0);
    ASSERT_TRUE(ReadObjectFromByteArray(Filter(*early), bytes, kTransferNone));
    // Reading restores the filter's field but does not push it; the renderer stays empty until
    // OnAfterLoad runs.
    EXPECT_EQ(Renderer(*early).GetSharedMeshID(), 0);
    EXPECT_EQ(Filter(*early).GetSharedMeshRef(), mesh.GetInstanceID());
    Filter(*early).OnAfterLoad(0);
    EXPECT_EQ(Renderer(*early).GetCachedMesh(), &mesh);
    // One user per renderer, the late one and the early one. Having its mesh set, cleared and
    // pushed again did not register the early renderer twice.
    EXPECT_EQ(mesh.GetObjectUsers().size(), 2u);
}

TEST_F(MeshRendererTest, SettingTheSameMeshKeepsTheStaticBatchAndChangingItLeavesIt)
{
    Mesh& mesh = MakeMesh(2);
    Mesh& other = MakeMesh(1);
    other.OnAfterLoad(4);
    GameObject& object = MakeObject("R");
    MeshRenderer& renderer = Renderer(object);
    Filter(object).SetSharedMesh(mesh.GetInstanceID());
    renderer.SetMaterialCount(2);
    renderer.SetSubsetIndex(0, 1);
    // Naming a subset ties the renderer to a static batch, identified by the instance ID of the
    // mesh it has at that moment. The mesh therefore has to be set first.
    ASSERT_EQ(renderer.GetStaticBatchIndex(), mesh.GetInstanceID());
    Filter(object).SetSharedMesh(mesh.GetInstanceID());
    EXPECT_EQ(renderer.GetStaticBatchIndex(), mesh.GetInstanceID());
    // Setting the same mesh again must not add a second entry for this renderer.
    EXPECT_EQ(mesh.GetObjectUsers().size(), 1u);

    Filter(object).SetSharedMesh(other.GetInstanceID());
    // Subset numbers refer to sub-meshes of the old mesh, so they are dropped with it, and the
    // user entry moves from the old mesh to the new one.
    EXPECT_TRUE(renderer.GetSubsetIndices().empty());
    EXPECT_EQ(renderer.GetStaticBatchIndex(), 0);
    EXPECT_TRUE(mesh.GetObjectUsers().empty());
    EXPECT_EQ(other.GetObjectUsers().size(), 1u);
    EXPECT_EQ(renderer.GetMeshInternalID(), other.GetRuntimeMeshID());
    // Without this check the comparison above would also hold if both IDs were 0.
    EXPECT_NE(renderer.GetMeshInternalID(), 0u);
}

TEST_F(MeshRendererTest, ANonUniformScaleDrawsAPrivateCopyRebuiltOnlyWhenTheScaleChanges)
{
    Mesh& mesh = MakeMesh(1);
    GameObject& object = MakeObject("R");
    MeshRenderer& renderer = Renderer(object);
    Filter(object).SetSharedMesh(mesh.GetInstanceID());
    Transform& transform = object.GetTransform();

    // A uniform scale needs no copy, so the shared mesh itself is returned and no scaled record is
    // kept.
    transform.SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    EXPECT_EQ(renderer.GetRenderMesh(), &mesh);
    EXPECT_EQ(renderer.GetScaledMeshRecord(), nullptr);

    transform.SetLocalScale(Vector3f(1.0f, 2.0f, 1.0f));
    Mesh* copy = renderer.GetRenderMesh();
    ASSERT_NE(copy, &mesh);
    ASSERT_NE(copy, nullptr);
    std::vector<Vector3f> positions(3);
    copy->GetVertices(positions.data());
    // Vertex 2 of the shared mesh is (0, 1, 0), so a y scale of 2 puts it at 2.
    EXPECT_FLOAT_EQ(positions[2].y, 2.0f);
    EXPECT_EQ(copy->GetHideFlags(), 13);
    // The ID is kept because the copy is destroyed further down, after which its pointer may not
    // be used, while an ID can still be looked up.
    const int copyID = copy->GetInstanceID();

    transform.SetLocalPosition(Vector3f(5.0f, 0.0f, 0.0f));
    // Moving the object changes its matrix but not its scale, so the copy must be neither replaced
    // nor altered.
    EXPECT_EQ(renderer.GetRenderMesh(), copy);
    // The old values are wiped so that the next check cannot pass on what the earlier read left
    // behind.
    positions.assign(3, Vector3f::zero());
    copy->GetVertices(positions.data());
    EXPECT_FLOAT_EQ(positions[2].y, 2.0f);

    transform.SetLocalScale(Vector3f(1.0f, 3.0f, 1.0f));
    // A new scale refills the existing copy instead of making another mesh. It starts again from
    // the shared vertices: y becomes 1 * 3 = 3, not 2 * 3 = 6.
    EXPECT_EQ(renderer.GetRenderMesh(), copy);
    copy->GetVertices(positions.data());
    EXPECT_FLOAT_EQ(positions[2].y, 3.0f);

    // A scale within 1e-5 of the copy's keeps it as it is.
    transform.SetLocalScale(Vector3f(1.0f, 3.000001f, 1.0f));
    EXPECT_EQ(renderer.GetRenderMesh(), copy);
    copy->GetVertices(positions.data());
    EXPECT_FLOAT_EQ(positions[2].y, 3.0f);

    transform.SetLocalScale(Vector3f(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(renderer.GetRenderMesh(), &mesh);
    EXPECT_EQ(renderer.GetScaledMeshRecord(), nullptr);
    // Returning to a uniform scale destroys the copy itself and does not merely forget it.
    EXPECT_EQ(Object::LookupInstanceID(copyID), nullptr);
}

TEST_F(MeshRendererTest, ACopyFollowsMeshEditsAndIsReleasedOnDeactivation)
{
    Mesh& mesh = MakeMesh(1);
    GameObject& object = MakeObject("R");
    MeshRenderer& renderer = Renderer(object);
    Filter(object).SetSharedMesh(mesh.GetInstanceID());
    object.GetTransform().SetLocalScale(Vector3f(1.0f, 2.0f, 1.0f));
    Mesh* copy = renderer.GetRenderMesh();
    ASSERT_NE(copy, &mesh);

    const Vector3f moved[3] = {{0, 0, 0}, {1, 0, 0}, {0, 4, 0}};
    // Editing the shared mesh makes the copy out of date. The next GetRenderMesh refills the same
    // copy, so y becomes 4 * 2 = 8.
    mesh.SetVertices(moved, 3);
    EXPECT_EQ(renderer.GetRenderMesh(), copy);
    std::vector<Vector3f> positions(3);
    copy->GetVertices(positions.data());
    EXPECT_FLOAT_EQ(positions[2].y, 8.0f);

    object.Deactivate(kNormalDeactivate);
    // From here on the first copy's pointer must not be used, since deactivation has released it.
    EXPECT_EQ(renderer.GetScaledMeshRecord(), nullptr);
    // Active again under the same scale: the copy is made again, not the shared mesh drawn unscaled.
    object.Activate();
    Mesh* again = renderer.GetRenderMesh();
    ASSERT_NE(again, &mesh);
    again->GetVertices(positions.data());
    EXPECT_FLOAT_EQ(positions[2].y, 8.0f);

    // A copy destroyed by someone else (a sweep of every object) is noticed, not used or destroyed twice.
    DestroySingleObject(again);
    Mesh* rebuilt = renderer.GetRenderMesh();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NE(rebuilt, &mesh);
    // The new copy is checked through its ID and not against the destroyed one, since a new object
    // may be given the same address.
    EXPECT_EQ(Object::LookupInstanceID(rebuilt->GetInstanceID()), rebuilt);
}

// With no vertices there is nothing to scale, so even a non-uniform scale returns the shared mesh
// and leaves no record.
TEST_F(MeshRendererTest, AMeshWithoutVertexDataIsDrawnUnscaled)
{
    auto* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    GameObject& object = MakeObject("R");
    Filter(object).SetSharedMesh(mesh->GetInstanceID());
    object.GetTransform().SetLocalScale(Vector3f(1.0f, 2.0f, 1.0f));
    EXPECT_EQ(Renderer(object).GetRenderMesh(), mesh);
    EXPECT_EQ(Renderer(object).GetScaledMeshRecord(), nullptr);
}

// Bounds come from the whole mesh, or from the union of the sub-meshes named in the slots when the
// renderer is statically batched. Each case reuses the same renderer, so the loop has to undo what
// the case before it set.
TEST_F(MeshRendererTest, LocalBounds)
{
    Mesh& mesh = MakeMesh(3);
    GameObject& object = MakeObject("R");
    MeshRenderer& renderer = Renderer(object);
    struct Case
    {
        const char* name;
        bool withMesh;
        std::vector<int> subsets; // empty: not statically batched
        Vector3f centre, extents;
    };
    // The three triangles together cover x and y from 0 to 3, hence centre and extents of 1.5.
    // Sub-meshes 0 and 1 cover 0 to 2 on both axes, giving 1 and 1. Slot value 7 falls back to
    // sub-mesh 2, with x from 2 to 3 and y from 0 to 3, giving centre (2.5, 1.5) and extents (0.5,
    // 1.5).
    const Case cases[] = {
        {"no mesh", false, {}, {0, 0, 0}, {0, 0, 0}},
        {"whole mesh", true, {}, {1.5f, 1.5f, 0}, {1.5f, 1.5f, 0}},
        {"one slot names sub-mesh 1", true, {1}, {1.5f, 1.0f, 0}, {0.5f, 1.0f, 0}},
        {"union of three slots", true, {2, 0, 1}, {1.5f, 1.5f, 0}, {1.5f, 1.5f, 0}},
        {"union of two slots", true, {0, 1}, {1.0f, 1.0f, 0}, {1.0f, 1.0f, 0}},
        {"a slot past the last sub-mesh takes the last", true, {7}, {2.5f, 1.5f, 0}, {0.5f, 1.5f, 0}},
    };
    for (const Case& c : cases)
    {
        Filter(object).SetSharedMesh(c.withMesh ? mesh.GetInstanceID() : 0);
        // Setting the same mesh again keeps the subset indices, so those of the previous case must
        // be cleared by hand.
        renderer.ClearSubsetIndices();
        // One material slot for each subset named below, and one slot when the case names none.
        renderer.SetMaterialCount(int(c.subsets.empty() ? 1 : c.subsets.size()));
        for (size_t i = 0; i < c.subsets.size(); ++i)
            renderer.SetSubsetIndex(int(i), c.subsets[i]);
        // The box is recomputed here and then read back from the stored transform info. The
        // expected values are whole or half numbers, which floats hold exactly, so they can be
        // compared for equality.
        renderer.UpdateLocalAABB();
        const AABB& box = renderer.GetTransformInfoNoRefresh().localAABB;
        EXPECT_EQ(box.m_Center, c.centre) << c.name;
        EXPECT_EQ(box.m_Extent, c.extents) << c.name;
    }
}

TEST_F(MeshRendererTest, RenderClampsTheSubsetAndADeletedMeshDrawsNothing)
{
    Mesh& mesh = MakeMesh(2);
    GameObject& object = MakeObject("R");
    MeshRenderer& renderer = Renderer(object);
    Filter(object).SetSharedMesh(mesh.GetInstanceID());
    VertexChannelBindings channels;
    renderer.Render(0, channels);
    renderer.Render(1, channels);
    // The mesh has sub-meshes 0 and 1, so 9 is clamped to 1 and the third draw has to repeat the
    // second one's range.
    renderer.Render(9, channels);
    ASSERT_EQ(rangeDevice.draws.size(), 3u);
    EXPECT_EQ(rangeDevice.draws[0].firstByte, mesh.GetSubMesh(0).firstByte);
    EXPECT_EQ(rangeDevice.draws[1].firstByte, mesh.GetSubMesh(1).firstByte);
    EXPECT_EQ(rangeDevice.draws[2].firstByte, mesh.GetSubMesh(1).firstByte);
    EXPECT_EQ(rangeDevice.draws[2].indexCount, 3u);

    // Destroyed between culling and drawing: the renderer forgets the pointer and keeps the ID.
    const int meshID = mesh.GetInstanceID();
    DestroySingleObject(&mesh);
    EXPECT_EQ(renderer.GetCachedMesh(), nullptr);
    EXPECT_EQ(renderer.GetSharedMeshID(), meshID);
    EXPECT_EQ(renderer.GetRenderMesh(), nullptr);
    renderer.Render(0, channels);
    // The count is still three, so rendering without a mesh returned before it reached a buffer.
    EXPECT_EQ(rangeDevice.draws.size(), 3u);
    EXPECT_EQ(renderer.GetMeshInternalID(), 0u);
}

TEST_F(MeshRendererTest, ComponentsAlone)
{
    Mesh& mesh = MakeMesh(1);
    // A filter without a renderer keeps its mesh; the reader and the bounds function answer from it.
    GameObject* filterOnly = CreateGameObjectWithHideFlags("F", false, 0, "Transform", "MeshFilter", nullptr);
    Filter(*filterOnly).SetSharedMesh(mesh.GetInstanceID());
    // Starts at a value that is not the mesh's ID, so the check below shows that the function
    // wrote its result.
    int meshID = -1;
    // The return value tells whether the object has a filter to read from; further down it is
    // false for an object with only a renderer.
    ASSERT_TRUE(GetMeshFilterSharedMeshRef(*filterOnly, meshID));
    EXPECT_EQ(meshID, mesh.GetInstanceID());
    Vector3f centre, extents;
    ASSERT_TRUE(CalculateLocalRendererBounds(*filterOnly, centre, extents));
    // The single triangle spans 0 to 1 in x and y, which gives 0.5 for both centre and extents.
    EXPECT_EQ(centre, Vector3f(0.5f, 0.5f, 0.0f));
    EXPECT_EQ(extents, Vector3f(0.5f, 0.5f, 0.0f));

    // A renderer without a filter has no mesh and draws nothing.
    GameObject* rendererOnly = CreateGameObjectWithHideFlags("R", false, 0, "Transform", "MeshRenderer", nullptr);
    rendererOnly->Activate();
    EXPECT_FALSE(GetMeshFilterSharedMeshRef(*rendererOnly, meshID));
    EXPECT_EQ(Renderer(*rendererOnly).GetRenderMesh(), nullptr);
    Renderer(*rendererOnly).Render(0, VertexChannelBindings());
    EXPECT_TRUE(rangeDevice.draws.empty());
    // Success with an empty box: a renderer without a mesh still has bounds. The variable still
    // held 0.5 from the filter's case, so the zero extents were written by this call.
    ASSERT_TRUE(CalculateLocalRendererBounds(*rendererOnly, centre, extents));
    EXPECT_EQ(extents, Vector3f::zero());
}

TEST_F(MeshRendererTest, TheTextureServicesSetTheFiltersMesh)
{
    Mesh& mesh = MakeMesh(1);
    GameObject& object = MakeObject("R");
    // The call takes a general component and sets the mesh only if it is a filter; the mesh then
    // reaches the renderer by the usual push.
    GetCameraTextureServices().SetSharedMesh(Filter(object), mesh.GetInstanceID());
    EXPECT_EQ(Filter(object).GetSharedMesh(), &mesh);
    EXPECT_EQ(Renderer(object).GetCachedMesh(), &mesh);
    // Any other component is left alone.
    GetCameraTextureServices().SetSharedMesh(object.GetTransform(), mesh.GetInstanceID());
}

TEST_F(MeshRendererTest, TheInstantiatedMeshIsMadeOnceAndRepointsBoth)
{
    Mesh& mesh = MakeMesh(1);
    GameObject& object = MakeObject("R");
    Filter(object).SetSharedMesh(mesh.GetInstanceID());
    Mesh* instance;
    {
        // Captures the warning that making an instance logs here, and the inner scope ends the
        // capture before the checks begin.
        ScopedLogCapture editModeWarning;
        instance = Filter(object).GetInstantiatedMesh();
    }
    ASSERT_NE(instance, nullptr);
    EXPECT_NE(instance, &mesh);
    // The filter now refers to the instance in place of the shared mesh, and the renderer was
    // given it too.
    EXPECT_EQ(Filter(object).GetSharedMeshRef(), instance->GetInstanceID());
    EXPECT_EQ(Renderer(object).GetCachedMesh(), instance);
    // A second call finds that the filter already holds its own instance and returns it, so no
    // further copy is made.
    EXPECT_EQ(Filter(object).GetInstantiatedMesh(), instance);
    Filter(object).SetInstantiatedMesh(nullptr);
    EXPECT_EQ(Renderer(object).GetCachedMesh(), nullptr);
}

TEST_F(MeshRendererTest, StoredFormsAndTheOldMeshFieldName)
{
    Mesh& mesh = MakeMesh(1);
    GameObject& object = MakeObject("R");
    Filter(object).SetSharedMesh(mesh.GetInstanceID());
    TypeTreeNode root;
    GenerateTypeTree(Filter(object), root, kTransferNone);
    const TypeTreeNode* field = FindTypeTreeNodeByPath(root, "m_Mesh");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(std::string(field->m_Type.c_str()), "PPtr<Mesh>");
    // The alignment bit is masked out because it depends on the fields below this one, not on the
    // flags of the field itself.
    EXPECT_EQ(field->m_MetaFlag & ~uint32_t(kMetaAnyChildAligned), 0x800u);
    ASSERT_NE(FindTypeTreeNodeByPath(root, "m_Mesh.m_FileID"), nullptr);
    ASSERT_NE(FindTypeTreeNodeByPath(root, "m_Mesh.m_PathID"), nullptr);

    // The renderer stores exactly the Renderer's fields.
    TypeTreeNode rendererRoot;
    GenerateTypeTree(Renderer(object), rendererRoot, kTransferNone);
    EXPECT_NE(FindTypeTreeNodeByPath(rendererRoot, "m_Materials"), nullptr);
    // The mesh is stored by the filter alone. The renderer gets it by the push after loading, so a
    // mesh field here would be a second source for the same value.
    EXPECT_EQ(FindTypeTreeNodeByPath(rendererRoot, "m_Mesh"), nullptr);
    Renderer(object).SetMaterialCount(2);
    Renderer(object).SetLightmapIndex(3);
    ByteArray bytes;
    ASSERT_TRUE(WriteObjectToByteArray(Renderer(object), bytes, kTransferNone));
    // A fresh object is the target, so the values checked below can only have come from the bytes.
    GameObject& other = MakeObject("Back");
    ASSERT_TRUE(ReadObjectFromByteArray(Renderer(other), bytes, kTransferNone));
    EXPECT_EQ(Renderer(other).GetMaterialCount(), 2);
    EXPECT_EQ(Renderer(other).GetLightmapIndex(), 3);

    // The table is global and may already exist. It is created, and later destroyed, only if this
    // test found none, so that a table made elsewhere survives.
    const bool made = GetFieldNameConversionTable() == nullptr;
    if (made)
        CreateFieldNameConversionTable();
    // The former name is registered by this call, so the table has to exist first.
    MeshFilter::InitializeClass();
    const FieldNameConversionTable::FormerNames* names = GetFieldNameConversionTable()->Find("MeshFilter", "m_Mesh");
    ASSERT_NE(names, nullptr);
    bool found = false;
    // The list may hold several former names, so it is searched for this one, with the text
    // compared and not the pointer.
    for (const auto& name : *names)
        found = found || std::string(name) == "m_LodMesh";
    EXPECT_TRUE(found);
    if (made)
        DestroyFieldNameConversionTable();
}
} // namespace
