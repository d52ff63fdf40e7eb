#pragma once

#include "Classes/KavraSensors.h"

// The shell's device services that come with later work (keyboard, the movie player). Each has its
// headless body here: it does the least the start-up and frame sequences need, and its owner replaces
// it. The sensors, controllers and location delegate are in KavraSensors.h.

void KavraStopCurrentMovie();
// KeyboardDelegate's class set-up (Classes/UI/Keyboard.cpp).
void KeyboardDelegateInitialize();
// KeyboardDelegate's hooks around a rotation of the interface.
void KeyboardDelegateStartReorientation();
void KeyboardDelegateFinishReorientation();
