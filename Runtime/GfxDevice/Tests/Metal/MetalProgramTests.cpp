// Metal program objects from translated sources: the stage from the first line, compilation of the rest,
// the failure paths, the fog variants patched into copies of the source, and the constant conversions.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Platform/MetalShim/MetalShim.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Math/Half.h"
#include "Runtime/GfxDevice/Metal/MetalFrame.h"
#include "Runtime/GfxDevice/Metal/MetalPrograms.h"
#include "Runtime/GfxDevice/Tests/Metal/MetalSyntaxCheck.h"
#include "Runtime/GfxDevice/Tests/Metal/MetalTestPrograms.h"

namespace
{
// Holds the text without its stage line; tests put "metal_vs" in front when they go through
// CreateGpuProgramMetal, and hand a std::string copy to the patch functions, which edit their
// argument in place.
const char* const kVertexBody = metaltest::kMvpVertexBody;

// The exact spelling and spacing matter: the fog patch tests look for pieces of this text with the
// inserted code around them. The uniform block sits at buffer 0, so the fog record that
// PatchFragmentFog adds can go to buffer 1.
const char* const kFragmentBody =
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
    "  _mtl_o._glesFragData_0 = _mtl_i.xlv_COLOR;\n"
    "  return _mtl_o;\n"
    "}\n";

// CreateGpuProgramMetal and CreateMetalLibrary take no device argument, so the fixture has to put
// one into the shared frame state before a test body runs and clear that state afterwards.
class MetalProgram : public testing::Test
{
protected:
    void SetUp() override { MetalSetFrameDevice(device); }
    void TearDown() override { MetalResetFrameState(); }
    // A running total for the device, so tests compare it with a value taken earlier rather than
    // with a fixed number.
    uint64_t Libraries() const { return device.shimCreationCount(MetalObjectKind::Library); }
    // The part must lie within one captured entry; a text split over two entries does not match.
    // Passing "\n" therefore asks just for some entry that contains a line break.
    static bool Logged(const ScopedLogCapture& capture, const std::string& part)
    {
        for (const std::string& text : capture.Texts())
            if (text.find(part) != std::string::npos)
                return true;
        return false;
    }

    // Googletest builds a new fixture object for each test, and this initialiser runs before SetUp
    // hands the device to the frame state.
    MetalDevice device = MetalCreateSystemDefaultDevice();
};

TEST_F(MetalProgram, TheFirstLineNamesTheStageAndIsSkippedWhateverItsEnding)
{
    // With "\r\n" the carriage return belongs to the first line. Left behind, it would become the
    // start of the source to compile.
    for (const char* ending : {"\n", "\r\n"})
    {
        std::unique_ptr<GpuProgramMetal> vertex(CreateGpuProgramMetal((std::string("metal_vs") + ending + kVertexBody).c_str()));
        EXPECT_TRUE(vertex->IsSupported());
        EXPECT_EQ(vertex->GetStage(), 1);
        EXPECT_EQ(vertex->GetProgramType(), 1);
        EXPECT_EQ(vertex->GetImplementationKind(), 3);
        // The function name comes from the text itself, while the stage and the function type must
        // agree with the "metal_vs" prefix.
        EXPECT_EQ(vertex->GetMetalFunction(0).name(), "xlatMtlMain");
        EXPECT_EQ(vertex->GetMetalFunction(0).functionType(), MetalFunctionType::Vertex);

        std::unique_ptr<GpuProgramMetal> fragment(
            CreateGpuProgramMetal((std::string("metal_fs") + ending + kFragmentBody).c_str()));
        EXPECT_TRUE(fragment->IsSupported());
        EXPECT_EQ(fragment->GetStage(), 2);
    }
    // A longer first line than the prefix is skipped whole too.
    std::unique_ptr<GpuProgramMetal> annotated(
        CreateGpuProgramMetal((std::string("metal_vs // translated\n") + kVertexBody).c_str()));
    EXPECT_TRUE(annotated->IsSupported());
    // The cut falls after the line feed, so both ending characters go. A text without a line feed
    // is all first line and leaves an empty source.
    EXPECT_EQ(MetalSourceAfterFirstLine("metal_vs\r\nabc"), "abc");
    EXPECT_EQ(MetalSourceAfterFirstLine("metal_vs"), "");
}

TEST_F(MetalProgram, TextsThatGiveNoEntryAreNotSupported)
{
    // Four ways to end up without an entry function: nothing after the stage line, a source with
    // no function in it, a function under another name, and a syntax error. The third replaces the
    // 11 characters of "xlatMtlMain" and is the one case that expects an exact message; the others
    // expect some entry with a line break.
    const struct
    {
        std::string text;
        const char* message;
    } cases[] = {
        {"metal_vs", "\n"},
        {"metal_fs\nstruct A { float x; };\n", "\n"},
        {std::string("metal_vs\n") +
             std::string(kVertexBody).replace(std::string(kVertexBody).find("xlatMtlMain"), 11, "otherMain"),
         "Metal: Failed to get shader entry point 'xlatMtlMain'\n"},
        {"metal_fs\nfragment float4 broken( {\n", "\n"},
    };
    for (const auto& c : cases)
    {
        // Declared inside the loop so that a message logged for one case cannot satisfy the check
        // of the next.
        ScopedLogCapture capture;
        std::unique_ptr<GpuProgramMetal> program(CreateGpuProgramMetal(c.text.c_str()));
        // Failure is reported through the object, not by a null pointer: the caller gets a program
        // whose IsSupported is false and whose function handle is empty.
        ASSERT_NE(program, nullptr);
        EXPECT_FALSE(program->IsSupported()) << c.text;
        EXPECT_FALSE(program->GetMetalFunction(0));
        EXPECT_TRUE(Logged(capture, c.message)) << c.text;
    }
}

TEST_F(MetalProgram, ACompileFailurePrintsTheDiagnosticsAndTheNumberedSource)
{
    ScopedLogCapture capture;
    // The open parameter list makes the first line fail to compile. The second line is there to
    // show that the listing numbers the whole source, counting from 1, and does not stop at the
    // faulty line.
    const MetalLibrary library = CreateMetalLibrary("fragment float4 f( {\nsecond line\n");
    EXPECT_FALSE(library);
    EXPECT_TRUE(Logged(capture, "   1: fragment float4 f( {"));
    EXPECT_TRUE(Logged(capture, "   2: second line"));
}

TEST_F(MetalProgram, VertexFogVariantsArePatchedPerMode)
{
    std::unique_ptr<GpuProgramMetal> program(CreateGpuProgramMetal((std::string("metal_vs\n") + kVertexBody).c_str()));
    ASSERT_TRUE(program->IsSupported());
    // Kept as the reference: a variant must differ from this function, and modes outside 1 to 3
    // must give it back.
    const MetalFunction plain = program->GetMetalFunction(0);
    for (int mode = 1; mode <= 3; ++mode)
    {
        // Taken inside the loop, so the count after the first request shows exactly one new
        // library for this mode and the count after the second request shows that the variant was
        // reused.
        const uint64_t before = Libraries();
        const MetalFunction variant = program->GetMetalFunction(mode);
        ASSERT_TRUE(variant);
        EXPECT_FALSE(variant == plain);
        EXPECT_EQ(Libraries(), before + 1);
        // Made once.
        EXPECT_TRUE(program->GetMetalFunction(mode) == variant);
        EXPECT_EQ(Libraries(), before + 1);
        // The fog record is read at buffer 6.
        bool fogBuffer = false;
        // Looks at the arguments of the compiled function rather than at the text, which proves
        // that the inserted parameter reached the compiler with the right index and type.
        for (const auto& argument : variant.shimBufferArguments())
            fogBuffer = fogBuffer || (argument.index == 6 && argument.typeName.find("metalFogStruct") != std::string::npos);
        EXPECT_TRUE(fogBuffer) << mode;
    }
    // No mode has been marked as failed, so the variants above are real ones and not the plain
    // function used as a fallback.
    EXPECT_EQ(program->GetFailedVariantMask(), 0u);
    EXPECT_TRUE(program->GetMetalFunction(0) == plain);
    EXPECT_TRUE(program->GetMetalFunction(-1) == plain);
    EXPECT_TRUE(program->GetMetalFunction(4) == plain);
}

TEST_F(MetalProgram, PatchedTextsHaveTheExactInsertionsAndCompile)
{
    std::string vertex = kVertexBody;
    // Mode 2 is the one whose inserted code is compared word for word; modes 1 and 3 are just
    // compiled further down.
    ASSERT_TRUE(PatchVertexFog(vertex, 2));
    // The fog structure has to stand before the entry function, because that function's parameter
    // list names it.
    EXPECT_NE(vertex.find("struct metalFogStruct { float4 fogParams; };\nvertex xlatMtlShaderOutput"), std::string::npos);
    EXPECT_NE(vertex.find("constant metalFogStruct& _mtl_fog [[buffer(6)]], constant xlatMtlShaderUniform& _mtl_u"),
              std::string::npos);
    EXPECT_NE(vertex.find("  float4 gl_Position [[position]];\n  half fogVar;\n};"), std::string::npos);
    // In front of "return": after the line's own indentation.
    EXPECT_NE(vertex.find("\n    float _patchFog = _mtl_fog.fogParams.y * _mtl_o.gl_Position.z;\n"
                          "  _mtl_o.fogVar = saturate (exp2(-_patchFog));\nreturn _mtl_o;"),
              std::string::npos);
    std::string diagnostics;
    // Matching pieces do not prove that the whole is valid, so the patched text also goes through
    // the syntax check.
    EXPECT_TRUE(CheckMetalSyntax(vertex, diagnostics)) << diagnostics;
    for (int mode : {1, 3})
    {
        // A fresh copy for each mode, since patching a text twice would declare the fog structure
        // and fogVar twice.
        std::string text = kVertexBody;
        ASSERT_TRUE(PatchVertexFog(text, mode));
        EXPECT_TRUE(CheckMetalSyntax(text, diagnostics)) << diagnostics;
    }
    // An unknown mode patches the structures and inserts no fog code.
    std::string other = kVertexBody;
    // Success here means that the structures were found and extended, not that fog is computed:
    // fogVar is declared but nothing assigns it.
    EXPECT_TRUE(PatchVertexFog(other, 4));
    EXPECT_EQ(other.find("_patchFog"), std::string::npos);
    EXPECT_EQ(other.find("fogVar ="), std::string::npos);

    std::string fragment = kFragmentBody;
    ASSERT_TRUE(PatchFragmentFog(fragment));
    EXPECT_NE(fragment.find("struct metalFogStruct { half4 fogColor; };\nfragment xlatMtlShaderOutput"),
              std::string::npos);
    EXPECT_NE(fragment.find("constant metalFogStruct& _mtl_fog [[buffer(1)]], constant xlatMtlShaderUniform& _mtl_u"),
              std::string::npos);
    EXPECT_NE(fragment.find("  half4 xlv_COLOR;\n  half fogVar;\n};"), std::string::npos);
    // The fog factor is the weight of the shaded colour: 1 keeps the colour, 0 gives pure fog, and
    // 0.5 an even mix. Alpha stays as it was because both sides are limited to rgb.
    EXPECT_NE(fragment.find("\n    _mtl_o._glesFragData_0.rgb = mix (_mtl_fog.fogColor.rgb, _mtl_o._glesFragData_0.rgb, "
                            "_mtl_i.fogVar);\nreturn _mtl_o;"),
              std::string::npos);
    EXPECT_TRUE(CheckMetalSyntax(fragment, diagnostics)) << diagnostics;
}

TEST_F(MetalProgram, AVertexTextWithoutAPositionGetsNoFogVariant)
{
    std::string body = kVertexBody;
    // Removes the attribute but keeps the member; 31 is the length of the searched text. The plain
    // program still compiles, so it is the fog patch alone that fails.
    body.replace(body.find("float4 gl_Position [[position]]"), 31, "float4 gl_Position");
    std::unique_ptr<GpuProgramMetal> program(CreateGpuProgramMetal(("metal_vs\n" + body).c_str()));
    ASSERT_TRUE(program->IsSupported());
    const uint64_t before = Libraries();
    for (int mode = 1; mode <= 3; ++mode)
        EXPECT_TRUE(program->GetMetalFunction(mode) == program->GetFunction(0));
    // One bit per failed mode, at the position of the mode number: 1<<1 | 1<<2 | 1<<3 = 2 + 4 + 8
    // = 0xE. Bit 0, the plain function, stays clear.
    EXPECT_EQ(program->GetFailedVariantMask(), 0xEu);
    // Remembered: asking again neither patches nor compiles.
    for (int mode = 1; mode <= 3; ++mode)
        EXPECT_TRUE(program->GetMetalFunction(mode) == program->GetFunction(0));
    // The count was taken before the first loop, so this also shows that a failed patch ends
    // before a library is made.
    EXPECT_EQ(Libraries(), before);

    std::string fragment = kFragmentBody;
    // One added letter is enough to hide the input structure, where fogVar would have to go, and
    // the patch reports false.
    fragment.replace(fragment.find("struct xlatMtlShaderInput {"), 27, "struct xlatMtlShaderInputs {");
    EXPECT_FALSE(PatchFragmentFog(fragment));
}

TEST_F(MetalProgram, ConstantsAreStoredByDataType)
{
    // Chosen for the conversions: a fraction, a negative number, zero, and a value too large for
    // 16 bits.
    const float values[4] = {1.5f, -2.0f, 0.0f, 70000.0f};
    uint8_t out[16];

    // Type 0 copies the floats unchanged. The result is the number of bytes written, here 4 x 4 =
    // 16, which is also the size of the buffer.
    EXPECT_EQ(WriteConstant(out, 0, values, 4), 16u);
    EXPECT_EQ(std::memcmp(out, values, 16), 0);

    // Type 3 packs two bytes per value, so two values take 4 bytes with no padding after them.
    EXPECT_EQ(WriteConstant(out, 3, values, 2), 4u);
    uint16_t halves[2];
    std::memcpy(halves, out, 4);
    EXPECT_EQ(halves[0], FloatToHalf(GetFloatToHalfTables(), 1.5f));
    EXPECT_EQ(halves[1], FloatToHalf(GetFloatToHalfTables(), -2.0f));

    // Type 4 drops the fraction (1.5 becomes 1) and clamps to the 16-bit range: 70000 becomes
    // 32767 instead of wrapping round to 4464.
    EXPECT_EQ(WriteConstant(out, 4, values, 4), 8u);
    int16_t shorts[4];
    std::memcpy(shorts, out, 8);
    EXPECT_EQ(shorts[0], 1);
    EXPECT_EQ(shorts[1], -2);
    EXPECT_EQ(shorts[3], 32767);

    // Type 2 stores one byte per value, 1 for anything other than zero. That is why -2 also gives
    // 1.
    EXPECT_EQ(WriteConstant(out, 2, values, 3), 3u);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 1);
    EXPECT_EQ(out[2], 0);

    // Type 1 truncates toward zero, so 3.9 gives 3 and not 4. A plain cast of NaN to an integer is
    // undefined in C++; the conversion has to give 0 for it.
    const float odd[2] = {3.9f, std::nanf("")};
    EXPECT_EQ(WriteConstant(out, 1, odd, 2), 8u);
    int32_t ints[2];
    std::memcpy(ints, out, 8);
    EXPECT_EQ(ints[0], 3);
    EXPECT_EQ(ints[1], 0);
}
} // namespace
