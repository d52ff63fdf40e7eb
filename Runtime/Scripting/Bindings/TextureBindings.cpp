// The callbacks of KavraEngine.Texture, KavraEngine.Texture2D, KavraEngine.Cubemap and KavraEngine.Texture3D.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Foundation/Math/Rectf.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/Texture3D.h"
#include "Runtime/Scripting/Bindings/BindingRegistration.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"

namespace
{
// Scripts reach the pixel memory of readable textures only.
void RaiseUnlessReadable(const Texture2D& texture)
{
    if (!texture.IsReadable())
        ScriptingRaiseKavraException("Texture '%s' is not readable, the texture memory can not be accessed from "
                                     "scripts. You can make the texture readable in the Texture Import Settings.",
                                     texture.GetName());
}

// The colours of a Color[] (none for a null array).
const ColorRGBAf* ColorsOf(ScriptingArrayPtr colors, int& count)
{
    count = colors != nullptr ? int(ScriptingArrayGetLength(colors)) : 0;
    return count > 0 ? static_cast<const ColorRGBAf*>(ScriptingArrayElementAddress(colors, 0, sizeof(ColorRGBAf)))
                     : nullptr;
}

// A rectangle coordinate from a script as whole pixels towards zero. NaN reads as 0 and values are kept
// within ±2^24 pixels, far beyond any render target, so the clipping that follows can not overflow.
int PixelCoordinate(float value)
{
    constexpr float kLimit = 16777216.0f;
    if (std::isnan(value))
        return 0;
    return int(std::clamp(value, -kLimit, kLimit));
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

// The engine's built-in white texture, looked up on every call (null while it does not resolve).
ScriptingObjectPtr Texture2D_get_whiteTexture()
{
    return ScriptingWrapperForObject(GetWhiteTexture());
}

void Texture2D_Apply(ScriptingObjectPtr self, ScriptingBool updateMipmaps, ScriptingBool makeNoLongerReadable)
{
    Texture2D* texture = WrapperToNativeObjectOrThrow<Texture2D>(self);
    RaiseUnlessReadable(*texture);
    texture->Apply(updateMipmaps != 0, makeNoLongerReadable != 0);
}

void Texture2D_INTERNAL_CALL_SetPixel(ScriptingObjectPtr self, int32_t x, int32_t y, ColorRGBAf* color)
{
    Texture2D* texture = WrapperToNativeObjectOrThrow<Texture2D>(self);
    RaiseUnlessReadable(*texture);
    texture->SetPixel(0, x, y, *color);
}

ColorRGBAf Texture2D_GetPixel(ScriptingObjectPtr self, int32_t x, int32_t y)
{
    Texture2D* texture = WrapperToNativeObjectOrThrow<Texture2D>(self);
    RaiseUnlessReadable(*texture);
    return texture->GetPixel(0, x, y);
}

ColorRGBAf Texture2D_GetPixelBilinear(ScriptingObjectPtr self, float u, float v)
{
    Texture2D* texture = WrapperToNativeObjectOrThrow<Texture2D>(self);
    RaiseUnlessReadable(*texture);
    return texture->GetPixelBilinear(0, u, v);
}

// A null colour array counts as no colours (the texture reports the block as too large for them).
void Texture2D_SetPixels(ScriptingObjectPtr self, int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                         ScriptingArrayPtr colors, int32_t mipLevel)
{
    Texture2D* texture = WrapperToNativeObjectOrThrow<Texture2D>(self);
    RaiseUnlessReadable(*texture);
    int count = 0;
    const ColorRGBAf* data = ColorsOf(colors, count);
    texture->SetPixels(x, y, blockWidth, blockHeight, count, data, mipLevel, 0);
}

// A new Color[] of blockWidth × blockHeight colours, left zero where the texture refuses the read. A block
// that can not lie inside the texture gets an empty array without allocating its size first (the texture
// still reports the rectangle).
ScriptingArrayPtr Texture2D_GetPixels(ScriptingObjectPtr self, int32_t x, int32_t y, int32_t blockWidth,
                                      int32_t blockHeight, int32_t mipLevel)
{
    Texture2D* texture = WrapperToNativeObjectOrThrow<Texture2D>(self);
    RaiseUnlessReadable(*texture);
    const int64_t area = int64_t(blockWidth) * int64_t(blockHeight);
    const int64_t largest = int64_t(texture->GetDataWidth()) * int64_t(texture->GetDataHeight());
    const int count = blockWidth > 0 && blockHeight > 0 && area <= largest ? int(area) : 0;
    ScriptingArrayPtr result = ScriptingArrayNew(GetCommonScriptingClasses().color, sizeof(ColorRGBAf), count);
    ColorRGBAf* out =
        count > 0 ? static_cast<ColorRGBAf*>(ScriptingArrayElementAddress(result, 0, sizeof(ColorRGBAf))) : nullptr;
    if (!texture->GetPixels(x, y, blockWidth, blockHeight, mipLevel, out, 0) && out != nullptr)
        std::memset(static_cast<void*>(out), 0, size_t(count) * sizeof(ColorRGBAf));
    return result;
}

// Reads the active render target into image 0; the rows are flipped when the device draws upside down.
void Texture2D_INTERNAL_CALL_ReadPixels(ScriptingObjectPtr self, Rectf* source, int32_t destX, int32_t destY,
                                        ScriptingBool recalculateMipMaps)
{
    Texture2D* texture = WrapperToNativeObjectOrThrow<Texture2D>(self);
    RaiseUnlessReadable(*texture);
    const bool flip = IsGfxDevicePresent() && GetGfxDevice().GetInvertProjectionMatrix();
    texture->ReadPixels(0, PixelCoordinate(source->x), PixelCoordinate(source->y), PixelCoordinate(source->width),
                        PixelCoordinate(source->height), destX, destY, flip, recalculateMipMaps != 0);
}

// The PNG file's bytes as a new byte[]; null when the texture can not be encoded (logged).
ScriptingArrayPtr Texture2D_EncodeToPNG(ScriptingObjectPtr self)
{
    Texture2D* texture = WrapperToNativeObjectOrThrow<Texture2D>(self);
    RaiseUnlessReadable(*texture);
    DynamicArray<uint8_t> buffer;
    if (!texture->EncodeToPNG(buffer))
        return nullptr;
    ScriptingArrayPtr result = ScriptingArrayNew(GetCommonScriptingClasses().byte, 1, int(buffer.size()));
    if (result != nullptr && !buffer.empty())
        std::memcpy(ScriptingArrayElementAddress(result, 0, 1), buffer.data(), buffer.size());
    return result;
}

// A cube map made by a script: six square faces of one power-of-two size, linked to the wrapper and
// uploaded. Sizes the cube map refuses (it logs why) leave nothing behind.
void Cubemap_Internal_Create(ScriptingObjectPtr self, int32_t size, int32_t format, ScriptingBool mipMaps)
{
    if (self == nullptr)
        RaiseNullWrapperArgument();
    auto* cubemap =
        static_cast<Cubemap*>(Object::CreateByClassID(ClassID::Cubemap, 0, kMemBaseObject, kCreateObjectDefault));
    if (!cubemap->InitImages(size, size, TextureFormat(uint32_t(format)), mipMaps != 0 ? kTexture2DMipMaps : 0, 6))
    {
        DestroySingleObject(cubemap);
        ScriptingRaiseKavraException("Failed to create texture because of invalid parameters.");
    }
    ConnectScriptingWrapperToObject(self, cubemap);
    cubemap->OnAfterLoad(kCreatedFromCodeAwakeMode);
}

void Cubemap_INTERNAL_CALL_SetPixel(ScriptingObjectPtr self, int32_t face, int32_t x, int32_t y, ColorRGBAf* color)
{
    Cubemap* cubemap = WrapperToNativeObjectOrThrow<Cubemap>(self);
    RaiseUnlessReadable(*cubemap);
    cubemap->SetPixel(face, x, y, *color);
}

// Unlike a plain texture, a compressed cube map asked to update its mip maps reports that it can not and
// is uploaded as it is.
void Cubemap_Apply(ScriptingObjectPtr self, ScriptingBool updateMipmaps, ScriptingBool makeNoLongerReadable)
{
    Cubemap* cubemap = WrapperToNativeObjectOrThrow<Cubemap>(self);
    RaiseUnlessReadable(*cubemap);
    if (makeNoLongerReadable != 0)
        cubemap->MarkNotReadable();
    if (updateMipmaps != 0)
        cubemap->ApplyWithMipmaps();
    else
        cubemap->ApplyWithoutMipmaps();
}

void Cubemap_SmoothEdges(ScriptingObjectPtr self, int32_t smoothRegionWidthInPixels)
{
    WrapperToNativeObjectOrThrow<Cubemap>(self)->SmoothEdges(smoothRegionWidthInPixels);
}

// A volume texture made by a script; parameters Create refuses (it logs why) leave nothing behind.
void Texture3D_Internal_Create(ScriptingObjectPtr self, int32_t width, int32_t height, int32_t depth, int32_t format,
                               ScriptingBool mipMaps)
{
    if (self == nullptr)
        RaiseNullWrapperArgument();
    auto* texture =
        static_cast<Texture3D*>(Object::CreateByClassID(ClassID::Texture3D, 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    if (!texture->Create(width, height, depth, TextureFormat(uint32_t(format)), mipMaps != 0))
    {
        DestroySingleObject(texture);
        ScriptingRaiseKavraException("Failed to create texture because of invalid parameters.");
    }
    ConnectScriptingWrapperToObject(self, texture);
    texture->OnAfterLoad(kCreatedFromCodeAwakeMode);
}

void Texture3D_SetPixels(ScriptingObjectPtr self, ScriptingArrayPtr colors, int32_t mipLevel)
{
    Texture3D* texture = WrapperToNativeObjectOrThrow<Texture3D>(self);
    int count = 0;
    const ColorRGBAf* data = ColorsOf(colors, count);
    texture->SetPixels(count, data, mipLevel);
}

void Texture3D_Apply(ScriptingObjectPtr self, ScriptingBool updateMipmaps)
{
    WrapperToNativeObjectOrThrow<Texture3D>(self)->Apply(updateMipmaps != 0);
}

#define KAVRA_BINDING KAVRA_DEFINE_BINDING
#include "Runtime/Scripting/Bindings/TextureBindings.def"
#undef KAVRA_BINDING
