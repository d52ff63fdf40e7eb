#pragma once

// The engine's frame: every per-frame service in one fixed order, called by the shell once per display
// refresh while the player is not paused. Main thread only.

#include <cstdint>

#include "Runtime/Player/PlayerLoop/FrameStatistics.h"
#include "Runtime/Player/PlayerLoop/PlayerLoopCallbacks.h"

// One full frame. True when the frame ran, and when it was refused because a frame is already running
// (logged as an error); false when the graphics device is lost and cannot be restored.
bool PlayerLoop();
// Renders one frame without ending the device frame or presenting it.
void PlayerRender();
// The device's present, the shell's frame-timing display, then zeroed statistics.
void PlayerPresentFrame();

// Frames run since start-up; wraps at 2^32. Fonts stamp glyph use with it.
uint32_t GetPlayerFrameCounter();

// Rendering plug-ins: each registered callback is called with the event ID between the device's
// external-rendering brackets. None is registered by the engine itself.
typedef void (*RenderPluginEventCallback)(int eventID);
// False when the 8 places are taken or callback is null.
bool RegisterRenderPluginEventCallback(RenderPluginEventCallback callback);
void UnregisterRenderPluginEventCallback(RenderPluginEventCallback callback);
// Nothing without a graphics device. The brackets are on the real device (the back end itself, behind
// a threaded client when there is one).
void InvokeRenderPluginEvents(int eventID);

class IGfxPluginEventServices;
// The device's plug-in event dispatcher: InvokeRenderPluginEvents. Installed by the player's start-up.
IGfxPluginEventServices& GetPlayerPluginEventServices();
