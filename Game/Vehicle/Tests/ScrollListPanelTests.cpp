// The scroll list panel: cells sized from the clip widget and the row height, the panel clipped to the
// widget, the dragging flag following the scroll view's drag start and end, rows added at unit scale, and
// a panel without its parts.

#include "Game/Vehicle/ScrollListPanel.h"
#include "Game/Vehicle/Tests/ShowroomTestSupport.h"
#include "Platform/Vantor/VantorDelegate.h"

namespace scrolllisttest
{
namespace
{
namespace ke = kavraengine;
using game::ScrollListPanel;
using vantor::Ref;

// Checks how a scroll list lays out its rows, clips its panel and tracks dragging, on a small
// hierarchy built in code. The root carries the list, its panel and its scroll view, with the clip
// widget and the grid as children. SetRowHeight comes first in the tests, since it sizes the cells
// from the widget; rows are then added and the grid is repositioned to give them their places.
class ScrollListPanelTest : public showroomtest::ShowroomTest
{
protected:
    void SetUp() override
    {
        ShowroomTest::SetUp();
        ::GameObject& root = MakeObject("List");
        list = AddBehaviour<ScrollListPanel>(root);
        list->panel = AddBehaviour<uikit::UIPanel>(root);
        list->scrollView = AddBehaviour<uikit::UIScrollView>(root);
        ::GameObject& clip = MakeObject("Clip");
        clip.GetTransform().SetParent(&root.GetTransform());
        list->clipWidget = AddBehaviour<uikit::UIWidget>(clip);
        list->clipWidget->SetWidth(700);
        list->clipWidget->SetHeight(400);
        // An offset away from the origin, so the test can tell that the clip region follows the
        // widget's position and not just its size.
        Ref<ke::Transform>(ManagedTransform(clip))->set_localPosition(ke::Vector3{20.0f, -10.0f, 0.0f});
        ::GameObject& gridObject = MakeObject("Grid");
        gridObject.GetTransform().SetParent(&root.GetTransform());
        list->grid = AddBehaviour<uikit::UIGrid>(gridObject);
        list->grid->arrangement = uikit::GridArrangement::Vertical; // a list's grid, as its scene sets it
    }
    ScrollListPanel* list = nullptr;
};

TEST_F(ScrollListPanelTest, RowHeightSizesTheCellsAndClipsThePanel)
{
    EXPECT_EQ(list->GetItemWidth(), 700);
    list->SetRowHeight(220);
    EXPECT_FLOAT_EQ(list->grid->cellWidth, 700.0f);
    EXPECT_FLOAT_EQ(list->grid->cellHeight, 220.0f);
    EXPECT_TRUE(list->panel->IsClipped());
    // The region holds the centre in x and y and the size in z and w, here 20, -10, 700 and 400.
    const ke::Vector4 region = list->panel->GetBaseClipRegion();
    EXPECT_FLOAT_EQ(region.x, 20.0f);
    EXPECT_FLOAT_EQ(region.y, -10.0f);
    EXPECT_FLOAT_EQ(region.z, 700.0f);
    EXPECT_FLOAT_EQ(region.w, 400.0f);
}

TEST_F(ScrollListPanelTest, TheDraggingFlagFollowsTheScrollView)
{
    list->SetRowHeight(100);
    EXPECT_FALSE(list->IsDragging());
    // Asserted rather than expected, so the test stops here instead of invoking a null delegate
    // below.
    ASSERT_NE(list->scrollView->onDragStarted.Get(), nullptr);
    ASSERT_NE(list->scrollView->onDragFinished.Get(), nullptr);
    // Invokes the scroll view's delegate directly, so no touch input or frame is needed.
    vantor::DelegateInvoke<void>(list->scrollView->onDragStarted.Get());
    EXPECT_TRUE(list->IsDragging());
    vantor::DelegateInvoke<void>(list->scrollView->onDragFinished.Get());
    EXPECT_FALSE(list->IsDragging());
}

TEST_F(ScrollListPanelTest, RowsJoinTheGridAtUnitScale)
{
    list->SetRowHeight(100);
    for (int i = 0; i < 3; ++i)
    {
        ::GameObject& row = MakeObject("Row");
        Ref<ke::Transform> transform(ManagedTransform(row));
        // A scale other than one, so the checks below prove that AddItem resets it.
        transform->set_localScale(ke::Vector3{3.0f, 3.0f, 3.0f});
        list->AddItem(transform.Get(), 99);
        EXPECT_EQ(Ref<ke::Transform>(transform->get_parent()).Get(), Ref<ke::Transform>(list->grid->GetTransform()).Get());
        const ke::Vector3 scale = transform->get_localScale();
        EXPECT_FLOAT_EQ(scale.x, 1.0f);
        EXPECT_FLOAT_EQ(scale.z, 1.0f);
    }
    Ref<uikit::UIGrid> grid(list->grid);
    grid->Reposition();
    // Rows run downwards from zero by the cell height, so the third child, index 2, sits at -2 *
    // 100 = -200.
    EXPECT_FLOAT_EQ(Ref<ke::Transform>(grid->GetChild(2))->get_localPosition().y, -200.0f);
}

// Passes when none of the calls raises: the width reads as 0, and both a null row and a real row
// are accepted without a grid to hold them.
TEST_F(ScrollListPanelTest, APanelWithoutItsPartsIsLeftAlone)
{
    ::GameObject& bare = MakeObject("Bare");
    Ref<ScrollListPanel> empty(AddBehaviour<ScrollListPanel>(bare));
    EXPECT_EQ(empty->GetItemWidth(), 0);
    empty->SetRowHeight(220);
    empty->AddItem(nullptr, 0);
    ::GameObject& row = MakeObject("Row");
    empty->AddItem(ManagedTransform(row), 0);
    EXPECT_FALSE(empty->IsDragging());
}
} // namespace
} // namespace scrolllisttest
