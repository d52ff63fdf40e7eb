// The game bundle's whole race in the player, from the boot level to the exit (or to the frame bound), on
// the null device: the wall time, the process's CPU time and the frames per second, beside the physics steps
// of the same run alone (the time spent inside the physics module's fixed step). Goal: the race runs at least
// 20 times faster than real time on two cores (a 60-s race in under 3 s): race seconds / wall seconds >= 20.
//
// Each iteration starts this program again as a child with `--race-child`; run the program under
// `taskset -c 0,1` for the goal's two cores (the child inherits the parent's cores). The child runs the
// player (the shell's KavraMain, as kavra-player does, with the same script images) headless with
// `--api none` on the game bundle the build writes, with the race's event script (the accelerator held)
// and make race's frame bound. In its first frame (the player-loop slot after the time update) it puts a
// stopwatch around the physics module's fixed-step slot. When the run ends (the race's exit quits the
// player, whose last frame's clocks close the span, or the frame bound ends it with the terminate notice)
// it writes into a pipe its monotonic clock, its process CPU clock, the frames run, the fixed steps and
// their seconds and the race's clock, and leaves at once: the engine's teardown is not counted. The wall
// span starts in the parent just before the spawn; the CPU span is the child's whole life to that point
// (loading the program and the bundle included). The counters tell whether the run ended by itself
// (`exited` 1: the race quit before the frame bound) or at the bound.
//
// Run with --benchmark_repetitions=5 for medians; the closing lines give the race's speed over real time
// and the physics steps' share of the wall time beside the goal.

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
#include "Runtime/Player/Time/TimeManager.h"

extern char** environ;

namespace
{
constexpr const char* kChildFlag = "--race-child";
// Frames on the virtual clock (30 a second): make race's bound, 400 s of race, well above the start, the
// race and the exit.
constexpr int kFrameBound = 12000;
constexpr double kGoalTimesRealTime = 20.0;

struct RaceStamp
{
    double monotonic = 0;      // [s]
    double cpu = 0;            // [s], the child's process clock
    double physicsSeconds = 0; // [s] inside the physics fixed-step slot
    double raceSeconds = 0;    // [s] the game clock in the last frame
    int64_t frames = 0;
    int64_t physicsSteps = 0;
};

double ReadClock(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The child's state: the pipe, what it counts and the physics module's own fixed-step hook.
int g_ChildPipe = -1;
RaceStamp g_Stamp;
PlayerLoopCallback g_PhysicsStep = nullptr;

void TimedPhysicsStep()
{
    const double start = ReadClock(CLOCK_MONOTONIC);
    g_PhysicsStep();
    g_Stamp.physicsSeconds += ReadClock(CLOCK_MONOTONIC) - start;
    ++g_Stamp.physicsSteps;
}

void EveryFrame()
{
    // Read here: at the terminate notice the managers are gone, and a race that quits by itself ends its
    // loop without the notice (its last frame's clocks then close the span).
    g_Stamp.raceSeconds = GetTimeManager().GetCurTime();
    g_Stamp.monotonic = ReadClock(CLOCK_MONOTONIC);
    g_Stamp.cpu = ReadClock(CLOCK_PROCESS_CPUTIME_ID);
    if (g_Stamp.frames++ == 0)
    {
        PlayerLoopCallback& slot = GetPlayerLoopCallbacks().slots[kPhysicsFixedUpdate];
        if (slot != nullptr && slot != &TimedPhysicsStep)
        {
            g_PhysicsStep = slot;
            slot = &TimedPhysicsStep;
        }
    }
}

[[noreturn]] void Report()
{
    const bool written = write(g_ChildPipe, &g_Stamp, sizeof(g_Stamp)) == ssize_t(sizeof(g_Stamp));
    _exit(written ? 0 : 4);
}

// The frame bound ends the run with the terminate notice.
void AtTerminate(const Notification&)
{
    g_Stamp.monotonic = ReadClock(CLOCK_MONOTONIC);
    g_Stamp.cpu = ReadClock(CLOCK_PROCESS_CPUTIME_ID);
    Report();
}

// The child: argv = program, flag, pipe descriptor, scratch folder.
int RunChild(char** argv)
{
    g_ChildPipe = std::atoi(argv[2]);
    const std::string folder = argv[3];
    const std::string preferences = folder + "/Preferences";
    const std::string home = folder + "/Home";
    const std::string frames = std::to_string(kFrameBound);
    const char* arguments[] = {"kavra-player",
                               "--bundle",
                               KAVRA_GAME_BUNDLE,
                               "--script",
                               KAVRA_SOURCE_DIR "/Tools/GameData/RaceInput.script",
                               "--preferences",
                               preferences.c_str(),
                               "--home",
                               home.c_str(),
                               "--frames",
                               frames.c_str(),
                               "--api",
                               "none",
                               nullptr};
    GetPlayerLoopCallbacks().slots[kAfterTimeUpdate] = &EveryFrame;
    static const KavraLifecycleListener listener{nullptr, nullptr, nullptr, nullptr, nullptr, &AtTerminate};
    KavraRegisterLifecycleListener(&listener);
    const int status = KavraMain(int(std::size(arguments)) - 1, arguments);
    if (status != 0 || g_Stamp.frames == 0)
        return 5; // the player failed or never ran a frame
    // The race quit by itself: the engine's teardown is behind it and not counted.
    Report();
}

// One race in a child process; false (with the reason) when it reported nothing.
bool RaceOnce(const std::string& folder, double& wall, RaceStamp& stamp, std::string& error)
{
    const benchchild::Outcome outcome = benchchild::RunChildForRecord(kChildFlag, {folder}, &stamp, sizeof(stamp));
    if (!outcome.ok)
    {
        error = benchchild::FailureText(outcome, "the player reported no end of the race");
        return false;
    }
    wall = stamp.monotonic - outcome.spawnedAt;
    return true;
}

// The children's preferences and home folders, made by main and removed after the runs.
std::string g_ScratchFolder;

void BM_GameRaceToExit(benchmark::State& state)
{
    double wallSum = 0;
    RaceStamp sum;
    int64_t exited = 0;
    for (auto _ : state)
    {
        // A fresh profile each race: the launcher and the race start from the same saved state.
        std::error_code ignored;
        std::filesystem::remove_all(g_ScratchFolder + "/Preferences", ignored);
        std::filesystem::remove_all(g_ScratchFolder + "/Home", ignored);
        double wall = 0;
        RaceStamp stamp;
        std::string error;
        if (!RaceOnce(g_ScratchFolder, wall, stamp, error))
        {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(wall);
        wallSum += wall;
        sum.cpu += stamp.cpu;
        sum.physicsSeconds += stamp.physicsSeconds;
        sum.raceSeconds += stamp.raceSeconds;
        sum.frames += stamp.frames;
        sum.physicsSteps += stamp.physicsSteps;
        exited += stamp.frames < kFrameBound ? 1 : 0;
    }
    const double n = double(state.iterations());
    if (n == 0 || wallSum <= 0)
        return;
    state.counters["wall_s"] = wallSum / n;
    state.counters["cpu_s"] = sum.cpu / n;
    state.counters["race_s"] = sum.raceSeconds / n;
    state.counters["frames"] = double(sum.frames) / n;
    state.counters["fps"] = double(sum.frames) / wallSum;
    state.counters["physics_steps"] = double(sum.physicsSteps) / n;
    state.counters["physics_s"] = sum.physicsSeconds / n;
    state.counters["physics_share"] = sum.physicsSeconds / wallSum;
    state.counters["x_real_time"] = sum.raceSeconds / wallSum;
    state.counters["x_real_time_cpu"] = sum.cpu > 0 ? sum.raceSeconds / sum.cpu : 0.0;
    state.counters["exited"] = double(exited) / n;
}
BENCHMARK(BM_GameRaceToExit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The console's table, then the race's speed over real time beside the goal, and the physics' share.
class RaceReporter : public benchmark::ConsoleReporter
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
            if (median || !m_Entry.median)
                m_Entry = Entry{Counter(run, "x_real_time"),
                                Counter(run, "x_real_time_cpu"),
                                Counter(run, "physics_share"),
                                Counter(run, "exited"),
                                Counter(run, "race_s"),
                                median,
                                true};
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (!m_Entry.seen)
            return;
        std::printf("\nthe race on the null device%s: %.1f s of race, %s\n",
                    m_Entry.median ? " (medians)" : "", m_Entry.raceSeconds,
                    m_Entry.exited >= 1.0 ? "ended by its exit" : "ended at the frame bound");
        std::printf("  race seconds / wall seconds: %.1f (goal >= %.0f)\n", m_Entry.timesRealTime,
                    kGoalTimesRealTime);
        std::printf("  race seconds / CPU seconds (every thread's): %.1f (goal >= %.0f)\n",
                    m_Entry.timesRealTimeCpu, kGoalTimesRealTime);
        std::printf("  physics steps / wall: %.2f\n", m_Entry.physicsShare);
        std::fflush(stdout);
    }

private:
    static double Counter(const Run& run, const char* name)
    {
        auto found = run.counters.find(name);
        return found != run.counters.end() ? double(found->second) : 0.0;
    }
    struct Entry
    {
        double timesRealTime = 0;
        double timesRealTimeCpu = 0;
        double physicsShare = 0;
        double exited = 0;
        double raceSeconds = 0;
        bool median = false;
        bool seen = false;
    };
    Entry m_Entry;
};
} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], kChildFlag) == 0)
        return RunChild(argv);
    RaceReporter reporter;
    return benchchild::RunWithScratchFolder(argc, argv, "GameRaceBenchmark", g_ScratchFolder, reporter);
}
