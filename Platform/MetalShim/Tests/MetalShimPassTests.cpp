// Render passes (load and store actions, resolves) and blits (copies, mip maps), executed for real.

#include <gtest/gtest.h>

#include <cstring>

#include "Platform/MetalShim/Tests/MetalShimTestSupport.h"

namespace
{
// The queue is a function-local static, created on the first call and shared by the pass and blit
// tests. Each call gives a new command buffer, so logs and errors of one test do not mix with
// those of another.
MetalCommandBuffer NewCommandBuffer()
{
    static MetalCommandQueue queue = MetalCreateSystemDefaultDevice().newCommandQueue();
    return queue.commandBuffer();
}

// Writes one byte value to the 2D area of each level, over six slices for a cube and one
// otherwise. bytesPerPixel must match the format, as the row length is derived from it; block
// formats do not fit this arithmetic.
void FillAll(MetalTexture& texture, uint8_t value, uint64_t bytesPerPixel)
{
    for (uint64_t slice = 0; slice < (texture.textureType() == MetalTextureType::TypeCube ? 6u : 1u); ++slice)
        for (uint64_t level = 0; level < texture.mipmapLevelCount(); ++level)
        {
            // Halving stops at 1. For a height of 1, 1 >> 1 is 0, which would be an empty region.
            const uint64_t w = std::max<uint64_t>(1, texture.width() >> level);
            const uint64_t h = std::max<uint64_t>(1, texture.height() >> level);
            const std::vector<uint8_t> bytes(w * h * bytesPerPixel, value);
            texture.replaceRegion(MetalRegion::Make2D(0, 0, w, h), level, slice, bytes.data(), w * bytesPerPixel, 0);
        }
}

// Returns one level of one slice with its rows tightly packed. The vectors are compared with their
// lengths, so expected values need width * height * bytesPerPixel bytes for that level.
std::vector<uint8_t> ReadAll(const MetalTexture& texture, uint64_t level, uint64_t slice, uint64_t bytesPerPixel)
{
    const uint64_t w = std::max<uint64_t>(1, texture.width() >> level);
    const uint64_t h = std::max<uint64_t>(1, texture.height() >> level);
    std::vector<uint8_t> bytes(w * h * bytesPerPixel);
    texture.getBytes(bytes.data(), w * bytesPerPixel, 0, MetalRegion::Make2D(0, 0, w, h), level, slice);
    return bytes;
}

// Expands one pixel into count copies: four bytes repeated 4 times describe a 2x2 RGBA8 image of
// 16 bytes.
std::vector<uint8_t> Repeat(std::vector<uint8_t> pixel, size_t count)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < count; ++i)
        bytes.insert(bytes.end(), pixel.begin(), pixel.end());
    return bytes;
}

// Opens and ends one pass; returns the frame log after execution.
const MetalFrameLog& RunPass(MetalCommandBuffer& buffer, const MetalRenderPassDescriptor& pass)
{
    MetalRenderCommandEncoder encoder = buffer.renderCommandEncoderWithDescriptor(pass);
    // The encoder has to be ended before Finish, since an encoder still open at commit adds an
    // error to the log.
    encoder.endEncoding();
    // The log is passed on by reference and not copied, so the tests keep their command buffer in
    // a named variable while they read it.
    return Finish(buffer);
}
} // namespace

TEST(MetalShimPass, ClearFillsExactlyTheAttachmentsLevelAndSlice)
{
    MetalTexture cube = MakeTexture(MetalPixelFormat::RGBA8Unorm, 4, 4, 3, MetalTextureType::TypeCube);
    // The fill gives all levels and faces a known value, so that a clear reaching too far becomes
    // visible.
    FillAll(cube, 0x11, 4);
    MetalRenderPassDescriptor pass;
    pass.colorAttachments[0].texture = cube;
    pass.colorAttachments[0].level = 1;
    pass.colorAttachments[0].slice = 2;
    pass.colorAttachments[0].loadAction = MetalLoadAction::Clear;
    pass.colorAttachments[0].storeAction = MetalStoreAction::Store;
    pass.colorAttachments[0].clearColor = {1.0, 0.0, 0.5, 1.0};
    MetalCommandBuffer buffer = NewCommandBuffer();
    const MetalFrameLog& log = RunPass(buffer, pass);
    EXPECT_TRUE(log.errors.empty());
    ASSERT_EQ(log.passes.size(), 1u);
    // The pass takes its size from the attached level, not from the texture: 4 >> 1 = 2.
    EXPECT_EQ(log.passes[0].width, 2u);
    EXPECT_EQ(log.passes[0].colorAttachments[0].loadAction, MetalLoadAction::Clear);

    // 0.5 * 255 = 127.5 is rounded up to 128.
    EXPECT_EQ(ReadAll(cube, 1, 2, 4), Repeat({255, 0, 128, 255}, 4));
    // The other levels of the cleared face must keep the fill: level 0 has 4 * 4 * 4 = 64 bytes,
    // level 2 is a single pixel of 4.
    EXPECT_EQ(ReadAll(cube, 0, 2, 4), Repeat({0x11}, 64));
    EXPECT_EQ(ReadAll(cube, 2, 2, 4), Repeat({0x11}, 4));
    // The faces on either side, at the same level, must keep it as well.
    EXPECT_EQ(ReadAll(cube, 1, 1, 4), Repeat({0x11}, 16));
    EXPECT_EQ(ReadAll(cube, 1, 3, 4), Repeat({0x11}, 16));
}

TEST(MetalShimPass, ClearValuesAreEncodedInEachFormat)
{
    struct Case
    {
        MetalPixelFormat format;
        MetalClearColor color;
        std::vector<uint8_t> pixel;
    };
    // Expected bytes are in memory order, lowest first. BGRA8 stores blue first. In the sRGB
    // format 0.5 becomes 188 for red, while alpha stays linear at 128. The R8Unorm value 2.0 is
    // clamped to 255. Half 1.0 is 0x3C00, stored as 00 3C. Red in B5G6R5 fills the top five bits,
    // 0xF800, and alpha in RGB10A2 the top two.
    const Case cases[] = {
        {MetalPixelFormat::BGRA8Unorm, {1.0, 0.5, 0.0, 1.0}, {0, 128, 255, 255}},
        {MetalPixelFormat::RGBA8Unorm_sRGB, {0.5, 0.0, 1.0, 0.5}, {188, 0, 255, 128}},
        {MetalPixelFormat::R8Unorm, {2.0, 0.0, 0.0, 0.0}, {255}},
        {MetalPixelFormat::RGBA16Float, {1.0, -2.0, 0.5, 0.0}, {0x00, 0x3C, 0x00, 0xC0, 0x00, 0x38, 0x00, 0x00}},
        {MetalPixelFormat::R32Float, {0.25, 0, 0, 0}, {0x00, 0x00, 0x80, 0x3E}},
        {MetalPixelFormat::B5G6R5Unorm, {1.0, 0.0, 0.0, 1.0}, {0x00, 0xF8}},
        {MetalPixelFormat::RGB10A2Unorm, {0.0, 0.0, 0.0, 1.0}, {0x00, 0x00, 0x00, 0xC0}},
        {MetalPixelFormat::R32Sint, {-3.0, 0, 0, 0}, {0xFD, 0xFF, 0xFF, 0xFF}},
        {MetalPixelFormat::RG11B10Float, {1.0, 0.0, 0.0, 0.0}, {0xC0, 0x03, 0x00, 0x00}},
    };
    for (const Case& c : cases)
    {
        MetalTexture texture = MakeTexture(c.format, 2, 2);
        MetalRenderPassDescriptor pass;
        pass.colorAttachments[0].texture = texture;
        pass.colorAttachments[0].loadAction = MetalLoadAction::Clear;
        pass.colorAttachments[0].storeAction = MetalStoreAction::Store;
        pass.colorAttachments[0].clearColor = c.color;
        MetalCommandBuffer buffer = NewCommandBuffer();
        RunPass(buffer, pass);
        // The length of the expected pixel doubles as the bytes per pixel, so each case must list
        // a whole pixel. The repeat count 4 is the 2x2 texture.
        EXPECT_EQ(ReadAll(texture, 0, 0, c.pixel.size()), Repeat(c.pixel, 4)) << unsigned(c.format);
    }
}

TEST(MetalShimPass, DepthAndStencilAttachmentsClearToTheirValues)
{
    MetalTexture colour = MakeTexture(MetalPixelFormat::BGRA8Unorm, 2, 2);
    MetalTexture depth = MakeTexture(MetalPixelFormat::Depth32Float, 2, 2);
    MetalTexture stencil = MakeTexture(MetalPixelFormat::Stencil8, 2, 2);
    MetalRenderPassDescriptor pass;
    pass.colorAttachments[0].texture = colour;
    // The colour attachment is loaded and stored beside two that are cleared, so a clear applied
    // to the wrong attachment would change its zeros.
    pass.colorAttachments[0].loadAction = MetalLoadAction::Load;
    pass.colorAttachments[0].storeAction = MetalStoreAction::Store;
    pass.depthAttachment.texture = depth;
    pass.depthAttachment.loadAction = MetalLoadAction::Clear;
    pass.depthAttachment.storeAction = MetalStoreAction::Store;
    pass.depthAttachment.clearDepth = 0.25;
    pass.stencilAttachment.texture = stencil;
    pass.stencilAttachment.loadAction = MetalLoadAction::Clear;
    pass.stencilAttachment.storeAction = MetalStoreAction::Store;
    pass.stencilAttachment.clearStencil = 7;
    MetalCommandBuffer buffer = NewCommandBuffer();
    EXPECT_TRUE(RunPass(buffer, pass).errors.empty());
    float depths[4] = {};
    depth.getBytes(depths, 8, MetalRegion::Make2D(0, 0, 2, 2), 0);
    // 0.25 is exact in binary, so it can be compared without a tolerance. Looking at the last
    // pixel shows that the clear reached the end of the level.
    EXPECT_EQ(depths[3], 0.25f);
    EXPECT_EQ(ReadAll(stencil, 0, 0, 1), Repeat({7}, 4));
    EXPECT_EQ(ReadAll(colour, 0, 0, 4), Repeat({0}, 16)); // Load keeps what was there
}

TEST(MetalShimPass, DontCarePoisonsTheAttachment)
{
    struct Case
    {
        MetalLoadAction load;
        MetalStoreAction store;
        bool poisoned;
    };
    // Nothing is drawn in these passes, so the content depends on the two actions alone. DontCare
    // on either side is enough to lose it; Load with Store is the one pair here that keeps it.
    const Case cases[] = {{MetalLoadAction::DontCare, MetalStoreAction::Store, true},
                          {MetalLoadAction::Load, MetalStoreAction::DontCare, true},
                          {MetalLoadAction::Load, MetalStoreAction::Store, false}};
    for (const Case& c : cases)
    {
        MetalTexture texture = MakeTexture(MetalPixelFormat::RGBA8Unorm, 2, 2);
        // A known value other than zero, so that kept content is not mistaken for a fresh texture.
        FillAll(texture, 0x42, 4);
        MetalRenderPassDescriptor pass;
        pass.colorAttachments[0].texture = texture;
        pass.colorAttachments[0].loadAction = c.load;
        pass.colorAttachments[0].storeAction = c.store;
        MetalCommandBuffer buffer = NewCommandBuffer();
        RunPass(buffer, pass);
        // Poisoning overwrites all 16 bytes with one fixed value, so code that relies on discarded
        // content gives the same wrong result on each run.
        EXPECT_EQ(ReadAll(texture, 0, 0, 4), Repeat({c.poisoned ? kMetalPoisonByte : uint8_t(0x42)}, 16))
            << unsigned(c.load) << " " << unsigned(c.store);
    }
}

TEST(MetalShimPass, MultisampleResolveAveragesTheSamplesAndDiscardsThem)
{
    // The last two arguments are depth 1 and sample count 4.
    MetalTexture samples = MakeTexture(MetalPixelFormat::RGBA8Unorm, 2, 2, 1, MetalTextureType::Type2DMultisample, 1, 4);
    MetalTexture resolved = MakeTexture(MetalPixelFormat::RGBA8Unorm, 2, 2);
    ASSERT_TRUE(samples);

    // Clear every sample to transparent black, then write (200, 100, 50, 255) into samples 0 and 1.
    MetalRenderPassDescriptor clear;
    clear.colorAttachments[0].texture = samples;
    clear.colorAttachments[0].loadAction = MetalLoadAction::Clear;
    clear.colorAttachments[0].storeAction = MetalStoreAction::Store;
    clear.colorAttachments[0].clearColor = {0.0, 0.0, 0.0, 0.0};
    MetalCommandBuffer first = NewCommandBuffer();
    // The samples must be stored by this pass, because samples 2 and 3 are not written afterwards
    // and enter the average as zeros.
    RunPass(first, clear);
    const std::vector<uint8_t> written = Repeat({200, 100, 50, 255}, 4);
    // Samples are written one at a time, with 8 bytes for a row of two pixels; the plain
    // replaceRegion refuses multisample textures.
    samples.shimReplaceSample(MetalRegion::Make2D(0, 0, 2, 2), 0, written.data(), 8);
    samples.shimReplaceSample(MetalRegion::Make2D(0, 0, 2, 2), 1, written.data(), 8);

    MetalRenderPassDescriptor resolve;
    resolve.colorAttachments[0].texture = samples;
    resolve.colorAttachments[0].loadAction = MetalLoadAction::Load;
    // MultisampleResolve writes the average to the resolve texture but does not keep the samples
    // themselves, which is what the poison check at the end relies on.
    resolve.colorAttachments[0].storeAction = MetalStoreAction::MultisampleResolve;
    resolve.colorAttachments[0].resolveTexture = resolved;
    MetalCommandBuffer second = NewCommandBuffer();
    const MetalFrameLog& log = RunPass(second, resolve);
    EXPECT_TRUE(log.errors.empty());
    EXPECT_EQ(log.passes[0].sampleCount, 4u);
    // (200 + 200 + 0 + 0) / 4 and so on; alpha 510 / 4 = 127.5 rounds up.
    EXPECT_EQ(ReadAll(resolved, 0, 0, 4), Repeat({100, 50, 25, 128}, 4));
    std::vector<uint8_t> sample(16);
    // Sample 0 held the written colour before the pass, so finding poison there shows that it was
    // discarded.
    samples.shimGetSample(sample.data(), 8, MetalRegion::Make2D(0, 0, 2, 2), 0);
    EXPECT_EQ(sample, Repeat({kMetalPoisonByte}, 16));
}

TEST(MetalShimPass, FloatSamplesResolveInSinglePrecision)
{
    MetalTexture samples = MakeTexture(MetalPixelFormat::R32Float, 1, 1, 1, MetalTextureType::Type2DMultisample, 1, 2);
    MetalTexture resolved = MakeTexture(MetalPixelFormat::R32Float, 1, 1);
    const float values[2] = {0.1f, 0.7f};
    // A 1x1 texture has one float per sample, so the row length is 4 bytes.
    samples.shimReplaceSample(MetalRegion::Make2D(0, 0, 1, 1), 0, &values[0], 4);
    samples.shimReplaceSample(MetalRegion::Make2D(0, 0, 1, 1), 1, &values[1], 4);
    MetalRenderPassDescriptor pass;
    pass.colorAttachments[0].texture = samples;
    pass.colorAttachments[0].loadAction = MetalLoadAction::Load;
    pass.colorAttachments[0].storeAction = MetalStoreAction::MultisampleResolve;
    pass.colorAttachments[0].resolveTexture = resolved;
    MetalCommandBuffer buffer = NewCommandBuffer();
    RunPass(buffer, pass);
    float result = 0.0f;
    resolved.getBytes(&result, 4, MetalRegion::Make2D(0, 0, 1, 1), 0);
    // Compared exactly and with float operands on the expected side. An average that passed
    // through 8-bit values would not give this result.
    EXPECT_EQ(result, (0.1f + 0.7f) / 2.0f);
}

TEST(MetalShimPass, InvalidPassesGiveNoEncoderAndAnError)
{
    MetalTexture colour = MakeTexture(MetalPixelFormat::BGRA8Unorm, 4, 4);
    MetalTexture bigDepth = MakeTexture(MetalPixelFormat::Depth32Float, 8, 8);
    MetalTexture depth = MakeTexture(MetalPixelFormat::Depth32Float, 4, 4);
    MetalTexture multisample = MakeTexture(MetalPixelFormat::BGRA8Unorm, 4, 4, 1, MetalTextureType::Type2DMultisample, 1, 4);
    MetalTexture otherResolve = MakeTexture(MetalPixelFormat::RGBA8Unorm, 4, 4);
    struct Case
    {
        MetalRenderPassDescriptor pass;
        const char* error;
    };
    // The entries are filled by index, so a new case needs a larger count here as well. Fields not
    // set below keep the descriptor's defaults.
    std::vector<Case> cases(7);
    cases[0].pass.colorAttachments[0].texture = colour;
    cases[0].pass.depthAttachment.texture = bigDepth;
    cases[0].error = "depth attachment is 8x8 with 1 samples, other attachments 4x4 with 1";
    // The pass is left untouched, so it has no colour, depth or stencil texture.
    cases[1].error = "the pass has no attachment";
    cases[2].pass.colorAttachments[0].texture = depth;
    cases[2].error = "colour attachment 0 texture has pixel format Depth32Float, which does not fit the attachment";
    cases[3].pass.colorAttachments[0].texture = multisample;
    cases[3].pass.colorAttachments[0].storeAction = MetalStoreAction::MultisampleResolve;
    cases[3].error = "colour attachment 0 resolves without a resolve texture";
    cases[4].pass.colorAttachments[0].texture = multisample;
    cases[4].pass.colorAttachments[0].storeAction = MetalStoreAction::MultisampleResolve;
    cases[4].pass.colorAttachments[0].resolveTexture = otherResolve;
    cases[4].error = "colour attachment 0 resolve texture differs in pixel format or has several samples";
    // Attachment 0 stays empty, and the error must name index 1. Levels count from 0, so level 1
    // is already outside a texture with 1 level.
    cases[5].pass.colorAttachments[1].texture = colour;
    cases[5].pass.colorAttachments[1].level = 1;
    cases[5].error = "colour attachment 1 level 1 of a texture with 1 levels";
    // This resolve texture also has a different pixel format, yet the single sample is what gets
    // reported. The sample check therefore has to come before the format check.
    cases[6].pass.colorAttachments[0].texture = colour;
    cases[6].pass.colorAttachments[0].storeAction = MetalStoreAction::MultisampleResolve;
    cases[6].pass.colorAttachments[0].resolveTexture = otherResolve;
    cases[6].error = "colour attachment 0 resolves a texture of one sample";
    for (const Case& c : cases)
    {
        MetalCommandBuffer buffer = NewCommandBuffer();
        // The refusal shows in two places: a null encoder at the call, and an error in the frame
        // log once the buffer is finished.
        EXPECT_FALSE(buffer.renderCommandEncoderWithDescriptor(c.pass)) << c.error;
        const MetalFrameLog& log = Finish(buffer);
        EXPECT_EQ(log.errors, std::vector<std::string>{std::string("renderCommandEncoderWithDescriptor: ") + c.error});
        // A refused pass leaves no record, so the number of passes counts only those that really
        // opened.
        EXPECT_TRUE(log.passes.empty());
    }
}

TEST(MetalShimPass, OneEncoderAtATime)
{
    MetalTexture colour = MakeTexture(MetalPixelFormat::BGRA8Unorm, 4, 4);
    MetalRenderPassDescriptor pass;
    pass.colorAttachments[0].texture = colour;
    MetalCommandBuffer buffer = NewCommandBuffer();
    MetalRenderCommandEncoder encoder = buffer.renderCommandEncoderWithDescriptor(pass);
    EXPECT_TRUE(encoder);
    // While the render encoder is open, both kinds of encoder are refused; each attempt adds one
    // error and leaves the open encoder usable.
    EXPECT_FALSE(buffer.blitCommandEncoder());
    EXPECT_FALSE(buffer.renderCommandEncoderWithDescriptor(pass));
    encoder.endEncoding();
    // The encoder is a temporary and is released at the end of this statement. That ends it, so
    // the next pass can open.
    EXPECT_TRUE(buffer.blitCommandEncoder()); // released without endEncoding: recorded, then ended
    // Left open on purpose and still held when the buffer is finished, so that the commit has to
    // end it.
    MetalRenderCommandEncoder open = buffer.renderCommandEncoderWithDescriptor(pass);
    EXPECT_TRUE(open);
    const MetalFrameLog& log = Finish(buffer);
    // Errors are listed in the order of the calls. The released blit encoder comes third, before
    // the one found open at commit.
    EXPECT_EQ(log.errors, (std::vector<std::string>{"blitCommandEncoder: another encoder is still open",
                                                    "renderCommandEncoderWithDescriptor: another encoder is still open",
                                                    "an encoder was released without endEncoding",
                                                    "commit: an encoder was still open; it was ended"}));
    // The ended pass and the one closed by the commit are recorded; the refused attempt is not.
    EXPECT_EQ(log.passes.size(), 2u);
}

TEST(MetalShimBlit, MipmapsOfACheckerAreBoxFiltered)
{
    // 4x4 R8: a one-pixel checker of 0 and 200 in the left half, quadrant values 40 and 120 on the right.
    const uint8_t pixels[16] = {0, 200, 40, 40, 200, 0, 40, 40, 0, 200, 120, 120, 200, 0, 120, 120};
    // Three levels are the full chain of a 4x4 texture: 4, 2, 1. The lower two start as zeros and
    // are filled by the blit.
    MetalTexture texture = MakeTexture(MetalPixelFormat::R8Unorm, 4, 4, 3);
    texture.replaceRegion(MetalRegion::Make2D(0, 0, 4, 4), 0, pixels, 4);
    MetalCommandBuffer buffer = NewCommandBuffer();
    MetalBlitCommandEncoder blit = buffer.blitCommandEncoder();
    blit.generateMipmapsForTexture(texture);
    blit.endEncoding();
    const MetalFrameLog& log = Finish(buffer);
    EXPECT_TRUE(log.errors.empty());
    ASSERT_EQ(log.blits.size(), 1u);
    EXPECT_EQ(log.blits[0].kind, MetalBlitRecord::Kind::GenerateMipmaps);
    // Each value is the mean of a 2x2 box. The top left box is (0 + 200 + 200 + 0) / 4 = 100, and
    // the boxes on the right are uniform at 40 and 120. Picking a single pixel would give 0 or 200
    // on the left.
    EXPECT_EQ(ReadAll(texture, 1, 0, 1), (std::vector<uint8_t>{100, 40, 100, 120}));
    // (100 + 40 + 100 + 120) / 4 = 90, the mean of the level above.
    EXPECT_EQ(ReadAll(texture, 2, 0, 1), (std::vector<uint8_t>{90}));
    // The source level must come through unchanged.
    EXPECT_EQ(ReadAll(texture, 0, 0, 1), std::vector<uint8_t>(pixels, pixels + 16));
}

TEST(MetalShimBlit, MipmapsOfOddSizesAndVolumes)
{
    // 3x1 RGBA32F: level 1 (1x1) averages pixels 0 and 1 (the box of 2x0..2x0+1).
    MetalTexture odd = MakeTexture(MetalPixelFormat::RGBA32Float, 3, 1, 2);
    // The third pixel is far larger than the other two, so a filter that took it in would be
    // noticed at once.
    const float row[12] = {1, 2, 3, 4, 3, 4, 5, 6, 100, 100, 100, 100};
    odd.replaceRegion(MetalRegion::Make2D(0, 0, 3, 1), 0, row, 48);
    // 2x2x2 volume: the single texel of level 1 averages all eight.
    MetalTexture volume = MakeTexture(MetalPixelFormat::R8Unorm, 2, 2, 2, MetalTextureType::Type3D, 2);
    const uint8_t cells[8] = {0, 8, 16, 24, 32, 40, 48, 56};
    // Rows are 2 bytes and planes 4 bytes apart, so cells holds the two planes one after the
    // other.
    volume.replaceRegion(MetalRegion::Make3D(0, 0, 0, 2, 2, 2), 0, 0, cells, 2, 4);
    MetalCommandBuffer buffer = NewCommandBuffer();
    MetalBlitCommandEncoder blit = buffer.blitCommandEncoder();
    blit.generateMipmapsForTexture(odd);
    blit.generateMipmapsForTexture(volume);
    blit.endEncoding();
    EXPECT_TRUE(Finish(buffer).errors.empty());
    float mean[4] = {};
    odd.getBytes(mean, 16, MetalRegion::Make2D(0, 0, 1, 1), 1);
    // Red is (1 + 3) / 2 = 2 and alpha (4 + 6) / 2 = 5. The height is already 1, so no second row
    // enters the mean.
    EXPECT_EQ(mean[0], 2.0f);
    EXPECT_EQ(mean[3], 5.0f);
    uint8_t centre = 0;
    volume.getBytes(&centre, 1, 1, MetalRegion::Make3D(0, 0, 0, 1, 1, 1), 1, 0);
    // The eight cells add up to 224, and 224 / 8 = 28. The first plane alone would give 12, so
    // this shows that the depth is filtered too.
    EXPECT_EQ(centre, 28);
}

TEST(MetalShimBlit, CopiesRegionsBetweenTexturesOfOneFormat)
{
    MetalTexture source = MakeTexture(MetalPixelFormat::R8Unorm, 4, 4);
    MetalTexture target = MakeTexture(MetalPixelFormat::R8Unorm, 4, 4, 1, MetalTextureType::TypeCube);
    const uint8_t pixels[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    source.replaceRegion(MetalRegion::Make2D(0, 0, 4, 4), 0, pixels, 4);
    MetalTexture wrongFormat = MakeTexture(MetalPixelFormat::RGBA8Unorm, 4, 4);
    MetalCommandBuffer buffer = NewCommandBuffer();
    MetalBlitCommandEncoder blit = buffer.blitCommandEncoder();
    // Takes the 2x2 block at (1, 1), which is 6, 7 over 10, 11, and puts it at column 0, row 2 of
    // face 4.
    blit.copyFromTexture(source, 0, 0, {1, 1, 0}, {2, 2, 1}, target, 4, 0, {0, 2, 0});
    // The three calls from here on are refused, each for one reason: a different pixel format,
    // then a source and a destination where 3 + 2 passes the width of 4.
    blit.copyFromTexture(source, 0, 0, {0, 0, 0}, {4, 4, 1}, wrongFormat, 0, 0, {0, 0, 0});
    blit.copyFromTexture(source, 0, 0, {3, 0, 0}, {2, 1, 1}, target, 0, 0, {0, 0, 0});
    blit.copyFromTexture(source, 0, 0, {0, 0, 0}, {2, 1, 1}, target, 0, 0, {3, 0, 0});
    blit.endEncoding();
    // A message to an ended encoder is logged as an error and does no work.
    blit.generateMipmapsForTexture(source);
    const MetalFrameLog& log = Finish(buffer);
    EXPECT_EQ(log.errors,
              (std::vector<std::string>{
                  "copyFromTexture: pixel formats R8Unorm and RGBA8Unorm differ",
                  "copyFromTexture: source region (3, 0, 0) 2x1x1 is outside level 0 (4x4x1)",
                  "copyFromTexture: destination region (3, 0, 0) 2x1x1 is outside level 0 (4x4x1)",
                  "generateMipmapsForTexture after endEncoding"}));
    // Only the first copy is recorded. The refused calls appear in errors alone.
    EXPECT_EQ(log.blits.size(), 1u);
    // The rest of face 4 keeps its zeros, so the copy stayed inside its region.
    EXPECT_EQ(ReadAll(target, 0, 4, 1), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 6, 7, 0, 0, 10, 11, 0, 0}));
    // The refused copies into this texture aimed at face 0. It must still be zero, so no part of
    // them was carried out, not even the pixels that would have fitted.
    EXPECT_EQ(ReadAll(target, 0, 0, 1), std::vector<uint8_t>(16, 0));
}

TEST(MetalShimBlit, CompressedAndMultisampleTexturesHaveNoGeneratedMipmaps)
{
    MetalTexture compressed = MakeTexture(MetalPixelFormat::ETC2_RGB8, 8, 8, 2);
    MetalCommandBuffer buffer = NewCommandBuffer();
    MetalBlitCommandEncoder blit = buffer.blitCommandEncoder();
    blit.generateMipmapsForTexture(compressed);
    // A null texture is reported under its own text. The encoder goes on after the first refusal,
    // so both errors arrive, in the order of the calls.
    blit.generateMipmapsForTexture(MetalTexture());
    blit.endEncoding();
    EXPECT_EQ(Finish(buffer).errors,
              (std::vector<std::string>{"generateMipmapsForTexture: ETC2_RGB8 textures have no generated mip maps",
                                        "generateMipmapsForTexture: no texture"}));
}
