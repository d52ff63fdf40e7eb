#pragma once

// What the player's start-up, shutdown and frame need of the subsystems that come later (rendering,
// meshes and textures, shaders, text and GUI, particles, loading, the application shell, scripting).
// Each installs its implementation when it starts; an absent service makes its steps no-ops, so the
// player runs headless with none of them. Installed and read on the main thread; not owned.

#include <cstdint>

class Object;
class Component;
class AsyncOperation;
class WWW;
struct FrameStatistics;

// Renderer scene and render manager.
class IRenderingServices
{
public:
    virtual ~IRenderingServices() = default;
    // Start-of-frame pass of the renderer scene (entries in state 2 notified, states shifted).
    virtual void RendererSceneBeginFrame() = 0;
    virtual void RendererSceneEndFrame() = 0;
    // Renderers whose transform or bounds changed re-register in the renderer scene.
    virtual void UpdateAllRenderers() = 0;
    virtual void RenderOffscreenCameras() = 0;
    virtual void RenderOnscreenCameras() = 0;
    // Stores a material reference (instance ID) at an index of a renderer's material array.
    virtual void SetMaterialAtIndex(Component& /*renderer*/, int /*index*/, int /*materialInstanceID*/) {}
};

// Meshes and textures: the temporary render-texture pool and the skinned meshes.
class ITextureServices
{
public:
    virtual ~ITextureServices() = default;
    virtual void CreateTemporaryRenderTexturePool() = 0;
    virtual void ReleaseTemporaryRenderTexturePool() = 0;
    // Releases pool entries unused for more than frames frames.
    virtual void GarbageCollectTemporaryRenderTextures(int frames) = 0;
    virtual void EmptyTemporaryRenderTexturePool() = 0;
    // Skins every registered skinned mesh of the phase (1: the per-frame phase).
    virtual void UpdateAllSkinnedMeshes(int phase) = 0;
    // Sets a mesh filter's mesh (instance ID, 0 for none) and passes it to the renderer beside it.
    virtual void SetSharedMesh(Component& /*meshFilter*/, int /*meshInstanceID*/) {}
};

// Shader globals and the procedural-material system.
class IShaderServices
{
public:
    virtual ~IShaderServices() = default;
    // Integrates the procedural-material worker's finished work (skipped while it is busy).
    virtual void UpdateProceduralMaterials() = 0;
    // Loading thread: a level or asset load starts (the procedural system's load generation goes up) and
    // its objects are read; the end waits until the procedural materials of that load have their outputs
    // (the main thread integrates them meanwhile).
    virtual void BeginProceduralLoad() {}
    virtual void FinishProceduralLoad() {}
    virtual void CreateShaderGlobals() = 0;
    // Looks up the built-in "Internal-ErrorShader.shader" and keeps it as the error shader.
    virtual void LoadErrorShader() = 0;
    virtual void ReleaseShaderGlobals() = 0;
    virtual void ReleasePendingShaderPrograms() = 0;
    // The material made once from the "Diffuse" shader (hide flags 13); its instance ID, 0 when none.
    virtual int GetDefaultDiffuseMaterial() { return 0; }
};

// Text generation and the immediate-mode GUI.
class IGUIServices
{
public:
    virtual ~IGUIServices() = default;
    // The GUI manager and the global GUI state.
    virtual void CreateGUIManager() = 0;
    virtual void ReleaseGUIManager() = 0;
    // Frees text-generation cache entries unused for more than frames frames.
    virtual void GarbageCollectTextGenerationCache(int frames) = 0;
    virtual void FlushTextGenerationCache() = 0;
    // Hands the queued input events to the immediate-mode GUI.
    virtual void DispatchQueuedInputEvents() = 0;
    // Whether the GUI took the mouse this frame.
    virtual bool GetMouseUsed() = 0;
    virtual void RepaintGUI() = 0;
    // font: the built-in "Arial.ttf" Font, or null when the built-in resources lack it.
    virtual void SetDefaultGUIFont(Object* font) = 0;
};

// Particle systems, new and legacy.
class IParticleServices
{
public:
    virtual ~IParticleServices() = default;
    // Starts the frame's update jobs; nothing when the frame's delta time is below 1e-4 s.
    virtual void BeginUpdateAll() = 0;
    // Waits for the jobs and finishes the frame's update.
    virtual void EndUpdateAll() = 0;
    virtual void UpdateAllLegacyParticleSystems() = 0;
};

// The application shell and its platform layer, including the screen manager.
class IShellServices
{
public:
    virtual ~IShellServices() = default;
    // The display link re-paces to the target frame rate (0 or less: 30 frames per second).
    virtual void KavraNotifyFramerateChange(int framesPerSecond) = 0;
    // Takes the on-screen keyboard down (level loading does before a level is loaded).
    virtual void HideScreenKeyboard() = 0;
    // Resets touches and the accelerometer queue, stops orientation notifications.
    virtual void ShutdownTouchInput() = 0;
    virtual int GetDeviceGeneration() = 0;
    // Once per frame: invokes the managed handlers whose platform-event flags the shell set, clearing them.
    virtual void DispatchPlatformEvents() = 0;
    virtual void DeliverQueuedScriptMessages() = 0;
    // Delivers at most one queued GameCenter callback.
    virtual void ProcessGameCenterCallbackQueue() = 0;
    // Starts the hardware-statistics report; the request (retained once for the caller), or null.
    virtual WWW* StartHardwareStatisticsReport() = 0;
    // The frame-timing display receives the statistics before every present resets them.
    virtual void ShowFrameTiming(const FrameStatistics& statistics) = 0;

    virtual void InitScreenManager() = 0;
    virtual void ReleaseScreenManager() = 0;
    virtual int GetScreenWidth() = 0;
    virtual int GetScreenHeight() = 0;
    virtual void SetCursorInsideWindow(bool inside) = 0;
    virtual void SetAllowCursorLock(bool allow) = 0;
    // Applies a pending resolution or full-screen change; whether anything changed.
    virtual bool ApplyPendingScreenChange() = 0;
    // Displays the platform reports (cameras aimed at a display past the last switch themselves off);
    // 1 unless the shell says otherwise.
    virtual int GetDisplayCount() { return 1; }
    // Whether the screen manager renders for stereo output; false unless the shell says otherwise.
    virtual bool IsStereoEnabled() { return false; }
};

// Level loading, the preload manager and the built-in resources.
class ILoadingServices
{
public:
    virtual ~ILoadingServices() = default;
    virtual void ResetLoadedLevelState(int levelIndex) = 0;
    // Queues a level load on the preload manager; the operation with one reference for the caller,
    // or null when it could not be queued. loadMode 2: main data.
    virtual AsyncOperation* PreloadLevel(const char* levelPath, const char* sharedAssetsPath, int levelIndex,
                                         int loadMode, bool mustCompleteNextFrame) = 0;
    // Returns once the preload manager has no queued or running operation.
    virtual void WaitForAllAsyncOperationsToComplete() = 0;
    // Once per frame: integrates loaded objects and finished operations.
    virtual void UpdatePreloading() = 0;
    virtual void StopPreloadManager() = 0;
    virtual void DeletePreloadManager() = 0;
    virtual void InitializeBuiltinResources() = 0;
    // A built-in resource of the class by name, or null.
    virtual Object* GetBuiltinResource(int classID, const char* name) = 0;
};

// The script runtime's parts of the frame.
class IPlayerScriptingServices
{
public:
    virtual ~IPlayerScriptingServices() = default;
    // Invokes "DoSendMouseEvents" of "SendMouseEvents" with its two integer arguments: the GUI's
    // mouse-used flag, and a flag the loop always passes as 1.
    virtual void DoSendMouseEvents(int mouseUsed, int flag) = 0;
    // Once per frame after the memory maintenance: the managed runtime's pending finalisers.
    virtual void RunPendingFinalizers() = 0;
};

void SetRenderingServices(IRenderingServices* services);
IRenderingServices* GetRenderingServices();
void SetTextureServices(ITextureServices* services);
ITextureServices* GetTextureServices();
void SetShaderServices(IShaderServices* services);
IShaderServices* GetShaderServices();
void SetGUIServices(IGUIServices* services);
IGUIServices* GetGUIServices();
void SetParticleServices(IParticleServices* services);
IParticleServices* GetParticleServices();
void SetShellServices(IShellServices* services);
IShellServices* GetShellServices();
void SetLoadingServices(ILoadingServices* services);
ILoadingServices* GetLoadingServices();
void SetPlayerScriptingServices(IPlayerScriptingServices* services);
IPlayerScriptingServices* GetPlayerScriptingServices();
