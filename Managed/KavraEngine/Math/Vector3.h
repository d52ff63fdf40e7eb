#pragma once

// KavraEngine.Vector3: three 32-bit floats, the layout the bindings read as the engine's vector.

#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
struct Vector3
{
    VANTOR_DECLARE_CLASS(Vector3);
    float x;
    float y;
    float z;
};
static_assert(sizeof(Vector3) == 12);
} // namespace kavraengine
