// The MD5 digest over the reference vectors of RFC 1321 and the lengths around the final block's padding.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Runtime/Foundation/Utilities/MD5.h"

namespace
{
std::string DigestHexOf(const std::string& text)
{
    uint8_t digest[16];
    EXPECT_TRUE(ComputeMD5(text.data(), text.size(), digest));
    char hex[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(hex + i * 2, 3, "%02x", digest[i]);
    return hex;
}

TEST(ComputeMD5, TheReferenceVectors)
{
    const char* cases[][2] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DigestHexOf(c[0]), c[1]) << c[0];
}

TEST(ComputeMD5, LengthsAroundTheBlockPadding)
{
    // 55 bytes fit the length in one final block, 56 need two; 64 is a whole block.
    EXPECT_EQ(DigestHexOf(std::string(55, 'a')), "ef1772b6dff9a122358552954ad0df65");
    EXPECT_EQ(DigestHexOf(std::string(56, 'a')), "3b0c8ac703f828b04c6c197006d17218");
    EXPECT_EQ(DigestHexOf(std::string(64, 'a')), "014842d480b571495a4a0363793f7367");
}

} // namespace
