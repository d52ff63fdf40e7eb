#pragma once

// The engine's motion-sensor, location and heading stores, the queue of accelerometer samples and the
// forwarding of game-controller axes and buttons to the input manager. The stores are written by the
// shell once per frame on the main thread; accelerometer samples arrive on the motion thread and are
// guarded by the recursive input mutex.

#include <cstdint>

#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Math/Vector3f.h"

struct AccelerationSample
{
    float x, y, z;   // [g]
    float deltaTime; // [s] since the previous sample; 0 for the first after start
};

// At most this many samples are kept per frame; later ones of the frame are dropped (the last sample
// still follows them).
constexpr int kAccelerationQueueCapacity = 120;

// Any thread. The queue holds the current input frame's samples only.
void QueueAccelerationSample(float x, float y, float z, double timestamp);
// Empty queue, zero last sample; the last timestamp and sample frame stay.
void ResetAccelerationQueue();
// Copies of the queue and the last sample, taken under the mutex.
int GetAccelerationSampleCount();
bool GetAccelerationSample(int index, AccelerationSample& out);
Vector3f GetLastAcceleration();

void SetGyroRotationRate(float x, float y, float z);
void SetGyroRotationRateUnbiased(float x, float y, float z);
void SetGyroGravity(float x, float y, float z);
void SetGyroUserAcceleration(float x, float y, float z);
void SetGyroAttitude(float x, float y, float z, float w);
Vector3f GetGyroRotationRate();
Vector3f GetGyroRotationRateUnbiased();
Vector3f GetGyroGravity();
Vector3f GetGyroUserAcceleration();
// (0, 0, 0, 1) until the first poll.
Quaternionf GetGyroAttitude();

struct LocationRecord
{
    double timestamp; // [s] since 1970
    float latitude, longitude, altitude;
    float horizontalAccuracy, verticalAccuracy;
};
struct HeadingRecord
{
    float magneticHeading, trueHeading; // [degrees]
    float rawX, rawY, rawZ;
    double timestamp; // [s] since 1970
};
void KavraSetLocation(double timestamp, float latitude, float longitude, float altitude,
                      float horizontalAccuracy, float verticalAccuracy);
void KavraSetHeading(float magneticHeading, float trueHeading, float rawX, float rawY, float rawZ,
                     double timestamp);
LocationRecord GetLocationRecord();
HeadingRecord GetHeadingRecord();

// Out-of-range joysticks and axes are ignored.
void SetInputJoystickAxis(int joystick, int axis, float value);
void SetInputKeyState(int keyCode, bool down);

// Stores zero, attitude identity, empty queue, last timestamp -1 (a new run in the same process).
void ResetMotionInputState();
