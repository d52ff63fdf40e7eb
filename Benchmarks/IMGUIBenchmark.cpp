// One frame of a script's immediate-mode GUI through the managed API: the layout event and the repaint
// event of a callback (GUIUtility.BeginGUI, the controls, GUIUtility.EndGUI, which lays out after the
// layout event) drawing a column of 5 rows of 5 layout labels and 5 layout buttons (50 controls) and a 4 x 4
// button grid in a layout rectangle, with the built-in-style skin and the test font on the null device;
// beside Dear ImGui 1.86 building the same widgets (a window of 5 rows of 5 texts and 5 buttons, then 16
// buttons 4 to a row) into its draw lists with no renderer (the font atlas built once). Goal: <= 3x Dear
// ImGui's frame. The managed collector's bytes and the engine heap blocks are counted per layout event
// and per repaint event (the repaint's are to be 0). Each frame ends as the player loop's frame does, with
// the pending finalisers run (the collector finalises on demand only: without it the layout trees' dead
// native offsets pile up and every collection marks them again).
//
// The screen (1024 x 768) and the default skin are answered at their internal calls, as a player with a
// window and its built-in resources would answer them.

#include <benchmark/benchmark.h>

#include <gc/gc.h>

#include <imgui.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/CountingAllocator.h"
#include "Benchmarks/GUIBenchmarkEngine.h"
#include "Benchmarks/ScriptingEngineStart.h"
#include "Managed/KavraEngine/GUI/Event.h"
#include "Managed/KavraEngine/GUI/GUI.h"
#include "Managed/KavraEngine/GUI/GUIContent.h"
#include "Managed/KavraEngine/GUI/GUILayoutUtility.h"
#include "Managed/KavraEngine/GUI/GUISkin.h"
#include "Managed/KavraEngine/GUI/GUIUtility.h"
#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/KavraEngineImage.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/IMGUI/GUIControlIDs.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Scripting/Bindings/MainInternalCalls.h"
#include "Runtime/Scripting/ScriptManager.h"

namespace
{
namespace ke = kavraengine;
using vantor::Ref;

constexpr int kRows = 5;
constexpr int kPerRow = 5; // labels and as many buttons
constexpr int kGridCells = 16;
constexpr int kGridColumns = 4;
constexpr InputEvent::Type kRepaintEvent = InputEvent::Type(7);
constexpr InputEvent::Type kLayoutEvent = InputEvent::Type(8);

// The managed objects the benchmark keeps, where the collector sees them (static storage).
struct Kept
{
    Ref<ke::GUISkin> skin;
    Ref<vantor::ManagedString> labels[kRows * kPerRow];
    Ref<vantor::ManagedString> buttons[kRows * kPerRow];
    Ref<ke::GUI::Contents> cells;
};
Kept s_Kept;

int32_t ScreenWidth()
{
    return 1024;
}
int32_t ScreenHeight()
{
    return 768;
}
vantor::Object* DefaultSkin(int32_t)
{
    return s_Kept.skin.Get();
}

void Answer(const char* name, vantor::InternalCallSlot& slot, const void* function)
{
    vantor::RegisterInternalCall(name, function);
    slot.function.store(nullptr);
}

struct Scene
{
    Scene()
    {
        guibench::UseNullDevice();
        ke::RegisterKavraEngineImage();
        InstallMainInternalCallList();
        StartScriptingEngine(&guibench::RegisterGUIDrawingClasses);
        guibench::InstallGUIDrawing(resources);
        auto* manager = static_cast<ScriptManager*>(
            Object::CreateByClassID(ScriptManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        manager->SetAssemblyNames({"KavraEngine.dll"});
        manager->OnAfterLoad(0);
        CreateGUIState();
        Answer("KavraEngine.Screen::get_width", ke::icall::Screen_get_width,
               reinterpret_cast<const void*>(&ScreenWidth));
        Answer("KavraEngine.Screen::get_height", ke::icall::Screen_get_height,
               reinterpret_cast<const void*>(&ScreenHeight));
        Answer("KavraEngine.GUIUtility::Internal_GetDefaultSkin", ke::icall::GUIUtility_Internal_GetDefaultSkin,
               reinterpret_cast<const void*>(&DefaultSkin));
        Kept& k = s_Kept;
        {
            ScopedLogCapture quiet; // made with its constructor: a warning
            k.skin = ke::GUISkin::New();
        }
        for (int i = 0; i < kRows * kPerRow; ++i)
        {
            k.labels[i] = vantor::StringNew(("Label " + std::to_string(i)).c_str());
            k.buttons[i] = vantor::StringNew(("Button " + std::to_string(i)).c_str());
        }
        k.cells = ke::GUI::Contents::New(kGridCells);
        for (int i = 0; i < kGridCells; ++i)
            k.cells->Elements()[i] = ke::GUIContent::New(vantor::StringNew(("Cell " + std::to_string(i)).c_str()));
        ke::Event::Internal_MakeMasterEventCurrent();
        for (int i = 0; i < kGridCells; ++i)
            imguiCells.push_back("Cell " + std::to_string(i));
        for (int i = 0; i < kRows * kPerRow; ++i)
        {
            imguiLabels.push_back("Label " + std::to_string(i));
            imguiButtons.push_back("Button " + std::to_string(i) + "##" + std::to_string(i));
        }
        StartImGui();
        // A frame must lay out and draw what it should: the grid's last cell below the rows.
        Frame();
        if (lastGridBottom <= 0.0f)
            std::abort(); // no figure would mean anything
    }

    void StartImGui()
    {
        IMGUI_CHECKVERSION();
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(1024.0f, 768.0f);
        io.DeltaTime = 1.0f / 60.0f;
        io.IniFilename = nullptr;
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    }

    // The script's callback, run for each event.
    void Callback()
    {
        Kept& k = s_Kept;
        ke::GUILayout::BeginVertical(nullptr);
        for (int row = 0; row < kRows; ++row)
        {
            ke::GUILayout::BeginHorizontal(nullptr);
            for (int i = row * kPerRow; i < (row + 1) * kPerRow; ++i)
            {
                ke::GUILayout::Label(k.labels[i].Get(), nullptr);
                if (ke::GUILayout::Button(k.buttons[i].Get(), nullptr))
                    pressed += 1;
            }
            ke::GUILayout::EndHorizontal();
        }
        ke::GUIStyle* button = k.skin->GetSlot(ke::GUI::kButtonSlot);
        const ke::Rect area = ke::GUILayoutUtility::GetRect(320.0f, 96.0f, button, nullptr);
        selected = ke::GUI::ButtonGrid(area, selected, k.cells.Get(), kGridColumns, button);
        lastGridBottom = area.y + area.height;
        ke::GUILayout::EndVertical();
    }

    // One event through the callback as the GUI manager runs a script's OnGUI.
    void Event(InputEvent::Type type)
    {
        GUIState& state = GetGUIState();
        InputEvent& event = state.GetCurrentEvent();
        event.type = type;
        event.mousePosition[0] = 2000.0f; // away from every control
        event.mousePosition[1] = 2000.0f;
        state.clip.Begin(event);
        state.BeginOnGUI(idList);
        ke::GUIUtility::BeginGUI(0, kInstanceID, 1);
        Callback();
        ke::GUIUtility::EndGUI(1);
        state.EndOnGUI();
        state.clip.End(event);
    }

    void Frame()
    {
        Event(kLayoutEvent);
        Event(kRepaintEvent);
        vantor::RunPendingFinalizers();
    }

    void ImGuiFrame()
    {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(1024.0f, 768.0f));
        ImGui::Begin("Frame", nullptr,
                     ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove);
        for (int row = 0; row < kRows; ++row)
        {
            for (int i = row * kPerRow; i < (row + 1) * kPerRow; ++i)
            {
                if (i != row * kPerRow)
                    ImGui::SameLine();
                ImGui::TextUnformatted(imguiLabels[size_t(i)].c_str());
                ImGui::SameLine();
                if (ImGui::Button(imguiButtons[size_t(i)].c_str()))
                    pressed += 1;
            }
        }
        for (int i = 0; i < kGridCells; ++i)
        {
            if (i % kGridColumns != 0)
                ImGui::SameLine();
            if (ImGui::Button(imguiCells[size_t(i)].c_str(), ImVec2(76.0f, 20.0f)))
                selected = i;
        }
        ImGui::End();
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
    }

    static constexpr int32_t kInstanceID = 4242;
    guibench::Resources resources;
    ControlIDList idList;
    std::vector<std::string> imguiLabels;
    std::vector<std::string> imguiButtons;
    std::vector<std::string> imguiCells;
    int32_t selected = 0;
    int pressed = 0;
    float lastGridBottom = 0.0f;
};

Scene& TheScene()
{
    static Scene* s_Scene = new Scene(); // lives for the program (the engine's teardown is not timed)
    return *s_Scene;
}

// The engine heap blocks of the labels the GUI code uses, and the collector's bytes, of the layout and
// the repaint events apart.
struct EventCounts
{
    EventCounts()
        : memory(GetMemoryManager()), newDelete(*memory.GetAllocator(kMemNewDelete)),
          dynamicArray(*memory.GetAllocator(kMemDynamicArray))
    {
        previousNewDelete = memory.SetLabelAllocator(kMemNewDelete, &newDelete);
        previousDynamicArray = memory.SetLabelAllocator(kMemDynamicArray, &dynamicArray);
    }
    ~EventCounts()
    {
        memory.SetLabelAllocator(kMemNewDelete, previousNewDelete);
        memory.SetLabelAllocator(kMemDynamicArray, previousDynamicArray);
    }
    int64_t Blocks() const { return newDelete.count.load() + dynamicArray.count.load(); }

    MemoryManager& memory;
    CountingAllocator newDelete;
    CountingAllocator dynamicArray;
    BaseAllocator* previousNewDelete = nullptr;
    BaseAllocator* previousDynamicArray = nullptr;
};

void BM_ManagedGUIFrame(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (int i = 0; i < 50; ++i)
        scene.Frame();
    EventCounts counts;
    size_t layoutBytes = 0, repaintBytes = 0;
    int64_t layoutBlocks = 0, repaintBlocks = 0;
    for (auto _ : state)
    {
        const size_t bytes0 = GC_get_total_bytes();
        const int64_t blocks0 = counts.Blocks();
        scene.Event(kLayoutEvent);
        const size_t bytes1 = GC_get_total_bytes();
        const int64_t blocks1 = counts.Blocks();
        scene.Event(kRepaintEvent);
        // As the player loop does once a frame (the collector finalises on demand only).
        vantor::RunPendingFinalizers();
        layoutBytes += bytes1 - bytes0;
        repaintBytes += GC_get_total_bytes() - bytes1;
        layoutBlocks += blocks1 - blocks0;
        repaintBlocks += counts.Blocks() - blocks1;
    }
    const auto perEvent = benchmark::Counter::kAvgIterations;
    state.counters["gc_bytes_layout"] = benchmark::Counter(double(layoutBytes), perEvent);
    state.counters["gc_bytes_repaint"] = benchmark::Counter(double(repaintBytes), perEvent);
    state.counters["blocks_layout"] = benchmark::Counter(double(layoutBlocks), perEvent);
    state.counters["blocks_repaint"] = benchmark::Counter(double(repaintBlocks), perEvent);
}
BENCHMARK(BM_ManagedGUIFrame)->Unit(benchmark::kMicrosecond);

void BM_DearImGuiFrame(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (int i = 0; i < 50; ++i)
        scene.ImGuiFrame();
    for (auto _ : state)
        scene.ImGuiFrame();
    state.counters["vertices"] = double(ImGui::GetDrawData()->TotalVtxCount);
}
BENCHMARK(BM_DearImGuiFrame)->Unit(benchmark::kMicrosecond);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_ManagedGUIFrame", "BM_DearImGuiFrame", "<= 3"});
