#pragma once

// KavraEngine.RaycastHit2D: one hit of a 2D query, 40 bytes, written in place by the native queries (the
// engine's mirror is ScriptingRaycastHit2D). A miss is the all-zero record with a null collider.

#include <cstddef>

#include "Managed/KavraEngine/Math/Vector2.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace kavraengine
{
struct Collider2D;
struct Rigidbody2D;
struct Transform;

struct RaycastHit2D
{
    VANTOR_DECLARE_CLASS(RaycastHit2D);
    // The query's own point (the hit position for ray queries).
    Vector2 m_Centroid;
    Vector2 m_Point;
    Vector2 m_Normal;
    float m_Distance;
    // Along the query's segment: 0 at its start, 1 at its end.
    float m_Fraction;
    vantor::Ref<Collider2D> m_Collider;

    Vector2 GetPoint() const { return m_Point; }
    Vector2 GetNormal() const { return m_Normal; }
    float GetFraction() const { return m_Fraction; }
    Collider2D* GetCollider() const { return m_Collider.Get(); }
    // Null when the collider is null or destroyed, else the collider's attached body.
    Rigidbody2D* GetRigidbody() const;
    // The body's transform, else the collider's, else null (destroyed objects count as null).
    Transform* GetTransform() const;
};
static_assert(sizeof(RaycastHit2D) == 40);
static_assert(offsetof(RaycastHit2D, m_Point) == 8 && offsetof(RaycastHit2D, m_Normal) == 16 &&
              offsetof(RaycastHit2D, m_Distance) == 24 && offsetof(RaycastHit2D, m_Fraction) == 28 &&
              offsetof(RaycastHit2D, m_Collider) == 32);
} // namespace kavraengine
