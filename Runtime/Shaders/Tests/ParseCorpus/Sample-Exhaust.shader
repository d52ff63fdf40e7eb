Shader "Sample/Exhaust" { SubShader { Tags { "Queue"="Transparent" } Pass { Cull Off ZWrite Off Blend SrcAlpha OneMinusSrcAlpha Program "vp" { SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
uniform highp mat4 glstate_matrix_mvp;
varying lowp vec4 xlv_COLOR;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; }
#endif
#ifdef FRAGMENT
varying lowp vec4 xlv_COLOR;
void main() { gl_FragColor = xlv_COLOR; }
#endif
" } SubProgram "gles3 " { "!!GLES3
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
uniform highp mat4 glstate_matrix_mvp;
varying lowp vec4 xlv_COLOR;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; }
#endif
#ifdef FRAGMENT
varying lowp vec4 xlv_COLOR;
void main() { gl_FragColor = xlv_COLOR; }
#endif
" } } } } }