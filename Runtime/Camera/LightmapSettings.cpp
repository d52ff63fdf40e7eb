/*
 * Holds a scene's lightmap list, usage mode and light probe reference, and opens them to the
 * lighting code and the level loader through two tables of function pointers. InitializeClass
 * installs both tables; the lighting queries then look up the current settings object at each
 * call, while the loader hooks work on the objects they are given. SetLightmaps, AppendLightmaps
 * and OnAfterLoad finish by rebuilding the texture-ID table that GetLightmapTextureIDs hands out,
 * so new code that changes m_Lightmaps has to do the same.
 */
#include "Runtime/Camera/LightmapSettings.h"

#include <algorithm>

#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/Lighting/LightSceneSettings.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Player/Loading/LoadingHooks.h"

namespace
{
LightProbes* QueryLightProbes()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? settings->GetLightProbes() : nullptr;
}

int QueryLightmapsMode()
{
    // Without a settings object the mode is 0, not the 1 that a new LightmapSettings starts with.
    LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? settings->GetLightmapsMode() : 0;
}

const LightmapSceneQuery kSceneQuery{&QueryLightProbes, &QueryLightmapsMode};

// The level loader's view of lightmap settings and renderers.
int LoaderLightmapsMode(Object& settings)
{
    return static_cast<LightmapSettings&>(settings).GetLightmapsMode();
}

int LoaderLightmapCount(Object& settings)
{
    return int(static_cast<LightmapSettings&>(settings).GetLightmaps().size());
}

// Loaded entries land behind the current ones, so an index into the loaded list shifts by the old
// count: with 3 current entries, loaded entry 1 ends up at 4. Read that count before this call,
// since the append changes it.
void LoaderAppendLightmaps(Object& current, Object& loaded)
{
    const DynamicArray<LightmapData>& entries = static_cast<LightmapSettings&>(loaded).GetLightmaps();
    static_cast<LightmapSettings&>(current).AppendLightmaps(entries.data(), entries.size());
}

int LoaderLightmapIndex(Object& renderer)
{
    return int(static_cast<Renderer&>(renderer).GetLightmapIndexByte());
}

void LoaderSetLightmapIndex(Object& renderer, int index)
{
    static_cast<Renderer&>(renderer).SetLightmapIndex(index);
}

LightmapLoadingHooks MakeLoadingHooks()
{
    LightmapLoadingHooks hooks;
    hooks.getLightmapsMode = &LoaderLightmapsMode;
    hooks.getLightmapCount = &LoaderLightmapCount;
    hooks.appendLightmaps = &LoaderAppendLightmaps;
    hooks.getLightmapIndex = &LoaderLightmapIndex;
    hooks.setLightmapIndex = &LoaderSetLightmapIndex;
    return hooks;
}
const LightmapLoadingHooks kLoadingHooks = MakeLoadingHooks();

TextureID TextureIDOf(const PPtr<Texture2D>& reference)
{
    Texture2D* texture = reference;
    return texture != nullptr ? texture->GetTextureID() : TextureID(0);
}
} // namespace

template <class TransferFunction> void LightmapSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LightProbes, "m_LightProbes");
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    // A remapping pass needs the two members above, which hold PPtrs; the plain values below have
    // no references to remap.
    if constexpr (!TransferFunction::IsRemappingReferences())
    {
        transfer.Transfer(m_LightmapsMode, "m_LightmapsMode");
        transfer.Transfer(m_BakedColorSpace, "m_BakedColorSpace");
        transfer.Transfer(m_UseDualLightmapsInForward, "m_UseDualLightmapsInForward");
        transfer.Align();
    }
}

IMPLEMENT_OBJECT_SERIALIZE(LightmapSettings)

LightmapSettings::LightmapSettings(MemoryLabel label, ObjectCreateMode mode)
    : LevelGameManager(label, mode), m_Lightmaps(label), m_TextureIDs(label)
{
}

LightmapSettings::~LightmapSettings() = default;

void LightmapSettings::InitializeClass()
{
    SetLightmapSceneQuery(&kSceneQuery);
    SetLightmapLoadingHooks(&kLoadingHooks);
}

void LightmapSettings::CleanupClass()
{
    // Compared by address, so a table installed by other code in the meantime stays in place.
    if (&GetLightmapSceneQuery() == &kSceneQuery)
        SetLightmapSceneQuery(nullptr);
    if (&GetLightmapLoadingHooks() == &kLoadingHooks)
        SetLightmapLoadingHooks(nullptr);
}

void LightmapSettings::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    // Transfer fills m_Lightmaps but not m_TextureIDs, so without this step the table would not
    // match the loaded list.
    RebuildTextureIDs();
}

LightProbes* LightmapSettings::GetLightProbes() const
{
    return PPtr<LightProbes>::Dereference(m_LightProbes.GetInstanceID());
}

void LightmapSettings::SetLightProbes(LightProbes* probes)
{
    m_LightProbes = PPtr<LightProbes>::FromInstanceID(probes != nullptr ? probes->GetInstanceID() : 0);
}

void LightmapSettings::SetLightmaps(const LightmapData* entries, size_t count)
{
    m_Lightmaps.resize(count);
    std::copy(entries, entries + count, m_Lightmaps.begin());
    RebuildTextureIDs();
}

void LightmapSettings::AppendLightmaps(const LightmapData* entries, size_t count)
{
    const int n = int(count);
    const int current = int(m_Lightmaps.size());
    int allowed = n;
    // Example: with 250 entries and 10 more requested, 260 passes the test, allowed becomes 254 -
    // 250 = 4 and the list ends at 254. A list already holding 254 gives 0 and stays as it is.
    if (n + current >= 255)
    {
        allowed = std::max(0, int(kMaxLightmaps) - current);
        ErrorFormat("Can't append %i lightmaps, since that would exceed the %i lightmaps limit. Appending only %i "
                    "lightmaps. Objects that use lightmaps past that limit won't get proper lightmaps.",
                    n, int(kMaxLightmaps), allowed);
    }
    if (allowed <= 0)
        return;
    m_Lightmaps.resize(size_t(current + allowed));
    std::copy(entries, entries + allowed, m_Lightmaps.begin() + current);
    RebuildTextureIDs();
}

// Table entry i belongs to m_Lightmaps[i], so one renderer index serves both arrays.
void LightmapSettings::RebuildTextureIDs()
{
    m_TextureIDs.resize(m_Lightmaps.size());
    for (size_t i = 0; i < m_Lightmaps.size(); ++i)
    {
        m_TextureIDs[i].lightmap = TextureIDOf(m_Lightmaps[i].m_Lightmap);
        m_TextureIDs[i].indirect = TextureIDOf(m_Lightmaps[i].m_IndirectLightmap);
        m_TextureIDs[i].third = TextureIDOf(m_Lightmaps[i].m_ThirdLightmap);
    }
}

// Returns a pointer into m_TextureIDs rather than a copy, so fetch the set again after the list
// changes. The mode is read at the call, which is why SetLightmapsMode needs no rebuild.
LightmapSet LightmapSettings::GetLightmapTextureIDs() const
{
    LightmapSet set;
    set.entries = m_TextureIDs.empty() ? nullptr : m_TextureIDs.data();
    set.count = int(m_TextureIDs.size());
    set.mode = m_LightmapsMode;
    return set;
}

LightmapSettings* GetLightmapSettingsPtr()
{
    Object* manager = GetManagerPtrFromContext(ManagerContext::kLightmapSettings);
    // The slot yields a plain Object, so its class ID is checked before the downcast.
    if (manager == nullptr || manager->GetClassID() != ClassID::LightmapSettings)
        return nullptr;
    return static_cast<LightmapSettings*>(manager);
}

LightProbeGroup::LightProbeGroup(MemoryLabel label, ObjectCreateMode mode) : Behaviour(label, mode)
{
}

LightProbeGroup::~LightProbeGroup() = default;
