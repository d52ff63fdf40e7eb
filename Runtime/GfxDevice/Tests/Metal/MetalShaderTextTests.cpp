// The generated fixed-function texts: golden texts for four keys, and a table of keys whose texts must
// compile against the mock standard header (the checks a real shading-language compiler would make of
// vector widths, names and braces).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/Metal/FixedFunctionMSL.h"
#include "Runtime/GfxDevice/OpenGLES/FixedFunctionStateGLES.h"
#include "Runtime/GfxDevice/Tests/Metal/MetalSyntaxCheck.h"

namespace
{
// A two-argument combiner word: operation, argument A (source, operand), argument B, scale.
uint32_t Word(int operation, int sourceA, int operandA, int sourceB = 0, int operandB = 0, int scale = 1)
{
    // The fields from the low end: source B at bit 0, operand B at 2, operation at 8, source A at
    // 16, operand A at 18, scale at 24. Word(1, 1, 0) is 1<<8 | 1<<16 | 1<<24 = 0x01010100. Values
    // are not masked, so one too large for its field would spill into the next.
    return uint32_t(sourceB) | uint32_t(operandB) << 2 | uint32_t(operation) << 8 | uint32_t(sourceA) << 16 |
           uint32_t(operandA) << 18 | uint32_t(scale) << 24;
}

// A three-argument word: function (0 lerp, 1 multiply-add, 3 multiply-subtract), A, B and Z sources.
uint32_t Word3(int function, int sourceA, int sourceB, int sourceZ, int operandZ = 0)
{
    // Bit 15 marks the three-argument form; the operations passed to Word here stay far below it.
    // Function 0 with sources 1, 0 and 2 gives 0x8000 | 2<<8 | 1<<16 | 1<<24 = 0x01018200. The
    // scale is fixed at 1.
    return uint32_t(sourceB) | uint32_t(sourceZ) << 8 | uint32_t(operandZ) << 11 | uint32_t(function) << 13 |
           0x8000u | uint32_t(sourceA) << 16 | 1u << 24;
}

// Operation 1 on sources 1 and 0. Source 1 is the unit's own texture, so a unit with this word
// counts as used.
const uint32_t kModulateTexture = Word(1, 1, 0, 0, 0);
// Reads source 0 and not the texture. The word is 0x01000000 rather than 0, because the scale of 1
// is stored too.
const uint32_t kReplacePrevious = Word(0, 0, 0);

FixedFunctionStateKey EmptyKey()
{
    FixedFunctionStateKey key;
    // Clears the padding together with the fields, so a key depends on nothing but what its
    // builder sets afterwards.
    std::memset(&key, 0, sizeof(key));
    return key;
}

// Brings the lighting, specular, cube, texture matrix and fog branches into one text. Light 0 has
// type 2, and bit 0 of cubeMask makes unit 0 a cube unit.
FixedFunctionStateKey LitCubeFogKey()
{
    FixedFunctionStateKey key = EmptyKey();
    key.flags = kFFFlagLighting | kFFFlagSpecular | kFFFlagHasNormal;
    key.lightCount = 1;
    key.lightTypes = 2;
    key.unitCount = 1;
    key.cubeMask = 1;
    key.texGen[0] = 4;
    key.textureMatrixBits = 1;
    key.colorCombiners[0] = kModulateTexture;
    key.alphaCombiners[0] = kModulateTexture;
    key.fogMode = 3;
    return key;
}

FixedFunctionStateKey TwoStageKey()
{
    FixedFunctionStateKey key = EmptyKey();
    key.unitCount = 2;
    // Colour and alpha of unit 0 get different operations, so they cannot share one statement.
    // Unit 1 then has the same three-argument word for both, which covers the other path.
    key.colorCombiners[0] = Word(1, 1, 0, 3, 0);
    key.alphaCombiners[0] = Word(0, 3, 1);
    key.colorCombiners[1] = Word3(0, 1, 0, 2, 0);
    key.alphaCombiners[1] = Word3(0, 1, 0, 2, 0);
    key.alphaTest = 5;
    return key;
}

FixedFunctionStateKey EightLightKey()
{
    FixedFunctionStateKey key = EmptyKey();
    key.flags = kFFFlagLighting | kFFFlagHasNormal | kFFFlagColorMaterialAmbientDiffuse;
    key.lightCount = 8;
    // Four bits per light, with light 0 in the lowest digit: the types are 1, 0, 1, 2, 1, 0, 1, 2,
    // so each of the three types used in these tests occurs.
    key.lightTypes = 0x21012101u;
    return key;
}

// A missing file gives an empty string, which makes the comparison with a golden text fail rather
// than pass. Binary mode keeps line endings as they are on disk.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Returns an empty string on success, so a test can compare with "" and have the diagnostics and
// the full text printed when that fails.
std::string Compiled(const std::string& text)
{
    std::string diagnostics;
    return CheckMetalSyntax(text, diagnostics) ? std::string() : diagnostics + "\n--- text ---\n" + text;
}

// The search goes on one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Golden texts live in Golden/ beside this file; KAVRA_WRITE_GOLDEN=1 rewrites them (then read them).
TEST(MetalShaderText, GoldenTextsOfFourKeys)
{
    const struct
    {
        const char* name;
        FixedFunctionStateKey key;
    } cases[] = {{"Empty", EmptyKey()},
                 {"LitCubeFog", LitCubeFogKey()},
                 {"TwoStages", TwoStageKey()},
                 {"EightLights", EightLightKey()}};
    // Being set is what counts, not the value; even KAVRA_WRITE_GOLDEN=0 turns writing on.
    const bool write = std::getenv("KAVRA_WRITE_GOLDEN") != nullptr;
    for (const auto& c : cases)
    {
        const std::string path = std::string(KAVRA_METAL_TEST_DIR "/Golden/FixedFunction") + c.name + ".metal";
        const std::string text = GenerateFixedFunctionMSL(c.key);
        // The stream is a temporary that closes at the end of its statement, so the file is
        // complete before ReadFile opens it below. In this mode the comparison reads back what was
        // just written, and the compile check is what still tests the text.
        if (write)
            std::ofstream(path, std::ios::binary) << text;
        EXPECT_EQ(text, ReadFile(path)) << c.name;
        EXPECT_EQ(Compiled(text), "") << c.name;
    }
}

TEST(MetalShaderText, TheSeparateTextsAreTheHalvesOfTheLibraryText)
{
    const FixedFunctionStateKey key = LitCubeFogKey();
    const std::string header = "#include <metal_stdlib>\nusing namespace metal;\n";
    const std::string vertex = GenerateFixedFunctionVertexMSL(key);
    const std::string fragment = GenerateFixedFunctionFragmentMSL(key);
    // Both separate texts start with the same header. Cutting it off each leaves one copy at the
    // top of the library text, followed by the vertex half and then the fragment half.
    EXPECT_EQ(GenerateFixedFunctionMSL(key), header + "\n\n/* Vertex Program */\n\n" + vertex.substr(header.size()) +
                                                 "\n\n/* Fragment Shader */\n\n" + fragment.substr(header.size()));
    // Each half must also compile alone, which shows that neither relies on a declaration in the
    // other.
    EXPECT_EQ(Compiled(vertex), "");
    EXPECT_EQ(Compiled(fragment), "");
}

// Keys across the state space; each text must compile.
TEST(MetalShaderText, TheTextsOfATableOfKeysCompile)
{
    std::vector<FixedFunctionStateKey> keys = {EmptyKey(), LitCubeFogKey(), TwoStageKey(), EightLightKey()};
    // Starts each key from the empty one and passes it by reference to the given function, so a
    // case states just what it changes and nothing carries over from the case before.
    const auto add = [&](auto change) {
        FixedFunctionStateKey key = EmptyKey();
        change(key);
        keys.push_back(key);
    };
    // Texgen modes on plain and cube units, with and without matrices and projection.
    for (int texGen = 0; texGen <= 5; ++texGen)
        for (int cube = 0; cube <= 1; ++cube)
            add([&](FixedFunctionStateKey& k) {
                k.unitCount = 1;
                k.cubeMask = uint8_t(cube);
                k.texGen[0] = texGen;
                // Mode 0 is tried without a matrix bit and the other modes with bit 0 set; the key
                // after this loop adds mode 0 with both low bits.
                k.textureMatrixBits = texGen == 0 ? 0u : 1u;
                k.colorCombiners[0] = k.alphaCombiners[0] = kModulateTexture;
            });
    add([](FixedFunctionStateKey& k) {
        k.unitCount = 1;
        k.textureMatrixBits = 3;
        k.colorCombiners[0] = k.alphaCombiners[0] = kModulateTexture;
    });
    // Every operation on its own unit, colour and alpha different (eight units).
    add([](FixedFunctionStateKey& k) {
        k.unitCount = 8;
        for (int unit = 0; unit < 8; ++unit)
        {
            // The operation equals the unit number, 0 to 7, and the operands go round their four
            // values. Units 0, 3 and 6 use a scale of 2, the others 1.
            k.colorCombiners[unit] = Word(unit, 1, unit % 4, 2, (unit + 1) % 4, unit % 3 == 0 ? 2 : 1);
            // Alpha stays within operations 0 to 5, so units 6 and 7 start again at 0 and 1 while
            // their colour uses 6 and 7.
            k.alphaCombiners[unit] = Word(unit % 6, 2, 1, 3, 3);
        }
    });
    add([](FixedFunctionStateKey& k) {
        k.unitCount = 4;
        // Covers what the previous key leaves out: operation 6 in alpha, operation 8, and the
        // three-argument functions 1 and 3. Unit 0 uses one word for both channels, unit 1
        // combines two dot products.
        k.colorCombiners[0] = k.alphaCombiners[0] = Word(6, 1, 0, 3, 0);
        k.colorCombiners[1] = Word(7, 1, 0, 2, 0);
        k.alphaCombiners[1] = Word(6, 0, 0, 1, 0);
        k.colorCombiners[2] = k.alphaCombiners[2] = Word(8, 1, 0, 0, 0);
        k.colorCombiners[3] = Word3(1, 1, 2, 3, 1);
        k.alphaCombiners[3] = Word3(3, 0, 1, 2, 0);
    });
    // A unit whose combiners never read its texture, and the last unit's constant colour.
    add([](FixedFunctionStateKey& k) {
        k.unitCount = 8;
        for (int unit = 0; unit < 8; ++unit)
            k.colorCombiners[unit] = k.alphaCombiners[unit] = kReplacePrevious;
        // Overrides what the loop set for unit 7. Its sources are 2 and 0, the constant colour and
        // the previous result, so this unit does not read its texture either.
        k.colorCombiners[7] = k.alphaCombiners[7] = Word(1, 2, 0, 0, 0);
    });
    // Lighting variants: colour material modes, specular, no normal, all directional, spot lights.
    for (uint16_t flags : {uint16_t(kFFFlagLighting), uint16_t(kFFFlagLighting | kFFFlagHasNormal),
                           uint16_t(kFFFlagLighting | kFFFlagHasNormal | kFFFlagColorMaterialEmission),
                           uint16_t(kFFFlagLighting | kFFFlagHasNormal | kFFFlagSpecular | kFFFlagNoVertexColor),
                           uint16_t(kFFFlagLighting | kFFFlagHasNormal | kFFFlagAllLightsDirectional),
                           uint16_t(kFFFlagNoVertexColor)})
        add([&](FixedFunctionStateKey& k) {
            k.flags = flags;
            // The last entry of the list has no lighting flag and gets a light count of 0, which
            // tests a missing vertex colour on its own.
            k.lightCount = (flags & kFFFlagLighting) != 0 ? 3 : 0;
            // 0x111 gives the three lights type 1, to agree with the flag; 0x210 gives lights 0, 1
            // and 2 the types 0, 1 and 2.
            k.lightTypes = (flags & kFFFlagAllLightsDirectional) != 0 ? 0x111u : 0x210u;
        });
    // Fog modes (4 is not one) and every alpha-test function.
    for (int fog = 0; fog <= 4; ++fog)
        add([&](FixedFunctionStateKey& k) { k.fogMode = int8_t(fog); });
    for (int alpha = 0; alpha <= 8; ++alpha)
        add([&](FixedFunctionStateKey& k) { k.alphaTest = int8_t(alpha); });
    // Eight units and eight lights with everything on.
    add([](FixedFunctionStateKey& k) {
        // Replaces the empty key as a whole, so it has to come before the other assignments.
        k = EightLightKey();
        k.flags |= kFFFlagSpecular;
        k.unitCount = 8;
        // Bits 0 and 7 make the first and the last unit cube units, with plain units between them.
        k.cubeMask = 0x81;
        for (int unit = 0; unit < 8; ++unit)
        {
            k.texGen[unit] = unit % 4;
            k.colorCombiners[unit] = k.alphaCombiners[unit] = Word(unit % 10, 1, 0, 2, 0);
        }
        k.textureMatrixBits = 0xFFFF;
        k.fogMode = 1;
        k.alphaTest = 7;
    });
    // A guard against a table that has lost its loops. The cases above add up to 41: 4 + 12 + 4 +
    // 6 + 5 + 9 + 1.
    ASSERT_GE(keys.size(), 30u);
    // The number printed on failure is the position in the order of adding, with the four named
    // keys at 0 to 3.
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(Compiled(GenerateFixedFunctionMSL(keys[i])), "") << "key " << i;
}

// A wrong text really fails the check (so that the table above proves something).
TEST(MetalShaderText, TheCheckRefusesAWideningAssignment)
{
    // Assigning a float3 to a float4 is the kind of width mistake that a generator can make
    // without it showing in the text.
    const std::string bad = "#include <metal_stdlib>\nusing namespace metal;\n"
                            "vertex float4 f(float3 p) { float4 o; o = p; return o; }\n";
    std::string diagnostics;
    EXPECT_FALSE(CheckMetalSyntax(bad, diagnostics));
    // Checks that the refusal comes with a reported error and not just a false result.
    EXPECT_NE(diagnostics.find("error"), std::string::npos);
}

TEST(MetalShaderText, TexGenTwoOnACubeUnitWritesAFloat4AndSamplesItsXyz)
{
    FixedFunctionStateKey key = EmptyKey();
    key.unitCount = 1;
    key.cubeMask = 1;
    key.texGen[0] = 2;
    key.colorCombiners[0] = key.alphaCombiners[0] = kModulateTexture;
    const std::string text = GenerateFixedFunctionMSL(key);
    // The member is declared once as vertex output and once as fragment input. Both must have the
    // same type for the stages to link.
    EXPECT_EQ(Count(text, "\tfloat4 texcoord0;\n"), 2u);
    // The extra 1 makes the coordinate a point, so the translation part of the matrix takes
    // effect.
    EXPECT_NE(text.find("    mtl_o.texcoord0 = mtl_u.matrix_texture0 * float4(mtl_i.texcoord0, 1);\n"),
              std::string::npos);
    // A cube texture is sampled with a three-component direction, so the fourth component must be
    // dropped here.
    EXPECT_NE(text.find("tex0.sample(smp0, mtl_i.texcoord0.xyz);"), std::string::npos);
    EXPECT_EQ(Compiled(text), "");
}

TEST(MetalShaderText, LightingWithoutColourMaterialTakesNoVertexColour)
{
    FixedFunctionStateKey key = EmptyKey();
    // No colour material flag is set, so the lit colour does not depend on the vertex colour and
    // the attribute would be an input that nothing reads.
    key.flags = kFFFlagLighting | kFFFlagHasNormal;
    key.lightCount = 1;
    key.lightTypes = 1;
    const std::string text = GenerateFixedFunctionMSL(key);
    // Two searches, since the attribute could be declared without being used or the name could
    // remain in the body.
    EXPECT_EQ(text.find("color [[attribute("), std::string::npos);
    EXPECT_EQ(text.find("vertexColor"), std::string::npos);
    EXPECT_NE(text.find("\tfloat3 normal [[attribute(1)]];\n"), std::string::npos);
}

TEST(MetalShaderText, AnUnusedUnitKeepsItsTextureArgumentsButNoCoordinates)
{
    FixedFunctionStateKey key = EmptyKey();
    key.unitCount = 2;
    // Unit 0 passes the previous result on and unit 1 samples, so a gap lies before the unit in
    // use.
    key.colorCombiners[0] = key.alphaCombiners[0] = kReplacePrevious;
    key.colorCombiners[1] = key.alphaCombiners[1] = kModulateTexture;
    const std::string text = GenerateFixedFunctionMSL(key);
    // Use depends on whether a combiner reads the unit's texture. Unit 2 lies beyond unitCount and
    // is unused whatever its words hold.
    EXPECT_TRUE(IsTextureUnitUsedMetal(key, 1));
    EXPECT_FALSE(IsTextureUnitUsedMetal(key, 0));
    EXPECT_FALSE(IsTextureUnitUsedMetal(key, 2));
    EXPECT_EQ(text.find("texcoord0"), std::string::npos);
    EXPECT_NE(text.find("\tfloat3 texcoord1 [[attribute(2)]];\n"), std::string::npos);
    // Texture and sampler 0 remain in the parameter list though nothing samples them, while the
    // coordinate is gone from both stages.
    EXPECT_NE(text.find("\ttexture2d<float> tex0 [[texture(0)]], sampler smp0 [[sampler(0)]],\n"), std::string::npos);
}

// Units 4-7 read constant colours that the fragment block declares (144 bytes with the reference).
TEST(MetalShaderText, EveryUnitHasItsEnvironmentColour)
{
    const FixedFunctionUniformMetal* rows = GetFixedFunctionUniformsMetal();
    int32_t vertexBytes = 0;
    int32_t fragmentBytes = 0;
    // The rows are one table, vertex rows first and fragment rows after them. The conditional
    // yields one of the two variables itself, so += adds to the right sum.
    for (int row = 0; row < kFixedFunctionUniformRowsMetal; ++row)
        (row < kFixedFunctionVertexUniformRows ? vertexBytes : fragmentBytes) += rows[row].size;
    // Matrices fill the first 768 bytes and 41 vectors of 16 bytes follow: 768 + 656 = 1424. On
    // the fragment side, eight colours and the reference make 9 x 16 = 144.
    EXPECT_EQ(vertexBytes, 1424);
    EXPECT_EQ(fragmentBytes, 144);
    EXPECT_STREQ(rows[kFixedFunctionVertexUniformRows + 7].member, "textureEnvColor7");

    GpuProgramParameters vertex;
    GpuProgramParameters fragment;
    BuildFixedFunctionUniformLayoutsMetal(vertex, fragment);
    ASSERT_EQ(vertex.GetConstantBuffers().size(), 1u);
    // The layout built for the parameters must have the same sizes as the row table; otherwise
    // values would be written at offsets that the shader does not read.
    EXPECT_EQ(vertex.GetConstantBuffers()[0].size, 1424);
    EXPECT_EQ(fragment.GetConstantBuffers()[0].size, 144);
    // The matrices are per-draw built-ins: mvp at 0, the last texture matrix at 704, the normal matrix at 192.
    EXPECT_EQ(vertex.GetBuiltinIndices().mat[0].gpuIndex, 0);
    // This matrix takes 64 bytes and so ends at 704 + 64 = 768, exactly where the vectors begin.
    EXPECT_EQ(vertex.GetBuiltinIndices().mat[13].gpuIndex, 704);
    EXPECT_EQ(vertex.GetBuiltinIndices().mat[14].gpuIndex, 192);
    // The vectors start at 768: fogColor first, light 7's attenuation last (768 + 40 x 16).
    const auto& values = vertex.GetConstantBuffers()[0].valueParams;
    ASSERT_EQ(values.size(), 41u);
    // Starts above any real offset, so the first value replaces it. Taking the minimum and maximum
    // makes the check independent of the order of the parameters.
    int32_t lowest = 1 << 30;
    int32_t highest = 0;
    for (const auto& p : values)
    {
        lowest = std::min(lowest, p.index);
        highest = std::max(highest, p.index);
    }
    EXPECT_EQ(lowest, 768);
    // The last vector begins at 1408 and ends at 1424, the size of the block, so nothing is left
    // over behind it.
    EXPECT_EQ(highest, 768 + 40 * 16);
}

TEST(MetalShaderText, AlphaFunctionOneDiscardsAndStillWritesTheOutput)
{
    FixedFunctionStateKey key = EmptyKey();
    key.alphaTest = 1;
    const std::string text = GenerateFixedFunctionFragmentMSL(key);
    // In Metal, discard_fragment does not return from the function. The code after it still runs,
    // and the output must still be assigned before the return.
    const size_t discard = text.find("        discard_fragment();\n");
    ASSERT_NE(discard, std::string::npos);
    EXPECT_GT(text.find("\tmtl_o.fragData0 = color;\n"), discard);
    key.alphaTest = 2;
    // The condition includes equality: with a reference of 0.5, an alpha of 0.5 meets it and 0.4
    // does not.
    EXPECT_NE(GenerateFixedFunctionFragmentMSL(key).find("    if(color.a >= mtl_u.alphaTestReference.a)\n"),
              std::string::npos);
}

TEST(MetalShaderText, UnknownOperationsAndSourcesWriteNeutralValues)
{
    ScopedLogCapture capture;
    std::string out;
    // Function 2 is the one missing from the list above Word3. The result is opaque white, so the
    // text stays valid, and the log names it as operation 10.
    WriteCombinerMSL(out, 0, Word3(2, 1, 0, 0), 0);
    EXPECT_EQ(out, "        color = float4(1.0);\n");
    // The writers append to the string, so it is emptied before the next text is compared.
    out.clear();
    WriteCombinerArgumentMSL(out, 3, 1, 2, 7);
    // The unknown source 7 becomes float4(1.0), but the complement and the .rgb selection are
    // still written around it, which makes the value 1 - 1 = 0.
    EXPECT_EQ(out, "(float4(1.0) - float4(1.0)).rgb");
    bool operation = false;
    bool source = false;
    // The two messages are looked for independently, so their order and other entries between them
    // do not matter.
    for (const std::string& text : capture.Texts())
    {
        operation = operation || text.find("Error: Unknown combiner operation 10") != std::string::npos;
        source = source || text.find("Error: Unsupported combiner source 7") != std::string::npos;
    }
    EXPECT_TRUE(operation);
    EXPECT_TRUE(source);
}

TEST(MetalShaderText, DotThreeTextsPerChannel)
{
    std::string out;
    // The last argument selects the channels: 0 writes both, 1 rgb and 2 alpha. For operation 6
    // with both, the dot product fills rgb and alpha is taken from argument A. If both colours are
    // (1, 0.5, 0.5), the result is 4 x 0.5 x 0.5 = 1.
    WriteCombinerMSL(out, 0, Word(6, 1, 0, 3, 0), 0);
    EXPECT_EQ(out, "        color = float4(float3(4.0 * dot((texture).rgb - float3(0.5), (mtl_i.v_color).rgb - "
                   "float3(0.5))), (texture).a);\n");
    out.clear();
    // Alpha alone receives the scalar result, yet the dot product still works on the rgb parts of
    // both arguments.
    WriteCombinerMSL(out, 0, Word(6, 1, 0, 3, 0), 2);
    EXPECT_EQ(out, "        color.a = float(4.0* dot((texture).rgb - float3(0.5), (mtl_i.v_color).rgb - "
                   "float3(0.5)));\n");
    out.clear();
    // Operation 7 limited to rgb gives the same product as operation 6, and the statement leaves
    // color.a untouched.
    WriteCombinerMSL(out, 0, Word(7, 1, 0, 3, 0), 1);
    EXPECT_EQ(out, "        color.rgb = float3(4.0 * dot((texture).rgb - float3(0.5), (mtl_i.v_color).rgb - "
                   "float3(0.5)));\n");
}
} // namespace
