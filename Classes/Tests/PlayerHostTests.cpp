/*
 * Tests the player host at three levels: the argument parser alone, the built program as a child
 * process, and the whole host inside the test process. The in-process tests first write a small
 * bundle and metadata to a temporary folder, then run the host on it for a fixed number of frames.
 * What happens during a run is observed through a callback in the player loop's kAfterTimeUpdate
 * slot, which copies its findings to file-level variables read after the run. That slot and the
 * pause state outlast a run, so they are reset afterwards.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Classes/PlayerHost.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/PlayerLoop/PlayerInit.h"
#include "Runtime/Player/PlayerLoop/PlayerLoop.h"
#include "Runtime/Player/PlayerLoop/PlayerState.h"
#include "Runtime/Player/Tests/PlayerLoop/BundleTestSupport.h"
#include "Runtime/Scripting/RegisterScriptingClasses.h"
#include "Runtime/Scripting/ScriptManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

namespace
{
// The arguments leave out the program's name, which the test puts in front.
struct ArgumentCase
{
    std::vector<const char*> arguments;
    const char* error; // null: accepted
};

TEST(PlayerHostArguments, EachArgumentIsChecked)
{
    // The frame count has to fit a signed 32-bit int: 0 is accepted, while -1, the trailing letter
    // in 3x and 2147483648, one past the largest value, are refused. The metadata option is
    // refused beside another option whichever of the two comes first.
    const ArgumentCase cases[] = {
        {{"--bundle", "/b", "--frames", "3"}, nullptr},
        {{"--frames", "0", "--bundle", "/b", "--preferences", "/p"}, nullptr},
        {{"--frames", "3"}, "--bundle is missing"},
        {{"--bundle", "/b"}, "--frames is missing"},
        {{"--bundle"}, "--bundle needs a folder"},
        {{"--bundle", "", "--frames", "1"}, "--bundle needs a folder"},
        {{"--bundle", "/b", "--frames", "-1"}, "--frames needs a whole number from 0 to 2147483647"},
        {{"--bundle", "/b", "--frames", "3x"}, "--frames needs a whole number from 0 to 2147483647"},
        {{"--bundle", "/b", "--frames", "2147483648"}, "--frames needs a whole number from 0 to 2147483647"},
        {{"--bundle", "/b", "--frames"}, "--frames needs a whole number from 0 to 2147483647"},
        {{"--bundle", "/b", "--frames", "1", "--fast"}, "unknown argument --fast"},
        {{"--write-metadata"}, "--write-metadata needs a folder"},
        {{"--write-metadata", "/m", "--bundle", "/b"}, "--write-metadata stands alone"},
        {{"--frames", "1", "--write-metadata", "/m"}, "--write-metadata stands alone"},
    };
    for (const ArgumentCase& c : cases)
    {
        std::vector<const char*> argv = {"kavra-player"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        // Options and error are new for each case, so nothing left by one case can make the next
        // one pass.
        PlayerHostOptions options;
        std::string error;
        bool accepted = ParsePlayerHostArguments(int(argv.size()), argv.data(), options, error);
        EXPECT_EQ(accepted, c.error == nullptr) << error;
        if (c.error != nullptr)
            EXPECT_EQ(error, c.error);
        else
            EXPECT_EQ(options.bundle, "/b");
    }

    // On its own, the metadata option needs neither a bundle nor a frame count.
    const char* metadataOnly[] = {"kavra-player", "--write-metadata", "/m"};
    PlayerHostOptions options;
    std::string error;
    EXPECT_TRUE(ParsePlayerHostArguments(3, metadataOnly, options, error)) << error;
    EXPECT_EQ(options.metadataFolder, "/m");
}

// Runs the program with the arguments (temporary paths and numbers only); its output and exit status.
struct ProgramRun
{
    std::string output;
    // Stays -1 when the program could not be started, and is also -1 when it was ended by a
    // signal, so it never equals a real exit status.
    int status = -1;
};

ProgramRun RunProgram(const std::string& arguments)
{
    ProgramRun run;
    // The shell splits this line at spaces, so the arguments must be free of spaces within a path
    // and of shell characters. Error output is joined to standard output, which lets a test
    // compare both as one text.
    std::string command = std::string(KAVRA_PLAYER_PROGRAM) + " " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[512];
    size_t read;
    // The buffer has no terminating zero, so the number of bytes read is passed along. Reading
    // goes on to the end of the output before pclose waits, so the child cannot be stuck on a full
    // pipe.
    while ((read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        run.output.append(buffer, read);
    int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(PlayerHostProgram, BadArgumentsPrintTheUsage)
{
    ProgramRun run = RunProgram("--bundle");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, std::string("--bundle needs a folder\n") + kPlayerHostUsage + "\n");
}

TEST(PlayerHostProgram, WithoutMainDataItExitsWithStatusOne)
{
    TemporaryFolder folder;
    // The program's own metadata, so that the managed runtime starts and the engine's start-up is reached.
    ProgramRun written = RunProgram("--write-metadata " + folder.Path() + "/Data/Managed");
    ASSERT_EQ(written.status, 0) << written.output;
    ProgramRun run = RunProgram("--bundle " + folder.Path() + " --frames 3 --preferences " + folder.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "No mainData file was found, quitting player!\n   engine intialization failed\n");
}

TEST(PlayerHostProgram, WithoutRuntimeMetadataItExitsWithStatusOneBeforeTheEngine)
{
    TemporaryFolder folder;
    // The folder is empty, without metadata or mainData. The expected last line, and no word of
    // mainData, show that the run ended before the engine looked for its file.
    ProgramRun run = RunProgram("--bundle " + folder.Path() + " --frames 3 --preferences " + folder.Path());
    EXPECT_EQ(run.status, 1);
    const std::string last = "   Vantor intialization failed\n";
    // Without this check the subtraction below would wrap around for a shorter output, and substr
    // would throw.
    ASSERT_GE(run.output.size(), last.size()) << run.output;
    EXPECT_EQ(run.output.substr(run.output.size() - last.size()), last) << run.output;
    EXPECT_EQ(run.output.find("mainData"), std::string::npos) << run.output;
}

int s_FramesUntilQuit = -1;
// Starting from 3, the calls count to 2, 1 and 0, and the third sets the quit flag. At 0 or -1
// nothing happens, so the flag is set once.
void QuitWhenCountedDown()
{
    if (s_FramesUntilQuit > 0 && --s_FramesUntilQuit == 0)
        GetInputManager().SetShouldQuit(true);
}

// The whole host in this process, on a bundle whose mainData holds the five managers the engine
// preloads (GraphicsSettings among them, registered by the host's own class list).
class PlayerHostRunTest : public ::testing::Test
{
protected:
    // The object model runs just while the bundle is written and is stopped before the test starts
    // the host, which lives in this same process.
    void SetUp() override
    {
        objectmodeltest::StartObjectModel();
        ResetComponentRequirementTable();
        bundletest::WriteTestBundle(folder / "Bundle/Data", &RegisterCameraClasses);
        ASSERT_TRUE(WriteScriptingMetadataToFolder(folder / "Bundle/Data/Managed"));
        objectmodeltest::StopObjectModel();
        options.bundle = folder / "Bundle";
        options.preferencesFolder = folder.Path();
    }
    void TearDown() override
    {
        // The slot is shared by the whole process; a callback left in it would run in the next
        // test's frames.
        GetPlayerLoopCallbacks().slots[kAfterTimeUpdate] = nullptr;
        s_FramesUntilQuit = -1;
        // The shutdown leaves the player paused; the next run in this process starts running.
        GetPlayerState().pauseState = 0;
    }

    TemporaryFolder folder;
    PlayerHostOptions options;
};

TEST_F(PlayerHostRunTest, BundleRunsItsFramesAndExitsCleanly)
{
    options.frames = 5;
    // The counter is not assumed to start at zero, so the five frames are checked as a difference.
    uint32_t frameCounter = GetPlayerFrameCounter();
    PlayerHostReport report;
    ScopedLogCapture log;
    EXPECT_EQ(RunPlayerHost(options, &report), 0) << log.All();
    EXPECT_EQ(report.framesRun, 5);
    EXPECT_EQ(report.framesPresented, 5);
    EXPECT_FALSE(report.quitRequested);
    EXPECT_EQ(GetPlayerFrameCounter(), frameCounter + 5);
    EXPECT_NE(log.All().find("Initialize engine version: 4.7.2f1 (3c19e40b85d2)\n"), std::string::npos);
}

// The callback is a plain function pointer and can carry no state, so its results go into these
// variables.
bool s_ScriptingClassesRegistered = false;
bool s_GraphicsSettingsLoaded = false;
// Has to look while a frame is running, when the host's classes and managers are in place; the
// test reads the results after the host has returned.
void RecordHostClasses()
{
    s_ScriptingClassesRegistered =
        Object::IsClassRegistered(ClassID::TextAsset) && Object::IsClassRegistered(ClassID::ScriptAsset);
    GraphicsSettings* settings = GetGraphicsSettingsPtr();
    s_GraphicsSettingsLoaded = settings != nullptr && settings->GetClassID() == ClassID::GraphicsSettings &&
                               settings->IsPersistent();
}

// The scripting bridge's classes are registered, and the rendering pipeline's GraphicsSettings is
// preloaded from mainData.
TEST_F(PlayerHostRunTest, TheHostsClassListsTakePartInTheRun)
{
    options.frames = 1;
    // Both start as false, so a callback that is never called fails the test.
    s_ScriptingClassesRegistered = false;
    s_GraphicsSettingsLoaded = false;
    GetPlayerLoopCallbacks().slots[kAfterTimeUpdate] = &RecordHostClasses;
    ScopedLogCapture log;
    EXPECT_EQ(RunPlayerHost(options, nullptr), 0) << log.All();
    EXPECT_TRUE(s_ScriptingClassesRegistered);
    EXPECT_TRUE(s_GraphicsSettingsLoaded);
    EXPECT_EQ(log.All().find("not preload global game manager"), std::string::npos) << log.All();
}

TEST_F(PlayerHostRunTest, AFrameThatSetsTheQuitFlagEndsTheRun)
{
    options.frames = 10;
    // Of the 10 frames allowed, 3 run. The frame that sets the flag is still finished, counted and
    // presented.
    s_FramesUntilQuit = 3;
    GetPlayerLoopCallbacks().slots[kAfterTimeUpdate] = &QuitWhenCountedDown;
    PlayerHostReport report;
    ScopedLogCapture log;
    EXPECT_EQ(RunPlayerHost(options, &report), 0) << log.All();
    EXPECT_EQ(report.framesRun, 3);
    EXPECT_EQ(report.framesPresented, 3);
    EXPECT_TRUE(report.quitRequested);
}

void RegisterHostTestClassesWithScripting()
{
    RegisterCameraClasses();
    RegisterScriptingClasses();
}

// Adds one more object to the bundle's file. It takes the next free path ID and moves the counter
// on, so the IDs stay unique, and it hands the object back through made. Creation goes by class
// ID, so the scripting classes have to be registered before this is called.
void AddScriptManager(SerializedFileWriter& writer, int& nextPathID, std::vector<Object*>& made)
{
    auto* manager = static_cast<ScriptManager*>(
        Object::CreateByClassID(ClassID::ScriptManager, 0, kMemBaseObject, kCreateObjectDefault));
    manager->SetAssemblyNames({"KavraEngine.dll", "Game.dll"});
    writer.AddObject(nextPathID++, *manager);
    made.push_back(manager);
}

// A copy of the names, since the manager belongs to the run and the comparison is made after it.
std::vector<EngineString> s_AssemblyNamesInSlotFive;
void RecordScriptManager()
{
    ScriptManager* manager = GetScriptManagerPtr();
    s_AssemblyNamesInSlotFive =
        manager != nullptr ? manager->GetAssemblyNames() : std::vector<EngineString>{};
}

// Does not use the run fixture, because its bundle needs the extra manager and a wider class
// registration. It therefore writes its own bundle and resets the slot and the pause state itself.
TEST(PlayerHostScriptManager, TheBundlesScriptManagerIsLoadedIntoSlotFive)
{
    TemporaryFolder folder;
    objectmodeltest::StartObjectModel();
    ResetComponentRequirementTable();
    bundletest::BundleContents contents;
    contents.addObjects = &AddScriptManager;
    bundletest::WriteTestBundle(folder / "Bundle/Data", &RegisterHostTestClassesWithScripting, contents);
    ASSERT_TRUE(WriteScriptingMetadataToFolder(folder / "Bundle/Data/Managed"));
    objectmodeltest::StopObjectModel();

    PlayerHostOptions options;
    options.bundle = folder / "Bundle";
    options.preferencesFolder = folder.Path();
    options.frames = 1;
    // Emptied first, so that names found after the run can only come from the callback.
    s_AssemblyNamesInSlotFive.clear();
    GetPlayerLoopCallbacks().slots[kAfterTimeUpdate] = &RecordScriptManager;
    ScopedLogCapture log;
    EXPECT_EQ(RunPlayerHost(options, nullptr), 0) << log.All();
    GetPlayerLoopCallbacks().slots[kAfterTimeUpdate] = nullptr;
    GetPlayerState().pauseState = 0;
    EXPECT_EQ(s_AssemblyNamesInSlotFive, (std::vector<EngineString>{"KavraEngine.dll", "Game.dll"}));
    EXPECT_EQ(log.All().find("creating from code 116"), std::string::npos) << log.All();
}
} // namespace
