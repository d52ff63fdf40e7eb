#pragma once

// A row of icon tabs across a bar over one scrolling list whose rows belong to the selected tab. The
// screen sizes the bar, builds the tabs (one per name, from the tab prefab; the first is selected at once)
// and sets onTabSelected, which fills the list through AddListItem. Selecting a tab clears and hides the
// list, runs the callback and reveals the list after three end-of-frame waits, once the grid has laid the
// rows out; each reveal resets the scroll position and enables dragging.
//
// Tab width T = (W - 10 (n - 1)) / n rounded half to even for a bar of width W and n tabs (10 units of
// gap); the tab grid's cells are T + 10 wide and the grid sits at -W / 2 + T / 2, so the first tab's centre
// is T / 2 inside the bar's left edge.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Platform/UiKit/UiControls.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiScrollView.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/CoreLibrary/VoidCallback.h"

namespace game
{
struct TabButton;
using TabCallback = vantor::VoidCallback<TabButton*>;

struct TabButton : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(TabButton);

    static constexpr float kSelectedAlpha = 1.0f;
    static constexpr float kUnselectedAlpha = 0.5f;

    // Stored, in this order.
    vantor::Ref<TabCallback> onClick;
    vantor::Ref<uikit::UISprite> icon;
    vantor::Ref<uikit::UIWidget> background;
    vantor::Ref<uikit::UIRect> highlight;
    int32_t index;

    int32_t GetIndex() { return index; }
    void SetIndex(int32_t value) { index = value; }
    float GetAlpha();
    void SetAlpha(float alpha);
    void SetIconAtlas(uikit::UIAtlas* atlas);
    void SetIconName(vantor::ManagedString* name);
    vantor::ManagedString* GetIconName();
    void SetWidth(int32_t width);
    // The kit's click message.
    void OnClick();
};

struct TabbedListPanel : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(TabbedListPanel);

    static constexpr int32_t kTabGap = 10;
    static constexpr int32_t kListBottomInset = 110;
    static constexpr int32_t kRevealFrameWaits = 3;

    using AtlasList = vantor::List<vantor::Ref<uikit::UIAtlas>>;
    using TabList = vantor::List<vantor::Ref<TabButton>>;
    using NameList = vantor::List<vantor::Ref<vantor::ManagedString>>;

    // Stored, in this order.
    vantor::Ref<AtlasList> iconAtlases;
    vantor::Ref<TabCallback> onTabSelected;
    bool dragOnListGrid;
    int32_t selectedIndex;
    vantor::Ref<TabList> tabs;
    float itemHeight;
    vantor::Ref<uikit::UIGrid> tabGrid;
    vantor::Ref<uikit::UIGrid> listGrid;
    vantor::Ref<uikit::UIWidget> tabBar;
    vantor::Ref<uikit::UIScrollView> scrollView;
    vantor::Ref<uikit::UIRect> listRect;

    void Construct();
    void Start();
    void SetTabBarWidth(int32_t width);
    int32_t GetTabBarWidth();
    void CreateTabs(NameList* names);
    void SelectTab(TabButton* tab);
    void SelectTabAt(int32_t index);
    void AddListItem(kavraengine::Transform* item);
    void ClearList();
    void ShowList(bool delayed);
    void ShowListNow();
    void EnableListDrag();
    void UpdateTabHighlights();
    uikit::UIScrollView* GetScrollView() { return scrollView.Get(); }
    uikit::UIGrid* GetListGrid() { return listGrid.Get(); }

    // The tab width for a bar width and a tab count (count 1 or more).
    static int32_t TabWidth(int32_t barWidth, int32_t count);
};
} // namespace game
