/*
 * Carries script calls on 3D bodies and joints to the native physics engine, one internal call per
 * method. Vectors and quaternions travel by address, in a local for getters and in the parameter
 * copy for setters, while floats go by value and bools and enums are converted first. No state is
 * kept on this side, so a getter asks the engine again every time.
 */
#include "Managed/KavraEngine/Physics/Rigidbody.h"

#include "Managed/KavraEngine/InternalCalls.h"

namespace kavraengine
{
Vector3 Rigidbody::get_velocity()
{
    // The native getter writes its answer through the pointer, so the local has to outlive the
    // call and is copied out afterwards.
    Vector3 value{};
    icall::Get_Rigidbody_INTERNAL_get_velocity()(this, &value);
    return value;
}

void Rigidbody::set_velocity(Vector3 value)
{
    icall::Get_Rigidbody_INTERNAL_set_velocity()(this, &value);
}

Vector3 Rigidbody::get_angularVelocity()
{
    Vector3 value{};
    icall::Get_Rigidbody_INTERNAL_get_angularVelocity()(this, &value);
    return value;
}

void Rigidbody::set_drag(float value)
{
    icall::Get_Rigidbody_set_drag()(this, value);
}

void Rigidbody::set_angularDrag(float value)
{
    icall::Get_Rigidbody_set_angularDrag()(this, value);
}

void Rigidbody::set_mass(float value)
{
    icall::Get_Rigidbody_set_mass()(this, value);
}

void Rigidbody::set_useGravity(bool value)
{
    icall::Get_Rigidbody_set_useGravity()(this, icall::BoolArg(value));
}

void Rigidbody::set_isKinematic(bool value)
{
    icall::Get_Rigidbody_set_isKinematic()(this, icall::BoolArg(value));
}

void Rigidbody::set_collisionDetectionMode(CollisionDetectionMode value)
{
    icall::Get_Rigidbody_set_collisionDetectionMode()(this, static_cast<int32_t>(value));
}

void Rigidbody::AddForce(Vector3 force)
{
    // ForceMode::Force goes over as 0. The address is that of the by-value copy, so the caller's
    // vector stays as it was.
    icall::Get_Rigidbody_INTERNAL_CALL_AddForce()(this, &force, static_cast<int32_t>(ForceMode::Force));
}

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 position)
{
    // Force and position are two addresses of the same type, so swapping them would still compile.
    icall::Get_Rigidbody_INTERNAL_CALL_AddForceAtPosition()(this, &force, &position,
                                                            static_cast<int32_t>(ForceMode::Force));
}

Vector3 Rigidbody::get_centerOfMass()
{
    Vector3 value{};
    icall::Get_Rigidbody_INTERNAL_get_centerOfMass()(this, &value);
    return value;
}

void Rigidbody::set_centerOfMass(Vector3 value)
{
    icall::Get_Rigidbody_INTERNAL_set_centerOfMass()(this, &value);
}

Vector3 Rigidbody::get_position()
{
    Vector3 value{};
    icall::Get_Rigidbody_INTERNAL_get_position()(this, &value);
    return value;
}

void Rigidbody::set_position(Vector3 value)
{
    icall::Get_Rigidbody_INTERNAL_set_position()(this, &value);
}

Quaternion Rigidbody::get_rotation()
{
    Quaternion value{};
    icall::Get_Rigidbody_INTERNAL_get_rotation()(this, &value);
    return value;
}

void Rigidbody::MoveRotation(Quaternion rotation)
{
    icall::Get_Rigidbody_INTERNAL_CALL_MoveRotation()(this, &rotation);
}

void Rigidbody::set_maxAngularVelocity(float value)
{
    icall::Get_Rigidbody_set_maxAngularVelocity()(this, value);
}

void Joint::set_connectedBody(Rigidbody* body)
{
    // A null body is passed on as it is, since null is a valid value here.
    icall::Get_Joint_set_connectedBody()(this, body);
}

void SpringJoint::set_spring(float value)
{
    icall::Get_SpringJoint_set_spring()(this, value);
}

void SpringJoint::set_damper(float value)
{
    icall::Get_SpringJoint_set_damper()(this, value);
}

// Sent by itself, without being compared with the value given to set_maxDistance.
void SpringJoint::set_minDistance(float value)
{
    icall::Get_SpringJoint_set_minDistance()(this, value);
}

void SpringJoint::set_maxDistance(float value)
{
    icall::Get_SpringJoint_set_maxDistance()(this, value);
}

// Joint is registered without the sealed flag because SpringJoint names it as its base; the other
// two classes are sealed.
VANTOR_CLASS_BEGIN(Rigidbody, "KavraEngine", "Rigidbody", Component,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Joint, "KavraEngine", "Joint", Component, vantor::kTypePublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(SpringJoint, "KavraEngine", "SpringJoint", Joint,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()
} // namespace kavraengine

// Placed outside the namespace, hence the qualified names, as with the matching declarations in
// the header.
VANTOR_ENUM_BEGIN(kavraengine::ForceMode, "KavraEngine", "ForceMode")
VANTOR_CLASS_END()

VANTOR_ENUM_BEGIN(kavraengine::CollisionDetectionMode, "KavraEngine", "CollisionDetectionMode")
VANTOR_CLASS_END()
