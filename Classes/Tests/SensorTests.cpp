/*
 * Feeds simulated device readings into the sensor code and checks what arrives in the stores and
 * the input manager. Motion and game controller tests change the host's state, poll, then read the
 * result; motion must have been started and the controller framework loaded beforehand. Location
 * and heading arrive through direct calls on the delegate instead, without a poll. The plain tests
 * at the top call the orientation compensation functions on their own. All the other state is
 * process-wide, so the fixture resets it before and after each test.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Classes/KavraSensors.h"
#include "Classes/KavraShell.h"
#include "Platform/Host/DeviceProfile.h"
#include "Platform/Host/GameControllers.h"
#include "Platform/Host/LocationManager.h"
#include "Platform/Host/MotionManager.h"
#include "Runtime/Foundation/Tests/Behaviour/FrameServicesTestSupport.h"
#include "Runtime/iOS/MotionInput.h"

using namespace frametest;

namespace
{
// Adds an input manager and a clean sensor world to the frame services fixture. The base is set up
// first and torn down last, so everything here happens within its lifetime.
class SensorTest : public FrameServicesTest
{
protected:
    void SetUp() override
    {
        FrameServicesTest::SetUp();
        input = &CreateManager<InputManager>(ManagerContext::kInputManager);
        KavraResetSensors();
        ResetMotionInputState();
        ResetHostSensorWorld();
        ResetGameControllers();
        SetDeviceProfile(DeviceProfile());
        // On by default, so a test that only calls KavraStartMotionSensors gets gyro readings; the
        // test of the flag switches it off itself.
        gGyroscopeFeature = true;
    }

    void TearDown() override
    {
        // The same resets as in SetUp, so tests outside this fixture do not inherit pads, readings
        // or a changed device profile.
        KavraResetSensors();
        ResetMotionInputState();
        ResetHostSensorWorld();
        ResetGameControllers();
        SetDeviceProfile(DeviceProfile());
        gGyroscopeFeature = false;
        FrameServicesTest::TearDown();
    }

    bool JoystickKey(int joystick, int button) const
    {
        // Key codes lie in blocks of kJoystickButtonsPerJoystick. Block 0 stands for any joystick
        // and block 1 for the first pad, so joystick 2, button 4 is the base code plus two blocks
        // plus 4.
        return input->GetKey(kJoystickButtonKeyCode + joystick * kJoystickButtonsPerJoystick + button);
    }

    InputManager* input = nullptr;
};
} // namespace

TEST(SensorCompensation, AxesTurnWithTheContentOrientation)
{
    // Orientation 2 negates both axes, 3 turns (x, y) into (-y, x) and 4 into (y, -x). The values
    // 0, 1 and 5 leave the reading alone.
    struct Case
    {
        int orientation;
        float x, y;
    };
    // The reading (0.5, 0.25) as stored.
    const Case kCases[] = {{0, 0.5f, 0.25f},  {1, 0.5f, 0.25f},  {2, -0.5f, -0.25f},
                           {3, -0.25f, 0.5f}, {4, 0.25f, -0.5f}, {5, 0.5f, 0.25f}};
    for (const Case& c : kCases)
    {
        float x = 0.5f;
        float y = 0.25f;
        KavraCompensateAxes(c.orientation, x, y);
        // Exact comparison works because the axes are only swapped and negated, never scaled.
        EXPECT_EQ(x, c.x) << c.orientation;
        EXPECT_EQ(y, c.y) << c.orientation;
    }
}

TEST(SensorCompensation, AttitudeIsMultipliedByTheOrientationsQuaternionOnTheRight)
{
    struct Case
    {
        int orientation;
        float q[4];
        float expected[4];
    };
    // 45 degrees about y: (0, sin 22.5, 0, cos 22.5).
    const float s = 0.38268343f;
    const float c = 0.9238795f;
    // Components are x, y, z, w. Orientation 2 multiplies by (0, 0, 1, 0), so (0, s, 0, c) becomes
    // (s, 0, c, 0); with the factors exchanged, x would be -s. The identity rows show the factor
    // itself but cannot tell the two orders apart, which is why the turned reading is needed too.
    const Case kCases[] = {
        {1, {0.0f, s, 0.0f, c}, {0.0f, s, 0.0f, c}},
        {2, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 0.0f}},
        {2, {0.0f, s, 0.0f, c}, {s, 0.0f, c, 0.0f}},
        {3, {0.0f, s, 0.0f, c}, {0.27059805f, -0.27059805f, 0.65328148f, -0.65328148f}},
        {4, {0.0f, s, 0.0f, c}, {-0.27059805f, -0.27059805f, -0.65328148f, -0.65328148f}},
        {4, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, -0.70710677f, -0.70710677f}},
    };
    for (const Case& test : kCases)
    {
        // The function writes its result over its input, and the table is const.
        float q[4] = {test.q[0], test.q[1], test.q[2], test.q[3]};
        KavraCompensateAttitude(test.orientation, q);
        // Compared by component, so the sign counts: a quaternion and its negative describe the
        // same rotation, but only the listed one passes.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(q[i], test.expected[i], 1e-6f)
                << "orientation " << test.orientation << " component " << i;
    }
}

TEST(SensorCompensation, HeadingsTakeTheOrientationsOffset)
{
    struct Case
    {
        int orientation;
        float heading;
        float expected;
    };
    // The offsets are 180, 90 and 270 degrees for orientations 2, 3 and 4, and the sum is wrapped
    // at 360: 359.5 + 270 = 629.5, stored as 269.5.
    const Case kCases[] = {{0, 350.0f, 350.0f}, {1, 10.0f, 10.0f},  {2, 10.0f, 190.0f},
                           {3, 10.0f, 100.0f},  {4, 10.0f, 280.0f}, {4, 359.5f, 269.5f}};
    for (const Case& c : kCases)
        EXPECT_FLOAT_EQ(KavraCompensateHeading(c.orientation, c.heading), c.expected) << c.orientation;
}

TEST_F(SensorTest, GyroIntervalIsClampedAndStoredOnlyWithAManager)
{
    // Without a manager the value is dropped, not remembered for a later start.
    KavraSetGyroUpdateInterval(0.5f);
    EXPECT_EQ(KavraGetGyroUpdateInterval(), 0.0f); // no manager yet
    KavraStartMotionSensors();
    struct Case
    {
        float seconds;
        float stored;
    };
    // The range is 1/60 second to 1 second. NaN fails every ordered comparison, so the way the
    // clamp is written decides where it ends up; it has to be the lower limit.
    const Case kCases[] = {{0.001f, 0.016666668f},
                           {5.0f, 1.0f},
                           {0.25f, 0.25f},
                           {std::numeric_limits<float>::quiet_NaN(), 0.016666668f},
                           {-1.0f, 0.016666668f}};
    for (const Case& c : kCases)
    {
        KavraSetGyroUpdateInterval(c.seconds);
        EXPECT_EQ(KavraGetGyroUpdateInterval(), c.stored) << c.seconds;
    }
}

TEST_F(SensorTest, GyroAndMotionStartOnlyWithTheFeatureFlagAndStopAlone)
{
    gGyroscopeFeature = false;
    EXPECT_FALSE(KavraIsGyroAvailable());
    KavraStartMotionSensors();
    // Availability does not depend on the feature flag: starting with the flag off is enough on a
    // device with a gyroscope.
    EXPECT_TRUE(KavraIsGyroAvailable());
    GetHostSensorWorld().gravity = MotionVector{0.5, 0.0, -0.8};
    KavraPollMotionSensors();
    EXPECT_EQ(GetGyroGravity().x, 0.0f); // not started: zeros
    // The attitude of a gyro that is not running is the identity rotation, hence w = 1 and not 0.
    EXPECT_EQ(GetGyroAttitude().w, 1.0f);

    gGyroscopeFeature = true;
    // A second start, with no stop in between, picks up the changed flag and adds the gyro
    // readings.
    KavraStartMotionSensors();
    KavraPollMotionSensors();
    EXPECT_EQ(GetGyroGravity().x, 0.5f);
    EXPECT_EQ(GetGyroGravity().z, -0.8f);

    // Stops the gyro readings only; the next poll then stores zeros over the old values.
    KavraStopGyro();
    KavraPollMotionSensors();
    EXPECT_EQ(GetGyroGravity().x, 0.0f);
    KavraStopMotionSensors();
    EXPECT_FALSE(KavraIsGyroAvailable());

    DeviceProfile noGyro;
    noGyro.gyroscope = false;
    SetDeviceProfile(noGyro);
    KavraStartMotionSensors();
    EXPECT_FALSE(KavraIsGyroAvailable());
    KavraPollMotionSensors();
    // The host world still holds a gravity z of -0.8, so the zero shows that the reading was not
    // taken.
    EXPECT_EQ(GetGyroGravity().z, 0.0f);
}

TEST_F(SensorTest, PollStoresEveryReadingInOrder)
{
    KavraStartMotionSensors();
    HostSensorWorld& world = GetHostSensorWorld();
    // Every component differs from the others, so a reading stored in the wrong place or axis
    // would show.
    world.rotationRate = MotionVector{1.0, 2.0, 3.0};
    world.rotationRateUnbiased = MotionVector{4.0, 5.0, 6.0};
    world.userAcceleration = MotionVector{0.1, 0.2, 0.3};
    world.attitude = MotionQuaternion{0.0, 0.38268343, 0.0, 0.9238795};
    KavraPollMotionSensors();
    EXPECT_EQ(GetGyroRotationRate().y, 2.0f);
    EXPECT_EQ(GetGyroRotationRateUnbiased().z, 6.0f);
    EXPECT_EQ(GetGyroUserAcceleration().x, 0.1f);
    EXPECT_EQ(GetGyroAttitude().y, 0.38268343f);
}

TEST_F(SensorTest, ControllersAreSilentWithoutTheFramework)
{
    // The first load finds no framework, and that outcome sticks: the later load does nothing
    // although the framework is there by then, so the pressed button never reaches the input
    // manager.
    SetGameControllerFrameworkAvailable(false);
    KavraLoadGameControllerFramework();
    SetGameControllerFrameworkAvailable(true);
    GameControllerClass::FindByName("GCController")->Connect(1, GameController::kExtendedGamepad);
    GameControllerClass::FindByName("GCController")->Find(1)->GetState().a = true;
    KavraLoadGameControllerFramework(); // once only
    KavraPollGameControllers();
    EXPECT_FALSE(JoystickKey(1, 14));
    EXPECT_EQ(GameControllerClass::FindByName("GameController"), nullptr);
}

TEST_F(SensorTest, ExtendedAndPlainPadsReportTheirAxesAndButtons)
{
    KavraLoadGameControllerFramework();
    GameControllerClass& pads = *GameControllerClass::FindByName("GCController");
    KavraPollGameControllers(); // no pads: nothing
    // Joystick numbers follow the order of connection, not the pad's own number: pad 7 becomes
    // joystick 1 and pad 3 joystick 2.
    pads.Connect(7, GameController::kExtendedGamepad);
    pads.Connect(3, GameController::kGamepad);
    GameControllerState& extended = pads.Find(7)->GetState();
    // Vertical axes change sign on the way: leftY 1 arrives as -1 on axis 1 and rightY -0.5 as 0.5
    // on axis 3. Horizontal ones keep theirs.
    extended.leftY = 1.0f;
    extended.leftX = 0.25f;
    extended.rightY = -0.5f;
    extended.a = extended.leftTrigger = true;
    extended.dpadX = -1.0f;
    GameControllerState& plain = pads.Find(3)->GetState();
    plain.dpadY = 1.0f;
    plain.rightShoulder = plain.rightTrigger = true;
    KavraPollGameControllers();

    EXPECT_EQ(input->GetJoystickPosition(1, 0), 0.25f);
    EXPECT_EQ(input->GetJoystickPosition(1, 1), -1.0f);
    EXPECT_EQ(input->GetJoystickPosition(1, 3), 0.5f);
    EXPECT_TRUE(JoystickKey(1, 14)); // A
    EXPECT_TRUE(JoystickKey(1, 10)); // left trigger
    EXPECT_TRUE(JoystickKey(1, 7));  // d-pad left
    EXPECT_FALSE(JoystickKey(1, 5));
    EXPECT_EQ(input->GetJoystickPosition(2, 1), -1.0f); // d-pad y, negated
    EXPECT_TRUE(JoystickKey(2, 4));                     // d-pad up
    EXPECT_TRUE(JoystickKey(2, 9));
    EXPECT_FALSE(JoystickKey(2, 11)); // a plain pad has no triggers
    // The any-joystick key ends in the state of the last pad polled.
    EXPECT_TRUE(input->GetKeyUp(kJoystickButtonKeyCode + 14));
    EXPECT_TRUE(JoystickKey(0, 9));
    EXPECT_TRUE(pads.Find(7)->HasPausedHandler());
}

TEST_F(SensorTest, PauseShowsAsButtonZeroForOnePollAndOnlyForFourPads)
{
    KavraLoadGameControllerFramework();
    GameControllerClass& pads = *GameControllerClass::FindByName("GCController");
    for (int number = 1; number <= 5; ++number)
        pads.Connect(number, GameController::kGamepad);
    KavraPollGameControllers(); // gives every pad its handler
    // One frame: the poll, then the input manager's end of frame.
    auto frame = [this]
    {
        // Ending the previous frame first leaves the state set by the poll in place for the checks
        // that follow.
        input->InputEndFrame();
        KavraPollGameControllers();
    };

    // A single press with no release: the first poll shows button 0 down and the second takes it
    // back by itself.
    pads.Find(2)->PressPause();
    frame();
    EXPECT_TRUE(JoystickKey(2, 0));
    frame();
    EXPECT_FALSE(JoystickKey(2, 0));

    pads.Find(1)->PressPause();
    pads.Find(1)->PressPause(); // two presses between polls cancel out
    pads.Find(5)->PressPause(); // the fifth pad has no pause flag
    frame();
    EXPECT_FALSE(JoystickKey(1, 0));
    EXPECT_FALSE(JoystickKey(5, 0));
    // Not even a key-down event was produced for the fifth pad.
    EXPECT_FALSE(input->GetKeyDown(kJoystickButtonKeyCode + 5 * kJoystickButtonsPerJoystick));
}

TEST_F(SensorTest, LocationAndHeadingReachTheStores)
{
    LocationManagerDelegate& delegate = KavraGetLocationServiceDelegate();
    // The status goes from 0 before any data to 2 after an update and 3 after a failure.
    EXPECT_EQ(KavraGetLocationStatus(), 0);
    delegate.DidUpdateToLocation(HostLocation{1.7e9, 48.5, 9.25, 300.0, 5.0, 8.0}, nullptr);
    EXPECT_EQ(KavraGetLocationStatus(), 2);
    EXPECT_EQ(GetLocationRecord().latitude, 48.5f);
    EXPECT_EQ(GetLocationRecord().timestamp, 1.7e9);

    // Orientation 0 (no view): the offsets are 0, the axes stay.
    delegate.DidUpdateHeading(HostHeading{370.0, 20.0, 1.0, 2.0, 3.0, 1.7e9 + 2.0});
    EXPECT_EQ(KavraGetHeadingStatus(), 2);
    // Compensation wraps the heading even when the offset is 0: 370 becomes 10. With compensation
    // off, below, 370 is stored as it came.
    EXPECT_FLOAT_EQ(GetHeadingRecord().magneticHeading, 10.0f);
    EXPECT_EQ(GetHeadingRecord().rawY, 2.0f);
    KavraSetCompensateSensors(false);
    delegate.DidUpdateHeading(HostHeading{370.0, 20.0, 1.0, 2.0, 3.0, 1.7e9 + 3.0});
    EXPECT_EQ(GetHeadingRecord().magneticHeading, 370.0f);

    EXPECT_FALSE(delegate.ShouldDisplayHeadingCalibration());
    // One error marks both services as failed, although each was delivering data.
    delegate.DidFailWithError("denied");
    EXPECT_EQ(KavraGetLocationStatus(), 3);
    EXPECT_EQ(KavraGetHeadingStatus(), 3);
}
