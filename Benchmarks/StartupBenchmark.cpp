// Start-up of the player on the sample bundle, from a fresh process to its first frame: the wall time
// beside the process's own CPU time (every thread's) over the same span. A start-up that sleeps or polls
// while nothing runs shows as wall time above CPU time. Goal: wall within 1.2x of CPU.
//
// Each iteration starts this program again as a child with `--startup-child` and the rendering API. The
// child runs the player (the shell's KavraMain, as kavra-player does, with the sample's script images) on
// the bundle the build writes; in the first frame (the player-loop slot after the time update) it writes
// its monotonic clock and its process CPU clock into a pipe and leaves at once, so shut-down is not
// counted. The wall span starts in the parent just before the spawn; the CPU span is the child's whole
// life up to that point (loading the program included). The reported time is the wall time; the counters
// give both, and the closing lines the ratio of the same start-ups' sums (with repetitions, the median of
// the repetitions' ratios).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Benchmarks/ChildRun.h"
#include "Classes/KavraShell.h"
#include "Runtime/Player/PlayerLoop/PlayerLoopCallbacks.h"

extern char** environ;

namespace
{
constexpr const char* kChildFlag = "--startup-child";
constexpr const char* kApis[] = {"none", "gles3"};

struct Stamp
{
    double monotonic = 0; // [s]
    double cpu = 0;       // [s], the child's process clock
};

double ReadClock(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

int g_ChildPipe = -1;

void AtFirstFrame()
{
    const Stamp stamp{ReadClock(CLOCK_MONOTONIC), ReadClock(CLOCK_PROCESS_CPUTIME_ID)};
    const bool written = write(g_ChildPipe, &stamp, sizeof(stamp)) == ssize_t(sizeof(stamp));
    _exit(written ? 0 : 4);
}

// The child: argv = program, flag, pipe descriptor, API, scratch folder.
int RunChild(char** argv)
{
    g_ChildPipe = std::atoi(argv[2]);
    const std::string folder = argv[4];
    const std::string preferences = folder + "/Preferences";
    const std::string home = folder + "/Home";
    const char* arguments[] = {"kavra-player",
                               "--bundle",
                               KAVRA_SAMPLE_BUNDLE,
                               "--preferences",
                               preferences.c_str(),
                               "--home",
                               home.c_str(),
                               "--frames",
                               "1",
                               "--api",
                               argv[3],
                               nullptr};
    GetPlayerLoopCallbacks().slots[kAfterTimeUpdate] = &AtFirstFrame;
    KavraMain(int(std::size(arguments)) - 1, arguments);
    return 5; // the run ended without a first frame
}

// One start-up in a child process; false (with the reason) when it gave no first frame.
bool StartUpOnce(const char* api, const std::string& folder, double& wall, double& cpu, std::string& error)
{
    Stamp stamp;
    const benchchild::Outcome outcome = benchchild::RunChildForRecord(kChildFlag, {api, folder}, &stamp, sizeof(stamp));
    if (!outcome.ok)
    {
        error = benchchild::FailureText(outcome, "the player gave no first frame");
        return false;
    }
    wall = stamp.monotonic - outcome.spawnedAt;
    cpu = stamp.cpu;
    return true;
}

// The children's preferences and home folders, made by main and removed after the runs.
std::string g_ScratchFolder;

void StartUp(benchmark::State& state)
{
    const std::string& folder = g_ScratchFolder;
    const char* api = kApis[state.range(0)];
    double wallSum = 0, cpuSum = 0;
    for (auto _ : state)
    {
        double wall = 0, cpu = 0;
        std::string error;
        if (!StartUpOnce(api, folder, wall, cpu, error))
        {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(wall);
        wallSum += wall;
        cpuSum += cpu;
    }
    state.SetLabel(std::string("--api ") + api);
    if (state.iterations() > 0)
    {
        state.counters["wall_ms"] = wallSum * 1000.0 / double(state.iterations());
        state.counters["cpu_ms"] = cpuSum * 1000.0 / double(state.iterations());
        state.counters["wall_per_cpu"] = cpuSum > 0 ? wallSum / cpuSum : 0.0;
    }
}

void BM_StartupToFirstFrame(benchmark::State& state)
{
    StartUp(state);
}
BENCHMARK(BM_StartupToFirstFrame)
    ->DenseRange(0, 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// The console's table, then one line per API: wall over CPU time beside the goal.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            const bool median = run.run_type == Run::RT_Aggregate;
            if (run.error_occurred || (median && run.aggregate_name != "median"))
                continue;
            auto ratio = run.counters.find("wall_per_cpu");
            if (ratio == run.counters.end())
                continue;
            Entry& entry = m_Ratios[run.report_label];
            if (median || !entry.median)
                entry = Entry{double(ratio->second), median};
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (!m_Ratios.empty())
            std::printf("\nstart-up to the first frame, wall / CPU%s\n",
                        m_Ratios.begin()->second.median ? " (medians)" : "");
        for (const auto& [label, entry] : m_Ratios)
            std::printf("  %s: %.2f (goal <= 1.2)\n", label.c_str(), entry.ratio);
        std::fflush(stdout);
    }

private:
    struct Entry
    {
        double ratio = 0;
        bool median = false;
    };
    std::map<std::string, Entry> m_Ratios;
};
} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], kChildFlag) == 0)
        return RunChild(argv);
    RatioReporter reporter;
    return benchchild::RunWithScratchFolder(argc, argv, "StartupBenchmark", g_ScratchFolder, reporter);
}
