// The text side of the GLSL ES programs and of the program binary cache, which needs no GL context:
// block extraction, the default precision statement, the built-in name table, the cache's file names and
// its file check.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlslUniformsGLES.h"
#include "Runtime/GfxDevice/OpenGLES/ShaderBinaryCacheGLES.h"

namespace
{
// Each row runs twice, once with a remainder string and once with null, so the returned block must
// not depend on whether the caller wants the rest of the text.
TEST(GlslText, ExtractShaderBlockTable)
{
    // The block starts right after the name in its opening directive, so it keeps that line's
    // newline, while the newline after the matching #endif lands in neither part. In "plain",
    // "shared\n" and "rest\n" therefore join without a blank line between them.
    const struct
    {
        const char* label;
        const char* name;
        const char* text;
        const char* block;
        const char* remainder; // null: untouched
    } kCases[] = {
        {"plain", "VERTEX", "shared\n#ifdef VERTEX\nvoid main(){}\n#endif\nrest\n", "\nvoid main(){}\n", "shared\nrest\n"},
        {"nested #if kept inside", "VERTEX", "#ifdef VERTEX\n#if A\nx\n#else\ny\n#endif\nz\n#endif\n",
         "\n#if A\nx\n#else\ny\n#endif\nz\n", ""},
        {"#ifdef and #ifndef nest too", "FRAGMENT", "a\n#ifdef FRAGMENT\n#ifndef B\nb\n#endif\n#endif\nc",
         "\n#ifndef B\nb\n#endif\n", "a\nc"},
        {"missing block", "FRAGMENT", "#ifdef VERTEX\nv\n#endif\n", "", nullptr},
        {"unterminated", "VERTEX", "s\n#ifdef VERTEX\n#if X\nv\n#endif\n", "", nullptr},
        {"no #endif at all", "VERTEX", "#ifdef VERTEX\nv\n", "", nullptr},
        // The closing directive ends the text: the remainder stays inside it.
        {"final #endif", "VERTEX", "s\n#ifdef VERTEX\nv\n#endif", "\nv\n", "s\n"},
        {"final #endif and one more", "VERTEX", "s\n#ifdef VERTEX\nv\n#endif\n", "\nv\n", "s\n"},
        {"empty text", "VERTEX", "", "", nullptr},
    };
    for (const auto& test : kCases)
    {
        // The preset text shows that a failed extraction leaves the caller's string as it was
        // instead of clearing it. A successful one replaces it, even with an empty string as in
        // the nested #if row.
        std::string remainder = "untouched";
        EXPECT_EQ(ExtractShaderBlock(test.name, test.text, &remainder), test.block) << test.label;
        EXPECT_EQ(remainder, test.remainder != nullptr ? test.remainder : "untouched") << test.label;
        EXPECT_EQ(ExtractShaderBlock(test.name, test.text, nullptr), test.block) << test.label;
    }
}

TEST(GlslText, TheProgramTextSplitsIntoSharedPartPlusEachBlock)
{
    // Input and output are the same string here, so the function must finish reading the text
    // before it replaces the remainder. After the first call the string is the uniform line plus
    // the FRAGMENT block; after the second only the uniform line is left.
    std::string remainder = "uniform vec4 u;\n#ifdef VERTEX\nV\n#endif\n#ifdef FRAGMENT\nF\n#endif\n";
    const std::string vertex = ExtractShaderBlock("VERTEX", remainder, &remainder);
    const std::string fragment = ExtractShaderBlock("FRAGMENT", remainder, &remainder);
    // The blank line comes from joining two newlines: the shared part ends in one and the block
    // starts with one.
    EXPECT_EQ(remainder + vertex, "uniform vec4 u;\n\nV\n");
    EXPECT_EQ(remainder + fragment, "uniform vec4 u;\n\nF\n");
}

// GLSL ES wants #version ahead of everything else and #extension ahead of ordinary code, so the
// precision statement can't simply be put at the front. Indentation and blank lines among the
// directives are passed over: in the fourth row the statement lands after the empty line, directly
// before main.
TEST(GlslText, DefaultPrecisionFollowsTheLeadingDirectives)
{
    const struct
    {
        const char* source;
        bool highp;
        const char* result;
    } kCases[] = {
        {"void main(){}", false, "precision mediump float;\nvoid main(){}"},
        {"void main(){}", true, "precision highp float;\nvoid main(){}"},
        {"#version 100\nvoid main(){}", false, "#version 100\nprecision mediump float;\nvoid main(){}"},
        {"\n  #version 300 es\n#extension GL_OES_standard_derivatives : enable\n\nvoid main(){}", true,
         "\n  #version 300 es\n#extension GL_OES_standard_derivatives : enable\n\nprecision highp float;\nvoid main(){}"},
        {"", false, "precision mediump float;\n"},
    };
    for (const auto& test : kCases)
        EXPECT_EQ(AddDefaultPrecision(test.source, test.highp), test.result) << test.source;
}

// The match covers the whole string: one trailing space after gl_ModelViewMatrix is enough to
// miss. Light indices stop at 3, so _glesLightSource[4] finds nothing, just like an ordinary
// property such as _Color.
TEST(GlslText, GLBuiltinNamesAreRenamedExactly)
{
    const struct
    {
        const char* gl;
        const char* engine;
    } kCases[] = {
        {"gl_ModelViewProjectionMatrix", "glstate_matrix_mvp"},
        {"gl_TextureMatrix7", "glstate_matrix_texture7"},
        {"_glesLightSource[0].diffuse", "kavra_LightColor0"},
        {"_glesLightSource[3].atten", "kavra_LightAtten3"},
        {"_glesLightSource[2].spotDirection", "kavra_SpotDirection2"},
        {"_glesLightModel.ambient", "glstate_lightmodel_ambient"},
        {"_glesLightSource[4].diffuse", nullptr},
        {"gl_ModelViewMatrix ", nullptr},
        {"_Color", nullptr},
    };
    for (const auto& test : kCases)
    {
        const char* found = LookupGLBuiltinName(test.gl);
        if (test.engine == nullptr)
            EXPECT_EQ(found, nullptr) << test.gl;
        else
            EXPECT_STREQ(found, test.engine) << test.gl;
    }
    EXPECT_EQ(LookupGLBuiltinName(nullptr), nullptr);
}

// The pair "vertexf" and "ragment" joins to the same characters as "vertex" and "fragment", so
// hashing the plain concatenation would give both programs one file. The digest has to depend on
// where the first text ends, and on which text comes first.
TEST(ShaderBinaryCache, FileNamesAreDigestsOfBothSources)
{
    const ShaderBinaryDigest a = ComputeShaderBinaryDigest("vertex", "fragment");
    const std::string name = ShaderBinaryCacheFileName(a);
    EXPECT_EQ(name.size(), 32u);
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), std::string::npos) << name;
    // Equal sources must give an equal name on a second computation, or a stored program could not
    // be found again.
    EXPECT_EQ(ShaderBinaryCacheFileName(ComputeShaderBinaryDigest("vertex", "fragment")), name);
    // Any change in either text, or text moved from one to the other, is another program.
    for (const auto& other : {std::make_pair("vertex ", "fragment"), std::make_pair("vertex", "fragment "),
                              std::make_pair("vertexf", "ragment"), std::make_pair("fragment", "vertex"),
                              std::make_pair("", "")})
        EXPECT_NE(ShaderBinaryCacheFileName(ComputeShaderBinaryDigest(other.first, other.second)), name)
            << other.first << "|" << other.second;
    // A null source counts as an empty one.
    EXPECT_EQ(ShaderBinaryCacheFileName(ComputeShaderBinaryDigest(nullptr, nullptr)),
              ShaderBinaryCacheFileName(ComputeShaderBinaryDigest("", "")));
}

// The file is a 4-byte format, the binary and then the digest, with no length field. The binary's
// length thus follows from the file size.
std::vector<uint8_t> MakeFile(uint32_t format, const std::vector<uint8_t>& binary, const ShaderBinaryDigest& digest)
{
    // Sized once and filled in place (growing a 4-byte vector trips a false out-of-bounds warning of the
    // optimiser).
    std::vector<uint8_t> bytes(4 + binary.size() + sizeof(digest.bytes));
    // The format is copied in the machine's byte order; on a little-endian machine 0x8740 becomes
    // 40 87 00 00, the bytes of the "format only" row below.
    std::memcpy(bytes.data(), &format, 4);
    // An empty vector may return null from data(), which memcpy must not be given even for zero
    // bytes.
    if (!binary.empty())
        std::memcpy(bytes.data() + 4, binary.data(), binary.size());
    std::memcpy(bytes.data() + 4 + binary.size(), digest.bytes, sizeof(digest.bytes));
    return bytes;
}

TEST(ShaderBinaryCache, OnlyAWholeFileOfTheSameSourcesIsAccepted)
{
    const ShaderBinaryDigest digest = ComputeShaderBinaryDigest("v", "f");
    const ShaderBinaryDigest other = ComputeShaderBinaryDigest("v", "g");
    const std::vector<uint8_t> good = MakeFile(0x8740, {1, 2, 3}, digest);

    GLenum format = 0;
    const uint8_t* binary = nullptr;
    size_t length = 0;
    ASSERT_TRUE(ParseShaderBinaryCacheFile(good.data(), good.size(), digest, format, binary, length));
    EXPECT_EQ(format, 0x8740u);
    // The result points into the caller's bytes and is no copy, so the file buffer has to outlive
    // every use of it.
    EXPECT_EQ(binary, good.data() + 4);
    EXPECT_EQ(length, 3u);

    const struct
    {
        const char* label;
        std::vector<uint8_t> bytes;
    } kBad[] = {
        {"empty", {}},
        {"format only", {0x40, 0x87, 0, 0}},
        {"no binary bytes", MakeFile(0x8740, {}, digest)},
        {"another program's", MakeFile(0x8740, {1, 2, 3}, other)},
        {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"random", std::vector<uint8_t>(40, 0xA5)},
    };
    for (const auto& test : kBad)
    {
        // Presetting 7 before each call shows that a refused file leaves the format unchanged.
        format = 7;
        EXPECT_FALSE(ParseShaderBinaryCacheFile(test.bytes.data(), test.bytes.size(), digest, format, binary, length))
            << test.label;
        EXPECT_EQ(format, 7u) << test.label;
    }
    EXPECT_FALSE(ParseShaderBinaryCacheFile(nullptr, 0, digest, format, binary, length));
    // The size claims far more bytes than the vector holds, so the limit has to be checked before
    // any byte is read at a position derived from the size.
    EXPECT_FALSE(ParseShaderBinaryCacheFile(good.data(), kMaxShaderBinaryCacheFileSize + 1, digest, format, binary,
                                            length));
}
} // namespace
