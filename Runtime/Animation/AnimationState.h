#pragma once

// AnimationState: the playback state of one clip inside a legacy Animation: weight, running and sample
// time, speed, layer, wrap mode, the fade towards a target weight and a cursor into the clip's events,
// which it delivers to the scripts of the receiving component's game object as its time passes them.
// Scripts reach a state through one managed KavraEngine.AnimationState per state, which the state keeps
// alive and cuts loose when it goes. Main thread only; event handlers may change the very state that
// delivers (time, speed, stop, play) and the update respects it.

#include <bit>
#include <cstdint>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Foundation/Containers/EngineString.h"
#include "Runtime/Scripting/ScriptingManager.h"

class Component;

// Stored as the clip's and the component's m_WrapMode; any other value is invalid.
enum class WrapMode : int32_t
{
    Inherit = 0,
    PlayOnce = 1,
    Repeat = 2,
    Bounce = 4,
    ClampHold = 8,
};

enum class EventCursorSync : int32_t
{
    Synced = 0,
    // The time, the direction or the play state changed: the cursor is found again from the sample time.
    ResyncPending,
    // A resync found no event in the direction of play; the cursor kept its value.
    ResyncMissed,
    // A handler set the speed to 0: the cursor stays on the event just delivered.
    PausedOnEvent,
};

struct AnimationTimeRange
{
    float start = 0.0f;
    float end = 0.0f;
};

// The running time t mapped into the range by the mode. A range of length 0 maps every time outside it
// to its start under Repeat and Bounce.
float WrapAnimationTime(const AnimationTimeRange& range, WrapMode mode, float t);

// The base holds the handle of the managed wrapper, whose native pointer is this state.
class AnimationState : public TrackedScriptingRecord
{
public:
    static constexpr int32_t kDirtyRebind = 1;
    static constexpr int32_t kDirtySort = 2;
    // Just above the activity threshold of the sampling: the final sample of a faded state still counts.
    static constexpr float kFinalSampleWeight = std::bit_cast<float>(0x38D1ECC8u);

    AnimationState() = default;
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;
    // Releases the wrapper (its native pointer cleared), leaves the clip's list, frees an owned table.
    ~AnimationState();

    void Init(const char* name, AnimationClip* clip, WrapMode wrapMode, bool isClone, double now);

    void SetTime(float t);
    void SetSpeed(float s);
    void SetWrapMode(WrapMode mode);
    // Enabling measures the next update from the time manager's current time.
    void SetEnabled(bool enabled);
    void SetWeight(float w, bool stopWhenFaded);
    // The weight alone: a running fade and its flags are left as they are.
    void SetWeightAsIs(float w) { m_Weight = w; }
    void FadeTo(float target, float length, bool stopWhenFaded);
    void SetAutoFadeLength(float length) { m_AutoFadeLength = length; }
    void Stop();
    // One weight step of the running fade; true when it ended and stopped the state.
    bool UpdateFading(bool snap, float dt);

    // Advances by the time since the last update, delivers the events passed to the receiver's scripts
    // and runs fading; true when the state stopped in this update because a fade ended.
    bool UpdateTime(double now, Component& receiver);

    void PrepareFinalSample();
    void RestoreAfterFinalSample();

    // A zeroed owned table of count slots; each slot points at this state's curve of that binding (an
    // AnimationCurve, AnimationCurveVec3 or AnimationCurveQuat, as the binding's kind says) or is null.
    void AllocateCurveTable(int count);
    void ReleaseCurveTable();
    void ShareCurveTable(const AnimationState& other);
    void** GetCurveTable() const { return m_CurveTable; }
    bool OwnsCurveTable() const { return m_OwnsCurveTable; }

    // The clip was reloaded (range and events refreshed) or, for null, is being destroyed (forgotten).
    void ClipChanged(AnimationClip* clip);

    // Pass number of a running time under Bounce: even passes run from start to end, odd ones back.
    int PassNumber(double t) const;

    const EngineString& GetName() const { return m_Name; }
    const EngineString& GetSourceName() const { return m_SourceName; }
    void SetSourceName(const char* name) { m_SourceName = name; }
    void SetMarkedForDestruction() { m_MarkedForDestruction = true; }
    AnimationClip* GetClip() const { return m_Clip; }
    const AnimationTimeRange& GetRange() const { return m_Range; }
    float GetLength() const { return m_Range.end; }
    float GetWeight() const { return m_Weight; }
    float GetSampleTime() const { return m_SampleTime; }
    double GetTime() const { return m_Time; }
    double GetLastStamp() const { return m_LastStamp; }
    int32_t GetLayer() const { return m_Layer; }
    void SetLayer(int32_t layer)
    {
        m_Layer = layer;
        m_DirtyBits |= kDirtySort;
    }
    float GetSpeed() const { return m_Speed; }
    float GetStopTime() const { return m_StopTime; }
    float GetAutoFadeLength() const { return m_AutoFadeLength; }
    float GetTargetWeight() const { return m_TargetWeight; }
    float GetFadeRate() const { return m_FadeRate; }
    WrapMode GetWrapMode() const { return m_WrapMode; }
    bool IsFading() const { return m_Fading; }
    bool GetEnabled() const { return m_Enabled; }
    bool GetStopWhenFaded() const { return m_StopWhenFaded; }
    bool IsQueuedClone() const { return m_QueuedClone; }
    void SetQueuedClone(bool queued) { m_QueuedClone = queued; }
    bool IsAutoFadeOutBegun() const { return m_AutoFadeOutBegun; }
    bool IsMarkedForDestruction() const { return m_MarkedForDestruction; }
    bool ClipHasEvents() const { return m_ClipHasEvents; }
    bool IsClone() const { return m_IsClone; }
    int32_t GetEventCursor() const { return m_EventCursor; }
    EventCursorSync GetEventCursorSync() const { return m_EventCursorSync; }
    int32_t GetDirtyBits() const { return m_DirtyBits; }
    void SetDirtyBits(int32_t bits) { m_DirtyBits = bits; }
    float GetSavedSampleTime() const { return m_SavedSampleTime; }

private:
    float Wrap(float t) const { return WrapAnimationTime(m_Range, m_WrapMode, t); }
    void UpdateStopTime();
    // The event walk towards the limit; true when a handler interrupted it.
    bool FireEvents(bool forward, float limit, Component& receiver);
    // The running time at which the current pass is at the clip time t.
    double RunningTimeAt(float t) const;
    bool UpdateFadeAndAutoStop(float dt);

    void** m_CurveTable = nullptr;
    float m_Weight = 0.0f;
    float m_SampleTime = 0.0f;
    double m_Time = 0.0;
    double m_LastStamp = 0.0;
    int32_t m_Layer = 0;
    float m_Speed = 1.0f;
    float m_StopTime = 0.0f;
    float m_AutoFadeLength = 0.0f;
    float m_TargetWeight = 0.0f;
    float m_FadeRate = 0.0f;
    bool m_Fading = false;
    bool m_Enabled = false;
    bool m_StopWhenFaded = false;
    bool m_QueuedClone = false;
    bool m_OwnsCurveTable = false;
    bool m_AutoFadeOutBegun = false;
    bool m_MarkedForDestruction = false;
    bool m_ClipHasEvents = false;
    bool m_IsClone = false;
    int32_t m_EventCursor = -1;
    EventCursorSync m_EventCursorSync = EventCursorSync::ResyncPending;
    int32_t m_DirtyBits = kDirtyRebind | kDirtySort;
    WrapMode m_WrapMode = WrapMode::Inherit;
    float m_SavedSampleTime = 0.0f;
    float m_SavedWeight = 0.0f;
    AnimationTimeRange m_Range;
    AnimationClip* m_Clip = nullptr;
    AnimationClipStateLink m_ClipLink;
    EngineString m_Name;
    EngineString m_SourceName;
};

// The one managed KavraEngine.AnimationState of the state: the live one, else a new one (made without a
// constructor) that the state keeps. Null for a null state or without the managed class.
ScriptingObjectPtr GetOrCreateStateWrapper(AnimationState* state);
// The state a managed KavraEngine.AnimationState stands for; null for null or a wrapper cut loose.
AnimationState* StateFromWrapper(ScriptingObjectPtr wrapper);

// Installed as the clip-changed callback by the legacy animation module: every state of the list takes
// the clip's new range and events, or, for a clip being destroyed, forgets it; each gets dirty bit 0.
void LegacyClipChanged(AnimationClip* clip, AnimationClipStateList& states);
