#pragma once

// Value setters that shake a transform, for TweenManager::ValueTo (normally with the same transform as
// target). Each captures an origin when it is made (the transform's world position, or its local scale)
// and an amplitude; every call (object, fraction f) writes to the object it is given: origin + r *
// amplitude * g, r a fresh random point inside the unit sphere, g = 1 - f (the plain variants, shrinking to
// rest) or 2f below f = 0.5 and 2(1 - f) from there on (the ramp variants, largest mid-way). From f >= 1 the
// origin itself is written, so the shake ends exactly there.

#include "Game/App/Tween/Tween.h"

namespace game
{
struct TweenShake : vantor::Object
{
    VANTOR_DECLARE_CLASS(TweenShake);
    kavraengine::Vector3 origin;
    float amplitude;

    static TweenValueSetter* ShakePosition(kavraengine::Transform* transform, float amplitude);
    static TweenValueSetter* ShakePositionRamp(kavraengine::Transform* transform, float amplitude);
    static TweenValueSetter* ShakeScale(kavraengine::Transform* transform, float amplitude);
    static TweenValueSetter* ShakeScaleRamp(kavraengine::Transform* transform, float amplitude);
};
} // namespace game
