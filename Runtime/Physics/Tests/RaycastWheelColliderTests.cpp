// Raycast and wheel colliders over the kit: stored forms, reset values, the scale rules, the ray's swept
// capsule (radius by trigger, pose half a turn about x below the centre, no mass), the wheel's descriptor
// (frictionless material, flags, inverse mass, never a trigger), its refusals and messages, and a wheel
// rig resting on a floor.

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/RaycastCollider.h"
#include "Runtime/Physics/WheelCollider.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

using namespace physicstest;

namespace
{
// Builds ray and wheel colliders on game objects and compares what the component's getters say,
// what its stored bytes hold and what the kit shape on the actor reports. Each test runs in an
// engine freshly started by PhysicsTest, so objects are left for the shutdown to remove. Colliders
// are added with their reset values first and changed through setters afterwards, so updates of an
// existing shape are covered as well as creation. A refused wheel shows as a null GetShape()
// together with a console line. Only the last test steps the simulation.
constexpr const char* kNeedsBody = "WheelCollider requires an attached Rigidbody to function.";
class RaycastWheelColliderTest : public PhysicsTest
{
};

TEST_F(RaycastWheelColliderTest, RayStoredFormAndScaleTable)
{
    RaycastCollider& ray = Add<RaycastCollider>(MakeObject("ray"));
    EXPECT_EQ(ray.GetLength(), 1.0f);
    std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(ray);
    // Component 8, material 8, trigger and enabled, aligned to 20, centre 12, length 4.
    ASSERT_EQ(bytes.size(), 36u);
    // The length is the last field: the centre starts at 20 and takes 12 bytes, so the length lies
    // at 32 and the form ends at 36.
    EXPECT_EQ(Get<float>(bytes, 32), 1.0f);
    TypeTreeNode root;
    GenerateTypeTree(ray, root, kTransferNone);
    EXPECT_EQ(root.m_Type, "RaycastCollider");
    ASSERT_NE(FindTypeTreeNodeByPath(root, "m_Length"), nullptr);
    // Only bit 0x800 is compared, so the centre may carry other meta flags without failing here.
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Center")->m_MetaFlag & 0x800u, 0x800u);

    // The kit height is the absolute value of length times y scale, but at least 1e-5: 2 * 3 gives
    // 6, 1 * -2 gives 2, -3 * 1 gives 3, and 0 is raised to 1e-5. The x and z scale of 5 in the
    // first row must have no effect.
    const struct
    {
        float length;
        Vector3f scale;
        float kit;
    } rows[] = {{2.0f, {5.0f, 3.0f, 5.0f}, 6.0f}, {1.0f, {1.0f, -2.0f, 1.0f}, 2.0f}, {0.0f, {1, 1, 1}, 1e-5f},
                {-3.0f, {1, 1, 1}, 3.0f}};
    for (const auto& row : rows)
    {
        GameObject& object = MakeObject("ray");
        object.GetTransform().SetLocalScale(row.scale);
        RaycastCollider& scaled = Add<RaycastCollider>(object);
        scaled.SetLength(row.length);
        ASSERT_NE(scaled.GetShape(), nullptr);
        EXPECT_FLOAT_EQ(scaled.GetShape()->IsCapsule()->GetHeight(), row.kit);
    }
}

TEST_F(RaycastWheelColliderTest, RayIsASweptCapsuleBelowTheCentreWithoutMass)
{
    Rigidbody& body = MakeBody("body", Vector3f(0.0f, 5.0f, 0.0f));
    BoxCollider& box = Add<BoxCollider>(body.GetGameObject());
    (void)box;
    // Taken with the box alone, to compare with the values after the ray has joined the same
    // actor.
    const float massBefore = body.GetMass();
    const Vector3f centreBefore = body.GetCenterOfMass();
    // MakeObject sets the world position after parenting, so under a body at (0, 5, 0) this child
    // sits at (2, 0, 0) in the body's frame.
    GameObject& child = MakeObject("ray", Vector3f(2.0f, 5.0f, 0.0f), &body.GetGameObject().GetTransform());
    RaycastCollider& ray = Add<RaycastCollider>(child);
    ray.SetCenter(Vector3f(0.0f, 1.0f, 0.0f));
    ray.SetLength(2.0f);
    PhysicsKit::Shape* shape = ray.GetShape();
    ASSERT_NE(shape, nullptr);
    EXPECT_FLOAT_EQ(shape->IsCapsule()->GetRadius(), 1e-5f);
    // The child has no Rigidbody of its own, so its shape goes onto the actor of the body above
    // it.
    EXPECT_EQ(&shape->GetActor(), body.GetActor());
    // Origin (0, 1 - 1, 0) relative to the child at (2, 0, 0) in the body's frame; turned half round x.
    const PhysicsKit::Mat34 local = shape->GetLocalPose();
    EXPECT_NEAR(local.t.x, 2.0f, 1e-5f);
    EXPECT_NEAR(local.t.y, 0.0f, 1e-5f);
    // Half a turn about x leaves x alone and negates y and z, so both diagonal elements are
    // cos(180 degrees) = -1.
    EXPECT_NEAR(local.M.m[1][1], -1.0f, 1e-5f);
    EXPECT_NEAR(local.M.m[2][2], -1.0f, 1e-5f);
    // Without a fresh calculation the old mass and centre could simply still be there and the
    // comparison would prove nothing.
    body.UpdateMassDistribution();
    EXPECT_FLOAT_EQ(body.GetMass(), massBefore);
    // The ray sits 2 units along x, so any share in the mass would pull the centre along x.
    EXPECT_NEAR(body.GetCenterOfMass().x, centreBefore.x, 1e-4f);

    // As a trigger: radius 0.05.
    ray.SetIsTrigger(true);
    // The shape is asked for again instead of reusing the earlier pointer, so the test holds
    // whether the trigger change updates the shape or replaces it.
    ASSERT_NE(ray.GetShape(), nullptr);
    EXPECT_FLOAT_EQ(ray.GetShape()->IsCapsule()->GetRadius(), 0.05f);
    // Static: the actor at the origin point.
    RaycastCollider& fixed = Add<RaycastCollider>(MakeObject("fixed", Vector3f(0.0f, 0.0f, 7.0f)));
    // With no body above it the collider has an actor of its own, and the offset that was a local
    // pose on the body is found in the actor's global pose.
    const PhysicsKit::Mat34 pose = fixed.GetShape()->GetActor().GetGlobalPose();
    // The reset length is 1, so the origin lies 1 / 2 = 0.5 below the object's height of 0.
    EXPECT_NEAR(pose.t.y, -0.5f, 1e-5f);
    EXPECT_NEAR(pose.t.z, 7.0f, 1e-5f);
}

TEST_F(RaycastWheelColliderTest, WheelStoredFormHasNoMaterialNorTrigger)
{
    // The wheel needs a body even for this test of stored values, as without one it logs a message
    // and builds no shape.
    Rigidbody& body = MakeBody("car");
    WheelCollider& wheel = Add<WheelCollider>(body.GetGameObject());
    EXPECT_EQ(wheel.GetRadius(), 1.0f);
    EXPECT_EQ(wheel.GetSuspensionDistance(), 0.1f);
    EXPECT_EQ(wheel.GetSuspensionSpring(), (JointSpring{1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(wheel.GetForwardFriction(), (WheelFrictionCurve{1.0f, 20000.0f, 2.0f, 10000.0f, 1.0f}));
    std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(wheel);
    // Component 8, centre 12, radius, travel, spring 12, mass, two curves of 20, enabled, aligned.
    ASSERT_EQ(bytes.size(), 8u + 12 + 4 + 4 + 12 + 4 + 20 + 20 + 4);
    // The offsets add up from the sizes above: radius at 8 + 12 = 20, travel at 24, spring at 28,
    // mass at 40, the two curves at 44 and 64. Offset 48 is thus the second number of the forward
    // curve.
    EXPECT_EQ(Get<float>(bytes, 20), 1.0f);
    EXPECT_EQ(Get<float>(bytes, 24), 0.1f);
    EXPECT_EQ(Get<float>(bytes, 28), 1.0f);  // spring
    EXPECT_EQ(Get<float>(bytes, 40), 1.0f);  // mass
    EXPECT_EQ(Get<float>(bytes, 48), 20000.0f);
    // The enabled byte follows the second curve at 64 + 20 = 84, and three bytes of padding bring
    // the form to 88.
    EXPECT_EQ(bytes[84], 1);
    TypeTreeNode root;
    GenerateTypeTree(wheel, root, kTransferNone);
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Material"), nullptr);
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_IsTrigger"), nullptr);
    const TypeTreeNode* spring = FindTypeTreeNodeByPath(root, "m_SuspensionSpring");
    ASSERT_NE(spring, nullptr);
    EXPECT_EQ(spring->m_Type, "JointSpring");
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_ForwardFriction")->m_Type, "WheelFrictionCurve");
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Enabled")->m_MetaFlag & 0x101u, 0x101u);
    // Round trip.
    WheelCollider& other = Add<WheelCollider>(MakeBody("other").GetGameObject());
    EXPECT_EQ(objectmodeltest::ReadStoredForm(other, bytes), bytes.size());
    std::vector<uint8_t> again = objectmodeltest::WriteStoredForm(other);
    // The first 8 bytes belong to the component and differ between the two game objects, so they
    // are made equal before the whole forms are compared.
    std::memcpy(again.data(), bytes.data(), 8);
    EXPECT_EQ(again, bytes);
}

TEST_F(RaycastWheelColliderTest, WheelDescriptorScaleMassAndTrigger)
{
    Rigidbody& body = MakeBody("car");
    GameObject& child = MakeObject("wheel", Vector3f(1.0f, 0.0f, 0.0f), &body.GetGameObject().GetTransform());
    // Only the size of the y scale counts: radius 1 * 2 = 2 and travel 0.1 * 2 = 0.2, with no
    // trace of the 5 or of the minus sign.
    child.GetTransform().SetLocalScale(Vector3f(5.0f, -2.0f, 5.0f));
    WheelCollider& wheel = Add<WheelCollider>(child);
    wheel.SetIsTrigger(true); // never a trigger
    PhysicsKit::Shape* shape = wheel.GetShape();
    ASSERT_NE(shape, nullptr);
    EXPECT_FALSE(wheel.GetIsTrigger());
    // This pointer is used across all the setter calls below, so those setters have to change the
    // shape in place; a rebuild would leave it dangling.
    PhysicsKit::WheelShape* kit = shape->IsWheel();
    ASSERT_NE(kit, nullptr);
    EXPECT_FLOAT_EQ(kit->GetRadius(), 2.0f);
    EXPECT_FLOAT_EQ(kit->GetSuspensionTravel(), 0.2f);
    EXPECT_EQ(kit->GetWheelFlags(), 6u);
    EXPECT_EQ(shape->GetMaterial(), 2u);
    EXPECT_FLOAT_EQ(kit->GetInverseWheelMass(), 1.0f);
    EXPECT_EQ(kit->GetMotorTorque(), 0.0f);
    // Zero is raised to 1e-5, which keeps the inverse finite: 1 / 1e-5 = 100000.
    wheel.SetMass(0.0f);
    EXPECT_EQ(wheel.GetMass(), 1e-5f);
    EXPECT_FLOAT_EQ(kit->GetInverseWheelMass(), 100000.0f);
    wheel.SetMass(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(wheel.GetMass(), 1e-5f);
    wheel.SetRadius(0.0f);
    // The lower limit applies after scaling; raising the radius first would give 1e-5 * 2 = 2e-5.
    EXPECT_FLOAT_EQ(kit->GetRadius(), 1e-5f);
    wheel.SetSuspensionSpring(JointSpring{300.0f, 20.0f, 0.5f});
    EXPECT_EQ(kit->GetSuspension().spring, 300.0f);
    EXPECT_EQ(kit->GetSuspension().targetValue, 0.5f);
    wheel.SetForwardFriction(WheelFrictionCurve{0.5f, 1.0f, 1.5f, 0.5f, 2.0f});
    EXPECT_EQ(kit->GetLongitudalTireForceFunction().asymptoteSlip, 1.5f);
    // Every update wakes the body.
    body.GetActor()->PutToSleep();
    // The body was put to sleep first because a new body is awake and the check would pass without
    // any wake-up.
    wheel.SetSuspensionDistance(0.3f);
    EXPECT_FALSE(body.GetActor()->IsSleeping());
}

TEST_F(RaycastWheelColliderTest, WheelRefusals)
{
    // No body: the message at every build, no shape.
    GameObject& loose = MakeObject("loose");
    ScopedLogCapture capture;
    WheelCollider& wheel = Add<WheelCollider>(loose);
    EXPECT_EQ(wheel.GetShape(), nullptr);
    // The number of builds while adding is left open; the capture is cleared afterwards so that
    // the loop can be counted exactly.
    EXPECT_FALSE(capture.Texts().empty());
    capture.Clear();
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        wheel.SetEnabled(false);
        wheel.SetEnabled(true);
    }
    // Each enabling is one build and logs once, while disabling logs nothing, so two rounds give
    // two lines.
    EXPECT_EQ(LoggedMessages(capture), (std::vector<std::string>(2, kNeedsBody)));
    capture.Clear();
    // A curve with extremum slip 2 past asymptote slip 1, or a negative spring: illegal parameters.
    Rigidbody& body = MakeBody("car");
    Add<BoxCollider>(body.GetGameObject());
    WheelCollider& bad = Add<WheelCollider>(body.GetGameObject());
    // With its reset values the wheel is accepted on this body, so the refusals below come from
    // the changed values alone.
    ASSERT_NE(bad.GetShape(), nullptr);
    // The value is changed while the wheel is disabled, which leaves enabling as the one build
    // that judges it and logs.
    bad.SetEnabled(false);
    bad.SetSidewaysFriction(WheelFrictionCurve{2.0f, 1.0f, 1.0f, 0.5f, 1.0f});
    bad.SetEnabled(true);
    EXPECT_EQ(bad.GetShape(), nullptr);
    bad.SetEnabled(false);
    // The valid curve is put back so that the negative spring is the only reason for the second
    // refusal.
    bad.SetSidewaysFriction(WheelFrictionCurve{1.0f, 20000.0f, 2.0f, 10000.0f, 1.0f});
    bad.SetSuspensionSpring(JointSpring{-1.0f, 0.0f, 0.0f});
    bad.SetEnabled(true);
    EXPECT_EQ(bad.GetShape(), nullptr);
    EXPECT_EQ(LoggedMessages(capture), (std::vector<std::string>(2, kIllegal)));
}

TEST_F(RaycastWheelColliderTest, FourWheelsHoldABodyAboveTheFloor)
{
    GameObject& floor = MakeObject("floor", Vector3f(0.0f, -0.5f, 0.0f));
    // A thickness of 1 about y = -0.5 puts the floor's top at y = 0, the level the final checks
    // measure from.
    Add<BoxCollider>(floor).SetSize(Vector3f(40.0f, 1.0f, 40.0f));
    Rigidbody& car = MakeBody("car", Vector3f(0.0f, 1.0f, 0.0f));
    car.SetMass(100.0f);
    Add<BoxCollider>(car.GetGameObject()).SetSize(Vector3f(2.0f, 0.5f, 4.0f));
    for (int i = 0; i < 4; ++i)
    {
        // The low bit of i picks the side and i < 2 the end, so each corner gets one wheel: i = 2
        // is at (-1, 0.6, 1.5), which is 0.4 below the car's origin.
        GameObject& object = MakeObject("wheel",
                                        Vector3f(i % 2 == 0 ? -1.0f : 1.0f, 0.6f, i < 2 ? -1.5f : 1.5f),
                                        &car.GetGameObject().GetTransform());
        WheelCollider& wheel = Add<WheelCollider>(object);
        wheel.SetRadius(0.4f);
        wheel.SetSuspensionDistance(0.3f);
        wheel.SetSuspensionSpring(JointSpring{20000.0f, 2000.0f, 0.5f});
        ASSERT_NE(wheel.GetShape(), nullptr);
    }
    // The rig starts above its rest height, so it gets many steps to drop and settle before its
    // height is read.
    for (int step = 0; step < 150; ++step)
        manager->FixedUpdate();
    const float y = car.GetGameObject().GetTransform().GetPosition().y;
    // Resting on its wheels, the box's bottom (y - 0.25) clear of the floor.
    EXPECT_GT(y - 0.25f, 0.05f);
    // The start height was 1, so this bound catches a suspension that throws the car upwards.
    EXPECT_LT(y, 1.2f);
}
} // namespace
