/*
 * Assembles a complete race scene for tests and keeps pointers to the parts a test works with.
 * Build comes first: it has RaceSceneObjects make the scene objects, turns the code-built track
 * into a prefab, points GameGlobals::CurrentTrack at a definition naming that prefab, and ends by
 * calling BuildHud. BuildHud makes the object that AddController later puts the controller on.
 * Prefabs go through MakeAsset, directly or by way of AssetHooks, before the caller's resource
 * hook sees them.
 */
#include "Game/Tests/Support/RaceScene.h"

#include "Game/Tests/Support/RaceSceneObjects.h"

#include "Game/App/Ghost/GhostRecorder.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Web/LeaderboardScreen.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Race/RaceLoadingScreen.h"
#include "Game/Menus/Widgets/AssortedWidgets.h"
#include "Game/Menus/Widgets/SceneUtilities.h"
#include "Game/Race/Cameras/CameraDirector.h"
#include "Game/Race/Cameras/FollowCameras.h"
#include "Game/Race/RaceController.h"
#include "Game/Race/RaceTimer.h"
#include "Game/Race/RaceWidgets.h"
#include "Game/Race/SceneObjects.h"
#include "Game/Race/Track/TrackSetup.h"
#include "Game/Menus/Popups/UiFader.h"
#include "Game/Menus/Widgets/DialGauges.h"
#include "Game/Vehicle/Hud/HudSupport.h"
#include "Game/Vehicle/Hud/RaceHud.h"
#include "Game/Vehicle/Hud/ResultPanels.h"
#include "Game/Vehicle/Input/DriveButtons.h"
#include "Game/Vehicle/Input/HudButtons.h"
#include "Game/Vehicle/InputNames.h"
#include "Platform/UiKit/UiTweens.h"
#include "Runtime/Physics/BoxCollider.h"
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
    // The parent is set before the position, so localPosition counts in the parent's space; with a
    // null parent the object stays a scene root.
    if (parent != nullptr)
        object.GetTransform().SetParent(&parent->GetTransform());
    object.GetTransform().SetLocalPosition(localPosition);
    return object;
}

void MarkPersistent(::GameObject& object)
{
    // The flag is set on the object, on its components one by one, and then on the whole subtree
    // by recursion, since setting it on a parent here does nothing for its children.
    object.SetIsPersistent(true);
    for (int i = 0; i < object.GetComponentCount(); ++i)
        object.GetComponentAtIndex(i).SetIsPersistent(true);
    ::Transform& transform = object.GetTransform();
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        MarkPersistent(transform.GetChild(i).GetGameObject());
}

// The shared builder's hooks: each prefab made an asset before it is registered.
RaceSceneHooks AssetHooks(const RaceScene::AddResource& addResource, const RaceScene::AddBehaviour& addBehaviour)
{
    RaceSceneHooks hooks;
    // The lambda holds its own copy of the caller's hook, so it does not depend on the reference
    // passed in.
    hooks.addResource = [addResource](const char* path, ::Object& object)
    {
        // The downcast holds because the shared builder registers nothing but GameObjects; a
        // resource of another type must not go through this hook.
        RaceScene::MakeAsset(static_cast<::GameObject&>(object));
        addResource(path, object);
    };
    hooks.addBehaviour = addBehaviour;
    return hooks;
}
} // namespace

void RaceScene::MakeAsset(::GameObject& root)
{
    // The tree is switched off while it still belongs to the scene, then marked, then switched on
    // again, so the root ends with its active flag set although it is now persistent.
    root.Deactivate();
    MarkPersistent(root);
    root.Activate();
}

void RaceScene::Build(const AddResource& addResource, const AddBehaviour& addBehaviour,
                      const TestTrackOptions& options)
{
    const Vector3f origin(0.0f, 0.0f, 0.0f);
    // This gets the caller's hook itself, not the AssetHooks wrapper, whose cast is meant for
    // GameObjects only.
    AddTyreMaterials(addResource);
    RaceSceneObjects objects;
    objects.BuildScene(AssetHooks(addResource, addBehaviour));
    // The builder is a local, so what later steps need is copied out; BuildHud hands these anchors
    // to a second builder.
    for (int i = 0; i < 5; ++i)
        anchors[i] = objects.anchors[i];
    director = objects.director;
    timer = objects.timer;
    timeLimit = objects.timeLimit;

    // The track: its root, gates, respawn points and waypoint course under one prefab root.
    track.Build(options);
    // The start point 60 m up the first straight: the grid's eighth slot still stands on the road.
    ::Transform* start = track.root->GetTransform().FindChildByPath(game::texts::kTrackStartMarker);
    start->SetLocalPosition(start->GetLocalPosition() + Vector3f(0.0f, 0.0f, 60.0f));
    trackPrefab = &Node("TestLoop", nullptr, origin);
    // The four separate trees go under one root before MakeAsset, whose walk reaches just what
    // hangs below the root at that moment.
    for (::GameObject* part : {track.root, track.checkpoints, track.respawns, track.course})
        part->GetTransform().SetParent(&trackPrefab->GetTransform());
    MakeAsset(*trackPrefab);
    addResource(kRaceTrackPrefab, *trackPrefab);
    // Building the track in the scene may leave these statics pointing at the prefab's own
    // objects; they are cleared so that an instance loaded later is the one that counts.
    game::TrackSetup::instance = nullptr;
    game::RespawnPoints::instance = nullptr;
    game::WaypointCourse::instance = nullptr;

    game::GameGlobals::EnsureInitialized();
    vantor::Ref<game::TrackDefinition> definitionRef = game::TrackDefinition::New();
    // The Ref keeps the temporary first track alive while its id is read.
    definitionRef->id = vantor::Ref<game::TrackDefinition>(game::TrackDefinition::CreateTrack1())->id;
    definitionRef->displayName = vantor::StringNew("Test Loop");
    // This is the same constant the prefab was registered under above, so the definition's name
    // leads to that resource.
    definitionRef->prefabName = vantor::StringNew(kRaceTrackPrefab);
    definitionRef->timeLimit = 60.0f;
    definitionRef->environmentId = game::EnvironmentId::Sunny;
    game::GameGlobals::CurrentTrack = definitionRef;
    // A plain pointer for tests; the local Ref ends with this method, while CurrentTrack goes on
    // naming the object.
    definition = definitionRef.Get();

    BuildHud(addResource, addBehaviour);
}

void RaceScene::BuildHud(const AddResource& addResource, const AddBehaviour& addBehaviour)
{
    RaceSceneObjects objects;
    // The HUD is hung under anchors[1], so Build must have filled the anchors; with null ones the
    // HUD panel would become a scene root.
    for (int i = 0; i < 5; ++i)
        objects.anchors[i] = anchors[i];
    objects.BuildHud(AssetHooks(addResource, addBehaviour));
    controllerObject = objects.controllerObject;
    hud = objects.hud;
    messageLabel = objects.messageLabel;
}

game::RaceController* RaceScene::AddController(const AddBehaviour& addBehaviour)
{
    // Needs controllerObject from BuildHud. The links below are written after the controller has
    // woken but before it starts, so its start can use them.
    auto* controller = static_cast<game::RaceController*>(
        addBehaviour(*controllerObject, vantor::ClassOf<game::RaceController>()));
    controller->raceTimer = timer;
    controller->timeLimit = timeLimit;
    return controller;
}
} // namespace gametest
