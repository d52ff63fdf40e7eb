#pragma once

// Hand-built compressed blocks for the decoder tests: every field is placed at its bit position, so the
// expected pixels follow from the field values alone (worked out beside each test).

#include <cstdint>
#include <vector>

namespace texblocks
{
inline void Put(uint64_t& word, int high, int low, uint64_t value)
{
    const uint64_t mask = ((uint64_t(1) << (high - low + 1)) - 1) << low;
    word = (word & ~mask) | ((value << low) & mask);
}

inline std::vector<uint8_t> BigEndian(uint64_t word)
{
    std::vector<uint8_t> bytes(8);
    for (int i = 0; i < 8; ++i)
        bytes[size_t(i)] = uint8_t(word >> (56 - 8 * i));
    return bytes;
}

// Pixel p = x·4 + y gets the two-bit index y (high bit at 16 + p, low bit at p).
inline void PutRowIndices(uint64_t& word)
{
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
        {
            const int p = x * 4 + y;
            Put(word, 16 + p, 16 + p, uint64_t(y >> 1));
            Put(word, p, p, uint64_t(y & 1));
        }
}

// Pixel p = x·4 + y gets the two-bit index x.
inline void PutColumnIndices(uint64_t& word)
{
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
        {
            const int p = x * 4 + y;
            Put(word, 16 + p, 16 + p, uint64_t(x >> 1));
            Put(word, p, p, uint64_t(x & 1));
        }
}

// Individual mode, no flip: left colours (0xA, 0x5, 0x0) table 0, right (0x3, 0xC, 0xF) table 7.
inline uint64_t ETC2IndividualBlock()
{
    uint64_t w = 0;
    Put(w, 63, 60, 0xA);
    Put(w, 59, 56, 0x3);
    Put(w, 55, 52, 0x5);
    Put(w, 51, 48, 0xC);
    Put(w, 47, 44, 0x0);
    Put(w, 43, 40, 0xF);
    Put(w, 39, 37, 0);
    Put(w, 36, 34, 7);
    PutRowIndices(w);
    return w;
}

// Differential mode, flipped: (20, 10, 31) with deltas (+3, −4, 0), tables 3 and 1; the flag bit 33 as given.
inline uint64_t ETC2DifferentialBlock(bool flagBit)
{
    uint64_t w = 0;
    Put(w, 63, 59, 20);
    Put(w, 58, 56, 3);
    Put(w, 55, 51, 10);
    Put(w, 50, 48, 4); // −4
    Put(w, 47, 43, 31);
    Put(w, 42, 40, 0);
    Put(w, 39, 37, 3);
    Put(w, 36, 34, 1);
    Put(w, 33, 33, flagBit ? 1 : 0);
    Put(w, 32, 32, 1);
    PutColumnIndices(w);
    return w;
}

// T mode (red overflows: 1 + (−3)): C1 (6, 9, 2), C2 (4, 8, 12), distance index 5 (32).
inline uint64_t ETC2TBlock(bool opaque)
{
    uint64_t w = 0;
    Put(w, 63, 61, 0);
    Put(w, 60, 59, 1);
    Put(w, 58, 58, 1);
    Put(w, 57, 56, 2);
    Put(w, 55, 52, 0x9);
    Put(w, 51, 48, 0x2);
    Put(w, 47, 44, 0x4);
    Put(w, 43, 40, 0x8);
    Put(w, 39, 36, 0xC);
    Put(w, 35, 34, 2);
    Put(w, 33, 33, opaque ? 1 : 0);
    Put(w, 32, 32, 1);
    PutRowIndices(w);
    return w;
}

// H mode (green overflows: 31 + 1): C1 (8, 7, 10), C2 (2, 13, 5), C1 ≥ C2, distance index 5 (32).
inline uint64_t ETC2HBlock(bool opaque)
{
    uint64_t w = 0;
    Put(w, 63, 63, 0);
    Put(w, 62, 59, 0x8);
    Put(w, 58, 56, 3);   // G1 high bits
    Put(w, 55, 53, 7);   // makes the green base 31
    Put(w, 52, 52, 1);   // G1 low bit
    Put(w, 51, 51, 1);   // B1 high bit
    Put(w, 50, 50, 0);
    Put(w, 49, 47, 2);   // B1 low bits (green delta +1)
    Put(w, 46, 43, 0x2);
    Put(w, 42, 39, 0xD);
    Put(w, 38, 35, 0x5);
    Put(w, 34, 34, 1);
    Put(w, 33, 33, opaque ? 1 : 0);
    Put(w, 32, 32, 0);
    PutRowIndices(w);
    return w;
}

// Planar mode (blue overflows: 31 + 2): O (42, 102, 29), H (51, 20, 63), V (0, 127, 10).
inline uint64_t ETC2PlanarBlock()
{
    uint64_t w = 0;
    Put(w, 63, 63, 0);
    Put(w, 62, 57, 42);
    Put(w, 56, 56, 1);    // GO high bit
    Put(w, 55, 55, 0);
    Put(w, 54, 49, 38);   // GO low bits
    Put(w, 48, 48, 0);    // BO bit 5
    Put(w, 47, 45, 7);
    Put(w, 44, 43, 3);    // BO bits 4-3
    Put(w, 42, 42, 0);
    Put(w, 41, 39, 5);    // BO bits 2-0
    Put(w, 38, 34, 51 >> 1);
    Put(w, 33, 33, 1);
    Put(w, 32, 32, 51 & 1);
    Put(w, 31, 25, 20);
    Put(w, 24, 19, 63);
    Put(w, 18, 13, 0);
    Put(w, 12, 6, 127);
    Put(w, 5, 0, 10);
    return w;
}

// EAC alpha: base, multiplier, table; pixel p = x·4 + y has index p mod 8.
inline uint64_t EACAlphaBlock(int base, int multiplier, int table)
{
    uint64_t w = 0;
    Put(w, 63, 56, uint64_t(base));
    Put(w, 55, 52, uint64_t(multiplier));
    Put(w, 51, 48, uint64_t(table));
    for (int p = 0; p < 16; ++p)
        Put(w, 47 - 3 * p, 45 - 3 * p, uint64_t(p % 8));
    return w;
}

inline std::vector<uint8_t> DXT1Block(uint16_t c0, uint16_t c1, uint32_t indices)
{
    return {uint8_t(c0),      uint8_t(c0 >> 8),  uint8_t(c1),       uint8_t(c1 >> 8),
            uint8_t(indices), uint8_t(indices >> 8), uint8_t(indices >> 16), uint8_t(indices >> 24)};
}

// DXT5 alpha half: a0, a1 and pixel i with index i mod 8 (three bits each, little-endian).
inline std::vector<uint8_t> DXT5AlphaBlock(uint8_t a0, uint8_t a1)
{
    uint64_t bits = 0;
    for (int i = 0; i < 16; ++i)
        bits |= uint64_t(i % 8) << (3 * i);
    std::vector<uint8_t> block = {a0, a1};
    for (int i = 0; i < 6; ++i)
        block.push_back(uint8_t(bits >> (8 * i)));
    return block;
}
} // namespace texblocks
