#pragma once

// The race controller's spawner of the race interface: it registers the race cameras with the camera
// director and spawns the race's interface prefabs from the resources under the scene's UI anchors
// (UiAnchorSet), keeping what each spawned. A spawner run again replaces its kept reference.
//

#include "Managed/KavraEngine/Objects/Component.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct CameraMotionCycler;
struct Countdown;
struct DriftScore;
struct FpsDisplay;
struct EventInfoPanel;
struct CarController;
struct PreRacePanel;
struct ResultNoticePanel;

struct RaceUiLoader : vantor::Object
{
    VANTOR_DECLARE_CLASS(RaceUiLoader);

    vantor::Ref<FpsDisplay> anchor1Panel;
    vantor::Ref<Countdown> countdown;
    vantor::Ref<DriftScore> controlInput;
    vantor::Ref<CameraMotionCycler> raceComponent;
    vantor::Ref<kavraengine::GameObject> eventInfoPanel;
    vantor::Ref<kavraengine::GameObject> resultPanel;
    vantor::Ref<kavraengine::GameObject> firstControls;
    vantor::Ref<kavraengine::GameObject> secondControls;
    vantor::Ref<kavraengine::GameObject> preRacePanel;

    static RaceUiLoader* New();
    // The director's views in their fixed order (the replay chase camera in game mode 5 only, before the
    // trackside entry); its target the player car's body; the current view activated. A missing camera
    // object, director or player car raises System.NullReferenceException.
    static void RegisterRaceCameras();
    // The pre-race panel (the car set-up screen inside it) under the second anchor at its centre, with the
    // on-done action and the player's car stored in it; its PreRacePanel.
    PreRacePanel* SpawnPreRacePanel(CarController* car, vantor::Action* onDone);
    void DestroyPreRacePanel();
    // The frame-rate panel under the first anchor with unit scale; its position is not set (the parenting
    // keeps its world position).
    void SpawnAnchor1Panel();
    // Under the second anchor, 130 units above its centre.
    void SpawnCountdown();
    // Under the fourth anchor at (40, -250).
    EventInfoPanel* SpawnEventInfoPanel();
    // Under the second anchor at its centre.
    ResultNoticePanel* SpawnResultPanel();
    // The drift score on the race controller's object; its two widget prefabs under the third and fifth
    // anchors; its two labels and tick sound found in them; both objects handed to the HUD.
    void SpawnTouchControls();
    // The race component (the camera tour) added to the race controller's object.
    CameraMotionCycler* AttachRaceComponent();
    void DestroyRaceComponent();
    Countdown* GetCountdown() { return countdown.Get(); }
    DriftScore* GetDriftScore() { return controlInput.Get(); }
};
} // namespace game
