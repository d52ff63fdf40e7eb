#pragma once

// KavraEngine.Rigidbody, KavraEngine.Joint and KavraEngine.SpringJoint: the 3D bodies and their joints as
// scripts reach them. Each member is one internal call; a null or destroyed receiver raises
// System.NullReferenceException on the native side and changes nothing.

#include "Managed/KavraEngine/Math/Quaternion.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Objects/Component.h"

namespace kavraengine
{
// KavraEngine.ForceMode: how a force is applied; the members here always pass Force (0), a continuous
// force over the step.
enum class ForceMode : int32_t
{
    Force = 0,
};

// KavraEngine.CollisionDetectionMode: discrete, or continuous against static or also dynamic colliders.
enum class CollisionDetectionMode : int32_t
{
    Discrete = 0,
    Continuous = 1,
    ContinuousDynamic = 2,
};

struct Rigidbody : Component
{
    VANTOR_DECLARE_CLASS(Rigidbody);

    Vector3 get_velocity();
    void set_velocity(Vector3 value);
    Vector3 get_angularVelocity();
    void set_drag(float value);
    void set_angularDrag(float value);
    void set_mass(float value);
    void set_useGravity(bool value);
    void set_isKinematic(bool value);
    void set_collisionDetectionMode(CollisionDetectionMode value);
    // A continuous force for the next step (mode Force); a kinematic body ignores it.
    void AddForce(Vector3 force);
    // As AddForce, applied at a world position, so it also turns the body.
    void AddForceAtPosition(Vector3 force, Vector3 position);
    Vector3 get_centerOfMass();
    void set_centerOfMass(Vector3 value);
    Vector3 get_position();
    void set_position(Vector3 value);
    Quaternion get_rotation();
    void MoveRotation(Quaternion rotation);
    void set_maxAngularVelocity(float value);
};

struct Joint : Component
{
    VANTOR_DECLARE_CLASS(Joint);

    // Null detaches the joint from any other body (it then holds to the world).
    void set_connectedBody(Rigidbody* body);
};

struct SpringJoint : Joint
{
    VANTOR_DECLARE_CLASS(SpringJoint);

    void set_spring(float value);
    void set_damper(float value);
    void set_minDistance(float value);
    void set_maxDistance(float value);
};
} // namespace kavraengine

VANTOR_DECLARE_ENUM(kavraengine::ForceMode);
VANTOR_DECLARE_ENUM(kavraengine::CollisionDetectionMode);
