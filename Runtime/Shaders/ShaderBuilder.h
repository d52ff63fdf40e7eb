#pragma once

// The shader builder: parses a shader text and turns the parse tree into a runtime shader — the property
// defaults in a property sheet, the sub-shaders with their passes (built, borrowed from another shader, or
// grabbing the screen), the fallback shader's sub-shaders behind its own and the dependency check — then
// drops what the device cannot run. Other shaders are looked up by name through the installed look-up
// (SetFindShaderReferenceFunction), which may build them on demand; each build keeps its own name and
// errors. Main thread only.

#include <cstddef>
#include <string>

#include "Runtime/Shaders/RuntimeShader.h"

class ShaderErrors;
struct ParsedShader;
struct ParsedSubShader;

namespace Surfex
{
class IShaderBuilder;
class Pass;
class SubShader;
struct ParserGrabPass;

// The entry. The error list is cleared first. Null when the text does not parse, when the parse reported
// an error (warnings do not count; nothing is built), or when no sub-shader is left ("No subshaders can
// run on this graphics card", line -1, warning, unless the text turns its fallback off). outName receives
// the name the text declares (empty when it declares none), also when the parse or build fails.
// dependencies: the shaders found by name are appended to it once each, after it is emptied, unless
// dependenciesFixed (then only the shaders already in it are found and it is left alone).
RuntimeShader* ParseAndBuildShaderText(const char* text, size_t length, ShaderReferenceIDs& dependencies,
                                       bool dependenciesFixed, int rendererKind, ShaderErrors& errors,
                                       std::string& outName);

// The runtime shader of a parse tree (memory label Shader), possibly without sub-shaders.
RuntimeShader* BuildShader(const ParsedShader& parsed, ShaderReferenceIDs& dependencies,
                           bool dependenciesFixed, ShaderErrors& errors);
// One sub-shader, or null when a borrowed pass ("UsePass") adds nothing.
SubShader* BuildSubShader(const ParsedSubShader& parsed, ShaderReferenceIDs& dependencies,
                          bool dependenciesFixed, ShaderErrors& errors);
// A grab pass (count 1): name and tags copied; a named texture takes that property ID, else -1.
Pass* BuildGrabPass(const ParserGrabPass& parsed);

// Splits a borrowed-pass text at its last '/': the shader part before it (may hold '/'), the pass part
// after it (may be empty). False when there is no '/' or the only usable one is the first character.
bool SplitUsePassName(const std::string& text, std::string& outShader, std::string& outPass);

// The builder that the player installs behind the shader assets (SetShaderBuilder).
IShaderBuilder& GetRuntimeShaderBuilder();
} // namespace Surfex
