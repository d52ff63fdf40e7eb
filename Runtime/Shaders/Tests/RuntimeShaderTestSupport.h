#pragma once

// Runtime shaders for tests, built from inline shader texts by the runtime shader builder on a recording
// device, and GPU programs that a fake program maker makes from "!!GLES" texts. Words in a program text steer
// the fake:
//   "unsupported"  the program reports itself unsupported
//   "refusable"    the program reports itself unsupported while the maker refuses such programs
//   "normal"       the program reads the normal channel (besides position)
//   "tex"          the program samples "_MainTex" on unit 0
//   "vectors:N"    the program has N vector parameters "_V0" … (16 bytes each)
//   "error"        creation reports the error "fake program error"
//   "combined"     the program is of the device's combined GLSL kind (6)
//   "fogsets"      the program keeps a parameter record per fog mode (separate fog parameters)

#include <string>

#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceRecorder.h"
#include "Runtime/Shaders/RuntimeShader.h"

// A recording device of a chosen renderer kind (OpenGL ES 2.0 by default, so that "!!GLES" texts reach the
// fake program maker), installed as the main device while alive. shaderActive: what IsShaderActive answers.
class ShaderTestDevice : public GfxDeviceRecorder
{
public:
    explicit ShaderTestDevice(int rendererKind = kGfxRendererOpenGLES20);
    ~ShaderTestDevice() override;
    bool IsShaderActive(ShaderType type) const override;
    bool shaderActive = false;

private:
    GfxDevice* m_Previous;
};

// How many of the device's recorded calls start with prefix.
size_t CountCalls(const GfxDeviceRecorder& device, const std::string& prefix);

// The property name ID of name (registered on first use).
ShaderPropertyNameID ID(const char* name);

class ShaderErrors;

namespace Surfex
{
class SubProgram;
class SubShader;
class Pass;

// The shader text built by the runtime shader builder for the main device's renderer (memory label Shader;
// delete with DestroyTestShader). Null when the entry answers null; the errors are the entry's.
// dependencies/fixed: the look-ups' dependency list and whether it is fixed.
RuntimeShader* BuildShaderFromText(const std::string& text, ShaderErrors* errors = nullptr,
                                   ShaderReferenceIDs* dependencies = nullptr, bool fixed = false);
void DestroyTestShader(RuntimeShader* shader);

// Sub-shader number index of the text, built by the runtime shader builder's sub-shader step alone: its
// passes as built, nothing dropped or resolved yet (memory label Shader; the caller deletes it). Null when
// the text does not parse or has no such sub-shader.
SubShader* BuildSubShaderFromText(const std::string& text, size_t index = 0);

// A name → shader table that the fallback and dependency look-up answers from while installed.
class ScopedTestShaderTable
{
public:
    ScopedTestShaderTable();
    ~ScopedTestShaderTable();
    void Add(const std::string& name, const RuntimeShader* shader);
};

// Installs the fake program maker for "!!GLES" texts while alive.
class ScopedFakeProgramMaker
{
public:
    ScopedFakeProgramMaker();
    ~ScopedFakeProgramMaker();
    // Whether programs whose text holds "refusable" are made unsupported (initially true).
    static void RefuseRefusable(bool refuse);

private:
    void* m_Previous;
};

// Installs a builder that counts its calls and hands each to the runtime shader builder, while alive.
class ScopedCountingShaderBuilder
{
public:
    ScopedCountingShaderBuilder();
    ~ScopedCountingShaderBuilder();
    int builds() const;
    // Installs it again (after the shader layer services installed the runtime builder).
    void Reinstall();

private:
    void* m_Previous;
};

// The first pass of a shader's active sub-shader.
Pass& FirstPass(const RuntimeShader& shader);
} // namespace Surfex
