#pragma once

// The linked program of one fixed-function state, and the device's cache of them. Shaders are generated
// and compiled once per vertex and per fragment ordering of the key (keys that differ only in what one
// stage ignores share that stage's shader); programs once per program ordering. A program that failed to
// link stays cached with GL name 0, so the failure is not retried. GL context thread only.

#include <cstddef>
#include <map>
#include <memory>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/OpenGLES/FixedFunctionStateGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GLESIncludes.h"
#include "Runtime/GfxDevice/OpenGLES/GlslUniformsGLES.h"

struct BuiltinShaderParamValues;
struct DeviceStateGLES;
struct ShaderCombinerStage;

// The ES device state whose current-program field UseProgramGLES keeps; the ES devices install theirs
// while they live (null: every UseProgramGLES reaches GL).
void MakeCurrentDeviceStateGLES(DeviceStateGLES* state);
DeviceStateGLES* GetCurrentDeviceStateGLES();
// glUseProgram unless program is the current state's program already. Every program change of the ES
// devices goes through here, so the remembered program matches GL.
void UseProgramGLES(GLuint program);
// Before a program is deleted: the current state no longer takes its name for the one in use (GL may
// hand the name out again).
void ForgetProgramGLES(GLuint program);

class FixedFunctionProgramGLES
{
public:
    // Links the two shaders (owned by the cache, never deleted here).
    FixedFunctionProgramGLES(GLuint vertexShader, GLuint fragmentShader);
    ~FixedFunctionProgramGLES();
    FixedFunctionProgramGLES(const FixedFunctionProgramGLES&) = delete;
    FixedFunctionProgramGLES& operator=(const FixedFunctionProgramGLES&) = delete;

    // Binds the fixed attribute locations, links and reflects the uniforms; sampler u_samplerN reads
    // texture unit N. The program name, 0 when linking failed (the info log is printed).
    GLuint Link();
    // Makes the program current and uploads its uniforms from the device's built-in values (only the
    // values that changed reach GL). Nothing for a program that failed to link.
    void Apply(const BuiltinShaderParamValues& builtins);

    GLuint GetGLProgram() const { return m_Program; }
    GLuint GetVertexShader() const { return m_VertexShader; }
    GLuint GetFragmentShader() const { return m_FragmentShader; }
    const GpuProgramParameters& GetParams() const { return m_Params; }

private:
    UniformValueCacheGLES m_UniformCache;
    GLuint m_Program = 0;
    GLuint m_VertexShader = 0;
    GLuint m_FragmentShader = 0;
    GpuProgramParameters m_Params;
};

class FixedFunctionProgramCache
{
public:
    // glslVersion: 200 for the ES 2.0 device, 300 for the ES 3.0 device.
    explicit FixedFunctionProgramCache(int glslVersion);
    // Deletes every cached program and shader.
    ~FixedFunctionProgramCache();
    FixedFunctionProgramCache(const FixedFunctionProgramCache&) = delete;
    FixedFunctionProgramCache& operator=(const FixedFunctionProgramCache&) = delete;

    // The program of key, generated, compiled and linked on first use; never null (GL name 0 when it
    // failed to link).
    FixedFunctionProgramGLES* GetProgram(const FixedFunctionStateKey& key);
    // Deletes everything (device destruction, a lost context's names are forgotten the same way).
    void Clear();

    size_t GetVertexShaderCount() const { return m_VertexShaders.size(); }
    size_t GetFragmentShaderCount() const { return m_FragmentShaders.size(); }
    size_t GetProgramCount() const { return m_Programs.size(); }
    int GetGLSLVersion() const { return m_Version; }

private:
    GLuint GetShader(const FixedFunctionStateKey& key, bool vertex);

    int m_Version;
    std::map<FixedFunctionStateKey, GLuint, FixedFunctionVertexKeyLess> m_VertexShaders;
    std::map<FixedFunctionStateKey, GLuint, FixedFunctionFragmentKeyLess> m_FragmentShaders;
    std::map<FixedFunctionStateKey, std::unique_ptr<FixedFunctionProgramGLES>, FixedFunctionProgramKeyLess>
        m_Programs;
    // The last hit: a draw with an unchanged state skips the map walk.
    FixedFunctionStateKey m_LastKey{};
    FixedFunctionProgramGLES* m_LastProgram = nullptr;
};

// The ES devices' combiner set: the stage count and the stage descriptions (owned by the caller, which
// keeps them while the set lives). Null when the stages and the three fixed attributes (position,
// colour, normal) would reach the device's vertex attribute limit.
struct TextureCombinersGLES : TextureCombinersBase
{
    const ShaderCombinerStage* stages = nullptr;
};
TextureCombinersGLES* CreateTextureCombinersGLES(int stageCount, const ShaderCombinerStage* stages);
