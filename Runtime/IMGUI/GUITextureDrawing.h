#pragma once

// Screen-space drawing of a texture into a pixel rectangle, optionally as a bordered quad of nine slices
// whose borders keep their pixel size while the middle stretches. Every draw streams one chunk through the
// device's dynamic buffer and shares one material made from the built-in "Internal-GUITexture.shader"
// (texture times vertex colour, blended). The caller has set up a pixel projection (LoadPixelMatrix).
//
// Rectangles are (x, y, width, height) in pixels; corners are snapped to whole pixels as floor(v + 0.5). A
// rectangle with a coordinate or size that is not finite draws nothing. Main thread only.

#include <cstdint>

#include "Runtime/Foundation/Curves/ColorRGBA32.h"
#include "Runtime/Foundation/Math/Rectf.h"

class Shader;
class Texture;
namespace Kavra
{
class Material;
}
namespace Surfex
{
class PropertySheet;
}

// The shared GUI texture material, made on first use over the built-in shader (hide flags 13); a material
// without a shader while the built-in shader is missing.
Kavra::Material* GetGUITextureMaterial();
// The shader of the shared material (null before the first GetGUITextureMaterial or without the built-in).
Shader* GetGUITextureShader();
// Registers "_MainTex" (the GUITexture class's start-up).
void InitializeGUITextureDrawing();
// Forgets the shared material, its shader and the name (the GUITexture class's clean-up).
void CleanupGUITextureMaterial();

// "_MainTex" of the sheet becomes the texture with its scale: the texture's UV scale, times the share of the
// device image the data fills for a non-power-of-two 2D texture that the device stores padded (then bound
// to the texture's unscaled ID); offset (0, 0).
void ApplyGUITextureScale(Surfex::PropertySheet& sheet, Texture& texture);
// Drops a reference of a sheet (null: nothing); the last one destroys it.
void ReleasePropertySheet(Surfex::PropertySheet* sheet);

// The texture (null: the error "DrawGUITexture: texture is null") into the screen rect with the UVs of the
// source rect, the borders in pixels and the colour, through the material (null: the shared one). Any
// non-zero border draws the 16-vertex grid, else a quad; a texture without a size has no border terms.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int leftBorder,
                    int rightBorder, int topBorder, int bottomBorder, ColorRGBA32 color, Kavra::Material* material);
// The whole texture (source rect (0, 0, 1, 1)), with and without borders.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Kavra::Material* material);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, int leftBorder, int rightBorder, int topBorder,
                    int bottomBorder, ColorRGBA32 color, Kavra::Material* material);

// The GUITexture element's draw: always the 16-vertex grid, rows from the rect's y with v 0 … 1, every pass
// of the shared shader's active sub-shader applied with the element's own sheet.
void DrawGUITextureGrid(const Rectf& screenRect, const Texture& texture, int leftBorder, int rightBorder,
                        int topBorder, int bottomBorder, ColorRGBA32 color, const Surfex::PropertySheet* sheet);
