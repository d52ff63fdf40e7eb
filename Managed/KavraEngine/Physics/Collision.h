#pragma once

// KavraEngine.Collision, KavraEngine.ContactPoint and KavraEngine.ControllerColliderHit: what a script's 3D
// collision message and "OnControllerColliderHit" receive. The engine makes and fills them through its
// mirrors (Runtime/Physics/ScriptCollision.h) from the receiving side's view: the other side's body and
// collider, the contact points with the normal pointing towards the receiver, and the receiver's velocity
// relative to the other side.

#include <cstddef>

#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Physics/Collider.h"
#include "Managed/KavraEngine/Physics/Rigidbody.h"
#include "Platform/Vantor/VantorRef.h"

namespace kavraengine
{
struct ContactPoint
{
    VANTOR_DECLARE_CLASS(ContactPoint);
    Vector3 m_Point;
    Vector3 m_Normal;
    // The receiver's own collider, and the other side's.
    vantor::Ref<Collider> m_ThisCollider;
    vantor::Ref<Collider> m_OtherCollider;
};
static_assert(sizeof(ContactPoint) == 40);
static_assert(offsetof(ContactPoint, m_Normal) == 12 && offsetof(ContactPoint, m_ThisCollider) == 24 &&
              offsetof(ContactPoint, m_OtherCollider) == 32);

struct Collision : vantor::Object
{
    VANTOR_DECLARE_CLASS(Collision);
    Vector3 m_RelativeVelocity;
    vantor::Ref<Rigidbody> m_Rigidbody; // the other side's, or null
    vantor::Ref<Collider> m_Collider;   // the other side's
    vantor::Ref<vantor::ArrayOf<ContactPoint>> m_Contacts;

    Vector3 GetRelativeVelocity() const { return m_RelativeVelocity; }
    Rigidbody* GetRigidbody() const { return m_Rigidbody.Get(); }
    Collider* GetCollider() const { return m_Collider.Get(); }
    // The other body's transform or game object while it exists (a destroyed body counts as none), else
    // the other collider's; a null collider then raises System.NullReferenceException.
    Transform* GetTransform() const;
    GameObject* GetGameObject() const;
};
// The fields after the 16-byte object header: relative velocity 16, body 32, collider 40, contacts 48.
static_assert(sizeof(Collision) == 56);

struct ControllerColliderHit : vantor::Object
{
    VANTOR_DECLARE_CLASS(ControllerColliderHit);
    vantor::Ref<CharacterController> m_Controller;
    vantor::Ref<Collider> m_Collider; // the surface met
    Vector3 m_Point;
    Vector3 m_Normal;
    Vector3 m_MoveDirection;
    float m_MoveLength;
    // Unused; always 0.
    int32_t m_Push;
};
// controller 16, collider 24, point 32, normal 44, move direction 56, move length 68, push 72.
static_assert(sizeof(ControllerColliderHit) == 80);
} // namespace kavraengine
