#pragma once

// KavraEngine.Sprite, KavraEngine.SpriteRenderer and KavraEngine.Sprites.DataUtility: a sprite's place in
// its texture, its nine-slice border, the sprite renderer's sprite and tint, and the texture coordinates
// and sizes the UI draws sprites with. Each member is one internal call; a null or destroyed sprite or
// renderer raises System.NullReferenceException on the native side.

#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Math/Rect.h"
#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Math/Vector4.h"
#include "Managed/KavraEngine/Objects/Object.h"
#include "Managed/KavraEngine/Rendering/Renderer.h"
#include "Managed/KavraEngine/Rendering/Texture.h"

namespace kavraengine
{
struct Sprite : Object
{
    VANTOR_DECLARE_CLASS(Sprite);

    // The sprite's rectangle in its source image, in pixels.
    Rect get_rect();
    float get_pixelsPerUnit();
    // The texture its texels are in (an atlas for packed sprites); null when it does not resolve.
    Texture2D* get_texture();
    // Where the texels are in the texture, and the trimmed corner's offset inside the rectangle. A tightly
    // packed sprite has no such rectangle: KavraEngine.KavraException "Sprite is not rectangle-packed.
    // TextureRect is invalid." (TextureRectOffset for the offset).
    Rect get_textureRect();
    Vector2 get_textureRectOffset();
    static void Internal_GetTextureRectOffset(Sprite* sprite, Vector2& output);
    // Left, bottom, right, top in pixels.
    Vector4 get_border();
};

struct SpriteRenderer : Renderer
{
    VANTOR_DECLARE_CLASS(SpriteRenderer);

    // Null draws nothing.
    void set_sprite(Sprite* value);
    void SetSprite_INTERNAL(Sprite* sprite);
    // The tint, multiplied into the sprite's texels.
    Color get_color();
    void set_color(Color value);
};

namespace sprites
{
// The texture-space data of a sprite, for drawing it in the UI.
struct DataUtility : vantor::Object
{
    VANTOR_DECLARE_CLASS(DataUtility);

    // (uMin, vMin, uMax, vMax) of the part inside the border, and of the whole texture rectangle; (0, 0,
    // 1, 1) when the texture does not resolve.
    static Vector4 GetInnerUV(Sprite* sprite);
    static Vector4 GetOuterUV(Sprite* sprite);
    // The transparent margins trimmed away: left, bottom, right, top in pixels.
    static Vector4 GetPadding(Sprite* sprite);
    // The smallest size that keeps the border: (left + right, bottom + top).
    static Vector2 GetMinSize(Sprite* sprite);
    static void Internal_GetMinSize(Sprite* sprite, Vector2& output);
};
} // namespace sprites
} // namespace kavraengine
