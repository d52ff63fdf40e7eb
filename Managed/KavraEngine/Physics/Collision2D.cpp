/*
 * Registers the 2D collision record and its contact points with their fields; there is no other
 * logic.
 */
#include "Managed/KavraEngine/Physics/Collision2D.h"

namespace kavraengine
{
// In this contact m_Collider is the other side's, while the 3D ContactPoint puts the receiver's
// own collider first; keep that order when changing either.
VANTOR_CLASS_BEGIN(ContactPoint2D, "KavraEngine", "ContactPoint2D", vantor::ValueType,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(m_Point, vantor::kFieldPrivate)
VANTOR_FIELD(m_Normal, vantor::kFieldPrivate)
VANTOR_FIELD(m_Collider, vantor::kFieldPrivate)
VANTOR_FIELD(m_OtherCollider, vantor::kFieldPrivate)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Collision2D, "KavraEngine", "Collision2D", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(m_Rigidbody, vantor::kFieldPrivate)
VANTOR_FIELD(m_Collider, vantor::kFieldPrivate)
VANTOR_FIELD(m_Contacts, vantor::kFieldPrivate)
VANTOR_FIELD(m_RelativeVelocity, vantor::kFieldPrivate)
VANTOR_CLASS_END()
} // namespace kavraengine
