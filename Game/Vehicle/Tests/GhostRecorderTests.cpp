// The ghost recorder on the car of the wheel rig: sampling on the play clock, playback on the frozen car
// (interpolation, the shorter way round for angles, the end), and the ghost text written and read back,
// with the reader's failures.

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "Game/App/Ghost/GhostRecorder.h"
#include "Game/Data/CarBodyKit.h"
#include "Game/Data/CarInfo.h"
#include "Game/Data/Finishes.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/CarSteering.h"
#include "Game/Vehicle/CarWheel.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Game/Vehicle/Tests/RigCarTestSupport.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Player/PlayerLoop/PlayerLoop.h"

namespace ghostrecordertest
{
namespace
{
namespace ke = kavraengine;
using game::GhostFrame;
using game::GhostRecorder;
using rigcartest::Raised;
using servicestest::S;
using vantor::Ref;

// Copies a managed string into a std::string, so that the tests can search it and compare it with
// plain literals.
std::string Utf8(vantor::ManagedString* text)
{
    // The buffer is one byte longer than the text's UTF-8 length; pop_back drops that last byte
    // again, so that comparisons see the text alone.
    std::string out(vantor::StringUtf8Length(text) + 1, '\0');
    vantor::StringToUtf8(text, out.data(), out.size());
    out.pop_back();
    return out;
}

// A record of `count` values, each the text given.
std::string Record(int count, const char* value)
{
    // Record(2, "1") gives "s_1_1". Nothing closes a record, so records are simply joined: the
    // next "s" begins the next one. An empty value gives underscores with nothing between them.
    std::string record = "s";
    for (int i = 0; i < count; ++i)
        record += std::string("_") + value;
    return record;
}

// Puts a car on flat ground with the recorder on its body. Each test then either records through
// Step or hands over a frame list through Frames, and reads the results from the body, the
// drivetrain and the race phase. The recorder's Instance and the race phase are static, so SetUp
// and TearDown have to bring them to known values.
class GhostRecorderTest : public rigcartest::RigCarTest
{
protected:
    void SetUp() override
    {
        RigCarTest::SetUp();
        gametest::MakeFlatGround(0.0f);
        car.Build();
        recorder = AddBehaviour<GhostRecorder>(*car.body);
        // This frame lets the recorder start and find the car's parts; the first test checks the
        // outcome without a step of its own. The phase is set to 1 afterwards so that a test can
        // tell an untouched phase (1) from playback (2) and from its end (0).
        RunFrame();
        game::GameGlobals::RacePhase = 1;
    }
    void TearDown() override
    {
        // Both are static and would otherwise carry over into the next test, so they are reset
        // while the car still exists.
        GhostRecorder::Instance = nullptr;
        game::GameGlobals::RacePhase = 0;
        RigCarTest::TearDown();
    }
    // One frame of the player loop after the clock moved the seconds.
    void Step(double seconds)
    {
        // The clock has to move before the loop runs, so that this very frame sees the seconds as
        // its delta time.
        clock.AdvanceSeconds(seconds);
        ASSERT_TRUE(PlayerLoop());
    }
    // A frame at the time with the body at x and the body's yaw [degrees]; every other value its index
    // plus the time.
    static GhostFrame* Frame(float time, float x, float yaw = 0.0f)
    {
        // The loop fills every value first and the named fields then overwrite time, position and
        // angles, so the order matters. Elsewhere the value of index 20 in a frame at time 1 is
        // 21, which lets a test recognise a swapped field by its number.
        Ref<GhostFrame> frame = GhostFrame::New();
        for (int32_t i = 0; i < GhostFrame::kValueCount; ++i)
            frame->Set(i, static_cast<float>(i) + time);
        frame->Time = time;
        frame->Position = ke::Vector3{x, 0.5f, 0.0f};
        frame->Euler = ke::Vector3{0.0f, yaw, 0.0f};
        return frame.Get();
    }
    void Frames(std::initializer_list<GhostFrame*> frames)
    {
        // Each call builds a new list instead of refilling the old one, so a test can compare list
        // identity to see whether the recorder replaced its frames.
        Ref<GhostFrame::List> list = GhostFrame::List::New();
        for (GhostFrame* f : frames)
            list->Add(f);
        recorder->Frames = list;
    }
    float BodyX() { return Ref<ke::Transform>(recorder->Body)->get_position().x; }
    float BodyYaw() { return Ref<ke::Transform>(recorder->Body)->GetEulerAngles().y; }
    // The car's set-up and a track whose texts all hold the letter s.
    game::TrackDefinition* SetUpCar()
    {
        Ref<game::GarageCar> garage = car.controller->garageCar;
        Ref<game::CarInfo> info = vantor::New<game::CarInfo>();
        info->name = S("Sprint S2");
        garage->carInfo = info;
        Ref<game::CarBodyKit> kit = vantor::New<game::CarBodyKit>();
        kit->prefabName = S("kits");
        garage->bodyKit = kit;
        Ref<game::BodyFinishOption> body = vantor::New<game::BodyFinishOption>();
        body->SetKey(S("gloss"));
        garage->bodyFinish = body;
        Ref<game::RimFinishOption> rim = vantor::New<game::RimFinishOption>();
        rim->SetKey(S("satin"));
        garage->rimFinish = rim;
        Ref<game::TrackDefinition> track = vantor::New<game::TrackDefinition>();
        track->id = S("Sunset Hills");
        return track.Get();
    }

    gametest::RigCar car;
    GhostRecorder* recorder = nullptr;
};

TEST_F(GhostRecorderTest, StartFindsTheCarItsWheelsAndTheirComponents)
{
    EXPECT_EQ(GhostRecorder::Instance.Get(), recorder);
    EXPECT_EQ(recorder->Car.Get(), car.controller);
    EXPECT_EQ(recorder->Drivetrain.Get(), car.drivetrain);
    EXPECT_EQ(recorder->SteeringSource.Get(), car.steering);
    EXPECT_EQ(recorder->WheelPart1.Get(), car.wheel[0]);
    EXPECT_EQ(recorder->WheelPart4.Get(), car.wheel[3]);
    EXPECT_EQ(recorder->SampleInterval, 0.08f);
    EXPECT_EQ(recorder->Frames->Count(), 0);
}

TEST_F(GhostRecorderTest, ASteadyFrameTimeOfFiftyMillisecondsSamplesOnTheSecondFourthFifthAndSeventhFrames)
{
    recorder->StartRecording();
    // What is left over an interval of 0.08 s carries into the next one: 0.05 no, 0.10 samples and
    // leaves 0.02, 0.07 no, 0.12 samples and leaves 0.04, 0.09 samples and leaves 0.01, 0.06 no,
    // 0.11 samples. Starting again from 0 after each sample would give frames 2, 4 and 6 instead.
    const int expectedCounts[7] = {0, 1, 1, 2, 3, 3, 4};
    for (int frame = 0; frame < 7; ++frame)
    {
        Step(0.05);
        ASSERT_FLOAT_EQ(ke::Time::get_deltaTime(), 0.05f);
        EXPECT_EQ(recorder->Frames->Count(), expectedCounts[frame]) << "frame " << frame + 1;
    }
    // A sample carries the recording time of the frame it was taken in, not a multiple of the
    // interval, which is why the gaps are uneven.
    const float times[4] = {0.10f, 0.20f, 0.25f, 0.35f};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_NEAR(Ref<GhostFrame>(recorder->Frames->At(i))->Time, times[i], 1e-5f);
    Ref<GhostFrame> last = recorder->Frames->At(3);
    EXPECT_EQ(last->Position.y, Ref<ke::Transform>(recorder->Body)->get_position().y);
    // Recording is on here, so the toggle switches it off; the step after it must leave the four
    // samples alone.
    recorder->ToggleRecording();
    Step(0.05);
    EXPECT_FALSE(recorder->Recording);
    EXPECT_EQ(recorder->Frames->Count(), 4);
}

TEST_F(GhostRecorderTest, PlaybackFreezesTheCarInterpolatesAndReleasesItAtTheEnd)
{
    // The gaps in x differ (10, then 20), so a wrong pair of frames shows up in the position as
    // well as in the index.
    Frames({Frame(0.0f, 0.0f), Frame(1.0f, 10.0f), Frame(2.0f, 30.0f)});
    Ref<servicestest::CallCounter> done = servicestest::NewCounter();
    recorder->add_OnPlaybackDone(servicestest::CountingAction(done.Get()));
    recorder->StartPlayback();
    EXPECT_TRUE(car.controller->frozen);
    EXPECT_EQ(game::GameGlobals::RacePhase, 2);
    EXPECT_EQ(recorder->FrameCount, 3);
    Step(0.25);
    // A quarter of the way from 0 to 10.
    EXPECT_NEAR(BodyX(), 2.5f, 1e-4f);
    EXPECT_NEAR(car.drivetrain->replayFrontSpeed, 20.25f, 1e-4f); // Drive1: 20 + t
    EXPECT_NEAR(car.drivetrain->replayRearSpeed, 21.25f, 1e-4f);  // Drive2: 21 + t
    for (int i = 0; i < 4; ++i)
        Step(0.25); // 1.25: between the second and the third frame
    EXPECT_EQ(recorder->GetFrameIndex(), 1);
    // At 1.25 s the pair is 10 and 30: 10 + 0.25 x 20 = 15.
    EXPECT_NEAR(BodyX(), 15.0f, 1e-3f);
    EXPECT_TRUE(recorder->Playing);
    EXPECT_EQ(done->calls, 0);
    // Four more steps bring the clock to 2.25 s, beyond the last frame's time of 2. The callback
    // must run once in all, although steps may follow the end.
    for (int i = 0; i < 4; ++i)
        Step(0.25); // past the last frame
    EXPECT_FALSE(recorder->Playing);
    EXPECT_FALSE(car.controller->frozen);
    EXPECT_EQ(game::GameGlobals::RacePhase, 0);
    EXPECT_EQ(done->calls, 1);
}

TEST_F(GhostRecorderTest, ARecordingOfOneFrameOrNoneStopsAtOnce)
{
    // With fewer than two frames there is no pair to interpolate between, so the first step has to
    // end the playback by the normal way out: car released, phase 0, callback run once.
    for (int frames : {0, 1})
    {
        SCOPED_TRACE(frames);
        if (frames == 0)
            Frames({});
        else
            Frames({Frame(0.0f, 4.0f)});
        Ref<servicestest::CallCounter> done = servicestest::NewCounter();
        // Assigned, not added: the recorder is the same in both passes, and this replaces the
        // counter of the pass before.
        recorder->OnPlaybackDone = servicestest::CountingAction(done.Get());
        recorder->StartPlayback();
        Step(gametest::kFrameSeconds);
        EXPECT_FALSE(recorder->Playing);
        EXPECT_FALSE(car.controller->frozen);
        EXPECT_EQ(game::GameGlobals::RacePhase, 0);
        EXPECT_EQ(done->calls, 1);
    }
}

TEST_F(GhostRecorderTest, AnglesInterpolateTheShorterWayRound)
{
    // 350 then 10 degrees: through 0 at half time (355 a quarter of the way), not back through 180.
    Frames({Frame(0.0f, 0.0f, 350.0f), Frame(1.0f, 0.0f, 10.0f), Frame(2.0f, 0.0f, 200.0f)});
    recorder->StartPlayback();
    Step(0.25);
    // Blending the raw numbers would give 350 - 0.25 x 340 = 265 here.
    EXPECT_NEAR(BodyYaw(), 355.0f, 1e-2f);
    Step(0.25);
    // Rounding may leave the yaw just above 0 or just below 360, so the distance to the nearer of
    // the two is tested.
    const float yaw = BodyYaw();
    EXPECT_LT(std::fmin(std::fabs(yaw), std::fabs(360.0f - yaw)), 1e-2f) << yaw;
    // 10 then 200: a1 - a0 = 190 and a1 > 180, so 200 becomes -160 and the half way is -75 (285).
    for (int i = 0; i < 4; ++i)
        Step(0.25);
    // The clock is at 1.5 s, half way through the second pair: (10 - 160) / 2 = -75, which the
    // transform reports as 285.
    EXPECT_NEAR(BodyYaw(), 285.0f, 1e-2f);
    // Every wheel takes the body's angles.
    EXPECT_NEAR(Ref<ke::Transform>(recorder->Wheel3->get_transform())->GetEulerAngles().y, BodyYaw(), 1e-3f);
}

TEST_F(GhostRecorderTest, SeekingMovesToAFrameBelowTheCountOnly)
{
    Frames({Frame(0.0f, 0.0f), Frame(1.0f, 10.0f), Frame(2.0f, 30.0f)});
    recorder->StartPlayback();
    recorder->PausePlayback();
    // The seek itself places the car and sets the clock to the frame's time; no step is run before
    // the checks below.
    recorder->SeekToFrame(1);
    EXPECT_EQ(recorder->GetFrameIndex(), 1);
    EXPECT_EQ(recorder->PlaybackTime, 1.0f);
    EXPECT_NEAR(BodyX(), 10.0f, 1e-4f);
    // Every value goes back where it was read (frame 1 holds index + 1).
    EXPECT_EQ(car.steering->angle, 20.0f);
    // The rpm is the value of index 22, hence 22 + 1 = 23. Changing the order of the values in a
    // frame changes these numbers, and the meaning of ghost texts already written.
    EXPECT_EQ(car.drivetrain->rpm, 23.0f);
    EXPECT_EQ(car.drivetrain->speedKmh, 24.0f);
    EXPECT_EQ(car.drivetrain->engineOmega, 25.0f);
    EXPECT_EQ(car.drivetrain->pedals->throttle, 26.0f);
    EXPECT_EQ(car.drivetrain->pedals->brake, 27.0f);
    EXPECT_EQ(car.wheel[3]->slipAngle, 31.0f);
    EXPECT_EQ(car.wheel[0]->skidIntensity, 32.0f);
    EXPECT_EQ(car.wheel[1]->longSlip, 37.0f); // AxleFront on wheels 1 and 2
    EXPECT_EQ(car.wheel[3]->longSlip, 38.0f); // AxleRear on wheels 3 and 4
    // The count itself, a number past it and a negative one are ignored rather than clamped: the
    // index stays 1, not 2 or 0.
    for (int32_t beyond : {3, 4, -1})
    {
        recorder->SeekToFrame(beyond);
        EXPECT_EQ(recorder->GetFrameIndex(), 1) << beyond;
        EXPECT_EQ(recorder->PlaybackTime, 1.0f) << beyond;
    }
    // The results fit the fraction times the count, cut to a whole number: 3 x 0.5 = 1.5 gives 1
    // and 3 x 0.99 = 2.97 gives 2. Cutting 2 x 0.99 = 1.98 would give 1 and fail.
    EXPECT_EQ(recorder->FrameIndexAtFraction(0.5f), 1);
    EXPECT_EQ(recorder->FrameIndexAtFraction(0.99f), 2);
    EXPECT_EQ(recorder->FrameIndexAtFraction(0.0f), 0);
    // Paused, the clock holds; resumed, it runs again.
    Step(0.25);
    EXPECT_EQ(recorder->PlaybackTime, 1.0f);
    recorder->TogglePlayback();
    Step(0.25);
    EXPECT_NEAR(recorder->PlaybackTime, 1.25f, 1e-5f);
}

TEST_F(GhostRecorderTest, TwoFramesOfTheSameTimeGiveTheSecondFramesValues)
{
    // The first two frames are no time apart, so a fraction computed from their times would divide
    // by zero. The second frame's x of 7 is expected while the index stays on the first.
    Frames({Frame(1.0f, 3.0f), Frame(1.0f, 7.0f), Frame(2.0f, 9.0f)});
    recorder->StartPlayback();
    recorder->PausePlayback();
    recorder->SeekToFrame(0);
    EXPECT_EQ(BodyX(), 7.0f);
    EXPECT_EQ(recorder->GetFrameIndex(), 0);
}

TEST_F(GhostRecorderTest, TheGhostTextReadsBackEveryValueAndAHeaderHoldingTheLetterS)
{
    game::TrackDefinition* track = SetUpCar();
    // These values strain the number text: a fraction without end, tiny and huge exponents, a
    // subnormal and the lowest finite float, which must not turn into infinity when it is rounded
    // for writing.
    Ref<GhostFrame> odd = Frame(0.08f, 1.0f / 3.0f, 359.5f);
    odd->Drive3 = 7345.123f;
    odd->WheelA2 = -1.25e-7f;
    odd->AxleRear = 123456789.0f;
    odd->WheelB3 = 1.401298e-45f; // the smallest subnormal
    odd->ChildValue = -3.4028235e38f;
    Frames({odd.Get(), Frame(0.16f, -2.5f)});
    Ref<vantor::ManagedString> text = recorder->Serialize(car.controller, track);
    const std::string written = Utf8(text.Get());
    EXPECT_EQ(written.substr(0, written.find('\n') + 1),
              "KavraRacing|Sunset Hills|Sprint S2|kits|gloss|satin\n");
    EXPECT_EQ(written.find(','), std::string::npos) << "a decimal point, never a comma";
    EXPECT_EQ(written.substr(written.find('\n') + 1),
              Utf8(odd->ToRecord()) + Utf8(recorder->Frames->At(1)->ToRecord()));

    Ref<GhostFrame::List> read = GhostRecorder::Parse(text.Get());
    // The header's texts contain the record letter, as in "kits" and "gloss". Looking for records
    // before the first line break would find more than these two.
    ASSERT_EQ(read->Count(), 2);
    for (int32_t f = 0; f < 2; ++f)
        for (int32_t v = 0; v < GhostFrame::kValueCount; ++v)
        {
            // The tolerance shrinks with the value. For 0 it is 0, and for the subnormal the
            // product underflows to 0, so those have to come back exactly.
            const float expected = Ref<GhostFrame>(recorder->Frames->At(f))->Get(v);
            const float actual = Ref<GhostFrame>(read->At(f))->Get(v);
            // The general float text keeps 7 significant digits.
            EXPECT_NEAR(actual, expected, std::fabs(expected) * 1e-6f) << "frame " << f << " value " << v;
        }
    // Seven digits of 123456789 are 1.234568e8, so the loss is expected and pinned here.
    EXPECT_EQ(Ref<GhostFrame>(read->At(0))->AxleRear, 123456800.0f);
}

TEST_F(GhostRecorderTest, MalformedGhostTextsRaiseTheRuntimesFailuresAndPlayNothing)
{
    const std::string header = "KavraRacing|a|b|c|d|e\n";
    // A record needs 38 values: 37 run out of parts, and a lone "s" at the end opens a record that
    // has none. 1e39 is beyond the float range and counts as a format failure, not as infinity.
    const struct
    {
        std::string text;
        const char* raised; // null: parses
        int frames;
    } cases[] = {
        {"", nullptr, 0},
        {"KavraRacing|a|b|c|d|e", nullptr, 0},     // no terminator: no records
        {"s_1_2_3" + Record(38, "1"), nullptr, 0}, // no terminator
        {header, nullptr, 0},
        {header + Record(38, "1"), nullptr, 1},
        {header + Record(40, "1") + Record(39, "2.5"), nullptr, 2}, // later parts ignored
        {header + Record(37, "1"), "IndexOutOfRangeException", 0},
        {header + Record(38, "1") + "s", "IndexOutOfRangeException", 0},
        {header + Record(38, "NaN"), "FormatException", 0},
        {header + Record(38, "1e39"), "FormatException", 0},
        {header + Record(38, "abc"), "FormatException", 0},
        {header + Record(38, "1,5"), "FormatException", 0},
        {header + Record(38, ""), "FormatException", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text.substr(0, 60));
        Ref<vantor::ManagedString> text = S(c.text.c_str());
        if (c.raised == nullptr)
        {
            EXPECT_EQ(GhostRecorder::Parse(text.Get())->Count(), c.frames);
            continue;
        }
        // A known list is put in place first, so that the checks below can show that a failed load
        // leaves everything as it was: the same list object, phase 1 and a free car. Parsing
        // therefore has to finish before playback changes anything.
        Frames({Frame(0.0f, 1.0f), Frame(1.0f, 2.0f)});
        Ref<GhostFrame::List> before = recorder->Frames;
        EXPECT_EQ(Raised([&] { recorder->LoadAndPlay(text.Get()); }), c.raised);
        EXPECT_FALSE(recorder->Playing);
        EXPECT_EQ(recorder->Frames.Get(), before.Get());
        EXPECT_EQ(game::GameGlobals::RacePhase, 1);
        EXPECT_FALSE(car.controller->frozen);
    }
}

TEST_F(GhostRecorderTest, ALoadedGhostPlaysAndAHugeValueIsAFormatFailure)
{
    // The second record is "s_1" followed by 37 fives, whose own "s" substr(1) removes, so it
    // again has 38 values. The first value is the time: x goes from 0 to 5 within one second and
    // is 2.5 after half of it.
    Ref<vantor::ManagedString> text =
        S(("KavraRacing|a|b|c|d|e\n" + Record(38, "0") + "s_1" + Record(37, "5").substr(1)).c_str());
    recorder->LoadAndPlay(text.Get());
    EXPECT_TRUE(recorder->Playing);
    EXPECT_EQ(recorder->FrameCount, 2);
    Step(0.25);
    Step(0.25);
    EXPECT_NEAR(BodyX(), 2.5f, 1e-4f);

    // The record has its full 38 values, so only the first one, a number of over ten million
    // digits, can cause the failure.
    const std::string huge =
        "KavraRacing\n" + std::string("s_") + std::string(10 * 1024 * 1024, '9') + Record(37, "1").substr(1);
    EXPECT_EQ(Raised([&] { GhostRecorder::Parse(S(huge.c_str())); }), "FormatException");
}
} // namespace
} // namespace ghostrecordertest
