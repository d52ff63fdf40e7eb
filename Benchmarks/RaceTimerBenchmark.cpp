// One frame of the running race timer: RaceTimer::Update turns the lap time into its interval, writes the
// nine-character time text into its builder and shows it on the lap label (a kit label without a font, so
// no glyph layout is timed), beside snprintf of the same text from the same seconds into a buffer. Frames
// are 1/60 s apart, so the text changes every frame. Goals: <= 2x the snprintf loop, and no collector
// bytes per frame beyond the one new label text a changed time needs ("gc_bytes_per_frame"; the second
// run, frames a tenth of a millisecond apart, shows the unchanged text costs none). Run with
// --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true for medians.

#include <benchmark/benchmark.h>

#include <gc/gc.h>

#include <cmath>
#include <cstdio>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/GameBenchmarkEngine.h"
#include "Game/Race/RaceTimer.h"
#include "Platform/UiKit/UiLabel.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"

namespace
{
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kLapWrap = 600.0f; // [s] the lap time starts over after ten minutes

struct TimerRig
{
    GameObject* holder = nullptr;
    vantor::Ref<game::RaceTimer> timer;

    TimerRig()
    {
        gamebench::StartGameRuntime();
        holder = CreateGameObjectWithComponents("Timer", "Transform", nullptr);
        timer = static_cast<game::RaceTimer*>(
            gamebench::AddScriptBehaviour(*holder, vantor::ClassOf<game::RaceTimer>())->GetInstance());
        GameObject* child = CreateGameObjectWithComponents("LapTime", "Transform", nullptr);
        child->GetTransform().SetParent(&holder->GetTransform());
        timer->lapTimeLabel = static_cast<uikit::UILabel*>(
            gamebench::AddScriptBehaviour(*child, vantor::ClassOf<uikit::UILabel>())->GetInstance());
        if (!timer->lapTextBuilder)
            timer->Awake();
        timer->running = true;
    }
    ~TimerRig() { DestroyGameObjectHierarchy(*holder); }
};

void SetFrameCounter(benchmark::State& state, size_t bytesBefore)
{
    state.counters["gc_bytes_per_frame"] =
        benchmark::Counter(double(GC_get_total_bytes() - bytesBefore), benchmark::Counter::kAvgIterations);
}

// `step`: seconds between frames (the lap time is set before each Update, which adds the engine's frame
// time, zero outside the player loop).
void RunTimerFrames(benchmark::State& state, float step)
{
    TimerRig rig;
    game::RaceTimer* timer = rig.timer.Get();
    float lap = 0.0f;
    for (int i = 0; i < 100; ++i)
    {
        timer->lapTime = lap += step;
        timer->Update();
    }
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
    {
        lap = lap < kLapWrap ? lap + step : 0.0f;
        timer->lapTime = lap;
        timer->Update();
        benchmark::ClobberMemory();
    }
    SetFrameCounter(state, before);
}

void BM_RaceTimerUpdate(benchmark::State& state)
{
    RunTimerFrames(state, kFrame);
}
BENCHMARK(BM_RaceTimerUpdate);

void BM_RaceTimerUpdateSameText(benchmark::State& state)
{
    RunTimerFrames(state, 0.0001f);
}
BENCHMARK(BM_RaceTimerUpdateSameText);

// The peer: the same seconds widened, rounded to milliseconds and printed into a buffer.
void BM_SnprintfTimeText(benchmark::State& state)
{
    char text[64];
    float lap = 0.0f;
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
    {
        lap = lap < kLapWrap ? lap + kFrame : 0.0f;
        const long long ms = std::llround(static_cast<double>(lap) * 1000.0);
        const long long minutes = ms / 60000 < 99 ? ms / 60000 : 99;
        std::snprintf(text, sizeof text, "%02lld:%02lld:%03lld", minutes, ms / 1000 % 60, ms % 1000);
        benchmark::DoNotOptimize(text);
        benchmark::ClobberMemory();
    }
    SetFrameCounter(state, before);
}
BENCHMARK(BM_SnprintfTimeText);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_RaceTimerUpdate", "BM_SnprintfTimeText", "<= 2"},
                                 {"BM_RaceTimerUpdateSameText", "BM_SnprintfTimeText"});
