// The callbacks of KavraEngine.Texture and KavraEngine.Texture2D.

#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Scripting/Bindings/BindingRegistration.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
// The after-load mode of objects made by code.
constexpr int kCreatedFromCodeAwakeMode = 4;

// Scripts reach the pixel memory of readable textures only.
void RaiseUnlessReadable(const Texture2D& texture)
{
    if (!texture.IsReadable())
        ScriptingRaiseKavraException("Texture '%s' is not readable, the texture memory can not be accessed from "
                                     "scripts. You can make the texture readable in the Texture Import Settings.",
                                     texture.GetName());
}
} // namespace

int32_t Texture_Internal_GetWidth(ScriptingObjectPtr texture)
{
    return WrapperToNativeObjectOrThrow<Texture>(texture)->GetDataWidth();
}

int32_t Texture_Internal_GetHeight(ScriptingObjectPtr texture)
{
    return WrapperToNativeObjectOrThrow<Texture>(texture)->GetDataHeight();
}

void Texture_set_filterMode(ScriptingObjectPtr self, int32_t mode)
{
    WrapperToNativeObjectOrThrow<Texture>(self)->SetFilterMode(mode);
}

void Texture_set_wrapMode(ScriptingObjectPtr self, int32_t mode)
{
    WrapperToNativeObjectOrThrow<Texture>(self)->SetWrapMode(mode);
}

void Texture_Internal_GetTexelSize(ScriptingObjectPtr texture, Vector2f* output)
{
    const Texture* native = WrapperToNativeObjectOrThrow<Texture>(texture);
    *output = Vector2f(native->GetTexelSizeX(), native->GetTexelSizeY());
}

void* Texture_GetNativeTexturePtr(ScriptingObjectPtr self)
{
    return WrapperToNativeObjectOrThrow<Texture>(self)->GetNativeTexturePtr();
}

int32_t Texture_GetNativeTextureID(ScriptingObjectPtr self)
{
    return int32_t(WrapperToNativeObjectOrThrow<Texture>(self)->GetNativeTextureID());
}

// A texture made by a script: reset, one image of the size (or the device's native texture), gamma-space
// colour unless linear is asked, linked to the wrapper and uploaded. Parameters that InitImages refuses
// (it logs why) leave no texture behind.
void Texture2D_Internal_Create(ScriptingObjectPtr self, int32_t width, int32_t height, int32_t format,
                               ScriptingBool mipMaps, ScriptingBool linear, void* nativeTexture)
{
    if (self == nullptr)
        RaiseNullWrapperArgument();
    auto* texture = static_cast<Texture2D*>(
        Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    if (!texture->InitImages(width, height, TextureFormat(uint32_t(format)), mipMaps != 0 ? kTexture2DMipMaps : 0, 1,
                             reinterpret_cast<intptr_t>(nativeTexture)))
    {
        DestroySingleObject(texture);
        ScriptingRaiseKavraException("Failed to create texture because of invalid parameters.");
    }
    texture->SetStoredColorSpace(linear != 0 ? 0 : 1);
    ConnectScriptingWrapperToObject(self, texture);
    texture->OnAfterLoad(kCreatedFromCodeAwakeMode);
}

void Texture2D_Apply(ScriptingObjectPtr self, ScriptingBool updateMipmaps, ScriptingBool makeNoLongerReadable)
{
    Texture2D* texture = WrapperToNativeObjectOrThrow<Texture2D>(self);
    RaiseUnlessReadable(*texture);
    texture->Apply(updateMipmaps != 0, makeNoLongerReadable != 0);
}

#define KAVRA_BINDING KAVRA_DEFINE_BINDING
#include "Runtime/Scripting/Bindings/TextureBindings.def"
#undef KAVRA_BINDING
