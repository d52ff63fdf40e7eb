// Box and capsule colliders over the kit: stored forms, where the shape lives (static actor or a body's
// actor) through parent changes, enabling, layers and triggers, the scale rules, poses relative to the
// body, CCD skeletons, bounds and refused input; the running world against the same scene in plain kit
// calls.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "Runtime/Foundation/BaseClasses/ObjectModelServices.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

using namespace physicstest;

namespace
{
// Logged when a pose holding a NaN is refused. The refused-input test compares it as a whole
// string, so the wording has to match the logged message exactly.
constexpr const char* kInvalidPose = "Invalid parameter because it was infinity or nan.";

// Builds the collider through the engine's own AddComponent path, so the shape is normally there
// when this returns. T must be the class registered under T::kClassID, because the downcast is
// unchecked. The check is an EXPECT since gtest's ASSERT macros only compile in functions
// returning void.
template <class T> T& AddCollider(GameObject& gameObject)
{
    EngineString error;
    Component* component = AddComponent(gameObject, T::kClassID, nullptr, &error);
    EXPECT_NE(component, nullptr) << error.c_str();
    return *static_cast<T*>(component);
}

class ColliderTest : public PhysicsTest
{
protected:
    // Asks for the scene at each call instead of caching it, so no pointer outlives the engine
    // that one test starts and stops.
    static PhysicsKit::Scene& Scene() { return *GetPhysicsScene(); }
};

// Pins the byte layout by fixed offsets: component 0 to 7, material 8 to 15, trigger 16, enabled
// 17, two bytes of padding, size from 20 and centre from 32, which ends at 44. Adding or
// reordering a stored field shifts these offsets and breaks stored data.
TEST_F(ColliderTest, BoxStoredFormTypeTreeAndRoundTrip)
{
    GameObject& gameObject = MakeObject("box");
    BoxCollider& box = AddCollider<BoxCollider>(gameObject);
    std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(box);
    // Component 8, material reference 8, trigger and enabled 1 each, aligned, size and centre 12 each.
    ASSERT_EQ(bytes.size(), 44u);
    // With no material assigned, the eight reference bytes read as one zero integer.
    EXPECT_EQ(Get<int64_t>(bytes, 8), 0);
    EXPECT_EQ(bytes[16], 0);
    EXPECT_EQ(bytes[17], 1);
    EXPECT_EQ(Get<float>(bytes, 20), 1.0f);
    EXPECT_EQ(Get<float>(bytes, 32), 0.0f);

    TypeTreeNode root;
    GenerateTypeTree(box, root, kTransferNone);
    EXPECT_EQ(root.m_Type, "BoxCollider");
    EXPECT_EQ(root.m_Version, 2);
    struct Row
    {
        const char* path;
        const char* type;
        uint32_t flags;
    } rows[] = {{"m_Material", "PPtr<PhysicMaterial>", 0x800},
                {"m_IsTrigger", "bool", 0x800},
                {"m_Enabled", "bool", 0x101},
                {"m_Size", "Vector3f", 0x800},
                {"m_Center", "Vector3f", 0}};
    for (const Row& row : rows)
    {
        const TypeTreeNode* node = FindTypeTreeNodeByPath(root, row.path);
        ASSERT_NE(node, nullptr) << row.path;
        EXPECT_EQ(node->m_Type, row.type) << row.path;
        // The alignment and value-structure bits are masked out, so the table compares only the
        // remaining flags. For m_Enabled that leaves 0x101, for m_Center 0.
        EXPECT_EQ(node->m_MetaFlag & ~uint32_t(kMetaAlignBytes | kMetaAnyChildAligned | kMetaValueStructure),
                  row.flags)
            << row.path;
    }

    // The patched bytes turn the trigger on, make the size (2, 3, 4) and touch only the z of the
    // centre: 32 + 2 x 4 = 40. The values differ from the defaults, so a field that is not read
    // shows up.
    bytes[16] = 1;
    Patch(bytes, 20, 2.0f);
    Patch(bytes, 24, 3.0f);
    Patch(bytes, 28, 4.0f);
    Patch(bytes, 40, -1.0f);
    BoxCollider& other = AddCollider<BoxCollider>(MakeObject("other"));
    // The returned count must equal the whole buffer. A reader that stopped early or skipped the
    // padding wrongly would give another number.
    EXPECT_EQ(objectmodeltest::ReadStoredForm(other, bytes), bytes.size());
    EXPECT_TRUE(other.GetIsTrigger());
    EXPECT_EQ(other.GetSize(), Vector3f(2.0f, 3.0f, 4.0f));
    EXPECT_EQ(other.GetCenter(), Vector3f(0.0f, 0.0f, -1.0f));
    std::vector<uint8_t> again = objectmodeltest::WriteStoredForm(other);
    // The leading eight component bytes differ between the two colliders, so they are copied over
    // before the comparison. From offset 8 on, the rewritten form must be byte for byte what was
    // read.
    Patch(again, 0, Get<int64_t>(bytes, 0));
    EXPECT_EQ(again, bytes);
}

// Same 20-byte head as the box, then radius at 20, height at 24, direction at 28 as a 32-bit
// integer and centre from 32, so the total is again 44. The default direction is 1.
TEST_F(ColliderTest, CapsuleStoredFormAndRoundTrip)
{
    CapsuleCollider& capsule = AddCollider<CapsuleCollider>(MakeObject("capsule"));
    std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(capsule);
    ASSERT_EQ(bytes.size(), 44u);
    EXPECT_EQ(Get<float>(bytes, 20), 0.5f);
    EXPECT_EQ(Get<float>(bytes, 24), 1.0f);
    EXPECT_EQ(Get<int32_t>(bytes, 28), 1);
    TypeTreeNode root;
    GenerateTypeTree(capsule, root, kTransferNone);
    EXPECT_EQ(root.m_Type, "CapsuleCollider");
    for (const char* path : {"m_Material", "m_IsTrigger", "m_Enabled", "m_Radius", "m_Height", "m_Direction",
                             "m_Center"})
        EXPECT_NE(FindTypeTreeNodeByPath(root, path), nullptr) << path;
    // The direction is the field tested for lacking the 0x800 flag, which the box test finds on
    // size, material and trigger.
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Direction")->m_MetaFlag & 0x800u, 0u);

    // A direction of 2 must be patched as an integer. Written as a float it would put other bits
    // into the same four bytes.
    Patch(bytes, 20, 0.25f);
    Patch(bytes, 24, 3.0f);
    Patch(bytes, 28, int32_t(2));
    Patch(bytes, 32, 1.0f);
    CapsuleCollider& other = AddCollider<CapsuleCollider>(MakeObject("other"));
    EXPECT_EQ(objectmodeltest::ReadStoredForm(other, bytes), bytes.size());
    EXPECT_EQ(other.GetRadius(), 0.25f);
    EXPECT_EQ(other.GetHeight(), 3.0f);
    EXPECT_EQ(other.GetDirection(), 2);
    EXPECT_EQ(other.GetCenter(), Vector3f(1.0f, 0.0f, 0.0f));
}

// Follows a collider with no body above it through creation, a move and destruction. The kit takes
// half sizes, so a size of (2, 4, 6) becomes (1, 2, 3), and the shape sits at position plus
// centre: (1, 2, 3) + (0, 1, 0) = (1, 3, 3).
TEST_F(ColliderTest, StaticBoxHasItsOwnActorInWorldSpace)
{
    GameObject& gameObject = MakeObject("wall", Vector3f(1.0f, 2.0f, 3.0f));
    gameObject.SetLayer(5);
    // Taken before the collider exists, so the test can show that one actor is added for it and
    // that the same actor goes away with it.
    const uint32_t actorsBefore = Scene().GetNbActors();
    BoxCollider& box = AddCollider<BoxCollider>(gameObject);
    box.SetSize(Vector3f(2.0f, 4.0f, 6.0f));
    box.SetCenter(Vector3f(0.0f, 1.0f, 0.0f));
    PhysicsKit::Shape* shape = box.GetShape();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(Scene().GetNbActors(), actorsBefore + 1);
    EXPECT_FALSE(shape->GetActor().IsDynamic());
    // A static actor carries no user data. The way back from a kit shape to its collider is the
    // shape's user data, checked next.
    EXPECT_EQ(shape->GetActor().GetUserData(), nullptr);
    EXPECT_EQ(shape->GetUserData(), &box);
    EXPECT_EQ(box.GetAttachedRigidbody(), nullptr);
    EXPECT_EQ(shape->GetGroup(), 5);
    EXPECT_EQ(shape->GetMaterial(), 0);
    ExpectVec(shape->IsBox()->GetDimensions(), Vector3f(1.0f, 2.0f, 3.0f));
    ExpectVec(shape->GetGlobalPose().t, Vector3f(1.0f, 3.0f, 3.0f));

    // Moving the transform re-poses the static shape.
    gameObject.GetTransform().SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
    ExpectVec(shape->GetGlobalPose().t, Vector3f(0.0f, 1.0f, 0.0f));
    const AABB bounds = box.GetBounds();
    ExpectVec(bounds.GetCenter(), Vector3f(0.0f, 1.0f, 0.0f), 0.05f);
    ExpectVec(bounds.GetExtent(), Vector3f(1.0f, 2.0f, 3.0f), 0.05f);

    // Destroying only the component must also release the actor made for it; the GameObject stays
    // alive here.
    DestroyObjectImmediate(&box, false);
    EXPECT_EQ(Scene().GetNbActors(), actorsBefore);
}

// The kit pose has no scale, so offsets from the body are world distances. The body has scale 2
// and sits at y 5; a child at world (3, 5, 0) therefore gets (3, 0, 0) and not 1.5 on x.
TEST_F(ColliderTest, ColliderOnTheBodyAndOnAChildPoseRelativeToTheBodyWithoutScale)
{
    Rigidbody& body = MakeBody("body", Vector3f(0.0f, 5.0f, 0.0f));
    Transform& bodyTransform = body.GetGameObject().GetTransform();
    bodyTransform.SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    BoxCollider& own = AddCollider<BoxCollider>(body.GetGameObject());
    own.SetCenter(Vector3f(0.0f, 0.5f, 0.0f));
    ASSERT_NE(own.GetShape(), nullptr);
    EXPECT_EQ(own.GetAttachedRigidbody(), &body);
    // A collider on a body shares the body's actor and gets none of its own.
    EXPECT_EQ(&own.GetShape()->GetActor(), body.GetActor());
    // The centre is scaled by the collider's own scale; the pose has no scale.
    ExpectVec(own.GetShape()->GetLocalPose().t, Vector3f(0.0f, 1.0f, 0.0f));
    // Half of size 1 times scale 2 gives 1 on each axis.
    ExpectVec(own.GetShape()->IsBox()->GetDimensions(), Vector3f(1.0f, 1.0f, 1.0f));

    GameObject& child = MakeObject("child", Vector3f(3.0f, 5.0f, 0.0f), &bodyTransform);
    CapsuleCollider& capsule = AddCollider<CapsuleCollider>(child);
    ASSERT_NE(capsule.GetShape(), nullptr);
    EXPECT_EQ(capsule.GetAttachedRigidbody(), &body);
    ExpectVec(capsule.GetShape()->GetLocalPose().t, Vector3f(3.0f, 0.0f, 0.0f));
    // Direction 1 takes the half turn about X.
    EXPECT_NEAR(capsule.GetShape()->GetLocalPose().M.m[1][1], -1.0f, 1e-6f);
    EXPECT_EQ(body.GetActor()->GetNbShapes(), 2u);

    // Moving the child re-poses its shape and moves the body's centre of mass.
    const PhysicsKit::Vec3 massBefore = body.GetActor()->GetCMassLocalPosition();
    // The child goes from x 3 to x 5 while the body's own box stays, so the centre of mass has to
    // shift towards positive x.
    child.GetTransform().SetPosition(Vector3f(5.0f, 5.0f, 0.0f));
    ExpectVec(capsule.GetShape()->GetLocalPose().t, Vector3f(5.0f, 0.0f, 0.0f));
    EXPECT_GT(body.GetActor()->GetCMassLocalPosition().x, massBefore.x);
}

// The search starts at the collider's object and climbs through the parents: leaf, middle with the
// inner body, top. The first body found wins unless it is the ignored one or its object is
// inactive.
TEST_F(ColliderTest, FindRigidbodySkipsInactiveBodiesAndTheIgnoredOne)
{
    Rigidbody& top = MakeBody("top");
    GameObject& middle = MakeObject("middle", Vector3f(0.0f, 0.0f, 0.0f), &top.GetGameObject().GetTransform());
    Rigidbody& inner = AddBody(middle);
    GameObject& leaf = MakeObject("leaf", Vector3f(0.0f, 1.0f, 0.0f), &middle.GetTransform());
    BoxCollider& box = AddCollider<BoxCollider>(leaf);
    EXPECT_EQ(box.FindRigidbody(nullptr), &inner);
    EXPECT_EQ(box.GetAttachedRigidbody(), &inner);
    // Passing a body as ignored makes the search go on above it. This lets a body that is being
    // removed hand its colliders to the next body up.
    EXPECT_EQ(box.FindRigidbody(&inner), &top);
    // The middle body's object inactive: the leaf goes with it, and the search passes the middle body.
    middle.SetActive(false);
    EXPECT_EQ(box.GetShape(), nullptr);
    // The leaf is inactive too and has no shape, yet the search still answers. It depends on the
    // state of the bodies, not on that of the collider.
    EXPECT_EQ(box.FindRigidbody(nullptr), &top);
    // With middle inactive and top ignored nothing is left, and the result is null, the answer
    // that stands for a static collider.
    EXPECT_EQ(box.FindRigidbody(&top), nullptr);
}

// Takes one collider from static to body and back. After each parent change the shape must be
// fetched again through GetShape, since the old one may have been replaced.
TEST_F(ColliderTest, ParentChangesMoveTheShapeBetweenStaticAndBodies)
{
    Rigidbody& body = MakeBody("body");
    GameObject& holder = MakeObject("holder");
    GameObject& leaf = MakeObject("leaf", Vector3f(0.0f, 1.0f, 0.0f), &holder.GetTransform());
    BoxCollider& box = AddCollider<BoxCollider>(leaf);
    ASSERT_NE(box.GetShape(), nullptr);
    EXPECT_EQ(box.GetAttachedRigidbody(), nullptr);
    leaf.GetTransform().SetParent(&body.GetGameObject().GetTransform());
    ASSERT_NE(box.GetShape(), nullptr);
    EXPECT_EQ(box.GetAttachedRigidbody(), &body);
    ExpectVec(box.GetShape()->GetLocalPose().t, Vector3f(0.0f, 1.0f, 0.0f));
    leaf.GetTransform().SetParent(&holder.GetTransform());
    ASSERT_NE(box.GetShape(), nullptr);
    EXPECT_EQ(box.GetAttachedRigidbody(), nullptr);
    // The body's actor must hold no leftover shape, or the body would go on colliding where the
    // leaf no longer belongs.
    EXPECT_EQ(body.GetActor()->GetNbShapes(), 0u);
}

// Here the collider exists before the body, so adding the body has to pull an existing static
// shape over to its own actor.
TEST_F(ColliderTest, ForceRecreateColliderMovesAStaticShapeOntoANewBody)
{
    GameObject& gameObject = MakeObject("crate", Vector3f(0.0f, 1.0f, 0.0f));
    BoxCollider& box = AddCollider<BoxCollider>(gameObject);
    ASSERT_NE(box.GetShape(), nullptr);
    EXPECT_EQ(box.GetAttachedRigidbody(), nullptr);
    Rigidbody& body = AddBody(gameObject);
    // The body's load sends "ForceRecreateCollider" down its hierarchy.
    ASSERT_NE(box.GetShape(), nullptr);
    EXPECT_EQ(box.GetAttachedRigidbody(), &body);
    // Sending the message once more must replace the shape and not add a second. A count of 1
    // shows that the old one was released.
    gameObject.SendMessage(EngineMessages::kForceRecreateCollider);
    EXPECT_EQ(box.GetAttachedRigidbody(), &body);
    EXPECT_EQ(body.GetActor()->GetNbShapes(), 1u);

    // The body going releases the shape and the collider takes a static actor again.
    DestroyObjectImmediate(&body, false);
    ASSERT_NE(box.GetShape(), nullptr);
    EXPECT_EQ(box.GetAttachedRigidbody(), nullptr);
}

// Compares shape pointers to tell a rebuild from no action: enabling what is already enabled must
// return the very same shape. After a real toggle only the presence of a shape is checked, since
// the kit may reuse an address.
TEST_F(ColliderTest, EnablingTwiceDoesNothingAndTogglingRebuilds)
{
    BoxCollider& box = AddCollider<BoxCollider>(MakeObject("box"));
    PhysicsKit::Shape* first = box.GetShape();
    ASSERT_NE(first, nullptr);
    box.SetEnabled(true);
    EXPECT_EQ(box.GetShape(), first);
    box.SetEnabled(false);
    EXPECT_EQ(box.GetShape(), nullptr);
    // Without a shape there is nothing to measure, and the bounds come back with zero extent.
    EXPECT_EQ(box.GetBounds().GetExtent(), Vector3f(0.0f, 0.0f, 0.0f));
    // A second disable meets a collider that has no shape left and must leave it that way.
    box.SetEnabled(false);
    EXPECT_EQ(box.GetShape(), nullptr);
    box.SetEnabled(true);
    EXPECT_NE(box.GetShape(), nullptr);
}

// The same pointer before and after shows that the group is changed on the live shape. Recreating
// it for a layer change would make any held shape pointer stale.
TEST_F(ColliderTest, LayerChangeRegroupsTheShapeInPlace)
{
    GameObject& gameObject = MakeObject("box");
    BoxCollider& box = AddCollider<BoxCollider>(gameObject);
    PhysicsKit::Shape* shape = box.GetShape();
    gameObject.SetLayer(9);
    EXPECT_EQ(box.GetShape(), shape);
    EXPECT_EQ(shape->GetGroup(), 9);
}

// Uses two unit boxes at x 0 and x 4. While both are solid the centre of mass lies at (0 + 4) / 2
// = 2; with the child as a trigger only the box at 0 counts and it lies at 0.
TEST_F(ColliderTest, TriggersHideFromRaysWhenRaysSkipTriggersAndLeaveTheMassAlone)
{
    // Set before the trigger is made one, because the ray-hiding flag checked below depends on
    // this setting.
    manager->SetRaycastsHitTriggers(false);
    Rigidbody& body = MakeBody("body");
    BoxCollider& solid = AddCollider<BoxCollider>(body.GetGameObject());
    GameObject& child = MakeObject("child", Vector3f(4.0f, 0.0f, 0.0f), &body.GetGameObject().GetTransform());
    BoxCollider& trigger = AddCollider<BoxCollider>(child);
    const float massX = body.GetActor()->GetCMassLocalPosition().x;
    trigger.SetIsTrigger(true);
    EXPECT_TRUE(trigger.GetShape()->IsTrigger());
    EXPECT_TRUE(trigger.GetShape()->GetFlag(PhysicsKit::kShapeDisableRaycasting));
    // The body's mass now comes from the solid box alone.
    EXPECT_LT(body.GetActor()->GetCMassLocalPosition().x, massX);
    EXPECT_NEAR(body.GetActor()->GetCMassLocalPosition().x, 0.0f, 1e-5f);
    // The total mass stays 1 although one box stopped counting; only its distribution follows the
    // shapes.
    EXPECT_EQ(body.GetActor()->GetMass(), 1.0f);

    // A trigger made as such never touches the mass.
    trigger.SetEnabled(false);
    trigger.SetEnabled(true);
    EXPECT_TRUE(trigger.GetShape()->IsTrigger());
    EXPECT_NEAR(body.GetActor()->GetCMassLocalPosition().x, 0.0f, 1e-5f);

    // Turning solid again has to undo both effects: rays may hit the shape once more and the
    // centre of mass returns to 2.
    trigger.SetIsTrigger(false);
    EXPECT_FALSE(trigger.GetShape()->GetFlag(PhysicsKit::kShapeDisableRaycasting));
    EXPECT_NEAR(body.GetActor()->GetCMassLocalPosition().x, 2.0f, 1e-4f);
    EXPECT_NE(&solid, nullptr);
}

// Bit 0x1 of the mask gives group 2 and takes precedence over bit 0x2, which alone gives group 1.
// So 0x3 still gives 2, while 0x4, having neither bit, gives 0.
TEST_F(ColliderTest, StaticContactReportGroupsFollowTheMask)
{
    BoxCollider& box = AddCollider<BoxCollider>(MakeObject("box"));
    const struct
    {
        int mask;
        uint16_t group;
    } rows[] = {{0x1, 2}, {0x3, 2}, {0x2, 1}, {0x0, 0}, {0x4, 0}};
    for (const auto& row : rows)
    {
        // Called directly with the mask, so no script or message receiver is needed. The rows run
        // on one collider, which also shows that a later mask replaces the earlier group, down to
        // 0.
        box.OnSupportedMessagesChanged(row.mask);
        EXPECT_EQ(box.GetShape()->GetActor().GetGroup(), row.group) << row.mask;
    }
}

TEST_F(ColliderTest, MaterialIndexFromThePhysicMaterial)
{
    BoxCollider& box = AddCollider<BoxCollider>(MakeObject("box"));
    auto* material = static_cast<PhysicMaterial*>(
        Object::CreateByClassID(ClassID::PhysicMaterial, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(material, nullptr);
    material->Reset();
    material->OnAfterLoad(0);
    // Index 0 is what a collider without a material gets, so a material at 0 would make the
    // comparisons below pass for the wrong reason.
    ASSERT_GT(material->GetMaterialIndex(), 0);
    box.SetMaterial(material);
    EXPECT_EQ(box.GetShape()->GetMaterial(), material->GetMaterialIndex());
    EXPECT_EQ(box.GetMaterialInstanceID(), material->GetInstanceID());
    EXPECT_EQ(GetIPhysics()->GetColliderMaterialID(box), material->GetInstanceID());
    // The rebuilt shape must take its index from the stored material reference again, not fall
    // back to 0.
    box.SetEnabled(false);
    box.SetEnabled(true);
    EXPECT_EQ(box.GetShape()->GetMaterial(), material->GetMaterialIndex());
    // Clearing the material acts on the live shape too and brings back index 0.
    box.SetMaterial(nullptr);
    EXPECT_EQ(box.GetShape()->GetMaterial(), 0);
}

// Box extents: |size x lossy scale| / 2, at least 1e-5.
TEST_F(ColliderTest, BoxScaleTable)
{
    const struct
    {
        // May be negative or zero. The sign is dropped only when the extents are worked out.
        Vector3f size;
        Vector3f parentScale;
        // Multiplies with the parent's scale per axis. In the third row that gives 2 x 0.5 / 2 =
        // 0.5, 2 x 3 / 2 = 3 and |2 x -1| / 2 = 1.
        Vector3f ownScale;
        Vector3f extents;
    } rows[] = {
        {{2.0f, 1.0f, 1.0f}, {1.0f, -3.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {1.0f, 1.5f, 0.5f}},
        {{-2.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {1.0f, 0.5f, 0.5f}},
        {{1.0f, 1.0f, 1.0f}, {2.0f, 2.0f, 2.0f}, {0.5f, 3.0f, -1.0f}, {0.5f, 3.0f, 1.0f}},
        // Flat: a size or scale of 0 keeps the smallest kit extent instead of losing the shape.
        {{1.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {0.5f, 1e-5f, 0.5f}},
        {{1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 1.0f}, {1e-5f, 0.5f, 0.5f}},
    };
    for (const auto& row : rows)
    {
        GameObject& parent = MakeObject("parent");
        parent.GetTransform().SetLocalScale(row.parentScale);
        GameObject& gameObject = MakeObject("box", Vector3f(0.0f, 0.0f, 0.0f), &parent.GetTransform());
        // Set after parenting, so the local scale is exactly the row's value whatever scale the
        // object got when it was placed under the parent.
        gameObject.GetTransform().SetLocalScale(row.ownScale);
        BoxCollider& box = AddCollider<BoxCollider>(gameObject);
        // The shape already exists at this point, so the row goes through the update of a live
        // shape as well as through the calculation.
        box.SetSize(row.size);
        ExpectVec(box.GetScaledExtents(), row.extents);
        ASSERT_NE(box.GetShape(), nullptr);
        ExpectVec(box.GetShape()->IsBox()->GetDimensions(), row.extents);
    }
    // A scale change reaches the shape.
    GameObject& scaled = MakeObject("scaled");
    BoxCollider& box = AddCollider<BoxCollider>(scaled);
    // No collider setter is called here; the change has to arrive from the transform. The x extent
    // becomes 1 x 4 / 2 = 2.
    scaled.GetTransform().SetLocalScale(Vector3f(4.0f, 1.0f, 1.0f));
    ExpectVec(box.GetShape()->IsBox()->GetDimensions(), Vector3f(2.0f, 0.5f, 0.5f));
}

// Capsule: radius from max(|sx|, |sz|), cylinder length from |sy|, both at least 1e-5.
TEST_F(ColliderTest, CapsuleScaleTable)
{
    // The cylinder length is height x |sy| minus twice the scaled radius. Third row: 4 x 1 - 2 x
    // 1.5 = 1. The subtraction uses the radius before it is clamped, so a radius of -0.5 gives 3 +
    // 1 = 4 while the radius itself becomes 1e-5.
    const struct
    {
        float radius;
        float height;
        // The direction does not change which scale axes count. The second row lies along x with x
        // scale 3, and still the 3 goes into the radius and the y scale into the height: 2 - 2 x
        // 1.5 is below zero and becomes 1e-5.
        int direction;
        Vector3f scale;
        float kitRadius;
        float kitHeight;
    } rows[] = {
        {0.5f, 1.0f, 1, {2.0f, 1.0f, 1.0f}, 1.0f, 1e-5f},
        {0.5f, 2.0f, 0, {3.0f, 1.0f, 1.0f}, 1.5f, 1e-5f},
        {0.5f, 4.0f, 0, {1.0f, 1.0f, 3.0f}, 1.5f, 1.0f},
        {0.5f, 3.0f, 1, {1.0f, 1.0f, 1.0f}, 0.5f, 2.0f},
        {-0.5f, 3.0f, 1, {1.0f, 1.0f, 1.0f}, 1e-5f, 4.0f},
        {0.5f, 3.0f, 1, {1.0f, -2.0f, 1.0f}, 0.5f, 5.0f},
        {0.5f, 0.0f, 1, {1.0f, 1.0f, 1.0f}, 0.5f, 1e-5f},
    };
    for (const auto& row : rows)
    {
        GameObject& gameObject = MakeObject("capsule");
        gameObject.GetTransform().SetLocalScale(row.scale);
        CapsuleCollider& capsule = AddCollider<CapsuleCollider>(gameObject);
        capsule.SetDirection(row.direction);
        capsule.SetRadius(row.radius);
        capsule.SetHeight(row.height);
        float radius, height;
        // Fills both values by reference. They are compared with the table first and the live kit
        // shape afterwards, so a failure tells whether the calculation or the update of the shape
        // is wrong.
        capsule.GetScaledDimensions(radius, height);
        EXPECT_FLOAT_EQ(radius, row.kitRadius) << row.radius << " " << row.height;
        EXPECT_FLOAT_EQ(height, row.kitHeight) << row.radius << " " << row.height;
        ASSERT_NE(capsule.GetShape(), nullptr);
        EXPECT_FLOAT_EQ(capsule.GetShape()->IsCapsule()->GetRadius(), row.kitRadius);
        EXPECT_FLOAT_EQ(capsule.GetShape()->IsCapsule()->GetHeight(), row.kitHeight);
    }
}

// The cylinder is 3 - 2 x 0.5 = 2 long, so the half extent along the axis is 1 + 0.5 = 1.5 and
// across it 0.5. Each direction has to move the 1.5 to another axis of the bounds.
TEST_F(ColliderTest, CapsuleAxesBoundsAndStaticActorMoves)
{
    GameObject& gameObject = MakeObject("capsule", Vector3f(1.0f, 2.0f, 3.0f));
    CapsuleCollider& capsule = AddCollider<CapsuleCollider>(gameObject);
    capsule.SetHeight(3.0f); // cylinder 2
    capsule.SetCenter(Vector3f(0.0f, 1.0f, 0.0f));
    // Static: the actor moves, the shape stays at the identity on it.
    const PhysicsKit::Mat34 local = capsule.GetShape()->GetLocalPose();
    ExpectVec(local.t, Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(local.M.m[0][0], 1.0f);
    ExpectVec(capsule.GetShape()->GetActor().GetGlobalPosition(), Vector3f(1.0f, 3.0f, 3.0f));
    AABB bounds = capsule.GetBounds();
    ExpectVec(bounds.GetCenter(), Vector3f(1.0f, 3.0f, 3.0f));
    ExpectVec(bounds.GetExtent(), Vector3f(0.5f, 1.5f, 0.5f));

    // Along X: a quarter turn about Z.
    capsule.SetDirection(0);
    capsule.SetCenter(Vector3f(0.0f, 1.0f, 0.0f)); // same value: still re-posed
    bounds = capsule.GetBounds();
    ExpectVec(bounds.GetExtent(), Vector3f(1.5f, 0.5f, 0.5f));
    // A quarter turn has a half angle of 45 degrees, whose sine is 0.7071. The absolute value is
    // taken because q and -q describe the same rotation.
    const PhysicsKit::Quat q = capsule.GetShape()->GetActor().GetGlobalOrientationQuat();
    EXPECT_NEAR(std::fabs(q.z), 0.70710677f, 1e-5f);
    // Along Z: a quarter turn about X.
    capsule.SetDirection(2);
    capsule.SetCenter(Vector3f(0.0f, 1.0f, 0.0f));
    ExpectVec(capsule.GetBounds().GetExtent(), Vector3f(0.5f, 0.5f, 1.5f));

    // The engine's capsule height goes through IPhysics.
    GetIPhysics()->SetCapsuleHeight(capsule, 5.0f);
    EXPECT_EQ(capsule.GetHeight(), 5.0f);
    // The kit height is the cylinder alone: 5 - 2 x 0.5 = 4, while GetHeight returns the full 5.
    EXPECT_FLOAT_EQ(capsule.GetShape()->IsCapsule()->GetHeight(), 4.0f);
}

// Checks points and indices in order, not as a set, because the triangles refer to the points by
// position. Reordering the points without the indices would give a broken skeleton.
TEST_F(ColliderTest, ContinuousBodiesGiveHalfScaleSkeletonsInTheirOrder)
{
    Rigidbody& body = MakeBody("fast");
    // The mode is set before the collider is added, so the first shape already has to carry its
    // skeleton.
    body.SetCollisionDetectionMode(1);
    BoxCollider& box = AddCollider<BoxCollider>(body.GetGameObject());
    box.SetSize(Vector3f(2.0f, 4.0f, 8.0f));
    ASSERT_NE(box.GetShape(), nullptr);
    PhysicsKit::CCDSkeleton* skeleton = box.GetShape()->GetCCDSkeleton();
    ASSERT_NE(skeleton, nullptr);
    // Mode 1 gives a skeleton but not the dynamic-dynamic flag, which mode 2 adds below.
    EXPECT_FALSE(box.GetShape()->GetFlag(PhysicsKit::kShapeDynamicDynamicCCD));
    // Size (2, 4, 8) has half extents (1, 2, 4), and half of those again gives 0.5, 1 and 2.
    const float a = 0.5f, b = 1.0f, c = 2.0f;
    // Positive x comes first, then y and z run from negative to positive with z changing fastest.
    // Indices 0 to 3 are therefore the +x face.
    const std::vector<Vector3f> corners = {{a, -b, -c}, {a, -b, c}, {a, b, -c}, {a, b, c},
                                           {-a, -b, -c}, {-a, -b, c}, {-a, b, -c}, {-a, b, c}};
    ASSERT_EQ(skeleton->GetPoints().size(), corners.size());
    for (size_t i = 0; i < corners.size(); ++i)
        ExpectVec(skeleton->GetPoints()[i], corners[i]);
    ASSERT_EQ(skeleton->GetIndices().size(), 36u);
    // The first two triangles, 0 1 3 and 0 3 2, cover the +x face. Six faces of two triangles with
    // three indices make the 36 above.
    EXPECT_EQ((std::vector<uint32_t>(skeleton->GetIndices().begin(), skeleton->GetIndices().begin() + 6)),
              (std::vector<uint32_t>{0, 1, 3, 0, 3, 2}));

    // Mode 2: the dynamic-dynamic flag, and the capsule's ten points.
    Rigidbody& other = MakeBody("faster", Vector3f(5.0f, 0.0f, 0.0f));
    other.SetCollisionDetectionMode(2);
    CapsuleCollider& capsule = AddCollider<CapsuleCollider>(other.GetGameObject());
    capsule.SetHeight(3.0f);
    ASSERT_NE(capsule.GetShape(), nullptr);
    EXPECT_TRUE(capsule.GetShape()->GetFlag(PhysicsKit::kShapeDynamicDynamicCCD));
    PhysicsKit::CCDSkeleton* ten = capsule.GetShape()->GetCCDSkeleton();
    ASSERT_NE(ten, nullptr);
    // Here r is half the kit radius of 0.5, and x is half the cylinder length, (3 - 2 x 0.5) / 2 =
    // 1.
    const float r = 0.25f, x = 1.0f;
    // Lower tip, a ring of four at -x, a ring of four at +x, upper tip: 1 + 4 + 4 + 1 = 10 points.
    const std::vector<Vector3f> points = {{0.0f, -r - x, 0.0f}, {-r, -x, 0.0f}, {0.0f, -x, -r}, {r, -x, 0.0f},
                                          {0.0f, -x, r},        {-r, x, 0.0f},  {0.0f, x, -r},  {r, x, 0.0f},
                                          {0.0f, x, r},         {0.0f, r + x, 0.0f}};
    ASSERT_EQ(ten->GetPoints().size(), points.size());
    for (size_t i = 0; i < points.size(); ++i)
        ExpectVec(ten->GetPoints()[i], points[i]);
    // Four triangles at each tip and eight between the rings make 16, or 48 indices.
    EXPECT_EQ(ten->GetIndices().size(), 48u);
}

TEST_F(ColliderTest, RefusedInputLeavesNoShapeWithTheMessage)
{
    // Geometry the kit refuses: the illegal-parameters message and no shape. (A flat box is not refused:
    // its extents are at least 1e-5, see BoxScaleTable.)
    const struct
    {
        const char* name;
        Vector3f size;
        Vector3f scale;
    } rows[] = {
        {"NaN size", {kNaN, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}},
        {"infinite size", {1.0f, std::numeric_limits<float>::infinity(), 1.0f}, {1.0f, 1.0f, 1.0f}},
    };
    for (const auto& row : rows)
    {
        GameObject& gameObject = MakeObject(row.name);
        gameObject.GetTransform().SetLocalScale(row.scale);
        BoxCollider& box = AddCollider<BoxCollider>(gameObject);
        // Disabled first, so setting the bad size meets no live shape. The attempt to create one
        // then happens inside the capture and nowhere else.
        box.SetEnabled(false);
        box.SetSize(row.size);
        ScopedLogCapture capture;
        box.SetEnabled(true);
        EXPECT_EQ(box.GetShape(), nullptr) << row.name;
        // The whole list is compared, so a second message for the same refusal would fail as well.
        EXPECT_EQ(LoggedMessages(capture), std::vector<std::string>{kIllegal}) << row.name;
    }

    // A NaN centre on a body: the pose is refused, no shape, the body keeps its mass.
    Rigidbody& body = MakeBody("body");
    BoxCollider& box = AddCollider<BoxCollider>(body.GetGameObject());
    box.SetEnabled(false);
    // The size is valid here. Only the pose is bad, which is why another message is expected than
    // for the bad sizes.
    box.SetCenter(Vector3f(kNaN, 0.0f, 0.0f));
    {
        ScopedLogCapture capture;
        box.SetEnabled(true);
        EXPECT_EQ(box.GetShape(), nullptr);
        EXPECT_EQ(LoggedMessages(capture), std::vector<std::string>{kInvalidPose});
    }

    // On an existing shape a NaN centre keeps the previous pose.
    box.SetCenter(Vector3f(0.0f, 1.0f, 0.0f));
    // The collider is still enabled from the failed attempt but has no shape. Enabling it again
    // would do nothing, so it has to be switched off first.
    box.SetEnabled(false);
    box.SetEnabled(true);
    ASSERT_NE(box.GetShape(), nullptr);
    ScopedLogCapture capture;
    box.SetCenter(Vector3f(0.0f, kNaN, 0.0f));
    ASSERT_NE(box.GetShape(), nullptr);
    // The old value on the kit side survives: y stays 1 and does not become NaN, and the shape is
    // not dropped.
    ExpectVec(box.GetShape()->GetLocalPose().t, Vector3f(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(LoggedMessages(capture), std::vector<std::string>{kInvalidPose});
}

// The defaults must overwrite values set earlier, not just fill in empty ones. With no renderer on
// the object to fit to, the box returns to size 1 at centre 0, the capsule to radius 0.5 and
// height 1.
TEST_F(ColliderTest, ApplyDefaultsWithoutRenderersGiveUnitShapes)
{
    BoxCollider& box = AddCollider<BoxCollider>(MakeObject("box"));
    box.SetSize(Vector3f(3.0f, 3.0f, 3.0f));
    box.SetCenter(Vector3f(1.0f, 1.0f, 1.0f));
    box.ApplyDefaultsOnCreate();
    EXPECT_EQ(box.GetSize(), Vector3f(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(box.GetCenter(), Vector3f(0.0f, 0.0f, 0.0f));
    CapsuleCollider& capsule = AddCollider<CapsuleCollider>(MakeObject("capsule"));
    capsule.SetRadius(2.0f);
    capsule.ApplyDefaultsOnCreate();
    EXPECT_EQ(capsule.GetRadius(), 0.5f);
    EXPECT_EQ(capsule.GetHeight(), 1.0f);
}

// The kit calls of a body's box, in the kit's recording mode.
class ColliderRecordingTest : public ::testing::Test
{
protected:
    // Recording is switched on before the engine starts and off only after it has stopped, so the
    // SDK lives its whole life in one mode.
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
    // Returns the recorded lines containing the given text, in call order, cut after their first
    // dot so that expectations need not name what stands before it. In a line without a dot, npos
    // + 1 wraps round to 0 and the line comes back whole.
    static std::vector<std::string> Matching(const std::string& part)
    {
        std::vector<std::string> lines;
        for (const std::string& line : GetPhysicsSDK()->GetRecordedCalls())
            if (line.find(part) != std::string::npos)
                lines.push_back(line.substr(line.find('.') + 1));
        return lines;
    }
    PhysicsManager* manager = nullptr;
};

// Counts how often the body's mass is recomputed per change. Turning the body's own object does
// not move its collider relative to the body, so that row expects 0, while a scale, centre, size
// or child change does and expects exactly 1.
TEST_F(ColliderRecordingTest, MassUpdatesOnlyForChildrenScaleAndOwnChanges)
{
    Rigidbody& body = MakeBody("body");
    BoxCollider& own = AddCollider<BoxCollider>(body.GetGameObject());
    GameObject& child = MakeObject("child", Vector3f(1.0f, 0.0f, 0.0f), &body.GetGameObject().GetTransform());
    AddCollider<BoxCollider>(child);
    const struct
    {
        const char* what;
        // The closures hold references to the colliders above and run in table order on the same
        // scene, so a row starts from the state the earlier ones left.
        std::function<void()> change;
        size_t massUpdates;
    } rows[] = {
        {"own rotation", [&] { own.TransformChanged(Collider::kRotationChanged); }, 0},
        {"own scale", [&] { own.TransformChanged(Collider::kScaleChanged); }, 1},
        {"own centre", [&] { own.SetCenter(Vector3f(0.0f, 0.5f, 0.0f)); }, 1},
        {"child move", [&] { child.GetTransform().SetPosition(Vector3f(2.0f, 0.0f, 0.0f)); }, 1},
        {"size", [&] { own.SetSize(Vector3f(2.0f, 2.0f, 2.0f)); }, 1},
    };
    for (const auto& row : rows)
    {
        // Cleared right before the change; otherwise the count would include the calls of the
        // setup or of the previous row.
        GetPhysicsSDK()->ClearRecordedCalls();
        row.change();
        EXPECT_EQ(Matching("UpdateMassFromShapes").size(), row.massUpdates) << row.what;
    }
    // The shape descriptor of a box made on the body: group, flags, user data are the collider's.
    GetPhysicsSDK()->ClearRecordedCalls();
    own.SetEnabled(false);
    own.SetEnabled(true);
    const std::vector<std::string> created = Matching("CreateShape(");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_NE(created[0].find("BoxShapeDesc"), std::string::npos) << created[0];
    // Disabling and enabling together give one such call, not one for the removal and another for
    // the new shape.
    EXPECT_EQ(Matching("UpdateMassFromShapes(0, 1)").size(), 1u);
}

// The running world against the same scene in plain kit calls.
class ColliderWorldTest : public PhysicsTest
{
protected:
    // The reference scene is released through the SDK, so this has to come before the base class
    // tears down. The pointer is still null if the test ended before making the scene.
    void TearDown() override
    {
        if (reference != nullptr)
            GetPhysicsSDK()->ReleaseScene(*reference);
        PhysicsTest::TearDown();
    }
    PhysicsKit::Scene* reference = nullptr;
};

// The floor is 1 high and centred at y -0.5, so its top is at 0. The crate, half a unit from
// centre to face, falls from 2 and should rest near 0.5.
TEST_F(ColliderWorldTest, BoxSettlesOnAStaticBoxAsInPlainKitCalls)
{
    GameObject& floor = MakeObject("floor", Vector3f(0.0f, -0.5f, 0.0f));
    BoxCollider& floorBox = AddCollider<BoxCollider>(floor);
    floorBox.SetSize(Vector3f(100.0f, 1.0f, 100.0f));
    Rigidbody& body = MakeBody("crate", Vector3f(0.0f, 2.0f, 0.0f));
    AddCollider<BoxCollider>(body.GetGameObject());

    // The same scene in plain kit calls, with the main scene's default material.
    reference = MakeReferenceScene();
    // Friction and bounce come from the default material, so it is copied over index 0 of the
    // reference scene. With differing materials the two falls would part at the first contact.
    PhysicsKit::MaterialDesc material;
    GetPhysicsScene()->GetMaterialFromIndex(0)->SaveToDesc(material);
    reference->GetMaterialFromIndex(0)->LoadFromDesc(material);
    AddFloor(*reference);
    // Raw kit calls take half sizes: 0.5 on each axis matches the crate's default size of 1.
    PhysicsKit::Actor* raw = AddReferenceBox(*reference, {0.0f, 2.0f, 0.0f}, {0.5f, 0.5f, 0.5f});
    // 240 steps of 1/60 make four seconds, enough for the fall and for coming to rest.
    for (int step = 0; step < 240; ++step)
    {
        GetPhysicsScene()->Simulate(1.0f / 60.0f);
        GetPhysicsScene()->FetchResults();
        reference->Simulate(1.0f / 60.0f);
        reference->FetchResults();
        // Compared for exact equality, not within a tolerance: the same inputs in the same steps
        // must give the same floats. The ASSERT stops at the first step that differs, which is the
        // useful one for finding the cause.
        ASSERT_EQ(body.GetActor()->GetGlobalPosition().y, raw->GetGlobalPosition().y) << step;
    }
    EXPECT_NEAR(body.GetActor()->GetGlobalPosition().y, 0.5f, 0.05f);
}
} // namespace
namespace
{
// The descriptor a child box on a continuous body hands the kit: the pose relative to the body without
// its scale, the layer as group, the dynamic-dynamic flag and a skeleton; as a trigger (rays skipping
// triggers) the trigger and ray-hiding flags and no mass update.
TEST_F(ColliderRecordingTest, DescriptorsPosesAndPlacement)
{
    manager->SetRaycastsHitTriggers(false);
    Rigidbody& body = MakeBody("body", Vector3f(0.0f, 1.0f, 0.0f));
    body.GetGameObject().GetTransform().SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    body.SetCollisionDetectionMode(2);
    // The child is placed in world space and keeps world scale 1 under a body scaled by 2. That is
    // why the descriptor below has extents 1 x 1 / 2 = 0.5 and the offset (1, 1, 0) - (0, 1, 0) =
    // (1, 0, 0).
    GameObject& child = MakeObject("child", Vector3f(1.0f, 1.0f, 0.0f), &body.GetGameObject().GetTransform());
    child.SetLayer(3);
    GetPhysicsSDK()->ClearRecordedCalls();
    BoxCollider& box = AddCollider<BoxCollider>(child);
    const std::string solid = "CreateShape(BoxShapeDesc{dimensions (0.5, 0.5, 0.5), pose [(1, 0, 0) (0, 1, 0) "
                              "(0, 0, 1) (1, 0, 0)], flags 0x2008, group 3, material 0, skeleton yes, density 1, "
                              "mass -1, skin width -1})";
    // One shape only: setting the defaults after creation must update this shape, not build
    // another.
    EXPECT_EQ(Matching("CreateShape("), std::vector<std::string>{solid});
    // The skeleton of the new shape, then fresh ones as the defaults set the size and centre again.
    const std::vector<std::string> skeletons = Matching("CreateCCDSkeleton(");
    ASSERT_FALSE(skeletons.empty());
    for (const std::string& line : skeletons)
        EXPECT_EQ(line, "CreateCCDSkeleton(8 points, 12 triangles)");
    // One release fewer than creations: the replaced skeletons are given back and the last one
    // still belongs to the live shape.
    EXPECT_EQ(Matching("ReleaseCCDSkeleton(").size(), skeletons.size() - 1);

    // Changed before the log is cleared, so what follows records only the rebuild of a collider
    // that is already a trigger.
    box.SetIsTrigger(true);
    GetPhysicsSDK()->ClearRecordedCalls();
    box.SetEnabled(false);
    box.SetEnabled(true);
    const std::string trigger = "CreateShape(BoxShapeDesc{dimensions (0.5, 0.5, 0.5), pose [(1, 0, 0) (0, 1, 0) "
                                "(0, 0, 1) (1, 0, 0)], flags 0x204f, group 3, material 0, skeleton yes, density "
                                "1, mass -1, skin width -1})";
    EXPECT_EQ(Matching("CreateShape("), std::vector<std::string>{trigger});
    // Neither removing nor creating the trigger shape may recompute the mass.
    EXPECT_TRUE(Matching("UpdateMassFromShapes").empty());

    // Out from under the body: the shape leaves the body's actor for a static actor of its own, posed in
    // world space; "ForceRecreateCollider" on the static collider makes it anew in the same place.
    GetPhysicsSDK()->ClearRecordedCalls();
    child.GetTransform().SetParent(nullptr);
    EXPECT_EQ(Matching("ReleaseShape(").size(), 1u);
    // An ASSERT, because the next line reads element 0 of the same list.
    ASSERT_EQ(Matching("CreateActor(").size(), 1u);
    EXPECT_NE(Matching("CreateActor(")[0].find("body none"), std::string::npos) << Matching("CreateActor(")[0];
    EXPECT_EQ(box.GetAttachedRigidbody(), nullptr);
    GetPhysicsSDK()->ClearRecordedCalls();
    child.SendMessage(EngineMessages::kForceRecreateCollider);
    // For a static collider the recreation replaces the whole actor, not just the shape on it.
    EXPECT_EQ(Matching("ReleaseActor(").size(), 1u);
    EXPECT_EQ(Matching("CreateActor(").size(), 1u);
    // The static actor stays at the origin; the shape is posed at the world pose on it, the actor's
    // contact-report group set.
    EXPECT_NE(Matching("CreateActor(")[0].find("pose [(1, 0, 0) (0, 1, 0) (0, 0, 1) (0, 0, 0)], body none"),
              std::string::npos);
    // The world pose goes onto the shape, here the child's position (1, 1, 0). The static capsule
    // does it the other way round: its actor moves and the shape stays at the identity.
    EXPECT_EQ(Matching("SetLocalPose("),
              std::vector<std::string>{"SetLocalPose([(1, 0, 0) (0, 1, 0) (0, 0, 1) (1, 1, 0)])"});
    EXPECT_EQ(Matching("SetGroup("), std::vector<std::string>{"SetGroup(0)"});
}
} // namespace

namespace
{
// A collider class without material support, as the terrain's is: a box without a stored material.
class MateriallessCollider : public Collider
{
public:
    using Super = Collider;
    // Takes the terrain collider's class ID, so it is registered under that type. This is why the
    // message expected below names TerrainCollider.
    static constexpr int kClassID = ClassID::TerrainCollider;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<MateriallessCollider>(); }
    static void RegisterCallbacks() { RegisterClassCallbacks(kClassID, &RegisterClass, nullptr, nullptr, nullptr); }
    MateriallessCollider(MemoryLabel label, ObjectCreateMode mode) : Collider(label, mode) {}
    // Returning false takes m_Material out of the stored form and makes SetMaterial report. It
    // does not stop a material from being kept and used.
    bool SupportsMaterial() const override { return false; }
    // Follows the pattern for a concrete collider: drop the old shape, fill in a descriptor, and
    // leave the rest to FinishShapeCreation. Without the first step a second call would leave the
    // earlier shape behind. The ignored body is passed on so that the search for a body can skip
    // one that is going away.
    void CreateShape(Rigidbody* ignoredBody) override
    {
        if (m_Shape != nullptr)
            DestroyShape();
        PhysicsKit::BoxShapeDesc desc;
        desc.dimensions = {0.5f, 0.5f, 0.5f};
        FinishShapeCreation(desc, false, ignoredBody);
    }
    // The extents are fixed at 0.5 whatever the scale, so there is nothing to update.
    void UpdateShapeScale() override {}
};

class MateriallessColliderTest : public ::testing::Test
{
protected:
    // The registration is handed to the engine start, because the class must be known by its ID
    // before AddCollider can create it.
    void SetUp() override { StartPhysicsEngine(&MateriallessCollider::RegisterCallbacks); }
    void TearDown() override { StopPhysicsEngine(); }
};

TEST_F(MateriallessColliderTest, NoStoredMaterialAndSettingOneIsReportedButKept)
{
    MateriallessCollider& collider = AddCollider<MateriallessCollider>(MakeObject("ground"));
    // The layout is 8 + 1 + 1 and two bytes of padding, 12 in all. Against the other colliders the
    // eight material bytes are gone, not zeroed.
    ASSERT_NE(collider.GetShape(), nullptr);
    // Component 8, trigger and enabled, aligned.
    EXPECT_EQ(objectmodeltest::WriteStoredForm(collider).size(), 12u);
    TypeTreeNode root;
    GenerateTypeTree(collider, root, kTransferNone);
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Material"), nullptr);
    EXPECT_NE(FindTypeTreeNodeByPath(root, "m_IsTrigger"), nullptr);

    auto* material = static_cast<PhysicMaterial*>(
        Object::CreateByClassID(ClassID::PhysicMaterial, 0, kMemBaseObject, kCreateObjectDefault));
    material->Reset();
    material->OnAfterLoad(0);
    // Starts after the material is ready, so only what SetMaterial logs is compared.
    ScopedLogCapture capture;
    collider.SetMaterial(material);
    EXPECT_EQ(LoggedMessages(capture),
              std::vector<std::string>{
                  "Setting the Material property is not supported for Colliders of type TerrainCollider."});
    EXPECT_EQ(collider.GetMaterialInstanceID(), material->GetInstanceID());
    // Despite the report the live shape takes the material's index.
    EXPECT_EQ(collider.GetShape()->GetMaterial(), material->GetMaterialIndex());
}
} // namespace

namespace
{
// The descriptors of box, sphere and capsule colliders as they reach the kit: sizes scaled by the world
// scale, made absolute and at least 1e-5; the centre scaled into the pose on a body; trigger and layer.
TEST_F(ColliderRecordingTest, PrimitiveDescriptionsReachTheKitScaled)
{
    const struct
    {
        const char* what;
        // Builds a body and a collider of its own for the row. It returns a reference to an object
        // the engine holds, so the reference stays valid after the closure ends.
        std::function<Collider&()> make;
        const char* expected;
    } rows[] = {
        {"box on a body, scaled",
         [] () -> Collider& {
             Rigidbody& body = MakeBody("box body", Vector3f(1.0f, 2.0f, 3.0f));
             // The sign counts differently in the two uses: extents are absolute, so y is |2 x -1|
             // / 2 = 1, but the centre keeps it, 1 x -1 = -1.
             body.GetGameObject().GetTransform().SetLocalScale(Vector3f(2.0f, -1.0f, 0.5f));
             BoxCollider& box = AddCollider<BoxCollider>(body.GetGameObject());
             box.SetSize(Vector3f(1.0f, 2.0f, 4.0f));
             box.SetCenter(Vector3f(0.0f, 1.0f, 0.0f));
             return box;
         },
         "BoxShapeDesc{dimensions (1, 1, 1), pose [(1, 0, 0) (0, 1, 0) (0, 0, 1) (0, -1, 0)], flags 0x8, group 0, "
         "material 0, skeleton none, density 1, mass -1, skin width -1}"},
        {"box with a flat axis",
         [] () -> Collider& {
             Rigidbody& body = MakeBody("flat body");
             // The y extent of 0 is raised to 1e-5, which prints as 9.99999975e-06 because that is
             // the nearest float.
             body.GetGameObject().GetTransform().SetLocalScale(Vector3f(1.0f, 0.0f, 1.0f));
             return AddCollider<BoxCollider>(body.GetGameObject());
         },
         "BoxShapeDesc{dimensions (0.5, 9.99999975e-06, 0.5), pose [(1, 0, 0) (0, 1, 0) (0, 0, 1) (0, 0, 0)], flags 0x8, "
         "group 0, material 0, skeleton none, density 1, mass -1, skin width -1}"},
        {"sphere on a body, largest scale",
         [] () -> Collider& {
             Rigidbody& body = MakeBody("sphere body");
             // The radius takes the largest absolute scale, 0.5 x 3 = 1.5, while the centre is
             // scaled per axis with its sign: 0.5 x -3 = -1.5.
             body.GetGameObject().GetTransform().SetLocalScale(Vector3f(1.0f, -3.0f, 2.0f));
             SphereCollider& sphere = AddCollider<SphereCollider>(body.GetGameObject());
             sphere.SetCenter(Vector3f(0.0f, 0.5f, 0.0f));
             return sphere;
         },
         "SphereShapeDesc{radius 1.5, pose [(1, 0, 0) (0, 1, 0) (0, 0, 1) (0, -1.5, 0)], flags 0x8, group 0, "
         "material 0, skeleton none, density 1, mass -1, skin width -1}"},
        {"sphere of radius 0 as a trigger on layer 5",
         [] () -> Collider& {
             Rigidbody& body = MakeBody("tiny body");
             body.GetGameObject().SetLayer(5);
             SphereCollider& sphere = AddCollider<SphereCollider>(body.GetGameObject());
             // A radius of 0 is raised to 1e-5 as the box extents are, so the sphere still gets a
             // shape.
             sphere.SetRadius(0.0f);
             sphere.SetIsTrigger(true);
             return sphere;
         },
         "SphereShapeDesc{radius 9.99999975e-06, pose [(1, 0, 0) (0, 1, 0) (0, 0, 1) (0, 0, 0)], flags 0xf, group 5, "
         "material 0, skeleton none, density 1, mass -1, skin width -1}"},
        {"capsule along z on a body",
         [] () -> Collider& {
             Rigidbody& body = MakeBody("capsule body");
             body.GetGameObject().GetTransform().SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
             CapsuleCollider& capsule = AddCollider<CapsuleCollider>(body.GetGameObject());
             // The quarter turn goes into the descriptor's pose. Its cosine comes out as about
             // 6e-08 and not 0, and the expected text contains those rounded floats as they are.
             capsule.SetDirection(2);
             capsule.SetRadius(0.25f);
             capsule.SetHeight(2.0f);
             return capsule;
         },
         // The kit capsule runs along its y axis: turned onto z; radius 0.25 x 2, cylinder 2 x 2 - 2 x 0.5.
         "CapsuleShapeDesc{radius 0.5, height 3, flags 0x0, pose [(1, 0, 0) (0, 5.96046448e-08, -0.99999994) (0, "
         "0.99999994, 5.96046448e-08) (0, 0, 0)], flags 0x8, group 0, material 0, skeleton none, density 1, mass "
         "-1, skin width -1}"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        Collider& collider = row.make();
        // The closures change colliders that already have shapes, so the first creation shows the
        // defaults. Switching off, clearing the log and switching on leaves one creation with the
        // final values.
        collider.SetEnabled(false);
        GetPhysicsSDK()->ClearRecordedCalls();
        collider.SetEnabled(true);
        const std::vector<std::string> created = Matching("CreateShape(");
        ASSERT_EQ(created.size(), 1u);
        // The full text is compared, including how floats are printed. A change in the order of
        // the arithmetic that shifts the last digit will fail here even if the shape is
        // practically the same.
        EXPECT_EQ(created[0], std::string("CreateShape(") + row.expected + ")");
    }
}
} // namespace
