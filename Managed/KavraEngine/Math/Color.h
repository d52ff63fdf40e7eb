#pragma once

// KavraEngine.Color: r, g, b, a as 32-bit floats, the layout the bindings read as the engine's colour.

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
};
static_assert(sizeof(Color) == 16);
} // namespace kavraengine
