#pragma once

// The leaderboard scene (5) built in code, as the scene holds it:
//
//   UI Root (when the scene has one)
//     Leaderboard [LeaderboardScreen, TweenAlpha (its intro), LeaderboardCarPicker]
//       Table [LeaderboardTable]
//       TrackPicture (-300, 250) [sprite], TrackLabel (0, 250) [label]
//       CarList (300, 250) 320 x 60 [sprite, popup list showing its value on the Label child, collider]
//
// The leaderboard screen registers itself when it wakes; the picker starts with the scene, fills the
// car list and fetches a board whenever the list's value changes.

#include "Game/App/Web/LeaderboardScreen.h"
#include "Game/Menus/Prefabs/PopupPrefabs.h"
#include "Game/Menus/Screens/LeaderboardCarPicker.h"

namespace game
{
LeaderboardCarPicker* BuildLeaderboardScene(const PrefabHooks& hooks);
} // namespace game
