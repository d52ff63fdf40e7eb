/*
 * Supplies what shader tests need in place of a real graphics device: a recording device, GPU
 * programs made from marker words in their text, a name table for shader look-ups and a builder
 * that counts its calls. The scoped helpers install themselves in a global slot on construction
 * and put the earlier value, or null, back on destruction, so nested ones must end in reverse
 * order. The look-up, program maker and builder reach their data through file-level statics,
 * because they are called through plain functions or global pointers. Shader text goes through the
 * runtime builder's own parse and build steps.
 */
#include "Runtime/Shaders/Tests/RuntimeShaderTestSupport.h"

#include <cstdlib>
#include <map>
#include <memory>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Shaders/Language/SurfexParser.h"
#include "Runtime/Shaders/ShaderBuilder.h"
#include "Runtime/Shaders/ShaderBuilding.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/SubShader.h"

// The earlier device is read in the initialiser list, before this one takes its place. The
// renderer kind is set before installing, since the build helpers below ask the main device for
// it.
ShaderTestDevice::ShaderTestDevice(int rendererKind)
    : m_Previous(IsGfxDevicePresent() ? &GetGfxDevice() : nullptr)
{
    SetRendererKind(rendererKind);
    SetGfxDevice(this);
}

// The earlier device may be null, in which case no device is present afterwards.
ShaderTestDevice::~ShaderTestDevice()
{
    SetGfxDevice(m_Previous);
}

bool ShaderTestDevice::IsShaderActive(ShaderType type) const
{
    // The base version still runs for its effect, but its answer is dropped in favour of the flag
    // the test sets.
    GfxDeviceRecorder::IsShaderActive(type);
    return shaderActive;
}

size_t CountCalls(const GfxDeviceRecorder& device, const std::string& prefix)
{
    size_t count = 0;
    // A prefix also matches longer call names that begin with it, so pass enough of the name to
    // tell calls apart.
    for (const std::string& call : device.GetCalls())
        if (call.compare(0, prefix.size(), prefix) == 0)
            ++count;
    return count;
}

ShaderPropertyNameID ID(const char* name)
{
    return ShaderPropertyName::Init(name);
}

namespace Surfex
{
namespace
{
// Null while no table is installed; the look-up then finds nothing.
std::map<std::string, const RuntimeShader*>* s_Table = nullptr;

const RuntimeShader* FindInTable(const std::string& name, ShaderReferenceIDs*, bool)
{
    if (s_Table == nullptr)
        return nullptr;
    // Uses find rather than the index operator, which would insert a null entry for each missing
    // name.
    auto found = s_Table->find(name);
    return found != s_Table->end() ? found->second : nullptr;
}

class FakeGpuProgram : public GpuProgram
{
public:
    FakeGpuProgram(bool supported, int32_t programType)
    {
        m_NotSupported = !supported;
        m_ProgramType = programType;
    }
    void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}
};

// Read when a program is made, so changing it does not affect programs that already exist.
bool s_RefuseRefusable = true;

// Words are matched as substrings anywhere in the text: "tex" is also found inside a longer word
// such as "texcoord". Without any of the words the result is a supported program that reads the
// position only.
GpuProgram* MakeFakeProgram(const char* text, GpuProgramCreateOutput& output)
{
    const std::string source(text);
    VertexChannelBindings& bindings = output.CreateChannelBindings();
    // Arguments are source, then input: position (0) goes to input 1, and with "normal" source 1
    // goes to input 3.
    bindings.Bind(0, 1);
    if (source.find("normal") != std::string::npos)
        bindings.Bind(1, 3);
    GpuProgramParameters& params = output.CreateParams();
    if (source.find("tex") != std::string::npos)
        params.AddTextureParam(0, -1, "_MainTex", 2, nullptr);
    const size_t vectors = source.find("vectors:");
    if (vectors != std::string::npos)
    {
        // Skips the 8 characters of "vectors:" and reads digits up to the first other character.
        // "vectors:3" gives _V0, _V1 and _V2 at offsets 0, 16 and 32, so 48 bytes.
        const int count = std::atoi(source.c_str() + vectors + 8);
        for (int i = 0; i < count; ++i)
            params.AddVectorParam(i * 16, 0, 4, ("_V" + std::to_string(i)).c_str(), -1, nullptr);
    }
    // Comes after the last parameter has been added.
    params.MakeReady();
    if (source.find("fogsets") != std::string::npos)
        output.separateFogParams = true;
    if (source.find("error") != std::string::npos && output.errors != nullptr)
        output.errors->AddError("fake program error", 3, 0, 0);
    const bool refused = s_RefuseRefusable && source.find("refusable") != std::string::npos;
    return new FakeGpuProgram(source.find("unsupported") == std::string::npos && !refused,
                              source.find("combined") != std::string::npos ? 6 : -1);
}
} // namespace

// Null arguments are replaced by locals, so a caller that passes none loses the errors and
// dependencies. Without a device the text is built for the null renderer.
RuntimeShader* BuildShaderFromText(const std::string& text, ShaderErrors* errors,
                                   ShaderReferenceIDs* dependencies, bool fixed)
{
    ShaderErrors ownErrors;
    ShaderReferenceIDs ownDependencies;
    std::string name;
    const int renderer = IsGfxDevicePresent() ? GetGfxDevice().GetRenderer() : kGfxRendererNull;
    return ParseAndBuildShaderText(text.data(), text.size(),
                                   dependencies != nullptr ? *dependencies : ownDependencies, fixed, renderer,
                                   errors != nullptr ? *errors : ownErrors, name);
}

SubShader* BuildSubShaderFromText(const std::string& text, size_t index)
{
    ShaderErrors errors;
    const int renderer = IsGfxDevicePresent() ? GetGfxDevice().GetRenderer() : kGfxRendererNull;
    std::unique_ptr<ParsedShader> parsed = ParseShaderText(text.data(), text.size(), renderer, errors);
    // Covers a failed parse and an index past the end; the parse errors are not passed on to the
    // caller.
    if (!parsed || index >= parsed->subShaders.size())
        return nullptr;
    ShaderReferenceIDs dependencies;
    return BuildSubShader(*parsed->subShaders[index], dependencies, false, errors);
}

void DestroyTestShader(RuntimeShader* shader)
{
    if (shader != nullptr)
        KAVRA_DELETE(shader, kMemShader);
}

// One table at a time: the look-up function reads the single s_Table.
ScopedTestShaderTable::ScopedTestShaderTable()
{
    s_Table = new std::map<std::string, const RuntimeShader*>();
    SetFindShaderReferenceFunction(&FindInTable);
}

ScopedTestShaderTable::~ScopedTestShaderTable()
{
    // The look-up is unhooked before the table is freed, and the pointer is then cleared because
    // FindInTable tests it.
    SetFindShaderReferenceFunction(nullptr);
    delete s_Table;
    s_Table = nullptr;
}

// Stores the pointer only, so the shader must live as long as it can be looked up. Adding a name
// again replaces its entry.
void ScopedTestShaderTable::Add(const std::string& name, const RuntimeShader* shader)
{
    (*s_Table)[name] = shader;
}

ScopedFakeProgramMaker::ScopedFakeProgramMaker()
    : m_Previous(reinterpret_cast<void*>(GetGpuProgramMaker(kGpuProgramFamilyGLSLES)))
{
    SetGpuProgramMaker(kGpuProgramFamilyGLSLES, &MakeFakeProgram);
}

// Also resets the refusal flag, so a test that turned it off does not change the next one.
ScopedFakeProgramMaker::~ScopedFakeProgramMaker()
{
    SetGpuProgramMaker(kGpuProgramFamilyGLSLES, reinterpret_cast<GpuProgramMaker>(m_Previous));
    s_RefuseRefusable = true;
}

void ScopedFakeProgramMaker::RefuseRefusable(bool refuse)
{
    s_RefuseRefusable = refuse;
}

namespace
{
class CountingShaderBuilder : public IShaderBuilder
{
public:
    RuntimeShader* ParseAndBuildShader(const char* text, size_t length, ShaderReferenceIDs& dependencies,
                                       bool baked, int rendererKind, Shader* shader,
                                       ShaderErrors& errors) override
    {
        // Counted before the build runs, so failed builds count too.
        ++builds;
        return GetRuntimeShaderBuilder().ParseAndBuildShader(text, length, dependencies, baked, rendererKind,
                                                             shader, errors);
    }
    int builds = 0;
};

CountingShaderBuilder* s_CountingBuilder = nullptr;
} // namespace

// The earlier builder is fetched before the counting one is installed; it is only kept for
// restoring, as calls go on to the runtime builder.
ScopedCountingShaderBuilder::ScopedCountingShaderBuilder() : m_Previous(GetShaderBuilder())
{
    s_CountingBuilder = new CountingShaderBuilder();
    SetShaderBuilder(s_CountingBuilder);
}

ScopedCountingShaderBuilder::~ScopedCountingShaderBuilder()
{
    SetShaderBuilder(static_cast<IShaderBuilder*>(m_Previous));
    delete s_CountingBuilder;
    s_CountingBuilder = nullptr;
}

// Installs the same object, so the count continues and the builder to restore stays the one found
// at construction.
void ScopedCountingShaderBuilder::Reinstall()
{
    SetShaderBuilder(s_CountingBuilder);
}

int ScopedCountingShaderBuilder::builds() const
{
    return s_CountingBuilder->builds;
}

// The shader must have an active sub-shader with at least one pass; nothing is checked here.
Pass& FirstPass(const RuntimeShader& shader)
{
    return *shader.GetActiveSubShader().GetPass(0);
}
} // namespace Surfex
