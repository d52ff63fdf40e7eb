// A managed GUI style over the GUI core in a repaint on the engine's OpenGL ES device, the back buffer read
// back: a style with a background texture and a text colour drawn through GUIStyle.Draw colours its
// rectangle and nothing outside it, and the size a managed style measures for a label content in the
// DejaVu font is the core's measurement of the same style and content. A word-wrapped label in a column
// 100 wide gets the style's height at width 100, and a text-edit state's scroll offset follows the steps
// over the core's measurements of a text narrower than its rectangle and of one that overflows it.

#include <gtest/gtest.h>

#include <functional>

#include "Managed/KavraEngine/GUI/GUIContent.h"
#include "Managed/KavraEngine/GUI/GUILayoutEntry.h"
#include "Managed/KavraEngine/GUI/GUIStyle.h"
#include "Managed/KavraEngine/GUI/TextEditState.h"
#include "Managed/KavraEngine/Tests/ManagedFrameSupport.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraGUILayerHook.h"
#include "Runtime/Camera/Tests/Support/Pixels/CameraPixelTest.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUITextureShader.h"
#include "Runtime/IMGUI/RegisterIMGUIClasses.h"
#include "Runtime/Scripting/RegisterScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshCache.h"
#include "Runtime/Text/Tests/GLTextMesh/TextPixelSupport.h"

// The collector scans real stacks: objects kept only in AddressSanitizer's fake stack frames would look
// unreachable.
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options()
{
    return "detect_stack_use_after_return=0";
}

namespace
{
namespace ke = kavraengine;

std::function<void()>& RepaintDraw()
{
    static std::function<void()> s_Draw;
    return s_Draw;
}

// Around the draw, what the GUI manager's repaint does: the repaint event current, the clip stack rooted.
void RepaintInGUI(Camera&)
{
    GUIState& state = GetGUIState();
    InputEvent& event = state.GetCurrentEvent();
    event.type = InputEvent::Type(7);
    state.clip.Begin(event);
    if (RepaintDraw())
        RepaintDraw()();
    state.clip.End(event);
}

class ManagedGUIStyleFrame : public pixeltest::CameraPixelTest
{
protected:
    void RegisterMoreClasses() override
    {
        RegisterScriptingClasses();
        RegisterTextClasses();
        RegisterIMGUIClasses();
    }
    void SetUp() override
    {
        managedframe::StartScriptRuntimeOnce("kavra-gui-frames");
        CameraPixelTest::SetUp();
        if (HasFatalFailure() || !IsStarted())
            return;
        managedframe::InstallScriptManagerRecord();
        AnswerBuiltinShader("Internal-GUITexture.shader", *MakeShader(GUITextureShaderSource()));
        AnswerBuiltinShader("Internal-GUITextureClip.shader", *MakeShader(GUITextureClipShaderSource()));
        AnswerBuiltinShader("Internal-GUITextureBlit.shader", *MakeShader(GUITextureBlitShaderSource()));
        AnswerBuiltinShader("Internal-GUITextureClipText.shader", *MakeShader(GUITextureClipTextShaderSource()));
        Camera& camera = MakeCamera("Eye", Vector3f(0, 0, -10), Quaternionf::identity(), pixeltest::kBackground);
        EngineString error;
        EXPECT_NE(AddComponentByName(camera.GetGameObject(), "GUILayer", &error), nullptr) << error.c_str();
        SetCameraGUILayerHook(&RepaintInGUI);
    }
    void CleanupMore() override { TextMeshCache::Flush(); }
    void TearDown() override
    {
        RepaintDraw() = nullptr;
        for (vantor::Ref<ke::GUIStyle>& style : styles)
            style->Finalize();
        styles.clear();
        // The shared empty style lives for the process; the leak check wants it gone.
        if (ke::GUIStyle::s_None.ptr != nullptr)
        {
            ke::GUIStyle::s_None->Finalize();
            ke::GUIStyle::s_None = nullptr;
        }
        CameraPixelTest::TearDown();
        ClearScriptManagerRecord();
    }

    ke::GUIStyle* NewStyle()
    {
        ke::GUIStyle* style = ke::GUIStyle::New();
        styles.push_back(style);
        return style;
    }
    // A point-sampled 4 x 4 texture of one colour.
    Texture2D& Filled(const ColorRGBAf& colour)
    {
        auto* texture = static_cast<Texture2D*>(
            Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        EXPECT_TRUE(texture->Resize(4, 4, kTexFormatRGBA32, false));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                texture->SetPixel(0, x, y, colour);
        texture->SetFilterMode(0);
        texture->SetWrapMode(1);
        texture->Apply(false, false);
        return *texture;
    }
    // A new style in the DejaVu dynamic font at size 16 (null without the font).
    ke::GUIStyle* DejaVuStyle()
    {
        Texture2D* glyphs = nullptr;
        Font* font = textpixels::MakeDejaVuFont(16, glyphs);
        if (font == nullptr)
            return nullptr;
        ke::GUIStyle* style = NewStyle();
        style->set_font(Wrap<ke::Font>(font));
        return style;
    }
    template <class W> static W* Wrap(Object* object) { return static_cast<W*>(ScriptingWrapperForObject(object)); }

    std::vector<vantor::Ref<ke::GUIStyle>> styles;
};

TEST_F(ManagedGUIStyleFrame, AStyleWithABackgroundColoursItsRectangle)
{
    ASSERT_TRUE(IsStarted());
    ke::GUIStyle* style = NewStyle();
    ke::GUIStyleState* normal = style->GetStyleState(0);
    normal->set_background(Wrap<ke::Texture2D>(&Filled(ColorRGBAf(0, 1, 0, 1))));
    normal->set_textColor(ke::Color{1, 1, 1, 1});
    ASSERT_NE(normal->get_background(), nullptr);
    ke::GUIContent* content = ke::GUIContent::New();
    RepaintDraw() = [&] { style->Draw(ke::Rect{16, 8, 24, 20}, content, false, false, false, false); };
    RenderFrame();
    const pixeltest::Image image = ReadBackBuffer();
    // GUI rows run downwards; the image's bottom row comes first.
    ExpectPixel(image, 16, image.height - 1 - 8, pixeltest::Rgb{0, 255, 0}, 2);
    ExpectPixel(image, 39, image.height - 1 - 27, pixeltest::Rgb{0, 255, 0}, 2);
    ExpectPixel(image, 28, image.height - 1 - 18, pixeltest::Rgb{0, 255, 0}, 2);
    ExpectOutside(image, pixeltest::PixelRect{16, image.height - 28, 40, image.height - 8}, 0,
                  pixeltest::kBackgroundBytes, 2);

    // A null content in the control-ID form draws nothing.
    RepaintDraw() = [&] { style->Draw(ke::Rect{16, 8, 24, 20}, nullptr, 5, false); };
    ScopedLogCapture log;
    RenderFrame();
    EXPECT_EQ(log.Count(), 1u);
    ExpectOutside(ReadBackBuffer(), pixeltest::PixelRect{0, 0, 0, 0}, 0, pixeltest::kBackgroundBytes, 2);
}

TEST_F(ManagedGUIStyleFrame, ALabelMeasuresAsTheCoreMeasuresIt)
{
    ASSERT_TRUE(IsStarted());
    ke::GUIStyle* style = DejaVuStyle();
    ASSERT_NE(style, nullptr);
    style->get_padding()->set_left(3);
    style->get_padding()->set_right(5);
    style->get_padding()->set_top(2);
    ke::GUIContent* content = ke::GUIContent::New(vantor::StringNew("Lap 3 of 5"));
    const ke::Vector2 managed = style->CalcSize(content);

    const ::GUIStyle& native = *static_cast<const ::GUIStyle*>(style->nativePtr);
    ::GUIContent direct;
    direct.text = UTF16String("Lap 3 of 5");
    const Vector2f core = native.CalcSize(GetGUIState(), direct);
    EXPECT_EQ(managed.x, core.x);
    EXPECT_EQ(managed.y, core.y);
    EXPECT_GT(managed.x, 8.0f + 20.0f) << "padding and a measured text";
    EXPECT_EQ(style->CalcHeight(content, 200.0f), native.CalcHeight(GetGUIState(), direct, 200.0f));
    float minWidth = 0, maxWidth = 0, coreMin = 0, coreMax = 0;
    style->CalcMinMaxWidth(content, &minWidth, &maxWidth);
    native.CalcMinMaxWidth(GetGUIState(), direct, coreMin, coreMax);
    EXPECT_EQ(minWidth, coreMin);
    EXPECT_EQ(maxWidth, coreMax);
}
TEST_F(ManagedGUIStyleFrame, AWrappedLabelInAColumnGetsTheHeightAtTheColumnWidth)
{
    ASSERT_TRUE(IsStarted());
    ke::GUIStyle* style = DejaVuStyle();
    ASSERT_NE(style, nullptr);
    static_cast<::GUIStyle*>(style->nativePtr)->m_WordWrap = true;
    ASSERT_TRUE(style->get_heightDependsOnWidth());
    ke::GUIContent* text = ke::GUIContent::New(vantor::StringNew("The fastest lap of the race goes to the car in the lead"));
    ke::GUILayoutGroup* column = ke::GUILayoutGroup::New();
    ke::GUIWordWrapSizer* label = ke::GUIWordWrapSizer::New(style, text, nullptr);
    column->Add(label);
    column->CalcWidth();
    column->SetHorizontal(0.0f, 100.0f);
    column->CalcHeight();
    column->SetVertical(0.0f, 500.0f);
    EXPECT_EQ(label->rect.width, 100.0f);
    const float atHundred = style->CalcHeight(text, 100.0f);
    EXPECT_EQ(label->minHeight, atHundred);
    EXPECT_GT(atHundred, style->CalcHeight(text, 1000.0f)) << "more lines at width 100";
    column->ownMargin->Finalize();
}

TEST_F(ManagedGUIStyleFrame, TheScrollOffsetKeepsTheCursorVisible)
{
    ASSERT_TRUE(IsStarted());
    ke::GUIStyle* style = DejaVuStyle();
    ASSERT_NE(style, nullptr);
    style->get_padding()->set_left(2);
    style->get_padding()->set_top(1);
    style->get_padding()->set_bottom(3);

    // Narrower than the rectangle: no horizontal scroll, whatever the offset was.
    ke::TextEditState* narrow = ke::TextEditState::New();
    narrow->style = style;
    narrow->content = ke::GUIContent::New(vantor::StringNew("Go"));
    narrow->position = ke::Rect{0, 0, 200, 40};
    narrow->scrollOffset = ke::Vector2{35, 9};
    narrow->cursorIndex = narrow->selectIndex = 2;
    narrow->UpdateScrollOffset();
    EXPECT_EQ(narrow->scrollOffset.x, 0.0f);
    EXPECT_EQ(narrow->scrollOffset.y, 0.0f);

    // Overflowing to the right and below, the cursor at the end: the steps by hand over the core's values.
    ke::TextEditState* wide = ke::TextEditState::New();
    wide->style = style;
    wide->multiline = true;
    wide->content = ke::GUIContent::New(vantor::StringNew("Overtaking on the outside line\nInto the chicane"));
    wide->position = ke::Rect{0, 0, 60, 12};
    wide->cursorIndex = wide->selectIndex = 47;
    wide->UpdateScrollOffset();
    const ke::Vector2 cursor = style->GetCursorPixelPosition(ke::Rect{0, 0, 60, 12}, wide->content.ptr, 47);
    const float viewWidth = 60.0f - 2.0f, viewHeight = 12.0f - 4.0f;
    const float textHeight = style->CalcHeight(wide->content.ptr, 60.0f);
    const float lineHeight = style->get_lineHeight();
    ASSERT_GE(style->CalcSize(wide->content.ptr).x, 60.0f);
    ASSERT_GE(textHeight, viewHeight);
    float x = 0.0f;
    if (cursor.x + 1.0f > x + viewWidth)
        x = cursor.x - viewWidth;
    if (cursor.x < x + 2.0f)
        x = cursor.x - 2.0f;
    float y = 0.0f;
    if (cursor.y + lineHeight > y + viewHeight + 1.0f)
        y = cursor.y - viewHeight - 1.0f + lineHeight;
    if (cursor.y < y + 1.0f)
        y = cursor.y - 1.0f;
    if (y > 0.0f && viewHeight > textHeight - y)
        y = textHeight - viewHeight - 1.0f - 3.0f;
    if (y <= 0.0f)
        y = 0.0f;
    EXPECT_EQ(wide->cursorPixelPosition.x, cursor.x);
    EXPECT_EQ(wide->scrollOffset.x, x);
    EXPECT_EQ(wide->scrollOffset.y, y);
    EXPECT_GT(wide->scrollOffset.x, 0.0f) << "scrolled right";
    EXPECT_GT(wide->scrollOffset.y, 0.0f) << "scrolled down";
}
} // namespace
