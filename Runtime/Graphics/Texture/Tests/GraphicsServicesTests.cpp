#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/GraphicsServices.h"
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
    device.ClearCalls();
    device.uploads.clear();
    ReloadGfxResources(kGfxReloadTextures);
    EXPECT_EQ(device.Calls("DeleteTexture"), std::vector<std::string>{"DeleteTexture(" + Id(texture->GetTextureID()) + ")"});
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].flags, 1u);
    // Shaders and render textures have nothing to reload yet.
    device.ClearCalls();
    ReloadGfxResources(kGfxReloadShaders | kGfxReloadRenderTextures);
    EXPECT_TRUE(device.GetCalls().empty());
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
    DestroySingleObject(texture);
    EXPECT_FALSE(all[0]->HasMipMap()); // gone: neutral answers
}

TEST_F(GraphicsServicesTest, ThePreloadStepUploadsQueuedTextures)
{
    ASSERT_NE(GetTextureUploadHooks(), nullptr);
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitImages(4, 4, kTexFormatRGBA32, 0, 1));
    texture->OnAfterLoadThreaded();
    device.uploads.clear();
    GetTextureUploadHooks()->processPendingUploads();
    EXPECT_EQ(device.uploads.size(), 1u);
    UninstallGraphicsServices();
    EXPECT_EQ(GetTextureUploadHooks(), nullptr);
    EXPECT_EQ(GetGfxAssetServices(), nullptr);
    EXPECT_EQ(GetScreenshotServices().textures, nullptr);
}
} // namespace
