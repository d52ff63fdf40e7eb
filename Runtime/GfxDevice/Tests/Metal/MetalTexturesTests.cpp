// Texture uploads read back from the Metal layer's textures, the format tables, binding and the entry pool.

#include <algorithm>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/Tests/Metal/MetalDeviceTestSupport.h"
#include "Runtime/Graphics/GraphicsServices.h"

namespace
{
// Uploads pixels under texture IDs, looks up the Metal texture that each ID leads to, and reads
// its bytes back to check conversion, level choice and placement. A refused upload shows as an ID
// with no texture or as a captured log line, since the tests get no result from the upload call
// itself. Other tests cover the format tables, binding through the encoder, native and placeholder
// textures, render surfaces and the pool that entries come from. The fixture adds the graphics
// services to the device; the pool test needs neither.
class MetalTextures : public MetalDeviceFixture
{
protected:
    void SetUp() override
    {
        // The services are installed after the base fixture is up and removed before it is torn
        // down, so they never outlast the device.
        MetalDeviceFixture::SetUp();
        InstallGraphicsServices();
    }
    void TearDown() override
    {
        UninstallGraphicsServices();
        MetalDeviceFixture::TearDown();
    }
};

TEST_F(MetalTextures, RGB24IsStoredAsRGBA8AndTrackedAtFourBytesAPixel)
{
    const TextureID id = device->CreateTextureID();
    std::vector<uint8_t> rgb(3 * 3 * 2);
    // The 18 values run from 1 to 17 * 7 + 1 = 120. No two are alike and none is 255, so a swapped
    // channel or a shifted pixel shows, and the alpha cannot have come from the source.
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t(i * 7 + 1);
    device->UploadTexture2D(id, 2, rgb.data(), int(rgb.size()), 3, 2, kTexFormatRGB24, 1, 0, 0, 0, 0);
    const MetalTexture texture = GetMetalTextureForID(id);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture.pixelFormat(), MetalPixelFormat::RGBA8Unorm);
    std::vector<uint8_t> rgba(4 * 3 * 2);
    // A row of three pixels at four bytes each is 12 bytes.
    texture.getBytes(rgba.data(), 12, MetalRegion::Make2D(0, 0, 3, 2), 0);
    for (size_t pixel = 0; pixel < 6; ++pixel)
    {
        EXPECT_EQ(rgba[pixel * 4 + 0], rgb[pixel * 3 + 0]);
        EXPECT_EQ(rgba[pixel * 4 + 1], rgb[pixel * 3 + 1]);
        EXPECT_EQ(rgba[pixel * 4 + 2], rgb[pixel * 3 + 2]);
        EXPECT_EQ(rgba[pixel * 4 + 3], 255);
    }
    // The tracked size is that of the stored texture, 3 * 2 * 4 = 24 bytes, and not the 18 bytes
    // uploaded. Deleting the texture must end the tracking and the ID's lookup together.
    size_t tracked = 0;
    ASSERT_TRUE(IsTrackedAllocation(id, &tracked));
    EXPECT_EQ(tracked, 3u * 2u * 4u);
    device->DeleteTexture(id);
    EXPECT_FALSE(IsTrackedAllocation(id));
    EXPECT_FALSE(GetMetalTextureForID(id));
}

TEST_F(MetalTextures, SkippingThreeLevelsOfA64x16ChainSkipsOne)
{
    const TextureID id = device->CreateTextureID();
    // Seven levels take the longer side from 64 down to 1.
    const int size = CalculateImageMipMapSize(64, 16, kTexFormatAlpha8, 7);
    std::vector<uint8_t> chain(size_t(size), 0);
    // Level 1 (32x8) starts after level 0's 1024 bytes: mark it.
    std::fill(chain.begin() + 1024, chain.begin() + 1024 + 256, uint8_t(0x5A));
    // Three levels are to be skipped, but the result starts at 32x8, one level down, and keeps the
    // other six of the seven.
    device->UploadTexture2D(id, 2, chain.data(), size, 64, 16, kTexFormatAlpha8, 7, 0, 3, 0, 0);
    const MetalTexture texture = GetMetalTextureForID(id);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture.width(), 32u);
    EXPECT_EQ(texture.height(), 8u);
    EXPECT_EQ(texture.mipmapLevelCount(), 6u);
    uint8_t first = 0;
    // The last pixel of the new top level is read. It is 0x5A only if the level was taken from
    // offset 1024 and written to its end; the other levels hold zeros.
    texture.getBytes(&first, 1, MetalRegion::Make2D(31, 7, 1, 1), 0);
    EXPECT_EQ(first, 0x5A);
    device->DeleteTexture(id);
}

// Beyond the largest texture (4096) with no level left to drop, and formats Metal has no form for, a 1x1
// texture takes the place: alpha 255, red 128, green 128, blue 255.
TEST_F(MetalTextures, OversizeAndUnknownFormatsBecomeOneByOne)
{
    static const uint8_t data[16] = {};
    struct Case
    {
        int side;
        int format;
        int claimedSize;
        bool reported;
    };
    // The claimed sizes fit their formats: 8192 * 8192 * 4 = 268435456 still fits an int, and 8x8
    // in DXT1 is four blocks of 8 bytes, 32. The oversize texture is replaced silently, while the
    // format without a Metal form is logged.
    for (const Case c : {Case{8192, kTexFormatRGBA32, 8192 * 8192 * 4, false}, Case{8, kTexFormatDXT1, 32, true}})
    {
        const TextureID id = device->CreateTextureID();
        ScopedLogCapture capture;
        // Nothing is read of the oversize level: its size is only claimed.
        device->UploadTexture2D(id, 2, data, c.claimedSize, c.side, c.side, c.format, 1, 0, 0, 0, 0);
        EXPECT_EQ(AnyLineContains(capture, "a 1x1 texture takes its place"), c.reported);
        const MetalTexture texture = GetMetalTextureForID(id);
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture.width(), 1u);
        EXPECT_EQ(texture.height(), 1u);
        uint8_t rgba[4] = {};
        texture.getBytes(rgba, 4, MetalRegion::Make2D(0, 0, 1, 1), 0);
        EXPECT_EQ(rgba[0], 0x80);
        EXPECT_EQ(rgba[1], 0x80);
        EXPECT_EQ(rgba[2], 0xFF);
        EXPECT_EQ(rgba[3], 0xFF);
        device->DeleteTexture(id);
    }
}

TEST_F(MetalTextures, UploadsShorterThanTheirLevelsAreRefused)
{
    const TextureID id = device->CreateTextureID();
    std::vector<uint8_t> pixels(4 * 4 * 4 + 4 * 2 * 2 - 1, 1); // two levels less one byte
    ScopedLogCapture capture;
    device->UploadTexture2D(id, 2, pixels.data(), int(pixels.size()), 4, 4, kTexFormatRGBA32, 2, 0, 0, 0, 0);
    // The two levels need 4 * 4 * 4 + 2 * 2 * 4 = 80 bytes. One missing byte refuses the whole
    // upload, so not even the complete first level makes a texture.
    EXPECT_TRUE(AnyLineContains(capture, "upload needs 80 bytes of pixels but was given 79"));
    EXPECT_FALSE(GetMetalTextureForID(id));
    // Six faces of 2 * 2 * 4 = 16 bytes need 96, more than the 79 given.
    device->UploadTextureCube(id, pixels.data(), int(pixels.size()), 16, 2, kTexFormatRGBA32, 1, 0, 0);
    EXPECT_FALSE(GetMetalTextureForID(id));
}

// ARGBFloat holds A, R, G, B: it is swizzled into RGBA32Float; AlphaLum16's two bytes go to RG8.
TEST_F(MetalTextures, FloatARGBIsSwizzledAndAlphaLum16IsTwoEightBitChannels)
{
    const TextureID floats = device->CreateTextureID();
    // These four values differ and a float holds each exactly, so they can be compared without a
    // tolerance. The leading 0.25 is alpha and must come back last: 1, 0.5, 0.125, 0.25.
    const float argb[4] = {0.25f, 1.0f, 0.5f, 0.125f};
    device->UploadTexture2D(floats, 2, reinterpret_cast<const uint8_t*>(argb), 16, 1, 1, kTexFormatARGBFloat, 1, 0, 0,
                            0, 0);
    const MetalTexture floatTexture = GetMetalTextureForID(floats);
    ASSERT_TRUE(floatTexture);
    EXPECT_EQ(floatTexture.pixelFormat(), MetalPixelFormat::RGBA32Float);
    float rgba[4] = {};
    floatTexture.getBytes(rgba, 16, MetalRegion::Make2D(0, 0, 1, 1), 0);
    EXPECT_EQ(rgba[0], 1.0f);
    EXPECT_EQ(rgba[1], 0.5f);
    EXPECT_EQ(rgba[2], 0.125f);
    EXPECT_EQ(rgba[3], 0.25f);

    const TextureID pairs = device->CreateTextureID();
    const uint8_t bytes[4] = {0x10, 0x20, 0x30, 0x40};
    device->UploadTexture2D(pairs, 2, bytes, 4, 2, 1, kTexFormatAlphaLum16, 1, 0, 0, 0, 0);
    const MetalTexture pairTexture = GetMetalTextureForID(pairs);
    ASSERT_TRUE(pairTexture);
    EXPECT_EQ(pairTexture.pixelFormat(), MetalPixelFormat::RG8Unorm);
    uint8_t back[4] = {};
    // Two pixels of two bytes each come back in the source order, with no swizzle.
    pairTexture.getBytes(back, 4, MetalRegion::Make2D(0, 0, 2, 1), 0);
    EXPECT_EQ(std::memcmp(back, bytes, 4), 0);
    device->DeleteTexture(floats);
    device->DeleteTexture(pairs);
}

TEST_F(MetalTextures, FormatTables)
{
    EXPECT_EQ(GetMetalPixelFormat(kTexFormatBGRA32, 1), MetalPixelFormat::BGRA8Unorm_sRGB);
    // A format that Metal has no form for gives Invalid, which callers have to check before making
    // a texture.
    EXPECT_EQ(GetMetalPixelFormat(kTexFormatDXT5, 0), MetalPixelFormat::Invalid);
    EXPECT_EQ(GetMetalPixelFormat(kTexFormatETC2_RGBA8, 1), MetalPixelFormat::EAC_RGBA8_sRGB);
    // The upload format is the one that pixels are converted to first. BGR24 becomes a four-byte
    // format, as RGB24 does in the upload test above.
    EXPECT_EQ(GetMetalUploadFormat(kTexFormatARGB4444), kTexFormatRGBA4444);
    EXPECT_EQ(GetMetalUploadFormat(kTexFormatBGR24), kTexFormatRGBA32);
    EXPECT_EQ(GetRenderTextureMetalFormat(0, true), MetalPixelFormat::BGRA8Unorm_sRGB);
    EXPECT_EQ(GetRenderTextureMetalFormat(2, false), MetalPixelFormat::RGBA16Float);
    // Numbers without a render texture format, negative ones included, give Invalid and not some
    // default format.
    EXPECT_EQ(GetRenderTextureMetalFormat(21, false), MetalPixelFormat::Invalid);
    EXPECT_EQ(GetRenderTextureMetalFormat(-1, false), MetalPixelFormat::Invalid);
    EXPECT_EQ(TextureFormatForMetalPixelFormat(MetalPixelFormat::RGBA16Float), kTexFormatRGBAHalf);
    // The way back loses detail: the sRGB form maps to the plain format, and the 16-bit B5G6R5
    // maps to BGRA32.
    EXPECT_EQ(TextureFormatForMetalPixelFormat(MetalPixelFormat::RGBA8Unorm_sRGB), kTexFormatRGBA32);
    EXPECT_EQ(TextureFormatForMetalPixelFormat(MetalPixelFormat::B5G6R5Unorm), kTexFormatBGRA32);
}

TEST_F(MetalTextures, CubeMipLevelsStopAtTheFormatsMinimumAndEveryFaceIsWritten)
{
    const TextureID id = device->CreateTextureID();
    // One face with its levels is 64 + 16 + 4 = 84 bytes, so the six faces follow each other at
    // steps of 84.
    const int faceBytes = CalculateImageMipMapSize(4, 4, kTexFormatRGBA32, 3);
    std::vector<uint8_t> faces(size_t(faceBytes) * 6);
    for (int face = 0; face < 6; ++face)
        std::fill(faces.begin() + face * faceBytes, faces.begin() + (face + 1) * faceBytes, uint8_t(face + 1));
    device->UploadTextureCube(id, faces.data(), int(faces.size()), faceBytes, 4, kTexFormatRGBA32, 3, 0, 0);
    const MetalTexture texture = GetMetalTextureForID(id);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture.textureType(), MetalTextureType::TypeCube);
    EXPECT_EQ(texture.mipmapLevelCount(), 3u);
    for (uint64_t face = 0; face < 6; ++face)
    {
        uint8_t pixel[4] = {};
        // Level 2 is the last 4 bytes of a face's chain. Reading face + 1 there shows that both
        // the step between faces and the offsets of the levels are right; the fill starts at 1 so
        // that an unwritten zero cannot pass.
        texture.getBytes(pixel, 4, 4, MetalRegion::Make2D(0, 0, 1, 1), 2, face);
        EXPECT_EQ(pixel[0], face + 1);
    }
    device->DeleteTexture(id);
    // ETC2 faces keep no level below 4x4: an 8x8 chain of 4 levels keeps 2.
    const TextureID etc = device->CreateTextureID();
    const int etcFace = CalculateImageMipMapSize(8, 8, kTexFormatETC2_RGB, 4);
    std::vector<uint8_t> etcFaces(size_t(etcFace) * 6, 0);
    // The step between faces still counts all four levels, although the texture keeps two.
    // Stepping by the kept bytes would read the later faces from the wrong place.
    device->UploadTextureCube(etc, etcFaces.data(), int(etcFaces.size()), etcFace, 8, kTexFormatETC2_RGB, 4, 0, 0);
    ASSERT_TRUE(GetMetalTextureForID(etc));
    EXPECT_EQ(GetMetalTextureForID(etc).mipmapLevelCount(), 2u);
    device->DeleteTexture(etc);
}

TEST_F(MetalTextures, SetTextureSkipsTheSameIDAndBindsWithTheEntrysSampler)
{
    const TextureID id = device->CreateTextureID();
    const uint8_t pixel[4] = {1, 2, 3, 4};
    device->UploadTexture2D(id, 2, pixel, 4, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    // These are the settings the draw must end up with: filter 2, wrap 1 and anisotropy 8.
    device->SetTextureParams(id, 2, 2, 1, 8, true, 0);
    StartFrame();
    // No encoder yet: nothing is bound, nor remembered.
    device->SetTexture(kShaderFragment, 3, 2, id, 2, 0.0f);
    // If the call without an encoder were remembered, the same call after BeforeDrawCall would be
    // skipped as a repeat, and the draw would have no texture.
    EXPECT_EQ(device->GetBoundTexture(kShaderFragment, 3), TextureID(-1));
    device->BeforeDrawCall(false);
    device->SetTexture(kShaderFragment, 3, 2, id, 2, 0.0f);
    EXPECT_EQ(device->GetBoundTexture(kShaderFragment, 3), id);
    // New sampler settings take effect only once the unit is bound again.
    device->SetTextureParams(id, 2, 0, 0, 1, false, 0);
    // The unit already holds this ID, so the call is skipped and the encoder keeps the earlier
    // sampler.
    device->SetTexture(kShaderFragment, 3, 2, id, 2, 0.0f);
    MetalGetRenderEncoder().drawPrimitives(MetalPrimitiveType::Triangle, 0, 3);
    // An unknown ID binds nothing and is not remembered.
    device->SetTexture(kShaderFragment, 4, 4, 999999, 2, 0.0f);
    EXPECT_EQ(device->GetBoundTexture(kShaderFragment, 4), TextureID(-1));
    const MetalCommandBuffer finished = EndFrame();
    const MetalDrawState& state = finished.shimFrameLog().passes.at(0).draws.at(0).state;
    // The texture goes to index 3 and its sampler to index 2: the two are numbered separately in
    // the call.
    EXPECT_EQ(state.fragmentTextures[3], GetMetalTextureForID(id));
    ASSERT_TRUE(state.fragmentSamplers[2]);
    // Still the first settings, because the rebind with the same ID was skipped.
    EXPECT_EQ(state.fragmentSamplers[2].label(), "Sampler_flt2_wrap1");
    EXPECT_EQ(state.fragmentSamplers[2].shimDescriptor().maxAnisotropy, 8u);
    device->DeleteTexture(id);
}

TEST_F(MetalTextures, NativeTexturesAndThePlaceholder)
{
    const MetalTexture own = NewTexture(MetalPixelFormat::RGBA8Unorm, 2, 2);
    // The pointer passed is the address of a MetalTexture object, and the handle that comes back
    // is a texture entry, as the cast further down shows.
    const NativeTextureHandle handle = device->ResolveNativeTexturePointer(reinterpret_cast<intptr_t>(&own));
    const TextureID id = device->CreateTextureID();
    device->RegisterNativeTexture(id, handle);
    EXPECT_EQ(*static_cast<MetalTexture*>(device->GetNativeTexturePointer(id)), own);
    device->UnregisterNativeTexture(id);
    EXPECT_EQ(device->GetNativeTexturePointer(id), nullptr);
    // Unregistering takes the ID away but leaves the entry alive, so whoever resolved the handle
    // has to free it.
    FreeMetalTextureEntry(reinterpret_cast<MetalTextureEntry*>(handle));

    const TextureID a = device->CreateTextureID();
    const TextureID b = device->CreateTextureID();
    SetPlaceholderMetalTexture(a);
    SetPlaceholderMetalTexture(b);
    ASSERT_TRUE(GetMetalTextureForID(a));
    // Both IDs lead to one shared placeholder texture, while sampler settings are kept in the
    // entry.
    EXPECT_EQ(GetMetalTextureForID(a), GetMetalTextureForID(b));
    EXPECT_EQ(GetMetalTextureForID(a).pixelFormat(), MetalPixelFormat::BGRA8Unorm);
    EXPECT_EQ(GetMetalTextureForID(a).width(), 4u);
    EXPECT_EQ(GetMetalTextureEntry(a)->sampler.filter, 1);
    EXPECT_EQ(GetMetalTextureEntry(a)->sampler.wrap, 1);
    UnregisterMetalTexture(a);
    UnregisterMetalTexture(b);
    // The ID was removed just above, so a second removal finds nothing and returns false.
    EXPECT_FALSE(UnregisterMetalTexture(b));
}

TEST(MetalTextureEntryPoolTest, BlocksHold255EntriesAndFreedEntriesAreReused)
{
    MetalTextureEntryPool pool;
    std::vector<MetalTextureEntry*> entries;
    for (int i = 0; i < 255; ++i)
        entries.push_back(pool.Allocate());
    EXPECT_EQ(pool.GetBlockCount(), 1u);
    // The 256th entry no longer fits the first block and opens a second one.
    entries.push_back(pool.Allocate());
    EXPECT_EQ(pool.GetBlockCount(), 2u);
    // Index 17 lies in the first block, which is full and no longer the current one, so its reuse
    // has to come from the free entry and not from unused space.
    MetalTextureEntry* freed = entries[17];
    freed->texture = NewTexture(MetalPixelFormat::R8Unorm, 1, 1);
    const MetalTexture kept = freed->texture;
    // One reference belongs to the entry and one to the local copy.
    EXPECT_EQ(kept.shimReferenceCount(), 2);
    pool.Free(freed);
    EXPECT_EQ(kept.shimReferenceCount(), 1); // the entry's reference went with it
    // The current block (the second) is used up first, then the first block's free entry is taken.
    for (int i = 0; i < 254; ++i)
        entries.push_back(pool.Allocate());
    // The second block had one entry in use, so these 254 fill it without touching the freed one.
    // The search starts at 256 because the freed pointer is still stored at index 17.
    EXPECT_EQ(std::count(entries.begin() + 256, entries.end(), freed), 0);
    // The result is not added to the vector, which still holds this pointer at index 17. The loop
    // at the end therefore frees each of the 510 live entries once.
    EXPECT_EQ(pool.Allocate(), freed);
    EXPECT_EQ(pool.GetBlockCount(), 2u);
    // 255 + 1 - 1 + 254 + 1 = 510, which is two full blocks.
    EXPECT_EQ(pool.GetLiveCount(), 510u);
    for (MetalTextureEntry* entry : entries)
        pool.Free(entry);
    EXPECT_EQ(pool.GetLiveCount(), 0u);
}
} // namespace

namespace
{
TEST_F(MetalTextures, PVRTCLevelsAreWrittenWholeAnd3DSlicesOneByOne)
{
    const TextureID pvrtc = device->CreateTextureID();
    // 8x8 pixels at 4 bits each are 32 bytes.
    const int levelBytes = CalculateImageSize(8, 8, kTexFormatPVRTC_RGBA4);
    std::vector<uint8_t> blocks(static_cast<size_t>(levelBytes));
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = uint8_t(i);
    ScopedLogCapture capture;
    // The last argument asks for the sRGB form, which the pixel format below confirms.
    device->UploadTexture2D(pvrtc, 2, blocks.data(), levelBytes, 8, 8, kTexFormatPVRTC_RGBA4, 1, 0, 0, 0, 1);
    EXPECT_EQ(capture.Count(), 0u) << capture.All();
    ASSERT_TRUE(GetMetalTextureForID(pvrtc));
    EXPECT_EQ(GetMetalTextureForID(pvrtc).pixelFormat(), MetalPixelFormat::PVRTC_RGBA_4BPP_sRGB);
    device->DeleteTexture(pvrtc);

    const TextureID volume = device->CreateTextureID();
    std::vector<uint8_t> slices(2 * 2 * 3);
    // A slice is 2 * 2 = 4 bytes, so the three slices are filled with 10, 11 and 12.
    for (size_t i = 0; i < slices.size(); ++i)
        slices[i] = uint8_t(10 + i / 4);
    device->UploadTexture3D(volume, slices.data(), int(slices.size()), 2, 2, 3, kTexFormatAlpha8, 1, 0);
    const MetalTexture texture = GetMetalTextureForID(volume);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture.textureType(), MetalTextureType::Type3D);
    uint8_t plane[4] = {};
    // Reads the slice at depth 2 with 2 bytes a row and 4 a slice. Its last byte is 12 only if the
    // third slice was written from its own offset of 8.
    texture.getBytes(plane, 2, 4, MetalRegion::Make3D(0, 0, 2, 2, 2, 1), 0, 0);
    EXPECT_EQ(plane[3], 12);
    device->DeleteTexture(volume);
}

TEST_F(MetalTextures, SubRectanglesAreWrittenInTheSourceRows)
{
    const TextureID id = device->CreateTextureID();
    std::vector<uint8_t> pixels(4 * 4 * 4, 0);
    device->UploadTexture2D(id, 2, pixels.data(), int(pixels.size()), 4, 4, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    const uint8_t patch[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The rectangle is 2x1 at column 2, row 3 of level 0, so it ends exactly at the last pixel of
    // the 4x4 texture. Its two pixels of four bytes use up the 8 bytes of the patch.
    device->UploadTextureSubData2D(id, patch, 8, 0, 2, 3, 2, 1, kTexFormatRGBA32, 0);
    uint8_t back[8] = {};
    GetMetalTextureForID(id).getBytes(back, 8, MetalRegion::Make2D(2, 3, 2, 1), 0);
    EXPECT_EQ(std::memcmp(back, patch, 8), 0);
    // Too few bytes for the rectangle: refused.
    ScopedLogCapture capture;
    device->UploadTextureSubData2D(id, patch, 7, 0, 0, 0, 2, 1, kTexFormatRGBA32, 0);
    EXPECT_TRUE(AnyLineContains(capture, "needs 8 bytes of pixels but was given 7"));
    device->DeleteTexture(id);
}

TEST_F(MetalTextures, BackBufferSurfacesAreNotDestroyedByTheDevice)
{
    RenderSurfaceHandle back = MetalGetBackBufferColor();
    // For a back buffer surface the call changes nothing, and the caller's handle stays valid.
    device->DestroyRenderSurface(back);
    EXPECT_EQ(back, MetalGetBackBufferColor());
    RenderSurfaceHandle target = MakeColorSurface(4, 4);
    // The ID is copied first because destroying the surface sets the handle to null, and the
    // lookup afterwards still needs it.
    const TextureID id = TextureID(target->textureID);
    ASSERT_TRUE(GetMetalTextureForID(id));
    device->DestroyRenderSurface(target);
    EXPECT_EQ(target, nullptr);
    EXPECT_FALSE(GetMetalTextureForID(id));
    // Texture-less surfaces keep their description only.
    RenderSurfaceHandle proxy = device->CreateRenderColorSurface(0, 8, 8, 4, 1, 2, 0, kSurfaceCreateNoTexture);
    EXPECT_EQ(proxy->samples, 1);
    EXPECT_EQ(proxy->flags, uint32_t(kSurfaceCreateNoTexture));
    EXPECT_FALSE(static_cast<RenderSurfaceMetal*>(proxy)->texture);
    // A surface without a texture is destroyed through the same call as one that has a texture.
    device->DestroyRenderSurface(proxy);
}
} // namespace
