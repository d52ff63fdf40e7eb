// The callbacks of KavraEngine.Graphics (the full-screen copies of the image filters) and of
// KavraEngine.QualitySettings.

#include "Runtime/Scripting/Bindings/GraphicsBindings.h"

#include "Runtime/Camera/RenderLoops/ImageFilters.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Scripting/Bindings/BindingRegistration.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"
#include "Runtime/Shaders/Material.h"

// The source over the whole destination (null: the back buffer) through the built-in copy material.
void Graphics_Blit(ScriptingObjectPtr source, ScriptingObjectPtr destination)
{
    ImageFilters::Blit(WrapperToNativeObject<Texture>(source),
                       WrapperToNativeObject<RenderTexture>(destination));
}

// Through a material: pass -1 draws every pass.
void Graphics_Internal_BlitMaterial(ScriptingObjectPtr source, ScriptingObjectPtr destination,
                                    ScriptingObjectPtr material, int32_t pass, ScriptingBool setRenderTarget)
{
    Kavra::Material* native = WrapperToNativeObject<Kavra::Material>(material);
    if (native == nullptr)
    {
        ErrorString("Graphics.Blit: material is null");
        return;
    }
    ImageFilters::BlitMaterial(WrapperToNativeObject<Texture>(source),
                               WrapperToNativeObject<RenderTexture>(destination), native, pass,
                               setRenderTarget != 0);
}

// 1 when the project renders in linear colour space on a device that can, else 0 (gamma; also before
// the player settings exist).
int32_t QualitySettings_get_activeColorSpace()
{
    return GetActiveColorSpace() == kLinearColorSpace ? kLinearColorSpace : kGammaColorSpace;
}

#define KAVRA_BINDING KAVRA_DEFINE_BINDING
#include "Runtime/Scripting/Bindings/GraphicsBindings.def"
#undef KAVRA_BINDING
