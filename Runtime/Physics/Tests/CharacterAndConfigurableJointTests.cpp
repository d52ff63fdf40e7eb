// The character and configurable joints: their kit descriptions in the kit's recording mode (limits,
// drives, projection, frames, swapped bodies, world-space frames, refused settings), their stored forms,
// and real Bullet at 60 steps per second (limits that hold, a falling chain, a joint that constrains
// nothing, the car's corner, a broken joint replaced, the collision flag of a live joint).

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Platform/PhysicsKit/Joints.h"
#include "Runtime/Foundation/Math/Matrix3x3f.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/CharacterJoint.h"
#include "Runtime/Physics/ConfigurableJoint.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/RigidbodyKitMath.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/SpringJoint.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

using namespace physicstest;

namespace
{
// The whole text expected in the log when the kit refuses a description, as
// ConfigurableSettingsTheKitRefuses compares it.
constexpr const char* kRefusedCreate = "Scene::CreateJoint: invalid joint description";

// The order of the operations matters: many tests compare the result with EXPECT_EQ, and another
// order, such as multiplying by pi / 180, could round to a different last bit. 30 degrees gives
// 0.5235988.
float Radians(float degrees)
{
    return degrees / 360.0f * 2.0f * kPi;
}

// The same rotation (q and -q are one rotation).
void ExpectSameRotation(const Quaternionf& a, const Quaternionf& b, float tolerance = 1e-5f)
{
    // A negative dot product means the two quaternions have opposite signs for nearly the same
    // rotation. Flipping b then lets (0, 0, 0, 1) match (0, 0, 0, -1) component by component.
    const float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
    EXPECT_NEAR(a.x, sign * b.x, tolerance);
    EXPECT_NEAR(a.y, sign * b.y, tolerance);
    EXPECT_NEAR(a.z, sign * b.z, tolerance);
    EXPECT_NEAR(a.w, sign * b.w, tolerance);
}

// The limit itself comes in as `value`, because the stored one is in degrees for angles while the
// kit holds radians. from.limit is not read, which is why some callers leave it at 0.
void ExpectSameLimit(const PhysicsKit::JointLimitSoftDesc& kit, float value, const SoftJointLimit& from)
{
    EXPECT_EQ(kit.value, value);
    EXPECT_EQ(kit.restitution, from.bounciness);
    EXPECT_EQ(kit.spring, from.spring);
    EXPECT_EQ(kit.damping, from.damper);
}

// Needs a live D6 kit joint, so the tests assert GetKitJoint() before their first use of it. The
// result is a reference into the kit joint; a test that compares before and after takes a copy
// first.
const PhysicsKit::D6JointDesc& D6(const Kavra::Joint& joint)
{
    return joint.GetKitJoint()->IsD6Joint()->GetDesc();
}

// Compares anchor, axis and normal of both sides, each in the space of its own side. A tolerance
// of 0 asks for frames that did not change at all.
void ExpectSameFrames(const PhysicsKit::JointDesc& a, const PhysicsKit::JointDesc& b, float tolerance = 1e-6f)
{
    for (int side = 0; side < 2; ++side)
    {
        SCOPED_TRACE(side);
        ExpectVec(V(a.localAnchor[side]), V(b.localAnchor[side]), tolerance);
        ExpectVec(V(a.localAxis[side]), V(b.localAxis[side]), tolerance);
        ExpectVec(V(a.localNormal[side]), V(b.localNormal[side]), tolerance);
    }
}

// Keeps the order of the children, so a comparison with a list of names also checks the order of
// the stored form.
std::vector<std::string> ChildNames(const TypeTreeNode& node)
{
    std::vector<std::string> names;
    for (const auto& child : node.m_Children)
        names.push_back(child.m_Name.c_str());
    return names;
}

// The kit calls and descriptions of the joints, in the kit's recording mode.
class D6JointRecordingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Recording goes on before the engine starts and off after it has stopped, so that start
        // and stop also run in recording mode.
        SetPhysicsKitRecordingForTests(true);
        manager = StartPhysicsEngine();
    }
    void TearDown() override
    {
        StopPhysicsEngine();
        SetPhysicsKitRecordingForTests(false);
    }
    // Gives the recorded calls that contain `part`, in their order, cut after the first dot: a
    // line "x.CreateJoint(D6)" gives "CreateJoint(D6)". A line without a dot stays whole, because
    // npos + 1 wraps to 0.
    static std::vector<std::string> Matching(const std::string& part)
    {
        std::vector<std::string> lines;
        for (const std::string& line : GetPhysicsSDK()->GetRecordedCalls())
            if (line.find(part) != std::string::npos)
                lines.push_back(line.substr(line.find('.') + 1));
        return lines;
    }
    // Body A at (1, 2, 3) turned 90 degrees about y, body B at (0, 5, 0) turned 90 degrees about x.
    void MakeBodies()
    {
        // The two bodies stand apart and are turned about different axes, so a frame expressed in
        // the wrong body's space, or in world space, gives visibly different numbers.
        a = &MakeBody("A", Vector3f(1.0f, 2.0f, 3.0f));
        TA().SetLocalEulerAngles(Vector3f(0.0f, 90.0f, 0.0f));
        b = &MakeBody("B", Vector3f(0.0f, 5.0f, 0.0f));
        TB().SetLocalEulerAngles(Vector3f(90.0f, 0.0f, 0.0f));
    }
    Transform& TA() { return a->GetGameObject().GetTransform(); }
    Transform& TB() { return b->GetGameObject().GetTransform(); }

    PhysicsManager* manager = nullptr;
    // Both bodies stay null until the test calls MakeBodies; TA() and TB() dereference them.
    Rigidbody* a = nullptr;
    Rigidbody* b = nullptr;
};

// Character joint ------------------------------------------------------------------------------------------

TEST_F(D6JointRecordingTest, ANewCharacterJointLocksPositionAndLimitsEveryRotation)
{
    MakeBodies();
    // Cleared after the bodies are made, so that the calls checked below come from adding the
    // joint.
    GetPhysicsSDK()->ClearRecordedCalls();
    Kavra::CharacterJoint& joint = Add<Kavra::CharacterJoint>(a->GetGameObject());
    // Adding the component to an active object with a body is enough to make the kit joint, and it
    // is made once.
    EXPECT_EQ(Matching("CreateJoint("), std::vector<std::string>{"CreateJoint(D6)"});
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    EXPECT_EQ(joint.GetSwingAxis(), Vector3f(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(joint.GetRotationDrive().mode, 0);
    EXPECT_EQ(joint.GetRotationDrive().spring, 50.0f);
    EXPECT_EQ(joint.GetRotationDrive().damper, 5.0f);
    EXPECT_EQ(joint.GetRotationDrive().maximumForce, 20.0f);

    const PhysicsKit::D6JointDesc& desc = D6(joint);
    for (uint32_t motion : {desc.xMotion, desc.yMotion, desc.zMotion})
        EXPECT_EQ(motion, uint32_t(PhysicsKit::kD6MotionLocked));
    for (uint32_t motion : {desc.twistMotion, desc.swing1Motion, desc.swing2Motion})
        EXPECT_EQ(motion, uint32_t(PhysicsKit::kD6MotionLimited));
    EXPECT_EQ(desc.twistLimit.low.value, Radians(-20.0f));
    EXPECT_EQ(desc.twistLimit.high.value, Radians(70.0f));
    EXPECT_EQ(desc.swing1Limit.value, Radians(40.0f));
    // A limited motion with limit 0 leaves no room to turn.
    // AFreshCharacterJointBlocksTheThirdAxisAndKeepsTheTwistInItsRange shows the same default in
    // motion.
    EXPECT_EQ(desc.swing2Limit.value, 0.0f);
    // The rotation drive of mode 0: the slerp flag, three drives that exert nothing.
    EXPECT_EQ(desc.flags, uint32_t(PhysicsKit::kD6SlerpDrive));
    for (const PhysicsKit::JointDriveDesc* drive : {&desc.swingDrive, &desc.twistDrive, &desc.slerpDrive})
    {
        // Drive type 0 selects no drive, so the spring, damping and force values are present in
        // the description without acting.
        EXPECT_EQ(drive->driveType, 0u);
        EXPECT_EQ(drive->spring, 50.0f);
        EXPECT_EQ(drive->damping, 5.0f);
        EXPECT_EQ(drive->forceLimit, 20.0f);
    }
    // Left at the kit's defaults.
    const PhysicsKit::D6JointDesc defaults;
    EXPECT_EQ(desc.xDrive.driveType, defaults.xDrive.driveType);
    EXPECT_EQ(desc.xDrive.forceLimit, defaults.xDrive.forceLimit);
    EXPECT_EQ(desc.linearLimit.value, defaults.linearLimit.value);
    EXPECT_EQ(desc.projectionMode, defaults.projectionMode);
    EXPECT_EQ(desc.projectionDistance, defaults.projectionDistance);
    EXPECT_EQ(desc.projectionAngle, defaults.projectionAngle);
    EXPECT_EQ(desc.driveAngularVelocity, PhysicsKit::Vec3{});
    EXPECT_EQ(desc.maxForce, kLargest);
    // The kit joint carries its component as user data, which is the way back from a kit joint to
    // the engine's object.
    EXPECT_EQ(desc.userData, &joint);
    EXPECT_EQ(desc.actor[0], a->GetActor());
    // A null second actor stands for the world, as no connected body has been set.
    EXPECT_EQ(desc.actor[1], nullptr);
    // The twist axis is the body's x, the swing axis its y; the world side holds them in world space.
    ExpectVec(V(desc.localAxis[0]), Vector3f(1.0f, 0.0f, 0.0f));
    ExpectVec(V(desc.localNormal[0]), Vector3f(0.0f, 1.0f, 0.0f));
    ExpectVec(V(desc.localAxis[1]), TA().TransformDirection(Vector3f(1.0f, 0.0f, 0.0f)));
    // Body A is turned about y, so its y axis is also the world's y and needs no transform here.
    // The x axis does turn, which is why the line for the axis goes through TransformDirection.
    ExpectVec(V(desc.localNormal[1]), Vector3f(0.0f, 1.0f, 0.0f));
}

// When the low limit is above the high one, the two records change places with bounciness, spring
// and damper included. Low 30 and high -10 give the kit a low side of -10 with bounciness 0.2 and
// a high side of 30 with 0.1. Each limit gets its own numbers so that a half-done exchange would
// show.
TEST_F(D6JointRecordingTest, CharacterTwistSidesChangePlacesWholeAndAnglesBecomeRadians)
{
    MakeBodies();
    Kavra::CharacterJoint& joint = Add<Kavra::CharacterJoint>(a->GetGameObject());
    const struct
    {
        const char* what;
        SoftJointLimit low, high;
        // True when the kit's low side is expected to come from the stored high limit. The row of
        // equal limits expects false: its bounciness 0.5 must stay on the low side.
        bool exchanged;
    } rows[] = {
        {"30 and -10", {30.0f, 0.1f, 1.0f, 2.0f}, {-10.0f, 0.2f, 3.0f, 4.0f}, true},
        {"in order", {-45.0f, 0.3f, 5.0f, 6.0f}, {60.0f, 0.4f, 7.0f, 8.0f}, false},
        {"equal", {10.0f, 0.5f, 0.0f, 0.0f}, {10.0f, 0.6f, 0.0f, 0.0f}, false},
        {"the whole range", {180.0f, 0.0f, 0.0f, 0.0f}, {-180.0f, 1.0f, 0.0f, 0.0f}, true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        // The limit setters store without updating the live kit joint, so the description is read
        // after the Create below.
        joint.SetLowTwistLimit(row.low);
        joint.SetHighTwistLimit(row.high);
        joint.SetSwing1Limit(SoftJointLimit{25.0f, 0.7f, 9.0f, 10.0f});
        joint.SetSwing2Limit(SoftJointLimit{15.0f, 0.8f, 11.0f, 12.0f});
        ScopedLogCapture capture;
        joint.Create();
        EXPECT_EQ(capture.Count(), 0u) << capture.All();
        ASSERT_NE(joint.GetKitJoint(), nullptr);
        const PhysicsKit::D6JointDesc& desc = D6(joint);
        // Picks the record expected on each kit side; the stored pair itself is checked separately
        // to be unexchanged.
        const SoftJointLimit& low = row.exchanged ? row.high : row.low;
        const SoftJointLimit& high = row.exchanged ? row.low : row.high;
        ExpectSameLimit(desc.twistLimit.low, Radians(low.limit), low);
        ExpectSameLimit(desc.twistLimit.high, Radians(high.limit), high);
        ExpectSameLimit(desc.swing1Limit, Radians(25.0f), joint.GetSwing1Limit());
        ExpectSameLimit(desc.swing2Limit, Radians(15.0f), joint.GetSwing2Limit());
        // The stored values stay as given.
        EXPECT_EQ(joint.GetLowTwistLimit(), row.low);
    }
    // Pins the helper to a literal. The checks above use Radians on their expected side and would
    // not notice a wrong factor in it.
    EXPECT_EQ(Radians(30.0f), 0.5235988f);
}

// Twist limits are clamped to -180..180 and swing limits to 0..180, each on its own and without
// sorting low and high: 190 and -190 become 180 and -180 and stay in that order. Infinities end at
// the nearest bound.
TEST_F(D6JointRecordingTest, CharacterConsistencyClampsTheStoredLimits)
{
    MakeBodies();
    Kavra::CharacterJoint& joint = Add<Kavra::CharacterJoint>(a->GetGameObject());
    const struct
    {
        float lowTwist, highTwist, swing1, swing2;
        float wantLowTwist, wantHighTwist, wantSwing1, wantSwing2;
    } rows[] = {
        {-200.0f, 250.0f, -5.0f, 190.0f, -180.0f, 180.0f, 0.0f, 180.0f},
        {-20.0f, 70.0f, 40.0f, 0.0f, -20.0f, 70.0f, 40.0f, 0.0f},
        {190.0f, -190.0f, 180.0f, 181.0f, 180.0f, -180.0f, 180.0f, 180.0f},
        {-INFINITY, INFINITY, INFINITY, -INFINITY, -180.0f, 180.0f, 180.0f, 0.0f},
    };
    // The setters refuse limits the kit does not take: the values come in through the stored form, each at
    // the place of a marker value.
    auto offsetOf = [](const std::vector<uint8_t>& bytes, float marker)
    {
        // Tries each byte offset, aligned or not, and returns the first match. A marker must
        // therefore not occur earlier in the stored form than the value it stands for.
        for (size_t offset = 0; offset + 4 <= bytes.size(); ++offset)
            if (Get<float>(bytes, offset) == marker)
                return offset;
        ADD_FAILURE() << marker;
        return size_t(0);
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.lowTwist);
        // Four markers that the setters accept and that differ from one another, so each search
        // below can find just its own limit.
        joint.SetLowTwistLimit(SoftJointLimit{-11.0f, 0.1f, 0.0f, 0.0f});
        joint.SetHighTwistLimit(SoftJointLimit{12.0f, 0.2f, 0.0f, 0.0f});
        joint.SetSwing1Limit(SoftJointLimit{13.0f, 0.3f, 0.0f, 0.0f});
        joint.SetSwing2Limit(SoftJointLimit{14.0f, 0.4f, 0.0f, 0.0f});
        std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(joint);
        // The searches run on bytes already patched by the lines before. None of the rows puts 12,
        // 13 or 14 into the form, so a patched value is not mistaken for a later marker.
        Patch<float>(bytes, offsetOf(bytes, -11.0f), row.lowTwist);
        Patch<float>(bytes, offsetOf(bytes, 12.0f), row.highTwist);
        Patch<float>(bytes, offsetOf(bytes, 13.0f), row.swing1);
        Patch<float>(bytes, offsetOf(bytes, 14.0f), row.swing2);
        // The reader returns how many bytes it used; equality shows that the patched form was
        // consumed to its end.
        ASSERT_EQ(objectmodeltest::ReadStoredForm(joint, bytes), bytes.size());
        joint.CheckConsistency();
        EXPECT_EQ(joint.GetLowTwistLimit().limit, row.wantLowTwist);
        EXPECT_EQ(joint.GetHighTwistLimit().limit, row.wantHighTwist);
        EXPECT_EQ(joint.GetSwing1Limit().limit, row.wantSwing1);
        EXPECT_EQ(joint.GetSwing2Limit().limit, row.wantSwing2);
        // Clamping touches the limit alone: the bounciness set beside the marker is still there.
        EXPECT_EQ(joint.GetSwing2Limit().bounciness, 0.4f);
        // What is clamped the kit takes.
        ScopedLogCapture capture;
        joint.Create();
        EXPECT_EQ(capture.Count(), 0u) << capture.All();
        ASSERT_NE(joint.GetKitJoint(), nullptr);
        // After clamping, low may still lie above high. In the third row the pair is 180 and -180,
        // and the kit's low side gets the lesser, -180.
        EXPECT_EQ(D6(joint).twistLimit.low.value, Radians(std::min(row.wantLowTwist, row.wantHighTwist)));
        EXPECT_EQ(D6(joint).swing2Limit.value, Radians(row.wantSwing2));
    }
    // The connection to the own body goes too.
    joint.SetConnectedBody(a);
    joint.CheckConsistency();
    EXPECT_TRUE(joint.GetConnectedBody().IsNull());
}

// The zero axis and a swing axis along the axis still give the kit a unit, perpendicular pair.
TEST_F(D6JointRecordingTest, CharacterAxesFallBackToAUnitPerpendicularPair)
{
    MakeBodies();
    Kavra::CharacterJoint& joint = Add<Kavra::CharacterJoint>(a->GetGameObject());
    const struct
    {
        // Covers axes that cannot be used as given. A zero axis falls back to x and a very short
        // one is normalised. A swing axis that is zero or parallel to the axis is replaced by some
        // perpendicular.
        const char* what;
        Vector3f axis, swing;
        Vector3f wantAxis; // in the body's space
    } rows[] = {
        {"zero axis", Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f)},
        {"tiny axis", Vector3f(0.001f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f), Vector3f(1.0f, 0.0f, 0.0f)},
        {"swing along the axis", Vector3f(0.0f, 0.0f, 2.0f), Vector3f(0.0f, 0.0f, 5.0f),
         Vector3f(0.0f, 0.0f, 1.0f)},
        {"zero swing", Vector3f(0.0f, 3.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f)},
        {"slanted swing", Vector3f(1.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f)},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        joint.SetAxis(row.axis);
        joint.SetSwingAxis(row.swing);
        // Changing the connected body to b and back to none changes the second actor twice, which
        // makes the kit joint anew and leaves it attached to the world with the row's axes.
        joint.SetConnectedBody(b); // a new actor: the frames are computed anew
        joint.SetConnectedBody(nullptr);
        ASSERT_NE(joint.GetKitJoint(), nullptr);
        const PhysicsKit::D6JointDesc& desc = D6(joint);
        ExpectVec(V(desc.localAxis[0]), row.wantAxis);
        // Which perpendicular is chosen for a parallel or zero swing axis is left open here; just
        // unit length and the right angle are required.
        EXPECT_NEAR(Magnitude(V(desc.localNormal[0])), 1.0f, 1e-6f);
        EXPECT_NEAR(Dot(V(desc.localAxis[0]), V(desc.localNormal[0])), 0.0f, 1e-6f);
        EXPECT_NEAR(Dot(V(desc.localAxis[1]), V(desc.localNormal[1])), 0.0f, 1e-6f);
    }
    // A swing axis with some of the axis keeps only its perpendicular part.
    ExpectVec(V(D6(joint).localNormal[0]), Vector3f(0.0f, 1.0f, 0.0f));
}

// The drive orientation is S R^-1 S^-1 with S = F^-1 W^-1; with R = W and F = W F0 (F0 the joint's frame
// in the body's space) that is F0^-1 W^-1 F0: the inverse of the pose, seen in the joint's frame.
TEST_F(D6JointRecordingTest, CharacterDriveOrientationIsThePoseInverseInTheJointFrame)
{
    const struct
    {
        const char* what;
        Vector3f euler;
        Vector3f axis, swing;
    } rows[] = {
        {"unturned", Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f)},
        {"turned, default axes", Vector3f(10.0f, 70.0f, -25.0f), Vector3f(1.0f, 0.0f, 0.0f),
         Vector3f(0.0f, 1.0f, 0.0f)},
        {"turned, axis z", Vector3f(30.0f, -40.0f, 100.0f), Vector3f(0.0f, 0.0f, 1.0f),
         Vector3f(0.0f, 1.0f, 0.0f)},
        {"turned, slanted axes", Vector3f(-60.0f, 15.0f, 5.0f), Vector3f(1.0f, 1.0f, 0.0f),
         Vector3f(0.0f, 0.0f, 1.0f)},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        // The object is turned before its body and joint are added, so that this pose is the one
        // the joint takes as its reference.
        GameObject& object = MakeObject("turned", Vector3f(0.0f, 1.0f, 0.0f));
        object.GetTransform().SetLocalEulerAngles(row.euler);
        AddBody(object);
        Kavra::CharacterJoint& joint = Add<Kavra::CharacterJoint>(object);
        joint.SetAxis(row.axis);
        joint.SetSwingAxis(row.swing);
        joint.SetConnectedBody(nullptr); // a fresh kit joint from the axes above
        ASSERT_NE(joint.GetKitJoint(), nullptr);
        const Quaternionf pose = object.GetTransform().GetRotation();
        // The target rotation of a fresh joint is the body's own pose, the R = W of the formula
        // above. That is what turns the drive orientation into the inverse pose.
        ExpectSameRotation(joint.GetTargetRotation(), Normalize(pose));

        Vector3f axis = row.axis;
        Vector3f swing = row.swing;
        // Builds F0 by hand: the axis, the swing axis made perpendicular to it, and their cross
        // product as the columns of a right-handed rotation matrix.
        OrthonormalizeVectors(axis, swing);
        Matrix3x3f local;
        local.SetColumn(0, axis);
        local.SetColumn(1, swing);
        local.SetColumn(2, Cross(axis, swing));
        Quaternionf frame;
        MatrixToQuaternion(local, frame);
        // For unit quaternions the conjugate is the inverse, so this is F0^-1 W^-1 F0. In the
        // unturned row W is the identity, and the whole product is the identity for any frame.
        const Quaternionf expected = Conjugate(frame) * Conjugate(Normalize(pose)) * frame;
        ExpectSameRotation(kitmath::FromKit(D6(joint).driveOrientation), expected, 2e-5f);
    }
}

// Follows one joint through three kinds of change: an axis or anchor change refreshes the frames
// in place, another connected body makes a new kit joint, and with the object inactive the setters
// store alone.
TEST_F(D6JointRecordingTest, CharacterAxisChangesRefreshTheLiveJointsFramesOnly)
{
    MakeBodies();
    Kavra::CharacterJoint& joint = Add<Kavra::CharacterJoint>(a->GetGameObject());
    joint.SetConnectedBody(b);
    // Kept to show later that the kit joint is the same object and not merely an equal one.
    PhysicsKit::Joint* kit = joint.GetKitJoint();
    ASSERT_NE(kit, nullptr);
    const PhysicsKit::D6JointDesc before = D6(joint);
    // A limit stored without Create does not reach the kit through the frame refresh.
    joint.SetLowTwistLimit(SoftJointLimit{-5.0f, 0.0f, 0.0f, 0.0f});
    GetPhysicsSDK()->ClearRecordedCalls();
    joint.SetSwingAxis(Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(Matching("CreateJoint(").empty());
    EXPECT_EQ(joint.GetKitJoint(), kit);
    const PhysicsKit::D6JointDesc after = D6(joint);
    EXPECT_EQ(after.twistLimit.low.value, before.twistLimit.low.value);
    EXPECT_EQ(after.swing1Motion, uint32_t(PhysicsKit::kD6MotionLimited));
    for (int side = 0; side < 2; ++side)
    {
        // Compared exactly: a change of the swing axis must leave the anchors and the twist axis
        // of both sides as they were.
        EXPECT_EQ(after.localAnchor[side], before.localAnchor[side]);
        EXPECT_EQ(after.localAxis[side], before.localAxis[side]);
    }
    ExpectVec(SideInWorld(after, 0, &TA()).normal, TA().TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)));
    // The normals are stored in different body spaces, so they can be compared only after both are
    // brought into world space.
    ExpectVec(SideInWorld(after, 1, &TB()).normal, SideInWorld(after, 0, &TA()).normal);
    // Anchors only.
    joint.SetAnchor(Vector3f(0.0f, 0.5f, 0.0f));
    const PhysicsKit::D6JointDesc& moved = D6(joint);
    EXPECT_EQ(moved.localNormal[0], after.localNormal[0]);
    // The side of body B follows the new anchor too: its own-space anchor is worked out again to
    // meet A's anchor in the world.
    ExpectVec(SideInWorld(moved, 1, &TB()).anchor, TA().TransformPoint(Vector3f(0.0f, 0.5f, 0.0f)));

    // Another connected body: the kit joint is made anew with the frames recomputed.
    Rigidbody& c = MakeBody("C", Vector3f(4.0f, 0.0f, 0.0f));
    GetPhysicsSDK()->ClearRecordedCalls();
    joint.SetConnectedBody(&c);
    EXPECT_EQ(Matching("ReleaseJoint(").size(), 1u);
    EXPECT_EQ(Matching("CreateJoint("), std::vector<std::string>{"CreateJoint(D6)"});
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    EXPECT_EQ(D6(joint).actor[1], c.GetActor());
    // The limit of -5 stored earlier arrives now, because a new kit joint is built from the stored
    // values and not from the description of the released one.
    EXPECT_EQ(D6(joint).twistLimit.low.value, Radians(-5.0f));
    ExpectVec(SideInWorld(D6(joint), 1, &c.GetGameObject().GetTransform()).anchor,
              TA().TransformPoint(Vector3f(0.0f, 0.5f, 0.0f)));

    // Without a kit joint the setters only store.
    a->GetGameObject().Deactivate();
    // Deactivating the object has taken the kit joint away, so these calls have just the
    // component's fields to change.
    joint.SetSwingAxis(Vector3f(1.0f, 0.0f, 0.0f));
    joint.SetEnableCollision(true);
    EXPECT_EQ(joint.GetKitJoint(), nullptr);
    EXPECT_TRUE(joint.GetEnableCollision());
    EXPECT_EQ(joint.GetSwingAxis(), Vector3f(1.0f, 0.0f, 0.0f));
}

// The flag is written into the live joint's description. Because the kit joint's address is
// unchanged and neither a create nor a release is recorded, this is an update in place.
TEST_F(D6JointRecordingTest, TheCollisionFlagReachesALiveJointOfEitherKindWithoutRecreatingIt)
{
    MakeBodies();
    Kavra::CharacterJoint& character = Add<Kavra::CharacterJoint>(a->GetGameObject());
    Kavra::ConfigurableJoint& configurable = Add<Kavra::ConfigurableJoint>(b->GetGameObject());
    // The joints connect the two bodies in opposite directions, so both kinds have a body and not
    // the world on their second side.
    character.SetConnectedBody(b);
    configurable.SetConnectedBody(a);
    for (Kavra::Joint* joint :
         {static_cast<Kavra::Joint*>(&character), static_cast<Kavra::Joint*>(&configurable)})
    {
        SCOPED_TRACE(joint->GetClassID());
        PhysicsKit::Joint* kit = joint->GetKitJoint();
        ASSERT_NE(kit, nullptr);
        GetPhysicsSDK()->ClearRecordedCalls();
        // Going on, off and on again checks that the bit is cleared as well as set.
        for (bool enable : {true, false, true})
        {
            joint->SetEnableCollision(enable);
            EXPECT_EQ(joint->GetEnableCollision(), enable);
            EXPECT_EQ(joint->GetKitJoint(), kit);
            EXPECT_EQ((D6(*joint).jointFlags & PhysicsKit::kJointCollisionEnabled) != 0, enable);
        }
        EXPECT_TRUE(Matching("CreateJoint(").empty());
        EXPECT_TRUE(Matching("ReleaseJoint(").empty());
    }
}

// Checks the stored form from three sides: the names and flags of the type tree, the byte count,
// and a round trip into a second joint whose output must equal its input.
TEST_F(D6JointRecordingTest, CharacterStoredFormAndTypeTree)
{
    MakeBodies();
    Kavra::CharacterJoint& joint = Add<Kavra::CharacterJoint>(a->GetGameObject());
    TypeTreeNode root;
    GenerateTypeTree(joint, root, kTransferNone);
    EXPECT_EQ(ChildNames(root),
              (std::vector<std::string>{
                  "m_GameObject", "m_ConnectedBody", "m_Anchor", "m_Axis", "m_AutoConfigureConnectedAnchor",
                  "m_ConnectedAnchor", "m_SwingAxis", "m_LowTwistLimit", "m_HighTwistLimit", "m_Swing1Limit",
                  "m_Swing2Limit", "m_BreakForce", "m_BreakTorque", "m_EnableCollision"}));
    const TypeTreeNode* swing = FindTypeTreeNodeByPath(root, "m_SwingAxis");
    ASSERT_NE(swing, nullptr);
    EXPECT_EQ(swing->m_Type.c_str(), std::string("Vector3f"));
    EXPECT_EQ(swing->m_MetaFlag, uint32_t(kMetaValueStructure));
    for (const char* name : {"m_LowTwistLimit", "m_HighTwistLimit", "m_Swing1Limit", "m_Swing2Limit"})
    {
        SCOPED_TRACE(name);
        const TypeTreeNode* limit = FindTypeTreeNodeByPath(root, name);
        ASSERT_NE(limit, nullptr);
        EXPECT_EQ(limit->m_Type.c_str(), std::string("SoftJointLimit"));
        // Without the align flag the four limits of 16 bytes follow one another directly, which
        // the byte count below relies on.
        EXPECT_EQ(limit->m_MetaFlag & kMetaAlignBytes, 0u);
        EXPECT_EQ(ChildNames(*limit), (std::vector<std::string>{"limit", "bounciness", "spring", "damper"}));
        for (const auto& member : limit->m_Children)
        {
            EXPECT_EQ(member.m_ByteSize, 4);
            EXPECT_NE(member.m_MetaFlag & kMetaManagerSettings, 0u);
        }
    }

    // Head 56, swing axis 12, four limits of 16, tail 9: no padding anywhere.
    const std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(joint);
    // The total is 141 bytes. It is not a multiple of 4, because the tail is two floats followed
    // by a single byte for the collision flag.
    EXPECT_EQ(bytes.size(), 56u + 12u + 64u + 9u);
    joint.SetConnectedBody(b);
    joint.SetSwingAxis(Vector3f(0.0f, 0.0f, 1.0f));
    // Each limit gets different numbers in its four members, so that a limit or a member read into
    // the wrong place would be noticed.
    joint.SetLowTwistLimit(SoftJointLimit{-30.0f, 0.1f, 2.0f, 3.0f});
    joint.SetHighTwistLimit(SoftJointLimit{45.0f, 0.2f, 4.0f, 5.0f});
    joint.SetSwing1Limit(SoftJointLimit{20.0f, 0.3f, 6.0f, 7.0f});
    joint.SetSwing2Limit(SoftJointLimit{10.0f, 0.4f, 8.0f, 9.0f});
    joint.SetBreakTorque(12.0f);
    const std::vector<uint8_t> changed = objectmodeltest::WriteStoredForm(joint);
    // Made by the factory without a game object, so reading into it changes stored values and no
    // kit joint is involved.
    auto* copy = static_cast<Kavra::CharacterJoint*>(
        Object::CreateByClassID(Kavra::CharacterJoint::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_EQ(objectmodeltest::ReadStoredForm(*copy, changed), changed.size());
    EXPECT_EQ(copy->GetConnectedBody(), PPtr<Rigidbody>(b));
    EXPECT_EQ(copy->GetSwingAxis(), Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(copy->GetLowTwistLimit(), (SoftJointLimit{-30.0f, 0.1f, 2.0f, 3.0f}));
    EXPECT_EQ(copy->GetHighTwistLimit(), (SoftJointLimit{45.0f, 0.2f, 4.0f, 5.0f}));
    EXPECT_EQ(copy->GetSwing1Limit(), (SoftJointLimit{20.0f, 0.3f, 6.0f, 7.0f}));
    EXPECT_EQ(copy->GetSwing2Limit(), (SoftJointLimit{10.0f, 0.4f, 8.0f, 9.0f}));
    EXPECT_EQ(copy->GetBreakTorque(), 12.0f);
    // Writing the copy again covers the fields that are not compared by a getter above, such as
    // the anchor and the axis.
    EXPECT_EQ(objectmodeltest::WriteStoredForm(*copy), changed);
    // A fresh object from the factory: the swing axis y, no drive, the identity target.
    EXPECT_EQ(copy->GetRotationDrive().mode, 0);
    // The rotation drive and the two targets are not part of the stored form, so reading leaves
    // them at what construction gave them.
    EXPECT_EQ(copy->GetTargetRotation(), Quaternionf::identity());
    EXPECT_EQ(copy->GetTargetAngularVelocity(), Vector3f(0.0f, 0.0f, 0.0f));
    DestroySingleObject(copy);
}

// Either kind on no game object, or on one without a Rigidbody, holds nothing and says nothing.
TEST_F(D6JointRecordingTest, JointsWithoutABodyHoldNothingAndSayNothing)
{
    MakeBodies();
    // Both kinds go through the same calls twice over: first with no game object at all, then on
    // an object that has no Rigidbody. Neither case may reach the kit or write to the log.
    for (int classID : {Kavra::CharacterJoint::kClassID, Kavra::ConfigurableJoint::kClassID})
    {
        SCOPED_TRACE(classID);
        auto* joint = static_cast<Kavra::Joint*>(
            Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
        // Done before the log capture begins, so that just the calls under test are listened to.
        joint->Reset();
        ScopedLogCapture capture;
        GetPhysicsSDK()->ClearRecordedCalls();
        joint->Create();
        joint->UpdateJointFrames(Kavra::Joint::kFrameAxes | Kavra::Joint::kFrameAnchors);
        joint->SetEnableCollision(true);
        // From here on the joint has a game object but still no body of its own; giving it a
        // connected body must not be enough to make a kit joint.
        GameObject& bare = MakeObject("bare");
        bare.AttachComponent(*joint);
        joint->SetConnectedBody(b);
        joint->SetAxis(Vector3f(0.0f, 1.0f, 0.0f));
        EXPECT_EQ(joint->GetKitJoint(), nullptr);
        EXPECT_TRUE(Matching("CreateJoint(").empty());
        EXPECT_EQ(capture.Count(), 0u) << capture.All();
        DestroyObjectImmediateChecked(&bare, false);
    }
}

// Configurable joint ---------------------------------------------------------------------------------------

TEST_F(D6JointRecordingTest, ANewConfigurableJointIsFreeWithTheKitsDriveAndProjectionValues)
{
    MakeBodies();
    GetPhysicsSDK()->ClearRecordedCalls();
    Kavra::ConfigurableJoint& joint = Add<Kavra::ConfigurableJoint>(a->GetGameObject());
    EXPECT_EQ(Matching("CreateJoint("), std::vector<std::string>{"CreateJoint(D6)"});
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    EXPECT_EQ(joint.GetSecondaryAxis(), Vector3f(0.0f, 1.0f, 0.0f));
    // Drive mode 0 with no spring and an unlimited force: the force limit alone makes nothing
    // move.
    EXPECT_EQ(joint.GetXDrive(), (JointDrive{0, 0.0f, 0.0f, kLargest}));
    EXPECT_EQ(joint.GetProjectionAngle(), 5.0f);
    const PhysicsKit::D6JointDesc& desc = D6(joint);
    for (uint32_t motion :
         {desc.xMotion, desc.yMotion, desc.zMotion, desc.twistMotion, desc.swing1Motion, desc.swing2Motion})
        EXPECT_EQ(motion, uint32_t(PhysicsKit::kD6MotionFree));
    for (const PhysicsKit::JointDriveDesc* drive :
         {&desc.xDrive, &desc.yDrive, &desc.zDrive, &desc.swingDrive, &desc.twistDrive, &desc.slerpDrive})
    {
        EXPECT_EQ(drive->driveType, 0u);
        EXPECT_EQ(drive->spring, 0.0f);
        EXPECT_EQ(drive->forceLimit, kLargest);
    }
    EXPECT_EQ(desc.projectionMode, 0u);
    EXPECT_EQ(desc.projectionDistance, 0.1f);
    // The default of 5 degrees in radians: 5 / 360 * 2 * pi = 0.08726647.
    EXPECT_EQ(desc.projectionAngle, 0.08726647f);
    // Unlike the character joint, whose description carries the slerp flag from the start, this
    // one sets no flags by default.
    EXPECT_EQ(desc.flags, 0u);
    EXPECT_EQ(kitmath::FromKit(desc.driveOrientation), Quaternionf::identity());
    EXPECT_EQ(desc.actor[0], a->GetActor());
    EXPECT_EQ(desc.actor[1], nullptr);
    ExpectVec(V(desc.localAxis[0]), Vector3f(1.0f, 0.0f, 0.0f));
    ExpectVec(V(desc.localNormal[0]), Vector3f(0.0f, 1.0f, 0.0f));

    // The constructor alone zeroes the vectors; Reset gives the secondary axis y.
    auto* bare = static_cast<Kavra::ConfigurableJoint*>(
        Object::CreateByClassID(Kavra::ConfigurableJoint::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // Read before Reset is called, so these are the values of construction alone.
    EXPECT_EQ(bare->GetSecondaryAxis(), Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(bare->GetTargetPosition(), Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(bare->GetTargetVelocity(), Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(bare->GetTargetAngularVelocity(), Vector3f(0.0f, 0.0f, 0.0f));
    bare->Reset();
    EXPECT_EQ(bare->GetSecondaryAxis(), Vector3f(0.0f, 1.0f, 0.0f));
    DestroySingleObject(bare);
}

// Every stored setting reaches its place in the kit's description: angles in radians, the rest as it is.
TEST_F(D6JointRecordingTest, ConfigurableSettingsMapOntoTheKitsDescription)
{
    MakeBodies();
    Kavra::ConfigurableJoint& joint = Add<Kavra::ConfigurableJoint>(a->GetGameObject());
    const struct
    {
        const char* what;
        // Stores the row's settings on a joint that was just reset.
        std::function<void(Kavra::ConfigurableJoint&)> set;
        // Looks at the description the kit joint holds after Create.
        std::function<void(const PhysicsKit::D6JointDesc&)> check;
    } rows[] = {
        {"angular x 45 and -45 change places whole",
         [](Kavra::ConfigurableJoint& j)
         {
             j.SetAngularXMotion(Kavra::ConfigurableJoint::kLimited);
             j.SetLowAngularXLimit(SoftJointLimit{45.0f, 0.1f, 1.0f, 2.0f});
             j.SetHighAngularXLimit(SoftJointLimit{-45.0f, 0.2f, 3.0f, 4.0f});
         },
         [](const PhysicsKit::D6JointDesc& d)
         {
             EXPECT_EQ(d.twistMotion, uint32_t(PhysicsKit::kD6MotionLimited));
             // A quarter of pi is 45 degrees. The low side carries bounciness 0.2, spring 3 and
             // damper 4 of the limit stored as high, which shows that whole records are exchanged;
             // the 0 in the limit's place is not read.
             ExpectSameLimit(d.twistLimit.low, -0.7853982f, SoftJointLimit{0, 0.2f, 3.0f, 4.0f});
             ExpectSameLimit(d.twistLimit.high, 0.7853982f, SoftJointLimit{0, 0.1f, 1.0f, 2.0f});
         }},
        {"projection angle in radians, distance as it is",
         [](Kavra::ConfigurableJoint& j)
         {
             j.SetProjectionMode(2);
             j.SetProjectionDistance(0.1f);
             j.SetProjectionAngle(5.0f);
         },
         [](const PhysicsKit::D6JointDesc& d)
         {
             // Projection mode 2 is the kit's linear projection. Mode 1 is its point projection,
             // as the driven slider near the end of the file uses it.
             EXPECT_EQ(d.projectionMode, uint32_t(PhysicsKit::kJointProjectionLinearMinDist));
             EXPECT_EQ(d.projectionDistance, 0.1f);
             EXPECT_EQ(d.projectionAngle, 0.08726647f);
         }},
        {"the linear limit is a distance, the swings are angles",
         [](Kavra::ConfigurableJoint& j)
         {
             // Sets three different motions on x, y and angular y and leaves z alone, so the
             // checks below also show that an untouched motion stays free.
             j.SetXMotion(Kavra::ConfigurableJoint::kLimited);
             j.SetYMotion(Kavra::ConfigurableJoint::kLocked);
             j.SetAngularYMotion(Kavra::ConfigurableJoint::kLimited);
             j.SetAngularZMotion(Kavra::ConfigurableJoint::kLimited);
             j.SetLinearLimit(SoftJointLimit{0.75f, 0.5f, 6.0f, 7.0f});
             j.SetAngularYLimit(SoftJointLimit{30.0f, 0.6f, 8.0f, 9.0f});
             j.SetAngularZLimit(SoftJointLimit{120.0f, 0.7f, 10.0f, 11.0f});
         },
         [](const PhysicsKit::D6JointDesc& d)
         {
             EXPECT_EQ(d.xMotion, uint32_t(PhysicsKit::kD6MotionLimited));
             EXPECT_EQ(d.yMotion, uint32_t(PhysicsKit::kD6MotionLocked));
             EXPECT_EQ(d.zMotion, uint32_t(PhysicsKit::kD6MotionFree));
             EXPECT_EQ(d.swing1Motion, uint32_t(PhysicsKit::kD6MotionLimited));
             EXPECT_EQ(d.swing2Motion, uint32_t(PhysicsKit::kD6MotionLimited));
             ExpectSameLimit(d.linearLimit, 0.75f, SoftJointLimit{0, 0.5f, 6.0f, 7.0f});
             ExpectSameLimit(d.swing1Limit, Radians(30.0f), SoftJointLimit{0, 0.6f, 8.0f, 9.0f});
             ExpectSameLimit(d.swing2Limit, Radians(120.0f), SoftJointLimit{0, 0.7f, 10.0f, 11.0f});
         }},
        {"six drives: swing from angular yz, twist from angular x",
         [](Kavra::ConfigurableJoint& j)
         {
             // Numbers that grow in step with the drive's place let one loop check all six. Drive
             // n has spring 10n, damper n and force 100n.
             j.SetXDrive(JointDrive{1, 10.0f, 1.0f, 100.0f});
             j.SetYDrive(JointDrive{2, 20.0f, 2.0f, 200.0f});
             j.SetZDrive(JointDrive{3, 30.0f, 3.0f, 300.0f});
             j.SetAngularXDrive(JointDrive{1, 40.0f, 4.0f, 400.0f});
             j.SetAngularYZDrive(JointDrive{2, 50.0f, 5.0f, 500.0f});
             j.SetSlerpDrive(JointDrive{3, 60.0f, 6.0f, 600.0f});
         },
         [](const PhysicsKit::D6JointDesc& d)
         {
             // The order matches the setters above: the twist drive comes fourth because it is fed
             // by the angular x drive, and the swing drive fifth because it is fed by angular yz.
             const PhysicsKit::JointDriveDesc* drives[] = {&d.xDrive,     &d.yDrive,     &d.zDrive,
                                                           &d.twistDrive, &d.swingDrive, &d.slerpDrive};
             for (int i = 0; i < 6; ++i)
             {
                 SCOPED_TRACE(i);
                 // The types repeat 1, 2, 3. For i = 4 this expects type 2, spring 50, damping 5
                 // and force 500, the values given to the angular yz drive.
                 EXPECT_EQ(drives[i]->driveType, uint32_t(i % 3 + 1));
                 EXPECT_EQ(drives[i]->spring, 10.0f * float(i + 1));
                 EXPECT_EQ(drives[i]->damping, float(i + 1));
                 EXPECT_EQ(drives[i]->forceLimit, 100.0f * float(i + 1));
             }
             EXPECT_EQ(d.flags, 0u);
         }},
        {"rotation drive mode: the slerp flag",
         [](Kavra::ConfigurableJoint& j) { j.SetRotationDriveMode(1); },
         [](const PhysicsKit::D6JointDesc& d) { EXPECT_EQ(d.flags, uint32_t(PhysicsKit::kD6SlerpDrive)); }},
        {"any other mode too", [](Kavra::ConfigurableJoint& j) { j.SetRotationDriveMode(7); },
         [](const PhysicsKit::D6JointDesc& d) { EXPECT_EQ(d.flags, uint32_t(PhysicsKit::kD6SlerpDrive)); }},
        {"targets as stored, the rotation not normalised",
         [](Kavra::ConfigurableJoint& j)
         {
             j.SetTargetPosition(Vector3f(1.0f, 2.0f, 3.0f));
             j.SetTargetVelocity(Vector3f(4.0f, 5.0f, 6.0f));
             // Its length is the square root of 2, so a normalising step on the way to the kit
             // would change the numbers and be seen.
             j.SetTargetRotation(Quaternionf(0.0f, 0.0f, 1.0f, 1.0f));
             j.SetTargetAngularVelocity(Vector3f(7.0f, 8.0f, 9.0f));
         },
         [](const PhysicsKit::D6JointDesc& d)
         {
             EXPECT_EQ(d.drivePosition, (PhysicsKit::Vec3{1.0f, 2.0f, 3.0f}));
             EXPECT_EQ(d.driveLinearVelocity, (PhysicsKit::Vec3{4.0f, 5.0f, 6.0f}));
             EXPECT_EQ(kitmath::FromKit(d.driveOrientation), Quaternionf(0.0f, 0.0f, 1.0f, 1.0f));
             EXPECT_EQ(d.driveAngularVelocity, (PhysicsKit::Vec3{7.0f, 8.0f, 9.0f}));
         }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Takes the stored settings back to their defaults, which keeps a row from inheriting the
        // previous row's values.
        joint.Reset();
        row.set(joint);
        GetPhysicsSDK()->ClearRecordedCalls();
        ScopedLogCapture capture;
        // The setters above have just stored; this hands the settings to the kit joint that
        // already exists.
        joint.Create();
        EXPECT_EQ(capture.Count(), 0u) << capture.All();
        ASSERT_NE(joint.GetKitJoint(), nullptr);
        // A live joint takes the description without being made anew.
        EXPECT_TRUE(Matching("CreateJoint(").empty());
        row.check(D6(joint));
    }
}

// The kit checks the configurable joint's settings: a value it never takes is refused by its setter (the
// joint is made from the others), a combination it refuses leaves no kit joint, with its report; what it
// takes is taken unchanged.
TEST_F(D6JointRecordingTest, ConfigurableSettingsTheKitRefuses)
{
    MakeBodies();
    const float nan = NAN;
    // Outside the range of a bool, because the rows use true and false as 1 and 0 in the same
    // integer field.
    constexpr int kBySetter = 2;
    const struct
    {
        const char* what;
        std::function<void(Kavra::ConfigurableJoint&)> set;
        int refused; // 0: not, 1 (true): by the kit when the joint is made, kBySetter: by the setter
    } rows[] = {
        {"slerp drive with a locked angular x",
         [](Kavra::ConfigurableJoint& j)
         {
             // The kit refuses the slerp drive together with a locked angular motion, while the
             // next row shows that a limited one is accepted.
             j.SetRotationDriveMode(1);
             j.SetAngularXMotion(Kavra::ConfigurableJoint::kLocked);
         },
         true},
        {"slerp drive with limited angular motions",
         [](Kavra::ConfigurableJoint& j)
         {
             j.SetRotationDriveMode(1);
             j.SetAngularXMotion(Kavra::ConfigurableJoint::kLimited);
         },
         false},
        {"swing 1 above 90 with swing 2 free",
         [](Kavra::ConfigurableJoint& j)
         {
             // A swing limit above 90 degrees is refused while the other swing is free. With both
             // swings limited, as in the next row, the same 100 degrees is accepted.
             j.SetAngularYMotion(Kavra::ConfigurableJoint::kLimited);
             j.SetAngularYLimit(SoftJointLimit{100.0f, 0.0f, 0.0f, 0.0f});
         },
         true},
        {"swing 1 above 90 with swing 2 limited",
         [](Kavra::ConfigurableJoint& j)
         {
             j.SetAngularYMotion(Kavra::ConfigurableJoint::kLimited);
             j.SetAngularZMotion(Kavra::ConfigurableJoint::kLimited);
             j.SetAngularYLimit(SoftJointLimit{100.0f, 0.0f, 0.0f, 0.0f});
         },
         false},
        {"swing 2 above 90 with swing 1 free",
         [](Kavra::ConfigurableJoint& j)
         {
             j.SetAngularZMotion(Kavra::ConfigurableJoint::kLimited);
             // 91 degrees sits just past the bound, and here swing 2 is the limited one: the rule
             // holds for either swing.
             j.SetAngularZLimit(SoftJointLimit{91.0f, 0.0f, 0.0f, 0.0f});
         },
         true},
        {"twist limit beyond 180",
         [](Kavra::ConfigurableJoint& j)
         {
             j.SetAngularXMotion(Kavra::ConfigurableJoint::kLimited);
             // This setter stores 190 degrees without complaint, and the refusal comes from the
             // kit when the joint is made. The character joint's SetSwing2Limit refuses the same
             // angle by itself.
             j.SetHighAngularXLimit(SoftJointLimit{190.0f, 0.0f, 0.0f, 0.0f});
         },
         true},
        {"an unknown motion", [](Kavra::ConfigurableJoint& j) { j.SetYMotion(3); }, kBySetter},
        {"a negative motion", [](Kavra::ConfigurableJoint& j) { j.SetZMotion(-1); }, kBySetter},
        {"NaN linear limit",
         [nan](Kavra::ConfigurableJoint& j) {
             j.SetLinearLimit(SoftJointLimit{nan, 0.0f, 0.0f, 0.0f});
         },
         kBySetter},
        {"NaN twist bounciness",
         [nan](Kavra::ConfigurableJoint& j) {
             j.SetLowAngularXLimit(SoftJointLimit{0.0f, nan, 0.0f, 0.0f});
         },
         kBySetter},
        {"NaN target position",
         [nan](Kavra::ConfigurableJoint& j) { j.SetTargetPosition(Vector3f(0.0f, nan, 0.0f)); }, kBySetter},
        {"NaN target rotation",
         [nan](Kavra::ConfigurableJoint& j) { j.SetTargetRotation(Quaternionf(0.0f, 0.0f, 0.0f, nan)); },
         kBySetter},
        {"infinite target angular velocity",
         [](Kavra::ConfigurableJoint& j) { j.SetTargetAngularVelocity(Vector3f(INFINITY, 0.0f, 0.0f)); },
         kBySetter},
        {"NaN drive spring",
         [nan](Kavra::ConfigurableJoint& j) {
             j.SetSlerpDrive(JointDrive{1, nan, 0.0f, 1.0f});
         },
         kBySetter},
        {"NaN drive force",
         [nan](Kavra::ConfigurableJoint& j) {
             j.SetXDrive(JointDrive{2, 0.0f, 0.0f, nan});
         },
         kBySetter},
        {"NaN projection angle", [nan](Kavra::ConfigurableJoint& j) { j.SetProjectionAngle(nan); }, kBySetter},
        {"unknown projection mode", [](Kavra::ConfigurableJoint& j) { j.SetProjectionMode(3); }, kBySetter},
        {"a zero axis", [](Kavra::ConfigurableJoint& j) { j.SetAxis(Vector3f(0.0f, 0.0f, 0.0f)); }, false},
        {"the secondary axis along the axis",
         [](Kavra::ConfigurableJoint& j) { j.SetSecondaryAxis(Vector3f(-3.0f, 0.0f, 0.0f)); }, false},
        {"a zero secondary axis in world space",
         [](Kavra::ConfigurableJoint& j)
         {
             j.SetConfiguredInWorldSpace(true);
             j.SetSecondaryAxis(Vector3f(0.0f, 0.0f, 0.0f));
         },
         false},
        {"swapped bodies without a connected body",
         [](Kavra::ConfigurableJoint& j) { j.SetSwapBodies(true); }, false},
        {"a zero target rotation",
         [](Kavra::ConfigurableJoint& j) { j.SetTargetRotation(Quaternionf(0.0f, 0.0f, 0.0f, 0.0f)); },
         false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Each row has its own object, and the joint is configured before it is attached, so the
        // first kit joint is already asked for with the row's settings.
        GameObject& object = MakeObject("refused", Vector3f(0.0f, 0.0f, 0.0f));
        auto* joint = static_cast<Kavra::ConfigurableJoint*>(Object::CreateByClassID(
            Kavra::ConfigurableJoint::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        joint->Reset();
        {
            // A value the kit never takes is refused by its setter, which says so; the joint is made.
            ScopedLogCapture setter;
            row.set(*joint);
            // A refusing setter writes exactly one message. A combination that the kit will refuse
            // passes the setters silently, because each of its values is acceptable on its own.
            EXPECT_EQ(setter.Count(), row.refused == kBySetter ? 1u : 0u) << setter.All();
        }
        // The body has to be there before the joint is attached, or the joint would have nothing
        // to hold and would not ask the kit.
        AddBody(object);
        ScopedLogCapture capture;
        GetPhysicsSDK()->ClearRecordedCalls();
        object.AttachComponent(*joint); // awakes it on the active object: Create
        // The call is recorded even when the kit refuses it, so this holds for all rows, and the
        // joint pointer below tells the outcome.
        EXPECT_EQ(Matching("CreateJoint("), std::vector<std::string>{"CreateJoint(D6)"});
        // Compared with 1 and not tested for truth, since rows refused by a setter hold 2 and do
        // end up with a kit joint.
        if (row.refused == 1)
        {
            EXPECT_EQ(joint->GetKitJoint(), nullptr);
            EXPECT_EQ(LoggedMessages(capture), std::vector<std::string>{kRefusedCreate});
        }
        else
        {
            EXPECT_NE(joint->GetKitJoint(), nullptr);
            EXPECT_EQ(capture.Count(), 0u) << capture.All();
        }
        DestroyObjectImmediateChecked(&object, false);
    }
    // Neither the refused descriptions nor the destroyed objects may leave a joint behind in the
    // scene.
    EXPECT_EQ(GetPhysicsScene()->GetNbJoints(), 0u);
}

// A refused value must leave no trace: the stored bytes are the same before and after, a kit joint
// can still be made, and the log holds one message that names the setter.
TEST_F(D6JointRecordingTest, CharacterSettingsTheKitRefusesChangeNothing)
{
    MakeBodies();
    const float nan = NAN;
    const struct
    {
        const char* what;
        // The name expected in the message after "CharacterJoint.", so a report from another
        // setter would not pass.
        const char* setter;
        std::function<void(Kavra::CharacterJoint&)> set;
    } rows[] = {
        {"NaN low twist", "SetLowTwistLimit",
         [nan](Kavra::CharacterJoint& j) { j.SetLowTwistLimit(SoftJointLimit{nan, 0, 0, 0}); }},
        {"NaN swing spring", "SetSwing1Limit",
         [nan](Kavra::CharacterJoint& j) { j.SetSwing1Limit(SoftJointLimit{10, 0, nan, 0}); }},
        {"swing beyond a half turn", "SetSwing2Limit",
         [](Kavra::CharacterJoint& j) { j.SetSwing2Limit(SoftJointLimit{190, 0, 0, 0}); }},
        {"NaN swing axis", "SetSwingAxis",
         [nan](Kavra::CharacterJoint& j) { j.SetSwingAxis(Vector3f(nan, 1.0f, 0.0f)); }},
        {"infinite anchor", "SetAnchor",
         [](Kavra::CharacterJoint& j) { j.SetAnchor(Vector3f(0.0f, INFINITY, 0.0f)); }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        Kavra::CharacterJoint& joint = Add<Kavra::CharacterJoint>(a->GetGameObject());
        ASSERT_NE(joint.GetKitJoint(), nullptr);
        const std::vector<uint8_t> before = objectmodeltest::WriteStoredForm(joint);
        // Not part of the stored form, so it needs its own comparison beside the bytes.
        const Quaternionf configuration = joint.GetConfigurationRotation();
        ScopedLogCapture capture;
        row.set(joint); // refused by the setter: the stored values stay
        EXPECT_EQ(objectmodeltest::WriteStoredForm(joint), before);
        EXPECT_EQ(joint.GetConfigurationRotation(), configuration);
        // Making the joint anew from the stored values must succeed without a message of its own,
        // which the count of one below also covers.
        joint.SetConnectedBody(b); // made anew for the new actor
        EXPECT_NE(joint.GetKitJoint(), nullptr);
        const std::vector<std::string> messages = LoggedMessages(capture);
        ASSERT_EQ(messages.size(), 1u) << capture.All();
        EXPECT_NE(messages[0].find(std::string("CharacterJoint.") + row.setter), std::string::npos) << messages[0];
        DestroyObjectImmediateChecked(&joint, false);
    }
    EXPECT_EQ(GetPhysicsScene()->GetNbJoints(), 0u);
}

// Swapped bodies: the connected body is the first actor, and each body keeps its own frame.
TEST_F(D6JointRecordingTest, SwappedBodiesExchangeActorsAndFrames)
{
    MakeBodies();
    // Two joints with the same settings on the same bodies; the swap flag is their one difference,
    // so the plain joint supplies the expected frames.
    Kavra::ConfigurableJoint& plain = Add<Kavra::ConfigurableJoint>(a->GetGameObject());
    Kavra::ConfigurableJoint& swapped = Add<Kavra::ConfigurableJoint>(a->GetGameObject());
    for (Kavra::ConfigurableJoint* joint : {&plain, &swapped})
    {
        joint->SetAnchor(Vector3f(0.0f, 0.5f, 0.25f));
        joint->SetAxis(Vector3f(0.0f, 0.0f, 1.0f));
        joint->SetSecondaryAxis(Vector3f(1.0f, 1.0f, 0.0f));
    }
    // Set before the connected body, so that the kit joint made for the new actor is already built
    // with the bodies exchanged.
    swapped.SetSwapBodies(true);
    plain.SetConnectedBody(b);
    swapped.SetConnectedBody(b);
    ASSERT_NE(plain.GetKitJoint(), nullptr);
    ASSERT_NE(swapped.GetKitJoint(), nullptr);
    const PhysicsKit::D6JointDesc& p = D6(plain);
    const PhysicsKit::D6JointDesc& s = D6(swapped);
    EXPECT_EQ(p.actor[0], a->GetActor());
    EXPECT_EQ(p.actor[1], b->GetActor());
    EXPECT_EQ(s.actor[0], b->GetActor());
    EXPECT_EQ(s.actor[1], a->GetActor());
    for (int side = 0; side < 2; ++side)
    {
        // Exact equality with the opposite side: swapping exchanges finished frames and does not
        // compute them another way round.
        EXPECT_EQ(s.localAnchor[side], p.localAnchor[1 - side]);
        EXPECT_EQ(s.localAxis[side], p.localAxis[1 - side]);
        EXPECT_EQ(s.localNormal[side], p.localNormal[1 - side]);
    }
    // Each frame sits where the anchor is, on its own body.
    const Vector3f worldAnchor = TA().TransformPoint(Vector3f(0.0f, 0.5f, 0.25f));
    // Side 0 now belongs to body B, so its frame is read through B's transform and must still land
    // on A's anchor.
    ExpectVec(SideInWorld(s, 0, &TB()).anchor, worldAnchor);
    ExpectVec(SideInWorld(s, 1, &TA()).anchor, worldAnchor);
    ExpectVec(SideInWorld(s, 1, &TA()).axis, TA().TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)));

    // Without a connected body the world is the first side, with its frame in world space.
    swapped.SetConnectedBody(nullptr);
    // With no connected body the null actor comes first. Side 0 then holds the anchor in world
    // space, and side 1 holds it as it was given, in A's space.
    const PhysicsKit::D6JointDesc& w = D6(swapped);
    EXPECT_EQ(w.actor[0], nullptr);
    EXPECT_EQ(w.actor[1], a->GetActor());
    ExpectVec(V(w.localAnchor[0]), worldAnchor);
    ExpectVec(V(w.localAxis[0]), TA().TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)));
    ExpectVec(V(w.localAnchor[1]), Vector3f(0.0f, 0.5f, 0.25f));
}

// The frames of a swapped joint are computed with the own body first and then exchanged, by Create and by
// the axis and anchor refreshes alike; a repeated Create keeps them.
TEST_F(D6JointRecordingTest, ASwappedJointsRefreshedFramesAreTheFramesOfAFreshCreate)
{
    MakeBodies();
    // Sets the flag and the anchor before the connected body, so the kit joint made for that body
    // has both.
    const auto configure = [&](Kavra::ConfigurableJoint& joint, bool connected)
    {
        joint.SetSwapBodies(true);
        joint.SetAnchor(Vector3f(0.2f, 0.5f, 0.0f));
        joint.SetConnectedBody(connected ? PPtr<Rigidbody>(b) : PPtr<Rigidbody>());
    };
    for (bool connected : {true, false})
    {
        SCOPED_TRACE(connected ? "to a body" : "to the world");
        Kavra::ConfigurableJoint& live = Add<Kavra::ConfigurableJoint>(a->GetGameObject());
        configure(live, connected);
        PhysicsKit::Joint* kit = live.GetKitJoint();
        ASSERT_NE(kit, nullptr);
        // A copy and not a reference, because the Create below loads a description into the same
        // kit joint.
        const PhysicsKit::D6JointDesc first = D6(live);
        // Create again on the live joint: read back in the kit's order, the frames stay.
        live.Create();
        EXPECT_EQ(live.GetKitJoint(), kit);
        // Tolerance 0: a repeated Create must not recompute the frames or exchange them a second
        // time.
        ExpectSameFrames(D6(live), first, 0.0f);

        GetPhysicsSDK()->ClearRecordedCalls();
        // Changes both axes and the anchor on the live joint. These are the refreshes whose result
        // has to equal frames built from nothing.
        live.SetAxis(Vector3f(0.0f, 1.0f, 1.0f));
        live.SetSecondaryAxis(Vector3f(1.0f, 0.0f, 0.0f));
        live.SetAnchor(Vector3f(-0.3f, 0.0f, 0.7f));
        EXPECT_TRUE(Matching("CreateJoint(").empty());
        EXPECT_EQ(live.GetKitJoint(), kit);

        Kavra::ConfigurableJoint& fresh = Add<Kavra::ConfigurableJoint>(a->GetGameObject());
        fresh.SetAxis(Vector3f(0.0f, 1.0f, 1.0f));
        fresh.SetSecondaryAxis(Vector3f(1.0f, 0.0f, 0.0f));
        // Brings in an earlier anchor that the next line replaces, so both joints end with the
        // same settings by different routes.
        configure(fresh, connected);
        fresh.SetAnchor(Vector3f(-0.3f, 0.0f, 0.7f));
        fresh.SetConnectedBody(connected ? nullptr : b); // made anew twice: every frame from scratch
        fresh.SetConnectedBody(connected ? b : nullptr);
        ASSERT_NE(fresh.GetKitJoint(), nullptr);
        EXPECT_EQ(D6(fresh).actor[0], D6(live).actor[0]);
        // With the bodies exchanged the joint's own body is the second actor, whether the first
        // one is B or the world.
        EXPECT_EQ(D6(fresh).actor[1], a->GetActor());
        ExpectSameFrames(D6(live), D6(fresh));
        DestroyObjectImmediateChecked(&live, false);
        DestroyObjectImmediateChecked(&fresh, false);
    }

    // A connected body left inactive: the world side of a swapped joint holds world-space frames.
    Kavra::ConfigurableJoint& joint = Add<Kavra::ConfigurableJoint>(a->GetGameObject());
    // Deactivated before the joint is configured, so the connected body is set but offers no
    // actor, and the first side falls back to the world.
    b->GetGameObject().Deactivate();
    configure(joint, true);
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    EXPECT_EQ(D6(joint).actor[0], nullptr);
    ExpectVec(V(D6(joint).localAnchor[0]), TA().TransformPoint(Vector3f(0.2f, 0.5f, 0.0f)));
    ExpectVec(V(D6(joint).localAxis[0]), TA().TransformDirection(Vector3f(1.0f, 0.0f, 0.0f)));
}

// The object is turned 90 degrees about z and the joint's axis is z, so the axis looks the same in
// both modes. It is the secondary axis x that tells them apart.
TEST_F(D6JointRecordingTest, WorldSpaceAxesIgnoreTheObjectsRotationWhileTheAnchorFollowsIt)
{
    MakeBodies();
    for (bool worldSpace : {true, false})
    {
        SCOPED_TRACE(worldSpace ? "world space" : "body space");
        GameObject& object = MakeObject("turned", Vector3f(1.0f, 1.0f, 0.0f));
        object.GetTransform().SetLocalEulerAngles(Vector3f(0.0f, 0.0f, 90.0f));
        AddBody(object);
        auto* joint = static_cast<Kavra::ConfigurableJoint*>(Object::CreateByClassID(
            Kavra::ConfigurableJoint::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        joint->Reset();
        joint->SetAnchor(Vector3f(1.0f, 0.0f, 0.0f));
        joint->SetAxis(Vector3f(0.0f, 0.0f, 1.0f));
        joint->SetSecondaryAxis(Vector3f(1.0f, 0.0f, 0.0f));
        // Set before the joint is attached, so the first frames are already computed in the chosen
        // space.
        joint->SetConfiguredInWorldSpace(worldSpace);
        object.AttachComponent(*joint);
        joint->SetConnectedBody(b); // Create
        ASSERT_NE(joint->GetKitJoint(), nullptr);
        const PhysicsKit::D6JointDesc& desc = D6(*joint);
        const Transform& t = object.GetTransform();
        const WorldFrame own = SideInWorld(desc, 0, &t);
        const WorldFrame other = SideInWorld(desc, 1, &TB());
        // The anchor: (1, 0, 0) turned 90 degrees about z, from (1, 1, 0).
        ExpectVec(own.anchor, Vector3f(1.0f, 2.0f, 0.0f));
        ExpectVec(other.anchor, own.anchor);
        // In world space x stays x. In body space the turn of 90 degrees about z takes x to y.
        const Vector3f wantNormal = worldSpace ? Vector3f(1.0f, 0.0f, 0.0f) : Vector3f(0.0f, 1.0f, 0.0f);
        ExpectVec(own.axis, Vector3f(0.0f, 0.0f, 1.0f));
        ExpectVec(own.normal, wantNormal);
        // The connected body's side must agree in world space, whichever space the axes were given
        // in.
        ExpectVec(other.normal, wantNormal);
    }
}

// Like the character joint's test, with a larger form: the names in order, the flags that decide
// padding, the byte count, and a round trip of changed values.
TEST_F(D6JointRecordingTest, ConfigurableStoredFormAndTypeTree)
{
    MakeBodies();
    Kavra::ConfigurableJoint& joint = Add<Kavra::ConfigurableJoint>(a->GetGameObject());
    TypeTreeNode root;
    GenerateTypeTree(joint, root, kTransferNone);
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"m_GameObject",
                                                          "m_ConnectedBody",
                                                          "m_Anchor",
                                                          "m_Axis",
                                                          "m_AutoConfigureConnectedAnchor",
                                                          "m_ConnectedAnchor",
                                                          "m_SecondaryAxis",
                                                          "m_XMotion",
                                                          "m_YMotion",
                                                          "m_ZMotion",
                                                          "m_AngularXMotion",
                                                          "m_AngularYMotion",
                                                          "m_AngularZMotion",
                                                          "m_LinearLimit",
                                                          "m_LowAngularXLimit",
                                                          "m_HighAngularXLimit",
                                                          "m_AngularYLimit",
                                                          "m_AngularZLimit",
                                                          "m_TargetPosition",
                                                          "m_TargetVelocity",
                                                          "m_XDrive",
                                                          "m_YDrive",
                                                          "m_ZDrive",
                                                          "m_TargetRotation",
                                                          "m_TargetAngularVelocity",
                                                          "m_RotationDriveMode",
                                                          "m_AngularXDrive",
                                                          "m_AngularYZDrive",
                                                          "m_SlerpDrive",
                                                          "m_ProjectionMode",
                                                          "m_ProjectionDistance",
                                                          "m_ProjectionAngle",
                                                          "m_ConfiguredInWorldSpace",
                                                          "m_SwapBodies",
                                                          "m_BreakForce",
                                                          "m_BreakTorque",
                                                          "m_EnableCollision"}));
    for (const char* name : {"m_SecondaryAxis", "m_TargetPosition", "m_TargetRotation"})
    {
        SCOPED_TRACE(name);
        const TypeTreeNode* node = FindTypeTreeNodeByPath(root, name);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->m_MetaFlag, uint32_t(kMetaValueStructure));
    }
    const TypeTreeNode* drive = FindTypeTreeNodeByPath(root, "m_SlerpDrive");
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(drive->m_Type.c_str(), std::string("JointDrive"));
    // The drive record is at version 2 while the limit record checked below is at version 1.
    EXPECT_EQ(drive->m_Version, 2);
    EXPECT_EQ(ChildNames(*drive),
              (std::vector<std::string>{"mode", "positionSpring", "positionDamper", "maximumForce"}));
    for (const auto& member : drive->m_Children)
        EXPECT_EQ(member.m_MetaFlag, uint32_t(kMetaManagerSettings));
    const TypeTreeNode* limit = FindTypeTreeNodeByPath(root, "m_LinearLimit");
    ASSERT_NE(limit, nullptr);
    EXPECT_EQ(limit->m_Version, 1);
    for (const auto& member : limit->m_Children)
        EXPECT_EQ(member.m_MetaFlag, uint32_t(kMetaManagerSettings));
    const TypeTreeNode* mode = FindTypeTreeNodeByPath(root, "m_XMotion");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->m_ByteSize, 4);
    const TypeTreeNode* swap = FindTypeTreeNodeByPath(root, "m_SwapBodies");
    ASSERT_NE(swap, nullptr);
    EXPECT_EQ(swap->m_ByteSize, 1);
    // The second of the two bools carries the align flag, so padding follows it and not the first
    // one: 2 bytes grow to 4.
    EXPECT_NE(swap->m_MetaFlag & kMetaAlignBytes, 0u);
    const TypeTreeNode* world = FindTypeTreeNodeByPath(root, "m_ConfiguredInWorldSpace");
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->m_MetaFlag & kMetaAlignBytes, 0u);

    // Head 56; secondary axis 12; six motions 24; five limits 80; two vectors 24; three drives 48;
    // rotation 16; vector 12; mode 4; three drives 48; projection 12; two bools 2 padded to 4; tail 9.
    const std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(joint);
    // The sum is 349 bytes. As with the character joint, the odd count comes from the single
    // collision byte at the end of the tail.
    EXPECT_EQ(bytes.size(), 56u + 12u + 24u + 80u + 24u + 48u + 16u + 12u + 4u + 48u + 12u + 4u + 9u);

    joint.SetConnectedBody(b);
    joint.SetSecondaryAxis(Vector3f(0.0f, 0.0f, 1.0f));
    // Just some of the settings are changed, so the round trip also shows that untouched ones come
    // back with their defaults.
    joint.SetYMotion(0);
    joint.SetAngularZMotion(1);
    joint.SetHighAngularXLimit(SoftJointLimit{30.0f, 0.1f, 2.0f, 3.0f});
    joint.SetTargetVelocity(Vector3f(1.0f, 2.0f, 3.0f));
    joint.SetZDrive(JointDrive{3, 4.0f, 5.0f, 6.0f});
    joint.SetTargetRotation(Quaternionf(0.0f, 1.0f, 0.0f, 0.0f));
    joint.SetRotationDriveMode(1);
    joint.SetSlerpDrive(JointDrive{1, 7.0f, 8.0f, 9.0f});
    joint.SetProjectionMode(1);
    joint.SetProjectionDistance(0.25f);
    joint.SetProjectionAngle(12.0f);
    joint.SetSwapBodies(true);
    joint.SetBreakForce(500.0f);
    const std::vector<uint8_t> changed = objectmodeltest::WriteStoredForm(joint);
    // The form has a fixed size: changing values, or connecting a body, does not change its
    // length.
    ASSERT_EQ(changed.size(), bytes.size());
    auto* copy = static_cast<Kavra::ConfigurableJoint*>(
        Object::CreateByClassID(Kavra::ConfigurableJoint::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_EQ(objectmodeltest::ReadStoredForm(*copy, changed), changed.size());
    EXPECT_EQ(copy->GetConnectedBody(), PPtr<Rigidbody>(b));
    EXPECT_EQ(copy->GetSecondaryAxis(), Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(copy->GetYMotion(), 0);
    EXPECT_EQ(copy->GetAngularZMotion(), 1);
    // X was left alone, so this is the default free motion, which reads as 2.
    EXPECT_EQ(copy->GetXMotion(), 2);
    EXPECT_EQ(copy->GetHighAngularXLimit(), (SoftJointLimit{30.0f, 0.1f, 2.0f, 3.0f}));
    EXPECT_EQ(copy->GetTargetVelocity(), Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(copy->GetZDrive(), (JointDrive{3, 4.0f, 5.0f, 6.0f}));
    EXPECT_EQ(copy->GetXDrive(), (JointDrive{0, 0.0f, 0.0f, kLargest}));
    EXPECT_EQ(copy->GetTargetRotation(), Quaternionf(0.0f, 1.0f, 0.0f, 0.0f));
    EXPECT_EQ(copy->GetRotationDriveMode(), 1);
    EXPECT_EQ(copy->GetSlerpDrive(), (JointDrive{1, 7.0f, 8.0f, 9.0f}));
    EXPECT_EQ(copy->GetProjectionMode(), 1);
    EXPECT_EQ(copy->GetProjectionDistance(), 0.25f);
    EXPECT_EQ(copy->GetProjectionAngle(), 12.0f);
    EXPECT_FALSE(copy->GetConfiguredInWorldSpace());
    EXPECT_TRUE(copy->GetSwapBodies());
    EXPECT_EQ(copy->GetBreakForce(), 500.0f);
    // Comparing all bytes covers the fields that have no getter check above.
    EXPECT_EQ(objectmodeltest::WriteStoredForm(*copy), changed);
    DestroySingleObject(copy);
}

// Real Bullet ----------------------------------------------------------------------------------------------

class D6JointWorldTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        // One call of Step(60) is one second of simulated time, and the step counts in the tests
        // below are worked out on that basis.
        GetTimeManager().SetFixedDeltaTime(1.0f / 60.0f);
    }
    static void Step(int steps)
    {
        // Calls the manager directly, so exactly this many physics steps run with no frame loop in
        // between.
        for (int i = 0; i < steps; ++i)
            GetPhysicsManager()->FixedUpdate();
    }
    static BoxCollider& AddBox(GameObject& gameObject, const Vector3f& size)
    {
        EngineString error;
        auto* box =
            static_cast<BoxCollider*>(AddComponent(gameObject, BoxCollider::kClassID, nullptr, &error));
        EXPECT_NE(box, nullptr) << error.c_str();
        box->SetSize(size);
        return *box;
    }
    // A body whose game object has its pose before the body is added.
    static Rigidbody& PosedBody(const char* name, const Vector3f& position, const Vector3f& euler)
    {
        GameObject& object = MakeObject(name, position);
        object.GetTransform().SetLocalEulerAngles(euler);
        return AddBody(object);
    }
};

// The rotation of `body` against `reference` (world when null), as a unit quaternion.
Quaternionf Relative(const Transform* reference, const Transform& body)
{
    const Quaternionf own = Normalize(body.GetRotation());
    if (reference == nullptr)
        return own;
    // Undoing the reference's rotation first leaves the body's rotation as the reference sees it:
    // if both are turned 30 degrees about y, the result is the identity.
    return Conjugate(Normalize(reference->GetRotation())) * own;
}

// Angles (degrees) of a rotation about x, y and z: twist about x first, then the swing that takes x to
// where it ends (its y and z parts).
struct TwistSwing
{
    // The two swing angles are measured separately from where x ends up, so they describe a bend
    // about y or z alone most clearly.
    float twist, swingY, swingZ;
};

TwistSwing Decompose(const Quaternionf& q)
{
    // Splits q into swing * twist. The swing is the rotation that takes x to its final direction;
    // removing it from q leaves a rotation about x, so the x and w parts of that rest give the
    // twist.
    const Vector3f x = RotateVectorByQuat(q, Vector3f(1.0f, 0.0f, 0.0f));
    const Quaternionf swing = FromToRotation(Vector3f(1.0f, 0.0f, 0.0f), x);
    const Quaternionf twist = Conjugate(swing) * q;
    const float toDegrees = 180.0f / kPi;
    TwistSwing result;
    result.twist = 2.0f * std::atan2(twist.x, twist.w) * toDegrees;
    // Twice an atan2 lies between -360 and 360 degrees, so it is brought back by one turn. A twist
    // of 20 degrees whose quaternion has the opposite sign first gives -340, and adding 360
    // restores 20.
    if (result.twist > 180.0f)
        result.twist -= 360.0f;
    if (result.twist < -180.0f)
        result.twist += 360.0f;
    // The swing's angle about y and z, from where it takes x.
    result.swingZ = std::atan2(x.y, x.x) * toDegrees;
    // A positive turn about y takes x towards -z, hence the minus sign.
    result.swingY = std::atan2(-x.z, x.x) * toDegrees;
    return result;
}

// A fresh character joint (swing-2 limit 0) holds a box to the world at its centre; torques about the
// joint's third axis do not turn it, torques about its twist axis turn it only inside the twist range.
TEST_F(D6JointWorldTest, AFreshCharacterJointBlocksTheThirdAxisAndKeepsTheTwistInItsRange)
{
    // Collected over both signs of the torque: the positive run pushes the twist to its upper end
    // and the negative run to its lower end, so both are checked after the loop.
    float lowest = 0.0f;
    float highest = 0.0f;
    for (float sign : {1.0f, -1.0f})
    {
        SCOPED_TRACE(sign);
        Rigidbody& body = MakeBody("limb", Vector3f(0.0f, 5.0f, 0.0f));
        AddBox(body.GetGameObject(), Vector3f(1.0f, 0.4f, 0.4f));
        // Without gravity the two torques are the only load on the joint.
        body.SetUseGravity(false);
        Kavra::CharacterJoint& joint = Add<Kavra::CharacterJoint>(body.GetGameObject());
        ASSERT_NE(joint.GetKitJoint(), nullptr);
        const Transform& t = body.GetGameObject().GetTransform();
        float worstThird = 0.0f;
        for (int step = 0; step < 120; ++step)
        {
            // About the third axis (z) and about the twist axis (x), in the body's frame.
            body.AddTorque(t.TransformDirection(Vector3f(0.0f, 0.0f, sign * 3.0f)));
            // The direction is transformed anew at each step, because the body turns about its
            // twist axis and its z axis turns with it.
            body.AddTorque(t.TransformDirection(Vector3f(sign * 1.5f, 0.0f, 0.0f)));
            Step(1);
            const TwistSwing angles = Decompose(Relative(nullptr, t));
            worstThird = std::max(worstThird, std::fabs(angles.swingZ));
            lowest = std::min(lowest, angles.twist);
            highest = std::max(highest, angles.twist);
        }
        // Less than one degree in two seconds of steady torque: the limit of 0 holds the third
        // axis.
        EXPECT_LT(worstThird, 1.0f);
        // The anchor stays where it was.
        ExpectVec(t.GetPosition(), Vector3f(0.0f, 5.0f, 0.0f), 0.01f);
        // The second run needs a body that is unturned and at rest, so this one is removed.
        DestroyObjectImmediateChecked(&body.GetGameObject(), false);
    }
    // The body turns about its twist axis, against the world, between -20 and 70 degrees: both ends are
    // reached and held.
    EXPECT_NEAR(lowest, -20.0f, 1.0f);
    EXPECT_NEAR(highest, 70.0f, 1.0f);
}

// Three capsules hanging from the world by character joints: they fall and come to rest with every joint
// inside its limits and the ends still joined.
TEST_F(D6JointWorldTest, AChainOfThreeCharacterJointedCapsulesFallsAndSettlesInsideItsLimits)
{
    // Horizontal capsules 1 m long along x; each joint at the left end of its capsule, twist along x,
    // swing 1 about z (the chain may bend down by 20 degrees at each joint, so that every link comes to
    // rest against its limit short of hanging straight down), swing 2 about -y (none).
    Rigidbody* links[3];
    Kavra::CharacterJoint* joints[3];
    for (int i = 0; i < 3; ++i)
    {
        // The centres lie at x = 0.5, 1.5 and 2.5, so the left ends, where the joints sit, are at
        // 0, 1 and 2.
        links[i] = &MakeBody("link", Vector3f(0.5f + float(i), 4.0f, 0.0f));
        EngineString error;
        auto* capsule = static_cast<CapsuleCollider*>(
            AddComponent(links[i]->GetGameObject(), CapsuleCollider::kClassID, nullptr, &error));
        ASSERT_NE(capsule, nullptr) << error.c_str();
        capsule->SetDirection(0);
        capsule->SetRadius(0.1f);
        capsule->SetHeight(1.0f);
        // Called after the capsule has its final radius and height, so that the mass distribution
        // fits the shape.
        links[i]->UpdateMassDistribution();
        // A chain resting on its limits needs more than the default six solver iterations to hold them
        // to a degree; as a ragdoll's bodies get.
        links[i]->GetActor()->SetSolverIterationCount(20);
        joints[i] = &Add<Kavra::CharacterJoint>(links[i]->GetGameObject());
        // The left end of the capsule in its own space, half of its height of 1 along x.
        joints[i]->SetAnchor(Vector3f(-0.5f, 0.0f, 0.0f));
        joints[i]->SetSwingAxis(Vector3f(0.0f, 0.0f, 1.0f));
        joints[i]->SetSwing1Limit(SoftJointLimit{20.0f, 0.0f, 0.0f, 0.0f});
        // The first link hangs from the world and the others from the link before. The chain is
        // still straight here, so the limits are measured from the horizontal pose.
        joints[i]->SetConnectedBody(i == 0 ? nullptr : links[i - 1]);
        ASSERT_NE(joints[i]->GetKitJoint(), nullptr);
    }
    const Transform& last = links[2]->GetGameObject().GetTransform();
    const float startTip = last.TransformPoint(Vector3f(0.5f, 0.0f, 0.0f)).y;
    Step(300);
    const float tip = last.TransformPoint(Vector3f(0.5f, 0.0f, 0.0f)).y;
    // With 20 degrees more at each joint the links end near 20, 40 and 60 degrees below the
    // horizontal. The tip then drops by about 0.34 + 0.64 + 0.87 = 1.85, well over the 1 asked
    // for.
    EXPECT_LT(tip, startTip - 1.0f); // it fell
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const Transform& t = links[i]->GetGameObject().GetTransform();
        // The first link is measured against the world and the others against the previous link,
        // the same pairs that the joints connect.
        const Transform* previous = i == 0 ? nullptr : &links[i - 1]->GetGameObject().GetTransform();
        const TwistSwing angles = Decompose(Relative(previous, t));
        // Bent down about z against the swing-1 limit, not about y, not twisted beyond its range.
        EXPECT_NEAR(angles.swingZ, -20.0f, 2.0f);
        EXPECT_LT(std::fabs(angles.swingY), 2.0f);
        // The default twist range of -20 to 70 degrees with one degree allowed on each side.
        EXPECT_GT(angles.twist, -21.0f);
        EXPECT_LT(angles.twist, 71.0f);
        // Joined: the left end sits on the previous capsule's right end (or the world anchor).
        const Vector3f left = t.TransformPoint(Vector3f(-0.5f, 0.0f, 0.0f));
        const Vector3f want = previous != nullptr ? previous->TransformPoint(Vector3f(0.5f, 0.0f, 0.0f))
                                                  : Vector3f(0.0f, 4.0f, 0.0f);
        ExpectVec(left, want, 0.02f);
        // At rest.
        EXPECT_LT(Magnitude(links[i]->GetVelocity()), 0.05f);
    }
}

// A configurable joint with every motion free (the default) moves its body exactly as a free body moves.
TEST_F(D6JointWorldTest, AConfigurableJointWithEveryMotionFreeConstrainsNothing)
{
    Rigidbody& free = MakeBody("free", Vector3f(-3.0f, 5.0f, 0.0f));
    Rigidbody& jointed = MakeBody("jointed", Vector3f(3.0f, 5.0f, 0.0f));
    Rigidbody& other = MakeBody("other", Vector3f(3.0f, 8.0f, 0.0f));
    // Keeps the connected body in place, so that a pull through the joint would show as a
    // difference in the jointed body's path.
    other.SetIsKinematic(true);
    for (Rigidbody* body : {&free, &jointed})
    {
        // Both bodies get the same box, velocity and spin, so the joint is the one thing that
        // could make them move differently.
        AddBox(body->GetGameObject(), Vector3f(1.0f, 0.5f, 2.0f));
        body->SetVelocity(Vector3f(1.0f, 2.0f, 0.5f));
        body->SetAngularVelocity(Vector3f(0.3f, 2.0f, -1.0f));
    }
    Kavra::ConfigurableJoint& joint = Add<Kavra::ConfigurableJoint>(jointed.GetGameObject());
    // Projection is switched on to show that it has nothing to correct while all motions are free.
    joint.SetProjectionMode(2);
    joint.SetConnectedBody(&other);
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    EXPECT_EQ(D6(joint).projectionMode, uint32_t(PhysicsKit::kJointProjectionLinearMinDist));
    const Transform& a = free.GetGameObject().GetTransform();
    const Transform& b = jointed.GetGameObject().GetTransform();
    for (int step = 0; step < 90; ++step)
    {
        Step(1);
        // The bodies start 6 apart along x, from -3 to 3, and must keep that distance in free
        // fall.
        ExpectVec(b.GetPosition() - a.GetPosition(), Vector3f(6.0f, 0.0f, 0.0f), 1e-4f);
        ExpectSameRotation(b.GetRotation(), a.GetRotation(), 1e-4f);
    }
    // Makes sure the bodies really fell. After 1.5 seconds the height is about 5 + 2 * 1.5 - 9.81
    // * 1.5 * 1.5 / 2 = -3.
    EXPECT_LT(a.GetPosition().y, 0.0f);
}

// The car's corner: a sphere wheel body on a spring joint plus a configurable joint (x and z locked, y
// free, rotation locked) to the car's body, a heavy body held in the air and turned about y. The wheel
// follows the body's yaw and stays at its corner, while the spring carries it vertically.
TEST_F(D6JointWorldTest, TheCarsCornerWheelFollowsTheBodysYawWhileTheSpringCarriesIt)
{
    Rigidbody& car = MakeBody("car", Vector3f(0.0f, 3.0f, 0.0f));
    car.SetUseGravity(false);
    AddBox(car.GetGameObject(), Vector3f(2.0f, 0.5f, 4.0f));
    // Fifty times the wheel's mass, so the wheel's pull hardly disturbs the car between two calls
    // of `hold`.
    car.SetMass(1000.0f);
    const Vector3f corner(1.5f, -1.0f, 2.0f); // the wheel's rest place in the car's space
    Rigidbody& wheel = MakeBody("wheel", car.GetGameObject().GetTransform().TransformPoint(corner));
    EngineString error;
    ASSERT_NE(AddComponent(wheel.GetGameObject(), SphereCollider::kClassID, nullptr, &error), nullptr);
    const float mass = 20.0f;
    const float stiffness = 4000.0f;
    wheel.SetMass(mass);
    Kavra::SpringJoint& spring = Add<Kavra::SpringJoint>(wheel.GetGameObject());
    spring.SetMinDistance(0.0f);
    // With both distances at 0 the spring pulls towards the anchor from any side, so the wheel's
    // rest place is the anchor itself, less the sag.
    spring.SetMaxDistance(0.0f);
    spring.SetSpring(stiffness);
    // Critical damping, 2 * sqrt(k * m) = 2 * sqrt(4000 * 20), about 566: the wheel reaches its
    // rest place without swinging past it.
    spring.SetDamper(2.0f * std::sqrt(stiffness * mass));
    spring.SetConnectedBody(&car);
    Kavra::ConfigurableJoint& guide = Add<Kavra::ConfigurableJoint>(wheel.GetGameObject());
    guide.SetXMotion(Kavra::ConfigurableJoint::kLocked);
    guide.SetYMotion(Kavra::ConfigurableJoint::kFree);
    guide.SetZMotion(Kavra::ConfigurableJoint::kLocked);
    guide.SetAngularXMotion(Kavra::ConfigurableJoint::kLocked);
    guide.SetAngularYMotion(Kavra::ConfigurableJoint::kLocked);
    guide.SetAngularZMotion(Kavra::ConfigurableJoint::kLocked);
    // Comes after the motions are set, so the kit joint made for the car already has them locked.
    guide.SetConnectedBody(&car);
    ASSERT_NE(guide.GetKitJoint(), nullptr);
    ASSERT_NE(spring.GetKitJoint(), nullptr);

    // The spring's stretch under the wheel's weight: 20 * 9.81 / 4000 = 0.049 m.
    const float sag = mass * 9.81f / stiffness;
    const Transform& carTransform = car.GetGameObject().GetTransform();
    const Transform& wheelTransform = wheel.GetGameObject().GetTransform();
    // The car is held where it is, its weight carried by the hand that holds it up.
    const auto hold = [&](float turnRate)
    {
        // Run before each step. It puts back the position and the two velocities but leaves the
        // rotation alone, so the car keeps the angle it has turned so far.
        car.SetVelocity(Vector3f(0.0f, 0.0f, 0.0f));
        car.SetAngularVelocity(Vector3f(0.0f, turnRate, 0.0f));
        car.SetPosition(Vector3f(0.0f, 3.0f, 0.0f));
    };
    for (int step = 0; step < 60; ++step) // settle on the spring
    {
        hold(0.0f);
        Step(1);
    }
    // Measured in the car's space, where the rest place is fixed even while the car turns.
    ExpectVec(carTransform.InverseTransformPoint(wheelTransform.GetPosition()),
              corner - Vector3f(0.0f, sag, 0.0f), 0.01f);
    // Turn the car about y at 45 degrees per second for two seconds.
    for (int step = 0; step < 120; ++step)
    {
        // 45 degrees per second over 120 steps of 1/60 second makes 90 degrees.
        hold(Radians(45.0f));
        Step(1);
        const Vector3f local = carTransform.InverseTransformPoint(wheelTransform.GetPosition());
        // Ends the test at the first value that is not finite, which would otherwise fail the
        // comparisons at all the remaining steps.
        ASSERT_TRUE(std::isfinite(local.x) && std::isfinite(local.y) && std::isfinite(local.z)) << step;
        // At its corner across and along the car, at every step.
        EXPECT_NEAR(local.x, corner.x, 0.02f) << step;
        EXPECT_NEAR(local.z, corner.z, 0.02f) << step;
        // Height gets a wider tolerance than x and z, because the spring and not a locked motion
        // carries it.
        EXPECT_NEAR(local.y, corner.y - sag, 0.05f) << step;
        ExpectSameRotation(wheelTransform.GetRotation(), carTransform.GetRotation(), 0.01f);
    }
    // The car did turn a quarter: the wheel went round with it.
    const Vector3f carX = carTransform.TransformDirection(Vector3f(1.0f, 0.0f, 0.0f));
    // The car's x axis after a turn by an angle about y is (cos, 0, -sin), so atan2(-z, x) gives
    // the angle back.
    EXPECT_NEAR(std::atan2(-carX.z, carX.x) * 180.0f / kPi, 90.0f, 1.0f);
    // A quarter turn about y takes (x, z) to (z, -x), so the corner at (1.5, 2) ends at (2, -1.5).
    EXPECT_NEAR(wheelTransform.GetPosition().x, corner.z, 0.05f);
    EXPECT_NEAR(wheelTransform.GetPosition().z, -corner.x, 0.05f);
    // Still carried by the spring: resting at the sag below the anchor.
    for (int step = 0; step < 60; ++step)
    {
        hold(0.0f);
        Step(1);
    }
    EXPECT_NEAR(carTransform.InverseTransformPoint(wheelTransform.GetPosition()).y, corner.y - sag, 0.01f);
}

// A kit joint that broke (here: its connected body's actor left the scene) is released at the next Create
// and replaced by a new one from the same description, which holds again.
TEST_F(D6JointWorldTest, AJointThatBrokeIsReplacedAtTheNextCreate)
{
    Rigidbody& hook = MakeBody("hook", Vector3f(0.0f, 5.0f, 0.0f));
    // The hook must not fall with the load, so that the joint alone decides whether the load stays
    // up.
    hook.SetIsKinematic(true);
    Rigidbody& load = MakeBody("load", Vector3f(0.0f, 4.0f, 0.0f));
    AddBox(load.GetGameObject(), Vector3f(0.5f, 0.5f, 0.5f));
    Kavra::ConfigurableJoint& joint = Add<Kavra::ConfigurableJoint>(load.GetGameObject());
    // Locks the three linear and three angular motions through pointers to their setters, which
    // makes the load rigid with the hook.
    for (auto set :
         {&Kavra::ConfigurableJoint::SetXMotion, &Kavra::ConfigurableJoint::SetYMotion,
          &Kavra::ConfigurableJoint::SetZMotion, &Kavra::ConfigurableJoint::SetAngularXMotion,
          &Kavra::ConfigurableJoint::SetAngularYMotion, &Kavra::ConfigurableJoint::SetAngularZMotion})
        (joint.*set)(Kavra::ConfigurableJoint::kLocked);
    // Far above the load's weight, so the joint does not break by force in this test. The value is
    // also looked for in the replacement joint.
    joint.SetBreakForce(1e6f);
    joint.SetConnectedBody(&hook);
    Step(30);
    const Transform& t = load.GetGameObject().GetTransform();
    EXPECT_NEAR(t.GetPosition().y, 4.0f, 0.01f);

    // The hook leaves the scene: the kit joint is broken and acts no more, the load falls.
    hook.GetGameObject().Deactivate();
    // The component still holds the broken kit joint; nothing replaces it until Create is called.
    PhysicsKit::Joint* broken = joint.GetKitJoint();
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->GetState(), PhysicsKit::JointState::kJointBroken);
    Step(30);
    // Half a second of free fall is about 1.2 m, which takes the load from 4 to roughly 2.8.
    EXPECT_LT(t.GetPosition().y, 3.0f);

    // Back, and a Create: a new kit joint from the same settings holds the load where it is now.
    hook.GetGameObject().Activate();
    // Stops the fall, so the new joint takes hold of a load at rest and the height read next stays
    // the expected one.
    load.SetVelocity(Vector3f(0.0f, 0.0f, 0.0f));
    const float fallen = t.GetPosition().y;
    joint.Create();
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    EXPECT_EQ(joint.GetKitJoint()->GetState(), PhysicsKit::JointState::kJointSimulating);
    // Exactly one joint: the broken one has been released and not left beside its replacement.
    EXPECT_EQ(GetPhysicsScene()->GetNbJoints(), 1u);
    // Compared with the actor the hook has now, after it left the scene and came back.
    EXPECT_EQ(D6(joint).actor[1], hook.GetActor());
    EXPECT_EQ(D6(joint).maxForce, 1e6f);
    EXPECT_EQ(D6(joint).yMotion, uint32_t(PhysicsKit::kD6MotionLocked));
    Step(60);
    // The new joint holds the load at the height to which it fell and does not draw it back to 4.
    EXPECT_NEAR(t.GetPosition().y, fallen, 0.02f);
}

// Changing the collision flag of a live joint lets the two bodies collide without making the joint anew.
TEST_F(D6JointWorldTest, TheCollisionFlagOfALiveJointLetsTheBodiesCollide)
{
    Rigidbody& shelf = MakeBody("shelf", Vector3f(0.0f, 0.0f, 0.0f));
    shelf.SetIsKinematic(true);
    AddBox(shelf.GetGameObject(), Vector3f(4.0f, 1.0f, 4.0f));
    Rigidbody& box = MakeBody("box", Vector3f(0.0f, 2.0f, 0.0f));
    AddBox(box.GetGameObject(), Vector3f(1.0f, 1.0f, 1.0f));
    // Its motions are all free by default, so the one effect of the joint is whether the two
    // bodies collide.
    Kavra::ConfigurableJoint& joint = Add<Kavra::ConfigurableJoint>(box.GetGameObject());
    joint.SetConnectedBody(&shelf);
    PhysicsKit::Joint* kit = joint.GetKitJoint();
    ASSERT_NE(kit, nullptr);
    const Transform& t = box.GetGameObject().GetTransform();
    // Jointed bodies pass through each other.
    Step(60);
    // One second of free fall from 2 ends near -2.9; a box stopped by the shelf would rest at 1.
    EXPECT_LT(t.GetPosition().y, -1.5f);

    // Back to the start and at rest, so the second fall differs from the first in the collision
    // flag alone.
    box.SetPosition(Vector3f(0.0f, 2.0f, 0.0f));
    box.SetVelocity(Vector3f(0.0f, 0.0f, 0.0f));
    joint.SetEnableCollision(true);
    EXPECT_EQ(joint.GetKitJoint(), kit);
    EXPECT_EQ(GetPhysicsScene()->GetNbJoints(), 1u);
    // The fall of 1 m to the shelf takes about 0.45 seconds, which leaves a second for the box to
    // come to rest.
    Step(90);
    EXPECT_NEAR(t.GetPosition().y, 1.0f, 0.05f); // resting on the shelf's top at 0.5
}

// Steps the main scene and `reference` side by side; `engine` and `plain` move bit for bit alike.
void ExpectTwinsMoveAlike(PhysicsKit::Scene& reference, Rigidbody& engine, PhysicsKit::Actor& plain,
                          int steps)
{
    for (int step = 0; step < steps; ++step)
    {
        // Drives the main scene directly and not through the manager, so both scenes get the same
        // plain pair of calls with the same step.
        GetPhysicsScene()->Simulate(1.0f / 60.0f);
        GetPhysicsScene()->FetchResults();
        reference.Simulate(1.0f / 60.0f);
        reference.FetchResults();
        const PhysicsKit::Vec3 a = engine.GetActor()->GetGlobalPosition();
        const PhysicsKit::Vec3 b = plain.GetGlobalPosition();
        // Exact equality, because both joints are meant to be described by the same numbers and
        // the same steps then give the same results. A failed assertion leaves this helper but not
        // the test that called it.
        ASSERT_EQ(a.x, b.x) << step;
        ASSERT_EQ(a.y, b.y) << step;
        ASSERT_EQ(a.z, b.z) << step;
        const PhysicsKit::Quat p = engine.GetActor()->GetGlobalOrientationQuat();
        const PhysicsKit::Quat q = plain.GetGlobalOrientationQuat();
        ASSERT_EQ(kitmath::FromKit(p), kitmath::FromKit(q)) << step;
    }
}

// A falling limb on a character joint against the same joint made with plain kit calls and hand-worked
// frames and limits.
TEST_F(D6JointWorldTest, ACharacterJointedLimbMovesAsThePlainKitJoint)
{
    Rigidbody& limb = MakeBody("limb", Vector3f(0.5f, 0.0f, 0.0f));
    AddBox(limb.GetGameObject(), Vector3f(1.0f, 0.4f, 0.4f));
    Kavra::CharacterJoint& joint = Add<Kavra::CharacterJoint>(limb.GetGameObject());
    // The body's centre is at x = 0.5, so this anchor lies at the world's origin, which is the
    // world-side anchor written into the plain description.
    joint.SetAnchor(Vector3f(-0.5f, 0.0f, 0.0f));
    joint.SetSwingAxis(Vector3f(0.0f, 0.0f, 1.0f));
    joint.SetConnectedBody(nullptr);
    ASSERT_NE(joint.GetKitJoint(), nullptr);

    PhysicsKit::Scene* reference = MakeReferenceScene();
    // The reference box is given by its half extents, (0.5, 0.2, 0.2), where AddBox above took the
    // full size (1, 0.4, 0.4).
    PhysicsKit::Actor* raw = AddReferenceBox(*reference, {0.5f, 0.0f, 0.0f}, {0.5f, 0.2f, 0.2f});
    PhysicsKit::D6JointDesc desc;
    desc.actor[0] = raw;
    desc.localAnchor[0] = {-0.5f, 0.0f, 0.0f};
    // The body is not turned, so its own frame and the world's frame have the same axes.
    desc.localAxis[0] = desc.localAxis[1] = {1.0f, 0.0f, 0.0f};
    desc.localNormal[0] = desc.localNormal[1] = {0.0f, 0.0f, 1.0f};
    desc.localAnchor[1] = {0.0f, 0.0f, 0.0f};
    desc.xMotion = desc.yMotion = desc.zMotion = PhysicsKit::kD6MotionLocked;
    desc.twistMotion = desc.swing1Motion = desc.swing2Motion = PhysicsKit::kD6MotionLimited;
    // Written with the same order of operations as Radians, since the comparison is exact to the
    // last bit.
    desc.twistLimit.low.value = -20.0f / 360.0f * 2.0f * kPi;
    desc.twistLimit.high.value = 70.0f / 360.0f * 2.0f * kPi;
    desc.swing1Limit.value = 40.0f / 360.0f * 2.0f * kPi;
    desc.flags = PhysicsKit::kD6SlerpDrive;
    // These drives have no type and exert nothing, yet they are filled in so that the plain
    // description matches the one a fresh character joint gives the kit.
    desc.swingDrive.spring = desc.twistDrive.spring = desc.slerpDrive.spring = 50.0f;
    desc.swingDrive.damping = desc.twistDrive.damping = desc.slerpDrive.damping = 5.0f;
    desc.swingDrive.forceLimit = desc.twistDrive.forceLimit = desc.slerpDrive.forceLimit = 20.0f;
    ASSERT_NE(reference->CreateJoint(desc), nullptr);
    ExpectTwinsMoveAlike(*reference, limb, *raw, 120);
    // It swung down about z to its 40 degree limit.
    const PhysicsKit::Mat33 turned = PhysicsKit::Mat33FromQuat(limb.GetActor()->GetGlobalOrientationQuat());
    // The first column of the matrix is where the limb's x axis points, so this is its angle about
    // z: hanging down against the 40 degree swing limit gives -40.
    EXPECT_NEAR(std::atan2(turned.m[1][0], turned.m[0][0]) * 180.0f / kPi, -40.0f, 1.0f);
    // The reference scene belongs to the test, which releases it at the end.
    GetPhysicsSDK()->ReleaseScene(*reference);
}

// A configurable joint that lets its body slide only along y, with a position drive towards a target,
// against the same joint made with plain kit calls.
TEST_F(D6JointWorldTest, AConfigurableJointWithADriveMovesAsThePlainKitJoint)
{
    Rigidbody& slider = MakeBody("slider", Vector3f(0.0f, 2.0f, 0.0f));
    AddBox(slider.GetGameObject(), Vector3f(0.5f, 0.5f, 0.5f));
    Kavra::ConfigurableJoint& joint = Add<Kavra::ConfigurableJoint>(slider.GetGameObject());
    joint.SetXMotion(Kavra::ConfigurableJoint::kLocked);
    joint.SetZMotion(Kavra::ConfigurableJoint::kLocked);
    joint.SetAngularXMotion(Kavra::ConfigurableJoint::kLocked);
    joint.SetAngularYMotion(Kavra::ConfigurableJoint::kLocked);
    joint.SetAngularZMotion(Kavra::ConfigurableJoint::kLocked);
    // Mode 1 is the position drive, as the plain description below spells it: a spring of 200 and
    // a damper of 5 with no limit on the force.
    joint.SetYDrive(JointDrive{1, 200.0f, 5.0f, kLargest});
    joint.SetTargetPosition(Vector3f(0.0f, 0.5f, 0.0f));
    joint.SetProjectionMode(1);
    joint.SetProjectionDistance(0.5f);
    // The setters have just stored their values; this loads them into the kit joint that was made
    // when the component was added.
    joint.Create();
    ASSERT_NE(joint.GetKitJoint(), nullptr);

    PhysicsKit::Scene* reference = MakeReferenceScene();
    PhysicsKit::Actor* raw = AddReferenceBox(*reference, {0.0f, 2.0f, 0.0f}, {0.25f, 0.25f, 0.25f});
    PhysicsKit::D6JointDesc desc;
    desc.actor[0] = raw;
    desc.localAxis[0] = desc.localAxis[1] = {1.0f, 0.0f, 0.0f};
    desc.localNormal[0] = desc.localNormal[1] = {0.0f, 1.0f, 0.0f};
    // The world side holds the place where the body stood when the joint was made.
    desc.localAnchor[1] = {0.0f, 2.0f, 0.0f};
    desc.xMotion = desc.zMotion = PhysicsKit::kD6MotionLocked;
    desc.twistMotion = desc.swing1Motion = desc.swing2Motion = PhysicsKit::kD6MotionLocked;
    desc.yDrive.driveType = PhysicsKit::kD6DrivePosition;
    desc.yDrive.spring = 200.0f;
    desc.yDrive.damping = 5.0f;
    desc.drivePosition = {0.0f, 0.5f, 0.0f};
    desc.projectionMode = PhysicsKit::kJointProjectionPointMinDist;
    desc.projectionDistance = 0.5f;
    // The component's projection angle was left at its default of 5 degrees, so the plain
    // description needs the same value in radians.
    desc.projectionAngle = 5.0f / 360.0f * 2.0f * kPi;
    ASSERT_NE(reference->CreateJoint(desc), nullptr);
    ExpectTwinsMoveAlike(*reference, slider, *raw, 180);
    // The target is where the second side (the world) stands in the first side's joint frame: the body
    // settles 0.5 m below the anchor, less the sag m g / k.
    const float y = slider.GetActor()->GetGlobalPosition().y;
    // With a mass of 1 the sag is 9.81 / 200 = 0.049, so the body rests at 2 - 0.5 - 0.049 =
    // 1.451. The damper makes the swing fade by about exp(-2.5 t), and after the 3 seconds
    // simulated little of it is left.
    EXPECT_NEAR(y, 2.0f - 0.5f - 9.81f / 200.0f, 0.01f);
    GetPhysicsSDK()->ReleaseScene(*reference);
}
} // namespace
