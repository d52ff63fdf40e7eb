/*
 * Exercises Texture2D against a recording device: the life of its CPU copy, its stored form, the
 * sizes it takes on the device, its uploads, and the queue that hands textures from a loading
 * thread to the main thread. Results are read from the copy's bytes, from device.uploads (what was
 * sent) or from the text of the device calls. Those records accumulate, so tests clear them right
 * before the step they examine. Expected stored forms are built byte by byte and not with the
 * class's own writer, so a layout change cannot hide in a round trip. Device capabilities are
 * shared state and are set before the sizes that depend on them are computed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <atomic>
#include <thread>

#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/Graphics/Image/ImageBuffer.h"
#include "Runtime/Graphics/Texture/Tests/TextureTestSupport.h"
#include "Runtime/Player/SerializedFile/PersistentManager.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

using namespace texturetest;
using objectmodeltest::ReadStoredForm;
using objectmodeltest::WriteStoredForm;

namespace
{
class Texture2DTest : public TextureFixture
{
};

// Writes the low byte first. The cast to unsigned keeps the shift well defined for negative
// values: -1 becomes four bytes of 0xFF, and 10001 (0x2711) becomes 11 27 00 00 in hex.
void AppendInt(std::vector<uint8_t>& bytes, int32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(uint8_t(uint32_t(value) >> shift));
}

// The defaults describe a valid texture: 2 × 2 Alpha8 pixels of one byte make 4 bytes. Tests
// change a few fields to break it. byteCount and dataBytes are separate so that a stream can claim
// more data than it carries.
struct StoredHeader
{
    int32_t width = 2, height = 2, completeSize = 4, format = kTexFormatAlpha8;
    uint8_t mipMap = 0;
    int32_t imageCount = 1;
    int32_t byteCount = 4;
    int32_t dataBytes = 4; // bytes actually present
};

// The stored form with an empty name.
std::vector<uint8_t> Stored(const StoredHeader& h)
{
    std::vector<uint8_t> bytes;
    // A string is stored as its length and then its characters, so an empty name is this single
    // zero.
    AppendInt(bytes, 0); // m_Name
    AppendInt(bytes, h.width);
    AppendInt(bytes, h.height);
    AppendInt(bytes, h.completeSize);
    AppendInt(bytes, h.format);
    bytes.push_back(h.mipMap);
    bytes.push_back(1); // readable
    bytes.push_back(1); // read allowed
    // The name length and four ints fill 20 bytes and the three flags end at 23; one byte of
    // padding puts the next int at 24.
    bytes.push_back(0); // alignment
    AppendInt(bytes, h.imageCount);
    AppendInt(bytes, 2); // dimension
    AppendInt(bytes, 1); // filter
    AppendInt(bytes, 1); // aniso
    AppendInt(bytes, 0); // mip bias 0.0f
    AppendInt(bytes, 0); // wrap
    AppendInt(bytes, 0); // usage mode
    AppendInt(bytes, 0); // colour space
    AppendInt(bytes, h.byteCount);
    // The loop follows dataBytes, not the announced byteCount. Values count up from 10, so a
    // shifted read would be noticed.
    for (int i = 0; i < h.dataBytes; ++i)
        bytes.push_back(uint8_t(10 + i));
    // The header takes 60 bytes, so the padding depends on the data: 3 bytes of pixels end at 63
    // and get one byte more.
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
    return bytes;
}

TEST_F(Texture2DTest, InitImagesChecksSidesAndFormat)
{
    Texture2D* texture = NewTexture();
    {
        ScopedLogCapture log;
        // 10000 is the longest side allowed, checked for width and height separately.
        EXPECT_TRUE(texture->InitImages(10000, 1, kTexFormatAlpha8, 0, 1));
        EXPECT_TRUE(texture->InitImages(1, 10000, kTexFormatAlpha8, 0, 1));
        EXPECT_EQ(log.Count(), 0u);
    }
    // These are the first value above the limit and the first below zero. Each is tried as width
    // and as height, which explains the two messages expected.
    for (int side : {10001, -1})
    {
        ScopedLogCapture log;
        EXPECT_FALSE(texture->InitImages(side, 4, kTexFormatRGBA32, 0, 1));
        EXPECT_FALSE(texture->InitImages(4, side, kTexFormatRGBA32, 0, 1));
        EXPECT_EQ(Lines(log), std::vector<std::string>(2, "Texture has out of range width / height"));
        EXPECT_EQ(log.Entries()[0].level, log.Entries()[1].level);
    }
    for (TextureFormat format : {0u, 15u, 37u, 60u, 200u})
    {
        ScopedLogCapture log;
        EXPECT_FALSE(texture->InitImages(4, 4, format, 0, 1)) << format;
        EXPECT_EQ(Lines(log), std::vector<std::string>{"TextureFormat is invalid!"});
    }
    // Totals past 32 bits fail without a message.
    ScopedLogCapture log;
    EXPECT_FALSE(texture->InitImages(10000, 10000, kTexFormatARGBFloat, kTexture2DMipMaps, 2));
    // One image takes 1000 × 1000 × 4 = 4,000,000 bytes, so 1100 of them need 4,400,000,000, more
    // than 32 bits can count. A product computed in 32 bits would wrap to a small size and
    // allocate too little.
    EXPECT_FALSE(texture->InitImages(1000, 1000, kTexFormatRGBA32, 0, 1100));
    EXPECT_FALSE(texture->InitImages(4, 4, kTexFormatRGBA32, 0, -1));
    EXPECT_EQ(log.Count(), 0u);
    // The last successful call made a 1 × 10000 texture; a width of 1 shows that no failed call
    // altered it.
    EXPECT_EQ(texture->GetDataWidth(), 1); // unchanged by the failures
}

TEST_F(Texture2DTest, NewImagesHoldByte205)
{
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitImages(5, 3, kTexFormatRGB24, kTexture2DMipMaps, 2));
    // The complete size covers one image with all its levels; the image count is not part of it.
    EXPECT_EQ(texture->GetCompleteImageSize(), CalculateImageMipMapSize(5, 3, kTexFormatRGB24));
    EXPECT_EQ(texture->GetImageCount(), 2);
    EXPECT_EQ(texture->GetDimension(), 2);
    EXPECT_TRUE(texture->HasMipMap());
    EXPECT_FALSE(texture->IsPowerOfTwo());
    // Two images plus 3 bytes, the one spare RGB24 pixel allocated behind the last image, which is
    // filled as well.
    const size_t bytes = size_t(texture->GetCompleteImageSize()) * 2 + 3;
    for (size_t i = 0; i < bytes; ++i)
        ASSERT_EQ(texture->GetRawImageData()[i], 205) << i;
    // Re-creating with the keep flag frees the old block too (a leak otherwise) and spares the GPU images.
    texture->UploadImageData(true);
    device.ClearCalls();
    ASSERT_TRUE(texture->InitImages(4, 4, kTexFormatRGBA32, kTexture2DKeepGpuImages, 1));
    EXPECT_TRUE(device.Calls("DeleteTexture").empty());
    // The same call without the keep flag does delete the device texture, once.
    ASSERT_TRUE(texture->InitImages(4, 4, kTexFormatRGBA32, 0, 1));
    EXPECT_EQ(device.Calls("DeleteTexture").size(), 1u);
}

TEST_F(Texture2DTest, ACallerWritingTheFirstImageGetsOnlyTheRestFilled)
{
    Texture2D* texture = NewTexture();
    // The last flag promises that the caller will write image 0 itself, so InitImages may leave
    // that part unfilled.
    const int flags = kTexture2DMipMaps | kTexture2DUploadHint | kTexture2DCallerWritesFirstImage;
    ASSERT_TRUE(texture->InitImages(5, 3, kTexFormatRGB24, flags, 2));
    EXPECT_EQ(texture->GetInitFlags(), kTexture2DMipMaps | kTexture2DUploadHint) << "the bit is not kept";
    const size_t first = size_t(texture->GetCompleteImageSize());
    // What follows image 0 (image 1 and the pixel of slack) is fresh; image 0 is the caller's to write.
    for (size_t i = first; i < first * 2 + 3; ++i)
        ASSERT_EQ(texture->GetRawImageData()[i], 205) << i;

    // The same byte size again keeps the block: image 0 as it was, the rest fresh again.
    uint8_t* block = texture->GetRawImageData();
    block[0] = 1;
    // One mark goes into each image: image 0's must survive the next call, image 1's must be
    // overwritten with the fill.
    block[first] = 2;
    ASSERT_TRUE(texture->InitImages(5, 3, kTexFormatRGB24, flags, 2));
    // Code that kept the pointer relies on this: an equal byte size with the flag set does not
    // move the block.
    EXPECT_EQ(texture->GetRawImageData(), block);
    EXPECT_EQ(block[0], 1);
    EXPECT_EQ(block[first], 205);
    // Another size, or no flag, gets a new block.
    ASSERT_TRUE(texture->InitImages(6, 3, kTexFormatRGB24, flags, 2));
    EXPECT_EQ(texture->GetDataWidth(), 6);
    block = texture->GetRawImageData();
    // Same size, but without the flag: the block is replaced, and image 0 gets the fill too.
    ASSERT_TRUE(texture->InitImages(6, 3, kTexFormatRGB24, kTexture2DMipMaps, 2));
    EXPECT_NE(texture->GetRawImageData(), block);
    for (int i = 0; i < texture->GetCompleteImageSize(); ++i)
        ASSERT_EQ(texture->GetRawImageData()[i], 205) << i;
}

TEST_F(Texture2DTest, NativeTexturesGetNoCPUCopy)
{
    Texture2D* texture = NewTexture();
    // The last argument is an existing device texture. A nonzero value makes InitImages register
    // it and allocate no pixels.
    ASSERT_TRUE(texture->InitImages(8, 8, kTexFormatRGBA32, 0, 1, 1234));
    EXPECT_FALSE(texture->HasCPUCopy());
    EXPECT_EQ(device.Calls("RegisterNativeTexture").size(), 1u);
}

TEST_F(Texture2DTest, StoredFormRoundTripsAndHasItsLayout)
{
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitImages(2, 2, kTexFormatAlpha8, 0, 1));
    // Writes the same values 10 to 13 that Stored puts into its data, replacing the fill.
    for (int i = 0; i < 4; ++i)
        texture->GetRawImageData()[i] = uint8_t(10 + i);
    const std::vector<uint8_t> written = WriteStoredForm(*texture);
    EXPECT_EQ(written, Stored(StoredHeader()));

    Texture2D* copy = NewTexture();
    // Consuming exactly as many bytes as were written matters because another field or object
    // would follow in a real stream.
    EXPECT_EQ(ReadStoredForm(*copy, written), written.size());
    ASSERT_TRUE(copy->HasCPUCopy());
    EXPECT_EQ(std::memcmp(copy->GetRawImageData(), texture->GetRawImageData(), 4), 0);
    EXPECT_EQ(copy->GetGLWidth(), 2);
    // The device size is derived while reading and not stored: 1 / 2 = 0.5.
    EXPECT_EQ(copy->GetTexelSizeX(), 0.5f);
    EXPECT_EQ(WriteStoredForm(*copy), written);
}

TEST_F(Texture2DTest, CorruptImageDataIsDropped)
{
    // Starts each case from a fresh valid header and applies one change, so a rejection can be
    // traced to that change.
    const auto header = [](auto change)
    {
        StoredHeader h;
        change(h);
        return h;
    };
    // Several cases agree with themselves in part and fail on one check. The mip-mapped one
    // announces 16 bytes, but its levels need 16 + 4 + 1 = 21. With 65536 images of 65536 bytes
    // the product is 2^32, which wraps to 0 in 32 bits and would then equal the byteCount of 0.
    // The last announces 64 bytes and carries 6.
    const std::vector<StoredHeader> cases = {
        header([](StoredHeader& h) { h.byteCount = 3, h.dataBytes = 3; }),
        header([](StoredHeader& h) { h.byteCount = 8, h.dataBytes = 8; }),
        header([](StoredHeader& h) { h.format = 0; }),
        header([](StoredHeader& h) { h.format = 15; }),
        header([](StoredHeader& h) { h.format = 37; }),
        header([](StoredHeader& h) { h.format = 60; }),
        header([](StoredHeader& h) { h.format = 200; }),
        header([](StoredHeader& h) { h.width = -1; }),
        header([](StoredHeader& h) { h.width = 10001; }),
        header([](StoredHeader& h) { h.height = 10001; }),
        header([](StoredHeader& h) { h.width = 4, h.height = 4; }),                      // layout needs 16
        header([](StoredHeader& h) { h.format = kTexFormatDXT5, h.completeSize = 4; }), // one block is 16
        header([](StoredHeader& h) { h.mipMap = 1, h.width = 4, h.height = 4, h.completeSize = 16, h.byteCount = 16, h.dataBytes = 16; }),
        header([](StoredHeader& h) { h.imageCount = 65536, h.completeSize = 65536, h.byteCount = 0, h.dataBytes = 0; }),
        header([](StoredHeader& h) { h.imageCount = -1; }),
        header([](StoredHeader& h) { h.byteCount = 64, h.dataBytes = 6; }), // truncated
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        Texture2D* texture = NewTexture();
        texture->SetName("Broken");
        ASSERT_TRUE(texture->InitImages(4, 4, kTexFormatRGBA32, 0, 1)); // an old copy that the read replaces
        ScopedLogCapture log;
        std::vector<uint8_t> bytes = Stored(cases[i]);
        // The name is read from the stream too: keep it.
        bytes.erase(bytes.begin(), bytes.begin() + 4);
        // "Broken", its length (6, little-endian) first and two bytes of padding after; sized once and
        // filled in place (growing it trips a false overflow warning of the optimiser).
        const uint8_t name[12] = {6, 0, 0, 0, 'B', 'r', 'o', 'k', 'e', 'n', 0, 0};
        std::vector<uint8_t> named(sizeof(name) + bytes.size());
        std::memcpy(named.data(), name, sizeof(name));
        if (!bytes.empty())
            std::memcpy(named.data() + sizeof(name), bytes.data(), bytes.size());
        ReadStoredForm(*texture, named);
        // Bad data must also remove the earlier 4×4 copy; keeping it would pair old pixels with
        // the newly read header.
        EXPECT_FALSE(texture->HasCPUCopy()) << "case " << i;
        EXPECT_NE(log.All().find("Texture 'Broken' has image data that does not match"), std::string::npos)
            << "case " << i << ": " << log.All();
        EXPECT_EQ(texture->GetCompleteImageSize(), 0) << "case " << i;
        device.uploads.clear();
        // The log is cleared before OnAfterLoad, so the single line expected below also proves
        // that OnAfterLoad skips a texture without a copy silently.
        log.Clear();
        texture->OnAfterLoad(0);
        EXPECT_TRUE(device.uploads.empty()) << "case " << i;
        texture->UploadImageData(true);
        EXPECT_EQ(Lines(log), std::vector<std::string>{"No Texture memory available to upload"});
        DestroySingleObject(texture);
    }
}

// A stored texture of width 0 may carry bytes; its levels must not be read as 1-pixel-wide images.
TEST_F(Texture2DTest, ZeroSidedImagesHaveNoPixels)
{
    StoredHeader h;
    h.width = 0;
    h.height = 145;
    h.format = kTexFormatRGBA32;
    h.mipMap = 1;
    // All three sizes agree, so the loader accepts the data; the refusals below therefore have to
    // come from the pixel access itself.
    h.completeSize = h.byteCount = h.dataBytes = 84;
    Texture2D* texture = NewTexture();
    ReadStoredForm(*texture, Stored(h));
    ASSERT_TRUE(texture->HasCPUCopy());
    ImageReference view;
    EXPECT_FALSE(texture->GetImageReference(view, 0, 0));
    // Large enough for a single column of 145 pixels, so even a level wrongly taken as 1 pixel
    // wide would fit and show up as a failed check.
    std::vector<uint8_t> rgba(145 * 4);
    EXPECT_FALSE(texture->ExtractMipRGBA32(0, rgba.data()));
    Image target(2, 2, kTexFormatRGBA32);
    EXPECT_FALSE(texture->ExtractImage(target, 0));
    device.uploads.clear();
    texture->UploadImageData(true);
    EXPECT_TRUE(device.uploads.empty());
}

TEST_F(Texture2DTest, UploadArgumentsAndFlags)
{
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitImages(4, 4, kTexFormatRGBA32, kTexture2DUploadHint, 1));
    // Device calls are recorded as text, so the texture's ID is needed in that form.
    const std::string id = Id(texture->GetTextureID());
    device.ClearCalls();
    texture->OnAfterLoad(0);
    // The 64 is the byte size, 4 × 4 pixels of 4 bytes. The parameters follow the pixels in the
    // same load step. Further on, UploadImageData(false) gives 2 where this upload has 3, so that
    // argument reflects how the upload was requested.
    EXPECT_EQ(device.GetCallText(), "UploadTexture2D(" + id + ", 2, ptr, 64, 4, 4, 4, 1, 3, 0, 0, 0)\n"
                                    "SetTextureParams(" + id + ", 2, 1, 0, 1, false, 0)\n");
    EXPECT_TRUE(texture->IsUploaded());
    // A 4×4 texture needs no padding, so no second, unscaled texture exists.
    EXPECT_FALSE(texture->IsUnscaledUploaded());
    device.ClearCalls();
    texture->OnAfterLoad(2); // already uploaded
    EXPECT_TRUE(device.GetCalls().empty());
    texture->UploadImageData(false);
    EXPECT_EQ(device.Calls("UploadTexture2D"),
              std::vector<std::string>{"UploadTexture2D(" + id + ", 2, ptr, 64, 4, 4, 4, 1, 2, 0, 0, 0)"});

    // Mode bit 2 alone without a CPU copy does nothing.
    Texture2D* native = NewTexture();
    ASSERT_TRUE(native->InitImages(4, 4, kTexFormatRGBA32, 0, 1, 99));
    device.ClearCalls();
    // The texture is native, so there are no pixels to send, and the device must not be touched.
    native->OnAfterLoad(4);
    EXPECT_TRUE(device.GetCalls().empty());
}

TEST_F(Texture2DTest, NonPowerOfTwoLevels)
{
    // Two uploads mean a scaled main image plus a padded one. At level 0 every texture here
    // becomes 128 × 64; at level 1 that happens just with mip maps, while the plain texture keeps
    // 100 × 60 but is forced to wrap mode 1; level 2 keeps the size in both cases.
    const struct
    {
        int level;
        bool mipMaps;
        int glWidth, glHeight;
        size_t uploads;
        int wrap;
    } cases[] = {{0, false, 128, 64, 2, 0}, {1, false, 100, 60, 1, 1}, {1, true, 128, 64, 2, 0},
                 {2, true, 100, 60, 1, 0}, {2, false, 100, 60, 1, 0}};
    for (const auto& c : cases)
    {
        GetGraphicsCaps().npotSupport = c.level;
        Texture2D* texture = NewTexture();
        ASSERT_TRUE(texture->InitImages(100, 60, kTexFormatARGB32, c.mipMaps ? kTexture2DMipMaps : 0, 1));
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 100; ++x)
            {
                // Each pixel records its own position: after the constant alpha come x, y and x +
                // y. The largest sum is 99 + 59 = 158, which fits a byte, so an uploaded pixel
                // tells where in the source it came from.
                uint8_t* p = texture->GetRawImageData() + (y * 100 + x) * 4;
                p[0] = 255;
                p[1] = uint8_t(x);
                p[2] = uint8_t(y);
                p[3] = uint8_t(x + y);
            }
        if (c.mipMaps)
            texture->RebuildMipmaps();
        EXPECT_EQ(texture->GetGLWidth(), c.glWidth) << c.level;
        EXPECT_EQ(texture->GetGLHeight(), c.glHeight) << c.level;
        EXPECT_EQ(texture->GetWrapMode(), c.wrap) << c.level;
        device.uploads.clear();
        texture->UploadImageData(true);
        ASSERT_EQ(device.uploads.size(), c.uploads) << c.level;
        // The main image is sent first and the padded one second; the indices below depend on
        // that.
        const Upload& main = device.uploads[0];
        EXPECT_EQ(main.texture, texture->GetTextureID());
        EXPECT_EQ(main.width, c.glWidth);
        // Texel size follows the device width, for example 1 / 128 and not 1 / 100 for a scaled
        // texture.
        EXPECT_EQ(texture->GetTexelSizeX(), 1.0f / float(c.glWidth)) << c.level;
        EXPECT_EQ(texture->GetTexelSizeY(), 1.0f / float(c.glHeight)) << c.level;
        if (c.uploads == 1)
        {
            // Without resizing, the copy is sent unchanged, with all its levels.
            EXPECT_EQ(main.bytes.size(), size_t(texture->GetCompleteImageSize()));
            EXPECT_EQ(std::memcmp(main.bytes.data(), texture->GetRawImageData(), main.bytes.size()), 0);
        }
        else
        {
            // A width of 128 gives eight levels: 128, 64, 32, 16, 8, 4, 2, 1.
            EXPECT_EQ(main.mipCount, c.mipMaps ? 8 : 1);
            const Upload& padded = device.uploads[1];
            EXPECT_EQ(padded.texture, texture->GetUnscaledTextureIDField());
            EXPECT_EQ(texture->GetUnscaledTextureID(), texture->GetUnscaledTextureIDField());
            // An ASSERT because the lookup below uses 128 as its row length and would read the
            // wrong bytes with any other width.
            ASSERT_EQ(padded.width, 128);
            // The source at the lower left, its last column and row repeated.
            auto at = [&](int x, int y) { return padded.bytes.data() + (y * 128 + x) * 4; };
            EXPECT_EQ(at(99, 59)[1], 99);
            EXPECT_EQ(at(99, 59)[2], 59);
            // Column 127 lies outside the 100 source columns and repeats column 99, while its row
            // stays 10.
            EXPECT_EQ(at(127, 10)[1], 99);
            EXPECT_EQ(at(127, 10)[2], 10);
            EXPECT_EQ(at(5, 63)[2], 59);
            // The outer corner repeats the last source pixel, whose sum is 99 + 59 = 158.
            EXPECT_EQ(at(127, 63)[3], uint8_t(99 + 59));
            // The scaled image covers the whole source: its corners are the source's corners.
            auto scaledAt = [&](int x, int y) { return main.bytes.data() + (y * 128 + x) * 4; };
            EXPECT_EQ(scaledAt(0, 0)[1], 0);
            // Bilinear enlarging lands within a step of the source's last column and row.
            EXPECT_GE(scaledAt(127, 63)[1], 97);
            EXPECT_GE(scaledAt(127, 63)[2], 57);
        }
        DestroySingleObject(texture);
    }
}

TEST_F(Texture2DTest, GLSizesAndTheCompressedPowerOfTwoRule)
{
    // Block formats are rounded up to whole 4-pixel blocks, so 6 becomes 8 while 12 stays. With
    // the power-of-two rule on, 12 becomes 16 at level 1 for DXT1 but not for RGBA32, and at level
    // 2 the rule has no effect. For 2147483647 the next power, 2^31, does not fit an int, so the
    // result stops at 2^30. A negative size gives 0.
    const struct
    {
        int level;
        bool compressedNeedsPOT, mipMaps;
        TextureFormat format;
        int size, gl;
    } cases[] = {{2, false, false, kTexFormatDXT1, 6, 8},   {2, false, true, kTexFormatRGBA32, 100, 100},
                 {1, false, false, kTexFormatDXT1, 12, 12}, {1, true, false, kTexFormatDXT1, 12, 16},
                 {1, true, false, kTexFormatRGBA32, 12, 12}, {0, false, false, kTexFormatRGBA32, 3, 4},
                 {0, false, false, kTexFormatPVRTC_RGB4, 20, 32}, {2, true, false, kTexFormatDXT5, 12, 12}, {0, false, false, kTexFormatDXT1, 2147483647, 1 << 30},
                 {2, false, false, kTexFormatRGBA32, -5, 0}};
    for (const auto& c : cases)
    {
        GetGraphicsCaps().npotSupport = c.level;
        // In this table the capability named imageFlag carries the rule that compressed textures
        // need power-of-two sizes.
        GetGraphicsCaps().imageFlag = c.compressedNeedsPOT;
        EXPECT_EQ(Texture2D::ComputeGLSize(c.size, c.mipMaps, c.format), c.gl)
            << c.level << " " << c.compressedNeedsPOT << " " << c.format << " " << c.size;
    }
    GetGraphicsCaps().npotSupport = 1;
    GetGraphicsCaps().imageFlag = true;
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitImages(12, 12, kTexFormatDXT1, 0, 1));
    EXPECT_FALSE(texture->CanUseNonPowerOfTwoSize());
    // The texture consults the capability at the time of the call: the answer changes without
    // creating it again.
    GetGraphicsCaps().imageFlag = false;
    EXPECT_TRUE(texture->CanUseNonPowerOfTwoSize());
    EXPECT_TRUE(NonPowerOfTwoSupported(false));
    EXPECT_FALSE(NonPowerOfTwoSupported(true));
}

TEST_F(Texture2DTest, CompressedTexturesNeedingPadding)
{
    // 6×6 DXT1 on a full non-power-of-two device: the block rounding gives 8×8; the scaled image is
    // decoded RGBA32, the padded one copied blocks.
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitImages(6, 6, kTexFormatDXT1, 0, 1));
    const uint8_t red[8] = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
    // 6×6 pixels occupy 2 × 2 blocks of 8 bytes, 32 bytes in all, so these four copies fill the
    // level.
    for (int b = 0; b < 4; ++b)
        std::memcpy(texture->GetRawImageData() + b * 8, red, 8);
    device.uploads.clear();
    texture->UploadImageData(true);
    ASSERT_EQ(device.uploads.size(), 2u);
    // Scaling needs single pixels, which compressed blocks do not offer, hence the different
    // format of the main image.
    EXPECT_EQ(device.uploads[0].format, int(kTexFormatRGBA32));
    EXPECT_EQ(device.uploads[0].width, 8);
    EXPECT_EQ(device.uploads[0].bytes[0], 255);
    EXPECT_EQ(device.uploads[1].format, int(kTexFormatDXT1));
    // 8×8 needs the same four blocks as 6×6, so the padded image can be built by copying blocks
    // without decoding them.
    EXPECT_EQ(device.uploads[1].bytes.size(), 32u);
    EXPECT_EQ(std::memcmp(device.uploads[1].bytes.data(), red, 8), 0);

    // Usage mode 6: only the padded image, as the main one.
    Texture2D* lightmap = NewTexture();
    ASSERT_TRUE(lightmap->InitImages(6, 6, kTexFormatDXT1, 0, 1));
    // The mode has to be set before the upload, as it decides which images are made.
    lightmap->SetLightmapFormat(6);
    device.uploads.clear();
    lightmap->UploadImageData(true);
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].texture, lightmap->GetTextureID());
    EXPECT_EQ(device.uploads[0].format, int(kTexFormatDXT1));
    EXPECT_EQ(lightmap->GetGLWidth(), 8);

    // PVRTC cannot be re-gridded: on a device without non-power-of-two support a 12×8 PVRTC texture is
    // scaled (decoded) and its padded image is left empty.
    GetGraphicsCaps().npotSupport = 0;
    Texture2D* pvrtc = NewTexture();
    ASSERT_TRUE(pvrtc->InitImages(12, 8, kTexFormatPVRTC_RGB4, 0, 1));
    device.uploads.clear();
    pvrtc->UploadImageData(true);
    ASSERT_EQ(device.uploads.size(), 2u);
    EXPECT_EQ(device.uploads[0].format, int(kTexFormatRGBA32));
    EXPECT_EQ(device.uploads[0].width, 16);
    // The padded image still has the full size of a 16×8 PVRTC image, but its bytes are all zero.
    EXPECT_EQ(device.uploads[1].bytes, std::vector<uint8_t>(size_t(CalculateImageSize(16, 8, kTexFormatPVRTC_RGB4)), 0));
}

TEST_F(Texture2DTest, UnreadableTexturesGiveUpTheirCPUCopy)
{
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitImages(4, 4, kTexFormatRGBA32, 0, 1));
    // Clearing the flag alone frees nothing here; the copy goes with the following upload, once
    // the device has the pixels.
    texture->SetIsReadable(false);
    texture->UploadImageData(true);
    EXPECT_FALSE(texture->HasCPUCopy());
    EXPECT_EQ(texture->GetCompleteImageSize(), 0);

    Texture2D* applied = NewTexture();
    ASSERT_TRUE(applied->InitImages(4, 4, kTexFormatRGBA32, kTexture2DMipMaps, 1));
    applied->Apply(true, true);
    EXPECT_FALSE(applied->HasCPUCopy());
    // Apply with a second argument of true marks the data as given up for good.
    EXPECT_TRUE(applied->IsDataDiscarded());
    device.ClearCalls();
    // For such a texture neither unloading nor uploading reaches the device. A texture that is
    // merely unreadable behaves differently: the next test shows it being reloaded.
    applied->UnloadFromGfxDevice(false);
    applied->UploadToGfxDevice();
    EXPECT_TRUE(device.GetCalls().empty());
}

// An unreadable texture gives up its CPU copy at upload; uploading it again (after a device reset) reads
// the stored file once more, sends the stored pixels, keeps the sampler settings changed since loading and
// frees the copy again.
TEST_F(Texture2DTest, ReuploadOfAnUnreadableTextureReadsItsStoredFile)
{
    TemporaryFolder folder;
    Texture2D* stored = NewTexture();
    ASSERT_TRUE(stored->InitImages(2, 2, kTexFormatRGBA32, 0, 1));
    for (int i = 0; i < 16; ++i)
        stored->GetRawImageData()[i] = uint8_t(i + 1);
    // The flag is part of the stored form, so the loaded texture will drop its copy after its
    // first upload.
    stored->SetIsReadable(false);
    SerializedFileWriter writer;
    writer.AddObject(1, *stored);
    ASSERT_TRUE(writer.WriteToFile((folder / "textures.assets").c_str()));
    // With the source object gone, the pixels seen later can only come from the file.
    DestroySingleObject(stored);
    const std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

    PersistentManager& manager = CreatePersistentManager();
    ScopedLogCapture log;
    device.uploads.clear();
    // Dereferencing the ID loads the object, and loading ends with the upload checked below.
    auto* texture = dynamic_cast<Texture2D*>(
        DereferenceInstanceID(manager.InstanceIDForPathAndPathID("textures.assets", 1)));
    ASSERT_NE(texture, nullptr) << log.All();
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].bytes, pixels);
    EXPECT_FALSE(texture->HasCPUCopy());
    EXPECT_EQ(texture->GetCompleteImageSize(), 0);

    // Both values are changed on the loaded object alone; the file still has the old ones, which
    // the reload is going to read.
    texture->SetFilterMode(2);
    texture->SetWrapMode(1);
    // Plays the part of a device reset: the device texture goes while the object lives on.
    texture->UnloadFromGfxDevice(false);
    device.uploads.clear();
    device.ClearCalls();
    texture->UploadToGfxDevice();
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].texture, texture->GetTextureID());
    // The copy was already gone, so matching pixels prove that the file was read a second time.
    EXPECT_EQ(device.uploads[0].bytes, pixels);
    EXPECT_FALSE(texture->HasCPUCopy());
    EXPECT_EQ(texture->GetFilterMode(), 2);
    EXPECT_EQ(texture->GetWrapMode(), 1);
    // The upload applies the stored settings; the restored ones are applied last.
    const std::vector<std::string> params = device.Calls("SetTextureParams");
    ASSERT_FALSE(params.empty());
    // After the ID come the dimension 2, the new filter mode 2 and the new wrap mode 1. The last
    // call decides what the device ends up with, so an earlier one with the stored values does no
    // harm.
    EXPECT_EQ(params.back(), "SetTextureParams(" + Id(texture->GetTextureID()) + ", 2, 2, 1, 1, false, 0)");
    EXPECT_EQ(log.Count(), 0u) << log.All();

    // A texture that was never stored has nothing to read: the reload reports it and nothing is uploaded.
    Texture2D* made = NewTexture();
    ASSERT_TRUE(made->InitImages(2, 2, kTexFormatRGBA32, 0, 1));
    made->SetIsReadable(false);
    // The first upload still has pixels to send and then frees them; the second one, below, has
    // neither a copy nor a file.
    made->UploadImageData(true);
    ASSERT_FALSE(made->HasCPUCopy());
    device.uploads.clear();
    made->UploadToGfxDevice();
    EXPECT_TRUE(device.uploads.empty());
    EXPECT_EQ(Lines(log), std::vector<std::string>{"Trying to reload asset from disk that is not stored on disk"});

    DestroySingleObject(made);
    DestroySingleObject(texture);
    // Comes after the destruction of the texture that was loaded through the manager.
    ReleasePersistentManager();
}

TEST_F(Texture2DTest, ResizeRebuildAndExtraction)
{
    Texture2D* texture = NewTexture();
    {
        ScopedLogCapture log;
        // The format is refused before any size change, even though the texture is still readable.
        EXPECT_FALSE(texture->Resize(4, 4, kTexFormatDXT5, false));
        EXPECT_EQ(Lines(log), std::vector<std::string>{"Can't resize to a compressed texture format"});
    }
    ASSERT_TRUE(texture->Resize(4, 4, kTexFormatRGBA32, true));
    // Fills level 0 alone, 4 × 4 × 4 = 64 bytes. The smaller levels still hold the fill of a new
    // texture, so a 100 in level 2 can only come from the rebuild.
    std::memset(texture->GetRawImageData(), 100, 64);
    texture->RebuildMipmaps();
    ImageReference level;
    ASSERT_TRUE(texture->GetImageReference(level, 0, 2));
    EXPECT_EQ(level.GetWidth(), 1);
    EXPECT_EQ(level.GetImageData()[0], 100);
    uint8_t rgba[16] = {};
    // Level 1 is 2 × 2 pixels, exactly the 16 bytes of the buffer.
    EXPECT_TRUE(texture->ExtractMipRGBA32(1, rgba));
    EXPECT_EQ(rgba[0], 100);
    // Levels 0 to 2 exist for a 4×4 texture; 3 is the first one past the end.
    EXPECT_FALSE(texture->ExtractMipRGBA32(3, rgba));

    texture->SetIsReadable(false);
    ScopedLogCapture log;
    EXPECT_FALSE(texture->Resize(8, 8, kTexFormatRGBA32, false));
    EXPECT_EQ(Lines(log), std::vector<std::string>{"Texture is not readable."});

    // Compressed: rebuilding is refused, extraction decodes.
    Texture2D* dxt = NewTexture();
    ASSERT_TRUE(dxt->InitImages(6, 6, kTexFormatDXT1, kTexture2DMipMaps, 1));
    log.Clear();
    dxt->RebuildMipmaps();
    EXPECT_EQ(Lines(log), std::vector<std::string>{"Rebuilding mipmaps of compressed textures is not supported"});
    std::memset(dxt->GetRawImageData(), 0, size_t(dxt->GetCompleteImageSize()));
    // The buffer has the texture's own 6 × 6 size and not the 8 × 8 of its four blocks, so rows
    // have to be cut while decoding. The starting value 0xCD differs from both expected results, 0
    // and 255.
    std::vector<uint8_t> mip(6 * 6 * 4, 0xCD);
    EXPECT_TRUE(dxt->ExtractMipRGBA32(0, mip.data()));
    EXPECT_EQ(mip[6 * 6 * 4 - 1], 255); // black, opaque, up to the last pixel
    EXPECT_EQ(mip[0], 0);
    // The target has neither the texture's size nor its format, so extraction has to convert both.
    Image target(3, 3, kTexFormatRGBA32);
    EXPECT_TRUE(dxt->ExtractImage(target, 0));

    Texture2D* pvrtc = NewTexture();
    ASSERT_TRUE(pvrtc->InitImages(4, 4, kTexFormatPVRTC_RGB4, 0, 1));
    // Offers room for 8 × 8 pixels although the texture is 4×4, because 4-bit PVRTC data has a
    // minimum size of 8 × 8.
    std::vector<uint8_t> raised(8 * 8 * 4, 0xCD);
    EXPECT_TRUE(pvrtc->ExtractMipRGBA32(0, raised.data()));

    // This texture was created without InitImages, so it has no pixels to extract.
    Texture2D* empty = NewTexture();
    log.Clear();
    EXPECT_FALSE(empty->ExtractImage(target, 0));
    EXPECT_EQ(Lines(log), std::vector<std::string>{"Texture is not accessible."});
}

class Texture2DPendingUploads : public TextureFixture
{
};

// A loading thread queues textures; the main thread uploads them. Batches of at most 524288 bytes leave
// the queue unlocked while uploading, larger ones keep the loading thread waiting.
TEST_F(Texture2DPendingUploads, QueueFromALoadingThread)
{
    // The two rounds lie on either side of the batch limit: 524288 bytes in the first, 524292 in
    // the second.
    for (int last : {1, 2})
    {
        // 262144 + 262140 + 4 = 524288 bytes, or 4 more.
        const int total = 524284 + 4 * last;
        std::vector<Texture2D*> textures;
        for (int i = 0; i < 3; ++i)
            textures.push_back(NewTexture());
        ASSERT_TRUE(textures[0]->InitImages(512, 512, kTexFormatAlpha8, 0, 1));
        ASSERT_TRUE(textures[1]->InitImages(510, 514, kTexFormatAlpha8, 0, 1));
        ASSERT_TRUE(textures[2]->InitImages(last, 1, kTexFormatRGBA32, 0, 1));

        std::thread loader([&] {
            for (Texture2D* texture : textures)
                texture->OnAfterLoadThreaded();
        });
        // Waiting for the loader here puts all three textures in the queue before processing
        // starts, so they form one batch of a known size.
        loader.join();
        EXPECT_EQ(Texture2D::GetPendingUploadCount(), 3u);

        // During the first upload another thread asks for the queue: it gets it at once when the batch
        // left the queue unlocked, else only after the uploads.
        bool queueFreeDuringUpload = false;
        // Atomic because the probing thread writes it while the uploading thread polls it.
        std::atomic<bool> probed{false};
        std::thread probe;
        device.onUpload = [&] {
            // The upload is already recorded when the callback runs, so a size of 1 means the
            // first one. Later uploads must not start another thread in the same variable.
            if (device.uploads.size() != 1)
                return;
            probe = std::thread([&] {
                // The count itself is unused; the call is made because it has to obtain the
                // queue's lock.
                Texture2D::GetPendingUploadCount();
                probed = true;
            });
            // The wait is limited to 200 sleeps of a millisecond. When the batch holds the lock,
            // the probe cannot finish until this callback has returned, so an unlimited wait would
            // deadlock.
            for (int i = 0; i < 200 && !probed; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            queueFreeDuringUpload = probed;
        };
        device.uploads.clear();
        Texture2D::ProcessPendingUploads();
        // The callback refers to variables of this loop round and has to be gone before they are.
        device.onUpload = nullptr;
        // Joined only after processing: a probe that was blocked gets the lock when the uploads
        // have ended.
        probe.join();
        EXPECT_EQ(device.uploads.size(), 3u);
        // The limit is inclusive: a batch of exactly 524288 bytes still leaves the queue unlocked.
        EXPECT_EQ(queueFreeDuringUpload, total <= 524288) << total;
        EXPECT_EQ(Texture2D::GetPendingUploadCount(), 0u);
        for (Texture2D* texture : textures)
            DestroySingleObject(texture);
    }
    // A queued texture destroyed before the upload leaves the queue.
    Texture2D* gone = NewTexture();
    gone->OnAfterLoadThreaded();
    // The queue refers to textures by object, so destruction has to remove the entry, or the next
    // processing run would use a dead one.
    DestroySingleObject(gone);
    EXPECT_EQ(Texture2D::GetPendingUploadCount(), 0u);
}
} // namespace

#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"

namespace
{
TEST_F(Texture2DTest, TypeTreeNamesEveryStoredField)
{
    Texture2D* texture = NewTexture();
    TypeTreeNode root;
    GenerateTypeTree(*texture, root, kTransferNone);
    EXPECT_EQ(std::string(root.m_Type.c_str()), "Texture2D");
    // The table follows the stored order, and the loop compares by position, so a reordered field
    // fails just like a renamed one. A size of -1 marks a field of variable length, whose size is
    // not compared.
    const struct
    {
        const char* name;
        const char* type;
        int size;
        uint32_t flags; // the flags the field itself carries (alignment marks aside)
    } fields[] = {{"m_Name", "string", -1, 0x1},         {"m_Width", "int", 4, 0x10},
                  {"m_Height", "int", 4, 0x10},        {"m_CompleteImageSize", "int", 4, 0x10},
                  {"m_TextureFormat", "int", 4, 0x1},  {"m_MipMap", "bool", 1, 0x10},
                  {"m_IsReadable", "bool", 1, 0},      {"m_ReadAllowed", "bool", 1, 0x10},
                  {"m_ImageCount", "int", 4, 0x10},    {"m_TextureDimension", "int", 4, 0x1},
                  {"m_TextureSettings", "GLTextureSettings", 16, 0}, {"m_LightmapFormat", "int", 4, 0},
                  {"m_ColorSpace", "int", 4, 0},       {"image data", "TypelessData", -1, 0x1}};
    // Checked with ASSERT first, because the loop uses the children to index this table and would
    // run past its end if there were more.
    ASSERT_EQ(root.m_Children.size(), std::size(fields));
    size_t i = 0;
    for (const TypeTreeNode& child : root.m_Children)
    {
        const auto& f = fields[i++];
        EXPECT_EQ(std::string(child.m_Name.c_str()), f.name);
        EXPECT_EQ(std::string(child.m_Type.c_str()), f.type) << f.name;
        if (f.size >= 0)
        {
            EXPECT_EQ(child.m_ByteSize, f.size) << f.name;
        }
        // The mask keeps the bits 0x1 and 0x10 and hides the others, among them the alignment
        // marks.
        EXPECT_EQ(child.m_MetaFlag & 0x11u, f.flags) << f.name;
        if (std::string(f.name) == "m_ReadAllowed")
        {
            // This is the last of three one-byte fields, so the stream is aligned after it; the
            // single padding byte in Stored corresponds to this mark.
            EXPECT_NE(child.m_MetaFlag & kMetaAlignBytes, 0u);
        }
    }
    const TypeTreeNode* settings = FindTypeTreeNodeByPath(root, "m_TextureSettings");
    ASSERT_NE(settings, nullptr);
    std::vector<std::string> names;
    for (const TypeTreeNode& child : settings->m_Children)
        names.push_back(child.m_Name.c_str());
    // Four fields of 4 bytes give the 16 listed above. Their order matches the filter, aniso, mip
    // bias and wrap values that Stored writes.
    EXPECT_EQ(names, (std::vector<std::string>{"m_FilterMode", "m_Aniso", "m_MipBias", "m_WrapMode"}));
    // The path names the element node inside the raw data field, which has to describe single
    // bytes.
    const TypeTreeNode* data = FindTypeTreeNodeByPath(root, "image data.data");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(data->m_Type.c_str()), "UInt8");
}
} // namespace
