#pragma once

// The garage paint shop (scene 13) and the kit shop (scene 14) built in code, as the scenes hold them.
// Both have the header and side bars under the UI root.
//
//   13  PaintCamera (0, 1.2, -6) [camera]
//       PaintRoot { Swatches (0, -250) [SwipeCarousel] }                              (under the UI root)
//       PaintShop [PaintShopScreen]                                                     (under the UI root)
//         BodyTab (-200, 200), RimTab (0, 200) [sprite 180 x 60, kit button: SelectBodyTab / SelectRimTab]
//         FinishName (0, -170) [label]
//         ApplyButton, BuyButton (400, -40) [sprite 200 x 70, kit button: OnBuyPressed]
//   14  KitShop [KitShopScreen]                                                         (under the UI root)
//         Cards (0, -220) [SwipeCarousel]
//         BuyButton [OnBuy], FitButton [OnFit] (400, -40) [sprite 200 x 70, kit button]
//
// Both carousels take the UI kit's camera of the scene (when it has one) as their event camera. The screens
// start with the scene; the paint shop's swatches come from the swatch prefab of
// Prefabs/ShopPrefabs.h at its resource path, the kit shop's cards from the kits' models.

#include "Game/Menus/Prefabs/PopupPrefabs.h"
#include "Game/Menus/Screens/KitShopScreen.h"
#include "Game/Menus/Screens/PaintShopScreen.h"

namespace game
{
PaintShopScreen* BuildPaintShopScene(const PrefabHooks& hooks);
KitShopScreen* BuildKitShopScene(const PrefabHooks& hooks);
} // namespace game
