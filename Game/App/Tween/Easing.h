#pragma once

// The easing family of the tween engine: pure functions of the time t spent in a pass and the pass's
// duration d (both seconds), answering the fraction of the change to apply, 0 at t = 0 and 1 at t = d
// (Punch is 0 at both ends; the Back, Elastic and Punch curves leave [0, 1] on the way). Single precision
// throughout; only the bounce segment thresholds compare in double. The end tests of the elastic,
// exponential and punch curves compare floats for equality: a t that misses the end by rounding takes the
// general formula.
//
// Each function is registered as a static method of the managed class Easing, so an EaseFunction can be
// bound to it: EaseOf<&Easing::QuadIn>().

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
// EaseFunction: (elapsed, duration) to fraction.
struct EaseFunction : vantor::MulticastDelegate
{
    VANTOR_DECLARE_CLASS(EaseFunction);

    static EaseFunction* New(vantor::Object* target, const vantor::Method* method);
    float Invoke(float elapsed, float duration);
};

struct Easing : vantor::Object
{
    VANTOR_DECLARE_CLASS(Easing);

    static float Linear(float t, float d);
    static float QuadIn(float t, float d);
    static float QuadOut(float t, float d);
    static float QuadInOut(float t, float d);
    static float BackIn(float t, float d);
    static float BackOut(float t, float d);
    static float BackInOut(float t, float d);
    static float BounceOut(float t, float d);
    static float BounceIn(float t, float d);
    static float BounceInOut(float t, float d);
    static float CircIn(float t, float d);
    static float CircOut(float t, float d);
    static float CircInOut(float t, float d);
    static float CubicIn(float t, float d);
    static float CubicOut(float t, float d);
    static float CubicInOut(float t, float d);
    static float ElasticIn(float t, float d);
    static float ElasticOut(float t, float d);
    static float ElasticInOut(float t, float d);
    static float Punch(float t, float d);
    static float ExpoIn(float t, float d);
    static float ExpoOut(float t, float d);
    static float ExpoInOut(float t, float d);
    static float QuartIn(float t, float d);
    static float QuartOut(float t, float d);
    static float QuartInOut(float t, float d);
    static float QuintIn(float t, float d);
    static float QuintOut(float t, float d);
    static float QuintInOut(float t, float d);
    static float SineIn(float t, float d);
    static float SineOut(float t, float d);
    static float SineInOut(float t, float d);

    // The family member an ease function calls, when it is exactly one of them (a single static binding
    // without target): its index in kEasingFamily; -1 for any other delegate. A tween resolves its easing
    // once per pass and calls the function directly every frame.
    static int32_t FamilyIndex(const EaseFunction* ease);
};

// The family in the order of its registration as the managed class's methods; Linear first (index 0).
inline constexpr float (*kEasingFamily[])(float, float) = {
    &Easing::Linear,     &Easing::QuadIn,    &Easing::QuadOut,    &Easing::QuadInOut,    &Easing::BackIn,
    &Easing::BackOut,    &Easing::BackInOut, &Easing::BounceOut,  &Easing::BounceIn,     &Easing::BounceInOut,
    &Easing::CircIn,     &Easing::CircOut,   &Easing::CircInOut,  &Easing::CubicIn,      &Easing::CubicOut,
    &Easing::CubicInOut, &Easing::ElasticIn, &Easing::ElasticOut, &Easing::ElasticInOut, &Easing::Punch,
    &Easing::ExpoIn,     &Easing::ExpoOut,   &Easing::ExpoInOut,  &Easing::QuartIn,      &Easing::QuartOut,
    &Easing::QuartInOut, &Easing::QuintIn,   &Easing::QuintOut,   &Easing::QuintInOut,   &Easing::SineIn,
    &Easing::SineOut,    &Easing::SineInOut,
};

// The registered form of a static C++ function: the runtime's static methods take an ignored self first
// and their method record last.
template <auto F> struct StaticEntry;
template <class R, class... A, R (*F)(A...)> struct StaticEntry<F>
{
    static R Call(void*, A... args, const vantor::Method*) { return F(args...); }
};

// A new EaseFunction bound to one of the Easing functions (the method-group conversion of managed code).
template <float (*F)(float, float)> EaseFunction* EaseOf()
{
    return EaseFunction::New(nullptr, vantor::MethodOf<&StaticEntry<F>::Call>());
}
} // namespace game
