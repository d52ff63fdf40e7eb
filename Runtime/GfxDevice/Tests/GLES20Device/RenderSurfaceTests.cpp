/*
 * Exercises the ES 2.0 device's render surfaces on a live GL context, from creation and binding to
 * grabs, readback, discards, resolves and destruction. Tests act through the fixture's device,
 * then judge the outcome from pixels, captured log text, surface records or counts of recorded GL
 * calls. Setting targets only notes the change, so tests follow it with a clear, readback or draw
 * preparation when they need the framebuffer really bound. Capabilities, the entry-point table and
 * the back-buffer records are shared state: a test that swaps table entries or back-buffer records
 * puts the previous ones back before it ends.
 */
#include "Runtime/GfxDevice/Tests/GLES20Device/DeviceTestSupport.h"

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GLESEntryPoints.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceCapsGLES.h"
#include "Runtime/GfxDevice/OpenGLES/TextureFormatsGLES.h"

namespace
{
using GLES20RenderSurfaces = GLES20DeviceTest;

// The discard calls the device makes through its entry-point table.
std::vector<std::vector<GLenum>>& Discards()
{
    // A function-local static gives the recorder and the test one list. It lives as long as the
    // process, so a test clears it before the step it measures.
    static std::vector<std::vector<GLenum>> s_Discards;
    return s_Discards;
}
// Stands in for the driver's discard entry, so it needs the same signature and calling convention.
// It copies the names out of the caller's array, one entry per call; a call with a count of zero
// would still add an empty entry.
void GL_APIENTRY RecordDiscard(GLenum, GLsizei count, const GLenum* attachments)
{
    Discards().emplace_back(attachments, attachments + count);
}

TEST_F(GLES20RenderSurfaces, ARenderTextureClearsGrabsAndReadsBack)
{
    if (!GetGraphicsCaps().hasRenderTargetStencil)
        GTEST_SKIP() << "no packed depth-stencil";
    const TextureID colorID = device->CreateTextureID();
    // After the size come the sample count (1), then, past one more argument, the dimension (2 for
    // a plain texture, 4 for a cube) and the format (0).
    RenderSurfaceHandle color = device->CreateRenderColorSurface(colorID, 32, 32, 1, 0, 2, 0, 0);
    RenderSurfaceHandle depth = device->CreateRenderDepthSurface(0, 32, 32, 1, 2, 2, 0);
    ASSERT_NE(color, nullptr);
    ASSERT_NE(depth, nullptr);
    EXPECT_TRUE(static_cast<RenderSurfaceGLES2*>(depth)->IsPacked());
    // The depth surface was made with texture ID 0, so its storage is a renderbuffer and not a
    // texture.
    EXPECT_NE(static_cast<RenderSurfaceGLES2*>(depth)->renderbuffer, 0u);

    device->SetRenderTargets(1, &color, depth, 0, -1);
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), color);
    device->Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
    // Checked after the clear because setting targets does not bind the framebuffer by itself; the
    // clear does.
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));

    // The back buffer in red, then a draw-free grab of its corner into the render texture.
    RenderSurfaceHandle back = device->GetBackBufferColorSurface();
    device->SetRenderTargets(1, &back, device->GetBackBufferDepthSurface(), 0, -1);
    device->Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    // Drops the calls made during setup, so the count below covers the grab alone.
    ResetRecordedGLCalls();
    // The 16 by 16 grab overwrites texels 0 to 15 of the 32 by 32 texture. Texel (4, 4) therefore
    // turns red, while (20, 20) keeps the blue of the earlier clear.
    device->GrabIntoRenderTexture(color, nullptr, 0, 0, 16, 16);
    EXPECT_EQ(CountRecordedGLCalls("glCopyTexSubImage2D"), 1);

    uint8_t rgba[4];
    ReadTexture(GetGLTextureName(colorID), GL_TEXTURE_2D, 4, 4, rgba);
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[2], 0);
    ReadTexture(GetGLTextureName(colorID), GL_TEXTURE_2D, 20, 20, rgba);
    EXPECT_EQ(rgba[0], 0);
    EXPECT_EQ(rgba[2], 255);

    // Read back through the device: bottom-up RGBA rows of the active target.
    device->SetRenderTargets(1, &color, depth, 0, -1);
    std::vector<uint8_t> pixels(32 * 32 * 4);
    ImageReference image(32, 32, 32 * 4, 4, pixels.data());
    EXPECT_TRUE(device->ReadbackImage(image, 0, 0, 32, 32, 0, 0));
    EXPECT_EQ(pixels[0], 255);
    // Byte (31 * 32 + 31) * 4 + 2 = 4094 is the blue channel of the last pixel, which lies outside
    // the grabbed corner.
    EXPECT_EQ(pixels[(31 * 32 + 31) * 4 + 2], 255);

    // Leaves the surfaces before destroying them; destroying an active target logs a warning and
    // switches targets.
    device->SetRenderTargets(1, &back, device->GetBackBufferDepthSurface(), 0, -1);
    device->DestroyRenderSurface(color);
    device->DestroyRenderSurface(depth);
    // Destroying resets the caller's handle to null, and the texture ID no longer maps to a GL
    // name.
    EXPECT_EQ(color, nullptr);
    EXPECT_EQ(GetGLTextureName(colorID), 0u);
}

// Destroying the bound colour surface must leave the device usable: it warns, makes the back
// buffer active, and the next clear lands there.
TEST_F(GLES20RenderSurfaces, DestroyingTheActiveTargetSwitchesToTheBackBuffer)
{
    RenderSurfaceHandle color =
        device->CreateRenderColorSurface(device->CreateTextureID(), 16, 16, 1, 0, 2, 0, 0);
    RenderSurfaceHandle depth = device->CreateRenderDepthSurface(0, 16, 16, 1, 2, 1, 0);
    device->SetRenderTargets(1, &color, depth, 0, -1);
    // The blue clear forces the bind, so the surface is in use by GL when it is destroyed. Blue
    // also differs from the green cleared later, which keeps the two targets apart.
    device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
    ScopedLogCapture log;
    device->DestroyRenderSurface(color);
    EXPECT_NE(
        log.All().find("RenderTexture warning: Destroying active render texture. Switching to main context."),
        std::string::npos);
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), device->GetBackBufferColorSurface());
    device->Clear(kGfxClearColor, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
    uint8_t rgba[4];
    ReadBackBuffer(8, 8, rgba);
    EXPECT_EQ(rgba[1], 255);
    EXPECT_EQ(rgba[2], 0);
    device->DestroyRenderSurface(depth);

    // Back-buffer surfaces are left alone.
    RenderSurfaceHandle back = device->GetBackBufferColorSurface();
    // Unlike an ordinary surface, whose handle becomes null, the back-buffer handle comes through
    // unchanged.
    device->DestroyRenderSurface(back);
    EXPECT_EQ(back, device->GetBackBufferColorSurface());
}

TEST_F(GLES20RenderSurfaces, ACubeFaceBeyondFiveRendersIntoNegativeZ)
{
    const TextureID id = device->CreateTextureID();
    RenderSurfaceHandle cube = device->CreateRenderColorSurface(id, 8, 8, 1, 0, 4, 0, 0);
    ASSERT_NE(cube, nullptr);
    // Faces are clamped to 0 to 5: 7 becomes 5, negative Z, and -3 becomes 0, positive X.
    for (int face : {7, -3})
    {
        device->SetRenderTargets(1, &cube, nullptr, 0, face);
        // Face 7 is cleared red and face -3 blue, so each probe below also shows that the other
        // clear went to a different face.
        device->Clear(kGfxClearColor, ColorRGBAf(face > 0 ? 1.0f : 0.0f, 0, face < 0 ? 1.0f : 0.0f, 1), 1.0f,
                      0);
    }
    uint8_t rgba[4];
    ReadTexture(GetGLTextureName(id), GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, 2, 2, rgba);
    EXPECT_EQ(rgba[0], 255);
    ReadTexture(GetGLTextureName(id), GL_TEXTURE_CUBE_MAP_POSITIVE_X, 2, 2, rgba);
    EXPECT_EQ(rgba[2], 255);
    RenderSurfaceHandle back = device->GetBackBufferColorSurface();
    device->SetRenderTargets(1, &back, device->GetBackBufferDepthSurface(), 0, -1);
    device->DestroyRenderSurface(cube);
}

TEST_F(GLES20RenderSurfaces, AnUnchangedSetupIssuesNoGLCallAndANullDepthIsThePlaceholder)
{
    RenderSurfaceHandle color =
        device->CreateRenderColorSurface(device->CreateTextureID(), 8, 8, 1, 0, 2, 0, 0);
    // Taken as a baseline because the counter may already include earlier changes in the frame.
    const int changes = device->GetFrameStats().renderTargetChanges;
    device->SetRenderTargets(1, &color, nullptr, 0, -1);
    EXPECT_EQ(device->GetFrameStats().renderTargetChanges, changes + 1);
    // A null depth handle is stored as the placeholder surface, so the active depth is not null
    // afterwards.
    EXPECT_EQ(device->GetActiveRenderDepthSurface(), device->GetRenderTargets().GetDepthPlaceholder());
    // Forces the pending bind first; the repeated call below is then compared with a setup that is
    // already in place.
    device->Clear(kGfxClearColor, ColorRGBAf(1, 1, 0, 1), 1.0f, 0);
    EXPECT_EQ(CallsDuring([&] { device->SetRenderTargets(1, &color, nullptr, 0, -1); }), 0);
    EXPECT_EQ(device->GetFrameStats().renderTargetChanges, changes + 1);
    // Binding is lazy: a change costs nothing until something draws, clears or reads.
    RenderSurfaceHandle back = device->GetBackBufferColorSurface();
    EXPECT_EQ(
        CallsDuring([&] { device->SetRenderTargets(1, &back, device->GetBackBufferDepthSurface(), 0, -1); }),
        0);
    // The new targets are recorded but not yet attached, which is why the switch above made no GL
    // call.
    EXPECT_FALSE(device->GetRenderTargets().IsBound());
    device->DestroyRenderSurface(color);
}

TEST_F(GLES20RenderSurfaces, UnsupportedFormatsGiveNoSurfaceAndSamplesStayAtLeastOne)
{
    // Covers a negative number, numbers within the range and one far past it. The streamed value
    // names the format that failed.
    for (int format : {-1, 10, 20, 21, 400})
        EXPECT_EQ(device->CreateRenderColorSurface(device->CreateTextureID(), 8, 8, 1, 0, 2, format, 0),
                  nullptr)
            << format;
    // A zero width is refused just like a bad format, with a null handle and no partial surface.
    EXPECT_EQ(device->CreateRenderColorSurface(device->CreateTextureID(), 0, 8, 1, 0, 2, 0, 0), nullptr);
    // The 7 is the depth format; the other tests pass 1 or 2 in that place and get a surface.
    EXPECT_EQ(device->CreateRenderDepthSurface(0, 8, 8, 1, 2, 7, 0), nullptr);

    // With a limit of 0, a request for 4 samples must end at 1 and not at 0.
    GetGraphicsCaps().maxSamples = 0;
    RenderSurfaceHandle color = device->CreateRenderColorSurface(0, 8, 8, 4, 0, 2, 0, 0);
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->samples, 1);
    // A colour surface with texture ID 0 gets a renderbuffer, as a depth surface does.
    EXPECT_NE(static_cast<RenderSurfaceGLES2*>(color)->renderbuffer, 0u);
    device->DestroyRenderSurface(color);

    // A colour surface of a depth format gets no storage.
    if (GetGraphicsCaps().supportsRenderTextureFormat[1])
    {
        // Creation still succeeds here, so callers get a valid record whose renderbuffer name is
        // 0.
        RenderSurfaceHandle depthColor = device->CreateRenderColorSurface(0, 8, 8, 1, 0, 2, 1, 0);
        ASSERT_NE(depthColor, nullptr);
        EXPECT_EQ(static_cast<RenderSurfaceGLES2*>(depthColor)->renderbuffer, 0u);
        device->DestroyRenderSurface(depthColor);
    }
}

TEST_F(GLES20RenderSurfaces, ReadbackTakesFiveFormatsDirectOrThroughTheImageServices)
{
    // The channels differ so that a wrong byte order shows: 0.2 * 255 = 51 for green and 0.4 * 255
    // = 102 for blue.
    device->Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.2f, 0.4f, 1.0f), 1.0f, 0);
    struct Case
    {
        uint32_t format;
        bool ok;
        // Whether the image services are expected to take part; compared only for formats 4 and 5.
        bool converted;
    };
    const Case cases[] = {{4, true, false}, {5, true, true},    {3, true, true},  {1, true, true},
                          {7, true, true},  {13, false, false}, {2, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        // Emptied for each case, so a request left by the previous format cannot pass for a
        // conversion of this one.
        images.requests.clear();
        const int bpp = TextureFormatBytesPerPixel(c.format);
        std::vector<uint8_t> pixels(size_t(8 * 8 * bpp), 0);
        ImageReference image(8, 8, 8 * bpp, c.format, pixels.data());
        ScopedLogCapture log;
        EXPECT_EQ(device->ReadbackImage(image, 4, 4, 8, 8, 0, 0), c.ok);
        if (!c.ok)
            continue;
        // Format 3 is direct only where the driver reads RGB bytes; 4 always is (RGBA bytes).
        if (c.format == 4 || c.format == 5)
        {
            EXPECT_EQ(!images.requests.empty(), c.converted);
        }
        if (c.format == 5)
        {
            // Format 5 stores alpha first, so the bytes run 255 (alpha), 255 (red), 51 (green).
            EXPECT_EQ(pixels[0], 255);
            EXPECT_EQ(pixels[1], 255);
            EXPECT_EQ(pixels[2], 51);
        }
        if (c.format == 4)
        {
            EXPECT_EQ(pixels[0], 255);
            EXPECT_EQ(pixels[1], 51);
            EXPECT_EQ(pixels[2], 102);
        }
    }
    // Outside the target, or into an image too small: false with an error, nothing read.
    std::vector<uint8_t> pixels(8 * 8 * 4, 0);
    ImageReference image(8, 8, 32, 4, pixels.data());
    ScopedLogCapture log;
    ResetRecordedGLCalls();
    // The target is 64 pixels wide and 60 + 8 = 68 runs past its edge.
    EXPECT_FALSE(device->ReadbackImage(image, 60, 0, 8, 8, 0, 0));
    // The last two arguments are the position in the image: 4 + 8 = 12 exceeds its width of 8.
    EXPECT_FALSE(device->ReadbackImage(image, 0, 0, 8, 8, 4, 0));
    EXPECT_FALSE(device->ReadbackImage(image, 0, 0, 16, 16, 0, 0));
    EXPECT_FALSE(device->ReadbackImage(image, -1, 0, 8, 8, 0, 0));
    // All four requests must be refused before GL is asked for pixels.
    EXPECT_EQ(CountRecordedGLCalls("glReadPixels"), 0);
    // Row bytes shorter than a row: refused.
    ImageReference narrowRows(8, 8, 16, 4, pixels.data());
    // Eight pixels of 4 bytes need 32 bytes a row, and this image offers 16.
    EXPECT_FALSE(device->ReadbackImage(narrowRows, 0, 0, 8, 8, 0, 0));
    // Padded rows are read through the temporary buffer, each row at its place.
    std::vector<uint8_t> padded(4 * 40, 0);
    // Each 40-byte row holds 32 bytes of pixels and 8 of padding. Byte 40 starts the second row
    // and must be red; byte 32 is the first padding byte and must stay 0.
    ImageReference paddedImage(8, 4, 40, 4, padded.data());
    EXPECT_TRUE(device->ReadbackImage(paddedImage, 0, 0, 8, 4, 0, 0));
    EXPECT_EQ(padded[40], 255);
    EXPECT_EQ(padded[32], 0);
    // A narrower rectangle into a wider image goes through the temporary buffer.
    std::vector<uint8_t> wide(16 * 4 * 4, 0);
    ImageReference wideImage(16, 4, 64, 4, wide.data());
    EXPECT_TRUE(device->ReadbackImage(wideImage, 0, 0, 4, 4, 8, 0));
    // The rectangle lands at column 8, so its first byte is 8 * 4 = 32; column 0 lies outside it
    // and keeps its zero.
    EXPECT_EQ(wide[8 * 4], 255);
    EXPECT_EQ(wide[0], 0);
}

TEST_F(GLES20RenderSurfaces, BackBufferReadbacksAreBottomUpRows)
{
    // Black below, red in the top half (a scissored clear), read from the shell's layer framebuffer.
    device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    GfxRect top;
    // The rectangle counts from the bottom, so y = 32 with height 32 covers rows 32 to 63, the
    // upper half.
    top.y = 32;
    top.width = 64;
    top.height = 32;
    device->SetScissorRect(top);
    EXPECT_TRUE(device->IsScissorEnabled());
    device->Clear(kGfxClearColor, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    device->DisableScissor();
    // Asks GL itself, to show that the disable reached the driver and not just the device's own
    // state.
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    // Filled with 7, a value neither clear produces, so a byte that was not written cannot pass
    // for black or red.
    std::vector<uint8_t> pixels(64 * 64 * 4, 7);
    ImageReference image(64, 64, 64 * 4, 4, pixels.data());
    EXPECT_TRUE(device->ReadbackImage(image, 0, 0, 64, 64, 0, 0));
    EXPECT_EQ(GLuint(Integer(GL_FRAMEBUFFER_BINDING)), EglTestContext::Get().GetLayerFramebuffer());
    EXPECT_EQ(pixels[0], 0); // row 0: the bottom
    EXPECT_EQ(pixels[31 * 64 * 4], 0);
    EXPECT_EQ(pixels[32 * 64 * 4], 255); // row 32: the first red row
    // Offset 252 is the red byte of pixel 63, the last in the top row; 255 is its alpha.
    EXPECT_EQ(pixels[63 * 64 * 4 + 252], 255);
    EXPECT_EQ(pixels[63 * 64 * 4 + 255], 255);
}

TEST_F(GLES20RenderSurfaces, DiscardRequestsUseTheSystemNamesOnFramebufferZero)
{
    GetGraphicsCaps().hasDiscardFramebuffer = true;
    // A reference to the table in use: the one the pointer names or, when that is null, the ES 2.0
    // table. Writing through it changes what the device calls.
    GLESEntryPoints& table = g_GLESEntryPoints != nullptr ? *g_GLESEntryPoints : g_GLESEntryPoints20;
    const PFNGLDISCARDFRAMEBUFFEREXTPROC saved = table.discardFramebuffer;
    table.discardFramebuffer = RecordDiscard;
    Discards().clear();

    // The end of a frame discards the bound back-buffer depth (the layer framebuffer: attachment names).
    device->BeginFrame();
    device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    device->EndFrame();
    // One call only, holding depth and stencil: the back-buffer colour must survive the end of the
    // frame.
    ASSERT_EQ(Discards().size(), 1u);
    EXPECT_EQ(Discards()[0], (std::vector<GLenum>{GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT}));

    // A discard request on the active colour is honoured when the target changes; on framebuffer 0 the
    // system names are used.
    // (Framebuffer 0 has no storage on the surfaceless context: it is bound, never cleared.)
    RegisterSurfaceFramebufferGLES2(backColor, backDepth, 0);
    SetBackbufferSurfacesGLES2(backColor, backDepth);
    // Both requests are dropped because the next bind would otherwise carry out a clear on a
    // framebuffer without storage.
    device->GetRenderTargets().GetBackBufferColor()->clearRequested = 0;
    device->GetRenderTargets().GetBackBufferDepth()->clearRequested = 0;
    // Completes the lazy bind without drawing, so framebuffer 0 is current when the discard is
    // requested.
    device->BeforeDrawCall(false);
    ASSERT_EQ(Integer(GL_FRAMEBUFFER_BINDING), 0);
    RenderSurfaceHandle active = device->GetActiveRenderColorSurface(0);
    device->DiscardContents(active);
    // The request only marks the surface; the GL call is made later, when the target changes.
    EXPECT_EQ(static_cast<RenderSurfaceGLES2*>(active)->discardRequested, 1);
    RenderSurfaceHandle color =
        device->CreateRenderColorSurface(device->CreateTextureID(), 8, 8, 1, 0, 2, 0, 0);
    Discards().clear();
    // The back-buffer depth stays in the setup and has no discard request, so only the colour name
    // is expected.
    device->SetRenderTargets(1, &color, device->GetBackBufferDepthSurface(), 0, -1);
    ASSERT_EQ(Discards().size(), 1u);
    EXPECT_EQ(Discards()[0], (std::vector<GLenum>{GL_COLOR_EXT}));
    // ... and a clear request rides on the next bind.
    EXPECT_EQ(static_cast<RenderSurfaceGLES2*>(active)->clearRequested, 1);

    // The table is global and outlives the test, so the real entry must return. The layer
    // framebuffer is registered again for the same reason.
    table.discardFramebuffer = saved;
    RegisterSurfaceFramebufferGLES2(backColor, backDepth, EglTestContext::Get().GetLayerFramebuffer());
    SetBackbufferSurfacesGLES2(backColor, backDepth);
    // Drops pending requests such as the one the discard left, so that no clear happens on the
    // next bind.
    device->GetRenderTargets().GetBackBufferColor()->clearRequested = 0;
    device->GetRenderTargets().GetBackBufferDepth()->clearRequested = 0;
    device->DestroyRenderSurface(color);
}

TEST_F(GLES20RenderSurfaces, TheShellPathsFillRecordsAndRegisterFramebuffers)
{
    // A null first argument makes a new record; passing an existing one, as further down, refills
    // it and returns the same pointer.
    RenderSurfaceGLES2* color = CreateColorSurfaceGLES2(nullptr, 0, 0, 64, 64, false, 0, true);
    RenderSurfaceGLES2* depth = CreateDepthSurfaceGLES2(nullptr, 0, 0, 64, 64, false, 2, true);
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->format, 4u);
    EXPECT_EQ(color->GetDimension(), 2u);
    EXPECT_EQ(color->samples, 1);
    EXPECT_NE(color->textureID, 0u);
    EXPECT_EQ(depth->format, 1u);
    EXPECT_EQ(depth->colorSurface, 0);
    // An existing record keeps its texture ID.
    const uint64_t id = color->textureID;
    EXPECT_EQ(CreateColorSurfaceGLES2(color, 0, 0, 32, 32, true, 1, true), color);
    EXPECT_EQ(color->textureID, id);
    // The refill changes format 4 to 0 and width 64 to 32, while the texture ID stays.
    EXPECT_EQ(color->format, 0u);
    EXPECT_EQ(color->width, 32u);

    // Set as the render target: the back-buffer setup takes the registered framebuffer.
    const GLuint layer = EglTestContext::Get().GetLayerFramebuffer();
    RegisterSurfaceFramebufferGLES2(color, depth, layer);
    SetSurfaceAsRenderTargetGLES2(color, depth);
    // The width of 32 shows that the device's back buffer now reflects the refilled record and not
    // the fixture's surface.
    EXPECT_EQ(device->GetRenderTargets().GetBackBufferColor()->width, 32u);
    device->Clear(kGfxClearColor, ColorRGBAf(1, 0, 1, 1), 1.0f, 0);
    EXPECT_EQ(GLuint(Integer(GL_FRAMEBUFFER_BINDING)), layer);
    uint8_t rgba[4];
    ReadBackBuffer(1, 1, rgba);
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[2], 255);
    DestroySurfaceRecordGLES2(color);
    DestroySurfaceRecordGLES2(depth);
    // Gives the device the fixture's own back-buffer pair again.
    SetBackbufferSurfacesGLES2(backColor, backDepth);

    // Without the ES 2.0 device there is nothing to make.
    SetGfxDevice(nullptr);
    EXPECT_EQ(CreateColorSurfaceGLES2(nullptr, 0, 0, 8, 8, true, 1, true), nullptr);
    // The current device is global state, so it is set again once the null case has been checked.
    SetGfxDevice(device);
}

// A plain GL function pointer carries no state of its own, so the count lives at file scope and
// the test zeroes it first.
int s_Resolves = 0;
void GL_APIENTRY RecordResolve()
{
    ++s_Resolves;
}

// A grab of the full target needs just the resolve, while a partial one needs a resolve and a
// copy. The fake entry point counts resolves, so the test checks the calls made and not the
// pixels.
TEST_F(GLES20RenderSurfaces, AWholeMultisampledGrabOnlyResolves)
{
    // Mesa has no Apple multisample extension: the resolve entry point is a recording fake and the draw/read
    // framebuffer targets it binds are refused by the driver.
    AllowGLDebugErrors();
    // The capabilities are forced on so that the device takes the multisample path and accepts 4
    // samples whatever the driver reports.
    GfxDeviceCaps& caps = GetGraphicsCaps();
    caps.hasAppleMSAA = caps.hasMultiSample = true;
    caps.maxSamples = 4;
    GLESEntryPoints& table = g_GLESEntryPoints != nullptr ? *g_GLESEntryPoints : g_GLESEntryPoints20;
    const auto savedResolve = table.resolveMultisampleFramebufferAPPLE;
    const auto savedStorage = table.renderbufferStorageMultisample;
    table.resolveMultisampleFramebufferAPPLE = RecordResolve;
    // With no multisample storage entry, the 4-sample surface must still be created and report its
    // sample count.
    table.renderbufferStorageMultisample = nullptr;
    s_Resolves = 0;

    RenderSurfaceHandle msaa = device->CreateRenderColorSurface(0, 16, 16, 4, 0, 2, 0, 0);
    ASSERT_NE(msaa, nullptr);
    EXPECT_EQ(msaa->samples, 4);
    RenderSurfaceHandle destination =
        device->CreateRenderColorSurface(device->CreateTextureID(), 16, 16, 1, 0, 2, 0, 0);
    device->SetRenderTargets(1, &msaa, nullptr, 0, -1);
    device->Clear(kGfxClearColor, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    // The counters are not reset between the two grabs, so the later expectations are running
    // totals.
    ResetRecordedGLCalls();
    device->GrabIntoRenderTexture(destination, nullptr, 0, 0, 16, 16);
    EXPECT_EQ(s_Resolves, 1);
    EXPECT_EQ(CountRecordedGLCalls("glCopyTexSubImage2D"), 0);
    // A part of the target: resolved into a temporary surface, then copied.
    device->GrabIntoRenderTexture(destination, nullptr, 2, 2, 8, 8);
    EXPECT_EQ(s_Resolves, 2);
    EXPECT_EQ(CountRecordedGLCalls("glCopyTexSubImage2D"), 1);
    // The single deletion is the temporary surface's texture, released within the grab that made
    // it.
    EXPECT_EQ(CountRecordedGLCalls("glDeleteTextures"), 1);
    device->ResolveColorSurface(msaa, destination);
    EXPECT_EQ(s_Resolves, 3);

    // The real entries return before the surfaces are destroyed, so cleanup runs with the driver's
    // own table.
    table.resolveMultisampleFramebufferAPPLE = savedResolve;
    table.renderbufferStorageMultisample = savedStorage;
    RenderSurfaceHandle back = device->GetBackBufferColorSurface();
    device->SetRenderTargets(1, &back, device->GetBackBufferDepthSurface(), 0, -1);
    device->DestroyRenderSurface(msaa);
    device->DestroyRenderSurface(destination);
    // Each call returns and clears one error, so the loop runs until none is left from the refused
    // binds; otherwise a later check could pick them up.
    while (glGetError() != GL_NO_ERROR)
    {
    }
}

TEST_F(GLES20RenderSurfaces, ResolveMisuseWarns)
{
    RenderSurfaceHandle color =
        device->CreateRenderColorSurface(device->CreateTextureID(), 8, 8, 1, 0, 2, 0, 0);
    RenderSurfaceHandle depth = device->CreateRenderDepthSurface(0, 8, 8, 1, 2, 1, 0);
    ScopedLogCapture log;
    // The source comes first, and a depth surface there is rejected with a warning.
    device->ResolveColorSurface(depth, color);
    EXPECT_NE(log.All().find("RenderTexture: Resolving non-color surfaces."), std::string::npos);
    // Emptied so the next search cannot match text from the first warning.
    log.Clear();
    // Neither handle is null here; using one single-sample texture as both source and destination
    // still leads to the NULL-buffers warning.
    device->ResolveColorSurface(color, color);
    EXPECT_NE(log.All().find("RenderTexture: Resolving NULL buffers."), std::string::npos);
    device->DestroyRenderSurface(color);
    device->DestroyRenderSurface(depth);
}
} // namespace
