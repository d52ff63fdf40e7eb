/*
 * Creates textures, reads and writes their pixels and sets their sampling modes by forwarding to
 * the engine's internal calls. Width and height take a longer path: the accessors dispatch through
 * virtual slots, whose base versions ask the engine or, for the setters, raise an exception.
 * Shorter overloads fill in defaults and call the fullest one, which alone makes the internal
 * call. Every Construct ends in its class's Internal_Create, and the adapters near the end expose
 * these constructors to scripts by name.
 */
#include "Managed/KavraEngine/Rendering/Texture.h"

#include "Managed/KavraEngine/InternalCalls.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorException.h"

namespace kavraengine
{
using vantor::Method;

namespace
{
// Used by the constructor that takes only a width and a height.
constexpr TextureFormat kDefaultFormat = TextureFormat::ARGB32;

// The virtual slots of the size.
int32_t Texture_get_width(Texture* self, const Method*)
{
    // Calls the internal function directly. Going through get_width would dispatch back to this
    // slot and never end.
    return Texture::Internal_GetWidth(self);
}
int32_t Texture_get_height(Texture* self, const Method*)
{
    return Texture::Internal_GetHeight(self);
}
// Shared by both base setters: a plain Texture can't be resized, so setting a size works only
// where a class overrides the slot. It doesn't return, so nothing after the call runs.
[[noreturn]] void RaiseSizeNotSettable()
{
    vantor::RaiseByClass(vantor::ClassOf<vantor::Exception>(), "not implemented");
}
void Texture_set_width(Texture*, int32_t, const Method*)
{
    RaiseSizeNotSettable();
}
void Texture_set_height(Texture*, int32_t, const Method*)
{
    RaiseSizeNotSettable();
}
} // namespace

int32_t Texture::get_width()
{
    // The base function's address only identifies the slot; the function that runs is the one the
    // object's own class has there. The address must therefore be the one registered for Texture
    // below.
    return vantor::CallVirtual<int32_t>(vantor::MethodOf<&Texture_get_width>(), this);
}

int32_t Texture::get_height()
{
    return vantor::CallVirtual<int32_t>(vantor::MethodOf<&Texture_get_height>(), this);
}

void Texture::set_width(int32_t value)
{
    vantor::CallVirtual<void>(vantor::MethodOf<&Texture_set_width>(), this, value);
}

void Texture::set_height(int32_t value)
{
    vantor::CallVirtual<void>(vantor::MethodOf<&Texture_set_height>(), this, value);
}

int32_t Texture::Internal_GetWidth(Texture* texture)
{
    return icall::Get_Texture_Internal_GetWidth()(texture);
}

int32_t Texture::Internal_GetHeight(Texture* texture)
{
    return icall::Get_Texture_Internal_GetHeight()(texture);
}

void Texture::set_filterMode(FilterMode value)
{
    // The internal call takes the enum as a 32-bit integer, as do the other calls here that
    // receive a format, mode or face.
    icall::Get_Texture_set_filterMode()(this, static_cast<int32_t>(value));
}

void Texture::set_wrapMode(TextureWrapMode value)
{
    icall::Get_Texture_set_wrapMode()(this, static_cast<int32_t>(value));
}

Vector2 Texture::get_texelSize()
{
    Vector2 output{};
    Internal_GetTexelSize(this, output);
    return output;
}

void Texture::Internal_GetTexelSize(Texture* texture, Vector2& output)
{
    icall::Get_Texture_Internal_GetTexelSize()(texture, &output);
}

void* Texture::GetNativeTexturePtr()
{
    return icall::Get_Texture_GetNativeTexturePtr()(this);
}

int32_t Texture::GetNativeTextureID()
{
    return icall::Get_Texture_GetNativeTextureID()(this);
}

void Texture2D::Construct(int32_t width, int32_t height)
{
    // Defaults to ARGB32 with mipmaps, not linear, and with no existing native texture to wrap.
    Internal_Create(this, width, height, kDefaultFormat, true, false, nullptr);
}

void Texture2D::Construct(int32_t width, int32_t height, TextureFormat format, bool mipmap)
{
    Internal_Create(this, width, height, format, mipmap, false, nullptr);
}

void Texture2D::Construct(int32_t width, int32_t height, TextureFormat format, bool mipmap, bool linear)
{
    Internal_Create(this, width, height, format, mipmap, linear, nullptr);
}

// The one place a Texture2D gets its engine-side texture. Booleans go through BoolArg and the
// format becomes an integer, so the argument order here has to match the internal call exactly.
void Texture2D::Internal_Create(Texture2D* texture, int32_t width, int32_t height, TextureFormat format,
                                bool mipmap, bool linear, void* nativeTexture)
{
    icall::Get_Texture2D_Internal_Create()(texture, width, height, static_cast<int32_t>(format),
                                           icall::BoolArg(mipmap), icall::BoolArg(linear), nativeTexture);
}

Texture2D* Texture2D::get_whiteTexture()
{
    // Takes no object: the white texture is asked of the engine, not of an instance.
    return static_cast<Texture2D*>(icall::Get_Texture2D_get_whiteTexture()());
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    icall::Get_Texture2D_Apply()(this, icall::BoolArg(updateMipmaps), icall::BoolArg(makeNoLongerReadable));
}

void Texture2D::Apply()
{
    // Rebuilds the mipmaps and keeps the pixels readable, so scripts can go on editing after the
    // upload.
    Apply(true, false);
}

void Texture2D::SetPixel(int32_t x, int32_t y, Color color)
{
    // color is this method's own copy, and the call below receives its address, so the caller's
    // value can't change.
    INTERNAL_CALL_SetPixel(this, x, y, color);
}

void Texture2D::INTERNAL_CALL_SetPixel(Texture2D* self, int32_t x, int32_t y, Color& color)
{
    icall::Get_Texture2D_INTERNAL_CALL_SetPixel()(self, x, y, &color);
}

Color Texture2D::GetPixel(int32_t x, int32_t y)
{
    return icall::Get_Texture2D_GetPixel()(this, x, y);
}

Color Texture2D::GetPixelBilinear(float u, float v)
{
    return icall::Get_Texture2D_GetPixelBilinear()(this, u, v);
}

namespace
{
// The side of a mip level, at least 1: an arithmetic shift whose count is taken modulo 32 (so level 33
// halves the side); a level outside the chain is the texture's to report.
int32_t MipSide(int32_t side, int32_t miplevel)
{
    // A side of 256 at level 3 gives 32. A side of 4 at level 3 shifts to 0 and is raised to 1, as
    // the smallest levels of a non-square texture need. Level -1 is masked to 31, which also ends
    // at 1.
    const int32_t shifted = side >> (miplevel & 31);
    return shifted > 1 ? shifted : 1;
}
} // namespace

void Texture2D::SetPixels(vantor::ManagedArray* colors)
{
    SetPixels(colors, 0);
}

void Texture2D::SetPixels(vantor::ManagedArray* colors, int32_t miplevel)
{
    // Covers the whole level from its corner. Each side shrinks separately, so a 256 x 2 texture
    // at level 3 is written as a 32 x 1 block. The sides come from the virtual getters, while
    // miplevel is passed on unmasked.
    SetPixels(0, 0, MipSide(get_width(), miplevel), MipSide(get_height(), miplevel), colors, miplevel);
}

void Texture2D::SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                          vantor::ManagedArray* colors)
{
    SetPixels(x, y, blockWidth, blockHeight, colors, 0);
}

void Texture2D::SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                          vantor::ManagedArray* colors, int32_t miplevel)
{
    // All the SetPixels overloads of Texture2D end here; the array and the block go to the engine
    // without any check on this side.
    icall::Get_Texture2D_SetPixels()(this, x, y, blockWidth, blockHeight, colors, miplevel);
}

vantor::ManagedArray* Texture2D::GetPixels()
{
    return GetPixels(0);
}

vantor::ManagedArray* Texture2D::GetPixels(int32_t miplevel)
{
    // Works out the same block as SetPixels does for that level, so an array read here has the
    // right extent to be written back at the same level.
    return GetPixels(0, 0, MipSide(get_width(), miplevel), MipSide(get_height(), miplevel), miplevel);
}

vantor::ManagedArray* Texture2D::GetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight)
{
    return GetPixels(x, y, blockWidth, blockHeight, 0);
}

vantor::ManagedArray* Texture2D::GetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                                           int32_t miplevel)
{
    return icall::Get_Texture2D_GetPixels()(this, x, y, blockWidth, blockHeight, miplevel);
}

void Texture2D::ReadPixels(Rect source, int32_t destX, int32_t destY, bool recalculateMipMaps)
{
    // source was passed by value, so the reference handed on is to a copy that lasts for the
    // duration of the call.
    INTERNAL_CALL_ReadPixels(this, source, destX, destY, recalculateMipMaps);
}

void Texture2D::ReadPixels(Rect source, int32_t destX, int32_t destY)
{
    // Rebuilds the mipmaps by default; a caller reading several regions in a row can pass false
    // until the last one.
    ReadPixels(source, destX, destY, true);
}

void Texture2D::INTERNAL_CALL_ReadPixels(Texture2D* self, Rect& source, int32_t destX, int32_t destY,
                                         bool recalculateMipMaps)
{
    icall::Get_Texture2D_INTERNAL_CALL_ReadPixels()(self, &source, destX, destY, icall::BoolArg(recalculateMipMaps));
}

vantor::ManagedArray* Texture2D::EncodeToPNG()
{
    return icall::Get_Texture2D_EncodeToPNG()(this);
}

void Cubemap::Construct(int32_t size, TextureFormat format, bool mipmap)
{
    // A cubemap takes a single size for both sides of a face and has no linear or native-texture
    // argument, unlike Texture2D.
    Internal_Create(this, size, format, mipmap);
}

void Cubemap::Internal_Create(Cubemap* cubemap, int32_t size, TextureFormat format, bool mipmap)
{
    icall::Get_Cubemap_Internal_Create()(cubemap, size, static_cast<int32_t>(format), icall::BoolArg(mipmap));
}

void Cubemap::SetPixel(CubemapFace face, int32_t x, int32_t y, Color color)
{
    INTERNAL_CALL_SetPixel(this, face, x, y, color);
}

void Cubemap::INTERNAL_CALL_SetPixel(Cubemap* self, CubemapFace face, int32_t x, int32_t y, Color& color)
{
    icall::Get_Cubemap_INTERNAL_CALL_SetPixel()(self, static_cast<int32_t>(face), x, y, &color);
}

void Cubemap::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    icall::Get_Cubemap_Apply()(this, icall::BoolArg(updateMipmaps), icall::BoolArg(makeNoLongerReadable));
}

void Cubemap::Apply(bool updateMipmaps)
{
    // Keeps the pixels readable; only the two-argument form can give that up.
    Apply(updateMipmaps, false);
}

void Cubemap::Apply()
{
    Apply(true, false);
}

void Cubemap::SmoothEdges(int32_t smoothRegionWidthInPixels)
{
    icall::Get_Cubemap_SmoothEdges()(this, smoothRegionWidthInPixels);
}

void Cubemap::SmoothEdges()
{
    // Smooths a region one pixel wide.
    SmoothEdges(1);
}

void Texture3D::Construct(int32_t width, int32_t height, int32_t depth, TextureFormat format, bool mipmap)
{
    Internal_Create(this, width, height, depth, format, mipmap);
}

void Texture3D::Internal_Create(Texture3D* texture, int32_t width, int32_t height, int32_t depth,
                                TextureFormat format, bool mipmap)
{
    // As for the other kinds, the format is passed as an integer and the flag through BoolArg,
    // here with depth after height.
    icall::Get_Texture3D_Internal_Create()(texture, width, height, depth, static_cast<int32_t>(format),
                                           icall::BoolArg(mipmap));
}

void Texture3D::SetPixels(vantor::ManagedArray* colors, int32_t miplevel)
{
    // Passes the level straight on: no block is worked out here, so MipSide plays no part for 3D
    // textures.
    icall::Get_Texture3D_SetPixels()(this, colors, miplevel);
}

void Texture3D::SetPixels(vantor::ManagedArray* colors)
{
    SetPixels(colors, 0);
}

void Texture3D::Apply(bool updateMipmaps)
{
    // There is no option to drop readability here, unlike Apply on Texture2D and Cubemap.
    icall::Get_Texture3D_Apply()(this, icall::BoolArg(updateMipmaps));
}

void Texture3D::Apply()
{
    Apply(true);
}

namespace
{
// The constructors reached by name when scripts make textures.
void Texture2D_ctor_size(Texture2D* self, int32_t width, int32_t height, const Method*)
{
    vantor::Ref<Texture2D>(self)->Construct(width, height);
}
// The constructors differ only in their parameters, so each adapter must call the Construct
// overload with the same list.
void Texture2D_ctor_format(Texture2D* self, int32_t width, int32_t height, TextureFormat format, bool mipmap,
                           const Method*)
{
    vantor::Ref<Texture2D>(self)->Construct(width, height, format, mipmap);
}
void Texture2D_ctor_linear(Texture2D* self, int32_t width, int32_t height, TextureFormat format, bool mipmap,
                           bool linear, const Method*)
{
    vantor::Ref<Texture2D>(self)->Construct(width, height, format, mipmap, linear);
}
void Cubemap_ctor(Cubemap* self, int32_t size, TextureFormat format, bool mipmap, const Method*)
{
    vantor::Ref<Cubemap>(self)->Construct(size, format, mipmap);
}
void Texture3D_ctor(Texture3D* self, int32_t width, int32_t height, int32_t depth, TextureFormat format, bool mipmap,
                    const Method*)
{
    vantor::Ref<Texture3D>(self)->Construct(width, height, depth, format, mipmap);
}
Texture2D* Texture2D_get_whiteTexture(void*, const Method*)
{
    return Texture2D::get_whiteTexture();
}
// Does nothing, because the engine-side texture is made by the derived classes' constructors.
void Texture_ctor(Texture*, const Method*) {}
} // namespace

// The four size functions registered here are the same ones the accessors name in MethodOf;
// replacing one means changing both places. Texture2D has three entries called .ctor, told apart
// by their parameters.
VANTOR_CLASS_BEGIN(Texture, "KavraEngine", "Texture", Object, vantor::kTypePublic)
VANTOR_METHOD(".ctor", &Texture_ctor)
VANTOR_VIRTUAL_METHOD("get_width", &Texture_get_width)
VANTOR_VIRTUAL_METHOD("set_width", &Texture_set_width)
VANTOR_VIRTUAL_METHOD("get_height", &Texture_get_height)
VANTOR_VIRTUAL_METHOD("set_height", &Texture_set_height)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Texture2D, "KavraEngine", "Texture2D", Texture, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD(".ctor", &Texture2D_ctor_size)
VANTOR_METHOD(".ctor", &Texture2D_ctor_format)
VANTOR_METHOD(".ctor", &Texture2D_ctor_linear)
VANTOR_STATIC_METHOD("get_whiteTexture", &Texture2D_get_whiteTexture)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Cubemap, "KavraEngine", "Cubemap", Texture, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD(".ctor", &Cubemap_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Texture3D, "KavraEngine", "Texture3D", Texture, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD(".ctor", &Texture3D_ctor)
VANTOR_CLASS_END()
} // namespace kavraengine

// These stand outside the namespace, so the enum names are written in full.
VANTOR_ENUM_BEGIN(kavraengine::TextureFormat, "KavraEngine", "TextureFormat")
VANTOR_CLASS_END()

VANTOR_ENUM_BEGIN(kavraengine::CubemapFace, "KavraEngine", "CubemapFace")
VANTOR_CLASS_END()

VANTOR_ENUM_BEGIN(kavraengine::FilterMode, "KavraEngine", "FilterMode")
VANTOR_CLASS_END()

VANTOR_ENUM_BEGIN(kavraengine::TextureWrapMode, "KavraEngine", "TextureWrapMode")
VANTOR_CLASS_END()
