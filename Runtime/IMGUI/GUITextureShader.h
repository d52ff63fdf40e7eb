#pragma once

// The texts of the built-in GUI shaders that the sample data tool writes into the built-in resources, each
// one pass blended over the target by its alpha (SrcAlpha, OneMinusSrcAlpha), no culling, no depth test or
// write, with GLSL ES programs for the OpenGL ES 2.0 and 3.0 devices:
// - "Internal-GUITexture.shader" and "Internal-GUITextureBlit.shader": texture(_MainTex, uv) × vertex colour;
// - "Internal-GUITextureClip.shader": the same, its alpha times the clip mask;
// - "Internal-GUITextureClipText.shader": the vertex colour (the text mesh carries the text colour, which
//   the style also sets as _Color), its alpha times the glyph texture's alpha and the clip mask.
// The clip mask is the alpha of "_GUIClipTexture" sampled at the drawn point (object to view space) moved by
// "_GUIClipTextureMatrix": 1 inside the current clip rect, 0 outside.

#include <string>

std::string GUITextureShaderSource();
std::string GUITextureBlitShaderSource();
std::string GUITextureClipShaderSource();
std::string GUITextureClipTextShaderSource();
