// One update of the three touch-control sets with four items each over four scripted touches (the hit
// tests, the pads' smoothing and states, the sticks' clamping and curve shaping, the swipes' roll turn, and
// the class-wide copy of each set's items), beside a plain loop of the same rectangle and vector maths over
// the same touches read through the same input calls, in the same program. Goal: within 2x; the collector
// bytes per update are reported (one list per set). Run with --benchmark_repetitions=5
// --benchmark_enable_random_interleaving=true for medians.

#include <benchmark/benchmark.h>

#include <gc/gc.h>

#include <cmath>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/GameBenchmarkEngine.h"
#include "Game/Vehicle/Input/InputHelpers.h"
#include "Game/Vehicle/Input/TouchSets.h"
#include "Managed/KavraEngine/Application/Input.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Scripting/Bindings/ApplicationHost.h"
#include "Runtime/Scripting/ScriptBehaviour.h"

namespace
{
namespace ke = kavraengine;
using vantor::Ref;
constexpr int kItems = 4;

int BenchWidth()
{
    return 1000;
}
int BenchHeight()
{
    return 500;
}

// Four fingers held on the four item columns, moving a little every frame.
HostTouchRecord s_Touches[kItems];

void InstallDevice()
{
    static ScreenHostFunctions screen;
    screen.width = &BenchWidth;
    screen.height = &BenchHeight;
    SetScreenHostFunctions(&screen);
    static InputHostFunctions input;
    input.touchCount = [] { return static_cast<unsigned>(kItems); };
    input.touchByIndex = [](unsigned index, HostTouchRecord& out)
    {
        if (index >= static_cast<unsigned>(kItems))
            return false;
        out = s_Touches[index];
        return true;
    };
    SetInputHostFunctions(&input);
    for (int i = 0; i < kItems; ++i)
    {
        s_Touches[i] = HostTouchRecord{};
        s_Touches[i].fingerId = i;
        s_Touches[i].position[0] = 125.0f + 250.0f * static_cast<float>(i);
        s_Touches[i].position[1] = 250.0f;
        s_Touches[i].phase = game::kTouchMoved;
    }
}

void MoveTouches(int frame)
{
    for (int i = 0; i < kItems; ++i)
    {
        const float dx = static_cast<float>((frame + i) % 7) - 3.0f;
        s_Touches[i].position[0] = 125.0f + 250.0f * static_cast<float>(i) + dx;
        s_Touches[i].deltaPosition[0] = dx;
        s_Touches[i].deltaPosition[1] = 1.0f;
    }
}

template <class T> T* AddSet(GameObject& holder)
{
    return static_cast<T*>(gamebench::AddScriptBehaviour(holder, vantor::ClassOf<T>())->GetInstance());
}

// The three sets with four items each, one per screen quarter, laid out and drawn once.
struct SetRig
{
    GameObject* holder = nullptr;
    Ref<game::TouchPadSet> pads;
    Ref<game::TouchStickSet> sticks;
    Ref<game::TouchSwipeSet> swipes;

    SetRig()
    {
        gamebench::StartGameRuntime();
        InstallDevice();
        holder = CreateGameObjectWithComponents("Touch sets", "Transform", nullptr);
        pads = AddSet<game::TouchPadSet>(*holder);
        sticks = AddSet<game::TouchStickSet>(*holder);
        swipes = AddSet<game::TouchSwipeSet>(*holder);
        for (int i = 0; i < kItems; ++i)
        {
            const float x = 0.125f + 0.25f * static_cast<float>(i);
            Ref<game::TouchPad> pad(game::TouchPad::New());
            pad->restValue = ke::Vector2{x, 0.5f};
            pad->analog = true;
            pads->items->Add(pad);
            Ref<game::TouchStick> stick(game::TouchStick::New());
            stick->home = ke::Vector2{x, 0.5f};
            sticks->items->Add(stick);
            Ref<game::TouchSwipeArea> swipe(game::TouchSwipeArea::New());
            swipe->area = ke::Rect{0.25f * static_cast<float>(i), 0.0f, 0.25f, 1.0f};
            swipes->items->Add(swipe);
        }
        pads->Layout();
        sticks->Layout();
        swipes->Layout();
        pads->OnGUI();
        sticks->OnGUI();
        swipes->OnGUI();
        // Press every item once, then keep the fingers moving.
        for (int i = 0; i < kItems; ++i)
            s_Touches[i].phase = game::kTouchBegan;
        Update();
        for (int i = 0; i < kItems; ++i)
            s_Touches[i].phase = game::kTouchMoved;
    }
    ~SetRig() { DestroyGameObjectHierarchy(*holder); }

    void Update()
    {
        pads->UpdateItems();
        sticks->UpdateItems();
        swipes->UpdateItems();
    }
};

void BM_TouchSetUpdate(benchmark::State& state)
{
    SetRig rig;
    int frame = 0;
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
    {
        MoveTouches(++frame);
        rig.Update();
    }
    state.counters["collector_bytes_per_update"] =
        double(GC_get_total_bytes() - before) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * 3 * kItems);
}
BENCHMARK(BM_TouchSetUpdate);

struct PlainItem
{
    ke::Rect rect;
    ke::Vector2 value, target, centre, output;
};

// The peer: the same touch reads, hit tests, clamps and smoothing in plain structs, no curve, no messages
// and no list copies.
void BM_PlainTouchMaths(benchmark::State& state)
{
    SetRig rig;
    std::vector<PlainItem> items(3 * kItems);
    for (int i = 0; i < 3 * kItems; ++i)
        items[size_t(i)].rect = ke::Rect{250.0f * static_cast<float>(i % kItems), 0.0f, 250.0f, 500.0f};
    int frame = 0;
    const float w = 1000.0f, h = 500.0f;
    for (auto _ : state)
    {
        MoveTouches(++frame);
        for (PlainItem& item : items)
        {
            const int touches = ke::Input::get_touchCount();
            for (int t = 0; t < touches; ++t)
            {
                const ke::Touch touch = ke::Input::GetTouch(t);
                const ke::Vector2 g{touch.m_Position.x, h - touch.m_Position.y};
                if (!item.rect.ContainsPoint(g))
                    continue;
                const ke::Vector2 n{g.x / w, 1.0f - g.y / h};
                item.target = n;
                ke::Vector2 d{(n.x - item.centre.x) / 0.0375f, (n.y - item.centre.y) * h / w / 0.0375f};
                if (d.GetLengthSquared() > 1.0f)
                    d = d.GetNormalized();
                item.output =
                    ke::Vector2{d.x + touch.m_PositionDelta.x / w, d.y + touch.m_PositionDelta.y / h};
            }
            item.value = ke::Vector2::Lerp(item.value, item.target, 0.16f);
            item.centre = ke::Vector2::Lerp(item.centre, item.target, 0.16f);
        }
        benchmark::DoNotOptimize(items.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 3 * kItems);
}
BENCHMARK(BM_PlainTouchMaths);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_TouchSetUpdate", "BM_PlainTouchMaths", "<= 2"})
