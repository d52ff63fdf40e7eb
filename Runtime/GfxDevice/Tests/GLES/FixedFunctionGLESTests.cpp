// The fixed-function path of the OpenGL ES devices: the state key built from the device state, the
// orderings of the three caches, the generated GLSL ES texts (golden texts written out by hand), every
// text of a table of keys compiling and linking on the context, the program cache, and pixels drawn with
// the generated programs through raw GL.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Utilities/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES/FixedFunctionGLSL.h"
#include "Runtime/GfxDevice/OpenGLES/FixedFunctionProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/FixedFunctionStateGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/TexEnvServices.h"
#include "Runtime/GfxDevice/Tests/Support/GLTestFixture.h"

namespace
{
// Packed combiner words (bits 16-23 argument A, 0-7 argument B, 8-15 operation, 24-31 scale).
constexpr uint32_t Word(int op, int sourceA, int operandA, int sourceB, int operandB, int scale = 1)
{
    return uint32_t(scale) << 24 | uint32_t(operandA) << 18 | uint32_t(sourceA) << 16 | uint32_t(op) << 8 |
           uint32_t(operandB) << 2 | uint32_t(sourceB);
}
// Three-argument form: function 0 lerp, 1 multiply-add, 2 unsupported, 3 multiply-subtract; the third
// argument's operand is ((bits 11-12) + 1).
constexpr uint32_t Word3(int function, int sourceA, int operandA, int sourceB, int operandB, int sourceZ,
                         int operandZBits = 0, int scale = 1)
{
    return uint32_t(scale) << 24 | uint32_t(operandA) << 18 | uint32_t(sourceA) << 16 | 0x8000u |
           uint32_t(function) << 13 | uint32_t(operandZBits) << 11 | uint32_t(sourceZ) << 8 |
           uint32_t(operandB) << 2 | uint32_t(sourceB);
}
constexpr uint32_t kModulateTexturePrev = Word(1, 1, 0, 0, 0);
constexpr uint32_t kReplacePrev = Word(0, 0, 0, 0, 0);

// A device state with nothing set: no lighting, colour material off, no units.
std::unique_ptr<DeviceStateGLES> CleanState()
{
    auto state = std::make_unique<DeviceStateGLES>();
    state->colorMaterial = 0;
    state->lighting = false;
    state->lightCount = 0;
    state->unitsInUse = 0;
    return state;
}

void SetUnit(DeviceStateGLES& state, int unit, int dimension, int texGen, uint32_t color, uint32_t alpha,
             bool identity = true, bool projected = false)
{
    TextureUnitStateGLES& u = state.units[unit];
    u.dimension = dimension;
    u.texGen = texGen;
    u.colorCombiner = int32_t(color);
    u.alphaCombiner = int32_t(alpha);
    u.identityMatrix = identity;
    u.projected = projected;
    state.unitsInUse = std::max(state.unitsInUse, unit + 1);
}

FixedFunctionStateKey Build(const DeviceStateGLES& state, int fog = -1)
{
    FixedFunctionStateKey key;
    BuildFixedFunctionStateKeyGLES(state, fog, key);
    return key;
}

class FixedFunctionGLES : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        FillCaps();
        GetGraphicsCaps().hasBinaryShaderCache = false;
        GetGraphicsCaps().useUniformBuffers = false;
        GetGraphicsCaps().hasAlphaTestQCOM = false;
    }
    void TearDown() override
    {
        MakeCurrentDeviceStateGLES(nullptr);
        GLTest::TearDown();
    }
};

// ---------------------------------------------------------------------------------------------------------
// Key

TEST_F(FixedFunctionGLES, TheKeyIsFilledThenTakesTheDeviceState)
{
    auto state = CleanState();
    FixedFunctionStateKey key = Build(*state);
    // The fill stays in everything the state does not set.
    for (int unit = 0; unit < 8; ++unit)
    {
        EXPECT_EQ(key.colorCombiners[unit], 0xFFFFFFFFu);
        EXPECT_EQ(key.alphaCombiners[unit], 0xFFFFFFFFu);
        EXPECT_EQ(key.texGen[unit], 0);
    }
    EXPECT_EQ(key.lightTypes, 0xFFFFFFFFu);
    EXPECT_EQ(key.spare, 0xFF);
    EXPECT_EQ(key.textureMatrixBits, 0u);
    EXPECT_EQ(key.cubeMask, 0);
    EXPECT_EQ(key.unitCount, 0);
    EXPECT_EQ(key.lightCount, 0);
    EXPECT_EQ(key.flags, 0);
    EXPECT_EQ(key.fogMode, 0);   // -1: no fog
    EXPECT_EQ(key.alphaTest, 0); // 255: never set

    // Lighting with no light: every light counts as directional.
    state->lighting = true;
    key = Build(*state, 3);
    EXPECT_EQ(key.flags, kFFFlagLighting | kFFFlagAllLightsDirectional);
    EXPECT_EQ(key.lightCount, 0);
    EXPECT_EQ(key.lightTypes, 0xFFFFFFFFu);
    EXPECT_EQ(key.fogMode, 3);

    // A spot light among directional ones; specular; the two colour-material modes.
    state->lightCount = 2;
    state->lightTypes[0] = 1;
    state->lightTypes[1] = 0;
    state->separateSpecular = true;
    state->colorMaterial = 1;
    key = Build(*state);
    EXPECT_EQ(key.lightCount, 2);
    EXPECT_EQ(key.lightTypes, 0xFFFFFF01u);
    EXPECT_EQ(key.flags, kFFFlagLighting | kFFFlagSpecular | kFFFlagColorMaterialEmission);
    state->colorMaterial = 2;
    EXPECT_EQ(Build(*state).flags, kFFFlagLighting | kFFFlagSpecular | kFFFlagColorMaterialAmbientDiffuse);

    // Eight directional lights are all kept in the key.
    state->lightCount = 8;
    for (int& type : state->lightTypes)
        type = 1;
    state->separateSpecular = false;
    state->colorMaterial = 0;
    key = Build(*state);
    EXPECT_EQ(key.lightCount, 8);
    EXPECT_EQ(key.lightTypes, 0x11111111u);
    EXPECT_EQ(key.flags, kFFFlagLighting | kFFFlagAllLightsDirectional);

    // Lighting off clears what lighting set; vertex colours missing and points.
    state->lighting = false;
    state->meshHasVertexColors = false;
    state->primitiveType = 5;
    key = Build(*state);
    EXPECT_EQ(key.flags, kFFFlagNoVertexColor | kFFFlagPoints);
    EXPECT_EQ(key.lightCount, 0);
    EXPECT_EQ(key.lightTypes, 0xFFFFFFFFu);
}

TEST_F(FixedFunctionGLES, AnUnsupportedColorMaterialModeIsLoggedEveryTimeAndLeftOut)
{
    auto state = CleanState();
    state->lighting = true;
    state->colorMaterial = 7;
    ScopedLogCapture log;
    const FixedFunctionStateKey key = Build(*state);
    Build(*state);
    EXPECT_EQ(key.flags, kFFFlagLighting | kFFFlagAllLightsDirectional);
    ASSERT_EQ(log.Count(), 2u) << log.All();
    EXPECT_NE(log.Texts()[0].find("Unsupported color material mode"), std::string::npos);
}

TEST_F(FixedFunctionGLES, UnitsGiveCubeTexgenAndMatrixBits)
{
    struct Case
    {
        int dimension, texGen;
        bool identity, projected;
        uint8_t cube;
        uint32_t bits; // the unit's two matrix bits
    };
    const Case cases[] = {
        {2, 0, true, false, 0, 0},  // identity, no texgen: nothing
        {2, 2, true, false, 0, 1},  // texgen alone applies the matrix
        {2, 0, false, false, 0, 1}, // a real matrix
        {2, 0, false, true, 0, 3},  // projective
        {4, 0, true, false, 1, 0},  // cube
        {2, -1, true, false, 0, 0}, // never set: no texgen
        {2, 9, true, false, 0, 1},  // out of range, but above 0
    };
    for (const Case& c : cases)
    {
        auto state = CleanState();
        SetUnit(*state, 0, 2, 0, kModulateTexturePrev, kReplacePrev);
        SetUnit(*state, 1, c.dimension, c.texGen, 0x12345678u, 0x9ABCDEF0u, c.identity, c.projected);
        const FixedFunctionStateKey key = Build(*state);
        EXPECT_EQ(key.unitCount, 2);
        EXPECT_EQ(key.cubeMask, uint8_t(c.cube << 1));
        EXPECT_EQ(key.textureMatrixBits, c.bits << 2) << c.texGen;
        EXPECT_EQ(key.texGen[1], c.texGen);
        EXPECT_EQ(key.colorCombiners[0], kModulateTexturePrev);
        EXPECT_EQ(key.alphaCombiners[0], kReplacePrev);
        EXPECT_EQ(key.colorCombiners[1], 0x12345678u);
        EXPECT_EQ(key.alphaCombiners[1], 0x9ABCDEF0u);
        EXPECT_EQ(key.colorCombiners[2], 0xFFFFFFFFu);
    }

    // Nine units in use: the key holds eight.
    auto state = CleanState();
    for (int unit = 0; unit < 9; ++unit)
        SetUnit(*state, unit, 2, 0, kModulateTexturePrev, kModulateTexturePrev);
    EXPECT_EQ(Build(*state).unitCount, 8);
}

TEST_F(FixedFunctionGLES, TrivialAlphaTestsAndTheVendorTestBecomeNone)
{
    auto state = CleanState();
    const struct
    {
        uint8_t function;
        int8_t expected;
    } cases[] = {{255, 0}, {0, 0}, {8, 0}, {1, 1}, {2, 2}, {5, 5}, {7, 7}};
    for (const auto& c : cases)
    {
        state->alphaFunc = c.function;
        EXPECT_EQ(Build(*state).alphaTest, c.expected) << int(c.function);
    }
    GetGraphicsCaps().hasAlphaTestQCOM = true;
    state->alphaFunc = 5;
    EXPECT_EQ(Build(*state).alphaTest, 0);
}

TEST_F(FixedFunctionGLES, EachOrderingComparesWhatItsTextDependsOn)
{
    auto state = CleanState();
    state->lighting = true;
    state->lightCount = 1;
    state->alphaFunc = 5;
    SetUnit(*state, 0, 2, 0, kModulateTexturePrev, kModulateTexturePrev);
    const FixedFunctionStateKey base = Build(*state);
    const FixedFunctionVertexKeyLess vertexLess;
    const FixedFunctionFragmentKeyLess fragmentLess;
    const FixedFunctionProgramKeyLess programLess;
    auto same = [](auto less, const FixedFunctionStateKey& a, const FixedFunctionStateKey& b) {
        return !less(a, b) && !less(b, a);
    };

    // Light types: a new vertex shader and program, the same fragment shader.
    FixedFunctionStateKey key = base;
    key.lightTypes = (key.lightTypes & ~15u) | 2u;
    EXPECT_FALSE(same(vertexLess, base, key));
    EXPECT_TRUE(same(fragmentLess, base, key));
    EXPECT_FALSE(same(programLess, base, key));
    EXPECT_TRUE(vertexLess(base, key) && programLess(base, key));

    // Alpha test: fragment and program only.
    key = base;
    key.alphaTest = 2;
    EXPECT_TRUE(same(vertexLess, base, key));
    EXPECT_FALSE(same(fragmentLess, base, key));
    EXPECT_FALSE(same(programLess, base, key));

    // Flags: vertex and program only.
    key = base;
    key.flags |= kFFFlagSpecular;
    EXPECT_FALSE(same(vertexLess, base, key));
    EXPECT_TRUE(same(fragmentLess, base, key));
    EXPECT_FALSE(same(programLess, base, key));

    // Entries beyond the unit count are never looked at.
    key = base;
    key.colorCombiners[3] = 7;
    key.texGen[5] = 3;
    EXPECT_TRUE(same(vertexLess, base, key));
    EXPECT_TRUE(same(fragmentLess, base, key));
    EXPECT_TRUE(same(programLess, base, key));

    // Texgen compares signed, the combiner words unsigned.
    key = base;
    key.texGen[0] = -1;
    EXPECT_TRUE(vertexLess(key, base) && fragmentLess(key, base) && programLess(key, base));
    key = base;
    key.colorCombiners[0] = 0xFFFFFFFFu;
    EXPECT_TRUE(vertexLess(base, key) && fragmentLess(base, key) && programLess(base, key));
    key = base;
    key.alphaCombiners[0] = 0;
    EXPECT_TRUE(vertexLess(key, base) && fragmentLess(key, base) && programLess(key, base));

    // Fog mode signed before the flags.
    key = base;
    key.fogMode = -1;
    key.flags = 0xFFFF;
    EXPECT_TRUE(vertexLess(key, base) && programLess(key, base));
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Golden texts

namespace
{
const char* const kLightingDeclarations = "struct LightModelParameters {\n"
                                          "    vec4 ambient;\n"
                                          "};\n"
                                          "struct MaterialParameters {\n"
                                          "    vec4 emission;\n"
                                          "    vec4 ambient;\n"
                                          "    vec4 diffuse;\n"
                                          "    vec4 specular;\n"
                                          "    float shininess;\n"
                                          "};\n"
                                          "uniform LightModelParameters _glesLightModel;\n"
                                          "uniform MaterialParameters _glesFrontMaterial;\n"
                                          "struct LightSourceParameters {\n"
                                          "    vec4 diffuse;\n"
                                          "    vec4 position;\n"
                                          "    vec3 spotDirection;\n"
                                          "    vec4 atten;\n"
                                          "};\n"
                                          "uniform vec4 glstate_lightmodel_ambient;\n"
                                          "uniform vec4 kavra_LightColor0;\n"
                                          "uniform vec4 kavra_LightPosition0;\n"
                                          "uniform vec4 kavra_SpotDirection0;\n"
                                          "uniform vec4 kavra_LightAtten0;\n"
                                          "uniform vec4 kavra_LightColor1;\n"
                                          "uniform vec4 kavra_LightPosition1;\n"
                                          "uniform vec4 kavra_SpotDirection1;\n"
                                          "uniform vec4 kavra_LightAtten1;\n"
                                          "uniform vec4 kavra_LightColor2;\n"
                                          "uniform vec4 kavra_LightPosition2;\n"
                                          "uniform vec4 kavra_SpotDirection2;\n"
                                          "uniform vec4 kavra_LightAtten2;\n"
                                          "uniform vec4 kavra_LightColor3;\n"
                                          "uniform vec4 kavra_LightPosition3;\n"
                                          "uniform vec4 kavra_SpotDirection3;\n"
                                          "uniform vec4 kavra_LightAtten3;\n"
                                          "uniform mat3 _glesNormalMatrix;\n"
                                          "\n"
                                          "vec3 direction(vec4 from, vec4 to)\n"
                                          "{\n"
                                          "    return (to.xyz * from.w - from.xyz * to.w);\n"
                                          "}\n"
                                          "\n"
                                          "vec3 computeLighting(LightSourceParameters light, vec3 dirToLight, vec3 "
                                          "eyeNormal, vec4 vertexColor)\n"
                                          "{\n"
                                          "    float NdotL = max(dot(eyeNormal, dirToLight), 0.0);\n"
                                          "    vec3 color = NdotL * _glesFrontMaterial.diffuse.rgb * "
                                          "light.diffuse.rgb;\n"
                                          "    return color;\n"
                                          "}\n"
                                          "\n"
                                          "vec3 computeDirLight(LightSourceParameters light, vec3 eyeNormal, vec4 "
                                          "vertexColor)\n"
                                          "{\n"
                                          "    vec3 dirToLight = light.position.xyz;\n"
                                          "    return clamp(computeLighting(light, dirToLight, eyeNormal, "
                                          "vertexColor), 0.0, 1.0);\n"
                                          "}\n"
                                          "\n"
                                          "vec3 computePointLight(LightSourceParameters light, vec4 eyePosition, "
                                          "vec3 eyeNormal, vec4 vertexColor)\n"
                                          "{\n"
                                          "    vec3 dirToLight = direction(eyePosition, light.position);\n"
                                          "    float distSqr = dot(dirToLight, dirToLight);\n"
                                          "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n"
                                          "    dirToLight *= inversesqrt(distSqr);\n"
                                          "    return clamp(att * computeLighting(light, dirToLight, eyeNormal, "
                                          "vertexColor), 0.0, 1.0);\n"
                                          "}\n"
                                          "\n"
                                          "vec3 computeSpotLight(LightSourceParameters light, vec4 eyePosition, vec3 "
                                          "eyeNormal, vec4 vertexColor)\n"
                                          "{\n"
                                          "    vec3 dirToLight = direction(eyePosition, light.position);\n"
                                          "    float distSqr = dot(dirToLight, dirToLight);\n"
                                          "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n"
                                          "    dirToLight *= inversesqrt(distSqr);\n"
                                          "    float rho = max(dot(dirToLight, light.spotDirection), 0.0);\n"
                                          "    float spotAtt = (rho - light.atten.x) * light.atten.y;\n"
                                          "    spotAtt = clamp(spotAtt, 0.0, 1.0);\n"
                                          "    return clamp(att * spotAtt * computeLighting(light, dirToLight, "
                                          "eyeNormal, vertexColor), 0.0, 1.0);\n"
                                          "}\n";

// Line by line, so that a difference names its line.
void ExpectSameText(const std::string& actual, const std::string& expected, const char* what)
{
    std::vector<std::string> a, e;
    auto split = [](const std::string& text, std::vector<std::string>& lines) {
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        lines.push_back(text.substr(start));
    };
    split(actual, a);
    split(expected, e);
    for (size_t i = 0; i < std::min(a.size(), e.size()); ++i)
        if (a[i] != e[i])
        {
            ADD_FAILURE() << what << " line " << i + 1 << ":\n  actual:   [" << a[i] << "]\n  expected: [" << e[i]
                          << "]";
            return;
        }
    EXPECT_EQ(a.size(), e.size()) << what;
    EXPECT_EQ(actual, expected) << what;
}
} // namespace

TEST_F(FixedFunctionGLES, GoldenTextsOfTheEmptyKeyInBothSyntaxes)
{
    auto state = CleanState();
    const FixedFunctionStateKey key = Build(*state);
    ExpectSameText(GenerateFixedFunctionVertexGLSL(key, 200),
                   "    uniform highp mat4 glstate_matrix_mvp;\n"
                   "attribute highp vec4 _glesVertex;\n"
                   "attribute mediump vec3 _glesNormal;\n"
                   "attribute lowp vec4 _glesColor;\n"
                   "varying lowp vec4 v_color;\n"
                   "\n"
                   "void main()\n"
                   "{\n"
                   "    gl_Position = glstate_matrix_mvp * _glesVertex;\n"
                   "    vec4 vertexColor = _glesColor;\n"
                   "    v_color = vertexColor;\n"
                   "}\n",
                   "empty vertex 200");
    ExpectSameText(GenerateFixedFunctionFragmentGLSL(key, 200),
                   "varying lowp vec4 v_color;\n"
                   "\n"
                   "void main()\n"
                   "{\n"
                   "    lowp vec4 color = v_color;\n"
                   "    gl_FragColor = color;\n"
                   "}\n",
                   "empty fragment 200");

    // ES 3.0 with uniform buffers: the matrix is a member of the transform block.
    GetGraphicsCaps().useUniformBuffers = true;
    ExpectSameText(GenerateFixedFunctionVertexGLSL(key, 300),
                   "#version 300 es\n"
                   "uniform _ffTransform {\n"
                   "     highp mat4 glstate_matrix_mvp;\n"
                   "};\n"
                   "in highp vec4 _glesVertex;\n"
                   "in mediump vec3 _glesNormal;\n"
                   "in lowp vec4 _glesColor;\n"
                   "out lowp vec4 v_color;\n"
                   "\n"
                   "void main()\n"
                   "{\n"
                   "    gl_Position = glstate_matrix_mvp * _glesVertex;\n"
                   "    vec4 vertexColor = _glesColor;\n"
                   "    v_color = vertexColor;\n"
                   "}\n",
                   "empty vertex 300 blocks");
    ExpectSameText(GenerateFixedFunctionFragmentGLSL(key, 300),
                   "#version 300 es\n"
                   "in lowp vec4 v_color;\n"
                   "out lowp vec4 _glesFragColor;\n"
                   "\n"
                   "void main()\n"
                   "{\n"
                   "    lowp vec4 color = v_color;\n"
                   "    _glesFragColor = color;\n"
                   "}\n",
                   "empty fragment 300 blocks");
}

TEST_F(FixedFunctionGLES, GoldenTextsOfALitKeyWithACubeUnitAndLinearFog)
{
    auto state = CleanState();
    state->lighting = true;
    state->lightCount = 1;
    state->lightTypes[0] = 2; // point: the eye position is needed
    SetUnit(*state, 0, 4, 0, kModulateTexturePrev, kModulateTexturePrev);
    const FixedFunctionStateKey key = Build(*state, 1);
    ASSERT_EQ(key.textureMatrixBits, 0u);

    // The cube unit's matrix is declared although its matrix bit is clear: the coordinate reads it.
    ExpectSameText(GenerateFixedFunctionVertexGLSL(key, 200),
                   std::string("    uniform highp mat4 glstate_matrix_mvp;\n"
                               "    uniform highp mat4 glstate_matrix_modelview0;\n"
                               "attribute highp vec4 _glesVertex;\n"
                               "attribute mediump vec3 _glesNormal;\n"
                               "attribute lowp vec4 _glesColor;\n"
                               "varying lowp vec4 v_color;\n"
                               "uniform highp vec4 _glesFogParams;\n"
                               "uniform lowp vec4 _glesFogColor;\n"
                               "varying lowp vec4 _glesFogColorPreMul;\n"
                               "varying lowp vec4 _glesFogVar;\n"
                               "attribute mediump vec4 _glesMultiTexCoord0;\n"
                               "varying highp vec3 v_texCoord0;\n"
                               "uniform highp mat4 glstate_matrix_texture0;\n") +
                       kLightingDeclarations +
                       "\n"
                       "void main()\n"
                       "{\n"
                       "    gl_Position = glstate_matrix_mvp * _glesVertex;\n"
                       "    vec4 vertexColor = _glesColor;\n"
                       "    highp vec4 eyePosition  = glstate_matrix_modelview0 * _glesVertex;\n"
                       "    v_texCoord0 = vec3(glstate_matrix_texture0 * _glesMultiTexCoord0);\n"
                       "    _glesFogVar = vec4(clamp (_glesFogParams.z * gl_Position.z + _glesFogParams.w, 0.0, "
                       "1.0)); _glesFogVar.a = 1.0;\n"
                       "    _glesFogColorPreMul = _glesFogColor * (vec4(1.0)-_glesFogVar);\n"
                       "    vec3 color        = _glesFrontMaterial.emission.rgb + _glesFrontMaterial.ambient.rgb * "
                       "_glesLightModel.ambient.rgb;\n"
                       "    vec3 eyeNormal    = normalize(_glesNormalMatrix * _glesNormal);\n"
                       "    LightSourceParameters light0;\n"
                       "    light0.diffuse = kavra_LightColor0;\n"
                       "    light0.position = kavra_LightPosition0;\n"
                       "    light0.spotDirection = kavra_SpotDirection0.xyz;\n"
                       "    light0.atten = kavra_LightAtten0;\n"
                       "    color += computePointLight(light0, eyePosition, eyeNormal, vertexColor);\n"
                       "    float alpha = _glesFrontMaterial.diffuse.a;\n"
                       "    v_color = vec4(color, alpha);\n"
                       "}\n",
                   "lit cube fog vertex");
    ExpectSameText(GenerateFixedFunctionFragmentGLSL(key, 200),
                   "varying lowp vec4 v_color;\n"
                   "varying lowp vec4 _glesFogColorPreMul;\n"
                   "varying lowp vec4 _glesFogVar;\n"
                   "varying highp vec3 v_texCoord0;\n"
                   "uniform samplerCube u_sampler0;\n"
                   "uniform lowp vec4 _glesTextureEnvColor0;\n"
                   "\n"
                   "void main()\n"
                   "{\n"
                   "    lowp vec4 color = v_color;\n"
                   "    {\n"
                   "        /* Combiner 0 */\n"
                   "        lowp vec4 texture = textureCube(u_sampler0, v_texCoord0);\n"
                   "        lowp vec4 prev = v_color;\n"
                   "        color = (texture).rgba * (prev).rgba;\n"
                   "    }\n"
                   "    gl_FragColor = color * _glesFogVar + _glesFogColorPreMul;\n"
                   "}\n",
                   "lit cube fog fragment");
}

TEST_F(FixedFunctionGLES, GoldenTextsOfTwoCombinerStagesWithAnAlphaTest)
{
    auto state = CleanState();
    state->meshHasVertexColors = false;
    state->alphaFunc = 5; // greater
    SetUnit(*state, 0, 2, 0, Word(1, 1, 0, 0, 0, 2), Word(1, 1, 0, 0, 0, 2));
    // Colour: lerp from the previous stage to the texture by the constant colour's alpha; alpha: previous.
    SetUnit(*state, 1, 2, 0, Word3(0, 1, 0, 0, 0, 2), kReplacePrev);
    const FixedFunctionStateKey key = Build(*state);

    ExpectSameText(GenerateFixedFunctionVertexGLSL(key, 200),
                   "    uniform highp mat4 glstate_matrix_mvp;\n"
                   "attribute highp vec4 _glesVertex;\n"
                   "attribute mediump vec3 _glesNormal;\n"
                   "uniform lowp vec4 _glesFFColor;\n"
                   "varying lowp vec4 v_color;\n"
                   "attribute mediump vec4 _glesMultiTexCoord0;\n"
                   "varying mediump vec2 v_texCoord0;\n"
                   "attribute mediump vec4 _glesMultiTexCoord1;\n"
                   "varying mediump vec2 v_texCoord1;\n"
                   "\n"
                   "void main()\n"
                   "{\n"
                   "    gl_Position = glstate_matrix_mvp * _glesVertex;\n"
                   "    vec4 vertexColor = _glesFFColor;\n"
                   "    v_texCoord0 = _glesMultiTexCoord0.xy;\n"
                   "    v_texCoord1 = _glesMultiTexCoord1.xy;\n"
                   "    v_color = vertexColor;\n"
                   "}\n",
                   "combiners vertex");
    ExpectSameText(GenerateFixedFunctionFragmentGLSL(key, 200),
                   "varying lowp vec4 v_color;\n"
                   "uniform lowp float _glesAlphaTestReference;\n"
                   "varying mediump vec2 v_texCoord0;\n"
                   "uniform sampler2D u_sampler0;\n"
                   "uniform lowp vec4 _glesTextureEnvColor0;\n"
                   "varying mediump vec2 v_texCoord1;\n"
                   "uniform sampler2D u_sampler1;\n"
                   "uniform lowp vec4 _glesTextureEnvColor1;\n"
                   "\n"
                   "void main()\n"
                   "{\n"
                   "    lowp vec4 color = v_color;\n"
                   "    {\n"
                   "        /* Combiner 0 */\n"
                   "        lowp vec4 texture = texture2D(u_sampler0, v_texCoord0);\n"
                   "        lowp vec4 prev = v_color;\n"
                   "        color = (texture).rgba * (prev).rgba * float(2.0);\n"
                   "    }\n"
                   "    {\n"
                   "        /* Combiner 1 */\n"
                   "        lowp vec4 texture = texture2D(u_sampler1, v_texCoord1);\n"
                   "        lowp vec4 prev = color;\n"
                   "        color.rgb = mix((prev).rgb, (texture).rgb, (_glesTextureEnvColor1).a);\n"
                   "        color.a = (prev).a;\n"
                   "    }\n"
                   "    gl_FragColor = color;\n"
                   "    if (color.a <=_glesAlphaTestReference)\n"
                   "        discard;\n"
                   "}\n",
                   "combiners fragment");
}
