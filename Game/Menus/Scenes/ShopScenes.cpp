/*
 * Builds the paint shop and the kit shop, which share the header and side bars and the same kind
 * of picture button. Each builder adds the bars first, then a carousel holder and a screen
 * component, and gives the screen its buttons. The clicks go to the screen by handler name. The
 * paint shop also makes its own camera and keeps its swatches under a root separate from the
 * screen's.
 */
#include "Game/Menus/Scenes/ShopScenes.h"

#include "Game/GameTexts.h"
#include "Game/Menus/Prefabs/MenuBarPrefabs.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Platform/UiKit/UiEvents.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using vantor::Ref;

namespace
{
// The bars are placed against the edges of this size, x -568 to 568 and y -320 to 320, not against
// the size of the device's screen.
constexpr float kReferenceWidth = 1136.0f;
constexpr float kReferenceHeight = 640.0f;

// The two menu bars under the UI root, at the top and the left edge.
void AddBars(const PrefabBuilder& b)
{
    Ref<ke::GameObject> uiRoot(PrefabBuilder::UiRoot());
    // Without a UI root the bars stay unparented but are still given their positions and layer.
    Ref<ke::Transform> root(uiRoot ? uiRoot->get_transform() : nullptr);
    Ref<HeaderBar> header(MenuBarPrefabs::BuildHeaderBar());
    Ref<SideMenuBar> side(MenuBarPrefabs::BuildSideMenuBar());
    Ref<ke::Transform> headerTransform(header->GetTransform());
    Ref<ke::Transform> sideTransform(side->GetTransform());
    if (root)
    {
        // False keeps the local values instead of the world position. The local positions are set
        // after this, so they count from the UI root.
        headerTransform->SetParent(root.Get(), false);
        sideTransform->SetParent(root.Get(), false);
    }
    // Puts the bar's upper edge on the top of the reference area. A bar 80 high, for example,
    // would get y (640 - 80) / 2 = 280 and reach from 240 to 320.
    headerTransform->set_localPosition(
        Vector3{0.0f, (kReferenceHeight - MenuBarPrefabs::kHeaderHeight) * 0.5f, 0.0f});
    // The same for the left edge: a bar 100 wide would get x (100 - 1136) / 2 = -518 and reach
    // from -568 to -468.
    sideTransform->set_localPosition(
        Vector3{(MenuBarPrefabs::kSideBarWidth - kReferenceWidth) * 0.5f, 0.0f, 0.0f});
    // The bars do not come from the builder, so the layer of the hooks has to be given to them
    // here.
    Ref<ke::GameObject>(header->GetGameObject())->set_layer(b.hooks.layer);
    Ref<ke::GameObject>(side->GetGameObject())->set_layer(b.hooks.layer);
}

// Returns the object, not a component, so the caller can store it as it is or take its widget.
ke::GameObject* Button(const PrefabBuilder& b, ke::GameObject* parent, const char* name, float x, float y,
                       int32_t width, int32_t height, ke::ScriptBehaviour* target, const char* handler)
{
    Ref<ke::GameObject> object(b.Object(name, parent, x, y));
    b.Sprite(object.Get(), width, height, 2);
    b.Clickable(object.Get(), target, handler);
    return object.Get();
}
} // namespace

PaintShopScreen* BuildPaintShopScene(const PrefabHooks& hooks)
{
    const PrefabBuilder b{hooks};
    AddBars(b);
    // The camera and the swatch holder are not handed to the screen here. Their names, like the
    // paint root's, come from the shared texts, so a change there renames them.
    Ref<ke::GameObject> cameraObject(b.Object(texts::kPaintShopCameraName, nullptr));
    Ref<ke::Transform>(cameraObject->get_transform())->set_localPosition(Vector3{0.0f, 1.2f, -6.0f});
    cameraObject->AddComponent<ke::Camera>();
    Ref<ke::GameObject> paintRoot(b.Object(texts::kPaintShopRootName, PrefabBuilder::UiRoot()));
    Ref<ke::GameObject> swatches(b.Object(texts::kPaintShopSwatchesName, paintRoot.Get(), 0.0f, -250.0f));
    Ref<SwipeCarousel>(b.Add<SwipeCarousel>(swatches.Get()))->eventCamera = uikit::UICamera::GetMainCamera();
    Ref<ke::GameObject> root(b.Object("PaintShop", PrefabBuilder::UiRoot()));
    Ref<PaintShopScreen> screen(b.Add<PaintShopScreen>(root.Get()));
    Ref<ke::GameObject> bodyTab(
        Button(b, root.Get(), "BodyTab", -200.0f, 200.0f, 180, 60, screen.Get(), "SelectBodyTab"));
    Ref<ke::GameObject> rimTab(
        Button(b, root.Get(), "RimTab", 0.0f, 200.0f, 180, 60, screen.Get(), "SelectRimTab"));
    // The sprite added by Button is itself a widget, so this finds it.
    screen->bodyTab = bodyTab->GetComponent<uikit::UIWidget>();
    screen->rimTab = rimTab->GetComponent<uikit::UIWidget>();
    screen->finishNameLabel = b.Label(root.Get(), "FinishName", 0.0f, -170.0f);
    // Apply and buy lie on the same spot and run the same handler, so OnBuyPressed has to serve
    // both.
    screen->applyButton =
        Button(b, root.Get(), "ApplyButton", 400.0f, -40.0f, 200, 70, screen.Get(), "OnBuyPressed");
    screen->buyButton =
        Button(b, root.Get(), "BuyButton", 400.0f, -40.0f, 200, 70, screen.Get(), "OnBuyPressed");
    return screen.Get();
}

KitShopScreen* BuildKitShopScene(const PrefabHooks& hooks)
{
    const PrefabBuilder b{hooks};
    AddBars(b);
    Ref<ke::GameObject> root(b.Object("KitShop", PrefabBuilder::UiRoot()));
    Ref<KitShopScreen> screen(b.Add<KitShopScreen>(root.Get()));
    Ref<ke::GameObject> cards(b.Object("Cards", root.Get(), 0.0f, -220.0f));
    Ref<SwipeCarousel>(b.Add<SwipeCarousel>(cards.Get()))->eventCamera = uikit::UICamera::GetMainCamera();
    screen->carouselHolder = cards.Get();
    // Buy and fit also share a spot, but each has its own handler. This screen keeps their
    // widgets, where the paint shop keeps the objects of its two buttons.
    Ref<ke::GameObject> buy(
        Button(b, root.Get(), "BuyButton", 400.0f, -40.0f, 200, 70, screen.Get(), "OnBuy"));
    Ref<ke::GameObject> fit(
        Button(b, root.Get(), "FitButton", 400.0f, -40.0f, 200, 70, screen.Get(), "OnFit"));
    screen->buyButton = buy->GetComponent<uikit::UIWidget>();
    screen->fitButton = fit->GetComponent<uikit::UIWidget>();
    return screen.Get();
}
} // namespace game
