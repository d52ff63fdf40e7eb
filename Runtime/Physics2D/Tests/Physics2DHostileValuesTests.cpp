// Values that hung or aborted the player, or reached freed memory, when they came from stored data or
// ordinary script calls. Each input here is also kept as a regression of the fuzz target that reaches it.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Foundation/Cloning/CloneObject.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Physics2D/Tests/Collider2DTestSupport.h"

using namespace physics2dtest;

namespace
{
class Physics2DHostileValuesTest : public Physics2DTest
{
protected:
    static bool MassDataIsFinite(const b2Body& body)
    {
        b2MassData data;
        body.GetMassData(&data);
        return std::isfinite(data.mass) && data.mass > 0.0f && std::isfinite(data.center.x) &&
               std::isfinite(data.center.y) && std::isfinite(data.I) && std::isfinite(body.GetInertia()) &&
               body.GetInertia() >= 0.0f;
    }
};

// The mass rule raised the inertia one ulp at a time while I − m·|c|² was not positive: with m·|c|²
// infinite or NaN that never ended. Each case is a script call or stored value that reached it.
TEST_F(Physics2DHostileValuesTest, MassDataThatCannotBeCarriedIsRefusedAndTheBodyKeepsItsPrevious)
{
    struct Case
    {
        const char* name;
        void (*build)(GameObject& object);
    } cases[] = {
        {"circle centred 1e30 from its body",
         [](GameObject& object) { AddCollider<CircleCollider2D>(object).SetCenter(Vector2f(0.0f, 1e30f)); }},
        {"circle centred 1e19 from a body of mass 4",
         [](GameObject& object)
         {
             object.QueryComponent<Rigidbody2D>()->SetMass(4.0f);
             AddCollider<CircleCollider2D>(object).SetCenter(Vector2f(1e19f, 0.0f));
         }},
        {"scales multiplied down a hierarchy",
         [](GameObject& object)
         {
             GameObject& child = MakeObject("child", Vector3f::zero(), &object.GetTransform());
             GameObject& grandchild = MakeObject("grandchild", Vector3f::zero(), &child.GetTransform());
             child.GetTransform().SetLocalScale(Vector3f(1e15f, 1e15f, 1.0f));
             grandchild.GetTransform().SetLocalScale(Vector3f(1e15f, 1e15f, 1.0f));
             AddCollider<CircleCollider2D>(grandchild).SetCenter(Vector2f(3.0f, 4.0f));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rigidbody2D& body = MakeBody("body");
        ScopedLogCapture capture;
        c.build(body.GetGameObject());
        ASSERT_NE(body.GetBody(), nullptr);
        EXPECT_TRUE(MassDataIsFinite(*body.GetBody()));
        bool refused = false;
        for (const std::string& message : LoggedMessages(capture))
            refused =
                refused || StartsWith(message, "Rigidbody2D mass data cannot be kept (centre of mass (");
        EXPECT_TRUE(refused) << capture.All();
        Step(3);
        EXPECT_TRUE(std::isfinite(body.GetBody()->GetPosition().x));
        EXPECT_TRUE(std::isfinite(body.GetBody()->GetPosition().y));
        EXPECT_TRUE(MassDataIsFinite(*body.GetBody()));
        DestroyGameObjectHierarchy(body.GetGameObject());
    }
}

// A shape reaching farther than 10^6 from its body overflowed single precision in Box2D's distance and
// time-of-impact computations: a box of 1e30 x 1 on a falling body that overlapped an edge ended in
// Box2D's assertion inside b2TimeOfImpact (the process aborted). Such shapes are left out with an error,
// as the polygon collider's paths already were; the box of 6e23 x 9.5 (whose mass data could not be kept)
// is one of them now.
TEST_F(Physics2DHostileValuesTest, ShapesReachingFartherThanAMillionFromTheirBodyAreLeftOut)
{
    struct Case
    {
        const char* name;
        Collider2D& (*build)(GameObject& object);
        const char* message;
    } cases[] = {
        {"box of 6e23 x 9.5",
         [](GameObject& object) -> Collider2D&
         {
             auto& box = AddCollider<BoxCollider2D>(object);
             box.SetSize(Vector2f(6e23f, 9.5f));
             return box;
         },
         "Polygon shape reaches farther than 10^6 from its body; the shape is left out."},
        {"box of 1e30 x 1",
         [](GameObject& object) -> Collider2D&
         {
             auto& box = AddCollider<BoxCollider2D>(object);
             box.SetSize(Vector2f(1e30f, 1.0f));
             box.SetCenter(Vector2f(1.0f, -1.0f));
             return box;
         },
         "Polygon shape reaches farther than 10^6 from its body; the shape is left out."},
        {"unit box centred 2e6 out",
         [](GameObject& object) -> Collider2D&
         {
             auto& box = AddCollider<BoxCollider2D>(object);
             box.SetCenter(Vector2f(2e6f, 0.0f));
             return box;
         },
         "Polygon shape reaches farther than 10^6 from its body; the shape is left out."},
        {"edge of 2e30",
         [](GameObject& object) -> Collider2D&
         {
             auto& edge = AddCollider<EdgeCollider2D>(object);
             const Vector2f points[] = {Vector2f(-1e30f, 0.0f), Vector2f(1e30f, 0.0f)};
             edge.SetPoints(points, 2);
             return edge;
         },
         "Edge shape reaches farther than 10^6 from its body; the shape is left out."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The fuzz target's input: an edge on a resting body, and the falling body with the shape.
        Rigidbody2D& floor = MakeBody("floor");
        floor.SetIsKinematic(true);
        EdgeCollider2D& edge = AddCollider<EdgeCollider2D>(floor.GetGameObject());
        const Vector2f floorPoints[] = {Vector2f(-5.0f, 0.0f), Vector2f(5.0f, 0.0f)};
        edge.SetPoints(floorPoints, 2);
        Rigidbody2D& body = MakeBody("body", Vector3f(0.0f, 1.0f, 0.0f));
        ScopedLogCapture capture;
        Collider2D& collider = c.build(body.GetGameObject());
        EXPECT_TRUE(collider.GetFixtures().empty());
        const std::vector<std::string> logged = LoggedMessages(capture);
        EXPECT_NE(std::find(logged.begin(), logged.end(), c.message), logged.end()) << capture.All();
        EXPECT_TRUE(MassDataIsFinite(*body.GetBody()));
        Step(3);
        EXPECT_TRUE(std::isfinite(body.GetBody()->GetPosition().y));
        DestroyGameObjectHierarchy(body.GetGameObject());
        DestroyGameObjectHierarchy(floor.GetGameObject());
    }
    // Up to 10^6 out a shape is made.
    Rigidbody2D& body = MakeBody("reach");
    BoxCollider2D& box = AddCollider<BoxCollider2D>(body.GetGameObject());
    box.SetSize(Vector2f(1.0f, 1.0f));
    box.SetCenter(Vector2f(1e6f, 0.0f));
    EXPECT_EQ(box.GetFixtures().size(), 0u) << "corners at 1000000.5 are past the reach";
    box.SetCenter(Vector2f(999990.0f, 0.0f));
    EXPECT_EQ(box.GetFixtures().size(), 1u);
    DestroyGameObjectHierarchy(body.GetGameObject());
}

// The data kept is the body's just before the refused change: a collider re-shaped out of range leaves the
// body with the mass data of its other colliders.
TEST_F(Physics2DHostileValuesTest, RefusedMassDataKeepsTheLastValidOne)
{
    Rigidbody2D& body = MakeBody("body");
    body.SetMass(3.0f);
    AddCollider<CircleCollider2D>(body.GetGameObject()).SetCenter(Vector2f(2.0f, 0.0f));
    b2MassData valid;
    body.GetBody()->GetMassData(&valid);
    EXPECT_EQ(valid.mass, 3.0f);
    EXPECT_EQ(valid.center.x, 2.0f);
    CircleCollider2D& second = AddCollider<CircleCollider2D>(body.GetGameObject());

    ScopedLogCapture capture;
    second.SetCenter(Vector2f(2.0f, 1e30f));
    b2MassData kept;
    body.GetBody()->GetMassData(&kept);
    EXPECT_EQ(kept.mass, 3.0f);
    EXPECT_EQ(kept.center.x, 2.0f);
    EXPECT_EQ(kept.center.y, 0.0f);
    EXPECT_EQ(kept.I, valid.I);
    EXPECT_EQ(LoggedMessages(capture),
              std::vector<std::string>{"Rigidbody2D mass data cannot be kept (centre of mass (2, 5e+29), "
                                       "inertia inf); the body keeps its previous mass data."});
}

// The inertia about the origin is raised directly to the smallest value Box2D keeps: a shift of m·|c|²
// for a tiny circle a million units out (which took millions of one-ulp steps) gives I one ulp above it.
TEST_F(Physics2DHostileValuesTest, InertiaTooSmallForItsCentreIsRaisedInOneStep)
{
    Rigidbody2D& body = MakeBody("far");
    body.SetMass(1000.0f);
    ScopedLogCapture capture;
    ASSERT_NE(AttachCircle(body, 0.001f, 1.0f, b2Vec2(1e6f, 0.0f)), nullptr);
    b2MassData data;
    body.GetBody()->GetMassData(&data);
    EXPECT_EQ(data.mass, 1000.0f);
    EXPECT_EQ(data.center.x, 1e6f);
    EXPECT_GT(body.GetBody()->GetInertia(), 0.0f);
    EXPECT_EQ(capture.Count(), 1u) << capture.All();
}

// SetMassData replaces a mass of 0 or less by 1, so a guard computed with the stored 0 let through an
// inertia that fails Box2D's assertion (status 134) for a collider far from its body.
TEST_F(Physics2DHostileValuesTest, MassRuleWithAMassBox2DReplacesUsesTheReplacement)
{
    Rigidbody2D& body = MakeBody("far");
    ASSERT_NE(AttachCircle(body, 0.01f, 1.0f, b2Vec2(300.0f, 0.0f)), nullptr);
    for (float mass : {0.0f, -2.0f, NAN})
    {
        SCOPED_TRACE(mass);
        ScopedLogCapture capture;
        Box2DAdapter::ApplyMassRule(*body.GetBody(), mass, body.GetInstanceID());
        EXPECT_EQ(body.GetBody()->GetMass(), 1.0f);
        EXPECT_GT(body.GetBody()->GetInertia(), 0.0f);
        ASSERT_FALSE(capture.Texts().empty());
        EXPECT_TRUE(StartsWith(capture.Texts()[0], "Rigidbody2D mass ")) << capture.All();
    }
}

// A stored mass of 0 copied into a live body: cloning skips the stored-property step, so the mass reached
// the mass rule unclamped.
TEST_F(Physics2DHostileValuesTest, CopiedZeroMassIsClamped)
{
    Rigidbody2D& body = MakeBody("template");
    CircleCollider2D& circle = AddCollider<CircleCollider2D>(body.GetGameObject());
    circle.SetRadius(0.01f);
    circle.SetCenter(Vector2f(300.0f, 0.0f));
    for (float stored : {0.0f, -1.0f, NAN})
    {
        SCOPED_TRACE(stored);
        std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(body);
        std::memcpy(&bytes[8], &stored, 4);
        ASSERT_EQ(objectmodeltest::ReadStoredForm(body, bytes), bytes.size());
        ASSERT_EQ(body.GetGameObjectPtr(), &circle.GetGameObject());

        auto* clone = static_cast<GameObject*>(CloneObject(body.GetGameObject()));
        ASSERT_NE(clone, nullptr);
        auto* copied = clone->QueryComponent<Rigidbody2D>();
        ASSERT_NE(copied, nullptr);
        ASSERT_NE(copied->GetBody(), nullptr);
        EXPECT_EQ(copied->GetMass(), Rigidbody2D::kMinMass);
        EXPECT_EQ(copied->GetBody()->GetMass(), Rigidbody2D::kMinMass);
        EXPECT_GT(copied->GetBody()->GetInertia(), 0.0f);
        Step(2);
        EXPECT_TRUE(std::isfinite(copied->GetBody()->GetPosition().y));
        DestroyGameObjectHierarchy(*clone);
    }
}

// A collider destroyed while its game object was inactive never passed through Deactivate, the only
// place that dropped its ignored pairs: the set kept its address, the next rehash hashed it through the
// freed collider, and a new collider at the same address inherited the pair.
TEST_F(Physics2DHostileValuesTest, IgnoredPairsGoWithTheirColliderWhenItIsDestroyedInactive)
{
    Physics2DManager& manager = *GetPhysics2DManager();
    BoxCollider2D& kept = AddCollider<BoxCollider2D>(MakeObject("kept"));
    for (bool ignoredWhileInactive : {false, true})
    {
        SCOPED_TRACE(ignoredWhileInactive);
        GameObject& doomedObject = MakeObject("doomed");
        BoxCollider2D& doomed = AddCollider<BoxCollider2D>(doomedObject);
        if (ignoredWhileInactive)
            doomedObject.SetActive(false);
        manager.IgnoreCollision(doomed, kept, true);
        EXPECT_TRUE(manager.GetIgnoreCollision(&doomed, &kept));
        doomedObject.SetActive(false);
        EXPECT_EQ(manager.GetIgnoredPairCount(), ignoredWhileInactive ? 1u : 0u);
        if (!ignoredWhileInactive)
            manager.IgnoreCollision(doomed, kept, true);
        EXPECT_EQ(manager.GetIgnoredPairCount(), 1u);
        DestroyGameObjectHierarchy(doomedObject);
        EXPECT_EQ(manager.GetIgnoredPairCount(), 0u);
    }

    // Enough new pairs to rehash the set: no entry may name a freed collider.
    std::vector<BoxCollider2D*> others;
    for (int i = 0; i < 40; ++i)
    {
        others.push_back(&AddCollider<BoxCollider2D>(MakeObject("other")));
        manager.IgnoreCollision(*others.back(), kept, true);
    }
    EXPECT_EQ(manager.GetIgnoredPairCount(), 40u);
    for (BoxCollider2D* other : others)
        DestroyGameObjectHierarchy(other->GetGameObject());
    EXPECT_EQ(manager.GetIgnoredPairCount(), 0u);
}
} // namespace
