#pragma once

// The options scene (8) and the settings hub scene (9) built in code, as the scenes hold them:
//
//   UI Root (when the scene has one)
//     Options [OptionsListScreen, OptionsScreen]
//       View (0, 100) [panel clipped to 900 x 620, scroll view moving vertically]
//         Grid [grid of one column, 70-unit rows, above the done button at (0, -400)]
//
//   UI Root (when the scene has one)
//     SettingsHub [SettingsHubScreen]
//       AccountButton (-160, 0) 260 x 80 [sprite, kit button running OpenScene6, collider] { Label }
//       OptionsButton (160, 0) 260 x 80 [sprite, kit button running OpenScene8, collider] { Label }
//
// The screens start with the scene: the options list builds its rows and done button from the prefabs of
// Prefabs/SetupPrefabs.h at their resource paths; both screens make their header and navigator.

#include "Game/Menus/Prefabs/PopupPrefabs.h"
#include "Game/Menus/Screens/OptionsScreens.h"

namespace game
{
OptionsScreen* BuildOptionsScene(const PrefabHooks& hooks);
SettingsHubScreen* BuildSettingsHubScene(const PrefabHooks& hooks);
} // namespace game
