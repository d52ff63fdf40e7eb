// The fixed-function path of the OpenGL ES devices: the state key built from the device state, the
// orderings of the three caches, the generated GLSL ES texts (golden texts written out by hand), every
// text of a table of keys compiling and linking on the context, the program cache, and pixels drawn with
// the generated programs through raw GL.

#include <gtest/gtest.h>

#include <array>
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
    // Each argument takes a two-bit source with its operand just above it, and nothing is masked,
    // so a source above 3 would spill into the operand. Word(2, 3, 2, 0, 3) packs to 0x010B020C:
    // scale 1 in the top byte, 0x0B for source 3 with operand 2, operation 2, and 0x0C for source
    // 0 with operand 3.
    return uint32_t(scale) << 24 | uint32_t(operandA) << 18 | uint32_t(sourceA) << 16 | uint32_t(op) << 8 |
           uint32_t(operandB) << 2 | uint32_t(sourceB);
}
// Three-argument form: function 0 lerp, 1 multiply-add, 2 unsupported, 3 multiply-subtract; the third
// argument's operand is ((bits 11-12) + 1).
constexpr uint32_t Word3(int function, int sourceA, int operandA, int sourceB, int operandB, int sourceZ,
                         int operandZBits = 0, int scale = 1)
{
    // Bit 15 marks the three-argument form, so a plain operation must stay at or below 127 to
    // leave it clear. The function sits in bits 13-14 and the third source starts at bit 8.
    // Word3(0, 1, 0, 0, 0, 2) gives 0x01018200: a lerp whose third argument is source 2 with
    // operand 1, its alpha.
    return uint32_t(scale) << 24 | uint32_t(operandA) << 18 | uint32_t(sourceA) << 16 | 0x8000u |
           uint32_t(function) << 13 | uint32_t(operandZBits) << 11 | uint32_t(sourceZ) << 8 |
           uint32_t(operandB) << 2 | uint32_t(sourceB);
}
// Source 0 is the previous stage, 1 the texture, 2 the unit's constant colour and 3 the vertex
// colour. This word, 0x01010100, is therefore texture times previous stage at scale 1.
constexpr uint32_t kModulateTexturePrev = Word(1, 1, 0, 0, 0);
// Operation 0 takes argument A alone, so 0x01000000 hands the previous stage on unchanged. As an
// alpha word next to a different colour word it makes the generator write separate rgb and alpha
// statements.
constexpr uint32_t kReplacePrev = Word(0, 0, 0, 0, 0);

// A device state with nothing set: no lighting, colour material off, no units.
std::unique_ptr<DeviceStateGLES> CleanState()
{
    // What is not set here keeps the value DeviceStateGLES is constructed with. The tests lean on
    // two of those defaults: the alpha function is one that yields no alpha test, and the mesh
    // counts as having vertex colours, otherwise the flags of a clean key would not be 0.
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
    // The device state holds the words signed while the key holds them unsigned. The casts keep
    // every bit: 0x9ABCDEF0 becomes negative here and must come out of the key as 0x9ABCDEF0
    // again.
    u.colorCombiner = int32_t(color);
    u.alphaCombiner = int32_t(alpha);
    u.identityMatrix = identity;
    u.projected = projected;
    // The count only grows and does not check for gaps. Setting units 0 and 2 gives three units in
    // use with unit 1 untouched in between, which AUnitWithoutACombinerEndsTheStages depends on.
    state.unitsInUse = std::max(state.unitsInUse, unit + 1);
}

// The key is a snapshot, so a test can go on changing one state and build further keys from it
// without touching earlier ones. The result also depends on the graphics caps at the moment of the
// call, since hasAlphaTestQCOM decides whether the alpha function reaches the key. The default fog
// of -1 turns into fog mode 0.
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
        // These overrides follow FillCaps so that they have the last word over what it finds on
        // the context. Running them before every test also lets a test leave useUniformBuffers or
        // hasAlphaTestQCOM switched on without affecting the next one.
        GetGraphicsCaps().hasBinaryShaderCache = false;
        GetGraphicsCaps().useUniformBuffers = false;
        GetGraphicsCaps().hasAlphaTestQCOM = false;
    }
    void TearDown() override
    {
        // The current device state is a plain pointer that a test may aim at an object of its own.
        // Resetting it to null here keeps later tests from running with that object.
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
        // Texgen is the exception among the per-unit arrays: its slots read 0 for units not in
        // use, while the combiner words next to them keep all bits set.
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
    // With zero lights no light contradicts "all directional", so the flag is set, and the
    // generated shader needs no eye position. No light type is written either, which leaves the
    // whole word at its fill.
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
    // Each light has four bits, with light 0 lowest. Type 1 (directional) in light 0 and type 0
    // (spot) in light 1 give 01 at the bottom, and the six lights beyond the count keep F. The
    // single spot light is enough to drop kFFFlagAllLightsDirectional from the flags.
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
    // Eight lights of four bits fill the 32-bit word exactly, so no bit of the fill is left. The
    // key keeps all eight although the shader text stops at four.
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
    // One message per Build, so two builds give two: nothing suppresses repeats. The check is
    // fatal because the next line indexes the first text. The mode itself sets neither
    // colour-material flag, and the material's own colours are used.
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
        // Both words are arbitrary and merely carried through. Being different from each other and
        // from unit 0's words, they show a swap of colour and alpha or a shift by one unit at
        // once.
        SetUnit(*state, 1, c.dimension, c.texGen, 0x12345678u, 0x9ABCDEF0u, c.identity, c.projected);
        const FixedFunctionStateKey key = Build(*state);
        EXPECT_EQ(key.unitCount, 2);
        // One cube bit per unit: a cube texture on unit 1 gives the mask 2.
        EXPECT_EQ(key.cubeMask, uint8_t(c.cube << 1));
        // Two matrix bits per unit, so unit 1 owns bits 2 and 3. The lower says that the matrix is
        // applied, the upper that the result is divided by w. Texgen 2 gives 1 << 2 = 4, the
        // projective matrix 3 << 2 = 12.
        EXPECT_EQ(key.textureMatrixBits, c.bits << 2) << c.texGen;
        // The texgen value is stored as it stands, neither clamped nor folded. A unit at -1 and a
        // unit at 0 therefore have different keys and separate cache entries, although neither
        // generates coordinates.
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
    // Nine units in use are cut to the eight slots of the key's arrays, so the ninth texture never
    // becomes a stage.
    EXPECT_EQ(Build(*state).unitCount, 8);
}

TEST_F(FixedFunctionGLES, AUnitWithoutACombinerEndsTheStages)
{
    // A texture bound by an upload (or a unit reset when its texture was deleted) counts as in use but
    // has no combiner: it must not become a stage of the unset word, which blends to black.
    auto state = CleanState();
    state->unitsInUse = 1;
    state->units[0].dimension = 2;
    EXPECT_EQ(Build(*state).unitCount, 0);

    SetUnit(*state, 0, 2, 0, kModulateTexturePrev, kReplacePrev);
    SetUnit(*state, 2, 2, 0, kModulateTexturePrev, kReplacePrev); // unit 1 left unset in between
    // The stages must be contiguous: the count stops at the first unit with an unset word even
    // though three units are in use, so the valid unit 2 is dropped along with the gap.
    EXPECT_EQ(Build(*state).unitCount, 1);
    state->units[1].colorCombiner = int32_t(kModulateTexturePrev); // alpha still unset
    // One word is not enough, because a stage writes both colour and alpha. As soon as unit 1 has
    // both, the run reaches unit 2 again and the count jumps from 1 to 3.
    EXPECT_EQ(Build(*state).unitCount, 1);
    state->units[1].alphaCombiner = int32_t(kReplacePrev);
    EXPECT_EQ(Build(*state).unitCount, 3);
}

TEST_F(FixedFunctionGLES, TrivialAlphaTestsAndTheVendorTestBecomeNone)
{
    auto state = CleanState();
    const struct
    {
        // The functions run 1 never, 2 less, 3 equal, 4 less or equal, 5 greater, 6 not equal, 7
        // greater or equal and 8 always. 255 marks a state where it was never set. The values 255,
        // 0 and 8 reject nothing, so all three share the key value 0 and with it one fragment
        // shader.
        uint8_t function;
        int8_t expected;
    } cases[] = {{255, 0}, {0, 0}, {8, 0}, {1, 1}, {2, 2}, {5, 5}, {7, 7}};
    for (const auto& c : cases)
    {
        state->alphaFunc = c.function;
        EXPECT_EQ(Build(*state).alphaTest, c.expected) << int(c.function);
    }
    // GL_QCOM_alpha_test compares outside the shader. With that cap on, function 5 has to leave
    // the key at 0, so that the text contains no discard and one program serves both the tested
    // and the untested draw.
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
    // Two keys are the same to an ordered map when neither sorts before the other. This is the
    // test by which a cache either finds an existing entry or makes a new one, so "same" here
    // means "shares the object".
    auto same = [](auto less, const FixedFunctionStateKey& a, const FixedFunctionStateKey& b) {
        return !less(a, b) && !less(b, a);
    };

    // Light types: a new vertex shader and program, the same fragment shader.
    FixedFunctionStateKey key = base;
    // Replaces light 0's four bits by type 2 and leaves the other seven alone. Light types appear
    // nowhere in the fragment text, so its ordering must not see the change, or identical fragment
    // shaders would be compiled again.
    key.lightTypes = (key.lightTypes & ~15u) | 2u;
    EXPECT_FALSE(same(vertexLess, base, key));
    EXPECT_TRUE(same(fragmentLess, base, key));
    EXPECT_FALSE(same(programLess, base, key));
    // It is not enough that the keys differ. Both orderings must also agree on the direction, with
    // the smaller light word first.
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
    // The base key has one unit, so slots 3 and 5 are leftovers. If an ordering looked at them,
    // states that differ just in stale data would each get their own shaders and program.
    key.colorCombiners[3] = 7;
    key.texGen[5] = 3;
    EXPECT_TRUE(same(vertexLess, base, key));
    EXPECT_TRUE(same(fragmentLess, base, key));
    EXPECT_TRUE(same(programLess, base, key));

    // Texgen compares signed, the combiner words unsigned.
    key = base;
    // -1 must sort before the base's 0. Read as an unsigned byte it would be 255 and sort after
    // it.
    key.texGen[0] = -1;
    EXPECT_TRUE(vertexLess(key, base) && fragmentLess(key, base) && programLess(key, base));
    key = base;
    // With all bits set this word must sort last. Read as signed it would be -1 and come before
    // the base's 0x01010100. Texgen and combiner words thus need opposite signedness in the same
    // comparison.
    key.colorCombiners[0] = 0xFFFFFFFFu;
    EXPECT_TRUE(vertexLess(base, key) && fragmentLess(base, key) && programLess(base, key));
    key = base;
    key.alphaCombiners[0] = 0;
    EXPECT_TRUE(vertexLess(key, base) && fragmentLess(key, base) && programLess(key, base));

    // Fog mode signed before the flags.
    key = base;
    // The two changes pull in opposite directions: the fog mode makes the key smaller, the flags
    // make it larger. The key can sort first only if the fog mode is compared as signed and ahead
    // of the flags.
    key.fogMode = -1;
    key.flags = 0xFFFF;
    EXPECT_TRUE(vertexLess(key, base) && programLess(key, base));
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Golden texts

namespace
{
// The lighting part of a vertex text without specular and without colour material. It does not
// shrink with the key: four lights' uniforms and all three light functions are declared even for a
// single point light. In atten, x and y give the spot cone as (rho - x) * y and z the falloff with
// squared distance. direction() is a homogeneous difference, so a w of 0 in the target yields a
// plain direction.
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
    // The piece after the last line feed is kept too, so a text ending in a line feed yields one
    // empty last line. A missing final line feed then shows up as a different line count.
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
            // Stops at the first differing line, because one inserted line would otherwise make
            // every later line differ and bury the cause.
            return;
        }
    // Reached when the common lines agree, so a failure here means that one text is the beginning
    // of the other.
    EXPECT_EQ(a.size(), e.size()) << what;
    EXPECT_EQ(actual, expected) << what;
}
} // namespace

TEST_F(FixedFunctionGLES, GoldenTextsOfTheEmptyKeyInBothSyntaxes)
{
    auto state = CleanState();
    const FixedFunctionStateKey key = Build(*state);
    // Every blank counts in these texts, including the four before the matrix uniform. The normal
    // attribute is declared although an unlit main() never reads it, and version 200 writes no
    // #version line, which makes the text GLSL ES 1.00.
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
    // The same key now gives a different text: the generator reads useUniformBuffers when it is
    // called, and the key says nothing about it. Programs generated under one setting must
    // therefore not be mixed in one cache with those of the other.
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
    // GLSL ES 3.00 has no gl_FragColor, so the text declares an output of its own and main()
    // writes to that name. No uniform block appears because this fragment shader uses no matrix.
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
    // Any light that is not directional makes main() compute eyePosition, which in turn pulls in
    // the modelview matrix. With type 1 both would be missing from the expected text.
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
    // The fog factor is computed per vertex and its alpha is forced to 1, so the premultiplied fog
    // colour has alpha 0. The last line therefore blends rgb towards the fog colour and leaves the
    // fragment's alpha as the combiner made it.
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
    // Equal colour and alpha words collapse into one rgba statement, and scale 2 becomes the
    // trailing factor. The words of unit 1 differ, so that stage is written as an rgb statement
    // followed by an alpha statement.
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
    // Stage 0 takes v_color as its previous value and stage 1 the running color. The alpha test is
    // written after the last stage and inverted: "greater" keeps a fragment, so the text discards
    // on less or equal.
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

// ---------------------------------------------------------------------------------------------------------
// Generator rules

namespace
{
// Channel 0 asks for an rgba statement, 1 for rgb and 2 for alpha. The writer appends to the
// string it is given, so a fresh one is used per call. The unit matters just for the number in
// _glesTextureEnvColor.
std::string Statement(uint32_t word, int channel, int unit = 0)
{
    std::string out;
    WriteCombinerGLSL(out, unit, word, channel);
    return out;
}

int CountOf(const std::string& text, const std::string& needle)
{
    int count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++count;
    return count;
}
} // namespace

TEST_F(FixedFunctionGLES, CombinerStatementsFollowTheOperationTable)
{
    const struct
    {
        // Operand 0 reads the source's colour, 1 its alpha in every channel, 2 one minus the
        // colour and 3 one minus the alpha. In an alpha statement 0 and 1 both come out as .a. A
        // lerp is mix(B, A, third), so argument A is what a weight of 1 selects.
        uint32_t word;
        int channel;
        const char* text;
    } cases[] = {
        {Word(1, 1, 0, 0, 0, 2), 0, "        color = (texture).rgba * (prev).rgba * float(2.0);\n"},
        {Word(0, 2, 1, 0, 0), 1, "        color.rgb = (_glesTextureEnvColor3).aaa;\n"},
        {Word(2, 3, 2, 0, 3), 2, "        color.a = ((vec4(1.0) - v_color).a + (vec4(1.0) - prev).a);\n"},
        {Word(3, 1, 0, 0, 0), 0, "        color = ((texture).rgba + (prev).rgba - vec4(0.5));\n"},
        {Word(3, 1, 0, 0, 0), 2, "        color.a = ((texture).a + (prev).a - float(0.5));\n"},
        {Word(4, 1, 0, 0, 0, 4), 1, "        color.rgb = ((texture).rgb - (prev).rgb) * float(4.0);\n"},
        // Dot3: the rgb form keeps argument A's alpha; a colour statement is written for all four channels.
        {Word(6, 1, 0, 0, 0), 1,
         "        color = vec4(vec3(4.0 * dot((texture).rgb - vec3(0.5), (prev).rgb - vec3(0.5))), (texture).a);\n"},
        {Word(7, 1, 0, 0, 0), 0, "        color = vec4(4.0 * dot((texture).rgb - vec3(0.5), (prev).rgb - vec3(0.5)));\n"},
        {Word(7, 1, 0, 0, 0), 2, ""},
        // Three-argument functions: lerp, multiply-add, multiply-subtract.
        {Word3(0, 1, 0, 0, 0, 3, 1), 0, "        color = mix((prev).rgba, (texture).rgba, (vec4(1.0) - v_color).a);\n"},
        {Word3(1, 1, 0, 2, 0, 0), 0, "        color = ((texture).rgba * (prev).aaaa + (_glesTextureEnvColor3).rgba);\n"},
        {Word3(3, 1, 0, 2, 0, 0), 1, "        color.rgb = ((texture).rgb * (prev).aaa - (_glesTextureEnvColor3).rgb);\n"},
        // A two-argument word with a three-argument operation reads the previous stage as the third.
        {Word(5, 1, 0, 3, 0), 0, "        color = mix((v_color).rgba, (texture).rgba, (prev).a);\n"},
        {Word(8, 1, 0, 3, 0), 1, "        color.rgb = ((texture).rgb * (prev).rgb + (v_color).rgb);\n"},
        {Word(9, 1, 0, 3, 0), 2, "        color.a = ((texture).a * (prev).a - (v_color).a);\n"},
        // Operands above 3 take the source as it is.
        {Word(0, 1, 4, 0, 0), 0, "        color = (texture);\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Statement(c.word, c.channel, 3), c.text) << std::hex << c.word << " channel " << c.channel;
}

TEST_F(FixedFunctionGLES, UnsupportedCombinerPartsAreReportedAndStayNeutral)
{
    ScopedLogCapture log;
    // An unknown operation still produces a valid statement, a constant 1 of the channel's type.
    // The program keeps compiling and linking, and the log line is the sign that something was
    // left out; KeyTable contains such a word for that reason.
    EXPECT_EQ(Statement(Word(10, 1, 0, 0, 0), 0), "        color = vec4(1.0);\n");
    EXPECT_EQ(Statement(Word(127, 1, 0, 0, 0), 2), "        color.a = float(1.0);\n");
    EXPECT_NE(log.All().find("Error: Unsupported combiner operation 10\n"), std::string::npos) << log.All();
    EXPECT_NE(log.All().find("Error: Unsupported combiner operation 127\n"), std::string::npos) << log.All();
    // The captured log accumulates, so it is emptied to make sure that the next search can match
    // nothing but the message of the next step.
    log.Clear();

    // Three-argument function 2 is written as a lerp.
    EXPECT_EQ(Statement(Word3(2, 1, 0, 0, 0, 2), 0),
              "        color = mix((prev).rgba, (texture).rgba, (_glesTextureEnvColor0).a);\n");
    EXPECT_NE(log.All().find("Combiner function not supported by OpenGLES, defaulting to LERP!"), std::string::npos);
    log.Clear();

    // Sources 4-7 cannot come from a word (two bits) but the argument writer refuses them too.
    for (int source = 4; source < 8; ++source)
    {
        std::string out;
        WriteCombinerArgumentGLSL(out, 0, 0, 0, source);
        EXPECT_EQ(out, "(vec4(1.0)).rgba");
        EXPECT_NE(log.All().find("Error: Unsupported combiner source " + std::to_string(source) + "\n"),
                  std::string::npos);
    }
}

TEST_F(FixedFunctionGLES, TextRulesOfLightsUnitsAndAlphaTests)
{
    // Six lights: four contribute, four lights' uniforms are declared.
    auto state = CleanState();
    state->lighting = true;
    state->lightCount = 6;
    // Both limits are visible in this list: lights 0 to 3 cover all three types, and lights 4 and
    // 5 are a spot and a point light that must leave no trace in the text.
    const int types[] = {1, 0, 2, 1, 0, 2};
    for (int light = 0; light < 6; ++light)
        state->lightTypes[light] = types[light];
    std::string vertex = GenerateFixedFunctionVertexGLSL(Build(*state), 200);
    // The four leading blanks make the search match the local variables in main() alone; in the
    // light functions the same type name follows a bracket.
    EXPECT_EQ(CountOf(vertex, "    LightSourceParameters light"), 4);
    EXPECT_NE(vertex.find("    color += computeDirLight(light3, eyeNormal, vertexColor);\n"), std::string::npos);
    EXPECT_NE(vertex.find("    color += computeSpotLight(light1, eyePosition, eyeNormal, vertexColor);\n"),
              std::string::npos);
    EXPECT_NE(vertex.find("    color += computePointLight(light2, eyePosition, eyeNormal, vertexColor);\n"),
              std::string::npos);
    EXPECT_EQ(vertex.find("light4"), std::string::npos);
    EXPECT_NE(vertex.find("uniform vec4 kavra_LightAtten3;\n"), std::string::npos);
    EXPECT_EQ(vertex.find("kavra_LightColor4"), std::string::npos);

    // Specular and colour material.
    state->lightCount = 1;
    state->lightTypes[0] = 1;
    state->separateSpecular = true;
    state->colorMaterial = 2;
    // Colour-material mode 2 puts the vertex colour in three places: the diffuse term, the ambient
    // term and the final alpha. The material's own values are no longer read there, which the next
    // checks follow one by one.
    vertex = GenerateFixedFunctionVertexGLSL(Build(*state), 200);
    EXPECT_NE(vertex.find("\t\tfloat HdotN = max(dot(eyeNormal, h), 0.0);\n"), std::string::npos);
    EXPECT_NE(vertex.find("    vec3 color = NdotL * vertexColor.rgb * light.diffuse.rgb;\n"), std::string::npos);
    EXPECT_NE(vertex.find("    vec3 color        = _glesFrontMaterial.emission.rgb + vertexColor.rgb * "
                          "_glesLightModel.ambient.rgb;\n"),
              std::string::npos);
    EXPECT_NE(vertex.find("    float alpha = vertexColor.a;\n"), std::string::npos);
    // All directional: no eye position.
    EXPECT_EQ(vertex.find("eyePosition  ="), std::string::npos);

    // Texture-coordinate rows.
    state = CleanState();
    // One unit for each way of making a coordinate: sphere map, object linear, a projective matrix
    // on the mesh's own coordinate, and a cube reflection. They are set up together to show that
    // the rows do not disturb each other.
    SetUnit(*state, 0, 2, 1, kModulateTexturePrev, kModulateTexturePrev);
    SetUnit(*state, 1, 2, 2, kModulateTexturePrev, kModulateTexturePrev);
    SetUnit(*state, 2, 2, 0, kModulateTexturePrev, kModulateTexturePrev, false, true);
    SetUnit(*state, 3, 4, 4, kModulateTexturePrev, kModulateTexturePrev);
    state->primitiveType = 5;
    FixedFunctionStateKey key = Build(*state);
    vertex = GenerateFixedFunctionVertexGLSL(key, 200);
    const std::string fragment = GenerateFixedFunctionFragmentGLSL(key, 200);
    EXPECT_NE(vertex.find("    gl_PointSize = 1.0;\n"), std::string::npos);
    EXPECT_NE(vertex.find("    uniform highp mat4 glstate_matrix_invtrans_modelview0;\n"), std::string::npos);
    EXPECT_NE(vertex.find("    v_texCoord0 = vec2(glstate_matrix_texture0 * vec4(texCoord, 0,0));\n"),
              std::string::npos);
    // Object-linear coordinates leave the vertex shader with all four components, and the fragment
    // shader divides by w per pixel. The projective unit 2 divides in the vertex shader instead,
    // and the already divided value is interpolated.
    EXPECT_NE(vertex.find("    v_texGenObjCoord1 = (glstate_matrix_texture1 * _glesMultiTexCoord1).xyzw;\n"),
              std::string::npos);
    EXPECT_NE(vertex.find("    v_texCoord2 = tmpTexCoord2.xy / tmpTexCoord2.w;\n"), std::string::npos);
    EXPECT_NE(vertex.find("    v_texCoord3 = reflect(eyePosition.xyz * eyePosition.w, n);\n"), std::string::npos);
    EXPECT_NE(vertex.find("attribute highp vec4 _glesMultiTexCoord3;\n"), std::string::npos);
    EXPECT_NE(fragment.find("\thighp vec2 v_texCoord1 = v_texGenObjCoord1.xy / v_texGenObjCoord1.w;\n"),
              std::string::npos);
    EXPECT_NE(fragment.find("        lowp vec4 texture = textureCube(u_sampler3, v_texCoord3);\n"), std::string::npos);
    // The local variable takes the name of the GLSL ES 3.00 function it calls. This compiles
    // because a variable's scope starts after its initializer, so the function is still visible on
    // the right. Each stage has its own braces, which makes the function visible again for the
    // next one.
    EXPECT_NE(GenerateFixedFunctionFragmentGLSL(key, 300).find("        lowp vec4 texture = texture(u_sampler3, "
                                                                "v_texCoord3);\n"),
              std::string::npos);

    // Block mode: the transform block's members indented by five blanks, the texture matrices in their own
    // block without indentation.
    GetGraphicsCaps().useUniformBuffers = true;
    // The key is the one used above for version 200; the changed cap alone moves the matrices into
    // blocks. Reflection and sphere mapping need the normal matrix, which is why the inverse
    // transpose joins the transform block.
    vertex = GenerateFixedFunctionVertexGLSL(key, 300);
    EXPECT_NE(vertex.find("#version 300 es\n"
                          "uniform _ffTransform {\n"
                          "     highp mat4 glstate_matrix_mvp;\n"
                          "     highp mat4 glstate_matrix_modelview0;\n"
                          "     highp mat4 glstate_matrix_invtrans_modelview0;\n"
                          "};\n"),
              std::string::npos)
        << vertex;
    EXPECT_NE(vertex.find("uniform _ffUVTransform {\n"
                          " highp mat4 glstate_matrix_texture0;\n"
                          " highp mat4 glstate_matrix_texture1;\n"
                          " highp mat4 glstate_matrix_texture2;\n"
                          " highp mat4 glstate_matrix_texture3;\n"
                          "};\n"),
              std::string::npos)
        << vertex;
    // Switched back because the alpha-test texts below are generated for version 200 with plain
    // uniforms.
    GetGraphicsCaps().useUniformBuffers = false;

    // Alpha functions: the negated comparison; never discards unconditionally; always declares nothing.
    const struct
    {
        uint8_t function;
        const char* tail;
    } alpha[] = {
        {1, "    gl_FragColor = color;\n        discard;\n}\n"},
        {2, "    if (color.a >=_glesAlphaTestReference)\n        discard;\n}\n"},
        {3, "    if (color.a !=_glesAlphaTestReference)\n        discard;\n}\n"},
        {4, "    if (color.a >_glesAlphaTestReference)\n        discard;\n}\n"},
        {6, "    if (color.a ==_glesAlphaTestReference)\n        discard;\n}\n"},
        {7, "    if (color.a <_glesAlphaTestReference)\n        discard;\n}\n"},
    };
    state = CleanState();
    for (const auto& a : alpha)
    {
        state->alphaFunc = a.function;
        const std::string text = GenerateFixedFunctionFragmentGLSL(Build(*state), 200);
        EXPECT_NE(text.find("uniform lowp float _glesAlphaTestReference;\n"), std::string::npos);
        const std::string tail = a.tail;
        // Guards the subtraction below: with a text shorter than its tail the unsigned difference
        // would wrap round and substr would throw.
        ASSERT_GE(text.size(), tail.size());
        // Comparing the very end proves that nothing follows the discard. For function 1 the tail
        // also shows that the discard stands without a condition.
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << int(a.function);
    }
    // A dot3 colour word with a different dot3 alpha word: one rgba statement, no alpha statement. A
    // word of another operation for alpha writes its alpha statement after the rgba one.
    state = CleanState();
    SetUnit(*state, 0, 2, 0, Word(6, 1, 0, 0, 0), Word(7, 1, 0, 0, 0, 2));
    std::string text = GenerateFixedFunctionFragmentGLSL(Build(*state), 200);
    // The eight leading blanks restrict the count to combiner statements, since the line that
    // initialises color is indented by four and starts with its type. The alpha word, operation 7
    // at scale 2, adds nothing: the colour statement of a dot3 has already written all four
    // channels.
    EXPECT_EQ(CountOf(text, "        color"), 1);
    EXPECT_NE(text.find("        color = vec4(vec3(4.0 * dot("), std::string::npos);
    SetUnit(*state, 0, 2, 0, Word(6, 1, 0, 0, 0), kReplacePrev);
    text = GenerateFixedFunctionFragmentGLSL(Build(*state), 200);
    EXPECT_EQ(CountOf(text, "        color"), 2);
    EXPECT_NE(text.find("        color.a = (prev).a;\n    }\n"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------------------
// Compiling, linking and the cache

namespace
{
struct NamedKey
{
    std::string name;
    FixedFunctionStateKey key;
};

// Collects one key for each rule of the generator, and the combinations that are likely to clash,
// for the compile test. The keys must all differ in what the program ordering compares, because
// that test expects exactly one program per entry; a duplicate would be served from the cache and
// make the count fall short.
std::vector<NamedKey> KeyTable()
{
    std::vector<NamedKey> table;
    // The key is built at once, so the caller may change the same state and add it again.
    // "points", for instance, is "uniform colour" with another primitive type and still has no
    // vertex colours.
    auto add = [&](const char* name, const DeviceStateGLES& state, int fog = -1) {
        table.push_back({name, Build(state, fog)});
    };
    auto lit = [](int count, std::initializer_list<int> types) {
        auto state = CleanState();
        state->lighting = true;
        state->lightCount = count;
        int light = 0;
        for (int type : types)
            state->lightTypes[light++] = type;
        return state;
    };
    add("empty", *CleanState());
    {
        auto s = CleanState();
        s->meshHasVertexColors = false;
        add("uniform colour", *s);
        s->primitiveType = 5;
        add("points", *s);
    }
    add("lit without lights", *lit(0, {}));
    add("one directional light", *lit(1, {1}));
    {
        auto s = lit(1, {0});
        s->separateSpecular = true;
        add("spot light with specular", *s);
        s = lit(1, {2});
        s->colorMaterial = 1;
        add("point light, emission from the colour", *s);
        s = lit(4, {1, 0, 2, 1});
        s->colorMaterial = 2;
        s->separateSpecular = true;
        add("four mixed lights, ambient and diffuse from the colour", *s);
        s = lit(8, {2, 2, 0, 0, 1, 1, 2, 0});
        add("eight lights", *s);
    }
    const struct
    {
        const char* name;
        int dimension, texGen;
        bool identity, projected;
    } units[] = {
        {"2D unit", 2, 0, true, false},          {"sphere map", 2, 1, true, false},
        {"object linear", 2, 2, true, false},    {"eye linear", 2, 3, true, false},
        {"cube reflection", 4, 4, true, false},  {"cube normal", 4, 5, true, false},
        {"cube, identity", 4, 0, true, false},   {"projected matrix", 2, 0, false, true},
        {"texgen never set", 2, -1, true, false}, {"texgen out of range", 2, 9, true, false},
        {"cube object linear", 4, 2, false, false},
    };
    for (const auto& u : units)
    {
        auto s = CleanState();
        SetUnit(*s, 0, u.dimension, u.texGen, kModulateTexturePrev, kModulateTexturePrev, u.identity, u.projected);
        add(u.name, *s);
    }
    {
        auto s = CleanState();
        for (int unit = 0; unit < 9; ++unit)
            SetUnit(*s, unit, unit % 3 == 2 ? 4 : 2, unit % 4, Word(1 + unit % 4, 1, unit % 4, 0, 0, 1 + unit % 2),
                    Word(1, 1, 1, 0, 1));
        add("nine units", *s);
    }
    for (int fog = 1; fog <= 3; ++fog)
    {
        auto s = lit(1, {2});
        SetUnit(*s, 0, 2, 0, kModulateTexturePrev, kModulateTexturePrev);
        add(fog == 1 ? "linear fog" : fog == 2 ? "exponential fog" : "exponential squared fog", *s, fog);
    }
    for (uint8_t function : {1, 2, 3, 4, 5, 6, 7})
    {
        auto s = CleanState();
        s->alphaFunc = function;
        SetUnit(*s, 0, 2, 0, kModulateTexturePrev, kModulateTexturePrev);
        table.push_back({"alpha function " + std::to_string(function), Build(*s)});
    }
    {
        auto s = CleanState();
        SetUnit(*s, 0, 2, 0, Word(2, 1, 0, 3, 0), Word(3, 1, 1, 3, 1));
        // Operation 6 is an alpha word here, beside a subtracting colour word. This covers a dot3
        // that has to be written for the alpha channel alone.
        SetUnit(*s, 1, 2, 0, Word(4, 0, 2, 1, 3, 4), Word(6, 1, 0, 0, 0));
        SetUnit(*s, 2, 2, 0, Word(7, 1, 0, 0, 0), Word(7, 1, 0, 0, 0));
        add("add, signed, subtract, dot3", *s);
        s = CleanState();
        SetUnit(*s, 0, 2, 0, Word3(0, 1, 0, 3, 0, 2, 1), Word3(1, 1, 1, 0, 1, 2, 0));
        // The alpha word uses function 2, which is written as a lerp with a log line; operation 10
        // in unit 3's alpha word causes the other one. These are the two messages that the compile
        // test accepts, so a new entry that logs anything else would fail it.
        SetUnit(*s, 1, 2, 0, Word3(3, 1, 2, 0, 3, 3, 0, 2), Word3(2, 1, 0, 0, 0, 0));
        SetUnit(*s, 2, 2, 0, Word(5, 1, 0, 0, 0), Word(8, 2, 1, 3, 1));
        SetUnit(*s, 3, 2, 0, Word(9, 1, 0, 0, 0), Word(10, 1, 0, 0, 0));
        add("three-argument words and unsupported operations", *s);
        s = lit(2, {0, 2});
        s->alphaFunc = 2;
        s->meshHasVertexColors = false;
        SetUnit(*s, 0, 2, 1, kModulateTexturePrev, kModulateTexturePrev);
        SetUnit(*s, 1, 4, 4, Word(1, 1, 0, 0, 0, 2), kReplacePrev);
        SetUnit(*s, 2, 2, 2, Word(2, 1, 0, 0, 0), kReplacePrev, false, true);
        add("everything at once", *s, 3);
    }
    return table;
}
} // namespace

TEST_F(FixedFunctionGLES, EveryTextOfTheKeyTableCompilesAndLinks)
{
    struct Mode
    {
        int version;
        bool blocks;
    };
    std::vector<Mode> modes = {{200, false}};
    if (!IsES2())
        modes = {{200, false}, {300, false}, {300, true}};
    const std::vector<NamedKey> table = KeyTable();
    ASSERT_GE(table.size(), 30u);
    for (const Mode& mode : modes)
    {
        // Must be set before the first lookup, because the texts are generated inside GetProgram
        // and follow the cap of that moment. Each mode has a cache of its own for the same reason.
        GetGraphicsCaps().useUniformBuffers = mode.blocks;
        ScopedLogCapture log;
        FixedFunctionProgramCache cache(mode.version);
        for (const NamedKey& entry : table)
        {
            FixedFunctionProgramGLES* program = cache.GetProgram(entry.key);
            ASSERT_NE(program, nullptr);
            EXPECT_NE(program->GetGLProgram(), 0u)
                << entry.name << " at " << mode.version << (mode.blocks ? " with blocks" : "") << "\n"
                << GenerateFixedFunctionVertexGLSL(entry.key, mode.version) << "\n"
                << GenerateFixedFunctionFragmentGLSL(entry.key, mode.version) << log.All();
            // Leaves the whole test at the first failure. The message already carries both full
            // texts, and the uniform queries below would be made on program 0.
            if (program->GetGLProgram() == 0)
                return;
            // Every sampler reads its own unit.
            for (int unit = 0; unit < entry.key.unitCount; ++unit)
            {
                // A compiler may drop a sampler that does not affect the result, and its location
                // would then be -1. A key in the table must therefore let every unit's texture
                // reach the final colour; a last stage that merely replaces everything before it
                // would break this check.
                const GLint location = glGetUniformLocation(program->GetGLProgram(),
                                                            ("u_sampler" + std::to_string(unit)).c_str());
                ASSERT_GE(location, 0) << entry.name << " unit " << unit;
                GLint value = -1;
                glGetUniformiv(program->GetGLProgram(), location, &value);
                // The value is read from the program without making it current, so building the
                // program must already have assigned it. Uniforms are 0 after linking, which means
                // that unit 0 proves little and the units from 1 on prove the assignment.
                EXPECT_EQ(value, unit) << entry.name;
            }
            // Draw in the pixel tests feeds positions to attribute 0 by number, so this location
            // has to be fixed and not left to the linker.
            EXPECT_EQ(glGetAttribLocation(program->GetGLProgram(), "_glesVertex"), 0);
        }
        EXPECT_EQ(cache.GetProgramCount(), table.size());
        // Only the expected complaints: the unsupported operation and function of one key.
        for (const std::string& text : log.Texts())
            EXPECT_TRUE(text.find("Unsupported combiner operation 10") != std::string::npos ||
                        text.find("defaulting to LERP") != std::string::npos)
                << text;
    }
}

TEST_F(FixedFunctionGLES, TheCacheSharesShadersAndHitsWithoutGLWork)
{
    FixedFunctionProgramCache cache(IsES2() ? 200 : 300);
    auto state = CleanState();
    state->lighting = true;
    state->lightCount = 1;
    state->lightTypes[0] = 1;
    SetUnit(*state, 0, 2, 0, kModulateTexturePrev, kModulateTexturePrev);
    // The three keys form a chain: the second differs from the first in a light type, the third
    // from the second in the alpha test. Each neighbouring pair must therefore share exactly one
    // of its two shaders.
    const FixedFunctionStateKey directional = Build(*state);
    state->lightTypes[0] = 2;
    const FixedFunctionStateKey point = Build(*state);
    state->alphaFunc = 5;
    const FixedFunctionStateKey alphaTested = Build(*state);

    ResetGLCallCounts();
    FixedFunctionProgramGLES* first = cache.GetProgram(directional);
    FixedFunctionProgramGLES* second = cache.GetProgram(point);
    FixedFunctionProgramGLES* third = cache.GetProgram(alphaTested);
    ASSERT_NE(first->GetGLProgram(), 0u);
    EXPECT_NE(first, second);
    EXPECT_NE(second, third);
    // Light types change the vertex shader only, the alpha test the fragment shader only.
    EXPECT_EQ(cache.GetVertexShaderCount(), 2u);
    EXPECT_EQ(cache.GetFragmentShaderCount(), 2u);
    EXPECT_EQ(cache.GetProgramCount(), 3u);
    EXPECT_EQ(first->GetFragmentShader(), second->GetFragmentShader());
    EXPECT_EQ(second->GetVertexShader(), third->GetVertexShader());
    // Two vertex and two fragment shaders make four compiles for three programs. Without sharing
    // there would be six.
    EXPECT_EQ(GetGLCallCount(GLCall::kCompileShader), 4);
    EXPECT_EQ(GetGLCallCount(GLCall::kLinkProgram), 3);

    // Hits: the same objects, no GL work; a key differing only beyond its unit count is the same key.
    FixedFunctionStateKey padded = directional;
    padded.colorCombiners[5] = 1234;
    // The pointers taken before must still be good here, so program objects may not move when the
    // cache grows. The previous lookup was for another key, which means that this one has to be
    // found through the ordering.
    EXPECT_EQ(cache.GetProgram(padded), first);
    EXPECT_EQ(cache.GetProgram(point), second);
    // Asks for the key that was looked up just before, so the shortcut for the last hit answers;
    // the line above had to go through the map. Neither way may reach GL.
    EXPECT_EQ(cache.GetProgram(point), second);
    EXPECT_EQ(GetGLCallCount(GLCall::kCompileShader), 4);
    EXPECT_EQ(GetGLCallCount(GLCall::kLinkProgram), 3);

    // Apply makes the program current once while the device state remembers it.
    DeviceStateGLES deviceState;
    MakeCurrentDeviceStateGLES(&deviceState);
    auto builtins = std::make_unique<BuiltinShaderParamValues>();
    builtins->Reset();
    ResetGLCallCounts();
    second->Apply(*builtins);
    second->Apply(*builtins);
    EXPECT_EQ(GetGLCallCount(GLCall::kUseProgram), 1);
    first->Apply(*builtins);
    EXPECT_EQ(GetGLCallCount(GLCall::kUseProgram), 2);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    // Asks GL itself, so that the count of glUseProgram calls is not the sole evidence that the
    // right program is bound.
    EXPECT_EQ(GLuint(current), first->GetGLProgram());
    // A program about to be deleted is forgotten: the next use reaches GL again.
    ForgetProgramGLES(first->GetGLProgram());
    EXPECT_EQ(deviceState.currentProgram, -1);
    first->Apply(*builtins);
    EXPECT_EQ(GetGLCallCount(GLCall::kUseProgram), 3);
}

TEST_F(FixedFunctionGLES, AFailedLinkIsCachedAsProgramZeroAndNeverRetried)
{
    // The shader compiler's complaints are expected in this test and must not count as a GL error
    // that fails it.
    AllowGLDebugErrors();
    // No context knows this language version: both shaders fail, so the link does.
    FixedFunctionProgramCache cache(999);
    const FixedFunctionStateKey key = Build(*CleanState());
    ScopedLogCapture log;
    ResetGLCallCounts();
    FixedFunctionProgramGLES* program = cache.GetProgram(key);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->GetGLProgram(), 0u);
    EXPECT_GT(log.Count(), 0u);
    // The link is attempted even though both compiles have failed. The lookup still returns an
    // object; a GL name of 0 is what marks it as unusable, so callers test the name and not the
    // pointer.
    EXPECT_EQ(GetGLCallCount(GLCall::kLinkProgram), 1);
    // Applying it does nothing.
    auto builtins = std::make_unique<BuiltinShaderParamValues>();
    builtins->Reset();
    program->Apply(*builtins);
    EXPECT_EQ(GetGLCallCount(GLCall::kUseProgram), 0);
    // Another lookup through the map (not the last-hit shortcut) finds the failure.
    FixedFunctionStateKey other = key;
    // Fog changes both texts, so this key costs two more compiles and one more link, and it takes
    // over the last-hit slot. The next lookup of the first key must then come from the map.
    other.fogMode = 1;
    cache.GetProgram(other);
    log.Clear();
    EXPECT_EQ(cache.GetProgram(key), program);
    EXPECT_EQ(GetGLCallCount(GLCall::kLinkProgram), 2);
    // Two compiles for each of the two keys. The third lookup adds no compile, no link and no log
    // line, so a broken key costs its time once and not on every draw.
    EXPECT_EQ(GetGLCallCount(GLCall::kCompileShader), 4);
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(FixedFunctionGLES, CombinerSetsStopBeforeTheAttributeLimit)
{
    const int attributes = GetGraphicsCaps().maxAttributes;
    ASSERT_GT(attributes, 4);
    ShaderCombinerStage stages[2];
    // With 16 attributes, for example, 12 stages are accepted and 13 refused. A refused count,
    // whether too high or negative, gives a null pointer, so callers have to check the result.
    TextureCombinersGLES* ok = CreateTextureCombinersGLES(attributes - 4, stages);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->stageCount, attributes - 4);
    // The set keeps the caller's pointer and makes no copy, so the array must live as long as the
    // set. The set itself belongs to the caller, who deletes it.
    EXPECT_EQ(ok->stages, stages);
    delete ok;
    EXPECT_EQ(CreateTextureCombinersGLES(attributes - 3, stages), nullptr);
    EXPECT_EQ(CreateTextureCombinersGLES(-1, stages), nullptr);
}

// ---------------------------------------------------------------------------------------------------------
// Pixels of generated programs, drawn with raw GL (uniforms through Apply, per-draw matrices by hand)

namespace
{
// Gives each pixel test its own builtin values, program cache and optional texture. A test fills
// the builtin vectors first and then calls Draw, because Apply loads them into the program during
// the draw; values set afterwards show up in the next Draw.
class FixedFunctionPixels : public FixedFunctionGLES
{
protected:
    void SetUp() override
    {
        FixedFunctionGLES::SetUp();
        builtins = std::make_unique<BuiltinShaderParamValues>();
        builtins->Reset();
        cache = std::make_unique<FixedFunctionProgramCache>(IsES2() ? 200 : 300);
    }
    void TearDown() override
    {
        // Programs and the texture are GL objects, so they go before the base fixture takes its
        // turn. Left to the member's destructor, the cache would be destroyed after TearDown had
        // finished.
        cache.reset();
        if (texture != 0)
            glDeleteTextures(1, &texture);
        FixedFunctionGLES::TearDown();
    }

    void SetVector(const char* name, float x, float y, float z, float w)
    {
        int index = -1;
        // A fatal check inside a helper leaves the helper and not the test. An unknown name marks
        // the test as failed, the vector stays as it was and the drawing below still runs.
        ASSERT_TRUE(FindBuiltinVector(name, index)) << name;
        builtins->vectors[index] = Vector4f(x, y, z, w);
    }

    void MakeTexture(const unsigned char rgba[4])
    {
        // Overwrites the member that TearDown deletes, so a test should call this once. The
        // texture stays bound to unit 0, the unit that u_sampler0 reads. As it is one texel in
        // size, every coordinate gives the same colour.
        glGenTextures(1, &texture);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }

    // Clears to black and draws a quad over the target at depth z with the key's program: per-corner
    // alpha of a white vertex colour (left corners 0, right 255) when the key reads vertex colours, a
    // constant texture coordinate and normal.
    void Draw(const FixedFunctionStateKey& key, float z = 0.0f, Vector4f normal = Vector4f(0, 0, 1, 0))
    {
        FixedFunctionProgramGLES* program = cache->GetProgram(key);
        ASSERT_NE(program->GetGLProgram(), 0u);
        const GLuint name = program->GetGLProgram();
        glBindFramebuffer(GL_FRAMEBUFFER, EglTestContext::Get().GetLayerFramebuffer());
        glViewport(0, 0, EglTestContext::kWidth, EglTestContext::kHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Apply has to come before the matrices: it makes the program current, and the glUniform
        // calls below write to whatever program is current.
        program->Apply(*builtins);
        static const float kIdentity4[] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        static const float kIdentity3[] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        for (const char* matrix : {"glstate_matrix_mvp", "glstate_matrix_modelview0", "glstate_matrix_texture0"})
            if (GLint location = glGetUniformLocation(name, matrix); location >= 0)
                glUniformMatrix4fv(location, 1, GL_FALSE, kIdentity4);
        if (GLint location = glGetUniformLocation(name, "_glesNormalMatrix"); location >= 0)
            glUniformMatrix3fv(location, 1, GL_FALSE, kIdentity3);
        // Lower left, lower right, upper left, upper right: the order in which a four-vertex strip
        // covers the whole target. The colours below follow it, so that alpha is 0 at both left
        // corners and 255 at both right ones.
        const float corners[] = {-1, -1, z, 1, 1, -1, z, 1, -1, 1, z, 1, 1, 1, z, 1};
        static const unsigned char kColors[] = {255, 255, 255, 0,   255, 255, 255, 255,
                                                255, 255, 255, 0,   255, 255, 255, 255};
        // With no buffer bound, the attribute pointers are taken as addresses in client memory. A
        // buffer left bound would turn them into offsets.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, corners);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, kColors);
        // Arrays 2 and 3 are not enabled, so GL uses these constants for all four vertices: the
        // normal in attribute 2, the first texture coordinate in 3. They are context state that
        // outlives a draw and are therefore set anew each time.
        glVertexAttrib4f(2, normal.x, normal.y, normal.z, 0.0f);
        glVertexAttrib4f(3, 0.5f, 0.5f, 0.0f, 1.0f);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDisableVertexAttribArray(0);
        glDisableVertexAttribArray(1);
        // This raw call goes past the bookkeeping of a current DeviceStateGLES, which would still
        // remember the program and skip the next glUseProgram. The pixel tests make no such state
        // current themselves.
        glUseProgram(0);
    }

    static std::array<int, 4> Pixel(int x, int y)
    {
        unsigned char rgba[4] = {};
        EglTestContext::Get().ReadPixel(x, y, rgba);
        // Widened to int so that differences are taken with signs and failures print numbers
        // instead of characters.
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    static void ExpectNear(const std::array<int, 4>& actual, const std::array<int, 4>& expected, int tolerance)
    {
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(actual[i], expected[i], tolerance)
                << "channel " << i << " of (" << actual[0] << ", " << actual[1] << ", " << actual[2] << ", "
                << actual[3] << ")";
    }

    std::unique_ptr<BuiltinShaderParamValues> builtins;
    std::unique_ptr<FixedFunctionProgramCache> cache;
    GLuint texture = 0;
};
} // namespace

TEST_F(FixedFunctionPixels, ModulateTimesTwoCombinesTheTextureWithTheUniformColour)
{
    const unsigned char texel[4] = {128, 255, 64, 255};
    MakeTexture(texel);
    auto state = CleanState();
    state->meshHasVertexColors = false;
    SetUnit(*state, 0, 2, 0, Word(1, 1, 0, 0, 0, 2), Word(1, 1, 0, 0, 0, 2));
    SetVector("_glesFFColor", 0.5f, 0.25f, 0.75f, 1.0f);
    Draw(Build(*state));
    // (128, 255, 64) / 255 times (0.5, 0.25, 0.75) times 2; alpha saturates.
    ExpectNear(Pixel(32, 32), {128, 128, 96, 255}, 2);
    ExpectNear(Pixel(2, 61), {128, 128, 96, 255}, 2);
}

TEST_F(FixedFunctionPixels, LinearFogMixesTheFogColourByDepth)
{
    auto state = CleanState();
    state->meshHasVertexColors = false;
    SetVector("_glesFFColor", 1.0f, 0.0f, 0.0f, 1.0f);
    SetVector("_glesFogColor", 0.0f, 0.0f, 1.0f, 1.0f);
    // Start 0, end 1: (-1 / (end - start), end / (end - start)) in z and w.
    SetVector("_glesFogParams", 0.0f, 0.0f, -1.0f, 1.0f);
    Draw(Build(*state, 1), 0.5f);
    ExpectNear(Pixel(32, 32), {128, 0, 128, 255}, 4);
    Draw(Build(*state, 1), 0.75f);
    // At depth 0.75 the factor is 0.25: red 0.25 * 255 = 64 and blue 0.75 * 255 = 191. Alpha stays
    // 255 in both draws because fog leaves it alone.
    ExpectNear(Pixel(32, 32), {64, 0, 191, 255}, 4);
}

TEST_F(FixedFunctionPixels, AlphaGreaterKeepsTheBrighterHalfOfAGradient)
{
    auto state = CleanState();
    state->alphaFunc = 5;
    SetVector("_glesAlphaTestReference", 0.5f, 0.5f, 0.5f, 0.5f);
    Draw(Build(*state));
    int kept = 0;
    // Alpha rises from 0 at the left edge to 1 at the right, so with a reference of 0.5 about half
    // the columns pass. A passing pixel is pure white and a rejected one keeps the black clear
    // colour, so red alone tells them apart.
    for (int x = 0; x < EglTestContext::kWidth; ++x)
        kept += Pixel(x, 32)[0] == 255 ? 1 : 0;
    EXPECT_NEAR(kept, EglTestContext::kWidth / 2, 2);
    // No tolerance, because a discarded fragment leaves the cleared pixel exactly as it was.
    ExpectNear(Pixel(4, 32), {0, 0, 0, 255}, 0);
    // Red and green are checked but alpha is not, since the kept fragments write the gradient's
    // alpha, which is below 255 at this column.
    EXPECT_EQ(Pixel(60, 32)[0], 255);
    EXPECT_EQ(Pixel(60, 32)[1], 255);

    // Never: nothing is drawn.
    state->alphaFunc = 1;
    Draw(Build(*state));
    // This column was white in the first draw. Draw clears the target first, so black here means
    // that the new draw discarded it.
    ExpectNear(Pixel(60, 32), {0, 0, 0, 255}, 0);
}

TEST_F(FixedFunctionPixels, ADirectionalLightLightsAFacingSurfaceMoreThanATurnedOne)
{
    auto state = CleanState();
    state->lighting = true;
    state->lightCount = 1;
    state->lightTypes[0] = 1;
    SetVector("_glesFrontMaterial.diffuse", 0.8f, 0.8f, 0.8f, 1.0f);
    builtins->vectors[kBuiltinVecLightColor0] = Vector4f(1, 1, 1, 1);
    // For a directional light the shader uses xyz as the direction towards the light, without
    // subtracting the surface position. The light therefore shines on a surface whose normal
    // points along +z.
    builtins->vectors[kBuiltinVecLightPosition0] = Vector4f(0, 0, 1, 0);
    const FixedFunctionStateKey key = Build(*state);
    Draw(key);
    const std::array<int, 4> front = Pixel(32, 32);
    // The normal and the light direction agree, so the result is the material alone: 0.8 * 255 =
    // 204. The key has no colour material, so the gradient's vertex alpha plays no part and alpha
    // comes from the material's diffuse, 1.
    ExpectNear(front, {204, 204, 204, 255}, 4);
    const float s = std::sqrt(0.5f);
    // A unit normal turned by 45 degrees has a dot product of 0.7071 with the light direction: 0.8
    // * 0.7071 * 255 = 144. The last check states the point of the test without exact values: 204
    // lies 60 above 144, well over the 40 demanded.
    Draw(key, 0.0f, Vector4f(s, 0, s, 0));
    const std::array<int, 4> side = Pixel(32, 32);
    ExpectNear(side, {144, 144, 144, 255}, 4);
    EXPECT_GT(front[0], side[0] + 40);
}
