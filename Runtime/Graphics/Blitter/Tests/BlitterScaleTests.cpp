// Built alone: "using namespace blittest" brings its Image and Texture, which clash with the engine's
// Image and Texture in the other test files.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <random>

#include "Runtime/Graphics/Blitter/Blitter.h"
#include "Runtime/Graphics/Blitter/Tests/BlitterTestSupport.h"

using namespace blittest;

namespace
{
// Resizes small images and compares the result with pixels worked out by hand or from the position
// formulas. Positions are fixed point with 16 fraction bits. Nearest sampling steps by (source <<
// 16) / destination and starts half a step in; bilinear growth steps by ((source − 1) << 16) /
// (destination − 1) from 0, so both ends are kept; bilinear shrinking uses the nearest step but
// starts half a step minus half a pixel in. Known layouts may take specialised filters, and Twin
// forces the general one as a reference. Tests share helpers but no state.
std::vector<uint32_t> Row(const Image& image, uint32_t width, uint32_t y = 0)
{
    std::vector<uint32_t> row;
    for (uint32_t x = 0; x < width; ++x)
        row.push_back(image.Get(x, y));
    return row;
}

// Builds a one-row image as wide as the list, one value per pixel in order.
Image Row8(std::initializer_list<uint8_t> values, const BlitFormat& format)
{
    Image image(uint32_t(values.size()), 1, format);
    uint32_t x = 0;
    for (uint8_t v : values)
        image.Set(x++, 0, v);
    return image;
}

TEST(BlitterScale, NearestFourToTwoSamplesPixelsOneAndThree)
{
    for (const BlitFormat& f : {Known(kBlitFormatL8), Known(kBlitFormatARGB8888), Known(kBlitFormatRGB888)})
    {
        Image src(4, 4, f);
        // The value 16 · y + x names its own pixel, so a wrong row or column can be read from a
        // failure. The largest is 51, which fits the one-byte layout.
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 4; ++x)
                src.Set(x, y, 16 * y + x);
        Image dst(2, 2, f);
        BlitBitmaps(dst.View(), src.View(), kBlitScaleNearest);
        // Shrinking 4 → 2 gives a step of 131072 and a start of 65536, so the samples fall on
        // positions 1.0 and 3.0 on both axes.
        EXPECT_EQ(Row(dst, 2, 0), (std::vector<uint32_t>{16 + 1, 16 + 3}));
        EXPECT_EQ(Row(dst, 2, 1), (std::vector<uint32_t>{48 + 1, 48 + 3}));
    }
}

TEST(BlitterScale, NearestGrowRepeatsPixels)
{
    Image src = Row8({10, 20, 30}, Known(kBlitFormatL8));
    Image dst(7, 1, Known(kBlitFormatL8));
    // The fifth pixel lies at 14043 + 4 · 28086 = 126387, still below 131072, so it reads column
    // 1; the sixth, at 154473, is the first to read column 2.
    BlitBitmaps(dst.View(), src.View(), kBlitScaleNearest);
    // step = 3·65536/7 = 28086, start 14043: source columns 0,0,1,1,1,2,2
    EXPECT_EQ(Row(dst, 7), (std::vector<uint32_t>{10, 10, 20, 20, 20, 30, 30}));
}

// Bilinear: the general routine (L8, RGB332, unknown layouts) and the specialised ones agree on exact cases.
TEST(BlitterScale, BilinearTwoToThreeKeepsTheEndsAndAveragesTheMiddle)
{
    struct Case
    {
        BlitFormat format;
        uint32_t a, b, middle;
    };
    // The lowest channel has an odd sum in each case, which fixes the rounding: halves are cut
    // off, not rounded up. For example 10 and 21 give 15, and in ARGB4444 blue 4 and 7 give 5.
    const Case cases[] = {
        {Known(kBlitFormatL8), 10, 21, 15},
        {Known(kBlitFormatARGB8888), 0x10203040, 0x30405061, 0x20304050},
        {Known(kBlitFormatRGB888), 0x102030, 0x304051, 0x203040},
        {Known(kBlitFormatARGB4444), 0x1234, 0x3457, 0x2345},
        {Known(kBlitFormatRGB565), (2u << 11) | (4u << 5) | 6u, (4u << 11) | (8u << 5) | 9u, (3u << 11) | (6u << 5) | 7u},
        {Twin(Known(kBlitFormatARGB8888)), 0x10203040, 0x30405061, 0x20304050},
    };
    for (const Case& c : cases)
    {
        Image src(2, 1, c.format);
        src.Set(0, 0, c.a);
        src.Set(1, 0, c.b);
        Image dst(3, 1, c.format);
        BlitBitmaps(dst.View(), src.View(), kBlitScaleBilinear);
        // The samples lie at 0, 0.5 and 1.0. The last one has weight 0 for its right-hand
        // neighbour, so the end pixel must come back unchanged.
        EXPECT_EQ(Row(dst, 3), (std::vector<uint32_t>{c.a, c.middle, c.b})) << std::hex << c.a;
    }
}

TEST(BlitterScale, BilinearFourToTwoAveragesPairs)
{
    for (const BlitFormat& f : {Known(kBlitFormatL8), Known(kBlitFormatARGB8888), Twin(Known(kBlitFormatARGB8888))})
    {
        Image src(4, 1, f);
        // Each pixel repeats one byte, so all channels filter alike and the same numbers serve the
        // one-byte layout after masking.
        const uint32_t values[4] = {0x01010101u * 10, 0x01010101u * 20, 0x01010101u * 100, 0x01010101u * 51};
        for (uint32_t x = 0; x < 4; ++x)
            src.Set(x, 0, values[x] & (f.BytesPerPixel() == 1 ? 0xFF : 0xFFFFFFFF));
        Image dst(2, 1, f);
        BlitBitmaps(dst.View(), src.View(), kBlitScaleBilinear);
        const uint32_t mask = f.BytesPerPixel() == 1 ? 0xFF : 0xFFFFFFFF;
        // The step is 2.0 and the start 0.5, so each result lies midway between two pixels: 10 and
        // 20 give 15, 100 and 51 give 75.5, cut to 75.
        EXPECT_EQ(Row(dst, 2), (std::vector<uint32_t>{(0x01010101u * 15) & mask, (0x01010101u * 75) & mask}));
    }
}

TEST(BlitterScale, BilinearVerticalUsesTheRowBelowAndClampsAtTheBottom)
{
    const BlitFormat f = Known(kBlitFormatL8);
    Image src(1, 2, f);
    src.Set(0, 0, 100);
    src.Set(0, 1, 201);
    Image dst(1, 3, f);
    // Rows are sampled at 0, 0.5 and 1.0. The last sample sits on the bottom row, and the row
    // below it does not exist. The buffer holds just two bytes, so reading on would leave it.
    BlitBitmaps(dst.View(), src.View(), kBlitScaleBilinear);
    EXPECT_EQ(dst.Get(0, 0), 100u);
    EXPECT_EQ(dst.Get(0, 1), 150u);
    EXPECT_EQ(dst.Get(0, 2), 201u);
}

TEST(BlitterScale, AnAxisOfEqualSizesStepsOnePixelAtATime)
{
    const BlitFormat f = Known(kBlitFormatARGB8888);
    Image src(3, 2, f);
    for (uint32_t x = 0; x < 3; ++x)
    {
        src.Set(x, 0, 0x11111111u * (x + 1));
        src.Set(x, 1, 0x11111111u * (x + 4));
    }
    Image dst(3, 3, f);
    BlitBitmaps(dst.View(), src.View(), kBlitScaleBilinear);
    // Across, the step is (2 << 16) / 2, exactly one pixel, so columns must not blend. Down, 2
    // rows become 3 and the middle one is an average: for x = 0, (0x11 + 0x44) / 2 = 0x2A.
    for (uint32_t x = 0; x < 3; ++x)
    {
        EXPECT_EQ(dst.Get(x, 0), src.Get(x, 0));
        EXPECT_EQ(dst.Get(x, 1), 0x01010101u * ((0x11 * (x + 1) + 0x11 * (x + 4)) / 2));
        EXPECT_EQ(dst.Get(x, 2), src.Get(x, 1));
    }
}

// Sizes of one are the edge case of the growth formula: the step's numerator is 0, and for a
// one-pixel destination axis its divisor would be 0 too. The neighbour to the right or below must
// also clamp to the only pixel there is.
TEST(BlitterScale, OnePixelSourcesFillEveryDestinationPixel)
{
    for (const BlitFormat& f : {Known(kBlitFormatL8), Known(kBlitFormatRGB565), Known(kBlitFormatARGB1555),
                                Known(kBlitFormatARGB4444), Known(kBlitFormatRGB888), Known(kBlitFormatARGB8888),
                                Known(kBlitFormatRGB332)})
        for (BlitMode mode : {kBlitScaleNearest, kBlitScaleBilinear})
            for (auto [w, h] : {std::pair<uint32_t, uint32_t>{1, 5}, {5, 1}, {4, 3}})
            {
                Image src(1, 1, f);
                // Set stores as many bytes as the pixel has, so the check compares with src.Get
                // and not with this constant.
                src.Set(0, 0, 0xA5A5A5A5u);
                Image dst(w, h, f);
                BlitBitmaps(dst.View(), src.View(), mode);
                for (uint32_t y = 0; y < h; ++y)
                    for (uint32_t x = 0; x < w; ++x)
                        ASSERT_EQ(dst.Get(x, y), src.Get(0, 0)) << f.flags << " mode " << mode << " " << x << "," << y;
            }
}

TEST(BlitterScale, ConvertingBilinearBlitSamplesTheNearestPixel)
{
    Image src = Row8({0, 200, 0, 200}, Known(kBlitFormatL8));
    Image dst(2, 1, Known(kBlitFormatARGB8888));
    BlitBitmaps(dst.View(), src.View(), kBlitScaleBilinear);
    // When the layouts differ, the scaling mode does not filter: columns 1 and 3 are taken, both
    // 200 (0xC8). Averaging pairs would give 100 (0x64).
    EXPECT_EQ(Row(dst, 2), (std::vector<uint32_t>{0xFFC8C8C8, 0xFFC8C8C8}));
}

TEST(BlitterScale, Argb1555KeepsTheTopLeftAlphaBit)
{
    const BlitFormat f = Known(kBlitFormatARGB1555);
    for (uint32_t topLeftAlpha : {0u, 0x8000u})
    {
        Image src(2, 2, f);
        src.Set(0, 0, topLeftAlpha | 0x1F);
        // The other three samples carry the opposite alpha bit, so a majority or a blend would
        // give a different result from copying the top-left bit.
        src.Set(1, 0, (topLeftAlpha ^ 0x8000) | 0x3E0);
        src.Set(0, 1, (topLeftAlpha ^ 0x8000) | 0x7C00);
        src.Set(1, 1, (topLeftAlpha ^ 0x8000));
        Image dst(3, 3, f);
        BlitBitmaps(dst.View(), src.View(), kBlitScaleBilinear);
        // (1,1) sits between all four samples, with (0,0) as its top-left sample.
        EXPECT_EQ(dst.Get(1, 1) & 0x8000, topLeftAlpha);
        // Blue, green and red are each full in just one of the four samples, so each channel is 31
        // / 4 = 7.75, cut to 7.
        EXPECT_EQ(dst.Get(1, 1) & 0x7FFF, (7u << 10) | (7u << 5) | 7u);
    }
}

// The specialised filters trade precision for speed: against the general routine (16-bit weights, every
// channel at 8 bits) each channel may differ by what their weight and truncation steps lose.
TEST(BlitterScale, SpecialisedBilinearFiltersStayWithinTheirTruncationOfTheGeneralFilter)
{
    struct Case
    {
        KnownBlitFormat format;
        int tolerance; // in units of the channel's own lowest bit
    };
    const Case cases[] = {{kBlitFormatRGB565, 3}, {kBlitFormatARGB1555, 3}, {kBlitFormatARGB4444, 2},
                          {kBlitFormatRGB888, 3}, {kBlitFormatARGB8888, 3}};
    std::mt19937 random(11);
    for (const Case& c : cases)
    {
        const BlitFormat f = Known(c.format);
        // The sizes cover growth on both axes, shrinking on both, and an equal width with growing
        // height.
        for (auto [sw, sh, dw, dh] : {std::array<uint32_t, 4>{5, 4, 13, 9}, {13, 11, 4, 5}, {7, 7, 7, 15}})
        {
            Image src(sw, sh, f), twinSrc(sw, sh, Twin(f));
            // Smooth content: neighbours differ by at most a quarter of each channel's range.
            for (uint32_t y = 0; y < sh; ++y)
                for (uint32_t x = 0; x < sw; ++x)
                {
                    uint32_t p = 0;
                    for (uint32_t mask : {f.redMask, f.greenMask, f.blueMask, f.alphaMask})
                    {
                        // A layout without this channel has no lowest bit: countr_zero(0) is 32,
                        // and shifting a 32-bit value by that is undefined.
                        if (mask == 0)
                            continue;
                        const int low = std::countr_zero(mask);
                        const uint32_t max = mask >> low;
                        // A diagonal ramp plus noise. For a five-bit channel in the 5x4 image at x
                        // + y = 4, the ramp is 31 · 4 / 9 = 13 and the noise 0 to 7. The modulo
                        // keeps the value inside its mask, so it cannot spill into the next
                        // channel.
                        const uint32_t v = (max * (x + y) / (sw + sh) + random() % (max / 4 + 1)) % (max + 1);
                        p |= v << low;
                    }
                    src.Set(x, y, p);
                    twinSrc.Set(x, y, p);
                }
            Image dst(dw, dh, f), twinDst(dw, dh, Twin(f));
            BlitBitmaps(dst.View(), src.View(), kBlitScaleBilinear);
            BlitBitmaps(twinDst.View(), twinSrc.View(), kBlitScaleBilinear);
            // Alpha is left out of this comparison; the channels are shifted down first so that
            // the difference is counted in their own lowest bits.
            for (uint32_t y = 0; y < dh; ++y)
                for (uint32_t x = 0; x < dw; ++x)
                    for (uint32_t mask : {f.redMask, f.greenMask, f.blueMask})
                    {
                        const int low = std::countr_zero(mask);
                        const int a = int((dst.Get(x, y) & mask) >> low);
                        const int b = int((twinDst.Get(x, y) & mask) >> low);
                        ASSERT_LE(std::abs(a - b), c.tolerance)
                            << c.format << " " << sw << "x" << sh << "->" << dw << "x" << dh << " at " << x << "," << y
                            << " mask " << std::hex << mask;
                    }
        }
    }
}

// Positions are 64-bit: axes of 32768 pixels and more resample as the formulas say.
TEST(BlitterScale, AxesOfMoreThan32767PixelsDoNotOverflow)
{
    // 40000 << 16 is 2621440000, more than a signed 32-bit integer can hold. The pattern x % 251
    // fits a byte and does not repeat at powers of two, so a wrapped position would be likely to
    // show.
    const uint32_t wide = 40000;
    const BlitFormat f = Known(kBlitFormatL8);
    Image src(wide, 1, f);
    for (uint32_t x = 0; x < wide; ++x)
        src.Set(x, 0, x % 251);
    Image nearest(3, 1, f);
    BlitBitmaps(nearest.View(), src.View(), kBlitScaleNearest);
    const uint64_t step = (uint64_t(wide) << 16) / 3;
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(nearest.Get(i, 0), ((step >> 1) + i * step) / 65536 % 251);

    // Growing past 32767 pixels: the source axis shifted by 16 no longer fits in 31 bits.
    const uint32_t narrower = 35000;
    Image src2(narrower, 1, f);
    for (uint32_t x = 0; x < narrower; ++x)
        src2.Set(x, 0, x % 251);
    Image grown(wide, 1, f);
    BlitBitmaps(grown.View(), src2.View(), kBlitScaleBilinear);
    const uint64_t growStep = ((uint64_t(narrower) << 16) - 0x10000) / (wide - 1);
    for (uint32_t i : {0u, 1u, 20000u, wide - 1})
    {
        const uint64_t x = i * growStep;
        const uint64_t x0 = x >> 16;
        const uint64_t x1 = std::min<uint64_t>(x0 + 1, narrower - 1);
        const uint64_t fx = x & 0xFFFF;
        // The two weights add up to 0x10000, and the shift cuts the fraction off.
        EXPECT_EQ(grown.Get(i, 0), ((x0 % 251) * (0x10000 - fx) + (x1 % 251) * fx) >> 16) << i;
    }
    // The step is rounded down to 57343, so the error adds up along the row: the last sample lies
    // at about 34998.51 instead of 34999. It blends 109 and 110 and is cut to 109.
    EXPECT_EQ(grown.Get(wide - 1, 0), (narrower - 2) % 251u); // just before the last column

    Image tall(1, wide, f);
    for (uint32_t y = 0; y < wide; ++y)
        tall.Set(0, y, y % 251);
    Image shrunk(1, 2, f);
    BlitBitmaps(shrunk.View(), tall.View(), kBlitScaleBilinear);
    // step 20000·65536, start 10000·65536 − 0x8000: halfway between rows 9999 and 10000, 29999 and 30000
    EXPECT_EQ(shrunk.Get(0, 0), (9999u % 251 + 10000u % 251) / 2);
    // The pairs are 210 and 211, then 130 and 131, giving 210 and 130. Neither pair crosses the
    // point where the pattern wraps to 0.
    EXPECT_EQ(shrunk.Get(0, 1), (29999u % 251 + 30000u % 251) / 2);
}

TEST(BlitterScale, BottomUpSourcesScale)
{
    const BlitFormat f = Known(kBlitFormatARGB8888);
    // The view starts at the last row in memory and has a negative pitch, so row 0 is the top row
    // here although it is stored last. The destination is top-down, so a scaler that ignores the
    // sign would swap the rows or leave the buffer.
    Image src(2, 2, f, 0, true);
    src.Set(0, 0, 1);
    src.Set(1, 0, 2);
    src.Set(0, 1, 3);
    src.Set(1, 1, 4);
    Image dst(4, 4, f);
    BlitBitmaps(dst.View(), src.View(), kBlitScaleNearest);
    EXPECT_EQ(Row(dst, 4, 0), (std::vector<uint32_t>{1, 1, 2, 2}));
    EXPECT_EQ(Row(dst, 4, 3), (std::vector<uint32_t>{3, 3, 4, 4}));
    Image bilinear(3, 3, f);
    BlitBitmaps(bilinear.View(), src.View(), kBlitScaleBilinear);
    // The last destination row lies exactly on source row 1. Its middle pixel is (3 + 4) / 2 =
    // 3.5, cut to 3.
    EXPECT_EQ(Row(bilinear, 3, 2), (std::vector<uint32_t>{3, 3, 4}));
}

TEST(BlitterScale, GeneralBilinearLuminanceAndAlphaLayouts)
{
    // An 8-bit alpha-only layout (luminance mask 0) filters its alpha; a 16-bit luminance + alpha layout both.
    BlitFormat la = MakeColourBlitFormat(16, 0, 0, 0x00FF, 0xFF00, kBlitIntegerChannels);
    la.flags = 16u | kBlitLuminanceLayout | kBlitIntegerChannels;
    for (const BlitFormat& f : {Texture(1), la})
    {
        Image src(2, 1, f);
        // The low byte is the 8-bit layout's whole pixel, or the luminance of the 16-bit one,
        // whose high byte is alpha. The low bytes 0x40 and 0x81 average to 0x60, the high bytes
        // 0x10 and 0x30 to 0x20.
        src.Set(0, 0, 0x1040);
        src.Set(1, 0, 0x3081);
        Image dst(3, 1, f);
        BlitBitmaps(dst.View(), src.View(), kBlitScaleBilinear);
        const uint32_t middle = f.BytesPerPixel() == 1 ? 0x60 : 0x2060;
        EXPECT_EQ(dst.Get(1, 0), middle);
    }
}
} // namespace
