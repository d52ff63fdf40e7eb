/*
 * Turns a constant table of nine rows into managed track records. A CreateTrack factory passes its
 * own row to BuildTrack, which makes a record and copies the row into it; the list builders hand a
 * chosen set of those factories to BuildList, which calls them in order. No record is kept here,
 * so two calls for the same track give two objects with equal contents. The end of the file
 * describes the class and the environment enumeration to the Vantor runtime.
 */
#include "Game/Data/TrackDefinition.h"

#include <iterator>

#include "Game/Data/ContentText.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;

namespace
{
// Each pair carries its own number, so the numbers, not the positions, must agree with
// EnvironmentId. A new enumeration value needs a pair here too, or its text is digits instead of a
// texture name.
constexpr EnumValueName kEnvironmentNames[] = {
    {0, "Neutral"}, {1, "Overcast"}, {2, "Garage"}, {3, "Dusk"}, {4, "Sunny"},     {5, "Coastal"},
    {6, "Forest"},  {7, "Night"},    {8, "Desert"}, {9, "Snow"}, {10, "Showroom"},
};

// The texts of one track: display name, id (stored by profiles and ghosts), scene prefab path (the
// lightmap configuration and variant around texts::kLightmapSeparator) and thumbnail path.
struct TrackTexts
{
    // These are plain C strings; BuildTrack turns each into a managed string through ContentText.
    const char* displayName;
    const char* id;
    const char* prefabName;
    const char* thumbnailPath;
};

// Track 5 is a variant of track 1's scene and shows its thumbnail.
constexpr const char* kPaddockThumbnail = "Thumbnails/Track_Paddock";

// The table fills this struct by position, so the field order is part of the data: swapping two
// neighbours of the same type still compiles and exchanges their values. Quarry Run's "120.0f,
// 0.1f, 3892, 1.1f" reads as time limit, timed factor, base prize and multiplier.
struct TrackRow
{
    TrackTexts texts;
    int32_t backdropVariant;
    EnvironmentId environmentId;
    // Tracks 1 to 5 have 120 or 140 seconds and a factor of 0.1; tracks 6 to 9 have zero for both.
    float timeLimit;
    float timedScoreFactor;
    int32_t basePrize;
    float prizeMultiplier;
    // Both prices are 0 in all nine rows, so no track has to be unlocked.
    int32_t softUnlockPrice;
    int32_t hardUnlockPrice;
    ke::Vector3 backdropRotation;
    ke::Vector3 backdropScale;
    ke::Vector3 sunRotation;
    float sunIntensity;
    float sunShadowStrength;
    // Only tracks 2 and 5 override the start; the other rows pass kZero3.
    ke::Vector3 startPosition;
    ke::Vector2 mapOffset;
    // Tracks 7 to 9 pass zero and so have no map, although track 9 is on the full list.
    ke::Vector2 mapScale;
    float mapRotation;
};

// The same zero means "not turned" as a backdrop rotation but "no override" as a start position,
// so a start exactly at the origin cannot be expressed in the table.
constexpr ke::Vector3 kZero3 = {0.0f, 0.0f, 0.0f};
constexpr ke::Vector3 kOne3 = {1.0f, 1.0f, 1.0f};
constexpr ke::Vector2 kZero2 = {0.0f, 0.0f};

// clang-format off
const TrackRow kTracks[] = {
    {{"Paddock Circuit", "paddock", "Tracks/Paddock_Day", kPaddockThumbnail},
     1, EnvironmentId::Sunny, 140.0f, 0.1f, 3294, 1.0f, 0, 0,
     kZero3, kOne3, {45.0f, 169.0f, 0.0f}, 0.5f, 0.62f, kZero3, {-280.0f, -215.0f}, {0.15f, 0.15f}, 90.0f},
    {{"Harbour Loop", "harbour", "Tracks/Harbour_Day", "Thumbnails/Track_Harbour"},
     6, EnvironmentId::Coastal, 120.0f, 0.1f, 2310, 1.0f, 0, 0,
     {0.0f, -150.0f, 0.0f}, kOne3, {35.0f, 169.7f, 0.0f}, 0.5f, 0.62f, {0.85f, 1.0f, -305.0f},
     {-73.3f, -63.27f}, {0.19f, 0.19f}, 90.0f},
    {{"Pine Ridge", "pineridge", "Tracks/PineRidge_Day", "Thumbnails/Track_PineRidge"},
     5, EnvironmentId::Forest, 120.0f, 0.1f, 2808, 1.0f, 0, 0,
     kZero3, {2.5f, 2.5f, 2.5f}, {16.2f, 170.2f, 0.0f}, 0.5f, 0.62f, kZero3, {137.9f, 264.2f}, {0.24f, 0.24f},
     90.0f},
    {{"Quarry Run", "quarry", "Tracks/Quarry_Day", "Thumbnails/Track_Quarry"},
     2, EnvironmentId::Forest, 120.0f, 0.1f, 3892, 1.1f, 0, 0,
     {0.0f, -40.0f, 0.0f}, kOne3, {45.0f, 146.0f, 0.0f}, 0.5f, 0.62f, kZero3, {487.11f, -237.0f},
     {0.14f, 0.14f}, 90.0f},
    {{"Paddock Sprint", "paddocksprint", "Tracks/Paddock_Sprint", kPaddockThumbnail},
     5, EnvironmentId::Sunny, 140.0f, 0.1f, 3294, 1.4f, 0, 0,
     kZero3, kOne3, {45.0f, 168.0f, 0.0f}, 0.5f, 0.7f, {-703.9678f, -92.5183f, 975.1756f}, {-280.0f, -215.0f},
     {0.15f, 0.15f}, 90.0f},
    {{"Canyon Drift", "canyon", "Tracks/Canyon_Dusk", "Thumbnails/Track_Canyon"},
     3, EnvironmentId::Sunny, 0.0f, 0.0f, 3828, 0.5f, 0, 0,
     {0.0f, -36.0f, 0.0f}, kOne3, {27.5f, 165.0f, 0.0f}, 0.5f, 0.62f, kZero3, {-285.5f, -163.2f},
     {0.115f, 0.115f}, 90.0f},
    {{"Airfield", "airfield", "Tracks/Airfield_Day", "Thumbnails/Track_Airfield"},
     3, EnvironmentId::Sunny, 0.0f, 0.0f, 0, 0.0f, 0, 0,
     {0.0f, 135.0f, 0.0f}, kOne3, {27.5f, 165.0f, 0.0f}, 0.5f, 0.62f, kZero3, kZero2, kZero2, 0.0f},
    {{"Docklands", "docklands", "Tracks/Docklands_Day", "Thumbnails/Track_Docklands"},
     2, EnvironmentId::Sunny, 0.0f, 0.0f, 0, 0.0f, 0, 0,
     {0.0f, -40.0f, 0.0f}, kOne3, {45.0f, 146.0f, 0.0f}, 0.5f, 0.62f, kZero3, kZero2, kZero2, 0.0f},
    {{"Test Strip", "teststrip", "Tracks/TestStrip_Day", "Thumbnails/Track_TestStrip"},
     2, EnvironmentId::Sunny, 0.0f, 0.0f, 10, 0.0f, 0, 0,
     {0.0f, -40.0f, 0.0f}, kOne3, {45.0f, 146.0f, 0.0f}, 0.5f, 0.62f, kZero3, kZero2, kZero2, 0.0f},
};
// clang-format on

TrackDefinition* BuildTrack(const TrackRow& row)
{
    // The Ref holds the new record while the ContentText calls below produce its strings.
    vantor::Ref<TrackDefinition> track = TrackDefinition::New();
    // This field has no setter, so it is written directly.
    track->backdropVariant = row.backdropVariant;
    track->SetDisplayName(ContentText(row.texts.displayName));
    track->SetId(ContentText(row.texts.id));
    track->SetPrefabName(ContentText(row.texts.prefabName));
    track->SetThumbnailPath(ContentText(row.texts.thumbnailPath));
    track->SetTimedScoreFactor(row.timedScoreFactor);
    track->SetTimeLimit(row.timeLimit);
    // The table has no column for this value; it is 0 for every track.
    track->SetExtraValue(0);
    track->SetSoftUnlockPrice(row.softUnlockPrice);
    track->SetHardUnlockPrice(row.hardUnlockPrice);
    track->SetEnvironmentId(row.environmentId);
    track->SetBackdropRotation(row.backdropRotation);
    track->SetBackdropScale(row.backdropScale);
    track->SetSunRotation(row.sunRotation);
    track->SetSunIntensity(row.sunIntensity);
    track->SetSunShadowStrength(row.sunShadowStrength);
    track->SetStartPosition(row.startPosition);
    track->SetMapOffset(row.mapOffset);
    track->SetMapScale(row.mapScale);
    track->SetMapRotation(row.mapRotation);
    track->SetBasePrize(row.basePrize);
    track->SetPrizeMultiplier(row.prizeMultiplier);
    return track.Get();
}

// Takes factories rather than finished records, so every call fills the list with fresh ones. The
// order in the braces becomes the order of the list.
TrackDefinition::List* BuildList(std::initializer_list<TrackDefinition* (*)()> factories)
{
    vantor::Ref<TrackDefinition::List> list = TrackDefinition::List::New();
    for (TrackDefinition* (*factory)() : factories)
        list->Add(factory());
    return list.Get();
}
} // namespace

// The lookup goes by number: Dusk is cast to 3 and gives "Dusk".
vantor::ManagedString* EnvironmentIdText(EnvironmentId id)
{
    return EnumValueText(kEnvironmentNames, static_cast<int32_t>(id));
}

// No setup step follows the allocation, because zeroes and nulls are the wanted start state. A
// field that needs another default must get it both here and in TrackDefinition_ctor.
TrackDefinition* TrackDefinition::New()
{
    return vantor::New<TrackDefinition>();
}

// Track numbers start at 1 and table rows at 0, so each factory uses an index one below its own
// number.
TrackDefinition* TrackDefinition::CreateTrack1()
{
    return BuildTrack(kTracks[0]);
}
TrackDefinition* TrackDefinition::CreateTrack2()
{
    return BuildTrack(kTracks[1]);
}
TrackDefinition* TrackDefinition::CreateTrack3()
{
    return BuildTrack(kTracks[2]);
}
TrackDefinition* TrackDefinition::CreateTrack4()
{
    return BuildTrack(kTracks[3]);
}
// None of the list builders takes tracks 5, 7 and 8; their records come from calling the factory
// directly.
TrackDefinition* TrackDefinition::CreateTrack5()
{
    return BuildTrack(kTracks[4]);
}
TrackDefinition* TrackDefinition::CreateTrack6()
{
    return BuildTrack(kTracks[5]);
}
TrackDefinition* TrackDefinition::CreateTrack7()
{
    return BuildTrack(kTracks[6]);
}
TrackDefinition* TrackDefinition::CreateTrack8()
{
    return BuildTrack(kTracks[7]);
}
TrackDefinition* TrackDefinition::CreateTrack9()
{
    return BuildTrack(kTracks[8]);
}
// Protects the literal indexes 0 to 8 above: adding or removing a row stops the build here.
// Reordering rows does not, and would make the factories return different tracks.
static_assert(std::size(kTracks) == 9);

// A list position is not a track number: after tracks 1 to 4, index 4 holds track 6 and index 5
// holds track 9.
TrackDefinition::List* TrackDefinition::BuildFullTrackList()
{
    return BuildList(
        {&CreateTrack1, &CreateTrack2, &CreateTrack3, &CreateTrack4, &CreateTrack6, &CreateTrack9});
}

// The completion tracks and modes 1 and 2 all draw on this list, so a change here reaches all
// three.
TrackDefinition::List* TrackDefinition::BuildStandardTrackList()
{
    return BuildList({&CreateTrack1, &CreateTrack2, &CreateTrack3, &CreateTrack4});
}

// These tracks have limits of 140, 120 and 120 seconds. A track added here needs a non-zero limit
// and factor in its row; tracks 6 to 9 have neither.
TrackDefinition::List* TrackDefinition::BuildTimedTrackList()
{
    return BuildList({&CreateTrack1, &CreateTrack2, &CreateTrack3});
}

namespace
{
// Empty for the same reason that New has no setup step, so both ways of making a record agree.
void TrackDefinition_ctor(TrackDefinition*, const vantor::Method*) {}
} // namespace

// Fields are described by name, so renaming a member means changing its line here as well. Of the
// methods only the constructor is described, not the accessors or factories.
VANTOR_CLASS_BEGIN(TrackDefinition, "", "TrackDefinition", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(backdropVariant, vantor::kFieldPublic)
VANTOR_FIELD(displayName, vantor::kFieldPrivate)
VANTOR_FIELD(id, vantor::kFieldPrivate)
VANTOR_FIELD(prefabName, vantor::kFieldPrivate)
VANTOR_FIELD(thumbnailPath, vantor::kFieldPrivate)
VANTOR_FIELD(timedScoreFactor, vantor::kFieldPrivate)
VANTOR_FIELD(timeLimit, vantor::kFieldPrivate)
VANTOR_FIELD(extraValue, vantor::kFieldPrivate)
VANTOR_FIELD(softUnlockPrice, vantor::kFieldPrivate)
VANTOR_FIELD(hardUnlockPrice, vantor::kFieldPrivate)
VANTOR_FIELD(environmentId, vantor::kFieldPrivate)
VANTOR_FIELD(backdropRotation, vantor::kFieldPrivate)
VANTOR_FIELD(backdropScale, vantor::kFieldPrivate)
VANTOR_FIELD(sunRotation, vantor::kFieldPrivate)
VANTOR_FIELD(sunIntensity, vantor::kFieldPrivate)
VANTOR_FIELD(sunShadowStrength, vantor::kFieldPrivate)
VANTOR_FIELD(startPosition, vantor::kFieldPrivate)
VANTOR_FIELD(mapOffset, vantor::kFieldPrivate)
VANTOR_FIELD(mapScale, vantor::kFieldPrivate)
VANTOR_FIELD(mapRotation, vantor::kFieldPrivate)
VANTOR_FIELD(basePrize, vantor::kFieldPrivate)
VANTOR_FIELD(prizeMultiplier, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &TrackDefinition_ctor)
VANTOR_CLASS_END()
} // namespace game

// Stands outside namespace game, hence the qualified name, and pairs with VANTOR_DECLARE_ENUM at
// the end of the header.
VANTOR_ENUM_BEGIN(game::EnvironmentId, "", "EnvironmentId")
VANTOR_CLASS_END()
