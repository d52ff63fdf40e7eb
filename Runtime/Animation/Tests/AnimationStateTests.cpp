// Animation states driven through their own operations over clips made by the clip writer, with the
// events delivered to a Listener behaviour of the receiving game object.

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Animation/Tests/AnimationEventTestSupport.h"
#include "Managed/KavraEngine/Animation/AnimationEvent.h"

namespace
{
using animationtest::AnimationEventTest;
using animationtest::Listened;

constexpr float kNaNTime = std::numeric_limits<float>::quiet_NaN();

// Gives the raw bits of a float so that a weight can be compared exactly, where a decimal literal
// would hide a difference in the last place. The copy through memcpy avoids reading the float
// through a pointer of another type, which is undefined behaviour.
uint32_t FloatBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return bits;
}

bool Logged(const ScopedLogCapture& capture, const std::string& text)
{
    for (const std::string& entry : capture.Texts())
        if (entry.find(text) != std::string::npos)
            return true;
    return false;
}

// Counts log entries, not occurrences: an entry that holds the text twice still adds 1. The tests
// use it where one message per update or per receiver is the point.
int CountLogged(const ScopedLogCapture& capture, const std::string& text)
{
    int count = 0;
    for (const std::string& entry : capture.Texts())
        count += entry.find(text) != std::string::npos ? 1 : 0;
    return count;
}

using Calls = std::vector<std::string>;
} // namespace

TEST(AnimationStateWrap, WrapAnimationTimeByMode)
{
    // The range starts at 1, not 0, so a wrap that forgot to subtract the start would show. Repeat
    // at 0.5 is 0.5 before the start and lands 0.5 before the end, at 2.5. Bounce has a period of
    // 4: 5.5 is 4.5 past the start, 0.5 into the next period, so 1.5. Inherit and the undefined
    // mode 3 return the time unchanged.
    const AnimationTimeRange range{1.0f, 3.0f};
    struct Row
    {
        WrapMode mode;
        float t;
        float expected;
    };
    const Row rows[] = {
        {WrapMode::PlayOnce, 2.0f, 2.0f},   {WrapMode::PlayOnce, 3.5f, 3.0f},
        {WrapMode::PlayOnce, 0.5f, 1.0f},   {WrapMode::ClampHold, 3.0f, 3.0f},
        {WrapMode::ClampHold, -9.0f, 1.0f}, {WrapMode::Repeat, 3.0f, 1.0f},
        {WrapMode::Repeat, 3.5f, 1.5f},     {WrapMode::Repeat, 0.5f, 2.5f},
        {WrapMode::Repeat, 7.25f, 1.25f},   {WrapMode::Bounce, 3.0f, 3.0f},
        {WrapMode::Bounce, 3.5f, 2.5f},     {WrapMode::Bounce, 5.5f, 1.5f},
        {WrapMode::Bounce, 0.5f, 1.5f},     {WrapMode::Inherit, 7.0f, 7.0f},
        {WrapMode(3), -2.0f, -2.0f},        {WrapMode::Repeat, 2.999f, 2.999f},
    };
    for (const Row& row : rows)
        EXPECT_FLOAT_EQ(WrapAnimationTime(range, row.mode, row.t), row.expected)
            << int(row.mode) << " " << row.t;
    // A clip without length: no division, everything outside maps to its start.
    const AnimationTimeRange point{1.0f, 1.0f};
    for (WrapMode mode : {WrapMode::Repeat, WrapMode::Bounce})
        for (float t : {0.0f, 1.0f, 5.0f})
            EXPECT_EQ(WrapAnimationTime(point, mode, t), 1.0f) << int(mode) << " " << t;
    // NaN passes through a mode that does not wrap, but clamping has to turn it into a number, so
    // the result of PlayOnce can be used as a sample time.
    EXPECT_TRUE(std::isnan(WrapAnimationTime(range, WrapMode::Inherit, kNaNTime)));
    EXPECT_FALSE(std::isnan(WrapAnimationTime(range, WrapMode::PlayOnce, kNaNTime)));
}

TEST_F(AnimationEventTest, InitStartsDisabledAtTimeZeroLinkedToTheClip)
{
    AnimationClip& clip = MakeClip(0.5f, 2.0f, {{1.0f, "Hit"}});
    AnimationState state;
    state.Init("Walk", &clip, WrapMode::Repeat, true, 4.0);
    EXPECT_EQ(state.GetName(), "Walk");
    EXPECT_EQ(state.GetClip(), &clip);
    EXPECT_EQ(state.GetRange().start, 0.5f);
    // The length is the end time of the range, 2.0, and not the span of 1.5 between start and end.
    EXPECT_EQ(state.GetLength(), 2.0f);
    EXPECT_TRUE(state.ClipHasEvents());
    EXPECT_TRUE(state.IsClone());
    EXPECT_FALSE(state.GetEnabled());
    EXPECT_EQ(state.GetWeight(), 0.0f);
    EXPECT_EQ(state.GetTime(), 0.0);
    // 0 lies before the range: Repeat maps it into the clip.
    EXPECT_FLOAT_EQ(state.GetSampleTime(), 1.5f);
    EXPECT_EQ(state.GetLastStamp(), 4.0);
    EXPECT_EQ(state.GetSpeed(), 1.0f);
    EXPECT_EQ(state.GetEventCursor(), -1);
    EXPECT_EQ(state.GetEventCursorSync(), EventCursorSync::ResyncPending);
    EXPECT_EQ(state.GetDirtyBits(), 3);
    // The stop time lies in the direction of play. A mode that never ends has it at plus infinity,
    // or at minus infinity when playing backwards, so a comparison with the current time never
    // reports a stop. PlayOnce has the end of the range, 2.0, and with negative speed its start,
    // 0.5.
    EXPECT_EQ(state.GetStopTime(), std::numeric_limits<float>::infinity());
    // Init enters the state in the clip's own list of states.
    EXPECT_FALSE(clip.GetStateList().empty());
    // Stop times follow the mode and the speed's sign.
    state.SetWrapMode(WrapMode::PlayOnce);
    EXPECT_EQ(state.GetStopTime(), 2.0f);
    state.SetSpeed(-1.0f);
    EXPECT_EQ(state.GetStopTime(), 0.5f);
    state.SetWrapMode(WrapMode::ClampHold);
    EXPECT_EQ(state.GetStopTime(), -std::numeric_limits<float>::infinity());
}

TEST_F(AnimationEventTest, APlayOnceStateStopsInTheUpdateThatPassesItsEnd)
{
    AnimationClip& clip = MakeClip(0.0f, 2.0f, {});
    AnimationState& state = Play(clip, WrapMode::PlayOnce);
    // Starts as the opposite of what the first step must report, so the check below also proves
    // that Step writes the flag.
    bool stopped = true;
    Step(state, 1.0, &stopped);
    EXPECT_FALSE(stopped);
    EXPECT_FLOAT_EQ(state.GetSampleTime(), 1.0f);
    // The time would become 1.0 + 1.5 = 2.5, past the end at 2.0. The state is disabled and its
    // time and weight are reset within this same update, not in the next one.
    Step(state, 1.5, &stopped);
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(state.GetEnabled());
    EXPECT_EQ(state.GetTime(), 0.0);
    EXPECT_EQ(state.GetWeight(), 0.0f);
    // The end pose is kept aside for the final sample.
    EXPECT_FLOAT_EQ(state.GetSavedSampleTime(), 2.0f);
    // The stop has already reset the state, so the end pose needs a short revival: the saved time
    // 2.0 becomes the sample time, and the state is enabled with a tiny weight that is not zero.
    // RestoreAfterFinalSample must follow, or the stopped state would stay enabled.
    state.PrepareFinalSample();
    EXPECT_FLOAT_EQ(state.GetSampleTime(), 2.0f);
    EXPECT_EQ(FloatBits(state.GetWeight()), 0x38D1ECC8u);
    EXPECT_TRUE(state.GetEnabled());
    state.RestoreAfterFinalSample();
    EXPECT_EQ(state.GetSampleTime(), 0.0f);
    EXPECT_EQ(state.GetWeight(), 0.0f);
    EXPECT_FALSE(state.GetEnabled());
}

TEST_F(AnimationEventTest, ACrossFadedPlayOnceStateFadesOutFromItsLastHalfSecond)
{
    AnimationClip& clip = MakeClip(0.0f, 2.0f, {});
    AnimationState& state = Play(clip, WrapMode::PlayOnce);
    state.SetAutoFadeLength(0.5f);
    bool stopped = false;
    // Six steps of 0.25 reach 1.5, exactly 0.5 before the end. Quarters are exact in binary, so
    // the time is at the threshold and not past it, and the fade has not begun.
    for (int i = 0; i < 6; ++i)
        Step(state, 0.25, &stopped);
    EXPECT_FALSE(state.IsFading());
    EXPECT_EQ(state.GetWeight(), 1.0f);
    // At 1.75 the fade begins 0.25 in (the first step by `over`), then steps by dt in the same update.
    Step(state, 0.25, &stopped);
    EXPECT_FALSE(stopped);
    EXPECT_TRUE(state.IsAutoFadeOutBegun());
    // The rate is the full weight over the fade length, -1 / 0.5 = -2 per second. Both steps fall
    // into this update: 0.25 past the threshold takes off 0.5, and the update's own 0.25 takes off
    // the other 0.5. The weight is then 0, yet the state still counts as fading and enabled until
    // the next update.
    EXPECT_FLOAT_EQ(state.GetFadeRate(), -2.0f);
    EXPECT_FLOAT_EQ(state.GetWeight(), 0.0f);
    EXPECT_TRUE(state.IsFading());
    Step(state, 0.25, &stopped);
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(state.GetEnabled());
    EXPECT_EQ(state.GetWeight(), 0.0f);
}

TEST_F(AnimationEventTest, FadeRatesAndTheirLimits)
{
    AnimationClip& clip = MakeClip(0.0f, 1.0f, {});
    AnimationState& state = Play(clip, WrapMode::Repeat);
    state.SetWeight(0.0f, false);
    // From weight 0 to 1 in 0.5 seconds gives a rate of 2. The call below would need only about
    // 0.5, so the rate stays, but its stop flag is still taken over.
    state.FadeTo(1.0f, 0.5f, false);
    EXPECT_FLOAT_EQ(state.GetFadeRate(), 2.0f);
    // A slower fade to nearly the same target keeps the faster one.
    state.FadeTo(1.00001f, 2.0f, true);
    EXPECT_FLOAT_EQ(state.GetFadeRate(), 2.0f);
    EXPECT_TRUE(state.GetStopWhenFaded());
    // A length of at most 0.001 (in double: 0.001f itself is above) fades within one update.
    state.SetWeight(0.0f, false);
    // The distance is 0.5, so a length of 0.001 gives 0.5 / 0.001 = 500. The shorter length below
    // is under the limit, and the rate becomes 0.5 * 100000 = 50000 instead of about 556.
    // SetWeight comes first because it ends the running fade, whose rate could otherwise be kept.
    state.FadeTo(0.5f, 0.001f, false);
    EXPECT_NEAR(state.GetFadeRate(), 500.0f, 0.001f);
    state.FadeTo(0.5f, 0.0009f, false);
    EXPECT_FLOAT_EQ(state.GetFadeRate(), 50000.0f);
    // A rate too small to arrive becomes +100000.
    state.SetWeight(0.5f, false);
    // The weight is already at its target, so distance over length gives a rate of 0. The large
    // replacement makes the next UpdateFading arrive and end the fade.
    state.FadeTo(0.5f, 1.0f, false);
    EXPECT_EQ(state.GetFadeRate(), 100000.0f);
    EXPECT_FALSE(state.UpdateFading(false, 0.1f)); // arrived, but it does not stop when faded
    EXPECT_EQ(state.GetWeight(), 0.5f);
    EXPECT_FALSE(state.IsFading());
    // SetWeight ends a fade.
    state.FadeTo(1.0f, 1.0f, false);
    // The second argument becomes the stop flag. The fade just above set it to false, so the true
    // read below can come only from this call.
    state.SetWeight(0.25f, true);
    EXPECT_FALSE(state.IsFading());
    EXPECT_TRUE(state.GetStopWhenFaded());
}

// Stop resets the time and asks for a new event cursor but leaves the weight at 0.6, unlike a
// PlayOnce state that reaches its end, whose weight drops to 0. Only a queued clone that is
// enabled when Stop is called is marked for destruction.
TEST_F(AnimationEventTest, StopKeepsTheWeightAndMarksAnEnabledQueuedClone)
{
    AnimationClip& clip = MakeClip(0.0f, 1.0f, {});
    AnimationState& state = Play(clip, WrapMode::Repeat);
    state.SetQueuedClone(true);
    state.SetWeight(0.6f, false);
    Step(state, 0.3);
    state.Stop();
    EXPECT_TRUE(state.IsMarkedForDestruction());
    EXPECT_FALSE(state.GetEnabled());
    EXPECT_EQ(state.GetTime(), 0.0);
    EXPECT_EQ(state.GetWeight(), 0.6f);
    EXPECT_EQ(state.GetEventCursorSync(), EventCursorSync::ResyncPending);
    // A disabled clone is not marked.
    AnimationState& other = Play(clip, WrapMode::Repeat);
    other.SetQueuedClone(true);
    other.SetEnabled(false);
    other.Stop();
    EXPECT_FALSE(other.IsMarkedForDestruction());
}

// UpdateTime takes an absolute time and remembers it as the stamp. Enabling replaces the stamp
// with the current time, so the time spent disabled is not played. Enabling twice must not do so,
// or the time since the last update would be lost.
TEST_F(AnimationEventTest, EnablingStampsTheTimeManagersTime)
{
    AnimationClip& clip = MakeClip(0.0f, 1.0f, {});
    AnimationState state;
    state.Init("A", &clip, WrapMode::Repeat, false, 4.0);
    EXPECT_EQ(state.GetLastStamp(), 4.0);
    state.SetEnabled(true);
    EXPECT_EQ(state.GetLastStamp(), GetTimeManager().GetCurTime());
    state.UpdateTime(10.0, *receiver);
    EXPECT_EQ(state.GetLastStamp(), 10.0);
    // How far the state has moved depends on the time manager's current time, so the expected
    // value is worked out from the state's own time and not written as a number.
    EXPECT_FLOAT_EQ(state.GetSampleTime(),
                    WrapAnimationTime(state.GetRange(), WrapMode::Repeat, float(state.GetTime())));
    state.SetEnabled(true); // already enabled: no new stamp
    EXPECT_EQ(state.GetLastStamp(), 10.0);
    state.SetEnabled(false);
    state.SetEnabled(true);
    EXPECT_EQ(state.GetLastStamp(), GetTimeManager().GetCurTime());
}

TEST_F(AnimationEventTest, BouncePassNumbersAndSpeedSignChanges)
{
    AnimationClip& clip = MakeClip(0.0f, 2.0f, {});
    AnimationState& state = Play(clip, WrapMode::Bounce);
    // The pass is the time divided by the length of 2, rounded down: 4.5 / 2 = 2.25 gives 2, and
    // -0.5 / 2 = -0.25 gives -1. A time exactly at the end, 2.0, already belongs to pass 1. NaN
    // and quotients too large for an integer give 0.
    EXPECT_EQ(state.PassNumber(0.0), 0);
    EXPECT_EQ(state.PassNumber(1.999), 0);
    EXPECT_EQ(state.PassNumber(2.0), 1);
    EXPECT_EQ(state.PassNumber(4.5), 2);
    EXPECT_EQ(state.PassNumber(-0.5), -1);
    EXPECT_EQ(state.PassNumber(-2.0), -2); // -1 plus the bias rounds to -2 in single precision
    EXPECT_EQ(state.PassNumber(double(kNaNTime)), 0);
    EXPECT_EQ(state.PassNumber(1e300), 0);
}

// The cursor names the next event in the direction of play. When the sign of the speed changes,
// that event lies on the other side, so the old cursor is wrong. Going from 1 to 2 keeps the
// direction, and the cursor stays valid.
TEST_F(AnimationEventTest, ASpeedSignChangeFindsTheCursorAgain)
{
    AnimationClip& clip = MakeClip(0.0f, 2.0f, {{1.5f, "Hit"}});
    AnimationState& state = Play(clip, WrapMode::Bounce);
    Step(state, 0.5);
    ASSERT_EQ(state.GetEventCursorSync(), EventCursorSync::Synced);
    state.SetSpeed(2.0f); // same sign: nothing to find again
    EXPECT_EQ(state.GetEventCursorSync(), EventCursorSync::Synced);
    state.SetSpeed(-1.0f);
    EXPECT_EQ(state.GetEventCursorSync(), EventCursorSync::ResyncPending);
}

TEST_F(AnimationEventTest, RepeatDeliversTheEndEventThenTheStartEventWhenItWraps)
{
    AnimationClip& clip = MakeClip(0.0f, 1.0f, {{0.0f, "Mark"}, {1.0f, "Count"}});
    AnimationState& state = Play(clip, WrapMode::Repeat);
    // The first step that moves includes the event at the very start, at time 0.
    EXPECT_EQ(Step(state, 0.5), (Calls{"Mark:float=2.500000"}));
    // The step from 0.5 reaches 1.1. The walk first runs to the end and delivers the event at 1.0,
    // then starts over and delivers the one at 0. The sample time wraps to 0.1 while GetTime keeps
    // the unwrapped 1.1.
    EXPECT_EQ(Step(state, 0.6), (Calls{"Count:int=7", "Mark:float=2.500000"}));
    EXPECT_NEAR(state.GetSampleTime(), 0.1f, 1e-6f);
    EXPECT_NEAR(state.GetTime(), 1.1, 1e-6);
    EXPECT_EQ(Step(state, 0.5), Calls{});
}

// Steps at speed -1 from 0.5: 0.3 goes down to 0.2 and passes 0.25. Another 0.3 goes to -0.1,
// which wraps to 0.9, still above the event at 0.75. The last 0.2 reaches 0.7 and passes it.
TEST_F(AnimationEventTest, RepeatBackwardsWrapsFromTheStartToTheLastEvent)
{
    AnimationClip& clip = MakeClip(0.0f, 1.0f, {{0.25f, "Hit"}, {0.75f, "Count"}});
    AnimationState& state = Play(clip, WrapMode::Repeat, -1.0f);
    state.SetTime(0.5f);
    EXPECT_EQ(Step(state, 0.3), Calls{"Hit"});
    // Down past the start to 0.9: nothing lies between.
    EXPECT_EQ(Step(state, 0.3), Calls{});
    EXPECT_NEAR(state.GetSampleTime(), 0.9f, 1e-6f);
    EXPECT_EQ(Step(state, 0.2), Calls{"Count:int=7"});
}

TEST_F(AnimationEventTest, AStepLongerThanTheClipHandlesOneWrapOnly)
{
    AnimationClip& clip = MakeClip(0.0f, 1.0f, {{0.2f, "Hit"}, {0.5f, "Mark"}, {0.9f, "Count"}});
    AnimationState& state = Play(clip, WrapMode::Repeat);
    EXPECT_EQ(Step(state, 0.3), Calls{"Hit"});
    // From 0.3 the time moves to 2.3, which covers two whole passes and would hold six events. The
    // walk goes to the end, wraps once and stops at the new sample time 0.3, so three are
    // delivered. The number of deliveries in one update is bounded whatever the time step.
    EXPECT_EQ(Step(state, 2.0), (Calls{"Mark:float=2.500000", "Count:int=7", "Hit"}));
    EXPECT_NEAR(state.GetSampleTime(), 0.3f, 1e-5f);
}

TEST_F(AnimationEventTest, BounceDeliversAnEventAtTheEndOnce)
{
    AnimationClip& clip = MakeClip(0.0f, 1.0f, {{0.0f, "Mark"}, {1.0f, "Hit"}});
    AnimationState& state = Play(clip, WrapMode::Bounce);
    EXPECT_EQ(Step(state, 0.6), Calls{"Mark:float=2.500000"});
    // The time 1.2 folds back to 0.8. The event at 1.0 lies on the turning point and belongs to
    // both passes, so it must not be heard again on the way back. The next step, to 1.8, therefore
    // delivers nothing.
    EXPECT_EQ(Step(state, 0.6), Calls{"Hit"});
    EXPECT_NEAR(state.GetSampleTime(), 0.8f, 1e-6f);
    EXPECT_EQ(Step(state, 0.6), Calls{});
    // Back past the start: the event at the start once, then forward again.
    EXPECT_EQ(Step(state, 0.6), Calls{"Mark:float=2.500000"});
    EXPECT_NEAR(state.GetSampleTime(), 0.4f, 1e-5f);
    // The time goes from 2.4 to 3.1 and turns at 3.0, the end of the clip for the second time, so
    // its event is due once more.
    EXPECT_EQ(Step(state, 0.7), Calls{"Hit"});
}

TEST_F(AnimationEventTest, AHandlerThatSetsTheSpeedToZeroPausesOnItsEvent)
{
    AnimationClip& clip = MakeClip(0.0f, 2.0f, {{0.5f, "Hit"}, {1.0f, "Count"}});
    AnimationState& state = Play(clip, WrapMode::ClampHold);
    Listened().action = [&](const std::string& handler)
    {
        if (handler == "Hit")
            state.SetSpeed(0.0f);
    };
    EXPECT_EQ(Step(state, 0.6), Calls{"Hit"});
    EXPECT_EQ(state.GetEventCursorSync(), EventCursorSync::PausedOnEvent);
    // The update would have gone to 0.6, but the time is set back to that of the event, so the
    // pause holds exactly the pose the event belongs to. Hence the exact comparisons.
    EXPECT_EQ(state.GetSampleTime(), 0.5f);
    EXPECT_EQ(state.GetTime(), 0.5);
    // PausedOnEvent records that the event at this time has been delivered. Without it, standing
    // on the event or resuming from it could deliver it twice.
    EXPECT_EQ(Step(state, 1.0), Calls{});
    Listened().action = nullptr;
    state.SetSpeed(1.0f);
    EXPECT_EQ(state.GetEventCursorSync(), EventCursorSync::Synced);
    // Resumed with the next event, not the one it paused on.
    EXPECT_EQ(Step(state, 0.6), Calls{"Count:int=7"});
}

TEST_F(AnimationEventTest, AHandlerThatReversesTheSpeedTurnsAtItsEvent)
{
    AnimationClip& clip = MakeClip(0.0f, 1.0f, {{0.2f, "Hit"}, {0.4f, "Mark"}, {0.6f, "Count"}});
    AnimationState& state = Play(clip, WrapMode::ClampHold);
    Listened().action = [&](const std::string& handler)
    {
        if (handler == "Mark")
            state.SetSpeed(-1.0f);
    };
    EXPECT_EQ(Step(state, 0.5), (Calls{"Hit", "Mark:float=2.500000"}));
    // The state stops at the event that turned it: the 0.1 left of the step is not played
    // backwards. The cursor already names event 0, the next one in the new direction, so no search
    // is pending, unlike after a sign change outside a delivery.
    EXPECT_FLOAT_EQ(state.GetSampleTime(), 0.4f);
    EXPECT_EQ(state.GetEventCursorSync(), EventCursorSync::Synced);
    EXPECT_EQ(state.GetEventCursor(), 0);
    Listened().action = nullptr;
    EXPECT_EQ(Step(state, 0.3), Calls{"Hit"});
}

TEST_F(AnimationEventTest, AHandlerThatSetsTheTimeSkipsTheRestOfTheWalk)
{
    AnimationClip& clip = MakeClip(0.0f, 2.0f, {{0.2f, "Hit"}, {0.4f, "Mark"}, {1.6f, "Count"}});
    AnimationState& state = Play(clip, WrapMode::ClampHold);
    Listened().action = [&](const std::string& handler)
    {
        if (handler == "Hit")
            state.SetTime(1.5f);
    };
    EXPECT_EQ(Step(state, 0.5), Calls{"Hit"});
    // The time set by the handler wins. The update neither adds the rest of its step nor delivers
    // the event at 0.4, which the jump passed over.
    EXPECT_EQ(state.GetSampleTime(), 1.5f);
    Listened().action = nullptr;
    // The next walk finds its cursor again from the time the handler set.
    EXPECT_EQ(Step(state, 0.2), Calls{"Count:int=7"});
}

// Three variants act from inside the first event: 0 stops the state, 1 stops and at once replays
// it, 2 tries to destroy the receiver. After 0 and 1 the walk must end, because the position it
// was working from no longer applies. In variant 1 the state is enabled again, yet its time stays
// 0: the interrupted update must not move the new playback on to 0.5.
TEST_F(AnimationEventTest, HandlersThatStopOrReplayOrDestroyDuringDelivery)
{
    AnimationClip& clip = MakeClip(0.0f, 1.0f, {{0.1f, "Hit"}, {0.2f, "Mark"}});
    for (int variant = 0; variant < 3; ++variant)
    {
        AnimationState& state = Play(clip, WrapMode::ClampHold);
        Listened().action = [&](const std::string& handler)
        {
            if (handler != "Hit")
                return;
            if (variant == 0)
                state.Stop();
            else if (variant == 1)
            {
                state.Stop();
                state.SetEnabled(true);
                state.SetWeight(1.0f, false);
            }
            else
                DestroyObjectImmediateChecked(holder, false);
        };
        // A fresh capture for each variant, so the message expected from variant 2 is not looked
        // for among the entries of another.
        ScopedLogCapture capture;
        // Only a refused destruction lets the walk go on.
        EXPECT_EQ(Step(state, 0.5), variant == 2 ? (Calls{"Hit", "Mark:float=2.500000"}) : Calls{"Hit"})
            << variant;
        EXPECT_EQ(Logged(capture, "Destroying GameObjects immediately is not permitted"), variant == 2);
        EXPECT_EQ(state.GetEnabled(), variant != 0) << variant;
        EXPECT_EQ(state.GetTime(), variant == 2 ? 0.5 : 0.0) << variant;
        // The handler holds references to this pass's state and variant, so it must not outlive
        // the pass.
        Listened().action = nullptr;
    }
    // Immediate destruction is refused inside a delivery and allowed again after it.
    EXPECT_FALSE(GetDisableImmediateDestruction());
    EXPECT_NE(Object::LookupInstanceID(holder->GetInstanceID()), nullptr);
}

// A step of 0 covers no time and must not use up the event at 0. The first real step delivers it,
// and the cursor then moves on, so it comes once.
TEST_F(AnimationEventTest, AnEventAtZeroWaitsForTheFirstUpdateThatMoves)
{
    AnimationClip& clip = MakeClip(0.0f, 1.0f, {{0.0f, "Hit"}});
    AnimationState& state = Play(clip, WrapMode::PlayOnce);
    EXPECT_EQ(Step(state, 0.0), Calls{});
    EXPECT_EQ(Step(state, 0.1), Calls{"Hit"});
    EXPECT_EQ(Step(state, 0.1), Calls{});
}

// With negative speed the stop time is the start of the clip. The state begins there, so the first
// step, to -0.1, is already past it.
TEST_F(AnimationEventTest, NegativeSpeedAtTheStartStopsAPlayOnceStateAtOnce)
{
    AnimationClip& clip = MakeClip(0.0f, 1.0f, {});
    AnimationState& state = Play(clip, WrapMode::PlayOnce, -1.0f);
    bool stopped = false;
    Step(state, 0.1, &stopped);
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(state.GetEnabled());
}

// The time still advances, but without wrapping or clamping: 3 * 0.6 = 1.8, beyond the end of the
// clip at 1.0. The event at 0.1 is passed without being delivered, and the message comes once in
// each update.
TEST_F(AnimationEventTest, AnInvalidWrapModeLogsEveryUpdateAndDeliversNothing)
{
    AnimationClip& clip = MakeClip(0.0f, 1.0f, {{0.1f, "Hit"}});
    AnimationState& state = Play(clip, WrapMode(3));
    ScopedLogCapture capture;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Step(state, 0.6), Calls{});
    EXPECT_EQ(CountLogged(capture, "Unknown wrapMode"), 3);
    EXPECT_NEAR(state.GetSampleTime(), 1.8f, 1e-5f);
}

TEST_F(AnimationEventTest, NaNAndNegativeTimesAndSpeedsNeverCrash)
{
    AnimationClip& clip = MakeClip(0.0f, 1.0f, {{0.5f, "Hit"}});
    for (WrapMode mode :
         {WrapMode::Inherit, WrapMode::PlayOnce, WrapMode::Repeat, WrapMode::Bounce, WrapMode::ClampHold})
    {
        // The third argument is the speed, so the state starts with NaN as its speed. No results
        // are checked: NaN fails every ordered comparison and huge times overflow integer casts,
        // so the point is that each walk comes to an end.
        AnimationState& state = Play(clip, mode, kNaNTime);
        Step(state, 0.5);
        state.SetSpeed(-3.0f);
        state.SetTime(kNaNTime);
        Step(state, 0.5);
        state.SetTime(-1e30f);
        Step(state, 0.5);
        state.SetTime(std::numeric_limits<float>::infinity());
        Step(state, 0.5);
    }
}

// Repeat and Bounce would divide by the length, which is 0 here, and could wrap without end. The
// sample time stays at 1.0, and the only event is delivered by the first step that moves and not
// again.
TEST_F(AnimationEventTest, AZeroLengthClipTakesNoWrapOrTurn)
{
    AnimationClip& clip = MakeClip(1.0f, 1.0f, {{1.0f, "Hit"}});
    for (WrapMode mode : {WrapMode::Repeat, WrapMode::Bounce})
    {
        AnimationState& state = Play(clip, mode);
        EXPECT_EQ(state.GetSampleTime(), 1.0f);
        EXPECT_EQ(Step(state, 0.5), Calls{"Hit"}) << int(mode);
        EXPECT_EQ(Step(state, 0.5), Calls{}) << int(mode);
        EXPECT_EQ(state.GetSampleTime(), 1.0f);
    }
}

// Each handler takes another kind of parameter, and one step of 1.0 covers all nine events. Pair
// and Flag have parameters that cannot be filled: they are logged and not called. Flag is reported
// after Pair, which shows that a failed event does not end the walk. Missing adds no call.
TEST_F(AnimationEventTest, ArgumentsByParameterClass)
{
    AnimationClip& clip = MakeClip(0.0f, 1.0f,
                                   {{0.1f, "Mark"},
                                    {0.2f, "Count"},
                                    {0.3f, "Say"},
                                    {0.4f, "Choose"},
                                    {0.5f, "Pick"},
                                    {0.6f, "Take"},
                                    {0.7f, "Pair"},
                                    {0.8f, "Flag"},
                                    {0.9f, "Missing"}});
    AnimationState& state = Play(clip, WrapMode::ClampHold);
    ScopedLogCapture capture;
    EXPECT_EQ(Step(state, 1.0), (Calls{"Mark:float=2.500000", "Count:int=7", "Say:string=text",
                                       "Choose:enum=7", "Pick:object=null", "Take:event=set"}));
    EXPECT_TRUE(Logged(capture,
                       "Failed to call AnimationEvent Pair of class Listener.\nThe function must have "
                       "either 0 or 1 parameters and the parameter can only be: string, float, int, "
                       "enum, Object and AnimationEvent."));
    EXPECT_TRUE(Logged(capture, "Failed to call AnimationEvent Flag of class Listener."));
    // The event handed to "Take" was valid during the call only.
    auto* kept = static_cast<kavraengine::AnimationEvent*>(vantor::HandleGetTarget(Listened().keptEvent));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->m_Ptr, nullptr);
}

TEST_F(AnimationEventTest, AnObjectParameterGetsTheReferencedObjectsWrapper)
{
    AnimationClip& clip = MakeClip(0.0f, 1.0f, {{0.1f, "Pick"}});
    clip.GetEvents()[0].objectReferenceParameter.SetInstanceID(holder->GetInstanceID());
    AnimationState& state = Play(clip, WrapMode::ClampHold);
    EXPECT_EQ(Step(state, 0.5), Calls{"Pick:object=set"});
}

// The game object carries two listeners. Each event goes to both before the next event is
// delivered, so the names come in pairs. An exception from one handler ends neither the other
// listener's call nor the rest of the walk.
TEST_F(AnimationEventTest, AThrowingHandlerIsLoggedAndTheNextBehaviourStillHearsTheEvent)
{
    ScriptBehaviour* second = AddListener(*holder);
    ASSERT_NE(second, nullptr);
    AnimationClip& clip = MakeClip(0.0f, 1.0f, {{0.1f, "Fail"}, {0.2f, "Hit"}});
    AnimationState& state = Play(clip, WrapMode::ClampHold);
    ScopedLogCapture capture;
    EXPECT_EQ(Step(state, 0.5), (Calls{"Fail", "Fail", "Hit", "Hit"}));
    EXPECT_EQ(CountLogged(capture, "handler failed"), 2);
}

TEST_F(AnimationEventTest, AnInactiveReceiverMissesTheEventsButTheCursorMoves)
{
    AnimationClip& clip = MakeClip(0.0f, 1.0f, {{0.2f, "Hit"}, {0.4f, "Mark"}, {0.8f, "Count"}});
    AnimationState& state = Play(clip, WrapMode::ClampHold);
    holder->SetActive(false);
    EXPECT_EQ(Step(state, 0.5), Calls{});
    // The cursor names the third event, at 0.8, so those at 0.2 and 0.4 count as passed. They are
    // lost and not delivered late once the receiver is active again.
    EXPECT_EQ(state.GetEventCursor(), 2);
    holder->SetActive(true);
    EXPECT_EQ(Step(state, 0.5), Calls{"Count:int=7"});
}

TEST_F(AnimationEventTest, TheClipsEventWindowWalk)
{
    AnimationClip& clip = MakeClip(0.0f, 1.0f,
                                   {{0.0f, "Hit"},
                                    {0.1f, "Count"},
                                    {0.2f, "Say"},
                                    {0.3f, "Choose"},
                                    {0.5f, "Mark"},
                                    {0.8f, "Pick"},
                                    {0.9f, "Take"}});
    struct Row
    {
        float from, to;
        Calls expected;
    };
    // A forward window leaves out its start and includes its end: 0.2 to 0.5 skips Say at 0.2 and
    // delivers Mark at 0.5. A window from 0 also includes the event at 0. When the start is
    // greater than the end, the window wraps, and its end is then left out: 0.8 to 0.3 gives Take,
    // Hit, Count and Say, but not Choose at 0.3. Equal times are an empty window, not a full
    // round.
    const Row rows[] = {
        {0.0f, 0.5f, {"Hit", "Count:int=7", "Say:string=text", "Choose:enum=7", "Mark:float=2.500000"}},
        {0.2f, 0.5f, {"Choose:enum=7", "Mark:float=2.500000"}},
        {0.8f, 0.3f, {"Take:event=set", "Hit", "Count:int=7", "Say:string=text"}},
        {0.4f, 0.4f, {}},
        {0.5f, 0.8f, {"Pick:object=null"}},
    };
    for (const Row& row : rows)
    {
        Listened().calls.clear();
        clip.FireAnimationEvents(*receiver, row.from, row.to);
        EXPECT_EQ(Listened().calls, row.expected) << row.from << " -> " << row.to;
    }
    // Nothing without events.
    AnimationClip& empty = MakeClip(0.0f, 1.0f, {});
    Listened().calls.clear();
    empty.FireAnimationEvents(*receiver, 0.0f, 1.0f);
    EXPECT_TRUE(Listened().calls.empty());
}

TEST_F(AnimationEventTest, ClipReloadAndDestructionReachThePlayingStates)
{
    AnimationClip& clip = MakeClip(0.0f, 1.0f, {{0.5f, "Hit"}});
    AnimationClip::SetClipChangedCallback(&LegacyClipChanged);
    AnimationState& state = Play(clip, WrapMode::Repeat);
    // A new state starts with dirty bits set, so they are cleared before each change. The rebind
    // bit found afterwards then comes from the reload or from the destruction.
    state.SetDirtyBits(0);
    clip.GetEvents().clear();
    clip.OnAfterLoad(0);
    EXPECT_FALSE(state.ClipHasEvents());
    EXPECT_EQ(state.GetDirtyBits(), AnimationState::kDirtyRebind);
    state.SetDirtyBits(0);
    // The reference to the clip is invalid from here on. The state must have dropped its pointer,
    // or the step below would read freed memory.
    DestroySingleObject(&clip);
    EXPECT_EQ(state.GetClip(), nullptr);
    EXPECT_EQ(state.GetDirtyBits(), AnimationState::kDirtyRebind);
    // It plays nothing from now on.
    EXPECT_EQ(Step(state, 0.7), Calls{});
}

// One state owns the table and a clone borrows it. Releasing the clone drops only its pointer. The
// clone lets go before the source gives up its table, as a borrowed pointer does not keep the
// table alive. Allocating 0 entries frees the old table and leaves none.
TEST_F(AnimationEventTest, CurveTablesOwnedAndShared)
{
    AnimationClip& clip = MakeClip(0.0f, 1.0f, {});
    AnimationState& source = Play(clip, WrapMode::Repeat);
    AnimationState& clone = Play(clip, WrapMode::Repeat);
    source.AllocateCurveTable(4);
    ASSERT_NE(source.GetCurveTable(), nullptr);
    EXPECT_TRUE(source.OwnsCurveTable());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(source.GetCurveTable()[i], nullptr);
    clone.ShareCurveTable(source);
    EXPECT_EQ(clone.GetCurveTable(), source.GetCurveTable());
    EXPECT_FALSE(clone.OwnsCurveTable());
    clone.ReleaseCurveTable();
    EXPECT_EQ(clone.GetCurveTable(), nullptr);
    EXPECT_NE(source.GetCurveTable(), nullptr);
    source.AllocateCurveTable(0);
    EXPECT_EQ(source.GetCurveTable(), nullptr);
}
