// The camera's depth texture drawn with the replacement shader and read back: "Test/ShowDepth" (an image
// filter showing the depth texture) over a row of quads at growing distance.

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Camera/RenderLoops/ImageFilters.h"
#include "Runtime/Camera/Tests/Support/Pixels/CameraPixelTest.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TemporaryRenderTexturePool.h"
#include "Runtime/Shaders/Material.h"

using namespace pixeltest;

namespace
{
std::string PositionOnly(const char* colour)
{
    return std::string("#ifdef VERTEX\n"
                       "attribute vec4 _glesVertex;\n"
                       "uniform highp mat4 glstate_matrix_mvp;\n"
                       "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
                       "#endif\n"
                       "#ifdef FRAGMENT\n"
                       "void main() { gl_FragColor = ") +
           colour + "; }\n#endif\n";
}

// "Test/OpaqueTagged": green, "RenderType" "Opaque".
std::string TaggedShaderText(const char* renderType)
{
    std::string tags =
        renderType != nullptr ? std::string("Tags { \"RenderType\"=\"") + renderType + "\" } " : "";
    return "Shader \"Test/OpaqueTagged\" { SubShader { " + tags +
           "Pass { Tags { \"LightMode\"=\"Always\" } " + Program(PositionOnly("vec4(0.0, 1.0, 0.0, 1.0)")) +
           " } } }";
}

// "Hidden/Camera-DepthTexture": the depth of "Opaque" objects only.
std::string DepthShaderText()
{
    return "Shader \"Hidden/Camera-DepthTexture\" { SubShader { Tags { \"RenderType\"=\"Opaque\" } Pass { "
           "ZWrite On ZTest LEqual Cull Off " +
           Program(PositionOnly("vec4(1.0)")) + " } } }";
}

// "Test/ShowDepth": the red channel of _MainTex (the depth) as grey, over the whole destination.
std::string ShowDepthShaderText()
{
    const std::string body =
        "#ifdef VERTEX\n"
        "attribute vec4 _glesVertex;\n"
        "attribute vec4 _glesMultiTexCoord0;\n"
        "uniform highp mat4 glstate_matrix_mvp;\n"
        "varying highp vec2 xlv_UV;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_UV = "
        "_glesMultiTexCoord0.xy; }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "uniform highp sampler2D _MainTex;\n"
        "varying highp vec2 xlv_UV;\n"
        "void main() { highp float d = texture2D(_MainTex, xlv_UV).r; gl_FragColor = vec4(d, d, "
        "d, 1.0); }\n"
        "#endif\n";
    return "Shader \"Test/ShowDepth\" { Properties { _MainTex (\"Base\", 2D) = \"white\" { } } SubShader { "
           "Pass { "
           "ZTest Always Cull Off ZWrite Off " +
           Program(body) + " } } }";
}

Kavra::Material* s_Show = nullptr;
Camera* s_Camera = nullptr;
int s_Shown = 0;

// Draws the camera's depth texture of this render instead of the image.
void ShowDepth(Object*, Object*, Object* destination)
{
    RenderTexture* depth = s_Camera->GetDepthTexture();
    if (depth == nullptr)
        return;
    ++s_Shown;
    ImageFilters::BlitMaterial(depth, static_cast<RenderTexture*>(destination), s_Show, -1, true);
}

class DepthTextureFrame : public CameraPixelTest
{
protected:
    void SetUp() override
    {
        CameraPixelTest::SetUp();
        if (!IsStarted())
            return;
        ResetImageFiltersForTests();
        CreateTemporaryRenderTexturePool();
        AnswerBuiltinShader("Camera-DepthTexture.shader", *MakeShader(DepthShaderText()));
        s_Show = MakeMaterial(MakeShader(ShowDepthShaderText()));
        s_Shown = 0;
    }
    void TearDown() override
    {
        s_Show = nullptr;
        s_Camera = nullptr;
        ReleaseTemporaryRenderTexturePool();
        ResetImageFiltersForTests();
        CameraPixelTest::TearDown();
    }
};

// Four quads left to right at growing distance: the shown depth grows from quad to quad, the cleared
// background is 1, and a quad whose shader has no "RenderType" leaves no depth.
TEST_F(DepthTextureFrame, TheShownDepthGrowsWithDistanceAlongARowOfQuads)
{
    ASSERT_TRUE(IsStarted());
    if (!GetGraphicsCaps().supportsRenderTextureFormat[1])
        GTEST_SKIP() << "no depth render textures on this device";
    Camera& camera = MakeCamera("Main", Vector3f(0, 0, -5), Quaternionf::identity(), ColorRGBAf(0, 0, 0, 1));
    camera.SetNear(3.0f);
    camera.SetFar(20.0f);
    camera.SetDepthTextureMode(1);
    s_Camera = &camera;
    camera.AddImageFilter(ImageFilter{&camera, &ShowDepth, false, false});
    Kavra::Material* tagged = MakeMaterial(MakeShader(TaggedShaderText("Opaque")));
    const float xs[4] = {-2.0f, -0.7f, 0.6f, 1.9f};
    const float zs[4] = {0.0f, 2.0f, 4.0f, 6.0f};
    for (int i = 0; i < 4; ++i)
        MakeMeshObject("Quad", MakeQuad(1.0f), tagged, Vector3f(xs[i], 0, zs[i]), Quaternionf::identity());
    // An untagged quad above: not in the depth texture.
    MakeMeshObject("Untagged", MakeQuad(1.0f), MakeMaterial(MakeShader(TaggedShaderText(nullptr))),
                   Vector3f(0, 1.5f, 0), Quaternionf::identity());
    RenderFrame();
    EXPECT_EQ(s_Shown, 1);
    EXPECT_EQ(camera.GetDepthTexture(), nullptr);
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetHandedOutCount(), 0u);
    const Image image = ReadBackBuffer();
    int previous = -1;
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f p = ScreenPoint(camera, Vector3f(xs[i], 0, zs[i]));
        const int value = image.At(int(p.x), int(p.y))[0];
        SCOPED_TRACE(i);
        EXPECT_GT(value, previous + 5);
        EXPECT_LT(value, 250);
        previous = value;
    }
    const Vector3f untagged = ScreenPoint(camera, Vector3f(0, 1.5f, 0));
    ExpectPixel(image, int(untagged.x), int(untagged.y), Rgb{255, 255, 255}, 2);
    ExpectPixel(image, 1, 1, Rgb{255, 255, 255}, 2);
}
} // namespace
