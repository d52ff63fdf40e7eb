// Real-time shadows through the forward loop, read back: a cube floating over a plane under a light, the
// plane's receiver pass sampling the light's shadow map with depth compare ("Test/ShadowDiffuse"), the
// cube drawn into the map by its shadow-caster pass.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/Tests/Support/Pixels/CameraPixelTest.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture/TemporaryRenderTexturePool.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/Material.h"

using namespace pixeltest;

namespace
{
const ColorRGBAf kBackground(0.2f, 0.3f, 0.4f, 1.0f);

Quaternionf AboutX(float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    return Quaternionf(std::sin(half), 0.0f, 0.0f, std::cos(half));
}

// "Test/ShadowDiffuse": ambient plus N . L of the main directional light; its shadowed variant
// (SHADOWS_DEPTH with SHADOWS_NATIVE) takes the light through the depth-compare sample of
// _ShadowMapTexture at _World2Shadow. A shadow-caster pass writes depth only.
std::string ShadowDiffuseShaderText()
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
    const std::string lighting = "uniform lowp vec4 _Color;\n"
                                 "uniform mediump vec4 _WorldSpaceLightPos0;\n"
                                 "uniform lowp vec4 _LightColor0;\n"
                                 "uniform mediump vec4 kavra_SHAr;\n"
                                 "varying mediump vec3 xlv_NORMAL;\n"
                                 "varying highp vec3 xlv_WORLD;\n";
    const std::string plain = vertex + "#ifdef FRAGMENT\n" + lighting +
                              "void main() { mediump vec4 n = vec4(normalize(xlv_NORMAL), 1.0); gl_FragColor = "
                              "vec4(_Color.rgb * (vec3(dot(kavra_SHAr, n)) + _LightColor0.rgb * max(0.0, dot(n.xyz, "
                              "_WorldSpaceLightPos0.xyz))), 1.0); }\n"
                              "#endif\n";
    // The shadowed variant in GLSL ES 3.00 for its shadow sampler.
    const std::string shadowed =
        "#version 300 es\n"
        "#ifdef VERTEX\n"
        "in vec4 _glesVertex;\n"
        "in vec3 _glesNormal;\n"
        "uniform highp mat4 glstate_matrix_mvp;\n"
        "uniform highp mat4 _Object2World;\n"
        "out mediump vec3 xlv_NORMAL;\n"
        "out highp vec3 xlv_WORLD;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_NORMAL = (_Object2World * "
        "vec4(_glesNormal, 0.0)).xyz; xlv_WORLD = (_Object2World * _glesVertex).xyz; }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "precision mediump float;\n"
        "uniform lowp vec4 _Color;\n"
        "uniform mediump vec4 _WorldSpaceLightPos0;\n"
        "uniform lowp vec4 _LightColor0;\n"
        "uniform mediump vec4 kavra_SHAr;\n"
        "uniform highp mat4 _World2Shadow;\n"
        "uniform lowp sampler2DShadow _ShadowMapTexture;\n"
        "in mediump vec3 xlv_NORMAL;\n"
        "in highp vec3 xlv_WORLD;\n"
        "out lowp vec4 fragColor;\n"
        "void main() { mediump vec4 n = vec4(normalize(xlv_NORMAL), 1.0); highp vec4 s = _World2Shadow * "
        "vec4(xlv_WORLD, 1.0); lowp float lit = texture(_ShadowMapTexture, vec3(s.xy / s.w, s.z / s.w - 0.002)); "
        "fragColor = vec4(_Color.rgb * (vec3(dot(kavra_SHAr, n)) + _LightColor0.rgb * lit * max(0.0, dot(n.xyz, "
        "_WorldSpaceLightPos0.xyz))), 1.0); }\n"
        "#endif\n";
    // The additive pass: N . L of the light at _WorldSpaceLightPos0 (a position), the spot's shadow
    // through the same depth-compare sample (its matrix projects, hence the division by w).
    const std::string addPlain = vertex + "#ifdef FRAGMENT\n" + lighting +
                                 "void main() { mediump vec3 n = normalize(xlv_NORMAL); highp vec3 l = "
                                 "normalize(_WorldSpaceLightPos0.xyz - xlv_WORLD); gl_FragColor = vec4(_Color.rgb * "
                                 "_LightColor0.rgb * max(0.0, dot(n, l)), 1.0); }\n"
                                 "#endif\n";
    std::string addShadowed = shadowed;
    const std::string baseMain = "fragColor = vec4(_Color.rgb * (vec3(dot(kavra_SHAr, n)) + _LightColor0.rgb * lit * "
                                 "max(0.0, dot(n.xyz, _WorldSpaceLightPos0.xyz))), 1.0); }";
    const std::string addMain = "highp vec3 l = normalize(_WorldSpaceLightPos0.xyz - xlv_WORLD); fragColor = "
                                "vec4(_Color.rgb * _LightColor0.rgb * lit * max(0.0, dot(n.xyz, l)), 1.0); }";
    addShadowed.replace(addShadowed.find(baseMain), baseMain.size(), addMain);
    // The point light's variant: the distance to the light in range units, decoded from the RGBA8 cube
    // map of the caster pass below.
    std::string addCube = addShadowed;
    addCube.replace(addCube.find("uniform lowp sampler2DShadow _ShadowMapTexture;"),
                    std::string("uniform lowp sampler2DShadow _ShadowMapTexture;").size(),
                    "uniform highp vec4 _LightPositionRange;\nuniform lowp samplerCube _ShadowMapTexture;");
    const std::string shadowSample = "highp vec4 s = _World2Shadow * vec4(xlv_WORLD, 1.0); lowp float lit = "
                                     "texture(_ShadowMapTexture, vec3(s.xy / s.w, s.z / s.w - 0.002));";
    addCube.replace(addCube.find(shadowSample), shadowSample.size(),
                    "highp vec3 v = xlv_WORLD - _LightPositionRange.xyz; highp float stored = "
                    "dot(texture(_ShadowMapTexture, v), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0)); "
                    "lowp float lit = stored < length(v) * _LightPositionRange.w - 0.01 ? 0.0 : 1.0;");
    const std::string casterCube =
        "#ifdef VERTEX\n"
        "attribute vec4 _glesVertex;\n"
        "uniform highp mat4 glstate_matrix_mvp;\n"
        "uniform highp mat4 _Object2World;\n"
        "varying highp vec3 xlv_WORLD;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_WORLD = (_Object2World * "
        "_glesVertex).xyz; }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "uniform highp vec4 _LightPositionRange;\n"
        "varying highp vec3 xlv_WORLD;\n"
        "void main() { highp float d = min(length(xlv_WORLD - _LightPositionRange.xyz) * _LightPositionRange.w, "
        "0.999); highp vec4 e = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * d); gl_FragColor = e - e.yzww * "
        "vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0); }\n"
        "#endif\n";
    const std::string caster = "#ifdef VERTEX\n"
                               "attribute vec4 _glesVertex;\n"
                               "uniform highp mat4 glstate_matrix_mvp;\n"
                               "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
                               "#endif\n"
                               "#ifdef FRAGMENT\n"
                               "void main() { gl_FragColor = vec4(0.0); }\n"
                               "#endif\n";
    const std::string base = "Program \"vp\" { SubProgram \"gles \" { \"!!GLES3\n" + plain +
                             "\" } SubProgram \"gles \" { Keywords { \"SHADOWS_DEPTH\" \"SHADOWS_NATIVE\" } \"!!GLES3\n" +
                             shadowed + "\" } }";
    const std::string add = "Program \"vp\" { SubProgram \"gles \" { \"!!GLES3\n" + addPlain +
                            "\" } SubProgram \"gles \" { Keywords { \"SHADOWS_DEPTH\" \"SHADOWS_NATIVE\" } \"!!GLES3\n" +
                            addShadowed + "\" } SubProgram \"gles \" { Keywords { \"SHADOWS_CUBE\" } \"!!GLES3\n" +
                            addCube + "\" } }";
    return "Shader \"Test/ShadowDiffuse\" { Properties { _Color (\"Albedo\", Color) = (1,1,1,1) } SubShader { Pass { "
           "Tags { \"LightMode\"=\"ForwardBase\" } " +
           base + " } Pass { Tags { \"LightMode\"=\"ForwardAdd\" } Blend One One ZWrite Off " + add + " } Pass { Tags { \"LightMode\"=\"ShadowCaster\" } Program \"vp\" { SubProgram \"gles \" { "
                  "\"!!GLES3\n" +
           caster + "\" } SubProgram \"gles \" { Keywords { \"SHADOWS_CUBE\" } \"!!GLES3\n" + casterCube +
           "\" } } } } }";
}

class ShadowFrame : public CameraPixelTest
{
protected:
    void SetUp() override
    {
        CameraPixelTest::SetUp();
        if (!IsStarted())
            return;
        GetSettings().SetAmbientLight(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f));
        // Shadow maps come from the temporary pool, as in the player.
        CreateTemporaryRenderTexturePool();
        quality = static_cast<QualitySettings*>(
            Object::CreateByClassID(ClassID::QualitySettings, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(quality, nullptr);
        quality->Reset();
        QualitySetting& level = quality->m_QualitySettings[size_t(quality->m_CurrentQuality)];
        level.shadows = 1;
        level.shadowDistance = 40.0f;
        level.shadowResolution = 3;
        level.shadowProjection = 1;
        level.shadowCascades = 1;
        SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
    }
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        if (quality != nullptr)
            DestroySingleObject(quality);
        ReleaseTemporaryRenderTexturePool();
        CameraPixelTest::TearDown();
    }

    Light& MakeLight(int type, const Vector3f& position, const Quaternionf& rotation)
    {
        GameObject* gameObject = CreateGameObjectWithHideFlags("Light", false, 0, "Transform", "Light", nullptr);
        auto* light = static_cast<Light*>(gameObject->FindComponentExactClass(ClassID::Light));
        gameObject->GetTransform().SetLocalPosition(position);
        gameObject->GetTransform().SetLocalRotation(rotation);
        light->SetType(type);
        light->SetColor(ColorRGBAf(0.6f, 0.6f, 0.6f, 1.0f));
        light->SetIntensity(1.0f);
        light->SetRange(20.0f);
        light->SetSpotAngle(90.0f);
        light->SetShadowType(kLightShadowsHard);
        gameObject->Activate();
        light->RefreshTransform();
        return *light;
    }

    // The plane at y = 0 facing up and a cube of side 1 over it (bottom at 0.5), seen from above and in
    // front; returns the cube's renderer.
    TestMeshRenderer& MakeScene(Camera*& camera)
    {
        camera = &MakeCamera("Main", Vector3f(0, 6, -4), AboutX(56.3f), kBackground);
        Kavra::Material* material = MakeMaterial(MakeShader(ShadowDiffuseShaderText()), ColorRGBAf(1, 1, 1, 1));
        MakeMeshObject("Plane", MakeQuad(8.0f), material, Vector3f(0, 0, 0), AboutX(90.0f));
        return MakeMeshObject("Cube", MakeCube(1.0f), material, Vector3f(0, 1.0f, 0), Quaternionf::identity());
    }

    int Red(const Image& image, const Camera& camera, const Vector3f& world)
    {
        const Vector3f p = ScreenPoint(camera, world);
        return image.At(int(p.x), int(p.y))[0];
    }

    QualitySettings* quality = nullptr;
};

// Straight down: the plane under the cube gets the ambient only, the plane beside it ambient and light;
// the cube is the one caster drawn; without cast shadows there is no shadow.
TEST_F(ShadowFrame, ADirectionalLightShadowsThePlaneUnderTheCube)
{
    if (!IsStarted())
        GTEST_SKIP();
    if (!IsES3Device())
        GTEST_SKIP() << "the test shader's receiver is written for OpenGL ES 3.0";
    Camera* camera = nullptr;
    TestMeshRenderer& cube = MakeScene(camera);
    MakeLight(kLightDirectional, Vector3f(0, 10, 0), AboutX(90.0f));
    RenderFrame();
    const Image image = ReadBackBuffer();
    const int lit = Red(image, *camera, Vector3f(2.0f, 0, -0.3f));
    const int shadowed = Red(image, *camera, Vector3f(0, 0, -0.3f));
    EXPECT_NEAR(lit, 204, 4);
    EXPECT_LE(shadowed, int(0.6f * float(lit)));
    EXPECT_NEAR(shadowed, 51, 4);
    EXPECT_EQ(GetGfxDevice().GetFrameStats().mainThreadCounters.shadowCasterDraws, 2);

    cube.SetCastShadows(false);
    RenderFrame();
    const Image unshadowed = ReadBackBuffer();
    EXPECT_NEAR(Red(unshadowed, *camera, Vector3f(0, 0, -0.3f)), 204, 4);
    EXPECT_NEAR(Red(unshadowed, *camera, Vector3f(2.0f, 0, -0.3f)), 204, 4);
}

// A spot light straight down over the cube: its additive pass leaves the plane under the cube with the
// ambient only.
TEST_F(ShadowFrame, ASpotLightShadowsThePlaneUnderTheCube)
{
    if (!IsStarted())
        GTEST_SKIP();
    if (!IsES3Device())
        GTEST_SKIP() << "the test shader's receiver is written for OpenGL ES 3.0";
    Camera* camera = nullptr;
    TestMeshRenderer& cube = MakeScene(camera);
    MakeLight(kLightSpot, Vector3f(0, 6, 0), AboutX(90.0f));
    RenderFrame();
    const Image image = ReadBackBuffer();
    const int lit = Red(image, *camera, Vector3f(1.5f, 0, -0.3f));
    const int shadowed = Red(image, *camera, Vector3f(0, 0, -0.3f));
    EXPECT_GT(lit, 150);
    EXPECT_LE(shadowed, int(0.6f * float(lit)));
    EXPECT_NEAR(shadowed, 51, 4);
    EXPECT_EQ(GetGfxDevice().GetFrameStats().mainThreadCounters.shadowCasterDraws, 2);

    cube.SetCastShadows(false);
    RenderFrame();
    EXPECT_GT(Red(ReadBackBuffer(), *camera, Vector3f(0, 0, -0.3f)), 150);
}
// A point light around the cube: its additive pass compares each plane point's distance to the light with
// the distance the cube map holds in that direction; the plane in the cube's shadow keeps the ambient
// only. The lights stand so that the shadow falls through different faces of the map: straight down
// (-Y), sideways along -X and +X, and towards the camera along -Z.
TEST_F(ShadowFrame, APointLightShadowsThePlaneBehindTheCube)
{
    if (!IsStarted())
        GTEST_SKIP();
    if (!IsES3Device())
        GTEST_SKIP() << "the test shader's receiver is written for OpenGL ES 3.0";
    struct Case
    {
        Vector3f light;
        Vector3f shadowed;
        Vector3f lit;
    };
    // The shadow's centre is where the line from the light through the cube's centre (0, 1, 0) meets the
    // plane; the lit point lies as far from the cube on the light's side.
    const Case cases[] = {
        {Vector3f(0, 4, 0), Vector3f(0, 0, -0.3f), Vector3f(1.5f, 0, -0.3f)},
        {Vector3f(2.5f, 2.5f, 0), Vector3f(-1.6f, 0, 0), Vector3f(1.6f, 0, 0)},
        {Vector3f(0, 2.5f, 2.5f), Vector3f(0, 0, -1.6f), Vector3f(1.6f, 0, -1.6f)},
        {Vector3f(-2.5f, 2.5f, 0), Vector3f(1.6f, 0, 0), Vector3f(-1.6f, 0, 0)},
    };
    Camera* camera = nullptr;
    TestMeshRenderer& cube = MakeScene(camera);
    Light& light = MakeLight(kLightPoint, cases[0].light, Quaternionf::identity());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "light at " << c.light.x << ", " << c.light.y << ", " << c.light.z);
        cube.SetCastShadows(true);
        light.GetGameObject().GetTransform().SetLocalPosition(c.light);
        light.RefreshTransform();
        RenderFrame();
        const Image image = ReadBackBuffer();
        const int lit = Red(image, *camera, c.lit);
        const int shadowed = Red(image, *camera, c.shadowed);
        EXPECT_GT(lit, 100);
        EXPECT_LE(shadowed, int(0.6f * float(lit)));
        EXPECT_NEAR(shadowed, 51, 4);
        // The cube is drawn into each face that it reaches.
        EXPECT_GE(GetGfxDevice().GetFrameStats().mainThreadCounters.shadowCasterDraws, 2);

        cube.SetCastShadows(false);
        RenderFrame();
        EXPECT_GT(Red(ReadBackBuffer(), *camera, c.shadowed), 100);
    }
}
} // namespace
