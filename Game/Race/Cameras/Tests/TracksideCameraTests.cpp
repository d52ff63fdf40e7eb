// The trackside cameras' zoom modes and styles, the light variant, and the sway sources: the one
// class-wide state that every CameraSway object advances (the last started one's settings), the second
// source's own state, the local sway accumulating on its object, the rotator's faint share, and a period
// that is not above 0.

#include "Game/GameTexts.h"
#include "Game/Race/Cameras/Tests/CameraTestSupport.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tags/TagManager.h"

namespace tracksidecameratest
{
namespace
{
namespace ke = kavraengine;
using cameratest::AngleGap;
using cameratest::ConstantCurve;
using ke::Vector3;
using racetest::RaisedBy;

// Expected values are built from this step, so it must equal the frame time that RunFrame advances
// by.
constexpr float kDt = 1.0f / 60.0f;

// A curve rising 1 a second from 0 (tangents 1): its value is its time.
ke::AnimationCurve* RampCurve()
{
    // Both tangents equal the slope between the keys, (100 - 0) / (100 - 0) = 1, which keeps the
    // curve a straight line. It is a ramp only from 0 to 100, so tests that read it keep their
    // times inside that range.
    vantor::ArrayOf<ke::Keyframe>* keys = vantor::ArrayOf<ke::Keyframe>::New(2);
    (*keys)[0] = ke::Keyframe(0.0f, 0.0f, 1.0f, 1.0f);
    (*keys)[1] = ke::Keyframe(100.0f, 100.0f, 1.0f, 1.0f);
    return ke::AnimationCurve::New(keys);
}

class TracksideCameraTest : public cameratest::CameraTest
{
protected:
    // One trackside camera at the origin in the director's trackside view, the car 30 m ahead (between
    // the automatic thresholds).
    game::TracksideCamera* LiveCamera(int zoomMode, int zoomStyle)
    {
        game::CameraDirector* director = Director({{0, 0, 0}});
        game::TracksideCamera* camera = tracksideCameras[0];
        camera->zoomMode = zoomMode;
        camera->zoomStyle = zoomStyle;
        ::GameObject& entry = CameraObject(game::texts::kTracksideEntryName, nullptr, Vector3f(0, 0, 0));
        director->AddView(Lens(entry));
        // The body stands sqrt(9 + 1 + 900), about 30.2 m, from the camera.
        body = &CarBody(Vector3f(3, 1, 30));
        // The target has to be set before the view is activated, because OnActivated aims at
        // director->target and reads its position.
        director->target = Pose(*body);
        RunFrame();
        director->ActivateCurrentView();
        return camera;
    }
    ::GameObject* body = nullptr;
};

TEST_F(TracksideCameraTest, ZoomModesAndStyles)
{
    struct Case
    {
        const char* what;
        int mode;
        int style;
        float start;                       // field of view on activation
        // A plain function pointer, so the lambdas below may capture nothing; kDt is usable in
        // them because it is a constexpr at namespace scope.
        float (*next)(float f, int frame); // the field of view after each frame
        bool passedNear;
    };
    const Case cases[] = {
        {"mode 1, style 0: narrowing 8 a second to 5", 1, 0, 25.0f,
         [](float f, int) { return std::fmax(f - 8.0f * kDt, 5.0f); }, false},
        {"mode 2, style 0: widening 8 a second to 25", 2, 0, 5.0f,
         [](float f, int) { return std::fmin(f + 8.0f * kDt, 25.0f); }, true},
        {"mode 1, style 1: eased toward 5, never clamped", 1, 1, 25.0f,
         [](float f, int) { return f + (5.0f - f) * kDt * 8.0f; }, false},
        {"mode 2, style 1: eased toward 25", 2, 1, 5.0f,
         [](float f, int) { return f + (25.0f - f) * kDt * 8.0f; }, true},
        {"mode 0 between the thresholds: held", 0, 0, 5.0f, [](float f, int) { return f; }, false},
        {"another style: no zoom, and nothing marks the camera", 2, 5, 5.0f, [](float f, int) { return f; },
         false},
        {"another mode: field of view left alone", 7, 0, 60.0f, [](float f, int) { return f; }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        game::TracksideCamera* camera = LiveCamera(c.mode, c.style);
        ke::Camera* lens = Lens(*trackside[0]);
        // The start values come from OnActivated: modes 1 and 2 begin at the end opposite to their
        // goal, while mode 7 matches no branch there and the lens keeps the field of view it had.
        EXPECT_FLOAT_EQ(lens->get_fieldOfView(), c.start);
        float expected = c.start;
        // The linear zoom covers the 20 degrees between 5 and 25 in 20 / 8 = 2.5 s, or 150 frames,
        // so 200 frames also check that it stops at its limit. The eased zoom closes 8/60, about
        // 0.133, of the gap in a frame: from 25 it goes to 22.33 first.
        for (int frame = 0; frame < 200; ++frame)
        {
            RunFrame();
            // Fed from its own last value and not from the lens, so a small error in each frame
            // adds up and is caught.
            expected = c.next(expected, frame);
            ASSERT_NEAR(lens->get_fieldOfView(), expected, 1e-3f) << "frame " << frame;
        }
        // Only zooming out sets the flag, and only with style 0 or 1, so the style 5 case stays
        // false although its mode is 2.
        EXPECT_EQ(camera->passedNear, c.passedNear);
        DestroyEveryGameObjectHierarchy();
        // Both lists still point to the destroyed objects, and LiveCamera takes element 0, so
        // without clearing them the next case would pick up the old camera.
        trackside.clear();
        tracksideCameras.clear();
    }
}

TEST_F(TracksideCameraTest, DrawsOnlyTheTracksideLayers)
{
    // Two of the five names are layers here (9 and 20); the other three are no layer and set bit 31.
    RegisterDefaultLayer(9, game::texts::kTracksideLayerNames[1]);
    RegisterDefaultLayer(20, game::texts::kTracksideLayerNames[4]);
    // The layers must be registered before this call, since its frame runs TracksideCamera::Start,
    // where the mask is built once.
    LiveCamera(0, 0);
    const uint32_t mask = static_cast<uint32_t>(Lens(*trackside[0])->get_cullingMask());
    EXPECT_EQ(mask, (1u << 0) | (1u << 9) | (1u << 20) | (1u << 31));
    EXPECT_FLOAT_EQ(Lens(*trackside[0])->get_farClipPlane(), 15000.0f);
}

TEST_F(TracksideCameraTest, FixedModesKeepTheExactLookAt)
{
    // Mode 1 has no rotation step: the camera keeps the look-at of the aim step, with sway on and no sway
    // source (which the rotation step would need).
    game::TracksideCamera* camera = LiveCamera(1, 0);
    camera->swayEnabled = true;
    for (int i = 1; i <= 30; ++i)
    {
        // The car moves 1 m a frame, from x = 4 to x = 33. It ends about 44.6 m away, inside the
        // 80 m hold distance, so the aim step follows it the whole time.
        body->GetTransform().SetPosition(Vector3f(3.0f + float(i), 1, 30));
        RunFrame();
        const Vector3 toCar = Vector3::NormalizeVector(
            Vector3::Subtract(Pose(*body)->get_position(), Pose(*trackside[0])->get_position()));
        const Vector3 forward = Pose(*trackside[0])->GetForwardAxis();
        ASSERT_NEAR(Vector3::Dot(forward, toCar), 1.0f, 1e-5f) << "frame " << i;
    }
    // Mode 0 smooths the same motion: the camera lags behind the car.
    DestroyEveryGameObjectHierarchy();
    trackside.clear();
    tracksideCameras.clear();
    LiveCamera(0, 0);
    for (int i = 1; i <= 30; ++i)
    {
        body->GetTransform().SetPosition(Vector3f(3.0f + float(i), 1, 30));
        RunFrame();
    }
    const Vector3 toCar = Vector3::NormalizeVector(
        Vector3::Subtract(Pose(*body)->get_position(), Pose(*trackside[0])->get_position()));
    // Yaw closes 12/60 = 0.2 of its gap in a frame, so it trails a steadily moving car by about
    // four frames of turning, a few degrees here. A dot product of 0.9999 stands for only about
    // 0.8 degrees.
    EXPECT_LT(Vector3::Dot(Pose(*trackside[0])->GetForwardAxis(), toCar), 0.9999f);
}

TEST_F(TracksideCameraTest, LightVariantZoomsAtItsOwnThresholdsWithoutSway)
{
    ::GameObject& directorObject = racetest::MakeChild("Director", nullptr, Vector3f(0, 0, 0));
    ::GameObject& child = CameraObject(game::texts::kTracksideCameraName, &directorObject, Vector3f(0, 0, 0));
    game::TracksideCameraLite* lite = AddBehaviour<game::TracksideCameraLite>(child);
    game::CameraDirector* director = AddBehaviour<game::CameraDirector>(directorObject);
    ::GameObject& car = CarBody(Vector3f(0, 0, 48)); // beyond 45, not beyond 50: no zoom
    director->target = Pose(car);
    RunFrame();
    EXPECT_FLOAT_EQ(Lens(child)->get_farClipPlane(), 15000.0f);
    // The view is activated by hand here. LiveTrackside compares director->activeCamera with the
    // camera's own lens, so without this line both TrackCar and Step would return early.
    director->activeCamera = Lens(child);
    Lens(child)->set_enabled(true);
    lite->OnActivated();
    EXPECT_FLOAT_EQ(Lens(child)->get_fieldOfView(), 25.0f) << "always wide on activation";
    RunFrames(10);
    EXPECT_FLOAT_EQ(Lens(child)->get_fieldOfView(), 25.0f);
    // 60 m is beyond the threshold of 50, so one frame of linear zoom takes 4/60, about 0.067, off
    // the 25 degrees.
    car.GetTransform().SetPosition(Vector3f(0, 0, 60));
    RunFrame();
    EXPECT_NEAR(Lens(child)->get_fieldOfView(), 25.0f - 4.0f * kDt, 1e-4f) << "rate 4";
    // One follow rate 15 for pitch and yaw; no sway (no source needed).
    car.GetTransform().SetPosition(Vector3f(10, 0, 60));
    // Read before the frame, which moves targetYaw to atan(10/60), about 9.46 degrees. The yaw
    // then closes 15/60, a quarter of the gap, and reaches about 2.37.
    const float before = lite->currentYaw;
    RunFrame();
    EXPECT_NEAR(lite->currentYaw, before + (lite->targetYaw - before) * 15.0f * kDt, 1e-3f);
    // Angles read back from a transform can differ from currentYaw by a full turn, so the gap is
    // compared and not the raw values.
    EXPECT_NEAR(AngleGap(Pose(child)->GetEulerAngles().y, lite->currentYaw), 0.0f, 1e-3f);
    // The rotation step still needs the drivetrain.
    lite->carDrivetrain = nullptr;
    // The cleared field stays null because LiveTrackside fetches the drivetrain again only when
    // the target changes, and the target is still the same car.
    EXPECT_EQ(RaisedBy([&] { lite->Step(); }), "NullReferenceException");
}

TEST_F(TracksideCameraTest, SwaySourcesShareOneStateLastStartedWins)
{
    ::GameObject& a = racetest::MakeChild("SwayA", nullptr, Vector3f(0, 0, 0));
    game::CameraSway* first = AddBehaviour<game::CameraSway>(a);
    first->curveA = ConstantCurve(1.0f);
    first->curveB = ConstantCurve(2.0f);
    first->swaySpeed = 1.0f;
    // The long periods keep the shared times from wrapping, so their growth can be compared
    // directly.
    first->periodA = first->periodB = 100.0f;
    RunFrame();
    ::GameObject& b = racetest::MakeChild("SwayB", nullptr, Vector3f(0, 0, 0));
    game::CameraSway* second = AddBehaviour<game::CameraSway>(b);
    second->curveA = RampCurve();
    second->curveB = RampCurve();
    second->swayAmplitude = 2.0f;
    second->swaySpeed = 3.0f;
    second->periodA = second->periodB = 100.0f;
    const float timeBefore = game::CameraSway::state->timeA;
    RunFrame(); // the second starts; both advance the one pair of times
    // Each Update adds the frame time multiplied by its own speed to the same times: (1 + 3) / 60,
    // about 0.067, in this frame.
    EXPECT_NEAR(game::CameraSway::state->timeA, timeBefore + 4.0f * kDt, 1e-5f);
    EXPECT_NEAR(game::CameraSway::state->timeB, game::CameraSway::state->timeA, 1e-6f);
    // The second's curves and amplitude: (curveB(tB), curveA(tA), 0) x 2.
    const float t = game::CameraSway::state->timeA;
    const Vector3 offset = game::CameraSway::GetOffset();
    EXPECT_NEAR(offset.x, 2.0f * t, 1e-3f);
    EXPECT_NEAR(offset.y, 2.0f * t, 1e-3f);
    EXPECT_EQ(offset.z, 0.0f);
    // The second source keeps a state of its own.
    EXPECT_EQ(RaisedBy([] { game::CameraSwayAlt::GetOffset(); }), "NullReferenceException");
    ::GameObject& c = racetest::MakeChild("SwayAlt", nullptr, Vector3f(0, 0, 0));
    game::CameraSwayAlt* alt = AddBehaviour<game::CameraSwayAlt>(c);
    // The curves are set before the frame that starts the source, since Start copies them into the
    // state once.
    alt->curveA = ConstantCurve(5.0f);
    alt->curveB = ConstantCurve(6.0f);
    RunFrame();
    // The Y getter reads curveA (5) and the X getter curveB (6), each multiplied by the default
    // amplitude 1.
    EXPECT_EQ(game::CameraSwayAlt::GetOffsetY().y, 5.0f);
    EXPECT_EQ(game::CameraSwayAlt::GetOffsetX().x, 6.0f);
    EXPECT_EQ(game::CameraSwayAlt::GetOffset().x, 6.0f);
    EXPECT_NEAR(game::CameraSway::GetOffset().y, 2.0f * game::CameraSway::state->timeA, 1e-3f);
    // CameraSway's time has grown by 1 + 4 + 4 = 9 steps of 1/60 since the first source was added,
    // the other one's by a single step.
    EXPECT_NE(game::CameraSwayAlt::state->timeA, game::CameraSway::state->timeA);
}

TEST_F(TracksideCameraTest, SwayWithoutCurvesRaises)
{
    // The state is static and does not belong to an object, so this check needs a test that begins
    // with no state left in it.
    EXPECT_EQ(RaisedBy([] { game::CameraSway::GetOffset(); }), "NullReferenceException")
        << "no source started";
    AddBehaviour<game::CameraSway>(racetest::MakeChild("Sway", nullptr, Vector3f(0, 0, 0)));
    RunFrame(); // started with the curves left null
    // A state exists by now, so what raises is the null curve: Offset evaluates curveB first.
    EXPECT_EQ(RaisedBy([] { game::CameraSway::GetOffset(); }), "NullReferenceException");
}

TEST_F(TracksideCameraTest, TimesWrapAtTheirPeriods)
{
    ::GameObject& a = racetest::MakeChild("Sway", nullptr, Vector3f(0, 0, 0));
    game::CameraSway* sway = AddBehaviour<game::CameraSway>(a);
    sway->curveA = RampCurve();
    sway->curveB = RampCurve();
    sway->periodA = 0.5f;
    sway->periodB = 0.25f;
    RunFrames(40); // 40/60 s
    // 0.667 s passes the period 0.5 once and the period 0.25 twice. Both leave 0.167, so the equal
    // expectations cover different numbers of wraps.
    EXPECT_NEAR(game::CameraSway::state->timeA, 40.0f / 60.0f - 0.5f, 1e-4f);
    EXPECT_NEAR(game::CameraSway::state->timeB, 40.0f / 60.0f - 0.5f, 1e-4f);
}

TEST_F(TracksideCameraTest, PeriodNotAboveZeroHoldsItsTimeAndLogsOnce)
{
    ScopedLogCapture log;
    ::GameObject& a = racetest::MakeChild("Sway", nullptr, Vector3f(0, 0, 0));
    game::CameraSway* sway = AddBehaviour<game::CameraSway>(a);
    sway->curveA = RampCurve();
    sway->curveB = RampCurve();
    sway->periodA = 0.0f;
    sway->periodB = 10.0f;
    RunFrames(30);
    EXPECT_EQ(game::CameraSway::state->timeA, 0.0f);
    // The two times are wrapped separately: timeB runs on to 30/60 = 0.5 while the period 0 holds
    // timeA.
    EXPECT_NEAR(game::CameraSway::state->timeB, 0.5f, 1e-4f);
    // Periods are read from the source at each Update, so this change works without a new Start.
    sway->periodB = -1.0f;
    RunFrames(5);
    EXPECT_EQ(game::CameraSway::state->timeB, 0.0f);
    size_t lines = 0;
    for (const std::string& text : log.Texts())
        lines += text.find(game::texts::kSwayPeriodLog) != std::string::npos ? 1 : 0;
    // Two periods were rejected but one line was logged, because the flag sits in the SwayState
    // and covers both times.
    EXPECT_EQ(lines, 1u);
}

TEST_F(TracksideCameraTest, LocalSwayAccumulatesAndTheRotatorTakesAShare)
{
    ::GameObject& local = racetest::MakeChild("Local", nullptr, Vector3f(0, 0, 0));
    game::CameraSwayLocal* sway = AddBehaviour<game::CameraSwayLocal>(local);
    EXPECT_NE(sway->curveA.Get(), nullptr) << "empty curves from the constructor";
    sway->curveA = ConstantCurve(0.5f);  // yaw
    sway->curveB = ConstantCurve(0.25f); // pitch
    ::GameObject& sourceObject = racetest::MakeChild("Source", nullptr, Vector3f(0, 0, 0));
    // The rotator needs this source in the scene, as CameraSway::GetOffset raises until one has
    // started.
    game::CameraSway* source = AddBehaviour<game::CameraSway>(sourceObject);
    source->curveA = ConstantCurve(10.0f);
    source->curveB = ConstantCurve(20.0f);
    ::GameObject& rotatorObject = racetest::MakeChild("Rotator", nullptr, Vector3f(0, 0, 0));
    AddBehaviour<game::SwayRotator>(rotatorObject);
    // Constant curves give the same turn in each frame whatever the times are: 10 x 0.25 = 2.5
    // degrees of pitch and 10 x 0.5 = 5 of yaw.
    RunFrames(10);
    const Vector3 e = Pose(local)->GetEulerAngles();
    EXPECT_NEAR(e.x, 2.5f, 1e-3f);
    EXPECT_NEAR(e.y, 5.0f, 1e-3f);
    const Vector3 r = Pose(rotatorObject)->GetEulerAngles();
    // curveB's 20 x 0.006 is 0.12 degrees a frame, so 1.2 after ten frames; curveA's 10 gives 0.6
    // of yaw.
    EXPECT_NEAR(r.x, 10 * 20.0f * 0.006f, 1e-3f);
    EXPECT_NEAR(r.y, 10 * 10.0f * 0.006f, 1e-3f);
}
} // namespace
} // namespace tracksidecameratest
