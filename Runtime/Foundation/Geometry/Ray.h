#pragma once

#include "Runtime/Foundation/Math/Vector3f.h"

// Ray parameters are in units of the direction, which need not be unit length.
struct Ray
{
    Vector3f origin;
    Vector3f direction;

    constexpr Ray() = default;
    constexpr Ray(const Vector3f& o, const Vector3f& d) : origin(o), direction(d) {}

    Vector3f GetPoint(float t) const { return origin + direction * t; }
};
