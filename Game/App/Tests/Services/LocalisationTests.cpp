// Localised texts: the table read from the resources' text asset, the language fallback, formatting,
// the bad tables, accent stripping and the localised label on the UI kit's label.

#include <climits>
#include <string>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Localisation/Localisation.h"
#include "Game/App/Tests/Services/ServicesTestSupport.h"
#include "Game/GameTexts.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Runtime/Scripting/Tests/RaisedException.h"

namespace servicestest
{
namespace
{
using game::GameGlobals;
using game::Localisation;
using scriptingtest::Catch;

vantor::ManagedArray* Args(std::initializer_list<int32_t> values)
{
    vantor::Ref<vantor::ArrayOf<vantor::Ref<vantor::Object>>> args =
        vantor::ArrayOf<vantor::Ref<vantor::Object>>::New(int32_t(values.size()));
    int32_t i = 0;
    for (int32_t value : values)
        (*args)[i++] = vantor::Box(value);
    return args.Get();
}

class LocalisationTest : public ServicesTest
{
protected:
    void UseTable(const char* json) { AddTextResource(game::texts::kLocalisationAsset, json); }
    static std::string Get(const char* key) { return Utf8(Localisation::Get(key)); }
};

TEST_F(LocalisationTest, TextsComeInTheCurrentLanguageAndFallBackToLanguageZero)
{
    UseTable(R"([
        {"key": "start", "en": "Start", "fr": "Départ", "it": "", "ja": "スタート"},
        {"key": "quit", "en": "Quit", "de": "Beenden"},
        {"key": "silent", "fr": "Muet"}
    ])");
    struct Case
    {
        int32_t language;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {0, "start", "Start"},
        {1, "start", "Départ"},
        // An empty text and an absent member both fall back.
        {3, "start", "Start"},
        {2, "start", "Start"},
        {6, "start", "スタート"},
        {2, "quit", "Beenden"},
        // Indexes outside 0-7 read language 0.
        {9, "start", "Start"},
        {-1, "quit", "Quit"},
        {INT_MAX, "start", "Start"},
        // Unknown keys give the empty text; a known key without text in either language gives null.
        {1, "missing", ""},
        {0, "silent", "(null)"},
        {1, "silent", "Muet"},
    };
    for (const Case& c : cases)
    {
        GameGlobals::LanguageIndex = c.language;
        EXPECT_EQ(Get(c.key), c.expected) << c.language << " " << c.key;
    }
}

TEST_F(LocalisationTest, FormatFillsPlaceholdersOnlyWhenGivenValues)
{
    UseTable(R"([{"key": "laps", "en": "Lap {0} of {1}", "fr": "Tour {0}/{1}"},
                 {"key": "broken", "en": "Lap {0"}])");
    EXPECT_EQ(Utf8(Localisation::Format(S("laps"), Args({2, 5}))), "Lap 2 of 5");
    GameGlobals::LanguageIndex = 1;
    EXPECT_EQ(Utf8(Localisation::Format(S("laps"), Args({2, 5}))), "Tour 2/5");
    // The empty array leaves the text as it is, placeholders and all (a broken one too).
    EXPECT_EQ(Utf8(Localisation::Format(S("laps"), Args({}))), "Tour {0}/{1}");
    EXPECT_EQ(Utf8(Localisation::Format(S("broken"), Args({}))), "Lap {0");
    // The formatter's failure reaches the caller.
    EXPECT_EQ(Catch([] { Localisation::Format(S("broken"), Args({1})); }).className, "FormatException");
    EXPECT_EQ(Catch([] { Localisation::Format(S("laps"), Args({1})); }).className, "FormatException");
    EXPECT_EQ(Catch([] { Localisation::Format(S("laps"), nullptr); }).className, "NullReferenceException");
}

TEST_F(LocalisationTest, AMissingAssetIsLookedForAgainOnEveryCall)
{
    EXPECT_EQ(Get("start"), "");
    EXPECT_EQ(Get("start"), "");
    UseTable(R"([{"key": "start", "en": "Start"}])");
    EXPECT_EQ(Get("start"), "Start");
    // Once loaded, the tables stay: a later asset change is not read again.
    EXPECT_EQ(vantor::StringLength(Localisation::Get("quit")), 0);
}

TEST_F(LocalisationTest, ARepeatedKeyKeepsItsLastRowInEveryLanguage)
{
    std::string table = "[";
    for (int i = 0; i < 10000; ++i)
        table += "{\"key\": \"lap\", \"en\": \"Lap " + std::to_string(i) + "\", \"fr\": \"Tour\"},";
    // The last row has no French text: the earlier rows' French is overwritten with none.
    table += "{\"key\": \"lap\", \"en\": \"Last lap\"}]";
    UseTable(table.c_str());
    EXPECT_EQ(Get("lap"), "Last lap");
    GameGlobals::LanguageIndex = 1;
    EXPECT_EQ(Get("lap"), "Last lap");
    EXPECT_EQ(Localisation::TableOf(1)->_count - Localisation::TableOf(1)->_freeCount, 1);
}

TEST_F(LocalisationTest, ARowOfManyMembersStoresItsEightLanguages)
{
    std::string row = "[{\"key\": \"wide\"";
    for (int i = 0; i < 100000; ++i)
        row += ",\"x" + std::to_string(i) + "\": \"" + std::to_string(i) + "\"";
    row += ",\"zh\": \"宽\", \"en\": \"Wide\"}]";
    UseTable(row.c_str());
    EXPECT_EQ(Get("wide"), "Wide");
    GameGlobals::LanguageIndex = 7;
    EXPECT_EQ(Get("wide"), "宽");
}

TEST_F(LocalisationTest, BadTablesRaiseAndKeepTheRowsReadBeforeTheFault)
{
    struct Case
    {
        const char* json;
        const char* raised;
        const char* storedKey; // read before the fault, or null
    };
    const Case cases[] = {
        // A row without the key member, and rows that are not objects: no key, the argument failure.
        {R"([{"key": "a", "en": "A"}, {"en": "B"}, {"key": "c", "en": "C"}])", "ArgumentNullException", "a"},
        {R"([{"key": "a", "en": "A"}, "plain", {"key": "c", "en": "C"}])", "ArgumentNullException", "a"},
        {R"([{"key": "a", "en": "A"}, [1, 2]])", "ArgumentNullException", "a"},
        // Not JSON at all: the parser's failure; no container: nothing to read.
        {R"([{"key": "a"}]])", "Exception", nullptr},
        {"just words", "NullReferenceException", nullptr},
    };
    for (const Case& c : cases)
    {
        ClearLocalisation();
        ResetResources();
        UseTable(c.json);
        EXPECT_EQ(Catch([] { Localisation::Get("a"); }).className, c.raised) << c.json;
        if (c.storedKey != nullptr)
        {
            EXPECT_EQ(Utf8(Localisation::TableOf(0)->_values->Elements()[0].Get()), "A") << c.json;
        }
        EXPECT_EQ(Localisation::TableOf(0)->FindEntry(S("c")), -1) << c.json;
    }
}

TEST_F(LocalisationTest, AnObjectAtTheTopReadsItsMembersAsRows)
{
    // The root's count and items are read whatever the container: an object's members are its items.
    UseTable(R"({"first": {"key": "a", "en": "A"}, "second": {"key": "b", "en": "B"}})");
    EXPECT_EQ(Get("a"), "A");
    EXPECT_EQ(Get("b"), "B");
}

TEST_F(LocalisationTest, StripDiacriticsDropsTheMarksOfDecomposedCharacters)
{
    struct Case
    {
        std::u16string text;
        std::u16string expected;
    };
    const Case cases[] = {
        {u"Crème Brûlée", u"Creme Brulee"},
        {u"Ångström Œuvre", u"Angstrom Œuvre"},
        // Already decomposed marks go too; marks that are not non-spacing stay.
        {u"Cafe\u0301", u"Cafe"},
        {u"\u0915\u093f", u"\u0915\u093f"},
        // Hangul decomposes into jamo (no marks) and composes back.
        {u"\ud55c\uad6d", u"\ud55c\uad6d"},
        {u"", u""},
        // Unpaired surrogates pass through unchanged.
        {u"a\xd800" u"b\xdc00", u"a\xd800" u"b\xdc00"},
        {u"\xd800\u0301", u"\xd800"},
    };
    for (const Case& c : cases)
    {
        vantor::ManagedString* stripped =
            Localisation::StripDiacritics(vantor::StringNewUtf16(c.text.data(), int32_t(c.text.size())));
        EXPECT_EQ(std::u16string(stripped->Chars(), size_t(stripped->length)), c.expected);
    }
    EXPECT_EQ(Catch([] { Localisation::StripDiacritics(nullptr); }).className, "NullReferenceException");
}

class LocalisedLabelTest : public LocalisationTest
{
protected:
    void SetUp() override
    {
        LocalisationTest::SetUp();
        UseTable(R"([{"key": "garage", "en": "Garage", "pt": "GARAGEM", "ja": "ガレージ"}])");
        fallbackFont = AddFontResource(game::texts::kFallbackFont);
        ::GameObject& fontHolder = MakeObject("Font");
        bitmapFont = AddBehaviour<uikit::UIFont>(fontHolder);
        ::GameObject& holder = MakeObject("Title");
        label = AddBehaviour<uikit::UILabel>(holder);
        label->SetBitmapFont(bitmapFont);
        localised = AddBehaviour<game::LocalisedLabel>(holder);
        localised->Key = S("garage");
        localised->Suffix = S(":");
    }

    std::string Text() { return Utf8(label->GetText()); }
    bool ShowsFallbackFont() { return label->GetTrueTypeFont() == fallbackFont && label->GetBitmapFont() == nullptr; }
    bool ShowsBitmapFont() { return label->GetBitmapFont() == bitmapFont && label->GetTrueTypeFont() == nullptr; }

    kavraengine::Object* fallbackFont = nullptr;
    uikit::UIFont* bitmapFont = nullptr;
    uikit::UILabel* label = nullptr;
    game::LocalisedLabel* localised = nullptr;
};

TEST_F(LocalisedLabelTest, StartKeepsTheBitmapFontAndShowsTheKeysTextWithItsSuffix)
{
    EXPECT_EQ(localised->Label.Get(), label);
    RunFrame();
    EXPECT_EQ(localised->StartFont.Get(), bitmapFont);
    EXPECT_EQ(Text(), "Garage:");
    EXPECT_TRUE(ShowsBitmapFont());
    // Languages 6 and 7 take the dynamic font; back at 5 the start font returns.
    GameGlobals::LanguageIndex = 6;
    localised->Refresh();
    EXPECT_EQ(Text(), "ガレージ:");
    EXPECT_TRUE(ShowsFallbackFont());
    GameGlobals::LanguageIndex = 5;
    localised->LowerCase = true;
    localised->Refresh();
    EXPECT_EQ(Text(), "garagem:");
    EXPECT_TRUE(ShowsBitmapFont());
    GameGlobals::LanguageIndex = 7;
    EXPECT_TRUE(game::LocalisedLabel::UsesFallbackFont());
    localised->Refresh();
    EXPECT_EQ(Text(), "garage:");
}

TEST_F(LocalisedLabelTest, KeepTextChangesOnlyTheFont)
{
    localised->KeepText = true;
    label->SetText(S("Set in the scene"));
    GameGlobals::LanguageIndex = 5;
    RunFrame();
    EXPECT_TRUE(ShowsBitmapFont());
    GameGlobals::LanguageIndex = 6;
    localised->Refresh();
    EXPECT_TRUE(ShowsFallbackFont());
    EXPECT_EQ(Text(), "Set in the scene");
    GameGlobals::LanguageIndex = 5;
    localised->Refresh();
    EXPECT_TRUE(ShowsBitmapFont());
    EXPECT_EQ(Text(), "Set in the scene");
}
} // namespace
} // namespace servicestest
