/*
 * Builds the career event screen: two labels, a clipped strip of pages that scrolls sideways and a
 * grid for buttons. It stores the parts the screen works with in its fields and leaves both grids
 * empty.
 */
#include "Game/Menus/Scenes/CareerEventScene.h"

#include "Managed/KavraEngine/Math/Vector4.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Ref;

CareerEventScreen* BuildCareerEventScene(const PrefabHooks& hooks)
{
    const PrefabBuilder b{hooks};
    Ref<ke::GameObject> root(b.Object("CareerEvents", PrefabBuilder::UiRoot()));
    Ref<CareerEventScreen> screen(b.Add<CareerEventScreen>(root.Get()));
    screen->seriesTitleLabel = b.Label(root.Get(), "SeriesTitle", 0.0f, 250.0f);
    screen->pageCounterLabel = b.Label(root.Get(), "Counter", 0.0f, -290.0f);
    Ref<ke::GameObject> pages(b.Object("Pages", root.Get(), 0.0f, 20.0f));
    screen->panel = b.Add<uikit::UIPanel>(pages.Get());
    screen->panel->SetClipping(uikit::Clipping::HardClip);
    screen->panel->SetBaseClipRegion(ke::Vector4{0.0f, 0.0f, 900.0f, 420.0f});
    Ref<uikit::UIScrollView> view(b.Add<uikit::UIScrollView>(pages.Get()));
    view->movement = uikit::ScrollMovement::Horizontal;
    screen->pageSpring = b.Add<uikit::SpringPanel>(pages.Get());
    // An enabled spring pulls the panel towards its target, so it stays off until a page move
    // needs it.
    screen->pageSpring->set_enabled(false);
    Ref<ke::GameObject> grid(b.Object("Grid", pages.Get()));
    screen->pageGrid = b.Add<uikit::UIGrid>(grid.Get());
    // Centres on children of its own object and looks for the scroll view among its parents, so it
    // belongs on the grid below Pages.
    screen->pageCentre = b.Add<uikit::UICenterScrollViewOnChild>(grid.Get());
    screen->buttonGrid = b.Add<uikit::UIGrid>(b.Object("Buttons", root.Get(), -430.0f, -220.0f));
    return screen.Get();
}
} // namespace game
