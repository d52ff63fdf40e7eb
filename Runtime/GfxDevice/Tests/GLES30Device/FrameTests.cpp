/*
 * Drives the device through frames, target switches and state changes and compares its own records
 * with what GL holds. The checks work on three levels: the device's getters, the recorded GL
 * calls, which also prove that nothing was sent, and raw GL queries or pixel reads. The test
 * context's layer framebuffer acts as the back buffer. Raw GL calls bypass the device's cached
 * state, which is why some tests call InvalidateState or bind the layer framebuffer again after
 * making them. The last test replaces the fixture's device and has to build it again before it
 * ends.
 */
#include "Runtime/GfxDevice/Tests/GLES30Device/DeviceTestSupportGLES30.h"

#include <limits>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Utilities/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
using GLES30Frames = GLES30DeviceTest;

TEST_F(GLES30Frames, TheFrameClearReachesEveryBufferAfterInvalidateState)
{
    // The back buffer full of red, depth 0 and stencil 5 under masks that would keep all three.
    glBindFramebuffer(GL_FRAMEBUFFER, EglTestContext::Get().GetLayerFramebuffer());
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClearDepthf(0.0f);
    glClearStencil(5);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // GL clears obey the write masks, so with these two states a plain glClear would leave colour
    // and stencil as they are. BeginFrame has to lift the masks before it clears.
    BlendStateDesc noColor = BlendStateDesc::Default();
    noColor.renderTargetWriteMask = 0;
    device->SetBlendState(device->CreateBlendState(noColor), 0.0f);
    StencilStateDesc stencilDesc = StencilStateDesc::Default();
    stencilDesc.writeMask = 0;
    device->SetStencilState(device->CreateStencilState(stencilDesc), 0);
    device->InvalidateState();
    // Confirms that the hard case is really set up: after the reset GL's depth mask is off, so
    // depth would survive a plain clear as well.
    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_EQ(depthMask, GL_FALSE);
    device->SetViewport(GfxRect{0, 0, EglTestContext::kWidth, EglTestContext::kHeight});
    // The scissor covers 8 by 8 pixels at the corner, while the pixel read below is at 40, 40.
    // That pixel loses its red only if the frame clear isn't cut to the scissor.
    device->SetScissorRect(GfxRect{0, 0, 8, 8});

    device->BeginFrame();
    EXPECT_TRUE(device->IsInsideFrame());
    uint8_t rgba[4];
    ReadBackBuffer(40, 40, rgba);
    EXPECT_EQ(rgba[0], 0);
    EXPECT_EQ(rgba[3], 255);
    // Clearing past the scissor must not leave it switched off: the device's record and GL both
    // have to say that it is on, and the viewport set before the frame must still hold.
    EXPECT_TRUE(device->IsScissorEnabled());
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], EglTestContext::kWidth);

    // Depth is 1 and stencil 0 again: a quad at depth 0.5 passes LESS and stencil EQUAL 0.
    device->DisableScissor();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 0, 0xFF);
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    // The old depth of 0 would fail LESS against 0.5 and the old stencil of 5 would fail EQUAL 0,
    // so green shows up only if both buffers were cleared.
    DrawQuad(0.5f, green);
    ReadBackBuffer(40, 40, rgba);
    EXPECT_EQ(rgba[1], 255) << "depth or stencil kept its old value";
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    // The depth and stencil tests were switched by raw calls, so the device's record is dropped
    // before EndFrame runs.
    device->InvalidateState();
    device->EndFrame();
    EXPECT_FALSE(device->IsInsideFrame());
}

TEST_F(GLES30Frames, ARenderTextureClearsAndReadsBackThroughRawGL)
{
    const TextureID id = device->CreateTextureID();
    RenderSurfaceHandle color = device->CreateRenderColorSurface(id, 16, 16, 1, 0, 2, 0, 0);
    RenderSurfaceHandle depth = device->CreateRenderDepthSurface(0, 16, 16, 1, 2, 2, 0);
    RenderSurfaceHandle colors[1] = {color};
    // The counter may already hold earlier switches, so the test compares with a value taken just
    // before its own.
    const int changes = device->GetFrameStats().renderTargetChanges;
    device->SetRenderTargets(1, colors, depth, 0, -1);
    EXPECT_EQ(device->GetFrameStats().renderTargetChanges, changes + 1);
    device->Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    uint8_t rgba[4];
    // Reads through the texture's GL name, not the framebuffer, which proves that the surface
    // draws into the very texture the id stands for.
    ReadTexture(GetGLTextureName(id), GL_TEXTURE_2D, 8, 8, rgba);
    EXPECT_EQ(rgba[0], 0);
    EXPECT_EQ(rgba[2], 255);
    // The same set again changes and counts nothing.
    const int calls = CallsDuring([&] { device->SetRenderTargets(1, colors, depth, 0, -1); });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(device->GetFrameStats().renderTargetChanges, changes + 1);
    device->DestroyRenderSurface(color);
    device->DestroyRenderSurface(depth);
    // Destroying the surface also lets go of the texture behind its id, whose name lookup then
    // gives 0.
    EXPECT_EQ(GetGLTextureName(id), 0u);
}

TEST_F(GLES30Frames, TheBackBufferPairWhileCurrentCountsNothing)
{
    RenderSurfaceHandle back[1] = {device->GetBackBufferColorSurface()};
    // The zero-call check below means something only if the back buffer is already current, so the
    // test stops here otherwise.
    ASSERT_EQ(device->GetCurrentFramebuffer(), device->GetBackbufferFramebuffer());
    const int changes = device->GetFrameStats().renderTargetChanges;
    const int calls =
        CallsDuring([&] { device->SetRenderTargets(1, back, device->GetBackBufferDepthSurface(), 0, -1); });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(device->GetFrameStats().renderTargetChanges, changes);
    // The placeholders carry the shell surfaces' size.
    EXPECT_EQ(int(device->GetBackBufferColorSurface()->width), EglTestContext::kWidth);
    EXPECT_EQ(int(device->GetBackBufferDepthSurface()->height), EglTestContext::kHeight);

    RenderSurfaceHandle color = device->CreateRenderColorSurface(0, 8, 8, 1, 0, 2, 0, 0);
    RenderSurfaceHandle colors[1] = {color};
    device->SetRenderTargets(1, colors, nullptr, 0, -1);
    // Recording starts again after the switch away, so the single bind counted below belongs to
    // the switch back.
    ResetRecordedGLCalls();
    device->SetRenderTargets(1, back, device->GetBackBufferDepthSurface(), 0, -1);
    EXPECT_EQ(CountRecordedGLCalls("glBindFramebuffer"), 1);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), EglTestContext::Get().GetLayerFramebuffer());
    // The switch to the render texture and the switch back count one each.
    EXPECT_EQ(device->GetFrameStats().renderTargetChanges, changes + 2);
    device->DestroyRenderSurface(color);
}

TEST_F(GLES30Frames, EndFrameDiscardsDepthOnlyWithoutAFramebufferRecord)
{
    // While the device has a current framebuffer record, EndFrame must not invalidate anything.
    // The same call is repeated below with the record taken away.
    ResetFramebufferCallsGLES30();
    device->EndFrame();
    EXPECT_TRUE(FramebufferCallValuesGLES30("glInvalidateFramebuffer").empty());
    // Without a record EndFrame goes by what GL has bound. That is still a framebuffer other than
    // 0, so depth is named by its attachment point.
    device->SetCurrentFramebuffer(nullptr);
    device->EndFrame();
    EXPECT_EQ(FramebufferCallValuesGLES30("glInvalidateFramebuffer"),
              std::vector<std::vector<int64_t>>{List({GL_DEPTH_ATTACHMENT})});
    // On framebuffer 0 the buffer is named, not an attachment point; the back buffer without a record is
    // framebuffer 0 with GL_BACK.
    ResetFramebufferCallsGLES30();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    device->EndFrame();
    EXPECT_EQ(FramebufferCallValuesGLES30("glInvalidateFramebuffer").back(), List({GL_DEPTH}));
    // Drops the registered back buffer, so the bind below has to take the path without a record.
    ResetBackbufferFramebufferGLES30();
    ResetRecordedGLCalls();
    BindBackbufferFramebufferGLES30();
    ASSERT_EQ(CountRecordedGLCalls("glBindFramebuffer"), 1);
    // The second argument of glBindFramebuffer is the framebuffer name; the first is the target.
    EXPECT_EQ(GetRecordedGLCalls().front().args[1], 0);
    EXPECT_EQ(FramebufferCallValuesGLES30("glDrawBuffers").back(), List({GL_BACK}));
    // Surfaceless: framebuffer 0 has no buffers, so GL may refuse them; no attachment enum reached it.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    // Registers the fixture's surfaces again and makes their record current, so the device ends
    // the test with a back buffer record.
    SetBackbufferSurfacesGLES30(backColor, backDepth);
    device->SetCurrentFramebuffer(device->GetBackbufferFramebuffer());
}

TEST_F(GLES30Frames, ClearDropsColourOnADepthOnlyTarget)
{
    // The flag 0x40 makes this a dummy surface: it fills the colour slot but gives GL nothing to
    // attach.
    RenderSurfaceHandle dummy = device->CreateRenderColorSurface(0, 8, 8, 1, 0, 2, 0, 0x40);
    RenderSurfaceHandle depth =
        device->CreateRenderDepthSurface(device->CreateTextureID(), 8, 8, 1, 2, 2, 0x08);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(ToSurfaceGLES30(depth)->GetKind(), RenderSurfaceGLES30::kTexture2D);
    // As a texture, depth format 2 is GL_DEPTH_COMPONENT24; a renderbuffer of the same format
    // would be GL_DEPTH24_STENCIL8.
    EXPECT_EQ(ToSurfaceGLES30(depth)->GetFormat(), GLenum(GL_DEPTH_COMPONENT24));
    GLint compare = 0;
    // Queries whatever 2D texture is bound on the active unit, so it relies on the creation above
    // leaving the depth texture bound there.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, &compare);
    EXPECT_EQ(compare, GL_COMPARE_REF_TO_TEXTURE);
    RenderSurfaceHandle colors[1] = {dummy};
    device->SetRenderTargets(1, colors, depth, 0, -1);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    // No colour attachment: the write mask goes to 0 and a clear keeps only depth and stencil.
    device->SetBlendState(device->CreateBlendState(BlendStateDesc::Default()), 0.0f);
    // The same default write mask gives 15 on a target with colour, as StateRulesOfThisDevice
    // checks, so the 0 here comes from the target and not from the blend state.
    EXPECT_EQ(device->GetState().colorWriteMask, 0);
    ResetRecordedGLCalls();
    device->Clear(kGfxClearAll, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0);
    ASSERT_EQ(CountRecordedGLCalls("glClear"), 1);
    for (const RecordedGLCall& call : GetRecordedGLCalls())
    {
        if (call.name == "glClear")
        {
            // The stencil bit stays although this depth texture has no stencil, since GL ignores a
            // clear bit whose buffer doesn't exist.
            EXPECT_EQ(call.args[0], GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        }
    }
    EXPECT_EQ(CountRecordedGLCalls("glClearColor"), 0);
    device->DestroyRenderSurface(dummy);
    device->DestroyRenderSurface(depth);
}

TEST_F(GLES30Frames, StateRulesOfThisDevice)
{
    // A stencil face with function 0 (disabled) passes every fragment.
    StencilStateDesc desc = StencilStateDesc::Default();
    desc.stencilEnable = true;
    desc.stencilFuncFront = kFuncDisabled;
    desc.stencilFuncBack = kFuncDisabled;
    ResetRecordedGLCalls();
    device->SetStencilState(device->CreateStencilState(desc), 0);
    for (const RecordedGLCall& call : GetRecordedGLCalls())
    {
        if (call.name == "glStencilFuncSeparate" || call.name == "glStencilFunc")
        {
            // glStencilFuncSeparate takes the face first, so its function is argument 1; in
            // glStencilFunc it is argument 0.
            EXPECT_EQ(call.name == "glStencilFunc" ? call.args[0] : call.args[1], GL_ALWAYS);
        }
    }
    // The loop above would also pass with no stencil call recorded, so at least one is required.
    EXPECT_GE(CountRecordedGLCalls("glStencilFuncSeparate") + CountRecordedGLCalls("glStencilFunc"), 1);

    // Depth writes without a compare keep the test on with GL_ALWAYS.
    DepthStateDesc depth = DepthStateDesc::Default();
    // GL writes no depth while the depth test is disabled, so turning the test off for lack of a
    // compare would lose the writes.
    depth.depthWrite = true;
    depth.depthFunc = kFuncDisabled;
    device->SetDepthState(device->CreateDepthState(depth));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLint function = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &function);
    EXPECT_EQ(function, GL_ALWAYS);

    // The current blend state with the same reference: no GL call; a colour-writing state on a target with
    // colour writes its mask.
    BlendStateDesc blendDesc = BlendStateDesc::Default();
    blendDesc.srcBlend = kBlendSrcAlpha;
    blendDesc.dstBlend = kBlendOneMinusSrcAlpha;
    const DeviceBlendState* blend = device->CreateBlendState(blendDesc);
    device->SetBlendState(blend, 0.5f);
    EXPECT_EQ(device->GetState().colorWriteMask, 15);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(CallsDuring([&] { device->SetBlendState(blend, 0.5f); }), 0);

    // A projection change refreshes the view-projection product.
    Matrix4x4f view, projection, expected;
    view.SetIdentity();
    view.Get(0, 3) = 5.0f;
    projection.SetIdentity();
    projection.Get(1, 1) = 3.0f;
    device->SetViewMatrix(view);
    // The projection is set last, so a product holding both the 5 of the view and the 3 of the
    // projection is there only if this call rebuilds it from the view matrix set before.
    device->SetProjectionMatrix(projection);
    int vp = 0;
    ASSERT_TRUE(FindBuiltinMatrix("kavra_MatrixVP", vp));
    MultiplyMatrices4x4(projection, view, expected);
    EXPECT_TRUE(MatricesAlmostEqual(device->GetBuiltinParamValues().GetMatrix(vp), expected));

    // Viewport and scissor reach GL at once.
    ResetRecordedGLCalls();
    device->SetViewport(GfxRect{1, 2, 30, 40});
    device->SetScissorRect(GfxRect{3, 4, 5, 6});
    EXPECT_EQ(CountRecordedGLCalls("glViewport"), 1);
    EXPECT_EQ(CountRecordedGLCalls("glScissor"), 1);
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    // GL returns the box as x, y, width, height, so element 2 is the width, 5.
    EXPECT_EQ(box[2], 5);
    device->DisableScissor();
}

TEST_F(GLES30Frames, TextureBindingSkipsMissingNamesAndKeepsTheBias)
{
    // Nothing has been uploaded under this id, so it has no GL name to bind, and unit 2 must not
    // count as used.
    const TextureID missing = device->CreateTextureID();
    EXPECT_EQ(CallsDuring([&] { device->SetTexture(kShaderFragment, 2, 0, missing, 2, 1.5f); }), 0);
    EXPECT_EQ(device->GetState().unitsInUse, 0);

    const TextureID id = device->CreateTextureID();
    uint8_t pixel[4] = {1, 2, 3, 4};
    device->UploadTexture2D(id, 2, pixel, 4, 1, 1, 4, 1, 0, 0, 0, 0);
    // Clears the record of bound units, so a binding left by the upload can't make the next
    // SetTexture skip its work.
    device->InvalidateState();
    device->SetTexture(kShaderFragment, 2, 0, id, 2, 1.5f);
    // This is the highest used unit plus one: unit 2 alone gives 3.
    EXPECT_EQ(device->GetState().unitsInUse, 3);
    EXPECT_EQ(device->GetTextureUnitBias(2), 1.5f);
    // The same name on a counted unit: nothing, not even the bias.
    EXPECT_EQ(CallsDuring([&] { device->SetTexture(kShaderFragment, 2, 0, id, 2, 0.25f); }), 0);
    EXPECT_EQ(device->GetTextureUnitBias(2), 1.5f);
    // +infinity means "no bias": the stored one stays.
    device->SetTexture(kShaderFragment, 3, 0, id, 2, std::numeric_limits<float>::infinity());
    EXPECT_EQ(device->GetTextureUnitBias(3), 0.0f);
    // Dimension 1 binds nothing.
    EXPECT_EQ(CallsDuring([&] { device->SetTexture(kShaderFragment, 5, 0, id, 1, 0.0f); }), 0);

    // Parameters keep the binding (unit 0 stays bound to the texture).
    device->SetTextureParams(id, 2, 2, 1, 4, false, 0);
    GLint bound = 0;
    // The binding query answers for the active unit, so unit 0 has to be selected first.
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), GetGLTextureName(id));
    GLint minFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(minFilter, GL_LINEAR);
    device->DeleteTexture(id);
    // GL may hand a deleted name out again. If the unit kept the old name, binding a new texture
    // with that name would be skipped as already done; -1 marks the unit as holding none.
    EXPECT_EQ(device->GetState().units[2].boundName, -1);
    EXPECT_EQ(GetGLTextureName(id), 0u);
}

TEST_F(GLES30Frames, InitializeWithAPI3MakesThisDeviceAndItsDestructorCallsTheShell)
{
    // The fixture's device first goes; start-up then makes its own.
    DestroyDevice();
    ShellGLES30 startShell;
    startShell.api = 3;
    // The shell has to be in place before start-up, which takes the API version from it.
    SetGfxShellServices(&startShell);
    {
        ScopedLogCapture log;
        ASSERT_TRUE(InitializeGfxDevice());
        EXPECT_NE(log.All().find("Creating OpenGL ES 3.0 graphics device\n"), std::string::npos) << log.All();
    }
    GfxDevice& made = GetRealGfxDevice();
    EXPECT_EQ(made.GetRenderer(), kGfxRendererOpenGLES30);
    EXPECT_NE(dynamic_cast<GfxDeviceGLES30*>(&made), nullptr);
    EXPECT_TRUE(made.IsThreadable());
    EXPECT_EQ(GetLastGfxDeviceRendererKind(), kGfxRendererOpenGLES30);
    EXPECT_TRUE(made.GetBackBufferColorSurface()->backBuffer);
    // The placeholder exists right after start-up but has no size yet, whereas the fixture's
    // device reports the context's width.
    EXPECT_EQ(made.GetBackBufferColorSurface()->width, 0u);
    ASSERT_EQ(&GetGfxDevice(), &made);
    // Clears the global pointer first, so that GetGfxDevice can't hand out a destroyed device.
    SetGfxDevice(nullptr);
    delete &made;
    EXPECT_EQ(startShell.destroyedHooks, 1);
    // startShell is a local, so the fixture's shell must replace it before the test returns and
    // before a new device is made.
    SetGfxShellServices(&shell3);
    MakeDevice();
    glBindFramebuffer(GL_FRAMEBUFFER, EglTestContext::Get().GetLayerFramebuffer());
}
} // namespace
