/*
 * Stores motion, location and heading readings for later reading, and passes joystick and key
 * states on to the input manager. Acceleration samples collect in a fixed queue tied to one input
 * frame, guarded by a mutex because they may arrive off the main thread. The other readings are
 * last-value slots that each setter overwrites; their accessors take no lock, so they rely on
 * being used from one thread.
 */
#include "Runtime/iOS/MotionInput.h"

#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/iOS/TouchInput.h"

namespace
{
struct AccelerationState
{
    // A fixed array: the motion thread never allocates.
    AccelerationSample samples[kAccelerationQueueCapacity] = {};
    int count = 0;
    Vector3f last;
    double lastTimestamp = -1.0;
    uint32_t sampleFrame = 0;
};

struct SensorStores
{
    Vector3f rotationRate;
    Vector3f rotationRateUnbiased;
    Vector3f gravity;
    Vector3f userAcceleration;
    Quaternionf attitude;
    LocationRecord location = {};
    HeadingRecord heading = {};
};

Mutex& InputMutex()
{
    static Mutex mutex;
    return mutex;
}

AccelerationState s_Acceleration;
SensorStores s_Stores;
} // namespace

// The first sample of a new input frame empties the queue; with no new sample and no reset, the
// old ones stay readable. ResetAccelerationQueue locks the mutex again on this thread, so the
// mutex has to be recursive.
void QueueAccelerationSample(float x, float y, float z, double timestamp)
{
    Mutex::AutoLock lock(InputMutex());
    uint32_t frame = GetInputFrameCounter();
    if (s_Acceleration.sampleFrame != frame)
        ResetAccelerationQueue();
    // The gap may span frames, since emptying the queue keeps lastTimestamp: first samples at
    // 10.00 and 10.02 get 0 and about 0.02.
    float deltaTime =
        s_Acceleration.lastTimestamp > 0.0 ? float(timestamp - s_Acceleration.lastTimestamp) : 0.0f;
    // A full queue drops the sample, yet last and lastTimestamp below still advance, so the next
    // stored gap counts from the dropped one.
    if (s_Acceleration.count < kAccelerationQueueCapacity)
        s_Acceleration.samples[s_Acceleration.count++] = AccelerationSample{x, y, z, deltaTime};
    s_Acceleration.last = Vector3f(x, y, z);
    s_Acceleration.lastTimestamp = timestamp;
    s_Acceleration.sampleFrame = frame;
}

void ResetAccelerationQueue()
{
    Mutex::AutoLock lock(InputMutex());
    s_Acceleration.count = 0;
    s_Acceleration.last = Vector3f();
}

int GetAccelerationSampleCount()
{
    Mutex::AutoLock lock(InputMutex());
    return s_Acceleration.count;
}

// Leaves out untouched on false. The queue can restart between reading the count and this call, so
// the index is checked under the lock.
bool GetAccelerationSample(int index, AccelerationSample& out)
{
    Mutex::AutoLock lock(InputMutex());
    if (index < 0 || index >= s_Acceleration.count)
        return false;
    out = s_Acceleration.samples[index];
    return true;
}

Vector3f GetLastAcceleration()
{
    Mutex::AutoLock lock(InputMutex());
    return s_Acceleration.last;
}

void SetGyroRotationRate(float x, float y, float z)
{
    s_Stores.rotationRate = Vector3f(x, y, z);
}

void SetGyroRotationRateUnbiased(float x, float y, float z)
{
    s_Stores.rotationRateUnbiased = Vector3f(x, y, z);
}

void SetGyroGravity(float x, float y, float z)
{
    s_Stores.gravity = Vector3f(x, y, z);
}

void SetGyroUserAcceleration(float x, float y, float z)
{
    s_Stores.userAcceleration = Vector3f(x, y, z);
}

void SetGyroAttitude(float x, float y, float z, float w)
{
    s_Stores.attitude = Quaternionf(x, y, z, w);
}

Vector3f GetGyroRotationRate()
{
    return s_Stores.rotationRate;
}

Vector3f GetGyroRotationRateUnbiased()
{
    return s_Stores.rotationRateUnbiased;
}

Vector3f GetGyroGravity()
{
    return s_Stores.gravity;
}

Vector3f GetGyroUserAcceleration()
{
    return s_Stores.userAcceleration;
}

Quaternionf GetGyroAttitude()
{
    return s_Stores.attitude;
}

void KavraSetLocation(double timestamp, float latitude, float longitude, float altitude,
                      float horizontalAccuracy, float verticalAccuracy)
{
    s_Stores.location =
        LocationRecord{timestamp, latitude, longitude, altitude, horizontalAccuracy, verticalAccuracy};
}

void KavraSetHeading(float magneticHeading, float trueHeading, float rawX, float rawY, float rawZ,
                     double timestamp)
{
    s_Stores.heading = HeadingRecord{magneticHeading, trueHeading, rawX, rawY, rawZ, timestamp};
}

LocationRecord GetLocationRecord()
{
    return s_Stores.location;
}

HeadingRecord GetHeadingRecord()
{
    return s_Stores.heading;
}

// Out-of-range joystick or axis numbers are ignored, as is a call made while there is no input
// manager.
void SetInputJoystickAxis(int joystick, int axis, float value)
{
    InputManager* input = GetInputManagerPtr();
    if (input != nullptr && joystick >= 0 && joystick < kJoystickRowCount && axis >= 0 &&
        axis < kJoystickAxisCount)
        input->SetJoystickPosition(joystick, axis, value);
}

void SetInputKeyState(int keyCode, bool down)
{
    // Key code 0 is an unknown name's: nothing to set.
    InputManager* input = GetInputManagerPtr();
    if (input != nullptr && keyCode > 0 && IsValidKeyCode(keyCode))
        input->SetKeyState(keyCode, down);
}

void ResetMotionInputState()
{
    Mutex::AutoLock lock(InputMutex());
    // Unlike ResetAccelerationQueue, this also forgets lastTimestamp, so the next sample gets a
    // deltaTime of 0.
    s_Acceleration = AccelerationState();
    s_Stores = SensorStores();
}
