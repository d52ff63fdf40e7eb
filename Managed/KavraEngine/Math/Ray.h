#pragma once

// KavraEngine.Ray: origin, then direction (two Vector3, 24 bytes), the layout the bindings read as the
// engine's ray. The constructor stores the direction normalised.

#include "Managed/KavraEngine/Math/Vector3.h"
#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
struct Ray
{
    VANTOR_DECLARE_CLASS(Ray);
    Vector3 m_Origin;
    Vector3 m_Direction;

    // A direction of length at most 1e-5 is stored as zero.
    static Ray Make(Vector3 origin, Vector3 direction)
    {
        return {origin, Vector3::NormalizeVector(direction)};
    }

    Vector3 GetOrigin() const { return m_Origin; }
    Vector3 GetDirection() const { return m_Direction; }
    Vector3 PointAt(float distance) const
    {
        return Vector3::Add(m_Origin, Vector3::MultiplyByScalar(m_Direction, distance));
    }
    vantor::ManagedString* ToString() const;
};
static_assert(sizeof(Ray) == 24);
} // namespace kavraengine
