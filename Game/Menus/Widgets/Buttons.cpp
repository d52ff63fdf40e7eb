/*
 * Gives the menu behaviours their logic and registers them with the managed runtime. Managed calls
 * arrive at free functions that take the object as self, and these forward to the member
 * functions. PressReleaseButton hands its own methods to the event trigger by name, so a press
 * comes back through the class table and ends in a stored action. CheckBox treats isChecked as the
 * truth and redraws its mark from it. TweenToggle leaves the motion to the tween manager and keeps
 * just the tween's id, while Blinker counts frame time itself and needs Start to have recorded its
 * home position.
 */
#include "Game/Menus/Widgets/Buttons.h"

#include "Game/App/Tween/Easing.h"
#include "Game/App/Tween/Tween.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

namespace
{
// A null callback is skipped, so a button with no action assigned does nothing. The local Ref
// holds the delegate for the length of the call, so the call does not depend on the field it came
// from, which the callback may reassign.
void RunIfSet(vantor::Action* callback)
{
    Ref<vantor::Action> held(callback);
    if (held.Get() != nullptr)
        vantor::DelegateInvoke<void>(held.Get());
}

// A new delegate list holding one delegate to the behaviour's method of that name.
uikit::EventDelegate::List* ListOfOne(ke::ScriptBehaviour* target, const char* method)
{
    Ref<uikit::EventDelegate::List> list(uikit::EventDelegate::List::New());
    // The method is found by its managed name, so the strings passed in Start have to match the
    // names in PressReleaseButton's class table. Renaming one without the other breaks the
    // binding.
    list->Add(uikit::EventDelegate::EventDelegateFromMethod(target, vantor::StringNew(method)));
    return list.Get();
}

void SetLabelText(uikit::UILabel* label, vantor::ManagedString* text)
{
    Ref<uikit::UILabel>(label)->SetText(text);
}
} // namespace

void PressReleaseButton::Start()
{
    Ref<uikit::UIEventTrigger> trigger(GetComponent<uikit::UIEventTrigger>());
    // Without an event trigger on the object nothing is bound, and the button stays silent instead
    // of failing.
    if (!ke::Object::Exists(trigger.Get()))
        return;
    trigger->onPress = ListOfOne(this, "OnPressed");
    trigger->onRelease = ListOfOne(this, "OnReleased");
}

void PressReleaseButton::OnPressed()
{
    RunIfSet(onPress.Get());
}

void PressReleaseButton::OnReleased()
{
    RunIfSet(onRelease.Get());
}

void PressReleaseButton::SetLabel(vantor::ManagedString* text)
{
    SetLabelText(label.Get(), text);
}

vantor::ManagedString* PressReleaseButton::GetLabel()
{
    return label->GetText();
}

// Switches the whole object that carries the check mark, not just the component, and takes the
// state from isChecked alone.
void CheckBox::ShowMark()
{
    Ref<ke::GameObject>(checkMark->GetGameObject())->SetActive(isChecked);
}

// isChecked is a public field and may hold a value before Start runs. This brings the mark in line
// with it without calling onChanged.
void CheckBox::Start()
{
    ShowMark();
}

// The field and the mark are updated before the callback runs, so a callback that asks IsChecked
// gets the new state. The callback receives the argument, not the field.
void CheckBox::SetChecked(bool value)
{
    isChecked = value;
    ShowMark();
    Ref<BoolCallback> held(onChanged.Get());
    if (held.Get() != nullptr)
        BoolCallback::InvokeOn(held.Get(), value);
}

void CheckBox::Toggle()
{
    // The last ShowMark matters when the callback writes the public isChecked field directly. Say
    // the box goes from off to on and the callback sets the field back to false: the mark was
    // drawn as on, and the second call hides it again.
    SetChecked(!isChecked);
    // The callback may have changed the box again.
    ShowMark();
}

void CheckBox::SetLabel(vantor::ManagedString* text)
{
    SetLabelText(label.Get(), text);
}

vantor::ManagedString* CheckBox::GetLabel()
{
    return label->GetText();
}

void TweenToggle::Start()
{
    TweenManager::GetInstance();
}

// Flips the state first and then picks the target from the new state: with atSecond false, the
// first toggle makes it true and slides to secondPosition. Start does not place the object, so
// atSecond has to match where the object stands at the beginning.
void TweenToggle::Toggle()
{
    atSecond = !atSecond;
    // The running slide has to end before a new one starts, or two tweens would move the same
    // transform. The new slide gets the full kSlideSeconds even when it starts halfway and has
    // less distance to cover.
    TweenManager::Cancel(tweenId, false);
    const ke::Vector3 target = atSecond ? secondPosition : firstPosition;
    Ref<Tween> tween(TweenManager::MoveTo(GetTransform(), EaseOf<&Easing::QuartOut>(), false, kSlideSeconds,
                                          target.x, target.y, target.z, 0.0f));
    if (tween.Get() != nullptr)
        tweenId = tween->GetId();
}

// Sets the defaults that differ from zero. shown starts as true because the object begins at its
// home position, and Update would otherwise count hiddenTime first.
void Blinker::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    shownTime = 2.0f;
    hiddenTime = 1.0f;
    shown = true;
    // Hiding is a move, not a deactivation, so Update goes on counting and can bring the object
    // back.
    hiddenPosition = ke::Vector3{9999.0f, 9999.0f, 9999.0f};
}

void Blinker::Start()
{
    // Recorded once, in the parent's space. If something else moves the object later, the next
    // show puts it back at this position.
    homePosition = Ref<ke::Transform>(GetTransform())->get_localPosition();
}

void Blinker::Update()
{
    // Time past the limit is dropped, not carried over: at 2.03 s with a shownTime of 2 the
    // counter restarts at 0, not at 0.03.
    elapsed += ke::Time::get_deltaTime();
    if (elapsed >= shownTime && shown)
    {
        shown = false;
        elapsed = 0.0f;
        Ref<ke::Transform>(GetTransform())->set_localPosition(hiddenPosition);
    }
    // Right after a hide, elapsed is 0, so this test fails in the same frame as long as hiddenTime
    // is above 0.
    if (elapsed >= hiddenTime && !shown)
    {
        shown = true;
        elapsed = 0.0f;
        Ref<ke::Transform>(GetTransform())->set_localPosition(homePosition);
    }
}

namespace
{
// Shared constructor for the classes here that set no defaults of their own. Like the other
// forwarders it takes the object first and a trailing Method pointer, which it ignores.
void Behaviour_ctor(ke::ScriptBehaviour* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<ke::ScriptBehaviour>(self).Get());
}

void PressReleaseButton_Start(PressReleaseButton* self, const Method*)
{
    Ref<PressReleaseButton>(self)->Start();
}
void PressReleaseButton_OnPressed(PressReleaseButton* self, const Method*)
{
    Ref<PressReleaseButton>(self)->OnPressed();
}
void PressReleaseButton_OnReleased(PressReleaseButton* self, const Method*)
{
    Ref<PressReleaseButton>(self)->OnReleased();
}
void PressReleaseButton_SetLabel(PressReleaseButton* self, vantor::ManagedString* text, const Method*)
{
    Ref<PressReleaseButton>(self)->SetLabel(text);
}
vantor::ManagedString* PressReleaseButton_GetLabel(PressReleaseButton* self, const Method*)
{
    return Ref<PressReleaseButton>(self)->GetLabel();
}

void CheckBox_Start(CheckBox* self, const Method*)
{
    Ref<CheckBox>(self)->Start();
}
void CheckBox_SetChecked(CheckBox* self, bool value, const Method*)
{
    Ref<CheckBox>(self)->SetChecked(value);
}
void CheckBox_Toggle(CheckBox* self, const Method*)
{
    Ref<CheckBox>(self)->Toggle();
}
bool CheckBox_IsChecked(CheckBox* self, const Method*)
{
    return Ref<CheckBox>(self)->IsChecked();
}
void CheckBox_SetLabel(CheckBox* self, vantor::ManagedString* text, const Method*)
{
    Ref<CheckBox>(self)->SetLabel(text);
}
vantor::ManagedString* CheckBox_GetLabel(CheckBox* self, const Method*)
{
    return Ref<CheckBox>(self)->GetLabel();
}

void TweenToggle_Start(TweenToggle* self, const Method*)
{
    Ref<TweenToggle>(self)->Start();
}
void TweenToggle_Toggle(TweenToggle* self, const Method*)
{
    Ref<TweenToggle>(self)->Toggle();
}

// Blinker needs its own constructor entry because its times, its shown flag and its hidden
// position do not start at zero.
void Blinker_ctor(Blinker* self, const Method*)
{
    Ref<Blinker>(self)->Construct();
}
void Blinker_Start(Blinker* self, const Method*)
{
    Ref<Blinker>(self)->Start();
}
void Blinker_Update(Blinker* self, const Method*)
{
    Ref<Blinker>(self)->Update();
}

// Registered under both of InertButton's names, so either call is accepted and has no effect.
void InertButton_Nothing(InertButton*, const Method*) {}
} // namespace

// These tables tie managed names to the forwarders above. Each one lists the fields in the order
// the struct declares them, so a new field belongs at the same place in both.
VANTOR_CLASS_BEGIN(PressReleaseButton, "", "PressReleaseButton", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(onPress, vantor::kFieldPublic)
VANTOR_FIELD(onRelease, vantor::kFieldPublic)
VANTOR_FIELD(label, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &Behaviour_ctor)
VANTOR_METHOD("Start", &PressReleaseButton_Start)
VANTOR_METHOD("OnPressed", &PressReleaseButton_OnPressed)
VANTOR_METHOD("OnReleased", &PressReleaseButton_OnReleased)
VANTOR_METHOD("SetLabel", &PressReleaseButton_SetLabel)
VANTOR_METHOD("GetLabel", &PressReleaseButton_GetLabel)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(CheckBox, "", "CheckBox", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(onChanged, vantor::kFieldPublic)
VANTOR_FIELD(checkMark, vantor::kFieldPublic)
VANTOR_FIELD(label, vantor::kFieldPublic)
VANTOR_FIELD(isChecked, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &Behaviour_ctor)
VANTOR_METHOD("Start", &CheckBox_Start)
VANTOR_METHOD("SetChecked", &CheckBox_SetChecked)
VANTOR_METHOD("Toggle", &CheckBox_Toggle)
VANTOR_METHOD("IsChecked", &CheckBox_IsChecked)
VANTOR_METHOD("SetLabel", &CheckBox_SetLabel)
VANTOR_METHOD("GetLabel", &CheckBox_GetLabel)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TweenToggle, "", "TweenToggle", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(firstPosition, vantor::kFieldPublic)
VANTOR_FIELD(secondPosition, vantor::kFieldPublic)
VANTOR_FIELD(atSecond, vantor::kFieldPublic)
VANTOR_FIELD(tweenId, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &Behaviour_ctor)
VANTOR_METHOD("Start", &TweenToggle_Start)
VANTOR_METHOD("Toggle", &TweenToggle_Toggle)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Blinker, "", "Blinker", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(shownTime, vantor::kFieldPublic)
VANTOR_FIELD(hiddenTime, vantor::kFieldPublic)
VANTOR_FIELD(homePosition, vantor::kFieldPrivate)
VANTOR_FIELD(elapsed, vantor::kFieldPrivate)
VANTOR_FIELD(shown, vantor::kFieldPrivate)
VANTOR_FIELD(hiddenPosition, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &Blinker_ctor)
VANTOR_METHOD("Start", &Blinker_Start)
VANTOR_METHOD("Update", &Blinker_Update)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(InertButton, "", "InertButton", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_METHOD(".ctor", &Behaviour_ctor)
VANTOR_METHOD("OnPressed", &InertButton_Nothing)
VANTOR_METHOD("OnReleased", &InertButton_Nothing)
VANTOR_CLASS_END()
} // namespace game
