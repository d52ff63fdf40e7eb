// Rigidbody: its stored form, its actor through the component's life, setters and forces checked on the
// kit, and the kit calls it makes (the kit's recording mode).

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "Runtime/Foundation/GameObject/AnimatorMoveData.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Physics/RigidbodyColliders.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

using namespace physicstest;

namespace
{
// Byte offsets of the stored form after the component's 8 bytes.
constexpr size_t kMass = 8;
constexpr size_t kDrag = 12;
constexpr size_t kAngularDrag = 16;
constexpr size_t kUseGravity = 20;
constexpr size_t kIsKinematic = 21;
constexpr size_t kInterpolate = 22;
// The three single bytes at 20 to 22 leave byte 23 as padding, so that this four-byte value starts
// at a multiple of 4.
constexpr size_t kConstraints = 24;
constexpr size_t kCollisionDetection = 28;
// The whole size, leading 8 bytes included: the last field starts at 28 and takes 4.
constexpr size_t kRigidbodyStoredSize = 32;

constexpr float kInfinity = std::numeric_limits<float>::infinity();

class RigidbodyTest : public PhysicsTest
{
protected:
    // Returns a reference to the main scene, so it may be used only while the engine started by
    // the fixture is running.
    static PhysicsKit::Scene& Scene() { return *GetPhysicsScene(); }
};

TEST_F(RigidbodyTest, NewBodyStoredFormAndRoundTrip)
{
    Rigidbody& body = MakeBody("body");
    std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(body);
    // Asserted before any offset is used, because Get copies out of the vector without a range
    // check.
    ASSERT_EQ(bytes.size(), kRigidbodyStoredSize);
    EXPECT_EQ(Get<float>(bytes, kMass), 1.0f);
    EXPECT_EQ(Get<float>(bytes, kDrag), 0.0f);
    EXPECT_EQ(Get<float>(bytes, kAngularDrag), 0.05f);
    EXPECT_EQ(bytes[kUseGravity], 1);
    EXPECT_EQ(bytes[kIsKinematic], 0);
    EXPECT_EQ(bytes[kInterpolate], 0);
    // The padding byte has to be written as zero, or the comparison of whole forms at the end
    // would depend on leftover memory.
    EXPECT_EQ(bytes[23], 0);
    EXPECT_EQ(Get<int32_t>(bytes, kConstraints), 0);
    EXPECT_EQ(Get<int32_t>(bytes, kCollisionDetection), 0);

    // Each field gets a value other than its reset value, so a field that the read skipped would
    // show up below.
    Patch(bytes, kMass, 2.5f);
    Patch(bytes, kDrag, 0.25f);
    Patch(bytes, kAngularDrag, 0.5f);
    bytes[kUseGravity] = 0;
    bytes[kIsKinematic] = 1;
    bytes[kInterpolate] = 2;
    Patch(bytes, kConstraints, int32_t(0x12));
    Patch(bytes, kCollisionDetection, int32_t(1));
    Rigidbody& other = MakeBody("other");
    // The return value is the number of bytes read; it must cover the whole form, or a later field
    // would have been left behind.
    EXPECT_EQ(objectmodeltest::ReadStoredForm(other, bytes), bytes.size());
    EXPECT_EQ(other.GetStoredMass(), 2.5f);
    EXPECT_EQ(other.GetDrag(), 0.25f);
    EXPECT_EQ(other.GetAngularDrag(), 0.5f);
    EXPECT_FALSE(other.GetUseGravity());
    EXPECT_TRUE(other.GetIsKinematic());
    EXPECT_EQ(other.GetInterpolation(), 2);
    EXPECT_EQ(other.GetConstraints(), 0x12);
    EXPECT_EQ(other.GetCollisionDetectionMode(), 1);
    std::vector<uint8_t> again = objectmodeltest::WriteStoredForm(other);
    Patch(again, 0, Get<int64_t>(bytes, 0)); // the game-object link differs
    EXPECT_EQ(again, bytes);
}

TEST_F(RigidbodyTest, TypeTreeVersionAndMetaFlags)
{
    Rigidbody& body = MakeBody("body");
    TypeTreeNode root;
    GenerateTypeTree(body, root, kTransferNone);
    EXPECT_EQ(root.m_Type, "Rigidbody");
    EXPECT_EQ(root.m_Version, 2);
    struct Row
    {
        const char* path;
        const char* type;
        int32_t size;
        uint32_t flags;
    } rows[] = {{"m_Mass", "float", 4, 0x800},        {"m_Drag", "float", 4, 0x800},
                {"m_AngularDrag", "float", 4, 0x800}, {"m_UseGravity", "bool", 1, 0x800},
                {"m_IsKinematic", "bool", 1, 0},      {"m_Interpolate", "UInt8", 1, 0},
                {"m_Constraints", "int", 4, 0x400001}, {"m_CollisionDetection", "int", 4, 0}};
    for (const Row& row : rows)
    {
        const TypeTreeNode* node = FindTypeTreeNodeByPath(root, row.path);
        ASSERT_NE(node, nullptr) << row.path;
        EXPECT_EQ(node->m_Type, row.type) << row.path;
        EXPECT_EQ(node->m_ByteSize, row.size) << row.path;
        // The alignment bit is masked out, so the table need not say which fields carry it.
        EXPECT_EQ(node->m_MetaFlag & ~uint32_t(kMetaAlignBytes), row.flags) << row.path;
    }
}

TEST_F(RigidbodyTest, StoredBadValuesAreMadeConsistent)
{
    // A mass that is zero, negative or NaN becomes 1e-7. Constraints keep only the bits in 0x7e:
    // 0x81 & 0x7e is 0, while 0x7f and all ones both become 0x7e. Interpolation knows 0 to 2, so 3
    // and 200 fall back to 0. The last row is valid and must pass through unchanged.
    struct Case
    {
        float mass;
        int32_t constraints;
        uint8_t interpolate;
        float expectedMass;
        int expectedConstraints;
        uint8_t expectedInterpolate;
    } cases[] = {{0.0f, 0x81, 3, 1e-7f, 0, 0},
                 {-1.0f, 0x7f, 1, 1e-7f, 0x7e, 1},
                 {kNaN, int32_t(0xFFFFFFFF), 200, 1e-7f, 0x7e, 0},
                 {3.0f, 0x06, 2, 3.0f, 0x06, 2}};
    for (const Case& c : cases)
    {
        Rigidbody& body = MakeBody("body");
        std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(body);
        Patch(bytes, kMass, c.mass);
        Patch(bytes, kConstraints, c.constraints);
        bytes[kInterpolate] = c.interpolate;
        objectmodeltest::ReadStoredForm(body, bytes);
        // Called by hand, because reading the stored form does not include this pass.
        body.CheckConsistency();
        EXPECT_EQ(body.GetStoredMass(), c.expectedMass) << c.mass;
        EXPECT_EQ(body.GetConstraints(), c.expectedConstraints) << c.constraints;
        EXPECT_EQ(body.GetInterpolation(), c.expectedInterpolate) << int(c.interpolate);
    }

    // Read without a consistency pass: the load itself keeps the stored 0x81 from becoming the kinematic
    // and gravity flags, and the NaN mass from refusing the actor.
    Rigidbody& body = MakeBody("loaded");
    std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(body);
    Patch(bytes, kMass, kNaN);
    Patch(bytes, kConstraints, int32_t(0x81));
    // The body got an actor when it was added. Releasing it forces the load below to create a new
    // one from the bad values, and false means that no colliders are built again afterwards.
    body.ReleaseActor(false);
    objectmodeltest::ReadStoredForm(body, bytes);
    ScopedLogCapture capture;
    body.OnAfterLoad(3);
    // An empty log shows that the kit was given a descriptor it accepts, not one that it refused
    // and that was then replaced.
    EXPECT_EQ(capture.Count(), 0u) << capture.All();
    ASSERT_NE(body.GetActor(), nullptr);
    // Constraint bits have the same values as the kit's body flags, where 128 is kinematic and 1
    // switches gravity off. A stored 0x81 is 128 + 1, so let through unmasked it would set these
    // two unrelated flags.
    EXPECT_FALSE(body.GetActor()->ReadBodyFlag(PhysicsKit::kBodyKinematic));
    EXPECT_FALSE(body.GetActor()->ReadBodyFlag(PhysicsKit::kBodyDisableGravity));
    EXPECT_EQ(body.GetActor()->GetMass(), 1e-7f);
}

TEST_F(RigidbodyTest, AddedBodyHasAnActorInTheMainSceneFiledByDepth)
{
    GameObject& root = MakeObject("root", Vector3f(1.0f, 2.0f, 3.0f));
    GameObject& child = MakeObject("child", Vector3f(1.0f, 5.0f, 3.0f), &root.GetTransform());
    Rigidbody& body = AddBody(child);
    ASSERT_NE(body.GetActor(), nullptr);
    EXPECT_TRUE(body.IsInMainScene());
    EXPECT_EQ(&body.GetActor()->GetScene(), GetPhysicsScene());
    // The user data leads from a kit actor back to its component, so it must hold the Rigidbody
    // itself.
    EXPECT_EQ(body.GetActor()->GetUserData(), &body);
    EXPECT_EQ(body.GetPosition().y, 5.0f);
    EXPECT_EQ(body.GetMass(), 1.0f);
    // Depth counts transform levels and not bodies: the root above has no Rigidbody, and still
    // this body is filed at 1.
    EXPECT_EQ(manager->GetDepthLists().CountIn(1), 1u);
    EXPECT_EQ(body.GetInterpolationRecord(), nullptr);
    body.SetInterpolation(Rigidbody::kInterpolate);
    ASSERT_NE(body.GetInterpolationRecord(), nullptr);
    // The manager's list links the record itself, so with a single interpolating body the first
    // entry is that very record.
    EXPECT_EQ(manager->GetInterpolatedBodies().First(), body.GetInterpolationRecord());
    // A new record starts out marked as teleported, and the next fixed step clears the mark.
    EXPECT_EQ(body.GetInterpolationRecord()->teleported, 1u);

    // Moved under another parent, the body is filed under its new depth.
    GameObject& deeper = MakeObject("deeper", Vector3f(0.0f, 0.0f, 0.0f), &child.GetTransform());
    Rigidbody& moved = AddBody(MakeObject("moved"));
    EXPECT_EQ(manager->GetDepthLists().CountIn(0), 1u);
    // The change of parent alone has to refile the body; nothing is called on the Rigidbody. The
    // chain is root 0, child 1, deeper 2, so the body arrives at depth 3.
    moved.GetGameObject().GetTransform().SetParent(&deeper.GetTransform());
    EXPECT_EQ(manager->GetDepthLists().CountIn(0), 0u);
    EXPECT_EQ(manager->GetDepthLists().CountIn(3), 1u);
    DestroyGameObjectHierarchy(moved.GetGameObject());

    DestroyGameObjectHierarchy(child);
    // Destroying the child takes its descendants along, and the root that remains has no body, so
    // the scene must be empty.
    EXPECT_EQ(Scene().GetNbActors(), 0u);
    EXPECT_EQ(manager->GetDepthLists().CountIn(1), 0u);
    EXPECT_EQ(manager->GetInterpolatedBodies().First(), nullptr);
}

TEST_F(RigidbodyTest, DeactivationKeepsTheVelocityInTheHoldingScene)
{
    Rigidbody& body = MakeBody("mover", Vector3f(0.0f, 10.0f, 0.0f));
    AttachBox(body, {0.5f, 0.5f, 0.5f});
    body.SetUseGravity(false);
    body.SetInterpolation(Rigidbody::kInterpolate);
    body.SetVelocity(Vector3f(3.0f, 0.0f, -1.0f));
    body.SetAngularVelocity(Vector3f(0.0f, 2.0f, 0.0f));
    GameObject& gameObject = body.GetGameObject();

    // An inactive body keeps an actor, but in the holding scene, which is where its velocities
    // survive. What ties it to the stepping of the main scene, its interpolation record and its
    // place in the depth lists, is given up.
    gameObject.SetActive(false);
    ASSERT_NE(body.GetActor(), nullptr);
    EXPECT_FALSE(body.IsInMainScene());
    EXPECT_EQ(&body.GetActor()->GetScene(), GetHoldingScene());
    EXPECT_EQ(body.GetInterpolationRecord(), nullptr);
    EXPECT_EQ(manager->GetDepthLists().CountIn(0), 0u);
    EXPECT_EQ(body.GetVelocity().x, 3.0f);
    EXPECT_EQ(body.GetVelocity().z, -1.0f);
    EXPECT_EQ(body.GetAngularVelocity().y, 2.0f);
    // The actor must be gone from the main scene, or the inactive body would still be simulated
    // and hit by others.
    EXPECT_EQ(Scene().GetNbActors(), 0u);

    gameObject.SetActive(true);
    ASSERT_NE(body.GetActor(), nullptr);
    EXPECT_TRUE(body.IsInMainScene());
    // The velocities have now crossed twice, from the main scene to the holding scene and back,
    // without being set again by the test.
    EXPECT_EQ(body.GetVelocity().x, 3.0f);
    EXPECT_EQ(body.GetAngularVelocity().y, 2.0f);
    EXPECT_EQ(body.GetPosition().y, 10.0f);
    EXPECT_NE(body.GetInterpolationRecord(), nullptr);
    EXPECT_EQ(manager->GetDepthLists().CountIn(0), 1u);
    // Nothing may stay behind in the holding scene, otherwise each round of deactivating and
    // activating would leave an actor there.
    EXPECT_EQ(GetHoldingScene()->GetNbActors(), 0u);
}

TEST_F(RigidbodyTest, InterpolationRecordOnlyWhileInTheMainScene)
{
    GameObject& gameObject = MakeObject("inactive");
    gameObject.SetActive(false);
    Rigidbody& body = AddBody(gameObject);
    // The setting is stored although no record can be made yet; activation below then makes the
    // record from it.
    body.SetInterpolation(Rigidbody::kInterpolate);
    ASSERT_NE(body.GetActor(), nullptr);
    EXPECT_FALSE(body.IsInMainScene());
    EXPECT_EQ(body.GetInterpolationRecord(), nullptr);
    gameObject.SetActive(true);
    EXPECT_NE(body.GetInterpolationRecord(), nullptr);
}

TEST_F(RigidbodyTest, MassDistributionFromSolidShapesOnly)
{
    Rigidbody& body = MakeBody("body");
    body.SetMass(4.0f);
    // Only a trigger: mass m_Mass at the origin with unit inertia.
    AttachBox(body, {1.0f, 1.0f, 1.0f}, true);
    // AttachBox has already recalculated the distribution, so these values are the result of
    // weighing a body whose only shape is a trigger.
    EXPECT_EQ(body.GetMass(), 4.0f);
    EXPECT_EQ(body.GetCenterOfMass(), Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(body.GetActor()->GetMassSpaceInertiaTensor(), (PhysicsKit::Vec3{1.0f, 1.0f, 1.0f}));

    // A solid box off the origin carries the centre and the inertia.
    PhysicsKit::BoxShapeDesc box;
    box.dimensions = {0.5f, 0.5f, 0.5f};
    box.localPose.t = {2.0f, 0.0f, 0.0f};
    body.GetActor()->CreateShape(box);
    body.UpdateMassDistribution();
    // The shape determines the centre and the inertia but not the total: the mass stays at the 4
    // that was set.
    EXPECT_EQ(body.GetMass(), 4.0f);
    EXPECT_EQ(body.GetCenterOfMass().x, 2.0f);
    // A box of mass m and full sides a and b across the axis has inertia m * (a * a + b * b) / 12,
    // here 4 * 2 / 12 = 0.667. It is taken about the box's own centre, so the offset of 2 does not
    // enter.
    EXPECT_NEAR(body.GetActor()->GetMassSpaceInertiaTensor().x, 4.0f * (1.0f + 1.0f) / 12.0f, 1e-5f);

    // Once a centre is set it stays, and the mass goes to the kit as it is.
    body.SetCenterOfMass(Vector3f(0.0f, 1.0f, 0.0f));
    EXPECT_FALSE(body.GetImplicitMassDistribution());
    body.SetMass(8.0f);
    EXPECT_EQ(body.GetMass(), 8.0f);
    EXPECT_EQ(body.GetCenterOfMass(), Vector3f(0.0f, 1.0f, 0.0f));
    // With an implicit distribution this call would move the centre back to the solid box at x =
    // 2.
    body.UpdateMassDistribution();
    EXPECT_EQ(body.GetCenterOfMass(), Vector3f(0.0f, 1.0f, 0.0f));
}

TEST_F(RigidbodyTest, ConstraintsKeepTheFreezeBitsAndAFreedAxisWakesTheBody)
{
    Rigidbody& body = MakeBody("body");
    AttachBox(body, {0.5f, 0.5f, 0.5f});
    // Both bits lie outside the freeze bits 0x7e, so nothing remains, and the kit flags of the
    // same value are left alone.
    body.SetConstraints(0x81);
    EXPECT_EQ(body.GetConstraints(), 0);
    EXPECT_FALSE(body.GetActor()->ReadBodyFlag(PhysicsKit::kBodyKinematic));
    EXPECT_FALSE(body.GetActor()->ReadBodyFlag(PhysicsKit::kBodyDisableGravity));
    body.SetConstraints(6);
    // Freeze bits go to the kit with their values unchanged, so 6 = 2 + 4 can be compared
    // directly.
    EXPECT_EQ(body.GetActor()->GetBodyFlags() & PhysicsKit::kBodyFrozen, 6u);
    body.GetActor()->PutToSleep();
    // Going from 6 to 2 frees the axis of bit 4. A sleeping body would not notice that it can move
    // again, so it is woken.
    body.SetConstraints(2);
    EXPECT_FALSE(body.IsSleeping());
    EXPECT_EQ(body.GetActor()->GetBodyFlags() & PhysicsKit::kBodyFrozen, 2u);
    body.GetActor()->PutToSleep();
    // Going from 2 to 6 only freezes one more axis, which cannot start any motion, so the body is
    // left asleep.
    body.SetConstraints(6);
    EXPECT_TRUE(body.IsSleeping());
}

TEST_F(RigidbodyTest, ForcesDoNothingOnAKinematicBody)
{
    Rigidbody& body = MakeBody("body");
    AttachBox(body, {0.5f, 0.5f, 0.5f});
    // Without gravity, any motion seen below comes from the forces alone.
    body.SetUseGravity(false);
    body.SetIsKinematic(true);
    // The last argument is the kit's force mode; 1 is an impulse.
    body.AddForce(Vector3f(0.0f, 100.0f, 0.0f), 1);
    body.AddForceAtPosition(Vector3f(0.0f, 100.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f), 1);
    body.AddTorque(Vector3f(5.0f, 0.0f, 0.0f), 1);
    // The step gives forces that were merely stored a chance to act before the position is read.
    manager->FixedUpdate();
    EXPECT_EQ(body.GetPosition().y, 0.0f);
    EXPECT_EQ(body.GetAngularVelocity(), Vector3f(0.0f, 0.0f, 0.0f));

    body.SetIsKinematic(false);
    // Mode 2 changes the velocity at once, without a step. The result of exactly 2 also shows that
    // none of the earlier forces was kept and released when the body became dynamic.
    body.AddForce(Vector3f(0.0f, 2.0f, 0.0f), 2);
    EXPECT_EQ(body.GetVelocity().y, 2.0f);
    body.AddLocalTorque(Vector3f(0.0f, 0.0f, 1.0f), 2);
    // The body has not turned, so its local z axis is still the world's z axis.
    EXPECT_EQ(body.GetAngularVelocity().z, 1.0f);
}

// Each bad number reaches the kit, which refuses it with its invalid-parameter error; the body keeps
// every value it had.
TEST_F(RigidbodyTest, NonFiniteInputIsRefusedAndTheBodyKeepsItsState)
{
    Rigidbody& body = MakeBody("body", Vector3f(1.0f, 2.0f, 3.0f));
    AttachBox(body, {0.5f, 0.5f, 0.5f});
    // Mass and both drags are set away from their reset values, so that a refused call which fell
    // back to a default would be noticed.
    body.SetMass(2.0f);
    body.SetDrag(0.1f);
    body.SetAngularDrag(0.2f);
    body.SetVelocity(Vector3f(1.0f, 0.0f, 0.0f));
    body.SetAngularVelocity(Vector3f(0.0f, 1.0f, 0.0f));
    // Only one component of each vector is bad, x in the first and y in the second, so a check
    // that looked at one component alone would miss a row.
    const Vector3f nan3(kNaN, 0.0f, 0.0f);
    const Vector3f inf3(0.0f, kInfinity, 0.0f);
    // The calls are held as functions so that the loop can run each under its own log capture and
    // repeat the same checks after it. The masses 0 and -1 are finite but refused as well; a
    // setter keeps the old mass, unlike a load, which raises such values to 1e-7.
    struct Row
    {
        const char* name;
        std::function<void()> call;
    } rows[] = {
        {"SetMass NaN", [&] { body.SetMass(kNaN); }},
        {"SetMass inf", [&] { body.SetMass(kInfinity); }},
        {"SetMass 0", [&] { body.SetMass(0.0f); }},
        {"SetMass -1", [&] { body.SetMass(-1.0f); }},
        {"SetDrag", [&] { body.SetDrag(kNaN); }},
        {"SetAngularDrag", [&] { body.SetAngularDrag(kInfinity); }},
        {"SetVelocity", [&] { body.SetVelocity(nan3); }},
        {"SetAngularVelocity", [&] { body.SetAngularVelocity(inf3); }},
        {"SetMaxAngularVelocity", [&] { body.SetMaxAngularVelocity(kNaN); }},
        {"SetCenterOfMass", [&] { body.SetCenterOfMass(nan3); }},
        {"SetPosition", [&] { body.SetPosition(inf3); }},
        {"SetRotation", [&] { body.SetRotation(Quaternionf(kNaN, 0.0f, 0.0f, 1.0f)); }},
        {"MoveRotation", [&] { body.MoveRotation(Quaternionf(0.0f, kInfinity, 0.0f, 1.0f)); }},
        {"AddForce", [&] { body.AddForce(nan3); }},
        {"AddLocalForce", [&] { body.AddLocalForce(inf3, 1); }},
        {"AddTorque", [&] { body.AddTorque(nan3, 2); }},
        {"AddLocalTorque", [&] { body.AddLocalTorque(inf3, 5); }},
        {"AddForceAtPosition force", [&] { body.AddForceAtPosition(nan3, Vector3f(0.0f, 0.0f, 0.0f)); }},
        {"AddForceAtPosition position", [&] { body.AddForceAtPosition(Vector3f(1.0f, 0.0f, 0.0f), inf3); }},
    };
    for (const Row& row : rows)
    {
        ScopedLogCapture capture;
        row.call();
        // Exactly one line means that the bad value reached the kit once. This has to be an
        // assertion that ends the test, since the first entry is read next.
        ASSERT_EQ(capture.Count(), 1u) << row.name << ": " << capture.All();
        EXPECT_EQ(capture.Entries()[0].level, GetConsoleLevelForMode(kLogError)) << row.name;
        // The component's stored number and the actor's number are checked separately, because a
        // setter that stored the value before the kit refused it would leave the two apart.
        EXPECT_EQ(body.GetStoredMass(), 2.0f) << row.name;
        EXPECT_EQ(body.GetMass(), 2.0f) << row.name;
        EXPECT_EQ(body.GetDrag(), 0.1f) << row.name;
        EXPECT_EQ(body.GetAngularDrag(), 0.2f) << row.name;
        EXPECT_EQ(body.GetActor()->GetLinearDamping(), 0.1f) << row.name;
        EXPECT_EQ(body.GetActor()->GetAngularDamping(), 0.2f) << row.name;
        EXPECT_EQ(body.GetVelocity(), Vector3f(1.0f, 0.0f, 0.0f)) << row.name;
        EXPECT_EQ(body.GetAngularVelocity(), Vector3f(0.0f, 1.0f, 0.0f)) << row.name;
        EXPECT_EQ(body.GetPosition(), Vector3f(1.0f, 2.0f, 3.0f)) << row.name;
        EXPECT_EQ(body.GetRotation(), Quaternionf::identity()) << row.name;
        EXPECT_EQ(body.GetCenterOfMass(), Vector3f(0.0f, 0.0f, 0.0f)) << row.name;
        // The refused centre must not switch the body to an explicit mass distribution, or later
        // shape changes would no longer move its centre.
        EXPECT_TRUE(body.GetImplicitMassDistribution()) << row.name;
    }
    // The forces left nothing behind for the next step.
    body.SetUseGravity(false);
    // Drag would slow the body during the step and hide whether a refused force had left something
    // behind.
    body.SetDrag(0.0f);
    manager->FixedUpdate();
    EXPECT_EQ(body.GetVelocity(), Vector3f(1.0f, 0.0f, 0.0f));
}

TEST_F(RigidbodyTest, ContactReportGroupsFollowTheSupportedMessages)
{
    Rigidbody& body = MakeBody("body");
    // Each row holds the message bits and the group they lead to. Bit 1 wins over bit 2: 1 and 3
    // both give group 2, 2 alone gives group 1, and no bits or only 0x20 give group 0.
    const int rows[][2] = {{1, 2}, {3, 2}, {2, 1}, {0, 0}, {0x20, 0}};
    for (const auto& row : rows)
    {
        // One body runs through all the rows, so the group has to go back down too, from 2 to 1
        // and then to 0.
        body.OnSupportedMessagesChanged(row[0]);
        EXPECT_EQ(body.GetActor()->GetGroup(), row[1]) << row[0];
    }
}

TEST_F(RigidbodyTest, KinematicBodyFollowsItsTransformAsAMoveTarget)
{
    Rigidbody& body = MakeBody("body");
    body.SetIsKinematic(true);
    EXPECT_FALSE(body.GetTransformDrivesKinematic());
    body.GetGameObject().GetTransform().SetPosition(Vector3f(0.0f, 0.0f, 2.0f));
    EXPECT_TRUE(body.GetTransformDrivesKinematic());
    // The body reports the new place straight away, before any step has run.
    EXPECT_EQ(body.GetPosition().z, 2.0f);
    // SetPosition takes the body back from its transform.
    body.SetPosition(Vector3f(0.0f, 0.0f, 3.0f));
    EXPECT_FALSE(body.GetTransformDrivesKinematic());
    manager->FixedUpdate();
    // The step writes the body's pose back to the transform, so the 3 from SetPosition replaces
    // the 2 the transform was given earlier.
    EXPECT_EQ(body.GetGameObject().GetTransform().GetPosition().z, 3.0f);
}

TEST_F(RigidbodyTest, MovedDynamicBodyIsTeleported)
{
    Rigidbody& body = MakeBody("body");
    body.SetInterpolation(Rigidbody::kInterpolate);
    // The step clears the mark that a new record starts with, so the mark found after the move can
    // only come from the move.
    manager->FixedUpdate();
    EXPECT_EQ(body.GetInterpolationRecord()->teleported, 0u);
    body.GetGameObject().GetTransform().SetPosition(Vector3f(5.0f, 0.0f, 0.0f));
    EXPECT_EQ(body.GetPosition().x, 5.0f);
    EXPECT_EQ(body.GetInterpolationRecord()->teleported, 1u);
    // The rotation is changed alone, half a turn about y, and must leave the body at x = 5.
    body.GetGameObject().GetTransform().SetRotation(Quaternionf(0.0f, 1.0f, 0.0f, 0.0f));
    EXPECT_EQ(body.GetRotation().y, 1.0f);
    EXPECT_EQ(body.GetPosition().x, 5.0f);
}

TEST_F(RigidbodyTest, AnimatorMoveDrivesTheBody)
{
    GetTimeManager().SetFixedDeltaTime(0.02f);
    Rigidbody& kinematic = MakeBody("kinematic", Vector3f(1.0f, 0.0f, 0.0f));
    kinematic.SetIsKinematic(true);
    AnimatorMoveData move;
    move.deltaPosition = Vector3f(0.0f, 0.0f, 0.5f);
    move.rotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    MessageData data;
    // The message carries a pointer to the record and not a copy, which is how the consumed flag
    // set by the body becomes visible here.
    data.SetPointer(&move, kMessageParamAnimatorMove);
    kinematic.GetGameObject().SendMessageToComponents(EngineMessages::kAnimatorMoveBuiltin, data);
    EXPECT_TRUE(move.consumed);
    // A kinematic body is moved by the delta itself: (1, 0, 0) + (0, 0, 0.5).
    EXPECT_EQ(kinematic.GetPosition(), Vector3f(1.0f, 0.0f, 0.5f));
    // A consumed record is left alone.
    kinematic.GetGameObject().SendMessageToComponents(EngineMessages::kAnimatorMoveBuiltin, data);
    // Applying the delta a second time would give z = 1.
    EXPECT_EQ(kinematic.GetPosition(), Vector3f(1.0f, 0.0f, 0.5f));

    Rigidbody& dynamic = MakeBody("dynamic");
    AttachBox(dynamic, {0.5f, 0.5f, 0.5f});
    dynamic.SetVelocity(Vector3f(0.0f, -3.0f, 0.0f));
    AnimatorMoveData walk;
    walk.deltaPosition = Vector3f(0.1f, 0.2f, 0.0f);
    walk.rotation = Quaternionf::identity();
    walk.gravityWeight = 0.25f;
    // Calls the handler directly instead of sending the message. A dynamic body gets the movement
    // as a velocity, so that the kit still moves it and resolves its contacts.
    dynamic.ApplyAnimatorMove(walk);
    EXPECT_TRUE(walk.consumed);
    const float k = GetTimeManager().GetInvDeltaTime();
    // Distance times the inverse of the time step is the velocity that covers the distance in one
    // step; x is taken from the animation in full.
    EXPECT_FLOAT_EQ(dynamic.GetVelocity().x, 0.1f * k);
    // Along y the weight mixes the two sources: a quarter of the body's own -3, which is -0.75,
    // plus three quarters of the animated 0.2 * k. A weight of 1 would leave the fall untouched.
    EXPECT_FLOAT_EQ(dynamic.GetVelocity().y, 0.25f * -3.0f + 0.75f * 0.2f * k);
}

TEST_F(RigidbodyTest, IPhysicsExchangesTheBodyState)
{
    Rigidbody& body = MakeBody("body");
    AttachBox(body, {0.5f, 0.5f, 0.5f});
    IPhysics* physics = GetIPhysics();
    ASSERT_NE(physics, nullptr);
    RigidbodyState state;
    state.position = Vector3f(1.0f, 2.0f, 3.0f);
    state.rotation = Quaternionf(0.0f, 0.0f, 1.0f, 0.0f);
    state.velocity = Vector3f(4.0f, 5.0f, 6.0f);
    state.angularVelocity = Vector3f(0.0f, 0.5f, 0.0f);
    physics->SetRigidbodyState(body, state);
    RigidbodyState read;
    // The result tells whether the component is a Rigidbody at all, so the state is compared only
    // after it has been asserted.
    ASSERT_TRUE(physics->GetRigidbodyState(body, read));
    EXPECT_EQ(read.position, state.position);
    EXPECT_EQ(read.rotation.z, 1.0f);
    EXPECT_EQ(read.velocity, state.velocity);
    EXPECT_EQ(read.angularVelocity, state.angularVelocity);
    EXPECT_EQ(physics->GetRigidbodyVelocity(body), state.velocity);
    manager->SetGravity(Vector3f(0.0f, -3.0f, 0.0f));
    EXPECT_EQ(physics->GetGravity().y, -3.0f);
    // A component that is no body.
    EXPECT_FALSE(physics->GetRigidbodyState(body.GetGameObject().GetTransform(), read));
}

// Colliders that put themselves on the body's shapes: what the body asks of them.
struct ColliderLog
{
    // One line for each call, in the order of the calls, so the tests can compare the sequence as
    // well as the content.
    std::vector<std::string> calls;
};
// The operations receive no context argument, so they reach the running fixture's log through this
// pointer. It is valid only between SetUp and TearDown.
ColliderLog* s_ColliderLog = nullptr;

// Records what the body asks of its colliders: release, whether enabled, build and rebuild, in the
// table's order. Plain game objects serve as colliders here and their names steer the answers, so
// an object named "disabled" counts as disabled and any other as enabled. The enabled question
// itself is not logged.
const RigidbodyColliderOperations kRecordingColliders = {
    [](Object& collider) { s_ColliderLog->calls.push_back("release " + std::string(collider.GetName())); },
    [](Object& collider) { return std::string(collider.GetName()) != "disabled"; },
    [](Object& collider, Rigidbody* ignored)
    {
        s_ColliderLog->calls.push_back("build " + std::string(collider.GetName()) +
                                       (ignored != nullptr ? " ignoring the body" : ""));
    },
    [](Object& collider) { s_ColliderLog->calls.push_back("rebuild " + std::string(collider.GetName())); },
};

class RigidbodyColliderTest : public RigidbodyTest
{
protected:
    void SetUp() override
    {
        RigidbodyTest::SetUp();
        s_ColliderLog = &log;
        InstallRigidbodyColliderOperations(&kRecordingColliders);
    }
    void TearDown() override
    {
        // The table is taken out before the log pointer is cleared and the engine stops, because a
        // collider call made in between would go through a null pointer.
        InstallRigidbodyColliderOperations(nullptr);
        s_ColliderLog = nullptr;
        RigidbodyTest::TearDown();
    }
    ColliderLog log;
};

TEST_F(RigidbodyColliderTest, ModeChangeRebuildsEachColliderOnceAndReleaseRebuildsTheEnabledOnes)
{
    Rigidbody& body = MakeBody("body");
    GameObject& a = MakeObject("a");
    GameObject& disabled = MakeObject("disabled");
    // The user data of a shape is the collider that the body hands to the operations, so the
    // object passed here is the one named in the log.
    AttachBox(body, {0.5f, 0.5f, 0.5f}, false, &a);
    AttachBox(body, {0.5f, 0.5f, 0.5f}, false, &disabled);
    // A shape without user data has no collider to ask; it must be passed over, and neither list
    // below has a line for it.
    AttachBox(body, {0.5f, 0.5f, 0.5f}, false, nullptr);
    // 0 is the mode a new body already has, so nothing needs rebuilding.
    body.SetCollisionDetectionMode(0);
    EXPECT_TRUE(log.calls.empty());
    body.SetCollisionDetectionMode(1);
    // A change of mode rebuilds the disabled collider as well, since its shape is on the actor
    // too; whether it is enabled is not asked here.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"rebuild a", "rebuild disabled"}));
    body.SetCollisionDetectionMode(1);
    EXPECT_EQ(log.calls.size(), 2u);

    log.calls.clear();
    // Passing true asks for the colliders to be built again once the actor is gone.
    body.ReleaseActor(true);
    EXPECT_EQ(body.GetActor(), nullptr);
    // Both colliders are released before any is built, and only the enabled one comes back. It is
    // told to ignore this body, or it would look for the very actor that is being given up.
    EXPECT_EQ(log.calls,
              (std::vector<std::string>{"release a", "release disabled", "build a ignoring the body"}));
    // Without an actor the mode is stored and nothing is rebuilt.
    log.calls.clear();
    body.SetCollisionDetectionMode(2);
    EXPECT_EQ(body.GetCollisionDetectionMode(), 2);
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(RigidbodyColliderTest, ManyShapesAreGatheredOffTheStack)
{
    Rigidbody& body = MakeBody("body");
    GameObject& collider = MakeObject("c");
    // Two shapes more than the body can gather on the stack, which forces the list onto the heap.
    for (int i = 0; i < Rigidbody::kStackShapeCount + 2; ++i)
        body.GetActor()->CreateShape(
            [&]
            {
                PhysicsKit::SphereShapeDesc sphere;
                sphere.radius = 0.1f;
                sphere.userData = &collider;
                return sphere;
            }());
    // Only the difference is compared, so gathers made earlier in the same process do not matter.
    const size_t before = GetRigidbodyHeapGatherCount();
    body.ReleaseActor(false);
    EXPECT_EQ(GetRigidbodyHeapGatherCount(), before + 1);
    // There is one release for each shape although all of them share one collider, and with false
    // as the argument no build lines are added.
    EXPECT_EQ(log.calls.size(), size_t(Rigidbody::kStackShapeCount + 2));
}

// The kit calls a body makes, in the kit's recording mode.
class RigidbodyRecordingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Switched on before the engine starts, so that the kit made by the start already records.
        // TearDown goes the other way round, and leaving the mode on would carry it into later
        // tests.
        SetPhysicsKitRecordingForTests(true);
        manager = StartPhysicsEngine();
    }
    void TearDown() override
    {
        StopPhysicsEngine();
        SetPhysicsKitRecordingForTests(false);
    }
    static std::vector<std::string> Calls() { return GetPhysicsSDK()->GetRecordedCalls(); }
    static void Clear() { GetPhysicsSDK()->ClearRecordedCalls(); }
    // The recorded lines that contain `part`.
    static std::vector<std::string> Matching(const std::string& part)
    {
        std::vector<std::string> lines;
        for (const std::string& line : Calls())
            if (line.find(part) != std::string::npos)
                lines.push_back(line);
        return lines;
    }
    // Drops what stands before the first dot, so the expected lines need not name the object. In a
    // line without a dot, find returns npos and npos + 1 wraps to 0, which keeps the whole line.
    static std::string Suffix(const std::string& line) { return line.substr(line.find('.') + 1); }
    static std::vector<std::string> Suffixes()
    {
        std::vector<std::string> lines;
        for (const std::string& line : Calls())
            lines.push_back(Suffix(line));
        return lines;
    }
    PhysicsManager* manager = nullptr;
};

TEST_F(RigidbodyRecordingTest, CreateActorDescriptor)
{
    ASSERT_TRUE(GetPhysicsSDK()->IsRecording());
    // Starting the engine makes kit calls of its own; they are dropped so that only those of the
    // new body are searched.
    Clear();
    MakeBody("body", Vector3f(0.0f, 2.0f, 0.0f));
    const std::vector<std::string> created = Matching("CreateActor(");
    ASSERT_EQ(created.size(), 1u);
    // The pose in the descriptor is the identity although the object stands at y = 2, so the actor
    // is created at the origin and placed by a separate call. Floats appear with nine digits,
    // which is why 0.05 reads 0.0500000007.
    EXPECT_EQ(Suffix(created[0]),
              "CreateActor(ActorDesc{pose [(1, 0, 0) (0, 1, 0) (0, 0, 1) (0, 0, 0)], body BodyDesc{mass pose [(1, "
              "0, 0) (0, 1, 0) (0, 0, 1) (0, 0, 0)], inertia (1, 1, 1), mass 1, velocity (0, 0, 0), angular "
              "velocity (0, 0, 0), wake counter 0.399999976, damping 0, angular damping 0.0500000007, max "
              "angular velocity -1, CCD threshold 0, flags 0x900, sleep velocities -1, -1, solver iterations 6, "
              "sleep energy -1, sleep damping 0, contact report threshold 3.40282347e+38}, density 0, flags "
              "0x0, group 0, shapes []})");
}

TEST_F(RigidbodyRecordingTest, AfterLoadModes)
{
    Rigidbody& body = MakeBody("body", Vector3f(0.0f, 2.0f, 0.0f));
    body.SetIsKinematic(true);
    // Read from a file (mode 3): the actor already has the stored values; only its pose is set.
    Clear();
    body.OnAfterLoad(3);
    // The body is kinematic, so after being placed it also receives the same pose as a move
    // target.
    EXPECT_EQ(Suffixes(), (std::vector<std::string>{
                              "SetGlobalPose([(1, 0, 0) (0, 1, 0) (0, 0, 1) (0, 2, 0)])",
                              "MoveGlobalPose([(1, 0, 0) (0, 1, 0) (0, 0, 1) (0, 2, 0)])",
                          }));
    EXPECT_TRUE(body.GetTransformDrivesKinematic());
    // Made by code (mode 4): every stored value goes to the actor, in order.
    body.SetIsKinematic(false);
    Clear();
    body.OnAfterLoad(4);
    // The order matters in the freeze bits: 126 is 0x7e, all of them, and clearing comes before
    // raising the stored ones, here 0, so no old bit survives. The pose is set last, once the
    // other values are in place.
    EXPECT_EQ(Suffixes(), (std::vector<std::string>{
                              "ClearBodyFlag(128)",
                              "SetMass(1)",
                              "SetCMassOffsetLocalPosition(0, 0, 0)",
                              "SetCMassOffsetLocalPose([(1, 0, 0) (0, 1, 0) (0, 0, 1) (0, 0, 0)])",
                              "SetMassSpaceInertiaTensor(1, 1, 1)",
                              "SetLinearDamping(0)",
                              "SetAngularDamping(0.0500000007)",
                              "ClearBodyFlag(1)",
                              "WakeUp(0.399999976)",
                              "ClearBodyFlag(126)",
                              "RaiseBodyFlag(0)",
                              "SetGlobalPose([(1, 0, 0) (0, 1, 0) (0, 0, 1) (0, 2, 0)])",
                          }));
    // A dynamic body gets no move target, so the list above ends with SetGlobalPose and the
    // transform no longer drives the body.
    EXPECT_FALSE(body.GetTransformDrivesKinematic());
    // Activated (mode 8): the same, and the colliders below are told to re-attach.
    Clear();
    body.OnAfterLoad(8);
    // Only the number is compared: twelve, as many calls as in the list for mode 4.
    EXPECT_EQ(Calls().size(), 12u);
}

TEST_F(RigidbodyRecordingTest, ConstraintsWakeOnlyWhenAnAxisIsFreed)
{
    Rigidbody& body = MakeBody("body");
    body.SetConstraints(6);
    Clear();
    body.SetConstraints(2);
    // The freeze bits are replaced as a whole and not by difference: 126 = 2 + 4 + 8 + 16 + 32 +
    // 64 is cleared and the new value raised. The wake-up comes in front because bit 4 is freed.
    EXPECT_EQ(Suffixes(), (std::vector<std::string>{"WakeUp(0.399999976)", "ClearBodyFlag(126)",
                                                    "RaiseBodyFlag(2)"}));
    Clear();
    body.SetConstraints(6);
    // The same pair of calls without the wake-up, as going from 2 to 6 frees no axis.
    EXPECT_EQ(Suffixes(), (std::vector<std::string>{"ClearBodyFlag(126)", "RaiseBodyFlag(6)"}));
}

TEST_F(RigidbodyRecordingTest, SettersAndForces)
{
    Rigidbody& body = MakeBody("body");
    Clear();
    body.SetUseGravity(false);
    // Switching gravity back on also wakes the body, since a sleeping one would stay hanging in
    // the air; switching it off, the call before, does not.
    body.SetUseGravity(true);
    body.SetDrag(0.5f);
    body.SetAngularDrag(0.25f);
    body.SetMaxAngularVelocity(20.0f);
    body.SetIsKinematic(true);
    // Leaves no line in the expected list, because a force on a kinematic body is dropped before
    // it reaches the kit.
    body.AddForce(Vector3f(0.0f, 1.0f, 0.0f));
    // On a kinematic body this makes two calls: the position itself, and a move target at the same
    // place so that an older target cannot pull the body away.
    body.SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
    body.SetIsKinematic(false);
    // The force modes show by name in the record: 1 is an impulse and the 5 in the next call is an
    // acceleration.
    body.AddForce(Vector3f(0.0f, 1.0f, 0.0f), 1);
    body.AddForceAtPosition(Vector3f(0.0f, 1.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f), 5);
    EXPECT_EQ(Suffixes(), (std::vector<std::string>{
                              "RaiseBodyFlag(1)",
                              "ClearBodyFlag(1)",
                              "WakeUp(0.399999976)",
                              "SetLinearDamping(0.5)",
                              "SetAngularDamping(0.25)",
                              "SetMaxAngularVelocity(20)",
                              "RaiseBodyFlag(128)",
                              "SetGlobalPosition(1, 0, 0)",
                              "MoveGlobalPose([(1, 0, 0) (0, 1, 0) (0, 0, 1) (1, 0, 0)])",
                              "ClearBodyFlag(128)",
                              "AddForce(0, 1, 0), impulse",
                              "AddForceAtPos(0, 1, 0) at (1, 0, 0), acceleration",
                          }));
}

// Derives from the plain test class because PhysicsTest would start the engine before the test
// could make the kit's creation fail.
class RigidbodyWithoutKitTest : public ::testing::Test
{
};

TEST_F(RigidbodyWithoutKitTest, BodiesStayInertWithoutTheKit)
{
    PhysicsKit::SetSdkCreationFailsForTests(true);
    {
        // Takes up whatever the failed start logs; its content is not checked.
        ScopedLogCapture capture;
        StartPhysicsEngine();
    }
    // Reset right after the start, since the switch is global and would make later tests fail to
    // get a kit.
    PhysicsKit::SetSdkCreationFailsForTests(false);
    {
        // A new capture, so that the count of zero at the end covers the body's calls and not the
        // failed start.
        ScopedLogCapture capture;
        Rigidbody& body = MakeBody("body");
        EXPECT_EQ(body.GetActor(), nullptr);
        body.SetMass(3.0f);
        body.SetVelocity(Vector3f(1.0f, 0.0f, 0.0f));
        body.AddForce(Vector3f(1.0f, 0.0f, 0.0f));
        body.SetInterpolation(Rigidbody::kInterpolate);
        body.GetGameObject().GetTransform().SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
        body.GetGameObject().SetActive(false);
        body.GetGameObject().SetActive(true);
        // The mass is kept in the component and survives without an actor. A velocity lives in the
        // actor alone, so the one set above is lost and reads as zero.
        EXPECT_EQ(body.GetStoredMass(), 3.0f);
        EXPECT_EQ(body.GetVelocity(), Vector3f(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(body.GetRotation(), Quaternionf::identity());
        // The interpolation setting was accepted and the object is active again, but without an
        // actor there is no record.
        EXPECT_EQ(body.GetInterpolationRecord(), nullptr);
        EXPECT_EQ(capture.Count(), 0u) << capture.All();
    }
    StopPhysicsEngine();
}
} // namespace
