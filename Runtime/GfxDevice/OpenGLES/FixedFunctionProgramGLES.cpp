/*
 * Turns state keys into linked GL programs and keeps them for reuse. GetProgram tries the last
 * program, then the program map, and only then fetches or compiles the two shaders and links them;
 * Apply binds the result and uploads its parameters. The device state behind s_CurrentState
 * remembers the bound program so that repeated binds are skipped, which holds only while program
 * changes go through UseProgramGLES. Creating, applying and clearing all make GL calls, so they
 * need a current context.
 */
#include "Runtime/GfxDevice/OpenGLES/FixedFunctionProgramGLES.h"

#include <cstdio>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES/FixedFunctionGLSL.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/TexEnvServices.h"

namespace
{
DeviceStateGLES* s_CurrentState = nullptr;

// Keys match when neither orders before the other, so a field that the comparator ignores does not
// tell them apart.
bool SameProgramKey(const FixedFunctionStateKey& a, const FixedFunctionStateKey& b)
{
    const FixedFunctionProgramKeyLess less;
    return !less(a, b) && !less(b, a);
}
} // namespace

void MakeCurrentDeviceStateGLES(DeviceStateGLES* state)
{
    s_CurrentState = state;
}

DeviceStateGLES* GetCurrentDeviceStateGLES()
{
    return s_CurrentState;
}

void UseProgramGLES(GLuint program)
{
    if (s_CurrentState != nullptr)
    {
        if (s_CurrentState->currentProgram == int64_t(program))
            return;
        s_CurrentState->currentProgram = program;
    }
    glUseProgram(program);
}

// To be called before a program is deleted: GL may hand the same name out again, and
// UseProgramGLES would then take the new program for the bound one and skip the bind.
void ForgetProgramGLES(GLuint program)
{
    if (s_CurrentState != nullptr && s_CurrentState->currentProgram == int64_t(program))
        s_CurrentState->currentProgram = -1;
}

FixedFunctionProgramGLES::FixedFunctionProgramGLES(GLuint vertexShader, GLuint fragmentShader)
    : m_VertexShader(vertexShader), m_FragmentShader(fragmentShader)
{
    Link();
}

FixedFunctionProgramGLES::~FixedFunctionProgramGLES()
{
    // The shaders are not deleted here; they belong to the cache that passed them in.
    if (m_Program != 0)
    {
        ForgetProgramGLES(m_Program);
        glDeleteProgram(m_Program);
    }
    m_UniformCache.Free();
}

GLuint FixedFunctionProgramGLES::Link()
{
    m_Program = glCreateProgram();
    // Attribute locations take effect only at the next link, so they are bound before
    // glLinkProgram.
    BindFixedAttributeLocationsGLES(m_Program);
    glAttachShader(m_Program, m_VertexShader);
    glAttachShader(m_Program, m_FragmentShader);
    glLinkProgram(m_Program);
    GLint linked = GL_FALSE;
    glGetProgramiv(m_Program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE)
    {
        LogShaderErrorGLES(m_Program, 2, nullptr);
        glDeleteProgram(m_Program);
        m_Program = 0;
        return 0;
    }

    // glUniform1i writes to the current program, so the bind has to precede the sampler loop. Each
    // sampler then stays tied to the texture unit of its own number.
    UseProgramGLES(m_Program);
    FillParamsFromProgramGLES(m_Program, m_Params, nullptr, false);
    for (int unit = 0; unit < kFixedFunctionMaxUnits; ++unit)
    {
        char name[16];
        std::snprintf(name, sizeof(name), "u_sampler%d", unit);
        const GLint location = glGetUniformLocation(m_Program, name);
        if (location >= 0)
            glUniform1i(location, unit);
    }
    if (IsGfxDevicePresent())
        for (const GpuProgramParameters::ConstantBuffer& block : m_Params.GetConstantBuffers())
            GetRealGfxDevice().SetConstantBufferInfo(block.nameID, block.size);
    m_UniformCache.Allocate(m_Params, -1, -1);
    return m_Program;
}

void FixedFunctionProgramGLES::Apply(const BuiltinShaderParamValues& builtins)
{
    if (m_Program == 0)
        return;
    UseProgramGLES(m_Program);
    ApplyParamsGLES(m_UniformCache, m_Params, &builtins, nullptr);
}

FixedFunctionProgramCache::FixedFunctionProgramCache(int glslVersion) : m_Version(glslVersion) {}

FixedFunctionProgramCache::~FixedFunctionProgramCache()
{
    Clear();
}

void FixedFunctionProgramCache::Clear()
{
    // The shortcut pointer refers into m_Programs, so it is reset with it; otherwise GetProgram
    // could return a destroyed program for the last key.
    m_LastProgram = nullptr;
    m_Programs.clear();
    for (const auto& entry : m_VertexShaders)
        glDeleteShader(entry.second);
    for (const auto& entry : m_FragmentShaders)
        glDeleteShader(entry.second);
    m_VertexShaders.clear();
    m_FragmentShaders.clear();
}

GLuint FixedFunctionProgramCache::GetShader(const FixedFunctionStateKey& key, bool vertex)
{
    if (vertex)
    {
        auto found = m_VertexShaders.find(key);
        if (found != m_VertexShaders.end())
            return found->second;
    }
    else
    {
        auto found = m_FragmentShaders.find(key);
        if (found != m_FragmentShaders.end())
            return found->second;
    }
    // A shader that fails to compile is kept as well: the program linked from it fails once and is
    // cached as failed.
    const GLuint shader = glCreateShader(vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    const std::string text =
        vertex ? GenerateFixedFunctionVertexGLSL(key, m_Version) : GenerateFixedFunctionFragmentGLSL(key, m_Version);
    CompileShaderGLES(shader, vertex ? 0 : 1, text.c_str());
    if (vertex)
        m_VertexShaders.emplace(key, shader);
    else
        m_FragmentShaders.emplace(key, shader);
    return shader;
}

FixedFunctionProgramGLES* FixedFunctionProgramCache::GetProgram(const FixedFunctionStateKey& key)
{
    if (m_LastProgram != nullptr && SameProgramKey(key, m_LastKey))
        return m_LastProgram;
    // The cache owns the program, and the pointer stays valid until Clear. A failed link is stored
    // like any other result, so callers get a non-null object whose Apply does nothing.
    auto found = m_Programs.find(key);
    if (found == m_Programs.end())
    {
        const GLuint vertexShader = GetShader(key, true);
        const GLuint fragmentShader = GetShader(key, false);
        found = m_Programs.emplace(key, std::make_unique<FixedFunctionProgramGLES>(vertexShader, fragmentShader))
                    .first;
    }
    m_LastKey = key;
    m_LastProgram = found->second.get();
    return m_LastProgram;
}

TextureCombinersGLES* CreateTextureCombinersGLES(int stageCount, const ShaderCombinerStage* stages)
{
    // Three attributes are set aside and the comparison is strict: with maxAttributes at 16, 12
    // stages pass (15 < 16) and 13 are refused.
    if (stageCount < 0 || stageCount + 3 >= GetGraphicsCaps().maxAttributes)
        return nullptr;
    auto* combiners = new TextureCombinersGLES();
    combiners->stageCount = stageCount;
    combiners->stages = stages;
    return combiners;
}
