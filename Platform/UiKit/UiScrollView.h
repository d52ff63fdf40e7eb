#pragma once

// The kit's scrolling: scroll views that a finger drags and flicks, the drag forwarders on the objects
// that take the touches, the centring of a scroll view on one of its grid's children and the spring that
// moves a panel to a target.
//
//   UIScrollView               on a clipped panel's object. A drag moves the panel's transform by the
//                              touch's movement on the panel's plane (along the allowed axes) and its
//                              clip offset the other way, so the clip window stays on screen and no
//                              widget geometry is rebuilt. The content is the widgets below the panel.
//                              After the release the content glides on its momentum, which decays on the
//                              unscaled frame time; content beyond its bounds springs back (or stops at
//                              them without the spring effect).
//   UIDragScrollView           on an object with a collider below a scroll view: hands the object's press
//                              and drag notifications to the scroll view.
//   UICenterScrollViewOnChild  on the scroll view's grid: springs the content so that a child's centre
//                              meets the panel's centre, when asked and after each drag.
//   SpringPanel                on a panel's object: moves it to a target by a share of the remaining
//                              distance each unscaled step.
//
// Momentum is kept in the panel's units per frame of 60 Hz (what GetCurrentMomentum reports):
//   kDragMomentumBlend   0.5: each frame of a drag the momentum moves half way toward that frame's movement
//                        (brought to a 60 Hz frame), so it follows the finger over two or three frames
//                        and a finger held still lets it fall to nothing.
//   kMomentumDampening   9 per second: after the release the momentum is multiplied by e^(-9 dt) each
//                        step and the content moves by its integral over the step. A flick of 300 pixels
//                        over 4 frames leaves 70.3 units a frame at the lift; it falls below 0.01 in 60
//                        frames and comes to rest (below kRestMomentum) in 75, after gliding 469 units.
//   kRestMomentum        0.001: below it the momentum is 0 and the content is at rest.
//   kSpringBackStrength  13: the spring that brings content beyond its bounds back within them.
//   kOverDragFactor      0.5: with the spring effect a drag that takes content further beyond its bounds
//                        moves it by half the finger's movement.
//   kSpringLandDistance  0.01 units: a spring this near its target lands on it exactly.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Bounds.h"
#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Runtime/Foundation/Math/Vector3f.h"

class GameObject;
class Transform;

namespace uikit
{
inline constexpr float kDragMomentumBlend = 0.5f;
inline constexpr float kMomentumDampening = 9.0f; // [1/s]
inline constexpr float kRestMomentum = 0.001f;    // [units per 60 Hz frame]
inline constexpr float kSpringBackStrength = 13.0f;
inline constexpr float kOverDragFactor = 0.5f;
inline constexpr float kSpringLandDistance = 0.01f; // [units]
inline constexpr float kDefaultSpringStrength = 10.0f;
inline constexpr float kDefaultCentreSpringStrength = 8.0f;
// The frame the momentum is measured in.
inline constexpr float kMomentumFrame = 1.0f / 60.0f; // [s]

enum class ScrollMovement : int32_t
{
    Horizontal = 0,
    Vertical = 1,
    Unrestricted = 2,
};

enum class DragEffect : int32_t
{
    None = 0,
    Momentum = 1,
    MomentumAndSpring = 2,
};

struct UICenterScrollViewOnChild;

struct SpringPanel : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(SpringPanel);
    // The spring whose finished callback runs (null outside it).
    static vantor::Ref<SpringPanel> current;
    kavraengine::Vector3 target; // local position
    float strength;              // default 10; 0, below 0 or NaN: finishes at the next step without moving
    vantor::Ref<vantor::Action> onFinished;
    // Run time: the panel on its object, once found.
    vantor::Ref<UIPanel> m_Panel;

    // Adds a spring to the object (or reuses its own), sets the target and strength and enables it.
    static SpringPanel* Begin(kavraengine::GameObject* gameObject, kavraengine::Vector3 target,
                              float strength);
    static SpringPanel* Begin(::GameObject& gameObject, const Vector3f& target, float strength);
    // One step of delta seconds (what the update does with the unscaled frame time).
    void Step(float delta);
};

struct UIScrollView : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(UIScrollView);
    // Stored.
    ScrollMovement movement;
    DragEffect dragEffect;    // default MomentumAndSpring
    bool restrictWithinPanel; // default true
    bool disableDragIfFits;
    vantor::Ref<vantor::Action> onDragStarted;
    vantor::Ref<vantor::Action> onDragFinished;
    vantor::Ref<vantor::Action> onMomentumMove;
    vantor::Ref<vantor::Action> onStoppedMoving;
    // Run time.
    vantor::Ref<UIPanel> m_Panel;
    vantor::Ref<UICenterScrollViewOnChild> m_Centre;      // the enabled centring of its grid, if any
    vantor::Ref<kavraengine::GameObject> m_PressedObject; // what the finger pressed (its lift ends the drag)
    kavraengine::Vector3 m_Momentum;                      // [units per 60 Hz frame]
    kavraengine::Vector3 m_FrameMove;                     // the drag's movement in this frame
    kavraengine::Vector3 m_BoundsMin;
    kavraengine::Vector3 m_BoundsMax;
    bool m_BoundsValid;
    bool m_HasContent;
    bool m_Pressed;
    bool m_Dragging;
    bool m_Moving;   // a drag happened and the content has not come to rest since
    bool m_HaltNext; // a press without a drag ended: the glide stops at the next step
    bool m_Warned;

    // The panel on its object when it clips (null otherwise, with one log line).
    UIPanel* GetPanel();
    bool CanMoveHorizontally() { return movement != ScrollMovement::Vertical; }
    bool CanMoveVertically() { return movement != ScrollMovement::Horizontal; }
    // The content's bounds in the panel's space (cached until InvalidateBounds, a press or a reset).
    kavraengine::Bounds GetBounds();
    void InvalidateBounds() { m_BoundsValid = false; }
    // The content fits in the view along every allowed axis.
    bool Fits();

    kavraengine::Vector3 GetCurrentMomentum() { return m_Momentum; }
    void SetCurrentMomentum(kavraengine::Vector3 momentum);
    bool IsDragging() { return m_Dragging; }

    // Moves the content by an offset in the panel's space (the panel's transform and, the other way, its
    // clip offset).
    void MoveRelative(kavraengine::Vector3 relative);
    // Moves it by a world-space offset.
    void MoveAbsolute(kavraengine::Vector3 absolute);
    // Brings the content within its bounds along the allowed axes, at once or by the spring; false when it
    // was within them.
    bool RestrictWithinBounds(bool instant);
    // x, y in 0..1 of the scrollable range (0: the content's left and top edges at the view's; 1: its right
    // and bottom edges); only the allowed axes move; the momentum and a running spring stop.
    void SetDragAmount(float x, float y);
    // The content's first row or column at the panel's start edge, momentum 0.
    void ResetPosition();
    // After the content changed: its bounds found again and the content brought within them at once.
    void UpdatePosition();

    // The notifications a drag-scroll view hands over (the current touch's points). A press whose object
    // is destroyed before the lift ends at the next step as a lift would.
    void Press(bool pressed);
    void Drag();
    // Moves the content by a screen-pixel movement of the touch at (x, y) (after the movement).
    void DragBy(float x, float y, float dx, float dy);
    // One step of delta seconds after the notifications of the frame (what the update does).
    void Step(float delta);
};

struct UIDragScrollView : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(UIDragScrollView);
    vantor::Ref<UIScrollView> scrollView; // found in the parents at start when unset

    // The scroll view, found when unset; null when there is none.
    UIScrollView* GetScrollView();
    // Of several on one object only the first enabled one hands the notifications over.
    bool IsForwarder();
};

struct UICenterScrollViewOnChild : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(UICenterScrollViewOnChild);

    // The callback with the centred object.
    struct OnCenterCallback : vantor::MulticastDelegate
    {
        VANTOR_DECLARE_CLASS(OnCenterCallback);
    };

    float springStrength; // default 8
    vantor::Ref<OnCenterCallback> onCenter;
    vantor::Ref<kavraengine::GameObject> centeredObject;
    // Run time.
    vantor::Ref<UIScrollView> m_ScrollView;

    // The scroll view above its object, once found.
    UIScrollView* GetScrollView();
    // Springs the content so that the child's centre meets the panel's centre and runs onCenter at once
    // with the child; a transform that is not a child of its object does nothing (one log line).
    void CenterOn(kavraengine::Transform* target);
    void CenterOn(::Transform& target);
    // Centres on the active child nearest the panel's centre (none: nothing).
    void Recenter();
};
} // namespace uikit

VANTOR_DECLARE_ENUM(uikit::ScrollMovement);
VANTOR_DECLARE_ENUM(uikit::DragEffect);
