#pragma once

// The colour of a particle module: one colour, a gradient over a normalised time, or a random choice
// (per particle, a byte from its seed) between two colours or two gradients. Colour work is integer work
// on colours packed into 32 bits (r in the low byte), two channels a lane.

#include <cstdint>

#include "Runtime/Foundation/Curves/ColorRGBA32.h"
#include "Runtime/Foundation/Curves/Gradient.h"

enum MinMaxGradientState : int16_t
{
    kMMGColor = 0,
    kMMGGradient = 1,
    kMMGTwoColors = 2,
    kMMGTwoGradients = 3,
};

// a + floor((b - a) f / 256) per channel, f 0..256: red and blue in one 32-bit lane, green and alpha in
// the other (the gradients' own blend).
inline uint32_t Lerp32(uint32_t a, uint32_t b, uint32_t f)
{
    return BlendPackedColor(a, b, f);
}

// Each channel of the particle's colour times (the channel of c + 1) / 256: white leaves it unchanged.
inline ColorRGBA32 MultiplyColor(ColorRGBA32 particle, ColorRGBA32 c)
{
    return ColorRGBA32(uint8_t((uint32_t(particle.r) * (uint32_t(c.r) + 1u)) >> 8),
                       uint8_t((uint32_t(particle.g) * (uint32_t(c.g) + 1u)) >> 8),
                       uint8_t((uint32_t(particle.b) * (uint32_t(c.b) + 1u)) >> 8),
                       uint8_t((uint32_t(particle.a) * (uint32_t(c.a) + 1u)) >> 8));
}

// A normalised time on the gradient's axis: 0 below 0 (and for NaN), 65535 above 1, else t 65535 + 0.5.
inline uint32_t GradientTime16(float t)
{
    if (!(t >= 0.0f))
        return 0;
    if (t > 1.0f)
        return 0xFFFFu;
    return uint32_t(int32_t(t * 65535.0f + 0.5f)); // at most 65535.5: the signed conversion is exact and quick
}

// The gradient at time16 from its keys (no optimised form): the colour keys' blend, then the alpha keys'.
uint32_t EvaluateGradient(const Gradient& gradient, uint32_t time16);
// An optimised gradient at time16; white with fewer than two times.
inline uint32_t EvaluateOptimizedGradient(const OptimizedGradient& gradient, uint32_t time16)
{
    const int count = gradient.count < OptimizedGradient::kMaxTimes ? gradient.count : OptimizedGradient::kMaxTimes;
    if (count < 2)
        return 0xFFFFFFFFu;
    uint32_t t = time16 < gradient.times[0] ? gradient.times[0] : time16;
    t = t > gradient.times[count - 1] ? gradient.times[count - 1] : t;
    // The first i whose next time is at or after t: the count of inner times below t (the times ascend),
    // counted without a branch on t.
    int i = 0;
    for (int j = 1; j <= count - 2; ++j)
        i += gradient.times[j] < t ? 1 : 0;
    const uint32_t f = (gradient.reciprocals[i + 1] * (t - gradient.times[i])) >> 16;
    return Lerp32(gradient.colors[i], gradient.colors[i + 1], f);
}

struct MinMaxGradient
{
    // At normalised time t with random byte r8 (0..255: the blend factor of the two choices).
    ColorRGBA32 Evaluate(float t, uint32_t r8) const;
    // The same on optimised forms of the gradients (from BuildOptimized).
    ColorRGBA32 Evaluate(float t, uint32_t r8, const OptimizedGradient& max, const OptimizedGradient& min) const
    {
        if (minMaxState == kMMGGradient)
            return ColorRGBA32::FromPacked(EvaluateOptimizedGradient(max, GradientTime16(t)));
        if (minMaxState == kMMGTwoGradients)
        {
            const uint32_t time16 = GradientTime16(t);
            const uint32_t low = EvaluateOptimizedGradient(min, time16);
            const uint32_t high = EvaluateOptimizedGradient(max, time16);
            return ColorRGBA32::FromPacked(Lerp32(low, high, r8));
        }
        return Evaluate(t, r8);
    }
    // The optimised maxGradient, and minGradient too for TwoGradients.
    void BuildOptimized(OptimizedGradient& max, OptimizedGradient& min) const;

    // "maxGradient", "minGradient" (GradientNEW), "minColor", "maxColor" (ColorRGBA), "minMaxState"
    // (SInt16), aligned to 4. Reading takes a state outside 0..3 as a single colour.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "MinMaxGradient"; }
    static constexpr bool kMightContainReference = false;

    Gradient maxGradient;
    Gradient minGradient;
    ColorRGBA32 minColor{255, 255, 255, 255};
    ColorRGBA32 maxColor{255, 255, 255, 255};
    int16_t minMaxState = kMMGColor;
};
