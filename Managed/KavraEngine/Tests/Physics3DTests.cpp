// The managed 3D physics API over the real physics module: layouts against the engine's mirrors, ray casts
// against the engine's own query, members set through the wrappers and read from the engine, destroyed
// receivers; then scripts receiving the 3D physics messages through the player loop: a box
// and a ball landing on a static box, a box and a ball falling through a trigger, a kept Collision and a
// character controller moved into a wall. What each side's script gets is read through the managed classes
// and checked against the bodies and the scene.

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Managed/KavraEngine/Tests/EngineTestSupport.h"
#include "Managed/KavraEngine/Tests/SceneTestSupport.h"
#include "Managed/KavraEngine/Physics/Physics.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Physics/ScriptCollision.h"
#include "Runtime/Physics/SpringJoint.h"
#include "Runtime/Scripting/Bindings/PhysicsBindings.h"
#include "Platform/PhysicsKit/Joints.h"
#include "Managed/KavraEngine/Tests/Physics3DTestImage.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/Tests/GameObject/SceneCleanup.h"
#include "Runtime/Foundation/DelayedCalls/DelayedCallManager.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/Foundation/Tags/TagManager.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/PlayerLoop/PlayerLoop.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Scripting/ComponentScriptingHooks.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingPlayerServices.h"

namespace physics3dapitest
{
namespace
{
namespace ke = kavraengine;
using enginetest::Catch;

// Gives the managed wrapper of a native object. The tests compare these pointers by address, so
// they count on an object answering the same wrapper at each call while it lives.
vantor::Object* W(::Object* object)
{
    return reinterpret_cast<vantor::Object*>(ScriptingWrapperForObject(object));
}

// Starts the script runtime, the managers and the physics module for a test and takes them down
// again. The tests build objects with the Make and Add helpers, attach recorder scripts, step the
// player loop with RunFrame or RunUntil, and then query the shared message list with Of.
class ManagedPhysicsTest : public enginetest::EngineTest
{
protected:
    void RegisterMoreClasses() override
    {
        RegisterClassCallbacksOf<TimeManager>();
        // The module list is global, so it is emptied before the physics module is put in. The
        // classes come last because they are registered from the modules present at that moment.
        ResetEngineModules();
        RegisterPhysicsModule();
        RegisterAllModuleClasses();
    }

    void SetUp() override
    {
        EngineTest::SetUp();
        // Has to come before the checks below, which read the class slots this start fills, and
        // before AddScript, which looks its class up in the image named here.
        enginetest::StartSceneWithScripts("Physics3DTest.dll");
        // The start found the engine's Collision, ContactPoint and ControllerColliderHit in the slots the
        // module reads.
        ASSERT_EQ(static_cast<const void*>(GetCommonScriptingClasses().collision),
                  static_cast<const void*>(vantor::ClassOf<ke::Collision>()));
        ASSERT_EQ(static_cast<const void*>(GetCommonScriptingClasses().contactPoint),
                  static_cast<const void*>(vantor::ClassOf<ke::ContactPoint>()));
        ASSERT_EQ(static_cast<const void*>(GetCommonScriptingClasses().controllerColliderHit),
                  static_cast<const void*>(vantor::ClassOf<ke::ControllerColliderHit>()));
        InstallComponentScriptingHooks();
        // RunFrame reads the fixed step from the time manager and the player loop steps the
        // physics, so the managers have to be in place before the two frames at the end of SetUp.
        SetManagerPtrInContext(ManagerContext::kTimeManager, CreateManagerFromCode(ClassID::TimeManager));
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager,
                               CreateManagerFromCode(ClassID::DelayedCallManager));
        SetManagerPtrInContext(ManagerContext::kPhysicsManager,
                               CreateManagerFromCode(ClassID::PhysicsManager));
        SetPlayerScriptingServices(&GetScriptingPlayerServices());
        // The list is a function static and may still hold the messages of an earlier test in the
        // same process.
        ReceivedMessages().clear();
        ASSERT_NE(GetPhysicsManager(), nullptr);
        ASSERT_NE(GetIPhysics(), nullptr);
        // The first two frames after a reset do not follow the clock.
        RunFrame();
        // From here on a frame follows the clock, so advancing it by one fixed step gives the
        // tests one physics step per RunFrame.
        RunFrame();
    }

    // The game objects go first, while the managers, hooks and services they were made with are
    // still there. The global services and hooks are then set to null, and the module list is
    // emptied after the base class has finished.
    void TearDown() override
    {
        DestroyEveryGameObjectHierarchy();
        GetDelayedCallManager().ClearAll();
        ReceivedMessages().clear();
        SetPlayerScriptingServices(nullptr);
        SetComponentScriptingHooks(nullptr);
        EngineTest::TearDown();
        ResetEngineModules();
    }

    // The caller gets a reference but no ownership: TearDown destroys whatever game objects a test
    // leaves behind.
    static GameObject& MakeObject(const char* name, const Vector3f& position)
    {
        GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", nullptr);
        gameObject->GetTransform().SetPosition(position);
        return *gameObject;
    }
    // T::kClassID picks the native class and the result is cast without a check, so T has to be
    // the type that belongs to that ID. A refused component is reported with the engine's own
    // error text.
    template <class T> static T& Add(GameObject& gameObject)
    {
        EngineString error;
        ::Component* component = AddComponent(gameObject, T::kClassID, nullptr, &error);
        EXPECT_NE(component, nullptr) << error.c_str();
        return *static_cast<T*>(component);
    }
    // The size is the full edge length and the box is centred on the position. A box of height 1
    // at y = 0 therefore has its top face at y = 0.5, which the contact checks below use.
    static ::BoxCollider& MakeBox(const char* name, const Vector3f& position, const Vector3f& size,
                                  bool withBody)
    {
        GameObject& object = MakeObject(name, position);
        if (withBody)
            Add<::Rigidbody>(object);
        ::BoxCollider& box = Add<::BoxCollider>(object);
        box.SetSize(size);
        return box;
    }
    static ScriptBehaviour* AddScript(GameObject& target, const char* className = "CollisionRecorder")
    {
        ScriptingClassPtr klass = FindScriptingClass("Physics3DTest.dll", "Game", className);
        // The script asset is made once for a class. When a test puts CollisionRecorder on two
        // objects, the second call finds the asset the first one made.
        if (FindScriptForClass(klass) == nullptr)
            CreateScriptAssetForClass(klass)->SetName(className);
        EngineString error;
        auto* behaviour = static_cast<ScriptBehaviour*>(
            AddComponent(target, ClassID::ScriptBehaviour, ToScripting(klass), &error));
        EXPECT_NE(behaviour, nullptr) << error.c_str();
        return behaviour;
    }

    // One frame of the player loop, one fixed step long.
    void RunFrame()
    {
        // Time moves by exactly one fixed step before the loop runs, so results do not depend on
        // how fast the machine is. A failed ASSERT here leaves just this helper; the test that
        // called it goes on.
        clock.AdvanceSeconds(double(GetTimeManager().GetFixedDeltaTime()));
        ASSERT_TRUE(PlayerLoop());
    }

    // Frames until the predicate holds (at most 200); false when it never did. `beforeFrame` runs before
    // each frame.
    template <class Predicate, class Before> bool RunUntil(Predicate done, Before beforeFrame)
    {
        for (int i = 0; i < 200; ++i)
        {
            // Tested before the frame, so a predicate that already holds costs no frame, and the
            // loop stops right after the frame that made it true. Nothing later has been added to
            // the message list by then.
            if (done())
                return true;
            beforeFrame();
            RunFrame();
        }
        // Asked once more because the 200th frame ran after the last test inside the loop.
        return done();
    }
    template <class Predicate> bool RunUntil(Predicate done)
    {
        return RunUntil(done, [] {});
    }

    // Picks the entries with both the message and the receiver's name, in order of arrival. They
    // are copies, so a result stays usable after ReceivedMessages() is cleared for the next phase
    // of a test.
    static std::vector<Received> Of(const std::string& message, const std::string& receiver)
    {
        std::vector<Received> found;
        for (const Received& received : ReceivedMessages())
            if (received.message == message && received.receiver == receiver)
                found.push_back(received);
        return found;
    }

    // Lives as long as the fixture, since SetUp already runs frames with it.
    ManualMonotonicClock clock;
};

// The box's lower face starts at 1.6 - 0.5 = 1.1 and the ground's top face is at 0.5, so the box
// falls 0.6 before it lands. The test then goes through the whole life of the contact: enter, stay
// while resting, and exit after the box is lifted. The message list is cleared between the phases
// so that each one counts its own messages.
TEST_F(ManagedPhysicsTest, ABoxLandingOnTheGroundGetsACollisionOfTheGroundAndTheGroundOneOfTheBox)
{
    ::BoxCollider& ground =
        MakeBox("Ground", Vector3f(0.0f, 0.0f, 0.0f), Vector3f(10.0f, 1.0f, 10.0f), false);
    ::BoxCollider& box = MakeBox("Box", Vector3f(0.0f, 1.6f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f), true);
    ::Rigidbody* body = box.GetGameObject().QueryComponent<::Rigidbody>();
    // MakeBox hands back the collider, so the body is looked up on the object and has to exist
    // before the lambda below uses it.
    ASSERT_NE(body, nullptr);
    AddScript(ground.GetGameObject());
    AddScript(box.GetGameObject());

    // The body's velocity as the step that meets the ground starts: the kit's pre-step snapshot.
    Vector3f velocityBefore;
    // The second lambda overwrites velocityBefore ahead of each frame. When the loop stops, it
    // holds the velocity from just before the frame that brought the first message, not the one
    // after the impact has slowed the box.
    ASSERT_TRUE(
        RunUntil([] { return !ReceivedMessages().empty(); }, [&] { velocityBefore = body->GetVelocity(); }));
    // Makes sure the box was really falling. With a velocity near zero, the comparisons of
    // relative velocity below could pass with a wrong sign. Under a gravity of 9.81 a fall of 0.6
    // ends at about 3.4, well past the 2 asked for.
    ASSERT_LT(velocityBefore.y, -2.0f);

    // One enter each in the same report; the first touch is also a stay, sent after both enters in the
    // same side order (the kit's pair order decides which side is first).
    std::vector<std::string> order;
    // Written as one list of "receiver:message" strings, so a single comparison checks the order,
    // the number and the receivers. A fifth message or a missing one fails as well.
    for (const Received& received : ReceivedMessages())
        order.push_back(received.receiver + ":" + received.message);
    const std::vector<std::string> groundFirst = {"Ground:OnCollisionEnter", "Box:OnCollisionEnter",
                                                  "Ground:OnCollisionStay", "Box:OnCollisionStay"};
    const std::vector<std::string> boxFirst = {"Box:OnCollisionEnter", "Ground:OnCollisionEnter",
                                               "Box:OnCollisionStay", "Ground:OnCollisionStay"};
    EXPECT_TRUE(order == groundFirst || order == boxFirst) << ::testing::PrintToString(order);
    const std::vector<Received> onBox = Of("OnCollisionEnter", "Box");
    const std::vector<Received> onGround = Of("OnCollisionEnter", "Ground");
    // These stop the test on a mismatch, because the first element of both lists is read below.
    ASSERT_EQ(onBox.size(), 1u);
    ASSERT_EQ(onGround.size(), 1u);

    // The box's view: the ground's collider and no body (the ground has none); contacts on the ground's
    // top face between the box's and the ground's colliders, with a vertical normal.
    const Received& boxSide = onBox[0];
    EXPECT_EQ(boxSide.argumentClass, vantor::ClassOf<ke::Collision>());
    EXPECT_EQ(boxSide.collider, W(&ground));
    // The wrapper has the class of the real component, not just Collider, so a script can cast it
    // to BoxCollider.
    EXPECT_EQ(boxSide.collider->klass, vantor::ClassOf<ke::BoxCollider>());
    EXPECT_EQ(boxSide.rigidbody, nullptr);
    // Without a body the members answer the ground collider's transform and game object.
    EXPECT_EQ(boxSide.transform, W(&ground.GetGameObject().GetTransform()));
    EXPECT_EQ(boxSide.gameObject, W(&ground.GetGameObject()));
    ASSERT_FALSE(boxSide.contactsNull);
    // An empty array would let the loop below pass without checking anything.
    ASSERT_GE(boxSide.contacts.size(), 1u);
    for (const ReceivedContact& contact : boxSide.contacts)
    {
        // "This" is the collider on the side of the script that got the message and "other" is the
        // one it met; the ground's entry has the two swapped.
        EXPECT_EQ(contact.thisCollider, W(&box));
        EXPECT_EQ(contact.otherCollider, W(&ground));
        // The normal points away from the other collider: up, out of the ground's top face.
        EXPECT_NEAR(contact.normal.y, 1.0f, 1e-4f);
        EXPECT_NEAR(contact.normal.x, 0.0f, 1e-4f);
        EXPECT_NEAR(contact.normal.z, 0.0f, 1e-4f);
        // The ground's top face is at 0.5. The margin of 0.05 leaves room for the box having sunk
        // in a little, or not quite touching, when the step found the contact.
        EXPECT_NEAR(contact.point.y, 0.5f, 0.05f);
        // The box is 1 wide and falls straight down at x = 0 and z = 0, so its contacts lie within
        // 0.5 of the centre on both axes; the 1e-3 is for rounding.
        EXPECT_LE(std::fabs(contact.point.x), 0.5f + 1e-3f);
        EXPECT_LE(std::fabs(contact.point.z), 0.5f + 1e-3f);
    }
    // The velocity relative to the ground is the box's own as the step began (the ground is static).
    // Seen from the receiver it is the other side's velocity less its own: upwards for the falling box.
    EXPECT_NEAR(boxSide.relativeVelocity.y, -velocityBefore.y, 1e-4f);
    EXPECT_NEAR(boxSide.relativeVelocity.x, 0.0f, 1e-4f);
    EXPECT_NEAR(boxSide.relativeVelocity.z, 0.0f, 1e-4f);

    // The ground's view is the mirror: the box's body and collider, normals reversed, the same points and
    // the opposite relative velocity.
    const Received& groundSide = onGround[0];
    EXPECT_EQ(groundSide.argumentClass, vantor::ClassOf<ke::Collision>());
    EXPECT_EQ(groundSide.rigidbody, W(body));
    EXPECT_EQ(groundSide.rigidbody->klass, vantor::ClassOf<ke::Rigidbody>());
    EXPECT_EQ(groundSide.collider, W(&box));
    // Has to stop on a mismatch, since the loop uses one index for both lists.
    ASSERT_EQ(groundSide.contacts.size(), boxSide.contacts.size());
    for (size_t i = 0; i < groundSide.contacts.size(); ++i)
    {
        EXPECT_EQ(groundSide.contacts[i].thisCollider, W(&ground));
        EXPECT_EQ(groundSide.contacts[i].otherCollider, W(&box));
        // Compared exactly and at the same index: both sides have to be given the same contact
        // points in the same order, with just the sign of the normal changed.
        EXPECT_EQ(groundSide.contacts[i].point, boxSide.contacts[i].point);
        EXPECT_EQ(groundSide.contacts[i].normal, -boxSide.contacts[i].normal);
    }
    // If the box side reads +3 upwards, the ground side has to read exactly -3, with no tolerance.
    EXPECT_EQ(groundSide.relativeVelocity, -boxSide.relativeVelocity);

    // Resting there: a stay each step, to both.
    ReceivedMessages().clear();
    RunFrame();
    RunFrame();
    const std::vector<Received> stays = Of("OnCollisionStay", "Box");
    // At least one stay is asked for rather than exactly two. The loop below the list is not
    // needed, as the first entry shows what a stay carries.
    ASSERT_GE(stays.size(), 1u);
    EXPECT_EQ(stays[0].collider, W(&ground));
    EXPECT_GE(Of("OnCollisionStay", "Ground").size(), 1u);
    // A contact that goes on must not be reported as new: a second enter here would mean the pair
    // was lost and found again while the box was resting.
    EXPECT_TRUE(Of("OnCollisionEnter", "Box").empty());

    // Lifted clear: one exit each, carrying the other side's objects.
    ReceivedMessages().clear();
    // Kinematic first, so that gravity does not bring the box down again after it is moved. A
    // second landing would add further messages before the exits are counted.
    body->SetIsKinematic(true);
    // At y = 5 the box's lower face is at 4.5, which is 4 above the ground's top face.
    body->GetGameObject().GetTransform().SetPosition(Vector3f(0.0f, 5.0f, 0.0f));
    ASSERT_TRUE(RunUntil([] { return !Of("OnCollisionExit", "Box").empty(); }));
    const std::vector<Received> boxExits = Of("OnCollisionExit", "Box");
    // The wait above looked at the box alone, so this also checks that the ground's exit came no
    // later than the same frame.
    const std::vector<Received> groundExits = Of("OnCollisionExit", "Ground");
    ASSERT_EQ(boxExits.size(), 1u);
    ASSERT_EQ(groundExits.size(), 1u);
    EXPECT_EQ(boxExits[0].collider, W(&ground));
    EXPECT_EQ(groundExits[0].collider, W(&box));
    // The exit still carries the body, as the enter did, although the two no longer touch.
    EXPECT_EQ(groundExits[0].rigidbody, W(body));
}

// The gate reaches from y = -0.1 to 0.1 and the box is 0.5 high with its centre at y = 1. Its
// lower face is at 0.75, so it enters after falling 0.65, and its upper face is below the gate
// once the centre has passed -0.35.
TEST_F(ManagedPhysicsTest, ABoxFallingThroughATriggerEntersAndLeavesIt)
{
    ::BoxCollider& gate = MakeBox("Gate", Vector3f(0.0f, 0.0f, 0.0f), Vector3f(2.0f, 0.2f, 2.0f), false);
    // Set before the first frame of the test, so the box never meets the gate as a solid collider.
    gate.SetIsTrigger(true);
    ::BoxCollider& box = MakeBox("Box", Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f), true);
    AddScript(gate.GetGameObject());
    AddScript(box.GetGameObject());
    // Waiting for the exit means the enters are in the list too, and that the box fell through
    // instead of coming to rest on the gate.
    ASSERT_TRUE(RunUntil([] { return !Of("OnTriggerExit", "Box").empty(); }));

    // Each side gets the other's collider, as the wrapper of its own managed class; no collision messages.
    const std::vector<Received> boxEnters = Of("OnTriggerEnter", "Box");
    const std::vector<Received> gateEnters = Of("OnTriggerEnter", "Gate");
    ASSERT_EQ(boxEnters.size(), 1u);
    ASSERT_EQ(gateEnters.size(), 1u);
    EXPECT_EQ(boxEnters[0].collider, W(&gate));
    // A trigger message hands over the collider itself, not a Collision, so the argument's class
    // is that of the gate's collider.
    EXPECT_EQ(boxEnters[0].argumentClass, vantor::ClassOf<ke::BoxCollider>());
    EXPECT_EQ(gateEnters[0].collider, W(&box));
    const std::vector<Received> gateExits = Of("OnTriggerExit", "Gate");
    ASSERT_EQ(gateExits.size(), 1u);
    EXPECT_EQ(gateExits[0].collider, W(&box));
    EXPECT_EQ(Of("OnTriggerExit", "Box")[0].collider, W(&gate));
    for (const Received& received : ReceivedMessages())
        EXPECT_EQ(received.message.find("OnCollision"), std::string::npos) << received.message;
}

// A ball whose sphere collider sits on a child of its body lands on a static box: the box's script gets
// the body's transform and game object (not the child's), the ball's gets the box's; the relative velocity
// is the impact speed, opposite on the two sides. The box keeps its Collision: it survives a collection,
// and once the ball's body is destroyed it answers the sphere's own transform.
TEST_F(ManagedPhysicsTest, ABallOntoAStaticBoxGetsTheBodysTransformAndAKeptCollisionOutlivesTheBody)
{
    ::BoxCollider& ground =
        MakeBox("Ground", Vector3f(0.0f, 0.0f, 0.0f), Vector3f(10.0f, 1.0f, 10.0f), false);
    // With a radius of 0.5 the ball's lowest point is at 1.5, so it falls 1.0 before it meets the
    // ground's top face at 0.5. The ball object has the body and no collider of its own.
    GameObject& ball = MakeObject("Ball", Vector3f(0.0f, 2.0f, 0.0f));
    ::Rigidbody& body = Add<::Rigidbody>(ball);
    GameObject& shape = MakeObject("BallShape", Vector3f(0.0f, 2.0f, 0.0f));
    // Done before the collider is added, so the sphere is already below the body's object when it
    // is made.
    shape.GetTransform().SetParent(&ball.GetTransform());
    ::SphereCollider& sphere = Add<::SphereCollider>(shape);
    sphere.SetRadius(0.5f);
    // Kept because the managed recorder behind it is read later for the Collision it held on to.
    ScriptBehaviour* groundScript = AddScript(ground.GetGameObject());
    // The body's game object gets the ball's messages.
    AddScript(ball);

    Vector3f velocityBefore;
    // Waits for the ground's enter by name, and takes the body's velocity ahead of each frame so
    // that the last value is the one before the impact.
    ASSERT_TRUE(RunUntil([] { return !Of("OnCollisionEnter", "Ground").empty(); },
                         [&] { velocityBefore = body.GetVelocity(); }));
    const std::vector<Received> onGround = Of("OnCollisionEnter", "Ground");
    const std::vector<Received> onBall = Of("OnCollisionEnter", "Ball");
    ASSERT_EQ(onGround.size(), 1u);
    ASSERT_EQ(onBall.size(), 1u);

    const Received& groundSide = onGround[0];
    EXPECT_EQ(groundSide.argumentClass, vantor::ClassOf<ke::Collision>());
    EXPECT_EQ(groundSide.rigidbody, W(&body));
    EXPECT_EQ(groundSide.collider, W(&sphere));
    EXPECT_EQ(groundSide.collider->klass, vantor::ClassOf<ke::SphereCollider>());
    // The collider is on the child, yet the Collision answers the transform and game object of the
    // body. This is what tells the two apart: the collider is the sphere's, the transform is the
    // ball's.
    EXPECT_EQ(groundSide.transform, W(&ball.GetTransform()));
    EXPECT_EQ(groundSide.gameObject, W(&ball));
    // The lengths are compared here, which leaves the direction open; the next check settles it.
    // The ground's script sees the ball's velocity less its own zero, so y is negative.
    EXPECT_NEAR(Magnitude(groundSide.relativeVelocity), Magnitude(velocityBefore), 1e-4f);
    EXPECT_LT(groundSide.relativeVelocity.y, 0.0f); // the ball comes down onto the ground

    const Received& ballSide = onBall[0];
    EXPECT_EQ(ballSide.rigidbody, nullptr);
    EXPECT_EQ(ballSide.collider, W(&ground));
    EXPECT_EQ(ballSide.transform, W(&ground.GetGameObject().GetTransform()));
    EXPECT_EQ(ballSide.gameObject, W(&ground.GetGameObject()));
    // Ball and ground get the same speed with opposite signs, so the ball sees the ground come up
    // towards it.
    EXPECT_EQ(ballSide.relativeVelocity, -groundSide.relativeVelocity);
    ASSERT_GE(ballSide.contacts.size(), 1u);
    EXPECT_NEAR(ballSide.contacts[0].normal.y, 1.0f, 1e-3f);
    EXPECT_EQ(ballSide.contacts[0].thisCollider, W(&sphere));

    // The kept Collision survives a collection with its fields.
    auto* recorder = reinterpret_cast<CollisionRecorder*>(groundScript->GetInstance());
    ASSERT_NE(recorder, nullptr);
    ke::Collision* kept = recorder->kept.Get();
    ASSERT_NE(kept, nullptr);
    // A weak handle does not keep its target alive. If nothing else held the Collision, the handle
    // would answer null after the collection instead of the same pointer.
    const uint64_t weak = vantor::HandleNew(kept, vantor::kHandleWeak);
    vantor::CollectGarbage();
    EXPECT_EQ(vantor::HandleGetTarget(weak), kept);
    vantor::HandleFree(weak);
    // Reading the members again shows that the objects the Collision refers to came through the
    // collection too.
    EXPECT_EQ(kept->GetCollider(), W(&sphere));
    EXPECT_EQ(kept->GetTransform(), W(&ball.GetTransform()));

    // The body destroyed: the kept Collision still names it, but answers the sphere's own transform.
    ke::Object::DestroyImmediate(reinterpret_cast<ke::Object*>(W(&body)));
    // The managed wrapper outlives the native body. The reference is therefore not null, while
    // Exists() answers that there is no object behind it.
    EXPECT_NE(kept->GetRigidbody(), nullptr);
    EXPECT_FALSE(ke::Object::Exists(kept->GetRigidbody()));
    // GetTransform() and GetGameObject() look at the body when they are called. With the body gone
    // they fall back to the collider, whose object is the child "BallShape".
    EXPECT_EQ(kept->GetTransform(), W(&shape.GetTransform()));
    EXPECT_EQ(kept->GetGameObject(), W(&shape));
}

// The same fall as the box through the gate, with a ball 0.5 across, to show that the script gets
// the class of the actual shape. The two sides differ here: the gate is handed a SphereCollider
// and the ball a BoxCollider.
TEST_F(ManagedPhysicsTest, ABallThroughATriggerHandsOverItsSphereCollider)
{
    ::BoxCollider& gate = MakeBox("Gate", Vector3f(0.0f, 0.0f, 0.0f), Vector3f(2.0f, 0.2f, 2.0f), false);
    gate.SetIsTrigger(true);
    GameObject& ball = MakeObject("Ball", Vector3f(0.0f, 1.0f, 0.0f));
    Add<::Rigidbody>(ball);
    ::SphereCollider& sphere = Add<::SphereCollider>(ball);
    // A radius of 0.25 puts the lowest point at 0.75, and the ball is through once its centre is
    // below -0.35.
    sphere.SetRadius(0.25f);
    AddScript(gate.GetGameObject());
    AddScript(ball);
    ASSERT_TRUE(RunUntil([] { return !Of("OnTriggerExit", "Gate").empty(); }));
    const std::vector<Received> gateEnters = Of("OnTriggerEnter", "Gate");
    ASSERT_EQ(gateEnters.size(), 1u);
    EXPECT_EQ(gateEnters[0].collider, W(&sphere));
    EXPECT_EQ(gateEnters[0].argumentClass, vantor::ClassOf<ke::SphereCollider>());
    const std::vector<Received> ballEnters = Of("OnTriggerEnter", "Ball");
    ASSERT_EQ(ballEnters.size(), 1u);
    EXPECT_EQ(ballEnters[0].argumentClass, vantor::ClassOf<ke::BoxCollider>());
}

// A controller moved into a wall: its script gets a ControllerColliderHit naming the controller and the
// wall, with the contact on the wall's face, the move's direction and length, and push 0.
TEST_F(ManagedPhysicsTest, AControllerMovedIntoAWallGetsTheHitsFields)
{
    ::BoxCollider& wall = MakeBox("Wall", Vector3f(2.0f, 1.0f, 0.0f), Vector3f(1.0f, 2.0f, 10.0f), false);
    // The wall is 1 thick and centred at x = 2, so the face towards the player is at x = 1.5. The
    // player starts at x = 0.
    GameObject& player = MakeObject("Player", Vector3f(0.0f, 1.08f, 0.0f));
    ::CharacterController& controller = Add<::CharacterController>(player);
    AddScript(player);
    // No frame is run after this: the script has to get its message from within the Move call.
    // Without the wall the move of 3 would end at x = 3, far past the face.
    controller.Move(Vector3f(3.0f, 0.0f, 0.0f));
    const std::vector<Received> hits = Of("OnControllerColliderHit", "Player");
    ASSERT_EQ(hits.size(), 1u);
    const Received& hit = hits[0];
    EXPECT_EQ(hit.argumentClass, vantor::ClassOf<ke::ControllerColliderHit>());
    EXPECT_EQ(hit.controller, W(&controller));
    EXPECT_EQ(hit.controller->klass, vantor::ClassOf<ke::CharacterController>());
    EXPECT_EQ(hit.collider, W(&wall));
    ASSERT_EQ(hit.contacts.size(), 1u);
    // The wall's near face is at 2 - 0.5 = 1.5, and its normal points back at the player, along
    // -x.
    EXPECT_NEAR(hit.contacts[0].point.x, 1.5f, 0.02f);
    EXPECT_NEAR(hit.contacts[0].normal.x, -1.0f, 1e-3f);
    EXPECT_NEAR(hit.moveDirection.x, 1.0f, 1e-5f);
    // The length is that of the move asked for, 3, not the shorter way the controller got before
    // it stopped. The direction is the same move brought to length 1.
    EXPECT_NEAR(hit.moveLength, 3.0f, 1e-5f);
    // The recorder's default is -1, so 0 shows that the field was read from the hit.
    EXPECT_EQ(hit.push, 0);
    // The controller stopped at the wall.
    EXPECT_LT(player.GetTransform().GetPosition().x, 1.5f);
}

TEST_F(ManagedPhysicsTest, ACollisionMethodTakingAnotherTypeIsRefusedWithTheMessageReport)
{
    ::BoxCollider& ground =
        MakeBox("Ground", Vector3f(0.0f, 0.0f, 0.0f), Vector3f(10.0f, 1.0f, 10.0f), false);
    ::BoxCollider& box = MakeBox("Box", Vector3f(0.0f, 1.6f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f), true);
    // Opened before the scripts are added, so the report is caught whether it is written when the
    // script is attached or when the message is sent.
    ScopedLogCapture log;
    // This class declares OnCollisionEnter with a Collider, while the message carries a Collision.
    AddScript(box.GetGameObject(), "WrongCollisionParameter3D");
    AddScript(ground.GetGameObject());
    // The ground has a proper recorder. Its enter proves that the two did collide, so a missing
    // call on the box is a refusal and not a collision that never happened.
    ASSERT_TRUE(RunUntil([] { return !Of("OnCollisionEnter", "Ground").empty(); }));
    EXPECT_NE(log.All().find("This message parameter has to be of type: Collision"), std::string::npos)
        << log.All();
    // The marker entry has no receiver name, so it is looked for by its text instead of through
    // Of.
    for (const Received& received : ReceivedMessages())
        EXPECT_NE(received.message, "wrong parameter called");
}

// Layouts, ray casts and members
// ---------------------------------------------------------------------------------------------------------

int32_t FieldOffset(vantor::Class* klass, const char* name)
{
    // A missing field is reported by name and answered with -1. No mirror offset is negative, so
    // the row fails too, and the remaining rows are still checked.
    const vantor::Field* field = vantor::FindField(klass, name);
    EXPECT_NE(field, nullptr) << name;
    return field != nullptr ? field->offset : -1;
}

// The engine writes these records through its own C++ structs, while scripts read them through the
// managed fields. The two have to agree byte for byte; a field moved on one side would make
// scripts read a neighbouring value without any error.
TEST_F(ManagedPhysicsTest, LayoutsMatchTheRuntimeFieldsAndTheEngineMirrors)
{
    struct Row
    {
        vantor::Class* klass;
        const char* field;
        size_t mirrorOffset; // header included for reference classes
    };
    vantor::Class* hit = vantor::ClassOf<ke::RaycastHit>();
    vantor::Class* contact = vantor::ClassOf<ke::ContactPoint>();
    vantor::Class* collision = vantor::ClassOf<ke::Collision>();
    vantor::Class* controllerHit = vantor::ClassOf<ke::ControllerColliderHit>();
    // Value types: field offsets count the header of their boxed form.
    const size_t box = sizeof(vantor::ManagedObjectHeader);
    // The hit and the contact are value types, so the header size is added to their mirror
    // offsets. The mirrors of Collision and ControllerColliderHit already contain the header and
    // are used as they are. m_UV is one managed field that starts at the mirror's u.
    const Row rows[] = {
        {hit, "m_Point", box + offsetof(ScriptingRaycastHit, point)},
        {hit, "m_Normal", box + offsetof(ScriptingRaycastHit, normal)},
        {hit, "m_FaceID", box + offsetof(ScriptingRaycastHit, faceIndex)},
        {hit, "m_Distance", box + offsetof(ScriptingRaycastHit, distance)},
        {hit, "m_UV", box + offsetof(ScriptingRaycastHit, u)},
        {hit, "m_Collider", box + offsetof(ScriptingRaycastHit, collider)},
        {contact, "m_Point", box + offsetof(ScriptingContactPoint, point)},
        {contact, "m_Normal", box + offsetof(ScriptingContactPoint, normal)},
        {contact, "m_ThisCollider", box + offsetof(ScriptingContactPoint, thisCollider)},
        {contact, "m_OtherCollider", box + offsetof(ScriptingContactPoint, otherCollider)},
        {collision, "m_RelativeVelocity", offsetof(ScriptingCollision, relativeVelocity)},
        {collision, "m_Rigidbody", offsetof(ScriptingCollision, rigidbody)},
        {collision, "m_Collider", offsetof(ScriptingCollision, collider)},
        {collision, "m_Contacts", offsetof(ScriptingCollision, contacts)},
        {controllerHit, "m_Controller", offsetof(ScriptingControllerColliderHit, controller)},
        {controllerHit, "m_Collider", offsetof(ScriptingControllerColliderHit, collider)},
        {controllerHit, "m_Point", offsetof(ScriptingControllerColliderHit, point)},
        {controllerHit, "m_Normal", offsetof(ScriptingControllerColliderHit, normal)},
        {controllerHit, "m_MoveDirection", offsetof(ScriptingControllerColliderHit, moveDirection)},
        {controllerHit, "m_MoveLength", offsetof(ScriptingControllerColliderHit, moveLength)},
        {controllerHit, "m_Push", offsetof(ScriptingControllerColliderHit, push)},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FieldOffset(row.klass, row.field), int32_t(row.mirrorOffset))
            << row.klass->name << "." << row.field;
    // The offsets alone would miss an extra field or padding at the end. The value size leaves the
    // header out, whereas instanceSize of the two reference classes counts it, matching their
    // mirrors.
    EXPECT_EQ(vantor::ClassGetValueSize(hit), int32_t(sizeof(ScriptingRaycastHit)));
    EXPECT_EQ(vantor::ClassGetValueSize(contact), int32_t(sizeof(ScriptingContactPoint)));
    EXPECT_EQ(collision->instanceSize, sizeof(ScriptingCollision));
    EXPECT_EQ(controllerHit->instanceSize, sizeof(ScriptingControllerColliderHit));
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    // These are the slots the engine takes its classes from, so they have to hold the same classes
    // the layout rows were checked on.
    EXPECT_EQ(common.raycastHit, hit);
    EXPECT_EQ(common.collider, vantor::ClassOf<ke::Collider>());
    // The classes the engine wraps its components in, with the bases scripts expect.
    const struct
    {
        int classID;
        vantor::Class* klass;
        vantor::Class* base;
    } wrapped[] = {
        {ClassID::Rigidbody, vantor::ClassOf<ke::Rigidbody>(), vantor::ClassOf<ke::Component>()},
        {ClassID::Collider, vantor::ClassOf<ke::Collider>(), vantor::ClassOf<ke::Component>()},
        {ClassID::BoxCollider, vantor::ClassOf<ke::BoxCollider>(), vantor::ClassOf<ke::Collider>()},
        {ClassID::SphereCollider, vantor::ClassOf<ke::SphereCollider>(), vantor::ClassOf<ke::Collider>()},
        {ClassID::CapsuleCollider, vantor::ClassOf<ke::CapsuleCollider>(), vantor::ClassOf<ke::Collider>()},
        {ClassID::CharacterController, vantor::ClassOf<ke::CharacterController>(),
         vantor::ClassOf<ke::Collider>()},
        {ClassID::Joint, vantor::ClassOf<ke::Joint>(), vantor::ClassOf<ke::Component>()},
        {ClassID::SpringJoint, vantor::ClassOf<ke::SpringJoint>(), vantor::ClassOf<ke::Joint>()},
        {ClassID::PhysicMaterial, vantor::ClassOf<ke::PhysicMaterial>(), vantor::ClassOf<ke::Object>()},
    };
    for (const auto& row : wrapped)
    {
        // Checks the mapping the engine uses to pick a wrapper class for a native component, and
        // then that the class has the base through which scripts handle it.
        EXPECT_EQ(GetClassIDScriptingClass(row.classID), row.klass) << row.klass->name;
        EXPECT_TRUE(vantor::ClassIsSubclassOf(row.klass, row.base)) << row.klass->name;
    }
    // The hinge and fixed joints have no managed class of their own: they are wrapped as joints.
    EXPECT_EQ(GetClassIDScriptingClass(ClassID::HingeJoint), vantor::ClassOf<ke::Joint>());
    // For the mesh and terrain colliders the base class alone is checked here; they have no row
    // with a class ID above.
    EXPECT_TRUE(
        vantor::ClassIsSubclassOf(vantor::ClassOf<ke::MeshCollider>(), vantor::ClassOf<ke::Collider>()));
    EXPECT_TRUE(
        vantor::ClassIsSubclassOf(vantor::ClassOf<ke::TerrainCollider>(), vantor::ClassOf<ke::Collider>()));
}

// Takes floats, so the tables below can give whole numbers such as V3(1, 0, 0) without a narrowing
// error in the braces.
ke::Vector3 V3(float x, float y, float z)
{
    return ke::Vector3{x, y, z};
}

// Boxes along +x at 3 (layer 0), 6 (layer 8) and 9 (layer 2, "Ignore Raycast"), each 1 unit wide.
TEST_F(ManagedPhysicsTest, RaycastsFindWhatTheEngineQueryFinds)
{
    ::BoxCollider& a = MakeBox("A", Vector3f(3.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f), false);
    ::BoxCollider& b = MakeBox("B", Vector3f(6.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f), false);
    ::BoxCollider& c = MakeBox("C", Vector3f(9.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f), false);
    // A layer is a bit in the mask: 1 << 8 finds this box alone, and 1 << 2 the next one.
    b.GetGameObject().SetLayer(8);
    c.GetGameObject().SetLayer(2);
    const float kInf = INFINITY;
    const float kNaN = NAN;
    // The near faces are at x = 2.5, 5.5 and 8.5, so a length of 2.0 falls short of A and 2.6
    // reaches it. A mask of -5 has each bit set except bit 2, so it leaves out layer 2; -1 takes
    // in every layer. Rays from x = 7.5 start between B and C, with C alone ahead of them. A
    // direction of zero, of 1e-6 or with a NaN finds nothing.
    const struct
    {
        const char* name;
        ke::Vector3 origin;
        ke::Vector3 direction;
        float distance;
        int32_t mask;
        ::Collider* expected;
    } rows[] = {
        {"nearest", V3(0, 0, 0), V3(1, 0, 0), kInf, -5, &a},
        {"unnormalised direction", V3(0, 0, 0), V3(5, 0, 0), kInf, -5, &a},
        {"layer 8 only", V3(0, 0, 0), V3(1, 0, 0), kInf, 1 << 8, &b},
        {"layer 2 named", V3(0, 0, 0), V3(1, 0, 0), kInf, 1 << 2, &c},
        {"default mask skips layer 2", V3(7.5f, 0, 0), V3(1, 0, 0), kInf, -5, nullptr},
        {"every layer", V3(7.5f, 0, 0), V3(1, 0, 0), kInf, -1, &c},
        {"mask 0", V3(0, 0, 0), V3(1, 0, 0), kInf, 0, nullptr},
        {"short", V3(0, 0, 0), V3(1, 0, 0), 2.0f, -5, nullptr},
        {"just long enough", V3(0, 0, 0), V3(1, 0, 0), 2.6f, -5, &a},
        {"negative distance", V3(0, 0, 0), V3(1, 0, 0), -3.0f, -5, nullptr}, // the kit reports it
        {"backwards", V3(0, 0, 0), V3(-1, 0, 0), kInf, -1, nullptr},
        {"zero direction", V3(0, 0, 0), V3(0, 0, 0), kInf, -1, nullptr},
        {"direction 1e-6", V3(0, 0, 0), V3(1e-6f, 0, 0), kInf, -1, nullptr},
        {"NaN direction", V3(0, 0, 0), V3(kNaN, 0, 0), kInf, -1, nullptr},
    };
    for (const auto& row : rows)
    {
        // A new capture for each row, so the count below belongs to this ray alone.
        ScopedLogCapture log;
        ke::RaycastHit hit{};
        const bool found = ke::Physics::Raycast(row.origin, row.direction, hit, row.distance, row.mask);
        EXPECT_EQ(found, row.expected != nullptr) << row.name;
        // The record starts zeroed, and after a miss its collider has to be null.
        EXPECT_EQ(hit.GetCollider(), row.expected != nullptr ? W(row.expected) : nullptr) << row.name;
        const bool negative = row.distance < 0.0f;
        // A miss is not an error and must stay silent. The row with the negative distance is the
        // one that logs, and it logs exactly once.
        EXPECT_EQ(log.Count(), negative ? 1u : 0u) << row.name << ": " << log.All();
        if (negative)
        {
            EXPECT_NE(log.All().find("maximum distance is negative"), std::string::npos) << log.All();
        }
        if (row.expected == nullptr)
            continue;
        // Field by field as the engine's own query answers.
        const Vector3f direction = Normalize(Vector3f(row.direction.x, row.direction.y, row.direction.z));
        ::RaycastHit native;
        // The native query is given the direction at length 1. For the row with (5, 0, 0) the
        // managed call therefore has to normalise too, or its distance would not come out equal to
        // the native one.
        ASSERT_TRUE(RaycastClosest(Ray(Vector3f(row.origin.x, row.origin.y, row.origin.z), direction), native,
                                   uint32_t(row.mask), row.distance))
            << row.name;
        // The values are compared exactly, since both calls run the same query. The rays that hit
        // run along x, so the x parts are the ones that carry the answer.
        EXPECT_EQ(hit.GetPoint().x, native.point.x) << row.name;
        EXPECT_EQ(hit.GetNormal().x, native.normal.x) << row.name;
        EXPECT_EQ(hit.GetDistance(), native.distance) << row.name;
        EXPECT_EQ(uint32_t(hit.GetTriangleIndex()), native.faceIndex) << row.name;
        EXPECT_EQ(hit.m_UV.x, native.u) << row.name;
        EXPECT_EQ(hit.m_UV.y, native.v) << row.name;
        // A static box has no body.
        EXPECT_EQ(hit.GetRigidbody(), nullptr) << row.name;
    }
    // A's near face is at 3 - 0.5 = 2.5. The form without a distance or a mask is used here, so
    // its defaults are tested as well.
    EXPECT_NEAR((
                    [&]
                    {
                        ke::RaycastHit hit{};
                        ke::Physics::Raycast(V3(0, 0, 0), V3(1, 0, 0), hit);
                        return hit.GetDistance();
                    })(),
                2.5f, 1e-4f);

    // The short forms: no distance casts to infinity, and every form leaves layer 2 out.
    ke::RaycastHit hit{};
    EXPECT_TRUE(ke::Physics::Raycast(V3(0, 0, 0), V3(1, 0, 0), hit));
    EXPECT_EQ(hit.GetCollider(), W(&a));
    // From x = 7.5 just C is ahead, and it is on layer 2. The three forms without a mask have to
    // miss it, while the next call with -1 finds it.
    EXPECT_FALSE(ke::Physics::Raycast(V3(7.5f, 0, 0), V3(1, 0, 0), hit));
    EXPECT_FALSE(ke::Physics::Raycast(V3(7.5f, 0, 0), V3(1, 0, 0), hit, 100.0f));
    EXPECT_FALSE(ke::Physics::Raycast(ke::Ray::Make(V3(7.5f, 0, 0), V3(1, 0, 0)), hit, 100.0f));
    EXPECT_TRUE(ke::Physics::Raycast(ke::Ray::Make(V3(7.5f, 0, 0), V3(1, 0, 0)), hit, 100.0f, -1));
    EXPECT_EQ(hit.GetCollider(), W(&c));
    EXPECT_TRUE(ke::Physics::Raycast(ke::Ray::Make(V3(0, 0, 0), V3(1, 0, 0)), hit, kInf));
    EXPECT_EQ(hit.GetCollider(), W(&a));

    // A record reused after a hit: a miss clears its collider (and so its body).
    ASSERT_NE(hit.GetCollider(), nullptr);
    // The record still holds A from the ray above. The ray goes straight up and meets nothing, so
    // a stale collider would show at once. Both short checks depend on this reuse, which is why no
    // new record is made.
    EXPECT_FALSE(ke::Physics::Internal_Raycast(V3(0, 0, 0), V3(0, 1, 0), hit, kInf, -1));
    EXPECT_EQ(hit.GetCollider(), nullptr);
    EXPECT_EQ(hit.GetRigidbody(), nullptr);

    // Every hit along the ray, never null.
    const struct
    {
        // Three boxes lie on the ray: mask -1 finds them all, -5 leaves out C, and 0 finds none.
        // The rays without a usable direction give an empty array.
        ke::Vector3 direction;
        int32_t mask;
        int32_t count;
    } all[] = {{V3(1, 0, 0), -1, 3},
               {V3(1, 0, 0), -5, 2},
               {V3(1, 0, 0), 0, 0},
               {V3(0, 0, 0), -1, 0},
               {V3(kNaN, 0, 0), -1, 0}};
    for (const auto& row : all)
    {
        vantor::ArrayOf<ke::RaycastHit>* hits =
            ke::Physics::RaycastAll(V3(0, 0, 0), row.direction, kInf, row.mask);
        // Callers loop over the result without testing it, so no hits has to mean an array of
        // length 0.
        ASSERT_NE(hits, nullptr);
        EXPECT_EQ(hits->Count(), row.count) << row.mask;
        for (int32_t i = 0; i < hits->Count(); ++i)
            EXPECT_NE((*hits)[i].GetCollider(), nullptr);
    }
    // A length of 7 reaches the near faces at 2.5 and 5.5 but not C's at 8.5, so two hits are
    // expected although the mask takes in every layer.
    vantor::ArrayOf<ke::RaycastHit>* viaRay =
        ke::Physics::RaycastAll(ke::Ray::Make(V3(0, 0, 0), V3(1, 0, 0)), 7.0f, -1);
    ASSERT_NE(viaRay, nullptr);
    ASSERT_EQ(viaRay->Count(), 2);
    std::vector<vantor::Object*> found = {(*viaRay)[0].GetCollider(), (*viaRay)[1].GetCollider()};
    // The hits are not assumed to come in order of distance. Sorting both lists by address
    // compares them as sets.
    std::sort(found.begin(), found.end());
    std::vector<vantor::Object*> expected = {W(&a), W(&b)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
}

// The hit's body comes through a child collider from its parent's body; once the collider is destroyed
// the hit answers none.
TEST_F(ManagedPhysicsTest, TheHitsBodyComesThroughAChildCollider)
{
    // The car has the body and no collider; the sphere is on the wheel below it. The ray along +z
    // meets the sphere, so the body can be found just by going up from the collider.
    GameObject& car = MakeObject("Car", Vector3f(0.0f, 0.0f, 5.0f));
    ::Rigidbody& body = Add<::Rigidbody>(car);
    body.SetIsKinematic(true);
    GameObject& wheel = MakeObject("Wheel", Vector3f(0.0f, 0.0f, 5.0f));
    wheel.GetTransform().SetParent(&car.GetTransform());
    ::SphereCollider& sphere = Add<::SphereCollider>(wheel);
    ke::RaycastHit hit{};
    ASSERT_TRUE(ke::Physics::Raycast(V3(0, 0, 0), V3(0, 0, 1), hit));
    EXPECT_EQ(hit.GetCollider(), W(&sphere));
    EXPECT_EQ(hit.GetRigidbody(), W(&body));
    EXPECT_EQ(hit.GetRigidbody()->klass, vantor::ClassOf<ke::Rigidbody>());
    ke::Object::DestroyImmediate(reinterpret_cast<ke::Object*>(W(&sphere)));
    // The hit stores no body of its own: it asks the collider at the time of the call. The same
    // record therefore answers null once the collider is destroyed, although the car's body is
    // still there.
    EXPECT_EQ(hit.GetRigidbody(), nullptr);
}

// Goes through the managed setters and reads each value back from the native object, and in places
// through the managed getter as well. The steps build on each other: the forces need gravity and
// drag turned off first, and the joint later connects to the same car.
TEST_F(ManagedPhysicsTest, MembersSetThroughTheWrappersReachTheEngine)
{
    GameObject& carObject = MakeObject("Car", Vector3f(0.0f, 5.0f, 0.0f));
    ::Rigidbody& car = Add<::Rigidbody>(carObject);
    Add<::BoxCollider>(carObject);
    auto* body = reinterpret_cast<ke::Rigidbody*>(W(&car));

    // AddForce: one fixed step later the velocity has changed by F/m·Δt (gravity and drag off).
    body->set_useGravity(false);
    EXPECT_FALSE(car.GetUseGravity());
    body->set_drag(0.0f);
    body->set_angularDrag(0.0f);
    body->set_mass(4.0f);
    EXPECT_EQ(car.GetMass(), 4.0f);
    // A force of 8 on a mass of 4 accelerates by 2, so after one step the velocity is 2 times the
    // step length. With a step of 0.02 that would be 0.04.
    body->AddForce(V3(8.0f, 0.0f, 0.0f));
    RunFrame();
    const float dt = GetTimeManager().GetFixedDeltaTime();
    EXPECT_NEAR(body->get_velocity().x, 8.0f / 4.0f * dt, 1e-5f);
    EXPECT_EQ(body->get_velocity().x, car.GetVelocity().x);
    // The force went through the centre of mass, so it must not have turned the body. This is the
    // base line for the next force.
    EXPECT_NEAR(Magnitude(car.GetAngularVelocity()), 0.0f, 1e-6f);
    // Off the centre of mass the same force also turns the body.
    const Vector3f centre = car.GetPosition();
    // Applied 0.5 above the centre: the torque is (0, 0.5, 0) x (8, 0, 0) = (0, 0, -4), so the
    // body turns about z. That is why z is the part compared below.
    body->AddForceAtPosition(V3(8.0f, 0.0f, 0.0f), V3(centre.x, centre.y + 0.5f, centre.z));
    RunFrame();
    EXPECT_GT(Magnitude(car.GetAngularVelocity()), 1e-3f);
    EXPECT_EQ(body->get_angularVelocity().z, car.GetAngularVelocity().z);

    body->set_velocity(V3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(car.GetVelocity(), Vector3f(1.0f, 2.0f, 3.0f));
    body->set_drag(0.25f);
    EXPECT_EQ(car.GetDrag(), 0.25f);
    body->set_angularDrag(0.5f);
    EXPECT_EQ(car.GetAngularDrag(), 0.5f);
    body->set_collisionDetectionMode(ke::CollisionDetectionMode::Continuous);
    // The managed enum value has to arrive as the engine's number for the mode.
    EXPECT_EQ(car.GetCollisionDetectionMode(), 1);
    body->set_centerOfMass(V3(0.0f, -0.5f, 0.0f));
    EXPECT_EQ(car.GetCenterOfMass(), Vector3f(0.0f, -0.5f, 0.0f));
    EXPECT_EQ(body->get_centerOfMass().y, -0.5f);
    body->set_position(V3(1.0f, 6.0f, 0.0f));
    // Read without a frame in between, so the new position has to be visible at once.
    EXPECT_EQ(car.GetPosition(), Vector3f(1.0f, 6.0f, 0.0f));
    EXPECT_EQ(body->get_position().y, 6.0f);
    // A quarter turn about y, given in radians; its quaternion has y and w at about 0.707 and the
    // rest at 0.
    const Quaternionf quarter = EulerToQuaternion(Vector3f(0.0f, 1.5707964f, 0.0f));
    body->MoveRotation(ke::Quaternion{quarter.x, quarter.y, quarter.z, quarter.w});
    const ke::Quaternion rotation = body->get_rotation();
    // A quaternion and its negative are the same rotation, so the signs are left out of the
    // comparison.
    EXPECT_NEAR(std::fabs(rotation.y), std::fabs(quarter.y), 1e-5f);
    EXPECT_NEAR(std::fabs(rotation.w), std::fabs(quarter.w), 1e-5f);
    body->set_maxAngularVelocity(50.0f);
    body->set_isKinematic(true);
    EXPECT_TRUE(car.GetIsKinematic());
    // A kinematic body ignores forces.
    body->set_velocity(V3(0.0f, 0.0f, 0.0f));
    body->AddForce(V3(100.0f, 0.0f, 0.0f));
    RunFrame();
    // The velocity was set to zero before the force, so anything but zero here would come from the
    // force of 100.
    EXPECT_EQ(car.GetVelocity().x, 0.0f);

    // The spring joint: connected and detached, its settings in the live joint.
    GameObject& wheelObject = MakeObject("Wheel", Vector3f(0.0f, 4.0f, 0.0f));
    ::Rigidbody& wheel = Add<::Rigidbody>(wheelObject);
    Kavra::SpringJoint& spring = Add<Kavra::SpringJoint>(wheelObject);
    auto* joint = reinterpret_cast<ke::SpringJoint*>(W(&spring));
    joint->set_connectedBody(reinterpret_cast<ke::Rigidbody*>(W(&car)));
    EXPECT_EQ(spring.GetConnectedBody(), PPtr<::Rigidbody>(&car));
    // Has to stop the test if there is no live joint, since its settings are read through this
    // pointer.
    ASSERT_NE(spring.GetKitJoint(), nullptr);
    joint->set_spring(30000.0f);
    joint->set_damper(1500.0f);
    joint->set_minDistance(0.1f);
    joint->set_maxDistance(0.05f);
    // Read from the joint in the physics kit, not from the component, so it shows that the setters
    // reached the running simulation.
    const auto& desc = spring.GetKitJoint()->IsDistanceJoint()->GetDesc();
    EXPECT_EQ(desc.spring.spring, 30000.0f);
    EXPECT_EQ(desc.spring.damper, 1500.0f);
    // The limits were given the wrong way round, a minimum of 0.1 and a maximum of 0.05. The live
    // joint gets them in order: 0.05 becomes its minimum and 0.1 its maximum.
    EXPECT_EQ(desc.minDistance, 0.05f);
    EXPECT_EQ(desc.maxDistance, 0.1f);
    joint->set_connectedBody(nullptr);
    EXPECT_TRUE(spring.GetConnectedBody().IsNull());
    (void)wheel;

    // Colliders.
    ::BoxCollider& box = *carObject.QueryComponent<::BoxCollider>();
    auto* collider = reinterpret_cast<ke::BoxCollider*>(W(&box));
    EXPECT_EQ(collider->get_attachedRigidbody(), W(&car));
    EXPECT_TRUE(collider->get_enabled());
    collider->set_enabled(false);
    EXPECT_FALSE(box.GetEnabled());
    EXPECT_FALSE(collider->get_enabled());
    // Turned on again so the remaining members are set on an enabled collider.
    collider->set_enabled(true);
    collider->set_isTrigger(true);
    EXPECT_TRUE(box.GetIsTrigger());
    collider->set_center(V3(0.0f, 0.25f, 0.0f));
    EXPECT_EQ(box.GetCenter(), Vector3f(0.0f, 0.25f, 0.0f));
    EXPECT_EQ(collider->get_center().y, 0.25f);
    collider->set_size(V3(2.0f, 1.0f, 4.0f));
    EXPECT_EQ(box.GetSize(), Vector3f(2.0f, 1.0f, 4.0f));
    EXPECT_EQ(collider->get_size().z, 4.0f);
    // An object made by class ID gets its defaults from Reset and is then finished with
    // OnAfterLoad, in that order, before it is used.
    auto* material = static_cast<PhysicMaterial*>(
        ::Object::CreateByClassID(ClassID::PhysicMaterial, 0, kMemBaseObject, kCreateObjectDefault));
    material->Reset();
    material->OnAfterLoad(0);
    collider->set_material(reinterpret_cast<ke::PhysicMaterial*>(W(material)));
    EXPECT_EQ(box.GetMaterial(), PPtr<PhysicMaterial>(material));
    // Clears the material that was set through set_material, so both properties have to write the
    // same reference.
    collider->set_sharedMaterial(nullptr);
    EXPECT_TRUE(box.GetMaterial().IsNull());
    // A destroyed material is stored by its (dead) instance ID and resolves to none.
    auto* materialWrapper = reinterpret_cast<ke::PhysicMaterial*>(W(material));
    // Taken before the material is destroyed, because the native object cannot be asked
    // afterwards.
    const int materialID = material->GetInstanceID();
    ke::Object::DestroyImmediate(materialWrapper);
    collider->set_material(materialWrapper);
    // Either way of storing a dead material is accepted, as 0 or as its old ID. What counts is the
    // next check: looking it up gives no object.
    EXPECT_EQ(box.GetMaterialInstanceID() == 0 || box.GetMaterialInstanceID() == materialID, true);
    EXPECT_EQ(box.GetMaterial().Get(), nullptr);

    GameObject& ballObject = MakeObject("Ball", Vector3f(10.0f, 0.0f, 0.0f));
    ::SphereCollider& sphere = Add<::SphereCollider>(ballObject);
    auto* ball = reinterpret_cast<ke::SphereCollider*>(W(&sphere));
    ball->set_radius(0.75f);
    EXPECT_EQ(sphere.GetRadius(), 0.75f);
    EXPECT_EQ(ball->get_radius(), 0.75f);
    // The ball was given no body and has no parent with one, so the answer is null and not an
    // exception.
    EXPECT_EQ(ball->get_attachedRigidbody(), nullptr);

    // The typed component getters.
    auto* carWrapper = reinterpret_cast<ke::GameObject*>(W(&carObject));
    // The getters look for the component on the same game object: the box finds the car's body as
    // its neighbour, and the body finds the box.
    EXPECT_EQ(carWrapper->get_collider(), W(&box));
    EXPECT_EQ(reinterpret_cast<ke::Component*>(W(&box))->get_rigidbody(), W(&car));
    EXPECT_EQ(reinterpret_cast<ke::Component*>(W(&car))->get_collider(), W(&box));
}

// A null or destroyed receiver raises System.NullReferenceException and changes nothing; the mesh and
// terrain colliders have no engine class yet, so their calls raise for every receiver.
TEST_F(ManagedPhysicsTest, MembersOfADestroyedReceiverRaiseAndChangeNothing)
{
    GameObject& object = MakeObject("Gone", Vector3f(0.0f, 0.0f, 0.0f));
    ::Rigidbody& rigidbody = Add<::Rigidbody>(object);
    ::BoxCollider& boxCollider = Add<::BoxCollider>(object);
    ::SphereCollider& sphereCollider = Add<::SphereCollider>(MakeObject("Ball", Vector3f(5.0f, 0.0f, 0.0f)));
    Kavra::SpringJoint& springJoint = Add<Kavra::SpringJoint>(object);
    // The wrappers are fetched while the native objects still exist. They stay behind as the dead
    // receivers the rows call on.
    auto* body = reinterpret_cast<ke::Rigidbody*>(W(&rigidbody));
    auto* box = reinterpret_cast<ke::BoxCollider*>(W(&boxCollider));
    auto* sphere = reinterpret_cast<ke::SphereCollider*>(W(&sphereCollider));
    auto* spring = reinterpret_cast<ke::SpringJoint*>(W(&springJoint));
    DestroyGameObjectHierarchy(object);
    // The sphere is on a game object of its own, so destroying "Gone" did not touch it. Its object
    // stays and is cleaned up by TearDown.
    ke::Object::DestroyImmediate(reinterpret_cast<ke::Object*>(sphere));
    // Each call is wrapped in a function so that it can be run inside Catch one by one. The mesh
    // and terrain rows use the destroyed box's wrapper as their receiver, and the null row goes
    // through Ref, which raises on a null pointer.
    const struct
    {
        const char* name;
        std::function<void()> call;
    } rows[] = {
        {"velocity", [&] { body->set_velocity(V3(1, 0, 0)); }},
        {"get velocity", [&] { body->get_velocity(); }},
        {"AddForce", [&] { body->AddForce(V3(1, 0, 0)); }},
        {"AddForceAtPosition", [&] { body->AddForceAtPosition(V3(1, 0, 0), V3(0, 0, 0)); }},
        {"mass", [&] { body->set_mass(2.0f); }},
        {"isKinematic", [&] { body->set_isKinematic(true); }},
        {"MoveRotation",
         [&] {
             body->MoveRotation(ke::Quaternion{0, 0, 0, 1});
         }},
        {"connectedBody", [&] { spring->set_connectedBody(nullptr); }},
        {"spring", [&] { spring->set_spring(1.0f); }},
        {"enabled", [&] { box->get_enabled(); }},
        {"attachedRigidbody", [&] { box->get_attachedRigidbody(); }},
        {"material", [&] { box->set_material(nullptr); }},
        {"size", [&] { box->set_size(V3(1, 1, 1)); }},
        {"radius", [&] { sphere->set_radius(1.0f); }},
        {"null receiver", [] { vantor::Ref<ke::Collider>(nullptr)->set_isTrigger(true); }},
        {"mesh collider",
         [&] { reinterpret_cast<ke::MeshCollider*>(box)->set_smoothSphereCollisions(true); }},
        {"terrain collider", [&] { reinterpret_cast<ke::TerrainCollider*>(box)->set_terrainData(nullptr); }},
    };
    // Catch runs the call and answers the class name of what it raised, so a call that quietly
    // does nothing fails its row as well.
    for (const auto& row : rows)
        EXPECT_EQ(Catch(row.call).className, "NullReferenceException") << row.name;

    // A Collision whose references are both null raises in the members that fall back to the collider.
    auto* empty = vantor::New<ke::Collision>();
    ASSERT_NE(empty, nullptr);
    // Without a body the members turn to the collider. Here that is null too, so they have to
    // raise instead of answering null.
    EXPECT_EQ(Catch([&] { empty->GetTransform(); }).className, "NullReferenceException");
    EXPECT_EQ(Catch([&] { empty->GetGameObject(); }).className, "NullReferenceException");
}

// The track's mesh collider through the managed classes: the triangle index the car reads, the hit's
// barycentric coordinates, the typed collider, smoothing set through the wrapper, a destroyed receiver.
class ManagedMeshColliderTest : public ManagedPhysicsTest
{
protected:
    void RegisterMoreClasses() override
    {
        // The base goes first because it empties the module list and registers the physics
        // classes; the graphics classes are added for Mesh.
        ManagedPhysicsTest::RegisterMoreClasses();
        RegisterGraphicsClasses();
    }

    // 2 x 2 unit cells in the y = 0 plane from the origin towards +x and +z, triangles (a, c, b) and
    // (b, c, d) per cell.
    static Mesh& NewGrid()
    {
        auto* mesh = static_cast<Mesh*>(
            ::Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        mesh->OnAfterLoad(4);
        std::vector<Vector3f> positions;
        // The nine vertices are written row by row along x, so the one at (x, z) has index z * 3 +
        // x. The triangles below rely on this order.
        for (int z = 0; z <= 2; ++z)
            for (int x = 0; x <= 2; ++x)
                positions.emplace_back(float(x), 0.0f, float(z));
        mesh->SetVertices(positions.data(), positions.size());
        std::vector<uint32_t> indices;
        for (uint32_t z = 0; z < 2; ++z)
            for (uint32_t x = 0; x < 2; ++x)
            {
                // For the cell at x = 1, z = 0 this gives a = 1, b = 2, c = 4, d = 5. Each cell
                // adds two triangles, so its first one has the index 2 * (z * 2 + x).
                const uint32_t a = z * 3 + x, b = a + 1, c = a + 3, d = c + 1;
                // In this order the corners of both triangles give a normal along +y, towards the
                // rays the tests cast from above.
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
        mesh->SetTriangles(indices.data(), uint32_t(indices.size()), 0);
        return *mesh;
    }
};

TEST_F(ManagedMeshColliderTest, RaysFindTheTrianglesOfATrackMesh)
{
    Mesh& mesh = NewGrid();
    GameObject& track = MakeObject("Track", Vector3f(0.0f, 0.0f, 0.0f));
    ::MeshCollider& collider = Add<::MeshCollider>(track);
    collider.SetSharedMesh(&mesh);
    // Without a shape from the mesh the rays below would all miss, so the test stops here.
    ASSERT_NE(collider.GetShape(), nullptr);
    auto* wrapper = reinterpret_cast<ke::GameObject*>(W(&track))->get_collider();
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(reinterpret_cast<vantor::Object*>(wrapper)->klass, vantor::ClassOf<ke::MeshCollider>());

    // The first triangle covers the half of the cell next to its corner a, and the second the half
    // next to d. So (0.25, 0.25) gives 0 and (0.75, 0.75) gives 1. The point (0.25, 1.25) is in
    // the cell x = 0, z = 1, whose first triangle is 2 * (1 * 2 + 0) = 4, and (1.75, 1.75) is the
    // second one of the last cell, 2 * 3 + 1 = 7.
    const struct
    {
        float x, z;
        int32_t triangle;
    } rows[] = {{0.25f, 0.25f, 0}, {0.75f, 0.75f, 1}, {1.25f, 0.25f, 2}, {0.25f, 1.25f, 4}, {1.75f, 1.75f, 7}};
    for (const auto& row : rows)
    {
        ke::RaycastHit hit{};
        ASSERT_TRUE(ke::Physics::Raycast(V3(row.x, 3.0f, row.z), V3(0, -1, 0), hit)) << row.triangle;
        EXPECT_EQ(hit.GetTriangleIndex(), row.triangle);
        EXPECT_EQ(hit.GetCollider(), W(&collider));
        EXPECT_EQ(hit.GetRigidbody(), nullptr);
        // The ray starts at y = 3 and the mesh lies in the plane y = 0.
        EXPECT_NEAR(hit.GetDistance(), 3.0f, 1e-5f);
        ::RaycastHit native;
        ASSERT_TRUE(RaycastClosest(Ray(Vector3f(row.x, 3.0f, row.z), Vector3f(0, -1, 0)), native, ~0u, INFINITY));
        // The managed record passes on the engine's coordinates unchanged, hence the exact
        // comparison.
        EXPECT_EQ(hit.m_UV.x, native.u);
        EXPECT_EQ(hit.m_UV.y, native.v);
    }
    // Every hit along a ray through two stacked tracks, one of them scaled (its own cooked mesh).
    GameObject& upper = MakeObject("Upper", Vector3f(0.0f, 1.0f, 0.0f));
    upper.GetTransform().SetLocalScale(Vector3f(2.0f, 1.0f, 2.0f));
    ::MeshCollider& scaled = Add<::MeshCollider>(upper);
    scaled.SetSharedMesh(&mesh);
    // The scale is part of this collider's own cooked mesh, so it cannot share the one made for
    // the unscaled track.
    ASSERT_FALSE(scaled.UsesSharedKitMesh());
    // The unscaled track ends at x = 2, while the scaled one reaches 2 * 2 = 4, so a ray at x =
    // 3.5 meets just the upper one. Divided by the scale, the point is x = 1.75, z = 0.25 in the
    // mesh.
    vantor::ArrayOf<ke::RaycastHit>* hits = ke::Physics::RaycastAll(V3(3.5f, 5.0f, 0.5f), V3(0, -1, 0), INFINITY, -1);
    ASSERT_NE(hits, nullptr);
    ASSERT_EQ(hits->Count(), 1) << "only the scaled track reaches x = 3.5";
    EXPECT_EQ((*hits)[0].GetCollider(), W(&scaled));
    EXPECT_EQ((*hits)[0].GetTriangleIndex(), 2) << "cell (1, 0) of the mesh, scaled";
}

TEST_F(ManagedMeshColliderTest, SmoothSphereCollisionsThroughTheWrapper)
{
    Mesh& mesh = NewGrid();
    ::MeshCollider& collider = Add<::MeshCollider>(MakeObject("Track", Vector3f(0.0f, 0.0f, 0.0f)));
    collider.SetSharedMesh(&mesh);
    auto* wrapper = reinterpret_cast<ke::MeshCollider*>(W(&collider));
    wrapper->set_smoothSphereCollisions(true);
    EXPECT_TRUE(collider.GetSmoothSphereCollisions());
    // The flag is looked up in the live shape next, so there has to be one.
    ASSERT_NE(collider.GetShape(), nullptr);
    // The whole flag word is compared, so a further flag set by accident fails too; the same goes
    // for the 0 after smoothing is turned off.
    EXPECT_EQ(collider.GetShape()->IsTriangleMesh()->GetMeshFlags(),
              uint32_t(PhysicsKit::kMeshSmoothSphereCollisions));
    wrapper->set_smoothSphereCollisions(false);
    EXPECT_EQ(collider.GetShape()->IsTriangleMesh()->GetMeshFlags(), 0u);
    // A destroyed receiver raises and the mesh keeps no user.
    ke::Object::DestroyImmediate(reinterpret_cast<ke::Object*>(wrapper));
    EXPECT_EQ(Catch([&] { wrapper->set_smoothSphereCollisions(true); }).className, "NullReferenceException");
    // The collider was listed with the mesh as a user. Destroying it has to take it off that list,
    // and the refused call must not put it back.
    EXPECT_TRUE(mesh.GetObjectUsers().empty());
}
} // namespace
} // namespace physics3dapitest
