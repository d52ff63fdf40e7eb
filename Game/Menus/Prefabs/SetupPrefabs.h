#pragma once

// The row, button and panel prefabs of the set-up and options screens as object trees, each what the
// resources hold at its path; the game's bundle and the tests build them with the same functions.
//
//   option row   OptionRow [OptionSelector] { Title (0, 30), Value (0, 0) [label, alpha and position
//                tweens], Prev / Next 60 x 60 depth 5 [sprite, kit button running Previous / Next, collider] }
//   menu button  MenuButton 220 x 64 [sprite, event trigger, PressReleaseButton, collider] { Label }
//   tab button   TabButton [TabButton, collider] { Body [sprite], Icon [sprite], Highlight [sprite] }
//   stat bar     SetupStatBar [StatBar] { Title (-300, 0), Min (-190, 0), Max (290, 0), Value (380, 0),
//                Bar (50, 0) 400 x 24 [progress bar, its change list running RefreshValueText, collider]
//                { Fill [sprite], Thumb [sprite] }, Reference (0, 0) [sprite] }
//   check box    SetupCheckBox 60 x 60 [sprite, CheckBox, kit button running Toggle, collider]
//                { Mark [sprite], Label (200, 0) }
//   pre-race     PreRacePanel [panel, PreRacePanel] { CarSetup [CarSetupScreen] {
//                  TrackBanner (0, 250) 960 x 80 [sprite, TrackBanner] { Picture (-400, 0), Title },
//                  List [TabbedListPanel] { TabBar (0, 170) 960 x 70 [sprite] { Tabs [grid] },
//                  ListArea (0, -20) 960 x 300 [sprite], View (0, 80) [clipping panel, scroll view]
//                  { Rows [grid] } } } }
// Every object is on the hooks' layer.

#include "Game/Menus/Prefabs/PopupPrefabs.h"
#include "Managed/KavraEngine/Objects/GameObject.h"

namespace game
{
kavraengine::GameObject* BuildOptionRowPrefab(const PrefabHooks& hooks);
kavraengine::GameObject* BuildMenuButtonPrefab(const PrefabHooks& hooks);
kavraengine::GameObject* BuildTabButtonPrefab(const PrefabHooks& hooks);
kavraengine::GameObject* BuildStatBarRowPrefab(const PrefabHooks& hooks);
kavraengine::GameObject* BuildCheckBoxRowPrefab(const PrefabHooks& hooks);
kavraengine::GameObject* BuildPreRacePanelPrefab(const PrefabHooks& hooks);
} // namespace game
