/*
 * Keeps a sub-shader's reference-counted passes and derives from them what rendering needs: the
 * passes that can run, the render paths, the shadow pass indices, the queue and the channel mask.
 * Unsupported passes have to be removed before the light modes are classified, because the shadow
 * indices are positions in the list and an erased pass shifts those behind it. The pass count is
 * kept apart from the list's size, since some listed passes are not meant to be drawn. Tag
 * comparisons go through a cache of registry IDs that is refreshed after a registry cleanup.
 */
#include "Runtime/Shaders/SubShader.h"

#include <mutex>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Shaders/PassState.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderProgram.h"

namespace Surfex
{
namespace
{
// The tag IDs the sub-shader reads, taken from the registry once (again after the registry was cleared).
struct SubShaderTagIDs
{
    ShaderTagID lightMode, shadowCaster, shadowCollector, vertexLMRGBM, shadowSupport, forceNoShadowCasting,
        trueValue, queue;
};

SubShaderTagIDs GetTagIDs()
{
    static std::mutex lock;
    static SubShaderTagIDs ids;
    static uint32_t generation = 0;
    static bool taken = false;
    const uint32_t current = GetShaderTagGeneration();
    std::lock_guard<std::mutex> guard(lock);
    // After a cleanup the registry hands out IDs from 0 again, so an ID kept from before could now
    // mean another tag. The generation check makes the cache fetch all of them anew.
    if (!taken || generation != current)
    {
        ids = {GetShaderTagID("LIGHTMODE"),
               GetShaderTagID("SHADOWCASTER"),
               GetShaderTagID("SHADOWCOLLECTOR"),
               GetShaderTagID("VertexLMRGBM"),
               GetShaderTagID("SHADOWSUPPORT"),
               GetShaderTagID("ForceNoShadowCasting"),
               GetShaderTagID("true"),
               GetShaderTagID("QUEUE")};
        generation = current;
        taken = true;
    }
    return ids;
}

bool HasLightModeTag(const Pass& pass, ShaderTagID lightModeValue)
{
    const ShaderTagID value = pass.GetTag(GetTagIDs().lightMode);
    // Without the -1 test, a pass that lacks the tag would match a wanted value of -1.
    return value != -1 && value == lightModeValue;
}

bool IsShadowPass(const Pass& pass)
{
    const SubShaderTagIDs ids = GetTagIDs();
    return HasLightModeTag(pass, ids.shadowCaster) || HasLightModeTag(pass, ids.shadowCollector);
}

bool PassHasShadowVariants(const Pass& pass)
{
    if (pass.GetState() == nullptr)
        return false;
    for (int slot = 0; slot < kShaderTypeCount; ++slot)
    {
        Program* program = pass.GetState()->GetProgram(slot);
        if (program != nullptr)
        {
            program->GetChannelMask();
            if (program->UsesShadowKeywords())
                return true;
        }
    }
    return false;
}
} // namespace

SubShader::SubShader() : m_Passes(kMemDynamicArray), m_UsedPropertyIDs(kMemDynamicArray) {}

SubShader::~SubShader()
{
    // There is one reference per list entry, so a pass that is listed twice is released twice.
    for (Pass* pass : m_Passes)
        pass->Release();
}

SubShader* SubShader::CloneFrom(const SubShader& source)
{
    SubShader* copy = KAVRA_NEW(SubShader, kMemShader)();
    copy->m_Passes.reserve(source.m_Passes.size());
    for (Pass* pass : source.m_Passes)
    {
        // Both sub-shaders release their entries when destroyed, so the copy needs a reference of
        // its own.
        pass->Retain();
        copy->m_Passes.push_back(pass);
    }
    copy->m_PassCount = int32_t(source.m_Passes.size());
    copy->m_Tags = source.m_Tags;
    copy->m_ChannelMask = source.m_ChannelMask;
    copy->m_LOD = source.m_LOD;
    copy->m_CastsShadows = source.m_CastsShadows;
    copy->m_ShadowCasterPass = source.m_ShadowCasterPass;
    copy->m_ShadowCollectorPass = source.m_ShadowCollectorPass;
    return copy;
}

void SubShader::AppendPass(Pass* pass)
{
    if (pass == nullptr)
        return;
    // There is no Retain here, unlike in PrependPass: the caller's reference moves into the list,
    // and a second one would never be released.
    m_Passes.push_back(pass);
    ++m_PassCount;
}

void SubShader::PrependPass(Pass* pass)
{
    if (pass == nullptr)
        return;
    pass->Retain();
    // The passes already listed move up by one, so shadow indices found earlier no longer fit
    // until UpdateLightModeFlags finds them again.
    m_Passes.insert(m_Passes.begin(), pass);
    ++m_PassCount;
}

void SubShader::AppendPassesNamed(const SubShader& source, const std::string& name)
{
    for (Pass* pass : source.m_Passes)
    {
        if (pass->GetName() == name)
        {
            pass->Retain();
            m_Passes.push_back(pass);
        }
    }
}

ShaderTagID SubShader::GetTag(ShaderTagID name) const
{
    ShaderTagMap::const_iterator found = m_Tags.find(name);
    return found != m_Tags.end() ? found->second : -1;
}

// Walks the list once and treats an unsupported pass by its kind and by the device. Where the
// device runs no fixed-function passes, one dropped ordinary pass makes the sub-shader fail unless
// only shadow passes remain. For example, an unsupported colour pass beside a working caster
// leaves the caster and gives true, while beside a second working colour pass it gives false.
bool SubShader::RemoveUnsupportedPasses(const PropertySheet* props)
{
    if (m_Passes.empty())
        return true;
    const char* shaderName = GetBuildingShaderName().c_str();
    bool removedAny = false;
    size_t index = 0;
    while (index < m_Passes.size())
    {
        Pass* pass = m_Passes[index];
        if (pass->IsSupported(props))
        {
            ++index;
            continue;
        }
        if (IsShadowPass(*pass))
        {
            // Shadow passes stay in the list (the shadow pass indices refer to them) but are not drawn.
            --m_PassCount;
            ++index;
            continue;
        }
        if (!DeviceRunsFixedFunctionPasses())
        {
            PrintfConsole("WARNING: Shader ");
            PrintfConsole("Unsupported: '%s' - Pass '%s' removed.\n", shaderName, pass->GetName().c_str());
            removedAny = true;
        }
        else if (!HasLightModeTag(*pass, GetTagIDs().vertexLMRGBM))
        {
            // On a device that runs fixed-function passes, one unsupported pass of another light
            // mode rejects the sub-shader at once; a VertexLMRGBM pass is dropped without a
            // message.
            return false;
        }
        // The list's reference is given up before the entry goes. The index stays as it is,
        // because the next pass slides into this position.
        pass->Release();
        m_Passes.erase(m_Passes.begin() + index);
        --m_PassCount;
    }
    if (!removedAny)
        return true;
    m_PassesRemoved = true;
    if (m_Passes.empty())
    {
        PrintfConsole("WARNING: Shader ");
        PrintfConsole("Unsupported: '%s' - All passes removed\n", shaderName);
        return false;
    }
    bool onlyShadowPasses = true;
    for (Pass* pass : m_Passes)
        if (!IsShadowPass(*pass))
            onlyShadowPasses = false;
    if (onlyShadowPasses)
    {
        // This counts as success, but the flag tells the caller that no ordinary pass is left to
        // draw.
        m_OnlyShadowPassesLeft = true;
        return true;
    }
    PrintfConsole("WARNING: Shader ");
    PrintfConsole("Unsupported: '%s' - Has unsupported passes\n", shaderName);
    return false;
}

void SubShader::UpdateLightModeFlags()
{
    m_RenderPathFlags = 0;
    m_ForwardAddShadowSupport = false;
    bool sawAlways = false;
    const SubShaderTagIDs ids = GetTagIDs();
    const ShaderTagID shadowSupportTag = ids.shadowSupport;
    for (Pass* pass : m_Passes)
    {
        switch (pass->ParseLightModeTags())
        {
        case kLightModeVertex:
            m_RenderPathFlags |= kRenderPathVertexLit;
            break;
        case kLightModePrePassBase:
        case kLightModePrePassFinal:
            m_RenderPathFlags |= kRenderPathPrePass;
            break;
        case kLightModeVertexLM:
        case kLightModeVertexLMRGBM:
            m_RenderPathFlags |= kRenderPathVertexLitLightmapped;
            break;
        case kLightModeAlways:
            sawAlways = true;
            break;
        case kLightModeForwardAdd:
            m_HasForwardAddPass = true;
            // The presence of the tag is enough, whatever its value; otherwise the programs of the
            // pass are asked for shadow keywords.
            if (PassHasShadowVariants(*pass) || pass->GetTag(shadowSupportTag) != -1)
                m_ForwardAddShadowSupport = true;
            break;
        case kLightModeForwardBase:
            m_RenderPathFlags |= kRenderPathForward;
            break;
        default:
            break;
        }
    }
    // An Always pass counts only when no other pass set a path bit: alone it gives 1 | 4 = 5, but
    // next to a ForwardBase pass the flags stay 4.
    if (m_RenderPathFlags == 0 && sawAlways)
        m_RenderPathFlags = kRenderPathVertexLit | kRenderPathForward;

    m_ShadowCasterPass = FindPassByLightMode(kLightModeShadowCaster);
    m_ShadowCollectorPass = FindPassByLightMode(kLightModeShadowCollector);
    // A missing tag gives -1, which cannot equal the registered ID of "true". Since IDs ignore
    // letter case, "True" matches as well.
    if (GetTag(ids.forceNoShadowCasting) == ids.trueValue)
        m_CastsShadows = false;

    // The queue stays -1 both without a tag and when its text does not parse; only the second case
    // is logged.
    m_Queue = -1;
    const ShaderTagID queueValue = GetTag(ids.queue);
    if (queueValue != -1)
    {
        const char* text = GetShaderTagName(queueValue);
        int32_t queue = 0;
        if (ParseRenderQueue(text, queue))
            m_Queue = queue;
        else
            LogEngineMessage((std::string("Undefined Queue: '") + text + "'").c_str(), 0, "", 263, kLogError,
                             0);
    }
}

void SubShader::UpdateChannels(const PropertySheet* props)
{
    uint32_t mask = 0;
    for (Pass* pass : m_Passes)
        mask |= pass->GetChannelBindings(props);
    m_ChannelMask = mask;
}

void SubShader::ReleaseDeviceResources()
{
    // The passes stay listed and referenced. As clones share them, this also reaches the device
    // objects used by other sub-shaders.
    for (Pass* pass : m_Passes)
        pass->ReleaseGpuResources();
}

int SubShader::FindPassByLightMode(int lightMode) const
{
    const char* name = GetLightModeName(lightMode);
    if (name == nullptr)
        return -1;
    // The name is registered if it is new, so the wanted ID is at least 0 and a pass without the
    // tag, giving -1, cannot match.
    const ShaderTagID wanted = GetShaderTagID(name);
    const ShaderTagID lightModeTag = GetTagIDs().lightMode;
    // Both limits are needed, because AddToPassCount changes the count without touching the list.
    for (int32_t i = 0; i < m_PassCount && size_t(i) < m_Passes.size(); ++i)
        if (m_Passes[size_t(i)]->GetTag(lightModeTag) == wanted)
            return i;
    return -1;
}
} // namespace Surfex
