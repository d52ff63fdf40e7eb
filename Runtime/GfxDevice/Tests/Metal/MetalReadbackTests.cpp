// Read-backs and grabs: synchronous, bottom-up rectangles, conversions through the image layer.

#include "Runtime/Foundation/Math/Half.h"
#include "Runtime/GfxDevice/ImageReference.h"
#include "Runtime/GfxDevice/Tests/Metal/MetalDeviceTestSupport.h"
#include "Runtime/Graphics/GraphicsServices.h"

namespace
{
// Adds the graphics services to the device fixture. Inside this class and its tests the plain name
// MetalReadback means the fixture, so the read-back structure of the same name must be written
// with a leading "::".
class MetalReadback : public MetalDeviceFixture
{
protected:
    void SetUp() override
    {
        // The device comes up before the services and goes down after them; TearDown keeps the
        // reverse order.
        MetalDeviceFixture::SetUp();
        InstallGraphicsServices();
    }
    void TearDown() override
    {
        UninstallGraphicsServices();
        MetalDeviceFixture::TearDown();
    }
};

TEST_F(MetalReadback, ABackBufferClearedToAColourReadsBackThatColourThroughCaptureScreenshot)
{
    StartFrame();
    // The halfway green value tests rounding: 0.5 x 255 = 127.5 must read back as 128, while 1 and
    // 0 give exactly 255 and 0.
    device->Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f), 1.0f, 0);
    std::vector<uint8_t> rgba(4 * 3 * 2, 0);
    // The rectangle starts at (1, 1) and is 3 by 2 pixels, so the 24 bytes are tightly packed with
    // no gap between rows.
    ASSERT_TRUE(device->CaptureScreenshot(1, 1, 3, 2, rgba.data()));
    for (size_t pixel = 0; pixel < 6; ++pixel)
    {
        EXPECT_EQ(rgba[pixel * 4 + 0], 255);
        EXPECT_EQ(rgba[pixel * 4 + 1], 128);
        EXPECT_EQ(rgba[pixel * 4 + 2], 0);
        EXPECT_EQ(rgba[pixel * 4 + 3], 255);
    }
    // The frame goes on in a new command buffer, the pass opens again (keeping what was drawn).
    EXPECT_EQ(MetalGetPassState(), kMetalPassPending);
    EXPECT_TRUE(MetalGetCommandBuffer());
    // Opens the pending pass. Without a draw or another use, the new command buffer would have no
    // pass to inspect.
    device->BeforeDrawCall(false);
    const MetalCommandBuffer finished = EndFrame();
    const MetalFrameLog& log = finished.shimFrameLog();
    // EndFrame returns the command buffer begun after the capture, so the pass that held the clear
    // is not in this log.
    ASSERT_EQ(log.passes.size(), 1u);
    EXPECT_EQ(log.passes[0].colorAttachments[0].loadAction, MetalLoadAction::Load);
}

// Row r of the target holds bytes of value r (Metal's row 0 is the top).
TEST_F(MetalReadback, RowsAreCountedFromTheBottom)
{
    RenderSurfaceHandle target = device->CreateRenderColorSurface(device->CreateTextureID(), 4, 4, 1, 1, 2, 7, 0);
    auto* surface = static_cast<RenderSurfaceMetal*>(target);
    for (uint8_t row = 0; row < 4; ++row)
    {
        // Four pixels of four bytes make 16 bytes, which is also the row pitch given to
        // replaceRegion. The rows are written straight into the texture, in Metal's top-down
        // order.
        const std::vector<uint8_t> bytes(16, row);
        surface->texture.replaceRegion(MetalRegion::Make2D(0, row, 4, 1), 0, bytes.data(), 16);
    }
    StartFrame();
    device->SetRenderTargets(1, &target, nullptr, 0, 0);
    device->BeforeDrawCall(false);
    struct Case
    {
        int y;
        uint8_t metalRow;
    };
    // The expected row is height - 1 - y: with a height of 4, y = 0 gives 3, y = 3 gives 0 and y =
    // 1 gives 2.
    for (const Case c : {Case{0, 3}, Case{3, 0}, Case{1, 2}})
    {
        ::MetalReadback readback;
        ASSERT_TRUE(ReadbackActiveTarget(surface, 0, c.y, 4, 1, readback));
        EXPECT_EQ(readback.image.GetFormat(), kTexFormatRGBA32);
        EXPECT_EQ(readback.image.GetImageData()[0], c.metalRow) << c.y;
        // After a direct call of ReadbackActiveTarget the test begins the next command buffer and
        // marks the pass as pending itself, the state in which CaptureScreenshot leaves the frame
        // in the test above. The next round needs both.
        MetalBeginCommandBuffer();
        MetalSetPassPending();
    }
    // Through ReadbackImage into an RGBA image (flipped into the image's bottom-up rows).
    std::vector<uint8_t> pixels(4 * 4 * 2, 0xEE);
    // Two rows of 16 bytes. The fill value 0xEE differs from the row values 0 to 3, so bytes that
    // were not written would show.
    ImageReference image(4, 2, 16, kTexFormatRGBA32, pixels.data());
    ASSERT_TRUE(device->ReadbackImage(image, 0, 0, 4, 2, 0, 0));
    EXPECT_EQ(pixels[0], 3);  // image row 0: the target's bottom row
    // Byte 16 starts image row 1, which is y = 1 in the target and therefore Metal row 4 - 1 - 1 =
    // 2.
    EXPECT_EQ(pixels[16], 2);
    EndFrame();
    device->DestroyRenderSurface(target);
}

TEST_F(MetalReadback, RectanglesOutsideTheTargetAreRefused)
{
    StartFrame();
    device->Clear(kGfxClearColor, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0);
    struct Case
    {
        int x, y, width, height;
    };
    // In turn: a negative origin, a width of 17 on a target 16 wide, a far corner at (17, 9), an
    // empty width, and a start at y = 8 where the last row is 7.
    for (const Case c : {Case{-1, 0, 2, 2}, Case{0, 0, 17, 1}, Case{15, 7, 2, 2}, Case{0, 0, 0, 4}, Case{0, 8, 1, 1}})
    {
        ScopedLogCapture capture;
        // Larger than the biggest rectangle asked for, 17 pixels or 68 bytes, and zeroed so that
        // the last check can tell whether a refused capture wrote to its start.
        std::vector<uint8_t> rgba(4 * 32 * 16, 0);
        EXPECT_FALSE(device->CaptureScreenshot(c.x, c.y, c.width, c.height, rgba.data()));
        EXPECT_TRUE(AnyLineContains(capture, "lies outside the 16x8 render target")) << c.x << "," << c.width;
        EXPECT_EQ(rgba[0], 0);
    }
    EndFrame();
}

TEST_F(MetalReadback, AGrabOfTheSameFormatCopiesAndOfAnotherGoesThroughRGBAHalf)
{
    // The surfaces differ in the format argument alone: 0 matches the back buffer and can be
    // copied directly, 2 holds four half floats per pixel and needs the conversion.
    RenderSurfaceHandle same = device->CreateRenderColorSurface(device->CreateTextureID(), 4, 4, 1, 1, 2, 0, 0);
    RenderSurfaceHandle half = device->CreateRenderColorSurface(device->CreateTextureID(), 4, 4, 1, 1, 2, 2, 0);
    StartFrame();
    device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    device->GrabIntoRenderTexture(same, nullptr, 2, 2, 4, 4);
    EXPECT_EQ(MetalGetPassState(), kMetalPassPending);
    device->GrabIntoRenderTexture(half, nullptr, 0, 0, 4, 4);
    const MetalCommandBuffer finished = EndFrame();
    // The copy is in the frame's command buffer; the conversion committed the frame so far first.
    const MetalFrameLog& log = finished.shimFrameLog();
    // The first grab recorded its blit in the command buffer that the second grab committed, so
    // the last buffer has none.
    EXPECT_TRUE(log.blits.empty());
    uint32_t copied = 0;
    // The far corner pixel shows that the copy reached the end of the 4 by 4 area. Opaque green is
    // the bytes 00 FF 00 FF, read as 0xFF00FF00 on a little-endian machine.
    static_cast<RenderSurfaceMetal*>(same)->texture.getBytes(&copied, 4, MetalRegion::Make2D(3, 3, 1, 1), 0);
    EXPECT_EQ(copied, 0xFF00FF00u);
    uint16_t halves[4] = {};
    // A pixel here is four halves, hence the row pitch of 8 bytes for the single pixel read. The
    // expected halves come from the same tables that the engine uses.
    static_cast<RenderSurfaceMetal*>(half)->texture.getBytes(halves, 8, MetalRegion::Make2D(1, 1, 1, 1), 0);
    const FloatToHalfTables& tables = GetFloatToHalfTables();
    EXPECT_EQ(halves[0], FloatToHalf(tables, 0.0f));
    EXPECT_EQ(halves[1], FloatToHalf(tables, 1.0f));
    EXPECT_EQ(halves[2], FloatToHalf(tables, 0.0f));
    EXPECT_EQ(halves[3], FloatToHalf(tables, 1.0f));
    device->DestroyRenderSurface(same);
    device->DestroyRenderSurface(half);
}

TEST_F(MetalReadback, AGrabRightAfterATargetSwitchOpensThePassFirst)
{
    RenderSurfaceHandle grabbed = device->CreateRenderColorSurface(device->CreateTextureID(), 4, 4, 1, 1, 2, 0, 0);
    StartFrame();
    ASSERT_EQ(MetalGetPassState(), kMetalPassPending);
    // Nothing has been drawn, so the pass is still pending and its load action has not run. The
    // grab has to open it first, or the copy would take whatever the texture held before.
    device->GrabIntoRenderTexture(grabbed, nullptr, 0, 0, 4, 4);
    const MetalCommandBuffer finished = EndFrame();
    const MetalFrameLog& log = finished.shimFrameLog();
    // The one pass contains no draw; it exists so that its load action happens before the blit
    // recorded after it.
    ASSERT_EQ(log.passes.size(), 1u);
    ASSERT_EQ(log.blits.size(), 1u);
    EXPECT_EQ(log.blits[0].kind, MetalBlitRecord::Kind::CopyTexture);
    EXPECT_EQ(log.blits[0].source, color->texture);
    EXPECT_TRUE(log.errors.empty());
    device->DestroyRenderSurface(grabbed);
}
} // namespace
