// The kit's scroll views, drag-scroll views, centring on a child and spring panels.

#include "Platform/UiKit/UiScrollView.h"

#include <cmath>

#include "Managed/KavraEngine/Application/Time.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/UiKit/UiKitInternal.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace uikit
{
using vantor::kFieldPrivate;
using vantor::kFieldPublic;
using vantor::kTypePublic;
using vantor::Method;
using vantor::Ref;

namespace ke = kavraengine;

// Set only while Step calls onFinished, then put back to what it was before, so a callback can ask
// which spring has landed.
Ref<SpringPanel> SpringPanel::current;

namespace
{
// A touch movement beyond this many pixels in one notification is no finger's: it is ignored.
constexpr float kMaxDragPixels = 100000.0f;
// Offsets below this many units leave content where it is (float noise of the bounds).
constexpr float kBoundsSlack = 0.001f;
// The deepest parent walk of the finders.
constexpr int kMaxParentWalk = 1024;

Vector3f V(const ke::Vector3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

ke::Vector3 K(const Vector3f& v)
{
    return ke::Vector3{v.x, v.y, v.z};
}

// Gate for vectors that come from callers or from a projection. One NaN or infinite component
// written to a transform would carry into every later position computed from it.
bool Finite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

float Length(const Vector3f& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// The step's seconds: NaN, infinite and negative steps count as none.
float StepSeconds(float delta)
{
    // Comparisons with NaN are false, so the first test already turns NaN away; isfinite is there
    // for positive infinity.
    return delta >= 0.0f && std::isfinite(delta) ? delta : 0.0f;
}

::Transform* NativeOf(ke::Transform* transform)
{
    // cachedPtr is read only after the wrapper has passed the null test, so a null result covers
    // both no wrapper and one whose engine object is gone.
    return vantor::EngineObjectIsNull(transform) ? nullptr : static_cast<::Transform*>(transform->cachedPtr);
}

// A kept reference can outlast the component it names, so cached references are read through here
// and not by ref.ptr. The reference itself is left as it is; callers search again and overwrite
// it.
template <class T> T* Alive(Ref<T>& ref)
{
    return vantor::EngineObjectIsNull(ref.ptr) ? nullptr : ref.ptr;
}

// A displacement in the transform's own space as a change of its local position, and back.
Vector3f ToParent(const ::Transform& transform, const Vector3f& own)
{
    // Scale comes first, then rotation, the order in which a local transform applies them. With
    // scale 2 and a quarter turn about z, an own displacement of (10, 0, 0) becomes (20, 0, 0) and
    // then (0, 20, 0).
    const Vector3f scale = transform.GetLocalScale();
    return RotateVectorByQuat(transform.GetLocalRotation(),
                              Vector3f(own.x * scale.x, own.y * scale.y, own.z * scale.z));
}

Vector3f FromParent(const ::Transform& transform, const Vector3f& parent)
{
    // Undoes ToParent in reverse order: rotate back by the conjugate, then divide by the scale. An
    // axis with scale 0 yields 0, since dividing there would give infinity or NaN.
    const Vector3f scale = transform.GetLocalScale();
    const Vector3f r = RotateVectorByQuat(Conjugate(transform.GetLocalRotation()), parent);
    return Vector3f(scale.x != 0.0f ? r.x / scale.x : 0.0f, scale.y != 0.0f ? r.y / scale.y : 0.0f,
                    scale.z != 0.0f ? r.z / scale.z : 0.0f);
}

// Moves the panel's object to a new local position; the panel's clip offset moves the other way, so
// its clip window stays where it was on screen.
void MovePanelTo(::Transform& transform, UIPanel* panel, const Vector3f& local)
{
    // The displacement has to be taken before SetLocalPosition, as it is measured from the old
    // position. The clip offset is in the panel's own space, hence FromParent: with scale 1, a
    // move of 30 in x takes a clip offset of 5 to -25.
    const Vector3f own = FromParent(transform, local - transform.GetLocalPosition());
    transform.SetLocalPosition(local);
    if (panel != nullptr && (own.x != 0.0f || own.y != 0.0f))
        panel->SetClipOffset(ke::Vector2{panel->mClipOffset.x - own.x, panel->mClipOffset.y - own.y});
}

// The first kit component of the class on the object or above it.
template <class T> T* FindInParents(::Transform* at)
{
    // The walk starts at the object itself, so a component there wins over one higher up, and the
    // nearest one wins in general. The count bounds the loop whatever the parent chain looks like.
    for (int walked = 0; at != nullptr && walked < kMaxParentWalk; at = at->GetParent(), ++walked)
        if (::GameObject* gameObject = at->GetGameObjectPtr())
            if (T* found = FindKit<T>(*gameObject))
                return found;
    return nullptr;
}

// The scroll view a component keeps, found on its object or above it when unset or gone.
UIScrollView* CachedScrollView(ke::Component* component, Ref<UIScrollView>& cache)
{
    // A live cached view is kept without a new search, even if the component has since been moved
    // under another parent. A failed search stores null, so the next call walks the parents again.
    if (UIScrollView* view = Alive(cache))
        return view;
    UIScrollView* found = FindInParents<UIScrollView>(NativeTransform(component));
    cache = found;
    return found;
}

ke::GameObject* WrapperOf(::GameObject* gameObject)
{
    return gameObject != nullptr ? static_cast<ke::GameObject*>(ScriptingWrapperForObject(gameObject))
                                 : nullptr;
}

// The centre of the child in the panel's space: of its widgets' bounds, else its position.
Vector3f CentreIn(::Transform& child, const ::Transform& panel)
{
    // The widgets' bounds are preferred because an object's position need not be the middle of
    // what it shows: widgets from x 100 to 300 give 200 wherever the pivot is.
    Vector3f low, high;
    if (WidgetBoundsIn(child, panel, low, high))
        return Vector3f((low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f);
    return panel.InverseTransformPoint(child.GetPosition());
}

Vector3f ViewCentre(UIPanel* panel)
{
    // The middle of the clip window, in the same panel space as CentreIn, so the two can be
    // subtracted. z is 0 and plays no part: CenterOn clears it from the offset and Recenter
    // compares x and y only.
    const UiRect view = PanelClipRegion(panel);
    return Vector3f((view.x0 + view.x1) * 0.5f, (view.y0 + view.y1) * 0.5f, 0.0f);
}

// How far content from lo to hi must move (relative to the view from viewLo to viewHi) to lie within it:
// content that fits sits at the start edge (the high one when startHigh), larger content may not leave
// a gap at either edge.
float AxisOffset(float lo, float hi, float viewLo, float viewHi, bool startHigh)
{
    // With a view from 0 to 100, content from 20 to 60 fits and gets -20, or 40 when startHigh.
    // Content from 10 to 150 is larger and leaves a gap at the low edge: -10. Content from -80 to
    // 70 leaves one at the high edge: 30. Content from -20 to 130 covers the view and gets 0.
    float offset = 0.0f;
    if (hi - lo <= viewHi - viewLo)
        offset = startHigh ? viewHi - hi : viewLo - lo;
    else if (lo > viewLo)
        offset = viewLo - lo;
    else if (hi < viewHi)
        offset = viewHi - hi;
    // Without this cut, rounding noise would count as content out of bounds, and
    // RestrictWithinBounds would stop momentum and start a spring for a move that cannot be seen.
    return std::fabs(offset) < kBoundsSlack ? 0.0f : offset;
}

// Where the ray through a screen point meets the plane; false when it misses.
bool OnPlane(const ::Camera& camera, float x, float y, const Vector3f& origin, const Vector3f& normal,
             Vector3f& point)
{
    const Ray ray = camera.ScreenPointToRay(Vector3f(x, y, 0.0f));
    // The cosine-like factor between ray and plane normal; near 0 the ray runs along the plane and
    // the division below would blow up. The negated comparison also rejects NaN.
    const float facing = Dot(normal, ray.direction);
    if (!(std::fabs(facing) > 1e-12f))
        return false;
    // Distance along the ray to the plane: a ray from z -10 pointing along +z towards a plane at z
    // 0 with normal +z gives 10 / 1 = 10. Callers may use point only when the result is true.
    const float distance = Dot(normal, origin - ray.origin) / facing;
    if (!std::isfinite(distance))
        return false;
    point = ray.GetPoint(distance);
    return Finite(point);
}

bool SpringRunning(::GameObject& gameObject)
{
    // A spring that has landed or been stopped stays on its object disabled, so finding the
    // component is not enough; it must also be enabled.
    SpringPanel* spring = FindKit<SpringPanel>(gameObject);
    return spring != nullptr && IsActiveAndEnabled(spring);
}

void StopSpring(::GameObject& gameObject)
{
    // Stopping means disabling: the content stays where it is, onFinished is not called, and Begin
    // can use the same component again.
    if (SpringPanel* spring = FindKit<SpringPanel>(gameObject))
        spring->set_enabled(false);
}

// The content's offset to lie within its bounds along the scroll view's axes.
Vector3f ConstrainOffset(UIScrollView* view, UIPanel* panel)
{
    // Called for its side effect: it fills m_BoundsMin, m_BoundsMax and m_HasContent if they are
    // out of date. The returned value is not needed.
    view->GetBounds();
    if (!view->m_HasContent)
        return Vector3f(0.0f, 0.0f, 0.0f);
    // Both the clip region and the bounds are in the panel's own space, so the edges compare
    // directly. An axis the view cannot move along keeps offset 0, however far its content sticks
    // out.
    const UiRect clip = PanelClipRegion(panel);
    const Vector3f lo = V(view->m_BoundsMin), hi = V(view->m_BoundsMax);
    Vector3f offset(0.0f, 0.0f, 0.0f);
    if (view->CanMoveHorizontally())
        offset.x = AxisOffset(lo.x, hi.x, clip.x0, clip.x1, false);
    // The vertical start edge is the high one, as y grows upwards: content that fits sits at the
    // top, while horizontally it sits at the left.
    if (view->CanMoveVertically())
        offset.y = AxisOffset(lo.y, hi.y, clip.y0, clip.y1, true);
    return offset;
}

// The drag's movement of the frame folded into the momentum (brought to a 60 Hz frame).
void FoldFrameMove(UIScrollView* view, float delta)
{
    // Momentum is kept in units per 60 Hz frame, so a move is divided by the number of such frames
    // it took: 20 units in 1/30 s is 2 frames, thus 10 per frame. A step of 0 counts as one frame,
    // which avoids a division by zero.
    const float frames = delta > 0.0f ? delta / kMomentumFrame : 1.0f;
    const Vector3f move = V(view->m_FrameMove) * (1.0f / frames);
    const Vector3f momentum = V(view->m_Momentum);
    // Only a share of the difference is taken each time, so one jerky frame does not set the whole
    // glide. A frame without movement pulls the momentum towards 0.
    view->m_Momentum = K(momentum + (move - momentum) * kDragMomentumBlend);
    // Cleared once folded, so the same movement is not counted again by the next Step or by the
    // lift.
    view->m_FrameMove = ke::Vector3{0.0f, 0.0f, 0.0f};
}
} // namespace

// SpringPanel ---------------------------------------------------------------------------------------------

SpringPanel* SpringPanel::Begin(::GameObject& gameObject, const Vector3f& target, float strength)
{
    // An object's existing spring is reused, so a new Begin redirects a running one and two
    // springs do not pull at the same transform. Its onFinished stays set from before. The result
    // is null when no component could be added.
    SpringPanel* spring = FindKit<SpringPanel>(gameObject);
    if (spring == nullptr)
        spring = AddKit<SpringPanel>(gameObject);
    if (spring == nullptr)
        return nullptr;
    spring->target = K(target);
    spring->strength = strength;
    spring->set_enabled(true);
    return spring;
}

SpringPanel* SpringPanel::Begin(ke::GameObject* gameObject, ke::Vector3 target, float strength)
{
    // Managed entry point: checks the wrapper before its cachedPtr is dereferenced, then goes on
    // to the native overload.
    if (vantor::EngineObjectIsNull(gameObject))
        return nullptr;
    return Begin(*static_cast<::GameObject*>(gameObject->cachedPtr), V(target), strength);
}

void SpringPanel::Step(float delta)
{
    ::GameObject* gameObject = NativeGameObject(this);
    if (gameObject == nullptr)
        return;
    ::Transform& transform = gameObject->GetTransform();
    // The kept panel is looked up again when it is gone or belongs to another object. A spring
    // also works without a panel: MovePanelTo then moves the transform alone.
    UIPanel* panel = Alive(m_Panel);
    if (panel == nullptr || NativeGameObject(panel) != gameObject)
        m_Panel = panel = FindKit<UIPanel>(*gameObject);
    const Vector3f goal = V(target);
    bool finished = true;
    // A spring without strength (0, below 0, NaN) or without a real target finishes where it is.
    if (strength > 0.0f && Finite(goal))
    {
        const Vector3f at = transform.GetLocalPosition();
        // The exponential makes the path independent of the frame rate. With strength 8, one step
        // of 0.1 s covers 1 - e^-0.8, about 0.55 of the way; two steps of 0.05 s leave e^-0.4
        // twice, the same remainder. A step of 0 covers nothing.
        const float fraction = 1.0f - std::exp(-strength * StepSeconds(delta));
        Vector3f next = at + (goal - at) * fraction;
        // The approach only gets ever closer, so within the landing distance the goal is taken
        // exactly. Written as a negated >=, so that a NaN length ends the spring too and does not
        // keep it running for ever.
        finished = !(Length(goal - next) >= kSpringLandDistance);
        if (finished)
            next = goal;
        // A spring begun where the content already lies moves nothing, and so does not touch the
        // clip offset, but still finishes below and calls back.
        if (next != at)
            MovePanelTo(transform, panel, next);
    }
    if (!finished)
        return;
    // Disabled first: the finished callback may begin it again.
    set_enabled(false);
    // The callback may itself finish another spring, which sets current in turn. Restoring the
    // saved value, and not null, keeps current right for the rest of the outer callback.
    Ref<SpringPanel> previous = current;
    current = this;
    InvokeCallback(onFinished.ptr, nullptr, instanceID);
    current = previous;
}

// UIScrollView --------------------------------------------------------------------------------------------

UIPanel* UIScrollView::GetPanel()
{
    ::GameObject* gameObject = NativeGameObject(this);
    // m_Panel keeps the panel even when it does not clip; only the return value is null then. Code
    // that must not log reads m_Panel and tests IsClipped itself.
    UIPanel* panel = Alive(m_Panel);
    if (gameObject != nullptr && (panel == nullptr || NativeGameObject(panel) != gameObject))
        m_Panel = panel = FindKit<UIPanel>(*gameObject);
    if (panel != nullptr && panel->IsClipped())
        return panel;
    // Asked for on each press and drag notification, so the flag limits the message to one per
    // view and not one per movement.
    if (!m_Warned)
    {
        m_Warned = true;
        WarningFormatObject(instanceID,
                            "UIScrollView on %s needs a clipping UIPanel on its object: drags move nothing",
                            gameObject != nullptr ? gameObject->GetName() : "?");
    }
    return nullptr;
}

ke::Bounds UIScrollView::GetBounds()
{
    // Measured in the view's own space, where scrolling changes nothing: the object moves and its
    // widgets with it. So MoveRelative leaves the cache valid, and only changes to the content
    // call for InvalidateBounds.
    if (!m_BoundsValid)
    {
        // Marked valid before the outcome is known, so a view without widgets is not measured
        // again on every call. m_HasContent tells such an empty result from real bounds of size 0.
        m_BoundsValid = true;
        Vector3f low(0.0f, 0.0f, 0.0f), high(0.0f, 0.0f, 0.0f);
        ::Transform* transform = NativeTransform(this);
        m_HasContent = transform != nullptr && WidgetBoundsIn(*transform, *transform, low, high);
        if (!m_HasContent)
            low = high = Vector3f(0.0f, 0.0f, 0.0f);
        m_BoundsMin = K(low);
        m_BoundsMax = K(high);
    }
    const Vector3f low = V(m_BoundsMin), high = V(m_BoundsMax);
    // Stored as corners, returned as centre and size: corners -50 and 150 give centre 50 and size
    // 200.
    return ke::Bounds::Make(K((low + high) * 0.5f), K(high - low));
}

bool UIScrollView::Fits()
{
    UIPanel* panel = GetPanel();
    // Refreshes the corners and m_HasContent, which the next lines read directly. A view without a
    // clipping panel or without content counts as fitting.
    GetBounds();
    if (panel == nullptr || !m_HasContent)
        return true;
    const UiRect clip = PanelClipRegion(panel);
    const bool fitsX = m_BoundsMax.x - m_BoundsMin.x <= clip.x1 - clip.x0;
    const bool fitsY = m_BoundsMax.y - m_BoundsMin.y <= clip.y1 - clip.y0;
    // An axis the view cannot move along does not count: a vertical list wider than its window
    // still fits if its height does.
    return (!CanMoveHorizontally() || fitsX) && (!CanMoveVertically() || fitsY);
}

void UIScrollView::SetCurrentMomentum(ke::Vector3 momentum)
{
    // One bad component discards the whole momentum, so Step is not handed a NaN that would spread
    // to the position.
    m_Momentum = Finite(V(momentum)) ? momentum : ke::Vector3{0.0f, 0.0f, 0.0f};
}

void UIScrollView::MoveRelative(ke::Vector3 relative)
{
    ::Transform* transform = NativeTransform(this);
    const Vector3f own = V(relative);
    if (transform == nullptr || !Finite(own))
        return;
    ::GameObject* gameObject = NativeGameObject(this);
    // Unlike GetPanel, this accepts a panel that does not clip and logs nothing, so scripts can
    // move the content in any case.
    UIPanel* panel = Alive(m_Panel);
    if (panel == nullptr)
        m_Panel = panel = FindKit<UIPanel>(*gameObject);
    // The displacement is in the view's own space: the local position needs it converted, the clip
    // offset takes it as it is. Both must change together, or the clip window would travel with
    // the content. A move of 40 up lowers the clip offset's y by 40.
    transform->SetLocalPosition(transform->GetLocalPosition() + ToParent(*transform, own));
    if (panel != nullptr)
        panel->SetClipOffset(ke::Vector2{panel->mClipOffset.x - own.x, panel->mClipOffset.y - own.y});
}

void UIScrollView::MoveAbsolute(ke::Vector3 absolute)
{
    ::Transform* transform = NativeTransform(this);
    const Vector3f world = V(absolute);
    if (transform == nullptr || !Finite(world))
        return;
    // Subtracting two converted points cancels the translation and leaves only rotation and scale,
    // parents' included. At a world scale of 0.5, a world move of 1 becomes 2 own units.
    const Vector3f origin = transform->GetPosition();
    MoveRelative(
        K(transform->InverseTransformPoint(origin + world) - transform->InverseTransformPoint(origin)));
}

bool UIScrollView::RestrictWithinBounds(bool instant)
{
    UIPanel* panel = GetPanel();
    if (panel == nullptr)
        return false;
    // The result tells whether a correction was needed, not whether it is complete: without
    // instant, the content is still out when true is returned.
    const Vector3f offset = ConstrainOffset(this, panel);
    if (offset.x == 0.0f && offset.y == 0.0f)
        return false;
    // Only the corrected axis loses its momentum, so content that hits its side edge can go on
    // gliding vertically.
    if (offset.x != 0.0f)
        m_Momentum.x = 0.0f;
    if (offset.y != 0.0f)
        m_Momentum.y = 0.0f;
    if (instant)
    {
        MoveRelative(K(offset));
        return true;
    }
    ::Transform& transform = *NativeTransform(this);
    // The spring works on the local position, so its target is the present one plus the offset in
    // the parent's space. The clip offset follows as the spring moves.
    SpringPanel::Begin(*NativeGameObject(this), transform.GetLocalPosition() + ToParent(transform, offset),
                       kSpringBackStrength);
    return true;
}

void UIScrollView::SetDragAmount(float x, float y)
{
    UIPanel* panel = GetPanel();
    if (panel == nullptr)
        return;
    GetBounds();
    if (!m_HasContent)
        return;
    // Clamps to 0..1. NaN fails the first comparison and ends as 0, the start of the content.
    auto amount = [](float value) { return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f; }; // NaN: 0
    const UiRect clip = PanelClipRegion(panel);
    Vector3f offset(0.0f, 0.0f, 0.0f);
    if (CanMoveHorizontally())
    {
        // The part of the content that does not fit. For content from 0 to 300 and a window from 0
        // to 100 it is 200; an amount of 0.5 gives 0 - (0 + 100) = -100, so 100 units lie hidden
        // at the left. Content that fits has range 0 and goes to the start for any amount.
        const float range = std::max(0.0f, (m_BoundsMax.x - m_BoundsMin.x) - (clip.x1 - clip.x0));
        offset.x = clip.x0 - (m_BoundsMin.x + amount(x) * range);
    }
    if (CanMoveVertically())
    {
        // Counted from the top edge down, so 0 shows the top and 1 the bottom. Content from -300
        // to 0 in a window from -100 to 0 has range 200, and an amount of 0.5 moves it up by 100.
        const float range = std::max(0.0f, (m_BoundsMax.y - m_BoundsMin.y) - (clip.y1 - clip.y0));
        offset.y = clip.y1 - (m_BoundsMax.y - amount(y) * range);
    }
    // Both sources of movement end here; a leftover glide or a running spring would carry the
    // content away from the position just set.
    m_Momentum = ke::Vector3{0.0f, 0.0f, 0.0f};
    StopSpring(*NativeGameObject(this));
    MoveRelative(K(offset));
}

void UIScrollView::ResetPosition()
{
    // Widgets may have been added or removed since the last measurement, and the start position
    // depends on their present extent.
    InvalidateBounds();
    SetDragAmount(0.0f, 0.0f);
}

void UIScrollView::UpdatePosition()
{
    // For use after the content has changed: measures anew and, if restricted, corrects at once
    // without a spring. Content still within its bounds stays where it is scrolled to.
    InvalidateBounds();
    if (restrictWithinPanel)
        RestrictWithinBounds(true);
}

void UIScrollView::Press(bool pressed)
{
    ::GameObject* gameObject = NativeGameObject(this);
    if (gameObject == nullptr || !IsActiveAndEnabled(this))
        return;
    if (pressed)
    {
        if (GetPanel() == nullptr)
            return;
        // Must come before Fits, so that the decision rests on the content as it is now. The drag
        // that follows uses these bounds unless something invalidates them.
        InvalidateBounds();
        if (disableDragIfFits && Fits())
            return;
        m_Pressed = true;
        m_Dragging = false;
        m_HaltNext = false;
        m_FrameMove = ke::Vector3{0.0f, 0.0f, 0.0f};
        // Remembered so that Step can tell when this object is destroyed under the finger and end
        // the press itself.
        MouseOrTouch* touch = UICamera::currentTouch.Get();
        m_PressedObject = touch != nullptr ? touch->pressed.ptr : nullptr;
        // The finger catches the content: a running spring stops (the momentum stays readable until the
        // lift shows whether this is a drag or a tap).
        StopSpring(*gameObject);
        return;
    }
    // A lift without an accepted press does nothing, so a press refused above leads to no
    // callback, no spring and no recentring.
    if (!m_Pressed)
        return;
    m_Pressed = false;
    m_PressedObject = nullptr;
    // The flags are cleared before the restriction and the callbacks, so those find the view
    // released, and a second lift from within a callback is ignored. The local copy keeps whether
    // this was a drag or a tap.
    const bool dragged = m_Dragging;
    m_Dragging = false;
    // A movement of this frame before the lift still counts (none: the last frame's blend stands).
    if (!dragged)
        m_HaltNext = true;
    else if (m_FrameMove.x != 0.0f || m_FrameMove.y != 0.0f)
        FoldFrameMove(this, StepSeconds(ke::Time::get_unscaledDeltaTime()));
    // Without a drag effect there is no glide, and the restriction below is instant; the other two
    // effects spring back.
    if (dragEffect == DragEffect::None)
        m_Momentum = ke::Vector3{0.0f, 0.0f, 0.0f};
    // Runs for a tap as well: the press stopped any running spring, perhaps halfway, and this
    // starts it again if the content is still out of bounds.
    if (restrictWithinPanel && GetPanel() != nullptr)
        RestrictWithinBounds(dragEffect == DragEffect::None);
    if (!dragged)
        return;
    // The script's callback comes first, then the recentring, which overrides any glide left from
    // the drag. A tap gets neither, as it returned above.
    InvokeCallback(onDragFinished.ptr, nullptr, instanceID);
    if (UICenterScrollViewOnChild* centre = Alive(m_Centre))
        if (IsActiveAndEnabled(centre))
            centre->Recenter();
}

void UIScrollView::Drag()
{
    // Both position and movement come from the touch being handled now; without one, the call does
    // nothing.
    if (MouseOrTouch* touch = UICamera::currentTouch.Get())
        DragBy(touch->pos.x, touch->pos.y, touch->delta.x, touch->delta.y);
}

void UIScrollView::DragBy(float x, float y, float dx, float dy)
{
    // The limits are written as negated <=, so a NaN movement is turned away together with one
    // that is too large.
    if (!m_Pressed || !std::isfinite(x) || !std::isfinite(y) || !(std::fabs(dx) <= kMaxDragPixels) ||
        !(std::fabs(dy) <= kMaxDragPixels))
        return;
    UIPanel* panel = GetPanel();
    ::Transform* transform = NativeTransform(this);
    if (panel == nullptr || transform == nullptr)
        return;
    ::Camera* camera = FindCameraForLayer(NativeGameObject(this)->GetLayer());
    if (camera == nullptr)
        return;
    // The finger is projected onto the view's own xy plane. That keeps the content under the
    // finger when the view is tilted, or when the camera has perspective and pixels do not map
    // evenly to units.
    const Vector3f origin = transform->GetPosition();
    const Vector3f normal = transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
    Vector3f from, to;
    // The previous finger position is rebuilt from the movement: at x 300 with dx 12, the content
    // moves by the distance on the plane between pixels 288 and 300. If either ray misses, the
    // notification is dropped.
    if (!OnPlane(*camera, x - dx, y - dy, origin, normal, from) ||
        !OnPlane(*camera, x, y, origin, normal, to))
        return;
    Vector3f move = transform->InverseTransformPoint(to) - transform->InverseTransformPoint(from);
    move.z = 0.0f;
    if (!CanMoveHorizontally())
        move.x = 0.0f;
    if (!CanMoveVertically())
        move.y = 0.0f;
    // Movement along a locked axis only has become zero here, so it does not turn the press into a
    // drag.
    if (!Finite(move) || (move.x == 0.0f && move.y == 0.0f))
        return;
    if (restrictWithinPanel && dragEffect == DragEffect::MomentumAndSpring)
    {
        // Content beyond its bounds follows a finger that takes it further out at half its pace.
        const Vector3f offset = ConstrainOffset(this, panel);
        // The offset points back towards the bounds, so a negative product means the finger pulls
        // further out. With offset -30, a move of 10 becomes 5; a move of -10 leads back in and
        // keeps its full size.
        if (offset.x * move.x < 0.0f)
            move.x *= kOverDragFactor;
        if (offset.y * move.y < 0.0f)
            move.y *= kOverDragFactor;
    }
    // The first movement that counts turns the press into a drag. Until then a lift is taken as a
    // tap, without onDragStarted or onDragFinished.
    if (!m_Dragging)
    {
        m_Dragging = true;
        m_Moving = true;
        InvokeCallback(onDragStarted.ptr, nullptr, instanceID);
        // The callback may have ended the press, by a lift or by disabling the view; the content
        // must then not move any more.
        if (!m_Pressed)
            return;
    }
    // What the content really moved (the restriction may take part of it back), from the clip offset.
    const ke::Vector2 before = panel->mClipOffset;
    MoveRelative(K(move));
    // The other effects allow no overdrag: the content is put back at once, which also stops its
    // momentum on that axis.
    if (restrictWithinPanel && dragEffect != DragEffect::MomentumAndSpring)
        RestrictWithinBounds(true);
    // The clip offset runs opposite to the content, so old minus new is the content's move: from 0
    // to -12 gives 12. It is summed because several notifications can arrive before the next Step
    // folds them.
    m_FrameMove.x += before.x - panel->mClipOffset.x;
    m_FrameMove.y += before.y - panel->mClipOffset.y;
}

void UIScrollView::Step(float delta)
{
    delta = StepSeconds(delta);
    ::GameObject* gameObject = NativeGameObject(this);
    if (gameObject == nullptr)
        return;
    // The pressed object went before the finger lifted: no lift will come.
    if (m_Pressed && m_PressedObject.ptr != nullptr && vantor::EngineObjectIsNull(m_PressedObject.ptr))
        Press(false);
    // No glide while the finger is down. During a drag each frame is folded in even without
    // movement, so holding still before the lift lets the momentum fade and the content does not
    // shoot off.
    if (m_Pressed)
    {
        if (m_Dragging)
            FoldFrameMove(this, delta);
        return;
    }
    // Set by a tap: the glide that the finger caught ends here, one step after the lift, so its
    // momentum could still be read in between.
    if (m_HaltNext)
    {
        m_HaltNext = false;
        m_Momentum = ke::Vector3{0.0f, 0.0f, 0.0f};
    }
    Vector3f momentum = V(m_Momentum);
    if (dragEffect == DragEffect::None || !Finite(momentum))
        momentum = Vector3f(0.0f, 0.0f, 0.0f);
    if ((momentum.x != 0.0f || momentum.y != 0.0f || momentum.z != 0.0f) && delta > 0.0f)
    {
        // The content moves by the integral of the decaying momentum over the step.
        const float decay = std::exp(-kMomentumDampening * delta);
        // Momentum is per 60 Hz frame, so dividing by the frame length makes it units per second,
        // and the remaining factor is the integral of the decay. A long step thus moves the
        // content as far as several short ones; for a short step it comes close to momentum *
        // delta / kMomentumFrame.
        const Vector3f move = momentum * ((1.0f - decay) / (kMomentumDampening * kMomentumFrame));
        momentum = momentum * decay;
        // Stored before the content moves, so that onMomentumMove reads the present value and can
        // replace it.
        m_Momentum = K(momentum);
        MoveRelative(K(move));
        InvokeCallback(onMomentumMove.ptr, nullptr, instanceID);
        // Read from the cache and not by GetPanel, which would log for a panel that does not clip.
        // MoveRelative has just filled the cache if it was empty.
        UIPanel* panel = Alive(m_Panel);
        if (restrictWithinPanel && panel != nullptr && panel->IsClipped())
        {
            const Vector3f offset = ConstrainOffset(this, panel);
            if (offset.x != 0.0f || offset.y != 0.0f)
            {
                if (dragEffect == DragEffect::MomentumAndSpring)
                {
                    // Content gliding out stops gliding out; the spring takes it back.
                    if (offset.x * m_Momentum.x < 0.0f)
                        m_Momentum.x = 0.0f;
                    if (offset.y * m_Momentum.y < 0.0f)
                        m_Momentum.y = 0.0f;
                    // Runs again on later steps while one axis is still out and the other glides.
                    // Each call aims the spring from the present position, so it does not pull the
                    // gliding axis back to an older target.
                    RestrictWithinBounds(false);
                }
                else
                    RestrictWithinBounds(true);
            }
        }
        // Read again because the callback or the restriction may have changed it; the local value
        // would bring the stopped momentum back.
        momentum = V(m_Momentum);
    }
    // Decay alone only approaches zero. Cutting off small values lets the view come to rest, which
    // the test below waits for.
    if (Length(momentum) < kRestMomentum)
        momentum = Vector3f(0.0f, 0.0f, 0.0f);
    m_Momentum = K(momentum);
    // m_Moving is set by a drag, so the callback comes once per movement, after both the glide and
    // the spring back have ended. It is cleared first, so a callback that starts a new drag is not
    // overruled.
    if (m_Moving && Length(momentum) == 0.0f && !SpringRunning(*gameObject))
    {
        m_Moving = false;
        InvokeCallback(onStoppedMoving.ptr, nullptr, instanceID);
    }
}

// UIDragScrollView ----------------------------------------------------------------------------------------

UIScrollView* UIDragScrollView::GetScrollView()
{
    // The public field doubles as the cache: a view assigned there is used as long as it lives,
    // and only otherwise are the parents searched.
    return CachedScrollView(this, scrollView);
}

bool UIDragScrollView::IsForwarder()
{
    ::GameObject* gameObject = NativeGameObject(this);
    if (gameObject == nullptr)
        return false;
    // Each of these components on an object gets the same press and drag messages. Only the first
    // enabled one in component order passes them on; with two forwarding, each finger movement
    // would scroll the content twice.
    const int count = gameObject->GetComponentCount();
    for (int i = 0; i < count; ++i)
    {
        // The class test must come before the cast below, as the component list holds other kinds
        // too.
        if (gameObject->GetComponentClassIDAtIndex(i) != ClassID::ScriptBehaviour)
            continue;
        auto* behaviour = static_cast<::ScriptBehaviour*>(gameObject->GetComponentPtrAtIndex(i));
        vantor::Object* instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
        auto* other = instance != nullptr ? vantor::As<UIDragScrollView>(instance) : nullptr;
        // The first enabled one settles the answer, whether it is this one or not. If this
        // component is disabled it is never the answer, so the result is false.
        if (other != nullptr && IsActiveAndEnabled(other))
            return other == this;
    }
    return false;
}

// UICenterScrollViewOnChild -------------------------------------------------------------------------------

UIScrollView* UICenterScrollViewOnChild::GetScrollView()
{
    return CachedScrollView(this, m_ScrollView);
}

void UICenterScrollViewOnChild::CenterOn(ke::Transform* target)
{
    ::Transform* native = NativeOf(target);
    if (native == nullptr)
    {
        ::GameObject* gameObject = NativeGameObject(this);
        WarningFormatObject(instanceID, "UICenterScrollViewOnChild on %s: nothing to centre on",
                            gameObject != nullptr ? gameObject->GetName() : "?");
        return;
    }
    CenterOn(*native);
}

void UICenterScrollViewOnChild::CenterOn(::Transform& target)
{
    ::Transform* grid = NativeTransform(this);
    if (grid == nullptr)
        return;
    // Only direct children count, the same set that Recenter chooses from; a grandchild is refused
    // with a warning.
    if (target.GetParent() != grid)
    {
        ::GameObject* child = target.GetGameObjectPtr();
        WarningFormatObject(instanceID, "UICenterScrollViewOnChild on %s: %s is not a child of its object",
                            grid->GetGameObject().GetName(), child != nullptr ? child->GetName() : "?");
        return;
    }
    UIScrollView* view = GetScrollView();
    UIPanel* panel = view != nullptr ? view->GetPanel() : nullptr;
    ::Transform* panelTransform = panel != nullptr ? NativeTransform(panel) : nullptr;
    if (panelTransform == nullptr)
        return;
    // How far the content must move to bring the child to the middle: with the window's centre at
    // 200 and the child's at 500, by -300. The scroll bounds are not consulted here, so the first
    // and last child can be centred too.
    Vector3f offset = ViewCentre(panel) - CentreIn(target, *panelTransform);
    offset.z = 0.0f;
    if (!view->CanMoveHorizontally())
        offset.x = 0.0f;
    if (!view->CanMoveVertically())
        offset.y = 0.0f;
    // A glide still under way would move the content at the same time as the spring and take it
    // off its target.
    view->m_Momentum = ke::Vector3{0.0f, 0.0f, 0.0f};
    if (Finite(offset))
        SpringPanel::Begin(*NativeGameObject(panel),
                           panelTransform->GetLocalPosition() + ToParent(*panelTransform, offset),
                           springStrength);
    // Recorded and reported when the spring starts, not when it arrives, so onCenter listeners run
    // while the content is still on its way.
    centeredObject = WrapperOf(target.GetGameObjectPtr());
    void* arguments[1] = {centeredObject.ptr};
    InvokeCallback(onCenter.ptr, arguments, instanceID);
}

void UICenterScrollViewOnChild::Recenter()
{
    ::Transform* grid = NativeTransform(this);
    UIScrollView* view = GetScrollView();
    // Quietly nothing while the panel does not clip yet (a scene's components enable in any order).
    UIPanel* panel = view != nullptr ? Alive(view->m_Panel) : nullptr;
    // Looks for the panel without GetPanel, so nothing is logged, and leaves the view's own cache
    // alone.
    if (panel == nullptr && view != nullptr)
        if (::GameObject* gameObject = NativeGameObject(view))
            panel = FindKit<UIPanel>(*gameObject);
    if (panel == nullptr || !panel->IsClipped())
        return;
    ::Transform* panelTransform = NativeTransform(panel);
    if (grid == nullptr || panelTransform == nullptr)
        return;
    const Vector3f centre = ViewCentre(panel);
    ::Transform* nearest = nullptr;
    // Starting from infinity, the first child with a finite distance is taken. A NaN distance
    // fails the comparison below and is passed over.
    float best = INFINITY;
    for (size_t i = 0; i < grid->GetChildrenCount(); ++i)
    {
        ::Transform* child = grid->GetChildPtr(i);
        ::GameObject* gameObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
            continue;
        const Vector3f at = CentreIn(*child, *panelTransform);
        // Only the axes the view can scroll along count, since a difference on a locked axis could
        // not be made up.
        const float dx = view->CanMoveHorizontally() ? at.x - centre.x : 0.0f;
        const float dy = view->CanMoveVertically() ? at.y - centre.y : 0.0f;
        // Squared distances order the same as real ones, so no root is needed. With the centre at
        // 200 and children at 0, 180 and 400 the values are 40000, 400 and 40000, and the second
        // wins. On a tie the earlier child stays.
        const float distance = dx * dx + dy * dy;
        if (distance < best)
        {
            best = distance;
            nearest = child;
        }
    }
    // With no active child nothing happens: centeredObject keeps its last value and no callback is
    // made.
    if (nearest != nullptr)
        CenterOn(*nearest);
}

// Managed members -------------------------------------------------------------------------------------------

namespace
{
// The base part is constructed first, then the default is set; values a script assigns later
// replace it.
void SpringPanel_ctor(SpringPanel* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
    self->strength = kDefaultSpringStrength;
}
void SpringPanel_Update(SpringPanel* self, const Method*)
{
    // Unscaled time, as in UIScrollView's Update, so that the spring and the glide run on the same
    // clock and ignore the game's time scale.
    self->Step(ke::Time::get_unscaledDeltaTime());
}
// A static method takes an unused first pointer where instance methods have self; the trailing
// Method is not used either.
SpringPanel* SpringPanel_Begin(void*, ke::GameObject* gameObject, ke::Vector3 target, float strength,
                               const Method*)
{
    return SpringPanel::Begin(gameObject, target, strength);
}

void UIScrollView_ctor(UIScrollView* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
    // Defaults of a new view: glide after the lift, allow overdrag and spring back into bounds.
    self->dragEffect = DragEffect::MomentumAndSpring;
    self->restrictWithinPanel = true;
}
void UIScrollView_OnDisable(UIScrollView* self, const Method*)
{
    // Drops the press without going through Press(false), so there is no onDragFinished, spring or
    // recentring, and a lift that arrives later is ignored. The momentum stays.
    self->m_Pressed = false;
    self->m_Dragging = false;
    self->m_PressedObject = nullptr;
}
void UIScrollView_Update(UIScrollView* self, const Method*)
{
    self->Step(ke::Time::get_unscaledDeltaTime());
}
ke::Vector3 UIScrollView_GetCurrentMomentum(UIScrollView* self, const Method*)
{
    return self->GetCurrentMomentum();
}
void UIScrollView_SetCurrentMomentum(UIScrollView* self, ke::Vector3 momentum, const Method*)
{
    self->SetCurrentMomentum(momentum);
}
bool UIScrollView_IsDragging(UIScrollView* self, const Method*)
{
    return self->IsDragging();
}
ke::Bounds UIScrollView_GetBounds(UIScrollView* self, const Method*)
{
    return self->GetBounds();
}
UIPanel* UIScrollView_GetPanel(UIScrollView* self, const Method*)
{
    return self->GetPanel();
}
bool UIScrollView_CanMoveHorizontally(UIScrollView* self, const Method*)
{
    return self->CanMoveHorizontally();
}
bool UIScrollView_CanMoveVertically(UIScrollView* self, const Method*)
{
    return self->CanMoveVertically();
}
void UIScrollView_MoveRelative(UIScrollView* self, ke::Vector3 relative, const Method*)
{
    self->MoveRelative(relative);
}
void UIScrollView_MoveAbsolute(UIScrollView* self, ke::Vector3 absolute, const Method*)
{
    self->MoveAbsolute(absolute);
}
bool UIScrollView_RestrictWithinBounds(UIScrollView* self, bool instant, const Method*)
{
    return self->RestrictWithinBounds(instant);
}
void UIScrollView_SetDragAmount(UIScrollView* self, float x, float y, const Method*)
{
    self->SetDragAmount(x, y);
}
void UIScrollView_ResetPosition(UIScrollView* self, const Method*)
{
    self->ResetPosition();
}
void UIScrollView_UpdatePosition(UIScrollView* self, const Method*)
{
    self->UpdatePosition();
}
void UIScrollView_InvalidateBounds(UIScrollView* self, const Method*)
{
    self->InvalidateBounds();
}
void UIScrollView_Press(UIScrollView* self, bool pressed, const Method*)
{
    self->Press(pressed);
}
void UIScrollView_Drag(UIScrollView* self, const Method*)
{
    self->Drag();
}

void UIDragScrollView_ctor(UIDragScrollView* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
}
void UIDragScrollView_Start(UIDragScrollView* self, const Method*)
{
    // The result is dropped; the call fills the cache, so that the first press does not have to
    // walk the parents.
    self->GetScrollView();
}
void UIDragScrollView_OnPress(UIDragScrollView* self, bool pressed, const Method*)
{
    if (!self->IsForwarder())
        return;
    if (UIScrollView* view = self->GetScrollView())
        view->Press(pressed);
}
void UIDragScrollView_OnDrag(UIDragScrollView* self, ke::Vector2, const Method*)
{
    // The movement passed in is ignored, as Drag reads position and movement from the current
    // touch. Forwarding is tested on each message, since components can be enabled or disabled
    // between press and drag.
    if (!self->IsForwarder())
        return;
    if (UIScrollView* view = self->GetScrollView())
        view->Drag();
}

void OnCenterCallback_ctor(UICenterScrollViewOnChild::OnCenterCallback* self, vantor::Object* target,
                           void* method, const Method*)
{
    vantor::DelegateInitialize(Ref<UICenterScrollViewOnChild::OnCenterCallback>(self).ptr, target,
                               static_cast<const Method*>(method));
}
void OnCenterCallback_Invoke(UICenterScrollViewOnChild::OnCenterCallback* self, ke::GameObject* centred,
                             const Method*)
{
    vantor::DelegateInvoke<void>(self, centred);
}

void UICenterScrollViewOnChild_ctor(UICenterScrollViewOnChild* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
    self->springStrength = kDefaultCentreSpringStrength;
}
void UICenterScrollViewOnChild_OnEnable(UICenterScrollViewOnChild* self, const Method*)
{
    // Registers with the view so that the end of a drag recentres; with several on one view, the
    // last one enabled takes the place. Recenter then centres the nearest child straight away, if
    // the panel already clips.
    if (UIScrollView* view = self->GetScrollView())
        view->m_Centre = self;
    self->Recenter();
}
void UICenterScrollViewOnChild_OnDisable(UICenterScrollViewOnChild* self, const Method*)
{
    // Uses the cached view only, since a search now could find a different view from the one
    // registered with. The link is cut only if it still points here, so another component that has
    // taken over keeps it.
    UIScrollView* view = Alive(self->m_ScrollView);
    if (view != nullptr && view->m_Centre.ptr == self)
        view->m_Centre = nullptr;
}
void UICenterScrollViewOnChild_CenterOn(UICenterScrollViewOnChild* self, ke::Transform* target, const Method*)
{
    self->CenterOn(target);
}
void UICenterScrollViewOnChild_Recenter(UICenterScrollViewOnChild* self, const Method*)
{
    self->Recenter();
}
} // namespace

// The strings are the names the members are registered under and need not match the functions' own
// names. In the UIScrollView table one function serves two names, such as GetCurrentMomentum and
// get_currentMomentum.
VANTOR_CLASS_BEGIN(SpringPanel, "", "SpringPanel", kavraengine::ScriptBehaviour, kTypePublic)
VANTOR_STATIC_FIELD(current, kFieldPublic)
VANTOR_FIELD(target, kFieldPublic)
VANTOR_FIELD(strength, kFieldPublic)
VANTOR_FIELD(onFinished, kFieldPublic)
VANTOR_FIELD(m_Panel, kFieldPrivate)
VANTOR_METHOD(".ctor", &SpringPanel_ctor)
VANTOR_METHOD("Update", &SpringPanel_Update)
VANTOR_STATIC_METHOD("Begin", &SpringPanel_Begin)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(UIScrollView, "", "UIScrollView", kavraengine::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(movement, kFieldPublic)
VANTOR_FIELD(dragEffect, kFieldPublic)
VANTOR_FIELD(restrictWithinPanel, kFieldPublic)
VANTOR_FIELD(disableDragIfFits, kFieldPublic)
VANTOR_FIELD(onDragStarted, kFieldPublic)
VANTOR_FIELD(onDragFinished, kFieldPublic)
VANTOR_FIELD(onMomentumMove, kFieldPublic)
VANTOR_FIELD(onStoppedMoving, kFieldPublic)
VANTOR_FIELD(m_Panel, kFieldPrivate)
VANTOR_FIELD(m_Centre, kFieldPrivate)
VANTOR_FIELD(m_PressedObject, kFieldPrivate)
VANTOR_FIELD(m_Momentum, kFieldPrivate)
VANTOR_FIELD(m_FrameMove, kFieldPrivate)
VANTOR_FIELD(m_BoundsMin, kFieldPrivate)
VANTOR_FIELD(m_BoundsMax, kFieldPrivate)
VANTOR_FIELD(m_BoundsValid, kFieldPrivate)
VANTOR_FIELD(m_HasContent, kFieldPrivate)
VANTOR_FIELD(m_Pressed, kFieldPrivate)
VANTOR_FIELD(m_Dragging, kFieldPrivate)
VANTOR_FIELD(m_Moving, kFieldPrivate)
VANTOR_FIELD(m_HaltNext, kFieldPrivate)
VANTOR_FIELD(m_Warned, kFieldPrivate)
VANTOR_METHOD(".ctor", &UIScrollView_ctor)
VANTOR_METHOD("OnDisable", &UIScrollView_OnDisable)
VANTOR_METHOD("Update", &UIScrollView_Update)
VANTOR_METHOD("GetCurrentMomentum", &UIScrollView_GetCurrentMomentum)
VANTOR_METHOD("get_currentMomentum", &UIScrollView_GetCurrentMomentum)
VANTOR_METHOD("set_currentMomentum", &UIScrollView_SetCurrentMomentum)
VANTOR_METHOD("IsDragging", &UIScrollView_IsDragging)
VANTOR_METHOD("get_isDragging", &UIScrollView_IsDragging)
VANTOR_METHOD("get_bounds", &UIScrollView_GetBounds)
VANTOR_METHOD("get_panel", &UIScrollView_GetPanel)
VANTOR_METHOD("get_canMoveHorizontally", &UIScrollView_CanMoveHorizontally)
VANTOR_METHOD("get_canMoveVertically", &UIScrollView_CanMoveVertically)
VANTOR_METHOD("MoveRelative", &UIScrollView_MoveRelative)
VANTOR_METHOD("MoveAbsolute", &UIScrollView_MoveAbsolute)
VANTOR_METHOD("RestrictWithinBounds", &UIScrollView_RestrictWithinBounds)
VANTOR_METHOD("SetDragAmount", &UIScrollView_SetDragAmount)
VANTOR_METHOD("ResetPosition", &UIScrollView_ResetPosition)
VANTOR_METHOD("UpdatePosition", &UIScrollView_UpdatePosition)
VANTOR_METHOD("InvalidateBounds", &UIScrollView_InvalidateBounds)
VANTOR_METHOD("Press", &UIScrollView_Press)
VANTOR_METHOD("Drag", &UIScrollView_Drag)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(UIDragScrollView, "", "UIDragScrollView", kavraengine::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(scrollView, kFieldPublic)
VANTOR_METHOD(".ctor", &UIDragScrollView_ctor)
VANTOR_METHOD("Start", &UIDragScrollView_Start)
VANTOR_METHOD("OnPress", &UIDragScrollView_OnPress)
VANTOR_METHOD("OnDrag", &UIDragScrollView_OnDrag)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(UICenterScrollViewOnChild::OnCenterCallback, "",
                   "UICenterScrollViewOnChild/OnCenterCallback", vantor::MulticastDelegate,
                   kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD(".ctor", &OnCenterCallback_ctor)
VANTOR_VIRTUAL_METHOD("Invoke", &OnCenterCallback_Invoke)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(UICenterScrollViewOnChild, "", "UICenterScrollViewOnChild", kavraengine::ScriptBehaviour,
                   kTypePublic)
VANTOR_FIELD(springStrength, kFieldPublic)
VANTOR_FIELD(onCenter, kFieldPublic)
VANTOR_FIELD(centeredObject, kFieldPublic)
VANTOR_FIELD(m_ScrollView, kFieldPrivate)
VANTOR_METHOD(".ctor", &UICenterScrollViewOnChild_ctor)
VANTOR_METHOD("OnEnable", &UICenterScrollViewOnChild_OnEnable)
VANTOR_METHOD("OnDisable", &UICenterScrollViewOnChild_OnDisable)
VANTOR_METHOD("CenterOn", &UICenterScrollViewOnChild_CenterOn)
VANTOR_METHOD("Recenter", &UICenterScrollViewOnChild_Recenter)
VANTOR_CLASS_END()
} // namespace uikit

// The enums are registered outside the namespace, so they are named with their full qualification.
// Their blocks list no values.
VANTOR_ENUM_BEGIN(uikit::ScrollMovement, "", "ScrollMovement")
VANTOR_CLASS_END()
VANTOR_ENUM_BEGIN(uikit::DragEffect, "", "DragEffect")
VANTOR_CLASS_END()
