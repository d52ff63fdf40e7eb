#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <span>
#include <utility>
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
std::unique_ptr<ParsedShader> ParseShaderTree(const std::string& text, ShaderErrors& errors)
{
    return ParseShaderText(text.data(), text.size(), 8, errors);
}

std::unique_ptr<ParsedShader> ParseProperty(const std::string& line, ShaderErrors& errors)
{
    return ParseShaderTree("Shader \"P\" { Properties { " + line + " } SubShader { Pass { } } }", errors);
}

const ParserPass& FirstTreePass(const ParsedShader& shader)
{
    return static_cast<const ParserPass&>(*shader.subShaders.at(0)->passes.at(0));
}

const ParsedSubProgram& FirstSubProgram(const ParsedShader& shader)
{
    return *FirstTreePass(shader).programs[kProgramVertex]->subPrograms.at(0);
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
        auto shader =
            ParseShaderTree(std::string("Shader \"B\" { SubShader { Pass { BindChannels { Bind \"") +
                                c.source + "\", " + c.target + " } } } }",
                            errors);
        ASSERT_TRUE(shader) << label;
        const ParsedChannelBindings& b = FirstTreePass(*shader).state.channels;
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

// Channel names are looked up straight from the shader text, in a pass's BindChannels and a sub-program's
// Bind alike: every known name in every case, one letter short or long, and names of 0 and 5000 letters.
TEST(ParsedChannelBindings, ChannelNamesReadFromTheTextAtEveryLengthAndCase)
{
    const struct
    {
        std::string name;
        int channel;
    } cases[] = {
        {"vertex", 0},      {"VERTEX", 0},       {"Normal", 1},          {"nORMAL", 1},    {"color", 2},
        {"COLOR", 2},       {"TexCoord", 3},     {"texcoord1", 4},       {"TEXCOORD1", 4}, {"tangent", 5},
        {"TANGENt", 5},     {"verte", -1},       {"vertexx", -1},        {"texcoor", -1},  {"texcoord12", -1},
        {"texcoord0", -1},  {"colors", -1},      {"", -1},               {"t", -1},        {"tangent_", -1},
        {std::string(5000, 'v'), -1},            {"VERTEXVERTEX", -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name.substr(0, 20));
        ShaderErrors errors;
        auto shader = ParseShaderTree("Shader \"B\" { SubShader { Pass { BindChannels { Bind \"" + c.name +
                                          "\", ATTR0 } Program \"vp\" { SubProgram \"gles \" { Bind \"" +
                                          c.name + "\" ATTR1 \"text\" } } } } }",
                                      errors);
        ASSERT_TRUE(shader);
        EXPECT_TRUE(errors.GetErrors().empty());
        const auto& pass = FirstTreePass(*shader);
        const uint32_t sourceBit = c.channel >= 0 ? 1u << c.channel : 1u << 31;
        EXPECT_EQ(pass.state.channels.targetSource[13], c.channel);
        EXPECT_EQ(pass.state.channels.sourceMask, c.channel >= 0 ? sourceBit : 0u); // taken slot by slot
        ASSERT_TRUE(pass.programs[kProgramVertex]);
        const ParsedSubProgram& sub = *pass.programs[kProgramVertex]->subPrograms.at(0);
        EXPECT_EQ(sub.bindings.targetSource[14], c.channel);
        EXPECT_EQ(sub.bindings.sourceMask, sourceBit);
    }
}

TEST(ParsedChannelBindings, SlotZeroLaterSourcesAndMerging)
{
    ShaderErrors errors;
    auto shader =
        ParseShaderTree("Shader \"B\" { SubShader { Pass { "
                        "BindChannels { Bind \"vertex\", Vertex Bind \"normal\", Normal } "
                        "BindChannels { Bind \"texcoord\", TexCoord0 Bind \"texcoord1\", TexCoord0 } } } }",
                        errors);
    ASSERT_TRUE(shader);
    const ParsedChannelBindings& b = FirstTreePass(*shader).state.channels;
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
    auto shader = ParseShaderTree(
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
    auto shader = ParseShaderTree(
        "Shader \"D\" { SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { \"a\" } } } "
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

TEST(ParseArena, RequestsAreAlignedApartAndKeptUntilRelease)
{
    struct Request
    {
        size_t bytes;
        size_t alignment;
    };
    // Small ones sharing blocks, one exactly at the shared limit, ones just past it and far past it, the
    // largest alignments, and a zero-byte request.
    const Request requests[] = {{1, 1},     {7, 2},    {16, 16},  {100, 8},    {0, 1},     {4080, 16},
                                {4081, 1},  {4000, 8}, {3, 32},   {8176, 16},  {100000, 4}, {24, 64},
                                {5, 4096},  {1, 1},    {33, 16},  {2048, 8},   {2047, 1},  {2049, 2}};
    ParseArena arena;
    std::vector<std::pair<unsigned char*, size_t>> taken;
    for (size_t i = 0; i < std::size(requests); ++i)
    {
        const Request& request = requests[i];
        void* bytes = arena.allocate(request.bytes, request.alignment);
        ASSERT_NE(bytes, nullptr) << i;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes) % request.alignment, 0u) << i;
        const size_t filled = request.bytes != 0 ? request.bytes : 1;
        std::memset(bytes, int(i + 1), filled); // every byte writable (AddressSanitizer checks)
        taken.emplace_back(static_cast<unsigned char*>(bytes), filled);
    }
    // Giving back is a no-op: nothing is reused before release.
    arena.deallocate(taken[0].first, 1, 1);
    void* after = arena.allocate(1, 1);
    std::memset(after, 0xEE, 1);
    for (size_t i = 0; i < taken.size(); ++i)
        for (size_t b = 0; b < taken[i].second; ++b)
            ASSERT_EQ(taken[i].first[b], static_cast<unsigned char>(i + 1)) << i << " byte " << b;
    EXPECT_TRUE(arena.is_equal(arena));
    ParseArena other;
    EXPECT_FALSE(arena.is_equal(other));
    EXPECT_EQ(other.GetBlockCount(), 0u); // no block before the first request
}

TEST(ParseArena, SmallRequestsShareBlocksLargeOnesGetTheirOwn)
{
    ParseArena arena;
    // 1000 requests of 100 bytes: 100,000 bytes in blocks of about 8 KB, none of its own.
    for (int i = 0; i < 1000; ++i)
        std::memset(arena.allocate(100, 8), 0x5A, 100);
    const size_t shared = arena.GetBlockCount();
    EXPECT_GE(shared, 100000u / ParseArena::kBlockBytes + 1);
    EXPECT_LE(shared, 100000u / (ParseArena::kBlockBytes - 200) + 1);
    // A request of more than half a block takes a block of its own and leaves the shared one in use.
    std::memset(arena.allocate(ParseArena::kBlockBytes / 2 + 1, 1), 1, ParseArena::kBlockBytes / 2 + 1);
    EXPECT_EQ(arena.GetBlockCount(), shared + 1);
    std::memset(arena.allocate(16, 16), 2, 16);
    EXPECT_EQ(arena.GetBlockCount(), shared + 1);
    std::memset(arena.allocate(1 << 20, 16), 3, 1 << 20);
    EXPECT_EQ(arena.GetBlockCount(), shared + 2);
}

// A request that no longer fits the current block starts a new one; the room the old block has left is
// used by later requests before a third block is taken, and no bytes are handed out twice.
// The direct call the parser makes its nodes with takes the same room as allocate: requests of every size
// around the small-request limit and half a block, at every alignment, across many block boundaries, give
// the same block count after each request either way, aligned and apart.
TEST(ParseArena, DirectAllocationsTakeTheRoomAllocateWould)
{
    ParseArena direct;
    ParseArena virtualCalls;
    std::vector<std::pair<unsigned char*, size_t>> taken;
    const size_t sizes[] = {0,    1,    7,    16,   48,   100,  333,  1000, 1019,
                            1020, 1021, 1022, 1100, 2000, 4079, 4080, 4081, 4100};
    const size_t alignments[] = {1, 2, 4, 8, 16, 32};
    size_t request = 0;
    for (int round = 0; round < 6; ++round)
        for (size_t bytes : sizes)
            for (size_t alignment : alignments)
            {
                SCOPED_TRACE(std::to_string(bytes) + " at " + std::to_string(alignment));
                auto* mine = static_cast<unsigned char*>(direct.Allocate(bytes, alignment));
                std::memset(virtualCalls.allocate(bytes, alignment), 0, bytes != 0 ? bytes : 1);
                ASSERT_NE(mine, nullptr);
                EXPECT_EQ(reinterpret_cast<uintptr_t>(mine) % alignment, 0u);
                const size_t filled = bytes != 0 ? bytes : 1;
                std::memset(mine, int(request % 251 + 1), filled);
                taken.emplace_back(mine, filled);
                ++request;
                ASSERT_EQ(direct.GetBlockCount(), virtualCalls.GetBlockCount());
            }
    EXPECT_GT(direct.GetBlockCount(), 100u);
    for (size_t i = 0; i < taken.size(); ++i)
        for (size_t b = 0; b < taken[i].second; ++b)
            ASSERT_EQ(taken[i].first[b], static_cast<unsigned char>(i % 251 + 1)) << i << " byte " << b;
}

TEST(ParseArena, RoomLeftInAnEarlierBlockIsUsedBeforeANewOne)
{
    ParseArena arena;
    std::vector<std::pair<unsigned char*, size_t>> taken;
    auto take = [&](size_t bytes, size_t alignment) {
        auto* block = static_cast<unsigned char*>(arena.allocate(bytes, alignment));
        std::memset(block, int(taken.size() % 251 + 1), bytes);
        taken.emplace_back(block, bytes);
    };
    take(3000, 16);
    take(3000, 16);
    EXPECT_EQ(arena.GetBlockCount(), 1u);
    take(3000, 16); // past the first block's end: a second block, the first keeps about 2 KB
    take(3000, 16);
    EXPECT_EQ(arena.GetBlockCount(), 2u);
    // 100-byte requests fill the first block's room and the rest of the second.
    for (int i = 0; i < 40; ++i)
        take(100, 8);
    EXPECT_EQ(arena.GetBlockCount(), 2u);
    take(100, 8);
    EXPECT_EQ(arena.GetBlockCount(), 3u);
    for (size_t i = 0; i < taken.size(); ++i)
        for (size_t b = 0; b < taken[i].second; ++b)
            ASSERT_EQ(taken[i].first[b], static_cast<unsigned char>(i % 251 + 1)) << i << " byte " << b;
}

TEST(ParseArena, ParsedTreeHoldsItsTextsNamesAndListsInFewBlocks)
{
    // Many passes with program texts of every size around the shared-block limit, short and long names,
    // constant buffers and keyword lists; every value read back against what the text says.
    std::string text = "Shader \"Arena\" { SubShader {\n";
    const int kPasses = 60;
    size_t textBytes = 0;
    for (int pass = 0; pass < kPasses; ++pass)
    {
        const std::string program = "!!GLES " + std::string(size_t(pass * 97 % 6000), char('a' + pass % 26));
        const std::string shortName = "_P" + std::to_string(pass);
        const std::string longName = "_AParameterNameLongerThanAnyInlineText" + std::to_string(pass);
        textBytes += program.size();
        text += "Pass { Name \"N" + std::to_string(pass) + "\" Program \"vp\" { SubProgram \"gles \" { Keywords { \"K" +
                std::to_string(pass % 5) + "\" } Vector " + std::to_string(pass) + " [" + shortName + "] Matrix 0 [" +
                longName + "] ConstBuffer \"" + longName + "\" 64 Float 1 [" + shortName + "] BindCB \"" + longName +
                "\" 2 SetBuffer 3 [" + shortName + "] SetTexture 0 [" + longName + "] 2D 0 \"" + program +
                "\" } }\n}\n";
    }
    text += "} }\n";
    ShaderErrors errors;
    auto shader = ParseShaderTree(text, errors);
    ASSERT_TRUE(shader);
    EXPECT_TRUE(errors.GetErrors().empty());
    const auto& passes = shader->subShaders.at(0)->passes;
    ASSERT_EQ(passes.size(), size_t(kPasses));
    for (int pass = 0; pass < kPasses; ++pass)
    {
        SCOPED_TRACE(pass);
        const std::string program = "!!GLES " + std::string(size_t(pass * 97 % 6000), char('a' + pass % 26));
        const std::string shortName = "_P" + std::to_string(pass);
        const std::string longName = "_AParameterNameLongerThanAnyInlineText" + std::to_string(pass);
        const auto& parsedPass = static_cast<const ParserPass&>(*passes[size_t(pass)]);
        EXPECT_EQ(parsedPass.state.name, "N" + std::to_string(pass));
        ASSERT_TRUE(parsedPass.programs[kProgramVertex]);
        ASSERT_EQ(parsedPass.programs[kProgramVertex]->subPrograms.size(), 1u);
        const ParsedSubProgram& sub = *parsedPass.programs[kProgramVertex]->subPrograms[0];
        EXPECT_EQ(std::string_view(sub.text), program);
        ASSERT_EQ(sub.valueParams.size(), 1u);
        EXPECT_EQ(sub.valueParams[0].name, shortName);
        EXPECT_EQ(sub.valueParams[0].index, pass);
        ASSERT_EQ(sub.matrixParams.size(), 1u);
        EXPECT_EQ(sub.matrixParams[0].name, longName);
        ASSERT_EQ(sub.constantBuffers.size(), 1u);
        EXPECT_EQ(sub.constantBuffers[0].name, longName);
        EXPECT_EQ(sub.constantBuffers[0].size, 64);
        ASSERT_EQ(sub.constantBuffers[0].valueParams.size(), 1u);
        EXPECT_EQ(sub.constantBuffers[0].valueParams[0].name, shortName);
        ASSERT_EQ(sub.constantBufferBindings.size(), 1u);
        EXPECT_EQ(sub.constantBufferBindings[0].name, longName);
        EXPECT_EQ(sub.constantBufferBindings[0].index, 2);
        ASSERT_EQ(sub.textureParams.size(), 1u);
        EXPECT_EQ(sub.textureParams[0].name, longName);
        ASSERT_EQ(sub.bufferParams.size(), 1u);
        EXPECT_EQ(sub.bufferParams[0].name, shortName);
        EXPECT_EQ(sub.bufferParams[0].index, 3);
        EXPECT_EQ(sub.keywordMask, ShaderKeywordBit(GetShaderKeywordIndex("K" + std::to_string(pass % 5))));
    }
    // Far fewer blocks than the tree has nodes, texts and lists (several hundred), and no more than the texts
    // need: each shared block is at least half used. The program texts are in the arena's blocks.
    EXPECT_GE(shader->arena.GetBlockBytes(), textBytes);
    EXPECT_LT(shader->arena.GetBlockCount(), size_t(kPasses));
    EXPECT_LE(shader->arena.GetBlockCount(), 2 * textBytes / ParseArena::kBlockBytes + 4);
}

TEST(ParseArena, AReservedBlockTakesEveryRequestUntilFull)
{
    // Small and large requests, at every alignment the heap gives, all from the one block; the shared
    // blocks follow only once it is full.
    ParseArena arena;
    arena.Reserve(64 * 1024);
    EXPECT_EQ(arena.GetBlockCount(), 1u);
    EXPECT_EQ(arena.GetBlockBytes(), 64u * 1024u);
    std::vector<std::pair<unsigned char*, size_t>> taken;
    const size_t sizes[] = {1, 100, 3000, 5000, 16, 7, 12000};
    size_t used = 0;
    for (int round = 0; round < 2; ++round)
        for (size_t bytes : sizes)
        {
            auto* block = static_cast<unsigned char*>(round == 0 ? arena.Allocate(bytes, 16) : arena.allocate(bytes, 8));
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % (round == 0 ? 16u : 8u), 0u);
            std::memset(block, int(taken.size() + 1), bytes);
            taken.emplace_back(block, bytes);
            used += bytes + 16;
        }
    ASSERT_LT(used, 64u * 1024u);
    EXPECT_EQ(arena.GetBlockCount(), 1u);
    // Past its end: a shared block of the usual size.
    std::memset(arena.allocate(30000, 16), 0x77, 30000);
    EXPECT_EQ(arena.GetBlockCount(), 2u);
    for (size_t i = 0; i < taken.size(); ++i)
        for (size_t b = 0; b < taken[i].second; ++b)
            ASSERT_EQ(taken[i].first[b], static_cast<unsigned char>(i + 1)) << i << " byte " << b;

    // Once the arena holds a block, and for no more than a shared block, a reservation does nothing.
    ParseArena holding;
    std::memset(holding.allocate(10, 1), 1, 10);
    holding.Reserve(1 << 20);
    EXPECT_EQ(holding.GetBlockCount(), 1u);
    EXPECT_EQ(holding.GetBlockBytes(), ParseArena::kBlockBytes);
    ParseArena small;
    small.Reserve(ParseArena::kBlockBytes);
    EXPECT_EQ(small.GetBlockCount(), 0u);
}

TEST(ParseArena, AParseReservesWhatItsTextUsuallyNeeds)
{
    // A text of many passes holding programs of a few KB: the tree in one block, copies or views.
    std::string text = "Shader \"R\" { SubShader {\n";
    const std::string program(3000, 'p');
    for (int pass = 0; pass < 50; ++pass)
        text += "Pass { Name \"P" + std::to_string(pass) +
                "\" ZWrite On Program \"vp\" { SubProgram \"gles \" { Vector 0 [_Color] Matrix 4 [_M] \"" + program +
                "\" } }\n}\n";
    text += "} }\n";
    for (ProgramTextStorage storage : {kProgramTextCopies, kProgramTextViews})
    {
        ShaderErrors errors;
        auto shader = ParseShaderText(text.data(), text.size(), 8, errors, nullptr, storage);
        ASSERT_TRUE(shader);
        EXPECT_EQ(shader->arena.GetBlockCount(), 1u) << storage;
        const auto& pass = static_cast<const ParserPass&>(*shader->subShaders.at(0)->passes.at(49));
        EXPECT_EQ(std::string_view(pass.programs[kProgramVertex]->subPrograms.at(0)->text), program);
    }
}

TEST(ParseArena, NodesTakenOutOfATreeAndHeapNodesPutIntoIt)
{
    ShaderErrors errors;
    auto shader = ParseShaderTree(
        "Shader \"M\" { SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { \"text\" } } } "
        "Pass { } UsePass \"X/Y\" GrabPass { } } }",
        errors);
    ASSERT_TRUE(shader);
    auto& passes = shader->subShaders.at(0)->passes;
    ASSERT_EQ(passes.size(), 4u);
    {
        // An arena node moved out and dropped before the tree: destroyed in place, its bytes stay the arena's.
        ParseNodePtr<ParserBasePass> taken = std::move(passes[0]);
        EXPECT_EQ(taken->type, kPassNormal);
        ParseNodePtr<ParserBasePass> grab = std::move(passes[3]);
        EXPECT_EQ(grab->type, kPassGrab);
    }
    // Heap nodes of every kind beside arena ones, freed with the tree.
    passes[0] = std::make_unique<ParserUsePass>();
    passes.push_back(std::make_unique<ParserGrabPass>());
    auto heapPass = std::make_unique<ParserPass>(ParsedRenderState());
    heapPass->programs[kProgramVertex] = std::make_unique<ParsedProgram>();
    heapPass->programs[kProgramVertex]->subPrograms.push_back(std::make_unique<ParsedSubProgram>());
    heapPass->programs[kProgramVertex]->subPrograms[0]->text = std::string(5000, 'h');
    passes.push_back(std::move(heapPass));
    shader->subShaders.push_back(std::make_unique<ParsedSubShader>());
    auto& arenaPass = static_cast<ParserPass&>(*passes[1]);
    EXPECT_FALSE(arenaPass.programs[kProgramVertex]);
    arenaPass.programs[kProgramFragment] = std::make_unique<ParsedProgram>();
    // LeakSanitizer checks at exit that every heap node went back.
    shader.reset();
}

// A program text copied from a string owns its bytes; a view refers to the caller's. Copies of each keep
// what they copied from: a copy of a copy owns new bytes, a copy of a view refers to the same bytes.
TEST(ParsedProgramText, CopiesOwnTheirBytesAndViewsReferToTheSource)
{
    const std::string source = "Program \"!!GLES view\" tail";
    const std::string_view literal = std::string_view(source).substr(9, 11); // !!GLES view
    struct Case
    {
        const char* what;
        bool fromView;       // else from a copied text
        int how;             // 0 copy-constructed, 1 copy-assigned onto a text that held the other kind
        bool expectView;
    };
    const Case cases[] = {
        {"copy of a copy", false, 0, false},
        {"copy of a view", true, 0, true},
        {"copy assigned over a view", false, 1, false},
        {"view assigned over a copy", true, 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ParsedSubProgram original;
        if (c.fromView)
            original.text.SetView(literal);
        else
            original.text = std::string(literal);
        EXPECT_EQ(original.text.IsView(), c.fromView);
        EXPECT_EQ(original.text.data() == literal.data(), c.fromView);
        auto check = [&](const ParsedProgramText& text) {
            EXPECT_EQ(text, "!!GLES view");
            EXPECT_EQ(text.size(), literal.size());
            EXPECT_EQ(text.IsView(), c.expectView);
            if (!original.text.IsView())
            {
                EXPECT_NE(text.data(), original.text.data()); // never the original's copy
            }
            EXPECT_EQ(text.data() == literal.data(), c.expectView);
            if (!c.expectView)
            {
                ASSERT_NE(text.TerminatedCopy(), nullptr);
                EXPECT_STREQ(text.TerminatedCopy(), "!!GLES view");
            }
            else
            {
                EXPECT_EQ(text.TerminatedCopy(), nullptr);
            }
        };
        if (c.how == 0)
        {
            const ParsedProgramText copy(original.text);
            check(copy);
        }
        else
        {
            ParsedSubProgram target;
            if (c.fromView)
                target.text = std::string("an earlier copy");
            else
                target.text.SetView(std::string_view(source).substr(0, 7));
            target.text = original.text;
            check(target.text);
        }
    }
    // Assigning a text to itself, and a view of its own copy, keep the bytes.
    ParsedSubProgram sub;
    sub.text = std::string("self");
    const ParsedProgramText& same = sub.text;
    sub.text = same;
    EXPECT_EQ(sub.text, "self");
    sub.text = sub.text.View();
    EXPECT_EQ(sub.text, "self");
    EXPECT_FALSE(sub.text.IsView());
}

TEST(ParsedTagMap, CopiesShareUntilWrittenAndAWriteTouchesOnlyItsCopy)
{
    const ShaderTagMap base{{1, 10}, {2, 20}};
    struct Case
    {
        const char* what;
        bool startEmpty;
        bool writeCopy; // else the original
        bool throughIndex; // else through Mutable
    };
    const Case cases[] = {
        {"copy written by index", false, true, true},
        {"copy written through Mutable", false, true, false},
        {"original written by index", false, false, true},
        {"original written through Mutable", false, false, false},
        {"empty copy written", true, true, true},
        {"empty original written", true, false, false},
    };
    for (const Case& c : cases)
    {
        ParsedTagMap original;
        if (!c.startEmpty)
            original.Mutable() = base;
        ParsedTagMap copy = original;
        ParsedTagMap second;
        second = original;
        EXPECT_EQ(copy.SharesWith(original), !c.startEmpty) << c.what; // an empty map holds no memory
        EXPECT_EQ(ShaderTagMap(copy), original.Get()) << c.what;
        EXPECT_EQ(copy.size(), original.size()) << c.what;

        ParsedTagMap& written = c.writeCopy ? copy : original;
        const ParsedTagMap& untouched = c.writeCopy ? original : copy;
        if (c.throughIndex)
            written[1] = 11;
        else
            written.Mutable()[1] = 11;
        written[3] = 30;

        const ShaderTagMap before = c.startEmpty ? ShaderTagMap() : base;
        EXPECT_EQ(untouched.Get(), before) << c.what;
        EXPECT_EQ(second.Get(), before) << c.what;
        EXPECT_EQ(untouched.empty(), c.startEmpty) << c.what;
        EXPECT_FALSE(written.SharesWith(untouched)) << c.what;
        EXPECT_EQ(untouched.SharesWith(second), !c.startEmpty) << c.what;
        ShaderTagMap after = before;
        after[1] = 11;
        after[3] = 30;
        EXPECT_EQ(written.Get(), after) << c.what;
        EXPECT_EQ(written.at(1), 11) << c.what;
        EXPECT_EQ(written.count(3), 1u) << c.what;
        EXPECT_EQ(untouched.count(3), 0u) << c.what;
        EXPECT_EQ(untouched.find(3), untouched.end()) << c.what;
        EXPECT_EQ(std::distance(written.begin(), written.end()), ptrdiff_t(after.size())) << c.what;
        // A copy that is the only one left writes its map in place.
        ParsedTagMap alone = std::move(written);
        const ShaderTagMap* place = &alone.Get();
        alone[4] = 40;
        EXPECT_EQ(&alone.Get(), place) << c.what;
    }
}

// A sub-program is kept for a renderer when its platform list holds the renderer's name anywhere before the
// list's first NUL byte; renderer kinds without a name keep everything.
TEST(RendererFilter, PlatformListsHoldTheRendererNameBeforeTheirFirstNul)
{
    struct Case
    {
        int kind;
        std::string platforms;
        bool excluded;
    };
    const Case cases[] = {
        {8, "gles ", false},
        {8, "d3d9 gles opengl ", false},
        {8, "xgles y", false},          // anywhere, even inside another word
        {8, "gles", true},              // the trailing blank is part of the name
        {8, "", true},
        {8, "gle", true},               // shorter than the name
        {8, std::string("gles\0gles ", 10), true}, // the list ends at its NUL
        {8, "glesgles ", false},        // a partial match first, the whole name after it
        {10, "glesdesktop ", false},
        {10, "gles glesdesktop", true},
        {0, "opengl", false},
        {0, "openg", true},
        {0, std::string("opengl\0", 7), false},
        {5, "", false},                 // a kind without a name
        {-1, "anything", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IsRendererExcluded(c.kind, std::string_view(c.platforms)), c.excluded)
            << c.kind << " '" << c.platforms << "'";
        EXPECT_EQ(IsRendererExcluded(c.kind, c.platforms.c_str()), c.excluded) << c.kind << " '" << c.platforms << "'";
    }
    EXPECT_FALSE(IsRendererExcluded(8, static_cast<const char*>(nullptr)));
}

// A sub-program's lists grow past their first room (each growth a new block of the arena, the entries
// copied over in order), also in a constant buffer; every name stays readable and NUL-terminated after the
// lists around it grew. Made alone, a sub-program takes and frees an arena of its own (LeakSanitizer).
TEST(ParseArenaList, ListsGrowInOrderAndNamesStayTerminated)
{
    for (const int count : {0, 1, 2, 3, 4, 5, 9, 33, 200})
    {
        SCOPED_TRACE(count);
        auto sub = std::make_unique<ParsedSubProgram>();
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i)
        {
            names.push_back("_Name" + std::string(size_t(i % 40), 'x') + std::to_string(i));
            sub->AddValueParam(i % 5, i, i + 1, names.back());
            sub->AddMatrixParam(3, i, names.back(), 4);
            sub->AddTextureParam(i, names.back(), 2, -1);
            sub->AddBufferParam(i, names.back());
            sub->AddConstantBufferBinding(names.back(), i);
        }
        ASSERT_EQ(sub->valueParams.size(), size_t(count));
        EXPECT_EQ(sub->valueParams.empty(), count == 0);
        ASSERT_EQ(sub->matrixParams.size(), size_t(count));
        ASSERT_EQ(sub->textureParams.size(), size_t(count));
        ASSERT_EQ(sub->bufferParams.size(), size_t(count));
        ASSERT_EQ(sub->constantBufferBindings.size(), size_t(count));
        const std::span<const ParsedParam> values = sub->valueParams;
        ASSERT_EQ(values.size(), size_t(count));
        int i = 0;
        for (const ParsedParam& param : sub->valueParams)
        {
            EXPECT_EQ(param.name, names[size_t(i)]);
            EXPECT_EQ(std::strlen(param.name.c_str()), names[size_t(i)].size());
            EXPECT_EQ(param.type, i % 5);
            EXPECT_EQ(param.index, i);
            EXPECT_EQ(param.count, i + 1);
            EXPECT_EQ(&values[size_t(i)], &param);
            ++i;
        }
        EXPECT_EQ(i, count);
        for (size_t n = 0; n < size_t(count); ++n)
        {
            EXPECT_STREQ(sub->matrixParams[n].name.c_str(), names[n].c_str());
            EXPECT_EQ(sub->textureParams[n].index, int(n));
            EXPECT_EQ(sub->textureParams[n].sampler, -1);
            EXPECT_STREQ(sub->bufferParams[n].name.c_str(), names[n].c_str());
            EXPECT_EQ(sub->constantBufferBindings[n].index, int(n));
        }
        // From the first constant buffer on, values and matrices go into the last buffer.
        sub->AddConstantBuffer("_First", 16);
        sub->AddConstantBuffer("_Second", 32);
        for (int n = 0; n < count; ++n)
            sub->AddValueParam(0, n, 1, names[size_t(n)]);
        sub->AddMatrixParam(0, 0, "_InSecond", 4);
        ASSERT_EQ(sub->constantBuffers.size(), 2u);
        EXPECT_TRUE(sub->constantBuffers[0].valueParams.empty());
        EXPECT_EQ(sub->constantBuffers.back().name, "_Second");
        EXPECT_EQ(sub->constantBuffers.back().size, 32);
        ASSERT_EQ(sub->constantBuffers.back().valueParams.size(), size_t(count));
        for (int n = 0; n < count; ++n)
            EXPECT_EQ(sub->constantBuffers.back().valueParams[size_t(n)].name, names[size_t(n)]);
        ASSERT_EQ(sub->constantBuffers.back().matrixParams.size(), 1u);
        EXPECT_STREQ(sub->constantBuffers.back().matrixParams[0].name.c_str(), "_InSecond");
        EXPECT_EQ(sub->valueParams.size(), size_t(count)); // the sub-program's own list as it was
    }
    // An empty name is a terminated empty text; a list that was never appended to has no entries at all.
    ParsedSubProgram sub;
    sub.AddBufferParam(1, "");
    EXPECT_TRUE(sub.bufferParams[0].name.empty());
    EXPECT_STREQ(sub.bufferParams[0].name.c_str(), "");
    EXPECT_EQ(sub.textureParams.begin(), sub.textureParams.end());
    EXPECT_EQ(sub.textureParams.data(), nullptr);
}
