#pragma once

// The career event scene built in code, as the scene holds it:
//
//   UI Root (when the scene has one)
//     CareerEvents [CareerEventScreen]
//       SeriesTitle (0, 250) [label], Counter (0, -290) [label]
//       Pages (0, 20) [panel clipped to 900 x 420, scroll view moving horizontally, spring]
//         Grid [grid, centre-on-child]
//       Buttons (-430, -220) [grid]
//
// The screen starts with the scene and builds its pages and buttons from the prefabs of
// Prefabs/CareerEventPrefabs.h at their resource paths at the first end of frame.

#include "Game/Menus/Prefabs/PopupPrefabs.h"
#include "Game/Menus/Screens/CareerEventScreen.h"

namespace game
{
CareerEventScreen* BuildCareerEventScene(const PrefabHooks& hooks);
} // namespace game
