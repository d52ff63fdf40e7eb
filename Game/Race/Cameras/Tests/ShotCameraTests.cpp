// The cameras of fixed framings on the virtual clock: the six track motions against their shots (drift,
// backward travel, the wrap and the end callback), the look-at shot camera's coroutine, the timed family
// across an 8-second boundary, the countdown camera's three offsets and the intro orbit.

#include <initializer_list>

#include "Game/Race/Cameras/CameraMotions.h"
#include "Game/Race/Cameras/ShotCameras.h"
#include "Game/Race/Cameras/Tests/CameraTestSupport.h"
#include "Game/Race/LookAtCamera.h"
#include "Game/Race/RaceController.h"
#include "Game/Vehicle/CarController.h"

namespace shotcameratest
{
namespace
{
namespace ke = kavraengine;
using cameratest::AngleGap;
using ke::Vector3;
using racetest::RaisedBy;

// The length of one ordinary test frame in seconds; expectations after a single RunFrame add a
// per-second rate times this value.
constexpr float kDt = 1.0f / 60.0f;

void ExpectVector(Vector3 actual, Vector3 expected, float tolerance, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}
// Angles go through AngleGap, so an expected -150.94 also matches a reading of 209.06; a plain
// difference would be off by 360.
void ExpectAngles(Vector3 actual, Vector3 expected, float tolerance, const char* what)
{
    EXPECT_NEAR(AngleGap(actual.x, expected.x), 0.0f, tolerance) << what;
    EXPECT_NEAR(AngleGap(actual.y, expected.y), 0.0f, tolerance) << what;
    EXPECT_NEAR(AngleGap(actual.z, expected.z), 0.0f, tolerance) << what;
}

class ShotCameraTest : public cameratest::CameraTest
{
protected:
    // playerCar is static and outlives the fixture, so it is cleared before the base teardown. The
    // countdown test depends on finding it null when it begins.
    void TearDown() override
    {
        game::RaceController::playerCar = nullptr;
        CameraTest::TearDown();
    }
    // Hands back two things: the new behaviour as the result and its camera object through
    // `holder`, where the tests read pose and lens. Start has not run yet on return; the first
    // RunFrame runs it, so fields set in between are seen by Start.
    template <class T> T* OnCamera(::GameObject*& holder)
    {
        holder = &CameraObject("Shots", nullptr, Vector3f(0, 0, 0));
        Lens(*holder)->set_enabled(true);
        return AddBehaviour<T>(*holder);
    }
};

// Position 0 is checked only when the cycle comes round to it, because the first Move has already
// shifted the camera by the time the test can look.
TEST_F(ShotCameraTest, MotionsStartOnTheirFirstShotAndCycle)
{
    struct Motion
    {
        // The class is held as a runtime object, so one loop can add six different component types
        // and drive them through their common base.
        const char* name;
        vantor::Class* klass;
        std::vector<Vector3> positions;
        Vector3 firstEuler;
    };
    const Motion motions[] = {
        {"A",
         vantor::ClassOf<game::CameraMotionA>(),
         {{0, 3.5f, -186.3f},
          {75.5f, 9.2f, 420},
          {460.36f, 5.6f, -112.4f},
          {241.9f, 2.4f, -442.87f},
          {173.9f, 2.4f, -940.5f}},
         {6, 0, 0}},
        {"B",
         vantor::ClassOf<game::CameraMotionB>(),
         {{0, 3.49f, -1.94f}, {16.26f, 18.5f, 72.4f}, {-118.4f, 7.17f, -211}},
         {6, 0, 0}},
        {"C",
         vantor::ClassOf<game::CameraMotionC>(),
         {{-13.43f, 4, -20.2f}, {36.8f, 16.3f, 103.7f}, {120.4f, 15.3f, -17.9f}},
         {6, 19.64f, 0}},
        {"D",
         vantor::ClassOf<game::CameraMotionD>(),
         {{19.1f, -1.68f, 253}, {-38.7f, -1.68f, 1105.2f}, {487, 25.1f, 450.2f}},
         {0.6f, -150.94f, 0}},
        {"E",
         vantor::ClassOf<game::CameraMotionE>(),
         {{-13.43f, 4, -20.2f}, {349, 5.4f, 499.9f}, {-28.43f, 16.3f, 103.7f}},
         {6, 19.64f, 0}},
        {"F",
         vantor::ClassOf<game::CameraMotionF>(),
         {{0, 3.49f, 150}, {-387.4f, 19, 262.6f}, {-95.2f, 5, -0.7f}},
         {6, 0, 0}},
    };
    for (const Motion& m : motions)
    {
        SCOPED_TRACE(m.name);
        ::GameObject& holder = CameraObject("Preview", nullptr, Vector3f(0, 0, 0));
        // The cast is unchecked: a class put in the table must derive from CameraMotionBase.
        auto* motion = static_cast<game::CameraMotionBase*>(AddBehaviourOfClass(holder, m.klass));
        RunFrame(); // Start, then the first Move
        // An assertion that ends the test, since the loop below takes the wrap point from the
        // expected count and would compare the wrong shots if the counts differed.
        ASSERT_EQ(motion->shotPositions->Count(), int32_t(m.positions.size()));
        // One Move has already run, so the tolerance leaves room for a frame of spin.
        ExpectAngles(Pose(holder)->GetEulerAngles(), m.firstEuler, 0.05f, "shot 0 angles");
        // Runs up to and including the count so that the last step wraps: with the five shots of
        // A, i = 5 expects shot 0. No end callback is set here, which is what lets NextShot wrap.
        for (size_t i = 1; i <= m.positions.size(); ++i)
        {
            motion->NextShot();
            const size_t shot = i % m.positions.size();
            EXPECT_EQ(motion->shotIndex, int32_t(shot));
            // No frame runs between NextShot and this check, so NextShot itself must place the
            // camera.
            ExpectVector(Pose(holder)->get_position(), m.positions[shot], 1e-3f, "shot position");
        }
        DestroyEveryGameObjectHierarchy();
    }
}

TEST_F(ShotCameraTest, MotionDriftsAQuarterAndTravelsBackward)
{
    ::GameObject* holder = nullptr;
    game::CameraMotionC* motion = OnCamera<game::CameraMotionC>(holder);
    RunFrame(); // Start (shot 0) and one Move
    // Position and view axis are sampled after the first Move, so the 60 frames that follow are
    // exactly one second of drift from this point.
    const Vector3 start = Pose(*holder)->get_position();
    const Vector3 forward = Pose(*holder)->GetForwardAxis();
    RunFrames(60);
    // Drift (0, 1, 0) / 4 a second up; forward -0.1 a second along the view axis.
    const Vector3 expected =
        Vector3::Add(Vector3::Add(start, Vector3{0, 0.25f, 0}), Vector3::MultiplyByScalar(forward, -0.1f));
    ExpectVector(Pose(*holder)->get_position(), expected, 2e-3f, "after one second");
    // The end callback on the last shot: it stays current and the camera does not jump back.
    motion->NextShot();
    // The second step reaches shot 2, the last of C's three. The callback is attached only
    // afterwards, so the count starts from the call that meets the end.
    motion->NextShot();
    servicestest::CallCounter* ended = servicestest::NewCounter();
    motion->onSequenceEnd = servicestest::CountingAction(ended);
    // Half a second of motion takes the camera away from the shot's starting pose; without it, a
    // jump back to the start could not be told from staying put.
    RunFrames(30);
    const Vector3 before = Pose(*holder)->get_position();
    const Vector3 angles = Pose(*holder)->GetEulerAngles();
    motion->NextShot();
    EXPECT_EQ(ended->calls, 1);
    EXPECT_EQ(motion->shotIndex, 2);
    ExpectVector(Pose(*holder)->get_position(), before, 1e-4f, "no jump");
    ExpectAngles(Pose(*holder)->GetEulerAngles(), angles, 1e-3f, "no jump");
    RunFrames(60); // shot 2 spins (0.6, 0, 0) a second
    // The camera keeps moving after the callback: 0.6 degrees a second over 60 frames gives 0.6
    // degrees.
    EXPECT_NEAR(AngleGap(Pose(*holder)->GetEulerAngles().x, angles.x), 0.6f, 0.02f);
}

TEST_F(ShotCameraTest, MotionBeforeItsShotsRaises)
{
    ::GameObject& holder = CameraObject("Preview", nullptr, Vector3f(0, 0, 0));
    game::CameraMotionBase* motion = AddBehaviour<game::CameraMotionBase>(holder);
    // Move is called directly, before any frame, so no Start has filled the shot list and reading
    // the current shot raises.
    EXPECT_EQ(RaisedBy([&] { motion->Move(); }), "ArgumentOutOfRangeException");
}

TEST_F(ShotCameraTest, LookAtShotsChangeEveryEightSecondsAndAim)
{
    ::GameObject& car = racetest::MakeChild("Car", nullptr, Vector3f(0, 0.5f, 0));
    ::GameObject* holder = nullptr;
    game::LookAtShotCamera* camera = OnCamera<game::LookAtShotCamera>(holder);
    camera->target = Pose(car);
    RunFrame(); // Start: shot 0 (twice: Start and the coroutine's first step), then one drift
    // The height is 0.4 + 0.2 / 60 = 0.4033. Applying the shot a second time after the drift would
    // put it back to 0.4.
    ExpectVector(Pose(*holder)->get_position(), Vector3{0, 0.4f + 0.2f * kDt, 8}, 1e-4f, "shot 0");
    ExpectAngles(Pose(*holder)->GetEulerAngles(), Vector3{0, 180, 0}, 1e-3f, "shot 0");
    EXPECT_FLOAT_EQ(Lens(*holder)->get_fieldOfView(), 25.0f);
    int frames = 1;
    // The cap of 600 frames makes a shot that never changes fail the checks below instead of
    // hanging the test.
    while (camera->shotIndex == 0 && frames < 600)
    {
        RunFrame();
        ++frames;
    }
    // Eight seconds are 480 frames; the window allows for rounding in the summed time and for the
    // frame in which the coroutine resumes.
    EXPECT_GE(frames, 479);
    EXPECT_LE(frames, 482);
    EXPECT_EQ(camera->shotIndex, 1);
    EXPECT_FLOAT_EQ(Lens(*holder)->get_fieldOfView(), 35.0f);
    RunFrame();
    // Shot 1 aims at the car: the forward axis points at it.
    const Vector3 p = Pose(*holder)->get_position();
    // This shot does not drift: at shot 0's rate even one frame would add 0.0033, far over the
    // tolerance.
    ExpectVector(p, Vector3{4.43f, 0.48f, 4.74f}, 1e-4f, "shot 1");
    const Vector3 toCar = Vector3::NormalizeVector(Vector3::Subtract(Vector3{0, 0.5f, 0}, p));
    ExpectVector(Pose(*holder)->GetForwardAxis(), toCar, 1e-3f, "aimed");
    // The coroutine object refuses a reset.
    auto* routine = vantor::Cast<game::LookAtShotRoutine>(camera->NextShotRoutine());
    // The same refusal as a C# iterator gives: a finished or running routine cannot be rewound,
    // only requested anew.
    EXPECT_EQ(RaisedBy([&] { routine->Reset(); }), "NotSupportedException");
}

TEST_F(ShotCameraTest, TimedShotsDropTheExcessAtTheBoundary)
{
    ::GameObject* holder = nullptr;
    game::TimedShotCameraA* camera = OnCamera<game::TimedShotCameraA>(holder);
    RunFrame(); // Start: shot 0, then one Update
    // Shot 0 narrows the view by one degree a second, so one Update leaves 32.983.
    EXPECT_NEAR(Lens(*holder)->get_fieldOfView(), 33.0f - kDt, 1e-4f);
    ExpectVector(Pose(*holder)->get_position(), Vector3{-0.54f, 1.25f, 8.65f}, 1e-4f, "shot 0");
    // Setting the timer by hand spares the wait: 7.95 + 0.1 = 8.05 crosses the boundary in one
    // frame.
    camera->shotTimer = 7.95f;
    RunLongFrame(0.1); // 8.05 s: shot 1, the timer restarts at 0 (not 0.05), drift in the same frame
    EXPECT_EQ(camera->shotIndex, 1);
    EXPECT_FLOAT_EQ(camera->shotTimer, 0.0f);
    ExpectVector(Pose(*holder)->get_position(), Vector3{0.27f, 2.4f, -9.22f}, 1e-4f, "shot 1");
    ExpectAngles(Pose(*holder)->GetEulerAngles(), Vector3{10.13f, -3.79f, -24}, 1e-2f, "shot 1");
    // The new shot's zoom uses the whole frame, 0.35 x 0.1 = 0.035, not just the 0.05 seconds past
    // the boundary.
    EXPECT_NEAR(Lens(*holder)->get_fieldOfView(), 20.0f + 0.35f * 0.1f, 1e-4f);
    // Restart: shot 0 at once; not running: frozen.
    camera->Restart();
    EXPECT_EQ(camera->shotIndex, 0);
    // Exactly 33, because no Update has run since Restart.
    EXPECT_FLOAT_EQ(Lens(*holder)->get_fieldOfView(), 33.0f);
    camera->running = false;
    // If it were running, the first frame would reach 8.007 and change the shot, and ten frames
    // would narrow the view by about 0.17. Both checks below would notice.
    camera->shotTimer = 7.99f;
    RunFrames(10);
    EXPECT_EQ(camera->shotIndex, 0);
    EXPECT_FLOAT_EQ(Lens(*holder)->get_fieldOfView(), 33.0f);
}

TEST_F(ShotCameraTest, TimedShotsOfTheSecondTableWrap)
{
    // The three arrays are parallel and indexed by shot number; a new shot needs an entry in each,
    // and the 8 in the loop below must follow.
    const Vector3 positions[] = {{-3.9f, 1.25f, 8.65f},  {-2.8f, 0.7f, -7.36f},  {-8.05f, 0.8f, 3.36f},
                                 {-0.99f, 4.3f, -3.2f},  {5.5f, 4.86f, -6.12f},  {2.8f, 0.49f, 14.6f},
                                 {6.61f, 0.86f, -12.2f}, {-6.27f, 0.62f, 13.13f}};
    // Units per second: the expected position adds one frame of drift, since the boundary frame
    // both applies the shot and moves it.
    const Vector3 drifts[] = {{0, 0, 0},     {0, 0, 0},     {0, 0, 0.1f},  {0, 0, 0.15f},
                              {0, -0.1f, 0}, {0, 0, -0.1f}, {0, 0, -0.1f}, {0, 0, 0}};
    const float fields[] = {25, 20, 20, 40, 25, 25, 25, 30};
    ::GameObject* holder = nullptr;
    game::TimedShotCameraB* camera = OnCamera<game::TimedShotCameraB>(holder);
    RunFrame();
    for (int i = 1; i <= 8; ++i)
    {
        const int shot = i % 8;
        // 7.999 plus one ordinary frame passes 8, so each iteration advances exactly one shot; the
        // eighth wraps to shot 0.
        camera->shotTimer = 7.999f;
        RunFrame();
        EXPECT_EQ(camera->shotIndex, shot);
        ExpectVector(Pose(*holder)->get_position(),
                     Vector3::Add(positions[shot], Vector3::MultiplyByScalar(drifts[shot], kDt)), 1e-4f,
                     "shot");
        // The tolerance takes in one frame of zoom, up to 1.2 degrees a second.
        EXPECT_NEAR(Lens(*holder)->get_fieldOfView(), fields[shot], 0.02f) << "shot " << shot;
    }
}

TEST_F(ShotCameraTest, TimedShotsIdleWithFewerThanThreeShots)
{
    ::GameObject* holder = nullptr;
    // The base class is added directly, so no derived table supplies shots.
    game::TimedShotCamera* camera = OnCamera<game::TimedShotCamera>(holder);
    Pose(*holder)->set_position(Vector3{1, 2, 3});
    camera->shotTimer = 7.99f;
    RunFrames(10); // the timer wraps, but no shot is applied and nothing drifts
    EXPECT_EQ(camera->shotIndex, 0);
    // Zero tolerance: the position must be untouched, not merely close.
    ExpectVector(Pose(*holder)->get_position(), Vector3{1, 2, 3}, 0.0f, "idle");
}

TEST_F(ShotCameraTest, CountdownFramesTheCarFromThreeOffsets)
{
    ::GameObject& root = racetest::MakeChild("Car", nullptr, Vector3f(0, 0, 0));
    game::CarController* car = AddBehaviour<game::CarController>(root);
    ::GameObject& body = CarBody(Vector3f(10, 0, 20));
    // The offsets are measured from this body at (10, 0, 20), not from the car's root, which
    // stands at the origin.
    car->body = Pose(body);
    ::GameObject* holder = nullptr;
    game::CountdownCamera* camera = OnCamera<game::CountdownCamera>(holder);
    EXPECT_EQ(RaisedBy([&] { camera->Start(); }), "NullReferenceException") << "no player car";
    // Must be set before the first frame, when Start reads it.
    game::RaceController::playerCar = car;
    RunFrame(); // Start, then one rise
    // The first offset is (0, 0.1, 7), giving z = 20 + 7 = 27; one frame of rise adds 0.005 to the
    // height.
    ExpectVector(Pose(*holder)->get_position(), Vector3{10, 0.1f + 0.3f * kDt, 27}, 1e-4f, "first offset");
    // With the frame above this makes 60 rises: 0.1 + 0.3 = 0.4.
    RunFrames(59);
    ExpectVector(Pose(*holder)->get_position(), Vector3{10, 0.4f, 27}, 1e-3f, "risen for a second");
    const Vector3 toCar =
        Vector3::NormalizeVector(Vector3::Subtract(Vector3{10, 0, 20}, Pose(*holder)->get_position()));
    ExpectVector(Pose(*holder)->GetForwardAxis(), toCar, 1e-3f, "aimed at the car");
    // The body's position plus (4, 2.03, 4); the third is the body's position plus (-4, 2.03, -4).
    const Vector3 second{14, 2.03f, 24};
    const Vector3 third{6, 2.03f, 16};
    // Calls after the third offset leave the camera there, hence the repeats.
    const Vector3 expected[] = {second, third, third, third};
    for (const Vector3& where : expected)
    {
        camera->NextOffset();
        RunFrames(10); // no rise after the first offset
        ExpectVector(Pose(*holder)->get_position(), where, 1e-4f, "offset");
    }
    // The index counts calls and runs on past the last offset, so it is not by itself a valid
    // position in the list of three.
    EXPECT_EQ(camera->offsetIndex, 4);
}

TEST_F(ShotCameraTest, IntroOrbitZoomsThenCirclesTheOrigin)
{
    ::GameObject& car = racetest::MakeChild("Car", nullptr, Vector3f(0, 0, 0));
    ::GameObject& host = CameraObject("Intro", nullptr, Vector3f(0, 3, -12));
    Lens(host)->set_enabled(true);
    Lens(host)->set_fieldOfView(24.0f); // below 25 from the start
    game::OrbitIntroCamera* camera = AddBehaviour<game::OrbitIntroCamera>(host);
    camera->target = Pose(car);
    camera->positionOffset = Vector3{0, 0, -2};
    servicestest::CallCounter* finished = servicestest::NewCounter();
    camera->onZoomFinished = servicestest::CountingAction(finished);
    RunFrame(); // Start: aimed, then moved by the offset; one zoom step
    int frames = 1;
    // The cap ends the loop if the zoom phase never finishes.
    while (camera->phase == 0 && frames < 400)
    {
        RunFrame();
        ++frames;
    }
    EXPECT_GE(frames, 299); // 1.0 / 0.2 = 5 seconds of decay
    EXPECT_LE(frames, 302);
    EXPECT_EQ(finished->calls, 1);
    EXPECT_FLOAT_EQ(camera->zoomSpeed, 0.0f);
    // A speed falling evenly from 1 to 0 over 5 seconds integrates to 2.5 degrees; 2.4 leaves
    // slack for the frame steps.
    EXPECT_LT(Lens(host)->get_fieldOfView(), 24.0f - 2.4f);
    // Aimed one unit above the car, pitched 1.4 more.
    const Vector3 p = Pose(host)->get_position();
    // Start aims before it applies the offset, so a match from the moved position shows that the
    // aim is taken again during the zoom.
    const Vector3 look =
        ke::Quaternion::LookRotation(Vector3::Subtract(Vector3{0, 1, 0}, p)).GetEulerDegrees();
    EXPECT_NEAR(AngleGap(Pose(host)->GetEulerAngles().x, look.x + 1.4f), 0.0f, 1e-2f);
    // The orbit: the radius about the origin stays, the angle moves by -4 x the speed's integral.
    const float radius = std::sqrt(p.x * p.x + p.z * p.z);
    // Measured from +z toward +x, the same sense as yaw.
    const float angle = std::atan2(p.x, p.z);
    RunFrames(60);
    const Vector3 q = Pose(host)->get_position();
    EXPECT_NEAR(std::sqrt(q.x * q.x + q.z * q.z), radius, 1e-3f);
    // The orbit speed grows by 0.2 a second and is raised before it is used, so frame n turns at
    // 0.2 x n x dt. Summing n from 1 to 60 gives 1830, an integral of 0.1017 and a turn of -0.407
    // degrees. Using the speed before raising it would give -0.393, outside the tolerance.
    const float integral = 0.2f * kDt * kDt * (60.0f * 61.0f / 2.0f);
    // The camera starts near 180 degrees, where atan2 flips sign, so the difference needs
    // AngleGap.
    EXPECT_NEAR(AngleGap(std::atan2(q.x, q.z) * 57.29578f, angle * 57.29578f), -4.0f * integral, 2e-3f);
    EXPECT_EQ(finished->calls, 1);
}
TEST_F(ShotCameraTest, LookAtCameraAimsAboveItsTargetWithItsOffsets)
{
    ::GameObject& item = racetest::MakeChild("Item", nullptr, Vector3f(2, 0, 5));
    ::GameObject& host = CameraObject("Reveal", nullptr, Vector3f(0, 3, -6));
    game::LookAtCamera* camera = AddBehaviour<game::LookAtCamera>(host);
    // Apply is called directly throughout, with no frames run, so each call is exactly one aim and
    // one move.
    camera->Apply(); // no target: idle
    ExpectVector(Pose(host)->get_position(), Vector3{0, 3, -6}, 1e-5f, "idle position");
    ExpectAngles(Pose(host)->GetEulerAngles(), Vector3{0, 0, 0}, 1e-4f, "idle angles");

    camera->target = Pose(item);
    camera->rotationOffset = Vector3{2, 0, 0};
    camera->positionOffset = Vector3{0, 1, 0};
    camera->Apply();
    // The aim is worked out from the position before the move, (0, 3, -6), toward a point one unit
    // above the item; the position offset comes after it.
    const Vector3 look =
        ke::Quaternion::LookRotation(Vector3::Subtract(Vector3{2, 1, 5}, Vector3{0, 3, -6})).GetEulerDegrees();
    // The pitch gets a fixed 1.4 plus the rotation offset's 2, so about 10.1 becomes 13.5; yaw and
    // roll stay as aimed.
    ExpectAngles(Pose(host)->GetEulerAngles(), Vector3{look.x + 1.4f + 2.0f, look.y, look.z}, 1e-2f, "aimed");
    ExpectVector(Pose(host)->get_position(), Vector3{0, 4, -6}, 1e-5f, "moved");
    // The aim is taken again from where it stands; the position offset adds up.
    camera->Apply();
    ExpectVector(Pose(host)->get_position(), Vector3{0, 5, -6}, 1e-5f, "moved twice");
}
} // namespace
} // namespace shotcameratest
