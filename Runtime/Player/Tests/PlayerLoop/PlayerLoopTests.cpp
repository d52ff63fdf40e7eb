/*
 * Runs whole player frames against fake services and checks what ran, in which order, and how the
 * time was booked. Fakes, slot callbacks, a test behaviour and delayed calls all write strings to
 * one shared event list, and the tests compare that list with the sequence ExpectedFrame builds.
 * The fixture installs all of this, runs three warm-up frames, and then RunFrame moves a manual
 * clock and runs one frame at a time. Recorders can also advance the clock, which makes the frame
 * statistics predictable. Later tests replace a slot callback to lose the device, re-enter the
 * loop or raise an input reset in mid-frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Foundation/Tests/Behaviour/FrameServicesTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceRecorder.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/Player/PlayerLoop/PlayerLoop.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Tests/PlayerLoop/PlayerLoopTestSupport.h"

using namespace playerlooptest;

namespace
{
// Points at the fixture's clock between SetUp and TearDown. While it is null, Advance moves no
// time, so recorders may still run outside that span.
ManualMonotonicClock* s_Clock = nullptr;

// Clock ticks each recorder adds, so that the statistics show which phase they fell into.
uint64_t s_SlotTicks[kPlayerLoopSlotCount] = {};
uint64_t s_DelayedTicks = 0;

// Recorders call this from inside a frame, so the added time lands in whichever phase the loop is
// measuring at that moment. With the default of 0 ticks the clock is left alone.
void Advance(uint64_t ticks)
{
    if (s_Clock != nullptr && ticks != 0)
        s_Clock->AdvanceNanoseconds(ticks);
}

// Component that sits in the update, fixed-update and late-update managers at once, so one
// instance shows when the loop runs each of these passes. Each callback records first and advances
// the clock second.
class RecordingBehaviour : public Behaviour
{
public:
    using Super = Behaviour;
    static constexpr int kClassID = 226;
    static constexpr const char* kClassName = "RecordingBehaviour";
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<RecordingBehaviour>(); }

    RecordingBehaviour(MemoryLabel label, ObjectCreateMode mode)
        : Behaviour(label, mode), m_UpdateNode(this), m_FixedNode(this), m_LateNode(this)
    {
    }

    void Update() override
    {
        Record("behaviour.Update");
        Advance(s_UpdateTicks);
    }
    void FixedUpdate() override
    {
        Record("behaviour.FixedUpdate");
        Advance(s_FixedTicks);
    }
    void LateUpdate() override
    {
        Record("behaviour.LateUpdate");
        Advance(s_LateTicks);
    }

    // Static, so a test can set the cost of each pass without a pointer to the component. They
    // outlive a test, which is why SetUp zeroes them again.
    static inline uint64_t s_UpdateTicks = 0;
    static inline uint64_t s_FixedTicks = 0;
    static inline uint64_t s_LateTicks = 0;

protected:
    // Each manager gets a node of its own, because the component has to be listed in three
    // managers at the same time.
    void AddToManager() override
    {
        GetBehaviourManager().AddBehaviour(m_UpdateNode, 0);
        GetFixedBehaviourManager().AddBehaviour(m_FixedNode, 0);
        GetLateBehaviourManager().AddBehaviour(m_LateNode, 0);
    }
    // The nodes are members of the component, so all three have to be unlinked here. A node left
    // in a list would outlive its component there.
    void RemoveFromManager() override
    {
        m_UpdateNode.RemoveFromList();
        m_FixedNode.RemoveFromList();
        m_LateNode.RemoveFromList();
    }

private:
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedNode;
    BehaviourListNode m_LateNode;
};

// Slot callbacks take no arguments, so a callback cannot be told at run time which slot it fills.
// The template creates a separate function per index, and RecordSlot<5> writes "slot 5".
template <int Slot> void RecordSlot()
{
    Record("slot " + std::to_string(Slot));
    Advance(s_SlotTicks[Slot]);
}

// Expands to one assignment for each index in the sequence. With make_integer_sequence over
// kPlayerLoopSlotCount that covers 0 up to the count minus one, so no slot stays empty.
template <int... Slots> void FillAllSlots(std::integer_sequence<int, Slots...>)
{
    ((GetPlayerLoopCallbacks().slots[Slots] = &RecordSlot<Slots>), ...);
}

// The user data is not a pointer to anything: SetUp packs the run mode into it as an integer, and
// here it is cast back. The number in a "delayed N" event is therefore the mode under which the
// call was registered.
void RecordDelayed(Object*, void* userData)
{
    Record("delayed " + std::to_string(int(reinterpret_cast<intptr_t>(userData))));
    Advance(s_DelayedTicks);
}

// One frame by the loop's fixed order, as the fakes and recorders write it.
std::vector<std::string> ExpectedFrame(int fixedSteps, bool timeStopped)
{
    std::vector<std::string> e = {"shaders.UpdateProceduralMaterials",
                                  "shell.SetCursorInsideWindow 1",
                                  "slot 20",
                                  "loading.UpdatePreloading",
                                  "rendering.RendererSceneBeginFrame",
                                  "textures.GarbageCollectTemporaryRenderTextures 15",
                                  "gui.GarbageCollectTextGenerationCache 5",
                                  "slot 17",
                                  "delayed 4"};
    // Expected only for a time scale of zero. The case with scale 1e-6 also has no fixed step but
    // does not get this slot.
    if (timeStopped)
        e.push_back("slot 6");
    e.push_back("shell.DispatchPlatformEvents");
    for (int step = 0; step < fixedSteps; ++step)
    {
        // Slot 8 runs once, ahead of the first fixed step, and not at all in a frame without one.
        // Three steps give one "slot 8" and three groups of eight events, 25 entries in all.
        if (step == 0)
            e.push_back("slot 8");
        for (const char* event : {"audio.FixedUpdate", "behaviour.FixedUpdate", "slot 3", "slot 13", "slot 4",
                                  "slot 10", "slot 0", "delayed 1"})
            e.push_back(event);
    }
    // Two entries recur on purpose. Slot 13 also runs in each fixed step, and "delayed 2" comes
    // once after Update and once after LateUpdate. The statistics test counts on both.
    for (const char* event : {"slot 5",
                              "slot 9",
                              "gui.DispatchQueuedInputEvents",
                              "scripting.DoSendMouseEvents 0 1",
                              "slot 11",
                              "behaviour.Update",
                              "delayed 2",
                              "slot 2",
                              "slot 13",
                              "slot 1",
                              "particles.BeginUpdateAll",
                              "behaviour.LateUpdate",
                              "delayed 2",
                              "audio.Update",
                              "particles.UpdateAllLegacyParticleSystems",
                              "slot 7",
                              "particles.EndUpdateAll",
                              "rendering.UpdateAllRenderers",
                              "textures.UpdateAllSkinnedMeshes 1",
                              "shell.DeliverQueuedScriptMessages",
                              "audio.UpdateVideoTextures",
                              "slot 18",
                              "slot 19",
                              "slot 14",
                              "slot 15",
                              "device.BeginFrame",
                              "rendering.RenderOffscreenCameras",
                              "rendering.RenderOnscreenCameras",
                              "slot 16",
                              "gui.RepaintGUI",
                              "delayed 32",
                              "device.EndFrame",
                              "device.PresentFrame",
                              "shell.ShowFrameTiming",
                              "rendering.RendererSceneEndFrame",
                              "shell.ApplyPendingScreenChange",
                              "shaders.ReleasePendingShaderPrograms",
                              "scripting.RunPendingFinalizers",
                              "shell.ProcessGameCenterCallbackQueue",
                              "device.ResetFrameStats"})
        e.push_back(event);
    return e;
}

// Fixture with a complete set of managers, fakes and recorders. A test that replaces a slot
// callback loses that slot's "slot N" event and has to drop it from the expected list.
class PlayerLoopTest : public frametest::FrameServicesTest
{
protected:
    // SetUp creates the build settings and the recording behaviour by class ID, so both classes
    // must be registered before it gets that far.
    void RegisterExtraClasses() override
    {
        BuildSettings::AddClassCallbacks();
        RegisterClassCallbacksOf<RecordingBehaviour>();
    }

    void SetUp() override
    {
        FrameServicesTest::SetUp();
        s_Clock = &clock;
        // The tick tables are globals and would otherwise carry the costs set by one test into the
        // next.
        for (uint64_t& ticks : s_SlotTicks)
            ticks = 0;
        s_DelayedTicks = 0;
        RecordingBehaviour::s_UpdateTicks = RecordingBehaviour::s_FixedTicks =
            RecordingBehaviour::s_LateTicks = 0;
        fakes = std::make_unique<InstalledFakes>();

        time = static_cast<TimeManager*>(CreateManagerFromCode(ClassID::TimeManager));
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        input = static_cast<InputManager*>(CreateManagerFromCode(ClassID::InputManager));
        SetManagerPtrInContext(ManagerContext::kInputManager, input);
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager,
                               CreateManagerFromCode(ClassID::DelayedCallManager));
        buildSettings = static_cast<BuildSettings*>(CreateManagerFromCode(ClassID::BuildSettings));
        // Must be on for the "scripting.DoSendMouseEvents" entry in ExpectedFrame; one test
        // switches it off to see the entry disappear.
        buildSettings->usesOnMouseEvents = true;
        SetManagerPtrInContext(ManagerContext::kBuildSettings, buildSettings);
        // A quarter second is exact in binary floating point, so 0.25 * 3 is exactly three steps
        // and no step is gained or lost by rounding. The maximum delta of 10 s lies far above the
        // longest frame used here, 0.75 s.
        time->SetFixedDeltaTime(0.25f);
        time->SetMaximumDeltaTime(10.0f);

        GameObject& gameObject = MakeGameObject("Recorder");
        AddComponentToGameObject(gameObject, RecordingBehaviour::kClassID, nullptr, nullptr);
        // One call per run mode, registered once here and yet expected in every later frame; the
        // fixed-rate one comes once per fixed step.
        for (int mode : {kRunFixedFrameRate, kRunDynamicFrameRate, kRunStartupFrame, kEndOfFrame})
            CallDelayed(&RecordDelayed, gameObject.GetInstanceID(), reinterpret_cast<void*>(intptr_t(mode)),
                        nullptr, mode, 0.0f, -1.0f);
        FillAllSlots(std::make_integer_sequence<int, kPlayerLoopSlotCount>());

        // The first frames after a reset take their own time steps; the frames under test come after.
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(PlayerLoop());
    }

    // The clock pointer is cleared before the base class tears down, so a recorder that still runs
    // during that teardown does not touch the clock.
    void TearDown() override
    {
        fakes.reset();
        s_Clock = nullptr;
        FrameServicesTest::TearDown();
    }

    // A frame that covers fixedSteps fixed steps of 0.25 s at time scale 1 (0 steps: 0.1 s).
    void RunFrame(int fixedSteps, float timeScale = 1.0f)
    {
        // The scale is set on every call, so a test that stopped time in one frame gets normal
        // speed back in the next. The 0.1 s used for zero steps is shorter than one fixed step.
        time->SetTimeScale(timeScale);
        clock.AdvanceSeconds(fixedSteps == 0 ? 0.1 : 0.25 * fixedSteps);
        // Both records are emptied just before the loop, so afterwards they hold this frame alone
        // and shown[0] is its statistics.
        Events().clear();
        fakes->shell.shown.clear();
        // A failed assertion here leaves RunFrame only; the calling test carries on with its own
        // checks.
        ASSERT_TRUE(PlayerLoop());
    }

    std::unique_ptr<InstalledFakes> fakes;
    TimeManager* time = nullptr;
    InputManager* input = nullptr;
    BuildSettings* buildSettings = nullptr;
};

struct FrameCase
{
    int fixedSteps;
    float timeScale;
    // Kept apart from the time scale because a very small scale must not count as stopped.
    bool timeStopped;
};

TEST_F(PlayerLoopTest, EveryStepRunsInItsOrder)
{
    // Covers no step, one step, several steps, stopped time and almost stopped time. The cases
    // share one fixture, so each frame starts from the time state the previous one left.
    const FrameCase cases[] = {
        {0, 1.0f, false}, {1, 1.0f, false}, {3, 1.0f, false}, {0, 0.0f, true}, {0, 1e-6f, false},
    };
    for (const FrameCase& frame : cases)
    {
        SCOPED_TRACE("fixed steps " + std::to_string(frame.fixedSteps) + ", time scale " +
                     std::to_string(frame.timeScale));
        RunFrame(frame.fixedSteps, frame.timeScale);
        EXPECT_EQ(Events(), ExpectedFrame(frame.fixedSteps, frame.timeStopped));
        ASSERT_EQ(fakes->shell.shown.size(), 1u);
        EXPECT_EQ(fakes->shell.shown[0].fixedStepCount, frame.fixedSteps);
    }
}

TEST_F(PlayerLoopTest, WithoutModulesOrServicesEveryEngineStepStillRuns)
{
    // Dropping the fakes leaves the loop without services. The expected list has no slot events
    // either, although SetUp filled every slot, so the test relies on this to empty the callback
    // table as well. The fakes pointer must not be used after this.
    fakes.reset();
    Events().clear();
    uint32_t frames = GetPlayerFrameCounter();
    // Half a second is two fixed steps of 0.25 s, hence the two pairs of "behaviour.FixedUpdate"
    // and "delayed 1" below.
    clock.AdvanceSeconds(0.5);
    ASSERT_TRUE(PlayerLoop());
    // Only the engine's own passes are left: the behaviour and the delayed calls.
    const std::vector<std::string> expected = {"delayed 4", "behaviour.FixedUpdate",
                                               "delayed 1", "behaviour.FixedUpdate",
                                               "delayed 1", "behaviour.Update",
                                               "delayed 2", "behaviour.LateUpdate",
                                               "delayed 2", "delayed 32"};
    EXPECT_EQ(Events(), expected);
    EXPECT_EQ(GetPlayerFrameCounter(), frames + 1);
}

TEST_F(PlayerLoopTest, StatisticsAccumulateByPhaseUntilThePresent)
{
    // Every cost is a different power of two, so a wrong total shows which part was missed,
    // counted twice or booked to the wrong phase.
    s_SlotTicks[kPhysicsFixedUpdate] = 1;
    s_SlotTicks[kPhysics2DFixedUpdate] = 2;
    s_SlotTicks[kAnimatorFixedEvaluateFirstPass] = 4;
    s_SlotTicks[kLegacyAnimationUpdate] = 8;
    s_SlotTicks[kAnimatorEvaluateFirstPass] = 16;
    s_SlotTicks[kAnimatorEvaluateSecondPass] = 32;
    s_SlotTicks[kDrawScreenOverlayCanvases] = 2048;
    RecordingBehaviour::s_FixedTicks = 64;
    RecordingBehaviour::s_UpdateTicks = 128;
    RecordingBehaviour::s_LateTicks = 256;
    s_DelayedTicks = 512;
    fakes->textures.clock = &clock;
    fakes->textures.skinningNanoseconds = 1024;

    // The previous frame's render time (2048 + the end-of-frame delayed call) was added after its
    // present, so this frame's present shows it too.
    RunFrame(0);
    // The frame without fixed steps before this one leaves its render time behind with all costs
    // set. The warm-up frames ran with zero costs and could not supply it.
    RunFrame(3);
    ASSERT_EQ(fakes->shell.shown.size(), 1u);
    const FrameStatistics& shown = fakes->shell.shown[0];
    EXPECT_EQ(shown.fixedStepCount, 3);
    EXPECT_EQ(shown.fixedBehaviourTime, 3u * 64);
    EXPECT_EQ(shown.physicsTime, 3u * (1 + 2));
    // 3 * 12 + 56 = 92. The legacy animation cost of 8 appears in both parts because that slot
    // runs in each fixed step and once more in the frame itself.
    EXPECT_EQ(shown.animationTime, 3u * (4 + 8) + 16 + 8 + 32);
    EXPECT_EQ(shown.behaviourTime, 128u + 256);
    // Frame start, three fixed steps, after Update and LateUpdate, after rendering.
    EXPECT_EQ(shown.delayedCallTime, 512u * (1 + 3 + 2 + 1));
    EXPECT_EQ(shown.skinningTime, 1024u);
    // The end-of-frame delayed call counts twice: its 512 ticks are part of the render time and
    // also part of the delayed-call time above.
    EXPECT_EQ(shown.renderTime, 2048u + 512);

    // Right after the loop only the render time of the frame just presented is left.
    const FrameStatistics& after = GetFrameStatistics();
    // This is the share that the next frame's present would show, which is why it survives while
    // the other times are back at zero.
    EXPECT_EQ(after.renderTime, 2048u + 512);
    EXPECT_EQ(after.fixedStepCount, 0);
    EXPECT_EQ(after.fixedBehaviourTime + after.physicsTime + after.behaviourTime + after.delayedCallTime +
                  after.skinningTime + after.animationTime,
              0u);
    // One tick is one nanosecond here, so the tick costs above can be compared with the statistics
    // directly.
    EXPECT_EQ(FrameTicksToNanoseconds(1234), 1234u);
}

TEST_F(PlayerLoopTest, DeviceLostAtStartSkipsTheWholeFrame)
{
    // Lost before the loop starts, unlike the rendering test below, where the loss happens inside
    // the frame.
    fakes->device.SetLostState(NullGfxDevice::kDeviceLostForever);
    Events().clear();
    uint32_t frames = GetPlayerFrameCounter();
    ScopedLogCapture log;
    EXPECT_FALSE(PlayerLoop());
    EXPECT_TRUE(Events().empty());
    // A refused frame is not counted, so the counter tells frames that ran from calls that were
    // turned away.
    EXPECT_EQ(GetPlayerFrameCounter(), frames);
    EXPECT_TRUE(
        frametest::HasLogEntry(log, "Skipped frame because GfxDevice is in invalid state (device lost)"));
    EXPECT_EQ(log.Count(), 1u);

    // A device that comes back runs the frame.
    fakes->device.SetLostState(NullGfxDevice::kDeviceLostRecoverable);
    RunFrame(1);
    EXPECT_EQ(Events(), ExpectedFrame(1, false));
}

// Has the plain signature of a slot callback and goes through the global device, so it can be put
// into a slot. The cast holds only while the installed device is a NullGfxDevice.
void LoseDeviceForever()
{
    static_cast<NullGfxDevice&>(GetGfxDevice()).SetLostState(NullGfxDevice::kDeviceLostForever);
}

void LoseDeviceWithFalseRecovery()
{
    static_cast<NullGfxDevice&>(GetGfxDevice()).SetLostState(NullGfxDevice::kDeviceLostFalseRecovery);
}

TEST_F(PlayerLoopTest, DeviceLostWhileRenderingSkipsOnlyTheDrawing)
{
    // Lost just before rendering: no cameras, no overlay, no GUI; end-frame and present still happen.
    std::vector<std::string> expected = ExpectedFrame(0, false);
    // The four entries removed from here are the offscreen cameras, the onscreen cameras, slot 16
    // and the GUI repaint. The end-of-frame delayed calls that follow stay in the list.
    auto drawn = std::find(expected.begin(), expected.end(), "rendering.RenderOffscreenCameras");
    expected.erase(drawn, drawn + 4);

    for (PlayerLoopCallback lose : {&LoseDeviceForever, &LoseDeviceWithFalseRecovery})
    {
        // The previous round left the device lost, and without this the loop would meet the loss
        // at the start of the frame instead of during it.
        fakes->device.SetLostState(NullGfxDevice::kDeviceValid);
        // This slot runs just before device.BeginFrame, so the loss takes effect after the update
        // phases and before any drawing. The replacement records nothing, which is why "slot 15"
        // is removed below.
        GetPlayerLoopCallbacks().slots[kPrepareScreenSpaceCanvases] = lose;
        int attemptsBefore = fakes->device.GetRecoveryAttemptCount();
        ScopedLogCapture log;
        time->SetTimeScale(1.0f);
        clock.AdvanceSeconds(0.1);
        Events().clear();
        // Skipped drawing still counts as a completed frame, in contrast to a device that is lost
        // at the start, where the loop returns false.
        EXPECT_TRUE(PlayerLoop());
        std::vector<std::string> withoutSlot15 = expected;
        withoutSlot15.erase(std::find(withoutSlot15.begin(), withoutSlot15.end(), "slot 15"));
        EXPECT_EQ(Events(), withoutSlot15);
        EXPECT_TRUE(frametest::HasLogEntry(
            log, "Skipped rendering frame because GfxDevice is in invalid state (device lost)"));
        EXPECT_EQ(log.Count(), 1u);
        // A device that claims recovery but stays invalid is given up after a bounded number of tries.
        int attempts = fakes->device.GetRecoveryAttemptCount() - attemptsBefore;
        // A permanent loss is given up after one attempt, a false recovery after three.
        EXPECT_EQ(attempts, lose == &LoseDeviceForever ? 1 : 3);
    }
}

bool s_InnerResult = false;
int s_InnerCalls = 0;
// Stores the result of the nested call instead of asserting on it, so the test can check it once
// the outer frame has finished.
void ReenterPlayerLoop()
{
    ++s_InnerCalls;
    s_InnerResult = PlayerLoop();
}

TEST_F(PlayerLoopTest, ReentryFromAHookIsRefusedAndTheFrameGoesOn)
{
    GetPlayerLoopCallbacks().slots[kAfterTimeUpdate] = &ReenterPlayerLoop;
    s_InnerCalls = 0;
    s_InnerResult = false;
    uint32_t frames = GetPlayerFrameCounter();
    ScopedLogCapture log;
    RunFrame(1);
    EXPECT_EQ(s_InnerCalls, 1);
    // The refused inner call still reports success. The log entry and the frame counter, which
    // rises by one and not two, show that no second frame ran.
    EXPECT_TRUE(s_InnerResult);
    EXPECT_TRUE(frametest::HasLogEntry(log, "PlayerLoop called recursively!"));
    EXPECT_EQ(log.Count(), 1u);
    std::vector<std::string> expected = ExpectedFrame(1, false);
    expected.erase(std::find(expected.begin(), expected.end(), "slot 20"));
    EXPECT_EQ(Events(), expected);
    EXPECT_EQ(GetPlayerFrameCounter(), frames + 1);
    // The guard is down again after the frame.
    GetPlayerLoopCallbacks().slots[kAfterTimeUpdate] = nullptr;
    // Also shows that the loop accepts an empty slot. A guard left up would add a second log
    // entry.
    RunFrame(0);
    EXPECT_EQ(log.Count(), 1u);
}

void RequestInputReset()
{
    GetInputManager().SetResetRequest(true);
}

TEST_F(PlayerLoopTest, InputIsResetOnlyWhenTheRequestAppearsDuringTheFrame)
{
    constexpr int kKey = 97; // "a"
    // The hook runs in the middle of the frame, so the first frame begins without a request and
    // ends with one. That change is what triggers the reset.
    GetPlayerLoopCallbacks().slots[kNavigationUpdate] = &RequestInputReset;

    input->SetKeyState(kKey, true);
    RunFrame(0);
    EXPECT_FALSE(input->GetKey(kKey)) << "a request raised during the frame resets at its end";

    // Already raised before the frame: no reset.
    input->SetKeyState(kKey, true);
    // Nothing withdraws the request after the first frame, so it is already up when this one
    // begins. The hook raises it again, but there is no change during the frame and the key stays
    // down.
    RunFrame(0);
    EXPECT_TRUE(input->GetKey(kKey));
}

TEST_F(PlayerLoopTest, MouseEventsFollowTheBuildSettingAndTheGUI)
{
    // The first number of the event changes from 0 to 1 when the GUI has used the mouse;
    // ExpectedFrame shows the 0.
    fakes->gui.mouseUsed = true;
    RunFrame(0);
    EXPECT_NE(std::find(Events().begin(), Events().end(), "scripting.DoSendMouseEvents 1 1"), Events().end());
    buildSettings->usesOnMouseEvents = false;
    RunFrame(0);
    for (const std::string& event : Events())
        EXPECT_EQ(event.find("DoSendMouseEvents"), std::string::npos);
}

TEST_F(PlayerLoopTest, TheCursorIsInsideWhenXFitsTheWidthAndYTheHeight)
{
    // The fake screen is 1136 wide and 640 high; both edges count as inside.
    struct Case
    {
        float x, y;
        bool inside;
    } cases[] = {
        {10, 700, false}, {700, 10, true}, {1136, 640, true}, {1137, 0, false},
        {0, 641, false},  {-1, 10, false}, {10, -1, false},   {0, 0, true},
    };
    // The points (10, 700) and (700, 10) catch swapped axes: 700 fits the width of 1136 but not
    // the height of 640.
    for (const Case& c : cases)
    {
        input->SetMousePosition(c.x, c.y);
        RunFrame(0);
        const std::string expected = std::string("shell.SetCursorInsideWindow ") + (c.inside ? "1" : "0");
        EXPECT_NE(std::find(Events().begin(), Events().end(), expected), Events().end()) << c.x << "," << c.y;
    }
}

// Writes the nesting depth at the moment of the call, which cannot be seen from outside once the
// brackets have closed again.
void RecordPluginEvent(int eventID)
{
    Record("plugin " + std::to_string(eventID) + " depth " +
           std::to_string(static_cast<NullGfxDevice&>(GetGfxDevice()).GetExternalRenderingDepth()));
}

TEST_F(PlayerLoopTest, RenderPluginEventsRunInsideExternalRendering)
{
    Events().clear();
    InvokeRenderPluginEvents(7);
    EXPECT_TRUE(Events().empty()) << "the engine registers no plug-in";
    ASSERT_TRUE(RegisterRenderPluginEventCallback(&RecordPluginEvent));
    InvokeRenderPluginEvents(7);
    UnregisterRenderPluginEventCallback(&RecordPluginEvent);
    EXPECT_EQ(Events(), std::vector<std::string>{"plugin 7 depth 1"});
    EXPECT_EQ(fakes->device.GetExternalRenderingDepth(), 0);
}
GfxDeviceRecorder* s_PluginDevice = nullptr;
std::string s_LastCallBeforePlugin;
// Looks at the device's call list while the plug-in runs. The last entry at that point is the call
// made just before the plug-in was reached.
void RecordLastDeviceCall(int eventID)
{
    s_LastCallBeforePlugin = s_PluginDevice->GetCalls().back() + " then plugin " + std::to_string(eventID);
}

TEST_F(PlayerLoopTest, IssuePluginEventReachesThePluginBetweenTheBrackets)
{
    GfxDeviceRecorder device;
    s_PluginDevice = &device;
    // The recorder lives on the stack, so the fake device must be put back before the test ends or
    // the global would point at a destroyed object.
    SetGfxDevice(&device);
    SetGfxPluginEventServices(&GetPlayerPluginEventServices());
    ASSERT_TRUE(RegisterRenderPluginEventCallback(&RecordLastDeviceCall));
    device.IssuePluginEvent(9);
    UnregisterRenderPluginEventCallback(&RecordLastDeviceCall);
    SetGfxPluginEventServices(nullptr);
    SetGfxDevice(&fakes->device);
    s_PluginDevice = nullptr;
    EXPECT_EQ(s_LastCallBeforePlugin, "BeginExternalRendering() then plugin 9");
    // The plug-in call itself is not a device call and leaves no entry here; its place between the
    // two brackets comes from the string captured above.
    const std::vector<std::string> expected = {"IssuePluginEvent(9)", "BeginExternalRendering()",
                                               "EndExternalRendering()"};
    EXPECT_EQ(device.GetCalls(), expected);
}
} // namespace
