/*
 * Builds the rows, buttons and pre-race panel of the setup screens through the given hooks. A
 * function creates the root, adds the component that runs the row, then makes its labels and
 * sprites and stores them in that component. Clicks and bar changes are bound by handler name to a
 * component in the same tree, so a built row already reacts to input; titles, values and outside
 * callbacks are set later by the screen that uses it. Colliders are fitted to what is already
 * there, so they come after the sprites.
 */
#include "Game/Menus/Prefabs/SetupPrefabs.h"

#include "Game/Menus/Prefabs/PrefabBuilder.h"
#include "Game/Menus/Race/CarSetupScreen.h"
#include "Game/Menus/Race/PreRacePanel.h"
#include "Game/Menus/Widgets/Buttons.h"
#include "Game/Menus/Widgets/OptionSelector.h"
#include "Game/Menus/Widgets/StatBar.h"
#include "Game/Menus/Widgets/TabbedListPanel.h"
#include "Game/Vehicle/TrackBanner.h"
#include "Platform/UiKit/UiControls.h"
#include "Platform/UiKit/UiScrollView.h"
#include "Platform/UiKit/UiTweens.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Ref;

namespace
{
// Adds two steps the rows share to the common builder; it has no fields of its own.
struct RowBuilder : PrefabBuilder
{
    // A sprite object with a collider fitted to it (a target of taps and drags).
    uikit::UISprite* HitSprite(const char* name, ke::GameObject* parent, float x, float y, int w, int h,
                               int depth)
    {
        Ref<ke::GameObject> object(Object(name, parent, x, y));
        uikit::UISprite* sprite = Sprite(object.Get(), w, h, depth);
        // The sprite has its size by now, which the collider copies; before the sprite there would
        // be no widget to fit.
        uikit::NGUITools::AddWidgetCollider(object.Get());
        return sprite;
    }
    // A kit button on the object whose click list runs the target's handler.
    void ClickRuns(ke::GameObject* object, ke::ScriptBehaviour* target, const char* handler)
    {
        uikit::UIButton* button = Add<uikit::UIButton>(object);
        // The handler is found by its name at run time, so renaming the target's method means
        // changing the string passed in here too.
        uikit::EventDelegate::Add(button->onClick.Get(),
                                  uikit::EventDelegate::New(target, vantor::StringNew(handler)));
    }
};
} // namespace

ke::GameObject* BuildOptionRowPrefab(const PrefabHooks& hooks)
{
    RowBuilder b{hooks};
    Ref<ke::GameObject> root(b.Object("OptionRow", nullptr, 0.0f, 0.0f));
    Ref<OptionSelector> selector(b.Add<OptionSelector>(root.Get()));
    selector->titleLabel = b.Label(root.Get(), "Title", 0.0f, 30.0f, 300, 30);
    selector->valueLabel = b.Label(root.Get(), "Value", 0.0f, 0.0f, 200, 30);
    Ref<ke::GameObject> valueObject(selector->valueLabel->GetGameObject());
    // Both tweens sit on the value label's own object, so a change of option fades and slides the
    // value while the title and arrows stay still.
    selector->fadeTween = b.Add<uikit::TweenAlpha>(valueObject.Get());
    selector->slideTween = b.Add<uikit::TweenPosition>(valueObject.Get());
    // The arrows draw over the row (and so take taps before a list's collider behind them).
    Ref<uikit::UISprite> prev(b.HitSprite("Prev", root.Get(), -100.0f, 0.0f, 60, 60, 5));
    // The arrows span x from -130 to -70 and from 70 to 130. They overlap the ends of the 200 wide
    // value label, which has no collider to compete for taps.
    Ref<uikit::UISprite> next(b.HitSprite("Next", root.Get(), 100.0f, 0.0f, 60, 60, 5));
    b.ClickRuns(prev->GetGameObject(), selector.Get(), "Previous");
    b.ClickRuns(next->GetGameObject(), selector.Get(), "Next");
    selector->prevArrow = prev.Get();
    selector->nextArrow = next.Get();
    return root.Get();
}

// The button comes without an action: its user sets the label and the release callback, as
// CarSetupScreen::CreateDoneButton does.
ke::GameObject* BuildMenuButtonPrefab(const PrefabHooks& hooks)
{
    RowBuilder b{hooks};
    Ref<ke::GameObject> root(b.Object("MenuButton", nullptr, 0.0f, 0.0f));
    b.Sprite(root.Get(), 220, 64, 1);
    b.Add<uikit::UIEventTrigger>(root.Get());
    Ref<PressReleaseButton> button(b.Add<PressReleaseButton>(root.Get()));
    button->label = b.Label(root.Get(), "Label", 0.0f, 0.0f, 200, 40);
    uikit::NGUITools::AddWidgetCollider(root.Get());
    return root.Get();
}

ke::GameObject* BuildTabButtonPrefab(const PrefabHooks& hooks)
{
    RowBuilder b{hooks};
    Ref<ke::GameObject> root(b.Object("TabButton", nullptr, 0.0f, 0.0f));
    Ref<TabButton> tab(b.Add<TabButton>(root.Get()));
    tab->background = b.HitSprite("Body", root.Get(), 0.0f, 0.0f, 150, 64, 1);
    tab->icon = b.Sprite(b.Object("Icon", root.Get(), 0.0f, 0.0f), 48, 48, 2);
    tab->highlight = b.Sprite(b.Object("Highlight", root.Get(), 0.0f, -30.0f), 150, 6, 3);
    // The root has no widget of its own, so its collider is fitted to the sprites below it and
    // must be added after them.
    uikit::NGUITools::AddWidgetCollider(root.Get());
    return root.Get();
}

ke::GameObject* BuildStatBarRowPrefab(const PrefabHooks& hooks)
{
    RowBuilder b{hooks};
    Ref<ke::GameObject> root(b.Object("SetupStatBar", nullptr, 0.0f, 0.0f));
    Ref<StatBar> stat(b.Add<StatBar>(root.Get()));
    stat->titleLabel = b.Label(root.Get(), "Title", -300.0f, 0.0f, 200, 30);
    stat->minLabel = b.Label(root.Get(), "Min", -190.0f, 0.0f, 60, 30);
    stat->maxLabel = b.Label(root.Get(), "Max", 290.0f, 0.0f, 60, 30);
    stat->valueLabel = b.Label(root.Get(), "Value", 380.0f, 0.0f, 80, 30);
    // The bar covers x from -150 to 250, between the Min label ending at -160 and the Max label
    // starting at 260.
    Ref<ke::GameObject> barObject(b.Object("Bar", root.Get(), 50.0f, 0.0f));
    Ref<uikit::UISprite> back(b.Sprite(barObject.Get(), 400, 24, 1));
    Ref<uikit::UIProgressBar> bar(b.Add<uikit::UIProgressBar>(barObject.Get()));
    bar->mBG = back.Get();
    bar->mFG = b.Sprite(b.Object("Fill", barObject.Get(), 0.0f, 0.0f), 400, 24, 2);
    Ref<uikit::UISprite> thumb(b.Sprite(b.Object("Thumb", barObject.Get(), 0.0f, 0.0f), 24, 32, 3));
    bar->thumb = thumb->GetTransform();
    // Lets the row refresh its value text whenever the bar changes, also while it is dragged.
    // CarSetupScreen::AddStatBar makes the same binding.
    uikit::EventDelegate::Add(bar->onChange.Get(),
                              uikit::EventDelegate::New(stat.Get(), vantor::StringNew("RefreshValueText")));
    uikit::NGUITools::AddWidgetCollider(barObject.Get());
    stat->bar = bar.Get();
    stat->thumb = thumb.Get();
    // Depth 4 draws the marker above the back, the fill and the thumb, so it stays visible when
    // the thumb is at the same value.
    stat->referenceMarker = b.Sprite(b.Object("Reference", root.Get(), 0.0f, 0.0f), 4, 32, 4);
    return root.Get();
}

ke::GameObject* BuildCheckBoxRowPrefab(const PrefabHooks& hooks)
{
    RowBuilder b{hooks};
    Ref<ke::GameObject> root(b.Object("SetupCheckBox", nullptr, 0.0f, 0.0f));
    b.Sprite(root.Get(), 60, 60, 1);
    Ref<CheckBox> box(b.Add<CheckBox>(root.Get()));
    box->checkMark = b.Sprite(b.Object("Mark", root.Get(), 0.0f, 0.0f), 40, 40, 2);
    box->label = b.Label(root.Get(), "Label", 200.0f, 0.0f, 300, 30);
    // The root is both the button and the box, and its collider is 60 wide. The label starts at x
    // = 50, outside it, so only a tap on the box toggles.
    b.ClickRuns(root.Get(), box.Get(), "Toggle");
    uikit::NGUITools::AddWidgetCollider(root.Get());
    return root.Get();
}

ke::GameObject* BuildPreRacePanelPrefab(const PrefabHooks& hooks)
{
    RowBuilder b{hooks};
    Ref<ke::GameObject> root(b.Object("PreRacePanel", nullptr, 0.0f, 0.0f));
    b.Add<uikit::UIPanel>(root.Get());
    // Nothing links this component to the setup screen here; CarSetupScreen::Start finds it by
    // searching its parents, so the screen must stay below this object.
    b.Add<PreRacePanel>(root.Get());
    Ref<ke::GameObject> setupObject(b.Object("CarSetup", root.Get(), 0.0f, 0.0f));
    Ref<CarSetupScreen> screen(b.Add<CarSetupScreen>(setupObject.Get()));

    Ref<ke::GameObject> bannerObject(b.Object("TrackBanner", setupObject.Get(), 0.0f, 250.0f));
    Ref<TrackBanner> banner(b.Add<TrackBanner>(bannerObject.Get()));
    banner->widget = b.Sprite(bannerObject.Get(), 960, 80, 1);
    banner->picture = b.Sprite(b.Object("Picture", bannerObject.Get(), -400.0f, 0.0f), 120, 70, 2);
    banner->titleLabel = b.Label(bannerObject.Get(), "Title", 0.0f, 0.0f, 600, 40);
    screen->trackBanner = banner.Get();

    Ref<ke::GameObject> listObject(b.Object("List", setupObject.Get(), 0.0f, 0.0f));
    Ref<TabbedListPanel> panel(b.Add<TabbedListPanel>(listObject.Get()));
    // The tab bar covers y from 135 to 205, which leaves 5 above the list area's top edge at 130.
    Ref<ke::GameObject> barObject(b.Object("TabBar", listObject.Get(), 0.0f, 170.0f));
    panel->tabBar = b.Sprite(barObject.Get(), 960, 70, 1);
    panel->tabGrid = b.Add<uikit::UIGrid>(b.Object("Tabs", barObject.Get(), 0.0f, 0.0f));
    panel->listRect = b.Sprite(b.Object("ListArea", listObject.Get(), 0.0f, -20.0f), 960, 300, 0);
    Ref<ke::GameObject> viewObject(b.Object("View", listObject.Get(), 0.0f, 80.0f));
    Ref<uikit::UIPanel> clip(b.Add<uikit::UIPanel>(viewObject.Get()));
    clip->SetClipping(uikit::Clipping::SoftClip);
    // The region is relative to the view at y = 80, so its centre lies at 80 - 100 = -20 and it
    // spans -170 to 130, exactly the list area's rectangle. Moving the view or the list area means
    // changing this offset too.
    clip->SetBaseClipRegion(ke::Vector4{0.0f, -100.0f, 960.0f, 300.0f});
    panel->scrollView = b.Add<uikit::UIScrollView>(viewObject.Get());
    panel->scrollView->movement = uikit::ScrollMovement::Vertical;
    // The rows start at the view's origin, 50 below the top edge of the clip region.
    panel->listGrid = b.Add<uikit::UIGrid>(b.Object("Rows", viewObject.Get(), 0.0f, 0.0f));
    panel->listGrid->arrangement = uikit::GridArrangement::Vertical;
    screen->listPanel = panel.Get();
    return root.Get();
}
} // namespace game
