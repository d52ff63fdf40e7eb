// The 3D physics callbacks reached by their registered names, over a real 3D world and the script runtime
// with the managed 3D physics classes of KavraEngine.dll.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Platform/PhysicsKit/Joints.h"
#include "Platform/Vantor/VantorInternalCalls.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/SpringJoint.h"
#include "Runtime/Physics/TerrainColliderHook.h"
#include "Runtime/Physics/Tests/PhysicsEngineStart.h"
#include "Runtime/Scripting/Bindings/MainInternalCalls.h"
#include "Runtime/Scripting/Bindings/PhysicsBindings.h"
#include "Runtime/Scripting/Bindings/Tests/BindingsTestRuntime.h"
#include "Runtime/Scripting/RegisterScriptingClasses.h"
#include "Runtime/Scripting/ScriptManager.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Scripting/Tests/RaisedException.h"

namespace physicsbindingstest
{
namespace
{
// The managed signatures as the callbacks take them.
using RaycastFn = ScriptingBool (*)(Vector3f*, Vector3f*, ScriptingRaycastHit*, float, int32_t);
using RaycastAllFn = ScriptingArrayPtr (*)(Vector3f*, Vector3f*, float, int32_t);
using GetVectorFn = void (*)(ScriptingObjectPtr, Vector3f*);
using SetVectorFn = void (*)(ScriptingObjectPtr, Vector3f*);
using SetFloatFn = void (*)(ScriptingObjectPtr, float);
using GetFloatFn = float (*)(ScriptingObjectPtr);
using SetBoolFn = void (*)(ScriptingObjectPtr, ScriptingBool);
using GetBoolFn = ScriptingBool (*)(ScriptingObjectPtr);
using SetIntFn = void (*)(ScriptingObjectPtr, int32_t);
using ForceFn = void (*)(ScriptingObjectPtr, Vector3f*, int32_t);
using ForceAtFn = void (*)(ScriptingObjectPtr, Vector3f*, Vector3f*, int32_t);
using QuaternionFn = void (*)(ScriptingObjectPtr, Quaternionf*);
using SetObjectFn = void (*)(ScriptingObjectPtr, ScriptingObjectPtr);
using GetObjectFn = ScriptingObjectPtr (*)(ScriptingObjectPtr);

// A registered callback called through its canonical form, as the managed wrappers call it.
template <class Fn> vantor::InternalCall<Fn> Call(const char* name)
{
    // The result is an InternalCall object and not a bare function pointer. A name that is not
    // registered is reported with its text before the call object is built from the null address.
    const void* function = vantor::ResolveInternalCall(name);
    EXPECT_NE(function, nullptr) << name;
    return vantor::InternalCall<Fn>(function);
}

// Looks up by image, namespace and name, so the tests need no native declaration of the managed 3D
// classes.
ScriptingClassPtr EngineClass(const char* name)
{
    return FindScriptingClass("KavraEngine.dll", "KavraEngine", name);
}

// Starts the 3D engine and fills the script manager record for each test, on top of the script
// runtime that is started once for the process. Derived fixtures change which native classes exist
// by setting registerClasses in their constructors, which run before SetUp.
class PhysicsBindingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartBindingsTestRuntimeOnce();
        physicstest::StartPhysicsEngine(registerClasses);
        ScriptManagerRecord& record = UseEngineImageForScripts();
        // The class that RaycastHit arrays are made of. A failed lookup is fatal in SetUp, and
        // googletest then skips the test body, so no test runs with a null class here.
        record.commonClasses.raycastHit = EngineClass("RaycastHit");
        ASSERT_NE(record.commonClasses.raycastHit, nullptr);
    }
    void TearDown() override
    {
        // The engine is stopped while the script manager record is still filled, the reverse of
        // SetUp.
        physicstest::StopPhysicsEngine();
        ClearScriptManagerRecord();
    }

    // Read once, in SetUp. Assigning it later, for example in a test body, would have no effect on
    // that test.
    void (*registerClasses)() = &RegisterScriptingClasses;

    static GameObject& MakeObject(const char* name, const Vector3f& position)
    {
        GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", nullptr);
        gameObject->GetTransform().SetPosition(position);
        return *gameObject;
    }
    // The downcast is valid because the component was created from the class id of T. A refusal is
    // reported with its error text, by EXPECT since the function returns a reference.
    template <class T> static T& Add(GameObject& gameObject)
    {
        EngineString error;
        Component* component = AddComponent(gameObject, T::kClassID, nullptr, &error);
        EXPECT_NE(component, nullptr) << error.c_str();
        return *static_cast<T*>(component);
    }
    static PhysicMaterial& MakeMaterial()
    {
        auto* material = static_cast<PhysicMaterial*>(
            Object::CreateByClassID(ClassID::PhysicMaterial, 0, kMemBaseObject, kCreateObjectDefault));
        // An object created by class id is brought to its default state first and then through the
        // after-load step. Afterwards it has a material index above 0, which
        // BothMaterialSettersLeaveTheSameState relies on.
        material->Reset();
        material->OnAfterLoad(0);
        return *material;
    }
    static ScriptingObjectPtr W(Object* object) { return ScriptingWrapperForObject(object); }
    // Gives a const view, since these tests only read hits. The stride must be the size of the
    // managed struct, or elements after the first would be read from the wrong place.
    static const ScriptingRaycastHit& HitAt(ScriptingArrayPtr array, int index)
    {
        return *static_cast<const ScriptingRaycastHit*>(
            ScriptingArrayElementAddress(array, index, sizeof(ScriptingRaycastHit)));
    }
};

// Compares exact classes: a wrapper made from the base Joint or Collider class would fail, even
// though the native object could still be reached through it.
TEST_F(PhysicsBindingsTest, WrappersOfTheManagedClasses)
{
    GameObject& car = MakeObject("car", Vector3f(0.0f, 0.0f, 0.0f));
    Kavra::SpringJoint& spring = Add<Kavra::SpringJoint>(car);
    SphereCollider& sphere = Add<SphereCollider>(car);
    EXPECT_EQ(ScriptingObjectGetClass(W(&spring)), EngineClass("SpringJoint"));
    EXPECT_EQ(ScriptingObjectGetClass(W(&sphere)), EngineClass("SphereCollider"));
    EXPECT_EQ(ScriptingObjectGetClass(W(&MakeMaterial())), EngineClass("PhysicMaterial"));
}

// Three boxes along +x at 2, 4 (layer 8) and 6.
class PhysicsBindingsRaycastTest : public PhysicsBindingsTest
{
protected:
    void SetUp() override
    {
        // The base SetUp has to come first, since the boxes need the running engine. With unit
        // size their near faces stand at x = 1.5, 3.5 and 5.5.
        PhysicsBindingsTest::SetUp();
        for (int i = 0; i < 3; ++i)
            boxes[i] = &Add<BoxCollider>(MakeObject("box", Vector3f(2.0f * float(i + 1), 0.0f, 0.0f)));
        // Only the middle box moves to layer 8, so a mask can select it past the first box or
        // leave a gap between its neighbours.
        boxes[1]->GetGameObject().SetLayer(8);
    }
    BoxCollider* boxes[3] = {};
};

TEST_F(PhysicsBindingsRaycastTest, RaycastClearsTheColliderFirstAndWritesTheNearestHit)
{
    auto raycast = Call<RaycastFn>("KavraEngine.Physics::INTERNAL_CALL_Internal_Raycast");
    Vector3f origin(0.0f, 0.1f, 0.0f);
    // Any length: the direction is normalised.
    Vector3f direction(3.0f, 0.0f, 0.0f);
    ScriptingRaycastHit hit{};
    ASSERT_EQ(raycast(&origin, &direction, &hit, INFINITY, -1), 1);
    RaycastHit native;
    // The native query gets the unit direction while the callback got one of length 3. Equal
    // distances show that the callback's distance is in world units and not in multiples of the
    // given direction. Its mask -1 has the same bits as ~0u.
    ASSERT_TRUE(RaycastClosest(Ray(origin, Vector3f(1.0f, 0.0f, 0.0f)), native, ~0u, INFINITY));
    EXPECT_EQ(hit.collider, W(boxes[0]));
    EXPECT_EQ(native.collider, boxes[0]);
    EXPECT_EQ(hit.point, native.point);
    EXPECT_EQ(hit.normal, native.normal);
    EXPECT_EQ(hit.distance, native.distance);
    // The ray starts at x = 0 and the first box begins at 2 - 0.5 = 1.5.
    EXPECT_FLOAT_EQ(hit.distance, 1.5f);
    EXPECT_EQ(hit.faceIndex, native.faceIndex);

    // Misses: the record's collider is cleared, the rest left.
    const struct
    {
        const char* what;
        Vector3f direction;
        float distance;
        int32_t mask;
    } misses[] = {
        {"away", Vector3f(-1.0f, 0.0f, 0.0f), INFINITY, -1},
        {"too short a ray", Vector3f(1.0f, 0.0f, 0.0f), 1.0f, -1},
        {"masked out", Vector3f(1.0f, 0.0f, 0.0f), INFINITY, 0},
        {"direction (0, 1e-6, 0)", Vector3f(0.0f, 0.000001f, 0.0f), INFINITY, -1},
        {"direction 1e-5 long", Vector3f(0.00001f, 0.0f, 0.0f), INFINITY, -1},
        {"NaN direction", Vector3f(NAN, 0.0f, 0.0f), INFINITY, -1},
    };
    // A ray of length 1 ends before the first face at 1.5. The direction (1e-5, 0, 0) points
    // straight at the boxes, so its miss shows that directions this short are refused instead of
    // being normalised. The NaN direction ends the same way.
    for (const auto& row : misses)
    {
        SCOPED_TRACE(row.what);
        // The collider is set to a real wrapper and the distance to 77 before each row, so the
        // clearing of the one and the keeping of the other are both visible.
        hit.collider = W(boxes[2]);
        hit.distance = 77.0f;
        Vector3f rowDirection = row.direction;
        EXPECT_EQ(raycast(&origin, &rowDirection, &hit, row.distance, row.mask), 0);
        EXPECT_EQ(hit.collider, nullptr);
        EXPECT_EQ(hit.distance, 77.0f);
    }
    // Layer 8 alone: the middle box.
    ASSERT_EQ(raycast(&origin, &direction, &hit, INFINITY, 1 << 8), 1);
    // The first box is nearer on the same ray but stands on another layer, so the mask has to be
    // applied before the nearest hit is chosen.
    EXPECT_EQ(hit.collider, W(boxes[1]));
}

// Holds the callback's array against the native RaycastAll for the same ray, index by index. A ray
// that meets nothing must still give an array, of length zero and with the right element class.
TEST_F(PhysicsBindingsRaycastTest, RaycastAllConvertsEveryHitAndNeverGivesNull)
{
    auto raycastAll = Call<RaycastAllFn>("KavraEngine.Physics::INTERNAL_CALL_RaycastAll");
    const struct
    {
        const char* what;
        Vector3f direction;
        float distance;
        int32_t mask;
        size_t count;
    } rows[] = {
        {"all", Vector3f(2.0f, 0.0f, 0.0f), INFINITY, -1, 3},
        {"the first two", Vector3f(1.0f, 0.0f, 0.0f), 4.0f, -1, 2},
        {"without layer 8", Vector3f(1.0f, 0.0f, 0.0f), INFINITY, ~(1 << 8), 2},
        {"away", Vector3f(-1.0f, 0.0f, 0.0f), INFINITY, -1, 0},
        {"direction (0, 1e-6, 0)", Vector3f(0.0f, 0.000001f, 0.0f), INFINITY, -1, 0},
    };
    Vector3f origin(0.0f, 0.1f, 0.0f);
    // A distance of 4 takes in the faces at 1.5 and 3.5 but not the one at 5.5, hence two hits.
    // Without layer 8 the outer boxes remain.
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        Vector3f direction = row.direction;
        ScriptingArrayPtr array = raycastAll(&origin, &direction, row.distance, row.mask);
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(ScriptingObjectGetClass(array)->elementClass, EngineClass("RaycastHit"));
        ASSERT_EQ(ScriptingArrayGetLength(array), row.count);
        // Rows without hits stop here, so the nearly zero direction is never given to Normalize
        // below.
        if (row.count == 0)
            continue;
        // The native query is given a unit direction, which matters for the first row, whose
        // direction is 2 long. The cast of -1 to unsigned sets all mask bits.
        const std::vector<RaycastHit> native =
            RaycastAll(Ray(origin, Normalize(row.direction)), uint32_t(row.mask), row.distance);
        ASSERT_EQ(native.size(), row.count);
        for (size_t i = 0; i < row.count; ++i)
        {
            EXPECT_EQ(HitAt(array, int(i)).collider, W(native[i].collider)) << i;
            EXPECT_EQ(HitAt(array, int(i)).point, native[i].point) << i;
            EXPECT_EQ(HitAt(array, int(i)).distance, native[i].distance) << i;
        }
    }
}

// Sets values through the callbacks and reads them back from the native component, and where it
// matters from the physics object below it, so a setter that only stored a field would be noticed.
// The steps share two objects, and later ones depend on the state that earlier ones leave.
TEST_F(PhysicsBindingsTest, InstanceCallsReachTheComponents)
{
    GameObject& car = MakeObject("car", Vector3f(0.0f, 3.0f, 0.0f));
    Rigidbody& body = Add<Rigidbody>(car);
    BoxCollider& box = Add<BoxCollider>(car);
    GameObject& wheelObject = MakeObject("wheel", Vector3f(0.0f, 2.0f, 0.0f));
    Rigidbody& wheel = Add<Rigidbody>(wheelObject);
    SphereCollider& sphere = Add<SphereCollider>(wheelObject);
    // The joint is added after the wheel's rigid body and is later connected to the car's body, to
    // test both a body and the world as its other end.
    Kavra::SpringJoint& spring = Add<Kavra::SpringJoint>(wheelObject);

    // Rigidbody.
    Vector3f value(1.0f, 2.0f, 3.0f);
    Call<SetVectorFn>("KavraEngine.Rigidbody::INTERNAL_set_velocity")(W(&body), &value);
    Vector3f read;
    Call<GetVectorFn>("KavraEngine.Rigidbody::INTERNAL_get_velocity")(W(&body), &read);
    // The first comparison ties the getter to the native value, the second ties the setter to the
    // input. Together they cover the round trip.
    EXPECT_EQ(read, body.GetVelocity());
    EXPECT_EQ(read, value);
    Call<GetVectorFn>("KavraEngine.Rigidbody::INTERNAL_get_angularVelocity")(W(&body), &read);
    EXPECT_EQ(read, body.GetAngularVelocity());
    Call<SetFloatFn>("KavraEngine.Rigidbody::set_drag")(W(&body), 0.5f);
    EXPECT_EQ(body.GetDrag(), 0.5f);
    Call<SetFloatFn>("KavraEngine.Rigidbody::set_angularDrag")(W(&body), 0.25f);
    EXPECT_EQ(body.GetAngularDrag(), 0.25f);
    Call<SetFloatFn>("KavraEngine.Rigidbody::set_mass")(W(&body), 1200.0f);
    EXPECT_EQ(body.GetStoredMass(), 1200.0f);
    // The value 2 checks that any nonzero integer counts as true. The last pass leaves gravity on
    // for the car and the wheel kinematic.
    for (int32_t flag : {0, 2, 1})
    {
        Call<SetBoolFn>("KavraEngine.Rigidbody::set_useGravity")(W(&body), flag);
        EXPECT_EQ(body.GetUseGravity(), flag != 0);
        Call<SetBoolFn>("KavraEngine.Rigidbody::set_isKinematic")(W(&wheel), flag);
        EXPECT_EQ(wheel.GetIsKinematic(), flag != 0);
    }
    // The wheel must be dynamic again before the force calls below, because forces do not move a
    // kinematic body.
    Call<SetBoolFn>("KavraEngine.Rigidbody::set_isKinematic")(W(&wheel), 0);
    Call<SetIntFn>("KavraEngine.Rigidbody::set_collisionDetectionMode")(W(&body), 1);
    EXPECT_EQ(body.GetCollisionDetectionMode(), 1);
    Vector3f centre(0.0f, -0.5f, 0.2f);
    Call<SetVectorFn>("KavraEngine.Rigidbody::INTERNAL_set_centerOfMass")(W(&body), &centre);
    Call<GetVectorFn>("KavraEngine.Rigidbody::INTERNAL_get_centerOfMass")(W(&body), &read);
    EXPECT_EQ(read, body.GetCenterOfMass());
    EXPECT_EQ(read, centre);
    Vector3f position(0.0f, 4.0f, 1.0f);
    Call<SetVectorFn>("KavraEngine.Rigidbody::INTERNAL_set_position")(W(&body), &position);
    Call<GetVectorFn>("KavraEngine.Rigidbody::INTERNAL_get_position")(W(&body), &read);
    EXPECT_EQ(read, position);
    // Both nonzero parts are the sine and cosine of 45 degrees, so this is a quarter turn about
    // the y axis.
    Quaternionf turn(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    Call<QuaternionFn>("KavraEngine.Rigidbody::INTERNAL_CALL_MoveRotation")(W(&body), &turn);
    Quaternionf rotation;
    Call<QuaternionFn>("KavraEngine.Rigidbody::INTERNAL_get_rotation")(W(&body), &rotation);
    const Quaternionf expected = body.GetRotation();
    // Compares the bits of all four components with what the body reports. The getter has to pass
    // on the native rotation unchanged, whatever MoveRotation made of the request.
    EXPECT_EQ(std::memcmp(&rotation, &expected, sizeof(rotation)), 0);
    Call<SetFloatFn>("KavraEngine.Rigidbody::set_maxAngularVelocity")(W(&body), 50.0f);
    EXPECT_EQ(body.GetActor()->GetMaxAngularVelocity(), 50.0f);
    Vector3f zero(0.0f, 0.0f, 0.0f);
    // The wheel starts from rest, so the velocity and spin checked after the step come from the
    // two pushes alone.
    Call<SetVectorFn>("KavraEngine.Rigidbody::INTERNAL_set_velocity")(W(&wheel), &zero);
    Vector3f push(0.0f, 0.0f, 3.0f);
    Call<ForceFn>("KavraEngine.Rigidbody::INTERNAL_CALL_AddForce")(W(&wheel), &push, 2);
    // A point one unit above the wheel's position gives the push a lever: (0, 1, 0) cross (0, 0,
    // 3) is (3, 0, 0). The spin is therefore about the x axis, which is the component checked
    // below.
    Vector3f at = wheelObject.GetTransform().GetPosition() + Vector3f(0.0f, 1.0f, 0.0f);
    Call<ForceAtFn>("KavraEngine.Rigidbody::INTERNAL_CALL_AddForceAtPosition")(W(&wheel), &push, &at, 1);
    // A step of zero time applies the pending forces without letting gravity or movement build up.
    // FetchResults has to follow Simulate before the new velocities are read.
    GetPhysicsScene()->Simulate(0.0f);
    GetPhysicsScene()->FetchResults();
    // Lower bounds are used because two pushes given with different modes add up; the test needs
    // to know that both arrived, not their exact sum.
    EXPECT_GT(wheel.GetVelocity().z, 2.9f);
    EXPECT_GT(std::fabs(wheel.GetAngularVelocity().x), 0.1f);

    // Joint and spring joint.
    Call<SetObjectFn>("KavraEngine.Joint::set_connectedBody")(W(&spring), W(&body));
    EXPECT_EQ(spring.GetConnectedBody(), PPtr<Rigidbody>(&body));
    ASSERT_NE(spring.GetKitJoint(), nullptr);
    PhysicsKit::Actor* actors[2];
    // The second actor is the connected side of the joint. Checking it as well as the stored
    // reference shows that the live joint was changed too.
    spring.GetKitJoint()->GetActors(&actors[0], &actors[1]);
    EXPECT_EQ(actors[1], body.GetActor());
    Call<SetObjectFn>("KavraEngine.Joint::set_connectedBody")(W(&spring), nullptr);
    EXPECT_TRUE(spring.GetConnectedBody().IsNull());
    spring.GetKitJoint()->GetActors(&actors[0], &actors[1]);
    EXPECT_EQ(actors[1], nullptr); // the world
    Call<SetFloatFn>("KavraEngine.SpringJoint::set_spring")(W(&spring), 30000.0f);
    Call<SetFloatFn>("KavraEngine.SpringJoint::set_damper")(W(&spring), 1500.0f);
    // The minimum of 0.1 is set above the maximum of 0.05 on purpose, for the check of the ordered
    // limits below.
    Call<SetFloatFn>("KavraEngine.SpringJoint::set_minDistance")(W(&spring), 0.1f);
    Call<SetFloatFn>("KavraEngine.SpringJoint::set_maxDistance")(W(&spring), 0.05f);
    const auto& desc = spring.GetKitJoint()->IsDistanceJoint()->GetDesc();
    EXPECT_EQ(spring.GetSpring(), 30000.0f);
    EXPECT_EQ(desc.spring.spring, 30000.0f);
    EXPECT_EQ(desc.spring.damper, 1500.0f);
    // The physics joint gets the two limits in ascending order: 0.05 becomes its minimum and 0.1
    // its maximum, although they were set the other way round.
    EXPECT_EQ(desc.minDistance, 0.05f);
    EXPECT_EQ(desc.maxDistance, 0.1f);

    // Colliders.
    EXPECT_EQ(Call<GetBoolFn>("KavraEngine.Collider::get_enabled")(W(&box)), 1);
    Call<SetBoolFn>("KavraEngine.Collider::set_enabled")(W(&box), 0);
    EXPECT_FALSE(box.GetEnabled());
    // Disabling removes the physics shape altogether, and enabling makes one again. Code that
    // holds a shape pointer must not keep it across a change of the enabled state.
    EXPECT_EQ(box.GetShape(), nullptr);
    EXPECT_EQ(Call<GetBoolFn>("KavraEngine.Collider::get_enabled")(W(&box)), 0);
    Call<SetBoolFn>("KavraEngine.Collider::set_enabled")(W(&box), 5);
    EXPECT_NE(box.GetShape(), nullptr);
    // The box was just switched off and on, so this also shows that its new shape is tied to the
    // car's body again.
    EXPECT_EQ(Call<GetObjectFn>("KavraEngine.Collider::get_attachedRigidbody")(W(&box)), W(&body));
    EXPECT_EQ(Call<GetObjectFn>("KavraEngine.Collider::get_attachedRigidbody")(W(&sphere)), W(&wheel));
    // No rigid body stands on this object, so the getter has to give null to managed code.
    BoxCollider& ground = Add<BoxCollider>(MakeObject("ground", Vector3f(0.0f, -5.0f, 0.0f)));
    EXPECT_EQ(Call<GetObjectFn>("KavraEngine.Collider::get_attachedRigidbody")(W(&ground)), nullptr);
    Call<SetBoolFn>("KavraEngine.Collider::set_isTrigger")(W(&ground), 1);
    EXPECT_TRUE(ground.GetIsTrigger());
    Vector3f boxCentre(0.0f, 0.25f, 0.0f);
    Call<SetVectorFn>("KavraEngine.BoxCollider::INTERNAL_set_center")(W(&box), &boxCentre);
    Call<GetVectorFn>("KavraEngine.BoxCollider::INTERNAL_get_center")(W(&box), &read);
    EXPECT_EQ(read, boxCentre);
    Vector3f size(2.0f, 0.5f, 4.0f);
    Call<SetVectorFn>("KavraEngine.BoxCollider::INTERNAL_set_size")(W(&box), &size);
    Call<GetVectorFn>("KavraEngine.BoxCollider::INTERNAL_get_size")(W(&box), &read);
    EXPECT_EQ(read, size);
    // The shape stores half extents: a size of 4 along z becomes 2.
    EXPECT_EQ(box.GetShape()->IsBox()->GetDimensions().z, 2.0f);
    Call<SetFloatFn>("KavraEngine.SphereCollider::set_radius")(W(&sphere), 0.35f);
    EXPECT_EQ(Call<GetFloatFn>("KavraEngine.SphereCollider::get_radius")(W(&sphere)), 0.35f);
    EXPECT_EQ(sphere.GetShape()->IsSphere()->GetRadius(), 0.35f);
}

// The two setters are separate registered callbacks, so each gets a box of its own and both boxes
// have to pass the same checks, with a material and after it is taken away.
TEST_F(PhysicsBindingsTest, BothMaterialSettersLeaveTheSameState)
{
    BoxCollider& first = Add<BoxCollider>(MakeObject("first", Vector3f(0.0f, 0.0f, 0.0f)));
    BoxCollider& second = Add<BoxCollider>(MakeObject("second", Vector3f(5.0f, 0.0f, 0.0f)));
    PhysicMaterial& ice = MakeMaterial();
    // Index 0 is what a shape has without a material. Were the new material's index also 0, the
    // checks below could not tell an assigned material from none.
    ASSERT_GT(ice.GetMaterialIndex(), 0);
    Call<SetObjectFn>("KavraEngine.Collider::set_material")(W(&first), W(&ice));
    Call<SetObjectFn>("KavraEngine.Collider::set_sharedMaterial")(W(&second), W(&ice));
    for (BoxCollider* box : {&first, &second})
    {
        EXPECT_EQ(box->GetMaterialInstanceID(), ice.GetInstanceID());
        EXPECT_EQ(box->GetShape()->GetMaterial(), ice.GetMaterialIndex());
    }
    Call<SetObjectFn>("KavraEngine.Collider::set_material")(W(&first), nullptr);
    Call<SetObjectFn>("KavraEngine.Collider::set_sharedMaterial")(W(&second), nullptr);
    for (BoxCollider* box : {&first, &second})
    {
        // Null is a valid argument here: it clears the stored id and puts the shape back on
        // material 0, without raising.
        EXPECT_EQ(box->GetMaterialInstanceID(), 0);
        EXPECT_EQ(box->GetShape()->GetMaterial(), 0);
    }
}

// The mesh collider's call on a collider standing on a real mesh.
class PhysicsBindingsMeshTest : public PhysicsBindingsTest
{
protected:
    PhysicsBindingsMeshTest()
    {
        // The assignment happens in the constructor because SetUp reads the pointer. The lambda
        // captures nothing and so converts to a plain function pointer. The graphics classes are
        // needed for creating a Mesh by its class id.
        registerClasses = []
        {
            RegisterScriptingClasses();
            RegisterGraphicsClasses();
        };
    }
};

TEST_F(PhysicsBindingsMeshTest, SmoothSphereCollisionsRebuildsTheMeshShape)
{
    auto* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->OnAfterLoad(4);
    // The triangle lies in the plane y = 0. In this order its edges (0, 0, 1) and (1, 0, 0) have
    // the cross product (0, 1, 0), so it faces up, towards the ray cast down on it at the end.
    const Vector3f corners[3] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}};
    // Vertices go in before the triangle, whose indices refer to them.
    mesh->SetVertices(corners, 3);
    const uint32_t triangle[3] = {0, 1, 2};
    mesh->SetTriangles(triangle, 3, 0);
    MeshCollider& track = Add<MeshCollider>(MakeObject("track", Vector3f(0.0f, 0.0f, 0.0f)));
    track.SetSharedMesh(mesh);
    ASSERT_NE(track.GetShape(), nullptr);
    EXPECT_EQ(ScriptingObjectGetClass(W(&track)), EngineClass("MeshCollider"));
    auto smooth = Call<SetBoolFn>("KavraEngine.MeshCollider::set_smoothSphereCollisions");
    for (int32_t flag : {1, 0, 2})
    {
        smooth(W(&track), flag);
        EXPECT_EQ(track.GetSmoothSphereCollisions(), flag != 0);
        // The shape is fetched again after each change, as the call may replace it, and a pointer
        // kept from before could be stale.
        ASSERT_NE(track.GetShape(), nullptr);
        EXPECT_EQ(track.GetShape()->IsTriangleMesh()->GetMeshFlags(),
                  flag != 0 ? uint32_t(PhysicsKit::kMeshSmoothSphereCollisions) : 0u);
    }
    // A ray through the binding finds the triangle.
    auto raycast = Call<RaycastFn>("KavraEngine.Physics::INTERNAL_CALL_Internal_Raycast");
    // The point x = 0.25, z = 0.25 is inside the triangle, since x + z is below 1. Starting at y =
    // 2 above the plane y = 0 gives the distance of 2.
    Vector3f origin(0.25f, 2.0f, 0.25f);
    Vector3f down(0.0f, -1.0f, 0.0f);
    ScriptingRaycastHit hit{};
    ASSERT_EQ(raycast(&origin, &down, &hit, INFINITY, -1), 1);
    EXPECT_EQ(hit.collider, W(&track));
    EXPECT_FLOAT_EQ(hit.distance, 2.0f);
}

// Kept at namespace scope because the hook lambda captures nothing and has no other place to
// count.
int s_TerrainSetterCalls = 0;

// A null, wrongly typed or destroyed receiver raises before any effect.
TEST_F(PhysicsBindingsTest, CallsOnGoneOrWrongObjectsRaiseNullReferenceWithoutEffect)
{
    GameObject& car = MakeObject("car", Vector3f(0.0f, 3.0f, 0.0f));
    Rigidbody& body = Add<Rigidbody>(car);
    BoxCollider& box = Add<BoxCollider>(car);
    GameObject& wheelObject = MakeObject("wheel", Vector3f(0.0f, 2.0f, 0.0f));
    Rigidbody& wheel = Add<Rigidbody>(wheelObject);
    SphereCollider& sphere = Add<SphereCollider>(wheelObject);
    Kavra::SpringJoint& spring = Add<Kavra::SpringJoint>(wheelObject);
    MeshCollider& track = Add<MeshCollider>(wheelObject);
    PhysicMaterial& ice = MakeMaterial();
    // The wrappers are taken while the objects live; after the destruction below they are the only
    // handles left to use as receivers.
    const ScriptingObjectPtr bodyW = W(&body), boxW = W(&box), wheelW = W(&wheel), sphereW = W(&sphere),
                             springW = W(&spring), iceW = W(&ice), transformW = W(car.GetTransformPtr()),
                             trackW = W(&track);
    // The setter is installed so that a terrain call let through by mistake would be counted. The
    // counter is then reset, since it is shared by repeated runs of the test.
    SetTerrainDataSetterHook([](Object&, int) { ++s_TerrainSetterCalls; });
    s_TerrainSetterCalls = 0;

    // Each call writes an out-value (left as it was when raising) or changes state checked afterwards.
    Vector3f out(7.0f, 7.0f, 7.0f);
    Quaternionf outRotation(7.0f, 7.0f, 7.0f, 7.0f);
    Vector3f in(1.0f, 1.0f, 1.0f);
    Quaternionf inRotation(0.0f, 0.0f, 0.0f, 1.0f);
    struct Case
    {
        // The name labels failures through SCOPED_TRACE; the call itself repeats the text, because
        // the signature differs from row to row.
        const char* name;
        std::function<void(ScriptingObjectPtr)> call;
        ScriptingObjectPtr self;       // the right receiver
        ScriptingObjectPtr wrongClass; // a live object of another class
    };
    // Some wrong receivers are close relatives: box calls get a sphere collider and sphere calls a
    // box. A check for the common Collider base would let them through. The lambdas hold the
    // locals above by reference, which is fine as the table does not outlive this test.
    const std::vector<Case> cases = {
        {"KavraEngine.Rigidbody::INTERNAL_get_velocity",
         [&](ScriptingObjectPtr s)
         { Call<GetVectorFn>("KavraEngine.Rigidbody::INTERNAL_get_velocity")(s, &out); },
         bodyW, boxW},
        {"KavraEngine.Rigidbody::INTERNAL_set_velocity",
         [&](ScriptingObjectPtr s)
         { Call<SetVectorFn>("KavraEngine.Rigidbody::INTERNAL_set_velocity")(s, &in); },
         bodyW, boxW},
        {"KavraEngine.Rigidbody::INTERNAL_get_angularVelocity",
         [&](ScriptingObjectPtr s)
         { Call<GetVectorFn>("KavraEngine.Rigidbody::INTERNAL_get_angularVelocity")(s, &out); },
         bodyW, springW},
        {"KavraEngine.Rigidbody::set_drag",
         [&](ScriptingObjectPtr s) { Call<SetFloatFn>("KavraEngine.Rigidbody::set_drag")(s, 3.0f); }, bodyW,
         sphereW},
        {"KavraEngine.Rigidbody::set_angularDrag",
         [&](ScriptingObjectPtr s) { Call<SetFloatFn>("KavraEngine.Rigidbody::set_angularDrag")(s, 3.0f); },
         bodyW, transformW},
        {"KavraEngine.Rigidbody::set_mass",
         [&](ScriptingObjectPtr s) { Call<SetFloatFn>("KavraEngine.Rigidbody::set_mass")(s, 3.0f); }, bodyW,
         iceW},
        {"KavraEngine.Rigidbody::set_useGravity",
         [&](ScriptingObjectPtr s) { Call<SetBoolFn>("KavraEngine.Rigidbody::set_useGravity")(s, 0); }, bodyW,
         boxW},
        {"KavraEngine.Rigidbody::set_isKinematic",
         [&](ScriptingObjectPtr s) { Call<SetBoolFn>("KavraEngine.Rigidbody::set_isKinematic")(s, 1); },
         bodyW, boxW},
        {"KavraEngine.Rigidbody::set_collisionDetectionMode",
         [&](ScriptingObjectPtr s)
         { Call<SetIntFn>("KavraEngine.Rigidbody::set_collisionDetectionMode")(s, 2); },
         bodyW, boxW},
        {"KavraEngine.Rigidbody::INTERNAL_CALL_AddForce",
         [&](ScriptingObjectPtr s)
         { Call<ForceFn>("KavraEngine.Rigidbody::INTERNAL_CALL_AddForce")(s, &in, 2); },
         bodyW, boxW},
        {"KavraEngine.Rigidbody::INTERNAL_CALL_AddForceAtPosition",
         [&](ScriptingObjectPtr s)
         { Call<ForceAtFn>("KavraEngine.Rigidbody::INTERNAL_CALL_AddForceAtPosition")(s, &in, &in, 2); },
         bodyW, boxW},
        {"KavraEngine.Rigidbody::INTERNAL_get_centerOfMass",
         [&](ScriptingObjectPtr s)
         { Call<GetVectorFn>("KavraEngine.Rigidbody::INTERNAL_get_centerOfMass")(s, &out); },
         bodyW, boxW},
        {"KavraEngine.Rigidbody::INTERNAL_set_centerOfMass",
         [&](ScriptingObjectPtr s)
         { Call<SetVectorFn>("KavraEngine.Rigidbody::INTERNAL_set_centerOfMass")(s, &in); },
         bodyW, boxW},
        {"KavraEngine.Rigidbody::INTERNAL_get_position",
         [&](ScriptingObjectPtr s)
         { Call<GetVectorFn>("KavraEngine.Rigidbody::INTERNAL_get_position")(s, &out); },
         bodyW, boxW},
        {"KavraEngine.Rigidbody::INTERNAL_set_position",
         [&](ScriptingObjectPtr s)
         { Call<SetVectorFn>("KavraEngine.Rigidbody::INTERNAL_set_position")(s, &in); },
         bodyW, boxW},
        {"KavraEngine.Rigidbody::INTERNAL_get_rotation",
         [&](ScriptingObjectPtr s)
         { Call<QuaternionFn>("KavraEngine.Rigidbody::INTERNAL_get_rotation")(s, &outRotation); },
         bodyW, boxW},
        {"KavraEngine.Rigidbody::INTERNAL_CALL_MoveRotation",
         [&](ScriptingObjectPtr s)
         { Call<QuaternionFn>("KavraEngine.Rigidbody::INTERNAL_CALL_MoveRotation")(s, &inRotation); },
         bodyW, boxW},
        {"KavraEngine.Rigidbody::set_maxAngularVelocity",
         [&](ScriptingObjectPtr s)
         { Call<SetFloatFn>("KavraEngine.Rigidbody::set_maxAngularVelocity")(s, 3.0f); },
         bodyW, boxW},
        {"KavraEngine.Joint::set_connectedBody",
         [&](ScriptingObjectPtr s) { Call<SetObjectFn>("KavraEngine.Joint::set_connectedBody")(s, bodyW); },
         springW, bodyW},
        {"KavraEngine.SpringJoint::set_spring",
         [&](ScriptingObjectPtr s) { Call<SetFloatFn>("KavraEngine.SpringJoint::set_spring")(s, 9.0f); },
         springW, wheelW},
        {"KavraEngine.SpringJoint::set_damper",
         [&](ScriptingObjectPtr s) { Call<SetFloatFn>("KavraEngine.SpringJoint::set_damper")(s, 9.0f); },
         springW, wheelW},
        {"KavraEngine.SpringJoint::set_minDistance",
         [&](ScriptingObjectPtr s) { Call<SetFloatFn>("KavraEngine.SpringJoint::set_minDistance")(s, 9.0f); },
         springW, wheelW},
        {"KavraEngine.SpringJoint::set_maxDistance",
         [&](ScriptingObjectPtr s) { Call<SetFloatFn>("KavraEngine.SpringJoint::set_maxDistance")(s, 9.0f); },
         springW, wheelW},
        {"KavraEngine.Collider::get_enabled",
         [&](ScriptingObjectPtr s) { Call<GetBoolFn>("KavraEngine.Collider::get_enabled")(s); }, boxW, bodyW},
        {"KavraEngine.Collider::set_enabled",
         [&](ScriptingObjectPtr s) { Call<SetBoolFn>("KavraEngine.Collider::set_enabled")(s, 0); }, boxW,
         bodyW},
        {"KavraEngine.Collider::get_attachedRigidbody",
         [&](ScriptingObjectPtr s) { Call<GetObjectFn>("KavraEngine.Collider::get_attachedRigidbody")(s); },
         boxW, springW},
        {"KavraEngine.Collider::set_isTrigger",
         [&](ScriptingObjectPtr s) { Call<SetBoolFn>("KavraEngine.Collider::set_isTrigger")(s, 1); }, boxW,
         bodyW},
        {"KavraEngine.Collider::set_material",
         [&](ScriptingObjectPtr s) { Call<SetObjectFn>("KavraEngine.Collider::set_material")(s, iceW); },
         boxW, bodyW},
        {"KavraEngine.Collider::set_sharedMaterial",
         [&](ScriptingObjectPtr s)
         { Call<SetObjectFn>("KavraEngine.Collider::set_sharedMaterial")(s, iceW); },
         boxW, iceW},
        {"KavraEngine.BoxCollider::INTERNAL_get_center",
         [&](ScriptingObjectPtr s)
         { Call<GetVectorFn>("KavraEngine.BoxCollider::INTERNAL_get_center")(s, &out); },
         boxW, sphereW},
        {"KavraEngine.BoxCollider::INTERNAL_set_center",
         [&](ScriptingObjectPtr s)
         { Call<SetVectorFn>("KavraEngine.BoxCollider::INTERNAL_set_center")(s, &in); },
         boxW, sphereW},
        {"KavraEngine.BoxCollider::INTERNAL_get_size",
         [&](ScriptingObjectPtr s)
         { Call<GetVectorFn>("KavraEngine.BoxCollider::INTERNAL_get_size")(s, &out); },
         boxW, sphereW},
        {"KavraEngine.BoxCollider::INTERNAL_set_size",
         [&](ScriptingObjectPtr s)
         { Call<SetVectorFn>("KavraEngine.BoxCollider::INTERNAL_set_size")(s, &in); },
         boxW, sphereW},
        {"KavraEngine.SphereCollider::get_radius",
         [&](ScriptingObjectPtr s) { Call<GetFloatFn>("KavraEngine.SphereCollider::get_radius")(s); },
         sphereW, boxW},
        {"KavraEngine.SphereCollider::set_radius",
         [&](ScriptingObjectPtr s) { Call<SetFloatFn>("KavraEngine.SphereCollider::set_radius")(s, 9.0f); },
         sphereW, boxW},
        {"KavraEngine.MeshCollider::set_smoothSphereCollisions",
         [&](ScriptingObjectPtr s)
         { Call<SetBoolFn>("KavraEngine.MeshCollider::set_smoothSphereCollisions")(s, 1); },
         trackW, boxW},
        // No object converts to the terrain collider yet: every receiver raises.
        {"KavraEngine.TerrainCollider::set_terrainData",
         [&](ScriptingObjectPtr s)
         { Call<SetObjectFn>("KavraEngine.TerrainCollider::set_terrainData")(s, iceW); },
         nullptr, sphereW},
    };
    // Compares the components with the values they had when they were created, such as mass 1,
    // spring 2 and radius 0.5. It runs after each row, so a change is reported under the call that
    // made it.
    const auto unchanged = [&](const char* name)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(out, Vector3f(7.0f, 7.0f, 7.0f));
        EXPECT_EQ(outRotation.x, 7.0f);
        EXPECT_EQ(body.GetDrag(), 0.0f);
        EXPECT_EQ(body.GetStoredMass(), 1.0f);
        EXPECT_TRUE(body.GetUseGravity());
        EXPECT_FALSE(body.GetIsKinematic());
        EXPECT_EQ(body.GetCollisionDetectionMode(), 0);
        // This test never runs a simulation step, so gravity cannot disturb the zero velocity.
        EXPECT_EQ(body.GetVelocity(), Vector3f(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(body.GetCenterOfMass(), Vector3f(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(spring.GetSpring(), 2.0f);
        EXPECT_EQ(spring.GetMaxDistance(), 0.5f);
        EXPECT_TRUE(spring.GetConnectedBody().IsNull());
        EXPECT_TRUE(box.GetEnabled());
        EXPECT_FALSE(box.GetIsTrigger());
        EXPECT_EQ(box.GetMaterialInstanceID(), 0);
        EXPECT_EQ(box.GetSize(), Vector3f(1.0f, 1.0f, 1.0f));
        EXPECT_EQ(sphere.GetRadius(), 0.5f);
        EXPECT_FALSE(track.GetSmoothSphereCollisions());
        EXPECT_EQ(s_TerrainSetterCalls, 0);
    };
    // The signature list at the end of the file has 39 rows. Two of them are ray queries without a
    // receiver, which leaves 37; a new instance call needs a row here as well.
    ASSERT_EQ(cases.size(), 37u); // every instance call of the group
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        // Null and wrong class are tried first, while the objects live, because only then can
        // their state be read to show that nothing changed.
        EXPECT_EQ(scriptingtest::Catch([&] { row.call(nullptr); }).className, "NullReferenceException");
        EXPECT_EQ(scriptingtest::Catch([&] { row.call(row.wrongClass); }).className,
                  "NullReferenceException");
        unchanged(row.name);
    }

    // The objects destroyed: the wrappers outlive them.
    DestroyGameObjectHierarchy(car);
    DestroyGameObjectHierarchy(wheelObject);
    // The material belongs to no game object, so destroying the two hierarchies does not reach it.
    DestroySingleObject(&ice);
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        // The terrain row has no right receiver. It gets the wrapper of the destroyed box, since
        // null was already tried in the first loop.
        ScriptingObjectPtr self = row.self != nullptr ? row.self : boxW;
        EXPECT_EQ(ScriptingObjectGetCachedPtr(self), nullptr);
        EXPECT_EQ(scriptingtest::Catch([&] { row.call(self); }).className, "NullReferenceException");
        // Only the out-value can be checked now: the references to the body, the box and the rest
        // point to destroyed objects, so the unchanged helper must not be called here.
        EXPECT_EQ(out, Vector3f(7.0f, 7.0f, 7.0f));
    }
    EXPECT_EQ(s_TerrainSetterCalls, 0);
    // The hook is global. The terrain test below expects to start without a setter, so it must be
    // removed here.
    SetTerrainDataSetterHook(nullptr);
}

// A terrain collider class as the terrain module will register it: the call reaches the installed setter.
class TerrainColliderStandIn : public Collider
{
public:
    using Super = Collider;
    // Carrying the class id of the terrain collider is what lets a wrapper of this object pass as
    // the receiver of set_terrainData.
    static constexpr int kClassID = ClassID::TerrainCollider;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<TerrainColliderStandIn>(); }
    static void RegisterClasses()
    {
        // The ordinary classes are registered first and this class is then added to them. The
        // whole function has the shape registerClasses expects, so the fixture can pass it to the
        // engine start.
        RegisterScriptingClasses();
        RegisterClassCallbacks(kClassID, &RegisterClass, nullptr, nullptr, nullptr);
    }
    TerrainColliderStandIn(MemoryLabel label, ObjectCreateMode mode) : Collider(label, mode) {}
    bool SupportsMaterial() const override { return false; }
    // Creates no physics shape, which is enough here because the test follows the call to the
    // setter and no further.
    void CreateShape(Rigidbody*) override {}
    void UpdateShapeScale() override {}
};

class PhysicsBindingsTerrainTest : public PhysicsBindingsTest
{
protected:
    // Set in the constructor, before SetUp starts the engine; otherwise adding the collider by its
    // class id would find no such class.
    PhysicsBindingsTerrainTest() { registerClasses = &TerrainColliderStandIn::RegisterClasses; }
};

// Filled by a hook without captures, hence at namespace scope. Holding both the object and the id
// lets the test check the receiver and the argument of each call, in order.
std::vector<std::pair<Object*, int>> s_TerrainSetterCallsSeen;

TEST_F(PhysicsBindingsTerrainTest, SetTerrainDataReachesTheInstalledSetterWithTheDataID)
{
    auto& collider = Add<TerrainColliderStandIn>(MakeObject("terrain", Vector3f(0.0f, 0.0f, 0.0f)));
    PhysicMaterial& data = MakeMaterial(); // any object stands in for the terrain data
    auto setTerrainData = Call<SetObjectFn>("KavraEngine.TerrainCollider::set_terrainData");
    // Cleared before the first call, which runs without a setter. An entry from that call would
    // make the list longer than expected.
    s_TerrainSetterCallsSeen.clear();
    // Without the setter the call does nothing.
    setTerrainData(W(&collider), W(&data));
    SetTerrainDataSetterHook([](Object& object, int id)
                             { s_TerrainSetterCallsSeen.emplace_back(&object, id); });
    setTerrainData(W(&collider), W(&data));
    // Null data is accepted and reaches the setter as id 0, in contrast to a null receiver, which
    // raises.
    setTerrainData(W(&collider), nullptr);
    // Removed before the comparisons, so the global hook does not outlast the calls it was
    // installed for.
    SetTerrainDataSetterHook(nullptr);
    // Two entries for three calls: the call made before the setter was installed must have left
    // nothing.
    const std::vector<std::pair<Object*, int>> expected = {{&collider, data.GetInstanceID()}, {&collider, 0}};
    EXPECT_EQ(s_TerrainSetterCallsSeen, expected);
    // The mesh collider's call refuses a terrain collider.
    EXPECT_EQ(
        scriptingtest::Catch(
            [&] { Call<SetBoolFn>("KavraEngine.MeshCollider::set_smoothSphereCollisions")(W(&collider), 1); })
            .className,
        "NullReferenceException");
}

TEST(PhysicsBindingList, EveryCallbackTakesTheManagedSignatureInTableOrder)
{
    size_t count = 0;
    const BindingRow* rows = GetMainBindingTable(count);
    // Ties the aliases used by the tests to the binding table, so a changed callback signature
    // shows here as differing text and not as a bad call. The order counts as well, because the
    // vectors are compared as a whole.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"KavraEngine.Physics::INTERNAL_CALL_Internal_Raycast", vantor::AbiOf<RaycastFn>()},
        {"KavraEngine.Physics::INTERNAL_CALL_RaycastAll", vantor::AbiOf<RaycastAllFn>()},
        {"KavraEngine.Rigidbody::INTERNAL_get_velocity", vantor::AbiOf<GetVectorFn>()},
        {"KavraEngine.Rigidbody::INTERNAL_set_velocity", vantor::AbiOf<SetVectorFn>()},
        {"KavraEngine.Rigidbody::INTERNAL_get_angularVelocity", vantor::AbiOf<GetVectorFn>()},
        {"KavraEngine.Rigidbody::set_drag", vantor::AbiOf<SetFloatFn>()},
        {"KavraEngine.Rigidbody::set_angularDrag", vantor::AbiOf<SetFloatFn>()},
        {"KavraEngine.Rigidbody::set_mass", vantor::AbiOf<SetFloatFn>()},
        {"KavraEngine.Rigidbody::set_useGravity", vantor::AbiOf<SetBoolFn>()},
        {"KavraEngine.Rigidbody::set_isKinematic", vantor::AbiOf<SetBoolFn>()},
        {"KavraEngine.Rigidbody::set_collisionDetectionMode", vantor::AbiOf<SetIntFn>()},
        {"KavraEngine.Rigidbody::INTERNAL_CALL_AddForce", vantor::AbiOf<ForceFn>()},
        {"KavraEngine.Rigidbody::INTERNAL_CALL_AddForceAtPosition", vantor::AbiOf<ForceAtFn>()},
        {"KavraEngine.Rigidbody::INTERNAL_get_centerOfMass", vantor::AbiOf<GetVectorFn>()},
        {"KavraEngine.Rigidbody::INTERNAL_set_centerOfMass", vantor::AbiOf<SetVectorFn>()},
        {"KavraEngine.Rigidbody::INTERNAL_get_position", vantor::AbiOf<GetVectorFn>()},
        {"KavraEngine.Rigidbody::INTERNAL_set_position", vantor::AbiOf<SetVectorFn>()},
        {"KavraEngine.Rigidbody::INTERNAL_get_rotation", vantor::AbiOf<QuaternionFn>()},
        {"KavraEngine.Rigidbody::INTERNAL_CALL_MoveRotation", vantor::AbiOf<QuaternionFn>()},
        {"KavraEngine.Rigidbody::set_maxAngularVelocity", vantor::AbiOf<SetFloatFn>()},
        {"KavraEngine.Joint::set_connectedBody", vantor::AbiOf<SetObjectFn>()},
        {"KavraEngine.SpringJoint::set_spring", vantor::AbiOf<SetFloatFn>()},
        {"KavraEngine.SpringJoint::set_damper", vantor::AbiOf<SetFloatFn>()},
        {"KavraEngine.SpringJoint::set_minDistance", vantor::AbiOf<SetFloatFn>()},
        {"KavraEngine.SpringJoint::set_maxDistance", vantor::AbiOf<SetFloatFn>()},
        {"KavraEngine.Collider::get_enabled", vantor::AbiOf<GetBoolFn>()},
        {"KavraEngine.Collider::set_enabled", vantor::AbiOf<SetBoolFn>()},
        {"KavraEngine.Collider::get_attachedRigidbody", vantor::AbiOf<GetObjectFn>()},
        {"KavraEngine.Collider::set_isTrigger", vantor::AbiOf<SetBoolFn>()},
        {"KavraEngine.Collider::set_material", vantor::AbiOf<SetObjectFn>()},
        {"KavraEngine.Collider::set_sharedMaterial", vantor::AbiOf<SetObjectFn>()},
        {"KavraEngine.BoxCollider::INTERNAL_get_center", vantor::AbiOf<GetVectorFn>()},
        {"KavraEngine.BoxCollider::INTERNAL_set_center", vantor::AbiOf<SetVectorFn>()},
        {"KavraEngine.BoxCollider::INTERNAL_get_size", vantor::AbiOf<GetVectorFn>()},
        {"KavraEngine.BoxCollider::INTERNAL_set_size", vantor::AbiOf<SetVectorFn>()},
        {"KavraEngine.SphereCollider::get_radius", vantor::AbiOf<GetFloatFn>()},
        {"KavraEngine.SphereCollider::set_radius", vantor::AbiOf<SetFloatFn>()},
        {"KavraEngine.MeshCollider::set_smoothSphereCollisions", vantor::AbiOf<SetBoolFn>()},
        {"KavraEngine.TerrainCollider::set_terrainData", vantor::AbiOf<SetObjectFn>()},
    };
    // Keeps the rows of the 3D group alone. The table also holds other groups, such as the 2D one,
    // whose rows do not affect this test.
    std::vector<std::pair<std::string, std::string>> found;
    for (size_t i = 0; i < count; ++i)
        if (std::string(rows[i].group) == "Physics")
            found.emplace_back(rows[i].name, rows[i].abi);
    EXPECT_EQ(found, expected);
    // Each text resolves once the runtime has registered the list.
    StartBindingsTestRuntimeOnce();
    // The table can be read without a runtime, but names resolve only after the call list is
    // installed, hence the start just above. This test has no fixture that would have done it.
    for (const auto& row : expected)
        EXPECT_NE(vantor::ResolveInternalCall(row.first.c_str()), nullptr) << row.first;
}
} // namespace
} // namespace physicsbindingstest
