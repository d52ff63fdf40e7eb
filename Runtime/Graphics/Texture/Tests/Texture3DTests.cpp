/*
 * Drives `Texture3D` and `SparseTexture` through creation, pixel writes, mip rebuilding, upload,
 * image extraction and the stored form. Each `Texture3D` test starts from a volume made by
 * `NewVolume`, gives it a block with `Create` or `ReadStoredForm`, and then checks the block's
 * bytes directly. Messages are read back through a `ScopedLogCapture`, and uploads through the
 * call list of the fixture's `device`. That list keeps growing until `ClearCalls`, so a test
 * clears it just before the step it measures.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "Runtime/Graphics/Image/ImageBuffer.h"
#include "Runtime/Graphics/Texture/Tests/TextureTestSupport.h"
#include "Runtime/Graphics/Texture/Texture3D.h"

using namespace texturetest;
using objectmodeltest::ReadStoredForm;
using objectmodeltest::WriteStoredForm;

namespace
{
class Texture3DTest : public TextureFixture
{
protected:
    // The factory returns the base type, so the cast holds only while the class ID names
    // `Texture3D`. The volume has no size or block until `Create` or a stored form supplies them.
    Texture3D* NewVolume()
    {
        auto* texture = static_cast<Texture3D*>(
            Object::CreateByClassID(ClassID::Texture3D, 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        return texture;
    }
};

TEST_F(Texture3DTest, CreationSizesTheBlockOverEveryLevel)
{
    Texture3D* volume = NewVolume();
    ASSERT_TRUE(volume->Create(32, 32, 32, kTexFormatARGB32, false));
    // 32 × 32 × 32 voxels of 4 bytes are 131072 bytes, with no room added for mips.
    EXPECT_EQ(volume->GetDataSize(), 131072u);
    EXPECT_EQ(volume->CountMipmaps(), 1);
    const uint8_t* data = volume->GetVolumeData();
    EXPECT_TRUE(std::all_of(data, data + 131072, [](uint8_t b) { return b == 205; }));
    EXPECT_FLOAT_EQ(volume->GetTexelSizeX(), 1.0f / 32.0f);
    EXPECT_EQ(volume->GetDimension(), 3);

    ASSERT_TRUE(volume->Create(4, 4, 4, kTexFormatARGB32, true));
    EXPECT_EQ(volume->CountMipmaps(), 3);
    // The depth halves along with the other sides: 4³, 2³ and 1³ give 64 + 8 + 1 = 73 voxels, or
    // 292 bytes.
    EXPECT_EQ(volume->GetDataSize(), 4u * (64 + 8 + 1));
    // Uneven sides: each level halves each side down to 1.
    ASSERT_TRUE(volume->Create(8, 2, 1, kTexFormatAlpha8, true));
    EXPECT_EQ(volume->CountMipmaps(), 4);
    EXPECT_EQ(volume->GetDataSize(), 16u + 4u + 2u + 1u);
    // Zero sides pass.
    ASSERT_TRUE(volume->Create(0, 0, 0, kTexFormatAlpha8, false));
    EXPECT_EQ(volume->GetDataSize(), 0u);
}

TEST_F(Texture3DTest, CreationRefusalsLeaveTheTextureAsItWas)
{
    // A negative side gets the power-of-two message, not the range one. The range rows use powers
    // of two, so only their size can refuse them: 2048 is too large, while the next test gets 1024
    // past this check.
    const struct
    {
        int width, height, depth;
        TextureFormat format;
        const char* message;
    } cases[] = {
        {32, 32, 24, kTexFormatARGB32, "Texture3D has non-power of two size"},
        {-4, 4, 4, kTexFormatARGB32, "Texture3D has non-power of two size"},
        {2048, 2, 2, kTexFormatARGB32, "Texture3D has out of range width / height / depth"},
        {2, 2048, 2, kTexFormatARGB32, "Texture3D has out of range width / height / depth"},
        {2, 2, 4096, kTexFormatARGB32, "Texture3D has out of range width / height / depth"},
        {4, 4, 4, kTexFormatDXT1, "Invalid texture format for Texture3D"},
        {4, 4, 4, 0, "Invalid texture format for Texture3D"},
        {4, 4, 4, 99, "Invalid texture format for Texture3D"},
    };
    for (const auto& c : cases)
    {
        Texture3D* volume = NewVolume();
        ASSERT_TRUE(volume->Create(2, 2, 2, kTexFormatRGBA32, false));
        // The pointer is kept so that the refused call can be shown to leave the same block in
        // place, not an equal copy.
        const uint8_t* block = volume->GetVolumeData();
        ScopedLogCapture log;
        EXPECT_FALSE(volume->Create(c.width, c.height, c.depth, c.format, false));
        // This must stop the test on a mismatch, because the next line indexes the first message.
        ASSERT_EQ(Lines(log).size(), 1u) << c.message;
        EXPECT_EQ(Lines(log)[0], c.message);
        EXPECT_EQ(volume->GetVolumeData(), block);
        EXPECT_EQ(volume->GetDataWidth(), 2);
        EXPECT_EQ(volume->GetDataSize(), 32u);
    }
}

TEST_F(Texture3DTest, AFailedAllocationKeepsSizeFormatAndMipFlagOfTheHeldBlock)
{
    Texture3D* volume = NewVolume();
    ASSERT_TRUE(volume->Create(4, 4, 4, kTexFormatRGBA32, false));
    const uint8_t* block = volume->GetVolumeData();
    // 1024³ × 4 bytes (and its chain) is past what a block can address: refused without a message.
    ScopedLogCapture log;
    EXPECT_FALSE(volume->Create(1024, 1024, 1024, kTexFormatARGB32, true));
    EXPECT_TRUE(Lines(log).empty());
    EXPECT_EQ(volume->GetVolumeData(), block);
    EXPECT_EQ(volume->GetDataWidth(), 4);
    EXPECT_EQ(volume->GetDepth(), 4);
    EXPECT_EQ(volume->GetTextureFormat(), TextureFormat(kTexFormatRGBA32));
    // The refused call asked for mips and another format, so the old values here show that the
    // description changes only once the allocation has succeeded.
    EXPECT_FALSE(volume->HasMipMap());
    EXPECT_EQ(volume->GetDataSize(), 256u);
}

TEST_F(Texture3DTest, SetPixelsStacksTheSlicesOfALevel)
{
    Texture3D* volume = NewVolume();
    {
        ScopedLogCapture log;
        volume->SetPixels(0, nullptr, 0); // nothing, even without a block
        EXPECT_TRUE(Lines(log).empty());
        const ColorRGBAf one(1, 1, 1, 1);
        // With a pixel to write, the absent block is reported; the call above with a count of 0
        // returned before that check.
        volume->SetPixels(1, &one, 0);
        EXPECT_EQ(Lines(log), std::vector<std::string>{"Texture has no data"});
    }
    ASSERT_TRUE(volume->Create(2, 2, 2, kTexFormatRGBA32, true));
    std::vector<ColorRGBAf> colors;
    // Dividing by 255 makes the stored red byte equal to `i`, so each voxel carries its own index.
    for (int i = 0; i < 8; ++i)
        colors.emplace_back(float(i) / 255.0f, 0.0f, 0.0f, 1.0f);
    volume->SetPixels(8, colors.data(), 0);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(volume->GetVolumeData()[i * 4], i) << i; // slice 1 follows slice 0
    const ColorRGBAf last(0.0f, 1.0f, 0.0f, 1.0f);
    volume->SetPixels(1, &last, 1);
    // Level 1 is a single voxel that starts after the 8 × 4 = 32 bytes of level 0; green is its
    // second byte.
    EXPECT_EQ(volume->GetVolumeData()[32 + 1], 255);
    ScopedLogCapture log;
    // A 2 × 2 × 2 volume has levels 0 and 1 only, so 2 is the first index past the end.
    volume->SetPixels(1, &last, 2);
    volume->SetPixels(1, &last, -1);
    EXPECT_EQ(Lines(log), (std::vector<std::string>{"Invalid mip level", "Invalid mip level"}));
}

TEST_F(Texture3DTest, ApplyRebuildsTheChainAndUploadsOnlyWithVolumeSupport)
{
    Texture3D* volume = NewVolume();
    ASSERT_TRUE(volume->Create(2, 2, 2, kTexFormatRGBA32, true));
    // Only the 32 bytes of level 0 are written, so a 100 at byte 32 can come only from the rebuild
    // in `Apply(true)`.
    std::memset(volume->GetVolumeDataForWriting(), 100, 32);
    device.ClearCalls();
    volume->Apply(true);
    EXPECT_EQ(volume->GetVolumeData()[32], 100); // level 1 averaged from level 0
    EXPECT_TRUE(device.Calls("UploadTexture3D").empty());
    EXPECT_FALSE(volume->IsUploaded());

    GetGraphicsCaps().has3DTexture = true;
    volume->Apply(false);
    const std::string id = Id(volume->GetTextureID());
    // 36 is the whole chain, (8 + 1) voxels of 4 bytes. The last argument is 1 for the first
    // upload, 0 for a repeated one, and 1 again when `UploadToGfxDevice` forces it.
    EXPECT_EQ(device.Calls("UploadTexture3D"),
              std::vector<std::string>{"UploadTexture3D(" + id + ", ptr, 36, 2, 2, 2, 4, 2, 1)"});
    EXPECT_TRUE(volume->IsUploaded());
    EXPECT_NE(volume->GetVolumeData(), nullptr); // the block stays
    device.ClearCalls();
    volume->Apply(false);
    EXPECT_EQ(device.Calls("UploadTexture3D"),
              std::vector<std::string>{"UploadTexture3D(" + id + ", ptr, 36, 2, 2, 2, 4, 2, 0)"});
    volume->UploadToGfxDevice(); // forced
    EXPECT_EQ(device.Calls("UploadTexture3D").back(), "UploadTexture3D(" + id + ", ptr, 36, 2, 2, 2, 4, 2, 1)");
}

TEST_F(Texture3DTest, StoredFormRoundTripsAndDropsBlocksThatDoNotFit)
{
    Texture3D* volume = NewVolume();
    ASSERT_TRUE(volume->Create(4, 2, 2, kTexFormatAlpha8, false));
    for (int i = 0; i < 16; ++i)
        volume->GetVolumeDataForWriting()[i] = uint8_t(i * 3);
    const std::vector<uint8_t> bytes = WriteStoredForm(*volume);
    Texture3D* copy = NewVolume();
    EXPECT_EQ(ReadStoredForm(*copy, bytes), bytes.size());
    EXPECT_EQ(copy->GetDataSize(), 16u);
    ASSERT_NE(copy->GetVolumeData(), nullptr);
    EXPECT_EQ(std::memcmp(copy->GetVolumeData(), volume->GetVolumeData(), 16), 0);
    EXPECT_FLOAT_EQ(copy->GetTexelSizeY(), 0.5f);
    // Writing the copy again must give identical bytes, which also covers the fields not compared
    // one by one above.
    EXPECT_EQ(WriteStoredForm(*copy), bytes);

    // Name, width at 4, height, depth, format, mip flag + alignment, data size, settings, byte count at 44.
    std::vector<uint8_t> wrongDepth = bytes;
    wrongDepth[12] = 4; // depth 4: 32 bytes addressed, 16 stored
    Texture3D* dropped = NewVolume();
    ScopedLogCapture log;
    // The whole stream is consumed even though the block is dropped, so whatever follows in a
    // stream would still be read from the right place.
    EXPECT_EQ(ReadStoredForm(*dropped, wrongDepth), wrongDepth.size());
    EXPECT_EQ(Lines(log).size(), 1u);
    EXPECT_EQ(dropped->GetVolumeData(), nullptr);
    EXPECT_EQ(dropped->GetDataSize(), 0u);
    Image target(2, 2, kTexFormatRGBA32);
    EXPECT_FALSE(dropped->ExtractImage(target, 0));

    std::vector<uint8_t> hugeWidth = bytes;
    // Byte 5 is the second byte of the little-endian width: 4 + 0x10 × 256 = 4100. The size is
    // dropped as well as the block, so the width reads 0.
    hugeWidth[5] = 0x10; // width 4100
    Texture3D* wide = NewVolume();
    EXPECT_EQ(ReadStoredForm(*wide, hugeWidth), hugeWidth.size());
    EXPECT_EQ(wide->GetVolumeData(), nullptr);
    EXPECT_EQ(wide->GetDataWidth(), 0);
}

TEST_F(Texture3DTest, ExtractImageScalesTheFirstSlice)
{
    Texture3D* volume = NewVolume();
    ASSERT_TRUE(volume->Create(2, 2, 2, kTexFormatRGBA32, false));
    uint8_t* data = volume->GetVolumeDataForWriting();
    // A slice is 2 × 2 × 4 = 16 bytes; the two slices get different values so that the source of a
    // pixel can be told.
    std::memset(data, 40, 16);
    std::memset(data + 16, 200, 16);
    Image target(4, 4, kTexFormatRGBA32);
    // The second argument does not select a slice: even with 5, the last byte of the last row is
    // 40 from slice 0, not 200 from slice 1.
    ASSERT_TRUE(volume->ExtractImage(target, 5));
    EXPECT_EQ(target.GetRowPtr(3)[15], 40);
}

TEST_F(Texture3DTest, ASparseTextureIsADescriptionOnly)
{
    auto* sparse = static_cast<SparseTexture*>(
        Object::CreateByClassID(ClassID::SparseTexture, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_EQ(sparse->CountMipmaps(), 1);
    EXPECT_FALSE(sparse->HasMipMap());
    // Name, width 512, height 256, mip count 10, format 4, colour space 1, settings.
    std::vector<uint8_t> bytes;
    // Ten 32-bit values, low byte first; the leading 0 is the length of an empty name. The last
    // four are the settings, of which the filter mode is the first and the wrap mode the last.
    for (int32_t value : {0, 512, 256, 10, 4, 1, 2, 3, 0, 1})
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(uint8_t(uint32_t(value) >> shift));
    EXPECT_EQ(ReadStoredForm(*sparse, bytes), bytes.size());
    EXPECT_EQ(sparse->GetDimension(), 2);
    EXPECT_EQ(sparse->GetDataWidth(), 512);
    EXPECT_EQ(sparse->GetDataHeight(), 256);
    EXPECT_EQ(sparse->CountMipmaps(), 10);
    EXPECT_TRUE(sparse->HasMipMap());
    EXPECT_EQ(sparse->GetStoredColorSpace(), 1);
    EXPECT_EQ(sparse->GetSettings().m_FilterMode, 2);
    EXPECT_EQ(sparse->GetSettings().m_WrapMode, 1);
    Image target(2, 2, kTexFormatRGBA32);
    EXPECT_FALSE(sparse->ExtractImage(target, 0));
    device.ClearCalls();
    sparse->UploadToGfxDevice();
    EXPECT_TRUE(device.Calls("Upload").empty());
    EXPECT_EQ(WriteStoredForm(*sparse), bytes);
}
} // namespace
