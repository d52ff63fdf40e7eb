// The font baker against FreeType itself, on DejaVu Sans.

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <cstdlib>

#include "Tools/UiFontBaker/UiFontBaker.h"

namespace uifontbakertest
{
namespace
{
// The tests need these fonts installed at these paths; without them the bakes fail and the
// assertions stop the tests.
const char* const kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The pointer points into font.glyphs, so it holds only until that font is baked again or changed.
const uifontbaker::BakedGlyph* Find(const uifontbaker::BakedFont& font, uint32_t codePoint)
{
    for (const uifontbaker::BakedGlyph& glyph : font.glyphs)
        if (glyph.codePoint == codePoint)
            return &glyph;
    return nullptr;
}

// Bakes at 24 pixels, then renders the same letter with FreeType directly and compares box size,
// total coverage, advance and baseline. Coverage is compared as a sum, so the test does not check
// individual pixels.
TEST(UiFontBaker, TheGlyphAMatchesFreeTypesOwnRendering)
{
    uifontbaker::BakedFont font;
    std::string error;
    ASSERT_TRUE(uifontbaker::BakeFont(kSans, 24, uifontbaker::DefaultCharacterSet(), font, error)) << error;
    const uifontbaker::BakedGlyph* a = Find(font, 'A');
    ASSERT_NE(a, nullptr);

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, kSans, 0, &face), 0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 24), 0);
    ASSERT_EQ(FT_Load_Char(face, 'A', FT_LOAD_RENDER), 0);
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    EXPECT_EQ(a->width, int(bitmap.width));
    EXPECT_EQ(a->height, int(bitmap.rows));
    double theirs = 0, ours = 0;
    // Rows are stepped by pitch, since FreeType may store more bytes per row than the width. The
    // sum is taken before the advance is queried, because the bitmap belongs to the face's glyph
    // slot, which a later load reuses.
    for (unsigned y = 0; y < bitmap.rows; ++y)
        for (unsigned x = 0; x < bitmap.width; ++x)
            theirs += bitmap.buffer[ptrdiff_t(y) * bitmap.pitch + ptrdiff_t(x)];
    for (int y = 0; y < a->height; ++y)
        for (int x = 0; x < a->width; ++x)
        {
            // Four bytes per texel, with coverage in the fourth. In a sheet 256 wide, the texel at
            // x 10, y 3 begins at (3 * 256 + 10) * 4 = 3112.
            const size_t texel = (size_t(a->y + y) * size_t(font.sheetWidth) + size_t(a->x + x)) * 4;
            EXPECT_EQ(font.sheet[texel], 255); // white
            ours += font.sheet[texel + 3];
        }
    FT_Fixed advance = 0;
    ASSERT_EQ(FT_Get_Advance(face, FT_Get_Char_Index(face, 'A'), FT_LOAD_DEFAULT, &advance), 0);
    // The advance is 16.16 fixed point, and adding half a pixel rounds it: 16.5 is 0x108000, which
    // becomes 0x110000 and gives 17.
    EXPECT_EQ(a->advance, int((advance + 0x8000) >> 16));
    // Without this, an empty rendering would make both sums and the tolerance zero, and the next
    // check would pass.
    EXPECT_GT(theirs, 0);
    EXPECT_NEAR(ours, theirs, theirs * 0.01);
    // The ascender is in 64ths of a pixel, so 32 is the half: 1440, or 22.5 pixels, gives 23.
    EXPECT_EQ(font.baseline, int((face->size->metrics.ascender + 32) >> 6));
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

TEST(UiFontBaker, GlyphsArePackedApartInsideTheSheetAndBakesRepeat)
{
    uifontbaker::BakedFont first, second;
    std::string error;
    ASSERT_TRUE(uifontbaker::BakeFont(kBold, 32, uifontbaker::DefaultCharacterSet(), first, error)) << error;
    ASSERT_TRUE(uifontbaker::BakeFont(kBold, 32, uifontbaker::DefaultCharacterSet(), second, error)) << error;
    EXPECT_EQ(first.sheet, second.sheet);
    ASSERT_EQ(first.glyphs.size(), second.glyphs.size());
    // Latin-1 and Latin Extended-A are all in DejaVu.
    EXPECT_EQ(first.glyphs.size(), uifontbaker::DefaultCharacterSet().size());
    for (size_t i = 0; i < first.glyphs.size(); ++i)
    {
        const uifontbaker::BakedGlyph& g = first.glyphs[i];
        EXPECT_EQ(g.x, second.glyphs[i].x);
        // The one-pixel margin holds at the sheet's edges too, here and in the two upper bounds
        // below.
        EXPECT_GE(g.x, 1);
        EXPECT_GE(g.y, 1);
        EXPECT_LE(g.x + g.width + 1, first.sheetWidth);
        EXPECT_LE(g.y + g.height + 1, first.sheetHeight);
        // A 1-pixel gap: no glyph's box, grown by one, overlaps another's.
        for (size_t j = i + 1; j < first.glyphs.size(); ++j)
        {
            const uifontbaker::BakedGlyph& h = first.glyphs[j];
            // Glyphs with an empty box, such as a space, cover no texels and so cannot overlap.
            if (g.width == 0 || h.width == 0 || g.height == 0 || h.height == 0)
                continue;
            // A gap along one axis is enough. A box at x 1 with width 10 needs its right neighbour
            // at 12 or later, leaving column 11 free.
            const bool apart = g.x + g.width + 1 <= h.x || h.x + h.width + 1 <= g.x || g.y + g.height + 1 <= h.y ||
                               h.y + h.height + 1 <= g.y;
            EXPECT_TRUE(apart) << g.codePoint << " and " << h.codePoint;
        }
    }
    // The solid texel is opaque.
    EXPECT_EQ(first.sheet[(size_t(first.solidY) * size_t(first.sheetWidth) + size_t(first.solidX)) * 4 + 3], 255);
}

TEST(UiFontBaker, BadFilesAndSizesAreRefused)
{
    uifontbaker::BakedFont font;
    std::string error;
    EXPECT_FALSE(uifontbaker::BakeFont("/nonexistent/font.ttf", 24, {'A'}, font, error));
    EXPECT_NE(error.find("does not open"), std::string::npos);
    EXPECT_FALSE(uifontbaker::BakeFont(kSans, 0, {'A'}, font, error));
    EXPECT_FALSE(uifontbaker::BakeFont(kSans, 100000, {'A'}, font, error));
    // A character the font lacks is left out.
    ASSERT_TRUE(uifontbaker::BakeFont(kSans, 12, {'A', 0x10FFFD}, font, error));
    // The missing character does not fail the bake. The same font object went through the refused
    // calls above, so the count also shows that nothing from them was kept.
    EXPECT_EQ(font.glyphs.size(), 1u);
}
} // namespace
} // namespace uifontbakertest
