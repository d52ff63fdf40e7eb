/*
 * Drives the 2D physics world through its manager and checks the result from both sides, the
 * b2Body and the game object's Transform. The fixture starts the engine before a test and stops it
 * afterwards, so state set in one test, such as the settings' gravity or the bodies, is not meant
 * for the next. Step runs the manager's FixedUpdate, which simulates and writes awake bodies back
 * to their transforms. InterpolatePoses and WriteBackPoses are also called directly, with chosen
 * times or poses, so that one stage can be looked at without the player loop. Where a plain Box2D
 * scene is the reference, results are compared exactly, not within a tolerance.
 */
#include <cmath>

#include "Runtime/Foundation/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Player/PlayerLoop/PlayerLoopCallbacks.h"
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

using namespace physics2dtest;

namespace
{
class Physics2DWorldTest : public Physics2DTest
{
};

TEST_F(Physics2DWorldTest, StartUpMakesWorldGroundBodyAndHooks)
{
    b2World* world = GetPhysics2DWorld();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->GetGravity().x, 0.0f);
    EXPECT_EQ(world->GetGravity().y, -9.81f);
    b2Body* ground = GetPhysics2DGroundBody();
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->GetType(), b2_staticBody);
    EXPECT_EQ(ground->GetPosition().x, 0.0f);
    EXPECT_EQ(ground->GetPosition().y, 0.0f);
    EXPECT_EQ(Box2DAdapter::GetUserData<void>(*ground), nullptr);
    // The one body is the ground body, so body counts in these tests start from 1. It has no user
    // data, and a walk over the world's bodies must expect one that leads to no Rigidbody2D.
    EXPECT_EQ(world->GetBodyCount(), 1);
    EXPECT_EQ(GetIPhysics2D(), GetPhysics2DManager());
    EXPECT_NE(GetPlayerLoopCallbacks().slots[kPhysics2DFixedUpdate], nullptr);
    EXPECT_NE(GetPlayerLoopCallbacks().slots[kPhysics2DUpdate], nullptr);
}

TEST_F(Physics2DWorldTest, CleanUpUndoesStartUp)
{
    // The clean-up is run by hand in the middle of the test. TearDown still calls
    // StopPhysics2DEngine afterwards, so stopping has to cope with a module that is already
    // cleaned up.
    RunClassCleanupCallbacks();
    EXPECT_EQ(GetPhysics2DWorld(), nullptr);
    EXPECT_EQ(GetPhysics2DGroundBody(), nullptr);
    EXPECT_EQ(GetPhysics2DManager(), nullptr);
    EXPECT_EQ(GetIPhysics2D(), nullptr);
    EXPECT_EQ(GetPlayerLoopCallbacks().slots[kPhysics2DFixedUpdate], nullptr);
    EXPECT_EQ(GetPlayerLoopCallbacks().slots[kPhysics2DUpdate], nullptr);
}

// Gravity serves as the mark of a new world. Changing the settings leaves the running world as it
// is, which the next test relies on, so the new value can arrive only when the unload callback
// replaces the world. The body count of 1 then shows that the ground body was made again too.
TEST_F(Physics2DWorldTest, EmptyWorldIsRemadeWithSettingsGravityAfterLevelUnload)
{
    settings->SetGravity(Vector2f(1.0f, -20.0f));
    GetGlobalCallbacks().afterSceneUnloaded().Invoke();
    EXPECT_EQ(GetPhysics2DWorld()->GetGravity().x, 1.0f);
    EXPECT_EQ(GetPhysics2DWorld()->GetGravity().y, -20.0f);
    EXPECT_EQ(GetPhysics2DWorld()->GetBodyCount(), 1);
}

// Either a fixture on the ground body or one further body is enough to keep the world. The old
// gravity of -9.81 after the reset call, with -20 in the settings, shows that nothing was remade.
TEST_F(Physics2DWorldTest, WorldWithGroundFixtureOrBodyIsKept)
{
    b2PolygonShape shape;
    shape.SetAsBox(1.0f, 1.0f);
    b2FixtureDef def;
    def.shape = &shape;
    Box2DAdapter::CreateFixture(*GetPhysics2DGroundBody(), def, 1.0f, 0);
    settings->SetGravity(Vector2f(0.0f, -20.0f));
    ResetPhysics2DWorldIfEmpty();
    EXPECT_EQ(GetPhysics2DWorld()->GetGravity().y, -9.81f);

    // The ground fixture has to go before the second half, or it would keep the world by itself
    // and the body would prove nothing.
    Box2DAdapter::DestroyFixture(*GetPhysics2DGroundBody(), GetPhysics2DGroundBody()->GetFixtureList(), 1.0f);
    MakeBody("body");
    ResetPhysics2DWorldIfEmpty();
    EXPECT_EQ(GetPhysics2DWorld()->GetGravity().y, -9.81f);
}

// Our world against plain Box2D: same library, step and iterations, mass data set the same way.
TEST_F(Physics2DWorldTest, FallingBodyMatchesRawBox2D)
{
    Rigidbody2D& body = MakeBody("faller", Vector3f(1.0f, 5.0f, 2.0f));
    // The box measures 1 by 0.5 at density 1, so its fixture mass is 0.5. With the body's mass set
    // to 3 the inertia must grow by 3 / 0.5 = 6, the factor AddBox applies in the reference scene.
    body.SetMass(3.0f);
    AttachBox(body, 0.5f, 0.25f, 1.0f);

    ReferenceWorld reference;
    b2Body* raw = reference.AddBox(b2Vec2(1.0f, 5.0f), 0.5f, 0.25f, 1.0f, 3.0f);

    // Sixty steps of 0.02 s cover 1.2 s of fall. The poses are compared after every step with
    // ASSERT, so the first step that differs ends the test and is named, before the error can
    // build up.
    for (int i = 0; i < 60; ++i)
    {
        Step();
        reference.Step();
        ASSERT_EQ(body.GetBody()->GetPosition().x, raw->GetPosition().x) << "step " << i;
        ASSERT_EQ(body.GetBody()->GetPosition().y, raw->GetPosition().y) << "step " << i;
        ASSERT_EQ(body.GetBody()->GetLinearVelocity().y, raw->GetLinearVelocity().y) << "step " << i;
    }
    // The body knows only x and y. The z of 2 must come from the transform itself, so the
    // write-back has to read it and put it back.
    Vector3f written = body.GetGameObject().GetTransform().GetPosition();
    EXPECT_EQ(written.x, raw->GetPosition().x);
    EXPECT_EQ(written.y, raw->GetPosition().y);
    EXPECT_EQ(written.z, 2.0f);
}

TEST_F(Physics2DWorldTest, RestingBodyMatchesRawBox2D)
{
    // Both scenes add the floor first and the box second. Box2D's contact results can depend on
    // the order of creation, so the same order is needed for exact equality.
    AddGroundFloor();
    Rigidbody2D& body = MakeBody("box", Vector3f(0.0f, 1.0f, 0.0f));
    AttachBox(body, 0.5f, 0.5f, 1.0f);

    ReferenceWorld reference;
    reference.AddGroundFloor();
    b2Body* raw = reference.AddBox(b2Vec2(0.0f, 1.0f), 0.5f, 0.5f, 1.0f, 1.0f);

    // The box starts with its underside 0.5 above the floor and lands in about a third of a
    // second. The 150 steps make 3 s, which leaves time to settle and for Box2D's sleep timer to
    // run.
    Step(150);
    reference.Step(150);
    EXPECT_EQ(body.GetBody()->GetPosition().x, raw->GetPosition().x);
    EXPECT_EQ(body.GetBody()->GetPosition().y, raw->GetPosition().y);
    EXPECT_EQ(body.GetBody()->GetAngle(), raw->GetAngle());
    EXPECT_EQ(body.IsSleeping(), !raw->IsAwake());
    // The centre of a box of half height 0.5 rests near y = 0.5. It is not exactly there, because
    // Box2D's skin radius keeps the shapes a little apart.
    EXPECT_NEAR(body.GetGameObject().GetTransform().GetPosition().y, 0.5f, 0.02f);
}

TEST_F(Physics2DWorldTest, SpinningBodyMatchesRawBox2DAndWritesItsAngle)
{
    Rigidbody2D& body = MakeBody("spinner");
    body.SetGravityScale(0.0f);
    AttachBox(body, 1.0f, 0.5f, 2.0f);
    body.GetBody()->SetAngularVelocity(3.0f);

    ReferenceWorld reference;
    b2Body* raw = reference.AddBox(b2Vec2(0.0f, 0.0f), 1.0f, 0.5f, 2.0f, 1.0f, 0.0f);
    raw->SetAngularVelocity(3.0f);

    Step(25);
    reference.Step(25);
    EXPECT_EQ(body.GetBody()->GetAngle(), raw->GetAngle());
    EXPECT_EQ(body.GetBody()->GetAngularVelocity(), raw->GetAngularVelocity());
    // The component reports degrees per second while the b2Body holds radians: 3 rad/s would read
    // as about 171.9.
    EXPECT_FLOAT_EQ(body.GetAngularVelocity(), raw->GetAngularVelocity() * 57.29578f);
    float written = RotationToAngle2D(body.GetGameObject().GetTransform().GetRotation());
    // A body's angle can run on past a full turn, but an angle read from a quaternion cannot.
    // Taking the remainder by 2 pi makes a difference of whole turns count as zero.
    EXPECT_NEAR(std::remainder(written - raw->GetAngle(), 2.0f * b2_pi), 0.0f, 1e-5f);
}

// Seventy nested bodies, filed deepest first: parents are still written before their children, so every
// transform ends exactly on its body.
TEST_F(Physics2DWorldTest, ParentsAreWrittenBeforeChildrenSeventyLevelsDeep)
{
    std::vector<GameObject*> chain;
    Transform* parent = nullptr;
    for (int depth = 0; depth < 70; ++depth)
    {
        GameObject& object = MakeObject("link", Vector3f(float(depth) * 0.1f, 0.0f, 0.0f), parent);
        chain.push_back(&object);
        parent = &object.GetTransform();
    }
    std::vector<Rigidbody2D*> bodies(chain.size());
    // Bodies are added from the leaf up, the reverse of the order the write-back needs, so the
    // order of adding cannot give the right result by chance.
    for (int depth = 69; depth >= 0; --depth)
    {
        bodies[size_t(depth)] = &AddBody(*chain[size_t(depth)]);
        // Every link gets its own speed, so a parent's move would carry a child away if the child
        // were written first. In three steps link 69 moves 69 * 0.02 * 3 = 4.14 and its parent
        // 4.08.
        bodies[size_t(depth)]->GetBody()->SetLinearVelocity(b2Vec2(float(depth), 1.0f));
    }
    EXPECT_EQ(bodies[69]->GetFiledDepth(), 69);
    // The value returned stops at 63 although the filed depth is 69. Links from depth 63 down
    // therefore cannot be ordered by that value alone, and they must still come out parent first.
    EXPECT_EQ(GetPhysics2DManager()->AddRigidbody(*bodies[69]), 63);

    Step(3);
    for (size_t depth = 0; depth < bodies.size(); ++depth)
    {
        Vector3f written = chain[depth]->GetTransform().GetPosition();
        b2Vec2 simulated = bodies[depth]->GetBody()->GetPosition();
        EXPECT_NEAR(written.x, simulated.x, 1e-3f) << "depth " << depth;
        EXPECT_NEAR(written.y, simulated.y, 1e-3f) << "depth " << depth;
    }
}

TEST_F(Physics2DWorldTest, SleepingBodyKeepsItsTransform)
{
    Rigidbody2D& body = MakeBody("sleeper", Vector3f(2.0f, 3.0f, 0.0f));
    // The b2Body is put to sleep and then moved behind the transform's back. Box2D's SetTransform
    // does not wake a body, so the step finds it asleep, and a write-back would show as (7, 8).
    body.GetBody()->SetAwake(false);
    body.GetBody()->SetTransform(b2Vec2(7.0f, 8.0f), 1.0f);
    Step();
    EXPECT_EQ(body.GetGameObject().GetTransform().GetPosition(), Vector3f(2.0f, 3.0f, 0.0f));
}

TEST_F(Physics2DWorldTest, WriteBackKeepsTurnsAboutXAndY)
{
    GameObject& object = MakeObject("tilted");
    Quaternionf tilt = EulerToQuaternion(Vector3f(30.0f * 0.017453292f, 0.0f, 0.0f));
    object.GetTransform().SetRotation(tilt);
    Rigidbody2D& body = AddBody(object);
    body.SetGravityScale(0.0f);
    body.GetBody()->SetAngularVelocity(2.0f);
    Step();
    float angle = body.GetBody()->GetAngle();
    // The turn about z stands on the left, so it is applied in world space after the tilt. The
    // angle is read from the body, near 2 * 0.02 = 0.04, so that damping does not enter the
    // expectation.
    Quaternionf expected = Quaternionf(0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f)) * tilt;
    Quaternionf written = object.GetTransform().GetRotation();
    EXPECT_NEAR(written.x, expected.x, 1e-5f);
    EXPECT_NEAR(written.y, expected.y, 1e-5f);
    EXPECT_NEAR(written.z, expected.z, 1e-5f);
    EXPECT_NEAR(written.w, expected.w, 1e-5f);
}

TEST_F(Physics2DWorldTest, NonFiniteBodyPoseIsResetToOrigin)
{
    Rigidbody2D& body = MakeBody("lost", Vector3f(4.0f, 4.0f, 3.0f));
    body.GetBody()->SetTransform(b2Vec2(NAN, 1.0f), 0.5f);
    body.GetBody()->SetLinearVelocity(b2Vec2(5.0f, 5.0f));
    // The write-back is called without a step, so the NaN does not go through the solver first.
    // One bad component resets the whole pose: the y of 1 and the angle of 0.5 were finite and
    // still become 0, while z stays 3.
    GetPhysics2DManager()->WriteBackPoses();
    EXPECT_EQ(body.GetGameObject().GetTransform().GetPosition(), Vector3f(0.0f, 0.0f, 3.0f));
    EXPECT_EQ(body.GetBody()->GetAngle(), 0.0f);
    EXPECT_EQ(body.GetVelocity().x, 0.0f);
}

// Tests of the poses shown between steps. InterpolatePoses takes the frame's time, the time of the
// last step and the step length; the blend is the time difference over the step length, held
// between 0 (previous pose) and 1 (current pose).
class Physics2DInterpolationTest : public Physics2DTest
{
protected:
    // Two steps: the body joins the interpolation list, then its previous pose becomes valid.
    Rigidbody2D& StartBody(uint8_t mode)
    {
        // The body falls and also drifts at 2 m/s, so its previous and current poses differ in
        // both x and y and cannot be mistaken for each other.
        Rigidbody2D& body = MakeBody("smooth", Vector3f(0.0f, 10.0f, 1.0f));
        body.SetInterpolate(mode);
        body.GetBody()->SetLinearVelocity(b2Vec2(2.0f, 0.0f));
        Step(2);
        EXPECT_TRUE(body.GetPoseState().previousPoseValid);
        return body;
    }
};

TEST_F(Physics2DInterpolationTest, FrameOnTheStepShowsThePreviousPose)
{
    Rigidbody2D& body = StartBody(Rigidbody2D::kInterpolate);
    Vector3f previous = body.GetPoseState().previousPose.position;
    GetPhysics2DManager()->InterpolatePoses(100.0, 100.0, 0.02f);
    EXPECT_EQ(body.GetGameObject().GetTransform().GetPosition(), previous);
    // A frame before the step (d < 0) shows the previous pose too.
    GetPhysics2DManager()->InterpolatePoses(99.99, 100.0, 0.02f);
    EXPECT_EQ(body.GetGameObject().GetTransform().GetPosition(), previous);
}

TEST_F(Physics2DInterpolationTest, ModeSetAfterTheBodyJoinedStillInterpolates)
{
    Rigidbody2D& body = MakeBody("late", Vector3f(0.0f, 10.0f, 1.0f));
    body.GetBody()->SetLinearVelocity(b2Vec2(2.0f, 0.0f));
    Step(2); // the body has joined the manager's lists without interpolation
    // The mode changes while the body is already filed, so the setter has to bring it into the
    // interpolation list. Otherwise the previous pose would never become valid in the two steps
    // that follow.
    body.SetInterpolate(Rigidbody2D::kInterpolate);
    Step(2);
    ASSERT_TRUE(body.GetPoseState().previousPoseValid);
    Vector3f previous = body.GetPoseState().previousPose.position;
    GetPhysics2DManager()->InterpolatePoses(100.0, 100.0, 0.02f);
    EXPECT_EQ(body.GetGameObject().GetTransform().GetPosition(), previous);
}

TEST_F(Physics2DInterpolationTest, FrameLaterThanAStepShowsTheCurrentPoseNeverBeyond)
{
    Rigidbody2D& body = StartBody(Rigidbody2D::kInterpolate);
    Vector3f current = body.GetPoseState().currentPose.position;
    // 0.05 s over a step of 0.02 s gives 2.5, which is held at 1.
    GetPhysics2DManager()->InterpolatePoses(100.05, 100.0, 0.02f);
    EXPECT_EQ(body.GetGameObject().GetTransform().GetPosition(), current);
    // The write did not push the body back (the Rigidbody2D bit is off while interpolating).
    EXPECT_EQ(body.GetBody()->GetPosition().y, current.y);
}

TEST_F(Physics2DInterpolationTest, HalfwayFrameBlendsAndTakesTheTimeDifferenceInDouble)
{
    Rigidbody2D& body = StartBody(Rigidbody2D::kInterpolate);
    Vector3f a = body.GetPoseState().previousPose.position;
    Vector3f b = body.GetPoseState().currentPose.position;
    // After a day of play the two times differ by 0.01 s; in single precision both round to the same
    // value and the blend would stick at the previous pose.
    GetPhysics2DManager()->InterpolatePoses(86400.01, 86400.0, 0.02f);
    Vector3f written = body.GetGameObject().GetTransform().GetPosition();
    // The blend is 0.01 / 0.02 = 0.5. At 2 m/s the poses lie 0.04 apart in x, so the middle is
    // 0.02 from either one, far outside the tolerance.
    EXPECT_NEAR(written.x, 0.5f * (a.x + b.x), 1e-3f);
    EXPECT_NE(written.x, a.x);
}

TEST_F(Physics2DInterpolationTest, ExtrapolationMovesOnWithVelocityAndSpin)
{
    Rigidbody2D& body = StartBody(Rigidbody2D::kExtrapolate);
    // The spin is set after the steps, so the current pose still has angle 0. Extrapolating by
    // 0.01 s at 1 rad/s must then give exactly the live spin's share, 0.01 rad.
    body.GetBody()->SetAngularVelocity(1.0f);
    Vector3f current = body.GetPoseState().currentPose.position;
    Vector2f velocity = body.GetVelocity();
    GetPhysics2DManager()->InterpolatePoses(100.01, 100.0, 0.02f);
    Transform& transform = body.GetGameObject().GetTransform();
    EXPECT_NEAR(transform.GetPosition().x, current.x + 0.01f * velocity.x, 1e-5f);
    EXPECT_NEAR(transform.GetPosition().y, current.y + 0.01f * velocity.y, 1e-5f);
    EXPECT_NEAR(RotationToAngle2D(transform.GetRotation()), 0.01f, 1e-5f);
}

TEST_F(Physics2DInterpolationTest, SceneWithoutInterpolatedBodiesIsLeftAlone)
{
    Rigidbody2D& body = MakeBody("plain", Vector3f(0.0f, 3.0f, 0.0f));
    Step();
    Vector3f written = body.GetGameObject().GetTransform().GetPosition();
    // The frame lies half a step after the last one, so a body wrongly taken for interpolated
    // would be moved here.
    GetPhysics2DManager()->InterpolatePoses(100.01, 100.0, 0.02f);
    EXPECT_EQ(body.GetGameObject().GetTransform().GetPosition(), written);
}
} // namespace
