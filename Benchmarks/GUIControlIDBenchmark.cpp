// A pass of 200 control-ID requests with a stable hint sequence (the case of every OnGUI call after the
// first: each request matches the entry at the list's position) beside a plain loop that reads the same
// 200 IDs out of an array (the limit). Goal: at most 2 times, per pass (200 requests).

#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/IMGUI/GUIState.h"

namespace
{
constexpr int kRequests = 200;

int32_t HintOf(int i)
{
    return 0x1000 + (i % 7) * 31 + i;
}

void BM_GUIControlIDPass(benchmark::State& state)
{
    CreateGUIState();
    GUIState& gui = GetGUIState();
    gui.GetCurrentEvent().type = InputEvent::Type(7);
    ControlIDList list;
    gui.BeginOnGUI(list);
    for (int i = 0; i < kRequests; ++i)
        gui.GetControlID(HintOf(i), 0);
    gui.EndOnGUI();
    for (auto _ : state)
    {
        gui.BeginOnGUI(list);
        for (int i = 0; i < kRequests; ++i)
            benchmark::DoNotOptimize(gui.GetControlID(HintOf(i), 0));
        gui.EndOnGUI();
    }
    DestroyGUIState();
}

void BM_PlainIDArrayPass(benchmark::State& state)
{
    std::vector<int32_t> ids(kRequests);
    for (int i = 0; i < kRequests; ++i)
        ids[size_t(i)] = i + 1;
    int32_t* data = ids.data();
    benchmark::DoNotOptimize(data);
    for (auto _ : state)
        for (int i = 0; i < kRequests; ++i)
        {
            benchmark::DoNotOptimize(HintOf(i));
            benchmark::DoNotOptimize(data[i]);
        }
}

BENCHMARK(BM_GUIControlIDPass);
BENCHMARK(BM_PlainIDArrayPass);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_GUIControlIDPass", "BM_PlainIDArrayPass", "<= 2"})
