#pragma once

// The player's frame capture (--capture): every captureEvery-th presented frame of the main display is
// read back through the graphics device after the resolve and the target blit, before it is shown, and
// written as "frame_%06d.png" (the presented frame's number) by one writer thread kept for the run
// (ScreenshotWriterQueue), so that encoding stays off the frame and the read-back lands in an image the
// writer handed back. At most three images are in flight: a capture waits for the writer rather than
// dropping a frame. Main thread only.

#include <string>

struct HostOptions;

// The run's capture settings; the folder (relative to the working folder) is made. A folder that cannot
// be made or written prints one error line and the run goes on without capture.
void KavraStartFrameCapture(const HostOptions& options);
// The event script's "capture NAME": the next presented frame not taken by an earlier request is written
// as NAME.png (a plain file name) into the capture folder, also without --capture (the folder is made
// then). A folder that cannot be written is reported once and the requests are counted but not served.
void KavraRequestNamedCapture(const std::string& name);
// Counts a presented frame of the main display: true when this one is to be captured (the periodic
// capture's turn, or a named capture waiting).
bool KavraFrameCaptureWanted();
// Reads width x height pixels from the origin (RGBA, bottom row first) into rgba; false when nothing could be read.
using FrameReadFunction = bool (*)(int width, int height, unsigned char* rgba);
// Reads the frame (width x height from its origin) and hands it to the writer: through read when given,
// else from the device's current target.
void KavraCaptureFrame(int width, int height, FrameReadFunction read = nullptr);
// Says once per run, at the first capture through the Metal layer, that its captures show the clear colour
// only (the layer records and checks commands but does not rasterise).
void KavraNoteMetalLayerCapture();
extern const char* const kMetalLayerCaptureNote;
// Returns once every capture handed to the writer is written.
void KavraFlushFrameCapture();
// Waits for the writer and stops it, then prints "kavra-player: N captures in DIR" (DIR absolute, named
// captures included), or for a run on the null device "kavra-player: no captures: the null device has no
// pixels"; after it, when the event script asked for named captures, "kavra-player: script captures: A
// asked, W written". Nothing without --capture and named captures.
void KavraFinishFrameCapture(bool nullDevice);
int KavraCapturedFrameCount();
const std::string& KavraCaptureFolder();
