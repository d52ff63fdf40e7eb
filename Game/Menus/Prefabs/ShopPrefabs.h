#pragma once

// The paint shop's swatch prefab as an object tree (what the resources hold at the swatch's path):
//   PaintSwatch [sprite 90 x 90, PaintColourSwatch, kit button bound to OnClickA, collider]
//     Selected [sprite 100 x 100, depth 0] (inactive)
// The swatch's colour widget is its own sprite (depth 1).

#include "Game/Menus/Prefabs/PopupPrefabs.h"
#include "Game/Menus/Widgets/AssortedWidgets.h"

namespace game
{
PaintColourSwatch* BuildPaintSwatchPrefab(const PrefabHooks& hooks);
} // namespace game
