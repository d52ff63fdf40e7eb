// The steering response curves over the published roll, the touch tracker's drags and pinches over
// scripted touches, and the gyroscope attitude helper.

#include <cmath>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/Vehicle/Input/InputHelpers.h"
#include "Game/Vehicle/Input/TiltInput.h"
#include "Game/Vehicle/Input/TouchSteering.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Game/Vehicle/Tests/InputTestSupport.h"
#include "Platform/Vantor/VantorException.h"

namespace inputhelpertest
{
namespace
{
namespace ke = kavraengine;
using game::GameGlobals;
using game::SteeringResponse;
using game::TiltInput;
using game::TouchTracker;

// Saves and restores the static state that the input helpers share: the steering range, the
// published tilt values and the two instance references. The tests write these statics directly,
// so a leftover value would reach the next test.
class InputHelperTest : public inputtest::InputTest
{
protected:
    void SetUp() override
    {
        inputtest::InputTest::SetUp();
        savedRange = GameGlobals::TouchSteerRange;
        // A fresh Shared removes the roll published by an earlier test.
        TiltInput::shared = TiltInput::Shared{};
    }
    void TearDown() override
    {
        GameGlobals::TouchSteerRange = savedRange;
        SteeringResponse::Instance = nullptr;
        TouchTracker::Instance = nullptr;
        inputtest::InputTest::TearDown();
    }

    float savedRange = 30.0f;
};

// One point on both curves: the published roll and the two values expected for it.
struct ResponseCase
{
    float roll;
    float steering;
    float tiltAngle;
};

// Publishes the roll in the shared state, where the response reads it, and leaves it there; the
// caller may rely on the last case's roll afterwards. The range only labels a failure and doesn't
// set anything.
void ExpectResponse(SteeringResponse* response, const ResponseCase& c, float range)
{
    TiltInput::shared.roll = c.roll;
    EXPECT_NEAR(response->GetSteering(), c.steering, 1e-5f) << "range " << range << " roll " << c.roll;
    EXPECT_NEAR(response->GetTiltAngle(), c.tiltAngle, 1e-4f) << "range " << range << " roll " << c.roll;
}

TEST_F(InputHelperTest, TheResponseCurvesFollowTheTiltRange)
{
    // Has to be set before the component is added, because waking builds the curves from it.
    GameGlobals::TouchSteerRange = 30.0f;
    ::GameObject& holder = MakeObject("Steering Response");
    SteeringResponse* response = AddScript<SteeringResponse>(holder);
    EXPECT_EQ(SteeringResponse::Instance.Get(), response);
    // The steering curve is read at minus the roll: rolling to positive angles steers to negative values.
    const ResponseCase range30[] = {
        {-30.0f, 1.0f, -30.0f}, {30.0f, -1.0f, 30.0f}, {0.0f, 0.0f, 0.0f},    {-60.0f, 1.0f, -30.0f},
        {-90.0f, 1.0f, -30.0f}, {180.0f, 0.0f, 0.0f},  {-180.0f, 0.0f, 0.0f}, {-15.0f, 0.5f, -15.0f},
    };
    // With range 30, a roll of -15 is half the range: steering 15 / 30 = 0.5, while the tilt angle
    // keeps the sign of the roll at -15. Between the range and 90 both stay at their limit, so -60
    // and -90 give the same values.
    for (const ResponseCase& c : range30)
        ExpectResponse(response, c, 30.0f);
    // Beyond 90 the curves fade back towards 0 at 180.
    TiltInput::shared.roll = 120.0f;
    // Only the bounds are checked here: at 120 the steering lies strictly between 0 and full, with
    // no claim about the shape of the fade.
    EXPECT_LT(std::fabs(response->GetSteering()), 1.0f);
    EXPECT_GT(std::fabs(response->GetSteering()), 0.0f);
    EXPECT_LT(response->GetTiltAngle(), 30.0f);

    // The options screen's change of range rebuilds the curves at once.
    GameGlobals::TouchSteerRange = 45.0f;
    TiltInput::shared.roll = -30.0f;
    // The new range alone changes nothing: the curves built for 30 still give full steering at
    // -30. Curves for 45 would give 30 / 45, about 0.67, which is why BuildCurves has to be called
    // after a change.
    EXPECT_NEAR(response->GetSteering(), 1.0f, 1e-5f);
    response->BuildCurves();
    const ResponseCase range45[] = {
        {-45.0f, 1.0f, -45.0f},
        {45.0f, -1.0f, 45.0f},
        {-90.0f, 1.0f, -45.0f},
        {-22.5f, 0.5f, -22.5f},
    };
    for (const ResponseCase& c : range45)
        ExpectResponse(response, c, 45.0f);
    // Reads the roll that the last case left published, where the steering is 0.5.
    EXPECT_LT(response->GetSteering(), 1.0f); // roll -22.5 with range 45
}

TEST_F(InputHelperTest, AResponseThatNeverWokeRaisesTheNullReference)
{
    // Created without a game object, so it is never woken and its curves are never built. Reading
    // the steering then raises a managed exception.
    vantor::Ref<SteeringResponse> unwoken = vantor::New<SteeringResponse>();
    bool raised = false;
    try
    {
        unwoken->GetSteering();
    }
    catch (const vantor::ManagedException& e)
    {
        // The name is compared as a std::string, by content and not by pointer. An exception of
        // another class leaves raised false and fails the test.
        raised = std::string(e.GetObject()->klass->name) == "NullReferenceException";
    }
    EXPECT_TRUE(raised);
}

TEST_F(InputHelperTest, TheRotatorIntegratesTheTrackersSteerRate)
{
    // The value is static and the fixture doesn't restore it, so the test sets its own start.
    game::SteeringRotator::rotatorValue = 0.0f;
    ::GameObject& holder = MakeObject("Rotator");
    AddScript<game::SteeringRotator>(holder);
    {
        // No tracker woke yet: the update raises and publishes nothing.
        ScopedLogCapture log;
        // The exception raised in the update ends up in the log and doesn't reach the test. The
        // inner scope ends the capture before the remaining frames run.
        RunFrame();
        EXPECT_NE(log.All().find("NullReferenceException"), std::string::npos) << log.All();
        EXPECT_EQ(game::SteeringRotator::rotatorValue, 0.0f);
    }
    ::GameObject& trackerHolder = MakeObject("Touch Tracker");
    TouchTracker* tracker = AddScript<TouchTracker>(trackerHolder);
    tracker->steerRate = 0.0f;
    RunFrames(10);
    EXPECT_EQ(game::SteeringRotator::rotatorValue, 0.0f);
    // A rate of 1 takes 2.5 s from 0 to full lock, where the value stays.
    tracker->steerRate = 1.0f;
    // 75 frames of 1/60 s are 1.25 s, half of the 2.5 s to full lock, hence 0.5.
    RunFrames(75);
    EXPECT_NEAR(game::SteeringRotator::rotatorValue, 0.5f, 1e-4f);
    // 100 more frames would add about 0.67 and reach 1.17, so the exact 1 shows the clamp.
    RunFrames(100);
    EXPECT_EQ(game::SteeringRotator::rotatorValue, 1.0f);
    tracker->steerRate = -1.0f;
    // From 1 to -1 takes 5 s, or 300 frames; 400 run past the end and show the clamp on the other
    // side.
    RunFrames(400);
    EXPECT_EQ(game::SteeringRotator::rotatorValue, -1.0f);
}

// Feeds the tracker scripted touches, one list per frame. It compares each frame with the one
// before, so the order of the Frame calls is part of every test.
class TouchTrackerTest : public InputHelperTest
{
protected:
    void SetUp() override
    {
        InputHelperTest::SetUp();
        ::GameObject& holder = MakeObject("Touch Tracker");
        tracker = AddScript<TouchTracker>(holder);
        // One frame without touches lets the tracker start up before the first scripted touch.
        RunFrame();
    }

    // One frame with these touches (finger, x, y, phase).
    void Frame(std::initializer_list<HostTouchRecord> touches)
    {
        // The list replaces the earlier one and stays on the device, so a finger left out is gone,
        // and lifting all of them takes an empty list.
        device.touches.assign(touches.begin(), touches.end());
        RunFrame();
    }
    static HostTouchRecord At(int finger, float x, float y, int phase)
    {
        // Value-initialised, so the fields not set below are zero and not random.
        HostTouchRecord record{};
        record.fingerId = finger;
        record.position[0] = x;
        record.position[1] = y;
        record.phase = phase;
        return record;
    }

    TouchTracker* tracker = nullptr;
};

TEST_F(TouchTrackerTest, OneFingerDragsAddUpUntilTheFingerLifts)
{
    EXPECT_EQ(TouchTracker::Instance.Get(), tracker);
    Frame({At(0, 100.0f, 100.0f, game::kTouchBegan)});
    // A finger that has just touched down has no earlier position to measure from, so the first
    // frame gives no movement.
    EXPECT_EQ(tracker->dragDelta.x, 0.0f);
    Frame({At(0, 110.0f, 95.0f, game::kTouchMoved)});
    EXPECT_EQ(tracker->dragDelta.x, 10.0f);
    EXPECT_EQ(tracker->dragDelta.y, -5.0f);
    Frame({At(0, 110.0f, 95.0f, game::kTouchStationary)});
    // dragDelta belongs to a single frame and falls back to 0 while the finger rests; dragTotal
    // keeps its sum.
    EXPECT_EQ(tracker->dragDelta.x, 0.0f);
    Frame({At(0, 130.0f, 95.0f, game::kTouchMoved)});
    // The sum of the frames so far: 10 + 0 + 20 = 30 in x, and -5 in y from the first move.
    EXPECT_EQ(tracker->dragTotal.x, 30.0f);
    EXPECT_EQ(tracker->dragTotal.y, -5.0f);
    Frame({At(0, 150.0f, 95.0f, game::kTouchEnded)});
    // Lifting clears the total, and the 20 units between the last move and the lifting position
    // aren't reported either.
    EXPECT_EQ(tracker->dragTotal.x, 0.0f);
    EXPECT_EQ(tracker->dragDelta.x, 0.0f);
    // No touch: only the per-frame values are cleared.
    Frame({});
    EXPECT_EQ(tracker->dragDelta.x, 0.0f);
}

TEST_F(TouchTrackerTest, PinchesAreSignedByTheChangeOfDistance)
{
    Frame({At(0, 100.0f, 100.0f, game::kTouchBegan), At(1, 200.0f, 100.0f, game::kTouchBegan)});
    // The first frame with two fingers only stores their distance, as the base for the next frame.
    EXPECT_EQ(tracker->lastPinchDistance, 100.0f);
    // Spreading.
    Frame({At(0, 90.0f, 100.0f, game::kTouchMoved), At(1, 210.0f, 110.0f, game::kTouchMoved)});
    EXPECT_GT(tracker->pinchDelta, 0.0f);
    // The gap in x grows from 100 to 120 and the gap in y from 0 to 10. The per-axis values are
    // the changes of these gaps.
    EXPECT_EQ(tracker->pinchAxisDelta.x, 20.0f);
    EXPECT_EQ(tracker->pinchAxisDelta.y, 10.0f);
    // Pinching.
    Frame({At(0, 100.0f, 100.0f, game::kTouchMoved), At(1, 200.0f, 100.0f, game::kTouchMoved)});
    EXPECT_LT(tracker->pinchDelta, 0.0f);
    EXPECT_EQ(tracker->pinchAxisDelta.x, -20.0f);
    EXPECT_EQ(tracker->pinchAxisDelta.y, -10.0f);
    // The same distance after a move: non-positive per-axis values.
    Frame({At(0, 100.0f, 100.0f, game::kTouchMoved), At(1, 100.0f, 200.0f, game::kTouchMoved)});
    // The fingers turn from side by side to one above the other, 100 apart both times, so the
    // pinch is 0. The gap in y grew by 100, yet its value isn't positive: the sign comes from the
    // change of the whole distance, not from the single axis.
    EXPECT_EQ(tracker->pinchDelta, 0.0f);
    EXPECT_LE(tracker->pinchAxisDelta.x, 0.0f);
    EXPECT_LE(tracker->pinchAxisDelta.y, 0.0f);
    // Both still.
    Frame({At(0, 100.0f, 100.0f, game::kTouchStationary), At(1, 100.0f, 200.0f, game::kTouchStationary)});
    EXPECT_EQ(tracker->pinchDelta, 0.0f);
    EXPECT_EQ(tracker->pinchAxisDelta.x, 0.0f);
}

TEST_F(TouchTrackerTest, LiftingOneOfTwoFingersHandsTheDragToTheOther)
{
    struct
    {
        // The id of the finger that goes, and the x at which the other one stays. Both directions
        // are covered, as the first finger in the list needs the same handover as the second.
        int lifted;
        float remainingX;
    } cases[] = {{0, 300.0f}, {1, 50.0f}};
    for (const auto& c : cases)
    {
        Frame({At(0, 50.0f, 60.0f, game::kTouchBegan), At(1, 300.0f, 70.0f, game::kTouchBegan)});
        // One case ends the touch and the other cancels it; both have to count as lifting.
        Frame({At(0, 50.0f, 60.0f, c.lifted == 0 ? game::kTouchEnded : game::kTouchStationary),
               At(1, 300.0f, 70.0f, c.lifted == 1 ? game::kTouchCanceled : game::kTouchStationary)});
        // The drag's reference point moves to the remaining finger. With finger 0's old position
        // at 50, the next frame would report 300 - 50 = 250 as a drag.
        EXPECT_EQ(tracker->lastTouchPosition.x, c.remainingX) << c.lifted;
        // The next one-finger frame starts without a jump.
        Frame({At(c.lifted == 0 ? 1 : 0, c.remainingX, c.lifted == 0 ? 70.0f : 60.0f, game::kTouchMoved)});
        EXPECT_EQ(tracker->dragDelta.x, 0.0f) << c.lifted;
        EXPECT_EQ(tracker->dragDelta.y, 0.0f) << c.lifted;
        // An empty frame lifts the remaining finger, so the second case starts from no touches.
        Frame({});
    }
}

TEST_F(TouchTrackerTest, ThreeFingersOnlyClearTheFrameValues)
{
    Frame({At(0, 100.0f, 100.0f, game::kTouchBegan)});
    Frame({At(0, 120.0f, 100.0f, game::kTouchMoved)});
    EXPECT_EQ(tracker->dragTotal.x, 20.0f);
    Frame({At(0, 140.0f, 100.0f, game::kTouchMoved), At(1, 10.0f, 10.0f, game::kTouchBegan),
           At(2, 20.0f, 20.0f, game::kTouchBegan)});
    EXPECT_EQ(tracker->dragDelta.x, 0.0f);
    EXPECT_EQ(tracker->pinchDelta, 0.0f);
    // Finger 0 moved another 20 units in this frame, but with three fingers down that isn't added
    // to the total.
    EXPECT_EQ(tracker->dragTotal.x, 20.0f);
    // Switched off: nothing changes at all.
    tracker->trackingEnabled = false;
    // A value that no touch produced: an active tracker would overwrite or clear it in the next
    // frame, so finding 7 shows that the update did nothing.
    tracker->dragDelta = ke::Vector2{7.0f, 7.0f};
    Frame({At(0, 160.0f, 100.0f, game::kTouchMoved)});
    EXPECT_EQ(tracker->dragDelta.x, 7.0f);
}

TEST_F(InputHelperTest, TheGyroscopeAttitudeIsRemappedOrIdentity)
{
    // The flag is static; clearing it makes the first call below go through the initialisation
    // whatever ran before.
    game::GyroAttitude::initialised = false;
    device.attitude[0] = 0.1f;
    device.attitude[1] = 0.2f;
    device.attitude[2] = 0.3f;
    // Completes a unit quaternion: 0.01 + 0.04 + 0.09 = 0.14, and the square root of 0.86 is about
    // 0.927362.
    device.attitude[3] = 0.927362f;
    const ke::Quaternion remapped = game::GyroAttitude::GetAttitude();
    // The expected value comes from the same remapping function, so this checks that the device's
    // attitude goes through it, not the remapping itself.
    const ke::Quaternion expected = TiltInput::RemapAttitude(ke::Quaternion{0.1f, 0.2f, 0.3f, 0.927362f});
    EXPECT_EQ(remapped.x, expected.x);
    EXPECT_EQ(remapped.w, expected.w);
    EXPECT_EQ(device.gyroEnables, 1);
    EXPECT_FLOAT_EQ(device.updateInterval, 0.0167f);
    // Initialised once per run.
    game::GyroAttitude::GetAttitude();
    EXPECT_EQ(device.gyroEnables, 1);
    // The gyroscope disappears after the initialisation, and the next call already answers with
    // the identity, so its presence is checked on each call and not remembered.
    device.hasGyroscope = false;
    const ke::Quaternion none = game::GyroAttitude::GetAttitude();
    EXPECT_EQ(none.w, 1.0f);
    EXPECT_EQ(none.x, 0.0f);
}
} // namespace
} // namespace inputhelpertest
