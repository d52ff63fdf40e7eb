#pragma once

// The shell's device services that come with later work (keyboard, game controllers,
// motion sensors, touch input, the movie player). Each has its headless body here: it does the least
// the start-up and frame sequences need, and its owner replaces it.

void KavraLoadGameControllerFramework();
void KavraStartMotionSensors();
void KavraStopMotionSensors();
void KavraStopGyro();
void KavraPollMotionSensors();
bool KavraIsGyroAvailable();
void KavraSetGyroUpdateInterval(float seconds);
void InitTouchInput();
void StepTouchFrame();
void KavraStopCurrentMovie();
// KeyboardDelegate's class set-up (Classes/UI/Keyboard.cpp).
void KeyboardDelegateInitialize();
// KeyboardDelegate's hooks around a rotation of the interface.
void KeyboardDelegateStartReorientation();
void KeyboardDelegateFinishReorientation();
