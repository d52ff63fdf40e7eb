/*
 * Finishes a shader once its sub-shaders are added and picks which of them to use. ResolveFallback
 * appends clones from another shader, ResolveDependencies then drops unsupported sub-shaders and
 * gathers the properties the pass states read, and SelectSubShaders chooses by LOD and render path
 * and derives the queue and projector flag. That order matters, because the later steps work on
 * the list as they find it. The shader owns its sub-shaders and one reference to its property
 * sheet.
 */
#include "Runtime/Shaders/RuntimeShader.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Shaders/PassState.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/SubShader.h"

namespace Surfex
{
namespace
{
struct NamedQueue
{
    const char* name;
    int32_t value;
};
// Spelled in upper case because ParseRenderQueue raises its text before comparing. No name is the
// start of another, so at most one entry can match a text.
const NamedQueue kNamedQueues[] = {{"BACKGROUND", kQueueBackground},
                                   {"GEOMETRY", kQueueGeometry},
                                   {"ALPHATEST", kQueueAlphaTest},
                                   {"TRANSPARENT", kQueueTransparent},
                                   {"OVERLAY", kQueueOverlay}};

// While no function is set, lookups give null, so fallbacks and dependencies are reported as not
// found.
FindShaderReferenceFunction s_FindShaderReference = nullptr;

const RuntimeShader* FindShaderReference(const std::string& name, ShaderReferenceIDs* references, bool baked)
{
    return s_FindShaderReference != nullptr ? s_FindShaderReference(name, references, baked) : nullptr;
}

// The support messages of passes and sub-shaders name the shader being built.
class ScopedBuildingShaderName
{
public:
    explicit ScopedBuildingShaderName(const std::string& name) : m_Previous(GetBuildingShaderName())
    {
        SetBuildingShaderName(name);
    }
    ~ScopedBuildingShaderName() { SetBuildingShaderName(m_Previous); }

private:
    // Held as a copy, so the earlier name can be put back even after the current one is
    // overwritten; this lets the building of one shader nest inside another.
    std::string m_Previous;
};
} // namespace

void SetFindShaderReferenceFunction(FindShaderReferenceFunction function)
{
    s_FindShaderReference = function;
}

FindShaderReferenceFunction GetFindShaderReferenceFunction()
{
    return s_FindShaderReference;
}

// Accepts a queue name in any letter case, alone or followed by a signed offset: "Geometry+10"
// gives kQueueGeometry + 10 and "Transparent-1" gives kQueueTransparent - 1. On failure the result
// is false and outQueue is left untouched.
bool ParseRenderQueue(const char* text, int32_t& outQueue)
{
    if (text == nullptr)
        return false;
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    for (const NamedQueue& named : kNamedQueues)
    {
        const size_t length = std::strlen(named.name);
        if (upper.compare(0, length, named.name) != 0)
            continue;
        if (upper.size() == length)
        {
            outQueue = named.value;
            return true;
        }
        const char* rest = upper.c_str() + length;
        char* end = nullptr;
        // strtol sets errno on overflow but does not reset it on success, so a stale ERANGE would
        // reject a good offset.
        errno = 0;
        const long offset = std::strtol(rest, &end, 10);
        // Nothing was read as a number, as with "GEOMETRYX".
        if (end == rest)
            continue;
        // An offset beyond what a 32-bit queue holds is not a queue (checked before the sum can overflow).
        if (errno == ERANGE || offset < INT32_MIN || offset > INT32_MAX)
            continue;
        // Summed in 64 bits, since an offset that fits in 32 bits can still leave that range once
        // the base is added.
        const int64_t queue = int64_t(named.value) + int64_t(offset);
        if (queue < INT32_MIN || queue > INT32_MAX)
            continue;
        outQueue = int32_t(queue);
        return true;
    }
    return false;
}

RuntimeShader::RuntimeShader() : m_SubShaders(kMemShader), m_StateProperties(kMemDynamicArray)
{
    std::fill(std::begin(m_RenderPathSubShaders), std::end(m_RenderPathSubShaders), -1);
}

RuntimeShader::~RuntimeShader()
{
    // The sheet is counted and may have other holders, so it is released and not deleted; the
    // sub-shaders belong to this shader alone.
    if (m_PropertySheet != nullptr)
        m_PropertySheet->Release();
    for (SubShader* subShader : m_SubShaders)
        KAVRA_DELETE(subShader, kMemShader);
}

// Takes over the caller's reference without adding one. Setting the sheet already held leaves its
// count unchanged, and null just lets go of the current one.
void RuntimeShader::SetPropertySheet(PropertySheet* sheet)
{
    if (m_PropertySheet != nullptr && m_PropertySheet != sheet)
        m_PropertySheet->Release();
    m_PropertySheet = sheet;
}

void RuntimeShader::AddSubShader(SubShader* subShader)
{
    if (subShader != nullptr)
        m_SubShaders.push_back(subShader);
}

// A single empty shader recognised by its address: ResolveFallback treats a lookup that returns it
// like one that found nothing.
const RuntimeShader& RuntimeShader::UnderConstruction()
{
    static const RuntimeShader s_UnderConstruction;
    return s_UnderConstruction;
}

void RuntimeShader::ResolveFallback(const std::string& fallbackName, ShaderReferenceIDs* references, bool baked)
{
    if (fallbackName.empty())
        return;
    const RuntimeShader* fallback = FindShaderReference(fallbackName, references, baked);
    if (fallback == nullptr || fallback == &UnderConstruction())
    {
        PrintfConsole("Shader '%s': fallback shader '%s' not found\n", m_Name.c_str(), fallbackName.c_str());
        return;
    }
    // A shader that falls back to itself would copy its own list while growing it.
    if (fallback == this)
        return;
    // Clones are needed because both shaders delete their own sub-shaders. They go after this
    // shader's own, so SelectSubShaders, which takes the first match, prefers the shader's own
    // where both would serve.
    for (SubShader* subShader : fallback->m_SubShaders)
        m_SubShaders.push_back(SubShader::CloneFrom(*subShader));
}

void RuntimeShader::ResolveDependencies(ShaderReferenceIDs* references, bool baked)
{
    ScopedBuildingShaderName building(m_Name);
    // A missing dependency is only logged; the shader is still completed without it.
    for (const auto& dependency : m_Dependencies)
    {
        if (FindShaderReference(dependency.second, references, baked) == nullptr)
            PrintfConsole("Shader '%s': dependency '%s' shader '%s' not found\n", m_Name.c_str(),
                          dependency.first.c_str(), dependency.second.c_str());
    }

    // Walks backwards so that an erase shifts only entries already visited. The sub-shader is
    // deleted before the erase, which drops the last pointer to it.
    for (size_t i = m_SubShaders.size(); i-- > 0;)
    {
        if (!m_SubShaders[i]->RemoveUnsupportedPasses(m_PropertySheet))
        {
            KAVRA_DELETE(m_SubShaders[i], kMemShader);
            m_SubShaders.erase(m_SubShaders.begin() + i);
        }
    }

    // Runs after the removal above, so discarded sub-shaders add no state properties.
    for (SubShader* subShader : m_SubShaders)
    {
        subShader->UpdateChannels(m_PropertySheet);
        for (size_t p = 0; p < subShader->GetPassArraySize(); ++p)
            if (PassState* state = subShader->GetPass(p)->GetState())
                state->CollectStateProperties(m_PropertySheet, m_StateProperties);
    }
    // Each property once; built-in values are not material properties.
    DynamicArray<ShaderPropertyNameID> unique(kMemDynamicArray);
    // Keeps the order of first appearance: names A, B, A come out as A, B.
    for (ShaderPropertyNameID name : m_StateProperties)
    {
        if ((uint32_t(name) & kShaderPropertyTagMask) != 0)
            continue;
        if (std::find(unique.begin(), unique.end(), name) == unique.end())
            unique.push_back(name);
    }
    m_StateProperties.assign(unique.begin(), unique.end());
}

void RuntimeShader::SelectSubShaders()
{
    for (SubShader* subShader : m_SubShaders)
        subShader->UpdateLightModeFlags();

    // A maximum LOD of -1 on the shader means that the global limit applies.
    const int32_t limit = m_MaximumLOD == -1 ? GetGlobalMaximumLOD() : m_MaximumLOD;
    int32_t active = -1;
    for (int slot = 0; slot < kRenderPathSlotCount; ++slot)
    {
        m_RenderPathSubShaders[slot] = -1;
        for (size_t i = 0; i < m_SubShaders.size(); ++i)
        {
            const SubShader& subShader = *m_SubShaders[i];
            if (subShader.GetLOD() > limit)
                continue;
            // Becomes the first sub-shader within the limit, whatever its render paths. With LODs
            // 600, 300, 200 and a limit of 400 it is index 1.
            if (active == -1)
                active = int32_t(i);
            if ((subShader.GetRenderPathFlags() & (1u << slot)) != 0)
            {
                m_RenderPathSubShaders[slot] = int32_t(i);
                break;
            }
        }
    }
    // A richer render path does not use a later sub-shader when an earlier one already serves a simpler
    // path. Only slots that hold a sub-shader count.
    for (int slot = kRenderPathSlotForward; slot < kRenderPathSlotCount; ++slot)
    {
        if (m_RenderPathSubShaders[slot] == -1)
            continue;
        for (int earlier = 0; earlier < slot; ++earlier)
        {
            const int32_t index = m_RenderPathSubShaders[earlier];
            // If an earlier slot holds sub-shader 0 and this one holds 2, this slot is cleared; if
            // both hold the same index, it stays. Slots cleared in this way no longer count
            // against later ones.
            if (index != -1 && index < m_RenderPathSubShaders[slot])
            {
                m_RenderPathSubShaders[slot] = -1;
                break;
            }
        }
    }
    // When every sub-shader exceeds the limit, the first is used anyway. The index must be set
    // before GetActiveSubShader is called below.
    m_ActiveSubShader = active == -1 ? 0 : active;

    // Reset first, so that a repeated selection keeps nothing from the sub-shader that was active
    // before.
    m_Queue = kQueueGeometry;
    m_IgnoreProjector = false;
    if (m_SubShaders.empty())
        return;
    const SubShader& activeSubShader = GetActiveSubShader();
    // The sub-shader read (and reported) its queue tag already.
    if (activeSubShader.GetQueue() != -1)
        m_Queue = activeSubShader.GetQueue();
    m_IgnoreProjector = activeSubShader.GetTag(GetShaderTagID("IGNOREPROJECTOR")) == GetShaderTagID("true");
}

// Gives -1 when the tag is absent. Without activeOnly the sub-shaders are searched in list order,
// including those above the LOD limit, and the first one with the tag answers.
ShaderTagID RuntimeShader::GetTag(ShaderTagID name, bool activeOnly) const
{
    if (m_SubShaders.empty())
        return -1;
    if (activeOnly)
        return GetActiveSubShader().GetTag(name);
    for (SubShader* subShader : m_SubShaders)
    {
        const ShaderTagID value = subShader->GetTag(name);
        if (value != -1)
            return value;
    }
    return -1;
}

int32_t RuntimeShader::GetSubShaderQueue(int index) const
{
    // The sign is tested before the cast, which would turn -1 into a huge index. A sub-shader
    // without a queue of its own gets the one chosen by SelectSubShaders.
    const SubShader* subShader = index >= 0 ? GetSubShader(size_t(index)) : nullptr;
    return subShader != nullptr && subShader->GetQueue() != -1 ? subShader->GetQueue() : m_Queue;
}

// Points into the dependency list, so it holds only while that list is unchanged. Names must match
// exactly, and the first of any duplicates wins.
const std::pair<std::string, std::string>* RuntimeShader::FindDependency(const std::string& name) const
{
    for (const auto& dependency : m_Dependencies)
        if (dependency.first == name)
            return &dependency;
    return nullptr;
}

// The copy starts with a count of 1, which the caller must release; null when the shader has no
// sheet.
PropertySheet* RuntimeShader::MakePropertySheet() const
{
    return m_PropertySheet != nullptr ? KAVRA_NEW(PropertySheet, kMemShader)(*m_PropertySheet) : nullptr;
}

// Visits all sub-shaders and not just the active one, so a later change of selection still lands
// on passes already visited for this key. The returned states are not used here.
void RuntimeShader::CreateStateObjects(uint32_t stateKey, const PropertySheet* props)
{
    for (SubShader* subShader : m_SubShaders)
        for (size_t p = 0; p < subShader->GetPassArraySize(); ++p)
            if (PassState* state = subShader->GetPass(p)->GetState())
                state->GetDeviceStates(int32_t(stateKey), props);
}

// The sub-shader objects, the selection and the property sheet remain; only what the sub-shaders
// hold on the device is let go.
void RuntimeShader::ReleaseGpuResources()
{
    for (SubShader* subShader : m_SubShaders)
        subShader->ReleaseDeviceResources();
}
} // namespace Surfex
