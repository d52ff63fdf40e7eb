#pragma once
// The list of quality levels and the index of the current one (manager-context slot 11). The current
// level is taken from the preference "KavraGraphicsQuality" when the settings load (never written here)
// and applied to the texture system, the LOD settings and the screen.
#include <string>
#include <vector>

#include "Runtime/Foundation/BaseClasses/GameManager.h"

struct QualitySetting
{
    std::string name;
    int pixelLightCount = 0;
    int shadows = 0;
    int shadowResolution = 0;
    int shadowProjection = 1;
    int shadowCascades = 1;
    float shadowDistance = 15.0f;
    int blendWeights = 1;
    int textureQuality = 1;
    int anisotropicTextures = 0;
    int antiAliasing = 0;
    bool softParticles = false;
    bool softVegetation = false;
    int vSyncCount = 0;
    float lodBias = 0.3f;
    int maximumLODLevel = 0;
    int particleRaycastBudget = 4;

    static constexpr bool kMightContainReference = false;
    static const char* GetTypeString() { return "QualitySetting"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class QualitySettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(QualitySettings, GlobalGameManager)

    static constexpr const char* kPreferenceKey = "KavraGraphicsQuality";
    static constexpr int kBuiltinLevelCount = 6;
    // "Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic".
    static QualitySetting GetBuiltinLevel(int index);

    QualitySettings(MemoryLabel label, ObjectCreateMode mode);
    ~QualitySettings() override = default;

    DECLARE_OBJECT_SERIALIZE()

    // The six built-in levels, current level "Good" (3).
    void Reset() override;
    void CheckConsistency() override;
    void OnAfterLoad(int awakeMode) override;
    // Applies the current level; with compare set, re-applies the screen mode when anti-aliasing or
    // vsync differ from level `previous`.
    void ApplySettings(int previous, bool compare);
    void ReapplyScreenMode();

    // d below 0 stores 0 [world units].
    void SetShadowDistance(float distance);
    // Rounded to 0, 2, 4 or 8; the screen mode is re-applied when it changed.
    void SetAntiAliasing(int antiAliasing);
    int GetCurrentIndex() const { return m_CurrentQuality; }
    const QualitySetting& GetCurrent() const { return m_QualitySettings[size_t(m_CurrentQuality)]; }
    // The current level's shadow distance; 0 without settings.
    static float GetShadowDistance();

    int m_CurrentQuality = 0;
    std::vector<QualitySetting> m_QualitySettings;
    int m_StrippedMaximumLODLevel = 0;
};

QualitySettings& GetQualitySettings();
QualitySettings* GetQualitySettingsPtr();

// The settings module's class list.
void RegisterSettingsClasses();
