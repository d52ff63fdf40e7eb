/*
 * Follows touches from platform objects to the records, mouse state and input events of a frame. A
 * test makes HostTouch objects and hands them to ProcessTouchEvent, which keeps a table of live
 * slots; StepTouchFrame then publishes one record per reported finger, moves the simulated mouse
 * with its button keys and queues events. Several callbacks may come before one step, so the
 * results are read only after the step. Slots, queue, screen state and shell callbacks are shared
 * by the whole process, and the fixture sets them up and clears them around each test.
 */
#include <cfloat>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Host/MotionManager.h"
#include "Platform/Host/TouchSource.h"
#include "Platform/Host/View.h"
#include "Runtime/Foundation/Tests/Behaviour/FrameServicesTestSupport.h"
#include "Runtime/Player/Input/InputEventQueue.h"
#include "Runtime/iOS/KavraShellCallbacks.h"
#include "Runtime/iOS/MotionInput.h"
#include "Runtime/iOS/Tests/ScreenManagerTestSupport.h"
#include "Runtime/iOS/TouchInput.h"

using namespace frametest;

namespace
{
// A 375 x 667 point view on a 750 x 1334 pixel screen: screen = (2 x, 1334 - 2 y).
constexpr float kScreenWidth = 750.0f;
constexpr float kScreenHeight = 1334.0f;

View* s_MainView = nullptr;
void* MainView()
{
    return s_MainView;
}

class TouchInputTest : public FrameServicesTest
{
protected:
    void SetUp() override
    {
        FrameServicesTest::SetUp();
        input = &CreateManager<InputManager>(ManagerContext::kInputManager);
        // Held by pointer so that the screen manager is made after the base fixture's setup and
        // released before its teardown; a plain member would live from construction to
        // destruction.
        screen = std::make_unique<ScopedScreenManager>();
        SetScreenStateSize(int(kScreenWidth), int(kScreenHeight), 1);
        SetRenderingSize(int(kScreenWidth), int(kScreenHeight));
        DestroyInputEventQueue();
        CreateInputEventQueue();
        ResetTouchInputState();
        ResetMotionInputState();
        InitTouchInput();
        s_MainView = &mainView;
        KavraShellCallbacks callbacks;
        callbacks.getKavraView = &MainView;
        KavraSetShellCallbacks(&callbacks);
    }

    void TearDown() override
    {
        KavraSetShellCallbacks(nullptr);
        s_MainView = nullptr;
        ResetTouchInputState();
        ResetMotionInputState();
        GetInputEventQueue()->Clear();
        screen.reset();
        FrameServicesTest::TearDown();
    }

    // A new platform touch object (stable address for the test).
    HostTouch* NewTouch(float x, float y, double time, View* view = nullptr)
    {
        HostTouch& touch = *touches.emplace_back(std::make_unique<HostTouch>());
        touch.view = view != nullptr ? view : &mainView;
        touch.location = touch.previousLocation = HostPoint{x, y};
        touch.timestamp = time;
        touch.tapCount = 1;
        touch.phase = 0;
        return &touch;
    }

    // One callback with these touches; all = every touch still alive plus them.
    void Send(std::vector<HostTouch*> changed, int phase, std::vector<HostTouch*> others = {})
    {
        // Phases are 0 began, 1 moved, 2 stationary, 3 ended and 4 cancelled. The others list has
        // to name the fingers that rest, because a live touch left out of the full list is taken
        // for stale.
        for (HostTouch* touch : changed)
            touch->phase = phase;
        std::vector<HostTouch*> all = others;
        all.insert(all.end(), changed.begin(), changed.end());
        ProcessTouchEvent(changed, all);
    }

    void Move(HostTouch* touch, float x, float y, double time, std::vector<HostTouch*> others = {})
    {
        touch->previousLocation = touch->location;
        touch->location = HostPoint{x, y};
        touch->timestamp = time;
        Send({touch}, 1, others);
    }

    // Runs one step and copies what it published. Callbacks sent since the last step are folded
    // into these records, so two moves of a finger come back as one. The index just past the count
    // must be refused.
    std::vector<TouchRecord> Frame()
    {
        StepTouchFrame();
        std::vector<TouchRecord> out(GetTouchCount());
        for (unsigned i = 0; i < out.size(); ++i)
            EXPECT_TRUE(GetTouchByIndex(i, out[i]));
        TouchRecord past;
        EXPECT_FALSE(GetTouchByIndex(unsigned(out.size()), past));
        return out;
    }

    std::vector<InputEvent> TakeEvents()
    {
        std::vector<InputEvent> events;
        InputEvent event;
        while (GetInputEventQueue()->PopEvent(event))
            events.push_back(event);
        return events;
    }

    InputManager* input = nullptr;
    std::unique_ptr<ScopedScreenManager> screen;
    View mainView{CGRect{0.0, 0.0, 375.0, 667.0}};
    std::deque<std::unique_ptr<HostTouch>> touches;
};

struct PhaseStep
{
    const char* name;
    // Between steps: "b" began, "m" moved, "e" ended, "c" cancelled of the one finger.
    std::vector<std::string> events;
    // Phases reported by the frame steps after each event list (-1: no touch reported).
    std::vector<std::vector<int>> reported;
};
} // namespace

TEST_F(TouchInputTest, OneFingerSequencesReportPhasesPerStep)
{
    // Each event list is sent, then one step is taken. A began is not lost when more follows
    // before the step: "bm" reports 0, and "be" reports 0 first and holds the end, 3, for the next
    // step. Where no began is pending, "me" reports just the end. An end or cancel is reported
    // once, and the finger is gone in the step after.
    const PhaseStep kCases[] = {
        {"held then lifted", {"b", "", "", "e", ""}, {{0}, {2}, {2}, {3}, {}}},
        {"down and up before one step", {"be", "", ""}, {{0}, {3}, {}}},
        {"began and moved in one frame stays began", {"bm", "m", "", "c", ""}, {{0}, {1}, {2}, {4}, {}}},
        {"moved after stationary", {"b", "", "m", "me"}, {{0}, {2}, {1}, {3}}},
        {"an end without a began", {"e", ""}, {{3}, {}}},
    };
    for (const PhaseStep& sequence : kCases)
    {
        SCOPED_TRACE(sequence.name);
        ResetTouchInputState();
        InitTouchInput();
        HostTouch* finger = NewTouch(10.0f, 20.0f, 1.0);
        double time = 1.0;
        for (size_t step = 0; step < sequence.events.size(); ++step)
        {
            for (char event : sequence.events[step])
            {
                time += 0.01;
                // The target is the same each time, so a second m covers no distance and still has
                // to report phase 1.
                if (event == 'm')
                    Move(finger, 12.0f, 20.0f, time);
                else
                {
                    finger->timestamp = time;
                    int phase = event == 'b' ? 0 : event == 'e' ? 3 : 4;
                    Send({finger}, phase);
                }
            }
            std::vector<TouchRecord> reported = Frame();
            std::vector<int> phases;
            for (const TouchRecord& touch : reported)
                phases.push_back(touch.phase);
            EXPECT_EQ(phases, sequence.reported[step]) << "step " << step;
            for (const TouchRecord& touch : reported)
            {
                EXPECT_EQ(touch.fingerId, 0);
                if (touch.phase == 2)
                {
                    EXPECT_EQ(touch.deltaPosition[0], 0.0f);
                }
            }
        }
    }
}

TEST_F(TouchInputTest, PositionsDeltasAndTimesAccumulateBetweenSteps)
{
    HostTouch* finger = NewTouch(100.0f, 200.0f, 5.0);
    Send({finger}, 0);
    std::vector<TouchRecord> first = Frame();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_FLOAT_EQ(first[0].position[0], 200.0f);
    // Twice the 200 points, then flipped to a bottom-left origin: 1334 - 400 = 934. The raw
    // position stays in the view's points.
    EXPECT_FLOAT_EQ(first[0].position[1], kScreenHeight - 400.0f);
    EXPECT_EQ(first[0].rawPosition[0], 100.0f);
    EXPECT_EQ(first[0].rawPosition[1], 200.0f);
    EXPECT_EQ(first[0].deltaTime, 0.0f);

    // Both moves fall into one step: 10 points right and 10 up make 20 pixels on each axis, and
    // the times from 5.0 to 5.5 add up to 0.5.
    Move(finger, 110.0f, 200.0f, 5.25);
    Move(finger, 110.0f, 190.0f, 5.5);
    std::vector<TouchRecord> second = Frame();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].phase, 1);
    EXPECT_NEAR(second[0].deltaPosition[0], 20.0f, 1e-3f);
    EXPECT_NEAR(second[0].deltaPosition[1], 20.0f, 1e-3f); // up the screen
    EXPECT_EQ(second[0].deltaTime, 0.5f);
    EXPECT_EQ(second[0].tapCount, 1);

    // Timestamps going backwards add nothing.
    Move(finger, 120.0f, 190.0f, 4.0);
    std::vector<TouchRecord> third = Frame();
    // The step back from 5.5 to 4.0 counts as no time, while the 10 points moved still give 20
    // pixels.
    EXPECT_EQ(third[0].deltaTime, 0.0f);
    EXPECT_NEAR(third[0].deltaPosition[0], 20.0f, 1e-3f);
}

TEST_F(TouchInputTest, DeltaTimeKeepsMillisecondsAfterADayOfUptime)
{
    // Three days are 259200 seconds, where neighbouring float values lie 1/64 s apart. A 1/60 s
    // frame taken from float timestamps would come out as 0.015625 instead of 0.016667, so the
    // difference has to be formed in double before it is narrowed.
    const double kDay = 86400.0 * 3;
    HostTouch* finger = NewTouch(1.0f, 1.0f, kDay);
    Send({finger}, 0);
    Frame();
    Move(finger, 2.0f, 1.0f, kDay + 1.0 / 60.0);
    std::vector<TouchRecord> moved = Frame();
    EXPECT_NEAR(moved[0].deltaTime, 1.0f / 60.0f, 1e-6f);
}

TEST_F(TouchInputTest, SlotsAreReusedLowestFirstAndFreedAfterTheEndIsReported)
{
    HostTouch* a = NewTouch(1.0f, 1.0f, 1.0);
    HostTouch* b = NewTouch(2.0f, 2.0f, 1.0);
    Send({a, b}, 0);
    Frame();
    // b rests but is still listed; without it the callback would treat b as stale.
    Send({a}, 3, {b});
    std::vector<TouchRecord> ended = Frame();
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[0].fingerId, 0);
    EXPECT_EQ(ended[0].phase, 3);
    EXPECT_EQ(ended[1].phase, 2);
    HostTouch* c = NewTouch(3.0f, 3.0f, 1.1);
    Send({c}, 0, {b});
    std::vector<TouchRecord> next = Frame();
    ASSERT_EQ(next.size(), 2u);
    EXPECT_EQ(next[0].fingerId, 0); // the freed slot
    EXPECT_EQ(next[0].phase, 0);
    EXPECT_EQ(next[1].fingerId, 1);
    EXPECT_EQ(GetLiveTouchCount(), 2u);

    // Lifting the higher finger lowers the live count once its end was reported.
    Send({b}, 3, {c});
    Frame();
    // c sends one more event before the count is read, so that a slot given up at the next event
    // has been given up by then.
    Send({c}, 1, {c});
    EXPECT_EQ(GetLiveTouchCount(), 1u);
}

TEST_F(TouchInputTest, AnAddressReusedWithinAFrameTakesANewSlot)
{
    HostTouch* finger = NewTouch(1.0f, 1.0f, 1.0);
    Send({finger}, 0);
    Frame();
    Send({finger}, 3);
    // The platform hands the same object out again for a new finger before the step.
    finger->location = finger->previousLocation = HostPoint{50.0, 50.0};
    // The same address begins again while its end is still unreported. Reusing slot 0 would lose
    // that end, so the new finger goes to slot 1 and one step reports both.
    Send({finger}, 0);
    std::vector<TouchRecord> reported = Frame();
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0].phase, 3);
    EXPECT_EQ(reported[1].phase, 0);
    EXPECT_EQ(reported[1].fingerId, 1);
    EXPECT_EQ(reported[1].rawPosition[0], 50.0f);
}

TEST_F(TouchInputTest, ATouchMissingFromAllTouchesIsStale)
{
    HostTouch* a = NewTouch(1.0f, 1.0f, 1.0);
    HostTouch* b = NewTouch(2.0f, 2.0f, 1.0);
    Send({a, b}, 0);
    Frame();
    {
        ScopedLogCapture capture;
        // b moves; a is no longer listed.
        Move(b, 3.0f, 3.0f, 1.1);
        ASSERT_EQ(capture.Count(), 1u);
        EXPECT_EQ(capture.Texts()[0].substr(0, capture.Texts()[0].find('\n')), "Stale touch detected!");
    }
    std::vector<TouchRecord> reported = Frame();
    // a was not updated in this frame: it is not reported, and its slot goes at the next event.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].fingerId, 1);
    {
        ScopedLogCapture capture;
        // An empty allTouches makes every live touch stale.
        ProcessTouchEvent({}, {});
        EXPECT_EQ(capture.Count(), 1u);
    }
    // Slot 0 has let go of its touch, while b, stale only since this event, is still in slot 1 and
    // marked cancelled.
    EXPECT_EQ(GetLiveTouchTable()[0].identity, nullptr);
    EXPECT_EQ(GetLiveTouchTable()[1].phase, 4);
}

TEST_F(TouchInputTest, OnlyOneHundredTwentyEightFingersGetSlots)
{
    std::vector<HostTouch*> fingers;
    // One finger more than there are slots. Each x is the finger's number, so 127 in the last
    // record shows that the finger at 128 was dropped and took no other's place.
    for (int i = 0; i < 129; ++i)
        fingers.push_back(NewTouch(float(i), 1.0f, 1.0));
    Send(fingers, 0);
    EXPECT_EQ(GetLiveTouchCount(), 128u);
    std::vector<TouchRecord> reported = Frame();
    ASSERT_EQ(reported.size(), 128u);
    EXPECT_EQ(reported.back().fingerId, 127);
    EXPECT_EQ(reported.back().rawPosition[0], 127.0f);
}

TEST_F(TouchInputTest, ViewModesDropOrRelocateTouches)
{
    View ignored(CGRect{0.0, 0.0, 375.0, 44.0});
    View banner(CGRect{0.0, 0.0, 320.0, 50.0});
    // banner lives on the stack, so the shared pointer gets a deleter that does nothing, and
    // banner must leave its parent before the test ends.
    mainView.AddSubview(std::shared_ptr<View>(&banner, [](View*) {}));
    banner.SetFrame(CGRect{10.0, 600.0, 320.0, 50.0});
    // Mode 0 drops a view's touches; mode 1 reports them in the main view's coordinates.
    SetViewTouchModes(&ignored, 0);
    SetViewTouchModes(&banner, 1);

    Send({NewTouch(5.0f, 5.0f, 1.0, &ignored)}, 0);
    EXPECT_EQ(GetLiveTouchCount(), 0u);

    Send({NewTouch(5.0f, 10.0f, 1.0, &banner)}, 0);
    std::vector<TouchRecord> reported = Frame();
    ASSERT_EQ(reported.size(), 1u);
    // The banner's origin is added: 5 + 10 = 15 and 10 + 600 = 610. The screen position then
    // doubles and flips these to 30 and 1334 - 1220 = 114.
    EXPECT_EQ(reported[0].rawPosition[0], 15.0f);
    EXPECT_EQ(reported[0].rawPosition[1], 610.0f);
    EXPECT_FLOAT_EQ(reported[0].position[0], 30.0f);
    EXPECT_FLOAT_EQ(reported[0].position[1], kScreenHeight - 1220.0f);

    // Cleared: a view's touches are in its own coordinates; a mode change moves it between the sets.
    ClearViewTouchModes(&banner);
    SetViewTouchModes(&ignored, 1);
    Send({NewTouch(5.0f, 10.0f, 1.2, &banner)}, 0, {touches.back().get()});
    Send({NewTouch(1.0f, 1.0f, 1.2, &ignored)}, 0, {touches[1].get(), touches[2].get()});
    EXPECT_EQ(GetLiveTouchCount(), 3u);
    // 5 and not 15: once its mode is cleared, the banner's origin is no longer added.
    EXPECT_EQ(GetLiveTouchTable()[1].rawPosition[0], 5.0f);
    banner.RemoveFromSuperview();
}

TEST_F(TouchInputTest, MouseButtonKeysFollowTheActiveCount)
{
    HostTouch* a = NewTouch(1.0f, 1.0f, 1.0);
    HostTouch* b = NewTouch(2.0f, 2.0f, 1.0);
    HostTouch* c = NewTouch(3.0f, 3.0f, 1.0);
    Send({a, b, c}, 0);
    Frame();
    for (int code : {323, 324, 325})
        EXPECT_TRUE(input->GetKey(code)) << code;
    TakeEvents();
    input->InputEndFrame();

    Send({b, c}, 3, {a});
    Frame(); // ended touches still count as reported but not as active
    EXPECT_TRUE(input->GetKey(323));
    EXPECT_FALSE(input->GetKey(324));
    EXPECT_FALSE(input->GetKey(325));
    EXPECT_TRUE(input->GetKeyUp(324));
    std::vector<InputEvent> events = TakeEvents();
    // The ended touches still count for the mean, which stays: button 1 up, then the far-corner up.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(int(events[0].type), 1);
    EXPECT_EQ(events[0].button, 1);
    EXPECT_EQ(events[0].pressure, 1.0f);
    EXPECT_EQ(int(events[1].type), 1);
    EXPECT_EQ(events[1].button, 0);
    EXPECT_EQ(events[1].mousePosition[0], FLT_MAX);
    EXPECT_EQ(events[1].mousePosition[1], FLT_MAX);
    EXPECT_EQ(events[1].pressure, 0.0f);
    EXPECT_EQ(events[1].clickCount, 0);

    // With the flag off no key changes, but events still follow the touches.
    input->SetSimulateMouseWithTouches(false);
    Send({a}, 3);
    Frame();
    // a has ended, but with simulation off nothing releases key 323, so it stays down.
    EXPECT_TRUE(input->GetKey(323));
}

TEST_F(TouchInputTest, OneFingerQueuesMoveDownDragAndUpEvents)
{
    HostTouch* finger = NewTouch(100.0f, 100.0f, 1.0);
    finger->tapCount = 2;
    Send({finger}, 0);
    Frame();
    EXPECT_FLOAT_EQ(input->GetMousePosition()[0], 200.0f);
    EXPECT_FLOAT_EQ(input->GetMousePosition()[1], kScreenHeight - 200.0f);
    EXPECT_FLOAT_EQ(input->GetMouseDelta()[0], 200.0f); // from the remembered (0, 0)
    std::vector<InputEvent> events = TakeEvents();
    // A first touch queues a move, type 2, to its place and then a down, type 0; dragging later
    // gives type 3 and lifting type 1.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(int(events[0].type), 2);
    EXPECT_EQ(events[0].button, 0);
    EXPECT_FLOAT_EQ(events[0].mousePosition[0], 200.0f);
    // The input manager keeps the mouse at 1334 - 200 = 1134 from the bottom, and the event turns
    // that back into 200 from the top. The delta keeps the bottom-up 1134.
    EXPECT_FLOAT_EQ(events[0].mousePosition[1], 200.0f);         // top-left origin again
    EXPECT_FLOAT_EQ(events[0].delta[1], kScreenHeight - 200.0f); // not flipped
    EXPECT_EQ(events[0].pressure, 1.0f);
    EXPECT_EQ(events[0].clickCount, 2);
    EXPECT_EQ(int(events[1].type), 0);
    EXPECT_EQ(events[1].button, 0);
    input->InputEndFrame();

    // Resting: no event, delta 0.
    Frame();
    EXPECT_TRUE(TakeEvents().empty());
    EXPECT_EQ(input->GetMouseDelta()[0], 0.0f);

    Move(finger, 101.0f, 100.0f, 1.1);
    Frame();
    events = TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(int(events[0].type), 3);
    EXPECT_NEAR(events[0].delta[0], 2.0f, 1e-3f);

    finger->timestamp = 1.2;
    Send({finger}, 3);
    Frame();
    events = TakeEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(int(events[0].type), 1);
    // The button goes up where the finger last was. The second up event, at FLT_MAX, carries that
    // place in the event alone: the input manager still answers 202 below.
    EXPECT_FLOAT_EQ(events[0].mousePosition[0], 202.0f);
    EXPECT_EQ(events[1].mousePosition[0], FLT_MAX);

    // No touches: the mouse stays where it was.
    input->SetMouseDelta(0.0f, 0.0f);
    Frame();
    EXPECT_FLOAT_EQ(input->GetMousePosition()[0], 202.0f);
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(TouchInputTest, CountsAndStampsAcrossReset)
{
    EXPECT_EQ(GetInputFrameCounter(), 1u);
    HostTouch* finger = NewTouch(1.0f, 1.0f, 1.0);
    Send({finger}, 0);
    Frame();
    EXPECT_EQ(GetInputFrameCounter(), 2u);
    EXPECT_EQ(GetTouchCount(), 1u);
    EXPECT_EQ(CountActiveTouches(), 1u);
    HostBeginGeneratingDeviceOrientationNotifications();
    ShutdownTouchInput();
    EXPECT_FALSE(HostIsGeneratingDeviceOrientationNotifications());
    EXPECT_EQ(GetTouchCount(), 0u);
    EXPECT_EQ(CountActiveTouches(), 0u);
    for (int i = 0; i < kMaxTouchCount; ++i)
    {
        // After shutdown each slot again carries its own index as finger id and phase 4, so no
        // finger of the former run shows as began or resting.
        EXPECT_EQ(GetLiveTouchTable()[i].fingerId, i);
        EXPECT_EQ(GetLiveTouchTable()[i].phase, 4);
    }
}
