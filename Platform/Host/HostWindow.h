#pragma once

// The desktop window of a --window run: the phone's screen on a desktop. Every frame the main display
// presents is shown in it, scaled to fit with its aspect kept (black bars around), through an OpenGL ES
// context of the window's own that swaps with the display's refresh. The window's input goes into the
// same queues the event script feeds:
//   - the mouse's left button and motion are one touch (id kHostWindowMouseTouch), a touch screen's
//     fingers more touches (ids from kHostWindowFingerTouch); points are the main view's;
//   - the arrow keys or W A S D tilt the device (gravity and attitude) by up to kHostWindowTiltDegrees,
//     easing back to rest when released; R turns the interface between portrait and landscape, and so
//     does resizing the window to the other shape;
//   - Escape is the back key; typed text and Return go to the on-screen keyboard while it is shown;
//   - game controllers (hot-plugged) are the host's controllers, numbered from 1 in the order they came.
// Closing the window terminates the application; losing and regaining focus resign and activate it;
// minimising and restoring send it to the background and back.
//
// Only this file's implementation uses the window system; without --window nothing of it starts. Main
// thread only, except HostWindowShowFrame, which runs on whichever thread presents.

#include <cstdint>
#include <string>

struct HostOptions;

constexpr int kHostWindowMouseTouch = 100;
constexpr int kHostWindowFingerTouch = 101;
constexpr double kHostWindowTiltDegrees = 30.0;

// Opens the window for the options (its size: the options', else the device's screen in points; a size
// of 0 or larger than the desktop is clamped with a message). False with the message when there is no
// display or no window could be made.
bool HostWindowOpen(const HostOptions& options, std::string& error);
void HostWindowClose();
bool HostWindowIsOpen();

// What a turn's window events ask of the application.
struct HostWindowEvents
{
    bool close = false;
    bool resign = false;
    bool activate = false;
    bool background = false;
    bool foreground = false;
};
// Takes the window system's events of this turn into the host's queues.
HostWindowEvents HostWindowPumpEvents();

// Shows a frame of width x height RGBA8 pixels whose rows run bottom to top (as the screen's framebuffer
// is read back). The calling thread's current context is kept.
void HostWindowShowFrame(int width, int height, const uint8_t* rgba);

// Whether the window's back key (Escape) is held.
bool HostWindowBackKeyDown();
