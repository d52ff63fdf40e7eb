// Built alone: "using namespace blittest" brings its Image and Texture, which clash with the engine's
// Image and Texture in the other test files.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "Runtime/Graphics/Blitter/Blitter.h"
#include "Runtime/Graphics/Blitter/Tests/BlitterTestSupport.h"

using namespace blittest;

namespace
{
// Checks pixel conversion between blit formats by comparing what BlitBitmaps writes with
// GeneralColourRule's answer or with fixed expected values. Most tests fill a source image with
// chosen or seeded pixels, prefill the destination with a marker byte, blit, and read the pixels
// back; a marker that survives shows what was left unwritten. A Twin of a known format has the
// same layout but is not recognised as known, so one conversion can be run down both the
// specialised and the general path. Where the choice of routine matters, the row function pointers
// from Blitter::Setup are compared as well.
const KnownBlitFormat kSpecialised[] = {kBlitFormatRGB332,   kBlitFormatRGB565,   kBlitFormatRGB888,
                                        kBlitFormatARGB1555, kBlitFormatARGB4444, kBlitFormatARGB8888};

// Pixels that set and clear every channel's top and bottom bits, plus a few mixed values.
std::vector<uint32_t> ProbePixels(const BlitFormat& f)
{
    // Four-byte pixels are a case of their own because 1u << 32 is undefined; for two bytes the
    // shift gives 0x10000 - 1 = 0xFFFF.
    const uint32_t all = f.BytesPerPixel() == 4 ? 0xFFFFFFFFu : (1u << (8 * f.BytesPerPixel())) - 1;
    std::vector<uint32_t> pixels = {0, all};
    for (uint32_t mask : {f.redMask, f.greenMask, f.blueMask, f.alphaMask})
    {
        // An absent channel has no top or bottom bit to probe.
        if (mask == 0)
            continue;
        // For RGB565 green, mask 0x07E0, top is 0x0400 and bottom is 0x0020: a mask ANDed with its
        // two's complement leaves the lowest set bit.
        const uint32_t top = 1u << TopBit(mask);
        const uint32_t bottom = mask & (~mask + 1);
        // Each bit appears once alone and once as the only one cleared, which exposes a shift that
        // is off by one or a mask that lets a neighbouring channel through. A one-bit channel
        // yields the same value for top, bottom and mask; the repeats do no harm.
        pixels.insert(pixels.end(), {top, bottom, mask, all & ~top, all & ~bottom, all & ~mask});
    }
    // The fixed seed gives the same values on every run, so a failing pixel can be reproduced.
    std::mt19937 random(7);
    for (int i = 0; i < 16; ++i)
        pixels.push_back(random() & all);
    return pixels;
}

// Converts a single pixel through a 1×1 blit and returns the raw destination value. The
// destination starts at zero, so a blit that writes nothing returns 0, which looks the same as a
// conversion to 0.
uint32_t Blit1(const BlitFormat& dst, const BlitFormat& src, uint32_t pixel)
{
    Image s(1, 1, src);
    Image d(1, 1, dst);
    d.Fill(0);
    s.Set(0, 0, pixel);
    BlitBitmaps(d.View(), s.View(), kBlitCopy);
    return d.Get(0, 0);
}

// The alpha the specialised pairs give where it widens; other pairs follow the general rule.
bool WidenedAlpha(KnownBlitFormat dst, KnownBlitFormat src, uint32_t in, uint32_t& alpha)
{
    // Alpha is given in its destination position. The single bit of ARGB1555 becomes all ones or
    // zero, and a four-bit alpha is repeated: 0xA * 0x11 = 0xAA, where the general rule gives
    // 0xA0. On false, alpha is left unset and must not be read.
    if (src == kBlitFormatARGB1555 && dst == kBlitFormatARGB4444)
        alpha = (in & 0x8000) ? 0xF000 : 0;
    else if (src == kBlitFormatARGB1555 && dst == kBlitFormatARGB8888)
        alpha = (in & 0x8000) ? 0xFF000000 : 0;
    else if (src == kBlitFormatARGB4444 && dst == kBlitFormatARGB8888)
        alpha = ((in >> 12) & 0xF) * 0x11u << 24;
    else
        return false;
    return true;
}

// Runs the 30 ordered pairs of distinct formats down both paths. The general result is checked
// against the rule first, then the specialised result against the same value with only its alpha
// bits replaced where WidenedAlpha applies.
TEST(BlitterConversion, SpecialisedPairsGiveTheGeneralRuleExceptWhereAlphaWidens)
{
    for (KnownBlitFormat src : kSpecialised)
        for (KnownBlitFormat dst : kSpecialised)
        {
            if (src == dst)
                continue;
            const BlitFormat s = Known(src);
            const BlitFormat d = Known(dst);
            const std::vector<uint32_t> pixels = ProbePixels(s);
            const uint32_t n = uint32_t(pixels.size());
            // One row with one column per probe, so a single blit converts them all and column i
            // always belongs to pixels[i].
            Image source(n, 1, s);
            for (uint32_t i = 0; i < n; ++i)
                source.Set(i, 0, pixels[i]);
            // Both destinations have the same layout, but only the first has a format the blitter
            // knows, which is what separates the two paths.
            Image specialised(n, 1, d), general(n, 1, Twin(d));
            BlitBitmaps(specialised.View(), source.View(), kBlitCopy);
            Image twinSource(n, 1, Twin(s));
            BlitBitmaps(twinSource.View(), source.View(), kBlitCopy); // same bytes, unknown layout
            BlitBitmaps(general.View(), twinSource.View(), kBlitCopy);
            for (uint32_t i = 0; i < n; ++i)
            {
                const uint32_t expected = GeneralColourRule(d, s, pixels[i]);
                // This is fatal on purpose: if the general path is wrong, the specialised
                // comparisons below would tell nothing.
                ASSERT_EQ(general.Get(i, 0), expected) << src << "->" << dst << " pixel " << std::hex << pixels[i];
                uint32_t alpha;
                // ARGB1555 0x8000 into ARGB8888: the rule gives 0x80000000, clearing the alpha
                // mask leaves 0, and the widened alpha makes it 0xFF000000.
                if (WidenedAlpha(dst, src, pixels[i], alpha))
                    EXPECT_EQ(specialised.Get(i, 0), (expected & ~d.alphaMask) | alpha)
                        << src << "->" << dst << " pixel " << std::hex << pixels[i];
                else
                    EXPECT_EQ(specialised.Get(i, 0), expected)
                        << src << "->" << dst << " pixel " << std::hex << pixels[i];
            }

            // The nearest-scaled twins: a 2× enlargement repeats each converted pixel.
            Image scaled(2 * n, 1, d), scaledGeneral(2 * n, 1, Twin(d));
            BlitBitmaps(scaled.View(), source.View(), kBlitScaleNearest);
            BlitBitmaps(scaledGeneral.View(), twinSource.View(), kBlitScaleBilinear); // converting: nearest
            for (uint32_t i = 0; i < 2 * n; ++i)
            {
                // Destination columns 0 and 1 come from source column 0, columns 2 and 3 from
                // column 1, hence i / 2. The unscaled results serve as the reference, as they were
                // verified above.
                EXPECT_EQ(scaled.Get(i, 0), specialised.Get(i / 2, 0)) << src << "->" << dst << " at " << i;
                EXPECT_EQ(scaledGeneral.Get(i, 0), general.Get(i / 2, 0)) << src << "->" << dst << " at " << i;
            }
        }
}

// ARGB8888 → RGB565 runs eight pixels at a time where the processor has vector units, the rest one by
// one: every width from 1 to 40 (whole steps, tails, both) gives the general rule's bytes, also from a
// source that starts off any 16-byte boundary.
TEST(BlitterConversion, Argb8888To565InVectorStepsAndTailsGivesTheGeneralRule)
{
    // Both formats are the known ones, not twins, so the pair takes its specialised routine.
    const BlitFormat s = Known(kBlitFormatARGB8888);
    const BlitFormat d = Known(kBlitFormatRGB565);
    std::mt19937 random(11);
    for (uint32_t width = 1; width <= 40; ++width)
    {
        SCOPED_TRACE(width);
        // Two rows: the second starts 4 × (width + 1) bytes in, so off a 16-byte boundary for most widths.
        Image source(width + 1, 2, s);
        // The loop runs to x == width, so the extra column that the narrowed view leaves out also
        // holds random data; reading it by mistake would show up as a wrong pixel.
        for (uint32_t y = 0; y < 2; ++y)
            for (uint32_t x = 0; x <= width; ++x)
                source.Set(x, y, random());
        // Only the width of the view is reduced. Its pitch still spans width + 1 pixels, and that
        // is what shifts the second row: at width 4 it starts at byte 20, at width 3 at byte 16,
        // which is a multiple of 16.
        BlitBitmap view = source.View();
        view.width = width;
        Image destination(width, 2, d);
        destination.Fill(0xA5);
        BlitBitmaps(destination.View(), view, kBlitCopy);
        for (uint32_t y = 0; y < 2; ++y)
            for (uint32_t x = 0; x < width; ++x)
                ASSERT_EQ(destination.Get(x, y), GeneralColourRule(d, s, source.Get(x, y)))
                    << "pixel " << x << " of row " << y << std::hex << " from " << source.Get(x, y);
    }
}

// Three-byte pixels widened to four bytes where no channel moves take a routine of their own that reads
// four pixels as three words; its bytes must be the general rule's for every width (the tail of width mod
// 4 pixels included), with nothing written past a row or read past the source.
TEST(BlitterConversion, UnmovedThreeByteWideningGivesTheGeneralRule)
{
    // name appears only in failure messages; dst comes before src, as in the argument order of
    // BlitBitmaps and Setup.
    struct Pair
    {
        const char* name;
        BlitFormat dst;
        BlitFormat src;
    };
    // The third entry is used by index below, so it has to stay in place. The last two move
    // channels and reach the same expected values through another routine.
    const Pair pairs[] = {
        {"RGB24 into RGBA32", Texture(4), Texture(3)},
        {"BGR24 into BGRA32 (known layouts)", Texture(14), Texture(8)},
        {"RGB888 into ARGB8888, unknown twins", Twin(Known(kBlitFormatARGB8888)), Twin(Known(kBlitFormatRGB888))},
        {"RGB24 into ARGB32 (channels move)", Texture(5), Texture(3)},
        {"RGB24 into BGRA32 (channels move)", Texture(14), Texture(3)},
    };
    // The unknown layouts whose channels stay share the routine; moving channels and scaling do not take it.
    const BlitRowFunction widening = Blitter::Setup(Texture(4), Texture(3), kBlitKindConvert).rowFunction;
    EXPECT_EQ(Blitter::Setup(pairs[2].dst, pairs[2].src, kBlitKindConvert).rowFunction, widening);
    // Same pixel sizes as the reference pair, but ARGB32 puts alpha in the first byte and shifts
    // the colours along, so copying the three bytes unmoved would be wrong.
    EXPECT_NE(Blitter::Setup(Texture(5), Texture(3), kBlitKindConvert).rowFunction, widening);
    EXPECT_NE(Blitter::Setup(Texture(4), Texture(3), kBlitKindConvert | kBlitKindScale).rowFunction, widening);
    std::mt19937 random(11);
    for (const Pair& p : pairs)
    {
        // Widths 1 to 3 are all tail, 4, 8 and 64 have no tail, and the rest mix both: 67 is
        // sixteen steps of four and a tail of three.
        for (uint32_t width : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 13u, 64u, 67u})
        {
            const uint32_t height = 3;
            Image source(width, height, p.src);
            for (uint32_t y = 0; y < height; ++y)
                for (uint32_t x = 0; x < width; ++x)
                    source.Set(x, y, random() & 0xFFFFFFu);
            // Destination rows padded by 4 bytes that must stay untouched.
            Image destination(width, height, p.dst, int32_t(width * 4 + 4));
            // The marker must differ from anything the blit could leave in the padding, and 0xEE
            // in four bytes reads back as 0xEEEEEEEE.
            destination.Fill(0xEE);
            BlitBitmaps(destination.View(), source.View(), kBlitCopy);
            for (uint32_t y = 0; y < height; ++y)
            {
                for (uint32_t x = 0; x < width; ++x)
                    ASSERT_EQ(destination.Get(x, y), GeneralColourRule(p.dst, p.src, source.Get(x, y)))
                        << p.name << " width " << width << " at " << x << "," << y;
                // The padding is exactly one destination pixel wide, so reading column width of a
                // row returns it. It is checked only for rows that have another row after them.
                if (y + 1 < height)
                {
                    EXPECT_EQ(destination.Get(width, y), 0xEEEEEEEEu) << p.name << " width " << width;
                }
            }
        }
    }
    // The bytes themselves, as the texture formats name them.
    Image rgb(5, 1, Texture(3));
    // Five pixels make one step of four (twelve bytes, three words) and a tail of one, so both
    // parts of the routine appear in the expected bytes. Every alpha is 255 because the source has
    // none.
    const uint8_t bytes[15] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    std::memcpy(rgb.Pixel(0, 0), bytes, sizeof(bytes));
    Image rgba(5, 1, Texture(4));
    BlitBitmaps(rgba.View(), rgb.View(), kBlitCopy);
    EXPECT_EQ(rgba.Bytes(), (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255,
                                                  13, 14, 15, 255}));
}

// Fixed numbers that do not depend on GeneralColourRule, so a mistake shared by the blitter and
// that helper would still be noticed here.
TEST(BlitterConversion, GeneralRuleTable)
{
    struct Case
    {
        const char* name;
        BlitFormat dst;
        BlitFormat src;
        uint32_t in;
        uint32_t out;
    };
    const BlitFormat argb8888 = Known(kBlitFormatARGB8888);
    // Channels are aligned at their top bits and the low bits stay zero: five-bit 0x1F becomes
    // 0xF8, six-bit 0x3F becomes 0xFC. A source without alpha gives 0xFF. Luminance truncates each
    // product before adding: red 128 gives 38, and grey 128 gives 38 + 75 + 14 = 127. The same
    // 1555 pixel is listed twice because its alpha differs between the specialised pair and the
    // twin.
    const Case cases[] = {
        {"565 white", argb8888, Known(kBlitFormatRGB565), 0xFFFF, 0xFFF8FCF8},
        {"565 red", argb8888, Known(kBlitFormatRGB565), 0xF800, 0xFFF80000},
        {"565 green", argb8888, Known(kBlitFormatRGB565), 0x07E0, 0xFF00FC00},
        {"565 lowest bits", argb8888, Known(kBlitFormatRGB565), 0x0841, 0xFF080808},
        {"332 white", argb8888, Known(kBlitFormatRGB332), 0xFF, 0xFFE0E0C0},
        {"1555 alpha bit, specialised", argb8888, Known(kBlitFormatARGB1555), 0x8000, 0xFF000000},
        {"1555 alpha bit, general", Twin(argb8888), Known(kBlitFormatARGB1555), 0x8000, 0x80000000},
        {"1555 colour", argb8888, Known(kBlitFormatARGB1555), 0x7FFF, 0x00F8F8F8},
        {"4444 alpha, specialised", argb8888, Known(kBlitFormatARGB4444), 0xA000, 0xAA000000},
        {"RGBA4444 alpha into RGBA32", Texture(4), Texture(13), 0x000F, 0xF0000000},
        {"888 alpha filled", argb8888, Known(kBlitFormatRGB888), 0x123456, 0xFF123456},
        {"888 into RGBA32", Texture(4), Known(kBlitFormatRGB888), 0x123456, 0xFF563412},
        {"8888 white to L8", Known(kBlitFormatL8), argb8888, 0xFFFFFFFF, 254},
        {"8888 red to L8", Known(kBlitFormatL8), argb8888, 0xFF800000, 38},
        {"8888 grey to L8", Known(kBlitFormatL8), argb8888, 0x00808080, 127},
        {"L8 to 8888", argb8888, Known(kBlitFormatL8), 0x80, 0xFF808080},
        {"alpha-only to 8888", argb8888, Texture(1), 0x80, 0x80000000},
        {"8888 to alpha-only", Texture(1), argb8888, 0x7F123456, 0x7F},
        {"8888 to 565 drops alpha", Known(kBlitFormatRGB565), argb8888, 0x00FFFFFF, 0xFFFF},
        {"8888 to ARGB32 bytes", Texture(5), argb8888, 0x11223344, 0x44332211},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Blit1(c.dst, c.src, c.in), c.out) << c.name;
}

// The first byte in memory is the lowest byte of the pixel value: 11 22 33 reads as 0x332211, so
// 0x11 is blue.
TEST(BlitterConversion, ThreeBytePixelsAreLittleEndian)
{
    Image src(1, 1, Known(kBlitFormatRGB888));
    const uint8_t bytes[3] = {0x11, 0x22, 0x33};
    std::memcpy(src.Pixel(0, 0), bytes, 3);
    Image dst(1, 1, Known(kBlitFormatARGB8888));
    BlitBitmaps(dst.View(), src.View(), kBlitCopy);
    EXPECT_EQ(dst.Get(0, 0), 0xFF332211u);

    // Going back drops the filled alpha and must restore the same three bytes in the same order,
    // which covers the writing side too.
    Image back(1, 1, Known(kBlitFormatRGB888));
    BlitBitmaps(back.View(), dst.View(), kBlitCopy);
    EXPECT_EQ(back.Bytes(), std::vector<uint8_t>(bytes, bytes + 3));
}

// The source is wider and the destination is taller, so the 2×2 overlap is limited by the
// destination in one direction and by the source in the other.
TEST(BlitterConversion, CopyModeWritesOnlyTheTopLeftOverlap)
{
    const BlitFormat f = Known(kBlitFormatARGB8888);
    Image src(3, 2, f);
    // Each value names its position, row in bits 8 and up and column in the low bits, so a pixel
    // taken from the wrong place is recognisable.
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x)
            src.Set(x, y, 0x100 * y + x);
    Image dst(2, 3, f);
    dst.Fill(0xEE);
    BlitBitmaps(dst.View(), src.View(), kBlitCopy);
    EXPECT_EQ(dst.Get(0, 0), 0u);
    EXPECT_EQ(dst.Get(1, 0), 1u);
    EXPECT_EQ(dst.Get(0, 1), 0x100u);
    EXPECT_EQ(dst.Get(1, 1), 0x101u);
    EXPECT_EQ(dst.Get(0, 2), 0xEEEEEEEEu);
    EXPECT_EQ(dst.Get(1, 2), 0xEEEEEEEEu);

    // Converting: the same overlap.
    Image converted(4, 1, Known(kBlitFormatRGB565));
    // Three of the four columns overlap. Column 2 holds blue 2, which loses its low three bits in
    // RGB565 and becomes 0; that still differs from the marker, so it proves the write.
    converted.Fill(0xEE);
    BlitBitmaps(converted.View(), src.View(), kBlitCopy);
    EXPECT_EQ(converted.Get(2, 0), 0u);
    EXPECT_EQ(converted.Get(3, 0), 0xEEEEu);
}

// With equal formats and sizes there is nothing to convert or scale, so the scaling modes must
// also give an exact copy, here with three-byte pixels.
TEST(BlitterConversion, EqualFormatsAndSizesCopyRowsWhateverTheMode)
{
    const BlitFormat f = Known(kBlitFormatRGB888);
    Image src(3, 3, f);
    for (uint32_t i = 0; i < 9; ++i)
        src.Set(i % 3, i / 3, 0x010203 * i);
    for (BlitMode mode : {kBlitCopy, kBlitScaleNearest, kBlitScaleBilinear})
    {
        Image dst(3, 3, f);
        BlitBitmaps(dst.View(), src.View(), mode);
        EXPECT_EQ(dst.Bytes(), src.Bytes()) << mode;
    }
}

TEST(BlitterConversion, UnknownLayoutsTakeTheGeneralRule)
{
    // The first layout has a 12-bit red and a four-bit alpha but no green or blue; in the second,
    // green shares bits with both red and blue. Channels wider than eight bits and shared bits are
    // thus both covered.
    const BlitFormat twelveBit = MakeColourBlitFormat(16, 0xFFF0, 0, 0, 0x000F, kBlitIntegerChannels);
    const BlitFormat overlapping = MakeColourBlitFormat(16, 0xFF00, 0x0FF0, 0x00FF, 0, kBlitIntegerChannels);
    const BlitFormat argb8888 = Known(kBlitFormatARGB8888);
    for (const BlitFormat& f : {twelveBit, overlapping})
        for (uint32_t pixel : ProbePixels(f))
        {
            EXPECT_EQ(Blit1(argb8888, f, pixel), GeneralColourRule(argb8888, f, pixel)) << std::hex << pixel;
            // Multiplying by 0x10001 repeats the 16-bit probe in both halves, 0x8001 becoming
            // 0x80018001, so the upper channels of the 32-bit source are exercised too.
            EXPECT_EQ(Blit1(f, argb8888, pixel * 0x10001u), GeneralColourRule(f, argb8888, pixel * 0x10001u))
                << std::hex << pixel;
        }
    // Red 0xABC keeps its top eight bits, 0xAB, and alpha 5 moves to the top of its byte, 0x50;
    // the missing green and blue give zero.
    EXPECT_EQ(Blit1(argb8888, twelveBit, 0xABC5), 0x50AB0000u);
}

TEST(BlitterConversion, ViewsThatHoldNothingOrOverlapTheirRowsAreLeftAlone)
{
    const BlitFormat f = Known(kBlitFormatARGB8888);
    Image src(4, 4, Known(kBlitFormatRGB565));
    src.Fill(0x55);
    struct Case
    {
        const char* name;
        BlitBitmap dst;
        BlitBitmap source;
    };
    Image dst(4, 4, f);
    // The variants below are copies of this view and still point at dst's pixels, so a write
    // through one of them shows up in dst.Bytes().
    const BlitBitmap good = dst.View();
    BlitBitmap zeroFormat = good;
    zeroFormat.format = BlitFormat{};
    BlitBitmap sourceZeroFormat = src.View();
    sourceZeroFormat.format = BlitFormat{};
    BlitBitmap shortPitch = good;
    // A row needs 4 × 4 = 16 bytes; with a pitch of 12, the end of each row would lie over the
    // start of the next.
    shortPitch.pitch = 12;
    BlitBitmap zeroPitch = good;
    zeroPitch.pitch = 0;
    BlitBitmap noData = good;
    noData.data = nullptr;
    BlitBitmap noWidth = good;
    noWidth.width = 0;
    BlitBitmap sourceNoHeight = src.View();
    sourceNoHeight.height = 0;
    const Case cases[] = {
        {"all-zero destination format", zeroFormat, src.View()},
        {"all-zero source format", good, sourceZeroFormat},
        {"pitch shorter than a row", shortPitch, src.View()},
        {"pitch 0", zeroPitch, src.View()},
        {"no data", noData, src.View()},
        {"width 0", noWidth, src.View()},
        {"source height 0", good, sourceNoHeight},
    };
    for (const Case& c : cases)
        for (BlitMode mode : {kBlitCopy, kBlitScaleNearest, kBlitScaleBilinear})
        {
            // Refilled for each blit, so a failure is reported for the case and mode that caused
            // it. The 64 bytes compared are the whole 4×4 image.
            dst.Fill(0xAB);
            BlitBitmaps(c.dst, c.source, mode);
            EXPECT_EQ(dst.Bytes(), std::vector<uint8_t>(64, 0xAB)) << c.name << " mode " << mode;
        }
}

TEST(BlitterConversion, PixelsWiderThanFourBytesDoNothingOnTheIntegerPath)
{
    // The format claims integer channels at eight bytes per pixel. Setup reports that it has no
    // routine by returning a null row function, so code that calls it directly has to check the
    // pointer.
    const BlitFormat wide = MakeColourBlitFormat(64, 0xFF, 0xFF00, 0xFF0000, 0, kBlitIntegerChannels);
    Image src(2, 2, wide);
    src.Fill(0x12);
    Image dst(2, 2, Known(kBlitFormatARGB8888));
    dst.Fill(0xAB);
    BlitBitmaps(dst.View(), src.View(), kBlitCopy);
    EXPECT_EQ(dst.Bytes(), std::vector<uint8_t>(16, 0xAB));
    EXPECT_EQ(Blitter::Setup(dst.View().format, wide, kBlitKindConvert).rowFunction, nullptr);
}

TEST(BlitterConversion, BottomUpViewsConvertRowByRow)
{
    // The source is stored bottom-up and the destination top-down, so the rows must be matched by
    // their position in the image and not by their order in memory.
    Image src(2, 3, Known(kBlitFormatRGB565), 0, true);
    Image dst(2, 3, Known(kBlitFormatARGB8888), 12); // padded rows
    dst.Fill(0x77);
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 2; ++x)
            src.Set(x, y, 0xF800 >> (y * 5 + x));
    BlitBitmaps(dst.View(), src.View(), kBlitCopy);
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 2; ++x)
            EXPECT_EQ(dst.Get(x, y), GeneralColourRule(Known(kBlitFormatARGB8888), Known(kBlitFormatRGB565),
                                                       0xF800u >> (y * 5 + x)));
    // Two four-byte pixels fill bytes 0 to 7 of the 12-byte row, so byte 8 is the first byte of
    // padding.
    EXPECT_EQ(dst.Bytes()[8], 0x77); // padding untouched
}

// Lookup goes by layout: a texture format whose layout matches a known one is found under that
// name, while RGBA32 and alpha-only match none and give kBlitFormatUnknown.
TEST(BlitterConversion, KnownFormatsAreFoundInTableOrder)
{
    EXPECT_EQ(FindKnownBlitFormat(Texture(7)), kBlitFormatRGB565);
    EXPECT_EQ(FindKnownBlitFormat(Texture(8)), kBlitFormatRGB888);
    EXPECT_EQ(FindKnownBlitFormat(Texture(14)), kBlitFormatARGB8888);
    EXPECT_EQ(FindKnownBlitFormat(Texture(4)), kBlitFormatUnknown);
    EXPECT_EQ(FindKnownBlitFormat(Texture(1)), kBlitFormatUnknown);
    EXPECT_TRUE(PixelFormatsEqual(Known(kBlitFormatARGB8888), kBlitReferenceFormat));
    // The derived bytes are not compared.
    BlitFormat odd = Known(kBlitFormatRGB565);
    // The changed top bit no longer agrees with the red mask, yet the format is still found. A
    // match therefore does not prove that the derived bytes are right.
    odd.topBit[kBlitRed] = 3;
    EXPECT_EQ(FindKnownBlitFormat(odd), kBlitFormatRGB565);
    EXPECT_EQ(Known(kBlitFormatL8).flags, 0x88000008u);
}

TEST(BlitterConversion, LuminanceTableTruncatesSinglePrecisionProducts)
{
    const BlitLuminanceEntry* table = GetBlitLuminanceTable();
    // White gives 254, not 255, since each product is truncated separately: 76 + 149 + 29.
    EXPECT_EQ(BlitLuminance(table, 255, 255, 255), 254u);
    for (int i = 0; i < 256; ++i)
    {
        // Columns 0, 1 and 2 hold the blue, green and red shares and column 3 is zero. The
        // products must be computed in float as here; a double product could truncate to a
        // different integer.
        EXPECT_EQ(table[i][0], uint8_t(float(i) * 0.114f));
        EXPECT_EQ(table[i][1], uint8_t(float(i) * 0.587f));
        EXPECT_EQ(table[i][2], uint8_t(float(i) * 0.299f));
        EXPECT_EQ(table[i][3], 0);
    }
    EXPECT_EQ(table[255][2], 76);
    EXPECT_EQ(table[255][1], 149);
    EXPECT_EQ(table[255][0], 29);
}

// Malformed derived bytes (top bits past the pixel) give a defined result instead of shifting by 32 or more.
TEST(BlitterConversion, MalformedTopBitsGiveADefinedResult)
{
    BlitFormat f = Known(kBlitFormatRGB565);
    f.flags |= 0x00020000;
    // Both positions lie outside the 16-bit pixel and beyond the width of a 32-bit shift; blue is
    // left valid so that one channel has a predictable result.
    f.topBit[kBlitRed] = 200;
    f.topBit[kBlitGreen] = 40;
    for (BlitMode mode : {kBlitCopy, kBlitScaleNearest, kBlitScaleBilinear})
    {
        Image src(3, 2, f);
        src.Fill(0xFF);
        Image dst(2, 2, Known(kBlitFormatL8));
        BlitBitmaps(dst.View(), src.View(), mode);
        // Source and destination share the malformed format but differ in size, so the scaling
        // modes also meet it without any conversion.
        Image dst2(4, 3, f);
        BlitBitmaps(dst2.View(), src.View(), mode);
        Image dst3(4, 3, Known(kBlitFormatARGB8888));
        BlitBitmaps(dst3.View(), src.View(), mode);
        EXPECT_EQ(dst3.Get(0, 0), 0xFF0000F8u) << mode; // red and green dropped, blue aligned
    }
}
} // namespace

namespace
{
// Whether a blit wrote a destination pixel: the results over two different prior fills agree there.
std::vector<bool> WrittenPixels(const BlitFormat& dstFormat, uint32_t width, uint32_t height, const BlitBitmap& source,
                                BlitMode mode)
{
    // The two images receive the same blit and differ only in what they held before, so a pixel
    // that ends up equal in both was set by the blit.
    Image first(width, height, dstFormat);
    Image second(width, height, dstFormat);
    // 0xA5 and 0x3C are different bytes, so even one unwritten byte keeps a pixel unequal.
    first.Fill(0xA5);
    second.Fill(0x3C);
    BlitBitmaps(first.View(), source, mode);
    BlitBitmaps(second.View(), source, mode);
    std::vector<bool> written;
    const size_t bytes = dstFormat.BytesPerPixel();
    // Results are stored row by row. The comparison spans the whole pixel, so one that is only
    // partly written, or that mixes in its old value, counts as not written.
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            written.push_back(std::memcmp(first.Pixel(x, y), second.Pixel(x, y), bytes) == 0);
    return written;
}
} // namespace

// Compares the answer of BlitWritesWholeDestination, asked before any blit, with what the blit
// then really writes. A true answer must always hold, as a caller relying on it could skip
// clearing the destination.
TEST(BlitterConversion, WhetherABlitWritesTheWholeDestinationIsAnsweredBeforehand)
{
    const BlitFormat argb = Known(kBlitFormatARGB8888);
    const BlitFormat rgba = Texture(4); // RGBA32: red at bits 0-7
    const BlitFormat rgb565 = Known(kBlitFormatRGB565);
    const BlitFormat floats = Texture(6); // four 32-bit floats
    const BlitFormat wide = MakeColourBlitFormat(64, 0xFF, 0xFF00, 0xFF0000, 0, kBlitIntegerChannels);
    struct Case
    {
        const char* name;
        BlitFormat dst, src;
        uint32_t dw, dh, sw, sh;
        BlitMode mode;
        bool whole;
    };
    // In copy mode the answer depends on the source covering the destination in both directions;
    // in the scaling modes a smaller source still fills it. Float formats and pixels wider than
    // four bytes get false even at equal sizes.
    const Case cases[] = {
        {"copy, equal sizes", argb, argb, 5, 3, 5, 3, kBlitCopy, true},
        {"copy, larger source", argb, argb, 5, 3, 7, 4, kBlitCopy, true},
        {"copy, narrower source", argb, argb, 5, 3, 4, 3, kBlitCopy, false},
        {"copy, lower source", argb, argb, 5, 3, 5, 2, kBlitCopy, false},
        {"conversion, equal sizes", argb, rgba, 7, 3, 7, 3, kBlitCopy, true},
        {"conversion, narrower source", argb, rgba, 7, 3, 6, 3, kBlitCopy, false},
        {"conversion, scaled nearest", rgb565, rgba, 7, 3, 2, 9, kBlitScaleNearest, true},
        {"conversion asked bilinear, scaled", argb, rgba, 7, 3, 3, 2, kBlitScaleBilinear, true},
        {"same layout bilinear, scaled", argb, argb, 9, 5, 4, 3, kBlitScaleBilinear, true},
        {"same layout bilinear, equal sizes", argb, argb, 4, 3, 4, 3, kBlitScaleBilinear, true},
        {"float source", argb, floats, 3, 2, 3, 2, kBlitCopy, false},
        {"float destination", floats, argb, 3, 2, 3, 2, kBlitCopy, false},
        {"pixels wider than four bytes", argb, wide, 2, 2, 2, 2, kBlitCopy, false},
    };
    for (const Case& c : cases)
    {
        Image source(c.sw, c.sh, c.src);
        source.Fill(0x5A);
        Image dst(c.dw, c.dh, c.dst);
        EXPECT_EQ(BlitWritesWholeDestination(dst.View(), source.View(), c.mode), c.whole) << c.name;
        const std::vector<bool> written = WrittenPixels(c.dst, c.dw, c.dh, source.View(), c.mode);
        const bool all = std::find(written.begin(), written.end(), false) == written.end();
        // With a float format, false means only that full coverage is not promised, so nothing is
        // asserted about the pixels. When both formats have integer channels, false must mean that
        // some pixel really stayed unwritten.
        const bool integer = (c.src.flags & kBlitIntegerChannels) && (c.dst.flags & kBlitIntegerChannels);
        if (c.whole)
        {
            EXPECT_TRUE(all) << c.name;
        }
        else if (integer)
        {
            EXPECT_FALSE(all) << c.name << ": the integer path leaves pixels it is not said to write";
        }
    }
    // Views that hold nothing.
    Image pixels(2, 2, argb);
    BlitBitmap empty = pixels.View();
    empty.data = nullptr;
    EXPECT_FALSE(BlitWritesWholeDestination(empty, pixels.View(), kBlitCopy));
    EXPECT_FALSE(BlitWritesWholeDestination(pixels.View(), empty, kBlitCopy));
}

// Four-byte layouts whose channels move by whole bytes take one byte-shuffle routine (where the processor
// has byte shuffles): the general rule's bytes, at every width (vector steps of 4 and the tails), nothing
// written past a row. Moves of other sizes and bytes written by two channels keep the general routine.
TEST(BlitterConversion, WholeByteChannelMovesGiveTheGeneralRule)
{
    struct Pair
    {
        const char* name;
        BlitFormat dst;
        BlitFormat src;
    };
    // This layout has no alpha, so the destination alpha must be filled. In the next one red is 16
    // bits wide, but its top eight bits are exactly one byte, so it still moves as a whole byte.
    const BlitFormat xrgb = MakeColourBlitFormat(32, 0xFF0000, 0xFF00, 0xFF, 0, kBlitIntegerChannels);
    const BlitFormat rgbSixteen = MakeColourBlitFormat(32, 0xFFFF0000, 0xFF00, 0xFF, 0, kBlitIntegerChannels);
    const BlitFormat overlapping = MakeColourBlitFormat(32, 0xFFFF, 0xFF00, 0xFF0000, 0xFF000000, kBlitIntegerChannels);
    const BlitFormat tenBit = MakeColourBlitFormat(32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000, kBlitIntegerChannels);
    // Order matters: the checks below take entry 0 as the reference, expect entries 1 to 6 to
    // share its routine and entries 7 onwards not to. A new pair has to go on the correct side of
    // that boundary.
    const Pair pairs[] = {
        {"RGBA32 into ARGB32", Texture(5), Texture(4)},
        {"ARGB32 into RGBA32", Texture(4), Texture(5)},
        {"BGRA32 into RGBA32", Texture(4), Texture(14)},
        {"RGBA32 into BGRA32", Texture(14), Texture(4)},
        {"ARGB8888 twin into RGBA32", Texture(4), Twin(Known(kBlitFormatARGB8888))},
        {"no alpha: filled", Texture(4), xrgb},
        {"16-bit red into bytes", Texture(5), rgbSixteen},
        {"into a layout whose channels overlap", overlapping, Texture(4)},
        {"10-bit channels", Texture(4), tenBit},
    };
#if defined(__x86_64__)
    // The byte shuffle is an SSSE3 instruction, so the choice of routine is checked only on
    // processors that have it. The pixel comparisons further down run everywhere.
    if (__builtin_cpu_supports("ssse3"))
    {
        const BlitRowFunction shuffle = Blitter::Setup(Texture(5), Texture(4), kBlitKindConvert).rowFunction;
        for (size_t i = 1; i < 7; ++i)
            EXPECT_EQ(Blitter::Setup(pairs[i].dst, pairs[i].src, kBlitKindConvert).rowFunction, shuffle) << pairs[i].name;
        for (size_t i = 7; i < std::size(pairs); ++i)
            EXPECT_NE(Blitter::Setup(pairs[i].dst, pairs[i].src, kBlitKindConvert).rowFunction, shuffle) << pairs[i].name;
        // Scaling reads source pixels that are not next to each other, so the whole-row shuffle
        // must not be chosen for it.
        EXPECT_NE(Blitter::Setup(Texture(5), Texture(4), kBlitKindConvert | kBlitKindScale).rowFunction, shuffle);
    }
#endif
    std::mt19937 random(86);
    for (const Pair& p : pairs)
        for (uint32_t width : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 13u, 64u, 67u})
        {
            const uint32_t height = 3;
            Image source(width, height, p.src);
            for (uint32_t y = 0; y < height; ++y)
                for (uint32_t x = 0; x < width; ++x)
                    source.Set(x, y, uint32_t(random()));
            // The extra four bytes per row are one destination pixel, so a vector step that stores
            // past the end of a row lands in the marker.
            Image destination(width, height, p.dst, int32_t(width * 4 + 4));
            destination.Fill(0xEE);
            BlitBitmaps(destination.View(), source.View(), kBlitCopy);
            for (uint32_t y = 0; y < height; ++y)
            {
                for (uint32_t x = 0; x < width; ++x)
                    ASSERT_EQ(destination.Get(x, y), GeneralColourRule(p.dst, p.src, source.Get(x, y)))
                        << p.name << " width " << width << " at " << x << "," << y;
                // Reading column width returns the padding after the row; the last row has no row
                // after it and is not checked.
                if (y + 1 < height)
                {
                    EXPECT_EQ(destination.Get(width, y), 0xEEEEEEEEu) << p.name << " width " << width;
                }
            }
        }
    // The bytes as the texture formats name them: r, g, b, a into a, r, g, b.
    Image rgba(5, 1, Texture(4));
    // Five pixels cover one vector step of four and a single tail pixel. Every byte is different,
    // so the expected list shows exactly where each one went: 1 2 3 4 becomes 4 1 2 3.
    const uint8_t bytes[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    std::memcpy(rgba.Pixel(0, 0), bytes, sizeof(bytes));
    Image argb(5, 1, Texture(5));
    BlitBitmaps(argb.View(), rgba.View(), kBlitCopy);
    EXPECT_EQ(argb.Bytes(), (std::vector<uint8_t>{4, 1, 2, 3, 8, 5, 6, 7, 12, 9, 10, 11, 16, 13, 14, 15, 20, 17, 18, 19}));
}
