#pragma once

// Builders of the menu bars' prefabs for the screens that come later (and for their tests): each makes the
// object tree the widget expects, with its parts wired, as a scene or a resource would hold it.
//   header bar   the bar object (by its fixed name) with the background child, the icon sprite, the title,
//                player-name, car and two balance labels and the class badge;
//   side bar     the bar object (by its fixed name) with the background child and four buttons named "0"
//                to "3", each a sprite with a widget collider;
//   icon bar     an expanding icon bar on its grid (cells of the given width) over an anchor;
//   slot dot     a garage slot dot with its filled mark and its colour pulse (not playing).

#include <cstdint>

#include "Game/Menus/Widgets/GarageSlotIndicator.h"
#include "Game/Menus/Widgets/IconMenus.h"
#include "Game/Menus/Widgets/MenuBars.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
struct MenuBarPrefabs : vantor::Object
{
    VANTOR_DECLARE_CLASS(MenuBarPrefabs);
    static constexpr int32_t kSideButtonCount = 4;
    static constexpr int32_t kSideBarWidth = 143;
    static constexpr int32_t kHeaderHeight = 134;

    static HeaderBar* BuildHeaderBar();
    static SideMenuBar* BuildSideMenuBar();
    static ExpandingIconBar* BuildExpandingIconBar(kavraengine::Transform* anchor, float cellWidth);
    static GarageSlotDot* BuildGarageSlotDot();

    // A new object of the name under the parent (none: at the root).
    static kavraengine::GameObject* MakeChild(kavraengine::GameObject* parent, const char* name);
};
} // namespace game
