#include "Runtime/Player/Utilities/UTF8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct DecodeCase
{
    const char* name;
    std::vector<uint8_t> input;
    bool lenient;
    size_t outCapacity; // 0: one unit per input byte
    int result;
    std::vector<uint16_t> units; // written before stopping
    size_t consumed;
};

TEST(UTF8Decode, ResultCodesAndPositions)
{
    const DecodeCase cases[] = {
        {"two-byte e-acute", {0xC3, 0xA9}, true, 0, kUTFConversionOK, {0x00E9}, 2},
        {"overlong C0 A9", {0x41, 0xC0, 0xA9}, true, 0, kUTFSourceIllegal, {0x41}, 1},
        {"emoji pair", {0xF0, 0x9F, 0x98, 0x80}, false, 0, kUTFConversionOK, {0xD83D, 0xDE00}, 4},
        {"encoded surrogate ED A0 80", {0xED, 0xA0, 0x80}, true, 0, kUTFSourceIllegal, {}, 0},
        {"overlong E0 80 80", {0xE0, 0x80, 0x80}, true, 0, kUTFSourceIllegal, {}, 0},
        {"overlong F0 80 80 80", {0xF0, 0x80, 0x80, 0x80}, true, 0, kUTFSourceIllegal, {}, 0},
        {"beyond U+10FFFF", {0xF4, 0x90, 0x80, 0x80}, true, 0, kUTFSourceIllegal, {}, 0},
        {"lead F5", {0xF5, 0x80, 0x80, 0x80}, true, 0, kUTFSourceIllegal, {}, 0},
        {"stray continuation", {0x61, 0x80, 0x62}, true, 0, kUTFSourceIllegal, {0x61}, 1},
        {"bad continuation", {0xE2, 0x82, 0x41}, true, 0, kUTFSourceIllegal, {}, 0},
        {"truncated three-byte", {0x61, 0xE2, 0x82}, true, 0, kUTFSourceExhausted, {0x61}, 1},
        {"truncated four-byte", {0xF0, 0x9F, 0x98}, false, 0, kUTFSourceExhausted, {}, 0},
        {"last code point", {0xF4, 0x8F, 0xBF, 0xBF}, false, 0, kUTFConversionOK, {0xDBFF, 0xDFFF}, 4},
        {"pair without room", {0x61, 0xF0, 0x9F, 0x98, 0x80}, true, 2, kUTFTargetExhausted, {0x61}, 1},
        {"unit without room", {0x61, 0x62, 0x63}, true, 2, kUTFTargetExhausted, {0x61, 0x62}, 2},
        {"two-byte without room", {0x61, 0xC3, 0xA9}, true, 1, kUTFTargetExhausted, {0x61}, 1},
        {"empty", {}, true, 0, kUTFConversionOK, {}, 0},
    };
    for (const DecodeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const size_t capacity = c.outCapacity != 0 ? c.outCapacity : c.input.size();
        // One guard unit past the capacity shows that nothing is written beyond it.
        std::vector<uint16_t> buffer(capacity + 1, 0xBEEF);
        const uint8_t* in = c.input.data();
        uint16_t* out = buffer.data();
        EXPECT_EQ(
            DecodeUTF8ToUTF16(in, c.input.data() + c.input.size(), out, buffer.data() + capacity, c.lenient),
            c.result);
        EXPECT_EQ(static_cast<size_t>(in - c.input.data()), c.consumed);
        EXPECT_EQ(std::vector<uint16_t>(buffer.data(), out), c.units);
        EXPECT_EQ(buffer[capacity], 0xBEEF);
    }
}

struct EncodeCase
{
    const char* name;
    std::vector<uint16_t> input;
    bool lenient;
    size_t outCapacity; // 0: three bytes per unit
    int result;
    std::vector<uint8_t> bytes;
    size_t consumed;
};

TEST(UTF8Encode, ResultCodesAndPositions)
{
    const EncodeCase cases[] = {
        {"ascii and two-byte", {0x41, 0xE9}, false, 0, kUTFConversionOK, {0x41, 0xC3, 0xA9}, 2},
        {"three-byte", {0x20AC}, false, 0, kUTFConversionOK, {0xE2, 0x82, 0xAC}, 1},
        {"pair", {0xD83D, 0xDE00}, false, 0, kUTFConversionOK, {0xF0, 0x9F, 0x98, 0x80}, 2},
        {"lone high at end", {0x41, 0xD800}, false, 0, kUTFConversionOK, {0x41, 0xED, 0xA0, 0x80}, 2},
        {"high then other, strict", {0xD800, 0x41}, false, 0, kUTFSourceIllegal, {}, 0},
        {"high then other, lenient", {0xD800, 0x41}, true, 0, kUTFConversionOK, {0xED, 0xA0, 0x80, 0x41}, 2},
        {"lone low, strict", {0x41, 0xDC00}, false, 0, kUTFSourceIllegal, {0x41}, 1},
        {"lone low, lenient", {0xDC00}, true, 0, kUTFConversionOK, {0xED, 0xB0, 0x80}, 1},
        {"no room for pair", {0x41, 0xD83D, 0xDE00}, true, 4, kUTFTargetExhausted, {0x41}, 1},
        {"no room for ascii", {0x41, 0x42}, true, 1, kUTFTargetExhausted, {0x41}, 1},
    };
    for (const EncodeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const size_t capacity = c.outCapacity != 0 ? c.outCapacity : c.input.size() * 3;
        std::vector<uint8_t> buffer(capacity + 1, 0xEE);
        const uint16_t* in = c.input.data();
        uint8_t* out = buffer.data();
        EXPECT_EQ(
            EncodeUTF16ToUTF8(in, c.input.data() + c.input.size(), out, buffer.data() + capacity, c.lenient),
            c.result);
        EXPECT_EQ(static_cast<size_t>(in - c.input.data()), c.consumed);
        EXPECT_EQ(std::vector<uint8_t>(buffer.data(), out), c.bytes);
        EXPECT_EQ(buffer[capacity], 0xEE);
    }
}

TEST(UTF8Wrappers, IllFormedGivesFalseAndZeroCount)
{
    uint16_t units[8];
    size_t count = 99;
    EXPECT_FALSE(UTF8ToUTF16("\xC0\xA9", 2, units, count));
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(UTF8ToUTF16("ab\xED\xA0\x80", 5, units, count));
    EXPECT_EQ(count, 0u);

    // Only ill-formed input fails: a text cut inside a sequence keeps its whole characters.
    EXPECT_TRUE(UTF8ToUTF16("ab\xE2\x82", 4, units, count));
    EXPECT_EQ(count, 2u);
}

TEST(UTF8Wrappers, RoundTripsEveryRange)
{
    const std::string text =
        "plain \xC3\xA9t\xC3\xA9 \xE6\xBC\xA2\xE5\xAD\x97 \xF0\x9F\x98\x80\xF0\x9F\x8F\x81 \xF4\x8F\xBF\xBF";
    std::vector<uint16_t> units(text.size());
    size_t unitCount = 0;
    ASSERT_TRUE(UTF8ToUTF16(text.data(), text.size(), units.data(), unitCount));
    EXPECT_EQ(unitCount, 20u);

    std::string back(unitCount * 3, '\0');
    size_t byteCount = 0;
    ASSERT_TRUE(UTF16ToUTF8(units.data(), unitCount, back.data(), back.size(), byteCount));
    back.resize(byteCount);
    EXPECT_EQ(back, text);
}

TEST(UTF8Wrappers, UTF16ToUTF8StopsAtCapacity)
{
    const uint16_t units[] = {0x41, 0x20AC, 0x42};
    char out[4] = {0, 0, 0, 0x7F};
    size_t count = 0;
    // "A" fits, the euro sign's three bytes do not: true with what was written, nothing past the end.
    EXPECT_TRUE(UTF16ToUTF8(units, 3, out, 3, count));
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(out[3], 0x7F);

    // A lone high surrogate at the end becomes ED A0 80.
    const uint16_t lone[] = {0xD800};
    char three[3];
    ASSERT_TRUE(UTF16ToUTF8(lone, 1, three, 3, count));
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(std::string(three, 3), "\xED\xA0\x80");
}

TEST(UTF8Wrappers, ArrayIsCutToTheUnitCount)
{
    DynamicArray<uint16_t> units;
    EXPECT_TRUE(UTF8ToUTF16Array(EngineString("\xF0\x9F\x98\x80x"), units));
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[0], 0xD83D);
    EXPECT_EQ(units[1], 0xDE00);
    EXPECT_EQ(units[2], 0x78);

    EXPECT_FALSE(UTF8ToUTF16Array(EngineString("ok\x80"), units));
    EXPECT_EQ(units.size(), 0u);
}
} // namespace
