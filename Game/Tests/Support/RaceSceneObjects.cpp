/*
 * Builds the race's scene objects, prefabs and HUD from bare game objects and scripts. Scripts are
 * attached through the caller's addBehaviour hook and prefabs handed over through addResource, so
 * the caller decides how both are done. BuildScene fills the anchors, director, timer and time
 * limit; BuildHud then needs anchors[1], either from BuildScene on the same builder or copied in
 * by the caller, and leaves the controller's object, the HUD and the message label. References
 * between scripts are written by hand here, as no stored level supplies them.
 */
#include "Game/Tests/Support/RaceSceneObjects.h"

#include "Runtime/Foundation/Math/Vector3f.h"
#include "Game/App/Ghost/GhostRecorder.h"
#include "Game/App/Web/LeaderboardScreen.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Race/PreRacePanel.h"
#include "Game/Menus/Race/RaceLoadingScreen.h"
#include "Game/Menus/Widgets/AssortedWidgets.h"
#include "Game/Menus/Widgets/SceneUtilities.h"
#include "Game/Race/Cameras/CameraDirector.h"
#include "Game/Race/Cameras/FollowCameras.h"
#include "Game/Race/RaceController.h"
#include "Game/Race/RaceTimer.h"
#include "Game/Race/RaceWidgets.h"
#include "Game/Race/SceneObjects.h"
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
using AddBehaviourHook = std::function<vantor::Object*(::GameObject& target, vantor::Class* klass)>;

::GameObject& Node(const char* name, ::GameObject* parent, const Vector3f& localPosition,
                   const char* component = nullptr, const char* second = nullptr)
{
    ::GameObject& object = *CreateGameObjectWithComponents(name, "Transform", component, second, nullptr);
    // Parent first, then position, so the coordinates are local to the parent. Prefabs and
    // top-level objects pass a null parent and stay roots.
    if (parent != nullptr)
        object.GetTransform().SetParent(&parent->GetTransform());
    object.GetTransform().SetLocalPosition(localPosition);
    return object;
}

template <class T> T* Add(const AddBehaviourHook& addBehaviour, ::GameObject& target)
{
    // The cast is unchecked: the hook must return an instance of the very class it was given.
    return static_cast<T*>(addBehaviour(target, vantor::ClassOf<T>()));
}

// A tween that moves nothing anyone reads, on an object of its own under the parent.
uikit::UITween* IdleTween(const AddBehaviourHook& addBehaviour, ::GameObject& parent, float duration)
{
    auto* tween = Add<uikit::TweenScale>(addBehaviour, Node("Tween", &parent, Vector3f(0.0f, 0.0f, 0.0f)));
    tween->duration = duration;
    // Disabled, the tween does not run by itself; its owner merely has a valid reference with a
    // known duration.
    tween->set_enabled(false);
    return tween;
}

// Makes one touch control: a child object with a box collider, a sprite and the script T, in that
// order, so the collider and the sprite are already there when T is added.
template <class T>
T* Control(const AddBehaviourHook& addBehaviour, ::GameObject& parent, const char* name)
{
    ::GameObject& object = Node(name, &parent, Vector3f(0.0f, 0.0f, 0.0f), "BoxCollider");
    Add<uikit::UISprite>(addBehaviour, object);
    T* control = Add<T>(addBehaviour, object);
    // The script's field takes the managed wrapper, so the native collider is looked up on the
    // object and converted.
    control->boxCollider = static_cast<kavraengine::BoxCollider*>(
        ScriptingWrapperForObject(object.QueryComponent<::BoxCollider>()));
    return control;
}

// Gives the managed counterpart of a native object, which is what script fields hold. T must match
// the native type: ke::Transform for a Transform, ke::GameObject for a GameObject.
template <class T> T* WrapperOf(::Object* object)
{
    return static_cast<T*>(ScriptingWrapperForObject(object));
}

} // namespace

// Objects handed to addResource are prefabs and the others stay in the scene. A prefab is
// completed before it is registered, because the hook may process the tree as it stands then:
// RaceScene's marks each object and component persistent, and a child added afterwards would be
// missed.
void RaceSceneObjects::BuildScene(const RaceSceneHooks& hooks)
{
    const AddBehaviourHook& addBehaviour = hooks.addBehaviour;
    const auto& addResource = hooks.addResource;
    const Vector3f origin(0.0f, 0.0f, 0.0f);
    // The UI anchors and the scene light.
    ::GameObject& ui = Node("UI", nullptr, origin);
    // The set is added before its anchors exist, so its five references are filled in after the
    // loop.
    game::UiAnchorSet* set = Add<game::UiAnchorSet>(addBehaviour, ui);
    for (int i = 0; i < 5; ++i)
    {
        const char* const names[5] = {"Anchor1", "Anchor2", "Anchor3", "Anchor4", "Anchor5"};
        anchors[i] = &Node(names[i], &ui, origin);
    }
    // The array counts from 0 and the fields from 1: anchors[1] is the object "Anchor2" and goes
    // into anchor2, the one BuildHud hangs the HUD under.
    set->anchor1 = WrapperOf<ke::Transform>(&anchors[0]->GetTransform());
    set->anchor2 = WrapperOf<ke::Transform>(&anchors[1]->GetTransform());
    set->anchor3 = WrapperOf<ke::Transform>(&anchors[2]->GetTransform());
    set->anchor4 = WrapperOf<ke::Transform>(&anchors[3]->GetTransform());
    set->anchor5 = WrapperOf<ke::Transform>(&anchors[4]->GetTransform());
    ::GameObject& light = Node("Sun", nullptr, Vector3f(0.0f, 50.0f, 0.0f), "Light");
    game::SceneLightRef* lightRef = Add<game::SceneLightRef>(addBehaviour, light);
    // Node has already put the Light on this object, so get_light has one to return.
    lightRef->light = lightRef->get_light();
    // The default sun that the track lighting clones for a track that registers none of its own.
    ::GameObject& defaultSun = Node("DefaultSun", nullptr, Vector3f(0.0f, 50.0f, 0.0f), "Light");
    game::SceneLightRef* defaultRef = Add<game::SceneLightRef>(addBehaviour, defaultSun);
    defaultRef->light = defaultRef->get_light();
    // Unlike "Sun", this light is registered as a resource, to be cloned when it is needed.
    addResource(game::texts::kRaceDefaultSunPrefab, defaultSun);

    // The camera director and its named view cameras (the trackside entry is a placeholder camera).
    ::GameObject& directorObject = Node("CameraDirector", nullptr, origin);
    director = Add<game::CameraDirector>(addBehaviour, directorObject);
    // Eight views, each made below as a root object with a camera and an audio listener, 5 units
    // up and 10 back. The names come from the game's own constants, so a lookup by those constants
    // finds them.
    const char* const views[] = {game::texts::kIntroTourViewName,   game::texts::kIntroCountdownViewName,
                                 game::texts::kChaseViewName,       game::texts::kBumperViewName,
                                 game::texts::kCockpitViewName,     game::texts::kSideViewName,
                                 game::texts::kReplayChaseViewName, game::texts::kTracksideEntryName};
    for (const char* name : views)
    {
        ::GameObject& view = Node(name, nullptr, Vector3f(0.0f, 5.0f, -10.0f), "Camera", "AudioListener");
        // This compares pointers, not text. It works because the array holds the very constants
        // tested here; a copy of the same text would not match. Two of the eight views get a
        // follow script this way, and the other six stay plain cameras.
        if (name == game::texts::kChaseViewName)
            Add<game::ChaseCamera>(addBehaviour, view);
        if (name == game::texts::kReplayChaseViewName)
            Add<game::ChaseCameraAlt>(addBehaviour, view);
    }

    // No pointer to this one is kept; it only has to be present in the scene.
    Add<game::InputNames>(addBehaviour, Node("InputNames", nullptr, origin));
    // The leaderboard screen stays active: its wake makes it the screen's instance, which mode 4's set-up
    // takes away (a level stored with it inactive would never wake it).
    ::GameObject& board = Node("Leaderboard", nullptr, origin);
    Add<game::LeaderboardScreen>(addBehaviour, board);

    // The timer and the time limit with their labels.
    ::GameObject& timerObject = Node("RaceTimer", nullptr, origin);
    // Kept in a member because the controller is linked to it later, in RaceScene::AddController.
    timer = Add<game::RaceTimer>(addBehaviour, timerObject);
    // Each label sits on a child object of its own, so the four texts can be moved or hidden
    // separately.
    timer->lapTimeLabel = Add<uikit::UILabel>(addBehaviour, Node("LapTime", &timerObject, origin));
    timer->bestLapLabel = Add<uikit::UILabel>(addBehaviour, Node("BestLap", &timerObject, origin));
    timer->lapCountLabel = Add<uikit::UILabel>(addBehaviour, Node("LapCount", &timerObject, origin));
    timer->penaltyLabel = Add<uikit::UILabel>(addBehaviour, Node("Penalty", &timerObject, origin));
    ::GameObject& limitObject = Node("TimeLimit", nullptr, origin);
    timeLimit = Add<game::TimeLimit>(addBehaviour, limitObject);
    // The label is linked by hand, like the timer's.
    timeLimit->label = Add<uikit::UILabel>(addBehaviour, Node("Seconds", &limitObject, origin));

    // The prefabs.
    ::GameObject& loading = Node("LoadingScreen", nullptr, origin);
    Add<game::RaceLoadingScreen>(addBehaviour, loading);
    addResource(game::texts::kRaceLoadingScreenPrefab, loading);

    ::GameObject& countdown = Node("Countdown", nullptr, origin);
    // The label shares the countdown's object and goes on first, so it is there by the time
    // Countdown is added.
    Add<uikit::UILabel>(addBehaviour, countdown);
    Add<game::Countdown>(addBehaviour, countdown);
    addResource(game::texts::kRaceCountdownPrefab, countdown);

    ::GameObject& info = Node("EventInfo", nullptr, origin);
    game::EventInfoPanel* panel = Add<game::EventInfoPanel>(addBehaviour, info);
    // The order matters: label1 to label4 are gold, silver, bronze and best, as the child names
    // show.
    panel->label1 = Add<uikit::UILabel>(addBehaviour, Node("Gold", &info, origin));
    panel->label2 = Add<uikit::UILabel>(addBehaviour, Node("Silver", &info, origin));
    panel->label3 = Add<uikit::UILabel>(addBehaviour, Node("Bronze", &info, origin));
    panel->label4 = Add<uikit::UILabel>(addBehaviour, Node("Best", &info, origin));
    addResource(game::texts::kRaceEventInfoPrefab, info);

    ::GameObject& total = Node("DriftTotal", nullptr, origin, "AudioSource");
    // The running total has an audio source beside its label; the pending prefab below has the
    // label alone.
    Add<uikit::UILabel>(addBehaviour, total);
    addResource(game::texts::kRaceDriftTotalPrefab, total);
    ::GameObject& pending = Node("DriftPending", nullptr, origin);
    Add<uikit::UILabel>(addBehaviour, pending);
    addResource(game::texts::kRaceDriftPendingPrefab, pending);

    // The pre-race panel's root (the race's help panel): what the race stores in it is all the race reads.
    if (hooks.preRacePanelStandIn)
    {
        ::GameObject& preRace = Node("PreRacePanel", nullptr, origin);
        // With preRacePanelStandIn off, nothing is registered here under kPreRacePanelPrefab, so a
        // caller that needs that resource has to supply it.
        Add<game::PreRacePanel>(addBehaviour, preRace);
        addResource(game::texts::kPreRacePanelPrefab, preRace);
    }

    ::GameObject& store = Node("ReplayStore", nullptr, origin);
    Add<game::RaceCarryOver>(addBehaviour, store);
    // The last resource of this method. The result panel is registered by BuildHud, so a caller
    // that needs it must run both.
    addResource(game::texts::kRaceReplayStorePrefab, store);
}

// Of the anchors only anchors[1] is read. Each call makes a fresh controller object and HUD and
// replaces the pointers kept from an earlier call.
void RaceSceneObjects::BuildHud(const RaceSceneHooks& hooks)
{
    const AddBehaviourHook& addBehaviour = hooks.addBehaviour;
    const Vector3f origin(0.0f, 0.0f, 0.0f);
    // The controller's object is a scene root, while the widgets hang under the "Hud" panel below
    // the anchor. RaceHud goes on the controller's object, so both scripts share it and reach the
    // widgets through the references set here.
    controllerObject = &Node("RaceController", nullptr, origin);
    ::GameObject& panel = Node("Hud", anchors[1], origin);
    hud = Add<game::RaceHud>(addBehaviour, *controllerObject);
    hud->cameraButton = Control<game::HudTouchButton>(addBehaviour, panel, "Camera");
    hud->slowMotionButton = Control<game::HudTouchButton>(addBehaviour, panel, "SlowMotion");
    hud->pauseButton = Control<game::HudTouchButton>(addBehaviour, panel, "Pause");
    hud->resumeButton = Control<game::HudTouchButton>(addBehaviour, panel, "Resume");
    hud->restartButton = Control<game::HudTouchButton>(addBehaviour, panel, "Restart");
    hud->finishRestartButton = Control<game::HudTouchButton>(addBehaviour, panel, "FinishRestart");
    hud->finishLeftButton = Control<game::HudTouchButton>(addBehaviour, panel, "FinishLeft");
    hud->quitButton = Control<game::HudTouchButton>(addBehaviour, panel, "Quit");
    hud->helpButton = Control<game::HudTouchButton>(addBehaviour, panel, "Help");
    hud->optionsButton = Control<game::HudTouchButton>(addBehaviour, panel, "Options");
    // The driving controls have script classes of their own, so the template argument has to fit
    // the field; the collider and sprite are made the same way as for the plain buttons.
    hud->acceleratorButton = Control<game::AcceleratorButton>(addBehaviour, panel, "Accelerator");
    hud->brakeButton = Control<game::BrakeButton>(addBehaviour, panel, "Brake");
    hud->handbrakeButton = Control<game::HandbrakeButton>(addBehaviour, panel, "Handbrake");
    hud->steerLeftButton = Control<game::SteerLeftButton>(addBehaviour, panel, "SteerLeft");
    hud->steerRightButton = Control<game::SteerRightButton>(addBehaviour, panel, "SteerRight");
    hud->steeringPad = Control<game::SteeringPad>(addBehaviour, panel, "Pad");
    // The two extra controls are plain HudTouchButtons, on objects named "ShiftUp" and
    // "ShiftDown".
    hud->extraControlA = Control<game::HudTouchButton>(addBehaviour, panel, "ShiftUp");
    hud->extraControlB = Control<game::HudTouchButton>(addBehaviour, panel, "ShiftDown");
    ::GameObject& dimmer = Node("Dimmer", &panel, origin);
    Add<uikit::UISprite>(addBehaviour, dimmer);
    // The fader goes on the sprite's own object, after the sprite.
    hud->menuDimmer = Add<game::UiFader>(addBehaviour, dimmer);
    // These five are empty objects with just a transform, enough for code that switches them on or
    // off.
    hud->raceStartObject = WrapperOf<ke::GameObject>(&Node("RaceStart", &panel, origin));
    hud->modePanelA = WrapperOf<ke::GameObject>(&Node("ModePanelA", &panel, origin));
    hud->modePanelB = WrapperOf<ke::GameObject>(&Node("ModePanelB", &panel, origin));
    hud->replayObjectA = WrapperOf<ke::GameObject>(&Node("ReplayA", &panel, origin));
    hud->replayObjectB = WrapperOf<ke::GameObject>(&Node("ReplayB", &panel, origin));

    // The tachometer.
    ::GameObject& holder = Node("Tachometer", &panel, origin);
    game::RevCounterGauge* gauge = Add<game::RevCounterGauge>(addBehaviour, holder);
    // Each call makes a new child of the tachometer with one sprite. It captures by reference and
    // is used only inside this method, while holder is valid.
    auto sprite = [&](const char* name)
    { return Add<uikit::UISprite>(addBehaviour, Node(name, &holder, origin)); };
    gauge->dialArc = sprite("Dial");
    gauge->redZoneArc = sprite("Red zone");
    gauge->gearSprite = sprite("Gear");
    gauge->digit1 = sprite("Digit 1");
    gauge->digit2 = sprite("Digit 2");
    gauge->digit3 = sprite("Digit 3");
    gauge->unitsSprite = sprite("Units");
    // An empty parent: no tick marks are made here.
    gauge->tickParent = WrapperOf<ke::GameObject>(&Node("Ticks", &holder, origin));
    gauge->tickAtlas = Add<uikit::UIAtlas>(addBehaviour, Node("Atlas", &holder, origin));
    gauge->needle = WrapperOf<ke::Transform>(&Node("Needle", &holder, origin).GetTransform());
    ::GameObject& aux = Node("Aux", &holder, origin);
    // The auxiliary needle is a child of this group, so hiding the group hides the needle with it.
    gauge->auxGroup = WrapperOf<ke::GameObject>(&aux);
    gauge->auxNeedle = WrapperOf<ke::Transform>(&Node("Aux needle", &aux, origin).GetTransform());
    hud->tachometer = gauge;
    ::GameObject& map = Node("TrackMap", &panel, origin);
    game::TrackMinimap* minimap = Add<game::TrackMinimap>(addBehaviour, map);
    minimap->mapSprite = Add<uikit::UISprite>(addBehaviour, Node("Map", &map, origin));
    // The HUD's trackMarker field takes the minimap script itself, not the map sprite below it.
    hud->trackMarker = minimap;

    // The notice banner (shown when its object becomes active) and the message label.
    ::GameObject& bannerObject = Node("Banner", &panel, origin);
    // Switched off before the banner script is added; otherwise the banner would come up active
    // and show itself while the HUD is still being built.
    bannerObject.Deactivate();
    game::NoticeBanner* banner = Add<game::NoticeBanner>(addBehaviour, bannerObject);
    banner->titleLabel = Add<uikit::UILabel>(addBehaviour, Node("Title", &bannerObject, origin));
    banner->subtitleLabel = Add<uikit::UILabel>(addBehaviour, Node("Subtitle", &bannerObject, origin));
    // The list holds the addresses of the seven reference fields, so the loop writes each field in
    // place and gives it a tween of its own. The tweens hang under the HUD panel, not under the
    // inactive banner.
    for (vantor::Ref<uikit::UITween>* tween :
         {&banner->tween1, &banner->tween2, &banner->tween3, &banner->tween4, &banner->tween5,
          &banner->extraTweenA, &banner->extraTweenB})
        *tween = IdleTween(addBehaviour, panel, 0.25f);
    hud->noticeBanner = banner;
    ::GameObject& message = Node("Message", &panel, origin);
    messageLabel = Add<game::HudMessageLabel>(addBehaviour, message);
    // Script and label share one object here. The HUD gets no link to this script; it is reachable
    // through the messageLabel member.
    messageLabel->label = Add<uikit::UILabel>(addBehaviour, message);

    // The result panel prefab.
    ::GameObject& result = Node("ResultPanel", nullptr, origin);
    game::ResultNoticePanel* notice = Add<game::ResultNoticePanel>(addBehaviour, result);
    notice->icon = Add<uikit::UISprite>(addBehaviour, Node("Icon", &result, origin));
    notice->titleLabel = Add<uikit::UILabel>(addBehaviour, Node("Title", &result, origin));
    notice->subtitleLabel = Add<uikit::UILabel>(addBehaviour, Node("Subtitle", &result, origin));
    // Here the eight tweens go under the result panel itself, because they must be part of the
    // prefab: left under the HUD panel, they would stay scene objects outside the tree that is
    // registered.
    for (vantor::Ref<uikit::UITween>* tween :
         {&notice->tween1, &notice->tween2, &notice->tween3, &notice->tween4, &notice->tween5,
          &notice->tween6, &notice->tween7, &notice->tween8})
        *tween = IdleTween(addBehaviour, result, 0.25f);
    // Registered last, when the labels, icon and tweens are all in the tree.
    hooks.addResource(game::texts::kRaceResultPanelPrefab, result);
}
} // namespace gametest
