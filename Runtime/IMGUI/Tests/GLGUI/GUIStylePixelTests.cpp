// GUI styles drawn on the engine's OpenGL ES device in a repaint under the GUI clip stack, the back buffer
// read back: a button's normal, hover and active backgrounds at its centre and border, its DejaVu label
// over the background, and a label cut by a pushed clip area through the clip texture.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraGUILayerHook.h"
#include "Runtime/Camera/Tests/Support/Pixels/CameraPixelTest.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIStyleDrawing.h"
#include "Runtime/IMGUI/GUITextureShader.h"
#include "Runtime/IMGUI/RegisterIMGUIClasses.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshCache.h"
#include "Runtime/Text/Tests/GLTextMesh/TextPixelSupport.h"

namespace
{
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

class GUIStylePixels : public pixeltest::CameraPixelTest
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
        AnswerBuiltinShader("Internal-GUITextureClip.shader", *MakeShader(GUITextureClipShaderSource()));
        AnswerBuiltinShader("Internal-GUITextureBlit.shader", *MakeShader(GUITextureBlitShaderSource()));
        AnswerBuiltinShader("Internal-GUITextureClipText.shader", *MakeShader(GUITextureClipTextShaderSource()));
        Camera& camera = MakeCamera("Eye", Vector3f(0, 0, -10), Quaternionf::identity(), pixeltest::kBackground);
        EngineString error;
        EXPECT_NE(AddComponentByName(camera.GetGameObject(), "GUILayer", &error), nullptr) << error.c_str();
        SetCameraGUILayerHook(&RepaintInGUI);
    }
    void TearDown() override
    {
        RepaintDraw() = nullptr;
        CameraPixelTest::TearDown();
    }
    void CleanupMore() override { TextMeshCache::Flush(); }

    // An 8 x 8 background: a 2-texel frame of one colour around a fill of another (point sampled).
    Texture2D& Background(const ColorRGBAf& frame, const ColorRGBAf& fill)
    {
        auto* texture = static_cast<Texture2D*>(
            Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        EXPECT_TRUE(texture->Resize(8, 8, kTexFormatRGBA32, false));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                texture->SetPixel(0, x, y, x < 2 || y < 2 || x >= 6 || y >= 6 ? frame : fill);
        texture->SetFilterMode(0);
        texture->SetWrapMode(1);
        texture->Apply(false, false);
        return *texture;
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
} // namespace
