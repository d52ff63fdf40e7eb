#pragma once

// KavraEngine.QualitySettings: the quality choices of the project as scripts read them.

#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
// How colours are stored and blended: gamma space, or linear space with sRGB conversion on the device.
enum class ColorSpace : int32_t
{
    Uninitialized = -1,
    Gamma = 0,
    Linear = 1,
};

struct QualitySettings : vantor::Object
{
    VANTOR_DECLARE_CLASS(QualitySettings);

    static int32_t GetQualityLevel();
    // A negative distance is stored as 0.
    static void set_shadowDistance(float value);
    // A changed value re-applies the screen's resolution.
    static void set_antiAliasing(int32_t value);
    // Linear when the project asks for it and the device can render so, else gamma.
    static ColorSpace get_activeColorSpace();
};
} // namespace kavraengine

VANTOR_DECLARE_ENUM(kavraengine::ColorSpace);
