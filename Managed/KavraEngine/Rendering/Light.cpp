/*
 * Reads and writes a light's properties through engine calls that take the managed object first;
 * nothing is cached, so each get asks the engine again.
 */
#include "Managed/KavraEngine/Rendering/Light.h"

#include "Managed/KavraEngine/InternalCalls.h"

namespace kavraengine
{
// The engine fills the local through its address; it starts zeroed, so no indeterminate value can
// be returned.
Color Light::get_color()
{
    Color value{};
    icall::Get_Light_INTERNAL_get_color()(this, &value);
    return value;
}

void Light::set_color(Color value)
{
    icall::Get_Light_INTERNAL_set_color()(this, &value);
}

void Light::set_intensity(float value)
{
    icall::Get_Light_set_intensity()(this, value);
}

void Light::set_shadows(LightShadows value)
{
    icall::Get_Light_set_shadows()(this, static_cast<int32_t>(value));
}

void Light::set_shadowStrength(float value)
{
    icall::Get_Light_set_shadowStrength()(this, value);
}

// FlareLayer has no members of its own, so registration is all it needs here.
VANTOR_CLASS_BEGIN(Light, "KavraEngine", "Light", Behaviour, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(FlareLayer, "KavraEngine", "FlareLayer", Behaviour, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()
} // namespace kavraengine

VANTOR_ENUM_BEGIN(kavraengine::LightShadows, "KavraEngine", "LightShadows")
VANTOR_CLASS_END()
