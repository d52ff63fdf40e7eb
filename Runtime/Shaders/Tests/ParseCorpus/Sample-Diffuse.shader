Shader "Sample/Diffuse" { Properties { _Color ("Albedo", Color) = (1,1,1,1) } SubShader { Pass { Tags { "LightMode"="ForwardBase" } Program "vp" { SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
varying mediump vec3 xlv_NORMAL;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_NORMAL = (_Object2World * vec4(_glesNormal, 0.0)).xyz; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform mediump vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform mediump vec4 kavra_SHAr;
uniform mediump vec4 kavra_SHAg;
uniform mediump vec4 kavra_SHAb;
varying mediump vec3 xlv_NORMAL;
void main() { mediump vec4 n = vec4(normalize(xlv_NORMAL), 1.0); mediump vec3 sh = vec3(dot(kavra_SHAr, n), dot(kavra_SHAg, n), dot(kavra_SHAb, n)); lowp vec3 light = sh + _LightColor0.rgb * max(0.0, dot(n.xyz, _WorldSpaceLightPos0.xyz)); gl_FragColor = vec4(_Color.rgb * light, 1.0); }
#endif
" } SubProgram "gles3 " { "!!GLES3
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
varying mediump vec3 xlv_NORMAL;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_NORMAL = (_Object2World * vec4(_glesNormal, 0.0)).xyz; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform mediump vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform mediump vec4 kavra_SHAr;
uniform mediump vec4 kavra_SHAg;
uniform mediump vec4 kavra_SHAb;
varying mediump vec3 xlv_NORMAL;
void main() { mediump vec4 n = vec4(normalize(xlv_NORMAL), 1.0); mediump vec3 sh = vec3(dot(kavra_SHAr, n), dot(kavra_SHAg, n), dot(kavra_SHAb, n)); lowp vec3 light = sh + _LightColor0.rgb * max(0.0, dot(n.xyz, _WorldSpaceLightPos0.xyz)); gl_FragColor = vec4(_Color.rgb * light, 1.0); }
#endif
" } SubProgram "gles3 " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3
#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
in vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
out mediump vec3 xlv_NORMAL;
out highp vec3 xlv_WORLD;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_NORMAL = (_Object2World * vec4(_glesNormal, 0.0)).xyz; xlv_WORLD = (_Object2World * _glesVertex).xyz; }
#endif
#ifdef FRAGMENT
precision mediump float;
uniform lowp vec4 _Color;
uniform mediump vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform mediump vec4 kavra_SHAr;
uniform mediump vec4 kavra_SHAg;
uniform mediump vec4 kavra_SHAb;
uniform highp mat4 _World2Shadow;
uniform lowp sampler2DShadow _ShadowMapTexture;
in mediump vec3 xlv_NORMAL;
in highp vec3 xlv_WORLD;
out lowp vec4 fragColor;
void main() { mediump vec4 n = vec4(normalize(xlv_NORMAL), 1.0); mediump vec3 sh = vec3(dot(kavra_SHAr, n), dot(kavra_SHAg, n), dot(kavra_SHAb, n)); highp vec4 s = _World2Shadow * vec4(xlv_WORLD, 1.0); lowp float shadow = texture(_ShadowMapTexture, vec3(s.xy / s.w, s.z / s.w - 0.002)); lowp vec3 light = sh + _LightColor0.rgb * shadow * max(0.0, dot(n.xyz, _WorldSpaceLightPos0.xyz)); fragColor = vec4(_Color.rgb * light, 1.0); }
#endif
" } } } Pass { Tags { "LightMode"="ShadowCaster" } Program "vp" { SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(0.0); }
#endif
" } SubProgram "gles3 " { "!!GLES3
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(0.0); }
#endif
" } } } } Fallback Off }