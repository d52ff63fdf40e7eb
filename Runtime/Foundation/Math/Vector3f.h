/*
 * Holds three packed floats with the component-wise arithmetic, products and lengths that other
 * math code builds on. Lengths and normalising all go through Dot, and the stored form passes x, y
 * and z in that order after marking the node. Nothing here checks for zero divisors or index
 * ranges; callers do.
 */
#pragma once

#include <cstddef>

#include "Runtime/Foundation/Math/ValueStructureTransfer.h"

#include <cmath>

struct Vector3f
{
    float x, y, z;

    constexpr Vector3f() : x(0.0f), y(0.0f), z(0.0f) {}
    constexpr Vector3f(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}

    // Counts floats onward from x, so the declaration order x, y, z is part of the contract; i is
    // 0 to 2 and unchecked.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }
    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }

    Vector3f& operator+=(const Vector3f& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vector3f& operator-=(const Vector3f& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    Vector3f& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    // Divides each component instead of multiplying by 1 / s, which could round differently. A
    // zero s yields infinities or NaN.
    Vector3f& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }

    constexpr Vector3f operator-() const { return Vector3f(-x, -y, -z); }

    friend constexpr bool operator==(const Vector3f& a, const Vector3f& b)
    {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    }

    static constexpr Vector3f zero() { return Vector3f(0.0f, 0.0f, 0.0f); }
    static constexpr Vector3f one() { return Vector3f(1.0f, 1.0f, 1.0f); }

    // Stored form "Vector3f": "x", "y", "z".
    static const char* GetTypeString() { return "Vector3f"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 12;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        MarkValueStructureNode(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }
};

inline constexpr Vector3f operator+(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline constexpr Vector3f operator-(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline constexpr Vector3f operator*(const Vector3f& a, float s)
{
    return Vector3f(a.x * s, a.y * s, a.z * s);
}
inline constexpr Vector3f operator*(float s, const Vector3f& a)
{
    return Vector3f(a.x * s, a.y * s, a.z * s);
}
inline constexpr Vector3f operator/(const Vector3f& a, float s)
{
    return Vector3f(a.x / s, a.y / s, a.z / s);
}

// Component-wise product.
inline constexpr Vector3f Scale(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z);
}

inline constexpr float Dot(const Vector3f& a, const Vector3f& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Right-handed order: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1), and swapping the operands flips
// the sign. Parallel vectors give zero.
inline constexpr Vector3f Cross(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// Avoids the square root, which is enough when lengths are only compared with each other.
inline constexpr float SqrMagnitude(const Vector3f& v)
{
    return Dot(v, v);
}
inline float Magnitude(const Vector3f& v)
{
    return std::sqrt(Dot(v, v));
}

// Divides by the length; the caller guarantees a non-zero vector.
inline Vector3f Normalize(const Vector3f& v)
{
    // (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8); a zero vector would become 0 / 0, NaN in
    // each component.
    return v / Magnitude(v);
}

inline Vector3f Abs(const Vector3f& v)
{
    return Vector3f(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z));
}

// Picks per component, so the result may be neither input: (1, 5, 2) and (3, 4, 2) give (1, 4, 2).
// When a comparison involves NaN, b's component is taken.
inline Vector3f Min(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z);
}

inline Vector3f Max(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z);
}

// t is not clamped, so values outside 0 to 1 extrapolate. From 2 to 6 at t = 0.25: 6 * 0.25 + 2 *
// 0.75 = 3.
inline Vector3f Lerp(const Vector3f& from, const Vector3f& to, float t)
{
    return to * t + from * (1.0f - t);
}
