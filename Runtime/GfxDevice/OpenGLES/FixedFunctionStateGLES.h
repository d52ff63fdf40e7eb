#pragma once

// The fixed-function state of an OpenGL ES draw as one compact record: the device builds it before every
// fixed-function draw and looks the generated shaders and the linked program up under it. The three
// orderings compare only what each cache's text depends on, so keys that differ in, say, light types
// share a fragment shader. Entries of the per-unit arrays beyond the unit count and light nibbles beyond
// the light count keep the 0xFF fill and are never compared.

#include <cstdint>

struct DeviceStateGLES;

enum
{
    kFixedFunctionMaxUnits = 8,
    kFixedFunctionMaxLights = 8
};

// Flag bits of FixedFunctionStateKey::flags.
enum FixedFunctionKeyFlags : uint16_t
{
    kFFFlagLighting = 1u << 0,
    kFFFlagSpecular = 1u << 1,
    kFFFlagAllLightsDirectional = 1u << 2,
    kFFFlagPoints = 1u << 3,
    kFFFlagNoVertexColor = 1u << 4, // the colour comes from _glesFFColor
    kFFFlagColorMaterialAmbientDiffuse = 1u << 5,
    kFFFlagColorMaterialEmission = 1u << 6,
    kFFFlagHasNormal = 1u << 8 // Metal only
};

struct FixedFunctionStateKey
{
    uint32_t colorCombiners[kFixedFunctionMaxUnits]; // packed combiner words (CombinerState.h layout)
    uint32_t alphaCombiners[kFixedFunctionMaxUnits];
    int32_t texGen[kFixedFunctionMaxUnits]; // 0 none, 1 sphere, 2 object linear, 3 eye linear, 4/5 cube
    uint32_t lightTypes;                    // nibble L: 0 spot, 1 directional, 2 point
    uint32_t textureMatrixBits;             // bit 2N: matrix applied, bit 2N+1: projective
    uint16_t flags;                         // FixedFunctionKeyFlags
    uint8_t cubeMask;
    uint8_t unitCount;  // 0-8
    uint8_t lightCount; // 0 when lighting is off
    int8_t fogMode;     // 0 none, 1 linear, 2 exp, 3 exp2
    int8_t alphaTest;   // engine compare function; 0 no alpha test in the shader
    uint8_t spare;

    bool HasMatrix(int unit) const { return (textureMatrixBits >> (2 * unit) & 1u) != 0; }
    bool IsProjected(int unit) const { return (textureMatrixBits >> (2 * unit + 1) & 1u) != 0; }
    bool IsCube(int unit) const { return (cubeMask >> unit & 1u) != 0; }
    int LightType(int light) const { return int(lightTypes >> (4 * light) & 15u); }
};
static_assert(sizeof(FixedFunctionStateKey) == 112, "the key is copied into three caches per new state");

// Fills key from the device's fixed-function state; fogMode -1 means no fog. Logs "Unsupported color
// material mode" for colour-material modes other than 0-2 (built as if colour material were off).
void BuildFixedFunctionStateKeyGLES(const DeviceStateGLES& state, int fogMode, FixedFunctionStateKey& key);

// Strict orderings of the three caches (first difference decides; per unit: texgen, colour word, alpha
// word over the units in use).
struct FixedFunctionVertexKeyLess
{
    bool operator()(const FixedFunctionStateKey& a, const FixedFunctionStateKey& b) const;
};
struct FixedFunctionFragmentKeyLess
{
    bool operator()(const FixedFunctionStateKey& a, const FixedFunctionStateKey& b) const;
};
struct FixedFunctionProgramKeyLess
{
    bool operator()(const FixedFunctionStateKey& a, const FixedFunctionStateKey& b) const;
};
