#pragma once

// The rendering category's C layer: the API choice and its root objects, the engine's three calls back
// into the shell (graphics ready, present, frame-rate change) and the repaint step every frame goes
// through. Main thread only.

#include <functional>

#include "Platform/Host/HostOptions.h"

struct KavraFrameStats;

// The first of Metal (4), OpenGL ES 3.0 (3), OpenGL ES 2.0 (2) whose condition holds (Metal and 3.0 only
// with osVersion80; each only when allowed) and whose creator succeeds; 0 when none does.
int SelectRenderingAPIWith(bool osVersion80, const std::function<bool(int)>& allowed,
                           const std::function<bool(int)>& create);
// Refreshes of 1/60 s between frames at creation: the integer part of 60 / KavraGetTargetFrameRate's
// answer (the target clamped to 30 when 0 or less and to 60 above 60).
int DisplayLinkIntervalForTarget(int framesPerSecond);
// The interval after a change by scripts: 1 for a target of 0 or less, else the integer part of
// 60 / target, and 1 when that is 0.
int DisplayLinkIntervalForFramerateChange(int framesPerSecond);

int KavraSelectedRenderingAPI();
// Null on this host (no Metal framework): KavraLoadMetal answers false.
void* KavraGetMetalBundle();
void* KavraGetMetalDevice();
void* KavraGetMainEAGLContext();
void* KavraGetMainMetalSurfaceObject();
bool KavraLoadMetal();
// A context of that EAGL API level becomes the main context; false when none could be made.
bool KavraCreateEAGLContext(int apiLevel);
// The engine's device creation: the default rendering size, requested, and the main display's
// rendering set-up.
void KavraInitMainDisplayRendering(int* width, int* height);

void KavraNotifyGfxInited();
void KavraNotifyPresent(const KavraFrameStats* stats);
void KavraNotifyFramerateChange(int framesPerSecond);

// One frame: the main surface's context, input, the display manager's frame hooks around the player loop
// (one step without the pause test when resign is set); the previous context is restored also when the
// loop throws.
void KavraRepaintFrame(bool resign);
void KavraRepaintImmediate();
void KavraRepaintOnResign();

// Frames the display link ran since the start (skipped ones while resigned not counted).
int KavraFramesRun();
// "kavra-player: N frames, L levels loaded, M objects, C collisions, T triggers, E script exceptions" on
// the console (singular nouns for 1): L the level loads integrated (the first level and additive loads
// included), M the objects read from the bundle's files that are loaded now, C and T the 2D collider pairs
// that began touching and trigger overlaps that began, E the managed exceptions logged; then, when level
// loads were refused, "kavra-player: F level loads failed"; last "kavra-player: levels: NAME, NAME, ..."
// (the level loads integrated, by level name, in order; "(none)" without one). Once per run, right before the engine shuts
// down after a started run.
void KavraPrintRunSummary();
// After the summary: whether a script raised or a level failed to load during the run.
bool KavraRunHadFailures();
// Destroys the main context (at the end of a run, after the engine's device).
void KavraReleaseMainContext();
// Forgets the API choice, its root objects and the counters (the start of a run).
void KavraResetSelectedRenderingAPI();
