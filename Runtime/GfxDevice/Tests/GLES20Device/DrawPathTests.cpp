// The ES 2.0 device's draw path on a real ES 2.0 context: pixels read back from the 64x64 drawable, draw
// and primitive counts, the GL calls of a steady-state draw, and the refusals of bad input.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES/FixedFunctionProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES20/VBOGLES20.h"
#include "Runtime/GfxDevice/OpenGLES20/VertexAttributesGLES.h"
#include "Runtime/GfxDevice/TexEnvServices.h"
#include "Runtime/GfxDevice/Tests/GLES20Device/DeviceTestSupport.h"
#include "Runtime/GfxDevice/Tests/Support/DrawScenes.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"

namespace
{
Matrix4x4f Identity()
{
    Matrix4x4f m;
    m.SetIdentity();
    return m;
}

Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m = Identity();
    m.SetPosition(Vector3f(x, y, z));
    return m;
}

Matrix4x4f RotationY(float radians)
{
    Matrix4x4f m = Identity();
    m.Get(0, 0) = std::cos(radians);
    m.Get(0, 2) = std::sin(radians);
    m.Get(2, 0) = -std::sin(radians);
    m.Get(2, 2) = std::cos(radians);
    return m;
}

// Within tolerance of (r, g, b).
::testing::AssertionResult Near(const uint8_t rgba[4], int r, int g, int b, int tolerance)
{
    // Alpha is not compared. The tolerance is inclusive: 128 with tolerance 2 accepts 126 to 130,
    // which covers either rounding of 127.5.
    if (std::abs(rgba[0] - r) <= tolerance && std::abs(rgba[1] - g) <= tolerance && std::abs(rgba[2] - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << int(rgba[0]) << ", " << int(rgba[1]) << ", " << int(rgba[2])
                                         << ") expected (" << r << ", " << g << ", " << b << ") +-" << tolerance;
}

// A mesh of float3 positions in stream 0 (with optional RGBA byte colours in stream 1).
struct Mesh
{
    // Three floats per vertex; the vertex count is derived from this size.
    std::vector<float> positions;
    // Either empty or one word per vertex. The lowest byte comes first in memory on a
    // little-endian machine, so 0xFF0000FF is opaque red.
    std::vector<uint32_t> colors;
    std::vector<uint16_t> indices;

    // Packs the mesh into block and returns a description that points into it, so block must stay
    // alive and unchanged while the result is in use. The streams follow each other rather than
    // interleave: four coloured vertices take 48 bytes of positions, then 16 bytes of colours.
    VertexBufferData Vertices(std::vector<uint8_t>& block) const
    {
        const uint32_t count = uint32_t(positions.size() / 3);
        block.assign(reinterpret_cast<const uint8_t*>(positions.data()),
                     reinterpret_cast<const uint8_t*>(positions.data() + positions.size()));
        VertexBufferData data;
        data.channels[kVertexChannelPosition] = ChannelInfo{0, 0, 0, 3};
        // The stride of 12 is three floats of four bytes.
        data.streams[0] = StreamInfo{1u << kVertexChannelPosition, 0, 12};
        if (!colors.empty())
        {
            // Taken before the colours are appended, so it is where stream 1 starts.
            const uint32_t offset = uint32_t(block.size());
            block.insert(block.end(), reinterpret_cast<const uint8_t*>(colors.data()),
                         reinterpret_cast<const uint8_t*>(colors.data() + colors.size()));
            data.channels[kVertexChannelColor] = ChannelInfo{1, 0, 2, 4};
            data.streams[1] = StreamInfo{1u << kVertexChannelColor, offset, 4};
        }
        // Taken after the last insert, because growing the block may move its storage.
        data.data = block.data();
        data.dataSize = uint32_t(block.size());
        data.vertexCount = count;
        return data;
    }
};

// Quad (x0, y0)-(x1, y1) at depth z: corners counter-clockwise, as two triangles.
void AddQuad(Mesh& mesh, float x0, float y0, float x1, float y1, float z = 0.0f)
{
    // New indices start after the vertices already there: a second quad gets 4, 5, 6, 4, 6, 7.
    // Indices have 16 bits, so a mesh can address at most 65536 vertices, or 16384 quads.
    const uint16_t base = uint16_t(mesh.positions.size() / 3);
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (const auto& c : corners)
        mesh.positions.insert(mesh.positions.end(), {c[0], c[1], z});
    for (uint16_t i : {0, 1, 2, 0, 2, 3})
        mesh.indices.push_back(uint16_t(base + i));
}

// One texture environment: the stage's texture with an identity matrix.
class FakeTexEnv : public ITexEnvServices
{
public:
    // Ignores the environment and the property sheet, so any stage that asks gets the one texture
    // set by the test.
    BuiltinTextureBinding FindTexEnvProperty(const void*, const Surfex::PropertySheet*) const override
    {
        BuiltinTextureBinding binding;
        binding.SetDefault();
        binding.textureID = texture;
        binding.dimension = 2;
        binding.texGen = 0;
        return binding;
    }
    void ResolveTexEnv(const void* texEnv, int, const Surfex::PropertySheet* props,
                       ResolvedTextureBinding& destination) const override
    {
        // Goes through FindTexEnvProperty so that both ways of asking give the same binding.
        destination.Resolve(FindTexEnvProperty(texEnv, props));
    }
    void GetTexEnvTexGen(const void*, TextureID& outTexture, int& outTexGen, const Surfex::PropertySheet*) const override
    {
        outTexture = texture;
        outTexGen = 0;
    }
    bool IsTexEnvValidForTexture(const void*, int dimension) const override { return dimension != 3; }
    Vector4f GetTexEnvConstantColor(const void*, const Surfex::PropertySheet*) const override
    {
        return Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    }
    // Stays 0 until the test stores its texture here, which must happen before the first draw that
    // uses the environment.
    TextureID texture = 0;
};

// Starts from identity matrices, no culling, no depth test and a drawable cleared to transparent
// black. Vertex positions are therefore clip coordinates, and on the 64-pixel drawable a
// coordinate c falls at (c + 1) * 32: 0.5 is the edge at pixel 48.
class GLES20Draw : public GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        GLES20DeviceTest::SetUp();
        // The base SetUp may have skipped the test, and its return does not end this method.
        if (device == nullptr)
            return;
        device->SetViewMatrix(Identity());
        device->SetProjectionMatrix(Identity());
        device->SetWorldMatrix(Identity());
        device->SetRasterState(device->CreateRasterState(RasterStateDesc{kCullOff, 0.0f, 0.0f}));
        device->SetBlendState(device->CreateBlendState(BlendStateDesc::Default()), 0.0f);
        DepthStateDesc depth{};
        depth.depthFunc = kFuncDisabled;
        device->SetDepthState(device->CreateDepthState(depth));
        device->Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    }
    void TearDown() override
    {
        // The VBOs are deleted through the device, so this must come before the base class
        // destroys it; the program likewise goes while the context still exists.
        for (VBO* vbo : m_VBOs)
            device->DeleteVBO(vbo);
        m_VBOs.clear();
        m_Program.reset();
        SetTexEnvServices(nullptr);
        GLES20DeviceTest::TearDown();
    }

    // Enters the VBO in m_VBOs, so TearDown deletes it. A test that deletes one itself has to take
    // it off the list first.
    GLES2VBO* MakeVBO(const Mesh& mesh, int mode = 0)
    {
        auto* vbo = static_cast<GLES2VBO*>(device->CreateVBO());
        m_VBOs.push_back(vbo);
        // Set before the upload, because the upload is what picks the storage for the mode.
        vbo->SetVertexStreamMode(0, mode);
        std::vector<uint8_t> block;
        vbo->UpdateVertexData(mesh.Vertices(block));
        IndexBufferData indices;
        indices.indices = mesh.indices.data();
        indices.count = int32_t(mesh.indices.size());
        vbo->UpdateIndexData(indices);
        return vbo;
    }

    // The colour-and-scale program, installed with _Color.
    void InstallColorProgram(const Vector4f& color)
    {
        // The device is given plain pointers to the program, its parameters and its values. All
        // three are therefore members that last until TearDown, not locals of this method.
        m_Output = std::make_unique<GpuProgramCreateOutput>();
        m_Program.reset(MakeGlslGpuProgramGLES(kColorScaleProgram, *m_Output));
        ASSERT_TRUE(m_Program->IsSupported());
        m_Output->params->MakeReady();
        // Exactly one ordinary parameter means that ColorName may take entry 0 and that four
        // floats are enough for the value buffer. The matrix and kavra_Scale are built-ins and do
        // not count here.
        ASSERT_EQ(m_Output->params->GetValueParams().size(), 1u);
        std::memcpy(m_Values, &color, sizeof(m_Values));
        // One GLSL program carries both stages, so a single slot is filled; the remaining entries
        // are null.
        GpuProgram* programs[kShaderTypeCount] = {nullptr, m_Program.get()};
        const GpuProgramParameters* params[kShaderTypeCount] = {nullptr, m_Output->params.get()};
        const uint8_t* buffers[kShaderTypeCount] = {nullptr, reinterpret_cast<const uint8_t*>(m_Values)};
        device->SetShadersThreadable(programs, params, buffers);
    }
    // Valid only after m_Output has been made, as InstallColorProgram does; it is dereferenced
    // without a check.
    const VertexChannelBindings& Bindings() const { return *m_Output->channelBindings; }
    VertexChannelBindings PositionBindings() const
    {
        VertexChannelBindings bindings;
        // Binding value 1 lands on vertex attribute 0 and value 2 on attribute 1, as the enabled
        // masks 1 and 3 in the attribute tests show.
        bindings.Bind(kVertexChannelPosition, 1);
        return bindings;
    }
    ShaderPropertyNameID ColorName() const { return m_Output->params->GetValueParams()[0].nameID; }

    // Sends one whole batch from begin to end, so it must not be called inside another
    // ImmediateBegin.
    static void Quad(GfxDevice& d, float x0, float y0, float x1, float y1, float z = 0.0f)
    {
        d.ImmediateBegin(kPrimitiveQuads);
        d.ImmediateVertex(x0, y0, z);
        d.ImmediateVertex(x1, y0, z);
        d.ImmediateVertex(x1, y1, z);
        d.ImmediateVertex(x0, y1, z);
        d.ImmediateEnd();
    }
    static void Pixel(int x, int y, uint8_t rgba[4]) { ReadBackBuffer(x, y, rgba); }

    std::unique_ptr<GpuProgramCreateOutput> m_Output;
    std::unique_ptr<GpuProgram> m_Program;
    // The device reads _Color from this array, whose address it was given.
    float m_Values[4] = {};
    // VBOs that TearDown still has to delete.
    std::vector<VBO*> m_VBOs;
};

using GLES20DrawPath = GLES20Draw;
using GLES20Buffers = GLES20Draw;
using GLES20Immediate = GLES20Draw;

// ---- pixels

TEST_F(GLES20DrawPath, FixedFunctionColourFillsAQuad)
{
    device->SetColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    Mesh mesh;
    // Covers pixels 16 to 47 both ways, so (32, 32) is inside and (4, 4) still shows the clear
    // colour.
    AddQuad(mesh, -0.5f, -0.5f, 0.5f, 0.5f);
    GLES2VBO* vbo = MakeVBO(mesh);
    // The arguments after the bindings are a byte offset into the indices, the index count, the
    // primitive type, the first vertex and the vertex count.
    vbo->DrawVBO(PositionBindings(), 0, 6, kPrimitiveTriangles, 0, 4);
    uint8_t rgba[4];
    Pixel(32, 32, rgba);
    EXPECT_TRUE(Near(rgba, 255, 0, 0, 2));
    Pixel(4, 4, rgba);
    EXPECT_TRUE(Near(rgba, 0, 0, 0, 2));
    // The mesh has no colour stream, so the red must have come from SetColor.
    EXPECT_FALSE(device->GetState().meshHasVertexColors);
}

TEST_F(GLES20DrawPath, DirectionalLightMakesTheFacingSideBrighter)
{
    // All faces go into one batch without culling, so the depth test has to keep the far faces
    // from painting over the near ones.
    DepthStateDesc depth{};
    depth.depthWrite = true;
    depth.depthFunc = kFuncLess;
    device->SetDepthState(device->CreateDepthState(depth));
    device->SetFFLighting(true, false, 0);
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f), black(0.0f, 0.0f, 0.0f, 1.0f);
    // Ambient, specular and emission are black, so the brightness read back is the diffuse term
    // alone.
    device->SetMaterial(black, white, black, black, 0.0f);
    device->SetAmbient(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    GfxVertexLight light{};
    light.position = Vector4f(0.0f, 0.0f, -1.0f, 0.0f); // shines along -z: onto faces looking at +z
    light.color = Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
    light.type = kGfxLightDirectional;
    device->SetLight(0, light);
    // Switches off light 1 and those after it, leaving only light 0.
    device->DisableLights(1);
    // Turned 40 degrees about y: the front (+z) face on the left of the picture, the right (+x) face on
    // the right; the light falls on the front face at 40 degrees and on the side face at 50.
    // z flipped: the camera looks along -z and nearer surfaces have the smaller depth.
    Matrix4x4f projection = Identity();
    projection.Get(2, 2) = -1.0f;
    device->SetProjectionMatrix(projection);
    // Turned 40 degrees about y: the front face (normal +z) turns to (0.643, 0, 0.766) and shows on the
    // right, the left face (normal -x) turns to (-0.766, 0, 0.643) and shows on the left. The light
    // falls along -z: the front face gets cos 40 = 0.766, the side face 0.643.
    device->SetWorldMatrix(RotationY(0.6981317f));
    const float s = 0.5f;
    // One normal for four corners; the loop below sends it before them, and it holds until the
    // next one.
    struct Face
    {
        float normal[3];
        float corners[4][3];
    };
    // The four upright sides are enough: the view is level, so the top and bottom would be seen
    // edge-on.
    const Face faces[] = {
        {{0, 0, 1}, {{-s, -s, s}, {s, -s, s}, {s, s, s}, {-s, s, s}}},
        {{1, 0, 0}, {{s, -s, -s}, {s, s, -s}, {s, s, s}, {s, -s, s}}},
        {{0, 0, -1}, {{s, -s, -s}, {-s, -s, -s}, {-s, s, -s}, {s, s, -s}}},
        {{-1, 0, 0}, {{-s, s, -s}, {-s, -s, -s}, {-s, -s, s}, {-s, s, s}}},
    };
    device->ImmediateBegin(kPrimitiveQuads);
    device->ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
    for (const Face& face : faces)
    {
        device->ImmediateNormal(face.normal[0], face.normal[1], face.normal[2]);
        for (const auto& c : face.corners)
            device->ImmediateVertex(c[0], c[1], c[2]);
    }
    device->ImmediateEnd();
    uint8_t front[4], side[4];
    // After the turn, the edge between the two visible faces lies at x = -0.062, about pixel 30.
    // Column 44 is thus on the front face and column 18 on the left one.
    Pixel(44, 32, front);
    Pixel(18, 32, side);
    // 0.766 * 255 is about 195 and 0.643 * 255 about 164. The gap of 31 leaves room for the margin
    // of 20 checked last.
    EXPECT_NEAR(front[0], 0.766f * 255.0f, 4.0f);
    EXPECT_NEAR(side[0], 0.643f * 255.0f, 4.0f);
    EXPECT_GT(front[0], side[0] + 20);
}

TEST_F(GLES20DrawPath, TheBuiltInCubeDrawsThroughImmediateModeUnderLighting)
{
    device->SetFFLighting(true, false, 0);
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f), black(0.0f, 0.0f, 0.0f, 1.0f);
    // The fourth colour is the emission; it alone is white besides the diffuse colour, which has
    // no light to act on.
    device->SetMaterial(black, white, black, white, 0.0f);
    // From light 0 on, so no light is left.
    device->DisableLights(0);
    device->ImmediateShape(0, 0.0f, 0.0f, 0.0f, 0.5f);
    uint8_t rgba[4];
    Pixel(32, 32, rgba);
    // The shape carries no normals: only the emission lights it.
    EXPECT_TRUE(Near(rgba, 255, 255, 255, 2));
    Pixel(2, 2, rgba);
    EXPECT_TRUE(Near(rgba, 0, 0, 0, 2));
    // Six faces of two triangles. The counter is read without an earlier value because nothing
    // before this in the test draws a primitive.
    EXPECT_EQ(device->GetFrameStats().drawCounters[GfxDeviceStats::kDrawPrimitives], 12);
}

TEST_F(GLES20DrawPath, ModulateTimesTwoCombinerScalesTextureByVertexColour)
{
    const TextureID id = device->CreateTextureID();
    // Four equal texels, so the result does not depend on where or how the texture is sampled.
    const uint8_t texels[16] = {64, 128, 32, 255, 64, 128, 32, 255, 64, 128, 32, 255, 64, 128, 32, 255};
    device->UploadTexture2D(id, 2, texels, 16, 2, 2, 4, 1, 0, 0, 0, 0);
    device->SetTextureParams(id, 2, 0, 1, 1, false, 0);
    FakeTexEnv env;
    env.texture = id;
    SetTexEnvServices(&env);
    // colour = texture * vertex colour * 2; alpha = texture * vertex colour.
    const uint32_t colorWord = (2u << 24) | (1u << 16) | (1u << 8) | 3u;
    // Differs from the colour word only in the top byte, the scale: 1 here, 2 for the colour.
    const uint32_t alphaWord = (1u << 24) | (1u << 16) | (1u << 8) | 3u;
    const ShaderCombinerStage stages[1] = {{&env, colorWord, alphaWord}};
    TextureCombinersHandle combiners = device->CreateTextureCombiners(1, stages, nullptr, true, false);
    ASSERT_NE(combiners, nullptr);
    device->SetTextureCombiners(combiners, nullptr);
    device->ImmediateBegin(kPrimitiveQuads);
    device->ImmediateColor(1.0f, 0.5f, 1.0f, 1.0f);
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners)
    {
        // Maps corners from -1..1 to texture coordinates 0..1. It must precede the vertex, which
        // takes the current coordinate with it.
        device->ImmediateTexCoord(0, (c[0] + 1.0f) * 0.5f, (c[1] + 1.0f) * 0.5f, 0.0f);
        device->ImmediateVertex(c[0], c[1], 0.0f);
    }
    device->ImmediateEnd();
    uint8_t rgba[4];
    Pixel(32, 32, rgba);
    // Red is 64 * 1 * 2 = 128, green 128 * 0.5 * 2 = 128 and blue 32 * 1 * 2 = 64. Without the
    // doubling the pixel would be (64, 64, 32).
    EXPECT_TRUE(Near(rgba, 128, 128, 64, 2));
    device->DeleteTextureCombiners(combiners);
    device->DeleteTexture(id);
}

// exp2 in x, exp in y, the linear terms in z and w, for every fog mode alike.
TEST_F(GLES20DrawPath, FogParametersHoldEachExponentialFogInItsOwnComponent)
{
    for (int mode = 1; mode <= 3; ++mode)
    {
        const Vector4f values = draw_scenes::FogParametersOfADraw(*device, mode, 0.5f);
        // Compared exactly: the expected value is the same single-precision product, about 0.6006
        // for a density of 0.5. The mode is printed on failure because the loop runs the same
        // checks three times.
        EXPECT_EQ(values.x, 0.5f * 1.2011224f) << mode;
        EXPECT_EQ(values.y, 0.5f * 1.442695f) << mode;
        // Only mode 1, the linear one, fills these two terms; the other modes must leave them at 0
        // rather than keep values of an earlier draw.
        EXPECT_EQ(values.z, mode == 1 ? -1.0f : 0.0f) << mode;
        EXPECT_EQ(values.w, mode == 1 ? 1.0f : 0.0f) << mode;
    }
}

TEST_F(GLES20DrawPath, LinearFogAtAKnownDepthMixesHalfTheFogColour)
{
    GfxFogParams fog{};
    fog.mode = 1;
    fog.color = Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    fog.start = 0.0f;
    fog.end = 1.0f;
    device->EnableFog(fog);
    device->SetColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    // Clip z = 0.5 with identity matrices: (end - z) / (end - start) = 0.5 of the surface colour.
    Quad(*device, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f);
    uint8_t rgba[4];
    Pixel(32, 32, rgba);
    // Half of the red surface and half of the blue fog: 127.5 in both channels.
    EXPECT_TRUE(Near(rgba, 128, 0, 128, 4));

    // Start equal to end: the linear terms are 0, so the fog colour alone.
    fog.start = fog.end = 0.3f;
    // The device is told again, since changing the local struct alone has no effect on it. The
    // quad then covers the first one, as the depth test is off.
    device->EnableFog(fog);
    Quad(*device, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f);
    Pixel(32, 32, rgba);
    // Dividing by end - start would be a division by zero here. With both terms at 0 the surface
    // keeps no share of the colour.
    EXPECT_TRUE(Near(rgba, 0, 0, 255, 4));
}

TEST_F(GLES20DrawPath, AlphaGreaterThanHalfKeepsTheUpperHalfOfAGradient)
{
    BlendStateDesc blend = BlendStateDesc::Default();
    // A pixel passes when its alpha is greater than the reference value 0.5, which is given with
    // the blend state below.
    blend.alphaTest = kFuncGreater;
    device->SetBlendState(device->CreateBlendState(blend), 0.5f);
    device->ImmediateBegin(kPrimitiveQuads);
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners)
    {
        // Alpha runs from 0 at the left edge to 1 at the right, so column x has (x + 0.5) / 64.
        device->ImmediateColor(1.0f, 0.0f, 0.0f, c[0] < 0.0f ? 0.0f : 1.0f);
        device->ImmediateVertex(c[0], c[1], 0.0f);
    }
    device->ImmediateEnd();
    uint8_t rgba[4];
    // Column 28 has alpha 0.445 and is discarded, column 36 below has 0.570 and stays. The columns
    // next to the cut at 32 are left out, where interpolation error could decide.
    for (int x : {2, 16, 28})
    {
        Pixel(x, 32, rgba);
        EXPECT_TRUE(Near(rgba, 0, 0, 0, 2)) << x;
    }
    for (int x : {36, 48, 62})
    {
        Pixel(x, 32, rgba);
        EXPECT_TRUE(Near(rgba, 255, 0, 0, 2)) << x;
    }
}

TEST_F(GLES20DrawPath, GlslProgramReadsItsColourAndTheInverseScale)
{
    InstallColorProgram(Vector4f(1.0f, 0.5f, 0.25f, 1.0f));
    // Reaches the shader as kavra_Scale.w and halves the colour: (255, 127.5, 63.75) becomes about
    // (128, 64, 32).
    device->SetInverseScale(0.5f);
    Mesh mesh;
    AddQuad(mesh, -1.0f, -1.0f, 1.0f, 1.0f);
    GLES2VBO* vbo = MakeVBO(mesh);
    vbo->DrawVBO(Bindings(), 0, 6, kPrimitiveTriangles, 0, 4);
    uint8_t rgba[4];
    Pixel(32, 32, rgba);
    EXPECT_TRUE(Near(rgba, 128, 64, 32, 2));

    // A property block overrides _Color for the next draw only.
    const GfxPropertyRecord record{ColorName(), 1, 1, 0};
    const float override[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    uint32_t words[4];
    // The property block holds raw 32-bit words, so the floats are copied bit for bit and not
    // converted to integers.
    std::memcpy(words, override, sizeof(words));
    // The view points at locals, which stay alive through the draw that uses them.
    device->SetMaterialProperties(GfxPropertyBlockView{&record, 1, words, 4});
    vbo->DrawVBO(Bindings(), 0, 6, kPrimitiveTriangles, 0, 4);
    Pixel(32, 32, rgba);
    EXPECT_TRUE(Near(rgba, 0, 128, 0, 2));
    // The draw itself emptied the block; nobody has to reset it.
    EXPECT_TRUE(device->GetMaterialPropertyRecords().empty());
    // With the block gone, the installed _Color must be uploaded again, although neither program
    // nor buffers changed since the last draw.
    vbo->DrawVBO(Bindings(), 0, 6, kPrimitiveTriangles, 0, 4);
    Pixel(32, 32, rgba);
    EXPECT_TRUE(Near(rgba, 128, 64, 32, 2));
}

TEST_F(GLES20DrawPath, StaticAndDynamicBatchesMatchTheUnbatchedDraws)
{
    InstallColorProgram(Vector4f(1.0f, 1.0f, 0.0f, 1.0f));
    device->SetInverseScale(1.0f);
    Mesh one;
    AddQuad(one, -0.25f, -0.25f, 0.25f, 0.25f);
    GLES2VBO* single = MakeVBO(one);
    // Chosen so that the moved quads match the coordinates of the static mesh below: -0.25 - 0.5 =
    // -0.75 and -0.25 + 0.3 = 0.05.
    const Matrix4x4f places[2] = {Translation(-0.5f, 0.3f, 0.0f), Translation(0.45f, -0.4f, 0.0f)};
    // Reads the whole layer framebuffer and restores the binding, so the device's view of it stays
    // true between the three passes.
    auto snapshot = [&] {
        std::vector<uint8_t> pixels(64 * 64 * 4);
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        glBindFramebuffer(GL_FRAMEBUFFER, EglTestContext::Get().GetLayerFramebuffer());
        glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
        return pixels;
    };
    auto clear = [&] { device->Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0); };

    for (const Matrix4x4f& place : places)
    {
        device->SetWorldMatrix(place);
        single->DrawVBO(Bindings(), 0, 6, kPrimitiveTriangles, 0, 4);
    }
    const std::vector<uint8_t> unbatched = snapshot();
    size_t lit = 0;
    for (size_t i = 0; i < unbatched.size(); i += 4)
        lit += unbatched[i] > 128 ? 1 : 0;
    // Guards against comparing empty pictures. A side of 0.5 is 16 pixels: the edges y = 0.05 and
    // 0.55 fall at 33.6 and 49.6, which covers the centres of rows 34 to 49.
    EXPECT_EQ(lit, 2u * 16u * 16u);

    // Static: both quads in one buffer, already placed.
    Mesh both;
    AddQuad(both, -0.75f, 0.05f, -0.25f, 0.55f);
    AddQuad(both, 0.2f, -0.65f, 0.7f, -0.15f);
    GLES2VBO* combined = MakeVBO(both);
    clear();
    IndexBufferData indices;
    indices.indices = both.indices.data();
    indices.count = int32_t(both.indices.size());
    device->BeginStaticBatching(Bindings(), kPrimitiveTriangles);
    device->StaticBatchMesh(0, 4, indices, 0, 6);
    // The second quad starts at vertex 4 and at byte 12 of the indices, which is six indices of
    // two bytes.
    device->StaticBatchMesh(4, 4, indices, 12, 6);
    // The vertices are already in place, so the matrix is the identity.
    device->EndStaticBatching(*combined, Identity(), 0, 1);
    // Every byte must agree, not just nearly: the batched corners have to reach the same pixels as
    // the matrix path.
    EXPECT_EQ(snapshot(), unbatched);

    // Dynamic: the one quad twice, transformed into the streaming buffer.
    clear();
    // Holds the vertices that both DynamicBatchMesh calls read, so it must outlive the loop.
    std::vector<uint8_t> block;
    const VertexBufferData vertices = one.Vertices(block);
    IndexBufferData oneIndices;
    oneIndices.indices = one.indices.data();
    oneIndices.count = 6;
    // Reserves room for the whole batch up front: two quads of 4 vertices and 6 indices make 8 and
    // 12.
    device->BeginDynamicBatching(Bindings(), 1u << kVertexChannelPosition, 8, 12, kPrimitiveTriangles);
    for (const Matrix4x4f& place : places)
        device->DynamicBatchMesh(place, vertices, 0, 4, oneIndices, 0, 6);
    device->EndDynamicBatching(0);
    EXPECT_EQ(snapshot(), unbatched);
}

// ---- counts and steady state

TEST_F(GLES20DrawPath, SteadyStateGlslDrawsUploadTheObjectMatrixAndDrawOnly)
{
    InstallColorProgram(Vector4f(1.0f, 0.0f, 0.0f, 1.0f));
    Mesh mesh;
    AddQuad(mesh, -0.5f, -0.5f, 0.5f, 0.5f);
    GLES2VBO* vbo = MakeVBO(mesh);
    // The first draw selects the program, binds buffers and points attributes. Doing it before the
    // counters are reset leaves only the repeated cost.
    vbo->DrawVBO(Bindings(), 0, 6, kPrimitiveTriangles, 0, 4);
    const BuiltinShaderParamIndices& builtins = m_Output->params->GetBuiltinIndices();
    // Counts the built-ins that the linked program really uses; an unused one has a negative
    // index. The upload counts below rest on this number being 2.
    int declared = 0;
    for (const auto& m : builtins.mat)
        declared += m.gpuIndex >= 0 ? 1 : 0;
    declared += builtins.vec[0].gpuIndex >= 0 ? 1 : 0;
    ASSERT_EQ(declared, 2); // the projection-view-world matrix and kavra_Scale

    ResetGLCallCounts();
    ResetDrawGLCalls();
    const int state = CallsDuring([&] {
        for (int i = 0; i < 10; ++i)
        {
            // A new matrix each time, so the upload cannot be skipped as unchanged and ten draws
            // need ten uploads.
            device->SetWorldMatrix(Translation(0.01f * float(i), 0.0f, 0.0f));
            vbo->DrawVBO(Bindings(), 0, 6, kPrimitiveTriangles, 0, 4);
        }
    });
    // Covers the wrapped state calls and also glGetIntegerv, which CallsDuring adds in.
    EXPECT_EQ(state, 0);
    // Equal to the number of glDrawElements calls, so there was no buffer bind and no attribute
    // call in between.
    EXPECT_EQ(GetDrawGLCalls().size(), 10u);
    EXPECT_EQ(CountDrawGLCalls("glDrawElements"), 10);
    EXPECT_EQ(GetGLCallCount(GLCall::kUseProgram), 0);
    EXPECT_EQ(GetGLCallCount(GLCall::kUniformMatrix4fv), 10);
    // kavra_Scale is the one per-object vector.
    EXPECT_EQ(GetGLVectorUploadCount(), 10);
}

TEST_F(GLES20DrawPath, SteadyStateFixedFunctionDrawsMakeNoBindsOrEnables)
{
    device->SetColor(ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    Mesh mesh;
    AddQuad(mesh, -0.5f, -0.5f, 0.5f, 0.5f);
    GLES2VBO* vbo = MakeVBO(mesh);
    const VertexChannelBindings bindings = PositionBindings();
    vbo->DrawVBO(bindings, 0, 6, kPrimitiveTriangles, 0, 4);
    // Remembered to show that moving the object does not make the device generate another program.
    const size_t programs = device->GetFixedFunctionPrograms().GetProgramCount();
    ResetGLCallCounts();
    ResetDrawGLCalls();
    const int state = CallsDuring([&] {
        for (int i = 0; i < 10; ++i)
        {
            device->SetWorldMatrix(Translation(0.0f, 0.01f * float(i), 0.0f));
            vbo->DrawVBO(bindings, 0, 6, kPrimitiveTriangles, 0, 4);
        }
    });
    EXPECT_EQ(state, 0);
    EXPECT_EQ(GetDrawGLCalls().size(), 10u);
    EXPECT_EQ(GetGLCallCount(GLCall::kUseProgram), 0);
    EXPECT_EQ(GetGLVectorUploadCount(), 0);
    // How many matrices a generated program takes is left open; ten equal draws must simply upload
    // a multiple of ten, and at least one each.
    EXPECT_EQ(GetGLCallCount(GLCall::kUniformMatrix4fv) % 10, 0);
    EXPECT_GE(GetGLCallCount(GLCall::kUniformMatrix4fv), 10);
    EXPECT_EQ(device->GetFixedFunctionPrograms().GetProgramCount(), programs);
}

TEST_F(GLES20DrawPath, TextureUnitsBindOnlyWhatChanged)
{
    const TextureID a = device->CreateTextureID();
    const TextureID b = device->CreateTextureID();
    const uint8_t texel[4] = {255, 255, 255, 255};
    device->UploadTexture2D(a, 2, texel, 4, 1, 1, 4, 1, 0, 0, 0, 0);
    device->UploadTexture2D(b, 2, texel, 4, 1, 1, 4, 1, 0, 0, 0, 0);
    device->SetTexture(kShaderFragment, 2, 2, a, 2, 0.0f);
    // The highest unit in use plus one: binding unit 2 alone gives 3.
    EXPECT_EQ(device->GetState().unitsInUse, 3);
    EXPECT_EQ(device->GetState().units[2].texGen, 0);
    // The same texture on the same unit again must not reach GL at all.
    EXPECT_EQ(CallsDuring([&] { device->SetTexture(kShaderFragment, 2, 2, a, 2, 0.0f); }), 0);
    ResetRecordedGLCalls();
    device->SetTexture(kShaderFragment, 2, 2, b, 2, 0.0f);
    EXPECT_EQ(CountRecordedGLCalls("glBindTexture"), 1);

    // Trilinear without mip maps samples bilinearly; the texture is left unbound on unit 0.
    ResetRecordedGLCalls();
    device->SetTextureParams(a, 2, 2, 0, 1, false, 0);
    int mag = 0, min = 0;
    for (const RecordedGLCall& call : GetRecordedGLCalls())
        if (call.name == "glTexParameteri")
        {
            // The wrapper records target, parameter name and value in that order, so slot 1
            // selects and slot 2 holds the value.
            if (call.args[1] == GL_TEXTURE_MAG_FILTER)
                mag = int(call.args[2]);
            if (call.args[1] == GL_TEXTURE_MIN_FILTER)
                min = int(call.args[2]);
        }
    EXPECT_EQ(mag, GL_LINEAR);
    EXPECT_EQ(min, GL_LINEAR);
    // A cached name left here would make a later bind on unit 0 look unnecessary.
    EXPECT_EQ(device->GetState().units[0].boundName, 0);

    // A projective matrix is flagged on a 2D unit, never on a cube unit.
    Matrix4x4f projective = Identity();
    // This one element outside the identity is enough to make the matrix projective.
    projective[3] = 0.5f;
    device->SetTextureTransform(1, 2, 0, false, projective);
    EXPECT_TRUE(device->GetState().units[1].projected);
    device->SetTextureTransform(1, 4, 0, false, projective);
    EXPECT_FALSE(device->GetState().units[1].projected);
    // The matrix passed is still the projective one: identityMatrix follows the flag argument and
    // not the contents of the matrix.
    device->SetTextureTransform(1, 2, 3, true, projective);
    EXPECT_TRUE(device->GetState().units[1].needsPositions);
    EXPECT_TRUE(device->GetState().units[1].identityMatrix);
    device->DeleteTexture(a);
    device->DeleteTexture(b);
}

TEST_F(GLES20DrawPath, AUnitBeyondTheUnitsInUseGetsAnIdentityTextureMatrix)
{
    // Shows the texture matrix as a colour: the point (1, 0, 0, 1) comes out as red and green. The
    // identity gives (1, 0), the shift set below gives (0.5, 0.5).
    const char* text = "#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_texture1;\n"
                       "varying highp vec4 t;\nvoid main() { t = glstate_matrix_texture1 * vec4(1.0, 0.0, 0.0, 1.0);"
                       " gl_Position = _glesVertex; }\n#endif\n#ifdef FRAGMENT\nvarying highp vec4 t;\n"
                       "void main() { gl_FragColor = vec4(t.x, t.y, 0.0, 1.0); }\n#endif\n";
    m_Output = std::make_unique<GpuProgramCreateOutput>();
    m_Program.reset(MakeGlslGpuProgramGLES(text, *m_Output));
    ASSERT_TRUE(m_Program->IsSupported());
    GpuProgram* programs[kShaderTypeCount] = {nullptr, m_Program.get()};
    const GpuProgramParameters* params[kShaderTypeCount] = {nullptr, m_Output->params.get()};
    // The text has no ordinary parameters, so there are no values to pass.
    const uint8_t* buffers[kShaderTypeCount] = {};
    device->SetShadersThreadable(programs, params, buffers);
    Matrix4x4f shift = Translation(-0.5f, 0.5f, 0.0f);
    // Set on the unit before it has a texture. The first draw must ignore it, and the second must
    // find it still there.
    device->SetTextureTransform(1, 2, 0, false, shift);
    Mesh mesh;
    AddQuad(mesh, -1.0f, -1.0f, 1.0f, 1.0f);
    GLES2VBO* vbo = MakeVBO(mesh);
    // No texture bound: unit 1 is beyond the units in use.
    vbo->DrawVBO(Bindings(), 0, 6, kPrimitiveTriangles, 0, 4);
    uint8_t rgba[4];
    Pixel(32, 32, rgba);
    EXPECT_TRUE(Near(rgba, 255, 0, 0, 2));
    // Bound: the unit's matrix applies.
    const TextureID id = device->CreateTextureID();
    const uint8_t texel[4] = {255, 255, 255, 255};
    device->UploadTexture2D(id, 2, texel, 4, 1, 1, 4, 1, 0, 0, 0, 0);
    // Brings unit 1 into use; the texture's contents do not matter, since the shader never samples
    // it.
    device->SetTexture(kShaderFragment, 1, 1, id, 2, 0.0f);
    vbo->DrawVBO(Bindings(), 0, 6, kPrimitiveTriangles, 0, 4);
    Pixel(32, 32, rgba);
    // 0.5 in red and green, the shifted point. (255, 0, 0) would mean that the identity was still
    // in use.
    EXPECT_TRUE(Near(rgba, 128, 128, 0, 2));
    device->DeleteTexture(id);
}

TEST_F(GLES20DrawPath, UnknownTexGenModeIsReported)
{
    // Reads the texture matrix of unit 0, so the device has to work out that unit's texture
    // generation for this program.
    const char* text = "#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_texture0;\n"
                       "void main() { gl_Position = glstate_matrix_texture0 * _glesVertex; }\n#endif\n"
                       "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n";
    m_Output = std::make_unique<GpuProgramCreateOutput>();
    m_Program.reset(MakeGlslGpuProgramGLES(text, *m_Output));
    GpuProgram* programs[kShaderTypeCount] = {nullptr, m_Program.get()};
    const GpuProgramParameters* params[kShaderTypeCount] = {nullptr, m_Output->params.get()};
    const uint8_t* buffers[kShaderTypeCount] = {};
    device->SetShadersThreadable(programs, params, buffers);
    const TextureID id = device->CreateTextureID();
    const uint8_t texel[4] = {255, 255, 255, 255};
    device->UploadTexture2D(id, 2, texel, 4, 1, 1, 4, 1, 0, 0, 0, 0);
    device->SetTexture(kShaderFragment, 0, 0, id, 2, 0.0f);
    // Mode 9 is one the device does not know.
    device->SetTextureTransform(0, 2, 9, true, Identity());
    ScopedLogCapture log;
    // The message already comes from preparing a draw, so no geometry is needed.
    device->BeforeDrawCall(false);
    EXPECT_NE(log.All().find("Unknown TexGen mode 9"), std::string::npos);
    device->DeleteTexture(id);
}

// ---- buffers

TEST_F(GLES20Buffers, AQuadDrawOfTenIndicesDrawsTwoQuadsAsFourTriangles)
{
    device->SetColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    Mesh mesh;
    // The first four vertices cover the left half of the picture, the next four the right half.
    mesh.positions = {-1, -1, 0, 0, -1, 0, 0, 1, 0, -1, 1, 0, 0, -1, 0, 1, -1, 0, 1, 1, 0, 0, 1, 0};
    // Two whole quads and two indices left over, which must be dropped and not read as the start
    // of a third quad.
    mesh.indices = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1};
    GLES2VBO* vbo = MakeVBO(mesh);
    const int before = device->GetFrameStats().drawCounters[GfxDeviceStats::kDrawPrimitives];
    ResetDrawGLCalls();
    vbo->DrawVBO(PositionBindings(), 0, 10, kPrimitiveQuads, 0, 8);
    EXPECT_EQ(device->GetFrameStats().drawCounters[GfxDeviceStats::kDrawPrimitives] - before, 4);
    ASSERT_EQ(CountDrawGLCalls("glDrawElements"), 1);
    for (const RecordedGLCall& call : GetDrawGLCalls())
        if (call.name == "glDrawElements")
        {
            EXPECT_EQ(call.args[0], GL_TRIANGLES);
            // Two quads of four indices become two times six.
            EXPECT_EQ(call.args[1], 12);
        }
    uint8_t rgba[4];
    // One column in each half, so a lost second quad would show.
    for (int x : {8, 56})
    {
        Pixel(x, 32, rgba);
        EXPECT_TRUE(Near(rgba, 255, 255, 255, 2)) << x;
    }
}

TEST_F(GLES20Buffers, DrawsPastTheUploadedDataAreRefused)
{
    Mesh mesh;
    AddQuad(mesh, -1.0f, -1.0f, 1.0f, 1.0f);
    GLES2VBO* vbo = MakeVBO(mesh);
    const uint16_t indices[3] = {0, 1, 2};
    struct Case
    {
        const char* label;
        std::function<void()> draw;
    };
    // The mesh has 4 vertices and 6 indices, 12 bytes. Each case breaks one limit: 7 indices, a
    // start at byte 12, a start inside an index, 4 indices from byte 8 that end at byte 16, 5
    // vertices, and a null pointer.
    const Case cases[] = {
        {"indices past the end", [&] { vbo->DrawVBO(PositionBindings(), 0, 7, kPrimitiveTriangles, 0, 4); }},
        {"first index past the end", [&] { vbo->DrawVBO(PositionBindings(), 12, 1, kPrimitiveTriangles, 0, 4); }},
        {"odd byte offset", [&] { vbo->DrawVBO(PositionBindings(), 1, 3, kPrimitiveTriangles, 0, 4); }},
        {"quads past the end", [&] { vbo->DrawVBO(PositionBindings(), 8, 4, kPrimitiveQuads, 0, 4); }},
        {"vertex range past the end",
         [&] { vbo->DrawCustomIndexed(PositionBindings(), indices, 3, kPrimitiveTriangles, 0, 5, 5); }},
        {"no indices", [&] { vbo->DrawCustomIndexed(PositionBindings(), nullptr, 3, kPrimitiveTriangles, 0, 3, 3); }},
    };
    for (const Case& c : cases)
    {
        ScopedLogCapture log;
        // Done per case, so that one refusal cannot hide behind the counters of another.
        ResetDrawGLCalls();
        ResetGLCallCounts();
        c.draw();
        EXPECT_TRUE(GetDrawGLCalls().empty()) << c.label;
        // The refusal has to come before the program is selected, so that a bad draw leaves GL as
        // it was.
        EXPECT_EQ(GetGLCallCount(GLCall::kUseProgram), 0) << c.label;
        EXPECT_NE(log.All().find("refused"), std::string::npos) << c.label;
    }
    // A draw of a VBO that never received vertices is refused too.
    auto* empty = static_cast<GLES2VBO*>(device->CreateVBO());
    // On the list so that TearDown deletes it, as it was not made through MakeVBO.
    m_VBOs.push_back(empty);
    ScopedLogCapture log;
    ResetDrawGLCalls();
    // Even a draw of zero indices must be turned away before any buffer or attribute call.
    empty->DrawVBO(PositionBindings(), 0, 0, kPrimitiveTriangles, 0, 0);
    EXPECT_TRUE(GetDrawGLCalls().empty());
}

TEST_F(GLES20Buffers, StreamsThatWereNeverUploadedCannotBeMapped)
{
    auto* vbo = static_cast<GLES2VBO*>(device->CreateVBO());
    m_VBOs.push_back(vbo);
    vbo->SetVertexStreamMode(0, kVertexStreamModeDynamic);
    VertexStreamData out;
    // A marker that is never dereferenced. It must still be there after the failed calls, which
    // shows that they do not write to out.
    out.buffer = reinterpret_cast<uint8_t*>(0x1234);
    EXPECT_FALSE(vbo->MapVertexStream(out, 0));
    EXPECT_FALSE(vbo->MapVertexStream(out, 9));
    EXPECT_EQ(out.buffer, reinterpret_cast<uint8_t*>(0x1234));
    EXPECT_FALSE(vbo->IsVertexStreamMapped(0));

    // Uploaded: stream 0 maps, stream 1 (no channels) does not.
    Mesh mesh;
    AddQuad(mesh, -1.0f, -1.0f, 1.0f, 1.0f);
    std::vector<uint8_t> block;
    vbo->UpdateVertexData(mesh.Vertices(block));
    EXPECT_TRUE(vbo->MapVertexStream(out, 0));
    // Three floats per position; the count below is the four corners of the quad.
    EXPECT_EQ(out.stride, 12u);
    EXPECT_EQ(out.vertexCount, 4u);
    EXPECT_TRUE(vbo->IsVertexStreamMapped(0));
    // Stream 0 is released before the other stream is tried, so the last refusal comes from the
    // missing channels and not from an open mapping.
    vbo->UnmapVertexStream(0);
    EXPECT_FALSE(vbo->IsVertexStreamMapped(0));
    EXPECT_FALSE(vbo->MapVertexStream(out, 1));
}

TEST_F(GLES20Buffers, MappedDynamicStreamsAreDrawnAfterUnmapping)
{
    InstallColorProgram(Vector4f(0.0f, 0.0f, 1.0f, 1.0f));
    device->SetInverseScale(1.0f);
    Mesh mesh;
    // The only quad that is drawn; the thirty below just add bulk. 31 quads make 124 vertices of
    // 12 bytes, 1488 bytes in all.
    AddQuad(mesh, -1.0f, -1.0f, -0.5f, -0.5f);
    // Over 1024 bytes of vertices: three buffer objects in turn.
    for (int i = 0; i < 30; ++i)
        AddQuad(mesh, -1.0f, -1.0f, -0.9f, -0.9f);
    GLES2VBO* vbo = MakeVBO(mesh, kVertexStreamModeDynamic);
    ASSERT_TRUE(vbo->UsesVertexBufferObject());
    EXPECT_NE(vbo->GetVertexBufferName(2), 0u);
    VertexStreamData out;
    ASSERT_TRUE(vbo->MapVertexStream(out, 0));
    // Mapping moves on from buffer 0 to buffer 1, so the write does not touch the one that earlier
    // draws may still be reading.
    EXPECT_EQ(vbo->GetCurrentBufferIndex(), 1);
    std::vector<float> moved = mesh.positions;
    // Twelve floats are the first four vertices; the step of 3 visits their x values and moves the
    // quad from -1..-0.5 to 0.5..1.
    for (size_t i = 0; i < 12; i += 3)
        moved[i] += 1.5f; // the first quad to the right half
    // Writes all vertices and not just the four that moved, because the mapped memory belongs to
    // another buffer than the one first filled.
    std::memcpy(out.buffer, moved.data(), moved.size() * sizeof(float));
    vbo->UnmapVertexStream(0);
    vbo->DrawVBO(Bindings(), 0, 6, kPrimitiveTriangles, 0, uint32_t(mesh.positions.size() / 3));
    uint8_t rgba[4];
    Pixel(56, 8, rgba);
    EXPECT_TRUE(Near(rgba, 0, 0, 255, 2));
    // The old place must be empty; blue here would mean that the draw used the buffer from before
    // the mapping.
    Pixel(8, 8, rgba);
    EXPECT_TRUE(Near(rgba, 0, 0, 0, 2));
}

TEST_F(GLES20Buffers, SmallDynamicMeshesDrawFromTheirCopyAndLargerOnesFromThreeBuffers)
{
    device->SetColor(ColorRGBAf(1.0f, 0.0f, 1.0f, 1.0f));
    Mesh small;
    AddQuad(small, -1.0f, -1.0f, 1.0f, 1.0f);
    GLES2VBO* vbo = MakeVBO(small, kVertexStreamModeDynamic);
    EXPECT_FALSE(vbo->UsesVertexBufferObject());
    // Either source will do: the check is that the draw has vertices to read, not where they are.
    EXPECT_TRUE(vbo->IsUsingSourceVertices() || vbo->GetVertexBufferName(0) != 0);
    vbo->DrawVBO(PositionBindings(), 0, 6, kPrimitiveTriangles, 0, 4);
    uint8_t rgba[4];
    Pixel(32, 32, rgba);
    EXPECT_TRUE(Near(rgba, 255, 0, 255, 2));

    // 1008 bytes stay in client memory; 1032 bytes (1040 in the copy) get three buffer objects.
    struct Case
    {
        int vertices;
        bool bufferObject;
    };
    // One size on either side of the limit, with 84 * 12 = 1008 bytes and 86 * 12 = 1032.
    for (const Case c : {Case{84, false}, Case{86, true}})
    {
        Mesh mesh;
        // All vertices are zero because these meshes are never drawn; just their size counts.
        mesh.positions.assign(size_t(c.vertices) * 3, 0.0f);
        mesh.indices = {0, 1, 2};
        GLES2VBO* sized = MakeVBO(mesh, kVertexStreamModeDynamic);
        EXPECT_EQ(sized->UsesVertexBufferObject(), c.bufferObject) << c.vertices;
        // Holds for both cases: the third name exists even while the mesh draws from client
        // memory.
        EXPECT_NE(sized->GetVertexBufferName(2), 0u) << c.vertices;
    }

    // Going static deletes the second and third names on the next upload.
    Mesh big;
    for (int i = 0; i < 30; ++i)
        AddQuad(big, -1.0f, -1.0f, 1.0f, 1.0f);
    GLES2VBO* switching = MakeVBO(big, kVertexStreamModeDynamic);
    EXPECT_NE(switching->GetVertexBufferName(1), 0u);
    // Changes the mode alone. The extra buffers go with the upload below, not here.
    switching->SetVertexStreamMode(0, 0);
    std::vector<uint8_t> block;
    ResetDrawGLCalls();
    switching->UpdateVertexData(big.Vertices(block));
    EXPECT_EQ(switching->GetVertexBufferName(1), 0u);
    EXPECT_EQ(switching->GetVertexBufferName(2), 0u);
    // Both names are given back in a single call.
    EXPECT_EQ(CountDrawGLCalls("glDeleteBuffers"), 1);
}

TEST_F(GLES20Buffers, VertexChannelsOfUnsupportedTypesAreLeftOut)
{
    device->SetColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    Mesh mesh;
    AddQuad(mesh, -1.0f, -1.0f, 1.0f, 1.0f);
    mesh.colors.assign(4, 0xFF0000FFu);
    // Built by hand instead of with MakeVBO, because the channel description has to be altered
    // between packing and upload.
    auto* vbo = static_cast<GLES2VBO*>(device->CreateVBO());
    m_VBOs.push_back(vbo);
    std::vector<uint8_t> block;
    VertexBufferData data = mesh.Vertices(block);
    // No vertex type is known under this number, while the colour data itself stays intact.
    data.channels[kVertexChannelColor].format = 7;
    vbo->UpdateVertexData(data);
    IndexBufferData indices;
    indices.indices = mesh.indices.data();
    indices.count = 6;
    vbo->UpdateIndexData(indices);
    VertexChannelBindings bindings = PositionBindings();
    bindings.Bind(kVertexChannelColor, 2);
    ScopedLogCapture log;
    ResetDrawGLCalls();
    vbo->DrawVBO(bindings, 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_NE(log.All().find("Vertex channel has invalid type for GLES"), std::string::npos);
    // The draw still happens, without the colour.
    EXPECT_EQ(CountDrawGLCalls("glDrawElements"), 1);
    for (const RecordedGLCall& call : GetDrawGLCalls())
    {
        if (call.name == "glVertexAttribPointer")
        {
            // Slot 0 is the attribute index, and colour is attribute 1.
            EXPECT_NE(call.args[0], 1) << "the colour attribute was pointed";
        }
    }
    // Bit 1 stands for attribute 1. Left enabled without a valid pointer, it would make GL read
    // from whatever was set there before.
    EXPECT_EQ(GetEnabledVertexAttributesGLES() & 2u, 0u);
}

TEST_F(GLES20Buffers, AttributeArraysChangeOnlyWhenTheSetChanges)
{
    device->SetColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    Mesh mesh;
    AddQuad(mesh, -1.0f, -1.0f, 1.0f, 1.0f);
    mesh.colors.assign(4, 0xFFFFFFFFu);
    GLES2VBO* vbo = MakeVBO(mesh);
    VertexChannelBindings withColor = PositionBindings();
    withColor.Bind(kVertexChannelColor, 2);
    vbo->DrawVBO(withColor, 0, 6, kPrimitiveTriangles, 0, 4);
    // Bits 0 and 1: position and colour.
    EXPECT_EQ(GetEnabledVertexAttributesGLES(), 3u);
    ResetDrawGLCalls();
    vbo->DrawVBO(PositionBindings(), 0, 6, kPrimitiveTriangles, 0, 4);
    // Going from {0, 1} to {0} costs one disable, and attribute 0 is not enabled a second time.
    EXPECT_EQ(CountDrawGLCalls("glDisableVertexAttribArray"), 1);
    EXPECT_EQ(CountDrawGLCalls("glEnableVertexAttribArray"), 0);
    EXPECT_EQ(GetEnabledVertexAttributesGLES(), 1u);
    // A binding to a channel the mesh lacks drops that input.
    VertexChannelBindings withNormal = PositionBindings();
    withNormal.Bind(kVertexChannelNormal, 3);
    ResetDrawGLCalls();
    vbo->DrawVBO(withNormal, 0, 6, kPrimitiveTriangles, 0, 4);
    // The mesh has no normals, so only position stays enabled and the draw goes ahead.
    EXPECT_EQ(GetEnabledVertexAttributesGLES(), 1u);
    EXPECT_EQ(CountDrawGLCalls("glDrawElements"), 1);
}

TEST_F(GLES20Buffers, DynamicChunksDrawEveryKindAndQuadBatchChunksAsTriangles)
{
    device->SetColor(ColorRGBAf(1.0f, 1.0f, 0.0f, 1.0f));
    DynamicVBO& dynamic = device->GetDynamicVBO();
    const uint32_t mask = 1u << kVertexChannelPosition;
    // One kind of chunk: its mode, how much to ask for, the indices if it has any, and how many
    // triangles it must count as.
    struct Case
    {
        int mode;
        uint32_t vertices;
        std::vector<uint16_t> indices;
        int primitives;
    };
    const float quad[4][3] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    // The last two corners are swapped against quad, since a strip zigzags where a quad goes
    // round.
    const float strip[4][3] = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}};
    // The indexed strip uses the round-going corners, so its order 0, 1, 3, 2 does the swap that
    // the strip array does for the plain one.
    const Case cases[] = {
        {0, 4, {0, 1, 2, 0, 2, 3}, 2},
        {1, 4, {}, 2},
        {2, 4, {}, 2},
        {3, 4, {0, 1, 3, 2}, 2},
        {6, 4, {0, 1, 2, 0, 2, 3}, 2}, // indices already made from quads
    };
    for (const Case& c : cases)
    {
        // Otherwise the yellow of the case before would satisfy the pixel check.
        device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
        void* vertices = nullptr;
        void* indices = nullptr;
        ASSERT_TRUE(dynamic.GetChunk(mask, c.vertices, uint32_t(c.indices.size()), c.mode, &vertices, &indices)) << c.mode;
        std::memcpy(vertices, c.mode == 1 ? strip : quad, sizeof(quad));
        // Kinds without indices ask for none, so their index pointer is not used.
        if (!c.indices.empty())
        {
            ASSERT_NE(indices, nullptr) << c.mode;
            std::memcpy(indices, c.indices.data(), c.indices.size() * 2);
        }
        // Ends the writing; the counts are what was really filled in, and DrawChunk goes by them.
        dynamic.ReleaseChunk(c.vertices, uint32_t(c.indices.size()));
        const int before = device->GetFrameStats().drawCounters[GfxDeviceStats::kDrawPrimitives];
        dynamic.DrawChunk(mask);
        EXPECT_EQ(device->GetFrameStats().drawCounters[GfxDeviceStats::kDrawPrimitives] - before, c.primitives) << c.mode;
        uint8_t rgba[4];
        // For the indexed triangles this point is above the diagonal, in the second triangle, so a
        // chunk cut short would fail.
        Pixel(20, 44, rgba);
        EXPECT_TRUE(Near(rgba, 255, 255, 0, 2)) << c.mode;
    }

    // Vertices without indices for an indexed kind: nothing to draw.
    void* vertices = nullptr;
    void* indices = nullptr;
    // Reserves six indices, but the release below reports none.
    ASSERT_TRUE(dynamic.GetChunk(mask, 4, 6, 0, &vertices, &indices));
    dynamic.ReleaseChunk(4, 0);
    ResetDrawGLCalls();
    dynamic.DrawChunk(mask);
    EXPECT_TRUE(GetDrawGLCalls().empty());
}

TEST_F(GLES20Buffers, StreamingQuadsMakeNoBufferObjectsAfterTheFirstFrame)
{
    device->SetColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    DynamicVBO& dynamic = device->GetDynamicVBO();
    const uint32_t mask = 1u << kVertexChannelPosition;
    // The assertion leaves only this lambda when GetChunk fails, not the test.
    auto frame = [&] {
        void* vertices = nullptr;
        void* indices = nullptr;
        ASSERT_TRUE(dynamic.GetChunk(mask, 4000, 0, kPrimitiveQuads, &vertices, &indices));
        auto* p = static_cast<float*>(vertices);
        for (int q = 0; q < 1000; ++q)
        {
            // A thousand strips, each 0.002 wide, cover the picture from -1 to 1 side by side.
            const float x = -1.0f + 0.002f * float(q);
            const float corners[4][3] = {{x, -1, 0}, {x + 0.002f, -1, 0}, {x + 0.002f, 1, 0}, {x, 1, 0}};
            // Four corners of three floats, so quad q starts at float q * 12.
            std::memcpy(p + q * 12, corners, sizeof(corners));
        }
        dynamic.ReleaseChunk(4000, 0);
        dynamic.DrawChunk(mask);
    };
    // Runs before the counters are reset: buffers made on first use are allowed here.
    frame();
    ResetDrawGLCalls();
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_EQ(CountDrawGLCalls("glGenBuffers"), 0);
    // No reallocation either: the later frames must live with the storage that already exists.
    EXPECT_EQ(CountDrawGLCalls("glBufferData"), 0);
    // All thousand quads of a frame go out in one draw.
    EXPECT_EQ(CountDrawGLCalls("glDrawElements"), 3);
    uint8_t rgba[4];
    Pixel(16, 32, rgba);
    EXPECT_TRUE(Near(rgba, 255, 255, 255, 2));
}

TEST_F(GLES20Buffers, RingBuffersServeTheStreamWithoutClientArrays)
{
    // Cleared before the object is made, which then does without client memory from the start. The
    // device's own dynamic buffer already exists and is not the one under test.
    GetGraphicsCaps().useClientSideVertexArrays = false;
    GetGraphicsCaps().useClientSideIndexArrays = false;
    DynamicGLES2VBO dynamic;
    EXPECT_FALSE(dynamic.UsesClientMemory());
    // All 112 buffers exist before the first chunk is asked for.
    EXPECT_EQ(dynamic.GetCreatedBufferCount(), 32 + 16 + 32 + 32);
    device->SetColor(ColorRGBAf(0.0f, 1.0f, 1.0f, 1.0f));
    const uint32_t mask = 1u << kVertexChannelPosition;
    const float quad[4][3] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    const uint16_t order[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 40; ++i) // more than a ring holds: the buffers are reused in turn
    {
        void* vertices = nullptr;
        void* indices = nullptr;
        ASSERT_TRUE(dynamic.GetChunk(mask, 4, 6, 0, &vertices, &indices));
        std::memcpy(vertices, quad, sizeof(quad));
        std::memcpy(indices, order, sizeof(order));
        dynamic.ReleaseChunk(4, 6);
        dynamic.DrawChunk(mask);
    }
    uint8_t rgba[4];
    Pixel(32, 32, rgba);
    EXPECT_TRUE(Near(rgba, 0, 255, 255, 2));
    // The same number as at the start, so forty chunks made no new buffers.
    EXPECT_EQ(dynamic.GetCreatedBufferCount(), 32 + 16 + 32 + 32);
    // The local object is destroyed at the end of the test. Unbinding first keeps the device from
    // remembering a name that no longer exists.
    device->BindBuffersGLES(0, 0);
}

// ---- immediate mode

TEST_F(GLES20Immediate, TriangleBatchesFlushOnThe2047thVertexAndQuadsOnThe2045th)
{
    device->SetColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    struct Case
    {
        GfxPrimitiveType mode;
        int lastQuiet; // vertices added without a draw
    };
    // Each limit is a whole number of primitives: 682 * 3 = 2046 and 511 * 4 = 2044.
    for (const Case c : {Case{kPrimitiveTriangles, 2046}, Case{kPrimitiveQuads, 2044}})
    {
        const int draws = device->GetFrameStats().drawCounters[GfxDeviceStats::kDrawCalls];
        device->ImmediateBegin(c.mode);
        for (int i = 0; i < c.lastQuiet; ++i)
            device->ImmediateVertex(0.0f, 0.0f, 0.0f);
        EXPECT_EQ(device->GetFrameStats().drawCounters[GfxDeviceStats::kDrawCalls], draws) << c.mode;
        EXPECT_EQ(device->GetImmediateVertexCount(), size_t(c.lastQuiet));
        // This vertex finds the batch full, so the batch is drawn first and the vertex then opens
        // the next one. That is why the count afterwards is 1 and not 0.
        device->ImmediateVertex(0.0f, 0.0f, 0.0f);
        EXPECT_EQ(device->GetFrameStats().drawCounters[GfxDeviceStats::kDrawCalls], draws + 1) << c.mode;
        EXPECT_EQ(device->GetImmediateVertexCount(), 1u);
        // One leftover vertex makes no primitive; ending here closes the batch before the next
        // case begins.
        device->ImmediateEnd();
    }
}

TEST_F(GLES20Immediate, AStripLongerThanOneBatchKeepsTheTrianglesAcrossTheCut)
{
    device->SetColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    // 2044 vertices on the left edge, then two on the right: only the triangles across the cut cover
    // the picture.
    const int before = device->GetFrameStats().drawCounters[GfxDeviceStats::kDrawPrimitives];
    device->ImmediateBegin(kPrimitiveTriangleStrip);
    // Points that alternate between the bottom and top of one edge give triangles without area,
    // which draw nothing. Being even in number, they end at the top, as the strip needs.
    for (int i = 0; i < 2044; ++i)
        device->ImmediateVertex(-1.0f, (i & 1) != 0 ? 1.0f : -1.0f, 0.0f);
    device->ImmediateVertex(1.0f, -1.0f, 0.0f);
    device->ImmediateVertex(1.0f, 1.0f, 0.0f);
    device->ImmediateEnd();
    // A strip of n vertices has n - 2 triangles. The same total across the cut means that none was
    // lost and none counted twice.
    EXPECT_EQ(device->GetFrameStats().drawCounters[GfxDeviceStats::kDrawPrimitives] - before, 2046 - 2);
    uint8_t rgba[4];
    // Both halves and the middle, because the last two triangles share the picture along a
    // diagonal.
    for (int x : {8, 32, 56})
    {
        Pixel(x, 32, rgba);
        EXPECT_TRUE(Near(rgba, 255, 0, 0, 2)) << x;
    }
}

TEST_F(GLES20Immediate, BadCallsAreReportedAndDrawNothing)
{
    device->SetColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    ResetDrawGLCalls();
    {
        ScopedLogCapture log;
        device->ImmediateVertex(0.0f, 0.0f, 0.0f);
        EXPECT_NE(log.All().find("outside ImmediateBegin"), std::string::npos);
        // The stray vertex must not be kept, or it would turn up at the front of the next batch.
        EXPECT_EQ(device->GetImmediateVertexCount(), 0u);
    }
    for (GfxPrimitiveType mode : {kPrimitiveLineStrip, kPrimitivePoints})
    {
        ScopedLogCapture log;
        device->ImmediateBegin(mode);
        device->ImmediateVertex(0.0f, 0.0f, 0.0f);
        device->ImmediateVertex(1.0f, 0.0f, 0.0f);
        device->ImmediateEnd();
        EXPECT_NE(log.All().find("does not draw primitive type"), std::string::npos) << mode;
        // Vertices of a refused primitive type must not stay behind either.
        EXPECT_EQ(device->GetImmediateVertexCount(), 0u);
    }
    {
        ScopedLogCapture log;
        // Unit 8 is beyond the texture coordinates that immediate mode carries.
        device->ImmediateTexCoord(8, 1.0f, 1.0f, 1.0f);
        EXPECT_NE(log.All().find("Invalid unit for texcoord"), std::string::npos);
    }
    // Covers all the blocks above, since the list was last reset before the first of them.
    EXPECT_TRUE(GetDrawGLCalls().empty());

    // A second ImmediateEnd draws nothing more.
    Quad(*device, -1.0f, -1.0f, 1.0f, 1.0f);
    ResetDrawGLCalls();
    // Quad has already ended its batch, so there is nothing left to draw.
    device->ImmediateEnd();
    EXPECT_TRUE(GetDrawGLCalls().empty());
}

TEST_F(GLES20Immediate, ColoursAreClampedAndTruncated)
{
    device->ImmediateBegin(kPrimitiveQuads);
    // One component below 1, one under the range, one over it. The clamp must come before the
    // conversion to a byte, or -1 and 2 would wrap.
    device->ImmediateColor(0.999f, -1.0f, 2.0f, 1.0f);
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners)
        device->ImmediateVertex(c[0], c[1], 0.0f);
    device->ImmediateEnd();
    uint8_t rgba[4];
    Pixel(32, 32, rgba);
    // 0.999 * 255 is 254.7, which is cut to 254; rounding would give 255. The check is exact for
    // that reason.
    EXPECT_EQ(rgba[0], 254);
    EXPECT_EQ(rgba[1], 0);
    EXPECT_EQ(rgba[2], 255);
}

TEST_F(GLES20Buffers, AVBOMayOutliveItsDevice)
{
    Mesh mesh;
    AddQuad(mesh, -1.0f, -1.0f, 1.0f, 1.0f);
    GLES2VBO* vbo = MakeVBO(mesh);
    // Takes the VBO off the list, so that TearDown does not hand it to the new device after it has
    // been deleted here.
    m_VBOs.clear();
    const GLuint name = vbo->GetVertexBufferName(0);
    ASSERT_NE(name, 0u);
    RemakeDevice();
    // Deleted directly, because the device that made it is gone.
    delete vbo;
    // Whichever of the two gave the buffer back, the name must not be left behind in GL.
    EXPECT_FALSE(glIsBuffer(name));
}
TEST_F(GLES20DrawPath, AGlslProgramUnderFogDrawsItsFogVariantWithItsOwnMatrixLocations)
{
    InstallColorProgram(Vector4f(1.0f, 0.0f, 0.0f, 1.0f));
    device->SetInverseScale(1.0f);
    GfxFogParams fog{};
    fog.mode = 1;
    fog.color = Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    fog.start = 0.0f;
    fog.end = 1.0f;
    device->EnableFog(fog);
    GpuProgram* programs[kShaderTypeCount] = {nullptr, m_Program.get()};
    // The variant for fog mode 1 is made before the draw that needs it; GetGLProgram(1) below
    // shows that it exists.
    device->CreateShaderFogVariant(programs, 1);
    auto* glsl = static_cast<GlslGpuProgramGLES*>(m_Program.get());
    ASSERT_NE(glsl->GetGLProgram(1), 0u);
    Mesh mesh;
    // At depth 0.5, so fog from 0 to 1 mixes the red and the blue in equal parts.
    AddQuad(mesh, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f);
    GLES2VBO* vbo = MakeVBO(mesh);
    // Placed by the world matrix: the variant must receive it at its own location.
    device->SetWorldMatrix(Translation(0.25f, 0.0f, 0.0f));
    vbo->DrawVBO(Bindings(), 0, 6, kPrimitiveTriangles, 0, 4);
    uint8_t rgba[4];
    // The moved quad spans x from -0.25 to 0.75, pixels 24 to 55, so column 44 is inside and
    // column 14 outside.
    Pixel(44, 32, rgba);
    EXPECT_TRUE(Near(rgba, 128, 0, 128, 4));
    Pixel(14, 32, rgba);
    EXPECT_TRUE(Near(rgba, 0, 0, 0, 2));
}
TEST_F(GLES20Buffers, WithoutClientIndexArraysQuadAndCustomIndicesGoThroughTheStreamingBuffers)
{
    // Switched off before any draw, so index data that exists only in client memory has to be
    // copied into a buffer object.
    GetGraphicsCaps().useClientSideIndexArrays = false;
    device->SetColor(ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
    Mesh mesh;
    mesh.positions = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
    mesh.indices = {0, 1, 2, 3};
    GLES2VBO* vbo = MakeVBO(mesh);
    ResetDrawGLCalls();
    // Quads are drawn as triangles, so the four stored indices cannot be used directly and six new
    // ones are streamed.
    vbo->DrawVBO(PositionBindings(), 0, 4, kPrimitiveQuads, 0, 4);
    EXPECT_EQ(CountDrawGLCalls("glDrawElements"), 1);
    uint8_t rgba[4];
    Pixel(32, 32, rgba);
    EXPECT_TRUE(Near(rgba, 255, 128, 0, 2));

    // Clears the first result, so that the pixel below can only come from the custom indices.
    device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    vbo->DrawCustomIndexed(PositionBindings(), triangles, 6, kPrimitiveTriangles, 0, 4, 4);
    Pixel(32, 32, rgba);
    EXPECT_TRUE(Near(rgba, 255, 128, 0, 2));
    // The element binding the device remembers is the ring's buffer: drawing the VBO's own indices
    // rebinds its index buffer.
    device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    Mesh triangle;
    // Covers the left half alone. The empty right half shows that this mesh's own data was drawn
    // and not the full-size quad from before.
    AddQuad(triangle, -1.0f, -1.0f, 0.0f, 1.0f);
    GLES2VBO* indexed = MakeVBO(triangle);
    indexed->DrawVBO(PositionBindings(), 0, 6, kPrimitiveTriangles, 0, 4);
    Pixel(16, 32, rgba);
    EXPECT_TRUE(Near(rgba, 255, 128, 0, 2));
    Pixel(48, 32, rgba);
    EXPECT_TRUE(Near(rgba, 0, 0, 0, 2));
}

TEST_F(GLES20Buffers, ALostContextForgetsTheBuffersAndAnUploadRestoresThem)
{
    device->SetColor(ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    Mesh mesh;
    AddQuad(mesh, -1.0f, -1.0f, 1.0f, 1.0f);
    GLES2VBO* vbo = MakeVBO(mesh);
    EXPECT_FALSE(vbo->IsVertexBufferLost());
    {
        ScopedLogCapture quiet;
        // Stands in for a lost context: the device forgets its GL objects while the VBO object
        // itself lives on.
        device->ResetDynamicResources();
    }
    EXPECT_TRUE(vbo->IsVertexBufferLost());
    EXPECT_TRUE(vbo->IsIndexBufferLost());
    std::vector<uint8_t> block;
    // Both uploads are needed, since vertices and indices were lost separately.
    vbo->UpdateVertexData(mesh.Vertices(block));
    IndexBufferData indices;
    indices.indices = mesh.indices.data();
    indices.count = 6;
    vbo->UpdateIndexData(indices);
    EXPECT_FALSE(vbo->IsVertexBufferLost());
    // The shell hands its surfaces over again after a loss.
    RegisterSurfaceFramebufferGLES2(backColor, backDepth, EglTestContext::Get().GetLayerFramebuffer());
    SetBackbufferSurfacesGLES2(backColor, backDepth);
    GfxRect whole;
    // The size of the test drawable, as MakeDevice sets it.
    whole.width = whole.height = 64;
    device->SetViewport(whole);
    device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    // The invalidation forgot the colour too.
    device->SetColor(ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    vbo->DrawVBO(PositionBindings(), 0, 6, kPrimitiveTriangles, 0, 4);
    uint8_t rgba[4];
    // Green again from the same VBO object, now with new buffers behind it.
    Pixel(32, 32, rgba);
    EXPECT_TRUE(Near(rgba, 0, 255, 0, 2));
}
} // namespace

// GL detaches attributes from a deleted buffer and may hand its name to the next buffer made: an attribute
// pointed into a deleted buffer is pointed again even when the next draw names the same buffer and offset.
TEST_F(GLES20Buffers, AttributesPointedIntoADeletedBufferArePointedAgain)
{
    VertexChannelBindings withColor = PositionBindings();
    withColor.Bind(kVertexChannelColor, 2);
    Mesh mesh;
    AddQuad(mesh, -1.0f, -1.0f, 1.0f, 1.0f);
    // Red in the mesh and no SetColor in this test, so a red pixel shows that the colour attribute
    // was really read.
    mesh.colors.assign(4, 0xFF0000FFu);
    GLES2VBO* vbo = MakeVBO(mesh);
    vbo->DrawVBO(withColor, 0, 6, kPrimitiveTriangles, 0, 4);
    GLint name = 0;
    // Asks GL itself which buffer attribute 0 reads from. A zero would mean client memory, and the
    // test would prove nothing.
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &name);
    ASSERT_NE(name, 0);
    uint8_t rgba[4];
    Pixel(32, 32, rgba);
    EXPECT_TRUE(Near(rgba, 255, 0, 0, 2));

    // The same draw again points nothing.
    ResetDrawGLCalls();
    vbo->DrawVBO(withColor, 0, 6, kPrimitiveTriangles, 0, 4);
    // This is the shortcut at stake: unchanged buffer, offset and stride are not sent again.
    EXPECT_EQ(CountDrawGLCalls("glVertexAttribPointer"), 0);

    // The VBO was the last one added. It comes off the list because it is deleted right here and
    // TearDown must not delete it again.
    m_VBOs.pop_back();
    device->DeleteVBO(vbo);
    // A buffer given the deleted name, read at the same offsets, is pointed again.
    VertexChannelArraysGLES arrays;
    // Reuses the old name by hand, since GL is free to hand out another one. With offset 0 and
    // stride 12 this equals the forgotten setup in everything a cache could compare.
    arrays.arrayBuffer = GLuint(name);
    arrays.pointers[kVertexChannelPosition] = nullptr;
    arrays.strides[kVertexChannelPosition] = 12;
    arrays.components[kVertexChannelPosition] = 3;
    arrays.types[kVertexChannelPosition] = GL_FLOAT;
    ResetDrawGLCalls();
    SetupVertexAttributesGLES(PositionBindings(), arrays, 0);
    // One call, for position. None would mean that the remembered pointer had survived the
    // deletion.
    EXPECT_EQ(CountDrawGLCalls("glVertexAttribPointer"), 1);
    // No array may stay enabled on a buffer that is gone, and forgetting the cached pointers lets
    // the next test start without them.
    DisableVertexAttributesGLES();
    ForgetVertexAttributesGLES();
}
