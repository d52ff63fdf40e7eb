// Inputs that made Box2D 2.4.1 abort the process (its assertions are on in the Debian build) now get the
// engine's message and a defined result. Each test here used to end with status 134.

#include <cmath>

#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

using namespace physics2dtest;

namespace
{
class Box2DAdapterTest : public Physics2DTest
{
};

// One bad component resets the whole pose: the third case has the finite position (1, 2), yet its
// infinite angle sends the body to (0, 0) as well.
TEST_F(Box2DAdapterTest, NonFinitePoseReachingCreateBodyPlacesTheBodyAtTheOrigin)
{
    const b2Vec2 positions[] = {b2Vec2(NAN, 0.0f), b2Vec2(0.0f, INFINITY), b2Vec2(1.0f, 2.0f)};
    const float angles[] = {0.0f, 0.0f, -INFINITY};
    for (int i = 0; i < 3; ++i)
    {
        // Made anew for each case, so the comparison below demands exactly one message per body.
        ScopedLogCapture capture;
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = positions[i];
        def.angle = angles[i];
        b2Body* body = Box2DAdapter::CreateBody(*GetPhysics2DWorld(), def, 0);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->GetPosition().x, 0.0f);
        EXPECT_EQ(body->GetPosition().y, 0.0f);
        EXPECT_EQ(body->GetAngle(), 0.0f);
        EXPECT_EQ(LoggedMessages(capture),
                  std::vector<std::string>{"Rigidbody2D position or rotation is not finite; the body is "
                                           "placed at (0, 0) with angle 0."});
        // This body was made straight through the adapter and has no Rigidbody2D to release it.
        Box2DAdapter::DestroyBody(*GetPhysics2DWorld(), body);
    }
}

// The same refusal reached through the component: the transform is already NaN when the body is
// added. The single log entry shows that adding the component reports the pose once.
TEST_F(Box2DAdapterTest, RigidbodyOnANonFiniteTransform)
{
    GameObject& object = MakeObject("lost");
    object.GetTransform().SetPosition(Vector3f(NAN, 1.0f, 0.0f));
    ScopedLogCapture capture;
    Rigidbody2D& body = AddBody(object);
    ASSERT_NE(body.GetBody(), nullptr);
    EXPECT_EQ(body.GetBody()->GetPosition().x, 0.0f);
    EXPECT_EQ(capture.Count(), 1u) << capture.All();
}

// Unlike creation, a move has an earlier pose to fall back on, so the body stays at (1, 2) instead
// of going to the origin.
TEST_F(Box2DAdapterTest, NonFinitePoseReachingSetTransformKeepsThePose)
{
    Rigidbody2D& body = MakeBody("body", Vector3f(1.0f, 2.0f, 0.0f));
    ScopedLogCapture capture;
    body.GetGameObject().GetTransform().SetPosition(Vector3f(INFINITY, 2.0f, 0.0f));
    EXPECT_EQ(body.GetBody()->GetPosition().x, 1.0f);
    EXPECT_EQ(body.GetBody()->GetPosition().y, 2.0f);
    EXPECT_EQ(
        LoggedMessages(capture),
        std::vector<std::string>{"Rigidbody2D position or rotation is not finite; the body keeps its pose."});
}

// Changes requested from a contact callback, while the world is locked inside its step.
class ChangingListener : public b2ContactListener
{
public:
    void BeginContact(b2Contact*) override
    {
        // Only the first contact makes the requests; a second one in the same step would ask for
        // the victim's destruction again.
        if (done)
            return;
        done = true;
        body->SetIsKinematic(true);
        body->GetGameObject().GetTransform().SetPosition(Vector3f(5.0f, 5.0f, 0.0f));
        fixture = Box2DAdapter::CreateFixture(*body->GetBody(), fixtureDef, body->GetMass(), 0);
        created = Box2DAdapter::CreateBody(*GetPhysics2DWorld(), b2BodyDef(), 0);
        Box2DAdapter::DestroyBody(*GetPhysics2DWorld(), victim);
        // The victim was handed over for destruction one line earlier. Its pointer is still usable
        // because the body is only removed once the step is over.
        Box2DAdapter::SetFixedRotation(*victim, true, 1.0f);
        // Read back inside the callback to show that the kinematic request has not reached the
        // body yet.
        typeChangedInStep = body->GetBody()->GetType() == b2_kinematicBody;
    }

    Rigidbody2D* body = nullptr;
    b2Body* victim = nullptr;
    b2FixtureDef fixtureDef;
    b2Fixture* fixture = nullptr;
    b2Body* created = nullptr;
    bool done = false;
    // Starts true so that the test's EXPECT_FALSE passes only if the callback ran through to its
    // last line.
    bool typeChangedInStep = true;
};

// Makes six requests from inside a contact callback. The two creations are refused with null and a
// message; the type change, the move, the destruction and the fixed rotation wait until the step
// has ended.
TEST_F(Box2DAdapterTest, ChangesInsideAStepAreDeferredOrRefused)
{
    AddGroundFloor();
    Rigidbody2D& body = MakeBody("box", Vector3f(0.0f, 0.52f, 0.0f));
    AttachBox(body, 0.5f, 0.5f, 1.0f);
    // Placed far from the box, so the victim takes no part in the contact that triggers the
    // callback.
    b2BodyDef victimDef;
    victimDef.type = b2_dynamicBody;
    victimDef.position.Set(20.0f, 20.0f);
    b2Body* victimBody = Box2DAdapter::CreateBody(*GetPhysics2DWorld(), victimDef, 0);

    ChangingListener listener;
    listener.body = &body;
    listener.victim = victimBody;
    // The fixture definition only points at the circle, so the circle has to live until the step
    // is over.
    b2CircleShape circle;
    circle.m_radius = 0.25f;
    listener.fixtureDef.shape = &circle;
    GetPhysics2DWorld()->SetContactListener(&listener);
    ScopedLogCapture capture;
    Step();
    // The listener is a local object; the world must not keep a pointer to it after the test
    // returns.
    GetPhysics2DWorld()->SetContactListener(nullptr);

    ASSERT_TRUE(listener.done);
    EXPECT_FALSE(listener.typeChangedInStep);
    // From here on the deferred requests are checked: the body is kinematic, has no fall speed
    // left and stands at the requested x.
    EXPECT_EQ(body.GetBody()->GetType(), b2_kinematicBody);
    EXPECT_EQ(body.GetBody()->GetLinearVelocity().y, 0.0f);
    EXPECT_EQ(body.GetBody()->GetPosition().x, 5.0f);
    EXPECT_EQ(listener.fixture, nullptr);
    EXPECT_EQ(listener.created, nullptr);
    // The victim's body went after the step; its fixed-rotation change went with it.
    b2Body* remaining = GetPhysics2DWorld()->GetBodyList();
    // Compares addresses only, as victimBody must not be dereferenced once the body is gone.
    for (; remaining != nullptr; remaining = remaining->GetNext())
        EXPECT_NE(remaining, victimBody);
    // The box and the ground remain: the victim was removed and the body requested in the callback
    // was never made.
    EXPECT_EQ(GetPhysics2DWorld()->GetBodyCount(), 2);
    EXPECT_EQ(
        LoggedMessages(capture),
        (std::vector<std::string>{"Collider2D cannot be created while the physics world is stepping.",
                                  "Rigidbody2D cannot be created while the physics world is stepping."}));
}

TEST_F(Box2DAdapterTest, PolygonsBox2DWouldRefuseAreLeftOut)
{
    // The fourth list looks like a quadrilateral, but at its default length unit Box2D welds
    // points closer than 0.0025. The corner at 1.001 merges with the one at 1, and the one at
    // 0.001 with the one at 0, which leaves two. The last list fails twice, with nine points that
    // are all the same corner.
    const std::vector<b2Vec2> refused[] = {
        // A sliver: three distinct corners, a hull, but no area.
        {b2Vec2(5.81685734f, 4.25728321f), b2Vec2(5.94239759f, 4.19516373f),
         b2Vec2(5.87962723f, 4.22622347f)},
        {b2Vec2(0.0f, 0.0f), b2Vec2(1.0f, 0.0f)},
        {b2Vec2(0.0f, 0.0f), b2Vec2(1.0f, 0.0f), b2Vec2(2.0f, 0.0f)},
        {b2Vec2(0.0f, 0.0f), b2Vec2(1.0f, 0.0f), b2Vec2(1.001f, 0.0f), b2Vec2(0.0f, 0.001f)},
        {b2Vec2(0.0f, 0.0f), b2Vec2(1.0f, 0.0f), b2Vec2(NAN, 1.0f)},
        std::vector<b2Vec2>(9, b2Vec2(1.0f, 1.0f)),
    };
    for (const std::vector<b2Vec2>& points : refused)
    {
        ScopedLogCapture capture;
        b2PolygonShape shape;
        EXPECT_FALSE(Box2DAdapter::SetPolygon(shape, points.data(), int(points.size()), 0.01f, 0));
        EXPECT_EQ(shape.m_count, 0);
        EXPECT_EQ(
            LoggedMessages(capture),
            std::vector<std::string>{"Polygon shape is degenerate (fewer than 3 distinct corners, more than "
                                     "8, or no area); the shape is left out."});
    }

    // The fifth point lies inside the square, so the hull drops it: five points go in and four
    // corners come out.
    const b2Vec2 square[] = {b2Vec2(0.0f, 0.0f), b2Vec2(1.0f, 0.0f), b2Vec2(1.0f, 1.0f), b2Vec2(0.0f, 1.0f),
                             b2Vec2(0.5f, 0.5f)};
    b2PolygonShape shape;
    EXPECT_TRUE(Box2DAdapter::SetPolygon(shape, square, 5, 0.05f, 0));
    EXPECT_EQ(shape.m_count, 4);
    EXPECT_EQ(shape.m_radius, 0.05f);

    b2EdgeShape edge;
    EXPECT_TRUE(Box2DAdapter::SetEdge(edge, b2Vec2(0.0f, 0.0f), b2Vec2(1.0f, 0.0f), 0.02f, 0));
    EXPECT_EQ(edge.m_radius, 0.02f);
    // Begins after the accepted shapes, so the count covers the refused edge alone.
    ScopedLogCapture capture;
    EXPECT_FALSE(Box2DAdapter::SetEdge(edge, b2Vec2(NAN, 0.0f), b2Vec2(1.0f, 0.0f), 0.02f, 0));
    EXPECT_EQ(capture.Count(), 1u);
}

// A small fixture 300 units from its body's origin: single precision cannot carry its inertia about
// the origin, which Box2D's mass reset asserts on.
TEST_F(Box2DAdapterTest, SmallFixtureFarFromItsBodyOrigin)
{
    Rigidbody2D& body = MakeBody("far");
    ScopedLogCapture capture;
    ASSERT_NE(AttachCircle(body, 0.01f, 1.0f, b2Vec2(300.0f, 0.0f)), nullptr);
    b2MassData data;
    body.GetBody()->GetMassData(&data);
    EXPECT_EQ(data.mass, 1.0f);
    EXPECT_EQ(data.center.x, 300.0f);
    // GetMassData gives the inertia about the body's origin, so the share of the offset, 1 · 300²
    // = 90000, is taken off. A circle of radius 0.01 and mass 1 has only 0.00005 of its own, while
    // floats near 90000 are about 0.008 apart, so a plain sum would lose it.
    EXPECT_GT(data.I - data.mass * 300.0f * 300.0f, 0.0f);
    ASSERT_FALSE(capture.Texts().empty());
    EXPECT_TRUE(StartsWith(capture.Texts()[0],
                           "Rigidbody2D inertia is too small to be kept with its centre of mass "
                           "300 from the body's origin;"))
        << capture.All();

    // The calls in which Box2D recomputes mass run with the same fixture.
    body.SetIsKinematic(true);
    body.SetIsKinematic(false);
    body.SetFixedAngle(true);
    body.SetFixedAngle(false);
    body.ApplyMassRule();
    // Removes the last fixture. The mass stays at the component's 1, and the inertia is expected
    // to be 1 rather than 0 although no shape is left to supply it.
    Box2DAdapter::DestroyFixture(*body.GetBody(), body.GetBody()->GetFixtureList(), body.GetMass());
    EXPECT_EQ(body.GetBody()->GetMass(), 1.0f);
    EXPECT_EQ(body.GetBody()->GetInertia(), 1.0f);
}
} // namespace
