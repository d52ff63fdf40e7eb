/*
 * Builds the popup window trees and the screen fader's overlay through the caller's hooks. The
 * three popup builders start with Shell, which makes the root, window, backdrop, frame, title and
 * message, and then hang their own controls under the frame it returns. Clicks go to handlers on
 * the window, or on the amount panel for its own buttons. A builder wires only the window fields
 * whose parts it makes, so code handling a page or choice popup cannot count on the icon, single
 * button or amount panel being set.
 */
#include "Game/Menus/Prefabs/PopupPrefabs.h"

#include "Game/Menus/Prefabs/PrefabBuilder.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/UiFader.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/UiKit/UiTweens.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Ref;

namespace
{
// Stays an aggregate so that b{hooks} can fill the base's reference directly; a constructor added
// here would change that. It refers to the caller's hooks without copying them, so it must not
// outlive the call.
struct Builder : PrefabBuilder
{
    // Popup { Window { Backdrop, Frame } } with the window's look wired; the frame's object.
    ke::GameObject* Shell(PopupPrefab& prefab)
    {
        prefab.root = Object("Popup", nullptr, 0.0f, 0.0f);
        Add<uikit::UIPanel>(prefab.root.Get());
        ke::GameObject* windowObject = Object("Window", prefab.root.Get(), 0.0f, 0.0f);
        prefab.window = Add<PopupWindow>(windowObject);
        ke::GameObject* backdropObject = Object("Backdrop", windowObject, 0.0f, 0.0f);
        // Depths stack the window: backdrop 0, frame 1, then labels and buttons at 2, so the text
        // is drawn over the frame.
        uikit::UISprite* backdrop = Sprite(backdropObject, 2048, 2048, 0);
        Add<UiFader>(backdropObject);
        ke::GameObject* frameObject = Object("Frame", windowObject, 0.0f, 0.0f);
        uikit::UISprite* frame = Sprite(frameObject, 500, 250, 1);
        Add<UiFader>(frameObject);
        uikit::TweenScale* scale = Add<uikit::TweenScale>(frameObject);
        scale->duration = 0.25f;
        // Both ends are 1, so as built the tween leaves the frame's size unchanged however it is
        // played.
        scale->from = ke::Vector3{1.0f, 1.0f, 1.0f};
        scale->to = ke::Vector3{1.0f, 1.0f, 1.0f};
        PopupWindow* window = prefab.window.Get();
        window->windowRoot = frame;
        window->windowWidget = frame;
        window->backdrop = backdrop;
        window->scaleTween = scale;
        // The title has to be made before the message, and no label may come ahead of them: the
        // window's link look-up takes the tree's second label as the message.
        window->titleLabel = Label(frameObject, "Title", 0.0f, 90.0f, 440, 40);
        window->messageLabel = Label(frameObject, "Message", 0.0f, 20.0f, 440, 100);
        Clickable(window->messageLabel.Get(), window, "OnMessageClicked");
        return frameObject;
    }
    void TwoButtons(ke::GameObject* frameObject, PopupWindow* window)
    {
        window->secondaryLabel =
            LabelButton(frameObject, "SecondaryButton", -120.0f, -80.0f, window, "OnSecondaryButton");
        window->primaryLabel =
            LabelButton(frameObject, "PrimaryButton", 120.0f, -80.0f, window, "OnPrimaryButton");
        // The button fields refer to the labels themselves, since LabelButton puts the kit button
        // and collider on the label's own object.
        window->secondaryButton = window->secondaryLabel.Get();
        window->primaryButton = window->primaryLabel.Get();
    }
};
} // namespace

PopupPrefab BuildStandardPopupPrefab(const PrefabHooks& hooks)
{
    Builder b{hooks};
    PopupPrefab prefab;
    ke::GameObject* frameObject = b.Shell(prefab);
    PopupWindow* window = prefab.window.Get();
    window->iconSprite = b.Sprite(b.Object("Icon", frameObject, -210.0f, 90.0f), 48, 48, 2);
    b.TwoButtons(frameObject, window);
    // Runs the same handler as the primary button, so a one-button popup confirms by the same
    // path. It spans x from -90 to 90 and overlaps the pair (-210 to -30 and 30 to 210), so it
    // takes their place rather than joining them.
    window->singleLabel = b.LabelButton(frameObject, "SingleButton", 0.0f, -80.0f, window, "OnPrimaryButton");
    window->singleButton = window->singleLabel.Get();
    ke::GameObject* amountsObject = b.Object("Amounts", frameObject, 0.0f, 0.0f);
    PopupAmountPanel* panel = b.Add<PopupAmountPanel>(amountsObject);
    panel->amount1Label = b.Label(amountsObject, "Amount1", 0.0f, 40.0f, 300, 40);
    panel->amount2Label = b.Label(amountsObject, "Amount2", 0.0f, 0.0f, 300, 40);
    // These three target the panel, not the window, and their labels are not kept because the
    // panel gets no fields for them here.
    b.LabelButton(amountsObject, "AmountPrimary", -160.0f, -40.0f, panel, "OnPrimary");
    b.LabelButton(amountsObject, "AmountSecondary", 0.0f, -40.0f, panel, "OnSecondary");
    b.LabelButton(amountsObject, "AmountConfirm", 160.0f, -40.0f, panel, "OnConfirm");
    window->amountPanel = panel;
    return prefab;
}

PopupPrefab BuildPagePopupPrefab(const PrefabHooks& hooks)
{
    Builder b{hooks};
    PopupPrefab prefab;
    ke::GameObject* frameObject = b.Shell(prefab);
    uikit::UISprite* next = b.Sprite(b.Object("NextButton", frameObject, 190.0f, -80.0f), 80, 60, 2);
    // Must follow Sprite, which sets the plain sprite name when the hooks have an atlas and would
    // otherwise overwrite this one.
    next->SetSpriteName(vantor::StringNew(texts::kPopupNextSprite));
    b.Clickable(next, prefab.window.Get(), "OnNextPage");
    return prefab;
}

PopupPrefab BuildChoicePopupPrefab(const PrefabHooks& hooks)
{
    Builder b{hooks};
    PopupPrefab prefab;
    ke::GameObject* frameObject = b.Shell(prefab);
    PopupWindow* window = prefab.window.Get();
    b.TwoButtons(frameObject, window);
    // Spans 195 to 245 across and 70 to 120 up, just inside the frame's top right corner at (250,
    // 125).
    uikit::UISprite* close = b.Sprite(b.Object("CloseButton", frameObject, 220.0f, 95.0f), 50, 50, 2);
    close->SetSpriteName(vantor::StringNew(texts::kPopupCloseSprite));
    b.Clickable(close, window, "OnCloseButton");
    return prefab;
}
ke::GameObject* BuildScreenOverlayPrefab(const PrefabHooks& hooks)
{
    Builder b{hooks};
    Ref<ke::GameObject> root(b.Object("ScreenOverlay", nullptr, 0.0f, 0.0f));
    // The popup roots leave their panel depth at its default, while this one is raised to 100 to
    // cover panels of lower depth.
    b.Add<uikit::UIPanel>(root.Get())->SetDepth(100);
    ke::GameObject* shade = b.Object("Shade", root.Get(), 0.0f, 0.0f);
    uikit::UISprite* sprite = b.Sprite(shade, 2048, 2048, 0);
    // The colour is already black with zero alpha, so raising alpha alone darkens the screen.
    sprite->SetColor(ke::Color{0.0f, 0.0f, 0.0f, 0.0f});
    b.Add<UiFader>(shade);
    return root.Get();
}
} // namespace game
