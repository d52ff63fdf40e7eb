/*
 * Turns an RGBA8 image into PVRTC blocks of eight bytes. EncodePvrtc4 averages each 4 x 4 block,
 * PvrtcBlockWord packs that mean, and PvrtcTwiddle gives the block's place in the output. The
 * buffer must already have the size PvrtcLevelBytes returns, as nothing here allocates or checks
 * it.
 */
#include "Platform/ProceduralKit/Pvrtc.h"

#include <algorithm>

namespace prockit
{
namespace
{
uint32_t Quantise(uint32_t value, uint32_t bits)
{
    const uint32_t top = (1u << bits) - 1;
    // Adding 127 rounds to the nearest step: 128 in 5 bits is (128 * 31 + 127) / 255 = 16.
    return (value * top + 127) / 255;
}
} // namespace

size_t PvrtcLevelBytes(uint32_t width, uint32_t height)
{
    // The floor of 8 a side means a 2 x 2 level still takes 32 bytes.
    return size_t(std::max<uint32_t>(width, 8)) * std::max<uint32_t>(height, 8) / 2;
}

uint64_t PvrtcBlockWord(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    uint32_t colourA;
    uint32_t colourB;
    // Only an alpha of exactly 255 takes the opaque layout; 254 already trades colour bits for
    // alpha and leaves bits 15 and 31 clear.
    if (a == 255)
    {
        // Opaque: A is R5 G5 B4 under bit 15, B is R5 G5 B5 under bit 31.
        colourA = 0x8000 | Quantise(r, 5) << 10 | Quantise(g, 5) << 5 | Quantise(b, 4) << 1;
        colourB = 0x8000 | Quantise(r, 5) << 10 | Quantise(g, 5) << 5 | Quantise(b, 5);
    }
    else
    {
        // Translucent: A is A3 R4 G4 B3, B is A3 R4 G4 B4.
        colourA = Quantise(a, 3) << 12 | Quantise(r, 4) << 8 | Quantise(g, 4) << 4 | Quantise(b, 3) << 1;
        colourB = Quantise(a, 3) << 12 | Quantise(r, 4) << 8 | Quantise(g, 4) << 4 | Quantise(b, 4);
    }
    // Bit 0 of the colour word (the modulation mode) stays 0; the modulation word is 0.
    const uint64_t colourWord = uint64_t(colourA) | uint64_t(colourB) << 16;
    return colourWord << 32;
}

uint32_t PvrtcTwiddle(uint32_t blocksAcross, uint32_t blocksDown, uint32_t x, uint32_t y)
{
    const uint32_t lesser = std::min(blocksAcross, blocksDown);
    uint32_t larger = blocksAcross < blocksDown ? y : x;
    uint32_t index = 0;
    uint32_t bit = 1;
    int shift = 0;
    while (bit < lesser)
    {
        if ((x & bit) != 0)
            index |= 1u << (2 * shift);
        if ((y & bit) != 0)
            index |= 1u << (2 * shift + 1);
        bit <<= 1;
        ++shift;
    }
    // The interleaved low bits are dropped here. In a square grid nothing remains, so the choice
    // of x for equal sides does not matter.
    larger >>= shift;
    return index | (larger << (2 * shift));
}

void EncodePvrtc4(const uint8_t* rgba, uint32_t width, uint32_t height, uint8_t* out)
{
    const uint32_t across = std::max<uint32_t>(width, 8) / 4;
    const uint32_t down = std::max<uint32_t>(height, 8) / 4;
    for (uint32_t by = 0; by < down; ++by)
        for (uint32_t bx = 0; bx < across; ++bx)
        {
            uint32_t sum[4] = {0, 0, 0, 0};
            for (uint32_t j = 0; j < 4; ++j)
                for (uint32_t i = 0; i < 4; ++i)
                {
                    const uint8_t* pixel =
                        rgba + (size_t((by * 4 + j) % height) * width + (bx * 4 + i) % width) * 4;
                    for (int c = 0; c < 4; ++c)
                        sum[c] += pixel[c];
                }
            // Adding 8 rounds the mean of 16 pixels; the largest sum, 4080, still gives 255.
            const uint64_t word = PvrtcBlockWord(uint8_t((sum[0] + 8) / 16), uint8_t((sum[1] + 8) / 16),
                                                 uint8_t((sum[2] + 8) / 16), uint8_t((sum[3] + 8) / 16));
            uint8_t* block = out + size_t(PvrtcTwiddle(across, down, bx, by)) * 8;
            // Low byte first, so the modulation half precedes the colour half.
            for (int k = 0; k < 8; ++k)
                block[k] = uint8_t(word >> (8 * k));
        }
}
} // namespace prockit
