/*
 * Builds the options scene and the settings hub, each as one root object under the UI root with
 * its screen components on it. The options screen works through a second component on the same
 * object, the list, which in turn gets the grid and the scroll view. The hub only has buttons,
 * which reach their screen through handler names given as text.
 */
#include "Game/Menus/Scenes/OptionsScenes.h"

#include "Game/GameTexts.h"
#include "Game/Menus/Prefabs/PrefabBuilder.h"
#include "Managed/KavraEngine/Math/Vector4.h"
#include "Platform/UiKit/UiControls.h"
#include "Platform/UiKit/UiScrollView.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Ref;

namespace
{
// Looked up by name on each build. Without such an object the scene's root gets a null parent.
ke::GameObject* UiRoot()
{
    return ke::GameObject::Find(vantor::StringNew(texts::kUiRootName));
}

// A labelled button whose click runs the screen's handler by name.
void SceneButton(PrefabBuilder& b, ke::GameObject* parent, const char* name, float x,
                 ke::ScriptBehaviour* screen, const char* handler, const char* caption)
{
    Ref<ke::GameObject> object(b.Object(name, parent, x, 0.0f));
    Ref<uikit::UISprite> sprite(b.Sprite(object.Get(), 260, 80, 1));
    Ref<uikit::UILabel> label(b.Label(object.Get(), "Label", 0.0f, 0.0f, 240, 40));
    label->SetText(vantor::StringNew(caption));
    b.Clickable(sprite.Get(), screen, handler);
}
} // namespace

OptionsScreen* BuildOptionsScene(const PrefabHooks& hooks)
{
    PrefabBuilder b{hooks};
    Ref<ke::GameObject> root(b.Object("Options", UiRoot(), 0.0f, 0.0f));
    Ref<OptionsListScreen> list(b.Add<OptionsListScreen>(root.Get()));
    Ref<OptionsScreen> screen(b.Add<OptionsScreen>(root.Get()));
    Ref<ke::GameObject> view(b.Object("View", root.Get(), 0.0f, 100.0f));
    Ref<uikit::UIPanel> panel(b.Add<uikit::UIPanel>(view.Get()));
    panel->SetClipping(uikit::Clipping::SoftClip);
    // Centre y -210 and height 620 span y 100 down to -520 inside the view. The view sits at y
    // 100, so under the options root that is y 200 down to -420.
    panel->SetBaseClipRegion(ke::Vector4{0.0f, -210.0f, 900.0f, 620.0f});
    Ref<uikit::UIScrollView> scroll(b.Add<uikit::UIScrollView>(view.Get()));
    scroll->movement = uikit::ScrollMovement::Vertical;
    Ref<uikit::UIGrid> grid(b.Add<uikit::UIGrid>(b.Object("Grid", view.Get(), 0.0f, 0.0f)));
    grid->arrangement = uikit::GridArrangement::Vertical;
    // At 70 units a row, the 620 units of clip height show a little under nine rows at once.
    grid->cellHeight = 70.0f;
    list->grid = grid;
    list->scrollView = scroll;
    screen->list = list;
    return screen.Get();
}

SettingsHubScreen* BuildSettingsHubScene(const PrefabHooks& hooks)
{
    PrefabBuilder b{hooks};
    Ref<ke::GameObject> root(b.Object("SettingsHub", UiRoot(), 0.0f, 0.0f));
    Ref<SettingsHubScreen> screen(b.Add<SettingsHubScreen>(root.Get()));
    // The handler is found by its name, so renaming the screen's method means changing this text
    // too; the compiler will not notice. Buttons 260 wide at x -160 and 160 leave a gap of 60
    // between them.
    SceneButton(b, root.Get(), "AccountButton", -160.0f, screen.Get(), "OpenScene6",
                texts::kSettingsHubAccountText);
    SceneButton(b, root.Get(), "OptionsButton", 160.0f, screen.Get(), "OpenScene8",
                texts::kOptionsHeaderTitle);
    return screen.Get();
}
} // namespace game
