/*
 * Stands in for the graphics device and the player's service interfaces, turning calls into lines
 * such as "audio.SetPause 1" in one list, so a test can compare the order of calls across
 * services. InstalledFakes owns one object of each kind, puts their addresses into the global
 * slots when built and empties the slots when destroyed; it has to live as long as the player may
 * call a service. The device passes its calls on to the null device, while the service fakes give
 * fixed answers or ones a test sets through their fields.
 */
#pragma once

// Fakes for every service the player loop and the life cycle call, each writing its name into one
// shared event record, and hook-slot recorders. Installed and removed as a set.

#include <string>
#include <vector>

#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Player/PlayerLoop/FrameStatistics.h"
#include "Runtime/Player/PlayerLoop/PlayerLoopCallbacks.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"

namespace playerlooptest
{
// A static inside an inline function gives one list to all source files that include this header,
// built on first use. It has no lock, so recording belongs on one thread at a time.
inline std::vector<std::string>& Events()
{
    static std::vector<std::string> events;
    return events;
}

inline void Record(const std::string& event)
{
    Events().push_back(event);
}

// Records four frame calls and passes them on, so the null device keeps its own state up to date.
// What it does not override goes straight to the base class and leaves no line, such as the finish
// count a test reads from it.
class RecordingGfxDevice : public NullGfxDevice
{
public:
    void BeginFrame() override
    {
        Record("device.BeginFrame");
        NullGfxDevice::BeginFrame();
    }
    void EndFrame() override
    {
        Record("device.EndFrame");
        NullGfxDevice::EndFrame();
    }
    void PresentFrame(const GfxPresentRect* rect) override
    {
        // The rectangle is passed on but left out of the text, so tests see that a frame was
        // presented and not where.
        Record("device.PresentFrame");
        NullGfxDevice::PresentFrame(rect);
    }
    void ResetFrameStats() override
    {
        Record("device.ResetFrameStats");
        NullGfxDevice::ResetFrameStats();
    }
};

class FakeRendering : public IRenderingServices
{
public:
    void RendererSceneBeginFrame() override { Record("rendering.RendererSceneBeginFrame"); }
    void RendererSceneEndFrame() override { Record("rendering.RendererSceneEndFrame"); }
    void UpdateAllRenderers() override { Record("rendering.UpdateAllRenderers"); }
    void RenderOffscreenCameras() override { Record("rendering.RenderOffscreenCameras"); }
    void RenderOnscreenCameras() override { Record("rendering.RenderOnscreenCameras"); }
};

class FakeTextures : public ITextureServices
{
public:
    void CreateTemporaryRenderTexturePool() override { Record("textures.CreateTemporaryRenderTexturePool"); }
    void ReleaseTemporaryRenderTexturePool() override
    {
        Record("textures.ReleaseTemporaryRenderTexturePool");
    }
    void GarbageCollectTemporaryRenderTextures(int frames) override
    {
        // The argument is part of the text: a call with 3 gives a line ending in " 3", so a
        // changed limit fails the comparison just as a missing call does.
        Record("textures.GarbageCollectTemporaryRenderTextures " + std::to_string(frames));
    }
    void EmptyTemporaryRenderTexturePool() override { Record("textures.EmptyTemporaryRenderTexturePool"); }
    // Besides recording the phase, this can make skinning appear to take time. With a clock set
    // and skinningNanoseconds at 2000000, each call moves the clock on by exactly 2 ms, which
    // makes measured times predictable.
    void UpdateAllSkinnedMeshes(int phase) override
    {
        Record("textures.UpdateAllSkinnedMeshes " + std::to_string(phase));
        if (clock != nullptr)
            clock->AdvanceNanoseconds(skinningNanoseconds);
    }
    // Not owned: the test that sets it must keep the clock alive while calls can come in. Null
    // means that no time passes.
    ManualMonotonicClock* clock = nullptr;
    uint64_t skinningNanoseconds = 0;
};

class FakeShaders : public IShaderServices
{
public:
    void UpdateProceduralMaterials() override { Record("shaders.UpdateProceduralMaterials"); }
    void CreateShaderGlobals() override { Record("shaders.CreateShaderGlobals"); }
    void LoadErrorShader() override { Record("shaders.LoadErrorShader"); }
    void ReleaseShaderGlobals() override { Record("shaders.ReleaseShaderGlobals"); }
    void ReleasePendingShaderPrograms() override { Record("shaders.ReleasePendingShaderPrograms"); }
};

class FakeGUI : public IGUIServices
{
public:
    void CreateGUIManager() override { Record("gui.CreateGUIManager"); }
    void ReleaseGUIManager() override { Record("gui.ReleaseGUIManager"); }
    void GarbageCollectTextGenerationCache(int frames) override
    {
        Record("gui.GarbageCollectTextGenerationCache " + std::to_string(frames));
    }
    void FlushTextGenerationCache() override { Record("gui.FlushTextGenerationCache"); }
    void DispatchQueuedInputEvents() override { Record("gui.DispatchQueuedInputEvents"); }
    // Answers from the field without a record, so a question about the mouse does not show up in
    // the expected lists.
    bool GetMouseUsed() override { return mouseUsed; }
    void RepaintGUI() override { Record("gui.RepaintGUI"); }
    void SetDefaultGUIFont(Object* font) override
    {
        // Writes whether there is a font instead of its address, which would differ from run to
        // run. FakeLoading finds no built-in resource, so a start with these fakes gives "null".
        Record(std::string("gui.SetDefaultGUIFont ") + (font != nullptr ? "font" : "null"));
    }
    bool mouseUsed = false;
};

class FakeParticles : public IParticleServices
{
public:
    void BeginUpdateAll() override { Record("particles.BeginUpdateAll"); }
    void EndUpdateAll() override { Record("particles.EndUpdateAll"); }
    void UpdateAllLegacyParticleSystems() override { Record("particles.UpdateAllLegacyParticleSystems"); }
};

// Its plain questions, the device generation and the screen size, are answered with constants and
// leave no line; the other calls are recorded.
class FakeShell : public IShellServices
{
public:
    void KavraNotifyFramerateChange(int framesPerSecond) override
    {
        Record("shell.KavraNotifyFramerateChange " + std::to_string(framesPerSecond));
    }
    void HideScreenKeyboard() override { Record("shell.HideScreenKeyboard"); }
    void ShutdownTouchInput() override { Record("shell.ShutdownTouchInput"); }
    int GetDeviceGeneration() override { return 0; }
    void DispatchPlatformEvents() override { Record("shell.DispatchPlatformEvents"); }
    void DeliverQueuedScriptMessages() override { Record("shell.DeliverQueuedScriptMessages"); }
    void ProcessGameCenterCallbackQueue() override { Record("shell.ProcessGameCenterCallbackQueue"); }
    // Null stands for no request, so the player has none to release at shutdown. A test that needs
    // one overrides this.
    WWW* StartHardwareStatisticsReport() override
    {
        Record("shell.StartHardwareStatisticsReport");
        return nullptr;
    }
    void ShowFrameTiming(const FrameStatistics& statistics) override
    {
        Record("shell.ShowFrameTiming");
        // Keeps a copy, so a test can look at the numbers of earlier frames after the call has
        // returned.
        shown.push_back(statistics);
    }
    void InitScreenManager() override { Record("shell.InitScreenManager"); }
    void ReleaseScreenManager() override { Record("shell.ReleaseScreenManager"); }
    // A fixed size of 1136 by 640 keeps results that depend on the screen the same on every
    // machine.
    int GetScreenWidth() override { return 1136; }
    int GetScreenHeight() override { return 640; }
    void SetCursorInsideWindow(bool inside) override
    {
        Record(std::string("shell.SetCursorInsideWindow ") + (inside ? "1" : "0"));
    }
    void SetAllowCursorLock(bool allow) override
    {
        Record(std::string("shell.SetAllowCursorLock ") + (allow ? "1" : "0"));
    }
    // Recorded, but answers false, so the caller is told that no change took place.
    bool ApplyPendingScreenChange() override
    {
        Record("shell.ApplyPendingScreenChange");
        return false;
    }
    std::vector<FrameStatistics> shown;
};

class FakeLoading : public ILoadingServices
{
public:
    void ResetLoadedLevelState(int levelIndex) override
    {
        Record("loading.ResetLoadedLevelState " + std::to_string(levelIndex));
    }
    // Writes the five arguments in order, the bool as 1 or 0: level 0 of a default bundle gives
    // "loading.PreloadLevel mainData sharedassets0.assets 0 2 1". Both paths must be non-null, as
    // they are appended to a string. Nothing is loaded, and the null result leaves the caller
    // without an operation to follow.
    AsyncOperation* PreloadLevel(const char* levelPath, const char* sharedAssetsPath, int levelIndex,
                                 int loadMode, bool mustCompleteNextFrame) override
    {
        Record(std::string("loading.PreloadLevel ") + levelPath + " " + sharedAssetsPath + " " +
               std::to_string(levelIndex) + " " + std::to_string(loadMode) + " " +
               (mustCompleteNextFrame ? "1" : "0"));
        return nullptr;
    }
    void WaitForAllAsyncOperationsToComplete() override
    {
        Record("loading.WaitForAllAsyncOperationsToComplete");
    }
    void UpdatePreloading() override { Record("loading.UpdatePreloading"); }
    void StopPreloadManager() override { Record("loading.StopPreloadManager"); }
    void DeletePreloadManager() override { Record("loading.DeletePreloadManager"); }
    void InitializeBuiltinResources() override { Record("loading.InitializeBuiltinResources"); }
    // Finds nothing, whatever is asked for; callers have to cope with null. The name must be
    // non-null because it is appended to the text.
    Object* GetBuiltinResource(int classID, const char* name) override
    {
        Record("loading.GetBuiltinResource " + std::to_string(classID) + " " + name);
        return nullptr;
    }
};

class FakeScripting : public IPlayerScriptingServices
{
public:
    void DoSendMouseEvents(int mouseUsed, int flag) override
    {
        // Both arguments are written as numbers, so the mouse state passed in can be checked along
        // with the call's place in the order.
        Record("scripting.DoSendMouseEvents " + std::to_string(mouseUsed) + " " + std::to_string(flag));
    }
    void RunPendingFinalizers() override { Record("scripting.RunPendingFinalizers"); }
};

// Goes into the engine's audio module slot through SetIAudio, and writes into the same list as the
// player services, so audio calls can be ordered against the others.
class FakeAudio : public IAudio
{
public:
    void SetPause(bool pause) override { Record(std::string("audio.SetPause ") + (pause ? "1" : "0")); }
    void FixedUpdate() override { Record("audio.FixedUpdate"); }
    void Update() override { Record("audio.Update"); }
    void StopVideoTextures() override { Record("audio.StopVideoTextures"); }
    void UpdateVideoTextures() override { Record("audio.UpdateVideoTextures"); }
    void PauseVideoTextures() override { Record("audio.PauseVideoTextures"); }
};

// Every fake installed while alive; the device, slots and event record are left empty afterwards.
struct InstalledFakes
{
    InstalledFakes()
    {
        // Emptied first, so lines left from earlier do not count for this test. The members are
        // already built when this body runs, so their addresses can be handed out.
        Events().clear();
        SetGfxDevice(&device);
        SetRenderingServices(&rendering);
        SetTextureServices(&textures);
        SetShaderServices(&shaders);
        SetGUIServices(&gui);
        SetParticleServices(&particles);
        SetShellServices(&shell);
        SetLoadingServices(&loading);
        SetPlayerScriptingServices(&scripting);
        SetIAudio(&audio);
    }
    // The slots are emptied in the body, before the members are destroyed, so no slot is left
    // pointing at a dead fake. Player calls that need a service must be over by then.
    ~InstalledFakes()
    {
        SetGfxDevice(nullptr);
        SetRenderingServices(nullptr);
        SetTextureServices(nullptr);
        SetShaderServices(nullptr);
        SetGUIServices(nullptr);
        SetParticleServices(nullptr);
        SetShellServices(nullptr);
        SetLoadingServices(nullptr);
        SetPlayerScriptingServices(nullptr);
        SetIAudio(nullptr);
        // Replaces the whole hook table by an empty one, so a hook set by one test is not called
        // in the next.
        GetPlayerLoopCallbacks() = PlayerLoopCallbacks();
        Events().clear();
    }
    // The slots hold the addresses of this object's members. A copy would not be installed, and
    // its destructor would empty the slots under the original.
    InstalledFakes(const InstalledFakes&) = delete;
    InstalledFakes& operator=(const InstalledFakes&) = delete;

    // Open to the tests, which set fields such as gui.mouseUsed or textures.clock and read results
    // such as shell.shown.
    RecordingGfxDevice device;
    FakeRendering rendering;
    FakeTextures textures;
    FakeShaders shaders;
    FakeGUI gui;
    FakeParticles particles;
    FakeShell shell;
    FakeLoading loading;
    FakeScripting scripting;
    FakeAudio audio;
};
} // namespace playerlooptest
