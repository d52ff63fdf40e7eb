#include <gtest/gtest.h>

#include <string>

#include "Classes/Kavra/DisplayManager.h"
#include "Classes/Kavra/GlesHelper.h"
#include "Classes/Kavra/MetalHelper.h"
#include "Classes/KavraRendering.h"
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
    PresentSurfaceMTL(&surface);
}

TEST_F(MetalSurfaces, TheFrameCounterCountsEveryFrameStart)
{
    const uint32_t before = GetMetalFrameCounter();
    PrepareMainFrameMTL();
    PrepareMainFrameMTL();
    EXPECT_EQ(GetMetalFrameCounter(), before + 2);
    // Without the engine's device there is no command buffer: nothing is committed.
    FinishMainFrameMTL();
}
} // namespace
