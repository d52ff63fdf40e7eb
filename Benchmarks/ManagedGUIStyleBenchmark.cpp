// GUISkin.GetStyle of 20 style names in mixed case (the skin's case-insensitive cache) beside a
// std::unordered_map look-up of keys folded beforehand, and Event.current.GetTypeForControl through the
// managed wrapper beside the GUI core's GetEventTypeForControl called directly.
// Goals: GetStyle within 1.5x of the map; the wrapper within about 2 ns of the core.

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/KavraEngineStart.h"
#include "Managed/KavraEngine/GUI/Event.h"
#include "Managed/KavraEngine/GUI/GUISkin.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Scripting/ScriptManager.h"

namespace
{
namespace ke = kavraengine;

// The skin's names in another letter case each.
const char* const kAskedNames[20] = {
    "BOX",     "Button",  "STYLE2",  "Label",   "Style4",  "STYLE5",  "Window",
    "Style7",  "STYLE8",  "style9",  "Style10", "STYLE11", "style12", "Style13",
    "STYLE14", "style15", "Style16", "STYLE17", "style18", "Style19",
};

// Both look-up benchmarks read this one state. names and foldedNames run in parallel, so index i
// is the same asked name in each; folded points straight at the skin's slot styles, so its entries
// hold only while skin keeps them.
struct Scene
{
    vantor::Ref<ke::GUISkin> skin;
    std::vector<vantor::Ref<vantor::ManagedString>> names;
    std::unordered_map<std::u16string, ke::GUIStyle*> folded;
    std::vector<std::u16string> foldedNames;
};

// Folds unit by unit, so the length stays the same and "STYLE2" and "Style2" end as one key. The
// copy goes by length and needs no terminator.
std::u16string Folded(const vantor::ManagedString* text)
{
    std::u16string out(text->Chars(), size_t(text->length));
    for (char16_t& c : out)
        c = vantor::detail::FoldOrdinalIgnoreCase(c);
    return out;
}

Scene& StartOnce()
{
    // The static's initialiser runs on the first call only, so later benchmarks and repetitions
    // reuse the same scene. It is not deleted, so its references last until the process ends.
    static Scene* s_Scene = []
    {
        StartKavraEngineOnce();
        auto* manager = static_cast<ScriptManager*>(
            Object::CreateByClassID(ScriptManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        manager->SetAssemblyNames({"KavraEngine.dll"});
        manager->OnAfterLoad(0);
        CreateGUIState();
        auto* scene = new Scene;
        {
            ScopedLogCapture quiet; // made with its constructor: a warning
            scene->skin = ke::GUISkin::New();
        }
        scene->skin->Apply();
        for (const char* name : kAskedNames)
        {
            scene->names.push_back(vantor::StringNew(name));
            scene->foldedNames.push_back(Folded(scene->names.back().ptr));
        }
        // The map gets all kSlotCount slots, not just the 20 asked names. If two slot names folded
        // alike, the later slot would win.
        for (int slot = 0; slot < ke::GUISkin::kSlotCount; ++slot)
        {
            vantor::Ref<vantor::ManagedString> name = vantor::StringNew(ke::GUISkin::kSlotNames[slot]);
            scene->folded[Folded(name.ptr)] = scene->skin->GetSlot(slot);
        }
        // names[3] is "Label", so slot 3 must be the style that GetStyle finds for it.
        if (scene->skin->GetStyle(scene->names[3].ptr) != scene->skin->GetSlot(3))
            std::abort(); // no figure would mean anything
        ke::Event::Internal_MakeMasterEventCurrent();
        ke::Event::get_current()->set_type(ke::EventType::MouseDown);
        // The benchmarks ask for control 6, so the hot control is a different one while the
        // mouse-down event is current.
        GetSharedGUIState().hotControl = 5;
        return scene;
    }();
    return *s_Scene;
}

void BM_GetStyle_Skin(benchmark::State& state)
{
    Scene& scene = StartOnce();
    for (auto _ : state)
        for (const vantor::Ref<vantor::ManagedString>& name : scene.names)
            benchmark::DoNotOptimize(scene.skin->GetStyle(name.ptr));
}
BENCHMARK(BM_GetStyle_Skin);

void BM_GetStyle_UnorderedMap(benchmark::State& state)
{
    Scene& scene = StartOnce();
    // The keys were folded in StartOnce, outside the timing. find() is dereferenced without a test
    // for end(), so each asked name must match a slot name once folded. One iteration is 20
    // look-ups, as in the skin's loop.
    for (auto _ : state)
        for (const std::u16string& name : scene.foldedNames)
            benchmark::DoNotOptimize(scene.folded.find(name)->second);
}
BENCHMARK(BM_GetStyle_UnorderedMap);

void BM_GetTypeForControl_Wrapper(benchmark::State& state)
{
    StartOnce();
    // get_current() is inside the loop, so fetching the event is part of the wrapper's time.
    for (auto _ : state)
        benchmark::DoNotOptimize(ke::Event::get_current()->GetTypeForControl(6));
}
BENCHMARK(BM_GetTypeForControl_Wrapper);

void BM_GetTypeForControl_Core(benchmark::State& state)
{
    StartOnce();
    GUIState& gui = GetGUIState();
    const InputEvent& event = gui.GetCurrentEvent();
    for (auto _ : state)
    {
        // Hands the event's address to the optimiser barrier, so that the compiler can't treat the
        // event as unchanged and work the answer out once before the loop.
        benchmark::DoNotOptimize(&event);
        benchmark::DoNotOptimize(GetEventTypeForControl(gui, event, 6));
    }
}
BENCHMARK(BM_GetTypeForControl_Core);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_GetStyle_Skin", "BM_GetStyle_UnorderedMap", "<= 1.5"},
                                 {"BM_GetTypeForControl_Wrapper", "BM_GetTypeForControl_Core", "about 2 ns apart"})
