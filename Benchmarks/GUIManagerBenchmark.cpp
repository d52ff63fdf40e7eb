// One repaint pass of the GUI manager into the null device: 20 layout-using behaviours (native stand-ins
// running their GUI code between the same begin and end calls a script's OnGUI does) with 10 labels each,
// their texts already in the text-mesh cache, and 3 windows with a background, beside the same 200 labels
// and 3 backgrounds drawn in a plain loop under one clip stack (the limit). Goal: at most 2 times. Both
// report the heap blocks asked for per iteration after the first frame: the manager's own share (the
// difference) is to be none, the sorted nodes coming from the node pool.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/GUIBenchmarkEngine.h"
#include "Benchmarks/CountingAllocator.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIStyleDrawing.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/RegisterIMGUIClasses.h"
#include "Runtime/IMGUI/Tests/GUIManagerTestSupport.h"
#include "Runtime/Player/Input/InputEventQueue.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderBuilder.h"
#include "Runtime/Shaders/ShaderBuilding.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/Tests/TestFonts.h"
#include "Runtime/Text/TextMeshCache.h"

namespace
{
constexpr int kBehaviours = 20;
constexpr int kLabelsEach = 10;
constexpr int kWindows = 3;

GUIStyle s_WindowStyle;
const GUIStyle* ResolveWindowStyle(ScriptingObjectPtr)
{
    return &s_WindowStyle;
}
void EmptyWindowFunction(GUIState&, GUIWindow&) {}
alignas(16) char s_ManagedStandIns[2][16];

struct Scene
{
    Scene()
    {
        guibench::StartEngine(resources);
        auto* background = static_cast<Texture2D*>(
            Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
        background->Reset();
        background->Resize(16, 16, kTexFormatRGBA32, false);
        s_WindowStyle.m_States[GUIStyle::kNormal].background.instanceID = background->GetInstanceID();
        s_WindowStyle.m_Border = {4, 4, 4, 4};
        label.m_Padding = {2, 2, 1, 1};

        for (int i = 0; i < kBehaviours * kLabelsEach; ++i)
            texts.push_back("Lap " + std::to_string(i + 1) + " best 1:2" + std::to_string(i % 10) + ".345");
        contents.resize(texts.size());
        for (size_t i = 0; i < texts.size(); ++i)
            contents[i].text = UTF16String(texts[i].c_str());

        CreateInputEventQueue();
        CreateGUIManager();
        SetGUIObjectResolver(&guimanagertest::ResolveStandIn);
        SetGUIWindowFunctionInvoker(&EmptyWindowFunction);
        SetManagedGUIStyleResolver(&ResolveWindowStyle);
        for (int b = 0; b < kBehaviours; ++b)
        {
            auto& object = behaviours.emplace_back(
                std::make_unique<guimanagertest::StandIn>("b" + std::to_string(b), true, 1 + b % 3));
            object->logged = false;
            object->code = [this, b](GUIState& gui) { DrawBehaviour(gui, b); };
            GetBridgeBehaviourServices().addGUIBehaviour(object->node);
        }
        // The first frame: the nodes' bubble, the cache entries, the windows.
        GetGUIManager().Repaint();
        GetGUIManager().Repaint();
    }

    static Rectf LabelRect(int i) { return Rectf{float(i % 5) * 200.0f, float(i / 5) * 20.0f, 190, 18}; }
    static Rectf WindowRect(int w) { return Rectf{100.0f + float(w) * 250.0f, 500.0f, 200, 150}; }

    void DrawBehaviour(GUIState& gui, int b)
    {
        for (int k = 0; k < kLabelsEach; ++k)
        {
            const int i = b * kLabelsEach + k;
            DoLabel(gui, LabelRect(i), contents[size_t(i)], label);
        }
        if (b == 0)
        {
            GUIContent none;
            for (int w = 0; w < kWindows; ++w)
                DoWindow(gui, w + 1, WindowRect(w),
                         reinterpret_cast<ScriptingObjectPtr>(&s_ManagedStandIns[0]), none,
                         reinterpret_cast<ScriptingObjectPtr>(&s_ManagedStandIns[1]), nullptr, false, false);
        }
    }

    // The limit: the same labels and window backgrounds in one plain loop under one clip stack.
    void PlainLoop()
    {
        GUIState& gui = GetGUIState();
        InputEvent& event = gui.GetCurrentEvent();
        event.type = InputEvent::Type(7);
        gui.clip.Begin(event);
        gui.BeginOnGUI(plainList);
        for (int i = 0; i < kBehaviours * kLabelsEach; ++i)
            DoLabel(gui, LabelRect(i), contents[size_t(i)], label);
        GUIContent none;
        for (int w = kWindows - 1; w >= 0; --w)
            s_WindowStyle.Draw(gui, WindowRect(w), none, false, false, false, false);
        gui.EndOnGUI();
        gui.clip.End(event);
    }

    guibench::Resources resources;
    GUIStyle label;
    std::vector<std::string> texts;
    std::vector<GUIContent> contents;
    std::vector<std::unique_ptr<guimanagertest::StandIn>> behaviours;
    ControlIDList plainList;
};

Scene& GetScene()
{
    static Scene s_Scene;
    return s_Scene;
}

// Runs the loop with the heap labels the GUI code uses counted; the count per iteration as a counter.
template <class Body> void CountingAllocations(benchmark::State& state, Body body)
{
    MemoryManager& memory = GetMemoryManager();
    CountingAllocator newDelete(*memory.GetAllocator(kMemNewDelete));
    CountingAllocator dynamicArray(*memory.GetAllocator(kMemDynamicArray));
    BaseAllocator* previousNewDelete = memory.SetLabelAllocator(kMemNewDelete, &newDelete);
    BaseAllocator* previousDynamicArray = memory.SetLabelAllocator(kMemDynamicArray, &dynamicArray);
    for (auto _ : state)
        body();
    memory.SetLabelAllocator(kMemNewDelete, previousNewDelete);
    memory.SetLabelAllocator(kMemDynamicArray, previousDynamicArray);
    state.counters["allocations"] = benchmark::Counter(
        double(newDelete.count.load() + dynamicArray.count.load()), benchmark::Counter::kAvgIterations);
}

void BM_GUIManagerRepaint(benchmark::State& state)
{
    GetScene();
    CountingAllocations(state, [] { GetGUIManager().Repaint(); });
    const PersistentGUIState& persistent = GetGUIManager().GetPersistentState();
    state.counters["windows"] =
        double(persistent.windows != nullptr ? persistent.windows->windowOrder.size() : 0);
}

void BM_PlainGUILoop(benchmark::State& state)
{
    Scene& scene = GetScene();
    CountingAllocations(state, [&scene] { scene.PlainLoop(); });
}

BENCHMARK(BM_GUIManagerRepaint);
BENCHMARK(BM_PlainGUILoop);
BENCHMARK(BM_GUIManagerRepaint);
BENCHMARK(BM_PlainGUILoop);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_GUIManagerRepaint", "BM_PlainGUILoop", "<= 2"})
