/*
 * Builds the achievements screen with its tabbed list panel, and the grid and cell prefabs, all
 * through PrefabBuilder. The scene builder makes the tab bar and the clipped scroll view, stores
 * them in the TabbedListPanel and hands that panel to the screen last. The prefab builders give
 * their root no parent and return it to the caller.
 */
#include "Game/Menus/Scenes/AchievementsScene.h"

#include "Game/GameTexts.h"
#include "Game/Menus/Prefabs/PopupPrefabs.h"
#include "Managed/KavraEngine/Math/Vector4.h"
#include "Platform/UiKit/UiScrollView.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Ref;

AchievementsScreen* BuildAchievementsScene(const PrefabHooks& hooks)
{
    PrefabBuilder b{hooks};
    Ref<ke::GameObject> root(
        b.Object("Achievements", ke::GameObject::Find(vantor::StringNew(texts::kUiRootName)), 0.0f, 0.0f));
    Ref<AchievementsScreen> screen(b.Add<AchievementsScreen>(root.Get()));
    Ref<ke::GameObject> panelObject(b.Object("TabPanel", root.Get(), 0.0f, 0.0f));
    Ref<TabbedListPanel> panel(b.Add<TabbedListPanel>(panelObject.Get()));
    Ref<ke::GameObject> bar(b.Object("Bar", panelObject.Get(), 0.0f, 250.0f));
    panel->tabBar = b.Sprite(bar.Get(), 900, 80, 1);
    panel->tabGrid = b.Add<uikit::UIGrid>(b.Object("Tabs", bar.Get(), 0.0f, 0.0f));
    Ref<ke::GameObject> view(b.Object("View", panelObject.Get(), 0.0f, -50.0f));
    Ref<uikit::UIPanel> clip(b.Add<uikit::UIPanel>(view.Get()));
    clip->SetClipping(uikit::Clipping::SoftClip);
    // Centre x and y, then width and height. Around the view's centre at -50 the clip reaches from
    // -290 to 190, which keeps the list 20 units below the bar, whose lower edge is at 210.
    clip->SetBaseClipRegion(ke::Vector4{0.0f, 0.0f, 940.0f, 480.0f});
    Ref<uikit::UIScrollView> scroll(b.Add<uikit::UIScrollView>(view.Get()));
    scroll->movement = uikit::ScrollMovement::Vertical;
    panel->scrollView = scroll;
    Ref<uikit::UIGrid> list(b.Add<uikit::UIGrid>(b.Object("List", view.Get(), 0.0f, 0.0f)));
    list->arrangement = uikit::GridArrangement::Vertical;
    panel->listGrid = list;
    // Same centre and size as the clip region; change them together.
    panel->listRect = b.Sprite(b.Object("ListArea", panelObject.Get(), 0.0f, -50.0f), 940, 480, 0);
    screen->tabPanel = panel;
    return screen.Get();
}

ke::GameObject* BuildAchievementGridPrefab(const PrefabHooks& hooks)
{
    PrefabBuilder b{hooks};
    Ref<ke::GameObject> root(b.Object("AchievementGrid", nullptr, 0.0f, 0.0f));
    Ref<AchievementGrid> grid(b.Add<AchievementGrid>(root.Get()));
    grid->grid = b.Add<uikit::UIGrid>(b.Object("Cells", root.Get(), 0.0f, 0.0f));
    return root.Get();
}

ke::GameObject* BuildAchievementCellPrefab(const PrefabHooks& hooks)
{
    PrefabBuilder b{hooks};
    Ref<ke::GameObject> root(b.Object("AchievementCell", nullptr, 0.0f, 0.0f));
    b.Sprite(root.Get(), 180, 160, 1);
    Ref<AchievementRow> row(b.Add<AchievementRow>(root.Get()));
    row->textLabel = b.Label(root.Get(), "Text", 0.0f, 30.0f, 170, 80);
    row->rewardLabel = b.Label(root.Get(), "Reward", 0.0f, -50.0f, 170, 30);
    // Both markers share one spot in the cell's upper right corner, so they cover each other if
    // both are active.
    row->doneMarker = b.Object("Done", root.Get(), 70.0f, 60.0f);
    row->pendingMarker = b.Object("Pending", root.Get(), 70.0f, 60.0f);
    return root.Get();
}
} // namespace game
