#pragma once

// The behaviour that runs the race scene. The menus write the race settings (the class-wide fields below)
// before they load the race scene; the scene's widgets, cameras and rules read them. The class initialiser
// sets the race option and the first-race flag to 0.
//
// In the scene the controller shows the race loading screen; once everything is loaded (OnLoaded) it builds
// and places the player's car, wires the car's events to the rules of the game mode, prepares the HUD,
// cameras, timers and sound, and starts the race through one of its start phases (camera intro, standing
// countdown, rolling countdown, running at once). Each frame it hands the pedal, handbrake and gear input to
// the car's drivetrain. The finish, the incidents, the result flows and leaving close the race.
//
// The operations live in three files: RaceControllerSetup.cpp (set-up and driving input),
// RaceControllerStart.cpp (start phases) and RaceControllerFinish.cpp (incidents, finish, results, leaving).

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct CareerEvent;
struct CareerSeries;
struct CarController;
struct CarModelFactory;
struct CarSteering;
struct CountdownCamera;
struct Drivetrain;
struct EventGoal;
struct EventInfoPanel;
struct GarageCar;
struct Gearbox;
struct GhostRecorder;
struct ParkingZone;
struct RaceHud;
struct RaceTimer;
struct RaceUiLoader;
struct TimeLimit;
struct TrackLoader;

// The race settings' game modes: the career event, the four free modes of the mode table and the replay of
// the last race.
enum GameModeId : int32_t
{
    kGameModeCareer = 0,
    kGameModeReplay = 5,
};

// The start and run state: the camera intro, the standing and the rolling countdown, the race running (3
// behaves as 4 wherever the state is read).
enum RaceState : int32_t
{
    kRaceStateIntro = 0,
    kRaceStateStanding = 1,
    kRaceStateRolling = 2,
    kRaceStateRunningAlt = 3,
    kRaceStateRunning = 4,
};

struct ResultNoticePanel;

struct RaceController : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(RaceController);

    using CarSwitchList = vantor::List<vantor::Ref<CarController>>;

    static vantor::Ref<RaceController> instance; // the live controller
    static vantor::Ref<CarController> playerCar; // the car the player drives
    static vantor::Ref<kavraengine::GameObject> sceneRoot;
    static int32_t gameMode; // GameModeId
    static int32_t modeVariant;
    static int32_t raceOption;
    static vantor::Ref<CareerSeries> careerSeries; // null outside career
    static vantor::Ref<CareerEvent> careerEvent;   // null outside career
    static bool firstRaceHelp;                     // the game's first, guided race
    static bool navigationLocked;                  // while set the header bar's buttons do nothing
    static vantor::Ref<vantor::Action> cachedHintClosedAction; // made on first use: EndFirstRaceHint
    static vantor::Ref<vantor::Action> cachedReloadAction;     // made on first use: ReloadRaceScene

    vantor::Ref<RaceTimer> raceTimer;
    vantor::Ref<TimeLimit> timeLimit;
    vantor::Ref<kavraengine::Component> rewardPanel;
    vantor::Ref<kavraengine::GameObject> showcaseRoot;
    vantor::Ref<RaceHud> hud; // on the controller's own object
    vantor::Ref<CountdownCamera> startShots;
    vantor::Ref<Drivetrain> drivetrain;
    vantor::Ref<Gearbox> gearbox;
    vantor::Ref<CarSteering> steering;
    vantor::Ref<GhostRecorder> ghost;
    vantor::Ref<RaceUiLoader> raceUi;
    vantor::Ref<CarModelFactory> carFactory;
    vantor::Ref<TrackLoader> trackLoader;
    int32_t raceState; // RaceState
    vantor::Ref<EventInfoPanel> targetPanel;
    float rollingStartSpeed; // [km/h] held before the start of a rolling start; 0: standing start
    int32_t rollingStartGear;
    int32_t carIndex;
    vantor::Ref<CarSwitchList> cars; // every car spawned in this scene, in spawn order
    vantor::Ref<ParkingZone> parkingZone;
    vantor::Ref<EventGoal> eventGoal;
    vantor::Ref<kavraengine::Transform> startOverride;
    bool finished; // set once the race is over; leaving then goes to the results scene

    void Construct();

    // The display options of the saved profile. Quality 0-2: anti-aliasing 0, 2 or 4 samples, the main
    // light's hard shadows from 1 up, the player car's detail and the road shader. Camera option 0-2: how
    // both chase cameras follow (other values change nothing).
    static void ApplyQualityLevel();
    static void ApplyCameraOption();

    // Set-up and driving input.
    void Awake();
    void Start();
    void OnLoaded();
    void Update();
    void SpawnCar(GarageCar* car);
    void PlaceCarOnGrid(int32_t slot);
    void PlaceCar(kavraengine::Vector3 position, kavraengine::Vector3 eulerAngles);
    void HookHudGearButtons();
    void SetUpCareerEvent();
    void HookPenaltyEvents();
    void HookLapEvents();
    void ConfigureModeWidgets();
    static void EnsureReplayStore();
    void SwitchToNextCar();
    void ShiftUp();
    void ShiftDown();
    void RespawnCar();

    // Start phases.
    void StartFirstRace();
    void EnterStartPhase();
    void RunStartSequence();
    void OnSequenceCountdownStep(int32_t step, int32_t count);
    void OnCountdownStep(int32_t step, int32_t count);

    // Incidents, finish, results and leaving.
    bool NoticesEnabled();
    void CountZonePassed();
    void LoseCleanLap();
    void OnCarHitObject(int32_t kind);
    void OnPenaltyEvent();
    void OnAnyCollision();
    void OnHardHit();
    void OnWheelsOffTrack();
    void OnCarStopped();
    void OnEventGoal();
    void OnDriftFailed();
    void ShowEventFailed(int32_t kind);
    void FinishRace();
    void UnhookEvents();
    void ResetAfterFinish();
    void ShowCareerResult();
    void ShowFreeRaceResult();
    void OnFreeResultContinue();
    void AfterLeaderboard();
    void FadeToRewardShowcase();
    void ShowRewardShowcase();
    void LeaveAfterReward();
    // Watch the ghost of the race just driven (no element of the race scene binds it).
    void StartReplay();
    // Fade out, then the start sequence.
    void OnHelpPanelClosed();
    // Debugging aids nothing in the race scene calls: the player car's ghost text to a file of the data
    // folder, or to the log.
    void SaveGhostToFile();
    void LogGhost();
    static void LogText(vantor::ManagedString* text);

    // The director's next view; the long shadow distance on a trackside camera. Outside a replay the view
    // is kept as the player's choice.
    void CycleCameraView();
    // Normal speed, then a 1-s fade to dark, then the race scene again.
    void RestartRace();
    static void ReloadRaceScene();
    // The profile saved, normal speed, the race sounds and the screen faded out over 2 s, then LeaveRace.
    void SaveAndLeave();
    // The car and its ghost kept for a replay, then the next scene: the career rewards after a career
    // event, the main menu after a replay or an unfinished race, the results after a finished one.
    void LeaveRace();
    // The first race's help popup closed: the HUD closes it and resumes the game.
    static void EndFirstRaceHint();
    // cachedHintClosedAction, made on the first call.
    static vantor::Action* GetHintClosedAction();

private:
    ResultNoticePanel* SpawnResultPanelWithActions();
    vantor::ManagedString* GhostText();
};

// The coroutine of the first race's start: one end-of-frame wait, then RunStartSequence on its owner. Its
// Reset raises System.NotSupportedException.
struct RaceStartSequenceIterator : vantor::Object
{
    VANTOR_DECLARE_CLASS(RaceStartSequenceIterator);

    vantor::Ref<vantor::Object> current;
    int32_t state;
    vantor::Ref<RaceController> owner;

    static RaceStartSequenceIterator* New(RaceController* owner);
    bool MoveNext();
    vantor::Object* GetCurrent() { return current.Get(); }
    void Reset();
};
} // namespace game
