// GUI textures and texts drawn by a camera on the engine's OpenGL ES device, the back buffer read back: a
// nine-slice texture drawn at three times its size keeps its 8-pixel borders and stretches its centre, a
// GUITexture at the screen centre covers its 32 x 32 pixels with the texture times its colour blended by
// the built-in shader's rule, and a pixel-correct GUIText "H" lands at its snapped position. GUI styles
// in a repaint under the GUI clip stack: a button's normal, hover and active backgrounds at its centre and
// border with its DejaVu label over them, and a label cut by a pushed clip area through the clip texture.
// The GUI manager's repaint of two layout behaviours and a window between them, in back-to-front order.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraGUILayerHook.h"
#include "Runtime/Camera/RenderingUtility.h"
#include "Runtime/Camera/Tests/Support/Pixels/CameraPixelTest.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUILayer.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIStyleDrawing.h"
#include "Runtime/IMGUI/GUIText.h"
#include "Runtime/IMGUI/GUITexture.h"
#include "Runtime/IMGUI/GUITextureDrawing.h"
#include "Runtime/IMGUI/GUITextureShader.h"
#include "Runtime/IMGUI/RegisterIMGUIClasses.h"
#include "Runtime/IMGUI/Tests/GUIManagerTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Text/TextMeshCache.h"
#include "Runtime/Text/UTF16String.h"
#include "Runtime/Text/Tests/GLTextMesh/TextPixelSupport.h"

namespace
{
constexpr int kScreen = 64;

// What the hook of a test draws inside the camera's render, under a pixel projection of the screen.
std::function<void()>& HookDraw()
{
    static std::function<void()> s_Draw;
    return s_Draw;
}

void DrawInPixels(Camera&)
{
    GfxDevice& device = GetGfxDevice();
    SavedDeviceMatrices saved(device);
    LoadPixelMatrix(Rectf{0, 0, float(kScreen), float(kScreen)}, device, true, false);
    device.SetWorldMatrix(Matrix4x4f::Identity());
    if (HookDraw())
        HookDraw()();
}

class GUIPixels : public pixeltest::CameraPixelTest
{
protected:
    void RegisterMoreClasses() override
    {
        RegisterTextClasses();
        RegisterIMGUIClasses();
    }
    void SetUp() override
    {
        CameraPixelTest::SetUp();
        if (!IsStarted())
            return;
        AnswerBuiltinShader("Internal-GUITexture.shader", *MakeShader(GUITextureShaderSource()));
    }
    void TearDown() override
    {
        HookDraw() = nullptr;
        CameraPixelTest::TearDown();
    }
    void CleanupMore() override { TextMeshCache::Flush(); }

    // A camera clearing to the background with a GUI layer on its game object.
    Camera& MakeGUICamera()
    {
        Camera& camera = MakeCamera("Eye", Vector3f(0, 0, -10), Quaternionf::identity(), pixeltest::kBackground);
        EngineString error;
        EXPECT_NE(AddComponentByName(camera.GetGameObject(), "GUILayer", &error), nullptr) << error.c_str();
        return camera;
    }
    // A point-sampled, clamped RGBA texture whose texels the function gives.
    template <class Texel> Texture2D& MakeTexture(int width, int height, Texel texel)
    {
        auto* texture = static_cast<Texture2D*>(
            Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        EXPECT_TRUE(texture->Resize(width, height, kTexFormatRGBA32, false));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                texture->SetPixel(0, x, y, texel(x, y));
        texture->SetFilterMode(0);
        texture->SetWrapMode(1);
        texture->Apply(false, false);
        return *texture;
    }
    // The bytes a pixel of texture texel t times vertex colour v gets over background b.
    static int Blended(int t, int ta, int v, int va, int b)
    {
        const float c = float(t) * float(v) / 255.0f, a = float(ta) * float(va) / 255.0f;
        return int(std::lround(c * a / 255.0f + float(b) * (255.0f - a) / 255.0f));
    }
};

const ColorRGBAf kRed(1, 0, 0, 1);
const ColorRGBAf kGreen(0, 1, 0, 1);

TEST_F(GUIPixels, ANineSliceQuadKeepsItsBordersAndStretchesItsCentre)
{
    ASSERT_TRUE(IsStarted());
    MakeGUICamera();
    // 20 x 20: an 8-texel red frame around a 4 x 4 green centre, drawn into 60 x 60 pixels.
    Texture2D& texture = MakeTexture(20, 20, [](int x, int y) {
        return x >= 8 && x < 12 && y >= 8 && y < 12 ? kGreen : kRed;
    });
    SetCameraGUILayerHook(&DrawInPixels);
    HookDraw() = [&] { DrawGUITexture(Rectf{2, 2, 60, 60}, &texture, 8, 8, 8, 8, ColorRGBA32(255, 255, 255, 255), nullptr); };
    RenderFrame();
    const pixeltest::Image image = ReadBackBuffer();
    // Each edge keeps 8 red pixels; the centre covers the 44 between them.
    ExpectRegion(image, pixeltest::PixelRect{2, 2, 10, 62}, pixeltest::Rgb{255, 0, 0}, 2);
    ExpectRegion(image, pixeltest::PixelRect{54, 2, 62, 62}, pixeltest::Rgb{255, 0, 0}, 2);
    ExpectRegion(image, pixeltest::PixelRect{10, 2, 54, 10}, pixeltest::Rgb{255, 0, 0}, 2);
    ExpectRegion(image, pixeltest::PixelRect{10, 54, 54, 62}, pixeltest::Rgb{255, 0, 0}, 2);
    ExpectRegion(image, pixeltest::PixelRect{10, 10, 54, 54}, pixeltest::Rgb{0, 255, 0}, 2);
    ExpectOutside(image, pixeltest::PixelRect{2, 2, 62, 62}, 0, pixeltest::kBackgroundBytes, 2);
}

TEST_F(GUIPixels, AGUITextureAtTheScreenCentreCoversItsPixelsWithTheTextureTimesItsColour)
{
    ASSERT_TRUE(IsStarted());
    MakeGUICamera();
    const ColorRGBAf texel(200.0f / 255, 100.0f / 255, 50.0f / 255, 1);
    Texture2D& texture = MakeTexture(8, 8, [&](int, int) { return texel; });
    GameObject* node = CreateGameObjectWithHideFlags("Frame", false, 0, "Transform", "GUITexture", nullptr);
    node->GetTransform().SetLocalPosition(Vector3f(0.5f, 0.5f, 0));
    node->GetTransform().SetLocalScale(Vector3f(0, 0, 1));
    auto* element = static_cast<GUITexture*>(node->FindComponentExactClass(ClassID::GUITexture));
    element->Reset();
    element->m_PixelInset = Rectf{-16, -16, 32, 32};
    element->SetTexture(&texture);
    node->Activate();

    RenderFrame();
    const pixeltest::Image image = ReadBackBuffer();
    // Colour (0.5, 0.5, 0.5, 0.5) is 128 a channel.
    const pixeltest::Rgb background = pixeltest::kBackgroundBytes;
    const pixeltest::Rgb expected{Blended(200, 255, 128, 128, background.r), Blended(100, 255, 128, 128, background.g),
                                  Blended(50, 255, 128, 128, background.b)};
    ExpectRegion(image, pixeltest::PixelRect{16, 16, 48, 48}, expected, 3);
    ExpectOutside(image, pixeltest::PixelRect{16, 16, 48, 48}, 0, background, 2);
}

TEST_F(GUIPixels, APixelCorrectGUITextLandsAtItsSnappedPosition)
{
    ASSERT_TRUE(IsStarted());
    MakeGUICamera();
    constexpr int32_t kSize = 16;
    Texture2D* glyphs = nullptr;
    Font* font = textpixels::MakeDejaVuFont(kSize, glyphs);
    ASSERT_NE(font, nullptr);
    Kavra::Material* material = MakeMaterial(MakeShader(textpixels::TextShaderText()));
    ASSERT_NE(material, nullptr);
    material->SetTexture(ShaderPropertyName::Init("_MainTex"), glyphs);
    font->m_DefaultMaterial = material;

    GameObject* node = CreateGameObjectWithHideFlags("Label", false, 0, "Transform", "GUIText", nullptr);
    // (0.3, 0.6) of 64 pixels plus the offset (0.4, -0.2) snaps to (20, 38).
    node->GetTransform().SetLocalPosition(Vector3f(0.3f, 0.6f, 0));
    auto* text = static_cast<GUIText*>(node->FindComponentExactClass(ClassID::GUIText));
    text->Reset();
    text->m_Font = font;
    text->m_Text = "H";
    text->m_PixelOffset = Vector2f(0.4f, -0.2f);
    node->Activate();

    RenderFrame();
    const pixeltest::Image image = ReadBackBuffer();
    // The glyph's quad where the layout put it: x = X + A + vx, y = Y + oy - vy.
    CachedTextMesh* entry = GetCachedTextMesh(UTF16String("H"), font, 0, 0, true, true,
                                              ColorRGBA32(255, 255, 255, 255), 0, 0.0f, 4.0f, 1.0f, 0);
    ASSERT_NE(entry, nullptr);
    const Mesh* mesh = entry->mesh;
    ASSERT_NE(mesh, nullptr);
    std::vector<Vector3f> positions(mesh->GetVertexCount());
    mesh->GetVertices(positions.data());
    ASSERT_GE(positions.size(), 4u);
    const Vector2f offset =
        entry->GetTextOffset(Rectf{0.0f, 0.0f, -entry->bounds.width, 2.0f * entry->bounds.height});
    // The glyph's quad is the first four vertices (the line ends in an empty quad at the pen).
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (size_t i = 0; i < 4; ++i)
    {
        const Vector3f& p = positions[i];
        const float x = 20.0f + offset.x + p.x, y = 38.0f + offset.y - p.y;
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    // Whole pixels: the quad's corners lie on pixel edges.
    EXPECT_EQ(x0, std::floor(x0));
    EXPECT_EQ(y0, std::floor(y0));
    // Every pixel of the quad reads back as the glyph's coverage; nothing is lit outside it.
    const uint8_t* pixels = nullptr;
    uint32_t width = 0, height = 0, pitch = 0;
    Rectf vert;
    float advance = 0.0f;
    ASSERT_TRUE(font->RenderGlyphBitmap('H', kSize, 0, pixels, width, height, pitch, vert, advance));
    const std::vector<uint8_t> bitmap(pixels, pixels + size_t(pitch) * height);
    EXPECT_EQ(int(x1 - x0), int(width));
    EXPECT_EQ(int(y1 - y0), int(height));
    const int left = int(x0), top = int(y1);
    int mismatched = 0, lit = 0;
    for (uint32_t r = 0; r < height; ++r)
        for (uint32_t k = 0; k < width; ++k)
        {
            const int expected = bitmap[size_t(r) * pitch + k];
            const int got = image.At(left + int(k), top - 1 - int(r))[0];
            const int want = Blended(255, expected, 255, 255, pixeltest::kBackgroundBytes.r);
            mismatched += std::abs(got - want) > 3 ? 1 : 0;
            lit += expected >= 200 ? 1 : 0;
        }
    EXPECT_EQ(mismatched, 0) << "quad at " << left << ", " << top;
    EXPECT_GE(lit, int(height) * 2) << "the two stems";
    ExpectOutside(image, pixeltest::PixelRect{left, top - int(height), left + int(width), top}, 0,
                  pixeltest::kBackgroundBytes, 2);
}

std::function<void(GUIState&)>& RepaintDraw()
{
    static std::function<void(GUIState&)> s_Draw;
    return s_Draw;
}

// What the GUI manager's repaint does around an OnGUI call: the repaint event current, the clip stack
// rooted (projection, viewport and clip texture rect of the screen), the call, the stack closed.
void RepaintInGUI(Camera&)
{
    GUIState& state = GetGUIState();
    InputEvent& event = state.GetCurrentEvent();
    event.type = InputEvent::Type(7);
    state.clip.Begin(event);
    if (RepaintDraw())
        RepaintDraw()(state);
    state.clip.End(event);
}

// GUI styles drawn in a repaint under the GUI clip stack.
class GUIStylePixels : public GUIPixels
{
protected:
    void SetUp() override
    {
        GUIPixels::SetUp();
        if (!IsStarted())
            return;
        AnswerBuiltinShader("Internal-GUITextureClip.shader", *MakeShader(GUITextureClipShaderSource()));
        AnswerBuiltinShader("Internal-GUITextureBlit.shader", *MakeShader(GUITextureBlitShaderSource()));
        AnswerBuiltinShader("Internal-GUITextureClipText.shader", *MakeShader(GUITextureClipTextShaderSource()));
        MakeGUICamera();
        SetCameraGUILayerHook(&RepaintInGUI);
    }
    void TearDown() override
    {
        RepaintDraw() = nullptr;
        GUIPixels::TearDown();
    }

    // An 8 x 8 background: a 2-texel frame of one colour around a fill of another (point sampled).
    Texture2D& Background(const ColorRGBAf& frame, const ColorRGBAf& fill)
    {
        return MakeTexture(8, 8, [&](int x, int y) { return x < 2 || y < 2 || x >= 6 || y >= 6 ? frame : fill; });
    }
    // The pixel at GUI coordinates (y down) of the image (bottom row first).
    static pixeltest::Rgb At(const pixeltest::Image& image, int x, int y)
    {
        const uint8_t* p = image.At(x, image.height - 1 - y);
        return pixeltest::Rgb{p[0], p[1], p[2]};
    }
    Font* DejaVu(int size)
    {
        Texture2D* glyphs = nullptr;
        return textpixels::MakeDejaVuFont(size, glyphs);
    }
};

const ColorRGBAf kFrame(0, 0, 1, 1);

TEST_F(GUIStylePixels, AButtonShowsItsNormalHoverAndActiveBackgroundsUnderItsLabel)
{
    ASSERT_TRUE(IsStarted());
    Font* font = DejaVu(16);
    ASSERT_NE(font, nullptr);
    GUIStyle style;
    style.m_States[GUIStyle::kNormal].background.instanceID = Background(kFrame, ColorRGBAf(1, 0, 0, 1)).GetInstanceID();
    style.m_States[GUIStyle::kHover].background.instanceID = Background(kFrame, ColorRGBAf(0, 1, 0, 1)).GetInstanceID();
    style.m_States[GUIStyle::kActive].background.instanceID = Background(kFrame, ColorRGBAf(1, 1, 0, 1)).GetInstanceID();
    style.m_Border = {2, 2, 2, 2};
    style.m_Alignment = 4;
    style.m_Font.instanceID = font->GetInstanceID();
    for (int i = 0; i < GUIStyle::kStateCount; ++i)
        style.m_States[i].textColor = ColorRGBAf(0, 0, 0, 1);
    GUIContent content;
    content.text = UTF16String("H");
    const Rectf rect{8, 8, 48, 32};
    ControlIDList list;
    int32_t id = 0;
    RepaintDraw() = [&](GUIState& state) {
        state.BeginOnGUI(list);
        DoButton(state, rect, content, style);
        id = list.GetEntries().at(0).id;
        state.EndOnGUI();
    };

    struct Case
    {
        const char* name;
        float mouseX;
        bool hot;
        pixeltest::Rgb fill;
    };
    const Case cases[] = {
        {"normal", 0, false, {255, 0, 0}},
        {"hover", 12, false, {0, 255, 0}},
        {"active", 12, true, {255, 255, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GUIState& state = GetGUIState();
        state.GetCurrentEvent().mousePosition[0] = c.mouseX;
        state.GetCurrentEvent().mousePosition[1] = 12;
        GetSharedGUIState().hotControl = c.hot ? id : 0;
        if (c.hot && id == 0)
        {
            RenderFrame(); // the first pass hands out the ID
            GetSharedGUIState().hotControl = id;
        }
        RenderFrame();
        const pixeltest::Image image = ReadBackBuffer();
        // The frame keeps its 2 pixels; the fill stretches over the rest, around the label.
        ExpectPixel(image, 9, image.height - 1 - 9, pixeltest::Rgb{0, 0, 255}, 2);
        ExpectPixel(image, 54, image.height - 1 - 38, pixeltest::Rgb{0, 0, 255}, 2);
        ExpectPixel(image, 12, image.height - 1 - 24, c.fill, 2);
        ExpectPixel(image, 52, image.height - 1 - 24, c.fill, 2);
        // The label "H" in black at the centre: its two stems make dark pixels on at least two columns of
        // many rows.
        int dark = 0;
        for (int y = 10; y < 38; ++y)
            for (int x = 20; x < 44; ++x)
            {
                const pixeltest::Rgb p = At(image, x, y);
                dark += p.r < 60 && p.g < 60 && p.b < 60 ? 1 : 0;
            }
        EXPECT_GE(dark, 2 * 8) << "the glyph's stems";
        // Nothing outside the button.
        ExpectOutside(image, pixeltest::PixelRect{8, image.height - 40, 56, image.height - 8}, 0,
                      pixeltest::kBackgroundBytes, 2);
    }
    GetSharedGUIState().hotControl = 0;
}

TEST_F(GUIStylePixels, ALabelInAPushedClipAreaIsMaskedOutsideIt)
{
    ASSERT_TRUE(IsStarted());
    Font* font = DejaVu(16);
    ASSERT_NE(font, nullptr);
    GUIStyle style;
    style.m_Font.instanceID = font->GetInstanceID();
    style.m_States[GUIStyle::kNormal].textColor = ColorRGBAf(1, 1, 1, 1);
    GUIContent content;
    content.text = UTF16String("HHHHHHHH");
    // The area covers x 10 to 30 of the screen; the label starts 2 pixels inside it and runs far past it.
    RepaintDraw() = [&](GUIState& state) {
        state.clip.Push(state.GetCurrentEvent(), Rectf{10, 0, 20, 64}, Vector2f(), Vector2f(), false);
        DoLabel(state, Rectf{2, 20, 200, 24}, content, style);
        state.clip.Pop(state.GetCurrentEvent());
    };
    RenderFrame();
    const pixeltest::Image image = ReadBackBuffer();
    int inside = 0, outside = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            const pixeltest::Rgb p = At(image, x, y);
            const bool lit = p.r > 150 && p.g > 150 && p.b > 150;
            (x >= 10 && x < 30 ? inside : outside) += lit ? 1 : 0;
        }
    EXPECT_GE(inside, 20) << "text pixels inside the area";
    EXPECT_EQ(outside, 0) << "text pixels outside the area";
}

const GUIStyle* s_WindowStyle = nullptr;
const GUIStyle* ResolveWindowStyle(ScriptingObjectPtr)
{
    return s_WindowStyle;
}

void RepaintThroughManager(Camera&)
{
    GetGUIManager().Repaint();
}

void DrawWindowContents(GUIState&, GUIWindow&) {}

// Stands in for the managed window function and style: only their handles are taken.
alignas(16) char s_ManagedStandIns[2][16];

TEST_F(GUIStylePixels, TheManagersRepaintDrawsBehavioursAndWindowsBackToFront)
{
    ASSERT_TRUE(IsStarted());
    CreateGUIManager();
    SetGUIObjectResolver(&guimanagertest::ResolveStandIn);
    SetGUIWindowFunctionInvoker(&DrawWindowContents);
    SetManagedGUIStyleResolver(&ResolveWindowStyle);
    SetCameraGUILayerHook(&RepaintThroughManager);
    GUIStyle red, green, blue;
    red.m_States[GUIStyle::kNormal].background.instanceID = Background(kRed, kRed).GetInstanceID();
    green.m_States[GUIStyle::kNormal].background.instanceID = Background(kGreen, kGreen).GetInstanceID();
    blue.m_States[GUIStyle::kNormal].background.instanceID = Background(kFrame, kFrame).GetInstanceID();
    s_WindowStyle = &green;
    GUIContent none;
    // Behind: depth 5, a red button; in front: depth -3, a blue one; the window (green) between them.
    guimanagertest::StandIn back("back", true, 5), front("front", true, -3);
    back.code = [&](GUIState& state) {
        DoButton(state, Rectf{4, 4, 32, 32}, none, red);
        if (state.GetCurrentEvent().type == 8)
            DoWindow(state, 1, Rectf{16, 16, 32, 32}, reinterpret_cast<ScriptingObjectPtr>(&s_ManagedStandIns[0]),
                     none, reinterpret_cast<ScriptingObjectPtr>(&s_ManagedStandIns[1]), nullptr, false, false);
    };
    front.code = [&](GUIState& state) { DoButton(state, Rectf{28, 28, 32, 32}, none, blue); };
    GetBridgeBehaviourServices().addGUIBehaviour(back.node);
    GetBridgeBehaviourServices().addGUIBehaviour(front.node);

    RenderFrame();
    const pixeltest::Image image = ReadBackBuffer();
    {
        SCOPED_TRACE("the back button alone");
        ExpectPixel(image, 8, image.height - 1 - 8, pixeltest::Rgb{255, 0, 0}, 2);
    }
    {
        SCOPED_TRACE("the window over the back button");
        ExpectPixel(image, 20, image.height - 1 - 20, pixeltest::Rgb{0, 255, 0}, 2);
    }
    {
        SCOPED_TRACE("the front button over the window");
        ExpectPixel(image, 40, image.height - 1 - 40, pixeltest::Rgb{0, 0, 255}, 2);
    }
    {
        SCOPED_TRACE("the front button over both");
        ExpectPixel(image, 30, image.height - 1 - 30, pixeltest::Rgb{0, 0, 255}, 2);
    }
    {
        SCOPED_TRACE("the window alone");
        ExpectPixel(image, 44, image.height - 1 - 20, pixeltest::Rgb{0, 255, 0}, 2);
    }
    {
        SCOPED_TRACE("nothing drawn");
        ExpectPixel(image, 2, image.height - 1 - 60, pixeltest::kBackgroundBytes, 2);
    }

    DestroyGUIManager();
    CreateGUIState();
    SetGUIObjectResolver(nullptr);
    SetGUIWindowFunctionInvoker(nullptr);
    SetManagedGUIStyleResolver(nullptr);
    s_WindowStyle = nullptr;
    guimanagertest::GUILog().clear();
}
} // namespace
