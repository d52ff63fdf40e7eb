#pragma once

// The kit's layout and value controls.
//
//   UIGrid         lays its children out in cells from its top left: child k of a horizontal grid with
//                  maxPerLine m sits at (column x cellWidth, -row x cellHeight), column k mod m, row k div m
//                  (vertical: the other way round; maxPerLine 0: one line); z is kept. Inactive children
//                  take no cell while hideInactive; alphabetic sorting orders by object name.
//   UIProgressBar  a value 0..1 (stepped by numberOfSteps >= 2) shown by its foreground widget (a filled
//                  sprite's fill amount, any other widget's width or height as a share of the
//                  background's) and its thumb; the change list runs when the value changes.
//   UISlider       a progress bar that a press or drag on its collider sets from the touch, projected on
//                  the bar through the camera that draws it.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace uikit
{
enum class GridArrangement : int32_t
{
    Horizontal = 0,
    Vertical = 1,
};

enum class GridSorting : int32_t
{
    None = 0,       // child order
    Alphabetic = 1, // by object name, ordinal
};

enum class ProgressFill : int32_t
{
    LeftToRight = 0,
    RightToLeft = 1,
    BottomToTop = 2,
    TopToBottom = 3,
};

struct UIGrid : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(UIGrid);
    // Stored.
    GridArrangement arrangement;
    GridSorting sorting;
    Pivot pivot; // top left
    int32_t maxPerLine;
    float cellWidth;
    float cellHeight;
    bool hideInactive;
    // Run after each layout.
    vantor::Ref<vantor::Action> onReposition;
    // Run time.
    bool m_Reposition;

    // Parents the object's transform under the grid (its local position kept) and asks for a layout.
    void AddChild(kavraengine::Transform* child);
    // Takes the child out of the grid (unparented at once, the object lives on); false when it was not one.
    bool RemoveChild(kavraengine::Transform* child);
    // The i-th laid-out child, or null.
    kavraengine::Transform* GetChild(int32_t index);
    // The children that take cells, in layout order (a new list).
    vantor::List<vantor::Ref<kavraengine::Transform>>* GetChildList();
    // Lays the children out now.
    void Reposition();
    // Asks for a layout in the grid's next update (false: forgets a pending one).
    void RequestReposition(bool request = true) { m_Reposition = request; }
};

struct UIProgressBar : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(UIProgressBar);
    static vantor::Ref<UIProgressBar> current;
    // Stored.
    vantor::Ref<UIWidget> mFG;
    vantor::Ref<UIWidget> mBG;
    vantor::Ref<kavraengine::Transform> thumb;
    float mValue;
    ProgressFill mFill;
    int32_t numberOfSteps;
    vantor::Ref<EventDelegate::List> onChange;
    // Run time.
    bool m_Dirty;

    // The value, snapped to the steps when there are two or more.
    float GetValue();
    // Clamped to 0..1 (NaN: 0); the change list runs when the (stepped) value changed.
    void SetValue(float value);
    ProgressFill GetFillDirection() { return mFill; }
    void SetFillDirection(ProgressFill fill);
    // The foreground's and background's alpha (the foreground's when it has one).
    float GetAlpha();
    void SetAlpha(float alpha);
    bool IsHorizontal() { return mFill == ProgressFill::LeftToRight || mFill == ProgressFill::RightToLeft; }
    bool IsInverted() { return mFill == ProgressFill::RightToLeft || mFill == ProgressFill::TopToBottom; }
    // Shows the value on the foreground and the thumb now.
    void ForceUpdate();
    // The value of a world point projected on the bar (its background's, else its foreground's, rectangle).
    float ValueAtWorldPoint(const Vector3f& world);
};

struct UISlider : UIProgressBar
{
    VANTOR_DECLARE_CLASS(UISlider);

    // Sets the value from a screen point, through the camera that draws the bar; false when it misses the
    // bar's plane.
    bool SetValueFromScreen(float x, float y);
    // The current touch's point (a press or drag notice on the bar or its thumb).
    void SetValueFromTouch();
};

// Put on a slider's thumb (when it has a collider) at the slider's start: presses and drags on the thumb
// move the slider too.
struct UISliderThumb : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(UISliderThumb);
    vantor::Ref<UISlider> slider;
};
} // namespace uikit

VANTOR_DECLARE_ENUM(uikit::GridArrangement);
VANTOR_DECLARE_ENUM(uikit::GridSorting);
VANTOR_DECLARE_ENUM(uikit::ProgressFill);
