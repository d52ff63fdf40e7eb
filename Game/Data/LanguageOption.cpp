/*
 * Turns a constant table of languages into fresh LanguageOption records. BuildList takes the
 * leading rows of the table, and both GetLabels and FindPosition go through it, so a label and the
 * position found for its language line up. A list position is not a language number: the selector
 * works with the former and the settings with the latter.
 */
#include "Game/Data/LanguageOption.h"

#include "Game/Data/ContentText.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace
{
struct LanguageRow
{
    const char* name;
    const char* label;
    int32_t languageIndex;
};

// By factory order; the last one (Portuguese, column 5) is not offered.
constexpr LanguageRow kLanguages[] = {
    {"English", "English", 0},  {"French", "Français", 1},      {"German", "Deutsch", 2},
    {"Italian", "Italiano", 3}, {"Spanish", "Español", 4},      {"Japanese", "日本語", 6},
    {"Chinese", "中文", 7},     {"Portuguese", "Português", 5},
};
// The list is cut by count, so a language that is not offered has to stay behind the offered rows.
constexpr int32_t kOfferedCount = 7;

// The factory number starts at 1 and is not range-checked; it must be 1 to 8. Factory 6 reads row
// 5, Japanese, whose language number is 6.
LanguageOption* BuildOption(int32_t factory)
{
    const LanguageRow& row = kLanguages[factory - 1];
    vantor::Ref<LanguageOption> option = LanguageOption::New();
    option->SetName(ContentText(row.name));
    option->SetLabel(ContentText(row.label));
    option->SetLanguageIndex(row.languageIndex);
    return option.Get();
}

void LanguageOption_ctor(LanguageOption*, const vantor::Method*) {}
} // namespace

LanguageOption* LanguageOption::New()
{
    return vantor::New<LanguageOption>();
}

#define KAVRA_LANGUAGE_FACTORY(N)                                                                            \
    LanguageOption* LanguageOption::CreateOption##N()                                                        \
    {                                                                                                        \
        return BuildOption(N);                                                                               \
    }
KAVRA_LANGUAGE_FACTORY(1)
KAVRA_LANGUAGE_FACTORY(2)
KAVRA_LANGUAGE_FACTORY(3)
KAVRA_LANGUAGE_FACTORY(4)
KAVRA_LANGUAGE_FACTORY(5)
KAVRA_LANGUAGE_FACTORY(6)
KAVRA_LANGUAGE_FACTORY(7)
KAVRA_LANGUAGE_FACTORY(8)
#undef KAVRA_LANGUAGE_FACTORY

LanguageOption::List* LanguageOption::BuildList()
{
    vantor::Ref<List> list = List::New();
    for (int32_t factory = 1; factory <= kOfferedCount; ++factory)
        list->Add(BuildOption(factory));
    return list.Get();
}

LanguageOption::TextList* LanguageOption::GetLabels()
{
    vantor::Ref<List> options = BuildList();
    vantor::Ref<TextList> labels = TextList::New();
    for (int32_t i = 0; i < options->Count(); ++i)
        labels->Add(options->At(i)->GetLabel());
    return labels.Get();
}

// Positions and numbers part after Spanish because number 5 is left out: 4 gives 4, 6 gives 5, 7
// gives 6, and 5 gives -1.
int32_t LanguageOption::FindPosition(int32_t languageIndex)
{
    vantor::Ref<List> options = BuildList();
    for (int32_t i = 0; i < options->Count(); ++i)
        if (options->At(i)->GetLanguageIndex() == languageIndex)
            return i;
    return -1;
}

VANTOR_CLASS_BEGIN(LanguageOption, "", "LanguageOption", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(name, vantor::kFieldPrivate)
VANTOR_FIELD(label, vantor::kFieldPrivate)
VANTOR_FIELD(languageIndex, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &LanguageOption_ctor)
VANTOR_CLASS_END()
} // namespace game
