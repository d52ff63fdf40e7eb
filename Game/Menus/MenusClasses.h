#pragma once

// The registration list of the game's menus library: its managed classes in the order the game's script
// image lists them.

#include <span>

#include "Platform/Vantor/VantorClasses.h"

namespace game
{
std::span<const vantor::DescribeFn> GameMenusClasses();
} // namespace game
