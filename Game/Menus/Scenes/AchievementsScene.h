#pragma once

// The achievements scene (24) built in code, as the scene holds it, and the two prefabs its screen loads:
//
//   UI Root (when the scene has one)
//     Achievements [AchievementsScreen]
//       TabPanel [TabbedListPanel]
//         Bar (0, 250) 900 x 80 [sprite] { Tabs [grid] }
//         View (0, -50) [panel clipped to 940 x 480, vertical scroll view] { List [one-column grid] }
//         ListArea [sprite]
//
//   AchievementGrid prefab: [AchievementGrid] { Cells [grid] }
//   AchievementCell prefab: 180 x 160 [sprite, AchievementRow] { Text, Reward [labels], Done, Pending }
//
// The screen starts with the scene: it makes its header and navigator, the three tabs (the tab prefab at
// its resource path) and the first group's grid.

#include "Game/Menus/Prefabs/PopupPrefabs.h"
#include "Game/Menus/Screens/AchievementsScreen.h"

namespace game
{
AchievementsScreen* BuildAchievementsScene(const PrefabHooks& hooks);
kavraengine::GameObject* BuildAchievementGridPrefab(const PrefabHooks& hooks);
kavraengine::GameObject* BuildAchievementCellPrefab(const PrefabHooks& hooks);
} // namespace game
