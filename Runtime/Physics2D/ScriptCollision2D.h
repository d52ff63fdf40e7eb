#pragma once

// The managed KavraEngine.Collision2D that a script's 2D collision message receives, made from one
// contact record of the collision listener as the receiving side sees it. The maker writes the managed
// objects through the mirrors below, whose layout a test pins to the managed classes.

#include <cstddef>

#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Scripting/ScriptingTypes.h"

struct ContactRecord2D;

// KavraEngine.ContactPoint2D (an element of the contacts array).
struct ScriptingContactPoint2D
{
    Vector2f point;
    Vector2f normal;
    ScriptingObjectPtr collider;      // the other side's
    ScriptingObjectPtr otherCollider; // the receiver's own
};
static_assert(sizeof(ScriptingContactPoint2D) == 32 && offsetof(ScriptingContactPoint2D, normal) == 8 &&
              offsetof(ScriptingContactPoint2D, collider) == 16 &&
              offsetof(ScriptingContactPoint2D, otherCollider) == 24);

// KavraEngine.Collision2D, object header included.
struct ScriptingCollision2D
{
    vantor::ManagedObjectHeader header;
    ScriptingObjectPtr rigidbody; // the other side's, or null
    ScriptingObjectPtr collider;  // the other side's
    ScriptingArrayPtr contacts;   // of ScriptingContactPoint2D, one per contact point
    Vector2f relativeVelocity;    // the receiver's velocity relative to the other side
};
static_assert(sizeof(vantor::ManagedObjectHeader) == 16);
static_assert(offsetof(ScriptingCollision2D, rigidbody) == 16 &&
              offsetof(ScriptingCollision2D, collider) == 24 &&
              offsetof(ScriptingCollision2D, contacts) == 32 &&
              offsetof(ScriptingCollision2D, relativeVelocity) == 40 && sizeof(ScriptingCollision2D) == 48);

// A new Collision2D for the side the record is being sent to (its "from A's side" flag): the other side's
// body and collider wrappers, one contact point per point of the record and the relative velocity. Null,
// with one error in the log, when the running script manager has no managed Collision2D or ContactPoint2D
// class or the objects cannot be made.
ScriptingObjectPtr CreateManagedCollision2D(const ContactRecord2D& record);
