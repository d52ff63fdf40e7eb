#pragma once

#include "Runtime/Foundation/Math/Vector3f.h"

// Plane n.p + d = 0; the positive side (signed distance >= 0) is inside. A frustum is six planes.
struct Plane
{
    Vector3f normal;
    float distance = 0.0f;

    constexpr Plane() = default;
    constexpr Plane(float nx, float ny, float nz, float d) : normal(nx, ny, nz), distance(d) {}
    constexpr Plane(const Vector3f& n, float d) : normal(n), distance(d) {}

    float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + distance; }

    // Plane through point with the given (unit) normal.
    void SetNormalAndPosition(const Vector3f& n, const Vector3f& point)
    {
        normal = n;
        distance = -Dot(n, point);
    }
};
