/*
 * Checks the Metal display surfaces and the video texture caches on the shim's device, by filling
 * one surface record by hand and inspecting the textures that the set-up functions leave in it.
 * The base fixture configures the host, loads Metal and fills the record; its tear-down ends an
 * open frame before it releases what the surface holds. The derived fixture selects Metal through
 * the app controller and compares the count of live cache objects before and after a test, so a
 * lost reference fails there. The host graphics setting, OS version flag and failure switches
 * outlast a test, so the fixtures put them back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Classes/Kavra/CMVideoSampling.h"
#include "Classes/Kavra/CVTextureCache.h"
#include "Classes/Kavra/DisplayManager.h"
#include "Classes/Kavra/GlesHelper.h"
#include "Classes/Kavra/MetalHelper.h"
#include "Classes/KavraAppController.h"
#include "Classes/KavraRendering.h"
#include "Classes/KavraShell.h"
#include "Platform/Host/HostEnvironment.h"
#include "Platform/Host/MetalLayer.h"
#include "Platform/Host/View.h"
#include "Platform/MetalShim/MetalShim.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/iOS/KavraEngineInterface.h"

namespace
{
// The Metal surfaces on the Metal layer of Platform/MetalShim (--api metal-shim), without the engine's
// device: the engine's surface records only keep their description.
class MetalSurfaces : public ::testing::Test
{
protected:
    // An ASSERT that fails here ends SetUp at once. gtest then skips the test's body but still
    // calls TearDown, which therefore has to cope with a surface that is partly or wholly null and
    // zero.
    void SetUp() override
    {
        std::string home = folder / "Home";
        const char* argv[] = {"p", "--home", home.c_str(), "--api", "metal-shim"};
        HostOptions options;
        std::string error;
        ASSERT_TRUE(ParseHostOptions(5, argv, options, error)) << error;
        ASSERT_TRUE(ConfigureHostEnvironment(options, error)) << error;
        ASSERT_TRUE(KavraLoadMetal());
        KavraSetHostGraphics(true);
        InitRenderingMTL();
        layer.className = "CAMetalLayer";
        // 32 x 24 points at scale 2 are 64 x 48 pixels, the size given to systemWidth and
        // systemHeight below, so the two have to be changed together.
        layer.boundsWidth = 32;
        layer.boundsHeight = 24;
        layer.contentsScale = 2.0;
        surface.api = apiMetal;
        surface.layer = &layer;
        surface.device = KavraGetMetalDevice();
        surface.commandQueue = NewSurfaceCommandQueue(surface.device);
        surface.systemWidth = 64;
        surface.systemHeight = 48;
    }
    void TearDown() override
    {
        // The drawable switch lives outside the surface and would carry over into the next test. A
        // test may also stop with a frame still open, as the nil-drawable one does, so the frame
        // is ended before its buffers go.
        SetHostDrawablesUnavailableForTests(false);
        EndDisplayFrameMTL(&surface);
        TearDownSystemBuffersMTL(&surface);
        TearDownTargetBuffersMTL(&surface);
        TearDownDepthBufferMTL(&surface);
        ReleaseEngineSurfacesMTL(&surface);
        ReleaseSurfaceCommandQueue(surface.commandQueue);
        KavraSetHostGraphics(false);
        KavraResetSelectedRenderingAPI();
        TeardownHostEnvironment();
    }
    // Engine registration comes last because it describes the buffers made by the three steps
    // before it. The half size means a 32 x 24 target on the 64 x 48 screen. A surface may be
    // built again without a tear-down between, so the steps have to replace or drop what the last
    // build left.
    void Build(int samples, bool half, bool depth24)
    {
        surface.msaaSampleCount = samples;
        surface.use24BitDepth = depth24;
        surface.targetWidth = half ? 32 : 64;
        surface.targetHeight = half ? 24 : 48;
        SetUpSystemBuffersMTL(&surface);
        SetUpTargetBuffersMTL(&surface);
        SetUpDepthBufferMTL(&surface);
        RegisterEngineSurfacesMTL(&surface);
    }
    static const MetalTexture* Texture(void* field) { return static_cast<const MetalTexture*>(field); }

    TemporaryFolder folder;
    HostLayer layer;
    KavraDisplaySurfaceMTL surface{};
};

// One surface goes through four builds, so changes are covered as well as a fresh start: from the
// second case to the third, the multisampled texture has to vanish and the separate target has to
// appear.
TEST_F(MetalSurfaces, TargetsAndDepthFollowTheSizeAndSamplesInFixedFormats)
{
    EXPECT_TRUE(hasMultisample);
    struct Case
    {
        int samples;
        bool half;
        bool depth24;
    };
    for (const Case& c : {Case{0, false, true}, Case{4, false, false}, Case{0, true, false}, Case{4, true, true}})
    {
        SCOPED_TRACE(testing::Message() << "samples " << c.samples << " half " << c.half << " depth24 " << c.depth24);
        Build(c.samples, c.half, c.depth24);
        EXPECT_EQ(surface.colorFormat, 80u);
        EXPECT_FALSE(layer.framebufferOnly);
        EXPECT_TRUE(layer.drawsAsynchronously);
        EXPECT_FALSE(layer.presentsWithTransaction);
        EXPECT_EQ(layer.backgroundColor[3], 1.0f);
        // Without a cache-backed target, a separate colour target exists when the render size
        // differs from the screen's: 32 x 24 gets one, 64 x 48 does not.
        EXPECT_EQ(surface.targetColorRT != nullptr, c.half);
        if (c.half)
        {
            EXPECT_EQ(Texture(surface.targetColorRT)->label(), "targetColorRT");
            EXPECT_EQ(Texture(surface.targetColorRT)->pixelFormat(), MetalPixelFormat::BGRA8Unorm);
            EXPECT_EQ(Texture(surface.targetColorRT)->width(), 32u);
        }
        EXPECT_EQ(surface.targetAAColorRT != nullptr, c.samples == 4);
        if (c.samples == 4)
        {
            EXPECT_EQ(Texture(surface.targetAAColorRT)->label(), "targetAAColorRT");
            EXPECT_EQ(Texture(surface.targetAAColorRT)->sampleCount(), 4u);
            EXPECT_EQ(Texture(surface.targetAAColorRT)->textureType(), MetalTextureType::Type2DMultisample);
        }
        // 32-bit float depth and a separate stencil whatever the depth setting.
        ASSERT_NE(surface.depthRB, nullptr);
        ASSERT_NE(surface.stencilRB, nullptr);
        EXPECT_EQ(Texture(surface.depthRB)->pixelFormat(), MetalPixelFormat::Depth32Float);
        EXPECT_EQ(Texture(surface.stencilRB)->pixelFormat(), MetalPixelFormat::Stencil8);
        // A setting of 0 samples still gives a texture with sample count 1, the lowest that Metal
        // has.
        EXPECT_EQ(Texture(surface.depthRB)->sampleCount(), c.samples == 4 ? 4u : 1u);
        EXPECT_EQ(Texture(surface.depthRB)->width(), c.half ? 32u : 64u);
        // The engine's surfaces: system proxies only with a target.
        EXPECT_NE(surface.engineColorBuffer, nullptr);
        EXPECT_NE(surface.engineDepthBuffer, nullptr);
        EXPECT_EQ(surface.systemColorBuffer != nullptr, c.half);
        EXPECT_EQ(KavraGetSurfaceWidth(surface.engineColorBuffer), c.half ? 32 : 64);
    }
}

TEST_F(MetalSurfaces, EachFrameTakesANewDrawableAndANilDrawableSkipsTheFrame)
{
    Build(0, false, true);
    BeginDisplayFrameMTL(&surface);
    ASSERT_NE(surface.drawable, nullptr);
    ASSERT_NE(surface.systemColorRB, nullptr);
    EXPECT_EQ(Texture(surface.systemColorRB)->width(), 64u);
    EXPECT_EQ(Texture(surface.systemColorRB)->pixelFormat(), MetalPixelFormat::BGRA8Unorm);
    // Taken by value, because the field is null once the frame ends and the next frame's texture
    // is still to be compared with this one.
    const MetalTexture first = *Texture(surface.systemColorRB);
    EndDisplayFrameMTL(&surface);
    EXPECT_EQ(surface.drawable, nullptr);
    EXPECT_EQ(surface.systemColorRB, nullptr);
    BeginDisplayFrameMTL(&surface);
    ASSERT_NE(surface.systemColorRB, nullptr);
    EXPECT_FALSE(*Texture(surface.systemColorRB) == first);
    EndDisplayFrameMTL(&surface);
    // No drawable: the frame keeps the surfaces as they were and present does nothing.
    SetHostDrawablesUnavailableForTests(true);
    void* engineColor = surface.engineColorBuffer;
    BeginDisplayFrameMTL(&surface);
    EXPECT_EQ(surface.drawable, nullptr);
    EXPECT_EQ(surface.engineColorBuffer, engineColor);
    // No expectation follows: the test passes if this returns with a null drawable.
    PresentSurfaceMTL(&surface);
}

TEST_F(MetalSurfaces, TheFrameCounterCountsEveryFrameStart)
{
    // Other tests may already have moved the counter, so a difference is measured rather than a
    // fixed value.
    const uint32_t before = GetMetalFrameCounter();
    PrepareMainFrameMTL();
    PrepareMainFrameMTL();
    EXPECT_EQ(GetMetalFrameCounter(), before + 2);
    // Without the engine's device there is no command buffer: nothing is committed.
    FinishMainFrameMTL();
}
// The video texture caches under Metal: the API is chosen as the player does (Metal first, the shim's
// device), so every cache operation takes its Metal form.
class MetalVideoCaches : public MetalSurfaces
{
protected:
    void SetUp() override
    {
        // The host has to be configured before the controller picks an API. The live count is
        // taken last, so objects made during set-up are not held against the test.
        MetalSurfaces::SetUp();
        savedOSVersion80 = gOSVersion80;
        gOSVersion80 = true;
        controller.selectRenderingAPI();
        ASSERT_EQ(KavraSelectedRenderingAPI(), apiMetal);
        surface.device = KavraGetMetalDevice();
        live = LiveCacheObjectCount();
    }
    void TearDown() override
    {
        SetCacheTextureFailureForTests(0);
        SetCacheCreationFailureForTests(0);
        MetalSurfaces::TearDown();
        gOSVersion80 = savedOSVersion80;
        // Compared after the base tear-down, because the surface may hold a cache, a pixel buffer
        // and a cache texture until then. Images and video records made in a test are unknown to
        // the fixture, so the test has to release them itself.
        EXPECT_EQ(LiveCacheObjectCount(), live);
    }
    // A padded BGRA frame: the top row one colour, the rows below another.
    static void* NewFrame(int width, int height, const uint8_t (&topBGRA)[4], const uint8_t (&restBGRA)[4])
    {
        // The caller owns the returned image and has to give it back with ReleaseCacheObject.
        void* image = NewCacheCompatiblePixelBuffer(width, height);
        CVPixelBuffer* pixels = GetPixelBuffer(image);
        // Rows are addressed by the buffer's own stride, not by width * 4: with a stride of 64,
        // pixel 2 of row 1 starts at byte 1 * 64 + 2 * 4 = 72.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                std::memcpy(pixels->bytes + size_t(y) * pixels->bytesPerRow + size_t(x) * 4,
                            y == 0 ? topBGRA : restBGRA, 4);
        return image;
    }
    // The texture's pixels as RGBA, top row first.
    static std::vector<int> ReadRGBA(const MetalTexture& texture)
    {
        const size_t width = size_t(texture.width());
        const size_t height = size_t(texture.height());
        std::vector<uint8_t> bgra(width * height * 4);
        // The copy is tightly packed, so the padding of the source rows drops out: a 3 x 2 texture
        // gives 24 bytes.
        texture.getBytes(bgra.data(), width * 4, MetalRegion::Make2D(0, 0, width, height), 0);
        std::vector<int> rgba;
        // Blue and red change places in each group of four: 200, 100, 0, 255 comes out as 0, 100,
        // 200, 255.
        for (size_t i = 0; i < bgra.size(); i += 4)
            rgba.insert(rgba.end(), {bgra[i + 2], bgra[i + 1], bgra[i], bgra[i + 3]});
        return rgba;
    }

    KavraAppController controller;
    bool savedOSVersion80 = false;
    int live = 0;
};

TEST_F(MetalVideoCaches, ABGRAFrameIsAShimTextureThatReadsBackAsRGBANotFlipped)
{
    CMVideoSampling sampling;
    StartVideoSampling(&sampling);
    ASSERT_NE(sampling.cvTextureCache, nullptr);
    // 3 x 2 pixels, rows padded to 64 bytes: the top row blue-green, the bottom row red.
    void* image = NewFrame(3, 2, {200, 100, 0, 255}, {0, 0, 250, 255});
    ASSERT_EQ(GetPixelBuffer(image)->bytesPerRow, 64u);
    CMSampleBuffer sample{image};
    int width = 0;
    int height = 0;
    const uintptr_t handle = SampleVideoFrame(&sampling, &sample, &width, &height);
    ReleaseCacheObject(image); // the record keeps its own reference
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    // The handle is the texture object itself.
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(handle,
              reinterpret_cast<uintptr_t>(GetMetalTextureFromCVTextureCache(sampling.cvTextureCacheTexture)));
    EXPECT_EQ(LastVideoFrameTexture(&sampling), handle);
    EXPECT_FALSE(CacheTextureIsFlipped(sampling.cvTextureCacheTexture));
    // The handle owns nothing, so this reference is good until the next sampled frame or the stop,
    // when the record lets go of the texture.
    const MetalTexture& texture = *reinterpret_cast<const MetalTexture*>(handle);
    EXPECT_EQ(texture.pixelFormat(), MetalPixelFormat::BGRA8Unorm);
    EXPECT_EQ(texture.width(), 3u);
    EXPECT_EQ(texture.height(), 2u);
    EXPECT_EQ(ReadRGBA(texture),
              (std::vector<int>{0,   100, 200, 255, 0,   100, 200, 255, 0,   100, 200, 255, //
                                250, 0,   0,   255, 250, 0,   0,   255, 250, 0,   0,   255}));

    // The next frame replaces the texture: the record holds one cache texture at a time.
    const int held = LiveCacheObjectCount();
    void* next = NewFrame(2, 1, {1, 2, 3, 4}, {1, 2, 3, 4});
    CMSampleBuffer nextSample{next};
    const uintptr_t nextHandle = SampleVideoFrame(&sampling, &nextSample, &width, &height);
    ReleaseCacheObject(next);
    // The test's own references to both images are gone by now. An old image or texture that the
    // record failed to release would make the count higher than before.
    EXPECT_EQ(LiveCacheObjectCount(), held);
    ASSERT_NE(nextHandle, 0u);
    EXPECT_EQ(ReadRGBA(*reinterpret_cast<const MetalTexture*>(nextHandle)),
              (std::vector<int>{3, 2, 1, 4, 3, 2, 1, 4}));
    StopVideoSampling(&sampling);
    EXPECT_EQ(sampling.cvTextureCache, nullptr);
    EXPECT_EQ(sampling.cvTextureCacheTexture, nullptr);
    EXPECT_EQ(sampling.cvImageBuffer, nullptr);
}

// Takes one record through a missing texture, a wrong size and a missing cache. The test keeps its
// own references to both images to the end, because the first is sampled again after the record
// has been stopped.
TEST_F(MetalVideoCaches, FailuresPrintTheCacheTextsAndKeepTheNewImage)
{
    CMVideoSampling sampling;
    StartVideoSampling(&sampling);
    void* image = NewFrame(4, 4, {0, 0, 0, 255}, {0, 0, 0, 255});
    CMSampleBuffer sample{image};
    ASSERT_NE(SampleVideoFrame(&sampling, &sample, nullptr, nullptr), 0u);
    // A texture that cannot be made: handle 0, the new image kept.
    void* next = NewFrame(4, 4, {9, 9, 9, 255}, {9, 9, 9, 255});
    CMSampleBuffer nextSample{next};
    SetCacheTextureFailureForTests(-6662);
    testing::internal::CaptureStdout();
    EXPECT_EQ(SampleVideoFrame(&sampling, &nextSample, nullptr, nullptr), 0u);
    EXPECT_NE(testing::internal::GetCapturedStdout().find(
                  "Error at CVOpenGLESTextureCacheCreateTextureFromImage: -6662\n"),
              std::string::npos);
    // The failure does not bring the old frame back: the record now holds the new image and no
    // texture at all.
    EXPECT_EQ(sampling.cvImageBuffer, next);
    EXPECT_EQ(sampling.cvTextureCacheTexture, nullptr);
    EXPECT_EQ(LastVideoFrameTexture(&sampling), 0u);
    SetCacheTextureFailureForTests(0);
    // A size that is not the buffer's.
    testing::internal::CaptureStdout();
    // The failure switch is off again, so the size alone causes this error: 5 x 4 is asked of a 4
    // x 4 buffer.
    EXPECT_EQ(NewCacheTextureFromImage(sampling.cvTextureCache, next, 5, 4), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find(
                  "Error at CVOpenGLESTextureCacheCreateTextureFromImage: -6661\n"),
              std::string::npos);
    StopVideoSampling(&sampling);

    // A cache that cannot be made prints the one text of both APIs; its record samples nothing.
    SetCacheCreationFailureForTests(-6660);
    testing::internal::CaptureStdout();
    StartVideoSampling(&sampling);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error at CVOpenGLESTextureCacheCreate: -6660\n");
    EXPECT_EQ(sampling.cvTextureCache, nullptr);
    int width = 0;
    // Without a cache the image is still taken and its width still written; the handle alone
    // reports the failure.
    EXPECT_EQ(SampleVideoFrame(&sampling, &sample, &width, nullptr), 0u);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(sampling.cvImageBuffer, image);
    StopVideoSampling(&sampling);
    ReleaseCacheObject(image);
    ReleaseCacheObject(next);
}

TEST_F(MetalVideoCaches, ACacheBackedTargetIsTheCacheTextureAndAFailedOneAPlainTexture)
{
    // Has to be set before Build, whose target step then makes a cache, a pixel buffer and a cache
    // texture in place of a plain texture.
    surface.useCVTextureCache = 1;
    Build(4, false, true);
    // A target even at the screen's size, the cache's texture itself, resolved into from the samples.
    ASSERT_NE(surface.cvTextureCache, nullptr);
    ASSERT_NE(surface.cvTextureCacheTexture, nullptr);
    ASSERT_NE(GetPixelBuffer(surface.cvPixelBuffer), nullptr);
    EXPECT_EQ(GetPixelBuffer(surface.cvPixelBuffer)->width, 64);
    ASSERT_NE(surface.targetColorRT, nullptr);
    EXPECT_TRUE(
        *Texture(surface.targetColorRT) ==
        *static_cast<const MetalTexture*>(GetMetalTextureFromCVTextureCache(surface.cvTextureCacheTexture)));
    EXPECT_EQ(Texture(surface.targetColorRT)->label(), "targetColorRT");
    EXPECT_EQ(Texture(surface.targetColorRT)->pixelFormat(), MetalPixelFormat::BGRA8Unorm);
    EXPECT_NE(surface.systemColorBuffer, nullptr);
    EXPECT_EQ(KavraGetSurfaceWidth(surface.engineColorBuffer), 64);

    // The cache texture cannot be made: the target is a plain texture of the same size.
    SetCacheTextureFailureForTests(-6662);
    testing::internal::CaptureStdout();
    // The target step runs again over the cache-backed target from Build, so it has to let go of
    // the old cache texture as well as fall back.
    SetUpTargetBuffersMTL(&surface);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error at CVOpenGLESTextureCacheCreateTextureFromImage: -6662\n");
    EXPECT_EQ(surface.cvTextureCacheTexture, nullptr);
    ASSERT_NE(surface.targetColorRT, nullptr);
    EXPECT_EQ(Texture(surface.targetColorRT)->width(), 64u);
    EXPECT_EQ(Texture(surface.targetColorRT)->label(), "targetColorRT");
    // Tear-down releases the cache, the pixel buffer and the texture.
    TearDownTargetBuffersMTL(&surface);
    // The fixture's TearDown calls the same function again on this emptied surface, so it has to
    // accept fields that are already null.
    EXPECT_EQ(surface.cvTextureCache, nullptr);
    EXPECT_EQ(surface.cvPixelBuffer, nullptr);
    EXPECT_EQ(surface.targetColorRT, nullptr);
}

TEST_F(MetalVideoCaches, TheOpenGLESAccessorUnderMetalIsAnAssertionFailure)
{
    // The threadsafe style starts the test program afresh for the child, so the child goes through
    // the fixture's SetUp itself and has Metal selected before the call.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern is matched against the child's error output, with the parentheses escaped
    // because they are meant literally.
    EXPECT_DEATH(GetGLTextureFromCVTextureCache(nullptr), "KavraSelectedRenderingAPI\\(\\) != apiMetal");
}
} // namespace
