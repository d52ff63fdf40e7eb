/*
 * Maps elapsed time to eased fractions and makes those curves callable from managed code. The
 * curves share no changing state, so the same t and d give the same result in whatever order
 * frames ask. The in-out curves scale time to 0..2 through Half and join their two formulas at w =
 * 1, while the bounce variants all reuse BounceOut. The class tables at the end register each
 * curve behind a StaticEntry wrapper. FamilyIndex relies on those same wrappers to turn a delegate
 * back into an index of kEasingFamily, so that array, the wrappers and the registrations have to
 * agree.
 */
#include "Game/App/Tween/Easing.h"

#include <cmath>
#include <array>
#include <iterator>
#include <utility>

#include "Platform/Vantor/VantorDelegate.h"

namespace game
{
using vantor::Method;

namespace
{
constexpr float kBackOvershoot = 1.70158f;
constexpr float kBackInOutOvershoot = 2.5949094f; // kBackOvershoot * 1.525, rounded to float
// Equal to (11/4) squared, so the first parabola, factor * u * u, reaches exactly 1 at u = 4/11,
// where the next segment takes over.
constexpr float kBounceFactor = 7.5625f;
// The bounce segments: thresholds 4/11, 8/11, 10/11 (double), offsets 6/11, 9/11, 21/22 (float) and the
// heights of the three later parabolas' tops.
constexpr double kBounceThreshold1 = 0.36363636363636365;
constexpr double kBounceThreshold2 = 0.7272727272727273;
constexpr double kBounceThreshold3 = 0.9090909090909091;
constexpr float kBounceOffset1 = 0.54545456f;
constexpr float kBounceOffset2 = 0.8181818f;
constexpr float kBounceOffset3 = 0.95454544f;
constexpr float kBounceTop1 = 0.75f;
constexpr float kBounceTop2 = 0.9375f;
constexpr float kBounceTop3 = 0.984375f;
// Elastic period p = factor * d; the in-out factor is 0.3 * 1.5 rounded to float.
constexpr float kElasticPeriod = 0.3f;
constexpr float kElasticInOutPeriod = 0.45000002f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;

// Rescales the pass to 0..2, so that w < 1 is the first half: t = 0.5 with d = 2 gives 0.5, and t
// = d gives 2.
float Half(float t, float d)
{
    return t / (d * 0.5f);
}

// The elastic oscillation at v (the time in passes, shifted): period p = factor * d, phase q = p / 4.
float ElasticWave(float v, float d, float periodFactor)
{
    const float p = periodFactor * d;
    const float q = p / 4.0f;
    // The quarter-period shift makes the sine -1 at v = 0, which is what lets the callers meet
    // their end values there. Because p is proportional to d, the number of swings does not depend
    // on the duration.
    return std::sin((v * d - q) * kTwoPi / p);
}

// Entry points in the form the runtime calls, with self first and the method record last; that
// last record is not used. The constructor receives the function to bind as a plain pointer and
// casts it back to a method record.
float EaseFunction_Invoke(EaseFunction* self, float elapsed, float duration, const Method*)
{
    return vantor::Ref<EaseFunction>(self)->Invoke(elapsed, duration);
}
void EaseFunction_ctor(EaseFunction* self, vantor::Object* target, void* method, const Method*)
{
    vantor::DelegateInitialize(vantor::Ref<EaseFunction>(self).ptr, target,
                               static_cast<const Method*>(method));
}
} // namespace

EaseFunction* EaseFunction::New(vantor::Object* target, const Method* method)
{
    return vantor::DelegateNew<EaseFunction>(target, method);
}

float EaseFunction::Invoke(float elapsed, float duration)
{
    // Called for every running tween every frame: a single function (the usual case) is called at once.
    if (previous == nullptr)
        return vantor::detail::InvokeMember<float>(this, elapsed, duration);
    return vantor::DelegateInvoke<float>(this, elapsed, duration);
}

// Divides without a test, as most curves here do, so d must not be zero: 0 / 0 is NaN and would
// pass into the fraction.
float Easing::Linear(float t, float d)
{
    return t / d;
}

float Easing::QuadIn(float t, float d)
{
    const float u = t / d;
    return u * u;
}

float Easing::QuadOut(float t, float d)
{
    const float u = t / d;
    // Same as 1 - (1 - u) squared: u = 0.5 gives 0.75.
    return -u * (u - 2.0f);
}

float Easing::QuadInOut(float t, float d)
{
    const float w = Half(t, d);
    if (w < 1.0f)
        return 0.5f * w * w;
    // Continues from 0.5 at w = 1 and flattens towards w = 2: w = 1.5 gives -0.5 * (0.5 * -1.5 -
    // 1) = 0.875.
    return -0.5f * ((w - 1.0f) * (w - 3.0f) - 1.0f);
}

float Easing::BackIn(float t, float d)
{
    const float u = t / d;
    // Negative while u is below about 0.63, which is the pull back before the start: u = 0.5 gives
    // about -0.088. BackOut mirrors it and gives about 1.088 there.
    return u * u * ((kBackOvershoot + 1.0f) * u - kBackOvershoot);
}

float Easing::BackOut(float t, float d)
{
    const float v = t / d - 1.0f;
    return v * v * ((kBackOvershoot + 1.0f) * v + kBackOvershoot) + 1.0f;
}

float Easing::BackInOut(float t, float d)
{
    const float w = Half(t, d);
    if (w < 1.0f)
        return 0.5f * (w * w * ((kBackInOutOvershoot + 1.0f) * w - kBackInOutOvershoot));
    // Shifting by 2 makes v run from -1 to 0, so the second half ends on exactly 1; at v = -1 it
    // gives 0.5, matching the first half.
    const float v = w - 2.0f;
    return 0.5f * (v * v * ((kBackInOutOvershoot + 1.0f) * v + kBackInOutOvershoot) + 2.0f);
}

float Easing::BounceOut(float t, float d)
{
    const float u = t / d;
    if (double(u) < kBounceThreshold1)
        return kBounceFactor * u * u;
    if (double(u) < kBounceThreshold2)
    {
        // Centres the parabola on the middle of its segment. It equals 1 at both edges and dips to
        // 0.75 between them: at u = 4/11, v is -2/11 and 7.5625 * 4/121 + 0.75 = 1. Factor, offset
        // and added height must change together, or the curve jumps at a threshold.
        const float v = u - kBounceOffset1;
        return kBounceFactor * v * v + kBounceTop1;
    }
    if (double(u) < kBounceThreshold3)
    {
        const float v = u - kBounceOffset2;
        return kBounceFactor * v * v + kBounceTop2;
    }
    const float v = u - kBounceOffset3;
    return kBounceFactor * v * v + kBounceTop3;
}

float Easing::BounceIn(float t, float d)
{
    // BounceOut reversed in both time and value, so the small bounces come first.
    return 1.0f - BounceOut(d - t, d);
}

float Easing::BounceInOut(float t, float d)
{
    // Each half is a full bounce played at double speed and half height. For t = 0.25 and d = 1,
    // BounceOut at 0.5 is 0.765625, so the result is 0.5 * 0.234375, about 0.117.
    if (t < d * 0.5f)
        return 0.5f * (1.0f - BounceOut(d - t * 2.0f, d));
    return 0.5f * BounceOut(t * 2.0f - d, d) + 0.5f;
}

float Easing::CircIn(float t, float d)
{
    const float u = t / d;
    // Needs t within the pass: for u above 1 the root's argument is negative and the result is
    // NaN. u = 0.6 gives 1 - 0.8 = 0.2.
    return -(std::sqrt(1.0f - u * u) - 1.0f);
}

float Easing::CircOut(float t, float d)
{
    const float v = t / d - 1.0f;
    return std::sqrt(1.0f - v * v);
}

float Easing::CircInOut(float t, float d)
{
    const float w = Half(t, d);
    if (w < 1.0f)
        return -0.5f * (std::sqrt(1.0f - w * w) - 1.0f);
    const float v = w - 2.0f;
    return 0.5f * (std::sqrt(1.0f - v * v) + 1.0f);
}

float Easing::CubicIn(float t, float d)
{
    const float u = t / d;
    return u * u * u;
}

float Easing::CubicOut(float t, float d)
{
    const float v = t / d - 1.0f;
    return v * v * v + 1.0f;
}

float Easing::CubicInOut(float t, float d)
{
    const float w = Half(t, d);
    if (w < 1.0f)
        return 0.5f * w * w * w;
    const float v = w - 2.0f;
    return 0.5f * (v * v * v + 2.0f);
}

float Easing::ElasticIn(float t, float d)
{
    // Pins the start to 0, as the general formula would leave about -0.0005 there. It also answers
    // before the division, so t = 0 is valid even with d = 0.
    if (t == 0.0f)
        return 0.0f;
    const float u = t / d;
    if (u == 1.0f)
        return 1.0f;
    const float v = u - 1.0f;
    return -(std::exp2(10.0f * v) * ElasticWave(v, d, kElasticPeriod));
}

float Easing::ElasticOut(float t, float d)
{
    if (t == 0.0f)
        return 0.0f;
    const float u = t / d;
    // Without this the pass would end near 1.0005, because the decayed wave is not yet zero at u =
    // 1.
    if (u == 1.0f)
        return 1.0f;
    return std::exp2(-10.0f * u) * ElasticWave(u, d, kElasticPeriod) + 1.0f;
}

float Easing::ElasticInOut(float t, float d)
{
    if (t == 0.0f)
        return 0.0f;
    const float w = Half(t, d);
    if (w == 2.0f)
        return 1.0f;
    const float v = w - 1.0f;
    // v is 0 at the middle, where the wave is -1, so both formulas give 0.5. The amplitude grows
    // up to that point and decays after it.
    if (w < 1.0f)
        return -0.5f * (std::exp2(10.0f * v) * ElasticWave(v, d, kElasticInOutPeriod));
    return 0.5f * std::exp2(-10.0f * v) * ElasticWave(v, d, kElasticInOutPeriod) + 1.0f;
}

float Easing::Punch(float t, float d)
{
    if (t == 0.0f)
        return 0.0f;
    const float u = t / d;
    if (u == 1.0f)
        return 0.0f;
    // A sine that fades by a factor of 1024 over the pass, with no constant added, so it swings
    // around 0. The first peak is near u = 0.075, at about 0.59.
    return std::exp2(-10.0f * u) * std::sin(u * kTwoPi / kElasticPeriod);
}

float Easing::ExpoIn(float t, float d)
{
    if (t == 0.0f)
        return 0.0f;
    return std::exp2(10.0f * (t / d - 1.0f));
}

float Easing::ExpoOut(float t, float d)
{
    // The exponential only approaches 1 (1 - 1/1024 at t = d), so the end is answered directly.
    // The start needs no test, since 1 - 2^0 is already 0.
    if (t == d)
        return 1.0f;
    return 1.0f - std::exp2(-10.0f * t / d);
}

float Easing::ExpoInOut(float t, float d)
{
    // Tested before t == d, so a pass with t and d both 0 answers 0, whereas ExpoOut answers 1.
    if (t == 0.0f)
        return 0.0f;
    if (t == d)
        return 1.0f;
    const float w = Half(t, d);
    if (w < 1.0f)
        return 0.5f * std::exp2(10.0f * (w - 1.0f));
    return 0.5f * (2.0f - std::exp2(-10.0f * (w - 1.0f)));
}

float Easing::QuartIn(float t, float d)
{
    const float u = t / d;
    return u * u * u * u;
}

float Easing::QuartOut(float t, float d)
{
    const float v = t / d - 1.0f;
    // The fourth power loses the sign of v, so it is subtracted from 1; the odd powers in CubicOut
    // and QuintOut keep the sign and are added. v = -0.5 gives 0.9375.
    return -(v * v * v * v - 1.0f);
}

float Easing::QuartInOut(float t, float d)
{
    const float w = Half(t, d);
    if (w < 1.0f)
        return 0.5f * w * w * w * w;
    const float v = w - 2.0f;
    return -0.5f * (v * v * v * v - 2.0f);
}

float Easing::QuintIn(float t, float d)
{
    const float u = t / d;
    return u * u * u * u * u;
}

float Easing::QuintOut(float t, float d)
{
    const float v = t / d - 1.0f;
    return v * v * v * v * v + 1.0f;
}

float Easing::QuintInOut(float t, float d)
{
    const float w = Half(t, d);
    if (w < 1.0f)
        return 0.5f * w * w * w * w * w;
    const float v = w - 2.0f;
    return 0.5f * (v * v * v * v * v + 2.0f);
}

float Easing::SineIn(float t, float d)
{
    return 1.0f - std::cos(t / d * kHalfPi);
}

float Easing::SineOut(float t, float d)
{
    return std::sin(t / d * kHalfPi);
}

float Easing::SineInOut(float t, float d)
{
    // Half a cosine wave covers the whole pass, so no split at the middle is needed; t = d / 2
    // gives 0.5.
    return -0.5f * (std::cos(kPi * t / d) - 1.0f);
}

namespace
{
// The method records of the family's registered entries, in kEasingFamily's order.
template <size_t... I> std::array<const Method* (*)(), sizeof...(I)> FamilyMethods(std::index_sequence<I...>)
{
    return {&vantor::MethodOf<&StaticEntry<kEasingFamily[I]>::Call>...};
}
// Holds the MethodOf functions, not their results, so no method record is asked for during static
// initialisation; FamilyIndex calls them when it compares.
const auto kFamilyMethods = FamilyMethods(std::make_index_sequence<std::size(kEasingFamily)>());
} // namespace

// Compares method records by address. A chained delegate or one with a target is rejected first,
// because calling the bare curve would skip the other functions or the target. Callers must check
// for -1 before indexing: EaseOf<&Easing::QuadIn>() gives 1, null gives -1.
int32_t Easing::FamilyIndex(const EaseFunction* ease)
{
    if (ease == nullptr || ease->previous != nullptr || ease->target != nullptr)
        return -1;
    for (size_t i = 0; i < kFamilyMethods.size(); ++i)
        if (ease->method == kFamilyMethods[i]())
            return int32_t(i);
    return -1;
}

VANTOR_CLASS_BEGIN(EaseFunction, "", "EaseFunction", vantor::MulticastDelegate,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD(".ctor", &EaseFunction_ctor)
VANTOR_VIRTUAL_METHOD("Invoke", &EaseFunction_Invoke)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Easing, "", "Easing", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeAbstract | vantor::kTypeSealed)
VANTOR_STATIC_METHOD("Linear", &StaticEntry<&Easing::Linear>::Call)
VANTOR_STATIC_METHOD("QuadIn", &StaticEntry<&Easing::QuadIn>::Call)
VANTOR_STATIC_METHOD("QuadOut", &StaticEntry<&Easing::QuadOut>::Call)
VANTOR_STATIC_METHOD("QuadInOut", &StaticEntry<&Easing::QuadInOut>::Call)
VANTOR_STATIC_METHOD("BackIn", &StaticEntry<&Easing::BackIn>::Call)
VANTOR_STATIC_METHOD("BackOut", &StaticEntry<&Easing::BackOut>::Call)
VANTOR_STATIC_METHOD("BackInOut", &StaticEntry<&Easing::BackInOut>::Call)
VANTOR_STATIC_METHOD("BounceOut", &StaticEntry<&Easing::BounceOut>::Call)
VANTOR_STATIC_METHOD("BounceIn", &StaticEntry<&Easing::BounceIn>::Call)
VANTOR_STATIC_METHOD("BounceInOut", &StaticEntry<&Easing::BounceInOut>::Call)
VANTOR_STATIC_METHOD("CircIn", &StaticEntry<&Easing::CircIn>::Call)
VANTOR_STATIC_METHOD("CircOut", &StaticEntry<&Easing::CircOut>::Call)
VANTOR_STATIC_METHOD("CircInOut", &StaticEntry<&Easing::CircInOut>::Call)
VANTOR_STATIC_METHOD("CubicIn", &StaticEntry<&Easing::CubicIn>::Call)
VANTOR_STATIC_METHOD("CubicOut", &StaticEntry<&Easing::CubicOut>::Call)
VANTOR_STATIC_METHOD("CubicInOut", &StaticEntry<&Easing::CubicInOut>::Call)
VANTOR_STATIC_METHOD("ElasticIn", &StaticEntry<&Easing::ElasticIn>::Call)
VANTOR_STATIC_METHOD("ElasticOut", &StaticEntry<&Easing::ElasticOut>::Call)
VANTOR_STATIC_METHOD("ElasticInOut", &StaticEntry<&Easing::ElasticInOut>::Call)
VANTOR_STATIC_METHOD("Punch", &StaticEntry<&Easing::Punch>::Call)
VANTOR_STATIC_METHOD("ExpoIn", &StaticEntry<&Easing::ExpoIn>::Call)
VANTOR_STATIC_METHOD("ExpoOut", &StaticEntry<&Easing::ExpoOut>::Call)
VANTOR_STATIC_METHOD("ExpoInOut", &StaticEntry<&Easing::ExpoInOut>::Call)
VANTOR_STATIC_METHOD("QuartIn", &StaticEntry<&Easing::QuartIn>::Call)
VANTOR_STATIC_METHOD("QuartOut", &StaticEntry<&Easing::QuartOut>::Call)
VANTOR_STATIC_METHOD("QuartInOut", &StaticEntry<&Easing::QuartInOut>::Call)
VANTOR_STATIC_METHOD("QuintIn", &StaticEntry<&Easing::QuintIn>::Call)
VANTOR_STATIC_METHOD("QuintOut", &StaticEntry<&Easing::QuintOut>::Call)
VANTOR_STATIC_METHOD("QuintInOut", &StaticEntry<&Easing::QuintInOut>::Call)
VANTOR_STATIC_METHOD("SineIn", &StaticEntry<&Easing::SineIn>::Call)
VANTOR_STATIC_METHOD("SineOut", &StaticEntry<&Easing::SineOut>::Call)
VANTOR_STATIC_METHOD("SineInOut", &StaticEntry<&Easing::SineInOut>::Call)
VANTOR_CLASS_END()
} // namespace game
