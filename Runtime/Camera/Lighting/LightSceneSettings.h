#pragma once

// What lights read of the scene-wide settings: the render settings' spot cookie, halo strength and flare
// values, and the lightmap settings' current light probes and lightmaps mode. The lightmap settings are
// reached through a query their class installs; without it there are no light probes and the lightmaps
// mode is 0 (single lightmaps).

class LightProbes;
class Texture;

// Render settings.
Texture* GetSceneSpotCookie();
float GetSceneHaloStrength();
float GetSceneFlareStrength();
float GetSceneFlareFadeSpeed();

// The lightmap settings as lights and light probes see them. An empty entry answers null or 0.
struct LightmapSceneQuery
{
    // The light probes the current lightmap settings name (loaded on demand), or null.
    LightProbes* (*getLightProbes)();
    // The lightmaps mode: 0 single, 1 dual, 2 directional.
    int (*getLightmapsMode)();
};
// Null uninstalls. The table is not copied.
void SetLightmapSceneQuery(const LightmapSceneQuery* query);
const LightmapSceneQuery& GetLightmapSceneQuery();

// The current light probes, or null.
LightProbes* GetLightProbes();
// The current light probes exist and have at least one tetrahedron.
bool AreLightProbesUsable();
int GetLightmapsMode();
