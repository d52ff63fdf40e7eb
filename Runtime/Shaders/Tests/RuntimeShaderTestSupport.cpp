#include "Runtime/Shaders/Tests/RuntimeShaderTestSupport.h"

#include <cstdlib>
#include <iterator>
#include <map>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Shaders/Language/SurfexParser.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderBuilding.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/SubShader.h"

ShaderTestDevice::ShaderTestDevice(int rendererKind)
    : m_Previous(IsGfxDevicePresent() ? &GetGfxDevice() : nullptr)
{
    SetRendererKind(rendererKind);
    SetGfxDevice(this);
}

ShaderTestDevice::~ShaderTestDevice()
{
    SetGfxDevice(m_Previous);
}

bool ShaderTestDevice::IsShaderActive(ShaderType type) const
{
    GfxDeviceRecorder::IsShaderActive(type);
    return shaderActive;
}

size_t CountCalls(const GfxDeviceRecorder& device, const std::string& prefix)
{
    size_t count = 0;
    for (const std::string& call : device.GetCalls())
        if (call.compare(0, prefix.size(), prefix) == 0)
            ++count;
    return count;
}

namespace Surfex
{
namespace
{
std::map<std::string, const RuntimeShader*>* s_Table = nullptr;

const RuntimeShader* FindInTable(const std::string& name, ShaderReferenceIDs*, bool)
{
    if (s_Table == nullptr)
        return nullptr;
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

GpuProgram* MakeFakeProgram(const char* text, GpuProgramCreateOutput& output)
{
    const std::string source(text);
    VertexChannelBindings& bindings = output.CreateChannelBindings();
    bindings.Bind(0, 1);
    if (source.find("normal") != std::string::npos)
        bindings.Bind(1, 3);
    GpuProgramParameters& params = output.CreateParams();
    if (source.find("tex") != std::string::npos)
        params.AddTextureParam(0, -1, "_MainTex", 2, nullptr);
    const size_t vectors = source.find("vectors:");
    if (vectors != std::string::npos)
    {
        const int count = std::atoi(source.c_str() + vectors + 8);
        for (int i = 0; i < count; ++i)
            params.AddVectorParam(i * 16, 0, 4, ("_V" + std::to_string(i)).c_str(), -1, nullptr);
    }
    params.MakeReady();
    if (source.find("error") != std::string::npos && output.errors != nullptr)
        output.errors->AddError("fake program error", 3, 0, 0);
    return new FakeGpuProgram(source.find("unsupported") == std::string::npos,
                              source.find("combined") != std::string::npos ? 6 : -1);
}

Program* BuildTestProgram(const ParsedProgram& parsed, int stage)
{
    Program* program = KAVRA_NEW(Program, kMemShader)(int(parsed.subPrograms.size()), stage);
    for (const auto& parsedVariant : parsed.subPrograms)
        program->AddSubProgram(new SubProgram(parsedVariant->text.c_str(), nullptr), parsedVariant->keywordMask);
    return program;
}

Pass* BuildNormalPass(const ParserPass& parsed, const TestShaderOptions& options)
{
    Pass* pass = KAVRA_NEW(Pass, kMemShader)(kPassNormal);
    pass->SetName(parsed.state.name);
    pass->GetTags() = parsed.state.tags;
    for (const ParserTexEnv& stage : parsed.textureStages)
        pass->GetTextureStages().push_back(stage);
    for (int target = 1; target < ParsedChannelBindings::kTargetCount; ++target)
        if (parsed.state.channels.targetSource[target] >= 0)
            pass->GetBindings().Bind(parsed.state.channels.targetSource[target], target);

    ParsedRenderState parsedState = parsed.state;
    StateFloat* const stateValues[] = {
        &parsedState.alphaTestFunc, &parsedState.srcBlend,      &parsedState.dstBlend,   &parsedState.srcBlendAlpha,
        &parsedState.dstBlendAlpha, &parsedState.colorMask,     &parsedState.alphaToMask, &parsedState.blendOp,
        &parsedState.blendOpAlpha,  &parsedState.zWrite,        &parsedState.zTest,      &parsedState.cull};
    for (size_t i = 0; i < options.stateProperties.size() && i < std::size(stateValues); ++i)
        stateValues[i]->nameID = options.stateProperties[i];
    PassState* state = new PassState();
    DynamicArray<ShaderPropertyNameID> subShaderProperties;
    state->FromParsed(parsedState, subShaderProperties, pass->GetUsedProperties());
    if (options.unsupportedStates.count(parsed.state.name) != 0)
        state->SetUnsupportedProgram();
    uint32_t channelMask = 0;
    for (int type = 1; type < kProgramTypeCount; ++type)
    {
        if (!parsed.programs[type])
            continue;
        Program* program = BuildTestProgram(*parsed.programs[type], type);
        channelMask |= program->GetChannelMask();
        state->SetProgram(type, program);
        program->Release();
    }
    pass->SetState(state);
    pass->SetChannelMask(channelMask);
    return pass;
}
} // namespace

RuntimeShader* BuildTestShader(const std::string& text, const TestShaderOptions& options)
{
    ShaderErrors errors;
    std::unique_ptr<ParsedShader> parsed = ParseShaderText(text.c_str(), text.size(), kGfxRendererNull, errors);
    if (!parsed)
        return nullptr;
    RuntimeShader* shader = KAVRA_NEW(RuntimeShader, kMemShader)();
    shader->SetName(parsed->name);
    shader->SetFallbackName(parsed->fallback);
    shader->GetDependencies() = parsed->dependencies;

    PropertySheet* sheet = KAVRA_NEW(PropertySheet, kMemShader)();
    for (const ShaderPropertyDecl& property : parsed->properties)
    {
        const ShaderPropertyNameID name = ShaderPropertyName::Init(property.name.c_str());
        if (property.kind == kShaderPropertyTexture)
            sheet->GetOrCreateTextureEntry(name).texEnv->SetTexGenMode(property.textureDefault.texGenMode);
        else if (property.kind == kShaderPropertyFloat || property.kind == kShaderPropertyRange)
            sheet->SetFloat(name, property.defaultValue[0]);
        else
            sheet->SetVectorFloats(name, property.defaultValue[0], property.defaultValue[1],
                                   property.defaultValue[2], property.defaultValue[3]);
    }
    shader->SetPropertySheet(sheet);

    for (const auto& parsedSubShader : parsed->subShaders)
    {
        SubShader* subShader = KAVRA_NEW(SubShader, kMemShader)();
        subShader->GetTags() = parsedSubShader->tags;
        subShader->SetLOD(parsedSubShader->lod);
        for (const auto& parsedPass : parsedSubShader->passes)
        {
            if (parsedPass->type == kPassNormal)
            {
                subShader->AppendPass(BuildNormalPass(static_cast<const ParserPass&>(*parsedPass), options));
            }
            else if (parsedPass->type == kPassGrab)
            {
                const auto& grab = static_cast<const ParserGrabPass&>(*parsedPass);
                Pass* pass = KAVRA_NEW(Pass, kMemShader)(kPassGrab);
                pass->SetName(grab.name);
                pass->GetTags() = grab.tags;
                if (!grab.textureName.empty())
                    pass->SetGrabTextureName(ShaderPropertyName::Init(grab.textureName.c_str()));
                subShader->AppendPass(pass);
            }
            else
            {
                subShader->AppendPass(KAVRA_NEW(Pass, kMemShader)(kPassUse));
            }
        }
        shader->AddSubShader(subShader);
    }
    shader->ResolveFallback(parsed->fallback, options.references, options.baked);
    if (options.resolve)
        shader->ResolveDependencies(options.references, options.baked);
    if (options.select && shader->GetSubShaderCount() > 0)
        shader->SelectSubShaders();
    return shader;
}

void DestroyTestShader(RuntimeShader* shader)
{
    if (shader != nullptr)
        KAVRA_DELETE(shader, kMemShader);
}

ScopedTestShaderTable::ScopedTestShaderTable()
{
    s_Table = new std::map<std::string, const RuntimeShader*>();
    SetFindShaderReferenceFunction(&FindInTable);
}

ScopedTestShaderTable::~ScopedTestShaderTable()
{
    SetFindShaderReferenceFunction(nullptr);
    delete s_Table;
    s_Table = nullptr;
}

void ScopedTestShaderTable::Add(const std::string& name, const RuntimeShader* shader)
{
    (*s_Table)[name] = shader;
}

ScopedFakeProgramMaker::ScopedFakeProgramMaker()
    : m_Previous(reinterpret_cast<void*>(GetGpuProgramMaker(kGpuProgramFamilyGLSLES)))
{
    SetGpuProgramMaker(kGpuProgramFamilyGLSLES, &MakeFakeProgram);
}

ScopedFakeProgramMaker::~ScopedFakeProgramMaker()
{
    SetGpuProgramMaker(kGpuProgramFamilyGLSLES, reinterpret_cast<GpuProgramMaker>(m_Previous));
}

namespace
{
class TestShaderBuilder : public IShaderBuilder
{
public:
    RuntimeShader* ParseAndBuildShader(const char* text, size_t length, ShaderReferenceIDs& dependencies,
                                       bool baked, int, Shader*, ShaderErrors& errors) override
    {
        ++builds;
        const std::string source(text, length);
        std::unique_ptr<ParsedShader> parsed =
            ParseShaderText(source.c_str(), source.size(), kGfxRendererNull, errors);
        if (!parsed)
            return nullptr;
        SetBuildingShaderName(parsed->name);
        TestShaderOptions built = options;
        built.references = &dependencies;
        built.baked = baked;
        RuntimeShader* shader = BuildTestShader(source, built);
        SetBuildingShaderName(parsed->name);
        if (shader != nullptr && shader->GetSubShaderCount() == 0)
        {
            if (!parsed->fallbackOff)
                errors.AddShaderError("No subshaders can run on this graphics card", 0, false);
            DestroyTestShader(shader);
            return nullptr;
        }
        return shader;
    }

    TestShaderOptions options;
    int builds = 0;
};

TestShaderBuilder* s_Builder = nullptr;
} // namespace

ScopedTestShaderBuilder::ScopedTestShaderBuilder(const TestShaderOptions& options)
    : m_Previous(GetShaderBuilder())
{
    s_Builder = new TestShaderBuilder();
    s_Builder->options = options;
    SetShaderBuilder(s_Builder);
}

ScopedTestShaderBuilder::~ScopedTestShaderBuilder()
{
    SetShaderBuilder(static_cast<IShaderBuilder*>(m_Previous));
    delete s_Builder;
    s_Builder = nullptr;
}

void ScopedTestShaderBuilder::Reinstall()
{
    SetShaderBuilder(s_Builder);
}

int ScopedTestShaderBuilder::builds() const
{
    return s_Builder->builds;
}

TestShaderOptions& ScopedTestShaderBuilder::options()
{
    return s_Builder->options;
}

Pass& FirstPass(const RuntimeShader& shader)
{
    return *shader.GetActiveSubShader().GetPass(0);
}
} // namespace Surfex
