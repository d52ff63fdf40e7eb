#include "Runtime/IMGUI/GUITextureShader.h"

std::string GUITextureShaderSource()
{
    const std::string body = "#ifdef VERTEX\n"
                             "attribute vec4 _glesVertex;\n"
                             "attribute vec4 _glesColor;\n"
                             "attribute vec4 _glesMultiTexCoord0;\n"
                             "uniform highp mat4 glstate_matrix_mvp;\n"
                             "uniform highp vec4 _MainTex_ST;\n"
                             "varying lowp vec4 xlv_COLOR;\n"
                             "varying highp vec2 xlv_TEXCOORD0;\n"
                             "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; "
                             "xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw; }\n"
                             "#endif\n"
                             "#ifdef FRAGMENT\n"
                             "uniform lowp sampler2D _MainTex;\n"
                             "varying lowp vec4 xlv_COLOR;\n"
                             "varying highp vec2 xlv_TEXCOORD0;\n"
                             "void main() { gl_FragColor = texture2D(_MainTex, xlv_TEXCOORD0) * xlv_COLOR; }\n"
                             "#endif\n";
    const std::string programs = "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n" + body +
                                 "\" } SubProgram \"gles3 \" { \"!!GLES3\n" + body + "\" } }";
    return "Shader \"Hidden/Internal-GUITexture\" { Properties { _MainTex (\"Texture\", 2D) = \"white\" {} } "
           "SubShader { Tags { \"Queue\"=\"Overlay\" } Pass { Cull Off ZTest Always ZWrite Off Lighting Off "
           "Blend SrcAlpha OneMinusSrcAlpha " +
           programs + " } } Fallback Off }";
}
