#pragma once

// A vertical scroll list of the menus: a clip widget that gives the list its size, a grid that stacks the
// rows, the scroll view that drags them and a dragging flag that row buttons read to tell a drag from a
// tap. SetRowHeight sizes the grid's cells from the clip widget (full width, the given height), clips the
// panel to the widget and binds the scroll view's drag start and end to the flag; AddItem puts a row in
// the grid at unit scale and brings the list back to its first row.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiControls.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiScrollView.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct ScrollListPanel : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(ScrollListPanel);
    vantor::Ref<uikit::UIWidget> clipWidget;
    vantor::Ref<uikit::UIGrid> grid;
    vantor::Ref<uikit::UIScrollView> scrollView;
    vantor::Ref<uikit::UIPanel> panel;
    bool isDragging;

    // The clip widget's width (0 without one).
    int32_t GetItemWidth();
    // [Limit: parts that are missing are skipped]
    void SetRowHeight(int32_t height);
    // The index is not read: rows take the grid's order.
    void AddItem(kavraengine::Transform* item, int32_t index);
    bool IsDragging() const { return isDragging; }
    void OnDragStarted();
    void OnDragFinished();
};
} // namespace game
