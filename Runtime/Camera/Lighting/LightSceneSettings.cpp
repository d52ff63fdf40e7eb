/*
 * Answers what lights ask of the scene-wide settings, with fixed defaults while the owner of a
 * setting is absent. The render settings are fetched anew on each call. The lightmap settings are
 * reached through one installed table, kept by pointer, whose two entries may be null
 * independently of each other. The table pointer itself never becomes null, so the getters test
 * just the entry they call.
 */
#include "Runtime/Camera/Lighting/LightSceneSettings.h"

#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Graphics/Texture/Texture2D.h"

namespace
{
const LightmapSceneQuery kNoLightmapSceneQuery = {};
const LightmapSceneQuery* s_LightmapSceneQuery = &kNoLightmapSceneQuery;
} // namespace

// The render settings' values; their defaults while there are none.
Texture* GetSceneSpotCookie()
{
    RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetDefaultSpotCookie() : nullptr;
}

float GetSceneHaloStrength()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetHaloStrength() : 0.5f;
}

float GetSceneFlareStrength()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetFlareStrength() : 1.0f;
}

float GetSceneFlareFadeSpeed()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetFlareFadeSpeed() : 3.0f;
}

void SetLightmapSceneQuery(const LightmapSceneQuery* query)
{
    s_LightmapSceneQuery = query != nullptr ? query : &kNoLightmapSceneQuery;
}

const LightmapSceneQuery& GetLightmapSceneQuery()
{
    return *s_LightmapSceneQuery;
}

LightProbes* GetLightProbes()
{
    return s_LightmapSceneQuery->getLightProbes != nullptr ? s_LightmapSceneQuery->getLightProbes() : nullptr;
}

bool AreLightProbesUsable()
{
    const LightProbes* probes = GetLightProbes();
    // Probes whose cells were dropped after load count as not usable, since a look-up in them
    // gives zero lighting.
    return probes != nullptr && probes->GetTetrahedraCount() > 0;
}

int GetLightmapsMode()
{
    return s_LightmapSceneQuery->getLightmapsMode != nullptr ? s_LightmapSceneQuery->getLightmapsMode() : 0;
}
