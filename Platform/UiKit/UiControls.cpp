// The kit's grid, progress bar and slider.

#include "Platform/UiKit/UiControls.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Platform/UiKit/UiKitInternal.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorInvoke.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace uikit
{
using vantor::kFieldPrivate;
using vantor::kFieldPublic;
using vantor::kTypePublic;
using vantor::Method;
using vantor::Ref;

namespace ke = kavraengine;

// Lays out a grid's child transforms in cells, draws a bar's value through its sprites and thumb,
// and turns touches on a slider into that value. Grid edits only raise a flag that the next update
// turns into one layout pass, while a change of bar value is drawn at once and then announced to
// the listeners. Slider input runs from the touch position through a camera ray to a point on the
// bar, then to a fraction, and ends in the bar's SetValue. Thin static functions expose these
// methods to scripts, and the tables at the end register them by name.
Ref<UIProgressBar> UIProgressBar::current;

namespace
{
::Transform* NativeOf(ke::Transform* transform)
{
    // A wrapper can outlive its engine object, so cachedPtr is read only after the null test has
    // passed.
    return vantor::EngineObjectIsNull(transform) ? nullptr : static_cast<::Transform*>(transform->cachedPtr);
}

ke::Transform* WrapperOf(::Transform* transform)
{
    return transform != nullptr ? static_cast<ke::Transform*>(ScriptingWrapperForObject(transform)) : nullptr;
}

// The children of the grid that take cells, in layout order.
void LaidOutChildren(UIGrid* grid, std::vector<::Transform*>& out)
{
    // Cleared before the transform check, so a grid without a transform yields an empty list and
    // not the caller's old entries.
    out.clear();
    ::Transform* transform = NativeTransform(grid);
    if (transform == nullptr)
        return;
    const size_t count = transform->GetChildrenCount();
    out.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        ::Transform* child = transform->GetChildPtr(i);
        if (child == nullptr)
            continue;
        ::GameObject* gameObject = child->GetGameObjectPtr();
        // Only the child's own active flag counts here, not that of its parents. A child without a
        // game object is dropped only while hideInactive is set.
        if (grid->hideInactive && (gameObject == nullptr || !gameObject->IsSelfActive()))
            continue;
        out.push_back(child);
    }
    // The stable sort keeps sibling order among equal names. Comparison is by byte, so "Item10"
    // comes before "Item2" and "B" before "a"; a child without a game object sorts as an empty
    // name, ahead of the named ones.
    if (grid->sorting == GridSorting::Alphabetic)
        std::stable_sort(out.begin(), out.end(),
                         [](::Transform* a, ::Transform* b)
                         {
                             const ::GameObject* ga = a->GetGameObjectPtr();
                             const ::GameObject* gb = b->GetGameObjectPtr();
                             return std::strcmp(ga != nullptr ? ga->GetName() : "",
                                                gb != nullptr ? gb->GetName() : "") < 0;
                         });
}

// Turns NaN and infinity into 0, so a bad cell size stacks children on one spot along that axis
// instead of giving them non-finite positions.
float Finite(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}
} // namespace

// UIGrid --------------------------------------------------------------------------------------------------

void UIGrid::AddChild(ke::Transform* child)
{
    ::Transform* native = NativeOf(child);
    ::Transform* transform = NativeTransform(this);
    // Besides missing objects, this refuses to parent the grid to itself.
    if (native == nullptr || transform == nullptr || native == transform)
        return;
    native->SetParent(transform, 0);
    BumpHierarchyStamp();
    // Layout waits for the next Update, so adding ten children in a row costs one pass instead of
    // ten.
    m_Reposition = true;
}

bool UIGrid::RemoveChild(ke::Transform* child)
{
    ::Transform* native = NativeOf(child);
    ::Transform* transform = NativeTransform(this);
    // Only direct children qualify: a grandchild, or a child of another grid, is left where it is
    // and the result is false.
    if (native == nullptr || transform == nullptr || native->GetParent() != transform)
        return false;
    native->SetParent(nullptr, 0);
    BumpHierarchyStamp();
    m_Reposition = true;
    return true;
}

// The index counts laid-out children, not siblings: if the first of three children is inactive and
// hideInactive is set, index 0 is the second one. Each call rebuilds and may re-sort the list, so
// GetChildList is the cheaper way to walk them all. An index out of range gives null.
ke::Transform* UIGrid::GetChild(int32_t index)
{
    std::vector<::Transform*> children;
    LaidOutChildren(this, children);
    return index >= 0 && size_t(index) < children.size() ? WrapperOf(children[size_t(index)]) : nullptr;
}

vantor::List<Ref<ke::Transform>>* UIGrid::GetChildList()
{
    std::vector<::Transform*> children;
    LaidOutChildren(this, children);
    auto* list = vantor::List<Ref<ke::Transform>>::New();
    for (::Transform* child : children)
        list->Add(WrapperOf(child));
    return list;
}

void UIGrid::Reposition()
{
    // Cleared before the work, so a child added by the onReposition handler raises the flag again
    // and is laid out on the next Update.
    m_Reposition = false;
    std::vector<::Transform*> children;
    LaidOutChildren(this, children);
    // Zero or a negative maxPerLine means one line without a limit.
    const int32_t perLine = maxPerLine > 0 ? maxPerLine : 0;
    const float width = Finite(cellWidth), height = Finite(cellHeight);
    int32_t along = 0, across = 0;
    for (::Transform* child : children)
    {
        const float z = child->GetLocalPosition().z;
        // With 3 per line and 200 by 200 cells, the sixth child has along 2 and across 1:
        // horizontal puts it at (400, -200), vertical at (200, -400). Y is negated so that rows
        // grow downwards, and the child keeps its own z.
        const Vector3f at = arrangement == GridArrangement::Horizontal
                                ? Vector3f(width * float(along), -height * float(across), z)
                                : Vector3f(width * float(across), -height * float(along), z);
        child->SetLocalPosition(at);
        if (++along >= perLine && perLine > 0)
        {
            along = 0;
            ++across;
        }
    }
    // Runs after the loop, so the handler sees the children in their final places.
    InvokeCallback(onReposition.ptr, nullptr, instanceID);
}

// UIProgressBar --------------------------------------------------------------------------------------------

float UIProgressBar::GetValue()
{
    // Clamped on reading too, because mValue is registered as a public field and can be written
    // without SetValue. NaN fails the first comparison and reads as 0.
    const float value = mValue > 0.0f ? (mValue < 1.0f ? mValue : 1.0f) : 0.0f;
    // Snaps to evenly spaced stops that include both ends: with 5 steps, 0.6 becomes round(2.4) /
    // 4 = 0.5. A count of 1 must stay out of this branch, as it would divide by zero.
    if (numberOfSteps > 1)
    {
        const float last = float(numberOfSteps - 1);
        return std::round(value * last) / last;
    }
    return value;
}

void UIProgressBar::SetValue(float value)
{
    // Both readings go through GetValue, so the change test compares snapped values. With 5 steps,
    // going from 0.5 to 0.6 stores 0.6 but still reads 0.5, and onChange stays silent.
    const float before = GetValue();
    mValue = value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f; // NaN: 0
    const float after = GetValue();
    // Redraws before the listeners run, so they find the sprites and thumb already at the new
    // value.
    ForceUpdate();
    if (after == before)
        return;
    ExecuteAsCurrent(current, static_cast<UIProgressBar*>(this), onChange.ptr);
}

void UIProgressBar::SetFillDirection(ProgressFill fill)
{
    // A script can pass any integer as the enum, so values outside 0 to 3 fall back to a known
    // direction before being stored.
    if (int32_t(fill) < 0 || int32_t(fill) > 3)
        fill = ProgressFill::LeftToRight;
    mFill = fill;
    ForceUpdate();
}

// The foreground's alpha wins when the two widgets differ; the background is asked only if there
// is no foreground, and a bar with neither reports 1.
float UIProgressBar::GetAlpha()
{
    if (UIWidget* widget = mFG.Get())
        return widget->GetAlpha();
    if (UIWidget* widget = mBG.Get())
        return widget->GetAlpha();
    return 1.0f;
}

void UIProgressBar::SetAlpha(float alpha)
{
    if (UIWidget* widget = mFG.Get())
        widget->SetAlpha(alpha);
    if (UIWidget* widget = mBG.Get())
        widget->SetAlpha(alpha);
}

void UIProgressBar::ForceUpdate()
{
    m_Dirty = false;
    const float value = GetValue();
    UIWidget* foreground = vantor::EngineObjectIsNull(mFG.ptr) ? nullptr : mFG.ptr;
    UIWidget* background = vantor::EngineObjectIsNull(mBG.ptr) ? nullptr : mBG.ptr;
    if (foreground != nullptr)
    {
        auto* sprite = vantor::As<UISpriteBase>(foreground);
        // A filled sprite keeps its size and shows the value through its fill amount; any other
        // foreground is resized instead.
        if (sprite != nullptr && sprite->mType == SpriteType::Filled)
        {
            sprite->SetFillDirection(IsHorizontal() ? FillDirection::Horizontal : FillDirection::Vertical);
            sprite->SetInvert(IsInverted());
            sprite->SetFillAmount(value);
        }
        else if (background != nullptr)
        {
            // The background supplies the full length: 200 wide at value 0.25 gives a foreground
            // 50 wide. Without a background there is no reference size, so the foreground is left
            // alone.
            if (IsHorizontal())
                foreground->SetWidth(int32_t(std::lround(float(background->mWidth) * value)));
            else
                foreground->SetHeight(int32_t(std::lround(float(background->mHeight) * value)));
        }
    }
    ::Transform* thumbTransform = NativeOf(thumb.ptr);
    // The background is preferred as the thumb's track because the foreground may just have been
    // shrunk to the current value. When the foreground has to serve, the code above has not
    // resized it.
    UIWidget* bar = background != nullptr ? background : foreground;
    if (thumbTransform != nullptr && bar != nullptr)
    {
        ke::Vector3 corners[4];
        bar->GetWorldCorners(corners);
        auto mid = [&](int a, int b)
        { return Vector3f((corners[a].x + corners[b].x) * 0.5f, (corners[a].y + corners[b].y) * 0.5f,
                          (corners[a].z + corners[b].z) * 0.5f); };
        // Bottom left, top left, top right, bottom right.
        Vector3f from = IsHorizontal() ? mid(0, 1) : mid(0, 3);
        // The thumb travels between the midpoints of two opposite edges, left to right or bottom
        // to top.
        Vector3f to = IsHorizontal() ? mid(2, 3) : mid(1, 2);
        // Swapping the ends puts value 0 at the right or top.
        if (IsInverted())
            std::swap(from, to);
        thumbTransform->SetPosition(from + (to - from) * value);
    }
}

// The reverse of the thumb placement in ForceUpdate: it projects a world point onto the bar's
// axis. The result is not snapped to steps; GetValue does that after it is stored.
float UIProgressBar::ValueAtWorldPoint(const Vector3f& world)
{
    UIWidget* bar = !vantor::EngineObjectIsNull(mBG.ptr) ? mBG.ptr : (!vantor::EngineObjectIsNull(mFG.ptr) ? mFG.ptr : nullptr);
    ::Transform* transform = bar != nullptr ? NativeTransform(bar) : nullptr;
    if (transform == nullptr)
        return GetValue();
    // Measuring in the bar's local space keeps the fraction right when the bar is rotated or
    // scaled.
    const Vector3f local = transform->InverseTransformPoint(world);
    ke::Vector3 corners[4];
    bar->GetLocalCorners(corners);
    const float low = IsHorizontal() ? corners[0].x : corners[0].y;
    const float high = IsHorizontal() ? corners[2].x : corners[2].y;
    const float at = IsHorizontal() ? local.x : local.y;
    // For a bar from -100 to 100, a point at 50 gives 150 / 200 = 0.75, or 0.25 when inverted. The
    // test avoids dividing by zero on a bar without length.
    float value = high > low ? (at - low) / (high - low) : 0.0f;
    value = value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
    return IsInverted() ? 1.0f - value : value;
}

// UISlider ---------------------------------------------------------------------------------------------------

bool UISlider::SetValueFromScreen(float x, float y)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return false;
    // Must pick the same widget as ValueAtWorldPoint, so that the plane hit by the ray is the one
    // the fraction is measured on.
    UIWidget* bar = !vantor::EngineObjectIsNull(mBG.ptr) ? mBG.ptr : (!vantor::EngineObjectIsNull(mFG.ptr) ? mFG.ptr : nullptr);
    ::GameObject* gameObject = NativeGameObject(this);
    if (bar == nullptr || gameObject == nullptr)
        return false;
    ::Camera* camera = FindCameraForLayer(gameObject->GetLayer());
    if (camera == nullptr)
        return false;
    ke::Vector3 corners[4];
    bar->GetWorldCorners(corners);
    const Vector3f origin(corners[0].x, corners[0].y, corners[0].z);
    // Corners 1 and 3 are the neighbours of corner 0, so these two edges span the bar's plane.
    const Vector3f up = Vector3f(corners[1].x, corners[1].y, corners[1].z) - origin;
    const Vector3f right = Vector3f(corners[3].x, corners[3].y, corners[3].z) - origin;
    const Vector3f normal = Cross(right, up);
    const Ray ray = camera->ScreenPointToRay(Vector3f(x, y, 0.0f));
    const float facing = Dot(normal, ray.direction);
    // Near zero means that the ray runs along the plane or that the bar has no area. The negated
    // form also rejects NaN.
    if (!(std::fabs(facing) > 1e-12f))
        return false;
    // The normal need not be unit length, since its length cancels: a plane 5 ahead with normal
    // (0, 0, k) and direction (0, 0, 1) gives 5k / k = 5.
    const float distance = Dot(normal, origin - ray.origin) / facing;
    if (!std::isfinite(distance))
        return false;
    SetValue(ValueAtWorldPoint(ray.GetPoint(distance)));
    // True means the point was mapped to a value, even if that value equals the old one.
    return true;
}

void UISlider::SetValueFromTouch()
{
    if (!IsActiveAndEnabled(this))
        return;
    // Outside touch handling there may be no current touch, and the value then stays as it is.
    if (MouseOrTouch* touch = UICamera::currentTouch.Get())
        SetValueFromScreen(touch->pos.x, touch->pos.y);
}

// Managed members ---------------------------------------------------------------------------------------------

namespace
{
void UIGrid_ctor(UIGrid* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
    self->cellWidth = 200.0f;
    self->cellHeight = 200.0f;
    self->hideInactive = true;
    self->pivot = Pivot::TopLeft;
}
void UIGrid_Start(UIGrid* self, const Method*)
{
    // Lays out at once and clears any pending request, so the first Update does not repeat the
    // work.
    self->Reposition();
}
void UIGrid_Update(UIGrid* self, const Method*)
{
    if (self->m_Reposition)
        self->Reposition();
}
void UIGrid_AddChild(UIGrid* self, ke::Transform* child, const Method*)
{
    self->AddChild(child);
}
bool UIGrid_RemoveChild(UIGrid* self, ke::Transform* child, const Method*)
{
    return self->RemoveChild(child);
}
ke::Transform* UIGrid_GetChild(UIGrid* self, int32_t index, const Method*)
{
    return self->GetChild(index);
}
vantor::List<Ref<ke::Transform>>* UIGrid_GetChildList(UIGrid* self, const Method*)
{
    return self->GetChildList();
}
void UIGrid_Reposition(UIGrid* self, const Method*)
{
    self->Reposition();
}
void UIGrid_RequestReposition(UIGrid* self, bool request, const Method*)
{
    self->RequestReposition(request);
}

void UIProgressBar_ctor(UIProgressBar* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
    self->mValue = 1.0f;
    self->onChange = EventDelegate::List::New();
    // Start normally clears this by drawing the bar; Update covers the case where the flag is
    // still set.
    self->m_Dirty = true;
}
void UIProgressBar_Start(UIProgressBar* self, const Method*)
{
    self->ForceUpdate();
}
void UIProgressBar_Update(UIProgressBar* self, const Method*)
{
    if (self->m_Dirty)
        self->ForceUpdate();
}
float UIProgressBar_GetValue(UIProgressBar* self, const Method*)
{
    return self->GetValue();
}
void UIProgressBar_SetValue(UIProgressBar* self, float value, const Method*)
{
    self->SetValue(value);
}
ProgressFill UIProgressBar_GetFillDirection(UIProgressBar* self, const Method*)
{
    return self->GetFillDirection();
}
void UIProgressBar_SetFillDirection(UIProgressBar* self, ProgressFill fill, const Method*)
{
    self->SetFillDirection(fill);
}
float UIProgressBar_GetAlpha(UIProgressBar* self, const Method*)
{
    return self->GetAlpha();
}
void UIProgressBar_SetAlpha(UIProgressBar* self, float alpha, const Method*)
{
    self->SetAlpha(alpha);
}
void UIProgressBar_ForceUpdate(UIProgressBar* self, const Method*)
{
    self->ForceUpdate();
}

void UISlider_ctor(UISlider* self, const Method*)
{
    // Reuses the bar's constructor so that a slider begins with the same full value, listener list
    // and dirty flag.
    UIProgressBar_ctor(self, nullptr);
}
void UISlider_Start(UISlider* self, const Method*)
{
    // This Start is registered in place of the bar's, so it has to do the first draw itself.
    self->ForceUpdate();
    ::Transform* thumb = NativeOf(self->thumb.ptr);
    ::GameObject* thumbObject = thumb != nullptr ? thumb->GetGameObjectPtr() : nullptr;
    // Only a thumb with a collider gets a forwarder. One that already has it is left alone, which
    // keeps its slider reference and avoids a second forwarder handling the same press.
    if (thumbObject == nullptr || thumbObject->QueryComponent<::Collider>() == nullptr ||
        FindKit<UISliderThumb>(*thumbObject) != nullptr)
        return;
    if (UISliderThumb* forwarder = AddKit<UISliderThumb>(*thumbObject))
        forwarder->slider = self;
}
void UISlider_OnPress(UISlider* self, bool pressed, const Method*)
{
    // A release changes nothing; the value stays where the last press or drag put it.
    if (pressed)
        self->SetValueFromTouch();
}
void UISlider_OnDrag(UISlider* self, ke::Vector2, const Method*)
{
    // The drag delta is ignored: the value comes from the touch's absolute position, so rounding
    // errors do not build up over a long drag.
    self->SetValueFromTouch();
}

void UISliderThumb_ctor(UISliderThumb* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
}
void UISliderThumb_OnPress(UISliderThumb* self, bool pressed, const Method*)
{
    // The thumb can outlive its slider, so the reference is checked on each event.
    if (pressed && !vantor::EngineObjectIsNull(self->slider.ptr))
        self->slider.ptr->SetValueFromTouch();
}
void UISliderThumb_OnDrag(UISliderThumb* self, ke::Vector2, const Method*)
{
    if (!vantor::EngineObjectIsNull(self->slider.ptr))
        self->slider.ptr->SetValueFromTouch();
}
} // namespace

// The strings are the names that scripts see, so renaming a native function is harmless while
// changing a string is not. The bar's value accessors are registered twice, as methods and in
// get_/set_ form, over the same functions. UISlider names UIProgressBar as its base and lists only
// what it replaces or adds.
VANTOR_CLASS_BEGIN(UIGrid, "", "UIGrid", kavraengine::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(arrangement, kFieldPublic)
VANTOR_FIELD(sorting, kFieldPublic)
VANTOR_FIELD(pivot, kFieldPublic)
VANTOR_FIELD(maxPerLine, kFieldPublic)
VANTOR_FIELD(cellWidth, kFieldPublic)
VANTOR_FIELD(cellHeight, kFieldPublic)
VANTOR_FIELD(hideInactive, kFieldPublic)
VANTOR_FIELD(onReposition, kFieldPublic)
VANTOR_FIELD(m_Reposition, kFieldPrivate)
VANTOR_METHOD(".ctor", &UIGrid_ctor)
VANTOR_METHOD("Start", &UIGrid_Start)
VANTOR_METHOD("Update", &UIGrid_Update)
VANTOR_METHOD("AddChild", &UIGrid_AddChild)
VANTOR_METHOD("RemoveChild", &UIGrid_RemoveChild)
VANTOR_METHOD("GetChild", &UIGrid_GetChild)
VANTOR_METHOD("GetChildList", &UIGrid_GetChildList)
VANTOR_METHOD("Reposition", &UIGrid_Reposition)
VANTOR_METHOD("RequestReposition", &UIGrid_RequestReposition)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(UIProgressBar, "", "UIProgressBar", kavraengine::ScriptBehaviour, kTypePublic)
VANTOR_STATIC_FIELD(current, kFieldPublic)
VANTOR_FIELD(mFG, kFieldPublic)
VANTOR_FIELD(mBG, kFieldPublic)
VANTOR_FIELD(thumb, kFieldPublic)
VANTOR_FIELD(mValue, kFieldPublic)
VANTOR_FIELD(mFill, kFieldPublic)
VANTOR_FIELD(numberOfSteps, kFieldPublic)
VANTOR_FIELD(onChange, kFieldPublic)
VANTOR_FIELD(m_Dirty, kFieldPrivate)
VANTOR_METHOD(".ctor", &UIProgressBar_ctor)
VANTOR_METHOD("Start", &UIProgressBar_Start)
VANTOR_METHOD("Update", &UIProgressBar_Update)
VANTOR_METHOD("GetValue", &UIProgressBar_GetValue)
VANTOR_METHOD("SetValue", &UIProgressBar_SetValue)
VANTOR_METHOD("get_value", &UIProgressBar_GetValue)
VANTOR_METHOD("set_value", &UIProgressBar_SetValue)
VANTOR_METHOD("GetFillDirection", &UIProgressBar_GetFillDirection)
VANTOR_METHOD("SetFillDirection", &UIProgressBar_SetFillDirection)
VANTOR_METHOD("get_alpha", &UIProgressBar_GetAlpha)
VANTOR_METHOD("set_alpha", &UIProgressBar_SetAlpha)
VANTOR_METHOD("ForceUpdate", &UIProgressBar_ForceUpdate)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(UISlider, "", "UISlider", UIProgressBar, kTypePublic)
VANTOR_METHOD(".ctor", &UISlider_ctor)
VANTOR_METHOD("Start", &UISlider_Start)
VANTOR_METHOD("OnPress", &UISlider_OnPress)
VANTOR_METHOD("OnDrag", &UISlider_OnDrag)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(UISliderThumb, "", "UISliderThumb", kavraengine::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(slider, kFieldPublic)
VANTOR_METHOD(".ctor", &UISliderThumb_ctor)
VANTOR_METHOD("OnPress", &UISliderThumb_OnPress)
VANTOR_METHOD("OnDrag", &UISliderThumb_OnDrag)
VANTOR_CLASS_END()
} // namespace uikit

// These sit outside the namespace, hence the qualified type names.
VANTOR_ENUM_BEGIN(uikit::GridArrangement, "", "GridArrangement")
VANTOR_CLASS_END()
VANTOR_ENUM_BEGIN(uikit::GridSorting, "", "GridSorting")
VANTOR_CLASS_END()
VANTOR_ENUM_BEGIN(uikit::ProgressFill, "", "ProgressFill")
VANTOR_CLASS_END()
