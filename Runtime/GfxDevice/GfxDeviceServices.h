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

    // What the OpenGL ES factories and the capability rules ask of the platform. The defaults answer for
    // a host without a shell: no context, the foundation's physical memory, generation 0, no OS range.
    //
    // Sets up the main display's rendering for an OpenGL ES device (api 2 or 3), makes the main display's
    // context current and reports the rendering size; false when no context could be made current.
    virtual bool SetupGLESRendering(int api, int& width, int& height);
    // Physical memory in megabytes; 0 when unknown.
    virtual int GetPhysicalMemoryMB();
    // The hardware model's generation code.
    virtual int GetDeviceGeneration();
    // lowest <= OS version < limit, numerically.
    virtual bool IsOSVersionInRange(const char* lowest, const char* limit);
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

// CPU mesh skinning, owned by the skinned-mesh code: the SkinMeshInfo record (one skinning job's
// description) and its job are that code's. The device copies a record per job, points the copy's
// destination at the mapped vertex stream and runs the job on the job scheduler.
struct SkinMeshInfo;
class IGfxSkinningServices
{
public:
    virtual ~IGfxSkinningServices() = default;
    // Copies info into storage (kSkinMeshRecordBytes, 16-byte aligned), with its destination vertex pointer set to destination.
    virtual void CopySkinMeshInfo(const SkinMeshInfo& info, void* storage, void* destination) = 0;
    // The skinning job over a copied record: deforms the source vertices into its destination.
    virtual void RunSkinMeshJob(void* storage) = 0;
    // Frees the temporary job memory (bone matrices) a record holds: the caller's record when its job is
    // refused, the copy once its job has run. Null is ignored.
    virtual void ReleaseSkinMeshInfo(const SkinMeshInfo* info) = 0;
};
// Room kept per copied record.
enum
{
    kSkinMeshRecordBytes = 128
};
void SetGfxSkinningServices(IGfxSkinningServices* services);
IGfxSkinningServices* GetGfxSkinningServices();
