/*
 * Holds a list of quality levels with the index of the one in use, and sends that level's values
 * to the engine through the shared settings services. CheckConsistency forces values into range
 * and guarantees at least one level. After a load, a saved player preference may override the
 * index before ApplySettings sends the level out. A change of anti-aliasing or vertical sync also
 * needs the screen mode requested again. The index has to stay inside the list, because the
 * setters use it without a test.
 */
#include "Runtime/Player/Settings/QualitySettings.h"

#include <algorithm>

#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/Platform/PlayerPrefs.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/SettingsServices.h"

namespace
{
// Row layout of the table below. Rows are filled by position, so a member added or moved here
// needs the same change in each row, and a new one needs a copy step in GetBuiltinLevel.
struct BuiltinLevel
{
    const char* name;
    int pixelLightCount, shadows, shadowResolution, shadowProjection, shadowCascades;
    float shadowDistance;
    int blendWeights, textureQuality, anisotropicTextures, antiAliasing;
    bool softParticles, softVegetation;
    int vSyncCount;
    float lodBias;
    int maximumLODLevel, particleRaycastBudget;
};

// Read a row against the struct: Good has 2 pixel lights, shadows 2, shadow resolution 1,
// projection 1, 2 cascades and a shadow distance of 40, and it ends with LOD bias 1.0, maximum LOD
// level 0 and a raycast budget of 256.
constexpr BuiltinLevel kBuiltinLevels[QualitySettings::kBuiltinLevelCount] = {
    {"Fastest", 0, 0, 0, 1, 1, 15.0f, 1, 1, 0, 0, false, false, 0, 0.3f, 0, 4},
    {"Fast", 0, 0, 0, 1, 1, 20.0f, 2, 0, 0, 0, false, false, 0, 0.4f, 0, 16},
    {"Simple", 1, 1, 0, 1, 1, 20.0f, 2, 0, 1, 0, false, false, 0, 0.7f, 0, 64},
    {"Good", 2, 2, 1, 1, 2, 40.0f, 2, 0, 1, 0, false, true, 1, 1.0f, 0, 256},
    {"Beautiful", 3, 2, 2, 1, 2, 70.0f, 4, 0, 2, 2, true, true, 1, 1.5f, 0, 1024},
    {"Fantastic", 4, 2, 2, 1, 4, 150.0f, 4, 0, 2, 2, true, true, 1, 2.0f, 0, 4096},
};
// Index of the Good row, which Reset selects and CheckConsistency uses to refill an empty list. It
// has to follow the row if the table is reordered.
constexpr int kGoodLevel = 3;

// Expects low <= high. Clamp(0, 0, -1) gives -1, which is why the level list must not be empty
// when its size - 1 serves as the upper bound.
int Clamp(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}
} // namespace

template <class TransferFunction> void QualitySetting::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(name, "name", kMetaManagerSettings);
    transfer.Transfer(pixelLightCount, "pixelLightCount", kMetaManagerSettings);
    transfer.Transfer(shadows, "shadows", kMetaManagerSettings);
    transfer.Transfer(shadowResolution, "shadowResolution", kMetaManagerSettings);
    transfer.Transfer(shadowProjection, "shadowProjection", kMetaManagerSettings);
    transfer.Transfer(shadowCascades, "shadowCascades", kMetaManagerSettings);
    transfer.Transfer(shadowDistance, "shadowDistance", kMetaManagerSettings);
    transfer.Transfer(blendWeights, "blendWeights", kMetaManagerSettings);
    transfer.Transfer(textureQuality, "textureQuality", kMetaManagerSettings);
    transfer.Transfer(anisotropicTextures, "anisotropicTextures", kMetaManagerSettings);
    transfer.Transfer(antiAliasing, "antiAliasing", kMetaManagerSettings);
    transfer.Transfer(softParticles, "softParticles", kMetaManagerSettings);
    // The hidden flag is added to the manager flag, not put in its place. The Align after this
    // second bool lets vSyncCount start on a boundary.
    transfer.Transfer(softVegetation, "softVegetation", kMetaManagerSettings | kMetaHidden);
    transfer.Align();
    transfer.Transfer(vSyncCount, "vSyncCount", kMetaManagerSettings);
    transfer.Transfer(lodBias, "lodBias", kMetaManagerSettings);
    transfer.Transfer(maximumLODLevel, "maximumLODLevel", kMetaManagerSettings);
    transfer.Transfer(particleRaycastBudget, "particleRaycastBudget", kMetaManagerSettings);
    transfer.Align();
}

// Copies one table row into a separate QualitySetting. The index is not tested and has to be from
// 0 to kBuiltinLevelCount - 1. A field left out here would keep the default of QualitySetting, not
// the value in the table.
QualitySetting QualitySettings::GetBuiltinLevel(int index)
{
    const BuiltinLevel& b = kBuiltinLevels[index];
    QualitySetting level;
    level.name = b.name;
    level.pixelLightCount = b.pixelLightCount;
    level.shadows = b.shadows;
    level.shadowResolution = b.shadowResolution;
    level.shadowProjection = b.shadowProjection;
    level.shadowCascades = b.shadowCascades;
    level.shadowDistance = b.shadowDistance;
    level.blendWeights = b.blendWeights;
    level.textureQuality = b.textureQuality;
    level.anisotropicTextures = b.anisotropicTextures;
    level.antiAliasing = b.antiAliasing;
    level.softParticles = b.softParticles;
    level.softVegetation = b.softVegetation;
    level.vSyncCount = b.vSyncCount;
    level.lodBias = b.lodBias;
    level.maximumLODLevel = b.maximumLODLevel;
    level.particleRaycastBudget = b.particleRaycastBudget;
    return level;
}

QualitySettings::QualitySettings(MemoryLabel label, ObjectCreateMode mode) : GlobalGameManager(label, mode) {}

template <class TransferFunction> void QualitySettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The branch not taken is dropped at compile time, so a remapping pass touches no field here.
    // Its push and pop of the flag cancel out.
    if constexpr (TransferFunction::IsRemappingReferences())
    {
        // No level holds a reference.
        transfer.PushMetaFlag(kMetaManagerSettings);
        transfer.PopMetaFlag();
    }
    else
    {
        transfer.SetVersion(5);
        transfer.Transfer(m_CurrentQuality, "m_CurrentQuality", kMetaManagerSettings);
        transfer.Transfer(m_QualitySettings, "m_QualitySettings", kMetaManagerSettings);
        transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
    }
}

IMPLEMENT_OBJECT_SERIALIZE(QualitySettings)

void QualitySettings::Reset()
{
    Super::Reset();
    // Clearing first keeps a second Reset from appending the built-in levels again. The table
    // values already lie within the ranges of CheckConsistency.
    m_QualitySettings.clear();
    for (int i = 0; i < kBuiltinLevelCount; ++i)
        m_QualitySettings.push_back(GetBuiltinLevel(i));
    m_CurrentQuality = kGoodLevel;
}

void QualitySettings::CheckConsistency()
{
    Super::CheckConsistency();
    // Has to come before the index clamp at the end, whose upper bound would be -1 for an empty
    // list.
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(GetBuiltinLevel(kGoodLevel));
    for (QualitySetting& level : m_QualitySettings)
    {
        level.pixelLightCount = std::max(level.pixelLightCount, 0);
        level.shadows = Clamp(level.shadows, 0, 2);
        level.shadowResolution = Clamp(level.shadowResolution, 0, 3);
        level.shadowProjection = Clamp(level.shadowProjection, 0, 1);
        // Leaves 1, 2 or 4 cascades: 9 is cut to 4, and 3 drops to 2 in the next step. The blend
        // weights below follow the same pattern.
        level.shadowCascades = Clamp(level.shadowCascades, 1, 4);
        if (level.shadowCascades == 3)
            level.shadowCascades = 2;
        // Rounds down to 0, 2, 4 or 8: 1 gives 0, 3 gives 2, 6 gives 4 and 16 gives 8. Negative
        // values give 0.
        if (level.antiAliasing <= 1)
            level.antiAliasing = 0;
        else if (level.antiAliasing <= 3)
            level.antiAliasing = 2;
        else if (level.antiAliasing <= 7)
            level.antiAliasing = 4;
        else
            level.antiAliasing = 8;
        if (level.shadowDistance < 0.0f)
            level.shadowDistance = 0.0f;
        level.blendWeights = Clamp(level.blendWeights, 1, 4);
        if (level.blendWeights == 3)
            level.blendWeights = 2;
        level.textureQuality = Clamp(level.textureQuality, 0, 10);
        level.anisotropicTextures = Clamp(level.anisotropicTextures, 0, 3);
        level.vSyncCount = Clamp(level.vSyncCount, 0, 2);
        // Also catches NaN.
        if (!(level.lodBias > 0.0f))
            level.lodBias = 0.0f;
        level.maximumLODLevel = Clamp(level.maximumLODLevel, 0, 7);
    }
    // Covers an index that does not fit the list: index 5 with three levels becomes 2.
    m_CurrentQuality = Clamp(m_CurrentQuality, 0, int(m_QualitySettings.size()) - 1);
}

void QualitySettings::OnAfterLoad(int awakeMode)
{
    Super::OnAfterLoad(awakeMode);
    // Settings created from code may not have been checked yet.
    if (m_QualitySettings.empty())
        CheckConsistency();
    // The saved preference wins, and the loaded index is only the fallback. The preference may
    // date from a longer list, hence the clamp: 5 with four levels becomes 3.
    int preferred = PlayerPrefs::GetInt(kPreferenceKey, m_CurrentQuality);
    m_CurrentQuality = Clamp(preferred, 0, int(m_QualitySettings.size()) - 1);
    // With -1 and false there is no earlier level to compare, so loading by itself requests no
    // screen mode.
    ApplySettings(-1, false);
}

// The level sent out is the one at m_CurrentQuality, so that index has to be set before the call.
// The previous index matters only when compare is true, and one outside the list is ignored.
void QualitySettings::ApplySettings(int previous, bool compare)
{
    ISettingsServices* services = GetSettingsServices();
    if (services == nullptr || m_QualitySettings.empty())
        return;
    const QualitySetting& level = GetCurrent();
    services->SetTextureAnisotropicMode(level.anisotropicTextures);
    // Has to be read before the limit is set, since afterwards the two values could no longer show
    // a change.
    const bool limitChanged = services->GetMasterTextureLimit() != level.textureQuality;
    services->SetMasterTextureLimit(level.textureQuality, limitChanged);
    const bool hasLODGroupManager = services->HasLODGroupManager();
    if (hasLODGroupManager)
        services->SetLODBias(level.lodBias);
    // In play mode the larger value wins: a level asking for 0 with a stripped maximum of 2 gives
    // 2. Outside play mode the level's own 0 is used.
    int maximumLOD = level.maximumLODLevel;
    if (IsInPlayMode())
        maximumLOD = std::max(maximumLOD, m_StrippedMaximumLODLevel);
    if (hasLODGroupManager)
        services->SetMaximumLODLevel(maximumLOD);
    if (compare && previous >= 0 && size_t(previous) < m_QualitySettings.size())
    {
        const QualitySetting& old = m_QualitySettings[size_t(previous)];
        // Other differences between the two levels do not cause a screen mode request.
        if (old.antiAliasing != level.antiAliasing || old.vSyncCount != level.vSyncCount)
            ReapplyScreenMode();
    }
}

void QualitySettings::ReapplyScreenMode()
{
    ISettingsServices* services = GetSettingsServices();
    if (services == nullptr)
        return;
    ScreenMode requested = services->GetRequestedScreenMode();
    ScreenMode current = services->GetCurrentScreenMode();
    // A requested value of -1 means that part was not asked for. A request of 1280 by -1 over a
    // current mode of 1024 by 768 gives 1280 by 768, so a pending request is kept and not replaced
    // by the current mode.
    int width = requested.width != -1 ? requested.width : current.width;
    int height = requested.height != -1 ? requested.height : current.height;
    int fullScreen = requested.fullScreen != -1 ? requested.fullScreen : current.fullScreen;
    int refreshRate = requested.refreshRate != -1 ? requested.refreshRate : current.refreshRate;
    // Full screen is an int up to here, and only values above 0 become true.
    services->RequestSetResolution(width, height, fullScreen > 0, refreshRate);
}

void QualitySettings::SetShadowDistance(float distance)
{
    if (m_QualitySettings.empty())
        return;
    // Changes the level in use and notifies no service; readers pick the value up through
    // GetShadowDistance.
    m_QualitySettings[size_t(m_CurrentQuality)].shadowDistance = distance < 0.0f ? 0.0f : distance;
}

void QualitySettings::SetAntiAliasing(int antiAliasing)
{
    // An unchanged value returns early, which saves a needless screen mode request.
    if (m_QualitySettings.empty() || GetCurrent().antiAliasing == antiAliasing)
        return;
    m_QualitySettings[size_t(m_CurrentQuality)].antiAliasing = antiAliasing;
    // Rounds the raw value before the screen mode is requested, so a request for 5 is stored as 4.
    // It checks the other levels too.
    CheckConsistency();
    ReapplyScreenMode();
}

float QualitySettings::GetShadowDistance()
{
    QualitySettings* settings = GetQualitySettingsPtr();
    // Gives 0 when there is no manager or no level, so callers need no test of their own.
    return settings != nullptr && !settings->m_QualitySettings.empty() ? settings->GetCurrent().shadowDistance
                                                                       : 0.0f;
}

QualitySettings& GetQualitySettings()
{
    return static_cast<QualitySettings&>(GetManagerFromContext(ManagerContext::kQualitySettings));
}

QualitySettings* GetQualitySettingsPtr()
{
    return ObjectDynamicCast<QualitySettings>(GetManagerPtrFromContext(ManagerContext::kQualitySettings));
}

void RegisterSettingsClasses()
{
    // PlayerSettings needs its two callbacks for field names and the cursor, while QualitySettings
    // registers with none. BuildSettings is registered separately by its own AddClassCallbacks.
    RegisterClassCallbacksOf<PlayerSettings>(&PlayerSettings::InitializeClass,
                                             &PlayerSettings::PostInitializeClass);
    RegisterClassCallbacksOf<QualitySettings>();
}
