/*
 * Turns one character of an open face into coverage pixels with their placement and advance. The
 * style matrix and size are set on the face, the glyph is loaded and rendered in the face's slot,
 * and a result that is not 8-bit grey is converted into one shared scratch bitmap. The output
 * points into the slot or the scratch bitmap and owns nothing. The scratch bitmap is made on first
 * need and must be released while the FreeType library still exists.
 */
#include "Runtime/Text/GlyphRaster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include <cmath>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Text/FontSystem.h"

namespace
{
FT_Bitmap s_Scratch;
bool s_HasScratch = false;
} // namespace

int32_t GetOutlineLoadFlags(int32_t renderingMode)
{
    switch (renderingMode)
    {
    case 0:
    case 3:
        return FT_LOAD_NO_HINTING;
    case 1:
        return FT_LOAD_DEFAULT;
    case 2:
        return FT_LOAD_TARGET_MONO;
    default:
        ErrorString("Unknown font rendering mode.");
        return FT_LOAD_NO_HINTING;
    }
}

void GetStyleImitationMatrix(int32_t style, int32_t faceStyleFlags, long matrix[4])
{
    // Only what the face lacks is imitated: style 3 on a face that is already bold gets the slant
    // alone. In 16.16, 0x14000 is 1.25 (a quarter wider) and 0x4000 is 0.25, so a point 20 pixels
    // above the baseline moves 5 pixels right.
    const bool imitateBold = (style & 1) != 0 && (faceStyleFlags & FT_STYLE_FLAG_BOLD) == 0;
    const bool imitateItalic = (style & 2) != 0 && (faceStyleFlags & FT_STYLE_FLAG_ITALIC) == 0;
    matrix[0] = imitateBold ? 0x14000 : 0x10000;
    matrix[1] = imitateItalic ? 0x4000 : 0;
    matrix[2] = 0;
    matrix[3] = 0x10000;
}

bool RasterizeGlyphOnFace(FT_FaceRec_* face, uint32_t character, float size, int32_t style,
                          int32_t renderingMode, float ascent, GlyphBitmap& out)
{
    // A size a font texture cannot hold (or not a number) is not rendered: FreeType would allocate its
    // bitmap whatever the size.
    if (face == nullptr || !(size > 0.0f) || size > float(kMaxGlyphBitmapSide))
        return false;
    long values[4];
    GetStyleImitationMatrix(style, int32_t(face->style_flags), values);
    FT_Matrix matrix = {values[0], values[1], values[2], values[3]};
    FT_Set_Transform(face, &matrix, nullptr);
    // The size is in 26.6 fixed point, and at 72 dpi a point is one pixel: 16.5 becomes 1056. The
    // zero width means "same as the height".
    FT_Set_Char_Size(face, 0, FT_F26Dot6(size * 64.0f), 72, 72);
    const FT_UInt glyph = FT_Get_Char_Index(face, character);
    if (glyph == 0)
        return false;
    const int32_t loadFlags = GetOutlineLoadFlags(renderingMode);
    if (FT_Load_Glyph(face, glyph, loadFlags) != 0)
        return false;
    FT_GlyphSlot slot = face->glyph;
    // A glyph loaded from an embedded bitmap is already pixels and needs no rendering.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, FT_Render_Mode((loadFlags >> 16) & 15)) != 0)
        return false;
    FT_Bitmap* bitmap = &slot->bitmap;
    if (bitmap->width > unsigned(kMaxGlyphBitmapSide) || bitmap->rows > unsigned(kMaxGlyphBitmapSide))
        return false;
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        if (!s_HasScratch)
        {
            FT_Bitmap_Init(&s_Scratch);
            s_HasScratch = true;
        }
        if (FT_Bitmap_Convert(GetFreeTypeLibrary(), bitmap, &s_Scratch, 4) != 0)
            return false;
        const int levels = s_Scratch.num_grays;
        // Converted pixels run from 0 to num_grays - 1 and are stretched to full coverage: with 2
        // levels the scale is 255, so 1 becomes 255.
        if (levels != 256 && levels > 1)
        {
            const double scale = 1.0 / double(levels - 1) * 255.0;
            const size_t bytes = size_t(s_Scratch.rows) * size_t(std::abs(s_Scratch.pitch));
            for (size_t i = 0; i < bytes; ++i)
                s_Scratch.buffer[i] = uint8_t(double(s_Scratch.buffer[i]) * scale);
        }
        bitmap = &s_Scratch;
    }
    out.width = bitmap->width;
    out.height = bitmap->rows;
    out.pitch = uint32_t(bitmap->pitch);
    out.vert.x = float(slot->bitmap_left);
    out.vert.y = float(slot->bitmap_top) - ascent;
    out.vert.width = float(bitmap->width);
    out.vert.height = -float(bitmap->rows);
    // Rounds 26.6 to the nearest whole pixel, halves up: 608 is 9.5 and gives 10. The slot's
    // metrics are not changed by the face's transform, so imitated bold does not widen the
    // advance.
    out.advance = float(std::floor(double(slot->metrics.horiAdvance) / 64.0 + 0.5));
    out.pixels = bitmap->rows * bitmap->width != 0 ? bitmap->buffer : nullptr;
    return true;
}

void ReleaseGlyphScratchBitmap()
{
    if (s_HasScratch)
    {
        FT_Bitmap_Done(GetFreeTypeLibrary(), &s_Scratch);
        s_HasScratch = false;
    }
}
