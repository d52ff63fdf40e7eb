#pragma once

// The texts of the built-in canvas shaders that the sample data tool writes into the bundle and lists in its
// script mapper, where the canvas finds its default materials' shaders by name:
//     "UI/Default"       colour = vertex colour × texture(_MainTex, uv)
//     "UI/Default Font"  colour = vertex colour, alpha × the texture's alpha
// Both blend over the target by alpha (SrcAlpha, OneMinusSrcAlpha), cull nothing, write no depth, test depth
// by the global "kavra_GUIZTestMode" the canvas passes set (8 always for overlays, 4 less-equal in a camera's
// frame), and take their stencil block and colour mask from the properties the canvas's mask materials
// drive: "_Stencil" (reference), "_StencilComp" (comparison, 8 always), "_StencilOp" (pass operation),
// "_StencilReadMask", "_StencilWriteMask" and "_ColorMask" (15 all channels). Only the low 8 stencil bits
// exist, so masks nested deeper than 8 share bits. GLSL ES programs for the OpenGL ES 2.0 and 3.0 devices.

#include <string>

namespace UI
{
inline constexpr const char* kDefaultCanvasShaderName = "UI/Default";
inline constexpr const char* kDefaultCanvasFontShaderName = "UI/Default Font";

std::string DefaultCanvasShaderSource();
std::string DefaultCanvasFontShaderSource();
} // namespace UI
