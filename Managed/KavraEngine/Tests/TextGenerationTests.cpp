// KavraEngine.TextGenerator, TextGenerationSettings, Font and Gradient over the engine's text generator
// and fonts on the DejaVu Sans face: results equal to the native generator's, the result cache, the lazy
// lists and their fills, settings validation, disposal, the font's glyph queries and notifications, and
// the gradient's native record.

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/Math/Gradient.h"
#include "Managed/KavraEngine/Tests/EngineTestImage.h"
#include "Managed/KavraEngine/Tests/MeshTestSupport.h"
#include "Managed/KavraEngine/Text/Font.h"
#include "Managed/KavraEngine/Text/TextGenerator.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Runtime/Foundation/Curves/Gradient.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Text/FontShellServices.h"
#include "Runtime/Text/FontSystem.h"
#include "Runtime/Text/Tests/TestFonts.h"
#include "Runtime/Text/Tests/TextTestSupport.h"
#include "Runtime/Text/TextGenerator.h"

namespace enginetest
{
namespace
{
namespace ke = kavraengine;

// Fixture that sets the managed text classes beside the native generator. A test makes a native
// font with DejaVu, turns it into its managed object with Wrap, puts that into Settings and hands
// it to a generator from NewGenerator; Bytes, ListBytes and ArrayBytes then flatten the results so
// that managed and native records can be compared as memory.
class ManagedTextGenerationTest : public ManagedMeshTest
{
protected:
    void RegisterMoreClasses() override
    {
        // The base's classes stay registered and the text classes are added to them, since these
        // tests use both sets.
        ManagedMeshTest::RegisterMoreClasses();
        RegisterTextClasses();
    }
    void SetUp() override
    {
        // The base goes first: the record filled in below belongs to the script manager, and the
        // class lookups need the scripting images to be there.
        ManagedMeshTest::SetUp();
        // A reference, so the assignments below go into the script manager's own record and not
        // into a copy.
        CommonScriptingClasses& common = GetScriptManagerRecord().commonClasses;
        common.uiVertex = FindScriptingClass("KavraEngine.dll", "KavraEngine", "UIVertex");
        common.uiCharInfo = FindScriptingClass("KavraEngine.dll", "KavraEngine", "UICharInfo");
        common.uiLineInfo = FindScriptingClass("KavraEngine.dll", "KavraEngine", "UILineInfo");
        common.systemString = ScriptingClassFromName(ScriptingGetCoreLibraryImage(), "System", "String");
        // The capabilities are shared by the whole process, which is why TearDown ends with
        // ResetGraphicsCaps.
        GetGraphicsCaps().maxTextureSize = 4096;
        texttest::StartFontSystemWithDejaVuFallback();
        // The listeners' record is shared between tests; entries left by an earlier one would
        // spoil the exact comparisons in the rebuild test.
        enginetest::Heard().clear();
    }
    void TearDown() override
    {
        // The native generators are freed before the base takes the scripting side down. A test
        // may have disposed its generator already: a second Dispose finds a null nativePtr and
        // does nothing.
        for (vantor::Ref<ke::TextGenerator>& generator : generators)
            generator->Dispose();
        generators.clear();
        ManagedMeshTest::TearDown();
        // The font system, the shell services and the capabilities outlive a single test, so each
        // is put back here for whichever test runs next.
        CleanupFontSystem();
        SetFontShellServices(nullptr);
        ResetGraphicsCaps();
    }

    // A dynamic font on the embedded DejaVu Sans face with a texture of its own.
    ::Font* DejaVu(int32_t fontSize = 16)
    {
        auto* font = static_cast<::Font*>(
            ::Object::CreateByClassID(ClassID::Font, 0, kMemBaseObject, kCreateObjectDefault));
        // Reset runs before the fields are filled in, so that it cannot put defaults over them.
        font->Reset();
        // This convert case is what makes the font a dynamic one;
        // FontQueriesOnADynamicAndABitmapFont sees it through get_dynamic.
        font->m_ConvertCase = kDynamicFontConvertCase;
        font->m_FontNames = {"DejaVu Sans"};
        font->m_FontSize = fontSize;
        font->m_FontData = texttest::ReadFile(texttest::kDejaVuSansPath);
        float lineSpacing = 0.0f, ascent = 0.0f;
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value and would not
        // compile in a function that returns a pointer.
        EXPECT_TRUE(GetFontFileMetricsAtSize(font->m_FontData, fontSize, lineSpacing, ascent));
        font->m_LineSpacing = lineSpacing;
        font->m_Ascent = ascent;
        font->m_Texture = static_cast<Texture2D*>(
            ::Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
        // Called last, when names, size, font data, metrics and texture are all in place for the
        // font to pick up.
        font->OnAfterLoad(1);
        return font;
    }
    // Disposed at the end of the test (the collector does not finalise them before the leak check).
    ke::TextGenerator* NewGenerator(int32_t initialCapacity = 50)
    {
        ke::TextGenerator* generator = ke::TextGenerator::New(initialCapacity);
        // The Ref stored here lasts until TearDown, so the plain pointer that is returned can be
        // used for the whole test.
        generators.push_back(generator);
        return generator;
    }
    std::vector<vantor::Ref<ke::TextGenerator>> generators;

    // The cast is unchecked: the argument has to be a font whose managed object is of the Font
    // class.
    static ke::Font* Wrap(::Font* font) { return static_cast<ke::Font*>(ScriptingWrapperForObject(font)); }

    static ke::TextGenerationSettings Settings(ke::Font* font)
    {
        // Value-initialised, so every field not named below is zero, false or null. Style, best
        // fit and the out-of-bounds flag are therefore off unless a test turns them on.
        ke::TextGenerationSettings s{};
        s.font = font;
        // Three different channel values, so swapped channels would show. As bytes they are 255,
        // 128 and 64, for example 0.25 × 255 + 0.5 = 64.25, cut to 64.
        s.color = ke::Color{1.0f, 0.5f, 0.25f, 1.0f};
        // Zero asks for no size of its own. It is also the value a bitmap font takes without a
        // warning.
        s.fontSize = 0;
        s.lineSpacing = 1.0f;
        s.richText = true;
        s.scaleFactor = 1.0f;
        s.textAnchor = ke::TextAnchor::UpperLeft;
        s.resizeTextMinSize = 10;
        s.resizeTextMaxSize = 40;
        s.generationExtents = ke::Vector2{200.0f, 100.0f};
        s.pivot = ke::Vector2{0.5f, 0.5f};
        return s;
    }
    // Usable only until Dispose, which sets nativePtr to null; after that this would dereference a
    // null pointer.
    static ::TextGeneratorData& NativeOf(ke::TextGenerator* generator)
    {
        return *static_cast<::TextGeneratorData*>(generator->nativePtr);
    }
    // Flattens records to bytes, so that a managed struct and its native counterpart, which are
    // different C++ types, can be compared. The comparison covers layout and field order as well
    // as values.
    template <class T> static std::vector<uint8_t> Bytes(const T* records, size_t count)
    {
        std::vector<uint8_t> bytes(count * sizeof(T));
        // An empty vector's data() may be null, and memcpy must not be given a null pointer even
        // for zero bytes.
        if (count != 0)
            std::memcpy(bytes.data(), records, bytes.size());
        return bytes;
    }
    template <class T> static std::vector<uint8_t> ListBytes(vantor::List<T>* list)
    {
        // Counts by _size and not by the length of the item array, which is the capacity: a list
        // of one line can sit in an array of 20, and the other 19 slots are not results.
        return Bytes(list->_items->Elements(), size_t(list->_size));
    }
    template <class T> static std::vector<uint8_t> ArrayBytes(vantor::ArrayOf<T>* array)
    {
        return Bytes(array->Elements(), size_t(array->Count()));
    }
    static const vantor::Method* ListenerMethod(const char* name, int parameterCount)
    {
        // The method is found by its name and parameter count, so both must match the Listener
        // class exactly.
        return vantor::FindMethod(vantor::ClassOf<Listener>(), name, parameterCount);
    }
};

// Runs one text through the managed Populate and through a native generator called directly, then
// compares counts, lists, arrays and extents of the two.
TEST_F(ManagedTextGenerationTest, PopulateGivesTheNativeGeneratorsRecordsByteForByte)
{
    ::Font* font = DejaVu();
    ke::TextGenerator* generator = NewGenerator();
    ke::TextGenerationSettings s = Settings(Wrap(font));
    s.horizontalOverflow = 0;
    // Narrow enough to wrap the text, so that line records beyond the first are compared too.
    s.generationExtents = ke::Vector2{80.0f, 100.0f};
    const char* text = "Lap <b>3</b> of 5, best 1:02.4";
    ASSERT_TRUE(generator->Populate(S(text), s));

    ::TextGeneratorData direct;
    // The arguments spell out what Settings holds, so a change there needs the same change here:
    // 255, 128, 64, 255 are its colour in bytes, 10 and 40 its resize limits, followed by the 80 ×
    // 100 extents set above and the 0.5 pivot.
    direct.Populate(text, font, ColorRGBA32(255, 128, 64, 255), 0, 0, true, false, 1.0f, 1.0f, 10, 40, 0, 0,
                    false, 0, Vector2f(80.0f, 100.0f), Vector2f(0.5f, 0.5f), false);
    ASSERT_TRUE(direct.IsPopulated());
    ASSERT_GT(direct.GetLineCount(), 1); // wrapped at the width
    EXPECT_EQ(generator->get_vertexCount(), direct.GetVertexCount());
    EXPECT_EQ(generator->get_characterCount(), direct.GetCharacterCount());
    EXPECT_EQ(generator->get_lineCount(), direct.GetLineCount());
    EXPECT_EQ(ListBytes(generator->get_verts()),
              Bytes(direct.GetVertices().data(), direct.GetVertices().size()));
    EXPECT_EQ(ListBytes(generator->get_characters()),
              Bytes(direct.GetCharacters().data(), direct.GetCharacters().size()));
    EXPECT_EQ(ListBytes(generator->get_lines()), Bytes(direct.GetLines().data(), direct.GetLines().size()));
    // The lists were filled by the getters above; the array members return the same records in a
    // newly read array and are checked on their own.
    EXPECT_EQ(ArrayBytes(generator->GetVerticesArray()),
              Bytes(direct.GetVertices().data(), size_t(direct.GetVertexCount())));
    EXPECT_EQ(ArrayBytes(generator->GetCharactersArray()),
              Bytes(direct.GetCharacters().data(), direct.GetCharacters().size()));
    EXPECT_EQ(ArrayBytes(generator->GetLinesArray()),
              Bytes(direct.GetLines().data(), direct.GetLines().size()));
    const ke::Rect extents = generator->get_rectExtents();
    EXPECT_EQ(extents.x, 0.0f);
    EXPECT_EQ(extents.width, direct.GetRectExtents().width);
    EXPECT_EQ(extents.height, direct.GetRectExtents().height);
    // The colour crossed rounded: 0.5 × 255 + 0.5 is 128.
    EXPECT_EQ(generator->get_verts()->_items->Elements()[0].color.g, 128);
}

// Changes one setting at a time and tells from the native generator's vertex count whether the
// managed call generated again or kept its last result.
TEST_F(ManagedTextGenerationTest, EqualTextAndSettingsReuseTheLastResult)
{
    ::Font* font = DejaVu();
    ke::TextGenerator* generator = NewGenerator();
    const ke::TextGenerationSettings s = Settings(Wrap(font));
    ::TextGeneratorData& native = NativeOf(generator);
    // A marker result written into the native generator behind the managed one's back: a managed call that
    // generates replaces it, one that reuses the last result leaves it.
    const auto mark = [&]
    {
        // The marker's count cannot be mistaken for a row's result: with four vertices a character
        // and four for the cursor, "x" gives 8, "Podium" 28 and "Podium!" 32.
        native.Populate("x", font, ColorRGBA32(0, 0, 0, 0), 0, 0, false, false, 1, 1, 0, 0, 0, 0, false, 0,
                        Vector2f(200, 100), Vector2f(0, 0), false);
        return native.GetVertexCount();
    };
    struct Row
    {
        const char* what;
        const char* text;
        // A plain function pointer, so the lambdas in the table cannot capture anything; each
        // works only on the settings passed to it.
        void (*change)(ke::TextGenerationSettings&);
        bool generates;
    };
    // The colour rows sit on both sides of a byte step. Green 0.501 gives 128.255 and stays 128
    // like 0.5, so the result is reused; 0.49 gives 125.45, so 125, and the text is generated
    // again.
    const Row rows[] = {
        {"same", "Podium", [](ke::TextGenerationSettings&) {}, false},
        {"colour below 1/255", "Podium", [](ke::TextGenerationSettings& x) { x.color.g += 0.001f; }, false},
        {"nearly equal scale", "Podium", [](ke::TextGenerationSettings& x) { x.scaleFactor += 1e-8f; },
         false},
        {"other text", "Podium!", [](ke::TextGenerationSettings&) {}, true},
        {"colour a step lower", "Podium", [](ke::TextGenerationSettings& x) { x.color.g = 0.49f; }, true},
        {"font size", "Podium", [](ke::TextGenerationSettings& x) { x.fontSize = 20; }, true},
        {"out-of-bounds flag", "Podium", [](ke::TextGenerationSettings& x) { x.generateOutOfBounds = true; },
         true},
        {"pivot", "Podium", [](ke::TextGenerationSettings& x) { x.pivot.x = 0.0f; }, true},
        {"no font", "Podium", [](ke::TextGenerationSettings& x) { x.font = nullptr; }, true},
    };
    for (const Row& row : rows)
    {
        // Without this the next call could reuse the previous row's result and leave that row's
        // marker in the native generator, instead of starting from a real one.
        generator->Invalidate();
        ASSERT_TRUE(generator->Populate(S("Podium"), s)) << row.what;
        const int32_t marker = mark();
        // A copy for each row, so that one row's change does not carry over into the next.
        ke::TextGenerationSettings changed = s;
        row.change(changed);
        const bool valid = generator->Populate(S(row.text), changed);
        // A count different from the marker's means the native generator was run again.
        EXPECT_EQ(native.GetVertexCount() != marker, row.generates) << row.what;
        // A reused result returns the earlier success. A new generation succeeds only with a live
        // font, so the row without a font generates and returns false.
        EXPECT_EQ(valid, !row.generates || ke::Object::Exists(changed.font.ptr)) << row.what;
    }

    // The lists are read once per generation; after Invalidate an equal call generates and they refill.
    generator->Invalidate();
    ASSERT_TRUE(generator->Populate(S("Podium"), s));
    const int32_t vertices = generator->get_verts()->_size;
    mark();
    // The native generator now holds the marker's 8 vertices, yet the list still has the size of
    // the real result: it was filled on the first read and is not read again.
    EXPECT_EQ(generator->get_verts()->_size, vertices);
    generator->Invalidate();
    EXPECT_TRUE(generator->Populate(S("Podium"), s));
    EXPECT_EQ(native.GetVertexCount(), vertices);
    EXPECT_EQ(generator->get_verts()->_size, vertices);
}

TEST_F(ManagedTextGenerationTest, VisibleCharactersPreferredSizesAndCapacities)
{
    ke::TextGenerator* generator = NewGenerator();
    const ke::TextGenerationSettings s = Settings(Wrap(DejaVu()));
    EXPECT_EQ(generator->get_characterCountVisible(), 0); // nothing generated
    // The return value is not checked here, only that an empty text leaves no visible character.
    generator->Populate(S(""), s);
    EXPECT_EQ(generator->get_characterCountVisible(), 0);
    ASSERT_TRUE(generator->Populate(S("ab"), s));
    ASSERT_EQ(generator->get_vertexCount(), 12); // two quads and the cursor's
    // The last string is replaced without generating, to separate the two limits on the count.
    // With 12 vertices there are two quads besides the cursor's: a string of five gives 2, a
    // string of one gives 1, the smaller each time.
    generator->lastString = S("abcde");
    EXPECT_EQ(generator->get_characterCountVisible(), 2);
    generator->lastString = S("a");
    EXPECT_EQ(generator->get_characterCountVisible(), 1);

    // Width without wrapping; height wrapped at the extents' width.
    ke::TextGenerationSettings narrow = s;
    narrow.generationExtents = ke::Vector2{60.0f, 10.0f};
    const float width = generator->GetPreferredWidth(S("Fastest lap of the day"), narrow);
    const float height = generator->GetPreferredHeight(S("Fastest lap of the day"), narrow);
    EXPECT_GT(width, 60.0f);
    const float oneLine = generator->GetPreferredHeight(S("Fastest"), narrow);
    // Compares against one line of the same settings, so no font metric is written down here. The
    // text must take at least about two lines; one unit is left for rounding.
    EXPECT_GT(height, 2.0f * oneLine - 1.0f);

    struct Capacity
    {
        int32_t initial, vertices, characters;
    };
    // Room is made for the cursor as well: a capacity of n gives n + 1 characters and 4 × (n + 1)
    // vertices, so 7 gives 8 and 32. The line list starts at 20 whatever the capacity.
    for (const Capacity& row : {Capacity{0, 4, 1}, Capacity{50, 204, 51}, Capacity{7, 32, 8}})
    {
        ke::TextGenerator* sized = NewGenerator(row.initial);
        EXPECT_EQ(sized->verts->_items->Count(), row.vertices) << row.initial;
        EXPECT_EQ(sized->characters->_items->Count(), row.characters) << row.initial;
        EXPECT_EQ(sized->lines->_items->Count(), 20) << row.initial;
        EXPECT_EQ(sized->verts->_size, 0);
    }
}

// Covers both ways a list is filled: an item array that is too short is replaced by one of the
// exact length, and a longer one is kept and only its front overwritten.
TEST_F(ManagedTextGenerationTest, ListFillsReplaceShortItemArraysAndKeepLongOnes)
{
    ke::TextGenerator* generator = NewGenerator(0); // 4 vertices, 1 character, 20 lines
    // Three letters and the cursor need more than the 4 vertices and 1 character there is room
    // for, while their single line fits into the 20 slots.
    ASSERT_TRUE(generator->Populate(S("Pit"), Settings(Wrap(DejaVu()))));
    const int32_t vertexCount = generator->get_vertexCount();
    const int32_t characterCount = generator->get_characterCount();
    // The item arrays are noted before the lists are first read, so that a replaced array can be
    // told from a kept one by its address.
    vantor::ArrayOf<ke::UIVertex>* shortVerts = generator->verts->_items.Get();
    vantor::ArrayOf<ke::UILineInfo>* longLines = generator->lines->_items.Get();
    // A mark in the last slot, far beyond the one line that will be written, to show that the fill
    // does not clear the rest.
    longLines->Elements()[19].height = 77;
    const int32_t version = generator->verts->_version;

    vantor::List<ke::UIVertex>* verts = generator->get_verts();
    EXPECT_NE(verts->_items.Get(), shortVerts);
    EXPECT_EQ(verts->_items->Count(), vertexCount); // exactly n
    EXPECT_EQ(verts->_size, vertexCount);
    // A fill counts as one change of the list, just as a single Add would, so an enumerator begun
    // before it notices.
    EXPECT_EQ(verts->_version, version + 1);
    EXPECT_EQ(generator->get_characters()->_items->Count(), characterCount);

    vantor::List<ke::UILineInfo>* lines = generator->get_lines();
    EXPECT_EQ(lines->_items.Get(), longLines);
    EXPECT_EQ(lines->_size, 1);
    EXPECT_EQ(lines->_items->Elements()[19].height, 77); // beyond n: untouched
}

TEST_F(ManagedTextGenerationTest, NonDynamicFontsDropSizeStyleAndBestFitWithWarnings)
{
    ke::TextGenerator* generator = NewGenerator();
    struct Row
    {
        const char* what;
        bool bitmapFont;
        int32_t fontSize;
        ke::FontStyle style;
        bool bestFit;
        size_t warnings;
    };
    // Size and best fit are reported separately, so a row that sets both expects two warnings.
    const Row rows[] = {
        {"plain settings", true, 0, ke::FontStyle::Normal, false, 0},
        {"size", true, 12, ke::FontStyle::Normal, false, 1},
        {"style", true, 0, ke::FontStyle::Bold, false, 1},
        {"size and best fit", true, 12, ke::FontStyle::Normal, true, 2},
        {"best fit without a font", false, 0, ke::FontStyle::Normal, true, 1},
    };
    for (const Row& row : rows)
    {
        ke::TextGenerationSettings s =
            Settings(row.bitmapFont ? Wrap(texttest::MakeBitmapTestFont()) : nullptr);
        s.fontSize = row.fontSize;
        s.fontStyle = row.style;
        s.resizeTextForBestFit = row.bestFit;
        // Opened after the font is made and once a row, so that only this row's Populate is
        // counted.
        ScopedLogCapture log;
        generator->Invalidate();
        generator->Populate(S("Grid"), s);
        EXPECT_EQ(log.Count(), row.warnings) << row.what << ": " << log.All();
        // The settings are kept as given for the cache.
        EXPECT_EQ(generator->lastSettings.fontSize, row.fontSize) << row.what;
        // If the stripped values were stored instead, asking again with size 12 would be compared
        // with 0 and look like a change each time.
        EXPECT_EQ(generator->lastSettings.resizeTextForBestFit, row.bestFit) << row.what;
    }
}

TEST_F(ManagedTextGenerationTest, DisposalAndBadArguments)
{
    ke::TextGenerator* generator = NewGenerator();
    ASSERT_NE(generator->nativePtr, nullptr);
    // The internal call is made directly, because get_verts passes the generator's own list and
    // could not show what a null one does.
    const Raised nullList =
        Catch([&] { ke::icall::Get_TextGenerator_GetVerticesInternal()(generator, nullptr); });
    EXPECT_EQ(nullList.className, "ArgumentException");
    EXPECT_EQ(nullList.message, "The results list cannot be null");
    // Counts are 0 before the first generation.
    EXPECT_EQ(generator->get_vertexCount(), 0);
    EXPECT_EQ(generator->get_characterCount(), 0);
    EXPECT_EQ(generator->get_lineCount(), 0);
    // Before the first generation the array is empty, not null, so a script can loop over it
    // without a check.
    EXPECT_EQ(generator->GetVerticesArray()->Count(), 0);

    generator->Dispose();
    EXPECT_EQ(generator->nativePtr, nullptr);
    generator->Dispose(); // nothing left to free
    // The finalizer may still run on an object a script has disposed, so it has to cope with the
    // null pointer as well.
    generator->Finalize();
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"populate",
         [&]
         {
             // Drops the cached result, so that Populate has to go to the native generator, which
             // is gone.
             generator->Invalidate();
             generator->Populate(S("x"), Settings(nullptr));
         }},
        {"vertex count", [&] { generator->get_vertexCount(); }},
        {"extents", [&] { generator->get_rectExtents(); }},
        {"best fit size", [&] { generator->get_fontSizeUsedForBestFit(); }},
        {"lines", [&] { generator->get_lines(); }},
        {"array", [&] { generator->GetCharactersArray(); }},
    };
    for (const auto& [what, call] : calls)
    {
        const Raised raised = Catch(call);
        EXPECT_EQ(raised.className, "NullReferenceException") << what;
        EXPECT_EQ(raised.message, "GetRef") << what;
    }
    // A null list is refused before the missing generator.
    EXPECT_EQ(Catch([&] { ke::icall::Get_TextGenerator_GetLinesInternal()(generator, nullptr); }).className,
              "ArgumentException");
}

TEST_F(ManagedTextGenerationTest, FontQueriesOnADynamicAndABitmapFont)
{
    ::Font* native = DejaVu(16);
    ke::Font* font = Wrap(native);
    EXPECT_TRUE(font->get_dynamic());
    EXPECT_EQ(font->get_fontSize(), 16);
    vantor::ManagedArray* names = font->get_fontNames();
    ASSERT_EQ(vantor::ArrayGetLength(names), 1u);
    // The elements are references to strings, so the step is the size of a pointer, and the
    // address found has to be read once more to get the string.
    EXPECT_TRUE(vantor::StringEqualsUtf8(
        *reinterpret_cast<vantor::ManagedString**>(vantor::ArrayElementAddress(names, 0, sizeof(void*))),
        "DejaVu Sans"));
    EXPECT_EQ(font->get_material(), nullptr);
    // The face answers, not the texture: 'Q' is there before any request, a private-use code is not.
    EXPECT_TRUE(font->HasCharacter(u'Q'));
    EXPECT_FALSE(font->HasCharacter(0xE000));

    ke::CharacterInfo info{};
    // An index no character has, so that a failed lookup which wrote to the record would be
    // noticed.
    info.index = -7;
    EXPECT_FALSE(font->GetCharacterInfo(u'Q', info));
    EXPECT_EQ(info.index, -7); // untouched
    // The two bytes after Q are the UTF-8 form of U+00E9, the character looked up further down.
    font->RequestCharactersInTexture(S("Q\xc3\xa9"));
    ASSERT_TRUE(font->GetCharacterInfo(u'Q', info));
    EXPECT_EQ(info.index, int32_t('Q'));
    EXPECT_EQ(info.size, 0);
    EXPECT_GT(info.width, 0.0f);
    EXPECT_GT(info.uv.width, 0.0f);
    EXPECT_TRUE(font->GetCharacterInfo(0xE9, info));
    EXPECT_FALSE(font->GetCharacterInfo(u'Q', info, 30)); // another size is not in the texture yet

    ke::Font* bitmap = Wrap(texttest::MakeBitmapTestFont());
    EXPECT_FALSE(bitmap->get_dynamic());
    EXPECT_TRUE(bitmap->HasCharacter(u'W'));
    EXPECT_FALSE(bitmap->HasCharacter(u'\x7f'));

    // Only the native font is destroyed. The managed object stays, and each member below has to
    // notice that nothing stands behind it.
    DestroySingleObject(native);
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"dynamic", [&] { font->get_dynamic(); }},
        {"has character", [&] { font->HasCharacter(u'Q'); }},
        {"names", [&] { font->get_fontNames(); }},
        {"request", [&] { font->RequestCharactersInTexture(S("a")); }},
        {"info", [&] { font->GetCharacterInfo(u'Q', info); }},
    };
    for (const auto& [what, call] : calls)
    {
        const Raised raised = Catch(call);
        EXPECT_EQ(raised.className, "NullReferenceException") << what;
        // The message is empty here, unlike the "GetRef" a disposed text generator gives.
        EXPECT_EQ(raised.message, "") << what;
    }
}

TEST_F(ManagedTextGenerationTest, TextureRebuiltRunsTheStaticEventThenTheFontsCallback)
{
    ke::Font* font = Wrap(DejaVu());
    // Nobody listening: nothing happens.
    EXPECT_EQ(Catch([&] { ke::Font::InvokeTextureRebuilt_Internal(font); }).className, "(nothing raised)");
    EXPECT_TRUE(enginetest::Heard().empty());

    // The null target goes with static listener methods. The event's handler takes the font as its
    // one parameter, and the font's own callback takes none.
    auto* handler =
        vantor::DelegateNew<ke::Font::TextureRebuiltHandler>(nullptr, ListenerMethod("FontRebuilt", 1));
    ke::Font::add_textureRebuilt(handler);
    font->textureRebuildCallback =
        vantor::DelegateNew<ke::Font::FontTextureRebuildCallback>(nullptr, ListenerMethod("FontCallback", 0));
    ke::Font::InvokeTextureRebuilt_Internal(font);
    EXPECT_EQ(enginetest::Heard(), (std::vector<std::string>{"font rebuilt", "font callback"}));

    enginetest::Heard().clear();
    const Raised raised = Catch([&] { ke::Font::InvokeTextureRebuilt_Internal(nullptr); });
    EXPECT_EQ(raised.className, "NullReferenceException");
    // The static event runs before the font is looked at, so its listener hears the null; the
    // exception comes only afterwards, when the font's own callback is wanted.
    EXPECT_EQ(enginetest::Heard(), (std::vector<std::string>{"font rebuilt (null)"}));

    // The engine's own rebuild reaches the managed side by name.
    GetScriptManagerRecord().commonClasses.font_InvokeTextureRebuilt_Internal = {
        vantor::FindMethod(vantor::ClassOf<ke::Font>(), "InvokeTextureRebuilt_Internal", 1), 0};
    enginetest::Heard().clear();
    // Starts from the native font, found by instance ID, so the call travels from the engine
    // through the recorded method to both listeners.
    static_cast<::Font*>(::Object::LookupInstanceID(font->GetInstanceID()))->InvokeTextureRebuiltCallback();
    EXPECT_EQ(enginetest::Heard(), (std::vector<std::string>{"font rebuilt", "font callback"}));

    // The event is static and would keep this handler for later tests. Taking away the only
    // handler leaves the event null.
    ke::Font::remove_textureRebuilt(handler);
    EXPECT_EQ(ke::Font::textureRebuilt.ptr, nullptr);
    font->textureRebuildCallback = nullptr;
}

TEST_F(ManagedTextGenerationTest, GradientsOwnADefaultNativeGradientUntilCleanup)
{
    ke::Gradient* gradient = ke::Gradient::New();
    ASSERT_NE(gradient->m_Ptr, nullptr);
    const ::Gradient defaults;
    // The whole record is compared as memory, so a field added to the native gradient is covered
    // without a change here.
    EXPECT_EQ(std::memcmp(gradient->m_Ptr, &defaults, sizeof(::Gradient)), 0);
    gradient->Finalize();
    EXPECT_EQ(gradient->m_Ptr, nullptr);
    // Finalize has already cleared the pointer; cleaning up once more must be harmless.
    EXPECT_EQ(Catch([&] { ke::icall::Get_Gradient_Cleanup()(gradient); }).className, "(nothing raised)");

    const ke::GradientColorKey colorKey = ke::GradientColorKey::New(ke::Color{1, 0, 0, 1}, 0.25f);
    EXPECT_EQ(colorKey.color.r, 1.0f);
    EXPECT_EQ(colorKey.time, 0.25f);
    const ke::GradientAlphaKey alphaKey = ke::GradientAlphaKey::New(0.5f, 0.75f);
    EXPECT_EQ(alphaKey.alpha, 0.5f);
    EXPECT_EQ(alphaKey.time, 0.75f);
}
} // namespace
} // namespace enginetest
