// The race controller in the code-built race scene on the virtual clock: the loading screen and the track
// loader, the set-up of each game mode with a car built from the game data by the car-model factory, the
// start phases, the incident rules, the finish with what it records, and the drive input.

#include <cmath>
#include <functional>
#include <vector>
#include <string>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Ghost/GhostRecorder.h"
#include "Game/Data/CarMaterials.h"
#include "Game/Data/ContentDatabase.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Race/RaceLoadingScreen.h"
#include "Game/Menus/Race/RaceUiLoader.h"
#include "Game/Menus/TrackLoader.h"
#include "Game/Race/Cameras/CameraDirector.h"
#include "Game/Race/Cameras/FollowCameras.h"
#include "Game/Menus/Widgets/DialGauges.h"
#include "Game/Menus/Widgets/SceneUtilities.h"
#include "Game/Vehicle/Hud/HudSupport.h"
#include "Game/Vehicle/Hud/RaceHud.h"
#include "Game/Race/RaceController.h"
#include "Game/Race/RaceResults.h"
#include "Game/Race/RaceWidgets.h"
#include "Game/Tests/Support/RaceScene.h"
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/CarSteering.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Game/Vehicle/Gearbox.h"
#include "Game/Vehicle/MusicLoopPlayer.h"
#include "Game/Vehicle/Tests/RigCarTestSupport.h"
#include "Managed/KavraEngine/Audio/AudioSource.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Physics/Rigidbody.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace racecontrollertest
{
namespace
{
namespace ke = kavraengine;
using game::RaceController;
using rigcartest::Raised;
using servicestest::S;
using vantor::Ref;

class RaceControllerTest : public rigcartest::RigCarTest
{
protected:
    void SetUp() override
    {
        RigCarTest::SetUp();
        rendered.Begin();
        gametest::RenderedObjects::MakeShader(
            game::texts::kRimBlurShader,
            "Shader \"Kavra/RimBlur\" { Properties { _MainTex (\"Main\", 2D) = \"white\" {} _BlurTex "
            "(\"Blur\", 2D) = \"white\" {} _Cube (\"Reflection\", Cube) = \"\" {} _Shininess (\"Shininess\", "
            "Float) = 0.5 _ReflectAmount (\"Reflect\", Float) = 0.5 _BlurAmount (\"Blur amount\", Float) = 0 "
            "}"
            " SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { \"!!GLES\" } }"
            " Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } } } } }");
        gametest::RenderedObjects::MakeShader(
            "Test/Paint", "Shader \"Test/Paint\" { Properties { _Color (\"Main\", Color) = (1, 1, 1, 1) "
                          "_BrakeLevel (\"Brake\", Float) = 0 _EnvMap (\"Env\", 2D) = \"white\" {} }"
                          " SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { \"!!GLES\" } }"
                          " Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } } } } }");
        const auto addResource = [this](const char* path, ::Object& object) { AddResource(path, object); };
        // The car of the game data: the roster's first model, with the test rim.
        Ref<game::CarEntry> entry = game::ContentDatabase::GetRoster()->At(0);
        carName = servicestest::Utf8(entry->GetName());
        carPrefabs.Add(addResource, servicestest::Utf8(Ref<game::CarInfo>(entry->carInfo)->GetModelPath()).c_str());
        for (::GameObject* prefab : {carPrefabs.rig, carPrefabs.model, carPrefabs.fitting, carPrefabs.companion,
                                     carPrefabs.extras, carPrefabs.overlay, carPrefabs.attachment})
            if (prefab != nullptr)
                gametest::RaceScene::MakeAsset(*prefab);
        car = game::ContentDatabase::CreateGarageCar(S(carName.c_str()));
        car->bodyKit = game::CarBodyKit::New();
        car->bodyKit->bodyPrefabPath = S("Rims/TestRim");
        car->bodyKit->decalPath = S("Rims/TestRimBlur");
        AddPaint((std::string(game::texts::kBodyFinishPrefix) + servicestest::Utf8(car->bodyFinish->GetKey())).c_str());
        AddPaint((std::string(game::texts::kRimFinishPrefix) + servicestest::Utf8(car->rimFinish->GetKey())).c_str());
        for (const char* path : game::texts::kDetailMaterialNames)
            AddPaint(path);
        for (const char* path : game::texts::kSharedSceneMaterialNames)
            AddPaint(path);
        for (const char* name : {"Sunny", "Sunny_Variant"})
        {
            Ref<ke::Texture2D> texture = vantor::New<ke::Texture2D>();
            texture->Construct(4, 4);
            AddResource((std::string(game::texts::kEnvironmentTexturePrefix) + name).c_str(),
                        *::Object::LookupInstanceID(texture->GetInstanceID()));
        }
        savedSelection = game::PlayerAccount::GetSelectedCar();
        game::PlayerAccount::SelectedCar = car;
        // A loop whose straight outlasts the rolling start's hold at 100 km/h, with bends for 50 km/h.
        gametest::TestTrackOptions loop;
        loop.radius = 50.0f;
        loop.straight = 300.0f;
        scene.Build(addResource, [](::GameObject& target, vantor::Class* klass)
                    { return AddBehaviourOfClass(target, klass); }, loop);
        Ref<game::SoundManager> sound = game::SoundManager::GetInstance();
        sound->MusicPlayer4 = AddBehaviour<game::MusicLoopPlayer>(MakeObject("Music4"));
        ::GameObject& sources = *CreateGameObjectWithComponents("UiSounds", "Transform", "AudioSource", nullptr);
        Ref<ke::AudioSource> source = vantor::Cast<ke::AudioSource>(
            static_cast<ke::Component*>(ScriptingWrapperForObject(sources.QueryComponent<::AudioSource>())));
        sound->UiSource5 = source;
        sound->UiSource6 = source;
        RaceController::careerEvent = nullptr;
        RaceController::careerSeries = nullptr;
        RaceController::firstRaceHelp = false;
        RaceController::modeVariant = 1;
        game::GameGlobals::TargetChecksEnabled = true;
        game::RaceResults::Reset();
    }
    void TearDown() override
    {
        game::PlayerAccount::SelectedCar = savedSelection;
        savedSelection = nullptr;
        car = nullptr;
        RaceController::instance = nullptr;
        RaceController::playerCar = nullptr;
        RaceController::sceneRoot = nullptr;
        RaceController::careerEvent = nullptr;
        RaceController::careerSeries = nullptr;
        RaceController::gameMode = 0;
        game::RaceLoadingScreen::instance = nullptr;
        game::CameraDirector::instance = nullptr;
        game::ChaseCamera::instance = nullptr;
        game::ChaseCameraAlt::instance = nullptr;
        game::RaceHud::instance = nullptr;
        game::HudMessageLabel::instance = nullptr;
        game::RevCounterGauge::instance = nullptr;
        game::UiAnchorSet::instance = nullptr;
        game::RaceCarryOver::Instance = nullptr;
        game::GhostRecorder::Instance = nullptr;
        game::EnvironmentMapState::defaultTexture = nullptr;
        game::EnvironmentMapState::currentTexture = nullptr;
        game::GameGlobals::CurrentTrack = nullptr;
        game::GameGlobals::RacePhase = 0;
        RigCarTest::TearDown();
        rendered.End();
    }
    void AddPaint(const char* path)
    {
        Ref<ke::Material> material = vantor::New<ke::Material>();
        material->Construct(ke::Shader::Find(S("Test/Paint")));
        AddResource(path, *::Object::LookupInstanceID(material->GetInstanceID()));
    }
    static float BodySpeedKmh(game::CarController* car)
    {
        Ref<ke::Rigidbody> body = vantor::Cast<ke::Rigidbody>(Ref<ke::Transform>(car->body)->get_rigidbody());
        return ke::Vector3::Length(body->get_velocity()) * 3.6f;
    }
    // Moves the (frozen) car's body along the track's centre line in driving order, `step` metres a frame from the
    // sample nearest its body, until `done` or `frames` frames.
    void Drive(game::CarController* car, float step, const std::function<bool()>& done, int frames)
    {
        Ref<game::CarController> held = car;
        const std::vector<Vector3f>& centre = scene.track.centre;
        const ke::Vector3 start = Ref<ke::Transform>(held->body)->get_position();
        size_t next = (scene.track.NearestSample(Vector3f(start.x, start.y, start.z)) + 1) % centre.size();
        Vector3f at(start.x, 0.0f, start.z);
        for (int frame = 0; frame < frames && !done(); ++frame)
        {
            float left = step;
            while (left > 0.0f)
            {
                const Vector3f to = centre[next] - at;
                const float d = Magnitude(to);
                if (d > left)
                {
                    at += to * (left / d);
                    break;
                }
                at = centre[next];
                left -= d;
                next = (next + 1) % centre.size();
            }
            const Vector3f heading = centre[next] - at;
            const float yaw = std::atan2(heading.x, heading.z) * 57.29578f;
            Ref<ke::Transform> body = held->body;
            body->set_position(ke::Vector3::Make(at.x, 0.6f, at.z));
            body->SetEulerAngles(ke::Vector3::Make(0.0f, yaw, 0.0f));
            RunFrame();
        }
    }
    // The scripted driver on the on-screen pedals: throttle below the speed [km/h], brakes well above it.
    static void DriveAt(game::CarController* car, float kmh)
    {
        const float speed = Ref<game::Drivetrain>(Ref<game::CarController>(car)->drivetrain)->speedKmh;
        game::AcceleratorButton::pressed = speed < kmh;
        game::BrakeButton::pressed = speed > kmh + 10.0f;
    }
    // The controller of the scene, started and set up (the loading screen's steps and the set-up).
    RaceController* StartRace(int32_t mode)
    {
        RaceController::gameMode = mode;
        RaceController* controller = scene.AddController([](::GameObject& target, vantor::Class* klass)
                                                         { return AddBehaviourOfClass(target, klass); });
        RunFrames(4);
        return controller;
    }

    gametest::RenderedObjects rendered;
    gametest::CarBuildPrefabs carPrefabs;
    gametest::RaceScene scene;
    std::string carName;
    Ref<game::GarageCar> car;
    Ref<game::GarageCar> savedSelection;
};

TEST_F(RaceControllerTest, ModeTwoSetsUpTheCarOnTheGridWithTwoLaps)
{
    RaceController* controller = StartRace(2);
    ASSERT_TRUE(Ref<game::RaceLoadingScreen>(game::RaceLoadingScreen::instance)->loaded);
    Ref<game::CarController> player = RaceController::playerCar;
    ASSERT_NE(player.Get(), nullptr);
    EXPECT_EQ(controller->cars->Count(), 1);
    EXPECT_EQ(game::GameGlobals::LastRaceSetting, 2);
    EXPECT_EQ(scene.timer->lapCount, 2);
    EXPECT_EQ(controller->raceState, game::kRaceStateIntro);
    EXPECT_EQ(Ref<game::Gearbox>(controller->gearbox)->gear, 1);
    EXPECT_FALSE(controller->gearbox->shiftEnabled);
    EXPECT_EQ(game::GameGlobals::RacePhase, 1);
    EXPECT_TRUE(game::GameGlobals::RaceActive);
    EXPECT_NE(player->objectHitEvent.Get(), nullptr);
    EXPECT_NE(player->triggerZoneEvent.Get(), nullptr);
    EXPECT_NE(scene.timer->raceComplete.Get(), nullptr);
    EXPECT_FALSE(Ref<ke::GameObject>(scene.timeLimit->GetGameObject())->get_activeSelf());
}
TEST_F(RaceControllerTest, ModeOneHoldsTheCarAtItsRollingSpeedUntilGoThenRacesOneLap)
{
    game::GameGlobals::ControlScheme = 0;
    RaceController* controller = StartRace(1);
    Ref<game::CarController> player = RaceController::playerCar;
    ASSERT_NE(player.Get(), nullptr);
    EXPECT_EQ(controller->raceState, game::kRaceStateRolling);
    EXPECT_EQ(game::GameGlobals::LastRaceSetting, 1);
    EXPECT_TRUE(player->offTrackPenalty && player->collisionPenalty);
    const int32_t gear = Ref<game::Drivetrain>(player->drivetrain)->SelectGearForSpeed(100.0f);
    EXPECT_EQ(controller->rollingStartGear, gear);
    EXPECT_FALSE(player->drivetrain->enabled);
    EXPECT_TRUE(Ref<game::CarSteering>(player->steering)->steeringLocked);
    player->GetGameObject()->AddComponent<game::WaypointDriver>();
    game::AcceleratorButton::pressed = true;
    // Held during the countdown (2 s, then ready, ready, go at 1.1 s each).
    RunFrames(200);
    EXPECT_EQ(controller->raceState, game::kRaceStateRolling);
    EXPECT_EQ(player->gearbox->gear, gear);
    EXPECT_NEAR(BodySpeedKmh(player.Get()), 100.0f, 1.0f);
    RunFrames(60);
    EXPECT_EQ(controller->raceState, game::kRaceStateRunning);
    EXPECT_TRUE(player->drivetrain->enabled);
    EXPECT_TRUE(player->gearbox->shiftEnabled);
    EXPECT_FALSE(player->steering->steeringLocked);
    EXPECT_TRUE(scene.timer->running);
    // Frozen at go and moved round the centre line at 2 m a frame until the finish.
    player->FreezePhysics();
    Drive(player.Get(), 2.0f, [&] { return controller->finished; }, 1200);
    ASSERT_TRUE(controller->finished);
    EXPECT_EQ(game::RaceResults::GetGameMode(), 1);
    EXPECT_GT(game::RaceResults::GetRaceTime(), 10.0f);
    EXPECT_EQ(servicestest::Utf8(game::RaceResults::GetRaceTimeText()),
              servicestest::Utf8(scene.timer->FormatTotal()));
    EXPECT_FALSE(game::GameGlobals::RaceActive);
    EXPECT_EQ(player->drivetrain->pedals->brake, 1.0f);
}
} // namespace
} // namespace racecontrollertest
