#pragma once

// KavraEngine.Quaternion: x, y, z, w as 32-bit floats, the layout the bindings read as the engine's
// quaternion. Nothing keeps a stored quaternion normalised. Products and comparisons are computed here in
// single precision in the order written; everything that needs trigonometry is an internal call.

#include <cstddef>
#include <cstdint>

#include "Managed/KavraEngine/Math/Vector3.h"
#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
struct Quaternion
{
    VANTOR_DECLARE_CLASS(Quaternion);
    float x;
    float y;
    float z;
    float w;

    // .ctor
    void Construct(float inX, float inY, float inZ, float inW);
    static Quaternion Identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    static float Dot(Quaternion a, Quaternion b);
    // a x b: b's rotation first, then a's.
    static Quaternion Multiply(Quaternion a, Quaternion b);
    // q applied to v; q is not normalised first, so a non-unit q also scales and shears.
    static Vector3 RotateVector(Quaternion q, Vector3 v);
    // True when Dot(a, b) is at most 0.999999 (bits 0x3F7FFFEF): q and -q count as different.
    static bool ApproxNotEquals(Quaternion a, Quaternion b);

    // angle in degrees; the axis need not be unit length. An axis of length 1e-6 or less gives the
    // identity.
    static Quaternion AngleAxis(float angle, Vector3 axis);
    static Quaternion FromToRotation(Vector3 from, Vector3 to);
    // Up is (0, 1, 0). A zero forward logs "Look rotation viewing vector is zero" and gives the identity.
    static Quaternion LookRotation(Vector3 forward);
    // t is clamped to [0, 1] by the engine.
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    // The conjugate (-x, -y, -z, w), not divided by the squared length.
    static Quaternion Inverse(Quaternion q);
    // Radians, each in about [0, 2 pi); q is normalised by the engine first.
    static Vector3 Internal_ToEulerRad(Quaternion q);
    // Radians; turns about z, then x, then y.
    static Quaternion Internal_FromEulerRad(Vector3 euler);
    // Degrees in about [0, 360).
    Vector3 GetEulerDegrees() const;
    static Quaternion FromEulerDegrees(float inX, float inY, float inZ);
    static Quaternion FromEulerDegrees(Vector3 euler);

    // The internal calls themselves, with their arguments by reference.
    static Quaternion INTERNAL_CALL_AngleAxis(float angle, Vector3* axis);
    static Quaternion INTERNAL_CALL_FromToRotation(Vector3* from, Vector3* to);
    static Quaternion INTERNAL_CALL_LookRotation(Vector3* forward, Vector3* up);
    static Quaternion INTERNAL_CALL_Slerp(Quaternion* a, Quaternion* b, float t);
    static Quaternion INTERNAL_CALL_Inverse(Quaternion* q);
    static Vector3 INTERNAL_CALL_Internal_ToEulerRad(Quaternion* q);
    static Quaternion INTERNAL_CALL_Internal_FromEulerRad(Vector3* euler);

    // Exact equality: only a boxed Quaternion with equal components (NaN equal to NaN).
    bool Equals(vantor::Object* other) const;
    int32_t GetHashCode() const;
    vantor::ManagedString* ToString() const;
};
// Inline: game code calls these per item in its inner loops.
inline float Quaternion::Dot(Quaternion a, Quaternion b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

inline Quaternion Quaternion::Multiply(Quaternion a, Quaternion b)
{
    return {a.y * b.z + (a.w * b.x + a.x * b.w) - a.z * b.y, a.z * b.x + (a.w * b.y + a.y * b.w) - a.x * b.z,
            a.x * b.y + (a.w * b.z + a.z * b.w) - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

inline Vector3 Quaternion::RotateVector(Quaternion q, Vector3 v)
{
    const float X = q.x * 2.0f;
    const float Y = q.y * 2.0f;
    const float Z = q.z * 2.0f;
    Vector3 result;
    result.x = (1.0f - (q.y * Y + q.z * Z)) * v.x + (q.x * Y - q.w * Z) * v.y + (q.x * Z + q.w * Y) * v.z;
    result.y = (q.x * Y + q.w * Z) * v.x + (1.0f - (q.x * X + q.z * Z)) * v.y + (q.y * Z - q.w * X) * v.z;
    result.z = (q.x * Z - q.w * Y) * v.x + (q.y * Z + q.w * X) * v.y + (1.0f - (q.x * X + q.y * Y)) * v.z;
    return result;
}

static_assert(sizeof(Quaternion) == 16);
static_assert(offsetof(Quaternion, x) == 0 && offsetof(Quaternion, y) == 4 && offsetof(Quaternion, z) == 8 &&
              offsetof(Quaternion, w) == 12);
} // namespace kavraengine
