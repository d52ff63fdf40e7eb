#pragma once
// The journey: the host's event script that plays the game from the splash to the main screen, through the
// title, a car choice, the mode and track choice, a race on track 2 and its results, writing one capture per
// screen. The writer makes it from the places it gave the buttons (GameMenuLevels.h) and from the race
// input's lines (RaceInput.script); `make game` runs the player on the game bundle with it.
//
// Its times are on the virtual clock (60 turns a second, a frame a turn): every scene change goes through
// the navigator's fades (0.6 s out, the load, 0.6 s in), so each screen's actions start a settle time after
// the action that left the screen before, and its capture comes after its fade-in. The taps land at the
// buttons' screen centres in points of the view: the default phone turned to landscape, 667 x 375 points
// (1334 x 750 pixels).

#include <cstdint>
#include <string>
#include <vector>

#include "Tools/GameData/GameMenuLevels.h"

namespace gamebundle
{
inline constexpr float kJourneyViewWidth = 667.0f;  // [points]
inline constexpr float kJourneyViewHeight = 375.0f; // [points]
// The file the writer puts beside the bundle's Data folder.
inline constexpr const char* kJourneyScriptName = "journey.script";

// The scenes the journey loads, in order: what the player's levels line names (by the scenes' value names).
const std::vector<int32_t>& JourneyScenes();

// One capture of the journey: its file name (without ".png") and the scene on screen then.
struct JourneyCapture
{
    std::string name;
    int32_t scene;
};
// The captures in script order: one per screen that stays on screen (scenes 1 and 26 pass straight on and
// are not captured), named "NN-LevelName" by their place in JourneyScenes.
std::vector<JourneyCapture> JourneyCaptures();

// The script's text: the taps, drags and touches of every screen at the centres the places give, the race
// input's lines moved to the race's start (touches kept at their distance from the view's nearest edges, as
// the pedals are laid out from the corners), a capture line per screen, and "terminate" at the end. False
// with the reason when a button the journey taps has no place ("no place for the button PATH of scene N
// (Name)") or a race input line is not "@TIME ..." ("race input line N: ...").
bool MakeJourneyScript(const std::vector<MenuButtonPlace>& places, const std::string& raceInput,
                       std::string& script, std::string& error);

// Reads the race input file and writes the script from the places of the levels the writer made last
// (MenuButtonPlaces) as kJourneyScriptName beside the data folder (in its parent folder). False with the
// reason (the file that cannot be read or written, or MakeJourneyScript's).
bool WriteJourneyScript(const std::string& dataFolder, const std::string& raceInputFile, std::string& error);
} // namespace gamebundle
