// The script text generator on the DejaVu dynamic font: placement by anchor and pivot, the anchor moved up
// for a rectangle lower than a line, the best-fit search (with the minimum as the answer when nothing
// larger fits), the scale factor, overflow and reported extents, the produced records and bad settings.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Runtime/Text/Font.h"
#include "Runtime/Text/Tests/TextTestSupport.h"
#include "Runtime/Text/TextGenerator.h"
#include "Runtime/Text/TextLayout.h"

namespace textgeneratortest
{
namespace
{
struct Settings
{
    std::string text = "Hello";
    int32_t fontSize = 16;
    int32_t style = 0;
    bool richText = false;
    bool bestFit = false;
    float scaleFactor = 1.0f;
    float lineSpacing = 1.0f;
    int32_t minSize = 10;
    int32_t maxSize = 40;
    int32_t verticalOverflow = 0;
    int32_t horizontalOverflow = 0;
    bool reportTextSize = false;
    int32_t anchor = 0;
    Vector2f extents = Vector2f(200.0f, 100.0f);
    Vector2f pivot = Vector2f(0.5f, 0.5f);
    bool allowOverflow = false;
};

void Populate(TextGeneratorData& data, Font* font, const Settings& s)
{
    data.Populate(s.text, font, ColorRGBA32(255, 255, 255, 255), s.fontSize, s.style, s.richText, s.bestFit,
                  s.scaleFactor, s.lineSpacing, s.minSize, s.maxSize, s.verticalOverflow, s.horizontalOverflow,
                  s.reportTextSize, s.anchor, s.extents, s.pivot, s.allowOverflow);
}

// Whether the text fits a rectangle at a pixel size, laid out directly the way a populate pass does.
bool FitsAtSize(Font& font, const std::string& text, int32_t size, Vector2f rect)
{
    DynamicArray<UIVertex> vertices;
    TextLayout layout(UTF16String(text.c_str()), font, ColorRGBA32(255, 255, 255, 255), size, rect, false, 0, 1.0f,
                      1.0f, 1.0f, 0, 4, true, false, vertices);
    return layout.Prepare() && layout.Layout();
}

// The lowest whole rectangle height (as the generator widens it) 300 wide in which the text fits at a size;
// 0 when none below 200 does.
float LowestHeightThatFits(Font& font, const std::string& text, int32_t size)
{
    for (float h = 1.0f; h < 200.0f; h += 1.0f)
        if (FitsAtSize(font, text, size, Vector2f(300.0f, h + 0.0001f)))
            return h;
    return 0.0f;
}

class TextGeneratorTest : public texttest::TextFixture
{
protected:
    void SetUp() override
    {
        TextFixture::SetUp();
        font = NewDynamicFont(16);
    }
    Font* font = nullptr;
};
} // namespace

TEST_F(TextGeneratorTest, MiddleCentreWithACentredPivotPutsTheTextsCentreAtTheOrigin)
{
    TextGeneratorData data;
    Settings s;
    s.anchor = 4;
    Populate(data, font, s);
    ASSERT_TRUE(data.IsPopulated());
    ASSERT_EQ(data.GetCharacterCount(), 6);
    ASSERT_EQ(data.GetLineCount(), 1);
    const UICharInfo& first = data.GetCharacters()[0];
    const UICharInfo& end = data.GetCharacters()[5];
    // The line box runs from the first cursor to the one after the last character, down one line height.
    EXPECT_NEAR((first.cursorPos.x + end.cursorPos.x) * 0.5f, 0.0f, 1.0f);
    const float lineHeight = float(data.GetLines()[0].height);
    EXPECT_GT(lineHeight, 0.0f);
    EXPECT_NEAR(first.cursorPos.y - lineHeight * 0.5f, 0.0f, 1.0f);
    EXPECT_EQ(first.cursorPos.y, end.cursorPos.y);
    // The glyphs themselves straddle the origin too.
    float left = INFINITY, right = -INFINITY, top = -INFINITY, bottom = INFINITY;
    ASSERT_EQ(data.GetVertexCount(), 24);
    for (const UIVertex& v : data.GetVertices())
    {
        left = std::min(left, v.position.x);
        right = std::max(right, v.position.x);
        top = std::max(top, v.position.y);
        bottom = std::min(bottom, v.position.y);
    }
    EXPECT_LT(left, 0.0f);
    EXPECT_GT(right, 0.0f);
    EXPECT_GT(top, 0.0f);
    EXPECT_LT(bottom, 0.0f);
    EXPECT_NEAR(left + right, 0.0f, 3.0f);
    EXPECT_EQ(data.GetRectExtents().width, 200.0f + 0.0001f);
    EXPECT_EQ(data.GetRectExtents().x, 0.0f);
}

TEST_F(TextGeneratorTest, OffsetsFollowTheAnchorAndPivot)
{
    // Rectangle 100 × 60 with the pivot at its lower left: the upper left anchor starts at (0, 60); the
    // lower right one ends at (100, line height).
    Settings s;
    s.text = "ab";
    s.extents = Vector2f(100.0f, 60.0f);
    s.pivot = Vector2f(0.0f, 0.0f);
    TextGeneratorData upperLeft, lowerRight, outside;
    Populate(upperLeft, font, s);
    s.anchor = 8;
    Populate(lowerRight, font, s);
    s.anchor = 12;
    Populate(outside, font, s);
    const float h = upperLeft.GetRectExtents().height;
    const float lineHeight = float(upperLeft.GetLines()[0].height);
    EXPECT_EQ(upperLeft.GetCharacters()[0].cursorPos.x, 0.0f);
    EXPECT_EQ(upperLeft.GetCharacters()[0].cursorPos.y, h);
    EXPECT_EQ(lowerRight.GetCharacters()[2].cursorPos.x, std::floor(100.0001f + 0.5f));
    EXPECT_EQ(lowerRight.GetCharacters()[0].cursorPos.y, h - std::floor(h - lineHeight + 0.5f));
    // An anchor past 8 has no offsets of its own: left aligned, from the top.
    for (int32_t i = 0; i < upperLeft.GetCharacterCount(); ++i)
    {
        EXPECT_EQ(outside.GetCharacters()[size_t(i)].cursorPos.x, upperLeft.GetCharacters()[size_t(i)].cursorPos.x);
        EXPECT_EQ(outside.GetCharacters()[size_t(i)].cursorPos.y, upperLeft.GetCharacters()[size_t(i)].cursorPos.y);
    }
}

TEST_F(TextGeneratorTest, ARectangleLowerThanOneLineMovesALowerAnchorToTheTop)
{
    Settings s;
    s.extents = Vector2f(200.0f, 5.0f);
    s.pivot = Vector2f(0.0f, 1.0f);
    s.anchor = 6;
    TextGeneratorData lower, upper;
    Populate(lower, font, s);
    s.anchor = 0;
    Populate(upper, font, s);
    ASSERT_TRUE(lower.IsPopulated());
    // Nothing fits, so nothing is drawn, but the cursors start at the top of the rectangle.
    EXPECT_EQ(lower.GetVertexCount(), 0);
    ASSERT_EQ(lower.GetCharacterCount(), 6);
    EXPECT_EQ(lower.GetCharacters()[0].cursorPos.x, 0.0f);
    EXPECT_EQ(lower.GetCharacters()[0].cursorPos.y, 0.0f);
    EXPECT_EQ(lower.GetCharacters()[0].cursorPos.y, upper.GetCharacters()[0].cursorPos.y);

    // A rectangle that holds the line keeps the anchor: the line sits at the bottom.
    s.anchor = 6;
    s.extents = Vector2f(200.0f, 100.0f);
    TextGeneratorData tall;
    Populate(tall, font, s);
    EXPECT_LT(tall.GetCharacters()[0].cursorPos.y, -50.0f);
}

TEST_F(TextGeneratorTest, BestFitFindsTheLargestSizeThatFitsAndElseTheMinimum)
{
    // Four lines in a rectangle sized so that they fit up to a size and not one above, searched from 30
    // between 10 and 40.
    struct Row
    {
        int32_t fitsUpTo;
        const char* passes;
    };
    const std::string text = "ab\ncd\nef\ngh";
    Settings s;
    s.text = text;
    s.bestFit = true;
    s.fontSize = 30;
    TextGeneratorData data;
    for (const Row& row : {Row{25, "30, 20, 25, 27, 26, then 25 again"},
                           Row{10, "30, 20, 15, 12, 11 fail; the minimum is tried last and used"}})
    {
        SCOPED_TRACE(row.passes);
        const float height = LowestHeightThatFits(*font, text, row.fitsUpTo);
        ASSERT_GT(height, 0.0f);
        ASSERT_FALSE(FitsAtSize(*font, text, row.fitsUpTo + 1, Vector2f(300.0f, height + 0.0001f)));
        s.extents = Vector2f(300.0f, height);
        Populate(data, font, s);
        EXPECT_EQ(data.GetFontSizeUsedForBestFit(), row.fitsUpTo);
        EXPECT_EQ(data.GetLastPassCount(), 6);
        EXPECT_EQ(data.GetLineCount(), 4);
        EXPECT_GT(data.GetVertexCount(), 0);
    }

    // Too low for any size: the minimum is drawn anyway, as far as it goes.
    s.extents = Vector2f(300.0f, LowestHeightThatFits(*font, text, 10) - 20.0f);
    Populate(data, font, s);
    EXPECT_TRUE(data.IsPopulated());
    EXPECT_EQ(data.GetFontSizeUsedForBestFit(), 10);
}

TEST_F(TextGeneratorTest, BestFitStartsInsideTheRangeAndCapsItsSizes)
{
    struct Row
    {
        int32_t fontSize, minSize, maxSize;
        float scale;
        int32_t expected;
    };
    // Everything fits in a rectangle this large: the search climbs to the top of the range.
    const Row rows[] = {
        {30, 10, 40, 1.0f, 40},         // from inside the range
        {50, 10, 40, 1.0f, 40},         // from above the maximum
        {5, 10, 40, 1.0f, 40},          // from below the minimum
        {30, 40, 10, 1.0f, 40},         // minimum above maximum: the range is the minimum alone
        {20, 10, 40, 2.0f, 80},         // scaled
        {3000, 2000, 4000, 1.0f, 1000}, // capped
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.fontSize);
        Settings s;
        s.text = "A";
        s.bestFit = true;
        s.fontSize = row.fontSize;
        s.minSize = row.minSize;
        s.maxSize = row.maxSize;
        s.scaleFactor = row.scale;
        s.verticalOverflow = 1;
        s.horizontalOverflow = 1;
        TextGeneratorData data;
        Populate(data, font, s);
        EXPECT_EQ(data.GetFontSizeUsedForBestFit(), row.expected);
    }
}

TEST_F(TextGeneratorTest, AScaleFactorOfTwoDoublesSizesExtentsAndTagSizes)
{
    Settings s;
    s.text = "a<size=20>B</size>c";
    s.richText = true;
    s.scaleFactor = 2.0f;
    s.extents = Vector2f(150.0f, 40.0f);
    TextGeneratorData scaled, plain;
    Populate(scaled, font, s);
    s.text = "a<size=40>B</size>c";
    s.scaleFactor = 1.0f;
    s.fontSize = 32;
    s.extents = Vector2f(300.0f, 80.0f);
    Populate(plain, font, s);
    EXPECT_EQ(scaled.GetFontSizeUsedForBestFit(), 32);
    EXPECT_EQ(scaled.GetRectExtents().width, 2.0f * 150.0f + 0.0001f);
    EXPECT_EQ(scaled.GetRectExtents().height, 2.0f * 40.0f + 0.0001f);
    ASSERT_EQ(scaled.GetVertexCount(), plain.GetVertexCount());
    ASSERT_GT(scaled.GetVertexCount(), 0);
    for (int32_t i = 0; i < scaled.GetVertexCount(); ++i)
    {
        EXPECT_EQ(scaled.GetVertices()[size_t(i)].position.x, plain.GetVertices()[size_t(i)].position.x) << i;
        EXPECT_EQ(scaled.GetVertices()[size_t(i)].position.y, plain.GetVertices()[size_t(i)].position.y) << i;
    }
}

TEST_F(TextGeneratorTest, HorizontalOverflowKeepsOneLineAndReportsItsWidth)
{
    Settings s;
    s.text = "a long line that would wrap";
    s.extents = Vector2f(40.0f, 100.0f);
    TextGeneratorData wrapped, overflowing, reported;
    Populate(wrapped, font, s);
    EXPECT_GT(wrapped.GetLineCount(), 1);
    EXPECT_EQ(wrapped.GetRectExtents().width, 40.0001f);

    s.horizontalOverflow = 1;
    Populate(overflowing, font, s);
    EXPECT_EQ(overflowing.GetLineCount(), 1);
    EXPECT_EQ(overflowing.GetRectExtents().width, 40.0001f);

    s.reportTextSize = true;
    Populate(reported, font, s);
    DynamicArray<UIVertex> vertices;
    TextLayout direct(UTF16String(s.text.c_str()), *font, ColorRGBA32(255, 255, 255, 255), 16,
                      Vector2f(std::numeric_limits<float>::max(), 100.0001f), false, 0, 1.0f, 1.0f, 1.0f, 0, 4, true,
                      false, vertices);
    ASSERT_TRUE(direct.Prepare() && direct.Layout());
    EXPECT_EQ(reported.GetRectExtents().width, direct.GetBounds().width);
    EXPECT_GT(reported.GetRectExtents().width, 100.0f);
    // Report text size reaches only the overflowing direction.
    EXPECT_EQ(reported.GetRectExtents().height, 100.0001f);
    s.verticalOverflow = 1;
    Populate(reported, font, s);
    EXPECT_EQ(reported.GetRectExtents().height, direct.GetBounds().height);
}

TEST_F(TextGeneratorTest, RecordsCoverEveryCharacterWithTheDefaultVertexFields)
{
    Settings s;
    s.text = "h\xC3\xA9llo\nw";
    TextGeneratorData data;
    Populate(data, font, s);
    // Seven UTF-16 characters, one more cursor; the array is cut to what layout wrote.
    ASSERT_EQ(data.GetCharacterCount(), 8);
    EXPECT_EQ(data.GetVertexCount(), 32);
    EXPECT_EQ(data.GetVertices().size(), 32u);
    ASSERT_EQ(data.GetLineCount(), 2);
    EXPECT_EQ(data.GetLines()[0].startCharIdx, 0);
    EXPECT_EQ(data.GetLines()[1].startCharIdx, 6);
    EXPECT_GT(data.GetLines()[1].height, 0);
    // The characters' advances are the layout's, the last one 0.
    EXPECT_GT(data.GetCharacters()[0].charWidth, 0.0f);
    EXPECT_EQ(data.GetCharacters()[7].charWidth, 0.0f);
    const UIVertex& d = TextGeneratorData::DefaultVertex();
    for (const UIVertex& v : data.GetVertices())
    {
        EXPECT_EQ(v.normal.z, -1.0f);
        EXPECT_EQ(v.normal.x, 0.0f);
        EXPECT_EQ(v.uv1.x, 0.0f);
        EXPECT_EQ(v.uv1.y, 0.0f);
        EXPECT_EQ(v.tangent.x, d.tangent.x);
        EXPECT_EQ(v.tangent.w, -1.0f);
        EXPECT_EQ(v.color.a, 255);
    }
}

TEST_F(TextGeneratorTest, WithoutAFontNothingIsPopulated)
{
    TextGeneratorData data;
    Populate(data, font, Settings());
    ASSERT_TRUE(data.IsPopulated());
    EXPECT_GT(data.GetVertexCount(), 0);
    Populate(data, nullptr, Settings());
    EXPECT_FALSE(data.IsPopulated());
    EXPECT_EQ(data.GetVertexCount(), 0);
    EXPECT_EQ(data.GetCharacterCount(), 0);
    EXPECT_EQ(data.GetLineCount(), 0);
    TextGeneratorData fresh;
    EXPECT_EQ(fresh.GetRectExtents().width, 0.0f);
    EXPECT_EQ(fresh.GetCharacterCount(), 0);
}

TEST_F(TextGeneratorTest, BadSettingsGiveADefinedResult)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row
    {
        const char* name;
        Settings settings;
    };
    auto with = [](auto change)
    {
        Settings s;
        change(s);
        return s;
    };
    const Row rows[] = {
        {"NaN extents", with([&](Settings& s) { s.extents = Vector2f(nan, nan); })},
        {"infinite extents", with([&](Settings& s) { s.extents = Vector2f(inf, inf); })},
        {"minus infinite extents", with([&](Settings& s) { s.extents = Vector2f(-inf, -inf); })},
        {"negative extents", with([](Settings& s) { s.extents = Vector2f(-50.0f, -20.0f); })},
        {"NaN pivot", with([&](Settings& s) { s.pivot = Vector2f(nan, nan); })},
        {"size 0", with([](Settings& s) { s.fontSize = 0; })},
        {"size -5", with([](Settings& s) { s.fontSize = -5; })},
        {"size 1e9", with([](Settings& s) { s.fontSize = 1000000000; })},
        {"best fit min above max", with([](Settings& s) { s.bestFit = true, s.minSize = 40, s.maxSize = 10; })},
        {"best fit negative sizes", with([](Settings& s) { s.bestFit = true, s.minSize = -5, s.maxSize = -2; })},
        {"best fit zero sizes", with([](Settings& s) { s.bestFit = true, s.fontSize = 0, s.minSize = 0, s.maxSize = 0; })},
        {"line spacing NaN", with([&](Settings& s) { s.lineSpacing = nan; })},
        {"infinite scale factor", with([&](Settings& s) { s.scaleFactor = inf; })},
        {"anchor -1", with([](Settings& s) { s.anchor = -1; })},
        {"empty text", with([](Settings& s) { s.text.clear(); })},
        {"ill-formed UTF-8", with([](Settings& s) { s.text = "a\xFF\xFE"; })},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        TextGeneratorData data;
        Populate(data, font, row.settings);
        EXPECT_TRUE(data.IsPopulated());
        EXPECT_GE(data.GetCharacterCount(), 1);
        EXPECT_EQ(size_t(data.GetVertexCount()), data.GetVertices().size());
        EXPECT_LE(data.GetFontSizeUsedForBestFit(), kMaxTextGeneratorFontSize);
    }

    // A scale factor that is not a number counts as 1.
    Settings s;
    TextGeneratorData plain, notANumber;
    Populate(plain, font, s);
    s.scaleFactor = nan;
    Populate(notANumber, font, s);
    EXPECT_EQ(notANumber.GetFontSizeUsedForBestFit(), 16);
    EXPECT_EQ(notANumber.GetRectExtents().width, plain.GetRectExtents().width);
    s.scaleFactor = -2.0f;
    Populate(notANumber, font, s);
    EXPECT_EQ(notANumber.GetFontSizeUsedForBestFit(), 16);
    s.scaleFactor = 1.0f;
    s.fontSize = 1000000000;
    Populate(notANumber, font, s);
    EXPECT_EQ(notANumber.GetFontSizeUsedForBestFit(), 1000);
}

TEST_F(TextGeneratorTest, AVeryLongTextIsCutByTheLayout)
{
    Settings s;
    s.text.assign(100000, 'x');
    s.horizontalOverflow = 1;
    s.verticalOverflow = 1;
    TextGeneratorData data;
    Populate(data, font, s);
    ASSERT_TRUE(data.IsPopulated());
    EXPECT_EQ(data.GetCharacterCount(), kMaxLaidOutCharacters + 1);
    EXPECT_EQ(data.GetVertexCount(), 4 * (kMaxLaidOutCharacters + 1));
    EXPECT_EQ(data.GetVertices().size(), size_t(data.GetVertexCount()));
    // The slots sized from the bytes beyond the cut are given back.
    EXPECT_LE(data.GetVertices().capacity(), size_t(data.GetVertexCount()) + 65536);
    s.text = "short";
    Populate(data, font, s);
    EXPECT_EQ(data.GetCharacterCount(), 6);
}
} // namespace textgeneratortest
