#pragma once

// The null surface API: what the shell's surface code calls until real graphics devices exist. Objects
// (contexts, framebuffers, renderbuffers, textures, layers, queues) are names from one counter; nothing
// is drawn. Every call is logged as one line with its sizes, so tests compare what a rebuild did.
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

// The calls logged since the last clear, one text each ("SetUpSystemBuffers 750x1334 format=0x8058"); at
// most the latest 4096.
const std::vector<std::string>& NullSurfaceLog();
void ClearNullSurfaceLog();
void NullSurfaceLogCall(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A new object name (never 0).
uint32_t NullSurfaceNewName();

// A context for an API level (2 or 3), in the sharegroup of share when given: null when the host does
// not offer that level (--api gles2 offers 2 only).
void* NullSurfaceCreateContext(int apiLevel, void* share);
void NullSurfaceDestroyContext(void* context);
// The current context (null when none); Set logs only a change.
void* NullSurfaceCurrentContext();
void NullSurfaceSetCurrentContext(void* context);

// Reading the presented frame back: waits the time a read-back of width x height takes on the host
// (--capture), logged as "ReadBack WxH". Counted.
void NullSurfaceReadBack(int width, int height);
int NullSurfaceReadBackCount();

// Forgets contexts, the current one, the log and the counters (the end of a run).
void ResetNullSurface();
