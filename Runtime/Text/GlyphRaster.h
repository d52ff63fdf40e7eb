#pragma once

// Rasterising one character of an outline face into an 8-bit coverage bitmap, with its quad rectangle
// and advance: the part of a dynamic font's glyph rendering that follows the choice of the face. Faces
// lacking a requested bold or italic are given them by an affine transform of the outline. Main thread
// only (the conversion bitmap is process-wide, freed by CleanupFontSystem).

#include <cstdint>

#include "Runtime/Foundation/Math/Rectf.h"

struct FT_FaceRec_;

// FreeType load flags for a font's rendering mode: 0 and 3 no hinting (2), 1 default hinting (0), 2
// hinted for 1-bit output (0x20000); any other mode logs "Unknown font rendering mode." and gives 2. The
// render mode is bits 16 to 19.
int32_t GetOutlineLoadFlags(int32_t renderingMode);

// The largest glyph bitmap side a font texture can hold [pixels]; larger requests are not rendered.
constexpr int kMaxGlyphBitmapSide = 4096;

struct GlyphBitmap
{
    const uint8_t* pixels = nullptr; // valid until the next rasterising; null for an empty glyph
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t pitch = 0;
    Rectf vert;          // x left bearing, y top bearing - ascent, width, -rows
    float advance = 0.0f; // whole pixels
};

// Sets the face's transform and size (size pixels, 72 dpi), loads and renders the character. False, with
// out untouched, when the face lacks the character, the glyph cannot be loaded or rendered, or the size is
// not a number above 0 that fits a font texture. True with out filled otherwise (pixels null for an empty
// glyph such as a space). style: bit 0 bold, bit 1 italic.
bool RasterizeGlyphOnFace(FT_FaceRec_* face, uint32_t character, float size, int32_t style,
                          int32_t renderingMode, float ascent, GlyphBitmap& out);
// The style imitation matrix (16.16: xx, xy, yx, yy) for a requested style on a face with those FreeType
// style flags.
void GetStyleImitationMatrix(int32_t style, int32_t faceStyleFlags, long matrix[4]);
// Frees the conversion bitmap (CleanupFontSystem calls it).
void ReleaseGlyphScratchBitmap();
