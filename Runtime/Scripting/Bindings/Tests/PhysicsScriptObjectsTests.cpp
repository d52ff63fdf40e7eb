// The managed objects the 3D physics hands to scripts, over the script runtime with the managed classes of
// KavraEngine.dll: the Collision of a collision record seen from either side, the ControllerColliderHit of
// a character controller's move, and the makers' answers without their classes.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <vector>

#include "Managed/KavraEngine/Physics/Collision.h"
#include "Managed/KavraEngine/Physics/RaycastHit.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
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
namespace
{
// Keeps the managed hit of each "OnControllerColliderHit" it gets.
class HitKeeper : public ::Component
{
public:
    using Super = ::Component;
    // The handler below, the class registration and Add<HitKeeper> go through this constant, so
    // they have to keep naming the same ID.
    static constexpr int kClassID = ClassID::Pipeline;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<HitKeeper>(); }
    // The handler is bound to the class ID and the message, and gets the hit as a managed object
    // in the message data. It captures nothing: the keeper it writes to is the receiver it is
    // given.
    static void InitializeClass()
    {
        GameObject::RegisterMessageHandler(
            kClassID, EngineMessages::kControllerColliderHit,
            [](Object* receiver, int, MessageData& data)
            {
                // The cast holds because the handler is registered under kClassID, the ID that
                // HitKeeper itself registers.
                auto* keeper = static_cast<HitKeeper*>(receiver);
                auto* hit = reinterpret_cast<kavraengine::ControllerColliderHit*>(data.scriptingObject);
                // The managed fields are copied out at once, so the test reads values and not the
                // maker's object. A null object pushes a default hit, which keeps hits and
                // received the same length: index i means the same message in both.
                keeper->hits.push_back(hit != nullptr ? *hit : kavraengine::ControllerColliderHit{});
                keeper->received.push_back(hit != nullptr);
            },
            kMessageParamControllerColliderHit);
    }
    HitKeeper(MemoryLabel label, ObjectCreateMode mode) : ::Component(label, mode) {}
    std::vector<kavraengine::ControllerColliderHit> hits;
    // False marks a message that came without a managed hit. Its entry in hits is then a
    // placeholder and says nothing about the move.
    std::vector<bool> received;
};

// Handed to StartPhysicsEngine as a callback, so that the scripting classes and HitKeeper are
// registered as part of the engine's start, before a test adds components.
void RegisterClasses()
{
    RegisterScriptingClasses();
    RegisterClassCallbacks(HitKeeper::kClassID, &HitKeeper::RegisterClass, &HitKeeper::InitializeClass, nullptr,
                           nullptr);
}

class PhysicsScriptObjectsTest : public ::testing::Test
{
protected:
    // The order matters: the script runtime must be up before classes can be looked up in it, and
    // the engine's start registers the ScriptManager class that is created at the end. The runtime
    // is started once for the process, while the engine and the record are set up anew for each
    // test.
    void SetUp() override
    {
        StartBindingsTestRuntimeOnce();
        physicstest::StartPhysicsEngine(&RegisterClasses);
        ScriptManagerRecord& record = GetScriptManagerRecord();
        record.images = {ScriptingFindAssemblyImage("KavraEngine")};
        record.commonClasses.engineObject = FindScriptingClass("KavraEngine.dll", "KavraEngine", "Object");
        record.commonClasses.component = FindScriptingClass("KavraEngine.dll", "KavraEngine", "Component");
        // The makers take their managed classes from these fields. One left null makes the maker
        // answer null and log an error, which MakersWithoutTheirClassesAnswerNullWithOneError
        // brings about on purpose.
        record.commonClasses.collision = vantor::ClassOf<kavraengine::Collision>();
        record.commonClasses.contactPoint = vantor::ClassOf<kavraengine::ContactPoint>();
        record.commonClasses.controllerColliderHit = vantor::ClassOf<kavraengine::ControllerColliderHit>();
        record.commonClasses.raycastHit = vantor::ClassOf<kavraengine::RaycastHit>();
        auto* manager = static_cast<ScriptManager*>(
            Object::CreateByClassID(ScriptManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // Comes last, once the record has its image and its common classes. The tests need
        // wrappers of the right managed class for the colliders, bodies and controllers they add.
        manager->RebuildClassIDToScriptingClass();
    }
    // Physics stops while the record is still filled; the record is cleared after that, so nothing
    // of it carries over to the next test.
    void TearDown() override
    {
        physicstest::StopPhysicsEngine();
        ClearScriptManagerRecord();
    }
    static GameObject& MakeObject(const char* name, const Vector3f& position)
    {
        // The null pointer ends the variable list of component names.
        GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", nullptr);
        gameObject->GetTransform().SetPosition(position);
        return *gameObject;
    }
    template <class T> static T& Add(GameObject& gameObject)
    {
        EngineString error;
        Component* component = AddComponent(gameObject, T::kClassID, nullptr, &error);
        // EXPECT and not ASSERT, because a fatal gtest assertion returns without a value and so
        // can't be used in a function that returns one.
        EXPECT_NE(component, nullptr) << error.c_str();
        return *static_cast<T*>(component);
    }
    // The tests compare the pointers this returns, so they count on one native object giving the
    // same managed object on every call.
    static ScriptingObjectPtr W(Object* object) { return ScriptingWrapperForObject(object); }
    // The size of the native mirror struct serves as the array's stride, so the struct has to
    // match the managed element's layout. Callers assert the array's length first and keep the
    // index below it.
    static const kavraengine::ContactPoint& ContactAt(ScriptingArrayPtr array, int index)
    {
        return *static_cast<const kavraengine::ContactPoint*>(
            ScriptingArrayElementAddress(array, index, sizeof(kavraengine::ContactPoint)));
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
    // This contact has no collider on its second side, so a null must come through as what W gives
    // for null: as the own collider for side 1, as the other collider for side 0.
    record.contacts.push_back({&box0, nullptr, Vector3f(0.5f, 0.5f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f)});

    // Side 1 is told of body0 and box0, side 0 of body1 and box1: a collision names the opposite
    // object. The velocity is kept for side 1 and negated for side 0, the normals the other way
    // round. With velocity x 1 and first normal x -1, side 1 expects 1 and 1, side 0 expects -1
    // and -1.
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
        // One record serves both passes and just its side changes, so a maker that altered the
        // record would spoil the second pass.
        record.side = row.side;
        auto* collision =
            reinterpret_cast<kavraengine::Collision*>(GetIPhysics()->CreateScriptCollision(&record));
        ASSERT_NE(collision, nullptr);
        EXPECT_EQ(vantor::ClassOf<kavraengine::Collision>(), ScriptingObjectGetClass(collision));
        EXPECT_EQ(collision->m_RelativeVelocity.x, 1.0f * row.velocitySign) << int(row.side);
        EXPECT_EQ(collision->m_RelativeVelocity.z, 3.0f * row.velocitySign) << int(row.side);
        EXPECT_EQ(collision->m_Rigidbody.Get(), reinterpret_cast<kavraengine::Rigidbody*>(W(row.body)));
        EXPECT_EQ(collision->m_Collider.Get(), reinterpret_cast<kavraengine::Collider*>(W(row.collider)));
        ScriptingArrayPtr contacts = collision->m_Contacts.Get();
        ASSERT_NE(contacts, nullptr);
        ASSERT_EQ(ScriptingArrayGetLength(contacts), 2u);
        for (int i = 0; i < 2; ++i)
        {
            const kavraengine::ContactPoint& contact = ContactAt(contacts, i);
            const CollisionContactPoint& native = record.contacts[size_t(i)];
            // The receiver's own collider is collider1 for side 1 and collider0 for side 0. This
            // is the reverse of the collision's m_Collider, which is the other object's.
            Collider* self = row.side != 0 ? native.collider1 : native.collider0;
            Collider* other = row.side != 0 ? native.collider0 : native.collider1;
            EXPECT_EQ(contact.m_Point.x, native.point.x);
            EXPECT_EQ(contact.m_Point.y, native.point.y);
            // Float equality takes -0 and +0 as equal, so a zero component passes here whatever
            // its sign. The next test compares the bits.
            EXPECT_EQ(contact.m_Normal.x, native.normal.x * row.normalSign);
            EXPECT_EQ(contact.m_Normal.y, native.normal.y * row.normalSign);
            EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(contact.m_ThisCollider.Get()), W(self));
            EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(contact.m_OtherCollider.Get()), W(other));
        }
    }

    // No contact points: an empty array, never null.
    record.contacts.clear();
    auto* empty = reinterpret_cast<kavraengine::Collision*>(GetIPhysics()->CreateScriptCollision(&record));
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(empty->m_Contacts.Get(), nullptr);
    EXPECT_EQ(ScriptingArrayGetLength(empty->m_Contacts.Get()), 0u);
    EXPECT_EQ(GetIPhysics()->CreateScriptCollision(nullptr), nullptr);
}

// Each contact point as the plain conversion gives it, seen from either side: the point as it is, the normal
// negated for the second side (bit for bit: signed zeros, infinities, a denormal, a NaN's payload), and the
// wrappers of that contact's own colliders, whether they are the record's pair, another collider whose
// wrapper is not made yet, or none (a shape the kit reported deleted); from one point to more than a record
// keeps in place.
TEST_F(PhysicsScriptObjectsTest, ContactPointsMatchThePlainConversionFromEitherSide)
{
    Rigidbody& body0 = Add<Rigidbody>(MakeObject("a", Vector3f(0.0f, 0.0f, 0.0f)));
    Rigidbody& body1 = Add<Rigidbody>(MakeObject("b", Vector3f(5.0f, 0.0f, 0.0f)));
    BoxCollider& box0 = Add<BoxCollider>(body0.GetGameObject());
    BoxCollider& box1 = Add<BoxCollider>(body1.GetGameObject());
    // Builds a float from its exact bit pattern, for values that a literal can't spell reliably,
    // such as a NaN with a payload.
    const auto bits = [](uint32_t word) { return std::bit_cast<float>(word); };
    // Plain values, -0, +0, a quiet NaN with a payload, -infinity, the smallest denormal, a large value.
    const float values[] = {1.5f, -2.25f, bits(0x80000000u), bits(0x00000000u), bits(0x7fc00001u),
                            bits(0xff800000u), bits(0x00000001u), 3.0e38f};
    // Wraps round the eight values. Point i takes six from i * 6 on: point 0 gets 1.5, -2.25, -0
    // as its position and +0, NaN, -infinity as its normal; point 1 starts at index 6 with the
    // denormal, 3.0e38 and then 1.5 again. The pattern repeats after four points.
    const auto value = [&](size_t i) { return values[i % std::size(values)]; };

    enum Pair
    {
        kOwn,           // the record's pair
        kStrangerOther, // the other side's collider is a third one
        kStrangerSelf,  // the receiver's own is a third one
        kNullOther,     // the other side's shape was deleted
        kNullSelf,      // the receiver's own shape was deleted
    };
    // The mixed row puts points of the pair between points with a third or a missing collider, so
    // a wrapper carried over from the point before would show. In the last row no point has the
    // whole pair.
    const struct
    {
        const char* name;
        std::vector<Pair> pairs;
    } rows[] = {
        {"one point", {kOwn}},
        {"four points of the pair", {kOwn, kOwn, kOwn, kOwn}},
        {"six points, a third collider and deleted shapes",
         {kOwn, kStrangerOther, kOwn, kNullSelf, kStrangerSelf, kNullOther}},
        {"every point another's", {kStrangerSelf, kStrangerOther, kNullOther}},
    };
    for (const auto& row : rows)
        for (uint8_t side : {uint8_t(0), uint8_t(1)})
        {
            SCOPED_TRACE(testing::Message() << row.name << ", side " << int(side));
            // A new third collider each time: its wrapper is first made by the maker.
            BoxCollider& stranger = Add<BoxCollider>(MakeObject("c", Vector3f(9.0f, 0.0f, 0.0f)));
            // The precondition for the last check of the pass: if the new collider had a wrapper
            // already, finding one later would mean nothing.
            ASSERT_EQ(stranger.GetCachedScriptingObject(), nullptr);
            // As seen by the receiver: for side 1 box1 is its own collider and box0 the other.
            BoxCollider& self = side != 0 ? box1 : box0;
            BoxCollider& other = side != 0 ? box0 : box1;
            CollisionRecord record;
            record.side = side;
            record.rigidbody0 = &body0;
            record.rigidbody1 = &body1;
            record.collider0 = &box0;
            record.collider1 = &box1;
            for (size_t i = 0; i < row.pairs.size(); ++i)
            {
                Collider* thisCollider = row.pairs[i] == kStrangerSelf ? &stranger
                                         : row.pairs[i] == kNullSelf   ? nullptr
                                                                       : &self;
                Collider* otherCollider = row.pairs[i] == kStrangerOther ? &stranger
                                          : row.pairs[i] == kNullOther   ? nullptr
                                                                         : &other;
                CollisionContactPoint point;
                // The pair was chosen from the receiver's view and is now put in the record's
                // order. For kNullSelf on side 1 the null goes to collider1; on side 0 it goes to
                // collider0.
                point.collider0 = side != 0 ? otherCollider : thisCollider;
                point.collider1 = side != 0 ? thisCollider : otherCollider;
                point.point = Vector3f(value(i * 6), value(i * 6 + 1), value(i * 6 + 2));
                point.normal = Vector3f(value(i * 6 + 3), value(i * 6 + 4), value(i * 6 + 5));
                record.contacts.push_back(point);
            }
            auto* collision =
                reinterpret_cast<kavraengine::Collision*>(GetIPhysics()->CreateScriptCollision(&record));
            ASSERT_NE(collision, nullptr);
            ScriptingArrayPtr contacts = collision->m_Contacts.Get();
            ASSERT_NE(contacts, nullptr);
            ASSERT_EQ(ScriptingArrayGetLength(contacts), row.pairs.size());
            for (size_t i = 0; i < row.pairs.size(); ++i)
            {
                SCOPED_TRACE(testing::Message() << "point " << i);
                const kavraengine::ContactPoint& contact = ContactAt(contacts, int(i));
                const CollisionContactPoint& native = record.contacts[i];
                // The expected normal comes from Vector3f's own unary minus. A maker that
                // subtracted from zero instead would turn +0 into +0 and not -0, and fail the bit
                // comparison.
                const Vector3f normal = side != 0 ? -native.normal : native.normal;
                const float got[6] = {contact.m_Point.x,  contact.m_Point.y,  contact.m_Point.z,
                                      contact.m_Normal.x, contact.m_Normal.y, contact.m_Normal.z};
                const float expected[6] = {native.point.x, native.point.y, native.point.z,
                                           normal.x,       normal.y,       normal.z};
                // Bits are compared because a NaN is unequal to itself as a float, and because -0
                // and +0 would pass as equal.
                for (int k = 0; k < 6; ++k)
                    EXPECT_EQ(std::bit_cast<uint32_t>(got[k]), std::bit_cast<uint32_t>(expected[k])) << k;
                Collider* thisCollider = side != 0 ? native.collider1 : native.collider0;
                Collider* otherCollider = side != 0 ? native.collider0 : native.collider1;
                EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(contact.m_ThisCollider.Get()),
                          W(thisCollider));
                EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(contact.m_OtherCollider.Get()),
                          W(otherCollider));
            }
            // The collision's own collider comes from the record's pair, even where the contacts
            // name a third collider or none.
            EXPECT_EQ(collision->m_Collider.Get(), reinterpret_cast<kavraengine::Collider*>(W(&other)));
            const bool strangerMet = std::count(row.pairs.begin(), row.pairs.end(), kStrangerSelf) +
                                         std::count(row.pairs.begin(), row.pairs.end(), kStrangerOther) >
                                     0;
            // In the rows that don't use the third collider it must still have no wrapper: the
            // maker makes none for colliders outside the record.
            EXPECT_EQ(stranger.GetCachedScriptingObject() != nullptr, strangerMet);
        }
}

TEST_F(PhysicsScriptObjectsTest, ControllerHitsCarryTheMoveAndTheCollidersMet)
{
    // Centred at y -0.5 and 1 high, so the floor's top is at y 0.
    Add<BoxCollider>(MakeObject("floor", Vector3f(0.0f, -0.5f, 0.0f))).SetSize(Vector3f(100.0f, 1.0f, 100.0f));
    BoxCollider& wall = Add<BoxCollider>(MakeObject("wall", Vector3f(2.0f, 1.0f, 0.0f)));
    // Centred at x 2 and 1 wide, so the face towards the player is at x 1.5. It stands from y 0 to
    // y 2.
    wall.SetSize(Vector3f(1.0f, 2.0f, 10.0f));
    GameObject& player = MakeObject("player", Vector3f(0.0f, 1.08f, 0.0f));
    CharacterController& controller = Add<CharacterController>(player);
    // On the same object as the controller, and added before the move, so that it gets the
    // messages the move sends.
    HitKeeper& keeper = Add<HitKeeper>(player);
    // The 3 units along x would carry the player past the wall's face at 1.5, and the small
    // downward part presses it to the floor. Two hits are expected from the one call.
    controller.Move(Vector3f(3.0f, -0.1f, 0.0f));
    ASSERT_EQ(keeper.hits.size(), 2u);
    bool sawWall = false;
    for (size_t i = 0; i < keeper.hits.size(); ++i)
    {
        ASSERT_TRUE(keeper.received[i]);
        const kavraengine::ControllerColliderHit& hit = keeper.hits[i];
        EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(hit.m_Controller.Get()), W(&controller));
        EXPECT_EQ(hit.m_Push, 0);
        // The wall is found by its wrapper, so the test doesn't depend on the order in which the
        // two hits arrive.
        if (reinterpret_cast<ScriptingObjectPtr>(hit.m_Collider.Get()) == W(&wall))
        {
            sawWall = true;
            // The normal points from the wall back to the player, against the move.
            EXPECT_NEAR(hit.m_Normal.x, -1.0f, 1e-3f);
            EXPECT_NEAR(hit.m_Point.x, 1.5f, 0.02f);
            EXPECT_NEAR(hit.m_MoveDirection.x, 1.0f, 1e-5f);
            // The whole move is about 3.0017 long, as the root of 9 + 0.01, which is outside the
            // tolerance. The wall's hit must therefore carry the sideways part of the move alone:
            // direction x 1, length 3.
            EXPECT_NEAR(hit.m_MoveLength, 3.0f, 1e-5f);
        }
    }
    // Without this, a run in which no hit names the wall would skip the checks above and still
    // pass.
    EXPECT_TRUE(sawWall);
}

// Without their managed classes the makers answer null with one error each, never writing through null.
TEST_F(PhysicsScriptObjectsTest, MakersWithoutTheirClassesAnswerNullWithOneError)
{
    Rigidbody& body = Add<Rigidbody>(MakeObject("a", Vector3f(0.0f, 0.0f, 0.0f)));
    BoxCollider& box = Add<BoxCollider>(body.GetGameObject());
    CollisionRecord record;
    record.rigidbody0 = &body;
    record.collider0 = &box;
    record.contacts.push_back({&box, nullptr, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f)});
    // A reference to the live record, so that a class set to null here is missing for the makers
    // too. The copy on the next line is what puts the classes back.
    CommonScriptingClasses& classes = GetScriptManagerRecord().commonClasses;
    const CommonScriptingClasses kept = classes;
    // Takes away one class at a time with the other in place, to show that the lack of either is
    // enough for a null answer.
    for (ScriptingClassPtr CommonScriptingClasses::*missing :
         {&CommonScriptingClasses::collision, &CommonScriptingClasses::contactPoint})
    {
        classes.*missing = nullptr;
        // Made anew in each pass, so the count of 1 is for this call alone.
        ScopedLogCapture log;
        EXPECT_EQ(GetIPhysics()->CreateScriptCollision(&record), nullptr);
        ASSERT_EQ(log.Count(), 1u);
        // One message names both classes, so the same text is looked for whichever of them is
        // missing.
        EXPECT_NE(log.All().find("KavraEngine.Collision or KavraEngine.ContactPoint"), std::string::npos)
            << log.All();
        // Restores the class before the next pass takes away the other one.
        classes = kept;
    }

    Add<BoxCollider>(MakeObject("wall", Vector3f(2.0f, 1.0f, 0.0f))).SetSize(Vector3f(1.0f, 2.0f, 10.0f));
    GameObject& player = MakeObject("player", Vector3f(0.0f, 1.08f, 0.0f));
    CharacterController& controller = Add<CharacterController>(player);
    HitKeeper& keeper = Add<HitKeeper>(player);
    // Set to null after the components are added and just before the move, so that the single
    // error expected in the log is the hit maker's.
    classes.controllerColliderHit = nullptr;
    ScopedLogCapture log;
    // A level move with no floor in the scene, so the wall is the one thing to meet and one
    // message is expected.
    controller.Move(Vector3f(3.0f, 0.0f, 0.0f));
    ASSERT_EQ(keeper.received.size(), 1u);
    // The message is still sent when its managed hit can't be made: the handler runs and gets
    // null.
    EXPECT_FALSE(keeper.received[0]);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_NE(log.All().find("KavraEngine.ControllerColliderHit"), std::string::npos) << log.All();
    classes = kept;
}

TEST_F(PhysicsScriptObjectsTest, RaycastHitsBecomeAManagedArrayWithWrappers)
{
    // The boxes are centred at x 3, 6 and 9, in line with the ray from the origin along x and well
    // within its length of 100.
    for (int i = 0; i < 3; ++i)
        Add<BoxCollider>(MakeObject("box", Vector3f(3.0f * float(i + 1), 0.0f, 0.0f)));
    // The mask has every bit set, so it leaves out no layer.
    const std::vector<RaycastHit>& hits =
        RaycastAll(Ray(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f)), 0xFFFFFFFFu, 100.0f);
    ASSERT_EQ(hits.size(), 3u);
    ScriptingArrayPtr array = RaycastHitsToManagedArray(hits);
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(ScriptingArrayGetLength(array), 3u);
    for (int i = 0; i < 3; ++i)
    {
        const auto& element = *static_cast<const kavraengine::RaycastHit*>(
            ScriptingArrayElementAddress(array, i, sizeof(kavraengine::RaycastHit)));
        // Elements are compared with the native hits index by index, so the array must keep their
        // order. The floats are copied and not computed again, which is why exact equality is
        // right.
        const RaycastHit& native = hits[size_t(i)];
        EXPECT_EQ(element.m_Point.x, native.point.x);
        EXPECT_EQ(element.m_Normal.x, native.normal.x);
        EXPECT_EQ(element.m_Distance, native.distance);
        EXPECT_EQ(uint32_t(element.m_FaceID), native.faceIndex);
        EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(element.m_Collider.Get()), W(native.collider));
        // The line above would also pass if both sides were null; this one makes sure there is a
        // real wrapper.
        EXPECT_NE(element.m_Collider.Get(), nullptr);
    }
    // No hits: an empty array.
    ScriptingArrayPtr empty = RaycastHitsToManagedArray({});
    // Null and empty are told apart: no hits must still give an array, with length 0.
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(ScriptingArrayGetLength(empty), 0u);
}
} // namespace
} // namespace physicsscripttest
