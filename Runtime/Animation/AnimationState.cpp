/*
 * Advances the playback clock of one clip state and derives from it the sample time, the events to
 * deliver and the weight. UpdateTime drives an update: it moves the running time, wraps it into
 * the clip's range, walks the event cursor there through FireEvents and ends in
 * UpdateFadeAndAutoStop, which may stop the state. Handlers run in the middle of that walk and may
 * call the setters, which signal the change through m_EventCursorSync. A state stopped by its fade
 * can be sampled once more between PrepareFinalSample and RestoreAfterFinalSample.
 */
#include "Runtime/Animation/AnimationState.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "Runtime/Animation/AnimationEventDelivery.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingRecord.h"

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Bits 0xBF7FFFFF: a negative pass quotient is moved just short of the next integer down.
constexpr float kNegativePassBias = -0.99999994f;

int Sign(float value)
{
    return value > 0.0f ? 1 : value < 0.0f ? -1 : 0;
}

bool StopsAtTheEnd(WrapMode mode)
{
    return mode == WrapMode::Inherit || mode == WrapMode::PlayOnce;
}
} // namespace

float WrapAnimationTime(const AnimationTimeRange& range, WrapMode mode, float t)
{
    // The range is half open: a time inside it is returned unchanged in every mode, but t equal to
    // end goes on to the switch, where Repeat turns it into start and ClampHold into end.
    if (t >= range.start && t < range.end)
        return t;
    const float length = range.end - range.start;
    switch (mode)
    {
    case WrapMode::PlayOnce:
    case WrapMode::ClampHold:
        return t >= range.end ? range.end : range.start;
    case WrapMode::Repeat:
    {
        if (!(length > 0.0f))
            return range.start;
        const float offset = t - range.start;
        // Rounding down, not towards zero, also brings times before the start into the range: for
        // range 0 to 2 and t = -0.5 the floor is -1, which gives -0.5 + 2 = 1.5.
        return range.start + (offset - length * std::floor(offset / length));
    }
    case WrapMode::Bounce:
    {
        if (!(length > 0.0f))
            return range.start;
        const float offset = t - range.start;
        const float twice = 2.0f * length;
        const float m = offset - twice * std::floor(offset / twice);
        // m is the place within one trip there and back, and its second half is folded over: range
        // 0 to 2 and t = 3 give m = 3 and 2 - |3 - 2| = 1.
        return range.start + (length - std::fabs(m - length));
    }
    default:
        return t;
    }
}

AnimationState::~AnimationState()
{
    ReleaseTrackedWrapper(this);
    // Otherwise LegacyClipChanged would still reach the destroyed state through the clip's list.
    m_ClipLink.Unlink();
    ReleaseCurveTable();
}

void AnimationState::Init(const char* name, AnimationClip* clip, WrapMode wrapMode, bool isClone, double now)
{
    m_IsClone = isClone;
    m_ClipHasEvents = false;
    m_Clip = clip;
    if (clip != nullptr)
    {
        clip->GetRange(m_Range.start, m_Range.end);
        m_ClipLink.state = this;
        clip->GetStateList().push_back(m_ClipLink);
        m_Name = name;
        m_ClipHasEvents = clip->HasEvents();
    }
    m_Weight = 0.0f;
    m_AutoFadeLength = 0.0f;
    m_SampleTime = 0.0f;
    m_EventCursor = -1;
    m_Time = 0.0;
    m_LastStamp = now;
    m_Layer = 0;
    m_Speed = 1.0f;
    m_Fading = false;
    m_Enabled = false;
    m_StopWhenFaded = false;
    m_QueuedClone = false;
    m_AutoFadeOutBegun = false;
    m_MarkedForDestruction = false;
    m_EventCursorSync = EventCursorSync::ResyncPending;
    // Computes the sample time and the stop time, so range, running time and speed must be set
    // before this call.
    SetWrapMode(wrapMode);
    m_Time = 0.0;
    m_SampleTime = Wrap(0.0f);
    m_EventCursorSync = EventCursorSync::ResyncPending;
    m_DirtyBits = kDirtyRebind | kDirtySort;
}

void AnimationState::UpdateStopTime()
{
    if (StopsAtTheEnd(m_WrapMode))
        m_StopTime = m_Speed < 0.0f ? m_Range.start : m_Range.end;
    else
        m_StopTime = m_Speed < 0.0f ? -kInfinity : kInfinity;
}

void AnimationState::SetWrapMode(WrapMode mode)
{
    m_WrapMode = mode;
    m_SampleTime = Wrap(float(m_Time));
    UpdateStopTime();
}

int AnimationState::PassNumber(double t) const
{
    const double length = double(m_Range.end) - double(m_Range.start);
    if (!(length > 0.0))
        return 0;
    float q = float((t - double(m_Range.start)) / length);
    // The cast below truncates towards zero, so a negative quotient is shifted first: start 0,
    // length 2 and t = -1 give q = -0.5, about -1.5 after the shift, and so pass -1, an odd one
    // that runs back.
    if (q < 0.0f)
        q += kNegativePassBias;
    // Times too far out to count their passes (and NaN) stay in pass 0 rather than overflow the count.
    if (!(std::fabs(q) < 1e9f))
        return 0;
    return int(q);
}

void AnimationState::SetSpeed(float s)
{
    // The cursor still stands on the event whose handler paused the state, so resuming steps over
    // it; otherwise it would be delivered a second time. An odd Bounce pass runs through the clip
    // against the sign of the speed.
    if (m_EventCursorSync == EventCursorSync::PausedOnEvent && s != 0.0f)
    {
        int direction = Sign(s);
        if (m_WrapMode == WrapMode::Bounce && (PassNumber(m_Time) & 1) != 0)
            direction = -direction;
        m_EventCursorSync = EventCursorSync::Synced;
        m_EventCursor += direction;
    }
    else if (m_EventCursorSync != EventCursorSync::PausedOnEvent && Sign(m_Speed) != Sign(s))
    {
        m_EventCursorSync = EventCursorSync::ResyncPending;
    }
    m_Speed = s;
    UpdateStopTime();
}

void AnimationState::SetEnabled(bool enabled)
{
    // Just the change from off to on resets the stamp: time spent disabled must not count as
    // elapsed, and enabling a running state again must not lose the time since its last update.
    if (enabled && !m_Enabled)
    {
        const TimeManager* time = GetTimeManagerPtr();
        m_LastStamp = time != nullptr ? time->GetCurTime() : 0.0;
    }
    m_Enabled = enabled;
}

void AnimationState::SetTime(float t)
{
    m_Time = double(t);
    m_SampleTime = Wrap(t);
    m_EventCursorSync = EventCursorSync::ResyncPending;
}

void AnimationState::SetWeight(float w, bool stopWhenFaded)
{
    m_Weight = w;
    m_Fading = false;
    m_AutoFadeOutBegun = false;
    m_StopWhenFaded = stopWhenFaded;
}

void AnimationState::FadeTo(float target, float length, bool stopWhenFaded)
{
    const float rate =
        double(length) > 0.001 ? (target - m_Weight) / length : (target - m_Weight) * 100000.0f;
    // Repeating the call during a fade would slow it each time, as less weight is left to cover: a
    // one second fade from 0 to 1 has rate 1, but asked for again at 0.5 it would get 0.5. The
    // faster rate stays.
    const bool keepFasterFade =
        m_Fading && std::fabs(m_TargetWeight - target) < 0.0001f && std::fabs(m_FadeRate) > std::fabs(rate);
    if (!keepFasterFade)
        m_FadeRate = rate;
    // With the weight already at its target the rate is 0 and the fade would never overshoot; the
    // huge rate makes the next step of nonzero length end it.
    if (std::fabs(m_FadeRate) < 0.0001f)
        m_FadeRate = 100000.0f;
    m_TargetWeight = target;
    m_Fading = true;
    m_AutoFadeOutBegun = false;
    m_StopWhenFaded = stopWhenFaded;
}

bool AnimationState::UpdateFading(bool snap, float dt)
{
    m_Weight += m_FadeRate * dt;
    const bool arrived = snap || (m_FadeRate > 0.0f && m_Weight > m_TargetWeight) ||
                         (m_FadeRate <= 0.0f && m_Weight < m_TargetWeight);
    if (!arrived)
        return false;
    m_Weight = m_TargetWeight;
    m_Fading = false;
    m_AutoFadeOutBegun = false;
    if (!m_StopWhenFaded)
        return false;
    // Saved before Stop resets the sample time, so that PrepareFinalSample can bring back the last
    // pose.
    m_SavedSampleTime = m_SampleTime;
    Stop();
    return true;
}

void AnimationState::Stop()
{
    // Must be tested before m_Enabled is cleared: a queued clone is marked when it is stopped
    // while enabled, not when it was idle.
    if (m_Enabled && m_QueuedClone)
        m_MarkedForDestruction = true;
    m_Enabled = false;
    m_Time = 0.0;
    m_SampleTime = Wrap(0.0f);
    m_Fading = false;
    m_StopWhenFaded = false;
    m_EventCursorSync = EventCursorSync::ResyncPending;
}

double AnimationState::RunningTimeAt(float t) const
{
    const double start = m_Range.start;
    const double length = double(m_Range.end) - start;
    if (!(length > 0.0) || !std::isfinite(m_Time))
        return t;
    // Keeps the pass of the running time and replaces the place in it: range 0 to 2, m_Time = 5.5
    // and t = 1 give 2 * 2 + 1 = 5.
    if (m_WrapMode == WrapMode::Repeat)
        return start + length * std::floor((m_Time - start) / length) + (double(t) - start);
    if (m_WrapMode == WrapMode::Bounce)
    {
        const int pass = PassNumber(m_Time);
        if ((pass & 1) == 0)
            return start + length * pass + (double(t) - start);
        return start + length * (pass + 1) - (double(t) - start);
    }
    return t;
}

bool AnimationState::FireEvents(bool forward, float limit, Component& receiver)
{
    if (m_Clip == nullptr)
        return false;
    if (m_EventCursorSync == EventCursorSync::ResyncPending)
    {
        // The search relies on the events being sorted by time. An event exactly at the sample
        // time counts as still ahead in both directions, so it is delivered after a SetTime onto
        // it.
        const std::vector<AnimationEvent>& events = m_Clip->GetEvents();
        const int count = int(events.size());
        int found = -1;
        if (forward)
        {
            for (int i = 0; i < count && found < 0; ++i)
                if (events[size_t(i)].time >= m_SampleTime)
                    found = i;
        }
        else
        {
            for (int i = count - 1; i >= 0 && found < 0; --i)
                if (events[size_t(i)].time <= m_SampleTime)
                    found = i;
        }
        if (found >= 0)
        {
            m_EventCursor = found;
            m_EventCursorSync = EventCursorSync::Synced;
        }
        else
        {
            m_EventCursorSync = EventCursorSync::ResyncMissed;
        }
    }

    const float startSampleTime = m_SampleTime;
    const int startSign = Sign(m_Speed);
    // The list is read again after every delivery: a handler cannot change it, but the clip may be
    // forgotten meanwhile.
    while (m_Clip != nullptr && m_EventCursor >= 0 && m_EventCursor < int(m_Clip->GetEvents().size()))
    {
        AnimationEvent& event = m_Clip->GetEvents()[size_t(m_EventCursor)];
        const float eventTime = event.time;
        // An event exactly at the limit is delivered now and the cursor moves past it, so the next
        // update, which starts from there, does not repeat it.
        if (forward ? eventTime > limit : eventTime < limit)
            break;
        FireAnimationEvent(event, this, receiver);
        if (m_EventCursorSync == EventCursorSync::ResyncPending)
        {
            // A handler reversed or paused the state where it stood: it turns at the event.
            if (Sign(m_Speed) != startSign && m_SampleTime == startSampleTime)
            {
                // UpdateTime has already moved the running time by the whole step, so both times
                // are pulled back to the event.
                m_SampleTime = eventTime;
                m_Time = RunningTimeAt(eventTime);
                if (m_Speed == 0.0f)
                {
                    m_EventCursorSync = EventCursorSync::PausedOnEvent;
                }
                else
                {
                    // The event just delivered is now behind the state, so the cursor goes to its
                    // neighbour in the new direction.
                    m_EventCursor += forward ? -1 : 1;
                    m_EventCursorSync = EventCursorSync::Synced;
                }
            }
            return true;
        }
        m_EventCursor += forward ? 1 : -1;
    }
    return false;
}

bool AnimationState::UpdateTime(double now, Component& receiver)
{
    const float dt = float(now - m_LastStamp);
    m_LastStamp = now;
    const float step = m_Speed * dt;
    if (step != 0.0f)
    {
        const double t0 = m_Time;
        m_Time += double(step);
        const double t1 = m_Time;
        const float w0 = m_SampleTime;
        const float candidate = w0 + step;
        const bool forward = m_Speed >= 0.0f;
        const bool events = m_ClipHasEvents;
        const float start = m_Range.start;
        const float end = m_Range.end;
        const double length = double(end) - double(start);
        float w1 = candidate;
        switch (m_WrapMode)
        {
        case WrapMode::Inherit:
            if (events)
                FireEvents(forward, w1, receiver);
            break;
        case WrapMode::PlayOnce:
        case WrapMode::ClampHold:
            w1 = float(t1) >= end ? end : float(t1) < start ? start : float(t1);
            // The limit is the unclamped time: with end = 1 and t1 = 1.2 the sample time stops at
            // 1, yet an event at 1.1 is still delivered.
            if (events)
                FireEvents(forward, float(t1), receiver);
            break;
        case WrapMode::Repeat:
        {
            // A clip without length has nothing to wrap around.
            const bool wraps = length > 0.0 && (candidate >= end || candidate < start);
            if (!wraps)
            {
                if (!(length > 0.0))
                    w1 = start;
                if (events)
                    FireEvents(forward, w1, receiver);
                break;
            }
            w1 = float(double(start) + (t1 - start) - length * std::floor((t1 - start) / length));
            if (candidate >= end)
            {
                if (events && !FireEvents(forward, end, receiver))
                {
                    // The cursor is set by hand because m_SampleTime still holds the time before
                    // the wrap, and a resync would search from there. For range 0 to 2, a step
                    // from 1.5 to 2.5 walks 1.5 to 2 first, then 0 to 0.5.
                    m_EventCursor = 0;
                    m_EventCursorSync = EventCursorSync::Synced;
                    FireEvents(forward, w1, receiver);
                }
            }
            else if (events && !FireEvents(false, start, receiver))
            {
                m_EventCursor = m_Clip != nullptr ? int(m_Clip->GetEvents().size()) - 1 : -1;
                m_EventCursorSync = EventCursorSync::Synced;
                FireEvents(false, w1, receiver);
            }
            break;
        }
        case WrapMode::Bounce:
        {
            w1 = Wrap(float(t1));
            const int p0 = PassNumber(t0);
            const int p1 = PassNumber(t1);
            // The walk needs the direction within the clip, not the sign of the speed: in an odd
            // pass a positive speed moves towards the start.
            const bool towardsEnd = forward != ((p1 & 1) != 0);
            if (!events)
                break;
            if (p0 == p1 || !(length > 0.0))
            {
                FireEvents(towardsEnd, w1, receiver);
            }
            else if (towardsEnd)
            {
                // Turned at the start.
                if (!FireEvents(false, start, receiver) && m_Clip != nullptr)
                {
                    const std::vector<AnimationEvent>& list = m_Clip->GetEvents();
                    // An event exactly on the start was delivered by the walk down to it, so the
                    // walk back up begins after it.
                    m_EventCursor = !list.empty() && list.front().time == start ? 1 : 0;
                    m_EventCursorSync = EventCursorSync::Synced;
                    FireEvents(true, w1, receiver);
                }
            }
            else if (!FireEvents(true, end, receiver) && m_Clip != nullptr)
            {
                // Turned at the end.
                const std::vector<AnimationEvent>& list = m_Clip->GetEvents();
                const int count = int(list.size());
                m_EventCursor = count > 0 && list.back().time == end ? count - 2 : count - 1;
                m_EventCursorSync = EventCursorSync::Synced;
                FireEvents(false, w1, receiver);
            }
            break;
        }
        default:
            ErrorString("Unknown wrapMode");
            break;
        }
        // A sample time that changed during delivery was set by a handler or by the turn at an
        // event, and it wins over w1.
        if (m_SampleTime == w0)
            m_SampleTime = w1;
    }
    return UpdateFadeAndAutoStop(dt);
}

bool AnimationState::UpdateFadeAndAutoStop(float dt)
{
    bool result = false;
    if (!m_AutoFadeOutBegun && StopsAtTheEnd(m_WrapMode))
    {
        const double stop = m_StopTime;
        const double fade = m_AutoFadeLength;
        // How far the time is past the point where the fade-out begins: forward with stop 2, fade
        // 0.5 and time 1.6 it is 0.1, so the fade's first step makes up for that 0.1.
        const float over = float(m_Speed >= 0.0f ? m_Time - (stop - fade) : (stop + fade) - m_Time);
        if (over > 0.0f)
        {
            FadeTo(0.0f, m_AutoFadeLength, true);
            // Set after FadeTo, which clears the flag; it keeps later updates from starting the
            // fade-out anew.
            m_AutoFadeOutBegun = true;
            result = UpdateFading(m_AutoFadeLength == 0.0f, over);
        }
    }
    if (m_Fading)
        result = UpdateFading(false, dt);
    return result;
}

void AnimationState::PrepareFinalSample()
{
    // The swap brings in the pose saved before the stop and parks the reset sample time, which the
    // second swap in RestoreAfterFinalSample puts back. The two calls must therefore come as a
    // pair.
    std::swap(m_SampleTime, m_SavedSampleTime);
    m_SavedWeight = m_Weight;
    m_Weight = kFinalSampleWeight;
    m_Enabled = true;
}

void AnimationState::RestoreAfterFinalSample()
{
    std::swap(m_SampleTime, m_SavedSampleTime);
    m_Weight = m_SavedWeight;
    m_Enabled = false;
}

void AnimationState::AllocateCurveTable(int count)
{
    ReleaseCurveTable();
    if (count <= 0)
        return;
    m_CurveTable = static_cast<void**>(KAVRA_MALLOC(kMemAnimation, sizeof(void*) * size_t(count)));
    std::memset(static_cast<void*>(m_CurveTable), 0, sizeof(void*) * size_t(count));
    m_OwnsCurveTable = true;
}

void AnimationState::ReleaseCurveTable()
{
    if (m_OwnsCurveTable && m_CurveTable != nullptr)
        KAVRA_FREE(kMemAnimation, m_CurveTable);
    m_CurveTable = nullptr;
    m_OwnsCurveTable = false;
}

void AnimationState::ShareCurveTable(const AnimationState& other)
{
    // The table is borrowed, not copied: the other state stays its owner and must not release it
    // while this one still uses it.
    ReleaseCurveTable();
    m_CurveTable = other.m_CurveTable;
    m_OwnsCurveTable = false;
}

void AnimationState::ClipChanged(AnimationClip* clip)
{
    if (clip != nullptr)
    {
        clip->GetRange(m_Range.start, m_Range.end);
        m_ClipHasEvents = clip->HasEvents();
    }
    else
    {
        m_Clip = nullptr;
        m_ClipHasEvents = false;
    }
    m_DirtyBits |= kDirtyRebind;
}

ScriptingObjectPtr GetOrCreateStateWrapper(AnimationState* state)
{
    return GetOrCreateTrackedWrapper(state, GetCommonScriptingClasses().animationState);
}

AnimationState* StateFromWrapper(ScriptingObjectPtr wrapper)
{
    // The casts check nothing at run time, so the wrapper must be one made for an AnimationState.
    return static_cast<AnimationState*>(static_cast<TrackedScriptingRecord*>(
        wrapper != nullptr ? ScriptingObjectGetTrackedRecord(wrapper) : nullptr));
}

void LegacyClipChanged(AnimationClip* clip, AnimationClipStateList& states)
{
    states.ForEach(
        [clip](AnimationClipStateLink& link)
        {
            if (link.state != nullptr)
                link.state->ClipChanged(clip);
        });
    // Comes after the walk: with the links gone first, the states could no longer be told to
    // forget the clip.
    if (clip == nullptr)
        states.UnlinkAll();
}
