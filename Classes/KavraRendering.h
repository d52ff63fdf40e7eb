#pragma once

// The rendering category's rules and the shell's answer to the engine's rendering-API question.

#include <functional>

#include "Platform/Host/HostOptions.h"

// The first of Metal (4), OpenGL ES 3.0 (3), OpenGL ES 2.0 (2) that the host offers and, for the first
// two, that system 8.0 or later and the player settings (allowed) permit; 0 when the host offers none.
int SelectRenderingAPIFor(HostRenderingAPI offered, bool osVersion80,
                          const std::function<bool(int)>& allowed);
// Turns of 1/60 s between frames for a target frame rate (integer part of 60 / target); 0 or less
// fires every turn.
int DisplayLinkIntervalForTarget(int framesPerSecond);
int KavraSelectedRenderingAPI();
// Frames the display link ran since the start (skipped ones while resigned not counted).
int KavraFramesRun();
// "kavra-player: N frames, M objects loaded" on the console, M the objects read from the bundle's files
// that are loaded now; once per run, right before the engine shuts down after a started run.
void KavraPrintRunSummary();
void KavraResetSelectedRenderingAPI();
