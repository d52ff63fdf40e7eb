#pragma once

// The text of the built-in "Internal-GUITexture.shader" that the sample data tool writes into the built-in
// resources: one pass drawing the texture times the vertex colour,
//     colour = texture(_MainTex, uv) × vertex colour   (each of r, g, b, a),
// blended over the target by its alpha (SrcAlpha, OneMinusSrcAlpha), no culling, no depth test or write,
// with GLSL ES programs for the OpenGL ES 2.0 and 3.0 devices.

#include <string>

std::string GUITextureShaderSource();
