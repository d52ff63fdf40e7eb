// The cameras that ride on the car: each parented to the car's body at its mount pose on its first
// activation and never again, the roll with the car per control scheme, option and phase (the side camera
// also while another view is live), and the mirroring camera after view changes.

#include "Game/Data/CarSpec.h"
#include "Game/GameTexts.h"
#include "Game/Race/Cameras/MountedCameras.h"
#include "Game/Race/Cameras/Tests/CameraTestSupport.h"
#include "Game/Race/RaceController.h"
#include "Game/Vehicle/CarController.h"

namespace mountedcameratest
{
namespace
{
namespace ke = kavraengine;
using cameratest::AngleGap;
using ke::Vector3;
using racetest::RaisedBy;

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}
void ExpectAngles(Vector3 actual, Vector3 expected, const char* what)
{
    EXPECT_NEAR(AngleGap(actual.x, expected.x), 0.0f, 1e-2f) << what;
    EXPECT_NEAR(AngleGap(actual.y, expected.y), 0.0f, 1e-2f) << what;
    EXPECT_NEAR(AngleGap(actual.z, expected.z), 0.0f, 1e-2f) << what;
}

class MountedCameraTest : public cameratest::CameraTest
{
protected:
    // The player car (first shipped specification) at (5, 0, 10) turned 30 degrees, the three mounted views
    // in the director, the cameras started and the bumper view active.
    void SetUp() override
    {
        CameraTest::SetUp();
        ::GameObject& root = racetest::MakeChild("Car", nullptr, Vector3f(0, 0, 0));
        car = AddBehaviour<game::CarController>(root);
        body = &CarBody(Vector3f(5, 0, 10));
        Pose(*body)->SetEulerAngles(Vector3{0, 30, 0});
        car->body = Pose(*body);
        car->spec = game::CarSpec01::New();
        game::RaceController::playerCar = car;
        director = Director({});
        director->target = Pose(*body);
        bumper = &View<game::BumperCamera>(game::texts::kBumperViewName);
        cockpit = &View<game::CockpitCamera>(game::texts::kCockpitViewName);
        side = &View<game::SideCamera>(game::texts::kSideViewName);
        RunFrame();
        director->ActivateCurrentView();
        RunFrame();
    }
    void TearDown() override
    {
        game::RaceController::playerCar = nullptr;
        CameraTest::TearDown();
    }
    template <class T>::GameObject& View(const char* name)
    {
        ::GameObject& view = CameraObject(name, nullptr, Vector3f(0, 40, 0));
        AddBehaviour<T>(view);
        director->AddView(Lens(view));
        return view;
    }
    void SteeringTilt(float roll)
    {
        game::SteeringResponse* response =
            AddBehaviour<game::SteeringResponse>(racetest::MakeChild("Steering", nullptr, Vector3f(0, 0, 0)));
        response->tiltAngleCurve = cameratest::ConstantCurve(roll);
    }
    void Select(const char* name)
    {
        director->SelectViewByName(vantor::StringNew(name));
        RunFrame();
    }

    game::CarController* car = nullptr;
    ::GameObject* body = nullptr;
    game::CameraDirector* director = nullptr;
    ::GameObject* bumper = nullptr;
    ::GameObject* cockpit = nullptr;
    ::GameObject* side = nullptr;
};

TEST_F(MountedCameraTest, EachCameraMountsOnceAtItsPose)
{
    struct Case
    {
        const char* view;
        ::GameObject* object;
        Vector3 position;
        Vector3 euler;
    };
    const Case cases[] = {
        {game::texts::kBumperViewName, bumper, {0, 0.4f, 2}, {0, 0, 0}},
        {game::texts::kCockpitViewName, cockpit, {0, 0.94f, 0.46f}, {5, 0, 0}},
        {game::texts::kSideViewName, side, {-1.3f, 0.01f, -1.85f}, {0.6f, 18.5f, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.view);
        Select(c.view);
        ke::Transform* own = Pose(*c.object);
        EXPECT_EQ(own->get_parent(), Pose(*body));
        ExpectNear(own->get_localPosition(), c.position, 1e-5f, "local position");
        ExpectAngles(own->get_localEulerAngles(), c.euler, "local angles");
        // It rides with the car.
        body->GetTransform().SetPosition(Vector3f(5, 0, 20));
        RunFrame();
        ExpectNear(own->get_position(), Pose(*body)->TransformPoint(c.position), 1e-4f,
                   "after the car moved");
        body->GetTransform().SetPosition(Vector3f(5, 0, 10));
    }
    // A second activation finds the camera parented and leaves a changed pose alone.
    Pose(*cockpit)->set_localPosition(Vector3{0, 2, 0});
    Select(game::texts::kChaseViewName); // no such view: nothing changes
    Select(game::texts::kBumperViewName);
    Select(game::texts::kCockpitViewName);
    ExpectNear(Pose(*cockpit)->get_localPosition(), Vector3{0, 2, 0}, 1e-5f, "kept");
}

TEST_F(MountedCameraTest, RollWithTheCarPerSchemeOptionAndPhase)
{
    SteeringTilt(6.0f);
    Select(game::texts::kSideViewName); // mount the side camera
    Select(game::texts::kCockpitViewName);
    struct Case
    {
        const char* what;
        int scheme;
        bool option;
        int phase;
        bool paused;
        bool rolls;
    };
    const Case cases[] = {
        {"tilt steering, option on", 0, true, 1, false, true},
        {"touch steering", 1, true, 1, false, false},
        {"option off", 0, false, 1, false, false},
        {"replay", 0, true, 2, false, false},
        {"paused", 0, true, 1, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        game::GameGlobals::ControlScheme = c.scheme;
        game::GameGlobals::CameraTiltOption = c.option;
        game::GameGlobals::RacePhase = c.phase;
        game::PlayerProfile::paused = c.paused;
        // Reset the mount angles, so that a camera that does not roll shows its mount pose.
        Pose(*cockpit)->set_localEulerAngles(Vector3{5, 0, 0});
        Pose(*side)->set_localEulerAngles(Vector3{0.6f, 18.5f, 0});
        Pose(*bumper)->set_localEulerAngles(Vector3{0, 0, 0});
        RunFrame();
        // The car's rotation plus the roll (the mount's angle offset is not kept), or the mount pose.
        ExpectAngles(Pose(*cockpit)->GetEulerAngles(), c.rolls ? Vector3{0, 30, 6} : Vector3{5, 30, 0},
                     "cockpit");
        // The side camera rolls while another view is live.
        ExpectAngles(Pose(*side)->GetEulerAngles(), c.rolls ? Vector3{0, 30, 6} : Vector3{0.6f, 48.5f, 0},
                     "side");
        // The bumper camera is not live: it keeps its pose.
        ExpectAngles(Pose(*bumper)->GetEulerAngles(), Vector3{0, 30, 0}, "bumper");
    }
}

TEST_F(MountedCameraTest, MirrorFollowsTheLiveCamera)
{
    ::GameObject& mirrorObject = CameraObject("Mirror", nullptr, Vector3f(0, 0, 0));
    Lens(mirrorObject)->set_enabled(true);
    AddBehaviour<game::MirroringCamera>(mirrorObject);
    Lens(*cockpit)->set_fieldOfView(70.0f);
    RunFrame(); // the mirror starts on the bumper camera
    ExpectNear(Pose(mirrorObject)->get_position(), Pose(*bumper)->get_position(), 1e-4f, "bumper");
    director->NextView(); // the callback copies at once
    ExpectNear(Pose(mirrorObject)->get_position(), Pose(*cockpit)->get_position(), 1e-4f, "cockpit");
    EXPECT_FLOAT_EQ(Lens(mirrorObject)->get_fieldOfView(), 70.0f);
    RunFrame(); // mounted now; the copy follows every frame
    ExpectNear(Pose(mirrorObject)->get_position(), Pose(*cockpit)->get_position(), 1e-4f, "mounted");
    ExpectAngles(Pose(mirrorObject)->GetEulerAngles(), Pose(*cockpit)->GetEulerAngles(), "mounted");
    // Everything off: no callback, the mirror keeps following the old source.
    director->DisableAllCameras();
    body->GetTransform().SetPosition(Vector3f(-20, 0, 0));
    RunFrame();
    ExpectNear(Pose(mirrorObject)->get_position(), Pose(*cockpit)->get_position(), 1e-4f, "old source");
}

TEST_F(MountedCameraTest, MissingLinksRaise)
{
    game::BumperCamera* camera =
        vantor::Cast<game::BumperCamera>(Lens(*bumper)->GetComponent(ke::TypeOf<game::BumperCamera>()));
    game::RaceController::playerCar = nullptr;
    game::CockpitCamera* cabin =
        vantor::Cast<game::CockpitCamera>(Lens(*cockpit)->GetComponent(ke::TypeOf<game::CockpitCamera>()));
    director->NextView();
    EXPECT_EQ(RaisedBy([&] { cabin->Mount(); }), "NullReferenceException") << "no player car";
    game::CameraDirector::instance = nullptr;
    EXPECT_EQ(RaisedBy([&] { camera->Mount(); }), "NullReferenceException") << "no director";
    ::GameObject& mirrorObject = CameraObject("Mirror", nullptr, Vector3f(0, 0, 0));
    game::MirroringCamera* mirror = AddBehaviour<game::MirroringCamera>(mirrorObject);
    EXPECT_EQ(RaisedBy([&] { mirror->Start(); }), "NullReferenceException") << "no director";
}
} // namespace
} // namespace mountedcameratest
