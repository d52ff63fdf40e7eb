Shader "Kavra/SceneLightmapped" { Properties { _Color ("Main", Color) = (1,1,1,1) _MainTex ("Main", 2D) = "white" {} _BlurTex ("Blur", 2D) = "white" {} _EnvMap ("Environment", 2D) = "white" {} _Cube ("Reflection", Cube) = "" {} _Shininess ("Shininess", Float) = 0.5 _ReflectAmount ("Reflect", Float) = 0.5 _BlurAmount ("Blur amount", Float) = 0 _BrakeLevel ("Brake", Float) = 0 } SubShader { Pass { Program "vp" { SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
void main() { gl_FragColor = _Color; }
#endif
" } SubProgram "gles3 " { "!!GLES3
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
void main() { gl_FragColor = _Color; }
#endif
" } } } } Fallback Off }