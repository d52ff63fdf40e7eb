#pragma once

// The customise tab menu: the sliding column of tabs that the main screen shows while the player
// customises the selected car. Each tab stands for one upgrade category and, chosen, asks the main screen
// to open the upgrade panel on it; tabs the selected car cannot use show a lock and give the locked notice.

#include <cstdint>

#include "Game/Menus/Widgets/OptionSelector.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiTweens.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct TabMenuButton;
using TabMenuButtonCallback = vantor::VoidCallback<TabMenuButton*>;

struct TabMenuButton : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(TabMenuButton);

    // Stored, in this order.
    vantor::Ref<TabMenuButtonCallback> onClick;
    int32_t category;
    vantor::Ref<uikit::UISprite> icon;
    vantor::Ref<kavraengine::GameObject> lockOverlay;
    bool enabled; // default true

    void Construct();
    void SetIcon(vantor::ManagedString* spriteName);
    vantor::ManagedString* GetIconName();
    // The lock overlay shows exactly while the tab is disabled.
    void SetEnabled(bool value);
    bool IsEnabled() { return enabled; }
    // The kit's click message.
    void OnClick();
};

struct TabMenuPanel : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(TabMenuPanel);

    static constexpr float kShowSeconds = 0.4f;
    static constexpr float kFollowDelay = 0.2f; // [s] the second and third tweens

    // Stored, in this order.
    vantor::Ref<vantor::Action> onBack;
    vantor::Ref<IndexCallback> onTabChosen;
    vantor::Ref<uikit::TweenAlpha> alphaTween;
    vantor::Ref<kavraengine::GameObject> tabParent;
    vantor::Ref<uikit::UITween> secondTween; // its object carries the back control's collider
    vantor::Ref<uikit::UITween> thirdTween;
    vantor::Ref<vantor::Action> keptCallback;

    void Start();
    // The locks and the third tab's category follow the selected car.
    void Refresh();
    void Show(vantor::Action* callback);
    // Untouchable at once; deactivated when the slide has ended, then the callback.
    void Hide(vantor::Action* callback);
    void SetCollidersEnabled(bool value);
    void OnTabClicked(TabMenuButton* button);
    void OnBack();
    void OnShown();
    void OnHidden();
    // The alpha tween's end: a forward play showed the panel, a reverse one hid it.
    void OnTransitionEnd();

    // The tab at a position under the tab parent (null past the children or without the component).
    TabMenuButton* TabAt(int32_t index);
    int32_t TabCount();
};
} // namespace game
