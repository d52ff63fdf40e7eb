// GLSL ES program objects on Mesa: compiling and linking, attribute binding, the failure messages, the
// texture checks and fog variants.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/Tests/GLES/GLESTestPrograms.h"
#include "Runtime/GfxDevice/Tests/Support/GLTestFixture.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"

namespace
{
// Builds programs from one GLSL ES text holding both stages, then checks the GL object, the
// reflected layout, the log and the state ApplyES leaves. Make fills the fixture's output; a
// second program in the same test gets an output of its own. Device limits are simulated by
// overwriting a field of GetGraphicsCaps() after SetUp has filled it and before the program is
// built. GL call counters show whether a step compiled or uploaded anything, so they are reset
// before the step being measured.
class GlslProgram : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        FillCaps();
        // These tests compile every time; the binary cache has tests of its own.
        GetGraphicsCaps().hasBinaryShaderCache = false;
        // The failure reports quote this name, and the tests match "Test/Shader" in them
        // literally.
        SetShaderNameBeingLoaded("Test/Shader");
        // Reset last, so that GL calls made while setting up do not enter the exact counts the
        // tests expect.
        ResetGLCallCounts();
    }
    void TearDown() override
    {
        SetShaderNameBeingLoaded(nullptr);
        GLTest::TearDown();
    }

    // Hands the fixture's output to the constructor, which writes the layout and channel bindings
    // there; tests read both from output after the call, not from the returned program.
    std::unique_ptr<GlslGpuProgramGLES> Make(const std::string& text)
    {
        return std::make_unique<GlslGpuProgramGLES>(text.c_str(), output);
    }

    GpuProgramCreateOutput output;
};

TEST_F(GlslProgram, AProgramTextBecomesALinkedProgramThatDraws)
{
    auto program = Make(glestest::ColorProgram());
    ASSERT_TRUE(program->IsSupported());
    EXPECT_EQ(program->GetProgramType(), kGpuProgramTypeGLSL);
    EXPECT_EQ(output.programKind, kGpuProgramKindGLSL);
    const GLuint name = program->GetGLProgram(0);
    ASSERT_NE(name, 0u);
    EXPECT_EQ(GetGLCallCount(GLCall::kCompileShader), 2);
    EXPECT_EQ(GetGLCallCount(GLCall::kLinkProgram), 1);

    // The shared part comes first in both sources; the position attribute is bound at location 0.
    EXPECT_EQ(program->GetVertexSource().rfind("uniform vec4 _Color;\n", 0), 0u);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the text begins with this line.
    EXPECT_EQ(program->GetSource().rfind("uniform vec4 _Color;\n", 0), 0u);
    EXPECT_EQ(glGetAttribLocation(name, "_glesVertex"), 0);
    ASSERT_NE(output.channelBindings, nullptr);
    // The argument is a program input and the result the channel that feeds it, or -1 when none
    // does.
    EXPECT_EQ(output.channelBindings->GetSourceForTarget(1), 0);
    EXPECT_TRUE(output.channelBindings->IsDirect());

    // The layout: the colour as a vector, the per-draw matrix as a built-in index.
    ASSERT_NE(output.params, nullptr);
    const GpuProgramParameters& layout = *output.params;
    ASSERT_EQ(layout.GetValueParams().size(), 1u);
    EXPECT_STREQ(ShaderPropertyName::GetName(layout.GetValueParams()[0].nameID), "_Color");
    EXPECT_EQ(layout.GetValueParams()[0].index, glGetUniformLocation(name, "_Color"));
    EXPECT_EQ(layout.GetValueParams()[0].columns, 4);

    glUseProgram(name);
    glUniform4f(glGetUniformLocation(name, "_Color"), 1.0f, 0.5f, 0.0f, 1.0f);
    glestest::DrawFullScreenQuad(name);
    // Red is the top byte: 1.0 gives FF, 0.5 gives 127.5 and rounds to 80 hex, blue 0 gives 00 and
    // alpha 1.0 gives FF.
    EXPECT_EQ(glestest::CenterPixel(), 0xFF8000FFu);
}

TEST_F(GlslProgram, AnEmptyTextMakesNothingAndStaysSupported)
{
    // Having nothing to build is not a failure: the GL name is 0 as after a failed compile, and
    // IsSupported is what tells the two apart.
    auto program = Make("");
    EXPECT_TRUE(program->IsSupported());
    EXPECT_EQ(program->GetGLProgram(0), 0u);
    EXPECT_EQ(GetGLCallCount(GLCall::kCompileShader), 0);
}

TEST_F(GlslProgram, CompileAndLinkFailuresAreReportedAndLeaveTheProgramUnsupported)
{
    // In the unterminated case the first #endif closes "#if 1", which leaves the VERTEX block open
    // to the end of the text. In the link case each stage compiles by itself, and the clash
    // between v as vec4 and v as vec3 shows up only when they are joined. These two therefore
    // expect the general error line, not one that names a stage.
    const struct
    {
        const char* label;
        std::string text;
        const char* expected; // a line of the report
    } kCases[] = {
        {"fragment syntax error", "#ifdef VERTEX\nattribute vec4 _glesVertex;\nvoid main(){gl_Position=_glesVertex;}\n"
                                  "#endif\n#ifdef FRAGMENT\nvoid main(){ gl_FragColor = oops; }\n#endif\n",
         "-------- failed compiling fragment shader:\n"},
        {"vertex syntax error", "#ifdef VERTEX\nvoid main(){ gl_Position = ; }\n#endif\n#ifdef FRAGMENT\n"
                                "void main(){ gl_FragColor = vec4(1.0); }\n#endif\n",
         "-------- failed compiling vertex program:\n"},
        {"no VERTEX block", "#ifdef FRAGMENT\nvoid main(){ gl_FragColor = vec4(1.0); }\n#endif\n",
         "-------- failed compiling vertex program:\n"},
        {"unterminated #if", "#ifdef VERTEX\n#if 1\nvoid main(){ gl_Position = vec4(0.0); }\n#endif\n"
                             "#ifdef FRAGMENT\nvoid main(){ gl_FragColor = vec4(1.0); }\n#endif\n",
         "-------- GLSL error: "},
        {"link error", "#ifdef VERTEX\nvarying vec4 v;\nvoid main(){ v = vec4(1.0); gl_Position = vec4(0.0); }\n"
                       "#endif\n#ifdef FRAGMENT\nvarying vec3 v;\nvoid main(){ gl_FragColor = vec4(v, 1.0); }\n#endif\n",
         "-------- GLSL error: "},
    };
    // The driver reports compile errors through its debug output too.
    AllowGLDebugErrors();
    for (const auto& test : kCases)
    {
        // Log and output are made anew for each case, so a message or layout from one case cannot
        // satisfy the next.
        ScopedLogCapture log;
        GpuProgramCreateOutput failedOutput;
        GlslGpuProgramGLES program(test.text.c_str(), failedOutput);
        EXPECT_FALSE(program.IsSupported()) << test.label;
        EXPECT_EQ(program.GetGLProgram(0), 0u) << test.label;
        EXPECT_EQ(failedOutput.params, nullptr) << test.label;
        const std::string all = log.All();
        EXPECT_NE(all.find(test.expected), std::string::npos) << test.label << "\n" << all;
        EXPECT_NE(all.find("Warning: Creation of shader 'Test/Shader' failed."), std::string::npos) << test.label;
        // A compile failure names the shader and prints the failing source.
        if (std::string(test.expected).find("failed compiling") != std::string::npos)
        {
            EXPECT_NE(all.find("-------- Test/Shader\n"), std::string::npos) << test.label;
            // The text without a VERTEX block is left out here because its failing vertex stage
            // has no main to print.
            if (test.text.find("#ifdef VERTEX") != std::string::npos)
            {
                EXPECT_NE(all.find("void main()"), std::string::npos) << test.label;
            }
        }
        // Nothing to apply from a program that was never made.
        GfxFogParams fog{};
        EXPECT_EQ(program.ApplyES(GpuProgramParameters(), nullptr, fog), 0) << test.label;
    }
}

TEST_F(GlslProgram, APrecisionStatementGoesAfterVersionAndExtensionLines)
{
    // A statement before "#version" or "#extension" would not compile.
    const std::string text = "#ifdef VERTEX\nattribute vec4 _glesVertex;\nvoid main(){gl_Position=_glesVertex;}\n"
                             "#endif\n#ifdef FRAGMENT\n#version 100\n#extension GL_OES_standard_derivatives : enable\n"
                             "uniform vec4 _Color;\nvoid main(){ gl_FragColor = _Color + dFdx(_Color); }\n#endif\n";
    ScopedLogCapture log;
    // GLSL ES 1.00 gives floats no default precision in the fragment stage and this text sets
    // none, so it compiles only if a statement is put in, and only at a place below the two
    // directives.
    auto program = Make(text);
    EXPECT_TRUE(program->IsSupported()) << log.All();
}

TEST_F(GlslProgram, AttributeLocationsBeyondTheLimitFailTheProgram)
{
    // Two attributes would fit a limit of three by count. The program fails on the location given
    // to _glesMultiTexCoord0, so the limit has to be lowered before Make binds the attributes.
    GetGraphicsCaps().maxAttributes = 3;
    const std::string text = "#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec2 _glesMultiTexCoord0;\n"
                             "varying vec2 uv;\nvoid main(){ uv = _glesMultiTexCoord0; gl_Position = _glesVertex; }\n"
                             "#endif\n#ifdef FRAGMENT\nvarying vec2 uv;\nvoid main(){ gl_FragColor = vec4(uv, 0.0, 1.0); }\n"
                             "#endif\n";
    ScopedLogCapture log;
    auto program = Make(text);
    EXPECT_FALSE(program->IsSupported());
    EXPECT_NE(log.All().find("Shader uses too many vertex attributes for this platform"), std::string::npos);
}

TEST_F(GlslProgram, ATangentRidesInTheFirstFreeTextureCoordinateSlot)
{
    const std::string base = "#ifdef VERTEX\nattribute vec4 _glesVertex;\n";
    const std::string fragment = "#endif\n#ifdef FRAGMENT\nvoid main(){ gl_FragColor = vec4(1.0); }\n#endif\n";
    // Declared and used: the shader names it through the define the shader compiler writes.
    const std::string tangentText = "#define TANGENT _glesTANGENT\n" + base +
                                    "attribute vec4 TANGENT;\nvoid main(){ gl_Position = _glesVertex + TANGENT; }\n" +
                                    fragment;
    auto program = Make(tangentText);
    ASSERT_TRUE(program->IsSupported());
    // Input 7 is the first free one: the tangent channel feeds it from location 5.
    EXPECT_EQ(output.channelBindings->GetSourceForTarget(7), 5);
    EXPECT_EQ(glGetAttribLocation(program->GetGLProgram(0), "_glesTANGENT"), 5);

    // Mentioned once, no slot is taken.
    GpuProgramCreateOutput once;
    const std::string onceText = base + "// TANGENT\nvoid main(){ gl_Position = _glesVertex; }\n" + fragment;
    GlslGpuProgramGLES other(onceText.c_str(), once);
    ASSERT_TRUE(other.IsSupported());
    // The whole range is checked, since a slot taken further up would go unnoticed if input 7
    // alone were tested.
    for (int input = 7; input <= 11; ++input)
        EXPECT_EQ(once.channelBindings->GetSourceForTarget(input), -1) << input;
}

TEST_F(GlslProgram, VertexTexturesNeedVertexTextureUnits)
{
    const std::string text = "#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform sampler2D _Height;\n"
                             "void main(){ gl_Position = _glesVertex + texture2DLod(_Height, vec2(0.5), 0.0); }\n"
                             "#endif\n#ifdef FRAGMENT\nvoid main(){ gl_FragColor = vec4(1.0); }\n#endif\n";
    {
        auto program = Make(text);
        EXPECT_TRUE(program->IsSupported()) << "llvmpipe has vertex texture units";
    }
    GetGraphicsCaps().maxVertexTextureUnits = 0;
    ScopedLogCapture log;
    GpuProgramCreateOutput refusedOutput;
    GlslGpuProgramGLES refused(text.c_str(), refusedOutput);
    EXPECT_FALSE(refused.IsSupported());
    EXPECT_NE(log.All().find("GLES20: Test/Shader:\n"), std::string::npos);
    EXPECT_NE(log.All().find("GLES20: vprog textures are used, but not supported.\n"), std::string::npos);
}

TEST_F(GlslProgram, MoreTexturesThanUnitsKeepsTheProgramButMarksItUnsupported)
{
    const std::string text = "uniform sampler2D _A;\nuniform sampler2D _B;\n#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
                             "void main(){ gl_Position = _glesVertex; }\n#endif\n#ifdef FRAGMENT\n"
                             "void main(){ gl_FragColor = texture2D(_A, vec2(0.5)) + texture2D(_B, vec2(0.5)); }\n#endif\n";
    {
        auto program = Make(text);
        EXPECT_TRUE(program->IsSupported());
        // Both samplers are read in the fragment stage; a sampler that no stage reads may be
        // dropped by the linker and would not count.
        ASSERT_EQ(output.params->GetTextureParams().size(), 2u);
    }
    GetGraphicsCaps().maxTexImageUnits = 1;
    ScopedLogCapture log;
    GpuProgramCreateOutput limitedOutput;
    GlslGpuProgramGLES limited(text.c_str(), limitedOutput);
    EXPECT_FALSE(limited.IsSupported());
    // Here the link succeeded and the GL object is kept, unlike after a compile failure. A
    // non-zero name therefore does not mean that the program is supported.
    EXPECT_NE(limited.GetGLProgram(0), 0u);
    EXPECT_NE(log.All().find("Warning: Shader 'Test/Shader' exceeds the number of texture image units, marking as "
                             "unsupported."),
              std::string::npos);
}

TEST_F(GlslProgram, AFogVariantIsMadeOnceAndAFailedOneIsNeverRetried)
{
    auto program = Make(glestest::ColorProgram());
    ASSERT_TRUE(program->IsSupported());
    ResetGLCallCounts();
    GpuProgramParameters fogLayout;
    VertexChannelBindings bindings;
    // The result is the variant to draw with: the requested number once it exists, or 0, the base
    // program, when it cannot be made.
    EXPECT_EQ(program->GetFogVariant(2, fogLayout, bindings), 2);
    EXPECT_EQ(GetGLCallCount(GLCall::kCompileShader), 2);
    const GLuint variant = program->GetGLProgram(2);
    ASSERT_NE(variant, 0u);
    EXPECT_NE(glGetUniformLocation(variant, "_kavra_FogParams"), -1);
    // The fog uniforms are the program's own business, not layout entries.
    for (const auto& param : fogLayout.GetValueParams())
        EXPECT_STRNE(ShaderPropertyName::GetName(param.nameID), "_kavra_FogParams");
    EXPECT_EQ(program->GetFogVariant(2, fogLayout, bindings), 2);
    EXPECT_EQ(GetGLCallCount(GLCall::kCompileShader), 2);
    EXPECT_EQ(program->GetFogVariant(0, fogLayout, bindings), 0);

    // A fragment stage with no colour output has no place for fog.
    const std::string noOutput = "#ifdef VERTEX\nattribute vec4 _glesVertex;\nvoid main(){ gl_Position = _glesVertex; }\n"
                                 "#endif\n#ifdef FRAGMENT\nvoid main(){ discard; }\n#endif\n";
    GpuProgramCreateOutput plainOutput;
    GlslGpuProgramGLES plain(noOutput.c_str(), plainOutput);
    ASSERT_TRUE(plain.IsSupported());
    ResetGLCallCounts();
    ScopedLogCapture log;
    // Falls back to the base program. The failure comes from patching the text, before a shader is
    // handed to GL, which is why the compile count at the end is 0.
    EXPECT_EQ(plain.GetFogVariant(1, fogLayout, bindings), 0);
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"failed to patch fog code into shader\n"});
    EXPECT_TRUE(plain.HasFailed(1));
    // Emptied so that the count below covers the second request alone: the failure is remembered
    // from the first, and the message is not repeated.
    log.Clear();
    EXPECT_EQ(plain.GetFogVariant(1, fogLayout, bindings), 0);
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(GetGLCallCount(GLCall::kCompileShader), 0);
}

TEST_F(GlslProgram, ApplyingWithFogUsesTheVariantAndSetsTheFogUniforms)
{
    auto program = Make(glestest::ColorProgram());
    GpuProgramParameters fogLayout;
    VertexChannelBindings bindings;
    // Fills fogLayout with locations of the variant. Uniform locations belong to one linked
    // program, so ApplyES needs this layout for variant 1, not the base program's.
    ASSERT_EQ(program->GetFogVariant(1, fogLayout, bindings), 1);
    fogLayout.MakeReady();
    // Packed values: the colour.
    const float color[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    GfxFogParams fog{};
    fog.mode = 1;
    fog.color = Vector4f(1.0f, 0.0f, 0.0f, 1.0f);
    fog.start = 10.0f;
    fog.end = 20.0f;
    fog.density = 0.5f;
    ResetGLCallCounts();
    // The 16 bytes of color are the complete packed values, as _Color is the one value parameter;
    // fog comes in through its own argument.
    EXPECT_EQ(program->ApplyES(fogLayout, reinterpret_cast<const uint8_t*>(color), fog), 1);
    const GLuint variant = program->GetGLProgram(1);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), variant);
    float params[4] = {};
    glGetUniformfv(variant, glGetUniformLocation(variant, "_kavra_FogParams"), params);
    // The first two entries scale the density. The last two describe the linear ramp: -1 / (20 -
    // 10) = -0.1 and 20 / (20 - 10) = 2, so depth * -0.1 + 2 is 1 at start and 0 at end.
    EXPECT_FLOAT_EQ(params[0], 0.5f * 1.2011224f);
    EXPECT_FLOAT_EQ(params[1], 0.5f * 1.442695f);
    EXPECT_FLOAT_EQ(params[2], -0.1f);
    EXPECT_FLOAT_EQ(params[3], 2.0f);
    // Colour, fog colour and fog parameters; applied again unchanged: no vector upload.
    EXPECT_EQ(GetGLCallCount(GLCall::kUniform4fv), 3);
    ResetGLCallCounts();
    program->ApplyES(fogLayout, reinterpret_cast<const uint8_t*>(color), fog);
    EXPECT_EQ(GetGLVectorUploadCount(), 0);
    // A mode whose variant was not made falls back to variant 0.
    fog.mode = 3;
    // Variant 0 goes with the base layout. The packed values still fit, because that layout also
    // holds just _Color.
    EXPECT_EQ(program->ApplyES(*output.params, reinterpret_cast<const uint8_t*>(color), fog), 0);
}
// Records the textures the program binds.
class TextureRecorder : public NullGfxDevice
{
public:
    // Stores one row per call, in call order, because the test compares row i with texture
    // parameter i. The stage and the float argument are not kept.
    void SetTexture(ShaderType, int unit, int samplerUnit, TextureID texture, int dim, float) override
    {
        bound.push_back({unit, samplerUnit, int(texture), dim});
    }
    std::vector<std::vector<int>> bound;
};

TEST_F(GlslProgram, TexturesFollowTheValuesInLayoutOrder)
{
    const std::string text = "uniform sampler2D _MainTex;\nuniform samplerCube _Env;\nuniform vec4 _Color;\n"
                             "#ifdef VERTEX\nattribute vec4 _glesVertex;\nvoid main(){ gl_Position = _glesVertex; }\n"
                             "#endif\n#ifdef FRAGMENT\nvoid main(){ gl_FragColor = _Color * texture2D(_MainTex, "
                             "vec2(0.5)) + textureCube(_Env, vec3(1.0)); }\n#endif\n";
    auto program = Make(text);
    ASSERT_TRUE(program->IsSupported());
    const GpuProgramParameters& layout = *output.params;
    layout.MakeReady();
    ASSERT_EQ(layout.GetValueParams().size(), 1u);
    ASSERT_EQ(layout.GetTextureParams().size(), 2u);

    // The colour, then one resolved binding per texture parameter.
    std::vector<uint8_t> values(16 + 2 * sizeof(ResolvedTextureBinding));
    const float color[4] = {1, 1, 1, 1};
    std::memcpy(values.data(), color, sizeof(color));
    for (int i = 0; i < 2; ++i)
    {
        ResolvedTextureBinding binding{};
        binding.textureID = TextureID(40 + i);
        // The dimension sits in the low bits with bit 8 set beside it: dimension 2 gives 0x102.
        // The recorder must see plain 2, so the program has to separate the dimension from the
        // other bit.
        binding.flags = uint32_t(layout.GetTextureParams()[size_t(i)].dimension) | (1u << 8);
        std::memcpy(values.data() + 16 + i * sizeof(binding), &binding, sizeof(binding));
    }
    TextureRecorder device;
    SetGfxDevice(&device);
    GfxFogParams fog{};
    EXPECT_EQ(program->ApplyES(layout, values.data(), fog), 0);
    // Taken back before the ASSERT below, which returns from the test on failure and would leave
    // the device pointer aimed at a destroyed local.
    SetGfxDevice(nullptr);
    ASSERT_EQ(device.bound.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        const auto& texture = layout.GetTextureParams()[i];
        EXPECT_EQ(device.bound[i], (std::vector<int>{texture.index, texture.samplerIndex, int(40 + i), texture.dimension}));
    }
}
} // namespace
