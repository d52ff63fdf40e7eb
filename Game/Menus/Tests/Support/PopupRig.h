#pragma once

// The popups' test rig: the standard popup prefab built from objects (the parts the popup window drives,
// laid out as the game's prefab is: the window under the prefab root, the message as the second label),
// and the probe of what a popup shows. The builder works for any fixture through two hooks, so that the
// services' tests (the quit prompt) use the same prefab as the menus' tests.

#include <functional>
#include <string>
#include <vector>

#include "Game/Menus/Popups/PopupManager.h"
#include "Runtime/Foundation/GameObject/GameObject.h"

namespace menustest
{
struct PopupRigHooks
{
    std::function<::GameObject&(const char*)> makeObject;
    std::function<vantor::Object*(::GameObject&, vantor::Class*)> addBehaviour;
};

struct PopupPrefab
{
    ::GameObject* root = nullptr;
    game::PopupWindow* window = nullptr;
};

// The standard popup (with the amount panel) as a prefab object tree, the window's parts wired, the frame
// 250 units high with a 100-unit message label.
PopupPrefab BuildStandardPopupPrefab(const PopupRigHooks& hooks);

struct VisiblePopup
{
    bool shown = false; // a live window whose object is active
    std::string title;
    std::string message;
    std::string icon;
    std::vector<std::string> buttons; // captions of the active buttons: primary, secondary, single
    float backdropAlpha = 0.0f;
    float windowAlpha = 0.0f;
    float windowY = 0.0f;
    int windowHeight = 0;
};

VisiblePopup ProbePopup();
} // namespace menustest
