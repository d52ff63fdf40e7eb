// Rasterising on a real DejaVu face beside raw FreeType calls made by hand: identical bitmaps, bearings
// and advances; the style imitation; 1-bit output as 0 and 255; the load flags of each rendering mode;
// sizes that are not rendered.

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Text/FontSystem.h"
#include "Runtime/Text/GlyphRaster.h"

namespace
{
// Each test rasterises glyphs of an installed DejaVu face through RasterizeGlyphOnFace and checks
// the GlyphBitmap it fills. The fixture keeps two FreeType libraries: the font system's, whose
// face goes to the function under test, and a second one whose face the comparison test drives by
// hand, so that the size, transform and glyph slot of one side cannot disturb the other.
// InitFontSystem has to run before the first face opens, and faces close before the library that
// made them. Rows strips the padding so that bitmaps of different pitch compare as plain vectors.
const char* const kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

class GlyphRaster : public ::testing::Test
{
protected:
    // A failed ASSERT leaves SetUp at once; GoogleTest then skips the test body but still calls
    // TearDown, which may find only some of the handles filled.
    void SetUp() override
    {
        InitFontSystem();
        ASSERT_NE(GetFreeTypeLibrary(), nullptr);
        ASSERT_EQ(FT_New_Face(GetFreeTypeLibrary(), kRegular, 0, &face), 0) << "fonts-dejavu-core is needed";
        ASSERT_EQ(FT_Init_FreeType(&raw), 0);
        ASSERT_EQ(FT_New_Face(raw, kRegular, 0, &rawFace), 0);
    }
    void TearDown() override
    {
        if (face != nullptr)
            FT_Done_Face(face);
        // FT_Done_FreeType also destroys the faces its library still holds, so rawFace has to be
        // released before raw and not after.
        if (rawFace != nullptr)
            FT_Done_Face(rawFace);
        if (raw != nullptr)
            FT_Done_FreeType(raw);
        CleanupFontSystem();
    }
    FT_Face face = nullptr;
    FT_Library raw = nullptr;
    FT_Face rawFace = nullptr;
};

// The rows of a rasterised glyph, without the row padding.
std::vector<uint8_t> Rows(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t pitch)
{
    std::vector<uint8_t> rows;
    // With width 5 and pitch 8, row 2 starts at byte 16 and bytes 16 to 20 are copied. Null
    // pixels, as a space has, give an empty vector.
    for (uint32_t y = 0; pixels != nullptr && y < height; ++y)
        rows.insert(rows.end(), pixels + size_t(y) * pitch, pixels + size_t(y) * pitch + width);
    return rows;
}

TEST_F(GlyphRaster, TheSameBitmapsBearingsAndAdvancesAsRawFreeType)
{
    // Each mode is paired with the load flags the raw side must use to get the same pixels. Mode 2
    // is left out because its output is 1-bit and the raw side renders 8-bit coverage.
    const struct
    {
        int mode;
        FT_Int32 flags;
    } kModes[] = {{0, FT_LOAD_NO_HINTING}, {1, FT_LOAD_DEFAULT}, {3, FT_LOAD_NO_HINTING}};
    int compared = 0;
    for (const auto& mode : kModes)
        for (float size : {8.0f, 16.0f, 48.0f})
            for (uint32_t c = 0x21; c < 0x21 + 200; ++c)
            {
                GlyphBitmap mine;
                const bool made = RasterizeGlyphOnFace(face, c, size, 0, mode.mode, 12.0f, mine);
                FT_Set_Transform(rawFace, nullptr, nullptr);
                // FreeType takes sizes in 1/64 points: 16 becomes 1024, and at 72 dpi one point is
                // one pixel.
                FT_Set_Char_Size(rawFace, 0, FT_F26Dot6(size * 64.0f), 72, 72);
                const FT_UInt index = FT_Get_Char_Index(rawFace, c);
                // Index 0 is FreeType's missing glyph, so the rasteriser must fail for exactly the
                // characters the face's character map lacks.
                ASSERT_EQ(made, index != 0) << c;
                if (index == 0)
                    continue;
                ASSERT_EQ(FT_Load_Glyph(rawFace, index, mode.flags), 0);
                ASSERT_EQ(FT_Render_Glyph(rawFace->glyph, FT_RENDER_MODE_NORMAL), 0);
                const FT_Bitmap& bitmap = rawFace->glyph->bitmap;
                ASSERT_EQ(mine.width, bitmap.width) << c << " " << size;
                ASSERT_EQ(mine.height, bitmap.rows) << c << " " << size;
                EXPECT_EQ(mine.vert.x, float(rawFace->glyph->bitmap_left));
                // bitmap_top counts up from the baseline and the 12 passed in is taken off: a top
                // of 11 gives -1.
                EXPECT_EQ(mine.vert.y, float(rawFace->glyph->bitmap_top) - 12.0f);
                // The height is negative because the rectangle runs down from its top edge.
                EXPECT_EQ(mine.vert.height, -float(bitmap.rows));
                // The advance is in 1/64 pixels and rounds to a whole pixel, halves upwards: 608 /
                // 64 = 9.5 becomes 10.
                EXPECT_EQ(mine.advance, std::floor(rawFace->glyph->metrics.horiAdvance / 64.0 + 0.5));
                ASSERT_EQ(Rows(mine.pixels, mine.width, mine.height, mine.pitch),
                          Rows(bitmap.buffer, bitmap.width, bitmap.rows, uint32_t(bitmap.pitch)))
                    << c << " " << size << " " << mode.mode;
                ++compared;
            }
    // Three modes, three sizes and 200 characters give at most 1800 comparisons. The bound keeps
    // the loop from passing by skipping nearly everything as missing.
    EXPECT_GT(compared, 1500);
}

TEST_F(GlyphRaster, OneBitOutputIsZeroOrFullCoverage)
{
    for (uint32_t c : {uint32_t('A'), uint32_t('g'), uint32_t(0xE9)})
    {
        GlyphBitmap mono;
        ASSERT_TRUE(RasterizeGlyphOnFace(face, c, 16.0f, 0, 2, 0.0f, mono));
        const std::vector<uint8_t> rows = Rows(mono.pixels, mono.width, mono.height, mono.pitch);
        ASSERT_FALSE(rows.empty());
        bool both[2] = {false, false};
        for (uint8_t value : rows)
        {
            ASSERT_TRUE(value == 0 || value == 255) << int(value);
            both[value == 255] = true;
        }
        // Both values must occur, since an all-empty or all-solid bitmap would also pass the check
        // in the loop.
        EXPECT_TRUE(both[0] && both[1]);
        EXPECT_EQ(mono.pitch % 4, 0u);
    }
}

TEST_F(GlyphRaster, MissingBoldAndItalicAreImitatedWithTheRegularAdvance)
{
    GlyphBitmap regular;
    GlyphBitmap bold;
    GlyphBitmap italic;
    ASSERT_TRUE(RasterizeGlyphOnFace(face, 'H', 48.0f, 0, 0, 0.0f, regular));
    ASSERT_TRUE(RasterizeGlyphOnFace(face, 'H', 48.0f, 1, 0, 0.0f, bold));
    // The imitation stretches x by a quarter: a glyph 30 pixels wide should come out near 37.5.
    // The tolerance of 2 allows for box edges falling on whole pixels.
    EXPECT_NEAR(double(bold.width), 1.25 * double(regular.width), 2.0);
    EXPECT_EQ(bold.advance, regular.advance);
    EXPECT_EQ(bold.height, regular.height);
    ASSERT_TRUE(RasterizeGlyphOnFace(face, 'l', 48.0f, 2, 0, 0.0f, italic));
    GlyphBitmap upright;
    ASSERT_TRUE(RasterizeGlyphOnFace(face, 'l', 48.0f, 0, 0, 0.0f, upright));
    // The slant moves x by a quarter of the height, so a stroke 36 pixels tall leans about 9
    // pixels, well past the 5 asked for.
    EXPECT_GT(italic.width, upright.width + 5);
    EXPECT_EQ(italic.advance, upright.advance);
    // A face that is bold already is not widened.
    long matrix[4];
    // The entries are 16.16 fixed point: 0x10000 is 1.0, so no widening, and 0x4000 is 0.25, the
    // slant still needed because the face is bold but not italic.
    GetStyleImitationMatrix(3, FT_STYLE_FLAG_BOLD, matrix);
    EXPECT_EQ(matrix[0], 0x10000);
    EXPECT_EQ(matrix[1], 0x4000);
    GetStyleImitationMatrix(3, FT_STYLE_FLAG_BOLD | FT_STYLE_FLAG_ITALIC, matrix);
    EXPECT_EQ(matrix[1], 0);
    FT_Face boldFace = nullptr;
    ASSERT_EQ(FT_New_Face(GetFreeTypeLibrary(), kBold, 0, &boldFace), 0);
    GlyphBitmap real;
    ASSERT_TRUE(RasterizeGlyphOnFace(boldFace, 'H', 48.0f, 1, 0, 0.0f, real));
    // If the stretch were applied on top of the real bold, this glyph would grow by another
    // quarter.
    EXPECT_LT(real.width, bold.width);
    FT_Done_Face(boldFace);
}

TEST_F(GlyphRaster, EmptyGlyphsMissingCharactersAndSizesThatAreNotRendered)
{
    GlyphBitmap space;
    ASSERT_TRUE(RasterizeGlyphOnFace(face, ' ', 16.0f, 0, 0, 0.0f, space));
    EXPECT_EQ(space.pixels, nullptr);
    EXPECT_GT(space.advance, 0.0f);
    GlyphBitmap untouched;
    // The 77 is a marker: it must survive every failing call below, which shows that a failure
    // leaves the output alone.
    untouched.width = 77;
    // A private-use character DejaVu lacks, and sizes: huge (a rich-text size tag), NaN, 0, negative.
    EXPECT_FALSE(RasterizeGlyphOnFace(face, 0xF8FF, 16.0f, 0, 0, 0.0f, untouched));
    for (float size : {99999999.0f, 4097.0f, std::nanf(""), 0.0f, -16.0f})
        EXPECT_FALSE(RasterizeGlyphOnFace(face, 'A', size, 0, 0, 0.0f, untouched)) << size;
    EXPECT_EQ(untouched.width, 77u);
    EXPECT_FALSE(RasterizeGlyphOnFace(nullptr, 'A', 16.0f, 0, 0, 0.0f, untouched));
}

TEST_F(GlyphRaster, TheLoadFlagsOfEachRenderingMode)
{
    const struct
    {
        int mode;
        int32_t flags;
        bool error;
    } kCases[] = {{0, 2, false}, {1, 0, false}, {2, 0x20000, false}, {3, 2, false}, {7, 2, true}, {-1, 2, true}};
    for (const auto& c : kCases)
    {
        // A new capture for each case keeps an error logged by one mode from counting for the
        // next.
        ScopedLogCapture log;
        EXPECT_EQ(GetOutlineLoadFlags(c.mode), c.flags) << c.mode;
        EXPECT_EQ(log.All().find("Unknown font rendering mode.") != std::string::npos, c.error) << c.mode;
    }
    // Mode 2's render mode (bits 16 to 19) is 1-bit.
    EXPECT_EQ((GetOutlineLoadFlags(2) >> 16) & 15, int32_t(FT_RENDER_MODE_MONO));
    // An unknown mode renders without hinting, as mode 0 does.
    ScopedLogCapture log;
    GlyphBitmap unknown;
    GlyphBitmap plain;
    ASSERT_TRUE(RasterizeGlyphOnFace(face, 'k', 16.0f, 0, 7, 0.0f, unknown));
    // The rows are copied out before the second call, so the comparison does not depend on the
    // first bitmap's pixels outliving it.
    const std::vector<uint8_t> unknownRows = Rows(unknown.pixels, unknown.width, unknown.height, unknown.pitch);
    ASSERT_TRUE(RasterizeGlyphOnFace(face, 'k', 16.0f, 0, 0, 0.0f, plain));
    EXPECT_EQ(unknownRows, Rows(plain.pixels, plain.width, plain.height, plain.pitch));
}
} // namespace
