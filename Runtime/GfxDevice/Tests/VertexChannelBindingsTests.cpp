/*
 * Checks the table that ties vertex channels (sources) to shader inputs (targets), and the lookup
 * of a channel's number by name. Bindings are read back as a bit mask for each side, as the source
 * of one target, and through IsDirect, which holds while the bindings are all standard pairs. The
 * lookup ignores ASCII case and answers -1 for an unknown name; its longest test compares it with
 * a plain second lookup written in the test.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"

TEST(VertexChannelBindings, InitUnbindsAllAndIsDirect)
{
    VertexChannelBindings b;
    EXPECT_EQ(b.GetTargetMask(), 0u);
    EXPECT_EQ(b.GetSourceMask(), 0u);
    EXPECT_TRUE(b.IsDirect());
    for (int t = 0; t < kShaderInputCount; ++t)
        EXPECT_EQ(b.GetSourceForTarget(t), -1);
}

TEST(VertexChannelBindings, DirectOnlyWhileEveryBindingIsAStandardPair)
{
    VertexChannelBindings b;
    b.Bind(0, 1);
    b.Bind(1, 3);
    EXPECT_TRUE(b.IsDirect());
    EXPECT_EQ(b.GetTargetMask(), (1u << 1) | (1u << 3));
    // Bind takes the channel first and the input second: channels 0 and 1 set bits 0 and 1, which
    // makes 3.
    EXPECT_EQ(b.GetSourceMask(), 3u);
    b.Bind(3, 6);
    EXPECT_FALSE(b.IsDirect());
    EXPECT_EQ(b.GetSourceForTarget(6), 3);
    // Directness follows the bindings that remain: channel 3 belongs to input 5, and removing its
    // pair with 6 makes the table direct again.
    b.Unbind(6);
    EXPECT_TRUE(b.IsDirect());
    EXPECT_EQ(b.GetSourceForTarget(6), -1);
    EXPECT_EQ(b.GetTargetMask(), (1u << 1) | (1u << 3));

    // All six standard pairs stay direct.
    VertexChannelBindings all;
    // Each pair is {channel, input}. The inputs do not rise with the channels: 1 goes to input 3
    // and 2 to input 2. Channels 0 to 5 together fill 0x3F.
    const int pairs[6][2] = {{0, 1}, {1, 3}, {2, 2}, {3, 5}, {4, 6}, {5, 7}};
    for (const auto& p : pairs)
        all.Bind(p[0], p[1]);
    EXPECT_TRUE(all.IsDirect());
    EXPECT_EQ(all.GetSourceMask(), 0x3Fu);
}

TEST(VertexChannelBindings, TargetZeroSetsOnlyTheSourceAndClearsDirect)
{
    VertexChannelBindings b;
    // Input 0 gets no bit in the target mask and no source to read back; bit 2 of the source mask,
    // value 4, and the lost directness are the only traces.
    b.Bind(2, 0);
    EXPECT_FALSE(b.IsDirect());
    EXPECT_EQ(b.GetTargetMask(), 0u);
    EXPECT_EQ(b.GetSourceMask(), 4u);
    EXPECT_EQ(b.GetSourceForTarget(0), -1);
}

TEST(VertexChannelBindings, OutOfRangeBindingsAreRefused)
{
    // Must exist before the calls to Bind, as it collects one message for each refusal.
    ScopedLogCapture log;
    VertexChannelBindings b;
    b.Bind(6, 1);
    b.Bind(0, 29);
    b.Bind(-1, 1);
    // A refused binding leaves both masks and the table as they were.
    EXPECT_EQ(b, VertexChannelBindings());
    const std::vector<std::string> texts = log.Texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].substr(0, texts[0].find('\n')), "Vertex channel binding out of range: channel 6 to input 1");
    EXPECT_EQ(texts[1].substr(0, texts[1].find('\n')), "Vertex channel binding out of range: channel 0 to input 29");
}

TEST(VertexChannelBindings, ChannelFromName)
{
    // "TEXCOORD2" shows that starting with a known name is not enough, and \xe9 is a byte outside
    // ASCII.
    const struct
    {
        const char* name;
        int channel;
    } cases[] = {{"VERTEX", 0},   {"normal", 1},   {"Color", 2},  {"texcoord", 3}, {"TexCoord1", 4},
                 {"TANGENT", 5},  {"uv", -1},      {"", -1},      {"TEXCOORD2", -1}, {"VERTEXVERTEXVERTEX", -1},
                 {"vert\xe9x", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(GetVertexChannelFromName(c.name), c.channel) << c.name;
    EXPECT_EQ(GetVertexChannelFromName(nullptr), -1);
}

// A name given by its bytes: every known name in every case and at every length around its own, cut out of
// longer texts (the byte after a view is no part of it), and with a NUL inside, against the bytes up to the
// first NUL looked up by hand.
TEST(VertexChannelBindings, ChannelFromNameBytesEndsAtTheViewOrItsFirstNul)
{
    // The position in this list is the expected channel number, so its order matters.
    const std::vector<std::string> known = {"VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1", "TANGENT"};
    auto expected = [&](std::string_view bytes) {
        std::string upper(bytes.substr(0, bytes.find('\0') == std::string_view::npos ? bytes.size()
                                                                                      : bytes.find('\0')));
        // Folded by hand, so the expected result does not depend on the C locale.
        for (char& c : upper)
            c = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
        for (size_t i = 0; i < known.size(); ++i)
            if (known[i] == upper)
                return int(i);
        return -1;
    };
    std::vector<std::string> texts;
    for (const std::string& name : known)
    {
        std::string lower = name, mixed = name;
        for (size_t i = 0; i < name.size(); ++i)
        {
            lower[i] = char(std::tolower(static_cast<unsigned char>(name[i])));
            // Lower case at even positions: "COLOR" becomes "cOlOr".
            mixed[i] = i % 2 == 0 ? lower[i] : name[i];
        }
        for (const std::string& spelling : {name, lower, mixed})
        {
            // Cut at 8 bytes, "TEXCOORD1" must give channel 3, and at 9 channel 4, though the
            // bytes in memory are the same.
            texts.push_back(spelling + "1");
            texts.push_back(spelling + "X");
            texts.push_back(spelling + std::string(1, '\0') + "1");
            // "COL", a NUL and "OR" must be looked up as "COL", which is unknown.
            texts.push_back(spelling.substr(0, 3) + std::string(1, '\0') + spelling.substr(3));
            texts.push_back(spelling + spelling);
        }
    }
    texts.push_back(std::string(5000, 'T'));
    texts.push_back("TEXCOORD1TEXCOORD1");
    // 20 bytes reach well past the longest known name, which has 9, so the cuts fall before, at
    // and after the end of each name.
    for (const std::string& text : texts)
        for (size_t length = 0; length <= text.size() && length <= 20; ++length)
        {
            const std::string_view view(text.data(), length);
            SCOPED_TRACE(std::string(view));
            EXPECT_EQ(GetVertexChannelFromName(view), expected(view));
            // A C string ends at its first NUL, so both forms of the lookup must agree.
            EXPECT_EQ(GetVertexChannelFromName(std::string(view).c_str()), expected(view));
        }
    EXPECT_EQ(GetVertexChannelFromName(std::string_view()), -1);
    // The temporary string lives until the call has returned, so the view stays valid for it.
    EXPECT_EQ(GetVertexChannelFromName(std::string_view(std::string(5000, 'T'))), -1);
}

TEST(VertexChannelBindings, ToUpperASCIITurnsOnlyASCIILetters)
{
    EXPECT_EQ(ToUpperASCII("texCoord1_z"), "TEXCOORD1_Z");
    EXPECT_EQ(ToUpperASCII(""), "");
    EXPECT_EQ(ToUpperASCII("vert\xe9x{}`~"), "VERT\xe9X{}`~");
    // The explicit length carries the NUL into the view. Unlike the name lookup, this goes on past
    // it and turns the "b" too.
    EXPECT_EQ(ToUpperASCII(std::string_view("a\0b", 3)), std::string("A\0B", 3));
}
