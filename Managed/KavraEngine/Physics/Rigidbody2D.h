#pragma once

// KavraEngine.Rigidbody2D, KavraEngine.Collider2D and KavraEngine.BoxCollider2D: the 2D physics components
// as scripts reach them. Each member is one internal call; a null or destroyed receiver raises
// System.NullReferenceException on the native side and changes nothing.

#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Objects/Component.h"

namespace kavraengine
{
struct Rigidbody2D : Component
{
    VANTOR_DECLARE_CLASS(Rigidbody2D);

    // Switches the body between kinematic and dynamic and wakes it; becoming kinematic stops it.
    void set_isKinematic(bool value);
};

struct Collider2D : Behaviour
{
    VANTOR_DECLARE_CLASS(Collider2D);

    void set_isTrigger(bool value);
    // The body the collider moves with (its own game object's or a parent's), or null.
    Rigidbody2D* get_attachedRigidbody();
};

struct BoxCollider2D : Collider2D
{
    VANTOR_DECLARE_CLASS(BoxCollider2D);

    void set_center(Vector2 value);
    void set_size(Vector2 value);
};
} // namespace kavraengine
