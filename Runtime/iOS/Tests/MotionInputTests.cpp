#include <atomic>
#include <thread>

#include "Runtime/Foundation/Tests/Behaviour/FrameServicesTestSupport.h"
#include "Runtime/iOS/MotionInput.h"
#include "Runtime/iOS/TouchInput.h"

using namespace frametest;

namespace
{
class MotionInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetTouchInputState();
        ResetMotionInputState();
        InitTouchInput();
    }
    void TearDown() override
    {
        ResetTouchInputState();
        ResetMotionInputState();
    }
};

std::vector<AccelerationSample> Queue()
{
    std::vector<AccelerationSample> samples(static_cast<size_t>(GetAccelerationSampleCount()));
    for (size_t i = 0; i < samples.size(); ++i)
        EXPECT_TRUE(GetAccelerationSample(int(i), samples[i]));
    return samples;
}
} // namespace

TEST_F(MotionInputTest, SamplesOfTheCurrentFrameWithTheirIntervals)
{
    QueueAccelerationSample(0.1f, 0.2f, -1.0f, 10.0);
    QueueAccelerationSample(0.2f, 0.2f, -1.0f, 10.25);
    std::vector<AccelerationSample> samples = Queue();
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0].deltaTime, 0.0f); // the first after start
    EXPECT_EQ(samples[0].x, 0.1f);
    EXPECT_EQ(samples[1].deltaTime, 0.25f);

    // A new frame: the queue starts again, but the interval runs on from the last sample.
    StepTouchFrame();
    QueueAccelerationSample(0.3f, 0.0f, -1.0f, 10.5);
    samples = Queue();
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].deltaTime, 0.25f);
    EXPECT_EQ(GetLastAcceleration().x, 0.3f);

    // A reset empties the queue and the last sample, not the last timestamp.
    ResetAccelerationQueue();
    EXPECT_EQ(GetAccelerationSampleCount(), 0);
    EXPECT_EQ(GetLastAcceleration().x, 0.0f);
    QueueAccelerationSample(0.0f, 0.0f, 0.0f, 11.0);
    EXPECT_EQ(Queue()[0].deltaTime, 0.5f);
    AccelerationSample none;
    EXPECT_FALSE(GetAccelerationSample(1, none));
    EXPECT_FALSE(GetAccelerationSample(-1, none));
}

TEST_F(MotionInputTest, AFullQueueDropsSamplesButTheLastSampleFollowsEveryOne)
{
    for (int i = 0; i < 500; ++i)
        QueueAccelerationSample(float(i), 0.0f, 0.0f, 1.0 + i * 0.001);
    std::vector<AccelerationSample> samples = Queue();
    ASSERT_EQ(samples.size(), size_t(kAccelerationQueueCapacity));
    EXPECT_EQ(samples.back().x, 119.0f);
    EXPECT_EQ(GetLastAcceleration().x, 499.0f);
}

TEST_F(MotionInputTest, SamplesFromASecondThreadWhileTheMainThreadStepsFrames)
{
    // The sensor thread reads the frame counter and fills the queue while the main thread advances
    // frames and reads the queue; every observed queue is within the cap and in timestamp order.
    std::atomic<bool> done{false};
    std::thread sensor(
        [&]
        {
            for (int i = 0; i < 20000; ++i)
                QueueAccelerationSample(float(i), 1.0f, 2.0f, 1.0 + i * 0.0001);
            done = true;
        });
    int frames = 0;
    while (!done || frames < 10)
    {
        StepTouchFrame();
        ++frames;
        int count = GetAccelerationSampleCount();
        EXPECT_LE(count, kAccelerationQueueCapacity);
        AccelerationSample previous{-1.0f, 0.0f, 0.0f, 0.0f};
        for (int i = 0; i < count; ++i)
        {
            AccelerationSample sample;
            if (!GetAccelerationSample(i, sample))
                break; // a new frame's reset got in between
            EXPECT_GE(sample.deltaTime, 0.0f);
            EXPECT_EQ(sample.y, 1.0f);
            if (sample.x < previous.x)
                break;
            previous = sample;
        }
    }
    sensor.join();
    EXPECT_EQ(GetLastAcceleration().x, 19999.0f);
}

TEST_F(MotionInputTest, SensorStoresStartAtRestAndAreOverwrittenWhole)
{
    Quaternionf attitude = GetGyroAttitude();
    EXPECT_EQ(attitude.x, 0.0f);
    EXPECT_EQ(attitude.w, 1.0f);
    EXPECT_EQ(GetGyroGravity().z, 0.0f);
    SetGyroGravity(0.5f, 0.0f, -0.8f);
    SetGyroRotationRateUnbiased(1.0f, 2.0f, 3.0f);
    SetGyroRotationRate(4.0f, 5.0f, 6.0f);
    SetGyroUserAcceleration(7.0f, 8.0f, 9.0f);
    SetGyroAttitude(0.1f, 0.2f, 0.3f, 0.9f);
    EXPECT_EQ(GetGyroGravity().x, 0.5f);
    EXPECT_EQ(GetGyroGravity().z, -0.8f);
    EXPECT_EQ(GetGyroRotationRateUnbiased().y, 2.0f);
    EXPECT_EQ(GetGyroRotationRate().z, 6.0f);
    EXPECT_EQ(GetGyroUserAcceleration().x, 7.0f);
    EXPECT_EQ(GetGyroAttitude().z, 0.3f);
    EXPECT_EQ(GetGyroAttitude().w, 0.9f);

    KavraSetLocation(1.7e9, 48.5f, 9.25f, 300.0f, 5.0f, 8.0f);
    KavraSetHeading(90.0f, 92.0f, 1.0f, 2.0f, 3.0f, 1.7e9 + 1.0);
    EXPECT_EQ(GetLocationRecord().timestamp, 1.7e9);
    EXPECT_EQ(GetLocationRecord().longitude, 9.25f);
    EXPECT_EQ(GetLocationRecord().verticalAccuracy, 8.0f);
    EXPECT_EQ(GetHeadingRecord().trueHeading, 92.0f);
    EXPECT_EQ(GetHeadingRecord().rawZ, 3.0f);
    EXPECT_EQ(GetHeadingRecord().timestamp, 1.7e9 + 1.0);
}

class ControllerForwardingTest : public FrameServicesTest
{
protected:
    void SetUp() override
    {
        FrameServicesTest::SetUp();
        input = &CreateManager<InputManager>(ManagerContext::kInputManager);
    }
    InputManager* input = nullptr;
};

TEST_F(ControllerForwardingTest, AxesAndKeysOutsideTheTablesAreIgnoredQuietly)
{
    ScopedLogCapture capture;
    SetInputJoystickAxis(1, 3, -0.5f);
    EXPECT_EQ(input->GetJoystickPosition(1, 3), -0.5f);
    for (auto [joystick, axis] : {std::pair{12, 0}, {-1, 0}, {1, 20}, {1, -1}})
        SetInputJoystickAxis(joystick, axis, 1.0f);
    SetInputKeyState(KeyCodeFromName("joystick 2 button 4"), true);
    EXPECT_TRUE(input->GetKey(kJoystickButtonKeyCode + 2 * kJoystickButtonsPerJoystick + 4));
    SetInputKeyState(570, true);
    SetInputKeyState(-3, true);
    SetInputKeyState(0, true); // an unknown name's code
    EXPECT_FALSE(input->GetKey(0));
    EXPECT_EQ(capture.Count(), 0u);
}
