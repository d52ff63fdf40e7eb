/*
 * Applies one parsed script event at a time to the host's input state. HostDeliverDeviceInputEvent
 * picks the receiver by the event's kind: sensor lines overwrite the shared sensor world, pad
 * lines write into a connected pad's state, and accelerometer, location and heading lines are
 * passed on as samples. Touches take two steps: they are queued as their events arrive and go out
 * when HostFlushTouches runs, so the flush belongs after the turn's events. The two pad tables
 * serve both PadValueKindOf and the writing of pad values, so a name accepted there has a member
 * to go to.
 */
#include "Platform/Host/DeviceInputEvents.h"

#include "Platform/Host/EventScript.h"
#include "Platform/Host/GameControllers.h"
#include "Platform/Host/HostEnvironment.h"
#include "Platform/Host/HostLog.h"
#include "Platform/Host/LocationManager.h"
#include "Platform/Host/MotionManager.h"
#include "Platform/Host/TouchSource.h"

namespace
{
MotionVector Vector(const ScriptEvent& event)
{
    return MotionVector{event.numbers[0], event.numbers[1], event.numbers[2]};
}

// Each name replaces its own value in the world; a name outside the chain changes nothing.
void SetSensor(const ScriptEvent& event)
{
    HostSensorWorld& world = GetHostSensorWorld();
    const std::string& name = event.target;
    if (name == "gravity")
        world.gravity = Vector(event);
    else if (name == "user-accel")
        world.userAcceleration = Vector(event);
    else if (name == "rotation-rate")
        world.rotationRate = Vector(event);
    else if (name == "rotation-unbiased")
        world.rotationRateUnbiased = Vector(event);
    else if (name == "attitude")
        world.attitude =
            MotionQuaternion{event.numbers[0], event.numbers[1], event.numbers[2], event.numbers[3]};
    else if (name == "tilt")
        HostTiltDevice(event.numbers[0]);
}

// The pad line's names: axes take the value, buttons are pressed for any value but 0.
struct PadAxis
{
    const char* name;
    float GameControllerState::*member;
};
struct PadButton
{
    const char* name;
    bool GameControllerState::*member;
};
// Axes and buttons need separate tables because their members differ in type, float and bool. A
// row added here is at once known to PadValueKindOf and written by SetPad.
constexpr PadAxis kPadAxes[] = {
    {"lx", &GameControllerState::leftX},  {"ly", &GameControllerState::leftY},
    {"rx", &GameControllerState::rightX}, {"ry", &GameControllerState::rightY},
    {"dx", &GameControllerState::dpadX},  {"dy", &GameControllerState::dpadY},
};
constexpr PadButton kPadButtons[] = {
    {"a", &GameControllerState::a},
    {"b", &GameControllerState::b},
    {"x", &GameControllerState::x},
    {"y", &GameControllerState::y},
    {"l1", &GameControllerState::leftShoulder},
    {"r1", &GameControllerState::rightShoulder},
    {"l2", &GameControllerState::leftTrigger},
    {"r2", &GameControllerState::rightTrigger},
};

// Changes only the values the event names. A line with a = 1 followed by one with lx = 0.5 leaves
// a pressed here; releasing it takes a = 0.
void SetPad(GameController& pad, const ScriptEvent& event)
{
    GameControllerState& state = pad.GetState();
    for (const auto& [name, value] : event.padValues)
    {
        // No name occurs twice across the two tables, so running both loops to the end writes at
        // most one member per value.
        for (const PadAxis& axis : kPadAxes)
            if (name == axis.name)
                state.*axis.member = value;
        for (const PadButton& button : kPadButtons)
            if (name == button.name)
                state.*button.member = value != 0.0f;
    }
}
} // namespace

// The match is exact and case-sensitive: "l1" is a button, "lx" an axis, "L1" neither.
PadValueKind PadValueKindOf(const std::string& name)
{
    for (const PadAxis& axis : kPadAxes)
        if (name == axis.name)
            return PadValueKind::kAxis;
    for (const PadButton& button : kPadButtons)
        if (name == button.name)
            return PadValueKind::kButton;
    return PadValueKind::kNone;
}

// What value, count, target and numbers mean depends on the kind. Only accelerometer samples use
// now here; locations and headings are stamped with the wall clock.
void HostDeliverDeviceInputEvent(const ScriptEvent& event, double now)
{
    // May be null, so every pad case tests it first.
    GameControllerClass* pads = GameControllerClass::FindByName("GCController");
    switch (event.kind)
    {
    case ScriptEvent::kTouch:
    {
        HostTouchUpdate update;
        update.id = event.value;
        update.phase = event.phase;
        update.x = event.numbers[0];
        update.y = event.numbers[1];
        update.tapCount = event.count;
        update.viewName = event.target;
        TouchSource::Shared().Queue(update);
        break;
    }
    case ScriptEvent::kStaleTouch:
        TouchSource::Shared().Forget(event.value);
        break;
    case ScriptEvent::kSensor:
        SetSensor(event);
        break;
    case ScriptEvent::kAccelerometer:
        MotionManager::DeliverAccelerometerSamples(Vector(event), event.count, now);
        break;
    case ScriptEvent::kLocation:
        // The fields are filled by position: the time comes first in a location but last in a
        // heading.
        LocationManager::Shared().ReportLocation(HostLocation{HostWallClockSeconds(), event.numbers[0],
                                                              event.numbers[1], event.numbers[2],
                                                              event.numbers[3], event.numbers[4]});
        break;
    case ScriptEvent::kHeading:
        LocationManager::Shared().ReportHeading(HostHeading{event.numbers[0], event.numbers[1],
                                                            event.numbers[2], event.numbers[3],
                                                            event.numbers[4], HostWallClockSeconds()});
        break;
    case ScriptEvent::kPadConnect:
        // Any target other than "extended" connects the plain gamepad profile.
        if (pads != nullptr)
            pads->Connect(event.value, event.target == "extended" ? GameController::kExtendedGamepad
                                                                  : GameController::kGamepad);
        break;
    case ScriptEvent::kPadDisconnect:
        if (pads != nullptr)
            pads->Disconnect(event.value);
        break;
    case ScriptEvent::kPad:
    case ScriptEvent::kPadPause:
    {
        // A missing controller class and an unknown pad number end in the same log message, and
        // the event is dropped.
        GameController* pad = pads != nullptr ? pads->Find(event.value) : nullptr;
        if (pad == nullptr)
            HostLog("script line %d: pad %d is not connected", event.line, event.value);
        else if (event.kind == ScriptEvent::kPad)
            SetPad(*pad, event);
        else
            pad->PressPause();
        break;
    }
    default:
        break;
    }
}

void HostFlushTouches(double now)
{
    TouchSource::Shared().Flush(now);
}
