/*
 * Maps a value between two ends onto a progress bar and back, and turns it into rounded text. The
 * bar holds the only copy of the current value, as a fraction: SetValue writes it and GetValue
 * rebuilds the value from it. The ends must therefore be set before SetValue; changing them later
 * leaves the bar where it is but changes what GetValue answers. RefreshValueText reads the value
 * back, writes the label and then tells onValueChanged.
 */
#include "Game/Menus/Widgets/StatBar.h"

#include <cmath>

#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

namespace
{
void SetText(uikit::UILabel* label, vantor::ManagedString* text)
{
    Ref<uikit::UILabel>(label)->SetText(text);
}

// Half to even at the current rounding mode's default (to nearest, ties to even).
float RoundHalfEven(float x)
{
    return std::nearbyint(x);
}
} // namespace

void StatBar::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    // The upper end is 10 until SetMax is called.
    maxValue = 10.0f;
}

void StatBar::SetTitle(vantor::ManagedString* text)
{
    SetText(titleLabel.Get(), text);
}

vantor::ManagedString* StatBar::GetTitle()
{
    return titleLabel->GetText();
}

void StatBar::SetMinLabel(vantor::ManagedString* text)
{
    SetText(minLabel.Get(), text);
}

void StatBar::SetMaxLabel(vantor::ManagedString* text)
{
    SetText(maxLabel.Get(), text);
}

void StatBar::SetValue(float v)
{
    // With ends 2 and 10, a value of 4 gives 2 / 8 = 0.25. Reversed ends work as well: from 10 to
    // 2 the same value gives 0.75. A value beyond the ends gives a fraction below 0 or above 1,
    // which is passed to the bar as it is.
    const float span = maxValue - minValue;
    // Equal ends: no range to map onto; the bar stands at its start.
    const float fraction = span == 0.0f ? 0.0f : (v - minValue) * (1.0f / span);
    bar->SetValue(fraction);
}

// Uses the bar to find the place: the value is set first, then the thumb's position is copied to
// the marker. The bar stays at the reference value, so the actual value has to be set afterwards.
// Local positions are copied, so marker and thumb need matching parent frames to line up.
void StatBar::SetReferenceValue(float v)
{
    SetValue(v);
    Ref<ke::Transform> from(thumb->GetTransform());
    Ref<ke::Transform>(referenceMarker->GetTransform())->set_localPosition(from->get_localPosition());
}

// The inverse of SetValue: with ends 2 and 10, a bar at 0.25 gives 4.
float StatBar::GetValue()
{
    return minValue + (maxValue - minValue) * bar->GetValue();
}

void StatBar::SetFillMode(int32_t mode)
{
    fillMode = mode;
    // Only mode 1 touches the bar; other modes are stored and leave the fill direction as it
    // stands.
    if (mode == 1)
        bar->SetFillDirection(uikit::ProgressFill::RightToLeft);
}

void StatBar::SetValueText(vantor::ManagedString* text)
{
    SetText(valueLabel.Get(), text);
}

// For 0.256 the kinds 0 to 3 give 0.3, 0.26, 0.256 and 26 with the suffix. Kind 3 expects a
// fraction, where 1 stands for 100 percent. Ties go to the even digit, so 0.25 under kind 0 gives
// 0.2.
vantor::ManagedString* StatBar::ValueText(float v, int32_t kind)
{
    float t;
    switch (kind)
    {
    case 1:
        t = RoundHalfEven(v * 100.0f) / 100.0f;
        break;
    case 2:
        t = RoundHalfEven(v * 1000.0f) / 1000.0f;
        break;
    case 3:
        t = RoundHalfEven(v * 100.0f);
        break;
    default:
        t = RoundHalfEven(v * 10.0f) / 10.0f;
        break;
    }
    Ref<vantor::ManagedString> text(vantor::FormatSingle(t, nullptr));
    if (kind != 3)
        return text.Get();
    Ref<vantor::StringBuilder> line(vantor::StringBuilder::New());
    line->Append(text.Get())->AppendUtf8(texts::kPercentSuffix);
    return line->ToManagedString();
}

void StatBar::RefreshValueText()
{
    const float v = GetValue();
    SetValueText(ValueText(v, displayKind));
    // The label is written before the callback runs, so a handler that calls SetValueText has the
    // last word on the text.
    Ref<FloatCallback> held(onValueChanged.Get());
    if (held.Get() != nullptr)
        FloatCallback::InvokeOn(held.Get(), v);
}

namespace
{
void StatBar_ctor(StatBar* self, const Method*)
{
    Ref<StatBar>(self)->Construct();
}
void StatBar_SetTitle(StatBar* self, vantor::ManagedString* text, const Method*)
{
    Ref<StatBar>(self)->SetTitle(text);
}
vantor::ManagedString* StatBar_GetTitle(StatBar* self, const Method*)
{
    return Ref<StatBar>(self)->GetTitle();
}
void StatBar_SetMinLabel(StatBar* self, vantor::ManagedString* text, const Method*)
{
    Ref<StatBar>(self)->SetMinLabel(text);
}
void StatBar_SetMaxLabel(StatBar* self, vantor::ManagedString* text, const Method*)
{
    Ref<StatBar>(self)->SetMaxLabel(text);
}
void StatBar_SetMin(StatBar* self, float value, const Method*)
{
    Ref<StatBar>(self)->SetMin(value);
}
void StatBar_SetMax(StatBar* self, float value, const Method*)
{
    Ref<StatBar>(self)->SetMax(value);
}
void StatBar_SetValue(StatBar* self, float value, const Method*)
{
    Ref<StatBar>(self)->SetValue(value);
}
void StatBar_SetReferenceValue(StatBar* self, float value, const Method*)
{
    Ref<StatBar>(self)->SetReferenceValue(value);
}
float StatBar_GetValue(StatBar* self, const Method*)
{
    return Ref<StatBar>(self)->GetValue();
}
void StatBar_SetFillMode(StatBar* self, int32_t mode, const Method*)
{
    Ref<StatBar>(self)->SetFillMode(mode);
}
void StatBar_SetValueText(StatBar* self, vantor::ManagedString* text, const Method*)
{
    Ref<StatBar>(self)->SetValueText(text);
}
void StatBar_RefreshValueText(StatBar* self, const Method*)
{
    Ref<StatBar>(self)->RefreshValueText();
}
} // namespace

// RefreshValueText needs its entry here to be found by name; ValueText has none and is called from
// C++ only.
VANTOR_CLASS_BEGIN(StatBar, "", "StatBar", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(onValueChanged, vantor::kFieldPublic)
VANTOR_FIELD(displayKind, vantor::kFieldPublic)
VANTOR_FIELD(bar, vantor::kFieldPublic)
VANTOR_FIELD(minLabel, vantor::kFieldPublic)
VANTOR_FIELD(maxLabel, vantor::kFieldPublic)
VANTOR_FIELD(valueLabel, vantor::kFieldPublic)
VANTOR_FIELD(titleLabel, vantor::kFieldPublic)
VANTOR_FIELD(referenceMarker, vantor::kFieldPublic)
VANTOR_FIELD(thumb, vantor::kFieldPublic)
VANTOR_FIELD(minValue, vantor::kFieldPublic)
VANTOR_FIELD(maxValue, vantor::kFieldPublic)
VANTOR_FIELD(fillMode, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &StatBar_ctor)
VANTOR_METHOD("SetTitle", &StatBar_SetTitle)
VANTOR_METHOD("GetTitle", &StatBar_GetTitle)
VANTOR_METHOD("SetMinLabel", &StatBar_SetMinLabel)
VANTOR_METHOD("SetMaxLabel", &StatBar_SetMaxLabel)
VANTOR_METHOD("SetMin", &StatBar_SetMin)
VANTOR_METHOD("SetMax", &StatBar_SetMax)
VANTOR_METHOD("SetValue", &StatBar_SetValue)
VANTOR_METHOD("SetReferenceValue", &StatBar_SetReferenceValue)
VANTOR_METHOD("GetValue", &StatBar_GetValue)
VANTOR_METHOD("SetFillMode", &StatBar_SetFillMode)
VANTOR_METHOD("SetValueText", &StatBar_SetValueText)
VANTOR_METHOD("RefreshValueText", &StatBar_RefreshValueText)
VANTOR_CLASS_END()
} // namespace game
