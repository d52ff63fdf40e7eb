#pragma once

// The rig of a whole race on the virtual clock: the car tests' rig with the code-built race scene
// (gametest::RaceScene on a loop of 300-m straights), the roster's first car built from the game data, its
// paints, environment textures and the screen fader's overlay as resources, the level loads recorded, and
// the race settings of a free race. `StartRace` adds the controller and runs the loading screen and the
// set-up. Used by the race-flow tests and by the race-frame benchmark.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Ghost/GhostRecorder.h"
#include "Game/App/Localisation/Localisation.h"
#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/App/Sync/ProfileSync.h"
#include "Game/App/Tests/Services/LevelLoadRecorder.h"
#include "Game/App/Web/LeaderboardScreen.h"
#include "Game/Data/Achievement.h"
#include "Game/Data/CarBodyKit.h"
#include "Game/Data/CarMaterials.h"
#include "Game/Data/ContentDatabase.h"
#include "Game/Data/GarageCar.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/ScreenFader.h"
#include "Game/Menus/Popups/UiFader.h"
#include "Game/Menus/Race/RaceLoadingScreen.h"
#include "Game/Menus/Screens/RewardRevealScreen.h"
#include "Game/Menus/Widgets/DialGauges.h"
#include "Game/Menus/Widgets/SceneUtilities.h"
#include "Game/Race/Cameras/CameraDirector.h"
#include "Game/Race/Cameras/FollowCameras.h"
#include "Game/Race/RaceController.h"
#include "Game/Race/RaceResults.h"
#include "Game/Race/Tests/RaceTestSupport.h"
#include "Game/Tests/Support/GameTestSupport.h"
#include "Game/Tests/Support/RaceScene.h"
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/Hud/HudSupport.h"
#include "Game/Vehicle/Hud/RaceHud.h"
#include "Game/Vehicle/Hud/ResultPanels.h"
#include "Game/Vehicle/Input/InputHelpers.h"
#include "Game/Vehicle/MusicLoopPlayer.h"
#include "Game/Vehicle/SurfaceProbe.h"
#include "Game/Vehicle/Tests/RigCarTestSupport.h"
#include "Managed/KavraEngine/Audio/AudioSource.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/UiKit/UiTweens.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace racetest
{
class RaceFlowRig : public rigcartest::RigCarTest
{
protected:
    void SetUp() override
    {
        namespace ke = kavraengine;
        using servicestest::S;
        using vantor::Ref;
        RigCarTest::SetUp();
        rendered.Begin();
        gametest::RenderedObjects::MakeCarShaders();
        const auto addResource = [this](const char* path, ::Object& object) { AddResource(path, object); };
        // The car of the game data: the roster's first model, with the test rim.
        Ref<game::CarEntry> entry = game::ContentDatabase::GetRoster()->At(0);
        carName = servicestest::Utf8(entry->GetName());
        carPrefabs.Add(addResource,
                       servicestest::Utf8(Ref<game::CarInfo>(entry->carInfo)->GetModelPath()).c_str());
        for (::GameObject* prefab :
             {carPrefabs.rig, carPrefabs.model, carPrefabs.fitting, carPrefabs.companion, carPrefabs.extras,
              carPrefabs.overlay, carPrefabs.attachment})
            if (prefab != nullptr)
                gametest::RaceScene::MakeAsset(*prefab);
        car = game::ContentDatabase::CreateGarageCar(S(carName.c_str()));
        car->bodyKit = game::CarBodyKit::New();
        car->bodyKit->bodyPrefabPath = S("Rims/TestRim");
        car->bodyKit->decalPath = S("Rims/TestRimBlur");
        AddPaint((std::string(game::texts::kBodyFinishPrefix) + servicestest::Utf8(car->bodyFinish->GetKey()))
                     .c_str());
        AddPaint((std::string(game::texts::kRimFinishPrefix) + servicestest::Utf8(car->rimFinish->GetKey()))
                     .c_str());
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
        // The screen fader's overlay under the UI root.
        MakeObject(game::texts::kUiRootName);
        ::GameObject& overlay = MakeObject("Overlay");
        AddBehaviour<uikit::UISprite>(overlay)->SetAlpha(0.0f);
        AddBehaviour<game::UiFader>(overlay);
        gametest::RaceScene::MakeAsset(overlay);
        AddResource(game::texts::kScreenFaderOverlayPrefab, overlay);
        game::ScreenFader::s_Instance = nullptr;
        game::SceneNavigator::HasCurrentScene = false;
        game::PlayerAccount::SetPlayerName(S(""));
        game::GameGlobals::LanguageIndex = 0;
        game::RewardRevealScreen::PendingAchievements = game::Achievement::List::New();
        game::ProfileSync::EnsureInitialized();
        game::ProfileSync::UploadNeeded = false;
        savedSelection = game::PlayerAccount::GetSelectedCar();
        game::PlayerAccount::SelectedCar = car;
        gametest::TestTrackOptions loop;
        loop.radius = 50.0f;
        loop.straight = 300.0f;
        scene.Build(
            addResource,
            [](::GameObject& target, vantor::Class* klass) { return AddBehaviourOfClass(target, klass); },
            loop);
        // The touch tracker the chase camera reads in a replay.
        AddBehaviour<game::TouchTracker>(MakeObject("TouchTracker"));
        Ref<game::SoundManager> sound = game::SoundManager::GetInstance();
        sound->MusicPlayer4 = AddBehaviour<game::MusicLoopPlayer>(MakeObject("Music4"));
        ::GameObject& sources =
            *CreateGameObjectWithComponents("UiSounds", "Transform", "AudioSource", nullptr);
        Ref<ke::AudioSource> source = vantor::Cast<ke::AudioSource>(
            static_cast<ke::Component*>(ScriptingWrapperForObject(sources.QueryComponent<::AudioSource>())));
        sound->UiSource5 = source;
        sound->UiSource6 = source;
        // The race settings' class initialiser first, so that what a test sets stays set.
        vantor::EnsureClassInitialized(vantor::ClassOf<game::RaceController>());
        game::RaceController::careerEvent = nullptr;
        game::RaceController::careerSeries = nullptr;
        game::RaceController::firstRaceHelp = false;
        game::RaceController::modeVariant = 1;
        game::GameGlobals::TargetChecksEnabled = true;
        game::RaceResults::Reset();
    }
    void TearDown() override
    {
        using game::RaceController;
        if (listedKit)
        {
            listedKit->bodyPrefabPath = savedKitPrefab;
            listedKit->decalPath = savedKitDecal;
            listedKit = nullptr;
            savedKitPrefab = nullptr;
            savedKitDecal = nullptr;
        }
        game::PlayerAccount::SelectedCar = savedSelection;
        game::ScreenFader::s_Instance = nullptr;
        game::SceneNavigator::HasCurrentScene = false;
        savedSelection = nullptr;
        car = nullptr;
        RaceController::instance = nullptr;
        RaceController::playerCar = nullptr;
        RaceController::sceneRoot = nullptr;
        RaceController::careerEvent = nullptr;
        RaceController::careerSeries = nullptr;
        RaceController::firstRaceHelp = false;
        RaceController::gameMode = 0;
        game::RaceLoadingScreen::instance = nullptr;
        game::CameraDirector::instance = nullptr;
        game::LeaderboardScreen::SetInstance(nullptr);
        game::ChaseCamera::instance = nullptr;
        game::ChaseCameraAlt::instance = nullptr;
        game::RaceHud::instance = nullptr;
        game::TouchTracker::Instance = nullptr;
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
        vantor::Ref<kavraengine::Material> material = vantor::New<kavraengine::Material>();
        material->Construct(kavraengine::Shader::Find(servicestest::S("Test/Paint")));
        AddResource(path, *::Object::LookupInstanceID(material->GetInstanceID()));
    }
    // The controller of the scene, started and set up (the loading screen's steps and the set-up).
    game::RaceController* StartRace(int32_t mode)
    {
        game::RaceController::gameMode = mode;
        game::RaceController* controller = scene.AddController(
            [](::GameObject& target, vantor::Class* klass) { return AddBehaviourOfClass(target, klass); });
        // The loading screen waits 0.1 s, then loads one prefab a frame; one frame more after it is done.
        RunFrame();
        for (int frame = 0;
             frame < 60 && !vantor::Ref<game::RaceLoadingScreen>(game::RaceLoadingScreen::instance)->loaded;
             ++frame)
            RunFrame();
        RunFrame();
        return controller;
    }
    // Moves the (frozen) car's body along the track's centre line in driving order, `step` metres a frame
    // from the sample nearest its body, until `done` or `frames` frames.
    void Drive(game::CarController* car, float step, const std::function<bool()>& done, int frames)
    {
        vantor::Ref<game::CarController> held = car;
        const std::vector<Vector3f>& centre = scene.track.centre;
        const kavraengine::Vector3 start = vantor::Ref<kavraengine::Transform>(held->body)->get_position();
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
            vantor::Ref<kavraengine::Transform> body = held->body;
            body->set_position(kavraengine::Vector3::Make(at.x, 0.6f, at.z));
            body->SetEulerAngles(kavraengine::Vector3::Make(0.0f, yaw, 0.0f));
            RunFrame();
        }
    }
    // The car takes a body kit of the class-wide list (the reward showcase's display model looks its kit up
    // there), its rim pointed at the test rim until the test ends.
    void UseListedBodyKit()
    {
        listedKit = game::CarBodyKit::GetAll()->At(0);
        savedKitPrefab = listedKit->bodyPrefabPath;
        savedKitDecal = listedKit->decalPath;
        listedKit->bodyPrefabPath = servicestest::S("Rims/TestRim");
        listedKit->decalPath = servicestest::S("Rims/TestRimBlur");
        car->bodyKit = listedKit;
    }
    // The reward showcase's root and its reward panel, inactive until the showcase, linked to the controller.
    void AddShowcase(game::RaceController* controller)
    {
        ::GameObject& root = MakeObject("Showcase");
        root.Deactivate();
        controller->showcaseRoot = WrapperOf<kavraengine::GameObject>(&root);
        ::GameObject& panelObject = MakeObject("RewardPanel");
        game::ResultTargetsPanel* panel = AddBehaviour<game::ResultTargetsPanel>(panelObject);
        panel->targetLabel = AddBehaviour<uikit::UILabel>(MakeObject("Target"));
        for (vantor::Ref<uikit::UITween>* tween :
             {&panel->markTweenA1, &panel->markTweenA2, &panel->markTweenA3, &panel->markTweenA4,
              &panel->markTweenB1, &panel->markTweenB2, &panel->markTweenB3, &panel->markTweenB4,
              &panel->markTweenC1, &panel->markTweenC2, &panel->markTweenC3, &panel->markTweenC4})
        {
            uikit::TweenScale* scale = AddBehaviour<uikit::TweenScale>(MakeObject("Mark"));
            scale->duration = 0.25f;
            scale->set_enabled(false);
            *tween = scale;
        }
        panel->revealSound = vantor::Ref<game::SoundManager>(game::SoundManager::GetInstance())->UiSource5;
        panelObject.Deactivate();
        controller->rewardPanel = panel;
    }
    // The race car's wheels read the ground's surface kinds, as the game's race rig does (the test rig's
    // wheels carry no surface probes): the verges then count as off the track. After the set-up.
    static void AddSurfaceProbes(game::CarController* car)
    {
        vantor::Ref<game::CarController> held = car;
        for (const vantor::Ref<kavraengine::Transform>& wheel :
             {held->wheelObjFL, held->wheelObjFR, held->wheelObjRL, held->wheelObjRR})
            vantor::Ref<kavraengine::GameObject>(wheel->GetGameObject())->AddComponent<game::SurfaceProbe>();
    }
    static std::vector<std::string> LoadedNames() { return servicestest::ScopedLevelLoadRecorder::Names(); }
    static std::string SceneName(game::SceneId id) { return game::texts::kSceneNames[static_cast<int>(id)]; }

    servicestest::ScopedLevelLoadRecorder levelLoads;
    gametest::RenderedObjects rendered;
    gametest::CarBuildPrefabs carPrefabs;
    gametest::RaceScene scene;
    std::string carName;
    vantor::Ref<game::GarageCar> car;
    vantor::Ref<game::GarageCar> savedSelection;
    vantor::Ref<game::CarBodyKit> listedKit; // of UseListedBodyKit, restored at the end
    vantor::Ref<vantor::ManagedString> savedKitPrefab;
    vantor::Ref<vantor::ManagedString> savedKitDecal;
};
} // namespace racetest
