// The joints: their kit descriptions in the kit's recording mode (frames, limits, break values, refused
// numbers, actors), their stored forms, and real Bullet at 60 steps per second (a limited hinge, a
// breaking fixed joint, the car's spring-hung wheel).

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Platform/PhysicsKit/Joints.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/PhysicsReports.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/SpringJoint.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

using namespace physicstest;

namespace
{

// The reference points into the live kit joint, so the joint must exist when this is called. Fetch
// it again after a call that may make the kit joint anew, such as SetConnectedBody with another
// actor.
const PhysicsKit::JointDesc& KitDesc(const Kavra::Joint& joint)
{
    return joint.GetKitJoint()->Common();
}

// The kit calls and descriptions of joints, in the kit's recording mode.
class JointRecordingTest : public ::testing::Test
{
protected:
    // Recording is switched on before the engine starts and off after it has stopped, so one
    // engine runs in a single mode from start to end.
    void SetUp() override
    {
        SetPhysicsKitRecordingForTests(true);
        manager = StartPhysicsEngine();
    }
    void TearDown() override
    {
        StopPhysicsEngine();
        SetPhysicsKitRecordingForTests(false);
    }
    // Picks the recorded calls that contain the given text, in call order. It reads everything
    // recorded since the last ClearRecordedCalls, so a test that counts calls clears the list
    // first.
    static std::vector<std::string> Matching(const std::string& part)
    {
        std::vector<std::string> lines;
        // The text up to and including the first dot is cut, which leaves the call alone, as in
        // "CreateJoint(revolute)". A line without a dot is kept whole, since npos + 1 wraps to 0.
        for (const std::string& line : GetPhysicsSDK()->GetRecordedCalls())
            if (line.find(part) != std::string::npos)
                lines.push_back(line.substr(line.find('.') + 1));
        return lines;
    }
    // Body A at (1, 2, 3) turned 90 degrees about y, body B at (0, 5, 0) turned 90 degrees about x.
    void MakeBodies()
    {
        // Turned this way, A's local x points along world (0, 0, -1), its local z along world (1,
        // 0, 0), and its y stays up. With B turned about another axis, a vector left in the wrong
        // body's space gives visibly different numbers.
        a = &MakeBody("A", Vector3f(1.0f, 2.0f, 3.0f));
        a->GetGameObject().GetTransform().SetLocalEulerAngles(Vector3f(0.0f, 90.0f, 0.0f));
        b = &MakeBody("B", Vector3f(0.0f, 5.0f, 0.0f));
        b->GetGameObject().GetTransform().SetLocalEulerAngles(Vector3f(90.0f, 0.0f, 0.0f));
    }
    Transform& TA() { return a->GetGameObject().GetTransform(); }
    Transform& TB() { return b->GetGameObject().GetTransform(); }

    PhysicsManager* manager = nullptr;
    // Neither body is owned here. A test that destroys one must not use its pointer afterwards.
    Rigidbody* a = nullptr;
    Rigidbody* b = nullptr;
};

TEST_F(JointRecordingTest, NewHingeIsUnlimitedUnbreakableWithItsAnchorOnBothSides)
{
    MakeBodies();
    // Making the bodies may record calls of its own, so the list starts empty just before the
    // joint is added.
    GetPhysicsSDK()->ClearRecordedCalls();
    Kavra::HingeJoint& hinge = Add<Kavra::HingeJoint>(a->GetGameObject());
    // Comparing with the whole list also shows that adding the component made one kit joint and
    // not several.
    EXPECT_EQ(Matching("CreateJoint("), std::vector<std::string>{"CreateJoint(revolute)"});
    ASSERT_NE(hinge.GetKitJoint(), nullptr);
    EXPECT_EQ(hinge.GetAnchor(), Vector3f(0.0f, 0.0f, 0.0f)); // no renderer: the origin
    EXPECT_EQ(hinge.GetAxis(), Vector3f(1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(hinge.GetAutoConfigureConnectedAnchor());
    const auto& desc = hinge.GetKitJoint()->IsRevoluteJoint()->GetDesc();
    // The break values default to infinity in the component, and the kit receives the largest
    // float in its place.
    EXPECT_EQ(desc.maxForce, kLargest);
    EXPECT_EQ(desc.maxTorque, kLargest);
    EXPECT_EQ(desc.flags, 0u);
    EXPECT_EQ(desc.userData, &hinge);
    EXPECT_EQ(desc.jointFlags & PhysicsKit::kJointCollisionEnabled, 0u);
    EXPECT_EQ(desc.actor[0], a->GetActor());
    // A null second actor stands for the world, so that side's local frame is given directly in
    // world coordinates.
    EXPECT_EQ(desc.actor[1], nullptr);
    // The world side holds the world anchor, which auto-configuration wrote into the connected anchor.
    EXPECT_EQ(hinge.GetConnectedAnchor(), Vector3f(1.0f, 2.0f, 3.0f));
    // The local anchor is A's origin, so its world position is A's own position, (1, 2, 3).
    ExpectVec(V(desc.localAnchor[1]), Vector3f(1.0f, 2.0f, 3.0f));
    ExpectVec(V(desc.localAnchor[0]), Vector3f(0.0f, 0.0f, 0.0f));
    // The world axis is A's x axis turned about y: (0, 0, -1).
    ExpectVec(V(desc.localAxis[1]), Vector3f(0.0f, 0.0f, -1.0f));
    ExpectVec(V(desc.localAxis[0]), Vector3f(1.0f, 0.0f, 0.0f));
}

TEST_F(JointRecordingTest, FramesOfBothBodiesMeetInWorldSpaceRotatedNotScaled)
{
    MakeBodies();
    TA().SetLocalScale(Vector3f(2.0f, 3.0f, 4.0f));
    Kavra::HingeJoint& hinge = Add<Kavra::HingeJoint>(a->GetGameObject());
    hinge.SetAnchor(Vector3f(0.0f, 1.0f, 0.0f));
    // The axis is given with length 2, while the check below compares with the unit direction, so
    // its length must not reach the kit frame. In world space A's z becomes (1, 0, 0).
    hinge.SetAxis(Vector3f(0.0f, 0.0f, 2.0f));
    hinge.SetConnectedBody(b);
    const PhysicsKit::JointDesc& desc = KitDesc(hinge);
    ASSERT_EQ(desc.actor[1], b->GetActor());
    // Both results describe the same joint frame, once read through A's side and once through B's.
    // They have to agree in anchor, axis and normal, or the solver would start with an error to
    // pull out.
    const WorldFrame own = SideInWorld(desc, 0, &TA());
    const WorldFrame other = SideInWorld(desc, 1, &TB());
    // The anchor is the scaled local point; the offset to it is only rotated into A's frame.
    const Vector3f worldAnchor = TA().TransformPoint(Vector3f(0.0f, 1.0f, 0.0f));
    // Scaling turns (0, 1, 0) into (0, 3, 0), the turn about y leaves that unchanged, and adding
    // A's position gives (1, 5, 3).
    ExpectVec(worldAnchor, Vector3f(1.0f, 5.0f, 3.0f));
    ExpectVec(own.anchor, worldAnchor);
    ExpectVec(other.anchor, worldAnchor);
    ExpectVec(own.axis, TA().TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)));
    ExpectVec(other.axis, own.axis);
    ExpectVec(other.normal, own.normal);
    // The normal has to be perpendicular to the axis, because the two together fix the joint's
    // rotation frame.
    EXPECT_NEAR(Dot(own.axis, own.normal), 0.0f, 1e-6f);
    // The connected anchor follows in B's space.
    ExpectVec(TB().TransformPoint(hinge.GetConnectedAnchor()), worldAnchor);
}

TEST_F(JointRecordingTest, AnchorAxisAndAutoConfigurationChangesRefreshOnlyTheirParts)
{
    MakeBodies();
    Kavra::HingeJoint& hinge = Add<Kavra::HingeJoint>(a->GetGameObject());
    hinge.SetAnchor(Vector3f(0.0f, 1.0f, 0.0f));
    hinge.SetConnectedBody(b);
    PhysicsKit::Joint* kit = hinge.GetKitJoint();
    ASSERT_NE(kit, nullptr);
    // A copy is taken, not a reference, because the setters below change the same kit joint in
    // place and a reference would show the new values on both sides of the comparison.
    const PhysicsKit::RevoluteJointDesc before = kit->IsRevoluteJoint()->GetDesc();

    // Only the anchor: the normal (axis x anchor) would change, yet the axes stay as they were.
    GetPhysicsSDK()->ClearRecordedCalls();
    // With the axis at (1, 0, 0), axis x anchor would go from (0, 0, 1) to (0, -1, 0). An update
    // that rebuilt the whole frame would therefore show up in the normals.
    hinge.SetAnchor(Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(hinge.GetKitJoint(), kit);
    EXPECT_TRUE(Matching("CreateJoint(").empty());
    PhysicsKit::RevoluteJointDesc after = kit->IsRevoluteJoint()->GetDesc();
    for (int side = 0; side < 2; ++side)
    {
        EXPECT_EQ(after.localAxis[side], before.localAxis[side]) << side;
        EXPECT_EQ(after.localNormal[side], before.localNormal[side]) << side;
    }
    // Local z is world x for A, so the new anchor lies at (1, 2, 3) + (1, 0, 0) = (2, 2, 3). Both
    // sides must reach this point, so the connected side is refreshed along with A's.
    const Vector3f newAnchor = TA().TransformPoint(Vector3f(0.0f, 0.0f, 1.0f));
    ExpectVec(SideInWorld(after, 0, &TA()).anchor, newAnchor);
    ExpectVec(SideInWorld(after, 1, &TB()).anchor, newAnchor);

    // Only the axis: the anchors stay.
    hinge.SetAxis(Vector3f(0.0f, 1.0f, 0.0f));
    const PhysicsKit::RevoluteJointDesc turned = kit->IsRevoluteJoint()->GetDesc();
    // The anchors are compared exactly and not within a tolerance, since an axis change must leave
    // them untouched and not merely compute them again.
    for (int side = 0; side < 2; ++side)
        EXPECT_EQ(turned.localAnchor[side], after.localAnchor[side]) << side;
    ExpectVec(SideInWorld(turned, 0, &TA()).axis, TA().TransformDirection(Vector3f(0.0f, 1.0f, 0.0f)));

    // B moves and turns; the live joint keeps its frames until auto-configuration is toggled.
    TB().SetPosition(Vector3f(0.0f, 6.0f, 1.0f));
    TB().SetLocalEulerAngles(Vector3f(0.0f, 0.0f, 90.0f));
    EXPECT_EQ(kit->IsRevoluteJoint()->GetDesc().localAnchor[1], turned.localAnchor[1]);
    // The stored value was worked out for B's old pose. Kept as it is, it names another world
    // point once B has moved.
    const Vector3f storedConnected = hinge.GetConnectedAnchor();
    // Switching the option refreshes the live joint even though its stored anchor does not change,
    // and this is where B's new pose is first taken in.
    hinge.SetAutoConfigureConnectedAnchor(false);
    const PhysicsKit::RevoluteJointDesc off = kit->IsRevoluteJoint()->GetDesc();
    // Off: the stored connected anchor is kept in B's (new) space, the axes follow B's turn.
    EXPECT_EQ(hinge.GetConnectedAnchor(), storedConnected);
    ExpectVec(SideInWorld(off, 1, &TB()).anchor, TB().TransformPoint(storedConnected));
    ExpectVec(SideInWorld(off, 1, &TB()).axis, SideInWorld(off, 0, &TA()).axis);
    EXPECT_NE(off.localAxis[1], turned.localAxis[1]);
    // Switched on again, the connected anchor is derived once more from A's side. A has not moved,
    // so the world point is the same newAnchor as before.
    hinge.SetAutoConfigureConnectedAnchor(true);
    const PhysicsKit::RevoluteJointDesc on = kit->IsRevoluteJoint()->GetDesc();
    ExpectVec(SideInWorld(on, 1, &TB()).anchor, newAnchor);
    EXPECT_NE(on.localAnchor[1], off.localAnchor[1]);
    // The pointer is the same through all these changes, so each was made on the existing kit
    // joint and not by making a new one.
    EXPECT_EQ(hinge.GetKitJoint(), kit);
}

TEST_F(JointRecordingTest, ConnectedBodyLeftInactiveGivesAWorldJointAtTheNextCreate)
{
    MakeBodies();
    Kavra::FixedJoint& fixed = Add<Kavra::FixedJoint>(a->GetGameObject());
    fixed.SetConnectedBody(b);
    ASSERT_EQ(KitDesc(fixed).actor[1], b->GetActor());
    // The world anchor is taken while the joint still links both bodies, to compare with the
    // world-side frame after the joint has been made again.
    const Vector3f worldAnchor = TA().TransformPoint(fixed.GetAnchor());

    b->GetGameObject().Deactivate();
    GetPhysicsSDK()->ClearRecordedCalls();
    // The same body is passed again on purpose: the setter still reads the body's present state,
    // finds it inactive, and swaps the two-body joint for a new one to the world.
    fixed.SetConnectedBody(b);
    EXPECT_EQ(Matching("ReleaseJoint(").size(), 1u);
    EXPECT_EQ(Matching("CreateJoint("), std::vector<std::string>{"CreateJoint(D6)"});
    ASSERT_NE(fixed.GetKitJoint(), nullptr);
    const auto& desc = fixed.GetKitJoint()->IsD6Joint()->GetDesc();
    EXPECT_EQ(desc.actor[0], a->GetActor());
    EXPECT_EQ(desc.actor[1], nullptr);
    ExpectVec(V(desc.localAnchor[1]), worldAnchor);
    // A fixed joint is a D6 joint with its motions locked. One linear and one angular motion stand
    // for the rest here.
    EXPECT_EQ(desc.xMotion, uint32_t(PhysicsKit::kD6MotionLocked));
    EXPECT_EQ(desc.twistMotion, uint32_t(PhysicsKit::kD6MotionLocked));

    // Back to an active body: joined to it again.
    b->GetGameObject().Activate();
    fixed.SetConnectedBody(b);
    EXPECT_EQ(KitDesc(fixed).actor[1], b->GetActor());
    // Null is the world.
    fixed.SetConnectedBody(nullptr);
    EXPECT_EQ(KitDesc(fixed).actor[1], nullptr);
}

TEST_F(JointRecordingTest, BreakValuesCollisionAndTheJointsLifeCycle)
{
    MakeBodies();
    Kavra::FixedJoint& fixed = Add<Kavra::FixedJoint>(a->GetGameObject());
    fixed.SetBreakForce(100.0f);
    fixed.SetBreakTorque(50.0f);
    EXPECT_EQ(KitDesc(fixed).maxForce, 100.0f);
    EXPECT_EQ(KitDesc(fixed).maxTorque, 50.0f);
    // Infinity is a valid break force meaning unbreakable, and reaches the kit as the largest
    // float. This sets it apart from NaN, which is refused.
    fixed.SetBreakForce(INFINITY);
    EXPECT_EQ(KitDesc(fixed).maxForce, kLargest);
    fixed.SetEnableCollision(true);
    EXPECT_TRUE(fixed.GetEnableCollision());
    // KitDesc is called afresh for each check, so the checks hold whether a setter updates the kit
    // joint or makes a new one.
    EXPECT_NE(KitDesc(fixed).jointFlags & PhysicsKit::kJointCollisionEnabled, 0u);
    fixed.SetEnableCollision(false);
    EXPECT_EQ(KitDesc(fixed).jointFlags & PhysicsKit::kJointCollisionEnabled, 0u);

    // Deactivation and destruction release the kit joint; activation makes it again.
    GetPhysicsSDK()->ClearRecordedCalls();
    a->GetGameObject().Deactivate();
    EXPECT_EQ(fixed.GetKitJoint(), nullptr);
    EXPECT_EQ(Matching("ReleaseJoint(").size(), 1u);
    a->GetGameObject().Activate();
    ASSERT_NE(fixed.GetKitJoint(), nullptr);
    // The new kit joint takes its break torque from the component's field, so values set before a
    // deactivation outlive the kit joint they were first given to.
    EXPECT_EQ(KitDesc(fixed).maxTorque, 50.0f);
    GetPhysicsSDK()->ClearRecordedCalls();
    DestroyObjectImmediateChecked(&fixed, false);
    // The count guards against both a leaked kit joint and one released twice. The empty scene
    // below confirms it from the scene's side.
    EXPECT_EQ(Matching("ReleaseJoint(").size(), 1u);
    EXPECT_EQ(GetPhysicsScene()->GetNbJoints(), 0u);
}

TEST_F(JointRecordingTest, HingeLimitsAreClampedSwappedAndConverted)
{
    MakeBodies();
    Kavra::HingeJoint& hinge = Add<Kavra::HingeJoint>(a->GetGameObject());
    const struct
    {
        const char* what;
        // Each end holds its angle, bounce and hardness in that order, the minimum first and then
        // the maximum.
        JointLimits limits;
        // One error is expected for each end outside -360 to 360, so a row can log none, one or
        // two.
        size_t errors;
        // These are the values the kit should end up with, after clamping and ordering. Example:
        // 500 and -500 clamp to 360 and -360 and then swap, each taking its own bounce along,
        // which gives low -360 with 0.4 and high 360 with 0.3.
        float low, lowBounce, high, highBounce; // degrees
    } rows[] = {
        {"in order", {-30.0f, 0.1f, 0.0f, 45.0f, 0.2f, 0.0f}, 0, -30.0f, 0.1f, 45.0f, 0.2f},
        {"swapped with their bounces", {30.0f, 0.1f, 0.0f, -30.0f, 0.2f, 0.0f}, 0, -30.0f, 0.2f, 30.0f, 0.1f},
        {"min -400", {-400.0f, 0.0f, 0.0f, 10.0f, 0.0f, 0.0f}, 1, -360.0f, 0.0f, 10.0f, 0.0f},
        {"both out, swapped", {500.0f, 0.3f, 0.0f, -500.0f, 0.4f, 0.0f}, 2, -360.0f, 0.4f, 360.0f, 0.3f},
        {"infinite", {-INFINITY, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, 1, -360.0f, 0.0f, 0.0f, 0.0f},
    };
    // Limits are enabled before the rows run, so each SetLimits is seen in a kit joint whose limit
    // flag is set.
    hinge.SetUseLimits(true);
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        ScopedLogCapture capture;
        hinge.SetLimits(row.limits);
        // This builds a list of row.errors copies of the message, which is empty for the rows that
        // are in range.
        const std::vector<std::string> expected(
            row.errors,
            "Joint limits for hinge joint out of bounds. Limits need to be between -360 and 360 degrees.");
        EXPECT_EQ(LoggedMessages(capture), expected);
        ASSERT_NE(hinge.GetKitJoint(), nullptr);
        const auto& desc = hinge.GetKitJoint()->IsRevoluteJoint()->GetDesc();
        // The comparison is exact, so the conversion must multiply and divide in the same order as
        // here; another order can round the last bit differently. For example, -30 degrees gives
        // about -0.5236.
        EXPECT_EQ(desc.limit.low.value, row.low / 360.0f * 2.0f * kPi);
        EXPECT_EQ(desc.limit.low.restitution, row.lowBounce);
        EXPECT_EQ(desc.limit.high.value, row.high / 360.0f * 2.0f * kPi);
        EXPECT_EQ(desc.limit.high.restitution, row.highBounce);
        EXPECT_EQ(desc.flags, uint32_t(PhysicsKit::kRevoluteLimitEnabled));
        // The stored values stay as given.
        EXPECT_EQ(hinge.GetLimits(), row.limits);
    }
    // Motor and spring in radians, with their flags.
    hinge.SetMotor(JointMotor{90.0f, 5.0f, 1});
    hinge.SetSpring(JointSpring{10.0f, 1.0f, 45.0f});
    hinge.SetUseMotor(true);
    hinge.SetUseSpring(true);
    // Turning the limits off must clear their flag and leave the motor and spring flags set, which
    // the exact comparison of flags below checks. The 90 degree target becomes about 1.5708
    // radians.
    hinge.SetUseLimits(false);
    const auto& desc = hinge.GetKitJoint()->IsRevoluteJoint()->GetDesc();
    EXPECT_EQ(desc.flags, uint32_t(PhysicsKit::kRevoluteMotorEnabled | PhysicsKit::kRevoluteSpringEnabled));
    EXPECT_EQ(desc.motor.velTarget, 90.0f / 360.0f * 2.0f * kPi);
    EXPECT_EQ(desc.motor.maxForce, 5.0f);
    EXPECT_EQ(desc.motor.freeSpin, 1u);
    EXPECT_EQ(desc.spring.spring, 10.0f);
    EXPECT_EQ(desc.spring.damper, 1.0f);
    EXPECT_EQ(desc.spring.targetValue, 45.0f / 360.0f * 2.0f * kPi);
}

// NaN and infinite numbers never reach the solver: the kit reports them and keeps what it had.
TEST_F(JointRecordingTest, RefusedNumbersKeepThePreviousKitJointOrMakeNone)
{
    MakeBodies();
    Kavra::HingeJoint& hinge = Add<Kavra::HingeJoint>(a->GetGameObject());
    hinge.SetConnectedBody(b);
    // This joint sits on B and is connected to the world. It takes no part in the table and is
    // used after it for the spring's own numbers.
    Kavra::SpringJoint& spring = Add<Kavra::SpringJoint>(b->GetGameObject());
    const float nan = NAN;
    const struct
    {
        const char* what;
        std::function<void()> change;
        // The rows share one hinge, so each undo puts back a finite value before the next row
        // takes its own starting copy.
        std::function<void()> undo;
    } rows[] = {
        {"NaN anchor", [&] { hinge.SetAnchor(Vector3f(nan, 0.0f, 0.0f)); },
         [&] { hinge.SetAnchor(Vector3f(0.0f, 0.0f, 0.0f)); }},
        {"infinite axis", [&] { hinge.SetAxis(Vector3f(INFINITY, 0.0f, 0.0f)); },
         [&] { hinge.SetAxis(Vector3f(1.0f, 0.0f, 0.0f)); }},
        {"NaN connected anchor",
         [&]
         {
             // The connected anchor is set by hand here, so auto-configuration has to be off
             // first, or the value would be derived from A's side. The switch itself must log
             // nothing, since the row allows one message.
             hinge.SetAutoConfigureConnectedAnchor(false);
             hinge.SetConnectedAnchor(Vector3f(0.0f, nan, 0.0f));
         },
         [&] { hinge.SetAutoConfigureConnectedAnchor(true); }},
        {"NaN limit",
         [&]
         {
             hinge.SetUseLimits(true);
             // Limits have to be in use for the NaN to be handed to the kit. They stay enabled for
             // the later rows, and the undo only puts the zero limits back.
             hinge.SetLimits(JointLimits{nan, 0, 0, 10, 0, 0});
         },
         [&] { hinge.SetLimits(JointLimits{}); }},
        {"NaN motor",
         [&] {
             hinge.SetMotor(JointMotor{nan, 1.0f, 0});
         },
         [&] { hinge.SetMotor(JointMotor{}); }},
        {"NaN break force", [&] { hinge.SetBreakForce(nan); }, [&] { hinge.SetBreakForce(INFINITY); }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        PhysicsKit::Joint* kit = hinge.GetKitJoint();
        ASSERT_NE(kit, nullptr);
        // A copy again: the kit joint should still be the same object afterwards, so a reference
        // would compare the description with itself.
        const PhysicsKit::RevoluteJointDesc before = kit->IsRevoluteJoint()->GetDesc();
        ScopedLogCapture capture;
        row.change();
        // One refusal gives one message. It is counted before undo runs, so nothing logged by undo
        // can change the result.
        EXPECT_EQ(capture.Count(), 1u) << capture.All();
        // A refused number must neither release the kit joint nor replace it; the body goes on
        // with the last good description.
        EXPECT_EQ(hinge.GetKitJoint(), kit);
        const PhysicsKit::RevoluteJointDesc& after = kit->IsRevoluteJoint()->GetDesc();
        for (int side = 0; side < 2; ++side)
        {
            EXPECT_EQ(after.localAnchor[side], before.localAnchor[side]);
            EXPECT_EQ(after.localAxis[side], before.localAxis[side]);
        }
        EXPECT_EQ(after.limit.low.value, before.limit.low.value);
        EXPECT_EQ(after.motor.velTarget, before.motor.velTarget);
        EXPECT_EQ(after.maxForce, before.maxForce);
        row.undo();
    }

    // The spring's own numbers.
    PhysicsKit::Joint* kit = spring.GetKitJoint();
    ASSERT_NE(kit, nullptr);
    {
        ScopedLogCapture capture;
        spring.SetSpring(nan);
        spring.SetDamper(-INFINITY);
        EXPECT_EQ(capture.Count(), 2u) << capture.All();
    }
    // 2 and 0.2 are the values a new spring joint starts with, so neither refused number replaced
    // them.
    EXPECT_EQ(kit->IsDistanceJoint()->GetDesc().spring.spring, 2.0f);
    EXPECT_EQ(kit->IsDistanceJoint()->GetDesc().spring.damper, 0.2f);

    // A refused anchor is never stored, so the kit joint made anew for another actor is made.
    const Vector3f anchor = hinge.GetAnchor();
    {
        ScopedLogCapture capture;
        hinge.SetAnchor(Vector3f(nan, 0.0f, 0.0f));
        EXPECT_EQ(capture.Count(), 1u) << capture.All();
    }
    // If the NaN had been stored, the joint made anew below would read it from the field and be
    // refused, leaving the hinge with no kit joint.
    EXPECT_EQ(hinge.GetAnchor(), anchor);
    ScopedLogCapture capture;
    hinge.SetConnectedBody(nullptr); // another actor: the kit joint is made anew
    EXPECT_NE(hinge.GetKitJoint(), nullptr);
    EXPECT_EQ(capture.Count(), 0u) << capture.All();
}

TEST_F(JointRecordingTest, ConnectionsToTheOwnBodyAndJointsWithoutABody)
{
    MakeBodies();
    Kavra::HingeJoint& hinge = Add<Kavra::HingeJoint>(a->GetGameObject());
    {
        // The same body on both sides is refused by the kit.
        ScopedLogCapture capture;
        hinge.SetConnectedBody(a);
        // The earlier world joint is gone too: the change of actor releases it before the kit
        // refuses the new one, so the hinge is left with none.
        EXPECT_EQ(hinge.GetKitJoint(), nullptr);
        EXPECT_EQ(capture.Count(), 1u);
    }
    // CheckConsistency clears a connection to the joint's own body and leaves one to another body
    // alone, which the next lines show with B.
    hinge.CheckConsistency();
    EXPECT_TRUE(hinge.GetConnectedBody().IsNull());
    hinge.SetConnectedBody(b);
    hinge.CheckConsistency();
    EXPECT_EQ(hinge.GetConnectedBody(), PPtr<Rigidbody>(b));

    // A joint made on a game object without a body holds nothing, and says nothing.
    GameObject& bare = MakeObject("bare");
    // The component is made and attached by hand, so the steps that adding it to a game object
    // would run are called one by one here.
    auto* loose = static_cast<Kavra::SpringJoint*>(
        Object::CreateByClassID(Kavra::SpringJoint::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    loose->Reset();
    bare.AttachComponent(*loose);
    ScopedLogCapture capture;
    GetPhysicsSDK()->ClearRecordedCalls();
    loose->OnAfterLoad(4);
    // Even with a valid connected body there is nothing on the joint's own side to attach, so no
    // kit call is made and nothing is logged.
    loose->SetConnectedBody(b);
    EXPECT_EQ(loose->GetKitJoint(), nullptr);
    EXPECT_TRUE(Matching("CreateJoint(").empty());
    EXPECT_EQ(capture.Count(), 0u);

    // A connected body destroyed under the joint: the next Create joins the world.
    hinge.SetConnectedBody(b);
    DestroyObjectImmediateChecked(&b->GetGameObject(), false);
    // The pointer dangles once the game object is gone, so it is cleared at once.
    b = nullptr;
    // The value is set after B is gone, and must turn up in the kit joint that the next line makes
    // for the world.
    hinge.SetBreakTorque(1.0f);
    hinge.SetUseLimits(true); // runs Create
    ASSERT_NE(hinge.GetKitJoint(), nullptr);
    EXPECT_EQ(KitDesc(hinge).actor[1], nullptr);
    EXPECT_EQ(KitDesc(hinge).maxTorque, 1.0f);
}

TEST_F(JointRecordingTest, SpringJointDistancesSpringAndFrames)
{
    MakeBodies();
    Kavra::SpringJoint& spring = Add<Kavra::SpringJoint>(a->GetGameObject());
    EXPECT_EQ(spring.GetMinDistance(), 0.0f);
    EXPECT_EQ(spring.GetMaxDistance(), 0.5f);
    EXPECT_EQ(spring.GetSpring(), 2.0f);
    EXPECT_EQ(spring.GetDamper(), 0.2f);
    ASSERT_NE(spring.GetKitJoint(), nullptr);
    EXPECT_EQ(Matching("CreateJoint("), std::vector<std::string>{"CreateJoint(distance)"});
    // The pointer stays usable while setters update the joint in place. It has to be fetched again
    // after a change of actor or a deactivation, as is done below.
    const auto* kit = spring.GetKitJoint()->IsDistanceJoint();
    EXPECT_EQ(kit->GetDesc().flags, 7u);
    EXPECT_EQ(kit->GetDesc().jointFlags, uint32_t(PhysicsKit::kJointVisualization));
    EXPECT_EQ(kit->GetDesc().maxForce, kLargest);

    spring.SetMaxDistance(0.2f);
    // The minimum of 0.3 is now above the maximum of 0.2. The kit gets them in order, 0.2 and 0.3,
    // so it is not handed an empty range.
    spring.SetMinDistance(0.3f);
    EXPECT_EQ(kit->GetDesc().minDistance, 0.2f);
    EXPECT_EQ(kit->GetDesc().maxDistance, 0.3f);
    spring.SetSpring(5000.0f);
    spring.SetDamper(100.0f);
    EXPECT_EQ(kit->GetDesc().spring.spring, 5000.0f);
    EXPECT_EQ(kit->GetDesc().spring.damper, 100.0f);
    spring.SetEnableCollision(true);
    EXPECT_NE(kit->GetDesc().jointFlags & PhysicsKit::kJointCollisionEnabled, 0u);

    // Frame updates keep the spring values; a re-creation overwrites them from the fields.
    spring.SetAnchor(Vector3f(0.0f, -1.0f, 0.0f));
    EXPECT_EQ(kit->GetDesc().spring.spring, 5000.0f);
    EXPECT_EQ(kit->GetDesc().minDistance, 0.2f);
    ExpectVec(SideInWorld(kit->GetDesc(), 0, &TA()).anchor, TA().TransformPoint(Vector3f(0.0f, -1.0f, 0.0f)));
    spring.SetConnectedBody(b);
    // Connecting another actor made a new kit joint, so the old pointer must not be used past this
    // point.
    kit = spring.GetKitJoint()->IsDistanceJoint();
    EXPECT_EQ(kit->GetDesc().spring.spring, 5000.0f);
    EXPECT_EQ(kit->GetDesc().flags, 7u);

    // Values set while no kit joint exists are used when it is made.
    a->GetGameObject().Deactivate();
    EXPECT_EQ(spring.GetKitJoint(), nullptr);
    spring.SetSpring(123.0f);
    // The stored minimum is still 0.3 from above, so the new kit joint gets 0.05 and 0.3, ordered
    // at creation just as in the setters.
    spring.SetMaxDistance(0.05f);
    a->GetGameObject().Activate();
    ASSERT_NE(spring.GetKitJoint(), nullptr);
    kit = spring.GetKitJoint()->IsDistanceJoint();
    EXPECT_EQ(kit->GetDesc().spring.spring, 123.0f);
    EXPECT_EQ(kit->GetDesc().minDistance, 0.05f);
    EXPECT_EQ(kit->GetDesc().maxDistance, 0.3f);
}

TEST_F(JointRecordingTest, StoredFormsInOrder)
{
    MakeBodies();
    Kavra::HingeJoint& hinge = Add<Kavra::HingeJoint>(a->GetGameObject());
    Kavra::FixedJoint& fixed = Add<Kavra::FixedJoint>(a->GetGameObject());
    Kavra::SpringJoint& spring = Add<Kavra::SpringJoint>(a->GetGameObject());
    // Lists the names of an object's direct children in the order they are stored. Data already
    // saved depends on that order, so a field moved or renamed in a joint fails here.
    const auto children = [](Object& object)
    {
        TypeTreeNode root;
        GenerateTypeTree(object, root, kTransferNone);
        std::vector<std::string> names;
        for (const auto& child : root.m_Children)
            names.push_back(child.m_Name.c_str());
        return names;
    };
    // The hinge and the spring joint share this head. The fixed joint stores just the first two
    // entries, having no anchor or axis of its own to save.
    const std::vector<std::string> head = {
        "m_GameObject",     "m_ConnectedBody", "m_Anchor", "m_Axis", "m_AutoConfigureConnectedAnchor",
        "m_ConnectedAnchor"};
    const std::vector<std::string> tail = {"m_BreakForce", "m_BreakTorque", "m_EnableCollision"};
    std::vector<std::string> hingeNames = head;
    for (const char* name : {"m_UseSpring", "m_Spring", "m_UseMotor", "m_Motor", "m_UseLimits", "m_Limits"})
        hingeNames.push_back(name);
    hingeNames.insert(hingeNames.end(), tail.begin(), tail.end());
    EXPECT_EQ(children(hinge), hingeNames);
    std::vector<std::string> springNames = head;
    for (const char* name : {"m_Spring", "m_Damper", "m_MinDistance", "m_MaxDistance"})
        springNames.push_back(name);
    springNames.insert(springNames.end(), tail.begin(), tail.end());
    EXPECT_EQ(children(spring), springNames);
    std::vector<std::string> fixedNames = {"m_GameObject", "m_ConnectedBody"};
    fixedNames.insert(fixedNames.end(), tail.begin(), tail.end());
    EXPECT_EQ(children(fixed), fixedNames);
    TypeTreeNode limitsRoot;
    GenerateTypeTree(hinge, limitsRoot, kTransferNone);
    const TypeTreeNode* limits = FindTypeTreeNodeByPath(limitsRoot, "m_Limits");
    ASSERT_NE(limits, nullptr);
    std::vector<std::string> limitNames;
    for (const auto& child : limits->m_Children)
        limitNames.push_back(child.m_Name.c_str());
    // Both angles come before both bounces, unlike the order of the struct in memory, and the
    // hardness values are not stored at all.
    EXPECT_EQ(limitNames, (std::vector<std::string>{"min", "max", "minBounce", "maxBounce"}));

    // Sizes: head 56 (8 + 8 + 12 + 12 + 4 + 12), tail 9.
    EXPECT_EQ(objectmodeltest::WriteStoredForm(hinge).size(), 56u + 16u + 16u + 20u + 9u);
    EXPECT_EQ(objectmodeltest::WriteStoredForm(fixed).size(), 8u + 8u + 9u);
    EXPECT_EQ(objectmodeltest::WriteStoredForm(spring).size(), 56u + 16u + 9u);

    // A round trip keeps every stored value (not the hardness values).
    hinge.SetConnectedBody(b);
    hinge.SetLimits(JointLimits{-20.0f, 0.1f, 0.7f, 40.0f, 0.2f, 0.8f});
    hinge.SetMotor(JointMotor{15.0f, 3.0f, 1});
    hinge.SetUseMotor(true);
    hinge.SetBreakForce(250.0f);
    hinge.SetEnableCollision(true);
    const std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(hinge);
    auto* copy = static_cast<Kavra::HingeJoint*>(
        Object::CreateByClassID(Kavra::HingeJoint::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // The reader returns how many bytes it used. Using all of them shows that reading and writing
    // agree on the layout.
    EXPECT_EQ(objectmodeltest::ReadStoredForm(*copy, bytes), bytes.size());
    EXPECT_EQ(copy->GetConnectedBody(), PPtr<Rigidbody>(b));
    // The hardness values 0.7 and 0.8 come back as 0, because they were not part of the stored
    // form.
    EXPECT_EQ(copy->GetLimits(), (JointLimits{-20.0f, 0.1f, 0.0f, 40.0f, 0.2f, 0.0f}));
    EXPECT_EQ(copy->GetMotor(), (JointMotor{15.0f, 3.0f, 1}));
    EXPECT_TRUE(copy->GetUseMotor());
    EXPECT_EQ(copy->GetBreakForce(), 250.0f);
    // The hinge's break torque was left at its default, so this also shows that infinity survives
    // being stored.
    EXPECT_EQ(copy->GetBreakTorque(), INFINITY);
    EXPECT_TRUE(copy->GetEnableCollision());
    EXPECT_EQ(copy->GetAnchor(), hinge.GetAnchor());
    EXPECT_EQ(copy->GetConnectedAnchor(), hinge.GetConnectedAnchor());
    DestroySingleObject(copy);
}

TEST_F(JointRecordingTest, TheBreakHandlerIsInstalledAndForgetsTheKitJoint)
{
    MakeBodies();
    Kavra::FixedJoint& fixed = Add<Kavra::FixedJoint>(a->GetGameObject());
    ASSERT_NE(GetJointBreakHandler(), nullptr);
    PhysicsKit::Joint* kit = fixed.GetKitJoint();
    ASSERT_NE(kit, nullptr);
    // The handler makes the component drop its pointer without releasing the kit joint. Were it to
    // release the joint as well, the release below would be a second one.
    GetJointBreakHandler()(fixed);
    EXPECT_EQ(fixed.GetKitJoint(), nullptr);
    GetPhysicsScene()->ReleaseJoint(*kit); // the kit's own release after a break
    // Any other object is left alone.
    GetJointBreakHandler()(*a);
}

// Real Bullet at 60 steps per second through the manager's fixed step.
class JointWorldTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        // The recorder class is registered while the engine starts, so that its message handler is
        // in place before a test adds the component.
        manager = StartPhysicsEngine(&RegisterRecorder);
        GetTimeManager().SetFixedDeltaTime(1.0f / 60.0f);
        // The list is static and outlives a single test, so breaks heard by an earlier test must
        // be dropped.
        s_Heard.clear();
    }
    static void Step(int steps)
    {
        for (int i = 0; i < steps; ++i)
            GetPhysicsManager()->FixedUpdate();
    }
    static BoxCollider& AddBox(GameObject& gameObject, const Vector3f& size)
    {
        EngineString error;
        auto* box =
            static_cast<BoxCollider*>(AddComponent(gameObject, BoxCollider::kClassID, nullptr, &error));
        EXPECT_NE(box, nullptr) << error.c_str();
        // The size is the full edge length. A box of (2, 0.2, 0.2) matches the half sizes (1, 0.1,
        // 0.1) given to the reference scene at the end.
        box->SetSize(size);
        return *box;
    }

    // Writes what "OnJointBreak" brings; may destroy a component of its choice.
    class BreakRecorder : public Component
    {
    public:
        using Super = Component;
        // The recorder borrows an existing class ID to register itself under, so that ID cannot
        // serve another class in these tests.
        static constexpr int kClassID = ClassID::Pipeline;
        int GetClassID() const override { return kClassID; }
        static void RegisterClass() { RegisterObjectClass<BreakRecorder>(); }
        static void InitializeClass()
        {
            GameObject::RegisterMessageHandler(
                kClassID, EngineMessages::kOnJointBreak,
                [](Object* receiver, int, MessageData& data)
                {
                    auto& recorder = *static_cast<BreakRecorder*>(receiver);
                    // The message carries the force that broke the joint, as a float.
                    s_Heard.push_back(data.GetFloat());
                    if (recorder.destroyOnBreak != nullptr)
                    {
                        // Immediate destruction is allowed just for this one call and then
                        // forbidden again, so the remaining reports are delivered with the ban in
                        // force. The joint may thus vanish while its own break is still being
                        // reported.
                        SetDisableImmediateDestruction(false);
                        DestroyObjectImmediateChecked(recorder.destroyOnBreak, false);
                        SetDisableImmediateDestruction(true);
                    }
                },
                EngineMessages::kOnJointBreak.parameterClassID);
        }
        BreakRecorder(MemoryLabel label, ObjectCreateMode mode) : Component(label, mode) {}
        // Not owned; null means record only. The pointer is not cleared after the destruction, so
        // a second break message would use it again.
        Object* destroyOnBreak = nullptr;
    };
    static void RegisterRecorder()
    {
        RegisterClassCallbacks(BreakRecorder::kClassID, &BreakRecorder::RegisterClass,
                               &BreakRecorder::InitializeClass, nullptr, nullptr);
    }
    static inline std::vector<float> s_Heard;
};

// The bar's angle about z in degrees: its x axis measured from +x.
float BarAngle(const Transform& bar)
{
    const Vector3f x = bar.TransformDirection(Vector3f(1.0f, 0.0f, 0.0f));
    // A bar turned down by 30 degrees has its x axis at about (0.866, -0.5), which gives -30. The
    // result lies between -180 and 180, so a bar swinging past straight left would jump to
    // positive angles.
    return std::atan2(x.y, x.x) * 180.0f / kPi;
}

TEST_F(JointWorldTest, ALimitedHingeStopsAFallingBar)
{
    // Two bars 2 m long hinged to the world at their left ends about z; one limited to +-30 degrees.
    Kavra::HingeJoint* hinges[2];
    Rigidbody* bars[2];
    for (int i = 0; i < 2; ++i)
    {
        // The bars lie 5 m apart in z and are 0.2 m thick, so they cannot touch and each swings on
        // its own.
        bars[i] = &MakeBody(i == 0 ? "limited" : "free", Vector3f(1.0f, 0.0f, 5.0f * float(i)));
        AddBox(bars[i]->GetGameObject(), Vector3f(2.0f, 0.2f, 0.2f));
        hinges[i] = &Add<Kavra::HingeJoint>(bars[i]->GetGameObject());
        hinges[i]->SetAnchor(Vector3f(-1.0f, 0.0f, 0.0f));
        hinges[i]->SetAxis(Vector3f(0.0f, 0.0f, 1.0f));
    }
    hinges[0]->SetLimits(JointLimits{-30.0f, 0.0f, 0.0f, 30.0f, 0.0f, 0.0f});
    hinges[0]->SetUseLimits(true);
    // The lowest angle over the whole run is kept, since the free bar swings back up and its final
    // angle alone would not tell how far it fell.
    float lowestLimited = 0.0f;
    float lowestFree = 0.0f;
    // 180 steps are 3 seconds, enough for the limited bar to settle on its stop.
    for (int step = 0; step < 180; ++step)
    {
        Step(1);
        lowestLimited = std::min(lowestLimited, BarAngle(bars[0]->GetGameObject().GetTransform()));
        lowestFree = std::min(lowestFree, BarAngle(bars[1]->GetGameObject().GetTransform()));
    }
    // The free bar is the control: it passes -80 degrees, so gravity and the hinge axis would
    // carry the other bar beyond its limit too.
    EXPECT_LT(lowestFree, -80.0f);
    // A few degrees of overshoot are allowed at the moment of impact, because the solver corrects
    // a limit over several steps.
    EXPECT_GT(lowestLimited, -33.0f);
    EXPECT_NEAR(BarAngle(bars[0]->GetGameObject().GetTransform()), -30.0f, 2.0f);
    // The pivot stays at the world anchor.
    const Vector3f pivot =
        bars[0]->GetGameObject().GetTransform().TransformPoint(Vector3f(-1.0f, 0.0f, 0.0f));
    ExpectVec(pivot, Vector3f(0.0f, 0.0f, 0.0f), 0.02f);
}

TEST_F(JointWorldTest, AFixedJointOverloadedBreaksOnceAndIsDestroyed)
{
    // The break may be cleaned up in two ways: the receiver destroys the joint during the message,
    // or the reports do so after it. Both must end with one message and no joint left.
    for (bool receiverDestroysIt : {false, true})
    {
        SCOPED_TRACE(receiverDestroysIt ? "the receiver destroys it" : "the reports destroy it");
        s_Heard.clear();
        Rigidbody& load = MakeBody("load", Vector3f(0.0f, 0.0f, 0.0f));
        load.SetMass(20.0f);
        Kavra::FixedJoint& fixed = Add<Kavra::FixedJoint>(load.GetGameObject());
        fixed.SetBreakForce(100.0f);
        EngineString error;
        auto* recorder = static_cast<BreakRecorder*>(
            AddComponent(load.GetGameObject(), BreakRecorder::kClassID, nullptr, &error));
        ASSERT_NE(recorder, nullptr);
        if (receiverDestroysIt)
            recorder->destroyOnBreak = &fixed;
        // The ID is taken before the step, since the component is destroyed in it and the
        // reference must not be used afterwards.
        const int jointID = fixed.GetInstanceID();
        Step(1);
        ASSERT_EQ(s_Heard.size(), 1u);
        // About the load's weight (20 x 9.81 N), over the maximum of 100.
        EXPECT_GT(s_Heard[0], 100.0f);
        // The force is not compared exactly, as it depends on how the solver shares the load
        // within the step. The bounds lie on either side of the weight of about 196 N.
        EXPECT_LT(s_Heard[0], 400.0f);
        EXPECT_EQ(Object::LookupInstanceID(jointID), nullptr);
        EXPECT_EQ(GetPhysicsScene()->GetNbJoints(), 0u);
        // Half a second of free fall covers about 1.2 m, well past the 0.5 m checked below, while
        // a joint still holding would keep the load near 0.
        Step(30);
        EXPECT_EQ(s_Heard.size(), 1u);
        EXPECT_LT(load.GetGameObject().GetTransform().GetPosition().y, -0.5f); // falling free
        // The load is removed so that the second round starts without a body from the first at the
        // same place.
        DestroyObjectImmediateChecked(&load.GetGameObject(), false);
    }
    // Under the maximum it holds.
    s_Heard.clear();
    Rigidbody& light = MakeBody("light", Vector3f(0.0f, 0.0f, 0.0f));
    // 5 x 9.81 is about 49 N, roughly half the break force, which leaves room for solver peaks.
    light.SetMass(5.0f);
    Add<Kavra::FixedJoint>(light.GetGameObject()).SetBreakForce(100.0f);
    Step(60);
    EXPECT_TRUE(s_Heard.empty());
    EXPECT_NEAR(light.GetGameObject().GetTransform().GetPosition().y, 0.0f, 0.01f);
}

TEST_F(JointWorldTest, ASpringHungWheelRestsItsWeightOverTheStiffnessBelowTheAnchor)
{
    // The car's corner: a kinematic body with a sphere-collider wheel body hung under it on a spring
    // joint whose distance limits are both 0 (the anchors start together).
    Rigidbody& car = MakeBody("car", Vector3f(0.0f, 3.0f, 0.0f));
    // A kinematic body is not moved by the spring's pull, so the anchor stays fixed and the
    // wheel's rest height depends on the wheel's weight alone.
    car.SetIsKinematic(true);
    AddBox(car.GetGameObject(), Vector3f(2.0f, 0.5f, 4.0f));
    Rigidbody& wheel = MakeBody("wheel", Vector3f(0.0f, 2.0f, 0.0f));
    EngineString error;
    ASSERT_NE(AddComponent(wheel.GetGameObject(), SphereCollider::kClassID, nullptr, &error), nullptr);
    const float mass = 20.0f;
    const float stiffness = 4000.0f;
    wheel.SetMass(mass);
    Kavra::SpringJoint& spring = Add<Kavra::SpringJoint>(wheel.GetGameObject());
    spring.SetMinDistance(0.0f);
    // The maximum starts at 0.5, which would let the wheel hang half a metre down before the
    // spring acts. At 0, the spring pulls from the first bit of stretch.
    spring.SetMaxDistance(0.0f);
    spring.SetSpring(stiffness);
    // This is critical damping, 2 x sqrt(4000 x 20), about 566, so the wheel settles without
    // swinging and is at rest well within the 4 seconds.
    spring.SetDamper(2.0f * std::sqrt(stiffness * mass));
    spring.SetConnectedBody(&car);
    // The wheel's origin is 1 m below the car's, and auto-configuration puts that point into the
    // car's space. Both anchors therefore start at the same place.
    EXPECT_EQ(spring.GetConnectedAnchor(), Vector3f(0.0f, -1.0f, 0.0f));
    for (int step = 0; step < 240; ++step)
    {
        Step(1);
        const Vector3f p = wheel.GetGameObject().GetTransform().GetPosition();
        // The check runs in each step so that a solver blow-up is reported at the step where it
        // begins, not as a wrong rest height at the end.
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << step;
    }
    const Vector3f rest = wheel.GetGameObject().GetTransform().GetPosition();
    // At rest the spring force equals the weight: 20 x 9.81 / 4000 is about 0.049 m, so the wheel
    // hangs at about y = 1.951.
    const float sag = mass * 9.81f / stiffness;
    EXPECT_NEAR(rest.y, 2.0f - sag, 0.01f);
    EXPECT_NEAR(rest.x, 0.0f, 1e-3f);
    EXPECT_NEAR(rest.z, 0.0f, 1e-3f);
    EXPECT_NEAR(wheel.GetVelocity().y, 0.0f, 0.01f);
}
} // namespace

namespace
{
// The limited hinge against the same scene in plain kit calls, its frames worked out by hand.
TEST_F(JointWorldTest, ALimitedHingeMovesAsThePlainKitJoint)
{
    Rigidbody& bar = MakeBody("bar", Vector3f(1.0f, 0.0f, 0.0f));
    AddBox(bar.GetGameObject(), Vector3f(2.0f, 0.2f, 0.2f));
    Kavra::HingeJoint& hinge = Add<Kavra::HingeJoint>(bar.GetGameObject());
    hinge.SetAnchor(Vector3f(-1.0f, 0.0f, 0.0f));
    hinge.SetAxis(Vector3f(0.0f, 0.0f, 1.0f));
    hinge.SetLimits(JointLimits{-30.0f, 0.0f, 0.0f, 30.0f, 0.0f, 0.0f});
    hinge.SetUseLimits(true);

    // The reference runs in a scene of its own, so the two bars start in the same place without
    // touching.
    PhysicsKit::Scene* reference = MakeReferenceScene();
    PhysicsKit::Actor* raw = AddReferenceBox(*reference, {1.0f, 0.0f, 0.0f}, {1.0f, 0.1f, 0.1f});
    PhysicsKit::RevoluteJointDesc desc;
    desc.actor[0] = raw;
    // Anchor at the bar's left end; the normal is axis x anchor, (0, 0, 1) x (-1, 0, 0) = (0, -1, 0).
    desc.localAnchor[0] = {-1.0f, 0.0f, 0.0f};
    desc.localAxis[0] = {0.0f, 0.0f, 1.0f};
    desc.localNormal[0] = {0.0f, -1.0f, 0.0f};
    desc.localAnchor[1] = {0.0f, 0.0f, 0.0f};
    desc.localAxis[1] = {0.0f, 0.0f, 1.0f};
    desc.localNormal[1] = {0.0f, -1.0f, 0.0f};
    desc.limit.low.value = -30.0f / 360.0f * 2.0f * kPi;
    desc.limit.high.value = 30.0f / 360.0f * 2.0f * kPi;
    // The hinge's limits were given with zero hardness, so the plain joint is set to match and
    // does not rely on the description's defaults.
    desc.limit.low.hardness = desc.limit.high.hardness = 0.0f;
    desc.flags = PhysicsKit::kRevoluteLimitEnabled;
    ASSERT_NE(reference->CreateJoint(desc), nullptr);
    for (int step = 0; step < 120; ++step)
    {
        // Both scenes are stepped by hand with the same calls and the same time step. Going
        // through the manager would put its own work into one side only.
        GetPhysicsScene()->Simulate(1.0f / 60.0f);
        GetPhysicsScene()->FetchResults();
        reference->Simulate(1.0f / 60.0f);
        reference->FetchResults();
        const PhysicsKit::Vec3 engine = bar.GetActor()->GetGlobalPosition();
        const PhysicsKit::Vec3 plain = raw->GetGlobalPosition();
        // The positions must be equal to the last bit, not just close. The same inputs go through
        // the same solver, so a rounding difference in the hinge's frames or limits would show
        // here, at the first step where it matters.
        ASSERT_EQ(engine.x, plain.x) << step;
        ASSERT_EQ(engine.y, plain.y) << step;
        ASSERT_EQ(engine.z, plain.z) << step;
    }
    // This rules out agreement between two bars that never moved. At the -30 degree limit the
    // centre, 1 m from the pivot, is at y = -0.5.
    EXPECT_LT(bar.GetActor()->GetGlobalPosition().y, -0.4f);
    // The test made this scene itself, next to the engine's, and so has to release it.
    GetPhysicsSDK()->ReleaseScene(*reference);
}
} // namespace
