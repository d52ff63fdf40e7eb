// The race controller's pre-race help panel and its reward showcase, in the code-built race scene on the
// virtual clock: which free modes open the help panel before the start, what the panel holds and how its
// done starts the race, and the showcase after a free race that beat its target (the race car's body model
// moved onto the display model, the race car's body and wheels gone, the reward panel, then leaving).

#include <string>
#include <vector>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/Data/CarBodyKit.h"
#include "Game/Data/Career.h"
#include "Game/Data/CarSpec.h"
#include "Game/Menus/Race/PreRacePanel.h"
#include "Game/Menus/Race/RaceUiLoader.h"
#include "Game/Race/RaceWidgets.h"
#include "Game/Race/Tests/RaceFlowRig.h"
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/CarModel.h"
#include "Game/Vehicle/Hud/ResultPanels.h"
#include "Game/Vehicle/SuspensionRig.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/UiKit/UiTweens.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Runtime/Foundation/Log/LogCapture.h"

namespace raceshowcasetest
{
namespace
{
namespace ke = kavraengine;
using game::RaceController;
using vantor::Ref;

// The help panel's spawned object, or null.
ke::GameObject* PreRaceObject(RaceController* controller)
{
    return Ref<game::RaceUiLoader>(Ref<RaceController>(controller)->raceUi)->preRacePanel.Get();
}

struct HelpCase
{
    int32_t mode;
    bool firstRace;
    bool career; // a career event of the game mode's start state 1
    bool panel;  // the help panel opens before the start
};

// The logged exceptions but for the car model's offset component: the test model's parts carry no
// renderers, so its start raises on every instance, the race car's as the display model's.
std::string ExceptionsBesideTheModelsOffset(const ScopedLogCapture& log)
{
    std::string found;
    for (const std::string& text : log.Texts())
        if (text.find("Exception") != std::string::npos &&
            text.find("BodyModelOffset.Start") == std::string::npos)
            found += text + "\n";
    return found;
}

class RaceHelpPanelTest : public racetest::RaceFlowRig, public ::testing::WithParamInterface<HelpCase>
{
};

TEST_P(RaceHelpPanelTest, OpensInTheFreeModesTwoToFourWithThePlayersCarAndItsDoneStartsTheRace)
{
    const HelpCase c = GetParam();
    RaceController::firstRaceHelp = c.firstRace;
    if (c.career)
    {
        Ref<game::CareerEvent> event = game::CareerEvent::New();
        event->seriesKey = servicestest::S("career_series_1");
        event->title = servicestest::S("Event One");
        event->track = scene.definition;
        event->car = car;
        event->raceFactor = 1;
        event->raceKind = game::kRaceStateStanding;
        event->goldThreshold = servicestest::S("00:30:000");
        event->silverThreshold = servicestest::S("00:40:000");
        event->bronzeThreshold = servicestest::S("00:50:000");
        RaceController::careerEvent = event;
    }
    RaceController* controller = StartRace(c.mode);
    ASSERT_NE(RaceController::playerCar.Get(), nullptr);
    Ref<ke::GameObject> object = PreRaceObject(controller);
    if (!c.panel)
    {
        EXPECT_EQ(object.Get(), nullptr);
        return;
    }
    ASSERT_NE(object.Get(), nullptr);
    EXPECT_EQ(Ref<ke::Transform>(object->get_transform())->get_parent(),
              Ref<game::UiAnchorSet>(game::UiAnchorSet::instance)->GetAnchor2());
    Ref<game::PreRacePanel> panel = object->GetComponent<game::PreRacePanel>();
    EXPECT_EQ(panel->car.Get(), RaceController::playerCar.Get());
    ASSERT_NE(panel->onDone.Get(), nullptr);
    EXPECT_EQ(Ref<game::SoundManager>(game::SoundManager::GetInstance())->CurrentMusicTrack, 4);
    EXPECT_EQ(controller->raceState, game::kRaceStateIntro);
    // The panel stays up with the camera tour until its done is pressed.
    RunFrames(120);
    EXPECT_TRUE(ke::Object::Exists(object.Get()));
    EXPECT_EQ(Ref<game::RaceUiLoader>(controller->raceUi)->GetCountdown(), nullptr);
    // Its done (the set-up screen's close action): 0.8 s of fade, then the start sequence takes the panel
    // down and counts to go.
    vantor::DelegateInvoke<void>(panel->onDone.Get());
    RunFrames(40);
    EXPECT_TRUE(ke::Object::Exists(object.Get())) << "still shown while the screen fades";
    RunFrames(10);
    EXPECT_FALSE(ke::Object::Exists(object.Get()));
    EXPECT_NE(Ref<game::RaceUiLoader>(controller->raceUi)->GetCountdown(), nullptr);
    EXPECT_FALSE(ke::Object::Exists(controller->raceUi->raceComponent.Get())) << "the camera tour is gone";
    RunFrames(300 + 200);
    EXPECT_EQ(controller->raceState, game::kRaceStateRunning);
}

INSTANTIATE_TEST_SUITE_P(Modes, RaceHelpPanelTest,
                         ::testing::Values(HelpCase{2, false, false, true}, HelpCase{3, false, false, true},
                                           HelpCase{4, false, false, true},
                                           HelpCase{1, false, false, false}, // the rolling start
                                           HelpCase{2, true, false, false},  // the first race starts at once
                                           HelpCase{0, false, true, false},  // a career event's countdown
                                           HelpCase{2, false, true, false}));

class RaceShowcaseTest : public racetest::RaceFlowRig
{
protected:
    void SetUp() override
    {
        RaceFlowRig::SetUp();
        UseListedBodyKit();
    }
    // Moves the frozen car's body round the centre line, `step` metres a frame, until the race finishes.
    void DriveToFinish(RaceController* controller, float step)
    {
        Ref<game::CarController> car = RaceController::playerCar;
        car->FreezePhysics();
        Drive(car.Get(), step, [&] { return controller->finished; }, 2000);
    }

};

TEST_F(RaceShowcaseTest, ABeatenTargetShowsTheRaceCarsBodyOnTheDisplayModelThenLeavesForTheResults)
{
    game::GameGlobals::ControlScheme = 4;
    RaceController* controller = StartRace(1);
    AddShowcase(controller);
    Ref<game::CarController> car = RaceController::playerCar;
    ASSERT_NE(car.Get(), nullptr);
    RunFrames(260); // the rolling countdown to go
    ASSERT_EQ(controller->raceState, game::kRaceStateRunning);
    DriveToFinish(controller, 2.0f);
    ASSERT_TRUE(controller->finished);
    ASSERT_TRUE(game::RaceResults::targetBeaten) << "a lap at 2 m a frame beats every target";

    // What the showcase takes apart and moves: the body (the cameras' target), the four visual wheels
    // (three levels above each rim part) and the body model.
    Ref<ke::GameObject> body = car->bodyObject;
    std::vector<Ref<ke::GameObject>> wheels;
    for (uint32_t i = 0; i < 4; ++i)
    {
        Ref<ke::Transform> rim = Ref<ke::Component>((*car->rimParts)[i])->GetTransform();
        wheels.push_back(Ref<ke::Transform>(rim->get_parent()->get_parent()->get_parent())->GetGameObject());
        EXPECT_EQ(servicestest::Utf8(wheels.back()->get_name()), game::texts::kWheelVisualName);
        EXPECT_EQ((*Ref<game::SuspensionRig>(car->rig)->wheelVisuals)[i].Get(), wheels.back().Get());
    }
    Ref<ke::Transform> model = Ref<game::SuspensionRig>(car->rig)->bodyModel;
    ASSERT_NE(model.Get(), nullptr);
    EXPECT_EQ(Ref<game::CameraDirector>(game::CameraDirector::instance)->target.Get(), car->body.Get());

    // No player name: the notice banner (5 s) goes straight on to the 1-s fade and the showcase.
    ScopedLogCapture log;
    for (int frames = 0;
         frames < 60 * 5 + 60 + 30 && !Ref<ke::GameObject>(controller->showcaseRoot)->get_activeSelf();
         ++frames)
        RunFrame();
    ASSERT_TRUE(Ref<ke::GameObject>(controller->showcaseRoot)->get_activeSelf()) << log.All();
    RunFrame();
    EXPECT_FALSE(ke::Object::Exists(body.Get()));
    for (const Ref<ke::GameObject>& wheel : wheels)
        EXPECT_FALSE(ke::Object::Exists(wheel.Get()));
    ASSERT_TRUE(ke::Object::Exists(model.Get())) << "moved out of the body before it went";
    Ref<ke::Transform> holder = model->get_parent();
    ASSERT_NE(holder.Get(), nullptr);
    EXPECT_EQ(servicestest::Utf8(Ref<ke::GameObject>(holder->GetGameObject())->get_name()),
              game::texts::kDisplayHolderName);
    const ke::Vector3 local = model->get_localPosition();
    EXPECT_EQ(local.x, 0.0f);
    EXPECT_EQ(local.y, 0.0f);
    EXPECT_EQ(local.z, 0.0f);
    EXPECT_EQ(Ref<game::CarModelFactory>(controller->carFactory)->lastModelRoot.Get(),
              holder->GetGameObject());
    Ref<ke::Transform> frontLeft = holder->Find(servicestest::S(game::texts::kDisplayWheelNames[0]));
    ASSERT_NE(frontLeft.Get(), nullptr);
    EXPECT_NEAR(frontLeft->get_localEulerAngles().y, 32.0f, 1e-3f) << "the display model's front wheels";
    Ref<game::CameraDirector> director = game::CameraDirector::instance;
    EXPECT_EQ(director->activeCamera.Get(), nullptr);
    for (int32_t i = 0; i < director->views->Count(); ++i)
        EXPECT_FALSE(Ref<ke::Camera>(director->views->At(i))->get_enabled()) << "view " << i;
    Ref<game::ResultTargetsPanel> panel =
        vantor::Cast<game::ResultTargetsPanel>(controller->rewardPanel.Get());
    EXPECT_TRUE(Ref<ke::GameObject>(panel->GetGameObject())->get_activeSelf());
    ASSERT_NE(panel->onFinished.Get(), nullptr);
    EXPECT_EQ(ExceptionsBesideTheModelsOffset(log), "");

    // The reward panel's end saves and leaves (2 s) for the results.
    RunFrames(60 * 6 + 60 * 2 + 90);
    EXPECT_EQ(LoadedNames(), std::vector<std::string>{SceneName(game::SceneId::Results)});
    EXPECT_EQ(ExceptionsBesideTheModelsOffset(log), "");
}
} // namespace
} // namespace raceshowcasetest
