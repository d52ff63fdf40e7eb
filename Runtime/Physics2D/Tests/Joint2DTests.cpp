// The 2D joints in scenes built in code: what each kind hands Box2D, how the joined bodies move (against
// the same scene in plain Box2D), and the rules of creation, re-creation and destruction.

#include <cmath>

#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Physics2D/DistanceJoint2D.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/SliderJoint2D.h"
#include "Runtime/Physics2D/SpringJoint2D.h"
#include "Runtime/Physics2D/WheelJoint2D.h"
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

using namespace physics2dtest;

namespace
{
// Fixture for the component tests. Most tests follow one path: make bodies, add a joint, which is
// built at once from its default values, change stored fields, call Recreate so that they reach
// Box2D, then read the b2Joint or step the world. The pose tests repeat the scene in a
// ReferenceWorld and step both by the same count. Judging by the distances covered, 50 steps make
// one second.
class Joint2DTest : public Physics2DTest
{
protected:
    // Adds the component by its class id and hands back the typed reference. For joints that can
    // use the ground body, a Box2D joint between the object and the ground already exists on
    // return. Setting a field such as the distance leaves that joint as it was, hence the Recreate
    // calls after the setters.
    template <class T> static T& AddJoint(GameObject& gameObject)
    {
        EngineString error;
        Component* component = AddComponent(gameObject, T::kClassID, nullptr, &error);
        EXPECT_NE(component, nullptr) << error.c_str();
        return *static_cast<T*>(component);
    }

    // A dynamic body without fixtures (mass 1, inertia 1 by the mass rule).
    static Rigidbody2D& MakeWeight(const char* name, const Vector3f& position, float gravityScale = 1.0f)
    {
        // The gravity scale is a parameter because tests that measure a motor, a rod or a limit
        // pass 0, so that nothing but the joint moves the body.
        Rigidbody2D& body = MakeBody(name, position);
        body.SetGravityScale(gravityScale);
        return body;
    }

    // Counts all joints in the world, not just those owned by components. A joint left behind by a
    // re-creation would therefore show up as 2 where 1 is expected.
    static int JointCount() { return GetPhysics2DWorld()->GetJointCount(); }

    // Shared by two tests that differ in one respect: whether the joint component is disabled
    // before the body's object is deactivated. The definition stands further down because it needs
    // DeactivatingListener.
    void ExpectJointedBodyDeactivatedInsideAStep(bool disableFirst);
};

// The raw counterpart of MakeWeight.
b2Body* AddRawWeight(ReferenceWorld& reference, const b2Vec2& position, float gravityScale = 1.0f,
                     b2BodyType type = b2_dynamicBody)
{
    // The values set here have to agree with those of the component's body, since the poses are
    // later compared without tolerance. A different angular damping, for example, would show up in
    // the angle after a few steps.
    b2BodyDef def;
    def.type = type;
    def.position = position;
    def.angularDamping = 0.05f;
    def.gravityScale = gravityScale;
    b2Body* body = reference.world.CreateBody(&def);
    // Mass 1, centre at the origin, inertia 1. The body has no fixtures to derive these from, so
    // they are set by hand. Box2D ignores SetMassData on bodies that are not dynamic, so the call
    // has no effect on the kinematic chassis of the wheel test.
    b2MassData data{1.0f, b2Vec2(0.0f, 0.0f), 1.0f};
    body->SetMassData(&data);
    return body;
}

// Compares for exact equality, which is possible because both worlds should run the same
// arithmetic on the same input. It needs the same definition values, the same order of bodyA and
// bodyB and the same number of steps; a rounding difference in one joint value is enough to fail
// it.
void ExpectSamePose(const Rigidbody2D& body, const b2Body* reference)
{
    EXPECT_EQ(body.GetBody()->GetPosition().x, reference->GetPosition().x);
    EXPECT_EQ(body.GetBody()->GetPosition().y, reference->GetPosition().y);
    EXPECT_EQ(body.GetBody()->GetAngle(), reference->GetAngle());
}

float Distance(const b2Vec2& a, const b2Vec2& b)
{
    return (a - b).Length();
}

// Poses against plain Box2D -------------------------------------------------------------------------------

// A rope lets the weight fall from 1 to 3 below the anchor and holds it there; the weight also swings.
TEST_F(Joint2DTest, RopeMatchesABox2DDistanceJointWithMinimumZero)
{
    Rigidbody2D& weight = MakeWeight("weight", Vector3f(0.0f, -1.0f, 0.0f));
    // The sideways speed makes the weight swing, so that the comparison covers x and the pull
    // along a slanting rope, not just a straight fall.
    weight.GetBody()->SetLinearVelocity(b2Vec2(2.0f, 0.0f));
    DistanceJoint2D& rope = AddJoint<DistanceJoint2D>(weight.GetGameObject());
    rope.SetDistance(3.0f);
    rope.SetMaxDistanceOnly(true);
    // Recreate(false) replaces the joint made by AddJoint with one that has the new length and
    // mode. The argument false keeps a saved reference angle, which matters for hinges and
    // sliders; a distance joint has no such angle.
    rope.Recreate(false);

    ReferenceWorld reference;
    b2Body* raw = AddRawWeight(reference, b2Vec2(0.0f, -1.0f));
    raw->SetLinearVelocity(b2Vec2(2.0f, 0.0f));
    b2DistanceJointDef def;
    // The component's own body is A and the ground is B. The raw joint must use the same order,
    // because the solver's rounding depends on it. Both local anchors stay at Box2D's zero, which
    // the untouched anchors of the component have to match.
    def.bodyA = raw;
    def.bodyB = reference.ground;
    def.length = 3.0f;
    // With minimum 0 below maximum 3 and no stiffness, Box2D applies no spring force and corrects
    // the length only at its ends, which is how a rope behaves.
    def.minLength = 0.0f;
    def.maxLength = 3.0f;
    reference.world.CreateJoint(&def);

    // After 10 steps (0.2 s) the weight has fallen by about 0.2 and moved sideways by 0.4, so it
    // is roughly 1.3 from the anchor and the rope has not pulled yet. Checking here separates the
    // free fall from the taut phase after 100 steps.
    Step(10);
    reference.Step(10);
    ExpectSamePose(weight, raw);
    // Still slack: closer than the rope's length.
    EXPECT_LT(Distance(weight.GetBody()->GetPosition(), b2Vec2(0.0f, 0.0f)), 2.9f);
    // The remaining 90 steps bring both worlds to 100. The counts must stay paired, or the exact
    // comparison would look at different moments.
    Step(90);
    reference.Step(90);
    ExpectSamePose(weight, raw);
    EXPECT_NEAR(Distance(weight.GetBody()->GetPosition(), b2Vec2(0.0f, 0.0f)), 3.0f, 0.01f);
}

TEST_F(Joint2DTest, RigidDistanceMatchesABox2DDistanceJointOfEqualMinimumAndMaximum)
{
    Rigidbody2D& weight = MakeWeight("weight", Vector3f(0.0f, -1.0f, 0.0f), 0.0f);
    DistanceJoint2D& rod = AddJoint<DistanceJoint2D>(weight.GetGameObject());
    rod.SetDistance(3.0f);
    rod.SetConnectedAnchor(Vector2f(0.0f, 0.0f));
    rod.Recreate(false);
    // GetJoint returns the base class. The cast relies on the component kind: distance and spring
    // components make a b2DistanceJoint, hinges a b2RevoluteJoint, sliders a b2PrismaticJoint and
    // wheels a b2WheelJoint.
    auto* joint = static_cast<b2DistanceJoint*>(rod.GetJoint());
    ASSERT_NE(joint, nullptr);
    // An equal minimum and maximum makes Box2D solve the joint as a rigid constraint. Stiffness
    // plays no part in that case, so it is expected to stay 0.
    EXPECT_EQ(joint->GetMinLength(), 3.0f);
    EXPECT_EQ(joint->GetMaxLength(), 3.0f);
    EXPECT_EQ(joint->GetStiffness(), 0.0f);

    ReferenceWorld reference;
    b2Body* raw = AddRawWeight(reference, b2Vec2(0.0f, -1.0f), 0.0f);
    b2DistanceJointDef def;
    def.bodyA = raw;
    def.bodyB = reference.ground;
    // Length, minimum and maximum are all set, because the definition's own minimum and maximum
    // leave a wide range and would give a slack joint instead of a rod.
    def.length = def.minLength = def.maxLength = 3.0f;
    reference.world.CreateJoint(&def);

    // Started too close, the rod pushes the weight out to its length and keeps it there.
    Step(50);
    reference.Step(50);
    ExpectSamePose(weight, raw);
    EXPECT_NEAR(Distance(weight.GetBody()->GetPosition(), b2Vec2(0.0f, 0.0f)), 3.0f, 0.005f);
}

TEST_F(Joint2DTest, RopeLetsTheAnchorsComeCloserARodDoesNot)
{
    // Both bodies start 1 from the ground's origin with a length of 3 and no gravity, so any
    // movement comes from the joint. The rope leaves its body at x = 1 exactly, as no force acts
    // on it; the rod pushes the other from -1 to -3, outward along the line it started on.
    Rigidbody2D& slack = MakeWeight("slack", Vector3f(1.0f, 0.0f, 0.0f), 0.0f);
    DistanceJoint2D& rope = AddJoint<DistanceJoint2D>(slack.GetGameObject());
    rope.SetDistance(3.0f);
    rope.SetMaxDistanceOnly(true);
    rope.Recreate(false);
    Rigidbody2D& held = MakeWeight("held", Vector3f(-1.0f, 0.0f, 0.0f), 0.0f);
    DistanceJoint2D& rod = AddJoint<DistanceJoint2D>(held.GetGameObject());
    rod.SetDistance(3.0f);
    rod.Recreate(false);
    Step(30);
    EXPECT_EQ(slack.GetBody()->GetPosition().x, 1.0f);
    EXPECT_NEAR(held.GetBody()->GetPosition().x, -3.0f, 0.005f);
}

TEST_F(Joint2DTest, SpringMatchesABox2DDistanceJointWithLinearStiffness)
{
    Rigidbody2D& weight = MakeWeight("weight", Vector3f(0.0f, -2.0f, 0.0f));
    SpringJoint2D& spring = AddJoint<SpringJoint2D>(weight.GetGameObject());
    spring.SetDistance(2.0f);
    spring.SetFrequency(1.5f);
    spring.SetDampingRatio(0.3f);
    spring.Recreate(false);
    auto* joint = static_cast<b2DistanceJoint*>(spring.GetJoint());
    ASSERT_NE(joint, nullptr);
    float stiffness, damping;
    // b2LinearStiffness reads the masses of the two bodies. The ground has mass 0, so the weight's
    // mass of 1 counts alone: the angular frequency is 2π · 1.5 ≈ 9.42, the stiffness its square,
    // about 88.8, and the damping 2 · 0.3 · 9.42 ≈ 5.65.
    b2LinearStiffness(stiffness, damping, 1.5f, 0.3f, weight.GetBody(), GetPhysics2DGroundBody());
    EXPECT_EQ(joint->GetStiffness(), stiffness);
    EXPECT_EQ(joint->GetDamping(), damping);
    EXPECT_GT(stiffness, 0.0f);

    ReferenceWorld reference;
    b2Body* raw = AddRawWeight(reference, b2Vec2(0.0f, -2.0f));
    b2DistanceJointDef def;
    def.bodyA = raw;
    def.bodyB = reference.ground;
    def.length = 2.0f;
    // The maximum has to be the component's finite value, not Box2D's default, for the two joints
    // to be the same. The minimum stays at the default 0, so the spring can be compressed as well
    // as stretched.
    def.maxLength = 10000000.0f;
    b2LinearStiffness(def.stiffness, def.damping, 1.5f, 0.3f, raw, reference.ground);
    reference.world.CreateJoint(&def);

    // At rest the spring would be stretched by 9.81 / 88.8 ≈ 0.11, which puts the weight near y =
    // -2.11. After 40 steps it still swings a little around that point, hence the looser bound of
    // -2.1.
    Step(40);
    reference.Step(40);
    ExpectSamePose(weight, raw);
    // Gravity stretches the spring beyond its rest length.
    EXPECT_LT(weight.GetBody()->GetPosition().y, -2.1f);
}

// Box2D's default maximum length (the largest float) gives NaN poses when neither body can be moved by
// the joint; the spring's maximum is finite.
TEST_F(Joint2DTest, SpringOnAKinematicBodyKeepsAFinitePose)
{
    Rigidbody2D& platform = MakeBody("platform", Vector3f(0.0f, -2.0f, 0.0f));
    // The body is made kinematic before the joint is added, so the joint from AddJoint already
    // links two bodies of zero inverse mass and no Recreate is needed.
    platform.SetIsKinematic(true);
    SpringJoint2D& spring = AddJoint<SpringJoint2D>(platform.GetGameObject());
    ASSERT_NE(spring.GetJoint(), nullptr);
    // Box2D multiplies the gap to the maximum by the step rate. With the largest float this
    // overflows to infinity, and infinity times an effective mass of 0 is NaN; with 10000000 at 50
    // steps per second the product is 5e8 and stays finite.
    EXPECT_EQ(static_cast<b2DistanceJoint*>(spring.GetJoint())->GetMaxLength(), 10000000.0f);
    platform.GetBody()->SetLinearVelocity(b2Vec2(1.0f, 0.0f));
    // A kinematic body ignores gravity and joint impulses, so 50 steps at speed 1 must move it by
    // 1 in x and leave y untouched. A NaN from the solver would fail both checks.
    Step(50);
    EXPECT_NEAR(platform.GetBody()->GetPosition().x, 1.0f, 1e-4f);
    EXPECT_EQ(platform.GetBody()->GetPosition().y, -2.0f);
}

TEST_F(Joint2DTest, SpringOfFrequencyZeroIsRigid)
{
    Rigidbody2D& weight = MakeWeight("weight", Vector3f(0.0f, -2.0f, 0.0f));
    SpringJoint2D& spring = AddJoint<SpringJoint2D>(weight.GetGameObject());
    spring.SetDistance(2.0f);
    // Frequency 0 gives a stiffness of 0, and with an open length range the weight would simply
    // fall. The component therefore sets minimum and maximum to the distance, and the weight stays
    // at -2 against gravity.
    spring.SetFrequency(0.0f);
    spring.Recreate(false);
    auto* joint = static_cast<b2DistanceJoint*>(spring.GetJoint());
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->GetMinLength(), 2.0f);
    EXPECT_EQ(joint->GetMaxLength(), 2.0f);
    EXPECT_EQ(joint->GetStiffness(), 0.0f);
    Step(50);
    EXPECT_NEAR(weight.GetBody()->GetPosition().y, -2.0f, 0.005f);
}

// A pendulum on a hinge whose limits are stored inverted (90, -90): Box2D gets -π/2 … π/2.
TEST_F(Joint2DTest, HingeMatchesABox2DRevoluteJointAndSwapsInvertedLimits)
{
    Rigidbody2D& arm = MakeWeight("arm", Vector3f(1.0f, 0.0f, 0.0f));
    HingeJoint2D& hinge = AddJoint<HingeJoint2D>(arm.GetGameObject());
    // The anchor is in the arm's own frame: the arm sits at (1, 0), so local (-1, 0) puts the
    // pivot on the world origin, which is where the untouched connected anchor lies on the ground.
    hinge.SetAnchor(Vector2f(-1.0f, 0.0f));
    hinge.SetUseLimits(true);
    JointAngleLimit2D limits;
    limits.m_LowerAngle = 90.0f;
    limits.m_UpperAngle = -90.0f;
    hinge.SetLimits(limits);
    hinge.Recreate(false);
    auto* joint = static_cast<b2RevoluteJoint*>(hinge.GetJoint());
    ASSERT_NE(joint, nullptr);
    // The limits are compared exactly, so the expected value is computed with the same float
    // factor the component uses. A value such as b2_pi / 2 could differ in the last bit.
    EXPECT_EQ(joint->GetLowerLimit(), -90.0f * 0.017453292f);
    EXPECT_EQ(joint->GetUpperLimit(), 90.0f * 0.017453292f);
    EXPECT_TRUE(joint->IsLimitEnabled());
    EXPECT_FALSE(joint->IsMotorEnabled());
    EXPECT_EQ(joint->GetReferenceAngle(), 0.0f);

    ReferenceWorld reference;
    b2Body* raw = AddRawWeight(reference, b2Vec2(1.0f, 0.0f));
    b2RevoluteJointDef def;
    def.bodyA = raw;
    def.bodyB = reference.ground;
    def.localAnchorA.Set(-1.0f, 0.0f);
    def.enableLimit = true;
    def.lowerAngle = -90.0f * 0.017453292f;
    def.upperAngle = 90.0f * 0.017453292f;
    reference.world.CreateJoint(&def);

    // The arm starts horizontal and falls: the joint angle (ground minus arm) grows to the limit.
    float largest = 0.0f;
    // Stepping one by one lets the largest angle be recorded; the end pose alone could hide that
    // the arm went past the limit on the way. Without a limit it would swing through the lowest
    // point, π/2 ≈ 1.571, and on. The lower bound 1.5 shows that it got there, the upper bound
    // 1.62 that it was stopped.
    for (int i = 0; i < 100; ++i)
    {
        Step();
        reference.Step();
        largest = std::max(largest, std::fabs(joint->GetJointAngle()));
    }
    ExpectSamePose(arm, raw);
    EXPECT_GT(largest, 1.5f);
    EXPECT_LT(largest, 0.5f * b2_pi + 0.05f);
}

TEST_F(Joint2DTest, HingeMotorAndLimitsInDegrees)
{
    Rigidbody2D& wheel = MakeWeight("wheel", Vector3f::zero(), 0.0f);
    HingeJoint2D& hinge = AddJoint<HingeJoint2D>(wheel.GetGameObject());
    hinge.SetUseMotor(true);
    JointMotor2D motor;
    motor.m_MotorSpeed = 180.0f;
    motor.m_MaximumMotorForce = 500.0f;
    hinge.SetMotor(motor);
    hinge.SetUseLimits(true);
    JointAngleLimit2D limits;
    limits.m_LowerAngle = -45.0f;
    limits.m_UpperAngle = 30.0f;
    hinge.SetLimits(limits);
    hinge.Recreate(false);
    auto* joint = static_cast<b2RevoluteJoint*>(hinge.GetJoint());
    ASSERT_NE(joint, nullptr);
    // The speed is converted from degrees to radians, 180 becoming about 3.14 per second, while
    // the maximum force is handed on unchanged as the torque limit. At that speed the joint covers
    // its 30 degrees in about 1/6 s, so 100 steps leave ample time to settle against the limit.
    EXPECT_EQ(joint->GetMotorSpeed(), 180.0f * 0.017453292f);
    EXPECT_EQ(joint->GetMaxMotorTorque(), 500.0f);
    EXPECT_EQ(joint->GetLowerLimit(), -45.0f * 0.017453292f);
    EXPECT_EQ(joint->GetUpperLimit(), 30.0f * 0.017453292f);
    // The joint angle is the ground's angle minus the wheel's: the motor turns the wheel backwards
    // until the joint reaches its upper limit.
    Step(100);
    EXPECT_NEAR(wheel.GetBody()->GetAngle(), -30.0f * 0.017453292f, 0.02f);
}

// A slider along the own body's local y axis; the body starts turned, so the axis is turned with it.
TEST_F(Joint2DTest, SliderMatchesABox2DPrismaticJointAlongTheOwnBodysAxis)
{
    GameObject& object = MakeObject("slider", Vector3f(0.0f, 1.0f, 0.0f));
    // A rotation about z by an angle takes the sine and cosine of half of it, so -0.25 here means
    // -0.5 rad. It is set before AddBody, so that the body is created in the turned pose.
    object.GetTransform().SetRotation(Quaternionf(0.0f, 0.0f, std::sin(-0.25f), std::cos(-0.25f)));
    Rigidbody2D& body = AddBody(object);
    SliderJoint2D& slider = AddJoint<SliderJoint2D>(object);
    slider.SetAngle(90.0f);
    // The connected anchor is a world point here, as there is no connected body. Placing it where
    // the body starts makes the translation begin at 0.
    slider.SetConnectedAnchor(Vector2f(0.0f, 1.0f));
    slider.SetUseLimits(true);
    JointTranslationLimits2D limits;
    // The limits are stored the wrong way round on purpose: 1 and -2 have to reach Box2D as -2 and
    // 1.
    limits.m_LowerTranslation = 1.0f;
    limits.m_UpperTranslation = -2.0f;
    slider.SetLimits(limits);
    slider.Recreate(false);
    auto* joint = static_cast<b2PrismaticJoint*>(slider.GetJoint());
    ASSERT_NE(joint, nullptr);
    float a = 90.0f * 0.017453292f;
    // The axis is compared with the cosine and sine of the same float angle instead of (0, 1),
    // because the cosine of the rounded 90 degrees is a tiny number and not exactly 0.
    EXPECT_EQ(joint->GetLocalAxisA().x, std::cos(a));
    EXPECT_EQ(joint->GetLocalAxisA().y, std::sin(a));
    EXPECT_EQ(joint->GetLowerLimit(), -2.0f);
    EXPECT_EQ(joint->GetUpperLimit(), 1.0f);
    // The reference angle is the ground's angle minus the body's, 0 - (-0.5) = 0.5. It makes the
    // starting pose count as joint angle 0; with a plain 0 the slider would turn the body upright.
    EXPECT_EQ(joint->GetReferenceAngle(), 0.0f - body.GetBody()->GetAngle());

    ReferenceWorld reference;
    b2Body* raw = AddRawWeight(reference, b2Vec2(0.0f, 1.0f));
    // The angle is copied from the component's body instead of written as -0.5, because the way
    // through a quaternion can change the last bits and the poses are compared exactly.
    raw->SetTransform(b2Vec2(0.0f, 1.0f), body.GetBody()->GetAngle());
    b2PrismaticJointDef def;
    def.bodyA = raw;
    def.bodyB = reference.ground;
    def.localAnchorB.Set(0.0f, 1.0f);
    def.localAxisA.Set(std::cos(a), std::sin(a));
    def.referenceAngle = -raw->GetAngle();
    def.enableLimit = true;
    def.lowerTranslation = -2.0f;
    def.upperTranslation = 1.0f;
    reference.world.CreateJoint(&def);

    Step(100);
    reference.Step(100);
    ExpectSamePose(body, raw);
    // The body slid down its axis (its local y, turned by -0.5 rad in the world) until the
    // translation, measured from the body to the ground's anchor, reached the upper limit 1.
    b2Vec2 moved = body.GetBody()->GetPosition() - b2Vec2(0.0f, 1.0f);
    EXPECT_NEAR(moved.Length(), 1.0f, 0.01f);
    EXPECT_NEAR(moved.x, -std::sin(0.5f), 0.01f);
    EXPECT_NEAR(body.GetBody()->GetAngle(), -0.5f, 1e-4f);
}

TEST_F(Joint2DTest, SliderAlongXHoldsAgainstGravityAlongYFalls)
{
    // The slider locks movement across its axis and leaves movement along it free. At 0 and 180
    // degrees the axis is horizontal and gravity is held off; at 90 the body falls about 0.8 in 20
    // steps, well past the bound of -0.3.
    const struct
    {
        float angle;
        bool falls;
    } cases[] = {{0.0f, false}, {90.0f, true}, {180.0f, false}};
    for (const auto& c : cases)
    {
        Rigidbody2D& body = MakeWeight("slider", Vector3f::zero());
        SliderJoint2D& slider = AddJoint<SliderJoint2D>(body.GetGameObject());
        slider.SetAngle(c.angle);
        slider.Recreate(false);
        Step(20);
        EXPECT_NEAR(body.GetBody()->GetPosition().x, 0.0f, 1e-4f) << c.angle;
        if (c.falls)
            EXPECT_LT(body.GetBody()->GetPosition().y, -0.3f) << c.angle;
        else
            EXPECT_NEAR(body.GetBody()->GetPosition().y, 0.0f, 1e-3f) << c.angle;
        // Each case removes its object with the joint on it, so that the next one starts with an
        // empty scene at the same place.
        DestroyObjectImmediateChecked(&body.GetGameObject(), true);
    }
}

// The slider's translational motor speed goes through the degree factor as stored: 57.29578 gives
// 1 unit per second.
TEST_F(Joint2DTest, SliderMotorSpeedTakesTheDegreeFactor)
{
    Rigidbody2D& body = MakeWeight("slider", Vector3f::zero(), 0.0f);
    SliderJoint2D& slider = AddJoint<SliderJoint2D>(body.GetGameObject());
    slider.SetUseMotor(true);
    JointMotor2D motor;
    motor.m_MotorSpeed = 57.29578f;
    motor.m_MaximumMotorForce = 1000.0f;
    slider.SetMotor(motor);
    slider.Recreate(false);
    auto* joint = static_cast<b2PrismaticJoint*>(slider.GetJoint());
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->GetMotorSpeed(), 57.29578f * 0.017453292f);
    EXPECT_EQ(joint->GetMaxMotorForce(), 1000.0f);
    Step(50);
    // The joint's translation is measured from the ground's anchor in the body's frame: the body moves
    // back along -x at 1 unit per second.
    EXPECT_NEAR(body.GetBody()->GetPosition().x, -1.0f, 0.01f);
}

// A chassis held by a kinematic body and a wheel hanging on its suspension along the chassis's local y.
TEST_F(Joint2DTest, WheelMatchesABox2DWheelJointWithLinearStiffness)
{
    Rigidbody2D& chassis = MakeBody("chassis");
    // A kinematic chassis stays put whatever the suspension does to it, so the wheel's movement
    // can be predicted from the wheel's own mass.
    chassis.SetIsKinematic(true);
    Rigidbody2D& wheel = MakeWeight("wheel", Vector3f(0.0f, -1.0f, 0.0f));
    WheelJoint2D& joint2D = AddJoint<WheelJoint2D>(chassis.GetGameObject());
    joint2D.SetAnchor(Vector2f(0.0f, -1.0f));
    joint2D.SetConnectedRigidBody(&wheel);
    joint2D.SetUseMotor(true);
    JointMotor2D motor;
    motor.m_MotorSpeed = 90.0f;
    // The maximum force is left at its default, which the check further down expects to arrive as
    // a torque limit of 10000. The suspension is likewise untouched: 90 degrees, frequency 2 and
    // damping ratio 0.7.
    joint2D.SetMotor(motor);
    joint2D.Recreate(false);
    auto* joint = static_cast<b2WheelJoint*>(joint2D.GetJoint());
    ASSERT_NE(joint, nullptr);
    // The suspension angle is converted by a different formula from the motor speed, through a
    // fraction of a full turn. The two can round differently, so the test repeats the formula to
    // allow exact comparison.
    float a = 90.0f / 360.0f * 2.0f * 3.1415927f;
    EXPECT_EQ(joint->GetLocalAxisA().x, std::cos(a));
    EXPECT_EQ(joint->GetLocalAxisA().y, std::sin(a));
    EXPECT_EQ(joint->GetMotorSpeed(), 90.0f * 0.017453292f);
    EXPECT_EQ(joint->GetMaxMotorTorque(), 10000.0f);
    float stiffness, damping;
    // The kinematic chassis has mass 0, so the wheel's mass of 1 decides: (2π · 2)² ≈ 157.9. The
    // sag checked below is then 9.81 / 157.9 ≈ 0.062, and the wheel comes to rest near y = -1.062.
    b2LinearStiffness(stiffness, damping, 2.0f, 0.7f, chassis.GetBody(), wheel.GetBody());
    EXPECT_EQ(joint->GetStiffness(), stiffness);
    EXPECT_EQ(joint->GetDamping(), damping);

    ReferenceWorld reference;
    b2Body* rawChassis = AddRawWeight(reference, b2Vec2(0.0f, 0.0f), 1.0f, b2_kinematicBody);
    b2Body* rawWheel = AddRawWeight(reference, b2Vec2(0.0f, -1.0f));
    b2WheelJointDef def;
    def.bodyA = rawChassis;
    def.bodyB = rawWheel;
    def.localAnchorA.Set(0.0f, -1.0f);
    def.localAxisA.Set(std::cos(a), std::sin(a));
    def.enableMotor = true;
    def.motorSpeed = 90.0f * 0.017453292f;
    def.maxMotorTorque = 10000.0f;
    b2LinearStiffness(def.stiffness, def.damping, 2.0f, 0.7f, rawChassis, rawWheel);
    reference.world.CreateJoint(&def);

    Step(100);
    reference.Step(100);
    ExpectSamePose(wheel, rawWheel);
    // The wheel sags by m·g / k along the axis and spins with the motor.
    EXPECT_NEAR(wheel.GetBody()->GetPosition().y, -1.0f - 9.81f / stiffness, 0.005f);
    EXPECT_NEAR(wheel.GetBody()->GetPosition().x, 0.0f, 1e-6f);
    // The wheel is body B here, so it turns in the motor's positive direction. In the hinge test
    // the moving body is A and turns the opposite way.
    EXPECT_NEAR(wheel.GetBody()->GetAngularVelocity(), 90.0f * 0.017453292f, 1e-3f);
}

TEST_F(Joint2DTest, WheelWithoutAConnectedBodyMakesNothingQuietly)
{
    Rigidbody2D& body = MakeBody("car");
    // The capture starts before AddJoint, so the attempt made on adding the component has to be
    // silent as well as the explicit one. Unlike the other kinds, a wheel joint does not fall back
    // to the ground body.
    ScopedLogCapture capture;
    WheelJoint2D& wheel = AddJoint<WheelJoint2D>(body.GetGameObject());
    wheel.Recreate(false);
    EXPECT_EQ(wheel.GetJoint(), nullptr);
    EXPECT_EQ(JointCount(), 0);
    EXPECT_EQ(capture.Count(), 0u) << capture.All();
}

// Creation rules ----------------------------------------------------------------------------------------

TEST_F(Joint2DTest, AnchorsAreScaledByTheLossyScaleOfTheirObjects)
{
    GameObject& parent = MakeObject("parent");
    Rigidbody2D& own = MakeBody("own", Vector3f::zero(), &parent.GetTransform());
    // The scale sits on the parent, so the test fails if just the object's local scale of 1 is
    // used. The own anchor (1, 0.5) becomes (2, 1); on the other object the scale (3, -1) turns
    // (1, 1) into (3, -1), so the sign of a mirrored axis is kept.
    parent.GetTransform().SetLocalScale(Vector3f(2.0f, 2.0f, 1.0f));
    Rigidbody2D& other = MakeBody("other", Vector3f(5.0f, 0.0f, 0.0f));
    other.GetGameObject().GetTransform().SetLocalScale(Vector3f(3.0f, -1.0f, 1.0f));
    HingeJoint2D& hinge = AddJoint<HingeJoint2D>(own.GetGameObject());
    hinge.SetAnchor(Vector2f(1.0f, 0.5f));
    hinge.SetConnectedAnchor(Vector2f(1.0f, 1.0f));
    hinge.SetConnectedRigidBody(&other);
    hinge.Recreate(true);
    auto* joint = static_cast<b2RevoluteJoint*>(hinge.GetJoint());
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->GetLocalAnchorA().x, 2.0f);
    EXPECT_EQ(joint->GetLocalAnchorA().y, 1.0f);
    EXPECT_EQ(joint->GetLocalAnchorB().x, 3.0f);
    EXPECT_EQ(joint->GetLocalAnchorB().y, -1.0f);
    EXPECT_EQ(joint->GetBodyA(), own.GetBody());
    EXPECT_EQ(joint->GetBodyB(), other.GetBody());
    // The Box2D joint carries a pointer to its component as user data, which leads back from a
    // joint found in the world to the object that owns it.
    EXPECT_EQ(Box2DAdapter::GetUserData<Joint2D>(*joint), &hinge);
}

TEST_F(Joint2DTest, WithoutAConnectedBodyTheConnectedAnchorIsAWorldPointOnTheGround)
{
    // Position and scale of the object are chosen so that an anchor wrongly treated as local would
    // end up elsewhere: (3, 4) must arrive as it is, neither multiplied by 5 nor shifted by 4.
    GameObject& object = MakeObject("own", Vector3f(4.0f, 0.0f, 0.0f));
    object.GetTransform().SetLocalScale(Vector3f(5.0f, 5.0f, 1.0f));
    AddBody(object);
    DistanceJoint2D& joint2D = AddJoint<DistanceJoint2D>(object);
    joint2D.SetConnectedAnchor(Vector2f(3.0f, 4.0f));
    joint2D.SetCollideConnected(true);
    joint2D.Recreate(false);
    ASSERT_NE(joint2D.GetJoint(), nullptr);
    EXPECT_EQ(joint2D.GetJoint()->GetBodyB(), GetPhysics2DGroundBody());
    EXPECT_EQ(joint2D.GetJoint()->GetAnchorB().x, 3.0f);
    EXPECT_EQ(joint2D.GetJoint()->GetAnchorB().y, 4.0f);
    EXPECT_TRUE(joint2D.GetJoint()->GetCollideConnected());
}

TEST_F(Joint2DTest, SelfConnectionWarnsOncePerAttemptAndMakesNothing)
{
    Rigidbody2D& body = MakeBody("self");
    HingeJoint2D& hinge = AddJoint<HingeJoint2D>(body.GetGameObject());
    hinge.SetConnectedRigidBody(&body);
    // The capture starts after the connection is set, so it counts the two Recreate calls alone.
    // The first also removes the ground joint that AddJoint had made, which is why the count drops
    // to 0.
    ScopedLogCapture capture;
    hinge.Recreate(false);
    EXPECT_EQ(hinge.GetJoint(), nullptr);
    EXPECT_EQ(JointCount(), 0);
    EXPECT_EQ(LoggedMessages(capture),
              std::vector<std::string>{"Cannot create 2D joint on 'self' as it connects to itself."});
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(capture.Entries()[0].level, GetConsoleLevelForMode(kLogWarning));
    hinge.Recreate(false);
    EXPECT_EQ(capture.Count(), 2u);
}

// Mended: a joint on an object without a Rigidbody2D makes nothing and says why. Adding a joint adds the
// body it requires; a forced removal (or stored data without one) leaves the joint without.
TEST_F(Joint2DTest, JointWithoutItsOwnRigidbodyWarnsNamingTheObject)
{
    GameObject& object = MakeObject("lonely");
    DistanceJoint2D& joint2D = AddJoint<DistanceJoint2D>(object);
    ASSERT_NE(joint2D.GetJoint(), nullptr);
    // With its body destroyed the joint is gone too, and the component must report null instead of
    // keeping a pointer to freed memory.
    DestroyObjectImmediateChecked(object.FindComponentExactClass(ClassID::Rigidbody2D), true);
    EXPECT_EQ(joint2D.GetJoint(), nullptr);
    ScopedLogCapture capture;
    joint2D.Recreate(false);
    EXPECT_EQ(joint2D.GetJoint(), nullptr);
    EXPECT_EQ(JointCount(), 0);
    EXPECT_EQ(LoggedMessages(capture),
              std::vector<std::string>{
                  "Cannot create 2D joint on 'lonely' as its game object has no Rigidbody2D."});
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(capture.Entries()[0].level, GetConsoleLevelForMode(kLogWarning));

    // A body added later is used at the next creation.
    AddBody(object);
    // The component looks up its body again on each creation, so the new Rigidbody2D is found and
    // no second warning is logged.
    joint2D.Recreate(false);
    EXPECT_NE(joint2D.GetJoint(), nullptr);
    EXPECT_EQ(capture.Count(), 1u);
}

TEST_F(Joint2DTest, InactiveConnectedBodyMakesNoJointUntilTheNextRecreation)
{
    Rigidbody2D& own = MakeBody("own");
    Rigidbody2D& other = MakeBody("other", Vector3f(2.0f, 0.0f, 0.0f));
    other.GetGameObject().SetActive(false);
    HingeJoint2D& hinge = AddJoint<HingeJoint2D>(own.GetGameObject());
    ScopedLogCapture capture;
    hinge.SetConnectedRigidBody(&other);
    hinge.Recreate(false);
    EXPECT_EQ(hinge.GetJoint(), nullptr);
    other.GetGameObject().SetActive(true);
    // Activating the connected object does not by itself bring the joint back. The component has
    // to be told to re-create, or it stays without a joint and without a message.
    EXPECT_EQ(hinge.GetJoint(), nullptr);
    EXPECT_EQ(capture.Count(), 0u) << capture.All();
    hinge.Recreate(false);
    ASSERT_NE(hinge.GetJoint(), nullptr);
    EXPECT_EQ(hinge.GetJoint()->GetBodyB(), other.GetBody());

    // The connected body going away takes the joint with it; the component forgets it.
    other.GetGameObject().SetActive(false);
    EXPECT_EQ(hinge.GetJoint(), nullptr);
    EXPECT_EQ(JointCount(), 0);
}

// Stored fields changed under a live joint reach it after a plain OnAfterLoad (0) or one for the
// animation system's writes (16).
TEST_F(Joint2DTest, AfterLoadRecreatesForPlainCallsAndAnimationWrites)
{
    Rigidbody2D& body = MakeBody("body");
    DistanceJoint2D& joint2D = AddJoint<DistanceJoint2D>(body.GetGameObject());
    // Bit 16 triggers the re-creation even when combined with others, and so does a mode of 0; 1,
    // 4 and 8 alone do not. The stored distance runs 2, 3, 4, 5, 6, 7 through the cases, while the
    // joint's length should read 2, 3, 3, 3, 6, 6.
    const struct
    {
        int mode;
        bool recreated;
    } cases[] = {{0, true}, {16, true}, {4, false}, {8, false}, {16 | 4, true}, {1, false}};
    float inJoint = 1.0f;
    float stored = 1.0f;
    for (const auto& c : cases)
    {
        stored += 1.0f;
        joint2D.SetDistance(stored);
        joint2D.OnAfterLoad(c.mode);
        if (c.recreated)
            inJoint = stored;
        ASSERT_NE(joint2D.GetJoint(), nullptr);
        EXPECT_EQ(static_cast<b2DistanceJoint*>(joint2D.GetJoint())->GetLength(), inJoint) << c.mode;
    }
    EXPECT_EQ(JointCount(), 1);
}

TEST_F(Joint2DTest, CreationWakesBothBodies)
{
    Rigidbody2D& own = MakeBody("own");
    Rigidbody2D& other = MakeBody("other", Vector3f(2.0f, 0.0f, 0.0f));
    DistanceJoint2D& joint2D = AddJoint<DistanceJoint2D>(own.GetGameObject());
    joint2D.SetConnectedRigidBody(&other);
    // Box2D's CreateJoint leaves sleeping bodies asleep, and a joint between two sleeping bodies
    // would not act until something else woke them. The wake-up therefore has to come from the
    // creation code on this side.
    own.GetBody()->SetAwake(false);
    other.GetBody()->SetAwake(false);
    joint2D.Recreate(false);
    ASSERT_NE(joint2D.GetJoint(), nullptr);
    EXPECT_TRUE(own.GetBody()->IsAwake());
    EXPECT_TRUE(other.GetBody()->IsAwake());
}

TEST_F(Joint2DTest, DisablingDeactivatingAndDestroyingRemoveTheJoint)
{
    Rigidbody2D& own = MakeBody("own");
    DistanceJoint2D& joint2D = AddJoint<DistanceJoint2D>(own.GetGameObject());
    ASSERT_NE(joint2D.GetJoint(), nullptr);
    joint2D.SetEnabled(false);
    EXPECT_EQ(joint2D.GetJoint(), nullptr);
    EXPECT_EQ(JointCount(), 0);
    // Recreate respects the enabled state: on a disabled component it makes nothing, and the joint
    // returns when the component is enabled again.
    joint2D.Recreate(false);
    EXPECT_EQ(joint2D.GetJoint(), nullptr);
    joint2D.SetEnabled(true);
    EXPECT_NE(joint2D.GetJoint(), nullptr);
    own.GetGameObject().SetActive(false);
    EXPECT_EQ(JointCount(), 0);
    own.GetGameObject().SetActive(true);
    EXPECT_EQ(JointCount(), 1);
    DestroyObjectImmediateChecked(&joint2D, true);
    EXPECT_EQ(JointCount(), 0);

    // The own body destroyed first: the joint component forgets the joint Box2D removes with it.
    DistanceJoint2D& second = AddJoint<DistanceJoint2D>(own.GetGameObject());
    ASSERT_EQ(JointCount(), 1);
    // Box2D destroys the joints attached to a body along with it. The component outlives its body
    // here, so its pointer must be cleared at that moment, or a later release would touch a freed
    // joint.
    DestroyObjectImmediateChecked(&own, true);
    EXPECT_EQ(second.GetJoint(), nullptr);
    EXPECT_EQ(JointCount(), 0);
}

// Reference angle: kept over re-creations, measured afresh after a body went for good.
TEST_F(Joint2DTest, HingeKeepsItsFirstReferenceAngleUntilABodyIsDestroyed)
{
    Rigidbody2D& own = MakeBody("own");
    own.SetGravityScale(0.0f);
    GameObject& otherObject = MakeObject("other", Vector3f(2.0f, 0.0f, 0.0f));
    otherObject.GetTransform().SetRotation(Quaternionf(0.0f, 0.0f, std::sin(0.25f), std::cos(0.25f)));
    Rigidbody2D& other = AddBody(otherObject);
    other.SetGravityScale(0.0f);
    HingeJoint2D& hinge = AddJoint<HingeJoint2D>(own.GetGameObject());
    // Made at once on the ground; connected elsewhere, the angle is measured afresh.
    hinge.SetConnectedRigidBody(&other);
    // The argument true drops the reference angle of 0 saved for the first joint on the ground.
    // The new one is the connected body's angle minus the own, 0.5 - 0.
    hinge.Recreate(true);
    // Fetches the joint anew at each call, because the re-creations below replace it and a stored
    // pointer would be stale.
    auto reference = [&]() { return static_cast<b2RevoluteJoint*>(hinge.GetJoint())->GetReferenceAngle(); };
    ASSERT_NE(hinge.GetJoint(), nullptr);
    EXPECT_NEAR(reference(), 0.5f, 1e-6f);
    float first = reference();

    // Turning the connected body by script re-creates the joint; the angle stays.
    otherObject.GetTransform().SetRotation(Quaternionf(0.0f, 0.0f, std::sin(0.5f), std::cos(0.5f)));
    ASSERT_NE(hinge.GetJoint(), nullptr);
    EXPECT_EQ(reference(), first);
    // SetAnchor re-creates a live joint at once. Deactivating and reactivating the object does so
    // as well, and both must keep the saved angle, although the connected body now stands at 1 rad
    // instead of 0.5.
    hinge.SetAnchor(Vector2f(0.5f, 0.0f));
    EXPECT_EQ(reference(), first);
    own.GetGameObject().SetActive(false);
    own.GetGameObject().SetActive(true);
    ASSERT_NE(hinge.GetJoint(), nullptr);
    EXPECT_EQ(reference(), first);

    // A discarding destruction (the connected body's component destroyed) forgets it.
    DestroyObjectImmediateChecked(&other, true);
    EXPECT_EQ(hinge.GetJoint(), nullptr);
    EXPECT_FALSE(hinge.GetSavedReferenceAngle().isSet);
    // Turns the own body to 0.2 rad while no joint exists. The next creation falls back to the
    // ground and measures 0 - 0.2 = -0.2, which shows that the old 0.5 is really gone.
    own.GetGameObject().GetTransform().SetRotation(Quaternionf(0.0f, 0.0f, std::sin(0.1f), std::cos(0.1f)));
    hinge.Recreate(false);
    ASSERT_NE(hinge.GetJoint(), nullptr);
    EXPECT_EQ(hinge.GetJoint()->GetBodyB(), GetPhysics2DGroundBody());
    EXPECT_NEAR(reference(), -0.2f, 1e-6f);
}

TEST_F(Joint2DTest, SliderReferenceAngleIsKeptAndDiscardedLikeTheHinges)
{
    Rigidbody2D& own = MakeBody("own");
    SliderJoint2D& slider = AddJoint<SliderJoint2D>(own.GetGameObject());
    ASSERT_NE(slider.GetJoint(), nullptr);
    own.GetGameObject().GetTransform().SetRotation(Quaternionf(0.0f, 0.0f, std::sin(0.3f), std::cos(0.3f)));
    ASSERT_NE(slider.GetJoint(), nullptr);
    EXPECT_EQ(static_cast<b2PrismaticJoint*>(slider.GetJoint())->GetReferenceAngle(), 0.0f);
    // The same discarding destruction, asked for directly. After the body was turned to 0.6 rad
    // the kept angle was still 0; now it is measured again as 0 - 0.6.
    slider.DestroyJoint(true);
    slider.Recreate(false);
    EXPECT_NEAR(static_cast<b2PrismaticJoint*>(slider.GetJoint())->GetReferenceAngle(), -0.6f, 1e-6f);
}

// Guards against Box2D's assertions ------------------------------------------------------------------------

// Re-creation requested from a contact callback, while the world is locked inside its step.
class RecreatingListener : public b2ContactListener
{
public:
    void BeginContact(b2Contact*) override
    {
        // Acts on the first contact and then clears the pointer, so further contacts in the step
        // do nothing. The test also reads the cleared pointer as proof that the callback ran.
        if (joint == nullptr)
            return;
        // SetAnchor would normally replace the joint at once. Box2D forbids creating and
        // destroying joints while it is stepping, so the request has to wait, and the old joint
        // must still be there on the next line.
        joint->SetAnchor(Vector2f(0.0f, 0.25f));
        jointInStep = joint->GetJoint();
        rawJoint = Box2DAdapter::CreateJoint(*GetPhysics2DWorld(), rawDef, 0);
        joint = nullptr;
    }

    DistanceJoint2D* joint = nullptr;
    b2Joint* jointInStep = nullptr;
    b2DistanceJointDef rawDef;
    // Starts as a value that is not null and is never dereferenced, so that a null found later
    // proves that CreateJoint was called and refused.
    b2Joint* rawJoint = reinterpret_cast<b2Joint*>(1);
};

TEST_F(Joint2DTest, RecreationInsideAStepFollowsTheStep)
{
    // The contact with the floor is what triggers the callback. Joined bodies do not collide by
    // default, and the rope ends on the ground body that carries the floor, so the test has to
    // allow collisions between the two.
    AddGroundFloor();
    Rigidbody2D& box = MakeBody("box", Vector3f(0.0f, 0.52f, 0.0f));
    AttachBox(box, 0.5f, 0.5f, 1.0f);
    DistanceJoint2D& joint2D = AddJoint<DistanceJoint2D>(box.GetGameObject());
    joint2D.SetDistance(4.0f);
    joint2D.SetMaxDistanceOnly(true);
    // The floor is on the ground body at the rope's other end.
    joint2D.SetCollideConnected(true);
    joint2D.Recreate(false);
    ASSERT_NE(joint2D.GetJoint(), nullptr);

    RecreatingListener listener;
    listener.joint = &joint2D;
    // Both bodies are valid, so the lock is the one thing that can make the adapter refuse this
    // definition.
    listener.rawDef.bodyA = box.GetBody();
    listener.rawDef.bodyB = GetPhysics2DGroundBody();
    GetPhysics2DWorld()->SetContactListener(&listener);
    ScopedLogCapture capture;
    Step();
    // The listener is a local object and the world keeps a plain pointer to it, so it is detached
    // before the function ends.
    GetPhysics2DWorld()->SetContactListener(nullptr);

    ASSERT_EQ(listener.joint, nullptr);
    EXPECT_NE(listener.jointInStep, nullptr);
    EXPECT_EQ(listener.rawJoint, nullptr);
    ASSERT_NE(joint2D.GetJoint(), nullptr);
    // The anchor set during the step has arrived and the count is still 1, so the old joint was
    // freed when the new one was made. The single logged message comes from the raw request: the
    // component's own request is postponed without a warning.
    EXPECT_EQ(static_cast<b2DistanceJoint*>(joint2D.GetJoint())->GetLocalAnchorA().y, 0.25f);
    EXPECT_EQ(JointCount(), 1);
    EXPECT_EQ(LoggedMessages(capture),
              std::vector<std::string>{"2D joint cannot be created while the physics world is stepping."});
}

// A jointed body's game object deactivated from a contact callback: the joint and then the body go
// after the step.
class DeactivatingListener : public b2ContactListener
{
public:
    void BeginContact(b2Contact*) override
    {
        if (target == nullptr)
            return;
        // Disabling the joint component first puts its joint up for release, and deactivating the
        // body's object then does the same for that joint again. The second request must not lead
        // to a second destruction.
        if (disableFirst != nullptr)
            disableFirst->SetEnabled(false);
        target->SetActive(false);
        target = nullptr;
        jointCountInStep = GetPhysics2DWorld()->GetJointCount();
    }

    GameObject* target = nullptr;
    Behaviour* disableFirst = nullptr;
    // Starts at -1, a count the world cannot return, so a callback that did not run is not
    // mistaken for one that found no joints.
    int jointCountInStep = -1;
};

void Joint2DTest::ExpectJointedBodyDeactivatedInsideAStep(bool disableFirst)
{
    AddGroundFloor();
    Rigidbody2D& box = MakeBody("box", Vector3f(0.0f, 0.52f, 0.0f));
    AttachBox(box, 0.5f, 0.5f, 1.0f);
    Rigidbody2D& other = MakeBody("other", Vector3f(3.0f, 5.0f, 0.0f));
    HingeJoint2D& hinge = AddJoint<HingeJoint2D>(other.GetGameObject());
    // The joint belongs to the other object and the box is just its connected body, so the
    // deactivation reaches the joint through Box2D's body and not through the component's own
    // object.
    hinge.SetConnectedRigidBody(&box);
    hinge.Recreate(true);
    ASSERT_NE(hinge.GetJoint(), nullptr);

    DeactivatingListener listener;
    listener.target = &box.GetGameObject();
    listener.disableFirst = disableFirst ? &hinge : nullptr;
    GetPhysics2DWorld()->SetContactListener(&listener);
    ScopedLogCapture capture;
    Step();
    GetPhysics2DWorld()->SetContactListener(nullptr);

    ASSERT_EQ(listener.target, nullptr);
    // Inside the callback the joint is still in the world, as it cannot be removed under the lock.
    // After the step both joint and box body are gone, and the two bodies left are the ground and
    // the other one.
    EXPECT_EQ(listener.jointCountInStep, 1);
    EXPECT_EQ(hinge.GetJoint(), nullptr);
    EXPECT_EQ(box.GetBody(), nullptr);
    EXPECT_EQ(JointCount(), 0);
    EXPECT_EQ(GetPhysics2DWorld()->GetBodyCount(), 2);
    EXPECT_EQ(capture.Count(), 0u) << capture.All();
    // A further step would run into any reference to the freed joint or body that was left in the
    // world.
    Step();
}

TEST_F(Joint2DTest, JointedBodyDeactivatedInsideAStepGoesAfterTheStep)
{
    ExpectJointedBodyDeactivatedInsideAStep(false);
}

// The joint component lets go of its joint first, in the same step: the joint is freed once.
TEST_F(Joint2DTest, JointReleasedTwiceInsideAStepIsFreedOnce)
{
    ExpectJointedBodyDeactivatedInsideAStep(true);
}

// Box2D asserts lower <= upper when it makes a prismatic joint (the process ended with status 134).
TEST_F(Joint2DTest, InvertedLimitsReachingCreateJointAreSwapped)
{
    Rigidbody2D& body = MakeBody("body");
    // The definition goes straight to the adapter, past the component that already swaps its
    // stored limits, so this checks the adapter's own guard.
    b2PrismaticJointDef prismatic;
    prismatic.bodyA = body.GetBody();
    prismatic.bodyB = GetPhysics2DGroundBody();
    prismatic.enableLimit = true;
    prismatic.lowerTranslation = 1.0f;
    prismatic.upperTranslation = -1.0f;
    auto* slider =
        static_cast<b2PrismaticJoint*>(Box2DAdapter::CreateJoint(*GetPhysics2DWorld(), prismatic, 0));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetLowerLimit(), -1.0f);
    EXPECT_EQ(slider->GetUpperLimit(), 1.0f);

    b2RevoluteJointDef revolute;
    revolute.bodyA = body.GetBody();
    revolute.bodyB = GetPhysics2DGroundBody();
    // The limits are swapped even though enableLimit is left off here, so the order holds whatever
    // the flag says.
    revolute.lowerAngle = 2.0f;
    revolute.upperAngle = -2.0f;
    auto* hinge = static_cast<b2RevoluteJoint*>(Box2DAdapter::CreateJoint(*GetPhysics2DWorld(), revolute, 0));
    ASSERT_NE(hinge, nullptr);
    EXPECT_EQ(hinge->GetLowerLimit(), -2.0f);
    EXPECT_EQ(hinge->GetUpperLimit(), 2.0f);

    ScopedLogCapture capture;
    // The second body keeps its default of null. The adapter must turn the definition down with a
    // message, because Box2D would use the pointer without a check.
    b2DistanceJointDef oneBody;
    oneBody.bodyA = body.GetBody();
    EXPECT_EQ(Box2DAdapter::CreateJoint(*GetPhysics2DWorld(), oneBody, 0), nullptr);
    EXPECT_EQ(LoggedMessages(capture),
              std::vector<std::string>{"2D joint needs two bodies; the joint is not created."});
    Step();
}

TEST_F(Joint2DTest, NonFiniteJointValuesMakeNoJoint)
{
    Rigidbody2D& body = MakeBody("body");
    HingeJoint2D& hinge = AddJoint<HingeJoint2D>(body.GetGameObject());
    ASSERT_NE(hinge.GetJoint(), nullptr);
    ScopedLogCapture capture;
    // Setting the anchor on a live joint re-creates it at once, so this line causes the first
    // message and leaves the component without a joint.
    hinge.SetAnchor(Vector2f(NAN, 0.0f));
    EXPECT_EQ(hinge.GetJoint(), nullptr);
    hinge.SetAnchor(Vector2f(0.0f, 0.0f));
    hinge.SetUseLimits(true);
    JointAngleLimit2D limits;
    // The not-a-number now sits in a limit instead of the anchor, so the check must cover more
    // than the anchors. Setting the limits and re-creating add a single message between them,
    // which makes two in all.
    limits.m_LowerAngle = NAN;
    hinge.SetLimits(limits);
    hinge.Recreate(false);
    EXPECT_EQ(hinge.GetJoint(), nullptr);
    EXPECT_EQ(JointCount(), 0);
    EXPECT_EQ(LoggedMessages(capture),
              (std::vector<std::string>{"2D joint values are not finite; the joint is not created.",
                                        "2D joint values are not finite; the joint is not created."}));
    // The stored-form check makes the values usable again.
    hinge.CheckConsistency();
    hinge.Recreate(false);
    EXPECT_NE(hinge.GetJoint(), nullptr);
    Step();
}
} // namespace
