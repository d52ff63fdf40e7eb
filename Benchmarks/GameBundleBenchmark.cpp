// Loading a level of the game bundle to the end of its first frame, per 1000 of the level's stored objects,
// beside loading the engine's sample bundle's level of the most objects the same way. Goal: a menu level
// costs no more per object than the engine's own scene: the ratio <= 1.2, reported per scene.
//
// Each iteration starts this program again as a child with `--level-child`. The child runs the player (the
// shell's KavraMain, as kavra-player does, with the same script images) headless with `--api none` on the
// virtual clock. In its first frame (the player-loop slot after the time update) it asks for the level by
// name as Application.LoadLevel does and starts its stopwatch; when the loaded level is the one asked for
// and one more frame has begun (the level's awake, start and first update have run), it writes into a pipe
// the seconds since the request and the scene's object count then (its game objects and components: what the
// file held and what its screens made in their start), and leaves at once. The time of one iteration is
// those seconds per 1000 objects (the level file's own count is reported beside it). The peer's level is the sample bundle's level whose file
// holds the most objects (found by the child of each iteration). The game's camera-only levels (20, 22) and
// the race (23, whose car is built over many frames) are not menu levels.
//
// Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true for interleaved medians.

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
        if (PreloadLevelOperation* operation = LoadLevelAsync(g_LevelName, -1, false, true))
            operation->Release();
        return;
    }
    if (g_ArrivedFrame < 0 && GetLoadedLevelName() == g_LevelName)
        g_ArrivedFrame = g_Frame;
    if (g_ArrivedFrame >= 0 && g_Frame > g_ArrivedFrame)
    {
        const double seconds = ReadClock(CLOCK_MONOTONIC) - g_Start;
        Report({seconds, SceneObjects(), ObjectsOfLevel(g_LevelName), g_Frame});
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

void RunLoads(benchmark::State& state, const std::string& bundle, const std::string& level)
{
    double seconds = 0;
    int64_t objects = 0, stored = 0;
    for (auto _ : state)
    {
        LevelStamp stamp;
        std::string error;
        if (!LoadOnce(bundle, level, stamp, error))
        {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(stamp.seconds * 1000.0 / double(stamp.objects));
        seconds += stamp.seconds;
        objects = stamp.objects;
        stored = stamp.stored;
    }
    const double n = double(state.iterations());
    if (n == 0)
        return;
    state.counters["load_ms"] = seconds * 1000.0 / n;
    state.counters["objects"] = double(objects);
    state.counters["stored"] = double(stored);
}

// The game's level of the scene (the benchmark's argument), per 1000 objects.
void BM_GameMenuLevel(benchmark::State& state)
{
    state.SetLabel(kSceneNames[state.range(0)]);
    RunLoads(state, KAVRA_GAME_BUNDLE, kSceneNames[state.range(0)]);
}
// The sample bundle's level of the most objects, per 1000 objects (the argument only pairs it with the
// scene's run).
void BM_SampleLevel(benchmark::State& state)
{
    RunLoads(state, KAVRA_SAMPLE_BUNDLE, kMostObjects);
}

void MenuScenes(benchmark::internal::Benchmark* benchmark)
{
    for (int scene = 0; scene < 27; ++scene)
        if (scene != 20 && scene != 22 && scene != 23)
            benchmark->Arg(scene);
}
BENCHMARK(BM_GameMenuLevel)->Apply(MenuScenes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SampleLevel)->Apply(MenuScenes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

int main(int argc, char** argv)
{
    if (argc == 6 && std::strcmp(argv[1], kChildFlag) == 0)
        return RunChild(argv);
    BenchmarkRatios::Reporter reporter({{"BM_GameMenuLevel", "BM_SampleLevel", "<= 1.2"}});
    return benchchild::RunWithScratchFolder(argc, argv, "GameBundleBenchmark", g_ScratchFolder, reporter);
}
