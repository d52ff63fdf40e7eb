#pragma once

// Script classes of the 3D physics message tests ("Physics3DTest.dll"): managed classes of the layouts the
// 3D physics module writes (namespace "KavraEngine", until the managed 3D physics API lands) and, in
// namespace "Game", a recorder of what the collision and trigger messages hand to scripts.

#include <string>
#include <vector>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Objects/Component.h"
#include "Runtime/Foundation/Math/Vector3f.h"

namespace physics3dapitest
{
struct RigidbodyStandIn : kavraengine::Component
{
    VANTOR_DECLARE_CLASS(RigidbodyStandIn);
};
struct ColliderStandIn : kavraengine::Component
{
    VANTOR_DECLARE_CLASS(ColliderStandIn);
};
struct BoxColliderStandIn : ColliderStandIn
{
    VANTOR_DECLARE_CLASS(BoxColliderStandIn);
};
struct ContactPointStandIn
{
    VANTOR_DECLARE_CLASS(ContactPointStandIn);
    float pointX, pointY, pointZ;
    float normalX, normalY, normalZ;
    vantor::Ref<ColliderStandIn> thisCollider;
    vantor::Ref<ColliderStandIn> otherCollider;
};
struct CollisionStandIn : vantor::Object
{
    VANTOR_DECLARE_CLASS(CollisionStandIn);
    float relativeVelocityX, relativeVelocityY, relativeVelocityZ;
    vantor::Ref<RigidbodyStandIn> rigidbody;
    vantor::Ref<ColliderStandIn> collider;
    vantor::Ref<vantor::ManagedArray> contacts;
};

void RegisterPhysics3DTestImage();

struct ReceivedContact
{
    Vector3f point;
    Vector3f normal;
    vantor::Object* thisCollider = nullptr;
    vantor::Object* otherCollider = nullptr;
};

// One message as a CollisionRecorder received it, read at once (the argument itself is not kept).
struct Received
{
    std::string message;  // "OnCollisionEnter", ...
    std::string receiver; // the receiving game object's name
    const vantor::Class* argumentClass = nullptr;
    // Collision messages: the Collision's fields; trigger messages: the collider in `collider`.
    vantor::Object* rigidbody = nullptr;
    vantor::Object* collider = nullptr;
    Vector3f relativeVelocity;
    std::vector<ReceivedContact> contacts;
    bool contactsNull = false;
};
std::vector<Received>& ReceivedMessages();

struct CollisionRecorder : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(CollisionRecorder);
};
} // namespace physics3dapitest
