#pragma once

// Building a runtime pass from a parsed pass: its render state, channel bindings, name and tags, texture
// stages and, per program kind, one program of the variants this device can run. Every shader property the
// pass refers to is noted in the pass's used-property set (with its byte size, once) and in the sub-shader's
// list, so that a material can tell which passes a property change touches. Main thread only.

#include <cstdint>
#include <span>
#include <vector>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GpuProgramParameters;
class ShaderErrors;
struct ParsedParam;
struct ParsedProgram;
struct ParsedSubProgram;
struct PropertyNamesSet;

namespace Surfex
{
class Pass;
class Program;
class SubProgram;
class SubProgramBlock;
struct ParserPass;

// Neither -1 (none) nor a built-in ID.
inline bool IsOrdinaryProperty(int32_t name)
{
    return name != -1 && (uint32_t(name) & kShaderPropertyTagMask) == 0;
}
// The ordinary property ID (0 to 2^30 - 1) enters the pass set (its size added to the total once, summed as
// a float and kept truncated) and the sub-shader list (once, in first-seen order).
void NoteOrdinaryProperty(DynamicArray<ShaderPropertyNameID>& subShaderProperties,
                          PropertyNamesSet& passProperties, int32_t name, int byteSize);
// The same for any ID: -1 and built-in IDs are ignored (tested here, where the value is noted: a pass's many
// values refer to few properties).
inline void NoteUsedProperty(DynamicArray<ShaderPropertyNameID>& subShaderProperties,
                             PropertyNamesSet& passProperties, int32_t name, int byteSize)
{
    if (IsOrdinaryProperty(name))
        NoteOrdinaryProperty(subShaderProperties, passProperties, name, byteSize);
}
// A whole-vector reference notes its ID with 16 bytes; otherwise each component's ID with 4.
inline void NoteUsedVector(DynamicArray<ShaderPropertyNameID>& subShaderProperties,
                           PropertyNamesSet& passProperties, const VectorValue& value)
{
    if (value.nameID != -1)
    {
        NoteUsedProperty(subShaderProperties, passProperties, value.nameID, 16);
        return;
    }
    for (const FloatValue& component : value.components)
        NoteUsedProperty(subShaderProperties, passProperties, component.nameID, 4);
}

// A new normal pass (memory label Shader, count 1).
Pass* BuildPass(const ParserPass& parsed, ShaderErrors& errors,
                DynamicArray<ShaderPropertyNameID>& subShaderProperties);
// The program of one kind (count 1): the variants grouped by keyword set, numbered by first appearance;
// a variant is offered when the device accepts its text and, unless the device is the null device or has
// native shadow maps, it is not a "SHADOWS_NATIVE" variant. Each set contributes its supported variants,
// else its unsupported ones (which make the program unusable). The offered variants are made side by side
// in one SubProgramBlock.
Program* BuildProgram(const ParsedProgram& parsed, int kind, int programNumber, ShaderErrors& errors,
                      PropertyNamesSet& passProperties);
// One variant: the device's program with its parameter layout completed from the parsed lists. The device's
// program messages join errors. Invalid declarations (negative indices, counts or samplers, constant
// buffer sizes below 0 or beyond the device's block limit) are errors and leave the variant unsupported, as
// does needing more texture units than the device has. Made in block's next slot when a block with room is
// given, else on its own.
SubProgram* BuildSubProgram(const ParsedSubProgram& parsed, ShaderErrors& errors,
                            PropertyNamesSet& passProperties, SubProgramBlock* block = nullptr);
// Declares the value parameters, then the matrix parameters (4 columns), of one list pair in constant
// buffer cbIndex (-1: the main list). False when a parameter had a negative index or count (it is left
// out and reported in errors).
bool AddProgramParams(GpuProgramParameters& params, std::span<const ParsedParam> matrixParams,
                      std::span<const ParsedParam> valueParams, int cbIndex,
                      PropertyNamesSet& passProperties, ShaderErrors* errors = nullptr);
} // namespace Surfex
