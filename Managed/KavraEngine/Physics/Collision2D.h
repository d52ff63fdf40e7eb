#pragma once

// KavraEngine.Collision2D and KavraEngine.ContactPoint2D: what a script's 2D collision message receives.
// The engine makes and fills them (through its mirrors in Runtime/Physics2D/ScriptCollision2D.h) from the
// receiving side's view of the contact: the other side's body and collider, the contact points with the
// normal pointing towards the receiver, and the receiver's velocity relative to the other side. Fields
// only.

#include <cstddef>

#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Physics/Rigidbody2D.h"
#include "Platform/Vantor/VantorRef.h"

namespace kavraengine
{
struct ContactPoint2D
{
    VANTOR_DECLARE_CLASS(ContactPoint2D);
    Vector2 m_Point;
    Vector2 m_Normal;
    // The other side's collider, and the receiver's own.
    vantor::Ref<Collider2D> m_Collider;
    vantor::Ref<Collider2D> m_OtherCollider;
};
static_assert(sizeof(ContactPoint2D) == 32);
static_assert(offsetof(ContactPoint2D, m_Normal) == 8 && offsetof(ContactPoint2D, m_Collider) == 16 &&
              offsetof(ContactPoint2D, m_OtherCollider) == 24);

struct Collision2D : vantor::Object
{
    VANTOR_DECLARE_CLASS(Collision2D);
    vantor::Ref<Rigidbody2D> m_Rigidbody; // the other side's, or null
    vantor::Ref<Collider2D> m_Collider;   // the other side's
    vantor::Ref<vantor::ArrayOf<ContactPoint2D>> m_Contacts;
    Vector2 m_RelativeVelocity;
};
// The fields after the 16-byte object header: body 16, collider 24, contacts 32, relative velocity 40.
static_assert(sizeof(Collision2D) == 48);
} // namespace kavraengine
