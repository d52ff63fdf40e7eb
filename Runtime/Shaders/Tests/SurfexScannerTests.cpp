#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Shaders/Language/SurfexScanner.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/Tests/TextBeforeAGuardPage.h"

using namespace Surfex;

namespace
{
struct Scanned
{
    int token;
    std::string text;
    float number;
    int integer;
    int line;
};

std::vector<Scanned> ScanAll(const std::string& text, ShaderErrors& errors, ScanState start = kScanInitial,
                             ScanState* endState = nullptr)
{
    SurfexScanner scanner(&errors);
    scanner.BeginText(text.data(), text.size());
    scanner.SetState(start);
    std::vector<Scanned> tokens;
    TokenValue value;
    for (int guard = 0; guard < 10000; ++guard)
    {
        const int token = scanner.NextToken(value);
        if (token == kTokenEnd)
            break;
        tokens.push_back({token, std::string(value.text), value.number, value.integer, scanner.GetLine()});
    }
    if (endState != nullptr)
        *endState = scanner.GetState();
    scanner.EndText();
    return tokens;
}

std::vector<int> Kinds(const std::vector<Scanned>& tokens)
{
    std::vector<int> kinds;
    for (const Scanned& token : tokens)
        kinds.push_back(token.token);
    return kinds;
}
} // namespace

TEST(SurfexScanner, TokenTable)
{
    struct Case
    {
        ScanState state;
        const char* text;
        std::vector<int> kinds;
        std::vector<int> integers; // value of each token (when it carries one)
        ScanState endState;
    };
    const Case cases[] = {
        {kScanInitial, "SHADER shader Shader", {kTokenShader, kTokenShader, kTokenShader}, {0, 0, 0}, kScanInitial},
        {kScanInitial, "Shaders", {kTokenIdent}, {0}, kScanInitial},
        {kScanInitial, "Pass Passes", {kTokenPass, kTokenIdent}, {0, 0}, kScanInitial},
        {kScanTextureBlock, "Previous Alpha", {kTokenCombinerSource}, {4}, kScanTextureBlock},
        {kScanTextureBlock, "Previous  Alpha", {kTokenCombinerSource, kTokenIdent}, {0, 0}, kScanTextureBlock},
        {kScanInitial, "ColorMask RGB", {kTokenColorMask, kTokenColorMaskBits}, {0, 14}, kScanInitial},
        {kScanInitial, "ColorMask 0", {kTokenColorMask, kTokenColorMaskBits}, {0, 0}, kScanInitial},
        {kScanInitial, "ColorMask A", {kTokenColorMask, kTokenColorMaskBits}, {0, 1}, kScanInitial},
        {kScanInitial, "ColorMask Red", {kTokenColorMask, kTokenIdent}, {0, 0}, kScanColorMask},
        {kScanInitial, "ColorMask Off", {kTokenColorMask, kTokenOffValue}, {0, 0}, kScanColorMask},
        {kScanInitial, "ColorMask Back", {kTokenColorMask, kTokenCullFace}, {0, 2}, kScanColorMask},
        {kScanInitial, "ZTest Off", {kTokenZTest, kTokenOffValue}, {0, 0}, kScanCompareFunction},
        {kScanInitial, "ZTest LEqual", {kTokenZTest, kTokenCompareFunc}, {0, 4}, kScanInitial},
        {kScanInitial, "2D", {kTokenTextureDim}, {2}, kScanTextureBlock},
        {kScanTextureBlock, "Color Range }", {kTokenIdent, kTokenIdent, '}'}, {0, 0, 0}, kScanInitial},
        {kScanInitial, "Fog { Off Color }", {kTokenFog, '{', kTokenFogMode, kTokenColor, '}'}, {0, 0, 0, 0, 0},
         kScanInitial},
        {kScanInitial, "Stencil { Pass Zero Comp Always }",
         {kTokenStencil, '{', kTokenStencilPass, kTokenStencilOp, kTokenComp, kTokenCompareFunc, '}'},
         {0, 0, 0, 1, 0, 8, 0},
         kScanInitial},
        {kScanInitial, "Blend Zero One", {kTokenBlend, kTokenBlendFactor, kTokenBlendFactor}, {0, 0, 1}, kScanInitial},
        {kScanTextureBlock, "One ConstantColor", {kTokenOne, kTokenConstantColor}, {0, 0}, kScanTextureBlock},
        {kScanInitial, "ConstantColor", {kTokenBlendFactor}, {1}, kScanInitial},
        {kScanInitial, "Bind Color", {kTokenBind, kTokenBindTarget}, {0, 2}, kScanInitial},
        {kScanInitial, "Bind TexCoord7 ATTR15", {kTokenBind, kTokenBindTarget, kTokenIdent}, {0, 12, 0},
         kScanInitial},
        {kScanInitial, "ColorMaterial x\ny AmbientAndDiffuse", {kTokenColorMaterial, kTokenColorMaterialMode},
         {0, 2}, kScanInitial},
        {kScanInitial, "Emission", {kTokenEmission}, {0}, kScanInitial},
        {kScanTextureBlock, "TexGen CubeNormal", {kTokenTexGen, kTokenTexGenMode}, {0, 5}, kScanTextureBlock},
        {kScanInitial, "Off False On True", {kTokenOffValue, kTokenOffValue, kTokenOnValue, kTokenOnValue},
         {0, 0, 0, 0},
         kScanInitial},
        {kScanFogBlock, "Mode Global", {kTokenMode, kTokenFogMode}, {0, -1}, kScanFogBlock},
        {kScanInitial, "BlendOp LogicalOrInverted", {kTokenBlendOp, kTokenBlendOperation}, {0, 20}, kScanInitial},
        {kScanInitial, "\x0b", {0x0b}, {0}, kScanInitial},
        {kScanInitial, "#lines", {kTokenIdent}, {0}, kScanInitial},
        {kScanInitial, "[ - . -. [x", {'[', '-', '.', '-', '.', '[', kTokenIdent}, {0, 0, 0, 0, 0, 0, 0}, kScanInitial},
        {kScanColorMask, "1", {kTokenNumber}, {0}, kScanColorMask},
        {kScanColorMask, "-1", {kTokenNumber}, {0}, kScanColorMask},
        {kScanTextureBlock, "3D 3 2", {kTokenTextureDim, kTokenNumber, kTokenNumber}, {3, 0, 0}, kScanTextureBlock},
        {kScanStencilBlock, "Ref 2D", {kTokenRef, kTokenNumber, kTokenIdent}, {0, 0, 0}, kScanStencilBlock},
    };
    for (const Case& c : cases)
    {
        ShaderErrors errors;
        ScanState endState = kScanInitial;
        const std::vector<Scanned> tokens = ScanAll(c.text, errors, c.state, &endState);
        EXPECT_EQ(Kinds(tokens), c.kinds) << c.text;
        for (size_t i = 0; i < tokens.size() && i < c.integers.size(); ++i)
            EXPECT_EQ(tokens[i].integer, c.integers[i]) << c.text << " token " << i;
        EXPECT_EQ(endState, c.endState) << c.text;
        EXPECT_TRUE(errors.GetErrors().empty()) << c.text;
    }
}

TEST(SurfexScanner, TextsAndNumbers)
{
    ShaderErrors errors;
    const std::vector<Scanned> tokens =
        ScanAll("[_MainTex] [Attr(x, 2)] [ _MainTex] -0.5 - 0.5 .5 -.5 5. 1e5 \"a\nb\" 2.25", errors);
    const std::vector<int> kinds = {kTokenBracketName, kTokenBracketName, '[', kTokenIdent, ']', kTokenNumber,
                                    '-', kTokenNumber, kTokenNumber, kTokenNumber, kTokenNumber, kTokenNumber,
                                    kTokenIdent, kTokenStringLit, kTokenNumber};
    ASSERT_EQ(Kinds(tokens), kinds);
    EXPECT_EQ(tokens[0].text, "_MainTex");
    EXPECT_EQ(tokens[1].text, "Attr(x, 2)");
    EXPECT_EQ(tokens[3].text, "_MainTex");
    EXPECT_EQ(tokens[5].number, -0.5f);
    EXPECT_EQ(tokens[7].number, 0.5f);
    EXPECT_EQ(tokens[8].number, 0.5f);
    EXPECT_EQ(tokens[9].number, -0.5f);
    EXPECT_EQ(tokens[10].number, 5.0f);
    EXPECT_EQ(tokens[11].number, 1.0f);
    EXPECT_EQ(tokens[12].text, "e5");
    EXPECT_EQ(tokens[13].text, "a\nb");
    EXPECT_EQ(tokens[13].line, 2);
    EXPECT_EQ(tokens[14].number, 2.25f);
}

TEST(SurfexScanner, CommentsLinesAndDirectives)
{
    struct Case
    {
        const char* text;
        int tokens;   // tokens before the end
        int lastLine; // line of the last token
        const char* error;
        int errorLine;
        bool warning;
    };
    const Case cases[] = {
        {"/* a /* b */ c */ x", 1, 1, nullptr, 0, false},
        {"/* a\n\nb */ x", 1, 3, nullptr, 0, false},
        {"/* *\n */ x", 1, 1, nullptr, 0, false}, // a line break right after a star is not counted
        {"/* \r\r */ x", 1, 3, nullptr, 0, false},
        {"x /* y", 1, 1, "Parse error: Block comment not closed (EOF in comment)", 1, false},
        {"x\r\n\n\ry", 2, 3, nullptr, 0, false},
        {"// c\nx", 1, 2, nullptr, 0, false},
        {"#line 40\nx", 1, 40, nullptr, 0, false},
        {"#line\nx", 1, 0, nullptr, 0, false},
        {"#line 99999999999999999999\nx", 1, INT_MAX, nullptr, 0, false},
        {"#line 2147483647\n\nx", 1, INT_MAX, nullptr, 0, false},
        // Breaks and the line feeds of strings read ahead saturate there as well.
        {"#line 2147483646\nx\n\r\n \ny", 2, INT_MAX, nullptr, 0, false},
        {"#line 2147483646\n\"a\n\nb\" y", 2, INT_MAX, nullptr, 0, false},
        {"#warning text", 0, 0, "Parse error: #warning not terminated", 1, false},
        {"#error\nx", 0, 0, "Parse error: #error not terminated", 1, false},
        // The line break that ends the message is consumed without being counted.
        {"x\n#warning careful\ny", 2, 2, "careful", 2, true},
        {"#error  broken\ny", 1, 1, "broken", 1, false},
        {"#error  broken\r\ny", 1, 2, "broken", 1, false},
        {"\"abc", 2, 1, nullptr, 0, false},
    };
    for (const Case& c : cases)
    {
        ShaderErrors errors;
        const std::vector<Scanned> tokens = ScanAll(c.text, errors);
        EXPECT_EQ(int(tokens.size()), c.tokens) << c.text;
        if (!tokens.empty())
        {
            EXPECT_EQ(tokens.back().line, c.lastLine) << c.text;
        }
        if (c.error == nullptr)
            EXPECT_TRUE(errors.GetErrors().empty()) << c.text;
        else
            EXPECT_TRUE(errors.Contains(c.error, c.errorLine, c.warning)) << c.text;
    }
}

TEST(SurfexScanner, NulBytesEndCommentsAndAreErrorsElsewhere)
{
    struct Case
    {
        std::string text;
        int tokens;
        const char* error;
    };
    const Case cases[] = {
        {std::string("x\0y", 3), 1, "Parse error: NUL character in shader text"},
        {std::string("x /* \0 */ y", 11), 1, "Parse error: Block comment not closed (EOF in comment)"},
        {std::string("x // \0\ny", 8), 1, nullptr},
        {std::string("x #error a\0b\n", 13), 1, "Parse error: #error not terminated"},
        {std::string("\"a\0b\" z", 7), 2, "Parse error: NUL character in shader text"},
    };
    for (const Case& c : cases)
    {
        ShaderErrors errors;
        EXPECT_EQ(int(ScanAll(c.text, errors).size()), c.tokens);
        if (c.error == nullptr)
            EXPECT_TRUE(errors.GetErrors().empty());
        else
            EXPECT_TRUE(errors.Contains(c.error, 1, false)) << c.error;
    }
}

// The scanner reads the caller's bytes in place: a token at the end of the given length ends there, whatever
// follows in memory (here the rest of a longer text; ASan reports any read past a buffer's end).
TEST(SurfexScanner, ReadsOnlyTheGivenLength)
{
    struct Case
    {
        ScanState state;
        const char* memory; // the bytes in memory; only the first `length` are the text
        size_t length;
        std::vector<int> kinds;
        const char* lastText;
        float lastNumber;
    };
    const Case cases[] = {
        {kScanInitial, "12.5", 2, {kTokenNumber}, "", 12.0f},
        {kScanInitial, "-0.25", 4, {kTokenNumber}, "", -0.2f},
        {kScanInitial, "Pass", 3, {kTokenIdent}, "Pas", 0},
        {kScanInitial, "\"ab\"", 3, {'"', kTokenIdent}, "ab", 0},
        {kScanInitial, "[_Main]", 6, {'[', kTokenIdent}, "_Main", 0},
        {kScanTextureBlock, "Previous Alpha", 13, {kTokenCombinerSource, kTokenIdent}, "Alph", 0},
        {kScanColorMask, "RGBA", 3, {kTokenColorMaskBits}, "", 0},
        {kScanInitial, "2D", 1, {kTokenNumber}, "", 2.0f},
        {kScanInitial, "x/*", 2, {kTokenIdent, '/'}, "", 0},
        {kScanInitial, "#line 12\nx", 7, {}, "", 0},
    };
    for (const Case& c : cases)
    {
        const std::string memory(c.memory);
        const TextBeforeAGuardPage exact(memory.substr(0, c.length)); // no terminator after the text
        for (const char* bytes : {memory.data(), exact.Text()})
        {
            ShaderErrors errors;
            SurfexScanner scanner(&errors);
            scanner.BeginText(bytes, c.length);
            scanner.SetState(c.state);
            std::vector<int> kinds;
            TokenValue value, last;
            for (int token = scanner.NextToken(value); token != kTokenEnd; token = scanner.NextToken(value))
            {
                kinds.push_back(token);
                last = value;
            }
            scanner.EndText();
            EXPECT_EQ(kinds, c.kinds) << c.memory;
            EXPECT_EQ(last.text, c.lastText) << c.memory;
            EXPECT_EQ(last.number, c.lastNumber) << c.memory;
            EXPECT_TRUE(errors.GetErrors().empty()) << c.memory;
        }
    }
}

// Strings of every length around the scanner's block sizes: where the closing quote is found, what a NUL
// before it does, and every line feed inside counted once.
TEST(SurfexScanner, LongStringsFindTheirEndAndCountTheirLines)
{
    for (size_t length = 0; length < 200; ++length)
    {
        std::string body(length, 'a');
        size_t feeds = 0;
        for (size_t i = 0; i < length; i += 1 + i % 5)
        {
            body[i] = '\n';
            ++feeds;
        }
        {
            ShaderErrors errors;
            const std::vector<Scanned> tokens = ScanAll("\"" + body + "\" x", errors);
            ASSERT_EQ(Kinds(tokens), (std::vector<int>{kTokenStringLit, kTokenIdent})) << length;
            EXPECT_EQ(tokens[0].text, body) << length;
            EXPECT_EQ(tokens[0].line, int(1 + feeds)) << length;
            EXPECT_EQ(tokens[1].line, int(1 + feeds)) << length;
        }
        {
            // Unclosed: the quote is a character and the body is scanned as tokens.
            ShaderErrors errors;
            const std::vector<Scanned> tokens = ScanAll("\"" + body, errors);
            ASSERT_FALSE(tokens.empty());
            EXPECT_EQ(tokens[0].token, '"') << length;
            EXPECT_EQ(tokens[0].line, 1) << length;
        }
        if (length != 0)
        {
            // A NUL anywhere before the closing quote: no string; the quote is a character.
            std::string withNul = body;
            withNul[length - 1 - length / 3] = '\0';
            ShaderErrors errors;
            const std::vector<Scanned> tokens = ScanAll("\"" + withNul + "\"", errors);
            ASSERT_FALSE(tokens.empty());
            EXPECT_EQ(tokens[0].token, '"') << length;
            EXPECT_TRUE(errors.Contains("Parse error: NUL character in shader text", int(1 + std::count(
                                            withNul.begin(), withNul.begin() + long(length - 1 - length / 3), '\n')),
                                        false))
                << length;
        }
    }
}

// Long runs of line feeds: the per-lane counts are added up before a byte lane can wrap.
TEST(SurfexScanner, LineFeedsOfLongStringsAreAllCounted)
{
    for (size_t length : {size_t(8191), size_t(8192), size_t(20000), size_t(100003)})
    {
        const std::string body(length, '\n');
        ShaderErrors errors;
        const std::vector<Scanned> tokens = ScanAll("\"" + body + "\"x", errors);
        ASSERT_EQ(Kinds(tokens), (std::vector<int>{kTokenStringLit, kTokenIdent})) << length;
        EXPECT_EQ(tokens[1].line, int(1 + length)) << length;
    }
}

// Words of every length around the scanner's vector widths end at the first byte that is not a name
// character, whatever that byte is.
TEST(SurfexScanner, WordsEndAtTheFirstNonNameByte)
{
    const auto isNameByte = [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '#';
    };
    const char pattern[] = "qB3_#kZ9x";
    for (size_t length = 1; length <= 40; ++length)
    {
        std::string word;
        for (size_t i = 0; i < length; ++i)
            word += pattern[i % (sizeof(pattern) - 1)];
        for (int byte = 1; byte < 256; ++byte)
        {
            const std::string text = word + char(byte) + "zz";
            ShaderErrors errors;
            SurfexScanner scanner(&errors);
            scanner.BeginText(text.data(), text.size());
            TokenValue value;
            ASSERT_EQ(scanner.NextToken(value), kTokenIdent) << length << " " << byte;
            const std::string expected = isNameByte(static_cast<unsigned char>(byte)) ? text : word;
            ASSERT_EQ(value.text, expected) << length << " " << byte;
        }
    }
}

// Keywords are found in any letter case, long ones included, also as the last bytes of a text that more
// name characters follow in memory; one more name character makes an identifier of them.
TEST(SurfexScanner, KeywordsAtTheEndOfTheTextAndInAnyCase)
{
    struct Case
    {
        ScanState state;
        const char* spelling;
        int token;
        int integer;
    };
    const Case cases[] = {
        {kScanInitial, "ZWrite", kTokenZWrite, 0},
        {kScanInitial, "SubShader", kTokenSubShader, 0},
        {kScanInitial, "OneMinusSrcAlpha", kTokenBlendFactor, 10},
        {kScanInitial, "OneMinusConstantAlpha", kTokenBlendFactor, 0},
        {kScanInitial, "LogicalAndInverted", kTokenBlendOperation, 18},
        {kScanInitial, "LogicalAndReverse", kTokenBlendOperation, 17},
        {kScanColorMaterial, "AmbientAndDiffuse", kTokenColorMaterialMode, 2},
        {kScanStencilBlock, "ZFailFront", kTokenZFailFront, 0},
        {kScanBindTarget, "TexCoord0", kTokenBindTarget, 5},
    };
    for (const Case& c : cases)
    {
        const std::string spelling(c.spelling);
        std::string upper = spelling, lower = spelling;
        std::transform(upper.begin(), upper.end(), upper.begin(), [](char ch) { return char(std::toupper(ch)); });
        std::transform(lower.begin(), lower.end(), lower.begin(), [](char ch) { return char(std::tolower(ch)); });
        for (const std::string& variant : {spelling, upper, lower})
        {
            const std::string memory = variant + "Xyzw0123456789abcdefghijklmnopqrstuvwxyz";
            for (size_t extra : {size_t(0), size_t(1)})
            {
                const size_t length = variant.size() + extra;
                const TextBeforeAGuardPage exact(memory.substr(0, length)); // no terminator after the text
                for (const char* bytes : {memory.data(), exact.Text()})
                {
                    ShaderErrors errors;
                    SurfexScanner scanner(&errors);
                    scanner.BeginText(bytes, length);
                    scanner.SetState(c.state);
                    TokenValue value;
                    const int token = scanner.NextToken(value);
                    if (extra == 0 || c.state == kScanColorMaterial)
                    {
                        EXPECT_EQ(token, c.token) << variant << " +" << extra;
                        EXPECT_EQ(value.integer, c.integer) << variant << " +" << extra;
                    }
                    else
                    {
                        EXPECT_EQ(token, kTokenIdent) << variant << " +" << extra;
                        EXPECT_EQ(value.text, std::string_view(memory.data(), length)) << variant;
                    }
                }
            }
        }
    }
}

namespace
{
// Scans `length` bytes at `bytes` (in place, nothing read past them) into tokens, also when they sit at an
// odd address or end a buffer.
std::vector<Scanned> ScanBytes(const char* bytes, size_t length, ShaderErrors& errors, int* endLine = nullptr)
{
    SurfexScanner scanner(&errors);
    scanner.BeginText(bytes, length);
    std::vector<Scanned> tokens;
    TokenValue value;
    for (int token = scanner.NextToken(value); token != kTokenEnd; token = scanner.NextToken(value))
        tokens.push_back({token, std::string(value.text), value.number, value.integer, scanner.GetLine()});
    if (endLine != nullptr)
        *endLine = scanner.GetLine();
    scanner.EndText();
    return tokens;
}
} // namespace

// String bodies are searched a vector at a time from wherever they start: at every start address modulo 32
// and every length around the 32-, 128- and 160-byte steps, the body ends at the first '"' (a NUL before it
// or the end of the text leave the quote a character), with exactly the line feeds before that stop counted
// (carriage returns inside a string are not line breaks, backslashes are plain bytes).
TEST(SurfexScanner, StringBodiesEndAtTheirStopFromAnyAddress)
{
    std::vector<size_t> lengths;
    for (size_t length = 0; length <= 40; ++length)
        lengths.push_back(length);
    for (size_t length = 90; length <= 300; ++length)
        lengths.push_back(length);
    for (size_t length = 480; length <= 800; ++length)
        lengths.push_back(length); // the stop in each vector of a 256-byte block, the rest in 128 and 32
    for (size_t length : {size_t(7935), size_t(7936), size_t(7937), size_t(7999), size_t(8063), size_t(8064),
                          size_t(8065), size_t(8191), size_t(8320)})
        lengths.push_back(length); // past one round of 31 blocks of 256 bytes, of 63 blocks of 128 bytes
    std::vector<char> memory(64 + 32 + 8320 + 8); // room for the longest text at the largest offset
    char* const aligned = memory.data() + (64 - reinterpret_cast<uintptr_t>(memory.data()) % 64);
    for (size_t length : lengths)
    {
        std::string body(length, 'a');
        for (size_t i = 0; i < length; ++i)
        {
            if ((i * 7 + length) % 11 == 0 || i % 32 == 0 || i % 32 == 31)
                body[i] = '\n';
            else if ((i * 5 + length) % 13 == 0)
                body[i] = '\r';
            else if ((i * 3 + length) % 17 == 0 || i + 1 == length)
                body[i] = '\\'; // no escapes: a backslash before the quote does not keep the string open
        }
        const int feeds = int(std::count(body.begin(), body.end(), '\n'));
        for (size_t offset = 0; offset < 32; ++offset)
        {
            // Closed: the string, then a word on the line the string ends on.
            const std::string text = "\"" + body + "\" x";
            std::memcpy(aligned + offset, text.data(), text.size());
            ShaderErrors errors;
            const std::vector<Scanned> tokens = ScanBytes(aligned + offset, text.size(), errors);
            ASSERT_EQ(Kinds(tokens), (std::vector<int>{kTokenStringLit, kTokenIdent}))
                << length << "+" << offset;
            ASSERT_EQ(tokens[0].text, body) << length << "+" << offset;
            ASSERT_EQ(tokens[0].line, 1 + feeds) << length << "+" << offset;
            ASSERT_EQ(tokens[1].line, 1 + feeds) << length << "+" << offset;
            ASSERT_TRUE(errors.GetErrors().empty()) << length << "+" << offset;
        }
    }
    // A NUL before the closing quote and a text that ends inside the string, the last byte of its buffer.
    for (size_t length : lengths)
    {
        std::string body(length, 'a');
        for (size_t i = 0; i < length; i += 1 + (i + length) % 23)
            body[i] = '\n';
        for (size_t offset : {size_t(0), size_t(1), size_t(17), size_t(31)})
        {
            if (length != 0)
            {
                std::string withNul = "\"" + body + "\"";
                const size_t nul = 1 + (length * 5) / 7;
                withNul[nul] = '\0';
                std::memcpy(aligned + offset, withNul.data(), withNul.size());
                ShaderErrors errors;
                const std::vector<Scanned> tokens = ScanBytes(aligned + offset, withNul.size(), errors);
                ASSERT_FALSE(tokens.empty());
                ASSERT_EQ(tokens[0].token, '"') << length << "+" << offset;
                const int line = 1 + int(std::count(withNul.begin(), withNul.begin() + long(nul), '\n'));
                ASSERT_TRUE(errors.Contains("Parse error: NUL character in shader text", line, false))
                    << length << "+" << offset;
            }
            const std::string open = std::string(offset, ' ') + "\"" + body;
            const TextBeforeAGuardPage exact(open);
            ShaderErrors errors;
            int endLine = 0;
            const std::vector<Scanned> tokens = ScanBytes(exact.Text(), open.size(), errors, &endLine);
            ASSERT_FALSE(tokens.empty());
            ASSERT_EQ(tokens[0].token, '"') << length << "+" << offset;
            ASSERT_EQ(tokens[0].line, 1) << length << "+" << offset;
            ASSERT_EQ(endLine, 1 + int(std::count(body.begin(), body.end(), '\n')))
                << length << "+" << offset;
            ASSERT_TRUE(errors.GetErrors().empty()) << length << "+" << offset;
        }
    }
}

// The gaps between tokens: blanks, tabs and every mix of line breaks ("\r\n" and "\n\r" one break each, as
// the scanner pairs them from the left), at the start, between tokens and at the end of the text.
TEST(SurfexScanner, GapsCountTheirLineBreaks)
{
    struct Case
    {
        const char* gap;
        int breaks;
    };
    const Case cases[] = {
        {"", 0},           {" ", 0},
        {"\t \t", 0},      {"\n", 1},
        {"\r", 1},         {"\r\n", 1},
        {"\n\r", 1},       {"\n\n", 2},
        {"\r\r", 2},       {"\r\n\r\n", 2},
        {"\n\r\n", 2},     {"\r\n\r", 2},
        {"\n\r\r\n", 2},   {" \n \r \n\r ", 3},
        {"\t\r\t\n\t", 2}, {"\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n", 18},
    };
    for (const Case& c : cases)
    {
        const std::string gap = c.gap;
        for (const std::string& text :
             {gap + "x" + gap + "}" + gap + "2" + gap, gap + "x" + gap + "}" + gap + "2"})
        {
            ShaderErrors errors;
            int endLine = 0;
            const std::vector<Scanned> tokens = ScanBytes(text.data(), text.size(), errors, &endLine);
            ASSERT_EQ(Kinds(tokens), (std::vector<int>{kTokenIdent, '}', kTokenNumber})) << text;
            EXPECT_EQ(tokens[0].line, 1 + c.breaks) << text;
            EXPECT_EQ(tokens[1].line, 1 + 2 * c.breaks) << text;
            EXPECT_EQ(tokens[2].line, 1 + 3 * c.breaks) << text;
            EXPECT_EQ(endLine, 1 + c.breaks * (text.size() == 4 * gap.size() + 3 ? 4 : 3)) << text;
        }
    }
}

// A character that is a keyword of its own in some states ("}" ends the texture, fog and stencil blocks):
// in every state, alone and against what may follow it, the token and the state after it.
TEST(SurfexScanner, OneCharacterKeywordsInEveryState)
{
    struct Case
    {
        ScanState state;
        const char* text;
        std::vector<int> kinds;
        ScanState endState;
    };
    const Case cases[] = {
        {kScanInitial, "}", {'}'}, kScanInitial},
        {kScanTextureBlock, "}", {'}'}, kScanInitial},
        {kScanFogBlock, "}", {'}'}, kScanInitial},
        {kScanStencilBlock, "}", {'}'}, kScanInitial},
        {kScanTexGenMode, "}", {'}'}, kScanTexGenMode},
        {kScanBindTarget, "}", {'}'}, kScanBindTarget},
        {kScanCompareFunction, "}", {'}'}, kScanCompareFunction},
        {kScanColorMask, "}", {'}'}, kScanColorMask},
        {kScanColorMaterial, "}", {}, kScanColorMaterial},
        {kScanTextureBlock, "}}", {'}', '}'}, kScanInitial},
        {kScanTextureBlock, "}2D", {'}', kTokenTextureDim}, kScanTextureBlock},
        {kScanFogBlock, "}Mode", {'}', kTokenIdent}, kScanInitial},
        {kScanStencilBlock, "}Ref", {'}', kTokenIdent}, kScanInitial},
        {kScanTextureBlock, "{ }", {'{', '}'}, kScanInitial},
        {kScanStencilBlock, "Ref 1 }", {kTokenRef, kTokenNumber, '}'}, kScanInitial},
    };
    for (const Case& c : cases)
    {
        ShaderErrors errors;
        ScanState endState = kScanInitial;
        const std::vector<Scanned> tokens = ScanAll(c.text, errors, c.state, &endState);
        EXPECT_EQ(Kinds(tokens), c.kinds) << c.text << " in state " << c.state;
        EXPECT_EQ(endState, c.endState) << c.text << " in state " << c.state;
        EXPECT_TRUE(errors.GetErrors().empty()) << c.text;
    }
}

// A word with at least 16 bytes of text from its start is measured and looked up from one 16-byte load; the
// same word as the last bytes of a text goes the byte-wise way. Both give the same token, value and state,
// for keywords of every state, identifiers around 16 characters and any letter case.
TEST(SurfexScanner, WordsReadTheSameWithAndWithoutRoomForAVector)
{
    // clang-format off
    const char* const words[] = {
        "Pass", "pass", "PASS", "On", "off", "ZWrite", "SrcAlpha", "OneMinusSrcAlpha", "ONEMINUSSRCALPHA",
        "OneMinusSrcAlphaX", "OneMinusConstantColor", "Vertex", "TexCoord7", "ATTR15", "Comp", "CompFront",
        "ZFailBack", "Mode", "Global", "Combine", "Previous", "Dot3RGBA", "SphereMap", "Keep", "Always", "LEqual",
        "Emission", "Color", "Color0", "Range", "Fog", "x", "_", "a#b", "_MainTex", "abcdefghijklmno",
        "abcdefghijklmnop", "abcdefghijklmnopq", "Z9_#z9_#Z9_#Z9_", "AmbientAndDiffuse"};
    // clang-format on
    for (int state = 0; state < kScanStateCount; ++state)
    {
        for (const char* word : words)
        {
            for (const char* after : {" ", "(", "}", "\n", "-"})
            {
                const std::string roomy = std::string(word) + after + "                    x";
                const std::string exact(word);
                const TextBeforeAGuardPage tight(exact); // the word ends the readable memory
                Scanned first[2];
                ScanState states[2];
                int index = 0;
                for (const auto& [bytes, length] :
                     {std::pair<const char*, size_t>(roomy.data(), roomy.size()),
                      std::pair<const char*, size_t>(tight.Text(), exact.size())})
                {
                    ShaderErrors errors;
                    SurfexScanner scanner(&errors);
                    scanner.BeginText(bytes, length);
                    scanner.SetState(static_cast<ScanState>(state));
                    TokenValue value;
                    const int token = scanner.NextToken(value);
                    first[index] = {token, std::string(value.text), value.number, value.integer,
                                    scanner.GetLine()};
                    states[index] = scanner.GetState();
                    ++index;
                }
                EXPECT_EQ(first[0].token, first[1].token) << word << " in state " << state;
                EXPECT_EQ(first[0].text, first[1].text) << word << " in state " << state;
                EXPECT_EQ(first[0].integer, first[1].integer) << word << " in state " << state;
                EXPECT_EQ(states[0], states[1]) << word << " in state " << state;
            }
        }
    }
}

namespace
{
// Everything a scan gives: tokens with their values and lines, the state at each token and at the end, and
// the errors.
struct FullScan
{
    std::vector<Scanned> tokens;
    std::vector<ScanState> states;
    ScanState endState = kScanInitial;
    std::vector<std::pair<std::string, int>> errors;
};

FullScan ScanFully(const std::string& text, ScanState start, bool rulesOnly)
{
    ShaderErrors errors;
    SurfexScanner scanner(&errors);
    scanner.SetRulesOnly(rulesOnly);
    // The text before an unreadable page: a read past its end stops the test.
    const TextBeforeAGuardPage bytes(text);
    scanner.BeginText(bytes.Text(), text.size());
    scanner.SetState(start);
    FullScan scan;
    TokenValue value;
    for (int guard = 0; guard < 100000; ++guard)
    {
        const int token = scanner.NextToken(value);
        if (token == kTokenEnd)
            break;
        scan.tokens.push_back({token, std::string(value.text), value.number, value.integer, scanner.GetLine()});
        scan.states.push_back(scanner.GetState());
    }
    scan.endState = scanner.GetState();
    scanner.EndText();
    for (const ShaderError& error : errors.GetErrors())
        scan.errors.emplace_back(error.message, error.line);
    return scan;
}

void ExpectSameScan(const std::string& text, ScanState start)
{
    const FullScan quick = ScanFully(text, start, false);
    const FullScan plain = ScanFully(text, start, true);
    const std::string where = "state " + std::to_string(int(start)) + ", text \"" + text + "\"";
    ASSERT_EQ(quick.tokens.size(), plain.tokens.size()) << where;
    for (size_t i = 0; i < quick.tokens.size(); ++i)
    {
        const Scanned& a = quick.tokens[i];
        const Scanned& b = plain.tokens[i];
        ASSERT_EQ(a.token, b.token) << where << " token " << i;
        ASSERT_EQ(a.text, b.text) << where << " token " << i;
        ASSERT_EQ(std::memcmp(&a.number, &b.number, sizeof(float)), 0) << where << " token " << i;
        ASSERT_EQ(a.integer, b.integer) << where << " token " << i;
        ASSERT_EQ(a.line, b.line) << where << " token " << i;
        ASSERT_EQ(quick.states[i], plain.states[i]) << where << " token " << i;
    }
    ASSERT_EQ(quick.endState, plain.endState) << where;
    ASSERT_EQ(quick.errors, plain.errors) << where;
}

// Words and marks of every state, the digit keywords and their near misses among them.
const char* const kScanPieces[] = {
    "2D", "2d", "3D", "3d", "2Dx", "2D5", "22D", "2.5", "-2D", "2", "3", "0", "0.5", ".5", "-.5", "-", ".", "1e5",
    "2 D", "3DD", "2DAlpha", "RGB", "rgba", "A", "R0", "Previous Alpha", "Texture Alpha", "Constant Alpha",
    "Primary Alpha", "Previous", "Texture", "Constant", "Primary", "{", "}", "(", ")", ",", "=", "*", "+", "[_Name]",
    "[_A (b), c.d]", "[", "]", "[9]", "Shader", "Pass", "SubShader", "Properties", "Tags", "ColorMask", "ZTest",
    "ZWrite", "LEqual", "Always", "Greater", "SetTexture", "Combine", "Lerp", "Dot3", "Double", "Quad", "One", "Off",
    "On", "Cull", "Back", "Blend", "SrcAlpha", "Zero", "Fog", "Color", "Mode", "Exp2", "Density", "Range", "Stencil",
    "Ref", "Comp", "CompFront", "Keep", "IncrSat", "TexGen", "CubeReflect", "SphereMap", "Bind", "BindChannels",
    "Vertex", "texcoord0", "Normal", "ColorMaterial", "AmbientAndDiffuse", "Emission", "Matrix", "ConstantColor",
    "#line 7\n", "#warning w\n", "#error e\n", "#", "#x", "// c\n", "/* c */", "/* a /* b */ c */", "\"s\"",
    "\"s\ntwo\"", "\"", "_x", "x9", "Program", "SubProgram", "Keywords", "Float", "Vector", "SetBuffer", "@", "\x7f",
    "\xc3\xa9"};
const char* const kScanGaps[] = {" ", "", "\n", "\t", "  ", "\r", "\r\n", " \n "};
} // namespace

TEST(SurfexScanner, ShortcutsReadAsTheWholeRuleSet)
{
    // Every piece alone, before and after every other piece in each state, then at the end of the text.
    for (int state = 0; state < kScanStateCount; ++state)
    {
        for (const char* piece : kScanPieces)
        {
            ExpectSameScan(piece, static_cast<ScanState>(state));
            for (const char* other : kScanPieces)
            {
                ExpectSameScan(std::string(piece) + " " + other, static_cast<ScanState>(state));
                ExpectSameScan(std::string(piece) + other, static_cast<ScanState>(state));
            }
        }
    }
}

TEST(SurfexScanner, ShortcutsReadAsTheWholeRuleSetOnMixedTexts)
{
    // Random sequences of the pieces with random gaps (a fixed seed), from every state.
    uint32_t seed = 12345u;
    auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    for (int round = 0; round < 3000; ++round)
    {
        std::string text;
        const uint32_t count = 1 + next(24);
        for (uint32_t i = 0; i < count; ++i)
        {
            text += kScanPieces[next(uint32_t(std::size(kScanPieces)))];
            text += kScanGaps[next(uint32_t(std::size(kScanGaps)))];
        }
        ExpectSameScan(text, static_cast<ScanState>(round % kScanStateCount));
    }
}

// Plain tokens are read ahead in runs of up to 32: long mixes refill the queue at many points, and every
// token, value, line, state and error is still what the rules-only scanner (no reading ahead) gives.
TEST(SurfexScanner, ReadingAheadReadsAsTheWholeRuleSetOnLongTexts)
{
    uint32_t seed = 977u;
    auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    for (int round = 0; round < 400; ++round)
    {
        std::string text;
        const uint32_t count = 40 + next(300);
        for (uint32_t i = 0; i < count; ++i)
        {
            text += kScanPieces[next(uint32_t(std::size(kScanPieces)))];
            text += kScanGaps[next(uint32_t(std::size(kScanGaps)))];
        }
        ExpectSameScan(text, static_cast<ScanState>(round % kScanStateCount));
    }
}

// Words, short strings, bracket names and one-digit numbers are read from one 16-byte load when the text has
// room for it: with the stop (the end of a word, a quote, a NUL, a ']', the end of a digit) just inside, at
// and just past those 16 bytes, a line feed before or after the stop, and the text ending anywhere from
// inside the token to a few bytes after it, the scan is the rules-only scan in every state.
TEST(SurfexScanner, ReadsFromOneVectorAsTheWholeRuleSetAtItsEdges)
{
    std::vector<std::string> tokens;
    for (size_t length = 12; length <= 18; ++length)
    {
        const std::string body(length, 'b');
        tokens.push_back("\"" + body + "\"");
        for (size_t at : {size_t(0), length / 2, length - 1})
        {
            std::string withFeed = body;
            withFeed[at] = '\n';
            tokens.push_back("\"" + withFeed + "\"");
            std::string withNul = body;
            withNul[at] = '\0';
            tokens.push_back("\"" + withNul + "\"");
        }
        tokens.push_back("\"" + body + "\"\n\"x\""); // a line feed right after the string
        std::string name(length, 'N');
        name[0] = '_';
        tokens.push_back("[" + name + "]");
        tokens.push_back("[" + name + " (a)]");
        tokens.push_back("[" + name + "#9]");
        tokens.push_back("[" + name);
        tokens.push_back("[9" + name + "]");
    }
    for (const char* number : {"7", "7.", "7.5", "75", "7x", "7]", "0 1", "9\n"})
        tokens.push_back(number);
    // Words of 15 to 17 characters: keywords, names and colour masks, ended by a name character or not.
    for (const char* word : {"OneMinusSrcAlpha", "ONEMINUSDSTCOLOR", "OneMinusSrcAlphaX", "OneMinusSrcAlpha9",
                             "OneMinusSrcAlpha#", "OneMinusSrcAlph", "AmbientAndDiffuse", "RGBARGBARGBARGBA",
                             "RGBARGBARGBARGB", "RGBARGBARGBARGBAR", "RGBARGBARGBARGBAx", "_123456789abcdef"})
        tokens.push_back(word);
    for (const std::string& token : tokens)
    {
        for (size_t after = 0; after <= 20; ++after)
        {
            const std::string tail = std::string("{ x } \"q\" 1 [_T]").substr(0, after > 18 ? 18 : after);
            for (const std::string& text : {token.substr(0, token.size() > after ? token.size() - after : 0),
                                            "Pass " + token + tail, token + tail})
            {
                for (int state = 0; state < kScanStateCount; ++state)
                {
                    ExpectSameScan(text, static_cast<ScanState>(state));
                    if (HasFatalFailure())
                        return;
                }
            }
        }
    }
}

// A run stops at the first token it does not read (a comment, a directive, a mask, a NUL, the colour
// material words, an open string) or when the queue is full; with that token just before, at and after the
// end of a full queue, and line breaks before it, the scan is the rules-only scan.
TEST(SurfexScanner, ReadingAheadStopsBeforeTokensThatReport)
{
    const std::string tails[] = {"/* c */ x",         "/* open",           "// line\n x",
                                 "#line 40\n x",      "#warning w\n x",    "#error e\n x",
                                 "#error",            std::string("x\0y", 3),
                                 "ColorMask RGB x",   "ColorMaterial Emission x",
                                 "\"open",            "\"s\ntwo\" x",      "Previous Alpha x",
                                 "}",                 "\n\n",              ""};
    for (int plain = 28; plain <= 36; ++plain)
    {
        std::string head;
        for (int i = 0; i < plain; ++i)
            head += i % 3 == 0 ? "{ " : i % 3 == 1 ? "Pass\n" : "[_A] ";
        for (const std::string& tail : tails)
            for (const char* gap : {"", " ", "\n", "\r\n\r\n  "})
                for (int state : {int(kScanInitial), int(kScanTextureBlock), int(kScanColorMask)})
                    ExpectSameScan(head + gap + tail, static_cast<ScanState>(state));
    }
}

// A state set between tokens drops what was read ahead under the old one: reading goes on from the last
// token handed out, with its line, as in the rules-only scanner.
TEST(SurfexScanner, SetStateBetweenTokensReadsOnFromTheLastTokenHandedOut)
{
    const std::string text = "Off Color\nMode Exp Comp\r\nKeep Pass Always RGB Previous Alpha 2D x\n"
                             "Emission SphereMap Vertex }";
    for (int before = 0; before <= 18; ++before)
    {
        for (int state = 0; state < kScanStateCount; ++state)
        {
            std::vector<Scanned> scans[2];
            std::vector<ScanState> states[2];
            for (int rulesOnly = 0; rulesOnly < 2; ++rulesOnly)
            {
                ShaderErrors errors;
                SurfexScanner scanner(&errors);
                scanner.SetRulesOnly(rulesOnly != 0);
                const TextBeforeAGuardPage bytes(text);
                scanner.BeginText(bytes.Text(), text.size());
                TokenValue value;
                for (int i = 0; i < 40; ++i)
                {
                    if (i == before)
                        scanner.SetState(static_cast<ScanState>(state));
                    const int token = scanner.NextToken(value);
                    if (token == kTokenEnd)
                        break;
                    scans[rulesOnly].push_back(
                        {token, std::string(value.text), value.number, value.integer, scanner.GetLine()});
                    states[rulesOnly].push_back(scanner.GetState());
                }
            }
            const std::string where = std::to_string(before) + " tokens, then state " + std::to_string(state);
            ASSERT_EQ(scans[0].size(), scans[1].size()) << where;
            for (size_t i = 0; i < scans[0].size(); ++i)
            {
                EXPECT_EQ(scans[0][i].token, scans[1][i].token) << where << " token " << i;
                EXPECT_EQ(scans[0][i].text, scans[1][i].text) << where << " token " << i;
                EXPECT_EQ(scans[0][i].integer, scans[1][i].integer) << where << " token " << i;
                EXPECT_EQ(scans[0][i].line, scans[1][i].line) << where << " token " << i;
                EXPECT_EQ(states[0][i], states[1][i]) << where << " token " << i;
            }
        }
    }
}

// Every keyword spelling of the scanner's table, read ahead (its short-word table) and by the whole rule set,
// in every state, in three letter cases, alone, before a blank and before more name characters.
TEST(SurfexScanner, EveryKeywordReadsAheadAsByTheWholeRuleSet)
{
    // clang-format off
    const char* const spellings[] = {
        "Properties", "Range", "Bind", "BindChannels", "Tags", "LOD", "Shader", "SubShader", "Category",
        "Fallback", "Dependency", "CustomEditor", "On", "True", "Off", "False", "SeparateSpecular", "Offset",
        "Name", "ZWrite", "ZTest", "AlphaTest", "Fog", "Stencil", "ColorMask", "AlphaToMask", "Cull", "Front",
        "Back", "Material", "Ambient", "Diffuse", "Specular", "Emission", "Shininess", "Blend", "Zero", "One",
        "DstColor", "SrcColor", "OneMinusDstColor", "SrcAlpha", "OneMinusSrcColor", "DstAlpha",
        "OneMinusDstAlpha", "SrcAlphaSaturate", "OneMinusSrcAlpha", "ConstantColor", "OneMinusConstantColor",
        "ConstantAlpha", "OneMinusConstantAlpha", "BlendOp", "Add", "Sub", "RevSub", "Min", "Max",
        "LogicalClear", "LogicalSet", "LogicalCopy", "LogicalCopyInverted", "LogicalNoop", "LogicalInvert",
        "LogicalAnd", "LogicalNand", "LogicalOr", "LogicalNor", "LogicalXor", "LogicalEquiv",
        "LogicalAndReverse", "LogicalAndInverted", "LogicalOrReverse", "LogicalOrInverted", "ColorMaterial",
        "Color", "Lighting", "Pass", "GrabPass", "UsePass", "Program", "SubProgram", "GpuProgramID",
        "SetTexture", "2D", "3D", "Cube", "Rect", "Any", "Float", "Int", "Vector", "Matrix", "MatrixHalf",
        "Keywords", "ConstBuffer", "BindCB", "SetBuffer", "VectorInt", "ScalarInt", "VectorBool", "ScalarBool",
        "VectorHalf", "ScalarHalf", "VectorShort", "ScalarShort", "Combine", "Previous", "Texture", "Constant",
        "Primary", "Previous Alpha", "Texture Alpha", "Constant Alpha", "Primary Alpha", "Quad", "Double",
        "Lerp", "Dot3", "Dot3RGBA", "LightmapMode", "TexGen", "Mode", "Density", "Linear", "Exp", "Exp2",
        "Global", "Ref", "ReadMask", "WriteMask", "Comp", "CompFront", "CompBack", "Fail", "ZFail", "PassFront",
        "FailFront", "ZFailFront", "PassBack", "FailBack", "ZFailBack", "Keep", "Replace", "IncrSat", "DecrSat",
        "Invert", "IncrWrap", "DecrWrap", "Never", "Less", "Equal", "LEqual", "Greater", "NotEqual", "GEqual",
        "Always", "SphereMap", "ObjectLinear", "EyeLinear", "CubeReflect", "CubeNormal", "Vertex", "Color0",
        "Normal", "TexCoord", "TexCoord0", "TexCoord1", "TexCoord2", "TexCoord3", "TexCoord4", "TexCoord5",
        "TexCoord6", "TexCoord7", "ATTR0", "ATTR1", "ATTR2", "ATTR3", "ATTR4", "ATTR5", "ATTR6", "ATTR7",
        "ATTR8", "ATTR9", "ATTR10", "ATTR11", "ATTR12", "ATTR13", "ATTR14", "ATTR15", "AmbientAndDiffuse",
    };
    // clang-format on
    for (int state = 0; state < kScanStateCount; ++state)
    {
        for (const char* spelling : spellings)
        {
            std::string lower(spelling), upper(spelling);
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            for (char& c : upper)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            for (const std::string& word : {std::string(spelling), lower, upper})
            {
                const std::string padded = word + " x                 ";
                ExpectSameScan(word, static_cast<ScanState>(state));
                ExpectSameScan(padded, static_cast<ScanState>(state));
                ExpectSameScan(word + "_9 x                 ", static_cast<ScanState>(state));
                ExpectSameScan(word.substr(0, word.size() - 1) + " x                ", static_cast<ScanState>(state));
            }
        }
    }
}

// The read-ahead loop measures a word a character at a time and keys it from the 16 bytes it starts when 17
// or more bytes are left (the word and the byte after it), else the byte-wise way: words of 1 to 17
// characters with every count of bytes after them, up to past that limit, read as by the whole rule set in
// every state, and nothing past the text is read.
TEST(SurfexScanner, WordsAtEveryDistanceFromTheEndReadAsByTheWholeRuleSet)
{
    // clang-format off
    const char* const words[] = {
        "A", "On", "Off", "Pass", "ZTest", "Vertex", "SrcAlpha", "ColorMask", "SubProgram", "TexCoord7",
        "LightmapMode", "SeparateSpecular", "OneMinusSrcAlpha", "OneMinusSrcAlphaX", "_0123456789abcde",
        "x_0123456789abcde"};
    // clang-format on
    for (int state = 0; state < kScanStateCount; ++state)
        for (const char* word : words)
            for (size_t after = 0; after <= 18; ++after)
                for (const char* gap : {" ", "}", "\n", "("})
                {
                    const std::string text =
                        std::string(word) + (after == 0 ? "" : gap + std::string(after - 1, 'x'));
                    ExpectSameScan(text, static_cast<ScanState>(state));
                    const TextBeforeAGuardPage guarded(text);
                    ASSERT_NE(guarded.Text(), nullptr);
                    ShaderErrors errors;
                    SurfexScanner scanner(&errors);
                    scanner.BeginText(guarded.Text(), text.size());
                    scanner.SetState(static_cast<ScanState>(state));
                    TokenValue value;
                    size_t tokens = 0;
                    while (scanner.NextToken(value) != kTokenEnd && tokens < 100)
                        ++tokens;
                    scanner.EndText();
                    EXPECT_EQ(tokens, ScanFully(text, static_cast<ScanState>(state), false).tokens.size())
                        << text;
                }
}

// Lines are worked out when asked, by counting line feeds forward from the last position asked: asking after
// every token, only now and then, twice in a row or only at the end gives the same lines, also across the
// breaks that are not one line feed each (a lone carriage return, a comment's uncounted break, #line).
TEST(SurfexScanner, LinesAskedRarelyMatchLinesAskedAfterEveryToken)
{
    std::string text = "Shader \"a\nb\" {\r\n\"long\n";
    text.append(300, 'x');
    text += "\r\n\n\" x\ry /* c\n*\nd */ z\n#line 40\nw\n\n\n\"s\" \r\r\n\n\r t\n" + std::string(90, '\n') + "u ";
    for (int rulesOnly = 0; rulesOnly < 2; ++rulesOnly)
    {
        std::vector<int> everyToken;
        {
            ShaderErrors errors;
            SurfexScanner scanner(&errors);
            scanner.SetRulesOnly(rulesOnly != 0);
            scanner.BeginText(text.data(), text.size());
            TokenValue value;
            while (scanner.NextToken(value) != kTokenEnd)
                everyToken.push_back(scanner.GetLine());
            everyToken.push_back(scanner.GetLine());
            scanner.EndText();
        }
        ASSERT_EQ(everyToken.size(), 12u);
        EXPECT_EQ(everyToken.back(), 137) << "rulesOnly " << rulesOnly;
        for (size_t stride : {size_t(2), size_t(3), size_t(5), size_t(100)})
        {
            ShaderErrors errors;
            SurfexScanner scanner(&errors);
            scanner.SetRulesOnly(rulesOnly != 0);
            scanner.BeginText(text.data(), text.size());
            TokenValue value;
            size_t index = 0;
            for (int token = scanner.NextToken(value);; token = scanner.NextToken(value), ++index)
            {
                const bool last = token == kTokenEnd;
                if (last || index % stride == stride - 1)
                {
                    EXPECT_EQ(scanner.GetLine(), everyToken[index]) << "token " << index << ", stride " << stride;
                    EXPECT_EQ(scanner.GetLine(), everyToken[index]) << "asked again, token " << index;
                }
                if (last)
                    break;
            }
            scanner.EndText();
        }
    }
}

TEST(SurfexScanner, CountLineFeedsCountsEveryLineFeedAtAnyLengthAndStart)
{
    std::vector<char> bytes(300);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = i % 7 == 0 || i % 11 == 3 ? '\n' : (i % 5 == 0 ? '\r' : 'a');
    for (size_t start = 0; start < 40; ++start)
    {
        for (size_t length = 0; start + length <= bytes.size(); length += length < 70 ? 1 : 13)
        {
            const size_t expected = size_t(std::count(bytes.begin() + long(start), bytes.begin() + long(start + length), '\n'));
            ASSERT_EQ(CountLineFeeds(bytes.data() + start, bytes.data() + start + length), expected)
                << "start " << start << ", length " << length;
        }
    }
    EXPECT_EQ(CountLineFeeds(bytes.data() + 5, bytes.data() + 2), 0u);
}

// A long string body that starts before the text's last quote is searched without a bound (the quote ahead
// stops the search inside the text); one after it with the bound. Both stop at the first quote or NUL, as
// the whole rule set does, with nothing readable after the text.
TEST(SurfexScanner, LongStringsBeforeAndAfterTheLastQuoteStopWhereTheRulesDo)
{
    const std::string body(200, 'b');
    const std::string cases[] = {
        "\"" + body + "\"",
        "x \"" + body + "\" y \"" + body,
        "\"" + body + std::string(1, '\0') + body + "\" \"z\"",
        "\"" + body + "\n" + body + "\" \"" + body + std::string(1, '\0'),
        "\"a\" \"" + body,
        "\"" + body + "\"\"",
        "\"\"" + body,
    };
    for (const std::string& text : cases)
        for (ScanState state : {kScanInitial, kScanTextureBlock, kScanStencilBlock})
            ExpectSameScan(text, state);
}
