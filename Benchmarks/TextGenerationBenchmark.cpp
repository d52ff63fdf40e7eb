// The managed TextGenerator.Populate called again with an equal text and equal settings (a cache hit)
// beside its peer, the least such a check can do: a string compare plus a memcmp of the 96-byte settings.
// The vertex list read after a hit reports the allocations it made (engine memory and new managed item
// arrays).
// Goals: the cache hit within 1.5x of the peer; no allocation for the lazy list after a hit.

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/CountingAllocator.h"
#include "Benchmarks/KavraEngineStart.h"
#include "Managed/KavraEngine/Text/TextGenerator.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Scripting/ScriptManager.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Text/FontSystem.h"

namespace
{
namespace ke = kavraengine;

constexpr const char* kText = "Lap 3 of 5  best 1:02.418  gap +0.734";

struct Scene
{
    vantor::Ref<ke::TextGenerator> generator;
    ke::TextGenerationSettings settings{};
    vantor::Ref<vantor::ManagedString> text;
};

Scene& StartOnce()
{
    static Scene* s_Scene = []
    {
        kavraengine::RegisterKavraEngineImage();
        InstallMainInternalCallList();
        StartScriptingEngine(
            []
            {
                RegisterGraphicsClasses();
                RegisterTextClasses();
            });
        GetGraphicsCaps().maxTextureSize = 4096;
        auto* manager = static_cast<ScriptManager*>(
            Object::CreateByClassID(ScriptManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        manager->SetAssemblyNames({"KavraEngine.dll"});
        manager->OnAfterLoad(0);
        InitFontSystem();

        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        auto* font = static_cast<Font*>(Object::CreateByClassID(ClassID::Font, 0, kMemBaseObject, kCreateObjectDefault));
        font->Reset();
        font->m_ConvertCase = kDynamicFontConvertCase;
        font->m_FontNames = {"DejaVu Sans"};
        font->m_FontSize = 16;
        font->m_FontData.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        GetFontFileMetricsAtSize(font->m_FontData, 16, font->m_LineSpacing, font->m_Ascent);
        font->m_Texture = static_cast<Texture2D*>(
            Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
        font->OnAfterLoad(1);

        auto* scene = new Scene;
        scene->generator = ke::TextGenerator::New();
        scene->settings.font = static_cast<ke::Font*>(ScriptingWrapperForObject(font));
        scene->settings.color = ke::Color{1.0f, 1.0f, 1.0f, 1.0f};
        scene->settings.lineSpacing = 1.0f;
        scene->settings.richText = true;
        scene->settings.scaleFactor = 1.0f;
        scene->settings.resizeTextMinSize = 10;
        scene->settings.resizeTextMaxSize = 40;
        scene->settings.generationExtents = ke::Vector2{400.0f, 100.0f};
        scene->settings.pivot = ke::Vector2{0.5f, 0.5f};
        scene->text = vantor::StringNew(kText);
        if (!scene->generator->Populate(scene->text.ptr, scene->settings))
            std::abort(); // no figure would mean anything
        return scene;
    }();
    return *s_Scene;
}

// A caller's own copies of the text and settings each time, as a UI component holds them.
void BM_PopulateCacheHit_Kavra(benchmark::State& state)
{
    Scene& scene = StartOnce();
    vantor::Ref<vantor::ManagedString> text = vantor::StringNew(kText);
    ke::TextGenerationSettings settings = scene.settings;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(settings);
        benchmark::DoNotOptimize(scene.generator->Populate(text.ptr, settings));
    }
}

void BM_PopulateCacheHit_StringAndMemcmp(benchmark::State& state)
{
    Scene& scene = StartOnce();
    vantor::Ref<vantor::ManagedString> text = vantor::StringNew(kText);
    ke::TextGenerationSettings settings = scene.settings;
    const ke::TextGenerationSettings& last = scene.generator->lastSettings;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(settings);
        const bool same = vantor::StringEquals(text.ptr, scene.generator->lastString.ptr) &&
                          std::memcmp(&settings, &last, sizeof(ke::TextGenerationSettings)) == 0;
        benchmark::DoNotOptimize(same);
    }
}

// After a hit the list is the one already filled: nothing is allocated.
void BM_LazyVertsAfterHit(benchmark::State& state)
{
    Scene& scene = StartOnce();
    scene.generator->get_verts(); // filled once
    MemoryManager& memory = GetMemoryManager();
    CountingAllocator newDelete(*memory.GetAllocator(kMemNewDelete));
    CountingAllocator dynamicArray(*memory.GetAllocator(kMemDynamicArray));
    BaseAllocator* previousNewDelete = memory.SetLabelAllocator(kMemNewDelete, &newDelete);
    BaseAllocator* previousDynamicArray = memory.SetLabelAllocator(kMemDynamicArray, &dynamicArray);
    const void* items = scene.generator->verts->_items.ptr;
    int64_t replaced = 0;
    for (auto _ : state)
    {
        scene.generator->Populate(scene.text.ptr, scene.settings);
        vantor::List<ke::UIVertex>* verts = scene.generator->get_verts();
        replaced += verts->_items.ptr != items ? 1 : 0;
        benchmark::DoNotOptimize(verts);
    }
    memory.SetLabelAllocator(kMemNewDelete, previousNewDelete);
    memory.SetLabelAllocator(kMemDynamicArray, previousDynamicArray);
    state.counters["allocations"] = double(newDelete.count.load() + dynamicArray.count.load() + replaced);
}
} // namespace

BENCHMARK(BM_PopulateCacheHit_Kavra);
BENCHMARK(BM_PopulateCacheHit_StringAndMemcmp);
BENCHMARK(BM_LazyVertsAfterHit);

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_PopulateCacheHit_Kavra", "BM_PopulateCacheHit_StringAndMemcmp", "<= 1.5"})
