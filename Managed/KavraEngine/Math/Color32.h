#pragma once

// KavraEngine.Color32: r, g, b, a as unsigned bytes at increasing addresses (read as one little-endian
// word, r is the lowest byte), the layout the bindings read as the engine's 32-bit colour.

#include <cstdint>

#include "Managed/KavraEngine/Math/Color.h"
#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
struct Color32
{
    VANTOR_DECLARE_CLASS(Color32);
    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t a;

    // Per channel: clamped to [0, 1] (NaN gives 0), times 255, truncated toward zero.
    static Color32 FromColor(Color c);
    // Each byte divided by 255.
    static Color ToColor(Color32 c)
    {
        return {static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f,
                static_cast<float>(c.b) / 255.0f, static_cast<float>(c.a) / 255.0f};
    }
    // Per channel a + (b - a) * t over the signed difference, truncated toward zero.
    static Color32 Lerp(Color32 x, Color32 y, float t);

    vantor::ManagedString* ToString() const;
};
static_assert(sizeof(Color32) == 4);
} // namespace kavraengine
