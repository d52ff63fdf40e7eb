/*
 * Turns ETC2, PVRTC and DXT data into row-major RGBA with four bytes per pixel.
 * DecompressTextureImage sends DXT formats to one entry point and the rest to another, and both
 * check format and arguments before writing. ETC2 and DXT blocks stand alone: each is decoded into
 * a 64-byte scratch block, which StoreBlock clips into the destination. PVRTC pixels depend on
 * neighbouring blocks, so PVRTCDecoder works pixel by pixel and keeps recently unpacked blocks in
 * a small cache.
 */
#include "Runtime/Graphics/Image/TextureDecompression.h"

#include <algorithm>
#include <cstring>

namespace
{
uint8_t Clamp255(int value)
{
    return uint8_t(value < 0 ? 0 : (value > 255 ? 255 : value));
}

// The first byte ends up on top whatever the host's byte order, so the ETC2 and EAC field
// positions below are bit numbers in this word.
uint64_t ReadBigEndian64(const uint8_t* bytes)
{
    uint64_t word = 0;
    for (int i = 0; i < 8; ++i)
        word = (word << 8) | bytes[i];
    return word;
}

uint32_t ReadLittleEndian32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
}

// Extracts the inclusive range high..low, right-aligned: Bits(word, 63, 60) is the top nibble. The
// range must be narrower than 64 bits, since a shift by 64 is undefined.
uint32_t Bits(uint64_t word, int high, int low)
{
    return uint32_t((word >> low) & ((uint64_t(1) << (high - low + 1)) - 1));
}

// Writes a decoded 4×4 block (row-major RGBA32) at block position (blockX, blockY), dropping pixels
// outside the destination.
void StoreBlock(const uint8_t* rgba, int blockX, int blockY, int destinationWidth, int destinationHeight,
                uint8_t* destination)
{
    const int x0 = blockX * 4;
    const int y0 = blockY * 4;
    // The block's corner must lie inside the destination; a negative column count would become a
    // huge size in the memcpy. In a destination six pixels wide, block column 1 starts at 4 and
    // keeps two pixels.
    const int columns = std::min(4, destinationWidth - x0);
    const int rows = std::min(4, destinationHeight - y0);
    for (int y = 0; y < rows; ++y)
        std::memcpy(destination + (size_t(y0 + y) * size_t(destinationWidth) + size_t(x0)) * 4, rgba + y * 16,
                    size_t(columns) * 4);
}

// ---- ETC2 / EAC --------------------------------------------------------------------------------------

// The small and large intensity modifiers of the individual and differential modes.
const int kETCModifiers[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};
// The T and H modes' distances.
const int kETCDistances[8] = {3, 6, 11, 16, 23, 32, 41, 64};
// EAC modifier tables.
const int kEACModifiers[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11}, {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10}, {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},  {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},  {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8}};

// The Extend functions repeat the top bits in the freed low ones, so 0 stays 0 and the maximum
// becomes 255: Extend4(0xA) is 0xAA = 170 and Extend5(20) is 160 + 5 = 165.
int Extend4(uint32_t v)
{
    return int((v << 4) | v);
}
int Extend5(uint32_t v)
{
    return int((v << 3) | (v >> 2));
}
int Extend6(uint32_t v)
{
    return int((v << 2) | (v >> 4));
}
int Extend7(uint32_t v)
{
    return int((v << 1) | (v >> 6));
}

// The two-bit index of pixel (x, y): pixels are numbered down each column, the high bit in bits 16-31.
int ETCPixelIndex(uint64_t word, int x, int y)
{
    const int p = x * 4 + y;
    return int((((word >> (16 + p)) & 1) << 1) | ((word >> p) & 1));
}

// Callers pass raw sums of colour and modifier; saturating here keeps 280 from wrapping to 24 when
// narrowed to a byte.
void SetPixel(uint8_t* rgba, int x, int y, int r, int g, int b, int a)
{
    uint8_t* pixel = rgba + (y * 4 + x) * 4;
    pixel[0] = Clamp255(r);
    pixel[1] = Clamp255(g);
    pixel[2] = Clamp255(b);
    pixel[3] = Clamp255(a);
}

// One ETC2 colour unit. punchThrough: the RGBA1 format, where bit 33 is the opaque flag instead of the
// differential flag.
void DecodeETC2Colour(uint64_t word, bool punchThrough, uint8_t* rgba)
{
    // Bit 33 has two meanings. RGBA1 has no individual mode, so differential is forced and the bit
    // says whether the block is opaque; for the other formats the block is opaque and the bit
    // chooses the mode.
    const bool flagBit = ((word >> 33) & 1) != 0;
    const bool differential = punchThrough || flagBit;
    const bool opaque = !punchThrough || flagBit;
    const bool flip = ((word >> 32) & 1) != 0;

    if (!differential)
    {
        const int base[2][3] = {{Extend4(Bits(word, 63, 60)), Extend4(Bits(word, 55, 52)), Extend4(Bits(word, 47, 44))},
                                {Extend4(Bits(word, 59, 56)), Extend4(Bits(word, 51, 48)), Extend4(Bits(word, 43, 40))}};
        const int tables[2] = {int(Bits(word, 39, 37)), int(Bits(word, 36, 34))};
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 4; ++y)
            {
                // Without flip the halves are left and right, with flip top and bottom.
                const int sub = flip ? (y >= 2) : (x >= 2);
                const int index = ETCPixelIndex(word, x, y);
                // The low index bit picks the small or large modifier and the high bit the sign,
                // so indices 0 to 3 mean +small, +large, −small, −large.
                const int magnitude = kETCModifiers[tables[sub]][index & 1];
                const int modifier = (index & 2) ? -magnitude : magnitude;
                SetPixel(rgba, x, y, base[sub][0] + modifier, base[sub][1] + modifier, base[sub][2] + modifier, 255);
            }
        return;
    }

    const int r = int(Bits(word, 63, 59));
    const int g = int(Bits(word, 55, 51));
    const int b = int(Bits(word, 47, 43));
    // XOR with 4 and subtracting 4 sign-extends the field: 011 becomes 7 − 4 = 3 and 100 becomes 0
    // − 4 = −4.
    const int dr = int(Bits(word, 58, 56) ^ 4) - 4; // three-bit two's complement
    const int dg = int(Bits(word, 50, 48) ^ 4) - 4;
    const int db = int(Bits(word, 42, 40) ^ 4) - 4;

    // A sum outside 0 to 31 is no colour but a mode selector. Red is tested before green and green
    // before blue, and that order must stay: an earlier mode stores its own fields in the later
    // channels' bits, which may then overflow too.
    if (r + dr < 0 || r + dr > 31)
    {
        // T mode.
        const int c0[3] = {Extend4((Bits(word, 60, 59) << 2) | Bits(word, 57, 56)), Extend4(Bits(word, 55, 52)),
                           Extend4(Bits(word, 51, 48))};
        const int c1[3] = {Extend4(Bits(word, 47, 44)), Extend4(Bits(word, 43, 40)), Extend4(Bits(word, 39, 36))};
        // Bit 32, the flip flag of other modes, is the lowest bit of the distance index here: 2 in
        // bits 35-34 and 1 in bit 32 give index 5, distance 32.
        const int d = kETCDistances[(Bits(word, 35, 34) << 1) | Bits(word, 32, 32)];
        const int paint[4][3] = {{c0[0], c0[1], c0[2]},
                                 {c1[0] + d, c1[1] + d, c1[2] + d},
                                 {c1[0], c1[1], c1[2]},
                                 {c1[0] - d, c1[1] - d, c1[2] - d}};
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 4; ++y)
            {
                const int index = ETCPixelIndex(word, x, y);
                if (!opaque && index == 2)
                    SetPixel(rgba, x, y, 0, 0, 0, 0);
                else
                    SetPixel(rgba, x, y, paint[index][0], paint[index][1], paint[index][2], 255);
            }
        return;
    }
    if (g + dg < 0 || g + dg > 31)
    {
        // H mode.
        const uint32_t r0 = Bits(word, 62, 59);
        const uint32_t g0 = (Bits(word, 58, 56) << 1) | Bits(word, 52, 52);
        const uint32_t b0 = (Bits(word, 51, 51) << 3) | Bits(word, 49, 47);
        const uint32_t r1 = Bits(word, 46, 43);
        const uint32_t g1 = Bits(word, 42, 39);
        const uint32_t b1 = Bits(word, 38, 35);
        // The lowest bit of the distance index is not stored but follows from the order of the two
        // 12-bit colours, so swapping them changes the distance. For 0x87A and 0x2D5 it is 1; with
        // bit 34 set and bit 32 clear the index is 4 + 0 + 1 = 5.
        const uint32_t order = ((r0 << 8) | (g0 << 4) | b0) >= ((r1 << 8) | (g1 << 4) | b1) ? 1 : 0;
        const int d = kETCDistances[(Bits(word, 34, 34) << 2) | (Bits(word, 32, 32) << 1) | order];
        const int c0[3] = {Extend4(r0), Extend4(g0), Extend4(b0)};
        const int c1[3] = {Extend4(r1), Extend4(g1), Extend4(b1)};
        const int paint[4][3] = {{c0[0] + d, c0[1] + d, c0[2] + d},
                                 {c0[0] - d, c0[1] - d, c0[2] - d},
                                 {c1[0] + d, c1[1] + d, c1[2] + d},
                                 {c1[0] - d, c1[1] - d, c1[2] - d}};
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 4; ++y)
            {
                const int index = ETCPixelIndex(word, x, y);
                if (!opaque && index == 2)
                    SetPixel(rgba, x, y, 0, 0, 0, 0);
                else
                    SetPixel(rgba, x, y, paint[index][0], paint[index][1], paint[index][2], 255);
            }
        return;
    }
    if (b + db < 0 || b + db > 31)
    {
        // Planar mode: always opaque.
        const int ro = Extend6(Bits(word, 62, 57));
        const int go = Extend7((Bits(word, 56, 56) << 6) | Bits(word, 54, 49));
        // The bits skipped between these pieces (63, 55, 47-45 and 42) carry no colour; they are
        // free to keep the red and green sums in range and make blue overflow.
        const int bo = Extend6((Bits(word, 48, 48) << 5) | (Bits(word, 44, 43) << 3) | Bits(word, 41, 39));
        const int rh = Extend6((Bits(word, 38, 34) << 1) | Bits(word, 32, 32));
        const int gh = Extend7(Bits(word, 31, 25));
        const int bh = Extend6(Bits(word, 24, 19));
        const int rv = Extend6(Bits(word, 18, 13));
        const int gv = Extend7(Bits(word, 12, 6));
        const int bv = Extend6(Bits(word, 5, 0));
        // Each channel is a plane through O at (0, 0), H at x = 4 and V at y = 4, the last two
        // just outside the block. The + 2 rounds the division by four. Far corners can leave the
        // byte range: with O = 255 and H = V = 0, pixel (3, 3) is (−1530 + 1022) >> 2 = −127,
        // which SetPixel clamps to 0.
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 4; ++y)
                SetPixel(rgba, x, y, (x * (rh - ro) + y * (rv - ro) + 4 * ro + 2) >> 2,
                         (x * (gh - go) + y * (gv - go) + 4 * go + 2) >> 2,
                         (x * (bh - bo) + y * (bv - bo) + 4 * bo + 2) >> 2, 255);
        return;
    }

    // Differential mode.
    const int base[2][3] = {{Extend5(uint32_t(r)), Extend5(uint32_t(g)), Extend5(uint32_t(b))},
                            {Extend5(uint32_t(r + dr)), Extend5(uint32_t(g + dg)), Extend5(uint32_t(b + db))}};
    const int tables[2] = {int(Bits(word, 39, 37)), int(Bits(word, 36, 34))};
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
        {
            const int sub = flip ? (y >= 2) : (x >= 2);
            const int index = ETCPixelIndex(word, x, y);
            if (!opaque && index == 2)
            {
                SetPixel(rgba, x, y, 0, 0, 0, 0);
                continue;
            }
            // Without the opaque flag the small modifiers are zero.
            const int magnitude = (!opaque && (index & 1) == 0) ? 0 : kETCModifiers[tables[sub]][index & 1];
            const int modifier = (index & 2) ? -magnitude : magnitude;
            SetPixel(rgba, x, y, base[sub][0] + modifier, base[sub][1] + modifier, base[sub][2] + modifier, 255);
        }
}

// EAC alpha unit of ETC2_RGBA8: alpha = base + modifier × multiplier, clamped.
void DecodeEACAlpha(uint64_t word, uint8_t* rgba)
{
    const int base = int(Bits(word, 63, 56));
    const int multiplier = int(Bits(word, 55, 52));
    const int* table = kEACModifiers[Bits(word, 51, 48)];
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
        {
            const int p = x * 4 + y;
            // Pixel 0 uses bits 47-45 and pixel 15 bits 2-0, numbered down the columns as in the
            // colour unit.
            const int index = int((word >> (45 - 3 * p)) & 7);
            rgba[(y * 4 + x) * 4 + 3] = Clamp255(base + table[index] * multiplier);
        }
}

void DecompressETC2(TextureFormat format, int width, int height, const uint8_t* source, int destinationWidth,
                    int destinationHeight, uint8_t* destination)
{
    const int blockBytes = format == kTexFormatETC2_RGBA8 ? 16 : 8;
    const int blocksAcross = (width + 3) / 4;
    const int blocksDown = (height + 3) / 4;
    uint8_t rgba[64];
    for (int by = 0; by < blocksDown; ++by)
    {
        if (by * 4 >= destinationHeight)
            break;
        for (int bx = 0; bx < blocksAcross; ++bx)
        {
            if (bx * 4 >= destinationWidth)
                break;
            // The offset uses the source's blocks per row even when the destination is narrower,
            // so blocks that are skipped still count.
            DecodeETC2Block(format, source + (size_t(by) * size_t(blocksAcross) + size_t(bx)) * size_t(blockBytes),
                            rgba);
            StoreBlock(rgba, bx, by, destinationWidth, destinationHeight, destination);
        }
    }
}

// ---- PVRTC -------------------------------------------------------------------------------------------

// A block's colours in 5-bit channels and 4-bit alpha.
struct PVRTCColour
{
    int r, g, b, a;
};

// The unpacked content of one block: its two colours, its 32 modulation weights (eighths, row-major over
// the block's pixels), the punch-through flags (4 bpp) and, for 2 bpp, which pixels are stored.
struct PVRTCBlock
{
    PVRTCColour colourA;
    PVRTCColour colourB;
    uint8_t weight[32];
    uint8_t stored[32]; // 2 bpp: the pixel's weight is stored (else interpolated from its neighbours)
    uint8_t punchThrough[32];
    int interpolation; // 2 bpp interpolated mode: 1 both directions, 2 horizontal, 3 vertical; 0 direct
};

PVRTCColour UnpackColourA(uint32_t colour)
{
    // The top bit chooses between opaque and translucent layouts. The opaque blue of colour A has
    // four bits, because bit 0 is the mode flag, and repeats its top bit: 0x1E gives 31. Three
    // alpha bits become even values from 0 to 14, so full alpha needs the opaque form.
    if ((colour & 0x8000) != 0)
        return PVRTCColour{int((colour & 0x7C00) >> 10), int((colour & 0x3E0) >> 5),
                           int((colour & 0x1E) | ((colour & 0x1E) >> 4)), 0xF};
    return PVRTCColour{int(((colour & 0xF00) >> 7) | ((colour & 0xF00) >> 11)),
                       int(((colour & 0xF0) >> 3) | ((colour & 0xF0) >> 7)),
                       int(((colour & 0xE) << 1) | ((colour & 0xE) >> 2)), int((colour & 0x7000) >> 11)};
}

PVRTCColour UnpackColourB(uint32_t colour)
{
    // Matches colour A's layout 16 bits higher, except that blue has one bit more, as no flag
    // shares this half.
    if ((colour & 0x80000000u) != 0)
        return PVRTCColour{int((colour & 0x7C000000) >> 26), int((colour & 0x3E00000) >> 21),
                           int((colour & 0x1F0000) >> 16), 0xF};
    return PVRTCColour{int(((colour & 0xF000000) >> 23) | ((colour & 0xF000000) >> 27)),
                       int(((colour & 0xF00000) >> 19) | ((colour & 0xF00000) >> 23)),
                       int(((colour & 0xF0000) >> 15) | ((colour & 0xF0000) >> 19)),
                       int((colour & 0x70000000) >> 27)};
}

const int kPVRTCWeights[4] = {0, 3, 5, 8};
// Values 1 and 2 weigh the same here; the punchThrough flag is what tells value 2 apart.
const int kPVRTCPunchThroughWeights[4] = {0, 4, 4, 8};

void UnpackPVRTCBlock(const uint8_t* bytes, bool twoBitsPerPixel, PVRTCBlock& block)
{
    uint32_t modulation = ReadLittleEndian32(bytes);
    const uint32_t colour = ReadLittleEndian32(bytes + 4);
    const bool modeBit = (colour & 1) != 0;
    block.colourA = UnpackColourA(colour);
    block.colourB = UnpackColourB(colour);
    block.interpolation = 0;
    std::memset(block.punchThrough, 0, sizeof(block.punchThrough));
    std::memset(block.stored, 1, sizeof(block.stored));
    if (!twoBitsPerPixel)
    {
        for (int i = 0; i < 16; ++i)
        {
            const uint32_t value = (modulation >> (2 * i)) & 3;
            block.weight[i] = uint8_t(modeBit ? kPVRTCPunchThroughWeights[value] : kPVRTCWeights[value]);
            block.punchThrough[i] = uint8_t(modeBit && value == 2);
        }
        return;
    }
    if (!modeBit)
    {
        // Direct: one bit per pixel, weight 0 or 8.
        for (int i = 0; i < 32; ++i)
            block.weight[i] = uint8_t(((modulation >> i) & 1) != 0 ? 8 : 0);
        return;
    }
    // Interpolated: two bits for every second pixel (a checkerboard). The low bit of the first value and
    // bit 20 carry the interpolation direction; their values are rebuilt from the bit above them.
    block.interpolation = 1;
    // Bits 0 and 20 double as flags and must be read before they are rebuilt. Copying the bit
    // above leaves their pixels with value 0 or 3. When bit 0 is clear, bit 20 is ordinary weight
    // data and is left alone.
    if ((modulation & 1) != 0)
    {
        block.interpolation = (modulation & (1u << 20)) != 0 ? 3 : 2;
        if ((modulation & (1u << 21)) != 0)
            modulation |= 1u << 20;
        else
            modulation &= ~(1u << 20);
    }
    if ((modulation & 2) != 0)
        modulation |= 1;
    else
        modulation &= ~1u;
    int shift = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const int i = y * 8 + x;
            // Pixels whose x and y have equal parity are stored: 16 pairs, which use up the whole
            // modulation word.
            if (((x ^ y) & 1) == 0)
            {
                block.weight[i] = uint8_t(kPVRTCWeights[(modulation >> shift) & 3]);
                shift += 2;
            }
            else
            {
                block.weight[i] = 0;
                block.stored[i] = 0;
            }
        }
}

// Block index of block (x, y) in twiddled order: x in the even bits, y in the odd ones, for the bits the
// lesser count needs; the larger coordinate's remaining bits above them.
uint32_t TwiddleBlockIndex(uint32_t blocksAcross, uint32_t blocksDown, uint32_t x, uint32_t y)
{
    // In a 2×2 grid block (1, 0) is index 1 and (0, 1) is index 2. With 4 blocks across and 2 down
    // a single bit is interleaved: block (3, 1) gets 1 + 2 = 3 from it, and the remaining 3 >> 1 =
    // 1 goes above, giving 3 + (1 << 2) = 7.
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
    larger >>= shift;
    return index | (larger << (2 * shift));
}

// Decodes PVRTC one pixel at a time: Block supplies the four blocks whose colours are blended,
// then the pixel's own block for the modulation weight. Neighbouring pixels use the same few
// blocks, so the cache avoids unpacking them again. Decoding changes that cache, so threads must
// not share an instance.
class PVRTCDecoder
{
public:
    // The source is kept by pointer and must outlive the decoder. The grid has at least two blocks
    // each way, so a 4×4 image at 4 bpp still reads from 2 · 2 · 8 = 32 bytes.
    PVRTCDecoder(const uint8_t* source, int width, int height, bool twoBitsPerPixel)
        : m_Source(source), m_TwoBits(twoBitsPerPixel), m_BlockWidth(twoBitsPerPixel ? 8 : 4),
          m_BlocksAcross(std::max(2, width / (twoBitsPerPixel ? 8 : 4))), m_BlocksDown(std::max(2, height / 4))
    {
    }

    // width and height are the area to write and may be smaller than the image; destinationWidth
    // is the row stride and must be no less than width.
    void Decode(int width, int height, int destinationWidth, uint8_t* destination)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                DecodePixel(x, y, destination + (size_t(y) * size_t(destinationWidth) + size_t(x)) * 4);
    }

private:
    // A C++ remainder keeps the dividend's sign, so −1 % 2 is −1; adding count and reducing again
    // gives 1.
    int Wrap(int value, int count) const { return ((value % count) + count) % count; }

    // The unpacked block at (bx, by) (wrapped around the grid), from a four-entry cache of recent blocks.
    const PVRTCBlock& Block(int bx, int by)
    {
        bx = Wrap(bx, m_BlocksAcross);
        by = Wrap(by, m_BlocksDown);
        for (int i = 0; i < kCacheSize; ++i)
            if (m_CacheValid[i] && m_CacheX[i] == bx && m_CacheY[i] == by)
                return m_Cache[i];
        // Slots are reused in turn, so a returned reference holds only until later misses come
        // round to its slot. Callers take what they need from it before asking for more blocks.
        const int slot = m_NextSlot;
        m_NextSlot = (m_NextSlot + 1) % kCacheSize;
        // A twiddled index past the grid (block counts that are not powers of two) wraps into it.
        const uint32_t count = uint32_t(m_BlocksAcross) * uint32_t(m_BlocksDown);
        const uint32_t index = TwiddleBlockIndex(uint32_t(m_BlocksAcross), uint32_t(m_BlocksDown), uint32_t(bx),
                                                 uint32_t(by)) % count;
        UnpackPVRTCBlock(m_Source + size_t(index) * 8, m_TwoBits, m_Cache[slot]);
        m_CacheX[slot] = bx;
        m_CacheY[slot] = by;
        m_CacheValid[slot] = true;
        return m_Cache[slot];
    }

    // The stored weight of the pixel at global (x, y), wrapping around the image's block grid.
    int StoredWeight(int x, int y)
    {
        const int fullWidth = m_BlocksAcross * m_BlockWidth;
        const int fullHeight = m_BlocksDown * 4;
        x = Wrap(x, fullWidth);
        y = Wrap(y, fullHeight);
        const PVRTCBlock& block = Block(x / m_BlockWidth, y / 4);
        return block.weight[(y % 4) * m_BlockWidth + (x % m_BlockWidth)];
    }

    void DecodePixel(int x, int y, uint8_t* out)
    {
        const int blockWidth = m_BlockWidth;
        // Colours: bilinear between the centres of the four surrounding blocks.
        const int px = x - blockWidth / 2;
        const int py = y - 2;
        // Integer division truncates toward zero, so negative offsets need their own form to round
        // down. At x = 0 with 4-pixel blocks px is −2, bx is −(5 / 4) = −1 and fx is 2, half way
        // from the wrapped block on the left.
        const int bx = px >= 0 ? px / blockWidth : -((blockWidth - 1 - px) / blockWidth);
        const int by = py >= 0 ? py / 4 : -((3 - py) / 4);
        const int fx = px - bx * blockWidth;
        const int fy = py - by * 4;
        const PVRTCColour* a[4];
        const PVRTCColour* b[4];
        // Colours are copied because the next Block call may overwrite the slot they came from.
        PVRTCColour corners[2][4];
        const int offsets[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (int i = 0; i < 4; ++i)
        {
            const PVRTCBlock& block = Block(bx + offsets[i][0], by + offsets[i][1]);
            corners[0][i] = block.colourA;
            corners[1][i] = block.colourB;
            a[i] = &corners[0][i];
            b[i] = &corners[1][i];
        }
        // These add up to the block area, 16 or 32. The sums below keep that factor, so the
        // fraction survives until the widening step.
        const int weights[4] = {(blockWidth - fx) * (4 - fy), fx * (4 - fy), (blockWidth - fx) * fy, fx * fy};
        int colourA[4] = {0, 0, 0, 0};
        int colourB[4] = {0, 0, 0, 0};
        for (int i = 0; i < 4; ++i)
        {
            colourA[0] += a[i]->r * weights[i];
            colourA[1] += a[i]->g * weights[i];
            colourA[2] += a[i]->b * weights[i];
            colourA[3] += a[i]->a * weights[i];
            colourB[0] += b[i]->r * weights[i];
            colourB[1] += b[i]->g * weights[i];
            colourB[2] += b[i]->b * weights[i];
            colourB[3] += b[i]->a * weights[i];
        }
        // Sums carry the block area (16 or 32) as a factor: widen 5-bit colour and 4-bit alpha to 8 bits
        // by bit replication in that fixed point.
        int upA[4];
        int upB[4];
        for (int c = 0; c < 3; ++c)
        {
            // At 4 bpp a channel c is held as 16c, so >> 1 is c · 8 and >> 6 is c / 4, as in
            // Extend5: 31 · 16 = 496 gives 7 + 248 = 255. The 2 bpp sums are twice as large, hence
            // one more shift.
            upA[c] = m_TwoBits ? (colourA[c] >> 7) + (colourA[c] >> 2) : (colourA[c] >> 6) + (colourA[c] >> 1);
            upB[c] = m_TwoBits ? (colourB[c] >> 7) + (colourB[c] >> 2) : (colourB[c] >> 6) + (colourB[c] >> 1);
        }
        upA[3] = m_TwoBits ? (colourA[3] >> 5) + (colourA[3] >> 1) : (colourA[3] >> 4) + colourA[3];
        upB[3] = m_TwoBits ? (colourB[3] >> 5) + (colourB[3] >> 1) : (colourB[3] >> 4) + colourB[3];

        // Modulation: from the pixel's own block.
        const int ownX = Wrap(x / blockWidth, m_BlocksAcross);
        const int ownY = Wrap(y / 4, m_BlocksDown);
        const PVRTCBlock& own = Block(ownX, ownY);
        const int local = (y % 4) * blockWidth + (x % blockWidth);
        int weight = own.weight[local];
        const bool punchThrough = own.punchThrough[local] != 0;
        // The four neighbours of a hole have the stored parity, across block edges too, because
        // both block sides are even.
        if (m_TwoBits && own.stored[local] == 0)
        {
            // Read before StoredWeight runs, because its Block calls may replace the slot that own
            // refers to.
            const int mode = own.interpolation;
            if (mode == 2)
                weight = (StoredWeight(x - 1, y) + StoredWeight(x + 1, y) + 1) / 2;
            else if (mode == 3)
                weight = (StoredWeight(x, y - 1) + StoredWeight(x, y + 1) + 1) / 2;
            else
                weight = (StoredWeight(x - 1, y) + StoredWeight(x + 1, y) + StoredWeight(x, y - 1) +
                          StoredWeight(x, y + 1) + 2) /
                         4;
        }
        // Weight 0 gives exactly upA and weight 8 exactly upB; the division truncates in between.
        for (int c = 0; c < 4; ++c)
            out[c] = Clamp255((upA[c] * 8 + (upB[c] - upA[c]) * weight) / 8);
        if (punchThrough)
            out[3] = 0;
    }

    // Affects speed and not results, since data is taken out of a slot before the next lookup.
    static constexpr int kCacheSize = 8;
    const uint8_t* m_Source;
    bool m_TwoBits;
    int m_BlockWidth;
    int m_BlocksAcross;
    int m_BlocksDown;
    PVRTCBlock m_Cache[kCacheSize];
    int m_CacheX[kCacheSize] = {};
    int m_CacheY[kCacheSize] = {};
    // Without this flag the zeroed coordinates would match block (0, 0) before anything had been
    // unpacked.
    bool m_CacheValid[kCacheSize] = {};
    int m_NextSlot = 0;
};

// ---- DXT ---------------------------------------------------------------------------------------------

void Expand565(uint32_t c, int* rgb)
{
    rgb[0] = Extend5((c >> 11) & 31);
    rgb[1] = Extend6((c >> 5) & 63);
    rgb[2] = Extend5(c & 31);
}

// The colour half of a DXT block. fourColoursAlways: DXT3 and DXT5, which never use the three-colour mode.
void DecodeDXTColour(const uint8_t* block, bool fourColoursAlways, uint8_t* rgba)
{
    const uint32_t c0 = uint32_t(block[0]) | (uint32_t(block[1]) << 8);
    const uint32_t c1 = uint32_t(block[2]) | (uint32_t(block[3]) << 8);
    const uint32_t indices = ReadLittleEndian32(block + 4);
    int colours[4][4];
    Expand565(c0, colours[0]);
    Expand565(c1, colours[1]);
    colours[0][3] = colours[1][3] = 255;
    // For DXT1 the order of the raw 16-bit endpoints is the mode switch; equal endpoints fall into
    // the three-colour mode.
    const bool fourColours = fourColoursAlways || c0 > c1;
    for (int c = 0; c < 3; ++c)
    {
        if (fourColours)
        {
            colours[2][c] = (2 * colours[0][c] + colours[1][c]) / 3;
            colours[3][c] = (colours[0][c] + 2 * colours[1][c]) / 3;
        }
        else
        {
            colours[2][c] = (colours[0][c] + colours[1][c]) / 2;
            colours[3][c] = 0;
        }
    }
    colours[2][3] = 255;
    colours[3][3] = fourColours ? 255 : 0;
    for (int i = 0; i < 16; ++i)
    {
        const int* colour = colours[(indices >> (2 * i)) & 3];
        for (int c = 0; c < 4; ++c)
            rgba[i * 4 + c] = uint8_t(colour[c]);
    }
}
} // namespace

void DecodeDXTBlock(TextureFormat format, const uint8_t* block, uint8_t* rgba)
{
    if (format == kTexFormatDXT1)
    {
        DecodeDXTColour(block, false, rgba);
        return;
    }
    // The colour half is the second eight bytes. It also writes alpha 255, which the code below
    // then replaces from the first half.
    DecodeDXTColour(block + 8, true, rgba);
    if (format == kTexFormatDXT3)
    {
        for (int i = 0; i < 16; ++i)
            rgba[i * 4 + 3] = uint8_t(((block[i / 2] >> (4 * (i & 1))) & 0xF) * 17);
        return;
    }
    // Any format other than DXT1 and DXT3 arrives here and is read as DXT5, so the caller must
    // have checked it.
    const int a0 = block[0];
    const int a1 = block[1];
    int alphas[8] = {a0, a1, 0, 0, 0, 0, 0, 0};
    // With a0 = 70 and a1 = 0 entries 2 to 7 are 60, 50, 40, 30, 20, 10. If a0 is not greater,
    // there are four steps, and the last two entries are fixed so that 0 and 255 stay reachable.
    if (a0 > a1)
        for (int i = 1; i <= 6; ++i)
            alphas[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    else
    {
        for (int i = 1; i <= 4; ++i)
            alphas[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        alphas[6] = 0;
        alphas[7] = 255;
    }
    // Bytes 2 to 7 form a 48-bit little-endian number, hence the loop from the last byte down;
    // pixel i's index starts at bit 3i.
    uint64_t bits = 0;
    for (int i = 7; i >= 2; --i)
        bits = (bits << 8) | block[i];
    for (int i = 0; i < 16; ++i)
        rgba[i * 4 + 3] = uint8_t(alphas[(bits >> (3 * i)) & 7]);
}

void DecodeETC2Block(TextureFormat format, const uint8_t* block, uint8_t* rgba)
{
    if (format == kTexFormatETC2_RGBA8)
    {
        // Colour must come first: it sets the alpha byte to 255, and DecodeEACAlpha then
        // overwrites that byte alone. In the other order the block would come out opaque.
        DecodeETC2Colour(ReadBigEndian64(block + 8), false, rgba);
        DecodeEACAlpha(ReadBigEndian64(block), rgba);
        return;
    }
    DecodeETC2Colour(ReadBigEndian64(block), format == kTexFormatETC2_RGBA1, rgba);
}

bool DecompressPVRTCOrETC2Image(TextureFormat format, int width, int height, const uint8_t* source,
                                int destinationWidth, int destinationHeight, uint8_t* destination)
{
    // The range tests depend on each family's formats having adjacent values, and the decoder
    // choice below on the 2 bpp formats being numbered before the 4 bpp ones.
    const bool pvrtc = format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4;
    const bool etc2 = format >= kTexFormatETC2_RGB && format <= kTexFormatETC2_RGBA8;
    if (!pvrtc && !etc2)
        return false;
    if (width <= 0 || height <= 0 || destinationWidth <= 0 || destinationHeight <= 0 || source == nullptr ||
        destination == nullptr)
        return false;
    if (etc2)
    {
        DecompressETC2(format, width, height, source, destinationWidth, destinationHeight, destination);
        return true;
    }
    PVRTCDecoder decoder(source, width, height, format <= kTexFormatPVRTC_RGBA2);
    decoder.Decode(std::min(width, destinationWidth), std::min(height, destinationHeight), destinationWidth,
                   destination);
    return true;
}

// Only the pointer is passed on and the vector's length is not used, so it must hold all the
// blocks that the format and size call for.
bool DecompressPVRTCOrETC2Image(TextureFormat format, int width, int height, const std::vector<uint8_t>& source,
                                int destinationWidth, int destinationHeight, uint8_t* destination)
{
    return DecompressPVRTCOrETC2Image(format, width, height, source.data(), destinationWidth, destinationHeight,
                                      destination);
}

bool DecompressDXTImage(TextureFormat format, int width, int height, const uint8_t* source, int destinationWidth,
                        int destinationHeight, uint8_t* destination)
{
    if (!IsDXTTextureFormat(format))
        return false;
    if (width <= 0 || height <= 0 || destinationWidth <= 0 || destinationHeight <= 0 || source == nullptr ||
        destination == nullptr)
        return false;
    const int blockBytes = TextureFormatBlockBytes(format);
    const int blocksAcross = (width + 3) / 4;
    const int blocksDown = (height + 3) / 4;
    uint8_t rgba[64];
    // The loop conditions keep StoreBlock's rule that a block starts inside the destination.
    for (int by = 0; by < blocksDown && by * 4 < destinationHeight; ++by)
        for (int bx = 0; bx < blocksAcross && bx * 4 < destinationWidth; ++bx)
        {
            DecodeDXTBlock(format, source + (size_t(by) * size_t(blocksAcross) + size_t(bx)) * size_t(blockBytes),
                           rgba);
            StoreBlock(rgba, bx, by, destinationWidth, destinationHeight, destination);
        }
    return true;
}

bool CanDecompressTextureFormat(TextureFormat format)
{
    // Repeats the format tests of the two decompress functions, so a format added there has to be
    // added here too.
    return IsDXTTextureFormat(format) || (format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4) ||
           (format >= kTexFormatETC2_RGB && format <= kTexFormatETC2_RGBA8);
}

bool DecompressTextureImage(TextureFormat format, int width, int height, const uint8_t* source,
                            int destinationWidth, int destinationHeight, uint8_t* destination)
{
    if (IsDXTTextureFormat(format))
        return DecompressDXTImage(format, width, height, source, destinationWidth, destinationHeight, destination);
    // Formats that are not DXT go to the other entry point, which rejects those it does not
    // handle, so false can mean an unsupported format as well as bad arguments.
    return DecompressPVRTCOrETC2Image(format, width, height, source, destinationWidth, destinationHeight,
                                      destination);
}
