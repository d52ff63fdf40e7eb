#pragma once

// The event script's touch, sensor and game-controller lines, delivered to the host's touch source,
// sensor world, motion managers, controllers and location manager. Main thread only.

struct ScriptEvent;

// now: the turn's host time [s] (touch and sample timestamps).
void HostDeliverDeviceInputEvent(const ScriptEvent& event, double now);
// The turn's collected touch lines as touch callbacks.
void HostFlushTouches(double now);
