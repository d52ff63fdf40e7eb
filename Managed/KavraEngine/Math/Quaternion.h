#pragma once

// KavraEngine.Quaternion: x, y, z, w as 32-bit floats, the layout the bindings read as the engine's
// quaternion.

#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
struct Quaternion
{
    VANTOR_DECLARE_CLASS(Quaternion);
    float x;
    float y;
    float z;
    float w;
};
static_assert(sizeof(Quaternion) == 16);
} // namespace kavraengine
