/*
 * Builds the owned-cars popup and its list row in code, with their buttons already bound. The
 * behaviour is added before the buttons because BuildButton needs it as the click target. Layout
 * is worked out from the row size and the number of visible rows, so changing those constants
 * moves the clip, the grid, the count and the buttons together. BuildPopup returns the root
 * object, while BuildRow returns the row's behaviour.
 */
#include "Game/Menus/Prefabs/OwnedCarsPrefabs.h"

#include "Game/Menus/Prefabs/MenuBarPrefabs.h"
#include "Game/Vehicle/Input/PageDots.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Ref;

namespace
{
template <class T> T* AddPart(ke::GameObject* object)
{
    return Ref<ke::GameObject>(object)->AddComponent<T>();
}

template <class T> T* Part(ke::GameObject* parent, const char* name)
{
    return AddPart<T>(MenuBarPrefabs::MakeChild(parent, name));
}

// Sets the position relative to the parent and resets z to 0.
void PlaceAt(ke::Component* part, float x, float y)
{
    Ref<ke::Transform>(Ref<ke::Component>(part)->GetTransform())->set_localPosition(ke::Vector3{x, y, 0.0f});
}

} // namespace

ke::GameObject* OwnedCarsPrefabs::BuildPopup()
{
    Ref<ke::GameObject> root(MenuBarPrefabs::MakeChild(nullptr, "OwnedCarsPopup"));
    Ref<ke::GameObject> panel(MenuBarPrefabs::MakeChild(root.Get(), "Panel"));
    Ref<OwnedCarsPopup> popup(AddPart<OwnedCarsPopup>(panel.Get()));
    popup->countLabel = Part<uikit::UILabel>(panel.Get(), "Count");
    Ref<ke::GameObject> scroll(MenuBarPrefabs::MakeChild(panel.Get(), "ScrollView"));
    Ref<uikit::UIPanel> clip(AddPart<uikit::UIPanel>(scroll.Get()));
    clip->SetClipping(uikit::Clipping::HardClip);
    // The region is a centre followed by a size: 600 wide and 90 * 4 = 360 high around the origin,
    // so the visible list runs from y = -180 to 180.
    clip->SetBaseClipRegion(ke::Vector4{0.0f, 0.0f, static_cast<float>(kRowWidth),
                                        static_cast<float>(kRowHeight * kVisibleRows)});
    popup->scrollView = AddPart<uikit::UIScrollView>(scroll.Get());
    popup->scrollView->movement = uikit::ScrollMovement::Vertical;
    // A column of rows, the first at the top of the clip.
    Ref<uikit::UIGrid> grid(Part<uikit::UIGrid>(scroll.Get(), "Grid"));
    grid->arrangement = uikit::GridArrangement::Vertical;
    grid->cellWidth = static_cast<float>(kRowWidth);
    grid->cellHeight = static_cast<float>(kRowHeight);
    // Rows are centred on their cells, so the first centre lies half a row below the clip's top:
    // 0.5 * 90 * 3 = 135, which makes that row span 90 to 180. The fourth lands at -135 and ends
    // exactly at the lower edge.
    PlaceAt(grid.Get(), 0.0f, 0.5f * static_cast<float>(kRowHeight * (kVisibleRows - 1)));
    popup->grid = grid;
    // The count above the list, the buttons below it: close alone, or cancel and confirm side by side.
    const float below = -0.5f * static_cast<float>(kRowHeight * kVisibleRows) - 60.0f;
    // With a 360 high clip the count sits at 180 + 40 = 220 and the buttons at -180 - 60 = -240.
    // Being 80 high, the buttons reach up to -200 and leave 20 units under the list.
    PlaceAt(popup->countLabel.Get(), 0.0f, 0.5f * static_cast<float>(kRowHeight * kVisibleRows) + 40.0f);
    popup->closeButton = BuildButton(panel.Get(), "Close", 160, 80, popup.Get(), "Close");
    // Close covers x from -80 to 80, which overlaps cancel (-180 to -20) and confirm (20 to 180),
    // so the tree holds two alternative layouts at the same height.
    PlaceAt(popup->closeButton.Get(), 0.0f, below);
    popup->cancelButton = BuildButton(panel.Get(), "Cancel", 160, 80, popup.Get(), "Close");
    PlaceAt(popup->cancelButton.Get(), -100.0f, below);
    popup->confirmButton = BuildButton(panel.Get(), "Confirm", 160, 80, popup.Get(), "OnConfirm");
    PlaceAt(popup->confirmButton.Get(), 100.0f, below);
    return root.Get();
}

OwnedCarRow* OwnedCarsPrefabs::BuildRow()
{
    Ref<ke::GameObject> object(MenuBarPrefabs::MakeChild(nullptr, "OwnedCarsRow"));
    Ref<OwnedCarRow> row(AddPart<OwnedCarRow>(object.Get()));
    row->background = BuildButton(object.Get(), "Background", kRowWidth, kRowHeight, row.Get(), "OnPickTapped");
    row->indexLabel = Part<uikit::UILabel>(object.Get(), "Slot");
    row->nameLabel = Part<uikit::UILabel>(object.Get(), "Name");
    row->priceLabel = Part<uikit::UILabel>(object.Get(), "Price");
    row->colourSwatch = Part<uikit::UISprite>(object.Get(), "Swatch");
    row->currentMarker = Part<uikit::UISprite>(object.Get(), "Current");
    // Here the swatch is on the badge object itself and only the label is a child, unlike the
    // header bar's badge, where both are children.
    Ref<ke::GameObject> badgeObject(MenuBarPrefabs::MakeChild(object.Get(), "ClassBadge"));
    Ref<ClassBadge> badge(AddPart<ClassBadge>(badgeObject.Get()));
    badge->swatch = AddPart<uikit::UISprite>(badgeObject.Get());
    badge->label = Part<uikit::UILabel>(badgeObject.Get(), "Name");
    row->classBadge = badge;
    // The sell button at the row's right end, drawn and hit above the row's background.
    Ref<uikit::UISprite> sell(BuildButton(object.Get(), "Sell", 120, 70, row.Get(), "OnSellTapped"));
    // 300 - 70 = 230 for the centre, so the 120 wide button spans 170 to 290 and stops 10 units
    // short of the row's right edge.
    PlaceAt(sell.Get(), 0.5f * static_cast<float>(kRowWidth) - 70.0f, 0.0f);
    sell->SetDepth(2);
    row->sellButton = sell->GetGameObject();
    return row.Get();
}

// The size is set before the collider, which is fitted to it. The handler is bound by its name as
// a string, so renaming the target's method compiles without error but leaves the button pointing
// at the old name.
uikit::UISprite* OwnedCarsPrefabs::BuildButton(ke::GameObject* parent, const char* name, int32_t width,
                                               int32_t height, ke::ScriptBehaviour* target, const char* methodName)
{
    Ref<uikit::UISprite> sprite(Part<uikit::UISprite>(parent, name));
    sprite->SetWidth(width);
    sprite->SetHeight(height);
    Ref<ke::GameObject> object(sprite->GetGameObject());
    uikit::NGUITools::AddWidgetCollider(object.Get());
    Ref<uikit::UIEventTrigger> trigger(object->AddComponent<uikit::UIEventTrigger>());
    // A list is made only when the trigger has none, so Add has one to work on and handlers
    // already present are kept.
    if (!trigger->onClick)
        trigger->onClick = uikit::EventDelegate::List::New();
    uikit::EventDelegate::Add(trigger->onClick.Get(),
                              uikit::EventDelegate::New(target, vantor::StringNew(methodName)));
    return sprite.Get();
}
VANTOR_CLASS_BEGIN(OwnedCarsPrefabs, "", "OwnedCarsPrefabs", vantor::Object, vantor::kTypePublic)
VANTOR_CLASS_END()
} // namespace game
