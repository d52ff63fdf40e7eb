// The saved profile through the file-backed preferences store: the defaults of an empty store, save and
// load in a fresh run, the records and their has-tests, the upgrade marks, reset, and stored texts that are
// damaged or hostile.

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Json/JsonNode.h"
#include "Game/Data/Achievement.h"
#include "Game/Data/Career.h"
#include "Game/Data/ContentDatabase.h"
#include "Game/Data/ControlLayout.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/PlayTimeCounter.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/Data/Tests/DataTestSupport.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Application/PlayerPrefs.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Platform/PlayerPrefs.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"

namespace profiletest
{
namespace
{
namespace texts = game::texts;
using datatest::Utf8;
using game::ControlLayout;
using game::GameGlobals;
using game::JsonNode;
using game::PlayerAccount;
using game::PlayerProfile;

// The length is passed with the data, so a text that holds a zero byte is not cut short on its way
// into the managed string.
vantor::ManagedString* S(const std::string& text)
{
    return vantor::StringNewWithLength(text.data(), text.size());
}

// Reads through the profile's own getter, which gives an empty text when nothing is stored. Tests
// compare this text to see whether a call reached the store.
std::string Stored()
{
    return Utf8(PlayerProfile::GetStoredText());
}

// Writes under the profile key directly, past PlayerProfile::Save. A test can therefore plant any
// text, damaged ones included, whatever the loaded and SavingEnabled flags say.
void Store(const std::string& text)
{
    kavraengine::PlayerPrefs::SetString(S(texts::kProfileKey), S(text));
}

// The state a fresh run of the program starts from (the store aside).
void FreshRun()
{
    // Both initialisers run before anything is assigned, so no first initialisation is left to
    // come later and replace the values set below.
    PlayerAccount::EnsureInitialized();
    GameGlobals::EnsureInitialized();
    PlayerAccount::Reset();
    // A load that finds this flag set returns at once, so the tests that load once per table row
    // depend on clearing it here.
    PlayerProfile::loaded = false;
    PlayerProfile::paused = false;
    // Slot gives an assignable reference for a record number. Going up to kRecordCount also clears
    // a record that is added to the enumeration later, as long as that count is kept up to date.
    for (int32_t record = 0; record < PlayerProfile::kRecordCount; ++record)
        PlayerProfile::Slot(PlayerProfile::Record(record)) = nullptr;
    ControlLayout::Node = nullptr;
    // Saving starts switched off. A test that expects a stored document switches it on itself, and
    // has to do so again after RestartProgram, which also comes through here.
    GameGlobals::SavingEnabled = false;
    // Starts as true so that a load from an empty store has something to change: the first test
    // expects false afterwards.
    GameGlobals::ProfileExists = true;
}

// Live values unlike every default, so that a load that applies defaults shows.
void ScrambleLiveValues()
{
    // The check works only while these differ from the defaults, for example 5 against 1200 for
    // the soft currency, 9 against 3 garage slots and 1.0 against 30.0 for the touch steering
    // range. If a default moves to one of these values, pick another value here.
    PlayerAccount::SetSoftCurrency(5);
    PlayerAccount::SetHardCurrency(6);
    PlayerAccount::GarageSlots = 9;
    PlayerAccount::SetPlayerName(S("someone"));
    PlayerAccount::SetLaunchCount(4);
    GameGlobals::GraphicsLevel = 7;
    GameGlobals::CameraTiltOption = false;
    GameGlobals::FrameRateOption = 7;
    GameGlobals::DetailLevel = 7;
    GameGlobals::TouchSteerRange = 1.0f;
    GameGlobals::ReservedSteerValue = 1.0f;
    GameGlobals::SteerResponse = 1.0f;
    GameGlobals::LanguageIndex = 3;
}

// Joins the member names in the order the object holds them, each with a comma after it, so a
// document with version and account gives "version,account,". A root that is not an object gives
// an empty text. Comparing the result checks the set of members and their order at once.
std::string TopLevelKeys(const std::string& text)
{
    vantor::Ref<JsonNode> root = JsonNode::Parse(S(text));
    std::string keys;
    game::JsonObject* o = root ? root->AsObject() : nullptr;
    for (int32_t i = 0; o != nullptr && i < o->Count(); ++i)
        keys += Utf8(o->KeyAt(i)) + ",";
    return keys;
}

// Cuts the save day member out of a document, since its digits can differ between two saves when
// the day changes in the middle of a test. The comma beside it stays behind, which does not matter
// as long as both compared texts go through here. The member name goes into the pattern unescaped,
// so it has to be plain text.
std::string WithoutSaveDay(const std::string& text)
{
    const std::regex day(std::string("\"") + texts::kAccountLastSaveDay + "\":\"[0-9]*\"");
    return std::regex_replace(text, day, "");
}

// Builds a new car from the name of the roster entry, so the tests do not depend on which models
// the roster lists. The position counts from zero and must lie within the roster. Callers put the
// result in a Ref while they work with it.
game::GarageCar* RosterCar(int32_t position)
{
    return game::ContentDatabase::CreateGarageCar(
        game::ContentDatabase::GetRoster()->At(position)->GetName());
}

// Gives each test a preferences file in its own temporary folder, an emptied store and the state
// of a fresh run. RestartProgram repeats the fresh run in the middle of a test but keeps what was
// stored, which is how the tests tell saved values from live ones.
class ProfileTest : public datatest::DataTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, because FreshRun below already works with the game's
        // managed statics.
        datatest::DataTest::SetUp();
        ::PlayerPrefs::SetStorePath((folder / "prefs.bin").c_str());
        ::PlayerPrefs::DeleteAll();
        FreshRun();
    }
    // The order matters: the emptied store is synced while its path still leads into the folder,
    // and only then is the store pointed elsewhere. Otherwise it would still refer to a file whose
    // folder is about to go.
    void TearDown() override
    {
        FreshRun();
        ::PlayerPrefs::DeleteAll();
        ::PlayerPrefs::Sync();
        ::PlayerPrefs::SetStorePath("");
    }

    // What a new run of the program finds: the store written to its file and read back from it.
    void RestartProgram()
    {
        ::PlayerPrefs::Sync();
        ::PlayerPrefs::SetStorePath("");
        ::PlayerPrefs::SetStorePath((folder / "prefs.bin").c_str());
        // Comes after the store has been read back, and clears the loaded flag so that the next
        // Load really reads it. Live values that Load does not set again are not evidence of a
        // successful save.
        FreshRun();
    }

    // Lives as long as the fixture object, which the test framework destroys after TearDown, so
    // the file can still be written there.
    TemporaryFolder folder;
};

TEST_F(ProfileTest, AnEmptyStoreLoadsTheDefaults)
{
    ScrambleLiveValues();
    // The capture starts after the live values are scrambled, so the two lines counted below come
    // from Load alone.
    ScopedLogCapture log;
    PlayerProfile::Load();
    EXPECT_TRUE(PlayerProfile::loaded);
    // FreshRun had set this to true; the load turns it off because it found no stored profile.
    EXPECT_FALSE(GameGlobals::ProfileExists);
    EXPECT_EQ(PlayerAccount::GetSoftCurrency(), 1200);
    EXPECT_EQ(PlayerAccount::GetHardCurrency(), 0);
    EXPECT_EQ(PlayerAccount::GarageSlots, 3);
    EXPECT_EQ(PlayerAccount::GetLaunchCount(), 0);
    EXPECT_EQ(Utf8(PlayerAccount::GetPlayerName()), "");
    EXPECT_EQ(PlayerAccount::GetOwnedItems()->Count(), 0);
    EXPECT_EQ(PlayerAccount::GetSelectedCar(), nullptr);
    EXPECT_EQ(GameGlobals::GraphicsLevel, 1);
    EXPECT_TRUE(GameGlobals::CameraTiltOption);
    EXPECT_EQ(GameGlobals::FrameRateOption, 1);
    EXPECT_EQ(GameGlobals::DetailLevel, 1);
    // Exact comparison of floats works here because the defaults are assigned as they are, with no
    // arithmetic in between.
    EXPECT_EQ(GameGlobals::TouchSteerRange, 30.0f);
    EXPECT_EQ(GameGlobals::ReservedSteerValue, 0.35f);
    EXPECT_EQ(GameGlobals::SteerResponse, 100.0f);
    EXPECT_EQ(GameGlobals::LanguageIndex, 0);
    for (int32_t record = 0; record < PlayerProfile::kRecordCount; ++record)
        EXPECT_EQ(PlayerProfile::Slot(PlayerProfile::Record(record)).Get(), nullptr) << record;
    EXPECT_EQ(ControlLayout::Node.Get(), nullptr);
    // The start line, then the loaded document.
    ASSERT_EQ(log.Count(), 2u) << log.All();
    EXPECT_EQ(MessageOf(log.Texts()[0]), texts::kProfileLoadStartLog);
    EXPECT_EQ(MessageOf(log.Texts()[1]), "{}");
    EXPECT_EQ(Stored(), ""); // loading stores nothing
}

TEST_F(ProfileTest, ASaveBeforeTheLoadLogsButStoresNothingAndASecondLoadChangesNothing)
{
    // This text stands for an existing profile that a save made too early must leave alone.
    Store("{\"account\":{\"softCurrency\":\"50\"}}");
    {
        ScopedLogCapture log;
        PlayerProfile::Save();
        // The save still builds and logs its document, and stops short of the store. Neither the
        // loaded flag nor SavingEnabled is set at this point. The document has three members
        // because there are no cars and no records yet.
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_EQ(TopLevelKeys(MessageOf(log.Texts()[0])), "version,account,options,");
    }
    EXPECT_EQ(Stored(), "{\"account\":{\"softCurrency\":\"50\"}}");

    PlayerProfile::Load();
    EXPECT_EQ(PlayerAccount::GetSoftCurrency(), 50);
    EXPECT_TRUE(GameGlobals::ProfileExists);
    PlayerAccount::SetSoftCurrency(80);
    // Three different amounts keep the outcomes apart: 50 came from the first load, 80 is the live
    // value and 60 is now in the store. Reading 80 at the end, with an empty log, shows that the
    // second Load returned before its start line.
    Store("{\"account\":{\"softCurrency\":\"60\"}}");
    ScopedLogCapture log;
    PlayerProfile::Load();
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(PlayerAccount::GetSoftCurrency(), 80);
}

TEST_F(ProfileTest, SaveLoadSaveInAFreshRunGivesTheSameDocument)
{
    PlayerProfile::Load();
    // Switched on before any record is written, because FreshRun left it off and the setters that
    // end in AndSave depend on it.
    GameGlobals::SavingEnabled = true;
    PlayerAccount::StoredNumber = -12;
    // An accented letter and quotation marks check both the UTF-8 conversion and the escaping in
    // the stored text.
    PlayerAccount::SetPlayerName(S("Aurélie \"Ace\""));
    PlayerAccount::SetProfileText(nullptr); // empty: vanishes on reload, reads as unset again
    PlayerAccount::SetSoftCurrency(-40);
    // The largest 32-bit signed value has to survive the way through text, as does the negative
    // amount set just before.
    PlayerAccount::SetHardCurrency(2147483647);
    PlayerAccount::GarageSlots = 5;
    PlayerAccount::SetLaunchCount(17);
    PlayerAccount::SetAdRewardCount(2);
    PlayerAccount::SetPlayTime(1234.56789f); // re-rounded to seven digits once
    PlayerAccount::SetRacesCompleted(33);
    PlayerAccount::SetHasRated(true);
    GameGlobals::LanguageIndex = 4;
    GameGlobals::ControlScheme = 2;
    GameGlobals::ChosenCameraView = 1;
    GameGlobals::GraphicsLevel = 0;
    GameGlobals::GaugeStyle = 1;
    GameGlobals::DriveModeOption = 1;
    // Has more digits than are stored. It is written as 12.34568, and the expectation after the
    // reload uses that shorter number. Writing the shorter number again gives the same text, which
    // is why the second document can equal the first.
    GameGlobals::TouchSteerRange = 12.3456789f;
    GameGlobals::ReservedSteerValue = 0.1f;
    GameGlobals::SteerResponse = 250.0f;
    GameGlobals::CameraTiltOption = false;
    GameGlobals::FrameRateOption = 0;
    GameGlobals::DetailLevel = 2;
    vantor::Ref<game::GarageCar> first = RosterCar(2);
    vantor::Ref<game::GarageCar> second = RosterCar(5);
    PlayerAccount::AddOwnedItem(first.Get());
    PlayerAccount::AddOwnedItem(second.Get());
    // Slot 1 is the second car, the one that gets the upgrade below. After the reload the upgrade
    // therefore also proves that the right car is selected.
    PlayerAccount::SelectedSlot = 1;
    PlayerProfile::SetCarUpgrade(second.Get(), S("engine"), S("engine_2"));
    PlayerProfile::SetMedal(S(texts::kCareerGroupKey), S(texts::kCareerSeriesKeys[0]), S("3"),
                            S(texts::kRaceOptionNames[0]), S(texts::kGoldKey));
    PlayerProfile::SetCareerBestResult(S(texts::kCareerSeriesKeys[0]), 3, S("00:31:250"));
    PlayerProfile::SetRaceBestResult(S("harbour"), S("mode_drift"), S(texts::kCarName03), S("4410"));
    PlayerProfile::SetPairMark(S("hub"), S("garage"));
    PlayerProfile::MarkTrack(S("quarry"));
    PlayerProfile::MarkFinishOwnedAndSave(S("finish_7"));
    PlayerProfile::MarkRimFinishOwnedAndSave(S("rim_3"));
    PlayerProfile::MarkHubEntryAndSave(S("news_1"));
    PlayerProfile::MarkAchievementAwarded(S("first_win"));
    ControlLayout::SetSetBControl1(100.5f, -20.25f, 180.0f, 180.0f);
    PlayerProfile::Save();
    // A copy is needed because the second save replaces the stored text.
    const std::string saved = Stored();
    // A record with no entry is left out of the document, so the calls above put at least one
    // entry into each. The expected text also fixes the order of the members.
    EXPECT_EQ(TopLevelKeys(saved),
              "version,account,options,garage,medals,careerBests,raceBests,pairMarks,"
              "trackMarks,bodyFinishes,rimFinishes,hubMarks,achievements,controlLayout,");
    EXPECT_NE(saved.find("\"playTime\":\"1234.568\""), std::string::npos) << saved;
    // Options write a switch as 0 or 1, while the account members checked next write True or
    // False. The reader expects these forms: an option that holds the text True reads as off, as
    // the damaged values test shows.
    EXPECT_NE(saved.find("\"cameraTilt\":\"0\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"rated\":\"True\",\"noticeShown\":\"False\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"reservedNumber\":\"-12\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"reservedText\":\"\""), std::string::npos) << saved;

    RestartProgram();
    PlayerProfile::Load();
    EXPECT_TRUE(GameGlobals::ProfileExists);
    EXPECT_EQ(Utf8(PlayerAccount::GetPlayerName()), "Aurélie \"Ace\"");
    EXPECT_EQ(PlayerAccount::GetSoftCurrency(), -40);
    EXPECT_EQ(PlayerAccount::GetHardCurrency(), 2147483647);
    EXPECT_EQ(PlayerAccount::GetPlayTime(), 1234.568f);
    // Compared with the rounded literal, not with the number set before the save.
    EXPECT_EQ(GameGlobals::TouchSteerRange, 12.34568f);
    EXPECT_FALSE(GameGlobals::CameraTiltOption);
    EXPECT_EQ(GameGlobals::GraphicsLevel, 0);
    ASSERT_EQ(PlayerAccount::GetOwnedItems()->Count(), 2);
    EXPECT_EQ(PlayerAccount::GetSelectedCar(), PlayerAccount::GetOwnedItems()->At(1).Get());
    EXPECT_TRUE(PlayerProfile::HasCarUpgrade(PlayerAccount::GetSelectedCar(), S("engine"), S("engine_2")));
    // A car that used its specification's setup gains its own.
    game::GarageCar* loadedFirst = PlayerAccount::GetOwnedItems()->At(0).Get();
    EXPECT_TRUE(loadedFirst->hasTuningOverride);
    EXPECT_TRUE(loadedFirst->hasFinalDriveOverride);
    EXPECT_GT(loadedFirst->gearRatios->Count(), 0);
    EXPECT_EQ(Utf8(PlayerProfile::GetCareerBestResult(S(texts::kCareerSeriesKeys[0]), 3)), "00:31:250");
    EXPECT_TRUE(PlayerProfile::IsAchievementAwarded(S("first_win")));
    EXPECT_EQ(ControlLayout::GetSetBControl1().x, 100.5f);

    // RestartProgram switched saving off again; without this line the comparison below would look
    // at the old text and prove nothing.
    GameGlobals::SavingEnabled = true;
    PlayerProfile::Save();
    // The comparison covers the cars too: the setup a car gained of its own on loading must not
    // change what is written for it.
    const std::string again = Stored();
    // The empty reserved text vanished on reload and is written empty again: the same text.
    EXPECT_EQ(WithoutSaveDay(again), WithoutSaveDay(saved));
}

TEST_F(ProfileTest, ProgressReadsTheSameFromAReloadedProfile)
{
    PlayerProfile::Load();
    GameGlobals::SavingEnabled = true;
    vantor::Ref<game::CareerSeriesOne> series = game::CareerSeriesOne::New();
    // Each threshold is stored as the result itself, which works because a time equal to the
    // threshold already earns the medal.
    for (int32_t i = 0; i < 4; ++i) // three golds and a silver: 36 %
        PlayerProfile::SetCareerBestResult(series->key.Get(), i,
                                           i < 3 ? series->events->At(i)->goldThreshold.Get()
                                                 : series->events->At(i)->silverThreshold.Get());
    // There is no explicit Save before the restart, because marking an achievement stores the
    // profile by itself, together with the best results set above.
    PlayerProfile::MarkAchievementAwarded(S(texts::kMilestoneKeys[0]));
    RestartProgram();
    PlayerProfile::Load();
    // Gold counts three points, silver two and bronze one, out of 30 for the ten events. Here 3 *
    // 3 + 2 = 11 points, and 11 / 30 is 36.67 percent, rounded down to 36.
    EXPECT_EQ(game::CompletionCalculator::GetCareerCompletion(1), 36);
    vantor::Ref<game::Achievement::List> reached = game::Achievement::CollectNewlyReached(0, 1, 0);
    // At 36 percent the first three milestones are reached. The first was marked as awarded before
    // the restart, so two are left, which shows that the mark was read back.
    ASSERT_EQ(reached->Count(), 2);
    EXPECT_EQ(Utf8(reached->At(0)->key.Get()), texts::kMilestoneKeys[1]);
    EXPECT_EQ(Utf8(reached->At(1)->key.Get()), texts::kMilestoneKeys[2]);
}

TEST_F(ProfileTest, APlayerWithoutCarsSavesNoGarage)
{
    PlayerProfile::Load();
    GameGlobals::SavingEnabled = true;
    PlayerProfile::Save();
    // The garage member is left out altogether when there are no cars, so the load after the
    // restart has to cope without it and leave the selection null.
    EXPECT_EQ(TopLevelKeys(Stored()), "version,account,options,");
    RestartProgram();
    PlayerProfile::Load();
    EXPECT_EQ(PlayerAccount::GetOwnedItems()->Count(), 0);
    EXPECT_EQ(PlayerAccount::GetSelectedCar(), nullptr);
}

TEST_F(ProfileTest, RecordsMarkOnceAndTheirTestsCreateNothing)
{
    EXPECT_FALSE(PlayerProfile::IsTrackMarked(S("quarry")));
    EXPECT_FALSE(PlayerProfile::HasPairMark(S("a"), S("b")));
    // A null key is answered like an unknown one, with an empty text and no exception.
    EXPECT_EQ(Utf8(PlayerProfile::GetCareerBestResult(nullptr, 0)), "");
    EXPECT_EQ(Utf8(PlayerProfile::GetRaceBestResult(S("t"), nullptr, S("c"))), "");
    EXPECT_EQ(PlayerProfile::CountMedals(S("a"), S("b"), S("c"), S(texts::kGoldKey)), 0);
    EXPECT_EQ(PlayerProfile::CountAllMedals(S(texts::kGoldKey)), 0);
    // A query that created its record on the way would leave an empty member in the next saved
    // document.
    for (int32_t record = 0; record < PlayerProfile::kRecordCount; ++record)
        EXPECT_EQ(PlayerProfile::Slot(PlayerProfile::Record(record)).Get(), nullptr);

    PlayerProfile::MarkTrack(S("quarry"));
    PlayerProfile::MarkTrack(S("quarry"));
    ASSERT_NE(PlayerProfile::trackMarks.Get(), nullptr);
    // A mark uses the same text as name and value, so marking a track twice leaves a single entry.
    EXPECT_EQ(Utf8(PlayerProfile::trackMarks->ToCompactString()), "{\"quarry\":\"quarry\"}");
    EXPECT_FALSE(PlayerProfile::IsTrackMarked(S("harbour")));
    // Checked again after the miss: a question about an unmarked track must not add a member to a
    // record that already exists either.
    EXPECT_EQ(Utf8(PlayerProfile::trackMarks->ToCompactString()), "{\"quarry\":\"quarry\"}");

    PlayerProfile::SetPairMark(S("group"), S("item"));
    EXPECT_TRUE(PlayerProfile::HasPairMark(S("group"), S("item")));
    EXPECT_FALSE(PlayerProfile::HasPairMark(S("other"), S("item")));
    // Both names have to match; the group on its own is not enough.
    EXPECT_FALSE(PlayerProfile::HasPairMark(S("group"), S("other")));
    EXPECT_EQ(Utf8(PlayerProfile::pairMarks->ToCompactString()), "{\"group\":{\"item\":\"item\"}}");

    // A gold marks all three keys; each counts once at the entry's mode, variant and option.
    vantor::Ref<vantor::ManagedString> group = S(texts::kCareerGroupKey);
    vantor::Ref<vantor::ManagedString> series = S(texts::kCareerSeriesKeys[1]);
    vantor::Ref<vantor::ManagedString> option = S(texts::kRaceOptionNames[1]);
    for (const char* medal : {texts::kGoldKey, texts::kSilverKey, texts::kBronzeKey})
        PlayerProfile::SetMedal(group.Get(), series.Get(), S("7"), option.Get(), S(medal));
    for (const char* medal : {texts::kGoldKey, texts::kSilverKey, texts::kBronzeKey})
    {
        EXPECT_EQ(PlayerProfile::CountMedals(group.Get(), series.Get(), option.Get(), S(medal)), 1) << medal;
        EXPECT_EQ(PlayerProfile::CountAllMedals(S(medal)), 1) << medal;
    }
    // The same medals counted under the other race option give zero, so a count is narrowed to its
    // option.
    EXPECT_EQ(PlayerProfile::CountMedals(group.Get(), series.Get(), S(texts::kRaceOptionNames[0]),
                                         S(texts::kGoldKey)),
              0);
    EXPECT_EQ(Utf8(PlayerProfile::GetMedalMark(group.Get(), series.Get(), S("7"), option.Get(),
                                               S(texts::kGoldKey))),
              texts::kMarkText);
    EXPECT_EQ(Utf8(PlayerProfile::GetMedalMark(group.Get(), series.Get(), S("8"), option.Get(),
                                               S(texts::kGoldKey))),
              "");
    EXPECT_EQ(
        Utf8(PlayerProfile::GetMedalMark(nullptr, series.Get(), S("7"), option.Get(), S(texts::kGoldKey))),
        "");
    // The key is a pattern: an alternation counts both.
    EXPECT_EQ(PlayerProfile::CountAllMedals(S(std::string(texts::kGoldKey) + "|" + texts::kSilverKey)), 2);

    // Career bests overwrite without comparing.
    PlayerProfile::SetCareerBestResult(series.Get(), 2, S("00:30:000"));
    // The slower time replaces the faster one, so a caller that wants to keep the better result
    // has to compare before it calls.
    PlayerProfile::SetCareerBestResult(series.Get(), 2, S("00:59:000"));
    EXPECT_EQ(Utf8(PlayerProfile::GetCareerBestResult(series.Get(), 2)), "00:59:000");
    EXPECT_EQ(Utf8(PlayerProfile::GetCareerBestResult(series.Get(), 3)), "");
    PlayerProfile::SetRaceBestResult(S("paddock"), S("mode_circuit"), S("car"), S("01:02:003"));
    EXPECT_EQ(Utf8(PlayerProfile::GetRaceBestResult(S("paddock"), S("mode_circuit"), S("car"))), "01:02:003");
}

// The medal counts count every occurrence of the key in the record's text: no other text of the record
// may hold one, and a key must be plain text.
TEST_F(ProfileTest, MedalKeysOccurInNoOtherTextOfTheMedalRecord)
{
    std::vector<std::string> others = {texts::kMarkText, texts::kCareerGroupKey, texts::kCareerSeries3Key};
    for (const char* key : texts::kCareerSeriesKeys)
        others.push_back(key);
    for (const char* key : texts::kModeTitleKeys)
        others.push_back(key);
    for (const char* key : texts::kMode1VariantKeys)
        others.push_back(key);
    for (const char* key : texts::kMode2VariantKeys)
        others.push_back(key);
    for (const char* key : texts::kRaceOptionNames)
        others.push_back(key);
    vantor::Ref<game::TrackDefinition::List> tracks = game::TrackDefinition::BuildFullTrackList();
    for (int32_t i = 0; i < tracks->Count(); ++i)
        others.push_back(Utf8(tracks->At(i)->id.Get()));
    // Numbers take part because an event or track number is passed to the medal record as a text
    // key, like "7" in the test above.
    for (int32_t i = 0; i < 10; ++i)
        others.push_back(std::to_string(i));
    for (const char* medal : {texts::kGoldKey, texts::kSilverKey, texts::kBronzeKey})
    {
        // The count functions use the key as a pattern, so a special character in it would change
        // what is matched.
        EXPECT_EQ(std::string(medal).find_first_of("\\^$.|?*+()[]{}"), std::string::npos) << medal;
        for (const std::string& other : others)
        {
            // An empty text can never contain a medal key and would pass the next check unnoticed.
            EXPECT_FALSE(other.empty());
            // If a key "x1" occurred inside a track id "x12", a count would find it once more in
            // the id and come out too high.
            EXPECT_EQ(other.find(medal), std::string::npos) << medal << " in " << other;
        }
    }
}

TEST_F(ProfileTest, SetRecordsSaveAsTheirFlagSays)
{
    PlayerProfile::Load();
    GameGlobals::SavingEnabled = true;
    // The three sets have functions of the same shape, so pointers to them let one loop body test
    // them all. The last field is the member name under which the record appears in the stored
    // document.
    struct SetRecord
    {
        const char* name;
        bool (*has)(vantor::ManagedString*);
        void (*mark)(vantor::ManagedString*, bool);
        void (*markAndSave)(vantor::ManagedString*);
        const char* member;
    };
    const SetRecord table[] = {
        {"body finishes", &PlayerProfile::HasFinish, &PlayerProfile::MarkFinishOwned,
         &PlayerProfile::MarkFinishOwnedAndSave, "bodyFinishes"},
        {"rim finishes", &PlayerProfile::HasRimFinish, &PlayerProfile::MarkRimFinishOwned,
         &PlayerProfile::MarkRimFinishOwnedAndSave, "rimFinishes"},
        {"hub entries", &PlayerProfile::IsHubEntryMarked, &PlayerProfile::MarkHubEntry,
         &PlayerProfile::MarkHubEntryAndSave, "hubMarks"},
    };
    for (const SetRecord& r : table)
    {
        EXPECT_FALSE(r.has(S("k1"))) << r.name;
        r.mark(S("k1"), false);
        EXPECT_TRUE(r.has(S("k1"))) << r.name;
        // Earlier rows have already stored a document, but this record did not exist then, so its
        // member must still be missing.
        EXPECT_EQ(Stored().find(r.member), std::string::npos) << r.name; // not saved yet
        r.markAndSave(S("k2"));
        const std::string saved = Stored();
        // A save writes the whole record. The first key, marked without saving, therefore reaches
        // the store together with the second.
        EXPECT_NE(saved.find(std::string("\"") + r.member + "\":{\"k1\":\"k1\",\"k2\":\"k2\"}"),
                  std::string::npos)
            << r.name << ": " << saved;
    }
    PlayerProfile::MarkAchievementAwarded(S("a1"));
    // Achievements have no variant without saving: the mark is stored at once. The value is the
    // common mark text and not the key, unlike in the three sets above.
    EXPECT_NE(Stored().find(std::string("\"achievements\":{\"a1\":\"") + texts::kMarkText + "\"}"),
              std::string::npos);
}

TEST_F(ProfileTest, UpgradeMarks)
{
    vantor::Ref<game::GarageCar> car = RosterCar(0);
    EXPECT_FALSE(PlayerProfile::HasCarUpgrade(car.Get(), S("brakes"), S("brakes_1")));
    EXPECT_EQ(car->upgradeMarks.Get(), nullptr); // the test made no marks node
    PlayerProfile::SetCarUpgrade(car.Get(), S("brakes"), S("brakes_1"));
    EXPECT_TRUE(PlayerProfile::HasCarUpgrade(car.Get(), S("brakes"), S("brakes_1")));
    EXPECT_FALSE(PlayerProfile::HasCarUpgrade(car.Get(), S("brakes"), S("brakes_2")));
    EXPECT_FALSE(PlayerProfile::HasCarUpgrade(car.Get(), S("engine"), S("brakes_1")));
    // Empty and null names are simply answered with false, so callers need not filter them out
    // first.
    EXPECT_FALSE(PlayerProfile::HasCarUpgrade(car.Get(), S("brakes"), S("")));
    EXPECT_FALSE(PlayerProfile::HasCarUpgrade(car.Get(), nullptr, S("brakes_1")));
    EXPECT_FALSE(PlayerProfile::HasCarUpgrade(car.Get(), S(""), S("brakes_1")));
    EXPECT_EQ(Utf8(car->upgradeMarks->ToCompactString()), "{\"brakes\":{\"brakes_1\":\"brakes_1\"}}");
    // Marks that a damaged profile left as a text are replaced by an object.
    car->SetUpgradeMarks(JsonNode::FromString("x"));
    // Asking about a marks node that is only a text gives false and does not raise; the
    // replacement happens on the next write.
    EXPECT_FALSE(PlayerProfile::HasCarUpgrade(car.Get(), S("brakes"), S("brakes_1")));
    PlayerProfile::SetCarUpgrade(car.Get(), S("brakes"), S("brakes_1"));
    EXPECT_TRUE(PlayerProfile::HasCarUpgrade(car.Get(), S("brakes"), S("brakes_1")));
}

TEST_F(ProfileTest, ResetDeletesEveryPreferenceAndEmptiesTheSlotsOnly)
{
    PlayerProfile::Load();
    GameGlobals::SavingEnabled = true;
    PlayerProfile::MarkTrack(S("quarry"));
    ControlLayout::GetSetAControl1();
    // A preference that has nothing to do with the profile, to show that Reset empties the whole
    // store and not just the profile key.
    kavraengine::PlayerPrefs::SetInt(S("other"), 3);
    PlayerProfile::paused = true;
    PlayerAccount::SetSoftCurrency(77);
    // The reference is kept so that the check at the end can compare identity: the layout must be
    // the same object, not an equal new one.
    vantor::Ref<JsonNode> layout = ControlLayout::Node;
    PlayerProfile::Reset();
    EXPECT_EQ(Stored(), "");
    EXPECT_FALSE(kavraengine::PlayerPrefs::HasKey(S("other")));
    EXPECT_FALSE(PlayerProfile::loaded);
    EXPECT_EQ(PlayerProfile::trackMarks.Get(), nullptr);
    EXPECT_TRUE(PlayerProfile::paused);
    EXPECT_TRUE(GameGlobals::SavingEnabled);
    // Live account values outlast a reset. Since the loaded flag is cleared, a Load afterwards is
    // what brings the defaults.
    EXPECT_EQ(PlayerAccount::GetSoftCurrency(), 77);
    EXPECT_EQ(ControlLayout::Node.Get(), layout.Get());
}

TEST_F(ProfileTest, StoredTextsTheReaderRefusesChangeNothing)
{
    // Covers a surplus bracket, an unterminated string, a root that is a number, a list or bare
    // words, and 1,048,576 open brackets in a row. The last one must end in a managed exception
    // like the others, however deep the reader has gone.
    const std::string cases[] = {
        "[1]]",       "{\"account\":{\"playerName\":\"unterminated",
        "123",        "[{\"account\":{}}]",
        "just words", std::string(1 << 20, '['),
    };
    for (const std::string& text : cases)
    {
        FreshRun();
        Store(text);
        // Set after FreshRun, which resets the account, so that any value applied before the
        // failure would show.
        PlayerAccount::SetSoftCurrency(777);
        GameGlobals::LanguageIndex = 5;
        bool raised = false;
        try
        {
            PlayerProfile::Load();
        }
        catch (const vantor::ManagedException&)
        {
            raised = true;
        }
        // The last case is a megabyte long, so failure messages show just its first 40 characters.
        const std::string shown = text.substr(0, 40);
        EXPECT_TRUE(raised) << shown;
        // Staying unloaded protects the stored text: a Save in this state logs its document and
        // stores nothing.
        EXPECT_FALSE(PlayerProfile::loaded) << shown;
        EXPECT_TRUE(GameGlobals::ProfileExists) << shown;
        EXPECT_EQ(PlayerAccount::GetSoftCurrency(), 777) << shown;
        EXPECT_EQ(GameGlobals::LanguageIndex, 5) << shown;
        EXPECT_EQ(Stored(), text) << shown;
    }
}

TEST_F(ProfileTest, DamagedValuesReadAsTheirDefinedValues)
{
    struct Case
    {
        const char* text;
        int32_t softCurrency;
        bool cameraTilt;
        int32_t detailLevel;
    };
    // An account that is not an object counts as absent and keeps the default of 1200, while a
    // present value that is no valid integer reads as 0. That includes 9999999999, which exceeds
    // the 32-bit maximum of 2147483647 and is not wrapped, while blanks around -25 are accepted.
    // For switches, 7 is on because it is not zero, and True is off because it is no number.
    const Case table[] = {
        {"{\"account\":[\"softCurrency\",\"5\"]}", 1200, true, 1}, // an account that is a list: absent
        {"{\"account\":\"text\",\"options\":7}", 1200, true, 1},
        {"{\"account\":{\"softCurrency\":\"12.5\"}}", 0, true, 1},
        {"{\"account\":{\"softCurrency\":\"9999999999\"}}", 0, true, 1},
        {"{\"account\":{\"softCurrency\":\" -25 \"}}", -25, true, 1},
        {"{\"account\":{\"softCurrency\":{\"a\":\"1\"}}}", 0, true, 1},
        {"{\"options\":{\"cameraTilt\":\"7\"}}", 1200, true, 1},
        {"{\"options\":{\"cameraTilt\":\"0\"}}", 1200, false, 1},
        {"{\"options\":{\"cameraTilt\":\"True\",\"detailLevel\":\"x\"}}", 1200, false, 0},
        {"{\"medals\":\"text\",\"trackMarks\":[\"quarry\"],\"controlLayout\":\"x\"}", 1200, true, 1},
        {"{\"account\":{\"playerName\":\"\xff\xfe\xc3\"}}", 1200, true, 1}, // invalid UTF-8
    };
    for (const Case& c : table)
    {
        FreshRun();
        Store(c.text);
        PlayerProfile::Load();
        EXPECT_TRUE(PlayerProfile::loaded) << c.text;
        EXPECT_EQ(PlayerAccount::GetSoftCurrency(), c.softCurrency) << c.text;
        EXPECT_EQ(GameGlobals::CameraTiltOption, c.cameraTilt) << c.text;
        EXPECT_EQ(GameGlobals::DetailLevel, c.detailLevel) << c.text;
        // Records and a layout that are not objects are absent; writing makes them objects.
        EXPECT_EQ(PlayerProfile::medals.Get(), nullptr) << c.text;
        EXPECT_EQ(ControlLayout::Node.Get(), nullptr) << c.text;
        EXPECT_FALSE(PlayerProfile::IsTrackMarked(S("quarry"))) << c.text;
        GameGlobals::SavingEnabled = true;
        PlayerProfile::MarkTrack(S("quarry"));
        // The list that held the same track name did not count as a mark; the object that replaced
        // it does.
        EXPECT_TRUE(PlayerProfile::IsTrackMarked(S("quarry"))) << c.text;
    }
    // A nesting a megabyte deep under an unknown member loads, and saves without it.
    FreshRun();
    // Each level adds five characters on the way in and one on the way out, so 200000 levels make
    // about 1.2 million characters. Unlike the open brackets in the refused texts, this document
    // is complete, so its depth must not stop the load.
    std::string deep = "{\"account\":{\"launches\":\"3\"},\"x\":";
    for (int i = 0; i < 200000; ++i)
        deep += "{\"a\":";
    // The empty object is the innermost value, the repeated braces close the levels of the loop,
    // and the last one closes the root.
    deep += "{}" + std::string(200000, '}') + "}";
    Store(deep);
    PlayerProfile::Load();
    EXPECT_EQ(PlayerAccount::GetLaunchCount(), 3);
    GameGlobals::SavingEnabled = true;
    PlayerProfile::Save();
    // The save writes the members it knows, so the unknown one is gone from the store after this.
    EXPECT_EQ(TopLevelKeys(Stored()), "version,account,options,");
}

TEST_F(ProfileTest, RecordPathsThroughTextsAndListsAreReplacedWhenWritten)
{
    // One path runs into a text and the other into a list, at places where the records need an
    // object.
    Store("{\"medals\":{\"career\":\"text\"},\"careerBests\":{\"s\":[\"1\"]}}");
    PlayerProfile::Load();
    EXPECT_EQ(PlayerProfile::CountMedals(S("career"), S("s"), S("o"), S(texts::kGoldKey)), 0);
    EXPECT_EQ(Utf8(PlayerProfile::GetMedalMark(S("career"), S("s"), S("1"), S("o"), S(texts::kGoldKey))), "");
    // The list has an element at position 0, but it is not taken as the result of event 0.
    EXPECT_EQ(Utf8(PlayerProfile::GetCareerBestResult(S("s"), 0)), "");
    PlayerProfile::SetMedal(S("career"), S("s"), S("1"), S("o"), S(texts::kGoldKey));
    // The write puts an object in place of the list, and the read below finds the new time in it.
    PlayerProfile::SetCareerBestResult(S("s"), 0, S("00:10:000"));
    EXPECT_EQ(PlayerProfile::CountMedals(S("career"), S("s"), S("o"), S(texts::kGoldKey)), 1);
    EXPECT_EQ(Utf8(PlayerProfile::GetCareerBestResult(S("s"), 0)), "00:10:000");
}

TEST_F(ProfileTest, ASelectionOutsideTheLoadedCarsSelectsTheFirst)
{
    const std::string model = texts::kCarName02;
    const std::string cars = "\"garage\":{\"cars\":[{\"car\":{\"model\":\"" + model +
                             "\"}},{\"car\":{\"model\":\"No Such Car\"}},{\"car\":{\"model\":\"" +
                             texts::kCarName06 + "\"}}]}";
    struct Case
    {
        const char* selected;
        int32_t slot;
        bool logged;
    };
    // The stored selection counts the cars that were loaded, not those in the text. Two of the
    // three cars load, so 0 and 1 are valid. 2 would fit the stored list but is out of range, and
    // falls back to slot 0 with a log line like -1 and 99.
    const Case table[] = {{"-1", 0, true}, {"99", 0, true}, {"2", 0, true}, {"1", 1, false}};
    for (const Case& c : table)
    {
        FreshRun();
        Store("{\"account\":{\"selectedCar\":\"" + std::string(c.selected) + "\"}," + cars + "}");
        ScopedLogCapture log;
        PlayerProfile::Load();
        EXPECT_TRUE(PlayerProfile::loaded) << c.selected;
        // The unknown model is skipped, so the third stored car is the second loaded one.
        ASSERT_EQ(PlayerAccount::GetOwnedItems()->Count(), 2) << c.selected;
        EXPECT_EQ(PlayerAccount::SelectedSlot, c.slot) << c.selected;
        EXPECT_EQ(PlayerAccount::GetSelectedCar(), PlayerAccount::GetOwnedItems()->At(c.slot).Get())
            << c.selected;
        EXPECT_NE(log.All().find(std::string(texts::kUnknownCarModelLog) + "No Such Car"), std::string::npos);
        // The selection line must appear exactly when the fallback was used, so the valid row also
        // checks that it is missing.
        EXPECT_EQ(log.All().find(texts::kProfileSelectionLog) != std::string::npos, c.logged) << log.All();
    }
}
} // namespace
} // namespace profiletest
