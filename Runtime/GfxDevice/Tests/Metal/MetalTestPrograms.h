#pragma once

// The vertex stage of the translated programs the Metal tests compile: the position transformed by the
// per-draw matrix in the vertex stage's constant block. The body is the text after the stage line; the
// program form has the vertex stage line in front.

#define KAVRA_METAL_MVP_VERTEX_BODY                                                                          \
    "#include <metal_stdlib>\n"                                                                              \
    "using namespace metal;\n"                                                                               \
    "struct xlatMtlShaderInput {\n"                                                                          \
    "  float4 _glesVertex [[attribute(0)]];\n"                                                               \
    "};\n"                                                                                                   \
    "struct xlatMtlShaderOutput {\n"                                                                         \
    "  float4 gl_Position [[position]];\n"                                                                   \
    "};\n"                                                                                                   \
    "struct xlatMtlShaderUniform {\n"                                                                        \
    "  float4x4 glstate_matrix_mvp;\n"                                                                       \
    "};\n"                                                                                                   \
    "vertex xlatMtlShaderOutput xlatMtlMain(xlatMtlShaderInput _mtl_i [[stage_in]],"                         \
    " constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]])\n"                                                \
    "{\n"                                                                                                    \
    "  xlatMtlShaderOutput _mtl_o;\n"                                                                        \
    "  _mtl_o.gl_Position = (_mtl_u.glstate_matrix_mvp * _mtl_i._glesVertex);\n"                             \
    "  return _mtl_o;\n"                                                                                     \
    "}\n"

namespace metaltest
{
inline constexpr char kMvpVertexBody[] = KAVRA_METAL_MVP_VERTEX_BODY;
inline constexpr char kMvpVertexProgram[] = "metal_vs\n" KAVRA_METAL_MVP_VERTEX_BODY;
} // namespace metaltest

#undef KAVRA_METAL_MVP_VERTEX_BODY
