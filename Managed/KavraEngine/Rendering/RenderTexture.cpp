/*
 * Creates and configures render textures, sets the device's target and borrows temporary textures
 * from the engine's pool. Construct makes the engine object and then applies size, depth, format
 * and colour conversion through the single setters, all before the device surfaces exist, since
 * later changes are refused. The shorter GetTemporary overloads fill in defaults and end in the
 * six-argument one, whose result goes back through ReleaseTemporary. The adapters near the end
 * take the runtime's extra Method argument, drop it and forward to the same members.
 */
#include "Managed/KavraEngine/Rendering/RenderTexture.h"

#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/Rendering/QualitySettings.h"

namespace kavraengine
{
using vantor::Method;

void RenderTexture::Construct(int32_t width, int32_t height, int32_t depth, RenderTextureFormat format)
{
    // Must come first: the setters below work on the engine object made here and raise an
    // exception without one.
    Internal_CreateRenderTexture(this);
    Internal_SetWidth(this, width);
    Internal_SetHeight(this, height);
    set_depth(depth);
    set_format(format);
    // Tests the space in use, not the one the project asked for: on a device that cannot render
    // linear the answer is Gamma and the flag keeps the engine's default. The flag is only ever
    // switched on here, and it has to be set before the surfaces exist.
    if (QualitySettings::get_activeColorSpace() == ColorSpace::Linear)
        Internal_SetSRGBReadWrite(this, true);
}

// Delegates, so the order of steps and the sRGB choice stay in one place.
void RenderTexture::Construct(int32_t width, int32_t height, int32_t depth)
{
    Construct(width, height, depth, RenderTextureFormat::Default);
}

void RenderTexture::Internal_CreateRenderTexture(RenderTexture* rt)
{
    icall::Get_RenderTexture_Internal_CreateRenderTexture()(rt);
}

int32_t RenderTexture::Internal_GetWidth(RenderTexture* mono)
{
    return icall::Get_RenderTexture_Internal_GetWidth()(mono);
}

// A refusal is not reported to the caller; code that must know reads the size back with
// Internal_GetWidth.
void RenderTexture::Internal_SetWidth(RenderTexture* mono, int32_t width)
{
    icall::Get_RenderTexture_Internal_SetWidth()(mono, width);
}

int32_t RenderTexture::Internal_GetHeight(RenderTexture* mono)
{
    return icall::Get_RenderTexture_Internal_GetHeight()(mono);
}

void RenderTexture::Internal_SetHeight(RenderTexture* mono, int32_t height)
{
    icall::Get_RenderTexture_Internal_SetHeight()(mono, height);
}

void RenderTexture::Internal_SetSRGBReadWrite(RenderTexture* mono, bool sRGB)
{
    icall::Get_RenderTexture_Internal_SetSRGBReadWrite()(mono, icall::BoolArg(sRGB));
}

// The value picks a class of buffer, not an exact depth: 1 and 16 both give 16 bits, 17 already
// gives 24.
void RenderTexture::set_depth(int32_t value)
{
    icall::Get_RenderTexture_set_depth()(this, value);
}

void RenderTexture::set_isPowerOfTwo(bool value)
{
    icall::Get_RenderTexture_set_isPowerOfTwo()(this, icall::BoolArg(value));
}

// Enum and integer are cast both ways without a check, so RenderTextureFormat must keep the
// engine's numbering.
RenderTextureFormat RenderTexture::get_format()
{
    return static_cast<RenderTextureFormat>(icall::Get_RenderTexture_get_format()(this));
}

void RenderTexture::set_format(RenderTextureFormat value)
{
    icall::Get_RenderTexture_set_format()(this, static_cast<int32_t>(value));
}

void RenderTexture::set_isCubemap(bool value)
{
    icall::Get_RenderTexture_set_isCubemap()(this, icall::BoolArg(value));
}

// For contents about to be overwritten in full; what was drawn before must not be read afterwards.
void RenderTexture::DiscardContents()
{
    INTERNAL_CALL_DiscardContents(this);
}

void RenderTexture::INTERNAL_CALL_DiscardContents(RenderTexture* self)
{
    icall::Get_RenderTexture_INTERNAL_CALL_DiscardContents()(self);
}

// The opposite case to DiscardContents: the next draw builds on what the surfaces already hold.
void RenderTexture::MarkRestoreExpected()
{
    INTERNAL_CALL_MarkRestoreExpected(this);
}

void RenderTexture::INTERNAL_CALL_MarkRestoreExpected(RenderTexture* self)
{
    icall::Get_RenderTexture_INTERNAL_CALL_MarkRestoreExpected()(self);
}

// Device-wide state that outlasts the caller. Code that draws into a texture passes null
// afterwards to return to the screen. Null is a valid argument because the call needs no object.
void RenderTexture::set_active(RenderTexture* value)
{
    icall::Get_RenderTexture_set_active()(value);
}

// Check the result for null before use, and pair each texture received with one ReleaseTemporary.
// Clear or fill it before reading, as its contents are undefined. With a camera 1920 pixels wide,
// a width of -2 asks for 960.
RenderTexture* RenderTexture::GetTemporary(int32_t width, int32_t height, int32_t depthBuffer,
                                           RenderTextureFormat format, RenderTextureReadWrite readWrite,
                                           int32_t antiAliasing)
{
    // The wrapper the engine hands back is of its native class, a render texture.
    return static_cast<RenderTexture*>(icall::Get_RenderTexture_GetTemporary()(
        width, height, depthBuffer, static_cast<int32_t>(format), static_cast<int32_t>(readWrite), antiAliasing));
}

RenderTexture* RenderTexture::GetTemporary(int32_t width, int32_t height, int32_t depthBuffer,
                                           RenderTextureFormat format)
{
    // The closing 1 is the samples per pixel, meaning no anti-aliasing.
    return GetTemporary(width, height, depthBuffer, format, RenderTextureReadWrite::Default, 1);
}

RenderTexture* RenderTexture::GetTemporary(int32_t width, int32_t height)
{
    // The 0 requests no depth buffer, so drawing that needs depth testing must use a longer
    // overload.
    return GetTemporary(width, height, 0, RenderTextureFormat::Default, RenderTextureReadWrite::Default, 1);
}

// Drop the reference after this call: a later GetTemporary may hand the same texture to another
// user, whose drawing would then mix with yours.
void RenderTexture::ReleaseTemporary(RenderTexture* temp)
{
    icall::Get_RenderTexture_ReleaseTemporary()(temp);
}

namespace
{
// The constructors and the size slots, reached by name and through Texture's virtual members.
void RenderTexture_ctor_format(RenderTexture* self, int32_t width, int32_t height, int32_t depth,
                               RenderTextureFormat format, const Method*)
{
    vantor::Ref<RenderTexture>(self)->Construct(width, height, depth, format);
}
void RenderTexture_ctor(RenderTexture* self, int32_t width, int32_t height, int32_t depth, const Method*)
{
    vantor::Ref<RenderTexture>(self)->Construct(width, height, depth);
}
// The size adapters pass self as a plain argument because the Internal_ functions are static. They
// are registered as virtual, so a call made through a Texture reaches them as well.
int32_t RenderTexture_get_width(RenderTexture* self, const Method*)
{
    return RenderTexture::Internal_GetWidth(self);
}
void RenderTexture_set_width(RenderTexture* self, int32_t value, const Method*)
{
    RenderTexture::Internal_SetWidth(self, value);
}
int32_t RenderTexture_get_height(RenderTexture* self, const Method*)
{
    return RenderTexture::Internal_GetHeight(self);
}
void RenderTexture_set_height(RenderTexture* self, int32_t value, const Method*)
{
    RenderTexture::Internal_SetHeight(self, value);
}

// The static members reached by name from scripts.
RenderTexture* RenderTexture_GetTemporary_full(void*, int32_t width, int32_t height, int32_t depthBuffer,
                                               RenderTextureFormat format, RenderTextureReadWrite readWrite,
                                               int32_t antiAliasing, const Method*)
{
    return RenderTexture::GetTemporary(width, height, depthBuffer, format, readWrite, antiAliasing);
}
RenderTexture* RenderTexture_GetTemporary_format(void*, int32_t width, int32_t height, int32_t depthBuffer,
                                                 RenderTextureFormat format, const Method*)
{
    return RenderTexture::GetTemporary(width, height, depthBuffer, format);
}
RenderTexture* RenderTexture_GetTemporary_size(void*, int32_t width, int32_t height, const Method*)
{
    return RenderTexture::GetTemporary(width, height);
}
// The unused first parameter is the object slot; the texture to give back is the second.
void RenderTexture_ReleaseTemporary(void*, RenderTexture* temp, const Method*)
{
    RenderTexture::ReleaseTemporary(temp);
}
} // namespace

// The repeated names are overloads that differ only in their adapters' parameters, so keep each
// adapter's list in step with the member it forwards to.
VANTOR_CLASS_BEGIN(RenderTexture, "KavraEngine", "RenderTexture", Texture, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD(".ctor", &RenderTexture_ctor_format)
VANTOR_METHOD(".ctor", &RenderTexture_ctor)
VANTOR_VIRTUAL_METHOD("get_width", &RenderTexture_get_width)
VANTOR_VIRTUAL_METHOD("set_width", &RenderTexture_set_width)
VANTOR_VIRTUAL_METHOD("get_height", &RenderTexture_get_height)
VANTOR_VIRTUAL_METHOD("set_height", &RenderTexture_set_height)
VANTOR_STATIC_METHOD("GetTemporary", &RenderTexture_GetTemporary_full)
VANTOR_STATIC_METHOD("GetTemporary", &RenderTexture_GetTemporary_format)
VANTOR_STATIC_METHOD("GetTemporary", &RenderTexture_GetTemporary_size)
VANTOR_STATIC_METHOD("ReleaseTemporary", &RenderTexture_ReleaseTemporary)
VANTOR_CLASS_END()
} // namespace kavraengine

VANTOR_ENUM_BEGIN(kavraengine::RenderTextureReadWrite, "KavraEngine", "RenderTextureReadWrite")
VANTOR_CLASS_END()
