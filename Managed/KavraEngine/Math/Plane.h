#pragma once

// KavraEngine.Plane: normal (unit length when built by a constructor), then distance (16 bytes). A point
// p lies on the plane when dot(normal, p) + distance = 0.

#include "Managed/KavraEngine/Math/Ray.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
struct Plane
{
    VANTOR_DECLARE_CLASS(Plane);
    Vector3 m_Normal;
    float m_Distance;

    // The distance uses the normal as passed, not the normalised one.
    static Plane FromNormalAndPoint(Vector3 inNormal, Vector3 inPoint);
    static Plane FromNormalAndDistance(Vector3 inNormal, float d);
    // Through three points, the normal (b - a) x (c - a) normalised.
    static Plane FromPoints(Vector3 a, Vector3 b, Vector3 c);

    Vector3 GetNormal() const { return m_Normal; }
    float GetDistance() const { return m_Distance; }
    // Writes the distance along the ray to the plane (0 for a parallel ray); true when it is above 0.
    bool IntersectRay(Ray ray, float& enter) const;
};
static_assert(sizeof(Plane) == 16);
} // namespace kavraengine
