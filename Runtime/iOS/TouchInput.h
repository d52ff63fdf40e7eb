#pragma once

// The engine's touch layer: the platform's touch callbacks are merged into a live table of 128 slots,
// a copy of it is frozen once per frame for scripts, and an emulated mouse (position, delta, the keys of
// mouse buttons 0-2, pointer events for the immediate-mode GUI) is derived from it. Main thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Scripting/Bindings/ApplicationHost.h"

struct HostTouch;
class View;

constexpr int kMaxTouchCount = 128;

// What scripts receive for one touch: the scripting layer's record, so the input host table reads it
// without a copy. Here position has its origin bottom left, rawPosition holds points in the reference
// view (origin top left), deltaPosition is since the last frame step and deltaTime is never negative.
using TouchRecord = HostTouchRecord;

struct TouchSlot
{
    int32_t fingerId; // the slot's index, fixed
    float position[2];
    float rawPosition[2];
    float deltaPosition[2];
    float deltaTime;
    int32_t tapCount;
    int32_t phase;
    // The platform touch this slot follows, compared by address only; null = free.
    const void* identity;
    uint32_t frameStamp;  // input frame of the last update
    int32_t pendingPhase; // an end (3 or 4) that came in the frame of the began; 0 = none
    // [s] platform time of the last update. Double: a float loses the frame's milliseconds after a day
    // of uptime.
    double lastTimestamp;
};
static_assert(offsetof(TouchSlot, fingerId) == 0 && offsetof(TouchSlot, position) == 4 &&
                  offsetof(TouchSlot, rawPosition) == 12 && offsetof(TouchSlot, deltaPosition) == 20 &&
                  offsetof(TouchSlot, deltaTime) == 28 && offsetof(TouchSlot, tapCount) == 32 &&
                  offsetof(TouchSlot, phase) == 36 && offsetof(TouchSlot, identity) >= 40,
              "a slot starts with the managed Touch's layout");

// Called with the callback's touches and every touch of the event (enumeration order).
void ProcessTouchEvent(const std::vector<HostTouch*>& touches, const std::vector<HostTouch*>& allTouches);
// Once per frame before the player loop: pending ends, stationary touches, the frame table, the
// counter, the emulated mouse, then the game controllers (through the shell).
void StepTouchFrame();
// Graphics start: counter 1, tables and acceleration queue reset.
void InitTouchInput();
// Player shutdown: tables and acceleration queue reset, orientation notifications ended.
void ShutdownTouchInput();
// Ends the device's orientation notifications when it is generating them.
void StopDeviceOrientationNotifications();
// Both counts 0; every live slot free with phase 4 and its finger id; positions are kept.
void ResetTouchTable();

// Touches of the latest frame step (stamped with the counter minus 1).
unsigned GetTouchCount();
// False when there are not index + 1 such touches.
bool GetTouchByIndex(unsigned index, TouchRecord& out);
// Frame-table touches that are neither ended nor cancelled, whatever their stamp.
unsigned CountActiveTouches();

// Mode 0: the view's touches are dropped; mode 1: located in the main view's coordinates; other
// modes: neither. View addresses are compared only.
void SetViewTouchModes(const View* view, int mode);
void ClearViewTouchModes(const View* view);

// (x, y) in points in the view (origin top left) to screen pixels (origin bottom left).
void TouchPointToScreen(const View* view, float x, float y, float& outX, float& outY);

// The input frame counter; 0 before graphics start. Read by the accelerometer thread.
uint32_t GetInputFrameCounter();

// The mouse emulation's parts, run by StepTouchFrame.
void EmulateMouseFromTouches();
void QueueMouseMoveAndButtonEvents(const bool down[3]);
void QueueMouseButtonEvent(int button, bool down);

// For tests: the live and frame tables and counts.
const TouchSlot* GetLiveTouchTable();
unsigned GetLiveTouchCount();
const TouchSlot* GetFrameTouchTable();
unsigned GetFrameTouchCount();
// Counter 0, tables reset, view sets emptied, the mouse emulation's memory forgotten (a new run).
void ResetTouchInputState();
