// The nine upgrade kinds: every level's figures and texts, the level getters out of range, the offered
// lists, the previous-level copies and the localised texts fetched when a level is built.

#include <climits>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Game/App/Localisation/Localisation.h"
#include "Game/Data/Tests/DataTestSupport.h"
#include "Game/Data/Upgrades.h"
#include "Platform/Vantor/VantorObjects.h"

namespace upgradetest
{
namespace
{
using datatest::Utf8;
using game::UpgradeCatalog;
using game::UpgradeLevel;

// Gathers the ways to reach the levels of one kind, so that the tests can loop over all kinds and
// compare the routes with each other.
struct Category
{
    // Equals the entry's position in Categories(), which the tests rely on when they index by
    // kind.
    int32_t kind;
    UpgradeLevel::List* (*build)();
    // Takes a level index and is expected to fall back to level zero when the index is out of
    // range.
    UpgradeLevel* (*get)(int32_t);
    // Holds every level the getter knows, with level n at index n. This can be more than build
    // lists: kind 6 has four factories but offers two levels.
    std::vector<UpgradeLevel* (*)()> factories;
};

const std::vector<Category>& Categories()
{
    using namespace game;
    // The entries must stay in order of kind, because the tests use the kind as the index. The
    // class letters do not follow that order: kind 0 is UpgradeCategoryD, kind 1 is
    // UpgradeCategoryA and kind 4 is UpgradeCategoryC.
    static const std::vector<Category> s_Categories = {
        {0,
         &UpgradeCategoryD::BuildLevels,
         &UpgradeCategoryD::GetLevel,
         {&UpgradeCategoryD::CreateLevel0, &UpgradeCategoryD::CreateLevel1, &UpgradeCategoryD::CreateLevel2}},
        {1,
         &UpgradeCategoryA::BuildLevels,
         &UpgradeCategoryA::GetLevel,
         {&UpgradeCategoryA::CreateLevel0, &UpgradeCategoryA::CreateLevel1, &UpgradeCategoryA::CreateLevel2}},
        {2,
         &UpgradeCategoryB::BuildLevels,
         &UpgradeCategoryB::GetLevel,
         {&UpgradeCategoryB::CreateLevel0, &UpgradeCategoryB::CreateLevel1, &UpgradeCategoryB::CreateLevel2,
          &UpgradeCategoryB::CreateLevel3}},
        {3,
         &UpgradeCategoryE::BuildLevels,
         &UpgradeCategoryE::GetLevel,
         {&UpgradeCategoryE::CreateLevel0, &UpgradeCategoryE::CreateLevel1, &UpgradeCategoryE::CreateLevel2,
          &UpgradeCategoryE::CreateLevel3, &UpgradeCategoryE::CreateLevel4}},
        {4,
         &UpgradeCategoryC::BuildLevels,
         &UpgradeCategoryC::GetLevel,
         {&UpgradeCategoryC::CreateLevel0, &UpgradeCategoryC::CreateLevel1, &UpgradeCategoryC::CreateLevel2}},
        {5,
         &UpgradeCategoryF::BuildLevels,
         &UpgradeCategoryF::GetLevel,
         {&UpgradeCategoryF::CreateLevel0, &UpgradeCategoryF::CreateLevel1, &UpgradeCategoryF::CreateLevel2}},
        {6,
         &UpgradeCategoryG::BuildLevels,
         &UpgradeCategoryG::GetLevel,
         {&UpgradeCategoryG::CreateLevel0, &UpgradeCategoryG::CreateLevel1, &UpgradeCategoryG::CreateLevel2,
          &UpgradeCategoryG::CreateLevel3}},
        {7,
         &UpgradeCategoryH::BuildLevels,
         &UpgradeCategoryH::GetLevel,
         {&UpgradeCategoryH::CreateLevel0, &UpgradeCategoryH::CreateLevel1, &UpgradeCategoryH::CreateLevel2,
          &UpgradeCategoryH::CreateLevel3}},
        {8,
         &UpgradeCategoryI::BuildLevels,
         &UpgradeCategoryI::GetLevel,
         {&UpgradeCategoryI::CreateLevel0, &UpgradeCategoryI::CreateLevel1, &UpgradeCategoryI::CreateLevel2,
          &UpgradeCategoryI::CreateLevel3, &UpgradeCategoryI::CreateLevel4}},
    };
    // The vector is static, built on the first call and kept afterwards, so callers may hold
    // references to its entries.
    return s_Categories;
}

// Filled by position from the rows of kLevels, where long runs of zeros make a shifted column easy
// to miss. A new field needs a value at the same place in each row.
struct ExpectedLevel
{
    int32_t kind;
    // Not compared with anything in the record. It selects the level to fetch, as the index for
    // both the getter and the factory.
    int32_t level;
    int32_t price;
    int32_t torqueValue;
    int32_t intBonus;
    float floatBonus;
    int32_t value;
    int32_t massPercent;
    int32_t spareAmount;
    // Says only whether a previous level exists. It is true from level 2 upwards in kinds 2, 3, 7
    // and 8 and false elsewhere; PreviousLevelsAreNewCopiesDownToLevelOne checks what the chain
    // contains.
    bool previous;
    // The expected title key, which need not be the key that supplies the title. Kind 2 level 1
    // has the key upgrade_stage_1, but its title is the text of upgrade_stage_title followed by "
    // I".
    const char* key;
    const char* title;       // "L:" marks the localised text of the key that follows
    const char* description; // likewise
    // Can differ within one kind: level 3 of kind 2 has the fixed name "Race Camshafts" where its
    // lower levels show a localised one.
    const char* categoryName;
};

// clang-format off
const ExpectedLevel kLevels[] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, false, "upgrade_stock", "L:upgrade_stock", "L:upgrade_engine_desc_0", "L:upgrade_engine"},
    {0, 1, 1200, 6, 0, 0, 0, 0, 0, false, "upgrade_level_1", "L:upgrade_level_1", "L:upgrade_engine_desc_1", "L:upgrade_engine"},
    {0, 2, 3000, 15, 0, 0, 0, 0, 0, false, "upgrade_level_2", "L:upgrade_level_2", "L:upgrade_engine_desc_2", "L:upgrade_engine"},
    {1, 0, 0, 0, 0, 0, 100, 0, 0, false, "upgrade_stock", "L:upgrade_stock", "L:upgrade_drivetrain_desc_0", "L:upgrade_drivetrain"},
    {1, 1, 3500, 0, 0, 0, 150, 0, 0, false, "upgrade_level_1", "L:upgrade_level_1", "L:upgrade_drivetrain_desc_1", "L:upgrade_drivetrain"},
    {1, 2, 4200, 0, 0, 0, 200, 0, 0, false, "upgrade_level_2", "L:upgrade_level_2", "L:upgrade_drivetrain_desc_2", "L:upgrade_drivetrain"},
    {2, 0, 0, 0, 0, 0, 0, 0, 0, false, "upgrade_stock", "L:upgrade_stock", "L:upgrade_camshaft_desc_0", "L:upgrade_camshaft"},
    {2, 1, 4500, 100, 0, 0, 0, 0, 0, false, "upgrade_stage_1", "L:upgrade_stage_title I", "L:upgrade_camshaft_desc_1", "L:upgrade_camshaft"},
    {2, 2, 9000, 150, 250, 0, 0, 0, 25, true, "upgrade_stage_2", "L:upgrade_stage_title II", "L:upgrade_camshaft_desc_2", "L:upgrade_camshaft"},
    {2, 3, 15000, 200, 500, 0, 0, 0, 50, true, "upgrade_stage_3", "L:upgrade_stage_title III", "L:upgrade_camshaft_desc_3", "Race Camshafts"},
    {3, 0, 0, 0, 0, 0, 0, 0, 0, false, "upgrade_stock", "Stock", "L:upgrade_turbo_desc_0", "L:upgrade_turbo"},
    {3, 1, 6000, 75, 0, 0, 0, 0, 0, false, "upgrade_stage_1", "L:upgrade_stage_title I", "L:upgrade_turbo_desc_1", "L:upgrade_turbo"},
    {3, 2, 10000, 150, 0, 0, 0, 0, 0, true, "upgrade_stage_2", "L:upgrade_stage_title II", "L:upgrade_turbo_desc_2", "L:upgrade_turbo"},
    {3, 3, 15000, 275, 0, 0, 0, 0, 25, true, "upgrade_stage_3", "L:upgrade_stage_title III", "L:upgrade_turbo_desc_3", "L:upgrade_turbo"},
    {3, 4, 20000, 380, 0, 0, 0, 0, 50, true, "upgrade_stage_4", "L:upgrade_stage_title IV", "L:upgrade_turbo_desc_4", "L:upgrade_turbo"},
    {4, 0, 0, 0, 0, 0.0f, 0, 0, 0, false, "upgrade_stock", "L:upgrade_stock", "L:upgrade_gearbox_desc_0", "L:upgrade_gearbox"},
    {4, 1, 3750, 0, 0, 0.05f, 0, 0, 0, false, "upgrade_level_1", "L:upgrade_level_1", "L:upgrade_gearbox_desc_1", "L:upgrade_gearbox"},
    {4, 2, 6000, 0, 0, 0.1f, 0, 0, 0, false, "upgrade_level_2", "L:upgrade_level_2", "L:upgrade_gearbox_desc_2", "L:upgrade_gearbox"},
    {5, 0, 0, 0, 0, 0, 0, 0, 0, false, "upgrade_stock", "L:upgrade_stock", "L:upgrade_suspension_desc_0", "L:upgrade_suspension"},
    {5, 1, 3000, 0, 0, 0, 0, 0, 0, false, "upgrade_level_1", "L:upgrade_level_1", "L:upgrade_suspension_desc_1", "L:upgrade_suspension"},
    {5, 2, 7500, 0, 0, 0, 0, 0, 0, false, "upgrade_level_2", "L:upgrade_level_2", "L:upgrade_suspension_desc_2", "L:upgrade_suspension"},
    {6, 0, 0, 0, 0, 0, 0, 0, 0, false, "upgrade_tyres_road", "L:upgrade_tyres_road", "L:upgrade_tyres_desc_0", "L:upgrade_tyres"},
    {6, 1, 4000, 0, 0, 0, 0, 0, 0, false, "upgrade_level_1", "L:upgrade_level_1", "L:upgrade_tyres_desc_1", "L:upgrade_tyres"},
    {6, 2, 7000, 0, 0, 0, 0, 0, 0, false, "upgrade_tyres_sport", "L:upgrade_tyres_sport", "L:upgrade_tyres_desc_2", "L:upgrade_tyres"},
    {6, 3, 11000, 0, 0, 0, 0, 0, 0, false, "upgrade_tyres_slick", "L:upgrade_tyres_slick", "L:upgrade_tyres_desc_3", "L:upgrade_tyres"},
    {7, 0, 0, 0, 0, 0, 0, 0, 0, false, "upgrade_stock", "L:upgrade_stock", "L:upgrade_weight_desc_0", "L:upgrade_weight"},
    {7, 1, 5000, 0, 0, 0, 0, 10, 0, false, "upgrade_weight_1", "L:upgrade_stage_title I", "L:upgrade_weight_desc_1", "L:upgrade_weight"},
    {7, 2, 7500, 0, 0, 0, 0, 15, 25, true, "upgrade_weight_2", "L:upgrade_stage_title II", "L:upgrade_weight_desc_2", "L:upgrade_weight"},
    {7, 3, 10000, 0, 0, 0, 0, 18, 50, true, "upgrade_weight_3", "L:upgrade_stage_title III", "L:upgrade_weight_desc_3", "L:upgrade_weight"},
    {8, 0, 0, 0, 0, 0, 0, 0, 0, false, "upgrade_stock", "Stock", "The factory engine map.", "ECU Remap"},
    {8, 1, 2600, 40, 0, 0, 0, 0, 0, false, "upgrade_stage_1", "Remap I", "A sharper throttle map.", "ECU Remap"},
    {8, 2, 4600, 75, 250, 0, 0, 0, 0, true, "upgrade_stage_2", "Remap II", "Richer mixture and later shift lights.", "ECU Remap"},
    {8, 3, 18600, 135, 500, 0, 0, 0, 0, true, "upgrade_stage_3", "Remap III", "An aggressive map for the track.", "ECU Remap"},
    {8, 4, 45600, 250, 750, 0, 0, 0, 0, true, "upgrade_stage_4", "Remap IV", "The full competition map.", "ECU Remap"},
};
// clang-format on

// The localised text of a key in these tests: "L:" and the key.
void UseLocalisedText(const std::string& key, const std::string& text)
{
    // Class initialisation runs before TableOf is used below, so the helper does not depend on an
    // earlier test having touched Localisation.
    vantor::EnsureClassInitialized(vantor::ClassOf<game::Localisation>());
    vantor::Ref<vantor::ManagedString> k = vantor::StringNew(key.c_str());
    vantor::Ref<vantor::ManagedString> v = vantor::StringNew(text.c_str());
    // Setting a key again has to replace its text. InstallTable sets shared keys such as
    // upgrade_engine several times, and a later test swaps a title and puts it back.
    game::TextTable::set_Item(game::Localisation::TableOf(0), k.Get(), v.Get(), nullptr);
}

// The expected text: a "L:" text names the key whose localised text it is, "L:<key> suffix" the
// localised key followed by the suffix; the table maps every key to "L:" and the key.
void InstallTable()
{
    for (const ExpectedLevel& e : kLevels)
        for (const char* text : {e.title, e.description, e.categoryName})
        {
            const std::string t = text;
            // Searching backwards from position 0 can match only at the very start, so this is a
            // test for the prefix. Texts without it, such as "Stock", are fixed and get no table
            // entry.
            if (t.rfind("L:", 0) != 0)
                continue;
            // Cuts the prefix and any suffix after the first space. In "L:upgrade_stage_title II"
            // the space is at index 21, so 21 - 2 = 19 characters are taken from index 2, giving
            // "upgrade_stage_title". Without a space the rest of the text is taken, so a key can
            // hold no space itself.
            const std::string key =
                t.substr(2, t.find(' ') == std::string::npos ? std::string::npos : t.find(' ') - 2);
            // Only the part before the suffix goes into the table. A title such as
            // "L:upgrade_stage_title II" therefore matches only if the level appends " II" to the
            // text it fetched.
            UseLocalisedText(key, "L:" + key);
        }
}

// The fatal checks in here leave only this function. The calling test goes on with its next call,
// so one bad level does not hide the others.
void ExpectLevel(UpgradeLevel* level, const ExpectedLevel& e)
{
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetKind(), e.kind);
    EXPECT_EQ(level->GetPrice(), e.price);
    EXPECT_EQ(level->GetTorqueValue(), e.torqueValue);
    EXPECT_EQ(level->GetIntBonus(), e.intBonus);
    EXPECT_EQ(level->GetFloatBonus(), e.floatBonus);
    EXPECT_EQ(level->GetValue(), e.value);
    EXPECT_EQ(level->GetMassPercent(), e.massPercent);
    EXPECT_EQ(level->GetSpareAmount(), e.spareAmount);
    // Both sides are reduced to a bool, since the table cannot name the object that a level should
    // point to.
    EXPECT_EQ(level->GetPreviousLevel() != nullptr, e.previous);
    EXPECT_EQ(Utf8(level->GetTitleKey()), e.key);
    EXPECT_EQ(Utf8(level->GetTitle()), e.title);
    EXPECT_EQ(Utf8(level->GetDescription()), e.description);
    EXPECT_EQ(Utf8(level->GetCategoryName()), e.categoryName);
    // Every level must own a list, even an empty one. The check is fatal because the next line
    // reads through the pointer.
    ASSERT_NE(level->subLevels.Get(), nullptr);
    EXPECT_EQ(level->subLevels->Count(), 0);
}

class UpgradeTest : public datatest::DataTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, as InstallTable already creates strings and writes to
        // the localisation table. This runs before each test, so the texts of the table's keys are
        // set anew even if an earlier test changed them.
        datatest::DataTest::SetUp();
        InstallTable();
    }
};

TEST_F(UpgradeTest, EveryLevelHasTheFiguresAndTextsOfTheTable)
{
    // The sum of the levels per kind: 3 + 3 + 4 + 5 + 3 + 3 + 4 + 4 + 5 = 34. It has to change
    // along with the table when a level is added or removed.
    ASSERT_EQ(std::size(kLevels), 34u);
    for (const ExpectedLevel& e : kLevels)
    {
        SCOPED_TRACE("kind " + std::to_string(e.kind) + " level " + std::to_string(e.level));
        const Category& c = Categories()[static_cast<size_t>(e.kind)];
        // The same row is checked through the getter and then through the factory, so a getter
        // that maps an index to the wrong factory fails even when the factories are right.
        ExpectLevel(c.get(e.level), e);
        ExpectLevel(c.factories[static_cast<size_t>(e.level)](), e);
    }
}

TEST_F(UpgradeTest, CategoryKeysAreOnePerKindAndLevelKeysUniqueWithinACategory)
{
    std::set<std::string> categoryKeys;
    for (const Category& c : Categories())
    {
        std::set<std::string> levelKeys;
        for (auto factory : c.factories)
        {
            UpgradeLevel* level = factory();
            levelKeys.insert(Utf8(level->GetTitleKey()));
            // Joining the kind to the key lets one set show two things. If two levels of a kind
            // had different keys, the set would grow past nine; if two kinds shared a key, it
            // would stay at nine, but the set without kinds below would shrink to eight.
            categoryKeys.insert(Utf8(level->GetCategoryKey()) + "#" + std::to_string(c.kind));
        }
        EXPECT_EQ(levelKeys.size(), c.factories.size()) << c.kind;
    }
    std::set<std::string> keysOnly;
    // Cuts at the first '#', which relies on no category key containing that character.
    for (const std::string& k : categoryKeys)
        keysOnly.insert(k.substr(0, k.find('#')));
    EXPECT_EQ(categoryKeys.size(), 9u);
    EXPECT_EQ(keysOnly.size(), 9u);
}

TEST_F(UpgradeTest, AnIndexOutsideTheLevelsGivesLevelZero)
{
    for (const Category& c : Categories())
    {
        const std::string stock = Utf8(c.factories[0]()->GetTitleKey());
        // Tries the nearest index on each side of the valid range and both integer limits. For a
        // kind with three levels the indexes are -1, 3, INT_MAX and INT_MIN.
        for (int32_t index : {-1, static_cast<int32_t>(c.factories.size()), INT_MAX, INT_MIN})
        {
            UpgradeLevel* level = c.get(index);
            EXPECT_EQ(Utf8(level->GetTitleKey()), stock) << c.kind << " " << index;
            EXPECT_EQ(level->GetPrice(), 0) << c.kind << " " << index;
        }
    }
    // Kind 1 is the telling case: its level zero has the value 100, while levels 1 and 2 have 150
    // and 200 and an empty record would most likely show none of these. A price of zero alone
    // would not tell level zero from a blank level.
    EXPECT_EQ(game::UpgradeCategoryA::GetLevel(-1)->GetValue(), 100);
    EXPECT_EQ(game::UpgradeCategoryA::GetLevel(3)->GetValue(), 100);
}

TEST_F(UpgradeTest, BuildersAndTheCatalogueListTheOfferedLevels)
{
    // Indexed by kind. These are the counts offered in lists, which match the number of factories
    // except for kind 6, where 2 of 4 are offered.
    const int32_t offered[] = {3, 3, 4, 5, 3, 3, 2, 4, 5};
    // Also indexed by kind, so the getters must stay in numerical order.
    UpgradeLevel::List* (*const perKind[])() = {
        &UpgradeCatalog::GetKind0Levels, &UpgradeCatalog::GetKind1Levels, &UpgradeCatalog::GetKind2Levels,
        &UpgradeCatalog::GetKind3Levels, &UpgradeCatalog::GetKind4Levels, &UpgradeCatalog::GetKind5Levels,
        &UpgradeCatalog::GetKind6Levels, &UpgradeCatalog::GetKind7Levels, &UpgradeCatalog::GetKind8Levels,
    };
    for (const Category& c : Categories())
    {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        // All three routes to a kind's list must agree: the category's own builder, the catalogue
        // called with a number and the catalogue's getter for that kind.
        for (UpgradeLevel::List* list : {c.build(), UpgradeCatalog::GetLevels(c.kind), perKind[c.kind]()})
        {
            // Fatal, so a list of the wrong length ends the test before its entries are compared.
            ASSERT_EQ(list->Count(), offered[c.kind]);
            // Entry i must be level i, so the offered levels are the lowest ones without gaps. For
            // kind 6 that means levels 0 and 1.
            for (int32_t i = 0; i < list->Count(); ++i)
                EXPECT_EQ(Utf8(list->At(i)->GetTitleKey()), Utf8(c.get(i)->GetTitleKey())) << i;
        }
        // Each call must give a new list, and the next line asks the same of the records inside
        // it, so changing one result cannot alter another.
        EXPECT_NE(c.build(), c.build());
        EXPECT_NE(c.build()->At(0).Get(), c.build()->At(0).Get());
    }
    // Tyres: two offered, four known.
    EXPECT_EQ(game::UpgradeCategoryG::GetLevel(3)->GetPrice(), 11000);
    // An unknown kind gives an empty list and not null, so callers can loop over the result
    // without a check. 9 is the first number past the known kinds.
    for (int32_t kind : {9, -1, 100, INT_MIN})
    {
        UpgradeLevel::List* none = UpgradeCatalog::GetLevels(kind);
        ASSERT_NE(none, nullptr) << kind;
        EXPECT_EQ(none->Count(), 0) << kind;
    }
}

TEST_F(UpgradeTest, PreviousLevelsAreNewCopiesDownToLevelOne)
{
    for (const ExpectedLevel& e : kLevels)
    {
        if (!e.previous)
            continue;
        SCOPED_TRACE("kind " + std::to_string(e.kind) + " level " + std::to_string(e.level));
        const Category& c = Categories()[static_cast<size_t>(e.kind)];
        UpgradeLevel* level = c.get(e.level);
        UpgradeLevel* other = c.get(e.level);
        // The level number expected at each step of the chain. For kind 3 level 4 the loop visits
        // levels 3, 2 and 1, and the count stands at 0 when the null after level 1 ends it.
        int32_t below = e.level - 1;
        for (UpgradeLevel* previous = level->GetPreviousLevel(); previous != nullptr;
             previous = previous->GetPreviousLevel(), --below)
        {
            UpgradeLevel* fresh = c.get(below);
            EXPECT_EQ(Utf8(previous->GetTitleKey()), Utf8(fresh->GetTitleKey()));
            EXPECT_EQ(previous->GetPrice(), fresh->GetPrice());
            // Equal in key and price but a different object: the chain does not hand out the
            // record that the getter returns.
            EXPECT_NE(previous, fresh);
        }
        EXPECT_EQ(below, 0); // the chain ends at level 1, whose previous level is null
        // Two builds of the same level must not share their chains either.
        EXPECT_NE(level->GetPreviousLevel(), other->GetPreviousLevel());
    }
    // Kind 2 level 3: 2, then 1, then nothing.
    UpgradeLevel* three = game::UpgradeCategoryB::GetLevel(3);
    EXPECT_EQ(Utf8(three->GetPreviousLevel()->GetTitleKey()), "upgrade_stage_2");
    EXPECT_EQ(Utf8(three->GetPreviousLevel()->GetPreviousLevel()->GetTitleKey()), "upgrade_stage_1");
    EXPECT_EQ(three->GetPreviousLevel()->GetPreviousLevel()->GetPreviousLevel(), nullptr);
}

TEST_F(UpgradeTest, LocalisedTextsAreFetchedWhenALevelIsBuilt)
{
    UpgradeLevel* before = game::UpgradeCategoryD::GetLevel(1);
    UseLocalisedText("upgrade_level_1", "Street");
    UpgradeLevel* after = game::UpgradeCategoryD::GetLevel(1);
    // The text is put back before either title is read. That "after" still says "Street" shows
    // that a level stores its title when it is built and does not look it up in GetTitle. Levels
    // built before a language change therefore keep their old texts.
    UseLocalisedText("upgrade_level_1", "L:upgrade_level_1");
    EXPECT_EQ(Utf8(before->GetTitle()), "L:upgrade_level_1");
    EXPECT_EQ(Utf8(after->GetTitle()), "Street");
    // The fixed texts do not go through the table.
    UseLocalisedText("upgrade_ecu", "Localised ECU");
    // Although upgrade_ecu now has a text in the table, kind 8 must still show its fixed name.
    EXPECT_EQ(Utf8(game::UpgradeCategoryI::GetLevel(0)->GetCategoryName()), "ECU Remap");
}

TEST_F(UpgradeTest, ANewLevelHasAnEmptySubLevelListAndNothingElse)
{
    UpgradeLevel* level = UpgradeLevel::New();
    // The list has to exist as soon as New returns, so code can add to it or count it without
    // creating it first.
    ASSERT_NE(level->subLevels.Get(), nullptr);
    EXPECT_EQ(level->subLevels->Count(), 0);
    EXPECT_EQ(level->GetTitle(), nullptr);
    EXPECT_EQ(level->GetPreviousLevel(), nullptr);
    EXPECT_EQ(level->GetPrice(), 0);
    level->SetFloatBonus(0.25f);
    // 0.25 has an exact binary form, so the stored value can be compared without a tolerance.
    EXPECT_EQ(level->GetFloatBonus(), 0.25f);
}
} // namespace
} // namespace upgradetest
