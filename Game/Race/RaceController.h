#pragma once

// The behaviour that runs the race scene. The menus write the race settings (the class-wide fields below)
// before they load the race scene; the scene's widgets, cameras and rules read them. The class initialiser
// sets the race option and the first-race flag to 0.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct CareerEvent;
struct CareerSeries;
struct CarController;

// The race settings' game modes: the career event, the four free modes of the mode table and the replay of
// the last race.
enum GameModeId : int32_t
{
    kGameModeCareer = 0,
    kGameModeReplay = 5,
};

struct RaceController : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(RaceController);

    static vantor::Ref<RaceController> instance; // the live controller
    static vantor::Ref<CarController> playerCar; // the car the player drives
    static vantor::Ref<kavraengine::GameObject> sceneRoot;
    static int32_t gameMode; // GameModeId
    static int32_t modeVariant;
    static int32_t raceOption;
    // The two race-selection numbers: the career series screen copies the chosen series' two, the career
    // event screen sets the first to 0.
    static int32_t raceSelection1;
    static int32_t raceSelection2;
    static vantor::Ref<CareerSeries> careerSeries; // null outside career
    static vantor::Ref<CareerEvent> careerEvent;   // null outside career
    static bool firstRaceHelp;                     // the game's first, guided race
    static bool navigationLocked;                  // while set the header bar's buttons do nothing
    static vantor::Ref<vantor::Action> cachedHintClosedAction; // made on first use: EndFirstRaceHint
    static vantor::Ref<vantor::Action> cachedReloadAction;     // made on first use: ReloadRaceScene

    bool finished; // set once the race is over; leaving then goes to the results scene

    void Construct();

    // The display options of the saved profile. Quality 0-2: anti-aliasing 0, 2 or 4 samples, the main
    // light's hard shadows from 1 up, the player car's detail and the road shader. Camera option 0-2: how
    // both chase cameras follow (other values change nothing).
    static void ApplyQualityLevel();
    static void ApplyCameraOption();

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
};
} // namespace game
