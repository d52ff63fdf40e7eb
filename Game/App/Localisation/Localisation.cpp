/*
 * Keeps one key-to-text dictionary per language and answers lookups from them, then feeds the
 * results to labels on screen. The first lookup finds the language-0 table empty and triggers the
 * load, which parses a JSON asset and writes each row into all the tables at once. A lookup tries
 * the current language, then language 0, and formats the text when arguments are given. A label
 * finds its UI component in Awake, remembers its font in Start and then refreshes, so those steps
 * must run in that order. The functions at the end expose all this to the managed runtime under
 * the registered names.
 */
#include "Game/App/Localisation/Localisation.h"

#include <string>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Json/JsonNode.h"
#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Managed/KavraEngine/Objects/TextAsset.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/Vantor/CoreLibrary/TextOperations.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

Ref<vantor::ArrayOf<Ref<TextTable>>> Localisation::Tables;

namespace
{
// Live entries: _count also covers slots whose entry was removed, and _freeCount is the number of
// those, so 10 used slots with 3 freed give 7.
int32_t EntryCount(TextTable* table)
{
    return table->_count - table->_freeCount;
}

// The text as UTF-8 for the composite formatter (an unpaired surrogate becomes U+FFFD).
std::string Utf8Of(const ManagedString* text)
{
    // One byte more than the text needs, because the conversion also writes a terminating zero;
    // pop_back then drops it so that size() is the text's own length.
    std::string out(vantor::StringUtf8Length(text) + 1, '\0');
    vantor::StringToUtf8(text, out.data(), out.size());
    out.pop_back();
    return out;
}

// a + b, a null part counting as empty.
ManagedString* Concat(const ManagedString* a, const ManagedString* b)
{
    std::u16string joined;
    if (a != nullptr)
        joined.append(a->Chars(), size_t(a->length));
    if (b != nullptr)
        joined.append(b->Chars(), size_t(b->length));
    return vantor::StringNewUtf16(joined.data(), int32_t(joined.size()));
}

void Localisation_cctor(void*, const Method*)
{
    // The array is filled completely through a local before it is published in Tables, so a reader
    // of Tables finds a dictionary in each slot.
    Ref<vantor::ArrayOf<Ref<TextTable>>> tables = vantor::ArrayOf<Ref<TextTable>>::New(Localisation::kLanguageCount);
    for (int32_t i = 0; i < Localisation::kLanguageCount; ++i)
        (*tables)[i] = TextTable::New();
    Localisation::Tables = tables.Get();
}
} // namespace

TextTable* Localisation::TableOf(int32_t language)
{
    // Tables is set by the class initialiser, so that has to run before the array is read. The
    // index is not clamped here; Format brings it into 0-7 before calling.
    vantor::EnsureClassInitialized(vantor::ClassOf<Localisation>());
    return (*Tables)[language].Get();
}

void Localisation::Load()
{
    Ref<ke::TextAsset> asset(
        vantor::Cast<ke::TextAsset>(ke::Resources::Load(vantor::StringNew(texts::kLocalisationAsset))));
    if (!ke::Object::Exists(asset.Get()))
        return;
    LoadText(asset->get_text());
}

void Localisation::LoadText(ManagedString* text)
{
    Ref<JsonNode> root(Json::Parse(text));
    if (root.Get() == nullptr)
        vantor::RaiseNullReference();
    // The member names are made once, before the rows are walked, rather than as new managed
    // strings for each row and language.
    Ref<ManagedString> keyMember(vantor::StringNew(texts::kLocalisationKeyMember));
    Ref<vantor::ArrayOf<Ref<ManagedString>>> languageMembers =
        vantor::ArrayOf<Ref<ManagedString>>::New(kLanguageCount);
    for (int32_t language = 0; language < kLanguageCount; ++language)
        (*languageMembers)[language] = vantor::StringNew(texts::kLocalisationLanguageMembers[language]);
    for (int32_t i = 0; i < root->GetCount(); ++i)
    {
        Ref<JsonNode> row(root->GetAt(i));
        Ref<ManagedString> key(JsonNode::ToStringValue(Ref<JsonNode>(row->Get(keyMember.Get())).Get()));
        for (int32_t language = 0; language < kLanguageCount; ++language)
        {
            Ref<ManagedString> text(
                JsonNode::ToStringValue(Ref<JsonNode>(row->Get((*languageMembers)[language].Get())).Get()));
            // With false, Insert overwrites an existing key instead of raising on a duplicate,
            // which also lets the asset be loaded again over filled tables. A language the row
            // lacks still gets an entry, with null text, so a key known to one table is known to
            // all eight.
            TableOf(language)->Insert(key, text, false);
        }
    }
}

ManagedString* Localisation::Format(ManagedString* key, vantor::ManagedArray* args)
{
    // Table 0 stands for all of them, since LoadText writes every row to each table.
    if (EntryCount(TableOf(0)) == 0)
        Load();
    Ref<ManagedString> text(vantor::StringEmpty());
    GameGlobals::EnsureInitialized();
    int32_t language = GameGlobals::LanguageIndex;
    // A bad index falls back to language 0 instead of reaching the array: both -1 and 8 become 0.
    if (language < 0 || language >= kLanguageCount)
        language = 0;
    Ref<TextTable> table(TableOf(language));
    // FindEntry gives a slot index, negative when the key is absent; in that case text keeps the
    // empty string it started with.
    int32_t found = table->FindEntry(key);
    if (found >= 0)
        text = table->_values->Elements()[found];
    // Covers an unknown key as well as a known one with null or empty text. With language 3 and an
    // empty entry there, the language-0 entry replaces it, even if that one is null. When the
    // language is already 0 the second lookup simply repeats the first.
    if (vantor::StringLength(text.Get()) == 0)
    {
        Ref<TextTable> fallback(TableOf(0));
        found = fallback->FindEntry(key);
        if (found >= 0)
            text = fallback->_values->Elements()[found];
    }
    if (args == nullptr)
        vantor::RaiseNullReference();
    // Without arguments the text skips the formatter, so braces in it stay literal and a null text
    // is returned as null; with arguments a null text raises instead.
    if (args->Length() > 0)
    {
        if (text.Get() == nullptr)
            vantor::RaiseByName("System", "ArgumentNullException", "Value cannot be null.\nParameter name: format");
        return vantor::StringFormat(Utf8Of(text.Get()).c_str(), args);
    }
    return text.Get();
}

ManagedString* Localisation::Get(ManagedString* key)
{
    // An empty array rather than null, because Format raises on a null one.
    return Format(key, vantor::ArrayOf<Ref<vantor::Object>>::New(0));
}

ManagedString* Localisation::StripDiacritics(ManagedString* text)
{
    // FormD splits an accented letter into its base and its marks: "é" becomes "e" followed by
    // U+0301, and the loop then drops the mark by its category.
    Ref<ManagedString> decomposed(vantor::StringNormalize(text, vantor::NormalizationForm::FormD));
    std::u16string kept;
    kept.reserve(size_t(decomposed->length));
    for (int32_t i = 0; i < decomposed->length; ++i)
    {
        const char16_t unit = decomposed->Chars()[i];
        if (vantor::CharGetUnicodeCategory(unit) != vantor::UnicodeCategory::NonSpacingMark)
            kept.push_back(unit);
    }
    Ref<ManagedString> stripped(vantor::StringNewUtf16(kept.data(), int32_t(kept.size())));
    // Composing again matters for more than accents: FormD also breaks Hangul syllables into
    // separate letters, which are not marks and so survive the loop, and FormC joins them back.
    return vantor::StringNormalize(stripped.Get(), vantor::NormalizationForm::FormC);
}

void LocalisedLabel::Awake()
{
    Label = GetComponent<uikit::UILabel>();
}

void LocalisedLabel::Start()
{
    // The bitmap font has to be read before the first Refresh, which may replace it with the
    // fallback font; afterwards the original could no longer be taken from the label.
    StartFont = Ref<uikit::UILabel>(Label)->GetBitmapFont();
    Refresh();
}

// Can be called again after a language change: the font is chosen anew each time, in either
// direction. It relies on Label from Awake and StartFont from Start.
void LocalisedLabel::Refresh()
{
    Ref<uikit::UILabel> label(Label);
    if (UsesFallbackFont())
    {
        Ref<ke::Object> font(ke::Resources::Load(vantor::StringNew(texts::kFallbackFont)));
        // The label's own size and style are passed back in, so only the font changes.
        label->SetTrueTypeFont(font.Get(), label->mFontSize, label->mFontStyle);
    }
    else
        label->SetBitmapFont(StartFont.Get());
    // Tested after the font step, so a label that keeps its text still follows the language's
    // font.
    if (KeepText)
        return;
    Ref<ManagedString> text(Concat(Localisation::Get(Key.Get()), Suffix.Get()));
    label->SetText(text.Get());
    // Lower-cases what the label now holds, so the suffix is affected as well as the localised
    // text.
    if (LowerCase)
        label->SetText(vantor::StringToLowerInvariant(label->GetText()));
}

bool LocalisedLabel::UsesFallbackFont()
{
    GameGlobals::EnsureInitialized();
    // Tests the raw index, without Format's clamping: an index of 9 shows language-0 texts in the
    // start font.
    return GameGlobals::LanguageIndex == 6 || GameGlobals::LanguageIndex == 7;
}

namespace
{
// These functions adapt the C++ methods to the runtime's calling shape, with the instance first
// and the method record last. For static methods the first argument is unused.
void Localisation_Load(void*, const Method*)
{
    Localisation::Load();
}
ManagedString* Localisation_Format(void*, ManagedString* key, vantor::ManagedArray* args, const Method*)
{
    return Localisation::Format(key, args);
}
ManagedString* Localisation_Get(void*, ManagedString* key, const Method*)
{
    return Localisation::Get(key);
}
ManagedString* Localisation_StripDiacritics(void*, ManagedString* text, const Method*)
{
    return Localisation::StripDiacritics(text);
}
void LocalisedLabel_ctor(LocalisedLabel* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
}
void LocalisedLabel_Awake(LocalisedLabel* self, const Method*)
{
    Ref<LocalisedLabel>(self)->Awake();
}
void LocalisedLabel_Start(LocalisedLabel* self, const Method*)
{
    Ref<LocalisedLabel>(self)->Start();
}
void LocalisedLabel_Refresh(LocalisedLabel* self, const Method*)
{
    Ref<LocalisedLabel>(self)->Refresh();
}
bool LocalisedLabel_UsesFallbackFont(void*, const Method*)
{
    return LocalisedLabel::UsesFallbackFont();
}
} // namespace

using vantor::kFieldPublic;
using vantor::kTypePublic;

// Abstract and sealed together mark a static class, one that can be neither instantiated nor
// derived from.
VANTOR_CLASS_BEGIN(Localisation, "", "Localisation", vantor::Object,
                   kTypePublic | vantor::kTypeAbstract | vantor::kTypeSealed)
VANTOR_STATIC_FIELD(Tables, kFieldPublic)
VANTOR_STATIC_METHOD(".cctor", &Localisation_cctor)
VANTOR_STATIC_METHOD("Load", &Localisation_Load)
VANTOR_STATIC_METHOD("Format", &Localisation_Format)
VANTOR_STATIC_METHOD("Get", &Localisation_Get)
VANTOR_STATIC_METHOD("StripDiacritics", &Localisation_StripDiacritics)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(LocalisedLabel, "", "LocalisedLabel", ke::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(Key, kFieldPublic)
VANTOR_FIELD(Suffix, kFieldPublic)
VANTOR_FIELD(LowerCase, kFieldPublic)
VANTOR_FIELD(KeepText, kFieldPublic)
VANTOR_FIELD(Label, kFieldPublic)
VANTOR_FIELD(StartFont, kFieldPublic)
VANTOR_METHOD(".ctor", &LocalisedLabel_ctor)
VANTOR_METHOD("Awake", &LocalisedLabel_Awake)
VANTOR_METHOD("Start", &LocalisedLabel_Start)
VANTOR_METHOD("Refresh", &LocalisedLabel_Refresh)
VANTOR_STATIC_METHOD("UsesFallbackFont", &LocalisedLabel_UsesFallbackFont)
VANTOR_CLASS_END()
} // namespace game
