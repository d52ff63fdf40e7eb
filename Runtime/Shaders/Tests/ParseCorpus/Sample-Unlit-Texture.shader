Shader "Sample/Unlit Texture" { Properties { _MainTex ("Texture", 2D) = "white" {} } SubShader { Pass { Tags { "LightMode"="ForwardBase" } Program "vp" { SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying mediump vec2 xlv_TEXCOORD0;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_TEXCOORD0 = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
varying mediump vec2 xlv_TEXCOORD0;
void main() { gl_FragColor = texture2D(_MainTex, xlv_TEXCOORD0); }
#endif
" } SubProgram "gles3 " { "!!GLES3
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying mediump vec2 xlv_TEXCOORD0;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_TEXCOORD0 = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
varying mediump vec2 xlv_TEXCOORD0;
void main() { gl_FragColor = texture2D(_MainTex, xlv_TEXCOORD0); }
#endif
" } } } } Fallback Off }