#include <thread>

#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"

using namespace meshtest;

namespace
{
// Hands out numbered fake meshes and streams and records every call; cooking fails (null) on demand.
class RecordingPhysics : public IPhysics
{
public:
    void* CookAndCreateNxMesh(Object& mesh, bool convex, const Matrix4x4f& matrix, int transformType) override
    {
        Log(std::string("CookAndCreate ") + Kind(convex) + " " + mesh.GetName() +
            (matrix.IsIdentity() ? " identity " : " matrix ") + std::to_string(transformType));
        return failCooking ? nullptr : Next();
    }
    MemoryStream* CookMeshToStream(Object& mesh, bool convex) override
    {
        Log(std::string("CookToStream ") + Kind(convex) + " " + mesh.GetName());
        return static_cast<MemoryStream*>(Next());
    }
    void* CreateNxMesh(bool convex, MemoryStream& stream) override
    {
        Log(std::string("Create ") + Kind(convex) + " from " + Name(&stream));
        return failCooking ? nullptr : Next();
    }
    void ReleaseStream(MemoryStream* stream) override { Log("ReleaseStream " + Name(stream)); }
    void ReleaseNxTriangleMesh(void* mesh) override { Log("ReleaseTriangle " + Name(mesh)); }
    void ReleaseNxConvexMesh(void* mesh) override { Log("ReleaseConvex " + Name(mesh)); }

    static const char* Kind(bool convex) { return convex ? "convex" : "triangle"; }
    std::string Name(const void* handle) const
    {
        for (size_t i = 0; i < sizeof(handles); ++i)
            if (handle == &handles[i])
                return "#" + std::to_string(i);
        return "?";
    }
    void Log(const std::string& text)
    {
        calls.push_back(text);
        threads.push_back(std::this_thread::get_id());
    }
    void* Next() { return &handles[next++]; }

    char handles[16] = {};
    size_t next = 0;
    bool failCooking = false;
    std::vector<std::string> calls;
    std::vector<std::thread::id> threads;
};

class MeshCollisionCacheTest : public MeshTest
{
protected:
    void SetUp() override
    {
        MeshTest::SetUp();
        SetIPhysics(&physics);
    }
    void TearDown() override
    {
        MeshTest::TearDown();
        SetIPhysics(nullptr);
    }
    static Mesh& NewTriangle()
    {
        Mesh& mesh = NewMesh();
        mesh.SetName("Ramp");
        const std::vector<Vector3f> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        mesh.SetVertices(positions.data(), 3);
        const uint32_t triangle[] = {0, 1, 2};
        mesh.SetTriangles(triangle, 3, 0);
        return mesh;
    }

    RecordingPhysics physics;
};

TEST_F(MeshCollisionCacheTest, UsageFlagsCookOnTheLoadingThreadAndBuildMeshesAfterLoad)
{
    struct Case
    {
        int flags;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {2, {"CookToStream convex Ramp", "Create convex from #0", "ReleaseStream #0"}},
        {4, {"CookToStream triangle Ramp", "Create triangle from #0", "ReleaseStream #0"}},
        {6,
         {"CookToStream triangle Ramp", "CookToStream convex Ramp", "Create triangle from #0", "ReleaseStream #0",
          "Create convex from #1", "ReleaseStream #1"}},
    };
    for (const Case& c : cases)
    {
        Mesh& source = NewTriangle();
        source.SetMeshUsageFlags(c.flags);
        ByteArray bytes;
        ASSERT_TRUE(WriteObjectToByteArray(source, bytes, kTransferNone));
        DestroySingleObject(&source);
        physics = RecordingPhysics();

        auto* loaded = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        std::thread loader([&] {
            ReadObjectFromByteArray(*loaded, bytes, kTransferFromSerializedFile);
            loaded->OnAfterLoadThreaded();
        });
        loader.join();
        const size_t cooked = physics.calls.size();
        loaded->OnAfterLoad(3);
        EXPECT_EQ(physics.calls, c.calls) << c.flags;
        for (size_t i = 0; i < physics.threads.size(); ++i)
            EXPECT_EQ(physics.threads[i] == std::this_thread::get_id(), i >= cooked) << c.flags << " " << i;
        CollisionMeshCache& cache = loaded->GetCollisionMeshCache();
        EXPECT_FALSE(cache.IsDirty());
        EXPECT_EQ(cache.GetTriangleMesh() != nullptr, (c.flags & 4) != 0);
        EXPECT_EQ(cache.GetConvexMesh() != nullptr, (c.flags & 2) != 0);
        EXPECT_EQ(cache.GetTriangleStream(), nullptr);
        // The shared mesh of a kind that was cooked is not cooked again.
        physics.calls.clear();
        if ((c.flags & 4) != 0)
        {
            EXPECT_EQ(loaded->GetSharedTriangleCollisionMesh(), cache.GetTriangleMesh());
        }
        EXPECT_TRUE(physics.calls.empty());
        DestroySingleObject(loaded);
    }
}

TEST_F(MeshCollisionCacheTest, PositionChangesMarkDirtyOnlyWhileAnEntryExists)
{
    Mesh& mesh = NewTriangle();
    const std::vector<Vector3f> moved = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
    mesh.SetVertices(moved.data(), 3);
    EXPECT_FALSE(mesh.GetCollisionMeshCache().IsDirty());

    void* shared = mesh.GetSharedTriangleCollisionMesh();
    EXPECT_NE(shared, nullptr);
    EXPECT_EQ(physics.calls, (std::vector<std::string>{"CookAndCreate triangle Ramp identity 0"}));
    EXPECT_EQ(mesh.GetSharedTriangleCollisionMesh(), shared);
    EXPECT_FALSE(mesh.GetCollisionMeshCache().IsDirty());
    mesh.SetVertices(moved.data(), 3);
    EXPECT_TRUE(mesh.GetCollisionMeshCache().IsDirty());
    // Other channels leave it as it is; the latch never clears.
    Mesh& other = NewTriangle();
    other.GetSharedConvexCollisionMesh();
    const std::vector<Vector3f> normals(3, Vector3f(0, 0, 1));
    other.SetNormals(normals.data(), 3);
    EXPECT_FALSE(other.GetCollisionMeshCache().IsDirty());
    const uint32_t flipped[] = {0, 2, 1};
    other.SetTriangles(flipped, 3, 0);
    EXPECT_TRUE(other.GetCollisionMeshCache().IsDirty());
    other.OnAfterLoad(1);
    EXPECT_TRUE(other.GetCollisionMeshCache().IsDirty());
}

TEST_F(MeshCollisionCacheTest, ReleaseFreesTheTriangleMeshThenTheConvexMesh)
{
    Mesh& mesh = NewTriangle();
    mesh.GetSharedConvexCollisionMesh();
    mesh.GetSharedTriangleCollisionMesh();
    physics.calls.clear();
    DestroySingleObject(&mesh);
    EXPECT_EQ(physics.calls, (std::vector<std::string>{"ReleaseTriangle #1", "ReleaseConvex #0"}));
}

TEST_F(MeshCollisionCacheTest, FailedCookingLeavesNoEntry)
{
    physics.failCooking = true;
    Mesh& mesh = NewTriangle();
    EXPECT_EQ(mesh.GetSharedTriangleCollisionMesh(), nullptr);
    EXPECT_EQ(mesh.GetSharedTriangleCollisionMesh(), nullptr);
    EXPECT_EQ(physics.calls.size(), 2u); // asked again: nothing was kept
    mesh.SetVertices(nullptr, 0);
    EXPECT_FALSE(mesh.GetCollisionMeshCache().IsDirty());
    physics.calls.clear();
    DestroySingleObject(&mesh);
    EXPECT_TRUE(physics.calls.empty());
}

TEST_F(MeshCollisionCacheTest, ClaimedCopyOfACookedMeshIsDirty)
{
    Mesh& mesh = NewTriangle();
    mesh.GetSharedTriangleCollisionMesh();
    // A code-made after-load step (mode 4) on a mesh holding a cooked mesh.
    mesh.OnAfterLoad(4);
    EXPECT_TRUE(mesh.GetCollisionMeshCache().IsDirty());
}

TEST_F(MeshCollisionCacheTest, WithoutThePhysicsModuleNothingIsCooked)
{
    SetIPhysics(nullptr);
    Mesh& mesh = NewTriangle();
    mesh.SetMeshUsageFlags(6);
    mesh.OnAfterLoadThreaded();
    mesh.OnAfterLoad(3);
    EXPECT_EQ(mesh.GetSharedConvexCollisionMesh(), nullptr);
    EXPECT_FALSE(mesh.GetCollisionMeshCache().HasEntry());
}
} // namespace
