// A repaint of 100 labels and 20 bordered buttons through DoLabel and DoButton into the null device, their
// texts already in the text-mesh cache, beside a plain loop that takes the same cached entries and streams
// their vertices and the buttons' 16-vertex backgrounds through the same device (the limit). Goal: at most
// 2 times, per repaint. Also reported: the plain loop with the pass application every drawn element needs
// (the text material's pass before each text, the clip material's before each background), which shows
// how much of the repaint the device-state side takes.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/GUIBenchmarkEngine.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/GfxSupport/VertexChannels.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIStyleDrawing.h"
#include "Runtime/IMGUI/RegisterIMGUIClasses.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderBuilder.h"
#include "Runtime/Shaders/ShaderBuilding.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/Tests/TestFonts.h"
#include "Runtime/Text/TextMeshCache.h"

namespace
{
constexpr int kLabels = 100;
constexpr int kButtons = 20;

struct Scene
{
    Scene()
    {
        font = guibench::StartEngine(resources);

        auto* background = static_cast<Texture2D*>(
            Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
        background->Reset();
        background->Resize(16, 16, kTexFormatRGBA32, false);
        button.m_States[GUIStyle::kNormal].background.instanceID = background->GetInstanceID();
        button.m_Border = {4, 4, 4, 4};
        button.m_Padding = {6, 6, 3, 3};
        button.m_Alignment = 4;
        label.m_Padding = {2, 2, 1, 1};
        for (int i = 0; i < kLabels + kButtons; ++i)
            texts.push_back("Lap " + std::to_string(i + 1) + " best 1:2" + std::to_string(i % 10) + ".345");
        contents.resize(texts.size());
        for (size_t i = 0; i < texts.size(); ++i)
            contents[i].text = UTF16String(texts[i].c_str());

        GUIState& gui = GetGUIState();
        gui.GetCurrentEvent().type = InputEvent::Type(7);
        gui.GetCurrentEvent().mousePosition[0] = -100;
        Repaint();
        // The cached entries the repaint used, for the plain loop.
        for (CachedTextMesh* entry : TextMeshCache::GetEntries())
            entries.push_back(entry);
    }

    Rectf LabelRect(int i) const { return Rectf{float(i % 4) * 200.0f, float(i / 4) * 20.0f, 190, 18}; }
    Rectf ButtonRect(int i) const { return Rectf{820.0f, float(i) * 30.0f, 180, 26}; }

    void Repaint()
    {
        GUIState& gui = GetGUIState();
        InputEvent& event = gui.GetCurrentEvent();
        gui.clip.Begin(event);
        gui.BeginOnGUI(list);
        for (int i = 0; i < kLabels; ++i)
            DoLabel(gui, LabelRect(i), contents[size_t(i)], label);
        for (int i = 0; i < kButtons; ++i)
            benchmark::DoNotOptimize(DoButton(gui, ButtonRect(i), contents[size_t(kLabels + i)], button));
        gui.EndOnGUI();
        gui.clip.End(event);
    }

    guibench::Resources resources;
    Font* font = nullptr;
    GUIStyle label;
    GUIStyle button;
    std::vector<std::string> texts;
    std::vector<GUIContent> contents;
    std::vector<CachedTextMesh*> entries;
    ControlIDList list;
};

Scene& GetScene()
{
    static Scene s_Scene;
    return s_Scene;
}

void BM_GUIStyleRepaint(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        scene.Repaint();
    state.counters["entries"] = double(TextMeshCache::GetEntryCount());
}

// Position, colour, uv0 (the GUI texture vertex).
constexpr uint32_t kQuadChannels = 13;
struct QuadVertex
{
    float x, y, z;
    uint32_t color;
    float u, v;
};

template <bool kWithPasses> void PlainCachedStream(benchmark::State& state)
{
    Scene& scene = GetScene();
    Kavra::Material* clip = GetGUIClipMaterial();
    Kavra::Material* text = GetGUITextMaterial();
    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    // What the stand-in shader's pass asks for: position, colour, uv0.
    const uint32_t textChannels = kQuadChannels;
    for (auto _ : state)
    {
        for (int i = 0; i < kButtons; ++i)
        {
            void* vertices = nullptr;
            void* indices = nullptr;
            if (!vbo.GetChunk(kQuadChannels, 16, 54, kPrimitiveTriangles, &vertices, &indices))
                continue;
            auto* out = static_cast<QuadVertex*>(vertices);
            const Rectf r = scene.ButtonRect(i);
            for (int k = 0; k < 16; ++k)
                out[k] = QuadVertex{r.x + float(k % 4) * 4.0f, r.y + float(k / 4) * 4.0f, 0.0f, 0xFFFFFFFFu,
                                    float(k % 4) * 0.25f,      float(k / 4) * 0.25f};
            auto* outIndices = static_cast<uint16_t*>(indices);
            for (int k = 0; k < 54; ++k)
                outIndices[k] = uint16_t(k % 16);
            vbo.ReleaseChunk(16, 54);
            if (kWithPasses)
                clip->SetPass(0);
            vbo.DrawChunk(kQuadChannels);
        }
        for (CachedTextMesh* entry : scene.entries)
        {
            if (kWithPasses)
                text->SetPass(0);
            entry->Draw(textChannels);
        }
    }
}

void BM_PlainCachedStream(benchmark::State& state)
{
    PlainCachedStream<false>(state);
}

void BM_PlainCachedStreamWithPasses(benchmark::State& state)
{
    PlainCachedStream<true>(state);
}

BENCHMARK(BM_GUIStyleRepaint);
BENCHMARK(BM_PlainCachedStream);
BENCHMARK(BM_GUIStyleRepaint);
BENCHMARK(BM_PlainCachedStream);
BENCHMARK(BM_PlainCachedStreamWithPasses);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_GUIStyleRepaint", "BM_PlainCachedStream", "<= 2"},
                                 {"BM_GUIStyleRepaint", "BM_PlainCachedStreamWithPasses"})
