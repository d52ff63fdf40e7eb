Shader "GUI/Text Shader" { Properties { _MainTex ("Font Texture", 2D) = "white" {} _Color ("Text Color", Color) = (1,1,1,1) } SubShader { Tags { "Queue"="Transparent" } Pass { Cull Off ZWrite Off Lighting Off Blend SrcAlpha OneMinusSrcAlpha Program "vp" { SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying lowp vec4 xlv_COLOR;
varying mediump vec2 xlv_TEXCOORD0;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; xlv_TEXCOORD0 = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform lowp sampler2D _MainTex;
varying lowp vec4 xlv_COLOR;
varying mediump vec2 xlv_TEXCOORD0;
void main() { lowp vec4 c = xlv_COLOR * _Color; c.a *= texture2D(_MainTex, xlv_TEXCOORD0).a; gl_FragColor = c; }
#endif
" } SubProgram "gles3 " { "!!GLES3
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying lowp vec4 xlv_COLOR;
varying mediump vec2 xlv_TEXCOORD0;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; xlv_TEXCOORD0 = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform lowp sampler2D _MainTex;
varying lowp vec4 xlv_COLOR;
varying mediump vec2 xlv_TEXCOORD0;
void main() { lowp vec4 c = xlv_COLOR * _Color; c.a *= texture2D(_MainTex, xlv_TEXCOORD0).a; gl_FragColor = c; }
#endif
" } } } } Fallback Off }