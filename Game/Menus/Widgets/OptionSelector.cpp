/*
 * Lets the player step through a list of texts with wrap-around, showing one at a time and
 * reporting the choice to callbacks. The texts are addressed by position, and an optional parallel
 * list gives each position a number, with a map leading from number back to position. SetTexts and
 * SetValues must come before SetIndex and SetByValue, which check against them. SetIndex reports
 * just the position, SetByValue just the value, while a step by Previous or Next can report both
 * and also plays the slide and fade.
 */
#include "Game/Menus/Widgets/OptionSelector.h"

#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;
using IndexMap = vantor::Dictionary<int32_t, int32_t>;

namespace
{
// Sets the whole local position, so a y or z offset given to the arrow elsewhere is replaced by 0.
void PlaceArrow(ke::Component* arrow, float x)
{
    Ref<ke::Transform>(Ref<ke::Component>(arrow)->GetTransform())->set_localPosition(ke::Vector3{x, 0.0f, 0.0f});
}

void RunIfSet(IndexCallback* callback, int32_t value)
{
    // The local Ref holds the callback during the call, even if the callback puts another one into
    // the selector's field.
    Ref<IndexCallback> held(callback);
    if (held.Get() != nullptr)
        IndexCallback::InvokeOn(held.Get(), value);
}
} // namespace

void OptionSelector::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    width = 200;
    slideDistance = 100;
    texts = TextList::New();
    values = IntList::New();
    valueToIndex = IndexMap::New();
}

// A null list counts as empty, so the range checks built on this count also cover the null case.
int32_t OptionSelector::TextCount()
{
    return texts.Get() != nullptr ? texts->Count() : 0;
}

// Has no range check: callers make sure that 0 <= i < TextCount().
void OptionSelector::ShowText(int32_t i)
{
    valueLabel->SetText(texts->At(i).Get());
}

// Keeps a position chosen before the start and falls back to the first text for one outside the
// list. No callback runs, as this just displays the choice.
void OptionSelector::Start()
{
    if (TextCount() > 0)
        ShowText(index >= 0 && index < TextCount() ? index : 0);
    // Integer division drops the fraction toward zero on both sides, so the arrows stay
    // symmetrical: width 200 gives -100 and 100, and 201 gives the same.
    PlaceArrow(prevArrow.Get(), static_cast<float>(-width / 2));
    PlaceArrow(nextArrow.Get(), static_cast<float>(width / 2));
}

void OptionSelector::SetTitle(vantor::ManagedString* text)
{
    titleLabel->SetText(text);
}

vantor::ManagedString* OptionSelector::GetTitle()
{
    return titleLabel->GetText();
}

// Shows the first text without touching index or running a callback; a following SetIndex or
// SetByValue settles the choice.
void OptionSelector::SetTexts(TextList* list)
{
    texts = list;
    if (TextCount() > 0)
        ShowText(0);
}

void OptionSelector::SetIndex(int32_t i)
{
    // With three texts, 0 to 2 pass and 3 or -1 are refused.
    if (i < 0 || i >= TextCount())
    {
        // A stored choice that is not offered: the first text stands, and no setting changes.
        ke::Debug::LogError(vantor::StringNew(texts::kOptionIndexOutsideLog));
        if (TextCount() > 0)
        {
            index = 0;
            ShowText(0);
        }
        return;
    }
    index = i;
    ShowText(i);
    // Runs even when i was already the current position.
    RunIfSet(onIndexChanged.Get(), i);
}

// Rebuilds the map from scratch, so entries of the former list are gone; changing the list
// afterwards does not update the map. A null list leaves the map empty, and SetByValue then finds
// nothing.
void OptionSelector::SetValues(IntList* list)
{
    values = list;
    valueToIndex = IndexMap::New();
    const int32_t count = list != nullptr ? list->Count() : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t value = values->At(i);
        // The first position of a repeated value wins: 10, 20, 10 maps 10 to 0 and 20 to 1. The
        // list keeps the repeat, so later positions still line up with the texts.
        if (IndexMap::ContainsKey(valueToIndex.Get(), value, nullptr))
        {
            ke::Debug::LogError(vantor::StringNew(texts::kOptionValueTwiceLog));
            continue;
        }
        IndexMap::set_Item(valueToIndex.Get(), value, i, nullptr);
    }
}

void OptionSelector::SetByValue(int32_t v)
{
    int32_t position = -1;
    // The second test covers more values than texts: with values 10, 20, 30 and two texts, 30 is
    // found at position 2 but has no text, so the selection stays as it was.
    if (!IndexMap::TryGetValue(valueToIndex.Get(), v, &position, nullptr) || position >= TextCount())
    {
        ke::Debug::LogError(vantor::StringNew(texts::kOptionValueMissingLog));
        return;
    }
    index = position;
    ShowText(index);
    RunIfSet(onValueChanged.Get(), values->At(index));
}

vantor::ManagedString* OptionSelector::GetSelectedText()
{
    if (index < 0 || index >= TextCount())
        return vantor::StringEmpty();
    return texts->At(index).Get();
}

// Expects next to be a valid position; Previous and Next ensure that. The sign of slideFrom
// decides the side from which the text comes in.
void OptionSelector::Step(int32_t next, float slideFrom)
{
    index = next;
    ShowText(index);
    // The start values are set before the tweens are reset, so that the replay begins from them.
    slideTween->from = ke::Vector3{slideFrom, 0.0f, 0.0f};
    fadeTween->from = 0.0f;
    slideTween->ResetToBeginning();
    slideTween->PlayForward();
    fadeTween->ResetToBeginning();
    fadeTween->PlayForward();
    RunIfSet(onIndexChanged.Get(), index);
    // Positions beyond the value list report no value: with three texts and two values, position 2
    // runs the index callback alone. Index is read again here, so a choice changed by that
    // callback is the one reported.
    if (onValueChanged.Get() != nullptr && values.Get() != nullptr && index < values->Count())
        RunIfSet(onValueChanged.Get(), values->At(index));
}

void OptionSelector::Previous()
{
    const int32_t count = TextCount();
    if (count == 0)
        return;
    // With three texts, 1 goes to 0 and 0 wraps to 2; a position outside the list also lands on 2.
    // A single text steps onto itself, still with tweens and callbacks.
    Step(index <= 0 || index > count - 1 ? count - 1 : index - 1, static_cast<float>(-slideDistance));
}

void OptionSelector::Next()
{
    const int32_t count = TextCount();
    if (count == 0)
        return;
    // Mirror of Previous: with three texts, 2 wraps to 0, and a position outside the list also
    // lands on 0.
    Step(index >= count - 1 || index < 0 ? 0 : index + 1, static_cast<float>(slideDistance));
}

namespace
{
void OptionSelector_ctor(OptionSelector* self, const Method*)
{
    Ref<OptionSelector>(self)->Construct();
}
void OptionSelector_Start(OptionSelector* self, const Method*)
{
    Ref<OptionSelector>(self)->Start();
}
void OptionSelector_SetTitle(OptionSelector* self, vantor::ManagedString* text, const Method*)
{
    Ref<OptionSelector>(self)->SetTitle(text);
}
vantor::ManagedString* OptionSelector_GetTitle(OptionSelector* self, const Method*)
{
    return Ref<OptionSelector>(self)->GetTitle();
}
void OptionSelector_SetTexts(OptionSelector* self, TextList* list, const Method*)
{
    Ref<OptionSelector>(self)->SetTexts(list);
}
void OptionSelector_SetIndex(OptionSelector* self, int32_t i, const Method*)
{
    Ref<OptionSelector>(self)->SetIndex(i);
}
void OptionSelector_SetValues(OptionSelector* self, IntList* list, const Method*)
{
    Ref<OptionSelector>(self)->SetValues(list);
}
void OptionSelector_SetByValue(OptionSelector* self, int32_t v, const Method*)
{
    Ref<OptionSelector>(self)->SetByValue(v);
}
int32_t OptionSelector_GetIndex(OptionSelector* self, const Method*)
{
    return Ref<OptionSelector>(self)->GetIndex();
}
vantor::ManagedString* OptionSelector_GetSelectedText(OptionSelector* self, const Method*)
{
    return Ref<OptionSelector>(self)->GetSelectedText();
}
void OptionSelector_Previous(OptionSelector* self, const Method*)
{
    Ref<OptionSelector>(self)->Previous();
}
void OptionSelector_Next(OptionSelector* self, const Method*)
{
    Ref<OptionSelector>(self)->Next();
}
} // namespace

// The choice itself (texts, values, map and index) is registered private, the widgets, tweens,
// sizes and callbacks public; Step has no entry.
VANTOR_CLASS_BEGIN(OptionSelector, "", "OptionSelector", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(fadeTween, vantor::kFieldPublic)
VANTOR_FIELD(slideTween, vantor::kFieldPublic)
VANTOR_FIELD(onIndexChanged, vantor::kFieldPublic)
VANTOR_FIELD(onValueChanged, vantor::kFieldPublic)
VANTOR_FIELD(width, vantor::kFieldPublic)
VANTOR_FIELD(slideDistance, vantor::kFieldPublic)
VANTOR_FIELD(titleLabel, vantor::kFieldPublic)
VANTOR_FIELD(prevArrow, vantor::kFieldPublic)
VANTOR_FIELD(nextArrow, vantor::kFieldPublic)
VANTOR_FIELD(valueLabel, vantor::kFieldPublic)
VANTOR_FIELD(texts, vantor::kFieldPrivate)
VANTOR_FIELD(values, vantor::kFieldPrivate)
VANTOR_FIELD(valueToIndex, vantor::kFieldPrivate)
VANTOR_FIELD(index, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &OptionSelector_ctor)
VANTOR_METHOD("Start", &OptionSelector_Start)
VANTOR_METHOD("SetTitle", &OptionSelector_SetTitle)
VANTOR_METHOD("GetTitle", &OptionSelector_GetTitle)
VANTOR_METHOD("SetTexts", &OptionSelector_SetTexts)
VANTOR_METHOD("SetIndex", &OptionSelector_SetIndex)
VANTOR_METHOD("SetValues", &OptionSelector_SetValues)
VANTOR_METHOD("SetByValue", &OptionSelector_SetByValue)
VANTOR_METHOD("GetIndex", &OptionSelector_GetIndex)
VANTOR_METHOD("GetSelectedText", &OptionSelector_GetSelectedText)
VANTOR_METHOD("Previous", &OptionSelector_Previous)
VANTOR_METHOD("Next", &OptionSelector_Next)
VANTOR_CLASS_END()
} // namespace game
