// A GUIText whose text a script sets draws through its camera's GUI layer on the engine's OpenGL ES 3.0
// device: nothing before the text is set, then glyph pixels inside the rectangle the element's managed
// GetScreenRect reports and none outside it.

#include <gtest/gtest.h>

#include <cmath>

#include "Managed/KavraEngine/GUI/GUIElement.h"
#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Managed/KavraEngine/Tests/ManagedFrameSupport.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Tests/Support/Pixels/CameraPixelTest.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/IMGUI/GUIText.h"
#include "Runtime/IMGUI/RegisterIMGUIClasses.h"
#include "Runtime/Scripting/RegisterScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/Text/TextMeshCache.h"
#include "Runtime/Text/Tests/GLTextMesh/TextPixelSupport.h"

namespace
{
namespace ke = kavraengine;

// Checks that text assigned through the managed GUIText wrapper reaches the native element and
// appears on screen where the element reports itself. The fixture adds the script runtime and its
// manager record to the pixel-test base, and CountLit sorts the pixels read back into those inside
// and outside a rectangle. The test renders one frame before the text is set and one after,
// comparing each with the rectangle reported at that moment.
class ManagedGUITextFrame : public pixeltest::CameraPixelTest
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
        managedframe::StartScriptRuntimeOnce("kavra-gui-text-frames");
        CameraPixelTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it has to be
        // checked here before setup goes on.
        if (HasFatalFailure())
            return;
        managedframe::InstallScriptManagerRecord();
    }
    void TearDown() override
    {
        // Reverse of SetUp: the script manager record stays installed while the base class tears
        // down.
        CameraPixelTest::TearDown();
        ClearScriptManagerRecord();
    }
    void CleanupMore() override { TextMeshCache::Flush(); }

    // Pixels differing from the background inside and outside the rectangle (grown by one pixel).
    static void CountLit(const pixeltest::Image& image, const ke::Rect& rect, int& inside, int& outside)
    {
        inside = outside = 0;
        // The bounds are half-open. With x = 16.3 and width = 10.2, x0 is 15 and x1 is 28, so
        // columns 15 to 27 count as inside. Image rows are compared with rect.y without a flip, so
        // both must count from the same edge.
        const int x0 = int(std::floor(rect.x)) - 1, y0 = int(std::floor(rect.y)) - 1;
        const int x1 = int(std::ceil(rect.x + rect.width)) + 1, y1 = int(std::ceil(rect.y + rect.height)) + 1;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
            {
                const uint8_t* p = image.At(x, y);
                // Only the red channel is compared, so the text must differ from the background in
                // red by more than 8.
                const bool lit = std::abs(int(p[0]) - pixeltest::kBackgroundBytes.r) > 8;
                if (!lit)
                    continue;
                (x >= x0 && x < x1 && y >= y0 && y < y1 ? inside : outside) += 1;
            }
    }
};

TEST_F(ManagedGUITextFrame, TextSetByAScriptDrawsInsideTheElementsScreenRect)
{
    ASSERT_TRUE(IsStarted());
    Camera& camera = MakeCamera("Eye", Vector3f(0, 0, -10), Quaternionf::identity(), pixeltest::kBackground);
    EngineString error;
    ASSERT_NE(AddComponentByName(camera.GetGameObject(), "GUILayer", &error), nullptr) << error.c_str();
    Texture2D* glyphs = nullptr;
    Font* font = textpixels::MakeDejaVuFont(16, glyphs);
    ASSERT_NE(font, nullptr);
    Kavra::Material* material = MakeMaterial(MakeShader(textpixels::TextShaderText()));
    ASSERT_NE(material, nullptr);
    material->SetTexture(ShaderPropertyName::Init("_MainTex"), glyphs);
    font->m_DefaultMaterial = material;

    GameObject* node = CreateGameObjectWithHideFlags("Label", false, 0, "Transform", "GUIText", nullptr);
    node->GetTransform().SetLocalPosition(Vector3f(0.25f, 0.5f, 0));
    auto* native = static_cast<GUIText*>(node->FindComponentExactClass(ClassID::GUIText));
    native->Reset();
    // Set after Reset, so that resetting the element cannot replace the font, and before the
    // object is activated.
    native->m_Font = font;
    node->Activate();
    auto* label = static_cast<ke::GUIText*>(ScriptingWrapperForObject(native));
    auto* eye = static_cast<ke::Camera*>(ScriptingWrapperForObject(&camera));

    RenderFrame();
    int inside = 0, outside = 0;
    CountLit(ReadBackBuffer(), label->GetScreenRect(eye), inside, outside);
    // The sum is tested, so this holds whatever rectangle an empty text reports.
    EXPECT_EQ(inside + outside, 0) << "an empty text draws nothing";

    label->set_text(vantor::StringNew("HI"));
    EXPECT_EQ(native->m_Text, "HI");
    RenderFrame();
    // Fetched again because the rectangle read before the first frame belonged to the empty text.
    const ke::Rect rect = label->GetScreenRect(eye);
    EXPECT_GT(rect.width, 8.0f);
    EXPECT_GT(rect.height, 8.0f);
    CountLit(ReadBackBuffer(), rect, inside, outside);
    // Averages two lit pixels per row: a height of 18.6 truncates to 18 and needs at least 36.
    EXPECT_GE(inside, 2 * int(rect.height)) << "the stems of H and I";
    EXPECT_EQ(outside, 0);
}
} // namespace
