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
    static vantor::Ref<vantor::Action> cachedHintClosedAction;
    static vantor::Ref<vantor::Action> cachedReloadAction;
};
} // namespace game
