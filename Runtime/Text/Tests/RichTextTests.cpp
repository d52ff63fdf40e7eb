// Rich-text tags: the name table, values, colours, quad attributes and the all-or-nothing balance.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Text/RichText.h"
#include "Runtime/Text/Tests/TextTestSupport.h"

namespace
{
// The tests run short texts through ParseFormatTags and compare the tags it records, whose start
// and length count UTF-16 units. ParsedTags reduces the records to plain rows for tables of
// expected values, while FirstTag hands back one whole tag so that its parsed colour, size,
// material or rectangle can be read. Later tests replay a tag list on a stack of formats with
// ApplyFormatTag, where opening tags push and closing tags pop. The last test covers UTF16String,
// above all when it owns its units and when it only borrows them.
struct TagRow
{
    int32_t start, length;
    uint32_t kind;
};

// The rows are returned whatever the verdict, so a test can check that a rejected text leaves no
// tags behind. The verdict itself goes to balanced, which may be null.
std::vector<TagRow> ParsedTags(const std::string& text, bool* balanced = nullptr)
{
    FormatTagList tags;
    const bool ok = ParseFormatTags(texttest::Text(text), tags);
    if (balanced != nullptr)
        *balanced = ok;
    std::vector<TagRow> rows;
    for (const FormatTag& tag : tags)
        rows.push_back(TagRow{tag.start, tag.length, tag.kind});
    return rows;
}

// The parser's verdict is ignored: a text it rejects leaves the list empty and yields a default
// FormatTag. Callers therefore have to pass balanced text to see parsed values.
FormatTag FirstTag(const std::string& text)
{
    FormatTagList tags;
    ParseFormatTags(texttest::Text(text), tags);
    return tags.empty() ? FormatTag() : tags.front();
}

uint32_t Rgba(ColorRGBA32 c)
{
    // Each channel is widened before its shift, as a red of 128 or more shifted by 24 would
    // overflow a signed int. Light blue packs to 0xadd8e6ff.
    return uint32_t(c.r) << 24 | uint32_t(c.g) << 16 | uint32_t(c.b) << 8 | c.a;
}
} // namespace

TEST(RichTextTags, RecordsOfWellFormedTexts)
{
    struct Case
    {
        const char* text;
        std::vector<TagRow> expected;
    };
    // A closing record has the opening kind plus 0x8000. In the first text the opening tag covers
    // units 0 to 2, the x is unit 3 and the closing tag starts at 4. A quad closes itself through
    // a second record of length 0, and its kind joins the bits of its attributes: 0x20 | 0x10 |
    // 0x8 = 0x38.
    const Case cases[] = {
        {"<b>x</b>", {{0, 3, 0x1}, {4, 4, 0x8001}}},
        {"<B>x</B>", {{0, 3, 0x1}, {4, 4, 0x8001}}},
        {"a<i>b</i>", {{1, 3, 0x2}, {5, 4, 0x8002}}},
        {"<color=red>x</color>", {{0, 11, 0x4}, {12, 8, 0x8004}}},
        {"<size=20>x</size>", {{0, 9, 0x8}, {10, 7, 0x8008}}},
        {"<material=1>x</material>", {{0, 12, 0x10}, {13, 11, 0x8010}}},
        {"<b><i>x</i></b>", {{0, 3, 0x1}, {3, 3, 0x2}, {7, 4, 0x8002}, {11, 4, 0x8001}}},
        {"<quad material=1 size=20>", {{0, 25, 0x38}, {0, 0, 0x8038}}},
        // '=' ends a b or i tag at once; the rest stays text.
        {"<b=1>x</b>", {{0, 3, 0x1}, {6, 4, 0x8001}}},
        // Not tags: an unknown name, a name running on, the end of the text right after a name.
        {"<bold>x</bold>", {}},
        {"<b", {}},
        {"a<", {}},
        {"<>x", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        bool balanced = false;
        const std::vector<TagRow> rows = ParsedTags(c.text, &balanced);
        // Text that merely looks like a tag counts as balanced too; it stays visible and yields no
        // rows.
        EXPECT_TRUE(balanced);
        // This has to stop the test on a mismatch, because the loop below indexes both lists by
        // the same count.
        ASSERT_EQ(rows.size(), c.expected.size());
        for (size_t i = 0; i < rows.size(); ++i)
        {
            EXPECT_EQ(rows[i].start, c.expected[i].start) << i;
            EXPECT_EQ(rows[i].length, c.expected[i].length) << i;
            EXPECT_EQ(rows[i].kind, c.expected[i].kind) << i;
        }
    }
}

TEST(RichTextTags, UnbalancedTextsHaveNoTagsAtAll)
{
    // One fault discards every tag, even a correct pair before it, as in the last text. The names
    // x, y, width and height are known only as quad attributes, so standing alone they spoil the
    // text, while an unknown name such as bold is left as plain text.
    const char* const texts[] = {
        "<color=red>never closed", "<b><i>x</b></i>", "x</b>", "<b>x</i>", "</quad>", "<quad></quad>",
        "<b>x</b><x>", "<y>", "<width=3>", "</height>", "<b>a</b><size=3>",
    };
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        // It starts as true so that the check below proves the parser reported the failure.
        bool balanced = true;
        EXPECT_TRUE(ParsedTags(text, &balanced).empty());
        EXPECT_FALSE(balanced);
    }
}

TEST(RichTextTags, NamesCompareOnTheLowByteWithCaseFolded)
{
    // 0x162 has the low byte 'b'; A-Z fold but other bytes do not.
    const std::vector<uint16_t> units = {'<', 0x162, '>', 'x', '<', '/', 'B', '>'};
    FormatTagList tags;
    ASSERT_TRUE(ParseFormatTags(texttest::Text(units), tags));
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[0].kind, 0x1u);
    EXPECT_TRUE(ParsedTags("<\xC2>x").empty());
}

TEST(RichTextTags, ColourValues)
{
    struct Case
    {
        const char* tag;
        uint32_t rgba;
    };
    // Values are packed red, green, blue, alpha. Three or four hex digits are doubled one by one,
    // so #f008 becomes ff 00 00 88, and a missing alpha is ff. Other digit counts, such as 5 or 9,
    // and unknown names give white.
    const Case cases[] = {
        {"<color=#FF000080>", 0xff000080},
        {"<color=#f00>", 0xff0000ff},
        {"<color=#f008>", 0xff000088},
        {"<color=#12345678>", 0x12345678},
        {"<color=#abcdef>", 0xabcdefff},
        {"<color=\"blue\">", 0x0000ffff},
        {"<color='#00ff00'>", 0x00ff00ff},
        {"<color=RED>", 0xff0000ff},
        {"<color=LightBlue>", 0xadd8e6ff},
        {"<color=magenta>", 0xff00ffff},
        {"<color=aqua>", 0x00ffffff},
        // A space is part of the value: no such name.
        {"<color=red >", 0xffffffff},
        {"<color=nothing>", 0xffffffff},
        {"<color=#>", 0xffffffff},
        {"<color=#1234>", 0x11223344},
        {"<color=#12345>", 0xffffffff},
        {"<color=#123456789>", 0xffffffff},
        {"<color=>", 0xffffffff},
        // Digits are not checked: 'z' is 'z' - 'a' + 10 = 35, ((3 × 16) mod 256) | 35.
        {"<color=#zzzzzz>", 0x333333ff},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tag);
        // The closing tag is added because an unclosed colour would make the parser drop the tag
        // under test.
        const FormatTag tag = FirstTag(std::string(c.tag) + "x</color>");
        EXPECT_EQ(tag.kind, 0x4u);
        EXPECT_EQ(Rgba(tag.format.color), c.rgba);
    }
}

TEST(RichTextTags, ColourParserOnItsOwn)
{
    // The length includes the '#'. Both forms must agree, so doubling a digit has to give the same
    // byte as writing it twice, even for a character that is no hex digit.
    EXPECT_EQ(Rgba(richtext::ParseRichTextColor("#zzz", 4)), Rgba(richtext::ParseRichTextColor("#zzzzzz", 7)));
    // A value of ten thousand characters is white.
    const std::string longValue = "#" + std::string(9999, 'f');
    EXPECT_EQ(Rgba(richtext::ParseRichTextColor(longValue.data(), longValue.size())), 0xffffffffu);
    const FormatTag tag = FirstTag("<color=" + longValue + ">x</color>");
    // Seven units for "<color=", 10000 for the value and one for '>' give 10008: a value too long
    // to be a colour is still skipped as a whole.
    EXPECT_EQ(tag.length, int32_t(7 + longValue.size() + 1));
    EXPECT_EQ(Rgba(tag.format.color), 0xffffffffu);
}

TEST(RichTextTags, SizesAndMaterialsAreDecimalIntegers)
{
    struct Case
    {
        const char* tag;
        int32_t size;
    };
    // Reading stops at the first character that is no digit, so 12px is 12 and abc is 0. Quotes
    // and a leading space are skipped, a minus sign is kept, and a number too large for 32 bits
    // ends at 2147483647.
    const Case cases[] = {
        {"<size=20>", 20},   {"<size=-5>", -5}, {"<size=99999999>", 99999999}, {"<size=99999999999>", 2147483647},
        {"<size=>", 0},      {"<size=abc>", 0}, {"<size=12px>", 12},           {"<size=\"14\">", 14},
        {"<size= 7>", 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(FirstTag(std::string(c.tag) + "x</size>").format.size, c.size);
    }
    // The parser does not check the range: a negative or very high material index is passed on,
    // and whoever uses it has to deal with it.
    EXPECT_EQ(FirstTag("<material=-1>x</material>").format.material, -1);
    EXPECT_EQ(FirstTag("<material=99>x</material>").format.material, 99);
}

TEST(RichTextTags, QuadAttributes)
{
    FormatTagList tags;
    ASSERT_TRUE(
        ParseFormatTags(texttest::Text("<quad material=1 size=20 x=0.5 y=0 width=0.5 height=0.5>"), tags));
    // One quad makes two records, itself and a closing one of length 0, so a stack fed with the
    // list returns to its old depth.
    ASSERT_EQ(tags.size(), 2u);
    const FormatTag& quad = tags[0];
    EXPECT_EQ(quad.kind, uint32_t(kFormatTagImage | kFormatTagMaterial | kFormatTagSize));
    EXPECT_EQ(quad.format.material, 1);
    EXPECT_EQ(quad.format.size, 20);
    EXPECT_EQ(quad.format.imageX, 0.5f);
    EXPECT_EQ(quad.format.imageY, 0.0f);
    EXPECT_EQ(quad.format.imageWidth, 0.5f);
    EXPECT_EQ(quad.format.imageHeight, 0.5f);
    EXPECT_EQ(tags[1].kind, quad.kind | kFormatTagClosing);
    EXPECT_EQ(tags[1].length, 0);

    struct Case
    {
        const char* tag;
        float x, y, width, height;
        uint32_t kind;
    };
    // Only material, size and colour add bits to the kind: a colour turns 0x20 into 0x24, while
    // the rectangle's values leave it unchanged. Exponents are read, so 1e1 is 10 and .5e-1 is
    // 0.05. A height given as 0 stays 0 and does not fall back to the default of 1.
    const Case cases[] = {
        // The default rectangle, names without '=' skipped, "b", "i" and "quad" ignored.
        {"<quad>", 0.0f, 0.0f, 1.0f, 1.0f, 0x20},
        {"<quad x y=0.25>", 0.0f, 0.25f, 1.0f, 1.0f, 0x20},
        {"<quad b=1 i=2 quad=3 x=2>", 2.0f, 0.0f, 1.0f, 1.0f, 0x20},
        {"<quad width=1e1 height=.5e-1>", 0.0f, 0.0f, 10.0f, 0.05f, 0x20},
        {"<quad x=abc y=3px>", 0.0f, 3.0f, 1.0f, 1.0f, 0x20},
        {"<quad color=#ff0000>", 0.0f, 0.0f, 1.0f, 1.0f, 0x24},
        {"<quad height=0>", 0.0f, 0.0f, 1.0f, 0.0f, 0x20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tag);
        const FormatTag tag = FirstTag(c.tag);
        EXPECT_EQ(tag.format.imageX, c.x);
        EXPECT_EQ(tag.format.imageY, c.y);
        EXPECT_EQ(tag.format.imageWidth, c.width);
        EXPECT_EQ(tag.format.imageHeight, c.height);
        EXPECT_EQ(tag.kind, c.kind);
    }
    // NaN never equals itself, so this case cannot sit in the table above, which compares with
    // EXPECT_EQ.
    EXPECT_TRUE(std::isnan(FirstTag("<quad width=NaN>").format.imageWidth));
    // A quad without its '>' runs to the end of the text: one unit past it.
    const FormatTag open = FirstTag("<quad x=1");
    // The text has 9 units and the tag claims 10, so code that steps over a tag by its length must
    // allow for landing beyond the end.
    EXPECT_EQ(open.length, 10);
}

TEST(RichTextTags, ApplyFormatTagPushesChangedCopiesAndPops)
{
    FormatTagList tags;
    ASSERT_TRUE(ParseFormatTags(texttest::Text("<b><color=#00ff00><size=30><material=2>x</material></size></color></b>"),
                                tags));
    // The stack starts with one base format, and each opening tag copies the top one before
    // changing it.
    TextFormatStack stack(1);
    stack[0].style = 2;
    stack[0].size = 16;
    for (size_t i = 0; i < 4; ++i)
        ApplyFormatTag(stack, tags[i]);
    ASSERT_EQ(stack.size(), 5u);
    // Bold is added to the italic base, 2 | 1 = 3, and does not replace it.
    EXPECT_EQ(stack.back().style, 3);
    EXPECT_EQ(Rgba(stack.back().color), 0x00ff00ffu);
    EXPECT_EQ(stack.back().size, 30);
    EXPECT_EQ(stack.back().material, 2);
    // The copy pushed by the bold tag still has the base size: the later size tag changed only its
    // own copy.
    EXPECT_EQ(stack[1].size, 16);
    for (size_t i = 4; i < tags.size(); ++i)
        ApplyFormatTag(stack, tags[i]);
    ASSERT_EQ(stack.size(), 1u);
    // The bottom element stays.
    ApplyFormatTag(stack, tags.back());
    // A closing tag on a stack of one is ignored, so back() stays valid for callers.
    EXPECT_EQ(stack.size(), 1u);
}

TEST(RichTextTags, LoneSurrogatesAndAPairSplitByATag)
{
    // The units are given directly because lone surrogates have no valid UTF-8 form. The tag at
    // units 1 to 3 splits a pair, and the parser must count each half as one ordinary unit.
    const std::vector<uint16_t> units = {0xD83D, '<', 'b', '>', 0xDE00, '<', '/', 'b', '>', 0xDC00};
    FormatTagList tags;
    ASSERT_TRUE(ParseFormatTags(texttest::Text(units), tags));
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[0].start, 1);
    EXPECT_EQ(tags[1].start, 5);
}

TEST(UTF16StringTest, BuildCopyAssignBorrow)
{
    UTF16String empty("");
    // An empty text allocates nothing, so its pointer is null and there is nothing to own.
    EXPECT_EQ(empty.text, nullptr);
    EXPECT_EQ(empty.length, 0);
    EXPECT_FALSE(empty.owns);
    UTF16String text("a\xC3\xA9\xF0\x9F\x98\x80");
    // The UTF-8 input has 7 bytes: one for a, two for U+00E9 and four for U+1F600, which needs a
    // surrogate pair, so 1 + 1 + 2 = 4 units.
    ASSERT_EQ(text.length, 4);
    EXPECT_TRUE(text.owns);
    EXPECT_EQ(text.text[1], 0xE9);
    EXPECT_EQ(text.text[2], 0xD83D);
    EXPECT_EQ(text.text[3], 0xDE00);
    UTF16String copy(text);
    EXPECT_NE(copy.text, text.text);
    EXPECT_EQ(std::vector<uint16_t>(copy.text, copy.text + 4), std::vector<uint16_t>(text.text, text.text + 4));
    UTF16String borrowed;
    // Borrowing takes the pointer without copying, so text must outlive borrowed.
    borrowed.Borrow(text.text, 2);
    EXPECT_FALSE(borrowed.owns);
    copy = borrowed;
    // Assigning from a borrowed text makes a copy of its own, so the result does not depend on how
    // long the source lives.
    EXPECT_TRUE(copy.owns);
    EXPECT_EQ(copy.length, 2);
    copy = UTF16String();
    EXPECT_EQ(copy.text, nullptr);
    // Ill-formed input gives an empty text.
    UTF16String bad("\xFF\xFE");
    EXPECT_EQ(bad.length, 0);
    EXPECT_EQ(bad.text, nullptr);
}
