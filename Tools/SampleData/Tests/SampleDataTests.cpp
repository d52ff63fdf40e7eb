#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "Classes/KavraRendering.h"
#include "Classes/KavraShell.h"
#include "Classes/Tests/ShellTestSupport.h"
#include "Runtime/iOS/KavraEngineInterface.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/GameManager.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/ComponentRequirement.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/PlayerLoop/PlayerInit.h"
#include "Runtime/Player/PlayerLoop/PlayerLoop.h"
#include "Runtime/Player/PlayerLoop/PlayerLoopCallbacks.h"
#include "Runtime/Player/PlayerLoop/PlayerState.h"
#include "Runtime/Player/SerializedFile/PersistentManager.h"
#include "Runtime/Player/SerializedFile/SerializedFile.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Tools/SampleData/SampleData.h"

namespace
{
// What a run of the program on the bundle is given.
struct SampleRunOptions
{
    std::string bundle;
    std::string preferencesFolder;
    int frames = 0;
};

std::vector<char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bundle as the build makes it: the tool's files and the player's runtime metadata.
void WriteSampleBundle(const std::string& bundle)
{
    objectmodeltest::StartObjectModel();
    ResetComponentRequirementTable();
    std::string error;
    ASSERT_TRUE(sampledata::WriteSampleDataFolder(bundle + "/Data", error)) << error;
    ASSERT_TRUE(WriteScriptingMetadataToFolder(bundle + "/Data/Managed"));
    objectmodeltest::StopObjectModel();
}

class SampleDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WriteSampleBundle(folder / "Bundle"));
        options.bundle = folder / "Bundle";
        options.preferencesFolder = folder.Path();
    }
    void TearDown() override
    {
        GetPlayerLoopCallbacks().slots[kAfterTimeUpdate] = nullptr;
        // The shutdown leaves the player paused; the next run in this process starts running.
        GetPlayerState().pauseState = 0;
    }

    TemporaryFolder folder;
    SampleRunOptions options;
};

TEST_F(SampleDataTest, TwoGenerationsGiveIdenticalBytes)
{
    objectmodeltest::StartObjectModel();
    ResetComponentRequirementTable();
    std::string error;
    ASSERT_TRUE(sampledata::WriteSampleDataFolder(folder / "Again", error)) << error;
    objectmodeltest::StopObjectModel();
    for (const std::string& name : sampledata::SampleFileNames())
    {
        std::vector<char> first = ReadBytes(folder / ("Bundle/Data/" + name));
        EXPECT_FALSE(first.empty()) << name;
        EXPECT_TRUE(first == ReadBytes(folder / ("Again/" + name))) << name;
    }
}

TEST(SampleDataFolder, AFolderThatCannotBeMadeIsReportedAndNothingIsStarted)
{
    TemporaryFolder folder;
    std::ofstream(folder / "occupied") << "a file where the folder would go";
    std::string error;
    EXPECT_FALSE(sampledata::WriteSampleDataFolder(folder / "occupied/Data", error));
    EXPECT_EQ(error, "cannot make " + (folder / "occupied/Data"));
    EXPECT_FALSE(Object::IsClassRegistered(ClassID::GameObject));
}

// The log without the script manager's look-ups in the engine's managed image: the host's runtime has no
// such image until the managed engine API is built, so the manager's start reports every engine class and
// method it looks for. Everything else stays.
std::string WithoutEngineImageLookups(const ScopedLogCapture& log)
{
    std::string kept;
    for (const std::string& text : log.Texts())
    {
        bool lookup = text.rfind("Unable to find type [KavraEngine.dll]", 0) == 0 ||
                      (text.rfind("Unable to find method ", 0) == 0 &&
                       text.find(" in [KavraEngine.dll]") != std::string::npos) ||
                      (text.rfind("Managed Class ", 0) == 0 &&
                       text.find(" couldn't be found! This might lead to random crashes later on!") !=
                           std::string::npos);
        if (!lookup)
            kept += text;
    }
    return kept;
}

// The path under which the engine opens each file.
std::string EnginePath(const std::string& name)
{
    return name == "kavra default resources" ? "Library/kavra default resources" : name;
}

TEST_F(SampleDataTest, EveryFileOpensAndEveryObjectLoadsWithoutAMessage)
{
    const std::string data = folder / "Bundle/Data";
    ScopedLogCapture log;
    sampledata::AddHostClassLists();
    ASSERT_TRUE(InitializeScriptingForPlayer(data)) << log.All();
    ASSERT_TRUE(PlayerInitEngineNoGraphics(data.c_str(), options.bundle.c_str())) << log.All();
    PersistentManager& persistentManager = GetPersistentManager();
    for (const std::string& name : sampledata::SampleFileNames())
    {
        SerializedFile* file = persistentManager.OpenSerializedFileByPath(EnginePath(name));
        ASSERT_NE(file, nullptr) << name;
        EXPECT_FALSE(file->GetObjects().empty()) << name;
        std::vector<int32_t> pathIDs;
        for (const SerializedObjectEntry& entry : file->GetObjects())
            pathIDs.push_back(entry.pathID);
        for (int32_t pathID : pathIDs)
        {
            int instanceID = persistentManager.InstanceIDForPathAndPathID(EnginePath(name), pathID);
            Object* object = DereferenceInstanceID(instanceID);
            ASSERT_NE(object, nullptr) << name << " path ID " << pathID;
            EXPECT_EQ(object->GetClassID(), file->GetClassID(pathID)) << name << " path ID " << pathID;
        }
    }
    EXPECT_EQ(WithoutEngineImageLookups(log), "");
    PlayerCleanup();
}

int s_Updates = 0;
std::string s_LevelOneFile;
bool s_EveryManagerLoaded = false;
void RecordFrame()
{
    if (s_Updates++ > 0)
        return;
    s_LevelOneFile = GetBuildSettings().GetLevelFileName(1).c_str();
    // Every global manager class the host registers came from mainData, none made from code.
    s_EveryManagerLoaded = true;
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        int classID = Object::StringToClassID(ManagerContext::GetSlotClassName(slot));
        if (classID == -1 || !Object::IsClassRegistered(classID))
            continue;
        Object* manager = GetManagerPtrFromContext(slot);
        if (manager == nullptr || !manager->IsPersistent())
            s_EveryManagerLoaded = false;
    }
}

TEST_F(SampleDataTest, TheHostRunsItsFramesOnTheSampleBundle)
{
    options.frames = 300;
    s_Updates = 0;
    s_LevelOneFile.clear();
    s_EveryManagerLoaded = false;
    GetPlayerLoopCallbacks().slots[kAfterTimeUpdate] = &RecordFrame;
    ScopedLogCapture log;
    {
        // The program in this process, standard output to a file so that the console stays on the log.
        std::string frames = std::to_string(options.frames);
        std::string home = folder / "Home";
        const char* argv[] = {"kavra-player",
                              "--bundle",
                              options.bundle.c_str(),
                              "--preferences",
                              options.preferencesFolder.c_str(),
                              "--home",
                              home.c_str(),
                              "--frames",
                              frames.c_str(),
                              nullptr};
        KavraKeepEngineStaticsAtShutdown(true);
        int out = ::open((folder / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int status = -1;
        {
            shelltest::RedirectedStdout redirect(out);
            status = KavraMain(9, argv);
        }
        ::close(out);
        EXPECT_EQ(status, 0) << log.All();
    }
    EXPECT_EQ(KavraFramesRun(), 300);
    // The link's frames and the two of the game UI's start.
    EXPECT_EQ(s_Updates, 302);
    EXPECT_TRUE(s_EveryManagerLoaded);
    // The build settings name the second level's file as the bundle holds it.
    EXPECT_EQ(s_LevelOneFile, sampledata::SampleFileNames()[2]);
    // No manager made from code, nothing corrupt, no managed exception: the view layer's note that the
    // bundle has no Info.plist, the main display's resolution request, the version line and the summary.
    const std::string resolution = "Requesting Resolution: 750x1334\n";
    std::string rest = WithoutEngineImageLookups(log);
    const std::string noInfo = "Info.plist is missing in ";
    ASSERT_EQ(rest.rfind(noInfo, 0), 0u) << rest;
    rest.erase(0, rest.find("\n\n") + 2);
    ASSERT_EQ(rest.rfind(resolution, 0), 0u) << rest;
    rest.erase(0, resolution.size());
    const std::string version = "Initialize engine version: 4.7.2f1 (3c19e40b85d2)\n";
    ASSERT_EQ(rest.rfind(version, 0), 0u) << rest;
    EXPECT_EQ(rest.find("kavra-player: 300 frames, ", version.size()), version.size()) << rest;
    EXPECT_EQ(rest.find('\n', version.size()), rest.size() - 1) << rest;
}

TEST(SampleBundleProgram, TheBuildsBundleRunsToAZeroExitWithOneSummaryLine)
{
    TemporaryFolder preferences;
    std::string command =
        std::string(KAVRA_PLAYER_PROGRAM) + " --bundle " + KAVRA_SAMPLE_BUNDLE +
        " --frames 300 --preferences " + preferences.Path() + " --home " + preferences.Path() +
        // Standard output is a pipe: the console goes to the platform log (standard error) too.
        " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    size_t read;
    while ((read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, read);
    int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    size_t first = output.find("kavra-player: 300 frames, ");
    ASSERT_NE(first, std::string::npos) << output;
    EXPECT_EQ(output.find("kavra-player:", first + 1), std::string::npos) << output;
}
} // namespace
