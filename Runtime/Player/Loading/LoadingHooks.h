#pragma once

// What background and level loading need of the subsystems above the player: the script runtime, the
// unloading of unused assets, and (in a table of their own) the rendering pipeline's lightmap settings
// and renderers. Each installs its functions when it starts; a null function skips its step (or reads as
// "none"). Installed on the main thread before loading starts; the table is not copied.

class Object;

struct LoadingHooks
{
    // The script runtime's root domain, fetched on the main thread before the loading thread starts;
    // the loading thread attaches itself to it first thing.
    void* (*getRootDomain)() = nullptr;
    void (*attachThread)(void* rootDomain) = nullptr;
    // The loading thread's last step before it ends: a thread still known to the collector when it is
    // gone fails the next collection.
    void (*detachThread)() = nullptr;
    // Collects managed garbage (after a level load).
    void (*collectGarbage)() = nullptr;
    // Whether the script behaviour runs the built-in "Terrain" script.
    bool (*isBuiltinTerrainScript)(Object& behaviour) = nullptr;

    // Unloads every asset nothing refers to; with the flag set, managed references count as references.
    void (*unloadUnusedAssets)(bool includeManagedReferences) = nullptr;

};

// Null uninstalls.
void SetLoadingHooks(const LoadingHooks* hooks);
// An empty table when none is installed.
const LoadingHooks& GetLoadingHooks();

// The rendering pipeline's lightmap settings and renderers, for the merge of an additive load's lightmaps.
// Installed by the lightmap settings class; the table is not copied.
struct LightmapLoadingHooks
{
    // A LightmapSettings object: its lightmaps mode (0-3) and number of lightmaps.
    int (*getLightmapsMode)(Object& settings) = nullptr;
    int (*getLightmapCount)(Object& settings) = nullptr;
    // Appends the loaded settings' lightmaps to the current ones (total limited to 254, reported there).
    void (*appendLightmaps)(Object& current, Object& loaded) = nullptr;
    // A renderer's lightmap index (255: none). An index above 255 is refused by the renderer, which
    // stores 255.
    int (*getLightmapIndex)(Object& renderer) = nullptr;
    void (*setLightmapIndex)(Object& renderer, int index) = nullptr;
};

// Null uninstalls.
void SetLightmapLoadingHooks(const LightmapLoadingHooks* hooks);
// An empty table when none is installed.
const LightmapLoadingHooks& GetLightmapLoadingHooks();
