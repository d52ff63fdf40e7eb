#pragma once

// Small behaviours that menu prefabs carry:
//
//   PressReleaseButton  a labelled button reporting press and release separately: at start it replaces
//                       its event trigger's press and release lists with one delegate each to itself.
//   CheckBox            a labelled on/off box; its check mark's object is shown while checked. Setting a
//                       value always notifies, even the value it already has.
//   TweenToggle         slides its object between two world positions through the tween engine, 1 s with
//                       the quartic ease-out; a toggle during a slide stops it where it is and slides back.
//   Blinker             shown 2 s, hidden 1 s (moved far away), over and over; the counter restarts at 0 on
//                       each change, so a hide and a show never fall in one frame.
//   InertButton         no fields; its two operations do nothing (kept for prefabs that bind them).

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/CoreLibrary/VoidCallback.h"

namespace game
{
using BoolCallback = vantor::VoidCallback<bool>;

struct PressReleaseButton : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(PressReleaseButton);

    // Stored, in this order.
    vantor::Ref<vantor::Action> onPress;
    vantor::Ref<vantor::Action> onRelease;
    vantor::Ref<uikit::UILabel> label;

    void Start();
    void OnPressed();
    void OnReleased();
    void SetLabel(vantor::ManagedString* text);
    vantor::ManagedString* GetLabel();
};

struct CheckBox : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(CheckBox);

    // Stored, in this order.
    vantor::Ref<BoolCallback> onChanged;
    vantor::Ref<kavraengine::Component> checkMark;
    vantor::Ref<uikit::UILabel> label;
    bool isChecked;

    void Start();
    void SetChecked(bool value);
    // The box's click handler (bound in the prefab).
    void Toggle();
    bool IsChecked() { return isChecked; }
    void SetLabel(vantor::ManagedString* text);
    vantor::ManagedString* GetLabel();

private:
    void ShowMark();
};

struct TweenToggle : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(TweenToggle);

    static constexpr float kSlideSeconds = 1.0f;

    // Stored, in this order.
    kavraengine::Vector3 firstPosition;
    kavraengine::Vector3 secondPosition;
    bool atSecond;
    int32_t tweenId;

    void Start();
    void Toggle();
};

struct Blinker : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(Blinker);

    // Stored, in this order.
    float shownTime;
    float hiddenTime;
    kavraengine::Vector3 homePosition;
    float elapsed;
    bool shown;
    kavraengine::Vector3 hiddenPosition;

    void Construct();
    void Start();
    void Update();
};

struct InertButton : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(InertButton);
    void OnPressed() {}
    void OnReleased() {}
};
} // namespace game
