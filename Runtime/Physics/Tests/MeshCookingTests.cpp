// Cooking the engine's own meshes through the physics module and the kit (Bullet underneath): the
// collision source the module installs, the shared cooked meshes of a mesh, the loading-thread streams,
// and ray hits on the result.

#include <gtest/gtest.h>

#include <limits>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Physics/CollisionMeshData.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Physics/Tests/PhysicsEngineStart.h"

using namespace physicstest;

namespace
{
// GoogleTest builds a fresh fixture for each test and runs TearDown even when an ASSERT ends the
// body early, so each test gets its own engine start and stop.
class MeshCookingTest : public ::testing::Test
{
protected:
    void SetUp() override { StartPhysicsEngine(&RegisterGraphicsClasses); }
    void TearDown() override { StopPhysicsEngine(); }

    // A 2 x 2 grid of cells, two triangles each, in the y = 1 plane with the middle vertex raised to y = 2
    // (a hull needs volume), with normals, UVs and colours.
    static Mesh& NewGrid()
    {
        // The caller gets a reference to a newly created object and has to end its life with
        // DestroySingleObject, as the tests do on their last line.
        auto* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        mesh->OnAfterLoad(4);
        mesh->SetName("Grid");
        std::vector<Vector3f> positions;
        // x runs fastest, so the vertex at (x, z) has index z * 3 + x and the raised middle one is
        // index 4. The index loop below relies on this order.
        for (int z = 0; z <= 2; ++z)
            for (int x = 0; x <= 2; ++x)
                positions.emplace_back(float(x), x == 1 && z == 1 ? 2.0f : 1.0f, float(z));
        mesh->SetVertices(positions.data(), positions.size());
        // Every attribute array has nine entries to match the nine positions. Tangents are left
        // out on purpose for the reader test, which expects that channel to be absent.
        const std::vector<Vector3f> normals(9, Vector3f(0, 1, 0));
        mesh->SetNormals(normals.data(), 9);
        const std::vector<Vector2f> uv(9, Vector2f(0.25f, 0.5f));
        mesh->SetUv(0, uv.data(), 9);
        const std::vector<ColorRGBA32> colors(9, ColorRGBA32(1, 2, 3, 4));
        mesh->SetColors32(colors.data(), 9);
        std::vector<uint32_t> indices;
        for (uint32_t z = 0; z < 2; ++z)
            for (uint32_t x = 0; x < 2; ++x)
            {
                // For cell (1, 0) this gives a = 1, b = 2, c = 4, d = 5, so its triangles are (1,
                // 4, 2) and (2, 4, 5). Cells are emitted row by row, two triangles each, which
                // makes these triangles 2 and 3 of the list.
                const uint32_t a = z * 3 + x, b = a + 1, c = a + 3, d = a + 4;
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
        mesh->SetTriangles(indices.data(), uint32_t(indices.size()), 0);
        return *mesh;
    }
};

TEST_F(MeshCookingTest, TheModuleInstallsTheMeshSourceAndCooksRealMeshes)
{
    ASSERT_EQ(GetCollisionMeshSourceReader(), &ReadMeshCollisionSource);
    Mesh& mesh = NewGrid();

    MeshCollisionSource source;
    ASSERT_TRUE(ReadMeshCollisionSource(mesh, source));
    EXPECT_EQ(source.meshInstanceID, mesh.GetInstanceID());
    EXPECT_EQ(source.vertices.size(), 9u);
    EXPECT_TRUE(source.Has(source.normals));
    EXPECT_TRUE(source.Has(source.uv0));
    EXPECT_TRUE(source.Has(source.colors));
    EXPECT_FALSE(source.Has(source.tangents));
    EXPECT_EQ(source.colors[8], ColorRGBA32(1, 2, 3, 4));
    ASSERT_EQ(source.subMeshes.size(), 1u);
    // Four cells of two triangles with three indices each make 24.
    EXPECT_EQ(source.subMeshes[0].indices.size(), 24u);
    GameObject& notAMesh = *static_cast<GameObject*>(Object::CreateByClassID(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
    // The same source object is passed again here, so the checks on the grid's data have to come
    // before this call.
    EXPECT_FALSE(ReadMeshCollisionSource(notAMesh, source));

    CollisionMeshData data;
    ASSERT_TRUE(ExtractCollisionMesh(mesh, data));
    EXPECT_EQ(data.vertices.size(), 9u);
    EXPECT_EQ(data.indices.size(), 24u);

    auto* triangles = static_cast<PhysicsKit::TriangleMesh*>(mesh.GetSharedTriangleCollisionMesh());
    ASSERT_NE(triangles, nullptr);
    EXPECT_EQ(triangles->GetNbTriangles(), 8u);
    // A second request has to return the same pointer: the mesh is shared, not cooked anew per
    // call.
    EXPECT_EQ(mesh.GetSharedTriangleCollisionMesh(), triangles);
    auto* hull = static_cast<PhysicsKit::ConvexMesh*>(mesh.GetSharedConvexCollisionMesh());
    ASSERT_NE(hull, nullptr);
    // Four is the fewest points that can enclose a volume. The bound is loose because a hull need
    // not keep all nine inputs; the edge midpoints, for example, lie on lines between corners.
    EXPECT_GE(hull->GetNbVertices(), 4u);

    // A ray straight down onto cell (1, 0) hits its first triangle, (1, 1, 0) (1, 2, 1) (2, 1, 0), at y = 1.25.
    PhysicsKit::TriangleMeshShapeDesc shape;
    // The descriptors hold plain pointers, so the shape and the cooked mesh must both stay alive
    // while CreateActor reads them.
    shape.meshData = triangles;
    PhysicsKit::ActorDesc desc;
    desc.shapes.push_back(&shape);
    PhysicsKit::Actor* actor = GetPhysicsScene()->CreateActor(desc);
    ASSERT_NE(actor, nullptr);
    RaycastHit hit;
    ASSERT_TRUE(RaycastClosest(Ray(Vector3f(1.25f, 5.0f, 0.25f), Vector3f(0, -1, 0)), hit, 0xFFFFFFFFu,
                               std::numeric_limits<float>::infinity()));
    // On that triangle the height is 1 + z, so z = 0.25 gives y = 1.25 and a distance of 5 - 1.25
    // = 3.75.
    EXPECT_NEAR(hit.distance, 3.75f, 1e-5f);
    // Cell (0, 0) owns triangles 0 and 1, so the first of cell (1, 0) is 2. This also shows that
    // cooking keeps the source triangle order in the reported face index.
    EXPECT_EQ(hit.faceIndex, 2u);
    // The grid ends at x = 2, so a ray at x = 2.5 passes beside it.
    EXPECT_FALSE(RaycastClosest(Ray(Vector3f(2.5f, 5.0f, 0.5f), Vector3f(0, -1, 0)), hit, 0xFFFFFFFFu, 10.0f));
    GetPhysicsScene()->ReleaseActor(*actor);

    // Moving the positions marks the shared meshes stale.
    std::vector<Vector3f> moved(9, Vector3f(0, 0, 0));
    // The vertex count stays at nine, so the existing indices remain in range and only the
    // positions change.
    mesh.SetVertices(moved.data(), 9);
    EXPECT_TRUE(mesh.GetCollisionMeshCache().IsDirty());
    DestroySingleObject(&mesh);
}

TEST_F(MeshCookingTest, UsageFlagsCookStreamsThatBecomeKitMeshes)
{
    Mesh& mesh = NewGrid();
    mesh.SetMeshUsageFlags(6);
    // The usage flags must be set before this step, which cooks the streams; OnAfterLoad then
    // turns them into kit meshes.
    mesh.OnAfterLoadThreaded();
    ASSERT_NE(mesh.GetCollisionMeshCache().GetTriangleStream(), nullptr);
    mesh.OnAfterLoad(3);
    // Reading the cache directly, not through the GetShared calls, checks what loading itself left
    // there.
    auto* triangles = static_cast<PhysicsKit::TriangleMesh*>(mesh.GetCollisionMeshCache().GetTriangleMesh());
    ASSERT_NE(triangles, nullptr);
    EXPECT_EQ(triangles->GetNbTriangles(), 8u);
    EXPECT_NE(mesh.GetCollisionMeshCache().GetConvexMesh(), nullptr);
    // The stream is gone once its kit mesh exists, and the cache counts as up to date.
    EXPECT_EQ(mesh.GetCollisionMeshCache().GetTriangleStream(), nullptr);
    EXPECT_FALSE(mesh.GetCollisionMeshCache().IsDirty());
    DestroySingleObject(&mesh);
}

TEST_F(MeshCookingTest, UnreadableAndEmptyMeshesCookNothing)
{
    Mesh& mesh = NewGrid();
    mesh.SetIsReadable(false);
    // The capture has to exist before the request below, or the logged message would be missed.
    ScopedLogCapture capture;
    EXPECT_EQ(mesh.GetSharedTriangleCollisionMesh(), nullptr);
    EXPECT_NE(capture.All().find("CollisionMeshData couldn't be created because the mesh has been marked as "
                                 "non-accessible"),
              std::string::npos);
    // Readability is restored so that the lack of geometry, not the access flag, is what makes the
    // next request return null.
    mesh.SetIsReadable(true);
    mesh.Clear(false);
    EXPECT_EQ(mesh.GetSharedConvexCollisionMesh(), nullptr);
    // A failed cook must leave no entry behind in the cache.
    EXPECT_FALSE(mesh.GetCollisionMeshCache().HasEntry());
    DestroySingleObject(&mesh);
}
} // namespace
