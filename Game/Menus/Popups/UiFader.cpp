/*
 * Moves the alpha of a sprite and a label on the same object a little each frame until a target is
 * reached, then runs a stored callback. FadeIn, FadeOut and FadeFrom go through Start, which
 * records the target, the duration and the state; Update waits out any delay, steps the widgets
 * with StepToward and ends the fade with Finish. Of the three fades, only the fade out steps the
 * label; the other two move the sprite alone. A callback may start another fade from inside
 * Finish, and m_FadeSerial is how the running Update notices that.
 */
#include "Game/Menus/Popups/UiFader.h"

#include <limits>

#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

namespace
{
// Used in place of a plain null test, since a reference can still be set after its engine object
// was destroyed.
bool Alive(uikit::UIWidget* widget)
{
    return ke::Object::Exists(widget);
}

void SetWidgetActive(uikit::UIWidget* widget, bool active)
{
    Ref<ke::GameObject>(widget->GetGameObject())->SetActive(active);
}
} // namespace

void UiFader::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    // A rate of one full alpha range per second, until the first fade start overwrites it.
    duration = 1.0f;
}

// Run as Awake. Either component may be absent; SetAlpha looks again for one that is not alive, so
// it does not depend on this having run.
void UiFader::CacheComponents()
{
    sprite = GetComponent<uikit::UISprite>();
    label = GetComponent<uikit::UILabel>();
}

float UiFader::GetAlpha()
{
    if (!Alive(sprite.Get()))
    {
        ke::Debug::LogError(vantor::StringNew("UiFader.GetAlpha: the fader's object has no sprite"));
        return 0.0f;
    }
    return sprite->GetAlpha();
}

void UiFader::SetAlpha(float alpha)
{
    // Stops a running fade without running its callback; the new serial tells a Finish further up
    // the call stack that the fade was changed.
    state = kIdle;
    ++m_FadeSerial;
    if (!Alive(sprite.Get()))
        sprite = GetComponent<uikit::UISprite>();
    if (!Alive(label.Get()))
        label = GetComponent<uikit::UILabel>();
    uikit::UIWidget* const widgets[] = {sprite.Get(), label.Get()};
    for (uikit::UIWidget* widget : widgets)
    {
        if (!Alive(widget))
            continue;
        Ref<uikit::UIWidget> held(widget);
        held->SetAlpha(alpha);
        Ref<ke::GameObject> object(held->GetGameObject());
        // An alpha of 0 or less switches the object off. NaN fails this comparison and takes the
        // same path.
        if (alpha > 0.0f)
        {
            if (!object->get_activeInHierarchy())
                object->SetActive(true);
        }
        else
        {
            object->SetActive(false);
        }
    }
}

void UiFader::HideNow()
{
    targetAlpha = 0.0f;
    SetAlpha(0.0f);
    if (Alive(sprite.Get()))
        SetWidgetActive(sprite.Get(), false);
    if (Alive(label.Get()))
        SetWidgetActive(label.Get(), false);
    state = kIdle;
}

void UiFader::ActivateWidgets()
{
    if (Alive(sprite.Get()))
        SetWidgetActive(sprite.Get(), true);
    if (Alive(label.Get()))
        SetWidgetActive(label.Get(), true);
}

// A failed check also stops the fade in progress and moves the serial on, so a refused request
// does not leave the earlier fade running.
bool UiFader::HasSprite(const char* operation)
{
    if (Alive(sprite.Get()))
        return true;
    Ref<vantor::StringBuilder> line = vantor::StringBuilder::New();
    line->AppendUtf8("UiFader.")->AppendUtf8(operation)->AppendUtf8(": the fader's object has no sprite");
    ke::Debug::LogError(line->ToManagedString());
    state = kIdle;
    ++m_FadeSerial;
    return false;
}

// Starts from whatever alpha the widgets have now. The callback replaces the stored one, so a fade
// that is interrupted does not run its own.
void UiFader::Start(int32_t newState, vantor::Action* callback, float seconds, float target)
{
    ActivateWidgets();
    duration = seconds;
    targetAlpha = target;
    onFinished = callback;
    state = newState;
    ++m_FadeSerial;
}

void UiFader::FadeIn(vantor::Action* callback, float seconds)
{
    if (HasSprite("FadeIn"))
        Start(kFadingIn, callback, seconds, 1.0f);
}

// There is no sprite check here, which lets an object with only a label fade out. This is the only
// place that sets a delay.
void UiFader::FadeOut(vantor::Action* callback, float seconds, float delaySeconds)
{
    delay = delaySeconds;
    Start(kFadingOut, callback, seconds, 0.0f);
}

void UiFader::FadeFrom(vantor::Action* callback, float alpha, float seconds)
{
    if (!HasSprite("FadeFrom"))
        return;
    // Only NaN differs from itself. With a NaN target both comparisons in StepToward fail, so the
    // alpha would go on falling and the fade would not end.
    if (alpha != alpha)
    {
        ke::Debug::LogError(vantor::StringNew("UiFader.FadeFrom: the target alpha is not a number"));
        state = kIdle;
        ++m_FadeSerial;
        return;
    }
    Start(kFadingToTarget, callback, seconds, alpha);
}

bool UiFader::Finish(uikit::UIWidget* widget, float value, bool deactivate)
{
    Ref<uikit::UIWidget> held(widget);
    held->SetAlpha(value);
    if (deactivate)
        SetWidgetActive(held.Get(), false);
    // Idle is set before the callback runs, so a fade started by the callback keeps its own state.
    state = kIdle;
    const uint32_t serial = m_FadeSerial;
    // The local Ref keeps the delegate alive while it runs, even if it starts a fade that replaces
    // onFinished.
    if (Ref<vantor::Action> callback = onFinished; callback.Get() != nullptr)
        vantor::DelegateInvoke<void>(callback.Get());
    // With a serial of 5 before the call, a callback that starts one fade leaves 6 and the result
    // is true; one that leaves the fader alone gives false.
    return m_FadeSerial != serial;
}

// Does not write the target itself; on true the caller sets the exact end value. With alpha 0.25,
// step 0.5 and target 1, the first call writes 0.75 and returns false, and the second computes
// 1.25 and returns true. An alpha already at the target takes the downward branch and is done at
// once.
bool UiFader::StepToward(uikit::UIWidget* widget, float step, float target)
{
    Ref<uikit::UIWidget> held(widget);
    const float alpha = held->GetAlpha();
    if (alpha < target)
    {
        const float next = alpha + step;
        if (next >= target)
            return true;
        held->SetAlpha(next);
        return false;
    }
    const float next = alpha - step;
    if (next <= target)
        return true;
    held->SetAlpha(next);
    return false;
}

void UiFader::Update()
{
    // Idle with no delay running: nothing to do.
    if (state == kIdle && !(delay > delayTimer))
        return;
    const float dt = ke::Time::get_unscaledDeltaTime();
    // The frame that uses up the delay also takes the first fade step. With a delay of 0.5 and
    // frames of 0.25, the first frame returns, the second brings the timer to 0.5, clears both
    // values and goes on.
    if (delay > delayTimer)
    {
        delayTimer += dt;
        if (delayTimer < delay)
            return;
        delay = 0.0f;
        delayTimer = 0.0f;
    }
    // A duration of 0 or less (or NaN) reaches the target in one step.
    const float step = duration > 0.0f ? dt / duration : std::numeric_limits<float>::infinity();

    // The state is tested again in each block instead of with else, so a fade out started by this
    // callback can take its first step in the same Update.
    if (state == kFadingIn && Alive(sprite.Get()))
    {
        if (StepToward(sprite.Get(), step, 1.0f))
            Finish(sprite.Get(), 1.0f, false);
    }
    if (state == kFadingOut)
    {
        // The sprite first, then the label. The callback runs once per fade start, and when it started
        // another fade the label of the finished one is left alone.
        bool finished = false;
        bool changed = false;
        if (Alive(sprite.Get()) && StepToward(sprite.Get(), step, 0.0f))
        {
            finished = true;
            changed = Finish(sprite.Get(), 0.0f, true);
        }
        if (!changed && Alive(label.Get()) && StepToward(label.Get(), step, 0.0f))
        {
            // The sprite's Finish has already run the callback, so the label is only set to 0 and
            // switched off here.
            if (finished)
            {
                Ref<uikit::UILabel> held(label);
                held->SetAlpha(0.0f);
                SetWidgetActive(held.Get(), false);
            }
            else
            {
                // The sprite did not finish in this step, or there is none, so the label ends the
                // fade and runs the callback.
                Finish(label.Get(), 0.0f, true);
            }
        }
    }
    if (state == kFadingToTarget && Alive(sprite.Get()))
    {
        if (StepToward(sprite.Get(), step, targetAlpha))
            Finish(sprite.Get(), targetAlpha, false);
    }
}

namespace
{
void UiFader_ctor(UiFader* self, const Method*)
{
    Ref<UiFader>(self)->Construct();
}
void UiFader_Awake(UiFader* self, const Method*)
{
    Ref<UiFader>(self)->CacheComponents();
}
void UiFader_Update(UiFader* self, const Method*)
{
    // An idle fader returns before anything else (nothing is allocated on the way, so nothing needs holding).
    if (self->state == UiFader::kIdle && !(self->delay > self->delayTimer))
        return;
    Ref<UiFader>(self)->Update();
}
float UiFader_GetAlpha(UiFader* self, const Method*)
{
    return Ref<UiFader>(self)->GetAlpha();
}
void UiFader_SetAlpha(UiFader* self, float alpha, const Method*)
{
    Ref<UiFader>(self)->SetAlpha(alpha);
}
void UiFader_HideNow(UiFader* self, const Method*)
{
    Ref<UiFader>(self)->HideNow();
}
void UiFader_FadeIn(UiFader* self, vantor::Action* callback, float seconds, const Method*)
{
    Ref<UiFader>(self)->FadeIn(callback, seconds);
}
void UiFader_FadeOut(UiFader* self, vantor::Action* callback, float seconds, float delaySeconds,
                     const Method*)
{
    Ref<UiFader>(self)->FadeOut(callback, seconds, delaySeconds);
}
void UiFader_FadeFrom(UiFader* self, vantor::Action* callback, float alpha, float seconds, const Method*)
{
    Ref<UiFader>(self)->FadeFrom(callback, alpha, seconds);
}
} // namespace

// The field entries follow the order of the struct, which the header gives as the stored order, so
// keep the two in step.
VANTOR_CLASS_BEGIN(UiFader, "", "UiFader", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(duration, vantor::kFieldPublic)
VANTOR_FIELD(delay, vantor::kFieldPrivate)
VANTOR_FIELD(delayTimer, vantor::kFieldPrivate)
VANTOR_FIELD(targetAlpha, vantor::kFieldPrivate)
VANTOR_FIELD(state, vantor::kFieldPrivate)
VANTOR_FIELD(sprite, vantor::kFieldPrivate)
VANTOR_FIELD(label, vantor::kFieldPrivate)
VANTOR_FIELD(onFinished, vantor::kFieldPrivate)
VANTOR_FIELD(m_FadeSerial, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &UiFader_ctor)
VANTOR_METHOD("Awake", &UiFader_Awake)
VANTOR_METHOD("Update", &UiFader_Update)
VANTOR_METHOD("GetAlpha", &UiFader_GetAlpha)
VANTOR_METHOD("SetAlpha", &UiFader_SetAlpha)
VANTOR_METHOD("HideNow", &UiFader_HideNow)
VANTOR_METHOD("FadeIn", &UiFader_FadeIn)
VANTOR_METHOD("FadeOut", &UiFader_FadeOut)
VANTOR_METHOD("FadeFrom", &UiFader_FadeFrom)
VANTOR_CLASS_END()
} // namespace game
