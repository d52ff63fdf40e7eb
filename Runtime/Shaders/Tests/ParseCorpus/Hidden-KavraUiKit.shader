Shader "Hidden/KavraUiKit" { Properties { _MainTex ("Texture", 2D) = "white" {} _AlphaOnly ("Alpha only", Float) = 0 } SubShader { Tags { "Queue"="Transparent" } Pass { Cull Off ZWrite Off ZTest Always Blend SrcAlpha OneMinusSrcAlpha Program "vp" { SubProgram "gles " { "!!GLES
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
uniform sampler2D _MainTex;
uniform lowp float _AlphaOnly;
varying lowp vec4 xlv_COLOR;
varying mediump vec2 xlv_TEXCOORD0;
void main() { lowp vec4 t = texture2D(_MainTex, xlv_TEXCOORD0); gl_FragColor = vec4(mix(t.rgb, vec3(1.0), _AlphaOnly), t.a) * xlv_COLOR; }
#endif
" } SubProgram "gles " { "!!GLES3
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
uniform sampler2D _MainTex;
uniform lowp float _AlphaOnly;
varying lowp vec4 xlv_COLOR;
varying mediump vec2 xlv_TEXCOORD0;
void main() { lowp vec4 t = texture2D(_MainTex, xlv_TEXCOORD0); gl_FragColor = vec4(mix(t.rgb, vec3(1.0), _AlphaOnly), t.a) * xlv_COLOR; }
#endif
" } } } } }