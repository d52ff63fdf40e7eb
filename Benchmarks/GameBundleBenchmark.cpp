// Loading a level of the game bundle to the end of its first frame, per 1000 of the level's stored objects,
// beside loading the engine's sample bundle's level of the most objects the same way. Goal: a menu level
// costs no more per object than the engine's own scene: the ratio <= 1.2, reported per scene.
//
// Each load starts this program again as a child with `--level-child`. The child runs the player (the
// shell's KavraMain, as kavra-player does, with the same script images) headless with `--api none` on the
// virtual clock. In its first frame (the player-loop slot after the time update) it asks for the level by
// name as Application.LoadLevel does and starts its stopwatch; when the loaded level is the one asked for
// and one more frame has begun (the level's awake, start and first update have run), it writes into a pipe
// the seconds since the request and the scene's object count then (its game objects and components: what the
// file held and what its screens made in their start), and leaves at once. The time of one load is
// those seconds per 1000 objects (the level file's own count is reported beside it). The peer's level is the
// sample bundle's level whose file holds the most objects (found by the child of each load). The game's
// camera-only levels (20, 22) and the race (23, whose car is built over many frames) are not menu levels.
//
// The two sides are measured in pairs: each repetition of a scene's benchmark loads the scene's level and the
// sample's level back to back (which goes first alternates), so that both see the same machine; the
// sample's benchmark of that scene then reports the sample loads of those same pairs (or loads its own when
// run alone). A load's wall time swings by a few milliseconds from run to run (the loading thread yields
// a millisecond per texture it reads and waits for the procedural outputs), so the ratio is that of the
// medians over kPairs pairs, printed beside the goal per scene. A second block compares the
// children's CPU time (all threads, over the same span) per 1000 objects the same way: the work of a load
// without its threads' idle waits, which is steady where the wall time is not.
//
// Run as `taskset -c 0,1 GameBundleBenchmark` for the two cores of the goal.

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
#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Benchmarks/ChildRun.h"
#include "Classes/KavraShell.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassIDs.h"
#include "Runtime/Player/Loading/LevelLoading.h"
#include "Runtime/Player/Loading/PreloadManager.h"
#include "Runtime/Player/PlayerLoop/PlayerLoopCallbacks.h"
#include "Runtime/Player/SerializedFile/PersistentManager.h"
#include "Runtime/Player/SerializedFile/SerializedFile.h"
#include "Runtime/Player/Settings/BuildSettings.h"

#include "Benchmarks/BenchmarkRatios.h"

extern char** environ;

namespace
{
constexpr const char* kChildFlag = "--level-child";
// The child gives up after this many frames (a level that never arrives).
constexpr int kFrameBound = 600;
// The name the child takes for the sample bundle's level of the most objects.
constexpr const char* kMostObjects = "*";
// Pairs of loads per scene (the repetitions whose medians are compared).
constexpr int kPairs = 11;

// The game's scene value names, by scene (the levels' names).
const char* const kSceneNames[] = {"Boot",       "Splash",       "Language",    "Title",       "MainMenu",
                                   "Options",    "Login",        "Register",    "Garage",      "Dealership",
                                   "Career",     "CareerSeries", "QuickRace",   "TrackSelect", "ModeSelect",
                                   "RaceSetup",  "Showroom",     "Results",     "RaceRewards", "Leaderboard",
                                   "ControlLayout", "Achievements", "Paint",    "Race",        "Shop",
                                   "Credits",    "ProfileSync"};

struct LevelStamp
{
    double seconds = 0; // [s] from the request to the start of the frame after the level's first
    int64_t objects = 0; // game objects and components alive then
    int64_t stored = 0;  // the level file's objects
    int64_t frames = 0;
    double cpuSeconds = 0; // [s] the child's CPU time (all its threads) over the same span
};

int64_t SceneObjects()
{
    std::vector<Object*> objects;
    Object::FindAllDerivedObjects(ClassID::GameObject, &objects, false);
    const size_t gameObjects = objects.size();
    objects.clear();
    Object::FindAllDerivedObjects(ClassID::Component, &objects, false);
    return int64_t(gameObjects + objects.size());
}

double ReadClock(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

int g_ChildPipe = -1;
std::string g_LevelName;
double g_Start = 0;
double g_CpuStart = 0;
int g_Frame = 0;
int g_ArrivedFrame = -1;

// The level's file (its scene path) and its stored object count.
int64_t ObjectsOfLevel(const std::string& name)
{
    std::string scenePath, assetPath;
    int index = -1;
    if (!GetLevelPathAndAssetPath(name, -1, scenePath, assetPath, index))
        return 0;
    SerializedFile* file = GetPersistentManager().OpenSerializedFileByPath(scenePath);
    return file != nullptr ? int64_t(file->GetObjects().size()) : 0;
}

void Report(const LevelStamp& stamp)
{
    const bool written = write(g_ChildPipe, &stamp, sizeof(stamp)) == ssize_t(sizeof(stamp));
    _exit(written ? 0 : 4);
}

void EveryFrame()
{
    ++g_Frame;
    if (g_Frame == 1)
    {
        if (g_LevelName == kMostObjects)
        {
            BuildSettings& settings = GetBuildSettings();
            int64_t most = -1;
            for (int level = 0; level < settings.GetLevelCount(); ++level)
            {
                const std::string name = settings.GetLevelName(level).c_str();
                const int64_t objects = ObjectsOfLevel(name);
                if (objects > most)
                {
                    most = objects;
                    g_LevelName = name;
                }
            }
        }
        g_Start = ReadClock(CLOCK_MONOTONIC);
        g_CpuStart = ReadClock(CLOCK_PROCESS_CPUTIME_ID);
        if (PreloadLevelOperation* operation = LoadLevelAsync(g_LevelName, -1, false, true))
            operation->Release();
        return;
    }
    if (g_ArrivedFrame < 0 && GetLoadedLevelName() == g_LevelName)
        g_ArrivedFrame = g_Frame;
    if (g_ArrivedFrame >= 0 && g_Frame > g_ArrivedFrame)
    {
        const double seconds = ReadClock(CLOCK_MONOTONIC) - g_Start;
        const double cpuSeconds = ReadClock(CLOCK_PROCESS_CPUTIME_ID) - g_CpuStart;
        Report({seconds, SceneObjects(), ObjectsOfLevel(g_LevelName), g_Frame, cpuSeconds});
    }
    if (g_Frame >= kFrameBound)
        Report({0, 0, 0, g_Frame});
}

// The child: argv = program, flag, pipe descriptor, bundle folder, level name, scratch folder.
int RunChild(char** argv)
{
    g_ChildPipe = std::atoi(argv[2]);
    const std::string bundle = argv[3];
    g_LevelName = argv[4];
    const std::string folder = argv[5];
    const std::string preferences = folder + "/Preferences";
    const std::string home = folder + "/Home";
    const std::string frames = std::to_string(kFrameBound + 10);
    const char* arguments[] = {"kavra-player", "--bundle", bundle.c_str(),     "--preferences", preferences.c_str(),
                               "--home",       home.c_str(), "--frames",        frames.c_str(), "--api",
                               "none",         nullptr};
    GetPlayerLoopCallbacks().slots[kAfterTimeUpdate] = &EveryFrame;
    KavraMain(int(std::size(arguments)) - 1, arguments);
    return 5; // the run ended without reporting
}

std::string g_ScratchFolder;

// One load in a child process; false (with the reason) when it reported nothing or the level never came.
bool LoadOnce(const std::string& bundle, const std::string& level, LevelStamp& stamp, std::string& error)
{
    std::error_code ignored;
    std::filesystem::remove_all(g_ScratchFolder + "/Preferences", ignored);
    std::filesystem::remove_all(g_ScratchFolder + "/Home", ignored);
    const benchchild::Outcome outcome =
        benchchild::RunChildForRecord(kChildFlag, {bundle, level, g_ScratchFolder}, &stamp, sizeof(stamp));
    if (!outcome.ok || stamp.objects <= 0)
    {
        error = benchchild::FailureText(outcome, "the level " + level + " did not load");
        return false;
    }
    return true;
}

// [ms] per 1000 objects of one load.
double MillisecondsPer1000(const LevelStamp& stamp)
{
    return stamp.seconds * 1e6 / double(stamp.objects);
}

void ReportLoad(benchmark::State& state, const LevelStamp& stamp)
{
    state.SetIterationTime(MillisecondsPer1000(stamp) * 1e-3);
    state.counters["load_ms"] = stamp.seconds * 1000.0;
    state.counters["cpu_per_1000"] = stamp.cpuSeconds * 1e6 / double(stamp.objects);
    state.counters["objects"] = double(stamp.objects);
    state.counters["stored"] = double(stamp.stored);
}

// The sample's loads measured beside each scene's, in the order of the scene's repetitions.
std::map<int64_t, std::deque<LevelStamp>> s_SampleBeside;

// The game's level of the scene (the benchmark's argument), per 1000 objects, each repetition one pair
// with a load of the sample's level.
void BM_GameMenuLevel(benchmark::State& state)
{
    const int64_t scene = state.range(0);
    state.SetLabel(kSceneNames[scene]);
    static std::map<int64_t, int> s_Turns;
    for (auto _ : state)
    {
        const bool sampleFirst = (s_Turns[scene]++ % 2) != 0;
        LevelStamp game, sample;
        std::string error;
        const bool ok = sampleFirst ? LoadOnce(KAVRA_SAMPLE_BUNDLE, kMostObjects, sample, error) &&
                                          LoadOnce(KAVRA_GAME_BUNDLE, kSceneNames[scene], game, error)
                                    : LoadOnce(KAVRA_GAME_BUNDLE, kSceneNames[scene], game, error) &&
                                          LoadOnce(KAVRA_SAMPLE_BUNDLE, kMostObjects, sample, error);
        if (!ok)
        {
            state.SkipWithError(error.c_str());
            break;
        }
        ReportLoad(state, game);
        s_SampleBeside[scene].push_back(sample);
    }
}

// The sample bundle's level of the most objects, per 1000 objects: the loads paired with the scene's (the
// argument), else one of its own.
void BM_SampleLevel(benchmark::State& state)
{
    std::deque<LevelStamp>& beside = s_SampleBeside[state.range(0)];
    for (auto _ : state)
    {
        LevelStamp stamp;
        std::string error;
        if (!beside.empty())
        {
            stamp = beside.front();
            beside.pop_front();
        }
        else if (!LoadOnce(KAVRA_SAMPLE_BUNDLE, kMostObjects, stamp, error))
        {
            state.SkipWithError(error.c_str());
            break;
        }
        ReportLoad(state, stamp);
    }
}

// Both sides of a pair: one load per repetition for each menu scene, timed by hand.
void PairedMenuSceneLoads(benchmark::internal::Benchmark* benchmark)
{
    for (int scene = 0; scene < 27; ++scene)
        if (scene != 20 && scene != 22 && scene != 23)
            benchmark->Arg(scene);
    benchmark->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(kPairs)
        ->ReportAggregatesOnly(true);
}
BENCHMARK(BM_GameMenuLevel)->Apply(PairedMenuSceneLoads);
BENCHMARK(BM_SampleLevel)->Apply(PairedMenuSceneLoads);
// The ratio lines of the wall times, then the same of the children's CPU time per 1000 objects (medians):
// the work of a load apart from the idle waits of its threads.
class LoadReporter : public BenchmarkRatios::Reporter
{
public:
    LoadReporter() : Reporter({{"BM_GameMenuLevel", "BM_SampleLevel", kGoal, false}}) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        Reporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            const auto counter = run.counters.find("cpu_per_1000");
            if (run.error_occurred || run.run_type != Run::RT_Aggregate || run.aggregate_name != "median" ||
                counter == run.counters.end())
                continue;
            benchmark::BenchmarkName rest = run.run_name;
            rest.function_name.clear();
            m_Cpu[{run.run_name.function_name, rest.str()}] = counter->second.value;
        }
    }

    void Finalize() override
    {
        Reporter::Finalize();
        bool header = false;
        for (const auto& [key, game] : m_Cpu)
        {
            const auto peer = m_Cpu.find({"BM_SampleLevel", key.second});
            if (key.first != "BM_GameMenuLevel" || peer == m_Cpu.end() || peer->second <= 0)
                continue;
            if (!header)
                std::printf("\ngame / sample (children's CPU time per 1000 objects, medians)\n");
            header = true;
            std::printf("  %s/%s / BM_SampleLevel: %.2f (goal %s)\n", key.first.c_str(), key.second.c_str(),
                        game / peer->second, kGoal);
        }
        std::fflush(stdout);
    }

private:
    static constexpr const char* kGoal = "<= 1.2";
    std::map<std::pair<std::string, std::string>, double> m_Cpu;
};
} // namespace

int main(int argc, char** argv)
{
    if (argc == 6 && std::strcmp(argv[1], kChildFlag) == 0)
        return RunChild(argv);
    LoadReporter reporter;
    return benchchild::RunWithScratchFolder(argc, argv, "GameBundleBenchmark", g_ScratchFolder, reporter);
}
