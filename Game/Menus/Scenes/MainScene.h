#pragma once

// The main scene (scene 4) built in code, as the scene holds it:
//
//   UI Root (when the scene has one)
//     HeaderBar, SideMenuBar          the menu bars (Prefabs/MenuBarPrefabs.h); the side bar anchored
//                                     near the top left corner, a tap on a side button running the bar's
//                                     OnButtonClicked with the button
//     MainScreen [MainScreen]
//       Previous (-480, 0), Next (480, 0)     the stepping arrows (PreviousCar, NextCar)
//       Performance (0, -220)                  the performance label
//       ClassBadge (0, 220)                    the shown car's class
//       Slots (0, -270) [GarageSlotIndicator] over its grid of dots
//       OwnedCars, View, Options, Dealer, Shop the buttons of OpenOwnedCars, ToggleView, GoToScene5/9/24
//       MenuA, MenuB, MenuC                    the pop-out icon bars (anchored to side buttons 0, 2, 3)
//       TabMenu, UpgradePanel                  the customise mode's panels, hidden (Prefabs/CustomisePrefabs.h)
//   ShowroomCamera (0, 1.6, -6.5) [CameraMover, TouchOrbitCamera]
//
// The screen starts with the scene; the showroom's car comes from the car factory.

#include "Game/Menus/Prefabs/PopupPrefabs.h"
#include "Game/Menus/Screens/MainScreen.h"

namespace game
{
MainScreen* BuildMainScene(const PrefabHooks& hooks);
} // namespace game
