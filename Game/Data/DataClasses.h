#pragma once

// The registration list of the game data library's managed classes.

#include <span>

#include "Platform/Vantor/VantorClasses.h"

namespace game
{
std::span<const vantor::DescribeFn> GameDataClasses();
} // namespace game
