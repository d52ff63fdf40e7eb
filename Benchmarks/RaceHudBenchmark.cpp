// One frame of the HUD's tachometer: RaceHud::UpdateTachometer reads the drivetrain and gearbox, picks the
// gear mark and the whole speed's text, moves the needle and hands the three digit places and the gear to
// the gauge's sprites (kit sprites without an atlas, so no geometry is timed), beside snprintf of the same
// two texts from the same values into buffers. The speed climbs 0-299 km/h and the gear cycles, so the
// texts change every frame. Goals: <= 2x the snprintf loop, and no collector bytes per frame after the
// warm-up ("gc_bytes_per_frame": the speed texts, gear marks and digit sprite names are made once). Run
// with --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true for medians.

#include <benchmark/benchmark.h>

#include <gc/gc.h>

#include <cstdio>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/GameBenchmarkEngine.h"
#include "Game/Menus/Widgets/DialGauges.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Game/Vehicle/Gearbox.h"
#include "Game/Vehicle/Hud/RaceHud.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
constexpr int kSpeeds = 300;
constexpr int kGears = 7; // reverse, neutral and five forward gears

template <class T> T* Add(GameObject& object)
{
    return static_cast<T*>(gamebench::AddScriptBehaviour(object, vantor::ClassOf<T>())->GetInstance());
}

GameObject& Child(GameObject& parent, const char* name)
{
    GameObject* child = CreateGameObjectWithComponents(name, "Transform", nullptr);
    child->GetTransform().SetParent(&parent.GetTransform());
    return *child;
}

template <class T> T* Wrapper(::Object& object)
{
    return static_cast<T*>(ScriptingWrapperForObject(&object));
}

struct HudRig
{
    GameObject* holder = nullptr;
    vantor::Ref<game::RaceHud> hud;
    vantor::Ref<game::Drivetrain> drivetrain;
    vantor::Ref<game::Gearbox> gearbox;

    HudRig()
    {
        gamebench::StartGameRuntime();
        holder = CreateGameObjectWithComponents("Hud", "Transform", nullptr);
        hud = Add<game::RaceHud>(*holder);
        GameObject& dial = Child(*holder, "Tachometer");
        vantor::Ref<game::RevCounterGauge> gauge(Add<game::RevCounterGauge>(dial));
        for (auto [field, name] : {std::pair{&gauge->gearSprite, "Gear"},
                                   {&gauge->digit1, "Digit 1"},
                                   {&gauge->digit2, "Digit 2"},
                                   {&gauge->digit3, "Digit 3"}})
            *field = Add<uikit::UISprite>(Child(dial, name));
        gauge->needle = Wrapper<kavraengine::Transform>(Child(dial, "Needle").GetTransform());
        hud->tachometer = gauge;
        GameObject& body = Child(*holder, "Body");
        drivetrain = Add<game::Drivetrain>(body);
        gearbox = Add<game::Gearbox>(body);
        drivetrain->maxRpm = 8000.0f;
        drivetrain->limiterRpm = 7000.0f;
    }
    ~HudRig() { DestroyGameObjectHierarchy(*holder); }

    void Frame(int i)
    {
        drivetrain->speedKmh = static_cast<float>(i % kSpeeds);
        drivetrain->rpm = static_cast<float>(1000 + i % 6000);
        gearbox->gear = i % kGears;
        hud->UpdateTachometer(drivetrain.Get(), gearbox.Get());
    }
};

void SetFrameCounter(benchmark::State& state, size_t bytesBefore)
{
    state.counters["gc_bytes_per_frame"] =
        benchmark::Counter(double(GC_get_total_bytes() - bytesBefore), benchmark::Counter::kAvgIterations);
}

void BM_RaceHudUpdateTachometer(benchmark::State& state)
{
    HudRig rig;
    for (int i = 0; i < kSpeeds * kGears; ++i) // every speed text, gear mark and digit name once
        rig.Frame(i);
    int i = 0;
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
    {
        rig.Frame(++i);
        benchmark::ClobberMemory();
    }
    SetFrameCounter(state, before);
}
BENCHMARK(BM_RaceHudUpdateTachometer);

// The peer: the gear mark and the whole speed printed from the same values into two buffers.
void BM_SnprintfTachometerTexts(benchmark::State& state)
{
    char gear[8];
    char speed[16];
    int i = 0;
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
    {
        ++i;
        const int index = i % kGears;
        if (index == 0)
            std::snprintf(gear, sizeof gear, "R");
        else if (index == 1)
            std::snprintf(gear, sizeof gear, "N");
        else
            std::snprintf(gear, sizeof gear, "%d", index - 1);
        std::snprintf(speed, sizeof speed, "%d", static_cast<int>(static_cast<float>(i % kSpeeds)));
        benchmark::DoNotOptimize(gear);
        benchmark::DoNotOptimize(speed);
        benchmark::ClobberMemory();
    }
    SetFrameCounter(state, before);
}
BENCHMARK(BM_SnprintfTachometerTexts);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_RaceHudUpdateTachometer", "BM_SnprintfTachometerTexts", "<= 2"});
