/*
 * Answers which object a collision was with, and registers the records that collision messages
 * carry. Both lookups prefer the other side's body and fall back to its collider, so the transform
 * and the game object are chosen by the same rule.
 */
#include "Managed/KavraEngine/Physics/Collision.h"

#include "Managed/KavraEngine/Objects/Transform.h"

namespace kavraengine
{
Transform* Collision::GetTransform() const
{
    // With a body on a parent and the collider on its child, this gives the parent's transform,
    // not the child's. Exists is asked instead of a plain null test because a destroyed body can
    // leave a non-null reference.
    if (kavraengine::Object::Exists(m_Rigidbody.Get()))
        return m_Rigidbody->GetTransform();
    return m_Collider->GetTransform();
}

GameObject* Collision::GetGameObject() const
{
    if (kavraengine::Object::Exists(m_Rigidbody.Get()))
        return m_Rigidbody->GetGameObject();
    return m_Collider->GetGameObject();
}

// Fields are listed in struct order, the layout the header's size and offset checks hold fixed.
VANTOR_CLASS_BEGIN(ContactPoint, "KavraEngine", "ContactPoint", vantor::ValueType,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(m_Point, vantor::kFieldPrivate)
VANTOR_FIELD(m_Normal, vantor::kFieldPrivate)
VANTOR_FIELD(m_ThisCollider, vantor::kFieldPrivate)
VANTOR_FIELD(m_OtherCollider, vantor::kFieldPrivate)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Collision, "KavraEngine", "Collision", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(m_RelativeVelocity, vantor::kFieldPrivate)
VANTOR_FIELD(m_Rigidbody, vantor::kFieldPrivate)
VANTOR_FIELD(m_Collider, vantor::kFieldPrivate)
VANTOR_FIELD(m_Contacts, vantor::kFieldPrivate)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ControllerColliderHit, "KavraEngine", "ControllerColliderHit", vantor::Object,
                   vantor::kTypePublic)
VANTOR_FIELD(m_Controller, vantor::kFieldPrivate)
VANTOR_FIELD(m_Collider, vantor::kFieldPrivate)
VANTOR_FIELD(m_Point, vantor::kFieldPrivate)
VANTOR_FIELD(m_Normal, vantor::kFieldPrivate)
VANTOR_FIELD(m_MoveDirection, vantor::kFieldPrivate)
VANTOR_FIELD(m_MoveLength, vantor::kFieldPrivate)
VANTOR_FIELD(m_Push, vantor::kFieldPrivate)
VANTOR_CLASS_END()
} // namespace kavraengine
