// The managed 2D physics API over the real 2D module: queries, members and the Collision2D objects of the
// collision messages, driven only through the managed classes and read back from the engine.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Physics/Collision2D.h"
#include "Managed/KavraEngine/Physics/Physics2D.h"
#include "Managed/KavraEngine/Tests/EngineTestSupport.h"
#include "Managed/KavraEngine/Tests/SceneTestSupport.h"
#include "Managed/KavraEngine/Tests/Physics2DTestImage.h"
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
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/ScriptCollision2D.h"
#include "Runtime/Player/PlayerLoop/PlayerLoop.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Scripting/Bindings/Physics2DBindings.h"
#include "Runtime/Scripting/ComponentScriptingHooks.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingPlayerServices.h"

namespace physics2dapitest
{
namespace
{
namespace ke = kavraengine;
using enginetest::Catch;

// The managed wrapper of an engine object. The cast is unchecked, so T has to be the wrapper's
// class or one of its bases.
template <class T = vantor::Object> T* W(::Object* object)
{
    return static_cast<T*>(ScriptingWrapperForObject(object));
}

// Compares bytes rather than values: a field holding -0.0f would fail here although it equals
// 0.0f.
bool IsAllZero(const ke::RaycastHit2D& hit)
{
    static const ke::RaycastHit2D kZero{};
    return std::memcmp(&hit, &kZero, sizeof(hit)) == 0;
}

ke::Vector2 V2(float x, float y)
{
    return ke::Vector2{x, y};
}

// Gives each test a scene with the test scripts loaded and a running 2D world. Nothing moves by
// itself: a test either places its colliders with PlaceColliders and queries them, or runs whole
// frames with RunFrame.
class ManagedPhysics2DTest : public enginetest::EngineTest
{
protected:
    // The order matters: the reset empties the module list, the 2D module is then entered, and
    // only after that are the classes of the listed modules registered.
    void RegisterMoreClasses() override
    {
        RegisterClassCallbacksOf<TimeManager>();
        ResetEngineModules();
        RegisterPhysics2DModule();
        RegisterAllModuleClasses();
    }

    void SetUp() override
    {
        EngineTest::SetUp();
        enginetest::StartSceneWithScripts("Physics2DTest.dll");
        InstallComponentScriptingHooks();
        // The managers are made here by class ID and put in their context slots, since no project
        // data is loaded that would bring them.
        SetManagerPtrInContext(ManagerContext::kTimeManager, CreateManagerFromCode(ClassID::TimeManager));
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager,
                               CreateManagerFromCode(ClassID::DelayedCallManager));
        SetManagerPtrInContext(ManagerContext::kPhysics2DSettings,
                               CreateManagerFromCode(ClassID::Physics2DSettings));
        SetPlayerScriptingServices(&GetScriptingPlayerServices());
        // The list is static, so messages of an earlier test could still be in it.
        ReceivedMessages().clear();
        // Every query and helper below relies on the manager, so a missing one ends the set-up
        // here.
        ASSERT_NE(GetPhysics2DManager(), nullptr);
    }

    void TearDown() override
    {
        // Objects go first, while the managers, the scripting hooks and the player services they
        // may call on their way out are still in place.
        DestroyEveryGameObjectHierarchy();
        GetDelayedCallManager().ClearAll();
        ReceivedMessages().clear();
        SetPlayerScriptingServices(nullptr);
        SetComponentScriptingHooks(nullptr);
        EngineTest::TearDown();
        // Comes after the base class has torn down, the reverse of the set-up, where the module
        // was registered from within it.
        ResetEngineModules();
    }

    // Makes an object with just a Transform; colliders, bodies and scripts are added by the
    // caller.
    static GameObject& MakeObject(const char* name, const Vector3f& position, ::Transform* parent = nullptr)
    {
        GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", nullptr);
        if (parent != nullptr)
            gameObject->GetTransform().SetParent(parent);
        // Set after the parent, so the position is applied with the object already in its
        // hierarchy.
        gameObject->GetTransform().SetPosition(position);
        return *gameObject;
    }
    template <class T> static T& Add(GameObject& gameObject)
    {
        EngineString error;
        ::Component* component = AddComponent(gameObject, T::kClassID, nullptr, &error);
        // EXPECT rather than ASSERT, because the ASSERT macros can only be used in functions that
        // return void.
        EXPECT_NE(component, nullptr) << error.c_str();
        return *static_cast<T*>(component);
    }
    // A box collider of the size on a new object (z is its depth); on the ground body unless a body is
    // asked for.
    static ::BoxCollider2D& MakeBox(const char* name, const Vector3f& position,
                                    Vector2f size = Vector2f(1, 1), bool withBody = false)
    {
        GameObject& object = MakeObject(name, position);
        if (withBody)
            Add<::Rigidbody2D>(object);
        ::BoxCollider2D& box = Add<::BoxCollider2D>(object);
        // The size is set on a live collider, so the shape is rebuilt from its default before the
        // test uses it.
        box.SetSize(size);
        return box;
    }
    static ScriptBehaviour* AddScript(GameObject& target, const char* className)
    {
        ScriptingClassPtr klass = FindScriptingClass("Physics2DTest.dll", "Game", className);
        // One script asset serves all behaviours of a class: when the ground and the box both get
        // a recorder, the second finds the asset the first one made.
        if (FindScriptForClass(klass) == nullptr)
            CreateScriptAssetForClass(klass)->SetName(className);
        EngineString error;
        auto* behaviour = static_cast<ScriptBehaviour*>(
            AddComponent(target, ClassID::ScriptBehaviour, ToScripting(klass), &error));
        EXPECT_NE(behaviour, nullptr) << error.c_str();
        return behaviour;
    }

    // One frame of the player loop: 25 ms against fixed steps of 20 ms, so every frame has a fixed step.
    void RunFrame()
    {
        clock.AdvanceSeconds(0.025);
        // A failed ASSERT leaves only this function, not the calling test; the failure is recorded
        // all the same.
        ASSERT_TRUE(PlayerLoop());
    }

    // Valid while the module runs; the test that shuts the module down asks GetPhysics2DManager
    // directly instead.
    static Physics2DManager& Manager() { return *GetPhysics2DManager(); }
    // Queries see colliders once the world has placed them.
    static void PlaceColliders() { GetPhysics2DWorld()->Step(0.0f, 8, 3); }

    // Advanced only by RunFrame, so the course of a simulation does not depend on how fast the
    // machine is.
    ManualMonotonicClock clock;
};

// The managed records and objects against the runtime's field records and the engine's mirrors
// ---------------------------------------------------------------------------------------------------------

int32_t FieldOffset(vantor::Class* klass, const char* name)
{
    // An unknown field gives -1, which matches no real offset, so the caller's comparison fails as
    // well instead of reading through null.
    const vantor::Field* field = vantor::FindField(klass, name);
    EXPECT_NE(field, nullptr) << name;
    return field != nullptr ? field->offset : -1;
}

// Engine code fills these records through its own mirror structs while managed code reads them by
// field, so a shifted offset would hand scripts the wrong bytes without any error.
TEST_F(ManagedPhysics2DTest, LayoutsMatchTheRuntimeFieldsAndTheEngineMirrors)
{
    struct Row
    {
        // One managed field and the place where the engine's struct has it.
        vantor::Class* klass;
        const char* field;
        size_t mirrorOffset; // header included for reference classes
    };
    vantor::Class* hit = vantor::ClassOf<ke::RaycastHit2D>();
    vantor::Class* contact = vantor::ClassOf<ke::ContactPoint2D>();
    vantor::Class* collision = vantor::ClassOf<ke::Collision2D>();
    // Value types: field offsets count the header of their boxed form.
    const size_t box = sizeof(vantor::ManagedObjectHeader);
    // With a 16-byte header, a hit field at mirror offset 8 is expected at 24. The Collision2D
    // mirror starts with the header itself, so its rows add nothing.
    const Row rows[] = {
        {hit, "m_Centroid", box + offsetof(ScriptingRaycastHit2D, centroid)},
        {hit, "m_Point", box + offsetof(ScriptingRaycastHit2D, point)},
        {hit, "m_Normal", box + offsetof(ScriptingRaycastHit2D, normal)},
        {hit, "m_Distance", box + offsetof(ScriptingRaycastHit2D, distance)},
        {hit, "m_Fraction", box + offsetof(ScriptingRaycastHit2D, fraction)},
        {hit, "m_Collider", box + offsetof(ScriptingRaycastHit2D, collider)},
        {contact, "m_Point", box + offsetof(ScriptingContactPoint2D, point)},
        {contact, "m_Normal", box + offsetof(ScriptingContactPoint2D, normal)},
        {contact, "m_Collider", box + offsetof(ScriptingContactPoint2D, collider)},
        {contact, "m_OtherCollider", box + offsetof(ScriptingContactPoint2D, otherCollider)},
        {collision, "m_Rigidbody", offsetof(ScriptingCollision2D, rigidbody)},
        {collision, "m_Collider", offsetof(ScriptingCollision2D, collider)},
        {collision, "m_Contacts", offsetof(ScriptingCollision2D, contacts)},
        {collision, "m_RelativeVelocity", offsetof(ScriptingCollision2D, relativeVelocity)},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FieldOffset(row.klass, row.field), int32_t(row.mirrorOffset))
            << row.klass->name << "." << row.field;
    // Value sizes leave the box header out, hence the bare mirror size; the instance size of the
    // Collision2D class below includes it.
    EXPECT_EQ(vantor::ClassGetValueSize(hit), int32_t(sizeof(ScriptingRaycastHit2D)));
    EXPECT_EQ(vantor::ClassGetValueSize(contact), int32_t(sizeof(ScriptingContactPoint2D)));
    EXPECT_EQ(collision->instanceSize, sizeof(ScriptingCollision2D));
    // The engine's own hit has the numbers in the same places.
    EXPECT_EQ(sizeof(::RaycastHit2D), sizeof(ke::RaycastHit2D));
    // The classes the engine makes and wraps are the real ones, with the bases scripts expect.
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    // Compared as pointers: the engine has to hold the very class records the managed code uses,
    // not others with equal names.
    EXPECT_EQ(common.raycastHit2D, hit);
    EXPECT_EQ(common.contactPoint2D, contact);
    EXPECT_EQ(common.collision2D, collision);
    EXPECT_TRUE(
        vantor::ClassIsSubclassOf(vantor::ClassOf<ke::Rigidbody2D>(), vantor::ClassOf<ke::Component>()));
    EXPECT_TRUE(
        vantor::ClassIsSubclassOf(vantor::ClassOf<ke::Collider2D>(), vantor::ClassOf<ke::Behaviour>()));
    EXPECT_TRUE(
        vantor::ClassIsSubclassOf(vantor::ClassOf<ke::BoxCollider2D>(), vantor::ClassOf<ke::Collider2D>()));
    EXPECT_EQ(GetClassIDScriptingClass(ClassID::Rigidbody2D), vantor::ClassOf<ke::Rigidbody2D>());
    EXPECT_EQ(GetClassIDScriptingClass(ClassID::Collider2D), vantor::ClassOf<ke::Collider2D>());
    EXPECT_EQ(GetClassIDScriptingClass(ClassID::BoxCollider2D), vantor::ClassOf<ke::BoxCollider2D>());
    // A collider class without a managed class of its own is wrapped as a Collider2D.
    EXPECT_EQ(GetClassIDScriptingClass(ClassID::CircleCollider2D), vantor::ClassOf<ke::Collider2D>());
}

// Queries
// ---------------------------------------------------------------------------------------------------------

// Boxes along +x at 2, 4 and 6 at depths 0, 1 and 2; D over B at depth -1; E at 8 on layer 2 ("Ignore
// Raycast"); A on layer 8.
class ManagedPhysics2DQueryTest : public ManagedPhysics2DTest
{
protected:
    // Unit boxes, so A covers x from 1.5 to 2.5 and B from 3.5 to 4.5. D covers y from about -0.2
    // to 0.8 over B's -0.5 to 0.5, so the two share only part of their area.
    void SetUp() override
    {
        ManagedPhysics2DTest::SetUp();
        a = &MakeBox("A", Vector3f(2.0f, 0.0f, 0.0f));
        b = &MakeBox("B", Vector3f(4.0f, 0.0f, 1.0f));
        c = &MakeBox("C", Vector3f(6.0f, 0.0f, 2.0f));
        d = &MakeBox("D", Vector3f(4.0f, 0.3f, -1.0f));
        e = &MakeBox("E", Vector3f(8.0f, 0.0f, 0.0f));
        a->GetGameObject().SetLayer(8);
        e->GetGameObject().SetLayer(2);
        // Comes last, after the layers are set, so that the tests query a finished scene.
        PlaceColliders();
    }

    ::BoxCollider2D* a = nullptr;
    ::BoxCollider2D* b = nullptr;
    ::BoxCollider2D* c = nullptr;
    ::BoxCollider2D* d = nullptr;
    ::BoxCollider2D* e = nullptr;
};

// Serves both as an endless distance and, with its negative, as an unlimited depth range.
constexpr float kInf = INFINITY;
// Layer 2 is the bit with value 4, and ~4 is -5 in two's complement.
constexpr int32_t kDefaultMask = -5; // every layer but 2

// Runs each case through the managed call and the engine's own Raycast with the same arguments,
// then compares the two hits field by field.
TEST_F(ManagedPhysics2DQueryTest, RaycastGivesTheNearestHitAndAllZeroForAMiss)
{
    // One cast with all its arguments; a null `expected` stands for a miss.
    struct Case
    {
        const char* what;
        Vector2f origin;
        Vector2f direction;
        float distance;
        int32_t mask;
        float minDepth;
        float maxDepth;
        ::Collider2D* expected;
    };
    // Swapped depths 1.5 and 0.5 act as 0.5 to 1.5, which holds B at 1; equal bounds of 2 still
    // hold C, so the range includes its ends. The short cast reaches x = 1, before A's face at
    // 1.5. The casts from x = 7 start beyond C's far face at 6.5, so only E lies ahead.
    const Case cases[] = {
        {"nearest of all", {0.0f, -0.2f}, {1.0f, 0.0f}, kInf, -1, -kInf, kInf, a},
        {"unnormalised direction", {0.0f, -0.2f}, {7.0f, 0.0f}, kInf, -1, -kInf, kInf, a},
        {"layer 8 masked out", {0.0f, -0.2f}, {1.0f, 0.0f}, kInf, ~(1 << 8), -kInf, kInf, b},
        {"too short", {0.0f, -0.2f}, {1.0f, 0.0f}, 1.0f, -1, -kInf, kInf, nullptr},
        {"depths swapped keep B", {0.0f, -0.2f}, {1.0f, 0.0f}, kInf, -1, 1.5f, 0.5f, b},
        {"depth range of C", {0.0f, -0.2f}, {1.0f, 0.0f}, kInf, -1, 2.0f, 2.0f, c},
        {"default mask skips layer 2", {7.0f, -0.2f}, {1.0f, 0.0f}, kInf, kDefaultMask, -kInf, kInf, nullptr},
        {"layer 2 asked for", {7.0f, -0.2f}, {1.0f, 0.0f}, kInf, 1 << 2, -kInf, kInf, e},
        {"mask 0", {0.0f, -0.2f}, {1.0f, 0.0f}, kInf, 0, -kInf, kInf, nullptr},
        {"away from all", {0.0f, -0.2f}, {-1.0f, 0.0f}, kInf, -1, -kInf, kInf, nullptr},
        {"zero direction", {0.0f, -0.2f}, {0.0f, 0.0f}, kInf, -1, -kInf, kInf, nullptr},
        {"negative distance", {0.0f, -0.2f}, {1.0f, 0.0f}, -5.0f, -1, -kInf, kInf, nullptr},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.what);
        // A fresh capture for each row, so a stray line is charged to the case that caused it.
        // Even a zero direction or a negative distance has to stay silent.
        ScopedLogCapture log;
        const ke::RaycastHit2D hit =
            ke::Physics2D::Raycast(V2(row.origin.x, row.origin.y), V2(row.direction.x, row.direction.y),
                                   row.distance, row.mask, row.minDepth, row.maxDepth);
        EXPECT_EQ(log.Count(), 0u) << log.All();
        if (row.expected == nullptr)
        {
            // Checks the whole record, so a distance or normal left over from a failed cast would
            // show up too.
            EXPECT_TRUE(IsAllZero(hit));
            EXPECT_EQ(hit.GetCollider(), nullptr);
            continue;
        }
        ::RaycastHit2D native;
        // The buffer holds one hit, so 1 is the most the call can give. ASSERT, because `native`
        // has nothing worth reading without a hit.
        ASSERT_EQ(Manager().Raycast(row.origin, row.direction, row.mask, &native, 1, row.distance,
                                    row.minDepth, row.maxDepth),
                  1);
        EXPECT_EQ(native.collider, row.expected);
        // Wrappers are compared by identity: the hit has to carry the same managed object that W
        // finds for the engine collider.
        EXPECT_EQ(hit.GetCollider(), W(row.expected));
        EXPECT_EQ(hit.m_Centroid.x, native.centroid.x);
        EXPECT_EQ(hit.m_Centroid.y, native.centroid.y);
        EXPECT_EQ(hit.GetPoint().x, native.point.x);
        EXPECT_EQ(hit.GetPoint().y, native.point.y);
        EXPECT_EQ(hit.GetNormal().x, native.normal.x);
        EXPECT_EQ(hit.GetNormal().y, native.normal.y);
        EXPECT_EQ(hit.m_Distance, native.distance);
        EXPECT_EQ(hit.GetFraction(), native.fraction);
    }
    // An infinite cast is a segment of 100000 units with its fraction scaled back to the distance.
    const ke::RaycastHit2D far = ke::Physics2D::Raycast(V2(0.0f, -0.2f), V2(1.0f, 0.0f), kInf, -1);
    // A's near face is at 2 - 0.5 = 1.5. As a part of 100000 units that is 0.000015, and scaled
    // back it is 1.5, so here the fraction equals the distance travelled.
    EXPECT_EQ(far.GetCollider(), W(a));
    EXPECT_FLOAT_EQ(far.GetPoint().x, 1.5f);
    EXPECT_FLOAT_EQ(far.GetFraction(), 1.5f);
    EXPECT_EQ(far.GetNormal().x, -1.0f);
    // The short form casts through every depth.
    const ke::RaycastHit2D deep = ke::Physics2D::Raycast(V2(4.0f, -5.0f), V2(0.0f, 1.0f), kInf, ~(1 << 8));
    // Going up from y = -5 the ray meets B's lower edge at -0.5 before D's at about -0.2. The
    // distance along the ray decides, although D has the smaller depth.
    EXPECT_EQ(deep.GetCollider(), W(b));
}

// Covers a NaN and an infinite component, on either axis of the direction, and a NaN point for the
// overlap query.
TEST_F(ManagedPhysics2DQueryTest, NonFiniteQueriesAreReportedAndFindNothing)
{
    for (ke::Vector2 direction : {V2(NAN, 0.0f), V2(1.0f, INFINITY)})
    {
        ScopedLogCapture log;
        EXPECT_TRUE(IsAllZero(ke::Physics2D::Raycast(V2(0.0f, -0.2f), direction, kInf, -1)));
        // Even a refused query gives an array that can be counted.
        EXPECT_EQ(ke::Physics2D::RaycastAll(V2(0.0f, -0.2f), direction, kInf, -1)->Count(), 0);
        // Two queries share this capture, and the check only asks that something was reported, not
        // how many lines.
        EXPECT_GE(log.Count(), 1u);
    }
    {
        ScopedLogCapture log;
        EXPECT_EQ(ke::Physics2D::OverlapPoint(V2(NAN, 0.0f), -1), nullptr);
        EXPECT_GE(log.Count(), 1u);
    }
    // A NaN distance casts as far as an infinite one (unscaled fraction), without a report.
    ScopedLogCapture quiet;
    // The ray reaches A as an endless one would, so NaN is accepted as a distance while it is
    // refused in a direction.
    EXPECT_EQ(ke::Physics2D::Raycast(V2(0.0f, -0.2f), V2(1.0f, 0.0f), NAN, -1, -kInf, kInf).GetCollider(),
              W(a));
    EXPECT_EQ(quiet.Count(), 0u) << quiet.All();
}

// The record is written only on a hit. A caller that wants zeros for a miss has to clear it
// beforehand.
TEST_F(ManagedPhysics2DQueryTest, InternalRaycastLeavesTheCallersRecordOnAMiss)
{
    ke::RaycastHit2D hit{};
    // Recognisable values, so that both a cleared and an overwritten record would be noticed.
    hit.m_Distance = 7.0f;
    hit.m_Collider = W<ke::Collider2D>(c);
    ke::Physics2D::Internal_Raycast(V2(0.0f, -0.2f), V2(-1.0f, 0.0f), kInf, -1, -kInf, kInf, hit);
    EXPECT_EQ(hit.m_Distance, 7.0f);
    EXPECT_EQ(hit.GetCollider(), W(c));
    // The same record again, now with a ray that hits, to show that the old contents are replaced.
    ke::Physics2D::Internal_Raycast(V2(0.0f, -0.2f), V2(1.0f, 0.0f), kInf, -1, -kInf, kInf, hit);
    EXPECT_EQ(hit.GetCollider(), W(a));
}

// The expected lists give the order as well as the members, counted from the ray's origin.
TEST_F(ManagedPhysics2DQueryTest, RaycastAllIsSortedAlongTheRayAndNeverNull)
{
    // One cast and the colliders it passes, nearest first; an empty list stands for a miss.
    struct Case
    {
        const char* what;
        Vector2f origin;
        Vector2f direction;
        float distance;
        int32_t mask;
        std::vector<::Collider2D*> expected;
    };
    // A reach of 3 stops short of B's face at 3.5, leaving A alone. From x = 9.5 backwards, E's
    // face at 8.5 comes first. The mask ~(1 << 8) & kDefaultMask drops both layer 8 and layer 2,
    // which removes A and E.
    const std::vector<Case> cases = {
        {"all, infinite", {0.0f, -0.2f}, {1.0f, 0.0f}, kInf, kDefaultMask, {a, b, c}},
        {"backwards from the far end", {9.5f, -0.2f}, {-1.0f, 0.0f}, kInf, -1, {e, c, b, a}},
        {"short", {0.0f, -0.2f}, {1.0f, 0.0f}, 3.0f, -1, {a}},
        {"layer 8 masked out", {0.0f, -0.2f}, {1.0f, 0.0f}, kInf, ~(1 << 8) & kDefaultMask, {b, c}},
        {"across B and D", {4.0f, -5.0f}, {0.0f, 1.0f}, kInf, -1, {b, d}},
        {"a miss", {0.0f, -0.2f}, {-1.0f, 0.0f}, kInf, -1, {}},
        {"mask 0", {0.0f, -0.2f}, {1.0f, 0.0f}, kInf, 0, {}},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.what);
        vantor::ArrayOf<ke::RaycastHit2D>* hits = ke::Physics2D::RaycastAll(
            V2(row.origin.x, row.origin.y), V2(row.direction.x, row.direction.y), row.distance, row.mask);
        // A miss gives an empty array, so scripts can loop over the result without a null check.
        ASSERT_NE(hits, nullptr);
        // The array's class has to be the runtime's own array class for the hit type, or managed
        // code would see an array of some other type.
        EXPECT_EQ(hits->klass, vantor::GetArrayClass(vantor::ClassOf<ke::RaycastHit2D>()));
        // ASSERT, since the loop indexes the array by the expected count.
        ASSERT_EQ(size_t(hits->Count()), row.expected.size());
        for (size_t i = 0; i < row.expected.size(); ++i)
        {
            EXPECT_EQ((*hits)[int64_t(i)].GetCollider(), W(row.expected[i])) << i;
            if (i > 0)
            {
                // Equal fractions are allowed: two colliders may be met at the same distance.
                EXPECT_LE((*hits)[int64_t(i) - 1].GetFraction(), (*hits)[int64_t(i)].GetFraction()) << i;
            }
        }
    }
}

// The caller owns the array and its length is the limit; the return value says how many elements
// from the start were written.
TEST_F(ManagedPhysics2DQueryTest, RayIntersectionNonAllocFillsAtMostTheArray)
{
    // Down the depths through D (-1) and B (1) at (4, 0.1), slanting just enough to cross the planes.
    const ke::Ray ray{ke::Vector3{3.9f, 0.1f, -5.0f}, ke::Vector3{0.01f, 0.0f, 1.0f}};
    DynamicArray<::RaycastHit2D> native;
    // The engine's own result, with room for all hits, supplies the expected order and fractions.
    ASSERT_EQ(Manager().GetRayIntersection(Vector3f(3.9f, 0.1f, -5.0f), Vector3f(0.01f, 0.0f, 1.0f), -1,
                                           native, kInf),
              2);
    ke::RaycastHit2D untouched{};
    // A distance that marks elements the call has left alone.
    untouched.m_Distance = 9.0f;
    // No room, room for one of the two hits, an exact fit, and two elements to spare.
    for (int32_t length : {0, 1, 2, 4})
    {
        SCOPED_TRACE(length);
        auto* results = vantor::ArrayOf<ke::RaycastHit2D>::New(length);
        for (int32_t i = 0; i < length; ++i)
            (*results)[i] = untouched;
        // Length 1 gives min(1, 2) = 1 and length 4 gives min(4, 2) = 2.
        const int32_t expected = std::min(length, 2);
        EXPECT_EQ(ke::Physics2D::GetRayIntersectionNonAlloc(ray, results, kInf, -1), expected);
        for (int32_t i = 0; i < expected; ++i)
        {
            EXPECT_EQ((*results)[i].GetCollider(), W(native[size_t(i)].collider)) << i;
            EXPECT_EQ((*results)[i].GetFraction(), native[size_t(i)].fraction) << i;
        }
        // Elements past the returned count keep their old bytes, so a caller reusing an array must
        // go by the count and not by what it finds there.
        for (int32_t i = expected; i < length; ++i)
            EXPECT_EQ(std::memcmp(&(*results)[i], &untouched, sizeof(untouched)), 0) << i;
    }
    // A null array counts as one without room: the answer is 0 and no exception is raised.
    EXPECT_EQ(ke::Physics2D::GetRayIntersectionNonAlloc(ray, nullptr, kInf, -1), 0);
}

// Lower depth comes first, and the single form has to agree with the first element of the full
// list.
TEST_F(ManagedPhysics2DQueryTest, OverlapPointGivesTheWrappersByDepth)
{
    // One point and the colliders over it, in order of depth.
    struct Case
    {
        const char* what;
        Vector2f point;
        int32_t mask;
        std::vector<::Collider2D*> expected;
    };
    // The point (4, 0.1) lies in both B and D, and D at depth -1 goes before B at 1. At y = -0.3
    // the point is below D's lower edge of about -0.2, so B is left alone.
    const std::vector<Case> cases = {
        {"D over B", {4.0f, 0.1f}, -1, {d, b}},
        {"B alone", {4.0f, -0.3f}, -1, {b}},
        {"A on layer 8", {2.0f, 0.0f}, 1 << 8, {a}},
        {"E skipped by the default mask", {8.0f, 0.0f}, kDefaultMask, {}},
        {"between boxes", {3.0f, 0.0f}, -1, {}},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.what);
        const ke::Vector2 point = V2(row.point.x, row.point.y);
        vantor::ArrayOf<vantor::Ref<ke::Collider2D>>* all = ke::Physics2D::OverlapPointAll(point, row.mask);
        ASSERT_NE(all, nullptr);
        // The array is typed by the base class Collider2D, whatever the classes of its elements
        // are.
        EXPECT_EQ(all->klass, vantor::GetArrayClass(vantor::ClassOf<ke::Collider2D>()));
        ASSERT_EQ(size_t(all->Count()), row.expected.size());
        for (size_t i = 0; i < row.expected.size(); ++i)
            EXPECT_EQ((*all)[int64_t(i)].Get(), W(row.expected[i])) << i;
        // With nothing under the point, the list form gives an empty array but the single form
        // gives null.
        EXPECT_EQ(ke::Physics2D::OverlapPoint(point, row.mask),
                  row.expected.empty() ? nullptr : W<ke::Collider2D>(row.expected[0]));
    }
    // The wrapper is of the collider's own class.
    EXPECT_EQ(ke::Physics2D::OverlapPoint(V2(4.0f, -0.3f), -1)->klass, vantor::ClassOf<ke::BoxCollider2D>());
}

// A collider on a child object belongs to the body of its parent, so a hit on it has to lead to
// the parent's body and transform.
TEST_F(ManagedPhysics2DTest, HitBodyAndTransformComeFromTheBodyThroughAChildCollider)
{
    GameObject& car = MakeObject("Car", Vector3f(0.0f, 0.0f, 0.0f));
    ::Rigidbody2D& body = Add<::Rigidbody2D>(car);
    // A kinematic body is not pulled by gravity, so the car stays where the rays expect it.
    body.SetIsKinematic(true);
    GameObject& wing = MakeObject("Wing", Vector3f(3.0f, 0.0f, 0.0f), car.GetTransformPtr());
    ::BoxCollider2D& wingBox = Add<::BoxCollider2D>(wing);
    ::BoxCollider2D& wall = MakeBox("Wall", Vector3f(0.0f, 5.0f, 0.0f));
    // Needed before the first cast: the boxes were only just created.
    PlaceColliders();

    // Goes up at x = 3, clear of the wall, which covers x from -0.5 to 0.5.
    const ke::RaycastHit2D onWing = ke::Physics2D::Raycast(V2(3.0f, -5.0f), V2(0.0f, 1.0f), kInf, -1);
    EXPECT_EQ(onWing.GetCollider(), W(&wingBox));
    EXPECT_EQ(onWing.GetRigidbody(), W(&body));
    // The car's transform, not the wing's, although the wing is what was hit.
    EXPECT_EQ(onWing.GetTransform(), W(car.GetTransformPtr()));

    const ke::RaycastHit2D onWall = ke::Physics2D::Raycast(V2(0.0f, 10.0f), V2(0.0f, -1.0f), kInf, -1);
    EXPECT_EQ(onWall.GetCollider(), W(&wall));
    // The wall has no body, so the hit falls back to the transform of the collider's own object.
    EXPECT_EQ(onWall.GetRigidbody(), nullptr);
    EXPECT_EQ(onWall.GetTransform(), W(wall.GetGameObject().GetTransformPtr()));

    const ke::RaycastHit2D miss = ke::Physics2D::Raycast(V2(20.0f, 0.0f), V2(0.0f, 1.0f), kInf, -1);
    // The getters have to cope with the all-zero record of a miss, whose collider is null.
    EXPECT_EQ(miss.GetRigidbody(), nullptr);
    EXPECT_EQ(miss.GetTransform(), nullptr);

    // A hit kept past its collider's end: destroyed counts as none.
    DestroyGameObjectHierarchy(wall.GetGameObject());
    // The same `onWall` record as before: the body and transform are looked up at each call, so
    // the answer follows the collider's present state.
    EXPECT_EQ(onWall.GetRigidbody(), nullptr);
    EXPECT_EQ(onWall.GetTransform(), nullptr);
    // The body gone (as a script destroys it), the collider left: the collider's transform.
    ke::Object::DestroyImmediate(W<ke::Object>(&body));
    // The hit was taken while the car still had its body; with the collider alive but the body
    // gone, the lookup finds none.
    EXPECT_EQ(onWing.GetRigidbody(), nullptr);
    EXPECT_EQ(onWing.GetTransform(), W(wing.GetTransformPtr()));
}

// Scripts may query when no 2D world exists. Each call then gives its usual empty answer, quietly,
// rather than failing.
TEST_F(ManagedPhysics2DTest, QueriesBeforeThe2DModuleStartsFindNothing)
{
    // Takes down the module that SetUp started, since the fixture cannot begin without it.
    CleanupPhysics2D();
    ASSERT_EQ(GetPhysics2DManager(), nullptr);
    ScopedLogCapture log;
    EXPECT_TRUE(IsAllZero(ke::Physics2D::Raycast(V2(0.0f, 0.0f), V2(1.0f, 0.0f), kInf, -1)));
    vantor::ArrayOf<ke::RaycastHit2D>* hits =
        ke::Physics2D::RaycastAll(V2(0.0f, 0.0f), V2(1.0f, 0.0f), kInf, -1);
    ASSERT_NE(hits, nullptr);
    EXPECT_EQ(hits->Count(), 0);
    vantor::ArrayOf<vantor::Ref<ke::Collider2D>>* colliders =
        ke::Physics2D::OverlapPointAll(V2(0.0f, 0.0f), -1);
    ASSERT_NE(colliders, nullptr);
    EXPECT_EQ(colliders->Count(), 0);
    EXPECT_EQ(ke::Physics2D::OverlapPoint(V2(0.0f, 0.0f), -1), nullptr);
    // Room for two, so that the 0 below comes from the absent world and not from a full array.
    auto* results = vantor::ArrayOf<ke::RaycastHit2D>::New(2);
    EXPECT_EQ(ke::Physics2D::GetRayIntersectionNonAlloc(
                  ke::Ray{ke::Vector3{0.0f, 0.0f, -1.0f}, ke::Vector3{0.0f, 0.0f, 1.0f}}, results, kInf, -1),
              0);
    // One capture spans all the calls above, so none of them may have logged.
    EXPECT_EQ(log.Count(), 0u) << log.All();
    // Starts the module again, so that TearDown finds the state SetUp left.
    InitializePhysics2D();
}

// Managed static fields are filled by a class initialiser that runs before the first use. Here an
// ordinary query is that first use.
TEST_F(ManagedPhysics2DTest, TheClassInitialiserMakesTheListBeforeAnyStaticMember)
{
    // The result is of no interest; the call is there to set off the initialiser.
    ke::Physics2D::OverlapPoint(V2(0.0f, 0.0f), -1);
    vantor::Ref<vantor::List<vantor::Ref<ke::Rigidbody2D>>> list = ke::Physics2D::m_BodyList;
    ASSERT_NE(list.Get(), nullptr);
    EXPECT_EQ(list->_size, 0);
    // Later calls keep the one list.
    ke::Physics2D::RaycastAll(V2(0.0f, 0.0f), V2(1.0f, 0.0f), kInf, -1);
    // Compared by identity: a second run of the initialiser would have put a new list here.
    EXPECT_EQ(ke::Physics2D::m_BodyList.Get(), list.Get());
}

// Members
// ---------------------------------------------------------------------------------------------------------

TEST_F(ManagedPhysics2DTest, MembersSetThroughTheWrappersReachTheComponents)
{
    // The car is 5 units above the ground box, so the overlap checks near the car cannot pick up
    // the ground.
    GameObject& car = MakeObject("Car", Vector3f(0.0f, 5.0f, 0.0f));
    ::Rigidbody2D& body = Add<::Rigidbody2D>(car);
    ::BoxCollider2D& box = Add<::BoxCollider2D>(car);
    ::BoxCollider2D& ground = MakeBox("Ground", Vector3f(0.0f, 0.0f, 0.0f));
    ke::Rigidbody2D* bodyWrapper = W<ke::Rigidbody2D>(&body);
    ke::BoxCollider2D* boxWrapper = W<ke::BoxCollider2D>(&box);

    // The component accessors answer the typed wrappers.
    ke::Component* transform = W<ke::Component>(car.GetTransformPtr());
    // Asked through the Transform, to show that a component reaches its siblings on the same
    // object.
    EXPECT_EQ(transform->get_rigidbody2D(), bodyWrapper);
    EXPECT_EQ(transform->get_collider2D(), boxWrapper);
    // The ground has a collider but no body, so the accessor gives null.
    EXPECT_EQ(W<ke::Component>(ground.GetGameObject().GetTransformPtr())->get_rigidbody2D(), nullptr);

    // Gives the body some speed first; without it the check for zero velocity below would prove
    // nothing.
    body.GetBody()->SetLinearVelocity(b2Vec2(3.0f, -2.0f));
    bodyWrapper->set_isKinematic(true);
    EXPECT_TRUE(body.GetIsKinematic());
    // Read from the Box2D body as well as from the component, since a flag stored only in the
    // component would not change the simulation.
    EXPECT_EQ(body.GetBody()->GetType(), b2_kinematicBody);
    EXPECT_EQ(body.GetVelocity(), Vector2f(0.0f, 0.0f)); // becoming kinematic stops it
    bodyWrapper->set_isKinematic(false);
    EXPECT_FALSE(body.GetIsKinematic());
    EXPECT_EQ(body.GetBody()->GetType(), b2_dynamicBody);
    // Back under gravity the body has to be awake, or it would hang in the air until something
    // touched it.
    EXPECT_TRUE(body.GetBody()->IsAwake());

    // Switches on and off again, because a flag that only ever gets set would pass a single check.
    for (bool trigger : {true, false})
    {
        boxWrapper->set_isTrigger(trigger);
        EXPECT_EQ(box.GetIsTrigger(), trigger);
        // Guards the index below: a collider without a shape has no fixtures.
        ASSERT_FALSE(box.GetFixtures().empty());
        EXPECT_EQ(box.GetFixtures()[0]->IsSensor(), trigger);
    }

    EXPECT_EQ(boxWrapper->get_attachedRigidbody(), bodyWrapper);
    // A collider that stands on the ground body has no attached body as far as scripts can tell.
    EXPECT_EQ(W<ke::Collider2D>(&ground)->get_attachedRigidbody(), nullptr);

    // A size as a script gives it and as the component is expected to store it.
    struct SizeCase
    {
        ke::Vector2 given;
        Vector2f stored;
    };
    // Each axis is limited separately: in the last row the NaN width becomes the minimum while the
    // height of 1 is kept.
    const SizeCase sizes[] = {
        {V2(2.0f, 0.5f), Vector2f(2.0f, 0.5f)},
        {V2(0.0f, -3.0f), Vector2f(::BoxCollider2D::kMinSize, ::BoxCollider2D::kMinSize)},
        {V2(NAN, 1.0f), Vector2f(::BoxCollider2D::kMinSize, 1.0f)},
    };
    for (const SizeCase& row : sizes)
    {
        boxWrapper->set_size(row.given);
        EXPECT_EQ(box.GetSize(), row.stored);
    }
    // Puts a usable size back after the limits above, as the overlap checks rely on it.
    boxWrapper->set_size(V2(2.0f, 0.5f));
    boxWrapper->set_center(V2(0.5f, -0.25f));
    EXPECT_EQ(box.GetCenter(), Vector2f(0.5f, -0.25f));
    // The shape follows: a point at the new centre is inside the box.
    PlaceColliders();
    // The car at (0, 5) plus the centre offset gives (0.5, 4.75). With a width of 2 the box covers
    // x from -0.5 to 1.5, so 1.4 is inside and -0.6 outside.
    EXPECT_EQ(ke::Physics2D::OverlapPoint(V2(1.4f, 4.75f), -1), boxWrapper);
    EXPECT_EQ(ke::Physics2D::OverlapPoint(V2(-0.6f, 4.75f), -1), nullptr);
    // A centre that cannot be placed leaves the collider without a shape.
    boxWrapper->set_center(V2(NAN, 0.0f));
    EXPECT_TRUE(box.GetFixtures().empty());
    // This point was inside the box a moment ago, so null shows that the old shape is gone from
    // the world and not merely from the component.
    EXPECT_EQ(ke::Physics2D::OverlapPoint(V2(1.4f, 4.75f), -1), nullptr);
}

// A script may hold a wrapper after its engine object has gone. Each member then has to raise the
// managed exception rather than reach for the freed component.
TEST_F(ManagedPhysics2DTest, MembersOfADestroyedReceiverRaiseAndChangeNothing)
{
    GameObject& car = MakeObject("Car", Vector3f(0.0f, 5.0f, 0.0f));
    ::Rigidbody2D& body = Add<::Rigidbody2D>(car);
    ::BoxCollider2D& box = Add<::BoxCollider2D>(car);
    ke::Rigidbody2D* bodyWrapper = W<ke::Rigidbody2D>(&body);
    ke::BoxCollider2D* boxWrapper = W<ke::BoxCollider2D>(&box);
    // Held across the destruction, as a script field would.
    const uint64_t bodyHandle = vantor::HandleNew(bodyWrapper);
    const uint64_t boxHandle = vantor::HandleNew(boxWrapper);
    DestroyGameObjectHierarchy(car);

    // A member call wrapped up so that Catch can run it and give back the exception it raised.
    struct Case
    {
        const char* name;
        std::function<void()> call;
    };
    const std::vector<Case> cases = {
        {"Rigidbody2D.set_isKinematic", [&] { bodyWrapper->set_isKinematic(true); }},
        {"Collider2D.set_isTrigger", [&] { boxWrapper->set_isTrigger(true); }},
        {"Collider2D.get_attachedRigidbody", [&] { boxWrapper->get_attachedRigidbody(); }},
        {"BoxCollider2D.set_center", [&] { boxWrapper->set_center(V2(1.0f, 1.0f)); }},
        {"BoxCollider2D.set_size", [&] { boxWrapper->set_size(V2(1.0f, 1.0f)); }},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        // Catch hands back the exception as a record, so one failing case does not stop the rest
        // of the table.
        EXPECT_EQ(Catch(row.call).className, "NullReferenceException");
    }
    // A null reference in converted code raises before any call.
    EXPECT_EQ(Catch([] { vantor::Ref<ke::Collider2D>(nullptr)->set_isTrigger(true); }).className,
              "NullReferenceException");
    // Freed only after the last use of the wrappers, as the handles are what holds them.
    vantor::HandleFree(bodyHandle);
    vantor::HandleFree(boxHandle);
}

// The Collision2D maker
// ---------------------------------------------------------------------------------------------------------

TEST_F(ManagedPhysics2DTest, TheMakerGivesEachSideTheOtherSidesObjects)
{
    ::BoxCollider2D& ground = MakeBox("Ground", Vector3f(0.0f, 0.0f, 0.0f));
    ::BoxCollider2D& crate = MakeBox("Crate", Vector3f(0.0f, 1.0f, 0.0f), Vector2f(1, 1), true);
    ::Rigidbody2D* crateBody = crate.GetAttachedRigidbody();
    // The record below is given this body, so the test needs the crate to have one.
    ASSERT_NE(crateBody, nullptr);
    // Filled by hand instead of by a simulated contact, so each number can be traced to the
    // managed object.
    ContactRecord2D record;
    record.rigidbodyA = nullptr;
    record.colliderA = &ground;
    record.rigidbodyB = crateBody;
    record.colliderB = &crate;
    record.pointCount = 2;
    record.normal = Vector2f(0.0f, 1.0f);
    record.points[0] = Vector2f(-0.5f, 0.5f);
    record.points[1] = Vector2f(0.5f, 0.5f);
    // Unequal components with different signs, so that a swapped axis or a missed negation shows
    // up.
    record.relativeVelocity = Vector2f(0.25f, -3.0f);

    IPhysics2D* module = GetIPhysics2D();
    ASSERT_NE(module, nullptr);
    // One record serves both sides; `fromASide` says which side is to receive the message.
    for (bool fromASide : {true, false})
    {
        SCOPED_TRACE(fromASide ? "ground's side" : "crate's side");
        record.fromASide = fromASide;
        auto* collision = reinterpret_cast<ke::Collision2D*>(ToVantor(module->Collision2DToManaged(&record)));
        ASSERT_NE(collision, nullptr);
        EXPECT_EQ(collision->klass, vantor::ClassOf<ke::Collision2D>());
        ::Collider2D* other = fromASide ? static_cast<::Collider2D*>(&crate) : &ground;
        ::Collider2D* own = fromASide ? static_cast<::Collider2D*>(&ground) : &crate;
        // The ground has no body, so the crate is told null here and has to rely on the collider.
        EXPECT_EQ(collision->m_Rigidbody.Get(), fromASide ? W<ke::Rigidbody2D>(crateBody) : nullptr);
        EXPECT_EQ(collision->m_Collider.Get(), W(other));
        // The crate, on side B, gets the values as recorded. The ground gets them negated: (0.25,
        // -3) becomes (-0.25, 3), and the upward normal points down.
        const float sign = fromASide ? -1.0f : 1.0f;
        EXPECT_EQ(collision->m_RelativeVelocity.x, sign * 0.25f);
        EXPECT_EQ(collision->m_RelativeVelocity.y, sign * -3.0f);
        ASSERT_NE(collision->m_Contacts.Get(), nullptr);
        ASSERT_EQ(collision->m_Contacts->Count(), 2);
        for (int32_t i = 0; i < 2; ++i)
        {
            const ke::ContactPoint2D& point = (*collision->m_Contacts)[i];
            // The points are the same for both sides; only directions and velocities depend on the
            // view.
            EXPECT_EQ(point.m_Point.x, record.points[i].x);
            EXPECT_EQ(point.m_Point.y, record.points[i].y);
            EXPECT_EQ(point.m_Normal.x, 0.0f);
            EXPECT_EQ(point.m_Normal.y, sign * 1.0f);
            // In a contact, m_Collider is the object that was met and m_OtherCollider is the
            // receiver's own, so the word "other" points at oneself here.
            EXPECT_EQ(point.m_Collider.Get(), W(other));
            EXPECT_EQ(point.m_OtherCollider.Get(), W(own));
        }
    }
    // A trigger-like record without points: an empty contacts array, never null.
    record.pointCount = 0;
    auto* empty = reinterpret_cast<ke::Collision2D*>(ToVantor(module->Collision2DToManaged(&record)));
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(empty->m_Contacts.Get(), nullptr);
    EXPECT_EQ(empty->m_Contacts->Count(), 0);
    // No record gives no object, and the call does not fail.
    EXPECT_EQ(module->Collision2DToManaged(nullptr), nullptr);
}

// The maker needs both the Collision2D and the ContactPoint2D class. Each is taken away in turn,
// so neither check can hide behind the other.
TEST_F(ManagedPhysics2DTest, AMakerWithoutItsManagedClassesAnswersNullWithOneError)
{
    ::BoxCollider2D& ground = MakeBox("Ground", Vector3f(0.0f, 0.0f, 0.0f));
    ::BoxCollider2D& crate = MakeBox("Crate", Vector3f(0.0f, 1.0f, 0.0f));
    ContactRecord2D record;
    record.colliderA = &ground;
    record.colliderB = &crate;
    // One point, so that a contact array would really be needed.
    record.pointCount = 1;
    // A reference to the table the engine itself uses, not a copy, so what is changed here has to
    // be put back.
    CommonScriptingClasses& common = GetScriptManagerRecord().commonClasses;
    // Walks over pointers to members, which lets one loop body clear and restore either field.
    for (ScriptingClassPtr CommonScriptingClasses::*missing :
         {&CommonScriptingClasses::collision2D, &CommonScriptingClasses::contactPoint2D})
    {
        ScriptingClassPtr saved = common.*missing;
        common.*missing = nullptr;
        ScopedLogCapture log;
        EXPECT_EQ(GetIPhysics2D()->Collision2DToManaged(&record), nullptr);
        // Exactly one line per attempt, whichever class is absent.
        EXPECT_EQ(log.Count(), 1u) << log.All();
        EXPECT_NE(log.All().find("Collision2D"), std::string::npos) << log.All();
        // The checks above are EXPECT, which do not leave the function, so this line is reached
        // even when one of them fails.
        common.*missing = saved;
    }
}

// Messages in a player-loop run
// ---------------------------------------------------------------------------------------------------------

class ManagedPhysics2DMessageTest : public ManagedPhysics2DTest
{
protected:
    // Gets the clock going before a test creates its objects, so that nothing has fallen or
    // touched when the test begins to count messages.
    void SetUp() override
    {
        ManagedPhysics2DTest::SetUp();
        // The first two frames after a reset do not follow the clock.
        RunFrame();
        RunFrame();
    }

    // Frames until the predicate holds (at most 200); false when it never did.
    template <class Predicate> bool RunUntil(Predicate done)
    {
        // 200 frames of 25 ms are 5 seconds of game time, which bounds the wait if a message does
        // not come.
        for (int i = 0; i < 200; ++i)
        {
            // Tested before the frame, so a condition that already holds costs no further
            // simulation.
            if (done())
                return true;
            RunFrame();
        }
        // The last frame of the loop has not been checked yet.
        return done();
    }

    // Returns copies in the order the messages came, so the result stays usable after the shared
    // list is cleared.
    static std::vector<Received> Of(const std::string& message, const std::string& receiver)
    {
        std::vector<Received> found;
        for (const Received& received : ReceivedMessages())
            if (received.message == message && received.receiver == receiver)
                found.push_back(received);
        return found;
    }
};

TEST_F(ManagedPhysics2DMessageTest, ABoxLandingOnTheGroundGetsTheGroundsCollisionAndTheGroundTheBoxs)
{
    ::BoxCollider2D& ground = MakeBox("Ground", Vector3f(0.0f, 0.0f, 0.0f), Vector2f(10.0f, 1.0f));
    ::BoxCollider2D& box = MakeBox("Box", Vector3f(0.0f, 1.6f, 0.0f), Vector2f(1.0f, 1.0f), true);
    ::Rigidbody2D* body = box.GetAttachedRigidbody();
    ASSERT_NE(body, nullptr);
    AddScript(ground.GetGameObject(), "ContactRecorder");
    // Kept for later: the script instance is read directly for the Collision2D it holds.
    ScriptBehaviour* boxScript = AddScript(box.GetGameObject(), "ContactRecorder");
    // Stops after the first frame that delivers anything; the frame is run to its end, so both
    // sides' messages are in by then.
    ASSERT_TRUE(RunUntil([] { return !ReceivedMessages().empty(); }));

    // One enter each, in the same report.
    ASSERT_EQ(ReceivedMessages().size(), 2u);
    const std::vector<Received> onBox = Of("OnCollisionEnter2D", "Box");
    const std::vector<Received> onGround = Of("OnCollisionEnter2D", "Ground");
    ASSERT_EQ(onBox.size(), 1u);
    ASSERT_EQ(onGround.size(), 1u);

    // The box's view: the ground's collider (the wrapper GetComponent answers), no body, contacts whose
    // normal points up towards the box, and a downward velocity relative to the ground.
    const Received& boxSide = onBox[0];
    ke::GameObject* groundObject = W<ke::GameObject>(&ground.GetGameObject());
    EXPECT_EQ(boxSide.argumentClass, vantor::ClassOf<ke::Collision2D>());
    // The argument has to be the same object GetComponent gives, so that scripts can compare the
    // two.
    EXPECT_EQ(boxSide.collider, groundObject->GetComponent<ke::BoxCollider2D>());
    EXPECT_EQ(boxSide.collider, W(&ground));
    EXPECT_EQ(boxSide.rigidbody, nullptr);
    // A Box2D contact between two polygons has one or two points.
    ASSERT_GE(boxSide.contacts.size(), 1u);
    ASSERT_LE(boxSide.contacts.size(), 2u);
    for (const ke::ContactPoint2D& contact : boxSide.contacts)
    {
        EXPECT_NEAR(contact.m_Normal.x, 0.0f, 1e-5f);
        EXPECT_NEAR(contact.m_Normal.y, 1.0f, 1e-5f);
        // The ground's top is at 0.5. The margin allows for the boxes overlapping slightly or
        // being a little apart at contact.
        EXPECT_NEAR(contact.m_Point.y, 0.5f, 0.05f);
        EXPECT_EQ(contact.m_Collider.Get(), W(&ground));
        EXPECT_EQ(contact.m_OtherCollider.Get(), W(&box));
    }
    // Only the direction and a modest speed are asked for, as the exact value depends on the step
    // in which the boxes meet.
    EXPECT_LT(boxSide.relativeVelocity.y, -0.5f);

    // The ground's view is the opposite.
    const Received& groundSide = onGround[0];
    EXPECT_EQ(groundSide.rigidbody, W(body));
    EXPECT_EQ(groundSide.collider, W(&box));
    // Checked first, because the loop indexes both lists by the ground's count.
    ASSERT_EQ(groundSide.contacts.size(), boxSide.contacts.size());
    for (size_t i = 0; i < groundSide.contacts.size(); ++i)
    {
        // Equal to the last bit: both views come from one contact, and changing the sign does not
        // round.
        EXPECT_EQ(groundSide.contacts[i].m_Normal.y, -boxSide.contacts[i].m_Normal.y);
        EXPECT_EQ(groundSide.contacts[i].m_Point.x, boxSide.contacts[i].m_Point.x);
        EXPECT_EQ(groundSide.contacts[i].m_Collider.Get(), W(&box));
        EXPECT_EQ(groundSide.contacts[i].m_OtherCollider.Get(), W(&ground));
    }
    EXPECT_EQ(groundSide.relativeVelocity.x, -boxSide.relativeVelocity.x);
    EXPECT_EQ(groundSide.relativeVelocity.y, -boxSide.relativeVelocity.y);

    // The Collision2D the box's script kept survives a collection with its fields.
    auto* recorder = static_cast<ContactRecorder*>(boxScript->GetInstance());
    ke::Collision2D* kept = recorder->kept.Get();
    ASSERT_NE(kept, nullptr);
    // A weak handle does not keep its target alive. If it still leads to the object after the
    // collection, the script's field must have held it.
    const uint64_t weak = vantor::HandleNew(kept, vantor::kHandleWeak);
    vantor::CollectGarbage();
    EXPECT_EQ(vantor::HandleGetTarget(weak), kept);
    EXPECT_EQ(kept->m_Collider.Get(), W(&ground));
    // Follows the array too: an object that survived with a freed contacts array would fail here.
    EXPECT_EQ(kept->m_Contacts->Count(), int32_t(boxSide.contacts.size()));
    vantor::HandleFree(weak);

    // Resting there: stays follow, with a Collision2D each time.
    ReceivedMessages().clear();
    RunFrame();
    const std::vector<Received> stays = Of("OnCollisionStay2D", "Box");
    // One frame, one stay message for the box, and no repeat of the enter.
    ASSERT_EQ(stays.size(), 1u);
    EXPECT_EQ(stays[0].collider, W(&ground));
}

// A trigger does not stop the box, so it falls from above the gate, passes through and leaves it
// below.
TEST_F(ManagedPhysics2DMessageTest, ABoxFallingThroughATriggerGetsTheTriggersColliderOfItsOwnClass)
{
    ::BoxCollider2D& gate = MakeBox("Gate", Vector3f(0.0f, 0.0f, 0.0f), Vector2f(2.0f, 0.2f));
    // Set before the first frame, so the pair does not start out as a solid contact.
    gate.SetIsTrigger(true);
    ::BoxCollider2D& box = MakeBox("Box", Vector3f(0.0f, 1.0f, 0.0f), Vector2f(0.5f, 0.5f), true);
    AddScript(gate.GetGameObject(), "ContactRecorder");
    AddScript(box.GetGameObject(), "ContactRecorder");
    // Waits for the exit rather than the enter, so the counts below cover the whole passage.
    ASSERT_TRUE(RunUntil([] { return !Of("OnTriggerExit2D", "Box").empty(); }));

    const std::vector<Received> boxEnters = Of("OnTriggerEnter2D", "Box");
    const std::vector<Received> gateEnters = Of("OnTriggerEnter2D", "Gate");
    // The overlap lasts for several frames at this size and speed or for just one; either way
    // there is a single enter for each side.
    ASSERT_EQ(boxEnters.size(), 1u);
    ASSERT_EQ(gateEnters.size(), 1u);
    EXPECT_EQ(boxEnters[0].collider, W(&gate));
    // The handler's parameter is a Collider2D, yet the object passed is the gate's own
    // BoxCollider2D wrapper.
    EXPECT_EQ(boxEnters[0].argumentClass, vantor::ClassOf<ke::BoxCollider2D>());
    EXPECT_EQ(gateEnters[0].collider, W(&box));
    EXPECT_EQ(gateEnters[0].argumentClass, vantor::ClassOf<ke::BoxCollider2D>());
    // No collision messages for a trigger pair.
    EXPECT_TRUE(Of("OnCollisionEnter2D", "Box").empty());
}

TEST_F(ManagedPhysics2DMessageTest, ACollisionMethodTakingAnotherTypeIsRefusedWithTheMessageReport)
{
    ::BoxCollider2D& ground = MakeBox("Ground", Vector3f(0.0f, 0.0f, 0.0f), Vector2f(10.0f, 1.0f));
    ::BoxCollider2D& box = MakeBox("Box", Vector3f(0.0f, 1.6f, 0.0f), Vector2f(1.0f, 1.0f), true);
    // Begins before the scripts are added, so a report made while their methods are looked up is
    // captured as well.
    ScopedLogCapture log;
    AddScript(box.GetGameObject(), "WrongCollisionParameter");
    AddScript(ground.GetGameObject(), "ContactRecorder");
    // The ground's recorder shows that the contact took place and was delivered. Without it,
    // silence on the box's side would prove nothing.
    ASSERT_TRUE(RunUntil([] { return !Of("OnCollisionEnter2D", "Ground").empty(); }));
    EXPECT_NE(log.All().find("This message parameter has to be of type: Collision2D"), std::string::npos)
        << log.All();
    // The marker is the only thing the mistyped method writes, so its absence means that the
    // method was not called with a Collision2D in place of a Collider2D.
    for (const Received& received : ReceivedMessages())
        EXPECT_NE(received.message, "wrong parameter called");
}
} // namespace
} // namespace physics2dapitest
