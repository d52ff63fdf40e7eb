/*
 * Checks how a PolygonCollider2D turns its paths into convex Box2D polygon fixtures: the default
 * shape, the splitting, the paths that are refused, and the space the pieces are placed in.
 * MakePolygon sets paths on a new collider, and the tests read the pieces back through GetFixtures
 * straight away. Shapes are judged by total area and by points inside and outside, because the
 * exact cut is not fixed. Without a Rigidbody2D above them, colliders put their pieces on the
 * shared ground body, so the looping tests destroy the object before the next case.
 */
#include "Runtime/Physics2D/Tests/Collider2DTestSupport.h"

using namespace physics2dtest;

namespace
{
class PolygonCollider2DTest : public Physics2DTest
{
protected:
    // AddCollider already gives the collider its default pentagon and fixture. SetPoly therefore
    // has to drop the old pieces as well as build new ones.
    PolygonCollider2D& MakePolygon(const std::vector<std::vector<Vector2f>>& paths)
    {
        PolygonCollider2D& polygon = AddCollider<PolygonCollider2D>(MakeObject("polygon"));
        polygon.SetPoly(Paths(paths));
        return polygon;
    }
};

// The total area of the collider's pieces.
float PieceArea(const PolygonCollider2D& polygon)
{
    float area = 0.0f;
    for (b2Fixture* fixture : polygon.GetFixtures())
    {
        b2MassData data;
        // At density 1 the mass equals the area. Overlapping pieces would be counted twice and
        // gaps would be missing, so the sum shows both kinds of error.
        fixture->GetShape()->ComputeMass(&data, 1.0f);
        area += data.mass;
    }
    return area;
}

TEST_F(PolygonCollider2DTest, ResetMakesTheUnitPentagonAsOneFixture)
{
    // An object made directly by class ID holds a square, and the pentagon appears only when the
    // component is added to a game object. This one has no game object to own it, so the test
    // destroys it itself.
    Object* bare =
        Object::CreateByClassID(ClassID::PolygonCollider2D, 0, kMemBaseObject, kCreateObjectDefault);
    const PolygonPaths& square = static_cast<PolygonCollider2D*>(bare)->GetPoly();
    ASSERT_EQ(square.GetPathCount(), 1);
    EXPECT_EQ(square.GetPath(0)[1], Vector2f(-1.0f, 1.0f));
    DestroySingleObject(bare);

    PolygonCollider2D& polygon = AddCollider<PolygonCollider2D>(MakeObject("pentagon"));
    const PolygonPaths& paths = polygon.GetPoly();
    ASSERT_EQ(paths.GetPathCount(), 1);
    ASSERT_EQ(paths.GetPath(0).size(), 5u);
    EXPECT_EQ(paths.GetPath(0)[0], Vector2f(0.0f, 1.0f));
    // Clockwise: the second point is to the right.
    EXPECT_GT(paths.GetPath(0)[1].x, 0.9f);
    // The points start at the top and go round in steps of 72 degrees, so the second is (sin 72,
    // cos 72), about (0.951, 0.309).
    EXPECT_NEAR(paths.GetPath(0)[1].y, 0.309017f, 1e-6f);
    ASSERT_EQ(polygon.GetFixtures().size(), 1u);
    EXPECT_EQ(PolygonVertices(*polygon.GetFixtures()[0]).size(), 5u);
    EXPECT_EQ(polygon.GetFixtures()[0]->GetShape()->m_radius, settings->GetPolygonRadius());

    PolygonPaths offCentre;
    // The arguments are the number of points, the two radii and the centre. The first point is
    // (10, 20 + 3) and a quarter turn clockwise gives (10 + 2, 20).
    MakeRegularPolygon(4, 2.0f, 3.0f, 10.0f, 20.0f, offCentre);
    ASSERT_EQ(offCentre.GetPath(0).size(), 4u);
    EXPECT_EQ(offCentre.GetPath(0)[0], Vector2f(10.0f, 23.0f));
    EXPECT_NEAR(offCentre.GetPath(0)[1].x, 12.0f, 1e-6f);
    EXPECT_NEAR(offCentre.GetPath(0)[1].y, 20.0f, 1e-6f);
}

TEST_F(PolygonCollider2DTest, PathsBecomeValidConvexPiecesOfAtMostEightVertices)
{
    // The number of pieces is a range, since several cuts are valid; the area and the test points
    // must hold for whichever cut is made.
    struct Case
    {
        const char* name;
        std::vector<std::vector<Vector2f>> paths;
        size_t minPieces, maxPieces;
        float area;
        std::vector<Vector2f> inside, outside;
    };
    // The areas follow from the paths. The regular 12-point path has 12 / 2 * sin 30 = 3. Two
    // squares of area 4 that share an overlap of 1 leave 4 + 4 - 2 = 6, as the overlap is taken
    // out of both. A square of 16 with a hole of 4 leaves 12. The bow-tie crosses itself at (1, 1)
    // and makes two triangles of area 1.
    const Case cases[] = {
        {"12-point convex path",
         {CirclePath(12, 1.0f)},
         2,
         3,
         3.0f,
         {Vector2f(0.0f, 0.0f)},
         {Vector2f(1.0f, 1.0f)}},
        {"9-point convex path", {CirclePath(9, 1.0f)}, 2, 2, 2.8925442f, {Vector2f(0.1f, 0.1f)}, {}},
        {"overlapping squares: the overlap is a hole",
         {SquarePath(1.0f), SquarePath(1.0f, 1.0f, 1.0f)},
         2,
         8,
         6.0f,
         {Vector2f(-0.5f, -0.3f), Vector2f(1.6f, 1.3f)},
         {Vector2f(0.5f, 0.3f)}},
        {"square with a square hole",
         {SquarePath(2.0f), SquarePath(1.0f)},
         2,
         8,
         12.0f,
         {Vector2f(1.5f, 0.3f)},
         {Vector2f(0.0f, 0.0f)}},
        {"bow-tie",
         {{Vector2f(0, 0), Vector2f(2, 2), Vector2f(2, 0), Vector2f(0, 2)}},
         2,
         2,
         2.0f,
         {Vector2f(0.5f, 1.1f), Vector2f(1.5f, 0.9f)},
         {Vector2f(1.1f, 0.5f)}},
        {"a far point leaves its path out",
         {SquarePath(0.5f), {Vector2f(3, 0), Vector2f(2000000, 0), Vector2f(3, 1)}},
         1,
         1,
         1.0f,
         {Vector2f(0.0f, 0.0f)},
         {Vector2f(3.1f, 0.1f)}},
        {"paths of fewer than 3 points after the first are left out",
         {SquarePath(0.5f), {Vector2f(5, 5), Vector2f(6, 6)}},
         1,
         1,
         1.0f,
         {Vector2f(0.0f, 0.0f)},
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PolygonCollider2D& polygon = MakePolygon(c.paths);
        EXPECT_GE(polygon.GetFixtures().size(), c.minPieces);
        EXPECT_LE(polygon.GetFixtures().size(), c.maxPieces);
        for (b2Fixture* fixture : polygon.GetFixtures())
            EXPECT_LE(PolygonVertices(*fixture).size(), 8u);
        EXPECT_NEAR(PieceArea(polygon), c.area, 1e-4f);
        for (const Vector2f& p : c.inside)
            EXPECT_TRUE(polygon.OverlapPoint(p)) << p.x << ", " << p.y;
        for (const Vector2f& p : c.outside)
            EXPECT_FALSE(polygon.OverlapPoint(p)) << p.x << ", " << p.y;
        // The object goes at once, so its pieces are out of the world before the next case builds
        // its own.
        DestroyObjectImmediateChecked(&polygon.GetGameObject(), false);
    }
}

TEST_F(PolygonCollider2DTest, NothingToBuildGivesNoFixture)
{
    // In order: a first path of two points, which stops even the good square after it; no path;
    // three points on a line, which enclose nothing; a point that is not finite; and a triangle so
    // small that its corners weld together.
    const std::vector<std::vector<Vector2f>> nothing[] = {
        // Only the first path is tested before tessellation.
        {{Vector2f(0, 0), Vector2f(1, 0)}, SquarePath(1.0f)},
        {},
        {{Vector2f(0, 0), Vector2f(1, 0), Vector2f(2, 0)}},
        {{Vector2f(0, 0), Vector2f(NAN, 0), Vector2f(1, 1)}},
        {{Vector2f(0, 0), Vector2f(0.001f, 0), Vector2f(0, 0.001f)}},
    };
    for (const auto& paths : nothing)
    {
        PolygonCollider2D& polygon = MakePolygon(paths);
        EXPECT_TRUE(polygon.GetFixtures().empty()) << paths.size();
        // Pieces of a collider without a body would hang here. An empty list shows that the
        // default pentagon's fixture has gone too.
        EXPECT_EQ(GetPhysics2DGroundBody()->GetFixtureList(), nullptr);
        DestroyObjectImmediateChecked(&polygon.GetGameObject(), false);
    }
}

TEST_F(PolygonCollider2DTest, PathTransformWeldsAndRefuses)
{
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2.0f, 1.0f, 1.0f));
    Vector2f out[4];
    const Vector2f welded[] = {Vector2f(0, 0), Vector2f(0.002f, 0), Vector2f(1, 0), Vector2f(1, 1)};
    // Scaled by 2 in x, the first two points are 0.004 apart and count as one, so three of four
    // remain and (2, 0) moves up to index 1. Welding is judged after the transform.
    ASSERT_EQ(PolygonColliderBase2D::TransformPath(welded, 4, scale, out), 3u);
    EXPECT_EQ(out[1], Vector2f(2.0f, 0.0f));
    EXPECT_EQ(out[2], Vector2f(2.0f, 1.0f));
    // The distance limit is also tested after the transform: 600000 becomes 1200000 and the whole
    // path is refused with 0, while the same path under the identity keeps its three points.
    const Vector2f far[] = {Vector2f(0, 0), Vector2f(600000, 0), Vector2f(0, 1)};
    EXPECT_EQ(PolygonColliderBase2D::TransformPath(far, 3, scale, out), 0u);
    EXPECT_EQ(PolygonColliderBase2D::TransformPath(far, 3, Matrix4x4f::Identity(), out), 3u);
    const Vector2f infinite[] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, -INFINITY)};
    EXPECT_EQ(PolygonColliderBase2D::TransformPath(infinite, 3, Matrix4x4f::Identity(), out), 0u);
    // z counts towards the distance.
    Matrix4x4f lifted = Matrix4x4f::Identity();
    // Only z is moved, so x and y are still small and cannot be the cause of the refusal.
    lifted.Get(2, 3) = 2000000.0f;
    EXPECT_EQ(PolygonColliderBase2D::TransformPath(welded, 4, lifted, out), 0u);
}

TEST_F(PolygonCollider2DTest, PiecesLiveInTheAttachedBodysSpace)
{
    Rigidbody2D& body = MakeBody("boat", Vector3f(10.0f, 0.0f, 0.0f));
    body.GetGameObject().GetTransform().SetRotation(TurnAboutZ(90.0f));
    GameObject& hull = MakeObject("hull", Vector3f::zero(), &body.GetGameObject().GetTransform());
    hull.GetTransform().SetLocalTRS(Vector3f(2.0f, 0.0f, 0.0f), Quaternionf::identity(), Vector3f(1, 1, 1));
    PolygonCollider2D& polygon = AddCollider<PolygonCollider2D>(hull);
    polygon.SetPoly(Paths({CirclePath(12, 1.0f)}));
    ASSERT_GE(polygon.GetFixtures().size(), 2u);
    for (b2Fixture* fixture : polygon.GetFixtures())
        EXPECT_EQ(fixture->GetBody(), body.GetBody());
    // Local (2, 0) of the turned body is world (10, 2).
    EXPECT_TRUE(polygon.OverlapPoint(Vector2f(10.0f, 2.0f)));
    // This is where the hull would lie if the body's turn were ignored.
    EXPECT_FALSE(polygon.OverlapPoint(Vector2f(12.0f, 0.0f)));
    // Mass belongs to the body, not to its pieces: however many fixtures the path is cut into, the
    // total stays at the default of 1.
    EXPECT_EQ(body.GetBody()->GetMass(), 1.0f);
}
} // namespace
