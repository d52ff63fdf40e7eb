#pragma once

// GLSL ES text for the fixed-function state of a FixedFunctionStateKey: a vertex and a fragment shader
// that the ES devices compile unchanged (every declaration carries its own precision). The uniform and
// attribute names are the built-in parameter names and the fixed attribute table, so the device feeds
// them like any GLSL program. Version 300 or more writes the ES 3.00 syntax; in uniform-buffer mode
// (capabilities) the transform matrices sit in the _ffTransform and _ffUVTransform blocks.

#include <cstdint>
#include <string>

struct FixedFunctionStateKey;

std::string GenerateFixedFunctionVertexGLSL(const FixedFunctionStateKey& key, int version);
std::string GenerateFixedFunctionFragmentGLSL(const FixedFunctionStateKey& key, int version);

// One combiner statement of unit's block for a packed combiner word: channel 0 rgba, 1 rgb, 2 alpha. Dot3
// words write nothing for channel 2 and the rgba statement for channel 1. Unsupported operations write a
// neutral value (with an error logged), so the text always compiles.
void WriteCombinerGLSL(std::string& out, int unit, uint32_t word, int channel);
// One argument: "(" source ")" and its swizzle; operands 2 and 3 take one minus the source; sources
// outside 0-3 print an error and read vec4(1.0).
void WriteCombinerArgumentGLSL(std::string& out, int unit, int channel, int operand, int source);
