#pragma once

// The seam through which a shader asset turns its source text into a runtime shader. The builder parses the
// text, builds the runtime shader (name, fallback, dependencies, property sheet, sub-shaders), resolves the
// fallback and the dependencies through the shader name look-up (which may append to the dependency list of
// an unbaked shader), drops what cannot run on the device, and sets the building shader name
// (SetBuildingShaderName) to the name the source declares. Without an installed builder nothing is built and
// every shader takes the error runtime shader. Main thread only.

#include <cstddef>

#include "Runtime/Shaders/RuntimeShader.h"

class Shader;
class ShaderErrors;

namespace Surfex
{
class IShaderBuilder
{
public:
    virtual ~IShaderBuilder() = default;
    // The runtime shader (memory label Shader; the caller owns it), or null when the text does not parse, has
    // errors, or no sub-shader can run here ("No subshaders can run on this graphics card" in the errors
    // unless the source turns its fallback off). Never a runtime shader without sub-shaders. The parse tree
    // is the builder's and is freed before it returns.
    virtual RuntimeShader* ParseAndBuildShader(const char* text, size_t length,
                                               ShaderReferenceIDs& dependencies, bool baked, int rendererKind,
                                               Shader* shader, ShaderErrors& errors) = 0;
};

void SetShaderBuilder(IShaderBuilder* builder);
IShaderBuilder* GetShaderBuilder();

// The installed builder's result. Without a builder nothing is built: the text is only parsed, for the name
// the source declares (the building shader name; empty when the text does not parse) and its errors. A
// result without sub-shaders is destroyed and null is answered.
RuntimeShader* ParseAndBuildShader(const char* text, size_t length, ShaderReferenceIDs& dependencies,
                                   bool baked, int rendererKind, Shader* shader, ShaderErrors& errors);
} // namespace Surfex
