#pragma once

// Builders of the customise mode's panels and the upgrade row prefab, as the main scene and the resources
// hold them:
//   tab menu   a TabMenuPanel on a panel object (its alpha tween), a Back sprite (the back control's
//              collider, with the second tween: it calls OnBack), a Rail (the third tween) and the Tabs
//              parent of kTabCount TabMenuButtons, each an icon sprite with a widget collider (click:
//              OnClick), its touch-area child and its Lock overlay;
//   upgrade    an UpgradeScreen on a panel object (its alpha tween) with the title, level name,
//              description, figures and preview labels, the category icon, the background, the rows'
//              grid, the buy and install buttons (OnBuyPressed, OnInstallPressed), a Back button (OnBack),
//              the current and preview class badges, and the second and third tweens;
//   row        an UpgradeRow with its name and state labels, the installed mark, the two widgets, the pulse
//              and selection tweens, and a widget collider whose click calls OnClick.
// Every tween is built stopped: the panels start hidden and play them when shown.

#include <cstdint>

#include "Game/Menus/Screens/TabMenuPanel.h"
#include "Game/Menus/Screens/UpgradeScreen.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
struct CustomisePrefabs : vantor::Object
{
    VANTOR_DECLARE_CLASS(CustomisePrefabs);
    static constexpr int32_t kTabCount = 7;
    static constexpr int32_t kTabSpacing = 90;
    static constexpr int32_t kRowWidth = 420;
    static constexpr int32_t kRowHeight = 64;

    static TabMenuPanel* BuildTabMenu(kavraengine::GameObject* parent);
    static UpgradeScreen* BuildUpgradePanel(kavraengine::GameObject* parent);
    static UpgradeRow* BuildUpgradeRow();
};
} // namespace game
