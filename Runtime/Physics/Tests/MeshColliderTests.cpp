// MeshCollider over the engine's meshes and the kit (Bullet underneath): the stored form, shared and
// private kit meshes (scale, stale meshes), rebuilds on smoothing, kind and scale changes, the mesh's
// deletion, the refused triangle mesh on a dynamic body, Reset through the mesh filter's reader, ray hits
// with their triangle and barycentric coordinates, and balls on cooked grids as in plain kit calls.

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/MeshFilterMesh.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Physics/SkinnedClothHook.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

using namespace physicstest;

namespace
{
// cells x cells squares of side `size` in the y = 0 plane from (0, 0, 0) towards +x and +z, two triangles
// each, (a, c, b) and (b, c, d) for corners a = (x, z), b = (x + 1, z), c = (x, z + 1), d = (x + 1, z + 1).
Mesh& NewGrid(int cells, float size, const char* name = "Grid")
{
    // Creation by class ID is followed by Reset and the load step by hand, before any vertices or
    // triangles are set.
    auto* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->OnAfterLoad(4);
    mesh->SetName(name);
    std::vector<Vector3f> positions;
    // A row of cells has one more corner than it has cells: 2 cells give 3 corners a side and 9
    // vertices in all, the size several tests use for their position buffers.
    const int side = cells + 1;
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x)
            positions.emplace_back(float(x) * size, 0.0f, float(z) * size);
    mesh->SetVertices(positions.data(), positions.size());
    std::vector<uint32_t> indices;
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x)
        {
            // Vertices are stored row by row along x. In a grid of 2 cells a side, cell (1, 0) has
            // a = 1, b = 2, c = 4, d = 5 and gives (1, 4, 2) and (2, 4, 5). In this order the
            // faces point to +y, so rays cast downwards meet their front.
            const uint32_t a = uint32_t(z * side + x), b = a + 1, c = a + uint32_t(side), d = c + 1;
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    mesh->SetTriangles(indices.data(), uint32_t(indices.size()), 0);
    return *mesh;
}

// A tetrahedron-like tent over the unit square (the hull has volume).
Mesh& NewTent()
{
    Mesh& mesh = NewGrid(2, 0.5f, "Tent");
    std::vector<Vector3f> positions(9);
    mesh.GetVertices(positions.data());
    // Vertex 4 = 1 * 3 + 1 is the middle of the 3 x 3 corners, at (0.5, 0.5). Raising it alone
    // gives the hull a volume, which a flat grid lacks.
    positions[4].y = 1.0f;
    // The positions change before a collider has cooked the mesh, so the kit mesh in its cache is
    // later made from the tent and is not stale.
    mesh.SetVertices(positions.data(), positions.size());
    return mesh;
}

// Every test runs in an engine started and stopped around it. The exact kit mesh counts in the
// tests depend on that, since they cover the whole SDK.
class MeshColliderTest : public ::testing::Test
{
protected:
    // The graphics classes have to be registered too, because the tests create their meshes by
    // class ID.
    void SetUp() override { manager = StartPhysicsEngine(&RegisterGraphicsClasses); }
    void TearDown() override
    {
        // The reader is a global hook. Clearing it here also covers a test that ends early on a
        // failed ASSERT, so its lambda can't answer for the objects of a later test.
        SetMeshFilterMeshReader(nullptr);
        StopPhysicsEngine();
    }

    // The component is added first and has no mesh yet, unless a mesh filter reader supplies one,
    // so the shape is normally built inside SetSharedMesh with the scale and body the object has
    // by then.
    static MeshCollider& AddMeshCollider(GameObject& gameObject, Mesh* mesh)
    {
        MeshCollider& collider = Add<MeshCollider>(gameObject);
        collider.SetSharedMesh(mesh);
        return collider;
    }

    // Both counts include the meshes' cached kit meshes and the colliders' private ones, so a
    // private mesh that is not released shows up as one too many.
    static uint32_t TriangleMeshCount() { return GetPhysicsSDK()->GetNbTriangleMeshes(); }
    static uint32_t ConvexMeshCount() { return GetPhysicsSDK()->GetNbConvexMeshes(); }

    PhysicsManager* manager = nullptr;
};

TEST_F(MeshColliderTest, StoredFormTypeTreeAndRoundTrip)
{
    Mesh& mesh = NewGrid(2, 1.0f);
    MeshCollider& collider = AddMeshCollider(MakeObject("ground"), &mesh);
    EXPECT_FALSE(collider.GetSmoothSphereCollisions());
    EXPECT_FALSE(collider.GetConvex());
    // With smoothing on and convex off, the two neighbouring bytes differ, so swapped fields would
    // be noticed.
    collider.SetSmoothSphereCollisions(true);
    std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(collider);
    // Component 8, material 8, trigger and enabled 1 each, aligned; smoothing and convex 1 each, aligned;
    // the mesh reference 8.
    ASSERT_EQ(bytes.size(), 32u);
    // The offsets follow from the sizes above: trigger at 16, enabled at 17, padding up to 20,
    // smoothing at 20, convex at 21, padding up to 24, then the mesh reference from 24 to 32.
    EXPECT_EQ(bytes[20], 1u);
    EXPECT_EQ(bytes[21], 0u);
    EXPECT_EQ(Get<int32_t>(bytes, 24), mesh.GetInstanceID());

    TypeTreeNode root;
    GenerateTypeTree(collider, root, kTransferNone);
    EXPECT_EQ(root.m_Type, "MeshCollider");
    EXPECT_EQ(root.m_Version, 2);
    const char* const fields[][2] = {{"m_Material", "PPtr<PhysicMaterial>"},
                                     {"m_IsTrigger", "bool"},
                                     {"m_Enabled", "bool"},
                                     {"m_SmoothSphereCollisions", "bool"},
                                     {"m_Convex", "bool"},
                                     {"m_Mesh", "PPtr<Mesh>"}};
    for (const auto& field : fields)
    {
        const TypeTreeNode* node = FindTypeTreeNodeByPath(root, field[0]);
        ASSERT_NE(node, nullptr) << field[0];
        EXPECT_EQ(node->m_Type, field[1]) << field[0];
    }
    // The flag sits on the second bool of the pair and accounts for the padding in bytes 22 and 23
    // before the mesh reference.
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Convex")->m_MetaFlag & 0x4000u, 0x4000u) << "aligned after";

    // Another collider reads it and builds a smooth triangle shape on load.
    MeshCollider& other = Add<MeshCollider>(MakeObject("other"));
    // The read has to consume all 32 bytes. It only fills the fields; the shape comes with
    // OnAfterLoad on the next line.
    EXPECT_EQ(objectmodeltest::ReadStoredForm(other, bytes), bytes.size());
    other.OnAfterLoad(0);
    EXPECT_TRUE(other.GetSmoothSphereCollisions());
    EXPECT_EQ(other.GetSharedMesh().GetInstanceID(), mesh.GetInstanceID());
    ASSERT_NE(other.GetShape(), nullptr);
    ASSERT_NE(other.GetShape()->IsTriangleMesh(), nullptr);
    EXPECT_EQ(other.GetShape()->IsTriangleMesh()->GetMeshFlags(), uint32_t(PhysicsKit::kMeshSmoothSphereCollisions));
    std::vector<uint8_t> again = objectmodeltest::WriteStoredForm(other);
    // The first eight bytes refer to the owning game object, where the two colliders may differ.
    // The original's are copied in, so the comparison covers all the other fields.
    Patch(again, 0, Get<int64_t>(bytes, 0));
    EXPECT_EQ(again, bytes);
    EXPECT_EQ(GetIPhysics()->GetMeshColliderMeshID(other), mesh.GetInstanceID());
    // A component that is not a mesh collider, here a transform, is answered with 0.
    EXPECT_EQ(GetIPhysics()->GetMeshColliderMeshID(other.GetGameObject().GetTransform()), 0);

    // The reference pass: the game object, the material, then the mesh.
    struct Recorder : GenerateIDFunctor
    {
        std::vector<int32_t> seen;
        // Returning the ID unchanged makes the pass a pure listing: it records each reference in
        // order and leaves the collider as it was.
        int32_t GenerateInstanceID(int32_t id, TransferMetaFlags) override
        {
            seen.push_back(id);
            return id;
        }
    } recorder;
    RemapPPtrTransfer remap(kTransferNone, false);
    remap.SetGenerateIDFunctor(&recorder);
    other.VirtualTransferRemapPPtrs(remap);
    // The 0 in the middle is the unset material: an empty reference is handed to the functor as
    // well, not skipped.
    EXPECT_EQ(recorder.seen, (std::vector<int32_t>{other.GetGameObject().GetInstanceID(), 0, mesh.GetInstanceID()}));
}

TEST_F(MeshColliderTest, UnscaledCollidersShareTheMeshsKitMeshAndNeverReleaseIt)
{
    Mesh& mesh = NewGrid(2, 1.0f);
    MeshCollider& first = AddMeshCollider(MakeObject("first"), &mesh);
    // The second collider stands five units higher, so a ray can tell which of the two it hits
    // although both use one kit mesh.
    MeshCollider& second = AddMeshCollider(MakeObject("second", Vector3f(0.0f, 5.0f, 0.0f)), &mesh);
    ASSERT_NE(first.GetShape(), nullptr);
    ASSERT_NE(second.GetShape(), nullptr);
    EXPECT_TRUE(first.UsesSharedKitMesh());
    // The collider holds the very pointer kept in the mesh's cache and not a copy, so it must not
    // release it.
    EXPECT_EQ(first.GetKitMesh(), mesh.GetCollisionMeshCache().GetTriangleMesh());
    EXPECT_EQ(second.GetKitMesh(), first.GetKitMesh());
    EXPECT_EQ(first.GetBuiltMeshID(), mesh.GetInstanceID());
    EXPECT_EQ(TriangleMeshCount(), 1u);
    // Each built collider enters itself in the mesh's user list, through which a later deletion of
    // the mesh can reach it.
    EXPECT_EQ(mesh.GetObjectUsers().size(), 2u);

    DestroySingleObject(&first);
    EXPECT_EQ(TriangleMeshCount(), 1u);
    EXPECT_EQ(mesh.GetObjectUsers().size(), 1u);
    // The survivor still stands on it.
    RaycastHit hit;
    ASSERT_TRUE(RaycastClosest(Ray(Vector3f(0.5f, 9.0f, 0.25f), Vector3f(0, -1, 0)), hit, 0xFFFFFFFFu, 100.0f));
    EXPECT_EQ(hit.collider, &second);
    // The ray starts at y = 9 and the remaining collider lies at y = 5, so the distance is 4.
    EXPECT_NEAR(hit.distance, 4.0f, 1e-5f);

    // A move only poses the shape: the same kit mesh, nothing cooked.
    PhysicsKit::Shape* shape = second.GetShape();
    second.GetGameObject().GetTransform().SetPosition(Vector3f(0.0f, 6.0f, 0.0f));
    // The same shape pointer after the move shows that the shape was posed and not rebuilt.
    EXPECT_EQ(second.GetShape(), shape);
    EXPECT_EQ(TriangleMeshCount(), 1u);
    EXPECT_NEAR(shape->GetGlobalPose().t.y, 6.0f, 1e-6f);
}

TEST_F(MeshColliderTest, ScaledCollidersCookTheirOwnMeshAndRecookOnEveryScaleChange)
{
    Mesh& mesh = NewGrid(2, 1.0f);
    GameObject& object = MakeObject("scaled");
    MeshCollider& shared = AddMeshCollider(MakeObject("shared"), &mesh);
    MeshCollider& collider = AddMeshCollider(object, &mesh);
    // Both colliders still have unit scale here and share one kit mesh, the base for the counts in
    // the loop.
    ASSERT_EQ(TriangleMeshCount(), 1u);

    const struct
    {
        Vector3f scale;
        float farCorner; // x of the mesh's far corner in the cooked points
        bool shared;
    } rows[] = {
        {{2.0f, 2.0f, 2.0f}, 4.0f, false}, // even a uniform scale cooks
        {{3.0f, 1.0f, 1.0f}, 6.0f, false}, // a second scale re-cooks
        {{-1.0f, 1.0f, 1.0f}, -2.0f, false},
        {{1.0f, 1.0f, 1.0f}, 2.0f, true}, // back to the shared mesh
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.farCorner);
        // Setting the scale is enough to rebuild the collider; no call on the collider itself is
        // needed.
        object.GetTransform().SetLocalScale(row.scale);
        ASSERT_NE(collider.GetShape(), nullptr);
        EXPECT_EQ(collider.UsesSharedKitMesh(), row.shared);
        // A scaled row has the shared mesh and one private mesh. If the private mesh of the row
        // before were kept, the count would be 3.
        EXPECT_EQ(TriangleMeshCount(), row.shared ? 1u : 2u) << "the former private mesh is released";
        auto* kit = static_cast<PhysicsKit::TriangleMesh*>(collider.GetKitMesh());
        ASSERT_NE(kit, nullptr);
        EXPECT_EQ(kit == shared.GetKitMesh(), row.shared);
        // Points are flat x, y, z triples, so i * 3 is an x. The loop compares magnitudes but
        // keeps the signed value: the grid's far corner at 2 becomes 4 under scale 2 and -2 under
        // scale -1.
        float extreme = 0.0f;
        for (uint32_t i = 0; i < kit->GetNbVertices(); ++i)
            if (std::fabs(kit->GetPoints()[i * 3]) > std::fabs(extreme))
                extreme = kit->GetPoints()[i * 3];
        EXPECT_FLOAT_EQ(extreme, row.farCorner);
    }

    // A mirroring scale flips the winding: the ray down still hits the face from above.
    object.GetTransform().SetLocalScale(Vector3f(-1.0f, 1.0f, 1.0f));
    // The mirrored grid now covers x from 8 to 10, so the ray at x = 9.5 meets it at local x =
    // -0.5, while the shared collider between 0 and 2 is out of its way.
    object.GetTransform().SetPosition(Vector3f(10.0f, 0.0f, 0.0f));
    RaycastHit hit;
    ASSERT_TRUE(RaycastClosest(Ray(Vector3f(9.5f, 3.0f, 0.25f), Vector3f(0, -1, 0)), hit, 0xFFFFFFFFu, 10.0f));
    EXPECT_EQ(hit.collider, &collider);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-5f);

    // Destroying the scaled collider releases its own mesh, never the shared one.
    DestroySingleObject(&collider);
    EXPECT_EQ(TriangleMeshCount(), 1u);
    EXPECT_NE(shared.GetShape(), nullptr);
}

TEST_F(MeshColliderTest, AStaleMeshIsCookedPerCollider)
{
    Mesh& mesh = NewGrid(2, 1.0f);
    // The first collider has to cook the shared kit mesh before the vertices change; otherwise
    // there would be nothing to go stale.
    MeshCollider& first = AddMeshCollider(MakeObject("first"), &mesh);
    ASSERT_TRUE(first.UsesSharedKitMesh());
    std::vector<Vector3f> positions(9);
    mesh.GetVertices(positions.data());
    for (Vector3f& p : positions)
        p.y = 1.0f;
    mesh.SetVertices(positions.data(), positions.size());
    // A vertex change marks the cache dirty but does not replace its kit mesh, which the first
    // collider's shape still uses.
    ASSERT_TRUE(mesh.GetCollisionMeshCache().IsDirty());

    MeshCollider& second = AddMeshCollider(MakeObject("second", Vector3f(5.0f, 0.0f, 0.0f)), &mesh);
    ASSERT_NE(second.GetShape(), nullptr);
    EXPECT_FALSE(second.UsesSharedKitMesh());
    // The old shared mesh stays for the first collider and the second cooks a private one from the
    // new vertices, hence two.
    EXPECT_EQ(TriangleMeshCount(), 2u);
    RaycastHit hit;
    // x = 5.5 lies over the second collider alone. From y = 3 to the raised vertices at y = 1 the
    // distance is 2; the old positions would give 3.
    ASSERT_TRUE(RaycastClosest(Ray(Vector3f(5.5f, 3.0f, 0.25f), Vector3f(0, -1, 0)), hit, 0xFFFFFFFFu, 10.0f));
    EXPECT_NEAR(hit.distance, 2.0f, 1e-5f) << "the new positions";
}

TEST_F(MeshColliderTest, SmoothingConvexAndMeshChangesRebuild)
{
    Mesh& grid = NewGrid(2, 1.0f);
    Mesh& tent = NewTent();
    MeshCollider& collider = AddMeshCollider(MakeObject("ground"), &grid);
    ASSERT_NE(collider.GetShape(), nullptr);
    EXPECT_EQ(collider.GetShape()->IsTriangleMesh()->GetMeshFlags(), 0u);

    collider.SetSmoothSphereCollisions(true);
    // The shape is fetched anew after each setter, because a rebuild replaces it and an earlier
    // pointer must not be used again.
    ASSERT_NE(collider.GetShape(), nullptr);
    EXPECT_EQ(collider.GetShape()->IsTriangleMesh()->GetMeshFlags(), uint32_t(PhysicsKit::kMeshSmoothSphereCollisions));
    collider.SetSmoothSphereCollisions(false);
    EXPECT_EQ(collider.GetShape()->IsTriangleMesh()->GetMeshFlags(), 0u);

    // The mesh is changed before the kind: the grid is flat and spans no volume, so a hull could
    // not be cooked from it.
    collider.SetSharedMesh(&tent);
    collider.SetConvex(true);
    ASSERT_NE(collider.GetShape(), nullptr);
    ASSERT_NE(collider.GetShape()->IsConvexMesh(), nullptr);
    EXPECT_EQ(collider.GetKitMesh(), tent.GetCollisionMeshCache().GetConvexMesh());
    EXPECT_EQ(collider.GetBuiltMeshID(), tent.GetInstanceID());
    // Changing the mesh moves the collider from one user list to the other. Left in the grid's
    // list, it would still be tied to a mesh it no longer uses.
    EXPECT_EQ(tent.GetObjectUsers().size(), 1u);
    EXPECT_EQ(grid.GetObjectUsers().size(), 0u);

    // The same mesh again does nothing; no mesh leaves no shape.
    PhysicsKit::Shape* shape = collider.GetShape();
    collider.SetSharedMesh(&tent);
    // An unchanged shape pointer shows that setting the same mesh did not rebuild.
    EXPECT_EQ(collider.GetShape(), shape);
    collider.SetSharedMesh(nullptr);
    EXPECT_EQ(collider.GetShape(), nullptr);
    EXPECT_EQ(collider.GetBuiltMeshID(), 0);
    EXPECT_FALSE(collider.IsInMeshUserList());

    // A disabled collider keeps the last mesh it is given, even the one its last shape was built from.
    collider.SetConvex(false);
    collider.SetSharedMesh(&grid);
    ASSERT_EQ(collider.GetBuiltMeshID(), grid.GetInstanceID());
    collider.SetEnabled(false);
    // While the collider is disabled, a new mesh is stored but no shape is built from it.
    collider.SetSharedMesh(&tent);
    EXPECT_EQ(collider.GetShape(), nullptr);
    // The grid is also the mesh of the last built shape. A setter that compared with that one, and
    // not with the mesh now set, would drop this call and leave the collider on the tent.
    collider.SetSharedMesh(&grid);
    EXPECT_EQ(collider.GetSharedMesh().GetInstanceID(), grid.GetInstanceID());
    // Enabling builds the shape from the mesh set last, so the grid's ID must come back as the
    // built one.
    collider.SetEnabled(true);
    ASSERT_NE(collider.GetShape(), nullptr);
    EXPECT_EQ(collider.GetBuiltMeshID(), grid.GetInstanceID());
}

TEST_F(MeshColliderTest, AStoredKindOrSmoothingMismatchRebuildsOnLoad)
{
    Mesh& tent = NewTent();
    MeshCollider& collider = AddMeshCollider(MakeObject("tent"), &tent);
    ASSERT_NE(collider.GetShape()->IsTriangleMesh(), nullptr);
    std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(collider);
    // Byte 21 is the convex flag in the stored form. Patching it changes the field without
    // SetConvex, which would rebuild at once.
    bytes[21] = 1; // convex
    ASSERT_EQ(objectmodeltest::ReadStoredForm(collider, bytes), bytes.size());
    EXPECT_NE(collider.GetShape()->IsTriangleMesh(), nullptr) << "nothing before the load step";
    // The load step finds a triangle shape where the fields now ask for a hull, and has to replace
    // it.
    collider.OnAfterLoad(0);
    ASSERT_NE(collider.GetShape(), nullptr);
    EXPECT_NE(collider.GetShape()->IsConvexMesh(), nullptr);

    bytes[20] = 1; // smooth
    // The bytes still hold convex = 1, so only the smoothing differs this time and the shape must
    // remain a hull.
    ASSERT_EQ(objectmodeltest::ReadStoredForm(collider, bytes), bytes.size());
    collider.OnAfterLoad(0);
    PhysicsKit::ConvexShapeDesc desc;
    // The hull's flags are read back through a description filled in by the shape.
    collider.GetShape()->IsConvexMesh()->SaveToDesc(desc);
    EXPECT_EQ(desc.meshFlags, uint32_t(PhysicsKit::kMeshSmoothSphereCollisions));
}

TEST_F(MeshColliderTest, DeletingTheMeshReleasesTheShape)
{
    Mesh& mesh = NewGrid(2, 1.0f);
    GameObject& scaled = MakeObject("scaled");
    // The scale is set before the collider is added, so this one owns a private kit mesh while the
    // other uses the cached one: two in all, with different owners.
    scaled.GetTransform().SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    MeshCollider& own = AddMeshCollider(scaled, &mesh);
    MeshCollider& shared = AddMeshCollider(MakeObject("shared"), &mesh);
    ASSERT_EQ(TriangleMeshCount(), 2u);
    {
        // The capture covers the deletion alone. The log stays empty only if the shapes are gone
        // before the kit meshes they use are released.
        ScopedLogCapture capture;
        DestroySingleObject(&mesh);
        EXPECT_EQ(capture.All(), "") << "no mesh released while in use";
    }
    EXPECT_EQ(own.GetShape(), nullptr);
    EXPECT_EQ(shared.GetShape(), nullptr);
    EXPECT_FALSE(own.IsInMeshUserList());
    // Both are gone: the private mesh went with its collider's shape, the shared one with the
    // deleted mesh's cache.
    EXPECT_EQ(TriangleMeshCount(), 0u);
    // Later changes find no mesh and build nothing.
    scaled.GetTransform().SetLocalScale(Vector3f(3.0f, 3.0f, 3.0f));
    EXPECT_EQ(own.GetShape(), nullptr);
    EXPECT_EQ(own.GetBuiltMeshID(), 0);
}

TEST_F(MeshColliderTest, EmptyAndUnreadableMeshesGiveNoShape)
{
    // This mesh goes through the same creation steps as a grid but gets no vertices or triangles.
    Mesh& empty = *static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    empty.Reset();
    empty.OnAfterLoad(4);
    MeshCollider& collider = AddMeshCollider(MakeObject("empty"), &empty);
    EXPECT_EQ(collider.GetShape(), nullptr);
    // The built ID is recorded even though the empty mesh gave no shape, so it is no proof that a
    // shape exists.
    EXPECT_EQ(collider.GetBuiltMeshID(), empty.GetInstanceID());

    Mesh& locked = NewGrid(1, 1.0f, "Locked");
    locked.SetIsReadable(false);
    // The capture starts after the mesh was made unreadable, so it holds what the collider's
    // attempt to use it logs.
    ScopedLogCapture capture;
    collider.SetSharedMesh(&locked);
    EXPECT_EQ(collider.GetShape(), nullptr);
    EXPECT_NE(capture.All().find("marked as non-accessible"), std::string::npos);
    EXPECT_FALSE(collider.IsInMeshUserList());
}

// Degenerate and non-finite scales cook what can be cooked and never hand the kit bad points.
TEST_F(MeshColliderTest, ZeroAndNonFiniteScales)
{
    Mesh& tent = NewTent();
    // NaN times any number, even 0, is NaN, so a NaN scale spoils point 0 already, the point that
    // the expected messages name.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* name;
        Vector3f scale;
        bool convex;
        // Whether a shape must come out; the same value decides whether the collider must be in
        // the mesh's user list.
        bool shape;
        const char* message; // the kit's cooking error, "" for none
    } rows[] = {
        {"flat in x, triangles", {0.0f, 1.0f, 1.0f}, false, true, ""},
        {"flat in y, triangles", {1.0f, 0.0f, 1.0f}, false, true, ""},
        {"flat in x, hull", {0.0f, 1.0f, 1.0f}, true, false, "CookConvexMesh: the points span no volume"},
        {"all zero, hull", {0.0f, 0.0f, 0.0f}, true, false, "CookConvexMesh: the points span no volume"},
        {"NaN, triangles", {nan, 1.0f, 1.0f}, false, false, "CookTriangleMesh: point 0 is not finite"},
        {"NaN, hull", {1.0f, nan, 1.0f}, true, false, "CookConvexMesh: point 0 is not finite or out of range"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        GameObject& object = MakeObject(row.name);
        ScopedLogCapture capture;
        object.GetTransform().SetLocalScale(row.scale);
        MeshCollider& collider = Add<MeshCollider>(object);
        // The kind is set while there is no mesh yet, so SetSharedMesh is the one build under this
        // scale and a failure logs its message once.
        collider.SetConvex(row.convex);
        collider.SetSharedMesh(&tent);
        if (collider.GetShape() != nullptr)
        {
            void* kit = collider.GetKitMesh();
            ASSERT_NE(kit, nullptr);
            // Points are read for triangle meshes only. For a hull the count is 0, so the loop
            // doesn't run and the null pointer is never read.
            const float* points = row.convex ? nullptr : static_cast<PhysicsKit::TriangleMesh*>(kit)->GetPoints();
            const uint32_t count = row.convex ? 0u : static_cast<PhysicsKit::TriangleMesh*>(kit)->GetNbVertices();
            for (uint32_t i = 0; i < count * 3; ++i)
                EXPECT_TRUE(std::isfinite(points[i])) << i;
            // A ray through it finds a hit or nothing, never a non-finite one.
            RaycastHit hit;
            // A miss is allowed: with scale 0 in x the tent lies in the plane x = 0 and the ray at
            // x = 0.3 passes it. Flattened in y, it is met at y = 0.
            if (RaycastClosest(Ray(Vector3f(0.3f, 5.0f, 0.3f), Vector3f(0, -1, 0)), hit, 0xFFFFFFFFu, 10.0f))
            {
                EXPECT_TRUE(std::isfinite(hit.distance));
            }
        }
        EXPECT_EQ(collider.GetShape() != nullptr, row.shape);
        // A collider whose cooking failed must not stay in the mesh's user list.
        EXPECT_EQ(collider.IsInMeshUserList(), row.shape);
        if (*row.message != 0)
        {
            EXPECT_EQ(LoggedMessages(capture), std::vector<std::string>{row.message});
        }
        else
        {
            EXPECT_EQ(capture.Count(), 0u) << capture.All();
        }
        // Back to a unit scale: the shared mesh.
        object.GetTransform().SetLocalScale(Vector3f(1.0f, 1.0f, 1.0f));
        // The scale change has to retry the build even on a collider left without a shape, and the
        // retry uses the cached mesh.
        ASSERT_NE(collider.GetShape(), nullptr);
        EXPECT_TRUE(collider.UsesSharedKitMesh());
        // Removing the object ends its use of the mesh, while the tent and its cached kit meshes
        // live on into the next row.
        DestroyGameObjectHierarchy(object);
    }
    EXPECT_EQ(TriangleMeshCount(), 1u) << "only the mesh's shared one is left";
    // The tent's cached hull, cooked when the first hull row went back to unit scale; the private
    // hulls must be gone.
    EXPECT_EQ(ConvexMeshCount(), 1u);
}

TEST_F(MeshColliderTest, TriangleMeshesAreRefusedOnDynamicBodiesOnly)
{
    Mesh& tent = NewTent();
    const char* const kIllegal =
        "This collider has some illegal parameters. Choose 'Reset' in the component popup menu to fix it.";
    const struct
    {
        const char* name;
        bool kinematic;
        bool convex;
        // Stretches the object in x, so the collider needs a private kit mesh and its release
        // after a refusal is tested too.
        bool scaled;
        bool shape;
    } rows[] = {
        {"dynamic triangles", false, false, false, false}, {"dynamic scaled triangles", false, false, true, false},
        {"kinematic triangles", true, false, false, true}, {"dynamic convex", false, true, false, true},
        {"dynamic scaled convex", false, true, true, true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        Rigidbody& body = MakeBody(row.name, Vector3f(0.0f, 3.0f, 0.0f));
        // The body gets its kind before the collider is added, because the refusal is decided when
        // the shape is built.
        body.SetIsKinematic(row.kinematic);
        if (row.scaled)
            body.GetGameObject().GetTransform().SetLocalScale(Vector3f(2.0f, 1.0f, 1.0f));
        // Taken before the collider exists, as the level that a refused one is measured against
        // below.
        const uint32_t meshes = TriangleMeshCount() + ConvexMeshCount();
        ScopedLogCapture capture;
        MeshCollider& collider = Add<MeshCollider>(body.GetGameObject());
        collider.SetConvex(row.convex);
        collider.SetSharedMesh(&tent);
        EXPECT_EQ(collider.GetShape() != nullptr, row.shape);
        if (!row.shape)
        {
            EXPECT_EQ(LoggedMessages(capture), std::vector<std::string>{kIllegal});
            // A refused collider must also be out of the mesh's user list.
            EXPECT_FALSE(collider.IsInMeshUserList());
            // No private mesh left behind; the shared one stays with the mesh.
            EXPECT_LE(TriangleMeshCount() + ConvexMeshCount(), meshes + 1);
            // The bound above leaves room for the tent's shared mesh, cooked for the first time in
            // this row. This check is exact: one triangle mesh if the tent's cache holds one,
            // otherwise none.
            EXPECT_EQ(GetPhysicsSDK()->GetNbTriangleMeshes(), tent.GetCollisionMeshCache().GetTriangleMesh() ? 1u : 0u);
        }
        else
        {
            EXPECT_EQ(collider.GetAttachedRigidbody(), &body);
            EXPECT_EQ(capture.Count(), 0u) << capture.All();
        }
        // The row's body and collider go before the next row, so their private kit mesh doesn't
        // enter its counts.
        DestroyGameObjectHierarchy(body.GetGameObject());
    }
}

TEST_F(MeshColliderTest, ANewBodyTakesTheHullAndRefusesTheTriangleMesh)
{
    Mesh& tent = NewTent();
    GameObject& parent = MakeObject("parent");
    GameObject& child = MakeObject("child", Vector3f(1.0f, 0.0f, 0.0f), &parent.GetTransform());
    // Both children are scaled, so each collider cooks a private kit mesh and the tent's own cache
    // stays out of the counts.
    child.GetTransform().SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    MeshCollider& hull = Add<MeshCollider>(child);
    hull.SetConvex(true);
    hull.SetSharedMesh(&tent);
    GameObject& other = MakeObject("other child", Vector3f(0.0f, 0.0f, 0.0f), &parent.GetTransform());
    other.GetTransform().SetLocalScale(Vector3f(3.0f, 3.0f, 3.0f));
    MeshCollider& triangles = AddMeshCollider(other, &tent);
    ASSERT_NE(hull.GetShape(), nullptr);
    ASSERT_NE(triangles.GetShape(), nullptr);
    // Without a body above it the triangle mesh is accepted, so its later refusal can only come
    // from the new body.
    ASSERT_EQ(hull.GetAttachedRigidbody(), nullptr);
    ASSERT_EQ(ConvexMeshCount(), 1u);
    ASSERT_EQ(TriangleMeshCount(), 1u);

    // A dynamic body above both rebuilds them: the hull lands on it (its former kit mesh released), the
    // triangle mesh is refused and leaves no kit mesh behind.
    ScopedLogCapture capture;
    // Adding the body to the parent has to reach colliders on its children; neither collider is
    // called here.
    Rigidbody& body = AddBody(parent);
    ASSERT_NE(hull.GetShape(), nullptr);
    EXPECT_EQ(hull.GetAttachedRigidbody(), &body);
    EXPECT_FALSE(hull.UsesSharedKitMesh());
    // Still one hull: the rebuild may cook a new one, but then the former one must be released.
    EXPECT_EQ(ConvexMeshCount(), 1u);
    // The pose is relative to the body's actor, and the child sits one unit along x from the
    // parent.
    EXPECT_NEAR(hull.GetShape()->GetLocalPose().t.x, 1.0f, 1e-6f);
    EXPECT_EQ(triangles.GetShape(), nullptr);
    EXPECT_FALSE(triangles.IsInMeshUserList());
    EXPECT_EQ(TriangleMeshCount(), 0u);
    EXPECT_EQ(LoggedMessages(capture),
              std::vector<std::string>{
                  "This collider has some illegal parameters. Choose 'Reset' in the component popup menu to fix it."});
}

TEST_F(MeshColliderTest, MovingUnderAnotherBodyKeepsTheKitMesh)
{
    Mesh& tent = NewTent();
    Rigidbody& body = MakeBody("body", Vector3f(0.0f, 0.0f, 0.0f));
    GameObject& loose = MakeObject("loose", Vector3f(2.0f, 0.0f, 0.0f));
    loose.GetTransform().SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    MeshCollider& hull = Add<MeshCollider>(loose);
    hull.SetConvex(true);
    hull.SetSharedMesh(&tent);
    // Kept for comparison: the same pointer afterwards means that nothing was cooked again.
    void* own = hull.GetKitMesh();
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(hull.GetAttachedRigidbody(), nullptr);

    // The parent change moves the shape to the body's actor on the kit mesh it has.
    hull.RecreateShape();
    EXPECT_EQ(hull.GetKitMesh(), own);
    // The body has unit scale, so the hull's overall scale stays 2 and its cooked points still fit
    // under the new parent.
    loose.GetTransform().SetParent(&body.GetGameObject().GetTransform());
    ASSERT_NE(hull.GetShape(), nullptr);
    EXPECT_EQ(hull.GetAttachedRigidbody(), &body);
    EXPECT_EQ(hull.GetKitMesh(), own);
    EXPECT_EQ(ConvexMeshCount(), 1u);
    // Body at 0 and hull at 2 along x give a local offset of 2 on the body's actor.
    EXPECT_NEAR(hull.GetShape()->GetLocalPose().t.x, 2.0f, 1e-6f);
}

TEST_F(MeshColliderTest, ResetTakesTheMeshFiltersMeshOnlyWhenNoneIsSet)
{
    Mesh& grid = NewGrid(1, 1.0f);
    Mesh& other = NewGrid(1, 2.0f, "Other");
    // The reader below captures nothing, so it reaches the test's data through statics. They are
    // assigned in separate statements because a static's initialiser runs once per process, and a
    // repeated run needs the new objects.
    static int s_FilterMesh = 0;
    s_FilterMesh = grid.GetInstanceID();
    GameObject& filtered = MakeObject("filtered");
    GameObject& plain = MakeObject("plain");
    static GameObject* s_Filtered = nullptr;
    s_Filtered = &filtered;
    SetMeshFilterMeshReader(
        [](GameObject& gameObject, int& id)
        {
            // Any game object but the filtered one is answered as having no mesh filter, which the
            // plain object relies on.
            if (&gameObject != s_Filtered)
                return false;
            id = s_FilterMesh;
            return true;
        });

    // Adding the component resets it: it takes the filter's mesh at once and builds.
    MeshCollider& fromFilter = Add<MeshCollider>(filtered);
    EXPECT_EQ(fromFilter.GetSharedMesh().GetInstanceID(), grid.GetInstanceID());
    EXPECT_NE(fromFilter.GetShape(), nullptr);

    // A set mesh stays; the flags go.
    fromFilter.SetSharedMesh(&other);
    fromFilter.SetSmoothSphereCollisions(true);
    // Reset clears the smoothing flag but asks the filter only when no mesh is set, so the other
    // mesh must survive.
    fromFilter.Reset();
    EXPECT_EQ(fromFilter.GetSharedMesh().GetInstanceID(), other.GetInstanceID());
    EXPECT_FALSE(fromFilter.GetSmoothSphereCollisions());

    MeshCollider& noFilter = Add<MeshCollider>(plain);
    EXPECT_TRUE(noFilter.GetSharedMesh().IsNull());
    EXPECT_EQ(noFilter.GetShape(), nullptr);
    SetMeshFilterMeshReader(nullptr);
    // Starts at 7, so the 0 checked below must have been written by the call, which clears the ID
    // even when it returns false.
    int id = 7;
    EXPECT_FALSE(GetMeshFilterSharedMeshRef(filtered, id));
    EXPECT_EQ(id, 0);
}

TEST_F(MeshColliderTest, RayHitsCarryTheTriangleAndItsBarycentricCoordinates)
{
    Mesh& grid = NewGrid(2, 1.0f);
    MeshCollider& collider = AddMeshCollider(MakeObject("ground", Vector3f(0.0f, 1.0f, 0.0f)), &grid);
    // Triangles per cell: (a, c, b) then (b, c, d); cell (x, z) holds 2 (z * 2 + x) and the next.
    const struct
    {
        float x, z;
        // Within a cell the first triangle covers local x + z < 1. (1.75, 1.75) is in cell (1, 1),
        // which starts at 2 * (1 * 2 + 1) = 6, and 0.75 + 0.75 > 1 picks the second, 7. (0.25,
        // 1.5) is in cell (0, 1), which starts at 4, and 0.25 + 0.5 < 1 keeps 4.
        uint32_t face;
    } rows[] = {
        {0.25f, 0.25f, 0}, {0.75f, 0.75f, 1}, {1.25f, 0.25f, 2}, {1.75f, 1.75f, 7}, {0.25f, 1.5f, 4},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.face);
        RaycastHit hit;
        // An infinite length must work as well. The ray starts at y = 4 above ground at y = 1, so
        // the distance stays 3.
        ASSERT_TRUE(RaycastClosest(Ray(Vector3f(row.x, 4.0f, row.z), Vector3f(0, -1, 0)), hit, 0xFFFFFFFFu,
                                   std::numeric_limits<float>::infinity()));
        EXPECT_EQ(hit.collider, &collider);
        EXPECT_EQ(hit.faceIndex, row.face);
        EXPECT_NEAR(hit.distance, 3.0f, 1e-5f);
        EXPECT_NEAR(hit.normal.y, 1.0f, 1e-5f);
        // The hit point rebuilt from the triangle's corners and (u, v).
        const uint16_t* indices = grid.GetSubMeshIndexData(0);
        std::vector<Vector3f> positions(9);
        grid.GetVertices(positions.data());
        const Vector3f p0 = positions[indices[row.face * 3]], p1 = positions[indices[row.face * 3 + 1]],
                       p2 = positions[indices[row.face * 3 + 2]];
        // u weighs the second corner, v the third and the rest the first. The sum is in mesh
        // space; the ground is moved in y only, so x and z can be compared with the ray directly.
        const Vector3f rebuilt = p0 * (1.0f - hit.u - hit.v) + p1 * hit.u + p2 * hit.v;
        EXPECT_NEAR(rebuilt.x, row.x, 1e-5f);
        EXPECT_NEAR(rebuilt.z, row.z, 1e-5f);
    }
}

// The same ball, body and grid built with plain kit calls on the mesh's own kit mesh.
struct ReferenceBall
{
    // Owned by the caller, who has to release it through the SDK; the ball pointer is of no use
    // after that.
    PhysicsKit::Scene* scene = nullptr;
    PhysicsKit::Actor* ball = nullptr;
};

// The mesh is used and not copied here, so it has to outlive the scene. Start, velocity and flags
// must equal the engine side's for the two balls to move alike.
ReferenceBall MakeReferenceBallScene(PhysicsKit::TriangleMesh& mesh, uint32_t meshFlags, const Vector3f& start,
                                     const PhysicsKit::Vec3& velocity)
{
    ReferenceBall out;
    out.scene = MakeReferenceScene();
    // The main scene's default material.
    PhysicsKit::MaterialDesc material;
    // The reference takes over the main scene's default material; different friction or bounce
    // would make the balls part.
    GetPhysicsScene()->GetMaterialFromIndex(0)->SaveToDesc(material);
    out.scene->GetMaterialFromIndex(0)->LoadFromDesc(material);
    PhysicsKit::TriangleMeshShapeDesc ground;
    ground.meshData = &mesh;
    ground.meshFlags = meshFlags;
    PhysicsKit::ActorDesc groundDesc;
    groundDesc.shapes.push_back(&ground);
    // The ground is created first, and the resting test relies on that when it takes actor 0 for
    // it.
    out.scene->CreateActor(groundDesc);
    PhysicsKit::BodyDesc body = DefaultBodyDesc();
    PhysicsKit::ActorDesc ballDesc;
    ballDesc.body = &body;
    // The ball starts as a body without a shape, then gets its pose and its sphere, in the order
    // in which the tests add a body and later a collider.
    out.ball = out.scene->CreateActor(ballDesc);
    PhysicsKit::Mat34 pose;
    pose.t = {start.x, start.y, start.z};
    out.ball->SetGlobalPose(pose);
    PhysicsKit::SphereShapeDesc sphere;
    // Has to match the default radius of a SphereCollider, since the engine's ball is never given
    // one.
    sphere.radius = 0.5f;
    out.ball->CreateShape(sphere);
    // Comes after the sphere, because the mass properties are worked out from the shapes the actor
    // has at that time.
    out.ball->UpdateMassFromShapes(0.0f, 1.0f);
    out.ball->SetLinearVelocity(velocity);
    return out;
}

void StepReference(PhysicsKit::Scene& scene)
{
    // The step has to equal the one FixedUpdate uses, or the exact comparison of the two balls
    // fails. The results are fetched last, once the step has been started and flushed.
    scene.Simulate(0.02f);
    scene.FlushStream();
    scene.FetchResults();
}

TEST_F(MeshColliderTest, ABallRestsOnACookedGridAsInPlainKitCalls)
{
    Mesh& grid = NewGrid(8, 1.0f);
    // The 8 x 8 grid begins at its object's position, so the shift by -4 puts its middle under the
    // ball.
    GameObject& ground = MakeObject("ground", Vector3f(-4.0f, 0.0f, -4.0f));
    AddMeshCollider(ground, &grid);
    Rigidbody& ball = MakeBody("ball", Vector3f(0.3f, 2.0f, 0.2f));
    Add<SphereCollider>(ball.GetGameObject());

    // The reference ground is the same kit mesh on an actor at the same place.
    auto* kit = static_cast<PhysicsKit::TriangleMesh*>(grid.GetCollisionMeshCache().GetTriangleMesh());
    ASSERT_NE(kit, nullptr);
    // Flags 0 match the engine's collider, whose smoothing is off by default.
    ReferenceBall reference = MakeReferenceBallScene(*kit, 0, Vector3f(0.3f, 2.0f, 0.2f), {0.0f, 0.0f, 0.0f});
    PhysicsKit::Actor* groundActor = reference.scene->GetActors()[0];
    PhysicsKit::Mat34 pose;
    // The ground actor was created at the origin and gets the same shift as the engine's ground
    // before the first step.
    pose.t = {-4.0f, 0.0f, -4.0f};
    groundActor->SetGlobalPose(pose);

    // Both scenes advance by one step per turn. 150 steps of 0.02 are 3 seconds, time enough for
    // the ball to fall from 2 and settle.
    for (int step = 0; step < 150; ++step)
    {
        manager->FixedUpdate();
        StepReference(*reference.scene);
    }
    const Vector3f position = ball.GetGameObject().GetTransform().GetPosition();
    // At rest the centre stands one radius, 0.5, above the grid.
    EXPECT_NEAR(position.y, 0.5f, 0.02f);
    // The positions must be equal to the bit, with no tolerance: the components are expected to
    // make the same kit calls with the same values as the reference.
    EXPECT_EQ(position.x, reference.ball->GetGlobalPose().t.x);
    EXPECT_EQ(position.y, reference.ball->GetGlobalPose().t.y);
    EXPECT_EQ(position.z, reference.ball->GetGlobalPose().t.z);
    EXPECT_LT(std::fabs(ball.GetVelocity().y), 1e-3f);
    // Released while the grid still exists, because its ground uses the kit mesh from the grid's
    // cache.
    GetPhysicsSDK()->ReleaseScene(*reference.scene);
}

// A ball rolling across the inner edges of a fine grid: with smoothing the contacts keep the face normal;
// without it the edges kick the ball up (the row that shows the flag reaches the kit's contacts).
TEST_F(MeshColliderTest, ASphereRollsOverASmoothMeshsInnerEdgesWithoutBumping)
{
    for (bool smooth : {true, false})
    {
        SCOPED_TRACE(smooth ? "smooth" : "plain");
        // 16 cells of 0.5 make a ground 8 units wide. Each pass gets its own, so nothing cooked
        // for the smooth pass is used in the plain one.
        Mesh& grid = NewGrid(16, 0.5f);
        GameObject& ground = MakeObject("ground");
        MeshCollider& collider = AddMeshCollider(ground, &grid);
        collider.SetSmoothSphereCollisions(smooth);
        // The centre starts at one radius above the ground, so the ball touches it from the start
        // and doesn't drop onto it.
        Rigidbody& ball = MakeBody("ball", Vector3f(0.6f, 0.5f, 4.1f));
        Add<SphereCollider>(ball.GetGameObject());
        // 60 steps of 0.02 at speed 5 cover at most 6 units, from x = 0.6 to 6.6, and z goes from
        // 4.1 to 4.46. The ball thus stays within one row of cells and crosses its diagonals and
        // the edges between its cells.
        ball.SetVelocity(Vector3f(5.0f, 0.0f, 0.3f));

        float worst = 0.0f;
        for (int step = 0; step < 60; ++step)
        {
            manager->FixedUpdate();
            // Stops short of the grid's end at x = 8, where a fall would count as vertical speed.
            if (ball.GetGameObject().GetTransform().GetPosition().x > 7.5f)
                break;
            // The first five steps are left out, so the settling of the first contact is not taken
            // for a bump.
            if (step >= 5)
                worst = std::max(worst, std::fabs(ball.GetVelocity().y));
        }
        // One limit parts the two cases: the smooth run has to stay below it and the plain run has
        // to go above it.
        if (smooth)
            EXPECT_LT(worst, 0.05f);
        else
            EXPECT_GT(worst, 0.05f);
        // A ball that got stuck early would show no bumps either, so it must also have travelled.
        EXPECT_GT(ball.GetGameObject().GetTransform().GetPosition().x, 3.0f) << "it rolled across many triangles";
        // Ball, ground and mesh are removed after each pass, or the second ball would start inside
        // the first ground and its collider. The mesh goes last, after the collider that uses it.
        DestroyGameObjectHierarchy(ball.GetGameObject());
        DestroyGameObjectHierarchy(ground);
        DestroySingleObject(&grid);
    }
}

// Every class of the module's list is registered but the three whose classes come with the skinned cloth
// and the terrain.
TEST_F(MeshColliderTest, TheModuleRegistersItsClassesButTheTerrainCollider)
{
    const EngineModuleClassList& list = GetEngineModuleClassList(kPhysicsModule);
    ASSERT_EQ(list.count, 23);
    // The IDs are gathered first, so a failure lists every unregistered class, and one registered
    // against expectation fails as well.
    std::vector<int> missing;
    for (int i = 0; i < list.count; ++i)
        if (!Object::IsClassRegistered(list.classIDs[i]))
            missing.push_back(list.classIDs[i]);
    EXPECT_EQ(missing, (std::vector<int>{ClassID::TerrainCollider}));
    EXPECT_TRUE(Object::IsDerivedFromClassID(MeshCollider::kClassID, ClassID::Collider));
}

TEST_F(MeshColliderTest, SkinnedClothVerticesReachTheInstalledHandlerOnly)
{
    static int s_Calls = 0;
    static int s_Stride = 0;
    // Set to zero again because a static keeps its count when the test is repeated in one process.
    s_Calls = 0;
    GameObject& object = MakeObject("cloth");
    const float data[3] = {1.0f, 2.0f, 3.0f};
    // With no handler installed the call must simply do nothing. 12 is the stride of one vertex,
    // three floats of 4 bytes.
    GetIPhysics()->SetSkinnedClothVertices(object, data, data, data, 12);
    EXPECT_EQ(s_Calls, 0);
    SetSkinnedClothVerticesHandler(
        [](Object&, const void* positions, const void*, const void*, int stride)
        {
            ++s_Calls;
            // Puts two checks in one number: the stride 12 plus the third float, 3, gives 15 only
            // if both arrive unchanged.
            s_Stride = stride + int(static_cast<const float*>(positions)[2]);
        });
    GetIPhysics()->SetSkinnedClothVertices(object, data, data, data, 12);
    // The handler is a global hook, so it is taken out before the checks and not left behind for
    // later tests.
    SetSkinnedClothVerticesHandler(nullptr);
    EXPECT_EQ(s_Calls, 1);
    EXPECT_EQ(s_Stride, 15);
}
} // namespace
