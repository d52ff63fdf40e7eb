// Triangle-mesh, convex and height-field shapes: ray hits with their face and barycentric u, v (hand
// computed, and against raw Bullet over the same mesh), the static-or-kinematic rule, shared meshes and the
// release-blocking reference count, convex cooking with its refusal rows and every cut of its stream,
// height fields, and smooth-sphere contacts on a tessellated floor.

#include <cmath>
#include <functional>
#include <random>

#include "Platform/PhysicsKit/Tests/PhysicsKitTestStream.h"
#include "Platform/PhysicsKit/Tests/PhysicsKitTestSupport.h"

using namespace kittest;

namespace
{
// Shared ground for the mesh, convex and height-field tests. It adds cooking to the base fixture
// and offers builders that cook a mesh and wrap it in a static actor, or drop a ball. The builders
// only return pointers: a test that wants to release a mesh must first release the actors whose
// shapes use it.
class KitMeshShape : public KitTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes up first, and cooking is then given a pointer to its `stream`.
        // ASSERT_TRUE stops the set-up here if cooking does not start, so no test body runs
        // without it.
        KitTest::SetUp();
        ASSERT_TRUE(InitCooking(nullptr, &stream));
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, so cooking is closed before the base fixture that
        // holds `stream` is taken down.
        CloseCooking();
        KitTest::TearDown();
    }

    // A 2 x 2 quad in the xz plane, facing up: face 0 = (0, 3, 2), face 1 = (0, 2, 1).
    TriangleMesh* Quad()
    {
        // The winding decides the facing: for face 0 the edges (0,0,2) and (2,0,2) have the cross
        // product (0,4,0), which points up. Swapping two indices would turn the face over, and
        // would also change which corner u and v belong to.
        return CookMesh(*sdk, {0, 0, 0, 2, 0, 0, 2, 0, 2, 0, 0, 2}, {0, 3, 2, 0, 2, 1});
    }

    // An n x n grid of cells of `cell` metres in the xz plane at y = 0, facing up, from the origin.
    TriangleMesh* Grid(int n, float cell, uint32_t seed = 0)
    {
        // Vertices are stored row by row, so vertex (i, j) has index i * (n + 1) + j. Seed 0 means
        // a flat grid; any other seed gives each vertex a repeatable height between -0.3 and 0.3.
        std::vector<float> points;
        std::vector<uint16_t> indices;
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> bump(-0.3f, 0.3f);
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j <= n; ++j)
                points.insert(points.end(), {float(i) * cell, seed == 0 ? 0.0f : bump(random), float(j) * cell});
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
            {
                // `a` is the cell's corner nearest the origin and `b` its neighbour one cell along
                // x. With n = 8, cell (1, 2) has a = 1 * 9 + 2 = 11 and b = 20. Indices are 16
                // bits wide, so (n + 1) squared may not exceed 65536, which caps n at 255.
                const uint16_t a = uint16_t(i * (n + 1) + j), b = uint16_t(a + n + 1);
                // Both triangles run from z towards x, which makes their normals point to +y. They
                // share the diagonal from a + 1 to b, and cell (i, j) owns faces 2 * (i * n + j)
                // and the one after it.
                indices.insert(indices.end(), {a, uint16_t(a + 1), b, b, uint16_t(a + 1), uint16_t(b + 1)});
            }
        return CookMesh(*sdk, points, indices);
    }

    // Builds an actor without a body, which makes it static. The descriptors are locals linked by
    // pointers, so they have to stay alive until CreateActor returns and no longer.
    Actor* StaticMesh(TriangleMesh* mesh, const Mat34& pose, uint32_t meshFlags = 0, uint16_t group = 0)
    {
        TriangleMeshShapeDesc shape;
        shape.meshData = mesh;
        shape.meshFlags = meshFlags;
        shape.group = group;
        ActorDesc desc;
        desc.globalPose = pose;
        desc.shapes.push_back(&shape);
        return scene->CreateActor(desc);
    }

    // Builds a dynamic sphere of mass 1. Angular damping is set to zero so that nothing but
    // contact slows its spin.
    Actor* Ball(float radius, const Mat34& pose, const Vec3& velocity = Vec3())
    {
        SphereShapeDesc sphere;
        sphere.radius = radius;
        BodyDesc body;
        body.mass = 1.0f;
        body.linearVelocity = velocity;
        body.angularDamping = 0.0f;
        ActorDesc desc;
        desc.globalPose = pose;
        desc.body = &body;
        desc.shapes.push_back(&sphere);
        return scene->CreateActor(desc);
    }
};

// The ray starts at y = 5 and points straight down, so the hit distance is 5 minus the surface
// height: 4 for a mesh placed at y = 1.
Ray Down(float x, float z)
{
    return Ray{Vec3{x, 5.0f, z}, Vec3{0.0f, -1.0f, 0.0f}};
}

// Hand-computed: hit point = (1 - u - v) p0 + u p1 + v p2 of the face's corners, in the mesh's frame.
TEST_F(KitMeshShape, RaysOnATwoTriangleQuadGiveTheFaceAndItsBarycentrics)
{
    TriangleMesh* mesh = Quad();
    ASSERT_NE(mesh, nullptr);
    // The quad is moved off the origin on purpose: the expected u and v come from the mesh's own
    // frame, so a ray that was not taken back into that frame would give other numbers.
    Actor* actor = StaticMesh(mesh, At(10.0f, 1.0f, 0.0f));
    ASSERT_NE(actor, nullptr);
    struct Row
    {
        float x, z;
        uint32_t face;
        float u, v;
    };
    // First row: in the mesh's frame the ray is at x = 0.5, z = 1.5, so v = 0.5 / 2 = 0.25 and u =
    // 1.5 / 2 - 0.25 = 0.5. The last row hits corner 0, which belongs to both faces, and pins face
    // 0 as the answer there.
    const Row rows[] = {
        {10.5f, 1.5f, 0, 0.5f, 0.25f}, // corners (0,0,0), (0,0,2), (2,0,2): x = 2v, z = 2u + 2v
        {11.5f, 0.5f, 1, 0.25f, 0.5f}, // corners (0,0,0), (2,0,2), (2,0,0): x = 2u + 2v, z = 2u
        {10.0f, 0.0f, 0, 0.0f, 0.0f},
    };
    for (const Row& row : rows)
    {
        RaycastHit hit;
        Shape* shape = scene->RaycastClosestShape(Down(row.x, row.z), kAllShapes, hit);
        // This has to be an ASSERT, because the shape is used through its pointer further down.
        ASSERT_EQ(shape, actor->GetShapes()[0]) << row.x;
        EXPECT_EQ(hit.faceID, row.face) << row.x;
        EXPECT_EQ(hit.internalFaceID, row.face);
        EXPECT_NEAR(hit.u, row.u, 1e-5f) << row.x;
        EXPECT_NEAR(hit.v, row.v, 1e-5f) << row.x;
        EXPECT_NEAR(hit.distance, 4.0f, 1e-5f);
        EXPECT_NEAR(hit.worldNormal.y, 1.0f, 1e-6f);
        // The query on one shape must agree with the query on the scene. Its u is compared
        // exactly, not within a tolerance.
        RaycastHit single;
        ASSERT_TRUE(shape->Raycast(Down(row.x, row.z), 100.0f, 0xffffffff, single, false));
        EXPECT_EQ(single.faceID, row.face);
        EXPECT_EQ(single.u, hit.u);
    }
    ASSERT_NE(actor->GetShapes()[0]->IsTriangleMesh(), nullptr);
    // Compared by address: the shape refers to the very mesh that was cooked.
    EXPECT_EQ(&actor->GetShapes()[0]->IsTriangleMesh()->GetTriangleMesh(), mesh);
}

// Raw Bullet's rayTest over a bumpy 30 x 30 mesh and 200 boxes: the same shapes, points and triangles.
TEST_F(KitMeshShape, RaysOverAMeshAndBoxesMatchRawBullet)
{
    // 30 cells of 1 m give 961 vertices and 1800 triangles. The non-zero seed makes the ground
    // bumpy, and the shift by -15 centres it on the origin.
    TriangleMesh* mesh = Grid(30, 1.0f, 7);
    ASSERT_NE(mesh, nullptr);
    Actor* ground = StaticMesh(mesh, At(-15.0f, 0.0f, -15.0f));
    ASSERT_NE(ground, nullptr);
    // The boxes take the numbers 1 to 200 as user data, so 9999 cannot be mistaken for one of them
    // when the two worlds' hits are compared.
    ground->GetShapes()[0]->SetUserData(reinterpret_cast<void*>(uintptr_t(9999)));
    RawWorld raw;
    // Bullet reads the index and point arrays in place, so the raw shape works on the kit mesh's
    // own data and in its triangle order. The mesh must therefore stay alive, and is not released,
    // while the raw world is in use.
    btTriangleIndexVertexArray arrays;
    btIndexedMesh part;
    part.m_numTriangles = int(mesh->GetNbTriangles());
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh->GetIndices());
    // Three 16-bit indices take 6 bytes and three floats take 12; a wrong stride would make Bullet
    // read other triangles.
    part.m_triangleIndexStride = 6;
    part.m_numVertices = int(mesh->GetNbVertices());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->GetPoints());
    part.m_vertexStride = 12;
    part.m_indexType = PHY_SHORT;
    arrays.addIndexedMesh(part, PHY_SHORT);
    btBvhTriangleMeshShape* rawMesh = raw.Own(new btBvhTriangleMeshShape(&arrays, true, true));
    raw.Add(0.0f, rawMesh, ToBullet(At(-15.0f, 0.0f, -15.0f)), btVector3(0, 0, 0))
        ->setUserPointer(reinterpret_cast<void*>(uintptr_t(9999)));
    // A fixed seed makes each run build the same boxes and rays.
    std::mt19937 random(92);
    std::uniform_real_distribution<float> place(-15.0f, 15.0f), size(0.2f, 1.0f);
    for (uintptr_t i = 1; i <= 200; ++i)
    {
        BoxShapeDesc box;
        box.dimensions = Vec3{size(random), size(random), size(random)};
        box.userData = reinterpret_cast<void*>(i);
        ActorDesc desc;
        // Box centres lie between y = 2 and y = 5 and half sizes stay at or below 1, so boxes keep
        // clear of the ground bumps, which end at 0.3. The pose is drawn once and both worlds read
        // it from `desc`, so they cannot drift apart.
        desc.globalPose = At(place(random), 2.0f + std::fabs(place(random)) * 0.2f, place(random));
        desc.shapes.push_back(&box);
        ASSERT_NE(scene->CreateActor(desc), nullptr);
        raw.Add(0.0f, raw.Own(new btBoxShape(ToBullet(box.dimensions))), ToBullet(desc.globalPose),
                btVector3(0, 0, 0))
            ->setUserPointer(reinterpret_cast<void*>(i));
    }
    // Both worlds are brought up to date without time passing: a zero-length step here, refreshed
    // bounding boxes there. Bullet's rayTest picks its candidates by those boxes.
    scene->Simulate(0.0f);
    raw.world.updateAabbs();
    // Bullet's closest-hit callback keeps the point and the normal but not the triangle, so this
    // one notes it as well. Bullet reports a hit only when it is nearer than the last one, so the
    // value left at the end belongs to the closest hit.
    struct Closest : btCollisionWorld::ClosestRayResultCallback
    {
        using ClosestRayResultCallback::ClosestRayResultCallback;
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
        {
            // Local shape info comes with mesh triangles; a plain box passes null, which becomes
            // -1. Without the check the first box hit would read through a null pointer.
            triangle = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
            return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
        }
        int triangle = -1;
    };
    int meshHits = 0, boxHits = 0;
    for (int r = 0; r < 400; ++r)
    {
        // Rays start at y = 6 or above, which is no lower than the highest possible box top (5 +
        // 1). The slant is at most 4.5 sideways on each axis for 10 down, so 40 m always carries a
        // ray more than 33 m down, past the ground. A miss is one that passes outside the grid.
        const btVector3 from(place(random), 6.0f + std::fabs(place(random)), place(random));
        btVector3 direction(place(random) * 0.3f, -10.0f, place(random) * 0.3f);
        direction.normalize();
        const btVector3 to = from + direction * 40.0f;
        Closest closest(from, to);
        raw.world.rayTest(from, to, closest);
        RaycastHit hit;
        Shape* shape = scene->RaycastClosestShape(Ray{FromBullet(from), FromBullet(direction)}, kAllShapes, hit,
                                                  0xffffffff, 40.0f);
        // Misses have to agree too, so this comes before the early `continue`.
        ASSERT_EQ(shape != nullptr, closest.hasHit()) << r;
        if (shape == nullptr)
            continue;
        ASSERT_EQ(shape->GetUserData(), closest.m_collisionObject->getUserPointer()) << r;
        EXPECT_TRUE(SameBits(ToBullet(hit.worldImpact), closest.m_hitPointWorld)) << r;
        EXPECT_TRUE(SameBits(ToBullet(hit.worldNormal), closest.m_hitNormalWorld)) << r;
        if (shape == ground->GetShapes()[0])
        {
            ++meshHits;
            EXPECT_EQ(int(hit.faceID), closest.triangle) << r;
            // The barycentrics rebuild the point from the face's corners.
            const uint16_t* index = mesh->GetIndices() + size_t(hit.faceID) * 3;
            // The corners are moved by the ground's position before they are combined, because the
            // impact point is in world space. The ground is not turned, so adding the offset is
            // enough.
            btVector3 corner[3];
            for (int c = 0; c < 3; ++c)
            {
                const float* p = mesh->GetPoints() + size_t(index[c]) * 3;
                corner[c] = btVector3(p[0] - 15.0f, p[1], p[2] - 15.0f);
            }
            const btVector3 rebuilt = corner[0] * (1.0f - hit.u - hit.v) + corner[1] * hit.u + corner[2] * hit.v;
            EXPECT_LT((rebuilt - ToBullet(hit.worldImpact)).length(), 1e-4f) << r;
            // Neither weight may be negative and their sum may not pass 1, or the point would lie
            // outside the triangle. The small slack takes up rounding on the edges.
            EXPECT_GE(hit.u, -1e-5f);
            EXPECT_GE(hit.v, -1e-5f);
            EXPECT_LE(hit.u + hit.v, 1.0f + 1e-5f);
        }
        else
        {
            ++boxHits;
            // A box has no triangles to name, so its face index and barycentrics must read zero,
            // not be left over from a mesh hit.
            EXPECT_EQ(hit.faceID, 0u);
            EXPECT_EQ(hit.u, 0.0f);
            EXPECT_EQ(hit.v, 0.0f);
        }
    }
    // These counts keep the comparison from passing on rays that hit nothing or hit only one kind
    // of shape.
    EXPECT_GT(meshHits, 100);
    EXPECT_GT(boxHits, 10);
}

// Bullet has no dynamic concave collision: meshes and height fields go on static or kinematic actors, and a
// kinematic actor holding one stays kinematic.
TEST_F(KitMeshShape, MeshesNeedAStaticOrKinematicActor)
{
    expectErrors = true;
    TriangleMesh* mesh = Quad();
    ASSERT_NE(mesh, nullptr);
    TriangleMeshShapeDesc shape;
    shape.meshData = mesh;
    BodyDesc body;
    body.mass = 1.0f;
    // Mass and inertia are both given, so a lack of mass data cannot be the reason for the
    // refusal; the message has to name the shape rule.
    body.massSpaceInertia = Vec3{1.0f, 1.0f, 1.0f};
    ActorDesc desc;
    desc.body = &body;
    desc.shapes.push_back(&shape);
    EXPECT_EQ(scene->CreateActor(desc), nullptr);
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{
                                "1: Scene::CreateActor: triangle meshes and height fields need a static or "
                                "kinematic actor (no dynamic concave collision)"});
    // The same rule holds when the mesh is added later to an actor that is already dynamic. The
    // box actor stays in the scene; only the new shape is turned down.
    Actor* dynamic = Box(Vec3{1, 1, 1}, At(0, 5, 0));
    EXPECT_EQ(dynamic->CreateShape(shape), nullptr);
    EXPECT_EQ(TakeErrors().size(), 1u);
    // Neither refused attempt may leave a reference behind, or the mesh could not be released
    // later.
    EXPECT_EQ(mesh->GetReferenceCount(), 0u);

    // `desc` holds a pointer to `body`, so changing the flag here is enough for the next
    // CreateActor to see a kinematic body.
    body.flags |= kBodyKinematic;
    Actor* kinematic = scene->CreateActor(desc);
    ASSERT_NE(kinematic, nullptr);
    EXPECT_EQ(mesh->GetReferenceCount(), 1u);
    // The call is refused with a message and the flag stays set; otherwise it would be a back door
    // to a dynamic concave actor.
    kinematic->ClearBodyFlag(kBodyKinematic);
    EXPECT_TRUE(kinematic->ReadBodyFlag(kBodyKinematic));
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{
                                "2: Actor::ClearBodyFlag: an actor with a triangle mesh or height field stays "
                                "kinematic"});
    // Without a mass of its own a kinematic mesh actor takes 1 and unit inertia; a box beside the mesh
    // gives the mass.
    BodyDesc plain;
    plain.flags |= kBodyKinematic;
    ActorDesc meshOnly;
    meshOnly.body = &plain;
    meshOnly.shapes.push_back(&shape);
    Actor* platform = scene->CreateActor(meshOnly);
    ASSERT_NE(platform, nullptr);
    EXPECT_EQ(platform->GetMass(), 1.0f);
    // The dimensions are half extents, so the box measures 2 x 1 x 2 = 4 cubic metres and weighs 8
    // at density 2. The mesh adds nothing to the mass, so the centre of mass sits at the box's own
    // offset, x = 1.
    BoxShapeDesc box;
    box.dimensions = Vec3{1.0f, 0.5f, 1.0f};
    box.localPose.t = Vec3{1.0f, 0.0f, 0.0f};
    meshOnly.shapes.push_back(&box);
    meshOnly.density = 2.0f;
    Actor* mixed = scene->CreateActor(meshOnly);
    ASSERT_NE(mixed, nullptr);
    EXPECT_NEAR(mixed->GetMass(), 8.0f, 1e-4f);
    EXPECT_NEAR(mixed->GetCMassLocalPosition().x, 1.0f, 1e-5f);
    // The move is carried out by the next step: after a single Simulate the kinematic actor must
    // stand at the target height.
    Mat34 moved = At(0.0f, 2.0f, 0.0f);
    mixed->MoveGlobalPose(moved);
    scene->Simulate(1.0f / 60.0f);
    EXPECT_NEAR(mixed->GetGlobalPosition().y, 2.0f, 1e-5f);
    EXPECT_TRUE(TakeErrors().empty());

    // A mesh of no SDK is refused before it is touched.
    TriangleMeshShapeDesc none;
    EXPECT_EQ(kinematic->CreateShape(none), nullptr);
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{"1: Actor::CreateShape: invalid shape description"});
}

// Many shapes share one mesh, each with its own user data; the mesh cannot go while one of them uses it.
TEST_F(KitMeshShape, ASharedMeshIsReleasedOnlyAfterItsLastShape)
{
    expectErrors = true;
    TriangleMesh* mesh = Quad();
    ASSERT_NE(mesh, nullptr);
    // The quads cover x from 0 to 2 and from 5 to 7, so a ray at x = 1 can meet only the first and
    // one at x = 6 only the second.
    Actor* a = StaticMesh(mesh, At(0, 0, 0));
    Actor* b = StaticMesh(mesh, At(5, 0, 0));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    a->GetShapes()[0]->SetUserData(a);
    b->GetShapes()[0]->SetUserData(b);
    EXPECT_EQ(mesh->GetReferenceCount(), 2u);
    RaycastHit hit;
    ASSERT_NE(scene->RaycastClosestShape(Down(6.0f, 1.0f), kAllShapes, hit), nullptr);
    EXPECT_EQ(hit.shape->GetUserData(), b);
    ASSERT_NE(scene->RaycastClosestShape(Down(1.0f, 1.0f), kAllShapes, hit), nullptr);
    EXPECT_EQ(hit.shape->GetUserData(), a);

    // A refused release must change nothing: the mesh is still counted by the SDK and both shapes
    // go on using it.
    sdk->ReleaseTriangleMesh(*mesh);
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{"2: Sdk::ReleaseTriangleMesh: the mesh is still used by shapes"});
    EXPECT_EQ(sdk->GetNbTriangleMeshes(), 1u);
    // Releasing an actor gives back its shape's reference, 2 to 1 here, and one remaining user is
    // still enough to refuse the release.
    scene->ReleaseActor(*a);
    EXPECT_EQ(mesh->GetReferenceCount(), 1u);
    sdk->ReleaseTriangleMesh(*mesh);
    EXPECT_EQ(TakeErrors().size(), 1u);
    scene->ReleaseActor(*b);
    // The count is now zero, so the same call goes through without a message and the SDK's own
    // count drops to zero.
    sdk->ReleaseTriangleMesh(*mesh);
    EXPECT_TRUE(TakeErrors().empty());
    EXPECT_EQ(sdk->GetNbTriangleMeshes(), 0u);
}

// Collects what the contact reports say, for checking after the run: one shape pair per entry of
// each report's stream, and one set of event flags per report. The shape pointers are not owned,
// so they mean something only while the actors live.
struct ShapeContacts : UserContactReport
{
    void OnContactNotify(ContactPair& pair, uint32_t events) override
    {
        for (const ContactShapePair& shapes : pair.stream)
            named.emplace_back(shapes.shapes[0], shapes.shapes[1]);
        // The parameter hides the member of the same name, so `this->` is needed to reach the
        // vector.
        this->events.push_back(events);
    }
    std::vector<std::pair<Shape*, Shape*>> named;
    std::vector<uint32_t> events;
};

// A box comes to rest on a mesh floor; the contact reports name the mesh shape, also as a compound's child.
TEST_F(KitMeshShape, ABoxRestsOnAMeshAndItsContactsNameTheMeshShape)
{
    TriangleMesh* mesh = Grid(8, 1.0f);
    ASSERT_NE(mesh, nullptr);
    TriangleMeshShapeDesc floor;
    floor.meshData = mesh;
    // The post exists to give the actor a second shape. It ends up at (3.5, 0.2, 3.5) in the
    // world, well away from where the box lands.
    BoxShapeDesc post;
    post.dimensions = Vec3{0.2f, 0.2f, 0.2f};
    post.localPose = At(7.5f, 0.2f, 7.5f);
    ActorDesc desc;
    desc.globalPose = At(-4.0f, 0.0f, -4.0f);
    desc.group = 1;
    desc.shapes = {&post, &floor}; // the mesh is the compound's second child
    Actor* ground = scene->CreateActor(desc);
    ASSERT_NE(ground, nullptr);
    // Shapes are listed in the order of the descriptor, so index 1 is the mesh. Reports that
    // always named the first child would give the post instead.
    Shape* floorShape = ground->GetShapes()[1];
    Actor* box = Box(Vec3{0.5f, 0.5f, 0.5f}, At(0.2f, 2.0f, 0.3f));
    box->SetGroup(2);
    scene->SetActorGroupPairFlags(1, 2, kNotifyOnStartTouch | kNotifyOnTouch);
    ShapeContacts contacts;
    scene->SetUserContactReport(&contacts);
    // 180 steps are three seconds. The 1.5 m drop takes a little over half a second, which leaves
    // the rest for settling.
    for (int i = 0; i < 180; ++i)
    {
        scene->Simulate(1.0f / 60.0f);
        scene->FetchResults();
    }
    EXPECT_NEAR(box->GetGlobalPosition().y, 0.5f, 0.03f);
    EXPECT_NEAR(box->GetGlobalPosition().x, 0.2f, 0.01f);
    ASSERT_FALSE(contacts.named.empty());
    EXPECT_EQ(contacts.events.front(), uint32_t(kNotifyOnStartTouch | kNotifyOnTouch));
    for (const auto& [first, second] : contacts.named)
    {
        // The order of the two shapes in a pair is not relied on: whichever is not the box's shape
        // has to be the floor.
        const Shape* meshSide = first == box->GetShapes()[0] ? second : first;
        EXPECT_EQ(meshSide, floorShape);
    }
}

// Convex meshes ------------------------------------------------------------------------------------------
std::vector<float> CubePoints(float half, int interior = 0)
{
    // The bits of i pick the sign on each axis: i = 5 sets bits 0 and 2 and gives (+half, -half,
    // +half). Counting from 0 to 7 therefore reaches each corner once.
    std::vector<float> points;
    for (int i = 0; i < 8; ++i)
        points.insert(points.end(), {(i & 1) ? half : -half, (i & 2) ? half : -half, (i & 4) ? half : -half});
    // The extra points stay within 0.9 of the half size, so none can lie on the surface and become
    // a corner of the hull.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> inside(-half * 0.9f, half * 0.9f);
    for (int i = 0; i < interior; ++i)
        points.insert(points.end(), {inside(random), inside(random), inside(random)});
    return points;
}

// Cooks 48 points of which 40 are inside, so the hull must come back with the cube's 8 corners, 12
// triangles and volume of 2 x 2 x 2 = 8. The same hull then has to give an actor its mass, land on
// the ground, answer rays and follow the release rule of the triangle meshes.
TEST_F(KitMeshShape, AConvexHullRoundTripsAndFallsAsASolid)
{
    ConvexMesh* cube = CookConvex(*sdk, CubePoints(1.0f, 40));
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetNbVertices(), 8u);
    EXPECT_EQ(cube->GetNbTriangles(), 12u);
    EXPECT_NEAR(cube->GetVolume(), 8.0f, 1e-4f);
    EXPECT_EQ(sdk->GetNbConvexMeshes(), 1u);

    Ground();
    ConvexShapeDesc hull;
    hull.meshData = cube;
    // The body names no mass, which leaves it to be worked out from the density set below.
    BodyDesc body;
    ActorDesc desc;
    desc.globalPose = At(0.0f, 3.0f, 0.0f);
    desc.body = &body;
    desc.density = 2.0f;
    desc.shapes.push_back(&hull);
    Actor* actor = scene->CreateActor(desc);
    ASSERT_NE(actor, nullptr);
    EXPECT_NEAR(actor->GetMass(), 16.0f, 1e-3f); // density x the hull's volume
    EXPECT_EQ(cube->GetReferenceCount(), 1u);
    for (int i = 0; i < 120; ++i)
        scene->Simulate(1.0f / 60.0f);
    // The hull's surface lies Bullet's collision margin outside its points.
    EXPECT_NEAR(actor->GetGlobalPosition().y, 1.0f + 0.04f, 0.03f);
    RaycastHit hit;
    // The filter asks for dynamic shapes only, so the ground cannot be the answer.
    ASSERT_EQ(scene->RaycastClosestShape(Ray{Vec3{0.3f, 9.0f, 0.2f}, Vec3{0, -1, 0}}, kDynamicShapes, hit),
              actor->GetShapes()[0]);
    EXPECT_NEAR(hit.worldImpact.y, actor->GetGlobalPosition().y + 1.0f, 0.05f);
    EXPECT_EQ(hit.faceID, 0u);

    expectErrors = true;
    sdk->ReleaseConvexMesh(*cube);
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{"2: Sdk::ReleaseConvexMesh: the mesh is still used by shapes"});
    scene->ReleaseActor(*actor);
    sdk->ReleaseConvexMesh(*cube);
    EXPECT_TRUE(TakeErrors().empty());
    EXPECT_EQ(sdk->GetNbConvexMeshes(), 0u);
}

// Each row has one defect and must give exactly its own message and no output.
TEST_F(KitMeshShape, ConvexSetsWithoutAVolumeOrWithTooManyCornersAreNotCooked)
{
    expectErrors = true;
    std::vector<float> sphere;
    for (int i = 0; i < 300; ++i)
    {
        // A Fibonacci sphere: every point is a corner of the hull.
        const float y = 1.0f - 2.0f * (float(i) + 0.5f) / 300.0f;
        // The height y runs evenly from 0.9967 down to -0.9967 and never reaches a pole, so the
        // radius is above zero for each point and no two points fall together.
        const float r = std::sqrt(1.0f - y * y), a = 2.39996323f * float(i);
        sphere.insert(sphere.end(), {r * std::cos(a), y, r * std::sin(a)});
    }
    struct Row
    {
        const char* name;
        std::vector<float> points;
        const char* error;
    };
    // The square has five points and the line four, so both pass the check on the number of points
    // and fail only for want of volume. Points are counted from 0 in the messages: the NaN belongs
    // to the fourth, point 3.
    const Row rows[] = {
        {"three points", {0, 0, 0, 1, 0, 0, 0, 1, 0},
         "1: CookConvexMesh: invalid description (at least 4 points, strides, pointers or flags)"},
        {"a coplanar square", {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0.5f, 0, 0.5f},
         "1: CookConvexMesh: the points span no volume"},
        {"a line", {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3}, "1: CookConvexMesh: the points span no volume"},
        {"300 corners", sphere, "1: CookConvexMesh: the hull has more than 256 vertices"},
        {"a NaN point", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, std::nanf("")},
         "1: CookConvexMesh: point 3 is not finite or out of range"},
    };
    for (const Row& row : rows)
    {
        ConvexMeshDesc desc;
        desc.numVertices = uint32_t(row.points.size() / 3);
        desc.points = row.points.data();
        desc.flags = kConvexComputeConvex;
        BytesStream cooked;
        EXPECT_FALSE(CookConvexMesh(desc, cooked)) << row.name;
        // A refused description must not leave a partial stream for a caller to load.
        EXPECT_TRUE(cooked.bytes.empty()) << row.name;
        EXPECT_EQ(TakeErrors(), std::vector<std::string>{row.error}) << row.name;
    }
    // 300 points inside a box are a box.
    ConvexMesh* box = CookConvex(*sdk, CubePoints(0.5f, 292));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetNbVertices(), 8u);
}

// Damages a good cooked stream in turn by cutting it, by overwriting single fields and by
// replacing it with noise. Each time the loader must return null, and no mesh may stay registered
// at the end.
TEST_F(KitMeshShape, BadConvexStreamsGiveAnErrorAndNoMesh)
{
    expectErrors = true;
    ConvexMeshDesc desc;
    const std::vector<float> points = CubePoints(1.0f);
    desc.numVertices = 8;
    desc.points = points.data();
    desc.flags = kConvexComputeConvex;
    BytesStream cooked;
    ASSERT_TRUE(CookConvexMesh(desc, cooked));
    // Header 16, 8 points x 12, 12 triangles x 6, end 4.
    ASSERT_EQ(cooked.bytes.size(), 16u + 96u + 72u + 4u);
    // Runs over every shorter length, from 0 to 187 bytes. Each must give exactly one error, so a
    // loader that carried on after the first failed read would be caught by the second message.
    for (size_t cut = 0; cut < cooked.bytes.size(); ++cut)
    {
        BytesStream shorter(std::vector<uint8_t>(cooked.bytes.begin(), cooked.bytes.begin() + long(cut)));
        EXPECT_EQ(sdk->CreateConvexMesh(shorter), nullptr) << cut;
        EXPECT_EQ(TakeErrors().size(), 1u) << cut;
    }
    struct Row
    {
        size_t offset;
        std::vector<uint8_t> bytes;
        const char* error;
    };
    // The offsets follow the layout above: the counts are at 8 and 12, the points start at 16 and
    // the indices at 16 + 96 = 112. The two bytes 1, 1 make a count of 257, one over the limit;
    // index 8 is one past the last of 8 points.
    const Row rows[] = {
        {0, {'K', 'T', 'M', '1'}, "1: Sdk::CreateConvexMesh: not a cooked convex mesh"},
        {4, {2}, "1: Sdk::CreateConvexMesh: unknown version"},
        {8, {3}, "1: Sdk::CreateConvexMesh: vertex or triangle count out of range"},
        {8, {1, 1}, "1: Sdk::CreateConvexMesh: vertex or triangle count out of range"},
        {12, {3}, "1: Sdk::CreateConvexMesh: vertex or triangle count out of range"},
        {16, {0, 0, 0xc0, 0x7f}, "1: Sdk::CreateConvexMesh: a point is not finite or out of range"},
        {112, {8, 0}, "1: Sdk::CreateConvexMesh: an index is beyond the points"},
        // Every point squashed onto y = -1: the hull keeps its counts and loses its volume.
        {16 + 4 + 12 * 2, {0, 0, 0x80, 0xbf}, nullptr},
    };
    for (const Row& row : rows)
    {
        // Each row starts from a fresh copy, so the damage of one row cannot hide behind that of
        // another.
        BytesStream bad(cooked.bytes);
        std::copy(row.bytes.begin(), row.bytes.end(), bad.bytes.begin() + long(row.offset));
        // A null message marks the row that needs more than one patch: the loop sets y of all
        // eight points to -1. For p = 2 it writes at 16 + 24 + 4 = 44, the offset the row names.
        // Counts and indices stay valid, so only the volume check can refuse it.
        if (row.error == nullptr)
        {
            for (int p = 0; p < 8; ++p)
            {
                const float minusOne = -1.0f;
                std::memcpy(bad.bytes.data() + 16 + p * 12 + 4, &minusOne, 4);
            }
            EXPECT_EQ(sdk->CreateConvexMesh(bad), nullptr);
            EXPECT_EQ(TakeErrors(), std::vector<std::string>{"1: Sdk::CreateConvexMesh: the hull encloses no volume"});
            continue;
        }
        EXPECT_EQ(sdk->CreateConvexMesh(bad), nullptr) << row.offset;
        EXPECT_EQ(TakeErrors(), std::vector<std::string>{row.error}) << row.offset;
    }
    std::mt19937 random(92);
    for (int i = 0; i < 200; ++i)
    {
        std::vector<uint8_t> noise(size_t(random() % 300));
        for (uint8_t& b : noise)
            b = uint8_t(random());
        BytesStream bad(noise);
        EXPECT_EQ(sdk->CreateConvexMesh(bad), nullptr);
        // Which message the noise gives does not matter; the list is emptied so that errors do not
        // pile up from one round to the next.
        TakeErrors();
    }
    EXPECT_EQ(sdk->GetNbConvexMeshes(), 0u);
}

// Height fields ------------------------------------------------------------------------------------------
class KitHeightField : public KitMeshShape
{
protected:
    HeightField* Field(uint32_t rows, uint32_t columns, const std::function<int16_t(uint32_t, uint32_t)>& height)
    {
        // Samples go in row by row. The height fills the low 16 bits and is cast to uint16_t
        // before the OR: a negative height widened directly to 32 bits would set the upper bits
        // too and overwrite the material.
        std::vector<uint32_t> samples;
        for (uint32_t r = 0; r < rows; ++r)
            for (uint32_t c = 0; c < columns; ++c)
                samples.push_back(uint16_t(height(r, c)) | 0x7f0000u); // material bits kept, unused
        HeightFieldDesc desc;
        desc.nbRows = rows;
        desc.nbColumns = columns;
        desc.samples = samples.data();
        // The vector is gone once this returns, yet the samples are read back and hit by rays
        // later, so the field cannot depend on the caller's array.
        return sdk->CreateHeightField(desc);
    }
    Actor* StaticField(HeightField* field, const Mat34& pose, float heightScale, float rowScale, float columnScale,
                       uint32_t meshFlags = 0)
    {
        // A sample at row r and column c ends up at x = r * rowScale, y = height * heightScale, z
        // = c * columnScale in the shape's frame.
        HeightFieldShapeDesc shape;
        shape.heightField = field;
        shape.heightScale = heightScale;
        shape.rowScale = rowScale;
        shape.columnScale = columnScale;
        shape.meshFlags = meshFlags;
        ActorDesc desc;
        desc.globalPose = pose;
        desc.shapes.push_back(&shape);
        return scene->CreateActor(desc);
    }
};

// A flat 3 x 3 field at height 4 x 0.5, rows 2 m apart along x, columns 3 m along z, from (0, 0, 0): the
// cell of vertex (0, 1) holds faces 2 and 3.
TEST_F(KitHeightField, RaysGiveTheCellsTriangleAndItsBarycentrics)
{
    HeightField* field = Field(3, 3, [](uint32_t, uint32_t) { return int16_t(4); });
    ASSERT_NE(field, nullptr);
    // Reads the upper half back to show that the material bits pass through unchanged.
    EXPECT_EQ(field->GetSample(1, 1) >> 16, 0x7fu);
    Actor* actor = StaticField(field, At(0, 0, 0), 0.5f, 2.0f, 3.0f);
    ASSERT_NE(actor, nullptr);
    struct Row
    {
        float x, z;
        uint32_t face;
        float u, v;
    };
    // Cells are numbered by their first vertex and own two faces each. First row: x = 0.5 gives v
    // = 0.5 / 2 = 0.25, and z = 4.5 gives u = (4.5 - 3) / 3 = 0.5. In the last row x counts from
    // the second row of vertices: v = (2.5 - 2) / 2 = 0.25 and u = 0.6 / 3 = 0.2.
    const Row rows[] = {
        // Face 2: corners (r0, c1), (r0, c2), (r1, c1): x = 2 v, z = 3 + 3 u.
        {0.5f, 4.5f, 2, 0.5f, 0.25f},
        // Face 3: corners (r1, c1), (r0, c2), (r1, c2): x = 2 (1 - u), z = 3 + 3 (u + v).
        {1.5f, 4.5f, 3, 0.25f, 0.25f},
        // Face 0 of the cell of vertex (1, 0) is face 2 x 3 = 6.
        {2.5f, 0.6f, 6, 0.2f, 0.25f},
    };
    for (const Row& row : rows)
    {
        RaycastHit hit;
        ASSERT_EQ(scene->RaycastClosestShape(Ray{Vec3{row.x, 10.0f, row.z}, Vec3{0, -1, 0}}, kAllShapes, hit),
                  actor->GetShapes()[0])
            << row.x;
        EXPECT_NEAR(hit.worldImpact.y, 2.0f, 1e-5f);
        EXPECT_NEAR(hit.worldImpact.x, row.x, 1e-5f);
        EXPECT_NEAR(hit.worldImpact.z, row.z, 1e-5f);
        EXPECT_NEAR(hit.distance, 8.0f, 1e-5f);
        EXPECT_EQ(hit.faceID, row.face) << row.x;
        EXPECT_NEAR(hit.u, row.u, 1e-5f) << row.x;
        EXPECT_NEAR(hit.v, row.v, 1e-5f) << row.x;
    }
    // Outside the grid: nothing.
    RaycastHit miss;
    EXPECT_EQ(scene->RaycastClosestShape(Ray{Vec3{-0.5f, 10.0f, 1.0f}, Vec3{0, -1, 0}}, kAllShapes, miss), nullptr);
}

// Random heights, a turned and moved field: every hit lies on the triangle its face index names.
TEST_F(KitHeightField, EveryHitLiesOnTheTriangleItsFaceNames)
{
    std::mt19937 random(5);
    std::uniform_int_distribution<int> heights(-300, 300);
    std::vector<int16_t> table(12 * 9);
    for (int16_t& h : table)
        h = int16_t(heights(random));
    HeightField* field = Field(12, 9, [&](uint32_t r, uint32_t c) { return table[r * 9 + c]; });
    ASSERT_NE(field, nullptr);
    // A quaternion holds half the angle, so this is a turn of 0.6 radians about y. The field stays
    // upright, which lets the rays below still point straight down in the world.
    const Quat turn{0.0f, std::sin(0.3f), 0.0f, std::cos(0.3f)};
    const Mat34 pose = Rotated(turn, 3.0f, -1.0f, 2.0f);
    Actor* actor = StaticField(field, pose, 0.01f, 1.5f, 2.0f);
    ASSERT_NE(actor, nullptr);
    HeightFieldShape* shape = actor->GetShapes()[0]->IsHeightField();
    ASSERT_NE(shape, nullptr);
    std::uniform_real_distribution<float> along(0.05f, 0.95f);
    const btTransform world = ToBullet(pose);
    int hits = 0;
    for (int i = 0; i < 300; ++i)
    {
        // Positions are drawn in the field's frame and then carried to the world. 12 rows and 9
        // columns make 11 x 8 cells, or 16.5 m by 16 m, and the range 0.05 to 0.95 keeps the rays
        // off the border.
        const btVector3 local(along(random) * 11.0f * 1.5f, 10.0f, along(random) * 8.0f * 2.0f);
        const btVector3 origin = world * local;
        RaycastHit hit;
        if (scene->RaycastClosestShape(Ray{FromBullet(origin), Vec3{0, -1, 0}}, kAllShapes, hit) == nullptr)
            continue;
        ++hits;
        Vec3 corners[3];
        // The corners come back in the shape's frame with the scales applied, so only the actor's
        // pose is needed to compare them with the impact in the world.
        ASSERT_TRUE(shape->GetTriangle(hit.faceID, corners)) << hit.faceID;
        const btVector3 rebuilt = world * (ToBullet(corners[0]) * (1.0f - hit.u - hit.v) +
                                           ToBullet(corners[1]) * hit.u + ToBullet(corners[2]) * hit.v);
        EXPECT_LT((rebuilt - ToBullet(hit.worldImpact)).length(), 1e-4f) << i;
        EXPECT_GE(hit.u, -1e-4f);
        EXPECT_GE(hit.v, -1e-4f);
        EXPECT_LE(hit.u + hit.v, 1.0f + 1e-4f);
    }
    // Misses are skipped in the loop, so this bound is what keeps the test from passing with few
    // or no hits.
    EXPECT_GT(hits, 280);
}

// Follows one sloping field through its life: its bounds, a ball landing on it, a release refused
// while the shape exists and granted afterwards. Descriptions that must be rejected come last.
TEST_F(KitHeightField, ABallRestsOnTheFieldAndTheFieldOutlivesNoShape)
{
    expectErrors = true;
    HeightField* field = Field(5, 5, [](uint32_t r, uint32_t c) { return int16_t(100 + 10 * r + 10 * c); });
    ASSERT_NE(field, nullptr);
    Actor* actor = StaticField(field, At(-4, 0, -4), 0.01f, 2.0f, 2.0f);
    ASSERT_NE(actor, nullptr);
    // The field spans its grid from the shape's origin (Bullet's own shape is centred; the kit moves it).
    const Bounds3 bounds = actor->GetShapes()[0]->GetWorldBounds();
    EXPECT_NEAR(bounds.min.x, -4.0f, 0.1f);
    EXPECT_NEAR(bounds.max.x, 4.0f, 0.1f);
    EXPECT_NEAR(bounds.min.z, -4.0f, 0.1f);
    EXPECT_NEAR(bounds.min.y, 1.0f, 0.1f);
    EXPECT_NEAR(bounds.max.y, 1.8f, 0.1f);
    Actor* ball = Ball(0.5f, At(0.0f, 4.0f, 0.0f));
    for (int i = 0; i < 60; ++i)
        scene->Simulate(1.0f / 60.0f);
    // Before it rolls away it touches the slope: at (0, 0) the height is 1 + 0.1 x (2 + 2).
    EXPECT_LT(ball->GetGlobalPosition().y, 2.2f);
    EXPECT_GT(ball->GetGlobalPosition().y, 1.4f);
    EXPECT_EQ(field->GetReferenceCount(), 1u);
    sdk->ReleaseHeightField(*field);
    EXPECT_EQ(TakeErrors(),
              std::vector<std::string>{"2: Sdk::ReleaseHeightField: the height field is still used by shapes"});
    scene->ReleaseActor(*actor);
    sdk->ReleaseHeightField(*field);
    EXPECT_EQ(sdk->GetNbHeightFields(), 0u);

    // One row of samples encloses no cell. The pointer and the column count are in order, so the
    // row count alone causes the refusal.
    HeightFieldDesc bad;
    bad.nbRows = 1;
    bad.nbColumns = 4;
    const uint32_t samples[4] = {};
    bad.samples = samples;
    EXPECT_EQ(sdk->CreateHeightField(bad), nullptr);
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{"1: Sdk::CreateHeightField: invalid description"});
    // Two by two is a single cell and is accepted. The shape description then has a good field, so
    // the zero or NaN scale is the only thing left for IsValid to object to.
    HeightField* ok = Field(2, 2, [](uint32_t, uint32_t) { return int16_t(0); });
    HeightFieldShapeDesc shape;
    shape.heightField = ok;
    shape.rowScale = 0.0f;
    EXPECT_FALSE(shape.IsValid());
    shape.rowScale = std::nanf("");
    EXPECT_FALSE(shape.IsValid());
}

// Smooth spheres -----------------------------------------------------------------------------------------
// A ball rolling across a flat floor of many small triangles: with the flag its contacts on the inner edges
// take the face normal (and the depth against the face's plane) and it stays on the floor; without, the
// edges kick it up.
TEST_F(KitMeshShape, ASmoothSphereRollsAcrossInnerEdgesWithoutBumping)
{
    // Runs the same roll with the given mesh flags and returns the largest vertical speed seen. It
    // builds and removes everything itself, so the second run does not meet the floor or ball of
    // the first.
    auto roll = [&](uint32_t meshFlags) {
        Scene* rollScene = scene;
        TriangleMesh* floor = Grid(60, 0.5f);
        // An EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
        // lambda that returns a float.
        EXPECT_NE(floor, nullptr);
        Actor* ground = StaticMesh(floor, At(-15.0f, 0.0f, -15.0f), meshFlags);
        // The centre is one radius above the floor, so the ball starts in contact and does not
        // drop. Moving at 12 m/s along x and 3 along z it crosses cell borders and diagonals, and
        // two seconds take it at most 24 m, from x = -12 to 12, still on a floor that ends at 15.
        Actor* ball = Ball(0.25f, At(-12.0f, 0.25f, 0.13f), Vec3{12.0f, 0.0f, 3.0f});
        float worst = 0.0f;
        for (int i = 0; i < 120; ++i)
        {
            rollScene->Simulate(1.0f / 60.0f);
            // The first six steps are left out, so that the settling of the first contact does not
            // count as a bump.
            if (i > 5)
                worst = std::max(worst, std::fabs(ball->GetLinearVelocity().y));
        }
        EXPECT_GT(ball->GetGlobalPosition().x, -6.0f); // it rolled across many triangles
        // The order matters: the mesh can be released only once the ground actor has given up its
        // reference.
        rollScene->ReleaseActor(*ball);
        rollScene->ReleaseActor(*ground);
        sdk->ReleaseTriangleMesh(*floor);
        return worst;
    };
    const float smooth = roll(kMeshSmoothSphereCollisions);
    const float plain = roll(0);
    // Both runs are held against the same limit of 0.05 m/s. The second check matters as much as
    // the first: if the plain floor did not bump the ball, the smooth result would prove nothing
    // about the flag.
    EXPECT_LT(smooth, 0.05f);
    EXPECT_GE(plain, 0.05f);
}
} // namespace
