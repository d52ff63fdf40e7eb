#pragma once

// KavraEngine.Mathf: the static scalar helpers of scripts. Single precision, except the trigonometric,
// power and logarithm functions and RoundHalfEven, which work in double and round the result to float.
// Float-to-int conversions saturate at the int range and give 0 for NaN.

#include <bit>
#include <cmath>
#include <cstdint>

#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorTypes.h"

namespace kavraengine
{
struct Mathf : vantor::Object
{
    VANTOR_DECLARE_CLASS(Mathf);

    static float Sin(float f);
    static float Cos(float f);
    static float Tan(float f);
    static float Acos(float f);
    static float Atan(float f);
    static float Atan2(float y, float x);
    static float Pow(float f, float p);
    static float Log(float f);
    // Logarithm of f to base p.
    static float Log(float f, float p);
    static float Sqrt(float f);
    static float Abs(float f);
    static float Floor(float f);
    // The most negative value comes back unchanged.
    static int32_t Abs(int32_t value);
    static float Min(float a, float b) { return a < b ? a : b; }
    static float Max(float a, float b) { return a > b ? a : b; }
    static int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
    static int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
    // A float[]: null raises System.NullReferenceException, empty gives 0.
    static float Min(vantor::ManagedArray* values);
    static float Max(vantor::ManagedArray* values);
    // Halves to the even neighbour.
    static float RoundHalfEven(float f);
    static int32_t RoundHalfEvenToInt(float f);
    static int32_t CeilToInt(float f);
    static int32_t FloorToInt(float f);
    // -1 below 0, else 1 (0, -0 and NaN give 1).
    static float Sign(float f) { return f < 0.0f ? -1.0f : 1.0f; }
    // The minimum test comes first.
    static float Clamp(float value, float min, float max) { return ClampInOrder(value, min, max); }
    static int32_t Clamp(int32_t value, int32_t min, int32_t max) { return ClampInOrder(value, min, max); }
    static float Clamp01(float f)
    {
        if (f < 0.0f)
            return 0.0f;
        return f < 1.0f ? f : 1.0f;
    }
    static float Lerp(float a, float b, float t) { return (b - a) * Clamp01(t) + a; }
    // Along the shorter way round; the result is not wrapped into [0, 360).
    static float LerpAngleDegrees(float a, float b, float t);
    // |b - a| below 1e-6 of the larger magnitude, or below eight times the smallest normal float.
    // Inline: the text generator's settings compare runs it on every cache check.
    static bool NearlyEqual(float a, float b)
    {
        constexpr float kRelative = std::bit_cast<float>(0x358637BDu);      // 1e-6
        constexpr float kSmallestScale = std::bit_cast<float>(0x02000000u); // 8 x the smallest normal float
        return std::fabs(b - a) < Max(kRelative * Max(std::fabs(a), std::fabs(b)), kSmallestScale);
    }
    // Critically damped approach of current to target; velocity is carried between calls.
    static float SmoothTowards(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                               float deltaTime);
    static float WrapRepeat(float t, float length);
    static float InverseLerp(float a, float b, float value);
    // Signed difference target - current wrapped into (-180, 180].
    static float DeltaAngleDegrees(float current, float target);
    // sRGB decoding, an internal call.
    static float GammaToLinearSpace(float value);
    // The smallest power of two at or above value (wrapping at 32 bits), an internal call.
    static int32_t NextPowerOfTwo(int32_t value);

private:
    template <class T> static T ClampInOrder(T value, T min, T max)
    {
        if (value < min)
            return min;
        if (value > max)
            return max;
        return value;
    }
};
} // namespace kavraengine
