#pragma once

// The event script's touch, sensor and game-controller lines, delivered to the host's touch source,
// sensor world, motion managers, controllers and location manager. Main thread only.

#include <string>

struct ScriptEvent;

// A pad line's value name: an axis (lx ly rx ry dx dy, -1 to 1), a button (a b x y l1 r1 l2 r2, 0 or 1)
// or neither. The parser checks names against the same table the delivery writes through.
enum class PadValueKind
{
    kNone,
    kAxis,
    kButton,
};
PadValueKind PadValueKindOf(const std::string& name);

// now: the turn's host time [s] (touch and sample timestamps).
void HostDeliverDeviceInputEvent(const ScriptEvent& event, double now);
// The turn's collected touch lines as touch callbacks.
void HostFlushTouches(double now);
