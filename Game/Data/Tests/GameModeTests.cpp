// Game modes, their variants and requirements, the race options, and the car classes with their colours and
// the performance-ratio bands.

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "Game/Data/GameModes.h"
#include "Game/Data/Tests/DataTestSupport.h"
#include "Game/GameTexts.h"
#include "Platform/Vantor/VantorObjects.h"

namespace gamemodetest
{
namespace
{
using datatest::Utf8;
using game::CarClass;
using game::GameMode;
using game::GameModeVariant;

class GameModeTest : public datatest::DataTest
{
};

// Keeps the order of the list, so comparing the result checks the order of the modes as well as
// their presence.
std::vector<int32_t> ModeIds(GameMode::List* modes)
{
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < modes->Count(); ++i)
        ids.push_back(modes->At(i)->GetModeId());
    return ids;
}

// A null class list and an empty one both give an empty vector, which lets the variant table write
// {} for a variant without classes.
std::vector<int32_t> ClassIndexes(GameModeVariant* variant)
{
    std::vector<int32_t> indexes;
    CarClass::List* classes = variant->GetCarClasses();
    for (int32_t i = 0; classes != nullptr && i < classes->Count(); ++i)
        indexes.push_back(classes->At(i)->GetIndex());
    return indexes;
}

// The flag puts mode 0 in front and leaves the order of the others as it is.
TEST_F(GameModeTest, BuildListWithAndWithoutTheCareerMode)
{
    EXPECT_EQ(ModeIds(GameMode::BuildList(false)), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(ModeIds(GameMode::BuildList(true)), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    // Both lists stay held during the comparison, so a reused address cannot pass for a shared
    // mode. Index 1 is mode 1 in both, yet the objects must differ: each build makes its own.
    vantor::Ref<GameMode::List> a = GameMode::BuildList(true);
    vantor::Ref<GameMode::List> b = GameMode::BuildList(true);
    EXPECT_NE(a->At(1).Get(), b->At(1).Get());
}

// Mode 0 has a key but neither title nor picture key. The others have both, and their picture key
// equals their key.
TEST_F(GameModeTest, TheModeTable)
{
    struct Expected
    {
        int32_t id;
        const char* key;
        int32_t badge;
        int32_t variants;
    };
    const Expected table[] = {
        {0, game::texts::kCareerGroupKey, 0, 2},   {1, game::texts::kModeTitleKeys[0], 0, 3},
        {2, game::texts::kModeTitleKeys[1], 0, 3}, {3, game::texts::kModeTitleKeys[2], 1, 0},
        {4, game::texts::kModeTitleKeys[3], 0, 0},
    };
    for (const Expected& e : table)
    {
        SCOPED_TRACE(e.id);
        vantor::Ref<GameMode> mode = GameMode::FindById(e.id);
        ASSERT_TRUE(mode);
        EXPECT_EQ(Utf8(mode->GetKey()), e.key);
        EXPECT_EQ(mode->GetBadge(), e.badge);
        // Modes 3 and 4 have no variants but still return an empty list, not null, so the count
        // can be read without a check.
        ASSERT_NE(mode->GetVariants(), nullptr);
        EXPECT_EQ(mode->GetVariants()->Count(), e.variants);
        if (e.id == 0)
        {
            EXPECT_EQ(mode->GetTitle(), nullptr);
            EXPECT_EQ(mode->GetPictureKey(), nullptr);
        }
        else
        {
            EXPECT_EQ(Utf8(mode->GetPictureKey()), e.key);
            EXPECT_NE(mode->GetTitle(), nullptr);
        }
    }
    EXPECT_EQ(GameMode::FindById(5), nullptr);
    EXPECT_EQ(GameMode::FindById(-1), nullptr);
}

// In modes 1 and 2 the three variants split the seven class indexes into 0-1, 2-3 and 4-6. The
// first asks for no medals; the second asks for 8 bronze, 4 silver and 3 gold.
TEST_F(GameModeTest, VariantsWithTheirClassesAndRequirements)
{
    struct Expected
    {
        int32_t mode, variant;
        std::vector<int32_t> classes; // indexes
        int32_t bronze, silver, gold;
    };
    const Expected table[] = {
        {0, 1, {}, 0, 0, 0},     {0, 2, {}, 0, 0, 0},           {1, 1, {0, 1}, 0, 0, 0},
        {1, 2, {2, 3}, 8, 4, 3}, {1, 3, {4, 5, 6}, 24, 18, 14}, {2, 1, {0, 1}, 0, 0, 0},
        {2, 2, {2, 3}, 8, 4, 3}, {2, 3, {4, 5, 6}, 24, 18, 14},
    };
    std::set<std::string> keys;
    for (const Expected& e : table)
    {
        SCOPED_TRACE(std::to_string(e.mode) + "/" + std::to_string(e.variant));
        vantor::Ref<GameModeVariant> v = GameMode::FindVariant(e.mode, e.variant);
        ASSERT_TRUE(v);
        EXPECT_EQ(v->GetModeId(), e.mode);
        EXPECT_EQ(v->GetVariantId(), e.variant);
        EXPECT_EQ(ClassIndexes(v.Get()), e.classes);
        EXPECT_EQ(v->GetRequiredBronzeMedals(), e.bronze);
        EXPECT_EQ(v->GetRequiredSilverMedals(), e.silver);
        EXPECT_EQ(v->GetRequiredGoldMedals(), e.gold);
        // Comparing two truth values checks both directions: the title must be null for mode 0 and
        // present for the other modes.
        EXPECT_EQ(v->GetTitle() == nullptr, e.mode == 0);
        if (e.mode != 0)
        {
            EXPECT_EQ(Utf8(v->GetExtraKey()), Utf8(v->GetKey()));
        }
        keys.insert(Utf8(v->GetKey()));
    }
    // The set holds as many keys as the table has rows only if all eight variant keys differ,
    // across modes too.
    EXPECT_EQ(keys.size(), std::size(table));
    // Modes 1 and 2 share the titles of their variant ids.
    EXPECT_EQ(Utf8(GameMode::FindVariant(1, 2)->GetTitle()), Utf8(GameMode::FindVariant(2, 2)->GetTitle()));
    // Variant ids count from 1 and the key array from 0, so variant 2 is entry 1.
    EXPECT_EQ(Utf8(GameMode::FindVariant(0, 2)->GetKey()), game::texts::kCareerSeriesKeys[1]);
}

TEST_F(GameModeTest, MissingVariantsAndRaceOptions)
{
    // Three ways to miss, all giving null: a mode with an empty variant list, a variant id past
    // the last one, and a mode that does not exist.
    EXPECT_EQ(GameMode::FindVariant(3, 1), nullptr);
    EXPECT_EQ(GameMode::FindVariant(1, 4), nullptr);
    EXPECT_EQ(GameMode::FindVariant(5, 1), nullptr);
    // Unlike FindVariant, this lookup never answers null for these ids. An unknown id such as 7 or
    // -1 falls back to option 0.
    for (int32_t id : {0, 2, 7, -1})
    {
        vantor::Ref<game::RaceOption> option = GameMode::GetRaceOption(id);
        EXPECT_EQ(option->GetId(), 0) << id;
        EXPECT_EQ(Utf8(option->GetName()), game::texts::kRaceOptionNames[0]);
    }
    EXPECT_EQ(GameMode::GetRaceOption(1)->GetId(), 1);
    EXPECT_NE(Utf8(GameMode::GetRaceOption(1)->GetName()), Utf8(GameMode::GetRaceOption(0)->GetName()));
}

TEST_F(GameModeTest, ClassFactoriesHaveTheirIndexesAndColours)
{
    CarClass* (*const factories[])() = {
        &CarClass::CreateClass1, &CarClass::CreateClass2, &CarClass::CreateClass3, &CarClass::CreateClass4,
        &CarClass::CreateClass5, &CarClass::CreateClass6, &CarClass::CreateClass7};
    const kavraengine::Color colours[] = {
        {1.0f, 0.43f, 0.38f, 1.0f},     {1.0f, 0.635f, 0.262f, 1.0f},   {0.858f, 0.831f, 0.196f, 1.0f},
        {0.694f, 0.737f, 0.203f, 1.0f}, {0.294f, 0.588f, 0.325f, 1.0f}, {0.376f, 0.635f, 0.58f, 1.0f},
        {0.447f, 0.615f, 0.749f, 1.0f},
    };
    // Tiers by class index, cut at the same places as the variants' class groups: 0-1, 2-3 and
    // 4-6.
    const int32_t tiers[] = {0, 0, 1, 1, 2, 2, 2};
    std::set<std::string> names;
    for (int32_t i = 0; i < 7; ++i)
    {
        vantor::Ref<CarClass> c = factories[i]();
        EXPECT_EQ(c->GetIndex(), i);
        EXPECT_TRUE(datatest::SameColour(c->GetColour(), colours[i])) << i;
        EXPECT_EQ(CarClass::GetTier(c.Get()), tiers[i]);
        names.insert(Utf8(c->GetName()));
        // The Ref keeps the first object held, so a different address proves that the factory made
        // a new one.
        EXPECT_NE(factories[i](), c.Get());
    }
    EXPECT_EQ(names.size(), 7u);
    // An index outside 0 to 6 and a null class both count as tier 0.
    vantor::Ref<CarClass> odd = CarClass::New();
    odd->SetIndex(9);
    EXPECT_EQ(CarClass::GetTier(odd.Get()), 0);
    EXPECT_EQ(CarClass::GetTier(nullptr), 0);
}

// Each band includes its lower bound: 0.2499 is still class 1, while 0.25 is class 2. The table
// counts classes from 1 and GetIndex from 0, hence the minus one in the check.
TEST_F(GameModeTest, PerformanceRatioBands)
{
    const struct
    {
        float ratio;
        int32_t carClass;
    } table[] = {
        {-1.0f, 1},
        {0.0f, 1},
        {0.2499f, 1},
        {0.25f, 2},
        {0.2549f, 2},
        {0.255f, 3},
        {0.2949f, 3},
        {0.295f, 4},
        {0.3499f, 4},
        {0.35f, 5},
        {0.4499f, 5},
        {0.45f, 6},
        {0.5999f, 6},
        {0.6f, 7},
        {10.0f, 7},
        {std::numeric_limits<float>::infinity(), 7},
        {std::numeric_limits<float>::quiet_NaN(), 7},
    };
    for (const auto& row : table)
        EXPECT_EQ(CarClass::FromPerformanceRatio(row.ratio)->GetIndex(), row.carClass - 1) << row.ratio;
}
} // namespace
} // namespace gamemodetest
