/*
 * Builds the mode select screen and returns it ready for use. The objects are made from the root
 * down, and the screen learns of its grid, scroll view, centring helper and dots only at the end,
 * through its setters.
 */
#include "Game/Menus/Scenes/ModeSelectScene.h"

#include "Game/Menus/Prefabs/RaceRoadPrefabs.h"
#include "Managed/KavraEngine/Math/Vector4.h"
#include "Platform/UiKit/UiControls.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiScrollView.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Ref;

ModeSelectScreen* BuildModeSelectScene(const PrefabHooks& hooks)
{
    const PrefabBuilder b{hooks};
    Ref<ke::GameObject> root(b.Object("ModeSelect", PrefabBuilder::UiRoot()));
    Ref<ModeSelectScreen> screen(b.Add<ModeSelectScreen>(root.Get()));
    Ref<ke::GameObject> modes(b.Object("Modes", root.Get()));
    Ref<uikit::UIPanel> panel(b.Add<uikit::UIPanel>(modes.Get()));
    panel->SetClipping(uikit::Clipping::HardClip);
    // Centre x and y, then width and height: the panel shows x -568 to 568 and y -280 to 280.
    panel->SetBaseClipRegion(ke::Vector4{0.0f, 0.0f, 1136.0f, 560.0f});
    Ref<uikit::UIScrollView> view(b.Add<uikit::UIScrollView>(modes.Get()));
    view->movement = uikit::ScrollMovement::Horizontal;
    Ref<ke::GameObject> gridObject(b.Object("Grid", modes.Get()));
    Ref<uikit::UIGrid> grid(b.Add<uikit::UIGrid>(gridObject.Get()));
    // With the middle page centred on x 0 it covers -300 to 300, which leaves 268 units of the
    // clipped panel on either side for its neighbours.
    grid->cellWidth = 600.0f;
    grid->cellHeight = 640.0f;
    Ref<uikit::UICenterScrollViewOnChild> centre(b.Add<uikit::UICenterScrollViewOnChild>(gridObject.Get()));
    Ref<PageDots> dots(b.Add<PageDots>(b.Object("Dots", root.Get(), 0.0f, -300.0f)));
    screen->SetModeGrid(grid.Get());
    screen->SetScrollView(view.Get());
    screen->SetCenterOnChild(centre.Get());
    screen->SetDotIndicator(dots.Get());
    return screen.Get();
}
} // namespace game
