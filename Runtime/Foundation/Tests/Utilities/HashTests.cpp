/*
 * Pins the CRC-32 and MurmurHash functions to fixed results, so that a change of algorithm, table
 * or seed handling shows up. CRC-32 is also compared with a slow table-free computation, and fed
 * in pieces through begin, update and end. The Murmur tests cover seeds, empty input and
 * misaligned data.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Utilities/CRC32.h"
#include "Runtime/Foundation/Utilities/Hash.h"

#include <cstring>

// Expected values were computed with an independent implementation (zlib's crc32 and a bit-by-bit
// transcription of the published MurmurHash2A and MurmurHash64A).

TEST(Hash, CRC32KnownValues)
{
    EXPECT_EQ(ComputeCRC32("123456789", 9), 0xCBF43926u);
    // The running value starts as all ones and is inverted at the end, so with no bytes in between
    // the result is 0.
    EXPECT_EQ(ComputeCRC32("", 0), 0u);
    const char* fox = "The quick brown fox jumps over the lazy dog";
    EXPECT_EQ(ComputeCRC32(fox, std::strlen(fox)), 0x414FA339u);
}

TEST(Hash, CRC32CanBeFedInPieces)
{
    const char* fox = "The quick brown fox jumps over the lazy dog";
    // The state between begin and end is not yet a CRC; only CRC32End yields one. The 43 bytes go
    // in as 10, 0 and 33, and the empty piece must leave the state unchanged.
    uint32_t crc = CRC32Begin();
    crc = CRC32Update(crc, fox, 10);
    crc = CRC32Update(crc, fox + 10, 0);
    crc = CRC32Update(crc, fox + 10, std::strlen(fox) - 10);
    EXPECT_EQ(CRC32End(crc), 0x414FA339u);
}

namespace
{
// Bit by bit, without any table.
uint32_t BitwiseCRC32(const unsigned char* data, size_t length)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i)
    {
        crc ^= data[i];
        // Subtracting the low bit from 0 gives a mask of all ones or all zeros, which applies the
        // polynomial without a branch. Starting from 0x80, seven shifts lead to 1 and the eighth
        // step gives 0xEDB88320, the value expected for table entry 128 below.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}
} // namespace

TEST(Hash, CRC32MatchesABitwiseComputationForEveryLengthAndAlignment)
{
    unsigned char data[300];
    for (size_t i = 0; i < sizeof(data); ++i)
        data[i] = static_cast<unsigned char>(i * 167u + 13u);
    // Eight consecutive offsets cover every address modulo 8, wherever the array starts.
    for (size_t offset = 0; offset < 8; ++offset)
    {
        // Lengths go one by one up to 40, then in steps of 37 (77, 114 and so on), as long as
        // offset plus length stays inside the array.
        for (size_t length = 0; length + offset <= sizeof(data); length += (length < 40 ? 1 : 37))
        {
            ASSERT_EQ(ComputeCRC32(data + offset, length), BitwiseCRC32(data + offset, length))
                << "offset " << offset << " length " << length;
        }
    }
    // zlib's value for these 300 bytes.
    EXPECT_EQ(ComputeCRC32(data, sizeof(data)), 0x793F5E7Au);
}

TEST(Hash, CRC32TableIsTheReflectedStandardTable)
{
    // The table is filled before it is read through the pointer.
    InitializeCRC32Table();
    const uint32_t* table = GetCRC32Table();
    EXPECT_EQ(table[0], 0u);
    EXPECT_EQ(table[1], 0x77073096u);
    EXPECT_EQ(table[128], 0xEDB88320u);
    EXPECT_EQ(table[255], 0x2D02EF8Du);
}

TEST(Hash, MurmurHash32KnownValues)
{
    struct Case
    {
        const char* text;
        uint32_t seed;
        uint32_t hash;
    };
    // The lengths cover no input, a tail without a full 4-byte word, exactly one word, and ten
    // words with a 3-byte tail.
    const Case cases[] = {
        {"", 0u, 0u},
        {"", 0x9747b28cu, 0xE37C4F59u},
        {"a", 0u, 0x0803888Bu},
        {"abc", 0xd00dd00du, 0xF02B3CCBu},
        {"abcd", 0u, 0x5C193C47u},
        {"The quick brown fox jumps over the lazy dog", 0x9747b28cu, 0xE5809C92u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeMurmurHash32(c.text, std::strlen(c.text), c.seed), c.hash) << '"' << c.text << '"';
}

TEST(Hash, MurmurHash32OfAnEmptyBlockMixesSeedAndLength)
{
    const uint32_t seed = 0x9747b28cu;
    EXPECT_NE(ComputeMurmurHash32("", 0, seed), seed);
}

TEST(Hash, MurmurHash32DoesNotDependOnAlignment)
{
    // The aligned buffer makes the address one byte in certainly misaligned. The 37 bytes are
    // copied without a terminator, since the hash takes its length explicitly.
    alignas(8) char buffer[64];
    const char* text = "unaligned words are read byte by byte";
    size_t length = std::strlen(text);
    std::memcpy(buffer + 1, text, length);
    EXPECT_EQ(ComputeMurmurHash32(buffer + 1, length, 7), ComputeMurmurHash32(text, length, 7));
}

TEST(Hash, MurmurHash64KnownValues)
{
    struct Case
    {
        const char* text;
        uint64_t seed;
        uint64_t hash;
    };
    // The 64-bit hash reads 8-byte words, so "a" is all tail, "abcdefgh" is one word with no tail,
    // and the long text is five words and 3 bytes.
    const Case cases[] = {
        {"", 0u, 0u},
        {"", 1u, 0xC6A4A7935BD064DCull},
        {"a", 0u, 0x071717D2D36B6B11ull},
        {"abcdefgh", 0u, 0xAFDB0257FF41AA98ull},
        {"The quick brown fox jumps over the lazy dog", 0x1234u, 0xF38241F13AE451DFull},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeMurmurHash64(c.text, std::strlen(c.text), c.seed), c.hash) << '"' << c.text << '"';
}
