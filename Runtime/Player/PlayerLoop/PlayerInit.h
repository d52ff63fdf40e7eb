#pragma once

// The engine's side of the application's life: start-up in two stages (without, then with graphics),
// the first level, pause and focus, the target frame rate, and shutdown in a fixed order. Failures are
// printed to the console and reported as false; ending the process is the shell's decision. Main
// thread only.

#include <cstdint>

#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/Containers/EngineString.h"

// Once per process, before anything else: records the main thread, gives it its temporary allocator,
// runs the static start-up callbacks and registers CleanupStaticRuntime as an exit hook. False when the
// static start-up refused registrations (reported); later calls return true at once.
bool InitializeStaticRuntime();
// Runs once per InitializeStaticRuntime: static clean-ups in reverse order, the data folder cleared,
// the final memory maintenance and the main thread's allocator clean-up.
void CleanupStaticRuntime();

// A class list that a library above the player enters before the engine registers its classes (the
// scripting bridge's, the modules'). Lists run in the order they were added, after the engine's own
// lists. A list already added is ignored; beyond 16 lists the call is refused with an error.
void AddStartupClassList(ClassCallbackFunction registerClassList);

// dataFolder: the bundle joined with "Data"; applicationFolder: the bundle. False, with its console
// line, when "mainData" is missing or a preloaded global manager is missing or of the wrong class.
bool PlayerInitEngineNoGraphics(const char* dataFolder, const char* applicationFolder);
// The class registry, messages, manager context and the managers' start-up callbacks.
void InitializeEngineNoGraphics();
// After the graphics device exists. False, with its console line, when the GPU is not supported or the
// global managers cannot be loaded.
bool PlayerInitEngineGraphics();
// The GPU check of PlayerInitEngineGraphics on a reason (GetGPUUnsupportedReason's answer): true for an
// empty one; otherwise prints "PlayerInitEngineGraphics: GPU not supported; <reason>" and returns false.
bool PlayerAcceptGPU(const EngineString& unsupportedReason);
// Runs once until CleanupEngine: the version line, the job scheduler, the shader globals, the classes'
// post-initialise callbacks, the message tables, the built-in resources, the error shader and the
// graphics-initialised callbacks.
void InitializeEngineGraphics();
// Binds the loaded managers and loads the first level, waiting for it.
void PlayerLoadFirstLevel();

// 0 running, 2 paused.
void SetPlayerPause(int pauseState);
int GetPlayerPause();
void SetPlayerFocus(bool hasFocus);
// Sets the quit flag and tells every active game object and the managers that the player quits.
void NotifyPlayerQuit();
// The whole shutdown; safe after a failed start-up.
void PlayerCleanup();
void CleanupEngine();
// Destroys every object: scene objects first, then assets, managers last with PlayerSettings at the end.
void CleanupAllObjects();

// -1: no target (the shell paces at 30 frames per second for 0 or less).
int GetTargetFrameRate();
// Also tells the shell, which re-paces its display link.
void SetTargetFrameRate(int framesPerSecond);

// "4.7.2f1 (3c19e40b85d2)"
extern const char* const kEngineVersionLine;
