#pragma once

// KavraEngine.Light: colour, intensity and shadows of a light component. KavraEngine.FlareLayer: the camera
// component that draws the scene's lens flares for its camera (nothing in a scene without flares).

#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Objects/Component.h"

namespace kavraengine
{
enum class LightShadows : int32_t
{
    None = 0,
    Hard = 1,
    Soft = 2,
};

struct Light : Behaviour
{
    VANTOR_DECLARE_CLASS(Light);

    Color get_color();
    void set_color(Color value);
    void set_intensity(float value);
    void set_shadows(LightShadows value);
    void set_shadowStrength(float value);
};

struct FlareLayer : Behaviour
{
    VANTOR_DECLARE_CLASS(FlareLayer);
};
} // namespace kavraengine

VANTOR_DECLARE_ENUM(kavraengine::LightShadows);
