#pragma once

// KavraEngine.Vector4: four 32-bit floats (16 bytes), the layout the bindings read as the engine's
// four-component vector.

#include <cstdint>

#include "Managed/KavraEngine/Math/MathConventions.h"
#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
struct Vector4
{
    VANTOR_DECLARE_CLASS(Vector4);
    float x;
    float y;
    float z;
    float w;

    // Index 0 to 3; anything else raises System.IndexOutOfRangeException before reading or writing.
    float GetComponentByIndex(int32_t index) const;
    void SetComponentByIndex(int32_t index, float value);

    static float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static float LengthSquared(Vector4 v) { return Dot(v, v); }
    float GetLengthSquared() const { return Dot(*this, *this); }

    static Vector4 Zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    static Vector4 One() { return {1.0f, 1.0f, 1.0f, 1.0f}; }

    static Vector4 Subtract(Vector4 a, Vector4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
    static Vector4 MultiplyByScalar(Vector4 v, float d) { return {v.x * d, v.y * d, v.z * d, v.w * d}; }
    static Vector4 ScalarMultiply(float d, Vector4 v) { return {v.x * d, v.y * d, v.z * d, v.w * d}; }
    // No test for zero: IEEE results.
    static Vector4 DivideByScalar(Vector4 v, float d) { return {v.x / d, v.y / d, v.z / d, v.w / d}; }
    static bool ApproxEquals(Vector4 a, Vector4 b)
    {
        return LengthSquared(Subtract(a, b)) < math::kApproxEqualityLimit;
    }
    // The comparison itself: a NaN distance is neither equal nor not equal.
    static bool ApproxNotEquals(Vector4 a, Vector4 b)
    {
        return LengthSquared(Subtract(a, b)) >= math::kApproxEqualityLimit;
    }
    static Vector4 FromVector3(Vector3 v) { return {v.x, v.y, v.z, 0.0f}; }
    static Vector4 FromVector2(Vector2 v) { return {v.x, v.y, 0.0f, 0.0f}; }

    int32_t GetHashCode() const
    {
        return math::CombineHash(math::FloatHash(x), math::FloatHash(y), math::FloatHash(z),
                                 math::FloatHash(w));
    }
    // True only for a boxed Vector4 with equal components (NaN equal to NaN).
    bool Equals(vantor::Object* other) const;
    vantor::ManagedString* ToString() const;
};
static_assert(sizeof(Vector4) == 16);
} // namespace kavraengine
