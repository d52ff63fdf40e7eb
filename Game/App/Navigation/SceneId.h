#pragma once

// The game's 27 scenes. Each scene is one level whose name is the value's name (texts::kSceneNames); the
// engine loads levels by that name. Roles the code fixes: 4 is the main menu (the root of back-navigation),
// 15 needs a selected car, 21 shows newly reached achievements, 23 is the race, 26 synchronises the
// profile with the account server.

#include <cstdint>

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
enum class SceneId : int32_t
{
    Boot = 0,
    Splash = 1,
    Language = 2,
    Title = 3,
    MainMenu = 4,
    Options = 5,
    Login = 6,
    Register = 7,
    Garage = 8,
    Dealership = 9,
    Career = 10,
    CareerSeries = 11,
    QuickRace = 12,
    TrackSelect = 13,
    ModeSelect = 14,
    RaceSetup = 15,
    Showroom = 16,
    Results = 17,
    RaceRewards = 18,
    Leaderboard = 19,
    ControlLayout = 20,
    Achievements = 21,
    Paint = 22,
    Race = 23,
    Shop = 24,
    Credits = 25,
    ProfileSync = 26,
};

inline constexpr int32_t kSceneCount = 27;

// The value's name (the level's name); the decimal digits for a number outside 0-26, as the platform's
// enumeration text gives them.
vantor::ManagedString* SceneIdText(SceneId scene);
// The value whose name the text is, compared ordinally; any other text (null, empty, digits, another case)
// raises System.ArgumentException.
SceneId ParseSceneId(vantor::ManagedString* text);
} // namespace game

VANTOR_DECLARE_ENUM(game::SceneId);
