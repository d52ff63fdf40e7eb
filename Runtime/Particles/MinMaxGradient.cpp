/*
 * Evaluates a particle colour that is a constant, a gradient over time, or a blend of two of
 * either, in integer arithmetic on packed 32-bit colours. Evaluate picks the sources by state and
 * blends a pair by the random r8; EvaluateGradient finds the surrounding keys through FindPair,
 * separately for colour and alpha. BuildOptimized converts the gradients into their prepared form
 * for callers that evaluate many particles.
 */
#include "Runtime/Particles/MinMaxGradient.h"

#include <algorithm>

#include "Runtime/Foundation/Serialize/TransferFunctions.h"

namespace
{
// The first i below count - 1 whose next time is at or after t (t clamped into the times first), and
// (t - times[i]) << 16 / span >> 8.
template <class Time> int FindPair(const Time* times, int count, uint32_t& t, uint32_t& f)
{
    // Needs at least two keys in ascending time order. The clamp keeps the subtraction below from
    // wrapping under zero.
    t = std::clamp<uint32_t>(t, times[0], times[count - 1]);
    int i = 0;
    // Stops at count - 2 so that i + 1 is still a key. Equal times make a hard step: with 0, 500,
    // 500, 1000, t 500 uses keys 0 and 1, and t 501 uses keys 2 and 3.
    while (i < count - 2 && times[i + 1] < t)
        ++i;
    uint32_t span = uint32_t(times[i + 1]) - uint32_t(times[i]);
    // Two keys at the same time would otherwise divide by zero.
    if (span == 0)
        span = 1;
    // The fraction runs from 0 to 256 inclusive: 250 into a span of 1000 gives 16384, then 64, a
    // quarter. Differences below 65536 keep the shift within 32 bits.
    f = (((t - uint32_t(times[i])) << 16) / span) >> 8;
    return i;
}
} // namespace

uint32_t EvaluateGradient(const Gradient& gradient, uint32_t time16)
{
    const int colorKeys = std::min<int>(gradient.m_NumColorKeys, Gradient::kMaxKeys);
    const int alphaKeys = std::min<int>(gradient.m_NumAlphaKeys, Gradient::kMaxKeys);
    uint32_t color = 0xFFFFFFFFu;
    if (colorKeys >= 2)
    {
        uint32_t t = time16, f = 0;
        const int i = FindPair(gradient.ctime, colorKeys, t, f);
        color = Lerp32(gradient.key[i].GetPacked(), gradient.key[i + 1].GetPacked(), f);
    }
    if (alphaKeys >= 2)
    {
        uint32_t t = time16, f = 0;
        // Colour and alpha keys share the key array but have their own times, so this index may
        // differ from the colour's.
        const int i = FindPair(gradient.atime, alphaKeys, t, f);
        const int a0 = gradient.key[i].a, a1 = gradient.key[i + 1].a;
        // a0 + floor(f (a1 - a0) / 256), rounding towards minus infinity for a falling alpha too.
        const int delta = int(f) * (a1 - a0);
        // Plain division would round a falling alpha up: from 200 to 100 with f 1, delta is -100
        // and the result 199, not 200.
        const int alpha = a0 + (delta >= 0 ? delta / 256 : -((-delta + 255) / 256));
        color = (color & 0x00FFFFFFu) | (uint32_t(alpha) << 24);
    }
    return color;
}

ColorRGBA32 MinMaxGradient::Evaluate(float t, uint32_t r8) const
{
    switch (minMaxState)
    {
    case kMMGGradient:
        return ColorRGBA32::FromPacked(EvaluateGradient(maxGradient, GradientTime16(t)));
    case kMMGTwoColors:
        return ColorRGBA32::FromPacked(Lerp32(minColor.GetPacked(), maxColor.GetPacked(), r8));
    case kMMGTwoGradients:
    {
        const uint32_t time16 = GradientTime16(t);
        return ColorRGBA32::FromPacked(
            Lerp32(EvaluateGradient(minGradient, time16), EvaluateGradient(maxGradient, time16), r8));
    }
    default:
        return maxColor;
    }
}

void MinMaxGradient::BuildOptimized(OptimizedGradient& max, OptimizedGradient& min) const
{
    OptimizedGradient::Build(maxGradient, max);
    // In the other states min is left untouched, so callers must not rely on its content.
    if (minMaxState == kMMGTwoGradients)
        OptimizedGradient::Build(minGradient, min);
}

template <class TransferFunction> void MinMaxGradient::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(maxGradient, "maxGradient");
    transfer.Transfer(minGradient, "minGradient");
    transfer.Transfer(minColor, "minColor");
    transfer.Transfer(maxColor, "maxColor");
    transfer.Transfer(minMaxState, "minMaxState");
    transfer.Align();
    // An unknown stored state falls back to the plain maxColor.
    if constexpr (TransferFunction::IsReading())
        if (minMaxState < kMMGColor || minMaxState > kMMGTwoGradients)
            minMaxState = kMMGColor;
}

template void MinMaxGradient::Transfer(BinaryWriteTransfer&);
template void MinMaxGradient::Transfer(BinaryReadTransfer&);
template void MinMaxGradient::Transfer(RemapPPtrTransfer&);
template void MinMaxGradient::Transfer(TypeTreeBuildTransfer&);
