#pragma once

// LightmapSettings (class 157): a scene's lightmaps, how they are used (the lightmaps mode) and its light
// probes; one per loaded scene (manager-context slot 20). A renderer's lightmap index (0-253) selects an
// entry; the render loops bind the entry's textures through the texture-ID table, which is rebuilt
// whenever the list changes and after load. An additive scene load appends its lightmaps behind the
// current ones, at most 254 in total (254 and 255 are the "not lightmapped" index values).
//
// LightProbeGroup (class 220): a component marking where probes were placed; no run-time data.
// Main thread only.

#include <cstddef>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Foundation/BaseClasses/GameManager.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Behaviour/Behaviour.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Graphics/Texture/Texture2D.h"

class LightProbes;

// One lightmap entry: the two stored textures and a third slot nothing fills.
struct LightmapData
{
    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_IndirectLightmap;
    PPtr<Texture2D> m_ThirdLightmap;

    static const char* GetTypeString() { return "LightmapData"; }
    static constexpr bool kMightContainReference = true;
    static constexpr size_t kMinStoredSize = 16;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Lightmap, "m_Lightmap");
        transfer.Transfer(m_IndirectLightmap, "m_IndirectLightmap");
    }
};

class LightmapSettings : public LevelGameManager
{
    DECLARE_OBJECT_CLASS(LightmapSettings, LevelGameManager)

    enum
    {
        kMaxLightmaps = 254
    };

    // No light probes, no lightmaps, mode 1 (dual), baked colour space 0, no dual lightmaps in forward.
    LightmapSettings(MemoryLabel label, ObjectCreateMode mode);
    ~LightmapSettings() override;

    // Class callbacks: initialise (the lightmap scene query of lights and probes, the level loader's
    // lightmap hooks); clean-up (both uninstalled).
    static void InitializeClass();
    static void CleanupClass();

    // Stored form: "m_LightProbes", "m_Lightmaps", "m_LightmapsMode", "m_BakedColorSpace",
    // "m_UseDualLightmapsInForward", aligned.
    DECLARE_OBJECT_SERIALIZE()
    // The manager's step, then the texture-ID table rebuilt.
    void OnAfterLoad(int mode) override;

    // The probes "m_LightProbes" names (loaded when needed), or null.
    LightProbes* GetLightProbes() const;
    void SetLightProbes(LightProbes* probes);
    // Mode 1 (dual) with the forward flag set.
    bool UseDualLightmapsInForward() const { return m_LightmapsMode == 1 && m_UseDualLightmapsInForward; }
    void SetUseDualLightmapsInForward(bool use) { m_UseDualLightmapsInForward = use; }
    int GetLightmapsMode() const { return m_LightmapsMode; }
    // Stored as it is; the script binding refuses values outside 0-3.
    void SetLightmapsMode(int mode) { m_LightmapsMode = mode; }
    int GetBakedColorSpace() const { return m_BakedColorSpace; }

    const DynamicArray<LightmapData>& GetLightmaps() const { return m_Lightmaps; }
    // Replaces the list with a copy of the entries, then rebuilds the table.
    void SetLightmaps(const LightmapData* entries, size_t count);
    // Appends what fits below the 254-lightmap limit; an error names what was asked, the limit and what
    // was appended when not everything fits.
    void AppendLightmaps(const LightmapData* entries, size_t count);

    // The texture IDs of every entry (0 for a null reference) and the lightmaps mode.
    LightmapSet GetLightmapTextureIDs() const;

private:
    void RebuildTextureIDs();

    PPtr<LightProbes> m_LightProbes;
    DynamicArray<LightmapData> m_Lightmaps;
    int m_LightmapsMode = 1;
    int m_BakedColorSpace = 0;
    bool m_UseDualLightmapsInForward = false;
    DynamicArray<LightmapEntry> m_TextureIDs;
};

// The scene's lightmap settings (manager-context slot 20), or null.
LightmapSettings* GetLightmapSettingsPtr();

class LightProbeGroup : public Behaviour
{
    DECLARE_OBJECT_CLASS(LightProbeGroup, Behaviour)

    LightProbeGroup(MemoryLabel label, ObjectCreateMode mode);
    ~LightProbeGroup() override;
    // Joins no list.
    void AddToManager() override {}
    void RemoveFromManager() override {}
};
