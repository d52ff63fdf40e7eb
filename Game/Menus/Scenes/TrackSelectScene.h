#pragma once

// The track select scene built in code, as the scene holds it:
//
//   UI Root (when the scene has one)
//     TrackSelect [TrackSelectScreen]
//       Cards [swipe carousel; the cards' container]
//       Dots (0, -300) [page dots]
//
// The screen starts with the scene: its header, then the cards of the chosen game mode from the card
// prefab of Prefabs/RaceRoadPrefabs.h at its resource path.

#include "Game/Menus/Prefabs/PopupPrefabs.h"
#include "Game/Menus/Screens/TrackSelectScreen.h"

namespace game
{
TrackSelectScreen* BuildTrackSelectScene(const PrefabHooks& hooks);
} // namespace game
