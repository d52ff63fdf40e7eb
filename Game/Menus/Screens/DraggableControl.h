#pragma once

// One control widget of the control layout editor that the player moves and resizes by touch. A touch
// that begins on the control's own collider (a ray of the kit's event camera, 100 long, against the touch
// controls' layer) selects it; the recorded finger ending or cancelling while it is the only touch
// releases it. While selected the touch tracker's one-finger drag moves it (screen pixels added unscaled to
// the local position) and its two-finger pinch resizes it (the deltas truncated toward zero; the kit keeps
// its minimum size, there is no maximum). Every frame, selected or not, the widget is kept inside the
// allowed part of the control area W x H (ControlLayoutDefaults), in this order:
//   x >= -W/2 + w/2,   x <= W/2 - w/2,   y <= 0.3 H - h/2 (the top of the screen stays free),
//   y >= -H/2 + h/2
// so a control wider than the area ends at the right bound. The tracker's deltas are those of the frame
// when the tracker updates first (the editor's scene adds it before the controls). Scene behaviour; main
// thread only.

#include <cstdint>

#include "Game/Vehicle/Input/InputHelpers.h"
#include "Managed/KavraEngine/Application/Input.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct DraggableControl : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(DraggableControl);

    static constexpr float kFreeTopShare = 0.3f; // y stays at or below this share of H minus h/2

    vantor::Ref<TouchTracker> tracker; // the tracker's instance at start; none disables dragging
    kavraengine::Touch lastTouch;      // the last single touch seen
    int32_t activeFingerId;            // -1: none
    int32_t layerMask;                 // the touch controls' layer bit
    vantor::Ref<uikit::UIWidget> widget;
    bool selected;
    vantor::Ref<kavraengine::Transform> widgetTransform; // the widget's, taken at start

    void Construct();
    void Start();
    void Update();

    // The clamp of one rectangle's position (x, y) of size w x h in an area of W x H, the four tests in
    // order; what Update applies every frame.
    static void Clamp(float& x, float& y, int32_t w, int32_t h, int32_t areaWidth, int32_t areaHeight);
};
} // namespace game
