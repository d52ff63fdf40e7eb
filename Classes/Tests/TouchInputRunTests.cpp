#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Classes/Tests/ShellTestSupport.h"
#include "Platform/Host/Application.h"
#include "Platform/Host/MotionManager.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/PlayerLoop/PlayerLoopCallbacks.h"
#include "Runtime/Scripting/Bindings/ApplicationHost.h"
#include "Runtime/iOS/MotionInput.h"
#include "Runtime/iOS/TouchInput.h"

namespace
{
using shelltest::FrameHook;
using shelltest::ShellRunTest;

// What the player loop saw of the input in one turn (the turn's last frame).
struct InputView
{
    std::vector<int> phases;
    float touchX = 0.0f;
    Vector3f gravity;
    int samples = 0;
    Vector3f lastSample;
    float stickY = 0.0f;
    bool buttonA = false;
    bool pause = false;
    bool mouse0 = false;
    float latitude = 0.0f;
    float heading = 0.0f;
    bool orientationNotifications = false;
};

InputView See()
{
    InputView seen;
    for (unsigned i = 0; i < GetTouchCount(); ++i)
    {
        TouchRecord touch;
        GetTouchByIndex(i, touch);
        seen.phases.push_back(touch.phase);
        seen.touchX = touch.position[0];
    }
    seen.gravity = GetGyroGravity();
    seen.samples = GetAccelerationSampleCount();
    seen.lastSample = GetLastAcceleration();
    const InputManager& input = GetInputManager();
    seen.stickY = input.GetJoystickPosition(1, 1);
    seen.buttonA = input.GetKey(KeyCodeFromName("joystick 1 button 14"));
    seen.pause = input.GetKey(KeyCodeFromName("joystick 1 button 0"));
    seen.mouse0 = input.GetKey(kMouseButtonKeyCode);
    seen.latitude = GetLocationRecord().latitude;
    seen.heading = GetHeadingRecord().magneticHeading;
    seen.orientationNotifications = HostIsGeneratingDeviceOrientationNotifications();
    return seen;
}
} // namespace

TEST_F(ShellRunTest, ScriptedTouchesSensorsAndPadsReachTheEngine)
{
    std::map<int64_t, InputView> turns;
    FrameHook() = [&](int) { turns[Application::Shared()->GetTurn()] = See(); };
    // The display link fires every second turn (30 frames per second), and a frame is the block it
    // queued: the frame of turn T sees the events up to turn T - 1.
    shelltest::WriteFile(folder / "script.txt", "@5 touch 0 began 100 200\n"
                                                "@7 touch 0 moved 110 200\n"
                                                "@11 touch 0 ended 110 200\n"
                                                "@15 tap 1 50 50\n"
                                                "@19 rotate 4\n"
                                                "@21 tilt 30\n"
                                                "@21 accel 0.5 0 -0.8 count=3\n"
                                                "@23 pad-connect 1 extended\n"
                                                "@25 pad 1 ly=1 a=1\n"
                                                "@27 pad-pause 1\n"
                                                "@29 location 48.5 9.25 alt=300\n"
                                                "@29 heading 10 20\n");
    ASSERT_EQ(Run({"--script", folder / "script.txt", "--ticks", "32"}).status, 0);
    // Started at launch.
    EXPECT_TRUE(turns[4].orientationNotifications);

    EXPECT_EQ(turns[4].phases, std::vector<int>{});
    EXPECT_EQ(turns[6].phases, std::vector<int>{0});
    EXPECT_FLOAT_EQ(turns[6].touchX, 200.0f); // 100 points at scale 2
    EXPECT_TRUE(turns[6].mouse0);
    EXPECT_EQ(turns[8].phases, std::vector<int>{1});
    EXPECT_FLOAT_EQ(turns[8].touchX, 220.0f);
    EXPECT_EQ(turns[10].phases, std::vector<int>{2});
    EXPECT_EQ(turns[12].phases, std::vector<int>{3});
    EXPECT_FALSE(turns[12].mouse0);
    EXPECT_EQ(turns[14].phases, std::vector<int>{});
    // A tap within one turn: began, then ended at the next step.
    EXPECT_EQ(turns[16].phases, std::vector<int>{0});
    EXPECT_EQ(turns[18].phases, std::vector<int>{3});

    // Landscape (orientation 4) with compensation: the device's x becomes the screen's -y.
    EXPECT_NEAR(turns[22].gravity.x, 0.0f, 1e-6f);
    EXPECT_NEAR(turns[22].gravity.y, -0.5f, 1e-6f);
    EXPECT_EQ(turns[22].samples, 3);
    EXPECT_NEAR(turns[22].lastSample.y, -0.5f, 1e-6f);
    EXPECT_EQ(turns[22].lastSample.z, -0.8f);

    EXPECT_EQ(turns[24].stickY, 0.0f);
    EXPECT_EQ(turns[26].stickY, -1.0f);
    EXPECT_TRUE(turns[26].buttonA);
    EXPECT_FALSE(turns[26].pause);
    EXPECT_TRUE(turns[28].pause);
    EXPECT_FALSE(turns[30].pause);
    EXPECT_EQ(turns[30].latitude, 48.5f);
    EXPECT_FLOAT_EQ(turns[30].heading, 280.0f); // 10 + 360 - 90
}

// A profile without a touch screen: scripts are told so and see no touches, and the pointer's touches
// reach them as the mouse alone; the default phone has one and shows its touches as well.
TEST_F(ShellRunTest, ADeviceWithoutATouchScreenShowsScriptsTheMouseAlone)
{
    shelltest::WriteFile(folder / "mouse.profile", "base = iphone6\ntouch = no\n");
    shelltest::WriteFile(folder / "script.txt", "@5 touch 0 began 100 200\n@11 touch 0 ended 100 200\n");
    const struct
    {
        std::vector<std::string> device;
        // Turns 4, 6 and 12: touch supported, touches, mouse button 0, mouse x.
        std::vector<std::string> seen;
    } cases[] = {{{}, {"turn 4: 1 0 0 0", "turn 6: 1 1 1 200", "turn 12: 1 1 0 200"}},
                 {{"--device", folder / "mouse.profile"},
                  {"turn 4: 0 0 0 0", "turn 6: 0 0 1 200", "turn 12: 0 0 0 200"}}};
    for (const auto& c : cases)
    {
        std::vector<std::string> arguments = {"--script", folder / "script.txt", "--ticks", "14"};
        arguments.insert(arguments.end(), c.device.begin(), c.device.end());
        const shelltest::RunResult run = RunInChild(
            arguments,
            [](int)
            {
                const InputHostFunctions& host = GetInputHostFunctions();
                const InputManager& input = GetInputManager();
                std::printf("turn %lld: %d %u %d %g\n", static_cast<long long>(Application::Shared()->GetTurn()),
                            int(host.touchSupported != nullptr && host.touchSupported()), host.touchCount(),
                            int(input.GetKey(kMouseButtonKeyCode)), double(input.GetMousePosition()[0]));
            });
        const std::string profile = c.device.empty() ? "the default phone" : "touch = no";
        ASSERT_EQ(run.status, 0) << profile << run.log;
        for (const std::string& line : c.seen)
            EXPECT_NE(run.stdoutText.find(line + "\n"), std::string::npos)
                << profile << ": " << line << "\n"
                << run.stdoutText;
    }
}
