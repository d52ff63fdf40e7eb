#pragma once

// Runs of the whole program in the test process: a bundle whose mainData holds the five managers the
// engine preloads (GraphicsSettings from the rendering pipeline's class list), standard output sent to a file
// (so the engine's console stays on the test's recording callback) and read back, and a player-loop slot that
// tests fill per frame.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/KavraShell.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/iOS/KavraEngineInterface.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/Foundation/Tests/Platform/ChildProcess.h"
#include "Runtime/Player/PlayerLoop/PlayerInit.h"
#include "Runtime/Player/PlayerLoop/PlayerLoop.h"
#include "Runtime/Player/PlayerLoop/PlayerLoopCallbacks.h"
#include "Runtime/Player/PlayerLoop/PlayerState.h"
#include "Runtime/Player/Tests/PlayerLoop/BundleTestSupport.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

namespace shelltest
{
inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Standard output goes to the file (or a pipe's write end) while alive.
class RedirectedStdout
{
public:
    explicit RedirectedStdout(int fd)
    {
        std::fflush(stdout);
        m_Saved = ::dup(1);
        ::dup2(fd, 1);
    }
    ~RedirectedStdout()
    {
        std::fflush(stdout);
        ::dup2(m_Saved, 1);
        ::close(m_Saved);
        std::clearerr(stdout);
    }

private:
    int m_Saved;
};

// The frame hook the player loop calls in the slot after the time update: (frame number from 1).
inline std::function<void(int)>& FrameHook()
{
    static std::function<void(int)> s_Hook;
    return s_Hook;
}
inline int& FrameNumber()
{
    static int s_Frame = 0;
    return s_Frame;
}
inline void CallFrameHook()
{
    ++FrameNumber();
    if (FrameHook())
        FrameHook()(FrameNumber());
}

struct RunResult
{
    int status = -1;
    std::string stdoutText;
    std::string log;
};

class ShellRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        objectmodeltest::StartObjectModel();
        ResetComponentRequirementTable();
        bundletest::WriteTestBundle(folder / "Bundle/Data", &RegisterCameraClasses);
        ASSERT_TRUE(WriteScriptingMetadataToFolder(folder / "Bundle/Data/Managed"));
        objectmodeltest::StopObjectModel();
        KavraKeepEngineStaticsAtShutdown(true);
        FrameNumber() = 0;
        GetPlayerLoopCallbacks().slots[kAfterTimeUpdate] = &CallFrameHook;
    }
    void TearDown() override
    {
        GetPlayerLoopCallbacks().slots[kAfterTimeUpdate] = nullptr;
        FrameHook() = nullptr;
        GetPlayerState().pauseState = 0;
    }

    // The program with --bundle, --home and --preferences of the fixture before the arguments.
    RunResult Run(std::vector<std::string> arguments, bool withBundle = true)
    {
        std::vector<std::string> all = {"kavra-player", "--home", folder / "Home", "--preferences",
                                        folder.Path()};
        if (withBundle)
        {
            all.push_back("--bundle");
            all.push_back(folder / "Bundle");
        }
        // Runs that check the shell's decisions need no GPU: the null surfaces and device, unless the test
        // names an API.
        if (std::find(arguments.begin(), arguments.end(), "--api") == arguments.end())
        {
            all.push_back("--api");
            all.push_back("none");
        }
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<const char*> argv;
        for (const std::string& argument : all)
            argv.push_back(argument.c_str());
        argv.push_back(nullptr);

        RunResult result;
        std::string outFile = folder / "stdout.txt";
        int fd = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        {
            ScopedLogCapture log;
            {
                RedirectedStdout redirect(fd);
                result.status = KavraMain(int(all.size()), argv.data());
            }
            result.log = log.All();
        }
        ::close(fd);
        result.stdoutText = ReadFile(outFile);
        return result;
    }

    // Run in a child process, with the frame hook set there and the text of `after` (run once the program
    // has ended) added to the standard output; status -1 when the child failed.
    // `prepare` runs in the child first and may add arguments: a thread the run needs (a server) must be
    // started there, since a fork while another thread holds an allocator lock leaves the child stuck.
    RunResult RunInChild(std::vector<std::string> arguments, std::function<void(int)> hook,
                         std::function<std::string()> after = nullptr,
                         std::function<void(std::vector<std::string>&)> prepare = nullptr)
    {
        // A start of the program in the child begins as in a new process (a second start in one process
        // keeps the first one's statics).
        const std::string text = testsupport::InChildProcess(
            [&]
            {
                FrameNumber() = 0;
                GetPlayerLoopCallbacks().slots[kAfterTimeUpdate] = &CallFrameHook;
                FrameHook() = hook;
                if (prepare)
                    prepare(arguments);
                RunResult run = Run(arguments);
                const std::string extra = after ? after() : std::string();
                return std::to_string(run.status) + "\n" + run.stdoutText + extra + "\x1e" + run.log;
            });
        RunResult result;
        const size_t line = text.find('\n');
        const size_t split = text.find('\x1e');
        if (line == std::string::npos || split == std::string::npos)
            return result;
        result.status = std::atoi(text.c_str());
        result.stdoutText = text.substr(line + 1, split - line - 1);
        result.log = text.substr(split + 1);
        return result;
    }

    TemporaryFolder folder;
};
} // namespace shelltest
