// The language choices of the options screens.

#include <set>
#include <string>

#include "Game/Data/LanguageOption.h"
#include "Game/Data/Tests/DataTestSupport.h"
#include "Platform/Vantor/VantorObjects.h"

namespace languagetest
{
namespace
{
using datatest::Utf8;
using game::LanguageOption;

class LanguageOptionTest : public datatest::DataTest
{
};

// Reads the records one by one, then checks that the offered list holds the first seven in the
// same order.
TEST_F(LanguageOptionTest, TheEightRecordsAndTheOfferedList)
{
    LanguageOption* (*const factories[])() = {&LanguageOption::CreateOption1, &LanguageOption::CreateOption2,
                                              &LanguageOption::CreateOption3, &LanguageOption::CreateOption4,
                                              &LanguageOption::CreateOption5, &LanguageOption::CreateOption6,
                                              &LanguageOption::CreateOption7, &LanguageOption::CreateOption8};
    // Language index by record. The order breaks near the end: record 6 has language 6, record 7
    // has 7, and record 8 has 5. A position in the list is therefore not a language index.
    const int32_t indexes[] = {0, 1, 2, 3, 4, 6, 7, 5};
    std::set<std::string> names, labels;
    for (int32_t i = 0; i < 8; ++i)
    {
        vantor::Ref<LanguageOption> option = factories[i]();
        EXPECT_EQ(option->GetLanguageIndex(), indexes[i]);
        names.insert(Utf8(option->GetName()));
        labels.insert(Utf8(option->GetLabel()));
        EXPECT_NE(factories[i](), option.Get());
    }
    EXPECT_EQ(names.size(), 8u);
    EXPECT_EQ(labels.size(), 8u);

    vantor::Ref<LanguageOption::List> list = LanguageOption::BuildList();
    // Record 8 is not offered, so language 5 cannot be chosen from the list.
    ASSERT_EQ(list->Count(), 7);
    vantor::Ref<LanguageOption::TextList> shown = LanguageOption::GetLabels();
    ASSERT_EQ(shown->Count(), 7);
    for (int32_t i = 0; i < 7; ++i)
    {
        EXPECT_EQ(list->At(i)->GetLanguageIndex(), indexes[i]);
        // Labels and records must run in parallel, because a position picked among the labels is
        // used to index the list.
        EXPECT_EQ(Utf8(shown->At(i).Get()), Utf8(list->At(i)->GetLabel()));
    }
    EXPECT_NE(LanguageOption::BuildList(), list.Get());
    // Choosing position 5 selects language 6.
    EXPECT_EQ(list->At(5)->GetLanguageIndex(), 6);
}

// The reverse of reading a language index from the list. Language 5 exists but is not offered, so
// it gives -1 just like 8 and -1, which no record has; language 6 moves up to position 5.
TEST_F(LanguageOptionTest, FindPosition)
{
    const struct
    {
        int32_t language, position;
    } table[] = {{0, 0}, {4, 4}, {5, -1}, {6, 5}, {7, 6}, {8, -1}, {-1, -1}};
    for (const auto& row : table)
        EXPECT_EQ(LanguageOption::FindPosition(row.language), row.position) << row.language;
}
} // namespace
} // namespace languagetest
