/*
 * Computes 32-bit and 64-bit Murmur hashes of a byte block in one call each. Both take whole words
 * first, fold in the leftover bytes, then scramble the result with shifts and a multiplication.
 * They differ in where the length enters: the 64-bit hash puts it into the starting state, the
 * 32-bit one mixes it in after the tail.
 */
#include "Runtime/Foundation/Utilities/Hash.h"

namespace
{
inline uint32_t ReadLittleEndian32(const unsigned char* p)
{
    // Each byte is widened before its shift; a plain p[3] << 24 would be computed as a signed int.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline uint64_t ReadLittleEndian64(const unsigned char* p)
{
    return uint64_t(ReadLittleEndian32(p)) | (uint64_t(ReadLittleEndian32(p + 4)) << 32);
}

constexpr uint32_t kMurmur32Multiplier = 0x5bd1e995u;

inline void Murmur32Mix(uint32_t& h, uint32_t k)
{
    k *= kMurmur32Multiplier;
    k ^= k >> 24;
    k *= kMurmur32Multiplier;
    h *= kMurmur32Multiplier;
    h ^= k;
}
} // namespace

uint32_t ComputeMurmurHash32(const void* data, size_t length, uint32_t seed)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    uint32_t h = seed;
    size_t remaining = length;
    while (remaining >= 4)
    {
        Murmur32Mix(h, ReadLittleEndian32(bytes));
        bytes += 4;
        remaining -= 4;
    }

    uint32_t tail = 0;
    switch (remaining)
    {
    case 3:
        tail ^= uint32_t(bytes[2]) << 16;
        [[fallthrough]];
    case 2:
        tail ^= uint32_t(bytes[1]) << 8;
        [[fallthrough]];
    case 1:
        tail ^= uint32_t(bytes[0]);
        break;
    default:
        break;
    }
    // This runs even when no bytes are left: a tail of 0 still multiplies h, so skipping it would
    // change the hashes of lengths divisible by 4.
    Murmur32Mix(h, tail);
    // The published variant mixes the length as a 32-bit value.
    Murmur32Mix(h, static_cast<uint32_t>(length));

    h ^= h >> 13;
    h *= kMurmur32Multiplier;
    h ^= h >> 15;
    return h;
}

uint64_t ComputeMurmurHash64(const void* data, size_t length, uint64_t seed)
{
    constexpr uint64_t m = 0xc6a4a7935bd1e995ull;
    constexpr int r = 47;

    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    uint64_t h = seed ^ (static_cast<uint64_t>(length) * m);

    for (size_t words = length / 8; words != 0; --words, bytes += 8)
    {
        uint64_t k = ReadLittleEndian64(bytes);
        k *= m;
        k ^= k >> r;
        k *= m;
        h ^= k;
        h *= m;
    }

    // For length 11 the low three bits are 3, so bytes[2], bytes[1] and bytes[0] land at bits 16,
    // 8 and 0.
    switch (length & 7)
    {
    case 7:
        h ^= uint64_t(bytes[6]) << 48;
        [[fallthrough]];
    case 6:
        h ^= uint64_t(bytes[5]) << 40;
        [[fallthrough]];
    case 5:
        h ^= uint64_t(bytes[4]) << 32;
        [[fallthrough]];
    case 4:
        h ^= uint64_t(bytes[3]) << 24;
        [[fallthrough]];
    case 3:
        h ^= uint64_t(bytes[2]) << 16;
        [[fallthrough]];
    case 2:
        h ^= uint64_t(bytes[1]) << 8;
        [[fallthrough]];
    case 1:
        h ^= uint64_t(bytes[0]);
        // Only a non-empty tail gets this multiplication.
        h *= m;
        break;
    default:
        break;
    }

    h ^= h >> r;
    h *= m;
    h ^= h >> r;
    return h;
}
