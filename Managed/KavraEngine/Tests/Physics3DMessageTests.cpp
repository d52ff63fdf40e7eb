// Scripts receiving the 3D physics messages from the real physics module through the player loop: a box
// with a body landing on a static box, and a box falling through a trigger. The Collision each side's
// script gets is read back field by field and checked against the bodies and the scene.

#include <cmath>
#include <string>
#include <vector>

#include "Managed/KavraEngine/Tests/EngineTestSupport.h"
#include "Managed/KavraEngine/Tests/Physics3DTestImage.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/DelayedCalls/DelayedCallManager.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/Foundation/Tags/TagManager.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Physics/BoxCollider.h"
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
vantor::Object* W(::Object* object)
{
    return reinterpret_cast<vantor::Object*>(ScriptingWrapperForObject(object));
}

class ManagedPhysicsMessageTest : public enginetest::EngineTest
{
protected:
    void RegisterMoreClasses() override
    {
        RegisterClassCallbacksOf<TimeManager>();
        ResetEngineModules();
        RegisterPhysicsModule();
        RegisterAllModuleClasses();
    }

    void SetUp() override
    {
        EngineTest::SetUp();
        GameObject::CreateMessageHandlerTable();
        RunClassInitializeCallbacks();
        RunClassPostInitializeCallbacks();
        GameObject::InitializeMessageHandlers();
        ResetDefaultTagsAndLayers();
        {
            // The images hold only some of the classes the start looks up; it reports the others.
            ScopedLogCapture startReports;
            ScriptManager* manager = GetScriptManagerPtr();
            manager->SetAssemblyNames({"KavraEngine.dll", "Physics3DTest.dll"});
            manager->OnAfterLoad(0);
        }
        // The start found the test image's Collision and ContactPoint in the slots the module reads.
        ASSERT_EQ(static_cast<const void*>(GetCommonScriptingClasses().collision),
                  static_cast<const void*>(vantor::ClassOf<CollisionStandIn>()));
        ASSERT_EQ(static_cast<const void*>(GetCommonScriptingClasses().contactPoint),
                  static_cast<const void*>(vantor::ClassOf<ContactPointStandIn>()));
        InstallComponentScriptingHooks();
        SetManagerPtrInContext(ManagerContext::kTimeManager, CreateManagerFromCode(ClassID::TimeManager));
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager,
                               CreateManagerFromCode(ClassID::DelayedCallManager));
        SetManagerPtrInContext(ManagerContext::kPhysicsManager,
                               CreateManagerFromCode(ClassID::PhysicsManager));
        SetPlayerScriptingServices(&GetScriptingPlayerServices());
        ReceivedMessages().clear();
        ASSERT_NE(GetPhysicsManager(), nullptr);
        ASSERT_NE(GetIPhysics(), nullptr);
        // The first two frames after a reset do not follow the clock.
        RunFrame();
        RunFrame();
    }

    void TearDown() override
    {
        std::vector<::Object*> gameObjects;
        ::Object::FindAllDerivedObjects(ClassID::GameObject, &gameObjects, false);
        std::vector<int> roots;
        for (::Object* object : gameObjects)
        {
            ::Transform* transform = static_cast<::GameObject*>(object)->GetTransformPtr();
            if (transform == nullptr || transform->GetParent() == nullptr)
                roots.push_back(object->GetInstanceID());
        }
        for (int id : roots)
            if (auto* root = ObjectDynamicCast<::GameObject>(::Object::LookupInstanceID(id)))
                DestroyGameObjectHierarchy(*root);
        GetDelayedCallManager().ClearAll();
        ReceivedMessages().clear();
        SetPlayerScriptingServices(nullptr);
        SetComponentScriptingHooks(nullptr);
        EngineTest::TearDown();
        ResetEngineModules();
    }

    static GameObject& MakeObject(const char* name, const Vector3f& position)
    {
        GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", nullptr);
        gameObject->GetTransform().SetPosition(position);
        return *gameObject;
    }
    template <class T> static T& Add(GameObject& gameObject)
    {
        EngineString error;
        ::Component* component = AddComponent(gameObject, T::kClassID, nullptr, &error);
        EXPECT_NE(component, nullptr) << error.c_str();
        return *static_cast<T*>(component);
    }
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
    static ScriptBehaviour* AddScript(GameObject& target)
    {
        ScriptingClassPtr klass = FindScriptingClass("Physics3DTest.dll", "Game", "CollisionRecorder");
        if (FindScriptForClass(klass) == nullptr)
            CreateScriptAssetForClass(klass)->SetName("CollisionRecorder");
        EngineString error;
        auto* behaviour = static_cast<ScriptBehaviour*>(
            AddComponent(target, ClassID::ScriptBehaviour, ToScripting(klass), &error));
        EXPECT_NE(behaviour, nullptr) << error.c_str();
        return behaviour;
    }

    // One frame of the player loop, one fixed step long.
    void RunFrame()
    {
        clock.AdvanceSeconds(double(GetTimeManager().GetFixedDeltaTime()));
        ASSERT_TRUE(PlayerLoop());
    }

    // Frames until the predicate holds (at most 200); false when it never did. `beforeFrame` runs before
    // each frame.
    template <class Predicate, class Before> bool RunUntil(Predicate done, Before beforeFrame)
    {
        for (int i = 0; i < 200; ++i)
        {
            if (done())
                return true;
            beforeFrame();
            RunFrame();
        }
        return done();
    }
    template <class Predicate> bool RunUntil(Predicate done)
    {
        return RunUntil(done, [] {});
    }

    static std::vector<Received> Of(const std::string& message, const std::string& receiver)
    {
        std::vector<Received> found;
        for (const Received& received : ReceivedMessages())
            if (received.message == message && received.receiver == receiver)
                found.push_back(received);
        return found;
    }

    ManualMonotonicClock clock;
};

TEST_F(ManagedPhysicsMessageTest, ABoxLandingOnTheGroundGetsACollisionOfTheGroundAndTheGroundOneOfTheBox)
{
    ::BoxCollider& ground =
        MakeBox("Ground", Vector3f(0.0f, 0.0f, 0.0f), Vector3f(10.0f, 1.0f, 10.0f), false);
    ::BoxCollider& box = MakeBox("Box", Vector3f(0.0f, 1.6f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f), true);
    ::Rigidbody* body = box.GetGameObject().QueryComponent<::Rigidbody>();
    ASSERT_NE(body, nullptr);
    AddScript(ground.GetGameObject());
    AddScript(box.GetGameObject());

    // The body's velocity as the step that meets the ground starts: the kit's pre-step snapshot.
    Vector3f velocityBefore;
    ASSERT_TRUE(
        RunUntil([] { return !ReceivedMessages().empty(); }, [&] { velocityBefore = body->GetVelocity(); }));
    ASSERT_LT(velocityBefore.y, -2.0f);

    // One enter each in the same report; the first touch is also a stay, sent after both enters in the
    // same side order (the kit's pair order decides which side is first).
    std::vector<std::string> order;
    for (const Received& received : ReceivedMessages())
        order.push_back(received.receiver + ":" + received.message);
    const std::vector<std::string> groundFirst = {"Ground:OnCollisionEnter", "Box:OnCollisionEnter",
                                                  "Ground:OnCollisionStay", "Box:OnCollisionStay"};
    const std::vector<std::string> boxFirst = {"Box:OnCollisionEnter", "Ground:OnCollisionEnter",
                                               "Box:OnCollisionStay", "Ground:OnCollisionStay"};
    EXPECT_TRUE(order == groundFirst || order == boxFirst) << ::testing::PrintToString(order);
    const std::vector<Received> onBox = Of("OnCollisionEnter", "Box");
    const std::vector<Received> onGround = Of("OnCollisionEnter", "Ground");
    ASSERT_EQ(onBox.size(), 1u);
    ASSERT_EQ(onGround.size(), 1u);

    // The box's view: the ground's collider and no body (the ground has none); contacts on the ground's
    // top face between the box's and the ground's colliders, with a vertical normal.
    const Received& boxSide = onBox[0];
    EXPECT_EQ(boxSide.argumentClass, vantor::ClassOf<CollisionStandIn>());
    EXPECT_EQ(boxSide.collider, W(&ground));
    EXPECT_EQ(boxSide.collider->klass, vantor::ClassOf<BoxColliderStandIn>());
    EXPECT_EQ(boxSide.rigidbody, nullptr);
    ASSERT_FALSE(boxSide.contactsNull);
    ASSERT_GE(boxSide.contacts.size(), 1u);
    for (const ReceivedContact& contact : boxSide.contacts)
    {
        EXPECT_EQ(contact.thisCollider, W(&box));
        EXPECT_EQ(contact.otherCollider, W(&ground));
        // The normal points away from the other collider: up, out of the ground's top face.
        EXPECT_NEAR(contact.normal.y, 1.0f, 1e-4f);
        EXPECT_NEAR(contact.normal.x, 0.0f, 1e-4f);
        EXPECT_NEAR(contact.normal.z, 0.0f, 1e-4f);
        EXPECT_NEAR(contact.point.y, 0.5f, 0.05f);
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
    EXPECT_EQ(groundSide.argumentClass, vantor::ClassOf<CollisionStandIn>());
    EXPECT_EQ(groundSide.rigidbody, W(body));
    EXPECT_EQ(groundSide.rigidbody->klass, vantor::ClassOf<RigidbodyStandIn>());
    EXPECT_EQ(groundSide.collider, W(&box));
    ASSERT_EQ(groundSide.contacts.size(), boxSide.contacts.size());
    for (size_t i = 0; i < groundSide.contacts.size(); ++i)
    {
        EXPECT_EQ(groundSide.contacts[i].thisCollider, W(&ground));
        EXPECT_EQ(groundSide.contacts[i].otherCollider, W(&box));
        EXPECT_EQ(groundSide.contacts[i].point, boxSide.contacts[i].point);
        EXPECT_EQ(groundSide.contacts[i].normal, -boxSide.contacts[i].normal);
    }
    EXPECT_EQ(groundSide.relativeVelocity, -boxSide.relativeVelocity);

    // Resting there: a stay each step, to both.
    ReceivedMessages().clear();
    RunFrame();
    RunFrame();
    const std::vector<Received> stays = Of("OnCollisionStay", "Box");
    ASSERT_GE(stays.size(), 1u);
    EXPECT_EQ(stays[0].collider, W(&ground));
    EXPECT_GE(Of("OnCollisionStay", "Ground").size(), 1u);
    EXPECT_TRUE(Of("OnCollisionEnter", "Box").empty());

    // Lifted clear: one exit each, carrying the other side's objects.
    ReceivedMessages().clear();
    body->SetIsKinematic(true);
    body->GetGameObject().GetTransform().SetPosition(Vector3f(0.0f, 5.0f, 0.0f));
    ASSERT_TRUE(RunUntil([] { return !Of("OnCollisionExit", "Box").empty(); }));
    const std::vector<Received> boxExits = Of("OnCollisionExit", "Box");
    const std::vector<Received> groundExits = Of("OnCollisionExit", "Ground");
    ASSERT_EQ(boxExits.size(), 1u);
    ASSERT_EQ(groundExits.size(), 1u);
    EXPECT_EQ(boxExits[0].collider, W(&ground));
    EXPECT_EQ(groundExits[0].collider, W(&box));
    EXPECT_EQ(groundExits[0].rigidbody, W(body));
}

TEST_F(ManagedPhysicsMessageTest, ABoxFallingThroughATriggerEntersAndLeavesIt)
{
    ::BoxCollider& gate = MakeBox("Gate", Vector3f(0.0f, 0.0f, 0.0f), Vector3f(2.0f, 0.2f, 2.0f), false);
    gate.SetIsTrigger(true);
    ::BoxCollider& box = MakeBox("Box", Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f), true);
    AddScript(gate.GetGameObject());
    AddScript(box.GetGameObject());
    ASSERT_TRUE(RunUntil([] { return !Of("OnTriggerExit", "Box").empty(); }));

    // Each side gets the other's collider, as the wrapper of its own managed class; no collision messages.
    const std::vector<Received> boxEnters = Of("OnTriggerEnter", "Box");
    const std::vector<Received> gateEnters = Of("OnTriggerEnter", "Gate");
    ASSERT_EQ(boxEnters.size(), 1u);
    ASSERT_EQ(gateEnters.size(), 1u);
    EXPECT_EQ(boxEnters[0].collider, W(&gate));
    EXPECT_EQ(boxEnters[0].argumentClass, vantor::ClassOf<BoxColliderStandIn>());
    EXPECT_EQ(gateEnters[0].collider, W(&box));
    const std::vector<Received> gateExits = Of("OnTriggerExit", "Gate");
    ASSERT_EQ(gateExits.size(), 1u);
    EXPECT_EQ(gateExits[0].collider, W(&box));
    EXPECT_EQ(Of("OnTriggerExit", "Box")[0].collider, W(&gate));
    for (const Received& received : ReceivedMessages())
        EXPECT_EQ(received.message.find("OnCollision"), std::string::npos) << received.message;
}
} // namespace
} // namespace physics3dapitest
