#pragma once

// Runtime shaders for tests, made from inline shader texts: a small builder over the parse tree (render
// states converted as pass building converts them, programs made through the main device), and GPU programs that a fake
// program maker makes from "!!GLES" texts. Words in a program text steer the fake:
//   "unsupported"  the program reports itself unsupported
//   "normal"       the program reads the normal channel (besides position)
//   "tex"          the program samples "_MainTex" on unit 0
//   "vectors:N"    the program has N vector parameters "_V0" … (16 bytes each)
//   "error"        creation reports the error "fake program error"
//   "combined"     the program is of the device's combined GLSL kind (6)

#include <set>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceRecorder.h"
#include "Runtime/Shaders/PassState.h"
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

namespace Surfex
{
class SubProgram;
class Pass;

struct TestShaderOptions
{
    // Passes (by name) whose render state the device cannot run (marked as holding an unusable program).
    std::set<std::string> unsupportedStates;
    // Property IDs every pass state refers to: they take the place of the pass's device-state values in
    // the order the state collects them (alpha-test comparison, the blend factors, ...).
    std::vector<ShaderPropertyNameID> stateProperties;
    // Run SelectSubShaders after building.
    bool select = true;
    // Resolve the dependencies (drop what cannot run, compute channel masks); off: passes as parsed.
    bool resolve = true;
    // What the fallback and dependency look-up is given: the shader's reference list and baked flag.
    ShaderReferenceIDs* references = nullptr;
    bool baked = false;
};

// Parses and builds a shader (memory label Shader; delete with DestroyTestShader). Null when the text does
// not parse. Pass states are the real ones (converted from the parsed state); programs are made through
// the main device. Sub-shaders that cannot run are dropped as a real build drops them.
RuntimeShader* BuildTestShader(const std::string& text, const TestShaderOptions& options = {});
void DestroyTestShader(RuntimeShader* shader);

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

private:
    void* m_Previous;
};

// Installs the test builder as the shader assets' builder while alive: BuildTestShader with the asset's
// reference list and baked flag, the building shader name set to the name the text declares. Texts that
// do not parse, or whose sub-shaders all fail, build nothing ("No subshaders can run on this graphics
// card" recorded unless the fallback is off). builds: how often it ran.
class ScopedTestShaderBuilder
{
public:
    explicit ScopedTestShaderBuilder(const TestShaderOptions& options = {});
    ~ScopedTestShaderBuilder();
    int builds() const;
    TestShaderOptions& options();
    // Installs it again (after the shader layer services installed the runtime builder).
    void Reinstall();

private:
    void* m_Previous;
};

// The first pass of a shader's active sub-shader.
Pass& FirstPass(const RuntimeShader& shader);
} // namespace Surfex
