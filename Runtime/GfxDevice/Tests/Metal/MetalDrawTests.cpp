// Draw preparation on the Metal device: the scenes an ES device draws (fixed-function meshes with a
// moving world matrix, translated programs with fog), checked through what each draw would read.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Foundation/Utilities/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/Metal/FixedFunctionMSL.h"
#include "Runtime/GfxDevice/Metal/MetalBuffers.h"
#include "Runtime/GfxDevice/Metal/MetalPrograms.h"
#include "Runtime/GfxDevice/OpenGLES/FixedFunctionStateGLES.h"
#include "Runtime/GfxDevice/Tests/Metal/MetalDeviceTestSupport.h"
#include "Runtime/GfxDevice/TexEnvServices.h"
#include "Runtime/GfxDevice/Tests/Metal/MetalSyntaxCheck.h"
#include "Runtime/GfxDevice/Tests/Metal/MetalTestPrograms.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"

namespace
{
// BuiltinsUnderUniformScaleAndTextureRecords edits a copy of this text by searching for its matrix
// line, so that line's exact spelling matters there.
const char* const kVertexProgram = metaltest::kMvpVertexProgram;

// Its uniform block is a single float4 at buffer 0, which is why the tests below declare a 16-byte
// constant buffer with _Color at offset 0.
const char* const kFragmentProgram =
    "metal_fs\n"
    "#include <metal_stdlib>\n"
    "using namespace metal;\n"
    "struct xlatMtlShaderInput {\n"
    "  half4 xlv_COLOR;\n"
    "};\n"
    "struct xlatMtlShaderOutput {\n"
    "  half4 _glesFragData_0 [[color(0)]];\n"
    "};\n"
    "struct xlatMtlShaderUniform {\n"
    "  float4 _Color;\n"
    "};\n"
    "fragment xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& "
    "_mtl_u [[buffer(0)]])\n"
    "{\n"
    "  xlatMtlShaderOutput _mtl_o;\n"
    "  _mtl_o._glesFragData_0 = half4(_mtl_u._Color);\n"
    "  return _mtl_o;\n"
    "}\n";

// The translation sits in column 3, rows 0 to 2. Several tests read it back from there to
// recognise a draw.
Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetIdentity();
    m.Get(0, 3) = x;
    m.Get(1, 3) = y;
    m.Get(2, 3) = z;
    return m;
}

Matrix4x4f Perspective()
{
    Matrix4x4f m;
    // All 64 bytes are cleared first, so the entries not set below are zero, including the last
    // diagonal one.
    std::memset(m.GetPtr(), 0, 64);
    m.Get(0, 0) = 1.5f;
    m.Get(1, 1) = 2.0f;
    m.Get(2, 2) = -1.02f;
    m.Get(2, 3) = -0.2f;
    // Makes w equal to -z. A point at z = -5 gets w = 5 and a clip depth of 5.1 - 0.2 = 4.9, just
    // inside the far limit.
    m.Get(3, 2) = -1.0f;
    return m;
}

// Adds small mesh builders to the device fixture, along with helpers that read back what a
// recorded draw saw. Meshes made through the builders belong to the fixture, so tests must not
// delete them.
class MetalDraw : public MetalDeviceFixture
{
protected:
    void TearDown() override
    {
        // Deleting a mesh goes through the device, so this has to happen before the base class
        // tears the fixture down.
        for (VBO* vbo : vbos)
            device->DeleteVBO(vbo);
        vbos.clear();
        MetalDeviceFixture::TearDown();
    }

    // Builds a mesh with positions only: one stream, three vertices, three indices.
    MetalVBO* Triangle()
    {
        auto* vbo = static_cast<MetalVBO*>(device->CreateVBO());
        // Both arrays are static, so the pointers handed to the mesh stay valid after this
        // function returns.
        static const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        static const uint16_t indices[3] = {0, 1, 2};
        VertexBufferData data;
        // One channel of three floats at offset 0 of stream 0. The stream below has a mask with
        // only bit 0 set and a stride of 3 x 4 = 12 bytes.
        data.channels[0] = ChannelInfo{0, 0, 0, 3};
        data.streams[0] = StreamInfo{1u, 0u, 12u};
        data.data = reinterpret_cast<const uint8_t*>(positions);
        data.dataSize = sizeof(positions);
        data.vertexCount = 3;
        vbo->UpdateVertexData(data);
        IndexBufferData index;
        index.indices = indices;
        index.count = 3;
        vbo->UpdateIndexData(index);
        vbos.push_back(vbo);
        return vbo;
    }

    // Feeds mesh channel 0 to vertex component 1, the position. Tests that need more inputs add
    // their own bindings to the result.
    static VertexChannelBindings PositionBindings()
    {
        VertexChannelBindings b;
        b.Bind(0, 1);
        return b;
    }

    // Takes the matrix at a byte offset from the data that one shader stage read at one buffer
    // index. If the draw read nothing there, or too little, the result is all zeros and the
    // caller's comparison fails without touching memory out of range.
    static Matrix4x4f ReadMatrix(const MetalDrawRecord& draw, MetalFunctionType stage, uint32_t index, size_t at)
    {
        Matrix4x4f m;
        std::memset(m.GetPtr(), 0, 64);
        const MetalBufferRead* read = draw.read(stage, index);
        // The whole matrix has to fit: at offset 64 the draw must have read at least 128 bytes.
        if (read != nullptr && read->bytes.size() >= at + 64)
            std::memcpy(m.GetPtr(), read->bytes.data() + at, 64);
        return m;
    }

    // The tolerance is absolute and applies to each element, which suits the small numbers used
    // here. Checking goes on after a mismatch, so one run shows all the wrong elements.
    static void ExpectNear(const Matrix4x4f& a, const Matrix4x4f& b)
    {
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(a.GetPtr()[i], b.GetPtr()[i], 1e-6f) << "element " << i;
    }

    // A three-vertex mesh in one interleaved float stream: the given channels (index, offset in floats,
    // dimension), stride in floats.
    MetalVBO* Mesh(const std::vector<std::array<int, 3>>& channels, int strideFloats)
    {
        auto* vbo = static_cast<MetalVBO*>(device->CreateVBO());
        // The values do not matter to the callers, only the layout does. The storage is a member
        // so that it outlives this call, but a second mesh in the same test would overwrite it.
        meshData.assign(size_t(strideFloats) * 3u, 0.5f);
        static const uint16_t indices[3] = {0, 1, 2};
        VertexBufferData data;
        // Offsets are given in floats and stored in bytes, so float 12 becomes byte 48. Offset and
        // stride are both narrowed to 8 bits, which limits them to 63 floats.
        for (const auto& c : channels)
            data.channels[c[0]] = ChannelInfo{0, uint8_t(c[1] * 4), 0, uint8_t(c[2])};
        data.streams[0] = StreamInfo{0u, 0u, uint8_t(strideFloats * 4)};
        // Each channel sets its own bit in the stream mask. Channels 0 to 4 together give 0x1F.
        for (const auto& c : channels)
            data.streams[0].channelMask |= 1u << c[0];
        data.data = reinterpret_cast<const uint8_t*>(meshData.data());
        data.dataSize = uint32_t(meshData.size() * sizeof(float));
        data.vertexCount = 3;
        vbo->UpdateVertexData(data);
        IndexBufferData index;
        index.indices = indices;
        index.count = 3;
        vbo->UpdateIndexData(index);
        vbos.push_back(vbo);
        return vbo;
    }

    // The attribute index a generated vertex function declares for an input; -1 when it has none.
    static int DeclaredAttribute(const std::string& text, const std::string& input)
    {
        // The opening of the attribute is part of the search text, so uses of the input in the
        // function body do not match.
        const std::string declaration = input + " [[attribute(";
        // A hit counts only if a space or tab comes before it. Otherwise a search for a short name
        // could stop inside a longer one that ends the same way, and the search moves on to the
        // next hit.
        for (size_t at = text.find(declaration); at != std::string::npos; at = text.find(declaration, at + 1))
            if (at > 0 && (text[at - 1] == ' ' || text[at - 1] == '\t'))
                return std::atoi(text.c_str() + at + declaration.size());
        return -1;
    }

    // The vertex descriptor the draw's pipeline was made with.
    static MetalVertexDescriptor DrawDescriptor(const MetalDrawRecord& draw)
    {
        // A pipeline without a vertex descriptor yields a default one, so the caller's checks fail
        // instead of reading an empty optional.
        return draw.state.pipeline.shimDescriptor().vertexDescriptor.value_or(MetalVertexDescriptor{});
    }

    // Every mesh made by Triangle or Mesh, kept until TearDown deletes it.
    std::vector<VBO*> vbos;
    // Vertex data of the most recent call to Mesh.
    std::vector<float> meshData;
};

// The ES scene: a fixed-function mesh drawn three times with a moving world matrix, two frames.
TEST_F(MetalDraw, FixedFunctionMeshesGetTheirMatricesAndOnePipeline)
{
    MetalVBO* mesh = Triangle();
    // Projection and view are set once, ahead of the loops, so they have to persist through all
    // draws of both frames. The world matrix comes later because setting the view resets it.
    device->SetProjectionMatrix(Perspective());
    device->SetViewMatrix(Translation(0, 0, -5));
    std::vector<MetalCommandBuffer> frames;
    for (int f = 0; f < 2; ++f)
    {
        StartFrame();
        for (int i = 0; i < 3; ++i)
        {
            // The x offset is the draw number and the y offset the frame number, so no two of the
            // six draws share a matrix.
            device->SetWorldMatrix(Translation(float(i), float(f), 0));
            mesh->DrawVBO(PositionBindings(), 0, 3, 0, 0, 3);
        }
        // Each finished command buffer is kept, and the logs are read only after both frames have
        // been recorded.
        frames.push_back(EndFrame());
    }
    MetalRenderPipelineState first;
    for (int f = 0; f < 2; ++f)
    {
        const auto& draws = frames[size_t(f)].shimFrameLog().passes.at(0).draws;
        ASSERT_EQ(draws.size(), 3u);
        for (int i = 0; i < 3; ++i)
        {
            const MetalDrawRecord& draw = draws[size_t(i)];
            EXPECT_TRUE(draw.valid);
            Matrix4x4f mv;
            Matrix4x4f mvp;
            // View times world, as the device combines them. Draw 2 of frame 1 should end up with
            // the translation (2, 1, -5).
            MultiplyMatrices4x4(Translation(0, 0, -5), Translation(float(i), float(f), 0), mv);
            // The device's own projection is used here and not Perspective(), because the shader
            // gets the version whose depth row has been adjusted.
            MultiplyMatrices4x4(device->GetDeviceProjectionMatrix(), mv, mvp);
            ExpectNear(ReadMatrix(draw, MetalFunctionType::Vertex, 0, 0), mvp);
            // The combined matrix fills the first 64 bytes of the block, so the model-view matrix
            // starts at byte 64.
            ExpectNear(ReadMatrix(draw, MetalFunctionType::Vertex, 0, 64), mv);
            // The first draw's pipeline becomes the reference for the other five, across the frame
            // boundary too.
            if (!first)
                first = draw.state.pipeline;
            EXPECT_TRUE(draw.state.pipeline == first);
            // The fragment block: env colours and the reference, 144 bytes.
            const MetalBufferRead* fragment = draw.read(MetalFunctionType::Fragment, 0);
            ASSERT_NE(fragment, nullptr);
            EXPECT_EQ(fragment->bytes.size(), 144u);
        }
    }
    // Matrices are constants and not part of the pipeline state, so six different draws leave a
    // single cache entry.
    EXPECT_EQ(device->GetPipelineCacheSize(), 1u);
}

// With the GPU holding every frame back, each draw still reads its own constants (no later draw's).
TEST_F(MetalDraw, HeldFramesKeepEveryDrawsConstants)
{
    MetalVBO* mesh = Triangle();
    // No frame completes while the queue is held, so constant memory that an earlier frame still
    // needs must not be reused by a later one.
    MetalShimTesting::SetCompletionDelay([](const MetalCommandBuffer&) { return MetalShimDelay::HoldQueue; });
    std::vector<MetalCommandBuffer> frames;
    for (int f = 0; f < 6; ++f)
    {
        StartFrame();
        for (int i = 0; i < 4; ++i)
        {
            // Ten times the frame plus the draw gives each draw its own number: draw 2 of frame 3
            // uses 32. A wrong value below therefore also shows whose constants were read.
            device->SetWorldMatrix(Translation(float(f * 10 + i), 0, 0));
            mesh->DrawVBO(PositionBindings(), 0, 3, 0, 0, 3);
        }
        // Passing false ends the frame without waiting for it. A wait at this point could not
        // finish, because the queue is held until ReleaseDelayed runs.
        frames.push_back(EndFrame(false));
    }
    // The delay is removed before the held buffers are released, so none of them is held a second
    // time.
    MetalShimTesting::SetCompletionDelay(nullptr);
    MetalShimTesting::ReleaseDelayed();
    for (int f = 0; f < 6; ++f)
    {
        frames[size_t(f)].waitUntilCompleted();
        const auto& draws = frames[size_t(f)].shimFrameLog().passes.at(0).draws;
        ASSERT_EQ(draws.size(), 4u);
        for (int i = 0; i < 4; ++i)
        {
            // No view is set in this test, so the x offset of the model-view matrix is the number
            // given to the world matrix.
            const Matrix4x4f mv = ReadMatrix(draws[size_t(i)], MetalFunctionType::Vertex, 0, 64);
            EXPECT_EQ(mv.Get(0, 3), float(f * 10 + i)) << "frame " << f << " draw " << i;
        }
    }
}

// Translated programs with fog: the fog variant in the pipeline, the fog record at vertex buffer 6 and
// fragment buffer 1, the program's values in its block.
TEST_F(MetalDraw, UserProgramsWithFogBindTheFogRecord)
{
    GpuProgramCreateOutput vertexOutput;
    GpuProgramCreateOutput fragmentOutput;
    std::unique_ptr<GpuProgram> vertex(CreateGpuProgramFromSource(kVertexProgram, vertexOutput));
    std::unique_ptr<GpuProgram> fragment(CreateGpuProgramFromSource(kFragmentProgram, fragmentOutput));
    // Confirms the concrete type, which the static_cast near the end of the test depends on.
    ASSERT_NE(dynamic_cast<GpuProgramMetal*>(vertex.get()), nullptr);
    ASSERT_TRUE(vertex->IsSupported());
    ASSERT_TRUE(fragment->IsSupported());
    EXPECT_EQ(vertexOutput.programKind, 3);

    GpuProgramParameters vertexParams;
    GpuProgramParameters::ConstantBuffer vcb;
    // One 4x4 float matrix takes 64 bytes. The first argument of each parameter added below is its
    // byte offset in this block.
    vcb.size = 64;
    vertexParams.GetConstantBuffers().push_back(vcb);
    vertexParams.AddMatrixParam(0, 0, "glstate_matrix_mvp", 4, 4, 0, nullptr);
    GpuProgramParameters fragmentParams;
    GpuProgramParameters::ConstantBuffer fcb;
    fcb.size = 16;
    fragmentParams.GetConstantBuffers().push_back(fcb);
    fragmentParams.AddVectorParam(0, 0, 4, "_Color", 0, nullptr);
    const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};

    MetalVBO* mesh = Triangle();
    StartFrame();
    GfxFogParams fog{};
    fog.mode = 1;
    fog.color = Vector4f(1, 0, 0, 1);
    fog.start = 1.0f;
    fog.end = 11.0f;
    device->EnableFog(fog);
    GpuProgram* programs[kShaderTypeCount] = {nullptr, vertex.get(), fragment.get()};
    const GpuProgramParameters* params[kShaderTypeCount] = {nullptr, &vertexParams, &fragmentParams};
    // Only the fragment stage brings values. The vertex stage's single parameter is a builtin
    // matrix that the device fills in, so its buffer can be null.
    const uint8_t* buffers[kShaderTypeCount] = {nullptr, nullptr, reinterpret_cast<const uint8_t*>(color)};
    device->SetShadersThreadable(programs, params, buffers);
    mesh->DrawVBO(PositionBindings(), 0, 3, 0, 0, 3);
    // Read straight after the draw, while the offset still belongs to this frame's fog record.
    const uint64_t fogOffset = device->GetFogOffset();
    const MetalCommandBuffer done = EndFrame();
    const MetalDrawRecord& draw = done.shimFrameLog().passes.at(0).draws.at(0);
    EXPECT_TRUE(draw.valid) << (done.shimFrameLog().errors.empty() ? "" : done.shimFrameLog().errors[0]);
    EXPECT_TRUE(draw.state.vertexBuffers[6].buffer == device->GetFogBuffer());
    EXPECT_EQ(draw.state.vertexBuffers[6].offset, fogOffset);
    EXPECT_TRUE(draw.state.fragmentBuffers[1].buffer == device->GetFogBuffer());
    // Both stages share one fog buffer. The vertex stage sees the record from its start, the
    // fragment stage from 16 bytes further on.
    EXPECT_EQ(draw.state.fragmentBuffers[1].offset, fogOffset + 16);
    const MetalRenderPipelineDescriptor pipeline = draw.state.pipeline.shimDescriptor();
    // Compares function objects: the pipeline must hold the vertex program's function for variant
    // 1, chosen because fog is on.
    EXPECT_TRUE(pipeline.vertexFunction == static_cast<GpuProgramMetal*>(vertex.get())->GetFunction(1));
    const MetalBufferRead* values = draw.read(MetalFunctionType::Fragment, 0);
    ASSERT_NE(values, nullptr);
    // The block may be longer than its contents, so only a lower limit is checked before 16 bytes
    // are compared.
    ASSERT_GE(values->bytes.size(), 16u);
    EXPECT_EQ(std::memcmp(values->bytes.data(), color, 16), 0);
}

// StartFrame is left out on purpose here, for both a mesh draw and an immediate batch. Nothing is
// checked beyond reaching the end, and log output is captured without being inspected.
TEST_F(MetalDraw, DrawsBeforeAnyTargetIsChosenDoNotCrash)
{
    MetalVBO* mesh = Triangle();
    ScopedLogCapture capture;
    mesh->DrawVBO(PositionBindings(), 0, 3, 0, 0, 3);
    device->ImmediateBegin(kPrimitiveTriangles);
    device->ImmediateVertex(0, 0, 0);
    device->ImmediateVertex(1, 0, 0);
    device->ImmediateVertex(0, 1, 0);
    device->ImmediateEnd();
    SUCCEED();
}

TEST_F(MetalDraw, TheFixedFunctionKeyFollowsTheMetalRules)
{
    FixedFunctionStateKey key;
    VertexChannelBindings bindings;
    bindings.Bind(0, 1);
    bindings.Bind(1, 3);
    BlendStateDesc blend = BlendStateDesc::Default();
    // Alpha function 8 is expected as 0 in the key, so it shares programs with states that have no
    // alpha test. Function 4 further down is kept as it is.
    blend.alphaTest = 8;
    device->SetBlendState(device->CreateBlendState(blend), 0.5f);
    device->SetFFLighting(true, true, 2);
    GfxVertexLight light{};
    light.type = kGfxLightDirectional;
    device->SetLight(0, light);
    device->SetLight(1, light);
    // Leaves lights 0 and 1 in use by setting the count to 2.
    device->DisableLights(2);
    device->BuildFixedFunctionKey(key, bindings);
    EXPECT_EQ(key.alphaTest, 0);
    EXPECT_EQ(key.lightCount, 2);
    // Each light's type takes four bits, lowest light first. Two directional lights of type 1 give
    // 1 + (1 << 4) = 0x11.
    EXPECT_EQ(key.lightTypes, 0x11u);
    // The whole flag word is compared, so an extra flag fails as well. The missing colour binding
    // sets the no-vertex-colour flag, and the normal bound at channel 1 sets the has-normal flag.
    EXPECT_EQ(key.flags, kFFFlagLighting | kFFFlagSpecular | kFFFlagAllLightsDirectional |
                             kFFFlagColorMaterialAmbientDiffuse | kFFFlagNoVertexColor | kFFFlagHasNormal);
    EXPECT_EQ(key.flags & kFFFlagPoints, 0);
    EXPECT_EQ(key.unitCount, 0);
    EXPECT_EQ(key.spare, 0);

    blend.alphaTest = 4;
    device->SetBlendState(device->CreateBlendState(blend), 0.5f);
    // The second build reuses the same key and device, so fields from the first must be
    // overwritten. The two lights still exist, but with lighting off the key has to count none.
    device->SetFFLighting(false, false, 0);
    GfxFogParams fog{};
    fog.mode = 2;
    device->EnableFog(fog);
    // Binding a colour channel is enough to drop the no-vertex-colour flag.
    bindings.Bind(2, 2);
    device->BuildFixedFunctionKey(key, bindings);
    EXPECT_EQ(key.alphaTest, 4);
    EXPECT_EQ(key.lightCount, 0);
    EXPECT_EQ(key.fogMode, 2);
    EXPECT_EQ(key.flags & kFFFlagNoVertexColor, 0);
}

// A two-stage combiner set: its words reach the fixed-function key and the generated fragment text
// (modulate by the vertex colour, then a lerp by the unit's constant alpha); a set made without stage
// descriptions passes the previous stage on.
TEST_F(MetalDraw, CombinerWordsReachTheKeyAndTheGeneratedText)
{
    // Modulate texture by the primary colour (alpha: the primary colour); lerp previous to texture by the
    // constant's alpha.
    const uint32_t modulate = 3u | 1u << 8 | 1u << 16 | 1u << 24;
    const uint32_t primaryAlpha = 3u << 16 | 1u << 18 | 1u << 24;
    const uint32_t lerp = 2u << 8 | 0x8000u | 1u << 16 | 1u << 24;
    ShaderCombinerStage stages[2];
    stages[0].colorCombiner = modulate;
    stages[0].alphaCombiner = primaryAlpha;
    // Stage 1 uses the same word for colour and alpha, so the generator can write it as one rgba
    // statement. Stage 0 has two different words and needs separate rgb and alpha statements, as
    // the search further down expects.
    stages[1].colorCombiner = lerp;
    stages[1].alphaCombiner = lerp;
    std::vector<std::string> sources;
    // The checker sees each text on its way to the compiler and accepts it after storing a copy.
    // It holds a reference to a local, which is why it is removed once the frame is done.
    shell.device.shimSetSourceChecker([&sources](const std::string& source, std::string&) {
        sources.push_back(source);
        return true;
    });
    MetalVBO* mesh = Triangle();
    VertexChannelBindings bindings = PositionBindings();
    bindings.Bind(1, 3);
    StartFrame();
    TextureCombinersHandle combiners = device->CreateTextureCombiners(2, stages, nullptr, false, false);
    BuiltinTextureBinding textures[2];
    textures[0].SetDefault();
    textures[1].SetDefault();
    // The constant's value of 0.5 does not appear in the generated text, which refers to the
    // unit's uniform by name.
    Vector4f colors[2] = {Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0.5f)};
    device->SetTextureCombinersThreadable(combiners, textures, colors);
    FixedFunctionStateKey key;
    // Built from the same state and bindings as the draw that follows, so it describes the program
    // which that draw uses.
    device->BuildFixedFunctionKey(key, bindings);
    EXPECT_EQ(key.unitCount, 2);
    EXPECT_EQ(key.colorCombiners[0], modulate);
    EXPECT_EQ(key.alphaCombiners[0], primaryAlpha);
    EXPECT_EQ(key.colorCombiners[1], lerp);
    EXPECT_EQ(key.alphaCombiners[1], lerp);
    mesh->DrawVBO(bindings, 0, 3, 0, 0, 3);
    const MetalCommandBuffer done = EndFrame();
    shell.device.shimSetSourceChecker(nullptr);
    ASSERT_EQ(done.shimFrameLog().passes.at(0).draws.size(), 1u);
    EXPECT_TRUE(done.shimFrameLog().passes[0].draws[0].valid);
    // All three statements must be found in one and the same text. Finding them spread over
    // several would not show that the stages are chained.
    bool found = false;
    for (const std::string& source : sources)
        found = found || (source.find("color.rgb = (texture).rgb * (mtl_i.v_color).rgb;") != std::string::npos &&
                          source.find("color.a = (mtl_i.v_color).a;") != std::string::npos &&
                          source.find("color = mix((prev).rgba, (texture).rgba, (mtl_u.textureEnvColor1).a);") !=
                              std::string::npos);
    EXPECT_TRUE(found) << sources.size() << " texts compiled";
    EXPECT_EQ(GenerateFixedFunctionMSL(key).find("Unknown combiner"), std::string::npos);
    device->DeleteTextureCombiners(combiners);

    combiners = device->CreateTextureCombiners(1, nullptr, nullptr, false, false);
    device->SetTextureCombinersThreadable(combiners, textures, colors);
    device->BuildFixedFunctionKey(key, bindings);
    EXPECT_EQ(key.unitCount, 1);
    // Without descriptions both words are 1 << 24, the same word that the descriptor tests below
    // use to pass the previous stage on.
    EXPECT_EQ(key.colorCombiners[0], 1u << 24);
    EXPECT_EQ(key.alphaCombiners[0], 1u << 24);
    device->DeleteTextureCombiners(combiners);
}

// Fixed-function draws: the descriptor holds exactly the inputs the generated vertex function declares,
// at the indices it declares them. A lit mesh without colour material does not read its bound colour;
// a bound texture coordinate of a unit whose combiners do not sample is not read either.
TEST_F(MetalDraw, DescriptorsFollowTheGeneratedProgramsInputs)
{
    // One state to draw with, and the byte offsets expected in the vertex descriptor.
    struct Case
    {
        const char* name;
        bool lit;
        int units;            // combiner stages; the last one samples, the others pass the previous on
        int normalOffset;     // bytes, -1: not in the descriptor
        int colorOffset;      // bytes, -1: not in the descriptor
        int texCoord1Offset;  // bytes, -1: not in the descriptor
    };
    const Case cases[] = {
        {"lit without colour material", true, 0, 12, -1, -1},
        {"unlit reads the colour", false, 0, 12, 24, -1},
        {"unused unit 0, sampled unit 1", false, 2, 12, 24, 48},
    };
    // Position 0, normal 12, colour 24 (float4), uv0 40, uv1 48; stride 56.
    MetalVBO* mesh = Mesh({{0, 0, 3}, {1, 3, 3}, {2, 6, 4}, {3, 10, 2}, {4, 12, 2}}, 14);
    // All five channels are bound in every case, so an attribute missing from the descriptor was
    // dropped because the program does not read it.
    VertexChannelBindings bindings;
    bindings.Bind(0, 1);
    bindings.Bind(1, 3);
    bindings.Bind(2, 2);
    bindings.Bind(3, 5);
    bindings.Bind(4, 6);
    const uint32_t passPrevious = 1u << 24;
    const uint32_t sample = 1u << 8 | 1u << 16 | 1u << 24;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StartFrame();
        ShaderCombinerStage stages[2];
        // With two units, unit 0 passes the previous stage on and unit 1 samples. With no units
        // the loop does not run and the stage array goes unused.
        for (int unit = 0; unit < c.units; ++unit)
            stages[unit].colorCombiner = stages[unit].alphaCombiner = unit + 1 == c.units ? sample : passPrevious;
        BuiltinTextureBinding textures[2];
        textures[0].SetDefault();
        textures[1].SetDefault();
        Vector4f colors[2] = {Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0)};
        // The cases without units still set an empty combiner set, so no units are carried over
        // from another case.
        TextureCombinersHandle combiners = device->CreateTextureCombiners(c.units, stages, nullptr, false, false);
        device->SetTextureCombinersThreadable(combiners, textures, colors);
        device->SetFFLighting(c.lit, false, 0);
        GfxVertexLight light{};
        light.type = kGfxLightDirectional;
        device->SetLight(0, light);
        // The light set above counts only in the lit case. Otherwise the count drops to 0 and slot
        // 0 is cleared again.
        device->DisableLights(c.lit ? 1 : 0);
        FixedFunctionStateKey key;
        device->BuildFixedFunctionKey(key, bindings);
        // The text is generated from the key while the state used by the draw is still in place,
        // before the frame ends.
        const std::string text = GenerateFixedFunctionVertexMSL(key);
        mesh->DrawVBO(bindings, 0, 3, 0, 0, 3);
        const MetalCommandBuffer done = EndFrame();
        device->DeleteTextureCombiners(combiners);
        ASSERT_EQ(done.shimFrameLog().passes.at(0).draws.size(), 1u);
        const MetalDrawRecord& draw = done.shimFrameLog().passes[0].draws[0];
        EXPECT_TRUE(draw.valid);
        const MetalVertexDescriptor d = DrawDescriptor(draw);

        // Every declared input has its attribute with the expected bytes; nothing else is described.
        int declared = 0;
        // Unit 0's coordinates are expected to be absent in every case: either there are no units
        // or unit 0 only passes the previous stage on.
        for (auto [input, offset] : {std::pair<const char*, int>{"pos", 0}, {"normal", c.normalOffset},
                                     {"color", c.colorOffset}, {"texcoord0", -1}, {"texcoord1", c.texCoord1Offset}})
        {
            SCOPED_TRACE(input);
            const int index = DeclaredAttribute(text, input);
            // Checks both directions at once: an input must be declared exactly when an offset is
            // expected for it.
            EXPECT_EQ(index >= 0, offset >= 0);
            if (index < 0 || offset < 0)
                continue;
            ++declared;
            EXPECT_NE(d.attributes[size_t(index)].format, MetalVertexFormat::Invalid);
            EXPECT_EQ(d.attributes[size_t(index)].offset, uint64_t(offset));
            EXPECT_EQ(d.attributes[size_t(index)].bufferIndex, 1u);
        }
        // The declared inputs must fill the indices from 0 without gaps. The third case declares
        // position, normal, colour and the second coordinate set, so attributes 0 to 3 are
        // described and the rest are not.
        for (size_t index = 0; index < d.attributes.size(); ++index)
            EXPECT_EQ(d.attributes[index].format != MetalVertexFormat::Invalid, int(index) < declared)
                << "attribute " << index;
        // The stride stays that of the whole vertex, 14 floats or 56 bytes, however many inputs
        // are left out.
        EXPECT_EQ(d.layouts[1].stride, 56u);
    }
}

// Immediate batches on the fixed-function path: only the coordinates of sampled units are described,
// at the generated function's indices.
TEST_F(MetalDraw, ImmediateDescriptorsSkipUnitsTheProgramDoesNotSample)
{
    StartFrame();
    ShaderCombinerStage stages[3];
    // Only unit 1 samples its texture. Units 0 and 2 lie on either side of it and just pass the
    // previous stage on.
    stages[0].colorCombiner = stages[0].alphaCombiner = 1u << 24;
    stages[1].colorCombiner = stages[1].alphaCombiner = 1u << 8 | 1u << 16 | 1u << 24;
    stages[2].colorCombiner = stages[2].alphaCombiner = 1u << 24;
    BuiltinTextureBinding textures[3];
    Vector4f colors[3];
    for (int unit = 0; unit < 3; ++unit)
    {
        textures[unit].SetDefault();
        colors[unit] = Vector4f(0, 0, 0, 0);
    }
    TextureCombinersHandle combiners = device->CreateTextureCombiners(3, stages, nullptr, false, false);
    device->SetTextureCombinersThreadable(combiners, textures, colors);
    device->ImmediateBegin(kPrimitiveTriangles);
    for (int i = 0; i < 3; ++i)
    {
        // The coordinate is set before the vertex because a vertex takes on the current attributes
        // at the moment it is issued.
        device->ImmediateTexCoord(1, 0.5f, 0.5f, 0.0f);
        device->ImmediateVertex(float(i), 0.0f, 0.0f);
    }
    device->ImmediateEnd();
    // The batch has no mesh bindings, so the key for the comparison text is built with a plain
    // position binding.
    VertexChannelBindings positionOnly = PositionBindings();
    FixedFunctionStateKey key;
    device->BuildFixedFunctionKey(key, positionOnly);
    const std::string text = GenerateFixedFunctionVertexMSL(key);
    const MetalCommandBuffer done = EndFrame();
    device->DeleteTextureCombiners(combiners);
    ASSERT_EQ(done.shimFrameLog().passes.at(0).draws.size(), 1u);
    const MetalDrawRecord& draw = done.shimFrameLog().passes[0].draws[0];
    EXPECT_TRUE(draw.valid);
    const MetalVertexDescriptor d = DrawDescriptor(draw);
    EXPECT_EQ(DeclaredAttribute(text, "pos"), 0);
    EXPECT_EQ(DeclaredAttribute(text, "texcoord0"), -1);
    EXPECT_EQ(DeclaredAttribute(text, "texcoord2"), -1);
    // Unit 0 declares nothing, so unit 1's coordinates follow the position directly at index 1.
    // The checks below depend on that index.
    ASSERT_EQ(DeclaredAttribute(text, "texcoord1"), 1);
    EXPECT_EQ(d.attributes[0].format, MetalVertexFormat::Float3);
    EXPECT_EQ(d.attributes[0].offset, 0u);
    // Each of the four units holds three floats, 48 bytes in all, which leaves 28 of the 76 bytes
    // before them. Unit 1 therefore starts at 28 + 12 = 40.
    EXPECT_EQ(d.attributes[1].format, MetalVertexFormat::Float3);
    EXPECT_EQ(d.attributes[1].offset, 40u); // unit 1's coordinates in the 76-byte vertex
    EXPECT_EQ(d.attributes[2].format, MetalVertexFormat::Invalid);
    EXPECT_EQ(d.layouts[1].stride, 76u);
}

// Under the layer's strict library mode (every text checked against the mock header), generated programs
// of lit, fogged and eight-light states compile and draw.
TEST_F(MetalDraw, GeneratedProgramsPassTheStrictLibraryCheck)
{
    // The checker's reason is passed on as the compile error, so a refused text explains itself.
    shell.device.shimSetSourceChecker([](const std::string& source, std::string& reason) {
        return CheckMetalSyntax(source, reason);
    });
    MetalVBO* mesh = Triangle();
    VertexChannelBindings bindings = PositionBindings();
    bindings.Bind(1, 3);
    StartFrame();
    device->SetFFLighting(true, false, 1);
    GfxVertexLight light{};
    for (int i = 0; i < 8; ++i)
    {
        // Going through the types in turn gives three spot, three directional and two point
        // lights, so one program has to handle all three kinds.
        light.type = i % 3; // 0 spot, 1 directional, 2 point
        device->SetLight(i, light);
    }
    // Here the call switches nothing off. Its effect is to set the light count to the full 8.
    device->DisableLights(8);
    GfxFogParams fog{};
    fog.mode = 3;
    fog.density = 0.1f;
    device->EnableFog(fog);
    mesh->DrawVBO(bindings, 0, 3, 0, 0, 3);
    const MetalCommandBuffer done = EndFrame();
    shell.device.shimSetSourceChecker(nullptr);
    ASSERT_EQ(done.shimFrameLog().passes.at(0).draws.size(), 1u);
    EXPECT_TRUE(done.shimFrameLog().passes[0].draws[0].valid);
    // A refused program would be counted here as a skipped draw, so zero confirms that the
    // generated text was accepted.
    EXPECT_EQ(device->GetSkippedFixedFunctionDraws(), 0);
}

// A generated text that does not compile: the draw is skipped (reported once), no pipeline is made.
TEST_F(MetalDraw, AFailedGeneratedProgramSkipsItsDraws)
{
    // Every text is refused with a reason that can be recognised in the log further down.
    shell.device.shimSetSourceChecker([](const std::string&, std::string& reason) {
        reason = "refused for the test";
        return false;
    });
    MetalVBO* mesh = Triangle();
    ScopedLogCapture capture;
    StartFrame();
    // A state no other test uses: its programs are cached as failed for the rest of the process.
    BlendStateDesc blend = BlendStateDesc::Default();
    blend.alphaTest = 6;
    device->SetBlendState(device->CreateBlendState(blend), 0.5f);
    GfxFogParams fog{};
    fog.mode = 1;
    fog.start = 0.0f;
    fog.end = 3.0f;
    device->EnableFog(fog);
    // Taken before the draws, so the later comparison shows growth and does not depend on what the
    // cache already holds.
    const size_t pipelines = device->GetPipelineCacheSize();
    mesh->DrawVBO(PositionBindings(), 0, 3, 0, 0, 3);
    // The second draw meets the program that has just failed. It must be skipped and counted as
    // well, so the counter ends at 2.
    mesh->DrawVBO(PositionBindings(), 0, 3, 0, 0, 3);
    const MetalCommandBuffer done = EndFrame();
    shell.device.shimSetSourceChecker(nullptr);
    EXPECT_EQ(device->GetSkippedFixedFunctionDraws(), 2);
    EXPECT_EQ(device->GetPipelineCacheSize(), pipelines);
    // Either outcome is accepted: no pass recorded at all, or a pass that contains no draws.
    EXPECT_TRUE(done.shimFrameLog().passes.empty() || done.shimFrameLog().passes[0].draws.empty());
    bool reported = false;
    for (const std::string& text : capture.Texts())
        reported = reported || text.find("refused for the test") != std::string::npos;
    EXPECT_TRUE(reported);
}

// Texgen 4 on a world scaled by 2: the texture matrix is MV with its first three columns halved and no
// translation; units past the count read the identity.
TEST_F(MetalDraw, CubeReflectionTextureMatricesUndoTheWorldScale)
{
    MetalVBO* mesh = Triangle();
    StartFrame();
    TextureCombinersHandle combiners = device->CreateTextureCombiners(1, nullptr, nullptr, false, false);
    BuiltinTextureBinding binding;
    binding.SetDefault();
    binding.texGen = 4;
    binding.dimension = 4;
    Vector4f colors[1] = {Vector4f(0, 0, 0, 0)};
    // The set has one unit, so passing the address of a single binding is enough.
    device->SetTextureCombinersThreadable(combiners, &binding, colors);
    Matrix4x4f world;
    world.SetIdentity();
    world.Get(0, 0) = world.Get(1, 1) = world.Get(2, 2) = 2.0f;
    world.Get(0, 3) = 3.0f;
    // The view goes first because setting it resets the world matrix.
    device->SetViewMatrix(Translation(0, 0, -5));
    device->SetWorldMatrix(world);
    VertexChannelBindings bindings = PositionBindings();
    bindings.Bind(1, 3);
    mesh->DrawVBO(bindings, 0, 3, 0, 0, 3);
    const MetalCommandBuffer done = EndFrame();
    device->DeleteTextureCombiners(combiners);
    const MetalDrawRecord& draw = done.shimFrameLog().passes.at(0).draws.at(0);
    // Unit 0's texture matrix starts at byte 256, after four 64-byte matrices. Unit 1's follows at
    // 320.
    const Matrix4x4f texture0 = ReadMatrix(draw, MetalFunctionType::Vertex, 0, 256);
    Matrix4x4f mv;
    MultiplyMatrices4x4(Translation(0, 0, -5), world, mv);
    // All four rows of the first three columns are compared. The model-view diagonal of 2 times
    // 0.5 gives 1, so the scale is gone from the directions.
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 4; ++row)
            EXPECT_FLOAT_EQ(texture0.Get(row, column), mv.Get(row, column) * 0.5f);
    // The model-view matrix carries the offsets 3 and -5 in these places, so the zeros show that
    // the translation was removed and not merely halved.
    EXPECT_EQ(texture0.Get(0, 3), 0.0f);
    EXPECT_EQ(texture0.Get(2, 3), 0.0f);
    Matrix4x4f identity;
    identity.SetIdentity();
    ExpectNear(ReadMatrix(draw, MetalFunctionType::Vertex, 0, 320), identity);
}

// A translated program's built-ins under uniform scale (mode 1, s = 0.5): _World2Object inverts W with its
// 3x3 halved, kavra_Scale carries s; a fragment texture record sets the unit's texgen and matrix.
TEST_F(MetalDraw, BuiltinsUnderUniformScaleAndTextureRecords)
{
    std::string vertexText = kVertexProgram;
    // The replaced line is 31 characters long, counting its line break. If the line is not found,
    // replace throws instead of editing the wrong place.
    vertexText.replace(vertexText.find("  float4x4 glstate_matrix_mvp;\n"), 31,
                       "  float4x4 _World2Object;\n  float4 kavra_Scale;\n  float4x4 glstate_matrix_mvp;\n");
    GpuProgramCreateOutput vertexOutput;
    GpuProgramCreateOutput fragmentOutput;
    std::unique_ptr<GpuProgram> vertex(CreateGpuProgramFromSource(vertexText.c_str(), vertexOutput));
    std::unique_ptr<GpuProgram> fragment(CreateGpuProgramFromSource(kFragmentProgram, fragmentOutput));
    ASSERT_TRUE(vertex->IsSupported());

    GpuProgramParameters vertexParams;
    GpuProgramParameters::ConstantBuffer vcb;
    // A 64-byte matrix, a 16-byte vector and another 64-byte matrix make 144 bytes. The offsets 0,
    // 64 and 80 follow the order of the fields inserted above.
    vcb.size = 144;
    vertexParams.GetConstantBuffers().push_back(vcb);
    vertexParams.AddMatrixParam(0, 0, "_World2Object", 4, 4, 0, nullptr);
    vertexParams.AddVectorParam(64, 0, 4, "kavra_Scale", 0, nullptr);
    vertexParams.AddMatrixParam(80, 0, "glstate_matrix_mvp", 4, 4, 0, nullptr);
    GpuProgramParameters fragmentParams;
    GpuProgramParameters::ConstantBuffer fcb;
    fcb.size = 16;
    fragmentParams.GetConstantBuffers().push_back(fcb);
    fragmentParams.AddVectorParam(0, 0, 4, "_Color", 0, nullptr);
    fragmentParams.AddTextureParam(0, 0, "_MainTex", 2, nullptr);
    // The texture record comes directly after the 16-byte constant block. The vector starts out as
    // zeros, so _Color is black in this test.
    std::vector<uint8_t> fragmentValues(16 + sizeof(ResolvedTextureBinding));
    BuiltinTextureBinding texture;
    texture.SetDefault();
    texture.dimension = 2;
    texture.texGen = 3;
    // The flag has to be false for the matrix to count. The device stage is checked for both
    // below.
    texture.identityMatrix = false;
    texture.textureMatrix = Translation(0.5f, 0, 0);
    ResolvedTextureBinding resolved;
    resolved.Resolve(texture);
    std::memcpy(fragmentValues.data() + 16, &resolved, sizeof(resolved));

    MetalVBO* mesh = Triangle();
    StartFrame();
    device->SetNormalizationBackface(1, false);
    // The world matrix set next scales by 2, and this is the matching inverse, 1 / 2.
    device->SetInverseScale(0.5f);
    Matrix4x4f world = Translation(4, 0, 0);
    world.Get(0, 0) = world.Get(1, 1) = world.Get(2, 2) = 2.0f;
    device->SetWorldMatrix(world);
    GpuProgram* programs[kShaderTypeCount] = {nullptr, vertex.get(), fragment.get()};
    const GpuProgramParameters* params[kShaderTypeCount] = {nullptr, &vertexParams, &fragmentParams};
    const uint8_t* buffers[kShaderTypeCount] = {nullptr, nullptr, fragmentValues.data()};
    device->SetShadersThreadable(programs, params, buffers);
    // The stage already holds the record before any draw, so applying the fragment program's
    // parameters is what set it.
    EXPECT_EQ(device->GetTextureStage(0).texGen, 3);
    EXPECT_EQ(device->GetTextureStage(0).identityMatrix, 0);
    EXPECT_EQ(device->GetTextureStage(0).matrix.Get(0, 3), 0.5f);
    mesh->DrawVBO(PositionBindings(), 0, 3, 0, 0, 3);
    const MetalCommandBuffer done = EndFrame();
    const MetalDrawRecord& draw = done.shimFrameLog().passes.at(0).draws.at(0);
    // Halving the 3x3 part of the world matrix leaves a pure translation by 4, whose inverse is a
    // translation by -4. A plain inverse would instead have 0.5 on the diagonal and an offset of
    // -2.
    ExpectNear(ReadMatrix(draw, MetalFunctionType::Vertex, 0, 0), Translation(-4, 0, 0));
    const MetalBufferRead* read = draw.read(MetalFunctionType::Vertex, 0);
    ASSERT_NE(read, nullptr);
    ASSERT_GE(read->bytes.size(), 80u);
    float scale[4];
    std::memcpy(scale, read->bytes.data() + 64, 16);
    // Only the w component of kavra_Scale is checked, as that is where the inverse scale is
    // stored.
    EXPECT_EQ(scale[3], 0.5f);
    Matrix4x4f mvp;
    // The combined matrix uses the world matrix with its full scale of 2. The adjustment applies
    // to _World2Object alone, and no view is set.
    MultiplyMatrices4x4(device->GetDeviceProjectionMatrix(), world, mvp);
    ExpectNear(ReadMatrix(draw, MetalFunctionType::Vertex, 0, 80), mvp);
}

// A program whose constants would not fit one ring buffer: refused with an error, nothing drawn, nothing
// written past the buffer.
TEST_F(MetalDraw, ALayoutLargerThanARingBufferSkipsTheDraw)
{
    GpuProgramCreateOutput vertexOutput;
    GpuProgramCreateOutput fragmentOutput;
    std::unique_ptr<GpuProgram> vertex(CreateGpuProgramFromSource(kVertexProgram, vertexOutput));
    std::unique_ptr<GpuProgram> fragment(CreateGpuProgramFromSource(kFragmentProgram, fragmentOutput));
    GpuProgramParameters vertexParams;
    GpuProgramParameters::ConstantBuffer huge;
    // The block is 524288 + 16 bytes, only just over what one buffer holds, so the limit itself is
    // tested.
    huge.size = 0x80000 + 16;
    vertexParams.GetConstantBuffers().push_back(huge);
    // The matrix starts exactly where a full buffer ends, so writing it would fall entirely
    // outside.
    vertexParams.AddMatrixParam(0x80000, 0, "glstate_matrix_mvp", 4, 4, 0, nullptr);
    GpuProgramParameters fragmentParams;
    MetalVBO* mesh = Triangle();
    ScopedLogCapture capture;
    StartFrame();
    GpuProgram* programs[kShaderTypeCount] = {nullptr, vertex.get(), fragment.get()};
    const GpuProgramParameters* params[kShaderTypeCount] = {nullptr, &vertexParams, &fragmentParams};
    // No value buffers are needed, since the vertex matrix is a builtin and the fragment stage has
    // no parameters.
    device->SetShadersThreadable(programs, params, nullptr);
    mesh->DrawVBO(PositionBindings(), 0, 3, 0, 0, 3);
    const MetalCommandBuffer done = EndFrame();
    EXPECT_TRUE(AnyLineContains(capture, "does not fit in one 524288-byte buffer"));
    EXPECT_TRUE(done.shimFrameLog().passes.empty() || done.shimFrameLog().passes[0].draws.empty());
}
} // namespace

namespace
{
// One texture environment (handle 1): a 2D texture with sphere-map texgen and a constant colour.
class OneTexEnvServices : public ITexEnvServices
{
public:
    // A handle other than the known one, null included, gets the default binding.
    BuiltinTextureBinding FindTexEnvProperty(const void* texEnv, const Surfex::PropertySheet*) const override
    {
        BuiltinTextureBinding binding;
        binding.SetDefault();
        if (texEnv == Handle())
        {
            binding.textureID = 42;
            binding.dimension = 2;
            binding.texGen = 1;
        }
        return binding;
    }
    void ResolveTexEnv(const void* texEnv, int, const Surfex::PropertySheet* props,
                       ResolvedTextureBinding& destination) const override
    {
        // Goes through the lookup above, so the resolved record cannot differ from the plain
        // binding for the same handle.
        destination.Resolve(FindTexEnvProperty(texEnv, props));
    }
    void GetTexEnvTexGen(const void* texEnv, TextureID& outTexture, int& outTexGen,
                         const Surfex::PropertySheet*) const override
    {
        // For an unknown handle both outputs are set to -1, so the caller never reads them unset.
        outTexture = texEnv == Handle() ? TextureID(42) : TextureID(-1);
        outTexGen = texEnv == Handle() ? 1 : -1;
    }
    bool IsTexEnvValidForTexture(const void*, int) const override { return true; }
    Vector4f GetTexEnvConstantColor(const void* texEnv, const Surfex::PropertySheet*) const override
    {
        return texEnv == Handle() ? Vector4f(0.25f, 0.5f, 0.75f, 1.0f) : Vector4f(0, 0, 0, 0);
    }
    // A made-up address used only for comparison. It points to no object and must not be
    // dereferenced.
    static const void* Handle() { return reinterpret_cast<const void*>(uintptr_t(1)); }
};
} // namespace

// The sheet form resolves each stage through the installed texture environments: the stage takes the
// environment's texgen and constant colour; a stage past the environments keeps the default binding.
TEST_F(MetalDraw, CombinersWithASheetResolveTheirStagesThroughTheTextureEnvironments)
{
    OneTexEnvServices services;
    // The services object is a local, so the earlier pointer is saved here and put back at the end
    // of the test, before the object goes out of scope.
    ITexEnvServices* previous = GetTexEnvServices();
    SetTexEnvServices(&services);
    ShaderCombinerStage stages[2];
    stages[0].texEnv = OneTexEnvServices::Handle();
    stages[0].colorCombiner = 1u | 1u << 16 | 1u << 24;
    stages[0].alphaCombiner = 1u << 16 | 1u << 24;
    // A null environment, for which the services return the default binding and an all-zero
    // colour.
    stages[1].texEnv = nullptr;
    stages[1].colorCombiner = 1u << 24;
    stages[1].alphaCombiner = 1u << 24;
    TextureCombinersHandle combiners = device->CreateTextureCombiners(2, stages, nullptr, false, false);
    ASSERT_NE(combiners, nullptr);
    // This form takes a property sheet, here null, in place of ready bindings and colours. The
    // device has to ask the installed services for both.
    device->SetTextureCombiners(combiners, nullptr);
    const TextureStageMetal& first = device->GetTextureStage(0);
    EXPECT_EQ(first.texGen, 1);
    EXPECT_EQ(first.dimension, 2);
    EXPECT_EQ(first.color.x, 0.25f);
    EXPECT_EQ(first.color.z, 0.75f);
    // The zero comes from the services' answer to a null handle, and it shows that stage 0's
    // colour did not spread to stage 1.
    EXPECT_EQ(device->GetTextureStage(1).color.x, 0.0f);
    // The set is deleted while the services it was resolved through are still installed.
    device->DeleteTextureCombiners(combiners);
    SetTexEnvServices(previous);
}
