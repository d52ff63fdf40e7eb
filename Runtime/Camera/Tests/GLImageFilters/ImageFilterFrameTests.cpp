// Image filters and Graphics.Blit drawn by the engine's OpenGL ES device and read back: an inverting
// filter, a chain of three through the temporary pool, an after-opaque filter that never sees the
// transparent objects, and a Blit of a source stored upside down. The same program source runs on the
// ES 3.0 device and, as a second program, on the ES 2.0 device.

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Camera/RenderLoops/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Camera/Tests/Support/Pixels/CameraPixelTest.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TemporaryRenderTexturePool.h"
#include "Runtime/Shaders/Material.h"

using namespace pixeltest;

namespace
{
// A full-screen pass over _MainTex: the copy, or 1 - colour.
std::string FullScreenShaderText(const char* name, bool invert)
{
    const std::string body =
        std::string("#ifdef VERTEX\n"
                    "attribute vec4 _glesVertex;\n"
                    "attribute vec4 _glesMultiTexCoord0;\n"
                    "uniform highp mat4 glstate_matrix_mvp;\n"
                    "varying mediump vec2 xlv_UV;\n"
                    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_UV = "
                    "_glesMultiTexCoord0.xy; }\n"
                    "#endif\n"
                    "#ifdef FRAGMENT\n"
                    "uniform sampler2D _MainTex;\n"
                    "varying mediump vec2 xlv_UV;\n"
                    "void main() { lowp vec4 c = texture2D(_MainTex, xlv_UV); gl_FragColor = ") +
        (invert ? "vec4(1.0 - c.rgb, 1.0)" : "c") +
        "; }\n"
        "#endif\n";
    return std::string("Shader \"") + name +
           "\" { Properties { _MainTex (\"Base\", 2D) = \"white\" { } } SubShader { Pass { ZTest Always Cull "
           "Off "
           "ZWrite Off " +
           Program(body) + " } } }";
}

// "Test/UnlitTransparent": _Color, alpha-blended, in the transparent queue.
std::string TransparentShaderText()
{
    const std::string body = "#ifdef VERTEX\n"
                             "attribute vec4 _glesVertex;\n"
                             "uniform highp mat4 glstate_matrix_mvp;\n"
                             "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
                             "#endif\n"
                             "#ifdef FRAGMENT\n"
                             "uniform lowp vec4 _Color;\n"
                             "void main() { gl_FragColor = _Color; }\n"
                             "#endif\n";
    return "Shader \"Test/UnlitTransparent\" { Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) } "
           "SubShader { "
           "Tags { \"Queue\"=\"Transparent\" } Pass { Tags { \"LightMode\"=\"Always\" } ZWrite Off Cull "
           "Off " +
           Program(body) + " } } }";
}

const Rgb kInvertedBackground{204, 179, 153};

Kavra::Material* s_Invert = nullptr;
int s_Filtered = 0;

// An inverting filter: its source through the inverting material into its destination.
void InvertFilter(Object*, Object* source, Object* destination)
{
    ++s_Filtered;
    ImageFilters::BlitMaterial(static_cast<RenderTexture*>(source), static_cast<RenderTexture*>(destination),
                               s_Invert, -1, true);
}

class ImageFilterFrame : public CameraPixelTest
{
protected:
    void SetUp() override
    {
        CameraPixelTest::SetUp();
        if (!IsStarted())
            return;
        ResetImageFiltersForTests();
        CreateTemporaryRenderTexturePool();
        AnswerBuiltinShader("Internal-BlitCopy.shader",
                            *MakeShader(FullScreenShaderText("Hidden/BlitCopy", false)));
        s_Invert = MakeMaterial(MakeShader(FullScreenShaderText("Test/Invert", true)));
        s_Filtered = 0;
    }
    void TearDown() override
    {
        s_Invert = nullptr;
        ReleaseTemporaryRenderTexturePool();
        ResetImageFiltersForTests();
        CameraPixelTest::TearDown();
    }

    // A red quad (side 2 at the origin) before the camera at (0, 0, -5) over the background colour.
    Camera& MakeRedQuadScene()
    {
        Camera& camera = MakeCamera("Main", Vector3f(0, 0, -5), Quaternionf::identity(), kBackground);
        MakeMeshObject("Red", MakeQuad(2.0f),
                       MakeMaterial(MakeShader(UnlitShaderText()), ColorRGBAf(1, 0, 0, 1)), Vector3f(0, 0, 0),
                       Quaternionf::identity());
        return camera;
    }

    static void AddInvert(Camera& camera, bool afterOpaque)
    {
        camera.AddImageFilter(ImageFilter{&camera, &InvertFilter, false, afterOpaque});
    }
};

TEST_F(ImageFilterFrame, AnInvertingFilterInvertsTheWholeFrame)
{
    ASSERT_TRUE(IsStarted());
    Camera& camera = MakeRedQuadScene();
    AddInvert(camera, false);
    RenderFrame();
    EXPECT_EQ(s_Filtered, 1);
    const Image image = ReadBackBuffer();
    const Vector3f centre = ScreenPoint(camera, Vector3f(0, 0, 0));
    ExpectPixel(image, int(centre.x), int(centre.y), Rgb{0, 255, 255}, 2);
    ExpectPixel(image, 2, 2, kInvertedBackground, 2);
    ExpectPixel(image, 61, 61, kInvertedBackground, 2);
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetHandedOutCount(), 0u);
}

// Three inverting filters (first target -> A -> first target -> back buffer) invert once overall; the
// frame's temporaries all go back to the pool and a second frame makes none.
TEST_F(ImageFilterFrame, AChainOfThreeRunsThroughThePoolAndHoldsNothingAfterTheFrame)
{
    ASSERT_TRUE(IsStarted());
    Camera& camera = MakeRedQuadScene();
    for (int i = 0; i < 3; ++i)
        AddInvert(camera, false);
    RenderFrame();
    EXPECT_EQ(s_Filtered, 3);
    const int created = GetTemporaryRenderTexturePool()->GetCreatedCount();
    EXPECT_EQ(created, 3);
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetHandedOutCount(), 0u);
    const Image image = ReadBackBuffer();
    const Vector3f centre = ScreenPoint(camera, Vector3f(0, 0, 0));
    ExpectPixel(image, int(centre.x), int(centre.y), Rgb{0, 255, 255}, 3);
    ExpectPixel(image, 2, 2, kInvertedBackground, 3);
    RenderFrame();
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetCreatedCount(), created);
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetHandedOutCount(), 0u);
    ExpectPixel(ReadBackBuffer(), int(centre.x), int(centre.y), Rgb{0, 255, 255}, 3);
}

// An after-opaque inverting filter: the opaque quad and the background come out inverted, the
// transparent quad drawn afterwards over the left half does not.
TEST_F(ImageFilterFrame, AnAfterOpaqueFilterSeesNoTransparentObject)
{
    ASSERT_TRUE(IsStarted());
    Camera& camera = MakeRedQuadScene();
    Kavra::Material* green = MakeMaterial(MakeShader(TransparentShaderText()), ColorRGBAf(0, 1, 0, 1));
    MakeMeshObject("Green", MakeQuad(1.0f), green, Vector3f(-1.5f, 0, -1), Quaternionf::identity());
    AddInvert(camera, true);
    RenderFrame();
    EXPECT_EQ(s_Filtered, 1);
    const Image image = ReadBackBuffer();
    const Vector3f red = ScreenPoint(camera, Vector3f(0.6f, 0, 0));
    ExpectPixel(image, int(red.x), int(red.y), Rgb{0, 255, 255}, 2);
    const Vector3f transparent = ScreenPoint(camera, Vector3f(-1.5f, 0, -1));
    ExpectPixel(image, int(transparent.x), int(transparent.y), Rgb{0, 255, 0}, 2);
    ExpectPixel(image, 61, 61, kInvertedBackground, 2);
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetHandedOutCount(), 0u);
}

// A second camera that keeps the colour (clear flags 3 and 4) draws straight into the back buffer: its
// filter's source is grabbed from the back buffer, so the first camera's picture comes out inverted.
TEST_F(ImageFilterFrame, ACameraDrawingStraightIntoTheBackBufferGrabsItsSource)
{
    ASSERT_TRUE(IsStarted());
    for (uint32_t flags : {uint32_t(kCameraClearDepthOnly), uint32_t(kCameraClearNothing)})
    {
        SCOPED_TRACE(flags);
        Camera& first = MakeRedQuadScene();
        Camera& second =
            MakeCamera("Over", Vector3f(0, 0, -5), Quaternionf::identity(), ColorRGBAf(0, 1, 0, 1), flags);
        second.SetDepth(1.0f);
        second.SetCullingMask(0);
        AddInvert(second, false);
        s_Filtered = 0;
        const uint32_t grabs = RenderTexture::GetGrabCount();
        RenderFrame();
        EXPECT_EQ(s_Filtered, 1);
        EXPECT_EQ(RenderTexture::GetGrabCount(), grabs + 1);
        const Image image = ReadBackBuffer();
        const Vector3f centre = ScreenPoint(first, Vector3f(0, 0, 0));
        ExpectPixel(image, int(centre.x), int(centre.y), Rgb{0, 255, 255}, 2);
        ExpectPixel(image, 2, 2, kInvertedBackground, 2);
        EXPECT_EQ(GetTemporaryRenderTexturePool()->GetHandedOutCount(), 0u);
        for (Object* object :
             {static_cast<Object*>(&first.GetGameObject()), static_cast<Object*>(&second.GetGameObject())})
            DestroyGameObjectHierarchy(*static_cast<GameObject*>(object));
    }
}

// A source whose lower half is red and upper half green: copied as stored with a positive vertical texel
// size, upside down with a negative one. This device never flips its targets, so the negative size is
// set through the capabilities hook.
TEST_F(ImageFilterFrame, ABlitOfASourceWithNegativeTexelHeightIsUpsideDown)
{
    ASSERT_TRUE(IsStarted());
    RenderTexture& source = MakeRenderTexture(16);
    ASSERT_TRUE(RenderTexture::SetActive(&source));
    device->Clear(kGfxClearAll, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
    // The lower half red through a scissored clear of the bound target.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 16, 8);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    const Image stored = ReadRenderTexture(source);
    ExpectPixel(stored, 8, 2, Rgb{255, 0, 0}, 1);
    ExpectPixel(stored, 8, 13, Rgb{0, 255, 0}, 1);
    RenderTexture& destination = MakeRenderTexture(16);
    RenderTextureCaps flipping = GetRenderTextureCaps();
    flipping.neverFlips = false;
    struct Case
    {
        bool negative;
        Rgb bottom, top;
    };
    for (const Case c :
         {Case{false, Rgb{255, 0, 0}, Rgb{0, 255, 0}}, Case{true, Rgb{0, 255, 0}, Rgb{255, 0, 0}}})
    {
        SCOPED_TRACE(c.negative);
        OverrideRenderTextureCapsForTests(&flipping);
        Texture::CorrectVerticalTexelSize(source, !c.negative);
        OverrideRenderTextureCapsForTests(nullptr);
        ASSERT_EQ(source.GetTexelSizeY() < 0.0f, c.negative);
        ImageFilters::Blit(&source, &destination);
        EXPECT_FALSE(device->IsInsideFrame());
        const Image copied = ReadRenderTexture(destination);
        ExpectPixel(copied, 8, 2, c.bottom, 1);
        ExpectPixel(copied, 8, 13, c.top, 1);
    }
}

TEST_F(ImageFilterFrame, ABlitWithANullMaterialOrABadPassDrawsNothing)
{
    ASSERT_TRUE(IsStarted());
    RenderTexture& source = MakeRenderTexture(16);
    RenderTexture& destination = MakeRenderTexture(16);
    for (RenderTexture* texture : {&source, &destination})
    {
        ASSERT_TRUE(RenderTexture::SetActive(texture));
        device->Clear(kGfxClearAll, texture == &source ? ColorRGBAf(1, 0, 0, 1) : ColorRGBAf(0, 0, 1, 1),
                      1.0f, 0);
    }
    ImageFilters::BlitMaterial(&source, &destination, nullptr, -1, true);
    ImageFilters::BlitMaterial(&source, &destination, s_Invert, 1, true);
    ImageFilters::BlitMaterial(&source, &destination, s_Invert, -2, true);
    EXPECT_FALSE(device->IsInsideFrame());
    ExpectRegion(ReadRenderTexture(destination), PixelRect{0, 0, 16, 16}, Rgb{0, 0, 255}, 0);
    ImageFilters::BlitMaterial(&source, &destination, s_Invert, 0, true);
    ExpectRegion(ReadRenderTexture(destination), PixelRect{0, 0, 16, 16}, Rgb{0, 255, 255}, 1);
}
} // namespace
