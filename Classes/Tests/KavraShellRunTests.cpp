/*
 * Drives the whole application shell from a command line and checks exit status, standard output,
 * log, frame numbers and the engine state left behind. Run returns once the shell has ended, so
 * whatever holds just during a run is read in FrameHook, which is set beforehand and receives the
 * frame number, counted from 1 with the game UI's start frames included. Event scripts of "@turn
 * event" lines supply resigns, quits, notifications and URLs between frames. The random generator,
 * target frame rate, device factory and overlay slot are shared by the process, so tests reseed
 * them or put them back.
 */
#include <gtest/gtest.h>
#include <png.h>

#include "Runtime/Foundation/Math/ColorRGBAf.h"
#include "Runtime/GfxDevice/GfxDevice.h"

#include "Classes/KavraRendering.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include <cstdio>
#include <filesystem>
#include <map>

#include "Classes/KavraAppController.h"
#include "Classes/Tests/ShellTestSupport.h"
#include "Platform/Host/NotificationCenter.h"
#include "Platform/VideoShare/VideoShare.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/Foundation/Platform/PlayerPrefs.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/PlayerLoop/PlayerLoop.h"
#include "Runtime/Player/PlayerLoop/PlayerLoopCallbacks.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/iOS/DeviceIdentity.h"
#include "Runtime/Scripting/RegisterScriptingClasses.h"
#include "Runtime/Scripting/ScriptRandom.h"
#include "Runtime/Scripting/ScriptManager.h"
#include "Runtime/iOS/KavraEngineInterface.h"
#include "Runtime/iOS/PlatformUtilities.h"

namespace
{
using shelltest::FrameHook;
using shelltest::FrameNumber;
using shelltest::ShellRunTest;

// These texts are compared with the run's whole standard output, line end included, so a missing,
// repeated or reordered line fails a test.
const char kLaunchLine[] = "-> applicationDidFinishLaunching()\n";
const char kActiveLine[] = "-> applicationDidBecomeActive()\n";
const char kTerminateLine[] = "-> applicationWillTerminate()\n";
// Frames the start runs before the display link exists: showGameUI's immediate frame and its repaint.
constexpr int kStartFrames = 2;

TEST_F(ShellRunTest, FramesRunThenTheApplicationTerminatesWithStatusZero)
{
    // The counter belongs to the process and is not assumed to be zero here, so the test compares
    // the growth over this run: 5 + 2 = 7 frames.
    uint32_t frameCounter = GetPlayerFrameCounter();
    shelltest::RunResult run = Run({"--frames", "5"});
    EXPECT_EQ(run.status, 0) << run.log;
    // Equality of the whole text fixes the empty first line and the order launch, activate,
    // terminate, and rules out further output.
    EXPECT_EQ(run.stdoutText, std::string("\n") + kLaunchLine + kActiveLine + kTerminateLine);
    // Five link frames and the two of the game UI's start (one without its present, one presented).
    EXPECT_EQ(GetPlayerFrameCounter(), frameCounter + 5 + kStartFrames);
    EXPECT_NE(run.log.find("Initialize engine version: 4.7.2f1 (3c19e40b85d2)\n"), std::string::npos)
        << run.log;
    // The engine was shut down by the termination.
    EXPECT_EQ(GetPlayerSettingsPtr(), nullptr);
}

TEST_F(ShellRunTest, TheVirtualClockAddsOneSixtiethPerTurnAndTheLinkRunsAtThirtyFrames)
{
    // Times are collected inside the frames because the clock belongs to the running engine; the
    // comparisons wait until Run has returned.
    std::vector<double> times;
    FrameHook() = [&](int frame)
    {
        // Frames 1 and 2 come from the start and not from the display link. Leaving them out gives
        // samples for frames 3, 4 and 5, the three that --frames 3 asks for.
        if (frame > kStartFrames)
            times.push_back(GetTimeSinceStartup());
    };
    ASSERT_EQ(Run({"--frames", "3"}).status, 0);
    ASSERT_EQ(times.size(), 3u);
    // The target frame rate starts at -1: 30 frames per second, a frame every second turn.
    // Nanoseconds of the clock are whole: turn * 1e9 / 60 rounded down.
    EXPECT_NEAR(times[1] - times[0], 2.0 / 60.0, 1e-9);
    // The tolerance covers the rounding to whole nanoseconds. Turns 2, 4 and 6 are 33333333,
    // 66666666 and 100000000 ns, so the steps are 33333333 and 33333334 against an exact
    // 33333333.33, each off by less than one nanosecond.
    EXPECT_NEAR(times[2] - times[1], 2.0 / 60.0, 1e-9);
    // The sum over both steps shows that rounding does not build up from frame to frame.
    EXPECT_NEAR(times[2] - times[0], 4.0 / 60.0, 1e-9);
}

// The script random generator as the first frame of a run with the arguments finds it, the generator
// holding the state of seed 123456789 before the run.
ScriptRandomState
ScriptRandomStateInTheFirstFrame(const std::function<shelltest::RunResult(std::vector<std::string>)>& run,
                                 std::vector<std::string> arguments)
{
    // A known state is put in first, so a run that leaves the generator alone can be told from one
    // that seeds it.
    ScriptRandomSeed(123456789u);
    ScriptRandomState seen{};
    bool first = true;
    // Just the first call records the state, since later frames may already have drawn numbers
    // from the generator.
    FrameHook() = [&](int)
    {
        if (first)
            seen = ScriptRandomGetState();
        first = false;
    };
    // The frame limit is appended to the caller's options, so a caller passes just the options
    // under test.
    arguments.insert(arguments.end(), {"--frames", "1"});
    EXPECT_EQ(run(arguments).status, 0);
    // Had no frame run, the returned state would be the zeroed one and say nothing about seeding;
    // a cleared flag proves that the hook was called.
    EXPECT_FALSE(first);
    return seen;
}

// Reseeds the shared generator and returns a copy of its state. In the comparisons below this call
// and the run may be evaluated in either order: each seeds the generator itself before reading it,
// and each returns its state by value.
ScriptRandomState StateOfSeed(uint32_t seed)
{
    ScriptRandomSeed(seed);
    return ScriptRandomGetState();
}

// Two generators continue with the same numbers when their four state words agree, so this
// compares the state itself and draws nothing.
bool SameRandomState(const ScriptRandomState& a, const ScriptRandomState& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// On the virtual clock --seed seeds the script random generator, 0 without it; the real clock leaves the
// load-time seed from the system's time alone.
TEST_F(ShellRunTest, TheVirtualClockSeedsTheScriptRandomGeneratorWithTheSeedOption)
{
    // Run is a member of the fixture. The lambda binds it to this test's object so that the free
    // helper can call it.
    const auto run = [this](std::vector<std::string> arguments) { return Run(arguments); };
    EXPECT_TRUE(SameRandomState(ScriptRandomStateInTheFirstFrame(run, {"--seed", "7"}), StateOfSeed(7u)));
}

// With no option the expected state is that of seed 0 and not of 123456789, which shows that the
// virtual clock seeds the generator even when no seed is given.
TEST_F(ShellRunTest, TheVirtualClockSeedsTheScriptRandomGeneratorWithZeroByDefault)
{
    const auto run = [this](std::vector<std::string> arguments) { return Run(arguments); };
    EXPECT_TRUE(SameRandomState(ScriptRandomStateInTheFirstFrame(run, {}), StateOfSeed(0u)));
}

// The gameplay-video kit answers as the option says from the first frame; without it, supported and ready.
TEST_F(ShellRunTest, TheVideoShareOptionSwitchesTheRecordingKit)
{
    // Each case runs in a child, which prints four flags as text; the test finds them in the
    // child's output. The first case, without the option, must give the same line as "available".
    const struct
    {
        std::vector<std::string> arguments;
        const char* seen; // initialised, supported, ready, a recording started
    } cases[] = {
        {{}, "kit 1 1 1 1"},
        {{"--video-share", "unsupported"}, "kit 1 0 0 0"},
        {{"--video-share", "not-ready"}, "kit 1 1 0 0"},
        {{"--video-share", "available"}, "kit 1 1 1 1"},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> arguments = c.arguments;
        // Two frames leave room for the hook, which acts in frame 1 and ignores the rest.
        arguments.insert(arguments.end(), {"--frames", "2"});
        const shelltest::RunResult run = RunInChild(
            arguments,
            [](int frame)
            {
                if (frame != 1)
                    return;
                // The three answers are read before StartRecording, so they describe the kit as
                // the option set it up and not as changed by a recording.
                const bool initialised = videoshare::IsInitialized();
                const bool supported = videoshare::IsRecordingSupported();
                const bool ready = videoshare::IsReadyForRecording();
                videoshare::StartRecording();
                // Recording is asked for between start and stop, whatever the earlier answers
                // were. In the "unsupported" and "not-ready" cases the last digit stays 0, so a
                // start there must have no effect.
                const bool recording = videoshare::IsRecording();
                videoshare::StopRecording();
                std::printf("kit %d %d %d %d\n", int(initialised), int(supported), int(ready), int(recording));
            },
            [] { return std::string("after ") + (videoshare::IsInitialized() ? "initialised" : "shut down") + "\n"; });
        // The option's value labels a failure. The case without arguments has no second element to
        // read, so it gets a name of its own.
        const std::string name = c.arguments.empty() ? "(none)" : c.arguments[1];
        ASSERT_EQ(run.status, 0) << name << run.log;
        // The line end is part of the search text, so a longer line that merely begins with the
        // expected digits does not match.
        EXPECT_NE(run.stdoutText.find(std::string(c.seen) + "\n"), std::string::npos) << name << ": " << run.stdoutText;
        EXPECT_NE(run.stdoutText.find("after shut down\n"), std::string::npos) << name;
    }
}

// The seed 123456789 set by the helper is still found in the first frame although --seed 7 is
// given: on the real clock the option is accepted and leaves the generator as it was.
TEST_F(ShellRunTest, TheRealClockKeepsTheLoadTimeSeedWhateverTheSeedOption)
{
    const auto run = [this](std::vector<std::string> arguments) { return Run(arguments); };
    EXPECT_TRUE(SameRandomState(ScriptRandomStateInTheFirstFrame(run, {"--clock", "real", "--seed", "7"}),
                                StateOfSeed(123456789u)));
}

TEST_F(ShellRunTest, AQuitInsideAFrameUnwindsAndShutsDownWithoutTheTerminateLine)
{
    // Frame 3 is the first one driven by the display link, as the start has used frames 1 and 2.
    // The flag is raised while that frame is still running.
    FrameHook() = [](int frame)
    {
        if (frame == 3)
            GetInputManager().SetShouldQuit(true);
    };
    // Ten frames are more than the run reaches, so the quit and not the frame limit ends it.
    shelltest::RunResult run = Run({"--frames", "10"});
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(FrameNumber(), 3);
    // A quit ends the run with status 0 but takes another path than a termination: the terminate
    // line must be absent, although the engine is shut down all the same.
    EXPECT_EQ(run.stdoutText, std::string("\n") + kLaunchLine + kActiveLine);
    EXPECT_TRUE(KavraQuitWasRequested());
    EXPECT_EQ(GetPlayerSettingsPtr(), nullptr);
}

TEST_F(ShellRunTest, TheScriptsQuitCommandEndsTheRunAfterTheNextFrame)
{
    // A script line starting with # is a comment, and "@7 quit" raises the quit flag in turn 7,
    // outside a frame.
    shelltest::WriteFile(folder / "quit.txt", "# quit between frames\n@7 quit\n");
    // The limit of 100 ticks lies far beyond turn 7 and ends the run just when the quit fails to
    // do so.
    shelltest::RunResult run = Run({"--script", folder / "quit.txt", "--ticks", "100"});
    EXPECT_EQ(run.status, 0) << run.log;
    // The link fires at turns 1, 3, 5 and 7; the flag set by the event of turn 7 ends the run after that
    // turn's frame.
    EXPECT_EQ(FrameNumber(), 4 + kStartFrames);
    EXPECT_EQ(run.stdoutText.find(kTerminateLine), std::string::npos);
}

TEST_F(ShellRunTest, ResignPausesRunsOneLastFrameAndSyncsPreferencesActivateResumes)
{
    std::vector<int> pauseByFrame;
    FrameHook() = [&](int frame)
    {
        // The pause state is stored per frame, so the list shows both which frames ran and what
        // each saw. A skipped frame leaves no entry.
        pauseByFrame.push_back(GetPlayerPause());
        // A value is set early so that there is something to write when the resign syncs the
        // preferences.
        if (frame == 1)
            PlayerPrefs::SetInt("written", 7);
    };
    shelltest::WriteFile(folder / "script.txt", "@5 resign\n@9 activate\n");
    // Thirteen ticks reach past the frames of turns 10 and 12, the two that prove the activation
    // resumed the loop.
    shelltest::RunResult run = Run({"--script", folder / "script.txt", "--ticks", "13"});
    EXPECT_EQ(run.status, 0) << run.log;
    // The link ticks at turns 1, 3, 5, ... and each frame block runs in the turn after. Frames at turns 2
    // and 4; the resign's last frame at turn 5 sees the pause, and the blocks of turns 6 and 8 skip their
    // frames; after the activation frames at turns 10 and 12. The start's two come first.
    EXPECT_EQ(pauseByFrame, (std::vector<int>{0, 0, 0, 0, 2, 0, 0}));
    // The active line appears twice, once for the launch and once for the script's activation,
    // with the resign line between them.
    EXPECT_EQ(run.stdoutText, std::string("\n") + kLaunchLine + kActiveLine +
                                  "-> applicationWillResignActive()\n" + kActiveLine + kTerminateLine);
    // The pause wrote the preferences.
    EXPECT_FALSE(shelltest::ReadFile(folder / "preferences.bin").empty());
}

TEST_F(ShellRunTest, APauseSetByAPlugInSurvivesAnActivationWithoutAResign)
{
    // The pause is set in frame 2, the last of the start's frames, so the display link would have
    // to run frame 3 next.
    FrameHook() = [](int frame)
    {
        if (frame == 2)
            KavraAppController::Current()->setPaused(true);
    };
    shelltest::WriteFile(folder / "script.txt", "@6 activate\n");
    // The run is bounded by ticks because the paused loop is expected to produce no further
    // frames.
    shelltest::RunResult run = Run({"--script", folder / "script.txt", "--ticks", "20"});
    EXPECT_EQ(run.status, 0) << run.log;
    // The activation at turn 6 has no resign before it and must not lift the pause; a frame number
    // above 2 would mean that it did.
    EXPECT_EQ(FrameNumber(), 2);
}

TEST_F(ShellRunTest, BackgroundForegroundAndMemoryWarningPrintTheirLinesOnly)
{
    int changes = 0;
    KavraAppDelegateListener listener;
    // Both callbacks count into one number. A significant time change prints no line of its own,
    // so its callback is what shows that the event arrived.
    listener.applicationDidReceiveMemoryWarning = [&](const Notification&) { ++changes; };
    listener.applicationSignificantTimeChange = [&](const Notification&) { ++changes; };
    // The listener is registered before Run, so it is in place when the script's events of turn 3
    // are delivered.
    KavraRegisterAppDelegateListener(&listener);
    // Events of the same turn are handled in the order written, which puts the resign line before
    // the background line and the foreground line before the second active line.
    shelltest::WriteFile(folder / "script.txt", "@2 resign\n@2 background\n@3 memory-warning\n"
                                                "@3 significant-time-change\n@4 foreground\n@4 activate\n");
    shelltest::RunResult run = Run({"--script", folder / "script.txt", "--ticks", "6"});
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(run.stdoutText, std::string("\n") + kLaunchLine + kActiveLine +
                                  "-> applicationWillResignActive()\n" +
                                  "-> applicationDidEnterBackground()\n" +
                                  "WARNING -> applicationDidReceiveMemoryWarning()\n" +
                                  "-> applicationWillEnterForeground()\n" + kActiveLine + kTerminateLine);
    // One call for the memory warning and one for the time change.
    EXPECT_EQ(changes, 2);
}

TEST_F(ShellRunTest, TerminateWhilePausedShutsTheEngineDown)
{
    // The activation stands in the same turn as the termination but after it. It must print no
    // second active line, which the comparison of the whole output checks.
    shelltest::WriteFile(folder / "script.txt", "@3 resign\n@4 terminate\n@4 activate\n");
    // No tick or frame limit is given: the script's terminate event is what ends this run, even
    // though the engine is paused by then.
    shelltest::RunResult run = Run({"--script", folder / "script.txt"});
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(run.stdoutText, std::string("\n") + kLaunchLine + kActiveLine +
                                  "-> applicationWillResignActive()\n" + kTerminateLine);
    EXPECT_EQ(GetPlayerSettingsPtr(), nullptr);
}

TEST_F(ShellRunTest, ASecondTerminateShutsDownOnlyOnce)
{
    int terminations = 0;
    KavraLifecycleListener listener;
    listener.willTerminate = [&](const Notification&)
    {
        // The listener calls WillTerminate from inside the first termination. The count keeps it
        // from calling again should it be notified a second time, which would otherwise recurse
        // without end.
        if (++terminations == 1)
            KavraAppController::Current()->WillTerminate();
    };
    KavraRegisterLifecycleListener(&listener);
    shelltest::RunResult run = Run({"--frames", "1"});
    EXPECT_EQ(run.status, 0) << run.log;
    // The nested call prints the terminate line again, hence two of them in the output, but the
    // listener is notified once.
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(run.stdoutText,
              std::string("\n") + kLaunchLine + kActiveLine + kTerminateLine + kTerminateLine);
}

TEST_F(ShellRunTest, WithoutMainDataTheEnginesLineComesFirstAndNoActivationFollows)
{
    // A test that names its own --bundle passes false as Run's second argument. The folder named
    // here is not created by the test.
    shelltest::RunResult run = Run({"--bundle", folder / "Empty", "--frames", "3"}, false);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.log.find("   Vantor intialization failed\n"), std::string::npos) << run.log;
    // The launch line is printed before the start fails; the active line must be missing because
    // no activation follows a failed start.
    EXPECT_EQ(run.stdoutText, std::string("\n") + kLaunchLine);
}

TEST_F(ShellRunTest, WithoutMainDataButWithRuntimeMetadataTheEngineLineIsPrinted)
{
    // With the metadata in Data/Managed the start gets further than in the test above and fails at
    // the absent mainData file, so the log holds a different message.
    ASSERT_TRUE(WriteScriptingMetadataToFolder(folder / "NoMain/Data/Managed"));
    shelltest::RunResult run = Run({"--bundle", folder / "NoMain", "--frames", "3"}, false);
    EXPECT_EQ(run.status, 1);
    // The two lines are searched as one text, so they must stand directly after each other in the
    // log.
    EXPECT_NE(run.log.find("No mainData file was found, quitting player!\n   engine intialization failed\n"),
              std::string::npos)
        << run.log;
    EXPECT_EQ(run.stdoutText.find(kActiveLine), std::string::npos);
}

TEST_F(ShellRunTest, ADeviceThatCannotBeMadeFailsTheStartWithStatusOne)
{
    // The OpenGL ES 3.0 device's factory answers null.
    SetGfxDeviceFactoryForTests(11, [] { return static_cast<GfxDevice*>(nullptr); });
    // --api gles3 asks for the device whose factory was just replaced, so the start has to deal
    // with the null answer.
    shelltest::RunResult run = Run({"--api", "gles3", "--frames", "3"});
    // The factory set for tests is shared by the process. It is taken out directly after the run
    // so that later tests can make their device.
    SetGfxDeviceFactoryForTests(11, nullptr);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.log.find("   gfx device intialization failed\n"), std::string::npos) << run.log;
    // The failure comes before the start's own two frames, so the hook's frame number is still 0.
    EXPECT_EQ(FrameNumber(), 0);
}

TEST_F(ShellRunTest, WithoutAGPUTheNullDeviceRuns)
{
    shelltest::RunResult run = Run({"--api", "none", "--frames", "3"});
    EXPECT_EQ(run.status, 0) << run.log;
    // KavraFramesRun counts the frames asked for with --frames and leaves out the two of the
    // start, unlike the frame counter compared in the first test.
    EXPECT_EQ(KavraFramesRun(), 3);
    EXPECT_EQ(KavraGetRendererCode(), 0);
}

TEST_F(ShellRunTest, LaunchNotificationsAreQueuedLocalFirstBeforeTheEngineStarts)
{
    std::vector<std::string> seen;
    FrameHook() = [&](int frame)
    {
        // The record is looked up by index and may be null, so the expression below tests it
        // before reading alertBody.
        const RemoteNotificationRecord* remote = GetPendingRemoteNotification(0);
        if (frame == 1)
            seen = {GetPendingLocalNotification(0),
                    remote != nullptr ? "remote " + remote->alertBody : "none"};
    };
    shelltest::WriteFile(folder / "script.txt",
                         "@launch remote-notification {\"aps\":{\"alert\":\"ho\"}}\n@launch "
                         "local-notification {\"alertBody\":\"hi\"}\n");
    // The script names the remote notification first. By frame 1 both are pending, each at index 0
    // of its own queue, the local one as its whole JSON text and the remote one reduced to the
    // alert text "ho".
    ASSERT_EQ(Run({"--script", folder / "script.txt", "--frames", "1"}).status, 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"{\"alertBody\":\"hi\"}", "remote ho"}));
}

TEST_F(ShellRunTest, OpenURLPostsOnlyTheGivenParts)
{
    std::vector<std::map<std::string, std::string>> posted;
    KavraAppDelegateListener listener;
    // userInfo is an untyped pointer, so the cast has to name the very map type that the poster
    // puts there. The map is copied during the callback, so the comparison does not depend on its
    // lifetime.
    listener.onOpenURL = [&](const Notification& notification)
    { posted.push_back(*static_cast<const std::map<std::string, std::string>*>(notification.userInfo)); };
    KavraRegisterAppDelegateListener(&listener);
    shelltest::WriteFile(folder / "script.txt",
                         "@1 open-url kavra://race\n"
                         "@2 open-url kavra://garage source=com.example.app annotation=a b\n");
    ASSERT_EQ(Run({"--script", folder / "script.txt", "--ticks", "3"}).status, 0);
    ASSERT_EQ(posted.size(), 2u);
    // Parts that the script line leaves out are absent as keys, not present with an empty value.
    EXPECT_EQ(posted[0], (std::map<std::string, std::string>{{"url", "kavra://race"}}));
    // The script's "source" arrives under the key sourceApplication, and the annotation keeps its
    // space: "a b" is one value.
    EXPECT_EQ(posted[1], (std::map<std::string, std::string>{{"url", "kavra://garage"},
                                                             {"sourceApplication", "com.example.app"},
                                                             {"annotation", "a b"}}));
}

TEST_F(ShellRunTest, ConsoleStaysOnItsCallbackWhenStdoutIsAFile)
{
    ConsolePrintCallback seen = nullptr;
    // The callback is read during a frame, because the test is about what is installed while the
    // shell runs.
    FrameHook() = [&](int) { seen = GetConsolePrintCallback(); };
    ASSERT_EQ(Run({"--frames", "1"}).status, 0);
    // Standard output is the fixture's file: the test's recording callback stays installed (the pipe
    // case is the program's test).
    EXPECT_NE(seen, &KavraLogToSystemConsole);
    EXPECT_NE(seen, nullptr);
}

TEST_F(ShellRunTest, HomeHoldsTheUserFoldersAndConfigurationPointsAtDocuments)
{
    std::string documents;
    FrameHook() = [&](int) { documents = GetSearchPathDirectory(9).c_str(); };
    ASSERT_EQ(Run({"--frames", "1"}).status, 0);
    EXPECT_EQ(documents, folder / "Home/Documents");
    // The variable is read after the run has ended: the shell leaves it set in the environment.
    EXPECT_STREQ(std::getenv("XDG_CONFIG_HOME"), (folder / "Home/Documents").c_str());
    for (const char* sub : {"Documents", "Library", "Library/Caches", "tmp"})
        EXPECT_TRUE(IsDirectoryCreated((folder / "Home/" + sub).c_str())) << sub;
}
TEST_F(ShellRunTest, ARelativePreferencesFolderIsTheSameFileAsItsAbsoluteForm)
{
    const std::string absolute = folder / "Seeded/preferences.bin";
    ASSERT_TRUE(std::filesystem::create_directories(folder / "Seeded"));
    // "Other" has to exist for the third form, since resolving "Other/../Seeded" passes through
    // that folder.
    std::filesystem::create_directories(folder / "Other");
    PlayerPrefs::SetStorePath(absolute.c_str());
    PlayerPrefs::SetInt("seeded", 1);
    // The value has to be on disk before the store path changes, because the child reads it from
    // the file.
    PlayerPrefs::Sync();
    PlayerPrefs::SetStorePath("");

    // Forms of the same folder, taken against the working directory (not the bundle's data folder).
    const char* const forms[] = {"Seeded", "./Seeded/", "Other/../Seeded"};
    for (int i = 0; i < int(std::size(forms)); ++i)
    {
        const std::string workingDirectory = folder.Path();
        // The last argument is a callback that makes the fixture's folder the working directory,
        // which the relative forms are taken against. It runs through RunInChild because the
        // working directory belongs to the whole process.
        const shelltest::RunResult run = RunInChild(
            {"--preferences", forms[i], "--frames", "2"},
            [i](int frame)
            {
                if (frame != 1)
                    return;
                std::printf("seen %d\nstore %s\n", PlayerPrefs::GetInt("seeded", 0),
                            PlayerPrefs::GetStorePath().c_str());
                // Each form writes its own value, 10, 11 or 12, so a value left by the previous
                // form cannot pass for this one's.
                PlayerPrefs::SetInt("written", 10 + i);
            },
            nullptr, [&](std::vector<std::string>&) { std::filesystem::current_path(workingDirectory); });
        ASSERT_EQ(run.status, 0) << forms[i] << run.log;
        EXPECT_NE(run.stdoutText.find("seen 1\n"), std::string::npos) << forms[i] << ": " << run.stdoutText;
        const size_t store = run.stdoutText.find("store ");
        ASSERT_NE(store, std::string::npos) << forms[i];
        // Cuts out the text after "store " up to the line's end. With "store " at 7 and the line
        // end at 15, two characters from position 13 are taken: 15 - 7 - 6 = 2.
        const std::string storePath =
            run.stdoutText.substr(store + 6, run.stdoutText.find('\n', store) - store - 6);
        // Both paths are brought to canonical form first, so dots, a trailing slash or links in
        // the spelling do not matter, just the file they lead to.
        EXPECT_EQ(std::filesystem::weakly_canonical(storePath), std::filesystem::weakly_canonical(absolute))
            << forms[i] << ": " << storePath;
        // The run's terminate saved into the same file.
        PlayerPrefs::SetStorePath(absolute.c_str());
        EXPECT_EQ(PlayerPrefs::GetInt("written", 0), 10 + i) << forms[i];
        PlayerPrefs::SetStorePath("");
    }
    // A folder here would mean that the relative path had been taken against the bundle's data
    // folder.
    EXPECT_FALSE(std::filesystem::exists(folder / "Bundle/Data/Seeded"));
}

// Adds the scripting classes to the camera classes, as the bundle written below also holds a
// ScriptManager. It is handed to WriteTestBundle as a plain function pointer.
void RegisterHostTestClassesWithScripting()
{
    RegisterCameraClasses();
    RegisterScriptingClasses();
}

// Called back while the bundle is being written. It takes the next path ID and advances it, so
// that the following object gets another one, and leaves the new manager in made, where the caller
// finds it.
void AddScriptManager(SerializedFileWriter& writer, int& nextPathID, std::vector<Object*>& made)
{
    // The cast relies on the class ID: the object is created as a ScriptManager, so its static
    // type may be narrowed to that.
    auto* manager = static_cast<ScriptManager*>(
        Object::CreateByClassID(ClassID::ScriptManager, 0, kMemBaseObject, kCreateObjectDefault));
    manager->SetAssemblyNames({"KavraEngine.dll", "Game.dll"});
    writer.AddObject(nextPathID++, *manager);
    made.push_back(manager);
}

TEST_F(ShellRunTest, TheBundlesScriptManagerIsLoadedIntoSlotFive)
{
    objectmodeltest::StartObjectModel();
    ResetComponentRequirementTable();
    bundletest::BundleContents contents;
    contents.addObjects = &AddScriptManager;
    bundletest::WriteTestBundle(folder / "ScriptBundle/Data", &RegisterHostTestClassesWithScripting,
                                contents);
    ASSERT_TRUE(WriteScriptingMetadataToFolder(folder / "ScriptBundle/Data/Managed"));
    // The object model was needed just to write the bundle. It is stopped before Run, which starts
    // the engine with an object model of its own.
    objectmodeltest::StopObjectModel();

    std::vector<EngineString> assemblyNames;
    FrameHook() = [&](int)
    {
        ScriptManager* manager = GetScriptManagerPtr();
        // The names are copied while the engine runs. A missing manager gives an empty list, which
        // fails the comparison after the run.
        assemblyNames = manager != nullptr ? manager->GetAssemblyNames() : std::vector<EngineString>{};
    };
    shelltest::RunResult run = Run({"--bundle", folder / "ScriptBundle", "--frames", "1"}, false);
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(assemblyNames, (std::vector<EngineString>{"KavraEngine.dll", "Game.dll"}));
    // The names could not come from a manager created in code, and the log must not report that
    // one was created instead of loaded.
    EXPECT_EQ(run.log.find("creating from code 116"), std::string::npos) << run.log;
}
TEST_F(ShellRunTest, TheSettingsTheShellReadsComeFromTheRunningEngine)
{
    // The first values differ from the expected results, with metal allowed and gles3 refused, so
    // a hook that never ran cannot pass.
    struct Seen
    {
        int msaa = -1;
        bool metalAllowed = true;
        bool gles3Allowed = false;
        int frameRate = -1;
        int width = 0, height = 0;
    } seen;
    FrameHook() = [&](int frame)
    {
        if (frame != 1)
            return;
        // Each setting is changed in the engine and read back through the shell's function at
        // once, inside the frame, because the engine is gone after Run. The 8 samples asked for
        // come back as 4.
        GetQualitySettings().SetAntiAliasing(8);
        seen.msaa = KavraGetMSAASampleCount(0);
        // With target 3 the shell must refuse API 4 and allow API 3.
        GetPlayerSettings().m_TargetIOSGraphics = 3;
        seen.metalAllowed = KavraIsGraphicsAPIAllowed(4);
        seen.gles3Allowed = KavraIsGraphicsAPIAllowed(3);
        // A target of 120 is answered with 60, the upper bound of what the shell is told.
        SetTargetFrameRate(120);
        seen.frameRate = KavraGetTargetFrameRate();
        GetPlayerSettings().m_TargetResolution = 3;
        KavraGetDefaultRenderingSize(&seen.width, &seen.height);
    };
    ASSERT_EQ(Run({"--device", "iphone6plus", "--frames", "1"}).status, 0);
    EXPECT_EQ(seen.msaa, 4);
    EXPECT_FALSE(seen.metalAllowed);
    EXPECT_TRUE(seen.gles3Allowed);
    EXPECT_EQ(seen.frameRate, 60);
    // 1242 x 2208 pixels at 0.75.
    EXPECT_EQ(seen.width, 931);
    // The height divides evenly, 2208 * 0.75 = 1656, while the width of 931.5 is cut to 931.
    EXPECT_EQ(seen.height, 1656);
}

TEST_F(ShellRunTest, TheRunningEngineHasTheGraphicsDeviceSeamsInstalled)
{
    // The two API fields start at different values, -1 and -2, so they cannot compare equal unless
    // the hook has filled them.
    struct Seen
    {
        bool shell = false;
        int api = -1;
        int shellApi = -2;
        bool plugins = false;
        int renderer = 0;
    } seen;
    FrameHook() = [&](int frame)
    {
        if (frame != 1)
            return;
        IGfxShellServices* shell = GetGfxShellServices();
        seen.shell = shell == &GetShellGfxServices();
        seen.api = shell != nullptr ? shell->GetSelectedRenderingAPI() : -1;
        seen.shellApi = KavraGetRenderingAPI();
        seen.plugins = GetGfxPluginEventServices() == &GetPlayerPluginEventServices();
        // The device is asked for its renderer after checking that there is one; 0 means that none
        // was present.
        seen.renderer = IsGfxDevicePresent() ? GetGfxDevice().GetRenderer() : 0;
    };
    ASSERT_EQ(Run({"--frames", "2"}).status, 0);
    EXPECT_TRUE(seen.shell);
    EXPECT_EQ(seen.api, seen.shellApi);
    // Both answers could agree on having no API, so this adds that one was selected.
    EXPECT_GE(seen.api, 2);
    EXPECT_TRUE(seen.plugins);
    // Until the host has a graphics context the device is the null device.
    EXPECT_EQ(seen.renderer, 4);
    // The shutdown takes them away again.
    EXPECT_EQ(GetGfxShellServices(), nullptr);
    EXPECT_EQ(GetGfxPluginEventServices(), nullptr);
    EXPECT_FALSE(IsGfxDevicePresent());
}

TEST_F(ShellRunTest, TheRunningEngineHasThe3DPhysicsModuleInstalled)
{
    // The five loop slots filled by the module. The same list is used during the run and after it,
    // so a slot counted as installed is also checked for removal.
    const PlayerLoopSlot physicsSlots[] = {kPhysicsResetInterpolatedPoses, kPhysicsFixedUpdate, kPhysicsInterpolate,
                                           kPhysicsWhileTimeStopped, kPhysicsFrameJobs};
    struct Seen
    {
        bool physics = false;
        bool raycast = false;
        bool sdk = false;
        bool scenes = false;
        int hooks = 0;
        bool manager = false;
    } seen;
    FrameHook() = [&](int frame)
    {
        if (frame != 1)
            return;
        // Everything is reduced to flags within the frame, as the pointers are no longer valid to
        // use once the engine has shut down.
        seen.physics = GetIPhysics() != nullptr;
        seen.raycast = GetIRaycast() != nullptr;
        seen.sdk = GetPhysicsSDK() != nullptr;
        seen.scenes = GetPhysicsScene() != nullptr && GetHoldingScene() != nullptr;
        for (PlayerLoopSlot slot : physicsSlots)
            seen.hooks += GetPlayerLoopCallbacks().slots[slot] != nullptr ? 1 : 0;
        seen.manager = GetPhysicsManager() != nullptr;
    };
    ASSERT_EQ(Run({"--frames", "2"}).status, 0);
    EXPECT_TRUE(seen.physics);
    EXPECT_TRUE(seen.raycast);
    EXPECT_TRUE(seen.sdk);
    EXPECT_TRUE(seen.scenes);
    // The sum has to equal the length of the slot list, so one empty slot is enough to fail.
    EXPECT_EQ(seen.hooks, 5);
    EXPECT_TRUE(seen.manager);
    // The shutdown takes the module away again.
    EXPECT_EQ(GetIPhysics(), nullptr);
    EXPECT_EQ(GetIRaycast(), nullptr);
    EXPECT_EQ(GetPhysicsSDK(), nullptr);
    // The slot number is added to the message, since the comparison alone does not tell which
    // callback stayed behind.
    for (PlayerLoopSlot slot : physicsSlots)
        EXPECT_EQ(GetPlayerLoopCallbacks().slots[slot], nullptr) << slot;
}

TEST_F(ShellRunTest, AScriptsFrameRateChangeRepacesTheDisplayLink)
{
    std::vector<int64_t> turns;
    FrameHook() = [&](int frame)
    {
        // The turn is recorded before the rate changes, so an entry shows the pace set by earlier
        // frames, and a new rate shows in the entry after it.
        turns.push_back(Application::Shared()->GetTurn());
        if (frame == 2 + kStartFrames)
            SetTargetFrameRate(60);
        if (frame == 4 + kStartFrames)
            SetTargetFrameRate(0); // every refresh as well
        if (frame == 5 + kStartFrames)
            SetTargetFrameRate(20);
    };
    // At 30 frames the turns are 2 and 4. Frame 4 sets 60, giving turns 5 and 6; frame 6 sets 0,
    // giving turn 7; frame 7 sets 20, an interval of three turns, giving 10 and 13.
    ASSERT_EQ(Run({"--frames", "7"}).status, 0);
    // The start's two frames in turn 0; each frame block runs in the turn after its tick.
    EXPECT_EQ(turns, (std::vector<int64_t>{0, 0, 2, 4, 5, 6, 7, 10, 13}));
    // The rate outlives the run, so the starting value is put back for the tests that count on 30
    // frames per second.
    SetTargetFrameRate(-1);
}

TEST_F(ShellRunTest, WhilePausedTheLoopNeitherRunsNorTestsTheQuitFlag)
{
    FrameHook() = [](int frame)
    {
        // The pause set in frame 1 also drops the start's second frame. That is why the count
        // below does not include kStartFrames.
        if (frame == 1)
            KavraSetPausedState(true);
    };
    // The quit flag is raised between frames while the engine is paused.
    shelltest::WriteFile(folder / "script.txt", "@2 quit\n@5 resign\n@6 activate\n");
    shelltest::RunResult run = Run({"--script", folder / "script.txt", "--ticks", "20"});
    EXPECT_EQ(run.status, 0) << run.log;
    // The frame of turn 3 is skipped; frame 2 is the resign's last frame (no quit test); after the
    // activation the quit flag ends the run after the frame of turn 7.
    EXPECT_EQ(FrameNumber(), 3);
    // The run ends by the quit flag, so the second active line is the last one and no terminate
    // line follows.
    EXPECT_EQ(run.stdoutText, std::string("\n") + kLaunchLine + kActiveLine +
                                  "-> applicationWillResignActive()\n" + kActiveLine);
}

TEST_F(ShellRunTest, TheLaunchStoryboardNameComesFromTheInformationDictionary)
{
    // The file is written into the bundle before Run, since the name is looked up by the running
    // shell.
    shelltest::WriteFile(folder / "Bundle/Info.plist",
                         "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                         "<key>UILaunchStoryboardName</key><string>LaunchScreen</string>"
                         "</dict></plist>");
    std::string name;
    std::string bundle;
    FrameHook() = [&](int)
    {
        // A null name is turned into text first, because a std::string must not be built from a
        // null pointer.
        name = KavraLaunchStoryboardName() != nullptr ? KavraLaunchStoryboardName() : "(null)";
        bundle = GetBundlePath().c_str();
    };
    ASSERT_EQ(Run({"--frames", "1"}).status, 0);
    EXPECT_EQ(name, "LaunchScreen");
    EXPECT_EQ(bundle, folder / "Bundle");
}

TEST_F(ShellRunTest, ViewObserversAreAddedAndRemovedOnTheFourNames)
{
    std::vector<std::string> seen;
    KavraViewObserver observer;
    observer.viewWillAppear = [&](const Notification& n) { seen.push_back(n.name); };
    observer.viewDidDisappear = [&](const Notification& n) { seen.push_back(n.name); };
    // No shell is run here: the notifications are posted directly. Two of the observer's callbacks
    // are set, and the others stay empty.
    KavraAddViewNotificationObserver(&observer);
    // An empty callback must not be registered at all, so the center counts no observer for this
    // name.
    EXPECT_EQ(NotificationCenter::Default().CountObservers(kKavraMainViewDidAppear), 0u);
    KavraPostMainViewNotification(kKavraMainViewWillAppear);
    KavraPostMainViewNotification(kKavraMainViewDidAppear);
    KavraPostMainViewNotification(kKavraMainViewDidDisappear);
    KavraRemoveViewNotificationObserver(&observer);
    // Posted after the removal, so it must leave no third entry in the list.
    KavraPostMainViewNotification(kKavraMainViewWillAppear);
    EXPECT_EQ(seen, (std::vector<std::string>{kKavraMainViewWillAppear, kKavraMainViewDidDisappear}));
}
} // namespace

namespace
{
using shelltest::ShellRunTest;

// A device clear made while the frame renders (after the cameras, where the overlay canvases draw) is what
// the captured PNG of that frame shows.
void ClearToRed()
{
    // The callback runs from the loop's slot and does nothing while there is no device to clear.
    if (IsGfxDevicePresent())
        GetGfxDevice().Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
}

// The overlay pass the canvas module installs at start-up, run before the clear.
PlayerLoopCallback& OverlayPassBeforeClear()
{
    // Holds the replaced callback, because a loop slot takes a plain function that cannot carry it
    // along.
    static PlayerLoopCallback s_Pass = nullptr;
    return s_Pass;
}

// Takes the place of the slot's own callback and still runs it. The clear comes last, so it covers
// whatever the canvases have drawn.
void OverlayPassThenClearToRed()
{
    if (OverlayPassBeforeClear() != nullptr)
        OverlayPassBeforeClear()();
    ClearToRed();
}

// Captures are written by the screenshot writer thread.
class CaptureShellRun : public ShellRunTest
{
};

TEST_F(CaptureShellRun, ADeviceClearSurvivesPresentAndAppearsInTheCapture)
{
    // The canvas module fills the overlay slot at start-up: the clear joins it once the frames run.
    PlayerLoopCallback& slot = GetPlayerLoopCallbacks().slots[kDrawScreenOverlayCanvases];
    // Clears what an earlier run in the same process may have stored, so an old callback is never
    // called.
    OverlayPassBeforeClear() = nullptr;
    shelltest::FrameHook() = [&slot](int) {
        // The hook is called for each frame, but the exchange is made once. Saving the slot again
        // would store this function as its own predecessor, and it would then call itself without
        // end.
        if (slot != &OverlayPassThenClearToRed)
        {
            OverlayPassBeforeClear() = slot;
            slot = &OverlayPassThenClearToRed;
        }
    };
    const std::string captures = folder / "Captures";
    shelltest::RunResult run =
        Run({"--api", "gles3", "--frames", "2", "--capture", "--capture-every", "2", "--capture-dir", captures});
    // The slot is put back before the first ASSERT, which could leave the test early. It is left
    // alone when the shutdown has already changed it.
    if (slot == &OverlayPassThenClearToRed)
        slot = OverlayPassBeforeClear();
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(run.stdoutText.find("OpenGLES error"), std::string::npos) << run.stdoutText;
    // libpng's simplified interface wants the structure zeroed and its version set before reading
    // begins; it reports failure through a zero result.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (captures + "/frame_000002.png").c_str()))
        << run.stdoutText;
    // The format is chosen between the two read calls, so libpng converts the pixels to four bytes
    // each. The buffer size on the next line is computed from it and has to follow.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    EXPECT_EQ(image.width, 750u);
    EXPECT_EQ(image.height, 1334u);
    // Byte offset of the centre pixel: (667 * 750 + 375) * 4 = 2002500, as a pixel takes four
    // bytes and rows follow each other without padding.
    const size_t middle = (size_t(image.height / 2) * image.width + image.width / 2) * 4;
    EXPECT_EQ(pixels[middle], 255);
    EXPECT_EQ(pixels[middle + 1], 0);
    EXPECT_EQ(pixels[middle + 2], 0);
}
} // namespace
