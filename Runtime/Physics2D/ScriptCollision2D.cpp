/*
 * Turns one contact record into the managed collision object that a script message receives. The
 * record is first reduced to the receiving side's view, then the wrappers, the contact array and
 * the collision object are made, and only after that are fields written. Every failure returns
 * null before anything is linked, so no half-filled object gets out.
 */
#include "Runtime/Physics2D/ScriptCollision2D.h"

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"

ScriptingObjectPtr CreateManagedCollision2D(const ContactRecord2D& record)
{
    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    if (classes.collision2D == nullptr || classes.contactPoint2D == nullptr)
    {
        ErrorString("A 2D collision message gets null: the script runtime has no class "
                    "KavraEngine.Collision2D or KavraEngine.ContactPoint2D.");
        return nullptr;
    }
    const ScriptCollision2D view = CreateScriptCollision2D(record);
    // Every managed object is made before any is written: making one may collect, and the objects made so
    // far are held by this frame (wrappers also by their native objects) until they are linked.
    ScriptingObjectPtr rigidbody = ScriptingWrapperForObject(view.rigidbody);
    ScriptingObjectPtr collider = ScriptingWrapperForObject(view.collider);
    // In the view's points, otherCollider is the receiver's own collider. It is read from the
    // first point and reused for every element; with no points there is nothing to read, so it
    // stays null and the array is empty.
    ScriptingObjectPtr own =
        view.contactCount > 0 ? ScriptingWrapperForObject(view.contacts[0].otherCollider) : nullptr;
    ScriptingArrayPtr contacts =
        ScriptingArrayNew(classes.contactPoint2D, int(sizeof(ScriptingContactPoint2D)), view.contactCount);
    if (contacts == nullptr)
        return nullptr; // the array maker logged why
    ScriptingObjectPtr object = ScriptingObjectNew(classes.collision2D);
    if (object == nullptr)
    {
        ErrorString("A 2D collision message gets null: its managed Collision2D could not be made.");
        return nullptr;
    }
    // With two points, elements 0 and 1 differ in point and normal but share both collider
    // wrappers.
    for (int i = 0; i < view.contactCount; ++i)
        *static_cast<ScriptingContactPoint2D*>(
            ScriptingArrayElementAddress(contacts, i, int(sizeof(ScriptingContactPoint2D)))) =
            ScriptingContactPoint2D{view.contacts[i].point, view.contacts[i].normal, collider, own};
    // The object pointer addresses the managed header, so rigidbody is written at byte 16.
    ScriptingCollision2D& mirror = *reinterpret_cast<ScriptingCollision2D*>(object);
    mirror.rigidbody = rigidbody;
    mirror.collider = collider;
    mirror.contacts = contacts;
    mirror.relativeVelocity = view.relativeVelocity;
    return object;
}
