// Built alone: "using namespace blittest" brings its Image and Texture, which clash with the engine's
// Image and Texture in the other test files.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

#include "Runtime/Foundation/Math/Half.h"
#include "Runtime/Graphics/Blitter/BlitterFloat.h"
#include "Runtime/Graphics/Blitter/Tests/BlitterTestSupport.h"

using namespace blittest;

namespace
{
// Checks the blitter's half and float conversions bit by bit, then runs whole blits between
// integer, half and float images and compares the stored elements exactly. A blit test fills an
// Image, hands its View and a destination View to BlitBitmaps, and reads the destination back.
// Expected values repeat the single-precision arithmetic: a byte's float is written as the byte
// times k, the float nearest to 1/255, not as a division. The tests share constants and two format
// helpers but no mutable state. Where logging matters, the capture is opened before the blit so
// that it sees the messages.
const float k = std::bit_cast<float>(0x3B808081u);
const char* const kOnlyRGBAFloat = "Bilinear floating-point blitter is only supported for RGBA float formats";
const char* const kDifferentFormats = "Bilinear floating-point blitter is not supported for different pixel formats";

// ARGBFloat elements: alpha 0, red 1, green 2, blue 3. RGBAHalf: red 0, green 1, blue 2, alpha 3.
BlitFormat ArgbFloat()
{
    return Texture(6);
}
BlitFormat RgbaHalf()
{
    return Texture(17);
}

TEST(BlitterFloat, HalfCases)
{
    EXPECT_EQ(blitter::HalfToFloat(0x3C00), 1.0f);
    EXPECT_EQ(blitter::HalfToFloat(0xC000), -2.0f);
    EXPECT_EQ(blitter::HalfToFloat(0x0001), std::ldexp(1.0f, -24));
    // The largest denormal: exponent bits 0 and mantissa 1023, so the value is 1023 steps of 2^-24
    // with no implicit leading one.
    EXPECT_EQ(blitter::HalfToFloat(0x03FF), std::ldexp(1023.0f, -24));
    EXPECT_EQ(blitter::HalfToFloat(0x7BFF), 65504.0f);
    EXPECT_EQ(blitter::HalfToFloat(0x7C00), std::numeric_limits<float>::infinity());
    // The NaN payload moves up by the 13 bits that separate a ten-bit from a 23-bit mantissa:
    // 0x201 << 13 is 0x402000, which joins the exponent 0x7F800000. The bits are compared because
    // a NaN never equals itself.
    EXPECT_EQ(std::bit_cast<uint32_t>(blitter::HalfToFloat(0x7E01)), 0x7FC02000u);
    // Compared as bits because -0.0f == 0.0f would hide a lost sign.
    EXPECT_EQ(std::bit_cast<uint32_t>(blitter::HalfToFloat(0x8000)), 0x80000000u);

    struct Case
    {
        float in;
        uint16_t out;
    };
    // The overflow limit follows from the rounding rule. The largest finite half is 65504 and the
    // next step would be 65536, so their midpoint 65520 is a tie that goes outward to infinity,
    // while 65519 still rounds down to 65504.
    const Case cases[] = {
        {1.0f, 0x3C00},
        {65504.0f, 0x7BFF},
        {65519.0f, 0x7BFF},
        {65520.0f, 0x7C00},
        {1e10f, 0x7C00},
        {-65520.0f, 0xFC00},
        {0.0f, 0x0000},
        {-0.0f, 0x0000},
        {1.0f + std::ldexp(1.0f, -11), 0x3C01},    // a tie rounds away from zero
        {-(1.0f + std::ldexp(1.0f, -11)), 0xBC01},
        {1.0f + std::ldexp(1.0f, -12), 0x3C00},    // below the tie
        {std::ldexp(1.0f, -24), 0x0001},
        {std::ldexp(1.0f, -25), 0x0001},           // the smallest denormal's half rounds up
        {std::ldexp(1.5f, -26), 0x0000},           // below 2^-25
        {-std::ldexp(1.0f, -30), 0x0000},          // +0, not -0
        {std::ldexp(3.0f, -25), 0x0002},           // 1.5 denormal steps: a tie, away from zero
        {std::ldexp(1023.5f, -24), 0x0400},        // carries into the smallest normal
        {std::numeric_limits<float>::infinity(), 0x7C00},
        {-std::numeric_limits<float>::infinity(), 0xFC00},
    };
    for (const Case& c : cases)
        EXPECT_EQ(blitter::FloatToHalf(c.in), c.out) << c.in;

    const uint16_t nan = blitter::FloatToHalf(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(nan & 0x7C00, 0x7C00);
    // The mantissa must stay non-zero: with exponent 31 a zero mantissa means infinity.
    EXPECT_NE(nan & 0x3FF, 0);
    // A NaN whose payload sits below the half's ten bits stays a NaN.
    EXPECT_NE(blitter::FloatToHalf(std::bit_cast<float>(0x7F800001u)) & 0x3FF, 0);
}

// Walks through all 65536 bit patterns, so both signs, denormals and infinities are covered. NaNs
// need their own branch because they are recognised with isnan, and 0x8000 needs one because
// negative zero does not come back.
TEST(BlitterFloat, EveryFiniteHalfRoundTrips)
{
    for (uint32_t h = 0; h < 0x10000; ++h)
    {
        const float f = blitter::HalfToFloat(uint16_t(h));
        const uint32_t exponent = (h >> 10) & 0x1F;
        if (exponent == 0x1F && (h & 0x3FF) != 0)
        {
            ASSERT_TRUE(std::isnan(f)) << h;
            ASSERT_EQ(blitter::FloatToHalf(f), h) << h; // the payload moves up and back down
            continue;
        }
        // HalfToFloat keeps the sign of zero but FloatToHalf drops it, so this pattern returns as
        // 0x0000.
        if (h == 0x8000)
        {
            ASSERT_EQ(blitter::FloatToHalf(f), 0u);
            continue;
        }
        ASSERT_EQ(blitter::FloatToHalf(f), h) << std::hex << h;
    }
}

// Round to nearest, ties away from zero: no other half is closer, and on a tie the larger magnitude wins.
TEST(BlitterFloat, FloatToHalfPicksTheNearestHalf)
{
    std::mt19937 random(3);
    for (int i = 0; i < 200000; ++i)
    {
        // A 24-bit fraction in [0, 1) is exact in a float, and the scale runs from 2^-25 to 2^16.
        // The samples therefore reach from below the smallest denormal to just under 65536, and
        // none is negative.
        const float f = std::ldexp(float(random() % 0x1000000) / float(0x1000000), int(random() % 42) - 25);
        const uint16_t h = blitter::FloatToHalf(f);
        const double value = blitter::HalfToFloat(h);
        // Double precision holds these differences exactly, so the equality test for ties below is
        // reliable.
        const double error = std::fabs(double(f) - value);
        // From here up the result is infinity, whose error is infinite, so comparing it with a
        // finite neighbour would fail.
        if (f >= 65520.0f)
            continue;
        // For non-negative halves, consecutive bit patterns are consecutive values, even across
        // the step from denormal to normal. Checking one pattern on either side is therefore
        // enough to prove that no other half is closer.
        for (int step : {-1, 1})
        {
            const int neighbour = int(h) + step;
            if (neighbour < 0 || neighbour >= 0x7C00 || (h == 0 && step < 0))
                continue;
            const double other = std::fabs(double(f) - blitter::HalfToFloat(uint16_t(neighbour)));
            // Example of a tie: 2^-25 gives h = 1 with an error of 2^-25, and neighbour 0 has the
            // same error, so the assertion holds only because h has the larger value.
            ASSERT_TRUE(error < other || (error == other && value > blitter::HalfToFloat(uint16_t(neighbour))))
                << f << " -> " << std::hex << h;
        }
    }
}

// Two conversions with different rounding exist side by side and must not be swapped. Halves just
// below 2 are 2^-10 apart, and 1.9999 is much nearer to 2.0 than to 1.99902, so rounding gives
// 0x4000 while the table-based routine cuts down to 0x3FFF.
TEST(BlitterFloat, BlitterHalvesRoundWhereTheVertexHalvesTruncate)
{
    const float justBelowTwo = 1.9999f;
    EXPECT_EQ(blitter::FloatToHalf(justBelowTwo), 0x4000);
    EXPECT_EQ(FloatToHalf(GetFloatToHalfTables(), justBelowTwo), 0x3FFF);
}

TEST(BlitterFloat, IntegerToFloatUsesOneTwoHundredFiftyFifthInSinglePrecision)
{
    Image src(2, 1, Texture(3)); // RGB24: red at bits 0-7
    const uint8_t bytes[6] = {0, 128, 255, 17, 34, 51};
    // The image has no row padding, so six bytes fill both three-byte pixels: (0, 128, 255) and
    // (17, 34, 51).
    std::memcpy(src.Pixel(0, 0), bytes, 6);
    Image dst(2, 1, ArgbFloat());
    BlitBitmaps(dst.View(), src.View(), kBlitCopy);
    // The exact product lies slightly above 1 and rounds to 1.0f, so a full byte arrives as
    // exactly one.
    EXPECT_EQ(255.0f * k, 1.0f);
    EXPECT_EQ(dst.GetFloat(0, 0, 0), 1.0f); // alpha filled
    EXPECT_EQ(dst.GetFloat(0, 0, 1), 0.0f);
    EXPECT_EQ(dst.GetFloat(0, 0, 2), 128.0f * k);
    EXPECT_EQ(dst.GetFloat(0, 0, 3), 1.0f);
    EXPECT_EQ(dst.GetFloat(1, 0, 1), 17.0f * k);
    EXPECT_EQ(dst.GetFloat(1, 0, 2), 34.0f * k);
    EXPECT_EQ(dst.GetFloat(1, 0, 3), 51.0f * k);

    // ARGB4444 is not read byte by byte: it goes through the reference format, so a colour of 0xF arrives
    // as 240 (its alpha widens to 255 there).
    Image nibbles(1, 1, Texture(2));
    // Alpha and blue are 0xF, red and green are 0. Blue moves up four bits to 0xF0, which is 240
    // and not 255, so full blue does not reach 1.0.
    nibbles.Set(0, 0, 0xF00F);
    Image out(1, 1, ArgbFloat());
    BlitBitmaps(out.View(), nibbles.View(), kBlitCopy);
    EXPECT_EQ(out.GetFloat(0, 0, 3), 240.0f * k);
    EXPECT_EQ(out.GetFloat(0, 0, 0), 1.0f);
    EXPECT_EQ(out.GetFloat(0, 0, 1), 0.0f);

    // Into half elements.
    Image half(1, 1, RgbaHalf());
    // The destination is one pixel wide, so only the first source pixel (0, 128, 255) is
    // converted.
    BlitBitmaps(half.View(), src.View(), kBlitCopy);
    EXPECT_EQ(half.GetHalf(0, 0, 0), 0u);
    EXPECT_EQ(half.GetHalf(0, 0, 1), blitter::FloatToHalf(128.0f * k));
    EXPECT_EQ(half.GetHalf(0, 0, 2), 0x3C00u);
    EXPECT_EQ(half.GetHalf(0, 0, 3), 0x3C00u);
}

TEST(BlitterFloat, FloatToByteClampsAndRounds)
{
    struct Case
    {
        float in;
        uint8_t out;
    };
    // The values around 0.002 pin the rounding: 0.0019 · 255 + 0.5 is 0.98 and truncates to 0,
    // while 0.002 · 255 + 0.5 is 1.01 and gives 1. NaN must end as 0.
    const Case cases[] = {{1.5f, 255}, {-0.2f, 0}, {0.5f, 128}, {1.0f, 255}, {0.0f, 0},
                          {0.0019f, 0}, {0.002f, 1}, {std::numeric_limits<float>::quiet_NaN(), 0},
                          {std::numeric_limits<float>::infinity(), 255}, {-std::numeric_limits<float>::infinity(), 0}};
    for (const Case& c : cases)
    {
        Image src(1, 1, ArgbFloat());
        for (int e = 0; e < 4; ++e)
            src.SetFloat(0, 0, e, c.in);
        Image dst(1, 1, kBlitReferenceFormat);
        BlitBitmaps(dst.View(), src.View(), kBlitCopy);
        // All four elements hold the same value, so the pixel is one byte repeated and the check
        // does not depend on channel order.
        EXPECT_EQ(dst.Get(0, 0), 0x01010101u * c.out) << c.in;

        Image half(1, 1, RgbaHalf());
        for (int e = 0; e < 4; ++e)
            half.SetHalf(0, 0, e, blitter::FloatToHalf(c.in));
        Image fromHalf(1, 1, Texture(4));
        BlitBitmaps(fromHalf.View(), half.View(), kBlitCopy);
        // The expected byte starts from the value after its trip through a half, since that
        // rounding comes first. NaN is tested before the comparisons because they would all be
        // false for it and leave an undefined conversion to int.
        const uint8_t expected = std::isnan(c.in) ? 0 : uint8_t(c.in < 0 ? 0 : c.in > 1 ? 255 : int(blitter::HalfToFloat(blitter::FloatToHalf(c.in)) * 255.0f + 0.5f));
        EXPECT_EQ(fromHalf.Get(0, 0), 0x01010101u * expected) << c.in;
    }
}

TEST(BlitterFloat, FloatIntoOtherIntegerLayoutsGoesThroughTheReferenceFormatAndWritesOnlyTheOverlap)
{
    Image src(2, 1, ArgbFloat());
    const float pixel[4] = {1.0f, 1.0f, 0.5f, 0.0f}; // a, r, g, b
    for (uint32_t x = 0; x < 2; ++x)
        for (int e = 0; e < 4; ++e)
            src.SetFloat(x, 0, e, pixel[e]);
    Image dst(3, 2, Texture(7)); // RGB565, larger than the source
    dst.Fill(0xAB);
    BlitBitmaps(dst.View(), src.View(), kBlitCopy);
    // Red 255 keeps its top five bits, 0xF800. Green 0.5 becomes 128, whose top six bits are 32,
    // giving 32 << 5 = 0x0400. Blue is 0 and alpha has no place to go.
    EXPECT_EQ(dst.Get(0, 0), 0xFC00u);
    EXPECT_EQ(dst.Get(1, 0), 0xFC00u);
    EXPECT_EQ(dst.Get(2, 0), 0xABABu);
    // The second row has no source row, so it must keep its fill.
    EXPECT_EQ(dst.Get(0, 1), 0xABABu);
}

// L8 is read and written through the reference format: grey stays grey.
TEST(BlitterFloat, LuminanceImagesConvertAsGrey)
{
    Image l8(1, 1, Known(kBlitFormatL8));
    l8.Set(0, 0, 0x80);
    Image f(1, 1, ArgbFloat());
    BlitBitmaps(f.View(), l8.View(), kBlitCopy);
    EXPECT_EQ(f.GetFloat(0, 0, 0), 1.0f);
    for (int e = 1; e < 4; ++e)
        EXPECT_EQ(f.GetFloat(0, 0, e), 128.0f * k);

    Image back(1, 1, Known(kBlitFormatL8));
    BlitBitmaps(back.View(), f.View(), kBlitCopy);
    EXPECT_EQ(back.Get(0, 0), 127u); // the luminance table of grey 128
}

TEST(BlitterFloat, FloatLayoutsConvertByLayout)
{
    // In float layouts a mask bit names an element, not a bit range: 1u << 1 means the second
    // element. A luminance layout keeps its grey in the blue mask, so grey is element 0 and alpha
    // element 1.
    BlitFormat lumAlpha = MakeColourBlitFormat(64, 0, 0, 1u << 0, 1u << 1, kBlitFloatChannels);
    lumAlpha.flags = 64u | kBlitLuminanceLayout | kBlitFloatChannels;
    const BlitFormat rgbFloat = MakeColourBlitFormat(96, 1u << 0, 1u << 1, 1u << 2, 0, kBlitFloatChannels);

    Image colour(1, 1, ArgbFloat());
    const float argb[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (int e = 0; e < 4; ++e)
        colour.SetFloat(0, 0, e, argb[e]);

    Image lum(1, 1, lumAlpha);
    BlitBitmaps(lum.View(), colour.View(), kBlitCopy);
    // The brackets matter: float addition is not associative and the comparison is exact. With red
    // 0.5, green 0.75 and blue 1.0 the sum is about 0.70375.
    EXPECT_EQ(lum.GetFloat(0, 0, 0), 0.299f * 0.5f + (0.587f * 0.75f + 0.114f * 1.0f));
    EXPECT_EQ(lum.GetFloat(0, 0, 1), 0.25f);

    Image fromLum(1, 1, ArgbFloat());
    BlitBitmaps(fromLum.View(), lum.View(), kBlitCopy);
    for (int e = 1; e < 4; ++e)
        EXPECT_EQ(fromLum.GetFloat(0, 0, e), lum.GetFloat(0, 0, 0));
    EXPECT_EQ(fromLum.GetFloat(0, 0, 0), 0.25f);

    // A channel the source lacks reads as 1.0; one the destination lacks is not written.
    Image rgb(1, 1, rgbFloat);
    for (int e = 0; e < 3; ++e)
        rgb.SetFloat(0, 0, e, 0.1f * float(e + 1));
    Image withAlpha(1, 1, RgbaHalf());
    BlitBitmaps(withAlpha.View(), rgb.View(), kBlitCopy);
    EXPECT_EQ(withAlpha.GetHalf(0, 0, 0), blitter::FloatToHalf(0.1f));
    EXPECT_EQ(withAlpha.GetHalf(0, 0, 2), blitter::FloatToHalf(0.1f * 3.0f));
    EXPECT_EQ(withAlpha.GetHalf(0, 0, 3), 0x3C00u);

    Image halfBack(1, 1, rgbFloat);
    halfBack.Fill(0);
    BlitBitmaps(halfBack.View(), withAlpha.View(), kBlitCopy);
    // 0.1 has no exact half, so the value that returns is the rounded one and not 0.1f.
    EXPECT_EQ(halfBack.GetFloat(0, 0, 0), blitter::HalfToFloat(blitter::FloatToHalf(0.1f)));
}

TEST(BlitterFloat, FloatBilinearScalesRgbaFloat)
{
    Image src(2, 1, ArgbFloat());
    for (int e = 0; e < 4; ++e)
    {
        src.SetFloat(0, 0, e, 0.0f);
        // Each element gets its own end value, 1 to 4, so mixed-up elements would show, and values
        // above 1 prove that filtering does not clamp.
        src.SetFloat(1, 0, e, 1.0f + float(e));
    }
    Image dst(3, 2, ArgbFloat());
    BlitBitmaps(dst.View(), src.View(), kBlitScaleNearest); // both modes filter bilinearly here
    for (uint32_t y = 0; y < 2; ++y)
        for (int e = 0; e < 4; ++e)
        {
            EXPECT_EQ(dst.GetFloat(0, y, e), 0.0f);
            // Growing 2 → 3 places the samples at 0, 0.5 and 1.0, so the middle pixel is the plain
            // average. The single source row serves both destination rows.
            EXPECT_EQ(dst.GetFloat(1, y, e), 0.5f * (1.0f + float(e)));
            EXPECT_EQ(dst.GetFloat(2, y, e), 1.0f + float(e));
        }

    // Integer source, float destination: converted at the source's size, then filtered.
    Image bytes(2, 1, kBlitReferenceFormat);
    bytes.Set(0, 0, 0x00000000);
    bytes.Set(1, 0, 0xFFFFFFFF);
    Image scaled(3, 1, ArgbFloat());
    BlitBitmaps(scaled.View(), bytes.View(), kBlitScaleBilinear);
    // Exactly 0.5 shows the order of the steps: no byte times k gives it, as 127 · k is about
    // 0.498 and 128 · k about 0.502.
    EXPECT_EQ(scaled.GetFloat(1, 0, 2), 0.5f);

    // Float source, integer destination: filtered at the destination's size, then converted.
    Image down(3, 1, kBlitReferenceFormat);
    BlitBitmaps(down.View(), scaled.View(), kBlitScaleBilinear);
    EXPECT_EQ(down.Get(0, 0), 0u);
    EXPECT_EQ(down.Get(1, 0), 0x80808080u);
    Image smaller(2, 1, kBlitReferenceFormat);
    BlitBitmaps(smaller.View(), scaled.View(), kBlitScaleBilinear);
    // shrinking 3 → 2: step 98304, start 16384: 0.25 of the way from 0 to 0.5, then 0.75 from 0.5 to 1
    EXPECT_EQ(smaller.Get(0, 0), 0x20202020u);
    // Conversion to bytes follows: 0.125 · 255 + 0.5 is 32.4, giving 0x20, and 0.875 · 255 + 0.5
    // is 223.6, giving 0xDF.
    EXPECT_EQ(smaller.Get(1, 0), 0xDFDFDFDFu);
}

TEST(BlitterFloat, RefusedScalingLogsAndLeavesTheDestinationUnchanged)
{
    BlitFormat halfLum = MakeColourBlitFormat(32, 0, 0, 1u << 0, 1u << 1, kBlitHalfChannels);
    halfLum.flags = 32u | kBlitLuminanceLayout | kBlitHalfChannels;
    const BlitFormat floatRG = MakeColourBlitFormat(64, 1u << 0, 1u << 1, 0, 0, kBlitFloatChannels);
    struct Case
    {
        const char* name;
        BlitFormat dst;
        BlitFormat src;
        const char* message;
    };
    // Two differing layouts that both have half or float channels give the different-formats
    // message. The same layout on both sides, or an integer layout on one side, gives the
    // RGBA-float message.
    const Case cases[] = {
        {"half into larger float", ArgbFloat(), RgbaHalf(), kDifferentFormats},
        {"float into larger half", RgbaHalf(), ArgbFloat(), kDifferentFormats},
        {"half into larger half", RgbaHalf(), RgbaHalf(), kOnlyRGBAFloat},
        {"half into other half", RgbaHalf(), halfLum, kDifferentFormats},
        {"8-bit into larger half", RgbaHalf(), Known(kBlitFormatL8), kOnlyRGBAFloat},
        {"half into larger integer", kBlitReferenceFormat, RgbaHalf(), kOnlyRGBAFloat},
        {"64-bit float into itself", floatRG, floatRG, kOnlyRGBAFloat},
        {"64-bit float into integer", kBlitReferenceFormat, floatRG, kOnlyRGBAFloat},
        {"integer into 64-bit float", floatRG, kBlitReferenceFormat, kOnlyRGBAFloat},
    };
    for (const Case& c : cases)
        for (BlitMode mode : {kBlitScaleNearest, kBlitScaleBilinear})
        {
            Image src(2, 2, c.src);
            src.Fill(0x3C);
            Image dst(3, 3, c.dst);
            dst.Fill(0xAB);
            const std::vector<uint8_t> before = dst.Bytes();
            // Opened anew for each blit, so the check for exactly one line cannot pick up messages
            // from an earlier case.
            ScopedLogCapture log;
            BlitBitmaps(dst.View(), src.View(), mode);
            EXPECT_EQ(Lines(log), std::vector<std::string>{c.message}) << c.name;
            // EXPECT_EQ does not stop the test, so an empty log must be kept away from the index
            // below.
            if (!log.Entries().empty())
            {
                EXPECT_EQ(log.Entries()[0].level, 0) << c.name;
            }
            EXPECT_EQ(dst.Bytes(), before) << c.name;
        }
}

TEST(BlitterFloat, SidesWithoutAChannelTypeDoNothing)
{
    Image src(2, 2, ArgbFloat());
    src.Fill(0);
    Image dst(2, 2, BlitFormat{});
    ScopedLogCapture log;
    BlitBitmaps(dst.View(), src.View(), kBlitCopy);
    Image dst2(2, 2, ArgbFloat());
    dst2.Fill(0xAB);
    BlitFormat noType = Texture(4);
    // The masks and pixel size stay valid; only the channel type is gone, and that alone must make
    // the blit do nothing.
    noType.flags &= ~uint32_t(kBlitIntegerChannels);
    Image src2(2, 2, noType);
    BlitBitmaps(dst2.View(), src2.View(), kBlitScaleBilinear);
    EXPECT_EQ(dst2.Bytes(), std::vector<uint8_t>(64, 0xAB));
    // One capture spans both blits, so neither may log.
    EXPECT_EQ(log.Count(), 0u);
}

// Channels naming elements beyond the pixel are treated as absent instead of reaching the next pixel.
TEST(BlitterFloat, ChannelsOutsideThePixelAreAbsent)
{
    // A 64-bit pixel has room for elements 0 and 1 only, so blue (element 5) and alpha (element 3)
    // both lie outside it.
    const BlitFormat shortPixel = MakeColourBlitFormat(64, 1u << 0, 1u << 1, 1u << 5, 1u << 3, kBlitFloatChannels);
    Image src(2, 1, shortPixel);
    src.SetFloat(0, 0, 0, 0.0f);
    src.SetFloat(0, 0, 1, 0.0f);
    // Element 3 counted from the first pixel is this pixel's element 1. Because it is 0.0, an
    // alpha read from the neighbour would show as 0 and not as 0xFF.
    src.SetFloat(1, 0, 0, 0.0f);
    src.SetFloat(1, 0, 1, 0.0f);
    Image dst(2, 1, kBlitReferenceFormat);
    BlitBitmaps(dst.View(), src.View(), kBlitCopy);
    EXPECT_EQ(dst.Get(0, 0), 0xFF0000FFu); // blue and alpha absent: 1.0
    Image back(2, 1, shortPixel);
    // The same rule when writing: elements 3 and 5 must be skipped. The buffer ends with the last
    // pixel, so a stray write there is one AddressSanitizer can report.
    BlitBitmaps(back.View(), dst.View(), kBlitCopy);

    // Called directly on a 2-byte integer layout, the float conversion reads every element as 4 bytes:
    // none fits, so nothing is read or written.
    Image small(3, 1, Known(kBlitFormatRGB565));
    small.Fill(0x42);
    Image other(3, 1, Known(kBlitFormatARGB1555));
    ConvertFloatBitmap(small.View(), other.View());
    EXPECT_EQ(small.Bytes(), std::vector<uint8_t>(6, 0x42));
}
} // namespace
