// A menu screen's frame of the UI kit on the engine's OpenGL ES 3.0 device (Mesa's software renderer on
// the GL tests' 64 x 64 surfaceless target, so rasterising is cheap): 500 sliced sprites of one atlas in
// 4 panels, 20 of them anchored to their panel's frame sprite; each frame the anchors are applied, what
// changed is rebuilt and the panels are drawn by the camera. Beside it, the plain loop: a camera
// renderable that submits the same quads, precomputed, through the same device, material and dynamic
// buffer (one chunk and one draw per panel). Interleaved by Google Benchmark in the same program.
// Goals: all widgets dirty <= 2x the plain loop; 1 % dirty <= 1.2x the plain loop; an idle frame
// allocates 0 collector bytes (counter "gcBytesPerFrame" of BM_UiKitIdle, over 1000 frames).

#include <benchmark/benchmark.h>
#include <gc/gc.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Platform/UiKit/Tests/GLPixels/UiKitFixture.h"
#include "Platform/UiKit/UiKitInternal.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
constexpr int kPanels = 4;
constexpr int kSpritesPerPanel = 125;
constexpr int kAnchoredPerPanel = 5;

// The plain loop's renderable: per panel one world matrix, one pass and one chunk of the quads.
class PlainQuads : public CameraRenderable
{
public:
    struct Panel
    {
        Matrix4x4f world;
        std::vector<uikit::UiVertex> vertices;
        std::vector<uint16_t> indices;
    };
    void RenderRenderable(const CullResults&) override
    {
        GfxDevice& device = GetGfxDevice();
        DynamicVBO& vbo = device.GetDynamicVBO();
        for (const Panel& panel : panels)
        {
            device.SetWorldMatrix(panel.world);
            material->SetTexture(mainTex, texture);
            const VertexChannelBindings* channels =
                material->SetPassWithShader(0, shader, shader->GetActiveSubShaderIndex());
            void* vertices = nullptr;
            void* indices = nullptr;
            if (channels == nullptr ||
                !vbo.GetChunk(uikit::kUiVertexChannels, uint32_t(panel.vertices.size()),
                              uint32_t(panel.indices.size()), kPrimitiveTriangles, &vertices, &indices))
                continue;
            std::copy(panel.vertices.begin(), panel.vertices.end(), static_cast<uikit::UiVertex*>(vertices));
            std::copy(panel.indices.begin(), panel.indices.end(), static_cast<uint16_t*>(indices));
            vbo.ReleaseChunk(uint32_t(panel.vertices.size()), uint32_t(panel.indices.size()));
            vbo.DrawChunk(channels->GetSourceMask());
        }
    }
    std::vector<Panel> panels;
    Kavra::Material* material = nullptr;
    Shader* shader = nullptr;
    Texture* texture = nullptr;
    ShaderPropertyNameID mainTex = 0;
};

class MenuScene : public uikittest::UiKitFixture
{
public:
    void TestBody() override {}
    bool Start()
    {
        SetUp();
        if (!IsStarted() || !IsES3Device() || HasFailure())
            return false;
        std::vector<ColorRGBAf> colors(32 * 32, ColorRGBAf(1, 1, 1, 1));
        Texture2D& texture = MakeTexture(32, 32, colors);
        frames = MakeAtlas(texture, {uikittest::SpriteData("frame", 0, 0, 32, 32, 8)});
        for (int p = 0; p < kPanels; ++p)
        {
            GameObject& object = uikittest::MakeObject("Menu Panel", rootObject, kUiLayer);
            object.GetTransform().SetLocalPosition(
                Vector3f(float(p % 2) * 16.0f - 8.0f, float(p / 2) * 16.0f - 8.0f, 0));
            uikit::UIPanel* menu = uikittest::AddKit<uikit::UIPanel>(object);
            menu->SetDepth(p);
            uikit::UISprite* frame =
                MakeSprite("Frame", object, 0, 0, 30, 30, 0, ColorRGBAf(1, 1, 1, 1), frames, "frame");
            frame->SetType(uikit::SpriteType::Sliced);
            for (int i = 0; i < kSpritesPerPanel - 1; ++i)
            {
                uikit::UISprite* sprite =
                    MakeSprite("Item", object, float(i % 12) * 2.0f - 12.0f, float(i / 12) * 2.0f - 10.0f, 20,
                               12, i + 1, ColorRGBAf(1, 1, 1, 0.5f), frames, "frame");
                sprite->SetType(uikit::SpriteType::Sliced);
                if (i < kAnchoredPerPanel)
                {
                    sprite->leftAnchor->target = uikittest::Wrap<kavraengine::Transform>(
                        uikittest::NativeOf(frame).GetGameObject().GetTransform());
                    sprite->leftAnchor->absolute = 2 + i;
                    anchored.push_back(vantor::HandleNew(sprite, vantor::kHandleStrong));
                }
                widgets.push_back(vantor::HandleNew(sprite, vantor::kHandleStrong));
            }
        }
        Frame();
        // The plain loop's quads: the kit's own batches of the first frame, precomputed.
        plain.material = Kavra::Material::CreateMaterial(uikit::GetUiKitShader(), 13);
        plain.shader = uikit::GetUiKitShader();
        plain.texture = &texture;
        plain.mainTex = ShaderPropertyName::Init("_MainTex");
        std::vector<::Object*> behaviours;
        ::Object::FindAllDerivedObjects(ClassID::ScriptBehaviour, &behaviours, false);
        for (::Object* object : behaviours)
        {
            auto* panel = vantor::As<uikit::UIPanel>(static_cast<ScriptBehaviour*>(object)->GetInstance());
            if (panel == nullptr || panel == this->panel)
                continue;
            uikit::PanelDraw& draw = *uikit::DrawOf(panel);
            PlainQuads::Panel quads;
            quads.world = uikit::NativeTransform(panel)->GetLocalToWorldMatrix();
            quads.vertices = draw.vertices;
            quads.indices = draw.indices;
            plain.panels.push_back(quads);
        }
        return plain.panels.size() == size_t(kPanels);
    }

    void Frame(bool kit = true)
    {
        for (vantor::GCHandle handle : kit ? anchored : std::vector<vantor::GCHandle>())
            static_cast<uikit::UIWidget*>(vantor::HandleGetTarget(handle))->ResetAndUpdateAnchors();
        RenderFrame();
        glFinish();
    }

    void UseKit(bool kit)
    {
        RenderManager* manager = GetRenderManager();
        manager->RemoveCameraRenderable(&plain);
        if (kit)
            uikit::StartUiKitRenderer();
        else
        {
            uikit::StopUiKitRenderer(false);
            manager->AddCameraRenderable(&plain, uikit::kUiRenderQueue);
        }
    }

    void MarkDirty(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            const size_t index = size_t(next++) % widgets.size();
            static_cast<uikit::UIWidget*>(vantor::HandleGetTarget(widgets[index]))->MarkAsChanged();
        }
    }

    uikit::UIAtlas* frames = nullptr;
    std::vector<vantor::GCHandle> widgets;
    std::vector<vantor::GCHandle> anchored;
    PlainQuads plain;
    uint64_t next = 0;
};

MenuScene& GetScene()
{
    static MenuScene* s_Scene = nullptr;
    if (s_Scene == nullptr)
    {
        s_Scene = new MenuScene();
        if (!s_Scene->Start())
        {
            std::fprintf(stderr, "needs the ES 3 context (no MESA_GLES_VERSION_OVERRIDE)\n");
            std::exit(1);
        }
    }
    return *s_Scene;
}

void RunKit(benchmark::State& state, int dirty)
{
    MenuScene& scene = GetScene();
    scene.UseKit(true);
    scene.Frame();
    for (auto _ : state)
    {
        scene.MarkDirty(dirty);
        scene.Frame();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPanels * kSpritesPerPanel);
}

void BM_UiKitAllDirty(benchmark::State& state)
{
    RunKit(state, kPanels * (kSpritesPerPanel - 1));
}
BENCHMARK(BM_UiKitAllDirty)->Unit(benchmark::kMillisecond);

void BM_UiKitOnePercentDirty(benchmark::State& state)
{
    RunKit(state, kPanels * kSpritesPerPanel / 100);
}
BENCHMARK(BM_UiKitOnePercentDirty)->Unit(benchmark::kMillisecond);

// Idle frames: nothing changes; the collector bytes taken per frame over 1000 frames.
void BM_UiKitIdle(benchmark::State& state)
{
    MenuScene& scene = GetScene();
    scene.UseKit(true);
    scene.Frame();
    for (auto _ : state)
        scene.Frame();
    const size_t before = GC_get_total_bytes();
    for (int i = 0; i < 1000; ++i)
        scene.Frame();
    state.counters["gcBytesPerFrame"] = double(GC_get_total_bytes() - before) / 1000.0;
}
BENCHMARK(BM_UiKitIdle)->Unit(benchmark::kMillisecond);

void BM_PlainQuads(benchmark::State& state)
{
    MenuScene& scene = GetScene();
    scene.UseKit(false);
    scene.Frame(false);
    for (auto _ : state)
        scene.Frame(false);
    scene.UseKit(true);
}
BENCHMARK(BM_PlainQuads)->Unit(benchmark::kMillisecond);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_UiKitAllDirty", "BM_PlainQuads", "<= 2"},
                                 {"BM_UiKitOnePercentDirty", "BM_PlainQuads", "<= 1.2"},
                                 {"BM_UiKitIdle", "BM_PlainQuads"})
