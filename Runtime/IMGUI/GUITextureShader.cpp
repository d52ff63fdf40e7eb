/*
 * Builds the source texts of four GUI shaders by joining strings; nothing is compiled or cached
 * here. Each public function picks a shader name, a property block and a GLSL body, Shader wraps
 * them in a single pass, and Programs places the body in both program blocks. Three of the shaders
 * get their body from TextureBody, while the text shader has its own because it takes only the
 * alpha of its texture. No state is shared, so the functions can be called in any order.
 */
#include "Runtime/IMGUI/GUITextureShader.h"

namespace
{
// One body serves both subprograms; only the leading !!GLES or !!GLES3 line differs. The body
// lands between double quotes, so it must not contain a double quote, which would end the string
// early.
std::string Programs(const std::string& body)
{
    return "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n" + body +
           "\" } SubProgram \"gles3 \" { \"!!GLES3\n" + body + "\" } }";
}

std::string Shader(const char* name, const char* properties, const std::string& body)
{
    return std::string("Shader \"") + name + "\" { Properties { " + properties +
           " } SubShader { Tags { \"Queue\"=\"Overlay\" } Pass { Cull Off ZTest Always ZWrite Off Lighting "
           "Off "
           "Blend SrcAlpha OneMinusSrcAlpha " +
           Programs(body) + " } } Fallback Off }";
}

// The name must stay equal to the _MainTex sampler and the _MainTex_ST uniform in the bodies
// below, which are bound by name.
const char* const kTextureProperty = "_MainTex (\"Texture\", 2D) = \"white\" {}";

// Texture times vertex colour; with clip, the alpha times the clip mask.
std::string TextureBody(bool clip)
{
    // Without clip these four pieces are empty, so both variants share one skeleton. xlv_TEXCOORD1
    // has to be declared alike here and in clipFragment, because a varying joins the two stages by
    // name and type.
    const std::string clipVertex = clip ? "uniform highp mat4 glstate_matrix_modelview0;\n"
                                          "uniform highp mat4 _GUIClipTextureMatrix;\n"
                                          "varying highp vec2 xlv_TEXCOORD1;\n"
                                        : "";
    // The mask coordinate follows the vertex position in view space, not the texture's UVs, so
    // scaling or offsetting the texture does not move the clip area.
    const std::string clipMain =
        clip ? " xlv_TEXCOORD1 = (_GUIClipTextureMatrix * (glstate_matrix_modelview0 * _glesVertex)).xy;"
             : "";
    const std::string clipFragment = clip ? "uniform lowp sampler2D _GUIClipTexture;\n"
                                            "varying highp vec2 xlv_TEXCOORD1;\n"
                                          : "";
    // Only alpha is scaled, which is enough with SrcAlpha blending: alpha 0.8 under a mask of 0.5
    // gives 0.4, and a mask of 0 leaves the target as it was.
    const std::string clipAlpha = clip ? " c.a *= texture2D(_GUIClipTexture, xlv_TEXCOORD1).a;" : "";
    // Both stages sit in one text and are told apart by VERTEX and FRAGMENT. The UV is scaled
    // before it is offset: 0.5 with scale 2 and offset 0.25 samples at 1.25.
    return "#ifdef VERTEX\n"
           "attribute vec4 _glesVertex;\n"
           "attribute vec4 _glesColor;\n"
           "attribute vec4 _glesMultiTexCoord0;\n"
           "uniform highp mat4 glstate_matrix_mvp;\n"
           "uniform highp vec4 _MainTex_ST;\n"
           "varying lowp vec4 xlv_COLOR;\n"
           "varying highp vec2 xlv_TEXCOORD0;\n" +
           clipVertex +
           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; "
           "xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;" +
           clipMain +
           " }\n"
           "#endif\n"
           "#ifdef FRAGMENT\n"
           "uniform lowp sampler2D _MainTex;\n"
           "varying lowp vec4 xlv_COLOR;\n"
           "varying highp vec2 xlv_TEXCOORD0;\n" +
           clipFragment + "void main() { lowp vec4 c = texture2D(_MainTex, xlv_TEXCOORD0) * xlv_COLOR;" +
           clipAlpha +
           " gl_FragColor = c; }\n"
           "#endif\n";
}
} // namespace

std::string GUITextureShaderSource()
{
    return Shader("Hidden/Internal-GUITexture", kTextureProperty, TextureBody(false));
}

// Differs from GUITextureShaderSource in the shader name alone.
std::string GUITextureBlitShaderSource()
{
    return Shader("Hidden/Internal-GUITextureBlit", kTextureProperty, TextureBody(false));
}

// The clip texture and its matrix are not in the property block, so they have no default there and
// must be supplied when drawing.
std::string GUITextureClipShaderSource()
{
    return Shader("Hidden/Internal-GUITextureClip", kTextureProperty, TextureBody(true));
}

std::string GUITextureClipTextShaderSource()
{
    // Unlike TextureBody, this uses the UVs as they come, without _MainTex_ST, and ignores the
    // texture's colour: vertex alpha 1, glyph alpha 0.5 and mask 1 give 0.5 in the vertex colour.
    const std::string body =
        "#ifdef VERTEX\n"
        "attribute vec4 _glesVertex;\n"
        "attribute vec4 _glesColor;\n"
        "attribute vec4 _glesMultiTexCoord0;\n"
        "uniform highp mat4 glstate_matrix_mvp;\n"
        "uniform highp mat4 glstate_matrix_modelview0;\n"
        "uniform highp mat4 _GUIClipTextureMatrix;\n"
        "varying lowp vec4 xlv_COLOR;\n"
        "varying highp vec2 xlv_TEXCOORD0;\n"
        "varying highp vec2 xlv_TEXCOORD1;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; "
        "xlv_TEXCOORD0 = _glesMultiTexCoord0.xy; "
        "xlv_TEXCOORD1 = (_GUIClipTextureMatrix * (glstate_matrix_modelview0 * _glesVertex)).xy; }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "uniform lowp sampler2D _MainTex;\n"
        "uniform lowp sampler2D _GUIClipTexture;\n"
        "varying lowp vec4 xlv_COLOR;\n"
        "varying highp vec2 xlv_TEXCOORD0;\n"
        "varying highp vec2 xlv_TEXCOORD1;\n"
        "void main() { lowp vec4 c = xlv_COLOR; c.a *= texture2D(_MainTex, xlv_TEXCOORD0).a * "
        "texture2D(_GUIClipTexture, xlv_TEXCOORD1).a; gl_FragColor = c; }\n"
        "#endif\n";
    return Shader("Hidden/Internal-GUITextureClipText",
                  "_MainTex (\"Font Texture\", 2D) = \"white\" {} _Color (\"Text Color\", Color) = (1,1,1,1)",
                  body);
}
