#pragma once

// The UI kit's font baker: a bitmap font (glyph sheet and glyph table) from a font file at a pixel size
// for a set of characters, rasterised with FreeType. The sheet is white with the coverage in alpha; the
// glyphs are packed in rows with 1-pixel gaps. One FreeType version gives the same bytes every time.

#include <cstdint>
#include <string>
#include <vector>

namespace uifontbaker
{
struct BakedGlyph
{
    uint32_t codePoint = 0;
    int32_t x = 0, y = 0, width = 0, height = 0; // on the sheet, pixels from its top left
    int32_t offsetX = 0, offsetY = 0;            // from the pen: x right, y down from the line's top
    int32_t advance = 0;
};

struct BakedKerning
{
    uint32_t first = 0, second = 0;
    int32_t amount = 0;
};

struct BakedFont
{
    int32_t size = 0;
    int32_t lineHeight = 0;
    int32_t baseline = 0;
    int32_t sheetWidth = 0, sheetHeight = 0;
    std::vector<uint8_t> sheet; // RGBA rows from the top
    int32_t solidX = -1, solidY = -1;
    std::vector<BakedGlyph> glyphs; // by code point
    std::vector<BakedKerning> kerning;
};

// Latin-1 and Latin Extended-A printable characters (U+0020-U+007E, U+00A0-U+017F).
std::vector<uint32_t> DefaultCharacterSet();

// Bakes the font; false with the reason in error when the file does not open as a font or the size is
// outside 1..512. Characters the font has no glyph for are left out.
bool BakeFont(const std::string& fontPath, int pixelSize, const std::vector<uint32_t>& characters, BakedFont& out,
              std::string& error);
} // namespace uifontbaker
