// The localisation table (the game's text asset of rows of eight languages) on the managed runtime with
// the game's image: the first byte picks the text's form (even: the rest as UTF-8, odd: as UTF-16 code
// units, lone surrogates included), the second the language asked for (as a signed byte). The table is
// read into emptied tables; every key stored is then asked for in that language, formatted with one
// value, and its text stripped of diacritics. Bad tables, texts and formats must end in a managed
// exception, never in a crash; every row read stores its key in all eight tables.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Localisation/Localisation.h"
#include "Game/App/Tests/AppRuntime.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Tools/Fuzz/FuzzSupport.h"

using game::Localisation;
using game::TextTable;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    if (!apptest::StartAppRuntime())
        std::abort();
    return 0;
}

namespace
{
template <class Body> void Managed(Body body)
{
    try
    {
        body();
    }
    catch (const vantor::ManagedException&)
    {
    }
}

int32_t EntryCount(TextTable* table)
{
    return table->_count - table->_freeCount;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputReader input(data, size);
    const uint8_t form = input.U8();
    const int8_t language = int8_t(input.U8());
    const uint8_t* rest = input.Rest();
    const size_t restSize = input.RestSize();
    vantor::ManagedString* text;
    if (form % 2 == 0)
        text = vantor::StringNewWithLength(reinterpret_cast<const char*>(rest), restSize);
    else
    {
        std::u16string units(restSize / 2, u'\0');
        for (size_t i = 0; i < units.size(); ++i)
            units[i] = char16_t(rest[2 * i] | rest[2 * i + 1] << 8);
        text = vantor::StringNewUtf16(units.data(), int32_t(units.size()));
    }
    for (int32_t l = 0; l < Localisation::kLanguageCount; ++l)
        TextTable::Clear(Localisation::TableOf(l), nullptr);
    Managed([&] { Localisation::LoadText(text); });
    TextTable* first = Localisation::TableOf(0);
    for (int32_t l = 1; l < Localisation::kLanguageCount; ++l)
        if (EntryCount(Localisation::TableOf(l)) != EntryCount(first))
        {
            std::fprintf(stderr, "fuzz: localisation tables of different sizes\n");
            std::abort();
        }
    game::GameGlobals::EnsureInitialized();
    game::GameGlobals::LanguageIndex = language;
    vantor::ArrayOf<vantor::Ref<vantor::Object>>* args = vantor::ArrayOf<vantor::Ref<vantor::Object>>::New(1);
    (*args)[0] = vantor::Box(int32_t(7));
    for (int32_t i = 0; i < first->_count; ++i)
    {
        vantor::ManagedString* key = first->_keys->Elements()[i].Get();
        if (key == nullptr)
            continue;
        Managed([&] {
            vantor::ManagedString* found = Localisation::Get(key);
            if (found != nullptr)
                Localisation::StripDiacritics(found);
        });
        Managed([&] { Localisation::Format(key, args); });
    }
    game::GameGlobals::LanguageIndex = 0;
    return 0;
}
