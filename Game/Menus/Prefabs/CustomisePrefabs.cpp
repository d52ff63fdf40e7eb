/*
 * Builds the customise screens' tab menu, upgrade panel and upgrade row as object trees, with
 * their buttons, tweens and labels wired to the panel components. The two panels go under the
 * caller's parent, while the row is made without one. Buttons come from
 * OwnedCarsPrefabs::BuildButton, which is given the component and the name of the method to call.
 * Tweens are created disabled and handed to the panel or row, so nothing moves until that
 * component starts them.
 */
#include "Game/Menus/Prefabs/CustomisePrefabs.h"

#include <string>

#include "Game/GameTexts.h"
#include "Game/Menus/Prefabs/MenuBarPrefabs.h"
#include "Game/Menus/Prefabs/OwnedCarsPrefabs.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiControls.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using vantor::Ref;

namespace
{
// The new object is held only until the component is added; callers store the raw result at once.
template <class T> T* Part(ke::GameObject* parent, const char* name)
{
    return Ref<ke::GameObject>(MenuBarPrefabs::MakeChild(parent, name))->AddComponent<T>();
}

// Sets the position relative to the parent, with z at 0, so a part moves along with a parent that
// slides.
void PlaceAt(ke::Component* part, float x, float y)
{
    Ref<ke::Transform>(Ref<ke::Component>(part)->GetTransform())->set_localPosition(Vector3{x, y, 0.0f});
}

// A tween on the object, stopped until the panel plays it.
template <class T> T* StoppedTween(ke::GameObject* object)
{
    // Disabled right after it is added, before a frame can advance it, and its end values can then
    // be filled in by the caller.
    Ref<T> tween(Ref<ke::GameObject>(object)->AddComponent<T>());
    tween->set_enabled(false);
    return tween.Get();
}

// The swatch sprite is on the badge's own object and the label on a child, so placing the badge
// moves both.
ClassBadge* Badge(ke::GameObject* parent, const char* name, float x, float y)
{
    Ref<ke::GameObject> object(MenuBarPrefabs::MakeChild(parent, name));
    Ref<ClassBadge> badge(object->AddComponent<ClassBadge>());
    badge->swatch = object->AddComponent<uikit::UISprite>();
    badge->label = Part<uikit::UILabel>(object.Get(), "Name");
    PlaceAt(badge.Get(), x, y);
    return badge.Get();
}
} // namespace

TabMenuPanel* CustomisePrefabs::BuildTabMenu(ke::GameObject* parent)
{
    Ref<ke::GameObject> object(MenuBarPrefabs::MakeChild(parent, "TabMenu"));
    object->AddComponent<uikit::UIPanel>();
    Ref<TabMenuPanel> panel(object->AddComponent<TabMenuPanel>());
    panel->alphaTween = StoppedTween<uikit::TweenAlpha>(object.Get());
    // The method name is passed as text, so renaming OnBack on the panel also means changing it
    // here; the compiler will not notice.
    Ref<uikit::UISprite> back(
        OwnedCarsPrefabs::BuildButton(object.Get(), "Back", 120, 80, panel.Get(), "OnBack"));
    PlaceAt(back.Get(), -420.0f, 260.0f);
    // The slide ends at the place the button was just given, so the button rests at the same spot
    // whether or not the tween has played. It starts 200 further left.
    Ref<uikit::TweenPosition> slide(StoppedTween<uikit::TweenPosition>(back->GetGameObject()));
    slide->from = Vector3{-620.0f, 260.0f, 0.0f};
    slide->to = Vector3{-420.0f, 260.0f, 0.0f};
    panel->secondTween = slide;
    Ref<ke::GameObject> rail(MenuBarPrefabs::MakeChild(object.Get(), "Rail"));
    Ref<uikit::TweenPosition> railSlide(StoppedTween<uikit::TweenPosition>(rail.Get()));
    railSlide->from = Vector3{-200.0f, 0.0f, 0.0f};
    railSlide->to = Vector3::Zero();
    panel->thirdTween = railSlide;
    // The tabs hang under the rail, so the rail's single tween carries them all in from 200 to the
    // left.
    Ref<ke::GameObject> tabs(MenuBarPrefabs::MakeChild(rail.Get(), "Tabs"));
    panel->tabParent = tabs;
    for (int32_t i = 0; i < kTabCount; ++i)
    {
        const std::string name = "Tab" + std::to_string(i);
        Ref<ke::GameObject> tabObject(MenuBarPrefabs::MakeChild(tabs.Get(), name.c_str()));
        // Tab 0 sits at y 200 and each later one kTabSpacing lower; tab 2, for example, is at 200
        // minus twice the spacing.
        Ref<ke::Transform>(tabObject->get_transform())
            ->set_localPosition(Vector3{-420.0f, 200.0f - static_cast<float>(i * kTabSpacing), 0.0f});
        Ref<TabMenuButton> tab(tabObject->AddComponent<TabMenuButton>());
        tab->icon = tabObject->AddComponent<uikit::UISprite>();
        // The touch area is a child under a name from the shared texts, so that name must keep
        // matching the code that looks it up.
        Ref<uikit::UISprite> touch(OwnedCarsPrefabs::BuildButton(tabObject.Get(), texts::kTabMenuTouchChild,
                                                                 80, 80, tab.Get(), "OnClick"));
        Ref<ke::GameObject> lock(MenuBarPrefabs::MakeChild(tabObject.Get(), "Lock"));
        lock->AddComponent<uikit::UISprite>();
        // The lock starts hidden, and the tab keeps a reference to switch it on.
        lock->SetActive(false);
        tab->lockOverlay = lock;
    }
    return panel.Get();
}

UpgradeScreen* CustomisePrefabs::BuildUpgradePanel(ke::GameObject* parent)
{
    Ref<ke::GameObject> object(MenuBarPrefabs::MakeChild(parent, "UpgradePanel"));
    object->AddComponent<uikit::UIPanel>();
    Ref<UpgradeScreen> panel(object->AddComponent<UpgradeScreen>());
    panel->alphaTween = StoppedTween<uikit::TweenAlpha>(object.Get());
    // The body and the details are separate children of the panel, so each can slide in on its
    // own: the body from 300 to the right, the details from 200 below.
    Ref<ke::GameObject> body(MenuBarPrefabs::MakeChild(object.Get(), "Body"));
    Ref<uikit::TweenPosition> slide(StoppedTween<uikit::TweenPosition>(body.Get()));
    slide->from = Vector3{300.0f, 0.0f, 0.0f};
    slide->to = Vector3::Zero();
    panel->secondTween = slide;
    Ref<uikit::UISprite> background(Part<uikit::UISprite>(body.Get(), "Background"));
    background->SetWidth(kRowWidth + 40);
    // Starts at the short height; the panel keeps the sprite in its background field. The width
    // leaves 20 on either side of a row.
    background->SetHeight(UpgradeScreen::kShortBackground);
    panel->background = background;
    panel->titleLabel = Part<uikit::UILabel>(body.Get(), "Title");
    PlaceAt(panel->titleLabel.Get(), 0.0f, 220.0f);
    panel->categoryIcon = Part<uikit::UISprite>(body.Get(), "Icon");
    PlaceAt(panel->categoryIcon.Get(), -180.0f, 220.0f);
    // The grid starts empty. Its cell size uses the same constants as BuildUpgradeRow, so a change
    // to the row size reaches both.
    Ref<uikit::UIGrid> grid(Part<uikit::UIGrid>(body.Get(), "Rows"));
    grid->cellWidth = static_cast<float>(kRowWidth);
    grid->cellHeight = static_cast<float>(kRowHeight);
    PlaceAt(grid.Get(), 0.0f, 150.0f);
    panel->grid = grid;
    Ref<ke::GameObject> details(MenuBarPrefabs::MakeChild(object.Get(), "Details"));
    Ref<uikit::TweenPosition> detailSlide(StoppedTween<uikit::TweenPosition>(details.Get()));
    detailSlide->from = Vector3{0.0f, -200.0f, 0.0f};
    detailSlide->to = Vector3::Zero();
    panel->thirdTween = detailSlide;
    panel->levelNameLabel = Part<uikit::UILabel>(details.Get(), "LevelName");
    PlaceAt(panel->levelNameLabel.Get(), -300.0f, -160.0f);
    panel->descriptionLabel = Part<uikit::UILabel>(details.Get(), "Description");
    PlaceAt(panel->descriptionLabel.Get(), -300.0f, -200.0f);
    panel->figuresLabel = Part<uikit::UILabel>(details.Get(), "Figures");
    PlaceAt(panel->figuresLabel.Get(), 200.0f, -160.0f);
    panel->previewLabel = Part<uikit::UILabel>(details.Get(), "Preview");
    PlaceAt(panel->previewLabel.Get(), 200.0f, -200.0f);
    panel->currentBadge = Badge(details.Get(), "CurrentClass", 340.0f, -160.0f);
    panel->previewBadge = Badge(details.Get(), "PreviewClass", 340.0f, -200.0f);
    Ref<uikit::UISprite> buy(
        OwnedCarsPrefabs::BuildButton(details.Get(), "Buy", 160, 70, panel.Get(), "OnBuyPressed"));
    PlaceAt(buy.Get(), 0.0f, -260.0f);
    panel->buyButton = buy;
    // Install takes the same place as Buy, and this builder hides neither; showing the right one
    // is left to the panel, which holds both.
    Ref<uikit::UISprite> install(
        OwnedCarsPrefabs::BuildButton(details.Get(), "Install", 160, 70, panel.Get(), "OnInstallPressed"));
    PlaceAt(install.Get(), 0.0f, -260.0f);
    panel->installButton = install;
    // At rest this matches the place of the tab menu's Back button, but it is a child of the
    // details and slides in with them.
    PlaceAt(OwnedCarsPrefabs::BuildButton(details.Get(), "Back", 120, 80, panel.Get(), "OnBack"), -420.0f,
            260.0f);
    return panel.Get();
}

UpgradeRow* CustomisePrefabs::BuildUpgradeRow()
{
    Ref<ke::GameObject> object(MenuBarPrefabs::MakeChild(nullptr, "UpgradeRow"));
    Ref<UpgradeRow> row(object->AddComponent<UpgradeRow>());
    // Fills the whole row, so it is both the touch area and the sprite that pulses.
    Ref<uikit::UISprite> pulse(
        OwnedCarsPrefabs::BuildButton(object.Get(), "Pulse", kRowWidth, kRowHeight, row.Get(), "OnClick"));
    row->firstWidget = pulse;
    Ref<uikit::TweenAlpha> pulseTween(StoppedTween<uikit::TweenAlpha>(pulse->GetGameObject()));
    pulseTween->from = 1.0f;
    pulseTween->to = 0.4f;
    // Ping-pong runs the alpha from 1 down to 0.4 and back again, repeating until the tween is
    // stopped.
    pulseTween->style = uikit::TweenStyle::PingPong;
    row->pulseTween = pulseTween;
    Ref<uikit::UISprite> frame(Part<uikit::UISprite>(object.Get(), "Frame"));
    frame->SetWidth(kRowWidth);
    frame->SetHeight(kRowHeight);
    row->secondWidget = frame;
    // Acts on the frame alone: it starts 5 percent larger and settles at normal size, while the
    // labels and the touch area keep theirs.
    Ref<uikit::TweenScale> selection(StoppedTween<uikit::TweenScale>(frame->GetGameObject()));
    selection->from = Vector3{1.05f, 1.05f, 1.0f};
    selection->to = Vector3::One();
    row->selectionTween = selection;
    row->nameLabel = Part<uikit::UILabel>(object.Get(), "Name");
    PlaceAt(row->nameLabel.Get(), -120.0f, 0.0f);
    row->stateLabel = Part<uikit::UILabel>(object.Get(), "State");
    PlaceAt(row->stateLabel.Get(), 120.0f, 0.0f);
    Ref<ke::GameObject> mark(MenuBarPrefabs::MakeChild(object.Get(), "Installed"));
    mark->AddComponent<uikit::UISprite>();
    // Hidden at first; the row holds the object, not the sprite, so it can switch the whole mark
    // on.
    mark->SetActive(false);
    row->installedMark = mark;
    return row.Get();
}

// Registered without fields or methods, as the builders are static C++ functions and keep no
// state.
VANTOR_CLASS_BEGIN(CustomisePrefabs, "", "CustomisePrefabs", vantor::Object, vantor::kTypePublic)
VANTOR_CLASS_END()
} // namespace game
