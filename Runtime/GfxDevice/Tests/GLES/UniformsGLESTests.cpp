// Uniform reflection into parameter layouts and the cached uniform upload, on a linked program.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlslUniformsGLES.h"
#include "Runtime/GfxDevice/Tests/GLES/GLESTestPrograms.h"
#include "Runtime/GfxDevice/Tests/Support/GLTestFixture.h"

namespace
{
// Links small programs and checks two steps that follow: turning active uniforms into a parameter
// layout, and uploading packed values through the program's uniform cache. Link keeps the program
// and its layout in the fixture, so Layout and ByName depend on it having run. The upload tests
// build a byte buffer with Pack from that layout, make the program current and pass a cursor to
// ApplyParamsGLES, which reads the entries in the same order and moves the cursor past them. What
// reached GL is then read back or taken from the call counters.
class GlslUniforms : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        FillCaps();
        GetGraphicsCaps().hasBinaryShaderCache = false;
    }

    // A linked program from a vertex and a fragment body (GLSL ES 1.00).
    GLuint Link(const std::string& text)
    {
        m_Program = std::make_unique<GlslGpuProgramGLES>(text.c_str(), m_Output);
        // ASSERT cannot be used in a function that returns a value, so after a failure here the
        // caller goes on with whatever name it gets.
        EXPECT_TRUE(m_Program->IsSupported());
        return m_Program->GetGLProgram(0);
    }
    // Call only after a successful Link: params is null until then and stays null when a build
    // fails.
    GpuProgramParameters& Layout() { return *m_Output.params; }

    // Looks the layout's value parameters up by name.
    std::map<std::string, GpuProgramParameters::ValueParameter> ByName()
    {
        std::map<std::string, GpuProgramParameters::ValueParameter> params;
        Layout().MakeReady();
        for (const auto& param : Layout().GetValueParams())
            params[ShaderPropertyName::GetName(param.nameID)] = param;
        return params;
    }

    GpuProgramCreateOutput m_Output;
    std::unique_ptr<GlslGpuProgramGLES> m_Program;
};

std::string VertexUsing(const std::string& declarations, const std::string& expression)
{
    // Declarations stand above the VERTEX block and reach both stages. The expression must be a
    // vec4, as it is added to the position, and it should read each uniform under test, since a
    // linker may drop unread ones.
    return declarations + "#ifdef VERTEX\nattribute vec4 _glesVertex;\nvoid main(){ gl_Position = _glesVertex + " +
           expression + "; }\n#endif\n#ifdef FRAGMENT\nvoid main(){ gl_FragColor = vec4(1.0); }\n#endif\n";
}

TEST_F(GlslUniforms, ArraysAreSplitIntoOneParameterPerElement)
{
    // The index into C depends on the vertex, which keeps all three elements active; with a
    // constant index the linker could shorten the array.
    const GLuint program = Link(VertexUsing("uniform vec4 C[3];\nuniform vec4 X[1];\nuniform float F;\n",
                                            "C[int(_glesVertex.w)] + X[0] + vec4(F)"));
    auto params = ByName();
    for (int element = 0; element < 3; ++element)
    {
        std::string name = "C";
        name += std::to_string(element);
        std::string glName = "C[";
        glName += std::to_string(element);
        glName += "]";
        // Tested before params[name] is used, because operator[] would insert an empty entry and
        // spoil the size check at the end.
        ASSERT_EQ(params.count(name), 1u) << name;
        EXPECT_EQ(params[name].index, glGetUniformLocation(program, glName.c_str()));
        EXPECT_EQ(params[name].columns, 4);
        EXPECT_EQ(params[name].arraySize, 1);
    }
    EXPECT_EQ(params.count("C3"), 0u);
    EXPECT_EQ(params.count("C"), 0u);
    ASSERT_EQ(params.count("X0"), 1u);
    EXPECT_EQ(params["X0"].index, glGetUniformLocation(program, "X[0]"));
    ASSERT_EQ(params.count("F"), 1u);
    EXPECT_EQ(params["F"].columns, 1);
    EXPECT_EQ(params.size(), 5u);
}

TEST_F(GlslUniforms, ArraysAboveNinetyNineElementsAreCutWithOneMessage)
{
    ScopedLogCapture log;
    Link(VertexUsing("uniform vec4 Big[150];\n", "Big[int(_glesVertex.w)]"));
    auto params = ByName();
    // Elements 0 to 98 make 99, so Big98 is the last one kept.
    EXPECT_EQ(params.count("Big98"), 1u);
    EXPECT_EQ(params.count("Big99"), 0u);
    EXPECT_EQ(params.size(), 99u);
    int messages = 0;
    for (const std::string& line : log.Texts())
        messages += line.find("GLSL: array sizes larger than 99 not supported") != std::string::npos;
    // One message for the array, not one for each of the 51 elements left out.
    EXPECT_EQ(messages, 1);
}

TEST_F(GlslUniforms, ValueKindsAndMatrices)
{
    const GLuint program = Link(VertexUsing("uniform bvec2 _Flags;\nuniform ivec3 _Counts;\nuniform mat3 _Rot;\n"
                                            "uniform mat4 _M;\nuniform mat2 _Skipped;\n",
                                            "vec4(_Flags.x ? 1.0 : 0.0) + vec4(float(_Counts.y)) + vec4(_Rot[0], 0.0) + "
                                            "_M[1] + vec4(_Skipped[0], 0.0, 0.0)"));
    auto params = ByName();
    ASSERT_EQ(params.count("_Flags"), 1u);
    EXPECT_EQ(params["_Flags"].type, kGlslValueBool);
    EXPECT_EQ(params["_Flags"].columns, 2);
    EXPECT_EQ(params["_Counts"].type, kGlslValueInt);
    EXPECT_EQ(params["_Counts"].columns, 3);
    EXPECT_EQ(params["_Rot"].rows, 3);
    EXPECT_EQ(params["_Rot"].columns, 3);
    EXPECT_EQ(params["_M"].rows, 4);
    // A 2x2 matrix has no engine form.
    EXPECT_EQ(params.count("_Skipped"), 0u);
    (void)program;
}

// Packed values for the ready layout, as PrepareValues writes them: vectors from vectors[name], matrices
// as (count, floats) from matrices[name].
std::vector<uint8_t> Pack(const GpuProgramParameters& layout, const std::map<std::string, std::vector<float>>& vectors,
                          const std::map<std::string, std::vector<float>>& matrices)
{
    std::vector<uint8_t> bytes;
    auto append = [&](const void* data, size_t size) {
        const uint8_t* from = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), from, from + size);
    };
    layout.MakeReady();
    for (const auto& param : layout.GetValueParams())
    {
        const std::string name = ShaderPropertyName::GetName(param.nameID);
        if (param.rows == 1)
        {
            // A vector takes 16 bytes whatever its column count: {0, 1} for a bvec2 becomes 0, 1,
            // 0, 0. A name missing from the map is packed as zeros.
            std::vector<float> value = vectors.count(name) ? vectors.at(name) : std::vector<float>{};
            value.resize(4, 0.0f);
            append(value.data(), 16);
        }
        else
        {
            // A missing matrix throws from at() instead. The count is in floats and goes in front,
            // so 4 floats take 20 bytes and 16 take 68, and a reader must use the count to find
            // the next entry.
            const std::vector<float>& value = matrices.at(name);
            const uint32_t count = static_cast<uint32_t>(value.size());
            append(&count, 4);
            append(value.data(), 4 * value.size());
        }
    }
    return bytes;
}

TEST_F(GlslUniforms, VectorUploadsSkipUnchangedBitsAndIntegersUseTheIntegerCalls)
{
    const GLuint program = Link(VertexUsing("uniform bvec2 _Flags;\nuniform vec4 _Color;\n",
                                            "vec4(_Flags.y ? 1.0 : 0.0) + _Color"));
    UniformValueCacheGLES& cache = m_Program->GetUniformCache(0);
    EXPECT_EQ(cache.count, static_cast<int>(Layout().GetValueParams().size()) + 3);
    glUseProgram(program);
    std::vector<uint8_t> values = Pack(Layout(), {{"_Flags", {0.0f, 1.0f}}, {"_Color", {0.25f, 0.5f, 0.75f, 1.0f}}}, {});

    ResetGLCallCounts();
    const uint8_t* cursor = values.data();
    ApplyParamsGLES(cache, Layout(), nullptr, &cursor);
    // Two vectors of 16 bytes: the reader must consume all 32, or later entries would be read from
    // the wrong place.
    EXPECT_EQ(cursor, values.data() + values.size());
    // The first upload always reaches GL (the cache starts as 0xFF bytes).
    EXPECT_EQ(GetGLCallCount(GLCall::kUniform2iv), 1);
    EXPECT_EQ(GetGLCallCount(GLCall::kUniform2fv), 0);
    EXPECT_EQ(GetGLCallCount(GLCall::kUniform4fv), 1);
    // Starts at -1, so a read-back that wrote nothing cannot pass. The packed floats 0.0 and 1.0
    // arrive as the integers 0 and 1.
    GLint flags[2] = {-1, -1};
    glGetUniformiv(program, glGetUniformLocation(program, "_Flags"), flags);
    EXPECT_EQ(flags[0], 0);
    EXPECT_EQ(flags[1], 1);
    float color[4] = {};
    glGetUniformfv(program, glGetUniformLocation(program, "_Color"), color);
    EXPECT_EQ(color[2], 0.75f);

    // The same values again: no GL call.
    ResetGLCallCounts();
    cursor = values.data();
    ApplyParamsGLES(cache, Layout(), nullptr, &cursor);
    EXPECT_EQ(GetGLVectorUploadCount(), 0);

    // One changed component: that vector alone.
    values = Pack(Layout(), {{"_Flags", {0.0f, 1.0f}}, {"_Color", {0.25f, 0.5f, 0.75f, 0.5f}}}, {});
    cursor = values.data();
    // The counters still stand at 0 from the step before, and _Color's last component alone went
    // from 1.0 to 0.5.
    ApplyParamsGLES(cache, Layout(), nullptr, &cursor);
    EXPECT_EQ(GetGLVectorUploadCount(), 1);
    EXPECT_EQ(GetGLCallCount(GLCall::kUniform4fv), 1);
}

TEST_F(GlslUniforms, AMatrixEntryOfFewerFloatsIsPaddedWithTheIdentity)
{
    const GLuint program = Link(VertexUsing("uniform mat4 _M;\nuniform mat3 _R;\n", "_M * vec4(_R[0], 1.0)"));
    glUseProgram(program);
    const std::vector<float> four = {2.0f, 3.0f, 4.0f, 5.0f};
    const std::vector<float> sixteen = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::vector<uint8_t> values = Pack(Layout(), {}, {{"_M", four}, {"_R", sixteen}});
    const uint8_t* cursor = values.data();
    ResetGLCallCounts();
    ApplyParamsGLES(m_Program->GetUniformCache(0), Layout(), nullptr, &cursor);
    EXPECT_EQ(cursor, values.data() + values.size());
    EXPECT_EQ(GetGLCallCount(GLCall::kUniformMatrix4fv), 1);
    EXPECT_EQ(GetGLCallCount(GLCall::kUniformMatrix3fv), 1);
    float m[16] = {};
    glGetUniformfv(program, glGetUniformLocation(program, "_M"), m);
    // GL matrices are column-major: the four given floats replace the first column, and the other
    // twelve come from the identity.
    const float expected[16] = {2, 3, 4, 5, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], expected[i]) << i;
    float r[9] = {};
    glGetUniformfv(program, glGetUniformLocation(program, "_R"), r);
    // A mat3 is taken from sixteen floats by dropping the fourth of each column and the whole last
    // column: 1 2 3 stay, 4 goes, 5 6 7 stay, 8 goes.
    const float upper[9] = {1, 2, 3, 5, 6, 7, 9, 10, 11};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(r[i], upper[i]) << i;
    // Matrices are uploaded every time.
    cursor = values.data();
    ApplyParamsGLES(m_Program->GetUniformCache(0), Layout(), nullptr, &cursor);
    // The counter was not reset, so 2 is one upload from each call, though the values are the
    // same.
    EXPECT_EQ(GetGLCallCount(GLCall::kUniformMatrix4fv), 2);
}

TEST_F(GlslUniforms, SamplersGetTheNextUnitOnlyWhenTexturesAreRegistered)
{
    const std::string text = "uniform sampler2D _MainTex;\nuniform samplerCube _Cube;\n#ifdef VERTEX\n"
                             "attribute vec4 _glesVertex;\nvoid main(){ gl_Position = _glesVertex; }\n#endif\n"
                             "#ifdef FRAGMENT\nvoid main(){ gl_FragColor = texture2D(_MainTex, vec2(0.5)) + "
                             "textureCube(_Cube, vec3(1.0)); }\n#endif\n";
    const GLuint program = Link(text);
    const auto& textures = Layout().GetTextureParams();
    ASSERT_EQ(textures.size(), 2u);
    std::map<std::string, std::pair<int, int>> units;
    for (const auto& texture : textures)
        units[ShaderPropertyName::GetName(texture.nameID)] = {texture.index, texture.dimension};
    EXPECT_EQ(units["_MainTex"].second, 2);
    EXPECT_EQ(units["_Cube"].second, 4);
    for (const auto& [name, unit] : units)
    {
        // -1 is no valid unit, so a sampler that could not be read does not pass for unit 0.
        GLint value = -1;
        glGetUniformiv(program, glGetUniformLocation(program, name.c_str()), &value);
        // The unit in the layout must match the one stored in the sampler uniform; otherwise a
        // texture bound by the layout would be sampled from another unit.
        EXPECT_EQ(value, unit.first) << name;
    }

    // Without registration (the fixed-function programs) samplers are left alone.
    GpuProgramParameters bare;
    // Link has already set the samplers, and those calls must not count here.
    ResetGLCallCounts();
    FillParamsFromProgramGLES(program, bare, nullptr, false);
    EXPECT_EQ(bare.GetTextureParams().size(), 0u);
    EXPECT_EQ(GetGLCallCount(GLCall::kUniform1i), 0);
}

TEST_F(GlslUniforms, UniformBlocksBecomeConstantBuffersOnES3)
{
    if (IsES2())
        GTEST_SKIP() << "uniform blocks are ES 3.0";
    const std::string text = "#version 300 es\nlayout(std140) uniform Globals { vec4 _Tint; mat4 _World; };\n"
                             "uniform vec4 _Loose;\n#ifdef VERTEX\nin vec4 _glesVertex;\n"
                             "void main(){ gl_Position = _World * _glesVertex + _Tint + _Loose; }\n#endif\n"
                             "#ifdef FRAGMENT\nout lowp vec4 _glesFragColor;\nvoid main(){ _glesFragColor = vec4(1.0); }\n"
                             "#endif\n";
    const GLuint program = Link(text);
    ASSERT_NE(program, 0u);
    const auto& buffers = Layout().GetConstantBuffers();
    ASSERT_EQ(buffers.size(), 1u);
    EXPECT_STREQ(ShaderPropertyName::GetName(buffers[0].nameID), "Globals");
    // std140 places the vec4 at 0 and the mat4 at the next multiple of 16, which is 16; 16 + 64
    // gives 80 bytes.
    EXPECT_EQ(buffers[0].size, 80);
    EXPECT_EQ(buffers[0].bindIndex, 0);
    std::map<std::string, int> offsets;
    for (const auto& param : buffers[0].valueParams)
        offsets[ShaderPropertyName::GetName(param.nameID)] = param.index;
    // Inside a block, index is a byte offset into the buffer, not a uniform location.
    EXPECT_EQ(offsets["_Tint"], 0);
    EXPECT_EQ(offsets["_World"], 16);
    auto params = ByName();
    EXPECT_EQ(params.count("_Loose"), 1u);
    // A block member listed here too would be sent through glUniform calls, which do not reach
    // uniform buffers.
    EXPECT_EQ(params.count("_Tint"), 0u);
}
} // namespace
