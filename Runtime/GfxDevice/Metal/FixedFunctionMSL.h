#pragma once

// Metal Shading Language text for the fixed-function state of a FixedFunctionStateKey (the key the ES
// devices use, filled by the Metal device's own rules): a vertex function "ffpMtlVProgMain" and a fragment
// function "ffpMtlFShaderMain" that read their uniforms from one constant buffer each, at buffer index 0
// ("ffpMtlVProgUniform", 1424 bytes; "ffpMtlFShaderUniform", 144 bytes: an environment colour for each of
// the eight units and the alpha-test reference).

#include <cstdint>
#include <string>

struct FixedFunctionStateKey;
class GpuProgramParameters;

// One row of the generated programs' uniform blocks, in member order.
struct FixedFunctionUniformMetal
{
    const char* type;    // "float4x4" or "float4"
    const char* member;  // member name in the block
    int32_t size;        // bytes
    const char* builtin; // the built-in parameter that feeds it
};

enum
{
    kFixedFunctionVertexUniformRows = 53,
    kFixedFunctionFragmentUniformRows = 9,
    kFixedFunctionUniformRowsMetal = kFixedFunctionVertexUniformRows + kFixedFunctionFragmentUniformRows,
    kFixedFunctionVertexUniformBytes = 1424,
    kFixedFunctionFragmentUniformBytes = 144
};

const FixedFunctionUniformMetal* GetFixedFunctionUniformsMetal();

// Both functions in one text (one library), or each with the header lines alone.
std::string GenerateFixedFunctionMSL(const FixedFunctionStateKey& key);
std::string GenerateFixedFunctionVertexMSL(const FixedFunctionStateKey& key);
std::string GenerateFixedFunctionFragmentMSL(const FixedFunctionStateKey& key);

// The vertex inputs a generated vertex function reads, as a mask of shader-input targets: position
// always, colour when the vertex colour is bound and used, normal when bound, and the texture coordinates
// of the units whose combiners read their texture. The function declares them in target order, numbered
// from attribute 0 without gaps.
enum
{
    kFFInputTargetPosition = 1,
    kFFInputTargetColor = 2,
    kFFInputTargetNormal = 3,
    kFFInputTargetTexCoord0 = 5
};
uint32_t GetFixedFunctionInputTargetsMetal(const FixedFunctionStateKey& key);

// Whether unit's combiners read its texture (false for units at or above the key's unit count).
bool IsTextureUnitUsedMetal(const FixedFunctionStateKey& key, int unit);

// One combiner statement: channel 0 rgba, 1 rgb, 2 alpha. Operations 10 and above log an error and write
// a neutral value, so the text always compiles.
void WriteCombinerMSL(std::string& out, int unit, uint32_t word, int channel);
void WriteCombinerArgumentMSL(std::string& out, int unit, int channel, int operand, int source);

// The parameter layouts of the generated programs: one constant buffer each at index 0.
void BuildFixedFunctionUniformLayoutsMetal(GpuProgramParameters& vertex, GpuProgramParameters& fragment);
