#pragma once

// KavraEngine.Color: r, g, b, a as 32-bit floats, the layout the bindings read as the engine's colour.
// Nominally 0 to 1; nothing clamps them.

#include <bit>
#include <cstdint>

#include "Managed/KavraEngine/Math/MathConventions.h"
#include "Managed/KavraEngine/Math/Vector4.h"
#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
struct Color
{
    VANTOR_DECLARE_CLASS(Color);
    float r;
    float g;
    float b;
    float a;

    static Color Make(float r, float g, float b, float a = 1.0f) { return Color{r, g, b, a}; }

    static Color Red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
    static Color Green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
    static Color Blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
    static Color White() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static Color Black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    // 235/255 and 4/255 (bits 0x3F6BEBEC and 0x3C808081), not pure yellow.
    static Color Yellow()
    {
        return {1.0f, std::bit_cast<float>(0x3F6BEBECu), std::bit_cast<float>(0x3C808081u), 1.0f};
    }
    static Color Magenta() { return {1.0f, 0.0f, 1.0f, 1.0f}; }
    static Color Gray() { return {0.5f, 0.5f, 0.5f, 1.0f}; }
    static Color Grey() { return {0.5f, 0.5f, 0.5f, 1.0f}; }

    static Color Lerp(Color x, Color y, float t)
    {
        t = math::ClampFactor(t);
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    static Color Subtract(Color x, Color y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
    static Color Multiply(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
    static Color MultiplyByScalar(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a * f}; }
    static Color ScalarMultiply(float f, Color c) { return {c.r * f, c.g * f, c.b * f, c.a * f}; }
    static bool ApproxNotEquals(Color x, Color y)
    {
        return Vector4::LengthSquared(Vector4::Subtract(ToVector4(x), ToVector4(y))) >=
               math::kApproxEqualityLimit;
    }
    static Vector4 ToVector4(Color c) { return {c.r, c.g, c.b, c.a}; }

    int32_t GetHashCode() const { return ToVector4(*this).GetHashCode(); }
    // True only for a boxed Color with equal channels (NaN equal to NaN).
    bool Equals(vantor::Object* other) const;
    vantor::ManagedString* ToString() const;
};
static_assert(sizeof(Color) == 16);
} // namespace kavraengine
