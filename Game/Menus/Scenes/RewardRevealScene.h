#pragma once

// The achievement reward reveal scene built in code, as the scene holds it:
//
//   RewardReveal [RewardRevealScreen, CarAssembler]
//     RevealCamera (0, 2, -6) [LookAtCamera]
//     ModelParent, CarStage (inactive), ItemStage (inactive)
//     RevealSound [audio source]
//   UI Root (when the scene has one)
//     RevealLabels
//       Kind (0, 160) [label, alpha tween 0 -> 1 and scale tween 2 -> 1, both disabled]
//       Item (0, 100) [label, alpha tween disabled]
//       Achievement (0, -200) [label, alpha tween disabled]
//       TapPrompt (0, -260) [label] (inactive)
//
// The screen starts with the scene and reveals the first pending achievement.

#include "Game/Menus/Prefabs/PopupPrefabs.h"
#include "Game/Menus/Screens/RewardRevealScreen.h"

namespace game
{
RewardRevealScreen* BuildRewardRevealScene(const PrefabHooks& hooks);
} // namespace game
