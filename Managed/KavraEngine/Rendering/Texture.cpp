#include "Managed/KavraEngine/Rendering/Texture.h"

#include "Managed/KavraEngine/InternalCalls.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorException.h"

namespace kavraengine
{
using vantor::Method;

namespace
{
constexpr TextureFormat kDefaultFormat = TextureFormat::ARGB32;

// The virtual slots of the size.
int32_t Texture_get_width(Texture* self, const Method*)
{
    return Texture::Internal_GetWidth(self);
}
int32_t Texture_get_height(Texture* self, const Method*)
{
    return Texture::Internal_GetHeight(self);
}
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

void Texture2D::Internal_Create(Texture2D* texture, int32_t width, int32_t height, TextureFormat format,
                                bool mipmap, bool linear, void* nativeTexture)
{
    icall::Get_Texture2D_Internal_Create()(texture, width, height, static_cast<int32_t>(format),
                                           icall::BoolArg(mipmap), icall::BoolArg(linear), nativeTexture);
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    icall::Get_Texture2D_Apply()(this, icall::BoolArg(updateMipmaps), icall::BoolArg(makeNoLongerReadable));
}

void Texture2D::Apply()
{
    Apply(true, false);
}

namespace
{
// The constructors reached by name when scripts make textures.
void Texture2D_ctor_size(Texture2D* self, int32_t width, int32_t height, const Method*)
{
    vantor::Ref<Texture2D>(self)->Construct(width, height);
}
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
void Texture_ctor(Texture*, const Method*) {}
} // namespace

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
VANTOR_CLASS_END()
} // namespace kavraengine

VANTOR_ENUM_BEGIN(kavraengine::TextureFormat, "KavraEngine", "TextureFormat")
VANTOR_CLASS_END()

VANTOR_ENUM_BEGIN(kavraengine::FilterMode, "KavraEngine", "FilterMode")
VANTOR_CLASS_END()

VANTOR_ENUM_BEGIN(kavraengine::TextureWrapMode, "KavraEngine", "TextureWrapMode")
VANTOR_CLASS_END()
