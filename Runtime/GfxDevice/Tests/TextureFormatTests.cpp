/*
 * Checks the texture format rules and the ImageReference view over pixel memory against values
 * written out by hand. Row states the expected facts for a code, and the first test walks the
 * codes 0 to 60 through it. The later tests fix what that table cannot show: sides that are not
 * whole blocks, zero and negative sides, sizes beyond 32 bits, mip chains and clipping.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/ImageReference.h"
#include "Runtime/GfxDevice/TextureFormat.h"

namespace
{
// Expected answers for one format; bytes is per pixel and 0 for compressed formats. The 5x5 size
// shows the rounding: with 8-byte blocks of 4x4 it goes from 8 to 32, as a side of 5 takes two
// blocks.
struct FormatRow
{
    int bytes;
    bool valid, view, compressed;
    int mult, min;
    int size4x4, size5x5;
};

// Every code 0-60 once.
FormatRow Row(TextureFormat code)
{
    // Codes without a case, such as 0, 15, 37 and 60, get this row. Block and minimum size are 1
    // rather than 0 even for them.
    const FormatRow invalid = {0, false, false, false, 1, 1, 0, 0};
    switch (code)
    {
    case 1: return {1, true, true, false, 1, 1, 16, 25};
    case 2: return {2, true, true, false, 1, 1, 32, 50};
    case 3: return {3, true, true, false, 1, 1, 48, 75};
    case 4: return {4, true, true, false, 1, 1, 64, 100};
    case 5: return {4, true, true, false, 1, 1, 64, 100};
    case 6: return {16, true, true, false, 1, 1, 256, 400};
    case 7: return {2, true, true, false, 1, 1, 32, 50};
    case 8: return {3, true, true, false, 1, 1, 48, 75};
    // The one uncompressed format here that is valid and still refused as an image view.
    case 9: return {2, true, false, false, 1, 1, 32, 50};
    case 10: return {0, true, false, true, 4, 4, 8, 32};
    case 11: return {0, true, false, true, 4, 4, 16, 64};
    case 12: return {0, true, false, true, 4, 4, 16, 64};
    case 13: return {2, true, true, false, 1, 1, 32, 50};
    case 14: return {4, true, true, false, 1, 1, 64, 100};
    case 17: return {8, true, true, false, 1, 1, 128, 200};
    // Codes 30 to 33 have a smallest size: 4x4 and 5x5 both take 32 bytes, as much as 16x8 pixels
    // at 2 bits or 8x8 at 4 bits.
    case 30: case 31: return {0, true, false, true, 1, 16, 32, 32};
    case 32: case 33: return {0, true, false, true, 1, 8, 32, 32};
    case 34: case 35: case 41: case 42: case 45: case 46: return {0, true, false, true, 4, 4, 8, 32};
    case 36: case 43: case 44: case 47: return {0, true, false, true, 4, 4, 16, 64};
    // Valid and compressed, yet the computed size is 0, so a size of 0 does not by itself mean an
    // invalid code.
    case 38: case 39: case 40: return {0, true, false, true, 1, 1, 0, 0};
    // From here the data comes in 16-byte blocks while the block size answer stays 1, so that
    // answer cannot be used to work out their image size. 5x5 takes four blocks for 48 and 54 and
    // a single one for the codes below.
    case 48: case 54: return {0, true, false, true, 1, 1, 16, 64};
    case 49: case 50: case 51: case 52: case 53:
    case 55: case 56: case 57: case 58: case 59: return {0, true, false, true, 1, 1, 16, 16};
    default: return invalid;
    }
}

TEST(TextureFormat, EveryCodeMatchesTheTable)
{
    for (TextureFormat code = 0; code <= 60; ++code)
    {
        const FormatRow row = Row(code);
        EXPECT_EQ(TextureFormatBytesPerPixel(code), row.bytes) << code;
        EXPECT_EQ(IsValidTextureFormat(code), row.valid) << code;
        EXPECT_EQ(IsImageViewTextureFormat(code), row.view) << code;
        EXPECT_EQ(IsCompressedTextureFormat(code), row.compressed) << code;
        EXPECT_EQ(IsCompressedNonDXTTextureFormat(code), row.compressed && (code < 10 || code > 12)) << code;
        EXPECT_EQ(TextureFormatBlockSize(code), row.mult) << code;
        EXPECT_EQ(TextureFormatMinDecompressSize(code), row.min) << code;
        EXPECT_EQ(CalculateImageSize(4, 4, code), row.size4x4) << code;
        EXPECT_EQ(CalculateImageSize(5, 5, code), row.size5x5) << code;
        // Rows are not padded: 7 pixels of 3 bytes give 21. A compressed code gives 0, having no
        // bytes per pixel.
        EXPECT_EQ(TextureFormatRowBytes(7, code), 7 * row.bytes) << code;
    }
    EXPECT_FALSE(IsValidTextureFormat(200));
    EXPECT_EQ(CalculateImageSize(4, 4, 200), 0);
    EXPECT_EQ(ImageAllocationPadding(), 16);
}

TEST(TextureFormat, SetsAndFamilies)
{
    for (TextureFormat code : {10u, 34u, 35u, 41u, 42u, 45u, 46u})
        EXPECT_EQ(TextureFormatBlockBytes(code), 8) << code;
    for (TextureFormat code : {11u, 12u, 36u, 43u, 44u, 47u})
        EXPECT_EQ(TextureFormatBlockBytes(code), 16) << code;
    // 35 and 36 are ATC though they lie between ETC1 and EAC codes, so the families are not one
    // unbroken run each. Uncompressed 4 and compressed 38 and 48 share the answer "UNKNOWN".
    const struct
    {
        TextureFormat code;
        const char* family;
    } families[] = {{10, "DXT"}, {12, "DXT"}, {30, "PVRTC"}, {33, "PVRTC"}, {34, "ETC1"}, {35, "ATC"},
                    {36, "ATC"}, {41, "EAC"}, {44, "EAC"}, {45, "ETC2"}, {47, "ETC2"}, {4, "UNKNOWN"},
                    {38, "UNKNOWN"}, {48, "UNKNOWN"}};
    for (const auto& f : families)
        EXPECT_STREQ(GetCompressedTextureFamilyName(f.code), f.family) << f.code;
}

TEST(TextureFormat, SizeRulesAtTheEdges)
{
    // Block formats take whole blocks for any side, so decoders never read past the data.
    EXPECT_EQ(CalculateImageSize(3, 3, kTexFormatDXT1), 8);
    EXPECT_EQ(CalculateImageSize(5, 5, kTexFormatDXT5), 64);
    // Two blocks across and one down: 2 x 8 bytes.
    EXPECT_EQ(CalculateImageSize(6, 1, kTexFormatETC1_RGB), 16);
    EXPECT_EQ(CalculateImageSize(6, 6, kTexFormatETC2_RGBA8), 64);
    EXPECT_EQ(CalculateImageSize(8, 8, kTexFormatETC2_RGB), 32); // as (w·4·h + 7) / 8 for multiples of 4
    EXPECT_EQ(CalculateImageSize(4, 4, kTexFormatPVRTC_RGB4), 32);
    EXPECT_EQ(CalculateImageSize(4, 4, kTexFormatPVRTC_RGB2), 32);
    // Above the smallest size the plain bit count holds: 32 x 16 x 2 / 8 = 128.
    EXPECT_EQ(CalculateImageSize(32, 16, kTexFormatPVRTC_RGB2), 128);
    EXPECT_EQ(CalculateImageSize(5, 5, 48), 64);
    // 13 needs two blocks each way, so 4 x 16 bytes.
    EXPECT_EQ(CalculateImageSize(13, 13, 53), 64);
    EXPECT_EQ(CalculateImageSize(0, 4, kTexFormatRGBA32), 0);
    EXPECT_EQ(CalculateImageSize(-1, 4, kTexFormatRGBA32), 0);
    // 24-bit formats kept at four bytes by a device.
    EXPECT_EQ(CalculateDeviceImageSize(4, 4, kTexFormatRGB24), 64);
    EXPECT_EQ(CalculateDeviceImageSize(4, 4, kTexFormatBGR24), 64);
    // Alpha8 is not widened: 16 pixels stay 16 bytes.
    EXPECT_EQ(CalculateDeviceImageSize(4, 4, kTexFormatAlpha8), 16);
    // Sizes beyond 32 bits saturate in the int form and are exact in the wide one.
    EXPECT_EQ(CalculateImageSize64(100000, 100000, kTexFormatARGBFloat), 160000000000ull);
    EXPECT_EQ(CalculateImageSize(100000, 100000, kTexFormatARGBFloat), 2147483647);
}

TEST(TextureFormat, MipCountsAndChainSizes)
{
    // The largest of the three sides is halved down to 1, so 5 goes 5, 2, 1 and counts 3, and a
    // depth of 64 alone gives 7. An image with no size still counts one level.
    const struct
    {
        int w, h, d, count;
    } counts[] = {{1, 1, 1, 1}, {256, 256, 1, 9}, {256, 128, 1, 9}, {5, 3, 1, 3}, {1, 1, 64, 7}, {0, 0, 0, 1},
                  {10000, 1, 1, 14}};
    for (const auto& c : counts)
        EXPECT_EQ(CalculateMipMapCount(c.w, c.h, c.d), c.count) << c.w << "x" << c.h << "x" << c.d;

    EXPECT_EQ(CalculateImageMipMapSize(4, 4, kTexFormatRGBA32), 64 + 16 + 4);
    // The levels are 4x2, 2x1 and 1x1: a side that has reached 1 stays there while the other goes
    // on halving.
    EXPECT_EQ(CalculateImageMipMapSize(4, 2, kTexFormatRGBA32), 32 + 8 + 4);
    // The 4x4, 2x2 and 1x1 levels take 8 bytes each, since a level smaller than a block still
    // fills one.
    EXPECT_EQ(CalculateImageMipMapSize(8, 8, kTexFormatDXT1), 32 + 8 + 8 + 8);
    EXPECT_EQ(CalculateImageMipMapSize(4, 4, kTexFormatRGBA32, 1), 64);
    EXPECT_EQ(CalculateImageMipMapSize(4, 4, kTexFormatRGBA32, 0), 0);
    EXPECT_EQ(CalculateImageMipMapSize(4, 4, kTexFormatRGBA32, -2), 0);
    EXPECT_EQ(CalculateImageMipMapSize(0, 4, kTexFormatRGBA32, 3), 0);
    // A level's offset is the size of the levels before it: 64 + 16.
    EXPECT_EQ(CalculateMipMapOffset(4, 4, kTexFormatRGBA32, 2), 80);
}

TEST(ImageReference, KeepsDataOnlyForViewsItCanHold)
{
    uint8_t pixels[64] = {};
    // Each refused case has one reason: a format that cannot be viewed, a side of 0 or less, null
    // data, or code 15, which is no format.
    const struct
    {
        int w, h;
        TextureFormat format;
        void* data;
        bool kept;
    } cases[] = {{4, 4, kTexFormatRGBA32, pixels, true},   {4, 4, kTexFormatDXT5, pixels, false},
                 {4, 4, kTexFormatAlphaLum16, pixels, false}, {0, 4, kTexFormatRGBA32, pixels, false},
                 {4, -1, kTexFormatRGBA32, pixels, false}, {4, 4, kTexFormatRGBA32, nullptr, false},
                 {2, 2, kTexFormatRGBAHalf, pixels, true},  {2, 2, 15, pixels, false}};
    for (const auto& c : cases)
    {
        const ImageReference view(c.w, c.h, c.w * 4, c.format, c.data);
        EXPECT_EQ(view.IsValid(), c.kept) << c.format << " " << c.w << "x" << c.h;
        // The format survives even when the data is dropped, so only IsValid tells whether there
        // are pixels to touch.
        EXPECT_EQ(view.GetFormat(), c.format);
    }
}

TEST(ImageReference, ClipImageClampsTheRectangle)
{
    uint8_t pixels[8 * 6 * 4] = {};
    const ImageReference image(8, 6, 32, kTexFormatRGBA32, pixels);
    // The offset is y x 32 + x x 4 after clamping, or -1 where no pixels are left. At (6, 4) a 5x5
    // request shrinks to the 2x2 that remain of 8x6. At (-3, -2) the corner moves to (0, 0) and
    // the size stays 4x4. At (8, 0) the width is 0 while the height stays 1.
    const struct
    {
        int x, y, w, h;
        int outW, outH;
        int offset;
    } cases[] = {{2, 1, 3, 2, 3, 2, 32 + 8},  {6, 4, 5, 5, 2, 2, 4 * 32 + 24}, {-3, -2, 4, 4, 4, 4, 0},
                 {9, 7, 2, 2, 0, 0, -1},     {0, 0, -4, 3, 0, 3, -1},        {8, 0, 1, 1, 0, 1, -1}};
    for (const auto& c : cases)
    {
        const ImageReference clip = ImageReference::ClipImage(image, c.x, c.y, c.w, c.h);
        EXPECT_EQ(clip.GetWidth(), c.outW) << c.x << "," << c.y;
        EXPECT_EQ(clip.GetHeight(), c.outH) << c.x << "," << c.y;
        // A clip points into the source's pixels, so it keeps the source's row stride however
        // narrow it is.
        EXPECT_EQ(clip.GetRowBytes(), 32);
        if (c.offset >= 0)
            EXPECT_EQ(clip.GetImageData(), pixels + c.offset) << c.x << "," << c.y;
        else
            EXPECT_FALSE(clip.IsValid());
    }
    // DXT1 cannot be viewed, so the source already holds no data; its clip has none either but
    // passes the format on.
    const ImageReference empty = ImageReference::ClipImage(ImageReference(4, 4, 16, kTexFormatDXT1, pixels), 0, 0, 2, 2);
    EXPECT_FALSE(empty.IsValid());
    EXPECT_EQ(empty.GetFormat(), kTexFormatDXT1);
}
} // namespace
