/*
 * Bakes a font file into one RGBA sheet with tables of glyph positions, advances and kerning.
 * BakeFont works in two passes because the sheet's size depends on all the glyphs: the first
 * renders each character through FreeType and keeps a copy of its coverage, the second places the
 * copies in rows and paints them. Kerning comes last, looked up for the characters that reached
 * the sheet while the face is still open. The checks that return false all run before any field is
 * filled, so a failed call leaves the output in its default state.
 */
#include "Tools/UiFontBaker/UiFontBaker.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>

namespace uifontbaker
{
namespace
{
// The library and the face, released on every path.
struct FaceHolder
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FaceHolder()
    {
        // The face goes before its library, because FT_Done_FreeType also destroys the faces the
        // library still owns. The null checks cover returns made before either was opened.
        if (face != nullptr)
            FT_Done_Face(face);
        if (library != nullptr)
            FT_Done_FreeType(library);
    }
};

// Holds the pixels until the sheet's size is known, since FreeType reuses the glyph slot on the
// next load.
struct Rendered
{
    BakedGlyph glyph;
    std::vector<uint8_t> coverage; // width x height, rows from the top
};

int32_t NextPowerOfTwo(int32_t value)
{
    // Doubles from 1, so 100 gives 128, 128 stays 128 and 0 gives 1; doubling stops at 16384.
    int32_t power = 1;
    while (power < value && power < (1 << 14))
        power <<= 1;
    return power;
}

int32_t Round26Dot6(FT_Pos value)
{
    // Adding 32, half of 64, rounds to the nearest pixel with halves going up: 100 (1.5625) gives
    // 2 and -100 gives -2.
    return int32_t((value + 32) >> 6);
}

// A solid 3 x 3 block at the sheet's top left: underline and strike quads sample its centre.
constexpr int32_t kSolidSize = 3;
} // namespace

std::vector<uint32_t> DefaultCharacterSet()
{
    std::vector<uint32_t> set;
    for (uint32_t c = 0x20; c <= 0x7E; ++c)
        set.push_back(c);
    // The gap from 0x7F to 0x9F holds control codes, which have nothing to draw.
    for (uint32_t c = 0xA0; c <= 0x17F; ++c)
        set.push_back(c);
    return set;
}

bool BakeFont(const std::string& fontPath, int pixelSize, const std::vector<uint32_t>& characters, BakedFont& out,
              std::string& error)
{
    out = BakedFont();
    if (pixelSize < 1 || pixelSize > 512)
    {
        error = "the pixel size is outside 1..512";
        return false;
    }
    FaceHolder holder;
    if (FT_Init_FreeType(&holder.library) != 0)
    {
        error = "FreeType did not start";
        return false;
    }
    if (FT_New_Face(holder.library, fontPath.c_str(), 0, &holder.face) != 0)
    {
        error = "\"" + fontPath + "\" does not open as a font";
        return false;
    }
    FT_Face face = holder.face;
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) != 0)
    {
        error = "the font has no size " + std::to_string(pixelSize);
        return false;
    }
    out.size = pixelSize;
    out.baseline = Round26Dot6(face->size->metrics.ascender);
    out.lineHeight = std::max(1, Round26Dot6(face->size->metrics.height));

    // Sorting and removing duplicates gives each character one glyph and puts the glyph table in
    // code point order, whatever order the caller used.
    std::vector<uint32_t> wanted = characters;
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    std::vector<Rendered> rendered;
    for (uint32_t c : wanted)
    {
        const FT_UInt index = FT_Get_Char_Index(face, c);
        // Index 0 is the font's missing-glyph box, so the character is dropped instead of being
        // baked as that box.
        if (index == 0)
            continue;
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        // The width test lets blank glyphs such as the space through, as they have no pixels to
        // misread but still need their advance.
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.width > 0)
            continue;
        Rendered r;
        r.glyph.codePoint = c;
        const bool empty = bitmap.buffer == nullptr || bitmap.width == 0 || bitmap.rows == 0;
        r.glyph.width = empty ? 0 : int32_t(bitmap.width);
        r.glyph.height = empty ? 0 : int32_t(bitmap.rows);
        r.glyph.offsetX = slot->bitmap_left;
        // Turns FreeType's upward distance from the baseline into a downward one from the line's
        // top: baseline 15 and bitmap_top 12 give 3.
        r.glyph.offsetY = out.baseline - slot->bitmap_top;
        r.coverage.resize(size_t(r.glyph.width) * size_t(r.glyph.height));
        // Rows in the bitmap are pitch bytes apart, which may exceed the width; the copy is packed
        // tightly.
        for (int32_t y = 0; y < r.glyph.height; ++y)
            for (int32_t x = 0; x < r.glyph.width; ++x)
                r.coverage[size_t(y) * size_t(r.glyph.width) + size_t(x)] =
                    bitmap.buffer[ptrdiff_t(y) * bitmap.pitch + x];
        // The advance last: asking for it may load the glyph into the slot again.
        FT_Fixed advance = 0;
        // This advance is in 16.16 units, not 26.6, so half a pixel is 0x8000: 0x8C000 (8.75)
        // becomes 9. If the call fails, the advance stays 0.
        if (FT_Get_Advance(face, index, FT_LOAD_DEFAULT, &advance) == 0)
            r.glyph.advance = int32_t((advance + 0x8000) >> 16);
        rendered.push_back(std::move(r));
    }

    // Rows of glyphs with 1-pixel gaps round each, on a square-ish power-of-two sheet.
    int64_t area = int64_t(kSolidSize + 1) * (kSolidSize + 1);
    int32_t widest = kSolidSize + 2;
    for (const Rendered& r : rendered)
    {
        area += int64_t(r.glyph.width + 1) * (r.glyph.height + 1);
        widest = std::max(widest, r.glyph.width + 2);
    }
    // The 1.2 leaves slack for space lost at row ends and above short glyphs: an area of 10000
    // gives 110, then 128. The second term makes sure the widest glyph fits a row with its gaps.
    const int32_t sheetWidth = std::max(NextPowerOfTwo(int32_t(std::ceil(std::sqrt(double(area) * 1.2)))),
                                        NextPowerOfTwo(widest));
    // The first row starts right of the solid block, at x = 5, and its height starts at the
    // block's so that the next row clears it.
    int32_t penX = 1 + kSolidSize + 1, penY = 1, rowHeight = kSolidSize;
    for (Rendered& r : rendered)
    {
        // The extra 1 keeps the gap at the right edge: at penX 120 on a 128 sheet, a width of 7
        // fits and 8 wraps.
        if (penX + r.glyph.width + 1 > sheetWidth)
        {
            penX = 1;
            penY += rowHeight + 1;
            rowHeight = 0;
        }
        r.glyph.x = penX;
        r.glyph.y = penY;
        penX += r.glyph.width + 1;
        rowHeight = std::max(rowHeight, r.glyph.height);
    }
    out.sheetWidth = sheetWidth;
    out.sheetHeight = NextPowerOfTwo(penY + rowHeight + 1);
    out.sheet.assign(size_t(out.sheetWidth) * size_t(out.sheetHeight) * 4, 0);
    auto put = [&](int32_t x, int32_t y, uint8_t alpha)
    {
        uint8_t* texel = &out.sheet[(size_t(y) * size_t(out.sheetWidth) + size_t(x)) * 4];
        texel[0] = texel[1] = texel[2] = 255;
        texel[3] = alpha;
    };
    // Empty texels are white too, so filtering at a glyph's edge blends only alpha and brings in
    // no dark fringe.
    for (int32_t y = 0; y < out.sheetHeight; ++y)
        for (int32_t x = 0; x < out.sheetWidth; ++x)
            put(x, y, 0);
    for (int32_t y = 0; y < kSolidSize; ++y)
        for (int32_t x = 0; x < kSolidSize; ++x)
            put(1 + x, 1 + y, 255);
    // This gives texel (2, 2), whose eight neighbours are also opaque, so a filtered sample there
    // stays solid.
    out.solidX = 1 + kSolidSize / 2;
    out.solidY = 1 + kSolidSize / 2;
    for (const Rendered& r : rendered)
    {
        for (int32_t y = 0; y < r.glyph.height; ++y)
            for (int32_t x = 0; x < r.glyph.width; ++x)
                put(r.glyph.x + x, r.glyph.y + y, r.coverage[size_t(y) * size_t(r.glyph.width) + size_t(x)]);
        out.glyphs.push_back(r.glyph);
    }

    // Tries each ordered pair, so the work grows with the square of the glyph count. Pairs that
    // round to 0 pixels are left out, and a missing entry therefore means no adjustment.
    if (FT_HAS_KERNING(face))
        for (const BakedGlyph& first : out.glyphs)
            for (const BakedGlyph& second : out.glyphs)
            {
                FT_Vector kerning{0, 0};
                if (FT_Get_Kerning(face, FT_Get_Char_Index(face, first.codePoint),
                                   FT_Get_Char_Index(face, second.codePoint), FT_KERNING_DEFAULT, &kerning) == 0 &&
                    Round26Dot6(kerning.x) != 0)
                    out.kerning.push_back({first.codePoint, second.codePoint, Round26Dot6(kerning.x)});
            }
    return true;
}
} // namespace uifontbaker
