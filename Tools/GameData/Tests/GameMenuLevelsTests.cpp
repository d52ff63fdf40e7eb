#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Game/App/Navigation/SceneId.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Widgets/SceneUtilities.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Foundation/GameObject/ComponentRequirement.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/Player/PlayerLoop/PlayerInit.h"
#include "Runtime/Player/SerializedFile/PersistentManager.h"
#include "Runtime/Player/SerializedFile/SerializedFile.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Tools/GameData/GameBundle.h"
#include "Tools/GameData/GameMenuLevels.h"
#include "Tools/SampleData/SampleData.h"

namespace
{
// Runs the command with standard error joined to standard output; answers its exit status (-1 when it
// did not exit) and sets output.
int RunMenuLevelCommand(const std::string& command, std::string& output)
{
    output.clear();
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return -1;
    char buffer[4096];
    size_t read;
    while ((read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, read);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const char* const kMenuLevelSanitizers =
    "ASAN_OPTIONS=detect_stack_use_after_return=0:detect_leaks=1:intercept_tls_get_addr=0 ";

// The lines of the run's output that report a resource, a level or a prefab that is not there (the
// missing property list of a bundle without one aside).
std::vector<std::string> MissingLines(const std::string& output)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < output.size())
    {
        size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        const std::string line = output.substr(start, end - start);
        if ((line.find("missing") != std::string::npos || line.find("could not be loaded") != std::string::npos ||
             line.find("couldn't be loaded") != std::string::npos) &&
            line.find("Info.plist is missing") == std::string::npos)
            lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Each scene alone: the game's bundle with the scene's level first, run by the player on the null device
// and the virtual clock for 180 frames: it exits 0 with no script exception, and nothing the level loads
// is missing. Scenes whose screens move on by themselves (the reward reveal without a pending
// achievement, the synchronisation with nothing to do) load one more level.
void ExpectScenesRunAlone(const std::vector<int32_t>& scenes)
{
    for (int32_t scene : scenes)
    {
        SCOPED_TRACE(std::string("scene ") + std::to_string(scene) + " (" + game::texts::kSceneNames[scene] + ")");
        TemporaryFolder folder;
        const std::string data = folder / "Bundle/Data";
        std::string output;
        ASSERT_EQ(RunMenuLevelCommand(std::string(KAVRA_GAME_DATA_PROGRAM) + " --game --first-scene " +
                                          std::to_string(scene) + " " + data + " >/dev/null",
                                      output),
                  0)
            << output;
        ASSERT_EQ(RunMenuLevelCommand(std::string(KAVRA_PLAYER_PROGRAM) + " --write-metadata " + data + "/Managed",
                                      output),
                  0)
            << output;
        const std::string command = kMenuLevelSanitizers + std::string(KAVRA_PLAYER_PROGRAM) + " --bundle " +
                                    (folder / "Bundle") + " --api none --frames 180 --preferences " +
                                    (folder / "Prefs") + " --home " + (folder / "Home");
        EXPECT_EQ(RunMenuLevelCommand(command, output), 0) << output;
        const bool movesOn = scene == int32_t(game::SceneId::Achievements) ||
                             scene == int32_t(game::SceneId::ProfileSync);
        EXPECT_NE(output.find(std::string("kavra-player: 180 frames, ") +
                              (movesOn ? "2 levels loaded, " : "1 level loaded, ")),
                  std::string::npos)
            << output;
        EXPECT_NE(output.find(", 0 script exceptions\n"), std::string::npos) << output;
        EXPECT_EQ(MissingLines(output), std::vector<std::string>()) << output;
    }
}

// Grouped in three suites, so that three processes share the 27 runs.
TEST(GameMenuScenesAloneEntry, TheSplashToTheOptionsRunAlone)
{
    ExpectScenesRunAlone({0, 1, 2, 3, 4, 5, 6, 7, 8});
}
TEST(GameMenuScenesAloneShops, TheSettingsHubToTheRaceResultsRunAlone)
{
    ExpectScenesRunAlone({9, 10, 11, 12, 13, 14, 15, 16, 17});
}
TEST(GameMenuScenesAloneRoad, TheCareerEventsToTheSynchronisationRunAlone)
{
    ExpectScenesRunAlone({18, 19, 20, 21, 22, 23, 24, 25, 26});
}

// The writer refuses a scene table with a scene value unbuilt, one built twice or a number no value names,
// naming the culprit.
TEST(GameMenuLevelChecks, ASceneWithoutOrWithTwoBuildersOrOutsideTheValuesIsRefusedByName)
{
    std::string error;
    EXPECT_TRUE(gamebundle::CheckMenuSceneEntries(gamebundle::MenuSceneEntries(), error)) << error;
    EXPECT_EQ(gamebundle::MenuSceneEntries().size(), size_t(game::kSceneCount));

    struct Case
    {
        const char* what;
        std::vector<gamebundle::MenuSceneEntry> entries;
        const char* message;
    };
    std::vector<gamebundle::MenuSceneEntry> without20, twice3, outside;
    for (const gamebundle::MenuSceneEntry& entry : gamebundle::MenuSceneEntries())
    {
        if (entry.scene != 20)
            without20.push_back(entry);
        twice3.push_back(entry);
        outside.push_back(entry);
        if (entry.scene == 3)
            twice3.push_back(entry);
    }
    outside.push_back({27, nullptr, false, false, false});
    const Case cases[] = {
        {"without 20", without20, "no scene builder for scene 20 (ControlLayout)"},
        {"3 twice", twice3, "two scene builders for scene 3 (Title)"},
        {"27", outside, "a scene builder for scene 27, which no scene value names"},
    };
    for (const Case& c : cases)
    {
        error.clear();
        EXPECT_FALSE(gamebundle::CheckMenuSceneEntries(c.entries, error)) << c.what;
        EXPECT_EQ(error, c.message) << c.what;
    }
}

// A place in UI units maps onto the screen about its centre, the manual height filling the height: the
// landscape phone's 1334 x 750 and the same at twice the size.
TEST(GameMenuLevelChecks, AButtonPlaceMapsOntoTheScreenAboutItsCentreWithTheManualHeightFillingIt)
{
    struct Case
    {
        float x, y, width, height, screenX, screenY;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 1334.0f, 750.0f, 667.0f, 375.0f},
        {0.0f, 384.0f, 1334.0f, 750.0f, 667.0f, 0.0f},
        {-384.0f, -192.0f, 1334.0f, 750.0f, 667.0f - 375.0f, 375.0f + 187.5f},
        {100.0f, -384.0f, 2668.0f, 1500.0f, 1334.0f + 100.0f * 1500.0f / 768.0f, 1500.0f},
    };
    for (const Case& c : cases)
    {
        const gamebundle::MenuButtonPlace place{3, "UI Root/Title/Start", "OnStartPressed", c.x, c.y};
        const gamebundle::ScreenPoint point = gamebundle::MenuButtonScreenCentre(place, c.width, c.height);
        EXPECT_FLOAT_EQ(point.x, c.screenX) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(point.y, c.screenY) << c.x << "," << c.y;
    }
}

// The program's own refusals: a first scene outside 0-26 names itself, a first scene without --game and a
// missing folder print the usage; all with status 1 and nothing written.
TEST(GameMenuLevelChecks, TheProgramRefusesAFirstSceneOutsideTheGameAndAMissingFolder)
{
    TemporaryFolder folder;
    struct Case
    {
        std::string arguments;
        const char* message;
    };
    const Case cases[] = {
        {"--game --first-scene 27 " + (folder / "A"), "kavra-game-data: no scene 27 to start with (the scenes are 0-26)"},
        {"--game --first-scene x " + (folder / "B"), "kavra-game-data: --first-scene needs a scene number from 0 to 26"},
        {"--first-scene 3 " + (folder / "C"), "usage: kavra-game-data [--game [--first-scene N]] DATA_FOLDER"},
        {"--game", "usage: kavra-game-data [--game [--first-scene N]] DATA_FOLDER"},
        {"--game " + (folder / "D") + " " + (folder / "E"), "usage: kavra-game-data [--game [--first-scene N]] DATA_FOLDER"},
    };
    for (const Case& c : cases)
    {
        std::string output;
        EXPECT_EQ(RunMenuLevelCommand(std::string(KAVRA_GAME_DATA_PROGRAM) + " " + c.arguments, output), 1)
            << c.arguments;
        EXPECT_NE(output.find(c.message), std::string::npos) << c.arguments << "\n" << output;
    }
    for (const char* name : {"A", "B", "C", "D", "E"})
        EXPECT_NE(::access((folder / (std::string(name) + "/mainData")).c_str(), F_OK), 0) << name;
}
} // namespace

namespace
{
// The behaviour's script class name ("" without a script).
std::string MenuLevelClassOf(ScriptBehaviour& behaviour)
{
    auto* script = dynamic_cast<ScriptAsset*>(DereferenceInstanceID(behaviour.GetScriptInstanceID()));
    return script != nullptr ? std::string(script->GetScriptClassName().c_str()) : std::string();
}

// Every object of the written file, loaded.
std::vector<Object*> LoadMenuLevelFile(const std::string& name)
{
    PersistentManager& manager = GetPersistentManager();
    std::vector<Object*> objects;
    SerializedFile* file = manager.OpenSerializedFileByPath(name);
    if (file == nullptr)
        return objects;
    std::vector<int32_t> pathIDs;
    for (const SerializedObjectEntry& entry : file->GetObjects())
        pathIDs.push_back(entry.pathID);
    for (int32_t pathID : pathIDs)
        if (Object* object = DereferenceInstanceID(manager.InstanceIDForPathAndPathID(name, pathID)))
            objects.push_back(object);
    return objects;
}

std::string MenuLevelText(vantor::ManagedString* text)
{
    char buffer[256];
    return text != nullptr ? vantor::StringToUtf8(text, buffer, sizeof(buffer)) : "";
}
} // namespace

// The game's levels as the engine reads them back: each menu level holds its screen's behaviour, the UI
// root of manual height 768 with its panel, the orthographic UI camera with the kit's event camera, the five
// anchors and the layout probe; every kit button's stored click delegates name a target and a method the
// target's class has (as the button resolves them); scenes 20 and 22 hold a camera alone, scene 23 the race.
// The writer leaves the places of the buttons it wrote for the journey.
TEST(GameMenuLevelFiles, EachLevelHoldsItsScreenTheUiRootAndClickDelegatesThatResolveAfterLoading)
{
    TemporaryFolder folder;
    const std::string data = folder / "Bundle/Data";
    objectmodeltest::StartObjectModel();
    ResetComponentRequirementTable();
    std::string error;
    gamebundle::GameBundleOptions options;
    options.kind = gamebundle::GameBundleKind::kGame;
    ASSERT_TRUE(gamebundle::WriteGameDataFolder(data, options, error)) << error;
    ASSERT_TRUE(WriteScriptingMetadataToFolder(data + "/Managed"));
    objectmodeltest::StopObjectModel();
    EXPECT_EQ(gamebundle::GameFileNamesFor(27).size(), 2u * 27u + 2u);

    // The title's start button, as the journey taps it: its handler and its place below the centre.
    const gamebundle::MenuButtonPlace* start =
        gamebundle::FindMenuButtonPlace(3, std::string(game::texts::kUiRootName) + "/Title/Start");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->handler, "OnStartPressed");
    EXPECT_FLOAT_EQ(start->x, 0.0f);
    EXPECT_FLOAT_EQ(start->y, -120.0f);

    ScopedLogCapture log;
    sampledata::AddHostClassLists();
    ASSERT_TRUE(InitializeScriptingForPlayer(data)) << log.All();
    ASSERT_TRUE(PlayerInitEngineNoGraphics(data.c_str(), (folder / "Bundle").c_str())) << log.All();

    // The screen behaviour of each scene (none for the camera-only levels).
    const char* const screens[game::kSceneCount] = {
        "SplashScreen",         "LanguageScreen",     "AccountScreen",     "TitleScreen",
        "MainScreen",           "LeaderboardCarPicker", "SceneLinkScreen", "ControlLayoutEditorScreen",
        "OptionsScreen",        "SettingsHubScreen",  "PreRacePanelScreen", "BrandSelectScreen",
        "CarDealerScreen",      "PaintShopScreen",    "KitShopScreen",     "ModeSelectScreen",
        "TrackSelectScreen",    "RaceResultsScreen",  "CareerEventScreen", "CareerSeriesScreen",
        nullptr,                "RewardRevealScreen", nullptr,             "RaceController",
        "AchievementsScreen",   "ChallengeLaunchScreen", "ProfileSync"};
    size_t delegates = 0;
    for (int32_t scene = 0; scene < game::kSceneCount; ++scene)
    {
        SCOPED_TRACE(std::string("scene ") + std::to_string(scene) + " (" + game::texts::kSceneNames[scene] + ")");
        const std::vector<Object*> objects =
            LoadMenuLevelFile(scene == 0 ? std::string("mainData") : "level" + std::to_string(scene - 1));
        ASSERT_FALSE(objects.empty());
        std::vector<std::string> classes;
        size_t cameras = 0;
        for (Object* object : objects)
        {
            cameras += object->GetClassID() == ClassID::Camera ? 1 : 0;
            auto* behaviour = dynamic_cast<ScriptBehaviour*>(object);
            if (behaviour == nullptr)
                continue;
            classes.push_back(MenuLevelClassOf(*behaviour));
            auto* managed = static_cast<vantor::Object*>(behaviour->GetInstance());
            if (auto* root = vantor::As<uikit::UIRoot>(managed))
            {
                EXPECT_EQ(root->manualHeight, gamebundle::kMenuManualHeight);
            }
            if (auto* set = vantor::As<game::UiAnchorSet>(managed))
            {
                for (kavraengine::Transform* anchor : {set->anchor1.Get(), set->anchor2.Get(), set->anchor3.Get(),
                                                       set->anchor4.Get(), set->anchor5.Get()})
                    EXPECT_NE(anchor, nullptr);
            }
            if (auto* camera = vantor::As<uikit::UICamera>(managed))
            {
                auto* native = behaviour->GetGameObject().QueryComponent<Camera>();
                ASSERT_NE(native, nullptr);
                EXPECT_TRUE(native->GetOrthographic());
                // The race's sees its touch controls' layer.
                if (scene != int32_t(game::SceneId::Race))
                {
                    EXPECT_EQ(behaviour->GetGameObject().GetLayer(), uint32_t(gamebundle::kMenuUiLayer));
                }
                (void)camera;
            }
            auto* button = vantor::As<uikit::UIButton>(managed);
            if (button == nullptr || button->onClick.Get() == nullptr)
                continue;
            for (int32_t i = 0; i < button->onClick->Count(); ++i)
            {
                vantor::Ref<uikit::EventDelegate> entry(button->onClick->At(i));
                if (entry->mCallback.Get() != nullptr)
                    continue;
                ASSERT_NE(entry->mTarget.Get(), nullptr) << behaviour->GetGameObject().GetName();
                const std::string method = MenuLevelText(entry->mMethodName.Get());
                const int32_t parameters = entry->mParameters.Get() != nullptr ? entry->mParameters->Count() : 0;
                EXPECT_NE(vantor::FindMethod(entry->mTarget->klass, method.c_str(), parameters,
                                             vantor::kSearchInstanceOnly),
                          nullptr)
                    << behaviour->GetGameObject().GetName() << " names " << method;
                ++delegates;
                if (scene == 3 && std::string(behaviour->GetGameObject().GetName()) == "Start")
                {
                    EXPECT_EQ(method, "OnStartPressed");
                    EXPECT_EQ(std::string(entry->mTarget->klass->name), "TitleScreen");
                }
            }
        }
        const auto has = [&](const char* name) { return std::count(classes.begin(), classes.end(), name); };
        if (screens[scene] == nullptr)
        {
            EXPECT_TRUE(classes.empty());
            EXPECT_EQ(cameras, 1u);
            continue;
        }
        EXPECT_EQ(has(screens[scene]), 1) << screens[scene];
        if (scene == int32_t(game::SceneId::Race))
            continue;
        for (const char* part : {"UIRoot", "UIPanel", "UICamera", "UiAnchorSet", "UiMetricsProbe"})
            EXPECT_GE(has(part), 1) << part;
        EXPECT_EQ(has("UIRoot"), 1);
        // The tween manager the side bar's start finds in place.
        EXPECT_EQ(has("TweenManager"), has("SideMenuBar") > 0 ? 1 : 0);
    }
    // The buttons of the levels as written (rows and cards made at run time aside).
    EXPECT_GE(delegates, 30u);

    PlayerCleanup();
    ScriptingCollectGarbage();
    ScriptingFrameFinalizers();
}
