#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Graphics/CameraServices.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Tests/TextureTestSupport.h"

using namespace texturetest;

namespace
{
// Accepts sizes up to a limit on each side (0: refuses everything).
int s_SizeLimit = 4096;
bool SizeUpToLimit(int width, int height, int, int)
{
    return width <= s_SizeLimit && height <= s_SizeLimit;
}

class FakeCameraServices : public IGraphicsCameraServices
{
public:
    bool GetCurrentCamera(CurrentCameraInfo& out) override
    {
        if (!hasCamera)
            return false;
        out = camera;
        return true;
    }
    Rectf GetWindowRect() override { return window; }
    void FlipScreenRectY(GfxDevice&, GfxRect& rect) override { rect.y = 1000 - rect.y - rect.height; }

    bool hasCamera = false;
    CurrentCameraInfo camera;
    Rectf window{0, 0, 640, 480};
};

class RenderTextureTest : public TextureFixture
{
protected:
    void SetUp() override
    {
        TextureFixture::SetUp();
        s_SizeLimit = 4096;
        caps.renderToTexture = true;
        for (bool& format : caps.formats)
            format = true;
        caps.nonPowerOfTwo = true;
        caps.cubeRenderTextures = true;
        caps.multiSample = true;
        caps.mipMaps = true;
        caps.maxSize = 4096;
        caps.sizeSupported = &SizeUpToLimit;
        OverrideRenderTextureCapsForTests(&caps);
        SetGraphicsCameraServices(&cameras);
    }
    void TearDown() override
    {
        SetGraphicsCameraServices(nullptr);
        OverrideRenderTextureCapsForTests(nullptr);
        TextureFixture::TearDown();
    }
    RenderTexture* NewRenderTexture(int width = 256, int height = 256)
    {
        auto* texture = static_cast<RenderTexture*>(
            Object::CreateByClassID(ClassID::RenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
        texture->SetWidth(width);
        texture->SetHeight(height);
        return texture;
    }

    // Writes the stored form, puts the three ints in (after the empty name's length word) and reads it back.
    static void LoadSizeAndAntiAliasing(RenderTexture& texture, int width, int height, int antiAliasing)
    {
        std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(texture);
        const int32_t values[3] = {width, height, antiAliasing};
        std::memcpy(bytes.data() + 4, values, sizeof(values));
        ASSERT_EQ(objectmodeltest::ReadStoredForm(texture, bytes), bytes.size());
    }

    // The recorded lines without the device's queries.
    std::vector<std::string> Commands() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : device.GetCalls())
            if (line.compare(0, 3, "Get") != 0)
                lines.push_back(line);
        return lines;
    }

    RenderTextureCaps caps;
    FakeCameraServices cameras;
};

TEST_F(RenderTextureTest, DefaultsAndTheSettersThatRefuseWhileCreated)
{
    RenderTexture* texture = NewRenderTexture();
    EXPECT_EQ(texture->GetWidth(), 256);
    EXPECT_EQ(texture->GetHeight(), 256);
    EXPECT_EQ(texture->GetAntiAliasing(), 1);
    EXPECT_EQ(texture->GetDepthFormat(), 2);
    EXPECT_EQ(texture->GetColorFormat(), kRTFormatARGB32);
    EXPECT_EQ(texture->GetDimension(), 2);
    EXPECT_FALSE(texture->GetMipMap());
    EXPECT_EQ(texture->GetWrapMode(), 1);

    ScopedLogCapture log;
    for (int invalid : {0, 3, 16})
        texture->SetAntiAliasing(invalid);
    EXPECT_EQ(texture->GetAntiAliasing(), 1);
    EXPECT_EQ(log.Count(), 3u);
    EXPECT_NE(log.All().find("Invalid antiAliasing value (must be 1, 2, 4 or 8)"), std::string::npos);
    // The device's default format replaces the request value.
    texture->SetColorFormat(kRTFormatDefault);
    EXPECT_EQ(texture->GetColorFormat(), device.GetDefaultRTFormat());

    ASSERT_TRUE(texture->Create());
    log.Clear();
    texture->SetAntiAliasing(4);
    texture->SetWidth(8);
    texture->SetDepthFormat(0);
    texture->SetColorFormat(kRTFormatRHalf);
    texture->SetDimension(2); // the current value: no message
    texture->SetDimension(4);
    texture->SetMipMap(true);
    texture->SetSRGBReadWrite(true);
    EXPECT_EQ(Lines(log), (std::vector<std::string>{
                              "Setting anti-aliasing of already created render texture is not supported!",
                              "Resizing of render texture that is loaded not supported!",
                              "Setting depth of render texture that is loaded not supported!",
                              "Changing format of render texture that is loaded not supported!",
                              "Setting dimension of already created render texture is not supported!",
                              "Setting mipmap mode of render texture that is loaded not supported!",
                              "Changing srgb mode of render texture that is loaded not supported!",
                          }));
    EXPECT_EQ(texture->GetWidth(), 256);
    EXPECT_EQ(texture->GetAntiAliasing(), 1);
}

TEST_F(RenderTextureTest, MipMapsAndSRGBTakeTheirEffectiveValues)
{
    RenderTexture* texture = NewRenderTexture();
    caps.mipMaps = false;
    texture->SetMipMap(true);
    EXPECT_FALSE(texture->GetMipMap());
    caps.mipMaps = true;
    texture->SetMipMap(true);
    EXPECT_TRUE(texture->GetMipMap());
    texture->SetMipMap(false);
    caps.cubeMipRestricted = true;
    texture->SetDimension(4);
    texture->SetMipMap(true);
    EXPECT_FALSE(texture->GetMipMap());
    // Gamma colour space (no player settings here): never sRGB.
    texture->SetSRGBReadWrite(true);
    EXPECT_FALSE(texture->GetSRGBReadWrite());
}

TEST_F(RenderTextureTest, AfterLoadSanitises)
{
    struct Case
    {
        int width, height, antiAliasing, colorFormat, dimension, wrap;
        int expectWidth, expectHeight, expectAntiAliasing, expectWrap, expectFilter;
    };
    const Case cases[] = {
        // Sizes below 2 become 1; anti-aliasing is clamped to the range only (3 stays 3).
        {0, -5, 3, kRTFormatARGB32, 2, 0, 1, 1, 3, 0, 1},
        {64, 64, 16, kRTFormatARGB32, 2, 0, 64, 64, 8, 0, 1},
        {64, 64, -2, kRTFormatARGB32, 2, 0, 64, 64, 1, 0, 1},
        // A cube takes height = width; a non-power-of-two size with repeat clamps.
        {256, 128, 1, kRTFormatARGB32, 4, 0, 256, 256, 1, 0, 1},
        {100, 64, 1, kRTFormatARGB32, 2, 0, 100, 64, 1, 1, 1},
        // Depth formats clamp and, on a device that cannot filter them, are point filtered; so are halves.
        {64, 64, 1, kRTFormatDepth, 2, 0, 64, 64, 1, 1, 0},
        {64, 64, 1, kRTFormatARGBHalf, 2, 0, 64, 64, 1, 0, 0},
    };
    for (const Case& c : cases)
    {
        RenderTexture* texture = NewRenderTexture();
        texture->SetColorFormat(c.colorFormat);
        texture->SetDimension(c.dimension);
        texture->GetSettingsForWriting().m_WrapMode = c.wrap;
        // Size and anti-aliasing as a file gives them (the setters would refuse some).
        LoadSizeAndAntiAliasing(*texture, c.width, c.height, c.antiAliasing);
        texture->OnAfterLoad(0);
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " format " << c.colorFormat);
        EXPECT_EQ(texture->GetWidth(), c.expectWidth);
        EXPECT_EQ(texture->GetHeight(), c.expectHeight);
        EXPECT_EQ(texture->GetAntiAliasing(), c.expectAntiAliasing);
        EXPECT_EQ(texture->GetWrapMode(), c.expectWrap);
        EXPECT_EQ(texture->GetFilterMode(), c.expectFilter);
        EXPECT_EQ(RenderTexture::GetFirstInList(), texture);
        EXPECT_FLOAT_EQ(texture->GetTexelSizeX(), 1.0f / float(c.expectWidth));
    }
}
TEST_F(RenderTextureTest, StoredFormRoundTrips)
{
    RenderTexture* texture = NewRenderTexture(128, 64);
    texture->SetAntiAliasing(4);
    texture->SetDepthFormat(1);
    texture->SetColorFormat(kRTFormatRGB565);
    const std::vector<uint8_t> written = objectmodeltest::WriteStoredForm(*texture);
    // Name length, five ints, three bools aligned to 4, sixteen bytes of sampler settings.
    ASSERT_EQ(written.size(), 4u + 20u + 4u + 16u);
    int32_t ints[5];
    std::memcpy(ints, written.data() + 4, sizeof(ints));
    EXPECT_EQ(std::vector<int32_t>(ints, ints + 5), (std::vector<int32_t>{128, 64, 4, 1, kRTFormatRGB565}));
    EXPECT_EQ(written[24], 0); // mip map
    EXPECT_EQ(written[25], 1); // generate mips
    RenderTexture* copy = NewRenderTexture();
    EXPECT_EQ(objectmodeltest::ReadStoredForm(*copy, written), written.size());
    EXPECT_EQ(objectmodeltest::WriteStoredForm(*copy), written);
}
TEST_F(RenderTextureTest, EveryRefusalOfCreateLogsItsReasonAndLeavesNoSurface)
{
    struct Case
    {
        const char* what;
        int width, height, dimension, colorFormat;
        void (*adjust)(RenderTextureCaps& caps);
        const char* message; // null: refused silently
    };
    const Case cases[] = {
        {"unsupported", 64, 64, 2, 0, [](RenderTextureCaps& c) { c.renderToTexture = false; }, nullptr},
        {"zero width", 0, 64, 2, 0, nullptr, "RenderTexture.Create failed: width & height must be larger than 0"},
        {"negative height", 64, -5, 2, 0, nullptr, "RenderTexture.Create failed: width & height must be larger than 0"},
        {"cube 256x128", 256, 128, 4, 0, nullptr,
         "RenderTexture.Create failed: cube maps must be power of two and width must match height"},
        {"too large, not a power of two", 3000, 2000, 2, 0, [](RenderTextureCaps&) { s_SizeLimit = 2048; },
         "RenderTexture.Create failed: requested size is too large."},
        {"1x100000", 1, 100000, 2, 0, nullptr, "RenderTexture.Create failed: requested size is too large."},
        {"tiny maximum", 64, 64, 2, 0, [](RenderTextureCaps& c) { c.maxSize = 3; s_SizeLimit = 3; },
         "RenderTexture.Create failed: maxRenderTextureSize is too small"},
        {"device refuses 4x4", 64, 64, 2, 0, [](RenderTextureCaps& c) { c.maxSize = 16; s_SizeLimit = 0; },
         "RenderTexture.Create failed: requested size is too large."},
        {"format", 64, 64, 2, 0, [](RenderTextureCaps& c) { c.formats[0] = false; },
         "RenderTexture.Create failed: format unsupported."},
        {"unknown format", 64, 64, 2, 42, nullptr, "RenderTexture.Create failed: format unsupported."},
        {"npot", 100, 64, 2, 0, [](RenderTextureCaps& c) { c.nonPowerOfTwo = false; },
         "RenderTexture.Create failed: non-power-of-two sizes not supported."},
        {"cube", 64, 64, 4, 0, [](RenderTextureCaps& c) { c.cubeRenderTextures = false; },
         "RenderTexture.Create failed: cubemap not supported."},
        {"depth cube", 64, 64, 4, kRTFormatDepth, nullptr, "RenderTexture.Create failed: cubemap not supported."},
        {"volume", 64, 64, 3, 0, [](RenderTextureCaps& c) { c.volumeTextures = true; },
         "RenderTexture.Create failed: volume texture not supported."},
    };
    const RenderTextureCaps start = caps;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        caps = start;
        s_SizeLimit = 4096;
        if (c.adjust != nullptr)
            c.adjust(caps);
        RenderTexture* texture = NewRenderTexture(c.width, c.height);
        texture->SetDimension(c.dimension);
        texture->SetColorFormat(c.colorFormat);
        device.ClearCalls();
        ScopedLogCapture log;
        EXPECT_FALSE(texture->Create());
        EXPECT_FALSE(texture->IsCreated());
        EXPECT_TRUE(device.Calls("CreateRender").empty());
        if (c.message == nullptr)
            EXPECT_EQ(log.Count(), 0u);
        else
            EXPECT_EQ(Lines(log), std::vector<std::string>{c.message});
        DestroySingleObject(texture);
    }
}

TEST_F(RenderTextureTest, APowerOfTwoSizeTheDeviceRefusesIsHalvedUntilAccepted)
{
    s_SizeLimit = 2048;
    RenderTexture* texture = NewRenderTexture(4096, 4096);
    ASSERT_TRUE(texture->Create());
    EXPECT_EQ(texture->GetWidth(), 2048);
    EXPECT_EQ(texture->GetHeight(), 2048);
    // Sides stop at 4 while the other goes on halving.
    s_SizeLimit = 8;
    RenderTexture* thin = NewRenderTexture(4, 64);
    ASSERT_TRUE(thin->Create());
    EXPECT_EQ(thin->GetWidth(), 4);
    EXPECT_EQ(thin->GetHeight(), 8);
}

TEST_F(RenderTextureTest, CreateMakesTheSurfacesWithTheirFlags)
{
    RenderTexture* plain = NewRenderTexture(64, 64);
    plain->SetPoolFlag(true);
    device.ClearCalls();
    ASSERT_TRUE(plain->Create());
    const std::string id = Id(plain->GetTextureID());
    EXPECT_EQ(device.Calls("CreateRender"),
              (std::vector<std::string>{"CreateRenderColorSurface(" + id + ", 64, 64, 1, 1, 2, 0, 128)",
                                        "CreateRenderDepthSurface(0, 64, 64, 1, 2, 2, 32)"}));
    EXPECT_EQ(plain->GetStoredMemorySize(), 64 * 64 * 4 + 64 * 64 * 4);

    // Multisampled on a device that cannot resolve into the texture: a plain buffer and a resolve surface;
    // the memory counts every sample.
    RenderTexture* msaa = NewRenderTexture(64, 64);
    msaa->SetAntiAliasing(4);
    msaa->SetDepthFormat(0);
    device.ClearCalls();
    ASSERT_TRUE(msaa->Create());
    const std::string msaaID = Id(msaa->GetTextureID());
    EXPECT_EQ(device.Calls("CreateRender"),
              (std::vector<std::string>{"CreateRenderColorSurface(0, 64, 64, 4, 1, 2, 0, 128)",
                                        "CreateRenderColorSurface(" + msaaID + ", 64, 64, 1, 1, 2, 0, 128)",
                                        "CreateRenderDepthSurface(0, 64, 64, 4, 2, 0, 64)"}));
    EXPECT_NE(msaa->GetResolveSurfaceHandle(), nullptr);
    EXPECT_EQ(msaa->GetStoredMemorySize(), 4 * 64 * 64 * 4);
    EXPECT_EQ(RenderTexture::GetRenderTextureMemoryStatistic(), int64_t(64 * 64 * 8 + 4 * 64 * 64 * 4));

    // Native depth without a depth buffer: the warning, a 16-bit buffer on the texture, no colour texture.
    caps.nativeDepthTextures = true;
    RenderTexture* depth = NewRenderTexture(32, 32);
    depth->SetColorFormat(kRTFormatDepth);
    depth->SetDepthFormat(0);
    device.ClearCalls();
    ScopedLogCapture log;
    ASSERT_TRUE(depth->Create());
    EXPECT_EQ(Lines(log), std::vector<std::string>{"RenderTexture.Create: Depth|ShadowMap RenderTexture requested "
                                                   "without a depth buffer. Changing to a 16 bit depth buffer."});
    EXPECT_EQ(depth->GetDepthFormat(), 1);
    EXPECT_EQ(device.Calls("CreateRender"),
              (std::vector<std::string>{"CreateRenderColorSurface(0, 32, 32, 1, 1, 2, 1, 192)",
                                        "CreateRenderDepthSurface(" + Id(depth->GetTextureID()) + ", 32, 32, 1, 2, 1, 0)"}));
    EXPECT_EQ(depth->GetStoredMemorySize(), 32 * 32 * 2);

    // Release gives the statistics back.
    for (RenderTexture* texture : {plain, msaa, depth})
        texture->Release();
    EXPECT_EQ(RenderTexture::GetRenderTextureMemoryStatistic(), 0);
}

TEST_F(RenderTextureTest, SetActiveRecordsTargetsFlagsAndViewports)
{
    RenderTexture* texture = NewRenderTexture(128, 64);
    texture->SetMipMap(true);
    ASSERT_TRUE(texture->Create());
    device.ClearCalls();
    // Flags: bit 1 becomes surface bit 3, bits 2-3 bits 0-1; the mip level shrinks the viewport; face -1 (no
    // face) reaches the device as it is.
    ASSERT_TRUE(RenderTexture::SetActive(texture, 1, -1, 2 | 4));
    EXPECT_EQ(Commands(), (std::vector<std::string>{"SetRenderTargetsWithFlags(1, ptr, ptr, 1, -1, 9)",
                                                           "SetRenderTargets(1, ptr, ptr, 1, -1)",
                                                           "SetViewport((0, 0, 64, 32))",
                                                           "SetInvertProjectionMatrix(true)"}));
    EXPECT_EQ(RenderTexture::GetActive(), texture);
    EXPECT_EQ(device.GetActiveRenderTextureCount(), 1u);
    // Already active: false, nothing recorded beyond the targets.
    device.ClearCalls();
    EXPECT_FALSE(RenderTexture::SetActive(texture, 1));
    EXPECT_EQ(Commands().size(), 2u);
    // The back buffer takes the window rectangle, flipped, and turns the inversion off; bit 0 keeps the
    // viewport. Its face is -1, the face the devices key their back-buffer setup on.
    device.ClearCalls();
    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    EXPECT_EQ(Commands(), (std::vector<std::string>{"SetRenderTargetsWithFlags(1, ptr, null, 0, -1, 0)",
                                                           "SetRenderTargets(1, ptr, null, 0, -1)",
                                                           "SetViewport((0, 520, 640, 480))",
                                                           "SetInvertProjectionMatrix(false)"}));
    device.ClearCalls();
    ASSERT_TRUE(RenderTexture::SetActive(texture, 0, -1, 1));
    EXPECT_TRUE(device.Calls("SetViewport").empty());
    // A device that never flips leaves the projection alone.
    caps.neverFlips = true;
    RenderTexture::SetActive(nullptr);
    device.ClearCalls();
    RenderTexture::SetActive(texture);
    EXPECT_EQ(device.Calls("SetInvertProjectionMatrix"), std::vector<std::string>{"SetInvertProjectionMatrix(false)"});
}

TEST_F(RenderTextureTest, LeavingAMultisampledTargetResolvesIt)
{
    RenderTexture* msaa = NewRenderTexture(64, 64);
    msaa->SetAntiAliasing(2);
    RenderTexture* other = NewRenderTexture(64, 64);
    ASSERT_TRUE(RenderTexture::SetActive(msaa));
    ASSERT_TRUE(other->Create());
    device.ClearCalls();
    RenderTexture::SetActive(other);
    EXPECT_EQ(device.Calls("ResolveColorSurface"), std::vector<std::string>{"ResolveColorSurface(ptr, ptr)"});
    // Staying on it resolves only when asked to (flags bit 1).
    RenderTexture::SetActive(msaa);
    device.ClearCalls();
    RenderTexture::SetActive(msaa, 0, -1, 1);
    EXPECT_TRUE(device.Calls("ResolveColorSurface").empty());
    RenderTexture::SetActive(msaa, 0, -1, 2);
    EXPECT_EQ(device.Calls("ResolveColorSurface").size(), 1u);
}

TEST_F(RenderTextureTest, UnusableTexturesMakeTheBackBufferActiveAndReleasingTheActiveOneIsReported)
{
    RenderTexture* broken = NewRenderTexture(0, 0);
    RenderTexture* texture = NewRenderTexture(16, 16);
    ASSERT_TRUE(RenderTexture::SetActive(texture));
    {
        ScopedLogCapture log;
        RenderTexture::SetActive(broken);
        EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    }
    ASSERT_TRUE(RenderTexture::SetActive(texture));
    ScopedLogCapture log;
    DestroySingleObject(texture);
    EXPECT_EQ(Lines(log), std::vector<std::string>{"Releasing render texture that is set to be RenderTexture.active!"});
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_EQ(device.GetActiveRenderTextureCount(), 1u);
}

TEST_F(RenderTextureTest, GrabPixelsClipsToTheTextureAndCounts)
{
    RenderTexture* texture = NewRenderTexture(64, 32);
    const uint32_t grabs = RenderTexture::GetGrabCount();
    texture->GrabPixels(-10, -5, 100, 100);
    EXPECT_TRUE(texture->IsCreated());
    EXPECT_EQ(device.Calls("GrabIntoRenderTexture"),
              std::vector<std::string>{"GrabIntoRenderTexture(ptr, ptr, 0, 0, 64, 32)"});
    texture->GrabPixels(8, 4, 16, 16);
    EXPECT_EQ(device.Calls("GrabIntoRenderTexture").back(), "GrabIntoRenderTexture(ptr, ptr, 8, 4, 16, 16)");
    EXPECT_EQ(RenderTexture::GetGrabCount(), grabs + 2);
}

TEST_F(RenderTextureTest, DiscardRestoreAndTexelSizeCorrection)
{
    RenderTexture* texture = NewRenderTexture(64, 32);
    texture->DiscardContents(); // not created: nothing
    EXPECT_TRUE(device.Calls("DiscardContents").empty());
    ASSERT_TRUE(texture->Create());
    texture->DiscardContents();
    EXPECT_EQ(device.Calls("DiscardContents").size(), 2u);
    RenderTexture::DiscardContents(nullptr, true, false);
    EXPECT_EQ(device.Calls("DiscardContents").size(), device.GetBackBufferColorSurface() != nullptr ? 3u : 2u);

    EXPECT_FLOAT_EQ(texture->GetTexelSizeY(), 1.0f / 32.0f);
    Texture::CorrectVerticalTexelSize(*texture, false);
    EXPECT_FLOAT_EQ(texture->GetTexelSizeY(), -1.0f / 32.0f);
    Texture::CorrectVerticalTexelSize(*texture, true);
    EXPECT_FLOAT_EQ(texture->GetTexelSizeY(), 1.0f / 32.0f);
    caps.neverFlips = true;
    Texture::CorrectVerticalTexelSize(*texture, false);
    EXPECT_FLOAT_EQ(texture->GetTexelSizeY(), 1.0f / 32.0f);
}

TEST_F(RenderTextureTest, MemoryEstimate)
{
    EXPECT_EQ(EstimateRenderTextureMemory(64, 64, 1, kRTFormatARGB32, 0, 2, false), 64 * 64 * 4);
    EXPECT_EQ(EstimateRenderTextureMemory(64, 64, 1, kRTFormatARGB32, 1, 4, false), 64 * 64 * 4 * 6 + 64 * 64 * 2);
    EXPECT_EQ(EstimateRenderTextureMemory(64, 64, 1, kRTFormatARGB32, 0, 2, true), 64 * 64 * 4 * 4 / 3);
    EXPECT_EQ(EstimateRenderTextureMemory(8, 8, 5, kRTFormatARGBFloat, 2, 3, false), 8 * 8 * 16 * 5 + 8 * 8 * 4);
    caps.nativeShadowMaps = true;
    EXPECT_EQ(EstimateRenderTextureMemory(8, 8, 1, kRTFormatShadowMap, 2, 2, false), 8 * 8 * 4);
    EXPECT_EQ(EstimateRenderTextureMemory(100000, 100000, 1, kRTFormatARGBFloat, 2, 4, false), INT_MAX);
}
} // namespace
