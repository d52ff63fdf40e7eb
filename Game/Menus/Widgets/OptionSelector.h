#pragma once

// A titled row that steps through texts with a previous and a next arrow, sliding and fading the new text
// in, and reports the index chosen or the integer value attached to it. SetIndex and SetByValue notify
// only their own callback (screens set the callbacks after the initial choice); the arrows notify both,
// the index first. Stepping wraps at both ends.
//
// An index outside the texts (a stored setting no longer offered) shows the first text, selects it and
// notifies nobody; a value not in the map changes nothing; each SetValues list replaces the map.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/UiKit/UiTweens.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/CoreLibrary/VoidCallback.h"

namespace game
{
// A callback of one integer (the index or value chosen; the countdown's two-integer callback is IntCallback).
using IndexCallback = vantor::VoidCallback<int32_t>;
using TextList = vantor::List<vantor::Ref<vantor::ManagedString>>;
using IntList = vantor::List<int32_t>;

struct OptionSelector : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(OptionSelector);

    // Stored, in this order.
    vantor::Ref<uikit::TweenAlpha> fadeTween;
    vantor::Ref<uikit::TweenPosition> slideTween;
    vantor::Ref<IndexCallback> onIndexChanged;
    vantor::Ref<IndexCallback> onValueChanged;
    int32_t width;
    int32_t slideDistance;
    vantor::Ref<uikit::UILabel> titleLabel;
    vantor::Ref<kavraengine::Component> prevArrow;
    vantor::Ref<kavraengine::Component> nextArrow;
    vantor::Ref<uikit::UILabel> valueLabel;
    vantor::Ref<TextList> texts;
    vantor::Ref<IntList> values;
    vantor::Ref<vantor::Dictionary<int32_t, int32_t>> valueToIndex;
    int32_t index;

    void Construct();
    void Start();
    void SetTitle(vantor::ManagedString* text);
    vantor::ManagedString* GetTitle();
    // The list is kept, not copied.
    void SetTexts(TextList* list);
    void SetIndex(int32_t i);
    void SetValues(IntList* list);
    void SetByValue(int32_t v);
    int32_t GetIndex() { return index; }
    vantor::ManagedString* GetSelectedText();
    void Previous();
    void Next();

private:
    int32_t TextCount();
    void ShowText(int32_t i);
    void Step(int32_t next, float slideFrom);
};
} // namespace game
