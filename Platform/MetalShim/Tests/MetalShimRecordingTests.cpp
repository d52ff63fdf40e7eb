// Draws are recorded with the state they see, read their buffers at execution and are validated there.

#include <gtest/gtest.h>

#include <cstring>

#include "Platform/MetalShim/Tests/MetalShimTestSupport.h"

namespace
{
// Checks how MetalShim records, executes and validates draws, and how it creates pipelines,
// samplers, depth states and other objects. The fixture compiles this shader source, builds a
// pipeline from it and leaves a render encoder open on an 8x8 target. Drawing tests bind
// resources, encode draws, end the encoder and then inspect the frame log, which holds per-draw
// state, the bytes read and the error texts. The expected sizes follow from these structs:
// VUniforms is a 64-byte matrix plus a 16-byte tint, 80 bytes in all, and FUniforms is 16 bytes.
const char* const kSource = R"(#include <metal_stdlib>
using namespace metal;
struct VIn { float4 pos [[attribute(0)]]; };
struct VOut { float4 pos [[position]]; };
struct VUniforms { float4x4 mvp; float4 tint; };
struct FUniforms { float4 color; };
vertex VOut vmain(VIn in [[stage_in]], constant VUniforms& u [[buffer(0)]])
{
    VOut o;
    o.pos = u.mvp * in.pos;
    return o;
}
fragment float4 fmain(VOut in [[stage_in]], constant FUniforms& f [[buffer(0)]],
                      texture2d<float> t [[texture(0)]], sampler s [[sampler(0)]])
{
    return f.color * t.sample(s, float2(0.5));
}
)";

// Holds one device, pipeline, set of buffers and open pass for each test. SetUp leaves the encoder
// open, so a test must end it, either through EndAndRun or with its own endEncoding call.
class MetalShimRecording : public testing::Test
{
protected:
    // A failed ASSERT here is fatal, so googletest skips the test body and no test runs on a null
    // library, pipeline or encoder.
    void SetUp() override
    {
        MetalError error;
        library = device.newLibraryWithSource(kSource, nullptr, &error);
        ASSERT_TRUE(library) << error.localizedFailureReason;
        MetalRenderPipelineDescriptor descriptor;
        descriptor.vertexFunction = library.newFunctionWithName("vmain");
        descriptor.fragmentFunction = library.newFunctionWithName("fmain");
        descriptor.colorAttachments[0].pixelFormat = MetalPixelFormat::BGRA8Unorm;
        descriptor.depthAttachmentPixelFormat = MetalPixelFormat::Depth32Float;
        MetalVertexDescriptor vertices;
        // Attribute 0 is a Float4 at offset 0 of buffer 1. Slot 0 is already taken by the
        // VUniforms constants in the shader, so the vertices need a slot of their own.
        vertices.attributes[0] = {MetalVertexFormat::Float4, 0, 1};
        // The stride of 16 is exactly one Float4, so vertex n occupies bytes 16n to 16n + 16. The
        // byte ranges expected in the tests rest on this.
        vertices.layouts[1] = {16, MetalVertexStepFunction::PerVertex, 1};
        descriptor.vertexDescriptor = vertices;
        pipeline = device.newRenderPipelineStateWithDescriptor(descriptor, &error);
        ASSERT_TRUE(pipeline) << error.localizedFailureReason;
        // 256 bytes leave room to bind the 80-byte constants a second time at offset 128, where
        // they end at byte 208.
        vertexConstants = device.newBufferWithLength(256, 0);
        fragmentConstants = device.newBufferWithLength(16, 0);
        // Room for six vertices, 0 to 5, or 96 bytes. Tests that expect an out-of-range read count
        // on this size.
        positions = device.newBufferWithLength(16 * 6, 0);
        colour = MakeTexture(MetalPixelFormat::BGRA8Unorm, 8, 8);
        depth = MakeTexture(MetalPixelFormat::Depth32Float, 8, 8);
        buffer = device.newCommandQueue().commandBuffer();
        // The pass formats and the 8x8 size must match the pipeline above, since both formats and
        // scissor are compared with the pass when a draw executes.
        MetalRenderPassDescriptor pass;
        pass.colorAttachments[0].texture = colour;
        pass.depthAttachment.texture = depth;
        encoder = buffer.renderCommandEncoderWithDescriptor(pass);
        ASSERT_TRUE(encoder);
    }

    // Binds everything a draw of the pipeline reads.
    void BindAll()
    {
        // Only the pipeline and buffers are set. The shader also uses texture 0 and sampler 0, but
        // the indexed test draws without them and still expects an empty error list.
        encoder.setRenderPipelineState(pipeline);
        encoder.setVertexBuffer(vertexConstants, 0, 0);
        encoder.setVertexBuffer(positions, 0, 1);
        encoder.setFragmentBuffer(fragmentConstants, 0, 0);
    }

    // Ends the encoder before handing the buffer to Finish, so nothing more can be encoded in this
    // pass. Bytes written to a buffer before this call are the ones the draws see.
    const MetalFrameLog& EndAndRun()
    {
        encoder.endEncoding();
        return Finish(buffer);
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    MetalDevice device = MetalCreateSystemDefaultDevice();
    MetalLibrary library;
    MetalRenderPipelineState pipeline;
    MetalBuffer vertexConstants, fragmentConstants, positions;
    MetalTexture colour, depth;
    MetalCommandBuffer buffer;
    MetalRenderCommandEncoder encoder;
};

// Copies the four bytes out with memcpy because a byte vector gives no promise of float alignment.
// The caller must make sure that offset + 4 lies within the vector, as no check is made here.
float FloatAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    float value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}
} // namespace

TEST_F(MetalShimRecording, ADrawSeesTheBytesAtExecutionAndTheStateAtEncoding)
{
    // Sixteen floats of 4 bytes skip the matrix, so tint[0] is at byte 64, the offset read back
    // from the record below.
    float* tint = static_cast<float*>(vertexConstants.contents()) + 16; // after the 64-byte matrix
    tint[0] = 1.0f;
    BindAll();
    encoder.setCullMode(MetalCullMode::Back);
    encoder.setFrontFacingWinding(MetalWinding::CounterClockwise);
    encoder.setDepthBias(2.0f, 1.5f, 0.0f);
    encoder.setStencilReferenceValue(3);
    encoder.setViewport({0, 0, 4, 4, 0, 1});
    encoder.setScissorRect({1, 1, 2, 2});
    MetalDepthStencilDescriptor depthDescriptor;
    depthDescriptor.depthCompareFunction = MetalCompareFunction::LessEqual;
    depthDescriptor.depthWriteEnabled = true;
    depthDescriptor.label = "DepthState_#0";
    MetalDepthStencilState depthState = device.newDepthStencilStateWithDescriptor(depthDescriptor);
    encoder.setDepthStencilState(depthState);
    MetalSamplerState sampler = device.newSamplerStateWithDescriptor(MetalSamplerDescriptor());
    encoder.setFragmentTexture(colour, 0);
    encoder.setFragmentSamplerState(sampler, 0);
    encoder.drawPrimitives(MetalPrimitiveType::Triangle, 0, 3);
    // These changes come after the first draw. Its record must still show Back culling and offset
    // 0, which proves that state is captured for each draw and not taken from the encoder at the
    // end.
    encoder.setCullMode(MetalCullMode::Front);
    encoder.setTriangleFillMode(MetalTriangleFillMode::Lines);
    encoder.setVertexBuffer(vertexConstants, 128, 0);
    // Starts at vertex 2 and takes four, so it reads bytes 32 to 96 and stops exactly at the end
    // of the positions buffer.
    encoder.drawPrimitives(MetalPrimitiveType::TriangleStrip, 2, 4);
    tint[0] = 2.0f; // rewritten after encoding, before commit
    const MetalFrameLog& log = EndAndRun();

    // The streamed errors[0] is evaluated only if the check fails, when the list has at least one
    // entry.
    EXPECT_TRUE(log.errors.empty()) << log.errors[0];
    ASSERT_EQ(log.passes[0].draws.size(), 2u);
    const MetalDrawRecord& first = log.passes[0].draws[0];
    EXPECT_TRUE(first.valid);
    EXPECT_EQ(first.state.cullMode, MetalCullMode::Back);
    EXPECT_EQ(first.state.winding, MetalWinding::CounterClockwise);
    EXPECT_EQ(first.state.depthBias, 2.0f);
    EXPECT_EQ(first.state.depthSlopeScale, 1.5f);
    EXPECT_EQ(first.state.stencilReference, 3u);
    EXPECT_EQ(first.state.scissor.x, 1u);
    EXPECT_EQ(first.state.viewport.width, 4.0);
    EXPECT_TRUE(first.state.depthStencil == depthState);
    EXPECT_EQ(first.state.depthStencil.label(), "DepthState_#0");
    EXPECT_TRUE(first.state.fragmentTextures[0] == colour);
    EXPECT_TRUE(first.state.fragmentSamplers[0] == sampler);
    EXPECT_TRUE(first.state.pipeline == pipeline);

    // The constants: 80 bytes of VUniforms at the bound offset, read at execution.
    const MetalBufferRead* constants = first.read(MetalFunctionType::Vertex, 0);
    ASSERT_NE(constants, nullptr);
    EXPECT_EQ(constants->offset, 0u);
    EXPECT_EQ(constants->bytes.size(), 80u);
    // Finding 2.0 and not the 1.0 present at encoding shows that the contents are read at
    // execution.
    EXPECT_EQ(FloatAt(constants->bytes, 64), 2.0f);
    // The vertices 0..2 of 16 bytes, and the fragment constants.
    const MetalBufferRead* vertices = first.read(MetalFunctionType::Vertex, 1);
    ASSERT_NE(vertices, nullptr);
    EXPECT_EQ(vertices->bytes.size(), 48u);
    ASSERT_NE(first.read(MetalFunctionType::Fragment, 0), nullptr);
    EXPECT_EQ(first.read(MetalFunctionType::Fragment, 0)->bytes.size(), 16u);

    const MetalDrawRecord& second = log.passes[0].draws[1];
    EXPECT_EQ(second.state.cullMode, MetalCullMode::Front);
    EXPECT_EQ(second.state.fillMode, MetalTriangleFillMode::Lines);
    EXPECT_EQ(second.primitiveType, MetalPrimitiveType::TriangleStrip);
    EXPECT_EQ(second.read(MetalFunctionType::Vertex, 0)->offset, 128u);
    EXPECT_EQ(second.read(MetalFunctionType::Vertex, 1)->offset, 32u); // vertices 2..5
    EXPECT_EQ(second.read(MetalFunctionType::Vertex, 1)->bytes.size(), 64u);
}

TEST_F(MetalShimRecording, IndexedDrawsReadTheIndicesAndTheVerticesTheyName)
{
    // Index 9 is a trap: the byte offset of 2 in the draw skips it. If it were read, the vertices
    // would reach byte 160 of a 96-byte buffer and the draw would fail.
    const uint16_t indices[4] = {9, 0, 5, 2};
    MetalBuffer indexBuffer = device.newBufferWithBytes(indices, sizeof(indices), 0);
    BindAll();
    encoder.drawIndexedPrimitives(MetalPrimitiveType::Triangle, 3, MetalIndexType::UInt16, indexBuffer, 2);
    const MetalFrameLog& log = EndAndRun();
    EXPECT_TRUE(log.errors.empty());
    const MetalDrawRecord& draw = log.passes[0].draws[0];
    // The three 16-bit indices 0, 5 and 2, low byte first.
    EXPECT_EQ(draw.indexBytes, (std::vector<uint8_t>{0, 0, 5, 0, 2, 0}));
    const MetalBufferRead* vertices = draw.read(MetalFunctionType::Vertex, 1);
    ASSERT_NE(vertices, nullptr);
    EXPECT_EQ(vertices->offset, 0u);
    // The highest index sets the end of the range: (5 + 1) * 16 = 96, even though only three
    // vertices are named.
    EXPECT_EQ(vertices->bytes.size(), 96u); // vertices 0..5
}

TEST_F(MetalShimRecording, EachValidationRuleRecordsItsError)
{
    // Index 7 needs bytes up to (7 + 1) * 16 = 128, beyond the 96-byte positions buffer. The three
    // indices themselves take 6 bytes, so asking for four in draw 2 overruns the index buffer.
    const uint16_t indices[3] = {0, 1, 7};
    MetalBuffer indexBuffer = device.newBufferWithBytes(indices, sizeof(indices), 0);
    MetalBuffer shortConstants = device.newBufferWithLength(100, 0);

    // Must come before BindAll, which sets the pipeline.
    encoder.drawPrimitives(MetalPrimitiveType::Triangle, 0, 3); // draw 0: no pipeline
    BindAll();
    encoder.drawIndexedPrimitives(MetalPrimitiveType::Triangle, 3, MetalIndexType::UInt16, indexBuffer, 1); // 1
    encoder.drawIndexedPrimitives(MetalPrimitiveType::Triangle, 4, MetalIndexType::UInt16, indexBuffer, 0); // 2
    encoder.drawIndexedPrimitives(MetalPrimitiveType::Triangle, 3, MetalIndexType::UInt16, indexBuffer, 0); // 3
    encoder.drawPrimitives(MetalPrimitiveType::Triangle, 4, 3);                                               // 4
    // From offset 32 the 80 bytes of constants end at 112, past the 100 that exist.
    encoder.setVertexBuffer(shortConstants, 32, 0);
    encoder.drawPrimitives(MetalPrimitiveType::Triangle, 0, 3); // 5
    // A null buffer clears slot 0. Together with a scissor that reaches 4 + 8 = 12 on an 8-wide
    // target, this shows that one draw can record more than one error.
    encoder.setVertexBuffer(MetalBuffer(), 0, 0);
    encoder.setScissorRect({4, 4, 8, 8});
    encoder.drawPrimitives(MetalPrimitiveType::Triangle, 0, 3); // 6
    // Slots run from 0 to 30, so 31 is the first index refused.
    encoder.setVertexBuffer(vertexConstants, 0, 31);
    encoder.endEncoding();
    encoder.drawPrimitives(MetalPrimitiveType::Triangle, 0, 3);
    encoder.setCullMode(MetalCullMode::Back);
    const MetalFrameLog& log = Finish(buffer);
    // Order matters in this comparison. Errors found while encoding come first, even the slot
    // error raised after the seven draws, because the draws are not checked until execution.
    EXPECT_EQ(log.errors,
              (std::vector<std::string>{
                  "pass 0: setVertexBuffer index 31 is beyond the 31 slots",
                  "pass 0: drawPrimitives after endEncoding",
                  "pass 0: setCullMode after endEncoding",
                  "pass 0 draw 0: no render pipeline state is set",
                  "pass 0 draw 1: index buffer offset 1 is not a multiple of 2",
                  "pass 0 draw 2: the indices read bytes 0..8 of a 6-byte index buffer",
                  "pass 0 draw 3: vertex buffer 1 reads bytes 0..128 of a 96-byte buffer",
                  "pass 0 draw 4: vertex buffer 1 reads bytes 64..112 of a 96-byte buffer",
                  "pass 0 draw 5: vertex buffer 0 reads bytes 32..112 of a 100-byte buffer",
                  "pass 0 draw 6: scissor (4, 4) 8x8 leaves the 8x8 target",
                  "pass 0 draw 6: vertex buffer 0 is not bound",
              }));
    // The draw made after endEncoding left an error but no record, so the count is seven and not
    // eight.
    ASSERT_EQ(log.passes[0].draws.size(), 7u);
    for (const MetalDrawRecord& draw : log.passes[0].draws)
    {
        EXPECT_TRUE(draw.executed);
        EXPECT_FALSE(draw.valid);
    }
    // What could be read was still read: draw 5's vertices and fragment constants.
    EXPECT_NE(log.passes[0].draws[5].read(MetalFunctionType::Vertex, 1), nullptr);
    // The read that ran out of range has no entry, so read gives null for it.
    EXPECT_EQ(log.passes[0].draws[5].read(MetalFunctionType::Vertex, 0), nullptr);
}

TEST_F(MetalShimRecording, APipelineForOtherAttachmentsIsAnError)
{
    MetalRenderPipelineDescriptor descriptor = pipeline.shimDescriptor();
    descriptor.colorAttachments[0].pixelFormat = MetalPixelFormat::RGBA8Unorm;
    descriptor.depthAttachmentPixelFormat = MetalPixelFormat::Invalid;
    descriptor.sampleCount = 4;
    MetalError error;
    // Creation succeeds because the descriptor is consistent in itself. The mismatch shows only
    // when a draw meets the pass's attachments.
    MetalRenderPipelineState other = device.newRenderPipelineStateWithDescriptor(descriptor, &error);
    ASSERT_TRUE(other);
    BindAll();
    // Replaces the pipeline set by BindAll. The buffers stay bound, so only the three attachment
    // mismatches are reported.
    encoder.setRenderPipelineState(other);
    encoder.drawPrimitives(MetalPrimitiveType::Point, 0, 1);
    EXPECT_EQ(EndAndRun().errors,
              (std::vector<std::string>{
                  "pass 0 draw 0: the pipeline's colour attachment 0 format 70 differs from the pass's 80",
                  "pass 0 draw 0: the pipeline's depth/stencil formats 0/0 differ from the pass's 252/0",
                  "pass 0 draw 0: the pipeline's sample count 4 differs from the pass's 1"}));
}

TEST_F(MetalShimRecording, CreationCountersCountEachKind)
{
    // SetUp has already created objects on this device, so the test compares against starting
    // values and not against fixed totals.
    const auto count = [&](MetalObjectKind kind) { return device.shimCreationCount(kind); };
    const uint64_t pipelines = count(MetalObjectKind::RenderPipelineState);
    const uint64_t samplers = count(MetalObjectKind::SamplerState);
    const uint64_t depthStates = count(MetalObjectKind::DepthStencilState);
    const uint64_t buffers = count(MetalObjectKind::Buffer);
    const uint64_t textures = count(MetalObjectKind::Texture);
    const uint64_t functions = count(MetalObjectKind::Function);
    const uint64_t encoders = count(MetalObjectKind::RenderCommandEncoder);

    MetalError error;
    EXPECT_TRUE(device.newRenderPipelineStateWithDescriptor(pipeline.shimDescriptor(), &error));
    MetalSamplerDescriptor samplerDescriptor;
    samplerDescriptor.maxAnisotropy = 16;
    device.newSamplerStateWithDescriptor(samplerDescriptor);
    // The same descriptor again: the expected rise of two shows that equal samplers are each
    // counted as a new creation.
    device.newSamplerStateWithDescriptor(samplerDescriptor);
    device.newDepthStencilStateWithDescriptor(MetalDepthStencilDescriptor());
    device.newBufferWithLength(4, 0);
    MakeTexture(MetalPixelFormat::R8Unorm, 1, 1);
    {
        ScopedLogCapture capture;
        MakeTexture(MetalPixelFormat::R8Unorm, 0, 1); // refused: not counted
    }
    library.newFunctionWithName("vmain");
    // No function has this name, so the lookup adds nothing. The repeated lookup of vmain does
    // count, which gives a rise of one.
    library.newFunctionWithName("nothing");

    EXPECT_EQ(count(MetalObjectKind::RenderPipelineState), pipelines + 1);
    EXPECT_EQ(count(MetalObjectKind::SamplerState), samplers + 2);
    EXPECT_EQ(count(MetalObjectKind::DepthStencilState), depthStates + 1);
    EXPECT_EQ(count(MetalObjectKind::Buffer), buffers + 1);
    EXPECT_EQ(count(MetalObjectKind::Texture), textures + 1);
    EXPECT_EQ(count(MetalObjectKind::Function), functions + 1);
    EXPECT_EQ(count(MetalObjectKind::RenderCommandEncoder), encoders);
    EXPECT_EQ(device.shimCreationCount(MetalObjectKind::Count), 0u);
    // This test never runs the command buffer, so it closes the encoder from SetUp itself.
    encoder.endEncoding();
}

TEST_F(MetalShimRecording, InvalidPipelineDescriptorsGiveNullAndTheirReason)
{
    const MetalRenderPipelineDescriptor good = pipeline.shimDescriptor();
    struct Case
    {
        MetalRenderPipelineDescriptor descriptor;
        std::string reason;
    };
    // Each case starts as a copy of the working descriptor and breaks one thing, so its reason can
    // come from that change alone.
    std::vector<Case> cases(8, Case{good, ""});
    cases[0].descriptor.vertexFunction = MetalFunction();
    cases[0].reason = "vertexFunction is not set";
    cases[1].descriptor.vertexFunction = good.fragmentFunction;
    cases[1].reason = "vertexFunction 'fmain' is not a vertex function";
    cases[2].descriptor.fragmentFunction = MetalFunction();
    cases[2].reason = "fragmentFunction is not set";
    cases[3].descriptor.colorAttachments[1].pixelFormat = MetalPixelFormat::ETC2_RGB8;
    cases[3].reason = "colour attachment 1 has pixel format 180, which is not a colour render format";
    cases[4].descriptor.depthAttachmentPixelFormat = MetalPixelFormat::BGRA8Unorm;
    cases[4].reason = "depth attachment pixel format 80 is not a depth format";
    // Only buffer 1 was given a layout in SetUp, so an attribute that reads buffer 2 has no stride
    // to follow.
    cases[5].descriptor.vertexDescriptor->attributes[1] = {MetalVertexFormat::Float2, 0, 2};
    cases[5].reason = "vertex attribute 1 reads buffer 2, which has no layout";
    // Moved to offset 4, the 16-byte attribute ends at 20, past the stride of 16.
    cases[6].descriptor.vertexDescriptor->attributes[0].offset = 4;
    cases[6].reason = "vertex attribute 0 (offset 4, 16 bytes) does not fit the stride 16 of buffer 1";
    cases[7].descriptor.vertexDescriptor.reset();
    cases[7].reason = "vertex function 'vmain' reads [[stage_in]] without a vertex descriptor";
    for (const Case& c : cases)
    {
        // A new error for each case keeps the reason of an earlier one from satisfying the checks.
        MetalError error;
        EXPECT_FALSE(device.newRenderPipelineStateWithDescriptor(c.descriptor, &error)) << c.reason;
        EXPECT_EQ(error.localizedDescription, "Render pipeline state creation failed");
        EXPECT_EQ(error.localizedFailureReason, c.reason);
    }
    encoder.endEncoding();
}

TEST(MetalShimStates, SamplerAnisotropyOutsideItsRangeIsRefused)
{
    MetalDevice device = MetalCreateSystemDefaultDevice();
    MetalSamplerDescriptor descriptor;
    descriptor.minFilter = MetalSamplerMinMagFilter::Linear;
    descriptor.mipFilter = MetalSamplerMipFilter::Linear;
    descriptor.sAddressMode = MetalSamplerAddressMode::Repeat;
    descriptor.label = "Sampler_flt2_wrap0";
    MetalSamplerState sampler = device.newSamplerStateWithDescriptor(descriptor);
    EXPECT_EQ(sampler.label(), "Sampler_flt2_wrap0");
    EXPECT_EQ(sampler.shimDescriptor().sAddressMode, MetalSamplerAddressMode::Repeat);
    // One above the upper limit of 16. This call has no error argument, so the refusal shows as a
    // null state and a log line.
    descriptor.maxAnisotropy = 17;
    // Starts after the successful creation, so the captured log should hold just the line for the
    // refusal.
    ScopedLogCapture capture;
    EXPECT_FALSE(device.newSamplerStateWithDescriptor(descriptor));
    EXPECT_EQ(LogLines(capture), std::vector<std::string>{
                                     "MetalShim: newSamplerStateWithDescriptor: max anisotropy 17 is outside 1..16"});

    MetalDepthStencilDescriptor depth;
    MetalStencilDescriptor front;
    front.stencilCompareFunction = MetalCompareFunction::Equal;
    front.depthStencilPassOperation = MetalStencilOperation::Replace;
    front.readMask = 0x0F;
    depth.frontFaceStencil = front;
    // Copies the descriptor out before the temporary state is destroyed at the end of the
    // statement.
    const MetalDepthStencilDescriptor kept = device.newDepthStencilStateWithDescriptor(depth).shimDescriptor();
    ASSERT_TRUE(kept.frontFaceStencil.has_value());
    // Only the front face was set, and the back face must stay empty and not be filled in from it.
    EXPECT_FALSE(kept.backFaceStencil.has_value());
    EXPECT_EQ(kept.frontFaceStencil->depthStencilPassOperation, MetalStencilOperation::Replace);
    EXPECT_EQ(kept.frontFaceStencil->readMask, 0x0Fu);
}

TEST(MetalShimBundle, AnswersTheDescriptorAndStateClassesOnly)
{
    const char* const names[] = {
        "MTLDepthStencilDescriptor", "MTLStencilDescriptor", "MTLRenderPipelineDescriptor",
        "MTLRenderPipelineColorAttachmentDescriptor", "MTLRenderPassDescriptor", "MTLRenderPassAttachmentDescriptor",
        "MTLRenderPassColorAttachmentDescriptor", "MTLRenderPassDepthAttachmentDescriptor",
        "MTLRenderPassStencilAttachmentDescriptor", "MTLSamplerDescriptor", "MTLVertexDescriptor",
        "MTLVertexAttributeDescriptor", "MTLVertexBufferLayoutDescriptor", "MTLTextureDescriptor"};
    for (const char* name : names)
    {
        const MetalClass found = MetalBundle::Shared().classNamed(name);
        EXPECT_TRUE(found) << name;
        EXPECT_STREQ(found.name(), name);
    }
    // A lookup must fail for a class outside the list, for an empty name and for a listed name in
    // the wrong case, so matching is exact.
    EXPECT_FALSE(MetalBundle::Shared().classNamed("MTLDevice"));
    EXPECT_FALSE(MetalBundle::Shared().classNamed(""));
    EXPECT_FALSE(MetalBundle::Shared().classNamed("mtltexturedescriptor"));
    EXPECT_EQ(MetalCreateSystemDefaultDevice().name(), "Kavra MetalShim (CPU)");
}
