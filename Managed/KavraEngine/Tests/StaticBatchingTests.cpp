// KavraEngine.StaticBatchingUtility's two internal calls through the managed API over the engine's
// static combine: mesh records to one combined mesh in the records' space, sub-mesh records to one
// sub-mesh each, the mirrored record's winding, the records that contribute nothing, and the refusal of a
// missing target mesh; and KavraEngine.StaticBatchCombiner over scenes of game objects: the order by
// material and lightmap, the records, names and subset indices it hands out, the 64000-vertex cut, the
// too-many-materials trim, the skip rules and a second run.

#include <cstring>
#include <string>
#include <vector>

#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/Renderer.h"
#include "Managed/KavraEngine/Rendering/Mesh.h"
#include "Managed/KavraEngine/Rendering/StaticBatching.h"
#include "Managed/KavraEngine/Tests/MeshTestSupport.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Camera/Renderers/MeshFilter.h"
#include "Runtime/Camera/Renderers/MeshRenderer.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Tests/GameObject/SceneCleanup.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Shaders/Material.h"
#include "Platform/Vantor/VantorInvoke.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/GfxDeviceRecorder.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Shaders/CGProgram.h"

namespace enginetest
{
namespace
{
namespace ke = kavraengine;
using MeshRecord = ke::MeshSubsetCombineUtility::MeshInstance;
using SubMeshRecord = ke::MeshSubsetCombineUtility::SubMeshInstance;

// Builds the record arrays for the two combine calls by hand. Records name their mesh by instance
// ID rather than by reference, which is what lets a test describe a null mesh (ID 0) or one that
// has since been destroyed.
class ManagedStaticBatchingTest : public ManagedMeshTest
{
protected:
    // A script-made triangle at (0,0,0), (1,0,0), (0,1,0).
    static ke::Mesh* MakeTriangle()
    {
        auto* mesh = vantor::New<ke::Mesh>();
        mesh->Construct();
        // Vertices go in before triangles, because the indices 0 to 2 refer to them.
        mesh->set_vertices(ValueArray<ke::Vector3>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
        mesh->set_triangles(ValueArray<int32_t>({0, 1, 2}));
        return mesh;
    }
    static ke::Matrix4x4 Translation(float x, float y, float z)
    {
        // The offset sits in the fourth column, so points are multiplied as column vectors: with x
        // = -5 the vertex (1, 0, 0) lands on (-4, 0, 0).
        ke::Matrix4x4 m{};
        m.m00 = m.m11 = m.m22 = m.m33 = 1.0f;
        m.m03 = x;
        m.m13 = y;
        m.m23 = z;
        return m;
    }
    static MeshRecord MeshOf(ke::Mesh* mesh, const ke::Matrix4x4& transform)
    {
        MeshRecord record{};
        record.meshInstanceID = mesh != nullptr ? mesh->GetInstanceID() : 0;
        record.transform = transform;
        // Unit tiling and zero offset leave lightmap coordinates as they are.
        record.lightmapTilingOffset = ke::Vector4{1, 1, 0, 0};
        return record;
    }
    static SubMeshRecord SubMeshOf(ke::Mesh* mesh, int32_t vertexOffset, const ke::Matrix4x4& transform)
    {
        SubMeshRecord record{};
        record.meshInstanceID = mesh != nullptr ? mesh->GetInstanceID() : 0;
        // The offset is the position of this mesh's first vertex in the combined mesh. It must
        // match the order of the records given to the vertex combine: after one triangle, the
        // second one's offset is 3.
        record.vertexOffset = vertexOffset;
        // An arbitrary number; the tests using this record check nothing that depends on it.
        record.gameObjectInstanceID = 12345;
        record.subMeshIndex = 0;
        record.transform = transform;
        return record;
    }
    // Reads through the native mesh, so it still works after the index combine has closed the mesh
    // to scripts.
    static std::vector<uint32_t> SubMesh(const ::Mesh& mesh, int index)
    {
        std::vector<uint32_t> indices;
        mesh.GetSubMeshTriangles(indices, index);
        return indices;
    }
};

TEST_F(ManagedStaticBatchingTest, TwoMeshRecordsMakeOneMeshWithASubMeshPerRecord)
{
    ke::Mesh* a = MakeTriangle();
    ke::Mesh* b = MakeTriangle();
    const ke::Matrix4x4 left = Translation(-5, 0, 0);
    const ke::Matrix4x4 up = Translation(0, 3, 1);
    // The vertex combine must come first: it creates the mesh that the index combine then fills
    // with sub-meshes. Both calls get the same transforms in the same order.
    ke::Mesh* combined = ke::StaticBatchingUtility::InternalCombineVertices(
        ValueArray<MeshRecord>({MeshOf(a, left), MeshOf(b, up)}), S("Combined Mesh (root: Track)"));
    ::Mesh* native = Native(combined);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(std::string(native->GetName()), "Combined Mesh (root: Track)");
    ASSERT_EQ(native->GetVertexCount(), 6u);
    std::vector<Vector3f> positions(6);
    native->GetVertices(positions.data());
    EXPECT_EQ(positions[0], Vector3f(-5, 0, 0));
    EXPECT_EQ(positions[1], Vector3f(-4, 0, 0));
    // The last vertex is the third one of b: (0, 1, 0) moved by (0, 3, 1) gives (0, 4, 1).
    EXPECT_EQ(positions[5], Vector3f(0, 4, 1));
    // The mesh stays readable between the two calls; it is the index combine that closes it.
    EXPECT_TRUE(combined->get_canAccess());

    ke::StaticBatchingUtility::InternalCombineIndices(
        ValueArray<SubMeshRecord>({SubMeshOf(a, 0, left), SubMeshOf(b, 3, up)}), combined);
    ASSERT_EQ(native->GetSubMeshCount(), 2u);
    EXPECT_EQ(SubMesh(*native, 0), (std::vector<uint32_t>{0, 1, 2}));
    // The second record's own indices 0, 1, 2 are raised by its vertex offset 3.
    EXPECT_EQ(SubMesh(*native, 1), (std::vector<uint32_t>{3, 4, 5}));
    // No longer readable by scripts: later reads are refused, a later batching run skips it.
    EXPECT_FALSE(combined->get_canAccess());
    EXPECT_TRUE(native->GetKeepIndices());
    ScopedLogCapture log;
    // The refused read returns an empty array and logs an error instead of raising, so both
    // effects are checked.
    EXPECT_EQ(vantor::ArrayGetLength(combined->get_vertices()), 0u);
    EXPECT_NE(log.All().find("Not allowed to access vertices on mesh 'Combined Mesh (root: Track)'"),
              std::string::npos);
}

TEST_F(ManagedStaticBatchingTest, AMirroringRecordKeepsItsWinding)
{
    ke::Mesh* a = MakeTriangle();
    ke::Matrix4x4 mirror = Translation(0, 0, 0);
    // Negating x gives the matrix a negative determinant, which turns the triangle's facing
    // around. Reversing the indices from 0, 1, 2 to 2, 1, 0 turns it back, and that reversed order
    // is what the test expects.
    mirror.m00 = -1.0f;
    ke::Mesh* combined = ke::StaticBatchingUtility::InternalCombineVertices(
        ValueArray<MeshRecord>({MeshOf(a, mirror)}), S("Mirror"));
    ASSERT_NE(Native(combined), nullptr);
    ke::StaticBatchingUtility::InternalCombineIndices(ValueArray<SubMeshRecord>({SubMeshOf(a, 0, mirror)}),
                                                      combined);
    EXPECT_EQ(SubMesh(*Native(combined), 0), (std::vector<uint32_t>{2, 1, 0}));
}

TEST_F(ManagedStaticBatchingTest, RecordsThatResolveToNothingAddNothing)
{
    ke::Mesh* a = MakeTriangle();
    ke::Mesh* gone = MakeTriangle();
    // The ID is read while the native mesh still exists; the stale record below needs it after the
    // destruction.
    const int goneID = gone->GetInstanceID();
    DestroySingleObject(Native(gone));
    // Built from the living mesh and then given the dead ID, so the rest of the record is valid
    // and the ID alone makes it resolve to nothing.
    MeshRecord stale = MeshOf(a, Translation(0, 0, 0));
    stale.meshInstanceID = goneID;
    ke::Mesh* combined = ke::StaticBatchingUtility::InternalCombineVertices(
        ValueArray<MeshRecord>(
            {MeshOf(nullptr, Translation(0, 0, 0)), stale, MeshOf(a, Translation(0, 0, 0))}),
        S("Some"));
    ASSERT_NE(Native(combined), nullptr);
    // Of the three records, the null one and the stale one add no vertices, which leaves the 3 of
    // the last.
    EXPECT_EQ(Native(combined)->GetVertexCount(), 3u);

    // An empty or null array: an empty mesh with the name.
    for (vantor::ManagedArray* records :
         {ValueArray<MeshRecord>({}), static_cast<vantor::ManagedArray*>(nullptr)})
    {
        ke::Mesh* empty = ke::StaticBatchingUtility::InternalCombineVertices(records, S("Empty"));
        ASSERT_NE(Native(empty), nullptr);
        EXPECT_EQ(Native(empty)->GetVertexCount(), 0u);
        EXPECT_EQ(std::string(Native(empty)->GetName()), "Empty");
        // Null sub-mesh records with a valid target must pass without raising; the exception in
        // the next test comes from the target.
        ke::StaticBatchingUtility::InternalCombineIndices(nullptr, empty);
    }
}

TEST_F(ManagedStaticBatchingTest, AMissingTargetMeshRaises)
{
    ke::Mesh* a = MakeTriangle();
    const auto records = ValueArray<SubMeshRecord>({SubMeshOf(a, 0, Translation(0, 0, 0))});
    ke::Mesh* combined = ke::StaticBatchingUtility::InternalCombineVertices(
        ValueArray<MeshRecord>({MeshOf(a, Translation(0, 0, 0))}), S("Target"));
    // Destroys the native mesh but keeps its managed wrapper, so the loop covers a null reference
    // and a wrapper with nothing behind it. Both must raise the same exception.
    DestroySingleObject(Native(combined));
    for (ke::Mesh* target : {static_cast<ke::Mesh*>(nullptr), combined})
    {
        const Raised raised =
            Catch([&] { ke::StaticBatchingUtility::InternalCombineIndices(records, target); });
        EXPECT_EQ(raised.className, "NullReferenceException");
    }
    // The source is untouched.
    EXPECT_TRUE(a->get_canAccess());
    EXPECT_EQ(a->get_vertexCount(), 3);
}

// Adds scenes of native game objects to the record helpers. Objects are built on the native side,
// combined through the managed entry, and then inspected through the native renderers. The order
// in which a test creates objects and materials matters, because batching sorts by instance ID.
class StaticBatchCombinerTest : public ManagedStaticBatchingTest
{
protected:
    void TearDown() override
    {
        // The scene goes before the base clean-up, so no object of one test can become a candidate
        // in the next, where a combine without a root looks at every loaded object.
        DestroyEveryGameObjectHierarchy();
        ManagedStaticBatchingTest::TearDown();
    }
    // The cast is unchecked: T has to be the managed class that belongs to the native object.
    template <class T> static T* W(::Object* object)
    {
        return static_cast<T*>(ScriptingWrapperForObject(object));
    }

    static Kavra::Material* MakeMaterial(const char* name)
    {
        auto* material = static_cast<Kavra::Material*>(
            ::Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault));
        material->SetName(name);
        return material;
    }
    // A script-made mesh of `vertices` positions along x (one triangle over the first three).
    static ke::Mesh* MakeStrip(int32_t vertices)
    {
        std::vector<ke::Vector3> positions(static_cast<size_t>(vertices));
        // Positions fill rows of 100, so vertex 250 lies at (50, 2, 0). The mesh needs at least 3
        // vertices for its one triangle; the batching limit under test depends on the vertex
        // count, not on the shape.
        for (int32_t i = 0; i < vertices; ++i)
            positions[static_cast<size_t>(i)] = ke::Vector3{float(i % 100), float(i / 100), 0};
        auto* mesh = vantor::New<ke::Mesh>();
        mesh->Construct();
        mesh->set_vertices(ValueArray<ke::Vector3>(positions));
        mesh->set_triangles(ValueArray<int32_t>({0, 1, 2}));
        return mesh;
    }
    static ::Transform* MakeRoot(const char* name, const Vector3f& position)
    {
        ::GameObject* root = CreateGameObjectWithComponents(name, "Transform", nullptr);
        root->GetTransform().SetPosition(position);
        return &root->GetTransform();
    }
    // An object under parent drawing mesh with the materials, at local position.
    static ::MeshRenderer* Place(const char* name, ke::Mesh* mesh,
                                 const std::vector<Kavra::Material*>& materials, int lightmapIndex,
                                 const Vector3f& position, ::Transform* parent)
    {
        ::GameObject* object =
            CreateGameObjectWithComponents(name, "Transform", "MeshFilter", "MeshRenderer", nullptr);
        // The parent is set before the local position, so that the position is measured from the
        // parent. In the other order, attaching the object could change the local position just
        // given.
        if (parent != nullptr)
            object->GetTransform().SetParent(parent);
        object->GetTransform().SetLocalPosition(position);
        auto* renderer = object->QueryComponent<::MeshRenderer>();
        // The slots must exist before materials are put into them. Their number may exceed the
        // mesh's sub-mesh count, which the extra-materials test relies on.
        renderer->SetMaterialCount(int(materials.size()));
        for (size_t i = 0; i < materials.size(); ++i)
            renderer->SetMaterialAtIndex(materials[i]->GetInstanceID(), int(i));
        renderer->SetLightmapIndex(lightmapIndex);
        // The mesh is assigned through the managed filter. A null mesh is allowed and gives an
        // object with a filter but nothing to draw.
        W<ke::MeshFilter>(object->QueryComponent<::MeshFilter>())->set_sharedMesh(mesh);
        return renderer;
    }
    // The object must have a MeshFilter; the result is not checked here, so the filterless object
    // in the skip test is kept away from this helper.
    static ke::Mesh* SharedMeshOf(::MeshRenderer* renderer)
    {
        return W<ke::MeshFilter>(renderer->GetGameObject().QueryComponent<::MeshFilter>())->get_sharedMesh();
    }
    // A missing mesh gives an empty name instead of a crash, so a failed batch shows up as a plain
    // comparison failure.
    static std::string NameOf(ke::Mesh* mesh)
    {
        ::Mesh* native = Native(mesh);
        return native != nullptr ? native->GetName() : "";
    }
    static ke::GameObject* WrapperOf(::Transform* transform)
    {
        return W<ke::GameObject>(&transform->GetGameObject());
    }
    // What the combined mesh holds after the index combine (its vertices live on the device only): the
    // vertex count, every sub-mesh's bounds and indices.
    static std::vector<float> Contents(ke::Mesh* mesh)
    {
        ::Mesh* native = Native(mesh);
        std::vector<float> out;
        if (native == nullptr)
            return out;
        // The layout is one vertex count, then six bounds values and the indices for each
        // sub-mesh. Putting it all into one float vector lets two meshes be compared with a single
        // equality; the index values used here are small enough for a float to hold exactly.
        out.push_back(float(native->GetVertexCount()));
        for (unsigned i = 0; i < native->GetSubMeshCount(); ++i)
        {
            const AABB& box = native->GetSubMesh(i).localAABB;
            out.insert(out.end(), {box.m_Center.x, box.m_Center.y, box.m_Center.z, box.m_Extent.x,
                                   box.m_Extent.y, box.m_Extent.z});
            for (uint32_t index : SubMesh(*native, int(i)))
                out.push_back(float(index));
        }
        return out;
    }

    // Six triangles in two materials and one lightmap index under a root at (10, 0, 0), created in
    // alternating material order; the renderers in creation order.
    std::vector<::MeshRenderer*> SixInTwoMaterials(::Transform* root)
    {
        // The materials are made on the first call and reused, so a second scene in the same test
        // sorts by the same two IDs. They are created together, which is why testing one pointer
        // is enough.
        if (first == nullptr)
        {
            first = MakeMaterial("First");
            second = MakeMaterial("Second");
        }
        std::vector<::MeshRenderer*> renderers;
        const char* names[] = {"A", "B", "C", "D", "E", "F"};
        // A, C and E get the second material, B, D and F the first, with object i at local x = i.
        // Alternating them means that creation order and batch order differ, so a combiner that
        // did not sort would fail.
        for (int i = 0; i < 6; ++i)
            renderers.push_back(Place(names[i], MakeTriangle(), {i % 2 == 0 ? second : first}, 3,
                                      Vector3f(float(i), 0, 0), root));
        return renderers;
    }
    Kavra::Material* first = nullptr;
    Kavra::Material* second = nullptr;
};

TEST_F(StaticBatchCombinerTest, ASceneInTwoMaterialsBecomesOneMeshOrderedByMaterial)
{
    ::Transform* root = MakeRoot("Track", Vector3f(10, 0, 0));
    // The lightmap index is the same for all six objects, so the material alone separates the two
    // groups.
    const std::vector<::MeshRenderer*> r = SixInTwoMaterials(root);
    ke::StaticBatchingUtility::Combine(WrapperOf(root));

    ke::Mesh* combined = SharedMeshOf(r[0]);
    ::Mesh* native = Native(combined);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(NameOf(combined), "Combined Mesh (root: Track)");
    // Six triangles of 3 vertices each, with no sharing between objects.
    ASSERT_EQ(native->GetVertexCount(), 18u);
    ASSERT_EQ(native->GetSubMeshCount(), 6u);
    // Objects made at run time get ever lower instance IDs: the second material orders first, and the
    // objects are found in ascending ID order, so each material's objects come newest first (E, C, A,
    // then F, D, B). Each sub-mesh lies where its object lies relative to the root.
    const int expectedSubset[] = {2, 5, 1, 4, 0, 3};
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        ::MeshRenderer* renderer = r[size_t(i)];
        EXPECT_EQ(SharedMeshOf(renderer), combined);
        const int subset = renderer->GetSubsetIndex(0);
        // Traced through the order above: E, C, A take sub-meshes 0, 1, 2 and F, D, B take 3, 4,
        // 5. Read back in creation order from A to F, that is 2, 5, 1, 4, 0, 3.
        EXPECT_EQ(subset, expectedSubset[i]);
        // A batched renderer stores the combined mesh's instance ID here; one left out of batching
        // keeps 0, which the later tests use as the sign of a skip.
        EXPECT_EQ(renderer->GetStaticBatchIndex(), combined->GetInstanceID());
        EXPECT_EQ(renderer->GetStaticBatchRoot().GetInstanceID(), root->GetInstanceID());
        EXPECT_TRUE(renderer->GetEnabled());
        // A unit triangle at local x = i spans i to i + 1, so its centre is at i + 0.5. For C that
        // is 2.5 and not 12.5: the root's own x of 10 must not enter the combined mesh.
        EXPECT_EQ(native->GetSubMesh(size_t(subset)).localAABB.m_Center, Vector3f(float(i) + 0.5f, 0.5f, 0));
        // Vertices are laid out in the same order as the sub-meshes, 3 for each, so sub-mesh 2
        // uses 6, 7, 8.
        EXPECT_EQ(SubMesh(*native, subset),
                  (std::vector<uint32_t>{uint32_t(subset) * 3, uint32_t(subset) * 3 + 1,
                                         uint32_t(subset) * 3 + 2}));
    }
    EXPECT_FALSE(combined->get_canAccess());

    // A second run on the same root skips the batched renderers: nothing changes.
    ke::StaticBatchingUtility::Combine(WrapperOf(root));
    for (int i = 0; i < 6; ++i)
    {
        // The combined mesh is closed to scripts by now, so combining it again could not read its
        // vertices. The renderers must keep both the mesh and their subset.
        EXPECT_EQ(SharedMeshOf(r[size_t(i)]), combined);
        EXPECT_EQ(r[size_t(i)]->GetSubsetIndex(0), expectedSubset[i]);
    }
}

TEST_F(StaticBatchCombinerTest, TheSameSceneBatchedTwiceGivesIdenticalMeshes)
{
    ::Transform* one = MakeRoot("Track", Vector3f(10, 0, 0));
    const std::vector<::MeshRenderer*> a = SixInTwoMaterials(one);
    ::Transform* two = MakeRoot("Track", Vector3f(-7, 2, 0));
    // Same objects and names under a root at another place. Contents are stored relative to the
    // root, so the different position must leave no trace in the result.
    const std::vector<::MeshRenderer*> b = SixInTwoMaterials(two);
    ke::StaticBatchingUtility::Combine(WrapperOf(one));
    ke::StaticBatchingUtility::Combine(WrapperOf(two));
    // These locals hide the fixture's materials of the same names for the rest of the test.
    ke::Mesh* first = SharedMeshOf(a[0]);
    ke::Mesh* second = SharedMeshOf(b[0]);
    ASSERT_NE(Native(first), nullptr);
    ASSERT_NE(first, second) << "each root has its own batch";
    EXPECT_EQ(NameOf(first), NameOf(second));
    // One count plus six sub-meshes of 6 bounds values and 3 indices makes 55. Without this check,
    // two empty results would compare equal below.
    EXPECT_EQ(Contents(first).size(), 1u + 6u * 9u);
    EXPECT_EQ(Contents(first), Contents(second));
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(a[i]->GetSubsetIndex(0), b[i]->GetSubsetIndex(0));
}

TEST_F(StaticBatchCombinerTest, BatchesAreCutAt64000Vertices)
{
    struct Case
    {
        const char* what;
        std::vector<int32_t> sizes;
        std::vector<const char*> names; // the mesh each object ends with ("" = its own)
    };
    // A batch is closed when the next mesh would take it above 64000 vertices. 40000 + 40000 is
    // too many, and a batch of one mesh is left uncombined. 30000 + 30000 = 60000 fits, but a
    // third would make 90000. 32000 + 32000 is exactly 64000 and still fits, so the limit is
    // inclusive.
    const Case cases[] = {
        {"two of 40000: two batches of one mesh each, no combined mesh", {40000, 40000}, {"", ""}},
        // Found newest first (lower instance IDs), so the last two made form the first batch.
        {"four of 30000: two batches, the second numbered",
         {30000, 30000, 30000, 30000},
         {"Combined Mesh (root: Cut) 2", "Combined Mesh (root: Cut) 2", "Combined Mesh (root: Cut)",
          "Combined Mesh (root: Cut)"}},
        {"32000 twice fits exactly",
         {32000, 32000},
         {"Combined Mesh (root: Cut)", "Combined Mesh (root: Cut)"}},
    };
    // One material and one lightmap index for every piece, so vertex count is the sole reason for
    // a cut.
    Kavra::Material* material = MakeMaterial("Road");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ::Transform* root = MakeRoot("Cut", Vector3f(0, 0, 0));
        std::vector<::MeshRenderer*> renderers;
        std::vector<ke::Mesh*> own;
        for (int32_t size : c.sizes)
        {
            own.push_back(MakeStrip(size));
            renderers.push_back(Place("Piece", own.back(), {material}, 0, Vector3f(0, 0, 0), root));
        }
        ke::StaticBatchingUtility::Combine(WrapperOf(root));
        for (size_t i = 0; i < renderers.size(); ++i)
        {
            ke::Mesh* mesh = SharedMeshOf(renderers[i]);
            if (std::string(c.names[i]).empty())
            {
                // Compares the mesh itself and not its name: the object must still draw the very
                // mesh it was given.
                EXPECT_EQ(mesh, own[i]) << i;
                EXPECT_EQ(renderers[i]->GetStaticBatchIndex(), 0) << i;
            }
            else
            {
                EXPECT_EQ(NameOf(mesh), c.names[i]) << i;
                EXPECT_LE(Native(mesh)->GetVertexCount(), 64000u) << i;
            }
        }
        // Clears the scene inside the loop, since every case builds a root of the same name.
        DestroyEveryGameObjectHierarchy();
    }
}

TEST_F(StaticBatchCombinerTest, ExtraMaterialsAreWarnedOnceAndDropped)
{
    ::Transform* root = MakeRoot("Garage", Vector3f(0, 0, 0));
    Kavra::Material* paint = MakeMaterial("Paint");
    Kavra::Material* glass = MakeMaterial("Glass");
    Kavra::Material* chrome = MakeMaterial("Chrome");
    ke::Mesh* twoParts = MakeTriangle();
    // The second sub-mesh has to exist before triangles can be stored in it at index 1.
    Native(twoParts)->SetSubMeshCount(2, true);
    // The same three vertices in reverse order, so the car's two sub-meshes can be told apart in
    // the combined mesh.
    const uint32_t reversed[] = {2, 1, 0};
    ASSERT_TRUE(Native(twoParts)->SetTriangles(reversed, 3, 1));
    ::MeshRenderer* car = Place("Car", twoParts, {paint, glass, chrome}, 0, Vector3f(0, 0, 0), root);
    ::MeshRenderer* wall = Place("Wall", MakeTriangle(), {paint}, 0, Vector3f(5, 0, 0), root);

    // Capture starts after the scene is built, so the count covers what the combine itself logs.
    ScopedLogCapture log;
    ke::StaticBatchingUtility::Combine(WrapperOf(root));
    ASSERT_EQ(log.Count(), 1u) << log.All();
    EXPECT_NE(log.All().find("more materials (3) than its mesh has sub-meshes (2)"), std::string::npos)
        << log.All();
    // The material list is cut to the mesh's two sub-meshes: paint and glass stay in their slots
    // and chrome, the last one, is dropped.
    EXPECT_EQ(car->GetMaterialCount(), 2);
    EXPECT_EQ(car->GetMaterial(1).GetInstanceID(), glass->GetInstanceID());
    // The wall's one sub-mesh (made later, so a lower instance ID: it is found first) and the car's two.
    ke::Mesh* combined = SharedMeshOf(car);
    ASSERT_NE(Native(combined), nullptr);
    EXPECT_EQ(SharedMeshOf(wall), combined);
    EXPECT_EQ(Native(combined)->GetSubMeshCount(), 3u);
    EXPECT_EQ(wall->GetSubsetIndex(0), 0);
    // An object's sub-meshes take consecutive places: the wall has 0, so the car's material slots
    // 0 and 1 map to 1 and 2.
    EXPECT_EQ(car->GetSubsetIndex(0), 1);
    EXPECT_EQ(car->GetSubsetIndex(1), 2);
    // The wall's vertices fill 0 to 2 and the car's 3 to 5, so the car's reversed indices 2, 1, 0
    // become 5, 4, 3.
    EXPECT_EQ(SubMesh(*Native(combined), 2), (std::vector<uint32_t>{5, 4, 3}));
}

TEST_F(StaticBatchCombinerTest, ObjectsThatCannotBeBatchedAreSkippedSilently)
{
    ::Transform* root = MakeRoot("Skips", Vector3f(0, 0, 0));
    Kavra::Material* material = MakeMaterial("Road");
    ::MeshRenderer* good1 = Place("Good1", MakeTriangle(), {material}, 0, Vector3f(0, 0, 0), root);
    ::MeshRenderer* good2 = Place("Good2", MakeTriangle(), {material}, 0, Vector3f(1, 0, 0), root);
    ke::Mesh* locked = MakeTriangle();
    // Gives the mesh the unreadable state directly, without a batching run before it.
    Native(locked)->SetIsReadable(false);
    ::MeshRenderer* unreadable = Place("Unreadable", locked, {material}, 0, Vector3f(2, 0, 0), root);
    ::MeshRenderer* disabled = Place("Disabled", MakeTriangle(), {material}, 0, Vector3f(3, 0, 0), root);
    disabled->SetEnabled(false);
    ::MeshRenderer* meshless = Place("Meshless", nullptr, {material}, 0, Vector3f(4, 0, 0), root);
    ::GameObject* bare = CreateGameObjectWithComponents("NoFilter", "Transform", "MeshRenderer", nullptr);
    // This renderer has no MeshFilter at all, unlike "Meshless", whose filter is empty. It is left
    // out of the loop below because SharedMeshOf needs a filter; here it must simply not disturb
    // the combine.
    bare->GetTransform().SetParent(root);
    // Outside the root: not a candidate.
    ::MeshRenderer* outside = Place("Outside", MakeTriangle(), {material}, 0, Vector3f(0, 0, 0), nullptr);

    ScopedLogCapture log;
    ke::StaticBatchingUtility::Combine(WrapperOf(root));
    // A skipped object is no reason for a warning, unlike surplus materials, which do log one.
    EXPECT_EQ(log.Count(), 0u) << log.All();
    ke::Mesh* combined = SharedMeshOf(good1);
    EXPECT_EQ(NameOf(combined), "Combined Mesh (root: Skips)");
    EXPECT_EQ(SharedMeshOf(good2), combined);
    for (::MeshRenderer* skipped : {unreadable, disabled, meshless, outside})
    {
        SCOPED_TRACE(skipped->GetGameObject().GetName());
        // Not sharing the combined mesh is one half of a skip; the zero batch index is the other,
        // showing the renderer was not marked as batched either.
        EXPECT_NE(SharedMeshOf(skipped), combined);
        EXPECT_EQ(skipped->GetStaticBatchIndex(), 0);
    }
    // Just the two good triangles, 3 vertices each, were copied.
    EXPECT_EQ(Native(combined)->GetVertexCount(), 6u);

    // Without a root every loaded object is a candidate; the batched ones are skipped, so the outside
    // object alone makes one record and no mesh, until a second batchable object appears.
    ke::StaticBatchingUtility::Combine(nullptr);
    // The unreadable, disabled and meshless objects are still ruled out in this wider search, so
    // there is no partner for the outside object and it stays unbatched.
    EXPECT_EQ(outside->GetStaticBatchIndex(), 0);
    ::MeshRenderer* another = Place("Another", MakeTriangle(), {material}, 0, Vector3f(9, 0, 0), nullptr);
    ke::StaticBatchingUtility::Combine(nullptr);
    EXPECT_EQ(NameOf(SharedMeshOf(outside)), "Combined Mesh (root: scene)");
    EXPECT_EQ(SharedMeshOf(another), SharedMeshOf(outside));
    // A combine without a root stores no root in the renderer, which reads back as instance ID 0;
    // the name says "scene" in place of a root's name.
    EXPECT_EQ(another->GetStaticBatchRoot().GetInstanceID(), 0);
}

TEST_F(StaticBatchCombinerTest, TheOrderComparerAndTheEntriesThroughMethodRecords)
{
    // Creation order is part of the test: "High" is made later, so its instance ID is the lower
    // one and it sorts ahead of "Low".
    Kavra::Material* low = MakeMaterial("Low");
    Kavra::Material* high = MakeMaterial("High");
    ::MeshRenderer* lit = Place("Lit", MakeTriangle(), {low}, 5, Vector3f(0, 0, 0), nullptr);
    ::MeshRenderer* unlit = Place("Unlit", MakeTriangle(), {low}, -1, Vector3f(0, 0, 0), nullptr);
    ::MeshRenderer* other = Place("Other", MakeTriangle(), {high}, -1, Vector3f(0, 0, 0), nullptr);
    ::GameObject* bare = CreateGameObjectWithComponents("Bare", "Transform", nullptr);
    auto* comparer = vantor::New<ke::StaticBatchCombiner::BatchOrderComparer>();
    vantor::Object* gLit = W<ke::GameObject>(&lit->GetGameObject());
    vantor::Object* gUnlit = W<ke::GameObject>(&unlit->GetGameObject());
    vantor::Object* gOther = W<ke::GameObject>(&other->GetGameObject());
    vantor::Object* gBare = W<ke::GameObject>(bare);
    struct Case
    {
        vantor::Object* a;
        vantor::Object* b;
        int32_t expected;
    };
    // Material decides first and lightmap index second: Lit and Unlit share a material, so -1
    // comes before 5, while Other precedes Lit through its material. An object without a renderer
    // sorts after one that has a material, and two operands without renderers tie, even when one
    // is null or a string.
    const Case cases[] = {
        // Run-time instance IDs are negative and fall: the later material orders first.
        {gLit, gLit, 0},    {gUnlit, gLit, -1}, {gLit, gUnlit, 1},   {gLit, gOther, 1},
        {gOther, gLit, -1}, {gBare, gUnlit, 1}, {gBare, nullptr, 0}, {S("text"), gBare, 0},
    };
    // Through the interface method, as the class library's sort calls it.
    const vantor::Method* compare = vantor::FindMethod(vantor::ClassOf<vantor::IComparer>(), "Compare", 2);
    // The interface method is looked up once and dispatched on the comparer object, so this also
    // checks that the class implements the interface and not just a method of that name.
    for (const Case& c : cases)
        EXPECT_EQ(vantor::CallVirtual<int32_t>(compare, comparer, c.a, c.b), c.expected);

    // The public entry and the array form through their records; an array of another class is refused.
    const vantor::Method* entry =
        vantor::FindMethod(vantor::ClassOf<ke::StaticBatchingUtility>(), "Combine", 1);
    ASSERT_NE(entry, nullptr);
    void* noRoot[] = {nullptr};
    vantor::Object* exception = nullptr;
    // A null root passed through the method record must act like the direct call with null: the
    // three rendered objects join one scene batch, and the bare one has nothing to add.
    vantor::RuntimeInvoke(entry, nullptr, noRoot, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(NameOf(SharedMeshOf(lit)), "Combined Mesh (root: scene)");
    EXPECT_EQ(SharedMeshOf(other), SharedMeshOf(lit));
    // The array's element class is the base Object, although its one element is a real game
    // object. It is the class of the array that gets it refused, not what it holds.
    vantor::ManagedArray* objects = vantor::ArrayNew(vantor::ClassOf<ke::Object>(), 1);
    vantor::ArraySetReference(objects, 0, gBare);
    const Raised raised = Catch([&] { ke::StaticBatchCombiner::Combine(objects, nullptr); });
    EXPECT_EQ(raised.className, "InvalidCastException");
}
} // namespace
} // namespace enginetest
