/*
 * Checks the shell's small decisions directly, such as version flags, API choice, link interval,
 * font lists and exception chaining, and then the built program from outside. RunProgram starts
 * the program through a shell and gives back its output and exit status; PlayerRenderingTest adds
 * the fixture's home and bundle to that and looks at the captured PNG files as well. Aborts and
 * exits of code within the test program are checked by death tests, which run them in a child
 * process. Tests that change shared state, such as the exception handler, capture devices or
 * device factory, set it back at their end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "Classes/Kavra/FrameCapture.h"
#include "Classes/KavraAppController.h"
#include "Classes/KavraRendering.h"
#include "Classes/KavraShell.h"
#include "Classes/Tests/ShellTestSupport.h"
#include "Platform/Host/CaptureDevice.h"
#include "Platform/Host/HostEnvironment.h"
#include "Platform/Host/HostOptions.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/iOS/KavraEngineInterface.h"

namespace
{
// The flags are listed in the order in which the test collects the shell's globals, so position i
// means the same version in both arrays.
struct VersionCase
{
    const char* version;
    bool flags[6]; // 6.0, 7.0, 8.0, 8.1, 8.2, 9.0
};

TEST(KavraShell, VersionFlagsCompareNumbersAndIgnoreTextThatIsNoVersion)
{
    // Each flag means "at least this version". "8.10" sets the 8.2 flag because 10 is compared
    // with 2 as a number; as text it would sort before "8.2". A missing minor part counts as
    // lowest, and null gives the same result as no version.
    const VersionCase cases[] = {
        {"5.1.1", {false, false, false, false, false, false}},
        {"6.0", {true, false, false, false, false, false}},
        {"7.1", {true, true, false, false, false, false}},
        {"8.1", {true, true, true, true, false, false}},
        {"8.10", {true, true, true, true, true, false}},
        {"8.2", {true, true, true, true, true, false}},
        {"9.0", {true, true, true, true, true, true}},
        {"10", {true, true, true, true, true, true}},
        {"beta", {false, false, false, false, false, false}},
        {"", {false, false, false, false, false, false}},
        {nullptr, {false, false, false, false, false, false}},
    };
    for (const VersionCase& c : cases)
    {
        // The function sets all six globals anew, so a case does not inherit true flags from the
        // one before.
        KavraComputeOSVersionFlags(c.version);
        const bool got[6] = {gOSVersion60, gOSVersion70, gOSVersion80,
                             gOSVersion81, gOSVersion82, gOSVersion90};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(got[i], c.flags[i]) << (c.version ? c.version : "(null)") << " flag " << i;
    }
}

// One row: what the host can create, whether the system is at least 8.0, the project's target
// setting, and the API number expected from them.
struct APICase
{
    HostRenderingAPI offered;
    bool os80;
    int targetIOSGraphics;
    int chosen;
};

TEST(KavraShell, RenderingAPIChoice)
{
    // On an 8.0 system without a target setting the choice tries the higher API first: kAuto
    // cannot create 4 and gets 3, the Metal shim gets 4. Below 8.0 both end at 2. A target of 3
    // holds the shim at 3, the value 9000 does not hold it back from 4, and a host that creates
    // nothing gives 0.
    const APICase cases[] = {
        {HostRenderingAPI::kAuto, true, -1, 3},        {HostRenderingAPI::kAuto, false, -1, 2},
        {HostRenderingAPI::kAuto, true, 2, 2},         {HostRenderingAPI::kMetalShim, true, -1, 4},
        {HostRenderingAPI::kMetalShim, true, 3, 3},    {HostRenderingAPI::kMetalShim, false, -1, 2},
        {HostRenderingAPI::kMetalShim, true, 9000, 4}, {HostRenderingAPI::kGLES3, true, 4, 3},
        {HostRenderingAPI::kGLES2, true, -1, 2},       {HostRenderingAPI::kNone, true, -1, 0},
    };
    for (const APICase& c : cases)
    {
        int target = c.targetIOSGraphics;
        // The target is copied into a local first, and the lambda captures that copy, so it
        // carries its own value and not a reference to the row.
        auto allowed = [target](int api) { return IsRenderingAPIAllowedByTarget(target, api); };
        HostRenderingAPI offered = c.offered;
        auto create = [offered](int api)
        {
            // Plays the part of creating a context: kNone refuses everything, kGLES2 accepts 2
            // alone, the Metal shim accepts each API, and the remaining hosts accept all but 4.
            switch (offered)
            {
            case HostRenderingAPI::kNone:
                return false;
            case HostRenderingAPI::kGLES2:
                return api == 2;
            case HostRenderingAPI::kMetalShim:
                return true;
            default:
                return api != 4;
            }
        };
        EXPECT_EQ(SelectRenderingAPIWith(c.os80, allowed, create), c.chosen)
            << int(c.offered) << " " << c.os80 << " " << c.targetIOSGraphics;
    }
}

TEST(KavraShell, DisplayLinkIntervalFollowsTheTarget)
{
    // The interval is 60 divided by the target, rounded down and at least 1: 60 / 45 gives 1, 60 /
    // 25 gives 2, and 120 would give 0 but is raised to 1. Zero and negative targets also mean
    // each refresh, without a division by zero.
    const int cases[][2] = {{30, 2}, {60, 1}, {20, 3}, {45, 1}, {25, 2}, {0, 1}, {-1, 1}, {120, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(DisplayLinkIntervalForTarget(c[0]), c[1]) << c[0];
    // At creation the engine's answer is clamped first: -1 gives 30, a frame every second turn.
    EXPECT_EQ(DisplayLinkIntervalForTarget(LinkFrameRateForTarget(-1)), 2);
}

// Media type 1 follows the host's camera status, type 2 is authorised whatever that status is, and
// the numbers outside these two answer 2, the same as a denial.
TEST(KavraShell, CaptureAuthorisationAsksTheHostsCameras)
{
    const struct
    {
        CaptureAuthorizationStatus host;
        int video;
    } kCases[] = {{CaptureAuthorizationStatus::kAuthorized, 1},
                  {CaptureAuthorizationStatus::kNotDetermined, 0},
                  {CaptureAuthorizationStatus::kDenied, 2},
                  {CaptureAuthorizationStatus::kRestricted, 2}};
    for (const auto& c : kCases)
    {
        SetCaptureAuthorizationStatusForVideo(c.host);
        EXPECT_EQ(KavraCaptureAuthorizationStatus(1), c.video) << int(c.host);
        // Asked within the loop, so the answer is shown to stay 1 while the camera status changes.
        EXPECT_EQ(KavraCaptureAuthorizationStatus(2), 1);
    }
    // Drops the status set by the loop, whose last case was restricted. The next line shows that
    // cameras count as authorised again.
    ResetCaptureDevices();
    EXPECT_EQ(KavraCaptureAuthorizationStatus(1), 1);
    EXPECT_EQ(KavraCaptureAuthorizationStatus(0), 2);
    EXPECT_EQ(KavraCaptureAuthorizationStatus(3), 2);
}

TEST(KavraShell, FontTables)
{
    // A temporary home keeps the folders made by the configuration out of the user's own.
    TemporaryFolder folder;
    const std::string home = folder / "Home";
    const char* argv[] = {"p", "--home", home.c_str()};
    HostOptions options;
    std::string error;
    ASSERT_TRUE(ParseHostOptions(3, argv, options, error)) << error;
    ASSERT_TRUE(ConfigureHostEnvironment(options, error)) << error;
    const char* const* directories = KavraGetFontDirectories();
    EXPECT_STREQ(directories[0], "/usr/share/fonts");
    EXPECT_STREQ(directories[1], "/usr/local/share/fonts");
    // The variable counts just when it holds an absolute path; otherwise the folder is built from
    // HOME. HOME is read here, after the configuration, so the expectation follows whatever it is
    // by then.
    const char* data = std::getenv("XDG_DATA_HOME");
    EXPECT_EQ(std::string(directories[2]), data != nullptr && data[0] == '/'
                                               ? std::string(data) + "/fonts"
                                               : std::string(std::getenv("HOME")) + "/.local/share/fonts");
    // The list ends with a null pointer and has no separate length, so the terminator is part of
    // what callers depend on.
    EXPECT_EQ(directories[3], nullptr);
    const char* given[] = {"p", "--home", home.c_str(), "--font-dir", "/opt/fonts/", "--font-dir", "/srv/f"};
    // Fresh options, so nothing from the first parse is carried into the second.
    options = HostOptions();
    ASSERT_TRUE(ParseHostOptions(7, given, options, error)) << error;
    ASSERT_TRUE(ConfigureHostEnvironment(options, error)) << error;
    directories = KavraGetFontDirectories();
    // Folders given on the command line replace the three standard ones and keep their order and
    // spelling, trailing slash included.
    EXPECT_STREQ(directories[0], "/opt/fonts/");
    EXPECT_STREQ(directories[1], "/srv/f");
    EXPECT_EQ(directories[2], nullptr);
    TeardownHostEnvironment();
    // After the teardown the function still returns a valid list, which holds nothing but its
    // terminator.
    EXPECT_EQ(KavraGetFontDirectories()[0], nullptr);
    std::vector<std::string> names;
    // Walks the names up to the terminating null pointer. Their order is checked as well, since a
    // fallback list is searched from its front.
    for (const char* const* name = KavraGetFallbackFontNames(); *name != nullptr; ++name)
        names.push_back(*name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"DejaVu Sans", "Liberation Sans", "Noto Sans", "Noto Sans CJK SC",
                                        "Noto Sans CJK JP", "Droid Sans Fallback"}));
}

// The handler is a plain function pointer that cannot capture anything, so what it receives is
// kept here.
std::vector<std::string> s_Chained;
void RecordingHandler(const HostException& exception)
{
    s_Chained.push_back(exception.name + ": " + exception.reason);
}

TEST(KavraShell, TheExceptionHandlerLogsAndChainsToThePreviousOneOnce)
{
    // The recording handler goes in first, so that it is the previous one when the shell installs
    // its own.
    SetUncaughtExceptionHandler(&RecordingHandler);
    KavraInstallExceptionHandler();
    // Installed twice on purpose. If the second call took the shell's own handler for the previous
    // one, the chain would lead back to itself.
    KavraInstallExceptionHandler();
    EXPECT_EQ(GetUncaughtExceptionHandler(), &KavraUncaughtExceptionHandler);
    s_Chained.clear();
    ::testing::internal::CaptureStderr();
    KavraUncaughtExceptionHandler(
        HostException{"NSRangeException", "index 3 beyond bounds", {"0 kavra", "1 main"}});
    std::string logged = ::testing::internal::GetCapturedStderr();
    // The name and reason share one line, then each stack entry has its own, in the order given.
    EXPECT_EQ(logged, "Uncaught exception: NSRangeException: index 3 beyond bounds\n0 kavra\n1 main\n");
    // A single entry shows that the previous handler was called once in spite of the double
    // installation.
    EXPECT_EQ(s_Chained, (std::vector<std::string>{"NSRangeException: index 3 beyond bounds"}));
    // The handler belongs to the process, so it is taken out again before other tests run.
    SetUncaughtExceptionHandler(nullptr);
}

TEST(KavraShellDeathTest, StartingTwiceIsAnAssertionThatAborts)
{
    // In the threadsafe style the child starts the test program afresh and runs this test in it,
    // where a bare fork would copy a process that may have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The started flag is set within the statement, so it changes in the child alone. The brackets
    // and stars are escaped because the expected message is a regular expression, and the source
    // line is matched as a number so that edits do not break it.
    EXPECT_EXIT(
        {
            gEngineStarted = true;
            KavraAppController controller;
            controller.startKavra();
        },
        ::testing::KilledBySignal(SIGABRT),
        "\\*\\*\\* Assertion failure in -\\[KavraAppController startKavra:\\], "
        ".*KavraAppController.cpp:[0-9]+\n"
        "\\[KavraAppController startKavra:\\] called after Kavra has been initialized");
}

TEST(KavraShellDeathTest, CrashHardAborts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The empty pattern matches whatever is written to standard error, so just the signal is
    // checked.
    EXPECT_EXIT(KavraCrashHard(), ::testing::KilledBySignal(SIGABRT), "");
}

// The built program as a child process: its output (both streams) and its exit status as a shell
// reports it (128 + signal for a signal).
struct ProgramRun
{
    std::string output;
    // Stays -1 when the pipe could not be opened or the status line never arrived, so such a run
    // cannot be taken for a success.
    int status = -1;
};

// The inner shell runs the program with the redirections and then echoes its status, which is read
// from the end of the output. The echo stands outside the redirections, so the status arrives even
// when standard output goes to a file. With a pipeline in the redirections, $? is the status of
// the last command in it and not the program's.
ProgramRun RunProgram(const std::string& arguments, const std::string& redirections = "2>&1")
{
    ProgramRun run;
    // The whole command stands in single quotes, so neither the arguments nor the redirections may
    // contain one.
    std::string command = "sh -c '" + std::string(KAVRA_PLAYER_PROGRAM) + " " + arguments + " " +
                          redirections + "; echo \"status=$?\"'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[512];
    size_t read;
    // Reads until the pipe is closed, in pieces that may be shorter than the buffer; the length is
    // passed on because the bytes are not terminated.
    while ((read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        run.output.append(buffer, read);
    ::pclose(pipe);
    // The last occurrence is the echoed one, even if the program printed the same word before.
    // "status=" has 7 characters, so the number starts at at + 7, and the line is then cut from
    // the output.
    size_t at = run.output.rfind("status=");
    if (at != std::string::npos)
    {
        run.status = std::atoi(run.output.c_str() + at + 7);
        run.output.resize(at);
    }
    return run;
}

TEST(KavraShellProgram, ABadOptionIsNamedWithTheUsageAndStatusTwo)
{
    // Each row pairs a command line with its message: values missing, malformed, out of range or
    // unknown, an unknown switch, and two options that exclude each other.
    const char* cases[][2] = {
        {"--bundle", "--bundle needs a folder"},
        {"--frames 3x", "--frames needs a whole number from 0 to 2147483647"},
        {"--api vulkan", "--api needs auto, gles3, gles2, metal-shim or none"},
        {"--batchmode", "unknown argument --batchmode"},
        {"--ticks 1 --frames 1", "--ticks and --frames exclude each other"},
        {"--capture-every 0", "--capture-every needs a whole number from 1 to 2147483647"},
        {"--capture-dir", "--capture-dir needs a folder"},
    };
    for (const auto& c : cases)
    {
        ProgramRun run = RunProgram(c[0]);
        EXPECT_EQ(run.status, 2) << c[0];
        // Both streams are compared in full, so the message and the usage are the entire output
        // and nothing of the engine has started.
        EXPECT_EQ(run.output, std::string(c[1]) + "\n" + kHostUsage + "\n") << c[0];
    }
}

TEST(KavraShellProgram, ABadProfileLineIsNamedWithStatusTwo)
{
    TemporaryFolder folder;
    // The fault stands on the second line of the profile, which is where the 2 in the expected
    // message comes from.
    shelltest::WriteFile(folder / "device.txt", "model = iPhone7,2\nscale = 9\n");
    ProgramRun run = RunProgram("--home " + folder.Path() + " --device " + (folder / "device.txt"));
    EXPECT_EQ(run.status, 2);
    // Unlike a bad option, a bad profile is reported without the usage text.
    EXPECT_EQ(run.output, "device profile " + (folder / "device.txt") + ":2: scale must be 1 to 4\n");
}

TEST(KavraShellProgram, WithoutMainDataItEndsWithStatusOneAfterTheEnginesLine)
{
    TemporaryFolder folder;
    // The program writes its own metadata first. Without it the start would fail earlier, with the
    // message that the next test relies on.
    ProgramRun written = RunProgram("--write-metadata " + folder.Path() + "/Data/Managed");
    ASSERT_EQ(written.status, 0) << written.output;
    // -BATCHMODE is the engine's switch in any case; it is forwarded.
    ProgramRun run =
        RunProgram("--bundle " + folder.Path() + " --home " + folder.Path() + "/Home --frames 3 -BATCHMODE",
                   "2>/dev/null");
    EXPECT_EQ(run.status, 1);
    // Standard error is discarded by the redirection, so this is the standard output alone: the
    // launch line, then the engine's two lines, and no active line.
    EXPECT_EQ(run.output,
              "\n-> applicationDidFinishLaunching()\nNo mainData file was found, quitting player!\n"
              "   engine intialization failed\n");
}

TEST(KavraShellProgram, ConsoleLinesReachTheLogOnlyWhenStdoutIsNoFile)
{
    TemporaryFolder folder;
    // No metadata is written into this folder, so each run fails early with a known console line,
    // which can then be looked for in both places.
    std::string base = "--bundle " + folder.Path() + " --home " + folder.Path() + "/Home --frames 1";
    const std::string line = "   Vantor intialization failed\n";
    // Standard output to a file: the console stays there; the platform log gets only its own lines.
    ProgramRun toFile = RunProgram(base, "> " + (folder / "out.txt") + " 2> " + (folder / "err.txt"));
    EXPECT_EQ(toFile.status, 1);
    EXPECT_NE(shelltest::ReadFile(folder / "out.txt").find(line), std::string::npos);
    std::string fileLog = shelltest::ReadFile(folder / "err.txt");
    EXPECT_EQ(fileLog.find("Vantor intialization failed"), std::string::npos) << fileLog;
    // The log is not simply empty: the shell's own lines still reach it while the console line
    // stays away.
    EXPECT_NE(fileLog.find("-> registered managed modules 0x"), std::string::npos) << fileLog;
    // Standard output to a pipe: the console line goes to the log as well as to standard output.
    ProgramRun toPipe = RunProgram(base, "2> " + (folder / "err.txt") + " | cat");
    // The status is not checked for this run, as it would be that of cat. The error file was
    // truncated by the new redirection, so the log read next belongs to this run alone.
    EXPECT_NE(toPipe.output.find(line), std::string::npos) << toPipe.output;
    std::string pipeLog = shelltest::ReadFile(folder / "err.txt");
    EXPECT_NE(pipeLog.find(line), std::string::npos) << pipeLog;
}

TEST(KavraShellProgram, WritingMetadataStandsAlone)
{
    // Writing metadata is a mode of its own, so even a valid second option is refused with status
    // 2 and the usage.
    ProgramRun run = RunProgram("--write-metadata /tmp --frames 1");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, std::string("--write-metadata stands alone\n") + kHostUsage + "\n");
}

// The whole program in a child of the test process, with the stand-in class list: exit statuses.
class ShellExitTest : public shelltest::ShellRunTest
{
};

// Runs the program's main function and ends the process with its result, as EXPECT_EXIT needs a
// statement that exits. Leaving through std::exit also runs the exit handlers and the destructors
// of static objects, so a crash there would spoil the expected status.
[[noreturn]] void ExitWithProgram(const std::string& home, const std::string& bundle, const char* extra1,
                                  const char* extra2)
{
    KavraKeepEngineStaticsAtShutdown(false);
    const char* argv[] = {"kavra-player", "--home", home.c_str(), "--bundle",
                          bundle.c_str(), extra1,   extra2,       nullptr};
    // The count of 7 covers the entries up to extra2; the closing null pointer is not counted.
    std::exit(KavraMain(7, argv));
}

TEST_F(ShellExitTest, ACleanRunExitsZeroAndAFailedStartExitsOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string home = folder / "Home";
    std::string bundle = folder / "Bundle";
    // The child repeats the test up to this statement. That also holds for the second check below,
    // where the replaced factory is therefore in place in the child too.
    EXPECT_EXIT(ExitWithProgram(home, bundle, "--frames", "2"), ::testing::ExitedWithCode(0), "");
    // A device that cannot be made (the factory answers null) fails the start.
    SetGfxDeviceFactoryForTests(11, [] { return static_cast<GfxDevice*>(nullptr); });
    EXPECT_EXIT(ExitWithProgram(home, bundle, "--api", "gles3"), ::testing::ExitedWithCode(1),
                "gfx device intialization failed");
    // Removes the replacement from the test process itself, which set it along with the child.
    SetGfxDeviceFactoryForTests(11, nullptr);
}
} // namespace

namespace
{
// The program on the fixture's bundle in a process of its own (each API's context is the process's).
class PlayerRenderingTest : public shelltest::ShellRunTest
{
protected:
    // The base class goes first because it prepares the folder and bundle used here. The metadata
    // is then written by the program, so that it fits the classes the program registers; without
    // it the player would not start on this bundle.
    void SetUp() override
    {
        shelltest::ShellRunTest::SetUp();
        // The runtime's metadata of the program's own registrations.
        ASSERT_EQ(RunProgram("--write-metadata " + (folder / "Bundle/Data/Managed")).status, 0);
    }
    // Puts the fixture's home and bundle in front of the arguments, so a test names just the
    // options it is about.
    ProgramRun Player(const std::string& arguments, const std::string& redirections = "2>&1")
    {
        return RunProgram("--home " + (folder / "Home") + " --bundle " + (folder / "Bundle") + " " + arguments,
                          redirections);
    }
};

// Counts overlapping matches too, since the search goes on one character after the last hit: "aa"
// is found twice in "aaa". The messages counted below cannot overlap themselves.
size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Width and height from a PNG's header.
std::pair<int, int> PNGSize(const std::string& bytes)
{
    // Width and height are the first fields after the signature and the header chunk's length and
    // type, at bytes 16 and 20, so 24 bytes are needed. Other content gives 0 by 0, which matches
    // no expected size.
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0)
        return {0, 0};
    auto word = [&](size_t at)
    {
        // PNG numbers have the highest byte first: 00 00 02 EE is 2 * 256 + 238 = 750. The casts
        // to uint8_t matter where char is signed, because EE would otherwise be extended to a
        // negative number.
        return int((uint8_t(bytes[at]) << 24) | (uint8_t(bytes[at + 1]) << 16) | (uint8_t(bytes[at + 2]) << 8) |
                   uint8_t(bytes[at + 3]));
    };
    return {word(16), word(20)};
}
} // namespace

TEST_F(PlayerRenderingTest, EveryAPIRunsThreeFramesOnItsDevice)
{
    struct Case
    {
        const char* api;
        const char* device; // the device's start-up line; null: the null device says nothing
        const char* version;
    };
    // "auto" must end on the same device as "gles3". The version texts name Mesa, so the test
    // expects that driver on the machine it runs on.
    const Case cases[] = {
        {"auto", "Creating OpenGL ES 3.0 graphics device", "Version:  OpenGL ES 3.2 Mesa"},
        {"gles3", "Creating OpenGL ES 3.0 graphics device", "Version:  OpenGL ES 3.2 Mesa"},
        {"gles2", "Creating OpenGLES2.0 graphics device", "Version:  OpenGL ES 2.0 Mesa"},
        {"none", nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        ProgramRun run = Player(std::string("--frames 3 --api ") + c.api);
        EXPECT_EQ(run.status, 0) << c.api << run.output;
        EXPECT_NE(run.output.find("kavra-player: 3 frames"), std::string::npos) << c.api;
        EXPECT_EQ(run.output.find("OpenGLES error"), std::string::npos) << c.api << run.output;
        // For the null device the opposite is checked: no start-up line of a graphics device may
        // appear.
        if (c.device != nullptr)
        {
            EXPECT_NE(run.output.find(c.device), std::string::npos) << c.api;
            EXPECT_NE(run.output.find(c.version), std::string::npos) << c.api;
        }
        else
            EXPECT_EQ(run.output.find("graphics device"), std::string::npos) << c.api << run.output;
    }
}

TEST_F(PlayerRenderingTest, CaptureWritesEveryNthPresentedFrameAsAPNGOfTheScreenSize)
{
    const std::string captures = folder / "Captures";
    // Standard output only (on a pipe the console also goes to the platform log).
    ProgramRun run = Player("--frames 4 --capture --capture-every 2 --capture-dir " + captures, "2>/dev/null");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("OpenGLES error"), std::string::npos) << run.output;
    std::vector<std::string> files;
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared or indexed.
    for (const auto& entry : std::filesystem::directory_iterator(captures))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    // Frames 2 and 4 of the four are captured. The test stops here on another count, as the next
    // line reads the first name.
    ASSERT_EQ(files.size(), 2u) << run.output;
    EXPECT_EQ(files[0].rfind("frame_", 0), 0u);
    for (const std::string& file : files)
        EXPECT_EQ(PNGSize(shelltest::ReadFile(captures + "/" + file)), std::make_pair(750, 1334)) << file;
    EXPECT_EQ(Count(run.output, "kavra-player: 2 captures in " + captures + "\n"), 1u) << run.output;
}

// The event script's capture lines: each takes the next presented frame after its turn as NAME.png of the
// capture folder, with or without the periodic capture, and the run counts them; on the null device they
// are counted, never written.
TEST_F(PlayerRenderingTest, ScriptCaptureLinesWriteTheNextPresentedFrameUnderTheirName)
{
    const std::string captures = folder / "Named";
    // Two lines of turn 1 ask for the same next frame, and each gets a file of its own. Turn 20
    // lies beyond the six frames, which end around turn 12, so the last line is never asked.
    shelltest::WriteFile(folder / "shots.script", "@1 capture first\n@1 capture second\n@3 capture third\n"
                                                  "@20 capture after-the-end\n");
    // There is no --capture here: the script's lines are enough to have files written to the
    // capture folder.
    ProgramRun run = Player("--frames 6 --script " + (folder / "shots.script") + " --capture-dir " + captures,
                            "2>/dev/null");
    EXPECT_EQ(run.status, 0) << run.output;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(captures))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"first.png", "second.png", "third.png"})) << run.output;
    for (const std::string& file : files)
        EXPECT_EQ(PNGSize(shelltest::ReadFile(captures + "/" + file)), std::make_pair(750, 1334)) << file;
    EXPECT_EQ(Count(run.output, "kavra-player: 3 captures in " + captures + "\n"), 1u) << run.output;
    // Three of the script's four lines were reached, so "asked" counts the requests made and not
    // the lines of the script.
    EXPECT_EQ(Count(run.output, "kavra-player: script captures: 3 asked, 3 written\n"), 1u) << run.output;

    // Beside every second frame's capture.
    const std::string both = folder / "Both";
    run = Player("--frames 4 --script " + (folder / "shots.script") + " --capture --capture-every 2 --capture-dir " +
                     both,
                 "2>/dev/null");
    EXPECT_EQ(run.status, 0) << run.output;
    // The periodic capture names its file after the frame number and the script after its line, so
    // both kinds lie in one folder without colliding.
    EXPECT_TRUE(std::filesystem::exists(both + "/frame_000002.png")) << run.output;
    EXPECT_TRUE(std::filesystem::exists(both + "/first.png")) << run.output;

    run = Player("--frames 6 --api none --script " + (folder / "shots.script") + " --capture-dir " +
                     (folder / "None"),
                 "2>/dev/null");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Count(run.output, "kavra-player: no captures: the null device has no pixels\n"), 1u) << run.output;
    // The requests are still counted without a device that has pixels; just the written number
    // drops to 0, and the status stays 0.
    EXPECT_EQ(Count(run.output, "kavra-player: script captures: 3 asked, 0 written\n"), 1u) << run.output;
}

TEST_F(PlayerRenderingTest, ACaptureLineNamingAPathEndsTheRunWithStatusTwoBeforeTheEngine)
{
    // Joined to the capture folder, this name would lead to "outside.png" in the folder above it,
    // which is the path checked at the end.
    shelltest::WriteFile(folder / "escape.script", "@1 capture ../outside\n");
    ProgramRun run = Player("--frames 3 --script " + (folder / "escape.script") + " --capture-dir " +
                            (folder / "Captures"));
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find(":1: capture needs a plain file name"), std::string::npos) << run.output;
    // The summary of frames is missing, so the script was refused before a frame could run.
    EXPECT_EQ(run.output.find("frames,"), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(folder / "outside.png"));
}

// The Metal layer records and checks commands but does not rasterise: its captures hold the clear colour,
// and the run says so once, however many frames it captures; the OpenGL ES devices draw what theirs show.
TEST_F(PlayerRenderingTest, CapturesOfTheMetalLayerSayOnceThatTheyShowTheClearColourOnly)
{
    const std::string captures = folder / "Captures";
    const std::string note = std::string(kMetalLayerCaptureNote) + "\n";
    ProgramRun metal = Player("--api metal-shim --frames 3 --capture --capture-dir " + captures, "2>/dev/null");
    EXPECT_EQ(metal.status, 0) << metal.output;
    // Three frames are captured, yet the note is counted once, so it belongs to the run and not to
    // a capture.
    EXPECT_EQ(Count(metal.output, note), 1u) << metal.output;
    EXPECT_EQ(Count(metal.output, " captures in " + captures + "\n"), 1u) << metal.output;
    ProgramRun gles = Player("--api gles3 --frames 2 --capture --capture-dir " + captures, "2>/dev/null");
    EXPECT_EQ(gles.status, 0) << gles.output;
    EXPECT_EQ(Count(gles.output, note), 0u) << gles.output;
    // Without capture there is nothing to say.
    ProgramRun quiet = Player("--api metal-shim --frames 2", "2>/dev/null");
    EXPECT_EQ(Count(quiet.output, note), 0u) << quiet.output;
}

TEST_F(PlayerRenderingTest, AnUnwritableCaptureFolderIsReportedOnceAndTheRunGoesOn)
{
    // A plain file stands where the path needs a folder, so "file/sub" cannot be created, whatever
    // rights the user running the test has.
    shelltest::WriteFile(folder / "file", "x");
    ProgramRun run = Player("--frames 3 --capture --capture-dir " + (folder / "file") + "/sub");
    EXPECT_EQ(run.status, 0) << run.output;
    // Three frames ask for a capture but the failure is reported once, and the run still finishes
    // its frames with status 0.
    EXPECT_EQ(Count(run.output, "kavra-player: cannot write captures to "), 1u) << run.output;
    EXPECT_NE(run.output.find("kavra-player: 3 frames"), std::string::npos);
}

TEST_F(PlayerRenderingTest, WithoutAGPUCaptureSaysTheNullDeviceHasNoPixels)
{
    // Standard error is dropped, so the one occurrence counted is on standard output and is not
    // doubled by the log.
    ProgramRun run = Player("--frames 2 --api none --capture --capture-dir " + (folder / "Captures"), "2>/dev/null");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Count(run.output, "kavra-player: no captures: the null device has no pixels\n"), 1u) << run.output;
}
