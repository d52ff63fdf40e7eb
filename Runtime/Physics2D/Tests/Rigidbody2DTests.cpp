/*
 * Checks that a Rigidbody2D and its b2Body stay in agreement: when the body is made and released,
 * how mass and stored values are held to their rules, and how moves pass between transform and
 * body. Properties are set through the component and read from the b2Body, or the other way round.
 * Changes made through the transform or a message are expected on the body at once, without a
 * step. Step is called only where simulation or the write-back is the point. Angles on the b2Body
 * are in radians, while the component reports its spin in degrees per second.
 */
#include <cmath>
#include <cstring>

#include "Runtime/Foundation/GameObject/AnimatorMoveData.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

using namespace physics2dtest;

namespace
{
class Rigidbody2DTest : public Physics2DTest
{
protected:
    // Makes a component without a game object. No activation creates its b2Body, so a test that
    // needs one sets the properties first and then calls CreateBody.
    static Rigidbody2D& MakeLoose()
    {
        Object* object =
            Object::CreateByClassID(ClassID::Rigidbody2D, 0, kMemBaseObject, kCreateObjectDefault);
        return *static_cast<Rigidbody2D*>(object);
    }
};

TEST_F(Rigidbody2DTest, BodyIsMadeAtTheTransformPoseWithTheStoredProperties)
{
    GameObject& object = MakeObject("body", Vector3f(3.0f, 4.0f, 5.0f));
    // A quaternion holds half the angle, so the sine and cosine of 0.25 stand for a turn of 0.5
    // rad about z.
    object.GetTransform().SetRotation(Quaternionf(0.0f, 0.0f, std::sin(0.25f), std::cos(0.25f)));
    Rigidbody2D& body = AddBody(object);
    b2Body* b2 = body.GetBody();
    ASSERT_NE(b2, nullptr);
    EXPECT_EQ(b2->GetType(), b2_dynamicBody);
    EXPECT_EQ(b2->GetPosition().x, 3.0f);
    EXPECT_EQ(b2->GetPosition().y, 4.0f);
    EXPECT_NEAR(b2->GetAngle(), 0.5f, 1e-6f);
    EXPECT_EQ(Box2DAdapter::GetUserData<Rigidbody2D>(*b2), &body);
    EXPECT_EQ(b2->GetAngularDamping(), 0.05f);
    EXPECT_EQ(b2->GetMass(), 1.0f);
    EXPECT_TRUE(b2->IsAwake());
    EXPECT_TRUE(b2->IsSleepingAllowed());
    EXPECT_TRUE(body.HasActiveBody());
}

TEST_F(Rigidbody2DTest, NoBodyOnAnInactiveGameObject)
{
    GameObject& object = MakeObject("inactive");
    // The object is switched off before the component is added, so no b2Body is ever made. The
    // getters must then answer zero instead of reaching through a null body.
    object.SetActive(false);
    Rigidbody2D& body = AddBody(object);
    EXPECT_EQ(body.GetBody(), nullptr);
    EXPECT_FALSE(body.HasActiveBody());
    EXPECT_EQ(body.GetVelocity().x, 0.0f);
    EXPECT_EQ(body.GetAngularVelocity(), 0.0f);
    EXPECT_EQ(GetPhysics2DWorld()->GetBodyCount(), 1);
}

TEST_F(Rigidbody2DTest, DeactivationReleasesTheBody)
{
    Rigidbody2D& body = MakeBody("body");
    AttachBox(body, 0.5f, 0.5f, 1.0f);
    // The two are the ground body and this one. Deactivation must bring the count back to 1 and
    // also unlink the depth node, or a later step would still visit a component that has no
    // b2Body.
    EXPECT_EQ(GetPhysics2DWorld()->GetBodyCount(), 2);
    body.GetGameObject().SetActive(false);
    EXPECT_EQ(body.GetBody(), nullptr);
    EXPECT_EQ(GetPhysics2DWorld()->GetBodyCount(), 1);
    EXPECT_FALSE(body.GetDepthNode().IsLinked());
}

// Mass exactly m_Mass; centre the fixtures' mass-weighted centre; inertia about it scaled by
// m_Mass / fixture mass; triggers left out; 0 with a fixed angle.
TEST_F(Rigidbody2DTest, MassRuleWithTwoFixturesATriggerAndAFixedAngle)
{
    Rigidbody2D& body = MakeBody("body");
    body.SetMass(2.0f);
    AttachBox(body, 0.5f, 0.5f, 1.0f);
    b2Fixture* circle = AttachCircle(body, 0.5f, 2.0f, b2Vec2(2.0f, 0.0f));

    // The box is 1 by 1 at density 1: mass 1, and 1 * (1 + 1) / 12 = 1/6 as inertia about its
    // centre, which is also the body's origin.
    double boxMass = 1.0, boxInertia = 1.0 / 6.0;
    double circleMass = 2.0 * b2_pi * 0.25;
    // A circle's inertia about the body origin is m * (r * r / 2 + d * d), here with r = 0.5 and a
    // distance d of 2.
    double circleOriginInertia = circleMass * (0.5 * 0.25 + 4.0);
    double total = boxMass + circleMass;
    double cx = circleMass * 2.0 / total;
    // The inertia is first moved from the origin to the common centre, at about x = 1.222, because
    // only the part about the centre is scaled. The next line scales it by 2 / 2.571 and moves it
    // back, since b2MassData holds inertia about the origin.
    double centreInertia = boxInertia + circleOriginInertia - total * cx * cx;
    double expectedOriginInertia = centreInertia * 2.0 / total + 2.0 * cx * cx;

    b2MassData data;
    body.GetBody()->GetMassData(&data);
    EXPECT_EQ(data.mass, 2.0f);
    EXPECT_NEAR(data.center.x, cx, 1e-5);
    EXPECT_EQ(data.center.y, 0.0f);
    EXPECT_NEAR(data.I, expectedOriginInertia, 1e-4);

    // As a solid this box would have a mass of 6 * 6 * 5 = 180 and would pull the centre far to
    // the left, so counting it by mistake could not go unnoticed.
    AttachBox(body, 3.0f, 3.0f, 5.0f, b2Vec2(-4.0f, 0.0f), true);
    b2MassData withTrigger;
    body.GetBody()->GetMassData(&withTrigger);
    EXPECT_EQ(withTrigger.mass, data.mass);
    EXPECT_EQ(withTrigger.center.x, data.center.x);
    EXPECT_EQ(withTrigger.I, data.I);

    // Box2D works out mass data from the fixtures again when a body's type changes, which would
    // give about 2.571. The mass rule has to be applied anew on the way back to dynamic.
    body.SetIsKinematic(true);
    body.SetIsKinematic(false);
    b2MassData afterTypeChange;
    body.GetBody()->GetMassData(&afterTypeChange);
    EXPECT_EQ(afterTypeChange.mass, 2.0f);
    EXPECT_EQ(afterTypeChange.I, data.I);

    body.SetFixedAngle(true);
    EXPECT_EQ(body.GetBody()->GetMass(), 2.0f);
    // With a fixed angle nothing is left about the centre. GetInertia reports about the origin, so
    // it still returns mass times the squared distance of the centre.
    EXPECT_EQ(body.GetBody()->GetInertia(), 2.0f * data.center.x * data.center.x);
    body.SetFixedAngle(false);

    // Removing a fixture runs the rule again. With only the box left the centre returns to 0, and
    // its inertia of 1/6 is doubled for the mass of 2.
    Box2DAdapter::DestroyFixture(*body.GetBody(), circle, body.GetMass());
    body.GetBody()->GetMassData(&data);
    EXPECT_EQ(data.mass, 2.0f);
    EXPECT_EQ(data.center.x, 0.0f);
    EXPECT_NEAR(data.I, boxInertia * 2.0, 1e-6);
}

TEST_F(Rigidbody2DTest, BodyWithoutMassGivingFixturesHasUnitInertia)
{
    Rigidbody2D& body = MakeBody("body");
    body.SetMass(5.0f);
    // At density 0 the fixture has no mass, and scaling by m_Mass over fixture mass would divide
    // by zero. The body takes an inertia of 1 instead and keeps its set mass.
    AttachBox(body, 1.0f, 1.0f, 0.0f);
    EXPECT_EQ(body.GetBody()->GetMass(), 5.0f);
    EXPECT_EQ(body.GetBody()->GetInertia(), 1.0f);
}

TEST_F(Rigidbody2DTest, MassIsHeldWithinItsRange)
{
    Rigidbody2D& body = MakeBody("body");
    // Values are held between 0.0001 and 1000000. NaN fails every comparison, so the limit has to
    // be written in such a way that it ends at the lower bound and is not passed through.
    struct Case
    {
        float given, kept;
    } cases[] = {{0.0f, 0.0001f}, {1e9f, 1000000.0f}, {-3.0f, 0.0001f}, {NAN, 0.0001f}, {2.5f, 2.5f}};
    for (const Case& c : cases)
    {
        body.SetMass(c.given);
        EXPECT_EQ(body.GetMass(), c.kept) << c.given;
        EXPECT_EQ(body.GetBody()->GetMass(), c.kept) << c.given;
    }
}

TEST_F(Rigidbody2DTest, StoredFormRoundTripsAndOutOfRangeBytesTakeDefaults)
{
    Rigidbody2D& body = MakeLoose();
    std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(body);
    // m_GameObject (8), four floats, two bools, three bytes, alignment to 32.
    ASSERT_EQ(bytes.size(), 32u);
    float mass;
    std::memcpy(&mass, &bytes[8], 4);
    EXPECT_EQ(mass, 1.0f);
    EXPECT_EQ(bytes[27], 1); // m_SleepingMode
    // The 8 bytes of m_GameObject and four floats fill 24, the two bools take 24 and 25, and the
    // three mode bytes follow at 26 to 28. A change in the order of the fields breaks these
    // offsets.
    bytes[26] = 7;           // m_Interpolate
    bytes[27] = 9;           // m_SleepingMode
    bytes[28] = 3;           // m_CollisionDetection
    float hugeMass = 1e9f;
    std::memcpy(&bytes[8], &hugeMass, 4);
    EXPECT_EQ(objectmodeltest::ReadStoredForm(body, bytes), 32u);
    // CheckConsistency follows the read and replaces each bad mode by its own default, so the
    // sleeping mode goes back to 1 and not to 0. The mass is held at its upper limit instead.
    body.CheckConsistency();
    EXPECT_EQ(body.GetInterpolate(), 0);
    EXPECT_EQ(body.GetSleepingMode(), 1);
    EXPECT_EQ(body.GetCollisionDetection(), 0);
    EXPECT_EQ(body.GetMass(), 1000000.0f);
}

TEST_F(Rigidbody2DTest, KinematicStopsTheBody)
{
    Rigidbody2D& body = MakeBody("body");
    body.GetBody()->SetLinearVelocity(b2Vec2(3.0f, 4.0f));
    body.GetBody()->SetAngularVelocity(2.0f);
    // A kinematic body in Box2D goes on at whatever velocity it has, so speed left over from its
    // dynamic time would let it drift. Both velocities were set beforehand to make the stop
    // visible.
    body.SetIsKinematic(true);
    EXPECT_EQ(body.GetBody()->GetType(), b2_kinematicBody);
    EXPECT_EQ(body.GetVelocity().x, 0.0f);
    EXPECT_EQ(body.GetVelocity().y, 0.0f);
    EXPECT_EQ(body.GetAngularVelocity(), 0.0f);
}

TEST_F(Rigidbody2DTest, SleepingModes)
{
    Rigidbody2D& asleep = MakeBody("asleep");
    asleep.SetSleepingMode(Rigidbody2D::kNeverSleep);
    EXPECT_FALSE(asleep.GetBody()->IsSleepingAllowed());
    EXPECT_TRUE(asleep.GetBody()->IsAwake());

    Rigidbody2D& loose = MakeLoose();
    // Starting asleep matters only at the moment the b2Body is made, so the mode has to be set
    // before CreateBody.
    loose.SetSleepingMode(Rigidbody2D::kStartAsleep);
    loose.CreateBody();
    ASSERT_NE(loose.GetBody(), nullptr);
    EXPECT_TRUE(loose.IsSleeping());
    // A body without a game object is stepped but has no transform to write.
    loose.GetBody()->SetAwake(true);
    Step();
}

TEST_F(Rigidbody2DTest, TransformMovedByScriptMovesTheBody)
{
    Rigidbody2D& body = MakeBody("body");
    // No step follows: the transform's change reaches the b2Body immediately.
    body.GetGameObject().GetTransform().SetPosition(Vector3f(6.0f, 7.0f, 0.0f));
    EXPECT_EQ(body.GetBody()->GetPosition().x, 6.0f);
    EXPECT_EQ(body.GetBody()->GetPosition().y, 7.0f);
    body.GetGameObject().GetTransform().SetRotation(Quaternionf(0.0f, 0.0f, std::sin(0.5f), std::cos(0.5f)));
    EXPECT_NEAR(body.GetBody()->GetAngle(), 1.0f, 1e-6f);
}

TEST_F(Rigidbody2DTest, KinematicChildFollowsItsParentDynamicChildDoesNot)
{
    Rigidbody2D& parent = MakeBody("parent", Vector3f(0.0f, 10.0f, 0.0f));
    Rigidbody2D& kinematic =
        MakeBody("kinematic", Vector3f(1.0f, 10.0f, 0.0f), &parent.GetGameObject().GetTransform());
    kinematic.SetIsKinematic(true);
    Rigidbody2D& dynamic =
        MakeBody("dynamic", Vector3f(2.0f, 10.0f, 0.0f), &parent.GetGameObject().GetTransform());
    dynamic.SetGravityScale(0.0f);
    // In five steps the parent falls 9.81 * 0.0004 * (1 + 2 + 3 + 4 + 5), about 0.059. Writing its
    // transform moves both children's transforms, but only the kinematic child takes that over
    // into its b2Body.
    Step(5);
    float parentY = parent.GetBody()->GetPosition().y;
    EXPECT_LT(parentY, 10.0f);
    EXPECT_EQ(kinematic.GetBody()->GetPosition().y, parentY);
    // The awake dynamic child keeps its own place (no gravity) and is written there itself.
    EXPECT_EQ(dynamic.GetBody()->GetPosition().y, 10.0f);
    EXPECT_EQ(dynamic.GetGameObject().GetTransform().GetPosition().y, 10.0f);
}

TEST_F(Rigidbody2DTest, InterpolatedEchoWithinToleranceIsNotPushedBack)
{
    Rigidbody2D& body = MakeBody("body", Vector3f(0.0f, 5.0f, 0.0f));
    body.SetInterpolate(Rigidbody2D::kInterpolate);
    Step(2);
    b2Vec2 before = body.GetBody()->GetPosition();
    Vector3f written = body.GetPoseState().lastWrittenPose.position;
    // A shift of 0.00005 counts as the interpolated pose coming back, not as a move. Treating it
    // as one would drop the previous pose and end the smoothing.
    body.GetGameObject().GetTransform().SetPosition(Vector3f(written.x + 0.00005f, written.y, written.z));
    EXPECT_EQ(body.GetBody()->GetPosition().y, before.y);
    EXPECT_TRUE(body.GetPoseState().previousPoseValid);
    // A shift of 1 is a real move: the body jumps there, and the previous pose becomes invalid so
    // that the next frame does not blend across from the old place.
    body.GetGameObject().GetTransform().SetPosition(Vector3f(written.x + 1.0f, written.y, written.z));
    EXPECT_EQ(body.GetBody()->GetPosition().x, written.x + 1.0f);
    EXPECT_FALSE(body.GetPoseState().previousPoseValid);
}

TEST_F(Rigidbody2DTest, ReparentingRefilesTheBody)
{
    Rigidbody2D& body = MakeBody("body");
    GameObject& parent = MakeObject("parent");
    EXPECT_EQ(body.GetFiledDepth(), 0);
    // The body was filed at depth 0 before it got a parent. Its depth must follow at once, because
    // the write-back relies on it to handle parents before children.
    body.GetGameObject().GetTransform().SetParent(&parent.GetTransform());
    EXPECT_EQ(body.GetFiledDepth(), 1);
}

TEST_F(Rigidbody2DTest, MoveRotationTurnsWithinOneStepAndRestoresTheSpin)
{
    Rigidbody2D& body = MakeBody("body");
    body.SetGravityScale(0.0f);
    AttachBox(body, 0.5f, 0.5f, 1.0f);
    body.GetBody()->SetAngularVelocity(0.5f);
    // Turning 0.6 rad within 0.02 s takes 30 rad/s. Until the step is done the component goes on
    // reporting the old spin of 0.5. Damping is set to 0 meanwhile: at 0.05 the turn would end
    // near 0.5994, outside the tolerance.
    body.MoveRotation(0.6f);
    EXPECT_FLOAT_EQ(body.GetAngularVelocity(), 0.5f * 57.29578f);
    EXPECT_EQ(body.GetBody()->GetAngularDamping(), 0.0f);
    Step();
    EXPECT_NEAR(body.GetBody()->GetAngle(), 0.6f, 1e-4f);
    EXPECT_FLOAT_EQ(body.GetBody()->GetAngularVelocity(), 0.5f);
    EXPECT_EQ(body.GetBody()->GetAngularDamping(), 0.05f);
}

// Box2D turns a body at most a quarter turn per step (compiled in): a larger move needs more steps.
TEST_F(Rigidbody2DTest, MoveRotationBeyondAQuarterTurnTakesMoreThanOneStep)
{
    Rigidbody2D& body = MakeBody("body");
    body.SetGravityScale(0.0f);
    AttachBox(body, 0.5f, 0.5f, 1.0f);
    body.MoveRotation(2.5f);
    Step();
    // One step gives about 1.571 of the 2.5 rad, so 0.929 is still to go.
    EXPECT_NEAR(body.GetBody()->GetAngle(), 0.5f * b2_pi, 1e-4f);
}

TEST_F(Rigidbody2DTest, RootMotionMovesAKinematicBody)
{
    Rigidbody2D& body = MakeBody("body", Vector3f(1.0f, 1.0f, 0.0f));
    body.SetIsKinematic(true);
    AnimatorMoveData move;
    move.deltaPosition = Vector3f(0.5f, 0.25f, 9.0f);
    move.rotation = Quaternionf(0.0f, 0.0f, std::sin(0.1f), std::cos(0.1f));
    MessageData data;
    // The message carries a pointer to the local struct, and the receiver reports back by setting
    // consumed in it. The struct must therefore outlive the send.
    data.SetPointer(&move, kMessageParamAnimatorMove);
    body.GetGameObject().SendMessageToComponents(EngineMessages::kAnimatorMoveBuiltin, data);
    EXPECT_TRUE(move.consumed);
    // The delta is added to the body's own place, 1 + 0.5 and 1 + 0.25, without a step. The z of 9
    // has no counterpart in a 2D body.
    EXPECT_EQ(body.GetBody()->GetPosition().x, 1.5f);
    EXPECT_EQ(body.GetBody()->GetPosition().y, 1.25f);
    EXPECT_NEAR(body.GetBody()->GetAngle(), 0.2f, 1e-6f);
}

TEST_F(Rigidbody2DTest, RootMotionOnADynamicBodyBlendsVerticalVelocityByGravityWeight)
{
    Rigidbody2D& body = MakeBody("body");
    AttachBox(body, 0.5f, 0.5f, 1.0f);
    body.GetBody()->SetLinearVelocity(b2Vec2(0.0f, -3.0f));
    AnimatorMoveData move;
    move.deltaPosition = Vector3f(0.02f, 0.04f, 0.0f);
    // The weight chooses the source of the vertical velocity: at 1 the body keeps its own -3, at 0
    // it takes the animation's 0.04 over the frame time. The horizontal velocity comes from the
    // animation here.
    move.gravityWeight = 1.0f;
    body.AnimatorMove(move);
    float inverseDelta = GetTimeManager().GetInvDeltaTime();
    EXPECT_NEAR(body.GetVelocity().x, 0.02f * inverseDelta, 1e-4f);
    EXPECT_NEAR(body.GetVelocity().y, -3.0f, 1e-5f);
    // No compensation: gravity acts in the step.
    Step();
    EXPECT_NEAR(body.GetVelocity().y, -3.0f - 9.81f * 0.02f, 1e-4f);

    AnimatorMoveData follow;
    follow.deltaPosition = Vector3f(0.0f, 0.04f, 0.0f);
    follow.gravityWeight = 0.0f;
    // With weight 0 the call also adds a force against gravity. Without it the step would take
    // 9.81 * 0.02, about 0.196, off the velocity just set.
    body.AnimatorMove(follow);
    EXPECT_NEAR(body.GetVelocity().y, 0.04f * inverseDelta, 1e-4f);
    // Gravity is cancelled by an equal force: the step keeps the animation's vertical velocity.
    Step();
    EXPECT_NEAR(body.GetVelocity().y, 0.04f * inverseDelta, 1e-4f);
}

TEST_F(Rigidbody2DTest, FindAttachedRigidbody2DWalksUpToTheNearestActiveBody)
{
    Rigidbody2D& root = MakeBody("root");
    GameObject& child = MakeObject("child", Vector3f::zero(), &root.GetGameObject().GetTransform());
    GameObject& grandChild = MakeObject("grandchild", Vector3f::zero(), &child.GetTransform());
    EXPECT_EQ(FindAttachedRigidbody2D(&grandChild, nullptr), &root);
    // The second argument names a body to pass over. With the root left out nothing remains
    // further up, so the result is null; below, leaving out the object's own body leads on to the
    // root.
    EXPECT_EQ(FindAttachedRigidbody2D(&grandChild, &root), nullptr);
    Rigidbody2D& own = AddBody(grandChild);
    EXPECT_EQ(FindAttachedRigidbody2D(&grandChild, nullptr), &own);
    EXPECT_EQ(FindAttachedRigidbody2D(&grandChild, &own), &root);
    EXPECT_EQ(FindAttachedRigidbody2D(nullptr, nullptr), nullptr);
}
} // namespace
