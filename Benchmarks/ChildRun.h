#pragma once

// The benchmarks that time a whole player run (start-up, a level's load, a race) run this program again as a
// child for each repetition: `/proc/self/exe FLAG WRITE-END ARGUMENTS...`, its console going nowhere, and the
// child writes one fixed-size record into the pipe's write end it is handed, then exits 0.

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace benchchild
{
struct Outcome
{
    bool ok = false;         // the whole record came and the child exited 0
    std::string spawnError;  // set when the child could not be started
    int status = 0;          // the child's wait status
    double spawnedAt = 0.0;  // [s] the monotonic clock just before the spawn
};

inline double MonotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Runs the child and reads its record of `size` bytes into `record`.
inline Outcome RunChildForRecord(const char* flag, const std::vector<std::string>& arguments, void* record,
                                 size_t size)
{
    Outcome outcome;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
    {
        outcome.spawnError = std::strerror(errno);
        return outcome;
    }
    const std::string writeEnd = std::to_string(fds[1]);
    std::vector<char*> argv = {const_cast<char*>("/proc/self/exe"), const_cast<char*>(flag),
                               const_cast<char*>(writeEnd.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The write end stays open in the child under its own number; the console goes nowhere.
    posix_spawn_file_actions_adddup2(&actions, fds[1], fds[1]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    outcome.spawnedAt = MonotonicSeconds();
    const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    ssize_t got = 0;
    if (spawned == 0)
    {
        do
            got = read(fds[0], record, size);
        while (got < 0 && errno == EINTR);
    }
    close(fds[0]);
    if (spawned != 0)
    {
        outcome.spawnError = std::strerror(spawned);
        return outcome;
    }
    waitpid(child, &outcome.status, 0);
    outcome.ok = got == ssize_t(size) && WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0;
    return outcome;
}

// The reason a run failed: the spawn's error, or what the caller expected and the child's status.
inline std::string FailureText(const Outcome& outcome, const std::string& expected)
{
    if (!outcome.spawnError.empty())
        return "spawn: " + outcome.spawnError;
    return expected + " (status " + std::to_string(outcome.status) + ")";
}
// The parent's side of such a benchmark: Google Benchmark's start with the arguments checked, a scratch folder
// under /tmp for the children's preferences and homes (its path into `folder` while the benchmarks run), the
// benchmarks reported through the reporter, then the folder removed. The program's exit status.
inline int RunWithScratchFolder(int& argc, char** argv, const char* program, std::string& folder,
                                benchmark::BenchmarkReporter& reporter)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::string pattern = std::string("/tmp/") + program + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
    {
        std::fprintf(stderr, "%s: no scratch folder: %s\n", program, std::strerror(errno));
        return 1;
    }
    folder = pattern;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    benchmark::Shutdown();
    return 0;
}
} // namespace benchchild
