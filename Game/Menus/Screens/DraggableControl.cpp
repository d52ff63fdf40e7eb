/*
 * Turns touch input into a new size and local position for one widget. Start caches the tracker,
 * the layer mask, the widget and its transform; each Update settles the selection first, then
 * applies the tracker's deltas, then clamps. The small functions near the end hold a reference to
 * the object while they forward to its methods, and the class table registers them by name.
 */
#include "Game/Menus/Screens/DraggableControl.h"

#include <cmath>

#include "Game/Data/ControlLayout.h"
#include "Game/Vehicle/Input/DriveButtons.h"
#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

namespace
{
// Toward zero; values beyond the int range saturate and NaN gives 0, so that no touch makes the size
// undefined.
int32_t TruncateToInt(float value)
{
    // NaN is the one value that differs from itself. It would fail both range tests below and
    // reach the cast, which is undefined for it.
    if (!(value == value))
        return 0;
    // As a float this constant is 2147483648, the first value beyond the int range, so >= leaves
    // only values the cast can represent.
    if (value >= 2147483647.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// size + delta, held inside the int range.
int32_t AddSaturated(int32_t size, int32_t delta)
{
    // Summed in 64 bits because signed 32-bit overflow is undefined: 2147483647 + 1 is 2147483648
    // here and comes back as INT32_MAX.
    const int64_t sum = int64_t(size) + int64_t(delta);
    return sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : static_cast<int32_t>(sum);
}
} // namespace

void DraggableControl::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    // 0 is a usable finger id, so "none" needs a value of its own.
    activeFingerId = -1;
}

void DraggableControl::Start()
{
    tracker = TouchTracker::Instance;
    layerMask = DriveButton::TouchControlMask();
    widget = GetComponent<uikit::UIWidget>();
    if (ke::Object::Exists(widget.Get()))
        widgetTransform = widget->GetTransform();
}

void DraggableControl::Clamp(float& x, float& y, int32_t w, int32_t h, int32_t areaWidth, int32_t areaHeight)
{
    const float halfW = float(areaWidth) / 2.0f;
    const float halfH = float(areaHeight) / 2.0f;
    const float halfw = float(w) / 2.0f;
    const float halfh = float(h) / 2.0f;
    if (x < -halfW + halfw)
        x = -halfW + halfw;
    if (x > halfW - halfw)
        x = halfW - halfw;
    // With an area height of 640 and h = 100 the top bound is 192 - 50 = 142 and the bottom bound
    // -320 + 50 = -270. The bounds cross once h exceeds 0.8 of the area height; the bottom test
    // runs last and wins.
    const float top = kFreeTopShare * float(areaHeight) - halfh;
    if (y > top)
        y = top;
    if (y < -halfH + halfh)
        y = -halfH + halfh;
}

void DraggableControl::Update()
{
    if (!ke::Object::Exists(tracker.Get()) || !ke::Object::Exists(widget.Get()))
        return;
    // With two touches this block is skipped and the selection stays as it was, which lets a pinch
    // resize the control.
    if (ke::Input::get_touchCount() == 1)
    {
        lastTouch = ke::Input::GetTouch(0);
        if (lastTouch.m_Phase == kTouchBegan)
        {
            Ref<ke::Camera> camera(uikit::UICamera::GetMainCamera());
            if (ke::Object::Exists(camera.Get()) &&
                DriveButton::TouchHitsOwnCollider(this, camera.Get(), lastTouch, layerMask))
            {
                if (activeFingerId == -1)
                    activeFingerId = lastTouch.m_FingerId;
                selected = true;
            }
        }
        else if ((lastTouch.m_Phase == kTouchEnded || lastTouch.m_Phase == kTouchCanceled) &&
                 lastTouch.m_FingerId == activeFingerId)
        {
            activeFingerId = -1;
            selected = false;
        }
    }
    Ref<ke::Transform> transform(widgetTransform);
    ke::Vector3 at = transform->get_localPosition();
    const ke::Vector3 before = at;
    if (selected)
    {
        Ref<TouchTracker> held(tracker);
        at.x += held->dragDelta.x;
        at.y += held->dragDelta.y;
        // A pinch delta of 0.7 adds nothing and -1.9 takes off 1; the fraction is not carried into
        // the next frame.
        widget->SetWidth(AddSaturated(widget->GetWidth(), TruncateToInt(held->pinchAxisDelta.x)));
        widget->SetHeight(AddSaturated(widget->GetHeight(), TruncateToInt(held->pinchAxisDelta.y)));
    }
    // The size is read back from the widget, since it may not have taken the size asked for.
    Clamp(at.x, at.y, widget->GetWidth(), widget->GetHeight(), ControlLayoutDefaults::AreaWidth,
          ControlLayoutDefaults::AreaHeight);
    if (at.x != before.x || at.y != before.y)
        transform->set_localPosition(at);
}

namespace
{
void Draggable_ctor(DraggableControl* self, const Method*)
{
    Ref<DraggableControl>(self)->Construct();
}
void Draggable_Start(DraggableControl* self, const Method*)
{
    Ref<DraggableControl>(self)->Start();
}
void Draggable_Update(DraggableControl* self, const Method*)
{
    Ref<DraggableControl>(self)->Update();
}
} // namespace

VANTOR_CLASS_BEGIN(DraggableControl, "", "DraggableControl", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(tracker, vantor::kFieldPublic)
VANTOR_FIELD(lastTouch, vantor::kFieldPublic)
VANTOR_FIELD(activeFingerId, vantor::kFieldPublic)
VANTOR_FIELD(layerMask, vantor::kFieldPublic)
VANTOR_FIELD(widget, vantor::kFieldPublic)
VANTOR_FIELD(selected, vantor::kFieldPublic)
VANTOR_FIELD(widgetTransform, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &Draggable_ctor)
VANTOR_METHOD("Start", &Draggable_Start)
VANTOR_METHOD("Update", &Draggable_Update)
VANTOR_CLASS_END()
} // namespace game
