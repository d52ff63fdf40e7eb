#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Host/DeviceInputEvents.h"
#include "Platform/Host/EventScript.h"
#include "Platform/Host/GameControllers.h"
#include "Platform/Host/LocationManager.h"
#include "Platform/Host/MotionManager.h"
#include "Platform/Host/TouchSource.h"
#include "Platform/Host/View.h"

namespace
{
// A view that records its touch callbacks as "phase:id@x,y" words per callback, plus allTouches' size.
class RecordingView : public View
{
public:
    explicit RecordingView(const CGRect& frame) : View(frame) {}
    void TouchesBegan(const HostTouchEvent* event) override { Record("began", event); }
    void TouchesMoved(const HostTouchEvent* event) override { Record("moved", event); }
    void TouchesEnded(const HostTouchEvent* event) override { Record("ended", event); }
    void TouchesCancelled(const HostTouchEvent* event) override { Record("cancelled", event); }

    std::vector<std::string> calls;
    std::vector<const HostTouch*> seen;

private:
    void Record(const char* name, const HostTouchEvent* event)
    {
        std::string call = name;
        for (const HostTouch* touch : event->touches)
        {
            call.append(" ").append(std::to_string(int(touch->location.x)));
            call.append(",").append(std::to_string(int(touch->location.y)));
            seen.push_back(touch);
        }
        call.append(" all=").append(std::to_string(event->allTouches.size()));
        calls.push_back(call);
    }
};

EventScript Parse(const std::string& text)
{
    EventScript script;
    std::string error;
    EXPECT_TRUE(ParseEventScript(text, "s", script, error)) << error;
    return script;
}

// Delivers the script's events turn by turn, flushing touches after each turn.
void Play(const EventScript& script)
{
    size_t next = 0;
    while (next < script.events.size())
    {
        int64_t tick = script.events[next].tick;
        for (; next < script.events.size() && script.events[next].tick == tick; ++next)
            HostDeliverDeviceInputEvent(script.events[next], double(tick) / 60.0);
        HostFlushTouches(double(tick) / 60.0);
    }
}

class DeviceInputHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TouchSource::Shared().Reset();
        TouchSource::Shared().RegisterView("main", &main);
        TouchSource::Shared().RegisterView("toolbar", &toolbar);
    }
    void TearDown() override
    {
        TouchSource::Shared().Reset();
        ResetGameControllers();
        ResetHostSensorWorld();
        LocationManager::Shared().Reset();
    }

    RecordingView main{CGRect{0.0, 0.0, 375.0, 667.0}};
    RecordingView toolbar{CGRect{0.0, 0.0, 375.0, 44.0}};
};
} // namespace

TEST(DeviceInputScript, LinesParseIntoEvents)
{
    EventScript script = Parse("@1 touch 3 moved 10.5 20 taps=2\n"
                               "@2 tap 4 1 2 view=toolbar\n"
                               "@3 drag 5 0 0 40 80 ticks=2\n"
                               "@4 stale 3\n"
                               "@5 attitude 0 0 0.5 0.5\n"
                               "@5 accel 0.1 0.2 -1 count=7\n"
                               "@6 location 48.5 9.25 hacc=5\n"
                               "@6 pad 2 lx=-0.5 a=1\n"
                               "@7 pad-connect 16 gamepad\n");
    ASSERT_EQ(script.events.size(), 13u);
    const ScriptEvent& touch = script.events[0];
    EXPECT_EQ(touch.kind, ScriptEvent::kTouch);
    EXPECT_EQ(touch.value, 3);
    EXPECT_EQ(touch.phase, 1);
    EXPECT_EQ(touch.numbers[0], 10.5);
    EXPECT_EQ(touch.count, 2);
    // tap: began and ended in the turn, on the named view.
    EXPECT_EQ(script.events[1].phase, 0);
    EXPECT_EQ(script.events[2].phase, 3);
    EXPECT_EQ(script.events[2].target, "toolbar");
    // drag over two turns: began at 3, moves at 4 and 5, ended at 6 at the end point.
    std::vector<std::pair<int64_t, int>> drag;
    for (const ScriptEvent& event : script.events)
        if (event.kind == ScriptEvent::kTouch && event.value == 5)
            drag.emplace_back(event.tick, event.phase);
    EXPECT_EQ(drag, (std::vector<std::pair<int64_t, int>>{{3, 0}, {4, 1}, {5, 1}, {6, 3}}));
    const ScriptEvent* accel = nullptr;
    const ScriptEvent* location = nullptr;
    const ScriptEvent* pad = nullptr;
    for (const ScriptEvent& event : script.events)
    {
        accel = event.kind == ScriptEvent::kAccelerometer ? &event : accel;
        location = event.kind == ScriptEvent::kLocation ? &event : location;
        pad = event.kind == ScriptEvent::kPad ? &event : pad;
    }
    ASSERT_TRUE(accel && location && pad);
    EXPECT_EQ(accel->count, 7);
    EXPECT_EQ(accel->numbers[2], -1.0);
    EXPECT_EQ(location->numbers[3], 5.0);
    EXPECT_EQ(pad->value, 2);
    EXPECT_EQ(pad->padValues, (std::vector<std::pair<std::string, float>>{{"lx", -0.5f}, {"a", 1.0f}}));

    const char* cases[][2] = {
        {"@1 touch 1 pressed 1 2", "script s:1: touch needs ID PHASE X Y with a phase of began, moved, "
                                   "stationary, ended or cancelled"},
        {"@1 touch -1 began 1 2", "script s:1: touch needs a touch ID of 0 or more"},
        {"@1 touch 1 began 1 nan", "script s:1: touch needs ID PHASE X Y with a phase of began, moved, "
                                   "stationary, ended or cancelled"},
        {"@1 tap 1 2", "script s:1: tap needs ID X Y"},
        {"@1 drag 1 0 0 1 1 ticks=0", "script s:1: drag: bad option \"ticks=0\""},
        {"@1 stale", "script s:1: stale needs a touch ID"},
        {"@1 gravity 1 2", "script s:1: gravity needs X Y Z"},
        {"@1 attitude 1 2 3", "script s:1: attitude needs X Y Z W"},
        {"@1 accel 1 2 3 count=1001", "script s:1: accel needs X Y Z [count=N] with N from 1 to 1000"},
        {"@1 heading 10", "script s:1: heading needs MAGNETIC TRUE [x=X] [y=Y] [z=Z]"},
        {"@1 pad-connect 17 extended", "script s:1: pad-connect needs a pad number from 1 to 16"},
        {"@1 pad-connect 1 wheel", "script s:1: pad-connect needs N extended|gamepad with N from 1 to 16"},
        {"@1 pad 1 lx=2", "script s:1: pad: bad value \"lx=2\""},
        {"@1 pad 1 a=0.5", "script s:1: pad: bad value \"a=0.5\""},
        {"@1 pad-pause", "script s:1: pad-pause needs a pad number from 1 to 16"},
        // Words in the wrong place, out-of-range options and numbers that do not fit a double.
        {"@1 touch 1 began 1 2 3", "script s:1: touch needs ID PHASE X Y with a phase of began, moved, "
                                   "stationary, ended or cancelled"},
        {"@1 touch 1 began 1 2 view=", "script s:1: touch: bad option \"view=\""},
        {"@1 tap 1 1 2 taps=2", "script s:1: tap: bad option \"taps=2\""},
        {"@1 drag 1 0 0 1 1 ticks=601", "script s:1: drag: bad option \"ticks=601\""},
        {"@1 stale 1 view=main", "script s:1: stale needs a touch ID"},
        {"@1 tilt", "script s:1: tilt needs DEGREES"},
        {"@1 rotation-rate 1 2 x", "script s:1: rotation-rate needs X Y Z"},
        {"@1 gravity 1e999 0 0", "script s:1: gravity needs X Y Z"},
        {"@1 accel 1 2 3 count=0", "script s:1: accel needs X Y Z [count=N] with N from 1 to 1000"},
        {"@1 location 1 2 speed=3",
         "script s:1: location needs LATITUDE LONGITUDE [alt=M] [hacc=M] [vacc=M]"},
        {"@1 location 1 2 alt=high",
         "script s:1: location needs LATITUDE LONGITUDE [alt=M] [hacc=M] [vacc=M]"},
        {"@1 heading 1 2 w=3", "script s:1: heading needs MAGNETIC TRUE [x=X] [y=Y] [z=Z]"},
        {"@1 pad lx=1", "script s:1: pad needs N and name=value pairs"},
        {"@1 pad 0 a=1", "script s:1: pad needs a pad number from 1 to 16"},
        {"@1 pad 1 trigger=1", "script s:1: pad: bad value \"trigger=1\""},
        {"@1 pad-disconnect 1 2", "script s:1: pad-disconnect needs a pad number from 1 to 16"},
    };
    for (const auto& c : cases)
    {
        EventScript bad;
        std::string error;
        EXPECT_FALSE(ParseEventScript(c[0], "s", bad, error)) << c[0];
        EXPECT_EQ(error, c[1]);
    }
}

TEST_F(DeviceInputHostTest, ATurnsTouchLinesFormOneCallbackPerPhaseAndView)
{
    // A turn's began lines go first: touch 1's moved line follows its began.
    Play(Parse("@1 touch 2 ended 5 5\n" // not down: dropped
               "@1 touch 1 moved 9 9\n"
               "@1 touch 0 began 10 20\n"
               "@1 touch 1 began 30 40\n"
               "@1 touch 3 began 1 1 view=toolbar\n"
               "@2 touch 0 moved 11 20\n"
               "@2 touch 1 ended 31 40\n"));
    // One object per finger from began to end.
    ASSERT_EQ(main.seen.size(), 5u);
    EXPECT_EQ(main.seen[0], main.seen[3]);
    EXPECT_EQ(main.seen[0]->previousLocation.x, 10.0);
    EXPECT_EQ(main.seen[0]->timestamp, 2.0 / 60.0);
    Play(Parse("@3 stale 0\n@3 tap 4 7 7\n"));
    EXPECT_EQ(main.calls,
              (std::vector<std::string>{"began 10,20 30,40 all=3", "moved 9,9 all=3", "moved 11,20 all=3",
                                        "ended 31,40 all=3", "began 7,7 all=2", "ended 7,7 all=2"}));
    EXPECT_EQ(toolbar.calls, (std::vector<std::string>{"began 1,1 all=3"}));
    // The toolbar's touch is still down; the stale one is gone.
    EXPECT_EQ(TouchSource::Shared().GetLiveCount(), 1);
}

TEST_F(DeviceInputHostTest, ACancelledTouchLeavesTheTableAndItsIDCanBeginAgain)
{
    Play(Parse("@1 touch 5 began 10 20\n"
               "@1 touch 6 began 50 60\n"
               "@2 touch 5 cancelled 11 21\n"));
    EXPECT_EQ(TouchSource::Shared().GetLiveCount(), 1);
    Play(Parse("@3 touch 5 began 70 80\n"));
    EXPECT_EQ(TouchSource::Shared().GetLiveCount(), 2);
    EXPECT_EQ(main.calls, (std::vector<std::string>{"began 10,20 50,60 all=2", "cancelled 11,21 all=2",
                                                    "began 70,80 all=2"}));
    // The new touch is a new object (the allocator may hand it the cancelled one's address): it starts
    // where it began, not where the cancelled one ended.
    ASSERT_EQ(main.seen.size(), 4u);
    EXPECT_EQ(main.seen[3]->previousLocation.x, 70.0);
}

TEST_F(DeviceInputHostTest, LocationsInAnotherViewGoThroughTheCommonWindow)
{
    RecordingView window(CGRect{0.0, 0.0, 375.0, 667.0});
    auto child = std::make_shared<RecordingView>(CGRect{20.0, 100.0, 200.0, 50.0});
    window.AddSubview(child);
    HostTouch touch;
    touch.view = child.get();
    touch.location = HostPoint{5.0, 6.0};
    touch.previousLocation = HostPoint{1.0, 2.0};
    HostPoint inWindow = touch.LocationInView(&window);
    EXPECT_EQ(inWindow.x, 25.0);
    EXPECT_EQ(inWindow.y, 106.0);
    EXPECT_EQ(touch.PreviousLocationInView(&window).y, 102.0);
    // A view of another tree: the touch's own coordinates.
    EXPECT_EQ(touch.LocationInView(&main).x, 5.0);
}

TEST_F(DeviceInputHostTest, SensorAndPadLinesChangeTheWorld)
{
    MotionManager manager;
    OperationQueue queue;
    std::vector<double> timestamps;
    std::thread::id handlerThread;
    manager.SetAccelerometerUpdateInterval(0.01);
    manager.StartAccelerometerUpdates(&queue,
                                      [&](const AccelerometerData* data, const char*)
                                      {
                                          timestamps.push_back(data->timestamp);
                                          handlerThread = std::this_thread::get_id();
                                      });
    manager.StartDeviceMotionUpdates();
    Play(Parse("@6 tilt 90\n@6 accel 0 0 -1 count=3\n@7 pad-connect 2 extended\n@8 pad 2 ry=0.5 r2=1\n"));
    ASSERT_EQ(timestamps.size(), 3u);
    EXPECT_DOUBLE_EQ(timestamps[2], 0.1 + 0.02);
    EXPECT_NE(handlerThread, std::this_thread::get_id());
    ASSERT_NE(manager.GetDeviceMotion(), nullptr);
    EXPECT_NEAR(manager.GetDeviceMotion()->gravity.x, 1.0, 1e-12);
    EXPECT_EQ(manager.GetGyroData(), nullptr); // gyro updates not started

    GameControllerClass* pads = GameControllerClass::FindByName("GCController");
    ASSERT_NE(pads, nullptr);
    ASSERT_EQ(pads->Controllers().size(), 1u);
    EXPECT_TRUE(pads->Find(2)->HasExtendedGamepad());
    EXPECT_EQ(pads->Find(2)->GetState().rightY, 0.5f);
    EXPECT_TRUE(pads->Find(2)->GetState().rightTrigger);
    Play(Parse("@9 pad-disconnect 2\n"));
    EXPECT_TRUE(pads->Controllers().empty());
}
