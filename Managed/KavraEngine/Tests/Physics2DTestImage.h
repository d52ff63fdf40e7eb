#pragma once

// Script classes of the 2D physics tests ("Physics2DTest.dll", namespace "Game"): a recorder of what the
// 2D collision and trigger messages hand to scripts, and a script whose collision message takes the wrong
// parameter type.

#include <string>
#include <vector>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Physics/Collision2D.h"

namespace physics2dapitest
{
void RegisterPhysics2DTestImage();

// One message as a ContactRecorder received it, read at once (the argument itself is not kept).
struct Received
{
    std::string message;  // "OnCollisionEnter2D", ...
    std::string receiver; // the receiving game object's name
    const vantor::Class* argumentClass = nullptr;
    // Collision messages: the Collision2D's fields; trigger messages: the collider in `collider`.
    vantor::Object* rigidbody = nullptr;
    vantor::Object* collider = nullptr;
    std::vector<kavraengine::ContactPoint2D> contacts;
    kavraengine::Vector2 relativeVelocity{};
    bool contactsNull = false;
};
std::vector<Received>& ReceivedMessages();

struct ContactRecorder : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(ContactRecorder);
    // The Collision2D of the latest enter message.
    vantor::Ref<kavraengine::Collision2D> kept;
};

// OnCollisionEnter2D takes a Collider2D: refused when the script's messages are looked up.
struct WrongCollisionParameter : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(WrongCollisionParameter);
};
} // namespace physics2dapitest
