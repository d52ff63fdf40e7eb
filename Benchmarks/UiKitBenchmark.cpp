// A menu screen's frame of the UI kit on the engine's OpenGL ES 3.0 device (Mesa's software renderer on
// the GL tests' 64 x 64 surfaceless target, so rasterising is cheap): 500 sliced sprites of one atlas in
// 4 panels, 20 of them anchored to their panel's frame sprite; each frame the anchors are applied, what
// changed is rebuilt and the panels are drawn by the camera. Beside it, the plain loop: a camera
// renderable that submits the same quads, precomputed, through the same device, material and dynamic
// buffer (one chunk and one draw per panel). Interleaved by Google Benchmark in the same program.
// Goals: all widgets dirty <= 2x the plain loop; 1 % dirty <= 1.2x the plain loop; an idle frame
// allocates 0 collector bytes (counter "gcBytesPerFrame" of BM_UiKitIdle, over 1000 frames).
//
// Labels: the menu grown by 200 labels of 40 glyphs (DejaVu Sans baked at 16 px) in panels of their own,
// which the frames above leave inactive. Their rebuild (every sprite and label dirty, then 1 %: the
// labels laid out again, the geometry and the panels' batches rebuilt) against a Dear ImGui frame of the
// same rectangles and glyphs (NewFrame ... Render, no back end, its font atlas built once). Goals: the
// full rebuild <= 2x the ImGui frame; 1 % dirty <= 10 % of the full rebuild. And the layout of one
// 1000-glyph popup message against a plain glyph-table loop and ImGui's CalcTextSize (goal: at least
// half CalcTextSize's glyphs per second, that is <= 2x its time).
//
// Hit test: the event camera's hit test of one touch over 1000 widget colliders of their own layer (not
// drawn), ten of them overlapping at the point, ranked by depth; beside it the engine's raw RaycastAll of
// the same ray and a plain ray-box loop over the same boxes. Goal: <= 1.3x the raw RaycastAll; the plain
// loop's figure is reported beside it. An input frame without touches allocates 0 collector bytes
// (counter "gcBytesPerFrame" of BM_UiKitInputIdle).
//
// Scrolling: the menu with a list of 200 sliced sprites in a clipped panel with a scroll view, dragged by
// 2 pixels up and down in turn every frame (the panel and its clip offset move, no widget is rebuilt),
// beside the same screen idle. Goals: the dragged frame <= 1.1x the idle frame; 0 collector bytes per
// dragged frame (counter "gcBytesPerFrame" of BM_UiKitScrollDrag, over 1000 frames).

#include <benchmark/benchmark.h>
#include <gc/gc.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <imgui.h>

#include "Benchmarks/BenchmarkRatios.h"
#include "Platform/UiKit/UiText.h"
#include "Tools/UiFontBaker/UiFontBaker.h"
#include "Platform/UiKit/Tests/GLPixels/UiKitFixture.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/UiKit/UiScrollView.h"
#include "Platform/UiKit/UiTweens.h"
#include "Platform/UiKit/UiKitInternal.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
constexpr int kPanels = 4;
constexpr int kSpritesPerPanel = 125;
constexpr int kAnchoredPerPanel = 5;
constexpr int kLabelPanels = 4;
constexpr int kLabelsPerPanel = 50;
// 40 glyphs.
constexpr const char* kLabelText = "Lap 3 of 5  Best 01:22.456  Last 01:23.1";
static_assert(sizeof("Lap 3 of 5  Best 01:22.456  Last 01:23.1") == 41);
constexpr const char* kSansPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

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
        BuildLabels();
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
            if (panel == nullptr || panel == this->panel || IsLabelPanel(panel))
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

    // The labels' panels under an object of their own, inactive until the label benchmarks.
    void BuildLabels()
    {
        uifontbaker::BakedFont baked;
        std::string error;
        if (!uifontbaker::BakeFont(kSansPath, 16, uifontbaker::DefaultCharacterSet(), baked, error))
        {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
        Texture2D& sheet = MakeTexture(baked.sheetWidth, baked.sheetHeight, {ColorRGBAf(1, 1, 1, 1)});
        std::vector<uikit::UIGlyph*> glyphs;
        for (const uifontbaker::BakedGlyph& g : baked.glyphs)
            glyphs.push_back(Glyph(int(g.codePoint), g.x, g.y, g.width, g.height, g.offsetX, g.offsetY, g.advance));
        font = MakeFont(sheet, glyphs, baked.size, baked.lineHeight, baked.baseline, baked.solidX, baked.solidY);
        table = font->GetTable();
        labelRoot = &uikittest::MakeObject("Labels", rootObject, kUiLayer);
        for (int p = 0; p < kLabelPanels; ++p)
        {
            GameObject& object = uikittest::MakeObject("Label Panel", labelRoot, kUiLayer);
            uikit::UIPanel* labelPanel = uikittest::AddKit<uikit::UIPanel>(object);
            labelPanel->SetDepth(10 + p);
            labelPanels.push_back(labelPanel);
            for (int i = 0; i < kLabelsPerPanel; ++i)
            {
                uikit::UILabel* label = MakeLabel("Label", object, 0, float(i) - 25.0f, 400, 20, font, kLabelText);
                labels.push_back(vantor::HandleNew(label, vantor::kHandleStrong));
            }
        }
        labelRoot->Deactivate(kNormalDeactivate);
    }

    bool IsLabelPanel(uikit::UIPanel* candidate)
    {
        return std::find(labelPanels.begin(), labelPanels.end(), candidate) != labelPanels.end();
    }

    void ShowLabels(bool show)
    {
        if (show != labelRoot->IsActiveInHierarchy())
        {
            if (show)
                labelRoot->Activate();
            else
                labelRoot->Deactivate(kNormalDeactivate);
        }
    }

    // count sprites marked changed and count labels laid out again.
    void MarkLabelsAndSpritesDirty(int sprites, int labelCount)
    {
        MarkDirty(sprites);
        for (int i = 0; i < labelCount; ++i)
        {
            const size_t index = size_t(nextLabel++) % labels.size();
            static_cast<uikit::UILabel*>(vantor::HandleGetTarget(labels[index]))->ProcessText();
        }
    }

    uikit::UIFont* font = nullptr;
    const uikit::GlyphTable* table = nullptr;
    GameObject* labelRoot = nullptr;
    std::vector<uikit::UIPanel*> labelPanels;
    std::vector<vantor::GCHandle> labels;
    uint64_t nextLabel = 0;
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

// Labels and sprites rebuilt by the kit (the layout, the geometry and the panels' batches).
void RunLabels(benchmark::State& state, int sprites, int labels)
{
    MenuScene& scene = GetScene();
    scene.ShowLabels(true);
    uikit::UpdatePanels();
    for (auto _ : state)
    {
        scene.MarkLabelsAndSpritesDirty(sprites, labels);
        uikit::UpdatePanels();
    }
    scene.ShowLabels(false);
    state.SetItemsProcessed(int64_t(state.iterations()) * (kPanels * kSpritesPerPanel + kLabelPanels * kLabelsPerPanel));
}

void BM_UiKitLabelsAllDirty(benchmark::State& state)
{
    RunLabels(state, kPanels * kSpritesPerPanel, kLabelPanels * kLabelsPerPanel);
}
BENCHMARK(BM_UiKitLabelsAllDirty)->Unit(benchmark::kMicrosecond);

void BM_UiKitLabelsOnePercentDirty(benchmark::State& state)
{
    RunLabels(state, kPanels * kSpritesPerPanel / 100, kLabelPanels * kLabelsPerPanel / 100);
}
BENCHMARK(BM_UiKitLabelsOnePercentDirty)->Unit(benchmark::kMicrosecond);

// Dear ImGui's context with DejaVu Sans at 16 px, its atlas built once.
ImGuiIO& ImGuiReady()
{
    static bool s_Made = false;
    if (!s_Made)
    {
        s_Made = true;
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(1024, 768);
        io.IniFilename = nullptr;
        io.Fonts->AddFontFromFileTTF(kSansPath, 16.0f);
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        io.Fonts->SetTexID(ImTextureID(intptr_t(1)));
    }
    return ImGui::GetIO();
}

// The same frame in ImGui: 500 sliced sprites as nine rectangles each, 200 texts of 40 glyphs.
void BM_ImGuiFrame(benchmark::State& state)
{
    ImGuiIO& io = ImGuiReady();
    for (auto _ : state)
    {
        io.DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        ImDrawList* list = ImGui::GetBackgroundDrawList();
        for (int i = 0; i < kPanels * kSpritesPerPanel; ++i)
        {
            const float x = float(i % 25) * 40.0f, y = float(i / 25) * 30.0f;
            for (int cell = 0; cell < 9; ++cell)
            {
                const float cx = x + float(cell % 3) * 6.0f, cy = y + float(cell / 3) * 4.0f;
                list->AddRectFilled(ImVec2(cx, cy), ImVec2(cx + 6.0f, cy + 4.0f), IM_COL32(255, 255, 255, 128));
            }
        }
        for (int i = 0; i < kLabelPanels * kLabelsPerPanel; ++i)
            list->AddText(ImVec2(float(i % 2) * 400.0f, float(i / 2) * 7.0f), IM_COL32_WHITE, kLabelText);
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * (kPanels * kSpritesPerPanel + kLabelPanels * kLabelsPerPanel));
}
BENCHMARK(BM_ImGuiFrame)->Unit(benchmark::kMicrosecond);

// A popup message of 1000 glyphs: words of 4 to 9 letters.
const std::string& PopupText()
{
    static const std::string s_Text = []
    {
        std::string text;
        for (int i = 0; text.size() < 1000; ++i)
        {
            text.append(size_t(4 + i % 6), char('a' + i % 26));
            text += ' ';
        }
        text.resize(1000);
        return text;
    }();
    return s_Text;
}

void BM_PopupLayoutKit(benchmark::State& state)
{
    const uikit::GlyphTable& table = *GetScene().table;
    const std::string& text = PopupText();
    std::vector<uint32_t> codePoints(text.begin(), text.end());
    std::vector<int32_t> source;
    uikit::MarkedText marked;
    uikit::TextLayout layout;
    uikit::LayoutSettings settings;
    settings.width = 400;
    settings.height = 1000;
    settings.overflow = uikit::TextOverflow::ResizeHeight;
    for (auto _ : state)
    {
        uikit::ParseMarkup(codePoints, source, true, marked);
        uikit::LayoutText(marked, table, settings, layout);
        benchmark::DoNotOptimize(layout.printedHeight);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_PopupLayoutKit)->Unit(benchmark::kMicrosecond);

// The plain loop: advances summed from the glyph table, a line broken where it passes the width.
void BM_PopupLayoutPlain(benchmark::State& state)
{
    const uikit::GlyphTable& table = *GetScene().table;
    const std::string& text = PopupText();
    for (auto _ : state)
    {
        float x = 0;
        int lines = 1;
        for (char c : text)
            if (const uikit::TextGlyph* glyph = table.Find(uint32_t(uint8_t(c))))
            {
                if (x + glyph->advance > 400.0f)
                {
                    x = 0;
                    ++lines;
                }
                x += glyph->advance;
            }
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_PopupLayoutPlain)->Unit(benchmark::kMicrosecond);

void BM_PopupImGuiCalcTextSize(benchmark::State& state)
{
    ImGuiReady();
    ImGui::NewFrame();
    const std::string& text = PopupText();
    for (auto _ : state)
    {
        const ImVec2 size = ImGui::CalcTextSize(text.data(), text.data() + text.size(), false, 400.0f);
        benchmark::DoNotOptimize(size.y);
    }
    ImGui::EndFrame();
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_PopupImGuiCalcTextSize)->Unit(benchmark::kMicrosecond);

// The hit-test scene: 1000 widget colliders on a layer of their own, ten of them stacked at the screen's
// centre.
constexpr int kHitLayer = 9;
constexpr int kHitWidgets = 1000;
constexpr int kStacked = 10;

struct HitScene
{
    struct Box
    {
        Vector3f low, high;
    };
    std::vector<Box> boxes; // world space
    Ray ray;
    float range = 0.0f;
    uikit::UICamera* uiCamera = nullptr;
};

HitScene& GetHitScene()
{
    static HitScene* s_Hit = nullptr;
    if (s_Hit != nullptr)
        return *s_Hit;
    MenuScene& scene = GetScene();
    s_Hit = new HitScene();
    GameObject& panelObject = uikittest::MakeObject("Hit Panel", scene.rootObject, kHitLayer);
    uikittest::AddKit<uikit::UIPanel>(panelObject);
    for (int i = 0; i < kHitWidgets; ++i)
    {
        const bool stacked = i < kStacked;
        GameObject& object = uikittest::MakeObject("Hit", &panelObject, kHitLayer);
        object.GetTransform().SetLocalPosition(stacked ? Vector3f(0, 0, -float(i) * 0.1f)
                                                       : Vector3f(6.0f + float(i % 25) * 2.5f, float(i / 25) * 2.5f - 50.0f, 0));
        uikit::UITexture* widget = uikittest::AddKit<uikit::UITexture>(object);
        widget->SetDimensions(stacked ? 6.0f : 2.0f, stacked ? 6.0f : 2.0f);
        widget->SetDepth(i % 7);
        uikit::NGUITools::AddWidgetCollider(uikittest::Wrap<kavraengine::GameObject>(object));
        auto* box = object.QueryComponent<::BoxCollider>();
        const Vector3f centre = object.GetTransform().TransformPoint(box->GetCenter());
        const Vector3f half = Scale(box->GetSize(), object.GetTransform().GetLossyScale()) * 0.5f;
        s_Hit->boxes.push_back({centre - half, centre + half});
    }
    s_Hit->uiCamera = uikittest::AddKit<uikit::UICamera>(scene.camera->GetGameObject());
    s_Hit->uiCamera->eventReceiverMask = 1 << kHitLayer;
    s_Hit->ray = scene.camera->ScreenPointToRay(Vector3f(32, 32, 0));
    s_Hit->range = scene.camera->GetFar();
    const size_t hits = RaycastAll(s_Hit->ray, 1u << kHitLayer, s_Hit->range).size();
    if (hits != size_t(kStacked) || uikit::HitTest(32, 32) == nullptr)
    {
        std::fprintf(stderr, "the hit scene's ray finds %zu colliders, not %d\n", hits, kStacked);
        std::exit(1);
    }
    return *s_Hit;
}

void BM_UiKitHitTest(benchmark::State& state)
{
    GetHitScene();
    for (auto _ : state)
        benchmark::DoNotOptimize(uikit::HitTest(32, 32));
}
BENCHMARK(BM_UiKitHitTest)->Unit(benchmark::kMicrosecond);

void BM_RaycastAllRaw(benchmark::State& state)
{
    HitScene& hit = GetHitScene();
    for (auto _ : state)
        benchmark::DoNotOptimize(RaycastAll(hit.ray, 1u << kHitLayer, hit.range).data());
}
BENCHMARK(BM_RaycastAllRaw)->Unit(benchmark::kMicrosecond);

// The slab test over every box; the nearest entry distance.
void BM_RayBoxLoop(benchmark::State& state)
{
    HitScene& hit = GetHitScene();
    const Vector3f origin = hit.ray.origin, direction = hit.ray.direction;
    const float inverse[3] = {1.0f / direction.x, 1.0f / direction.y, 1.0f / direction.z};
    for (auto _ : state)
    {
        float nearest = hit.range;
        int count = 0;
        for (const HitScene::Box& box : hit.boxes)
        {
            float t0 = 0.0f, t1 = hit.range;
            const float lows[3] = {box.low.x, box.low.y, box.low.z}, highs[3] = {box.high.x, box.high.y, box.high.z};
            const float from[3] = {origin.x, origin.y, origin.z};
            for (int axis = 0; axis < 3; ++axis)
            {
                float a = (lows[axis] - from[axis]) * inverse[axis], b = (highs[axis] - from[axis]) * inverse[axis];
                if (a > b)
                    std::swap(a, b);
                t0 = std::max(t0, a);
                t1 = std::min(t1, b);
            }
            if (t0 <= t1)
            {
                ++count;
                nearest = std::min(nearest, t0);
            }
        }
        benchmark::DoNotOptimize(nearest);
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_RayBoxLoop)->Unit(benchmark::kMicrosecond);

// The event camera's input frame without touches: the collector bytes per frame over 1000 frames.
void BM_UiKitInputIdle(benchmark::State& state)
{
    HitScene& hit = GetHitScene();
    ScriptBehaviour& behaviour = uikittest::NativeOf(hit.uiCamera);
    for (auto _ : state)
        behaviour.CallMethodByName("Update");
    const size_t before = GC_get_total_bytes();
    for (int i = 0; i < 1000; ++i)
        behaviour.CallMethodByName("Update");
    state.counters["gcBytesPerFrame"] = double(GC_get_total_bytes() - before) / 1000.0;
}
BENCHMARK(BM_UiKitInputIdle)->Unit(benchmark::kMicrosecond);

// 1000 running tweens (alpha, position and colour in turn) stepped for one frame, beside the same lerps
// over plain arrays of structures of floats.
constexpr int kTweens = 1000;
constexpr float kTweenFrame = 1.0f / 60.0f;

struct TweenScene
{
    std::vector<uikit::UITween*> tweens;
    std::vector<vantor::GCHandle> handles; // keep the tweens' managed objects alive
};

TweenScene& GetTweenScene()
{
    static TweenScene* s_Tweens = nullptr;
    if (s_Tweens != nullptr)
        return *s_Tweens;
    MenuScene& scene = GetScene();
    s_Tweens = new TweenScene();
    GameObject& panelObject = uikittest::MakeObject("Tween Panel", scene.rootObject, MenuScene::kUiLayer);
    uikittest::AddKit<uikit::UIPanel>(panelObject);
    for (int i = 0; i < kTweens; ++i)
    {
        GameObject& object = uikittest::MakeObject("Tweened", &panelObject, MenuScene::kUiLayer);
        uikit::UITexture* widget = uikittest::AddKit<uikit::UITexture>(object);
        widget->SetDimensions(2.0f, 2.0f);
        uikit::UITween* tween = nullptr;
        switch (i % 3)
        {
        case 0:
        {
            auto* alpha = uikittest::AddKit<uikit::TweenAlpha>(object);
            alpha->from = 0.0f;
            alpha->to = 1.0f;
            tween = alpha;
            break;
        }
        case 1:
        {
            auto* position = uikittest::AddKit<uikit::TweenPosition>(object);
            position->from = kavraengine::Vector3{0, 0, 0};
            position->to = kavraengine::Vector3{10, 20, 0};
            tween = position;
            break;
        }
        default:
        {
            auto* color = uikittest::AddKit<uikit::TweenColor>(object);
            color->from = kavraengine::Color{1, 1, 1, 1};
            color->to = kavraengine::Color{0.2f, 0.4f, 0.6f, 0.8f};
            tween = color;
            break;
        }
        }
        tween->style = uikit::TweenStyle::PingPong;
        tween->duration = 2.0f + float(i % 5) * 0.1f;
        s_Tweens->tweens.push_back(tween);
        s_Tweens->handles.push_back(vantor::HandleNew(tween, vantor::kHandleStrong));
    }
    return *s_Tweens;
}

void BM_UiKitTweensFrame(benchmark::State& state)
{
    TweenScene& scene = GetTweenScene();
    for (auto _ : state)
        for (uikit::UITween* tween : scene.tweens)
            tween->Step(kTweenFrame);
    const size_t before = GC_get_total_bytes();
    for (int frame = 0; frame < 1000; ++frame)
        for (uikit::UITween* tween : scene.tweens)
            tween->Step(kTweenFrame);
    state.counters["gcBytesPerFrame"] = double(GC_get_total_bytes() - before) / 1000.0;
    state.SetItemsProcessed(int64_t(state.iterations()) * kTweens);
}
BENCHMARK(BM_UiKitTweensFrame)->Unit(benchmark::kMicrosecond);

// The same values as arrays: per tween its factor, direction, rate, from and to, and its output, with the
// same ping-pong turn.
void BM_PlainTweenLerps(benchmark::State& state)
{
    struct Lerps
    {
        std::vector<float> factor, direction, rate;
        std::vector<float> from, to, out; // 4 per tween (alpha uses one, position three, colour four)
        std::vector<int> width;
    } lerps;
    for (int i = 0; i < kTweens; ++i)
    {
        lerps.factor.push_back(0.0f);
        lerps.direction.push_back(1.0f);
        lerps.rate.push_back(1.0f / (2.0f + float(i % 5) * 0.1f));
        lerps.width.push_back(i % 3 == 0 ? 1 : i % 3 == 1 ? 3 : 4);
        for (int c = 0; c < 4; ++c)
        {
            lerps.from.push_back(0.0f);
            lerps.to.push_back(float(c + 1) * 0.2f);
            lerps.out.push_back(0.0f);
        }
    }
    for (auto _ : state)
    {
        for (int i = 0; i < kTweens; ++i)
        {
            float factor = lerps.factor[size_t(i)] + lerps.direction[size_t(i)] * lerps.rate[size_t(i)] * kTweenFrame;
            if (factor > 1.0f || factor < 0.0f)
            {
                factor = factor > 1.0f ? 2.0f - factor : -factor;
                lerps.direction[size_t(i)] = -lerps.direction[size_t(i)];
            }
            lerps.factor[size_t(i)] = factor;
            for (int c = 0; c < lerps.width[size_t(i)]; ++c)
            {
                const size_t at = size_t(i) * 4 + size_t(c);
                lerps.out[at] = lerps.from[at] + (lerps.to[at] - lerps.from[at]) * factor;
            }
        }
        benchmark::DoNotOptimize(lerps.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTweens);
}
BENCHMARK(BM_PlainTweenLerps)->Unit(benchmark::kMicrosecond);

// A 200-row list in a clipped panel 40 units square at the screen's centre, shown only while the
// scrolling benchmarks run.
constexpr int kScrollRows = 200;

struct ScrollScene
{
    GameObject* object = nullptr;
    uikit::UIScrollView* view = nullptr;
    vantor::GCHandle handle = 0; // keeps the scroll view's managed object alive
};

ScrollScene& GetScrollScene()
{
    static ScrollScene* s_Scroll = nullptr;
    if (s_Scroll != nullptr)
        return *s_Scroll;
    MenuScene& scene = GetScene();
    s_Scroll = new ScrollScene();
    GameObject& object = uikittest::MakeObject("Scroll Panel", scene.rootObject, MenuScene::kUiLayer);
    uikit::UIPanel* panel = uikittest::AddKit<uikit::UIPanel>(object);
    panel->SetDepth(20);
    panel->SetClipping(uikit::Clipping::HardClip);
    panel->SetBaseClipRegion(kavraengine::Vector4{0.0f, 0.0f, 40.0f, 40.0f});
    for (int i = 0; i < kScrollRows; ++i)
    {
        uikit::UISprite* row = scene.MakeSprite("Row", object, 0.0f, 18.0f - 4.0f * float(i), 36, 3, 1,
                                                ColorRGBAf(1, 1, 1, 1), scene.frames, "frame");
        row->SetType(uikit::SpriteType::Sliced);
    }
    s_Scroll->view = uikittest::AddKit<uikit::UIScrollView>(object);
    s_Scroll->view->movement = uikit::ScrollMovement::Vertical;
    s_Scroll->handle = vantor::HandleNew(s_Scroll->view, vantor::kHandleStrong);
    s_Scroll->object = &object;
    return *s_Scroll;
}

// Frames of the menu with the list shown; dragged: the finger moves 2 pixels up, then down, every frame.
void RunScroll(benchmark::State& state, bool drag)
{
    MenuScene& scene = GetScene();
    ScrollScene& scroll = GetScrollScene();
    scene.UseKit(true);
    scroll.object->Activate();
    // The panel's centre on the 64-pixel screen.
    const float x = 32.0f, y = 32.0f;
    float step = 2.0f;
    const auto frame = [&]
    {
        if (drag)
        {
            scroll.view->DragBy(x, y + step, 0.0f, step);
            step = -step;
        }
        scroll.view->Step(kTweenFrame);
        scene.Frame();
    };
    if (drag)
        scroll.view->Press(true);
    frame();
    const uint64_t rebuilds = uikit::GetRebuildCount();
    for (auto _ : state)
        frame();
    const size_t before = GC_get_total_bytes();
    for (int i = 0; i < 1000; ++i)
        frame();
    state.counters["gcBytesPerFrame"] = double(GC_get_total_bytes() - before) / 1000.0;
    state.counters["rebuilds"] = double(uikit::GetRebuildCount() - rebuilds);
    if (drag && !scroll.view->IsDragging())
        state.SkipWithError("the list was not dragged");
    if (drag)
        scroll.view->Press(false);
    scroll.view->ResetPosition();
    scroll.object->Deactivate(kNormalDeactivate);
}

void BM_UiKitScrollDrag(benchmark::State& state)
{
    RunScroll(state, true);
}
BENCHMARK(BM_UiKitScrollDrag)->Unit(benchmark::kMillisecond);

void BM_UiKitScrollIdle(benchmark::State& state)
{
    RunScroll(state, false);
}
BENCHMARK(BM_UiKitScrollIdle)->Unit(benchmark::kMillisecond);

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
                                 {"BM_UiKitIdle", "BM_PlainQuads"},
                                 {"BM_UiKitLabelsAllDirty", "BM_ImGuiFrame", "<= 2"},
                                 {"BM_UiKitLabelsOnePercentDirty", "BM_UiKitLabelsAllDirty", "<= 0.1"},
                                 {"BM_PopupLayoutKit", "BM_PopupImGuiCalcTextSize", "<= 2"},
                                 {"BM_PopupLayoutKit", "BM_PopupLayoutPlain"},
                                 {"BM_UiKitHitTest", "BM_RaycastAllRaw", "<= 1.3"},
                                 {"BM_UiKitHitTest", "BM_RayBoxLoop"},
                                 {"BM_UiKitTweensFrame", "BM_PlainTweenLerps", "<= 3"},
                                 {"BM_UiKitScrollDrag", "BM_UiKitScrollIdle", "<= 1.1"})
