/*
 * Builds the upgrade levels of nine kinds from constant tables. kKinds maps a kind number to its
 * category texts and level rows, and BuildLevel turns one row into a new UpgradeLevel, resolving
 * localised texts as it goes and attaching the preceding level where the row asks for it. Callers
 * come in through UpgradeCatalog::GetLevels with a kind number, or through a category class that
 * supplies its own kKind. Results are built anew on each call, so changing a returned level leaves
 * the tables and later results untouched. The end of the file describes the classes to the
 * runtime.
 */
#include "Game/Data/Upgrades.h"

#include <iterator>

#include "Game/App/Localisation/Localisation.h"
#include "Game/Data/ContentText.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace
{
// Level keys shared between kinds (the car's upgrade marks store category key and level key).
constexpr const char* kStockKey = "upgrade_stock";
// The same key serves several kinds: level 1 of kinds 0, 1, 4, 5 and 6 is "upgrade_level_1", so a
// level key identifies a level only together with its category key.
constexpr const char* kLevel1Key = "upgrade_level_1";
constexpr const char* kLevel2Key = "upgrade_level_2";
// The stage keys are stored as title keys but not looked up for display; the visible title comes
// from the Stage or Fixed rule.
constexpr const char* kStage1Key = "upgrade_stage_1";
constexpr const char* kStage2Key = "upgrade_stage_2";
constexpr const char* kStage3Key = "upgrade_stage_3";
constexpr const char* kStage4Key = "upgrade_stage_4";
// The localised stage title and the fixed suffixes after it (levels 1-3 of kinds 2, 3, 7; level 4 of kind 3).
constexpr const char* kStageTitleKey = "upgrade_stage_title";
// The leading space belongs to the suffix, because BuildLevel appends it straight to the localised
// title.
constexpr const char* kStageSuffix1 = " I";
constexpr const char* kStageSuffix2 = " II";
constexpr const char* kStageSuffix3 = " III";
constexpr const char* kStageSuffix4 = " IV";
// The fixed level-0 title of kinds 3 and 8.
constexpr const char* kFixedStockTitle = "Stock";

// Decides only how the visible title is made. The title key is stored the same way under all three
// rules.
enum class TitleRule
{
    LocalisedKey, // the localised level key
    Stage,        // the localised stage title and the fixed suffix
    Fixed,        // the fixed text
};

// Rows fill this struct by position, and the seven numbers in a row are easy to shift. In kind 2,
// level 2, "9000, 150, 250, 0, 0, 0, 25, true" means price 9000, torque value 150, int bonus 250,
// zero for float bonus, value and mass percent, spare amount 25, and a previous level attached.
struct LevelRow
{
    const char* key;
    TitleRule titleRule;
    const char* titleText;         // the suffix (Stage) or the title (Fixed)
    const char* description;       // a localisation key, or the text itself where the kind's texts are fixed
    // Set by one row only, level 3 of kind 2. A fixed name on the kind itself takes precedence
    // over it.
    const char* fixedCategoryName; // in place of the localised category name
    int32_t price;
    int32_t torqueValue;
    int32_t intBonus;
    float floatBonus;
    int32_t value;
    int32_t massPercent;
    int32_t spareAmount;
    // Must stay false in a level 0 row: BuildLevel would otherwise ask for index -1, which lies
    // before the table.
    bool copiesPrevious;
};

constexpr auto kKey = TitleRule::LocalisedKey;
constexpr auto kStage = TitleRule::Stage;
constexpr auto kFixed = TitleRule::Fixed;

// clang-format off
constexpr LevelRow kKind0[] = {
    {kStockKey, kKey, nullptr, "upgrade_engine_desc_0", nullptr, 0, 0, 0, 0, 0, 0, 0, false},
    {kLevel1Key, kKey, nullptr, "upgrade_engine_desc_1", nullptr, 1200, 6, 0, 0, 0, 0, 0, false},
    {kLevel2Key, kKey, nullptr, "upgrade_engine_desc_2", nullptr, 3000, 15, 0, 0, 0, 0, 0, false},
};
// The only kind that uses the value column, and its stock level is already 100 rather than 0.
constexpr LevelRow kKind1[] = {
    {kStockKey, kKey, nullptr, "upgrade_drivetrain_desc_0", nullptr, 0, 0, 0, 0, 100, 0, 0, false},
    {kLevel1Key, kKey, nullptr, "upgrade_drivetrain_desc_1", nullptr, 3500, 0, 0, 0, 150, 0, 0, false},
    {kLevel2Key, kKey, nullptr, "upgrade_drivetrain_desc_2", nullptr, 4200, 0, 0, 0, 200, 0, 0, false},
};
// Level 3 shows "Race Camshafts" as its category name but keeps the category key
// "upgrade_camshaft", so it still belongs to the same category by key.
constexpr LevelRow kKind2[] = {
    {kStockKey, kKey, nullptr, "upgrade_camshaft_desc_0", nullptr, 0, 0, 0, 0, 0, 0, 0, false},
    {kStage1Key, kStage, kStageSuffix1, "upgrade_camshaft_desc_1", nullptr, 4500, 100, 0, 0, 0, 0, 0, false},
    {kStage2Key, kStage, kStageSuffix2, "upgrade_camshaft_desc_2", nullptr, 9000, 150, 250, 0, 0, 0, 25, true},
    {kStage3Key, kStage, kStageSuffix3, "upgrade_camshaft_desc_3", "Race Camshafts", 15000, 200, 500, 0, 0, 0, 50,
     true},
};
constexpr LevelRow kKind3[] = {
    {kStockKey, kFixed, kFixedStockTitle, "upgrade_turbo_desc_0", nullptr, 0, 0, 0, 0, 0, 0, 0, false},
    {kStage1Key, kStage, kStageSuffix1, "upgrade_turbo_desc_1", nullptr, 6000, 75, 0, 0, 0, 0, 0, false},
    {kStage2Key, kStage, kStageSuffix2, "upgrade_turbo_desc_2", nullptr, 10000, 150, 0, 0, 0, 0, 0, true},
    {kStage3Key, kStage, kStageSuffix3, "upgrade_turbo_desc_3", nullptr, 15000, 275, 0, 0, 0, 0, 25, true},
    {kStage4Key, kStage, kStageSuffix4, "upgrade_turbo_desc_4", nullptr, 20000, 380, 0, 0, 0, 0, 50, true},
};
// The only kind with a float bonus: 0.05 at level 1 and 0.1 at level 2.
constexpr LevelRow kKind4[] = {
    {kStockKey, kKey, nullptr, "upgrade_gearbox_desc_0", nullptr, 0, 0, 0, 0.0f, 0, 0, 0, false},
    {kLevel1Key, kKey, nullptr, "upgrade_gearbox_desc_1", nullptr, 3750, 0, 0, 0.05f, 0, 0, 0, false},
    {kLevel2Key, kKey, nullptr, "upgrade_gearbox_desc_2", nullptr, 6000, 0, 0, 0.1f, 0, 0, 0, false},
};
// Here and in kind 6 the levels differ only in texts and price; the other figures are zero.
constexpr LevelRow kKind5[] = {
    {kStockKey, kKey, nullptr, "upgrade_suspension_desc_0", nullptr, 0, 0, 0, 0, 0, 0, 0, false},
    {kLevel1Key, kKey, nullptr, "upgrade_suspension_desc_1", nullptr, 3000, 0, 0, 0, 0, 0, 0, false},
    {kLevel2Key, kKey, nullptr, "upgrade_suspension_desc_2", nullptr, 7500, 0, 0, 0, 0, 0, 0, false},
};
// All four rows can be built one by one, but lists stop after the first two; see the offered count
// in kKinds.
constexpr LevelRow kKind6[] = {
    {"upgrade_tyres_road", kKey, nullptr, "upgrade_tyres_desc_0", nullptr, 0, 0, 0, 0, 0, 0, 0, false},
    {kLevel1Key, kKey, nullptr, "upgrade_tyres_desc_1", nullptr, 4000, 0, 0, 0, 0, 0, 0, false},
    {"upgrade_tyres_sport", kKey, nullptr, "upgrade_tyres_desc_2", nullptr, 7000, 0, 0, 0, 0, 0, 0, false},
    {"upgrade_tyres_slick", kKey, nullptr, "upgrade_tyres_desc_3", nullptr, 11000, 0, 0, 0, 0, 0, 0, false},
};
// The level keys are this kind's own, while the titles follow the same Stage rule as kinds 2 and
// 3.
constexpr LevelRow kKind7[] = {
    {kStockKey, kKey, nullptr, "upgrade_weight_desc_0", nullptr, 0, 0, 0, 0, 0, 0, 0, false},
    {"upgrade_weight_1", kStage, kStageSuffix1, "upgrade_weight_desc_1", nullptr, 5000, 0, 0, 0, 0, 10, 0, false},
    {"upgrade_weight_2", kStage, kStageSuffix2, "upgrade_weight_desc_2", nullptr, 7500, 0, 0, 0, 0, 15, 25, true},
    {"upgrade_weight_3", kStage, kStageSuffix3, "upgrade_weight_desc_3", nullptr, 10000, 0, 0, 0, 0, 18, 50, true},
};
// The descriptions are literal texts, because the kind has a fixed category name and BuildLevel
// then skips localisation. A localisation key placed here would be shown as it stands.
constexpr LevelRow kKind8[] = {
    {kStockKey, kFixed, kFixedStockTitle, "The factory engine map.", nullptr, 0, 0, 0, 0, 0, 0, 0, false},
    {kStage1Key, kFixed, "Remap I", "A sharper throttle map.", nullptr, 2600, 40, 0, 0, 0, 0, 0, false},
    {kStage2Key, kFixed, "Remap II", "Richer mixture and later shift lights.", nullptr, 4600, 75, 250, 0, 0, 0, 0,
     true},
    {kStage3Key, kFixed, "Remap III", "An aggressive map for the track.", nullptr, 18600, 135, 500, 0, 0, 0, 0,
     true},
    {kStage4Key, kFixed, "Remap IV", "The full competition map.", nullptr, 45600, 250, 750, 0, 0, 0, 0, true},
};
// clang-format on

struct KindRow
{
    // Stored in every level, even where a fixed name replaces the localised one.
    const char* categoryKey;
    const char* fixedCategoryName; // kind 8: every level's category name is this fixed text
    const LevelRow* levels;
    // The number of rows that can be built; LevelOrStock checks an index against it.
    int32_t count;
    int32_t offered; // levels the builder lists
};

// Takes the row count from the array type, so a row added to a table is counted and offered
// without further edits.
template <size_t N>
constexpr KindRow Kind(const char* key, const char* fixedName, const LevelRow (&levels)[N])
{
    return {key, fixedName, levels, static_cast<int32_t>(N), static_cast<int32_t>(N)};
}

// The position in this table is the kind number that callers pass and levels store, so new kinds
// belong at the end. Kind 6 is written out by hand to offer 2 of its 4 rows; both of its numbers
// need a manual update when kKind6 changes.
const KindRow kKinds[] = {
    Kind("upgrade_engine", nullptr, kKind0),   Kind("upgrade_drivetrain", nullptr, kKind1),
    Kind("upgrade_camshaft", nullptr, kKind2), Kind("upgrade_turbo", nullptr, kKind3),
    Kind("upgrade_gearbox", nullptr, kKind4),  Kind("upgrade_suspension", nullptr, kKind5),
    {"upgrade_tyres", nullptr, kKind6, 4, 2},  Kind("upgrade_weight", nullptr, kKind7),
    Kind("upgrade_ecu", "ECU Remap", kKind8),
};
// The nine kinds face nine category classes below. A kind added here stops the build as a reminder
// to extend those as well.
static_assert(std::size(kKinds) == 9);

// The lookup happens while a level is built, so a finished level keeps the string it was given;
// showing another language takes a newly built level.
vantor::ManagedString* Localised(const char* key)
{
    return Localisation::Get(key);
}

// The level factory's steps for level `index` of `kind` (both in range).
UpgradeLevel* BuildLevel(int32_t kind, int32_t index)
{
    // Neither index is checked here. GetLevels checks the kind, LevelOrStock corrects the index,
    // and the CreateLevel functions pass constants.
    const KindRow& category = kKinds[kind];
    const LevelRow& row = category.levels[index];
    vantor::Ref<UpgradeLevel> level = UpgradeLevel::New();
    level->SetKind(kind);
    // The kind's fixed name wins, then the row's, then the localised category key. Kind 8 thus
    // gives "ECU Remap" at every level, kind 2 gives "Race Camshafts" at level 3 only, and kind 0
    // looks up "upgrade_engine".
    const char* fixedName =
        category.fixedCategoryName != nullptr ? category.fixedCategoryName : row.fixedCategoryName;
    level->SetCategoryName(fixedName != nullptr ? ContentText(fixedName) : Localised(category.categoryKey));
    level->SetCategoryKey(ContentText(category.categoryKey));
    switch (row.titleRule)
    {
    case TitleRule::LocalisedKey:
        level->SetTitle(Localised(row.key));
        break;
    case TitleRule::Stage:
    {
        // Joins a managed string and a UTF-8 literal: level 2 of kind 3 becomes the localised
        // stage title followed by " II".
        vantor::Ref<vantor::StringBuilder> title = vantor::StringBuilder::New();
        title->Append(Localised(kStageTitleKey));
        title->AppendUtf8(row.titleText);
        level->SetTitle(title->ToManagedString());
        break;
    }
    case TitleRule::Fixed:
        level->SetTitle(ContentText(row.titleText));
        break;
    }
    // Independent of the visible title: level 1 of kind 8 shows "Remap I" but stores
    // "upgrade_stage_1".
    level->SetTitleKey(ContentText(row.key));
    // Tests the kind's fixed name, not the fixedName chosen above. Level 3 of kind 2 has a fixed
    // name from its row, yet its description is still a key that must be localised.
    level->SetDescription(category.fixedCategoryName != nullptr ? ContentText(row.description)
                                                                : Localised(row.description));
    level->SetPrice(row.price);
    level->SetSpareAmount(row.spareAmount);
    level->SetTorqueValue(row.torqueValue);
    level->SetIntBonus(row.intBonus);
    level->SetFloatBonus(row.floatBonus);
    level->SetValue(row.value);
    level->SetMassPercent(row.massPercent);
    // Recurses downwards until a row has the flag off. Level 4 of kind 3 attaches a new level 3,
    // which attaches level 2, which attaches level 1, where the chain ends. These are separate
    // objects from the entries of a list built by BuildList.
    if (row.copiesPrevious)
        level->SetPreviousLevel(BuildLevel(kind, index - 1));
    return level.Get();
}

// Stops at the offered count, so kind 6 yields levels 0 and 1. List positions equal level indexes.
// Attached previous levels are built again for each entry: the five entries of kind 3 take 1 + 1 +
// 2 + 3 + 4 = 11 levels.
UpgradeLevel::List* BuildList(int32_t kind)
{
    vantor::Ref<UpgradeLevel::List> list = UpgradeLevel::List::New();
    for (int32_t index = 0; index < kKinds[kind].offered; ++index)
        list->Add(BuildLevel(kind, index));
    return list.Get();
}

// Falls back to level 0 for an index outside the table, such as -1 or, for kind 0, 3. The limit is
// the row count, not the offered count, so index 3 of kind 6 still returns the slick tyres that
// its list leaves out.
UpgradeLevel* LevelOrStock(int32_t kind, int32_t index)
{
    return BuildLevel(kind, index >= 0 && index < kKinds[kind].count ? index : 0);
}
} // namespace

// Runs Construct after the allocation, so native callers get the same start state as the
// registered constructor gives.
UpgradeLevel* UpgradeLevel::New()
{
    vantor::Ref<UpgradeLevel> level = vantor::New<UpgradeLevel>();
    level->Construct();
    return level.Get();
}

// Gives every level an empty list instead of null. BuildLevel adds nothing to it; the preceding
// level goes into previousLevel.
void UpgradeLevel::Construct()
{
    subLevels = List::New();
}

// The kind arrives as a plain number, so it is checked before it indexes kKinds: -1 or 9 gives a
// new empty list, not null.
UpgradeLevel::List* UpgradeCatalog::GetLevels(int32_t kind)
{
    if (kind < 0 || kind >= static_cast<int32_t>(std::size(kKinds)))
        return UpgradeLevel::List::New();
    return BuildList(kind);
}

// kKind is looked up in the scope of the class named by NAME, which is how the same body serves a
// different kind in each class.
#define KAVRA_DEFINE_UPGRADE_CATEGORY(NAME)                                                                  \
    UpgradeLevel::List* NAME::BuildLevels()                                                                  \
    {                                                                                                        \
        return BuildList(kKind);                                                                             \
    }                                                                                                        \
    UpgradeLevel* NAME::GetLevel(int32_t index)                                                              \
    {                                                                                                        \
        return LevelOrStock(kKind, index);                                                                   \
    }
// LEVEL is both pasted into the function name and passed as the row index. It bypasses the
// fallback in LevelOrStock, so the uses below must not go past the rows of the class's kind.
#define KAVRA_DEFINE_UPGRADE_LEVEL(NAME, LEVEL)                                                              \
    UpgradeLevel* NAME::CreateLevel##LEVEL()                                                                 \
    {                                                                                                        \
        return BuildLevel(kKind, LEVEL);                                                                     \
    }
// The letters do not follow the kind numbers: UpgradeCategoryB defines four levels, while kind 1
// has three rows. Check a class's kKind before adding or removing a level here.
KAVRA_DEFINE_UPGRADE_CATEGORY(UpgradeCategoryA)
KAVRA_DEFINE_UPGRADE_LEVEL(UpgradeCategoryA, 0)
KAVRA_DEFINE_UPGRADE_LEVEL(UpgradeCategoryA, 1)
KAVRA_DEFINE_UPGRADE_LEVEL(UpgradeCategoryA, 2)
KAVRA_DEFINE_UPGRADE_CATEGORY(UpgradeCategoryB)
KAVRA_DEFINE_UPGRADE_LEVEL(UpgradeCategoryB, 0)
KAVRA_DEFINE_UPGRADE_LEVEL(UpgradeCategoryB, 1)
KAVRA_DEFINE_UPGRADE_LEVEL(UpgradeCategoryB, 2)
KAVRA_DEFINE_UPGRADE_LEVEL(UpgradeCategoryB, 3)
KAVRA_DEFINE_UPGRADE_CATEGORY(UpgradeCategoryC)
KAVRA_DEFINE_UPGRADE_LEVEL(UpgradeCategoryC, 0)
KAVRA_DEFINE_UPGRADE_LEVEL(UpgradeCategoryC, 1)
KAVRA_DEFINE_UPGRADE_LEVEL(UpgradeCategoryC, 2)
KAVRA_DEFINE_UPGRADE_CATEGORY(UpgradeCategoryD)
KAVRA_DEFINE_UPGRADE_LEVEL(UpgradeCategoryD, 0)
KAVRA_DEFINE_UPGRADE_LEVEL(UpgradeCategoryD, 1)
KAVRA_DEFINE_UPGRADE_LEVEL(UpgradeCategoryD, 2)
KAVRA_DEFINE_UPGRADE_CATEGORY(UpgradeCategoryE)
KAVRA_DEFINE_UPGRADE_LEVEL(UpgradeCategoryE, 0)
KAVRA_DEFINE_UPGRADE_LEVEL(UpgradeCategoryE, 1)
KAVRA_DEFINE_UPGRADE_LEVEL(UpgradeCategoryE, 2)
KAVRA_DEFINE_UPGRADE_LEVEL(UpgradeCategoryE, 3)
KAVRA_DEFINE_UPGRADE_LEVEL(UpgradeCategoryE, 4)
KAVRA_DEFINE_UPGRADE_CATEGORY(UpgradeCategoryF)
KAVRA_DEFINE_UPGRADE_LEVEL(UpgradeCategoryF, 0)
KAVRA_DEFINE_UPGRADE_LEVEL(UpgradeCategoryF, 1)
KAVRA_DEFINE_UPGRADE_LEVEL(UpgradeCategoryF, 2)
KAVRA_DEFINE_UPGRADE_CATEGORY(UpgradeCategoryG)
KAVRA_DEFINE_UPGRADE_LEVEL(UpgradeCategoryG, 0)
KAVRA_DEFINE_UPGRADE_LEVEL(UpgradeCategoryG, 1)
KAVRA_DEFINE_UPGRADE_LEVEL(UpgradeCategoryG, 2)
KAVRA_DEFINE_UPGRADE_LEVEL(UpgradeCategoryG, 3)
KAVRA_DEFINE_UPGRADE_CATEGORY(UpgradeCategoryH)
KAVRA_DEFINE_UPGRADE_LEVEL(UpgradeCategoryH, 0)
KAVRA_DEFINE_UPGRADE_LEVEL(UpgradeCategoryH, 1)
KAVRA_DEFINE_UPGRADE_LEVEL(UpgradeCategoryH, 2)
KAVRA_DEFINE_UPGRADE_LEVEL(UpgradeCategoryH, 3)
KAVRA_DEFINE_UPGRADE_CATEGORY(UpgradeCategoryI)
KAVRA_DEFINE_UPGRADE_LEVEL(UpgradeCategoryI, 0)
KAVRA_DEFINE_UPGRADE_LEVEL(UpgradeCategoryI, 1)
KAVRA_DEFINE_UPGRADE_LEVEL(UpgradeCategoryI, 2)
KAVRA_DEFINE_UPGRADE_LEVEL(UpgradeCategoryI, 3)
KAVRA_DEFINE_UPGRADE_LEVEL(UpgradeCategoryI, 4)
#undef KAVRA_DEFINE_UPGRADE_LEVEL
#undef KAVRA_DEFINE_UPGRADE_CATEGORY

namespace
{
// The runtime's way to construct a level; it shares Construct with New so that subLevels is set on
// both routes.
void UpgradeLevel_ctor(UpgradeLevel* self, const vantor::Method*)
{
    vantor::Ref<UpgradeLevel>(self)->Construct();
}
// Shared by the nine category classes, whose constructors have nothing to set up; it takes the
// base Object so that one function fits them all.
void Nothing_ctor(vantor::Object*, const vantor::Method*) {}
} // namespace

// subLevels is the only field described as public; the others are private. As with the tracks, a
// renamed member needs its line here changed too.
VANTOR_CLASS_BEGIN(UpgradeLevel, "", "UpgradeLevel", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(subLevels, vantor::kFieldPublic)
VANTOR_FIELD(title, vantor::kFieldPrivate)
VANTOR_FIELD(titleKey, vantor::kFieldPrivate)
VANTOR_FIELD(categoryName, vantor::kFieldPrivate)
VANTOR_FIELD(categoryKey, vantor::kFieldPrivate)
VANTOR_FIELD(description, vantor::kFieldPrivate)
VANTOR_FIELD(previousLevel, vantor::kFieldPrivate)
VANTOR_FIELD(kind, vantor::kFieldPrivate)
VANTOR_FIELD(price, vantor::kFieldPrivate)
VANTOR_FIELD(spareAmount, vantor::kFieldPrivate)
VANTOR_FIELD(torqueValue, vantor::kFieldPrivate)
VANTOR_FIELD(intBonus, vantor::kFieldPrivate)
VANTOR_FIELD(floatBonus, vantor::kFieldPrivate)
VANTOR_FIELD(value, vantor::kFieldPrivate)
VANTOR_FIELD(massPercent, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &UpgradeLevel_ctor)
VANTOR_CLASS_END()

#define KAVRA_DESCRIBE_UPGRADE_CLASS(NAME)                                                                   \
    VANTOR_CLASS_BEGIN(NAME, "", #NAME, vantor::Object, vantor::kTypePublic)                                 \
    VANTOR_METHOD(".ctor", &Nothing_ctor)                                                                    \
    VANTOR_CLASS_END()
KAVRA_DESCRIBE_UPGRADE_CLASS(UpgradeCategoryA)
KAVRA_DESCRIBE_UPGRADE_CLASS(UpgradeCategoryB)
KAVRA_DESCRIBE_UPGRADE_CLASS(UpgradeCategoryC)
KAVRA_DESCRIBE_UPGRADE_CLASS(UpgradeCategoryD)
KAVRA_DESCRIBE_UPGRADE_CLASS(UpgradeCategoryE)
KAVRA_DESCRIBE_UPGRADE_CLASS(UpgradeCategoryF)
KAVRA_DESCRIBE_UPGRADE_CLASS(UpgradeCategoryG)
KAVRA_DESCRIBE_UPGRADE_CLASS(UpgradeCategoryH)
KAVRA_DESCRIBE_UPGRADE_CLASS(UpgradeCategoryI)
#undef KAVRA_DESCRIBE_UPGRADE_CLASS

VANTOR_CLASS_BEGIN(UpgradeCatalog, "", "UpgradeCatalog", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeAbstract | vantor::kTypeSealed)
VANTOR_CLASS_END()
} // namespace game
