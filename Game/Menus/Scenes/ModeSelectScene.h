#pragma once

// The game mode select scene built in code, as the scene holds it:
//
//   UI Root (when the scene has one)
//     ModeSelect [ModeSelectScreen]
//       Modes [panel clipped to 1136 x 560, scroll view moving horizontally]
//         Grid [grid of 600 x 640 cells, centre-on-child]
//       Dots (0, -300) [page dots]
//
// The screen starts with the scene (its header, then the list built 0.1 s later from the prefabs of
// Prefabs/RaceRoadPrefabs.h at their resource paths).

#include "Game/Menus/Prefabs/PopupPrefabs.h"
#include "Game/Menus/Screens/ModeSelectScreen.h"

namespace game
{
ModeSelectScreen* BuildModeSelectScene(const PrefabHooks& hooks);
} // namespace game
