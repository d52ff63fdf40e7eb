#pragma once

// Tweens started at given times from the start of a sequence, with one action once all of them have
// finished. The sequence runs as a coroutine of some behaviour (StartCoroutine_Auto(Play())): its first
// step sorts the entries latest first; every step, the first included, adds the frame's scaled delta time
// and starts each entry now due (equal times start in the same step), taking over the started tween's
// completion callback. The action runs when the last pending tween finishes and no entry is left. The
// coroutine never ends by itself. A factory that returns none makes the step raise
// System.NullReferenceException.

#include "Game/App/Tween/Tween.h"

namespace game
{
// Starts one tween of a sequence and answers it.
struct TweenFactory : vantor::MulticastDelegate
{
    VANTOR_DECLARE_CLASS(TweenFactory);
    static TweenFactory* New(vantor::Object* target, const vantor::Method* method);
    Tween* Invoke();
};

struct TweenSequenceEntry : vantor::Object
{
    VANTOR_DECLARE_CLASS(TweenSequenceEntry);
    float startTime; // [s] from the start of the sequence
    vantor::Ref<TweenFactory> factory;

    // Latest first: positive when this entry's time is less than the other's, negative when greater, 0
    // when equal; anything but an entry raises System.InvalidCastException.
    int32_t CompareTo(vantor::Object* other);
};

struct TweenSequence : vantor::Object
{
    VANTOR_DECLARE_CLASS(TweenSequence);
    vantor::Ref<vantor::List<vantor::Ref<TweenSequenceEntry>>> entries;
    vantor::Ref<vantor::Action> onComplete;
    int32_t currentId; // of the tween started last
    int32_t pending;   // started and not finished

    static TweenSequence* New();
    TweenSequence* Add(float startTime, TweenFactory* factory);
    TweenSequence* SetOnComplete(vantor::Action* action);
    // The coroutine to run on a behaviour.
    vantor::Object* Play();
    void OnTweenComplete(kavraengine::Object* target);
    // Drops the entries not yet started and cancels the tween started last (complete: at its end value).
    // Earlier tweens keep running; the action does not run.
    void Stop(bool complete);
};
} // namespace game
