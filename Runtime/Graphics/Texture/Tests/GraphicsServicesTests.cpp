/*
 * Checks the links that InstallGraphicsServices sets up between the texture classes and the
 * device, screenshot and preload code. The fixture installs them before each test and removes them
 * afterwards, and the tests enter through the service getters or ReloadGfxResources instead of the
 * textures' own methods. The device records its calls and uploads, so a test clears those records
 * after preparing its textures and before the step it measures. Two tests also uninstall the
 * services midway to see the getters return null.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/ImageReference.h"
#include "Runtime/Graphics/GraphicsServices.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Tests/TextureTestSupport.h"
#include "Runtime/Player/Loading/PreloadManager.h"
#include "Runtime/Player/Screenshot/ScreenshotServices.h"

using namespace texturetest;

namespace
{
class GraphicsServicesTest : public TextureFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the services are installed and
        // removed while the base fixture's state still stands.
        TextureFixture::SetUp();
        InstallGraphicsServices();
    }
    void TearDown() override
    {
        UninstallGraphicsServices();
        TextureFixture::TearDown();
    }
};

TEST_F(GraphicsServicesTest, DeviceReloadUnloadsAndUploadsEveryTexture)
{
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitImages(4, 4, kTexFormatRGBA32, 0, 1));
    texture->UploadImageData(true);
    // The upload made during preparation was recorded as well. Without clearing both records, the
    // counts below would include it.
    device.ClearCalls();
    device.uploads.clear();
    ReloadGfxResources(kGfxReloadTextures);
    EXPECT_EQ(device.Calls("DeleteTexture"), std::vector<std::string>{"DeleteTexture(" + Id(texture->GetTextureID()) + ")"});
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].flags, 1u);
    // Shaders have nothing to reload yet.
    device.ClearCalls();
    ReloadGfxResources(kGfxReloadShaders);
    EXPECT_TRUE(device.GetCalls().empty());
}

TEST_F(GraphicsServicesTest, DeviceReleaseOfRenderTexturesReleasesEveryOneAndMakesTheBackBufferActive)
{
    GetGraphicsCaps().hasRenderToTexture = true;
    GetGraphicsCaps().supportsRenderTextureFormat[0] = true;
    auto* first = static_cast<RenderTexture*>(
        Object::CreateByClassID(ClassID::RenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
    auto* second = static_cast<RenderTexture*>(
        Object::CreateByClassID(ClassID::RenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
    for (RenderTexture* texture : {first, second})
    {
        texture->SetWidth(64);
        texture->SetHeight(64);
        texture->OnAfterLoad(0);
    }
    // One texture is active and the other merely created, so the release has to handle both
    // states.
    ASSERT_TRUE(RenderTexture::SetActive(first));
    ASSERT_TRUE(second->Create());
    device.ClearCalls();
    ReloadGfxResources(kGfxReloadRenderTextures);
    EXPECT_FALSE(first->IsCreated());
    EXPECT_FALSE(second->IsCreated());
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    // No "released while active" report: the back buffer was made active first.
    EXPECT_EQ(device.Calls("DestroyRenderSurface").size(), 4u);
    // The four destroyed surfaces are two for each of the two textures, and with them gone the
    // memory count must be back at zero.
    EXPECT_EQ(RenderTexture::GetRenderTextureMemoryStatistic(), 0);
}

TEST_F(GraphicsServicesTest, TheDeviceConvertsAndDecodesThroughTheImageLayer)
{
    IGfxImageServices* images = GetGfxImageServices();
    ASSERT_NE(images, nullptr);
    // ARGB32 into RGBA32.
    uint8_t argb[8] = {0x40, 0x10, 0x20, 0x30, 0xFF, 0xA0, 0xB0, 0xC0};
    uint8_t rgba[8] = {};
    // Each row is 2 pixels × 4 bytes = 8. Alpha moves from first to last byte: 40 10 20 30 becomes
    // 10 20 30 40.
    EXPECT_TRUE(images->BlitImage(ImageReference(2, 1, 8, kTexFormatRGBA32, rgba),
                                  ImageReference(2, 1, 8, kTexFormatARGB32, argb)));
    const uint8_t expected[8] = {0x10, 0x20, 0x30, 0x40, 0xA0, 0xB0, 0xC0, 0xFF};
    EXPECT_EQ(0, std::memcmp(rgba, expected, 8));
    EXPECT_FALSE(images->BlitImage(ImageReference(), ImageReference(2, 1, 8, kTexFormatARGB32, argb)));

    // A DXT1 block (colour 0 pure red, every index 0) decodes as the decoder does; a short source is refused.
    const uint8_t block[8] = {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0};
    std::vector<uint8_t> decoded(4 * 4 * 4, 0);
    // A 4×4 DXT1 image is a single 8-byte block. Its first two bytes, read low byte first, are
    // 0xF800: full red in 5:6:5, so the first pixel is 255, 0, 0 with alpha 255.
    EXPECT_TRUE(images->DecompressImage(kTexFormatDXT1, 4, 4, block, 8, 4, 4, decoded.data()));
    EXPECT_EQ(decoded[0], 255);
    EXPECT_EQ(decoded[1], 0);
    EXPECT_EQ(decoded[3], 255);
    EXPECT_FALSE(images->DecompressImage(kTexFormatDXT1, 4, 4, block, 7, 4, 4, decoded.data()));
    // An ETC1 block for 4×4 pixels also takes 8 bytes, so the refusal is about the format and not
    // the length.
    EXPECT_FALSE(images->DecompressImage(kTexFormatETC1_RGB, 4, 4, block, 8, 4, 4, decoded.data()));
    UninstallGraphicsServices();
    EXPECT_EQ(GetGfxImageServices(), nullptr);
    // Installed again so that TearDown finds the state SetUp left.
    InstallGraphicsServices();
}

TEST_F(GraphicsServicesTest, ScreenshotTexturesSeeEveryTexture)
{
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitImages(4, 4, kTexFormatRGBA32, kTexture2DMipMaps, 1));
    ScreenshotTextures* textures = GetScreenshotServices().textures;
    ASSERT_NE(textures, nullptr);
    std::vector<ScreenshotTexture*> all;
    textures->GetAllTextures(all);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_TRUE(all[0]->HasMipMap());
    all[0]->SetMipMapBias(-0.5f);
    EXPECT_EQ(texture->GetMipBias(), -0.5f);
    textures->SetAnisoLimits(16, 16);
    int minimum = 0, maximum = 0;
    Texture::GetAnisoLimits(minimum, maximum);
    EXPECT_EQ(minimum, 16);
    // The list still holds the wrapper after its texture is destroyed, so the wrapper must notice
    // the loss instead of following a dead pointer.
    DestroySingleObject(texture);
    EXPECT_FALSE(all[0]->HasMipMap()); // gone: neutral answers
}

TEST_F(GraphicsServicesTest, ThePreloadStepUploadsQueuedTextures)
{
    ASSERT_NE(GetTextureUploadHooks(), nullptr);
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitImages(4, 4, kTexFormatRGBA32, 0, 1));
    texture->OnAfterLoadThreaded();
    // Cleared after the texture is queued, so the one upload counted below comes from
    // processPendingUploads.
    device.uploads.clear();
    GetTextureUploadHooks()->processPendingUploads();
    EXPECT_EQ(device.uploads.size(), 1u);
    // TearDown uninstalls once more after this, so a second uninstall in a row has to be harmless.
    UninstallGraphicsServices();
    EXPECT_EQ(GetTextureUploadHooks(), nullptr);
    EXPECT_EQ(GetGfxAssetServices(), nullptr);
    EXPECT_EQ(GetScreenshotServices().textures, nullptr);
}
} // namespace
