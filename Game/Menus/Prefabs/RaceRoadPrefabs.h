#pragma once

// The prefabs of the race road's screens as object trees, built through the prefab hooks as the game's
// bundle and the tests build them (Prefabs/PopupPrefabs.h):
//
//   ModeCard [sprite 560 x 640 depth 0, collider, drag-scroll view; ModeCard]
//                                                                kit clicks reach ModeCard.OnClick, drags the list
//     Title, Icon [texture], Completion, Badge (inactive)
//   ModeVariantRow [ModeVariantRow]
//     Title, Lock (inactive) [sprite 420 x 110 depth 10, button -> OnLockedClick, collider],
//     BronzeNeed, SilverNeed, GoldNeed, Gold, Silver, Bronze, Completion, Classes [grid],
//     Bar [progress bar; RowProgressBar], Play [sprite 420 x 110 depth 5, button -> OnPlayClick, collider],
//     Slot 0 … n-1 (inactive) [RewardIconSlot] { Sprite, Label }
//   ClassBadge [ClassBadge] { Swatch [sprite], Name }
//   TrackCard [sprite 800 x 480 depth 0, collider; TrackCard]    kit clicks reach TrackCard.OnClick
//     Title, Price, LockA, LockB [sprites], Picture [texture], Track, Medal [sprites],
//     Target { Time, Reward }, Best, RaceButton [sprite 200 x 80 depth 5]
//   PageDot [sprite 16 x 16]
//
// A widget's sprite names "white" and its label the hooks' font when the hooks carry an atlas and a font.

#include <cstdint>

#include "Game/Menus/Prefabs/PopupPrefabs.h"
#include "Managed/KavraEngine/Objects/GameObject.h"

namespace game
{
// Hooks on plain objects made in code: new game objects at the scene root and behaviours added by class
// (what widget tests and benchmarks use outside a player run). Layer 0, no atlas or font.
PrefabHooks CodePrefabHooks();

kavraengine::GameObject* BuildModeCardPrefab(const PrefabHooks& hooks);
kavraengine::GameObject* BuildModeVariantRowPrefab(const PrefabHooks& hooks, int32_t rewardSlots);
kavraengine::GameObject* BuildClassBadgePrefab(const PrefabHooks& hooks);
kavraengine::GameObject* BuildTrackCardPrefab(const PrefabHooks& hooks);
kavraengine::GameObject* BuildPageDotPrefab(const PrefabHooks& hooks);

} // namespace game
