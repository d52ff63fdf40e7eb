#pragma once

// The challenge launch scene (25) built in code, as the scene holds it:
//
//   UI Root (when the scene has one)
//     ChallengeLaunch [ChallengeLaunchScreen]
//       StartButton (-160, 0) [label, kit button running LaunchFromFile, collider]
//       InfoButton (160, 0) [label, kit button running ShowInfo, collider]
//
// The screen starts with the scene and makes its header and navigator.

#include "Game/Menus/Prefabs/PopupPrefabs.h"
#include "Game/Menus/Screens/ChallengeLaunchScreen.h"

namespace game
{
ChallengeLaunchScreen* BuildChallengeLaunchScene(const PrefabHooks& hooks);
} // namespace game
