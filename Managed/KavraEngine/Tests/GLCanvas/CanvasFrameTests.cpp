// Canvases through the managed API on the engine's OpenGL ES 3.0 device, read back in pixels: a quad given
// to a CanvasRenderer as a UIVertex list on an overlay canvas and recoloured by SetColor, the screen point
// of a drawn quad on a camera canvas taken back to its rect transform, and a mirrored layout moving its
// children across the canvas.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Managed/KavraEngine/Tests/ManagedFrameSupport.h"
#include "Managed/KavraEngine/Text/UIVertex.h"
#include "Managed/KavraEngine/UI/Canvas.h"
#include "Managed/KavraEngine/UI/CanvasRenderer.h"
#include "Managed/KavraEngine/UI/RectTransform.h"
#include "Managed/KavraEngine/UI/RectTransformUtility.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Tests/Support/Pixels/CameraPixelTest.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Foundation/Serialize/FieldNameConversion.h"
#include "Runtime/GfxDevice/Tests/Support/EglTestContext.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Scripting/RegisterScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/CanvasShaders.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/Tests/CanvasFrameSupport.h"
#include "Runtime/UI/UIModule.h"

namespace
{
namespace ke = kavraengine;
using pixeltest::PixelRect;
using pixeltest::Rgb;

// The collector scans real stacks: objects kept only in AddressSanitizer's fake stack frames would look
// unreachable.
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options()
{
    return "detect_stack_use_after_return=0";
}

constexpr int kSize = EglTestContext::kWidth;
constexpr int kTolerance = 3;
const Rgb kRed{255, 0, 0};
const Rgb kGreen{0, 255, 0};
const Rgb kWhite{255, 255, 255};

// A managed list of the four corners of [x0, x1) x [y0, y1) in the element's units, in the colour given.
vantor::List<ke::UIVertex>* QuadList(float x0, float y0, float x1, float y1, ke::Color32 color)
{
    auto* list = vantor::List<ke::UIVertex>::New();
    const ke::Vector3 corners[4] = {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}};
    const ke::Vector2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i)
    {
        ke::UIVertex vertex{};
        vertex.position = corners[i];
        vertex.normal = ke::Vector3{0, 0, -1};
        vertex.color = color;
        vertex.uv0 = uvs[i];
        list->Add(vertex);
    }
    return list;
}

class ManagedCanvasFrame : public pixeltest::CameraPixelTest
{
protected:
    void RegisterMoreClasses() override
    {
        RegisterScriptingClasses();
        canvasframe::RegisterCanvasClasses();
    }
    void CleanupMore() override { canvasframe::CleanupCanvasClasses(); }
    void SetUp() override
    {
        managedframe::StartScriptRuntimeOnce("kavra-canvas-frames");
        CameraPixelTest::SetUp();
        if (HasFatalFailure())
            return;
        managedframe::InstallScriptManagerRecord();
        ASSERT_NE(UI::GetCanvasManager(), nullptr);
        shader = MakeShader(UI::DefaultCanvasShaderSource());
        ASSERT_NE(shader, nullptr);
        white = canvasframe::MakeWhiteTexture();
        ASSERT_NE(white, nullptr);
        camera = &MakeCamera("Camera", Vector3f(0, 0, -10), Quaternionf::identity(), pixeltest::kBackground);
    }
    void TearDown() override
    {
        CameraPixelTest::TearDown();
        ClearScriptManagerRecord();
    }

    template <class T> static T* W(Object* object)
    {
        return static_cast<T*>(ScriptingWrapperForObject(object));
    }
    static UI::RectTransform& RectOf(GameObject& gameObject)
    {
        return static_cast<UI::RectTransform&>(gameObject.GetTransform());
    }
    // A root canvas on a game object of its own, active, drawn over the screen or through the camera.
    UI::Canvas& MakeCanvas(const char* name, int mode)
    {
        GameObject* gameObject =
            CreateGameObjectWithHideFlags(name, false, 0, "RectTransform", "Canvas", nullptr);
        auto* canvas = static_cast<UI::Canvas*>(gameObject->FindComponentExactClass(ClassID::Canvas));
        canvas->m_RenderMode = mode;
        if (mode == UI::kRenderModeCamera)
            canvas->m_Camera = PPtr<Camera>(camera);
        gameObject->Activate();
        return *canvas;
    }
    // A rect transform under parent of the given size, its anchors both at anchor.
    static GameObject& MakeRect(const char* name, Transform& parent, ke::Vector2 anchor, ke::Vector2 size,
                                const char* component = nullptr)
    {
        GameObject* gameObject =
            CreateGameObjectWithHideFlags(name, false, 0, "RectTransform", component, nullptr);
        gameObject->GetTransform().SetParent(&parent, 0);
        gameObject->Activate();
        ke::RectTransform* rect = W<ke::RectTransform>(&gameObject->GetTransform());
        rect->set_anchorMin(anchor);
        rect->set_anchorMax(anchor);
        rect->set_sizeDelta(size);
        rect->set_anchoredPosition({0.0f, 0.0f});
        return *gameObject;
    }
    // The element's managed renderer drawing the quad that fills its rectangle, on the canvas material.
    ke::CanvasRenderer* Draw(GameObject& element, ke::Color32 color)
    {
        ke::CanvasRenderer* renderer =
            W<ke::CanvasRenderer>(element.FindComponentExactClass(ClassID::CanvasRenderer));
        const ke::Rect r = W<ke::RectTransform>(&element.GetTransform())->get_rect();
        renderer->SetVertices(QuadList(r.x, r.y, r.x + r.width, r.y + r.height, color));
        renderer->SetMaterial(W<ke::Material>(Kavra::Material::CreateMaterial(shader, 0)),
                              W<ke::Texture>(white));
        return renderer;
    }
    // The frame as the player runs it: screen rectangles, camera canvases placed and queued, the cameras,
    // then the overlay canvases.
    pixeltest::Image Frame()
    {
        UI::CanvasManager& canvases = *UI::GetCanvasManager();
        RenderManager& manager = *GetRenderManager();
        device->BeginFrame();
        canvases.UpdateScreenRects();
        canvases.PlaceCameraCanvases();
        canvases.QueueCameraCanvases();
        manager.UpdateAllRenderers();
        manager.RenderCameras();
        canvases.DrawOverlayCanvases();
        device->EndFrame();
        return ReadBackBuffer();
    }
    // The centre of the pixels matching colour (screen coordinates, bottom left at 0), and their count.
    static int Centroid(const pixeltest::Image& image, Rgb colour, float& x, float& y)
    {
        double sumX = 0.0;
        double sumY = 0.0;
        int count = 0;
        for (int py = 0; py < image.height; ++py)
            for (int px = 0; px < image.width; ++px)
            {
                const uint8_t* p = image.At(px, py);
                if (std::abs(p[0] - colour.r) <= kTolerance && std::abs(p[1] - colour.g) <= kTolerance &&
                    std::abs(p[2] - colour.b) <= kTolerance)
                {
                    sumX += px + 0.5;
                    sumY += py + 0.5;
                    ++count;
                }
            }
        x = count > 0 ? float(sumX / count) : 0.0f;
        y = count > 0 ? float(sumY / count) : 0.0f;
        return count;
    }

    Shader* shader = nullptr;
    Texture2D* white = nullptr;
    Camera* camera = nullptr;
};

TEST_F(ManagedCanvasFrame, AQuadSetAsAVertexListShowsAndSetColorRecoloursIt)
{
    ASSERT_TRUE(IsStarted());
    UI::Canvas& canvas = MakeCanvas("Overlay", UI::kRenderModeOverlay);
    GameObject& element = MakeRect("Image", canvas.GetGameObject().GetTransform(), {0.5f, 0.5f},
                                   {32.0f, 16.0f}, "CanvasRenderer");
    ke::CanvasRenderer* renderer = Draw(element, ke::Color32{255, 255, 255, 255});
    // [-16, 16) x [-8, 8) about the screen's centre.
    const PixelRect quad{kSize / 2 - 16, kSize / 2 - 8, kSize / 2 + 16, kSize / 2 + 8};
    const PixelRect inside{quad.x0 + 1, quad.y0 + 1, quad.x1 - 1, quad.y1 - 1};

    const pixeltest::Image first = Frame();
    ExpectRegion(first, inside, kWhite, kTolerance);
    ExpectOutside(first, quad, 1, pixeltest::kBackgroundBytes, kTolerance);

    renderer->SetColor(ke::Color{0.0f, 1.0f, 0.0f, 1.0f});
    const pixeltest::Image green = Frame();
    ExpectRegion(green, inside, kGreen, kTolerance);
    ExpectOutside(green, quad, 1, pixeltest::kBackgroundBytes, kTolerance);

    // Cleared, nothing is drawn.
    renderer->Clear();
    const pixeltest::Image cleared = Frame();
    ExpectRegion(cleared, inside, pixeltest::kBackgroundBytes, kTolerance);
}

TEST_F(ManagedCanvasFrame, TheDefaultMaterialsAreMadeOnceFromTheNamedShadersAndDraw)
{
    ASSERT_TRUE(IsStarted());
    EXPECT_EQ(ke::Canvas::GetDefaultCanvasMaterial(), nullptr) << "no script mapper";
    auto* mapper = static_cast<ScriptMapper*>(
        Object::CreateByClassID(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
    Shader* fontShader = MakeShader(UI::DefaultCanvasFontShaderSource());
    ASSERT_NE(fontShader, nullptr);
    mapper->AddShader(shader->GetInstanceID(), "UI/Default");
    mapper->AddShader(fontShader->GetInstanceID(), "UI/Default Font");
    ke::Material* material = ke::Canvas::GetDefaultCanvasMaterial();
    ke::Material* text = ke::Canvas::GetDefaultCanvasTextMaterial();
    ASSERT_NE(material, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(ke::Canvas::GetDefaultCanvasMaterial(), material);
    EXPECT_EQ(ke::Canvas::GetDefaultCanvasTextMaterial(), text);
    char name[64];
    EXPECT_STREQ(vantor::StringToUtf8(material->get_name(), name, sizeof(name)), "Default UI Material");
    EXPECT_STREQ(vantor::StringToUtf8(text->get_name(), name, sizeof(name)), "Default Text Material");

    // The default material draws a quad over the screen.
    UI::Canvas& canvas = MakeCanvas("Overlay", UI::kRenderModeOverlay);
    GameObject& element = MakeRect("Image", canvas.GetGameObject().GetTransform(), {0.5f, 0.5f},
                                   {16.0f, 16.0f}, "CanvasRenderer");
    ke::CanvasRenderer* renderer = Draw(element, ke::Color32{255, 0, 0, 255});
    renderer->SetMaterial(material, W<ke::Texture>(white));
    const pixeltest::Image image = Frame();
    ExpectRegion(image, PixelRect{kSize / 2 - 7, kSize / 2 - 7, kSize / 2 + 7, kSize / 2 + 7}, kRed,
                 kTolerance);
    SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
}

TEST_F(ManagedCanvasFrame, TheDrawnQuadsCentreOnACameraCanvasIsItsRectanglesCentre)
{
    ASSERT_TRUE(IsStarted());
    UI::Canvas& canvas = MakeCanvas("Screen", UI::kRenderModeCamera);
    GameObject& element = MakeRect("Image", canvas.GetGameObject().GetTransform(), {0.5f, 0.5f},
                                   {12.0f, 8.0f}, "CanvasRenderer");
    ke::RectTransform* rect = W<ke::RectTransform>(&element.GetTransform());
    rect->set_anchoredPosition({10.0f, -6.0f});
    Draw(element, ke::Color32{255, 0, 0, 255});
    const pixeltest::Image image = Frame();
    ASSERT_EQ(W<ke::Canvas>(&canvas)->get_renderMode(), ke::CanvasRenderMode::ScreenSpaceCamera);

    float x = 0.0f;
    float y = 0.0f;
    ASSERT_GT(Centroid(image, kRed, x, y), 40) << "the quad is drawn";
    ke::Vector2 local{99.0f, 99.0f};
    ASSERT_TRUE(
        ke::RectTransformUtility::ScreenPointToLocalPointOnRect(rect, {x, y}, W<ke::Camera>(camera), local));
    const ke::Rect r = rect->get_rect();
    // Within half a pixel (the canvas fills the 64-pixel screen at one unit a pixel).
    EXPECT_NEAR(local.x, r.x + r.width * 0.5f, 0.5f);
    EXPECT_NEAR(local.y, r.y + r.height * 0.5f, 0.5f);
    // The quad sits where the anchored position put it.
    EXPECT_NEAR(x, kSize / 2 + 10.0f, 0.5f);
    EXPECT_NEAR(y, kSize / 2 - 6.0f, 0.5f);
    EXPECT_TRUE(ke::RectTransformUtility::RectangleContainsScreenPoint(rect, {x, y}, W<ke::Camera>(camera)));
    EXPECT_FALSE(
        ke::RectTransformUtility::RectangleContainsScreenPoint(rect, {2.0f, 2.0f}, W<ke::Camera>(camera)));
}

TEST_F(ManagedCanvasFrame, MirroringALayoutMovesItsChildrenAcrossTheCanvas)
{
    ASSERT_TRUE(IsStarted());
    UI::Canvas& canvas = MakeCanvas("Overlay", UI::kRenderModeOverlay);
    GameObject& panel =
        MakeRect("Panel", canvas.GetGameObject().GetTransform(), {0.5f, 0.5f}, {64.0f, 64.0f});
    // Red left of centre, anchored at a quarter and pushed 4 further left; green above, anchored centre.
    GameObject& left = MakeRect("Left", panel.GetTransform(), {0.25f, 0.5f}, {8.0f, 8.0f}, "CanvasRenderer");
    W<ke::RectTransform>(&left.GetTransform())->set_anchoredPosition({-4.0f, 0.0f});
    GameObject& up = MakeRect("Up", panel.GetTransform(), {0.5f, 0.5f}, {8.0f, 8.0f}, "CanvasRenderer");
    W<ke::RectTransform>(&up.GetTransform())->set_anchoredPosition({0.0f, 16.0f});
    Draw(left, ke::Color32{255, 0, 0, 255});
    Draw(up, ke::Color32{0, 255, 0, 255});

    struct Expected
    {
        float redX, greenY;
    };
    float x = 0.0f;
    float y = 0.0f;
    auto check = [&](Expected expected)
    {
        const pixeltest::Image image = Frame();
        ASSERT_GT(Centroid(image, kRed, x, y), 40);
        EXPECT_NEAR(x, expected.redX, 0.5f);
        EXPECT_NEAR(y, kSize / 2, 0.5f);
        ASSERT_GT(Centroid(image, kGreen, x, y), 40);
        EXPECT_NEAR(x, kSize / 2, 0.5f);
        EXPECT_NEAR(y, expected.greenY, 0.5f);
    };
    check({kSize / 2 - 20.0f, kSize / 2 + 16.0f});
    ke::RectTransform* panelRect = W<ke::RectTransform>(&panel.GetTransform());
    // Across x: anchors 0.25 -> 0.75 and the position negated put red at +20; green keeps its place.
    ke::RectTransformUtility::MirrorLayoutOnAxis(panelRect, 0, false, true);
    check({kSize / 2 + 20.0f, kSize / 2 + 16.0f});
    // Across y: green goes below the centre.
    ke::RectTransformUtility::MirrorLayoutOnAxis(panelRect, 1, false, true);
    check({kSize / 2 + 20.0f, kSize / 2 - 16.0f});
    // Not recursive: the children stay.
    ke::RectTransformUtility::MirrorLayoutOnAxis(panelRect, 0, false, false);
    check({kSize / 2 + 20.0f, kSize / 2 - 16.0f});
}
} // namespace
