#pragma once

// KavraEngine.Vector3: three 32-bit floats, the layout the bindings read as the engine's vector. All
// arithmetic is single precision with sums in field order; three squares add as z*z + (x*x + y*y).

#include <cmath>
#include <cstdint>

#include "Managed/KavraEngine/Math/MathConventions.h"
#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
struct Vector3
{
    VANTOR_DECLARE_CLASS(Vector3);
    float x;
    float y;
    float z;

    static Vector3 Make(float x, float y, float z = 0.0f) { return Vector3{x, y, z}; }

    // Index 0, 1, 2; anything else raises System.IndexOutOfRangeException before reading or writing.
    float GetComponentByIndex(int32_t index) const;
    void SetComponentByIndex(int32_t index, float value);

    static Vector3 Lerp(Vector3 a, Vector3 b, float t)
    {
        t = math::ClampFactor(t);
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    static Vector3 ComponentProduct(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    void ComponentProductInPlace(Vector3 s)
    {
        x *= s.x;
        y *= s.y;
        z *= s.z;
    }
    static Vector3 Cross(Vector3 a, Vector3 b)
    {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    // Zero when the length is at most 1e-5.
    static Vector3 NormalizeVector(Vector3 v)
    {
        const float length = Length(v);
        if (length > math::kNormalizeCutoff)
            return DivideByScalar(v, length);
        return Zero();
    }
    void NormalizeInPlace() { *this = NormalizeVector(*this); }
    Vector3 GetNormalized() const { return NormalizeVector(*this); }

    static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Degrees between the normalised arguments; the dot product is clamped to [-1, 1].
    static float AngleDegrees(Vector3 from, Vector3 to);
    static float Distance(Vector3 a, Vector3 b)
    {
        const Vector3 d{a.x - b.x, a.y - b.y, a.z - b.z};
        return Length(d);
    }
    static float Length(Vector3 v) { return std::sqrt(LengthSquared(v)); }
    float GetLength() const { return Length(*this); }
    static float LengthSquared(Vector3 v) { return v.z * v.z + (v.x * v.x + v.y * v.y); }
    float GetLengthSquared() const { return LengthSquared(*this); }
    static Vector3 Min(Vector3 a, Vector3 b)
    {
        return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
    }
    static Vector3 Max(Vector3 a, Vector3 b)
    {
        return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
    }

    static Vector3 Zero() { return {0.0f, 0.0f, 0.0f}; }
    static Vector3 One() { return {1.0f, 1.0f, 1.0f}; }
    static Vector3 AxisX() { return {1.0f, 0.0f, 0.0f}; }
    static Vector3 NegAxisX() { return {-1.0f, 0.0f, 0.0f}; }
    static Vector3 AxisY() { return {0.0f, 1.0f, 0.0f}; }
    static Vector3 NegAxisY() { return {0.0f, -1.0f, 0.0f}; }
    static Vector3 AxisZ() { return {0.0f, 0.0f, 1.0f}; }
    static Vector3 NegAxisZ() { return {0.0f, 0.0f, -1.0f}; }

    static Vector3 Add(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    static Vector3 Subtract(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    static Vector3 Negate(Vector3 a) { return {-a.x, -a.y, -a.z}; }
    static Vector3 MultiplyByScalar(Vector3 v, float d) { return {v.x * d, v.y * d, v.z * d}; }
    static Vector3 ScalarMultiply(float d, Vector3 v) { return {v.x * d, v.y * d, v.z * d}; }
    // No test for zero: IEEE results.
    static Vector3 DivideByScalar(Vector3 v, float d) { return {v.x / d, v.y / d, v.z / d}; }
    static bool ApproxEquals(Vector3 a, Vector3 b)
    {
        return LengthSquared(Subtract(a, b)) < math::kApproxEqualityLimit;
    }
    // The comparison itself: a NaN distance is neither equal nor not equal.
    static bool ApproxNotEquals(Vector3 a, Vector3 b)
    {
        return LengthSquared(Subtract(a, b)) >= math::kApproxEqualityLimit;
    }

    int32_t GetHashCode() const
    {
        return math::CombineHash(math::FloatHash(x), math::FloatHash(y), math::FloatHash(z));
    }
    // True only for a boxed Vector3 with equal components (NaN equal to NaN).
    bool Equals(vantor::Object* other) const;
    vantor::ManagedString* ToString() const;
    vantor::ManagedString* ToString(vantor::ManagedString* format) const;
};
static_assert(sizeof(Vector3) == 12);
} // namespace kavraengine
