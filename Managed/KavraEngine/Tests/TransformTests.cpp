/*
 * Checks the managed transform wrapper against the engine transform behind it. Engine objects are
 * built with Make or MakeRig, W fetches the wrapper, and a test then acts through one side and
 * reads back through the other. Where both sides should return the very same value the comparison
 * uses tolerance 0; where a value has been through a conversion, a small tolerance absorbs the
 * rounding. The later tests cover what has no plain getter to compare with: destroyed objects,
 * degenerate directions, reparenting, removal during enumeration and the logged warning.
 */
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/UI/RectTransform.h"
#include "Managed/KavraEngine/Tests/SceneTestSupport.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Tags/TagManager.h"
#include "Runtime/Foundation/Tests/Log/LogEntryRecorder.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace enginetest
{
namespace
{
namespace ke = kavraengine;

// An engine class under the rect-transform ID, so that its wrappers are KavraEngine.RectTransform.
class RectTransformDouble : public ::Transform
{
public:
    using Super = ::Transform;
    static constexpr int kClassID = ClassID::RectTransform;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<RectTransformDouble>(); }
    RectTransformDouble(MemoryLabel label, ObjectCreateMode mode) : ::Transform(label, mode) {}
};

// Absolute and applied to one component at a time, so it suits the small coordinates used here.
// Tests that work in degrees or chain several turns pass 1e-3 instead.
constexpr float kTolerance = 1e-4f;

::testing::AssertionResult Near(Vector3f expected, ke::Vector3 actual, float tolerance = kTolerance)
{
    // The comparison is inclusive, so tolerance 0 demands equal components, while -0 still matches
    // +0. A NaN component makes its comparison false and so ends in the failure branch.
    if (std::fabs(expected.x - actual.x) <= tolerance && std::fabs(expected.y - actual.y) <= tolerance &&
        std::fabs(expected.z - actual.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "expected (" << expected.x << ", " << expected.y << ", " << expected.z << ") got (" << actual.x
           << ", " << actual.y << ", " << actual.z << ")";
}

// q and -q are the same rotation; tolerance 0 asks for the very same components.
::testing::AssertionResult SameRotation(Quaternionf expected, ke::Quaternion actual,
                                        float tolerance = kTolerance)
{
    // For unit quaternions the dot product is the cosine of half the angle between them, and its
    // absolute value treats q and -q alike. With 1e-4 the half angle may reach about 0.014
    // radians, so rotations up to roughly 1.6 degrees apart still pass. Inputs that are not of
    // unit length distort the result.
    const float dot =
        expected.x * actual.x + expected.y * actual.y + expected.z * actual.z + expected.w * actual.w;
    // Sign counts here: q and -q fail this comparison although they turn the same way.
    const bool exact =
        expected.x == actual.x && expected.y == actual.y && expected.z == actual.z && expected.w == actual.w;
    // Tolerance 0 cannot go through the dot product, because the rounded squares of even identical
    // components may not sum to exactly 1.
    if (tolerance == 0.0f ? exact : std::fabs(std::fabs(dot) - 1.0f) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "expected (" << expected.x << ", " << expected.y << ", " << expected.z << ", " << expected.w
           << ") got (" << actual.x << ", " << actual.y << ", " << actual.z << ", " << actual.w << ")";
}

// Q and V copy components from the managed math types into the engine ones. Nothing is
// renormalised, so a result that has drifted off unit length stays visible to the comparison.
Quaternionf Q(ke::Quaternion q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}
Vector3f V(ke::Vector3 v)
{
    return Vector3f(v.x, v.y, v.z);
}

class TransformTest : public SceneEngineTest
{
protected:
    // The RectTransform test at the end depends on this registration: it asks for a component by
    // that name and expects a wrapper of the managed RectTransform class.
    void RegisterMoreClasses() override { RegisterClassCallbacksOf<RectTransformDouble>(); }

    // The component must be some kind of transform, since the transform pointer of the new game
    // object is dereferenced without a check. The trailing nullptr ends the list of component
    // names.
    static ::Transform& Make(const char* name, ::Transform* parent = nullptr,
                             const char* component = "Transform")
    {
        ::GameObject* gameObject = CreateGameObjectWithComponents(name, component, nullptr);
        ::Transform& transform = *gameObject->GetTransformPtr();
        if (parent != nullptr)
            transform.SetParent(parent);
        return transform;
    }
    // The cast is unchecked, so the object passed in has to be a transform. Tests compare the
    // results by address, which relies on repeated lookups for one live object yielding the same
    // wrapper.
    static ke::Transform* W(::Object* object)
    {
        return static_cast<ke::Transform*>(ScriptingWrapperForObject(object));
    }
    static vantor::ManagedString* S(const char* text) { return vantor::StringNew(text); }

    // A posed parent (moved, turned, scaled unevenly) with one child.
    struct Rig
    {
        ::Transform* parent;
        ::Transform* child;
    };
    // The child's position and rotation are set after it is attached, so they are local values
    // under the posed parent. Its scale is not set here and stays as the attachment left it.
    static Rig MakeRig()
    {
        ::Transform& parent = Make("Chassis");
        parent.SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
        // The raw components have a squared length of 0.94, so they must be normalised before they
        // describe a pure rotation.
        parent.SetLocalRotation(Normalize(Quaternionf(0.2f, 0.5f, -0.1f, 0.8f)));
        // Uneven scale together with a turn makes local and world values differ clearly, so a
        // getter that returned the wrong one of the two would be noticed.
        parent.SetLocalScale(Vector3f(2.0f, 1.0f, 0.5f));
        ::Transform& child = Make("Wheel", &parent);
        child.SetLocalPosition(Vector3f(0.5f, -1.0f, 2.0f));
        child.SetLocalRotation(Normalize(Quaternionf(-0.3f, 0.1f, 0.4f, 0.7f)));
        return {&parent, &child};
    }
};

TEST_F(TransformTest, PoseGettersReadTheEngineValues)
{
    Rig rig = MakeRig();
    ke::Transform* child = W(rig.child);
    // Tolerance 0 throughout this test: the wrapper should hand over the engine's own result, not
    // a recomputed one.
    EXPECT_TRUE(Near(rig.child->GetPosition(), child->get_position(), 0.0f));
    EXPECT_TRUE(Near(rig.child->GetLocalPosition(), child->get_localPosition(), 0.0f));
    EXPECT_TRUE(Near(rig.child->GetLocalScale(), child->get_localScale(), 0.0f));
    EXPECT_TRUE(Near(rig.child->GetLossyScale(), child->get_lossyScale(), 0.0f));
    EXPECT_TRUE(Near(rig.child->GetLocalEulerAngles(), child->get_localEulerAngles(), 0.0f));
    // The world rotation is checked in x and w and the local one in y and z, so between them the
    // two getters cover the four component positions.
    const ke::Quaternion rotation = child->get_rotation();
    const Quaternionf engineRotation = rig.child->GetRotation();
    EXPECT_EQ(rotation.x, engineRotation.x);
    EXPECT_EQ(rotation.w, engineRotation.w);
    const ke::Quaternion local = child->get_localRotation();
    EXPECT_EQ(local.y, rig.child->GetLocalRotation().y);
    EXPECT_EQ(local.z, rig.child->GetLocalRotation().z);
    const Matrix4x4f toWorld = rig.child->GetLocalToWorldMatrix();
    const Matrix4x4f toLocal = rig.child->GetWorldToLocalMatrix();
    const ke::Matrix4x4 managedToWorld = child->get_localToWorldMatrix();
    const ke::Matrix4x4 managedToLocal = child->get_worldToLocalMatrix();
    // Equal size is what makes the byte comparisons below cover the complete matrix. Comparing
    // bytes also pins the element order, so a transposed copy would fail.
    static_assert(sizeof(ke::Matrix4x4) == sizeof(Matrix4x4f));
    EXPECT_EQ(std::memcmp(&managedToWorld, &toWorld, sizeof toWorld), 0);
    EXPECT_EQ(std::memcmp(&managedToLocal, &toLocal, sizeof toLocal), 0);

    // The point goes through both the vector overload and the three-float overload, and both must
    // match the same engine result.
    const ke::Vector3 v{0.25f, -2.0f, 4.0f};
    EXPECT_TRUE(Near(rig.child->TransformPoint(V(v)), child->TransformPoint(v), 0.0f));
    EXPECT_TRUE(Near(rig.child->TransformPoint(V(v)), child->TransformPoint(v.x, v.y, v.z), 0.0f));
    EXPECT_TRUE(Near(rig.child->InverseTransformPoint(V(v)), child->InverseTransformPoint(v), 0.0f));
    EXPECT_TRUE(Near(rig.child->TransformDirection(V(v)), child->TransformDirection(v), 0.0f));
    EXPECT_TRUE(Near(rig.child->InverseTransformDirection(V(v)), child->InverseTransformDirection(v), 0.0f));
}

TEST_F(TransformTest, PoseSettersWriteThroughTheEngine)
{
    Rig rig = MakeRig();
    ke::Transform* child = W(rig.child);
    // A world position is stored relative to the parent, so reading it back passes through the
    // parent's turn and scale. That is why the next check allows rounding, while the one after it
    // compares two readings of the same state exactly.
    child->set_position(ke::Vector3{4.0f, 5.0f, 6.0f});
    EXPECT_TRUE(Near(Vector3f(4.0f, 5.0f, 6.0f), child->get_position()));
    EXPECT_TRUE(Near(rig.child->GetPosition(), child->get_position(), 0.0f));
    child->set_localPosition(ke::Vector3{-1.0f, 0.5f, 0.0f});
    // Local values need no conversion through the parent, so they must come back exactly.
    EXPECT_EQ(rig.child->GetLocalPosition(), Vector3f(-1.0f, 0.5f, 0.0f));
    child->set_localScale(ke::Vector3{3.0f, 2.0f, 1.0f});
    EXPECT_EQ(rig.child->GetLocalScale(), Vector3f(3.0f, 2.0f, 1.0f));

    const Quaternionf world = Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f));
    child->set_rotation(ke::Quaternion{world.x, world.y, world.z, world.w});
    EXPECT_TRUE(SameRotation(world, child->get_rotation()));
    EXPECT_TRUE(SameRotation(rig.child->GetRotation(), child->get_rotation(), 0.0f));
    // These components already have unit length (0.36 + 0.64 = 1) and describe a turn of about
    // 73.7 degrees about y.
    const Quaternionf local = Normalize(Quaternionf(0.0f, 0.6f, 0.0f, 0.8f));
    child->set_localRotation(ke::Quaternion{local.x, local.y, local.z, local.w});
    EXPECT_TRUE(SameRotation(local, child->get_localRotation()));
    // A quarter turn about y alone, with x and z at 0, avoids the question of which of several
    // equivalent angle triples comes back.
    child->set_localEulerAngles(ke::Vector3{0.0f, 90.0f, 0.0f});
    EXPECT_TRUE(Near(Vector3f(0.0f, 90.0f, 0.0f), child->get_localEulerAngles(), 1e-3f));
    EXPECT_TRUE(Near(rig.child->GetLocalEulerAngles(), child->get_localEulerAngles(), 0.0f));

    // World Euler angles go through the radian conversions and come back.
    child->SetEulerAngles(ke::Vector3{10.0f, 20.0f, 30.0f});
    EXPECT_TRUE(Near(Vector3f(10.0f, 20.0f, 30.0f), child->GetEulerAngles(), 1e-3f));
    // Read from the engine after the managed setter, so the three axis checks compare the
    // wrapper's axes with basis vectors turned by the engine's own rotation.
    const Quaternionf turned = rig.child->GetRotation();
    EXPECT_TRUE(Near(RotateVectorByQuat(turned, Vector3f(1.0f, 0.0f, 0.0f)), child->GetRightAxis()));
    EXPECT_TRUE(Near(RotateVectorByQuat(turned, Vector3f(0.0f, 1.0f, 0.0f)), child->GetUpAxis()));
    EXPECT_TRUE(Near(RotateVectorByQuat(turned, Vector3f(0.0f, 0.0f, 1.0f)), child->GetForwardAxis()));
    // Just the up axis is pinned. How far the transform ends up turned about that axis is left
    // open.
    child->SetUpAxis(ke::Vector3{1.0f, 0.0f, 0.0f});
    EXPECT_TRUE(Near(Vector3f(1.0f, 0.0f, 0.0f), child->GetUpAxis()));
}

TEST_F(TransformTest, HierarchyCallsFollowTheEngine)
{
    ::Transform& car = Make("Car");
    ::Transform& body = Make("Body", &car);
    ::Transform& wheel = Make("Wheel", &body);
    ::Transform& spoiler = Make("Spoiler", &car);
    ke::Transform* wrapper = W(&car);
    // Direct children are counted: Body and Spoiler make 2, and Wheel, one level further down, is
    // left out.
    EXPECT_EQ(wrapper->get_childCount(), 2);
    EXPECT_EQ(wrapper->GetChild(1), W(&spoiler));
    // The indices are one below the range, one past its end (there are 2 children) and the lowest
    // 32-bit integer.
    for (int32_t index : {-1, 2, int32_t(0x80000000u)})
    {
        Raised raised = Catch([&] { wrapper->GetChild(index); });
        EXPECT_EQ(raised.className, "KavraException") << index;
        EXPECT_EQ(raised.message, "Transform child out of bounds") << index;
    }
    // A slash steps down one level, so this path reaches a grandchild of the receiver.
    EXPECT_EQ(wrapper->Find(S("Body/Wheel")), W(&wheel));
    EXPECT_EQ(wrapper->FindChildByName(S("Spoiler")), W(&spoiler));
    EXPECT_EQ(wrapper->Find(S("Bonnet")), nullptr);
    EXPECT_EQ(wrapper->Find(nullptr), W(&car)) << "a null name is the empty path";
    // The relation holds at any depth, here over two levels, and a transform also counts as a
    // child of itself. It does not hold upwards.
    EXPECT_TRUE(W(&wheel)->IsChildOf(wrapper));
    EXPECT_TRUE(wrapper->IsChildOf(wrapper));
    EXPECT_FALSE(wrapper->IsChildOf(W(&wheel)));
    EXPECT_EQ(Catch([&] { wrapper->IsChildOf(nullptr); }).className, "NullReferenceException");

    // The order was Body, Spoiler. Moving Spoiler to the front must show on the engine side and
    // through the wrapper's index alike.
    W(&spoiler)->SetAsFirstSibling();
    EXPECT_EQ(car.GetChildPtr(0), &spoiler);
    EXPECT_EQ(wrapper->GetChild(0), W(&spoiler));

    // The flag is cleared first because building the hierarchy may already have set it; only then
    // does the change to true prove anything.
    wrapper->set_hasChanged(false);
    EXPECT_FALSE(wrapper->get_hasChanged());
    wrapper->set_hasChanged(true);
    EXPECT_TRUE(car.GetHasChanged());
    EXPECT_TRUE(wrapper->get_hasChanged());
}

// A wrapper can outlive its engine object. Members called on such a wrapper must raise the managed
// exception instead of reaching into freed memory.
TEST_F(TransformTest, DeadReceiversRaiseNullReference)
{
    ke::Transform* dead = W(&Make("Ghost"));
    // The engine object is reached through the pointer cached in the wrapper, which has to be read
    // before the destruction.
    DestroyGameObjectHierarchy(
        *static_cast<::Transform*>(ScriptingObjectGetCachedPtr(dead))->GetGameObjectPtr());
    // The lambdas only store the calls; they run in the loop below, where the name labels a
    // failure. A null parent is a valid argument for SetParent, so the exception expected from
    // that entry comes from the dead receiver.
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"get_position", [&] { dead->get_position(); }},
        {"set_localScale",
         [&] {
             dead->set_localScale(ke::Vector3{1.0f, 1.0f, 1.0f});
         }},
        {"LookAt",
         [&] {
             dead->LookAt(ke::Vector3{0.0f, 0.0f, 1.0f});
         }},
        {"Rotate about an own axis",
         [&] {
             dead->Rotate(ke::Vector3{0.0f, 1.0f, 0.0f}, 5.0f);
         }},
        {"get_childCount", [&] { dead->get_childCount(); }},
        {"SetParent", [&] { dead->SetParent(nullptr); }},
    };
    for (const auto& [name, call] : calls)
        EXPECT_EQ(Catch(call).className, "NullReferenceException") << name;
}

TEST_F(TransformTest, RotateOnARotatedParentMatchesThePlainProducts)
{
    Rig rig = MakeRig();
    // The parent keeps its turn but loses its uneven scale, so the expected values are plain
    // products of rotations.
    rig.parent->SetLocalScale(Vector3f(1.0f, 1.0f, 1.0f));
    ke::Transform* child = W(rig.child);
    const ke::Vector3 euler{15.0f, -40.0f, 70.0f};
    // Rotate takes degrees while this conversion takes radians, hence the scaling: 15 degrees
    // becomes about 0.262.
    const ke::Quaternion q = ke::Quaternion::Internal_FromEulerRad(
        ke::Vector3::MultiplyByScalar(euler, ke::Transform::kDegreesToRadians));

    // Taken before the call because the transform is changed in place. A turn about the own axes
    // multiplies on the right of the local rotation.
    const Quaternionf localBefore = rig.child->GetLocalRotation();
    child->Rotate(euler);
    EXPECT_TRUE(SameRotation(localBefore * Q(q), child->get_localRotation()));

    // For world axes the turn multiplies on the left of the world rotation. Under a turned parent
    // the two orders give different results, so mixing them up would fail here.
    const Quaternionf worldBefore = rig.child->GetRotation();
    child->Rotate(euler.x, euler.y, euler.z, ke::Space::World);
    EXPECT_TRUE(SameRotation(Q(q) * worldBefore, child->get_rotation()));

    // Any value other than Self turns about the world axes.
    const Quaternionf again = rig.child->GetRotation();
    child->Rotate(euler, static_cast<ke::Space>(7));
    EXPECT_TRUE(SameRotation(Q(q) * again, child->get_rotation()));
}

TEST_F(TransformTest, RotateByAnglesOnAnUnturnedTransformTurnsAboutY)
{
    // Without a parent or an earlier turn the own and world axes coincide, so both spaces must
    // give the same axes.
    for (ke::Space space : {ke::Space::Self, ke::Space::World})
    {
        // A new object for each space keeps the second quarter turn from adding to the first.
        ke::Transform* wrapper = W(&Make("Cone"));
        wrapper->Rotate(ke::Vector3{0.0f, 90.0f, 0.0f}, space);
        // A turn of 90 degrees about y carries +x to -z and +z to +x, which fixes the sense of
        // rotation as well as the axis.
        EXPECT_TRUE(Near(Vector3f(0.0f, 0.0f, -1.0f), wrapper->GetRightAxis())) << int(space);
        EXPECT_TRUE(Near(Vector3f(1.0f, 0.0f, 0.0f), wrapper->GetForwardAxis())) << int(space);
    }
}

TEST_F(TransformTest, AxisAngleRotateUsesOwnOrWorldAxes)
{
    Rig rig = MakeRig();
    rig.parent->SetLocalScale(Vector3f(1.0f, 1.0f, 1.0f));
    ke::Transform* child = W(rig.child);
    const ke::Vector3 axis{0.0f, 0.0f, 1.0f};

    const Quaternionf before = rig.child->GetRotation();
    // The expected value is built in world terms: the own z axis is first carried into world
    // space, then a turn about that direction is multiplied on the left. The axis has to be read
    // before Rotate is called.
    const Vector3f ownAxis = Normalize(rig.child->TransformDirection(V(axis)));
    // Without a space argument the axis is taken as one of the transform's own.
    child->Rotate(axis, 30.0f);
    const ke::Quaternion ownTurn =
        ke::Quaternion::AngleAxis(30.0f, ke::Vector3{ownAxis.x, ownAxis.y, ownAxis.z});
    EXPECT_TRUE(SameRotation(Q(ownTurn) * before, child->get_rotation()));

    const Quaternionf middle = rig.child->GetRotation();
    // With the world space the axis is used as given, so no conversion appears in the expected
    // product.
    child->Rotate(axis, -45.0f, ke::Space::World);
    EXPECT_TRUE(SameRotation(Q(ke::Quaternion::AngleAxis(-45.0f, axis)) * middle, child->get_rotation()));
}

// Four quarter turns and one full turn must both restore the pose, and the first quarter shows
// that the movement is a circle about the given line.
TEST_F(TransformTest, AFullTurnAroundAPointReturnsToTheStart)
{
    Rig rig = MakeRig();
    ke::Transform* child = W(rig.child);
    const ke::Vector3 start = child->get_position();
    const Quaternionf startRotation = rig.child->GetRotation();
    const ke::Vector3 point{-2.0f, 0.0f, 1.0f};
    const ke::Vector3 axis{0.3f, 1.0f, -0.2f};

    child->RotateAround(point, axis, 90.0f);
    const ke::Vector3 quarter = child->get_position();
    // Guards against a call that does nothing, which would satisfy every check below.
    EXPECT_FALSE(Near(V(start), quarter));
    // The distance to the axis line is kept.
    const Vector3f unit = Normalize(V(axis));
    // Subtracting the part of an offset that lies along the axis leaves the part perpendicular to
    // it, whose length is the distance to the line. The axis (0.3, 1, -0.2) has length of about
    // 1.06, so it has to be normalised for this projection.
    const Vector3f offsetStart = V(start) - V(point);
    const Vector3f offsetQuarter = V(quarter) - V(point);
    EXPECT_NEAR(Magnitude(offsetStart - unit * Dot(offsetStart, unit)),
                Magnitude(offsetQuarter - unit * Dot(offsetQuarter, unit)), kTolerance);

    // Three further quarters complete 4 x 90 = 360 degrees. Rounding builds up over the steps,
    // hence the wider tolerance.
    for (int step = 0; step < 3; ++step)
        child->RotateAround(point, axis, 90.0f);
    EXPECT_TRUE(Near(V(start), child->get_position(), 1e-3f));
    EXPECT_TRUE(SameRotation(startRotation, child->get_rotation(), 1e-3f));

    child->RotateAround(point, axis, 360.0f);
    EXPECT_TRUE(Near(V(start), child->get_position(), 1e-3f));
    // A full turn as a quaternion has w = cos(180 degrees) = -1, so the rotation may come back
    // negated. The check with a tolerance accepts either sign.
    EXPECT_TRUE(SameRotation(startRotation, child->get_rotation(), 1e-3f));
}

TEST_F(TransformTest, LookAtTurnsTheForwardAxisTowardsTheTarget)
{
    ::Transform& car = Make("Car");
    car.SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
    ::Transform& flag = Make("Flag");
    // Seen from the car at (1, 0, 0) the flag lies at offset (0, 3, 4) with length 5, which gives
    // the forward axis (0, 0.6, 0.8).
    flag.SetPosition(Vector3f(1.0f, 3.0f, 4.0f));
    ke::Transform* wrapper = W(&car);

    wrapper->LookAt(W(&flag));
    EXPECT_TRUE(Near(Vector3f(0.0f, 0.6f, 0.8f), wrapper->GetForwardAxis()));
    EXPECT_NEAR(wrapper->GetRightAxis().y, 0.0f, kTolerance) << "up leans towards +y";

    // The target is a point, not a direction: from (1, 0, 0) the offset is (-5, 0, 0), so forward
    // becomes -x.
    wrapper->LookAt(ke::Vector3{-4.0f, 0.0f, 0.0f});
    EXPECT_TRUE(Near(Vector3f(-1.0f, 0.0f, 0.0f), wrapper->GetForwardAxis()));

    // The given up vector is already perpendicular to the viewing direction, so it must become the
    // up axis unchanged.
    wrapper->LookAt(W(&flag), ke::Vector3{1.0f, 0.0f, 0.0f});
    EXPECT_TRUE(Near(Vector3f(0.0f, 0.6f, 0.8f), wrapper->GetForwardAxis()));
    EXPECT_TRUE(Near(Vector3f(1.0f, 0.0f, 0.0f), wrapper->GetUpAxis()));
}

TEST_F(TransformTest, DegenerateLookAtDirections)
{
    ::Transform& car = Make("Car");
    car.SetPosition(Vector3f(0.0f, 1.0f, 0.0f));
    car.SetRotation(Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f)));
    const Quaternionf start = car.GetRotation();
    ke::Transform* wrapper = W(&car);

    // At its own position, and a hair away: nothing changes.
    for (ke::Vector3 target : {ke::Vector3{0.0f, 1.0f, 0.0f}, ke::Vector3{0.000005f, 1.0f, 0.0f}})
    {
        wrapper->LookAt(target);
        // The second target is 5e-6 away from the car. The rotation must keep the same components,
        // so a renormalised or rebuilt copy would fail too.
        EXPECT_TRUE(SameRotation(start, wrapper->get_rotation(), 0.0f)) << target.x;
    }
    // Straight along up, and with a zero up: the turn taking +z onto the direction.
    struct Case
    {
        ke::Vector3 target;
        ke::Vector3 up;
        Vector3f forward;
    };
    // The car stands at (0, 1, 0), so the offsets are (0, 4, 0), (0, -4, 0) and (2, 0, 0). The
    // first two are parallel to up and the last has no up at all, so none of them allows a
    // sideways axis to be derived from the two vectors.
    const Case cases[] = {
        {{0.0f, 5.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {{0.0f, -3.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}},
        {{2.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        // Restoring the turned start pose keeps a case from building on the result of the one
        // before.
        car.SetRotation(start);
        wrapper->LookAt(c.target, c.up);
        EXPECT_TRUE(Near(c.forward, wrapper->GetForwardAxis())) << c.target.y;
    }
}

// A missing target is tolerated, unlike a dead receiver, which raises.
TEST_F(TransformTest, LookAtADeadTargetDoesNothing)
{
    ::Transform& car = Make("Car");
    car.SetRotation(Normalize(Quaternionf(0.0f, 0.3f, 0.0f, 0.9f)));
    const Quaternionf start = car.GetRotation();
    ::Transform& flag = Make("Flag");
    flag.SetPosition(Vector3f(0.0f, 0.0f, 5.0f));
    // The wrapper has to be fetched while the flag still exists. After the destruction just this
    // wrapper is used, not the engine reference.
    ke::Transform* target = W(&flag);
    DestroyGameObjectHierarchy(*flag.GetGameObjectPtr());
    W(&car)->LookAt(target);
    W(&car)->LookAt(target, ke::Vector3{1.0f, 0.0f, 0.0f});
    // The cast gives the null literal the type of the transform overload.
    W(&car)->LookAt(static_cast<ke::Transform*>(nullptr));
    EXPECT_TRUE(SameRotation(start, W(&car)->get_rotation(), 0.0f));
}

TEST_F(TransformTest, ReparentingKeepsWorldOrLocalValues)
{
    Rig rig = MakeRig();
    ::Transform& loose = Make("Loose");
    loose.SetPosition(Vector3f(3.0f, -1.0f, 2.0f));
    loose.SetRotation(Normalize(Quaternionf(0.0f, 0.0f, 0.4f, 0.9f)));
    ke::Transform* wrapper = W(&loose);
    // The world pose is recorded while the object is still a root, before any parent can influence
    // it.
    const Vector3f world = loose.GetPosition();
    const Quaternionf worldRotation = loose.GetRotation();

    // The property and the one-argument form keep the world pose.
    wrapper->set_parent(W(rig.parent));
    EXPECT_EQ(wrapper->get_parent(), W(rig.parent));
    // The position is converted into the parent's turned and unevenly scaled space and back, so it
    // returns with some rounding.
    EXPECT_TRUE(Near(world, wrapper->get_position(), 1e-3f));
    EXPECT_TRUE(SameRotation(worldRotation, wrapper->get_rotation()));
    // Moves straight from one parent to another, without becoming a root in between.
    wrapper->SetParent(W(rig.child));
    EXPECT_EQ(wrapper->get_parent(), W(rig.child));
    EXPECT_TRUE(Near(world, wrapper->get_position(), 1e-3f));

    // A null parent makes a root at the same world position.
    wrapper->set_parent(nullptr);
    EXPECT_EQ(wrapper->get_parent(), nullptr);
    EXPECT_EQ(loose.GetParent(), nullptr);
    EXPECT_TRUE(Near(world, wrapper->get_position(), 1e-3f));

    // The flag false keeps the local values.
    const Vector3f localPosition = loose.GetLocalPosition();
    // Local values are captured anew here, because the moves above have been through conversions
    // and may have left rounding in them.
    const Quaternionf localRotation = loose.GetLocalRotation();
    const Vector3f localScale = loose.GetLocalScale();
    wrapper->SetParent(W(rig.parent), false);
    EXPECT_EQ(loose.GetParent(), rig.parent);
    // Nothing is converted when local values are kept, so they must be exactly equal, even though
    // the world pose now follows the new parent.
    EXPECT_EQ(loose.GetLocalPosition(), localPosition);
    EXPECT_TRUE(SameRotation(localRotation, wrapper->get_localRotation(), 0.0f));
    EXPECT_EQ(loose.GetLocalScale(), localScale);
    wrapper->SetParent(nullptr, false);
    EXPECT_EQ(loose.GetParent(), nullptr);
    EXPECT_EQ(loose.GetLocalPosition(), localPosition);

    // Under its own descendant: refused by the engine, nothing raised.
    W(rig.parent)->set_parent(W(rig.child));
    // Accepting the move would have made a cycle. Both links are checked, since a half-done move
    // could have changed either one.
    EXPECT_EQ(rig.parent->GetParent(), nullptr);
    EXPECT_EQ(rig.child->GetParent(), rig.parent);
}

TEST_F(TransformTest, TheEnumeratorStopsWhenChildrenAreRemoved)
{
    ::Transform& grid = Make("Grid");
    for (const char* name : {"P1", "P2", "P3", "P4"})
        Make(name, &grid);
    ke::Transform* wrapper = W(&grid);
    // The cast to the concrete type gives access to the index and the owner, which are inspected
    // and changed below.
    auto* enumerator = static_cast<ke::Transform::Enumerator*>(wrapper->GetEnumerator());
    std::vector<vantor::Object*> seen;
    while (enumerator->MoveNext())
    {
        seen.push_back(enumerator->get_Current());
        // Each step drops the last child: index 0 and 1 are visited, then the index meets the count.
        ::Transform* last = grid.GetChildPtr(grid.GetChildrenCount() - 1);
        // The removed child becomes a root and is not destroyed. Trace: P1 is visited and P4
        // leaves (3 left), P2 is visited and P3 leaves (2 left), then index 2 equals the count and
        // the loop ends.
        last->SetParent(nullptr);
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], W(grid.GetChildPtr(0)));
    EXPECT_EQ(seen[1], W(grid.GetChildPtr(1)));
    // The index rests one past the last remaining child, so asking for the current item requests
    // child 2 of 2 and raises the same error as GetChild.
    EXPECT_EQ(enumerator->currentIndex, 2);
    EXPECT_EQ(Catch([&] { enumerator->get_Current(); }).message, "Transform child out of bounds");

    // Reset goes back to before the first child, so MoveNext has to run once before there is a
    // current item.
    enumerator->Reset();
    EXPECT_TRUE(enumerator->MoveNext());
    EXPECT_EQ(enumerator->get_Current(), W(grid.GetChildPtr(0)));
    // The enumerator looks its child up through the owner at the time of the call, so clearing the
    // owner makes the next access raise.
    enumerator->outer = nullptr;
    EXPECT_EQ(Catch([&] { enumerator->get_Current(); }).className, "NullReferenceException");
}

TEST_F(TransformTest, ParentPropertyOnARectTransformWarnsThenReparents)
{
    ::Transform& canvas = Make("Canvas");
    ::Transform& panel = Make("Panel", nullptr, "RectTransform");
    ke::Transform* wrapper = W(&panel);
    // Confirms that the double is wrapped as a RectTransform; with a plain Transform wrapper the
    // warning would not be put to the test.
    ASSERT_EQ(wrapper->klass, vantor::ClassOf<ke::RectTransform>());
    const Vector3f world = panel.GetPosition();
    {
        // The block ends this recorder before the second one starts, since the entries are read
        // through a static call.
        LogEntryRecorder recorder;
        wrapper->set_parent(W(&canvas));
        ASSERT_EQ(LogEntryRecorder::Entries().size(), 1u);
        const LogEntryRecorder::Entry& entry = LogEntryRecorder::Entries()[0];
        EXPECT_EQ(
            entry.message,
            "The parent of a RectTransform is being set through the parent property, which keeps its world "
            "position, rotation and scale. Use SetParent with worldPositionStays false to keep its local "
            "layout values.");
        EXPECT_EQ(entry.mode, 0x4200u);
        // The warning carries the ID of the panel being moved, not that of its new parent.
        EXPECT_EQ(entry.instanceID, panel.GetInstanceID());
    }
    EXPECT_EQ(panel.GetParent(), &canvas);
    // The canvas was never moved, turned or scaled, so the position is expected back without
    // rounding.
    EXPECT_EQ(panel.GetPosition(), world);

    // The method form and plain transforms stay silent.
    LogEntryRecorder recorder;
    wrapper->SetParent(nullptr);
    W(&Make("Plain"))->set_parent(W(&canvas));
    // One check covers both calls: a RectTransform moved by the method, and a plain transform
    // moved by the property.
    EXPECT_TRUE(LogEntryRecorder::Entries().empty());
    EXPECT_EQ(panel.GetParent(), nullptr);
}
} // namespace
} // namespace enginetest
