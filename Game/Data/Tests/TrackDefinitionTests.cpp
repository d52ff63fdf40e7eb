// The nine tracks against the tables, their texts and lists, and the environment names.

#include <set>
#include <string>
#include <vector>

#include "Game/Data/Tests/DataTestSupport.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/GameTexts.h"

namespace tracktest
{
namespace
{
namespace ke = kavraengine;
using datatest::SameVector;
using datatest::Utf8;
using game::EnvironmentId;
using game::TrackDefinition;

using Factory = TrackDefinition* (*)();
// Entry i creates track i + 1. The rows of kExpected follow the same order and IdOf subtracts one
// from its track number, so an entry moved or inserted here must move in the table as well.
const Factory kFactories[] = {
    &TrackDefinition::CreateTrack1, &TrackDefinition::CreateTrack2, &TrackDefinition::CreateTrack3,
    &TrackDefinition::CreateTrack4, &TrackDefinition::CreateTrack5, &TrackDefinition::CreateTrack6,
    &TrackDefinition::CreateTrack7, &TrackDefinition::CreateTrack8, &TrackDefinition::CreateTrack9,
};

// The rows of kExpected fill these fields by position, so a field added or moved here has to be
// added or moved in each row. A misplaced number would often still compile, as neighbouring fields
// share a type.
struct ExpectedTrack
{
    int32_t backdropVariant;
    // Kept as a plain number, so the record's enumeration value is cast before the comparison. The
    // last test of this file pairs the numbers with names: 4 is Sunny, 5 Coastal and 6 Forest.
    int32_t environmentId;
    // Zero for tracks 6 to 9, together with the score factor. A limit does not put a track in the
    // timed list: tracks 4 and 5 have limits of 120 and 140, yet that list holds tracks 1 to 3.
    float timeLimit;
    float timedScoreFactor;
    int32_t basePrize;
    float prizeMultiplier;
    ke::Vector3 backdropRotation;
    ke::Vector3 backdropScale;
    ke::Vector3 sunRotation;
    float sunIntensity;
    float sunShadowStrength;
    ke::Vector3 startPosition;
    ke::Vector2 mapOffset;
    ke::Vector2 mapScale;
    float mapRotation;
};

// Besides filling table rows, this zero vector is the scale expected of a record fresh from New.
constexpr ke::Vector3 k0 = {0, 0, 0};
constexpr ke::Vector3 k1 = {1, 1, 1};
// clang-format off
const ExpectedTrack kExpected[] = {
    {1, 4, 140, 0.1f, 3294, 1.0f, k0, k1, {45, 169, 0}, 0.5f, 0.62f, k0, {-280, -215}, {0.15f, 0.15f}, 90},
    {6, 5, 120, 0.1f, 2310, 1.0f, {0, -150, 0}, k1, {35, 169.7f, 0}, 0.5f, 0.62f, {0.85f, 1, -305},
     {-73.3f, -63.27f}, {0.19f, 0.19f}, 90},
    {5, 6, 120, 0.1f, 2808, 1.0f, k0, {2.5f, 2.5f, 2.5f}, {16.2f, 170.2f, 0}, 0.5f, 0.62f, k0,
     {137.9f, 264.2f}, {0.24f, 0.24f}, 90},
    {2, 6, 120, 0.1f, 3892, 1.1f, {0, -40, 0}, k1, {45, 146, 0}, 0.5f, 0.62f, k0, {487.11f, -237},
     {0.14f, 0.14f}, 90},
    {5, 4, 140, 0.1f, 3294, 1.4f, k0, k1, {45, 168, 0}, 0.5f, 0.7f, {-703.9678f, -92.5183f, 975.1756f},
     {-280, -215}, {0.15f, 0.15f}, 90},
    {3, 4, 0, 0, 3828, 0.5f, {0, -36, 0}, k1, {27.5f, 165, 0}, 0.5f, 0.62f, k0, {-285.5f, -163.2f},
     {0.115f, 0.115f}, 90},
    {3, 4, 0, 0, 0, 0, {0, 135, 0}, k1, {27.5f, 165, 0}, 0.5f, 0.62f, k0, {0, 0}, {0, 0}, 0},
    {2, 4, 0, 0, 0, 0, {0, -40, 0}, k1, {45, 146, 0}, 0.5f, 0.62f, k0, {0, 0}, {0, 0}, 0},
    {2, 4, 0, 0, 10, 0, {0, -40, 0}, k1, {45, 146, 0}, 0.5f, 0.62f, k0, {0, 0}, {0, 0}, 0},
};
// clang-format on

std::vector<std::string> Ids(TrackDefinition::List* list)
{
    // Keeps the list's order and any repeats, so comparing two results checks length, order and
    // content at once.
    std::vector<std::string> ids;
    for (int32_t i = 0; i < list->Count(); ++i)
        ids.push_back(Utf8(list->At(i)->GetId()));
    return ids;
}

// Takes the one-based track number, so IdOf(9) reads entry 8. The index is not checked: track must
// lie between 1 and 9. Each call creates another record just to read its id.
std::string IdOf(int track)
{
    return Utf8(kFactories[track - 1]()->GetId());
}

class TrackDefinitionTest : public datatest::DataTest
{
};

TEST_F(TrackDefinitionTest, EveryFactoryGivesItsRowOfTheTables)
{
    for (int i = 0; i < 9; ++i)
    {
        // Failures are reported with the one-based number: i = 4 shows as track 5.
        SCOPED_TRACE("track " + std::to_string(i + 1));
        const ExpectedTrack& e = kExpected[i];
        TrackDefinition* t = kFactories[i]();
        EXPECT_EQ(t->backdropVariant, e.backdropVariant);
        EXPECT_EQ(static_cast<int32_t>(t->GetEnvironmentId()), e.environmentId);
        // Floats are compared exactly here and below. That works because the table writes its
        // values as float literals; a double such as 0.1 in place of 0.1f would have to be
        // narrowed first.
        EXPECT_EQ(t->GetTimeLimit(), e.timeLimit);
        EXPECT_EQ(t->GetTimedScoreFactor(), e.timedScoreFactor);
        EXPECT_EQ(t->GetBasePrize(), e.basePrize);
        EXPECT_EQ(t->GetPrizeMultiplier(), e.prizeMultiplier);
        // These three are expected to be zero for all nine tracks, so they are constants here
        // instead of columns in the table.
        EXPECT_EQ(t->GetSoftUnlockPrice(), 0);
        EXPECT_EQ(t->GetHardUnlockPrice(), 0);
        EXPECT_EQ(t->GetExtraValue(), 0);
        EXPECT_TRUE(SameVector(t->GetBackdropRotation(), e.backdropRotation));
        EXPECT_TRUE(SameVector(t->GetBackdropScale(), e.backdropScale));
        EXPECT_TRUE(SameVector(t->GetSunRotation(), e.sunRotation));
        EXPECT_EQ(t->GetSunIntensity(), e.sunIntensity);
        EXPECT_EQ(t->GetSunShadowStrength(), e.sunShadowStrength);
        EXPECT_TRUE(SameVector(t->GetStartPosition(), e.startPosition));
        EXPECT_TRUE(SameVector(t->GetMapOffset(), e.mapOffset));
        EXPECT_TRUE(SameVector(t->GetMapScale(), e.mapScale));
        EXPECT_EQ(t->GetMapRotation(), e.mapRotation);
    }
}

TEST_F(TrackDefinitionTest, TwoCallsGiveDistinctRecordsOfEqualContent)
{
    for (Factory factory : kFactories)
    {
        TrackDefinition* a = factory();
        TrackDefinition* b = factory();
        // Stops the test if both calls return the same record, as the content comparisons below
        // would then compare a record with itself and prove nothing.
        ASSERT_NE(a, b);
        EXPECT_NE(a->GetId(), b->GetId()); // not even the texts are shared
        EXPECT_EQ(Utf8(a->GetId()), Utf8(b->GetId()));
        EXPECT_EQ(Utf8(a->GetDisplayName()), Utf8(b->GetDisplayName()));
        EXPECT_EQ(Utf8(a->GetPrefabName()), Utf8(b->GetPrefabName()));
        EXPECT_EQ(Utf8(a->GetThumbnailPath()), Utf8(b->GetThumbnailPath()));
        EXPECT_EQ(a->GetBasePrize(), b->GetBasePrize());
    }
}

TEST_F(TrackDefinitionTest, TextsAreDistinctButTrackFiveShowsTrackOnesThumbnail)
{
    // A set drops duplicates, so its final size is the number of different texts among the nine
    // tracks.
    std::set<std::string> ids, names, prefabs, thumbnails;
    for (Factory factory : kFactories)
    {
        TrackDefinition* t = factory();
        for (vantor::ManagedString* text :
             {t->GetId(), t->GetDisplayName(), t->GetPrefabName(), t->GetThumbnailPath()})
        {
            // A null text ends the test here, before Utf8 is asked to convert it.
            ASSERT_NE(text, nullptr);
            EXPECT_FALSE(Utf8(text).empty());
        }
        ids.insert(Utf8(t->GetId()));
        names.insert(Utf8(t->GetDisplayName()));
        prefabs.insert(Utf8(t->GetPrefabName()));
        thumbnails.insert(Utf8(t->GetThumbnailPath()));
    }
    EXPECT_EQ(ids.size(), 9u);
    EXPECT_EQ(names.size(), 9u);
    EXPECT_EQ(prefabs.size(), 9u);
    // Eight different paths for nine tracks mean that exactly one pair shares a path. The
    // comparison that follows shows the pair to be tracks 5 and 1.
    EXPECT_EQ(thumbnails.size(), 8u);
    EXPECT_EQ(Utf8(TrackDefinition::CreateTrack5()->GetThumbnailPath()),
              Utf8(TrackDefinition::CreateTrack1()->GetThumbnailPath()));
}

TEST_F(TrackDefinitionTest, EveryPrefabNameSplitsIntoLightmapConfigurationAndVariant)
{
    const std::string separator = game::texts::kLightmapSeparator;
    for (Factory factory : kFactories)
    {
        const std::string prefab = Utf8(factory()->GetPrefabName());
        // The search runs from the end, so an earlier separator in the name counts as part of the
        // first half.
        const size_t at = prefab.rfind(separator);
        // This must stop the test. npos is the largest size_t, so it would pass the check for a
        // non-empty first half, and adding a one-character separator would wrap it to 0 and pass
        // the second check too.
        ASSERT_NE(at, std::string::npos) << prefab;
        EXPECT_GT(at, 0u) << prefab;
        // Requires at least one character after the separator. In a name of 18 characters with a
        // one-character separator at index 17, 17 + 1 is 18, which is not below 18, so the check
        // fails.
        EXPECT_LT(at + separator.size(), prefab.size()) << prefab;
    }
    EXPECT_EQ(Utf8(TrackDefinition::CreateTrack1()->GetPrefabName()), "Tracks/Paddock_Day");
}

TEST_F(TrackDefinitionTest, ListsHoldTheirTracksInOrderAsNewRecords)
{
    const std::vector<std::string> standard = {IdOf(1), IdOf(2), IdOf(3), IdOf(4)};
    const std::vector<std::string> timed = {IdOf(1), IdOf(2), IdOf(3)};
    // Not a plain run of numbers: after track 4 the list goes on with 6 and 9.
    const std::vector<std::string> full = {IdOf(1), IdOf(2), IdOf(3), IdOf(4), IdOf(6), IdOf(9)};
    struct ListCase
    {
        const char* name;
        TrackDefinition::List* (*accessor)();
        // A reference to one of the three vectors above, which therefore have to outlive the
        // cases.
        const std::vector<std::string>& ids;
    };
    // The three builders come first. The four accessors after them are held to the same three id
    // lists, so a changed list shows up under each name that returns it.
    const ListCase cases[] = {
        {"full", &TrackDefinition::BuildFullTrackList, full},
        {"standard", &TrackDefinition::BuildStandardTrackList, standard},
        {"timed", &TrackDefinition::BuildTimedTrackList, timed},
        {"completion", &TrackDefinition::GetCompletionTracks, standard},
        {"modes 1 and 2", &TrackDefinition::GetTracksForModes1And2, standard},
        {"mode 3", &TrackDefinition::GetTracksForMode3, timed},
        {"mode 4", &TrackDefinition::GetTracksForMode4, full},
    };
    for (const ListCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TrackDefinition::List* first = c.accessor();
        TrackDefinition::List* second = c.accessor();
        ASSERT_NE(first, second);
        EXPECT_EQ(Ids(first), c.ids);
        // Different lists could still share their records, so the entries are compared position by
        // position as well.
        for (int32_t i = 0; i < first->Count(); ++i)
            EXPECT_NE(first->At(i), second->At(i));
    }
    // Track 5 is in no list; tracks 7 and 8 only in career events.
    for (int track : {5, 7, 8})
        for (TrackDefinition::List* list :
             {TrackDefinition::BuildFullTrackList(), TrackDefinition::BuildStandardTrackList(),
              TrackDefinition::BuildTimedTrackList()})
            for (const std::string& id : Ids(list))
                EXPECT_NE(id, IdOf(track));
}

TEST_F(TrackDefinitionTest, ANewRecordIsEmptyAndTheSettersStore)
{
    TrackDefinition* t = TrackDefinition::New();
    EXPECT_EQ(t->GetId(), nullptr);
    EXPECT_EQ(t->GetBasePrize(), 0);
    // A fresh record has a scale of zero, not the one of k1 that most factories give, so code that
    // starts from New has to set the scale itself.
    EXPECT_TRUE(SameVector(t->GetBackdropScale(), k0));
    t->SetEnvironmentId(EnvironmentId::Showroom);
    t->SetMapScale({2, 3});
    EXPECT_EQ(t->GetEnvironmentId(), EnvironmentId::Showroom);
    EXPECT_TRUE(SameVector(t->GetMapScale(), ke::Vector2{2, 3}));
}

TEST_F(TrackDefinitionTest, EnvironmentValuesAreNamedAsTheirTextures)
{
    struct NameCase
    {
        // A plain integer, so that numbers without an enumerator can be tried. Those are expected
        // to come back as their decimal digits: 11 gives "11" and -1 gives "-1".
        int32_t value;
        const char* name;
    };
    // The values the tracks and menus use, and a number outside the enumeration.
    for (NameCase c :
         {NameCase{2, "Garage"}, NameCase{4, "Sunny"}, NameCase{5, "Coastal"}, NameCase{6, "Forest"},
          NameCase{10, "Showroom"}, NameCase{11, "11"}, NameCase{-1, "-1"}})
        EXPECT_EQ(Utf8(game::EnvironmentIdText(static_cast<EnvironmentId>(c.value))), c.name) << c.value;
}
} // namespace
} // namespace tracktest
