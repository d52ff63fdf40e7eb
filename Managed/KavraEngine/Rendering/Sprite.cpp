/*
 * Forwards sprite, renderer and texture-coordinate requests to the engine through the icall
 * getters and keeps no state of its own. Each getter yields a function, which is then called with
 * its arguments, the object first. Struct results come back either through a pointer to a local
 * that the method then returns or, for the UVs and padding of DataUtility, as a plain return
 * value.
 */
#include "Managed/KavraEngine/Rendering/Sprite.h"

#include "Managed/KavraEngine/InternalCalls.h"

namespace kavraengine
{
using vantor::Method;

Rect Sprite::get_rect()
{
    // Zeroed first, then filled by the engine through the pointer; the caller gets a copy, so
    // changing it leaves the sprite as it was.
    Rect value{};
    icall::Get_Sprite_INTERNAL_get_rect()(this, &value);
    return value;
}

float Sprite::get_pixelsPerUnit()
{
    return icall::Get_Sprite_get_pixelsPerUnit()(this);
}

Texture2D* Sprite::get_texture()
{
    return static_cast<Texture2D*>(icall::Get_Sprite_get_texture()(this));
}

Rect Sprite::get_textureRect()
{
    Rect value{};
    icall::Get_Sprite_INTERNAL_get_textureRect()(this, &value);
    return value;
}

Vector2 Sprite::get_textureRectOffset()
{
    Vector2 output{};
    Internal_GetTextureRectOffset(this, output);
    return output;
}

// Turns the reference into the pointer the internal call takes; the caller owns the storage.
void Sprite::Internal_GetTextureRectOffset(Sprite* sprite, Vector2& output)
{
    icall::Get_Sprite_Internal_GetTextureRectOffset()(sprite, &output);
}

Vector4 Sprite::get_border()
{
    Vector4 value{};
    icall::Get_Sprite_INTERNAL_get_border()(this, &value);
    return value;
}

void SpriteRenderer::set_sprite(Sprite* value)
{
    SetSprite_INTERNAL(value);
}

void SpriteRenderer::SetSprite_INTERNAL(Sprite* sprite)
{
    icall::Get_SpriteRenderer_SetSprite_INTERNAL()(this, sprite);
}

Color SpriteRenderer::get_color()
{
    Color value{};
    icall::Get_SpriteRenderer_INTERNAL_get_color()(this, &value);
    return value;
}

void SpriteRenderer::set_color(Color value)
{
    // The address is that of this method's own by-value copy, which lives only until the call
    // returns.
    icall::Get_SpriteRenderer_INTERNAL_set_color()(this, &value);
}

namespace sprites
{
Vector4 DataUtility::GetInnerUV(Sprite* sprite)
{
    return icall::Get_DataUtility_GetInnerUV()(sprite);
}

Vector4 DataUtility::GetOuterUV(Sprite* sprite)
{
    return icall::Get_DataUtility_GetOuterUV()(sprite);
}

Vector4 DataUtility::GetPadding(Sprite* sprite)
{
    return icall::Get_DataUtility_GetPadding()(sprite);
}

Vector2 DataUtility::GetMinSize(Sprite* sprite)
{
    // Unlike the three calls above, this one fills a local through Internal_GetMinSize.
    Vector2 output{};
    Internal_GetMinSize(sprite, output);
    return output;
}

void DataUtility::Internal_GetMinSize(Sprite* sprite, Vector2& output)
{
    icall::Get_DataUtility_Internal_GetMinSize()(sprite, &output);
}
} // namespace sprites

VANTOR_CLASS_BEGIN(Sprite, "KavraEngine", "Sprite", Object, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(SpriteRenderer, "KavraEngine", "SpriteRenderer", Renderer,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()

namespace sprites
{
VANTOR_CLASS_BEGIN(DataUtility, "KavraEngine.Sprites", "DataUtility", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()
} // namespace sprites
} // namespace kavraengine
