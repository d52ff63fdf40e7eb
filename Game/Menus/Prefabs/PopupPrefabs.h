#pragma once

// The three popup prefabs as object trees: the standard popup (title, message, icon, two buttons or one,
// and the amount panel), the page popup (a message shown page by page and a next button) and the choice
// popup (a title, two choice buttons and a close button). Each tree is what the resources hold at the
// popup manager's prefab paths; the game's bundle and the tests build them with the same functions.
//
// Layout (units; the frame is centred on the window's object, which sits at the popup root):
//   Popup [panel]
//     Window [PopupWindow]
//       Backdrop [sprite, fader]  2048 x 2048, depth 0
//       Frame [sprite, fader, scale tween]  500 x 250, depth 1
//         Title (0, 90), Message (0, 20) 440 x 100, Icon (-210, 90)        standard
//         SecondaryButton (-120, -80), PrimaryButton (120, -80), SingleButton (0, -80), 180 x 60
//         Amounts [amount panel] { Amount1 (0, 40), Amount2 (0, 0), AmountPrimary (-160, -40),
//                                  AmountSecondary (0, -40), AmountConfirm (160, -40) }
//         Title, Message, NextButton (190, -80) 80 x 60 [sprite]            page
//         Title, Message (unused), SecondaryButton, PrimaryButton, CloseButton (220, 95) 50 x 50 [sprite]
//                                                                            choice
// The screen fader's overlay: ScreenOverlay [panel, depth 100] { Shade [black sprite 2048 x 2048, fader] }.
//
// Every button object has a kit button whose click list names the window's (or the amount panel's)
// handler, and a collider fitted to its widget; every object is on the hooks' layer. The message is the
// second label of each tree (the window's link look-up takes the second label).

#include <cstdint>
#include <functional>

#include "Game/Menus/Popups/PopupManager.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"

namespace game
{
struct PrefabHooks
{
    // A new game object of the name at the scene root.
    std::function<kavraengine::GameObject*(const char* name)> makeObject;
    // A behaviour of the managed class added to the object: the behaviour.
    std::function<vantor::Object*(kavraengine::GameObject* object, vantor::Class* klass)> addBehaviour;
    // The layer of every object made.
    int32_t layer = 0;
    // When set: the atlas of every sprite (a sprite without a name of its own shows "white") and the font
    // of every label.
    vantor::Ref<uikit::UIAtlas> atlas;
    vantor::Ref<uikit::UIFont> font;
};

// Objects and parts made through the hooks: what the prefab and scene builders share.
struct PrefabBuilder
{
    const PrefabHooks& hooks;

    // A new object under the parent (none: at the root) at the local position, unit scale.
    kavraengine::GameObject* Object(const char* name, kavraengine::GameObject* parent, float x = 0.0f,
                                    float y = 0.0f) const;
    template <class T> T* Add(kavraengine::GameObject* object) const
    {
        return static_cast<T*>(hooks.addBehaviour(object, vantor::ClassOf<T>()));
    }
    uikit::UILabel* Label(kavraengine::GameObject* parent, const char* name, float x = 0.0f,
                          float y = 0.0f) const;
    uikit::UISprite* Sprite(kavraengine::GameObject* object, int32_t width, int32_t height,
                            int32_t depth) const;
    // A kit button on the object whose click list runs the target's handler, and its widget collider.
    void Clickable(kavraengine::GameObject* object, kavraengine::ScriptBehaviour* target,
                   const char* handler) const;
    // A label of the given size.
    uikit::UILabel* Label(kavraengine::GameObject* parent, const char* name, float x, float y, int32_t width,
                          int32_t height) const;
    // The same on the widget's object.
    void Clickable(kavraengine::Component* widget, kavraengine::ScriptBehaviour* target,
                   const char* handler) const;
    // A 180 x 60 label whose taps run the target's handler.
    uikit::UILabel* LabelButton(kavraengine::GameObject* parent, const char* name, float x, float y,
                                kavraengine::ScriptBehaviour* target, const char* handler) const;
    // The scene's UI root object (by its fixed name), else none.
    static kavraengine::GameObject* UiRoot();
};
struct PopupPrefab
{
    vantor::Ref<kavraengine::GameObject> root;
    vantor::Ref<PopupWindow> window;
};

PopupPrefab BuildStandardPopupPrefab(const PrefabHooks& hooks);
PopupPrefab BuildPagePopupPrefab(const PrefabHooks& hooks);
PopupPrefab BuildChoicePopupPrefab(const PrefabHooks& hooks);
// The root of the screen fader's overlay (transparent until the fader sets it).
kavraengine::GameObject* BuildScreenOverlayPrefab(const PrefabHooks& hooks);
} // namespace game
