/*
 * Holds a pair of floats with the arithmetic, dot product and length built on them, in float
 * precision throughout. Transfer marks the value's node first and then passes x and y by name.
 */
#pragma once

#include <cmath>
#include <cstddef>

#include "Runtime/Foundation/Math/ValueStructureTransfer.h"

struct Vector2f
{
    float x, y;

    constexpr Vector2f() : x(0.0f), y(0.0f) {}
    constexpr Vector2f(float inX, float inY) : x(inX), y(inY) {}

    // Counts floats onward from x, so y must stay declared right after it; i is 0 or 1 and is not
    // checked.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    // Exact comparison with no tolerance: 0 equals -0, and a NaN component makes a vector unequal
    // even to itself.
    friend constexpr bool operator==(const Vector2f& a, const Vector2f& b)
    {
        return a.x == b.x && a.y == b.y;
    }

    // Stored form "Vector2f": "x", "y".
    static const char* GetTypeString() { return "Vector2f"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 8;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        MarkValueStructureNode(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
};

inline constexpr Vector2f operator+(const Vector2f& a, const Vector2f& b)
{
    return Vector2f(a.x + b.x, a.y + b.y);
}
inline constexpr Vector2f operator-(const Vector2f& a, const Vector2f& b)
{
    return Vector2f(a.x - b.x, a.y - b.y);
}
inline constexpr Vector2f operator*(const Vector2f& a, float s)
{
    return Vector2f(a.x * s, a.y * s);
}
inline constexpr float Dot(const Vector2f& a, const Vector2f& b)
{
    return a.x * b.x + a.y * b.y;
}
inline float Magnitude(const Vector2f& v)
{
    return std::sqrt(Dot(v, v));
}
