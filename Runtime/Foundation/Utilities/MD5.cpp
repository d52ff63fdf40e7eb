/*
 * Computes an MD5 digest in a single call, with no state kept between calls. ComputeMD5 runs
 * ProcessBlock over the full 64-byte blocks straight from the input, then over a padded copy of
 * the remainder. ProcessBlock updates the four state words in place, so blocks must go through in
 * input order. The words are then written out as the 16 digest bytes.
 */
#include "Runtime/Foundation/Utilities/MD5.h"

#include <cstring>

// RFC 1321, in one pass over the input with the padding built in a tail buffer.
namespace
{
constexpr uint32_t kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr int kShifts[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                             5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                             4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                             6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

uint32_t RotateLeft(uint32_t value, int bits)
{
    // bits must lie between 1 and 31, since shifting a 32-bit value by 32 is undefined; kShifts
    // holds 4 to 23.
    return (value << bits) | (value >> (32 - bits));
}

void ProcessBlock(uint32_t state[4], const uint8_t* block)
{
    uint32_t words[16];
    for (int i = 0; i < 16; ++i)
        words[i] = uint32_t(block[i * 4]) | uint32_t(block[i * 4 + 1]) << 8 |
                   uint32_t(block[i * 4 + 2]) << 16 | uint32_t(block[i * 4 + 3]) << 24;
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i)
    {
        uint32_t f;
        int g;
        if (i < 16)
        {
            f = (b & c) | (~b & d);
            g = i;
        }
        else if (i < 32)
        {
            f = (d & b) | (~d & c);
            // Each round of 16 steps uses every word once, in its own order: here i = 16, 17, 18
            // pick words 1, 6, 11.
            g = (5 * i + 1) % 16;
        }
        else if (i < 48)
        {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        }
        else
        {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        uint32_t rotated = b + RotateLeft(a + f + kSines[i] + words[g], kShifts[i]);
        // The values move along from the far end so that each is copied before it is overwritten;
        // rotated is computed earlier because it needs the old a and b.
        a = d;
        d = c;
        c = b;
        b = rotated;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}
} // namespace

bool ComputeMD5(const void* bytes, size_t length, uint8_t digest[16])
{
    uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    const uint8_t* input = static_cast<const uint8_t*>(bytes);
    size_t whole = length - length % 64;
    for (size_t offset = 0; offset < whole; offset += 64)
        ProcessBlock(state, input + offset);

    // The rest, the 0x80 marker, zeros and the bit length (modulo 2^64, little-endian): one or two blocks.
    uint8_t tail[128] = {};
    size_t rest = length - whole;
    // Skipped for an empty remainder, so a null input of length 0 never reaches memcpy.
    if (rest > 0)
        std::memcpy(tail, input + whole, rest);
    tail[rest] = 0x80;
    // The marker and the length take 9 bytes: a rest of 55 fills 64 exactly, while 56 needs a
    // second block. A length divisible by 64 still gets one block of padding.
    size_t tailLength = rest < 56 ? 64 : 128;
    uint64_t bits = uint64_t(length) * 8u;
    for (int i = 0; i < 8; ++i)
        tail[tailLength - 8 + size_t(i)] = uint8_t(bits >> (8 * i));
    for (size_t offset = 0; offset < tailLength; offset += 64)
        ProcessBlock(state, tail + offset);

    // Low byte first: a state word 0x67452301 is stored as 01 23 45 67.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            digest[i * 4 + j] = uint8_t(state[i] >> (8 * j));
    return true;
}
