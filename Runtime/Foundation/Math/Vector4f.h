/*
 * Holds four packed floats, with conversion to and from a Vector3f plus a separate w. The stored
 * form marks the node and then passes x, y, z and w in that order.
 */
#pragma once

#include <cstddef>

#include "Runtime/Foundation/Math/ValueStructureTransfer.h"

#include "Runtime/Foundation/Math/Vector3f.h"

struct Vector4f
{
    float x, y, z, w;

    constexpr Vector4f() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    constexpr Vector4f(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}
    constexpr Vector4f(const Vector3f& v, float inW) : x(v.x), y(v.y), z(v.z), w(inW) {}

    // Counts floats onward from x, so the four fields must keep their order; i is 0 to 3 and
    // unchecked.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }
    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }

    // Drops w without dividing by it, so a projected point must be divided by the caller.
    constexpr Vector3f xyz() const { return Vector3f(x, y, z); }

    // Stored form "Vector4f": "x", "y", "z", "w".
    static const char* GetTypeString() { return "Vector4f"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 16;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        MarkValueStructureNode(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }

    friend constexpr bool operator==(const Vector4f& a, const Vector4f& b)
    {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    }
};

// Includes the w product, unlike the Vector3f overload.
inline constexpr float Dot(const Vector4f& a, const Vector4f& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
