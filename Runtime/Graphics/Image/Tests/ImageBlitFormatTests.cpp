/*
 * Pins down how masks and texture format codes become blit descriptions. The first test fixes
 * GetMaskBitRange on its own; the layout test then uses it as the yardstick for the per-channel
 * bit counts and top bits that DescribePixelFormat stores, next to a table of expected flags and
 * masks. The last two cover codes without a description and formats built straight from masks with
 * MakeColourBlitFormat.
 */
#include <gtest/gtest.h>

#include "Runtime/Graphics/Image/Image.h"

namespace
{
TEST(ImageBlitFormat, MaskBitRange)
{
    struct Case
    {
        uint32_t mask;
        uint8_t count, top;
    };
    // The count runs from the lowest to the highest set bit, gaps included: 0x0F0F has eight bits
    // set but spans bits 0 to 11, which gives 12. An empty mask gives count 0 and top bit 255.
    const Case cases[] = {{0, 0, 255},       {1, 1, 0},          {0xFF, 8, 7},         {0xF800, 5, 15},
                          {0x07E0, 6, 10},   {0x80000000, 1, 31}, {0xFF000000, 8, 31}, {0x0F0F, 12, 11},
                          {0xFFFFFFFF, 32, 31}};
    for (const Case& c : cases)
    {
        const MaskBitRange r = GetMaskBitRange(c.mask);
        EXPECT_EQ(r.bitCount, c.count) << std::hex << c.mask;
        EXPECT_EQ(r.topBit, c.top) << std::hex << c.mask;
    }
}

TEST(ImageBlitFormat, TextureFormatsDescribeTheirLayouts)
{
    struct Case
    {
        uint32_t textureFormat;
        uint32_t flags, red, green, blue, alpha;
    };
    const uint32_t integer = kBlitIntegerChannels | kBlitColourLayout;
    // The low part of flags is the pixel size in bits. Integer masks select bits of the pixel
    // word, while masks of float and half formats have one bit per element: code 6 has alpha mask
    // 1 and red mask 2, so alpha is element 0 and red element 1.
    const Case cases[] = {
        {1, 0x88000008, 0, 0, 0, 0xFF},
        {2, 16 | integer, 0x0F00, 0x00F0, 0x000F, 0xF000},
        {3, 24 | integer, 0xFF, 0xFF00, 0xFF0000, 0},
        {4, 32 | integer, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
        {5, 32 | integer, 0xFF00, 0xFF0000, 0xFF000000, 0xFF},
        {6, 128 | kBlitFloatChannels | kBlitColourLayout, 2, 4, 8, 1},
        {7, 16 | integer, 0xF800, 0x07E0, 0x001F, 0},
        {8, 24 | integer, 0xFF0000, 0xFF00, 0xFF, 0},
        {13, 16 | integer, 0xF000, 0x0F00, 0x00F0, 0x000F},
        {14, 32 | integer, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
        {17, 64 | kBlitHalfChannels | kBlitColourLayout, 1, 2, 4, 8},
    };
    for (const Case& c : cases)
    {
        const BlitFormat f = DescribePixelFormat(c.textureFormat);
        EXPECT_EQ(f.flags, c.flags) << c.textureFormat;
        EXPECT_EQ(f.redMask, c.red) << c.textureFormat;
        EXPECT_EQ(f.greenMask, c.green) << c.textureFormat;
        EXPECT_EQ(f.blueMask, c.blue) << c.textureFormat;
        EXPECT_EQ(f.alphaMask, c.alpha) << c.textureFormat;
        // This order has to match the channel index of bitCount and topBit.
        const uint32_t masks[4] = {c.blue, c.green, c.red, c.alpha};
        for (int channel = 0; channel < 4; ++channel)
        {
            EXPECT_EQ(f.bitCount[channel], GetMaskBitRange(masks[channel]).bitCount) << c.textureFormat;
            EXPECT_EQ(f.topBit[channel], GetMaskBitRange(masks[channel]).topBit) << c.textureFormat;
        }
    }
    // Element positions: ARGBFloat alpha first, RGBAHalf alpha last.
    EXPECT_EQ(DescribePixelFormat(6).topBit[kBlitAlpha], 0);
    EXPECT_EQ(DescribePixelFormat(6).topBit[kBlitBlue], 3);
    EXPECT_EQ(DescribePixelFormat(17).topBit[kBlitAlpha], 3);
    EXPECT_EQ(DescribePixelFormat(6).BytesPerPixel(), 16u);
    EXPECT_EQ(DescribePixelFormat(17).BytesPerPixel(), 8u);
}

TEST(ImageBlitFormat, EveryOtherTextureFormatIsAllZero)
{
    for (uint32_t code : {0u, 9u, 10u, 11u, 12u, 15u, 16u, 18u, 30u, 34u, 47u, 59u, 60u, 0xFFFFFFFFu})
    {
        const BlitFormat f = DescribePixelFormat(code);
        EXPECT_EQ(f.flags, 0u) << code;
        EXPECT_EQ(f.redMask | f.greenMask | f.blueMask | f.alphaMask, 0u) << code;
        // Top bits are 0 here, although an empty mask alone gives 255: the whole description is
        // zero instead of being worked out from zero masks.
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_EQ(f.bitCount[channel] | f.topBit[channel], 0) << code;
    }
}

TEST(ImageBlitFormat, MakeColourBlitFormatSetsTheColourLayoutBit)
{
    // The caller passes only the integer flag; the function adds the layout bit. Red mask 0x7C00
    // covers bits 10 to 14, hence count 5 and top bit 14.
    const BlitFormat f = MakeColourBlitFormat(16, 0x7C00, 0x03E0, 0x001F, 0x8000, kBlitIntegerChannels);
    EXPECT_EQ(f.flags, 16u | kBlitIntegerChannels | kBlitColourLayout);
    EXPECT_EQ(f.BytesPerPixel(), 2u);
    EXPECT_EQ(f.bitCount[kBlitRed], 5);
    EXPECT_EQ(f.topBit[kBlitRed], 14);
    EXPECT_EQ(f.bitCount[kBlitAlpha], 1);
    EXPECT_EQ(f.topBit[kBlitAlpha], 15);
}
} // namespace
