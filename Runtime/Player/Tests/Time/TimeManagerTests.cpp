/*
 * Drives a TimeManager with a hand-advanced clock and checks the game time, frame deltas, fixed
 * steps and stored settings that come out. A frame is a clock advance followed by Update; its
 * fixed steps are then taken by calling StepFixedTime until it returns false. After a reset the
 * first Update adds no time and the second adds one nominal step, so tests that measure the clock
 * run those two frames first. The later tests cover the stored form, the limits applied to stored
 * values and the creation of managers by class ID.
 */
#include <cmath>
#include <limits>

#include "Runtime/Foundation/Tests/Behaviour/FrameServicesTestSupport.h"

using namespace frametest;

namespace
{
class TimeManagerTest : public FrameServicesTest
{
protected:
    void SetUp() override
    {
        FrameServicesTest::SetUp();
        time = &CreateManager<TimeManager>(ManagerContext::kTimeManager);
    }

    // Runs the two frames after a reset (no time, then one nominal step).
    void SkipStartFrames()
    {
        // The clock is not moved around these calls, so real and unscaled time stay where they are
        // while game time gains one nominal step, 0.02 at scale 1.
        time->Update();
        time->Update();
    }

    // One frame of that much real time.
    void Frame(double seconds)
    {
        // The advance has to come before Update, which samples the clock; the other way round the
        // interval would count for the following frame.
        clock.AdvanceSeconds(seconds);
        time->Update();
    }

    // Fixed times of this frame's steps.
    std::vector<double> RunFixedSteps()
    {
        std::vector<double> times;
        // While this returns true the manager reports the step's time and delta as the current
        // ones. The call that returns false puts the frame's own values back, so the loop must run
        // to its end before a test reads them.
        while (time->StepFixedTime())
        {
            EXPECT_TRUE(time->IsUsingFixedTimeStep());
            EXPECT_FLOAT_EQ(time->GetDeltaTime(), time->GetFixedDeltaTime());
            EXPECT_EQ(time->GetCurTime(), time->GetFixedTime());
            times.push_back(time->GetCurTime());
            // Ends a run that would not stop by itself. Breaking out leaves the manager inside a
            // step, so the expectation after the loop fails too.
            if (times.size() > 10000)
                break;
        }
        EXPECT_FALSE(time->IsUsingFixedTimeStep());
        return times;
    }

    TimeManager* time = nullptr;
};
} // namespace

TEST_F(TimeManagerTest, DefaultsAfterConstruction)
{
    EXPECT_FLOAT_EQ(time->GetFixedDeltaTime(), 0.02f);
    EXPECT_EQ(time->GetMaximumDeltaTime(), 0.33333334f);
    EXPECT_EQ(time->GetTimeScale(), 1.0f);
    EXPECT_EQ(time->GetCurTime(), 0.0);
    // Before any frame the delta is one fixed step rather than 0, which gives the inverse 1 / 0.02
    // = 50.
    EXPECT_EQ(time->GetDeltaTime(), 0.02f);
    EXPECT_EQ(time->GetInvDeltaTime(), 50.0f);
    EXPECT_EQ(time->GetFrameCount(), 0);
    EXPECT_FALSE(time->IsUsingFixedTimeStep());
}

TEST_F(TimeManagerTest, FirstFramesKeepThenStepNominallyThenFollowTheClock)
{
    clock.AdvanceSeconds(0.5); // real time before the first frame does not count
    time->Update();
    EXPECT_EQ(time->GetCurTime(), 0.0);
    EXPECT_EQ(time->GetDeltaTime(), 0.02f);
    EXPECT_EQ(time->GetFrameCount(), 1);

    clock.AdvanceSeconds(0.25);
    time->Update();
    EXPECT_DOUBLE_EQ(time->GetCurTime(), double(0.02f));
    EXPECT_FLOAT_EQ(time->GetDeltaTime(), 0.02f);
    // The first smoothed step after a zero weight is the step itself.
    EXPECT_FLOAT_EQ(time->GetSmoothDeltaTime(), 0.02f);

    // From the third frame on the delta is the measured one: time becomes 0.02 + 0.05 = 0.07 and
    // the inverse 1 / 0.05 = 20.
    Frame(0.05);
    EXPECT_NEAR(time->GetCurTime(), 0.02 + 0.05, 1e-9);
    EXPECT_NEAR(time->GetDeltaTime(), 0.05f, 1e-6f);
    EXPECT_NEAR(time->GetInvDeltaTime(), 20.0f, 1e-3f);
    EXPECT_NEAR(time->GetSmoothDeltaTime(), 0.05f, 1e-6f);
    EXPECT_EQ(time->GetFrameCount(), 3);
    EXPECT_EQ(time->GetCacheFrameCount(), 3);
    // Real time counts each advance, including those that game time left out: 0.5 + 0.25 + 0.05 =
    // 0.8.
    EXPECT_NEAR(time->GetRealtimeSinceStartup(), 0.8, 1e-9);
}

TEST_F(TimeManagerTest, FrameStepTable)
{
    struct Case
    {
        float scale;
        double realSeconds;
        // Game time added by the frame. The real time is first cut to the maximum delta and then
        // scaled, so 2 s at scale 2 give 0.33333334 * 2, about 0.667, which is more than the
        // maximum itself.
        double expectedStep;
        // The unscaled delta is neither cut nor scaled, and it has no lower limit: 2.0 for the
        // stall, 0.0 when the clock stands still.
        double expectedUnscaledDelta;
    };
    const Case cases[] = {
        {1.0f, 2.0, double(0.33333334f), 2.0},        // a stall adds at most the maximum delta
        {2.0f, 2.0, double(0.33333334f * 2.0f), 2.0}, // scaled after the limit
        {1.0f, 0.0, double(1.0f * 0.00001f), 0.0},    // no measurable time still moves
        {3.0f, 0.0, double(3.0f * 0.00001f), 0.0},
        {0.5f, 0.04, 0.02, 0.04}, // scaled
        {0.0f, 0.1, 0.0, 0.1},    // stopped
        {1.0f, 0.1, 0.1, 0.1},    // follows the clock
    };
    for (const Case& c : cases)
    {
        time->ResetTime();
        time->SetTimeScale(c.scale);
        SkipStartFrames();
        Frame(0.016); // gives the unscaled counters a previous sample
        // A difference is measured because the start frames and the 0.016 s frame have already
        // moved the time by an amount that depends on the scale.
        double before = time->GetCurTime();
        Frame(c.realSeconds);
        EXPECT_NEAR(time->GetCurTime() - before, c.expectedStep, 1e-7) << c.scale << " " << c.realSeconds;
        EXPECT_NEAR(time->GetDeltaTime(), float(c.expectedStep), 1e-6f) << c.scale << " " << c.realSeconds;
        EXPECT_NEAR(time->GetUnscaledDeltaTime(), c.expectedUnscaledDelta, 1e-9) << c.scale;
    }
}

TEST_F(TimeManagerTest, NominalStepAfterPauseAndScale)
{
    SkipStartFrames();
    Frame(0.03);
    double before = time->GetCurTime();
    // The request covers one Update: the 5 s of that frame are replaced by the nominal step at the
    // scale then in force, 0.5 * 0.02 = 0.01.
    time->RequestNominalStep();
    time->SetTimeScale(0.5f);
    Frame(5.0); // the paused interval is not taken as elapsed
    EXPECT_NEAR(time->GetCurTime() - before, double(0.5f * 0.02f), 1e-9);
    // The next frame follows the clock again from where the nominal step left off.
    before = time->GetCurTime();
    Frame(0.04);
    EXPECT_NEAR(time->GetCurTime() - before, 0.02, 1e-7);
}

TEST_F(TimeManagerTest, UnscaledTimeAndRealtimeKeepGoingWhileStopped)
{
    SkipStartFrames();
    time->SetTimeScale(0.0f);
    double before = time->GetCurTime();
    for (int i = 0; i < 10; ++i)
        Frame(0.5);
    // The comparison is exact because a scale of 0 must add nothing at all. Meanwhile ten frames
    // of 0.5 s make 5.0 of unscaled and real time.
    EXPECT_EQ(time->GetCurTime(), before);
    EXPECT_NEAR(time->GetRealtimeSinceStartup(), 5.0, 1e-9);
    EXPECT_NEAR(time->GetUnscaledTime(), 5.0, 1e-9);
    EXPECT_NEAR(time->GetUnscaledDeltaTime(), 0.5, 1e-9);
}

TEST_F(TimeManagerTest, SetTimeScaleRange)
{
    struct Case
    {
        float value;
        bool accepted;
    };
    // Both ends of the range are accepted. NaN compares false with everything, so a check for
    // "below 0 or above 100" would let it through.
    const Case cases[] = {{100.0f, true},
                          {0.0f, true},
                          {0.25f, true},
                          {100.5f, false},
                          {-0.1f, false},
                          {std::numeric_limits<float>::quiet_NaN(), false},
                          {std::numeric_limits<float>::infinity(), false}};
    for (const Case& c : cases)
    {
        // None of the tabled values is 2.0, so a refused value shows as an unchanged 2.0. It is
        // set before the capture starts to keep the log count to the call under test.
        time->SetTimeScale(2.0f);
        ScopedLogCapture capture;
        time->SetTimeScale(c.value);
        if (c.accepted)
        {
            EXPECT_EQ(time->GetTimeScale(), c.value);
            EXPECT_EQ(capture.Count(), 0u);
        }
        else
        {
            EXPECT_EQ(time->GetTimeScale(), 2.0f) << c.value;
            EXPECT_EQ(capture.Count(), 1u);
            EXPECT_TRUE(
                HasLogEntry(capture, "Time.timeScale is out of range. Needs to be between 0 and 100."));
        }
    }
}

TEST_F(TimeManagerTest, SetFixedDeltaTimeClamps)
{
    time->SetFixedDeltaTime(0.0f);
    EXPECT_FLOAT_EQ(time->GetFixedDeltaTime(), 0.0001f);
    time->SetFixedDeltaTime(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(time->GetFixedDeltaTime(), 0.0001f);
    EXPECT_EQ(time->GetMaximumDeltaTime(), 0.33333334f);
    time->SetFixedDeltaTime(20.0f);
    EXPECT_EQ(time->GetFixedDeltaTime(), 10.0f);
    // The maximum delta may not be smaller than the fixed step, so a step of 10 pulls it up from
    // 0.33333334 to 10.
    EXPECT_EQ(time->GetMaximumDeltaTime(), 10.0f);
    time->SetFixedDeltaTime(0.05f);
    EXPECT_EQ(time->GetFixedDeltaTime(), 0.05f);
    EXPECT_EQ(time->GetMaximumDeltaTime(), 10.0f); // only ever raised
}

TEST_F(TimeManagerTest, FixedStepsUpToTheFramesTime)
{
    SkipStartFrames();
    Frame(0.09);
    ASSERT_NEAR(time->GetCurTime(), 0.11, 1e-9);
    std::vector<double> steps = RunFixedSteps();
    // No step has been taken since the reset, so they start at 0 and go 0, 0.02 and so on to 0.10.
    // The next one, 0.12, would lie past the frame's 0.11.
    ASSERT_EQ(steps.size(), 6u);
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_NEAR(steps[i], 0.02 * double(i), 1e-6);
    EXPECT_NEAR(time->GetCurTime(), 0.11, 1e-9);
    EXPECT_FLOAT_EQ(time->GetDeltaTime(), 0.09f);

    // The next frame only takes the steps that fit into it.
    Frame(0.03);
    steps = RunFixedSteps();
    // Time is now 0.14. The step at 0.14 still fits because the float 0.02f lies slightly below
    // 0.02: seven of them make about 0.139999997.
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_NEAR(steps[0], 0.12, 1e-6);
    EXPECT_NEAR(steps[1], 0.14, 1e-6);
}

TEST_F(TimeManagerTest, FixedStepsPerFrameTable)
{
    struct Case
    {
        float scale;
        double frameSeconds;
        int frames;
        int minSteps, maxSteps; // per frame, after the first frame's catch-up
    };
    // A frame cut to 0.33333334 holds 16.67 steps of 0.02, hence 16 or 17 depending on what the
    // frame before left over. At scale 0.5 a frame of 0.04 s holds one.
    const Case cases[] = {
        {1.0f, 2.0, 3, 16, 17}, // long frames are limited by the maximum delta
        {1.0f, 0.04, 5, 2, 2},
        {0.5f, 0.04, 5, 1, 1},
        {0.0f, 0.04, 5, 0, 0}, // stopped time takes no steps once caught up
    };
    for (const Case& c : cases)
    {
        time->ResetTime();
        time->SetTimeScale(c.scale);
        SkipStartFrames();
        // Takes the steps due since the reset, the one at time 0 among them, so that the counted
        // frames start caught up.
        RunFixedSteps();
        for (int frame = 0; frame < c.frames; ++frame)
        {
            Frame(c.frameSeconds);
            int steps = int(RunFixedSteps().size());
            EXPECT_GE(steps, c.minSteps) << c.scale << " " << c.frameSeconds;
            EXPECT_LE(steps, c.maxSteps) << c.scale << " " << c.frameSeconds;
            // Fixed time rests on the last step that fits: not past the frame's time and less than
            // one step behind it.
            EXPECT_LE(time->GetFixedTime(), time->GetCurTime() + 1e-12);
            EXPECT_GT(time->GetFixedTime() + double(time->GetFixedDeltaTime()), time->GetCurTime());
        }
    }
}

TEST_F(TimeManagerTest, TimeSinceLevelLoad)
{
    SkipStartFrames();
    // With the nominal step this puts the load at 1/3 s, a time with no exact binary form. The
    // frame stays under the maximum delta, so it is not cut.
    Frame(1.0 / 3.0 - 0.02);
    double atLoad = time->GetCurTime();
    // The next two frames then behave like those after a reset, except that the current time is
    // kept instead of going back to 0.
    time->DidLoadLevel();
    time->Update(); // first frame after the load keeps the time
    EXPECT_NEAR(time->GetTimeSinceLevelLoad(), 0.0, 1e-12);
    time->Update(); // then one nominal step
    EXPECT_NEAR(time->GetTimeSinceLevelLoad(), 0.02, 1e-7);
    EXPECT_NEAR(time->GetCurTime(), atLoad + 0.02, 1e-7);
}

TEST_F(TimeManagerTest, StoredFormIsThreeFloats)
{
    time->SetFixedDeltaTime(0.01f);
    time->SetMaximumDeltaTime(0.25f);
    time->SetTimeScale(1.5f);
    std::vector<uint8_t> expected;
    AppendFloat(expected, 0.01f);
    AppendFloat(expected, 0.25f);
    AppendFloat(expected, 1.5f);
    // The order is part of the format: fixed step, maximum delta, scale, 4 bytes each. Swapped
    // fields would still read 12 bytes but end up in the wrong settings.
    EXPECT_EQ(WriteStoredForm(*time), expected);

    auto& loaded = *static_cast<TimeManager*>(
        Object::CreateByClassID(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_EQ(ReadStoredForm(loaded, expected), 12u);
    loaded.OnAfterLoad(0);
    EXPECT_EQ(loaded.GetFixedDeltaTime(), 0.01f);
    EXPECT_EQ(loaded.GetMaximumDeltaTime(), 0.25f);
    EXPECT_EQ(loaded.GetTimeScale(), 1.5f);

    TypeTreeNode root;
    TypeTreeBuildTransfer transfer(root, kTransferNone, time, sizeof(TimeManager));
    time->VirtualTransferTypeTree(transfer);
    EXPECT_EQ(root.m_Name, "Base");
    EXPECT_EQ(root.m_Type, "TimeManager");
    const char* names[] = {"Fixed Timestep", "Maximum Allowed Timestep", "m_TimeScale"};
    // Stops on a wrong count, since the loop below indexes names by position and could run past
    // its end.
    ASSERT_EQ(root.m_Children.size(), 3u);
    int index = 0;
    for (const TypeTreeNode& child : root.m_Children)
    {
        EXPECT_EQ(child.m_Name, names[index++]);
        EXPECT_EQ(child.m_Type, "float");
        EXPECT_EQ(child.m_ByteSize, 4);
        EXPECT_EQ(child.m_MetaFlag, 2048u);
    }
}

TEST_F(TimeManagerTest, StoredTimeScaleOutsideTheRangeIsClampedOnLoad)
{
    struct Case
    {
        float stored;
        float loaded;
        const char* message; // null: no report
    };
    const Case cases[] = {
        {250.0f, 100.0f, "Stored time scale 250 is out of range 0 to 100; using 100."},
        {-3.0f, 0.0f, "Stored time scale -3 is out of range 0 to 100; using 0."},
        {std::numeric_limits<float>::quiet_NaN(), 1.0f,
         "Stored time scale nan is out of range 0 to 100; using 1."},
        {100.0f, 100.0f, nullptr},
        {0.0f, 0.0f, nullptr},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes;
        AppendFloat(bytes, 0.02f);
        AppendFloat(bytes, 0.33333334f);
        AppendFloat(bytes, c.stored);
        ScopedLogCapture capture;
        // Reading alone applies the limit; neither CheckConsistency nor OnAfterLoad is called
        // here. Out-of-range numbers go to the nearer end, while NaN has no nearer end and becomes
        // 1.
        ReadStoredForm(*time, bytes);
        EXPECT_EQ(time->GetTimeScale(), c.loaded) << c.stored;
        if (c.message != nullptr)
            EXPECT_TRUE(HasLogEntry(capture, c.message)) << capture.All();
        else
            EXPECT_EQ(capture.Count(), 0u);
    }
}

TEST_F(TimeManagerTest, ConsistencyCheckClampsStoredTimesteps)
{
    std::vector<uint8_t> bytes;
    AppendFloat(bytes, 0.0f);
    AppendFloat(bytes, -1.0f);
    AppendFloat(bytes, 1.0f);
    ReadStoredForm(*time, bytes);
    time->CheckConsistency();
    time->OnAfterLoad(0);
    // The step rises from 0 to its lower limit, and the maximum from -1 to the same value.
    EXPECT_FLOAT_EQ(time->GetFixedDeltaTime(), 0.0001f);
    EXPECT_FLOAT_EQ(time->GetMaximumDeltaTime(), 0.0001f);

    bytes.clear();
    AppendFloat(bytes, 60.0f);
    AppendFloat(bytes, 0.1f);
    AppendFloat(bytes, 1.0f);
    ReadStoredForm(*time, bytes);
    time->CheckConsistency();
    // The step falls from 60 to 10 and the maximum rises from 0.1 to meet it. OnAfterLoad is not
    // called this time, so the check has to do both by itself.
    EXPECT_EQ(time->GetFixedDeltaTime(), 10.0f);
    EXPECT_EQ(time->GetMaximumDeltaTime(), 10.0f);
}

TEST(CalcInvDeltaTimeTest, SmallDeltasGiveOne)
{
    EXPECT_EQ(CalcInvDeltaTime(0.0f), 1.0f);
    // This is the step of a frame without measurable time at scale 1. Its true inverse would be
    // 100000; such small deltas give 1 instead.
    EXPECT_EQ(CalcInvDeltaTime(0.00001f), 1.0f);
    EXPECT_EQ(CalcInvDeltaTime(-1.0f), 1.0f);
    EXPECT_EQ(CalcInvDeltaTime(0.5f), 2.0f);
}

TEST_F(TimeManagerTest, FrameServiceManagersCanBeMadeFromCode)
{
    struct Case
    {
        int classID;
        const char* name;
    };
    const Case cases[] = {{ClassID::TimeManager, "TimeManager"},
                          {ClassID::InputManager, "InputManager"},
                          {ClassID::DelayedCallManager, "DelayedCallManager"}};
    for (const Case& c : cases)
    {
        Object* manager = CreateManagerFromCode(c.classID);
        ASSERT_NE(manager, nullptr) << c.name;
        EXPECT_EQ(manager->GetClassID(), c.classID);
        EXPECT_STREQ(manager->GetName(), c.name);
        EXPECT_TRUE(manager->IsDerivedFrom(ClassID::GlobalGameManager));
        DestroySingleObject(manager);
    }
    const ClassInfo* behaviour = Object::GetClassInfo(ClassID::Behaviour);
    ASSERT_NE(behaviour, nullptr);
    EXPECT_TRUE(behaviour->isAbstract);
    // A manager made from code after a reset still has the default axes.
    auto* input = static_cast<InputManager*>(CreateManagerFromCode(ClassID::InputManager));
    EXPECT_EQ(input->GetAxes().size(), 18u);
    DestroySingleObject(input);
}
