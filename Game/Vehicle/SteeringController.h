#pragma once

// The car's steering behaviour on the car body. Its first float is the current steering angle and its
// second the maximum angle; the animation scrubbers of a car's animated parts read both. The steering
// itself comes with the car assembly.

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"

namespace game
{
struct SteeringController : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(SteeringController);

    static constexpr float kDefaultMaxSteer = 35.0f;

    float angle;    // [degrees] current steering angle, negative to the left
    float maxSteer; // [degrees] the angle at full lock
};
} // namespace game
