// The light pre-pass path on the engine's OpenGL ES devices, read back against the forward path: the
// same scenes through "Test/PrePassDiffuse" (normals in the base pass, the light buffer in the final
// pass) with a small "Hidden/Internal-PrePassLighting" that adds N . L of directional lights into the
// LDR light buffer (exp2(-light), multiplied in: white is no light).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Camera/Tests/Support/Pixels/CameraPixelTest.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture/TemporaryRenderTexturePool.h"
#include "Runtime/Shaders/Material.h"

using namespace pixeltest;

namespace
{
// Both program variants of one GLSL body.
std::string BothPrograms(const std::string& body)
{
    return "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n" + body +
           "\" } SubProgram \"gles \" { \"!!GLES3\n" + body + "\" } }";
}

// "Hidden/BlitCopy": the camera's intermediate texture copied to the back buffer.
std::string BlitCopyShaderText()
{
    const std::string body = "#ifdef VERTEX\n"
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
                             "void main() { gl_FragColor = texture2D(_MainTex, xlv_UV); }\n"
                             "#endif\n";
    return "Shader \"Hidden/BlitCopy\" { Properties { _MainTex (\"Base\", 2D) = \"white\" { } } SubShader { "
           "Pass { "
           "ZTest Always Cull Off ZWrite Off " +
           BothPrograms(body) + " } } }";
}

class PrePassFrame : public CameraPixelTest
{
protected:
    void SetUp() override
    {
        CameraPixelTest::SetUp();
        if (!IsStarted())
            return;
        GetSettings().SetAmbientLight(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
        // The support's device is made directly: the pre-pass capability as the player's device set-up
        // derives it.
        UpdateLightPrePassSupport();
        ResetImageFiltersForTests();
        CreateTemporaryRenderTexturePool();
        ResetPrePassResources();
        AnswerBuiltinShader("Internal-PrePassLighting.shader", *MakeShader(PrePassLightingShaderText()));
        AnswerBuiltinShader("Internal-BlitCopy.shader", *MakeShader(BlitCopyShaderText()));
    }
    void TearDown() override
    {
        ResetPrePassResources();
        if (GetTemporaryRenderTexturePool() != nullptr)
        {
            // Every temporary texture of the frames went back.
            EXPECT_EQ(GetTemporaryRenderTexturePool()->GetHandedOutCount(), 0u);
            ReleaseTemporaryRenderTexturePool();
        }
        ResetImageFiltersForTests();
        CameraPixelTest::TearDown();
    }
    Light& MakeLight(int type, float grey, const Vector3f& position, const Quaternionf& rotation,
                     float range = 10.0f)
    {
        GameObject* gameObject =
            CreateGameObjectWithHideFlags("Light", false, 0, "Transform", "Light", nullptr);
        auto* light = static_cast<Light*>(gameObject->FindComponentExactClass(ClassID::Light));
        gameObject->GetTransform().SetLocalPosition(position);
        gameObject->GetTransform().SetLocalRotation(rotation);
        light->SetType(type);
        light->SetColor(ColorRGBAf(grey, grey, grey, 1.0f));
        light->SetIntensity(1.0f);
        light->SetRange(range);
        gameObject->Activate();
        light->RefreshTransform();
        return *light;
    }
    Kavra::Material* PrePassDiffuse()
    {
        return MakeMaterial(MakeShader(PrePassDiffuseShaderText()), ColorRGBAf(1, 1, 1, 1));
    }
    Kavra::Material* ForwardDiffuse()
    {
        return MakeMaterial(MakeShader(ForwardDiffuseShaderText()), ColorRGBAf(1, 1, 1, 1));
    }
    // Every pixel of a within tolerance of b's.
    void ExpectSameImage(const Image& a, const Image& b, int tolerance)
    {
        ASSERT_EQ(a.width, b.width);
        ASSERT_EQ(a.height, b.height);
        int worst = 0, worstX = 0, worstY = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                for (int c = 0; c < 3; ++c)
                {
                    const int d = std::abs(int(a.At(x, y)[c]) - int(b.At(x, y)[c]));
                    if (d > worst)
                    {
                        worst = d;
                        worstX = x;
                        worstY = y;
                    }
                }
        EXPECT_LE(worst, tolerance) << "at " << worstX << ", " << worstY << ": "
                                    << int(a.At(worstX, worstY)[0]) << " vs " << int(b.At(worstX, worstY)[0]);
    }
};

// The turned cube and a plane behind it under a directional light: the pre-pass frame within 6 of the
// forward frame everywhere.
TEST_F(PrePassFrame, ADirectionalLightMatchesTheForwardPath)
{
    if (!IsStarted())
        GTEST_SKIP();
    Camera& camera = MakeCamera("Main", Vector3f(0, 0, -5), Quaternionf::identity(), kBackground);
    TestMeshRenderer& cube =
        MakeMeshObject("Cube", MakeCube(2.0f), ForwardDiffuse(), Vector3f(0, 0, 0), AboutY(45.0f));
    TestMeshRenderer& plane =
        MakeMeshObject("Plane", MakeQuad(8.0f), ForwardDiffuse(), Vector3f(0, 0, 3), Quaternionf::identity());
    MakeLight(kLightDirectional, 0.6f, Vector3f(0, 0, 0), AboutY(30.0f));
    RenderFrame();
    const Image forward = ReadBackBuffer();

    cube.SetMaterialAtIndex(PrePassDiffuse()->GetInstanceID(), 0);
    plane.SetMaterialAtIndex(PrePassDiffuse()->GetInstanceID(), 0);
    camera.SetRenderingPath(2);
    ASSERT_EQ(camera.CalculateRenderingPath(), 2);
    RenderFrame();
    const Image prePass = ReadBackBuffer();
    ExpectSameImage(prePass, forward, 6);
    // Lit at all: the plane 30 degrees off the light's direction, 0.2 + 0.6 cos 30.
    ExpectPixel(prePass, 4, 4, Rgb{183, 183, 183}, 6);
}

// Two point lights in front of a plane (the scene of the forward loop's additive lights): the pre-pass
// frame within 6 of the forward frame.
TEST_F(PrePassFrame, TwoPointLightsMatchTheForwardPath)
{
    if (!IsStarted())
        GTEST_SKIP();
    Camera& camera = MakeCamera("Main", Vector3f(0, 0, -5), Quaternionf::identity(), kBackground);
    TestMeshRenderer& plane =
        MakeMeshObject("Plane", MakeQuad(4.0f), ForwardDiffuse(), Vector3f(0, 0, 0), Quaternionf::identity());
    MakeLight(kLightPoint, 1.0f, Vector3f(-1.0f, 0, -0.5f), Quaternionf::identity(), 3.0f);
    MakeLight(kLightPoint, 1.0f, Vector3f(1.0f, 0, -0.5f), Quaternionf::identity(), 3.0f);
    RenderFrame();
    const Image forward = ReadBackBuffer();

    plane.SetMaterialAtIndex(PrePassDiffuse()->GetInstanceID(), 0);
    camera.SetRenderingPath(2);
    ASSERT_EQ(camera.CalculateRenderingPath(), 2);
    RenderFrame();
    const Image prePass = ReadBackBuffer();
    ExpectSameImage(prePass, forward, 6);
    // Lit well above the ambient right under each light.
    const Vector3f under = ScreenPoint(camera, Vector3f(1.0f, 0, 0));
    EXPECT_GT(int(prePass.At(int(under.x), int(under.y))[0]), 51 + 120);
}

// An object on a layer the light leaves out keeps only the ambient light; its neighbour is lit.
TEST_F(PrePassFrame, ALayerTheLightExcludesStaysUnlit)
{
    if (!IsStarted())
        GTEST_SKIP();
    Camera& camera = MakeCamera("Main", Vector3f(0, 0, -5), Quaternionf::identity(), kBackground);
    camera.SetRenderingPath(2);
    ASSERT_EQ(camera.CalculateRenderingPath(), 2);
    MakeMeshObject("Lit", MakeQuad(2.0f), PrePassDiffuse(), Vector3f(-1.2f, 0, 0), Quaternionf::identity());
    TestMeshRenderer& dark = MakeMeshObject("Dark", MakeQuad(2.0f), PrePassDiffuse(), Vector3f(1.2f, 0, 0),
                                            Quaternionf::identity());
    dark.GetGameObject().SetLayer(9);
    Light& light = MakeLight(kLightDirectional, 0.6f, Vector3f(0, 0, 0), AboutY(60.0f));
    light.SetCullingMask(0xFFFFFFFFu & ~(1u << 9));
    RenderFrame();
    const Image image = ReadBackBuffer();
    const Vector3f lit = ScreenPoint(camera, Vector3f(-1.2f, 0, 0));
    const Vector3f unlit = ScreenPoint(camera, Vector3f(1.2f, 0, 0));
    ExpectPixel(image, int(lit.x), int(lit.y), Rgb{128, 128, 128}, 6);
    ExpectPixel(image, int(unlit.x), int(unlit.y), Rgb{51, 51, 51}, 6);
}

// An object whose shader has no pre-pass sub-shader is drawn by the forward leftovers of a pre-pass
// camera, with the colour the forward path gives it.
TEST_F(PrePassFrame, AnObjectWithoutAPrePassSubShaderIsDrawnForward)
{
    if (!IsStarted())
        GTEST_SKIP();
    Camera& camera = MakeCamera("Main", Vector3f(0, 0, -5), Quaternionf::identity(), kBackground);
    MakeMeshObject("Forward", MakeCube(2.0f), ForwardDiffuse(), Vector3f(0, 0, 0), AboutY(45.0f));
    MakeLight(kLightDirectional, 0.6f, Vector3f(0, 0, 0), AboutY(45.0f));
    RenderFrame();
    const Image forward = ReadBackBuffer();
    camera.SetRenderingPath(2);
    ASSERT_EQ(camera.CalculateRenderingPath(), 2);
    RenderFrame();
    const Image leftovers = ReadBackBuffer();
    ExpectSameImage(leftovers, forward, 6);
    const float c = std::cos(3.14159265f / 4.0f), s = std::sin(3.14159265f / 4.0f);
    const Vector3f left = ScreenPoint(camera, Vector3f(-s, 0, -c));
    ExpectPixel(leftovers, int(left.x), int(left.y), Rgb{204, 204, 204}, 3);
}
} // namespace
