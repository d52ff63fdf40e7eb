Shader "Kavra/Skybox" { SubShader { Tags { "Queue"="Background" } Pass { ZWrite Off Cull Off Program "vp" { SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(0.55, 0.72, 0.9, 1.0); }
#endif
" } SubProgram "gles3 " { "!!GLES3
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(0.55, 0.72, 0.9, 1.0); }
#endif
" } } } Pass { ZWrite Off Cull Off Program "vp" { SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(0.55, 0.72, 0.9, 1.0); }
#endif
" } SubProgram "gles3 " { "!!GLES3
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(0.55, 0.72, 0.9, 1.0); }
#endif
" } } } Pass { ZWrite Off Cull Off Program "vp" { SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(0.55, 0.72, 0.9, 1.0); }
#endif
" } SubProgram "gles3 " { "!!GLES3
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(0.55, 0.72, 0.9, 1.0); }
#endif
" } } } Pass { ZWrite Off Cull Off Program "vp" { SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(0.55, 0.72, 0.9, 1.0); }
#endif
" } SubProgram "gles3 " { "!!GLES3
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(0.55, 0.72, 0.9, 1.0); }
#endif
" } } } Pass { ZWrite Off Cull Off Program "vp" { SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(0.33, 0.52, 0.84, 1.0); }
#endif
" } SubProgram "gles3 " { "!!GLES3
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(0.33, 0.52, 0.84, 1.0); }
#endif
" } } } Pass { ZWrite Off Cull Off Program "vp" { SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(0.36, 0.4, 0.32, 1.0); }
#endif
" } SubProgram "gles3 " { "!!GLES3
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(0.36, 0.4, 0.32, 1.0); }
#endif
" } } } } Fallback Off }