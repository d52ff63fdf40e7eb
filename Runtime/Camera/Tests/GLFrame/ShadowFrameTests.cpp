// Real-time shadows through the forward loop, read back: a cube floating over a plane under a light, the
// plane's receiver pass sampling the light's shadow map ("Test/ShadowDiffuse": depth compare of a native
// shadow map on ES 3.0, a depth texture compared in the shader without native sampling, distances in a
// cube map for point lights, or the collected screen-space texture), the cube drawn into the map by its
// shadow-caster pass.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/Shadows/ShadowMaps.h"
#include "Runtime/Camera/Tests/Support/Pixels/CameraPixelTest.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceCapsGLES.h"
#include "Runtime/Graphics/Texture/TemporaryRenderTexturePool.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

using namespace pixeltest;

namespace
{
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
    // The depth-texture receivers (and the ES 2.0 ones): without shadow samplers the map is a depth texture compared in the shader;
    // with them (GL_EXT_shadow_samplers) a depth-compare sample.
    // kind 0: a depth texture compared in the shader; 1: a depth-compare sample; 2: the point light's
    // distance cube map.
    const auto es2Shadowed = [](std::string text, int kind) {
        static const char* const kDeclarations[3] = {
            "uniform highp mat4 _World2Shadow;\nuniform highp sampler2D _ShadowMapTexture;\n",
            "#extension GL_EXT_shadow_samplers : require\nuniform highp mat4 _World2Shadow;\nuniform lowp "
            "sampler2DShadow _ShadowMapTexture;\n",
            "uniform highp vec4 _LightPositionRange;\nuniform lowp samplerCube _ShadowMapTexture;\n"};
        static const char* const kSamples[3] = {
            "highp vec4 s = _World2Shadow * vec4(xlv_WORLD, 1.0); s.xyz /= s.w; lowp float lit = "
            "texture2D(_ShadowMapTexture, s.xy).r < s.z - 0.002 ? 0.0 : 1.0; ",
            "highp vec4 s = _World2Shadow * vec4(xlv_WORLD, 1.0); s.xyz /= s.w; lowp float lit = "
            "shadow2DEXT(_ShadowMapTexture, vec3(s.xy, s.z - 0.002)); ",
            "highp vec3 v = xlv_WORLD - _LightPositionRange.xyz; highp float stored = "
            "dot(textureCube(_ShadowMapTexture, v), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0)); "
            "lowp float lit = stored < length(v) * _LightPositionRange.w - 0.01 ? 0.0 : 1.0; "};
        const std::string fragment = "#ifdef FRAGMENT\n";
        text.replace(text.find(fragment), fragment.size(), fragment + kDeclarations[kind]);
        text.replace(text.find("void main() { mediump"), std::string("void main() { ").size(),
                     std::string("void main() { ") + kSamples[kind]);
        text.replace(text.find("_LightColor0.rgb * max"), std::string("_LightColor0.rgb * max").size(),
                     "_LightColor0.rgb * lit * max");
        return text;
    };
    // Screen-space shadows: the light's term scaled by the collected texture at the fragment's screen
    // position.
    const std::string screenVertex = "#ifdef VERTEX\n"
                                     "attribute vec4 _glesVertex;\n"
                                     "attribute vec3 _glesNormal;\n"
                                     "uniform highp mat4 glstate_matrix_mvp;\n"
                                     "uniform highp mat4 _Object2World;\n"
                                     "varying mediump vec3 xlv_NORMAL;\n"
                                     "varying highp vec4 xlv_SCREEN;\n"
                                     "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_NORMAL = "
                                     "(_Object2World * vec4(_glesNormal, 0.0)).xyz; xlv_SCREEN = gl_Position; }\n"
                                     "#endif\n";
    const std::string screen = screenVertex +
                               "#ifdef FRAGMENT\n"
                               "uniform lowp vec4 _Color;\n"
                               "uniform mediump vec4 _WorldSpaceLightPos0;\n"
                               "uniform lowp vec4 _LightColor0;\n"
                               "uniform mediump vec4 kavra_SHAr;\n"
                               "uniform lowp sampler2D _ShadowMapTexture;\n"
                               "varying mediump vec3 xlv_NORMAL;\n"
                               "varying highp vec4 xlv_SCREEN;\n"
                               "void main() { mediump vec4 n = vec4(normalize(xlv_NORMAL), 1.0); lowp float lit = "
                               "texture2D(_ShadowMapTexture, xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5).r; "
                               "gl_FragColor = vec4(_Color.rgb * (vec3(dot(kavra_SHAr, n)) + _LightColor0.rgb * lit * "
                               "max(0.0, dot(n.xyz, _WorldSpaceLightPos0.xyz))), 1.0); }\n"
                               "#endif\n";
    const std::string base3 = "SubProgram \"gles \" { Keywords { \"SHADOWS_DEPTH\" } \"!!GLES3\n" +
                              es2Shadowed(plain, 0) + "\" } SubProgram \"gles \" { \"!!GLES3\n" + plain +
                             "\" } SubProgram \"gles \" { Keywords { \"SHADOWS_DEPTH\" \"SHADOWS_NATIVE\" } \"!!GLES3\n" +
                             shadowed + "\" } SubProgram \"gles \" { Keywords { \"SHADOWS_SCREEN\" } \"!!GLES3\n" +
                             screen + "\" }";
    // The shadow collector: the cascade of the fragment chosen by its view depth between the split
    // distances, or with split spheres by the first sphere holding it; its depth compared in that
    // cascade's tile of the map. White where lit. Devices without native shadow maps (the ES 2.0
    // one) never collect here; the unkeyed sub-programs only keep the shader supported there.
    const std::string collectorHead =
        "#version 300 es\n"
        "#ifdef VERTEX\n"
        "in vec4 _glesVertex;\n"
        "uniform highp mat4 glstate_matrix_mvp;\n"
        "uniform highp mat4 _Object2World;\n"
        "out highp vec3 xlv_WORLD;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_WORLD = (_Object2World * "
        "_glesVertex).xyz; }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "precision highp float;\n"
        "uniform highp mat4 _World2Shadow;\n"
        "uniform highp mat4 _World2Shadow1;\n"
        "uniform highp mat4 _World2Shadow2;\n"
        "uniform highp mat4 _World2Shadow3;\n"
        "uniform highp mat4 kavra_MatrixV;\n"
        "uniform highp vec4 _LightSplitsNear;\n"
        "uniform highp vec4 _LightSplitsFar;\n"
        "uniform highp vec4 kavra_ShadowSplitSpheres0;\n"
        "uniform highp vec4 kavra_ShadowSplitSpheres1;\n"
        "uniform highp vec4 kavra_ShadowSplitSpheres2;\n"
        "uniform highp vec4 kavra_ShadowSplitSpheres3;\n"
        "uniform highp vec4 kavra_ShadowSplitSqRadii;\n"
        "uniform lowp sampler2DShadow _ShadowMapTexture;\n"
        "in highp vec3 xlv_WORLD;\n"
        "out lowp vec4 fragColor;\n";
    const std::string collectorTail =
        "void main() { vec4 p = vec4(xlv_WORLD, 1.0); vec4 w = Cascades(); vec4 s = (_World2Shadow * p) * w.x + "
        "(_World2Shadow1 * p) * w.y + (_World2Shadow2 * p) * w.z + (_World2Shadow3 * p) * w.w; lowp float lit = "
        "texture(_ShadowMapTexture, vec3(s.xy, s.z - 0.002)); fragColor = vec4(lit, lit, lit, 1.0); }\n"
        "#endif\n";
    const std::string byDepth = collectorHead +
                                "vec4 Cascades() { float z = -(kavra_MatrixV * vec4(xlv_WORLD, 1.0)).z; return "
                                "vec4(greaterThanEqual(vec4(z), _LightSplitsNear)) * vec4(lessThan(vec4(z), "
                                "_LightSplitsFar)); }\n" +
                                collectorTail;
    const std::string bySphere =
        collectorHead +
        "vec4 Cascades() { vec3 d0 = xlv_WORLD - kavra_ShadowSplitSpheres0.xyz; vec3 d1 = xlv_WORLD - "
        "kavra_ShadowSplitSpheres1.xyz; vec3 d2 = xlv_WORLD - kavra_ShadowSplitSpheres2.xyz; vec3 d3 = xlv_WORLD - "
        "kavra_ShadowSplitSpheres3.xyz; vec4 w = vec4(lessThan(vec4(dot(d0, d0), dot(d1, d1), dot(d2, d2), dot(d3, "
        "d3)), kavra_ShadowSplitSqRadii)); w.yzw = clamp(w.yzw - w.xyz, 0.0, 1.0); w.zw = clamp(w.zw - w.xx, 0.0, "
        "1.0); w.w = clamp(w.w - w.y, 0.0, 1.0); return w; }\n" +
        collectorTail;
    const std::string collector =
        "Pass { Tags { \"LightMode\"=\"ShadowCollector\" } Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n" +
        caster + "\" } SubProgram \"gles \" { \"!!GLES3\n" + caster + "\" } SubProgram \"gles \" { Keywords { "
        "\"SHADOWS_DEPTH\" \"SHADOWS_NATIVE\" } \"!!GLES3\n" +
        byDepth + "\" } SubProgram \"gles \" { Keywords { \"SHADOWS_DEPTH\" \"SHADOWS_NATIVE\" \"SHADOWS_SPLIT_SPHERES\" } "
                  "\"!!GLES3\n" +
        bySphere + "\" } } }";
    const std::string es2Base = " SubProgram \"gles \" { \"!!GLES\n" + plain +
                                "\" } SubProgram \"gles \" { Keywords { \"SHADOWS_DEPTH\" } \"!!GLES\n" +
                                es2Shadowed(plain, 0) +
                                "\" } SubProgram \"gles \" { Keywords { \"SHADOWS_DEPTH\" \"SHADOWS_NATIVE\" } \"!!GLES\n" +
                                es2Shadowed(plain, 1) + "\" }";
    const std::string es2Add = " SubProgram \"gles \" { \"!!GLES\n" + addPlain +
                               "\" } SubProgram \"gles \" { Keywords { \"SHADOWS_DEPTH\" } \"!!GLES\n" +
                               es2Shadowed(addPlain, 0) +
                               "\" } SubProgram \"gles \" { Keywords { \"SHADOWS_DEPTH\" \"SHADOWS_NATIVE\" } \"!!GLES\n" +
                               es2Shadowed(addPlain, 1) +
                               "\" } SubProgram \"gles \" { Keywords { \"SHADOWS_CUBE\" } \"!!GLES\n" +
                               es2Shadowed(addPlain, 2) + "\" }";
    const std::string add = "Program \"vp\" {" + es2Add + " SubProgram \"gles \" { Keywords { \"SHADOWS_DEPTH\" } \"!!GLES3\n" +
                            es2Shadowed(addPlain, 0) + "\" } SubProgram \"gles \" { \"!!GLES3\n" + addPlain +
                            "\" } SubProgram \"gles \" { Keywords { \"SHADOWS_DEPTH\" \"SHADOWS_NATIVE\" } \"!!GLES3\n" +
                            addShadowed + "\" } SubProgram \"gles \" { Keywords { \"SHADOWS_CUBE\" } \"!!GLES3\n" +
                            addCube + "\" } }";
    return "Shader \"Test/ShadowDiffuse\" { Properties { _Color (\"Albedo\", Color) = (1,1,1,1) } SubShader { Pass { "
           "Tags { \"LightMode\"=\"ForwardBase\" } " +
           std::string("Program \"vp\" {") + es2Base + " " + base3 + " } } Pass { Tags { \"LightMode\"=\"ForwardAdd\" } Blend One One ZWrite Off " + add + " } Pass { Tags { \"LightMode\"=\"ShadowCaster\" } Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n" + caster +
           "\" } SubProgram \"gles \" { Keywords { \"SHADOWS_CUBE\" } \"!!GLES\n" + casterCube +
           "\" } SubProgram \"gles \" { "
           "\"!!GLES3\n" +
           caster + "\" } SubProgram \"gles \" { Keywords { \"SHADOWS_CUBE\" } \"!!GLES3\n" + casterCube +
           "\" } } } " + collector + " } }";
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

    // A device that marks native spot shadows unusable gets a depth texture compared in the shader.
    GetShadowDeviceLimits().nativeSpotShadowsUnusable = true;
    RenderFrame();
    GetShadowDeviceLimits().nativeSpotShadowsUnusable = false;
    EXPECT_NEAR(Red(ReadBackBuffer(), *camera, Vector3f(0, 0, -0.3f)), 51, 4);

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

// The screen-space blur: the source at the fragment and at the eight offsets, averaged.
std::string ScreenBlurShaderText(const char* name)
{
    const std::string body = "#ifdef VERTEX\n"
                             "attribute vec4 _glesVertex;\n"
                             "attribute vec4 _glesMultiTexCoord0;\n"
                             "uniform highp mat4 glstate_matrix_mvp;\n"
                             "varying highp vec2 xlv_UV;\n"
                             "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_UV = "
                             "_glesMultiTexCoord0.xy; }\n"
                             "#endif\n"
                             "#ifdef FRAGMENT\n"
                             "uniform lowp sampler2D _MainTex;\n"
                             "uniform highp vec4 _BlurOffsets0;\n"
                             "uniform highp vec4 _BlurOffsets1;\n"
                             "uniform highp vec4 _BlurOffsets2;\n"
                             "uniform highp vec4 _BlurOffsets3;\n"
                             "uniform highp vec4 _BlurOffsets4;\n"
                             "uniform highp vec4 _BlurOffsets5;\n"
                             "uniform highp vec4 _BlurOffsets6;\n"
                             "uniform highp vec4 _BlurOffsets7;\n"
                             "varying highp vec2 xlv_UV;\n"
                             "void main() { lowp vec4 c = texture2D(_MainTex, xlv_UV) + texture2D(_MainTex, xlv_UV + "
                             "_BlurOffsets0.xy) + texture2D(_MainTex, xlv_UV + _BlurOffsets1.xy) + texture2D(_MainTex, "
                             "xlv_UV + _BlurOffsets2.xy) + texture2D(_MainTex, xlv_UV + _BlurOffsets3.xy) + "
                             "texture2D(_MainTex, xlv_UV + _BlurOffsets4.xy) + texture2D(_MainTex, xlv_UV + "
                             "_BlurOffsets5.xy) + texture2D(_MainTex, xlv_UV + _BlurOffsets6.xy) + texture2D(_MainTex, "
                             "xlv_UV + _BlurOffsets7.xy); gl_FragColor = vec4(c.rgb / 9.0, 1.0); }\n"
                             "#endif\n";
    return std::string("Shader \"") + name +
           "\" { SubShader { Pass { ZWrite Off ZTest Always Cull Off Program \"vp\" { SubProgram \"gles \" { "
           "\"!!GLES3\n" +
           body + "\" } } } } }";
}

// The device collects shadows in screen space (Mesa's does not: the capabilities hook turns it on), so
// directional lights take the quality level's cascades and soft shadows are blurred on screen.
void CollectShadowsInScreenSpace(GfxDeviceCaps& caps)
{
    caps.hasScreenSpaceShadowPass = true;
}

class ScreenSpaceShadowFrame : public ShadowFrame
{
protected:
    void SetUp() override
    {
        SetGfxDeviceCapsOverrideForTests(&CollectShadowsInScreenSpace);
        ShadowFrame::SetUp();
        if (!IsStarted())
            return;
        ASSERT_TRUE(GetGraphicsCaps().hasScreenSpaceShadowPass);
        mapper = static_cast<ScriptMapper*>(CreateManagerFromCode(ClassID::ScriptMapper));
        ASSERT_NE(mapper, nullptr);
        SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
    }

    // The blur shader under name, found by the engine through the script mapper.
    void AddBlurShader(const char* name)
    {
        Shader* shader = MakeShader(ScreenBlurShaderText(name));
        ASSERT_NE(shader, nullptr);
        mapper->AddShader(shader->GetInstanceID(), shader->GetName());
    }

    QualitySetting& Level() { return quality->m_QualitySettings[size_t(quality->m_CurrentQuality)]; }

    // The red values of the row of pixels through world z on the plane, x from -2 to 2.
    std::vector<int> Row(const Image& image, const Camera& camera, float z)
    {
        const Vector3f left = ScreenPoint(camera, Vector3f(-2.0f, 0, z));
        const Vector3f right = ScreenPoint(camera, Vector3f(2.0f, 0, z));
        std::vector<int> row;
        for (int x = int(left.x) + 1; x < int(right.x); ++x)
            row.push_back(image.At(x, int(left.y))[0]);
        return row;
    }

    ScriptMapper* mapper = nullptr;
};

// Cascades through the screen-space collection: the cube stands beyond the first split, so its shadow
// comes from a later cascade's tile (picked by view depth for the close fit, by split sphere for the
// stable fit); the plane keeps its light beside the shadow.
TEST_F(ScreenSpaceShadowFrame, CascadedShadowsDarkenThePlaneUnderTheCube)
{
    if (!IsStarted())
        GTEST_SKIP();
    if (!IsES3Device())
        GTEST_SKIP() << "the test shader's collector is written for OpenGL ES 3.0";
    struct Case
    {
        int cascades;
        int projection;
    };
    const Case cases[] = {{2, 0}, {4, 1}, {2, 1}, {4, 0}};
    Camera* camera = nullptr;
    TestMeshRenderer& cube = MakeScene(camera);
    MakeLight(kLightDirectional, Vector3f(0, 10, 0), AboutX(90.0f));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.cascades << " cascades, projection " << c.projection);
        Level().shadowCascades = c.cascades;
        Level().shadowProjection = c.projection;
        Level().shadowDistance = 12.0f;
        cube.SetCastShadows(true);
        const int created = GetTemporaryRenderTexturePool()->GetCreatedCount();
        RenderFrame();
        const Image image = ReadBackBuffer();
        const int lit = Red(image, *camera, Vector3f(2.0f, 0, -0.3f));
        const int shadowed = Red(image, *camera, Vector3f(0, 0, -0.3f));
        EXPECT_NEAR(lit, 204, 4);
        EXPECT_LE(shadowed, int(0.6f * float(lit)));
        EXPECT_NEAR(shadowed, 51, 4);
        // Beyond the cube, away from the camera, and in front of it the plane is lit.
        EXPECT_NEAR(Red(image, *camera, Vector3f(0, 0, 1.5f)), 204, 4);
        EXPECT_NEAR(Red(image, *camera, Vector3f(0, 0, -2.0f)), 204, 4);
        EXPECT_GE(GetGfxDevice().GetFrameStats().mainThreadCounters.shadowCasterDraws, 2);
        // The first frame makes the map and the screen-space texture; later ones reuse them.
        if (&c == &cases[0])
        {
            EXPECT_EQ(GetTemporaryRenderTexturePool()->GetCreatedCount(), created + 2);
        }

        cube.SetCastShadows(false);
        RenderFrame();
        EXPECT_NEAR(Red(ReadBackBuffer(), *camera, Vector3f(0, 0, -0.3f)), 204, 4);
    }
}

// A camera drawing into a texture with its own depth buffer: the collection draws against that depth
// buffer instead of one of its own, and the texture shows the shadow as the back buffer would.
TEST_F(ScreenSpaceShadowFrame, ACameraDrawingIntoATextureCollectsAgainstItsDepthBuffer)
{
    if (!IsStarted())
        GTEST_SKIP();
    if (!IsES3Device())
        GTEST_SKIP() << "the test shader's collector is written for OpenGL ES 3.0";
    Camera* camera = nullptr;
    MakeScene(camera);
    MakeLight(kLightDirectional, Vector3f(0, 10, 0), AboutX(90.0f));
    RenderTexture& target = MakeRenderTexture(EglTestContext::kWidth);
    camera->SetTargetTexture(&target);
    RenderFrame();
    const Image image = ReadRenderTexture(target);
    const int lit = Red(image, *camera, Vector3f(2.0f, 0, -0.3f));
    EXPECT_NEAR(lit, 204, 4);
    EXPECT_NEAR(Red(image, *camera, Vector3f(0, 0, -0.3f)), 51, 4);
    EXPECT_NEAR(Red(image, *camera, Vector3f(0, 0, -2.0f)), 204, 4);
    camera->SetTargetTexture(nullptr);
}

// Soft shadows through the screen-space blur (either blur shader). The light falls at 45 degrees towards
// the camera, so that the cube's shadow lies in front of it on the plane, about 8 by 10 pixels: the
// shadow's edges spread into a gradient several pixels wide where hard shadows step within a pixel or
// two; the middle of the shadow and the plane far from it keep their values.
TEST_F(ScreenSpaceShadowFrame, SoftShadowsBlurTheShadowsEdges)
{
    if (!IsStarted())
        GTEST_SKIP();
    if (!IsES3Device())
        GTEST_SKIP() << "the test shader's collector is written for OpenGL ES 3.0";
    const char* const blurShaders[] = {"Hidden/Shadow-ScreenBlur", "Hidden/Shadow-ScreenBlurRotated"};
    Level().shadows = 2;
    Camera* camera = nullptr;
    MakeScene(camera);
    Light& light = MakeLight(kLightDirectional, Vector3f(0, 10, 0), AboutX(135.0f));
    const Vector3f middle(0, 0, -1.25f);
    const Vector3f far(2.0f, 0, -1.25f);
    const auto penumbra = [](const std::vector<int>& row) {
        int count = 0;
        for (const int value : row)
            count += value > 70 && value < 140 ? 1 : 0;
        return count;
    };
    RenderFrame();
    Image image = ReadBackBuffer();
    const int lit = Red(image, *camera, far);
    EXPECT_NEAR(lit, 159, 4);
    EXPECT_NEAR(Red(image, *camera, middle), 51, 4);
    const std::vector<int> hard = Row(image, *camera, middle.z);
    EXPECT_LE(penumbra(hard), 4);
    // Soft shadows without a blur shader stay hard.
    light.SetShadowType(kLightShadowsSoft);
    RenderFrame();
    EXPECT_EQ(Row(ReadBackBuffer(), *camera, middle.z), hard);
    for (const char* name : blurShaders)
    {
        SCOPED_TRACE(name);
        AddBlurShader(name);
        RenderFrame();
        image = ReadBackBuffer();
        const std::vector<int> soft = Row(image, *camera, middle.z);
        EXPECT_GE(penumbra(soft), penumbra(hard) + 4);
        EXPECT_LE(Red(image, *camera, middle), int(0.6f * float(lit)));
        EXPECT_NEAR(Red(image, *camera, far), lit, 4);
    }
}

// Without native shadow-map sampling (Mesa's ES 2.0 device; the ES 3.0 one through the capabilities hook)
// directional and spot maps are depth textures that the receivers compare themselves.
void NoNativeShadowMaps(GfxDeviceCaps& caps)
{
    caps.hasNativeShadowMap = false;
}

class DepthTextureShadowFrame : public ShadowFrame
{
protected:
    void SetUp() override
    {
        SetGfxDeviceCapsOverrideForTests(&NoNativeShadowMaps);
        ShadowFrame::SetUp();
    }
};

TEST_F(DepthTextureShadowFrame, DirectionalAndSpotLightsShadowThePlaneUnderTheCube)
{
    if (!IsStarted())
        GTEST_SKIP();
    ASSERT_FALSE(GetGraphicsCaps().hasNativeShadowMap);
    struct Case
    {
        int type;
        Vector3f position;
        Vector3f lit;
    };
    const Case cases[] = {{kLightDirectional, Vector3f(0, 10, 0), Vector3f(2.0f, 0, -0.3f)},
                          {kLightSpot, Vector3f(0, 6, 0), Vector3f(1.5f, 0, -0.3f)}};
    Camera* camera = nullptr;
    MakeScene(camera);
    Light& light = MakeLight(cases[0].type, cases[0].position, AboutX(90.0f));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "light type " << c.type);
        light.SetType(c.type);
        light.GetGameObject().GetTransform().SetLocalPosition(c.position);
        light.RefreshTransform();
        RenderFrame();
        const Image image = ReadBackBuffer();
        const int lit = Red(image, *camera, c.lit);
        EXPECT_GT(lit, 150);
        EXPECT_NEAR(Red(image, *camera, Vector3f(0, 0, -0.3f)), 51, 4);
        EXPECT_EQ(GetGfxDevice().GetFrameStats().mainThreadCounters.shadowCasterDraws, 2);
    }
}
} // namespace
