/*
 * Checks pixel and rectangle access on raw bytes against hand-computed values, format by format,
 * and the exact log message where a call refuses. Most tests are tables whose rows run through one
 * loop, with a ScopedLogCapture per row where messages matter. Single-pixel reads are pinned down
 * first; the round-trip test then uses GetImagePixel as its reference, while the DXT test checks
 * both readers against blocks of one colour.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Graphics/Image/ImagePixels.h"
#include "Runtime/Graphics/Image/Tests/TextureBlockBuilder.h"

namespace
{
// The two lists differ because BGRA32 and DXT can be read but not written.
const char kRead[] = "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT";
const char kWrite[] = "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8";

// First lines of the captured log entries.
std::vector<std::string> Lines(const ScopedLogCapture& log)
{
    std::vector<std::string> lines;
    // Drops whatever follows the first line break; without one, find gives npos and substr keeps
    // the whole text.
    for (const std::string& text : log.Texts())
        lines.push_back(text.substr(0, text.find('\n')));
    return lines;
}

std::array<int, 4> Bytes(ColorRGBA32 c)
{
    return {c.r, c.g, c.b, c.a};
}

// The bytes form little-endian words. 0x4321 shows that the two 4-bit formats widen by position,
// not by channel: the nibbles at bits 0 and 8 are multiplied by 17, those at bits 4 and 12 by 16,
// so a full nibble gives 255 or 240. RGB565 repeats the high bits below: red 15 gives 15·8 + 3 =
// 123, green 31 gives 31·4 + 1 = 125.
TEST(ImagePixels, OnePixelWordPerFormat)
{
    const struct
    {
        TextureFormat format;
        std::vector<uint8_t> bytes;
        std::array<int, 4> rgba;
    } cases[] = {
        {kTexFormatAlpha8, {0x80}, {255, 255, 255, 128}},
        {kTexFormatARGB4444, {0xFF, 0xFF}, {255, 240, 255, 240}},
        {kTexFormatARGB4444, {0x21, 0x43}, {51, 32, 17, 64}},     // A 4, R 3, G 2, B 1
        {kTexFormatRGBA4444, {0x21, 0x43}, {64, 51, 32, 17}},     // R 4, G 3, B 2, A 1
        {kTexFormatRGBA4444, {0xFF, 0xFF}, {240, 255, 240, 255}},
        {kTexFormatRGB24, {1, 2, 3}, {1, 2, 3, 255}},
        {kTexFormatRGBA32, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {kTexFormatARGB32, {1, 2, 3, 4}, {2, 3, 4, 1}},
        {kTexFormatBGRA32, {1, 2, 3, 4}, {3, 2, 1, 4}},
        {kTexFormatRGB565, {0xFF, 0xFF}, {255, 255, 255, 255}},
        {kTexFormatRGB565, {0x41, 0x08}, {8, 8, 8, 255}},         // r 1, g 2, b 1: 1·8 + 0, 2·4 + 0
        {kTexFormatRGB565, {0xEF, 0x7B}, {123, 125, 123, 255}},   // r 15, g 31, b 15
    };
    for (const auto& c : cases)
        EXPECT_EQ(Bytes(GetImagePixel(c.bytes.data(), 1, 1, c.format, true, 0, 0)), c.rgba) << c.format;

    const TextureFormat unsupported[] = {kTexFormatARGBFloat, kTexFormatRGBAHalf, kTexFormatAlphaLum16,
                                         kTexFormatPVRTC_RGB4, kTexFormatETC2_RGB, 15};
    for (TextureFormat format : unsupported)
    {
        ScopedLogCapture log;
        const uint8_t data[16] = {};
        EXPECT_EQ(Bytes(GetImagePixel(data, 1, 1, format, true, 0, 0)), (std::array<int, 4>{255, 255, 255, 255}));
        EXPECT_EQ(Lines(log), std::vector<std::string>{kRead}) << format;
    }
}

TEST(ImagePixels, ClampVersusWrap)
{
    // An 8×2 Alpha8 image whose byte is the column + 10 × row.
    uint8_t data[16];
    for (int i = 0; i < 16; ++i)
        data[i] = uint8_t((i % 8) + 10 * (i / 8));
    // Wrapping must give a non-negative result where % does not: -9 % 8 is -1, which has to become
    // 7, and with row 1 that is byte 17. (17, 3) wraps to (1, 1), byte 11.
    const struct
    {
        int x, y;
        bool clamp;
        int alpha;
    } cases[] = {{-1, 0, false, 7}, {-1, 0, true, 0}, {8, 0, false, 0}, {8, 0, true, 7}, {-9, 1, false, 17},
                 {3, -1, false, 13}, {3, -1, true, 3}, {3, 5, true, 13}, {17, 3, false, 11}};
    for (const auto& c : cases)
        EXPECT_EQ(GetImagePixel(data, 8, 2, kTexFormatAlpha8, c.clamp, c.x, c.y).a, c.alpha)
            << c.x << "," << c.y << (c.clamp ? " clamp" : " wrap");
    // Size 0 needs its own exit, since the modulo would divide by zero.
    EXPECT_EQ(ClampOrWrapCoordinate(5, 0, true), 0);
    EXPECT_EQ(ClampOrWrapCoordinate(-5, 0, false), 0);
}

TEST(ImagePixels, WritesPerFormat)
{
    // 0.5 gives truncate(127.5 + 0.5) = 128, and -1 and 2 are held at 0 and 255. For RGB565, 31 <<
    // 11 plus 32 << 5 is 0xFC00, stored low byte first.
    const struct
    {
        TextureFormat format;
        ColorRGBAf color;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {kTexFormatAlpha8, {0.1f, 0.2f, 0.3f, 0.5f}, {128}},
        {kTexFormatRGB24, {-1.0f, 2.0f, 0.5f, 0.0f}, {0, 255, 128}},
        {kTexFormatRGBA32, {1.0f, 0.0f, 0.2f, 0.4f}, {255, 0, 51, 102}},
        {kTexFormatARGB32, {1.0f, 0.0f, 0.2f, 0.4f}, {102, 255, 0, 51}},
        {kTexFormatRGB565, {1.0f, 0.5f, 0.0f, 1.0f}, {0x00, 0xFC}}, // r 31, g trunc(32.0) = 32, b 0
    };
    for (const auto& c : cases)
    {
        std::vector<uint8_t> data(c.bytes.size() * 4, 0xAA);
        const ImageReference image(2, 2, int(c.bytes.size()) * 2, c.format, data.data());
        SetImagePixel(image, 3, -1, false, c.color); // wraps to (1, 1)
        // Pixel (1, 1) is the last of the four, so its bytes are the tail of the buffer.
        const std::vector<uint8_t> pixel(data.end() - long(c.bytes.size()), data.end());
        EXPECT_EQ(pixel, c.bytes) << c.format;
    }
    ScopedLogCapture log;
    uint8_t data[8] = {};
    SetImagePixel(ImageReference(1, 1, 4, kTexFormatBGRA32, data), 0, 0, true, ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(Lines(log), std::vector<std::string>{kWrite});
    EXPECT_EQ(data[0], 0);
}

// Rows that break several rules show which check speaks first. Writes: compressed format, then
// positive size, then colour count, then bounds. Reads test the size before the format, and their
// bounds checks take y at both ends before x: (-1, 1) with height 9 reports 1 + 9 > 4, not the
// negative x. Read messages about bounds carry the numbers, those of writes do not.
TEST(ImagePixels, RectangleChecksInOrder)
{
    uint8_t data[4 * 4 * 4] = {};
    ColorRGBAf colors[16];
    const struct
    {
        bool write;
        TextureFormat format;
        int x, y, w, h, count;
        const char* message;
    } cases[] = {
        {true, kTexFormatDXT1, -5, 0, 0, 0, 0, kWrite},
        {true, kTexFormatRGBA32, -5, 0, 0, 2, 0, "Width and height must be positive"},
        {false, kTexFormatPVRTC_RGB4, 0, 0, 2, -1, 0, "Width and height must be positive"},
        {true, kTexFormatRGBA32, -5, 0, 4, 4, 15, "Array size must be at least width*height"},
        {true, kTexFormatRGBA32, 1, 0, 4, 4, 16, "Texture rectangle is out of bounds"},
        {true, kTexFormatBGRA32, 0, 0, 4, 4, 16, kWrite},
        {false, kTexFormatRGBA32, -2, -3, 1, 1, 0, "Texture rectangle is out of bounds (-3 < 0)"},
        {false, kTexFormatRGBA32, -2, 0, 1, 1, 0, "Texture rectangle is out of bounds (-2 < 0)"},
        {false, kTexFormatRGBA32, 3, 0, 2, 1, 0, "Texture rectangle is out of bounds (3 + 2 > 4)"},
        {false, kTexFormatRGBA32, 3, 3, 2, 2, 0, "Texture rectangle is out of bounds (3 + 2 > 4)"},
        {false, kTexFormatRGBA32, 0, 3, 1, 2, 0, "Texture rectangle is out of bounds (3 + 2 > 4)"},
        {false, kTexFormatRGBA32, -1, 1, 1, 9, 0, "Texture rectangle is out of bounds (1 + 9 > 4)"},
        {false, kTexFormatARGB4444, 0, 0, 2, 2, 0, kRead},
        {false, kTexFormatETC2_RGB, 0, 0, 2, 2, 0, kRead},
    };
    for (const auto& c : cases)
    {
        ScopedLogCapture log;
        const bool ok = c.write ? SetImagePixels(data, 4, 4, c.format, c.x, c.y, c.w, c.h, c.count, colors)
                                : GetImagePixels(data, 4, 4, c.format, c.x, c.y, c.w, c.h, colors);
        EXPECT_FALSE(ok) << c.message;
        EXPECT_EQ(Lines(log), std::vector<std::string>{c.message}) << (c.write ? "write " : "read ") << c.x << "," << c.y;
    }
    for (uint8_t b : data)
        ASSERT_EQ(b, 0);
}

TEST(ImagePixels, RectanglesRoundTrip)
{
    for (TextureFormat format : {kTexFormatRGB24, kTexFormatRGBA32, kTexFormatARGB32, kTexFormatAlpha8, kTexFormatRGB565})
    {
        std::vector<uint8_t> data(size_t(5 * 4 * TextureFormatBytesPerPixel(format)), 0);
        std::vector<ColorRGBAf> colors;
        for (int i = 0; i < 6; ++i)
            colors.push_back(ColorRGBAf(i / 5.0f, 1.0f - i / 5.0f, 0.0f, 1.0f));
        // The 3 × 2 rectangle reaches the right edge, 2 + 3 = 5. Colour i belongs to pixel (2 + i
        // % 3, 1 + i / 3), so colour 4 is at (3, 2).
        ASSERT_TRUE(SetImagePixels(data.data(), 5, 4, format, 2, 1, 3, 2, 6, colors.data()));
        std::vector<ColorRGBAf> back(6);
        ASSERT_TRUE(GetImagePixels(data.data(), 5, 4, format, 2, 1, 3, 2, back.data()));
        for (int i = 0; i < 6; ++i)
        {
            const ColorRGBA32 expected = GetImagePixel(data.data(), 5, 4, format, true, 2 + i % 3, 1 + i / 3);
            EXPECT_EQ(FloatChannelToByte(back[size_t(i)].r), expected.r) << format << " " << i;
            EXPECT_EQ(FloatChannelToByte(back[size_t(i)].a), expected.a) << format << " " << i;
            // Alpha8 reads red as 255 whatever was written and RGB565 keeps fewer bits, so only
            // the formats with 8-bit colour must give back the written red.
            if (format != kTexFormatAlpha8 && format != kTexFormatRGB565)
            {
                EXPECT_EQ(expected.r, FloatChannelToByte(colors[size_t(i)].r)) << format << " " << i;
            }
        }
        // Outside the rectangle nothing was written.
        const std::vector<uint8_t> zeros(data.size(), 0);
        // Compared with a read from zeros, because zero bytes need not read as zero: Alpha8 gives
        // (255, 255, 255, 0).
        EXPECT_EQ(Bytes(GetImagePixel(data.data(), 5, 4, format, true, 0, 0)),
                  Bytes(GetImagePixel(zeros.data(), 5, 4, format, true, 0, 0)))
            << format;
    }
    // A 1024-wide BGRA32 read.
    std::vector<uint8_t> wide(1024 * 4, 0);
    wide[4 * 1000 + 2] = 255;
    std::vector<ColorRGBAf> row(1024);
    ASSERT_TRUE(GetImagePixels(wide.data(), 1024, 1, kTexFormatBGRA32, 0, 0, 1024, 1, row.data()));
    EXPECT_EQ(row[1000].r, 1.0f);
}

TEST(ImagePixels, DXTReadsAddressWholeBlockRowsForOddWidths)
{
    // 6×8 DXT1: 2 × 2 blocks red, green, blue, white. With a block stride of width / 4 = 1 the pixel (5, 4)
    // would land in the blue block.
    const uint16_t solid[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    std::vector<uint8_t> data;
    for (uint16_t c : solid)
    {
        // Equal endpoints make a block of one colour, so the colour read tells which block it came
        // from.
        const std::vector<uint8_t> block = texblocks::DXT1Block(c, c, 0);
        data.insert(data.end(), block.begin(), block.end());
    }
    ASSERT_EQ(data.size(), size_t(CalculateImageSize(6, 8, kTexFormatDXT1)));
    const std::array<int, 4> colours[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(Bytes(GetImagePixel(data.data(), 6, 8, kTexFormatDXT1, true, x, y)), colours[x / 4 + 2 * (y / 4)])
                << x << "," << y;
    std::vector<ColorRGBAf> rect(3 * 3);
    // The rectangle meets all four blocks: (3, 3) lies in the red one, (4, 3) in the green, (3, 4)
    // in the blue and (4, 4) in the white.
    ASSERT_TRUE(GetImagePixels(data.data(), 6, 8, kTexFormatDXT1, 3, 3, 3, 3, rect.data()));
    for (int i = 0; i < 9; ++i)
    {
        const int x = 3 + i % 3;
        const int y = 3 + i / 3;
        const std::array<int, 4> c = colours[x / 4 + 2 * (y / 4)];
        EXPECT_EQ(rect[size_t(i)].r, c[0] / 255.0f) << i;
        EXPECT_EQ(rect[size_t(i)].g, c[1] / 255.0f) << i;
        EXPECT_EQ(rect[size_t(i)].b, c[2] / 255.0f) << i;
    }
    // A rectangle wider than the stack scratch (more than 124 pixels) takes its scratch from the heap.
    std::vector<uint8_t> wide(size_t(CalculateImageSize(200, 4, kTexFormatDXT5)), 0);
    std::vector<ColorRGBAf> wideRow(200);
    EXPECT_TRUE(GetImagePixels(wide.data(), 200, 4, kTexFormatDXT5, 0, 1, 200, 1, wideRow.data()));
}

TEST(ImagePixels, Bilinear)
{
    // 2×2 RGBA32: red 0, 255 in the bottom row, 0, 255 in the top row (so red follows x).
    const uint8_t data[16] = {0, 0, 0, 255, 255, 0, 0, 255, 0, 0, 0, 255, 255, 0, 0, 255};
    // Sample positions carry no half-pixel offset: u 0.25 × 2 = 0.5 lies midway between columns 0
    // and 1 and gives 0.5, while u 0.5 hits column 1 exactly. With wrapping, 1.5 mixes column 1
    // with column 0, and -0.5 does the same from the other side.
    const struct
    {
        float u, v;
        bool clamp;
        float red;
    } cases[] = {{0.0f, 0.0f, true, 0.0f}, {0.25f, 0.0f, true, 0.5f}, {0.5f, 0.5f, true, 1.0f},
                 {0.75f, 0.0f, false, 0.5f}, {-0.25f, 0.0f, false, 0.5f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(GetImagePixelBilinear(data, 2, 2, kTexFormatRGBA32, c.clamp, c.u, c.v).r, c.red)
            << c.u << "," << c.v;
    ScopedLogCapture log;
    // GetImagePixel reads RGB565, but the bilinear read refuses it.
    const ColorRGBAf white = GetImagePixelBilinear(data, 2, 2, kTexFormatRGB565, true, 0.5f, 0.5f);
    EXPECT_EQ(white, ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(Lines(log), std::vector<std::string>{kRead});
}
} // namespace
