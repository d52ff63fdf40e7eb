/*
 * Checks the ETC2, PVRTC and DXT decoders against exact RGBA bytes that follow from the bit fields
 * of small hand-made inputs. The ETC2 cases mostly go through DecodeOneBlock, the PVRTC cases
 * decode whole images built from a grid of blocks, and the DXT cases start with the single-block
 * decoder before trying an image. Many buffers are filled with 0xCD, often with extra bytes at the
 * end, so an unwritten pixel or a write past the image shows up.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/Image/Tests/TextureBlockBuilder.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"

using namespace texblocks;

namespace
{
// std::array supplies element-wise equality, so one EXPECT_EQ compares all four channels, in R, G,
// B, A order.
typedef std::array<uint8_t, 4> Pixel;

Pixel At(const std::vector<uint8_t>& rgba, int width, int x, int y)
{
    const uint8_t* p = rgba.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
    return Pixel{p[0], p[1], p[2], p[3]};
}

// Goes through the image entry point, so format dispatch and block storing are exercised too. The
// check is an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
// value.
std::vector<uint8_t> DecodeOneBlock(TextureFormat format, const std::vector<uint8_t>& block)
{
    std::vector<uint8_t> rgba(64, 0xCD);
    EXPECT_TRUE(DecompressPVRTCOrETC2Image(format, 4, 4, block.data(), 4, 4, rgba.data()));
    return rgba;
}

// Row y has index y, which selects +small, +large, −small, −large. On the left, red 0xA widens to
// 170 and table 0 holds {2, 8}, giving 172, 178, 168, 162; blue starts at 0, so the negative
// modifiers clamp. On the right, red 0x3 widens to 51, and 51 − 183 clamps to 0 in the last row.
TEST(ETC2Decode, IndividualBlock)
{
    const std::vector<uint8_t> block = BigEndian(ETC2IndividualBlock());
    const Pixel left[4] = {{172, 87, 2, 255}, {178, 93, 8, 255}, {168, 83, 0, 255}, {162, 77, 0, 255}};
    const Pixel right[4] = {{98, 251, 255, 255}, {234, 255, 255, 255}, {4, 157, 208, 255}, {0, 21, 72, 255}};
    const std::vector<uint8_t> rgba = DecodeOneBlock(kTexFormatETC2_RGB, block);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(At(rgba, 4, x, y), x < 2 ? left[y] : right[y]) << x << "," << y;
}

// The flip bit stacks the halves: the upper rows use the base with table 3, the lower ones base
// plus delta with table 1. Red 20 widens to 165 and 20 + 3 = 23 to 189; index 0 adds 13 and 5,
// giving 178 and 194. Both formats must agree while bit 33 is set, since it means differential in
// one and opaque in the other.
TEST(ETC2Decode, DifferentialFlippedBlockAndItsPunchThroughForm)
{
    const Pixel top[4] = {{178, 95, 255, 255}, {207, 124, 255, 255}, {152, 69, 242, 255}, {123, 40, 213, 255}};
    const Pixel bottom[4] = {{194, 54, 255, 255}, {206, 66, 255, 255}, {184, 44, 250, 255}, {172, 32, 238, 255}};
    for (TextureFormat format : {kTexFormatETC2_RGB, kTexFormatETC2_RGBA1})
    {
        const std::vector<uint8_t> rgba = DecodeOneBlock(format, BigEndian(ETC2DifferentialBlock(true)));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(At(rgba, 4, x, y), y < 2 ? top[x] : bottom[x]) << format << ": " << x << "," << y;
    }
    // Without the opaque flag: index 2 is transparent black and the small modifiers are zero.
    const Pixel clearTop[4] = {{165, 82, 255, 255}, {207, 124, 255, 255}, {0, 0, 0, 0}, {123, 40, 213, 255}};
    const Pixel clearBottom[4] = {{189, 49, 255, 255}, {206, 66, 255, 255}, {0, 0, 0, 0}, {172, 32, 238, 255}};
    // Decoded as RGBA1 alone: for plain RGB a clear bit 33 would select individual mode and the
    // same bits would be read as other fields. Index 0 now shows the bare base, 165 and 189 in
    // red.
    const std::vector<uint8_t> rgba = DecodeOneBlock(kTexFormatETC2_RGBA1, BigEndian(ETC2DifferentialBlock(false)));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(At(rgba, 4, x, y), y < 2 ? clearTop[x] : clearBottom[x]) << x << "," << y;
}

// An out-of-range five-bit sum selects these modes. In the T word red is 1 and its delta bits 110
// mean −2, giving −1; in the H word green is 31 + 1 = 32. T paints C1, C2 + 32, C2 and C2 − 32, so
// red 4, widened to 68, yields 100, 68 and 36. H paints C1 ± 32, then C2 ± 32.
TEST(ETC2Decode, TAndHBlocks)
{
    const Pixel tPaint[4] = {{102, 153, 34, 255}, {100, 168, 236, 255}, {68, 136, 204, 255}, {36, 104, 172, 255}};
    const Pixel hPaint[4] = {{168, 151, 202, 255}, {104, 87, 138, 255}, {66, 253, 117, 255}, {2, 189, 53, 255}};
    const struct
    {
        uint64_t word;
        const Pixel* paint;
    } cases[] = {{ETC2TBlock(true), tPaint}, {ETC2HBlock(true), hPaint}};
    for (const auto& c : cases)
    {
        for (TextureFormat format : {kTexFormatETC2_RGB, kTexFormatETC2_RGBA1})
        {
            const std::vector<uint8_t> rgba = DecodeOneBlock(format, BigEndian(c.word));
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    EXPECT_EQ(At(rgba, 4, x, y), c.paint[y]) << format << ": " << x << "," << y;
        }
        // The punch-through form without the opaque flag: paint colour 2 is transparent black.
        const std::vector<uint8_t> rgba = DecodeOneBlock(kTexFormatETC2_RGBA1, BigEndian(c.word & ~(uint64_t(1) << 33)));
        // Bit 33 belongs to no colour or distance field in either layout, so the other three paint
        // colours must stay the same.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(At(rgba, 4, x, y), y == 2 ? (Pixel{0, 0, 0, 0}) : c.paint[y]) << x << "," << y;
    }
}

// Blue is 31 + 2 = 33, which selects planar mode, while the red and green sums stay in range. The
// word has bit 33 set, so both formats must give the same pixels. Red O 42 widens to 170 and H 51
// to 207, so pixel (1, 0) is (207 − 170 + 4 · 170 + 2) >> 2 = 179.
TEST(ETC2Decode, PlanarBlockIgnoresTheOpaqueFlag)
{
    const Pixel expected[4][4] = {{{170, 205, 117, 255}, {179, 164, 152, 255}, {189, 123, 186, 255}, {198, 81, 221, 255}},
                                  {{128, 218, 98, 255}, {137, 176, 132, 255}, {146, 135, 167, 255}, {155, 94, 201, 255}},
                                  {{85, 230, 79, 255}, {94, 189, 113, 255}, {104, 148, 148, 255}, {113, 106, 182, 255}},
                                  {{43, 243, 59, 255}, {52, 201, 94, 255}, {61, 160, 128, 255}, {70, 119, 163, 255}}};
    for (TextureFormat format : {kTexFormatETC2_RGB, kTexFormatETC2_RGBA1})
    {
        const std::vector<uint8_t> rgba = DecodeOneBlock(format, BigEndian(ETC2PlanarBlock()));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(At(rgba, 4, x, y), expected[y][x]) << format << ": " << x << "," << y;
    }
}

// An RGBA8 block is the alpha unit followed by the colour unit, so the insertion order matters.
// Colour must match the RGB decoding of the second unit, with just the fourth channel replaced:
// index 3 gives 100 − 10 · 3 = 70.
TEST(ETC2Decode, EACAlphaUnitComesFirst)
{
    // Alpha base 100, multiplier 3, table 13 {-1, -2, -3, -10, 0, 1, 2, 9}; pixel p = x·4 + y has index p mod 8.
    const int alphas[8] = {97, 94, 91, 70, 100, 103, 106, 127};
    std::vector<uint8_t> block = BigEndian(EACAlphaBlock(100, 3, 13));
    const std::vector<uint8_t> colour = BigEndian(ETC2DifferentialBlock(true));
    block.insert(block.end(), colour.begin(), colour.end());
    const std::vector<uint8_t> rgba = DecodeOneBlock(kTexFormatETC2_RGBA8, block);
    const std::vector<uint8_t> rgb = DecodeOneBlock(kTexFormatETC2_RGB, colour);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            Pixel expected = At(rgb, 4, x, y);
            expected[3] = uint8_t(alphas[(x * 4 + y) % 8]);
            EXPECT_EQ(At(rgba, 4, x, y), expected) << x << "," << y;
        }
    // Results are clamped: base 250 with multiplier 15 on table 0 {-3, -6, -9, -15, 2, 5, 8, 14}.
    std::vector<uint8_t> clamped = BigEndian(EACAlphaBlock(250, 15, 0));
    clamped.insert(clamped.end(), colour.begin(), colour.end());
    const std::vector<uint8_t> high = DecodeOneBlock(kTexFormatETC2_RGBA8, clamped);
    const int clampedAlphas[8] = {205, 160, 115, 25, 255, 255, 255, 255};
    for (int p = 0; p < 16; ++p)
        EXPECT_EQ(At(high, 4, p / 4, p % 4)[3], clampedAlphas[p % 8]) << p;
}

// Sides round up to whole blocks, so two by two blocks are read and the outer ones are stored in
// part. As the blocks are equal, pixel (x, y) must match (x % 4, y % 4) of a single decoded block.
TEST(ETC2Decode, EdgeBlocksAreClippedToTheDestination)
{
    // 6×6: 2×2 blocks, 36 pixels written into a 6×6 destination and nothing past it.
    std::vector<uint8_t> data;
    for (int i = 0; i < 4; ++i)
    {
        const std::vector<uint8_t> block = BigEndian(ETC2DifferentialBlock(true));
        data.insert(data.end(), block.begin(), block.end());
    }
    ASSERT_EQ(data.size(), size_t(CalculateImageSize(6, 6, kTexFormatETC2_RGB)));
    std::vector<uint8_t> rgba(6 * 6 * 4 + 64, 0xCD);
    ASSERT_TRUE(DecompressPVRTCOrETC2Image(kTexFormatETC2_RGB, 6, 6, data.data(), 6, 6, rgba.data()));
    const std::vector<uint8_t> single = DecodeOneBlock(kTexFormatETC2_RGB, BigEndian(ETC2DifferentialBlock(true)));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(At(rgba, 6, x, y), At(single, 4, x % 4, y % 4)) << x << "," << y;
    for (size_t i = 6 * 6 * 4; i < rgba.size(); ++i)
        ASSERT_EQ(rgba[i], 0xCD) << i;

    // 6×1: two blocks in one row, six pixels.
    std::vector<uint8_t> row(6 * 4 + 64, 0xCD);
    ASSERT_TRUE(DecompressPVRTCOrETC2Image(kTexFormatETC2_RGB, 6, 1, data.data(), 6, 1, row.data()));
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(At(row, 6, x, 0), At(single, 4, x % 4, 0)) << x;
    for (size_t i = 6 * 4; i < row.size(); ++i)
        ASSERT_EQ(row[i], 0xCD) << i;
}

// A refusal must return false without touching the output. The buffer gets a varying pattern and
// is compared with a copy, so a partial write or a constant clear would be noticed.
TEST(TextureDecompression, OtherFormatsLeaveTheDestinationUntouched)
{
    const std::vector<uint8_t> source(4096, 0x5A);
    for (TextureFormat format : {0u, 4u, 10u, 11u, 12u, 34u, 35u, 36u, 41u, 43u, 48u, 59u, 60u, 200u})
    {
        std::vector<uint8_t> rgba(16 * 16 * 4);
        for (size_t i = 0; i < rgba.size(); ++i)
            rgba[i] = uint8_t(i * 7);
        const std::vector<uint8_t> before = rgba;
        EXPECT_FALSE(DecompressPVRTCOrETC2Image(format, 16, 16, source, 16, 16, rgba.data())) << format;
        EXPECT_EQ(rgba, before) << format;
        // DXT formats are left out here because DecompressTextureImage does decode them.
        if (!IsDXTTextureFormat(format))
        {
            EXPECT_FALSE(DecompressTextureImage(format, 16, 16, source.data(), 16, 16, rgba.data())) << format;
            EXPECT_EQ(rgba, before) << format;
        }
    }
    std::vector<uint8_t> rgba(64, 0x11);
    EXPECT_FALSE(DecompressDXTImage(kTexFormatETC2_RGB, 4, 4, source.data(), 4, 4, rgba.data()));
    EXPECT_FALSE(DecompressPVRTCOrETC2Image(kTexFormatETC2_RGB, 0, 4, source.data(), 4, 4, rgba.data()));
    EXPECT_EQ(rgba, std::vector<uint8_t>(64, 0x11));
}

// ---- PVRTC ----

// Colour A opaque red (5-bit 31, 0, 0), colour B opaque blue (0, 0, 31).
constexpr uint32_t kRedBlue = 0x801FFC00u;

// Each block is eight bytes: the modulation word, then the colour word, both little-endian. With
// equal blocks, blending colours between neighbours changes nothing and the twiddled order has no
// effect, so modulation is tested by itself.
std::vector<uint8_t> UniformPVRTC(int blocks, uint32_t modulation, uint32_t colour)
{
    std::vector<uint8_t> data;
    for (int i = 0; i < blocks; ++i)
    {
        for (int b = 0; b < 4; ++b)
            data.push_back(uint8_t(modulation >> (8 * b)));
        for (int b = 0; b < 4; ++b)
            data.push_back(uint8_t(colour >> (8 * b)));
    }
    return data;
}

// 0xE4 is binary 11 10 01 00, read from the low end as 0, 1, 2, 3. At weight 3 red is (255 · 8 −
// 255 · 3) / 8 = 159 and blue 765 / 8 = 95, both truncated. Even a 4×4 image takes four blocks,
// because the grid is at least 2×2.
TEST(PVRTCDecode, FourBitsPerPixelWeights)
{
    // Values 0, 1, 2, 3 along each row: weights 0, 3, 5, 8 eighths of the way from A to B.
    const std::vector<uint8_t> data = UniformPVRTC(4, 0xE4E4E4E4u, kRedBlue);
    ASSERT_EQ(data.size(), size_t(CalculateImageSize(4, 4, kTexFormatPVRTC_RGB4)));
    std::vector<uint8_t> rgba(16 * 4 + 256, 0xCD);
    ASSERT_TRUE(DecompressPVRTCOrETC2Image(kTexFormatPVRTC_RGB4, 4, 4, data.data(), 4, 4, rgba.data()));
    const Pixel expected[4] = {{255, 0, 0, 255}, {159, 0, 95, 255}, {95, 0, 159, 255}, {0, 0, 255, 255}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(At(rgba, 4, x, y), expected[x]) << x << "," << y;
    for (size_t i = 16 * 4; i < rgba.size(); ++i)
        ASSERT_EQ(rgba[i], 0xCD) << "written past 4x4 at byte " << i;
}

// OR-ing 1 into the colour word sets the mode bit, which no colour channel reads. Values 1 and 2
// then both blend half way, to 127, and value 2 also forces alpha to 0 while keeping the blended
// colour.
TEST(PVRTCDecode, PunchThroughModeAndTranslucentColours)
{
    std::vector<uint8_t> rgba(64, 0xCD);
    const std::vector<uint8_t> punch = UniformPVRTC(4, 0xE4E4E4E4u, kRedBlue | 1u);
    ASSERT_TRUE(DecompressPVRTCOrETC2Image(kTexFormatPVRTC_RGBA4, 4, 4, punch.data(), 4, 4, rgba.data()));
    const Pixel punched[4] = {{255, 0, 0, 255}, {127, 0, 127, 255}, {127, 0, 127, 0}, {0, 0, 255, 255}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(At(rgba, 4, x, y), punched[x]) << x << "," << y;

    // Colour A translucent: alpha 7 of 3 bits (4-bit 14, 238), red 15 of 4 bits (5-bit 31).
    const uint32_t translucent = 0x801F0000u | 0x7000u | 0x0F00u;
    const std::vector<uint8_t> data = UniformPVRTC(4, 0xE4E4E4E4u, translucent);
    ASSERT_TRUE(DecompressPVRTCOrETC2Image(kTexFormatPVRTC_RGBA4, 4, 4, data.data(), 4, 4, rgba.data()));
    EXPECT_EQ(At(rgba, 4, 0, 0), (Pixel{255, 0, 0, 238}));
    // Alpha is blended like colour: (238 · 8 + (255 − 238) · 3) / 8 = 1955 / 8, stored as 244.
    EXPECT_EQ(At(rgba, 4, 1, 0), (Pixel{159, 0, 95, 244}));
    EXPECT_EQ(At(rgba, 4, 3, 0), (Pixel{0, 0, 255, 255}));
}

// At (4, 2) block (0, 0) has weight 8 of 16, so the red sum is 31 · 8 = 248, widened to (248 >> 6)
// + (248 >> 1) = 127. At (0, 0) the neighbours wrap around the grid and block (0, 0) is the far
// corner, with weight 2 · 2 = 4, giving 1 + 62 = 63.
TEST(PVRTCDecode, ColoursInterpolateBetweenBlockCentres)
{
    // 8×8 at 4 bpp: a 2×2 grid, twiddled order (0,0), (1,0), (0,1), (1,1). Only block (0,0) has red in A;
    // every modulation weight is 0, so pixels show colour A.
    std::vector<uint8_t> data = UniformPVRTC(4, 0, 0x80008000u);
    data[4 + 1] = 0xFC; // block 0 colour A: opaque, red 31
    std::vector<uint8_t> rgba(8 * 8 * 4, 0xCD);
    ASSERT_TRUE(DecompressPVRTCOrETC2Image(kTexFormatPVRTC_RGB4, 8, 8, data.data(), 8, 8, rgba.data()));
    EXPECT_EQ(At(rgba, 8, 2, 2)[0], 255); // block (0,0)'s centre
    EXPECT_EQ(At(rgba, 8, 4, 2)[0], 127); // half way to block (1,0)
    EXPECT_EQ(At(rgba, 8, 3, 3)[0], 143); // 9/16 of block (0,0)
    EXPECT_EQ(At(rgba, 8, 0, 0)[0], 63);  // a quarter, through the wrapped neighbours
    EXPECT_EQ(At(rgba, 8, 6, 6)[0], 0);   // block (1,1)'s centre
}

// In direct mode each modulation byte is one row, low bit first, so 0x0F picks colour B for x < 4.
TEST(PVRTCDecode, TwoBitsPerPixelDirectAndInterpolated)
{
    // Direct mode: one bit per pixel; bits set for the left half of each 8-pixel row.
    const std::vector<uint8_t> direct = UniformPVRTC(4, 0x0F0F0F0Fu, kRedBlue);
    ASSERT_EQ(direct.size(), size_t(CalculateImageSize(8, 8, kTexFormatPVRTC_RGB2)));
    std::vector<uint8_t> rgba(8 * 8 * 4 + 64, 0xCD);
    ASSERT_TRUE(DecompressPVRTCOrETC2Image(kTexFormatPVRTC_RGB2, 8, 8, direct.data(), 8, 8, rgba.data()));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(At(rgba, 8, x, y), x < 4 ? (Pixel{0, 0, 255, 255}) : (Pixel{255, 0, 0, 255})) << x << "," << y;
    for (size_t i = 8 * 8 * 4; i < rgba.size(); ++i)
        ASSERT_EQ(rgba[i], 0xCD);

    // Interpolated mode (colour bit 0): stored checkerboard pixels hold value 1 (weight 3), except each
    // block's first, which holds 0; the others average their four neighbours, rounded.
    const std::vector<uint8_t> interpolated = UniformPVRTC(4, 0x55555554u, kRedBlue | 1u);
    std::vector<uint8_t> wide(16 * 8 * 4, 0xCD);
    ASSERT_TRUE(DecompressPVRTCOrETC2Image(kTexFormatPVRTC_RGBA2, 16, 8, interpolated.data(), 16, 8, wide.data()));
    // Beside a block origin the average is (0 + 3 + 3 + 3 + 2) / 4 = 2, elsewhere (12 + 2) / 4 =
    // 3. Entry 1 stays empty because no pixel gets that weight.
    const Pixel byWeight[9] = {{255, 0, 0, 255}, {}, {191, 0, 63, 255}, {159, 0, 95, 255}};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
        {
            int weight = 3;
            if (x % 8 == 0 && y % 4 == 0)
                weight = 0;
            else if ((x + y) % 2 == 1)
            {
                // Next to a block origin (wrapping around the 16×8 grid)?
                const int nx[4] = {(x + 1) % 16, (x + 15) % 16, x, x};
                const int ny[4] = {y, y, (y + 1) % 8, (y + 7) % 8};
                for (int i = 0; i < 4; ++i)
                    if (nx[i] % 8 == 0 && ny[i] % 4 == 0)
                        weight = 2;
            }
            EXPECT_EQ(At(wide, 16, x, y), byWeight[weight]) << x << "," << y;
        }
}

// The 2×2 block minimum makes a 2×3 image use the same 32 bytes in both formats. The blends
// reached here give 0, 95, 159 or 255, so a byte still equal to 0xCD was not written.
TEST(PVRTCDecode, ImagesBelowTheGridMinimumWriteOnlyTheirPixels)
{
    const std::vector<uint8_t> data = UniformPVRTC(4, 0xE4E4E4E4u, kRedBlue);
    for (TextureFormat format : {kTexFormatPVRTC_RGB4, kTexFormatPVRTC_RGB2})
    {
        ASSERT_EQ(size_t(CalculateImageSize(2, 3, format)), data.size());
        std::vector<uint8_t> rgba(2 * 3 * 4 + 64, 0xCD);
        ASSERT_TRUE(DecompressPVRTCOrETC2Image(format, 2, 3, data.data(), 2, 3, rgba.data()));
        for (size_t i = 2 * 3 * 4; i < rgba.size(); ++i)
            ASSERT_EQ(rgba[i], 0xCD) << format;
        for (size_t i = 0; i < 2 * 3 * 4; ++i)
            ASSERT_NE(rgba[i], 0xCD) << format << " byte " << i;
    }
}

// ---- DXT ----

TEST(DXTDecode, ColourBlocksInBothModes)
{
    std::vector<uint8_t> rgba(64);
    // c0 red > c1 blue: four colours.
    const std::vector<uint8_t> four = DXT1Block(0xF800, 0x001F, 0xE4E4E4E4u);
    DecodeDXTBlock(kTexFormatDXT1, four.data(), rgba.data());
    const Pixel fourColours[4] = {{255, 0, 0, 255}, {0, 0, 255, 255}, {170, 0, 85, 255}, {85, 0, 170, 255}};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(At(rgba, 4, i % 4, i / 4), fourColours[i % 4]) << i;
    // c0 ≤ c1: three colours and transparent black.
    const std::vector<uint8_t> three = DXT1Block(0x001F, 0xF800, 0xE4E4E4E4u);
    // Swapping the endpoints while keeping the indices is what changes the mode.
    DecodeDXTBlock(kTexFormatDXT1, three.data(), rgba.data());
    const Pixel threeColours[4] = {{0, 0, 255, 255}, {255, 0, 0, 255}, {127, 0, 127, 255}, {0, 0, 0, 0}};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(At(rgba, 4, i % 4, i / 4), threeColours[i % 4]) << i;
}

// The colour half has c0 below c1, which in DXT1 would make the fourth entry transparent; these
// formats must still produce thirds.
TEST(DXTDecode, ExplicitAndInterpolatedAlpha)
{
    std::vector<uint8_t> rgba(64);
    // DXT3: pixel i has alpha nibble i; the colour block always uses four colours.
    std::vector<uint8_t> dxt3;
    for (int k = 0; k < 8; ++k)
        dxt3.push_back(uint8_t((2 * k) | ((2 * k + 1) << 4)));
    const std::vector<uint8_t> colour = DXT1Block(0x001F, 0xF800, 0xE4E4E4E4u);
    dxt3.insert(dxt3.end(), colour.begin(), colour.end());
    DecodeDXTBlock(kTexFormatDXT3, dxt3.data(), rgba.data());
    const Pixel colours[4] = {{0, 0, 255, 0}, {255, 0, 0, 0}, {85, 0, 170, 0}, {170, 0, 85, 0}};
    for (int i = 0; i < 16; ++i)
    {
        Pixel expected = colours[i % 4];
        expected[3] = uint8_t(i * 17);
        EXPECT_EQ(At(rgba, 4, i % 4, i / 4), expected) << i;
    }

    // DXT5: pixel i has index i mod 8.
    const struct
    {
        // With a0 above a1 the ramp has steps of a seventh, such as (6 · 200 + 100) / 7 = 185.
        // Otherwise it has steps of a fifth, such as (4 · 50 + 150) / 5 = 70, followed by fixed 0
        // and 255.
        uint8_t a0, a1;
        int alphas[8];
    } cases[] = {{200, 100, {200, 100, 185, 171, 157, 142, 128, 114}}, {50, 150, {50, 150, 70, 90, 110, 130, 0, 255}}};
    for (const auto& c : cases)
    {
        std::vector<uint8_t> dxt5 = DXT5AlphaBlock(c.a0, c.a1);
        dxt5.insert(dxt5.end(), colour.begin(), colour.end());
        DecodeDXTBlock(kTexFormatDXT5, dxt5.data(), rgba.data());
        for (int i = 0; i < 16; ++i)
        {
            Pixel expected = colours[i % 4];
            expected[3] = uint8_t(c.alphas[i % 8]);
            EXPECT_EQ(At(rgba, 4, i % 4, i / 4), expected) << int(c.a0) << ": " << i;
        }
    }
}

// Equal endpoints select the three-colour mode, but index 0 still gives the opaque first colour.
// Pixel (4, 0) belongs to block 1 and (0, 4) to block 2, so a wrong block stride fails as well as
// a wrong clip.
TEST(DXTDecode, ImagesOfOddSides)
{
    // 6×6 DXT1: 2×2 blocks, block b a solid colour; 36 pixels written.
    const uint16_t solid[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    std::vector<uint8_t> data;
    for (uint16_t c : solid)
    {
        const std::vector<uint8_t> block = DXT1Block(c, c, 0);
        data.insert(data.end(), block.begin(), block.end());
    }
    std::vector<uint8_t> rgba(6 * 6 * 4 + 64, 0xCD);
    ASSERT_TRUE(DecompressDXTImage(kTexFormatDXT1, 6, 6, data.data(), 6, 6, rgba.data()));
    const Pixel colours[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(At(rgba, 6, x, y), colours[(x / 4) + 2 * (y / 4)]) << x << "," << y;
    for (size_t i = 6 * 6 * 4; i < rgba.size(); ++i)
        ASSERT_EQ(rgba[i], 0xCD);
    EXPECT_TRUE(DecompressTextureImage(kTexFormatDXT1, 6, 6, data.data(), 6, 6, rgba.data()));
    EXPECT_TRUE(CanDecompressTextureFormat(kTexFormatDXT5));
    EXPECT_TRUE(CanDecompressTextureFormat(kTexFormatPVRTC_RGB2));
    EXPECT_FALSE(CanDecompressTextureFormat(kTexFormatETC1_RGB));
}
} // namespace
