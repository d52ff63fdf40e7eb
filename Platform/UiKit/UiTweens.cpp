// The kit's tweens: the factor's steps on the frame time, easing, styles, the finished list and the
// values each tween class applies to its object.

#include "Platform/UiKit/UiTweens.h"

#include <cmath>

#include "Managed/KavraEngine/Application/Time.h"
#include "Platform/UiKit/UiKitInternal.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/Curves/AnimationCurve.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Transform/Transform.h"

namespace uikit
{
using vantor::kFieldPrivate;
using vantor::kFieldPublic;
using vantor::kTypePublic;
using vantor::Method;
using vantor::Ref;

namespace ke = kavraengine;

Ref<UITween> UITween::current;

namespace
{
constexpr float kPi = 3.14159265358979323846f;

// The end value exactly at t = 1 (a + (b - a) * 1 need not be b in floats).
float Mix(float a, float b, float t)
{
    // t is used as it comes, so a curve that overshoots carries the value past its end: 0 to 10 at
    // t = 1.2 gives 12.
    return t == 1.0f ? b : a + (b - a) * t;
}

ke::Vector3 Mix(const ke::Vector3& a, const ke::Vector3& b, float t)
{
    return ke::Vector3{Mix(a.x, b.x, t), Mix(a.y, b.y, t), Mix(a.z, b.z, t)};
}

ke::Color Mix(const ke::Color& a, const ke::Color& b, float t)
{
    return ke::Color{Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), Mix(a.a, b.a, t)};
}

// Rounds to the nearest whole number, halves away from zero: 100 to 105 at t = 0.5 is 102.5 and
// becomes 103. A plain cast would drop the fraction and reach each unit late on the way up. The
// mix runs in floats, which hold whole numbers exactly only up to 2^24.
int32_t MixWhole(int32_t a, int32_t b, float t)
{
    const float value = Mix(float(a), float(b), t);
    return int32_t(std::lround(value));
}

// A duration of 0, below 0 or NaN ends at the next step (an endless one never moves).
bool Instant(float duration)
{
    // The negated test is deliberate: every comparison with NaN is false, so NaN lands here
    // together with 0 and negative values. Step relies on this to keep such durations out of its
    // division.
    return !(duration > 0.0f);
}

// The rect, widget or transform a tween moves; null (and one log line per tween) when it is missing.
template <class T> T* TargetOf(UITween* tween, const char* what)
{
    // Found once; found again when it is gone (each tween class asks for one kind of target).
    // (A wrapper whose engine object is gone has no cached pointer.)
    if (tween->m_Target.ptr != nullptr && tween->m_Target.ptr->cachedPtr != nullptr)
        return static_cast<T*>(tween->m_Target.ptr);
    ::GameObject* gameObject = NativeGameObject(tween);
    // FindKit runs only when the cached target is absent or dead, so a tween with a living target
    // skips the search on each step.
    T* target = gameObject != nullptr ? FindKit<T>(*gameObject) : nullptr;
    // A miss is stored too, as null. The next call then searches again, so a target added later is
    // still picked up.
    tween->m_Target = target;
    if (target == nullptr && !tween->m_Warned)
    {
        // Nothing in these methods clears this flag, so a tween reports a missing target once even
        // if a target turns up later and is lost again.
        tween->m_Warned = true;
        char className[256];
        vantor::ClassGetFullName(tween->klass, className, sizeof(className));
        WarningFormatObject(tween->instanceID, "%s on %s has no %s to move", className,
                            gameObject != nullptr ? gameObject->GetName() : "?", what);
    }
    return target;
}

::Transform* TransformTarget(UITween* tween)
{
    // The tween's own object, straight from its cached pointer (every step of every tween asks).
    auto* component = static_cast<::Component*>(tween->cachedPtr);
    ::GameObject* gameObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    // Nothing is cached or logged on this path, unlike TargetOf. Callers get null for a missing
    // component, object or transform and must test for it.
    return gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
}

// Writes the value at an already eased position between from and to. The switch on m_Kind stands
// in for a virtual call, and the casts below are unchecked, so m_Kind must match the real class of
// the object. A new tween class needs its own kind, a case here and a constructor that sets it.
void Apply(UITween* tween, float value)
{
    switch (tween->m_Kind)
    {
    case TweenKind::Alpha:
    {
        auto* self = static_cast<TweenAlpha*>(tween);
        if (UIRect* rect = TargetOf<UIRect>(tween, "UIRect"))
            rect->SetAlpha(Mix(self->from, self->to, value));
        break;
    }
    case TweenKind::Scale:
    {
        // Scale and position go through the class's own SetValue, so a tween step and a direct set
        // share the same Unit conversion and, for position, the same worldSpace choice.
        auto* self = static_cast<TweenScale*>(tween);
        self->SetValue(Mix(self->from, self->to, value));
        break;
    }
    case TweenKind::Position:
    {
        auto* self = static_cast<TweenPosition*>(tween);
        self->SetValue(Mix(self->from, self->to, value));
        break;
    }
    case TweenKind::Color:
    {
        auto* self = static_cast<TweenColor*>(tween);
        if (UIWidget* widget = TargetOf<UIWidget>(tween, "UIWidget"))
            widget->SetColor(Mix(self->from, self->to, value));
        break;
    }
    case TweenKind::Width:
    {
        // Width and height are whole units, so several steps in a row may set the same size when
        // from and to are close together.
        auto* self = static_cast<TweenWidth*>(tween);
        if (UIWidget* widget = TargetOf<UIWidget>(tween, "UIWidget"))
            widget->SetWidth(MixWhole(self->from, self->to, value));
        break;
    }
    case TweenKind::Height:
    {
        auto* self = static_cast<TweenHeight*>(tween);
        if (UIWidget* widget = TargetOf<UIWidget>(tween, "UIWidget"))
            widget->SetHeight(MixWhole(self->from, self->to, value));
        break;
    }
    // A tween of this kind moves nothing, but Step still advances its factor and runs its finished
    // list, so it can serve as a plain timer.
    case TweenKind::None:
        break;
    }
}
} // namespace

// UITween ---------------------------------------------------------------------------------------------------

float UITween::Ease(float factor)
{
    // Written as a negated test so that NaN also gives 0. Both ends return before the curve is
    // read, so factors 0 and 1 map to exactly 0 and 1 whatever the curve holds there. This is what
    // lets a finished tween land on its exact end value.
    if (!(factor > 0.0f))
        return 0.0f;
    if (factor >= 1.0f)
        return 1.0f;
    if (ke::AnimationCurve* curve = animationCurve.Get())
    {
        auto* native = static_cast<::AnimationCurve*>(curve->m_Ptr);
        // A curve object without keys does not count as a curve: the easing then comes from
        // method.
        if (native != nullptr && native->GetKeyCount() > 0)
        {
            const float value = curve->Evaluate(factor);
            // Only NaN differs from itself, so a curve that yields NaN falls back to the plain
            // factor instead of sending NaN to the object. Other results are returned unclamped
            // and may lie outside 0..1.
            return value == value ? value : factor;
        }
    }
    switch (method)
    {
    case TweenMethod::EaseIn:
        // A quarter sine that starts slowly: factor 0.5 gives 1 - sin(pi/4), about 0.29.
        return 1.0f - std::sin(0.5f * kPi * (1.0f - factor));
    case TweenMethod::EaseOut:
        // The mirror of EaseIn, fast at first: factor 0.5 gives about 0.71.
        return std::sin(0.5f * kPi * factor);
    case TweenMethod::EaseInOut:
        // Slow at both ends and symmetric about the middle: 0.25 gives about 0.09, 0.5 stays 0.5
        // and 0.75 gives about 0.91.
        return factor - std::sin(factor * (2.0f * kPi)) / (2.0f * kPi);
    case TweenMethod::Linear:
        break;
    }
    return factor;
}

// Jumps to a position and shows it at once, without enabling the tween, restarting its delay or
// running the finished list.
void UITween::SetTweenFactor(float factor)
{
    // Clamps to 0..1. NaN fails the first test and becomes 0.
    m_Factor = factor > 0.0f ? (factor < 1.0f ? factor : 1.0f) : 0.0f;
    // Marks the factor as chosen, so a following reverse Play starts from it instead of jumping to
    // 1.
    m_Played = true;
    Sample(m_Factor, false);
}

// Shows a position without storing it: m_Factor stays as it was, so the next Step carries on from
// the old factor. The finished argument has no effect on the result.
void UITween::Sample(float factor, bool finished)
{
    (void)finished;
    Apply(this, Ease(factor));
}

// Starts or turns a play and keeps the current factor where it can: a forward tween at 0.4 that is
// asked to reverse runs back from 0.4. Loop and ping-pong tweens keep their factor even at an end,
// since their Step wraps or bounces it.
void UITween::Play(bool forward)
{
    // Reverse before any play starts from the end; a once-style tween at the end of the asked direction
    // plays that direction again from its beginning.
    if (!m_Played && !forward)
        m_Factor = 1.0f;
    else if (style == TweenStyle::Once && (forward ? m_Factor >= 1.0f : m_Factor <= 0.0f))
        m_Factor = forward ? 0.0f : 1.0f;
    m_Played = true;
    m_Direction = forward ? 1.0f : -1.0f;
    // Cleared here as well as in OnEnable, so a tween that is already enabled takes its delay
    // again too.
    m_Started = false;
    set_enabled(true);
}

// Goes back to the start of the current direction, which is factor 1 for a reverse tween. It
// neither enables the tween nor changes the direction. The next Step takes the delay again.
void UITween::ResetToBeginning()
{
    m_Played = true;
    m_Started = false;
    m_Factor = m_Direction < 0.0f ? 1.0f : 0.0f;
    Sample(m_Factor, false);
}

// One step in order: take the delay, turn the remaining time into a share of the duration, move
// the factor by it, settle the factor by style, then store and apply it.
void UITween::Step(float delta)
{
    // A negative or NaN frame time counts as 0, so a tween never runs backwards through time and
    // NaN cannot reach the factor from here.
    if (!(delta >= 0.0f))
        delta = 0.0f;
    // The delay is read at the first step of a play, not in Play, so a delay set between the two
    // still counts. A negative or NaN delay means none.
    if (!m_Started)
    {
        m_Started = true;
        m_DelayLeft = delay > 0.0f ? delay : 0.0f;
    }
    if (m_DelayLeft > 0.0f)
    {
        // With a delay of 0.5 and frames of 0.3, the first frame leaves 0.2 and returns, and the
        // second leaves -0.1, so 0.1 seconds go on to the factor. Nothing is applied while
        // waiting: the object keeps the value it had, not from.
        m_DelayLeft -= delta;
        if (m_DelayLeft > 0.0f)
            return;
        // What the frame had past the delay still counts.
        delta = -m_DelayLeft;
        m_DelayLeft = 0.0f;
    }
    // Also covers a tween that runs only because it was enabled, so a later reverse Play starts
    // from the factor reached here.
    m_Played = true;
    const bool instant = Instant(duration);
    // The share of the whole run covered by this frame: 0.1 seconds of a 0.5 second duration is
    // 0.2. An instant tween covers the full range in one step, with no division.
    const float step = instant ? 1.0f : delta / duration;
    float factor = m_Factor + (m_Direction < 0.0f ? -step : step);

    switch (style)
    {
    case TweenStyle::Loop:
        // Subtracting the floor keeps the overshoot, so the loop does not lose time at the seam:
        // 1.25 becomes 0.25, and -0.25 in reverse becomes 0.75. A factor of exactly 0 or 1 is left
        // alone, so the end value can be shown.
        if (factor > 1.0f || factor < 0.0f)
            factor -= std::floor(factor);
        // An instant loop is put on the end of its direction at every step, since wrapping a
        // full-range step would not settle there.
        if (instant)
            factor = m_Direction < 0.0f ? 0.0f : 1.0f;
        break;
    case TweenStyle::PingPong:
        // The end of the current direction lies inside 0..1, so the bounce loop below does not run
        // and the direction stays as it is.
        if (instant)
            factor = m_Direction < 0.0f ? 0.0f : 1.0f;
        // Bounces off either end (a long frame may bounce more than once).
        for (int bounces = 0; (factor > 1.0f || factor < 0.0f) && bounces < 64; ++bounces)
        {
            // Mirrors the overshoot at the end that was crossed: 1.3 becomes 0.7 in reverse. A
            // long frame that reaches 2.5 goes to -0.5 and then 0.5, and its two turns leave it
            // moving forward.
            factor = factor > 1.0f ? 2.0f - factor : -factor;
            m_Direction = -m_Direction;
        }
        // Reached when 64 bounces were not enough or the factor is not a finite number. The tween
        // then restarts at the beginning of its current direction instead of keeping a bad factor.
        if (!(factor >= 0.0f && factor <= 1.0f))
            factor = m_Direction < 0.0f ? 1.0f : 0.0f;
        break;
    case TweenStyle::Once:
        // Only the end of the current direction finishes a play, so a forward play starting at 0
        // or a reverse one starting at 1 does not end at once.
        if (m_Direction < 0.0f ? factor <= 0.0f : factor >= 1.0f)
        {
            // The overshoot is dropped (1.2 becomes 1) and the end applied before any callback
            // runs, so callbacks see the final factor and value.
            m_Factor = m_Direction < 0.0f ? 0.0f : 1.0f;
            Sample(m_Factor, true);
            // Disabled first: a finished callback may play it again.
            set_enabled(false);
            ExecuteAsCurrent(current, static_cast<UITween*>(this), onFinished.ptr);
            // Must leave here: a callback may have called Play or set the factor, and falling
            // through would overwrite that with the old local factor.
            return;
        }
        break;
    }
    m_Factor = factor;
    Sample(m_Factor, false);
}

void UITween::SetOnFinished(vantor::Action* callback)
{
    EventDelegate::Set(onFinished.ptr, callback);
}

void UITween::SetOnFinished(EventDelegate* delegate)
{
    // Clearing before adding leaves the given delegate as the single entry, so callbacks added
    // earlier no longer run.
    EventDelegate::List::Clear(onFinished.ptr, nullptr);
    EventDelegate::Add(onFinished.ptr, delegate);
}

void UITween::AddOnFinished(vantor::Action* callback)
{
    EventDelegate::Add(onFinished.ptr, callback);
}

void UITween::AddOnFinished(EventDelegate* delegate)
{
    EventDelegate::Add(onFinished.ptr, delegate);
}

void UITween::RemoveOnFinished(vantor::Action* callback)
{
    EventDelegate::Remove(onFinished.ptr, callback);
}

void UITween::RemoveOnFinished(EventDelegate* delegate)
{
    EventDelegate::Remove(onFinished.ptr, delegate);
}

// The tween classes' values ----------------------------------------------------------------------------------

float TweenAlpha::GetValue()
{
    UIRect* rect = TargetOf<UIRect>(this, "UIRect");
    // Reads the rect itself, not a value worked out from the factor, so changes made by other code
    // show up here. The 0 for a missing rect looks the same as a fully transparent one.
    return rect != nullptr ? rect->GetAlpha() : 0.0f;
}

// Sets the object directly and leaves m_Factor alone, so a running tween replaces this value at
// its next applied step. The other tween classes' setters work the same way.
void TweenAlpha::SetValue(float value)
{
    if (UIRect* rect = TargetOf<UIRect>(this, "UIRect"))
        rect->SetAlpha(value);
}

ke::Vector3 TweenScale::GetValue()
{
    ::Transform* transform = TransformTarget(this);
    // Without a transform the answer is the neutral scale of 1, not 0.
    const Vector3f scale = transform != nullptr ? transform->GetLocalScale() : Vector3f(1, 1, 1);
    return ke::Vector3{scale.x, scale.y, scale.z};
}

void TweenScale::SetValue(ke::Vector3 value)
{
    if (::Transform* transform = TransformTarget(this))
        transform->SetLocalScale(Vector3f(Unit(value.x), Unit(value.y), Unit(value.z)));
}

ke::Vector3 TweenPosition::GetValue()
{
    ::Transform* transform = TransformTarget(this);
    if (transform == nullptr)
        return ke::Vector3{0, 0, 0};
    // worldSpace is read on each call, here and in SetValue, so from and to must be given in the
    // space the flag selects. Changing it during a play reinterprets both ends.
    const Vector3f at = worldSpace ? transform->GetPosition() : transform->GetLocalPosition();
    return ke::Vector3{at.x, at.y, at.z};
}

void TweenPosition::SetValue(ke::Vector3 value)
{
    ::Transform* transform = TransformTarget(this);
    if (transform == nullptr)
        return;
    const Vector3f at(Unit(value.x), Unit(value.y), Unit(value.z));
    if (worldSpace)
        transform->SetPosition(at);
    else
        transform->SetLocalPosition(at);
}

ke::Color TweenColor::GetValue()
{
    UIWidget* widget = TargetOf<UIWidget>(this, "UIWidget");
    // Opaque white stands for a missing widget, matching the constructor's defaults for from and
    // to.
    return widget != nullptr ? widget->mColor : ke::Color{1, 1, 1, 1};
}

void TweenColor::SetValue(ke::Color value)
{
    if (UIWidget* widget = TargetOf<UIWidget>(this, "UIWidget"))
        widget->SetColor(value);
}

int32_t TweenWidth::GetValue()
{
    UIWidget* widget = TargetOf<UIWidget>(this, "UIWidget");
    // A missing widget reads as width 0.
    return widget != nullptr ? widget->mWidth : 0;
}

void TweenWidth::SetValue(int32_t value)
{
    if (UIWidget* widget = TargetOf<UIWidget>(this, "UIWidget"))
        widget->SetWidth(value);
}

int32_t TweenHeight::GetValue()
{
    UIWidget* widget = TargetOf<UIWidget>(this, "UIWidget");
    return widget != nullptr ? widget->mHeight : 0;
}

void TweenHeight::SetValue(int32_t value)
{
    if (UIWidget* widget = TargetOf<UIWidget>(this, "UIWidget"))
        widget->SetHeight(value);
}

// Managed members -------------------------------------------------------------------------------------------

namespace
{
// Each tween constructor runs this first and then sets its own kind and range. The range defaults
// to equal ends, where set, so an unconfigured tween holds one value.
void UITween_ctor(UITween* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
    self->ignoreTimeScale = true;
    self->duration = 1.0f;
    self->m_Direction = 1.0f;
    // Created up front because the finished-list methods and the end of a once-style play pass
    // this list on without a null test of their own.
    self->onFinished = EventDelegate::List::New();
}

// The factor is kept, so a tween disabled halfway and enabled again waits out its delay and then
// resumes from where it stopped.
void UITween_OnEnable(UITween* self, const Method*)
{
    // Enabling plays it: the delay counts from here.
    self->m_Started = false;
}

void UITween_Update(UITween* self, const Method*)
{
    // The flag is read every frame, so a change to it takes effect during a running play.
    self->Step(self->ignoreTimeScale ? ke::Time::get_unscaledDeltaTime() : ke::Time::get_deltaTime());
}

// This and the wrappers below give the C++ methods the signature the class tables need. The
// trailing Method argument is not used.
void UITween_PlayForward(UITween* self, const Method*)
{
    self->PlayForward();
}
void UITween_PlayReverse(UITween* self, const Method*)
{
    self->PlayReverse();
}
void UITween_Play(UITween* self, bool forward, const Method*)
{
    self->Play(forward);
}
// Plays against the last direction. The constructor sets that to forward, so the first Toggle of a
// tween that has not played runs in reverse from factor 1.
void UITween_Toggle(UITween* self, const Method*)
{
    self->Toggle();
}
void UITween_ResetToBeginning(UITween* self, const Method*)
{
    self->ResetToBeginning();
}
void UITween_Sample(UITween* self, float factor, bool finished, const Method*)
{
    self->Sample(factor, finished);
}
float UITween_GetTweenFactor(UITween* self, const Method*)
{
    return self->GetTweenFactor();
}
void UITween_SetTweenFactor(UITween* self, float factor, const Method*)
{
    self->SetTweenFactor(factor);
}
int32_t UITween_GetDirection(UITween* self, const Method*)
{
    return self->GetDirection();
}
void UITween_SetOnFinishedCallback(UITween* self, vantor::Action* callback, const Method*)
{
    self->SetOnFinished(callback);
}
void UITween_SetOnFinishedDelegate(UITween* self, EventDelegate* delegate, const Method*)
{
    self->SetOnFinished(delegate);
}
void UITween_AddOnFinishedCallback(UITween* self, vantor::Action* callback, const Method*)
{
    self->AddOnFinished(callback);
}
void UITween_AddOnFinishedDelegate(UITween* self, EventDelegate* delegate, const Method*)
{
    self->AddOnFinished(delegate);
}
// The class table offers removal by EventDelegate. The overload that takes an Action is for C++
// callers.
void UITween_RemoveOnFinished(UITween* self, EventDelegate* delegate, const Method*)
{
    self->RemoveOnFinished(delegate);
}

void TweenAlpha_ctor(TweenAlpha* self, const Method*)
{
    UITween_ctor(self, nullptr);
    // Apply chooses its cast by this value, so it must name this very class.
    self->m_Kind = TweenKind::Alpha;
    self->from = 1.0f;
    self->to = 1.0f;
}
float TweenAlpha_GetValue(TweenAlpha* self, const Method*)
{
    return self->GetValue();
}
void TweenAlpha_SetValue(TweenAlpha* self, float value, const Method*)
{
    self->SetValue(value);
}

void TweenScale_ctor(TweenScale* self, const Method*)
{
    UITween_ctor(self, nullptr);
    self->m_Kind = TweenKind::Scale;
    // Full size at both ends, so a tween nobody configured does not shrink its object to nothing.
    self->from = ke::Vector3{1, 1, 1};
    self->to = ke::Vector3{1, 1, 1};
}
ke::Vector3 TweenScale_GetValue(TweenScale* self, const Method*)
{
    return self->GetValue();
}
void TweenScale_SetValue(TweenScale* self, ke::Vector3 value, const Method*)
{
    self->SetValue(value);
}

// Gives from, to and worldSpace no values of its own, unlike the constructors that set a default
// range.
void TweenPosition_ctor(TweenPosition* self, const Method*)
{
    UITween_ctor(self, nullptr);
    self->m_Kind = TweenKind::Position;
}
ke::Vector3 TweenPosition_GetValue(TweenPosition* self, const Method*)
{
    return self->GetValue();
}
void TweenPosition_SetValue(TweenPosition* self, ke::Vector3 value, const Method*)
{
    self->SetValue(value);
}

void TweenColor_ctor(TweenColor* self, const Method*)
{
    UITween_ctor(self, nullptr);
    self->m_Kind = TweenKind::Color;
    self->from = ke::Color{1, 1, 1, 1};
    self->to = ke::Color{1, 1, 1, 1};
}
ke::Color TweenColor_GetValue(TweenColor* self, const Method*)
{
    return self->GetValue();
}
void TweenColor_SetValue(TweenColor* self, ke::Color value, const Method*)
{
    self->SetValue(value);
}

void TweenWidth_ctor(TweenWidth* self, const Method*)
{
    UITween_ctor(self, nullptr);
    self->m_Kind = TweenKind::Width;
    // Both ends are 100, so an unconfigured tween sets its widget to 100 units when it runs.
    // TweenHeight does the same.
    self->from = self->to = 100;
}
int32_t TweenWidth_GetValue(TweenWidth* self, const Method*)
{
    return self->GetValue();
}
void TweenWidth_SetValue(TweenWidth* self, int32_t value, const Method*)
{
    self->SetValue(value);
}

void TweenHeight_ctor(TweenHeight* self, const Method*)
{
    UITween_ctor(self, nullptr);
    self->m_Kind = TweenKind::Height;
    self->from = self->to = 100;
}
int32_t TweenHeight_GetValue(TweenHeight* self, const Method*)
{
    return self->GetValue();
}
void TweenHeight_SetValue(TweenHeight* self, int32_t value, const Method*)
{
    self->SetValue(value);
}
} // namespace

// The quoted names are the ones managed code sees, so they can differ from the C++ function names.
// SetOnFinished and AddOnFinished each appear twice, and the parameter type (Action or
// EventDelegate) tells the overloads apart.
VANTOR_CLASS_BEGIN(UITween, "", "UITween", kavraengine::ScriptBehaviour, kTypePublic)
VANTOR_STATIC_FIELD(current, kFieldPublic)
VANTOR_FIELD(method, kFieldPublic)
VANTOR_FIELD(style, kFieldPublic)
VANTOR_FIELD(animationCurve, kFieldPublic)
VANTOR_FIELD(ignoreTimeScale, kFieldPublic)
VANTOR_FIELD(delay, kFieldPublic)
VANTOR_FIELD(duration, kFieldPublic)
VANTOR_FIELD(tweenGroup, kFieldPublic)
VANTOR_FIELD(onFinished, kFieldPublic)
VANTOR_FIELD(m_Kind, kFieldPrivate)
VANTOR_FIELD(m_Factor, kFieldPrivate)
VANTOR_FIELD(m_Direction, kFieldPrivate)
VANTOR_FIELD(m_DelayLeft, kFieldPrivate)
VANTOR_FIELD(m_Started, kFieldPrivate)
VANTOR_FIELD(m_Played, kFieldPrivate)
VANTOR_FIELD(m_Warned, kFieldPrivate)
VANTOR_FIELD(m_Target, kFieldPrivate)
VANTOR_METHOD(".ctor", &UITween_ctor)
VANTOR_METHOD("OnEnable", &UITween_OnEnable)
VANTOR_METHOD("Update", &UITween_Update)
VANTOR_METHOD("PlayForward", &UITween_PlayForward)
VANTOR_METHOD("PlayReverse", &UITween_PlayReverse)
VANTOR_METHOD("Play", &UITween_Play)
VANTOR_METHOD("Toggle", &UITween_Toggle)
VANTOR_METHOD("ResetToBeginning", &UITween_ResetToBeginning)
VANTOR_METHOD("Sample", &UITween_Sample)
VANTOR_METHOD("get_tweenFactor", &UITween_GetTweenFactor)
VANTOR_METHOD("set_tweenFactor", &UITween_SetTweenFactor)
VANTOR_METHOD("get_direction", &UITween_GetDirection)
VANTOR_METHOD("SetOnFinished", &UITween_SetOnFinishedCallback)
VANTOR_METHOD("SetOnFinished", &UITween_SetOnFinishedDelegate)
VANTOR_METHOD("AddOnFinished", &UITween_AddOnFinishedCallback)
VANTOR_METHOD("AddOnFinished", &UITween_AddOnFinishedDelegate)
VANTOR_METHOD("RemoveOnFinished", &UITween_RemoveOnFinished)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TweenAlpha, "", "TweenAlpha", UITween, kTypePublic)
VANTOR_FIELD(from, kFieldPublic)
VANTOR_FIELD(to, kFieldPublic)
VANTOR_METHOD(".ctor", &TweenAlpha_ctor)
VANTOR_METHOD("get_value", &TweenAlpha_GetValue)
VANTOR_METHOD("set_value", &TweenAlpha_SetValue)
VANTOR_METHOD("SetValue", &TweenAlpha_SetValue)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TweenScale, "", "TweenScale", UITween, kTypePublic)
VANTOR_FIELD(from, kFieldPublic)
VANTOR_FIELD(to, kFieldPublic)
VANTOR_METHOD(".ctor", &TweenScale_ctor)
VANTOR_METHOD("get_value", &TweenScale_GetValue)
VANTOR_METHOD("set_value", &TweenScale_SetValue)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TweenPosition, "", "TweenPosition", UITween, kTypePublic)
VANTOR_FIELD(from, kFieldPublic)
VANTOR_FIELD(to, kFieldPublic)
VANTOR_FIELD(worldSpace, kFieldPublic)
VANTOR_METHOD(".ctor", &TweenPosition_ctor)
VANTOR_METHOD("get_value", &TweenPosition_GetValue)
VANTOR_METHOD("set_value", &TweenPosition_SetValue)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TweenColor, "", "TweenColor", UITween, kTypePublic)
VANTOR_FIELD(from, kFieldPublic)
VANTOR_FIELD(to, kFieldPublic)
VANTOR_METHOD(".ctor", &TweenColor_ctor)
VANTOR_METHOD("get_value", &TweenColor_GetValue)
VANTOR_METHOD("set_value", &TweenColor_SetValue)
VANTOR_METHOD("SetValue", &TweenColor_SetValue)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TweenWidth, "", "TweenWidth", UITween, kTypePublic)
VANTOR_FIELD(from, kFieldPublic)
VANTOR_FIELD(to, kFieldPublic)
VANTOR_METHOD(".ctor", &TweenWidth_ctor)
VANTOR_METHOD("get_value", &TweenWidth_GetValue)
VANTOR_METHOD("set_value", &TweenWidth_SetValue)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TweenHeight, "", "TweenHeight", UITween, kTypePublic)
VANTOR_FIELD(from, kFieldPublic)
VANTOR_FIELD(to, kFieldPublic)
VANTOR_METHOD(".ctor", &TweenHeight_ctor)
VANTOR_METHOD("get_value", &TweenHeight_GetValue)
VANTOR_METHOD("set_value", &TweenHeight_SetValue)
VANTOR_CLASS_END()
} // namespace uikit

// Placed outside the namespace with qualified names, matching the enum declarations at the end of
// the header.
VANTOR_ENUM_BEGIN(uikit::TweenStyle, "", "TweenStyle")
VANTOR_CLASS_END()
VANTOR_ENUM_BEGIN(uikit::TweenMethod, "", "TweenMethod")
VANTOR_CLASS_END()
VANTOR_ENUM_BEGIN(uikit::TweenKind, "", "TweenKind")
VANTOR_CLASS_END()
