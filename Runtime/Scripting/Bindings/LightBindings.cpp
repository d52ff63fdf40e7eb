// The callbacks of KavraEngine.Light.

#include "Runtime/Camera/Light.h"
#include "Runtime/Scripting/Bindings/BindingRegistration.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"

// Copied straight from the field: the value read back is exactly what SetColor stored.
void Light_INTERNAL_get_color(ScriptingObjectPtr self, ColorRGBAf* value)
{
    *value = WrapperToNativeObjectOrThrow<Light>(self)->GetColor();
}

void Light_INTERNAL_set_color(ScriptingObjectPtr self, ColorRGBAf* value)
{
    WrapperToNativeObjectOrThrow<Light>(self)->SetColor(*value);
}

void Light_set_intensity(ScriptingObjectPtr self, float value)
{
    WrapperToNativeObjectOrThrow<Light>(self)->SetIntensity(value);
}

void Light_set_shadows(ScriptingObjectPtr self, int32_t value)
{
    WrapperToNativeObjectOrThrow<Light>(self)->SetShadows(value);
}

// Stored unchanged: no clamping, no change notification.
void Light_set_shadowStrength(ScriptingObjectPtr self, float value)
{
    WrapperToNativeObjectOrThrow<Light>(self)->ShadowStrengthField() = value;
}

#define KAVRA_BINDING KAVRA_DEFINE_BINDING
#include "Runtime/Scripting/Bindings/LightBindings.def"
#undef KAVRA_BINDING
