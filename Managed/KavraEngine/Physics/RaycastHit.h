#pragma once

// KavraEngine.RaycastHit: one hit of a 3D ray cast, 48 bytes, written in place by the native ray casts (the
// engine's mirror is ScriptingRaycastHit). A cast that finds nothing leaves the collider null.

#include <cstddef>

#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace kavraengine
{
struct Collider;
struct Rigidbody;

struct RaycastHit
{
    VANTOR_DECLARE_CLASS(RaycastHit);
    Vector3 m_Point;
    Vector3 m_Normal;
    // The triangle of a mesh collider that was hit.
    int32_t m_FaceID;
    float m_Distance;
    // The texture coordinate at the hit.
    Vector2 m_UV;
    vantor::Ref<Collider> m_Collider;

    Vector3 GetPoint() const { return m_Point; }
    Vector3 GetNormal() const { return m_Normal; }
    int32_t GetTriangleIndex() const { return m_FaceID; }
    float GetDistance() const { return m_Distance; }
    Collider* GetCollider() const { return m_Collider.Get(); }
    // Null when the collider is null or destroyed, else the collider's attached body.
    Rigidbody* GetRigidbody() const;
};
static_assert(sizeof(RaycastHit) == 48);
static_assert(offsetof(RaycastHit, m_Normal) == 12 && offsetof(RaycastHit, m_FaceID) == 24 &&
              offsetof(RaycastHit, m_Distance) == 28 && offsetof(RaycastHit, m_UV) == 32 &&
              offsetof(RaycastHit, m_Collider) == 40);
} // namespace kavraengine
