// The callbacks of KavraEngine.RenderTexture: render textures made by scripts, their settings before the
// device surfaces exist, the active target, and the engine's pool of temporary render textures.

#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TemporaryRenderTexturePool.h"
#include "Runtime/Scripting/Bindings/BindingRegistration.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
// A script asks for depth-buffer bits; the render texture keeps a depth kind: none, 16 bits, 24 or more.
int DepthFormatFromBits(int32_t bits)
{
    if (bits <= 0)
        return 0;
    return bits <= 16 ? 1 : 2;
}

constexpr int kDimension2D = 2;
constexpr int kDimensionCube = 4;
} // namespace

// A render texture made by a script: its surfaces are made without restore (their contents need not
// survive a device loss), reset to the defaults and linked to the wrapper; the constructor then sets its
// size and formats, and the surfaces are made on first use.
void RenderTexture_Internal_CreateRenderTexture(ScriptingObjectPtr self)
{
    if (self == nullptr)
        RaiseNullWrapperArgument();
    auto* texture = static_cast<RenderTexture*>(
        Object::CreateByClassID(ClassID::RenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        ScriptingRaiseKavraException("Failed to create texture because of invalid parameters.");
    texture->SetNoRestoreHint(true);
    texture->Reset();
    ConnectScriptingWrapperToObject(self, texture);
    texture->OnAfterLoad(kCreatedFromCodeAwakeMode);
}

// A pooled texture whose contents need not survive between uses (a reused one is discarded when handed
// out). Null when the pool refuses the request (see GetTempBuffer) or before the engine made the pool.
ScriptingObjectPtr RenderTexture_GetTemporary(int32_t width, int32_t height, int32_t depthBuffer, int32_t format,
                                              int32_t readWrite, int32_t antiAliasing)
{
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    if (pool == nullptr)
        return nullptr;
    RenderTexture* texture = pool->GetTempBuffer(width, height, DepthFormatFromBits(depthBuffer), format,
                                                 kTempBufferNoRestore, readWrite, antiAliasing);
    return ScriptingWrapperForObject(texture);
}

// A missing or destroyed texture reaches the pool as null (nothing happens); one the pool did not hand
// out is reported by the pool.
void RenderTexture_ReleaseTemporary(ScriptingObjectPtr texture)
{
    if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
        pool->ReleaseTempBuffer(WrapperToNativeObject<RenderTexture>(texture));
}

int32_t RenderTexture_Internal_GetWidth(ScriptingObjectPtr texture)
{
    return WrapperToNativeObjectOrThrow<RenderTexture>(texture)->GetWidth();
}

// The setters below log the engine's refusal and change nothing once the surfaces exist.
void RenderTexture_Internal_SetWidth(ScriptingObjectPtr texture, int32_t width)
{
    WrapperToNativeObjectOrThrow<RenderTexture>(texture)->SetWidth(width);
}

int32_t RenderTexture_Internal_GetHeight(ScriptingObjectPtr texture)
{
    return WrapperToNativeObjectOrThrow<RenderTexture>(texture)->GetHeight();
}

void RenderTexture_Internal_SetHeight(ScriptingObjectPtr texture, int32_t height)
{
    WrapperToNativeObjectOrThrow<RenderTexture>(texture)->SetHeight(height);
}

// sRGB conversion is kept only in linear colour space (see SetSRGBReadWrite).
void RenderTexture_Internal_SetSRGBReadWrite(ScriptingObjectPtr texture, ScriptingBool sRGB)
{
    WrapperToNativeObjectOrThrow<RenderTexture>(texture)->SetSRGBReadWrite(sRGB != 0);
}

void RenderTexture_set_depth(ScriptingObjectPtr self, int32_t depthBits)
{
    WrapperToNativeObjectOrThrow<RenderTexture>(self)->SetDepthFormat(DepthFormatFromBits(depthBits));
}

// Kept for scripts: a render texture's sides need not be powers of two, and the value changes nothing.
void RenderTexture_set_isPowerOfTwo(ScriptingObjectPtr, ScriptingBool) {}

int32_t RenderTexture_get_format(ScriptingObjectPtr self)
{
    return WrapperToNativeObjectOrThrow<RenderTexture>(self)->GetColorFormat();
}

void RenderTexture_set_format(ScriptingObjectPtr self, int32_t format)
{
    WrapperToNativeObjectOrThrow<RenderTexture>(self)->SetColorFormat(format);
}

void RenderTexture_set_isCubemap(ScriptingObjectPtr self, ScriptingBool cube)
{
    WrapperToNativeObjectOrThrow<RenderTexture>(self)->SetDimension(cube != 0 ? kDimensionCube : kDimension2D);
}

void RenderTexture_INTERNAL_CALL_DiscardContents(ScriptingObjectPtr self)
{
    WrapperToNativeObjectOrThrow<RenderTexture>(self)->DiscardContents();
}

void RenderTexture_INTERNAL_CALL_MarkRestoreExpected(ScriptingObjectPtr self)
{
    WrapperToNativeObjectOrThrow<RenderTexture>(self)->MarkRestoreExpected();
}

// The texture (a missing or destroyed one: the back buffer) becomes the device's target, with sRGB
// writes exactly when the colour space is linear and the target converts (the back buffer always does).
void RenderTexture_set_active(ScriptingObjectPtr texture)
{
    RenderTexture* native = WrapperToNativeObject<RenderTexture>(texture);
    RenderTexture::SetActive(native, 0, -1, 0);
    RenderTexture::SetSRGBWriteForTarget(native);
}

#define KAVRA_BINDING KAVRA_DEFINE_BINDING
#include "Runtime/Scripting/Bindings/RenderTextureBindings.def"
#undef KAVRA_BINDING
