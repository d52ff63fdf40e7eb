#include "Game/Tests/Support/RaceScene.h"

#include "Game/App/Ghost/GhostRecorder.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Race/RaceLoadingScreen.h"
#include "Game/Menus/Widgets/AssortedWidgets.h"
#include "Game/Menus/Widgets/SceneUtilities.h"
#include "Game/Race/Cameras/CameraDirector.h"
#include "Game/Race/RaceController.h"
#include "Game/Race/RaceTimer.h"
#include "Game/Race/RaceWidgets.h"
#include "Game/Race/SceneObjects.h"
#include "Game/Race/Track/TrackSetup.h"
#include "Game/Vehicle/InputNames.h"
#include "Game/Vehicle/WaypointDriving.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace gametest
{
namespace
{
namespace ke = kavraengine;

::GameObject& Node(const char* name, ::GameObject* parent, const Vector3f& localPosition,
                   const char* component = nullptr, const char* second = nullptr)
{
    ::GameObject& object = *CreateGameObjectWithComponents(name, "Transform", component, second, nullptr);
    if (parent != nullptr)
        object.GetTransform().SetParent(&parent->GetTransform());
    object.GetTransform().SetLocalPosition(localPosition);
    return object;
}

template <class T> T* Add(const RaceScene::AddBehaviour& addBehaviour, ::GameObject& target)
{
    return static_cast<T*>(addBehaviour(target, vantor::ClassOf<T>()));
}

template <class T> T* WrapperOf(::Object* object)
{
    return static_cast<T*>(ScriptingWrapperForObject(object));
}

void MarkPersistent(::GameObject& object)
{
    object.SetIsPersistent(true);
    for (int i = 0; i < object.GetComponentCount(); ++i)
        object.GetComponentAtIndex(i).SetIsPersistent(true);
    ::Transform& transform = object.GetTransform();
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        MarkPersistent(transform.GetChild(i).GetGameObject());
}
} // namespace

void RaceScene::MakeAsset(::GameObject& root)
{
    root.Deactivate();
    MarkPersistent(root);
    root.Activate();
}

void RaceScene::Build(const AddResource& addResource, const AddBehaviour& addBehaviour,
                      const TestTrackOptions& options)
{
    const Vector3f origin(0.0f, 0.0f, 0.0f);
    // The UI anchors and the scene light.
    ::GameObject& ui = Node("UI", nullptr, origin);
    game::UiAnchorSet* set = Add<game::UiAnchorSet>(addBehaviour, ui);
    for (int i = 0; i < 5; ++i)
    {
        const char* const names[5] = {"Anchor1", "Anchor2", "Anchor3", "Anchor4", "Anchor5"};
        anchors[i] = &Node(names[i], &ui, origin);
    }
    set->anchor1 = WrapperOf<ke::Transform>(&anchors[0]->GetTransform());
    set->anchor2 = WrapperOf<ke::Transform>(&anchors[1]->GetTransform());
    set->anchor3 = WrapperOf<ke::Transform>(&anchors[2]->GetTransform());
    set->anchor4 = WrapperOf<ke::Transform>(&anchors[3]->GetTransform());
    set->anchor5 = WrapperOf<ke::Transform>(&anchors[4]->GetTransform());
    ::GameObject& light = Node("Sun", nullptr, Vector3f(0.0f, 50.0f, 0.0f), "Light");
    game::SceneLightRef* lightRef = Add<game::SceneLightRef>(addBehaviour, light);
    lightRef->light = lightRef->get_light();

    // The camera director and its named view cameras (the trackside entry is a placeholder camera).
    ::GameObject& directorObject = Node("CameraDirector", nullptr, origin);
    director = Add<game::CameraDirector>(addBehaviour, directorObject);
    const char* const views[] = {game::texts::kIntroTourViewName, game::texts::kIntroCountdownViewName,
                                 game::texts::kChaseViewName,     game::texts::kBumperViewName,
                                 game::texts::kCockpitViewName,   game::texts::kSideViewName,
                                 game::texts::kReplayChaseViewName, game::texts::kTracksideEntryName};
    for (const char* name : views)
        Node(name, nullptr, Vector3f(0.0f, 5.0f, -10.0f), "Camera", "AudioListener");

    Add<game::InputNames>(addBehaviour, Node("InputNames", nullptr, origin));

    // The timer and the time limit with their labels.
    ::GameObject& timerObject = Node("RaceTimer", nullptr, origin);
    timer = Add<game::RaceTimer>(addBehaviour, timerObject);
    timer->lapTimeLabel = Add<uikit::UILabel>(addBehaviour, Node("LapTime", &timerObject, origin));
    timer->bestLapLabel = Add<uikit::UILabel>(addBehaviour, Node("BestLap", &timerObject, origin));
    timer->lapCountLabel = Add<uikit::UILabel>(addBehaviour, Node("LapCount", &timerObject, origin));
    timer->penaltyLabel = Add<uikit::UILabel>(addBehaviour, Node("Penalty", &timerObject, origin));
    ::GameObject& limitObject = Node("TimeLimit", nullptr, origin);
    timeLimit = Add<game::TimeLimit>(addBehaviour, limitObject);
    timeLimit->label = Add<uikit::UILabel>(addBehaviour, Node("Seconds", &limitObject, origin));

    // The prefabs.
    ::GameObject& loading = Node("LoadingScreen", nullptr, origin);
    Add<game::RaceLoadingScreen>(addBehaviour, loading);
    MakeAsset(loading);
    addResource(game::texts::kRaceLoadingScreenPrefab, loading);

    ::GameObject& countdown = Node("Countdown", nullptr, origin);
    Add<uikit::UILabel>(addBehaviour, countdown);
    Add<game::Countdown>(addBehaviour, countdown);
    MakeAsset(countdown);
    addResource(game::texts::kRaceCountdownPrefab, countdown);

    ::GameObject& info = Node("EventInfo", nullptr, origin);
    game::EventInfoPanel* panel = Add<game::EventInfoPanel>(addBehaviour, info);
    panel->label1 = Add<uikit::UILabel>(addBehaviour, Node("Gold", &info, origin));
    panel->label2 = Add<uikit::UILabel>(addBehaviour, Node("Silver", &info, origin));
    panel->label3 = Add<uikit::UILabel>(addBehaviour, Node("Bronze", &info, origin));
    panel->label4 = Add<uikit::UILabel>(addBehaviour, Node("Best", &info, origin));
    MakeAsset(info);
    addResource(game::texts::kRaceEventInfoPrefab, info);

    ::GameObject& total = Node("DriftTotal", nullptr, origin, "AudioSource");
    Add<uikit::UILabel>(addBehaviour, total);
    MakeAsset(total);
    addResource(game::texts::kRaceDriftTotalPrefab, total);
    ::GameObject& pending = Node("DriftPending", nullptr, origin);
    Add<uikit::UILabel>(addBehaviour, pending);
    MakeAsset(pending);
    addResource(game::texts::kRaceDriftPendingPrefab, pending);

    ::GameObject& store = Node("ReplayStore", nullptr, origin);
    Add<game::RaceCarryOver>(addBehaviour, store);
    MakeAsset(store);
    addResource(game::texts::kRaceReplayStorePrefab, store);

    // The track: its root, gates, respawn points and waypoint course under one prefab root.
    track.Build(options);
    // The start point 60 m up the first straight: the grid's eighth slot still stands on the road.
    ::Transform* start = track.root->GetTransform().FindChildByPath(game::texts::kTrackStartMarker);
    start->SetLocalPosition(start->GetLocalPosition() + Vector3f(0.0f, 0.0f, 60.0f));
    trackPrefab = &Node("TestLoop", nullptr, origin);
    for (::GameObject* part : {track.root, track.checkpoints, track.respawns, track.course})
        part->GetTransform().SetParent(&trackPrefab->GetTransform());
    MakeAsset(*trackPrefab);
    addResource(kRaceTrackPrefab, *trackPrefab);
    game::TrackSetup::instance = nullptr;
    game::RespawnPoints::instance = nullptr;
    game::WaypointCourse::instance = nullptr;

    game::GameGlobals::EnsureInitialized();
    vantor::Ref<game::TrackDefinition> definitionRef = game::TrackDefinition::New();
    definitionRef->id = vantor::Ref<game::TrackDefinition>(game::TrackDefinition::CreateTrack1())->id;
    definitionRef->displayName = vantor::StringNew("Test Loop");
    definitionRef->prefabName = vantor::StringNew(kRaceTrackPrefab);
    definitionRef->timeLimit = 60.0f;
    definitionRef->environmentId = game::EnvironmentId::Sunny;
    game::GameGlobals::CurrentTrack = definitionRef;
    definition = definitionRef.Get();

    controllerObject = &Node("RaceController", nullptr, origin);
}

game::RaceController* RaceScene::AddController(const AddBehaviour& addBehaviour)
{
    game::RaceController* controller = Add<game::RaceController>(addBehaviour, *controllerObject);
    controller->raceTimer = timer;
    controller->timeLimit = timeLimit;
    return controller;
}
} // namespace gametest
