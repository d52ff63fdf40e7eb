// The Metal device itself: creation through the shell, capabilities, matrices, fixed-function state and
// immediate mode.

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/Metal/MetalDeviceTestSupport.h"

namespace
{
using MetalGfxDevice = MetalDeviceFixture;

// The body creates nothing itself: device, shell and rendering are fixture members, so the checks
// describe the state that its setup leaves behind.
TEST_F(MetalGfxDevice, InitializeGfxDeviceWithTheMetalAPIMakesAWorkingDevice)
{
    EXPECT_EQ(device->GetRenderer(), kGfxRendererMetal);
    EXPECT_EQ(GetLastGfxDeviceRendererKind(), kGfxRendererMetal);
    EXPECT_FALSE(device->UsesOpenGLTextureCoords());
    EXPECT_EQ(device->GetDeviceMode(), -1);
    EXPECT_EQ(device->GetBackBufferDepthFormat(), 2);
    EXPECT_TRUE(device->IsThreadable());
    EXPECT_EQ(device->GetBackBufferColorSurface(), MetalGetBackBufferColor());
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    EXPECT_EQ(caps.vendorString, "Apple");
    EXPECT_EQ(caps.rendererString, shell.device.name());
    EXPECT_EQ(caps.maxTextureSize, 4096);
    EXPECT_TRUE(caps.supportsTextureFormat[kTexFormatPVRTC_RGBA4]);
    EXPECT_FALSE(caps.supportsTextureFormat[kTexFormatDXT1]);
    EXPECT_FALSE(caps.supportsRenderTextureFormat[7]);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[8]);
    // A hard assert, because the next check reads element 0 and an empty list would be read out of
    // bounds.
    ASSERT_EQ(rendering.windowRects.size(), 1u);
    EXPECT_EQ(rendering.windowRects[0], (std::vector<float>{0.0f, 0.0f, 16.0f, 8.0f}));
    for (int i = 0; i < kMetalDescriptorClassCount; ++i)
        EXPECT_TRUE(GetMetalDescriptorClass(i)) << i;
    EXPECT_STREQ(GetMetalDescriptorClass(13).name(), "MTLTextureDescriptor");
    // Sixteen bytes are four floats. They are copied out rather than read through a cast of the
    // contents pointer, and only the fourth is compared.
    float ones[4];
    std::memcpy(ones, device->GetDefaultColorBuffer().contents(), 16);
    EXPECT_EQ(ones[3], 1.0f);
}

// Uses no fixture, since it needs a shell that has no Metal device before any creation is tried.
// It therefore installs and removes its own shell services.
TEST(MetalGfxDeviceCreation, WithoutAShellMetalDeviceThereIsNoDevice)
{
    FakeMetalShell shell;
    shell.hasDevice = false;
    SetGfxShellServices(&shell);
    // Capturing starts before both creation calls, so the log checks below cover the direct call
    // as well as the full initialisation.
    ScopedLogCapture capture;
    EXPECT_EQ(CreateGfxDeviceMetal(), nullptr);
    EXPECT_FALSE(InitializeGfxDevice());
    EXPECT_FALSE(IsGfxDevicePresent());
    // The two log checks place the failure: the screen size has been reported by then, but the
    // capability setup is not reached.
    EXPECT_TRUE(AnyLineContains(capture, "Init: screen size 16x8"));
    EXPECT_FALSE(AnyLineContains(capture, "Initializing Metal device caps"));
    // Clearing the services serves two ends. The pointer refers to a local that is about to go out
    // of scope, and the last check needs the case of no shell at all, which must also give a null
    // device.
    SetGfxShellServices(nullptr);
    EXPECT_EQ(CreateGfxDeviceMetal(), nullptr);
}

TEST_F(MetalGfxDevice, TheProjectionIsFlippedWhenInvertedAndItsDepthMappedToZeroOne)
{
    // The sixteen entries are all different, so a swapped row or column would show up in the
    // comparisons.
    Matrix4x4f projection;
    for (int i = 0; i < 16; ++i)
        projection.m_Data[i] = float(i + 1);
    device->SetProjectionMatrix(projection);
    const Matrix4x4f& adjusted = device->GetDeviceProjectionMatrix();
    for (int column = 0; column < 4; ++column)
    {
        EXPECT_EQ(adjusted.Get(1, column), projection.Get(1, column));
        // Halving the sum of the z and w rows turns a clip depth of -w..w into 0..w: z = -w gives
        // 0 and z = w gives w. Entries of 3 and 4 give 3.5, which a float holds exactly, so exact
        // comparison works.
        EXPECT_EQ(adjusted.Get(2, column), (projection.Get(2, column) + projection.Get(3, column)) / 2.0f);
    }
    // Negating y reverses the winding of triangles on screen, so the raster state has to be set
    // again along with the matrix.
    device->SetInvertProjectionMatrix(true);
    EXPECT_TRUE(device->IsRasterDirty());
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(device->GetDeviceProjectionMatrix().Get(1, column), -projection.Get(1, column));
    // The flip and the depth change live in the device matrix alone. The plain getter still
    // returns what the caller passed in.
    EXPECT_EQ(device->GetProjectionMatrix().Get(1, 2), projection.Get(1, 2));
}

TEST_F(MetalGfxDevice, SetViewMatrixResetsTheWorldMatrix)
{
    Matrix4x4f world;
    world.SetIdentity();
    // The world moves 5 along x and the view 2 along y, so each one's share of the product can be
    // told apart.
    world.Get(0, 3) = 5.0f;
    device->SetWorldMatrix(world);
    Matrix4x4f view;
    view.SetIdentity();
    view.Get(1, 3) = 2.0f;
    // This call discards the world matrix set just before it. Code that sets both must therefore
    // set the view first and the world second.
    device->SetViewMatrix(view);
    EXPECT_EQ(device->GetWorldMatrix().Get(0, 3), 0.0f);
    Matrix4x4f worldView;
    device->GetWorldViewMatrix(worldView);
    EXPECT_EQ(worldView.Get(1, 3), 2.0f);
    // Set after the view, the same world matrix survives and its x offset reaches the product.
    device->SetWorldMatrix(world);
    device->GetWorldViewMatrix(worldView);
    EXPECT_EQ(worldView.Get(0, 3), 5.0f);
}

TEST_F(MetalGfxDevice, MaterialAlphasAreOneAndShininessIsClampedAndScaled)
{
    struct Case
    {
        float shininess, stored;
    };
    // The stored value is the input clamped to 0..1 and multiplied by 128: 2 becomes 1 and then
    // 128, and 0.5 becomes 64. NaN has its own case because it compares false with both limits,
    // yet must end up as 0.
    for (const Case c : {Case{2.0f, 128.0f}, Case{-1.0f, 0.0f}, Case{0.5f, 64.0f}, Case{NAN, 0.0f}})
    {
        // None of the alphas passed in is 1, so a 1 read back below can only come from SetMaterial
        // itself.
        device->SetMaterial(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.0f), ColorRGBAf(1, 1, 1, 0.5f), ColorRGBAf(0, 0, 0, 0),
                            ColorRGBAf(0, 0, 0, 0.25f), c.shininess);
        EXPECT_EQ(device->GetShininess(), c.stored);
    }
    EXPECT_EQ(device->GetMaterialAmbient().a, 1.0f);
    EXPECT_EQ(device->GetMaterialSpecular().a, 1.0f);
    EXPECT_EQ(device->GetMaterialEmission().a, 1.0f);
    EXPECT_EQ(device->GetMaterialAmbient().g, 0.2f);
}

TEST_F(MetalGfxDevice, LightsBelowEightOnly)
{
    GfxVertexLight light{};
    light.color = Vector4f(1, 2, 3, 4);
    light.type = kGfxLightDirectional;
    device->SetLight(7, light);
    // Slot 7 is the last valid one. The light colours lie one after another in the builtin
    // vectors, so a light's index is added to the first colour's index.
    EXPECT_EQ(device->GetBuiltinParamValues().GetVector(kBuiltinVecLightColor0 + 7), Vector4f(1, 2, 3, 4));
    // This is a copy of the whole block. Comparing all its bytes also catches a rejected light
    // that was written into some neighbouring value.
    const BuiltinShaderParamValues before = device->GetBuiltinParamValues();
    device->SetLight(8, light);
    device->SetLight(-1, light);
    EXPECT_EQ(std::memcmp(&before, &device->GetBuiltinParamValues(), sizeof(before)), 0);
    // The argument is the first slot to switch off and becomes the light count. Slots 6 and 7 fall
    // back to a black colour and the position (0, 0, 1, 0).
    device->DisableLights(6);
    EXPECT_EQ(device->GetLightCount(), 6);
    EXPECT_EQ(device->GetBuiltinParamValues().GetVector(kBuiltinVecLightColor0 + 7), Vector4f(0, 0, 0, 0));
    EXPECT_EQ(device->GetBuiltinParamValues().GetVector(kBuiltinVecLightPosition0 + 6), Vector4f(0, 0, 1, 0));
    // A count above the number of slots is cut down to 8.
    device->DisableLights(12);
    EXPECT_EQ(device->GetLightCount(), 8);
}

TEST_F(MetalGfxDevice, InvalidateStateForgetsHandlesAndKeepsTheDefaultDepthState)
{
    // The calls up to InvalidateState give it something to drop: a blend state, a stencil state
    // with reference 3, a texgen mode on stage 2 and one vertex that is still pending.
    device->SetBlendState(device->CreateBlendState(BlendStateDesc::Default()), 0.25f);
    device->SetStencilState(device->CreateStencilState(StencilStateDesc::Default()), 3);
    device->SetTextureTransform(2, 2, 3, true, Matrix4x4f());
    device->ImmediateBegin(kPrimitiveTriangles);
    device->ImmediateVertex(0, 0, 0);
    device->InvalidateState();
    EXPECT_EQ(device->GetBlendState(), nullptr);
    EXPECT_EQ(device->GetStencilState(), nullptr);
    EXPECT_EQ(device->GetStencilRef(), -1);
    // Unlike blend and stencil, the depth state does not go back to null but to the device's own
    // default, which writes depth and passes on less.
    EXPECT_EQ(device->GetDepthState(), device->GetDefaultDepthState());
    EXPECT_TRUE(device->GetDefaultDepthState()->sourceState.depthWrite);
    EXPECT_EQ(device->GetDefaultDepthState()->sourceState.depthFunc, kFuncLess);
    EXPECT_TRUE(device->IsRasterDirty());
    EXPECT_TRUE(device->IsDepthStencilDirty());
    EXPECT_EQ(device->GetTextureStage(2).texGen, 255);
    EXPECT_FALSE(device->IsPositionRequiredForTexGenAny());
    // The vertex left without an ImmediateEnd is thrown away and does not leak into a later batch.
    EXPECT_TRUE(device->GetPendingImmediateVertices().empty());
}

TEST_F(MetalGfxDevice, TexGenNeedsFollowTheModes)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    device->SetTextureTransform(0, 2, 2, true, identity); // position
    device->SetTextureTransform(1, 2, 4, true, identity); // normal
    EXPECT_TRUE(device->IsPositionRequiredForTexGenAny());
    EXPECT_TRUE(device->IsNormalRequiredForTexGenAny());
    // Per unit only below the texture-unit count.
    EXPECT_FALSE(device->IsPositionRequiredForTexGen(0));
    Matrix4x4f projective = identity;
    // A bottom row other than 0, 0, 0, 1 makes the resulting w depend on the coordinates, which is
    // what marks the stage as projected.
    projective.Get(3, 2) = 1.0f;
    device->SetTextureTransform(3, 2, 0, false, projective);
    EXPECT_EQ(device->GetTextureStage(3).projected, 1);
    // With the same matrix but dimension 3, the flag has to be cleared again rather than left over
    // from the call before.
    device->SetTextureTransform(3, 3, 0, false, projective);
    EXPECT_EQ(device->GetTextureStage(3).projected, 0);
}

TEST_F(MetalGfxDevice, ImmediateTexCoordOnUnitFourIsReported)
{
    ScopedLogCapture capture;
    device->ImmediateTexCoord(4, 1.0f, 2.0f, 3.0f);
    EXPECT_TRUE(AnyLineContains(capture, "Invalid unit for GL texcoord (got 4 but only 0..3 valid)"));
    device->ImmediateTexCoord(3, 1.0f, 2.0f, 3.0f);
    EXPECT_EQ(device->GetCurrentImmediateVertex().texCoords[3][2], 3.0f);
    // Colours are clamped to 0..1 and stored as bytes: 2.0 gives 255, 0.5 gives 127.5 and rounds
    // up to 128, and -1.0 gives 0.
    device->ImmediateColor(2.0f, 0.5f, -1.0f, 1.0f);
    EXPECT_EQ(device->GetCurrentImmediateVertex().color[0], 255);
    EXPECT_EQ(device->GetCurrentImmediateVertex().color[1], 128);
    EXPECT_EQ(device->GetCurrentImmediateVertex().color[2], 0);
    EXPECT_TRUE(device->HasImmediateColor());
}

// More than 2043 pending vertices are drawn once the count closes a triangle: the 2044th vertex does not
// flush (2043 pending, 2043 = 3 x 681 but not above 2043), the 2047th does (2046 pending).
TEST_F(MetalGfxDevice, ImmediateTrianglesFlushAtTheFirstWholeTriangleAbove2043)
{
    StartFrame();
    device->ImmediateBegin(kPrimitiveTriangles);
    device->ImmediateColor(1, 0, 0, 1);
    for (int i = 0; i < 2044; ++i)
        device->ImmediateVertex(float(i), 0, 0);
    EXPECT_EQ(device->GetPendingImmediateVertices().size(), 2044u);
    // These two vertices arrive with 2044 and 2045 pending. Both counts are above 2043 but neither
    // divides by three, so nothing is drawn yet.
    device->ImmediateVertex(0, 0, 0);
    device->ImmediateVertex(0, 0, 0);
    EXPECT_EQ(device->GetPendingImmediateVertices().size(), 2046u);
    device->ImmediateVertex(0, 0, 0);
    // The flush happens before the new vertex is stored, so that vertex opens the next batch and
    // the count is 1, not 0.
    EXPECT_EQ(device->GetPendingImmediateVertices().size(), 1u);
    // The colour flag must outlive a flush in the middle of a batch, or the remaining vertices
    // would lose their colour.
    EXPECT_TRUE(device->HasImmediateColor());
    // Ending the batch draws whatever is left, here a single vertex, which becomes the second draw
    // in the log.
    device->ImmediateEnd();
    EXPECT_TRUE(device->GetPendingImmediateVertices().empty());
    const MetalCommandBuffer finished = EndFrame();
    const MetalFrameLog& log = finished.shimFrameLog();
    ASSERT_EQ(log.passes.size(), 1u);
    ASSERT_EQ(log.passes[0].draws.size(), 2u);
    EXPECT_EQ(log.passes[0].draws[0].vertexCount, 2046u);
    EXPECT_EQ(log.passes[0].draws[1].vertexCount, 1u);
    // Both batches stream through the frame's vertex chunk, one after the other (64-byte aligned).
    const MetalBufferBinding& vertices = log.passes[0].draws[0].state.vertexBuffers[1];
    const MetalBufferBinding& rest = log.passes[0].draws[1].state.vertexBuffers[1];
    ASSERT_TRUE(vertices.buffer);
    EXPECT_EQ(vertices.buffer, rest.buffer);
    EXPECT_EQ(vertices.buffer.length(), 0x100000u);
    // The first batch takes 2046 x 76 = 155496 bytes. Rounded up to a multiple of 64 that is
    // 155520, so the second batch starts 24 bytes after the first one's data.
    EXPECT_EQ(rest.offset, vertices.offset + (2046u * 76u + 63u) / 64u * 64u);
}

TEST_F(MetalGfxDevice, ImmediateQuadsAreDrawnAsTriangles)
{
    StartFrame();
    device->ImmediateBegin(kPrimitiveQuads);
    // Eight vertices make two quads, and each quad becomes two triangles of three indices, hence
    // the 12 indices below.
    for (int i = 0; i < 8; ++i)
        device->ImmediateVertex(float(i), 0, 0);
    device->ImmediateEnd();
    const MetalCommandBuffer finished = EndFrame();
    const MetalDrawRecord& draw = finished.shimFrameLog().passes.at(0).draws.at(0);
    EXPECT_EQ(draw.primitiveType, MetalPrimitiveType::Triangle);
    ASSERT_TRUE(draw.indexed);
    EXPECT_EQ(draw.indexCount, 12u);
    // The shared quad pattern: (1, 2, 0), (2, 3, 0), then the next quad from vertex 4.
    const std::vector<uint16_t> expected = {1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4};
    // Twelve 16-bit indices fill 24 bytes. This is asserted first because the copy below reads
    // that many bytes.
    ASSERT_EQ(draw.indexBytes.size(), 24u);
    std::vector<uint16_t> indices(12);
    std::memcpy(indices.data(), draw.indexBytes.data(), 24);
    EXPECT_EQ(indices, expected);
}

TEST_F(MetalGfxDevice, TheColourMaterialAndAmbientReachTheBuiltins)
{
    device->SetColor(ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
    // The second argument is the alpha test reference. It is expected in all four components of
    // its builtin vector.
    device->SetBlendState(device->CreateBlendState(BlendStateDesc::Default()), 0.75f);
    int colorIndex = 0;
    int alphaIndex = 0;
    // A failed lookup must stop the test, since an index left at 0 would compare some other
    // vector.
    ASSERT_TRUE(FindBuiltinVector("_glesFFColor", colorIndex));
    ASSERT_TRUE(FindBuiltinVector("_glesAlphaTestReference", alphaIndex));
    EXPECT_EQ(device->GetBuiltinParamValues().GetVector(colorIndex), Vector4f(0.5f, 0.25f, 1.0f, 1.0f));
    EXPECT_EQ(device->GetBuiltinParamValues().GetVector(alphaIndex), Vector4f(0.75f, 0.75f, 0.75f, 0.75f));
}
} // namespace

namespace
{
using MetalGfxDeviceStages = MetalDeviceFixture;

TEST_F(MetalGfxDeviceStages, TextureCombinersSetTheUnitsAndTheirTexGenNeeds)
{
    TextureCombinersHandle combiners = device->CreateTextureCombiners(2, nullptr, nullptr, false, false);
    ASSERT_NE(combiners, nullptr);
    // There are eight entries for a combiner set of two, so unit 5 carries real input that has to
    // be ignored.
    BuiltinTextureBinding textures[8];
    Vector4f colors[8];
    for (int unit = 0; unit < 8; ++unit)
    {
        textures[unit].SetDefault();
        textures[unit].dimension = 2;
        // The x component holds the unit number, which shows below that stage 1 took its colour
        // from entry 1.
        colors[unit] = Vector4f(float(unit), 0, 0, 1);
    }
    textures[1].texGen = 3; // needs positions
    textures[5].texGen = 1; // beyond the count: not applied
    device->SetTextureCombinersThreadable(combiners, textures, colors);
    EXPECT_EQ(device->GetTextureUnitCount(), 2);
    EXPECT_TRUE(device->IsPositionRequiredForTexGen(1));
    EXPECT_FALSE(device->IsPositionRequiredForTexGen(0));
    EXPECT_FALSE(device->IsNormalRequiredForTexGenAny());
    EXPECT_EQ(device->GetTextureStage(1).color, Vector4f(1, 0, 0, 1));
    EXPECT_EQ(device->GetTextureStage(1).dimension, 2);
    // The handle is cleared through the call, so the caller is not left holding a deleted one.
    device->DeleteTextureCombiners(combiners);
    EXPECT_EQ(combiners, nullptr);
}

// Counts how often the device applies it and keeps the last buffer pointer, so a test can tell a
// program that is stored from one that is applied.
class CountingProgram : public GpuProgram
{
public:
    void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t* buffer) override
    {
        ++applied;
        lastBuffer = buffer;
    }
    int applied = 0;
    const uint8_t* lastBuffer = nullptr;
};

TEST_F(MetalGfxDeviceStages, ShadersAreStoredPerStageAndAppliedWithTheirParameters)
{
    CountingProgram vertex;
    CountingProgram fragment;
    GpuProgramParameters params;
    const uint8_t buffer[4] = {};
    // The arrays are indexed by shader type, with the vertex stage in slot 1 and the fragment
    // stage in slot 2. Null marks a stage without a program.
    GpuProgram* programs[kShaderTypeCount] = {nullptr, &vertex, &fragment, nullptr, nullptr, nullptr};
    const GpuProgramParameters* parameters[kShaderTypeCount] = {nullptr, &params, nullptr, nullptr, nullptr, nullptr};
    const uint8_t* buffers[kShaderTypeCount] = {nullptr, buffer, nullptr, nullptr, nullptr, nullptr};
    StartFrame();
    device->SetShadersThreadable(programs, parameters, buffers);
    // The pass is expected to be open at this point although nothing has been drawn.
    EXPECT_EQ(MetalGetPassState(), kMetalPassOpen);
    // Active means that a program is stored for the stage. The fragment program counts as active
    // even though it is not applied.
    EXPECT_TRUE(device->IsShaderActive(kShaderVertex));
    EXPECT_TRUE(device->IsShaderActive(kShaderFragment));
    EXPECT_EQ(vertex.applied, 1);
    EXPECT_EQ(vertex.lastBuffer, buffer);
    EXPECT_EQ(fragment.applied, 0); // no parameters
    // A user vertex program turns texture-coordinate generation off.
    device->SetTextureTransform(0, 2, 2, true, Matrix4x4f());
    // Mode 2 on a unit asks for positions when no vertex program is set, so a false result here
    // comes from the program.
    EXPECT_FALSE(device->IsPositionRequiredForTexGenAny());
    EndFrame();
    // The programs do not carry over past the end of the frame, so the next frame has to set its
    // own.
    EXPECT_FALSE(device->IsShaderActive(kShaderVertex));
}
} // namespace
