// Built alone: "using namespace blittest" brings its Image and Texture, which clash with the engine's
// Image and Texture in the other test files.

#include <gtest/gtest.h>

#include "Runtime/Graphics/Blitter/ImageOperations.h"
#include "Runtime/Graphics/Blitter/Tests/BlitterTestSupport.h"

using namespace blittest;

namespace
{
// Colours are given as 0xAARRGGBB, and in the mask 1 selects colour and 2 selects alpha. Each case
// checks both what is written and what the mask leaves alone: ARGB4444 0x0ABC cleared with alpha
// only becomes 0xFABC, its colour bits intact.
TEST(ImageOperations, ClearWritesAndKeepsChannelsByMask)
{
    struct Case
    {
        const char* name;
        BlitFormat format;
        uint32_t before;
        uint32_t colour;
        uint32_t channels;
        uint32_t after;
    };
    // ARGB4444 keeps the top four bits of each channel, so 0xFF336699 gives 0xF369. RGBA32 has red
    // in its low byte, so 0x80112233 reads back as 0x80332211. A mask that selects only channels
    // the format lacks must change nothing, as with RGB565 and alpha. L8 white is pinned at 254,
    // not 255.
    const Case cases[] = {
        {"ARGB4444 both", Texture(2), 0x0000, 0xFF336699, 3, 0xF369},
        {"ARGB4444 alpha only", Texture(2), 0x0ABC, 0xFF336699, 2, 0xFABC},
        {"ARGB4444 colour only", Texture(2), 0x5ABC, 0xFF336699, 1, 0x5369},
        {"alpha-only alpha", Texture(1), 0x00, 0x80000000, 2, 0x80},
        {"alpha-only colour", Texture(1), 0x12, 0x80FFFFFF, 1, 0x12},
        {"RGB565 white colour", Texture(7), 0x0000, 0xFFFFFFFF, 1, 0xFFFF},
        {"RGB565 alpha only", Texture(7), 0x1234, 0xFFFFFFFF, 2, 0x1234},
        {"RGBA32 both", Texture(4), 0, 0x80112233, 3, 0x80332211},
        {"RGBA32 alpha", Texture(4), 0x00445566, 0x80112233, 2, 0x80445566},
        {"RGB24", Texture(3), 0x000000, 0x00112233, 3, 0x332211},
        {"BGR24", Texture(8), 0x000000, 0x00112233, 3, 0x112233},
        {"L8 white", Known(kBlitFormatL8), 0x00, 0xFFFFFFFF, 1, 254},
        {"L8 alpha only", Known(kBlitFormatL8), 0x33, 0xFFFFFFFF, 2, 0x33},
        {"RGB332 white", Known(kBlitFormatRGB332), 0x00, 0xFFFFFFFF, 1, 0xFF},
        {"RGBA4444 both", Texture(13), 0x0000, 0xFF336699, 3, 0x369F},
        {"nothing selected", Texture(4), 0x12345678, 0xFFFFFFFF, 0, 0x12345678},
    };
    for (const Case& c : cases)
    {
        Image image(3, 2, c.format, int32_t(c.format.BytesPerPixel() * 3 + 1)); // padded rows
        // Gives the padding a known value. Set then overwrites only the pixels, so the last check
        // can tell whether the clear ran past a row.
        image.Fill(0x5A);
        for (uint32_t y = 0; y < 2; ++y)
            for (uint32_t x = 0; x < 3; ++x)
                image.Set(x, y, c.before);
        ClearBitmap(image.View(), c.colour, c.channels);
        for (uint32_t y = 0; y < 2; ++y)
            for (uint32_t x = 0; x < 3; ++x)
                EXPECT_EQ(image.Get(x, y), c.after) << c.name << " at " << x << "," << y;
        // The byte just after the first row's three pixels, which is index 12 for a four-byte
        // format.
        EXPECT_EQ(image.Bytes()[c.format.BytesPerPixel() * 3], 0x5A) << c.name << ": padding";
    }
}

// Formats 6 and 17 are ARGBFloat and RGBAHalf in DescribePixelFormat. A refused clear must log
// exactly one line and leave every byte as it was.
TEST(ImageOperations, ClearingFloatImagesIsRefused)
{
    for (uint32_t textureFormat : {6u, 17u})
    {
        Image image(2, 2, Texture(textureFormat));
        image.Fill(0x11);
        // A new capture for each format, so that one format's message cannot stand in for the
        // other's.
        ScopedLogCapture log;
        ClearBitmap(image.View(), 0xFFFFFFFF, 3);
        EXPECT_EQ(Lines(log), std::vector<std::string>{"Clearing float images not supported in player"});
        EXPECT_EQ(image.Bytes(), std::vector<uint8_t>(image.Bytes().size(), 0x11));
    }
    // Empty views are left alone before the format is looked at.
    ScopedLogCapture log;
    Image image(2, 2, Texture(6));
    BlitBitmap empty = image.View();
    empty.height = 0;
    ClearBitmap(empty, 0, 3);
    EXPECT_EQ(log.Count(), 0u);
}

// Row y is filled with the byte y + 1 and must hold height - y after the flip. With height 5 the
// rows 1 2 3 4 5 become 5 4 3 2 1 and the middle row keeps 3; with height 1 nothing moves.
TEST(ImageOperations, FlipSwapsRowsAndKeepsTheMiddleRow)
{
    for (uint32_t textureFormat : {1u, 2u, 3u, 4u, 6u, 17u})
        for (uint32_t height : {1u, 2u, 3u, 4u, 5u})
        {
            const BlitFormat f = Texture(textureFormat);
            const uint32_t rowBytes = 3 * f.BytesPerPixel();
            Image image(3, height, f, int32_t(rowBytes + 2));
            image.Fill(0xEE);
            for (uint32_t y = 0; y < height; ++y)
                std::memset(image.Pixel(0, y), int(y + 1), rowBytes);
            FlipBitmapY(image.View());
            for (uint32_t y = 0; y < height; ++y)
            {
                const std::vector<uint8_t> row(image.Pixel(0, y), image.Pixel(0, y) + rowBytes);
                EXPECT_EQ(row, std::vector<uint8_t>(rowBytes, uint8_t(height - y))) << textureFormat << " h" << height;
                if (y + 1 < height)
                {
                    EXPECT_EQ(image.Pixel(0, y)[rowBytes], 0xEE) << "padding";
                }
            }
        }
}

// Each round has a different reason for the flip to do nothing: no layout or channel type in the
// flags, 48 bits per pixel, or a bottom-up view.
TEST(ImageOperations, FlipDoesNothingForBottomUpViewsAndUntypedOrWideFormats)
{
    const BlitFormat wide = MakeColourBlitFormat(48, 0xFF, 0, 0, 0, kBlitIntegerChannels);
    for (const BlitFormat& f : {BlitFormat{32, 0, 0, 0, 0, {}, {}}, wide, Texture(4)})
    {
        // Picks out the RGBA32 round by its flags. That format does flip in the test above, so
        // here only the bottom-up view can be what stops it.
        const bool bottomUp = f.flags == Texture(4).flags;
        Image image(2, 3, f, 0, bottomUp);
        // The rows differ from each other, so any swap would show in the byte comparison.
        for (uint32_t y = 0; y < 3; ++y)
            std::memset(image.Pixel(0, y), int(y + 1), 2 * f.BytesPerPixel());
        const std::vector<uint8_t> before = image.Bytes();
        FlipBitmapY(image.View());
        EXPECT_EQ(image.Bytes(), before);
    }
}

TEST(ImageOperations, IntersectRects)
{
    struct Case
    {
        BlitRect a, b;
        bool overlap;
        BlitRect result;
    };
    // The far edge is exclusive: a rectangle starting at x 4 only touches one that spans 0 to 4,
    // and does not overlap it. In the first case the far corners are (4, 4) and (6, 5); the nearer
    // one less the start (2, 1) leaves 2 by 3. In the last case x + width exceeds int32_t, yet the
    // overlap must come out as 0x7FFFFFFF - 0x7FFFFFF0 = 15.
    const Case cases[] = {
        {{0, 0, 4, 4}, {2, 1, 4, 4}, true, {2, 1, 2, 3}},
        {{0, 0, 4, 4}, {-2, -1, 3, 3}, true, {0, 0, 1, 2}},
        {{0, 0, 4, 4}, {4, 0, 2, 2}, false, {}},
        {{0, 0, 4, 4}, {0, -2, 2, 2}, false, {}},
        {{0, 0, 4, 4}, {1, 1, 0, 2}, false, {}},
        {{0, 0, 0x7FFFFFFF, 4}, {0x7FFFFFF0, 0, 0x7FFFFFFF, 4}, true, {0x7FFFFFF0, 0, 15, 4}},
    };
    for (const Case& c : cases)
    {
        // Starts from values that no expected result contains, so a field left unwritten shows up.
        // Without an overlap the contents of r are not checked.
        BlitRect r{-9, -9, -9, -9};
        EXPECT_EQ(IntersectRects(c.a, c.b, r), c.overlap);
        if (c.overlap)
        {
            EXPECT_EQ(r.x, c.result.x);
            EXPECT_EQ(r.y, c.result.y);
            EXPECT_EQ(r.width, c.result.width);
            EXPECT_EQ(r.height, c.result.height);
        }
    }
}

TEST(ImageOperations, BlitAtClipsAtEveryEdge)
{
    const BlitFormat f = Known(kBlitFormatARGB8888);
    Image src(3, 3, f);
    // The values run from 0x01 to 0x23, all different and none zero, so a 0 in the destination
    // means the pixel was not written.
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 3; ++x)
            src.Set(x, y, 0x10 * y + x + 1);
    struct Case
    {
        int32_t x, y;
    };
    // Offsets -3 and 4 put the source wholly outside the destination, and (1, 1) makes it fit
    // exactly against the far edges. The others cut off part of it.
    for (Case c : {Case{-2, 0}, Case{0, -2}, Case{3, 1}, Case{1, 3}, Case{-1, -1}, Case{2, 2}, Case{-3, 0}, Case{4, 4},
                   Case{1, 1}})
    {
        Image dst(4, 4, f);
        dst.Fill(0);
        BlitBitmapAt(dst.View(), c.x, c.y, src.View());
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 4; ++x)
            {
                // Maps the destination pixel back to the source. At offset (-2, 0), destination
                // (0, 0) comes from source (2, 0), which holds 3.
                const int32_t sx = x - c.x, sy = y - c.y;
                const uint32_t expected = sx >= 0 && sx < 3 && sy >= 0 && sy < 3 ? src.Get(sx, sy) : 0;
                EXPECT_EQ(dst.Get(x, y), expected) << c.x << "," << c.y << " at " << x << "," << y;
            }
    }
}

// At x -1 the red pixel is clipped and the blue one lands at (0, 1). Its five blue bits, 0x1F,
// become 0xF8 in bits 16 to 23 of RGBA32, and alpha is filled with 0xFF because RGB565 has none.
TEST(ImageOperations, BlitAtConvertsWithoutScaling)
{
    Image src(2, 1, Known(kBlitFormatRGB565));
    src.Set(0, 0, 0xF800);
    src.Set(1, 0, 0x001F);
    Image dst(3, 2, Texture(4), 0, true); // bottom-up RGBA32
    dst.Fill(0);
    BlitBitmapAt(dst.View(), -1, 1, src.View());
    EXPECT_EQ(dst.Get(0, 1), 0xFFF80000u);
    // Still clear, because the one visible source pixel is not stretched over the rest of the row.
    EXPECT_EQ(dst.Get(1, 1), 0u);
    EXPECT_EQ(dst.Get(0, 0), 0u);
}
} // namespace
