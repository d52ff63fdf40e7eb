// Libraries from source: the light parse, its refusals and the optional fuller checker.

#include <gtest/gtest.h>

#include "Platform/MetalShim/Tests/MetalShimTestSupport.h"

namespace
{
// Asks for the default device on each call and passes no options, and the failure text comes back
// through error. The checker test installs its callback on a device handle of its own and then
// compiles through here, so it relies on both handles reaching the same device state.
MetalLibrary Compile(const std::string& source, MetalError& error)
{
    return MetalCreateSystemDefaultDevice().newLibraryWithSource(source, nullptr, &error);
}

// The uniform blocks of the generated fixed-function programs: 12 matrices and 41 vectors, then 5 vectors.
std::string FixedFunctionLikeSource()
{
    std::string text = "#include <metal_stdlib>\nusing namespace metal;\n"
                       "struct ffpMtlVProgInput\n{\n\tfloat4\tpos [[attribute(0)]];\n\tfloat3 normal [[attribute(1)]];\n};\n"
                       "struct ffpMtlVProgOutput\n{\n\tfloat4\tscreen_pos [[position]];\n\tfloat4\tv_color;\n"
                       "\tfloat\tpoint_sz [[point_size]];\n};\n\n"
                       "struct ffpMtlVProgUniform\n{\n";
    // The member counts fix the block size the first test expects: 12 matrices of 64 bytes are 768
    // and 41 vectors of 16 bytes are 656, together 1424. Changing either loop bound means changing
    // that number too.
    for (int i = 0; i < 12; ++i)
        text += "\tfloat4x4\tm" + std::to_string(i) + ";\n";
    for (int i = 0; i < 41; ++i)
        text += "\tfloat4\tv" + std::to_string(i) + ";\n";
    text += "};\n"
            "vertex ffpMtlVProgOutput ffpMtlVProgMain(ffpMtlVProgInput mtl_i [[stage_in]], constant "
            "ffpMtlVProgUniform& mtl_u [[buffer(0)]])\n{\n\tffpMtlVProgOutput mtl_o;\n"
            "\tmtl_o.screen_pos = mtl_u.m0 * mtl_i.pos;\n\treturn mtl_o;\n};\n\n"
            "/* Fragment Shader */\n"
            "struct ffpMtlFShaderUniform\n{\n\tfloat4\ttextureEnvColor0;\n\tfloat4\ttextureEnvColor1;\n"
            "\tfloat4\ttextureEnvColor2;\n\tfloat4\ttextureEnvColor3;\n\tfloat4\talphaTestReference;\n};\n"
            "fragment float4 ffpMtlFShaderMain(\n\tffpMtlVProgOutput mtl_i [[stage_in]],\n"
            "\ttexture2d<float> tex0 [[texture(0)]], sampler smp0 [[sampler(0)]],\n"
            "\ttexturecube<float> tex1 [[texture(1)]], sampler smp1 [[sampler(1)]],\n"
            "\tconstant ffpMtlFShaderUniform& mtl_u [[buffer(0)]]\n)\n{\n"
            "    float4 color = mtl_i.v_color; // a comment with vertex float4 fake( in it\n"
            "\treturn color;\n};\n";
    return text;
}
} // namespace

TEST(MetalShimLibrary, TheParseFindsBothFunctionsWithTheirArguments)
{
    // The ASSERT on the library comes first because the checks below would otherwise run on a null
    // handle and hide the parser's own message, which is streamed here.
    MetalError error;
    MetalLibrary library = Compile(FixedFunctionLikeSource(), error);
    ASSERT_TRUE(library) << error.localizedFailureReason;
    // Names are expected in the order of the text, vertex function first, since the vectors are
    // compared element by element.
    EXPECT_EQ(library.functionNames(), (std::vector<std::string>{"ffpMtlVProgMain", "ffpMtlFShaderMain"}));

    MetalFunction vertex = library.newFunctionWithName("ffpMtlVProgMain");
    ASSERT_TRUE(vertex);
    EXPECT_EQ(vertex.name(), "ffpMtlVProgMain");
    EXPECT_EQ(vertex.functionType(), MetalFunctionType::Vertex);
    EXPECT_TRUE(vertex.shimUsesStageInput());
    // The stage_in parameter must not be counted as a buffer, so one entry remains. ASSERT guards
    // the [0] accesses that follow.
    ASSERT_EQ(vertex.shimBufferArguments().size(), 1u);
    EXPECT_EQ(vertex.shimBufferArguments()[0].index, 0u);
    EXPECT_EQ(vertex.shimBufferArguments()[0].typeName, "ffpMtlVProgUniform");
    EXPECT_EQ(vertex.shimBufferArguments()[0].size, 1424u);

    MetalFunction fragment = library.newFunctionWithName("ffpMtlFShaderMain");
    ASSERT_TRUE(fragment);
    EXPECT_EQ(fragment.functionType(), MetalFunctionType::Fragment);
    ASSERT_EQ(fragment.shimBufferArguments().size(), 1u);
    // Five float4 members of 16 bytes give 80.
    EXPECT_EQ(fragment.shimBufferArguments()[0].size, 80u);
    EXPECT_EQ(fragment.shimTextureIndices(), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(fragment.shimSamplerIndices(), (std::vector<uint32_t>{0, 1}));

    // "fake(" stands in the text only behind a // comment, so finding it would mean comments are
    // being parsed. The other name does not occur in the text at all; both lookups must give a
    // null handle.
    EXPECT_FALSE(library.newFunctionWithName("fake"));
    EXPECT_FALSE(library.newFunctionWithName("xlatMtlMain"));
}

TEST(MetalShimLibrary, BufferSizesFollowTheShadingLanguageLayout)
{
    struct Case
    {
        const char* structBody;
        // Expected argument size in bytes, with 0 standing for a type whose size cannot be worked
        // out.
        uint64_t size;
    };
    // Members start at a multiple of their alignment and the total is rounded up to the largest
    // alignment. In "float3x3 m; float s;" the three columns take 48 bytes, s ends at 52 and the
    // size becomes 64. In "Inner i; float f;" Inner is 32 bytes, f ends at 36 and rounding to 16
    // gives 48.
    const Case cases[] = {
        {"float3 a; float b;", 32},          // float3 takes 16 bytes and aligns to 16
        {"packed_float3 a; float b;", 16},   // packed: 12 bytes, 4-byte alignment
        {"half4 fogColor;", 8},
        {"float4 fogParams;", 16},
        {"float a; float4 b;", 32},
        {"half a; half b; float c;", 8},
        {"float3x3 m; float s;", 64},
        {"float4 v[3]; int n;", 64},
        {"float a, b, c;", 12},
        {"Inner i; float f;", 48},           // a struct of the text inside another
        {"unknown_t x;", 0},                 // not known to the layer
    };
    for (const Case& c : cases)
    {
        // Inner is declared in front of U in each text so that the nested case can resolve it. The
        // vertex_id parameter must not appear among the buffer arguments.
        const std::string source = std::string("struct Inner { float4 a; float3 b; };\nstruct U { ") + c.structBody +
                                   " };\nvertex float4 vs(device const U* u [[buffer(3)]], uint vid [[vertex_id]]) "
                                   "{ return float4(0.0); }\n";
        MetalError error;
        MetalLibrary library = Compile(source, error);
        ASSERT_TRUE(library) << error.localizedFailureReason;
        // The result is held by value, so it stays usable after the temporary function handle is
        // gone.
        const auto buffers = library.newFunctionWithName("vs").shimBufferArguments();
        ASSERT_EQ(buffers.size(), 1u) << c.structBody;
        EXPECT_EQ(buffers[0].index, 3u);
        EXPECT_EQ(buffers[0].size, c.size) << c.structBody;
    }
}

TEST(MetalShimLibrary, BrokenTextsGiveNullWithTheirErrorTexts)
{
    struct Case
    {
        const char* source;
        const char* reason;
    };
    // The entries cover texts without an entry point, mismatched or open brackets, open comments
    // and strings, a missing body, and one name used by both a vertex and a fragment function.
    const Case cases[] = {
        {"", "program_source: error: the text declares no vertex or fragment function"},
        {"struct A { float a; };\nfloat helper(float x) { return x; }\n",
         "program_source: error: the text declares no vertex or fragment function"},
        {"vertex float4 vs()\n{\n  return float4(0.0);\n}\n}\n", "program_source:5: error: unbalanced '}'"},
        {"vertex float4 vs()\n{\n  return float4(0.0);\n", "program_source:2: error: '{' is never closed (text not terminated)"},
        {"vertex float4 vs(float4 a [[position]) { return a; }", "program_source:1: error: unbalanced ')'"},
        {"/* header\nvertex float4 vs() { return float4(0.0); }\n", "program_source:1: error: unterminated /* comment"},
        {"fragment half4 fs(int a);\n", "program_source:1: error: function 'fs' has no body"},
        {"vertex float4 f() { return 0; }\nfragment float4 f() { return 0; }\n",
         "program_source:2: error: redefinition of 'f'"},
        {"vertex float4 vs() { const char* s = \"open; }\n", "program_source:1: error: unterminated string literal"},
    };
    for (const Case& c : cases)
    {
        MetalError error;
        EXPECT_FALSE(Compile(c.source, error)) << c.source;
        EXPECT_EQ(error.localizedFailureReason, c.reason) << c.source;
        // The description is the same reason behind a fixed prefix, so the two fields must stay in
        // step.
        EXPECT_EQ(error.localizedDescription, std::string("Compilation failed: \n\n") + c.reason);
    }
    // No error out-parameter is fine too.
    EXPECT_FALSE(MetalCreateSystemDefaultDevice().newLibraryWithSource("}", nullptr, nullptr));
}

TEST(MetalShimLibrary, AnInstalledCheckerSeesTheTextAndMayRefuseIt)
{
    MetalDevice device = MetalCreateSystemDefaultDevice();
    std::vector<std::string> seen;
    // The callback captures seen by reference, so it must be removed before this test returns. The
    // checks here are EXPECTs, which do not leave the function early, so the reset further down is
    // reached.
    device.shimSetSourceChecker([&](const std::string& source, std::string& reason) {
        seen.push_back(source);
        if (source.find("#include <metal_stdlib>") == std::string::npos)
        {
            reason = "program_source:1: error: use of undeclared identifier 'float4'";
            return false;
        }
        return true;
    });
    MetalError error;
    EXPECT_TRUE(Compile("#include <metal_stdlib>\nvertex float4 vs() { return float4(0.0); }\n", error));
    EXPECT_TRUE(error.localizedFailureReason.empty());
    EXPECT_FALSE(Compile("vertex float4 vs() { return float4(0.0); }\n", error));
    // The checker's reason must arrive unchanged, without a prefix.
    EXPECT_EQ(error.localizedFailureReason, "program_source:1: error: use of undeclared identifier 'float4'");
    // A text the light parse refuses never reaches the checker.
    EXPECT_FALSE(Compile("vertex float4 vs() {", error));
    // Three texts were compiled so far, and the last one has an open brace, so the checker was
    // called for two.
    EXPECT_EQ(seen.size(), 2u);
    device.shimSetSourceChecker(nullptr);
    // The same text was refused while the checker was installed; accepting it now shows that
    // nullptr removed it.
    EXPECT_TRUE(Compile("vertex float4 vs() { return float4(0.0); }\n", error));
}

TEST(MetalShimLibrary, WordsThatOnlyLookLikeEntryPointsAreSkipped)
{
    MetalError error;
    // The decoys are a member whose name begins with "vertex", a commented declaration and a
    // helper function with such a name. An entry point needs the whole word outside comments.
    MetalLibrary library = Compile("struct VOut { float4 p [[position]]; uint vertex_id; };\n"
                                   "// vertex float4 commented(\n"
                                   "static float4 vertexHelper(float4 p) { return p; }\n"
                                   "vertex VOut main0(uint vid [[vertex_id]]) { VOut o; return o; }\n",
                                   error);
    ASSERT_TRUE(library) << error.localizedFailureReason;
    EXPECT_EQ(library.functionNames(), std::vector<std::string>{"main0"});
    // A vertex_id parameter alone does not count as stage input; that takes a [[stage_in]]
    // parameter.
    EXPECT_FALSE(library.newFunctionWithName("main0").shimUsesStageInput());
}
