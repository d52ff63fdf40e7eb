// PNG and JPEG decoding into textures, the placeholder for bytes neither decoder takes, and encoding back,
// on fixtures written with libpng and libjpeg.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/Graphics/Image/ImageBuffer.h"
#include "Runtime/Graphics/Texture/ImageCoding.h"
#include "Runtime/Graphics/Texture/Tests/ImageFixtureWriters.h"
#include "Runtime/Graphics/Texture/Tests/TextureTestSupport.h"

using namespace texturetest;
using namespace imagefixture;

namespace
{
using CodedPixel = std::array<int, 4>; // ARGB32 or RGB24 bytes in memory order (unused last for RGB24)

// Adds two readers to the texture fixture, one for single pixels and one that recognises the
// placeholder. Images keep row 0 at the bottom while PNG and JPEG files start with the top row, so
// the tests below flip y whenever they compare a file with a texture.
class ImageCodingTest : public TextureFixture
{
protected:
    // The bytes of the image pixel at (x, y), image row 0 the bottom.
    CodedPixel At(Texture2D& texture, int x, int y)
    {
        ImageReference view;
        // A non-fatal check, because gtest's ASSERT macros return without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(texture.GetImageReference(view, 0, 0));
        // Any format other than RGB24 is read as four bytes per pixel, so call this only for
        // textures of three or four bytes per pixel.
        const int bpp = texture.GetTextureFormat() == kTexFormatRGB24 ? 3 : 4;
        const uint8_t* p = view.GetRowPtr(y) + x * bpp;
        // No byte can equal -1, so an RGB24 pixel never compares equal to a four-byte one by
        // accident.
        return CodedPixel{p[0], p[1], p[2], bpp == 4 ? p[3] : -1};
    }
    // Format and size are checked before any pixel, because the comparison reads exactly 8 rows of
    // 8 × 3 = 24 bytes. Going through GetRowPtr keeps it independent of the texture's row stride,
    // while the reference bytes are tightly packed.
    bool IsPlaceholder(Texture2D& texture)
    {
        ImageReference view;
        if (texture.GetTextureFormat() != kTexFormatRGB24 || texture.GetDataWidth() != 8 ||
            texture.GetDataHeight() != 8 || !texture.GetImageReference(view, 0, 0))
            return false;
        for (int y = 0; y < 8; ++y)
            if (std::memcmp(view.GetRowPtr(y), GetImageCodingPlaceholder() + y * 24, 24) != 0)
                return false;
        return true;
    }
};

// A picture of known top-first RGBA pixels: pixel (x, y) from the top.
uint8_t Channel(int x, int y, int c)
{
    // The sum wraps at 256: (2, 2, 1) gives 74 + 182 + 53 = 309, stored as 53. A step of one in x,
    // y or channel always changes the value, so shifted rows, columns or swapped neighbouring
    // channels show up.
    return uint8_t((x * 37 + y * 91 + c * 53) & 0xFF);
}

// Returns tightly packed rows, top row first when handed to the file writers. With four channels,
// alpha falls by 10 per column, from 255 at x = 0 to 105 at x = 15, so a decoder that drops or
// fixes alpha is caught.
std::vector<uint8_t> Picture(int width, int height, int channels)
{
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                pixels.push_back(channels == 4 && c == 3 ? uint8_t(255 - x * 10) : Channel(x, y, c));
    return pixels;
}

TEST_F(ImageCodingTest, BytesNeitherDecoderTakesGiveThePlaceholder)
{
    // The picture listed from image row 0: a red question mark on white.
    const char* rows[8] = {"WWWRRWWW", "WWWRRWWW", "WWWWWWWW", "WWWRRWWW",
                           "WWWWRRWW", "WRRWWRRW", "WRRWWRRW", "WWRRRRWW"};
    // Row 0 is the bottom of the image, so the dot of the question mark is listed first and its
    // curve last.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            // Rows are 24 bytes and pixels 3, so pixel (3, 0), the first red one, starts at byte
            // 9. Red and white both have 255 in the first channel; only green and blue tell them
            // apart.
            const uint8_t* p = GetImageCodingPlaceholder() + y * 24 + x * 3;
            const bool red = rows[y][x] == 'R';
            EXPECT_EQ(p[0], 255);
            EXPECT_EQ(p[1], red ? 0 : 255) << x << "," << y;
            EXPECT_EQ(p[2], red ? 0 : 255) << x << "," << y;
        }

    // A GIF is a real image format that neither decoder reads, and seven bytes are fewer than the
    // 8-byte PNG signature, so both the unknown and the too-short case are covered.
    const std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255,
                                      ',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 'D', 1, 0, ';'};
    const std::vector<uint8_t> seven = {1, 2, 3, 4, 5, 6, 7};
    for (const std::vector<uint8_t>* bytes : {&seven, &gif})
    {
        Texture2D* texture = NewTexture();
        // The texture starts with another size, another format and a mip chain, so the checks
        // below prove that the placeholder replaced all three.
        ASSERT_TRUE(texture->InitImages(4, 4, kTexFormatARGB32, kTexture2DMipMaps, 1));
        ScopedLogCapture quiet;
        // The load reports true even when it falls back to the placeholder, so a caller cannot
        // detect undecodable bytes from the return value.
        EXPECT_TRUE(LoadImageIntoTexture(*texture, bytes->data(), bytes->size(), false, false));
        EXPECT_TRUE(IsPlaceholder(*texture));
        EXPECT_FALSE(texture->HasMipMap());
        EXPECT_TRUE(texture->IsUploaded());
    }
    Texture2D* texture = NewTexture();
    // A null pointer must not be read even though the length claims 100 bytes.
    EXPECT_TRUE(LoadImageIntoTexture(*texture, nullptr, 100, false, false));
    EXPECT_TRUE(IsPlaceholder(*texture));
}

// One PNG variant together with the pixels it must load as. Alpha comes first in the expected
// pixels although PNG stores it last, and the name labels failures.
struct PngKind
{
    const char* name;
    PngSpec spec;
    std::vector<CodedPixel> expected; // ARGB per picture pixel, top row first
};

// Each block adds one variant and sets just the fields that differ from PngSpec's defaults. The
// first block sets neither depth nor colour type, so the cases rely on those defaults meaning
// 8-bit RGB.
std::vector<PngKind> PngKinds()
{
    std::vector<PngKind> kinds;
    {
        PngKind k{"rgb 8-bit", {}, {}};
        k.spec.width = 3;
        k.spec.height = 2;
        k.spec.rows = {{10, 20, 30, 40, 50, 60, 70, 80, 90}, {1, 2, 3, 4, 5, 6, 7, 8, 9}};
        k.expected = {{255, 10, 20, 30}, {255, 40, 50, 60}, {255, 70, 80, 90},
                      {255, 1, 2, 3},    {255, 4, 5, 6},    {255, 7, 8, 9}};
        kinds.push_back(k);
    }
    {
        PngKind k{"rgba 8-bit", {}, {}};
        k.spec.width = 2;
        k.spec.height = 1;
        k.spec.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
        // Alpha moves to the front: 10, 20, 30, 40 becomes 40, 10, 20, 30. The second pixel has
        // alpha 0 and must keep its colour, so nothing is multiplied by alpha.
        k.spec.rows = {{10, 20, 30, 40, 50, 60, 70, 0}};
        k.expected = {{40, 10, 20, 30}, {0, 50, 60, 70}};
        kinds.push_back(k);
    }
    {
        PngKind k{"grey 8-bit", {}, {}};
        k.spec.width = 2;
        k.spec.height = 2;
        k.spec.colorType = PNG_COLOR_TYPE_GRAY;
        k.spec.rows = {{0, 100}, {200, 255}};
        k.expected = {{255, 0, 0, 0}, {255, 100, 100, 100}, {255, 200, 200, 200}, {255, 255, 255, 255}};
        kinds.push_back(k);
    }
    {
        PngKind k{"grey-alpha 8-bit", {}, {}};
        k.spec.width = 1;
        k.spec.height = 1;
        k.spec.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
        // The grey value 77 is copied into red, green and blue, and 33 becomes the alpha.
        k.spec.rows = {{77, 33}};
        k.expected = {{33, 77, 77, 77}};
        kinds.push_back(k);
    }
    {
        PngKind k{"grey 1-bit", {}, {}};
        k.spec.width = 4;
        k.spec.height = 1;
        k.spec.depth = 1;
        k.spec.colorType = PNG_COLOR_TYPE_GRAY;
        // The leftmost pixel sits in the highest bit, so 1010 reads white, black, white, black.
        // The low four bits only pad the byte.
        k.spec.rows = {{0b10100000}};
        k.expected = {{255, 255, 255, 255}, {255, 0, 0, 0}, {255, 255, 255, 255}, {255, 0, 0, 0}};
        kinds.push_back(k);
    }
    {
        PngKind k{"grey 2-bit", {}, {}};
        k.spec.width = 4;
        k.spec.height = 1;
        k.spec.depth = 2;
        k.spec.colorType = PNG_COLOR_TYPE_GRAY;
        // The bit pairs 00, 01, 10 and 11 are scaled by 85 to span the full range: 0, 85, 170,
        // 255.
        k.spec.rows = {{0b00011011}};
        k.expected = {{255, 0, 0, 0}, {255, 85, 85, 85}, {255, 170, 170, 170}, {255, 255, 255, 255}};
        kinds.push_back(k);
    }
    {
        PngKind k{"grey 4-bit", {}, {}};
        k.spec.width = 2;
        k.spec.height = 1;
        k.spec.depth = 4;
        k.spec.colorType = PNG_COLOR_TYPE_GRAY;
        // The high half of the byte is the left pixel. A 4-bit sample is scaled by 17, so 0xA
        // becomes 0xAA and 0x3 becomes 0x33.
        k.spec.rows = {{0xA3}};
        k.expected = {{255, 0xAA, 0xAA, 0xAA}, {255, 0x33, 0x33, 0x33}};
        kinds.push_back(k);
    }
    {
        PngKind k{"palette with tRNS", {}, {}};
        k.spec.width = 3;
        k.spec.height = 1;
        k.spec.colorType = PNG_COLOR_TYPE_PALETTE;
        k.spec.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
        k.spec.transparency = {0, 128}; // the third entry stays opaque
        // Index 2 gives opaque blue, index 0 red with alpha 0, and index 1 green with alpha 128.
        // Listing the indexes out of order shows that colour and alpha are looked up by index, not
        // by position.
        k.spec.rows = {{2, 0, 1}};
        k.expected = {{255, 0, 0, 255}, {0, 255, 0, 0}, {128, 0, 255, 0}};
        kinds.push_back(k);
    }
    {
        PngKind k{"palette 4-bit", {}, {}};
        k.spec.width = 2;
        k.spec.height = 1;
        k.spec.depth = 4;
        k.spec.colorType = PNG_COLOR_TYPE_PALETTE;
        k.spec.palette = {{1, 2, 3}, {4, 5, 6}};
        // The high half is index 1 and the low half index 0, so the second palette entry comes out
        // first. Packed indexes must not be scaled the way packed grey samples are.
        k.spec.rows = {{0x10}};
        k.expected = {{255, 4, 5, 6}, {255, 1, 2, 3}};
        kinds.push_back(k);
    }
    {
        PngKind k{"rgb 16-bit keeps the high byte", {}, {}};
        k.spec.width = 1;
        k.spec.height = 1;
        k.spec.depth = 16;
        // PNG stores 16-bit samples high byte first: 0x12FF, 0xAB01, 0x0080. Taking the high byte
        // gives 0x12, where rounding to the nearest 8-bit value would give 0x13.
        k.spec.rows = {{0x12, 0xFF, 0xAB, 0x01, 0x00, 0x80}};
        k.expected = {{255, 0x12, 0xAB, 0x00}};
        kinds.push_back(k);
    }
    {
        PngKind k{"grey with gAMA 45455", {}, {}};
        k.spec.width = 3;
        k.spec.height = 1;
        k.spec.colorType = PNG_COLOR_TYPE_GRAY;
        k.spec.gamma = 0.45455;
        // The expected greys fit an exponent of 1 / (0.45455 × 2.0), about 1.1. For 128 that is
        // (128 / 255) to the power 1.1, about 0.4685, which is 119 of 255.
        k.spec.rows = {{64, 128, 192}};
        k.expected = {{255, 56, 56, 56}, {255, 119, 119, 119}, {255, 187, 187, 187}};
        kinds.push_back(k);
    }
    {
        PngKind k{"interlaced rgb", {}, {}};
        // Interlacing works on 8×8 tiles, and 9×7 is a multiple of 8 in neither direction, so the
        // passes have to cope with incomplete tiles.
        k.spec.width = 9;
        k.spec.height = 7;
        k.spec.interlaced = true;
        const std::vector<uint8_t> pixels = Picture(9, 7, 3);
        // A row is 9 pixels × 3 bytes = 27 bytes.
        for (int y = 0; y < 7; ++y)
            k.spec.rows.emplace_back(pixels.begin() + y * 27, pixels.begin() + (y + 1) * 27);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x)
                k.expected.push_back({255, Channel(x, y, 0), Channel(x, y, 1), Channel(x, y, 2)});
        kinds.push_back(k);
    }
    return kinds;
}

TEST_F(ImageCodingTest, EachPngKindLoadsAsARGB32WithTheTopRowLast)
{
    for (const PngKind& kind : PngKinds())
    {
        const std::vector<uint8_t> bytes = WritePng(kind.spec);
        ASSERT_FALSE(bytes.empty()) << kind.name;
        Texture2D* texture = NewTexture();
        ScopedLogCapture log;
        ASSERT_TRUE(LoadImageIntoTexture(*texture, bytes.data(), bytes.size(), false, false)) << kind.name;
        // A well-formed file must also load silently, so a library warning counts as a failure
        // here.
        EXPECT_EQ(log.Count(), 0u) << kind.name << log.All();
        ASSERT_EQ(texture->GetTextureFormat(), TextureFormat(kTexFormatARGB32)) << kind.name;
        ASSERT_EQ(texture->GetDataWidth(), kind.spec.width) << kind.name;
        ASSERT_EQ(texture->GetDataHeight(), kind.spec.height) << kind.name;
        // Here y counts from the top, as the expected list does. In a picture of height 2, y = 0
        // is read from image row 1 and compared with the first entries of the list.
        for (int y = 0; y < kind.spec.height; ++y)
            for (int x = 0; x < kind.spec.width; ++x)
                EXPECT_EQ(At(*texture, x, kind.spec.height - 1 - y), kind.expected[size_t(y) * kind.spec.width + x])
                    << kind.name << " at " << x << "," << y << " from the top";
    }
}

TEST_F(ImageCodingTest, JpegLoadsAsRGB24WithTheTopRowLast)
{
    // Four flat 8×8 quadrants: red top left, green top right, blue bottom left, grey bottom right.
    const int side = 16;
    std::vector<uint8_t> rgb;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            const bool top = y < 8, left = x < 8;
            const std::array<uint8_t, 3> c = top ? (left ? std::array<uint8_t, 3>{255, 0, 0} : std::array<uint8_t, 3>{0, 255, 0})
                                                 : (left ? std::array<uint8_t, 3>{0, 0, 255} : std::array<uint8_t, 3>{128, 128, 128});
            rgb.insert(rgb.end(), c.begin(), c.end());
        }
    const std::vector<uint8_t> jpeg = WriteJpeg(side, side, 3, rgb);
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(LoadImageIntoTexture(*texture, jpeg.data(), jpeg.size(), false, false));
    ASSERT_EQ(texture->GetTextureFormat(), TextureFormat(kTexFormatRGB24));
    ASSERT_EQ(texture->GetDataWidth(), side);
    // The points lie inside the quadrants, clear of the edges at 8 where lossy coding may mix
    // colours. Image row 12 is file row 15 - 12 = 3, which is in the top half.
    const struct
    {
        int x, y; // image coordinates, row 0 the bottom
        CodedPixel rgb;
    } checks[] = {{3, 12, {255, 0, 0, -1}}, {12, 12, {0, 255, 0, -1}}, {3, 3, {0, 0, 255, -1}}, {12, 3, {128, 128, 128, -1}}};
    for (const auto& c : checks)
    {
        const CodedPixel p = At(*texture, c.x, c.y);
        // JPEG is lossy, so values are compared within a tolerance. The unused fourth entry is
        // skipped.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(p[i], c.rgb[i], 12) << c.x << "," << c.y << " channel " << i;
    }

    // Greyscale: one component replicated into red, green and blue.
    std::vector<uint8_t> grey;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            grey.push_back(y < 4 ? 200 : 40);
    const std::vector<uint8_t> greyJpeg = WriteJpeg(8, 8, 1, grey);
    // The same texture still holds the 16×16 picture, so this load also has to change its size.
    ASSERT_TRUE(LoadImageIntoTexture(*texture, greyJpeg.data(), greyJpeg.size(), false, false));
    ASSERT_EQ(texture->GetTextureFormat(), TextureFormat(kTexFormatRGB24));
    // Image row 7 is file row 0, from the bright half, and image row 0 is file row 7, from the
    // dark one.
    for (const auto& [y, value] : {std::pair{7, 200}, std::pair{0, 40}})
    {
        const CodedPixel p = At(*texture, 2, y);
        // Equality is exact despite the lossy coding, because all three channels come from one
        // decoded component.
        EXPECT_EQ(p[0], p[1]);
        EXPECT_EQ(p[1], p[2]);
        EXPECT_NEAR(p[0], value, 6);
    }
}

TEST_F(ImageCodingTest, ATextureOfTheFilesSizeAndFormatIsNotReinitialised)
{
    const std::vector<uint8_t> png = WritePngPixels(4, 4, 3, Picture(4, 4, 3));
    Texture2D* texture = NewTexture();
    // Size and format already match what the PNG decodes to. Level 0 takes 4 × 4 × 4 = 64 bytes,
    // so byte 64 is the first one of the next level; 205 is the value these tests expect in pixels
    // not yet written.
    ASSERT_TRUE(texture->InitImages(4, 4, kTexFormatARGB32, kTexture2DMipMaps, 1));
    const uint8_t* before = texture->GetRawImageData();
    ASSERT_TRUE(LoadImageIntoTexture(*texture, png.data(), png.size(), false, false));
    // An unchanged pointer shows that the decoder wrote into the existing buffer.
    EXPECT_EQ(texture->GetRawImageData(), before);
    EXPECT_TRUE(texture->HasMipMap());
    // The level above was rebuilt from the new pixels.
    EXPECT_NE(texture->GetRawImageData()[64], 205);

    // Another size: re-initialised at the file's size, the mip setting kept.
    const std::vector<uint8_t> wide = WritePngPixels(8, 2, 3, Picture(8, 2, 3));
    ASSERT_TRUE(LoadImageIntoTexture(*texture, wide.data(), wide.size(), false, false));
    EXPECT_EQ(texture->GetDataWidth(), 8);
    EXPECT_EQ(texture->GetDataHeight(), 2);
    EXPECT_TRUE(texture->HasMipMap());
    // The chain for 8×2 is 8×2, 4×1, 2×1 and 1×1, which makes four levels.
    EXPECT_EQ(device.uploads.back().mipCount, 4);
}

TEST_F(ImageCodingTest, MarkNonReadableDropsTheCpuCopyAfterTheUpload)
{
    const std::vector<uint8_t> png = WritePngPixels(2, 2, 3, Picture(2, 2, 3));
    Texture2D* texture = NewTexture();
    // The last argument asks for the CPU copy to be dropped. The pixels must reach the device
    // first, since no other copy remains afterwards.
    ASSERT_TRUE(LoadImageIntoTexture(*texture, png.data(), png.size(), false, true));
    EXPECT_FALSE(texture->IsReadable());
    EXPECT_TRUE(texture->IsDataDiscarded());
    EXPECT_FALSE(texture->HasCPUCopy());
    ASSERT_FALSE(device.uploads.empty());
    EXPECT_EQ(device.uploads.back().width, 2);
    // Loading again into the texture without a CPU copy still decodes.
    ASSERT_TRUE(LoadImageIntoTexture(*texture, png.data(), png.size(), false, false));
    // Size and format already matched before this second load, so deciding on those alone to reuse
    // the buffer would leave the decoder with nowhere to write.
    EXPECT_EQ(texture->GetTextureFormat(), TextureFormat(kTexFormatARGB32));
    EXPECT_EQ(texture->GetDataWidth(), 2);
}

TEST_F(ImageCodingTest, ACompressionRequestIsNeverHonoured)
{
    const std::vector<uint8_t> png = WritePngPixels(4, 4, 3, Picture(4, 4, 3));
    Texture2D* texture = NewTexture();
    // The request to compress is passed as true, yet the texture ends up in the same format as
    // without it.
    EXPECT_TRUE(LoadImageIntoTexture(*texture, png.data(), png.size(), true, false));
    EXPECT_EQ(texture->GetTextureFormat(), TextureFormat(kTexFormatARGB32));

    // The decoders themselves, asked to compress, hand their pixels over as RGBA32 scratch.
    uint8_t* scratch = nullptr;
    // Called directly, the decoder sets the texture up as DXT5 and returns the uncompressed pixels
    // through scratch, leaving the compression to its caller.
    ASSERT_TRUE(DecodePNGIntoTexture(*texture, png.data(), png.size(), true, scratch));
    ASSERT_NE(scratch, nullptr);
    EXPECT_EQ(texture->GetTextureFormat(), TextureFormat(kTexFormatDXT5));
    // A row of 4 RGBA pixels is 16 bytes, so scratch row 3 starts at byte 48. The scratch pixels
    // are bottom row first, like a texture's.
    const int top = 3 * 16; // the first file row lands in scratch row 3
    EXPECT_EQ(scratch[top + 0], Channel(0, 0, 0));
    EXPECT_EQ(scratch[top + 1], Channel(0, 0, 1));
    // The source has no alpha channel, so the decoder has to fill in full opacity.
    EXPECT_EQ(scratch[top + 3], 255);
    // The scratch buffer belongs to the caller and has to be returned through its matching free
    // function.
    FreeImageCodingScratch(scratch);
}

TEST_F(ImageCodingTest, SidesTheTextureCannotHoldFailTheDecoderInsteadOfFillingTheOldImage)
{
    std::vector<uint8_t> row(10001 * 3, 90);
    const std::vector<uint8_t> widePng = WritePngPixels(10001, 1, 3, row);
    const std::vector<uint8_t> wideJpeg = WriteJpeg(10001, 1, 3, row);
    std::vector<uint8_t> hugePng = WritePngPixels(1, 1, 3, {1, 2, 3});
    // One past libpng's default width limit of 1000000, so the library can refuse this header
    // itself, while the 10001-pixel files are well formed and must be stopped by the texture's own
    // limit.
    PatchPngWidth(hugePng, 1000001);
    // The cast adds const so that all the list elements have the same pointer type, which the
    // range-for needs to deduce the list.
    for (const std::vector<uint8_t>* bytes : {&widePng, &wideJpeg, static_cast<const std::vector<uint8_t>*>(&hugePng)})
    {
        Texture2D* texture = NewTexture();
        ASSERT_TRUE(texture->InitImages(4, 4, kTexFormatARGB32, 0, 1));
        ASSERT_TRUE(texture->InitImages(4, 4, kTexFormatRGB24, 0, 1));
        uint8_t* scratch = nullptr;
        ScopedLogCapture log;
        // Both decoders get each file. One refuses it as not its format and the other because of
        // its width, and neither may touch the texture, as the old width and the first byte then
        // show.
        EXPECT_FALSE(DecodePNGIntoTexture(*texture, bytes->data(), bytes->size(), false, scratch));
        EXPECT_FALSE(DecodeJPEGIntoTexture(*texture, bytes->data(), bytes->size(), false, scratch));
        EXPECT_EQ(texture->GetDataWidth(), 4);
        EXPECT_EQ(texture->GetRawImageData()[0], 205) << "no row was written";
        // The full load recovers from both failures by installing the placeholder and still
        // reports success.
        EXPECT_TRUE(LoadImageIntoTexture(*texture, bytes->data(), bytes->size(), false, false));
        EXPECT_TRUE(IsPlaceholder(*texture));
    }
}

TEST_F(ImageCodingTest, DamagedFilesGiveTheirPixelsOrThePlaceholderNeverACrash)
{
    const std::vector<uint8_t> png = WritePngPixels(16, 16, 4, Picture(16, 16, 4));
    const std::vector<uint8_t> jpeg = WriteJpeg(16, 16, 3, Picture(16, 16, 3));
    // Four components per pixel is a layout that the JPEG decoder does not accept, although the
    // file itself is intact.
    const std::vector<uint8_t> cmyk = WriteJpeg(8, 8, 4, std::vector<uint8_t>(8 * 8 * 4, 100));
    std::vector<uint8_t> twelveBit = jpeg;
    // Only the declared sample precision changes, to 12 bits. The decoder must give up on the
    // header instead of misreading the 8-bit data behind it.
    ASSERT_TRUE(PatchJpegPrecision(twelveBit, 12));
    ScopedLogCapture quiet;
    Texture2D* texture = NewTexture();
    for (const std::vector<uint8_t>* bytes : {&cmyk, static_cast<const std::vector<uint8_t>*>(&twelveBit)})
    {
        EXPECT_TRUE(LoadImageIntoTexture(*texture, bytes->data(), bytes->size(), false, false));
        EXPECT_TRUE(IsPlaceholder(*texture));
    }
    // The first round passes a length of zero with a valid pointer, and the last passes nine
    // tenths of the file.
    for (int tenth = 0; tenth < 10; ++tenth)
    {
        // A PNG cut short never decodes: libpng is not left reading bytes that were not there.
        EXPECT_TRUE(LoadImageIntoTexture(*texture, png.data(), png.size() * tenth / 10, false, false));
        EXPECT_TRUE(IsPlaceholder(*texture)) << tenth;
        // A JPEG cut short decodes what it has (the memory source ends the data) or nothing.
        EXPECT_TRUE(LoadImageIntoTexture(*texture, jpeg.data(), jpeg.size() * tenth / 10, false, false));
        // The PNG load just before left the placeholder in the texture, so a width of 16 can only
        // come from this JPEG.
        EXPECT_TRUE(IsPlaceholder(*texture) || texture->GetDataWidth() == 16) << tenth;
    }
    for (const std::vector<uint8_t>* original : {&png, &jpeg})
        for (size_t at = 0; at < original->size(); at += 7)
        {
            std::vector<uint8_t> bytes = *original;
            // One byte in seven is damaged in turn, each time in a fresh copy, so signature,
            // headers and data are all hit by single errors. The mask is not zero, so the byte
            // always changes.
            bytes[at] ^= 0x5A;
            EXPECT_TRUE(LoadImageIntoTexture(*texture, bytes.data(), bytes.size(), false, false));
            // Whether the damaged file decoded or not, the texture must end with readable pixels:
            // its own or the placeholder's.
            EXPECT_TRUE(texture->HasCPUCopy());
        }
}

TEST_F(ImageCodingTest, PngEncodingRoundTripsWithTheTopRowFirst)
{
    const int width = 5, height = 3;
    Image rgb(width, height, kTexFormatRGB24);
    // Here y is an image row counted from the bottom, so Channel(x, 0, c) belongs to the last row
    // of the file.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                rgb.GetRowPtr(y)[x * 3 + c] = Channel(x, y, c);
    Image bgr(width, height, kTexFormatBGR24);
    BlitImage(bgr, rgb, kImageBlitCopy);

    DynamicArray<uint8_t> fromRGB, fromBGR;
    ASSERT_TRUE(EncodeImageToPNG(rgb, fromRGB));
    ASSERT_TRUE(EncodeImageToPNG(bgr, fromBGR));
    // The BGR24 image holds the same picture with its bytes swapped, so both encodings must pass
    // the same checks. A missing swap would show as exchanged red and blue.
    for (const DynamicArray<uint8_t>* encoded : {&fromRGB, &fromBGR})
    {
        std::vector<uint8_t> bytes(encoded->begin(), encoded->end());
        PngHeader header;
        ASSERT_TRUE(ReadPngHeader(bytes.data(), bytes.size(), header));
        EXPECT_EQ(header.width, uint32_t(width));
        EXPECT_EQ(header.height, uint32_t(height));
        EXPECT_EQ(header.depth, 8);
        EXPECT_EQ(header.colorType, PNG_COLOR_TYPE_RGB);
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(DecodePngRGBA(bytes, w, h, rgba));
        // File row 0 is image row height − 1.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(rgba[(size_t(y) * width + x) * 4 + c], Channel(x, height - 1 - y, c));
        // And back into a texture: the same image rows as the source.
        Texture2D* texture = NewTexture();
        ASSERT_TRUE(LoadImageIntoTexture(*texture, bytes.data(), bytes.size(), false, false));
        // Encoding flips the rows once and loading flips them back, so image row y is compared
        // with the same y.
        for (int y = 0; y < height; ++y)
            EXPECT_EQ(At(*texture, 1, y),
                      (CodedPixel{255, Channel(1, y, 0), Channel(1, y, 1), Channel(1, y, 2)}));
    }

    // RGBA32 and other layouts go out with alpha (colour type 6); RGB565 without.
    Image one(1, 1, kTexFormatRGBA32);
    const uint8_t pixel[4] = {9, 8, 7, 6};
    std::memcpy(one.GetImageData(), pixel, 4);
    Image rgb565(2, 2, kTexFormatRGB565);
    // Only the colour type of this image is checked, so its pixel values do not matter.
    BlitImage(rgb565, rgb, kImageBlitCopy);
    DynamicArray<uint8_t> single, packed;
    ASSERT_TRUE(EncodeImageToPNG(one, single));
    ASSERT_TRUE(EncodeImageToPNG(rgb565, packed));
    PngHeader header;
    ASSERT_TRUE(ReadPngHeader(single.data(), single.size(), header));
    EXPECT_EQ(header.colorType, PNG_COLOR_TYPE_RGB_ALPHA);
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(DecodePngRGBA(std::vector<uint8_t>(single.begin(), single.end()), w, h, rgba));
    // PNG is lossless, so the comparison is exact, and the low alpha of 6 must leave the colour
    // bytes as they were.
    EXPECT_EQ(rgba, std::vector<uint8_t>(pixel, pixel + 4));
    ASSERT_TRUE(ReadPngHeader(packed.data(), packed.size(), header));
    EXPECT_EQ(header.colorType, PNG_COLOR_TYPE_RGB);

    // An empty image is a library error: false, and nothing appended.
    DynamicArray<uint8_t> none;
    EXPECT_FALSE(EncodeImageToPNG(ImageReference(), none));
    EXPECT_TRUE(none.empty());
}

TEST_F(ImageCodingTest, JpegEncodingRoundTripsAndPassesTheQualityThrough)
{
    const int width = 16, height = 16;
    Image rgb(width, height, kTexFormatRGB24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = rgb.GetRowPtr(y) + x * 3;
            p[0] = y >= 8 ? 250 : 10; // the top half red
            p[1] = 20;
            p[2] = x >= 8 ? 240 : 30; // the right half blue
        }
    Image bgr(width, height, kTexFormatBGR24);
    BlitImage(bgr, rgb, kImageBlitCopy);
    DynamicArray<uint8_t> fromRGB, fromBGR;
    ASSERT_TRUE(EncodeImageToJPEG(rgb, fromRGB, 90));
    ASSERT_TRUE(EncodeImageToJPEG(bgr, fromBGR, 90));
    std::vector<uint8_t> a(fromRGB.begin(), fromRGB.end()), b(fromBGR.begin(), fromBGR.end());
    // The same pixels at the same quality must give the same file byte for byte, so the order of
    // the source channels has no influence on the result.
    EXPECT_EQ(a, b);
    int w = 0, h = 0;
    std::vector<uint8_t> decoded;
    ASSERT_TRUE(DecodeJpegRGB(a, w, h, decoded));
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, height);
    // File row 0 (the top) holds image row 15: red.
    EXPECT_NEAR(decoded[(0 * width + 2) * 3 + 0], 250, 12);
    // Columns 2 and 13 stay clear of the colour change at column 8. This reads the blue byte of
    // pixel 13: 13 × 3 + 2 = 41.
    EXPECT_NEAR(decoded[(0 * width + 13) * 3 + 2], 240, 12);
    // File row 15 is image row 0, in the half with little red. Together with the check on row 0
    // this catches a picture written upside down.
    EXPECT_NEAR(decoded[(15 * width + 2) * 3 + 0], 10, 12);
    EXPECT_NEAR(decoded[(15 * width + 2) * 3 + 2], 30, 12);

    // Noise at high quality passes the 65535-byte buffer several times; low quality is far smaller.
    Image noise(256, 256, kTexFormatRGBA32);
    uint32_t state = 12345;
    for (int i = 0; i < 256 * 256 * 4; ++i)
    {
        // The seed is fixed, so each run encodes the same noise, and the unsigned arithmetic wraps
        // by definition. The top byte is taken because the low bits of such a generator repeat
        // after short periods.
        state = state * 1664525u + 1013904223u;
        noise.GetImageData()[i] = uint8_t(state >> 24);
    }
    DynamicArray<uint8_t> fine, coarse;
    ASSERT_TRUE(EncodeImageToJPEG(noise, fine, 100));
    ASSERT_TRUE(EncodeImageToJPEG(noise, coarse, 10));
    EXPECT_GT(fine.size(), size_t(65535));
    // The coarse file must be under a third of the fine one, which would fail if the quality
    // argument were ignored.
    EXPECT_LT(coarse.size() * 3, fine.size());
    ASSERT_TRUE(DecodeJpegRGB(std::vector<uint8_t>(fine.begin(), fine.end()), w, h, decoded));
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 256);

    // A library error (an empty image) returns false instead of ending the process.
    DynamicArray<uint8_t> none;
    ScopedLogCapture quiet;
    // libjpeg's default error handler exits the process, so the encoder has to leave the library
    // another way to be able to return false.
    EXPECT_FALSE(EncodeImageToJPEG(ImageReference(), none, 75));
    EXPECT_TRUE(none.empty());
}

TEST_F(ImageCodingTest, SaveImageAsPNGWritesTheWholeFile)
{
    TemporaryFolder folder;
    Image rgb(3, 2, kTexFormatRGB24);
    // 3 × 2 pixels × 3 bytes = 18. The largest value is 17 × 13 = 221, so nothing wraps and all
    // the bytes differ.
    for (int i = 0; i < 18; ++i)
        rgb.GetImageData()[i] = uint8_t(i * 13);
    const std::string path = folder.Path() + "/shot.png";
    ASSERT_TRUE(SaveImageAsPNG(rgb, path.c_str()));
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(DecodePngRGBA(bytes, w, h, rgba));
    EXPECT_EQ(w, 3);
    // The first pixel of the file is the left pixel of the top row, which is image row 1 of 2.
    EXPECT_EQ(rgba[0], rgb.GetRowPtr(1)[0]);
    ScopedLogCapture log;
    // The folder in this path does not exist, and saving is expected to fail instead of creating
    // it.
    EXPECT_FALSE(SaveImageAsPNG(rgb, (folder.Path() + "/missing/shot.png").c_str()));
    EXPECT_EQ(log.Count(), 1u) << "the file layer's message";
    // This comes after the message count was checked, so whatever an empty image logs does not
    // affect it.
    EXPECT_FALSE(SaveImageAsPNG(ImageReference(), (folder.Path() + "/empty.png").c_str()));
}
} // namespace
