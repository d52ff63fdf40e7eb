// The kit's text engine on a fixed-metric font: every glyph a 10 x 20 cell, advance 10, line height 20.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Platform/UiKit/UiText.h"

namespace uikittest
{
namespace
{
// Runs the text engine as a chain and checks each stage: Points decodes UTF-16 to code points,
// Mark parses those into characters with colour, decoration and link, and Lay places them as cells
// on lines. A cell keeps only the index of its marked character, so Lines and the hit test go back
// through the marked text to learn what a cell shows. The font is built in code, which lets
// expected sizes follow from simple arithmetic. Positions start at 0 in the top left corner, with
// x growing to the right and y falling below zero. The tests share no state, since each call
// builds its own text, settings and layout.
uikit::GlyphTable CellFont(bool withQuestion = true)
{
    uikit::GlyphTable table;
    table.size = 20;
    table.lineHeight = 20;
    table.baseline = 16;
    // Only 32 to 126 get glyphs, so a character such as U+00E9 takes the missing-glyph path, and
    // leaving out '?' removes its fallback too.
    for (uint32_t c = 32; c < 127; ++c)
    {
        if (c == '?' && !withQuestion)
            continue;
        table.glyphs[c] = {0, 0, 10, 20, 10, 0, 0, 1, 1};
    }
    table.hasSolid = true;
    table.solidU = table.solidV = 0.5f;
    return table;
}

// When given, source receives for each code point the index of its first UTF-16 unit, which
// differs from the code point's own index after a surrogate pair.
std::vector<uint32_t> Points(const std::u16string& text, std::vector<int32_t>* source = nullptr)
{
    std::vector<uint32_t> points;
    uikit::DecodeUtf16(text.data(), text.size(), points, source);
    return points;
}

// The source indices go along with the points so that a marked character can be traced to its
// place in the original text, tags included.
uikit::MarkedText Mark(const std::u16string& text, bool encoding = true)
{
    std::vector<int32_t> source;
    const std::vector<uint32_t> points = Points(text, &source);
    uikit::MarkedText marked;
    uikit::ParseMarkup(points, source, encoding, marked);
    return marked;
}

// Writes exactly one char per marked character, with '#' for anything outside ASCII, so positions
// in the result match indices into chars.
std::string Plain(const uikit::MarkedText& marked)
{
    std::string out;
    for (const uikit::MarkedChar& c : marked.chars)
        out += c.codePoint < 128 ? char(c.codePoint) : '#';
    return out;
}

uikit::TextLayout Lay(const std::u16string& text, uikit::LayoutSettings settings,
                      const uikit::GlyphTable& table = CellFont())
{
    uikit::TextLayout layout;
    uikit::LayoutText(Mark(text), table, settings, layout);
    return layout;
}

uikit::LayoutSettings Sized(float width, float height, uikit::TextOverflow overflow)
{
    uikit::LayoutSettings settings;
    settings.width = width;
    settings.height = height;
    settings.overflow = overflow;
    return settings;
}

// The characters of each line, as text.
std::vector<std::string> Lines(const std::u16string& text, const uikit::TextLayout& layout)
{
    // The text is parsed again because the layout holds only indices; it must be the same text the
    // layout was made from, or charIndex points at the wrong characters.
    const uikit::MarkedText marked = Mark(text);
    // Sized by lineWidths and not by the cells, so a line without cells still shows up as an empty
    // string.
    std::vector<std::string> lines(layout.lineWidths.size());
    for (const uikit::LaidChar& cell : layout.chars)
        lines[size_t(cell.line)] += char(marked.chars[size_t(cell.charIndex)].codePoint);
    return lines;
}

TEST(UiText, Utf16JoinsPairsAndReplacesLoneSurrogates)
{
    struct Case
    {
        std::u16string text;
        std::vector<uint32_t> points;
    };
    // A high surrogate at the very end has no unit after it to join, and a low one followed by a
    // high one is two errors, not a pair in reverse.
    const Case cases[] = {
        {u"ab", {'a', 'b'}},
        {u"\U0001F600x", {0x1F600, 'x'}},
        {std::u16string(1, char16_t(0xD800)) + u"a", {0xFFFD, 'a'}},
        {u"a" + std::u16string(1, char16_t(0xDC00)), {'a', 0xFFFD}},
        {u"a" + std::u16string(1, char16_t(0xDBFF)), {'a', 0xFFFD}},
        {std::u16string(1, char16_t(0xDC00)) + std::u16string(1, char16_t(0xD800)), {0xFFFD, 0xFFFD}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Points(c.text), c.points);
    std::vector<int32_t> source;
    Points(u"\U0001F600x", &source);
    // The emoji takes units 0 and 1, so 'x' starts at unit 2 although it is the second code point.
    EXPECT_EQ(source, (std::vector<int32_t>{0, 2}));
}

TEST(UiText, WordWrapHardBreaksAndLongWords)
{
    struct Case
    {
        std::u16string text;
        float width;
        std::vector<std::string> lines;
    };
    // The width limit is inclusive: "aaaa bbbbb" is 10 glyphs, exactly 100, and stays on one line,
    // while "aaaa bbbbbb" would be 110 and wraps. A word wider than the line is split, but starts
    // on a fresh line first. At width 0 or NaN each line still takes one glyph, which keeps the
    // layout moving forward, and the space in "a b" gets no line of its own.
    const Case cases[] = {
        {u"aaaa bbbb cccc", 100, {"aaaa bbbb", "cccc"}},
        {u"aaaa bbbbb cccc", 100, {"aaaa bbbbb", "cccc"}},
        {u"aaaa bbbbbb cccc", 100, {"aaaa", "bbbbbb", "cccc"}},
        {u"aaaa bbbb cccc", 1000, {"aaaa bbbb cccc"}},
        {u"aa\nbb", 1000, {"aa", "bb"}},
        {u"aa\n\nbb", 1000, {"aa", "", "bb"}},
        {u"aaaaaaaaaaaa", 50, {"aaaaa", "aaaaa", "aa"}},
        {u"a bbbbbbbbbbbb", 50, {"a", "bbbbb", "bbbbb", "bb"}},
        {u"abc", 0, {"a", "b", "c"}},
        {u"abc", NAN, {"a", "b", "c"}},
        {u"a b", 0, {"a", "b"}},
    };
    for (const Case& c : cases)
    {
        const uikit::TextLayout layout = Lay(c.text, Sized(c.width, 1000, uikit::TextOverflow::ResizeHeight));
        EXPECT_EQ(Lines(c.text, layout), c.lines) << std::string(c.text.begin(), c.text.end()) << " at " << c.width;
        EXPECT_EQ(layout.printedHeight, 20.0f * float(c.lines.size())) << std::string(c.text.begin(), c.text.end());
    }
    const uikit::TextLayout wrapped = Lay(u"aaaa bbbb cccc", Sized(100, 1000, uikit::TextOverflow::ResizeHeight));
    // The space at the wrap adds no width: "aaaa bbbb" is 9 glyphs, 90, not 100.
    EXPECT_EQ(wrapped.lineWidths, (std::vector<float>{90, 40}));
    EXPECT_EQ(wrapped.printedWidth, 90);
}

TEST(UiText, HeightsOfLinesWithSpacing)
{
    for (const auto& [lines, height] : {std::pair{1, 20.0f}, {3, 60.0f}, {5, 100.0f}})
    {
        std::u16string text = u"a";
        for (int i = 1; i < lines; ++i)
            text += u"\na";
        // The box is only 2 high, yet ResizeHeight reports the full height of the text and drops
        // no lines.
        EXPECT_EQ(Lay(text, Sized(100, 2, uikit::TextOverflow::ResizeHeight)).printedHeight, height);
        EXPECT_EQ(uikit::LinesHeight(lines, 20, 0), height);
    }
    uikit::LayoutSettings spaced = Sized(100, 2, uikit::TextOverflow::ResizeHeight);
    spaced.spacingY = 4;
    spaced.spacingX = 2;
    const uikit::TextLayout layout = Lay(u"ab\nc", spaced);
    // Line spacing goes between lines only: 20 + 4 + 20.
    EXPECT_EQ(layout.printedHeight, 44);
    EXPECT_EQ(layout.lineWidths[0], 22); // 10 + 2 + 10: no spacing after the last glyph
    EXPECT_EQ(layout.chars[2].line, 1);
    // The newline makes no cell, so cell 2 is 'c'. Its top edge lies one line height and one
    // spacing down: -(20 + 4).
    EXPECT_EQ(layout.chars[2].y1, -24);
}

TEST(UiText, AlignmentOffsetsLines)
{
    struct Case
    {
        uikit::TextAlign align;
        float first, second;
    };
    // "aa" is 20 wide and "aaa" 30, so in 100 units centring leaves (100 - 20) / 2 = 40 and 35,
    // and right alignment 80 and 70. Each line is offset by its own width.
    for (const Case& c : {Case{uikit::TextAlign::Left, 0, 0}, Case{uikit::TextAlign::Center, 40, 35},
                          Case{uikit::TextAlign::Right, 80, 70}})
    {
        uikit::LayoutSettings settings = Sized(100, 100, uikit::TextOverflow::ClampContent);
        settings.align = c.align;
        const uikit::TextLayout layout = Lay(u"aa\naaa", settings);
        EXPECT_EQ(layout.chars[0].x0, c.first) << int(c.align);
        EXPECT_EQ(layout.chars[2].x0, c.second) << int(c.align);
    }
}

TEST(UiText, ClampShrinkAndLineLimits)
{
    // Clamp: 3 lines in 50 units keep the 2 that fit.
    EXPECT_EQ(Lay(u"a\nb\nc", Sized(100, 50, uikit::TextOverflow::ClampContent)).lineWidths.size(), 2u);
    // Not even the first line is kept when the box is lower than one line.
    EXPECT_EQ(Lay(u"a\nb\nc", Sized(100, 10, uikit::TextOverflow::ClampContent)).lineWidths.size(), 0u);
    // Shrink: two lines at 20 px do not fit 20 units; at 14 px (advance 7) the text is one line of 98.
    const uikit::TextLayout shrunk = Lay(u"aaaa bbbb cccc", Sized(100, 20, uikit::TextOverflow::ShrinkContent));
    // The scale corresponds to a whole pixel size, 14 of 20. At 15 px the 14 characters would need
    // 105 units and wrap to two lines of 15, too high for 20.
    EXPECT_FLOAT_EQ(shrunk.scale, 0.7f);
    EXPECT_EQ(shrunk.lineWidths.size(), 1u);
    EXPECT_FLOAT_EQ(shrunk.printedHeight, 14);
    // What fits stays at full size; nothing shrinks below 1-pixel glyphs.
    EXPECT_EQ(Lay(u"aa", Sized(100, 20, uikit::TextOverflow::ShrinkContent)).scale, 1.0f);
    // Four lines of 1 px are still higher than 2, so the result stops at the smallest size without
    // fitting.
    EXPECT_FLOAT_EQ(Lay(u"a\na\na\na", Sized(100, 2, uikit::TextOverflow::ShrinkContent)).scale, 1.0f / 20.0f);
    // Maximum line count.
    uikit::LayoutSettings limited = Sized(100, 1000, uikit::TextOverflow::ResizeHeight);
    limited.maxLines = 2;
    EXPECT_EQ(Lay(u"a\nb\nc\nd", limited).lineWidths.size(), 2u);
    limited.overflow = uikit::TextOverflow::ShrinkContent;
    // At full size a width of 50 gives three lines, and the height of 1000 is ample, so the line
    // limit alone forces the shrink. With ResizeHeight the same limit cuts lines off instead.
    const uikit::TextLayout fitted = Lay(u"aaaa bbbb cccc", [&] { auto s = limited; s.width = 50; return s; }());
    EXPECT_LE(fitted.lineWidths.size(), 2u);
    EXPECT_LT(fitted.scale, 1.0f);
}

TEST(UiText, MissingGlyphsBadMetricsAndLongTexts)
{
    // Without a glyph: the '?' glyph, else nothing.
    const uikit::TextLayout asked = Lay(u"a\u00E9b", Sized(1000, 100, uikit::TextOverflow::ResizeFreely));
    EXPECT_EQ(asked.chars.size(), 3u);
    // The missing list names the character that was asked for, even though a '?' cell stands in
    // its place.
    EXPECT_EQ(asked.missing, (std::vector<uint32_t>{0xE9}));
    const uikit::TextLayout dropped =
        Lay(u"a\u00E9b", Sized(1000, 100, uikit::TextOverflow::ResizeFreely), CellFont(false));
    EXPECT_EQ(dropped.chars.size(), 2u);
    EXPECT_EQ(dropped.printedWidth, 20);
    // A line height of 0 counts as 1, a negative advance as 0.
    uikit::GlyphTable bad = CellFont();
    bad.lineHeight = 0;
    bad.glyphs['a'].advance = -5;
    const uikit::TextLayout odd = Lay(u"aa\nb", Sized(1000, 100, uikit::TextOverflow::ResizeFreely), bad);
    // Two lines of height 1 each.
    EXPECT_EQ(odd.printedHeight, 2);
    EXPECT_EQ(odd.lineWidths[0], 0);
    // Line spacing below minus the line height still steps each line a unit down.
    uikit::LayoutSettings tight = Sized(1000, 100, uikit::TextOverflow::ResizeHeight);
    tight.spacingY = -100;
    // The first line takes 20 and the next two step down by 1 each, which keeps lines in
    // descending order.
    EXPECT_EQ(Lay(u"a\nb\nc", tight).printedHeight, 22);
    // A million characters lay out (word wrap at width 0 too) and finish.
    const std::u16string huge(1000000, u'a');
    const uikit::TextLayout big = Lay(huge, Sized(1000, 10, uikit::TextOverflow::ResizeHeight));
    // 100 glyphs fit in 1000 units, so a million make 10000 lines; the box height of 10 cuts none.
    EXPECT_EQ(big.lineWidths.size(), 10000u);
    // These 120000 characters at width 0 cannot fit a height of 10 at any size, so shrinking runs
    // down to its floor and must still produce cells.
    const std::u16string spaced = [] { std::u16string s; for (int i = 0; i < 20000; ++i) s += u"ab cd "; return s; }();
    EXPECT_GT(Lay(spaced, Sized(0, 10, uikit::TextOverflow::ShrinkContent)).chars.size(), 0u);
}

TEST(UiText, MarkupColoursDecorationsAndLinks)
{
    // Colours nest: each [-] returns to the colour before the latest tag, so 'd' is red again and
    // 'e' white. Eight digits carry alpha last, here 0x80, or 128 of 255.
    const uikit::MarkedText colours = Mark(u"a[FF0000]b[00FF0080]c[-]d[-]e");
    EXPECT_EQ(Plain(colours), "abcde");
    EXPECT_EQ(colours.chars[0].color, (uikit::TextColor{1, 1, 1, 1}));
    EXPECT_EQ(colours.chars[1].color, (uikit::TextColor{1, 0, 0, 1}));
    EXPECT_EQ(colours.chars[2].color, (uikit::TextColor{0, 1, 0, 128.0f / 255.0f}));
    EXPECT_EQ(colours.chars[3].color, (uikit::TextColor{1, 0, 0, 1}));
    EXPECT_EQ(colours.chars[4].color, (uikit::TextColor{1, 1, 1, 1}));
    // Counted in the source with its tags: the five tags before 'e' take 24 units and the four
    // letters 4.
    EXPECT_EQ(colours.chars[4].sourceIndex, 28);

    const uikit::MarkedText decorated = Mark(u"[u]a[/u][s]b[/s][b]c[/b][i]d[/i]");
    EXPECT_EQ(Plain(decorated), "abcd");
    EXPECT_TRUE(decorated.chars[0].underline);
    EXPECT_FALSE(decorated.chars[1].underline);
    EXPECT_TRUE(decorated.chars[1].strike);
    EXPECT_FALSE(decorated.chars[2].strike);

    const uikit::MarkedText linked = Mark(u"go [url=http://a.b/c?d=1]ab cd[/url] x");
    EXPECT_EQ(Plain(linked), "go ab cd x");
    ASSERT_EQ(linked.links, (std::vector<std::string>{"http://a.b/c?d=1"}));
    EXPECT_EQ(linked.chars[2].link, -1);
    // Characters 3 to 7 are "ab cd", the inner space included. The value is an index into links,
    // with -1 for no link.
    for (size_t i = 3; i < 8; ++i)
        EXPECT_EQ(linked.chars[i].link, 0) << i;
    EXPECT_EQ(linked.chars[8].link, -1);

    // Malformed, unknown and unbalanced tags read as they stand.
    for (const char16_t* literal : {u"[FFFFF]x", u"[url=abc", u"[-]", u"[/u]", u"[/url]", u"[zz]", u"[url=]",
                                    u"[GG0000]", u"[FF00001]", u"[", u"]", u"[[u]", u"[U]"})
    {
        const std::u16string text(literal);
        const uikit::MarkedText marked = Mark(text);
        std::string expected(text.begin(), text.end());
        // The first bracket opens no valid tag and stays as text, while the [u] after it is a real
        // tag and disappears.
        if (text == u"[[u]")
            expected = "[";
        EXPECT_EQ(Plain(marked), expected) << expected;
    }
    // Encoding off: the tags are text.
    EXPECT_EQ(Plain(Mark(u"[FF0000]a[-]", false)), "[FF0000]a[-]");
    // A link inside a link is text.
    EXPECT_EQ(Plain(Mark(u"[url=a]x[url=b]y[/url]")), "x[url=b]y");
}

TEST(UiText, HitTestFindsTheCharacterOfTheLine)
{
    const std::u16string text = u"[url=one]ab cd[/url] ef gh";
    uikit::TextLayout layout;
    const uikit::MarkedText marked = Mark(text);
    // "ab cd ef" fills the 80 units exactly. The first line spans y 0 to -20, the gap runs to -24,
    // and the second line ends at -44.
    uikit::LayoutSettings settings = Sized(80, 1000, uikit::TextOverflow::ResizeHeight);
    settings.spacingY = 4;
    uikit::LayoutText(marked, CellFont(), settings, layout);
    // Lines: "ab cd ef" (80) and "gh".
    ASSERT_EQ(layout.lineWidths.size(), 2u);
    auto linkAt = [&](float x, float y)
    {
        const int32_t cell = uikit::FindCharAt(layout, x, y);
        // A cell index is not a character index, because wrapping leaves characters without cells.
        // The -2 keeps "no cell hit" apart from the -1 of a plain character.
        return cell < 0 ? -2 : marked.chars[size_t(layout.chars[size_t(cell)].charIndex)].link;
    };
    EXPECT_EQ(linkAt(5, -10), 0);   // on 'a'
    EXPECT_EQ(linkAt(25, -10), 0);  // the space between the link's words
    EXPECT_EQ(linkAt(65, -10), -1); // plain 'e'
    EXPECT_EQ(linkAt(500, -10), -1); // past the line's end: its nearest character, 'f'
    EXPECT_EQ(linkAt(5, -22), -2);  // the spacing between the lines
    EXPECT_EQ(linkAt(5, -30), -1);  // 'g' on the second line
    EXPECT_EQ(linkAt(5, 3), -2);    // above the text
    EXPECT_EQ(linkAt(5, -100), -2); // below it
}
} // namespace
} // namespace uikittest
