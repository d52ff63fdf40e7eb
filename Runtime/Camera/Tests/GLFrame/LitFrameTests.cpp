// Lit scenes through the forward loop on the engine's OpenGL ES devices, read back: real lights (light
// components culled by the camera) reach the "Test/ForwardDiffuse" passes as the main light, additive
// lights and spherical harmonics.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/Tests/Support/Pixels/CameraPixelTest.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/Material.h"

using namespace pixeltest;

namespace
{
// A "Test/Transparent" shader in the transparent queue: _Color blended over what is drawn, no depth writes.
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
    const std::string program = "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n" + body +
                                "\" } SubProgram \"gles \" { \"!!GLES3\n" + body + "\" } }";
    return "Shader \"Test/Transparent\" { Properties { _Color (\"Color\", Color) = (1,1,1,1) } SubShader { Tags { "
           "\"Queue\"=\"Transparent\" } Pass { Tags { \"LightMode\"=\"Always\" } Blend SrcAlpha OneMinusSrcAlpha "
           "ZWrite Off Cull Off " +
           program + " } } }";
}

// A "Test/Textured" shader: _MainTex on a quad of side 2, its coordinates from the object-space position.
std::string TexturedShaderText()
{
    const std::string body = "#ifdef VERTEX\n"
                             "attribute vec4 _glesVertex;\n"
                             "uniform highp mat4 glstate_matrix_mvp;\n"
                             "varying mediump vec2 xlv_UV;\n"
                             "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_UV = "
                             "_glesVertex.xy * 0.5 + 0.5; }\n"
                             "#endif\n"
                             "#ifdef FRAGMENT\n"
                             "uniform sampler2D _MainTex;\n"
                             "varying mediump vec2 xlv_UV;\n"
                             "void main() { gl_FragColor = texture2D(_MainTex, xlv_UV); }\n"
                             "#endif\n";
    const std::string program = "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n" + body +
                                "\" } SubProgram \"gles \" { \"!!GLES3\n" + body + "\" } }";
    return "Shader \"Test/Textured\" { Properties { _MainTex (\"Base\", 2D) = \"white\" { } } SubShader { Pass { "
           "Tags { \"LightMode\"=\"Always\" } Cull Off " +
           program + " } } }";
}

// A "Test/SpotCookie" shader: the base pass of "Test/ForwardDiffuse" (ambient only, with no main light),
// an additive pass adding N . L times the spot cookie _LightTexture0 (its alpha) at the spot light's
// projected coordinates.
std::string SpotCookieShaderText()
{
    const std::string vertex = "#ifdef VERTEX\n"
                               "attribute vec4 _glesVertex;\n"
                               "attribute vec3 _glesNormal;\n"
                               "uniform highp mat4 glstate_matrix_mvp;\n"
                               "uniform highp mat4 _Object2World;\n"
                               "varying mediump vec3 xlv_NORMAL;\n"
                               "varying highp vec3 xlv_WORLD;\n"
                               "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_NORMAL = "
                               "(_Object2World * vec4(_glesNormal, 0.0)).xyz; xlv_WORLD = (_Object2World * "
                               "_glesVertex).xyz; }\n"
                               "#endif\n";
    const std::string base = vertex + "#ifdef FRAGMENT\n"
                                      "uniform mediump vec4 kavra_SHAr;\n"
                                      "varying mediump vec3 xlv_NORMAL;\n"
                                      "void main() { mediump vec4 n = vec4(normalize(xlv_NORMAL), 1.0); gl_FragColor = "
                                      "vec4(vec3(dot(kavra_SHAr, n)), 1.0); }\n"
                                      "#endif\n";
    const std::string add = vertex + "#ifdef FRAGMENT\n"
                                     "uniform highp vec4 _WorldSpaceLightPos0;\n"
                                     "uniform lowp vec4 _LightColor0;\n"
                                     "uniform highp mat4 _LightMatrix0;\n"
                                     "uniform sampler2D _LightTexture0;\n"
                                     "varying mediump vec3 xlv_NORMAL;\n"
                                     "varying highp vec3 xlv_WORLD;\n"
                                     "void main() { mediump vec3 n = normalize(xlv_NORMAL); highp vec3 toLight = "
                                     "_WorldSpaceLightPos0.xyz - xlv_WORLD; highp vec4 lc = _LightMatrix0 * "
                                     "vec4(xlv_WORLD, 1.0); lowp float cookie = lc.z > 0.0 ? "
                                     "texture2D(_LightTexture0, lc.xy / lc.w + 0.5).a : 0.0; gl_FragColor = "
                                     "vec4(_LightColor0.rgb * max(0.0, dot(n, normalize(toLight))) * cookie, 1.0); }\n"
                                     "#endif\n";
    auto program = [](const std::string& body) {
        return "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n" + body + "\" } SubProgram \"gles \" { \"!!GLES3\n" +
               body + "\" } }";
    };
    return "Shader \"Test/SpotCookie\" { SubShader { Pass { Tags { \"LightMode\"=\"ForwardBase\" } " + program(base) +
           " } Pass { Tags { \"LightMode\"=\"ForwardAdd\" } Blend One One ZWrite Off " + program(add) + " } } }";
}

class LitFrame : public CameraPixelTest
{
protected:
    void SetUp() override
    {
        CameraPixelTest::SetUp();
        if (!IsStarted())
            return;
        GetSettings().SetAmbientLight(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
    }
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        if (quality != nullptr)
            DestroySingleObject(quality);
        CameraPixelTest::TearDown();
    }

    // An active light of a type, grey colour value, at a position with a rotation.
    Light& MakeLight(int type, float grey, const Vector3f& position, const Quaternionf& rotation, float range = 10.0f)
    {
        GameObject* gameObject = CreateGameObjectWithHideFlags("Light", false, 0, "Transform", "Light", nullptr);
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
    void UsePixelLightCount(int count)
    {
        if (quality == nullptr)
        {
            quality = static_cast<QualitySettings*>(
                Object::CreateByClassID(ClassID::QualitySettings, 0, kMemBaseObject, kCreateObjectDefault));
            ASSERT_NE(quality, nullptr);
            quality->Reset();
            SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
        }
        quality->m_QualitySettings[size_t(quality->m_CurrentQuality)].pixelLightCount = count;
    }
    Kavra::Material* Diffuse() { return MakeMaterial(MakeShader(ForwardDiffuseShaderText()), ColorRGBAf(1, 1, 1, 1)); }

    QualitySettings* quality = nullptr;
};

// The first frame's turned cube, lit by a directional light of colour 0.6 shining along (1, 0, 1) instead
// of material values: the lit face 0.2 + 0.6, the face turned away the ambient 0.2, as before.
TEST_F(LitFrame, TheTurnedCubeUnderADirectionalLightGivesTheFirstFramesPixels)
{
    if (!IsStarted())
        GTEST_SKIP();
    Camera& camera = MakeCamera("Main", Vector3f(0, 0, -5), Quaternionf::identity(), kBackground);
    MakeMeshObject("Cube", MakeCube(2.0f), Diffuse(), Vector3f(0, 0, 0), AboutY(45.0f));
    MakeLight(kLightDirectional, 0.6f, Vector3f(0, 0, 0), AboutY(45.0f));
    RenderFrame();
    const Image image = ReadBackBuffer();
    const float c = std::cos(3.14159265f / 4.0f), s = std::sin(3.14159265f / 4.0f);
    // The visible faces of local normals -z (facing the light) and +x (edge-on to it), turned by 45
    // degrees about y.
    const Vector3f left = ScreenPoint(camera, Vector3f(-s, 0, -c));
    const Vector3f right = ScreenPoint(camera, Vector3f(c, 0, -s));
    ExpectPixel(image, int(left.x), int(left.y), Rgb{204, 204, 204}, 3);
    ExpectPixel(image, int(right.x), int(right.y), Rgb{51, 51, 51}, 3);
    ExpectPixel(image, 1, 1, kBackgroundBytes, 1);
}

// A plane facing the camera under a directional light 60 degrees off its normal: 0.2 + 0.6 x 0.5.
TEST_F(LitFrame, ADirectionalLightGivesNDotLOnAPlane)
{
    if (!IsStarted())
        GTEST_SKIP();
    MakeCamera("Main", Vector3f(0, 0, -5), Quaternionf::identity(), kBackground);
    MakeMeshObject("Plane", MakeQuad(4.0f), Diffuse(), Vector3f(0, 0, 0), Quaternionf::identity());
    // The light shines along +z turned 60 degrees about y: towards it is (-sin 60, 0, -cos 60).
    MakeLight(kLightDirectional, 0.6f, Vector3f(0, 0, 0), AboutY(60.0f));
    RenderFrame();
    const Image image = ReadBackBuffer();
    ExpectRegion(image, PixelRect{28, 28, 36, 36}, Rgb{128, 128, 128}, 3);
}

// Two point lights in front of a plane: two additive draws more than without them, each adding light
// around its own position; with no pixel lights they become vertex lights of the base pass and the
// additive draws go.
TEST_F(LitFrame, TwoPointLightsAddTwoDrawsUnlessThePixelLightCountIsZero)
{
    if (!IsStarted())
        GTEST_SKIP();
    Camera& camera = MakeCamera("Main", Vector3f(0, 0, -5), Quaternionf::identity(), kBackground);
    MakeMeshObject("Plane", MakeQuad(4.0f), Diffuse(), Vector3f(0, 0, 0), Quaternionf::identity());
    RenderFrame();
    const int unlitDraws = GetLastFrameDrawCalls();
    const Image ambientOnly = ReadBackBuffer();

    MakeLight(kLightPoint, 1.0f, Vector3f(-1.0f, 0, -0.5f), Quaternionf::identity(), 3.0f);
    MakeLight(kLightPoint, 1.0f, Vector3f(1.0f, 0, -0.5f), Quaternionf::identity(), 3.0f);
    UsePixelLightCount(4);
    RenderFrame();
    EXPECT_EQ(GetLastFrameDrawCalls(), unlitDraws + 2);
    const Image lit = ReadBackBuffer();
    for (const float x : {-1.0f, 1.0f})
    {
        const Vector3f p = ScreenPoint(camera, Vector3f(x, 0, 0));
        const uint8_t* before = ambientOnly.At(int(p.x), int(p.y));
        const uint8_t* after = lit.At(int(p.x), int(p.y));
        EXPECT_NEAR(before[0], 51, 3) << x;
        // Right under the light (distance 0.5 of range 3) the additive pass adds about 0.57 of white.
        EXPECT_GT(int(after[0]) - int(before[0]), 120) << x;
        EXPECT_EQ(after[0], after[2]) << x;
    }
    // Between the lights each adds less than under itself.
    const Vector3f middle = ScreenPoint(camera, Vector3f(0, 0, 0));
    const Vector3f under = ScreenPoint(camera, Vector3f(1.0f, 0, 0));
    EXPECT_LT(lit.At(int(middle.x), int(middle.y))[0], lit.At(int(under.x), int(under.y))[0]);

    UsePixelLightCount(0);
    ASSERT_EQ(GetQualitySettingsPtr(), quality);
    RenderFrame();
    EXPECT_EQ(GetLastFrameDrawCalls(), unlitDraws);
}

// The same cube on a vertex-lit camera with a vertex-lit shader: the light arrives as the first
// fixed-function light; the faces within 8 of the forward frame's.
TEST_F(LitFrame, TheVertexLitPathLightsTheCubeLikeTheForwardPath)
{
    if (!IsStarted())
        GTEST_SKIP();
    Camera& camera = MakeCamera("Main", Vector3f(0, 0, -5), Quaternionf::identity(), kBackground);
    TestMeshRenderer& cube = MakeMeshObject("Cube", MakeCube(2.0f), Diffuse(), Vector3f(0, 0, 0), AboutY(45.0f));
    MakeLight(kLightDirectional, 0.6f, Vector3f(0, 0, 0), AboutY(45.0f));
    RenderFrame();
    const Image forward = ReadBackBuffer();

    cube.SetMaterialAtIndex(MakeMaterial(MakeShader(VertexLitShaderText()), ColorRGBAf(1, 1, 1, 1))->GetInstanceID(), 0);
    camera.SetRenderingPath(0);
    ASSERT_EQ(camera.CalculateRenderingPath(), 0);
    RenderFrame();
    const Image vertexLit = ReadBackBuffer();
    const float c = std::cos(3.14159265f / 4.0f), s = std::sin(3.14159265f / 4.0f);
    for (const Vector3f& face : {Vector3f(-s, 0, -c), Vector3f(c, 0, -s)})
    {
        const Vector3f p = ScreenPoint(camera, face);
        const uint8_t* f = forward.At(int(p.x), int(p.y));
        ExpectPixel(vertexLit, int(p.x), int(p.y), Rgb{f[0], f[1], f[2]}, 8);
    }
    const Vector3f lit = ScreenPoint(camera, Vector3f(-s, 0, -c));
    ExpectPixel(vertexLit, int(lit.x), int(lit.y), Rgb{204, 204, 204}, 8);
}

// An unlit quad covers exactly the rectangle of its projected corners, give or take a pixel.
TEST_F(LitFrame, AnUnlitQuadCoversItsProjectedCorners)
{
    if (!IsStarted())
        GTEST_SKIP();
    Camera& camera = MakeCamera("Main", Vector3f(0, 0, -5), Quaternionf::identity(), kBackground);
    MakeMeshObject("Quad", MakeQuad(2.0f), MakeMaterial(MakeShader(UnlitShaderText()), ColorRGBAf(1, 0, 0, 1)),
                   Vector3f(0.3f, -0.2f, 0), Quaternionf::identity());
    RenderFrame();
    const Image image = ReadBackBuffer();
    const PixelRect covered = ProjectedRect(camera, {Vector3f(-0.7f, -1.2f, 0), Vector3f(1.3f, -1.2f, 0),
                                                     Vector3f(-0.7f, 0.8f, 0), Vector3f(1.3f, 0.8f, 0)});
    ExpectCoverage(image, covered, kBackgroundBytes, 1, 1);
    ExpectOutside(image, covered, 1, kBackgroundBytes, 1);
    ExpectRegion(image, PixelRect{covered.x0 + 2, covered.y0 + 2, covered.x1 - 2, covered.y1 - 2}, Rgb{255, 0, 0}, 1);
}

// Two overlapping opaque quads: the nearer covers the farther where they overlap, whichever of them was
// made first (the left pair the near one first, the right pair the far one first).
TEST_F(LitFrame, TheNearerOfTwoOpaqueQuadsWinsInEitherOrder)
{
    if (!IsStarted())
        GTEST_SKIP();
    Camera& camera = MakeCamera("Main", Vector3f(0, 0, -5), Quaternionf::identity(), kBackground);
    Shader* unlit = MakeShader(UnlitShaderText());
    Kavra::Material* nearColour = MakeMaterial(unlit, ColorRGBAf(0, 1, 0, 1));
    Kavra::Material* farColour = MakeMaterial(unlit, ColorRGBAf(1, 0, 0, 1));
    MakeMeshObject("NearLeft", MakeQuad(0.8f), nearColour, Vector3f(-1.2f, 0, 0), Quaternionf::identity());
    MakeMeshObject("FarLeft", MakeQuad(1.6f), farColour, Vector3f(-1.2f, 0, 1.0f), Quaternionf::identity());
    MakeMeshObject("FarRight", MakeQuad(1.6f), farColour, Vector3f(1.2f, 0, 1.0f), Quaternionf::identity());
    MakeMeshObject("NearRight", MakeQuad(0.8f), nearColour, Vector3f(1.2f, 0, 0), Quaternionf::identity());
    RenderFrame();
    const Image image = ReadBackBuffer();
    for (const float x : {-1.2f, 1.2f})
    {
        const Vector3f centre = ScreenPoint(camera, Vector3f(x, 0, 0));
        ExpectPixel(image, int(centre.x), int(centre.y), Rgb{0, 255, 0}, 1);
        // The far quad's rim around the near one.
        const Vector3f rim = ScreenPoint(camera, Vector3f(x, 0.6f, 1.0f));
        ExpectPixel(image, int(rim.x), int(rim.y), Rgb{255, 0, 0}, 1);
    }
}

// Two half-transparent quads are blended back to front even when the nearer was made first: blue over
// (red over the background).
TEST_F(LitFrame, TwoTransparentQuadsBlendBackToFront)
{
    if (!IsStarted())
        GTEST_SKIP();
    Camera& camera = MakeCamera("Main", Vector3f(0, 0, -5), Quaternionf::identity(), kBackground);
    Shader* transparent = MakeShader(TransparentShaderText());
    MakeMeshObject("Near", MakeQuad(1.0f), MakeMaterial(transparent, ColorRGBAf(0, 0, 1, 0.5f)), Vector3f(0, 0, 0),
                   Quaternionf::identity());
    MakeMeshObject("Far", MakeQuad(2.0f), MakeMaterial(transparent, ColorRGBAf(1, 0, 0, 0.5f)), Vector3f(0, 0, 1.0f),
                   Quaternionf::identity());
    RenderFrame();
    const Image image = ReadBackBuffer();
    // Red over the background: (153, 38, 51); blue over that: (77, 19, 153). The other order would give
    // (153, 19, 89).
    const Vector3f centre = ScreenPoint(camera, Vector3f(0, 0, 0));
    ExpectPixel(image, int(centre.x), int(centre.y), Rgb{77, 19, 153}, 2);
    const Vector3f rim = ScreenPoint(camera, Vector3f(0, 0.8f, 1.0f));
    ExpectPixel(image, int(rim.x), int(rim.y), Rgb{153, 38, 51}, 2);
}

// A point light of render mode "not important" stays a vertex light of the base pass with pixel lights
// to spare: no additive draw.
TEST_F(LitFrame, ALightThatIsNotImportantIsNeverAdditive)
{
    if (!IsStarted())
        GTEST_SKIP();
    MakeCamera("Main", Vector3f(0, 0, -5), Quaternionf::identity(), kBackground);
    MakeMeshObject("Plane", MakeQuad(4.0f), Diffuse(), Vector3f(0, 0, 0), Quaternionf::identity());
    UsePixelLightCount(4);
    RenderFrame();
    const int unlitDraws = GetLastFrameDrawCalls();
    Light& light = MakeLight(kLightPoint, 1.0f, Vector3f(0, 0, -0.5f), Quaternionf::identity(), 3.0f);
    RenderFrame();
    ASSERT_EQ(GetLastFrameDrawCalls(), unlitDraws + 1);
    light.SetRenderMode(kLightRenderModeNotImportant);
    RenderFrame();
    EXPECT_EQ(GetLastFrameDrawCalls(), unlitDraws);
    // With a directional main light beside it the point light still adds no draw.
    MakeLight(kLightDirectional, 0.6f, Vector3f(0, 0, 0), Quaternionf::identity());
    RenderFrame();
    EXPECT_EQ(GetLastFrameDrawCalls(), unlitDraws);
}

// An off-screen camera draws a red quad on green into a render texture; in the same frame the on-screen
// camera draws a quad showing that texture: red in its middle, green at its rim.
TEST_F(LitFrame, AnOnScreenQuadShowsTheRenderTextureDrawnInTheSameFrame)
{
    if (!IsStarted())
        GTEST_SKIP();
    RenderTexture& target = MakeRenderTexture(64);
    Camera& offscreen = MakeCamera("Offscreen", Vector3f(100, 0, -5), Quaternionf::identity(), ColorRGBAf(0, 1, 0, 1));
    offscreen.SetTargetTexture(&target);
    offscreen.SetDepth(-1.0f);
    MakeMeshObject("Red", MakeQuad(2.0f), MakeMaterial(MakeShader(UnlitShaderText()), ColorRGBAf(1, 0, 0, 1)),
                   Vector3f(100, 0, 0), Quaternionf::identity());
    Camera& camera = MakeCamera("Main", Vector3f(0, 0, -5), Quaternionf::identity(), kBackground);
    Kavra::Material* showing = MakeMaterial(MakeShader(TexturedShaderText()));
    showing->SetTexture(ShaderPropertyName::Init("_MainTex"), &target);
    MakeMeshObject("Screen", MakeQuad(2.0f), showing, Vector3f(0, 0, 0), Quaternionf::identity());
    RenderFrame();
    const Image image = ReadBackBuffer();
    const Vector3f centre = ScreenPoint(camera, Vector3f(0, 0, 0));
    ExpectPixel(image, int(centre.x), int(centre.y), Rgb{255, 0, 0}, 2);
    const Vector3f rim = ScreenPoint(camera, Vector3f(0.9f, 0.9f, 0));
    ExpectPixel(image, int(rim.x), int(rim.y), Rgb{0, 255, 0}, 2);
    ExpectPixel(image, 1, 1, kBackgroundBytes, 1);
}

// A spot light without a cookie of its own takes the built-in "Soft.psd" (answered here with a radial
// falloff, 1 in the middle to 0 at 0.4 of the width from it): the middle of its spot on a plane is brighter
// than its rim, and past the cone the plane keeps the ambient.
TEST_F(LitFrame, ASpotLightWithTheBuiltinSoftCookieIsBrighterInTheMiddleThanAtTheRim)
{
    if (!IsStarted())
        GTEST_SKIP();
    auto* soft = static_cast<Texture2D*>(
        Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    const int size = 32;
    ASSERT_TRUE(soft->InitImages(size, size, kTexFormatRGBA32, 0, 1));
    uint8_t* texels = soft->GetRawImageData();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float u = (float(x) + 0.5f) / float(size) - 0.5f, v = (float(y) + 0.5f) / float(size) - 0.5f;
            const float value = std::max(0.0f, 1.0f - std::sqrt(u * u + v * v) / 0.4f);
            uint8_t* texel = texels + (size_t(y) * size_t(size) + size_t(x)) * 4;
            texel[0] = texel[1] = texel[2] = texel[3] = uint8_t(std::lround(value * 255.0f));
        }
    soft->UploadImageData(true);
    soft->SetFilterMode(1);
    soft->SetWrapMode(1);
    AnswerBuiltinTexture("Soft.psd", *soft);

    Camera& camera = MakeCamera("Main", Vector3f(0, 0, -5), Quaternionf::identity(), kBackground);
    MakeMeshObject("Plane", MakeQuad(4.0f), MakeMaterial(MakeShader(SpotCookieShaderText())), Vector3f(0, 0, 0),
                   Quaternionf::identity());
    UsePixelLightCount(4);
    RenderFrame();
    const int unlitDraws = GetLastFrameDrawCalls();
    // Along +z from 2 in front of the plane, 60 degrees wide: the cone meets the plane 1.15 from the middle.
    Light& spot = MakeLight(kLightSpot, 1.0f, Vector3f(0, 0, -2.0f), Quaternionf::identity(), 10.0f);
    spot.SetSpotAngle(60.0f);
    RenderFrame();
    EXPECT_EQ(spot.GetLightTexture().GetInstanceID(), soft->GetInstanceID());
    EXPECT_EQ(GetLastFrameDrawCalls(), unlitDraws + 1);
    const Image image = ReadBackBuffer();
    const Vector3f middle = ScreenPoint(camera, Vector3f(0, 0, 0));
    const Vector3f rim = ScreenPoint(camera, Vector3f(0.7f, 0, 0));
    const Vector3f outside = ScreenPoint(camera, Vector3f(1.6f, 0, 0));
    const int middleValue = image.At(int(middle.x), int(middle.y))[0];
    const int rimValue = image.At(int(rim.x), int(rim.y))[0];
    EXPECT_GT(middleValue, 230);
    EXPECT_GT(middleValue - rimValue, 80);
    EXPECT_GT(rimValue, 51 + 10);
    ExpectPixel(image, int(outside.x), int(outside.y), Rgb{51, 51, 51}, 3);
}
} // namespace
