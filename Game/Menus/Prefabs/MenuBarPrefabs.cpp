/*
 * Builds the menu bars and small menu widgets as object trees. A builder makes a root through
 * MakeChild with no parent, adds the widget's behaviour to it, stores the parts in the behaviour's
 * fields and returns the behaviour rather than its object. The fields are filled only after the
 * behaviour has been added, so nothing that runs while it is being added can count on them.
 * MakeChild also makes the objects of the owned-cars prefabs.
 */
#include "Game/Menus/Prefabs/MenuBarPrefabs.h"

#include <string>

#include "Game/GameTexts.h"
#include "Game/Vehicle/Input/PageDots.h"
#include "Managed/KavraEngine/Math/Color.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/UiKit/UiTweens.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

namespace
{
template <class T> T* AddPart(ke::GameObject* object)
{
    return Ref<ke::GameObject>(object)->AddComponent<T>();
}

uikit::UILabel* MakeLabel(ke::GameObject* parent, const char* name)
{
    return AddPart<uikit::UILabel>(MenuBarPrefabs::MakeChild(parent, name));
}

uikit::UISprite* MakeBackground(ke::GameObject* bar, int32_t width, int32_t height)
{
    Ref<uikit::UISprite> background(
        AddPart<uikit::UISprite>(MenuBarPrefabs::MakeChild(bar, texts::kBarBackgroundName)));
    background->SetWidth(width);
    background->SetHeight(height);
    return background.Get();
}
} // namespace

ke::GameObject* MenuBarPrefabs::MakeChild(ke::GameObject* parent, const char* name)
{
    Ref<ke::GameObject> child(vantor::New<ke::GameObject>());
    child->Construct(vantor::StringNew(name));
    if (parent != nullptr)
    {
        // The scale is set after the parent because it is relative to it: under a parent scaled by
        // 2 the child still gets a local scale of 1 and shows at 2. An object without a parent
        // keeps the transform it was made with. No position is set in either case, so placing the
        // child is up to the caller.
        Ref<ke::Transform> transform(child->get_transform());
        transform->set_parent(Ref<ke::GameObject>(parent)->get_transform());
        transform->set_localScale(ke::Vector3::One());
    }
    return child.Get();
}

HeaderBar* MenuBarPrefabs::BuildHeaderBar()
{
    Ref<ke::GameObject> bar(MakeChild(nullptr, texts::kHeaderBarObjectName));
    // The returned sprite is dropped because the header gets no reference to its background,
    // unlike the side bar, which stores it.
    MakeBackground(bar.Get(), 1136, kHeaderHeight);
    Ref<HeaderBar> header(AddPart<HeaderBar>(bar.Get()));
    header->iconSprite = AddPart<uikit::UISprite>(MakeChild(bar.Get(), "Icon"));
    header->titleLabel = MakeLabel(bar.Get(), "Title");
    header->playerNameLabel = MakeLabel(bar.Get(), "PlayerName");
    header->carLabel = MakeLabel(bar.Get(), "Car");
    header->softCurrencyLabel = MakeLabel(bar.Get(), "SoftCurrency");
    header->hardCurrencyLabel = MakeLabel(bar.Get(), "HardCurrency");
    // The swatch and the class name hang under the badge's own object, not under the bar, so they
    // move with the badge.
    Ref<ke::GameObject> badgeObject(MakeChild(bar.Get(), "ClassBadge"));
    Ref<ClassBadge> badge(AddPart<ClassBadge>(badgeObject.Get()));
    badge->swatch = AddPart<uikit::UISprite>(MakeChild(badgeObject.Get(), "Swatch"));
    badge->label = MakeLabel(badgeObject.Get(), "ClassName");
    header->classBadge = badge.Get();
    return header.Get();
}

SideMenuBar* MenuBarPrefabs::BuildSideMenuBar()
{
    Ref<ke::GameObject> bar(MakeChild(nullptr, texts::kSideBarObjectName));
    Ref<uikit::UISprite> background(MakeBackground(bar.Get(), kSideBarWidth, 640));
    Ref<SideMenuBar> side(AddPart<SideMenuBar>(bar.Get()));
    side->background = background.Get();
    for (int32_t i = 0; i < kSideButtonCount; ++i)
    {
        // The name and the list position come from the same index, so buttonSprites[2] is the
        // sprite of the button named "2". The list itself is not created here: it has to exist
        // once the behaviour is added.
        Ref<ke::GameObject> button(MakeChild(bar.Get(), std::to_string(i).c_str()));
        Ref<uikit::UISprite> sprite(AddPart<uikit::UISprite>(button.Get()));
        sprite->SetWidth(100);
        sprite->SetHeight(100);
        // Added after the size is set, because the collider is fitted to the widget as it is at
        // that moment.
        uikit::NGUITools::AddWidgetCollider(button.Get());
        Ref<SideMenuBar::SpriteList>(side->buttonSprites)->Add(sprite.Get());
    }
    return side.Get();
}

ExpandingIconBar* MenuBarPrefabs::BuildExpandingIconBar(ke::Transform* anchor, float cellWidth)
{
    Ref<ke::Transform> heldAnchor(anchor);
    Ref<ke::GameObject> object(MakeChild(nullptr, "IconBar"));
    Ref<uikit::UIGrid> grid(AddPart<uikit::UIGrid>(object.Get()));
    // Only the width comes from the caller; the cell height stays at the grid's default.
    grid->cellWidth = cellWidth;
    Ref<ExpandingIconBar> bar(AddPart<ExpandingIconBar>(object.Get()));
    bar->anchor = heldAnchor.Get();
    bar->grid = grid.Get();
    return bar.Get();
}

GarageSlotDot* MenuBarPrefabs::BuildGarageSlotDot()
{
    Ref<ke::GameObject> object(MakeChild(nullptr, "GarageSlotDot"));
    AddPart<uikit::UISprite>(object.Get());
    Ref<GarageSlotDot> dot(AddPart<GarageSlotDot>(object.Get()));
    dot->filledMark = AddPart<uikit::UISprite>(MakeChild(object.Get(), "Filled"));
    // The pulse sits on the dot's own object, so it tints the sprite there and not the Filled
    // child. It swings between white and a yellow of about 255, 235, 4 in bytes, and stays still
    // until something enables it.
    Ref<uikit::TweenColor> pulse(AddPart<uikit::TweenColor>(object.Get()));
    pulse->from = ke::Color::White();
    pulse->to = ke::Color{1.0f, 0.9215686f, 0.01568628f, 1.0f};
    pulse->style = uikit::TweenStyle::PingPong;
    pulse->set_enabled(false);
    dot->pulseTween = pulse.Get();
    return dot.Get();
}

VANTOR_CLASS_BEGIN(MenuBarPrefabs, "", "MenuBarPrefabs", vantor::Object, vantor::kTypePublic)
VANTOR_CLASS_END()
} // namespace game
