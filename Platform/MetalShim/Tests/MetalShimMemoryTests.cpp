// Buffers and textures as CPU memory: round trips, regions, slices, refusals.

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "Platform/MetalShim/Tests/MetalShimTestSupport.h"

namespace
{
// Byte i is seed + 7 * i modulo 256. As 7 is odd, values repeat only after 256 bytes, so a shifted
// or swapped row shows up in a comparison. Seed 3 begins 3, 10, 17; seed 200 wraps to 0 at index
// 8.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(seed + i * 7);
    return bytes;
}

struct FormatCase
{
    MetalPixelFormat format;
    uint64_t bytesPerPixel; // per block for block formats
    // Pixels along one side of a block, 1 for uncompressed formats. It has to divide 4, because
    // the round trip divides a region edge of 4 by it.
    uint64_t blockEdge;
};

class MetalShimMemoryFormats : public testing::TestWithParam<FormatCase>
{
};
} // namespace

TEST(MetalShimMemory, BuffersAreZeroFilledStableAndKeepTheirBytes)
{
    MetalDevice device = MetalCreateSystemDefaultDevice();
    MetalBuffer buffer = device.newBufferWithLength(100, kMetalResourceOptionsDefault);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer.length(), 100u);
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer.contents());
    // The bytes are unsigned and the sum is an int, so nothing can cancel out: a total of 0 means
    // that all 100 bytes are zero.
    EXPECT_EQ(std::accumulate(bytes, bytes + 100, 0), 0);
    // The storage must start on a 64-byte boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes) % 64, 0u);
    // Repeated calls must give the same address, as callers may keep the pointer between writes.
    EXPECT_EQ(buffer.contents(), buffer.contents());
    buffer.setLabel("ConstBuffer_3");
    EXPECT_EQ(buffer.label(), "ConstBuffer_3");

    const float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The new buffer must start with the caller's 16 bytes instead of zeros.
    MetalBuffer copy = device.newBufferWithBytes(ones, sizeof(ones), 0);
    EXPECT_EQ(std::memcmp(copy.contents(), ones, sizeof(ones)), 0);
}

TEST_P(MetalShimMemoryFormats, RoundTripsWholeTexturesAndSubRegions)
{
    const FormatCase c = GetParam();
    MetalTexture texture = MakeTexture(c.format, 8, 8);
    ASSERT_TRUE(texture);
    // Rows are counted in blocks, not pixels. An 8x8 ETC2_RGB8 texture has 2 rows of 8 / 4 * 8 =
    // 16 bytes, while RGBA32Float has 8 rows of 128.
    const uint64_t rowBytes = 8 / c.blockEdge * c.bytesPerPixel;
    const uint64_t rows = 8 / c.blockEdge;
    const std::vector<uint8_t> whole = Pattern(rowBytes * rows, 3);
    texture.replaceRegion(MetalRegion::Make2D(0, 0, 8, 8), 0, whole.data(), rowBytes);
    std::vector<uint8_t> read(whole.size());
    texture.getBytes(read.data(), rowBytes, MetalRegion::Make2D(0, 0, 8, 8), 0);
    EXPECT_EQ(read, whole);

    // A 4x4 region at (4, 4) changes only its own bytes.
    const uint64_t subRowBytes = 4 / c.blockEdge * c.bytesPerPixel;
    // A different seed from the whole texture, so that old and new bytes can be told apart.
    const std::vector<uint8_t> part = Pattern(subRowBytes * (4 / c.blockEdge), 200);
    texture.replaceRegion(MetalRegion::Make2D(4, 4, 4, 4), 0, part.data(), subRowBytes);
    texture.getBytes(read.data(), rowBytes, MetalRegion::Make2D(0, 0, 8, 8), 0);
    std::vector<uint8_t> expected = whole;
    // Builds the expected image by hand. The region begins halfway across, so its byte offset
    // within a row equals subRowBytes. For R8Unorm the first row goes to 4 * 8 + 4 = 36; for
    // EAC_RGBA8 the single block row goes to 1 * 32 + 16 = 48.
    for (uint64_t row = 0; row < 4 / c.blockEdge; ++row)
        std::memcpy(expected.data() + (4 / c.blockEdge + row) * rowBytes + subRowBytes, part.data() + row * subRowBytes,
                    subRowBytes);
    EXPECT_EQ(read, expected);

    std::vector<uint8_t> sub(part.size());
    // Reading back just the region checks that getBytes applies the same origin as replaceRegion
    // and packs the rows by the caller's row length.
    texture.getBytes(sub.data(), subRowBytes, MetalRegion::Make2D(4, 4, 4, 4), 0);
    EXPECT_EQ(sub, part);
}

// The values cover blocks of 1, 2, 4, 8 and 16 bytes, depth and stencil formats, and two formats
// with 4x4 blocks. A new entry needs bytes per block and a block edge that agree with the format.
INSTANTIATE_TEST_SUITE_P(
    EachClass, MetalShimMemoryFormats,
    testing::Values(FormatCase{MetalPixelFormat::R8Unorm, 1, 1}, FormatCase{MetalPixelFormat::R16Float, 2, 1},
                    FormatCase{MetalPixelFormat::BGRA8Unorm, 4, 1}, FormatCase{MetalPixelFormat::RGBA16Float, 8, 1},
                    FormatCase{MetalPixelFormat::RGBA32Float, 16, 1}, FormatCase{MetalPixelFormat::Depth32Float, 4, 1},
                    FormatCase{MetalPixelFormat::Stencil8, 1, 1}, FormatCase{MetalPixelFormat::ETC2_RGB8, 8, 4},
                    FormatCase{MetalPixelFormat::EAC_RGBA8, 16, 4}));

TEST(MetalShimMemory, RowsAreReadTopLeftFirstWithTheCallersRowLength)
{
    MetalTexture texture = MakeTexture(MetalPixelFormat::R8Unorm, 3, 3);
    const uint8_t rows[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    // Three bytes per row is accepted as it is; rows need no padding to a larger alignment.
    texture.replaceRegion(MetalRegion::Make2D(0, 0, 3, 3), 0, rows, 3);

    // Row 1 from x = 1, into memory with 5 bytes per row.
    uint8_t out[2][5] = {};
    // The region starts at column 1, row 1, so it covers 5, 6 and 8, 9. The second row must land
    // at out + 5, not at out + 2.
    texture.getBytes(out, 5, MetalRegion::Make2D(1, 1, 2, 2), 0);
    EXPECT_EQ(out[0][0], 5);
    EXPECT_EQ(out[0][1], 6);
    EXPECT_EQ(out[1][0], 8);
    EXPECT_EQ(out[1][1], 9);
    EXPECT_EQ(out[0][2], 0); // padding untouched

    // The top row is row 0.
    uint8_t top[3] = {};
    texture.getBytes(top, 3, MetalRegion::Make2D(0, 0, 3, 1), 0);
    EXPECT_EQ(top[0], 1);
}

TEST(MetalShimMemory, CubeFacesAndMipLevelsAreSeparateMemory)
{
    MetalTexture cube = MakeTexture(MetalPixelFormat::RGBA8Unorm, 4, 4, 3, MetalTextureType::TypeCube);
    ASSERT_TRUE(cube);
    const std::vector<uint8_t> face = Pattern(2 * 2 * 4, 9);
    // Level 1 of a 4x4 face is 2x2, so a row is 2 * 4 = 8 bytes. The data goes to slice 3; the
    // final 0 is the image stride, which a single plane does not need.
    cube.replaceRegion(MetalRegion::Make2D(0, 0, 2, 2), 1, 3, face.data(), 8, 0);
    for (uint64_t slice = 0; slice < 6; ++slice)
    {
        // Filled with 0xEE first, so that a read that does nothing cannot pass for a read of
        // zeros.
        std::vector<uint8_t> read(face.size(), 0xEE);
        cube.getBytes(read.data(), 8, 0, MetalRegion::Make2D(0, 0, 2, 2), 1, slice);
        if (slice == 3)
            EXPECT_EQ(read, face);
        else
            EXPECT_EQ(read, std::vector<uint8_t>(face.size(), 0)) << "slice " << slice;
    }
    // The larger level of the written face must still be zero, which shows that levels of one
    // slice do not overlap.
    std::vector<uint8_t> levelZero(4 * 4 * 4, 0xEE);
    cube.getBytes(levelZero.data(), 16, 0, MetalRegion::Make2D(0, 0, 4, 4), 0, 3);
    EXPECT_EQ(levelZero, std::vector<uint8_t>(levelZero.size(), 0));
}

TEST(MetalShimMemory, ThreeDimensionalTexturesTakePlanesBytesPerImageApart)
{
    MetalTexture volume = MakeTexture(MetalPixelFormat::R8Unorm, 2, 2, 1, MetalTextureType::Type3D, 4);
    ASSERT_TRUE(volume);
    // Planes 1 and 2, 8 bytes apart in memory (4 bytes of pixels, 4 of padding).
    const uint8_t planes[16] = {1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 0, 0, 0, 0};
    // The region begins at z = 1 and is two planes deep. With 2 bytes per row and 8 per image, the
    // second plane is taken from planes + 8.
    volume.replaceRegion(MetalRegion::Make3D(0, 0, 1, 2, 2, 2), 0, 0, planes, 2, 8);
    uint8_t plane[4] = {};
    // z = 2 is the second plane written, so it holds 5 to 8. Here the image stride is the tight 4
    // bytes.
    volume.getBytes(plane, 2, 4, MetalRegion::Make3D(0, 0, 2, 2, 2, 1), 0, 0);
    EXPECT_EQ(plane[0], 5);
    EXPECT_EQ(plane[3], 8);
    // Plane 0 lies in front of the written region and must still be zero.
    volume.getBytes(plane, 2, 4, MetalRegion::Make3D(0, 0, 0, 2, 2, 1), 0, 0);
    EXPECT_EQ(plane[0], 0);
    EXPECT_EQ(volume.depth(), 4u);
    EXPECT_EQ(volume.textureType(), MetalTextureType::Type3D);
}

TEST(MetalShimMemory, PvrtcLevelsAreWrittenWholeWithZeroRowAndImageBytes)
{
    // 4 bits per pixel, at least 2x2 blocks of 4x4 pixels: an 8x8 level and a 4x4 level are both 32 bytes.
    MetalTexture texture = MakeTexture(MetalPixelFormat::PVRTC_RGBA_4BPP, 8, 8, 2);
    ASSERT_TRUE(texture);
    const std::vector<uint8_t> level0 = Pattern(32, 1), level1 = Pattern(32, 100);
    // Row and image strides are both 0 because a whole level is passed as one piece and its size
    // follows from the format. Sixty-four pixels at 4 bits are 32 bytes.
    texture.replaceRegion(MetalRegion::Make2D(0, 0, 8, 8), 0, 0, level0.data(), 0, 0);
    // A 4x4 level would need 8 bytes by its pixel count, but the minimum of 2x2 blocks makes it
    // 32, so the full 32-byte pattern is stored.
    texture.replaceRegion(MetalRegion::Make2D(0, 0, 4, 4), 1, 0, level1.data(), 0, 0);
    std::vector<uint8_t> read(32);
    texture.getBytes(read.data(), 0, MetalRegion::Make2D(0, 0, 8, 8), 0);
    EXPECT_EQ(read, level0);
    texture.getBytes(read.data(), 0, MetalRegion::Make2D(0, 0, 4, 4), 1);
    EXPECT_EQ(read, level1);

    // Part of a PVRTC level is refused.
    ScopedLogCapture capture;
    // The size 4x4 was accepted for level 1, where it is the full level; on the 8x8 level 0 it is
    // only a part.
    texture.replaceRegion(MetalRegion::Make2D(0, 0, 4, 4), 0, level1.data(), 0);
    EXPECT_EQ(LogLines(capture), std::vector<std::string>{
                                     "MetalShim: replaceRegion: PVRTC_RGBA_4BPP levels are written and read whole"});
}

TEST(MetalShimMemory, PropertiesAndLabels)
{
    // Seven is the full chain for a longer edge of 64: 64, 32, 16, 8, 4, 2, 1. The height stops at
    // 1 on the way.
    MetalTexture texture = MakeTexture(MetalPixelFormat::BGRA8Unorm_sRGB, 64, 16, 7);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture.pixelFormat(), MetalPixelFormat::BGRA8Unorm_sRGB);
    EXPECT_EQ(texture.width(), 64u);
    EXPECT_EQ(texture.height(), 16u);
    EXPECT_EQ(texture.mipmapLevelCount(), 7u);
    EXPECT_EQ(texture.sampleCount(), 1u);
    EXPECT_EQ(texture.arrayLength(), 1u);
    texture.setLabel("targetColorRT");
    EXPECT_EQ(texture.label(), "targetColorRT");

    // With mip maps requested the count follows the longer edge: 100, 50, 25, 12, 6, 3, 1 makes 7
    // levels. Without them it is 1.
    const MetalTextureDescriptor mipmapped =
        MetalTextureDescriptor::texture2DDescriptorWithPixelFormat(MetalPixelFormat::Depth32Float, 100, 30, true);
    EXPECT_EQ(mipmapped.mipmapLevelCount, 7u);
    EXPECT_EQ(MetalTextureDescriptor::texture2DDescriptorWithPixelFormat(MetalPixelFormat::Stencil8, 100, 30, false)
                  .mipmapLevelCount,
              1u);
}

TEST(MetalShimMemory, EveryFormatOfTheDeviceTablesIsKnownWithItsSize)
{
    // Pairs of the raw enum number and the expected bytes per block. For compressed formats this
    // is the size of a block, not of a pixel.
    const struct
    {
        uint32_t format;
        uint32_t bytes;
    } formats[] = {{1, 1},   {10, 1},  {11, 1},  {20, 2},  {25, 2},  {40, 2},  {41, 2},  {42, 2},  {53, 4},
                   {55, 4},  {65, 4},  {70, 4},  {71, 4},  {80, 4},  {81, 4},  {90, 4},  {92, 4},  {103, 8},
                   {105, 8}, {115, 8}, {123, 16}, {125, 16}, {160, 8}, {161, 8}, {162, 8}, {163, 8}, {164, 8},
                   {165, 8}, {166, 8}, {167, 8}, {170, 8}, {172, 8}, {174, 16}, {176, 16}, {178, 16}, {179, 16},
                   {180, 8}, {181, 8}, {182, 8}, {183, 8}, {252, 4}, {253, 1}};
    for (const auto& f : formats)
    {
        const MetalPixelFormatInfo* info = MetalGetPixelFormatInfo(MetalPixelFormat(f.format));
        // ASSERT, because info is dereferenced on the next line.
        ASSERT_NE(info, nullptr) << f.format;
        EXPECT_EQ(info->bytesPerBlock, f.bytes) << f.format;
    }
    EXPECT_EQ(MetalGetPixelFormatInfo(MetalPixelFormat::Invalid), nullptr);
    // 171 lies between the known numbers 170 and 172. Gaps in the numbering must give null and not
    // the entry of a neighbour.
    EXPECT_EQ(MetalGetPixelFormatInfo(MetalPixelFormat(171)), nullptr);
}

TEST(MetalShimMemory, InvalidDescriptorsGiveNullWithTheReason)
{
    struct Case
    {
        MetalTextureDescriptor descriptor;
        const char* line;
    };
    // Builds a plain 2D, single-sample descriptor unless told otherwise. Depth comes before
    // samples, so a case about samples has to pass depth 1 first.
    const auto make = [](MetalPixelFormat format, uint64_t w, uint64_t h, uint64_t levels,
                         MetalTextureType type = MetalTextureType::Type2D, uint64_t depth = 1, uint64_t samples = 1) {
        MetalTextureDescriptor d;
        d.pixelFormat = format;
        d.width = w;
        d.height = h;
        d.mipmapLevelCount = levels;
        d.textureType = type;
        d.depth = depth;
        d.sampleCount = samples;
        return d;
    };
    // The lines are matched as whole strings. The level limit is the length of the chain: 4x4
    // allows 4, 2, 1, so both 4 and 0 levels are refused. A width of 16385 is one pixel above the
    // limit.
    const Case cases[] = {
        {make(MetalPixelFormat::RGBA8Unorm, 0, 4, 1), "size 0x4x1 is empty"},
        {make(MetalPixelFormat::RGBA8Unorm, 16385, 4, 1), "size 16385x4 exceeds 16384 pixels"},
        {make(MetalPixelFormat(999), 4, 4, 1), "unknown pixel format 999"},
        {make(MetalPixelFormat::RGBA8Unorm, 4, 4, 4), "4 mip levels for 4x4x1 (at most 3)"},
        {make(MetalPixelFormat::RGBA8Unorm, 4, 4, 0), "0 mip levels for 4x4x1 (at most 3)"},
        {make(MetalPixelFormat::RGBA8Unorm, 4, 8, 1, MetalTextureType::TypeCube), "cube faces of 4x8 are not square"},
        {make(MetalPixelFormat::RGBA8Unorm, 4, 4, 1, MetalTextureType::Type2D, 1, 4),
         "sample count 4 does not fit the texture type"},
        {make(MetalPixelFormat::RGBA8Unorm, 4, 4, 1, MetalTextureType::Type2DMultisample, 1, 3),
         "sample count 3 does not fit the texture type"},
        {make(MetalPixelFormat::RGBA8Unorm, 4, 4, 1, MetalTextureType::Type2D, 2), "depth 2 does not fit the texture type"},
        {make(MetalPixelFormat::ETC2_RGB8, 4, 4, 1, MetalTextureType::Type3D, 2),
         "compressed format ETC2_RGB8 cannot be a 3D or multisample texture"},
        {make(MetalPixelFormat::RGBA8Unorm, 4, 4, 1, MetalTextureType::Type2DArray), "texture type 3 is not supported"},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case, so the comparison also proves that a refusal logs exactly
        // one line.
        ScopedLogCapture capture;
        EXPECT_FALSE(MetalCreateSystemDefaultDevice().newTextureWithDescriptor(c.descriptor)) << c.line;
        EXPECT_EQ(LogLines(capture), std::vector<std::string>{std::string("MetalShim: newTextureWithDescriptor: ") + c.line});
    }
}

TEST(MetalShimMemory, AccessesOutsideTheTextureAreRefusedAndChangeNothing)
{
    MetalTexture texture = MakeTexture(MetalPixelFormat::RGBA8Unorm, 4, 4, 2);
    const std::vector<uint8_t> bytes(4 * 4 * 4, 0x55);
    struct Case
    {
        MetalRegion region;
        uint64_t level;
        uint64_t rowBytes;
        const char* line;
    };
    // A region must fit the size of its own level, so 4x4 is too large for the 2x2 level 1. Four
    // RGBA8 pixels need 16 bytes per row, so 12 is too few. In the last case x + width wraps
    // around to 1, so a bounds check that simply adds the two would let it through.
    const Case cases[] = {
        {MetalRegion::Make2D(2, 0, 3, 1), 0, 16, "region (2, 0, 0) 3x1x1 is outside level 0 (4x4x1)"},
        {MetalRegion::Make2D(0, 0, 4, 4), 1, 16, "region (0, 0, 0) 4x4x1 is outside level 1 (2x2x1)"},
        {MetalRegion::Make2D(0, 0, 1, 1), 2, 16, "level 2 of a texture with 2 levels"},
        {MetalRegion::Make2D(0, 0, 4, 1), 0, 12, "12 bytes per row, 16 needed"},
        {MetalRegion::Make2D(~uint64_t(0), 0, 2, 1), 0, 16, "region (18446744073709551615, 0, 0) 2x1x1 is outside level 0 (4x4x1)"},
    };
    for (const Case& c : cases)
    {
        ScopedLogCapture capture;
        texture.replaceRegion(c.region, c.level, bytes.data(), c.rowBytes);
        EXPECT_EQ(LogLines(capture), std::vector<std::string>{std::string("MetalShim: replaceRegion: ") + c.line});
    }
    // After five refused writes of 0x55, level 0 must still hold the zeros it was created with.
    std::vector<uint8_t> read(bytes.size(), 0xEE);
    texture.getBytes(read.data(), 16, MetalRegion::Make2D(0, 0, 4, 4), 0);
    EXPECT_EQ(read, std::vector<uint8_t>(read.size(), 0));

    ScopedLogCapture capture;
    // Rows 3 and 4 are requested, but the last row of the level is 3.
    texture.getBytes(read.data(), 16, MetalRegion::Make2D(0, 3, 4, 2), 0);
    texture.getBytes(nullptr, 16, MetalRegion::Make2D(0, 0, 4, 4), 0);
    EXPECT_EQ(LogLines(capture),
              (std::vector<std::string>{"MetalShim: getBytes: region (0, 3, 0) 4x2x1 is outside level 0 (4x4x1)",
                                        "MetalShim: getBytes: no bytes given"}));
}

TEST(MetalShimMemory, MultisampleTexturesAreReachedOnlyPerSample)
{
    MetalTexture texture = MakeTexture(MetalPixelFormat::R8Unorm, 2, 1, 1, MetalTextureType::Type2DMultisample, 1, 4);
    ASSERT_TRUE(texture);
    const uint8_t two[2] = {7, 9};
    {
        ScopedLogCapture capture;
        texture.replaceRegion(MetalRegion::Make2D(0, 0, 2, 1), 0, two, 2);
        EXPECT_EQ(LogLines(capture), std::vector<std::string>{
                                         "MetalShim: replaceRegion: multisample textures are not reached from the CPU"});
    }
    // The sample index follows the region, so this writes sample 2 of both pixels.
    texture.shimReplaceSample(MetalRegion::Make2D(0, 0, 2, 1), 2, two, 2);
    uint8_t read[2] = {};
    texture.shimGetSample(read, 2, MetalRegion::Make2D(0, 0, 2, 1), 2);
    EXPECT_EQ(read[1], 9);
    // Sample 1 was not written and must read as zero, which shows that samples of one pixel have
    // separate storage.
    texture.shimGetSample(read, 2, MetalRegion::Make2D(0, 0, 2, 1), 1);
    EXPECT_EQ(read[1], 0);
}

TEST(MetalShimMemory, BufferLengthsOutsideTheLimitsAreRefused)
{
    MetalDevice device = MetalCreateSystemDefaultDevice();
    ScopedLogCapture capture;
    // Both ends of the range are probed: 0 is below the minimum of 1, and 2^30 + 1 is one byte
    // above the largest length accepted.
    EXPECT_FALSE(device.newBufferWithLength(0, 0));
    EXPECT_FALSE(device.newBufferWithLength((uint64_t(1) << 30) + 1, 0));
    EXPECT_EQ(LogLines(capture),
              (std::vector<std::string>{"MetalShim: newBuffer: length 0 is outside 1..1073741824 bytes",
                                        "MetalShim: newBuffer: length 1073741825 is outside 1..1073741824 bytes"}));
}

TEST(MetalShimMemory, NullHandlesAcceptEveryMessageAndAnswerZero)
{
    MetalBuffer buffer;
    MetalTexture texture;
    MetalDevice device;
    MetalCommandQueue queue;
    MetalCommandBuffer commandBuffer;
    MetalRenderCommandEncoder encoder;
    MetalLibrary library;
    // Declared before the first call, so the final count covers the whole sequence: a null handle
    // must stay silent and not log a refusal.
    ScopedLogCapture capture;
    EXPECT_EQ(buffer.contents(), nullptr);
    EXPECT_EQ(buffer.length(), 0u);
    uint8_t bytes[4] = {};
    texture.replaceRegion(MetalRegion::Make2D(0, 0, 1, 1), 0, bytes, 4);
    texture.getBytes(bytes, 4, MetalRegion::Make2D(0, 0, 1, 1), 0);
    EXPECT_EQ(texture.width(), 0u);
    EXPECT_EQ(texture.pixelFormat(), MetalPixelFormat::Invalid);
    EXPECT_FALSE(device.newBufferWithLength(16, 0));
    EXPECT_FALSE(device.newTextureWithDescriptor(MetalTextureDescriptor()));
    EXPECT_EQ(device.name(), "");
    // A null handle hands out further null handles, so a chain of calls on a missing object needs
    // no check at each step.
    EXPECT_FALSE(queue.commandBuffer());
    EXPECT_FALSE(commandBuffer.renderCommandEncoderWithDescriptor(MetalRenderPassDescriptor()));
    commandBuffer.commit();
    commandBuffer.waitUntilCompleted();
    EXPECT_EQ(commandBuffer.status(), MetalCommandBufferStatus::NotEnqueued);
    // Even the frame log can be asked for, and its list of passes is empty.
    EXPECT_TRUE(commandBuffer.shimFrameLog().passes.empty());
    encoder.setCullMode(MetalCullMode::Back);
    encoder.drawPrimitives(MetalPrimitiveType::Triangle, 0, 3);
    encoder.endEncoding();
    EXPECT_FALSE(library.newFunctionWithName("vmain"));
    EXPECT_EQ(capture.Count(), 0u);
}

TEST(MetalShimMemory, HandlesCountTheirReferences)
{
    MetalBuffer first = MetalCreateSystemDefaultDevice().newBufferWithLength(16, 0);
    EXPECT_EQ(first.shimReferenceCount(), 1);
    {
        MetalBuffer second = first;
        EXPECT_EQ(first.shimReferenceCount(), 2);
        EXPECT_TRUE(second == first);
        // A move hands the reference over without adding one: first and moved hold the object, so
        // the count stays 2 and second becomes null.
        MetalBuffer moved = std::move(second);
        EXPECT_EQ(first.shimReferenceCount(), 2);
        EXPECT_TRUE(second.isNull());
    }
    // Leaving the block destroyed moved and gave its reference back.
    EXPECT_EQ(first.shimReferenceCount(), 1);
    MetalBuffer& alias = first;
    // If the assignment dropped the old reference before taking the new one, the count would pass
    // through 0 and the buffer would be destroyed while still in use.
    first = alias; // assigning a handle to itself keeps the object
    EXPECT_EQ(first.shimReferenceCount(), 1);
    EXPECT_EQ(first.length(), 16u);
}
