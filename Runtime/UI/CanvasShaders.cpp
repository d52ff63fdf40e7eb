/*
 * Builds the source text of the two built-in canvas shaders from one template. Each public
 * function supplies a name, a texture label and a fragment main; the properties, stencil block,
 * blending and vertex stage are shared, so a change to the template reaches both shaders.
 */
#include "Runtime/UI/CanvasShaders.h"

namespace UI
{
namespace
{
// fragment has to be a whole main ending in a line break, because "#endif" is appended straight
// after it and a preprocessor directive needs a line of its own. Nothing is escaped, so a quote
// inside name or texture would end the shader's string early.
std::string CanvasShaderSource(const char* name, const char* texture, const char* fragment)
{
    const std::string body = std::string("#ifdef VERTEX\n"
                                         "attribute vec4 _glesVertex;\n"
                                         "attribute vec4 _glesColor;\n"
                                         "attribute vec4 _glesMultiTexCoord0;\n"
                                         "uniform highp mat4 glstate_matrix_mvp;\n"
                                         "varying lowp vec4 xlv_COLOR;\n"
                                         "varying mediump vec2 xlv_TEXCOORD0;\n"
                                         "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; "
                                         "xlv_COLOR = _glesColor; xlv_TEXCOORD0 = _glesMultiTexCoord0.xy; }\n"
                                         "#endif\n"
                                         "#ifdef FRAGMENT\n"
                                         "uniform sampler2D _MainTex;\n"
                                         "varying lowp vec4 xlv_COLOR;\n"
                                         "varying mediump vec2 xlv_TEXCOORD0;\n") +
                             fragment + "#endif\n";
    // The body carries no #version line, so it counts as GLSL ES 1.00, which OpenGL ES 3.0
    // contexts accept too; one text serves both subprograms.
    const std::string program = "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n" + body +
                                "\" } SubProgram \"gles3 \" { \"!!GLES3\n" + body + "\" } }";
    return std::string("Shader \"") + name + "\" { Properties { _MainTex (\"" + texture +
           "\", 2D) = \"white\" {} _StencilComp (\"Stencil Comparison\", Float) = 8 "
           "_Stencil (\"Stencil ID\", Float) = 0 _StencilOp (\"Stencil Operation\", Float) = 0 "
           "_StencilWriteMask (\"Stencil Write Mask\", Float) = 255 "
           "_StencilReadMask (\"Stencil Read Mask\", Float) = 255 _ColorMask (\"Color Mask\", Float) = 15 } "
           "SubShader { Tags { \"Queue\"=\"Transparent\" \"IgnoreProjector\"=\"True\" "
           "\"RenderType\"=\"Transparent\" } Pass { Stencil { Ref [_Stencil] Comp [_StencilComp] "
           "Pass [_StencilOp] ReadMask [_StencilReadMask] WriteMask [_StencilWriteMask] } "
           "Cull Off Lighting Off ZWrite Off ZTest [kavra_GUIZTestMode] Blend SrcAlpha OneMinusSrcAlpha "
           "ColorMask [_ColorMask] " +
           program + " } } Fallback Off }";
}
} // namespace

std::string DefaultCanvasShaderSource()
{
    return CanvasShaderSource(
        kDefaultCanvasShaderName, "Sprite Texture",
        "void main() { gl_FragColor = texture2D(_MainTex, xlv_TEXCOORD0) * xlv_COLOR; }\n");
}

std::string DefaultCanvasFontShaderSource()
{
    // The texture's colour is ignored: vertex alpha 0.8 with texel alpha 0.5 gives 0.4, and the
    // vertex colour passes unchanged.
    return CanvasShaderSource(kDefaultCanvasFontShaderName, "Font Texture",
                              "void main() { lowp vec4 c = xlv_COLOR; c.a *= texture2D(_MainTex, "
                              "xlv_TEXCOORD0).a; gl_FragColor = c; }\n");
}
} // namespace UI
