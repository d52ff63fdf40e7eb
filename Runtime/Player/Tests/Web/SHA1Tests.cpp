/*
 * Checks SHA-1 digests in hex, both through the one-call helper and through an object fed piece by
 * piece with Update and closed with Final. The inputs cover the empty string, several blocks and
 * lengths around a block's end.
 */
#include "Runtime/Player/Web/SHA1.h"

#include <gtest/gtest.h>

#include <string>

TEST(SHA1, KnownVectors)
{
    struct Case
    {
        std::string input;
        const char* digest;
    };
    const Case cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmno"
         "pqrstnopqrstu",
         "a49b2446a02c645bf419f995b67091253a04a259"},
        {"The quick brown fox jumps over the lazy dog", "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SHA1HexString(c.input.data(), c.input.size()), c.digest) << c.input;
}

TEST(SHA1, MillionAsInOddPieces)
{
    std::string a(1000000, 'a');
    SHA1 sha;
    size_t at = 0, step = 1;
    while (at < a.size())
    {
        size_t n = std::min(step, a.size() - at);
        sha.Update(a.data() + at, n);
        at += n;
        // Gives uneven pieces of 1, 4, 13, 40, 121, 364, 96 and so on, which start at changing
        // offsets within a block. The + 1 keeps the step from becoming 0, which would loop
        // forever.
        step = step * 3 % 997 + 1;
    }
    uint8_t digest[20];
    sha.Final(digest);
    // 40 digits and the NUL; each snprintf overwrites the NUL of the one before.
    char hex[41];
    for (int i = 0; i < 20; ++i)
        snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    EXPECT_STREQ(hex, "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

TEST(SHA1, PaddingBoundaries)
{
    // 55, 56 and 64 bytes straddle the length field's block boundary.
    EXPECT_EQ(SHA1HexString(std::string(55, 'a').data(), 55), "c1c8bbdc22796e28c0e15163d20899b65621d65a");
    // One 0x80 byte and the 8-byte length must follow the data: 55 + 9 fills one block of 64
    // exactly, 56 needs a second.
    EXPECT_EQ(SHA1HexString(std::string(56, 'a').data(), 56), "c2db330f6083854c99d4b5bfb6e8f29f201be699");
    EXPECT_EQ(SHA1HexString(std::string(64, 'a').data(), 64), "0098ba824b5c16427bd7a1122a5a442a25ec644d");
}
