/*
 * Builds three menu scenes as object trees under a given UI root. Each builder starts with
 * ScreenObject, which puts the header bar, the side bar and the reference widget under the root
 * before the screen's own object, then adds and wires the parts, and ends with Finish, which
 * copies the root's layer to the whole tree. Positions are relative to the parent, and the layout
 * takes the origin as the centre of a screen of 1136 x 640.
 */
#include "Game/Menus/Scenes/CareerDealerScenes.h"

#include "Game/GameTexts.h"
#include "Game/Menus/Prefabs/MenuBarPrefabs.h"
#include "Game/Menus/Screens/BrandSelectScreen.h"
#include "Game/Menus/Screens/CarDealerScreen.h"
#include "Game/Menus/Screens/CareerSeriesScreen.h"
#include "Game/Vehicle/ScrollListPanel.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Platform/UiKit/UiControls.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/UiKit/UiScrollView.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using vantor::Ref;

namespace
{
ke::GameObject* Child(ke::GameObject* parent, const char* name, Vector3 at = Vector3{0.0f, 0.0f, 0.0f})
{
    Ref<ke::GameObject> child(MenuBarPrefabs::MakeChild(parent, name));
    Ref<ke::Transform>(child->get_transform())->set_localPosition(at);
    return child.Get();
}

template <class T> T* Add(ke::GameObject* object)
{
    return Ref<ke::GameObject>(object)->AddComponent<T>();
}

// Every object from the root down on the layer.
void SetLayers(ke::Transform* rootArg, int32_t layer)
{
    Ref<ke::Transform> root(rootArg);
    Ref<ke::GameObject>(root->GetGameObject())->set_layer(layer);
    for (int32_t i = 0; i < root->get_childCount(); ++i)
        SetLayers(root->GetChild(i), layer);
}

// The parts every scene of these screens has: the two bars and the reference widget under the root.
void AddSceneFrame(ke::GameObject* uiRoot)
{
    Ref<ke::Transform> root(Ref<ke::GameObject>(uiRoot)->get_transform());
    Ref<HeaderBar> header(MenuBarPrefabs::BuildHeaderBar());
    Ref<ke::Transform> headerTransform(header->GetTransform());
    headerTransform->set_parent(root.Get());
    // Puts the bar's upper edge on the screen's: a header 80 high would be centred at (640 - 80) /
    // 2 = 280 and end at 320, half the screen height.
    headerTransform->set_localPosition(
        Vector3{0.0f, (CareerDealerScenes::kReferenceHeight - MenuBarPrefabs::kHeaderHeight) * 0.5f, 0.0f});
    Ref<SideMenuBar> side(MenuBarPrefabs::BuildSideMenuBar());
    Ref<ke::Transform> sideTransform(side->GetTransform());
    sideTransform->set_parent(root.Get());
    // The same to the left: a bar 100 wide would be centred at (100 - 1136) / 2 = -518, its outer
    // edge at -568.
    sideTransform->set_localPosition(
        Vector3{(MenuBarPrefabs::kSideBarWidth - CareerDealerScenes::kReferenceWidth) * 0.5f, 0.0f, 0.0f});
    Ref<uikit::UIWidget> reference(Add<uikit::UIWidget>(Child(uiRoot, texts::kReferenceWidgetName)));
    reference->SetWidth(CareerDealerScenes::kReferenceWidth);
    reference->SetHeight(CareerDealerScenes::kReferenceHeight);
}

// The screen's object under the root, after the frame.
ke::GameObject* ScreenObject(ke::GameObject* uiRoot, const char* name)
{
    // The frame comes first, so it is in place when the screen's component is added.
    AddSceneFrame(uiRoot);
    return Child(uiRoot, name);
}

// Has to be the last step of a builder: an object added later would miss the root's layer.
void Finish(ke::GameObject* uiRoot)
{
    Ref<ke::GameObject> root(uiRoot);
    SetLayers(Ref<ke::Transform>(root->get_transform()).Get(), root->get_layer());
}
} // namespace

CareerSeriesScreen* CareerDealerScenes::BuildCareerSeriesScene(ke::GameObject* uiRoot)
{
    Ref<ke::GameObject> root(uiRoot);
    Ref<ke::GameObject> screenObject(ScreenObject(root.Get(), "CareerSeries"));
    Ref<CareerSeriesScreen> screen(Add<CareerSeriesScreen>(screenObject.Get()));
    // The list right of the side bar, below the header: 700 x 440, its first row at the top.
    const float listX = MenuBarPrefabs::kSideBarWidth * 0.5f;
    // The list hangs under the root, not under the screen's object, and the screen is given no
    // reference to it here, so keep the shared name. Half the side bar's width centres it in the
    // space that is left: with a bar 100 wide that space runs from -468 to 568, its centre at 50.
    Ref<ke::GameObject> listObject(Child(root.Get(), texts::kSeriesListObjectName, Vector3{listX, -67.0f, 0.0f}));
    Ref<uikit::UIPanel> panel(Add<uikit::UIPanel>(listObject.Get()));
    panel->SetDepth(1);
    Ref<uikit::UIScrollView> scroll(Add<uikit::UIScrollView>(listObject.Get()));
    scroll->movement = uikit::ScrollMovement::Vertical;
    Ref<ScrollListPanel> list(Add<ScrollListPanel>(listObject.Get()));
    list->panel = panel.Get();
    list->scrollView = scroll.Get();
    Ref<uikit::UIWidget> clip(Add<uikit::UIWidget>(Child(listObject.Get(), "Clip")));
    clip->SetWidth(700);
    clip->SetHeight(440);
    list->clipWidget = clip.Get();
    // The clip ends 220 above the list's centre. With the grid at 110, a first row 220 high,
    // centred on the grid's origin, just touches that edge.
    Ref<uikit::UIGrid> grid(Add<uikit::UIGrid>(Child(listObject.Get(), "Grid", Vector3{0.0f, 110.0f, 0.0f})));
    grid->arrangement = uikit::GridArrangement::Vertical;
    list->grid = grid.Get();
    Finish(root.Get());
    return screen.Get();
}

BrandSelectScreen* CareerDealerScenes::BuildBrandSelectScene(ke::GameObject* uiRoot)
{
    Ref<ke::GameObject> root(uiRoot);
    Ref<ke::GameObject> screenObject(ScreenObject(root.Get(), "BrandSelect"));
    // Two rows of cells 240 x 160 from the top left of the area right of the side bar.
    Ref<uikit::UIGrid> grid(Add<uikit::UIGrid>(Child(screenObject.Get(), "BrandGrid", Vector3{-250.0f, 100.0f, 0.0f})));
    grid->cellWidth = 240.0f;
    grid->cellHeight = 160.0f;
    // Three cells a line put the columns at x = -250, -10 and 230 and the rows at y = 100 and -60;
    // a seventh brand would open a third row at -220.
    grid->maxPerLine = 3;
    Ref<BrandSelectScreen> screen(Add<BrandSelectScreen>(screenObject.Get()));
    screen->brandGrid = grid.Get();
    Finish(root.Get());
    return screen.Get();
}

CarDealerScreen* CareerDealerScenes::BuildCarDealerScene(ke::GameObject* uiRoot)
{
    Ref<ke::GameObject> root(uiRoot);
    Ref<ke::GameObject> screenObject(ScreenObject(root.Get(), "CarDealer"));
    Ref<CarDealerScreen> screen(Add<CarDealerScreen>(screenObject.Get()));
    const float left = MenuBarPrefabs::kSideBarWidth * 0.5f;
    // The thumbnails along the bottom: the area right of the side bar, 160 high.
    Ref<uikit::UIWidget> area(Add<uikit::UIWidget>(Child(screenObject.Get(), "ThumbnailArea", Vector3{left, -230.0f, 0.0f})));
    area->SetWidth(kReferenceWidth - MenuBarPrefabs::kSideBarWidth);
    area->SetHeight(160);
    screen->thumbnailArea = area->GetGameObject();
    // Starts 80 units inside the area's left edge; the area's width is read back here, so it must
    // be set before. With a side bar 100 wide: 50 - 518 + 80 = -388.
    Ref<ke::GameObject> thumbnails(
        Child(screenObject.Get(), "Thumbnails", Vector3{left - area->GetWidth() * 0.5f + 80.0f, -230.0f, 0.0f}));
    screen->carousel = Add<SwipeCarousel>(thumbnails.Get());
    screen->thumbnailContainer = thumbnails.Get();
    screen->thumbnailGrid = Add<uikit::UIGrid>(Child(screenObject.Get(), "ThumbnailGrid"));
    screen->brandLogo = Add<uikit::UISprite>(Child(screenObject.Get(), "BrandLogo", Vector3{-330.0f, 170.0f, 0.0f}));
    screen->modelBadge = Add<uikit::UISprite>(Child(screenObject.Get(), "ModelBadge", Vector3{-330.0f, 110.0f, 0.0f}));
    screen->softPriceLabel = Add<uikit::UILabel>(Child(screenObject.Get(), "SoftPrice", Vector3{380.0f, 170.0f, 0.0f}));
    screen->hardPriceLabel = Add<uikit::UILabel>(Child(screenObject.Get(), "HardPrice", Vector3{380.0f, 130.0f, 0.0f}));
    screen->specLabel = Add<uikit::UILabel>(Child(screenObject.Get(), "Spec", Vector3{left, -120.0f, 0.0f}));
    Ref<ke::GameObject> badgeObject(Child(screenObject.Get(), "ClassBadge", Vector3{380.0f, 80.0f, 0.0f}));
    Ref<ClassBadge> badge(Add<ClassBadge>(badgeObject.Get()));
    badge->swatch = Add<uikit::UISprite>(Child(badgeObject.Get(), "Swatch"));
    badge->label = Add<uikit::UILabel>(Child(badgeObject.Get(), "ClassName"));
    screen->classBadge = badge.Get();
    screen->ownedMarker = Add<uikit::UISprite>(Child(screenObject.Get(), "Owned", Vector3{380.0f, 30.0f, 0.0f}));
    Ref<ke::GameObject> buy(Child(screenObject.Get(), "BuyButton", Vector3{380.0f, -40.0f, 0.0f}));
    Ref<uikit::UISprite> buySprite(Add<uikit::UISprite>(buy.Get()));
    buySprite->SetWidth(200);
    buySprite->SetHeight(70);
    // The collider takes its size from the widget, so the 200 x 70 must be set first; without a
    // collider the button gets no touches.
    uikit::NGUITools::AddWidgetCollider(buy.Get());
    Ref<uikit::UIButton> button(Add<uikit::UIButton>(buy.Get()));
    button->onClick = uikit::EventDelegate::List::New();
    // The handler is bound by name: it must match the name under which the screen's class lists
    // the method, and the C++ compiler does not check it.
    button->onClick->Add(uikit::EventDelegate::New(screen.Get(), vantor::StringNew("OnBuy")));
    screen->buyButton = buy.Get();
    Finish(root.Get());
    return screen.Get();
}
} // namespace game
