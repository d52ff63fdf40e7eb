/*
 * Checks helpers for comparing, parsing, formatting and converting strings against literal
 * results. Many inputs sit at an edge, such as empty text, a missing digit, an oversized number or
 * a byte outside ASCII, because callers can depend on exactly what comes back there. The tests
 * share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Utilities/StringUtility.h"

#include <cstring>
#include <string>

TEST(StringUtility, BeginsWith)
{
    EXPECT_TRUE(BeginsWith("prefix-rest", "prefix"));
    EXPECT_TRUE(BeginsWith("anything", ""));
    EXPECT_FALSE(BeginsWith("pre", "prefix"));
}

TEST(StringUtility, StrICmpFoldsOnlyAToZ)
{
    EXPECT_EQ(StrICmp("ABC", "abc"), 0);
    EXPECT_EQ(StrICmp("-BatchMode", "-batchmode"), 0);
    // UTF-8 "Ä" (C3 84) and "ä" (C3 A4) differ in a byte outside A-Z.
    EXPECT_NE(StrICmp("\xC3\x84", "\xC3\xA4"), 0);
    // "[" (0x5B) is not a letter: it is not folded to "{" (0x7B).
    EXPECT_NE(StrICmp("[", "{"), 0);
    // The difference of the first differing folded characters, as signed bytes.
    EXPECT_EQ(StrICmp("abd", "ABC"), 1);
    // The shorter text ends first, so its terminator is compared: 0 - 'c' = -99.
    EXPECT_EQ(StrICmp("ab", "abc"), -'c');
    // The byte 0xC3 counts as -61, so the result is -61 - 97 = -158 and non-ASCII text sorts
    // before letters.
    EXPECT_EQ(StrICmp("\xC3", "a"), static_cast<signed char>('\xC3') - 'a');
    EXPECT_LT(StrICmp("\xC3", "a"), 0);
}

TEST(StringUtility, StrCmpDoesNotFold)
{
    EXPECT_EQ(StrCmp("abc", "abc"), 0);
    EXPECT_EQ(StrCmp("abc", "abC"), 'c' - 'C');
}

TEST(StringUtility, IntConversions)
{
    // Leading spaces are skipped and parsing stops at the first non-digit. Text without a number
    // gives 0, which a caller cannot tell from a real zero.
    EXPECT_EQ(StringToInt("  -42abc"), -42);
    EXPECT_EQ(StringToInt("+7"), 7);
    EXPECT_EQ(StringToInt("x1"), 0);
    EXPECT_EQ(StringToInt(""), 0);
    // Too large a value is clamped to the largest int instead of wrapping.
    EXPECT_EQ(StringToInt("99999999999"), 2147483647);
    EXPECT_EQ(IntToString(-12345), "-12345");
    EXPECT_EQ(IntToString(0), "0");
}

TEST(StringUtility, StringToFloat)
{
    struct Case
    {
        const char* text;
        float value;
        // Characters read, including a sign or dot. A lone "-" counts 1 although its value is 0,
        // so a nonzero count does not prove that a number was found.
        int consumed;
    };
    const Case cases[] = {
        {"-1.25x", -1.25f, 5}, {"7.", 7.0f, 2},      {"+3", 3.0f, 2}, {".5", 0.5f, 2},
        {"abc", 0.0f, 0},      {"12.5.1", 12.5f, 4}, {"-", 0.0f, 1},  {"0.1", 0.1f, 3},
    };
    for (const Case& c : cases)
    {
        int consumed = -1;
        // An exact comparison: even 0.1, which has no exact binary form, must come out as the same
        // float as the literal.
        EXPECT_EQ(StringToFloat(c.text, &consumed), c.value) << c.text;
        EXPECT_EQ(consumed, c.consumed) << c.text;
    }
    EXPECT_EQ(StringToFloat("2.5", nullptr), 2.5f);
}

TEST(StringUtility, FormatStringCutsAt10239Characters)
{
    EXPECT_EQ(FormatString("%s=%d", "x", 5), "x=5");

    std::string longText(20000, 'q');
    // A cycling alphabet reveals shifted or repeated pieces, which a run of one letter would hide.
    for (size_t i = 0; i < longText.size(); ++i)
        longText[i] = static_cast<char>('a' + i % 26);
    EngineString result = FormatString("%s", longText.c_str());
    ASSERT_EQ(result.size(), 10239u);
    EXPECT_EQ(std::string(result.c_str()), longText.substr(0, 10239));

    // Text of exactly the limit must come through whole.
    std::string exact(10239, 'z');
    EXPECT_EQ(FormatString("%s", exact.c_str()).size(), 10239u);
}

TEST(StringUtility, Concatenation)
{
    EXPECT_EQ(ConcatCStrings("ab", "cd"), "abcd");
    EXPECT_EQ(ConcatStringAndCString(EngineString("ab"), ""), "ab");
    EXPECT_EQ(ConcatStringAndCString(EngineString(""), "cd"), "cd");
}

TEST(StringUtility, HexConversions)
{
    unsigned char bytes[4] = {};
    // The count is in bytes, not characters: 3 bytes use up six digits, in either case.
    HexStringToBytes("0aFf7B", 3, bytes);
    EXPECT_EQ(bytes[0], 0x0A);
    EXPECT_EQ(bytes[1], 0xFF);
    EXPECT_EQ(bytes[2], 0x7B);

    const unsigned char raw[] = {0x00, 0x01, 0xAB, 0xFF};
    EXPECT_EQ(BytesToHexString(raw, 4), "0001abff");
    EXPECT_EQ(BytesToHexString(raw, 0), "");

    unsigned char roundTrip[4] = {};
    HexStringToBytes(BytesToHexString(raw, 4).c_str(), 4, roundTrip);
    EXPECT_EQ(std::memcmp(raw, roundTrip, 4), 0);
}

TEST(StringUtility, HexStringToBytesStopsAtTheEndOfTheText)
{
    // The filler shows which bytes get written. The lone "1" becomes the high half of its byte,
    // 0x10, and the byte with no text left is set to 0.
    unsigned char bytes[3] = {0x55, 0x55, 0x55};
    HexStringToBytes("ab1", 3, bytes);
    EXPECT_EQ(bytes[0], 0xAB);
    EXPECT_EQ(bytes[1], 0x10);
    EXPECT_EQ(bytes[2], 0x00);
}

TEST(StringUtility, VersionStringToNumber)
{
    struct Case
    {
        const char* text;
        uint32_t number;
    };
    // Read the number as hex digits: two for the major version, one each for minor, patch and
    // release letter, three for the build. Letters a, b, f and p become 4, 6, 8 and A, and the x
    // case gets 0. So "12.3.4b56" gives 12, 3, 4, 6, 056. A bare "4" is treated as a release of
    // type f, but "4." is not.
    const Case cases[] = {
        {"4.7.2f1", 0x04728001u},
        {"2.6.1f3", 0x02618003u},
        {"3.2.0a1", 0x03204001u},
        {"3.0.0.a1", 0x03000491u},
        {"", 0u},
        {"4", 0x04008000u},
        {"4.", 0x04000000u},
        {"4.7.", 0x04700000u},
        {"12.3.4b56", 0x12346056u},
        {"5.0.0p123", 0x0500A123u},
        {"1.0.0x1", 0x01000001u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VersionStringToNumber(c.text), c.number) << c.text;

    // The digits run from most to least significant, so plain integer comparison orders versions:
    // 0x04698009 for 4.6.9f9 is below 0x04708001 for 4.7.0f1.
    EXPECT_LT(VersionStringToNumber("4.7.2a1"), VersionStringToNumber("4.7.2b1"));
    EXPECT_LT(VersionStringToNumber("4.7.2b1"), VersionStringToNumber("4.7.2f1"));
    EXPECT_LT(VersionStringToNumber("4.7.2f1"), VersionStringToNumber("4.7.2p1"));
    EXPECT_LT(VersionStringToNumber("4.6.9f9"), VersionStringToNumber("4.7.0f1"));
}

TEST(StringUtility, GUIDs)
{
    const unsigned char guid[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                                    0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
    // Each byte is written low half first, so 0x23 becomes "32". BytesToHexString writes the high
    // half first, so the two forms are not interchangeable.
    EXPECT_EQ(GUIDToString(guid), "1032547698badcfe0011223344556677");

    unsigned char a[16];
    unsigned char b[16];
    CreateGUID(a);
    CreateGUID(b);
    EXPECT_NE(std::memcmp(a, b, 16), 0);
    // Version 4 in the high half of byte 6 and the variant bits 10 at the top of byte 8 mark a
    // random GUID.
    EXPECT_EQ(a[6] >> 4, 4);
    EXPECT_EQ(a[8] & 0xC0, 0x80);
    EXPECT_EQ(GUIDToString(a).size(), 32u);
}

TEST(StringUtilityTests, StringToLowerAsciiFoldsOnlyAToZ)
{
    EXPECT_EQ(StringToLowerAscii("Library/Kavra Default RESOURCES"), "library/kavra default resources");
    // "Ä" in UTF-8 and the bytes around the letter range stay as they are.
    EXPECT_EQ(StringToLowerAscii("\xC3\x84@[Z`"), "\xC3\x84@[z`");
    EXPECT_EQ(StringToLowerAscii(""), "");
}
