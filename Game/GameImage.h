#pragma once

// The game's managed image: every game class, in the managed global namespace, under one file name.

#include <span>

#include "Platform/Vantor/VantorClasses.h"

namespace game
{
inline constexpr const char* kGameImageName = "KavraGame.dll";

// The image's registration list: the game libraries' lists in the order App, Data, Vehicle, Race, Menus.
std::span<const vantor::DescribeFn> GameImageClasses();
// True once the image was handed over for the runtime's start (before main). A program that links the
// image through a static library calls this, so that the linker keeps the hand-over.
bool HandOverGameImage();
} // namespace game
