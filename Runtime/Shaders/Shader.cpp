#include "Runtime/Shaders/Shader.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Shaders/Language/SurfexParser.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderBuilding.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/SubShader.h"

namespace
{
const char* const kErrorShaderName = "Internal-ErrorShader.shader";
const char* const kClearShaderName = "Internal-Clear.shader";

// Written on the main thread (error shader look-up, shutdown); read also by shaders made and loaded on a
// loading thread.
std::atomic<Surfex::RuntimeShader*> s_ErrorRuntimeShader{nullptr};
Shader* s_ErrorShader = nullptr;
bool s_ErrorShaderLookedUp = false;
Shader* s_ClearShader = nullptr;
bool s_ClearShaderLookedUp = false;
const ShaderMaterialHooks* s_MaterialHooks = nullptr;

// Chains of shaders that need each other parsed first (fallbacks, borrowed passes, dependencies) are parsed
// by nesting only this deep. Deeper, the look-up asks for the shader instead, the builds in progress are
// thrown away, and the outermost parse works through the asked-for shaders from a list: any chain that fits
// in memory parses on a bounded stack. Per thread: a loading thread parses its own shaders.
constexpr int kMaxNestedParses = 16;
struct ParseChain
{
    int depth = 0;
    // The shader the nested look-up asked for; set, every build in progress is thrown away.
    Shader* wanted = nullptr;
};
thread_local ParseChain t_ParseChain;

DynamicArray<int32_t>& PendingReleases()
{
    static DynamicArray<int32_t> pending(kMemShader);
    return pending;
}

void ClearAllMaterialCachedPasses()
{
    if (s_MaterialHooks != nullptr && s_MaterialHooks->clearAllCachedPasses != nullptr)
        s_MaterialHooks->clearAllCachedPasses();
}

void UpdateAllMaterialHashes()
{
    if (s_MaterialHooks != nullptr && s_MaterialHooks->updateAllHashes != nullptr)
        s_MaterialHooks->updateAllHashes();
}

std::vector<Shader*> FindAllShaders()
{
    std::vector<Object*> objects;
    Object::FindAllDerivedObjects(ClassID::Shader, &objects, true);
    std::vector<Shader*> shaders;
    shaders.reserve(objects.size());
    for (Object* object : objects)
        shaders.push_back(static_cast<Shader*>(object));
    return shaders;
}

// Whether the pass's "LIGHTMODE" tag names the light mode, case ignored.
bool HasLightMode(const Surfex::Pass& pass, Surfex::ShaderTagID lightModeTag, const char* lightMode)
{
    const Surfex::ShaderTagID value = pass.GetTag(lightModeTag);
    if (value == -1)
        return false;
    const char* text = Surfex::GetShaderTagName(value);
    return text != nullptr && StrICmp(text, lightMode) == 0;
}

Surfex::Pass* FindFirstPassWithLightMode(const Surfex::RuntimeShader& shader, const char* lightMode)
{
    const Surfex::ShaderTagID lightModeTag = Surfex::GetShaderTagID("LIGHTMODE");
    for (size_t s = 0; s < shader.GetSubShaderCount(); ++s)
    {
        const Surfex::SubShader& subShader = *shader.GetSubShader(s);
        for (size_t p = 0; p < subShader.GetPassArraySize(); ++p)
        {
            Surfex::Pass* pass = subShader.GetPass(p);
            if (pass != nullptr && HasLightMode(*pass, lightModeTag, lightMode))
                return pass;
        }
    }
    return nullptr;
}

// The building shader name is put back when the scope ends (nested parses change it).
class KeepBuildingShaderName
{
public:
    KeepBuildingShaderName() : m_Saved(Surfex::GetBuildingShaderName()) {}
    ~KeepBuildingShaderName() { Surfex::SetBuildingShaderName(m_Saved); }
    KeepBuildingShaderName(const KeepBuildingShaderName&) = delete;
    KeepBuildingShaderName& operator=(const KeepBuildingShaderName&) = delete;

private:
    std::string m_Saved;
};
} // namespace

// Shader building seam ------------------------------------------------------------------------------------

namespace Surfex
{
namespace
{
IShaderBuilder* s_ShaderBuilder = nullptr;
}

void SetShaderBuilder(IShaderBuilder* builder)
{
    s_ShaderBuilder = builder;
}

IShaderBuilder* GetShaderBuilder()
{
    return s_ShaderBuilder;
}

RuntimeShader* ParseAndBuildShader(const char* text, size_t length, ShaderReferenceIDs& dependencies,
                                   bool baked, int rendererKind, Shader* shader, ShaderErrors& errors)
{
    // A source that fails before it declares its name must not be reported under the previous shader's.
    SetBuildingShaderName(std::string());
    if (s_ShaderBuilder == nullptr)
    {
        // Nothing can be built; the text is still read, for its name and its syntax errors.
        std::unique_ptr<ParsedShader> parsed = ParseShaderText(text, length, rendererKind, errors);
        if (parsed)
            SetBuildingShaderName(parsed->name);
        return nullptr;
    }
    RuntimeShader* built =
        s_ShaderBuilder->ParseAndBuildShader(text, length, dependencies, baked, rendererKind, shader, errors);
    if (built != nullptr && built->GetSubShaderCount() == 0)
    {
        KAVRA_DELETE(built, kMemShader);
        built = nullptr;
    }
    return built;
}
} // namespace Surfex

// Shader ----------------------------------------------------------------------------------------------------

Shader::Shader(MemoryLabel label, ObjectCreateMode mode)
    : TextAsset(label, mode), m_Shader(nullptr), m_ShadowCasterPass(nullptr), m_ShadowCollectorPass(nullptr),
      m_ShaderIsBaked(false), m_NeedsParsing(false)
{
    if (s_ErrorRuntimeShader == nullptr)
        Surfex::InitializeShaderSystem();
    m_Shader = s_ErrorRuntimeShader;
    if (mode != kCreateObjectFromNonMainThread)
        PostParse();
}

Shader::~Shader()
{
    DropRuntimeShader();
    if (s_ErrorShader == this)
    {
        s_ErrorShader = nullptr;
        s_ErrorShaderLookedUp = false;
    }
    if (s_ClearShader == this)
    {
        s_ClearShader = nullptr;
        s_ClearShaderLookedUp = false;
    }
}

void Shader::DropRuntimeShader()
{
    if (m_Shader != nullptr && m_Shader != s_ErrorRuntimeShader)
        KAVRA_DELETE(m_Shader, kMemShader);
    m_Shader = nullptr;
}

void Shader::ClearShadowPasses()
{
    m_ShadowCasterPass = nullptr;
    m_ShadowCollectorPass = nullptr;
}

void Shader::FindShadowPasses()
{
    ClearShadowPasses();
    if (m_Shader == nullptr)
        return;
    m_ShadowCasterPass = FindFirstPassWithLightMode(*m_Shader, "SHADOWCASTER");
    m_ShadowCollectorPass = FindFirstPassWithLightMode(*m_Shader, "SHADOWCOLLECTOR");
}

bool Shader::ReleaseMainThreadResources()
{
    if (m_Shader == nullptr || m_Shader == s_ErrorRuntimeShader)
        return false;
    m_Shader->ReleaseGpuResources();
    return true;
}

void Shader::OnAfterLoad(int /*awakeMode*/)
{
    ParseScript();
    PostParse();
}

void Shader::OnAfterLoadThreaded()
{
    if (m_Shader != s_ErrorRuntimeShader)
        return;
    m_Shader = nullptr;
    ClearShadowPasses();
    m_NeedsParsing = true;
}

bool Shader::SetScript(const EngineString& text, bool /*actualAsset*/)
{
    m_Script = text;
    ClearShadowPasses();
    ParseScript();
    PostParse();
    return IsSupported();
}

bool Shader::SetScript(const EngineString& text)
{
    return SetScript(text, false);
}

template <class TransferFunction> void Shader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);

    std::vector<PPtr<Shader>> dependencies;
    if constexpr (!TransferFunction::IsReading())
    {
        dependencies.reserve(m_Dependencies.size());
        for (int32_t instanceID : m_Dependencies)
            dependencies.push_back(PPtr<Shader>::FromInstanceID(instanceID));
    }
    transfer.Transfer(dependencies, "m_Dependencies");
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsRemappingReferences())
    {
        m_Dependencies.clear();
        m_Dependencies.reserve(dependencies.size());
        for (const PPtr<Shader>& dependency : dependencies)
            m_Dependencies.push_back(dependency.GetInstanceID());
    }

    if constexpr (!TransferFunction::IsRemappingReferences())
    {
        // Stored shaders are always baked: their dependency list is complete.
        bool baked = TransferFunction::IsWriting() ? true : m_ShaderIsBaked;
        transfer.Transfer(baked, "m_ShaderIsBaked");
        if constexpr (TransferFunction::IsReading())
            m_ShaderIsBaked = baked;
        transfer.Align();
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Shader)

void Shader::ParseScript()
{
    Parse(m_Script.data(), m_Script.size());
}

void Shader::Parse(const char* source, size_t length)
{
    ParseChain& chain = t_ParseChain;
    ++chain.depth;
    const bool built = BuildFrom(source, length);
    --chain.depth;
    if (built || chain.depth > 0)
        return;

    // The outermost parse: this shader waits for the one its chain asked for. The list holds the shaders
    // waiting, each for the one above it; the top is parsed (nesting again up to the limit) until it builds.
    std::vector<Shader*> waiting{this};
    m_WaitingForChain = true;
    while (!waiting.empty())
    {
        Shader* wanted = std::exchange(chain.wanted, nullptr);
        if (wanted != nullptr && wanted->m_NeedsParsing && !wanted->m_WaitingForChain)
        {
            wanted->m_WaitingForChain = true;
            waiting.push_back(wanted);
        }
        Shader* top = waiting.back();
        KeepBuildingShaderName keep;
        ++chain.depth;
        const bool done = top == this ? BuildFrom(source, length) : top->BuildFrom(top->m_Script.data(),
                                                                                  top->m_Script.size());
        --chain.depth;
        if (!done)
            continue;
        top->m_WaitingForChain = false;
        waiting.pop_back();
        // The callers post-parse the outermost shader themselves.
        if (top != this)
            top->PostParse();
    }
}

bool Shader::BuildFrom(const char* source, size_t length)
{
    m_NeedsParsing = false;
    DropRuntimeShader();

    ShaderErrors errors;
    const int rendererKind = IsGfxDevicePresent() ? GetGfxDevice().GetRenderer() : kGfxRendererNull;
    m_BeingBuilt = true;
    Surfex::RuntimeShader* built = Surfex::ParseAndBuildShader(
        source != nullptr ? source : "", length, m_Dependencies, m_ShaderIsBaked, rendererKind, this, errors);
    m_BeingBuilt = false;
    if (t_ParseChain.wanted != nullptr)
    {
        // A shader this build needed is still to be parsed: the build is made again once it is.
        if (built != nullptr && built != s_ErrorRuntimeShader.load())
            KAVRA_DELETE(built, kMemShader);
        m_NeedsParsing = true;
        return false;
    }
    ClearShadowPasses();
    m_ShaderName = Surfex::GetBuildingShaderName().c_str();

    Surfex::RuntimeShader* const errorShader = s_ErrorRuntimeShader.load();
    if (built != nullptr && errorShader != nullptr && !Surfex::DeviceRunsFixedFunctionPasses())
    {
        Surfex::SubShader& active = built->GetActiveSubShader();
        const Surfex::SubShader& fallback = errorShader->GetActiveSubShader();
        if (active.PassesWereRemoved() && fallback.GetPassArraySize() > 0)
        {
            PrintfConsole("WARNING: Shader ");
            PrintfConsole("Unsupported: '%s' - Inserting default pass.\n", m_ShaderName.c_str());
            active.PrependPass(fallback.GetPass(0));
        }
    }

    if (built == nullptr)
    {
        PrintfConsole("WARNING: Shader ");
        PrintfConsole("Unsupported: '%s' - Setting to default shader.\n", m_ShaderName.c_str());
        m_Shader = errorShader;
        return true;
    }
    m_Shader = built;
    return true;
}

void Shader::PostParse()
{
    if (m_Shader != nullptr && m_Shader->GetSubShaderCount() > 0)
        m_Shader->SelectSubShaders();
    FindShadowPasses();
}

void Shader::ParseIfWaiting()
{
    if (!m_NeedsParsing)
        return;
    KeepBuildingShaderName keep;
    ParseScript();
    PostParse();
}

bool Shader::IsSupported() const
{
    return m_Shader != s_ErrorRuntimeShader;
}

Surfex::PropertySheet* Shader::MakePropertySheet() const
{
    return m_Shader != nullptr ? m_Shader->MakePropertySheet() : nullptr;
}

void Shader::CreateStateObjects(uint32_t stateKey, const Surfex::PropertySheet* props)
{
    if (m_Shader != nullptr)
        m_Shader->CreateStateObjects(stateKey, props);
}

const VertexChannelBindings* Shader::ApplyPass(int subShaderIndex, int passIndex, uint32_t stateKey,
                                               const Surfex::PropertySheet* props)
{
    if (m_Shader == nullptr || subShaderIndex < 0 || passIndex < 0)
        return nullptr;
    const Surfex::SubShader* subShader = m_Shader->GetSubShader(size_t(subShaderIndex));
    Surfex::Pass* pass = subShader != nullptr ? subShader->GetPass(size_t(passIndex)) : nullptr;
    return pass != nullptr ? pass->ApplyPass(stateKey, props, m_Shader) : nullptr;
}

Surfex::Pass* Shader::GetShadowCasterPass(int subShaderIndex) const
{
    const Surfex::SubShader* subShader =
        m_Shader != nullptr && subShaderIndex >= 0 ? m_Shader->GetSubShader(size_t(subShaderIndex)) : nullptr;
    if (subShader == nullptr || !subShader->CastsShadows())
        return nullptr;
    const int32_t index = subShader->GetShadowCasterPass();
    return index >= 0 ? subShader->GetPass(size_t(index)) : m_ShadowCasterPass;
}

Surfex::Pass* Shader::GetShadowCollectorPass(int subShaderIndex) const
{
    const Surfex::SubShader* subShader =
        m_Shader != nullptr && subShaderIndex >= 0 ? m_Shader->GetSubShader(size_t(subShaderIndex)) : nullptr;
    if (subShader == nullptr)
        return m_ShadowCollectorPass;
    const int32_t index = subShader->GetShadowCollectorPass();
    return index >= 0 ? subShader->GetPass(size_t(index)) : m_ShadowCollectorPass;
}

int Shader::GetActiveSubShaderIndex() const
{
    return m_Shader != nullptr ? m_Shader->GetActiveSubShaderIndex() : 0;
}

int Shader::GetActiveSubShaderPassCount() const
{
    if (m_Shader == nullptr || m_Shader->GetSubShaderCount() == 0)
        return 0;
    return m_Shader->GetActiveSubShader().GetPassCount();
}

int Shader::GetRenderQueue() const
{
    return m_Shader != nullptr ? m_Shader->GetQueue() : Surfex::kQueueGeometry;
}

int Shader::FindSubShaderWithTag(Surfex::ShaderTagID name, Surfex::ShaderTagID value) const
{
    if (m_Shader == nullptr)
        return -1;
    for (size_t index = 0; index < m_Shader->GetSubShaderCount(); ++index)
        if (m_Shader->GetSubShader(index)->GetTag(name) == value)
            return int(index);
    return -1;
}

Shader* Shader::FindDependencyShader(const std::string& dependencyName)
{
    if (m_Shader == nullptr)
        return nullptr;
    const std::pair<std::string, std::string>* dependency = m_Shader->FindDependency(dependencyName);
    if (dependency == nullptr)
        return nullptr;
    return FindShaderReference(dependency->second, &m_Dependencies, m_ShaderIsBaked);
}

// Built-in shaders, release and reload ----------------------------------------------------------------------

namespace
{
Shader* LookUpBuiltinShader(const char* name)
{
    ILoadingServices* loading = GetLoadingServices();
    return loading != nullptr ? ObjectDynamicCast<Shader>(loading->GetBuiltinResource(ClassID::Shader, name))
                              : nullptr;
}
} // namespace

Shader* Shader::GetErrorShader()
{
    if (s_ErrorShaderLookedUp)
        return s_ErrorShader;
    s_ErrorShaderLookedUp = true;
    s_ErrorShader = LookUpBuiltinShader(kErrorShaderName);
    if (s_ErrorShader != nullptr && s_ErrorRuntimeShader == nullptr)
        s_ErrorRuntimeShader = s_ErrorShader->m_Shader;
    return s_ErrorShader;
}

Shader* Shader::GetClearShader()
{
    if (s_ClearShaderLookedUp)
        return s_ClearShader;
    s_ClearShaderLookedUp = true;
    s_ClearShader = LookUpBuiltinShader(kClearShaderName);
    return s_ClearShader;
}

Surfex::RuntimeShader* Shader::GetErrorRuntimeShader()
{
    return s_ErrorRuntimeShader;
}

void Shader::QueueRelease(Shader* shader)
{
    if (shader != nullptr)
        PendingReleases().push_back(shader->GetInstanceID());
}

size_t Shader::GetPendingReleaseCount()
{
    return PendingReleases().size();
}

void Shader::ReleasePendingShaders()
{
    DynamicArray<int32_t>& pending = PendingReleases();
    for (size_t index = 0; index < pending.size(); ++index)
    {
        Shader* shader = ObjectDynamicCast<Shader>(Object::LookupInstanceID(pending[index]));
        if (shader == nullptr || shader->m_Shader == s_ErrorRuntimeShader)
            continue;
        shader->DropRuntimeShader();
        shader->m_Shader = s_ErrorRuntimeShader;
        shader->ClearShadowPasses();
    }
    pending.clear();
    ClearAllMaterialCachedPasses();
}

void Shader::ReloadAll()
{
    const std::vector<Shader*> shaders = FindAllShaders();
    for (Shader* shader : shaders)
    {
        if (shader->m_Shader == s_ErrorRuntimeShader)
            continue;
        shader->DropRuntimeShader();
        shader->ClearShadowPasses();
        shader->m_NeedsParsing = true;
    }
    ClearAllMaterialCachedPasses();

    for (Shader* shader : shaders)
    {
        if (shader == s_ErrorShader)
            continue;
        // A shader parsed already as another one's dependency is not parsed twice.
        if (!shader->m_NeedsParsing && shader->m_Shader != s_ErrorRuntimeShader)
            continue;
        KeepBuildingShaderName keep;
        shader->ParseScript();
        shader->PostParse();
    }
    UpdateAllMaterialHashes();
}

void Shader::SetGlobalMaximumLOD(int32_t lod)
{
    if (lod == Surfex::GetGlobalMaximumLOD())
        return;
    Surfex::SetGlobalMaximumLOD(lod);
    for (Shader* shader : FindAllShaders())
        if (shader->m_Shader != nullptr && shader->m_Shader->GetSubShaderCount() > 0)
            shader->m_Shader->SelectSubShaders();
}

int32_t Shader::GetGlobalMaximumLOD()
{
    return Surfex::GetGlobalMaximumLOD();
}

void Shader::Cleanup()
{
    if (s_ErrorRuntimeShader != nullptr)
    {
        // Shaders still alive on the error runtime shader must not keep (or later free) it.
        for (Shader* shader : FindAllShaders())
        {
            if (shader->m_Shader != s_ErrorRuntimeShader)
                continue;
            shader->m_Shader = nullptr;
            shader->ClearShadowPasses();
        }
        Surfex::RuntimeShader* errorShader = s_ErrorRuntimeShader.exchange(nullptr);
        KAVRA_DELETE(errorShader, kMemShader);
    }
    s_ErrorShader = nullptr;
    s_ErrorShaderLookedUp = false;
    s_ClearShader = nullptr;
    s_ClearShaderLookedUp = false;
    PendingReleases().clear();
    Surfex::CleanupShaderSystem();
}

void SetShaderMaterialHooks(const ShaderMaterialHooks* hooks)
{
    s_MaterialHooks = hooks;
}

const ShaderMaterialHooks* GetShaderMaterialHooks()
{
    return s_MaterialHooks;
}

// Name look-up while building -------------------------------------------------------------------------------

namespace
{
// Parses a shader that a build needs, or, past the nesting limit, asks the outermost parse for it. False when
// the builds in progress are to be thrown away (the shader was asked for, now or before).
bool RequestOrParse(Shader& shader)
{
    ParseChain& chain = t_ParseChain;
    if (chain.wanted != nullptr)
        return false;
    if (!shader.IsWaitingForParse() || shader.IsWaitingForChain())
        return true;
    if (chain.depth >= kMaxNestedParses)
    {
        chain.wanted = &shader;
        return false;
    }
    shader.ParseIfWaiting();
    return chain.wanted == nullptr;
}
} // namespace

Shader* FindShaderReference(const std::string& name, Surfex::ShaderReferenceIDs* dependencies, bool baked)
{
    Shader* found = nullptr;
    {
        KeepBuildingShaderName keep;
        if (baked)
        {
            const char* currentName = FindSupersededShaderName(name.c_str());
            const size_t count = dependencies != nullptr ? dependencies->size() : 0;
            for (size_t index = 0; index < count && found == nullptr; ++index)
            {
                Shader* shader = ObjectDynamicCast<Shader>(DereferenceInstanceID((*dependencies)[index]));
                if (shader == nullptr)
                    continue;
                if (!RequestOrParse(*shader))
                    break;
                const EngineString& shaderName = shader->GetScriptClassName();
                if (name == shaderName.c_str() || (currentName != nullptr && shaderName == currentName))
                    found = shader;
            }
        }
        else if (const ScriptMapper* mapper = GetScriptMapperPtr())
        {
            found =
                ObjectDynamicCast<Shader>(DereferenceInstanceID(mapper->FindShaderInstanceID(name.c_str())));
        }
    }
    if (found == nullptr)
        return nullptr;
    RequestOrParse(*found);
    if (!baked && dependencies != nullptr &&
        std::find(dependencies->begin(), dependencies->end(), found->GetInstanceID()) == dependencies->end())
        dependencies->push_back(found->GetInstanceID());
    return found;
}

const Surfex::RuntimeShader* FindRuntimeShaderReference(const std::string& name,
                                                        Surfex::ShaderReferenceIDs* dependencies, bool baked)
{
    const Shader* shader = FindShaderReference(name, dependencies, baked);
    // A build that will be made again finds nothing, quietly.
    static const Surfex::RuntimeShader deferred;
    if (t_ParseChain.wanted != nullptr)
        return &deferred;
    if (shader == nullptr)
        return nullptr;
    // A shader that falls back to or borrows from one still being built or waiting for its chain (a cycle)
    // finds nothing in it.
    return shader->IsBeingBuilt() || shader->IsWaitingForChain() ? &Surfex::RuntimeShader::UnderConstruction()
                                                                  : shader->GetRuntimeShader();
}
