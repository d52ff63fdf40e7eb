// The main screen's idle frame: the showroom scene as its builder makes it (header and side bars, the
// three icon bars, the slot dots, the arrows, labels and buttons, the showroom camera and the starter car
// built by the car factory), started and faded in, then one player-loop frame with nothing touched; beside
// the same scene with every behaviour of the menu (those under the UI root) disabled, so that the frame
// keeps the engine's own work and the car. Goal: within 1.3x, and no collector bytes per idle frame
// (gc_bytes_per_call). Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true for
// medians.

#include <benchmark/benchmark.h>

#include <gc/gc.h>

#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/CollectorBytes.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Prefabs/MenuBarPrefabs.h"
#include "Game/Menus/Scenes/MainScene.h"
#include "Game/Menus/Tests/MainScreenRig.h"
#include "Runtime/Foundation/Behaviour/Behaviour.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Transform/Transform.h"

namespace
{
namespace ke = kavraengine;
using vantor::Ref;

// The menus' main-screen rig outside a test: the showroom with two owned cars, the scene built.
struct Showroom : mainscreentest::MainScreenRig
{
    void TestBody() override {}

    bool Start()
    {
        SetUp();
        OwnCars(2, 0);
        game::PrefabHooks hooks;
        hooks.makeObject = [](const char* name) { return game::MenuBarPrefabs::MakeChild(nullptr, name); };
        hooks.addBehaviour = [](ke::GameObject* object, vantor::Class* klass)
        { return AddBehaviourOfClass(*static_cast<::GameObject*>(object->cachedPtr), klass); };
        screen = game::BuildMainScene(hooks);
        // Awake and Start, the first fade-in, the welcome-free start (the cars are owned) and the rating
        // offer's delay over.
        RunFrames(120);
        return screen && screen->carObject;
    }
    void Stop()
    {
        screen = nullptr;
        TearDown();
    }
    void Frame() { RunFrame(); }

    // Every behaviour under the UI root off: the bars, icon bars, slot dots, screen, labels and sprites;
    // how many were on.
    int DisableMenu()
    {
        int disabled = 0;
        std::vector<::Transform*> open{&uiRoot->GetTransform()};
        while (!open.empty())
        {
            ::Transform* at = open.back();
            open.pop_back();
            ::GameObject& object = at->GetGameObject();
            for (int i = 0; i < object.GetComponentCount(); ++i)
                if (auto* behaviour = dynamic_cast<::Behaviour*>(&object.GetComponentAtIndex(i));
                    behaviour != nullptr && behaviour->GetEnabled())
                {
                    behaviour->SetEnabled(false);
                    ++disabled;
                }
            for (size_t i = 0; i < at->GetChildrenCount(); ++i)
                open.push_back(&at->GetChild(i));
        }
        return disabled;
    }

    Ref<game::MainScreen> screen;
};

void RunIdleFrames(benchmark::State& state, bool menuOn)
{
    Showroom showroom;
    ScopedLogCapture quiet;
    if (!showroom.Start())
    {
        state.SkipWithError("the main screen did not show its car");
        showroom.Stop();
        return;
    }
    if (!menuOn)
        state.counters["menu_behaviours_off"] = double(showroom.DisableMenu());
    // Warm-up: the frames' first passes over the scene.
    for (int i = 0; i < 30; ++i)
        showroom.Frame();
    quiet.Clear();
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
        showroom.Frame();
    benchcounters::SetCollectorBytesCounter(state, before);
    showroom.Stop();
}

void BM_MainScreenIdleFrame(benchmark::State& state)
{
    RunIdleFrames(state, true);
}
BENCHMARK(BM_MainScreenIdleFrame);

void BM_ShowroomFrameMenuOff(benchmark::State& state)
{
    RunIdleFrames(state, false);
}
BENCHMARK(BM_ShowroomFrameMenuOff);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_MainScreenIdleFrame", "BM_ShowroomFrameMenuOff", "<= 1.3"})
