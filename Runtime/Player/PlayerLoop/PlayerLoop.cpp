/*
 * Runs one player frame as a fixed sequence: device check, time, loading, fixed steps, behaviours,
 * animation, rendering, present and housekeeping. Modules take part through a table of hook slots,
 * subsystems through service pointers that are skipped when null. Phase timings collect in the
 * frame statistics inside the shared player state; the present hands them to the shell and then
 * zeroes them. The loop renders first, ends the device frame, then presents. Rendering plug-ins
 * have their own small callback table, which the loop does not call directly.
 */
#include "Runtime/Player/PlayerLoop/PlayerLoop.h"

#include <cmath>

#include "Runtime/Foundation/BaseClasses/GameManager.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/Behaviour/BehaviourManager.h"
#include "Runtime/Foundation/DelayedCalls/DelayedCallManager.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/Player/Input/InputEventQueue.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Player/PlayerLoop/PlayerState.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Player/Web/WWWBackend.h"
#include "Runtime/Player/Web/WebStreamLoader.h"

namespace
{
PlayerState s_PlayerState;
PlayerLoopCallbacks s_PlayerLoopCallbacks;
// Advanced near the end of a completed frame; a refused recursive call or a frame skipped for a
// lost device leaves it unchanged.
uint32_t s_FrameCounter = 0;

constexpr int kMaxRenderPlugins = 8;
// Empty entries may lie between used ones, because unregistering nulls a place without moving the
// others.
RenderPluginEventCallback s_RenderPlugins[kMaxRenderPlugins] = {};

// Temporary render textures and text-generation entries unused for longer are released each frame.
constexpr int kRenderTextureMaxUnusedFrames = 15;
constexpr int kTextGenerationMaxUnusedFrames = 5;
constexpr float kStoppedTimeScale = 1e-6f;
constexpr int kSkinPerFramePhase = 1;
// A device that reports recovery this many times in one frame and is still invalid counts as lost.
constexpr int kMaxRenderRecoveryAttempts = 3;

// Adds the ticks spent in its scope to one statistics field.
class TimedPhase
{
public:
    explicit TimedPhase(uint64_t& field) : m_Field(field), m_Start(GetMonotonicNanoseconds()) {}
    // Adds instead of assigning, so several scopes on one field sum up: the two behaviour passes
    // of a frame both land in behaviourTime.
    ~TimedPhase() { m_Field += GetMonotonicNanoseconds() - m_Start; }
    TimedPhase(const TimedPhase&) = delete;
    TimedPhase& operator=(const TimedPhase&) = delete;

private:
    uint64_t& m_Field;
    uint64_t m_Start;
};

// Clears the recursion flag on every way out of the loop.
class RecursionGuard
{
public:
    // Construct this only after testing the flag. The destructor clears it unconditionally, so a
    // guard made by a refused nested call would unlock the outer frame.
    explicit RecursionGuard(bool& flag) : m_Flag(flag) { m_Flag = true; }
    ~RecursionGuard() { m_Flag = false; }
    RecursionGuard(const RecursionGuard&) = delete;
    RecursionGuard& operator=(const RecursionGuard&) = delete;

private:
    bool& m_Flag;
};

inline void CallSlot(PlayerLoopSlot slot)
{
    if (PlayerLoopCallback callback = s_PlayerLoopCallbacks.slots[slot])
        callback();
}

// A missing device counts as not valid here, so steps behind this test are skipped in a headless
// run, while the check at the start of PlayerLoop lets such a frame proceed.
bool IsDeviceValid()
{
    return IsGfxDevicePresent() && GetGfxDevice().IsValidState();
}

void RunDelayedCalls(int modeMask)
{
    TimedPhase timed(s_PlayerState.frameStatistics.delayedCallTime);
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
        manager->Update(modeMask);
}

void UpdateCursorInsideWindow(IShellServices* shell, InputManager* input)
{
    if (shell == nullptr || input == nullptr)
        return;
    const float* position = input->GetMousePosition();
    // Both edges are inclusive: with a width of 960, x = 960 is inside and x = 960.5 is outside.
    bool inside = position[0] >= 0.0f && position[0] <= float(shell->GetScreenWidth()) &&
                  position[1] >= 0.0f && position[1] <= float(shell->GetScreenHeight());
    shell->SetCursorInsideWindow(inside);
}

void UpdateNetworkManagers()
{
    // The cast is unchecked, so both context slots must hold objects derived from GameManager. An
    // empty slot is skipped.
    for (int slot : {int(ManagerContext::kNetworkManager), int(ManagerContext::kMasterServerInterface)})
        if (Object* manager = GetManagerPtrFromContext(slot))
            static_cast<GameManager*>(manager)->Update();
}
} // namespace

PlayerState& GetPlayerState()
{
    return s_PlayerState;
}

// Refers into the player state, not to a copy, so values read after PlayerPresentFrame are those
// of the zeroed block.
FrameStatistics& GetFrameStatistics()
{
    return s_PlayerState.frameStatistics;
}

FrameTimebase GetFrameTimebase()
{
    static const FrameTimebase s_Timebase;
    return s_Timebase;
}

uint64_t FrameTicksToNanoseconds(uint64_t ticks)
{
    FrameTimebase timebase = GetFrameTimebase();
    if (timebase.denominator == 0)
        return 0;
    // Multiplying first keeps what an early integer division would drop: at a ratio of 125/3, 10
    // ticks give 1250 / 3 = 416, whereas 10 / 3 * 125 would give 375.
    return ticks * timebase.numerator / timebase.denominator;
}

PlayerLoopCallbacks& GetPlayerLoopCallbacks()
{
    return s_PlayerLoopCallbacks;
}

uint32_t GetPlayerFrameCounter()
{
    return s_FrameCounter;
}

bool PlayerLoop()
{
    PlayerState& state = s_PlayerState;
    if (state.recursionFlag)
    {
        ErrorString("PlayerLoop called recursively!");
        return true;
    }
    RecursionGuard guard(state.recursionFlag);
    FrameStatistics& statistics = state.frameStatistics;

    if (IsGfxDevicePresent())
    {
        GfxDevice& device = GetGfxDevice();
        // Recovery is tried only on an invalid device, and once here; if it succeeds the frame
        // goes on as usual.
        if (!device.IsValidState() && !device.HandleInvalidState())
        {
            LogString("Skipped frame because GfxDevice is in invalid state (device lost)");
            return false;
        }
    }

    // Fetched once for the frame, so a service installed by a callback midway is first used here
    // in the next frame. PlayerRender and PlayerPresentFrame fetch their own.
    IRenderingServices* rendering = GetRenderingServices();
    ITextureServices* textures = GetTextureServices();
    IShaderServices* shaders = GetShaderServices();
    IGUIServices* gui = GetGUIServices();
    IParticleServices* particles = GetParticleServices();
    IShellServices* shell = GetShellServices();
    ILoadingServices* loading = GetLoadingServices();
    IPlayerScriptingServices* scripting = GetPlayerScriptingServices();
    IAudio* audio = GetIAudio();
    InputManager* input = GetInputManagerPtr();
    TimeManager* time = GetTimeManagerPtr();

    if (shaders != nullptr)
        shaders->UpdateProceduralMaterials();
    UpdateCursorInsideWindow(shell, input);
    if (time != nullptr)
        time->Update();
    CallSlot(kAfterTimeUpdate);

    UpdateWebRequests();
    UpdateWebStreamLoaders();
    if (loading != nullptr)
        loading->UpdatePreloading();

    if (rendering != nullptr)
        rendering->RendererSceneBeginFrame();
    if (textures != nullptr)
        textures->GarbageCollectTemporaryRenderTextures(kRenderTextureMaxUnusedFrames);
    if (gui != nullptr)
        gui->GarbageCollectTextGenerationCache(kTextGenerationMaxUnusedFrames);
    CallSlot(kCanvasStartOfFrame);

    if (input != nullptr)
        input->UpdateAxes();
    RunDelayedCalls(kRunStartupFrame);
    // The absolute value makes tiny negative scales count as stopped too: 0 and -5e-7 call the
    // slot, 0.5 does not. Without a time manager the slot is not called.
    if (time != nullptr && std::fabs(time->GetTimeScale()) < kStoppedTimeScale)
        CallSlot(kPhysicsWhileTimeStopped);
    if (shell != nullptr)
        shell->DispatchPlatformEvents();

    int fixedSteps = 0;
    // StepFixedTime decides how many steps this frame needs, possibly none; without a time manager
    // the body never runs.
    while (time != nullptr && time->StepFixedTime())
    {
        // Poses are reset once, before the first step. A frame with three steps resets once, steps
        // three times and interpolates once after the loop; a frame with no step skips the reset
        // but still interpolates.
        if (fixedSteps == 0)
            CallSlot(kPhysicsResetInterpolatedPoses);
        if (audio != nullptr)
            audio->FixedUpdate();
        {
            TimedPhase timed(statistics.fixedBehaviourTime);
            GetFixedBehaviourManager().Update();
        }
        {
            TimedPhase timed(statistics.animationTime);
            CallSlot(kAnimatorFixedEvaluateFirstPass);
            CallSlot(kLegacyAnimationUpdate);
        }
        {
            TimedPhase timed(statistics.physicsTime);
            CallSlot(kPhysicsFixedUpdate);
            CallSlot(kPhysics2DFixedUpdate);
        }
        // The second animator pass follows both physics hooks, while the first pass and legacy
        // animation precede them.
        CallSlot(kAnimatorFixedEvaluateSecondPass);
        RunDelayedCalls(kRunFixedFrameRate);
        ++fixedSteps;
    }
    statistics.fixedStepCount = fixedSteps;
    CallSlot(kPhysicsInterpolate);
    CallSlot(kPhysics2DUpdate);

    // Input is reset at the end of the frame only when a reset was requested during this frame.
    bool resetRequestedBefore = input != nullptr && input->GetResetRequest();
    if (gui != nullptr)
        gui->DispatchQueuedInputEvents();
    // The GUI has just handled its queued events, so the mouse-used flag passed on here already
    // reflects them.
    BuildSettings* buildSettings = GetBuildSettingsPtr();
    if (buildSettings != nullptr && buildSettings->usesOnMouseEvents && scripting != nullptr)
        scripting->DoSendMouseEvents(gui != nullptr && gui->GetMouseUsed() ? 1 : 0, 1);
    CallSlot(kNavigationUpdate);

    {
        TimedPhase timed(statistics.behaviourTime);
        GetBehaviourManager().Update();
    }
    RunDelayedCalls(kRunDynamicFrameRate);
    {
        TimedPhase timed(statistics.animationTime);
        CallSlot(kAnimatorEvaluateFirstPass);
        CallSlot(kLegacyAnimationUpdate);
        CallSlot(kAnimatorEvaluateSecondPass);
    }
    UpdateNetworkManagers();
    if (particles != nullptr)
        particles->BeginUpdateAll();
    {
        TimedPhase timed(statistics.behaviourTime);
        GetLateBehaviourManager().Update();
    }
    // The second dynamic pass of the frame gives the delayed calls a turn after the late
    // behaviours as well.
    RunDelayedCalls(kRunDynamicFrameRate);

    if (audio != nullptr)
        audio->Update();
    if (particles != nullptr)
        particles->UpdateAllLegacyParticleSystems();
    if (IsDeviceValid())
        CallSlot(kPhysicsFrameJobs);
    // Closes the update opened by BeginUpdateAll; late behaviours, audio and the physics frame
    // jobs run in between.
    if (particles != nullptr)
        particles->EndUpdateAll();
    // Comes after behaviours, animation and particles, so that what they moved is registered
    // before the cameras render.
    if (rendering != nullptr)
        rendering->UpdateAllRenderers();
    {
        TimedPhase timed(statistics.skinningTime);
        if (textures != nullptr && IsDeviceValid())
            textures->UpdateAllSkinnedMeshes(kSkinPerFramePhase);
    }
    if (shell != nullptr)
        shell->DeliverQueuedScriptMessages();
    GetUpdateManager().Update();
    if (audio != nullptr && IsDeviceValid())
        audio->UpdateVideoTextures();
    // The call order matters here, not the slot numbers: slots 18, 19, 14 and 15 run in that
    // sequence, all before rendering.
    CallSlot(kUpdateScreenSpaceCameraCanvases);
    CallSlot(kSendWillRenderCanvases);
    CallSlot(kPrepareWorldSpaceCanvases);
    CallSlot(kPrepareScreenSpaceCanvases);

    {
        // The present inside zeroes the statistics, so the render time is added after it: right after
        // the loop the block holds only this frame's render time.
        uint64_t renderStart = GetMonotonicNanoseconds();
        PlayerRender();
        // Runs before EndFrame, so end-of-frame calls still find the device frame open that
        // PlayerRender began.
        RunDelayedCalls(kEndOfFrame);
        if (IsGfxDevicePresent())
            GetGfxDevice().EndFrame();
        PlayerPresentFrame();
        // The shell's timing display therefore receives this value at the next frame's present,
        // beside that frame's other phase times.
        statistics.renderTime += GetMonotonicNanoseconds() - renderStart;
    }

    if (rendering != nullptr)
        rendering->RendererSceneEndFrame();
    if (shell != nullptr)
        shell->ApplyPendingScreenChange();
    if (input != nullptr)
        input->InputEndFrame();
    if (InputEventQueue* queue = GetInputEventQueue())
        queue->Clear();
    // Counted late, so code running inside the first frame still reads 0.
    ++s_FrameCounter;
    if (shaders != nullptr)
        shaders->ReleasePendingShaderPrograms();
    // A request already pending before the GUI events were dispatched does not cause a reset here;
    // one raised later, for instance by a behaviour, does.
    if (input != nullptr && !resetRequestedBefore && input->GetResetRequest())
        input->ResetInputAxes();
    GetMemoryManager().FrameMaintenance(false);
    if (scripting != nullptr)
        scripting->RunPendingFinalizers();
    if (shell != nullptr)
        shell->ProcessGameCenterCallbackQueue();
    if (IsGfxDevicePresent())
        GetGfxDevice().ResetFrameStats();
    return true;
}

// Makes sure a valid device is inside a frame, then draws offscreen cameras, onscreen cameras,
// overlay canvases and the GUI in that order. Without a device the drawing steps are still called.
void PlayerRender()
{
    if (IsGfxDevicePresent())
    {
        GfxDevice& device = GetGfxDevice();
        // A device that keeps claiming recovery while staying invalid would hold the frame forever.
        for (int attempt = 0;; ++attempt)
        {
            // Tested on each attempt, so a frame is begun again if recovery closed it, but never
            // nested in one that is still open.
            if (!device.IsInsideFrame())
                device.BeginFrame();
            if (device.IsValidState())
                break;
            // With a limit of 3, HandleInvalidState is called on attempts 0, 1 and 2; attempt 3
            // checks the device once more and gives up without another call.
            if (attempt >= kMaxRenderRecoveryAttempts || !device.HandleInvalidState())
            {
                LogString("Skipped rendering frame because GfxDevice is in invalid state (device lost)");
                // Only the drawing is abandoned; PlayerLoop still runs the end-of-frame calls,
                // ends the device frame and presents.
                return;
            }
        }
    }
    if (IRenderingServices* rendering = GetRenderingServices())
    {
        rendering->RenderOffscreenCameras();
        rendering->RenderOnscreenCameras();
    }
    CallSlot(kDrawScreenOverlayCanvases);
    if (IGUIServices* gui = GetGUIServices())
        gui->RepaintGUI();
}

void PlayerPresentFrame()
{
    if (IsGfxDevicePresent())
        GetGfxDevice().PresentFrame();
    if (IShellServices* shell = GetShellServices())
        shell->ShowFrameTiming(s_PlayerState.frameStatistics);
    s_PlayerState.frameStatistics = FrameStatistics();
}

// Takes the first free place and does not look for duplicates, so a callback registered twice is
// called twice per event. After A, B, C are registered and A removed, D takes place 0 and is
// called before B.
bool RegisterRenderPluginEventCallback(RenderPluginEventCallback callback)
{
    if (callback == nullptr)
        return false;
    for (RenderPluginEventCallback& slot : s_RenderPlugins)
    {
        if (slot == nullptr)
        {
            slot = callback;
            return true;
        }
    }
    return false;
}

// Clears all places holding the callback, so one call undoes repeated registrations. Null or an
// unknown callback changes nothing.
void UnregisterRenderPluginEventCallback(RenderPluginEventCallback callback)
{
    for (RenderPluginEventCallback& slot : s_RenderPlugins)
        if (slot == callback)
            slot = nullptr;
}

void InvokeRenderPluginEvents(int eventID)
{
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetRealGfxDevice();
    for (RenderPluginEventCallback callback : s_RenderPlugins)
    {
        if (callback == nullptr)
            continue;
        // Each callback gets its own bracket pair, so the device leaves external rendering before
        // the next plug-in starts.
        device.BeginExternalRendering();
        callback(eventID);
        device.EndExternalRendering();
    }
}

namespace
{
class PlayerPluginEventServices : public IGfxPluginEventServices
{
public:
    void DispatchPluginRenderEvent(int eventID) override { InvokeRenderPluginEvents(eventID); }
};
} // namespace

IGfxPluginEventServices& GetPlayerPluginEventServices()
{
    // Built on the first call and kept until exit; callers hold a reference and must not delete
    // it.
    static PlayerPluginEventServices s_Services;
    return s_Services;
}
