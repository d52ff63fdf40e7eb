// The challenge launch screen on challenge files in a temporary documents folder: the first record's track
// becomes current and the race scene loads in mode 5; the bad-input table (short records, unknown, other
// case and padded ids, many records); the file's limits (missing, a folder, empty, larger than 1 MiB,
// bytes that do not decode); the information popup whose two buttons only close it.

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/App/Tests/Services/LevelLoadRecorder.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/PopupManager.h"
#include "Game/Menus/Popups/ScreenFader.h"
#include "Game/Menus/Prefabs/MenuBarPrefabs.h"
#include "Game/Menus/Scenes/ChallengeLaunchScene.h"
#include "Game/Menus/Screens/ChallengeLaunchScreen.h"
#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Game/Menus/Tests/Support/PopupRig.h"
#include "Game/Race/RaceController.h"
#include "Game/Race/ReadDocumentsText.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Platform/PlatformFolders.h"

namespace challengetest
{
namespace
{
namespace ke = kavraengine;
namespace t = game::texts;
using game::ChallengeLaunchScreen;
using game::GameGlobals;
using game::RaceController;
using game::SceneId;
using game::SceneNavigator;
using servicestest::S;
using servicestest::ScopedLevelLoadRecorder;
using servicestest::Utf8;
using vantor::Ref;

// Each test gets its own documents root under the temporary directory, a fader and popup prefab,
// and a screen that has already run its first frames as scene 25. A test then writes bytes with
// PutFile, or skips the file and hands a text to StartChallenge, and reads the outcome from three
// places: the static current track and game mode, the captured log, and the recorder that stands
// in for level loads. Because those statics outlive a test, SetUp and TearDown both reset them,
// and the tables reset them again before each row.
class ChallengeLaunchTest : public menustest::MenuWidgetTest
{
protected:
    void SetUp() override
    {
        MenuWidgetTest::SetUp();
        FreshProfile();
        // The folder carries the name of the running test, so tests do not see each other's files;
        // whatever an aborted earlier run left under that name is removed before use.
        home = std::filesystem::temp_directory_path() /
               (std::string("kavra-challenge-") +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home);
        SetPlatformFoldersRoot(home.string().c_str());
        folder = home / "Documents" / t::kTextStoreFolder / "challenges";
        // The static state of these two classes is put back to its initial values before the
        // screen exists, because the screen's start and the later launches work on it.
        for (vantor::Class* klass : {vantor::ClassOf<SceneNavigator>(), vantor::ClassOf<GameGlobals>()})
            servicestest::RunClassInitializerAgain(klass);
        game::ScreenFader::s_Instance = nullptr;
        game::PopupManager::s_Instance = nullptr;
        ChallengeLaunchScreen::s_InfoRetry = nullptr;
        ChallengeLaunchScreen::s_InfoCancel = nullptr;
        loads.emplace();
        MakeObject(t::kUiRootName);
        AddBehaviour<game::SoundManager>(MakeObject("Sounds"));
        menustest::PopupRigHooks hooks{[](const char* name) -> ::GameObject& { return MakeObject(name); },
                                       [](::GameObject& o, vantor::Class* k)
                                       { return AddBehaviourOfClass(o, k); }};
        // Both prefabs have to be registered before the screen's first frames and before a test
        // asks for a popup, since the fader and the popup manager were just cleared and are built
        // anew on demand.
        AddResource(t::kScreenFaderOverlayPrefab, *menustest::BuildScreenOverlayPrefab(hooks));
        AddResource(t::kStandardPopupPrefab, *menustest::BuildStandardPopupPrefab(hooks).root);
        SceneNavigator::HasCurrentScene = true;
        SceneNavigator::CurrentScene = SceneId(25);
        screen = AddBehaviour<ChallengeLaunchScreen>(MakeObject("Challenge"));
        RunFrames(40); // started and faded in
        // Index 3 of the mode 4 list. The id is read from the game's own data, so the tests hold
        // no literal id and keep working when the track list is edited, as long as it has four
        // entries.
        fourth = Utf8(Ref<game::TrackDefinition>(game::TrackDefinition::GetTracksForMode4()->At(3))->GetId());
    }
    void TearDown() override
    {
        loads.reset();
        game::ScreenFader::s_Instance = nullptr;
        game::PopupManager::s_Instance = nullptr;
        game::SoundManager::Instance = nullptr;
        SceneNavigator::Current = nullptr;
        ChallengeLaunchScreen::s_InfoRetry = nullptr;
        ChallengeLaunchScreen::s_InfoCancel = nullptr;
        GameGlobals::CurrentTrack = nullptr;
        RaceController::gameMode = 0;
        // The platform root is put back before the folder is deleted, so no later path lookup
        // resolves into a directory that is gone.
        SetPlatformFoldersRoot("");
        std::filesystem::remove_all(home);
        MenuWidgetTest::TearDown();
    }
    void PutFile(const std::string& bytes)
    {
        // The challenges folder is made here and not in SetUp, so a test that writes nothing
        // really has no folder. Binary mode keeps the bytes as given, which the size limit and the
        // undecodable bytes depend on.
        std::filesystem::create_directories(folder);
        std::ofstream(folder / t::kChallengeFileName, std::ios::binary) << bytes;
    }
    static std::string CurrentTrackId()
    {
        return GameGlobals::CurrentTrack ? Utf8(GameGlobals::CurrentTrack->GetId()) : "(none)";
    }
    std::vector<std::string> Loaded()
    {
        // Frames have to pass before the names are read, because the load is only asked for once
        // the fade has finished. Rejected launches go through the same wait, so a late load would
        // show up too.
        RunFrames(45); // the navigator's fade, and a little more
        return ScopedLevelLoadRecorder::Names();
    }
    static std::vector<std::string> RaceLoaded() { return {t::kSceneNames[static_cast<int>(SceneId::Race)]}; }
    static size_t ErrorLines(const ScopedLogCapture& log, const char* text)
    {
        // Counts the lines that contain the text anywhere, so extra detail around the message does
        // not matter.
        size_t lines = 0;
        for (const std::string& line : log.Texts())
            lines += line.find(text) != std::string::npos ? 1 : 0;
        return lines;
    }

    std::filesystem::path home;
    std::filesystem::path folder;
    std::optional<ScopedLevelLoadRecorder> loads;
    ChallengeLaunchScreen* screen = nullptr;
    std::string fourth;
};

TEST_F(ChallengeLaunchTest, TheFirstRecordsTrackBecomesCurrentAndTheRaceLoadsInModeFive)
{
    ASSERT_NE(screen->navigator.Get(), nullptr);
    ASSERT_NE(screen->header.Get(), nullptr);
    // Records are split at '~' and fields at '|', and the id is the second field of the first
    // record. Here the first record is x, the id, y; the second record, "more|other", also has a
    // second field, which must not be taken.
    PutFile("x|" + fourth + "|y~more|" + "other~third");
    screen->LaunchFromFile();
    EXPECT_EQ(CurrentTrackId(), fourth);
    EXPECT_EQ(RaceController::gameMode, 5);
    EXPECT_EQ(Loaded(), RaceLoaded());
}

TEST_F(ChallengeLaunchTest, BadChallengeTextsLogOneLineAndStartNothing)
{
    struct Case
    {
        const char* name;
        std::string text;
        const char* log; // the one error line, or null when the race starts
    };
    std::string many;
    // Every one of the 100000 records names a valid track, so the race starts from the first one;
    // the size of the text must not change the result.
    for (int i = 0; i < 100000; ++i)
        many += "r" + std::to_string(i) + "|" + fourth + "~";
    std::string upper = fourth;
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // With an id made of digits alone the upper-case text would equal the real id, and that row
    // would start a race instead of being refused.
    ASSERT_NE(upper, fourth) << "the fixture needs an id with letters";
    // The two messages tell apart where a text is refused. "|" splits into two empty fields, so it
    // passes the field count and fails at the track lookup, while "x~y|id" fails the count because
    // its first record holds only x. Ids are compared exactly: neither case nor trailing spaces
    // are forgiven.
    const std::vector<Case> cases = {
        {"empty", "", t::kChallengeShortRecordLog},
        {"separator only", "~", t::kChallengeShortRecordLog},
        {"field separator only", "|", t::kChallengeUnknownTrackLog},
        {"one field", "just-one", t::kChallengeShortRecordLog},
        {"id in the second record", "x~y|" + fourth, t::kChallengeShortRecordLog},
        {"unknown id", "x|no-such-track", t::kChallengeUnknownTrackLog},
        {"id in another case", "x|" + upper, t::kChallengeUnknownTrackLog},
        {"trailing spaces", "x|" + fourth + "  ", t::kChallengeUnknownTrackLog},
        {"two fields, known id", "x|" + fourth, nullptr},
        {"100000 records", many, nullptr},
    };
    for (const Case& c : cases)
    {
        GameGlobals::CurrentTrack = nullptr;
        // Mode 2 is a marker that differs from the 5 a launch sets, so a refused text can be seen
        // to have left the mode alone.
        RaceController::gameMode = 2;
        ScopedLevelLoadRecorder::Loads().clear();
        SceneNavigator::HasCurrentScene = true;
        SceneNavigator::CurrentScene = SceneId(25);
        // A row that started a race leaves the screen faded out; the next row must begin from a
        // clear one for its own fade to run.
        game::ScreenFader::GetInstance()->SetOpacity(0.0f);
        // The capture lives for one pass of the loop, so the count below covers this row's lines
        // and no others.
        ScopedLogCapture log;
        const bool started = screen->StartChallenge(S(c.text.c_str()));
        EXPECT_EQ(started, c.log == nullptr) << c.name;
        if (c.log != nullptr)
        {
            EXPECT_EQ(log.Count(), 1u) << c.name;
            EXPECT_EQ(ErrorLines(log, c.log), 1u) << c.name;
            EXPECT_EQ(CurrentTrackId(), "(none)") << c.name;
            EXPECT_EQ(RaceController::gameMode, 2) << c.name;
            EXPECT_TRUE(Loaded().empty()) << c.name;
        }
        else
        {
            EXPECT_EQ(CurrentTrackId(), fourth) << c.name;
            EXPECT_EQ(RaceController::gameMode, 5) << c.name;
            EXPECT_EQ(Loaded(), RaceLoaded()) << c.name;
        }
    }
}

TEST_F(ChallengeLaunchTest, TheFileIsReadWithinItsLimits)
{
    const std::string record = "x|" + fourth + "|y~";
    struct Case
    {
        const char* name;
        std::function<void()> put;
        const char* log; // the one error line, or null
        bool started;
    };
    // The empty file reads without an error and stops there silently, whereas StartChallenge given
    // an empty text logs a short record. For the size rows the padding is the limit minus the
    // record's length, so the file is exactly at the limit or one byte over; it follows the '~'
    // and leaves the first record intact. In the last row the broken bytes surround the id but do
    // not touch it, so the track is still found.
    const std::vector<Case> cases = {
        {"missing", [] {}, t::kDocumentsTextUnreadableLog, false},
        {"a folder of that name",
         [&] { std::filesystem::create_directories(folder / t::kChallengeFileName); },
         t::kDocumentsTextUnreadableLog, false},
        {"empty", [&] { PutFile(""); }, nullptr, false},
        {"exactly 1 MiB",
         [&] { PutFile(record + std::string(game::kDocumentsTextLimit - record.size(), 'p')); }, nullptr,
         true},
        {"one byte more",
         [&] { PutFile(record + std::string(game::kDocumentsTextLimit + 1 - record.size(), 'p')); },
         t::kDocumentsTextTooLargeLog, false},
        {"bytes that do not decode", [&] { PutFile("\x80\xc3|" + fourth + "|\x80\xc3~\xe2\x82"); }, nullptr,
         true},
    };
    for (const Case& c : cases)
    {
        // Removing the whole folder makes the first row truly missing, and clears the directory
        // the second row puts in the file's place, which would otherwise keep PutFile from opening
        // it.
        std::filesystem::remove_all(folder);
        c.put();
        GameGlobals::CurrentTrack = nullptr;
        ScopedLevelLoadRecorder::Loads().clear();
        SceneNavigator::CurrentScene = SceneId(25);
        game::ScreenFader::GetInstance()->SetOpacity(0.0f);
        ScopedLogCapture log;
        screen->LaunchFromFile();
        EXPECT_EQ(log.Count(), c.log == nullptr ? 0u : 1u) << c.name;
        if (c.log != nullptr)
        {
            EXPECT_EQ(ErrorLines(log, c.log), 1u) << c.name;
        }
        EXPECT_EQ(CurrentTrackId(), c.started ? fourth : "(none)") << c.name;
        EXPECT_EQ(Loaded(), c.started ? RaceLoaded() : std::vector<std::string>{}) << c.name;
    }
}

TEST_F(ChallengeLaunchTest, TheReaderJoinsTheStoreFolderTheFolderTextAndTheName)
{
    // Two-byte UTF-8 letters go in and must come out the same, which checks the decoding along
    // with the joined path.
    PutFile("r\xc3\xa9sum\xc3\xa9");
    Ref<vantor::ManagedString> text(
        game::ReadDocumentsText(S(t::kChallengeFolder), S(t::kChallengeFileName)));
    EXPECT_EQ(Utf8(text.Get()), "r\xc3\xa9sum\xc3\xa9");
    ScopedLogCapture log;
    // A folder text that leads nowhere gives null and one log line, not an empty string; callers
    // can tell a failed read from an empty file.
    EXPECT_EQ(game::ReadDocumentsText(S("/elsewhere/"), S(t::kChallengeFileName)), nullptr);
    EXPECT_EQ(log.Count(), 1u);
}

TEST_F(ChallengeLaunchTest, TheInformationPopupsTwoButtonsOnlyCloseIt)
{
    for (int button = 0; button < 2; ++button)
    {
        // Dropping the manager gives each button a fresh popup, so the second pass cannot probe
        // the window that the first one is closing.
        game::PopupManager::s_Instance = nullptr;
        const std::string track = CurrentTrackId();
        screen->ShowInfo();
        menustest::VisiblePopup seen = menustest::ProbePopup();
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(seen.message, t::kChallengeInfoText);
        EXPECT_EQ(seen.buttons.size(), 2u);
        Ref<game::PopupWindow> window(game::PopupManager::GetInstance()->LiveWindow());
        if (button == 0)
            window->OnPrimaryButton();
        else
            window->OnSecondaryButton();
        EXPECT_TRUE(window->leaving) << button;
        EXPECT_EQ(CurrentTrackId(), track);
        EXPECT_TRUE(Loaded().empty());
    }
    // The two actions are made once and kept.
    Ref<vantor::Action> retry(ChallengeLaunchScreen::s_InfoRetry);
    Ref<vantor::Action> cancel(ChallengeLaunchScreen::s_InfoCancel);
    ASSERT_NE(retry.Get(), nullptr);
    ASSERT_NE(cancel.Get(), nullptr);
    EXPECT_NE(retry.Get(), cancel.Get());
    // With a new manager the popup is built again, yet the same two action objects must be handed
    // to it; the check is on identity, not on equal behaviour.
    game::PopupManager::s_Instance = nullptr;
    screen->ShowInfo();
    EXPECT_EQ(ChallengeLaunchScreen::s_InfoRetry.Get(), retry.Get());
    EXPECT_EQ(ChallengeLaunchScreen::s_InfoCancel.Get(), cancel.Get());
}
TEST_F(ChallengeLaunchTest, TheBuiltScenesStartButtonLaunchesTheFileAndItsHeaderGoesBack)
{
    game::PrefabHooks hooks;
    hooks.makeObject = [](const char* name) { return game::MenuBarPrefabs::MakeChild(nullptr, name); };
    // The builder works with managed objects while the test's helper takes the native one, which
    // cachedPtr leads to.
    hooks.addBehaviour = [](ke::GameObject* object, vantor::Class* klass)
    { return AddBehaviourOfClass(*static_cast<::GameObject*>(object->cachedPtr), klass); };
    Ref<ChallengeLaunchScreen> built(game::BuildChallengeLaunchScene(hooks));
    RunFrames(40);
    ASSERT_NE(built->header.Get(), nullptr);
    Ref<game::SideMenuBar> side(game::SideMenuBar::instance);
    if (side.Get() != nullptr)
    {
        EXPECT_EQ(side->buttonActions->Count(), 1);
    }
    PutFile("x|" + fourth);
    Ref<ke::Transform> button(Ref<ke::Transform>(built->GetTransform())->Find(S("StartButton")));
    ASSERT_NE(button.Get(), nullptr);
    Ref<uikit::UIButton> kit(Ref<ke::GameObject>(button->GetGameObject())->GetComponent<uikit::UIButton>());
    // Runs the delegates wired to the button directly, so the test covers the builder's wiring
    // without needing a touch to hit it.
    uikit::EventDelegate::Execute(kit->onClick.Get());
    EXPECT_EQ(CurrentTrackId(), fourth);
    EXPECT_EQ(Loaded(), RaceLoaded());
    // The header's way back: one scene back in the history, after the fade.
    ScopedLevelLoadRecorder::Loads().clear();
    // The launch above moved the navigator on to the race, so the scene is set back by hand. The
    // history then ends in 4, 25: the last entry is the current scene, and going back must load
    // the one before it.
    SceneNavigator::CurrentScene = SceneId(25);
    GameGlobals::SceneHistory->Add(S(t::kSceneNames[4]));
    GameGlobals::SceneHistory->Add(S(t::kSceneNames[25]));
    game::ScreenFader::GetInstance()->SetOpacity(0.0f);
    built->GoBack(nullptr);
    EXPECT_EQ(Loaded(), std::vector<std::string>{t::kSceneNames[4]});
}
} // namespace
} // namespace challengetest
