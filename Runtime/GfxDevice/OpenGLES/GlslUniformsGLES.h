#pragma once

// Reading a linked OpenGL ES program's uniforms into its parameter layout, and uploading the layout's
// values before a draw with a per-program cache that skips vector uploads whose bits are unchanged.
//
// The cache has one dense slot per value parameter of the layout (in the layout's order), then one for
// the per-draw vector, the fog parameters and the fog colour; each slot keeps the GL location beside the
// last value, so the cache's size never depends on the locations the driver picks.

#include <cstdint>

#include "Runtime/GfxDevice/OpenGLES/GLESIncludes.h"

class GpuProgramParameters;
struct PropertyNamesSet;
class UniformBufferSetGLES;
struct BuiltinShaderParamValues;

// Value kinds of a reflected vector: integer and bool values upload through the integer calls.
enum GlslValueKind
{
    kGlslValueFloat = 0,
    kGlslValueInt = 1,
    kGlslValueBool = 2
};

// Arrays longer than this are cut to it (with one message per uniform).
constexpr int kMaxGlslArrayElements = 99;

// The engine name of a GL-side built-in ("_glesLightSource[0].diffuse" -> "kavra_LightColor0"), or null.
const char* LookupGLBuiltinName(const char* glName);

// Fills layout from the program's active uniforms (and, with uniform buffers, its uniform blocks):
// vectors, matrices and, when registerTextures, samplers (each given the next texture unit with
// glUniform1i; the program must be in use). Arrays become one parameter per element named by the base
// name and the element number ("C[0]" of 3 -> C0, C1, C2). The fog uniforms and "gl_" names are left out.
void FillParamsFromProgramGLES(GLuint program, GpuProgramParameters& layout, PropertyNamesSet* names,
                               bool registerTextures);

struct UniformValueCacheGLES
{
    struct Slot
    {
        uint32_t words[4];
        GLint location;
    };
    Slot* slots = nullptr;
    int count = 0;
    int perDrawVectorSlot = -1;
    int fogParamsSlot = -1;
    int fogColorSlot = -1;

    // Makes the layout ready and gives every value parameter, the per-draw vector and the two fog
    // locations (-1: none) a slot, every value 0xFF bytes so the first upload always reaches GL.
    void Allocate(const GpuProgramParameters& layout, GLint fogParamsLocation, GLint fogColorLocation);
    void Free();
};

// Uploads components (1-4) of value to the slot's location unless the slot holds those bits already;
// integer uploads convert each component toward zero.
void SetUniformCached(UniformValueCacheGLES& cache, int slot, int components, bool isInteger, const float* value);

// An integer uniform's value from its float: toward zero, kept within the integer range (NaN gives 0).
GLint ToIntegerGLES(float value);

// Uploads every vector and matrix of the ready layout: from the packed values at *cursor (advanced past
// them; layout as GpuProgramParameters::PrepareValues writes it), or, without a cursor, from the built-in
// values by each parameter's built-in index. Vectors go through the cache; a matrix entry of n < 16
// floats is padded with the identity's; 3x3 parameters upload the upper-left 3x3. The members of uniform
// blocks are written into their block's buffer of uniformBuffers (whose binding for the block is
// recorded); without a set they are skipped.
void ApplyParamsGLES(UniformValueCacheGLES& cache, const GpuProgramParameters& layout,
                     const BuiltinShaderParamValues* builtins, const uint8_t** cursor,
                     UniformBufferSetGLES* uniformBuffers = nullptr);
