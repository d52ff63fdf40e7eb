#pragma once

// What the graphics device needs of the layers above it, one small interface per neighbour: the
// application shell, the player's plug-in registry and the texture and shader systems. Each owner
// installs its implementation at start-up; without one the device gets neutral answers (no API chosen,
// statistics and plug-in events go nowhere, nothing is reloaded). Main thread only.

class IGfxShellServices
{
public:
    virtual ~IGfxShellServices() = default;
    // The rendering API the shell chose at launch: 2 OpenGL ES 2.0, 3 OpenGL ES 3.0, 4 Metal, 0 none.
    virtual int GetSelectedRenderingAPI() = 0;
    // The frame's timings and the device's current statistics to the shell's present callback: what every
    // back end's PresentToScreen does.
    virtual void SendFrameStats() = 0;
};
// Null uninstalls. Not owned.
void SetGfxShellServices(IGfxShellServices* services);
IGfxShellServices* GetGfxShellServices();

class IGfxPluginEventServices
{
public:
    virtual ~IGfxPluginEventServices() = default;
    // Every registered native plug-in's render-event callback with the event ID, each bracketed by
    // BeginExternalRendering and EndExternalRendering on the real device.
    virtual void DispatchPluginRenderEvent(int eventID) = 0;
};
void SetGfxPluginEventServices(IGfxPluginEventServices* services);
IGfxPluginEventServices* GetGfxPluginEventServices();

// The engine resources a lost context takes with it, re-created by ReloadGfxResources.
class IGfxAssetServices
{
public:
    virtual ~IGfxAssetServices() = default;
    // Every texture unloaded from the device and/or uploaded again, then the dependent caches refreshed.
    virtual void ReloadAllTextures(bool unload, bool upload) = 0;
    virtual void ReloadAllShaders() = 0;
    // The back buffer made the active target, then every render texture released.
    virtual void ReleaseAllRenderTextures() = 0;
};
void SetGfxAssetServices(IGfxAssetServices* services);
IGfxAssetServices* GetGfxAssetServices();
