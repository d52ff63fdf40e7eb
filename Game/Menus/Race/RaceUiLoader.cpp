/*
 * Clones the race's interface prefabs, hangs each clone under an anchor of UiAnchorSet and fills
 * the CameraDirector with the scene's cameras. The spawners keep a clone or a component in a
 * field, and the Destroy methods and getters work on those fields, so the matching spawn or attach
 * has to run first. CameraDirector, UiAnchorSet, RaceController and RaceHud are reached through
 * static instances, which must be set by then. The functions and table at the end publish the
 * methods to the Vantor runtime by name.
 */
#include "Game/Menus/Race/RaceUiLoader.h"

#include "Game/GameTexts.h"
#include "Game/Menus/Race/PreRacePanel.h"
#include "Game/Menus/Widgets/AssortedWidgets.h"
#include "Game/Menus/Widgets/SceneUtilities.h"
#include "Game/Race/Cameras/CameraDirector.h"
#include "Game/Race/FpsDisplay.h"
#include "Game/Race/RaceController.h"
#include "Game/Race/RaceWidgets.h"
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/Hud/HudSupport.h"
#include "Game/Vehicle/Hud/RaceHud.h"
#include "Game/Vehicle/Hud/ResultPanels.h"
#include "Managed/KavraEngine/Audio/AudioSource.h"
#include "Managed/KavraEngine/Objects/Object.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

namespace
{
// The prefab's clone as a game object (a missing resource or one that is no game object raises
// System.NullReferenceException at the first use).
ke::GameObject* SpawnPrefab(const char* path)
{
    Ref<ke::Object> prefab = ke::Resources::Load(vantor::StringNew(path));
    return vantor::As<ke::GameObject>(ke::Object::Instantiate(prefab.Get()));
}

// Under the anchor at the local position, with unit scale.
void PlaceUnder(ke::GameObject* object, ke::Transform* anchor, ke::Vector3 localPosition)
{
    // The parenting keeps the world pose and rewrites the local values to do so, hence the order:
    // a local position or scale set before SetParent would be lost.
    Ref<ke::Transform> transform = Ref<ke::GameObject>(object)->get_transform();
    transform->SetParent(anchor, true);
    transform->set_localPosition(localPosition);
    // Under an anchor scaled 0.5, a clone of world scale 1 leaves the parenting with local scale
    // 2; writing one here lets it follow the anchor's scale instead.
    transform->set_localScale(ke::Vector3::One());
}

ke::Camera* ViewCamera(const char* name)
{
    Ref<ke::GameObject> object = ke::GameObject::Find(vantor::StringNew(name));
    return vantor::As<ke::Camera>(object->get_camera());
}
} // namespace

RaceUiLoader* RaceUiLoader::New()
{
    return vantor::New<RaceUiLoader>();
}

void RaceUiLoader::RegisterRaceCameras()
{
    Ref<CameraDirector> director = CameraDirector::instance;
    // The order of the AddView calls is the order of the views: these six come first, so the
    // trackside camera is the seventh, or the eighth in a replay, where the replay chase camera
    // takes the seventh place.
    const char* const before[] = {texts::kIntroTourViewName, texts::kIntroCountdownViewName,
                                  texts::kChaseViewName,     texts::kBumperViewName,
                                  texts::kCockpitViewName,   texts::kSideViewName};
    for (const char* name : before)
        director->AddView(ViewCamera(name));
    if (RaceController::gameMode == kGameModeReplay)
        director->AddView(ViewCamera(texts::kReplayChaseViewName));
    director->AddView(ViewCamera(texts::kTracksideEntryName));
    // The target is set before the activation, so the director already has the car's body when it
    // switches a view on. RaceController::playerCar must be set by now.
    director->target = Ref<CarController>(RaceController::playerCar)->body;
    director->ActivateCurrentView();
}

// The action and the car are handed over after Instantiate, so code that the panel runs while it
// is being cloned cannot count on them.
PreRacePanel* RaceUiLoader::SpawnPreRacePanel(CarController* car, vantor::Action* onDone)
{
    Ref<ke::GameObject> clone = SpawnPrefab(texts::kPreRacePanelPrefab);
    preRacePanel = clone;
    PlaceUnder(clone.Get(), Ref<UiAnchorSet>(UiAnchorSet::instance)->GetAnchor2(), ke::Vector3::Zero());
    Ref<PreRacePanel> panel = clone->GetComponent<PreRacePanel>();
    panel->SetOnDone(onDone);
    panel->SetCar(car);
    return panel.Get();
}

// Takes the whole clone away, not just its PreRacePanel component. The field holds only the last
// clone spawned, so destroy one panel before spawning the next.
void RaceUiLoader::DestroyPreRacePanel()
{
    ke::Object::Destroy(preRacePanel.Get());
}

void RaceUiLoader::SpawnAnchor1Panel()
{
    Ref<ke::GameObject> clone = SpawnPrefab(texts::kRaceAnchor1PanelPrefab);
    Ref<FpsDisplay> panel = clone->GetComponent<FpsDisplay>();
    // The component is kept here, not the clone, and the transform is reached through it, so
    // FpsDisplay has to sit on the prefab's root object.
    anchor1Panel = panel;
    Ref<ke::Transform> transform = panel->GetTransform();
    transform->SetParent(Ref<UiAnchorSet>(UiAnchorSet::instance)->GetAnchor1(), true);
    transform->set_localScale(ke::Vector3::One());
}

void RaceUiLoader::SpawnCountdown()
{
    Ref<ke::GameObject> clone = SpawnPrefab(texts::kRaceCountdownPrefab);
    // Kept as the component because GetCountdown hands it out; before this has run there is no
    // countdown to hand out.
    countdown = clone->GetComponent<Countdown>();
    PlaceUnder(clone.Get(), Ref<UiAnchorSet>(UiAnchorSet::instance)->GetAnchor2(),
               ke::Vector3::Make(0.0f, 130.0f, 0.0f));
}

EventInfoPanel* RaceUiLoader::SpawnEventInfoPanel()
{
    Ref<ke::GameObject> clone = SpawnPrefab(texts::kRaceEventInfoPrefab);
    eventInfoPanel = clone;
    PlaceUnder(clone.Get(), Ref<UiAnchorSet>(UiAnchorSet::instance)->GetAnchor4(),
               ke::Vector3::Make(40.0f, -250.0f, 0.0f));
    return clone->GetComponent<EventInfoPanel>();
}

ResultNoticePanel* RaceUiLoader::SpawnResultPanel()
{
    Ref<ke::GameObject> clone = SpawnPrefab(texts::kRaceResultPanelPrefab);
    resultPanel = clone;
    PlaceUnder(clone.Get(), Ref<UiAnchorSet>(UiAnchorSet::instance)->GetAnchor2(), ke::Vector3::Zero());
    return clone->GetComponent<ResultNoticePanel>();
}

void RaceUiLoader::SpawnTouchControls()
{
    Ref<RaceController> controller = RaceController::instance;
    // The score lives on the race controller's object, not on the widget clones. Its labels and
    // sound are filled in below, so code that runs during AddComponent cannot use them yet.
    Ref<DriftScore> score = controller->GetGameObject()->AddComponent<DriftScore>();
    controlInput = score;
    Ref<ke::GameObject> first = SpawnPrefab(texts::kRaceDriftTotalPrefab);
    Ref<ke::GameObject> second = SpawnPrefab(texts::kRaceDriftPendingPrefab);
    firstControls = first;
    secondControls = second;
    Ref<UiAnchorSet> anchors = UiAnchorSet::instance;
    PlaceUnder(first.Get(), anchors->GetAnchor3(), ke::Vector3::Zero());
    PlaceUnder(second.Get(), anchors->GetAnchor5(), ke::Vector3::Zero());
    // The first clone supplies the total label and the tick sound, the second the pending label.
    // The search covers children too, so the parts may sit deeper in the prefab.
    score->totalLabel = first->GetComponentInSelfOrChildren<uikit::UILabel>();
    score->pendingLabel = second->GetComponentInSelfOrChildren<uikit::UILabel>();
    score->tickSound = first->GetComponentInSelfOrChildren<ke::AudioSource>();
    Ref<RaceHud> hud = RaceHud::instance;
    hud->SetModeObjectA(first.Get());
    hud->SetModeObjectB(second.Get());
}

CameraMotionCycler* RaceUiLoader::AttachRaceComponent()
{
    Ref<RaceController> controller = RaceController::instance;
    raceComponent = controller->GetGameObject()->AddComponent<CameraMotionCycler>();
    return raceComponent.Get();
}

void RaceUiLoader::DestroyRaceComponent()
{
    // Destroys the component alone: the object it was added to is the race controller's and stays.
    ke::Object::Destroy(raceComponent.Get());
}

namespace
{
void RaceUiLoader_ctor(RaceUiLoader*, const Method*) {}
void RaceUiLoader_RegisterRaceCameras(void*, const Method*)
{
    RaceUiLoader::RegisterRaceCameras();
}
// One adapter serves the methods that take and return nothing: the method is a template argument,
// so each use is a separate function with its own address for the table. Going through Ref makes a
// null self raise the managed exception.
template <void (RaceUiLoader::*M)()> void RaceUiLoader_Call(RaceUiLoader* self, const Method*)
{
    (Ref<RaceUiLoader>(self).operator->()->*M)();
}
Ref<PreRacePanel> RaceUiLoader_SpawnPreRacePanel(RaceUiLoader* self, CarController* car, vantor::Action* onDone,
                                                  const Method*)
{
    return Ref<RaceUiLoader>(self)->SpawnPreRacePanel(car, onDone);
}
Ref<EventInfoPanel> RaceUiLoader_SpawnEventInfoPanel(RaceUiLoader* self, const Method*)
{
    return Ref<RaceUiLoader>(self)->SpawnEventInfoPanel();
}
Ref<ResultNoticePanel> RaceUiLoader_SpawnResultPanel(RaceUiLoader* self, const Method*)
{
    return Ref<RaceUiLoader>(self)->SpawnResultPanel();
}
Ref<CameraMotionCycler> RaceUiLoader_AttachRaceComponent(RaceUiLoader* self, const Method*)
{
    return Ref<RaceUiLoader>(self)->AttachRaceComponent();
}
} // namespace

// The runtime finds a method by the string given here, so renaming the C++ method leaves its
// runtime name as it was. New and the two getters are not listed.
VANTOR_CLASS_BEGIN(RaceUiLoader, "", "RaceUiLoader", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(anchor1Panel, vantor::kFieldPrivate)
VANTOR_FIELD(countdown, vantor::kFieldPrivate)
VANTOR_FIELD(controlInput, vantor::kFieldPrivate)
VANTOR_FIELD(raceComponent, vantor::kFieldPrivate)
VANTOR_FIELD(eventInfoPanel, vantor::kFieldPrivate)
VANTOR_FIELD(resultPanel, vantor::kFieldPrivate)
VANTOR_FIELD(firstControls, vantor::kFieldPrivate)
VANTOR_FIELD(secondControls, vantor::kFieldPrivate)
VANTOR_FIELD(preRacePanel, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &RaceUiLoader_ctor)
VANTOR_STATIC_METHOD("RegisterRaceCameras", &RaceUiLoader_RegisterRaceCameras)
VANTOR_METHOD("SpawnPreRacePanel", &RaceUiLoader_SpawnPreRacePanel)
VANTOR_METHOD("DestroyPreRacePanel", &RaceUiLoader_Call<&RaceUiLoader::DestroyPreRacePanel>)
VANTOR_METHOD("SpawnAnchor1Panel", &RaceUiLoader_Call<&RaceUiLoader::SpawnAnchor1Panel>)
VANTOR_METHOD("SpawnCountdown", &RaceUiLoader_Call<&RaceUiLoader::SpawnCountdown>)
VANTOR_METHOD("SpawnEventInfoPanel", &RaceUiLoader_SpawnEventInfoPanel)
VANTOR_METHOD("SpawnResultPanel", &RaceUiLoader_SpawnResultPanel)
VANTOR_METHOD("SpawnTouchControls", &RaceUiLoader_Call<&RaceUiLoader::SpawnTouchControls>)
VANTOR_METHOD("AttachRaceComponent", &RaceUiLoader_AttachRaceComponent)
VANTOR_METHOD("DestroyRaceComponent", &RaceUiLoader_Call<&RaceUiLoader::DestroyRaceComponent>)
VANTOR_CLASS_END()
} // namespace game
