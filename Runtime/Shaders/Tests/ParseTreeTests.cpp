#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Shaders/Language/SurfexParser.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderKeywords.h"

using namespace Surfex;

namespace
{
std::unique_ptr<ParsedShader> Parse(const std::string& text, ShaderErrors& errors)
{
    return ParseShaderText(text.data(), text.size(), 8, errors);
}

std::unique_ptr<ParsedShader> ParseProperty(const std::string& line, ShaderErrors& errors)
{
    return Parse("Shader \"P\" { Properties { " + line + " } SubShader { Pass { } } }", errors);
}

const ParserPass& FirstPass(const ParsedShader& shader)
{
    return static_cast<const ParserPass&>(*shader.subShaders.at(0)->passes.at(0));
}

const ParsedSubProgram& FirstSubProgram(const ParsedShader& shader)
{
    return *FirstPass(shader).programs[kProgramVertex]->subPrograms.at(0);
}
} // namespace

TEST(ShaderPropertyDeclarations, OneLineEach)
{
    const std::string longName(5000, 'n');
    const std::string longAttribute(5000, 'a');
    struct Case
    {
        std::string line;
        int kind;
        int flags;
        std::vector<std::string> attributes;
        float value[4];
        TexturePropertyDefault texture;
    };
    auto tex = [](const char* matrix, const char* name, int dimension, int texGen) {
        TexturePropertyDefault d;
        d.matrixName = matrix;
        d.defaultTextureName = name;
        d.dimension = dimension;
        d.texGenMode = texGen;
        return d;
    };
    const TexturePropertyDefault none = tex("", "", 5, 0);
    const std::vector<Case> cases = {
        {"_C (\"Tint\", Color) = (1, 0.5, 0.25, 1)", kShaderPropertyColor, 0, {}, {1, 0.5f, 0.25f, 1}, none},
        {"_V (\"V\", Vector) = (1, 2, 3, 4)", kShaderPropertyVector, 0, {}, {1, 2, 3, 4}, none},
        {"_F (\"F\", Float) = 2.5", kShaderPropertyFloat, 0, {}, {2.5f, 0, 0, 0}, none},
        {"_I (\"I\", Int) = 3", kShaderPropertyFloat, 0, {}, {3, 0, 0, 0}, none},
        // Float and Int with a vector default are vectors.
        {"_FV (\"F\", Float) = (1, 2, 3, 4)", kShaderPropertyVector, 0, {}, {1, 2, 3, 4}, none},
        {"_IV (\"I\", Int) = (5, 6, 7, 8)", kShaderPropertyVector, 0, {}, {5, 6, 7, 8}, none},
        // Range: (default, minimum, maximum, 0) although the text writes minimum and maximum first.
        {"_R (\"R\", Range(0, 10)) = 2", kShaderPropertyRange, 0, {}, {2, 0, 10, 0}, none},
        {"[hideininspector] [PERRENDERERDATA] _H (\"H\", Float) = 1", kShaderPropertyFloat, 3, {}, {1, 0, 0, 0}, none},
        {"[HideInInspector] [HideInInspector] _H (\"H\", Float) = 1", kShaderPropertyFloat, 1, {}, {1, 0, 0, 0}, none},
        {"[Toggle] [HideInInspector] [Header] _T (\"T\", Float) = 0", kShaderPropertyFloat, 1, {"Toggle", "Header"},
         {0, 0, 0, 0}, none},
        // Only A-Z fold: a near miss is kept as written.
        {"[HideInInspector_] _N (\"N\", Float) = 0", kShaderPropertyFloat, 0, {"HideInInspector_"}, {0, 0, 0, 0}, none},
        {"[" + longAttribute + "] " + longName + " (\"\", Float) = 0", kShaderPropertyFloat, 0, {longAttribute},
         {0, 0, 0, 0}, none},
        {"_MainTex (\"Base\", 2D) = \"white\" { }", kShaderPropertyTexture, 0, {}, {0, 0, 0, 0}, tex("", "white", 2, 0)},
        {"_MainTex (\"Base\", 2D) = \"white\"", kShaderPropertyTexture, 0, {}, {0, 0, 0, 0}, tex("", "white", 2, 0)},
        // The declared dimension wins over one inside the block.
        {"_E (\"E\", Cube) = \"\" { 2D TexGen CubeReflect Matrix [_Rot] }", kShaderPropertyTexture, 0, {},
         {0, 0, 0, 0}, tex("_Rot", "", 4, 4)},
        {"_A (\"A\", Any) = \"black\" { TexGen SphereMap }", kShaderPropertyTexture, 0, {}, {0, 0, 0, 0},
         tex("", "black", 5, 1)},
        {"_D (\"D\", 3D) = \"\" { }", kShaderPropertyTexture, 0, {}, {0, 0, 0, 0}, tex("", "", 3, 0)},
    };
    for (const Case& c : cases)
    {
        ShaderErrors errors;
        auto shader = ParseProperty(c.line, errors);
        ASSERT_TRUE(shader) << c.line.substr(0, 80);
        ASSERT_EQ(shader->properties.size(), 1u) << c.line.substr(0, 80);
        const ShaderPropertyDecl& decl = shader->properties[0];
        const std::string label = c.line.substr(0, 80);
        EXPECT_EQ(decl.kind, c.kind) << label;
        EXPECT_EQ(decl.flags, c.flags) << label;
        EXPECT_EQ(decl.attributes, c.attributes) << label;
        EXPECT_EQ(std::memcmp(decl.defaultValue, c.value, sizeof(c.value)), 0) << label;
        EXPECT_EQ(decl.textureDefault.matrixName, c.texture.matrixName) << label;
        EXPECT_EQ(decl.textureDefault.defaultTextureName, c.texture.defaultTextureName) << label;
        EXPECT_EQ(decl.textureDefault.dimension, c.texture.dimension) << label;
        EXPECT_EQ(decl.textureDefault.texGenMode, c.texture.texGenMode) << label;
    }

    // An empty attribute list and the record's own Init.
    ShaderPropertyDecl decl;
    decl.Init("", "", kShaderPropertyFloat, {""});
    EXPECT_EQ(decl.attributes, std::vector<std::string>{""});
    EXPECT_EQ(decl.textureDefault.dimension, 5);
    TexturePropertyDefault reset = tex("m", "n", 2, 3);
    reset.Init();
    EXPECT_TRUE(reset.matrixName.empty() && reset.defaultTextureName.empty());
    EXPECT_EQ(reset.dimension, 5);
    EXPECT_EQ(reset.texGenMode, 0);
}

TEST(ParsedChannelBindings, SourceNameByTarget)
{
    struct Case
    {
        const char* source;
        const char* target;
        int targetSlot;
        bool accepted;
        int stored; // the slot's entry afterwards
        uint32_t targetMask, sourceMask;
    };
    const Case cases[] = {
        {"vertex", "Vertex", 1, true, 0, 1u << 1, 1u << 0},
        {"Vertex", "Vertex", 1, true, 0, 1u << 1, 1u << 0},
        {"NORMAL", "Normal", 3, true, 1, 1u << 3, 1u << 1},
        {"normal", "Color", 2, false, -1, 0, 0},
        {"color", "Color0", 2, true, 2, 1u << 2, 1u << 2},
        {"texcoord", "TexCoord0", 5, true, 3, 1u << 5, 1u << 3},
        {"TexCoord1", "TexCoord7", 12, true, 4, 1u << 12, 1u << 4},
        {"tangent", "TexCoord", 4, true, 5, 1u << 4, 1u << 5},
        {"tangent", "ATTR15", 28, true, 5, 1u << 28, 1u << 5},
        {"tangent", "Vertex", 1, false, -1, 0, 0},
        {"tangent", "Normal", 3, false, -1, 0, 0},
        {"vertex", "ATTR0", 13, true, 0, 1u << 13, 1u << 0},
        // An unknown name (-1) passes only for a generic attribute and binds no slot (its bit 31 stays in
        // the block's table, which the state takes slot by slot).
        {"texcoord2", "ATTR3", 16, true, -1, 0, 0},
        {"texcoord2", "TexCoord2", 7, false, -1, 0, 0},
        {"", "Vertex", 1, false, -1, 0, 0},
    };
    for (const Case& c : cases)
    {
        const std::string label = std::string(c.source) + " -> " + c.target;
        ShaderErrors errors;
        auto shader = Parse(std::string("Shader \"B\" { SubShader { Pass { BindChannels { Bind \"") + c.source +
                                "\", " + c.target + " } } } }",
                            errors);
        ASSERT_TRUE(shader) << label;
        const ParsedChannelBindings& b = FirstPass(*shader).state.channels;
        EXPECT_EQ(b.targetSource[c.targetSlot], c.stored) << label;
        EXPECT_EQ(b.targetMask, c.targetMask) << label;
        EXPECT_EQ(b.sourceMask, c.sourceMask) << label;
        const int source = GetVertexChannelFromName(c.source);
        const std::string message = "Invalid channel binding (" + std::to_string(source) + " to " +
                                    std::to_string(c.targetSlot) + ")";
        EXPECT_EQ(errors.Contains(message, 0, false), !c.accepted) << label;
        EXPECT_EQ(errors.GetErrors().size(), c.accepted ? 0u : 1u) << label;
    }
}

TEST(ParsedChannelBindings, SlotZeroLaterSourcesAndMerging)
{
    ShaderErrors errors;
    auto shader = Parse("Shader \"B\" { SubShader { Pass { "
                        "BindChannels { Bind \"vertex\", Vertex Bind \"normal\", Normal } "
                        "BindChannels { Bind \"texcoord\", TexCoord0 Bind \"texcoord1\", TexCoord0 } } } }",
                        errors);
    ASSERT_TRUE(shader);
    const ParsedChannelBindings& b = FirstPass(*shader).state.channels;
    // The second block keeps the untouched slots of the first; its later source wins slot 5. The state
    // takes the block slot by slot, so it marks the winners' channels.
    EXPECT_EQ(b.targetSource[1], 0);
    EXPECT_EQ(b.targetSource[3], 1);
    EXPECT_EQ(b.targetSource[5], 4);
    EXPECT_EQ(b.targetMask, (1u << 1) | (1u << 3) | (1u << 5));
    EXPECT_EQ(b.sourceMask, (1u << 0) | (1u << 1) | (1u << 4));

    // Within one table a later source wins the slot and both stay marked.
    ParsedChannelBindings block;
    EXPECT_TRUE(block.Bind(3, 5, true, nullptr));
    EXPECT_TRUE(block.Bind(4, 5, true, nullptr));
    EXPECT_TRUE(block.Bind(-1, 16, true, nullptr));
    EXPECT_EQ(block.targetSource[5], 4);
    EXPECT_EQ(block.targetMask, 1u << 5);
    EXPECT_EQ(block.sourceMask, (1u << 3) | (1u << 4) | (1u << 31));

    // Slot 0 marks the source only.
    ParsedChannelBindings table;
    EXPECT_TRUE(table.Bind(2, 0, true, nullptr));
    EXPECT_EQ(table.targetSource[0], -1);
    EXPECT_EQ(table.targetMask, 0u);
    EXPECT_EQ(table.sourceMask, 1u << 2);
    ParsedChannelBindings destination;
    destination.Bind(0, 1, true, nullptr);
    table.Bind(-1, 20, false, nullptr);
    table.MergeInto(destination);
    EXPECT_EQ(destination.targetSource[1], 0);
    EXPECT_EQ(destination.targetSource[20], -1);
    EXPECT_EQ(destination.targetMask, 1u << 1);
}

TEST(ParsedChannelBindings, OutOfRangePairsAreRefusedValidatedOrNot)
{
    const int pairs[][2] = {{0, 29}, {0, -1}, {0, 1000}, {6, 13}, {-2, 13}, {INT32_MIN, 0}, {5, INT32_MAX}};
    for (const auto& pair : pairs)
        for (bool validate : {true, false})
        {
            ParsedChannelBindings table;
            ShaderErrors errors;
            EXPECT_FALSE(table.Bind(pair[0], pair[1], validate, &errors));
            EXPECT_TRUE(errors.Contains("Invalid channel binding (" + std::to_string(pair[0]) + " to " +
                                            std::to_string(pair[1]) + ")",
                                        0, false));
            EXPECT_EQ(table.targetMask, 0u);
            EXPECT_EQ(table.sourceMask, 0u);
        }
    // Unvalidated, every in-range pair is taken; an unknown source still binds no slot.
    ParsedChannelBindings table;
    EXPECT_TRUE(table.Bind(1, 1, false, nullptr));
    EXPECT_TRUE(table.Bind(-1, 2, false, nullptr));
    EXPECT_EQ(table.targetMask, 1u << 1);
    EXPECT_EQ(table.targetSource[2], -1);
    EXPECT_EQ(table.sourceMask, (1u << 1) | (1u << 31));
}

TEST(ParsedSubProgramLists, StatementsFillTheirLists)
{
    CleanupShaderKeywords();
    std::string keywords;
    for (int i = 0; i < 46; ++i)
        keywords += " \"KW71_" + std::to_string(i) + "\"";
    ShaderErrors errors;
    ScopedLogCapture log;
    auto shader = Parse(
        "Shader \"S\" { SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { "
        "Keywords { \"SPOT\" \"SPOT\" }" // replaced by the next list
        " Keywords {" + keywords + " }"
        " Float 0 [_Before] Vector 99999999999 [_Huge] Vector 1 [_Neg] -99999999999"
        " Matrix 4 [_MBefore]"
        " ConstBuffer \"cb0\" 32 Float 8 [_InFirst] Matrix 12 [_MInFirst] 3"
        " ConstBuffer \"cb1\" 16 ScalarHalf 0 [_InSecond] VectorShort 1 [_InSecond2] 2"
        " BindCB \"cb0\" 2 SetBuffer 3 [_Buf]"
        " SetTexture [_T0] 2D SetTexture [_T1] Cube SetTexture [_T2] 3D SetTexture 7 [_T3] 2D"
        " SetTexture 4 [_T4] 2D 9"
        " \"text\" } } } } }",
        errors);
    ASSERT_TRUE(shader);
    EXPECT_TRUE(errors.GetErrors().empty());
    const ParsedSubProgram& sp = FirstSubProgram(*shader);

    // Keywords: cleared first; 19-63 fit, the 46th new name gets 64 and sets no bit.
    EXPECT_EQ(sp.keywordMask, ~ShaderKeywordSet(0) << kBuiltinShaderKeywordCount);
    EXPECT_EQ(GetShaderKeywordIndex("KW71_45"), 64);
    EXPECT_EQ(log.Count(), 1u); // the registry's own warning

    // Values and matrices before any buffer are the sub-program's own; after one, the last buffer's.
    ASSERT_EQ(sp.valueParams.size(), 3u);
    EXPECT_EQ(sp.valueParams[0].name, "_Before");
    EXPECT_EQ(sp.valueParams[1].index, INT32_MAX); // saturated, never an undefined conversion
    EXPECT_EQ(sp.valueParams[2].count, INT32_MIN);
    ASSERT_EQ(sp.matrixParams.size(), 1u);
    ASSERT_EQ(sp.constantBuffers.size(), 2u);
    EXPECT_EQ(sp.constantBuffers[0].valueParams.size(), 1u);
    ASSERT_EQ(sp.constantBuffers[0].matrixParams.size(), 1u);
    EXPECT_EQ(sp.constantBuffers[0].matrixParams[0].count, 3);
    ASSERT_EQ(sp.constantBuffers[1].valueParams.size(), 2u);
    EXPECT_EQ(sp.constantBuffers[1].valueParams[0].type, 3);
    EXPECT_EQ(sp.constantBuffers[1].valueParams[1].type, 4);
    EXPECT_EQ(sp.constantBuffers[1].valueParams[1].count, 2);
    EXPECT_EQ(sp.constantBuffers[1].size, 16);
    ASSERT_EQ(sp.constantBufferBindings.size(), 1u);
    EXPECT_EQ(sp.constantBufferBindings[0].index, 2);
    ASSERT_EQ(sp.bufferParams.size(), 1u);
    EXPECT_EQ(sp.bufferParams[0].index, 3);

    // Texture forms: no index (index = sampler = count so far), index only (sampler = index), both.
    ASSERT_EQ(sp.textureParams.size(), 5u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(sp.textureParams[i].index, i);
        EXPECT_EQ(sp.textureParams[i].sampler, i);
    }
    EXPECT_EQ(sp.textureParams[1].dimension, 4);
    EXPECT_EQ(sp.textureParams[2].dimension, 3);
    EXPECT_EQ(sp.textureParams[3].index, 7);
    EXPECT_EQ(sp.textureParams[3].sampler, 7);
    EXPECT_EQ(sp.textureParams[4].index, 4);
    EXPECT_EQ(sp.textureParams[4].sampler, 9);
    CleanupShaderKeywords();
}

TEST(ParseTreeTeardown, NullEntriesAndEmptyProgramSlots)
{
    ShaderErrors errors;
    auto shader = Parse("Shader \"D\" { SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { \"a\" } } } "
                        "Pass { } } SubShader { Pass { } } }",
                        errors);
    ASSERT_TRUE(shader);
    // Holes everywhere: a null sub-shader, null passes, a null sub-program, five empty program slots.
    shader->subShaders.insert(shader->subShaders.begin(), nullptr);
    shader->subShaders[1]->passes.push_back(nullptr);
    shader->subShaders[1]->passes.insert(shader->subShaders[1]->passes.begin(), nullptr);
    auto& pass = static_cast<ParserPass&>(*shader->subShaders[1]->passes[1]);
    pass.programs[kProgramVertex]->subPrograms.push_back(nullptr);
    pass.programs[kProgramFragment] = std::make_unique<ParsedProgram>();
    auto empty = std::make_unique<ParsedSubProgram>();
    EXPECT_TRUE(empty->text.empty());
    pass.programs[kProgramFragment]->subPrograms.push_back(std::move(empty));
    shader->properties.push_back(ShaderPropertyDecl());
    // Freed whole (LeakSanitizer checks at exit); null is ignored.
    DestroyParsedShader(shader.release());
    DestroyParsedShader(nullptr);
}
