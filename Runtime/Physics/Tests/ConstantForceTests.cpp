// ConstantForce: its stored form, its place in the fixed-update list, the four pushes on the body's
// actor (a relative force turns with the body), nothing on a kinematic body, and the message at every
// step without a body.

#include <cmath>
#include <cstring>

#include "Runtime/Foundation/BaseClasses/ObjectModelServices.h"
#include "Runtime/Foundation/Behaviour/BehaviourManager.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Physics/ConstantForce.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

using namespace physicstest;

namespace
{
// The last test compares this text whole with what the log captured, so every character counts,
// spelling included: it has to match what the component logs.
constexpr const char* kNoBody = "ConstantForce requires a Rigidbody component, but non is present.";

// Goes through AddComponent, so a component that the class requires is added with it. Tests can
// therefore pass an object straight from MakeObject that has no Rigidbody yet. If the add is
// refused, the reason in error becomes the failure text.
ConstantForce& AddConstantForce(GameObject& gameObject)
{
    EngineString error;
    Component* component = AddComponent(gameObject, ClassID::ConstantForce, nullptr, &error);
    EXPECT_NE(component, nullptr) << error.c_str();
    return *static_cast<ConstantForce*>(component);
}

// Steps only the scene and does not run the fixed-update list. A constant force moves a body here
// only if the test first called its FixedUpdate or updated the fixed behaviour manager.
void Step(float dt = 0.02f)
{
    GetPhysicsScene()->Simulate(dt);
    GetPhysicsScene()->FetchResults();
}

using ConstantForceTest = PhysicsTest;

TEST_F(ConstantForceTest, StoredFormAndRoundTrip)
{
    ConstantForce& force = AddConstantForce(MakeObject("pusher"));
    std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(force);
    // Behaviour's 12 bytes (game object, enabled, aligned), then twelve floats.
    ASSERT_EQ(bytes.size(), 12u + 48u);
    // Float i starts at byte 12 + 4 * i: the first at 12, the last at 56, ending at 60, the size
    // asserted above. The bytes are copied out because a byte buffer cannot portably be read
    // through a float pointer.
    for (size_t i = 0; i < 12; ++i)
    {
        float value;
        std::memcpy(&value, &bytes[12 + 4 * i], sizeof(value));
        EXPECT_EQ(value, 0.0f);
    }
    // Twelve different values make each stored slot recognisable: 1 to 3 must come back as the
    // force, 4 to 6 as the relative force, and so on. Two fields swapped in the stored order would
    // fail the checks below.
    for (size_t i = 0; i < 12; ++i)
    {
        const float value = float(i + 1);
        std::memcpy(&bytes[12 + 4 * i], &value, sizeof(value));
    }
    ConstantForce& other = AddConstantForce(MakeObject("other"));
    // The returned count equals the buffer size, so the read consumed the whole form with nothing
    // left over.
    EXPECT_EQ(objectmodeltest::ReadStoredForm(other, bytes), bytes.size());
    EXPECT_EQ(other.GetForce(), Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(other.GetRelativeForce(), Vector3f(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(other.GetTorque(), Vector3f(7.0f, 8.0f, 9.0f));
    EXPECT_EQ(other.GetRelativeTorque(), Vector3f(10.0f, 11.0f, 12.0f));

    TypeTreeNode root;
    GenerateTypeTree(force, root, kTransferNone);
    EXPECT_EQ(root.m_Type, "ConstantForce");
    for (const char* path : {"m_Force", "m_RelativeForce", "m_Torque", "m_RelativeTorque"})
    {
        const TypeTreeNode* node = FindTypeTreeNodeByPath(root, path);
        ASSERT_NE(node, nullptr) << path;
        EXPECT_EQ(node->m_Type, "Vector3f") << path;
    }
    // Reset runs on the object that holds 1 to 12, so the zeros read next come from Reset and not
    // from a fresh component.
    other.Reset();
    EXPECT_EQ(other.GetRelativeTorque(), Vector3f(0.0f, 0.0f, 0.0f));
}

TEST_F(ConstantForceTest, InTheFixedListOnlyWhileEnabledAndActive)
{
    GameObject& gameObject = MakeObject("pusher");
    ConstantForce& force = AddConstantForce(gameObject);
    EXPECT_TRUE(force.IsInFixedList());
    // Two conditions are switched one at a time, the component's enabled flag and then the
    // object's active state. Losing either takes the force out of the list, and regaining it must
    // put the force back without further calls.
    force.SetEnabled(false);
    EXPECT_FALSE(force.IsInFixedList());
    force.SetEnabled(true);
    EXPECT_TRUE(force.IsInFixedList());
    gameObject.SetActive(false);
    EXPECT_FALSE(force.IsInFixedList());
    gameObject.SetActive(true);
    EXPECT_TRUE(force.IsInFixedList());
}

TEST_F(ConstantForceTest, RelativeForceAndTorqueTurnWithTheBody)
{
    Rigidbody& body = MakeBody("body");
    // With gravity off, the velocity after one step comes from the constant force alone.
    body.SetUseGravity(false);
    // A quarter turn about Z: local X is world Y.
    body.SetRotation(Quaternionf(0.0f, 0.0f, 0.70710677f, 0.70710677f));
    ConstantForce& force = AddConstantForce(body.GetGameObject());
    // The turn carries local X onto world Y, so 10 for one step of 0.02 at a mass of 1 gives 10 *
    // 0.02 = 0.2 along world Y and nothing along X.
    force.SetRelativeForce(Vector3f(10.0f, 0.0f, 0.0f));
    // The torque axis turns the same way, from local X to world Y. Only its sign is checked below,
    // since the rate also depends on the body's inertia.
    force.SetRelativeTorque(Vector3f(1.0f, 0.0f, 0.0f));
    force.FixedUpdate();
    Step();
    const Vector3f velocity = body.GetVelocity();
    EXPECT_NEAR(velocity.x, 0.0f, 1e-5f);
    EXPECT_NEAR(velocity.y, 0.2f, 1e-4f);
    EXPECT_NEAR(body.GetAngularVelocity().x, 0.0f, 1e-5f);
    EXPECT_GT(body.GetAngularVelocity().y, 0.0f);

    // The world force and torque as given, through the fixed-update list.
    Rigidbody& other = MakeBody("other", Vector3f(10.0f, 0.0f, 0.0f));
    other.SetUseGravity(false);
    // This body is turned like the first one, so a world force wrongly treated as local would show
    // up on Y instead of X.
    other.SetRotation(Quaternionf(0.0f, 0.0f, 0.70710677f, 0.70710677f));
    ConstantForce& world = AddConstantForce(other.GetGameObject());
    world.SetForce(Vector3f(10.0f, 0.0f, 0.0f));
    // The first force leaves the list before the manager's update, so only the second one pushes
    // during this step.
    force.SetEnabled(false);
    GetFixedBehaviourManager().Update();
    Step();
    EXPECT_NEAR(other.GetVelocity().x, 0.2f, 1e-4f);
    EXPECT_NEAR(other.GetVelocity().y, 0.0f, 1e-5f);
}

TEST_F(ConstantForceTest, KinematicBodyGetsNothingAndNoMessage)
{
    Rigidbody& body = MakeBody("body");
    body.SetIsKinematic(true);
    ConstantForce& force = AddConstantForce(body.GetGameObject());
    force.SetForce(Vector3f(0.0f, 100.0f, 0.0f));
    force.SetTorque(Vector3f(0.0f, 100.0f, 0.0f));
    // The capture starts after the setup, so it holds only what the update and the step log.
    ScopedLogCapture capture;
    force.FixedUpdate();
    Step();
    EXPECT_EQ(body.GetVelocity(), Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(body.GetAngularVelocity(), Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(capture.Texts().empty());
}

TEST_F(ConstantForceTest, EveryStepWithoutABodyLogsTheMessage)
{
    // Adding a constant force brings its body along (the class requires one).
    GameObject& gameObject = MakeObject("pusher");
    ConstantForce& force = AddConstantForce(gameObject);
    Component* body = gameObject.FindComponentDerivedFrom(Rigidbody::kClassID);
    ASSERT_NE(body, nullptr);
    force.SetForce(Vector3f(1.0f, 0.0f, 0.0f));
    ScopedLogCapture capture;
    GetFixedBehaviourManager().Update();
    EXPECT_TRUE(capture.Texts().empty());

    // The body removed by force under the constant force: each following step logs once more.
    DestroyObjectImmediateChecked(body, true);
    ASSERT_EQ(gameObject.FindComponentDerivedFrom(Rigidbody::kClassID), nullptr);
    GetFixedBehaviourManager().Update();
    // Two updates must give two messages. A warning logged only once would leave one entry and
    // fail the comparison.
    GetFixedBehaviourManager().Update();
    EXPECT_EQ(LoggedMessages(capture), (std::vector<std::string>{kNoBody, kNoBody}));

    // A body on a parent does not count.
    Rigidbody& parent = MakeBody("parent");
    // The parent has a Rigidbody, but the force looks for one on its own object, so the message
    // still comes.
    gameObject.GetTransform().SetParent(&parent.GetGameObject().GetTransform());
    ScopedLogCapture second;
    force.FixedUpdate();
    EXPECT_EQ(LoggedMessages(second), std::vector<std::string>{kNoBody});
}
} // namespace
