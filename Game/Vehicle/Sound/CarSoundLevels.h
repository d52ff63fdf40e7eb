#pragma once

// What the car's sound behaviours multiply their volumes by: the sound manager's in-race effects volume
// and one volume factor per kind of sound, and the garage car's set-up values that choose the engine
// effects. The factor of each sound is named here once.

#include <cstdint>

#include "Game/App/Sound/SoundManager.h"
#include "Game/Data/GarageCar.h"

namespace game
{
enum class CarSoundKind : int32_t
{
    kEngine,
    kRolling,
    kSqueal,
    kBlowOffAndBackfire,
    kSlide,
    kImpact,
    kObjectHit,
};

// The factor of a sound kind: engine A, rolling B, squeal C, blow-off and backfire D, slide E, impact F,
// object hit G (H belongs to the race scene). A missing sound manager raises
// System.NullReferenceException.
float CarSoundFactor(CarSoundKind kind);
// The effects volume times the kind's factor.
float CarSoundVolume(CarSoundKind kind);
// The garage car's set-up value at an index 0-8: the upgrade levels in their stored order.
int32_t GarageSetupValue(GarageCar* car, int32_t index);
} // namespace game
