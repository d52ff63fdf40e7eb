#pragma once

// The managed objects the 3D physics hands to scripts: KavraEngine.Collision (with its ContactPoint array)
// for the collision messages, made by Collider::CreateScriptCollision, and KavraEngine.ControllerColliderHit
// for "OnControllerColliderHit", made by the character controller's move. The makers write through the
// mirrors below, whose layout a test pins to the managed classes.

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// KavraEngine.ContactPoint (an element of the contacts array).
struct ScriptingContactPoint
{
    Vector3f point;
    Vector3f normal;                  // towards the receiver
    ScriptingObjectPtr thisCollider;  // the receiver's own
    ScriptingObjectPtr otherCollider; // the other side's
};
static_assert(sizeof(ScriptingContactPoint) == 40 && offsetof(ScriptingContactPoint, normal) == 12 &&
              offsetof(ScriptingContactPoint, thisCollider) == 24 &&
              offsetof(ScriptingContactPoint, otherCollider) == 32);

// KavraEngine.Collision, object header included.
struct ScriptingCollision
{
    vantor::ManagedObjectHeader header;
    Vector3f relativeVelocity;    // the receiver's velocity relative to the other side
    ScriptingObjectPtr rigidbody; // the other side's, or null
    ScriptingObjectPtr collider;  // the other side's
    ScriptingArrayPtr contacts;   // of ScriptingContactPoint, one per contact point
};
static_assert(sizeof(vantor::ManagedObjectHeader) == 16);
static_assert(offsetof(ScriptingCollision, relativeVelocity) == 16 &&
              offsetof(ScriptingCollision, rigidbody) == 32 && offsetof(ScriptingCollision, collider) == 40 &&
              offsetof(ScriptingCollision, contacts) == 48 && sizeof(ScriptingCollision) == 56);

// KavraEngine.ControllerColliderHit, object header included.
struct ScriptingControllerColliderHit
{
    vantor::ManagedObjectHeader header;
    ScriptingObjectPtr controller;
    ScriptingObjectPtr collider; // the surface met
    Vector3f point;
    Vector3f normal;
    Vector3f moveDirection;
    float moveLength;
    int32_t push;
};
static_assert(offsetof(ScriptingControllerColliderHit, controller) == 16 &&
              offsetof(ScriptingControllerColliderHit, collider) == 24 &&
              offsetof(ScriptingControllerColliderHit, point) == 32 &&
              offsetof(ScriptingControllerColliderHit, normal) == 44 &&
              offsetof(ScriptingControllerColliderHit, moveDirection) == 56 &&
              offsetof(ScriptingControllerColliderHit, moveLength) == 68 &&
              offsetof(ScriptingControllerColliderHit, push) == 72 &&
              sizeof(ScriptingControllerColliderHit) == 80);
