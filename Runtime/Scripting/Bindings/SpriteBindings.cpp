// The callbacks of KavraEngine.Sprite, KavraEngine.SpriteRenderer and KavraEngine.Sprites.DataUtility: a
// sprite's rectangles, border and texture, the sprite renderer's sprite and colour, and the texture
// coordinates and sizes the UI reads.

#include "Runtime/Camera/SpriteRenderer.h"
#include "Runtime/Foundation/Math/Rectf.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Math/Vector4f.h"
#include "Runtime/Graphics/Sprites/Sprite.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Scripting/Bindings/BindingRegistration.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
// The packing mode in the low two bits of the render data's settings: 1 is tight packing, whose
// texels follow the sprite's outline rather than a rectangle.
constexpr uint32_t kPackingModeMask = 3u;
constexpr uint32_t kPackingModeTight = 1u;

bool IsTightlyPacked(const Sprite& sprite)
{
    return (sprite.GetRenderData().settingsRaw & kPackingModeMask) == kPackingModeTight;
}
} // namespace

void Sprite_INTERNAL_get_rect(ScriptingObjectPtr self, Rectf* output)
{
    *output = WrapperToNativeObjectOrThrow<Sprite>(self)->GetRect();
}

float Sprite_get_pixelsPerUnit(ScriptingObjectPtr self)
{
    return WrapperToNativeObjectOrThrow<Sprite>(self)->GetPixelsToUnits();
}

// The texture the sprite's texels are in; null when the reference does not resolve.
ScriptingObjectPtr Sprite_get_texture(ScriptingObjectPtr self)
{
    return ScriptingWrapperForObject(WrapperToNativeObjectOrThrow<Sprite>(self)->GetRenderData().texture.Get());
}

void Sprite_INTERNAL_get_textureRect(ScriptingObjectPtr self, Rectf* output)
{
    const Sprite* sprite = WrapperToNativeObjectOrThrow<Sprite>(self);
    if (IsTightlyPacked(*sprite))
        ScriptingRaiseKavraException("Sprite is not rectangle-packed. TextureRect is invalid.");
    *output = sprite->GetRenderData().textureRect;
}

void Sprite_Internal_GetTextureRectOffset(ScriptingObjectPtr self, Vector2f* output)
{
    const Sprite* sprite = WrapperToNativeObjectOrThrow<Sprite>(self);
    if (IsTightlyPacked(*sprite))
        ScriptingRaiseKavraException("Sprite is not rectangle-packed. TextureRectOffset is invalid.");
    *output = sprite->GetRenderData().textureRectOffset;
}

// Left, bottom, right, top in pixels.
void Sprite_INTERNAL_get_border(ScriptingObjectPtr self, Vector4f* output)
{
    *output = WrapperToNativeObjectOrThrow<Sprite>(self)->GetBorder();
}

// A missing sprite draws nothing.
void SpriteRenderer_SetSprite_INTERNAL(ScriptingObjectPtr self, ScriptingObjectPtr sprite)
{
    SpriteRenderer* renderer = WrapperToNativeObjectOrThrow<SpriteRenderer>(self);
    const Sprite* native = WrapperToNativeObject<Sprite>(sprite);
    renderer->SetSprite(PPtr<Sprite>(native));
}

void SpriteRenderer_INTERNAL_get_color(ScriptingObjectPtr self, ColorRGBAf* output)
{
    *output = WrapperToNativeObjectOrThrow<SpriteRenderer>(self)->GetColor();
}

// Only stored: the next draw reads it.
void SpriteRenderer_INTERNAL_set_color(ScriptingObjectPtr self, ColorRGBAf* color)
{
    WrapperToNativeObjectOrThrow<SpriteRenderer>(self)->SetColor(*color);
}

Vector4f DataUtility_GetInnerUV(ScriptingObjectPtr sprite)
{
    return WrapperToNativeObjectOrThrow<Sprite>(sprite)->GetInnerUV();
}

Vector4f DataUtility_GetOuterUV(ScriptingObjectPtr sprite)
{
    return WrapperToNativeObjectOrThrow<Sprite>(sprite)->GetOuterUV();
}

Vector4f DataUtility_GetPadding(ScriptingObjectPtr sprite)
{
    return WrapperToNativeObjectOrThrow<Sprite>(sprite)->GetPadding();
}

// The smallest size that keeps the border: (left + right, bottom + top).
void DataUtility_Internal_GetMinSize(ScriptingObjectPtr sprite, Vector2f* output)
{
    const Vector4f& border = WrapperToNativeObjectOrThrow<Sprite>(sprite)->GetBorder();
    *output = Vector2f(border.x + border.z, border.y + border.w);
}

#define KAVRA_BINDING KAVRA_DEFINE_BINDING
#include "Runtime/Scripting/Bindings/SpriteBindings.def"
#undef KAVRA_BINDING
