/*
 * Moves readings from the host's motion manager, location service and game controllers into the
 * engine, turning the motion and heading values to suit the content orientation on the way.
 * Accelerometer samples are pushed from the queue's thread, gyroscope, device motion and
 * controllers are pulled by the poll functions, and location and heading arrive through a
 * delegate. All of these share one process-wide state object, whose compensation switch and
 * orientation are atomic because the accelerometer handler reads them on its own thread. The
 * motion manager has to be started before an update interval can be stored; without it the motion
 * poll sends rest values.
 */
#include "Classes/KavraSensors.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>

#include "Classes/KavraShell.h"
#include "Platform/Host/GameControllers.h"
#include "Platform/Host/HostWindow.h"
#include "Platform/Host/LocationManager.h"
#include "Platform/Host/MotionManager.h"
#include "Runtime/iOS/KavraEngineInterface.h"
#include "Runtime/iOS/MotionInput.h"

namespace
{
constexpr float kMinGyroInterval = 0.016666668f; // 1/60 s
constexpr int kPausedControllerCount = 4;

struct SensorState
{
    // Null until the first start and again after a full stop. Its absence is what makes
    // KavraStartMotionSensors start the accelerometer.
    std::unique_ptr<MotionManager> manager;
    std::unique_ptr<OperationQueue> queue;
    // Survives KavraStopMotionSensors, so the next start hands the same interval to the new
    // manager; only KavraResetSensors puts it back to 0.
    float gyroInterval = 0.0f;
    // Read by the sample queue's thread: the compensation switch and the content orientation as of the
    // last poll or start.
    std::atomic<bool> compensate{true};
    std::atomic<int> orientation{0};
    // Not owned here. Stays null when the class is not found or does not answer for controllers,
    // and the controller poll then handles the back key alone.
    GameControllerClass* controllerClass = nullptr;
    bool controllerLoadTried = false;
    // Flipped by the controller's pause handler, then read and cleared by the next controller
    // poll.
    bool paused[kPausedControllerCount] = {};
    int locationStatus = 0;
    // The window's back key as last handed to the engine.
    bool backKeyDown = false;
    int headingStatus = 0;
};

// The static is built on first use, and C++ guards that construction against two threads arriving
// together.
SensorState& State()
{
    static SensorState state;
    return state;
}

// Orientations 2, 3 and 4 (x, y, z, w).
constexpr float kCompensation[3][4] = {
    {0.0f, 0.0f, 1.0f, 0.0f},
    {0.0f, 0.0f, 0.70710677f, -0.70710677f},
    {0.0f, 0.0f, -0.70710677f, -0.70710677f},
};

// Runs on the sample queue's thread, so it uses the orientation stored by the last poll or start
// and does not ask the view for it.
void HandleAccelerometerSample(const AccelerometerData* data, const char* error)
{
    if (data == nullptr || error != nullptr)
        return;
    SensorState& state = State();
    float x = float(data->acceleration.x);
    float y = float(data->acceleration.y);
    float z = float(data->acceleration.z);
    // Relaxed order is enough, since neither atomic guards other data. A poll that changes the
    // orientation meanwhile affects at most which of the two turns this sample gets.
    if (state.compensate.load(std::memory_order_relaxed))
        KavraCompensateAxes(state.orientation.load(std::memory_order_relaxed), x, y);
    KavraQueueAcceleration(x, y, z, data->timestamp);
}

void Narrow(const MotionVector& in, float out[3])
{
    out[0] = float(in.x);
    out[1] = float(in.y);
    out[2] = float(in.z);
}

// Keeps no data of its own: the status goes to the shared state and the readings go straight on to
// the engine.
class LocationServiceDelegate : public LocationManagerDelegate
{
public:
    void DidUpdateToLocation(const HostLocation& location, const HostLocation*) override
    {
        // An update after a failure brings the status back from 3 to 2. The heading status is
        // tracked separately and is not touched.
        State().locationStatus = 2;
        KavraSetLocation(location.timestamp, float(location.latitude), float(location.longitude),
                         float(location.altitude), float(location.horizontalAccuracy),
                         float(location.verticalAccuracy));
    }

    void DidUpdateHeading(const HostHeading& heading) override
    {
        SensorState& state = State();
        state.headingStatus = 2;
        float x = float(heading.x);
        float y = float(heading.y);
        float magnetic = float(heading.magneticHeading);
        float trueHeading = float(heading.trueHeading);
        if (state.compensate.load(std::memory_order_relaxed))
        {
            // Asked for afresh, so a heading is turned for the present orientation even when no
            // motion poll has stored one yet.
            int orientation = KavraCurrentOrientation();
            KavraCompensateAxes(orientation, x, y);
            magnetic = KavraCompensateHeading(orientation, magnetic);
            trueHeading = KavraCompensateHeading(orientation, trueHeading);
        }
        KavraSetHeading(magnetic, trueHeading, x, y, float(heading.z), heading.timestamp);
    }

    bool ShouldDisplayHeadingCalibration() override { return false; }

    void DidFailWithError(const std::string&) override
    {
        // The error text is ignored, so one failure marks both services. Each returns to 2 with
        // its own next update.
        State().locationStatus = 3;
        State().headingStatus = 3;
    }
};

// Sends the full state on each call, changed or not. Vertical axes change sign on the way: a leftY
// of 1.0 becomes -1.0 on axis 1.
void PollController(GameController& controller, int joystick, bool pausePressed)
{
    const GameControllerState& pad = controller.GetState();
    bool extended = controller.HasExtendedGamepad();
    // A controller with neither profile reads as a gamepad at rest.
    GameControllerState rest;
    const GameControllerState& values = controller.HasGamepad() ? pad : rest;
    // Without sticks the d-pad takes over axes 0 and 1, so a script that reads those two works
    // with either kind of controller.
    if (extended)
    {
        KavraSetJoystickAxis(joystick, 0, values.leftX);
        KavraSetJoystickAxis(joystick, 1, -values.leftY);
        KavraSetJoystickAxis(joystick, 2, values.rightX);
        KavraSetJoystickAxis(joystick, 3, -values.rightY);
    }
    else
    {
        KavraSetJoystickAxis(joystick, 0, values.dpadX);
        KavraSetJoystickAxis(joystick, 1, -values.dpadY);
    }
    // The d-pad also counts as four buttons. The comparisons are strict, so 0 releases both
    // directions of an axis, while a diagonal of x 0.5 and y 0.5 presses 4 and 5 together.
    KavraReportJoystickButton(joystick, 4, values.dpadY > 0.0f);
    KavraReportJoystickButton(joystick, 5, values.dpadX > 0.0f);
    KavraReportJoystickButton(joystick, 6, values.dpadY < 0.0f);
    KavraReportJoystickButton(joystick, 7, values.dpadX < 0.0f);
    KavraReportJoystickButton(joystick, 14, values.a);
    KavraReportJoystickButton(joystick, 13, values.b);
    KavraReportJoystickButton(joystick, 12, values.y);
    KavraReportJoystickButton(joystick, 15, values.x);
    KavraReportJoystickButton(joystick, 8, values.leftShoulder);
    KavraReportJoystickButton(joystick, 9, values.rightShoulder);
    // For a controller without the extended profile, buttons 10 and 11 are not reported at all,
    // not even as released.
    if (extended)
    {
        KavraReportJoystickButton(joystick, 10, values.leftTrigger);
        KavraReportJoystickButton(joystick, 11, values.rightTrigger);
    }
    KavraReportJoystickButton(joystick, 0, pausePressed);
}
} // namespace

// Quarter and half turns in the x/y plane, taken from copies because each result may need the
// other input. For (0.2, 0.5), orientation 2 gives (-0.2, -0.5), 3 gives (-0.5, 0.2) and 4 gives
// (0.5, -0.2); other values change nothing.
void KavraCompensateAxes(int orientation, float& x, float& y)
{
    float inX = x;
    float inY = y;
    switch (orientation)
    {
    case 2:
        x = -inX;
        y = -inY;
        break;
    case 3:
        x = -inY;
        y = inX;
        break;
    case 4:
        x = inY;
        y = -inX;
        break;
    default:
        break;
    }
}

void KavraCompensateAttitude(int orientation, float q[4])
{
    // Also guards the table below, which has rows for 2 to 4 only and is indexed from 0.
    if (orientation < 2 || orientation > 4)
        return;
    const float* c = kCompensation[orientation - 2];
    // The four results wait in locals because each one needs the old q. The identity (0, 0, 0, 1)
    // in orientation 2 becomes (0, 0, 1, 0), a half turn about z.
    float x = q[3] * c[0] + q[0] * c[3] + q[1] * c[2] - q[2] * c[1];
    float y = q[3] * c[1] + q[1] * c[3] + q[2] * c[0] - q[0] * c[2];
    float z = q[3] * c[2] + q[2] * c[3] + q[0] * c[1] - q[1] * c[0];
    float w = q[3] * c[3] - q[0] * c[0] - q[1] * c[1] - q[2] * c[2];
    q[0] = x;
    q[1] = y;
    q[2] = z;
    q[3] = w;
}

// The added 360 outweighs the largest offset, as fmod keeps the sign of its input: heading 10 in
// orientation 3 gives 10 + 360 - 270 = 100, and 350 in orientation 4 gives 620, which wraps to
// 260.
float KavraCompensateHeading(int orientation, float heading)
{
    float offset = orientation == 2 ? -180.0f : orientation == 3 ? -270.0f : orientation == 4 ? -90.0f : 0.0f;
    return std::fmod(heading + 360.0f + offset, 360.0f);
}

void KavraStartMotionSensors()
{
    SensorState& state = State();
    // Stored before the accelerometer starts, so that its first sample is not handled with
    // orientation 0, which turns nothing.
    state.orientation.store(KavraCurrentOrientation(), std::memory_order_relaxed);
    if (state.queue == nullptr)
        state.queue = std::make_unique<OperationQueue>();
    // Noted before the manager is made. A later call restarts the gyroscope after KavraStopGyro
    // but leaves the running accelerometer alone.
    bool created = state.manager == nullptr;
    if (created)
        state.manager = std::make_unique<MotionManager>();
    MotionManager& manager = *state.manager;
    if (gGyroscopeFeature)
    {
        if (manager.IsGyroAvailable())
        {
            manager.StartGyroUpdates();
            manager.SetGyroUpdateInterval(state.gyroInterval);
        }
        if (manager.IsDeviceMotionAvailable())
        {
            manager.StartDeviceMotionUpdates();
            manager.SetDeviceMotionUpdateInterval(state.gyroInterval);
        }
    }
    if (!created || !manager.IsAccelerometerAvailable())
        return;
    int frequency = KavraGetAccelerometerFrequency();
    // Also keeps 0 out of the division below. The frequency is in samples per second, so 50
    // becomes an interval of 0.02 s.
    if (frequency < 1)
        return;
    manager.StartAccelerometerUpdates(state.queue.get(), &HandleAccelerometerSample);
    manager.SetAccelerometerUpdateInterval(1.0f / float(frequency));
}

void KavraStopGyro()
{
    if (MotionManager* manager = State().manager.get())
    {
        manager->StopGyroUpdates();
        manager->StopDeviceMotionUpdates();
    }
}

void KavraStopMotionSensors()
{
    SensorState& state = State();
    if (state.manager != nullptr)
    {
        state.manager->StopGyroUpdates();
        state.manager->StopDeviceMotionUpdates();
        state.manager->StopAccelerometerUpdates();
        state.manager.reset();
    }
    // Comes after the manager's release, because the manager was given a bare pointer to this
    // queue for its samples.
    state.queue.reset();
}

void KavraSetGyroUpdateInterval(float seconds)
{
    SensorState& state = State();
    // NaN would pass both bounds: the fastest rate instead.
    if (std::isnan(seconds))
        seconds = kMinGyroInterval;
    // Out-of-range values are pulled to the nearer bound: 0.001 becomes 1/60 and 5 becomes 1.
    seconds = seconds < kMinGyroInterval ? kMinGyroInterval : seconds > 1.0f ? 1.0f : seconds;
    if (state.manager == nullptr)
        return;
    state.gyroInterval = seconds;
    state.manager->SetGyroUpdateInterval(seconds);
    state.manager->SetDeviceMotionUpdateInterval(seconds);
}

float KavraGetGyroUpdateInterval()
{
    return State().gyroInterval;
}

// Also false before the sensors are started, whatever the device has, because only the manager can
// answer.
bool KavraIsGyroAvailable()
{
    const MotionManager* manager = State().manager.get();
    return manager != nullptr && manager->IsGyroAvailable();
}

void KavraSetCompensateSensors(bool compensate)
{
    State().compensate.store(compensate, std::memory_order_relaxed);
}

bool KavraGetCompensateSensors()
{
    return State().compensate.load(std::memory_order_relaxed);
}

void KavraPollMotionSensors()
{
    SensorState& state = State();
    // These rest values go to the engine when there is no manager or no sample yet, so readings
    // from before a stop do not linger.
    float rotationRate[3] = {};
    float rotationUnbiased[3] = {};
    float userAcceleration[3] = {};
    float gravity[3] = {};
    float attitude[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (const MotionManager* manager = state.manager.get())
    {
        if (const GyroData* gyro = manager->GetGyroData())
            Narrow(gyro->rotationRate, rotationRate);
        if (const DeviceMotion* motion = manager->GetDeviceMotion())
        {
            attitude[0] = float(motion->attitude.x);
            attitude[1] = float(motion->attitude.y);
            attitude[2] = float(motion->attitude.z);
            attitude[3] = float(motion->attitude.w);
            Narrow(motion->rotationRate, rotationUnbiased);
            Narrow(motion->userAcceleration, userAcceleration);
            Narrow(motion->gravity, gravity);
        }
    }
    int orientation = KavraCurrentOrientation();
    // Passes a rotation on to the accelerometer handler, which keeps using the previous value
    // until this store.
    state.orientation.store(orientation, std::memory_order_relaxed);
    bool compensate = state.compensate.load(std::memory_order_relaxed);
    for (float* reading : {rotationRate, rotationUnbiased, userAcceleration, gravity})
        if (compensate)
            KavraCompensateAxes(orientation, reading[0], reading[1]);
    KavraSetGyroRotationRate(rotationRate[0], rotationRate[1], rotationRate[2]);
    KavraSetGyroRotationRateUnbiased(rotationUnbiased[0], rotationUnbiased[1], rotationUnbiased[2]);
    KavraSetGyroUserAcceleration(userAcceleration[0], userAcceleration[1], userAcceleration[2]);
    KavraSetGyroGravity(gravity[0], gravity[1], gravity[2]);
    // The rest attitude is turned as well, so its reported value still depends on the orientation.
    if (compensate)
        KavraCompensateAttitude(orientation, attitude);
    KavraSetGyroAttitude(attitude[0], attitude[1], attitude[2], attitude[3]);
}

void KavraLoadGameControllerFramework()
{
    SensorState& state = State();
    if (state.controllerLoadTried)
        return;
    state.controllerLoadTried = true;
    GameControllerClass* found = GameControllerClass::FindByName("GCController");
    if (found != nullptr && found->RespondsToControllers())
        state.controllerClass = found;
}

void KavraPollGameControllers()
{
    SensorState& state = State();
    // The desktop window's back key (Escape), polled with the controllers once per frame.
    if (HostWindowIsOpen() || state.backKeyDown)
    {
        // A key held while the window closes keeps this block running, so that its release can
        // still be sent. Only changes reach the engine.
        bool down = HostWindowBackKeyDown();
        if (down != state.backKeyDown)
            KavraSetKeyState(KavraStringToKeyCode("escape"), down);
        state.backKeyDown = down;
    }
    if (state.controllerClass == nullptr)
        return;
    // The list may change under a handler: the count is read again for every controller.
    for (size_t i = 0; i < state.controllerClass->Controllers().size(); ++i)
    {
        // The copied shared_ptr keeps the controller alive through its poll even if the list drops
        // it meanwhile.
        std::shared_ptr<GameController> controller = state.controllerClass->Controllers()[i];
        if (!controller->HasPausedHandler())
            controller->SetPausedHandler([](GameController& pad) { KavraToggleControllerPause(&pad); });
        // Pause flags exist for the first four controllers; later ones report the button released.
        bool pausePressed = false;
        if (i < size_t(kPausedControllerCount))
        {
            pausePressed = state.paused[i];
            // Cleared as it is read, so one pause press shows as button 0 down in this poll and up
            // in the next.
            state.paused[i] = false;
        }
        PollController(*controller, int(i) + 1, pausePressed);
    }
}

void KavraReportJoystickButton(int joystick, int button, bool pressed)
{
    // Button 14 of joystick 1 sets both "joystick 1 button 14" and "joystick button 14". The
    // buffer holds the longest text that two ints can give here.
    char name[64];
    std::snprintf(name, sizeof(name), "joystick %d button %d", joystick, button);
    KavraSetKeyState(KavraStringToKeyCode(name), pressed);
    std::snprintf(name, sizeof(name), "joystick button %d", button);
    KavraSetKeyState(KavraStringToKeyCode(name), pressed);
}

void KavraToggleControllerPause(const GameController* controller)
{
    SensorState& state = State();
    if (state.controllerClass == nullptr)
        return;
    const auto& controllers = state.controllerClass->Controllers();
    // Matches by address alone, so a pointer that is no longer in the list is never followed and
    // simply flips nothing.
    for (size_t i = 0; i < controllers.size() && i < size_t(kPausedControllerCount); ++i)
        if (controllers[i].get() == controller)
            state.paused[i] = !state.paused[i];
}

LocationManagerDelegate& KavraGetLocationServiceDelegate()
{
    // Lives until the process ends, so the reference held by the location manager outlasts a
    // single run.
    static LocationServiceDelegate delegate;
    return delegate;
}

int KavraGetLocationStatus()
{
    return State().locationStatus;
}

int KavraGetHeadingStatus()
{
    return State().headingStatus;
}

void KavraResetSensors()
{
    // The sensors stop before the fields are cleared, because the sample handler reads some of
    // those fields.
    KavraStopMotionSensors();
    SensorState& state = State();
    state.gyroInterval = 0.0f;
    state.compensate.store(true, std::memory_order_relaxed);
    state.orientation.store(0, std::memory_order_relaxed);
    state.controllerClass = nullptr;
    state.controllerLoadTried = false;
    state.backKeyDown = false;
    for (bool& paused : state.paused)
        paused = false;
    state.locationStatus = 0;
    state.headingStatus = 0;
}
