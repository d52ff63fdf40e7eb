#pragma once

// Metal program objects: one shader stage compiled at run time from Metal Shading Language text, either
// a translated program (its first line names the stage: "metal_vs" vertex, anything else fragment; the
// source after that line is compiled with entry "xlatMtlMain") or a generated fixed-function program.
// Metal has no fixed-function fog, so a translated program gets up to three more entry functions, one per
// fog mode, compiled lazily from a copy of its source with fog code patched in as text; a variant that
// cannot be made is remembered and the plain function used instead.
//
// What the Metal device needs to build a render pipeline is IMetalProgramFunctions: the program's
// function for a fog mode.

#include <cstdint>
#include <string>

#include "Platform/MetalShim/MetalShim.h"
#include "Runtime/GfxDevice/GpuProgram.h"

class GpuProgramParameters;
struct BuiltinShaderParamValues;

class IMetalProgramFunctions
{
public:
    virtual ~IMetalProgramFunctions() = default;
    // fogMode 0 none, 1 linear, 2 exponential, 3 exponential squared.
    virtual MetalFunction GetMetalFunction(int fogMode) const = 0;
};

// The program's function for the fog mode, or null.
MetalFunction GetMetalProgramFunction(const GpuProgram* program, int fogMode);

class GpuProgramMetal : public GpuProgram, public IMetalProgramFunctions
{
public:
    // stage: 1 vertex, 2 fragment. source: the translated text with its first line (empty for generated
    // programs).
    GpuProgramMetal(int stage, std::string source);
    ~GpuProgramMetal() override;

    void ApplyGpuProgram(const GpuProgramParameters& params, const uint8_t* buffer) override;
    MetalFunction GetMetalFunction(int fogMode) const override;

    // Writes a generated program's uniforms from the device's built-in vectors into the stage's block.
    void ApplyFixedFunctionParams(const GpuProgramParameters& params, const BuiltinShaderParamValues& values,
                                  uint8_t* block, int32_t blockBytes) const;

    // newFunctionWithName into functions[index]; false (with "Metal: Failed to get shader entry point")
    // when the library has no such entry.
    bool LoadFunction(const MetalLibrary& library, const char* entry, int index);
    MetalFunction GetFunctionForFog(int fogMode);
    MetalFunction CreateFogVariant(int fogMode);

    int GetStage() const { return m_Stage; }
    const std::string& GetSource() const { return m_Source; }
    uint32_t GetFailedVariantMask() const { return m_FailedVariants; }
    const MetalFunction& GetFunction(int index) const { return m_Functions[index & 3]; }
    void MarkNotSupported() { m_NotSupported = true; }

private:
    MetalFunction m_Functions[4];
    int m_Stage;
    std::string m_Source;
    uint32_t m_FailedVariants = 0;
};

// The text after the first line (after its LF or CRLF); empty when the text has a single line.
std::string MetalSourceAfterFirstLine(const std::string& text);

// A translated program (the stage from the "metal_vs" prefix). Never null: a program that does not
// compile is returned marked not supported.
GpuProgramMetal* CreateGpuProgramMetal(const char* text);
// The program maker the Metal device installs for "metal_vs" / "metal_fs" texts.
GpuProgram* MakeGpuProgramMetal(const char* text, GpuProgramCreateOutput& output);
// A generated program from its text or from an already compiled library; null when it cannot be made.
GpuProgramMetal* CreateFixedFunctionProgramMetal(int stage, const std::string& text, const char* entry);
GpuProgramMetal* CreateFixedFunctionProgramFromLibrary(int stage, const MetalLibrary& library, const char* entry);
// Compiles on the device the frame code holds; on failure prints the diagnostics and the numbered source
// and returns the (null) library.
MetalLibrary CreateMetalLibrary(const std::string& text);

// Patch a translated source for fog; false (text unusable) when a searched text is missing.
bool PatchVertexFog(std::string& source, int fogMode);
bool PatchFragmentFog(std::string& source);

// Stores count values as a constant of the data type: 0 float, 3 half, 4 16-bit integer, 2 one byte per
// component (1 when non-zero), any other 32-bit integer. Returns the bytes written.
size_t WriteConstant(uint8_t* destination, int dataType, const float* values, int count);
// The bytes WriteConstant writes for count values of the type.
size_t ConstantBytes(int dataType, int count);
