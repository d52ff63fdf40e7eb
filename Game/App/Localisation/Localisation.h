#pragma once

// Localised texts: one table in eight languages, a JSON text asset among the resources (an array of
// rows, each with the key member and one member per language 0-7; the member names are fixed texts),
// read on first use into eight key-to-text dictionaries. Get and Format answer the text of a key in
// GameGlobals::LanguageIndex, falling back to language 0 when that text is absent or empty; an unknown
// key gives the empty text. While the language-0 table is empty every call tries the load again (so a
// missing asset is looked for on each call). Main thread only.
//
// LocalisedLabel binds a UI-kit label to a key: languages 6 and 7 (which the bitmap fonts do not cover)
// switch the label to the dynamic fallback font from the resources, the others back to its start font.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"

namespace uikit
{
struct UIFont;
struct UILabel;
} // namespace uikit

namespace game
{
using TextTable = vantor::Dictionary<vantor::Ref<vantor::ManagedString>, vantor::Ref<vantor::ManagedString>>;

struct Localisation : vantor::Object
{
    VANTOR_DECLARE_CLASS(Localisation);

    static constexpr int32_t kLanguageCount = 8;

    // One table per language index, created empty by the class initialiser and never cleared.
    static vantor::Ref<vantor::ArrayOf<vantor::Ref<TextTable>>> Tables;

    // Fills the tables from the text asset; no asset leaves them as they are. Rows are read while the
    // index is below the root's count (read again before each row); every language is written for each
    // row, so a repeated key keeps its last row's texts (null where that row had none). A row without
    // the key member (or one that is not an object) raises System.ArgumentNullException, an argument
    // failure, after the rows before it are stored. Invalid JSON raises the parser's failure; a text with
    // no container at all raises System.NullReferenceException.
    static void Load();
    // The same from the table's text (Load's work after the asset is found).
    static void LoadText(vantor::ManagedString* text);
    // The key's text in the current language (an index outside 0-7 uses 0), else the language-0 text; the
    // empty text for an unknown key, null when neither language has text for a known one. With at least
    // one argument the text is a composite format filled with them (a malformed one raises
    // System.FormatException). A null array raises System.NullReferenceException.
    static vantor::ManagedString* Format(vantor::ManagedString* key, vantor::ManagedArray* args);
    // Format with no arguments.
    static vantor::ManagedString* Get(vantor::ManagedString* key);
    static vantor::ManagedString* Get(const char* key) { return Get(vantor::StringNew(key)); }
    // Decomposed, every non-spacing mark dropped, composed again: "Crème" → "Creme". Null raises
    // System.NullReferenceException.
    static vantor::ManagedString* StripDiacritics(vantor::ManagedString* text);

    static TextTable* TableOf(int32_t language);
};

struct LocalisedLabel : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(LocalisedLabel);

    vantor::Ref<vantor::ManagedString> Key;
    vantor::Ref<vantor::ManagedString> Suffix; // appended after the localised text
    bool LowerCase;
    bool KeepText; // set only the font, never the text
    vantor::Ref<uikit::UILabel> Label;
    vantor::Ref<uikit::UIFont> StartFont; // the label's bitmap font as found at start

    void Awake();
    void Start();
    // Font first, then (unless KeepText) the text: Get(Key) + Suffix, lower-cased when asked.
    void Refresh();
    // Languages 6 and 7.
    static bool UsesFallbackFont();
};
} // namespace game
