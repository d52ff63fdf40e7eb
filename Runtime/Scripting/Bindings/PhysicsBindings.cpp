// The callbacks of the 3D physics API that scripts reach natively: the world's ray casts and the setters
// and getters of KavraEngine.Rigidbody, Joint, SpringJoint, Collider, BoxCollider, SphereCollider,
// MeshCollider and TerrainCollider.
//
// Every instance call converts its receiver first (the cached pointer, else the instance ID, accepted only
// for an object of the call's class) and raises System.NullReferenceException before any effect when that
// gives nothing: a null, destroyed or wrongly typed receiver. Object arguments pass on as instance IDs (0
// for null). The terrain collider has no class in this build yet, so no object converts to it and its
// call raises.

#include "Runtime/Scripting/Bindings/PhysicsBindings.h"

#include <cmath>
#include <vector>

#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/SpringJoint.h"
#include "Runtime/Physics/TerrainColliderHook.h"
#include "Runtime/Scripting/Bindings/BindingRegistration.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
// Ray directions this short or shorter find nothing.
constexpr float kShortestDirection = 0.00001f;

// The unit direction, or false for one too short (or not a number).
bool UnitDirection(const Vector3f& direction, Vector3f& unit)
{
    const float length = Magnitude(direction);
    if (!(length > kShortestDirection))
        return false;
    unit = direction / length;
    return true;
}

ScriptingArrayPtr HitsToArray(const std::vector<RaycastHit>& hits)
{
    ScriptingArrayPtr array = RaycastHitsToManagedArray(hits);
    if (array == nullptr)
        ScriptingRaiseKavraException("Internal error.");
    return array;
}

Rigidbody* BodyOf(ScriptingObjectPtr self)
{
    return WrapperToNativeObjectOrThrow<Rigidbody>(self);
}
} // namespace

ScriptingBool Physics_INTERNAL_CALL_Internal_Raycast(Vector3f* origin, Vector3f* direction,
                                                     ScriptingRaycastHit* hit, float distance,
                                                     int32_t layerMask)
{
    hit->collider = nullptr;
    Vector3f unit;
    if (!UnitDirection(*direction, unit))
        return ToScriptingBool(false);
    RaycastHit found;
    if (!RaycastClosest(Ray(*origin, unit), found, uint32_t(layerMask), distance))
        return ToScriptingBool(false);
    // The wrapper is made before the record is written: making it may collect.
    ScriptingObjectPtr collider = ScriptingWrapperForObject(found.collider);
    *hit = ScriptingRaycastHit{found.point, found.normal, found.faceIndex, found.distance,
                               found.u,     found.v,      collider};
    return ToScriptingBool(true);
}

ScriptingArrayPtr Physics_INTERNAL_CALL_RaycastAll(Vector3f* origin, Vector3f* direction, float distance,
                                                   int32_t layerMask)
{
    Vector3f unit;
    if (!UnitDirection(*direction, unit))
        return HitsToArray(std::vector<RaycastHit>());
    // The shared result list is copied: making the array may run scripts' finalisers, never ray casts, but
    // the copy keeps the conversion independent of that.
    const std::vector<RaycastHit> hits = RaycastAll(Ray(*origin, unit), uint32_t(layerMask), distance);
    return HitsToArray(hits);
}

void Rigidbody_INTERNAL_get_velocity(ScriptingObjectPtr self, Vector3f* value)
{
    *value = BodyOf(self)->GetVelocity();
}

void Rigidbody_INTERNAL_set_velocity(ScriptingObjectPtr self, Vector3f* value)
{
    BodyOf(self)->SetVelocity(*value);
}

void Rigidbody_INTERNAL_get_angularVelocity(ScriptingObjectPtr self, Vector3f* value)
{
    *value = BodyOf(self)->GetAngularVelocity();
}

void Rigidbody_set_drag(ScriptingObjectPtr self, float value)
{
    BodyOf(self)->SetDrag(value);
}

void Rigidbody_set_angularDrag(ScriptingObjectPtr self, float value)
{
    BodyOf(self)->SetAngularDrag(value);
}

void Rigidbody_set_mass(ScriptingObjectPtr self, float value)
{
    BodyOf(self)->SetMass(value);
}

void Rigidbody_set_useGravity(ScriptingObjectPtr self, ScriptingBool value)
{
    BodyOf(self)->SetUseGravity(value != 0);
}

void Rigidbody_set_isKinematic(ScriptingObjectPtr self, ScriptingBool value)
{
    BodyOf(self)->SetIsKinematic(value != 0);
}

void Rigidbody_set_collisionDetectionMode(ScriptingObjectPtr self, int32_t value)
{
    BodyOf(self)->SetCollisionDetectionMode(value);
}

void Rigidbody_INTERNAL_CALL_AddForce(ScriptingObjectPtr self, Vector3f* force, int32_t mode)
{
    BodyOf(self)->AddForce(*force, mode);
}

void Rigidbody_INTERNAL_CALL_AddForceAtPosition(ScriptingObjectPtr self, Vector3f* force, Vector3f* position,
                                                int32_t mode)
{
    BodyOf(self)->AddForceAtPosition(*force, *position, mode);
}

void Rigidbody_INTERNAL_get_centerOfMass(ScriptingObjectPtr self, Vector3f* value)
{
    *value = BodyOf(self)->GetCenterOfMass();
}

void Rigidbody_INTERNAL_set_centerOfMass(ScriptingObjectPtr self, Vector3f* value)
{
    BodyOf(self)->SetCenterOfMass(*value);
}

void Rigidbody_INTERNAL_get_position(ScriptingObjectPtr self, Vector3f* value)
{
    *value = BodyOf(self)->GetPosition();
}

void Rigidbody_INTERNAL_set_position(ScriptingObjectPtr self, Vector3f* value)
{
    BodyOf(self)->SetPosition(*value);
}

void Rigidbody_INTERNAL_get_rotation(ScriptingObjectPtr self, Quaternionf* value)
{
    *value = BodyOf(self)->GetRotation();
}

void Rigidbody_INTERNAL_CALL_MoveRotation(ScriptingObjectPtr self, Quaternionf* rotation)
{
    BodyOf(self)->MoveRotation(*rotation);
}

void Rigidbody_set_maxAngularVelocity(ScriptingObjectPtr self, float value)
{
    BodyOf(self)->SetMaxAngularVelocity(value);
}

void Joint_set_connectedBody(ScriptingObjectPtr self, ScriptingObjectPtr body)
{
    Kavra::Joint* joint = WrapperToNativeObjectOrThrow<Kavra::Joint>(self);
    joint->SetConnectedBody(PPtr<Rigidbody>::FromInstanceID(WrapperInstanceIDArgument(body)));
}

void SpringJoint_set_spring(ScriptingObjectPtr self, float value)
{
    WrapperToNativeObjectOrThrow<Kavra::SpringJoint>(self)->SetSpring(value);
}

void SpringJoint_set_damper(ScriptingObjectPtr self, float value)
{
    WrapperToNativeObjectOrThrow<Kavra::SpringJoint>(self)->SetDamper(value);
}

void SpringJoint_set_minDistance(ScriptingObjectPtr self, float value)
{
    WrapperToNativeObjectOrThrow<Kavra::SpringJoint>(self)->SetMinDistance(value);
}

void SpringJoint_set_maxDistance(ScriptingObjectPtr self, float value)
{
    WrapperToNativeObjectOrThrow<Kavra::SpringJoint>(self)->SetMaxDistance(value);
}

ScriptingBool Collider_get_enabled(ScriptingObjectPtr self)
{
    return ToScriptingBool(WrapperToNativeObjectOrThrow<Collider>(self)->GetEnabled());
}

void Collider_set_enabled(ScriptingObjectPtr self, ScriptingBool value)
{
    WrapperToNativeObjectOrThrow<Collider>(self)->SetEnabled(value != 0);
}

ScriptingObjectPtr Collider_get_attachedRigidbody(ScriptingObjectPtr self)
{
    return ScriptingWrapperForObject(WrapperToNativeObjectOrThrow<Collider>(self)->GetAttachedRigidbody());
}

void Collider_set_isTrigger(ScriptingObjectPtr self, ScriptingBool value)
{
    WrapperToNativeObjectOrThrow<Collider>(self)->SetIsTrigger(value != 0);
}

// The material and the shared material are one setting of a collider.
void Collider_set_material(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    Collider* collider = WrapperToNativeObjectOrThrow<Collider>(self);
    collider->SetMaterial(PPtr<PhysicMaterial>::FromInstanceID(WrapperInstanceIDArgument(material)));
}

void Collider_set_sharedMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    Collider_set_material(self, material);
}

void BoxCollider_INTERNAL_get_center(ScriptingObjectPtr self, Vector3f* value)
{
    *value = WrapperToNativeObjectOrThrow<BoxCollider>(self)->GetCenter();
}

void BoxCollider_INTERNAL_set_center(ScriptingObjectPtr self, Vector3f* value)
{
    WrapperToNativeObjectOrThrow<BoxCollider>(self)->SetCenter(*value);
}

void BoxCollider_INTERNAL_get_size(ScriptingObjectPtr self, Vector3f* value)
{
    *value = WrapperToNativeObjectOrThrow<BoxCollider>(self)->GetSize();
}

void BoxCollider_INTERNAL_set_size(ScriptingObjectPtr self, Vector3f* value)
{
    WrapperToNativeObjectOrThrow<BoxCollider>(self)->SetSize(*value);
}

float SphereCollider_get_radius(ScriptingObjectPtr self)
{
    return WrapperToNativeObjectOrThrow<SphereCollider>(self)->GetRadius();
}

void SphereCollider_set_radius(ScriptingObjectPtr self, float value)
{
    WrapperToNativeObjectOrThrow<SphereCollider>(self)->SetRadius(value);
}

void MeshCollider_set_smoothSphereCollisions(ScriptingObjectPtr self, ScriptingBool value)
{
    WrapperToNativeObjectOrThrow<MeshCollider>(self)->SetSmoothSphereCollisions(value != 0);
}

// The terrain module installs the setter with its collider class; until then no object converts and the
// call raises.
void TerrainCollider_set_terrainData(ScriptingObjectPtr self, ScriptingObjectPtr terrainData)
{
    Object* collider = WrapperToNativeObjectOfClassOrThrow(self, ClassID::TerrainCollider);
    if (TerrainDataSetterHook setter = GetTerrainDataSetterHook())
        setter(*collider, WrapperInstanceIDArgument(terrainData));
}

#define KAVRA_BINDING KAVRA_DEFINE_BINDING
#include "Runtime/Scripting/Bindings/PhysicsBindings.def"
#undef KAVRA_BINDING
