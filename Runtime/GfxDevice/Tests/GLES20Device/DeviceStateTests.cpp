/*
 * Drives the ES 2.0 device through state objects, clears, matrices, lights, frames and context
 * loss, and checks the results against GL queries, the device's cached state, pixels read back and
 * the recorded GL calls. Small helpers build descriptions, the device turns them into state
 * objects, and the setters apply those; setting the same state again is expected to cost no GL
 * call. Clears change GL state themselves and make the device forget part of its cache, so their
 * place in a test matters. Capabilities are global and are changed before the device call that
 * depends on them.
 */
#include "Runtime/GfxDevice/Tests/GLES20Device/DeviceTestSupport.h"

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceCapsGLES.h"

namespace
{
using GLES20DeviceState = GLES20DeviceTest;

// The operation applies to colour and alpha alike, and the default mask of 15 writes all four
// channels. Everything not named here comes from the default description, so equal arguments give
// equal descriptions.
BlendStateDesc Blend(int src, int dst, int srcA, int dstA, int op = kBlendOpAdd, int mask = 15,
                     int alphaTest = 0)
{
    BlendStateDesc desc = BlendStateDesc::Default();
    desc.srcBlend = src;
    desc.dstBlend = dst;
    desc.srcBlendAlpha = srcA;
    desc.dstBlendAlpha = dstA;
    desc.blendOp = desc.blendOpAlpha = op;
    desc.renderTargetWriteMask = uint32_t(mask);
    desc.alphaTest = alphaTest;
    return desc;
}

// Value-initialised, so that fields not set here are zero and equal arguments give equal
// descriptions.
DepthStateDesc Depth(bool write, int func)
{
    DepthStateDesc desc{};
    desc.depthWrite = write;
    desc.depthFunc = func;
    return desc;
}

TEST_F(GLES20DeviceState, TheDeviceIsKind8WithOpenGLTextureOriginAndIsThreadable)
{
    EXPECT_EQ(device->GetRenderer(), 8);
    EXPECT_TRUE(device->UsesOpenGLTextureCoords());
    EXPECT_FALSE(device->UsesHalfTexelOffset());
    EXPECT_TRUE(device->IsThreadable());
    EXPECT_EQ(device->GetBackBufferColorSurface(), device->GetRenderTargets().GetBackBufferColor());

    ScopedLogCapture log;
    GfxDevice* second = CreateGfxDeviceGLES20();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(log.All().find("Creating OpenGLES2.0 graphics device\n") != std::string::npos, true);
    delete second;
    // Makes the fixture's device the current one again after the second device has come and gone.
    SetGfxDevice(device);
}

TEST_F(GLES20DeviceState, ClearsReadBackExactly)
{
    struct Case
    {
        ColorRGBAf color;
        uint8_t expected[4];
    };
    // The channel values are multiples of 0.2, which land on whole bytes (0.2 * 255 = 51, 0.8 *
    // 255 = 204). No rounding is involved, so the comparison can be exact.
    const Case cases[] = {
        {ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), {255, 0, 0, 255}},
        {ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f), {51, 102, 153, 204}},
        {ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        device->Clear(kGfxClearAll, c.color, 1.0f, 0);
        // Reads the pixels (0, 0) and (63, 63), so a clear confined to a small part of the buffer
        // would be noticed.
        for (int corner : {0, 63})
        {
            uint8_t rgba[4];
            ReadBackBuffer(corner, corner, rgba);
            EXPECT_EQ(rgba[0], c.expected[0]);
            EXPECT_EQ(rgba[1], c.expected[1]);
            EXPECT_EQ(rgba[2], c.expected[2]);
            EXPECT_EQ(rgba[3], c.expected[3]);
        }
    }
    // The clear went to the registered layer framebuffer, a non-zero name.
    EXPECT_EQ(GLuint(Integer(GL_FRAMEBUFFER_BINDING)), EglTestContext::Get().GetLayerFramebuffer());
}

TEST_F(GLES20DeviceState, TheSameBlendTwiceIssuesNoGLCall)
{
    const DeviceBlendState* alpha =
        device->CreateBlendState(Blend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha, 1, 0));
    // Equal descriptions share one object, so state objects can be compared by pointer.
    EXPECT_EQ(device->CreateBlendState(Blend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha, 1, 0)), alpha);
    EXPECT_GT(CallsDuring([&] { device->SetBlendState(alpha, 0.5f); }), 0);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(CallsDuring([&] { device->SetBlendState(alpha, 0.5f); }), 0);
    // A new reference runs the whole path again: the cached reference follows.
    EXPECT_EQ(CallsDuring([&] { device->SetBlendState(alpha, 0.25f); }), 0);
    // ES 2.0 has no fixed-function alpha test, so the reference lives only in the device's state:
    // it must change there even though no GL call is made.
    EXPECT_FLOAT_EQ(device->GetState().alphaRef, 0.25f);
    // After a colour clear the blend object is forgotten and its mask is applied again.
    device->SetBlendState(device->CreateBlendState(Blend(1, 0, 1, 0, kBlendOpAdd, 8)), 0.25f);
    // glClear obeys the colour mask, so the clear has to widen the mask from 8 to 15 first. The
    // cached blend pointer would then no longer match GL, which is why it must be null afterwards.
    device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    EXPECT_EQ(device->GetState().blend, nullptr);
    EXPECT_EQ(device->GetState().colorWriteMask, 15);
}

TEST_F(GLES20DeviceState, OneZeroOneZeroDisablesBlendingWhateverTheOperation)
{
    // Blending is switched on first, so that finding it off later shows a real change and not the
    // initial state.
    device->SetBlendState(device->CreateBlendState(Blend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha, 1, 0)),
                          0.0f);
    ASSERT_TRUE(glIsEnabled(GL_BLEND));
    // With the factors one and zero the result is the source under subtraction too: src * 1 - dst
    // * 0 = src. Blending can therefore be off whatever the operation.
    device->SetBlendState(device->CreateBlendState(Blend(1, 0, 1, 0, kBlendOpSub)), 0.0f);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(GLES20DeviceState, BlendEquationsAndMasksFollowTheRules)
{
    // Min/Max only with the extension (Mesa lists it); Subtract always.
    const bool minMax = GetGraphicsCaps().hasBlendMinMax;
    // The factors one and one keep blending enabled; one and zero would switch it off, and the
    // equation would then have no effect. Without the extension, Max falls back to GL_FUNC_ADD.
    device->SetBlendState(device->CreateBlendState(Blend(kBlendOne, kBlendOne, 1, 1, kBlendOpMax)), 0.0f);
    EXPECT_EQ(Integer(GL_BLEND_EQUATION_RGB), minMax ? GL_MAX_EXT : GL_FUNC_ADD);
    device->SetBlendState(device->CreateBlendState(Blend(kBlendOne, kBlendOne, 1, 1, kBlendOpSub)), 0.0f);
    EXPECT_EQ(Integer(GL_BLEND_EQUATION_RGB), GL_FUNC_SUBTRACT);

    // Write mask 8 + 2: red and blue only.
    device->SetBlendState(device->CreateBlendState(Blend(1, 0, 1, 0, kBlendOpAdd, 10)), 0.0f);
    // GL returns the mask in the order red, green, blue, alpha, while the description holds red in
    // its bit of value 8. A mask of 10 must therefore read true, false, true, false.
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0]);
    EXPECT_FALSE(mask[1]);
    EXPECT_TRUE(mask[2]);
    EXPECT_FALSE(mask[3]);
}

TEST_F(GLES20DeviceState, AGreaterAlphaTestWithATinyReferenceIsNoTest)
{
    // The device is remade so that it starts out with the overridden capability. State objects
    // have to be created after this point, since they belong to the device that made them.
    SetGfxDeviceCapsOverrideForTests([](GfxDeviceCaps& caps) { caps.skipTrivialAlphaTest = true; });
    RemakeDevice();
    const DeviceBlendState* greater =
        device->CreateBlendState(Blend(1, 0, 1, 0, kBlendOpAdd, 15, kFuncGreater));
    // The same object is set with two references, so the choice is made when the state is set and
    // not when it is created: 0.005 counts as no test, while 0.02 keeps Greater.
    device->SetBlendState(greater, 0.005f);
    EXPECT_EQ(device->GetState().alphaFunc, kFuncDisabled);
    device->SetBlendState(greater, 0.02f);
    EXPECT_EQ(device->GetState().alphaFunc, kFuncGreater);
}

TEST_F(GLES20DeviceState, AfterADepthClearLEqualEnablesTheTest)
{
    device->Clear(kGfxClearDepth, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    // The clear has left the test off, so the setter must really enable it and may not rely on
    // what was set before the clear.
    device->SetDepthState(device->CreateDepthState(Depth(true, kFuncLEqual)));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_LEQUAL);
    GLboolean write = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &write);
    EXPECT_TRUE(write);
    // The state is created anew inside the measured call, so this also shows that looking up an
    // existing description costs no GL call.
    EXPECT_EQ(CallsDuring([&] { device->SetDepthState(device->CreateDepthState(Depth(true, kFuncLEqual))); }),
              0);
}

TEST_F(GLES20DeviceState, DepthWritesWithoutATestKeepTheTestOnWithAlways)
{
    // GL stops depth writes together with the test: writing states compare with GL_ALWAYS instead.
    struct Case
    {
        bool write;
        int func;
        bool testOn;
        GLint glFunc;
    };
    // The order of the rows matters, as each state is applied on top of the one before. The last
    // row repeats the first after a state that compares with Greater and does not write, so both
    // the function and the write mask have to change back. The -1 is never compared, because that
    // row expects the test to be off.
    const Case cases[] = {
        {true, kFuncDisabled, true, GL_ALWAYS}, {false, kFuncDisabled, false, -1},
        {true, kFuncLess, true, GL_LESS},       {false, kFuncGreater, true, GL_GREATER},
        {true, kFuncDisabled, true, GL_ALWAYS},
    };
    for (const Case& c : cases)
    {
        device->SetDepthState(device->CreateDepthState(Depth(c.write, c.func)));
        EXPECT_EQ(bool(glIsEnabled(GL_DEPTH_TEST)), c.testOn) << c.write << " " << c.func;
        if (c.testOn)
        {
            EXPECT_EQ(Integer(GL_DEPTH_FUNC), c.glFunc);
        }
        GLboolean write = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &write);
        EXPECT_EQ(bool(write), c.write);
    }
    // The depth clear leaves the test off with writing on: the same write-only object is applied again.
    device->Clear(kGfxClearDepth, ColorRGBAf(0, 0, 0, 1), 0.5f, 0);
    // A cached depth object that survived the clear would make this call look redundant and leave
    // the test off.
    device->SetDepthState(device->CreateDepthState(Depth(true, kFuncDisabled)));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_ALWAYS);
}

TEST_F(GLES20DeviceState, StencilUsesSeparateFacesUnderTwoSidedStencil)
{
    StencilStateDesc desc = StencilStateDesc::Default();
    desc.stencilEnable = true;
    // The two masks share no bit, so a mix-up of the read and write masks would show in the
    // queries.
    desc.readMask = 0x0F;
    desc.writeMask = 0xF0;
    // Front and back differ in function and pass operation, so the queries can tell which face
    // received which values.
    desc.stencilFuncFront = kFuncEqual;
    desc.stencilPassOpFront = kStencilOpReplace;
    desc.stencilFuncBack = kFuncNotEqual;
    desc.stencilPassOpBack = kStencilOpInvert;
    for (bool twoSided : {true, false})
    {
        GetGraphicsCaps().hasTwoSidedStencil = twoSided;
        // Both passes use the same description and reference. Without forgetting the state, the
        // second pass could be skipped as redundant and would record no call at all.
        device->InvalidateState();
        device->SetStencilState(nullptr, 0);
        // Drops the calls made by the invalidation and the null state, so that the counts below
        // cover only the setter.
        ResetRecordedGLCalls();
        device->SetStencilState(device->CreateStencilState(desc), 3);
        EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
        EXPECT_EQ(Integer(GL_STENCIL_FUNC), GL_EQUAL);
        EXPECT_EQ(Integer(GL_STENCIL_PASS_DEPTH_PASS), GL_REPLACE);
        EXPECT_EQ(Integer(GL_STENCIL_REF), 3);
        EXPECT_EQ(Integer(GL_STENCIL_VALUE_MASK), 0x0F);
        EXPECT_EQ(Integer(GL_STENCIL_WRITEMASK), 0xF0);
        EXPECT_EQ(CountRecordedGLCalls("glStencilFuncSeparate"), twoSided ? 2 : 0);
        EXPECT_EQ(CountRecordedGLCalls("glStencilFunc"), twoSided ? 0 : 1);
        // Plain glStencilFunc gives both faces the same values, so without two-sided stencil the
        // back description does not reach GL and there is nothing to compare it with.
        if (twoSided)
        {
            EXPECT_EQ(Integer(GL_STENCIL_BACK_FUNC), GL_NOTEQUAL);
            EXPECT_EQ(Integer(GL_STENCIL_BACK_PASS_DEPTH_PASS), GL_INVERT);
        }
        EXPECT_EQ(CallsDuring([&] { device->SetStencilState(device->CreateStencilState(desc), 3); }), 0);
        ResetRecordedGLCalls();
    }
}

TEST_F(GLES20DeviceState, RasterStateOffsetsOnlyWithABiasAndCullsAsAsked)
{
    RasterStateDesc desc = RasterStateDesc::Default();
    desc.cullMode = kCullFront;
    // A bias other than zero is what turns the polygon offset on; the second half sets it back to
    // 0 and expects the offset off again.
    desc.depthBias = 2.0f;
    device->SetRasterState(device->CreateRasterState(desc));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(Integer(GL_CULL_FACE_MODE), GL_FRONT);
    EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    desc.cullMode = kCullOff;
    desc.depthBias = 0.0f;
    device->SetRasterState(device->CreateRasterState(desc));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    EXPECT_EQ(CallsDuring([&] { device->SetRasterState(device->CreateRasterState(desc)); }), 0);
}

TEST_F(GLES20DeviceState, RedundantSettersIssueNoGLCall)
{
    const DeviceBlendState* blend =
        device->CreateBlendState(Blend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha, 1, 0));
    const DeviceDepthState* depth = device->CreateDepthState(Depth(true, kFuncLess));
    const DeviceStencilState* stencil = device->CreateStencilState(StencilStateDesc::Default());
    const DeviceRasterState* raster = device->CreateRasterState(RasterStateDesc::Default());
    GfxRect viewport;
    viewport.width = viewport.height = 32;
    RenderSurfaceHandle color = device->GetBackBufferColorSurface();
    RenderSurfaceHandle depthSurface = device->GetBackBufferDepthSurface();
    // Both measured runs go through this one closure, so they make exactly the same requests in
    // the same order.
    const auto setAll = [&]
    {
        device->SetBlendState(blend, 0.0f);
        device->SetDepthState(depth);
        device->SetStencilState(stencil, 1);
        device->SetRasterState(raster);
        device->SetViewport(viewport);
        device->SetRenderTargets(1, &color, depthSurface, 0, -1);
    };
    // The clear makes the device forget state, which gives the first run something to apply.
    // Checking for more than 0 calls first shows that the counter works, so the 0 of the second
    // run means something.
    device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    EXPECT_GT(CallsDuring(setAll), 0);
    EXPECT_EQ(CallsDuring(setAll), 0);
}

TEST_F(GLES20DeviceState, AColourClearOnADepthTargetStillClears)
{
    if (!GetGraphicsCaps().supportsRenderTextureFormat[1])
        GTEST_SKIP() << "no depth render textures";
    // A colour surface in a depth format: the target set is complete for the device but has no
    // colour buffer for GL to clear.
    RenderSurfaceHandle depthColor =
        device->CreateRenderColorSurface(device->CreateTextureID(), 16, 16, 1, 0, 2, 1, 0);
    ASSERT_NE(depthColor, nullptr);
    RenderSurfaceHandle depth =
        device->CreateRenderDepthSurface(device->CreateTextureID(), 16, 16, 1, 2, 1, 0);
    device->SetRenderTargets(1, &depthColor, depth, 0, -1);
    device->Clear(kGfxClearDepth, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    // Forgets the glClear of the depth clear above, so the single call expected below belongs to
    // the colour clear.
    ResetRecordedGLCalls();
    device->Clear(kGfxClearColor, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    ASSERT_EQ(CountRecordedGLCalls("glClear"), 1);
    for (const RecordedGLCall& call : GetRecordedGLCalls())
        if (call.name == "glClear")
        {
            // The argument is the mask of glClear. The colour bit is dropped because the target
            // has no colour buffer, yet the call is still issued, with a mask of 0.
            EXPECT_EQ(call.args[0], 0);
        }
    // The blend mask is 0 on a depth-only target.
    device->SetBlendState(device->CreateBlendState(Blend(1, 0, 1, 0)), 0.0f);
    EXPECT_EQ(device->GetState().colorWriteMask, 0);
    // Captures the log while the surfaces are destroyed, as they are still the current render
    // targets at that point.
    ScopedLogCapture log;
    device->DestroyRenderSurface(depthColor);
    device->DestroyRenderSurface(depth);
}

TEST_F(GLES20DeviceState, MatricesFollowViewAndProjection)
{
    // Each matrix changes different entries, so a wrong order of multiplication shows: projection
    // times view puts 2 * 5 = 10 into entry (0, 3), while view times projection would leave 5
    // there.
    Matrix4x4f view, projection, world;
    view.SetIdentity();
    view.Get(0, 3) = 5.0f;
    projection.SetIdentity();
    projection.Get(0, 0) = 2.0f;
    projection.Get(1, 1) = 3.0f;
    world.SetIdentity();
    world.Get(1, 3) = 7.0f;

    device->SetWorldMatrix(world);
    device->SetViewMatrix(view);
    // Setting the view resets the world matrix to identity. Callers must set the view first and
    // the world afterwards, which is why the world matrix is set again below.
    EXPECT_TRUE(device->GetWorldMatrix().IsIdentity());
    // A projection change refreshes the view-projection product too.
    device->SetProjectionMatrix(projection);
    int vp = 0;
    ASSERT_TRUE(FindBuiltinMatrix("kavra_MatrixVP", vp));
    Matrix4x4f expected;
    MultiplyMatrices4x4(projection, view, expected);
    EXPECT_TRUE(MatricesAlmostEqual(device->GetBuiltinParamValues().GetMatrix(vp), expected));
    int projectionIndex = 0;
    ASSERT_TRUE(FindBuiltinMatrix("glstate_matrix_projection", projectionIndex));
    EXPECT_TRUE(MatricesAlmostEqual(device->GetBuiltinParamValues().GetMatrix(projectionIndex), projection));

    device->SetWorldMatrix(world);
    Matrix4x4f worldView;
    device->GetWorldViewMatrix(worldView);
    MultiplyMatrices4x4(view, world, expected);
    EXPECT_TRUE(MatricesAlmostEqual(worldView, expected));
}

TEST_F(GLES20DeviceState, LightsMaterialAndFogRecords)
{
    GfxVertexLight light{};
    light.type = kGfxLightDirectional;
    light.color = Vector4f(1, 1, 1, 1);
    for (int i = 0; i < 4; ++i)
        device->SetLight(i, light);
    // Keeps lights 0 and 1 and resets the remaining ones to a fixed direction with a black colour,
    // so a shader that still sums over them adds nothing.
    device->DisableLights(2);
    EXPECT_EQ(device->GetState().lightCount, 2);
    for (int i = 2; i < 4; ++i)
    {
        EXPECT_EQ(device->GetBuiltinParamValues().GetVector(kBuiltinVecLightPosition0 + i),
                  Vector4f(0, 0, 1, 0));
        EXPECT_EQ(device->GetBuiltinParamValues().GetVector(kBuiltinVecLightColor0 + i),
                  Vector4f(0, 0, 0, 0));
    }
    // Reads the vector before the call, because an index past the supported lights must be ignored
    // and not write into whatever is stored at that offset.
    const Vector4f before = device->GetBuiltinParamValues().GetVector(kBuiltinVecLightColor0 + 5);
    device->SetLight(5, light);
    EXPECT_EQ(device->GetBuiltinParamValues().GetVector(kBuiltinVecLightColor0 + 5), before);

    device->SetMaterial(ColorRGBAf(0, 0, 0, 1), ColorRGBAf(1, 1, 1, 1), ColorRGBAf(0, 0, 0, 1),
                        ColorRGBAf(0, 0, 0, 1), 2.0f);
    // The shininess is not stored as given: 2.0 ends up as 128.
    EXPECT_FLOAT_EQ(device->GetState().shininess, 128.0f);
    device->SetAmbient(ColorRGBAf(0.5f, 0.25f, 0.125f, 1.0f));
    int ambient = 0;
    ASSERT_TRUE(FindBuiltinVector("glstate_lightmodel_ambient", ambient));
    EXPECT_EQ(device->GetBuiltinParamValues().GetVector(ambient), Vector4f(0.5f, 0.25f, 0.125f, 1.0f));
}

TEST_F(GLES20DeviceState, FramePresentAndScreenshot)
{
    uint8_t rgba[4];
    // The frame's start requests a clear of the back buffer: black on the next bind.
    glBindFramebuffer(GL_FRAMEBUFFER, EglTestContext::Get().GetLayerFramebuffer());
    // Paints the buffer white through GL directly, behind the device's back. The black read later
    // can then only come from the clear that the frame's start requested.
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    device->BeginFrame();
    EXPECT_TRUE(device->IsInsideFrame());
    // BeginFrame only asks for the clear; preparing a draw binds the target and carries it out, so
    // the pixel may be read only after this call.
    device->BeforeDrawCall(false);
    ReadBackBuffer(10, 10, rgba);
    EXPECT_EQ(rgba[0], 0);
    EXPECT_EQ(rgba[3], 255);

    device->Clear(kGfxClearColor, ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f), 1.0f, 0);
    // Four bytes for each of 4 * 4 pixels make 64. Byte 0 is the red of the first pixel (0.2 * 255
    // = 51) and byte 63 the alpha of the last (0.8 * 255 = 204).
    std::vector<uint8_t> shot(4 * 4 * 4);
    EXPECT_TRUE(device->CaptureScreenshot(0, 0, 4, 4, shot.data()));
    EXPECT_EQ(shot[0], 51);
    EXPECT_EQ(shot[63], 204);
    device->EndFrame();
    EXPECT_FALSE(device->IsInsideFrame());
    EXPECT_TRUE(device->IsValidState());
    device->PresentToScreen();
    EXPECT_EQ(lossShell.presents, 1);
    device->AcquireThreadOwnership();
    // The counter is a balance and not a total: acquiring raises it to 1 and releasing brings it
    // back to 0.
    EXPECT_EQ(lossShell.contextCalls, 1);
    device->ReleaseThreadOwnership();
    EXPECT_EQ(lossShell.contextCalls, 0);
}

// Notes the order in which the device asks for reloads, since the order is part of what is
// checked.
struct RecordingAssets : IGfxAssetServices
{
    void ReloadAllTextures(bool unload, bool upload) override
    {
        // Texture reloads must both unload and upload. Any other combination is noted under a
        // different name, which makes the comparison of the order fail.
        order.push_back(unload && upload ? "textures" : "textures?");
    }
    void ReloadAllShaders() override { order.push_back("shaders"); }
    void ReleaseAllRenderTextures() override { order.push_back("render textures"); }
    std::vector<std::string> order;
};

TEST_F(GLES20DeviceState, ALossReportedByTheShellReloadsAndTheNextFrameRenders)
{
    RecordingAssets assets;
    // The device gets a pointer to a local object, so it has to be withdrawn before the test
    // returns.
    SetGfxAssetServices(&assets);
    RenderSurfaceHandle color =
        device->CreateRenderColorSurface(device->CreateTextureID(), 8, 8, 1, 0, 2, 0, 0);
    RenderSurfaceHandle depth = device->GetBackBufferDepthSurface();
    device->SetRenderTargets(1, &color, depth, 0, -1);
    device->Clear(kGfxClearColor, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    EXPECT_GE(device->GetRenderTargets().GetFramebufferCount(), 2u);
    // Leaves the render texture as the current target, so that handling the loss has a setup of
    // its own to bind again.
    device->SetRenderTargets(1, &color, depth, 0, -1);

    // The shell cannot tell: nothing happens.
    lossShell.canTell = false;
    // False means that the device state could not be judged; true below covers both the case
    // without a loss and the handled loss.
    EXPECT_FALSE(device->HandleInvalidState());
    EXPECT_TRUE(assets.order.empty());
    // Not lost: only the state is forgotten.
    lossShell.canTell = true;
    EXPECT_TRUE(device->HandleInvalidState());
    EXPECT_TRUE(assets.order.empty());
    // Lost: textures, shaders, then render textures; the framebuffer cache is emptied.
    // The render texture's framebuffer is made again when its setup is bound next (InvalidateState binds it).
    lossShell.reportLost = true;
    ResetRecordedGLCalls();
    EXPECT_TRUE(device->HandleInvalidState());
    const std::vector<std::string> expected = {"textures", "shaders", "render textures"};
    EXPECT_EQ(assets.order, expected);
    // One name is generated, yet the cache holds two entries again: the back buffer uses the
    // layer's registered framebuffer, which the device does not generate.
    EXPECT_EQ(CountRecordedGLCalls("glGenFramebuffers"), 1);
    EXPECT_EQ(device->GetRenderTargets().GetFramebufferCount(), 2u);
    EXPECT_EQ(device->GetState().blend, nullptr);
    SetGfxAssetServices(nullptr);

    lossShell.reportLost = false;
    RenderSurfaceHandle back = device->GetBackBufferColorSurface();
    // The render texture is still the target, so the back buffer has to be bound before the frame
    // whose pixel is read.
    device->SetRenderTargets(1, &back, depth, 0, -1);
    device->BeginFrame();
    // Green is neither the black of the frame's start nor the red cleared before the loss, so only
    // this clear can explain the pixel.
    device->Clear(kGfxClearColor, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
    uint8_t rgba[4];
    ReadBackBuffer(5, 5, rgba);
    EXPECT_EQ(rgba[1], 255);
    EXPECT_EQ(rgba[0], 0);
    device->EndFrame();
    // Destroyed only now, when the back buffer is the target and the surface is no longer bound.
    device->DestroyRenderSurface(color);
}

TEST_F(GLES20DeviceState, DefaultRenderTextureFormatsFollowTheCapabilities)
{
    EXPECT_EQ(device->GetDefaultRTFormat(), 0);
    // The capability is changed on a living device and the answer follows at once, so the format
    // is chosen on each call. Without support for 2, the HDR format falls back to the ordinary
    // default of 0.
    GetGraphicsCaps().supportsRenderTextureFormat[2] = true;
    EXPECT_EQ(device->GetDefaultHDRRTFormat(), 2);
    GetGraphicsCaps().supportsRenderTextureFormat[2] = false;
    EXPECT_EQ(device->GetDefaultHDRRTFormat(), 0);
    EXPECT_EQ(device->CreateGPUSkinningInfo(), nullptr);
    ScopedLogCapture log;
    // The null data is never needed, since the upload ends in a log message.
    device->UploadTexture3D(1, nullptr, 0, 4, 4, 4, 4, 1, 0);
    EXPECT_NE(log.All().find("3D textures are not supported by OpenGLES!"), std::string::npos);
}

// Four vertex attributes are kept back from the stages. With 16 attributes, for example, 12 stages
// are accepted and 13 refused. The stage array is null, so only the count can cause the refusal.
TEST_F(GLES20DeviceState, CombinersNeedFreeVertexAttributes)
{
    const int attributes = GetGraphicsCaps().maxAttributes;
    TextureCombinersHandle ok =
        device->CreateTextureCombiners(attributes - 4, nullptr, nullptr, false, false);
    ASSERT_NE(ok, nullptr);
    device->DeleteTextureCombiners(ok);
    EXPECT_EQ(ok, nullptr);
    EXPECT_EQ(device->CreateTextureCombiners(attributes - 3, nullptr, nullptr, false, false), nullptr);
}
} // namespace
