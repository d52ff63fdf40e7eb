// The memory stream of cooked meshes, collision data of a mesh (welding, strips, refusals) and cooking
// through the physics module: doubled lone triangles, mirrored winding, convex hulls, the kit meshes made
// from the streams, and ray hits on a cooked grid with their face and u, v.

#include <cstring>
#include <limits>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Physics/CollisionMeshData.h"
#include "Runtime/Physics/MemoryStream.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

using namespace physicstest;

namespace
{
// Follows a mesh from source to ray hit, in stages that need more and more of the engine. The
// stream and extraction tests run on plain objects, while the cooking tests use a fixture that
// hands the module a shared source in place of a real mesh. Such a test sets that source first,
// cooks it into a stream or straight into a kit mesh, then inspects the result and gives it back
// through the matching release call. Results come back untyped, so the cast and the release must
// agree with the convex flag used for cooking.
TEST(MemoryStream, ReadsStopAtTheWrittenBytesAndKeepThePosition)
{
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    MemoryStream over(bytes, 8);
    EXPECT_FALSE(over.OwnsBuffer());
    // The first byte is the lowest: 1, 2, 3, 4 read as 0x04030201.
    EXPECT_EQ(over.ReadDword(), 0x04030201u);
    over.SetReadPosition(6); // capacity - 2
    // Four bytes from position 6 would end at 10, past the 8 available, so the read gives 0 and
    // does not move. That is why the word after it still finds bytes 7 and 8.
    EXPECT_EQ(over.ReadDword(), 0u);
    EXPECT_EQ(over.GetReadPosition(), 6u);
    EXPECT_EQ(over.ReadWord(), 0x0807u);
    EXPECT_EQ(over.ReadByte(), 0u);

    // Owned: bytes never written are never read, whatever the capacity.
    MemoryStream owned(64);
    owned.StoreWord(0xBEEF);
    // Only two bytes are stored, so a four-byte read fails as a whole instead of returning half a
    // value.
    EXPECT_EQ(owned.ReadDword(), 0u);
    EXPECT_EQ(owned.GetReadPosition(), 0u);
    EXPECT_EQ(owned.ReadWord(), 0xBEEFu);
    // Writing into caller memory is refused.
    ScopedLogCapture capture;
    over.StoreByte(9);
    EXPECT_EQ(capture.Count(), 1u);
    EXPECT_EQ(over.GetLength(), 8u);
}

TEST(MemoryStream, GrowthRows)
{
    // Each row stores `already` bytes, then `store` bytes. In the third row 8 + 4096 = 4104 bytes
    // pass the capacity of 16, and one step of 4096 gives 4112, which is enough.
    struct Row
    {
        uint32_t capacity;
        uint32_t already;
        uint32_t store;
        uint32_t expectedCapacity;
    } rows[] = {
        {16, 0, 15, 16},          // below the capacity: no growth
        {16, 0, 16, 16 + 4096},   // an exact fill grows
        {16, 8, 4096, 16 + 4096}, // up to 4096: +4096
        {16, 0, 5000, 16 + 10000}, // larger: +2 x size
    };
    for (const Row& row : rows)
    {
        MemoryStream stream(row.capacity);
        std::vector<uint8_t> data(row.already + row.store);
        // The pattern changes from byte to byte and repeats only after 256, so bytes lost or
        // shifted by a few places while the buffer grows show up in the comparison.
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = uint8_t(i * 7);
        // With `already` at 0 this stores nothing and must not change the capacity. In the third
        // row it leaves 8 bytes that have to survive the growth caused by the next store.
        stream.StoreBuffer(data.data(), row.already);
        stream.StoreBuffer(data.data() + row.already, row.store);
        EXPECT_EQ(stream.GetCapacity(), row.expectedCapacity) << row.store;
        ASSERT_EQ(stream.GetLength(), data.size());
        EXPECT_EQ(std::memcmp(stream.GetData(), data.data(), data.size()), 0);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(stream.GetData()) % 16, 0u);
    }
    // Starting from capacity 0, the first store already has to grow the buffer. The reads must
    // follow the order of the stores, and one read too many gives 0.0.
    MemoryStream typed(0);
    typed.StoreByte(1).StoreWord(2).StoreDword(3).StoreFloat(4.5f).StoreDouble(-6.25);
    EXPECT_EQ(typed.ReadByte(), 1u);
    EXPECT_EQ(typed.ReadWord(), 2u);
    EXPECT_EQ(typed.ReadDword(), 3u);
    EXPECT_EQ(typed.ReadFloat(), 4.5f);
    EXPECT_EQ(typed.ReadDouble(), -6.25);
    EXPECT_EQ(typed.ReadDouble(), 0.0);
}

// Builds a mesh with a single submesh. The vectors are taken by value, so temporaries are moved in
// and a caller's named vectors stay intact.
MeshCollisionSource Source(std::vector<Vector3f> vertices, std::vector<uint16_t> indices,
                           int topology = MeshCollisionSource::kTriangles)
{
    MeshCollisionSource source;
    source.meshInstanceID = 77;
    source.vertices = std::move(vertices);
    MeshCollisionSource::SubMesh subMesh;
    subMesh.topology = topology;
    subMesh.indices = std::move(indices);
    source.subMeshes.push_back(subMesh);
    return source;
}

TEST(CollisionMeshData, WeldsStripsAndRefusals)
{
    // Two triangles sharing an edge through duplicated positions: welded to 4 vertices.
    CollisionMeshData data;
    // Vertex 3 repeats vertex 1 and vertex 4 repeats vertex 2, so vertex 5 becomes welded vertex
    // 3. The second triangle 3, 5, 4 therefore turns into 1, 3, 2.
    ASSERT_TRUE(ExtractCollisionMesh(
        Source({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2, 3, 5, 4}), data));
    EXPECT_EQ(data.vertices.size(), 4u);
    EXPECT_EQ(std::vector<uint16_t>(data.indices.begin(), data.indices.end()),
              (std::vector<uint16_t>{0, 1, 2, 1, 3, 2}));
    // The remap has one entry per source vertex, not per welded one.
    EXPECT_EQ(data.remap.size(), 6u);

    // A strip of four gives two triangles; a degenerate one is dropped.
    std::vector<uint16_t> list;
    // Six strip indices give four windows. Every second one is turned to keep the winding, so 1,
    // 2, 3 becomes 2, 1, 3; the windows 2, 3, 3 and 3, 3, 4 repeat an index and vanish.
    const uint16_t strip[] = {0, 1, 2, 3, 3, 4};
    ConvertTriangleStrip(strip, 6, list);
    EXPECT_EQ(list, (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
    CollisionMeshData stripped;
    ASSERT_TRUE(ExtractCollisionMesh(Source({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2, 3},
                                            MeshCollisionSource::kTriangleStrip),
                                     stripped));
    EXPECT_EQ(stripped.indices.size(), 6u);

    // A null message means that the extraction must fail without logging anything, as for a mesh
    // with no vertices.
    struct Refusal
    {
        MeshCollisionSource source;
        const char* message;
    };
    MeshCollisionSource unreadable = Source({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    unreadable.readable = false;
    const Refusal refusals[] = {
        {Source({}, {}), nullptr},
        {unreadable, "CollisionMeshData couldn't be created because the mesh has been marked as non-accessible"},
        {Source({{0, 0, 0}, {1, 0, 0}}, {0, 1}, MeshCollisionSource::kLines),
         "Failed to extract collision data: non-triangle mesh."},
        {Source({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 9}),
         "Failed to extract collision data: an index is out of range."},
    };
    for (const Refusal& refusal : refusals)
    {
        // A new capture for each row keeps the messages of earlier rows out of the comparison,
        // which covers the whole list and so also fails on an extra message.
        ScopedLogCapture capture;
        CollisionMeshData out;
        EXPECT_FALSE(ExtractCollisionMesh(refusal.source, out));
        if (refusal.message == nullptr)
            EXPECT_EQ(capture.Count(), 0u);
        else
            EXPECT_EQ(LoggedMessages(capture), std::vector<std::string>{refusal.message});
    }
}

class PhysicsCookingTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        SetCollisionMeshSourceReader(&Read);
    }
    void TearDown() override
    {
        // The reader is removed before the base tears down, the reverse of SetUp, so that nothing
        // in the base's tear-down can read through it.
        SetCollisionMeshSourceReader(nullptr);
        PhysicsTest::TearDown();
    }
    // The meshes are stand-in objects: the reader hands out the source set for the test.
    static bool Read(Object&, MeshCollisionSource& source)
    {
        // The source is copied, so cooking cannot change what a later cook reads. The result is
        // always true; a test signals an unreadable mesh through the source's own flag.
        source = Current();
        return true;
    }
    // The source is a static that outlives the single test. Each test must assign it before
    // cooking, or it would get what an earlier test left, such as a cleared readable flag.
    static MeshCollisionSource& Current()
    {
        static MeshCollisionSource source;
        return source;
    }
    static Matrix4x4f Identity()
    {
        Matrix4x4f m;
        m.SetIdentity();
        return m;
    }
};

TEST_F(PhysicsCookingTest, OneTriangleCooksTwiceAndMirroringFlipsTheWinding)
{
    GameObject& mesh = MakeObject("mesh");
    Current() = Source({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2});
    MemoryStream plain(0);
    ASSERT_TRUE(GetIPhysics()->CookMesh(mesh, false, Identity(), 0, plain));
    auto* made = static_cast<PhysicsKit::TriangleMesh*>(GetIPhysics()->CreateNxMesh(false, plain));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetNbTriangles(), 2u); // 6 indices
    EXPECT_EQ(std::vector<uint16_t>(made->GetIndices(), made->GetIndices() + 6),
              (std::vector<uint16_t>{0, 1, 2, 0, 1, 2}));
    GetIPhysics()->ReleaseNxTriangleMesh(made);

    // A -1 x scale (mirroring transform type) bakes the scale and flips the winding.
    Matrix4x4f mirror = Identity();
    mirror.Get(0, 0) = -1.0f;
    MemoryStream flipped(0);
    ASSERT_TRUE(GetIPhysics()->CookMesh(mesh, false, mirror, 8 | kMirroringTransformType, flipped));
    made = static_cast<PhysicsKit::TriangleMesh*>(GetIPhysics()->CreateNxMesh(false, flipped));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetPoints()[3], -1.0f); // vertex 1's x
    EXPECT_NE(made->GetFlags() & PhysicsKit::kMeshFlipNormals, 0u);
    GetIPhysics()->ReleaseNxTriangleMesh(made);
}

TEST_F(PhysicsCookingTest, ConvexStreamsAndFailures)
{
    GameObject& mesh = MakeObject("mesh");
    // All four corners of this tetrahedron lie on its hull, so the convex mesh keeps 4 vertices.
    Current() = Source({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 1, 2, 0, 2, 3, 0, 3, 1, 1, 3, 2});
    void* convex = GetIPhysics()->CookAndCreateNxMesh(mesh, true, Identity(), 0);
    ASSERT_NE(convex, nullptr);
    EXPECT_EQ(static_cast<PhysicsKit::ConvexMesh*>(convex)->GetNbVertices(), 4u);
    GetIPhysics()->ReleaseNxConvexMesh(convex);

    MemoryStream* stream = GetIPhysics()->CookMeshToStream(mesh, false);
    ASSERT_NE(stream, nullptr);
    EXPECT_GT(stream->GetLength(), 0u);
    GetIPhysics()->ReleaseStream(stream);

    // An unreadable mesh: an empty stream, no kit mesh.
    Current().readable = false;
    // This capture stays open to the end of the test and collects at least one message from each
    // of the three failures below.
    ScopedLogCapture capture;
    // A failed cook still returns a stream that has to be released; the caller recognises the
    // failure by the length 0, not by null.
    stream = GetIPhysics()->CookMeshToStream(mesh, false);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->GetLength(), 0u);
    GetIPhysics()->ReleaseStream(stream);
    EXPECT_EQ(GetIPhysics()->CookAndCreateNxMesh(mesh, false, Identity(), 0), nullptr);
    GetIPhysics()->ReleaseStream(nullptr);
    // A garbled stream makes no mesh.
    const uint8_t garbage[16] = {'K', 'T', 'M', '1', 9, 9, 9, 9};
    MemoryStream bad(garbage, sizeof(garbage));
    EXPECT_EQ(GetIPhysics()->CreateNxMesh(false, bad), nullptr);
    EXPECT_GE(capture.Count(), 3u);
}

TEST_F(PhysicsCookingTest, RaysOnACookedGridGiveFaceAndBarycentrics)
{
    // A 4 x 4 grid of cells in the y = 0 plane, two triangles per cell.
    std::vector<Vector3f> vertices;
    std::vector<uint16_t> indices;
    for (int z = 0; z <= 4; ++z)
        for (int x = 0; x <= 4; ++x)
            vertices.emplace_back(float(x), 0.0f, float(z));
    for (int z = 0; z < 4; ++z)
        for (int x = 0; x < 4; ++x)
        {
            // For x = 1, z = 2 this gives a = 11, b = 12, c = 16, d = 17. The order a, c, b makes
            // the normal point to +y, towards the rays below.
            const uint16_t a = uint16_t(z * 5 + x), b = uint16_t(a + 1), c = uint16_t(a + 5), d = uint16_t(a + 6);
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    Current() = Source(vertices, indices);
    GameObject& mesh = MakeObject("grid");
    auto* made = static_cast<PhysicsKit::TriangleMesh*>(GetIPhysics()->CookAndCreateNxMesh(mesh, false, Identity(), 0));
    ASSERT_NE(made, nullptr);
    PhysicsKit::TriangleMeshShapeDesc shape;
    shape.meshData = made;
    PhysicsKit::ActorDesc desc;
    desc.shapes.push_back(&shape);
    PhysicsKit::Actor* actor = GetPhysicsScene()->CreateActor(desc);
    ASSERT_NE(actor, nullptr);
    // Cell (1, 2): triangles 2 * (2 * 4 + 1) and the next.
    RaycastHit hit;
    // Within the cell the ray lands at (0.25, 0.25). The sum is below 1, so it hits the first
    // triangle, number 18.
    ASSERT_TRUE(RaycastClosest(Ray(Vector3f(1.25f, 5.0f, 2.25f), Vector3f(0, -1, 0)), hit, 0xFFFFFFFFu,
                               std::numeric_limits<float>::infinity()));
    EXPECT_EQ(hit.faceIndex, 18u);
    EXPECT_NEAR(hit.distance, 5.0f, 1e-5f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-5f);
    EXPECT_EQ(hit.collider, nullptr); // a plain kit shape
    // The point is a + u (c - a) + v (b - a) or the like: reconstruct it from the triangle and u, v.
    const uint16_t* tri = made->GetIndices() + 3 * hit.faceIndex;
    const float* p = made->GetPoints();
    // The weights of the three corners add up to 1. With corners 11, 16, 12 and u = v = 0.25, w is
    // 0.5 and x = 0.5 * 1 + 0.25 * 1 + 0.25 * 2 = 1.25.
    const float w = 1.0f - hit.u - hit.v;
    const float px = w * p[3 * tri[0]] + hit.u * p[3 * tri[1]] + hit.v * p[3 * tri[2]];
    const float pz = w * p[3 * tri[0] + 2] + hit.u * p[3 * tri[1] + 2] + hit.v * p[3 * tri[2] + 2];
    EXPECT_NEAR(px, 1.25f, 1e-4f);
    EXPECT_NEAR(pz, 2.25f, 1e-4f);
    // The offsets 0.75 and 0.75 add up to more than 1, which is across the diagonal and so in the
    // cell's second triangle.
    ASSERT_TRUE(RaycastClosest(Ray(Vector3f(1.75f, 5.0f, 2.75f), Vector3f(0, -1, 0)), hit, 0xFFFFFFFFu, 10.0f));
    EXPECT_EQ(hit.faceIndex, 19u);
    // The actor's shape refers to the mesh, so the actor goes first.
    GetPhysicsScene()->ReleaseActor(*actor);
    GetIPhysics()->ReleaseNxTriangleMesh(made);
}
} // namespace
