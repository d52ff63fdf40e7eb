// The managed objects the 3D physics hands to scripts, over the script runtime: the Collision of a
// collision record seen from either side, and the ControllerColliderHit of a character controller's
// move. The managed classes are declared here with the layout the physics module writes.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>

#include "Managed/KavraEngine/Objects/Component.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/Tests/PhysicsEngineStart.h"
#include "Runtime/Scripting/Bindings/Tests/BindingsTestRuntime.h"
#include "Runtime/Scripting/RegisterScriptingClasses.h"
#include "Runtime/Scripting/ScriptManager.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"

namespace physicsscripttest
{
// Stand-ins of the managed classes: same names, bases and layout as the managed API's.
struct RigidbodyStandIn : kavraengine::Component
{
    VANTOR_DECLARE_CLASS(RigidbodyStandIn);
};
struct ColliderStandIn : kavraengine::Component
{
    VANTOR_DECLARE_CLASS(ColliderStandIn);
};
struct BoxColliderStandIn : ColliderStandIn
{
    VANTOR_DECLARE_CLASS(BoxColliderStandIn);
};
struct CharacterControllerStandIn : ColliderStandIn
{
    VANTOR_DECLARE_CLASS(CharacterControllerStandIn);
};
struct JointStandIn : kavraengine::Component
{
    VANTOR_DECLARE_CLASS(JointStandIn);
};
struct SpringJointStandIn : JointStandIn
{
    VANTOR_DECLARE_CLASS(SpringJointStandIn);
};
struct SphereColliderStandIn : ColliderStandIn
{
    VANTOR_DECLARE_CLASS(SphereColliderStandIn);
};
struct MeshColliderStandIn : ColliderStandIn
{
    VANTOR_DECLARE_CLASS(MeshColliderStandIn);
};
struct TerrainColliderStandIn : ColliderStandIn
{
    VANTOR_DECLARE_CLASS(TerrainColliderStandIn);
};
struct PhysicMaterialStandIn : kavraengine::Object
{
    VANTOR_DECLARE_CLASS(PhysicMaterialStandIn);
};
struct ContactPointStandIn
{
    VANTOR_DECLARE_CLASS(ContactPointStandIn);
    float pointX, pointY, pointZ;
    float normalX, normalY, normalZ;
    vantor::Ref<ColliderStandIn> thisCollider;
    vantor::Ref<ColliderStandIn> otherCollider;
};
static_assert(sizeof(ContactPointStandIn) == 40 && offsetof(ContactPointStandIn, thisCollider) == 24);
struct CollisionStandIn : vantor::Object
{
    VANTOR_DECLARE_CLASS(CollisionStandIn);
    float relativeVelocityX, relativeVelocityY, relativeVelocityZ;
    vantor::Ref<RigidbodyStandIn> rigidbody;
    vantor::Ref<ColliderStandIn> collider;
    vantor::Ref<vantor::ManagedArray> contacts;
};
struct RaycastHitStandIn
{
    VANTOR_DECLARE_CLASS(RaycastHitStandIn);
    float pointX, pointY, pointZ;
    float normalX, normalY, normalZ;
    uint32_t faceID;
    float distance;
    float u, v;
    vantor::Ref<ColliderStandIn> collider;
};
static_assert(sizeof(RaycastHitStandIn) == 48 && offsetof(RaycastHitStandIn, collider) == 40);
struct ControllerColliderHitStandIn : vantor::Object
{
    VANTOR_DECLARE_CLASS(ControllerColliderHitStandIn);
    vantor::Ref<CharacterControllerStandIn> controller;
    vantor::Ref<ColliderStandIn> collider;
    float pointX, pointY, pointZ;
    float normalX, normalY, normalZ;
    float moveDirectionX, moveDirectionY, moveDirectionZ;
    float moveLength;
    int32_t push;
};

VANTOR_CLASS_BEGIN(RigidbodyStandIn, "KavraEngine", "Rigidbody", kavraengine::Component,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(ColliderStandIn, "KavraEngine", "Collider", kavraengine::Component, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(BoxColliderStandIn, "KavraEngine", "BoxCollider", ColliderStandIn,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(CharacterControllerStandIn, "KavraEngine", "CharacterController", ColliderStandIn,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(JointStandIn, "KavraEngine", "Joint", kavraengine::Component, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(SpringJointStandIn, "KavraEngine", "SpringJoint", JointStandIn,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(SphereColliderStandIn, "KavraEngine", "SphereCollider", ColliderStandIn,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(MeshColliderStandIn, "KavraEngine", "MeshCollider", ColliderStandIn,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(TerrainColliderStandIn, "KavraEngine", "TerrainCollider", ColliderStandIn,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(PhysicMaterialStandIn, "KavraEngine", "PhysicMaterial", kavraengine::Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(ContactPointStandIn, "KavraEngine", "ContactPoint", vantor::ValueType,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(pointX, vantor::kFieldPrivate)
VANTOR_FIELD(pointY, vantor::kFieldPrivate)
VANTOR_FIELD(pointZ, vantor::kFieldPrivate)
VANTOR_FIELD(normalX, vantor::kFieldPrivate)
VANTOR_FIELD(normalY, vantor::kFieldPrivate)
VANTOR_FIELD(normalZ, vantor::kFieldPrivate)
VANTOR_FIELD(thisCollider, vantor::kFieldPrivate)
VANTOR_FIELD(otherCollider, vantor::kFieldPrivate)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(CollisionStandIn, "KavraEngine", "Collision", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(relativeVelocityX, vantor::kFieldPrivate)
VANTOR_FIELD(relativeVelocityY, vantor::kFieldPrivate)
VANTOR_FIELD(relativeVelocityZ, vantor::kFieldPrivate)
VANTOR_FIELD(rigidbody, vantor::kFieldPrivate)
VANTOR_FIELD(collider, vantor::kFieldPrivate)
VANTOR_FIELD(contacts, vantor::kFieldPrivate)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(RaycastHitStandIn, "KavraEngine", "RaycastHit", vantor::ValueType,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(pointX, vantor::kFieldPrivate)
VANTOR_FIELD(pointY, vantor::kFieldPrivate)
VANTOR_FIELD(pointZ, vantor::kFieldPrivate)
VANTOR_FIELD(normalX, vantor::kFieldPrivate)
VANTOR_FIELD(normalY, vantor::kFieldPrivate)
VANTOR_FIELD(normalZ, vantor::kFieldPrivate)
VANTOR_FIELD(faceID, vantor::kFieldPrivate)
VANTOR_FIELD(distance, vantor::kFieldPrivate)
VANTOR_FIELD(u, vantor::kFieldPrivate)
VANTOR_FIELD(v, vantor::kFieldPrivate)
VANTOR_FIELD(collider, vantor::kFieldPrivate)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(ControllerColliderHitStandIn, "KavraEngine", "ControllerColliderHit", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(controller, vantor::kFieldPrivate)
VANTOR_FIELD(collider, vantor::kFieldPrivate)
VANTOR_FIELD(pointX, vantor::kFieldPrivate)
VANTOR_FIELD(pointY, vantor::kFieldPrivate)
VANTOR_FIELD(pointZ, vantor::kFieldPrivate)
VANTOR_FIELD(normalX, vantor::kFieldPrivate)
VANTOR_FIELD(normalY, vantor::kFieldPrivate)
VANTOR_FIELD(normalZ, vantor::kFieldPrivate)
VANTOR_FIELD(moveDirectionX, vantor::kFieldPrivate)
VANTOR_FIELD(moveDirectionY, vantor::kFieldPrivate)
VANTOR_FIELD(moveDirectionZ, vantor::kFieldPrivate)
VANTOR_FIELD(moveLength, vantor::kFieldPrivate)
VANTOR_FIELD(push, vantor::kFieldPrivate)
VANTOR_CLASS_END()
} // namespace physicsscripttest

void RegisterPhysicsStandInImage()
{
    using namespace physicsscripttest;
    static const vantor::DescribeFn kClasses[] = {
        &RigidbodyStandIn::VantorDescribe,    &ColliderStandIn::VantorDescribe,
        &BoxColliderStandIn::VantorDescribe,  &CharacterControllerStandIn::VantorDescribe,
        &ContactPointStandIn::VantorDescribe, &CollisionStandIn::VantorDescribe,
        &ControllerColliderHitStandIn::VantorDescribe, &RaycastHitStandIn::VantorDescribe,
        &JointStandIn::VantorDescribe,        &SpringJointStandIn::VantorDescribe,
        &SphereColliderStandIn::VantorDescribe, &MeshColliderStandIn::VantorDescribe,
        &TerrainColliderStandIn::VantorDescribe, &PhysicMaterialStandIn::VantorDescribe};
    vantor::RegisterImage("PhysicsBindingsTest.dll", kClasses);
}

namespace physicsscripttest
{
namespace
{
// Keeps the managed hit of each "OnControllerColliderHit" it gets.
class HitKeeper : public ::Component
{
public:
    using Super = ::Component;
    static constexpr int kClassID = ClassID::Pipeline;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<HitKeeper>(); }
    static void InitializeClass()
    {
        GameObject::RegisterMessageHandler(
            kClassID, EngineMessages::kControllerColliderHit,
            [](Object* receiver, int, MessageData& data)
            {
                auto* keeper = static_cast<HitKeeper*>(receiver);
                auto* hit = reinterpret_cast<ControllerColliderHitStandIn*>(data.scriptingObject);
                keeper->hits.push_back(hit != nullptr ? *hit : ControllerColliderHitStandIn{});
                keeper->received.push_back(hit != nullptr);
            },
            kMessageParamControllerColliderHit);
    }
    HitKeeper(MemoryLabel label, ObjectCreateMode mode) : ::Component(label, mode) {}
    std::vector<ControllerColliderHitStandIn> hits;
    std::vector<bool> received;
};

void RegisterClasses()
{
    RegisterScriptingClasses();
    RegisterClassCallbacks(HitKeeper::kClassID, &HitKeeper::RegisterClass, &HitKeeper::InitializeClass, nullptr,
                           nullptr);
}

class PhysicsScriptObjectsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartBindingsTestRuntimeOnce();
        physicstest::StartPhysicsEngine(&RegisterClasses);
        ScriptManagerRecord& record = GetScriptManagerRecord();
        record.images = {ScriptingFindAssemblyImage("KavraEngine"), ScriptingFindAssemblyImage("PhysicsBindingsTest")};
        record.commonClasses.engineObject = FindScriptingClass("KavraEngine.dll", "KavraEngine", "Object");
        record.commonClasses.component = FindScriptingClass("KavraEngine.dll", "KavraEngine", "Component");
        record.commonClasses.collision = vantor::ClassOf<CollisionStandIn>();
        record.commonClasses.contactPoint = vantor::ClassOf<ContactPointStandIn>();
        record.commonClasses.controllerColliderHit = vantor::ClassOf<ControllerColliderHitStandIn>();
        record.commonClasses.raycastHit = vantor::ClassOf<RaycastHitStandIn>();
        auto* manager = static_cast<ScriptManager*>(
            Object::CreateByClassID(ScriptManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        manager->RebuildClassIDToScriptingClass();
    }
    void TearDown() override
    {
        physicstest::StopPhysicsEngine();
        ClearScriptManagerRecord();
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
        Component* component = AddComponent(gameObject, T::kClassID, nullptr, &error);
        EXPECT_NE(component, nullptr) << error.c_str();
        return *static_cast<T*>(component);
    }
    static ScriptingObjectPtr W(Object* object) { return ScriptingWrapperForObject(object); }
    static const ContactPointStandIn& ContactAt(ScriptingArrayPtr array, int index)
    {
        return *static_cast<const ContactPointStandIn*>(
            ScriptingArrayElementAddress(array, index, sizeof(ContactPointStandIn)));
    }
};

TEST_F(PhysicsScriptObjectsTest, CollisionFromEitherSideOfARecord)
{
    Rigidbody& body0 = Add<Rigidbody>(MakeObject("a", Vector3f(0.0f, 0.0f, 0.0f)));
    Rigidbody& body1 = Add<Rigidbody>(MakeObject("b", Vector3f(5.0f, 0.0f, 0.0f)));
    BoxCollider& box0 = Add<BoxCollider>(body0.GetGameObject());
    BoxCollider& box1 = Add<BoxCollider>(body1.GetGameObject());
    CollisionRecord record;
    record.rigidbody0 = &body0;
    record.rigidbody1 = &body1;
    record.collider0 = &box0;
    record.collider1 = &box1;
    record.relativeVelocity = Vector3f(1.0f, 2.0f, 3.0f);
    record.contacts.push_back({&box0, &box1, Vector3f(0.5f, 0.0f, 0.0f), Vector3f(-1.0f, 0.0f, 0.0f)});
    record.contacts.push_back({&box0, nullptr, Vector3f(0.5f, 0.5f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f)});

    const struct
    {
        uint8_t side;
        Rigidbody* body;
        BoxCollider* collider;
        float velocitySign;
        float normalSign;
    } rows[] = {{1, &body0, &box0, 1.0f, -1.0f}, {0, &body1, &box1, -1.0f, 1.0f}};
    for (const auto& row : rows)
    {
        record.side = row.side;
        auto* collision =
            reinterpret_cast<CollisionStandIn*>(GetIPhysics()->CreateScriptCollision(&record));
        ASSERT_NE(collision, nullptr);
        EXPECT_EQ(vantor::ClassOf<CollisionStandIn>(), ScriptingObjectGetClass(collision));
        EXPECT_EQ(collision->relativeVelocityX, 1.0f * row.velocitySign) << int(row.side);
        EXPECT_EQ(collision->relativeVelocityZ, 3.0f * row.velocitySign) << int(row.side);
        EXPECT_EQ(collision->rigidbody.Get(), reinterpret_cast<RigidbodyStandIn*>(W(row.body)));
        EXPECT_EQ(collision->collider.Get(), reinterpret_cast<ColliderStandIn*>(W(row.collider)));
        ScriptingArrayPtr contacts = collision->contacts.Get();
        ASSERT_NE(contacts, nullptr);
        ASSERT_EQ(ScriptingArrayGetLength(contacts), 2u);
        for (int i = 0; i < 2; ++i)
        {
            const ContactPointStandIn& contact = ContactAt(contacts, i);
            const CollisionContactPoint& native = record.contacts[size_t(i)];
            Collider* self = row.side != 0 ? native.collider1 : native.collider0;
            Collider* other = row.side != 0 ? native.collider0 : native.collider1;
            EXPECT_EQ(contact.pointX, native.point.x);
            EXPECT_EQ(contact.pointY, native.point.y);
            EXPECT_EQ(contact.normalX, native.normal.x * row.normalSign);
            EXPECT_EQ(contact.normalY, native.normal.y * row.normalSign);
            EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(contact.thisCollider.Get()), W(self));
            EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(contact.otherCollider.Get()), W(other));
        }
    }

    // No contact points: an empty array, never null.
    record.contacts.clear();
    auto* empty = reinterpret_cast<CollisionStandIn*>(GetIPhysics()->CreateScriptCollision(&record));
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(empty->contacts.Get(), nullptr);
    EXPECT_EQ(ScriptingArrayGetLength(empty->contacts.Get()), 0u);
    EXPECT_EQ(GetIPhysics()->CreateScriptCollision(nullptr), nullptr);
}

TEST_F(PhysicsScriptObjectsTest, ControllerHitsCarryTheMoveAndTheCollidersMet)
{
    Add<BoxCollider>(MakeObject("floor", Vector3f(0.0f, -0.5f, 0.0f))).SetSize(Vector3f(100.0f, 1.0f, 100.0f));
    BoxCollider& wall = Add<BoxCollider>(MakeObject("wall", Vector3f(2.0f, 1.0f, 0.0f)));
    wall.SetSize(Vector3f(1.0f, 2.0f, 10.0f));
    GameObject& player = MakeObject("player", Vector3f(0.0f, 1.08f, 0.0f));
    CharacterController& controller = Add<CharacterController>(player);
    HitKeeper& keeper = Add<HitKeeper>(player);
    controller.Move(Vector3f(3.0f, -0.1f, 0.0f));
    ASSERT_EQ(keeper.hits.size(), 2u);
    bool sawWall = false;
    for (size_t i = 0; i < keeper.hits.size(); ++i)
    {
        ASSERT_TRUE(keeper.received[i]);
        const ControllerColliderHitStandIn& hit = keeper.hits[i];
        EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(hit.controller.Get()), W(&controller));
        EXPECT_EQ(hit.push, 0);
        if (reinterpret_cast<ScriptingObjectPtr>(hit.collider.Get()) == W(&wall))
        {
            sawWall = true;
            EXPECT_NEAR(hit.normalX, -1.0f, 1e-3f);
            EXPECT_NEAR(hit.pointX, 1.5f, 0.02f);
            EXPECT_NEAR(hit.moveDirectionX, 1.0f, 1e-5f);
            EXPECT_NEAR(hit.moveLength, 3.0f, 1e-5f);
        }
    }
    EXPECT_TRUE(sawWall);
}

TEST_F(PhysicsScriptObjectsTest, RaycastHitsBecomeAManagedArrayWithWrappers)
{
    for (int i = 0; i < 3; ++i)
        Add<BoxCollider>(MakeObject("box", Vector3f(3.0f * float(i + 1), 0.0f, 0.0f)));
    const std::vector<RaycastHit>& hits =
        RaycastAll(Ray(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f)), 0xFFFFFFFFu, 100.0f);
    ASSERT_EQ(hits.size(), 3u);
    ScriptingArrayPtr array = RaycastHitsToManagedArray(hits);
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(ScriptingArrayGetLength(array), 3u);
    for (int i = 0; i < 3; ++i)
    {
        const auto& element =
            *static_cast<const RaycastHitStandIn*>(ScriptingArrayElementAddress(array, i, sizeof(RaycastHitStandIn)));
        const RaycastHit& native = hits[size_t(i)];
        EXPECT_EQ(element.pointX, native.point.x);
        EXPECT_EQ(element.normalX, native.normal.x);
        EXPECT_EQ(element.distance, native.distance);
        EXPECT_EQ(element.faceID, native.faceIndex);
        EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(element.collider.Get()), W(native.collider));
        EXPECT_NE(element.collider.Get(), nullptr);
    }
    // No hits: an empty array.
    ScriptingArrayPtr empty = RaycastHitsToManagedArray({});
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(ScriptingArrayGetLength(empty), 0u);
}
} // namespace
} // namespace physicsscripttest
