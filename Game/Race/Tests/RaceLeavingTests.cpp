// The race controller's operations behind the HUD's buttons and popups, on the rig's frames of 1/60 s: the
// camera view cycle over a director with trackside children, the display options, restarting (fade,
// asynchronous load of the race scene) and leaving (the profile saved, the carry-over filled, the next
// scene by the three rules), with the real screen fader and sound manager and the level loads recorded.

#include <optional>
#include <string>
#include <vector>

#include "Game/App/Ghost/GhostRecorder.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/App/Sync/ProfileSync.h"
#include "Game/App/Tests/Services/LevelLoadRecorder.h"
#include "Game/Data/Career.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/ScreenFader.h"
#include "Game/Menus/Popups/UiFader.h"
#include "Game/Menus/Screens/RewardRevealScreen.h"
#include "Game/Race/Cameras/Tests/CameraTestSupport.h"
#include "Game/Race/RaceController.h"
#include "Game/Race/SceneObjects.h"
#include "Game/Vehicle/CarController.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/Rendering/Light.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Player/Time/TimeManager.h"

namespace raceleavingtest
{
namespace
{
namespace ke = kavraengine;
namespace texts = game::texts;
using game::RaceController;
using game::SceneId;
using servicestest::ScopedLevelLoadRecorder;

// The scene id's numeric value is the index into the name table, so the table has to keep the
// order of the enum. The expected names come from the same table as the game's texts, not from
// literals here.
std::string SceneName(SceneId scene)
{
    return texts::kSceneNames[static_cast<int>(scene)];
}

// The shadow distance and anti-aliasing the operations set, recorded at the managed engine API's calls
// (the rig runs without quality settings).
class ScopedQualityRecorder
{
public:
    // The initialiser list reads the functions the two slots hold now, before the body stores the
    // recording thunks over them. Taken after the stores, the saved pointers would be the
    // recorders themselves and the destructor would restore nothing.
    ScopedQualityRecorder()
        : m_SavedShadow(ShadowSlot().function.load()), m_SavedAntiAliasing(AntiAliasingSlot().function.load())
    {
        // The recorded values are static and outlive a test, so they restart at -1. No test here
        // expects -1, so a matching value proves that a call was made, even for an anti-aliasing
        // of 0.
        shadowDistance = -1.0f;
        antiAliasing = -1;
        ShadowSlot().function.store(vantor::InternalCallThunk<&RecordShadow>());
        AntiAliasingSlot().function.store(vantor::InternalCallThunk<&RecordAntiAliasing>());
    }
    // The slots are shared by the whole process, so the saved functions must go back before a
    // later test reaches the same calls.
    ~ScopedQualityRecorder()
    {
        ShadowSlot().function.store(m_SavedShadow);
        AntiAliasingSlot().function.store(m_SavedAntiAliasing);
    }
    // A copy would restore the slots a second time when it dies, possibly while another recorder
    // is installed.
    ScopedQualityRecorder(const ScopedQualityRecorder&) = delete;
    ScopedQualityRecorder& operator=(const ScopedQualityRecorder&) = delete;

    // Static because the thunks wrap plain functions that receive only the set value and no
    // recorder object. Two live recorders would therefore share these values.
    static inline float shadowDistance = -1.0f;
    static inline int32_t antiAliasing = -1;

private:
    static vantor::InternalCallSlot& ShadowSlot() { return ke::icall::QualitySettings_set_shadowDistance; }
    static vantor::InternalCallSlot& AntiAliasingSlot() { return ke::icall::QualitySettings_set_antiAliasing; }
    static void RecordShadow(float value) { shadowDistance = value; }
    static void RecordAntiAliasing(int32_t value) { antiAliasing = value; }

    const void* m_SavedShadow;
    const void* m_SavedAntiAliasing;
};

// The fixture puts a race controller on a bare object, without a built race scene or a running
// race. Each test fills the statics and fields its operation reads, calls that operation directly
// and looks at the statics, the recorded loads and the recorded quality calls.
class RaceLeavingTest : public cameratest::CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        quiet.emplace();
        // Statics keep their values from one test to the next. Running these class initialisers
        // again brings the classes back to their starting values, and it has to come before the
        // assignments below, which it could otherwise overwrite.
        for (vantor::Class* klass : {vantor::ClassOf<game::SceneNavigator>(), vantor::ClassOf<game::GameGlobals>(),
                                     vantor::ClassOf<game::ProfileSync>(), vantor::ClassOf<game::RewardRevealScreen>(),
                                     vantor::ClassOf<RaceController>()})
            servicestest::RunClassInitializerAgain(klass);
        // The classes of these three instances are not in the list above, so the references are
        // cleared by hand before new objects are made.
        game::ScreenFader::s_Instance = nullptr;
        game::SoundManager::Instance = nullptr;
        game::RaceCarryOver::Instance = nullptr;
        loads.emplace();
        quality.emplace();

        // The UI root and the clear overlay prefab of the fader; the sound manager; the carry-over.
        MakeObject(texts::kUiRootName);
        ::GameObject& overlay = MakeObject("Overlay");
        AddBehaviour<uikit::UISprite>(overlay)->SetAlpha(0.0f);
        AddBehaviour<game::UiFader>(overlay);
        AddResource(texts::kScreenFaderOverlayPrefab, overlay);
        sound = AddBehaviour<game::SoundManager>(MakeObject("Sounds"));
        carryOver = AddBehaviour<game::RaceCarryOver>(MakeObject("CarryOver"));
        // Set after the initialiser of the globals has run again. The leaving tests rely on
        // starting from 1, since they detect the end of the race by the change to 0.
        game::GameGlobals::RacePhase = 1;

        controllerObject = &MakeObject("Race");
        controller = AddBehaviour<RaceController>(*controllerObject);
        RaceController::instance = controller;
    }
    void TearDown() override
    {
        // The recorders go first, while the engine is still up, and the base tear-down comes last.
        // The statics in between refer to objects of this test and are cleared so that the next
        // test does not find them.
        quality.reset();
        loads.reset();
        RaceController::instance = nullptr;
        RaceController::playerCar = nullptr;
        RaceController::careerEvent = nullptr;
        RaceController::gameMode = 0;
        game::ScreenFader::s_Instance = nullptr;
        game::SoundManager::Instance = nullptr;
        game::RaceCarryOver::Instance = nullptr;
        game::SceneNavigator::Current = nullptr;
        game::SceneLightRef::instance = nullptr;
        // Two tests slow the clock to 0.3, and a check that fails early could leave it so.
        ke::Time::set_timeScale(1.0f);
        quiet.reset();
        CameraTest::TearDown();
    }

    // The player car with a garage car and a ghost of two frames, its behaviours held asleep (under an
    // inactive parent) so that only the fields the leaving reads matter.
    game::CarController* MakePlayerCar()
    {
        ::GameObject& asleep = MakeObject("Asleep");
        // Deactivated before the child gets its behaviours, so that they are never added under an
        // active parent.
        asleep.Deactivate();
        ::GameObject& carObject = racetest::MakeChild("Car", &asleep, Vector3f(0, 0, 0));
        game::CarController* car = AddBehaviour<game::CarController>(carObject);
        // The garage car and the frame list are what the leaving test later looks for in the
        // carry-over, by identity. Each call makes new ones, so a carry-over left from an earlier
        // row cannot pass.
        car->garageCar = game::GarageCar::New();
        car->ghost = AddBehaviour<game::GhostRecorder>(carObject);
        car->ghost->Frames = game::GhostFrame::List::New();
        car->ghost->Frames->Add(game::GhostFrame::New());
        car->ghost->Frames->Add(game::GhostFrame::New());
        RaceController::playerCar = car;
        return car;
    }

    // Read from the engine's own time manager rather than through the managed property, so the
    // checks see what really reached the engine.
    static float TimeScale() { return GetTimeManager().GetTimeScale(); }
    static std::vector<std::string> LoadedNames() { return ScopedLevelLoadRecorder::Names(); }

    // Optionals let the three scopes open inside SetUp, after the base set-up, and close at chosen
    // points of TearDown instead of with the fixture object.
    std::optional<ScopedLogCapture> quiet;
    std::optional<ScopedLevelLoadRecorder> loads;
    std::optional<ScopedQualityRecorder> quality;
    game::SoundManager* sound = nullptr;
    game::RaceCarryOver* carryOver = nullptr;
    ::GameObject* controllerObject = nullptr;
    RaceController* controller = nullptr;
};

TEST_F(RaceLeavingTest, TheViewCycleChoosesTheShadowDistanceAndKeepsTheChoiceOutsideReplays)
{
    // Views chase, bumper and the trackside entry; the trackside entry hands the picture to the nearest
    // trackside camera, whose object carries the trackside name.
    game::CameraDirector* director = Director({{10, 0, 0}});
    for (const char* name : {texts::kChaseViewName, texts::kBumperViewName, texts::kTracksideEntryName})
        director->AddView(Lens(CameraObject(name, nullptr, Vector3f(0, 50, 0))));
    director->target = Pose(CarBody(Vector3f(0, 0, 5)));
    RunFrame();
    director->ActivateCurrentView();

    // One press of the view button: the phase set before it, then the view index, shadow distance
    // and stored choice expected after it.
    struct Step
    {
        int phase;
        int viewIndex;
        float shadowDistance;
        int chosenView;
    };
    // The rows build on each other, as the director keeps its index between them: from view 0 the
    // presses give 1, 2, then wrap to 0. In the fourth row the view moves to 1 while the stored
    // choice stays at the 0 of the third row, because the phase is 2.
    const Step steps[] = {
        {1, 1, 15.0f, 1},  // bumper
        {1, 2, 100.0f, 2}, // trackside: the long shadows
        {1, 0, 15.0f, 0},  // back to the chase camera
        {2, 1, 15.0f, 0},  // a replay keeps the choice
        {2, 2, 100.0f, 0},
    };
    for (const Step& step : steps)
    {
        game::GameGlobals::RacePhase = step.phase;
        controller->CycleCameraView();
        EXPECT_EQ(director->GetViewIndex(), step.viewIndex);
        EXPECT_EQ(ScopedQualityRecorder::shadowDistance, step.shadowDistance) << step.viewIndex;
        EXPECT_EQ(game::GameGlobals::ChosenCameraView, step.chosenView) << step.viewIndex;
    }
    // Without a director the cycle raises null reference before it touches the shadows.
    game::CameraDirector::instance = nullptr;
    EXPECT_EQ(racetest::RaisedBy([&] { controller->CycleCameraView(); }), "NullReferenceException");
}

TEST_F(RaceLeavingTest, TheCameraOptionSetsBothChaseCameras)
{
    ::GameObject& chaseObject = MakeObject("Chase");
    game::ChaseCamera* chase = AddBehaviour<game::ChaseCamera>(chaseObject);
    game::ChaseCameraAlt* alt = AddBehaviour<game::ChaseCameraAlt>(MakeObject("ReplayChase"));
    // The option is applied through a static function that is handed no camera, so both instances
    // must be registered before the rows mean anything.
    ASSERT_EQ(game::ChaseCamera::instance.Get(), chase);
    ASSERT_EQ(game::ChaseCameraAlt::instance.Get(), alt);
    struct Row
    {
        int option;
        bool travelHeading;
        float yawRate;
    };
    // Options 0 and 1 have their own yaw rates. 2, 3 and -1 expect the same pair, so a value
    // outside the first two, even a negative one, takes the common case.
    const Row rows[] = {{0, false, 3.8f}, {1, false, 30.0f}, {2, true, 3.5f}, {3, true, 3.5f}, {-1, true, 3.5f}};
    for (const Row& row : rows)
    {
        game::GameGlobals::DetailLevel = row.option;
        RaceController::ApplyCameraOption();
        for (game::ChaseCamera* camera : {chase, static_cast<game::ChaseCamera*>(alt)})
        {
            EXPECT_EQ(camera->useTravelHeading, row.travelHeading) << row.option;
            EXPECT_EQ(camera->yawFollowRate, row.yawRate) << row.option;
        }
    }
}

TEST_F(RaceLeavingTest, TheQualityLevelSetsTheLightsShadowsFirstAndStopsAtAMissingCar)
{
    ::GameObject& lightObject = racetest::MakeChild("Sun", nullptr, Vector3f(0, 0, 0), "Light");
    game::SceneLightRef* lightRef = AddBehaviour<game::SceneLightRef>(lightObject);
    lightRef->light = lightRef->GetComponent<ke::Light>();
    ASSERT_EQ(game::SceneLightRef::instance.Get(), lightRef);
    for (int level : {0, 1, 2})
    {
        game::GameGlobals::GraphicsLevel = level;
        // The car is missing: the anti-aliasing and the light were set, the rest did not run.
        EXPECT_EQ(racetest::RaisedBy([] { RaceController::ApplyQualityLevel(); }), "NullReferenceException");
        // Level 0 turns the shadows off and levels 1 and 2 expect the same kind. The anti-aliasing
        // below goes 0, 2, 4, so level 1 gives shadows 1 and anti-aliasing 2.
        EXPECT_EQ(lightObject.QueryComponent<::Light>()->GetShadows(), level == 0 ? 0 : 1);
        EXPECT_EQ(ScopedQualityRecorder::antiAliasing, level == 2 ? 4 : level == 1 ? 2 : 0);
    }
}

TEST_F(RaceLeavingTest, RestartFadesForASecondThenLoadsTheRaceSceneAtNormalSpeed)
{
    // The starting state is the opposite of what a restart must leave: slow clock, paused, effects
    // muted, phase 2. Each later check therefore sees a real change.
    ke::Time::set_timeScale(0.3f);
    game::PlayerProfile::paused = true;
    sound->SetEffectsVolume(0.0f);
    game::GameGlobals::RacePhase = 2;
    controller->RestartRace();
    // The clock is back to normal as soon as the call returns, before any frame of the fade.
    EXPECT_EQ(TimeScale(), 1.0f);
    vantor::Ref<vantor::Action> reload(RaceController::cachedReloadAction);
    ASSERT_TRUE(reload);
    // 55 frames of 1/60 s are about 0.92 s, just short of the one-second fade. The 10 further
    // frames below bring it to about 1.08 s, just past it.
    RunFrames(55);
    EXPECT_TRUE(LoadedNames().empty()) << "the load waits for the dark screen";
    EXPECT_GT(game::ScreenFader::GetInstance()->GetOpacity(), 0.8f);
    RunFrames(10);
    // An assertion that ends the test on a mismatch, since the next line indexes the first
    // recorded load.
    ASSERT_EQ(LoadedNames(), std::vector<std::string>{SceneName(SceneId::Race)});
    EXPECT_FALSE(ScopedLevelLoadRecorder::Loads()[0].additive);
    EXPECT_EQ(sound->GetEffectsVolume(), 1.0f);
    EXPECT_FALSE(game::PlayerProfile::paused);
    EXPECT_EQ(game::GameGlobals::RacePhase, 1);
    // A second restart reuses the reload action.
    controller->RestartRace();
    EXPECT_EQ(RaceController::cachedReloadAction.Get(), reload.Get());
}

TEST_F(RaceLeavingTest, LeavingKeepsTheCarForAReplayAndGoesToTheSceneOfTheRace)
{
    struct Row
    {
        const char* what;
        bool career;
        int gameMode;
        bool finished;
        SceneId scene;
    };
    // A career event decides first, finished or not. Without one, mode 5 goes to the main menu
    // although its row is finished, and for other modes the finished flag chooses between the
    // results and the main menu.
    const Row rows[] = {
        {"career event, failed", true, 0, false, SceneId::RaceRewards},
        {"career event, finished", true, 0, true, SceneId::RaceRewards},
        {"replay", false, 5, true, SceneId::MainMenu},
        {"free race, finished", false, 2, true, SceneId::Results},
        {"free race, left early", false, 1, false, SceneId::MainMenu},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // The recorder gathers loads across rows, while the last check of a row expects exactly
        // one name.
        ScopedLevelLoadRecorder::Loads().clear();
        game::SceneNavigator::HasCurrentScene = false;
        game::ScreenFader::GetInstance()->HideNow(); // the race scene shows again
        game::CarController* car = MakePlayerCar();
        RaceController::careerEvent = row.career ? game::CareerEvent::New() : nullptr;
        RaceController::gameMode = row.gameMode;
        controller->finished = row.finished;
        game::GameGlobals::RacePhase = 1;
        game::PlayerProfile::paused = true;
        ke::Time::set_timeScale(0.3f);
        sound->SetEffectsVolume(1.0f);

        controller->SaveAndLeave();
        EXPECT_EQ(TimeScale(), 1.0f);
        // 115 frames are about 1.92 s, so the phase must still be 1. The 10 frames after them
        // reach about 2.08 s, when the fade has ended and the leaving steps have run.
        RunFrames(115); // the 2-s fade is running
        EXPECT_EQ(game::GameGlobals::RacePhase, 1);
        EXPECT_LT(sound->EffectsLevel, 1.0f) << "the race sounds fade with the screen";
        RunFrames(10);
        EXPECT_EQ(game::GameGlobals::RacePhase, 0);
        EXPECT_FALSE(game::PlayerProfile::paused);
        // Compared by identity: the carry-over must hold this row's very car and frame list, not
        // equal ones.
        EXPECT_EQ(carryOver->Car.Get(), car->garageCar.Get());
        EXPECT_EQ(carryOver->GhostFrames.Get(), car->ghost->Frames.Get());
        EXPECT_EQ(carryOver->GhostFrames->Count(), 2);
        RunFrames(60); // the navigator's own fade
        EXPECT_EQ(LoadedNames(), std::vector<std::string>{SceneName(row.scene)});
    }
}

TEST_F(RaceLeavingTest, LeavingWithoutAPlayerCarStopsBeforeTheNextScene)
{
    // LeaveRace is called directly, without the fade of SaveAndLeave, so its steps run up to the
    // missing car within this call.
    EXPECT_EQ(racetest::RaisedBy([&] { controller->LeaveRace(); }), "NullReferenceException");
    // The same 60 frames in which the test above sees the navigator load its scene, so an empty
    // list rules out a delayed load as well.
    RunFrames(60);
    EXPECT_TRUE(LoadedNames().empty());
    EXPECT_EQ(game::GameGlobals::RacePhase, 0) << "the steps before the car ran";
}
} // namespace
} // namespace raceleavingtest
