// GLSL programs whose material values and built-in matrices live in uniform blocks, drawn by the ES 3.0
// device and read back: the material's values, a renderer's property block and the per-draw matrices must
// all reach the block buffers, for the program as written and for its fog variant.

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/Tests/GLES30Device/DeviceTestSupportGLES30.h"
#include "Runtime/GfxDevice/Tests/MapPropertySheet.h"
#include "Runtime/GfxDevice/Tests/Support/DrawScenes.h"

namespace
{
// Both stages see both blocks; _Tint sits before _Color and the matrix between them, so a value written
// at the wrong offset shows in the colour.
const char kBlockProgram[] =
    "#version 300 es\n"
    "layout(std140) uniform PerDraw { highp mat4 glstate_matrix_mvp; highp vec4 kavra_Scale; };\n"
    "layout(std140) uniform PerMaterial { lowp vec4 _Tint; highp mat4 _Shift; lowp vec4 _Color; highp float _Gain; };\n"
    "#ifdef VERTEX\n"
    "in highp vec4 _glesVertex;\n"
    "void main() { gl_Position = glstate_matrix_mvp * (_Shift * _glesVertex); }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "out lowp vec4 _glesFragColor;\n"
    "void main() { _glesFragColor = vec4((_Color * _Tint).rgb * _Gain * kavra_Scale.w, 1.0); }\n"
    "#endif\n";

Matrix4x4f Translation(float x, float y, float z = 0.0f)
{
    Matrix4x4f m;
    m.SetIdentity();
    m.SetPosition(Vector3f(x, y, z));
    return m;
}

class GLES30BlockDraw : public GLES30DeviceTest
{
protected:
    void SetUp() override
    {
        GLES30DeviceTest::SetUp();
        if (device != nullptr)
            draw_scenes::ResetState(*device);
    }
    void TearDown() override
    {
        if (device != nullptr)
            device->SetShadersThreadable(nullptr, nullptr, nullptr);
        m_Program.reset();
        m_Output.reset();
        GLES30DeviceTest::TearDown();
    }

    // Makes the program, fills its values from the sheet as the shader system does and installs it.
    void Install(const MapPropertySheet& sheet)
    {
        m_Output = std::make_unique<GpuProgramCreateOutput>();
        m_Program.reset(MakeGlslGpuProgramGLES(kBlockProgram, *m_Output));
        ASSERT_TRUE(m_Program->IsSupported());
        const GpuProgramParameters& layout = *m_Output->params;
        layout.MakeReady();
        m_Values.assign(layout.GetBufferSize(), 0);
        layout.PrepareValues(sheet, m_Values.data(), m_Values.data(), nullptr, nullptr);
        GpuProgram* programs[kShaderTypeCount] = {nullptr, m_Program.get()};
        const GpuProgramParameters* params[kShaderTypeCount] = {nullptr, m_Output->params.get()};
        const uint8_t* buffers[kShaderTypeCount] = {nullptr, m_Values.data()};
        device->SetShadersThreadable(programs, params, buffers);
        device->SetInverseScale(1.0f);
    }
    static bool Pixel(int x, int y, int r, int g, int b, int tolerance = 2)
    {
        uint8_t rgba[4];
        ReadBackBuffer(x, y, rgba);
        const bool near = std::abs(rgba[0] - r) <= tolerance && std::abs(rgba[1] - g) <= tolerance &&
                          std::abs(rgba[2] - b) <= tolerance;
        if (!near)
            ADD_FAILURE() << "at " << x << "," << y << ": " << int(rgba[0]) << " " << int(rgba[1]) << " "
                          << int(rgba[2]) << ", expected " << r << " " << g << " " << b;
        return near;
    }
    void Clear() { device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0); }

    static MapPropertySheet Sheet(const Vector4f& tint, const Vector4f& color, float gain, const Matrix4x4f& shift)
    {
        MapPropertySheet sheet;
        sheet.vectors[ShaderPropertyName::Init("_Tint")] = tint;
        sheet.vectors[ShaderPropertyName::Init("_Color")] = color;
        sheet.floats[ShaderPropertyName::Init("_Gain")] = gain;
        sheet.arrays[ShaderPropertyName::Init("_Shift")] = std::vector<float>(shift.m_Data, shift.m_Data + 16);
        return sheet;
    }

    std::unique_ptr<GpuProgramCreateOutput> m_Output;
    std::unique_ptr<GpuProgram> m_Program;
    std::vector<uint8_t> m_Values;
};
using GLES30UniformBlockDraw = GLES30BlockDraw;
} // namespace

TEST_F(GLES30UniformBlockDraw, MaterialValuesAndAPropertyBlockInAUniformBlockReachThePixels)
{
    const MapPropertySheet sheet = Sheet(Vector4f(1.0f, 0.5f, 1.0f, 1.0f), Vector4f(1.0f, 1.0f, 0.5f, 1.0f), 1.0f,
                                         Translation(0.5f, 0.0f));
    Install(sheet);
    const GpuProgramParameters& layout = *m_Output->params;
    ASSERT_EQ(layout.GetConstantBuffers().size(), 2u);
    EXPECT_TRUE(layout.GetValueParams().empty()); // every value of this program lives in a block
    EXPECT_GE(layout.GetBuiltinIndices().mat[0].cbID, 0);
    EXPECT_GE(layout.GetBuiltinIndices().vec[0].cbID, 0);

    // The material shifts the quad right, the built-in matrix (the world matrix in its block) up.
    device->SetWorldMatrix(Translation(0.0f, 0.5f));
    draw_scenes::Quad(*device, -0.5f, -0.5f, 0.5f, 0.5f);
    Pixel(48, 48, 255, 128, 128);
    Pixel(48, 16, 0, 0, 0);
    Pixel(16, 48, 0, 0, 0);

    // A renderer's property block overrides _Color (a vector) and _Shift (a matrix) for one draw.
    const Matrix4x4f left = Translation(-0.5f, 0.0f);
    std::vector<uint32_t> words(20);
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    std::memcpy(words.data(), green, sizeof(green));
    std::memcpy(words.data() + 4, left.m_Data, sizeof(float) * 16);
    const GfxPropertyRecord records[2] = {{ShaderPropertyName::Init("_Color"), 1, 1, 0},
                                          {ShaderPropertyName::Init("_Shift"), 4, 1, 4}};
    Clear();
    device->SetMaterialProperties(GfxPropertyBlockView{records, 2, words.data(), words.size()});
    draw_scenes::Quad(*device, -0.5f, -0.5f, 0.5f, 0.5f);
    Pixel(16, 48, 0, 128, 0);
    Pixel(48, 48, 0, 0, 0);

    // The next draw has the material's values again; the per-draw vector in the block scales them.
    Clear();
    draw_scenes::Quad(*device, -0.5f, -0.5f, 0.5f, 0.5f);
    Pixel(48, 48, 255, 128, 128);
    Pixel(16, 48, 0, 0, 0);
    device->SetInverseScale(0.5f);
    draw_scenes::Quad(*device, -0.5f, -0.5f, 0.5f, 0.5f);
    Pixel(48, 48, 128, 64, 64);
    device->SetInverseScale(1.0f);
    draw_scenes::Quad(*device, -0.5f, -0.5f, 0.5f, 0.5f);

    // An unchanged draw leaves the block buffers alone.
    int uniformData = 0;
    ResetDrawGLCalls();
    draw_scenes::Quad(*device, -0.5f, -0.5f, 0.5f, 0.5f);
    for (const RecordedGLCall& call : GetDrawGLCalls())
        if (call.name == "glBufferData" && call.args[0] == GL_UNIFORM_BUFFER)
            ++uniformData;
    EXPECT_EQ(uniformData, 0);
}

TEST_F(GLES30UniformBlockDraw, AFogVariantTakesItsMatricesAndValuesFromTheBlocks)
{
    const MapPropertySheet sheet =
        Sheet(Vector4f(1.0f, 1.0f, 1.0f, 1.0f), Vector4f(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, Translation(0.0f, 0.0f));
    Install(sheet);
    GfxFogParams fog{};
    fog.mode = 1;
    fog.color = Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    fog.start = 0.0f;
    fog.end = 1.0f;
    device->EnableFog(fog);
    GpuProgram* programs[kShaderTypeCount] = {nullptr, m_Program.get()};
    device->CreateShaderFogVariant(programs, 1);
    auto* glsl = static_cast<GlslGpuProgramGLES*>(m_Program.get());
    const GLuint variant = glsl->GetGLProgram(1);
    ASSERT_NE(variant, 0u);
    // Each block of the variant is bound where the program as written binds it.
    for (const char* block : {"PerDraw", "PerMaterial"})
    {
        GLint first = -1;
        GLint fogged = -2;
        glGetActiveUniformBlockiv(glsl->GetGLProgram(0), glGetUniformBlockIndex(glsl->GetGLProgram(0), block),
                                  GL_UNIFORM_BLOCK_BINDING, &first);
        glGetActiveUniformBlockiv(variant, glGetUniformBlockIndex(variant, block), GL_UNIFORM_BLOCK_BINDING, &fogged);
        EXPECT_EQ(first, fogged) << block;
    }

    // At depth 0.5 linear fog from 0 to 1 mixes half of the fog colour in; the quad is placed by the world
    // matrix, which the variant finds in its block.
    device->SetWorldMatrix(Translation(0.5f, 0.0f));
    draw_scenes::Quad(*device, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f);
    Pixel(48, 32, 128, 0, 128, 4);
    Pixel(16, 32, 0, 0, 0);
    // Its per-draw vector too: half the colour, then half of it fogged.
    device->SetInverseScale(0.5f);
    draw_scenes::Quad(*device, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f);
    Pixel(48, 32, 64, 0, 128, 4);
    device->SetInverseScale(1.0f);

    // Without fog the same program draws as written.
    device->DisableFog();
    Clear();
    device->SetWorldMatrix(Translation(-0.5f, 0.0f));
    draw_scenes::Quad(*device, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f);
    Pixel(16, 32, 255, 0, 0);
    Pixel(48, 32, 0, 0, 0);
}
