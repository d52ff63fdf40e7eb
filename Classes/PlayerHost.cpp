/*
 * Runs the engine headless from the command line: parsing, ordered start-up, a fixed number of
 * frames on a manual clock, then shutdown. PlayerHostMain hands the parsed options to
 * RunPlayerHost, which owns the clock and passes it to RunEngine for the actual work. The shell
 * services and the graphics device are locals of RunEngine that the engine reaches through
 * process-wide pointers, so these are set before use and cleared before the function returns. The
 * order is fixed: scripting, engine without graphics, device, graphics, first level, frames,
 * cleanup.
 */
#include "Classes/PlayerHost.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "Classes/HeadlessShell.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/Foundation/Platform/PlatformFolders.h"
#include "Runtime/Foundation/Utilities/PathNameUtility.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/PlayerLoop/PlayerInit.h"
#include "Runtime/Player/PlayerLoop/PlayerLoop.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Scripting/RegisterScriptingClasses.h"
#include "Runtime/Scripting/ScriptingPlayerServices.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

const char* const kPlayerHostUsage =
    "usage: kavra-player --bundle DIR --frames N [--preferences DIR] | --write-metadata DIR";

namespace
{
// The display refresh the headless clock imitates [s].
constexpr double kFrameSeconds = 1.0 / 60.0;

// Accepts plain decimal digits only and writes frames only on success. The test of the first
// character turns away what strtol would let through: leading blanks and signs, so " 5", "+5" and
// "-1" fail, as do null and empty text.
bool ParseFrameCount(const char* text, int& frames)
{
    if (text == nullptr || *text < '0' || *text > '9')
        return false;
    // strtol reports overflow through errno and never clears it, so an old value would fail a good
    // number. The range test is still needed where long is wider than int: 2147483648 then parses
    // without error but exceeds INT_MAX. "12x" fails because end stops at the x.
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < 0 || value > INT_MAX)
        return false;
    frames = int(value);
    return true;
}

// Objects read from the bundle's files that are loaded now.
int CountLoadedObjects()
{
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(ClassID::Object, &ids, false);
    int count = 0;
    // The query yields IDs, not pointers, so each is looked up and one that resolves to nothing is
    // passed over.
    for (int instanceID : ids)
        if (Object* object = Object::LookupInstanceID(instanceID);
            object != nullptr && object->IsPersistent())
            ++count;
    return count;
}

// Start-up failed after the engine was partly up: the shutdown takes down what exists, then the process
// reports failure.
int FailStartup(const char* line)
{
    PrintfConsole("   %s\n", line);
    PlayerCleanup();
    return 1;
}

// Returns 0 or 1 and has a single exit, so that the resets at the end run after a failed start-up
// too. An early return would leave the engine's global pointers aimed at dead locals.
int RunEngine(const PlayerHostOptions& options, PlayerHostReport& report, ManualMonotonicClock& clock)
{
    HeadlessShellServices shell(options.preferencesFolder);
    SetShellServices(&shell);
    NullGfxDevice device;

    // The error_code overload keeps a failing lookup from throwing. The path is made absolute and
    // then normalised: "./demo" started from /work becomes "/work/demo".
    std::error_code ignored;
    std::filesystem::path bundle = std::filesystem::absolute(options.bundle, ignored);
    std::string bundlePath = bundle.lexically_normal().string();
    SetApplicationContentsPath(bundlePath.c_str());
    EngineString dataFolder = AppendPathName(bundlePath, "Data");

    // The optional modules in this build hand their classes over before the engine registers them; the
    // scripting bridge's and the rendering pipeline's classes join the start-up's class lists.
    RegisterPhysics2DModule();
    AddStartupClassList(&RegisterScriptingClasses);
    AddStartupClassList(&RegisterCameraClasses);

    int status = 0;
    // The managed runtime comes first: the engine's start-up already creates script-facing objects.
    // Its failure line is printed by the start itself; nothing of the engine is up yet.
    if (!InitializeScriptingForPlayer(dataFolder.c_str()))
        status = 1;
    else
    {
        SetPlayerScriptingServices(&GetScriptingPlayerServices());
        if (!PlayerInitEngineNoGraphics(dataFolder.c_str(), bundlePath.c_str()))
            status = FailStartup("engine intialization failed");
        else if (!CheckGPUSupport().empty())
            status = FailStartup("gfx device intialization failed");
        else
        {
            // The device goes in between the two halves of the start-up: the first half runs
            // without graphics, and PlayerInitEngineGraphics needs the device in place.
            SetGfxDevice(&device);
            if (!PlayerInitEngineGraphics())
                status = FailStartup("gfx intialization failed");
        }
    }

    // Only a complete start-up gets here. PlayerCleanup runs once on either path, below or in
    // FailStartup, and not at all when scripting did not start.
    if (status == 0)
    {
        PlayerLoadFirstLevel();
        // With 0 frames the first level is still loaded and the shutdown still runs.
        for (int frame = 0; frame < options.frames; ++frame)
        {
            // Time moves before the loop, so the first frame already sees 1/60 s. A paused frame
            // skips PlayerLoop but still advances the clock and counts as run, so a paused player
            // cannot keep the host going for ever.
            clock.AdvanceSeconds(kFrameSeconds);
            if (GetPlayerPause() == 0)
                PlayerLoop();
            ++report.framesRun;
            // Checked after the frame is counted: a quit raised in the third of ten frames gives
            // framesRun 3.
            InputManager* input = GetInputManagerPtr();
            if (input != nullptr && input->ShouldQuit())
            {
                report.quitRequested = true;
                break;
            }
        }
        // Both figures are taken before PlayerCleanup, while the level's objects are still loaded.
        report.framesPresented = device.GetPresentCount();
        PrintfConsole("kavra-player: %d frames, %d objects loaded\n", report.framesRun, CountLoadedObjects());
        PlayerCleanup();
    }

    // Cleared only after the cleanup, so the shutdown still finds the services and the device
    // installed.
    SetGfxDevice(nullptr);
    SetPlayerScriptingServices(nullptr);
    SetShellServices(nullptr);
    SetApplicationContentsPath("");
    return status;
}
} // namespace

// Fills options while reading, so a failed parse can leave some of them set. When an option is
// repeated, its last value wins.
bool ParsePlayerHostArguments(int argc, const char* const* argv, PlayerHostOptions& options,
                              std::string& error)
{
    bool haveBundle = false;
    bool haveFrames = false;
    bool haveMetadata = false;
    for (int i = 1; i < argc; ++i)
    {
        const char* argument = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (std::strcmp(argument, "--bundle") == 0 || std::strcmp(argument, "--preferences") == 0 ||
            std::strcmp(argument, "--write-metadata") == 0)
        {
            if (value == nullptr || value[0] == '\0')
            {
                error = std::string(argument) + " needs a folder";
                return false;
            }
            (argument[2] == 'b'   ? options.bundle
             : argument[2] == 'p' ? options.preferencesFolder
                                  : options.metadataFolder) = value;
            // The letter after the dashes tells the three folder options apart: b, p or w. Another
            // folder option starting with one of these letters would need a different test.
            haveBundle |= argument[2] == 'b';
            haveMetadata |= argument[2] == 'w';
            ++i;
        }
        else if (std::strcmp(argument, "--frames") == 0)
        {
            // The value is null when "--frames" comes last; ParseFrameCount turns that into the
            // same error as a bad number.
            if (!ParseFrameCount(value, options.frames))
            {
                error = "--frames needs a whole number from 0 to 2147483647";
                return false;
            }
            haveFrames = true;
            ++i;
        }
        else
        {
            error = std::string("unknown argument ") + argument;
            return false;
        }
    }
    // Tested after the loop so that the order of arguments does not matter: "--write-metadata out
    // --frames 5" fails just as the reverse does.
    if (haveMetadata)
    {
        if (haveBundle || haveFrames || !options.preferencesFolder.empty())
        {
            error = "--write-metadata stands alone";
            return false;
        }
        return true;
    }
    if (!haveBundle || !haveFrames)
    {
        error = !haveBundle ? "--bundle is missing" : "--frames is missing";
        return false;
    }
    return true;
}

int RunPlayerHost(const PlayerHostOptions& options, PlayerHostReport* report)
{
    PlayerHostReport local;
    PlayerHostReport& out = report != nullptr ? *report : local;
    // A report reused from an earlier run starts from zero again.
    out = PlayerHostReport();
    // Every reading of time in the run comes from this clock.
    ManualMonotonicClock clock;
    return RunEngine(options, out, clock);
}

int PlayerHostMain(int argc, const char* const* argv)
{
    // Stays 1 when the static run time does not start or the arguments are bad.
    int status = 1;
    if (InitializeStaticRuntime())
    {
        // Everything the run allocates is gone before the static clean-up takes the allocators away.
        PlayerHostOptions options;
        std::string error;
        if (!ParsePlayerHostArguments(argc, argv, options, error))
            PrintfConsole("%s\n%s\n", error.c_str(), kPlayerHostUsage);
        else if (!options.metadataFolder.empty())
            status = WriteScriptingMetadataToFolder(options.metadataFolder) ? 0 : 1;
        else
            status = RunPlayerHost(options, nullptr);
    }
    CleanupStaticRuntime();
    return status;
}
