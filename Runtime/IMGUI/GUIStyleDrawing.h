#pragma once

// What GUI styles draw with: the three GUI materials (clipped textures, blits, clipped text) made once from
// the built-in shaders, the 16 x 16 clip texture that masks everything outside the current clip rect (set
// as the global "_GUIClipTexture" whose matrix is the device's "_GUIClipTextureMatrix", made by the built-in
// textures' CreateFilledTexture), clipped textures and texts, and the overlap of two GUI rects. Main thread
// only.

#include <cstdint>

#include "Runtime/Foundation/Math/ColorRGBAf.h"
#include "Runtime/Foundation/Math/Rectf.h"

class GUIStyle;
class Texture;
class Texture2D;
struct CachedTextMesh;
namespace Kavra
{
class Material;
}

// The materials (hide flags 13; without the built-in shader a material without one). The first of the
// three getters makes the clip texture and sets it as the global "_GUIClipTexture".
Kavra::Material* GetGUIClipMaterial();
Kavra::Material* GetGUIBlitMaterial();
Kavra::Material* GetGUITextMaterial();
// The clip texture (null before the first material getter).
Texture2D* GetGUIClipTexture();
// Forgets the materials, the clip texture and the property names (the GUI classes' clean-up).
void CleanupGUIStyleMaterials();

// The texture into the rect with the colour (each channel clamped to 0..1) and the border widths, through
// the clip material. A rect that is not finite draws nothing.
void DrawClippedTexture(const Rectf& rect, Texture* texture, const ColorRGBAf& color, int leftBorder,
                        int rightBorder, int topBorder, int bottomBorder);
// The style's text mesh at its offset in the text rect through every pass of the text material, coloured
// and textured with the style's current font; the device's view and world matrices are kept.
void DrawClippedText(const GUIStyle& style, const Rectf& textRect, CachedTextMesh& mesh,
                     const ColorRGBAf& color);

// Where a style puts an image and a text of these sizes in the content rect (the padded rect): the image
// rect, the text rect (each (0, 0, 0, 0) unless wider than 0) and the block's width and height.
struct GUIContentLayout
{
    Rectf imageRect;
    Rectf textRect;
    float width = 0.0f;
    float height = 0.0f;
};
GUIContentLayout LayOutGUIContent(const GUIStyle& style, const Rectf& contentRect, float textWidth,
                                  float textHeight, float imageWidth, float imageHeight);

// a becomes its overlap with b: x and y the larger of the two, width and height the overlap, never
// negative.
void IntersectRects(Rectf& a, const Rectf& b);
