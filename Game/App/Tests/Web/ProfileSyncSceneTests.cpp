// The profile synchronisation scene against the account server's in-process stand-in: what its start does
// with the two flags and the player's name, the download's comparison and choice, the upload that asks
// first while a conflict is pending, and the failed upload's retry popup. The screen fader is real (an
// overlay prefab under the UI root); level loads are recorded at the managed engine API's load call.

#include <optional>
#include <string>
#include <vector>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/App/Sync/ProfileSync.h"
#include "Game/App/Tests/Services/LevelLoadRecorder.h"
#include "Game/App/Tests/Web/WebTestSupport.h"
#include "Game/App/Web/ServerConfig.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/PopupManager.h"
#include "Game/Menus/Popups/ScreenFader.h"
#include "Game/Menus/Popups/UiFader.h"
#include "Game/Menus/Screens/RewardRevealScreen.h"
#include "Game/Menus/Tests/Support/PopupRig.h"
#include "Managed/KavraEngine/Application/PlayerPrefs.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Tools/AccountStub/AccountProtocol.h"

namespace apptest
{
namespace
{
using game::ProfileSync;
using game::SceneId;
using game::SceneNavigator;
using servicestest::S;
using servicestest::ScopedLevelLoadRecorder;

constexpr const char* kSyncToken = "5f0c8e2a7b1d4c6e9f3a0b2c4d6e8f10";

// Uses the enum's value as an index, so the name table has to keep the order of SceneId.
std::string SceneName(SceneId scene)
{
    return game::texts::kSceneNames[static_cast<int>(scene)];
}

// Sets up the case where an upload could go ahead: a named player, a token, a loaded profile and a
// stashed destination. Each test then raises the flags it needs and starts the scene.
class SyncSceneTest : public WebTest
{
protected:
    void SetUp() override
    {
        WebTest::SetUp();
        // The sync flags and the stashed scene are static and would carry over from the test
        // before. Running the initialisers again restores their defaults, so it has to come before
        // the pending scene is set below.
        for (vantor::Class* klass : {vantor::ClassOf<SceneNavigator>(), vantor::ClassOf<ProfileSync>(),
                                     vantor::ClassOf<game::RewardRevealScreen>()})
            servicestest::RunClassInitializerAgain(klass);
        game::ScreenFader::s_Instance = nullptr;
        game::SoundManager::Instance = nullptr;
        // Recording begins before a scene can start, so that no test asks the engine for a real
        // level.
        loads.emplace();
        ::GameObject& overlay = MakeObject("Overlay");
        AddBehaviour<uikit::UISprite>(overlay)->SetAlpha(0.0f);
        AddBehaviour<game::UiFader>(overlay);
        AddResource(game::texts::kScreenFaderOverlayPrefab, overlay);
        AddBehaviour<game::SoundManager>(MakeObject("Sounds"));
        UseTexts({{game::texts::kMsgDownloadedProfileTitle, "Profile found"},
                  {game::texts::kMsgDownloadedProfileText, "On the server: {0}"},
                  {game::texts::kMsgPendingProfileTitle, "Newer profile online"},
                  {game::texts::kMsgPendingProfileText, "Replace it? {0}"},
                  {game::texts::kMsgNetworkErrorTitle, "No connection"}});
        MarkSecret(kSyncToken);
        game::PlayerAccount::SetPlayerName(S("Ana"));
        game::ServerConfig::SetStoredToken(S(kSyncToken));
        // The local side of the comparison: a server profile with play time 100.0 raises no
        // question, one with 7300 does.
        game::PlayerAccount::SetPlayTime(100.0f);
        // Without this the upload path turns off to the main menu and sends nothing.
        game::PlayerProfile::loaded = true;
        // The destination a detour stashed.
        SceneNavigator::HasPendingScene = true;
        // Results differs from the title scene and the main menu, so the recorded load tells which
        // way the scene went.
        SceneNavigator::PendingScene = SceneId::Results;
    }
    void TearDown() override
    {
        // The statics are cleared while the base fixture is still up. The sync flags are left
        // alone, since the next SetUp resets them.
        loads.reset();
        game::ScreenFader::s_Instance = nullptr;
        game::SoundManager::Instance = nullptr;
        SceneNavigator::Current = nullptr;
        game::PlayerProfile::loaded = false;
        WebTest::TearDown();
    }
    // The scene's behaviour made; the engine starts it in the next frame.
    ProfileSync* StartScene()
    {
        sync = AddBehaviour<ProfileSync>(MakeObject("Sync"));
        // The flags are read when the scene starts, so flags and scripted replies must be in place
        // before StartScene is called.
        RunFrame();
        return sync;
    }
    // Frames until a level load was asked for; the loads' names.
    std::vector<std::string> SceneLoaded()
    {
        // The result of the wait is not checked: on a time-out the list is empty and the caller's
        // comparison fails. Loads add up, so a second wait in one test returns at once unless the
        // list was cleared.
        FramesUntil([] { return !ScopedLevelLoadRecorder::Loads().empty(); }, 10.0);
        return ScopedLevelLoadRecorder::Names();
    }
    static std::string ServerProfile(const char* playTime)
    {
        // The save day 46095 appears in the popup as 3/14/2026. That fits a count of days from 30
        // December 1899, where 46023 is 1 January 2026 and 72 days later is 14 March.
        return std::string(R"({"account":{"lastSaveDay":"46095","playTime":")") + playTime +
               R"(","softCurrency":"50","hardCurrency":"1"},"garage":{"cars":[{}]}})";
    }
    void ScriptDownload(const char* playTime)
    {
        // Same nesting as the real reply: regex escape inside, JSON quoting outside.
        standIn.Script("/profile/get", {200, "{\"error\":0,\"" + std::string(game::texts::kGarageMember) + "\":" +
                                                 accountstub::JsonQuote(accountstub::RegexEscape(ServerProfile(playTime))) +
                                                 "}"});
    }
    // Counts by path, because a total could not tell a download from an upload.
    size_t RequestsTo(const std::string& path) const
    {
        size_t count = 0;
        for (const StandInRequest& request : standIn.Requests())
            count += request.path == path ? 1 : 0;
        return count;
    }
    static game::PopupWindow* Window() { return game::PopupManager::GetInstance()->LiveWindow(); }
    bool PopupShown()
    {
        // The null check comes first, since the probe is of use only once a window exists. A popup
        // that is still closing may satisfy this too, so tests let it go before they wait for the
        // next one.
        return FramesUntil([] { return Window() != nullptr && menustest::ProbePopup().shown; }, 10.0);
    }

    std::optional<ScopedLevelLoadRecorder> loads;
    ProfileSync* sync = nullptr;
};

TEST_F(SyncSceneTest, WithNeitherFlagTheSceneGoesOnToTheTitleScene)
{
    StartScene();
    EXPECT_EQ(SceneNavigator::Current.Get(), sync->Navigator.Get());
    // The stashed Results scene plays no part when neither flag is set.
    EXPECT_EQ(SceneLoaded(), std::vector<std::string>{SceneName(SceneId::Title)});
    EXPECT_EQ(standIn.RequestCount(), 0u);
}

TEST_F(SyncSceneTest, AfterALoginOnlyTheDownloadRunsAndTheUploadStaysAskedFor)
{
    ProfileSync::DownloadNeeded = true;
    ProfileSync::UploadNeeded = true;
    // Equal to the local play time of 100, so the player is not asked anything and no conflict is
    // left behind.
    ScriptDownload("100.0");
    StartScene();
    // The way on to the title scene is a scene change: it detours through this scene again.
    EXPECT_EQ(SceneLoaded(), std::vector<std::string>{SceneName(SceneId::ProfileSync)});
    // The title scene has replaced Results as the stashed destination, so the next pass through
    // this scene can go on to it.
    EXPECT_EQ(SceneNavigator::PendingScene, SceneId::Title);
    EXPECT_EQ(RequestsTo("/profile/get"), 1u);
    EXPECT_EQ(RequestsTo("/profile/put"), 0u);
    EXPECT_FALSE(ProfileSync::DownloadNeeded);
    EXPECT_TRUE(ProfileSync::UploadNeeded) << "the next scene change detours here again";
    EXPECT_FALSE(ProfileSync::ConflictPending);
}

TEST_F(SyncSceneTest, AKeptServerProfileMakesTheNextUploadAskFirst)
{
    ProfileSync::DownloadNeeded = true;
    // 7300 against the local 100 makes the two profiles differ, which brings up the choice.
    ScriptDownload("7300");
    StartScene();
    ASSERT_TRUE(PopupShown());
    EXPECT_EQ(menustest::ProbePopup().title, "Profile found");
    // The conflict is flagged as soon as the popup is up, before the player answers, and keeping
    // the local profile does not clear it.
    EXPECT_TRUE(ProfileSync::ConflictPending);
    Window()->OnSecondaryButton(); // keep
    EXPECT_EQ(SceneLoaded(), std::vector<std::string>{SceneName(SceneId::Title)});
    EXPECT_TRUE(ProfileSync::ConflictPending);

    // The next upload asks first, and sends nothing until the player answers.
    ScopedLevelLoadRecorder::Loads().clear();
    SceneNavigator::HasPendingScene = true;
    SceneNavigator::PendingScene = SceneId::Results;
    Frames(90); // the popup gone
    standIn.Script("/profile/put", {200, "{\"error\":0}"});
    ProfileSync::UploadNeeded = true;
    // This makes a second scene behaviour, and sync now points to it. Only the static flags and
    // the server summary link it to the first one.
    StartScene();
    ASSERT_TRUE(PopupShown());
    const menustest::VisiblePopup seen = menustest::ProbePopup();
    EXPECT_EQ(seen.title, "Newer profile online");
    // rfind with position 0 is a test of how the message starts. The summary goes on after the
    // date, and that part is not compared.
    EXPECT_EQ(seen.message.rfind("Replace it? Saved: 3/14/2026", 0), 0u) << seen.message;
    EXPECT_EQ(RequestsTo("/profile/put"), 0u);
    Window()->OnPrimaryButton(); // upload anyway
    EXPECT_EQ(SceneLoaded(), std::vector<std::string>{SceneName(SceneId::Results)});
    // Agreeing sends exactly one upload, and its success settles both flags before the stashed
    // scene loads.
    EXPECT_EQ(RequestsTo("/profile/put"), 1u);
    EXPECT_FALSE(ProfileSync::ConflictPending);
    EXPECT_FALSE(ProfileSync::UploadNeeded);
}

TEST_F(SyncSceneTest, ContinuingWithoutUploadingLeavesTheConflictPending)
{
    ProfileSync::ConflictPending = true;
    // Braces in the summary are its own text: it is an argument of the message's format, never a format.
    ProfileSync::ServerSummary = S("Saved: {0}{1} {");
    ProfileSync::UploadNeeded = true;
    StartScene();
    ASSERT_TRUE(PopupShown());
    EXPECT_EQ(menustest::ProbePopup().message, "Replace it? Saved: {0}{1} {");
    // Declining sends nothing and keeps the conflict, so a later upload will ask again.
    Window()->OnSecondaryButton();
    EXPECT_EQ(SceneLoaded(), std::vector<std::string>{SceneName(SceneId::Results)});
    EXPECT_EQ(standIn.RequestCount(), 0u);
    EXPECT_TRUE(ProfileSync::ConflictPending);
}

TEST_F(SyncSceneTest, WithoutANameTheUploadContinuesAtOnceToThePendingScene)
{
    game::PlayerAccount::SetPlayerName(vantor::StringEmpty());
    ProfileSync::UploadNeeded = true;
    StartScene();
    EXPECT_NE(log.All().find(game::texts::kSyncNoNameLog), std::string::npos);
    EXPECT_EQ(SceneLoaded(), std::vector<std::string>{SceneName(SceneId::Results)});
    EXPECT_EQ(standIn.RequestCount(), 0u);
    // The request is dropped rather than postponed. Left set, the flag would bring the next scene
    // change back here.
    EXPECT_FALSE(ProfileSync::UploadNeeded);
}

TEST_F(SyncSceneTest, AProfileNotLoadedInThisRunGoesToTheMainMenuWithoutUploading)
{
    // Everything else is ready for an upload, including name, token and the stashed Results scene,
    // so the main menu can only come from this flag.
    game::PlayerProfile::loaded = false;
    ProfileSync::UploadNeeded = true;
    StartScene();
    EXPECT_EQ(SceneLoaded(), std::vector<std::string>{SceneName(SceneId::MainMenu)});
    EXPECT_EQ(standIn.RequestCount(), 0u);
}

TEST_F(SyncSceneTest, AFailedUploadOffersARetryAndItsCloseContinues)
{
    standIn.Script("/profile/put", {500, "down"});
    ProfileSync::UploadNeeded = true;
    StartScene();
    ASSERT_TRUE(PopupShown());
    EXPECT_EQ(menustest::ProbePopup().title, "No connection");
    // Kind 5 is on the button that sends the upload again below, and kind 1 is on the one that
    // closes the popup and goes on.
    EXPECT_EQ(Window()->primaryRecord->kind, 5);
    EXPECT_EQ(Window()->secondaryRecord->kind, 1);
    EXPECT_EQ(RequestsTo("/profile/put"), 1u);
    // Retry: the upload is sent again and fails again.
    Window()->OnPrimaryButton();
    // Waits for the request rather than for a popup, because the first window may still be on
    // screen. The scripted 500 stays in force for the path, so the second attempt fails without a
    // new script.
    ASSERT_TRUE(FramesUntil([&] { return RequestsTo("/profile/put") == 2u; }, 10.0));
    // Lets the first popup fade away, so that the next check finds the one raised by the second
    // failure.
    Frames(90);
    ASSERT_TRUE(PopupShown());
    Window()->OnSecondaryButton();
    EXPECT_EQ(SceneLoaded(), std::vector<std::string>{SceneName(SceneId::Results)});
    EXPECT_EQ(RequestsTo("/profile/put"), 2u);
    // Closing the popup gives up this upload. If the flag stayed set, the load of the stashed
    // scene would be turned back to this one.
    EXPECT_FALSE(ProfileSync::UploadNeeded) << "the next change asks again";
}
} // namespace
} // namespace apptest
