/*
 * Builds tween setters that jitter a transform's world position or local scale around the value it
 * had when the setter was made. Each public operation captures that origin in a new TweenShake and
 * binds it to one instantiation of Shake_Write, which the tween then calls with its target and
 * eased fraction. The written transform is the tween's target, so it has to be the one the origin
 * was read from.
 */
#include "Game/App/Tween/TweenShake.h"

#include "Managed/KavraEngine/Application/Random.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

namespace
{
float Fade(float f)
{
    return 1.0f - f;
}

float Ramp(float f)
{
    // Rises to full strength at the middle and falls back: 0.25 and 0.75 both give 0.5, and 0 and
    // 1 give 0.
    return f < 0.5f ? 2.0f * f : 2.0f * (1.0f - f);
}

ke::Vector3 Shaken(TweenShake* shake, float g)
{
    Ref<TweenShake> self(shake);
    // A new random point on each call, always added to the stored origin, so offsets do not build
    // up. Its length is at most 1: with amplitude 0.5 and g 0.4 the value strays at most 0.2.
    const ke::Vector3 r = ke::Random::get_insideUnitSphere();
    return {self->origin.x + r.x * self->amplitude * g, self->origin.y + r.y * self->amplitude * g,
            self->origin.z + r.z * self->amplitude * g};
}

// The setter call: a shaken value written through Write (world position or local scale), then from f >= 1
// the origin itself.
template <float (*G)(float), void (ke::Transform::*Write)(ke::Vector3)>
void Shake_Write(TweenShake* self, ke::Object* target, float f, const Method*)
{
    Ref<ke::Transform> transform(vantor::Cast<ke::Transform>(target));
    ((*transform).*Write)(Shaken(self, G(f)));
    // An easing that overshoots gives a strength other than 0: Fade of 1.2 is -0.2, which still
    // displaces. The second write ends the shake exactly on the origin.
    if (f >= 1.0f)
        ((*transform).*Write)(self->origin);
}

constexpr auto kShakePosition = &Shake_Write<&Fade, &ke::Transform::set_position>;
constexpr auto kShakePositionRamp = &Shake_Write<&Ramp, &ke::Transform::set_position>;
constexpr auto kShakeScale = &Shake_Write<&Fade, &ke::Transform::set_localScale>;
constexpr auto kShakeScaleRamp = &Shake_Write<&Ramp, &ke::Transform::set_localScale>;

TweenValueSetter* MakeShake(ke::Vector3 origin, float amplitude, const Method* call)
{
    Ref<TweenShake> shake(vantor::New<TweenShake>());
    shake->origin = origin;
    shake->amplitude = amplitude;
    return TweenValueSetter::New(shake.Get(), call);
}
} // namespace

TweenValueSetter* TweenShake::ShakePosition(ke::Transform* transform, float amplitude)
{
    // The position is read now, not when the tween starts. If the transform moves during a delay,
    // the shake pulls it back to this point.
    return MakeShake(Ref<ke::Transform>(transform)->get_position(), amplitude,
                     vantor::MethodOf<kShakePosition>());
}

TweenValueSetter* TweenShake::ShakePositionRamp(ke::Transform* transform, float amplitude)
{
    return MakeShake(Ref<ke::Transform>(transform)->get_position(), amplitude,
                     vantor::MethodOf<kShakePositionRamp>());
}

TweenValueSetter* TweenShake::ShakeScale(ke::Transform* transform, float amplitude)
{
    // The amplitude is in scale units and each axis gets its own offset: from scale 1 with
    // amplitude 0.2, an axis starts between 0.8 and 1.2.
    return MakeShake(Ref<ke::Transform>(transform)->get_localScale(), amplitude,
                     vantor::MethodOf<kShakeScale>());
}

TweenValueSetter* TweenShake::ShakeScaleRamp(ke::Transform* transform, float amplitude)
{
    return MakeShake(Ref<ke::Transform>(transform)->get_localScale(), amplitude,
                     vantor::MethodOf<kShakeScaleRamp>());
}

VANTOR_CLASS_BEGIN(TweenShake, "", "TweenShake", vantor::Object, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(origin, vantor::kFieldPrivate)
VANTOR_FIELD(amplitude, vantor::kFieldPrivate)
VANTOR_METHOD("SetPosition", kShakePosition)
VANTOR_METHOD("SetPositionRamp", kShakePositionRamp)
VANTOR_METHOD("SetScale", kShakeScale)
VANTOR_METHOD("SetScaleRamp", kShakeScaleRamp)
VANTOR_STATIC_METHOD("ShakePosition", &StaticEntry<&TweenShake::ShakePosition>::Call)
VANTOR_STATIC_METHOD("ShakePositionRamp", &StaticEntry<&TweenShake::ShakePositionRamp>::Call)
VANTOR_STATIC_METHOD("ShakeScale", &StaticEntry<&TweenShake::ShakeScale>::Call)
VANTOR_STATIC_METHOD("ShakeScaleRamp", &StaticEntry<&TweenShake::ShakeScaleRamp>::Call)
VANTOR_CLASS_END()
} // namespace game
