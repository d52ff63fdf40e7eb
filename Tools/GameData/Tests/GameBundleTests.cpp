#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Game/GameTexts.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/GameManager.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/ComponentRequirement.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tags/TagManager.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/Input/KeyCodes.h"
#include "Runtime/Player/PlayerLoop/PlayerInit.h"
#include "Runtime/Player/SerializedFile/PersistentManager.h"
#include "Runtime/Player/SerializedFile/SerializedFile.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Scripting/ScriptManager.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Tools/GameData/GameBundle.h"
#include "Tools/SampleData/SampleData.h"

namespace
{
std::vector<char> ReadGameBundleBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the command with standard error dropped; answers its exit status (-1 when it did not exit) and
// sets output to its standard output.
int RunGameBundleCommand(const std::string& command, std::string& output)
{
    output.clear();
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr)
        return -1;
    char buffer[512];
    size_t read;
    while ((read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, read);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The bundle the tool program writes, with the player's runtime metadata beside it.
void WriteGameBundleWithPrograms(const std::string& bundle)
{
    std::string output;
    ASSERT_EQ(RunGameBundleCommand(std::string(KAVRA_GAME_DATA_PROGRAM) + " " + bundle + "/Data", output), 0)
        << output;
    ASSERT_EQ(RunGameBundleCommand(std::string(KAVRA_PLAYER_PROGRAM) + " --write-metadata " + bundle +
                                       "/Data/Managed",
                                   output),
              0)
        << output;
}

TEST(GameBundleFolder, AFolderThatCannotBeMadeIsReportedAndNothingIsStarted)
{
    TemporaryFolder folder;
    std::ofstream(folder / "occupied") << "a file where the folder would go";
    std::string error;
    EXPECT_FALSE(gamebundle::WriteGameDataFolder(folder / "occupied/Data", error));
    EXPECT_EQ(error, "cannot make " + (folder / "occupied/Data"));
    EXPECT_FALSE(Object::IsClassRegistered(ClassID::GameObject));
}

TEST(GameBundleProgram, TwoRunsWriteIdenticalBytesAndAMissingFolderArgumentIsRefused)
{
    TemporaryFolder folder;
    ASSERT_NO_FATAL_FAILURE(WriteGameBundleWithPrograms(folder / "First"));
    ASSERT_NO_FATAL_FAILURE(WriteGameBundleWithPrograms(folder / "Second"));
    for (const std::string& name : gamebundle::GameFileNames())
    {
        const std::vector<char> first = ReadGameBundleBytes(folder / ("First/Data/" + name));
        EXPECT_FALSE(first.empty()) << name;
        EXPECT_EQ(first, ReadGameBundleBytes(folder / ("Second/Data/" + name))) << name;
    }
    std::string output;
    EXPECT_EQ(RunGameBundleCommand(KAVRA_GAME_DATA_PROGRAM, output), 1);
    EXPECT_EQ(RunGameBundleCommand(std::string(KAVRA_GAME_DATA_PROGRAM) + " ''", output), 1);
}

// The player runs the bundle headless from its boot level to the frame bound and ends with status 0.
TEST(GameBundleProgram, ThePlayerRunsTheBundleHeadlessToItsFrameBound)
{
    TemporaryFolder folder;
    ASSERT_NO_FATAL_FAILURE(WriteGameBundleWithPrograms(folder / "Bundle"));
    std::string output;
    const std::string command = std::string(KAVRA_PLAYER_PROGRAM) + " --bundle " + (folder / "Bundle") +
                                " --api none --frames 30 --seed 7 --preferences " + folder.Path() + " --home " +
                                (folder / "Home");
    ASSERT_EQ(RunGameBundleCommand(command, output), 0) << output;
    EXPECT_NE(output.find("kavra-player: 30 frames, 1 level loaded, "), std::string::npos) << output;
    EXPECT_NE(output.find(", 0 script exceptions\n"), std::string::npos) << output;
    // The built-in resources are there: the start-up finds the built-in font.
    EXPECT_EQ(output.find("could not be loaded"), std::string::npos) << output;
}

// The engine reads the settings back from the files the tool wrote: every object of every file loads with
// its stored class, and the managers hold the game's levels by name, its layers and its input.
TEST(GameBundleFiles, EveryObjectLoadsAndTheSettingsHoldTheGamesLevelsLayersAndInput)
{
    TemporaryFolder folder;
    const std::string data = folder / "Bundle/Data";
    objectmodeltest::StartObjectModel();
    ResetComponentRequirementTable();
    std::string error;
    ASSERT_TRUE(gamebundle::WriteGameDataFolder(data, error)) << error;
    ASSERT_TRUE(WriteScriptingMetadataToFolder(data + "/Managed"));
    objectmodeltest::StopObjectModel();

    ScopedLogCapture log;
    sampledata::AddHostClassLists();
    ASSERT_TRUE(InitializeScriptingForPlayer(data)) << log.All();
    ASSERT_TRUE(PlayerInitEngineNoGraphics(data.c_str(), (folder / "Bundle").c_str())) << log.All();
    PersistentManager& persistentManager = GetPersistentManager();
    for (const std::string& written : gamebundle::GameFileNames())
    {
        // The engine opens the built-in resources under their library path.
        const std::string name =
            written == "kavra default resources" ? "Library/kavra default resources" : written;
        SerializedFile* file = persistentManager.OpenSerializedFileByPath(name);
        ASSERT_NE(file, nullptr) << name;
        EXPECT_FALSE(file->GetObjects().empty()) << name;
        std::vector<int32_t> pathIDs;
        for (const SerializedObjectEntry& entry : file->GetObjects())
            pathIDs.push_back(entry.pathID);
        for (int32_t pathID : pathIDs)
        {
            Object* object =
                DereferenceInstanceID(persistentManager.InstanceIDForPathAndPathID(name, pathID));
            ASSERT_NE(object, nullptr) << name << " path ID " << pathID;
            EXPECT_EQ(object->GetClassID(), file->GetClassID(pathID)) << name << " path ID " << pathID;
        }
    }

    BuildSettings& build = GetBuildSettings();
    const std::vector<int32_t>& scenes = gamebundle::GameLevelScenes();
    ASSERT_EQ(build.GetLevelCount(), int(scenes.size()));
    for (size_t level = 0; level < scenes.size(); ++level)
    {
        const char* name = game::texts::kSceneNames[scenes[level]];
        EXPECT_EQ(std::string(build.GetLevelName(int(level)).c_str()), name);
        EXPECT_EQ(build.GetLevelIndexByName(name), int(level)) << name;
    }
    EXPECT_EQ(build.GetLevelIndexByName("Race"), 1);
    EXPECT_EQ(build.GetLevelIndexByName("Garage"), -1);

    for (const gamebundle::GameLayer& layer : gamebundle::GameLayers())
        EXPECT_EQ(NameToLayer(layer.name), layer.index) << layer.name;
    // The four ground layers (the built-in "Default" among them) and the touch controls' all resolve.
    for (const char* name : game::texts::kGroundLayerNames)
        EXPECT_GE(NameToLayer(name), 0) << name;
    EXPECT_GE(NameToLayer(game::texts::kTouchControlLayer), 0);

    InputManager& input = GetInputManager();
    const char* const inputNames[] = {game::texts::kSteerAxis,     game::texts::kShiftUpButton,
                                      game::texts::kShiftDownButton, game::texts::kHandbrakeButton,
                                      game::texts::kSpareInput,    game::texts::kThrottleAxis,
                                      game::texts::kBrakeAxis};
    for (const char* name : inputNames)
        EXPECT_TRUE(input.HasAxisOrButton(name)) << name;
    EXPECT_EQ(input.GetAxes().size(), 7u);
    // The throttle is the up key; steering goes right on the right key and left on the left one.
    input.SetKeyState(KeyCodeFromName("up"), true);
    input.SetKeyState(KeyCodeFromName("left"), true);
    input.UpdateAxes(1.0f);
    EXPECT_EQ(input.GetAxisRaw(game::texts::kThrottleAxis), 1.0f);
    EXPECT_EQ(input.GetAxisRaw(game::texts::kSteerAxis), -1.0f);
    EXPECT_EQ(input.GetAxisRaw(game::texts::kBrakeAxis), 0.0f);

    const QualitySettings& quality = GetQualitySettings();
    EXPECT_EQ(quality.GetCurrentIndex(), int(quality.m_QualitySettings.size() / 2));
    EXPECT_EQ(quality.GetCurrent().shadowDistance, 60.0f);

    PlayerCleanup();
    ScriptingCollectGarbage();
    ScriptingFrameFinalizers();
}
} // namespace
