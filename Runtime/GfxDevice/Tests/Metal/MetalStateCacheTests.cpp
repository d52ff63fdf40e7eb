// State objects made once per key: interned descriptions, pipeline, depth-stencil and sampler states,
// vertex descriptors, and the encoder state a draw applies.

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/Metal/MetalPrograms.h"
#include "Runtime/GfxDevice/Tests/Metal/MetalDeviceTestSupport.h"

namespace
{
const char* const kSource = R"(#include <metal_stdlib>
using namespace metal;
struct VIn { float4 pos [[attribute(0)]]; };
struct VOut { float4 pos [[position]]; };
vertex VOut vmain(VIn in [[stage_in]])
{
    VOut o;
    o.pos = in.pos;
    return o;
}
fragment float4 fmain(VOut in [[stage_in]])
{
    return float4(1.0);
}
)";

// A program that hands the pipeline its library function.
class FakeMetalProgram : public GpuProgram, public IMetalProgramFunctions
{
public:
    explicit FakeMetalProgram(MetalFunction function) : m_Function(std::move(function)) {}
    void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}
    // The argument is ignored. A program built from an empty MetalFunction returns that empty
    // function, which is how the failing pipeline below gets its vertex stage.
    MetalFunction GetMetalFunction(int) const override { return m_Function; }

private:
    MetalFunction m_Function;
};

class MetalStateCache : public MetalDeviceFixture
{
protected:
    void SetUp() override
    {
        MetalDeviceFixture::SetUp();
        MetalError error;
        library = shell.device.newLibraryWithSource(kSource, nullptr, &error);
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test sees an
        // empty library.
        ASSERT_TRUE(library) << error.localizedFailureReason;
        vertex = std::make_unique<FakeMetalProgram>(library.newFunctionWithName("vmain"));
        fragment = std::make_unique<FakeMetalProgram>(library.newFunctionWithName("fmain"));
        bindings.Bind(0, 1);
    }

    // Returns the device's own entry by reference, and its address goes into the pipeline key. The
    // same bindings and mask must therefore give the same entry, or equal keys would stop
    // matching. Position alone is enough because attribute(0) is the one input of vmain.
    const MetalVertexDescriptorEntry& PositionOnly()
    {
        return device->GetVertexDescriptorForDefaultChannels(bindings, 1u << kVertexChannelPosition);
    }

    MetalLibrary library;
    std::unique_ptr<FakeMetalProgram> vertex;
    std::unique_ptr<FakeMetalProgram> fragment;
    VertexChannelBindings bindings;
};

TEST_F(MetalStateCache, EqualDescriptionsShareOneObjectAndAnUnusedByteStillMakesTwo)
{
    BlendStateDesc a = BlendStateDesc::Default();
    BlendStateDesc b = BlendStateDesc::Default();
    // Interning is checked by address: two separate but equal descriptions must come back as one
    // pointer.
    EXPECT_EQ(device->CreateBlendState(a), device->CreateBlendState(b));
    b.alphaToMask = true; // Metal does not read it
    const DeviceBlendState* first = device->CreateBlendState(a);
    const DeviceBlendState* second = device->CreateBlendState(b);
    EXPECT_NE(first, second);
    EXPECT_EQ(device->CreateDepthState(DepthStateDesc::Default()), device->GetDefaultDepthState());
    EXPECT_EQ(device->CreateRasterState(RasterStateDesc::Default()), device->CreateRasterState(RasterStateDesc::Default()));
    EXPECT_EQ(device->CreateStencilState(StencilStateDesc::Default()),
              device->CreateStencilState(StencilStateDesc::Default()));

    StartFrame();
    // Creations are counted from here, so pipelines made earlier do not matter.
    const uint64_t before = shell.device.shimCreationCount(MetalObjectKind::RenderPipelineState);
    // BuildPipelineKey is not passed a blend state; it takes the one set on the device. Each state
    // must be set before its key is built, or k1 and k2 would be equal.
    device->SetBlendState(first, 0.0f);
    const MetalPipelineKey k1 = device->BuildPipelineKey(vertex.get(), fragment.get(), &PositionOnly());
    device->SetBlendState(second, 0.0f);
    const MetalPipelineKey k2 = device->BuildPipelineKey(vertex.get(), fragment.get(), &PositionOnly());
    EXPECT_TRUE(device->GetPipelineState(k1));
    EXPECT_TRUE(device->GetPipelineState(k2));
    EXPECT_EQ(device->GetPipelineState(k1), device->GetPipelineState(k1));
    // There are four lookups above but two different keys, so two pipelines are made.
    EXPECT_EQ(shell.device.shimCreationCount(MetalObjectKind::RenderPipelineState), before + 2);
    EXPECT_EQ(device->GetPipelineCacheSize(), 2u);
    EndFrame();
}

TEST_F(MetalStateCache, APipelineThatCannotBeMadeIsReportedOnceAndCachedAsNull)
{
    StartFrame();
    // This program is a local, so it has to outlive the key and both lookups that use it.
    FakeMetalProgram noFunction{MetalFunction()};
    const MetalPipelineKey key = device->BuildPipelineKey(&noFunction, fragment.get(), &PositionOnly());
    ScopedLogCapture capture;
    EXPECT_FALSE(device->GetPipelineState(key));
    // The second lookup must find the cached null. If failures were not cached, it would try again
    // and log a second report.
    EXPECT_FALSE(device->GetPipelineState(key));
    size_t reports = 0;
    // rfind with position 0 can match only at the start of the line, so this counts the lines that
    // begin with the message.
    for (const std::string& line : FirstLines(capture))
        reports += line.rfind("Metal: Error creating pipeline state: ", 0) == 0;
    EXPECT_EQ(reports, 1u);
    EXPECT_EQ(device->GetPipelineCacheSize(), 1u);
    EndFrame();
}

TEST_F(MetalStateCache, BlendingIsOnWhenAFactorAnOperationOrTheWriteMaskDiffersFromTheDefault)
{
    struct Case
    {
        int srcBlend;
        uint32_t mask;
        bool enabled;
    };
    StartFrame();
    // Mask 15 has all four channel bits set and the One factor is the default, so the first case
    // stays off. Mask 7 drops one bit, and kBlendSrcAlpha changes just the factor: either
    // difference is enough to turn blending on.
    for (const Case c : {Case{kBlendOne, 15, false}, Case{kBlendOne, 7, true}, Case{kBlendSrcAlpha, 15, true}})
    {
        BlendStateDesc desc = BlendStateDesc::Default();
        desc.srcBlend = c.srcBlend;
        desc.renderTargetWriteMask = c.mask;
        device->SetBlendState(device->CreateBlendState(desc), 0.0f);
        const MetalRenderPipelineState state =
            device->GetPipelineState(device->BuildPipelineKey(vertex.get(), fragment.get(), &PositionOnly()));
        ASSERT_TRUE(state);
        const MetalRenderPipelineDescriptor descriptor = state.shimDescriptor();
        const MetalRenderPipelineColorAttachmentDescriptor& a = descriptor.colorAttachments[0];
        EXPECT_EQ(a.blendingEnabled, c.enabled) << c.srcBlend << " " << c.mask;
        EXPECT_EQ(a.pixelFormat, MetalPixelFormat::BGRA8Unorm);
        // The mask and the factor are compared only where blending is on. The mask arrives with
        // its bits unchanged, so 7 stays 7.
        if (c.enabled)
        {
            EXPECT_EQ(a.writeMask, c.mask);
            EXPECT_EQ(a.sourceRGBBlendFactor,
                      c.srcBlend == kBlendSrcAlpha ? MetalBlendFactor::SourceAlpha : MetalBlendFactor::One);
        }
        EXPECT_EQ(descriptor.depthAttachmentPixelFormat, MetalPixelFormat::Depth32Float);
        EXPECT_EQ(descriptor.stencilAttachmentPixelFormat, MetalPixelFormat::Stencil8);
    }
    EndFrame();
}

TEST_F(MetalStateCache, StencilFacesSwapUnderAFlippedProjectionOnlyBeforeOS8_1)
{
    for (const bool atLeast8_1 : {true, false})
    {
        StencilStateDesc desc = StencilStateDesc::Default();
        desc.stencilEnable = !atLeast8_1; // not read by Metal; it only makes the second key another one
        desc.stencilFuncFront = kFuncLess;
        desc.stencilFuncBack = kFuncGreater;
        // The key holds this pointer but is given nothing about the OS version. With one shared
        // description the second round would find the first round's object, whose front face is
        // still Less, and the swap would never be seen.
        const DeviceStencilState* stencil = device->CreateStencilState(desc);
        shell.atLeast8_1 = atLeast8_1;
        MetalDepthStencilKey key;
        // Clears the padding as well as the fields, so whatever is not assigned below is zero in
        // both rounds.
        std::memset(&key, 0, sizeof(key));
        key.depth = device->GetDefaultDepthState();
        key.stencil = stencil;
        key.projectionFlipped = 1;
        const MetalDepthStencilDescriptor d = device->GetDepthStencilState(key).shimDescriptor();
        ASSERT_TRUE(d.frontFaceStencil && d.backFaceStencil);
        // The projection is flipped in both rounds. From 8.1 on the front keeps its own Less;
        // before that it takes the back face's Greater.
        EXPECT_EQ(d.frontFaceStencil->stencilCompareFunction,
                  atLeast8_1 ? MetalCompareFunction::Less : MetalCompareFunction::Greater);
        EXPECT_EQ(d.depthCompareFunction, MetalCompareFunction::Less);
        EXPECT_TRUE(d.depthWriteEnabled);
    }
    EXPECT_EQ(device->GetDepthStencilCacheSize(), 2u);
    // Compare functions 0 make no face at all.
    StencilStateDesc none{};
    MetalDepthStencilKey key;
    // The depth pointer stays null in this key, as only the stencil state is set.
    std::memset(&key, 0, sizeof(key));
    key.stencil = device->CreateStencilState(none);
    const MetalDepthStencilDescriptor d = device->GetDepthStencilState(key).shimDescriptor();
    EXPECT_FALSE(d.frontFaceStencil);
    EXPECT_FALSE(d.backFaceStencil);
    // Numbering starts at 0: the two objects made in the loop come first, so the third is #2.
    EXPECT_EQ(d.label, "DepthState_#2");
}

TEST_F(MetalStateCache, SamplersLimitAnisotropyTo16AndKeepTheDefaultFor0)
{
    struct Case
    {
        uint8_t filter, wrap, anisotropy;
        uint64_t expectedAnisotropy;
        const char* label;
    };
    // A request of 32 is cut to 16, 4 passes unchanged, and 0 leaves the descriptor's default of
    // 1. The label is made from filter and wrap, without the anisotropy.
    for (const Case c : {Case{2, 1, 32, 16, "Sampler_flt2_wrap1"}, Case{0, 0, 0, 1, "Sampler_flt0_wrap0"},
                         Case{1, 0, 4, 4, "Sampler_flt1_wrap0"}})
    {
        MetalSamplerKey key{};
        key.filter = c.filter;
        key.wrap = c.wrap;
        key.anisotropy = c.anisotropy;
        const MetalSamplerDescriptor d = device->GetSamplerState(key).shimDescriptor();
        EXPECT_EQ(d.maxAnisotropy, c.expectedAnisotropy);
        EXPECT_EQ(d.label, c.label);
        EXPECT_EQ(d.sAddressMode, c.wrap == 0 ? MetalSamplerAddressMode::Repeat : MetalSamplerAddressMode::ClampToEdge);
        EXPECT_EQ(d.mipFilter, c.filter == 2 ? MetalSamplerMipFilter::Linear : MetalSamplerMipFilter::Nearest);
    }
    const uint64_t made = shell.device.shimCreationCount(MetalObjectKind::SamplerState);
    MetalSamplerKey again{};
    again.filter = 2;
    again.wrap = 1;
    // The key takes the requested 32 and not the limited 16, so that it equals the first case's
    // key and no new sampler is made.
    again.anisotropy = 32;
    device->GetSamplerState(again);
    EXPECT_EQ(shell.device.shimCreationCount(MetalObjectKind::SamplerState), made);
    EXPECT_EQ(device->GetSamplerCacheSize(), 3u);
}

// The raster description's depth bias is a float and reaches the encoder as it is; until a depth state is
// set, the default (write, Less) is used.
TEST_F(MetalStateCache, TheEncoderGetsTheFloatDepthBiasAndTheDefaultDepthState)
{
    RasterStateDesc raster = RasterStateDesc::Default();
    // Both values have a fraction, so a conversion to an integer on the way would show: 0.75 would
    // become 0 and -1.5 would become -1.
    raster.depthBias = 0.75f;
    raster.slopeScaledDepthBias = -1.5f;
    StartFrame();
    EXPECT_EQ(device->GetDepthState(), device->GetDefaultDepthState());
    device->SetRasterState(device->CreateRasterState(raster));
    // Wireframe is set on the device and not in the raster description, yet both meet in the
    // encoder state as the fill mode and the cull mode.
    device->SetWireframe(true);
    // This has to come before ApplyEncoderState, as the frame has no render encoder to receive the
    // state until then.
    device->BeforeDrawCall(false);
    device->ApplyEncoderState();
    // The frame log keeps state per draw, so without a draw there would be no entry to read.
    MetalGetRenderEncoder().drawPrimitives(MetalPrimitiveType::Triangle, 0, 3);
    const MetalCommandBuffer finished = EndFrame();
    const MetalDrawState& state = finished.shimFrameLog().passes.at(0).draws.at(0).state;
    EXPECT_EQ(state.depthBias, 0.75f);
    EXPECT_EQ(state.depthSlopeScale, -1.5f);
    EXPECT_EQ(state.cullMode, MetalCullMode::Back);
    // Neither backface flag set and no flipped projection: clockwise.
    EXPECT_EQ(state.winding, MetalWinding::Clockwise);
    EXPECT_EQ(state.fillMode, MetalTriangleFillMode::Lines);
    ASSERT_TRUE(state.depthStencil);
    EXPECT_EQ(state.depthStencil.shimDescriptor().depthCompareFunction, MetalCompareFunction::Less);
    EXPECT_TRUE(state.depthStencil.shimDescriptor().depthWriteEnabled);
}

TEST_F(MetalStateCache, SettersMarkStateDirtyOnlyOnAChange)
{
    const DeviceRasterState* raster = device->CreateRasterState(RasterStateDesc::Default());
    StartFrame();
    device->BeforeDrawCall(false);
    device->SetRasterState(raster);
    // Applying clears both dirty flags, which gives the checks below a clean starting point.
    device->ApplyEncoderState();
    EXPECT_FALSE(device->IsRasterDirty());
    EXPECT_FALSE(device->IsDepthStencilDirty());
    // These five calls repeat what the device already holds: the raster state set above and the
    // initial wireframe, backface, depth and stencil values, where no stencil state goes with
    // reference -1.
    device->SetRasterState(raster);
    device->SetWireframe(false);
    device->SetUserBackfaceMode(false);
    device->SetDepthState(device->GetDefaultDepthState());
    device->SetStencilState(nullptr, -1);
    EXPECT_FALSE(device->IsRasterDirty());
    EXPECT_FALSE(device->IsDepthStencilDirty());
    // The stencil state is still null; the changed reference value alone marks it dirty.
    device->SetStencilState(nullptr, 2);
    EXPECT_TRUE(device->IsDepthStencilDirty());
    device->SetUserBackfaceMode(true);
    EXPECT_TRUE(device->IsRasterDirty());
    EndFrame();
}

TEST_F(MetalStateCache, VertexDescriptorsForChannelsAndForImmediateVertices)
{
    // Position and UV0 of the default layout, colour taken by the program but absent: the default colour.
    SampleTextureUnits(1);
    VertexChannelBindings b;
    b.Bind(0, 1);
    b.Bind(3, 5);
    b.Bind(2, 2);
    // Three channels are bound, but the mask offers only position and UV0, so the colour has to
    // come from the default.
    const MetalVertexDescriptorEntry& entry =
        device->GetVertexDescriptorForDefaultChannels(b, (1u << kVertexChannelPosition) | (1u << kVertexChannelUV0));
    // Addresses are compared: a second request with equal bindings and mask must return the cached
    // entry.
    EXPECT_EQ(&entry, &device->GetVertexDescriptorForDefaultChannels(
                          b, (1u << kVertexChannelPosition) | (1u << kVertexChannelUV0)));
    EXPECT_TRUE(entry.usesDefaultColor);
    EXPECT_EQ(entry.descriptor.attributes[0].format, MetalVertexFormat::Float3);
    EXPECT_EQ(entry.descriptor.attributes[0].bufferIndex, 1u);
    EXPECT_EQ(entry.descriptor.attributes[1].format, MetalVertexFormat::Float4); // colour from buffer 5
    EXPECT_EQ(entry.descriptor.attributes[1].bufferIndex, 5u);
    EXPECT_EQ(entry.descriptor.attributes[2].format, MetalVertexFormat::Float2);
    // Position takes three floats, 12 bytes, so UV0 starts at 12, and its two floats bring the
    // stride to 20.
    EXPECT_EQ(entry.descriptor.attributes[2].offset, 12u);
    EXPECT_EQ(entry.descriptor.layouts[1].stride, 20u);
    // One float4 is 16 bytes, and the constant step function makes every vertex read that same
    // colour.
    EXPECT_EQ(entry.descriptor.layouts[5].stride, 16u);
    EXPECT_EQ(entry.descriptor.layouts[5].stepFunction, MetalVertexStepFunction::Constant);

    // The immediate vertex for a shader's program: the vertex's fields in their order.
    const MetalVertexDescriptorEntry& immediate = device->GetImmediateVertexDescriptor(2, 0x7);
    EXPECT_EQ(immediate.descriptor.layouts[1].stride, 76u);
    EXPECT_EQ(immediate.descriptor.attributes[2].format, MetalVertexFormat::UChar4Normalized);
    // The four colour bytes fill 24 to 27, so the next field starts at 28.
    EXPECT_EQ(immediate.descriptor.attributes[2].offset, 24u);
    EXPECT_EQ(immediate.descriptor.attributes[4].offset, 40u); // uv1 at 28 + 12
    EXPECT_FALSE(immediate.usesDefaultColor);
    EXPECT_TRUE(device->GetImmediateVertexDescriptor(0, 0x21).usesDefaultColor);
}
} // namespace
