// The race controller in the code-built race scene on the virtual clock: the loading screen and the track
// loader, the set-up of each game mode with a car built from the game data by the car-model factory, the
// start phases, the incident rules, the finish with what it records, and the drive input.

#include <cmath>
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
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/GameObject/GameObject.h"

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
        scene.Build(addResource, [](::GameObject& target, vantor::Class* klass)
                    { return AddBehaviourOfClass(target, klass); });
        Ref<game::SoundManager>(game::SoundManager::GetInstance())->MusicPlayer4 =
            AddBehaviour<game::MusicLoopPlayer>(MakeObject("Music4"));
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
} // namespace
} // namespace racecontrollertest
