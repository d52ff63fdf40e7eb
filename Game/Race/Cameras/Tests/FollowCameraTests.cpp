// The follow cameras on the virtual clock: the chase camera behind a standing car, its yaw across 0/360,
// the overshoot of a fast follow rate in a long frame, the snap on activation, the field of view with
// speed, the tilt roll per phase, the second chase camera's own instance, and the smooth camera's slow-car
// and late-distance rules.

#include "Game/GameTexts.h"
#include "Game/Race/Cameras/Tests/CameraTestSupport.h"

namespace followcameratest
{
namespace
{
namespace ke = kavraengine;
using cameratest::AngleGap;
using ke::Vector3;
using racetest::RaisedBy;

constexpr float kDegrees = 0.017453292f;

class FollowCameraTest : public cameratest::CameraTest
{
protected:
    // A director with the chase view (and, when asked, more views after it) and the car at the position
    // with the yaw; the cameras started, the first view active.
    void MakeRig(const Vector3f& carPosition, float carYaw, std::vector<const char*> more = {})
    {
        director = Director({});
        chaseObject = &CameraObject(game::texts::kChaseViewName, nullptr, Vector3f(0, 30, 0));
        chase = AddBehaviour<game::ChaseCamera>(*chaseObject);
        director->AddView(Lens(*chaseObject));
        for (const char* name : more)
        {
            others.push_back(&CameraObject(name, nullptr, Vector3f(0, 30, 0)));
            director->AddView(Lens(*others.back()));
        }
        body = &CarBody(carPosition);
        SetYaw(carYaw);
        director->target = Pose(*body);
        RunFrame();
        director->ActivateCurrentView();
    }
    void SetYaw(float yaw) { Pose(*body)->SetEulerAngles(Vector3{0.0f, yaw, 0.0f}); }
    // The settled chase pose behind a level car: (pitch down, yaw, 0) at distance 8.7 and height 0.66.
    void ExpectSettled(ke::Transform* camera, Vector3 car, float yaw)
    {
        const Vector3 p = camera->get_position();
        EXPECT_NEAR(p.x, car.x - 8.7f * std::sin(yaw * kDegrees), 1e-3f);
        EXPECT_NEAR(p.y, car.y + 0.66f, 1e-3f);
        EXPECT_NEAR(p.z, car.z - 8.7f * std::cos(yaw * kDegrees), 1e-3f);
        const Vector3 e = camera->GetEulerAngles();
        EXPECT_NEAR(AngleGap(e.x, 1.65f), 0.0f, 1e-3f);
        EXPECT_NEAR(AngleGap(e.y, yaw), 0.0f, 1e-3f);
        EXPECT_NEAR(AngleGap(e.z, 0.0f), 0.0f, 1e-3f);
    }
    // A steering response whose tilt angle is `roll` degrees whatever the tilt.
    void SteeringTilt(float roll)
    {
        game::SteeringResponse* response =
            AddBehaviour<game::SteeringResponse>(racetest::MakeChild("Steering", nullptr, Vector3f(0, 0, 0)));
        response->tiltAngleCurve = cameratest::ConstantCurve(roll);
    }

    game::CameraDirector* director = nullptr;
    ::GameObject* chaseObject = nullptr;
    game::ChaseCamera* chase = nullptr;
    std::vector<::GameObject*> others;
    ::GameObject* body = nullptr;
};

TEST_F(FollowCameraTest, ChaseCameraSettlesBehindAStandingCar)
{
    MakeRig(Vector3f(3, 0, 4), 30.0f);
    ke::Camera* lens = Lens(*chaseObject);
    lens->set_fieldOfView(55.0f); // not the base: the snap restores the base
    chase->fovPerSpeed = 10.0f;
    RunFrame(); // the enable edge: snap
    ExpectSettled(Pose(*chaseObject), Vector3{3, 0, 4}, 30.0f);
    EXPECT_FLOAT_EQ(lens->get_fieldOfView(), 60.0f);
    // Standing: the heading is the car's forward axis, the field of view stays the base.
    RunFrames(30);
    ExpectSettled(Pose(*chaseObject), Vector3{3, 0, 4}, 30.0f);
    EXPECT_FLOAT_EQ(lens->get_fieldOfView(), 60.0f);
    // Moving 0.5 m a frame: base + 10 x 0.5.
    for (int i = 1; i <= 3; ++i)
    {
        body->GetTransform().SetPosition(Vector3f(3, 0, 4 + 0.5f * float(i)));
        RunFrame();
    }
    EXPECT_NEAR(lens->get_fieldOfView(), 65.0f, 1e-3f);
}

TEST_F(FollowCameraTest, YawAcrossZeroTakesTheShortWay)
{
    MakeRig(Vector3f(0, 0, 0), 350.0f);
    RunFrame();
    float previous = Pose(*chaseObject)->GetEulerAngles().y;
    for (int yaw = 351; yaw <= 380; ++yaw)
    {
        SetYaw(float(yaw));
        RunFrame();
        const float now = Pose(*chaseObject)->GetEulerAngles().y;
        EXPECT_LT(std::fabs(AngleGap(now, previous)), 2.0f) << "car yaw " << yaw;
        EXPECT_LT(std::fabs(AngleGap(now, float(yaw))), 25.0f) << "car yaw " << yaw;
        EXPECT_LT(std::fabs(chase->currentYaw - chase->targetYaw), 180.0f) << "car yaw " << yaw;
        previous = now;
    }
}

TEST_F(FollowCameraTest, FastFollowRateOvershootsInALongFrame)
{
    MakeRig(Vector3f(0, 0, 0), 0.0f);
    RunFrame();
    chase->yawFollowRate = 30.0f; // camera option 1
    SetYaw(10.0f);
    RunFrame(); // 1/60 s: half the way
    EXPECT_NEAR(Pose(*chaseObject)->GetEulerAngles().y, 5.0f, 1e-3f);
    SetYaw(0.0f);
    RunFrames(20);
    SetYaw(10.0f);
    RunLongFrame(0.05); // factor 30 x 0.05 = 1.5: past the car's yaw
    EXPECT_NEAR(Pose(*chaseObject)->GetEulerAngles().y, 15.0f, 1e-2f);
}

TEST_F(FollowCameraTest, ActivationSnapsWithoutSweep)
{
    MakeRig(Vector3f(0, 0, 0), 0.0f, {game::texts::kBumperViewName});
    RunFrames(5);
    director->NextView(); // to the bumper view
    // Far away and turned while the chase camera is off: it keeps its stale state.
    body->GetTransform().SetPosition(Vector3f(200, 0, -50));
    SetYaw(135.0f);
    Lens(*chaseObject)->set_fieldOfView(80.0f);
    RunFrames(3);
    director->SelectViewByName(vantor::StringNew(game::texts::kChaseViewName));
    RunFrame();
    ExpectSettled(Pose(*chaseObject), Vector3{200, 0, -50}, 135.0f);
    EXPECT_FLOAT_EQ(Lens(*chaseObject)->get_fieldOfView(), 60.0f);
}

TEST_F(FollowCameraTest, TiltRollPerPhaseAndCamera)
{
    // The chase camera and a smooth camera (second view) under tilt steering with the option on.
    MakeRig(Vector3f(0, 0, 0), 0.0f, {"CameraSmooth"});
    game::SmoothFollowCamera* smooth = AddBehaviour<game::SmoothFollowCamera>(*others[0]);
    static_cast<void>(smooth);
    SteeringTilt(7.0f);
    AddBehaviour<game::TouchTracker>(racetest::MakeChild("Touches", nullptr, Vector3f(0, 0, 0)));
    game::GameGlobals::ControlScheme = 0;
    game::GameGlobals::CameraTiltOption = true;
    struct Case
    {
        int phase;
        bool paused;
        int scheme;
        bool option;
        float chaseRoll;
        float smoothRoll;
    };
    const Case cases[] = {
        {1, false, 0, true, 7.0f, 7.0f}, {2, false, 0, true, 0.0f, 7.0f},  {1, true, 0, true, 0.0f, 0.0f},
        {1, false, 1, true, 0.0f, 0.0f}, {1, false, 0, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "phase " << c.phase << " paused " << c.paused << " scheme "
                                        << c.scheme << " option " << c.option);
        game::GameGlobals::RacePhase = c.phase;
        game::PlayerProfile::paused = c.paused;
        game::GameGlobals::ControlScheme = c.scheme;
        game::GameGlobals::CameraTiltOption = c.option;
        director->FirstView();
        RunFrames(2);
        EXPECT_NEAR(AngleGap(Pose(*chaseObject)->GetEulerAngles().z, c.chaseRoll), 0.0f, 1e-3f);
        director->NextView();
        RunFrames(2);
        EXPECT_NEAR(AngleGap(Pose(*others[0])->GetEulerAngles().z, c.smoothRoll), 0.0f, 1e-3f);
    }
    // Without a steering response the roll branch raises.
    game::GameGlobals::RacePhase = 1;
    game::PlayerProfile::paused = false;
    game::GameGlobals::ControlScheme = 0;
    game::GameGlobals::CameraTiltOption = true;
    director->FirstView();
    game::SteeringResponse::Instance = nullptr;
    EXPECT_EQ(RaisedBy([&] { chase->Snap(); }), "NullReferenceException");
}

TEST_F(FollowCameraTest, ReplayDragTurnsTheChaseCamera)
{
    MakeRig(Vector3f(0, 0, 0), 0.0f);
    game::TouchTracker* touches =
        AddBehaviour<game::TouchTracker>(racetest::MakeChild("Touches", nullptr, Vector3f(0, 0, 0)));
    touches->trackingEnabled = false; // the drag total stays what the test sets
    RunFrame();
    game::GameGlobals::RacePhase = 2;
    touches->dragTotal = ke::Vector2{30.0f, 0.0f};
    chase->TrackHeading();
    // An assignment: 30 pixels x 1/60 s x 40.
    EXPECT_NEAR(chase->yawOffset, 20.0f, 1e-3f);
    game::TouchTracker::Instance = nullptr;
    EXPECT_EQ(RaisedBy([&] { chase->TrackHeading(); }), "NullReferenceException");
}

TEST_F(FollowCameraTest, SecondChaseCameraKeepsItsOwnInstance)
{
    MakeRig(Vector3f(0, 0, 0), 45.0f, {game::texts::kReplayChaseViewName});
    game::ChaseCameraAlt* alt = AddBehaviour<game::ChaseCameraAlt>(*others[0]);
    EXPECT_EQ(game::ChaseCamera::instance.Get(), chase);
    EXPECT_EQ(game::ChaseCameraAlt::instance.Get(), alt);
    RunFrame();
    director->NextView();
    RunFrame();
    ExpectSettled(Pose(*others[0]), Vector3{0, 0, 0}, 45.0f);
    EXPECT_EQ(game::ChaseCamera::instance.Get(), chase);
}

TEST_F(FollowCameraTest, SmoothCameraSwingsBehindASlowCarsNose)
{
    // The car points along +x; it creeps along +z (kinematic, no velocity): the camera swings behind
    // the nose. A car that really moves along +z at 10 m/s gets the camera behind its travel.
    for (const bool moving : {false, true})
    {
        SCOPED_TRACE(moving ? "moving" : "creeping");
        game::CameraDirector* own = Director({});
        ::GameObject& view = CameraObject("CameraSmooth", nullptr, Vector3f(0, 5, -10));
        AddBehaviour<game::SmoothFollowCamera>(view);
        own->AddView(Lens(view));
        ::GameObject& car = CarBody(Vector3f(0, 0, 0));
        Pose(car)->SetEulerAngles(Vector3{0.0f, 90.0f, 0.0f});
        ::Rigidbody* rigidbody = car.QueryComponent<::Rigidbody>();
        if (moving)
        {
            rigidbody->SetIsKinematic(false);
            rigidbody->SetUseGravity(false);
            rigidbody->SetVelocity(Vector3f(0, 0, 10));
        }
        own->target = Pose(car);
        RunFrame();
        own->ActivateCurrentView();
        for (int i = 1; i <= 240; ++i)
        {
            if (!moving)
                car.GetTransform().SetPosition(Vector3f(0, 0, 0.002f * float(i)));
            RunFrame();
        }
        const Vector3 c = Pose(car)->get_position();
        const Vector3 p = Pose(view)->get_position();
        if (moving)
        {
            EXPECT_NEAR(p.x, c.x, 0.5f);
            EXPECT_LT(p.z, c.z - 5.0f);
        }
        else
        {
            EXPECT_NEAR(p.z, c.z, 0.5f);
            EXPECT_LT(p.x, c.x - 5.0f);
        }
        DestroyEveryGameObjectHierarchy();
    }
}

TEST_F(FollowCameraTest, SmoothCameraDistanceTakesEffectOnePlacementLate)
{
    game::CameraDirector* own = Director({});
    ::GameObject& view = CameraObject("CameraSmooth", nullptr, Vector3f(0, 0, -20));
    game::SmoothFollowCamera* smooth = AddBehaviour<game::SmoothFollowCamera>(view);
    own->AddView(Lens(view));
    ::GameObject& car = CarBody(Vector3f(0, 0, 0));
    own->target = Pose(car);
    RunFrame();
    own->ActivateCurrentView();
    const float dt = 1.0f / 60.0f;
    const float factor = dt * 3.0f;
    // The first placement eases toward the setting read before it: 0.
    RunFrame();
    EXPECT_NEAR(smooth->easedDistance, 20.0f * (1.0f - factor), 1e-3f);
    EXPECT_FLOAT_EQ(smooth->previousDistanceSetting, 10.0f);
    RunFrames(10);
    smooth->distance = 4.0f;
    float measured = Vector3::Distance(Pose(view)->get_position(), Pose(car)->get_position());
    RunFrame(); // still toward 10
    EXPECT_NEAR(smooth->easedDistance, measured + (10.0f - measured) * factor, 1e-3f);
    measured = Vector3::Distance(Pose(view)->get_position(), Pose(car)->get_position());
    RunFrame(); // now toward 4
    EXPECT_NEAR(smooth->easedDistance, measured + (4.0f - measured) * factor, 1e-3f);
    // A target without rigid body: the placement raises.
    ::GameObject& bare = racetest::MakeChild("Bare", nullptr, Vector3f(0, 0, 5));
    own->target = Pose(bare);
    EXPECT_EQ(RaisedBy([&] { smooth->PlaceCamera(); }), "NullReferenceException");
}

TEST_F(FollowCameraTest, EveryStepIdlesWithoutTarget)
{
    MakeRig(Vector3f(0, 0, 0), 0.0f);
    RunFrame();
    const Vector3 before = Pose(*chaseObject)->get_position();
    director->target = nullptr;
    body->GetTransform().SetPosition(Vector3f(50, 0, 0));
    RunFrames(3);
    EXPECT_EQ(Pose(*chaseObject)->get_position().x, before.x);
    EXPECT_EQ(RaisedBy([&] { chase->Snap(); }), "NullReferenceException");
    // A destroyed target counts as none.
    director->target = Pose(*body);
    DestroyObjectImmediateChecked(body, true);
    RunFrames(2);
    EXPECT_EQ(Pose(*chaseObject)->get_position().x, before.x);
}
} // namespace
} // namespace followcameratest
