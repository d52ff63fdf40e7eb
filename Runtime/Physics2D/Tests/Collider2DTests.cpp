/*
 * Drives colliders through their setters, transforms and activation, then looks at the fixtures
 * they leave in a live Box2D world. The checks follow a collider from the choice of its body, over
 * the shape in that body's space, to the moments when its fixtures are re-created. Further tests
 * cover refused shapes, stored bytes and type trees, an exact match with a plain Box2D scene, and
 * changes asked for while the world is locked. The tests share the inherited settings and one
 * physics world, whose ground body carries the fixtures of colliders without a rigid body.
 */
#include <cstring>

#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/Tests/Collider2DTestSupport.h"

using namespace physics2dtest;

namespace
{
class Collider2DTest : public Physics2DTest
{
};

// Body choice and collider-to-body matrices ------------------------------------------------------------

TEST_F(Collider2DTest, OwnBodyKeepsScaleAndDropsTheBodyPose)
{
    // Position and turn go into the Box2D body, while the scale has no place there and must be
    // baked into the corners.
    GameObject& object = MakeObject("crate", Vector3f(1.0f, 2.0f, 0.0f));
    object.GetTransform().SetRotation(TurnAboutZ(30.0f));
    object.GetTransform().SetLocalScale(Vector3f(2.0f, 1.0f, 1.0f));
    Rigidbody2D& body = AddBody(object);
    BoxCollider2D& box = AddCollider<BoxCollider2D>(object);
    box.SetCenter(Vector2f(0.5f, 0.0f));

    ASSERT_EQ(box.GetFixtures().size(), 1u);
    const b2Fixture& fixture = *box.GetFixtures()[0];
    EXPECT_EQ(fixture.GetBody(), body.GetBody());
    EXPECT_EQ(box.GetAttachedRigidbody(), &body);
    // The unit box centred at x = 0.5 spans 0 to 1, and the x scale of 2 stretches that to 0 to 2.
    // The 30 degree turn and the position (1, 2) must not show up here, or they would be applied
    // twice.
    EXPECT_TRUE(SamePoints(PolygonVertices(fixture), {b2Vec2(0.0f, -0.5f), b2Vec2(2.0f, -0.5f),
                                                      b2Vec2(2.0f, 0.5f), b2Vec2(0.0f, 0.5f)}));
    EXPECT_EQ(fixture.GetShape()->m_radius, settings->GetPolygonRadius());
    EXPECT_EQ(fixture.GetDensity(), 1.0f);
    EXPECT_EQ(Box2DAdapter::GetUserData<Collider2D>(fixture), &box);
    // Density 1 over an area of 2 would give a mass of 2; the body's own mass of 1 has to win over
    // what Box2D sums up from the fixtures.
    EXPECT_EQ(body.GetBody()->GetMass(), 1.0f);
}

// The matrix runs from the child to the body, so the child's local offset and scale stay in the
// shape while the cart's pose drops out. The offset 1 and half width 0.5 give x from 0.5 to 1.5,
// and the y scale of 2 gives y from -1 to 1.
TEST_F(Collider2DTest, ColliderUnderAnAncestorBodyIsBuiltInThatBodysSpace)
{
    Rigidbody2D& parent = MakeBody("cart", Vector3f(1.0f, 1.0f, 0.0f));
    parent.GetGameObject().GetTransform().SetRotation(TurnAboutZ(90.0f));
    GameObject& child = MakeObject("wheel", Vector3f::zero(), &parent.GetGameObject().GetTransform());
    // Local values replace the world position given to MakeObject, so the expected corners follow
    // from this line alone.
    child.GetTransform().SetLocalTRS(Vector3f(1.0f, 0.0f, 0.0f), Quaternionf::identity(),
                                     Vector3f(1.0f, 2.0f, 1.0f));
    BoxCollider2D& box = AddCollider<BoxCollider2D>(child);

    ASSERT_EQ(box.GetFixtures().size(), 1u);
    EXPECT_EQ(box.GetFixtures()[0]->GetBody(), parent.GetBody());
    EXPECT_TRUE(SamePoints(PolygonVertices(*box.GetFixtures()[0]), {b2Vec2(0.5f, -1.0f), b2Vec2(1.5f, -1.0f),
                                                                    b2Vec2(1.5f, 1.0f), b2Vec2(0.5f, 1.0f)}));

    // The world position of the shape is where the transform puts it.
    EXPECT_TRUE(box.OverlapPoint(Vector2f(1.0f, 2.0f)));
    // This is where the centre would lie if the cart's 90 degree turn were lost: (1, 1) plus (1,
    // 0) instead of (1, 1) plus (0, 1).
    EXPECT_FALSE(box.OverlapPoint(Vector2f(2.0f, 1.0f)));
}

// The ground body adds no pose of its own, so the whole transform has to be in the corners. The
// quarter turn swaps the extents of the 2 by 1 box: around x = 3 it reaches 0.5 to either side in
// x and 1 in y.
TEST_F(Collider2DTest, WithoutBodyTheShapeIsInWorldSpaceOnTheGroundBody)
{
    GameObject& object = MakeObject("wall", Vector3f(3.0f, 0.0f, 0.0f));
    object.GetTransform().SetRotation(TurnAboutZ(90.0f));
    BoxCollider2D& box = AddCollider<BoxCollider2D>(object);
    box.SetSize(Vector2f(2.0f, 1.0f));
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    EXPECT_EQ(box.GetFixtures()[0]->GetBody(), GetPhysics2DGroundBody());
    EXPECT_EQ(box.GetAttachedRigidbody(), nullptr);
    EXPECT_TRUE(SamePoints(PolygonVertices(*box.GetFixtures()[0]), {b2Vec2(2.5f, -1.0f), b2Vec2(3.5f, -1.0f),
                                                                    b2Vec2(3.5f, 1.0f), b2Vec2(2.5f, 1.0f)}));
}

// One circle is followed through three owners, and its centre is read in the space of each: (0, 0)
// on its own body, x = 2 on the parent's, and y = 5 in world space on the ground body. The object
// itself does not move, so a stale matrix would show as a wrong centre.
TEST_F(Collider2DTest, ColliderMovesToABodyMadeLaterAndBackWhenItGoes)
{
    Rigidbody2D& parent = MakeBody("parent", Vector3f(0.0f, 5.0f, 0.0f));
    GameObject& object =
        MakeObject("crate", Vector3f(2.0f, 5.0f, 0.0f), &parent.GetGameObject().GetTransform());
    CircleCollider2D& circle = AddCollider<CircleCollider2D>(object);
    ASSERT_EQ(circle.GetAttachedRigidbody(), &parent);

    // A rigid body added to the collider's own (active) game object takes it into its body space.
    Rigidbody2D& own = AddBody(object);
    ASSERT_EQ(circle.GetFixtures().size(), 1u);
    EXPECT_EQ(circle.GetAttachedRigidbody(), &own);
    const auto& shape = static_cast<const b2CircleShape&>(*circle.GetFixtures()[0]->GetShape());
    EXPECT_EQ(shape.m_p.x, 0.0f);
    EXPECT_EQ(shape.m_p.y, 0.0f);

    // Its body gone, the collider goes up to the parent's body, then to the ground body.
    DestroyObjectImmediateChecked(&own, false);
    ASSERT_EQ(circle.GetFixtures().size(), 1u);
    EXPECT_EQ(circle.GetAttachedRigidbody(), &parent);
    EXPECT_EQ(static_cast<const b2CircleShape&>(*circle.GetFixtures()[0]->GetShape()).m_p.x, 2.0f);
    DestroyObjectImmediateChecked(&parent, false);
    ASSERT_EQ(circle.GetFixtures().size(), 1u);
    EXPECT_EQ(circle.GetFixtures()[0]->GetBody(), GetPhysics2DGroundBody());
    EXPECT_EQ(static_cast<const b2CircleShape&>(*circle.GetFixtures()[0]->GetShape()).m_p.y, 5.0f);
}

// A Box2D circle cannot become an ellipse, so the radius takes one factor: 0.5 times the larger of
// 2 and |-3| is 1.5. The centre is an ordinary point and keeps the sign of the mirrored axis, so
// (1, 1) becomes (2, -3).
TEST_F(Collider2DTest, CircleRadiusTakesTheLargerScaleAndTheCentreTheFullMatrix)
{
    GameObject& object = MakeObject("ball");
    object.GetTransform().SetLocalScale(Vector3f(2.0f, -3.0f, 1.0f));
    CircleCollider2D& circle = AddCollider<CircleCollider2D>(object);
    circle.SetCenter(Vector2f(1.0f, 1.0f));
    ASSERT_EQ(circle.GetFixtures().size(), 1u);
    const auto& shape = static_cast<const b2CircleShape&>(*circle.GetFixtures()[0]->GetShape());
    EXPECT_EQ(shape.m_radius, 1.5f);
    EXPECT_EQ(shape.m_p.x, 2.0f);
    EXPECT_EQ(shape.m_p.y, -3.0f);
}

// Fixture definition ------------------------------------------------------------------------------------

TEST_F(Collider2DTest, FrictionAndBouncinessComeFromTheMaterialThenTheDefaultMaterial)
{
    GameObject& object = MakeObject("crate");
    BoxCollider2D& box = AddCollider<BoxCollider2D>(object);
    // No material is set on the collider yet, so these are the values it falls back on.
    EXPECT_EQ(box.GetFixtures()[0]->GetFriction(), 0.4f);
    EXPECT_EQ(box.GetFixtures()[0]->GetRestitution(), 0.0f);
    EXPECT_FALSE(box.GetFixtures()[0]->IsSensor());

    auto* material = static_cast<PhysicsMaterial2D*>(
        Object::CreateByClassID(ClassID::PhysicsMaterial2D, 0, kMemBaseObject, kCreateObjectDefault));
    material->Reset();
    // The material's values are set by patching its stored bytes: the two floats start at offset
    // 4, friction before bounciness, and are then read back into the same object.
    std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(*material);
    const float values[2] = {0.7f, 0.3f};
    std::memcpy(&bytes[4], values, 8);
    objectmodeltest::ReadStoredForm(*material, bytes);

    // A material change reaches the fixtures at their next re-creation only.
    box.SetMaterial(material);
    EXPECT_EQ(box.GetFixtures()[0]->GetFriction(), 0.4f);
    // The flag really changes here, which forces new fixtures; those pick up the material set
    // before.
    box.SetIsTrigger(true);
    EXPECT_EQ(box.GetFixtures()[0]->GetFriction(), 0.7f);
    EXPECT_EQ(box.GetFixtures()[0]->GetRestitution(), 0.3f);
    EXPECT_TRUE(box.GetFixtures()[0]->IsSensor());
}

// Re-creation and events --------------------------------------------------------------------------------

TEST_F(Collider2DTest, UnchangedValuesDoNotRecreate)
{
    GameObject& object = MakeObject("crate");
    BoxCollider2D& box = AddCollider<BoxCollider2D>(object);
    // The pointer identifies the fixture: if it is the same after the three setters, nothing was
    // re-created.
    b2Fixture* first = box.GetFixtures()[0];
    box.SetSize(Vector2f(1.0f, 1.0f));
    box.SetCenter(Vector2f(0.0f, 0.0f));
    box.SetIsTrigger(false);
    EXPECT_EQ(box.GetFixtures()[0], first);
    box.SetSize(Vector2f(-4.0f, 2.0f));
    // The setter raises the negative width to the minimum of 0.0001 and leaves the height of 2 as
    // given.
    EXPECT_EQ(box.GetSize(), Vector2f(0.0001f, 2.0f));
    // Thinner than the weld distance: no fixture at all.
    EXPECT_EQ(GetPhysics2DGroundBody()->GetFixtureList(), nullptr);
}

// A disabled collider has no fixtures to rebuild, so the setter must not bring any into being. The
// stored flag takes effect when enabling builds the fixture, which then comes out as a sensor.
TEST_F(Collider2DTest, TriggerToggledWhileDisabledOnlyStoresTheFlag)
{
    GameObject& object = MakeObject("zone");
    CircleCollider2D& circle = AddCollider<CircleCollider2D>(object);
    circle.SetEnabled(false);
    EXPECT_TRUE(circle.GetFixtures().empty());
    // The collider's own list could be empty while a fixture is left in the world, so the ground
    // body is asked as well.
    EXPECT_EQ(GetPhysics2DGroundBody()->GetFixtureList(), nullptr);
    circle.SetIsTrigger(true);
    EXPECT_TRUE(circle.GetFixtures().empty());
    EXPECT_TRUE(circle.GetIsTrigger());
    circle.SetEnabled(true);
    ASSERT_EQ(circle.GetFixtures().size(), 1u);
    EXPECT_TRUE(circle.GetFixtures()[0]->IsSensor());

    // Deactivating the object removes the fixtures just as disabling the collider does, although
    // the collider stays enabled.
    object.SetActive(false);
    EXPECT_TRUE(circle.GetFixtures().empty());
    EXPECT_EQ(GetPhysics2DGroundBody()->GetFixtureList(), nullptr);
}

// A parent change matters to a collider when it leads to another body, whereas a move changes the
// shape within the same body. The fixture lists of both bodies are read at the end to catch a
// fixture left behind or built twice.
TEST_F(Collider2DTest, TransformMessagesRecreateOnceAndParentChangesOnlyWhenTheBodyChanges)
{
    Rigidbody2D& a = MakeBody("a");
    Rigidbody2D& b = MakeBody("b", Vector3f(5.0f, 0.0f, 0.0f));
    GameObject& object = MakeObject("crate", Vector3f::zero(), &a.GetGameObject().GetTransform());
    BoxCollider2D& box = AddCollider<BoxCollider2D>(object);
    b2Fixture* before = box.GetFixtures()[0];

    // Same body, parent bit only: nothing.
    box.TransformChanged(kParentChanged);
    EXPECT_EQ(box.GetFixtures()[0], before);

    // The nearest body up the hierarchy is now b, so the fixture has to leave a.
    object.GetTransform().SetParent(&b.GetGameObject().GetTransform());
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    EXPECT_EQ(box.GetAttachedRigidbody(), &b);

    // A move re-creates in the new place.
    object.GetTransform().SetLocalPosition(Vector3f(0.0f, 3.0f, 0.0f));
    // Body b stands at (5, 0) and the crate at local (0, 3), so the box is centred on (5, 3).
    EXPECT_TRUE(box.OverlapPoint(Vector2f(5.0f, 3.0f)));
    // One fixture on b and none on a: the old ones were destroyed, not merely forgotten by the
    // collider.
    EXPECT_EQ(b.GetBody()->GetFixtureList()->GetNext(), nullptr);
    EXPECT_EQ(a.GetBody()->GetFixtureList(), nullptr);
}

// Counts the pairs Box2D asks about.
class CountingFilter : public b2ContactFilter
{
public:
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override
    {
        ++calls;
        // Passing the question on to Box2D's own rule keeps the collisions as usual, so the count
        // is the one thing this filter adds.
        return b2ContactFilter::ShouldCollide(a, b);
    }
    int calls = 0;
};

// Box2D asks the filter when a pair is made and when a contact is flagged for filtering again, and
// keeps its answer in between. A layer change must therefore flag the contacts of both edge
// fixtures; if it reached just the first, one call would be counted instead of two.
TEST_F(Collider2DTest, LayerChangeRefiltersEveryFixture)
{
    GameObject& object = MakeObject("edge");
    EdgeCollider2D& edge = AddCollider<EdgeCollider2D>(object);
    const Vector2f points[] = {Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), Vector2f(1.0f, 1.0f)};
    ASSERT_TRUE(edge.SetPoints(points, 3));
    ASSERT_EQ(edge.GetFixtures().size(), 2u);
    // With a radius of 0.5 the ball at (0.9, 0.1) reaches both the segment along y = 0 and the one
    // along x = 1, which makes the two contacts.
    Rigidbody2D& body = MakeBody("ball", Vector3f(0.9f, 0.1f, 0.0f));
    AddCollider<CircleCollider2D>(body.GetGameObject());
    CountingFilter filter;
    GetPhysics2DWorld()->SetContactFilter(&filter);
    Step();
    ASSERT_EQ(GetPhysics2DWorld()->GetContactCount(), 2);
    filter.calls = 0;
    // A step without changes sets the baseline: existing contacts do not ask the filter again.
    Step();
    EXPECT_EQ(filter.calls, 0);

    // Both edge fixtures are asked about again at the next step.
    object.SetLayer(3);
    Step();
    EXPECT_EQ(filter.calls, 2);
    filter.calls = 0;
    // The same refiltering, asked for directly and without a change of the object's own layer.
    edge.OnLayersChanged();
    Step();
    EXPECT_EQ(filter.calls, 2);
    DestroyObjectImmediateChecked(&body.GetGameObject(), false);
}

// Shapes ------------------------------------------------------------------------------------------------

TEST_F(Collider2DTest, ZeroSizedBoxIsRaisedAndAZeroScaleGivesNoFixture)
{
    GameObject& object = MakeObject("flat");
    BoxCollider2D& box = AddCollider<BoxCollider2D>(object);
    box.SetSize(Vector2f(0.0f, 1.0f));
    box.CheckConsistency();
    EXPECT_EQ(box.GetSize(), Vector2f(0.0001f, 1.0f));

    box.SetSize(Vector2f(1.0f, 1.0f));
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    // The size stays valid here; it is the scale that squeezes the box to zero width.
    object.GetTransform().SetLocalScale(Vector3f(0.0f, 1.0f, 1.0f));
    EXPECT_TRUE(box.GetFixtures().empty());
    EXPECT_EQ(GetPhysics2DGroundBody()->GetFixtureList(), nullptr);

    // A non-finite centre gives no fixture either; the check puts it back at the origin.
    object.GetTransform().SetLocalScale(Vector3f(1.0f, 1.0f, 1.0f));
    box.SetCenter(Vector2f(NAN, 0.0f));
    EXPECT_TRUE(box.GetFixtures().empty());
    box.CheckConsistency();
    EXPECT_EQ(box.GetCenter(), Vector2f(0.0f, 0.0f));
    box.SetSize(Vector2f(INFINITY, 1.0f));
    box.CheckConsistency();
    // The infinite width falls back to 1, not to the minimum of 0.0001 that a zero width is raised
    // to.
    EXPECT_EQ(box.GetSize(), Vector2f(1.0f, 1.0f));

    GameObject& ball = MakeObject("ball");
    CircleCollider2D& circle = AddCollider<CircleCollider2D>(ball);
    circle.SetCenter(Vector2f(NAN, 1.0f));
    EXPECT_TRUE(circle.GetFixtures().empty());
    circle.SetRadius(-1.0f);
    circle.CheckConsistency();
    EXPECT_EQ(circle.GetRadius(), 0.0001f);
    // Both parts of the centre are reset although only x was NaN; the valid y of 1 is not kept.
    EXPECT_EQ(circle.GetCenter(), Vector2f(0.0f, 0.0f));
}

// Neighbouring points that nearly coincide are merged before segments are made, since Box2D cannot
// use an edge without length. Too few points are refused outright, whereas enough points that
// merge into one are accepted and yield no fixture.
TEST_F(Collider2DTest, EdgePointsAreWeldedAndEachSegmentIsATwoSidedEdge)
{
    GameObject& object = MakeObject("rail");
    EdgeCollider2D& edge = AddCollider<EdgeCollider2D>(object);
    ASSERT_EQ(edge.GetPoints().size(), 2u);
    ASSERT_EQ(edge.GetFixtures().size(), 1u);

    const Vector2f one[] = {Vector2f(3.0f, 3.0f)};
    // An edge needs two points. The refusal leaves the earlier points and their fixture as they
    // were.
    EXPECT_FALSE(edge.SetPoints(one, 1));
    EXPECT_EQ(edge.GetPoints().size(), 2u);
    EXPECT_EQ(edge.GetFixtures().size(), 1u);

    // The point at 0.001 merges into the first, so a single segment from 0 to 1 remains.
    const Vector2f welded[] = {Vector2f(0.0f, 0.0f), Vector2f(0.001f, 0.0f), Vector2f(1.0f, 0.0f)};
    EXPECT_TRUE(edge.SetPoints(welded, 3));
    ASSERT_EQ(edge.GetFixtures().size(), 1u);
    const auto& shape = static_cast<const b2EdgeShape&>(*edge.GetFixtures()[0]->GetShape());
    EXPECT_EQ(shape.m_vertex1.x, 0.0f);
    EXPECT_EQ(shape.m_vertex2.x, 1.0f);
    // A one-sided Box2D edge lets bodies through from behind; with the flag off, both faces
    // collide.
    EXPECT_FALSE(shape.m_oneSided);
    EXPECT_EQ(shape.m_radius, settings->GetPolygonRadius());

    const Vector2f allWelded[] = {Vector2f(0.0f, 0.0f), Vector2f(0.005f, 0.0f)};
    // The call still succeeds, because the points are stored as given; only the fixtures are
    // missing.
    EXPECT_TRUE(edge.SetPoints(allWelded, 2));
    EXPECT_TRUE(edge.GetFixtures().empty());

    // Hit from below and from above alike.
    const Vector2f floor[] = {Vector2f(-5.0f, 0.0f), Vector2f(0.0f, 0.0f), Vector2f(5.0f, 0.0f)};
    EXPECT_TRUE(edge.SetPoints(floor, 3));
    EXPECT_EQ(edge.GetFixtures().size(), 2u);
    // One ball falls onto the right segment while the other, with its gravity reversed, rises
    // against the left one. They are 2 apart in x, so they cannot meet each other.
    Rigidbody2D& falling = MakeBody("falling", Vector3f(1.0f, 1.0f, 0.0f));
    AddCollider<CircleCollider2D>(falling.GetGameObject());
    Rigidbody2D& rising = MakeBody("rising", Vector3f(-1.0f, -1.0f, 0.0f));
    rising.SetGravityScale(-1.0f);
    AddCollider<CircleCollider2D>(rising.GetGameObject());
    Step(100);
    // A ball of radius 0.5 comes to rest with its centre half a unit from the edge. The tolerance
    // leaves room for the shape's skin and the small overlap Box2D allows.
    EXPECT_NEAR(falling.GetBody()->GetPosition().y, 0.5f, 0.02f);
    EXPECT_NEAR(rising.GetBody()->GetPosition().y, -0.5f, 0.02f);
}

// The table walks the reasons for refusing an outline: too few or too many corners, no area,
// corners that merge, and values that are not finite. Box2D takes at most 8 corners, hence the
// pair of 8 and 9. In the welded case the corners 0.04 and 0.049 away both merge into the first,
// leaving two. In the tiny triangle the third corner lies 0.000003 from the first.
TEST_F(Collider2DTest, PolygonValidity)
{
    struct Case
    {
        const char* name;
        std::vector<Vector2f> points;
        bool valid;
    };
    const Case cases[] = {
        {"square", SquarePath(0.5f), true},
        {"two points", {Vector2f(0, 0), Vector2f(1, 0)}, false},
        {"nine points", CirclePath(9, 1.0f), false},
        {"eight points", CirclePath(8, 1.0f), true},
        {"collinear", {Vector2f(0, 0), Vector2f(1, 0), Vector2f(2, 0)}, false},
        {"welded to two", {Vector2f(0, 0), Vector2f(0.04f, 0), Vector2f(1, 0), Vector2f(0, 0.049f)}, false},
        {"tiny triangle", {Vector2f(0, 0), Vector2f(0.06f, 0), Vector2f(0, 0.000003f)}, false},
        {"non-finite", {Vector2f(0, 0), Vector2f(1, 0), Vector2f(NAN, 1)}, false},
        {"infinite", {Vector2f(0, 0), Vector2f(1, 0), Vector2f(INFINITY, 1)}, false},
        // Passes the engine's test; Box2D measures the area about the first corner and refuses it.
        {"sliver",
         {Vector2f(5.81685734f, 4.25728321f), Vector2f(5.94239759f, 4.19516373f),
          Vector2f(5.87962723f, 4.22622347f)},
         true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidPolygonShape(c.points.data(), int(c.points.size())), c.valid) << c.name;
}

// The third corner is the midpoint of the other two up to rounding, so whatever area the sliver
// has is rounding error. The engine's own test lets it pass, which is why Box2D's refusal has to
// be caught as well, without losing the other shapes of the same collider.
TEST_F(Collider2DTest, SliverThatBox2DRefusesIsDroppedWithAMessage)
{
    GameObject& object = MakeObject("sliver");
    PolygonCollider2D& polygon = AddCollider<PolygonCollider2D>(object);
    ScopedLogCapture capture;
    b2PolygonShape shape;
    const b2Vec2 sliver[] = {b2Vec2(5.81685734f, 4.25728321f), b2Vec2(5.94239759f, 4.19516373f),
                             b2Vec2(5.87962723f, 4.22622347f)};
    // The direct call proves that the adapter refuses these corners, whatever the tessellator does
    // with them below.
    EXPECT_FALSE(Box2DAdapter::SetPolygon(shape, sliver, 3, 0.01f, polygon.GetInstanceID()));
    polygon.SetPoly(Paths({{Vector2f(sliver[0].x, sliver[0].y), Vector2f(sliver[1].x, sliver[1].y),
                            Vector2f(sliver[2].x, sliver[2].y)},
                           SquarePath(0.5f, -3.0f, 0.0f)}));
    // The square stays; the sliver (when the tessellator keeps it) is reported and dropped.
    ASSERT_EQ(polygon.GetFixtures().size(), 1u);
    EXPECT_TRUE(polygon.OverlapPoint(Vector2f(-3.0f, 0.0f)));
    // The number of messages is left open because it depends on the tessellator; what is logged
    // must have this wording.
    for (const std::string& message : LoggedMessages(capture))
        EXPECT_EQ(message,
                  "Polygon shape is degenerate (fewer than 3 distinct corners, more than 8, or no area); "
                  "the shape is left out.");
}

// Box2D keeps the inertia about the centre of mass, found by subtracting mass times squared offset
// from the inertia about the origin. Here that offset term is 300 * 300 = 90000, while the
// circle's own share is 0.5 * 0.01 * 0.01 = 0.00005. Floats near 90000 lie about 0.008 apart, so
// the small share is lost and the difference may come out as zero.
TEST_F(Collider2DTest, SmallCircleFarFromItsBodysOriginKeepsAUsableInertia)
{
    Rigidbody2D& body = MakeBody("far");
    ScopedLogCapture capture;
    CircleCollider2D& circle = AddCollider<CircleCollider2D>(body.GetGameObject());
    circle.SetRadius(0.01f);
    circle.SetCenter(Vector2f(300.0f, 0.0f));
    ASSERT_EQ(circle.GetFixtures().size(), 1u);
    EXPECT_EQ(body.GetBody()->GetMass(), 1.0f);
    EXPECT_GT(body.GetBody()->GetInertia(), 0.0f);
    // The centre of mass stays on the circle; the inertia is not rescued by moving it to the
    // origin.
    EXPECT_EQ(body.GetBody()->GetLocalCenter().x, 300.0f);
    // The correction is reported to the user rather than made silently.
    EXPECT_GE(capture.Count(), 1u);
    Step(5);
    // An unusable inertia would spread through its inverse into the body's motion, so a few steps
    // are run and the position is checked.
    EXPECT_TRUE(std::isfinite(body.GetBody()->GetPosition().y));
}

// Stored forms -----------------------------------------------------------------------------------------

uint32_t ReadCount(const std::vector<uint8_t>& bytes, size_t offset)
{
    uint32_t value;
    // Copying the bytes avoids reading a number through a misaligned pointer. Four bytes must be
    // left at the offset.
    std::memcpy(&value, &bytes[offset], 4);
    return value;
}

// The stored bytes are read from the end backwards, because a collider's own values come last and
// what precedes them need not be known in full. The type tree is then asked for the same fields by
// path, so that names and types are checked beside the layout.
TEST_F(Collider2DTest, StoredForms)
{
    GameObject& object = MakeObject("stored");
    BoxCollider2D& box = AddCollider<BoxCollider2D>(object);
    box.SetSize(Vector2f(2.0f, 3.0f));
    box.SetCenter(Vector2f(0.25f, -0.5f));
    box.SetIsTrigger(true);
    std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(box);
    // Behaviour (game object reference, enabled, padding), material reference, trigger flag, padding.
    const size_t base = bytes.size() - 16;
    EXPECT_EQ(bytes[base - 4], 1u);
    EXPECT_EQ(ReadFloat(bytes, base), 2.0f);
    EXPECT_EQ(ReadFloat(bytes, base + 4), 3.0f);
    EXPECT_EQ(ReadFloat(bytes, base + 8), 0.25f);
    EXPECT_EQ(ReadFloat(bytes, base + 12), -0.5f);

    TypeTreeNode root;
    GenerateTypeTree(box, root, kTransferNone);
    struct Node
    {
        const char* path;
        const char* type;
    };
    for (const Node& node :
         {Node{"m_Material", "PPtr<PhysicsMaterial2D>"}, Node{"m_IsTrigger", "bool"},
          Node{"m_Size", "Vector2f"}, Node{"m_Size.x", "float"}, Node{"m_Center", "Vector2f"}})
    {
        const TypeTreeNode* found = FindTypeTreeNodeByPath(root, node.path);
        // A missing path ends the test here, since the next line reads through the pointer.
        ASSERT_NE(found, nullptr) << node.path;
        EXPECT_EQ(found->m_Type, node.type);
    }
    EXPECT_NE(FindTypeTreeNodeByPath(root, "m_Size")->m_MetaFlag & 0x200000u, 0u);

    CircleCollider2D& circle = AddCollider<CircleCollider2D>(MakeObject("circle"));
    bytes = objectmodeltest::WriteStoredForm(circle);
    // The tail is the radius and the two floats of the centre, 12 bytes, so the default radius of
    // 0.5 stands first.
    EXPECT_EQ(ReadFloat(bytes, bytes.size() - 12), 0.5f);

    EdgeCollider2D& edge = AddCollider<EdgeCollider2D>(MakeObject("edge"));
    bytes = objectmodeltest::WriteStoredForm(edge);
    // A count of 4 bytes and two points of 8 make 20. The default edge runs from x = -0.5 to 0.5.
    EXPECT_EQ(ReadCount(bytes, bytes.size() - 20), 2u);
    EXPECT_EQ(ReadFloat(bytes, bytes.size() - 16), -0.5f);
    EXPECT_EQ(ReadFloat(bytes, bytes.size() - 8), 0.5f);
    GenerateTypeTree(edge, root, kTransferNone);
    for (const Node& node : {Node{"m_Points", "vector"}, Node{"m_Points.Array.data", "Vector2f"}})
    {
        const TypeTreeNode* found = FindTypeTreeNodeByPath(root, node.path);
        ASSERT_NE(found, nullptr) << node.path;
        EXPECT_EQ(found->m_Type, node.type);
    }

    // The polygon: path count, then each path's point count and points; read back into a fresh collider.
    PolygonCollider2D& polygon = AddCollider<PolygonCollider2D>(MakeObject("polygon"));
    // The second path has a single point and can form no shape, yet it must be stored: the
    // outlines are kept as given, not as what was built from them.
    polygon.SetPoly(Paths({SquarePath(1.0f), {Vector2f(7.0f, 8.0f)}}));
    bytes = objectmodeltest::WriteStoredForm(polygon);
    // In order: path count 4, first point count 4, four points 32, second point count 4, one point
    // 8. That makes 52 bytes, with the second count at offset 40 and its point at 44.
    const size_t polyStart = bytes.size() - (4 + 4 + 32 + 4 + 8);
    EXPECT_EQ(ReadCount(bytes, polyStart), 2u);
    EXPECT_EQ(ReadCount(bytes, polyStart + 4), 4u);
    EXPECT_EQ(ReadCount(bytes, polyStart + 40), 1u);
    EXPECT_EQ(ReadFloat(bytes, polyStart + 44), 7.0f);
    PolygonCollider2D& copy = AddCollider<PolygonCollider2D>(MakeObject("copy"));
    std::vector<uint8_t> copyBytes = objectmodeltest::WriteStoredForm(copy);
    // A fresh polygon ends in one path of five points: two counts and 40 bytes. Cutting that off
    // leaves the copy's own head, to which the other collider's outlines are joined.
    std::vector<uint8_t> patched(copyBytes.begin(), copyBytes.end() - (4 + 4 + 40));
    patched.insert(patched.end(), bytes.begin() + long(polyStart), bytes.end());
    // Reading must use up exactly the bytes given; a wrong count or missing padding would stop
    // short or run over.
    EXPECT_EQ(objectmodeltest::ReadStoredForm(copy, patched), patched.size());
    EXPECT_EQ(copy.GetPoly().GetPathCount(), 2);
    EXPECT_EQ(copy.GetPoly().GetPath(1)[0], Vector2f(7.0f, 8.0f));

    GenerateTypeTree(polygon, root, kTransferNone);
    const Node polyNodes[] = {{"m_Poly", "Polygon2D"},
                              {"m_Poly.m_Paths", "vector"},
                              {"m_Poly.m_Paths.Array.data", "vector"},
                              {"m_Poly.m_Paths.Array.data.Array.data", "Vector2f"}};
    for (const Node& node : polyNodes)
    {
        const TypeTreeNode* found = FindTypeTreeNodeByPath(root, node.path);
        ASSERT_NE(found, nullptr) << node.path;
        EXPECT_EQ(found->m_Type, node.type);
    }
}

// A box dropped on a box floor moves exactly as the same scene built in plain Box2D.
TEST_F(Collider2DTest, FallingBoxMatchesAPlainBox2DTwin)
{
    // Sizes come from the scales, so that each fixture is made once, in the twin's order.
    GameObject& floor = MakeObject("floor", Vector3f(0.0f, -0.5f, 0.0f));
    floor.GetTransform().SetLocalScale(Vector3f(20.0f, 1.0f, 1.0f));
    AddCollider<BoxCollider2D>(floor);
    GameObject& crateObject = MakeObject("crate", Vector3f(0.3f, 2.0f, 0.0f));
    crateObject.GetTransform().SetRotation(TurnAboutZ(20.0f));
    crateObject.GetTransform().SetLocalScale(Vector3f(1.0f, 0.5f, 1.0f));
    Rigidbody2D& body = AddBody(crateObject);
    BoxCollider2D& crate = AddCollider<BoxCollider2D>(crateObject);

    ReferenceWorld twin;
    auto polygonFixture = [](b2Body* onto, const std::vector<b2Vec2>& corners)
    {
        b2PolygonShape shape;
        // CreateFixture clones the shape, so the local one may go when the lambda returns.
        shape.Set(corners.data(), int(corners.size()));
        shape.m_radius = 0.01f;
        b2FixtureDef def;
        def.shape = &shape;
        def.density = 1.0f;
        def.friction = 0.4f;
        return onto->CreateFixture(&def);
    };
    polygonFixture(twin.ground,
                   {b2Vec2(-10.0f, -1.0f), b2Vec2(10.0f, -1.0f), b2Vec2(10.0f, 0.0f), b2Vec2(-10.0f, 0.0f)});
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(0.3f, 2.0f);
    // Taken from the engine's body instead of worked out from 20 degrees, so that both start from
    // the same bits.
    def.angle = body.GetBody()->GetAngle();
    def.angularDamping = 0.05f;
    b2Body* twinBody = twin.world.CreateBody(&def);
    // The body's turn taken off the transform's leaves rounding in the corners: the twin takes them as made.
    std::vector<b2Vec2> corners = PolygonVertices(*crate.GetFixtures()[0]);
    EXPECT_TRUE(SamePoints(
        corners, {b2Vec2(-0.5f, -0.25f), b2Vec2(0.5f, -0.25f), b2Vec2(0.5f, 0.25f), b2Vec2(-0.5f, 0.25f)}));
    polygonFixture(twinBody, corners);
    // This has to follow the fixture, since creating one with a density makes Box2D recompute the
    // mass: 1 * 0.5 at density 1 would leave 0.5 instead of 1.
    b2MassData rule = Box2DAdapter::ComputeMassRule(*twinBody, 1.0f);
    twinBody->SetMassData(&rule);

    for (int i = 0; i < 120; ++i)
    {
        Step();
        twin.Step();
    }
    // Compared exactly: Box2D repeats its results bit for bit for the same input in the same
    // order, so even another order of creation or one more rounding could show here.
    EXPECT_EQ(body.GetBody()->GetPosition().x, twinBody->GetPosition().x);
    EXPECT_EQ(body.GetBody()->GetPosition().y, twinBody->GetPosition().y);
    EXPECT_EQ(body.GetBody()->GetAngle(), twinBody->GetAngle());
    // At the end the crate lies flat, its centre half its height of 0.5 above the floor.
    EXPECT_NEAR(body.GetGameObject().GetTransform().GetPosition().y, 0.25f, 0.02f);
}
} // namespace

namespace
{
// Collider changes requested from a contact callback, while the world is locked inside its step.
class ResizingListener : public b2ContactListener
{
public:
    // Box2D forbids creating or destroying fixtures while it is stepping, so both requests must be
    // remembered and carried out afterwards. The done flag lets just the first contact make them.
    void BeginContact(b2Contact*) override
    {
        if (done)
            return;
        done = true;
        crate->SetSize(Vector2f(2.0f, 2.0f));
        late->SetEnabled(true);
        // True would mean that the old fixture was already gone inside the callback; it has to
        // stay in use until the step is over.
        sizeChangedInStep = crate->GetFixtures().empty();
    }
    BoxCollider2D* crate = nullptr;
    CircleCollider2D* late = nullptr;
    bool done = false;
    // Starts as true so that the check below cannot pass unless the callback has run.
    bool sizeChangedInStep = true;
};

TEST_F(Collider2DTest, ChangesInsideAStepFollowTheStep)
{
    GameObject& floor = MakeObject("floor", Vector3f(0.0f, -0.5f, 0.0f));
    AddCollider<BoxCollider2D>(floor).SetSize(Vector2f(20.0f, 1.0f));
    // The crate's underside starts 0.02 above the floor, about the sum of the two skins of 0.01,
    // so the contact begins within the single step.
    Rigidbody2D& body = MakeBody("crate", Vector3f(0.0f, 0.52f, 0.0f));
    BoxCollider2D& crate = AddCollider<BoxCollider2D>(body.GetGameObject());
    CircleCollider2D& late = AddCollider<CircleCollider2D>(MakeObject("late", Vector3f(5.0f, 5.0f, 0.0f)));
    late.SetEnabled(false);

    ResizingListener listener;
    listener.crate = &crate;
    listener.late = &late;
    GetPhysics2DWorld()->SetContactListener(&listener);
    ScopedLogCapture capture;
    Step();
    // The world keeps a bare pointer to the listener, so it is taken off before the local object
    // goes out of scope.
    GetPhysics2DWorld()->SetContactListener(nullptr);

    ASSERT_TRUE(listener.done);
    EXPECT_FALSE(listener.sizeChangedInStep);
    ASSERT_EQ(crate.GetFixtures().size(), 1u);
    // The half size is now 1, so the change asked for in the callback has arrived by the time Step
    // returns.
    EXPECT_TRUE(
        SamePoints(PolygonVertices(*crate.GetFixtures()[0]),
                   {b2Vec2(-1.0f, -1.0f), b2Vec2(1.0f, -1.0f), b2Vec2(1.0f, 1.0f), b2Vec2(-1.0f, 1.0f)}));
    // One fixture in the body's list: the new one replaced the old instead of joining it.
    EXPECT_EQ(body.GetBody()->GetFixtureList()->GetNext(), nullptr);
    EXPECT_EQ(late.GetFixtures().size(), 1u);
    EXPECT_EQ(capture.Count(), 0u) << capture.All();
}
} // namespace

namespace
{
// Deactivation removes the body and the fixtures of two colliders, one of them on a child object.
// On the way back the body must exist before the colliders choose theirs, or they would end up on
// the ground body.
TEST_F(Collider2DTest, DeactivatingAndReactivatingTheObjectTakesFixturesAndBodyAlong)
{
    Rigidbody2D& body = MakeBody("crate", Vector3f(2.0f, 3.0f, 0.0f));
    GameObject& object = body.GetGameObject();
    BoxCollider2D& box = AddCollider<BoxCollider2D>(object);
    GameObject& child = MakeObject("lid", Vector3f(2.0f, 4.0f, 0.0f), &object.GetTransform());
    EdgeCollider2D& edge = AddCollider<EdgeCollider2D>(child);
    ASSERT_EQ(edge.GetAttachedRigidbody(), &body);

    object.SetActive(false);
    EXPECT_TRUE(box.GetFixtures().empty());
    EXPECT_TRUE(edge.GetFixtures().empty());
    EXPECT_EQ(body.GetBody(), nullptr);
    // The body that is left is the ground body.
    EXPECT_EQ(GetPhysics2DWorld()->GetBodyCount(), 1);
    // The colliders must not fall back to the ground body when theirs goes, because their objects
    // are inactive as well.
    EXPECT_EQ(GetPhysics2DGroundBody()->GetFixtureList(), nullptr);

    object.SetActive(true);
    ASSERT_NE(body.GetBody(), nullptr);
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    ASSERT_EQ(edge.GetFixtures().size(), 1u);
    EXPECT_EQ(box.GetAttachedRigidbody(), &body);
    EXPECT_EQ(edge.GetAttachedRigidbody(), &body);
    // The point lies 0.2 from the centre (2, 3) in both axes, within the half size of 0.5, so the
    // body came back in its old place.
    EXPECT_TRUE(box.OverlapPoint(Vector2f(2.2f, 3.2f)));
    EXPECT_EQ(body.GetBody()->GetMass(), 1.0f);

    // Load mode 16 (an animated property) re-creates in place.
    box.OnAfterLoad(16);
    EXPECT_EQ(box.GetFixtures().size(), 1u);
    // The box and the child's edge make two fixtures; a third would be one that the re-creation
    // left behind.
    EXPECT_EQ(body.GetBody()->GetFixtureList()->GetNext()->GetNext(), nullptr);
}
} // namespace
