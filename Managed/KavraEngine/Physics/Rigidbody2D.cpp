/*
 * Forwards script calls on 2D bodies and colliders to the native engine, one internal call per
 * method, with bools converted by BoolArg and vectors passed by address. Nothing is cached here,
 * so the attached body is looked up on each request.
 */
#include "Managed/KavraEngine/Physics/Rigidbody2D.h"

#include "Managed/KavraEngine/InternalCalls.h"

namespace kavraengine
{
void Rigidbody2D::set_isKinematic(bool value)
{
    icall::Get_Rigidbody2D_set_isKinematic()(this, icall::BoolArg(value));
}

void Collider2D::set_isTrigger(bool value)
{
    icall::Get_Collider2D_set_isTrigger()(this, icall::BoolArg(value));
}

Rigidbody2D* Collider2D::get_attachedRigidbody()
{
    // The callback answers the body's own wrapper (or null).
    return static_cast<Rigidbody2D*>(icall::Get_Collider2D_get_attachedRigidbody()(this));
}

void BoxCollider2D::set_center(Vector2 value)
{
    // Points at the by-value parameter, which exists only until this method returns.
    icall::Get_BoxCollider2D_INTERNAL_set_center()(this, &value);
}

void BoxCollider2D::set_size(Vector2 value)
{
    icall::Get_BoxCollider2D_INTERNAL_set_size()(this, &value);
}

// Collider2D stays unsealed because BoxCollider2D derives from it.
VANTOR_CLASS_BEGIN(Rigidbody2D, "KavraEngine", "Rigidbody2D", Component,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Collider2D, "KavraEngine", "Collider2D", Behaviour, vantor::kTypePublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(BoxCollider2D, "KavraEngine", "BoxCollider2D", Collider2D,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()
} // namespace kavraengine
