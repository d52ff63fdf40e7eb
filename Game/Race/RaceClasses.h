#pragma once

// The registration list of the race library's managed classes.

#include <span>

#include "Platform/Vantor/VantorClasses.h"

namespace game
{
std::span<const vantor::DescribeFn> GameRaceClasses();
} // namespace game
