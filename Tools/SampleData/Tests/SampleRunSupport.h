#pragma once

// Runs of the player program in the test process on the sample bundle as the build writes it (the tool's
// files and the player's runtime metadata), with standard output sent to a file so that the engine's
// console stays on the test's log capture.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"
#include "Classes/KavraShell.h"
#include "Classes/Tests/ShellTestSupport.h"
#include "Runtime/Foundation/GameObject/ComponentRequirement.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/Player/PlayerLoop/PlayerLoopCallbacks.h"
#include "Runtime/Player/PlayerLoop/PlayerState.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/iOS/KavraEngineInterface.h"
#include "Tools/SampleData/SampleData.h"

namespace sampletest
{
// What a run of the program on the bundle is given.
struct SampleRunOptions
{
    std::string bundle;
    std::string preferencesFolder;
    int frames = 0;
    // More arguments after the usual ones (--script FILE …).
    std::vector<std::string> extra;
};

inline void WriteSampleBundle(const std::string& bundle)
{
    objectmodeltest::StartObjectModel();
    ResetComponentRequirementTable();
    std::string error;
    ASSERT_TRUE(sampledata::WriteSampleDataFolder(bundle + "/Data", error)) << error;
    ASSERT_TRUE(WriteScriptingMetadataToFolder(bundle + "/Data/Managed"));
    objectmodeltest::StopObjectModel();
}

// Runs the program in this process on options.bundle for options.frames frames; answers the exit status.
inline int RunHostInProcess(const SampleRunOptions& options, TemporaryFolder& folder)
{
    std::vector<std::string> arguments = {"kavra-player",
                                          "--bundle",
                                          options.bundle,
                                          "--preferences",
                                          options.preferencesFolder,
                                          "--home",
                                          folder / "Home",
                                          "--frames",
                                          std::to_string(options.frames)};
    arguments.insert(arguments.end(), options.extra.begin(), options.extra.end());
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    KavraKeepEngineStaticsAtShutdown(true);
    int out = ::open((folder / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int status = -1;
    {
        shelltest::RedirectedStdout redirect(out);
        status = KavraMain(int(arguments.size()), argv.data());
    }
    ::close(out);
    return status;
}

class SampleRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An audio manager loaded outside a player run sets the kit up on the capture output, not a device.
        AudioKit::HostAudioChoice quiet;
        quiet.output = AudioKit::HostOutput::kCaptureVirtual;
        AudioKit::SetHostAudioBackend(quiet);
        ASSERT_NO_FATAL_FAILURE(WriteSampleBundle(folder / "Bundle"));
        options.bundle = folder / "Bundle";
        options.preferencesFolder = folder.Path();
    }
    void TearDown() override
    {
        GetPlayerLoopCallbacks().slots[kAfterTimeUpdate] = nullptr;
        AudioKit::ResetHostAudioBackend();
        // The shutdown leaves the player paused; the next run in this process starts running.
        GetPlayerState().pauseState = 0;
    }

    TemporaryFolder folder;
    SampleRunOptions options;
};
} // namespace sampletest
