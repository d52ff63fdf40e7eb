// The camera director on the virtual clock: a kinematic car body on a scripted path past three trackside
// cameras (per frame exactly one camera and its listener on, the switch in the first frame a camera is
// strictly nearer, ties to the earlier child, the trackside zoom phases and the speed-scaled sway), the view
// operations as a table, and the bad inputs the director meets.

#include "Game/GameTexts.h"
#include "Game/Race/Cameras/Tests/CameraTestSupport.h"
#include "Managed/KavraEngine/Math/AnimationCurve.h"

namespace cameradirectortest
{
namespace
{
namespace ke = kavraengine;
using cameratest::AngleGap;
using racetest::RaisedBy;

class CameraDirectorTest : public cameratest::CameraTest
{
protected:
    // The views chase, bumper, cockpit and the trackside entry; the chase view carries a ChaseCamera.
    void MakeViews(game::CameraDirector* director)
    {
        for (const char* name : {game::texts::kChaseViewName, game::texts::kBumperViewName,
                                 game::texts::kCockpitViewName, game::texts::kTracksideEntryName})
        {
            ::GameObject& view = CameraObject(name, nullptr, Vector3f(0, 50, 0));
            views.push_back(&view);
            director->AddView(Lens(view));
        }
        chase = AddBehaviour<game::ChaseCamera>(*views[0]);
    }
    // The objects of every camera that is on (camera or listener).
    std::vector<std::string> OnCameras()
    {
        std::vector<std::string> on;
        std::vector<::GameObject*> all = views;
        all.insert(all.end(), trackside.begin(), trackside.end());
        for (size_t i = 0; i < all.size(); ++i)
            if (!Off(*all[i]))
                on.push_back(i < views.size() ? all[i]->GetName()
                                              : "trackside " + std::to_string(i - views.size()));
        return on;
    }

    std::vector<::GameObject*> views;
    game::ChaseCamera* chase = nullptr;
};

TEST_F(CameraDirectorTest, TracksideCamerasFollowTheCarOneAtATime)
{
    // Cameras 10 m beside the road at z 0, 60 and 120; the car drives 1 m a frame from z -20 to 150. At
    // z 30 and 90 two cameras are equally far: the earlier child keeps the picture, and the next one takes
    // it in the frame after.
    game::CameraDirector* director = Director({{10, 0, 0}, {10, 0, 60}, {10, 0, 120}});
    ASSERT_EQ(game::CameraDirector::instance.Get(), director);
    ASSERT_EQ(director->tracksideCameras->Count(), 3);
    MakeViews(director);
    ::GameObject& body = CarBody(Vector3f(0, 0, -20));
    director->target = Pose(body);
    RunFrame(); // the cameras start
    director->viewIndex = 3;
    servicestest::CallCounter* changes = servicestest::NewCounter();
    director->onViewChanged = servicestest::CountingAction(changes);
    director->ActivateCurrentView();
    EXPECT_EQ(changes->calls, 1);
    EXPECT_TRUE(Off(*views[3])) << "the placeholder itself never renders";
    std::vector<int> switchFrames;
    int expected = 0;
    for (int z = -20; z <= 150; ++z)
    {
        body.GetTransform().SetPosition(Vector3f(0, 0, float(z)));
        RunFrame();
        const int wanted = z <= 30 ? 0 : z <= 90 ? 1 : 2;
        if (wanted != expected)
            switchFrames.push_back(z);
        expected = wanted;
        const std::vector<std::string> on = OnCameras();
        ASSERT_EQ(on.size(), 1u) << "z " << z;
        EXPECT_EQ(on[0], "trackside " + std::to_string(wanted)) << "z " << z;
        EXPECT_TRUE(Live(*trackside[size_t(wanted)])) << "z " << z;
        EXPECT_EQ(director->tracksideIndex, wanted) << "z " << z;
    }
    EXPECT_EQ(switchFrames, (std::vector<int>{31, 91}));
    EXPECT_EQ(changes->calls, 3);
}

TEST_F(CameraDirectorTest, AnEqualDistanceGoesToTheEarlierChild)
{
    game::CameraDirector* director = Director({{-10, 0, 0}, {10, 0, 0}});
    MakeViews(director);
    ::GameObject& body = CarBody(Vector3f(0, 0, 5));
    director->target = Pose(body);
    // The later camera is active; the earlier is as near, so the director moves to it.
    director->activeCamera = Lens(*trackside[1]);
    Lens(*trackside[1])->set_enabled(true);
    Ears(*trackside[1])->set_enabled(true);
    RunFrame();
    EXPECT_TRUE(Live(*trackside[0]));
    EXPECT_TRUE(Off(*trackside[1]));
    EXPECT_EQ(director->tracksideIndex, 0);
    // The neighbour step keeps the current camera on a tie and prefers the previous one.
    EXPECT_EQ(director->StepTracksideNeighbour(), Lens(*trackside[0]));
    director->target = nullptr;
    EXPECT_EQ(director->StepTracksideNeighbour(), nullptr);
}

TEST_F(CameraDirectorTest, NeighbourStepLooksAtTheTwoNeighboursOnly)
{
    game::CameraDirector* director = Director({{0, 0, 0}, {0, 0, 100}, {0, 0, 200}, {0, 0, 300}});
    ::GameObject& body = CarBody(Vector3f(0, 0, 290));
    director->target = Pose(body);
    director->tracksideIndex = 1;
    // From 1 the neighbours are 0 and 2: 2 is nearer, 3 (the nearest) is not looked at.
    EXPECT_EQ(director->StepTracksideNeighbour(), Lens(*trackside[2]));
    EXPECT_EQ(director->StepTracksideNeighbour(), Lens(*trackside[3]));
    // From 0 the previous neighbour wraps to the last; both neighbours nearer: the previous wins.
    director->tracksideIndex = 0;
    body.GetTransform().SetPosition(Vector3f(0, 0, 250));
    EXPECT_EQ(director->StepTracksideNeighbour(), Lens(*trackside[3]));
}

TEST_F(CameraDirectorTest, ViewOperations)
{
    struct Case
    {
        const char* what;
        int startIndex;
        void (*operation)(game::CameraDirector*);
        int viewIndex;
        std::vector<std::string> on; // the cameras on afterwards
    };
    const Case cases[] = {
        {"next view", 1, [](game::CameraDirector* d) { d->NextView(); }, 2, {game::texts::kCockpitViewName}},
        {"next view wraps to the chase view from the placeholder",
         3,
         [](game::CameraDirector* d) { d->NextView(); },
         0,
         {game::texts::kChaseViewName}},
        {"select by name",
         0,
         [](game::CameraDirector* d)
         { d->SelectViewByName(vantor::StringNew(game::texts::kCockpitViewName)); },
         2,
         {game::texts::kCockpitViewName}},
        {"select by a name no view has",
         1,
         [](game::CameraDirector* d) { d->SelectViewByName(vantor::StringNew("CameraNowhere")); },
         1,
         {game::texts::kBumperViewName}},
        {"select a view",
         0,
         [](game::CameraDirector* d) { d->SelectView(game::CameraView::Bumper); },
         1,
         {game::texts::kBumperViewName}},
        {"select the trackside view",
         0,
         [](game::CameraDirector* d) { d->SelectView(game::CameraView::Trackside); },
         3,
         {"trackside 1"}},
        {"first view", 2, [](game::CameraDirector* d) { d->FirstView(); }, 0, {game::texts::kChaseViewName}},
        // The old camera is left on: the start sequence destroys it.
        {"drop the current first view",
         0,
         [](game::CameraDirector* d) { d->DropFirstView(); },
         0,
         {game::texts::kChaseViewName, game::texts::kBumperViewName}},
        // Nothing is disabled: the nearest trackside camera becomes the active one, then the view of the
        // index (here the bumper) is enabled in its place.
        {"nearest trackside with a follow view current",
         1,
         [](game::CameraDirector* d) { d->ActivateNearestTrackside(); },
         1,
         {game::texts::kBumperViewName}},
        {"nearest trackside with the placeholder current",
         3,
         [](game::CameraDirector* d) { d->ActivateNearestTrackside(); },
         3,
         {"trackside 1"}},
        {"disable all", 3, [](game::CameraDirector* d) { d->DisableAllCameras(); }, 3, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        game::CameraDirector* director = Director({{0, 0, -50}, {0, 0, 8}});
        MakeViews(director);
        director->target = Pose(CarBody(Vector3f(0, 0, 0)));
        RunFrame();
        director->viewIndex = c.startIndex;
        director->ActivateCurrentView();
        c.operation(director);
        EXPECT_EQ(director->GetViewIndex(), c.viewIndex);
        EXPECT_EQ(OnCameras(), c.on);
        if (c.on.empty())
        {
            EXPECT_EQ(director->activeCamera.Get(), nullptr);
            RunFrames(2); // no active camera: the per-frame step does nothing
            EXPECT_TRUE(OnCameras().empty());
        }
        DestroyEveryGameObjectHierarchy();
        views.clear();
        trackside.clear();
        tracksideCameras.clear();
    }
}

TEST_F(CameraDirectorTest, ResetSnapsTheChaseCameraOfEntryZeroWhateverTheView)
{
    game::CameraDirector* director = Director({});
    MakeViews(director);
    director->target = Pose(CarBody(Vector3f(0, 0, 0)));
    director->viewIndex = 2;
    director->ActivateCurrentView();
    Lens(*views[0])->set_fieldOfView(40.0f);
    RunFrame(); // the chase camera starts: its base field of view is 40
    Lens(*views[0])->set_fieldOfView(70.0f);
    director->ResetActiveCamera();
    EXPECT_FLOAT_EQ(Lens(*views[0])->get_fieldOfView(), 40.0f);
    EXPECT_TRUE(Off(*views[0])) << "a snap does not activate";
    EXPECT_TRUE(Live(*views[2]));
    // Entry 0 without a chase camera: the null-reference exception.
    director->DropFirstView();
    EXPECT_EQ(RaisedBy([&] { director->ResetActiveCamera(); }), "NullReferenceException");
}

TEST_F(CameraDirectorTest, BadInputsRaiseTheRuntimesExceptions)
{
    {
        SCOPED_TRACE("no views");
        game::CameraDirector* director = Director({});
        EXPECT_EQ(RaisedBy([&] { director->ActivateCurrentView(); }), "ArgumentOutOfRangeException");
    }
    {
        SCOPED_TRACE("the placeholder on the first activation with no trackside cameras");
        game::CameraDirector* director = Director({});
        MakeViews(director);
        director->target = Pose(CarBody(Vector3f(0, 0, 0)));
        director->viewIndex = 3;
        EXPECT_EQ(RaisedBy([&] { director->ActivateCurrentView(); }), "NullReferenceException");
        EXPECT_TRUE(Off(*views[3]));
        // Once a view was active, the placeholder keeps it (enabled again).
        director->viewIndex = 1;
        director->ActivateCurrentView();
        director->viewIndex = 3;
        director->ActivateCurrentView();
        EXPECT_EQ(director->activeCamera.Get(), Lens(*views[1]));
        EXPECT_TRUE(Live(*views[1]));
    }
    {
        SCOPED_TRACE("a camera without listener");
        game::CameraDirector* director = Director({});
        ::GameObject& bare = racetest::MakeChild("CameraBare", nullptr, Vector3f(0, 0, 0), "Camera");
        director->AddView(Lens(bare));
        EXPECT_EQ(RaisedBy([&] { director->ActivateCurrentView(); }), "NullReferenceException");
    }
    {
        SCOPED_TRACE("a trackside child without camera");
        ::GameObject& parent = racetest::MakeChild("Director", nullptr, Vector3f(0, 0, 0));
        racetest::MakeChild("Post", &parent, Vector3f(0, 0, 0));
        game::CameraDirector* director = AddBehaviour<game::CameraDirector>(parent);
        ASSERT_EQ(director->tracksideCameras->Count(), 1);
        EXPECT_EQ(director->tracksideCameras->At(0).Get(), nullptr);
        director->target = Pose(CarBody(Vector3f(0, 0, 0)));
        EXPECT_EQ(RaisedBy([&] { director->FindNearestTracksideCamera(); }), "NullReferenceException");
    }
    {
        SCOPED_TRACE("no target");
        game::CameraDirector* director = Director({{0, 0, 0}});
        EXPECT_EQ(RaisedBy([&] { director->FindNearestTracksideCamera(); }), "NullReferenceException");
    }
}

TEST_F(CameraDirectorTest, TracksideZoomPhasesAndHold)
{
    // One camera 5 m beside the road at z 0; the car comes from z -150 and leaves to z 250 at 0.5 m a frame.
    game::CameraDirector* director = Director({{5, 0, 0}});
    MakeViews(director);
    ::GameObject& body = CarBody(Vector3f(0, 0, -150));
    director->target = Pose(body);
    RunFrame(); // the trackside camera starts
    director->viewIndex = 3;
    director->ActivateCurrentView();
    ke::Camera* lens = Lens(*trackside[0]);
    game::TracksideCamera* camera = tracksideCameras[0];
    EXPECT_FLOAT_EQ(lens->get_fieldOfView(), 5.0f) << "mode 0 starts narrow";
    EXPECT_FALSE(camera->passedNear);
    EXPECT_FLOAT_EQ(lens->get_farClipPlane(), 15000.0f);
    const float step = 8.0f / 60.0f; // style 0: 8 degrees a second
    float previous = lens->get_fieldOfView();
    float heldYaw = 0.0f;
    for (float z = -149.5f; z <= 250.0f; z += 0.5f)
    {
        body.GetTransform().SetPosition(Vector3f(0, 0, z));
        RunFrame();
        const float d = std::sqrt(25.0f + z * z);
        const float f = lens->get_fieldOfView();
        if (d > 45.0f && !camera->passedNear)
            EXPECT_FLOAT_EQ(f, 5.0f) << "approaching, narrow and clamped, z " << z;
        else if (d < 20.0f)
            EXPECT_NEAR(f, std::fmin(previous + step, 25.0f), 1e-4f) << "near: widening, z " << z;
        else if (d <= 45.0f)
            EXPECT_FLOAT_EQ(f, previous) << "between 20 and 45: held, z " << z;
        else
            EXPECT_NEAR(f, std::fmax(previous - step, 5.0f), 1e-4f) << "leaving: narrowing, z " << z;
        previous = f;
        if (z == 200.0f)
            heldYaw = Pose(*trackside[0])->GetEulerAngles().y;
    }
    EXPECT_TRUE(camera->passedNear);
    // Beyond 80 m after passing near, the camera no longer turns after the car.
    const float yaw = Pose(*trackside[0])->GetEulerAngles().y;
    EXPECT_NEAR(AngleGap(yaw, heldYaw), 0.0f, 0.01f);
    const float bearing = std::atan2(-5.0f, 250.0f) * 57.29578f;
    EXPECT_GT(std::fabs(AngleGap(yaw, bearing)), 0.5f);
}

TEST_F(CameraDirectorTest, SwayGrowsWithSpeedToFullAtOneHundred)
{
    // Constant curves: yaw 2, pitch 1; the car stands 30 m away (no zoom), the aim settled.
    ::GameObject& swayObject = racetest::MakeChild("Sway", nullptr, Vector3f(0, 0, 0));
    game::CameraSway* sway = AddBehaviour<game::CameraSway>(swayObject);
    sway->curveA = cameratest::ConstantCurve(2.0f);
    sway->curveB = cameratest::ConstantCurve(1.0f);
    game::CameraDirector* director = Director({{0, 10, 0}});
    tracksideCameras[0]->swayEnabled = true;
    MakeViews(director);
    ::GameObject& body = CarBody(Vector3f(0, 0, 30));
    director->target = Pose(body);
    RunFrame();
    director->viewIndex = 3;
    director->ActivateCurrentView();
    ke::Transform* own = Pose(*trackside[0]);
    const ke::Vector3 aimed = own->GetEulerAngles();
    for (const auto& [kmh, scale] : {std::pair{0.0f, 0.0f}, {50.0f, 0.5f}, {150.0f, 1.0f}})
    {
        drivetrain->speedKmh = kmh;
        RunFrame();
        const ke::Vector3 e = own->GetEulerAngles();
        EXPECT_NEAR(AngleGap(e.x, aimed.x), 1.0f * scale, 1e-3f) << kmh << " km/h";
        EXPECT_NEAR(AngleGap(e.y, aimed.y), 2.0f * scale, 1e-3f) << kmh << " km/h";
    }
    // A target without drivetrain: the rotation step raises (the message is logged, the frame goes on).
    drivetrain->speedKmh = 50.0f;
    tracksideCameras[0]->carDrivetrain = nullptr;
    EXPECT_EQ(RaisedBy([&] { tracksideCameras[0]->ApplyRotation(); }), "NullReferenceException");
}
} // namespace
} // namespace cameradirectortest
