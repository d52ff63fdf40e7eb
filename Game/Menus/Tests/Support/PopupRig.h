#pragma once

// The popups' test rig: the game's three popup prefabs (Game/Menus/Prefabs) built by any fixture through
// two hooks on engine objects, so that the services' tests (the quit prompt), the menus' tests and the
// player runs use the same prefabs as the game; and the probe of what a popup shows.

#include <functional>
#include <string>
#include <vector>

#include "Game/Menus/Popups/PopupManager.h"
#include "Game/Menus/Prefabs/PopupPrefabs.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"
#include "Runtime/Foundation/GameObject/GameObject.h"

namespace menustest
{
struct PopupRigHooks
{
    std::function<::GameObject&(const char*)> makeObject;
    std::function<vantor::Object*(::GameObject&, vantor::Class*)> addBehaviour;
    int layer = 0;
    // The atlas of every sprite and the font of every label (none when null).
    uikit::UIAtlas* atlas = nullptr;
    uikit::UIFont* font = nullptr;
};

struct PopupPrefab
{
    ::GameObject* root = nullptr;
    game::PopupWindow* window = nullptr;
};

// The standard popup (with the amount panel) as a prefab object tree, the window's parts wired, the frame
// 250 units high with a 100-unit message label; the page and the choice popups.
PopupPrefab BuildStandardPopupPrefab(const PopupRigHooks& hooks);
PopupPrefab BuildPagePopupPrefab(const PopupRigHooks& hooks);
PopupPrefab BuildChoicePopupPrefab(const PopupRigHooks& hooks);
// The screen fader's overlay.
::GameObject* BuildScreenOverlayPrefab(const PopupRigHooks& hooks);
// The game's prefab hooks over the rig's (which must outlive them): for the game's other prefab builders.
game::PrefabHooks ManagedPrefabHooks(const PopupRigHooks& hooks);

struct VisiblePopup
{
    bool shown = false; // a live window whose object is active
    std::string title;
    std::string message;
    std::string icon;                 // "" for a popup without an icon
    std::vector<std::string> buttons; // captions of the active buttons: primary, secondary, single
    float backdropAlpha = 0.0f;
    float windowAlpha = 0.0f;
    float windowY = 0.0f;
    int windowHeight = 0;
};

VisiblePopup ProbePopup();
} // namespace menustest
