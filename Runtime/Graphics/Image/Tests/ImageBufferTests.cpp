/*
 * Tests the owning Image, the blit, flip and clear calls on views, mip chains, block copies and
 * edge padding. Small images are filled with known bytes, a call is made, and bytes are compared
 * at offsets worked out from row size and pixel size. Marker bytes such as 0xEE or 0xAB show where
 * nothing may be written. Formats without views recur: Image gives them no buffer, and the view
 * functions leave their memory alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Graphics/Image/ImageBuffer.h"

namespace
{
TEST(Image, AllocatesAlignedRowsOnlyForViewFormats)
{
    Image image(5, 3, kTexFormatRGB24);
    ASSERT_TRUE(image.IsValid());
    // Rows are packed, 5 × 3 = 15 bytes, so only the start of the buffer has the 16-byte
    // alignment; row 1 begins at offset 15.
    EXPECT_EQ(image.GetRowBytes(), 15);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(image.GetImageData()) % 16, 0u);
    // The padding may be read and written.
    std::memset(image.GetImageData(), 0x11, 15 * 3 + ImageAllocationPadding());

    for (TextureFormat format : {0u, 9u, 10u, 33u, 47u})
        EXPECT_FALSE(Image(4, 4, format).IsValid()) << format;
    EXPECT_FALSE(Image(0, 4, kTexFormatRGBA32).IsValid());
    EXPECT_FALSE(Image(4, -2, kTexFormatRGBA32).IsValid());
}

TEST(Image, SetImageKeepsTheBufferByItsSize)
{
    const struct
    {
        int w, h;
        TextureFormat format;
        // True keeps the buffer only if the needed size is equal, false also when the buffer is
        // larger than needed.
        bool exact;
        bool kept;
    } cases[] = {
        {4, 4, kTexFormatRGBA32, true, true},   // 64 + 4 both times
        {8, 2, kTexFormatRGBA32, true, true},   // same bytes, other shape
        {2, 2, kTexFormatRGBA32, false, true},  // smaller, not exact
        {2, 2, kTexFormatRGBA32, true, false},  // smaller, exact
        {8, 8, kTexFormatRGBA32, false, false}, // larger
        {8, 8, kTexFormatAlpha8, false, true},  // 64 + 1 ≤ 64 + 4
        {4, 4, kTexFormatDXT1, false, false},   // not a view format: no buffer
    };
    for (const auto& c : cases)
    {
        Image image(4, 4, kTexFormatRGBA32);
        const uint8_t* before = image.GetImageData();
        image.SetImage(c.w, c.h, c.format, c.exact);
        EXPECT_EQ(image.GetImageData() == before, c.kept) << c.w << "x" << c.h << " " << c.format;
        // Width and format follow the call even when no buffer results, as in the DXT1 case, so
        // validity has to be asked separately.
        EXPECT_EQ(image.GetWidth(), c.w);
        EXPECT_EQ(image.GetFormat(), c.format);
        EXPECT_EQ(image.GetRowBytes(), c.w * TextureFormatBytesPerPixel(c.format));
        EXPECT_EQ(image.IsValid(), IsImageViewTextureFormat(c.format));
    }
}

TEST(Image, ReformatConvertsAndSkipsTheNoOp)
{
    Image image(2, 1, kTexFormatRGBA32);
    const uint8_t pixels[8] = {10, 20, 30, 40, 50, 60, 70, 80};
    std::memcpy(image.GetImageData(), pixels, 8);
    const uint8_t* before = image.GetImageData();
    image.ReformatImage(2, 1, kTexFormatRGBA32, kImageBlitBilinear);
    EXPECT_EQ(image.GetImageData(), before);

    image.ReformatImage(2, 1, kTexFormatARGB32, kImageBlitCopy);
    ASSERT_TRUE(image.IsValid());
    const uint8_t argb[8] = {40, 10, 20, 30, 80, 50, 60, 70};
    EXPECT_EQ(std::memcmp(image.GetImageData(), argb, 8), 0);

    image.ReformatImage(4, 2, kTexFormatARGB32, kImageBlitScale);
    EXPECT_EQ(image.GetWidth(), 4);
    // Byte 13 of the row is the red of pixel 3 in ARGB order. Four columns over two source columns
    // put x 3 on source x 1, whose red is 50.
    EXPECT_EQ(image.GetRowPtr(1)[4 * 3 + 1], 50); // nearest: the right source pixel
}

TEST(ImageViews, OperationsOnEmptyViewsDoNothing)
{
    uint8_t block[16];
    std::memset(block, 0x77, sizeof(block));
    // DXT5 and AlphaLum16 have no views, so both references come out empty although they are given
    // a size and memory.
    const ImageReference compressed(4, 4, 16, kTexFormatDXT5, block);
    const ImageReference alphaLum(2, 2, 4, kTexFormatAlphaLum16, block);
    Image source(4, 4, kTexFormatRGBA32);
    std::memset(source.GetImageData(), 0, 64);
    BlitImage(compressed, source, kImageBlitCopy);
    BlitImage(source, alphaLum, kImageBlitCopy);
    BlitImageAt(compressed, 0, 0, source);
    FlipImageY(compressed);
    ClearImage(compressed, ColorRGBA32(1, 2, 3, 4), 3);
    for (uint8_t b : block)
        EXPECT_EQ(b, 0x77);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(source.GetImageData()[i], 0);
}

TEST(ImageViews, BlitAtFlipAndClear)
{
    Image target(3, 3, kTexFormatRGBA32);
    ClearImage(target, ColorRGBA32(1, 2, 3, 4), kImageClearColour | kImageClearAlpha);
    Image source(2, 2, kTexFormatRGB24);
    for (int i = 0; i < 12; ++i)
        source.GetImageData()[i] = uint8_t(100 + i);
    BlitImageAt(target, 2, 1, source); // only source column 0 fits
    // Byte 8 is the red of pixel 2. Source rows are 6 bytes, so source row 1 starts with 106 and
    // lands in target row 2. RGB24 has no alpha, which is why byte 11 becomes 255.
    EXPECT_EQ(target.GetRowPtr(1)[8], 100);
    EXPECT_EQ(target.GetRowPtr(1)[11], 255);
    EXPECT_EQ(target.GetRowPtr(2)[8], 106);
    EXPECT_EQ(target.GetRowPtr(0)[8], 1);

    ClearImage(target, ColorRGBA32(9, 9, 9, 200), kImageClearAlpha);
    EXPECT_EQ(target.GetRowPtr(0)[0], 1);
    EXPECT_EQ(target.GetRowPtr(0)[3], 200);

    FlipImageY(target);
    EXPECT_EQ(target.GetRowPtr(0)[8], 106);
    EXPECT_EQ(target.GetRowPtr(2)[8], 1);

    Image floats(1, 1, kTexFormatARGBFloat);
    ScopedLogCapture log;
    ClearImage(floats, ColorRGBA32(1, 1, 1, 1), 3);
    ASSERT_EQ(log.Count(), 1u);
    // Only the 45 characters of the message are compared, so text that follows them in the log
    // entry does not matter.
    EXPECT_EQ(log.Texts()[0].substr(0, 45), "Clearing float images not supported in player");
}

TEST(ImageMipMaps, ChainsOfFlatAndVolumeImages)
{
    // 4×2 Alpha8 with alpha 0, 40, 80, 120 / 160, 200, 240, 40: level 1 is 2×1, level 2 1×1.
    std::vector<uint8_t> chain(size_t(CalculateImageMipMapSize(4, 2, kTexFormatAlpha8)) + 16, 0xEE);
    const uint8_t level0[8] = {0, 40, 80, 120, 160, 200, 240, 40};
    std::memcpy(chain.data(), level0, 8);
    CreateMipMap(chain.data(), 4, 2, 1, kTexFormatAlpha8);
    // Each level is the blitter's bilinear reduction of the one before, right after it.
    uint8_t level1[2 + 16];
    BlitImage(ImageReference(2, 1, 2, kTexFormatAlpha8, level1), ImageReference(4, 2, 4, kTexFormatAlpha8, chain.data()),
              kImageBlitBilinear);
    uint8_t level2[1 + 16];
    BlitImage(ImageReference(1, 1, 1, kTexFormatAlpha8, level2), ImageReference(2, 1, 2, kTexFormatAlpha8, level1),
              kImageBlitBilinear);
    EXPECT_EQ(chain[8], level1[0]);
    EXPECT_EQ(chain[9], level1[1]);
    EXPECT_EQ(chain[10], level2[0]);
    // Left half of level 0: (0 + 40 + 160 + 200) / 4 = 100; right half: (80 + 120 + 240 + 40) / 4
    // = 120; level 2: (100 + 120) / 2 = 110. The levels take 8 + 2 + 1 = 11 bytes, so byte 11
    // keeps its marker.
    EXPECT_EQ(chain[8], 100);
    EXPECT_EQ(chain[9], 120);
    EXPECT_EQ(chain[10], 110);
    EXPECT_EQ(chain[11], 0xEE);

    // A 1×1×2 RGBA32 volume: one step, the two slices averaged byte-wise, rounded down.
    std::vector<uint8_t> volume(16 + 16, 0xEE);
    // The pairs give 150.5, 0.5, 254.5 and 1.5 before rounding down. The result follows the two
    // 4-byte slices at offset 8, and the chain ends there at 1 × 1 × 1.
    const uint8_t slices[8] = {200, 0, 255, 1, 101, 1, 254, 2};
    std::memcpy(volume.data(), slices, 8);
    CreateMipMap(volume.data(), 1, 1, 2, kTexFormatRGBA32);
    const uint8_t averaged[4] = {150, 0, 254, 1};
    EXPECT_EQ(std::memcmp(volume.data() + 8, averaged, 4), 0);
    EXPECT_EQ(volume[12], 0xEE);

    // Formats without views are left alone.
    std::vector<uint8_t> dxt(64, 0x33);
    CreateMipMap(dxt.data(), 8, 8, 1, kTexFormatDXT1);
    EXPECT_EQ(dxt, std::vector<uint8_t>(64, 0x33));
}

TEST(ImageBlocks, CopyIntoALargerGrid)
{
    // 6×5 DXT1 (2×2 blocks of 8 bytes) into 12×12 (3×3 blocks).
    std::vector<uint8_t> source(32);
    // Values start at 1, so a copied byte cannot be mistaken for a cleared one.
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint8_t(i + 1);
    std::vector<uint8_t> destination(72, 0xAB);
    CopyCompressedImageBlocks(kTexFormatDXT1, source.data(), 6, 5, destination.data(), 12, 12, true);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 24; ++column)
        {
            // Block rows are 16 bytes in the source and 24 in the destination: source byte 16,
            // value 17, moves to offset 24.
            const uint8_t expected = (row < 2 && column < 16) ? uint8_t(row * 16 + column + 1) : 0;
            EXPECT_EQ(destination[size_t(row * 24 + column)], expected) << row << "," << column;
        }
    // Without clearing the rest stays as it was.
    std::vector<uint8_t> kept(72, 0xAB);
    CopyCompressedImageBlocks(kTexFormatDXT1, source.data(), 6, 5, kept.data(), 12, 12, false);
    EXPECT_EQ(kept[16], 0xAB);
    EXPECT_EQ(kept[71], 0xAB);
    EXPECT_EQ(kept[24], 17);
}

TEST(ImageBlocks, DXT1ToDXT5)
{
    std::vector<uint8_t> source(16);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint8_t(i);
    std::vector<uint8_t> destination(3 * 16, 0);
    ExpandDXT1BlocksToDXT5(source.data(), 5, 2, destination.data(), 12);
    // Each 8-byte DXT1 block becomes 16 bytes: eight 0xFF bytes, which DXT5 decodes as alpha 255
    // throughout, then the colour block unchanged. The 5 × 2 image has two blocks, so the third
    // destination block stays zero.
    for (int block = 0; block < 2; ++block)
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(destination[size_t(block * 16 + i)], i < 8 ? 0xFF : uint8_t(block * 8 + i - 8));
    EXPECT_EQ(destination[32], 0);
}

TEST(ImageBlocks, PadImageEdges)
{
    // 4×3 Alpha8 with 2×2 content 1, 2 / 3, 4.
    Image image(4, 3, kTexFormatAlpha8);
    std::memset(image.GetImageData(), 0, 12);
    image.GetRowPtr(0)[0] = 1;
    image.GetRowPtr(0)[1] = 2;
    image.GetRowPtr(1)[0] = 3;
    image.GetRowPtr(1)[1] = 4;
    PadImageEdges(image, 2, 2);
    // The last content column is repeated to the right and the last content row into the rows
    // after it, so the corner beyond both takes 4, the corner of the content.
    const uint8_t expected[12] = {1, 2, 2, 2, 3, 4, 4, 4, 3, 4, 4, 4};
    EXPECT_EQ(std::memcmp(image.GetImageData(), expected, 12), 0);
}
} // namespace
