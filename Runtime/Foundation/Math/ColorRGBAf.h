#pragma once

#include <cstddef>

#include "Runtime/Foundation/Math/ValueStructureTransfer.h"

struct ColorRGBA32;

// Linear or gamma colour with four float channels (the meaning of the values is the caller's).
struct ColorRGBAf
{
    float r, g, b, a;

    constexpr ColorRGBAf() : r(0.0f), g(0.0f), b(0.0f), a(0.0f) {}
    constexpr ColorRGBAf(float inR, float inG, float inB, float inA = 1.0f) : r(inR), g(inG), b(inB), a(inA)
    {
    }

    friend constexpr bool operator==(const ColorRGBAf& x, const ColorRGBAf& y)
    {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }

    // Four bytes: each channel clamped to 0..1 (NaN as 0), times 255, plus 0.5, truncated.
    ColorRGBA32 ToColorRGBA32() const;

    // Stored form "ColorRGBA" (a value-structure node): "r", "g", "b", "a", each with meta flag 0x1.
    static const char* GetTypeString() { return "ColorRGBA"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 16;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        MarkValueStructureNode(transfer);
        const TransferMetaFlags hidden = static_cast<TransferMetaFlags>(0x1u);
        transfer.Transfer(r, "r", hidden);
        transfer.Transfer(g, "g", hidden);
        transfer.Transfer(b, "b", hidden);
        transfer.Transfer(a, "a", hidden);
    }
};

inline constexpr ColorRGBAf operator+(const ColorRGBAf& x, const ColorRGBAf& y)
{
    return ColorRGBAf(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a);
}
inline constexpr ColorRGBAf operator*(const ColorRGBAf& x, float s)
{
    return ColorRGBAf(x.r * s, x.g * s, x.b * s, x.a * s);
}
