#pragma once

// A car the player owns, with its setup: the type of the account's selected car and of its owned cars.
// Its fields and operations come with the car roster and the profile.

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
struct GarageCar : vantor::Object
{
    VANTOR_DECLARE_CLASS(GarageCar);
};
} // namespace game
