/*
 * Checks the fog patch as pure text work, without a driver. PatchShaderFogGLES edits a vertex and
 * a fragment text in place: declarations go in after the preprocessor header, the fog factor is
 * computed right after the gl_Position statement, and fragment output is collected in a local that
 * is blended once at the end of main. Most expected texts are built by splicing the snippets below
 * into the input, so a change in the patch's wording or spacing has to be repeated in them. The
 * later tests call the scanning and replacing helpers directly.
 */
#include "Runtime/Foundation/GfxSupport/FogPatchGLES.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Declarations for the non-premultiplied form in GLSL ES 1.00, where the fog factor is a single
// float. The 3.00 tests spell out their own text, because "varying" becomes "out" and "in" there.
const char kLinearSingleVertexDecl[] =
    "uniform highp vec4 _kavra_FogParams;\nvarying lowp float _kavra_FogVar;\n";
// _kavra_FogVar must keep the name and type it has in the vertex declarations, or the two stages
// would not link.
const char kLinearSingleFragmentDecl[] =
    "uniform lowp vec4 _kavra_FogColor;\nvarying lowp float _kavra_FogVar;\n";
// The factor is 1 without fog and 0 in full fog. With z = -0.01 and w = 1 in _kavra_FogParams, a
// position z of 25 gives -0.25 + 1 = 0.75. The clamp holds it in 0 to 1 for positions outside the
// fog range.
const char kLinearSingleFog[] =
    "  _kavra_FogVar = clamp (_kavra_FogParams.z * gl_Position.z + _kavra_FogParams.w, 0.0, 1.0);\n";
// mix() returns the fog colour at factor 0 and the shader's colour at 1, so 0.75 keeps three
// quarters of the shader's colour. Only rgb is blended and the shader's alpha goes out unchanged.
// The leading line break puts the blend on a line of its own after the last output statement.
const char kSingleBlend[] = "\n  _patchFragColor.rgb = mix (_kavra_FogColor.rgb, _patchFragColor.rgb, "
                            "_kavra_FogVar); gl_FragColor = _patchFragColor;\n";
// The local takes the shader's writes to the output, so that fog is applied once to the finished
// colour.
const char kLocal[] = "\nlowp vec4 _patchFragColor;\n";

// A GLSL ES 1.00 pair as the shader converter writes it.
const char kUnlitVertex[] = "#define gl_ModelViewProjectionMatrix glstate_matrix_mvp\n"
                            "uniform highp mat4 glstate_matrix_mvp;\n"
                            "attribute vec4 _glesVertex;\n"
                            "attribute vec4 _glesMultiTexCoord0;\n"
                            "uniform highp vec4 _MainTex_ST;\n"
                            "varying mediump vec2 xlv_TEXCOORD0;\n"
                            "void main ()\n"
                            "{\n"
                            "  mediump vec2 tmpvar_1;\n"
                            "  tmpvar_1 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);\n"
                            "  gl_Position = (glstate_matrix_mvp * _glesVertex);\n"
                            "  xlv_TEXCOORD0 = tmpvar_1;\n"
                            "}\n";
const char kUnlitFragment[] = "uniform sampler2D _MainTex;\n"
                              "varying mediump vec2 xlv_TEXCOORD0;\n"
                              "void main ()\n"
                              "{\n"
                              "  lowp vec4 tmpvar_1;\n"
                              "  tmpvar_1 = texture2D (_MainTex, xlv_TEXCOORD0);\n"
                              "  gl_FragColor = tmpvar_1;\n"
                              "}\n";

// A GLSL ES 3.00 pair.
const char kColorVertex300[] = "#version 300 es\n"
                               "#define gl_Vertex _glesVertex\n"
                               "in vec4 _glesVertex;\n"
                               "uniform highp mat4 glstate_matrix_mvp;\n"
                               "void main ()\n"
                               "{\n"
                               "  gl_Position = (glstate_matrix_mvp * _glesVertex);\n"
                               "}\n";
// The #define stands after the out declaration, so it is not part of the leading header: new
// declarations are expected straight after the #version line. The body writes _glesFragData[0]
// directly and not through the macro.
const char kColorFragment300[] = "#version 300 es\n"
                                 "out mediump vec4 _glesFragData[4];\n"
                                 "#define gl_FragData _glesFragData\n"
                                 "uniform lowp vec4 _Color;\n"
                                 "void main ()\n"
                                 "{\n"
                                 "  _glesFragData[0] = _Color;\n"
                                 "}\n";
} // namespace

// Compares both whole texts, which also shows that nothing outside the patched places has changed.
TEST(FogPatchGLES, ConverterShaderLinearSingleFactor)
{
    EngineString vertex = kUnlitVertex, fragment = kUnlitFragment;
    ASSERT_TRUE(PatchShaderFogGLES(vertex, fragment, kFogLinear, false));

    // The leading #define counts as preprocessor header, so the declarations follow it instead of
    // opening the text.
    EngineString expectedVertex = "#define gl_ModelViewProjectionMatrix glstate_matrix_mvp\n";
    expectedVertex += kLinearSingleVertexDecl;
    expectedVertex += "uniform highp mat4 glstate_matrix_mvp;\n"
                      "attribute vec4 _glesVertex;\n"
                      "attribute vec4 _glesMultiTexCoord0;\n"
                      "uniform highp vec4 _MainTex_ST;\n"
                      "varying mediump vec2 xlv_TEXCOORD0;\n"
                      "void main ()\n"
                      "{\n"
                      "  mediump vec2 tmpvar_1;\n"
                      "  tmpvar_1 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);\n"
                      "  gl_Position = (glstate_matrix_mvp * _glesVertex);\n";
    // The fog line comes directly after the gl_Position statement, not at the end of main; the
    // texture coordinate assignment still follows it.
    expectedVertex += kLinearSingleFog;
    expectedVertex += "  xlv_TEXCOORD0 = tmpvar_1;\n}\n";
    EXPECT_EQ(vertex, expectedVertex);

    // This fragment text has no preprocessor lines, so its declarations come first.
    EngineString expectedFragment = kLinearSingleFragmentDecl;
    expectedFragment += "uniform sampler2D _MainTex;\nvarying mediump vec2 xlv_TEXCOORD0;\nvoid main ()\n{";
    expectedFragment += kLocal;
    // Just the output name is replaced; the indentation before it and the expression after it stay
    // as they were.
    expectedFragment += "\n  lowp vec4 tmpvar_1;\n  tmpvar_1 = texture2D (_MainTex, xlv_TEXCOORD0);\n  "
                        "_patchFragColor = tmpvar_1;";
    expectedFragment += kSingleBlend;
    // The line break that stood before the closing brace is kept. Together with the one ending the
    // blend it leaves an empty line.
    expectedFragment += "\n}\n";
    EXPECT_EQ(fragment, expectedFragment);
}

// Covers the other form of the patch: "out" and "in" instead of "varying", a vec4 factor, and a
// fog colour already multiplied in the vertex shader.
TEST(FogPatchGLES, Version300PremultipliedExpSquared)
{
    EngineString vertex = kColorVertex300, fragment = kColorFragment300;
    ASSERT_TRUE(PatchShaderFogGLES(vertex, fragment, kFogExp2, true));

    // The exponent is squared: with x = 0.1 and a position z of 10 it is 1 * 1 = 1, and exp2(-1)
    // gives a factor of 0.5. The fog colour is then scaled by 1 - 0.5 = 0.5. The factor's alpha is
    // set to 1 before that, so the fog's own alpha is multiplied by 0.
    const EngineString expectedVertex =
        "#version 300 es\n"
        "#define gl_Vertex _glesVertex\n"
        "uniform highp vec4 _kavra_FogParams;\nuniform lowp vec4 _kavra_FogColor;\nout lowp vec4 "
        "_kavra_FogColorPreMul;\nout lowp vec4 _kavra_FogVar;\n"
        "in vec4 _glesVertex;\n"
        "uniform highp mat4 glstate_matrix_mvp;\n"
        "void main ()\n"
        "{\n"
        "  gl_Position = (glstate_matrix_mvp * _glesVertex);\n"
        "  float _patchFog = _kavra_FogParams.x * gl_Position.z;\n"
        "  _patchFog = _patchFog * _patchFog;\n"
        "  _kavra_FogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _kavra_FogVar.a = 1.0;\n"
        "  _kavra_FogColorPreMul = _kavra_FogColor * (vec4(1.0)-_kavra_FogVar);\n"
        "}\n";
    EXPECT_EQ(vertex, expectedVertex);

    // The blend is colour * factor + scaled fog colour. As the factor's alpha is 1 and the scaled
    // fog alpha is 0, the shader's alpha comes through unchanged. The out declaration and the
    // #define keep the old name; only the write in main is redirected.
    const EngineString expectedFragment =
        "#version 300 es\n"
        "in lowp vec4 _kavra_FogColorPreMul;\nin lowp vec4 _kavra_FogVar;\n"
        "out mediump vec4 _glesFragData[4];\n"
        "#define gl_FragData _glesFragData\n"
        "uniform lowp vec4 _Color;\n"
        "void main ()\n"
        "{\nlowp vec4 _patchFragColor;\n\n"
        "  _patchFragColor = _Color;"
        "\n  _glesFragData[0] = _patchFragColor * _kavra_FogVar + _kavra_FogColorPreMul;\n"
        "\n}\n";
    EXPECT_EQ(fragment, expectedFragment);
}

// Plain exponential fog reads the y parameter and leaves out the squaring. With y = 0.5 and a
// position z of 4 the exponent is 2, and exp2(-2) gives 0.25. The searched text runs on into the
// next statement, so it also fixes where the fog lines are placed.
TEST(FogPatchGLES, ExponentialSingleFactorComputation)
{
    EngineString vertex = kUnlitVertex, fragment = kUnlitFragment;
    ASSERT_TRUE(PatchShaderFogGLES(vertex, fragment, kFogExp, false));
    EXPECT_NE(vertex.find("  gl_Position = (glstate_matrix_mvp * _glesVertex);\n"
                          "  float _patchFog = _kavra_FogParams.y * gl_Position.z;\n"
                          "  _kavra_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n"
                          "  xlv_TEXCOORD0"),
              EngineString::npos)
        << vertex;
}

// A mode outside the known ones is not an error: the call succeeds and the vertex text gets no fog
// computation.
TEST(FogPatchGLES, UnknownModeStillPatchesTheFragmentOutput)
{
    EngineString vertex = kUnlitVertex, fragment = kUnlitFragment;
    ASSERT_TRUE(PatchShaderFogGLES(vertex, fragment, 7, false));
    // The " =" in the search matters, since the bare name could also turn up in a declaration.
    EXPECT_EQ(vertex.find("_kavra_FogVar ="), EngineString::npos);
    EXPECT_NE(fragment.find("_patchFragColor = tmpvar_1;"), EngineString::npos);
}

// New declarations must stay behind #version, which GLSL ES 3.00 requires at the start of the
// text. The fragment here writes a third output name, _glesFragColor.
TEST(FogPatchGLES, HeaderWithVersionAndDefineUsesOutAndIn)
{
    EngineString vertex = "#version 300 es\n#define X\nin vec4 v;\nvoid main() {\n  gl_Position = v;\n}\n";
    EngineString fragment =
        "#version 300 es\nout lowp vec4 _glesFragColor;\nvoid main() {\n  _glesFragColor = vec4(1.0);\n}\n";
    ASSERT_TRUE(PatchShaderFogGLES(vertex, fragment, kFogLinear, true));
    // A find result of 0 means that the text begins with exactly these lines.
    EXPECT_EQ(vertex.find("#version 300 es\n#define X\nuniform highp vec4 _kavra_FogParams;\nuniform lowp "
                          "vec4 _kavra_FogColor;\nout lowp vec4 _kavra_FogColorPreMul;"),
              0u)
        << vertex;
    EXPECT_EQ(fragment.find("#version 300 es\nin lowp vec4 _kavra_FogColorPreMul;\nin lowp vec4 "
                            "_kavra_FogVar;\nout lowp vec4 _glesFragColor;"),
              0u)
        << fragment;
}

// Component writes such as gl_FragColor.r count as output writes too. The blend must follow the
// last of the three; blending after each one would apply fog to a half-written colour several
// times.
TEST(FogPatchGLES, EveryOutputWriteIsReplacedAndOneAssignmentAdded)
{
    EngineString vertex = "void main() {\n  gl_Position = vec4(0.0);\n}\n";
    EngineString fragment = "void main() {\n"
                            "  gl_FragColor = vec4(0.0);\n"
                            "  gl_FragColor.r = 1.0;\n"
                            "  gl_FragColor.g = 0.5;\n"
                            "}\n";
    ASSERT_TRUE(PatchShaderFogGLES(vertex, fragment, kFogLinear, false));
    EngineString expected = kLinearSingleFragmentDecl;
    expected += "void main() {";
    expected += kLocal;
    expected += "\n  _patchFragColor = vec4(0.0);\n  _patchFragColor.r = 1.0;\n  _patchFragColor.g = 0.5;";
    expected += kSingleBlend;
    expected += "\n}\n";
    EXPECT_EQ(fragment, expected);
}

// The comment names gl_FragColor ahead of the real write to gl_FragData[0]. Choosing by first
// occurrence would patch the comment and leave the output without fog.
TEST(FogPatchGLES, FragDataIsPreferredOverFragColor)
{
    EngineString vertex = "void main() {\n  gl_Position = vec4(0.0);\n}\n";
    EngineString fragment = "// not gl_FragColor\nvoid main() {\n  gl_FragData[0] = vec4(1.0);\n}\n";
    ASSERT_TRUE(PatchShaderFogGLES(vertex, fragment, kFogLinear, true));
    EXPECT_NE(fragment.find("_patchFragColor = vec4(1.0);"), EngineString::npos);
    // The final assignment keeps the index, so the blended colour goes to the same output element
    // as before.
    EXPECT_NE(fragment.find("  gl_FragData[0] = _patchFragColor * _kavra_FogVar + _kavra_FogColorPreMul;\n"),
              EngineString::npos)
        << fragment;
    EXPECT_NE(fragment.find("// not gl_FragColor"), EngineString::npos);
}

TEST(FogPatchGLES, CompactBodiesAndLookalikeNamesStayValid)
{
    // "main" inside a longer name, a helper before main, and bodies without
    // line breaks: the local goes into main and the assignment before main's
    // own closing brace, after its last statement.
    EngineString vertex = "attribute vec4 v;void main(){gl_Position=v;}";
    // mainColor stands before main and unused after it. Taking the first "main" in the text, or
    // its last closing brace, would put the inserted code into the wrong function.
    EngineString fragment = "lowp vec4 mainColor(){return vec4(1.0);}\n"
                            "void main(){gl_FragColor=mainColor();}\n"
                            "lowp float unused(){return 0.0;}\n";
    ASSERT_TRUE(PatchShaderFogGLES(vertex, fragment, kFogLinear, false));

    // The fog line follows the semicolon on the same line and brings its own line break, so the
    // closing brace moves to the next line.
    EngineString expectedVertex = kLinearSingleVertexDecl;
    expectedVertex += "attribute vec4 v;void main(){gl_Position=v;";
    expectedVertex += kLinearSingleFog;
    expectedVertex += "}";
    EXPECT_EQ(vertex, expectedVertex);

    EngineString expectedFragment = kLinearSingleFragmentDecl;
    expectedFragment += "lowp vec4 mainColor(){return vec4(1.0);}\nvoid main(){";
    expectedFragment += kLocal;
    expectedFragment += "_patchFragColor=mainColor();";
    expectedFragment += kSingleBlend;
    expectedFragment += "}\nlowp float unused(){return 0.0;}\n";
    EXPECT_EQ(fragment, expectedFragment);
}

// One brace sits in a block comment before the output write and one in a line comment after it.
// Counting either would end main too early. The blanks in "main ( )" are part of the test as well.
TEST(FogPatchGLES, BracesInCommentsDoNotEndMain)
{
    EngineString vertex = "void main() {\n  gl_Position = vec4(0.0);\n}\n";
    EngineString fragment = "void main ( ) {\n  /* } */ gl_FragColor = vec4(1.0); // }\n}\n";
    ASSERT_TRUE(PatchShaderFogGLES(vertex, fragment, kFogLinear, false));
    // This text can only come from the inserted blend, because the shader's own write assigns
    // vec4(1.0).
    const size_t assignment = fragment.find("gl_FragColor = _patchFragColor;");
    ASSERT_NE(assignment, EngineString::npos);
    // Being behind the brace in the line comment shows that the blend was placed before main's
    // real end.
    EXPECT_GT(assignment, fragment.find("// }"));
}

// The patch is all or nothing. A caller that gets false still holds both original texts and can
// use them without fog.
TEST(FogPatchGLES, FailuresLeaveTheTextsAlone)
{
    struct Case
    {
        const char* name;
        const char* vertex;
        const char* fragment;
    };
    // The last three cases pair a valid vertex text with a bad fragment text. They would catch a
    // patch that changes the vertex shader before it knows that the fragment shader can be patched
    // too. The third case does end its statement, but nothing follows it.
    const Case cases[] = {
        {"no gl_Position", "void main() {\n  x = 1.0;\n}\n", kUnlitFragment},
        {"gl_Position without statement end", "void main() { gl_Position = v }", kUnlitFragment},
        {"gl_Position statement at the very end", "void main() { } gl_Position = v;", kUnlitFragment},
        {"no fragment output", kUnlitVertex, "void main() {\n  discard;\n}\n"},
        {"no main", kUnlitVertex, "gl_FragColor = vec4(1.0);\n"},
        {"main without body end", kUnlitVertex, "void main() {\n  gl_FragColor = vec4(1.0);\n"},
    };
    for (const Case& c : cases)
    {
        EngineString vertex = c.vertex, fragment = c.fragment;
        EXPECT_FALSE(PatchShaderFogGLES(vertex, fragment, kFogLinear, false)) << c.name;
        EXPECT_EQ(vertex, c.vertex) << c.name;
        EXPECT_EQ(fragment, c.fragment) << c.name;
    }
}

// Two varyings must still fit under the limit.
TEST(FogPatchGLES, RoomForFogVaryings)
{
    EngineString six;
    // Builds v0 to v5; the constructor call makes a string of one digit.
    for (int i = 0; i < 6; ++i)
        six += "varying lowp vec4 v" + EngineString(1, static_cast<char>('0' + i)) + ";\n";
    // 6 declared + 2 for fog = 8, which just fits. The seventh varying in the next check makes it
    // 9.
    EXPECT_TRUE(HasRoomForFogVaryings(six.c_str(), 8));
    EXPECT_FALSE(HasRoomForFogVaryings((six + "varying lowp vec4 v6;\n").c_str(), 8));
    // With a limit of 2 there is room only if nothing is counted; a counted declaration would need
    // 1 + 2 = 3.
    EXPECT_TRUE(HasRoomForFogVaryings("varying\tlowp vec4 tabbed;", 2))
        << "only \"varying \" with a blank counts";
}

// The result is 0 when no version is found. White space before and after the # is skipped, but a
// #version behind another directive does not count.
TEST(FogPatchGLES, ShaderVersion)
{
    EXPECT_EQ(FindShaderVersion("#version 300 es\n", 0), 300);
    EXPECT_EQ(FindShaderVersion("\n\t # version   150\n", 0), 150);
    EXPECT_EQ(FindShaderVersion("#define X\n#version 300 es\n", 0), 0);
    EXPECT_EQ(FindShaderVersion("void main() {}", 0), 0);
    EXPECT_EQ(FindShaderVersion("", 0), 0);
}

TEST(FogPatchGLES, SkipPreprocessorHeaderAndStatements)
{
    const char text[] = "  #version 100\r\n#define A 1\n\nprecision lowp float;";
    // sizeof includes the terminating zero, hence the - 1. The expected offset is 29, where
    // "precision" starts: 16 characters for the first line with its \r\n, 12 for the second and 1
    // for the empty line.
    EXPECT_EQ(SkipPreprocessorHeader(text, 0), sizeof(text) - 1 - std::strlen("precision lowp float;"));
    // A directive that runs to the end of the text without a line break ends at the text's length.
    EXPECT_EQ(SkipPreprocessorHeader("#only", 0), 5u);

    EngineString statements = "a = 1;\r\n\nb = 2;";
    size_t pos = 0;
    EXPECT_TRUE(AdvancePastStatement(statements, pos));
    // The statement takes 6 characters and the line breaks after it 3 more, so the position is on
    // the b.
    EXPECT_EQ(pos, 9u);
    // The second statement has its semicolon but nothing behind it. That returns false, with the
    // position moved to the end of the text.
    EXPECT_FALSE(AdvancePastStatement(statements, pos));
    EXPECT_EQ(pos, statements.size());
}

TEST(FogPatchGLES, ReplaceAllStartsAtStartAndDoesNotRescanReplacements)
{
    EngineString text = "aXa aXa";
    // Starting at index 2 leaves the first a alone, while the other three are doubled. If the
    // inserted text were searched again, each replacement would produce new matches without end.
    ReplaceAll(text, "a", "aa", 2);
    EXPECT_EQ(text, "aXaa aaXaa");
    // An empty search text matches nothing and leaves the string as it is.
    ReplaceAll(text, "", "zzz", 0);
    EXPECT_EQ(text, "aXaa aaXaa");
}

// A name counts as an array when it ends in [0] with something before the bracket, or when the
// array size is above 1. The last argument reports the [0] ending separately, so "lights" with
// size 4 is an array without it.
TEST(FogPatchGLES, ArrayUniformNames)
{
    struct Case
    {
        const char* name;
        int arraySize;
        bool result;
        bool endsWithIndex;
    };
    const Case cases[] = {{"color[0]", 1, true, true},
                          {"[0]", 1, false, false},
                          {"lights", 4, true, false},
                          {"color", 1, false, false},
                          {"a[0]", 1, true, true}};
    for (const Case& c : cases)
    {
        // Starts as the opposite of the expected value, so the check also fails if the function
        // does not write it, including when it returns false.
        bool endsWithIndex = !c.endsWithIndex;
        EXPECT_EQ(
            IsArrayUniformName(c.name, static_cast<int>(std::strlen(c.name)), c.arraySize, endsWithIndex),
            c.result)
            << c.name;
        EXPECT_EQ(endsWithIndex, c.endsWithIndex) << c.name;
    }
}
