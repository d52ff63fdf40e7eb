#pragma once

// KavraEngine.Vector2: two 32-bit floats (8 bytes), the layout the bindings read as the engine's 2D vector.

#include <cmath>
#include <cstdint>

#include "Managed/KavraEngine/Math/MathConventions.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
struct Vector2
{
    VANTOR_DECLARE_CLASS(Vector2);
    float x;
    float y;

    // Index 0 or 1; anything else raises System.IndexOutOfRangeException before reading or writing.
    float GetComponentByIndex(int32_t index) const;
    void SetComponentByIndex(int32_t index, float value);

    static Vector2 Lerp(Vector2 a, Vector2 b, float t)
    {
        t = math::ClampFactor(t);
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    static Vector2 ComponentProduct(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    // Both components become 0 when the length is at most 1e-5.
    void NormalizeInPlace()
    {
        const float length = GetLength();
        if (length > math::kNormalizeCutoff)
        {
            x /= length;
            y /= length;
        }
        else
        {
            x = 0.0f;
            y = 0.0f;
        }
    }
    Vector2 GetNormalized() const
    {
        Vector2 copy = *this;
        copy.NormalizeInPlace();
        return copy;
    }
    static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    float GetLength() const { return std::sqrt(x * x + y * y); }
    float GetLengthSquared() const { return x * x + y * y; }
    static float LengthSquared(Vector2 v) { return v.x * v.x + v.y * v.y; }
    // Degrees between the normalised arguments; the dot product is clamped to [-1, 1].
    static float AngleDegrees(Vector2 from, Vector2 to);

    static Vector2 Zero() { return {0.0f, 0.0f}; }
    static Vector2 One() { return {1.0f, 1.0f}; }
    static Vector2 AxisY() { return {0.0f, 1.0f}; }

    static Vector2 Add(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    static Vector2 Subtract(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    static Vector2 Negate(Vector2 a) { return {-a.x, -a.y}; }
    static Vector2 MultiplyByScalar(Vector2 v, float d) { return {v.x * d, v.y * d}; }
    static Vector2 ScalarMultiply(float d, Vector2 v) { return {v.x * d, v.y * d}; }
    // No test for zero: IEEE results.
    static Vector2 DivideByScalar(Vector2 v, float d) { return {v.x / d, v.y / d}; }
    static bool ApproxEquals(Vector2 a, Vector2 b)
    {
        return LengthSquared(Subtract(a, b)) < math::kApproxEqualityLimit;
    }
    // The comparison itself: a NaN distance is neither equal nor not equal.
    static bool ApproxNotEquals(Vector2 a, Vector2 b)
    {
        return LengthSquared(Subtract(a, b)) >= math::kApproxEqualityLimit;
    }
    static Vector2 FromVector3(Vector3 v) { return {v.x, v.y}; }
    static Vector3 ToVector3(Vector2 v) { return {v.x, v.y, 0.0f}; }

    int32_t GetHashCode() const { return math::CombineHash(math::FloatHash(x), math::FloatHash(y)); }
    // True only for a boxed Vector2 with equal components (NaN equal to NaN).
    bool Equals(vantor::Object* other) const;
    vantor::ManagedString* ToString() const;
};
static_assert(sizeof(Vector2) == 8);
} // namespace kavraengine
