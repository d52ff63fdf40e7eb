// The class library's regular expressions and string operations as converted code calls them.

#include "Platform/Vantor/Tests/VantorTestSupport.h"

#include <clocale>
#include <cmath>
#include <string>

#include "Platform/Vantor/CoreLibrary/Regex.h"
#include "Platform/Vantor/CoreLibrary/TextOperations.h"

namespace vtest
{
namespace
{
class TextTest : public VantorTest
{
};

// Takes UTF-16 with its length, so tests can build texts that UTF-8 cannot hold, such as unpaired
// surrogates.
ManagedString* U16(const std::u16string& text)
{
    return StringNewUtf16(text.data(), int32_t(text.size()));
}

std::string ClassNameOf(Object* exception)
{
    // A null exception becomes readable text, so a call that did not raise fails the comparison
    // with a clear message instead of reading through null.
    return exception == nullptr ? "(nothing raised)" : exception->klass->name;
}

TEST_F(TextTest, RegexMatchReplaceAndCount)
{
    Ref<Regex> separator = Regex::New(StringNew("ZR|R"));
    int32_t index = -1, length = -1;
    // Both alternatives could match in 55ZR16, but the search reaches Z at index 2 before R at
    // index 3, so the match is ZR with length 2.
    ASSERT_TRUE(separator->Match(StringNew("55ZR16"), 0, index, length));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(length, 2);
    EXPECT_FALSE(separator->Match(StringNew("5516"), 0, index, length));
    EXPECT_EQ(Utf8(separator->Replace(StringNew("55R16R2"), StringNew("_"), 1)), "55_16R2");
    // A count of -1 sets no limit, and the search starts at unit 3: the R at index 2 stays, the
    // two after it go, and 55R16R2R becomes 55R162.
    EXPECT_EQ(Utf8(separator->Replace(StringNew("55R16R2R"), StringNew(""), -1, 3)), "55R162");
    EXPECT_EQ(Utf8(separator->Replace(StringNew("55R16R2"), nullptr)), "55162");
    EXPECT_EQ(separator->CountMatches(StringNew("RZRxR")), 3);
    EXPECT_TRUE(separator->IsMatch(StringNew("R")));
    // Empty matches move on by one unit.
    EXPECT_EQ(Regex::New(StringNew("x*"))->CountMatches(StringNew("ab")), 3);
    EXPECT_EQ(Regex::New(StringNew("[0-9]+"))->CountMatches(StringNew("gold 3, silver 12, bronze 0")), 3);
}

TEST_F(TextTest, RegexCountsUtf16Units)
{
    // U+1F697 (two units) before the match, and an unpaired surrogate inside the text.
    ManagedString* text = U16(u"\U0001F697R\xD800R");
    Ref<Regex> r = Regex::New(StringNew("R"));
    int32_t index = -1, length = -1;
    ASSERT_TRUE(r->Match(text, 0, index, length));
    EXPECT_EQ(index, 2);
    // The search starts on the unpaired surrogate at unit 3, which counts as one unit, so the next
    // R is at 4.
    ASSERT_TRUE(r->Match(text, 3, index, length));
    EXPECT_EQ(index, 4);
    EXPECT_EQ(r->CountMatches(text), 2);
    ManagedString* replaced = r->Replace(text, StringNew("_"));
    // Compared as units, because the lone surrogate would not survive a conversion to UTF-8.
    EXPECT_EQ(std::u16string(replaced->Chars(), size_t(replaced->length)), u"\U0001F697_\xD800_");
    // A pattern of units outside the BMP matches them as units.
    EXPECT_TRUE(Regex::New(U16(u"\U0001F697"))->IsMatch(text));
}

// A pattern that backtracks without end stops at the match limit with the timeout exception.
TEST_F(TextTest, RunawayPatternStopsAtTheMatchLimit)
{
    // Both x+ and the outer group can divide a run of x in many ways, and the final z makes every
    // division fail, so the work grows exponentially with the length of the run.
    Ref<Regex> runaway = Regex::New(StringNew("(x+x+)+$"));
    ManagedString* text = StringNew((std::string(40, 'x') + "z").c_str());
    Object* e = CatchManaged([&] { runaway->IsMatch(text); });
    ASSERT_EQ(ClassNameOf(e), "RegexMatchTimeoutException");
    EXPECT_EQ(std::string(e->klass->nameSpace), "System.Text.RegularExpressions");
    // The same pattern on a short text ends well within the limit.
    EXPECT_FALSE(runaway->IsMatch(StringNew("xxxz")));
}

TEST_F(TextTest, RegexBadArguments)
{
    EXPECT_EQ(ClassNameOf(CatchManaged([] { Regex::New(StringNew("(a")); })), "ArgumentException");
    EXPECT_EQ(ClassNameOf(CatchManaged([] { Regex::New(nullptr); })), "ArgumentNullException");
    Ref<Regex> r = Regex::New(StringNew("a"));
    int32_t index, length;
    EXPECT_EQ(ClassNameOf(CatchManaged([&] { r->Match(nullptr, 0, index, length); })),
              "ArgumentNullException");
    // The text has two units, so a start of 3 lies beyond its end.
    EXPECT_EQ(ClassNameOf(CatchManaged([&] { r->Match(StringNew("ab"), 3, index, length); })),
              "ArgumentOutOfRangeException");
}

TEST_F(TextTest, SplitAndReplace)
{
    // The separator at the end yields an empty last part, so two separators give three parts.
    ArrayOf<Ref<ManagedString>>* parts = StringSplit(StringNew("205/55R16/"), u'/');
    ASSERT_EQ(parts->Length(), 3u);
    EXPECT_EQ(Utf8((*parts)[0].Get()), "205");
    EXPECT_EQ(Utf8((*parts)[1].Get()), "55R16");
    EXPECT_EQ(Utf8((*parts)[2].Get()), "");
    EXPECT_EQ(StringSplit(StringEmpty(), u'/')->Length(), 1u);
    // Null as the new text deletes the matches, including those at both ends.
    EXPECT_EQ(Utf8(StringReplace(StringNew(" 2 05 "), StringNew(" "), nullptr)), "205");
    EXPECT_EQ(Utf8(StringReplace(StringNew("aXbXX"), StringNew("X"), StringNew("yy"))), "ayybyyyy");
    EXPECT_EQ(ClassNameOf(CatchManaged([] { StringReplace(StringNew("a"), StringEmpty(), nullptr); })),
              "ArgumentException");
    // A null text stands for a null receiver, hence the null reference error rather than an
    // argument error.
    EXPECT_EQ(ClassNameOf(CatchManaged([] { StringSplit(nullptr, u'/'); })), "NullReferenceException");
}

TEST_F(TextTest, ContainsIsAnOrdinalSearch)
{
    EXPECT_TRUE(StringContains(StringNew("GravelTrap"), StringNew("Gravel")));
    EXPECT_TRUE(StringContains(StringNew("GravelTrap"), StringNew("Trap")));
    EXPECT_FALSE(StringContains(StringNew("GravelTrap"), StringNew("gravel"))); // case counts
    EXPECT_FALSE(StringContains(StringNew("Gra"), StringNew("Gravel")));
    // An empty value counts as found, even in an empty text.
    EXPECT_TRUE(StringContains(StringNew("x"), StringEmpty()));
    EXPECT_TRUE(StringContains(StringEmpty(), StringEmpty()));
    EXPECT_EQ(ClassNameOf(CatchManaged([] { StringContains(StringNew("a"), nullptr); })), "ArgumentNullException");
    EXPECT_EQ(ClassNameOf(CatchManaged([] { StringContains(nullptr, StringNew("a")); })),
              "NullReferenceException");
}

TEST_F(TextTest, ContainsOfAUtf8LiteralMatchesTheManagedSearch)
{
    struct Case
    {
        const char* text;
        const char* value;
    };
    const std::string longValue(100, 'a');
    const std::string longText = "x" + longValue + "y";
    // The rows cover values longer than the text, multi-byte characters and a long value found at
    // index 1. One literal is split in two because the hex escape would otherwise take the
    // following e as a further digit.
    const Case cases[] = {{"GravelTrap", "Gravel"},
                          {"GravelTrap", "Trap"},
                          {"GravelTrap", "gravel"},
                          {"Gra", "Gravel"},
                          {"x", ""},
                          {"", ""},
                          {"Stra\xc3\x9f"
                           "e 1",
                           "\xc3\x9f"},
                          {"Kerb \xf0\x9f\x8f\x81", "\xf0\x9f\x8f\x81"},
                          {"Kerb", "\xf0\x9f\x8f\x81"},
                          {longText.c_str(), longValue.c_str()},
                          {"aaa", longValue.c_str()}};
    for (const Case& c : cases)
        EXPECT_EQ(StringContainsUtf8(StringNew(c.text), c.value),
                  StringContains(StringNew(c.text), StringNew(c.value)))
            << c.text << " / " << c.value;
    // Agreement alone would also hold if both searches missed the character, so a hit is asked for
    // directly.
    EXPECT_TRUE(StringContainsUtf8(StringNew("Kerb \xf0\x9f\x8f\x81"), "\xf0\x9f\x8f\x81"));
    // A truncated sequence in the literal is searched for as U+FFFD.
    EXPECT_TRUE(StringContainsUtf8(StringNew("a\xef\xbf\xbd"), "\xc3"));
    EXPECT_EQ(ClassNameOf(CatchManaged([] { StringContainsUtf8(StringNew("a"), nullptr); })),
              "ArgumentNullException");
    EXPECT_EQ(ClassNameOf(CatchManaged([] { StringContainsUtf8(nullptr, "a"); })), "NullReferenceException");
}

TEST_F(TextTest, SingleParseIgnoresTheLocale)
{
    struct Case
    {
        const char* text;
        float value;
    };
    // Blanks around the number, a leading plus, and a missing digit on one side of the point are
    // accepted; a value too large for float becomes infinity instead of raising.
    const Case cases[] = {{"205", 205.0f},  {" 55 ", 55.0f}, {"-1.5", -1.5f},     {"+.25", 0.25f},
                          {"1e3", 1000.0f}, {"16.", 16.0f},  {"1e40", HUGE_VALF}, {"-1e40", -HUGE_VALF}};
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied, because a later setlocale call may overwrite the string that the pointer names.
    const std::string saved = previous != nullptr ? previous : "C";
    // A locale whose decimal point is "," (when the machine has one) changes nothing.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    for (const Case& c : cases)
        EXPECT_EQ(SingleParseInvariant(StringNew(c.text)), c.value) << c.text;
    // Restored at once, since the locale belongs to the whole process and would reach later tests.
    std::setlocale(LC_NUMERIC, saved.c_str());
    // The whole text must be a number: 5x and 1 2 fail although they begin with one, and the comma
    // is refused as a decimal point. The last text is a digit outside ASCII.
    for (const char* bad : {"", " ", "x5", "5x", "1,5", "1e", ".", "-", "1 2", "\xef\xbc\x95"})
        EXPECT_EQ(ClassNameOf(CatchManaged([&] { SingleParseInvariant(StringNew(bad)); })), "FormatException")
            << bad;
    EXPECT_EQ(ClassNameOf(CatchManaged([] { SingleParseInvariant(nullptr); })), "ArgumentNullException");
    // The length of 3 keeps the zero byte and the 2 after it; a parser that stopped at the zero
    // would accept this as 1. The literal is split so that the 2 is not read as part of the octal
    // escape.
    ManagedString* withNul = StringNewWithLength("1\0"
                                                 "2",
                                                 3);
    EXPECT_EQ(ClassNameOf(CatchManaged([&] { SingleParseInvariant(withNul); })), "FormatException");
}

std::u16string Units(const ManagedString* text)
{
    return std::u16string(text->Chars(), size_t(text->length));
}

TEST_F(TextTest, NormalisationComposesAndDecomposes)
{
    struct Case
    {
        std::u16string text;
        std::u16string formD;
        std::u16string formC;
    };
    // Marks are sorted by combining class: the dot below goes before the acute, and composing then
    // joins a with the dot to U+1EA1 and leaves the acute over. U+1D15E stays split even in form
    // C, because Unicode excludes it from composition.
    const Case cases[] = {
        {u"Cr\u00e8me", u"Cre\u0300me", u"Cr\u00e8me"},
        {u"e\u0301", u"e\u0301", u"\u00e9"},
        // Canonical order of two marks; Hangul syllables split into jamo.
        {u"a\u0301\u0323", u"a\u0323\u0301", u"\u1ea1\u0301"},
        {u"\ud55c", u"\u1112\u1161\u11ab", u"\ud55c"},
        // Characters outside the basic plane, and unpaired surrogates, which pass as they are.
        {u"\U0001d15e", u"\U0001d157\U0001d165", u"\U0001d157\U0001d165"},
        {u"x\xd800y\xdc00", u"x\xd800y\xdc00", u"x\xd800y\xdc00"},
        {u"", u"", u""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Units(StringNormalize(U16(c.text), NormalizationForm::FormD)), c.formD);
        EXPECT_EQ(Units(StringNormalize(U16(c.text), NormalizationForm::FormC)), c.formC);
    }
    // A text already in the form is answered as it is.
    ManagedString* plain = StringNew("plain");
    EXPECT_EQ(StringNormalize(plain, NormalizationForm::FormD), plain);
    EXPECT_EQ(ClassNameOf(CatchManaged([] { StringNormalize(nullptr, NormalizationForm::FormC); })),
              "NullReferenceException");
}

TEST_F(TextTest, CategoriesAndInvariantLowerCase)
{
    struct Case
    {
        char16_t unit;
        UnicodeCategory category;
    };
    // One UTF-16 unit is classified at a time, so half of a pair is reported as a surrogate.
    const Case cases[] = {
        {u'A', UnicodeCategory::UppercaseLetter},      {u'z', UnicodeCategory::LowercaseLetter},
        {0x0301, UnicodeCategory::NonSpacingMark},     {0x0903, UnicodeCategory::SpacingCombiningMark},
        {u'7', UnicodeCategory::DecimalDigitNumber},   {u' ', UnicodeCategory::SpaceSeparator},
        {u'(', UnicodeCategory::OpenPunctuation},      {u'_', UnicodeCategory::ConnectorPunctuation},
        {0xd800, UnicodeCategory::Surrogate},          {0xdfff, UnicodeCategory::Surrogate},
        {0xe000, UnicodeCategory::PrivateUse},         {0x0378, UnicodeCategory::OtherNotAssigned},
        {0x00ab, UnicodeCategory::InitialQuotePunctuation}, {u'$', UnicodeCategory::CurrencySymbol},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CharGetUnicodeCategory(c.unit), c.category) << int(c.unit);
    // U+0130 becomes a plain i, one unit for one, and U+10400 is mapped as a pair, since neither
    // half has a lower case alone.
    EXPECT_EQ(Units(StringToLowerInvariant(U16(u"GARAGE \u00c9T\u00c9 \u0130 \U00010400"))),
              u"garage \u00e9t\u00e9 i \U00010428");
    // Split so that the B is not taken into the hex escape; the lone surrogate passes unchanged.
    EXPECT_EQ(Units(StringToLowerInvariant(U16(u"A\xd800" u"B"))), u"a\xd800" u"b");
    ManagedString* lower = StringNew("lap 3");
    EXPECT_EQ(StringToLowerInvariant(lower), lower);
    EXPECT_EQ(ClassNameOf(CatchManaged([] { StringToLowerInvariant(nullptr); })), "NullReferenceException");
    // Upper case: simple mappings only (a sharp s stays one character).
    EXPECT_EQ(Units(StringToUpperInvariant(U16(u"lap été ß 𐐨"))),
              u"LAP ÉTÉ ß 𐐀");
    // No letter needs changing, so the same object is returned.
    ManagedString* upper = StringNew("GO 60");
    EXPECT_EQ(StringToUpperInvariant(upper), upper);
    EXPECT_EQ(ClassNameOf(CatchManaged([] { StringToUpperInvariant(nullptr); })), "NullReferenceException");
}
} // namespace
} // namespace vtest
