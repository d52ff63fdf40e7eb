#pragma once

// Script classes of the 3D physics message tests ("Physics3DTest.dll", namespace "Game"): a recorder of
// what the collision, trigger and controller-hit messages hand to scripts, read at once through the
// managed classes' own members, and a recorder of the mouse messages.

#include <string>
#include <vector>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Physics/Collision.h"
#include "Runtime/Foundation/Math/Vector3f.h"

namespace physics3dapitest
{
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
    // Collision messages: the Collision's fields and what its members answer; trigger messages: the collider
    // in `collider`.
    vantor::Object* rigidbody = nullptr;
    vantor::Object* collider = nullptr;
    vantor::Object* transform = nullptr;  // GetTransform()
    vantor::Object* gameObject = nullptr; // GetGameObject()
    Vector3f relativeVelocity;
    std::vector<ReceivedContact> contacts;
    bool contactsNull = false;
    // "OnControllerColliderHit": the hit's fields.
    vantor::Object* controller = nullptr;
    Vector3f moveDirection;
    float moveLength = 0.0f;
    int32_t push = -1;
};
std::vector<Received>& ReceivedMessages();

struct CollisionRecorder : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(CollisionRecorder);
    // The first Collision of "OnCollisionEnter", kept past the message.
    vantor::Ref<kavraengine::Collision> kept;
};
// Notes each mouse message as "<message> <game object's name>" in MouseMessages().
struct MouseRecorder : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(MouseRecorder);
};
std::vector<std::string>& MouseMessages();
// Declares "OnCollisionEnter" with a Collider parameter, which the message rule refuses.
struct WrongCollisionParameter3D : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(WrongCollisionParameter3D);
};
} // namespace physics3dapitest
