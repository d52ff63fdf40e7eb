#pragma once

// A titled slider row: a value between minValue and maxValue on the kit's progress bar, two end labels,
// a value text rounded by displayKind (0 one place, 1 two, 2 three, 3 a percentage; any other as 0, every
// rounding half to even) and a reference marker left where a default value lies. The prefab binds
// RefreshValueText to the bar's change list; onValueChanged then gets the unrounded value.
//
// With equal ends there is no range to map onto the bar: the bar stands at 0 and GetValue answers the
// minimum.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Platform/UiKit/UiControls.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/CoreLibrary/VoidCallback.h"

namespace game
{
using FloatCallback = vantor::VoidCallback<float>;

struct StatBar : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(StatBar);

    // Stored, in this order.
    vantor::Ref<FloatCallback> onValueChanged;
    int32_t displayKind;
    vantor::Ref<uikit::UIProgressBar> bar;
    vantor::Ref<uikit::UILabel> minLabel;
    vantor::Ref<uikit::UILabel> maxLabel;
    vantor::Ref<uikit::UILabel> valueLabel;
    vantor::Ref<uikit::UILabel> titleLabel;
    vantor::Ref<kavraengine::Component> referenceMarker;
    vantor::Ref<kavraengine::Component> thumb;
    float minValue;
    float maxValue;
    int32_t fillMode;

    void Construct();
    void SetTitle(vantor::ManagedString* text);
    vantor::ManagedString* GetTitle();
    void SetMinLabel(vantor::ManagedString* text);
    void SetMaxLabel(vantor::ManagedString* text);
    void SetMin(float value) { minValue = value; }
    void SetMax(float value) { maxValue = value; }
    void SetValue(float v);
    void SetReferenceValue(float v);
    float GetValue();
    void SetFillMode(int32_t mode);
    void SetValueText(vantor::ManagedString* text);
    void RefreshValueText();

    // The value text of v for a display kind (the percent suffix included for kind 3).
    static vantor::ManagedString* ValueText(float v, int32_t kind);
};
} // namespace game
