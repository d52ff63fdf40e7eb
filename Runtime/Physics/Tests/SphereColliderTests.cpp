// SphereCollider over the kit: stored form, reset values, the scale rule with its 1e-5 floor, the centre
// on a body moving the body's centre of mass, bounds, the octahedral CCD skeleton and a sphere rolling
// onto a floor as in plain kit calls.

#include <cmath>
#include <cstring>

#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

using namespace physicstest;

namespace
{
// Leaves the component at its creation defaults. Several tests rely on the radius of 0.5 that
// comes with them.
SphereCollider& AddSphere(GameObject& gameObject)
{
    EngineString error;
    Component* component = AddComponent(gameObject, SphereCollider::kClassID, nullptr, &error);
    EXPECT_NE(component, nullptr) << error.c_str();
    return *static_cast<SphereCollider*>(component);
}

class SphereColliderTest : public PhysicsTest
{
};

TEST_F(SphereColliderTest, StoredFormTypeTreeAndRoundTrip)
{
    SphereCollider& sphere = AddSphere(MakeObject("sphere"));
    EXPECT_EQ(sphere.GetRadius(), 0.5f); // Reset's (ApplyDefaultsOnCreate without renderers gives the same)
    std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(sphere);
    // Component 8, material 8, trigger and enabled 1 each, aligned, radius 4, centre 12.
    ASSERT_EQ(bytes.size(), 36u);
    // 8 + 8 + 1 + 1 bytes are padded to 20, where the radius starts. The centre follows at 24,
    // which puts its z at 32, the second offset patched below.
    EXPECT_EQ(Get<float>(bytes, 20), 0.5f);

    TypeTreeNode root;
    GenerateTypeTree(sphere, root, kTransferNone);
    EXPECT_EQ(root.m_Type, "SphereCollider");
    EXPECT_EQ(root.m_Version, 2);
    const TypeTreeNode* radius = FindTypeTreeNodeByPath(root, "m_Radius");
    ASSERT_NE(radius, nullptr);
    EXPECT_EQ(radius->m_Type, "float");
    EXPECT_EQ(radius->m_MetaFlag & 0x800u, 0x800u);
    const TypeTreeNode* centre = FindTypeTreeNodeByPath(root, "m_Center");
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->m_Type, "Vector3f");

    Patch(bytes, 20, 2.0f);
    Patch(bytes, 32, -1.0f);
    SphereCollider& other = AddSphere(MakeObject("other"));
    EXPECT_EQ(objectmodeltest::ReadStoredForm(other, bytes), bytes.size());
    // Reading fills the stored fields; the shape is looked at only after this call, when it has to
    // show the loaded radius.
    other.OnAfterLoad(0);
    EXPECT_EQ(other.GetRadius(), 2.0f);
    EXPECT_EQ(other.GetCenter(), Vector3f(0.0f, 0.0f, -1.0f));
    ASSERT_NE(other.GetShape(), nullptr);
    EXPECT_FLOAT_EQ(other.GetShape()->IsSphere()->GetRadius(), 2.0f);
    std::vector<uint8_t> again = objectmodeltest::WriteStoredForm(other);
    // The first eight bytes are the Component part, which differs between the two spheres'
    // objects. It is copied over so that the comparison covers only the collider's own data.
    Patch(again, 0, Get<int64_t>(bytes, 0));
    EXPECT_EQ(again, bytes);
}

TEST_F(SphereColliderTest, ScaledRadiusTable)
{
    const struct
    {
        float radius;
        Vector3f scale;
        // The radius expected in the kit: |radius| times the largest absolute scale component, but
        // at least 1e-5. Radius 1 with scale (1, 3, -2) gives 3, and 0.5 with (-4, 1, 1) gives 2.
        float kit;
    } rows[] = {
        {0.0f, {1.0f, 1.0f, 1.0f}, 1e-5f},  {1.0f, {1.0f, 3.0f, -2.0f}, 3.0f}, {-2.0f, {1.0f, 1.0f, 1.0f}, 2.0f},
        {0.5f, {-4.0f, 1.0f, 1.0f}, 2.0f},  {1.0f, {0.0f, 0.0f, 0.0f}, 1e-5f},
    };
    for (const auto& row : rows)
    {
        GameObject& object = MakeObject("sphere");
        // Scaled before the collider is added, so these rows cover the scale found at creation;
        // the part after the loop covers a change made later.
        object.GetTransform().SetLocalScale(row.scale);
        SphereCollider& sphere = AddSphere(object);
        sphere.SetRadius(row.radius);
        EXPECT_FLOAT_EQ(sphere.GetScaledRadius(), row.kit) << row.radius;
        ASSERT_NE(sphere.GetShape(), nullptr);
        EXPECT_FLOAT_EQ(sphere.GetShape()->IsSphere()->GetRadius(), row.kit);
    }
    // A later scale change reaches the shape.
    GameObject& object = MakeObject("scaled");
    SphereCollider& sphere = AddSphere(object);
    object.GetTransform().SetLocalScale(Vector3f(1.0f, 1.0f, 6.0f));
    // The default radius 0.5 times 6. No collider setter is called in between, so the transform's
    // change alone has to update the shape.
    EXPECT_FLOAT_EQ(sphere.GetShape()->IsSphere()->GetRadius(), 3.0f);
}

TEST_F(SphereColliderTest, CentreOnABodyMovesTheCentreOfMassAndTheBounds)
{
    Rigidbody& body = MakeBody("body", Vector3f(1.0f, 2.0f, 3.0f));
    SphereCollider& sphere = AddSphere(body.GetGameObject());
    sphere.SetCenter(Vector3f(0.0f, 1.0f, 0.0f));
    EXPECT_NEAR(body.GetCenterOfMass().y, 1.0f, 1e-5f);
    const PhysicsKit::Mat34 local = sphere.GetShape()->GetLocalPose();
    // On a body the centre becomes the shape's local offset and the actor stays at the body's
    // position; the world bounds are therefore centred at y = 2 + 1 = 3.
    EXPECT_FLOAT_EQ(local.t.y, 1.0f);
    const AABB bounds = sphere.GetBounds();
    EXPECT_EQ(bounds.GetCenter(), Vector3f(1.0f, 3.0f, 3.0f));
    EXPECT_EQ(bounds.GetExtent(), Vector3f(0.5f, 0.5f, 0.5f));
    // Static: the actor at the world point.
    SphereCollider& fixed = AddSphere(MakeObject("static", Vector3f(5.0f, 0.0f, 0.0f)));
    fixed.SetCenter(Vector3f(0.0f, 0.0f, 2.0f));
    const PhysicsKit::Bounds3 world = fixed.GetShape()->GetWorldBounds();
    // The midpoint of the bounds gives the sphere's world centre: the object's position (5, 0, 0)
    // plus the centre (0, 0, 2).
    EXPECT_NEAR((world.min.z + world.max.z) * 0.5f, 2.0f, 1e-5f);
    EXPECT_NEAR((world.min.x + world.max.x) * 0.5f, 5.0f, 1e-5f);
}

TEST_F(SphereColliderTest, ContinuousBodyGetsTheOctahedronSkeleton)
{
    Rigidbody& body = MakeBody("fast");
    // Set before the collider is added, so the shape is already made for a continuous body.
    body.SetCollisionDetectionMode(1);
    SphereCollider& sphere = AddSphere(body.GetGameObject());
    sphere.SetRadius(2.0f);
    PhysicsKit::CCDSkeleton* skeleton = sphere.GetShape()->GetCCDSkeleton();
    ASSERT_NE(skeleton, nullptr);
    const float e = 1.0f;
    // For radius 2 the points lie at distance 1 from the centre. Point 0 is the bottom, 1 to 4 run
    // round the middle and 5 is the top; the indices below depend on this order.
    const Vector3f points[6] = {{0, -e, 0}, {-e, 0, 0}, {0, 0, -e}, {e, 0, 0}, {0, 0, e}, {0, e, 0}};
    ASSERT_EQ(skeleton->GetPoints().size(), 6u);
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_FLOAT_EQ(skeleton->GetPoints()[i].x, points[i].x);
        EXPECT_FLOAT_EQ(skeleton->GetPoints()[i].y, points[i].y);
        EXPECT_FLOAT_EQ(skeleton->GetPoints()[i].z, points[i].z);
    }
    // Eight triangles: the first four fan out from the bottom point 0, the last four from the top
    // point 5.
    EXPECT_EQ(std::vector<uint32_t>(skeleton->GetIndices().begin(), skeleton->GetIndices().end()),
              (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 5, 2, 1, 5, 3, 2, 5, 4, 3, 5, 1, 4}));
}

TEST_F(SphereColliderTest, FallsOntoAFloorAsInPlainKitCalls)
{
    GameObject& floor = MakeObject("floor");
    EngineString error;
    // A static sphere as the floor would roll the ball; a large static sphere below works as one.
    SphereCollider& ground = AddSphere(floor);
    ground.SetRadius(50.0f);
    // Centre at -50 with radius 50 puts the top of the ground at y = 0, right below the ball,
    // which should come to rest at its own radius, 0.5.
    ground.SetCenter(Vector3f(0.0f, -50.0f, 0.0f));
    Rigidbody& ball = MakeBody("ball", Vector3f(0.0f, 2.0f, 0.0f));
    AddSphere(ball.GetGameObject());

    PhysicsKit::Scene* reference = MakeReferenceScene();
    PhysicsKit::SphereShapeDesc big;
    big.radius = 50.0f;
    PhysicsKit::ActorDesc staticDesc;
    staticDesc.shapes.push_back(&big);
    staticDesc.globalPose.t = {0.0f, -50.0f, 0.0f};
    reference->CreateActor(staticDesc);
    PhysicsKit::BodyDesc bodyDesc = DefaultBodyDesc();
    PhysicsKit::ActorDesc dynamicDesc;
    dynamicDesc.body = &bodyDesc;
    // The actor is made without a shape, then placed, then given its sphere and its mass, the same
    // order as a body that gets its collider afterwards. The exact comparison at the end depends
    // on such steps matching.
    PhysicsKit::Actor* actor = reference->CreateActor(dynamicDesc);
    PhysicsKit::Mat34 pose;
    pose.t = {0.0f, 2.0f, 0.0f};
    actor->SetGlobalPose(pose);
    PhysicsKit::SphereShapeDesc small;
    small.radius = 0.5f;
    actor->CreateShape(small);
    actor->UpdateMassFromShapes(0.0f, 1.0f);

    for (int step = 0; step < 120; ++step)
    {
        // Both scenes advance in lockstep by one step per turn, 120 * 0.02 = 2.4 s in total, and
        // the results are fetched before the next step begins.
        manager->FixedUpdate();
        reference->Simulate(0.02f);
        reference->FlushStream();
        reference->FetchResults();
    }
    const Vector3f position = ball.GetGameObject().GetTransform().GetPosition();
    EXPECT_NEAR(position.y, 0.5f, 0.02f);
    // Exact equality, with no tolerance: the component must cause the same kit calls with the same
    // values as the hand-built scene.
    EXPECT_EQ(position.y, actor->GetGlobalPose().t.y);
    // The reference scene is released by hand, and only after the actor's pose has been read,
    // because the actor lives in that scene.
    GetPhysicsSDK()->ReleaseScene(*reference);
}
} // namespace
