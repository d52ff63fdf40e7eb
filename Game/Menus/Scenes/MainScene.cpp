/*
 * Builds the showroom menu: the header and side bar, the main screen with its buttons and badges,
 * the hidden customise panels, and the camera. Most parts are made through the menu prefab
 * classes, and the hooks create just the screen's object, the screen itself and the camera's
 * object. MainScreen is the centre: it is created before its widgets, serves as the click target
 * of the arrows and bottom buttons, and receives the parts it has to control in its fields.
 */
#include "Game/Menus/Scenes/MainScene.h"

#include "Game/GameTexts.h"
#include "Game/Menus/Prefabs/CustomisePrefabs.h"
#include "Game/Menus/Prefabs/MenuBarPrefabs.h"
#include "Game/Menus/Prefabs/OwnedCarsPrefabs.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Platform/UiKit/UiControls.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using vantor::Ref;

namespace
{
// Makes a child and sets its position relative to the parent, so moving the parent carries it
// along.
ke::GameObject* Placed(ke::GameObject* parent, const char* name, float x, float y)
{
    Ref<ke::GameObject> object(MenuBarPrefabs::MakeChild(parent, name));
    Ref<ke::Transform>(object->get_transform())->set_localPosition(Vector3{x, y, 0.0f});
    return object.Get();
}

// The side bar's place as fractions of the screen: from the left edge, and from the top.
constexpr float kSideBarEdgeOffset = 0.06f;
constexpr float kSideBarTopOffset = 0.22f;

// A tap on a side button reaches the bar's click entry with the tapped button, which names its action.
void WireSideButtons(SideMenuBar* bar)
{
    Ref<SideMenuBar> side(bar);
    Ref<SideMenuBar::SpriteList> sprites(side->buttonSprites);
    // The condition also covers a bar without a sprite list: the loop then does not run and
    // nothing is wired.
    for (int32_t i = 0; sprites && i < sprites->Count(); ++i)
    {
        Ref<uikit::UISprite> sprite(sprites->At(i));
        Ref<ke::GameObject> button(sprite->GetGameObject());
        Ref<uikit::UIEventTrigger> trigger(button->AddComponent<uikit::UIEventTrigger>());
        if (!trigger->onClick)
            trigger->onClick = uikit::EventDelegate::List::New();
        Ref<uikit::EventDelegate> click(uikit::EventDelegate::New(side.Get(), vantor::StringNew("OnButtonClicked")));
        // One parameter slot is requested, which is why element 0 can be filled below. Without the
        // button in it, the shared OnButtonClicked could not tell which button was tapped.
        Ref<vantor::ArrayOf<Ref<uikit::EventDelegate::Parameter>>> parameters(click->GetParameters(1));
        Ref<uikit::EventDelegate::Parameter>(parameters->Elements()[0])->obj = button;
        uikit::EventDelegate::Add(trigger->onClick.Get(), click.Get());
    }
}

// Moves an object below the UI root, or leaves it where it is when the scene has no such root.
void UnderUiRoot(ke::GameObject* object)
{
    Ref<ke::GameObject> root(ke::GameObject::Find(vantor::StringNew(texts::kUiRootName)));
    if (!root)
        return;
    Ref<ke::Transform> transform(Ref<ke::GameObject>(object)->get_transform());
    transform->set_parent(root->get_transform());
    // Changing the parent keeps the size in the world, which alters the local scale: under a root
    // scaled to 0.002, a scale of 1 would turn into 500. Setting it back to one lets the object
    // shrink with the rest of the UI.
    transform->set_localScale(Vector3::One());
}
} // namespace

MainScreen* BuildMainScene(const PrefabHooks& hooks)
{
    UnderUiRoot(Ref<HeaderBar>(MenuBarPrefabs::BuildHeaderBar())->GetGameObject());
    {
        Ref<SideMenuBar> side(MenuBarPrefabs::BuildSideMenuBar());
        WireSideButtons(side.Get());
        UnderUiRoot(side->GetGameObject());
        // At the screen's left edge, its first button a little below the header, whatever the aspect.
        Ref<uikit::UIAnchor> anchor(Ref<ke::GameObject>(side->GetGameObject())->AddComponent<uikit::UIAnchor>());
        anchor->side = uikit::AnchorSide::TopLeft;
        // The vertical part is negated because y grows upwards and the anchor is the top corner.
        // On a 1920 x 1080 screen the bar sits about 115 pixels in and 238 down.
        anchor->relativeOffset = ke::Vector2{kSideBarEdgeOffset, -kSideBarTopOffset};
    }

    Ref<ke::GameObject> root(hooks.makeObject("MainScreen"));
    UnderUiRoot(root.Get());
    // The hook returns a general behaviour pointer; the cast holds because the class asked for is
    // MainScreen itself.
    Ref<MainScreen> screen(static_cast<MainScreen*>(hooks.addBehaviour(root.Get(), vantor::ClassOf<MainScreen>())));
    Ref<ke::GameObject> arrows(Placed(root.Get(), "Arrows", 0.0f, 0.0f));
    screen->previousArrow =
        OwnedCarsPrefabs::BuildButton(arrows.Get(), "Previous", 80, 120, screen.Get(), "PreviousCar");
    // BuildButton takes a size but no position, so the arrow is moved after it has been made. The
    // bottom buttons below follow the same two steps.
    Ref<ke::Transform>(screen->previousArrow->GetTransform())->set_localPosition(Vector3{-480.0f, 0.0f, 0.0f});
    screen->nextArrow = OwnedCarsPrefabs::BuildButton(arrows.Get(), "Next", 80, 120, screen.Get(), "NextCar");
    Ref<ke::Transform>(screen->nextArrow->GetTransform())->set_localPosition(Vector3{480.0f, 0.0f, 0.0f});
    screen->performanceLabel =
        Ref<ke::GameObject>(Placed(root.Get(), "Performance", 0.0f, -220.0f))->AddComponent<uikit::UILabel>();
    {
        Ref<ke::GameObject> badgeObject(Placed(root.Get(), "ClassBadge", 0.0f, 220.0f));
        // The badge, its swatch and the named label are joined here; the swatch sits on the
        // badge's own object, the label on a child.
        Ref<ClassBadge> badge(badgeObject->AddComponent<ClassBadge>());
        badge->swatch = badgeObject->AddComponent<uikit::UISprite>();
        badge->label = Ref<ke::GameObject>(MenuBarPrefabs::MakeChild(badgeObject.Get(), "Name"))
                           ->AddComponent<uikit::UILabel>();
        screen->classBadge = badge;
    }
    {
        Ref<ke::GameObject> slots(Placed(root.Get(), "Slots", 0.0f, -270.0f));
        Ref<GarageSlotIndicator> indicator(slots->AddComponent<GarageSlotIndicator>());
        Ref<uikit::UIGrid> grid(Ref<ke::GameObject>(MenuBarPrefabs::MakeChild(slots.Get(), "Dots"))
                                    ->AddComponent<uikit::UIGrid>());
        grid->cellWidth = 30.0f;
        indicator->dotGrid = grid;
        screen->slotIndicator = indicator;
    }
    const struct
    {
        const char* name;
        const char* method;
        float x;
    } buttons[] = {{"OwnedCars", "OpenOwnedCars", -300.0f}, {"View", "ToggleView", -150.0f},
                   {"Options", "GoToScene5", 0.0f},         {"Dealer", "GoToScene9", 150.0f},
                   {"Shop", "GoToScene24", 300.0f}};
    // A shared parent for the five buttons, so that one tween can move them together. They stand
    // 150 units apart and are 120 wide, which leaves gaps of 30.
    Ref<ke::GameObject> bottom(Placed(root.Get(), "Buttons", 0.0f, -300.0f));
    for (const auto& b : buttons)
    {
        Ref<uikit::UISprite> sprite(OwnedCarsPrefabs::BuildButton(bottom.Get(), b.name, 120, 60, screen.Get(), b.method));
        Ref<ke::Transform>(sprite->GetTransform())->set_localPosition(Vector3{b.x, 0.0f, 0.0f});
    }
    Ref<ke::Transform> rootTransform(root->get_transform());
    screen->menuA = MenuBarPrefabs::BuildExpandingIconBar(rootTransform.Get(), 90.0f);
    screen->menuB = MenuBarPrefabs::BuildExpandingIconBar(rootTransform.Get(), 90.0f);
    screen->menuC = MenuBarPrefabs::BuildExpandingIconBar(rootTransform.Get(), 90.0f);
    for (ExpandingIconBar* bar : {screen->menuA.Get(), screen->menuB.Get(), screen->menuC.Get()})
        Ref<ke::Transform>(Ref<ExpandingIconBar>(bar)->GetTransform())->set_parent(rootTransform.Get());

    // The customise mode: its two panels start hidden; the bottom buttons slide away while it is open.
    {
        Ref<TabMenuPanel> tabs(CustomisePrefabs::BuildTabMenu(root.Get()));
        // Hidden only after it is fully built; the screen keeps the pointer stored below so that
        // it can show the panel later.
        Ref<ke::GameObject>(tabs->GetGameObject())->SetActive(false);
        screen->tabMenu = tabs;
        Ref<UpgradeScreen> upgrades(CustomisePrefabs::BuildUpgradePanel(root.Get()));
        Ref<ke::GameObject>(upgrades->GetGameObject())->SetActive(false);
        screen->upgradeScreen = upgrades;
        Ref<uikit::TweenPosition> slide(bottom->AddComponent<uikit::TweenPosition>());
        // The start must equal the place given to the Buttons object above, y = -300, or the row
        // would jump when the slide begins. The end lies 120 units lower.
        slide->from = Vector3{0.0f, -300.0f, 0.0f};
        slide->to = Vector3{0.0f, -420.0f, 0.0f};
        // Takes the tab menu's own show time, so a change of that constant reaches this slide too.
        slide->duration = TabMenuPanel::kShowSeconds;
        slide->set_enabled(false);
        screen->customiseTween = slide;
    }

    // The camera is not put under the UI root, so its position is in world units and the UI's
    // scale does not affect it. The mover and the orbit control share this one object, and the
    // screen holds both.
    Ref<ke::GameObject> camera(hooks.makeObject("ShowroomCamera"));
    Ref<ke::Transform>(camera->get_transform())->set_position(Vector3{0.0f, 1.6f, -6.5f});
    camera->AddComponent<ke::Camera>();
    screen->cameraMover = camera->AddComponent<CameraMover>();
    screen->orbitCamera = camera->AddComponent<TouchOrbitCamera>();
    return screen.Get();
}
} // namespace game
