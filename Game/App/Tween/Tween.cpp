/*
 * Runs timed animations of transforms, material colours, setter delegates and receivers, with
 * delay, easing, looping and follow-up chains. The static starters take a Tween from the pool,
 * fill it and pass it to Run, which calls Start to capture the start value and the change, then
 * appends it to the active list. Update steps the active tweens once per frame through
 * AdvancePass, calls the completion callback, runs the attached follow-up and returns the finished
 * tween to the pool. GetInstance has to run before the starters, the Then methods or the cancel
 * calls, since these raise a null reference while no manager is set. Tween objects are reused
 * under a new id, so an id held by a caller is the reliable way to ask about or cancel a tween,
 * not the object itself.
 */
#include "Game/App/Tween/Tween.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Math/Mathf.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/Renderer.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

using TweenList = vantor::List<Ref<Tween>>;

// Filled by the class constructor near the end of the file, so read it through DefaultEasing,
// which makes sure that constructor has run.
vantor::Ref<EaseFunction> TweenManager::s_DefaultEasing;
vantor::Ref<TweenManager> TweenManager::s_Instance;

namespace
{
ke::Vector3 Add(ke::Vector3 start, float f, ke::Vector3 delta)
{
    // f is not clamped: an easing that answers 1.1 carries a start of 0 and a delta of 10 on to
    // 11, past the target.
    return {start.x + f * delta.x, start.y + f * delta.y, start.z + f * delta.z};
}

ke::Color Add(ke::Color start, float f, ke::Color delta)
{
    return {start.r + f * delta.r, start.g + f * delta.g, start.b + f * delta.b, start.a + f * delta.a};
}

ke::Transform* AsTransform(ke::Object* target)
{
    return vantor::Cast<ke::Transform>(target);
}

// Rotations are read as Euler degrees so that each axis can be interpolated as a plain number. The
// default branch stands for LocalScale, so a new transform kind needs its own case here and in
// WriteTransformValue, or it would silently animate the scale.
ke::Vector3 ReadTransformValue(ke::Transform* target, TweenKind kind)
{
    Ref<ke::Transform> transform(target);
    switch (kind)
    {
    case TweenKind::Position:
        return transform->get_position();
    case TweenKind::LocalPosition:
        return transform->get_localPosition();
    case TweenKind::Rotation:
        return transform->get_rotation().GetEulerDegrees();
    case TweenKind::LocalRotation:
        return transform->get_localRotation().GetEulerDegrees();
    default:
        return transform->get_localScale();
    }
}

// Inlined into the pass's per-frame write.
[[gnu::always_inline]] inline void WriteTransformValue(ke::Transform* target, TweenKind kind,
                                                       ke::Vector3 value)
{
    Ref<ke::Transform> transform(target);
    switch (kind)
    {
    case TweenKind::Position:
        transform->set_position(value);
        break;
    case TweenKind::LocalPosition:
        transform->set_localPosition(value);
        break;
    case TweenKind::Rotation:
        transform->SetEulerAngles(value);
        break;
    case TweenKind::LocalRotation:
        transform->set_localEulerAngles(value);
        break;
    default:
        transform->set_localScale(value);
        break;
    }
}

// The material of the renderer on the target's own game object (its own instance of the first material).
ke::Material* MaterialOf(ke::Transform* target)
{
    return Ref<ke::Renderer>(vantor::Cast<ke::Renderer>(Ref<ke::Transform>(target)->get_renderer()))
        ->get_material();
}

// Whether the target compares equal to none in the engine's sense. A wrapper still linked to its native
// object is alive (the engine clears the link when the object goes), so only an unlinked one needs the
// engine's test.
bool TargetGone(ke::Object* target)
{
    // The cheap link test comes first because Update asks this for each walked tween in each
    // frame.
    if (target != nullptr && target->cachedPtr != nullptr)
        return false;
    return ke::Object::Equal(target, nullptr);
}

// Tests just the reference and creates nothing, unlike GetInstance. It raises before the first
// GetInstance and again after Teardown.
TweenManager* Instance()
{
    if (TweenManager::s_Instance.Get() == nullptr)
        vantor::RaiseNullReference();
    return TweenManager::s_Instance.Get();
}

// Looks the method up by its name in the TweenReceiver class record, so the strings passed here
// have to match the names entered in that record below.
const Method* ReceiverMethod(const char* name)
{
    return vantor::FindMethod(vantor::ClassOf<TweenReceiver>(), name, -1);
}
} // namespace

// Delegates and the receiver interface.

TweenValueSetter* TweenValueSetter::New(vantor::Object* target, const Method* method)
{
    return vantor::DelegateNew<TweenValueSetter>(target, method);
}

void TweenValueSetter::Invoke(ke::Object* target, float fraction)
{
    vantor::DelegateInvoke<void>(this, target, fraction);
}

TweenCompleteCallback* TweenCompleteCallback::New(vantor::Object* target, const Method* method)
{
    return vantor::DelegateNew<TweenCompleteCallback>(target, method);
}

void TweenCompleteCallback::Invoke(ke::Object* target)
{
    vantor::DelegateInvoke<void>(this, target);
}

void TweenReceiver::Begin()
{
    // The look-up runs once, on the first call, and is kept in the static. CallVirtual then picks
    // the implementation of the actual receiver, so the interface's method record serves for any
    // receiver class.
    static const Method* s_Begin = ReceiverMethod("Begin");
    vantor::CallVirtual<void>(s_Begin, this);
}

void TweenReceiver::Apply(float fraction)
{
    static const Method* s_Apply = ReceiverMethod("Apply");
    vantor::CallVirtual<void>(s_Apply, this, fraction);
}

// Tween

Tween* Tween::SetOnComplete(TweenCompleteCallback* callback)
{
    // A later call replaces the earlier callback. Update invokes it after the last loop pass, and
    // also when the target has gone; Cancel and CancelAll drop it without a call.
    onComplete = callback;
    return this;
}

// The count is the number of repeats after the first pass: with 2 the tween plays three times. A
// count of 0 or less is never counted down to exactly 0 by Loop, so the tween repeats until it is
// cancelled or its target goes.
Tween* Tween::SetLoop(TweenLoopMode mode, int32_t count)
{
    loopMode = mode;
    loopCount = count;
    return this;
}

// The follow-up takes over this tween's target, kind and current easing. If the easing is still
// none because this tween has not started, the follow-up's own Start fills in the default.
Tween* Tween::Then(float nextDuration, ke::Vector3 value, float nextDelay)
{
    return ThenTarget(AsTransform(target.Get()), kind, easing.Get(), false, nextDuration, value, nextDelay);
}

Tween* Tween::ThenWithEasing(EaseFunction* nextEasing, bool nextRelative, float nextDuration,
                             ke::Vector3 value, float nextDelay)
{
    return ThenTarget(AsTransform(target.Get()), kind, nextEasing, nextRelative, nextDuration, value,
                      nextDelay);
}

Tween* Tween::ThenKind(TweenKind nextKind, EaseFunction* nextEasing, bool nextRelative, float nextDuration,
                       ke::Vector3 value, float nextDelay)
{
    return ThenTarget(AsTransform(target.Get()), nextKind, nextEasing, nextRelative, nextDuration, value,
                      nextDelay);
}

// Attaches a tween that waits outside the active list until this one finishes. The result is the
// follow-up, not this tween, so a chained call such as a.Then(..).Then(..) builds a, b, c in
// sequence, and a SetLoop at the end applies to the last link.
Tween* Tween::ThenTarget(ke::Transform* nextTarget, TweenKind nextKind, EaseFunction* nextEasing,
                         bool nextRelative, float nextDuration, ke::Vector3 value, float nextDelay)
{
    Tween* follow = Instance()->CreateTransformTween(nextTarget, nextKind, nextEasing, nextRelative,
                                                     nextDuration, value, nextDelay);
    // Each tween has one follow-up slot. An earlier follow-up goes back to the pool together with
    // whatever was chained to it; the new one was acquired before that, so the two cannot be the
    // same object.
    if (next.Get() != nullptr)
        Instance()->PushToPool(next.Get());
    next = follow;
    return follow;
}

Tween* Tween::ThenColor(float nextDuration, ke::Color color)
{
    // The easing is inherited, while the change is absolute and starts without delay.
    return ThenColorProperty(vantor::StringNew(texts::kMainColorProperty), easing.Get(), false, nextDuration,
                             color, 0.0f);
}

Tween* Tween::ThenColorProperty(vantor::ManagedString* propertyName, EaseFunction* nextEasing,
                                bool nextRelative, float nextDuration, ke::Color color, float nextDelay)
{
    Tween* follow = Instance()->CreateColorTween(AsTransform(target.Get()), propertyName, nextEasing,
                                                 nextRelative, nextDuration, color, nextDelay);
    if (next.Get() != nullptr)
        Instance()->PushToPool(next.Get());
    next = follow;
    return follow;
}

Tween* Tween::ThenCustom(TweenReceiver* nextReceiver, float nextDuration)
{
    // Acquire is used directly because a receiver tween has no target value to fill in; its delay
    // stays at the zero that an idle tween carries. It keeps this tween's target, so it ends
    // without calling Apply if that object goes.
    Tween* follow = Instance()->Acquire(target.Get(), TweenKind::Custom, nextDuration);
    follow->receiver = nextReceiver;
    follow->easing = easing;
    if (next.Get() != nullptr)
        Instance()->PushToPool(next.Get());
    next = follow;
    return follow;
}

// Prepares one pass and is called again by Loop for each repeat. The start value is captured here,
// at the beginning of the delay and not at its end, so a target moved by other code during the
// delay jumps back to the captured path with the first write.
void Tween::Start()
{
    // The default is stored in the tween itself, so later passes and follow-ups made by Then see
    // it too.
    if (easing.Get() == nullptr)
        easing = TweenManager::DefaultEasing();
    // Worked out once per pass so that AdvancePass can pick its fast path by a number. A negative
    // index means the easing is not a family member and has to be invoked as a delegate.
    easeIndex = Easing::FamilyIndex(easing.Get());
    // A target gone before the tween started (a chain whose object was destroyed) is read from nowhere:
    // the tween finishes in the next update without writing.
    const bool targetAlive = ke::Object::Exists(target.Get());
    // valueMode tells the later steps which data counts: 1 for the vector fields, 2 for the
    // material and colour fields, 0 for tweens that hand the bare fraction to a setter or
    // receiver.
    switch (kind)
    {
    case TweenKind::Position:
    case TweenKind::LocalPosition:
    case TweenKind::Rotation:
    case TweenKind::LocalRotation:
    case TweenKind::LocalScale:
        valueMode = 1;
        // The target's class is checked here once; the writes of the pass rely on it.
        if (targetAlive)
            startValue = ReadTransformValue(AsTransform(target.Get()), kind);
        break;
    case TweenKind::MaterialColor:
        valueMode = 2;
        break;
    case TweenKind::Setter:
        valueMode = 0;
        break;
    default:
        valueMode = 0;
        // Begin runs at once, before any delay has passed, and again at each loop repeat.
        Ref<TweenReceiver>(receiver)->Begin();
        break;
    }
    // The delay is counted as negative elapsed time: with a delay of 0.5 the tween starts at -0.5
    // and writes nothing until it rises above 0.
    elapsed = -delay;
    if (valueMode == 2)
    {
        if (targetAlive)
        {
            // The material is kept for the pass so that the per-frame write does not have to look
            // up the renderer again.
            material = MaterialOf(AsTransform(target.Get()));
            startColor = Ref<ke::Material>(material)->GetColor(colorProperty.Get());
        }
        if (relative)
            deltaColor = targetColor;
        else
            deltaColor = {targetColor.r - startColor.r, targetColor.g - startColor.g,
                          targetColor.b - startColor.b, targetColor.a - startColor.a};
    }
    else if (valueMode == 1)
    {
        // A relative tween takes the target as the change itself: start 3 and target 2 end at 5,
        // while an absolute one ends at 2 with a change of -1. Rotation goes through
        // DeltaAngleDegrees because plain subtraction from 350 to 10 degrees would give -340,
        // almost a full turn, for two directions that lie 20 apart.
        if (relative)
            deltaValue = targetValue;
        else if (kind == TweenKind::Rotation || kind == TweenKind::LocalRotation)
            deltaValue = {ke::Mathf::DeltaAngleDegrees(startValue.x, targetValue.x),
                          ke::Mathf::DeltaAngleDegrees(startValue.y, targetValue.y),
                          ke::Mathf::DeltaAngleDegrees(startValue.z, targetValue.z)};
        else
            deltaValue = {targetValue.x - startValue.x, targetValue.y - startValue.y,
                          targetValue.z - startValue.z};
    }
}

namespace
{
// One time step of a tween; the body of Tween::Advance, inlined into the update's walk.
[[gnu::always_inline]] inline bool AdvancePass(Tween* tween, float dt)
{
    Tween& t = *tween;
    // With delay 0.5, duration 2 and steps of 0.3, elapsed goes -0.5, -0.2, 0.1, and the linear
    // fraction is then 0.05: the part of a frame left over after the delay is not lost. The upper
    // clamp makes the last step land exactly on the duration, so the final write uses the easing's
    // end value.
    t.elapsed = ke::Mathf::Clamp(t.elapsed + dt, -t.delay, t.duration);
    if (t.elapsed <= 0.0f)
        return false;
    // The default (linear) easing is computed in place, any other member of the family called directly.
    float f;
    // Index 0 has to be tested apart from the positive ones, as it needs no call at all; below 0
    // there is no table entry to use.
    if (t.easeIndex == 0)
        f = t.elapsed / t.duration;
    else if (t.easeIndex > 0)
        f = kEasingFamily[t.easeIndex](t.elapsed, t.duration);
    else
        f = Ref<EaseFunction>(t.easing)->Invoke(t.elapsed, t.duration);
    // Transform values first, the common case; kinds 6 and 7 are the ones without a value (mode 0).
    if (t.valueMode == 1)
        t.ApplyTransformValue(Add(t.startValue, f, t.deltaValue));
    else if (t.valueMode == 2)
        Ref<ke::Material>(t.material)->SetColor(t.colorProperty.Get(), Add(t.startColor, f, t.deltaColor));
    else if (t.kind == TweenKind::Custom)
        Ref<TweenReceiver>(t.receiver)->Apply(f);
    else if (t.kind == TweenKind::Setter)
        Ref<TweenValueSetter>(t.setter)->Invoke(t.target.Get(), f);
    // The exact float comparison holds because the clamp assigns the duration itself. The end
    // value has been written by now, which the non-Restart mode of Loop relies on.
    if (t.loopMode != TweenLoopMode::None && t.elapsed == t.duration)
        t.Loop();
    // After a repeat, Loop has set elapsed back to 0, so a tween of positive duration reports
    // false here and stays active. Its callback and follow-up therefore wait for the last pass.
    return t.elapsed == t.duration;
}
} // namespace

bool Tween::Advance(float dt)
{
    return AdvancePass(this, dt);
}

void Tween::ApplyTransformValue(ke::Vector3 value)
{
    // Start read the value through the checked cast: the target is a transform.
    WriteTransformValue(static_cast<ke::Transform*>(target.Get()), kind, value);
}

// Turns the end of one pass into the start of the next and leaves the rest to Start, which reads
// the value back from the target.
void Tween::Loop()
{
    // The count drops before the test below: with 1, the first end brings it to 0, looping is
    // switched off and one more pass plays.
    --loopCount;
    if (loopMode == TweenLoopMode::Restart)
    {
        // The start value is written before Start reads the target. Without this an absolute tween
        // would read its own end value, get a change of zero and stand still in the second pass.
        if (valueMode == 2)
            Ref<ke::Material>(material)->SetColor(colorProperty.Get(), startColor);
        else if (valueMode == 1)
            ApplyTransformValue(startValue);
    }
    else
    {
        // The old start becomes the new target while the object stays at the end, so an absolute
        // tween runs back. From 0 to 10, the second pass starts at 10 with target 0 and a change
        // of -10, and the third goes from 0 to 10 again.
        targetValue = startValue;
        targetColor = startColor;
    }
    if (loopCount == 0)
        loopMode = TweenLoopMode::None;
    // The delay applies before the first pass alone; repeats follow without a pause.
    delay = 0.0f;
    Start();
}

// Clears this tween and each one chained behind it. The chained ones are added to the pool here,
// but this tween itself is not: PushToPool does that, so other callers would lose it from the
// pool.
void Tween::Reset(TweenManager* manager)
{
    // Iterative: a cancelled chain of any length goes back to the pool without deepening the stack.
    Tween* tween = this;
    while (tween != nullptr)
    {
        // Read before the link is cleared below, or the rest of the chain could not be reached.
        Tween* attached = tween->next.Get();
        // Acquire sets just id, target, kind and duration, so a field whose old value could leak
        // into the next use has to be cleared here. Elapsed, valueMode and easeIndex are left
        // alone because Start sets them, and loopCount because it has no effect while loopMode is
        // None.
        tween->target = nullptr;
        tween->targetValue = tween->startValue = tween->deltaValue = ke::Vector3{};
        tween->targetColor = tween->startColor = tween->deltaColor = ke::Color{};
        tween->delay = 0.0f;
        tween->loopMode = TweenLoopMode::None;
        tween->easing = nullptr;
        tween->relative = false;
        tween->onComplete = nullptr;
        tween->material = nullptr;
        tween->colorProperty = nullptr;
        tween->setter = nullptr;
        // Not kept either: an idle tween should not hold its last receiver (and what it animates) alive.
        tween->receiver = nullptr;
        tween->next = nullptr;
        if (attached != nullptr)
            Ref<TweenList>(manager->pool)->Add(attached);
        tween = attached;
    }
}

// TweenManager

EaseFunction* TweenManager::DefaultEasing()
{
    // Runs the static constructor if it has not run yet; otherwise an early caller could get none.
    vantor::EnsureClassInitialized(vantor::ClassOf<TweenManager>());
    return s_DefaultEasing.Get();
}

// Answers the known manager, else adopts one found among the engine's objects, else creates one. A
// manager that was destroyed leaves a reference that no longer counts as existing, so the search
// starts afresh.
TweenManager* TweenManager::GetInstance()
{
    if (ke::Object::Exists(s_Instance.Get()))
        return s_Instance.Get();
    s_Instance = vantor::Cast<TweenManager>(ke::Object::FindObjectOfType(ke::TypeOf<TweenManager>()));
    if (!ke::Object::Exists(s_Instance.Get()))
    {
        Ref<ke::GameObject> holder(vantor::New<ke::GameObject>());
        holder->Construct(vantor::StringNew(texts::kTweenManagerObjectName));
        s_Instance = holder->AddComponent<TweenManager>();
        // The holder made here outlives scene loads, so running tweens are not cut off with a
        // scene. A manager that was merely found keeps whatever lifetime it already had.
        ke::Object::DontDestroyOnLoad(holder.Get());
    }
    return s_Instance.Get();
}

void TweenManager::Teardown()
{
    // The static is cleared before the destroy request, so from then on the starters raise and
    // GetInstance looks for another manager instead of handing out the one being removed.
    Ref<TweenManager> instance = s_Instance;
    s_Instance = nullptr;
    if (ke::Object::Exists(instance.Get()))
        ke::Object::Destroy(instance->GetGameObject());
}

// Hands out a tween that is neither active nor pooled; the caller has to pass it to Run, attach it
// as a follow-up or push it back, or it is lost to the pool.
Tween* TweenManager::Acquire(ke::Object* target, TweenKind kind, float duration)
{
    Ref<TweenList> idle(pool);
    Tween* tween;
    if (idle->Count() > 0)
    {
        // Taking from the end means no other entries have to move.
        const int32_t last = idle->Count() - 1;
        tween = idle->At(last).Get();
        TweenList::RemoveAt(idle.Get(), last, nullptr);
    }
    else
        tween = vantor::New<Tween>();
    // Ids wrap as the managed counter does (after 2^32 tweens).
    idCounter = int32_t(uint32_t(idCounter) + 1u);
    // A fresh id on each reuse keeps an old id from matching the tween's new life, and lets Update
    // notice that a tween was recycled during its walk.
    tween->id = idCounter;
    tween->target = target;
    tween->kind = kind;
    tween->duration = duration;
    return tween;
}

Tween* TweenManager::CreateTransformTween(ke::Transform* target, TweenKind kind, EaseFunction* easing,
                                          bool relative, float duration, ke::Vector3 value, float delay)
{
    Tween* tween = Acquire(target, kind, duration);
    tween->easing = easing;
    tween->relative = relative;
    tween->targetValue = value;
    tween->delay = delay;
    return tween;
}

Tween* TweenManager::CreateColorTween(ke::Transform* target, vantor::ManagedString* propertyName,
                                      EaseFunction* easing, bool relative, float duration, ke::Color color,
                                      float delay)
{
    Tween* tween = Acquire(target, TweenKind::MaterialColor, duration);
    tween->colorProperty = propertyName;
    tween->easing = easing;
    tween->relative = relative;
    tween->targetColor = color;
    tween->delay = delay;
    return tween;
}

// Start comes before the append: if a receiver's Begin raises, the active list has not been
// touched. Tweens that Begin starts itself land in the list ahead of this one.
Tween* TweenManager::Run(Tween* tween)
{
    Ref<Tween>(tween)->Start();
    Ref<TweenList>(active)->Add(tween);
    tween->running = true;
    return tween;
}

// The tween must already be out of the active list and not yet in the pool. A second entry in the
// pool would later hand the same object to two users.
void TweenManager::PushToPool(Tween* tween)
{
    tween->running = false;
    tween->Reset(this);
    Ref<TweenList>(pool)->Add(tween);
}

// Removes a running tween from the active list and pools it. The index is a hint from before any
// callbacks ran.
void TweenManager::Release(Tween* tween, int32_t index)
{
    // Makes a second release harmless, for example when a setter cancels its own tween during the
    // final write of Cancel.
    if (!tween->running)
        return;
    Ref<TweenList> list(active);
    // Removals shift tweens to lower positions and new ones are appended, so a tween can only have
    // moved down from its hint. With hint 3 and the tween at position 1 cancelled meanwhile, the
    // search starts at 3 and finds it at 2.
    int32_t at = index < list->Count() ? index : list->Count() - 1;
    while (at >= 0 && list->At(at).Get() != tween)
        --at;
    if (at < 0)
        return;
    // Removed before pooling, so no tween sits in both lists at once.
    TweenList::RemoveAt(list.Get(), at, nullptr);
    PushToPool(tween);
}

namespace
{
Tween* StartTransform(ke::Transform* target, TweenKind kind, EaseFunction* easing, bool relative,
                      float duration, float x, float y, float z, float delay)
{
    TweenManager* manager = Instance();
    return manager->Run(
        manager->CreateTransformTween(target, kind, easing, relative, duration, {x, y, z}, delay));
}

Tween* StartTransformFrom(ke::Transform* target, TweenKind kind, EaseFunction* easing, bool relative,
                          float duration, float x, float y, float z, float delay)
{
    // The current value is saved before it is overwritten and becomes the tween's target. With x
    // at 5 and a given value of 0, the object jumps to 0 and then moves back to 5. The jump
    // happens immediately, so the object waits at the given value during a delay.
    const ke::Vector3 current = ReadTransformValue(target, kind);
    WriteTransformValue(target, kind, {x, y, z});
    return StartTransform(target, kind, easing, relative, duration, current.x, current.y, current.z, delay);
}
} // namespace

Tween* TweenManager::MoveTo(ke::Transform* target, EaseFunction* easing, bool relative, float duration,
                            float x, float y, float z, float delay)
{
    return StartTransform(target, TweenKind::Position, easing, relative, duration, x, y, z, delay);
}

Tween* TweenManager::MoveLocalTo(ke::Transform* target, EaseFunction* easing, bool relative, float duration,
                                 float x, float y, float z, float delay)
{
    return StartTransform(target, TweenKind::LocalPosition, easing, relative, duration, x, y, z, delay);
}

Tween* TweenManager::RotateTo(ke::Transform* target, EaseFunction* easing, bool relative, float duration,
                              float x, float y, float z, float delay)
{
    return StartTransform(target, TweenKind::Rotation, easing, relative, duration, x, y, z, delay);
}

Tween* TweenManager::RotateLocalTo(ke::Transform* target, EaseFunction* easing, bool relative, float duration,
                                   float x, float y, float z, float delay)
{
    return StartTransform(target, TweenKind::LocalRotation, easing, relative, duration, x, y, z, delay);
}

Tween* TweenManager::ScaleTo(ke::Transform* target, EaseFunction* easing, bool relative, float duration,
                             float x, float y, float z, float delay)
{
    return StartTransform(target, TweenKind::LocalScale, easing, relative, duration, x, y, z, delay);
}

Tween* TweenManager::MoveFrom(ke::Transform* target, EaseFunction* easing, bool relative, float duration,
                              float x, float y, float z, float delay)
{
    return StartTransformFrom(target, TweenKind::Position, easing, relative, duration, x, y, z, delay);
}

Tween* TweenManager::MoveLocalFrom(ke::Transform* target, EaseFunction* easing, bool relative, float duration,
                                   float x, float y, float z, float delay)
{
    return StartTransformFrom(target, TweenKind::LocalPosition, easing, relative, duration, x, y, z, delay);
}

Tween* TweenManager::RotateFrom(ke::Transform* target, EaseFunction* easing, bool relative, float duration,
                                float x, float y, float z, float delay)
{
    return StartTransformFrom(target, TweenKind::Rotation, easing, relative, duration, x, y, z, delay);
}

Tween* TweenManager::RotateLocalFrom(ke::Transform* target, EaseFunction* easing, bool relative,
                                     float duration, float x, float y, float z, float delay)
{
    return StartTransformFrom(target, TweenKind::LocalRotation, easing, relative, duration, x, y, z, delay);
}

Tween* TweenManager::ScaleFrom(ke::Transform* target, EaseFunction* easing, bool relative, float duration,
                               float x, float y, float z, float delay)
{
    return StartTransformFrom(target, TweenKind::LocalScale, easing, relative, duration, x, y, z, delay);
}

Tween* TweenManager::ColorTo(ke::Transform* target, vantor::ManagedString* propertyName, EaseFunction* easing,
                             bool relative, float duration, float r, float g, float b, float a, float delay)
{
    TweenManager* manager = Instance();
    return manager->Run(
        manager->CreateColorTween(target, propertyName, easing, relative, duration, {r, g, b, a}, delay));
}

Tween* TweenManager::ColorFrom(ke::Transform* target, vantor::ManagedString* propertyName,
                               EaseFunction* easing, bool relative, float duration, float r, float g, float b,
                               float a, float delay)
{
    Ref<ke::Transform> transform(target);
    Ref<ke::Renderer> first(transform->GetComponentInSelfOrChildren<ke::Renderer>());
    // As with the transform variants, the current colour has to be read before the given one
    // replaces it, since it becomes the target.
    const ke::Color current = Ref<ke::Material>(first->get_material())->GetColor(propertyName);
    Ref<ke::Material>(MaterialOf(target))->SetColor(propertyName, {r, g, b, a});
    return ColorTo(target, propertyName, easing, relative, duration, current.r, current.g, current.b,
                   current.a, delay);
}

// The target is passed to the setter and also decides how long the tween lives: once it is gone,
// or if it is none, the next update ends the tween without calling the setter.
Tween* TweenManager::ValueTo(ke::Object* target, TweenValueSetter* setter, EaseFunction* easing,
                             float duration, float delay)
{
    TweenManager* manager = Instance();
    Tween* tween = manager->Acquire(target, TweenKind::Setter, duration);
    tween->setter = setter;
    tween->easing = easing;
    tween->delay = delay;
    return manager->Run(tween);
}

Tween* TweenManager::StartCustom(TweenReceiver* receiver, EaseFunction* easing, float duration, float delay)
{
    TweenManager* manager = Instance();
    // A receiver names no object of its own, so the manager's transform stands in as the target.
    // With none, Update would take the target as gone and finish the tween before its first Apply.
    Tween* tween = manager->Acquire(manager->GetTransform(), TweenKind::Custom, duration);
    tween->receiver = receiver;
    tween->easing = easing;
    tween->delay = delay;
    return manager->Run(tween);
}

// Finds active tweens only: a follow-up still waiting in a chain is not found by its id. Anything
// chained to the cancelled tween goes back to the pool without running, and the result is false if
// no active tween has the id.
bool TweenManager::Cancel(int32_t id, bool complete)
{
    TweenManager* manager = Instance();
    Ref<TweenList> list(manager->active);
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        Tween* tween = list->At(i).Get();
        if (tween->id != id)
            continue;
        // A tween whose target is gone has nothing to write.
        if (complete && ke::Object::Exists(tween->target.Get()))
            tween->Advance(FLT_MAX);
        // The final write may have run a setter or receiver that changed the list, so i may be out
        // of date; Release searches from it.
        manager->Release(tween, i);
        return true;
    }
    return false;
}

void TweenManager::CancelAll(bool complete)
{
    TweenManager* manager = Instance();
    Ref<TweenList> list(manager->active);
    for (int32_t i = list->Count() - 1; i >= 0; --i)
    {
        // A receiver's Begin on a looping tween may have cancelled others.
        if (i >= list->Count())
        {
            // The loop's own decrement follows the continue: if i is 6 and the list has shrunk to
            // 4, i becomes 4 and then 3, the last valid position.
            i = list->Count();
            continue;
        }
        Tween* tween = list->At(i).Get();
        if (complete && ke::Object::Exists(tween->target.Get()))
            tween->Advance(FLT_MAX);
        manager->Release(tween, i);
    }
}

// A waiting follow-up answers false until its predecessor has finished, and a finished tween's id
// stays false even after its object is reused.
bool TweenManager::IsTweening(int32_t id)
{
    Ref<TweenList> list(Instance()->active);
    for (int32_t i = 0; i < list->Count(); ++i)
        if (list->At(i)->id == id)
            return true;
    return false;
}

void TweenManager::Update()
{
    const float dt = ke::Time::get_deltaTime();
    Ref<TweenList> list(active);
    // The walk covers the tweens active when it begins, last first. Callbacks may start tweens (appended,
    // first advanced next frame) and cancel any tween, their own included: a walked tween no longer
    // active, or active again under an id given out during the walk (recycled), is passed over.
    const int32_t count = list->Count();
    // The snapshot array is kept between frames and grows to twice the need, so a steady number of
    // tweens causes no allocation per frame.
    if (walkTweens.Get() == nullptr || walkTweens->Count() < count)
        walkTweens =
            vantor::ArrayOf<Ref<Tween>>::New(count < kInitialCapacity ? kInitialCapacity : count * 2);
    Ref<Tween>* tweens = walkTweens->Elements();
    if (count > 0)
        std::memcpy(static_cast<void*>(tweens), list->_items->Elements(), sizeof(Ref<Tween>) * size_t(count));
    // If the last id is 40 and a callback cancels tween 12 and reuses its object as 41, the test
    // below passes over it, though the object is running again.
    const int32_t lastId = idCounter;
    auto walked = [lastId](const Tween* tween) { return tween->running && tween->id <= lastId; };
    for (int32_t i = count - 1; i >= 0; --i)
    {
        Tween* tween = tweens[i].Get();
        if (!walked(tween))
            continue;
        // The target is tested before the step, so nothing is written to an object that has gone.
        // Such a tween still counts as finished: its callback is invoked and its follow-up runs.
        const bool finished = TargetGone(tween->target.Get()) || AdvancePass(tween, dt);
        // The step may have called a setter or receiver that cancelled this very tween. Its fields
        // then belong to the pool or to a new use and must not be read as if it had finished.
        if (!finished || !walked(tween))
            continue;
        if (tween->onComplete.Get() != nullptr)
        {
            tween->onComplete->Invoke(tween->target.Get());
            // The callback may have cancelled the tween as well, and with it the follow-up, which
            // must then not be started.
            if (!walked(tween))
                continue;
        }
        if (Tween* follow = tween->next.Get())
        {
            // Detached before Release, because Reset would otherwise clear the follow-up and put
            // it in the pool while it is running.
            tween->next = nullptr;
            Run(follow);
        }
        Release(tween, i);
    }
    // The snapshot keeps nothing alive until the next walk.
    if (count > 0)
        std::memset(static_cast<void*>(tweens), 0, sizeof(Ref<Tween>) * size_t(count));
}

namespace
{
// The functions from here on give the class records below the call shape of the runtime, with the
// method record as last argument, and pass on to the members above. A change to a member's
// parameters has to be repeated in its entry.
void TweenManager_cctor(void*, const Method*)
{
    TweenManager::s_DefaultEasing = EaseOf<&Easing::Linear>();
}

void TweenManager_ctor(TweenManager* self, const Method*)
{
    Ref<TweenManager> manager(self);
    ke::ScriptBehaviour::Construct(manager.Get());
    // Both lists have to exist before the first starter call, since Acquire reads the pool and Run
    // the active list. The snapshot array is left unset and made by the first Update.
    manager->active = TweenList::New();
    manager->active->_items = vantor::ArrayOf<Ref<Tween>>::New(TweenManager::kInitialCapacity);
    manager->pool = TweenList::New();
}

void TweenManager_Update(TweenManager* self, const Method*)
{
    Ref<TweenManager>(self)->Update();
}

void TweenValueSetter_ctor(TweenValueSetter* self, vantor::Object* target, void* method, const Method*)
{
    vantor::DelegateInitialize(Ref<TweenValueSetter>(self).ptr, target, static_cast<const Method*>(method));
}
void TweenValueSetter_Invoke(TweenValueSetter* self, ke::Object* target, float fraction, const Method*)
{
    Ref<TweenValueSetter>(self)->Invoke(target, fraction);
}
void TweenCompleteCallback_ctor(TweenCompleteCallback* self, vantor::Object* target, void* method,
                                const Method*)
{
    vantor::DelegateInitialize(Ref<TweenCompleteCallback>(self).ptr, target,
                               static_cast<const Method*>(method));
}
void TweenCompleteCallback_Invoke(TweenCompleteCallback* self, ke::Object* target, const Method*)
{
    Ref<TweenCompleteCallback>(self)->Invoke(target);
}

using ReceiverBeginFn = void (*)(TweenReceiver*, const Method*);
using ReceiverApplyFn = void (*)(TweenReceiver*, float, const Method*);

int32_t Tween_GetId(Tween* self, const Method*)
{
    return Ref<Tween>(self)->GetId();
}
Tween* Tween_SetOnComplete(Tween* self, TweenCompleteCallback* callback, const Method*)
{
    return Ref<Tween>(self)->SetOnComplete(callback);
}
Tween* Tween_SetLoop(Tween* self, TweenLoopMode mode, int32_t count, const Method*)
{
    return Ref<Tween>(self)->SetLoop(mode, count);
}
Tween* Tween_Then(Tween* self, float duration, ke::Vector3 value, float delay, const Method*)
{
    return Ref<Tween>(self)->Then(duration, value, delay);
}
Tween* Tween_ThenWithEasing(Tween* self, EaseFunction* easing, bool relative, float duration,
                            ke::Vector3 value, float delay, const Method*)
{
    return Ref<Tween>(self)->ThenWithEasing(easing, relative, duration, value, delay);
}
Tween* Tween_ThenKind(Tween* self, TweenKind kind, EaseFunction* easing, bool relative, float duration,
                      ke::Vector3 value, float delay, const Method*)
{
    return Ref<Tween>(self)->ThenKind(kind, easing, relative, duration, value, delay);
}
Tween* Tween_ThenTarget(Tween* self, ke::Transform* target, TweenKind kind, EaseFunction* easing,
                        bool relative, float duration, ke::Vector3 value, float delay, const Method*)
{
    return Ref<Tween>(self)->ThenTarget(target, kind, easing, relative, duration, value, delay);
}
Tween* Tween_ThenColor(Tween* self, float duration, ke::Color color, const Method*)
{
    return Ref<Tween>(self)->ThenColor(duration, color);
}
Tween* Tween_ThenColorProperty(Tween* self, vantor::ManagedString* propertyName, EaseFunction* easing,
                               bool relative, float duration, ke::Color color, float delay, const Method*)
{
    return Ref<Tween>(self)->ThenColorProperty(propertyName, easing, relative, duration, color, delay);
}
Tween* Tween_ThenCustom(Tween* self, TweenReceiver* receiver, float duration, const Method*)
{
    return Ref<Tween>(self)->ThenCustom(receiver, duration);
}
} // namespace

using vantor::kFieldPrivate;
using vantor::kFieldPublic;
using vantor::kTypePublic;
using vantor::kTypeSealed;

// The names in these records are what look-ups by name see: ReceiverMethod asks for "Begin" and
// "Apply" of TweenReceiver, so renaming either one means changing both places.
VANTOR_CLASS_BEGIN(TweenValueSetter, "", "TweenValueSetter", vantor::MulticastDelegate,
                   kTypePublic | kTypeSealed)
VANTOR_METHOD(".ctor", &TweenValueSetter_ctor)
VANTOR_VIRTUAL_METHOD("Invoke", &TweenValueSetter_Invoke)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TweenCompleteCallback, "", "TweenCompleteCallback", vantor::MulticastDelegate,
                   kTypePublic | kTypeSealed)
VANTOR_METHOD(".ctor", &TweenCompleteCallback_ctor)
VANTOR_VIRTUAL_METHOD("Invoke", &TweenCompleteCallback_Invoke)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TweenReceiver, "", "TweenReceiver", vantor::Object,
                   kTypePublic | vantor::kTypeInterface | vantor::kTypeAbstract)
VANTOR_ABSTRACT_METHOD("Begin", ReceiverBeginFn)
VANTOR_ABSTRACT_METHOD("Apply", ReceiverApplyFn)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Tween, "", "Tween", vantor::Object, kTypePublic)
VANTOR_FIELD(id, kFieldPrivate)
VANTOR_FIELD(kind, kFieldPublic)
VANTOR_FIELD(target, kFieldPublic)
VANTOR_FIELD(easing, kFieldPublic)
VANTOR_FIELD(duration, kFieldPublic)
VANTOR_FIELD(delay, kFieldPublic)
VANTOR_FIELD(elapsed, kFieldPublic)
VANTOR_FIELD(valueMode, kFieldPublic)
VANTOR_FIELD(loopMode, kFieldPublic)
VANTOR_FIELD(relative, kFieldPublic)
VANTOR_FIELD(running, kFieldPrivate)
VANTOR_FIELD(easeIndex, kFieldPrivate)
VANTOR_FIELD(startValue, kFieldPublic)
VANTOR_FIELD(deltaValue, kFieldPublic)
VANTOR_FIELD(targetValue, kFieldPublic)
VANTOR_FIELD(loopCount, kFieldPublic)
VANTOR_FIELD(onComplete, kFieldPublic)
VANTOR_FIELD(next, kFieldPublic)
VANTOR_FIELD(setter, kFieldPublic)
VANTOR_FIELD(receiver, kFieldPublic)
VANTOR_FIELD(material, kFieldPublic)
VANTOR_FIELD(colorProperty, kFieldPublic)
VANTOR_FIELD(targetColor, kFieldPublic)
VANTOR_FIELD(startColor, kFieldPublic)
VANTOR_FIELD(deltaColor, kFieldPublic)
VANTOR_METHOD("GetId", &Tween_GetId)
VANTOR_METHOD("SetOnComplete", &Tween_SetOnComplete)
VANTOR_METHOD("SetLoop", &Tween_SetLoop)
VANTOR_METHOD("Then", &Tween_Then)
VANTOR_METHOD("ThenWithEasing", &Tween_ThenWithEasing)
VANTOR_METHOD("ThenKind", &Tween_ThenKind)
VANTOR_METHOD("ThenTarget", &Tween_ThenTarget)
VANTOR_METHOD("ThenColor", &Tween_ThenColor)
VANTOR_METHOD("ThenColorProperty", &Tween_ThenColorProperty)
VANTOR_METHOD("ThenCustom", &Tween_ThenCustom)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TweenManager, "", "TweenManager", ke::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(active, kFieldPrivate)
VANTOR_FIELD(pool, kFieldPrivate)
VANTOR_FIELD(idCounter, kFieldPrivate)
VANTOR_FIELD(walkTweens, kFieldPrivate | vantor::kFieldNotSerialized)
VANTOR_STATIC_FIELD(s_DefaultEasing, kFieldPrivate)
VANTOR_STATIC_FIELD(s_Instance, kFieldPrivate)
VANTOR_STATIC_METHOD(".cctor", &TweenManager_cctor)
VANTOR_METHOD(".ctor", &TweenManager_ctor)
VANTOR_METHOD("Update", &TweenManager_Update)
VANTOR_STATIC_METHOD("GetInstance", &StaticEntry<&TweenManager::GetInstance>::Call)
VANTOR_STATIC_METHOD("Teardown", &StaticEntry<&TweenManager::Teardown>::Call)
VANTOR_STATIC_METHOD("MoveTo", &StaticEntry<&TweenManager::MoveTo>::Call)
VANTOR_STATIC_METHOD("MoveLocalTo", &StaticEntry<&TweenManager::MoveLocalTo>::Call)
VANTOR_STATIC_METHOD("RotateTo", &StaticEntry<&TweenManager::RotateTo>::Call)
VANTOR_STATIC_METHOD("RotateLocalTo", &StaticEntry<&TweenManager::RotateLocalTo>::Call)
VANTOR_STATIC_METHOD("ScaleTo", &StaticEntry<&TweenManager::ScaleTo>::Call)
VANTOR_STATIC_METHOD("MoveFrom", &StaticEntry<&TweenManager::MoveFrom>::Call)
VANTOR_STATIC_METHOD("MoveLocalFrom", &StaticEntry<&TweenManager::MoveLocalFrom>::Call)
VANTOR_STATIC_METHOD("RotateFrom", &StaticEntry<&TweenManager::RotateFrom>::Call)
VANTOR_STATIC_METHOD("RotateLocalFrom", &StaticEntry<&TweenManager::RotateLocalFrom>::Call)
VANTOR_STATIC_METHOD("ScaleFrom", &StaticEntry<&TweenManager::ScaleFrom>::Call)
VANTOR_STATIC_METHOD("ColorTo", &StaticEntry<&TweenManager::ColorTo>::Call)
VANTOR_STATIC_METHOD("ColorFrom", &StaticEntry<&TweenManager::ColorFrom>::Call)
VANTOR_STATIC_METHOD("ValueTo", &StaticEntry<&TweenManager::ValueTo>::Call)
VANTOR_STATIC_METHOD("StartCustom", &StaticEntry<&TweenManager::StartCustom>::Call)
VANTOR_STATIC_METHOD("Cancel", &StaticEntry<&TweenManager::Cancel>::Call)
VANTOR_STATIC_METHOD("CancelAll", &StaticEntry<&TweenManager::CancelAll>::Call)
VANTOR_STATIC_METHOD("IsTweening", &StaticEntry<&TweenManager::IsTweening>::Call)
VANTOR_CLASS_END()
} // namespace game

VANTOR_ENUM_BEGIN(game::TweenKind, "", "TweenKind")
VANTOR_CLASS_END()
VANTOR_ENUM_BEGIN(game::TweenLoopMode, "", "TweenLoopMode")
VANTOR_CLASS_END()
