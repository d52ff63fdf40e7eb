// Text layout on a bitmap font of exact metrics and on the DejaVu dynamic font: quads, cursors, advances,
// lines and bounds in the three alignments, tabs, wrapping, kerning, the length cut, tags and images,
// pixel snapping, the baseline offset of a line with a larger size, and bad settings.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/Tests/TextTestSupport.h"
#include "Runtime/Text/TextLayout.h"

namespace
{
// Turns a text and a set of named settings into a finished layout, then compares its quads,
// cursors, lines and bounds with numbers worked out by hand. A test changes the few settings it is
// about and calls Lay, which builds a TextLayout over the result's own vertex array, runs Prepare
// and then Layout, and keeps both answers. The accessors of LaidOut read that array and the layout
// by character index, so the characters of a tag count too. Values on the bitmap font can be
// compared exactly because its advances are whole pixels; on the dynamic font the tests lean on
// relations between measured values.
struct LayoutSettings
{
    // 0 takes the font's own size: a font of size 13 at scale 1.3 is laid out at 17 pixels without
    // a size set here.
    int32_t size = 0;
    // 0 turns wrapping off: 16382 characters of 6 pixels each stay on one line with it.
    float maxWidth = 0.0f;
    // Room for 833 lines of the bitmap font's 12 pixels, so the height limit matters only where a
    // test lowers it.
    float maxHeight = 10000.0f;
    bool richText = false;
    int32_t style = 0;
    float sizeScale = 1.0f;
    float lineSpacing = 1.0f;
    float scale = 1.0f;
    // 0 starts the lines at x = 0, 1 centres them on it and 2 ends them there.
    int32_t alignment = 0;
    // Counted in advances of the space, which is 4 pixels on the bitmap font: 4 puts a tab stop at
    // every 16 pixels.
    int32_t tabSize = 4;
    bool pixelCorrect = false;
    // Lets the layout go on below maxHeight; Layout still returns false for a text that is too
    // high.
    bool allowOverflow = false;
};

// One finished layout together with the vertices it wrote. The unique_ptr makes it movable but not
// copyable. An index runs from 0 to the character count inclusive when the layout was completed,
// since a closing quad and a closing cursor follow the last character.
struct LaidOut
{
    // Declared before the layout, so it is destroyed after the layout that was given it to write
    // to.
    DynamicArray<UIVertex> vertices;
    std::unique_ptr<TextLayout> layout;
    bool prepared = false;
    bool fits = false;

    // Left x and top y of character i's quad.
    float Left(int i) const { return vertices[size_t(i) * 4].position.x; }
    // A quad's vertices go round from the upper left: 0 upper left, 1 upper right, 2 lower right,
    // 3 lower left. Layout y grows downwards, so Bottom is the larger of the two heights.
    float Right(int i) const { return vertices[size_t(i) * 4 + 1].position.x; }
    float Top(int i) const { return vertices[size_t(i) * 4].position.y; }
    float Bottom(int i) const { return vertices[size_t(i) * 4 + 2].position.y; }
    Vector2f Cursor(int i) const { return layout->GetCursorPositions()[size_t(i)]; }
    std::vector<int32_t> LineStarts() const
    {
        // Copied into a standard vector so that a test can compare the whole list with a literal
        // one.
        return std::vector<int32_t>(layout->GetLineStarts().begin(), layout->GetLineStarts().end());
    }
    std::vector<float> LineHeights() const
    {
        return std::vector<float>(layout->GetLineHeights().begin(), layout->GetLineHeights().end());
    }
    // Every index refers to a written vertex.
    void ExpectIndicesInside() const
    {
        // Walks the index list of each material slot, used or not; an empty list passes. A failed
        // ASSERT leaves only this helper, so the calling test carries on after it.
        for (int m = 0; m < kMaxTextMaterials; ++m)
            for (uint16_t index : layout->GetIndices(m))
                ASSERT_LT(size_t(index), layout->GetVertexCount());
        // The array may be longer than what was written, so the indices are held against the
        // layout's own count and that count against the array.
        ASSERT_LE(layout->GetVertexCount(), vertices.size());
    }
};

// Runs the two steps in the order the layout needs and keeps their answers apart, so a test can
// tell a failed preparation from a text that does not fit.
LaidOut Lay(Font& font, const UTF16String& text, const LayoutSettings& s = LayoutSettings())
{
    LaidOut out;
    out.layout = std::make_unique<TextLayout>(text, font, ColorRGBA32(255, 255, 255, 255), s.size,
                                              Vector2f(s.maxWidth, s.maxHeight), s.richText, s.style, s.sizeScale,
                                              s.lineSpacing, s.scale, s.alignment, s.tabSize, s.pixelCorrect,
                                              s.allowOverflow, out.vertices);
    out.prepared = out.layout->Prepare();
    // Runs even when Prepare returned false: the NaN height case relies on this to look at the
    // lines of a layout that could not be prepared.
    out.fits = out.layout->Layout();
    return out;
}

LaidOut Lay(Font& font, const std::string& ascii, const LayoutSettings& s = LayoutSettings())
{
    return Lay(font, texttest::Text(ascii), s);
}

// Exact comparison, field by field. A NaN in either rectangle makes it false, so a bounds check
// with it also rules out NaN.
bool SameRect(const Rectf& a, const Rectf& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

class TextLayoutTest : public texttest::TextFixture
{
};
} // namespace

TEST_F(TextLayoutTest, ShortTextsInTheThreeAlignments)
{
    Font* font = NewBitmapFont();
    // "ab" is 2 × 6 = 12 wide, so the line starts at 0, at -12 / 2 = -6 and at -12.
    const float lefts[3] = {0.0f, -6.0f, -12.0f};
    for (int alignment = 0; alignment < 3; ++alignment)
    {
        SCOPED_TRACE(alignment);
        LayoutSettings settings;
        settings.alignment = alignment;
        const LaidOut out = Lay(*font, "ab", settings);
        EXPECT_TRUE(out.prepared);
        EXPECT_TRUE(out.fits);
        ASSERT_EQ(out.layout->GetCharacterCount(), 2);
        // Three quads of 4 vertices: the two letters and the closing one, which has no indices
        // below.
        EXPECT_EQ(out.layout->GetVertexCount(), 12u);
        const float dx = lefts[alignment];
        EXPECT_EQ(out.Left(0), dx + 0.0f);
        EXPECT_EQ(out.Right(0), dx + 5.0f);
        // The font's quad runs from -1 to -9 with y upwards; turned over, it covers 1 to 9 below
        // the top of the line.
        EXPECT_EQ(out.Top(0), 1.0f);
        EXPECT_EQ(out.Bottom(0), 9.0f);
        EXPECT_EQ(out.Left(1), dx + 6.0f);
        EXPECT_EQ(out.Cursor(0).x, dx + 0.0f);
        EXPECT_EQ(out.Cursor(1).x, dx + 6.0f);
        EXPECT_EQ(out.Cursor(2).x, dx + 12.0f);
        EXPECT_EQ(out.layout->GetAdvances()[0], 6.0f);
        EXPECT_EQ(out.layout->GetAdvances()[2], 0.0f);
        EXPECT_EQ(out.LineStarts(), std::vector<int32_t>{0});
        EXPECT_EQ(out.LineHeights(), std::vector<float>{12.0f});
        EXPECT_EQ(out.layout->GetTextWidth(), 12.0f);
        EXPECT_TRUE(SameRect(out.layout->GetBounds(), Rectf{dx, 0.0f, 12.0f, 12.0f}));
        // Colour and UV corners: the first vertex takes (u, v + h), the third (u + w, v).
        const UIVertex* v = &out.vertices[0];
        // 97 is the code of 'a', and the test font places its glyphs at code / 128.
        EXPECT_EQ(v[0].uv0.x, 97.0f / 128.0f);
        EXPECT_EQ(v[0].uv0.y, 0.5f - 1.0f / 32.0f);
        EXPECT_EQ(v[2].uv0.x, 97.0f / 128.0f + 1.0f / 64.0f);
        EXPECT_EQ(v[2].uv0.y, 0.5f);
        EXPECT_EQ(v[3].color.a, 255);
        const std::vector<uint16_t> indices(out.layout->GetIndices(0).begin(), out.layout->GetIndices(0).end());
        EXPECT_EQ(indices, (std::vector<uint16_t>{1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4}));
    }
    // Another alignment has no bounds width.
    LayoutSettings odd;
    odd.alignment = 5;
    EXPECT_TRUE(SameRect(Lay(*font, "ab", odd).layout->GetBounds(), Rectf{0.0f, 0.0f, 0.0f, 12.0f}));
}

TEST_F(TextLayoutTest, AnEmptyTextIsOneZeroSizedQuadOnOneLine)
{
    Font* font = NewBitmapFont();
    const LaidOut out = Lay(*font, "");
    EXPECT_TRUE(out.fits);
    EXPECT_EQ(out.layout->GetCharacterCount(), 0);
    // Only the closing quad is left; it has vertices but draws nothing.
    EXPECT_EQ(out.layout->GetVertexCount(), 4u);
    EXPECT_EQ(out.layout->GetIndices(0).size(), 0u);
    EXPECT_EQ(out.LineStarts(), std::vector<int32_t>{0});
    EXPECT_TRUE(SameRect(out.layout->GetBounds(), Rectf{0.0f, 0.0f, 0.0f, 12.0f}));
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(out.vertices[size_t(k)].position.x, 0.0f);
}

TEST_F(TextLayoutTest, TabsStopAtMultiplesOfTheTabWidth)
{
    Font* font = NewBitmapFont();
    struct Case
    {
        int32_t tabSize;
        float bLeft;
    };
    // The space advances 4: tab size 4 is 16 pixels; 0 and below leave the pen where it is.
    const Case cases[] = {{4, 16.0f}, {1, 8.0f}, {0, 6.0f}, {-4, 6.0f}};
    // 'a' ends at 6, and the tab goes on to the next stop: with tab size 4 that is 16, with tab
    // size 1 the stops are 4 pixels apart and the next is 8.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tabSize);
        LayoutSettings settings;
        settings.tabSize = c.tabSize;
        const LaidOut out = Lay(*font, "a\tb", settings);
        EXPECT_TRUE(out.fits);
        EXPECT_EQ(out.Left(2), c.bLeft);
        EXPECT_EQ(out.Cursor(2).x, c.bLeft);
        // The move to the stop is not reported as an advance, so adding up advances does not give
        // the pen position after a tab.
        EXPECT_EQ(out.layout->GetAdvances()[1], 0.0f);
        EXPECT_EQ(out.layout->GetTextWidth(), c.bLeft + 6.0f);
    }
    // A tab past the maximum width ends the line.
    LayoutSettings narrow;
    narrow.maxWidth = 10.0f;
    const LaidOut out = Lay(*font, "a\tb", narrow);
    // The stop at 16 lies past the width of 10, so 'b', character 2, opens the second line at x =
    // 0, 12 + 1 = 13 down.
    EXPECT_EQ(out.LineStarts(), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(out.Left(2), 0.0f);
    EXPECT_EQ(out.Top(2), 13.0f);
}

TEST_F(TextLayoutTest, WrappingBreaksWordsLinesAndSpaces)
{
    Font* font = NewBitmapFont();
    LayoutSettings settings;
    settings.maxWidth = 20.0f;
    // A word longer than the width breaks before the character that crosses it.
    LaidOut out = Lay(*font, "abcdefgh", settings);
    // Three letters take 18 of the 20 pixels and a fourth would reach 24, so a line starts at
    // every third character.
    EXPECT_EQ(out.LineStarts(), (std::vector<int32_t>{0, 3, 6}));
    EXPECT_EQ(out.LineHeights(), (std::vector<float>{12.0f, 12.0f, 12.0f}));
    EXPECT_EQ(out.Left(3), 0.0f);
    EXPECT_EQ(out.Top(3), 13.0f);
    EXPECT_EQ(out.Cursor(3).x, 0.0f);
    EXPECT_EQ(out.Cursor(3).y, 12.0f);
    EXPECT_EQ(out.Left(7), 6.0f);
    EXPECT_EQ(out.Top(7), 25.0f);
    EXPECT_EQ(out.layout->GetTextWidth(), 18.0f);
    EXPECT_EQ(out.layout->GetPenY(), 36.0f);
    out.ExpectIndicesInside();

    // A first character wider than the line ends an empty line and starts the next.
    LayoutSettings tiny;
    tiny.maxWidth = 5.0f;
    out = Lay(*font, "W", tiny);
    // 'W' advances 9 in a width of 5. Both lines start at character 0, so line starts may repeat
    // and a line may hold no character.
    EXPECT_EQ(out.LineStarts(), (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(out.Left(0), 0.0f);
    EXPECT_EQ(out.Top(0), 13.0f);

    // Spaces at the break count neither in the line they end nor in the next one.
    LayoutSettings right = settings;
    right.alignment = 2;
    out = Lay(*font, "ab cd", right);
    // "ab " takes 16 and 'c' would reach 22, so the break falls after the space and 'c', character
    // 3, opens the next line.
    EXPECT_EQ(out.LineStarts(), (std::vector<int32_t>{0, 3}));
    EXPECT_EQ(out.Right(1), -1.0f); // "ab" is 12 wide, its last quad 5 of 6
    EXPECT_EQ(out.Left(0), -12.0f);
    EXPECT_EQ(out.Left(3), -12.0f);
    EXPECT_EQ(out.Left(4), -6.0f);
}

TEST_F(TextLayoutTest, KerningAppliesAcrossSpacesAndLineEnds)
{
    Font* font = NewBitmapFont();
    font->m_KerningValues = {{{'A', 'V'}, -2.0f}, {{'T', 'o'}, -1.0f}};
    // Searched by the low byte as a signed byte: the table is sorted that way here.
    EXPECT_EQ(Lay(*font, "AV").Left(1), 4.0f);
    EXPECT_EQ(Lay(*font, "VA").Left(1), 6.0f);
    // The space does not end the pair: 6 for 'A', 4 for the space and -2 for the kerning make 8.
    EXPECT_EQ(Lay(*font, "A V").Left(2), 8.0f);
    const LaidOut lines = Lay(*font, "A\nV");
    // The pair also holds across the line break, so 'V' starts 2 pixels left of the line's own
    // start.
    EXPECT_EQ(lines.Left(2), -2.0f);
    EXPECT_EQ(lines.Top(2), 13.0f);
    // A code whose low byte matches finds the pair (the font has no glyph for it: no advance).
    const std::vector<uint16_t> wide = {uint16_t('A' + 0x100), 'V'};
    EXPECT_EQ(Lay(*font, texttest::Text(wide)).Left(1), -2.0f);
}

TEST_F(TextLayoutTest, LongTextsAreCutAt16382Characters)
{
    Font* font = NewBitmapFont();
    // The limit itself, the first length past it, one well past it, and 65536, which would read as
    // 0 if the length were kept in 16 bits.
    for (size_t length : {size_t(16382), size_t(16383), size_t(20000), size_t(65536)})
    {
        SCOPED_TRACE(length);
        const LaidOut out = Lay(*font, std::string(length, 'a'));
        EXPECT_EQ(out.layout->GetCharacterCount(), 16382);
        // The closing quad makes it 16383 quads, 65532 vertices, so the highest vertex number,
        // 65531, still fits a 16-bit index.
        EXPECT_EQ(out.layout->GetVertexCount(), 4u * 16383u);
        EXPECT_EQ(out.layout->GetCursorPositions().size(), 16383u);
        EXPECT_EQ(out.layout->GetTextWidth(), 6.0f * 16382.0f);
        out.ExpectIndicesInside();
    }
    EXPECT_EQ(Lay(*font, std::string(16381, 'a')).layout->GetCharacterCount(), 16381);
}

TEST_F(TextLayoutTest, TagCharactersHaveTheCursorAtTheTagAndNoAdvance)
{
    Font* font = NewDynamicFont(16);
    LayoutSettings rich;
    rich.richText = true;
    const LaidOut out = Lay(*font, "a<b>x</b>y", rich);
    EXPECT_EQ(out.layout->GetTags().size(), 2u);
    const float afterA = out.layout->GetAdvances()[0];
    // Characters 1 to 3 are "<b>". They keep their slots, with quads of no width, so character
    // indices stay those of the source text.
    for (int i = 1; i <= 3; ++i)
    {
        EXPECT_EQ(out.Cursor(i).x, afterA);
        EXPECT_EQ(out.layout->GetAdvances()[size_t(i)], 0.0f);
        EXPECT_EQ(out.Left(i), out.Right(i));
    }
    // Style 1 is what the tag asked for: the glyph was fetched in that style at the font's own
    // size.
    EXPECT_TRUE(font->HasCharacter('x', 16, 1));
    const float afterX = afterA + out.layout->GetAdvances()[4];
    // Characters 5 to 8 are "</b>", and 9 is the 'y' that starts where the tag stands.
    for (int i = 5; i <= 8; ++i)
        EXPECT_EQ(out.Cursor(i).x, afterX);
    EXPECT_EQ(out.Cursor(9).x, afterX);
    // Rich text off: the tags are characters.
    const LaidOut plain = Lay(*font, "a<b>x</b>y");
    EXPECT_TRUE(plain.layout->GetTags().empty());
    EXPECT_GT(plain.layout->GetAdvances()[1], 0.0f);
    // Unbalanced tags leave the text plain with them visible.
    const LaidOut crossed = Lay(*font, "<b><i>x</b></i>", rich);
    EXPECT_TRUE(crossed.layout->GetTags().empty());
    EXPECT_GT(crossed.layout->GetAdvances()[0], 0.0f);
}

TEST_F(TextLayoutTest, MaterialsAndTheirLimit)
{
    Font* font = NewDynamicFont(16);
    LayoutSettings rich;
    rich.richText = true;
    LaidOut out = Lay(*font, "a<material=2>b</material>", rich);
    // The count is the highest material used plus one: material 1 is counted although nothing uses
    // it.
    EXPECT_EQ(out.layout->GetMaterialCount(), 3);
    EXPECT_EQ(out.layout->GetIndices(0).size(), 6u);
    ASSERT_EQ(out.layout->GetIndices(2).size(), 6u);
    // 'a' is character 0 and the tag takes 1 to 12, so 'b' is 13. The third index of a quad names
    // its first vertex.
    EXPECT_EQ(out.layout->GetIndices(2)[2], 4 * 13);
    for (const char* text : {"<material=9>b</material>", "<material=-1>b</material>", "<material=99>b</material>"})
    {
        SCOPED_TRACE(text);
        // A new capture for each text, so the comparison also shows that the message comes exactly
        // once.
        ScopedLogCapture log;
        out = Lay(*font, text, rich);
        EXPECT_EQ(texturetest::Lines(log), std::vector<std::string>{"Only 8 materials are allowed per TextMesh."});
        // The refused number falls back to material 0, and 'b' is still drawn there.
        EXPECT_EQ(out.layout->GetMaterialCount(), 1);
        EXPECT_EQ(out.layout->GetIndices(0).size(), 6u);
    }
}

TEST_F(TextLayoutTest, AnInlineImageFromTheQuadTag)
{
    Font* font = NewDynamicFont(16);
    LayoutSettings rich;
    rich.richText = true;
    const std::string quad = "<quad material=1 size=20 x=0.5 y=0 width=0.5 height=0.5>";
    const LaidOut out = Lay(*font, "a" + quad + "b", rich);
    ASSERT_EQ(out.layout->GetMaterialCount(), 2);
    const int last = int(quad.size()); // the tag's last character holds the image
    // The image is as high as the ascent scaled from the font's size 16 to the tag's 20, and it
    // stands on the baseline.
    const float h = font->m_Ascent * 20.0f / 16.0f;
    const UIVertex* v = &out.vertices[size_t(last) * 4];
    const float penX = out.Cursor(1).x;
    EXPECT_EQ(v[0].position.x, penX);
    EXPECT_EQ(v[0].position.y, font->m_Ascent - h);
    EXPECT_EQ(v[2].position.y, font->m_Ascent);
    EXPECT_FLOAT_EQ(v[1].position.x - v[0].position.x, h); // as wide as high
    // The first vertex takes (x, y + height) = (0.5, 0.5) and the third (x + width, y) = (1, 0),
    // the same corner order as for glyphs.
    EXPECT_EQ(v[0].uv0.x, 0.5f);
    EXPECT_EQ(v[0].uv0.y, 0.5f);
    EXPECT_EQ(v[2].uv0.x, 1.0f);
    EXPECT_EQ(v[2].uv0.y, 0.0f);
    ASSERT_EQ(out.layout->GetIndices(1).size(), 6u);
    EXPECT_EQ(out.layout->GetIndices(1)[2], 4 * last);
    // The pen moved past the image; the image's size and material end with it.
    EXPECT_FLOAT_EQ(out.Cursor(last + 1).x, penX + h);
    EXPECT_TRUE(font->HasCharacter('b', 16, 0));
    // Six indices each for 'a' and 'b'; the image has its own in material 1.
    EXPECT_EQ(out.layout->GetIndices(0).size(), 12u);

    // No image height: no width, defined.
    const LaidOut flat = Lay(*font, "<quad width=NaN height=0>x", rich);
    // This tag opens the text, so its length less one is the index of its last character, the one
    // that holds the image.
    const UIVertex* f = &flat.vertices[size_t(flat.layout->GetTags()[0].length - 1) * 4];
    EXPECT_EQ(f[1].position.x, f[0].position.x);
    flat.ExpectIndicesInside();
}

TEST_F(TextLayoutTest, PixelCorrectSnapsGlyphsButNotSpaces)
{
    Font* font = NewDynamicFont(13);
    font->m_KerningValues.clear();
    LayoutSettings snapped;
    snapped.pixelCorrect = true;
    snapped.alignment = 1;
    snapped.scale = 1.3f;
    const LaidOut out = Lay(*font, "Kavra lays", snapped);
    for (int i = 0; i < 10; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(out.Left(i), std::floor(out.Left(i)));
        EXPECT_EQ(out.Top(i), std::floor(out.Top(i)));
        // Character 5 is the space, whose advance may keep a fraction.
        if (i != 5)
        {
            EXPECT_EQ(out.layout->GetAdvances()[size_t(i)], std::floor(out.layout->GetAdvances()[size_t(i)]));
        }
    }
    const Rectf bounds = out.layout->GetBounds();
    // The unsnapped space can leave the text width with a fraction, so the centring offset is
    // rounded to a whole pixel as well.
    EXPECT_EQ(bounds.x, -std::floor(out.layout->GetTextWidth() * 0.5f + 0.5f));
    EXPECT_EQ(out.layout->GetPixelSize(), 17); // floor(13 × 1.3 + 0.5)
}

TEST_F(TextLayoutTest, ALineWithALargerSizeMovesDownToItsBaseline)
{
    Font* font = NewDynamicFont(16);
    LayoutSettings rich;
    rich.richText = true;
    const LaidOut plain = Lay(*font, "ab", rich);
    const LaidOut big = Lay(*font, "a<size=32>b</size>", rich);
    // Twice the size: the line's height doubles and the line moves down by the ascent.
    EXPECT_EQ(big.LineHeights(), std::vector<float>{font->GetLineSpacing(32)});
    // The ascent at size 32 is twice that at 16, so the baseline, and with it the small 'a', moves
    // down by one ascent of the font.
    EXPECT_FLOAT_EQ(big.Top(0) - plain.Top(0), font->m_Ascent);
    EXPECT_EQ(plain.LineHeights(), std::vector<float>{font->GetLineSpacing(16)});
    // On a bitmap font the offset is the extra height (its glyphs keep their one size).
    Font* bitmap = NewBitmapFont();
    ScopedLogCapture log;
    const LaidOut tall = Lay(*bitmap, "a<size=20>b</size>", rich);
    // Size 20 on a font of size 10 doubles the line height from 12 to 24; the 12 extra pixels move
    // the quad's top from 1 to 13.
    EXPECT_EQ(tall.LineHeights(), std::vector<float>{24.0f});
    EXPECT_EQ(tall.Top(0), 13.0f);
}

TEST_F(TextLayoutTest, HeightLimitsAndOverflow)
{
    Font* font = NewBitmapFont();
    LayoutSettings two;
    two.maxHeight = 30.0f;
    LaidOut out = Lay(*font, "a\nb\nc\nd", two);
    EXPECT_FALSE(out.fits);
    // Two lines take 24 of the 30 pixels and a third would need 36, so 'c' and 'd' get no line.
    EXPECT_EQ(out.LineStarts(), (std::vector<int32_t>{0, 2}));
    out.ExpectIndicesInside();
    two.allowOverflow = true;
    out = Lay(*font, "a\nb\nc\nd", two);
    EXPECT_FALSE(out.fits);
    EXPECT_EQ(out.LineStarts(), (std::vector<int32_t>{0, 2, 4, 6}));
    // Wrapping stops at the height: the crossing character's quad goes with its indices.
    LayoutSettings wrap;
    wrap.maxWidth = 20.0f;
    wrap.maxHeight = 20.0f;
    out = Lay(*font, "abcdefgh", wrap);
    EXPECT_FALSE(out.fits);
    // The second line would reach 24 of 20, so only 'a', 'b' and 'c' remain, with 3 × 4 vertices
    // and 3 × 6 indices. A layout stopped this way has no closing quad.
    EXPECT_EQ(out.layout->GetVertexCount(), 12u);
    EXPECT_EQ(out.layout->GetIndices(0).size(), 18u);
    out.ExpectIndicesInside();
}

TEST_F(TextLayoutTest, BadSettingsGiveDefinedResults)
{
    Font* dynamicFont = NewDynamicFont(16);
    Font* bitmap = NewBitmapFont();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        LayoutSettings settings;
    };
    std::vector<Case> cases;
    // Starts each case from the defaults with rich text on, so that the tags in the texts below
    // are parsed, and changes just the setting it is named after.
    const auto add = [&](const char* name, auto change)
    {
        LayoutSettings s;
        s.richText = true;
        change(s);
        cases.push_back({name, s});
    };
    add("width NaN", [&](LayoutSettings& s) { s.maxWidth = nan; });
    add("width -1", [](LayoutSettings& s) { s.maxWidth = -1.0f; });
    add("height NaN", [&](LayoutSettings& s) { s.maxHeight = nan; });
    add("spacing 0", [](LayoutSettings& s) { s.lineSpacing = 0.0f; });
    add("spacing NaN", [&](LayoutSettings& s) { s.lineSpacing = nan; });
    add("scale 0", [](LayoutSettings& s) { s.scale = 0.0f; });
    add("scale -1", [](LayoutSettings& s) { s.scale = -1.0f; });
    add("scale NaN", [&](LayoutSettings& s) { s.scale = nan; });
    add("tab 0", [](LayoutSettings& s) { s.tabSize = 0; });
    add("tab -4", [](LayoutSettings& s) { s.tabSize = -4; });
    add("narrow", [](LayoutSettings& s) { s.maxWidth = 3.0f; });
    add("centred snapped", [](LayoutSettings& s) { s.alignment = 1; s.pixelCorrect = true; s.maxWidth = 40.0f; });
    const std::vector<std::string> texts = {
        "",
        "a\tb c\nd",
        "<size=99999999>big</size> <size=-5>neg</size>",
        "<b><i>x</b></i>",
        "<quad width=NaN height=0>",
        "<quad x=1",
        "<color=#zzz>a</color><color=#>b</color>",
        "<material=99>x</material><material=-1>y</material>",
        "line one that wraps a lot\n\tand <size=40>more</size>",
    };
    // Each setting meets each text on both kinds of font. Exact positions are not compared: the
    // indices must stay inside the vertices and the bounds must start at a number.
    for (const Case& c : cases)
        for (const std::string& text : texts)
            for (Font* font : {dynamicFont, bitmap})
            {
                SCOPED_TRACE(std::string(c.name) + ": " + text);
                ScopedLogCapture quiet;
                const LaidOut out = Lay(*font, text, c.settings);
                out.ExpectIndicesInside();
                const Rectf bounds = out.layout->GetBounds();
                EXPECT_FALSE(std::isnan(bounds.x));
            }
    // Height NaN: nothing fits, and the layout stops after the first line.
    LayoutSettings nanHeight;
    nanHeight.maxHeight = nan;
    const LaidOut out = Lay(*bitmap, "a\nb", nanHeight);
    EXPECT_FALSE(out.prepared);
    EXPECT_FALSE(out.fits);
    EXPECT_EQ(out.LineStarts(), std::vector<int32_t>{0});
    // Lone surrogates are characters of their own.
    const std::vector<uint16_t> surrogates = {0xD83D, '<', 'b', '>', 0xDE00, '<', '/', 'b', '>', 0xDC00};
    LayoutSettings rich;
    rich.richText = true;
    Lay(*dynamicFont, texttest::Text(surrogates), rich).ExpectIndicesInside();
}

TEST_F(TextLayoutTest, AFontWithoutSizeAndAFontWithoutTexture)
{
    Font* sizeless = NewDynamicFont(16);
    // Scaling an image by the ratio of the sizes would divide by this 0; the image is expected to
    // come out one unscaled ascent high.
    sizeless->m_FontSize = 0;
    LayoutSettings rich;
    rich.richText = true;
    rich.size = 16;
    const LaidOut image = Lay(*sizeless, "<quad>x", rich);
    image.ExpectIndicesInside();
    // "<quad>" is six characters, so the image sits in the quad of character 5.
    const UIVertex* v = &image.vertices[5 * 4];
    EXPECT_EQ(v[2].position.y - v[0].position.y, sizeless->m_Ascent);

    Font* bare = NewFontObject();
    bare->m_ConvertCase = kDynamicFontConvertCase;
    bare->m_FontNames = {"DejaVu Sans"};
    bare->m_FontSize = 16;
    bare->m_LineSpacing = 19.0f;
    // Called after the fields are filled in by hand, so that it finds them set.
    bare->OnAfterLoad(1);
    const LaidOut empty = Lay(*bare, "abc");
    // Without glyphs the letters have neither advance nor width, but they keep their quads, so the
    // indices must still be in range.
    EXPECT_EQ(empty.layout->GetTextWidth(), 0.0f);
    EXPECT_EQ(empty.Left(1), empty.Right(1));
    empty.ExpectIndicesInside();
}
