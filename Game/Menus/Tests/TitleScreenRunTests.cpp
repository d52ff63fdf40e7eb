// The title scene in runs of the player, by taps on the scene as its builder makes it: a fresh install
// meets the notice, accepts it and starts the first race (sound 7, the first-race flag, scene 23 after a
// 1.2 s fade); a returning player's start counts the launch and saves it before the fade to the main
// screen; the reset confirmed wipes the stored preferences and goes to scene 0; the sign-out confirmed
// empties only the name and the token; a notice asset missing or unreadable leaves the start button
// doing nothing more.

#include <optional>
#include <string>
#include <vector>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/App/Web/ServerConfig.h"
#include "Game/App/Json/JsonNode.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Scenes/EntryScenes.h"
#include "Game/Menus/Screens/EntryTextAssets.h"
#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Game/Menus/Tests/Support/MenuRunSupport.h"
#include "Game/Race/RaceController.h"
#include "Managed/KavraEngine/Application/PlayerPrefs.h"
#include "Platform/Vantor/VantorObjects.h"

namespace titleruntest
{
namespace
{
namespace ke = kavraengine;
namespace t = game::texts;
using game::GameGlobals;
using game::PlayerAccount;
using uikittest::JourneyRow;

constexpr const char* kTitle = "UI Root/Title";
// The navigator's fade-in has ended by then (0.6 s).
constexpr int kShown = 40;

// Gives the name under which a scene request is recorded. The index goes straight into the table,
// so it must be a valid scene number.
std::string SceneName(int scene)
{
    return t::kSceneNames[scene];
}
std::string Utf8(vantor::ManagedString* text)
{
    return servicestest::Utf8(text);
}

// Each test here describes a run as rows of a frame number, an action and a check, and then looks
// at the scene requests the whole run produced. The rows' lambdas capture locals by reference,
// which holds because RunMenuJourney returns its result before those locals go out of scope.
class TitleRun : public menustest::MenuRunTest
{
protected:
    // With these keys registered, the popup tests can compare a title with the key itself and do
    // not depend on a translated text.
    TitleRun()
    {
        echoKeys.push_back({t::kMsgAnnouncementTitle, 0});
        echoKeys.push_back({t::kMsgResetProgressTitle, 0});
        echoKeys.push_back({t::kMsgResetProgressText, 0});
        echoKeys.push_back({t::kMsgSignOutTitle, 0});
        echoKeys.push_back({t::kMsgSignOutText, 0});
    }
    void TearDown() override
    {
        // These are statics that outlive the fixture object; left as a run set them, they would
        // leak into the next test.
        game::RaceController::firstRaceHelp = false;
        GameGlobals::SavingEnabled = false;
        GameGlobals::ProfileExists = true;
        MenuRunTest::TearDown();
    }
    // The run's statics in its first frame: no scene shown yet, a fresh account and no stored profile; a
    // returning player owns one car and has loaded the profile of an earlier start.
    static void FreshStart(bool returning)
    {
        // Initialisation comes first, so that whatever it puts into the navigator's fields is
        // overwritten by the resets below.
        game::SceneNavigator::EnsureInitialized();
        game::SceneNavigator::Current = nullptr;
        game::SceneNavigator::HasCurrentScene = false;
        game::SceneNavigator::HasPendingScene = false;
        GameGlobals::SceneHistory = vantor::List<vantor::Ref<vantor::ManagedString>>::New();
        menustest::ResetProfile();
        // Stored preferences can remain from an earlier run, such as the previous pass of a loop
        // in the same test, so they are wiped before a returning player's data is written.
        ke::PlayerPrefs::DeleteAll();
        game::RaceController::firstRaceHelp = false;
        GameGlobals::ProfileExists = true;
        if (!returning)
            return;
        PlayerAccount::AddOwnedItem(game::GarageCar::CreateDefaultCar());
        // An arbitrary count that is not zero, so that the next launch is seen as a step from 4 to
        // 5 and not as a first one.
        PlayerAccount::SetLaunchCount(4);
        PlayerAccount::SetPlayerName(vantor::StringNew("Ann"));
        game::ServerConfig::SetStoredToken(vantor::StringNew("tok-123"));
        // Marks the profile as already loaded, as it would be after an earlier start.
        game::PlayerProfile::loaded = true;
        // Stored by an earlier start.
        GameGlobals::SavingEnabled = true;
        // The saving flag is up just for this one call. The run then starts with saving off, while
        // the preferences hold the car, the name and the 4 launches.
        game::PlayerProfile::Save();
        GameGlobals::SavingEnabled = false;
    }
    // The notice asset holds `notice` (none: there is no notice asset).
    void BuildTitle(bool returning, std::optional<std::string> notice = game::entryassets::NoticeAssetText())
    {
        // State and text assets are put in place before the scene is built, so its components find
        // them from their first frame on.
        FreshStart(returning);
        // Tests whether there is a notice, not what it holds: an unreadable text is still
        // registered as an asset, and just the absent case registers none.
        if (notice)
            AddTextResource(t::kTitleNoticeAsset, *notice);
        AddTextResource(t::kTextPanelAsset, game::entryassets::TextPanelAssetText());
        game::BuildTitleScene(SceneHooks());
    }
    void TapButton(const char* name) { Tap(0, std::string(kTitle) + "/" + name); }
    static bool Stored(const char* key) { return ke::PlayerPrefs::HasKey(vantor::StringNew(key)); }
};

TEST_F(TitleRun, AFreshInstallMeetsTheNoticeAcceptsItAndStartsTheFirstRace)
{
    // The expected message is read out of the same asset text that the scene is given, so a change
    // of wording there does not break the test.
    const std::string message = Utf8(game::JsonNode::ToStringValue(
        vantor::Ref<game::JsonObject>(
            game::entryassets::ParseObject(vantor::StringNew(game::entryassets::NoticeAssetText().c_str())))
            ->Get(t::kTitleNoticeMember)));
    // Starts outside the range of an opacity, so the lower bound after the run fails if the row
    // that measures it is never reached.
    float halfWay = -1.0f;
    std::vector<JourneyRow> rows = {
        {kShown, [this] { TapButton("Start"); }, {}},
        {kShown + 3,
         {},
         [&message, this]
         {
             menustest::VisiblePopup seen = menustest::ProbePopup();
             ASSERT_TRUE(seen.shown);
             EXPECT_EQ(seen.title, t::kMsgAnnouncementTitle);
             EXPECT_EQ(seen.message, message);
             // The first press has cleared the flag, and it stays false until the notice is
             // accepted. Saving has been switched on and the profile loaded by the same press.
             EXPECT_FALSE(GameGlobals::ProfileExists);
             EXPECT_TRUE(GameGlobals::SavingEnabled);
             EXPECT_TRUE(game::PlayerProfile::loaded);
             EXPECT_FALSE(game::RaceController::firstRaceHelp);
             sounds.TakePlayed();
         }},
        {kShown + 4, [this] { TapPopup("PrimaryButton"); }, {}},
        {kShown + 40, {}, [] { EXPECT_TRUE(GameGlobals::ProfileExists) << "the notice was accepted"; }},
        {kShown + 60,
         [this]
         {
             // Drops whatever sounded up to now, the popup's own sounds included, so that the
             // check three frames later sees what this press played and nothing else.
             sounds.TakePlayed();
             TapButton("Start");
         },
         {}},
        {kShown + 63,
         {},
         [this]
         {
             EXPECT_EQ(sounds.TakePlayed(), std::vector<int>{7});
             EXPECT_TRUE(game::RaceController::firstRaceHelp);
         }},
        // Half of the 1.2 s fade after the press's frame (kShown + 62).
        {kShown + 62 + 36, {}, [&halfWay] { halfWay = FaderOpacity(); }},
    };
    // At 60 frames a second the 1.2 s fade takes 72 frames. Begun at kShown + 62 it ends at kShown
    // + 134, well inside the 200 frames allowed.
    const shelltest::RunResult result = RunMenuJourney([this] { BuildTitle(false); }, rows, kShown + 200);
    // 36 of 72 frames is half the fade, so the opacity should be near 0.5; the band of 0.15 either
    // way leaves room for a few frames' difference.
    EXPECT_GT(halfWay, 0.35f);
    EXPECT_LT(halfWay, 0.65f);
    // Comparing the whole list also proves that the first press, which just opened the notice,
    // asked for no scene.
    EXPECT_EQ(SceneRequests(result), std::vector<std::string>{SceneName(23)}) << result.log;
}

TEST_F(TitleRun, AReturningPlayerCountsTheLaunchSavesItAndGoesToTheMainScreen)
{
    std::vector<JourneyRow> rows = {
        {kShown,
         [this]
         {
             EXPECT_TRUE(IsActive(std::string(kTitle) + "/Logo"));
             // Reads the stored profile and not the live account. It shows that the stored count
             // is still 4 just before the press, so the 5 below must come from the press.
             EXPECT_EQ(StoredProfile(std::string(t::kProfileAccountMember) + "/" + t::kAccountLaunches), "4");
             sounds.TakePlayed();
             TapButton("Start");
         },
         {}},
        {kShown + 3,
         {},
         [this]
         {
             // The live count and the stored one are checked separately: the first shows that the
             // launch was counted, the second that it was also written.
             EXPECT_EQ(PlayerAccount::GetLaunchCount(), 5);
             EXPECT_EQ(StoredProfile(std::string(t::kProfileAccountMember) + "/" + t::kAccountLaunches), "5")
                 << "saved before the fade";
             EXPECT_FALSE(IsActive(std::string(kTitle) + "/Logo"));
             EXPECT_EQ(sounds.TakePlayed(), std::vector<int>{7});
             EXPECT_FALSE(game::RaceController::firstRaceHelp);
             // A returning player gets no notice between the press and the main screen.
             EXPECT_EQ(menustest::ProbePopup().shown, false);
         }},
    };
    const shelltest::RunResult result = RunMenuJourney([this] { BuildTitle(true); }, rows, kShown + 120);
    EXPECT_EQ(SceneRequests(result), std::vector<std::string>{SceneName(4)}) << result.log;
}

TEST_F(TitleRun, TheConfirmedResetWipesThePreferencesAndTheSignOutOnlyTheNameAndToken)
{
    struct Case
    {
        const char* button;
        bool keepsProfile;
    };
    // Both buttons go through the same steps, and BuildTitle restores the full returning player
    // for each, so the second run does not see what the first one wiped.
    for (const Case& c : {Case{"Reset", false}, Case{"SignOut", true}})
    {
        SCOPED_TRACE(c.button);
        std::vector<JourneyRow> rows = {
            {kShown, [this, &c] { TapButton(c.button); }, {}},
            {kShown + 3, {}, [] { EXPECT_TRUE(Stored(t::kProfileKey)); }},
            {kShown + 6,
             {},
             [&c]
             {
                 menustest::VisiblePopup seen = menustest::ProbePopup();
                 ASSERT_TRUE(seen.shown);
                 EXPECT_EQ(seen.title, c.keepsProfile ? t::kMsgSignOutTitle : t::kMsgResetProgressTitle);
                 EXPECT_TRUE(Stored(t::kProfileKey));
             }},
            {kShown + 7, [this] { TapPopup("PrimaryButton"); }, {}},
            {kShown + 10,
             {},
             [&c]
             {
                 // Here the two cases part: after the reset the profile's key is gone, after the
                 // sign-out it is still stored.
                 EXPECT_EQ(Stored(t::kProfileKey), c.keepsProfile);
                 EXPECT_EQ(Utf8(PlayerAccount::GetPlayerName()), "");
                 EXPECT_EQ(Utf8(game::ServerConfig::GetStoredToken()), "");
                 // The live account is checked too. The one default car survives the sign-out, and
                 // the reset leaves none.
                 EXPECT_EQ(vantor::Ref<PlayerAccount::CarList>(PlayerAccount::GetOwnedItems())->Count(),
                           c.keepsProfile ? 1 : 0);
                 if (c.keepsProfile)
                 {
                     // Goes beyond the key being present: the first car must still have its model
                     // in the stored profile, so a profile saved again without its garage would
                     // fail.
                     EXPECT_NE(StoredProfile(std::string(t::kGarageMember) + "/" + t::kGarageCarsMember +
                                             "/0/" + t::kGarageCarMember + "/model"),
                               "(absent)");
                 }
             }},
        };
        const shelltest::RunResult result = RunMenuJourney([this] { BuildTitle(true); }, rows, kShown + 100);
        // The sign-out asks for scene 0 just as the reset does.
        EXPECT_EQ(SceneRequests(result), std::vector<std::string>{SceneName(0)}) << result.log;
    }
}

TEST_F(TitleRun, AMissingOrUnreadableNoticeLeavesTheStartButtonDoingNothingMore)
{
    // Covers an asset that is not there, text that does not parse, and valid JSON whose root is an
    // array where an object is needed.
    const std::optional<std::string> notices[] = {std::nullopt, "not json at all", "[\"an array\"]", ""};
    for (const std::optional<std::string>& notice : notices)
    {
        SCOPED_TRACE(notice ? *notice : "(no asset)");
        std::vector<JourneyRow> rows = {
            {kShown, [this] { TapButton("Start"); }, {}},
            {kShown + 3,
             {},
             []
             {
                 EXPECT_FALSE(menustest::ProbePopup().shown);
                 // The flag shows that the press did arrive and got as far as clearing it; without
                 // this check, a tap that missed the button would pass as well.
                 EXPECT_FALSE(GameGlobals::ProfileExists);
             }},
            {kShown + 10, [this] { TapButton("Start"); }, {}},
        };
        const shelltest::RunResult result =
            RunMenuJourney([this, &notice] { BuildTitle(false, notice); }, rows, kShown + 100);
        // This also covers the second press at kShown + 10, which has no check row of its own: it
        // must not slip through to a race either.
        EXPECT_TRUE(SceneRequests(result).empty()) << result.log;
        EXPECT_EQ(game::RaceController::firstRaceHelp, false);
    }
}
} // namespace
} // namespace titleruntest
