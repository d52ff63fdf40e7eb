#pragma once

// Where the shell's camera capture hands each frame to the engine: the webcam texture of the audio and
// video module installs its frame callback at start-up. The per-camera record is the webcam texture's
// own; the shell stores the pointer it was given and passes it back with every frame. Main thread only.

#include <cstdint>

struct WebCamFrameRecord;

// texture: the cache texture handle of the new frame (0 when no texture could be made).
using WebCamFrameArrivedHandler = void (*)(uintptr_t texture, WebCamFrameRecord* record);

// Null removes the handler.
void SetWebCamFrameArrivedHandler(WebCamFrameArrivedHandler handler);
WebCamFrameArrivedHandler GetWebCamFrameArrivedHandler();

// The handler's call; without a handler the frame is counted and dropped.
void WebCamFrameArrived(uintptr_t texture, WebCamFrameRecord* record);
// Frames dropped for want of a handler (for tests and the run summary).
uint64_t DroppedWebCamFrameCount();
