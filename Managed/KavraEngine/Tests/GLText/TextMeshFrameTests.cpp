// A TextMesh in the DejaVu dynamic font in front of an orthographic camera, its text given by a script
// through KavraEngine.TextMesh.set_text: the glyphs appear inside the text mesh's screen rectangle and
// nothing is lit outside it; an empty text draws nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Managed/KavraEngine/Rendering/TextMesh.h"
#include "Managed/KavraEngine/Tests/ManagedFrameSupport.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Renderers/MeshRenderer.h"
#include "Runtime/Camera/Tests/Support/Pixels/CameraPixelTest.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Scripting/RegisterScriptingClasses.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextMeshCache.h"
#include "Runtime/Text/Tests/GLTextMesh/TextPixelSupport.h"

// The collector scans real stacks: objects kept only in AddressSanitizer's fake stack frames would look
// unreachable.
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options()
{
    // AddressSanitizer calls this hook by name while it starts, before any test runs. Nothing in
    // the program calls it, so the attributes keep the symbol present and visible.
    return "detect_stack_use_after_return=0";
}

namespace
{
namespace ke = kavraengine;

// Same order of setup and teardown as a plain pixel test, with the script runtime started before
// it and the script manager record around the test body.
class ManagedTextMeshFrame : public pixeltest::CameraPixelTest
{
protected:
    void RegisterMoreClasses() override
    {
        RegisterScriptingClasses();
        // Font and TextMesh are native classes of the text module, so they are registered besides
        // the scripting classes.
        RegisterTextClasses();
    }
    void SetUp() override
    {
        managedframe::StartScriptRuntimeOnce("kavra-text-frames");
        CameraPixelTest::SetUp();
        // ASSERT failures in the base SetUp don't leave this function, hence the explicit check.
        if (HasFatalFailure())
            return;
        managedframe::InstallScriptManagerRecord();
    }
    // The cache is reached through a static call and isn't owned by the fixture, so it is emptied
    // during cleanup instead of carrying its entries into a later test.
    void CleanupMore() override { TextMeshCache::Flush(); }
    void TearDown() override
    {
        CameraPixelTest::TearDown();
        ClearScriptManagerRecord();
    }
};

TEST_F(ManagedTextMeshFrame, AScriptTextDrawsInsideTheTextMeshAndAnEmptyTextDrawsNothing)
{
    ASSERT_TRUE(IsStarted());
    Camera& camera =
        MakeCamera("Camera", Vector3f(0.0f, 0.0f, -10.0f), Quaternionf::identity(), ColorRGBAf(0, 0, 0, 1));
    camera.SetOrthographic(true);
    // The orthographic size is half the visible height, so one world unit covers 32 pixels.
    camera.SetOrthographicSize(1.0f); // 2 units over 64 pixels
    Texture2D* texture = nullptr;
    Font* font = textpixels::MakeDejaVuFont(24, texture, 1.0f / 32.0f); // one layout pixel, one screen pixel
    ASSERT_NE(font, nullptr);
    Kavra::Material* material = MakeMaterial(MakeShader(textpixels::TextShaderText()));
    ASSERT_NE(material, nullptr);
    material->SetTexture(ShaderPropertyName::Init("_MainTex"), texture);

    // Created inactive, so that font, material and position are all in place before Activate.
    GameObject* node = CreateGameObjectWithHideFlags("Gauge", false, 0, "Transform", "TextMesh", nullptr);
    auto* text = static_cast<TextMesh*>(node->FindComponentExactClass(ClassID::TextMesh));
    text->m_Font = font;
    // No MeshRenderer is named in the creation list; the lookup relies on the TextMesh bringing
    // one with it.
    auto* renderer = static_cast<MeshRenderer*>(node->FindComponentExactClass(ClassID::MeshRenderer));
    renderer->SetMaterialCount(1);
    renderer->SetMaterialAtIndex(material->GetInstanceID(), 0);
    // At 32 pixels per unit this is 24 pixels left of the screen centre and 16 above it, which
    // leaves room for both glyphs.
    node->GetTransform().SetPosition(Vector3f(-0.75f, 0.5f, 0.0f));
    node->Activate();

    auto* wrapper = static_cast<ke::TextMesh*>(ScriptingWrapperForObject(text));
    ASSERT_NE(wrapper, nullptr);
    wrapper->set_text(vantor::StringNew("88"));
    // Confirms that the text set through the script wrapper reached the native component before
    // any pixels are judged.
    ASSERT_EQ(text->GetText(), "88");

    RenderFrame();
    const pixeltest::Image image = ReadBackBuffer();
    // The screen rectangle of the text mesh's vertices.
    Mesh* mesh = text->GetMesh();
    std::vector<Vector3f> positions(mesh->GetVertexCount());
    // Two characters at four vertices each make eight.
    ASSERT_GE(positions.size(), 8u);
    mesh->GetVertices(positions.data());
    // The limits start beyond any screen position, so the first vertex replaces all four.
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    for (const Vector3f& p : positions)
    {
        // Vertices are local to the text mesh: they go through the object's transform to world
        // space, then through the camera to pixels.
        const Vector3f s = ScreenPoint(camera, node->GetTransform().TransformPoint(p));
        left = std::min(left, s.x);
        right = std::max(right, s.x);
        bottom = std::min(bottom, s.y);
        top = std::max(top, s.y);
    }
    int inside = 0, outside = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            // The background is black, so a red value above 3 counts as lit and slight rounding
            // noise doesn't.
            const bool lit = image.At(x, y)[0] > 3;
            // Floor and ceil take in partly covered edge pixels: a rectangle from 8.3 to 20.2
            // accepts columns 8 to 21.
            const bool within = x >= int(std::floor(left)) && x <= int(std::ceil(right)) &&
                                y >= int(std::floor(bottom)) && y <= int(std::ceil(top));
            (within ? inside : outside) += lit ? 1 : 0;
        }
    // A minimum well above zero keeps a few stray pixels from passing as text; the rectangle is
    // printed to help when this fails.
    EXPECT_GT(inside, 40) << "rectangle " << left << ".." << right << " x " << bottom << ".." << top;
    EXPECT_EQ(outside, 0);

    // The text changes after it has already been drawn, so glyphs left over from the first mesh
    // would show up here.
    wrapper->set_text(vantor::StringNew(""));
    RenderFrame();
    const pixeltest::Image empty = ReadBackBuffer();
    // The whole image is counted this time, since an empty text has no rectangle to look in.
    int litAfter = 0;
    for (int y = 0; y < empty.height; ++y)
        for (int x = 0; x < empty.width; ++x)
            litAfter += empty.At(x, y)[0] > 3 ? 1 : 0;
    EXPECT_EQ(litAfter, 0);
}
} // namespace
