// Frames and render passes as the Metal layer's frame log shows them: load and store actions, clears,
// resolves, mip maps, target switches, and drawing after a pass has ended.

#include "Runtime/GfxDevice/Tests/Metal/MetalDeviceTestSupport.h"

namespace
{
using MetalFramePass = MetalDeviceFixture;

// Reads one texel from mip level 0 as a 32-bit value, so it fits 4-byte pixel formats only; 4
// bytes per row is enough for a one-pixel region. On a little-endian CPU, BGRA bytes come out as
// 0xAARRGGBB: the bytes 00 00 FF FF read as 0xFFFF0000. The GPU must have finished writing the
// texture, which is why the tests call this after EndFrame has returned.
uint32_t Pixel(const MetalTexture& texture, uint64_t x, uint64_t y)
{
    uint32_t value = 0;
    texture.getBytes(&value, 4, MetalRegion::Make2D(x, y, 1, 1), 0);
    return value;
}

// A clear issued while the pass is still pending costs no draw: its values become the load actions
// of the pass it opens. Both ways a clear could show up as geometry, the draws in the log and the
// recorded quad clears, must stay empty.
TEST_F(MetalFramePass, AClearRightAfterATargetSwitchOpensThePassWithClearActionsAndDrawsNothing)
{
    StartFrame();
    // Depth 0.25 and stencil 3 are unlike the 1.0 and 0 used by the other clears, so a value that
    // got lost on its way to the attachment shows up.
    device->Clear(kGfxClearAll, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 0.25f, 3);
    EXPECT_EQ(MetalGetPassState(), kMetalPassOpen);
    // The command buffer stays in a named local so that it outlives the log reference taken from
    // it.
    const MetalCommandBuffer finished = EndFrame();
    const MetalFrameLog& log = finished.shimFrameLog();
    ASSERT_EQ(log.passes.size(), 1u);
    const MetalPassRecord& pass = log.passes[0];
    EXPECT_EQ(pass.colorAttachments[0].loadAction, MetalLoadAction::Clear);
    EXPECT_EQ(pass.colorAttachments[0].clearColor.red, 1.0);
    EXPECT_EQ(pass.depthAttachment.loadAction, MetalLoadAction::Clear);
    EXPECT_EQ(pass.depthAttachment.clearDepth, 0.25);
    EXPECT_EQ(pass.stencilAttachment.loadAction, MetalLoadAction::Clear);
    EXPECT_EQ(pass.stencilAttachment.clearStencil, 3u);
    EXPECT_TRUE(pass.draws.empty());
    EXPECT_TRUE(rendering.quadClears.empty());
    EXPECT_TRUE(log.errors.empty());
    // BGRA bytes of opaque red.
    EXPECT_EQ(Pixel(color->texture, 3, 2), 0xFFFF0000u);
}

// Load actions take effect only when an encoder starts. The first clear has already opened the
// pass, so the second has to be drawn into it; restarting the pass would show as a second entry in
// the log.
TEST_F(MetalFramePass, ASecondClearInTheSamePassIsDrawnAsAQuad)
{
    StartFrame();
    device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
    const MetalCommandBuffer finished = EndFrame();
    const MetalFrameLog& log = finished.shimFrameLog();
    EXPECT_EQ(log.passes.size(), 1u);
    ASSERT_EQ(rendering.quadClears.size(), 1u);
    EXPECT_EQ(rendering.quadClears[0].flags, uint32_t(kGfxClearColor | kGfxClearDepth));
    EXPECT_EQ(rendering.quadClears[0].color, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
}

TEST_F(MetalFramePass, TheFrameStartDiscardsTheBackBufferAndADiscardedSurfaceOpensWithDontCareOnce)
{
    RenderSurfaceHandle target = MakeColorSurface(8, 8);
    StartFrame();
    // Opens the pending pass without issuing a draw, so the back buffer's load action is recorded
    // as pass 0.
    device->BeforeDrawCall(false);
    device->SetRenderTargets(1, &target, nullptr, 0, 0);
    // The discard comes after the target is bound but before its pass opens, because the mark is
    // read when the load action is chosen.
    device->DiscardContents(target);
    device->BeforeDrawCall(false);
    RenderSurfaceHandle back = color;
    // Switching to the back buffer and straight back ends the target's first pass. Nothing is
    // drawn or cleared in between, so the back buffer opens no pass here and the log holds three
    // passes, not four.
    device->SetRenderTargets(1, &back, nullptr, 0, 0);
    device->SetRenderTargets(1, &target, nullptr, 0, 0);
    device->BeforeDrawCall(false);
    const MetalCommandBuffer finished = EndFrame();
    const MetalFrameLog& log = finished.shimFrameLog();
    ASSERT_EQ(log.passes.size(), 3u);
    EXPECT_EQ(log.passes[0].colorAttachments[0].loadAction, MetalLoadAction::DontCare); // back buffer, frame start
    EXPECT_EQ(log.passes[1].colorAttachments[0].loadAction, MetalLoadAction::DontCare); // discarded
    EXPECT_EQ(log.passes[2].colorAttachments[0].loadAction, MetalLoadAction::Load);     // the mark was used up
    // Discarding affects only how the pass loads. What the pass writes is still stored, and that
    // is what pass 2 loads.
    EXPECT_EQ(log.passes[1].colorAttachments[0].storeAction, MetalStoreAction::Store);
    device->DestroyRenderSurface(target);
}

TEST_F(MetalFramePass, AMultisampledColourSurfaceAlwaysResolvesAndItsDepthIsNeverStored)
{
    RenderSurfaceHandle target = MakeColorSurface(8, 8, 4);
    RenderSurfaceHandle targetDepth = MakeDepthSurface(8, 8, 4);
    auto* surface = static_cast<RenderSurfaceMetal*>(target);
    // A multisampled surface carries two textures: texture holds the 4-sample data and
    // secondTexture the single-sample result of the resolve.
    ASSERT_TRUE(surface->secondTexture);
    EXPECT_EQ(surface->texture.sampleCount(), 4u);
    EXPECT_EQ(surface->secondTexture.sampleCount(), 1u);
    StartFrame();
    device->SetRenderTargets(1, &target, targetDepth, 0, 0);
    surface->storeRequest = 1; // contents not needed: the resolve happens anyway
    device->Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
    const MetalCommandBuffer finished = EndFrame();
    const MetalFrameLog& log = finished.shimFrameLog();
    ASSERT_EQ(log.passes.size(), 1u);
    const MetalPassRecord& pass = log.passes[0];
    EXPECT_EQ(pass.colorAttachments[0].storeAction, MetalStoreAction::MultisampleResolve);
    EXPECT_EQ(pass.colorAttachments[0].resolveTexture, surface->secondTexture);
    EXPECT_EQ(pass.depthAttachment.storeAction, MetalStoreAction::DontCare);
    EXPECT_EQ(pass.stencilAttachment.storeAction, MetalStoreAction::DontCare);
    // The streamed message is evaluated only when the expectation fails, so errors[0] is never
    // read from an empty list.
    EXPECT_TRUE(log.errors.empty()) << log.errors[0];
    EXPECT_EQ(Pixel(surface->secondTexture, 1, 1), 0xFF0000FFu);
    // The resolve hands the resolved texture over without GPU work.
    RenderSurfaceHandle copy = MakeColorSurface(8, 8);
    device->ResolveColorSurface(target, copy);
    // The copy now refers to the very texture the pass resolved into, and the lookup by its
    // texture ID must follow, or sampling through the ID would still reach the old texture.
    EXPECT_EQ(static_cast<RenderSurfaceMetal*>(copy)->texture, surface->secondTexture);
    EXPECT_EQ(GetMetalTextureForID(TextureID(copy->textureID)), surface->secondTexture);
    device->DestroyRenderSurface(copy);
    device->DestroyRenderSurface(target);
    device->DestroyRenderSurface(targetDepth);
}

TEST_F(MetalFramePass, MipMapsAreMadeAtTheEndOfThePassOnlyWithBothFlags)
{
    struct Case
    {
        uint32_t flags;
        size_t blits;
    };
    // Both cases allocate the whole chain, five levels for 16x16 (16, 8, 4, 2, 1). Only the flag
    // for automatic generation decides whether a blit fills them.
    for (const Case c : {Case{kSurfaceCreateMipmap | kSurfaceCreateAutoGenMips, 1}, Case{kSurfaceCreateMipmap, 0}})
    {
        RenderSurfaceHandle target = MakeColorSurface(16, 16, 1, c.flags);
        EXPECT_EQ(static_cast<RenderSurfaceMetal*>(target)->texture.mipmapLevelCount(), 5u);
        StartFrame();
        device->SetRenderTargets(1, &target, nullptr, 0, 0);
        device->Clear(kGfxClearColor, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0);
        RenderSurfaceHandle back = color;
        // Leaving the target ends its pass while the frame goes on, and the mip maps are generated
        // at that point.
        device->SetRenderTargets(1, &back, depth, 0, 0);
        const MetalCommandBuffer finished = EndFrame();
    const MetalFrameLog& log = finished.shimFrameLog();
        ASSERT_EQ(log.blits.size(), c.blits) << c.flags;
        if (c.blits == 1)
        {
            EXPECT_EQ(log.blits[0].kind, MetalBlitRecord::Kind::GenerateMipmaps);
            EXPECT_EQ(log.blits[0].source, static_cast<RenderSurfaceMetal*>(target)->texture);
        }
        device->DestroyRenderSurface(target);
    }
}

TEST_F(MetalFramePass, AnUnchangedTargetSetKeepsThePassOpenWithoutCountingAChange)
{
    StartFrame();
    device->BeforeDrawCall(false);
    const MetalRenderCommandEncoder encoder = MetalGetRenderEncoder();
    const int changes = device->GetFrameStats().renderTargetChanges;
    // The blend state serves as a probe: it is still set after a redundant target call and reads
    // back as null once a real change has invalidated the device state.
    device->SetBlendState(device->CreateBlendState(BlendStateDesc::Default()), 0.5f);
    RenderSurfaceHandle back = MetalGetBackBufferColor();
    device->SetRenderTargets(1, &back, MetalGetBackBufferDepth(), 0, 0);
    EXPECT_EQ(MetalGetPassState(), kMetalPassOpen);
    EXPECT_EQ(MetalGetRenderEncoder(), encoder);
    EXPECT_EQ(device->GetFrameStats().renderTargetChanges, changes);
    EXPECT_NE(device->GetBlendState(), nullptr); // no InvalidateState
    // Another set is a change: counted, state forgotten, pass pending.
    RenderSurfaceHandle target = MakeColorSurface(4, 4);
    device->SetRenderTargets(1, &target, nullptr, 0, 0);
    EXPECT_EQ(device->GetFrameStats().renderTargetChanges, changes + 1);
    EXPECT_EQ(device->GetBlendState(), nullptr);
    // A target change only marks the pass as pending; the encoder is created by the next draw or
    // clear.
    EXPECT_EQ(MetalGetPassState(), kMetalPassPending);
    EXPECT_EQ(device->GetCurrentTargetWidth(), 4);
    EndFrame();
    device->DestroyRenderSurface(target);
}

TEST_F(MetalFramePass, FacesOutsideZeroToFiveAreClamped)
{
    RenderSurfaceHandle cube = device->CreateRenderColorSurface(device->CreateTextureID(), 8, 8, 1, 1, 4, 0, 0);
    ASSERT_EQ(static_cast<RenderSurfaceMetal*>(cube)->texture.textureType(), MetalTextureType::TypeCube);
    StartFrame();
    // Each pair is the requested face and the one expected after clamping: 7 becomes 5, -1 becomes
    // 0 and 3 stays. Neighbouring results differ, so every iteration is a real target change and
    // BeforeDrawCall opens a pass of its own for it.
    for (const auto& [face, expected] : {std::pair{7, 5}, std::pair{-1, 0}, std::pair{3, 3}})
    {
        device->SetRenderTargets(1, &cube, nullptr, 0, face);
        EXPECT_EQ(MetalGetActiveTargets().face, expected) << face;
        device->BeforeDrawCall(false);
    }
    const MetalCommandBuffer finished = EndFrame();
    const MetalFrameLog& log = finished.shimFrameLog();
    ASSERT_EQ(log.passes.size(), 3u);
    EXPECT_EQ(log.passes[0].colorAttachments[0].slice, 5u);
    EXPECT_EQ(log.passes[1].colorAttachments[0].slice, 0u);
    EXPECT_EQ(log.passes[2].colorAttachments[0].slice, 3u);
    EXPECT_TRUE(log.errors.empty());
    device->DestroyRenderSurface(cube);
}

TEST_F(MetalFramePass, ATargetOfAnotherSizeIsLeftOutOfThePassWithAnError)
{
    RenderSurfaceHandle target = MakeColorSurface(8, 8);
    RenderSurfaceHandle small = MakeDepthSurface(4, 4);
    StartFrame();
    device->SetRenderTargets(1, &target, small, 0, 0);
    // Capturing starts after SetRenderTargets, which ties the message to the opening of the pass:
    // sizes are compared there, against the first target.
    ScopedLogCapture capture;
    device->BeforeDrawCall(false);
    EXPECT_TRUE(AnyLineContains(capture, "the depth render target is 4x4, the first one 8x8"));
    const MetalCommandBuffer finished = EndFrame();
    const MetalFrameLog& log = finished.shimFrameLog();
    ASSERT_EQ(log.passes.size(), 1u);
    EXPECT_TRUE(log.passes[0].colorAttachments[0].used);
    EXPECT_FALSE(log.passes[0].depthAttachment.used);
    // The mismatched depth surface is dropped before the pass is described to Metal, so the layer
    // itself has nothing to report.
    EXPECT_TRUE(log.errors.empty());
    device->DestroyRenderSurface(target);
    device->DestroyRenderSurface(small);
}

// After the pass ended (colour 0 and depth forgotten), a draw or a clear has no target: the back buffer
// takes it, with an error, instead of a pass without attachments.
TEST_F(MetalFramePass, DrawingOrClearingAfterThePassEndedReactivatesTheBackBuffer)
{
    StartFrame();
    device->Clear(kGfxClearColor, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0);
    MetalEndRenderPass();
    EXPECT_EQ(MetalGetPassState(), kMetalPassEnded);
    {
        // The inner scope limits the capture to this one call, so the count taken for the clear
        // below starts from zero.
        ScopedLogCapture capture;
        device->BeforeDrawCall(false);
        EXPECT_TRUE(AnyLineContains(capture, "Metal: drawing after the render pass ended"));
    }
    EXPECT_EQ(MetalGetPassState(), kMetalPassOpen);
    // Ends the reopened pass as well, so that the clear meets the same ended state as the draw
    // did.
    MetalEndRenderPass();
    {
        ScopedLogCapture capture;
        device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        EXPECT_EQ(capture.Count(), 1u);
    }
    const MetalCommandBuffer finished = EndFrame();
    const MetalFrameLog& log = finished.shimFrameLog();
    ASSERT_EQ(log.passes.size(), 3u);
    for (const MetalPassRecord& pass : log.passes)
        EXPECT_EQ(pass.colorAttachments[0].texture, color->texture);
    // The recovering clear still goes in as a load action, because it is what opens the third
    // pass. Its black replaces the earlier white, hence the final pixel 0xFF000000.
    EXPECT_EQ(log.passes[2].colorAttachments[0].loadAction, MetalLoadAction::Clear);
    EXPECT_TRUE(log.errors.empty());
    EXPECT_TRUE(rendering.quadClears.empty());
    EXPECT_EQ(Pixel(color->texture, 0, 0), 0xFF000000u);
}

TEST_F(MetalFramePass, ViewportAndScissorAreKeptAndAppliedToEveryNewEncoder)
{
    StartFrame();
    // Both rectangles are set before an encoder exists, so they have to be remembered and applied
    // when BeforeDrawCall creates one.
    device->SetViewport(GfxRect{1, 2, 3, 4});
    device->SetScissorRect(GfxRect{0, 1, 5, 6});
    device->BeforeDrawCall(false);
    MetalRenderCommandEncoder encoder = MetalGetRenderEncoder();
    // The log keeps encoder state per draw, so without a draw there would be no viewport or
    // scissor to inspect.
    encoder.drawPrimitives(MetalPrimitiveType::Triangle, 0, 3);
    const MetalCommandBuffer finished = EndFrame();
    const MetalFrameLog& log = finished.shimFrameLog();
    ASSERT_EQ(log.passes.size(), 1u);
    ASSERT_EQ(log.passes[0].draws.size(), 1u);
    const MetalDrawState& state = log.passes[0].draws[0].state;
    EXPECT_EQ(state.viewport.originX, 1.0);
    EXPECT_EQ(state.viewport.height, 4.0);
    EXPECT_EQ(state.viewport.zfar, 1.0);
    EXPECT_EQ(state.scissor.y, 1u);
    EXPECT_EQ(state.scissor.width, 5u);
    GfxRect viewport;
    device->GetViewport(viewport);
    EXPECT_EQ(viewport.width, 3);
    // Setting a scissor rectangle does not turn the scissor test on: the encoder receives the
    // rectangle while this flag stays false.
    EXPECT_FALSE(device->IsScissorEnabled());
}

TEST_F(MetalFramePass, BeginFrameAnnouncesEachNewFrameIndexOnceAndPresentSendsTheStatistics)
{
    StartFrame();
    // A repeated BeginFrame within the same frame index must not announce the frame again, so the
    // count stays at 1 until the next StartFrame.
    device->BeginFrame();
    EXPECT_EQ(shell.frameStarts, 1);
    EXPECT_TRUE(device->IsInsideFrame());
    EndFrame();
    EXPECT_FALSE(device->IsInsideFrame());
    EXPECT_EQ(shell.statsSent, 1);
    StartFrame();
    EXPECT_EQ(shell.frameStarts, 2);
    EndFrame();
    // EndFrame without an argument returns once the GPU is done, so the completed index has caught
    // up with the started one.
    EXPECT_EQ(MetalGetCompletedFrameIndex(), frame);
    EXPECT_EQ(MetalGetStartedFrameIndex(), frame);
}
} // namespace
