#pragma once

// A colour packed into four bytes r, g, b, a (0..255). As a 32-bit word it is r + g 2^8 + b 2^16 + a 2^24
// on every host, which is also its stored form.

#include <cstdint>

#include "Runtime/Foundation/Serialize/SerializeTraits.h"

struct ColorRGBA32
{
    uint8_t r, g, b, a;

    constexpr ColorRGBA32() : r(0), g(0), b(0), a(0) {}
    constexpr ColorRGBA32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA)
    {
    }

    static constexpr ColorRGBA32 FromPacked(uint32_t word)
    {
        return ColorRGBA32(uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24));
    }
    constexpr uint32_t GetPacked() const
    {
        return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24);
    }

    friend constexpr bool operator==(const ColorRGBA32& x, const ColorRGBA32& y)
    {
        return x.GetPacked() == y.GetPacked();
    }

    // The holder names the node's type ("ColorRGBA" in gradients).
    static const char* GetTypeString() { return "ColorRGBA"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 4;

    // Version 2, one child "rgba" of type "unsigned int".
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        uint32_t rgba = GetPacked();
        transfer.Transfer(rgba, "rgba", kMetaHidden);
        if constexpr (TransferFunction::IsReading())
            *this = FromPacked(rgba);
    }
};
static_assert(sizeof(ColorRGBA32) == 4);
