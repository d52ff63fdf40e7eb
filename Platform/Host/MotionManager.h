#pragma once

// Motion sensors in place of the phone's. What the device reports lives in the host's sensor world (the
// event script's gravity, attitude, rotation-rate, rotation-unbiased, user-accel, tilt and accel
// lines); a MotionManager reads it while its updates run. Which sensors exist comes from the device
// profile. Accelerometer samples reach the handler on the sample queue's own thread, as on the phone;
// everything else is main-thread only.

#include <functional>
#include <memory>
#include <thread>

struct MotionVector
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

struct MotionQuaternion
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 1.0;
};

struct GyroData
{
    MotionVector rotationRate; // [rad/s], bias included
};

struct DeviceMotion
{
    MotionQuaternion attitude;
    MotionVector rotationRate;     // [rad/s], bias removed
    MotionVector gravity;          // [g]
    MotionVector userAcceleration; // [g]
};

struct AccelerometerData
{
    MotionVector acceleration; // [g]
    double timestamp = 0.0;    // [s] of the host clock
};

// The handler of accelerometer updates; error is null for a sample.
using AccelerometerHandler = std::function<void(const AccelerometerData* data, const char* error)>;

// The queue whose thread runs the accelerometer handler. Each batch of samples runs on a new thread of
// the queue; the caller waits for the batch (the host's events stay ordered).
class OperationQueue
{
public:
    // Runs work on another thread and waits for it.
    void RunAndWait(const std::function<void()>& work);
};

class MotionManager
{
public:
    MotionManager();
    ~MotionManager();
    MotionManager(const MotionManager&) = delete;
    MotionManager& operator=(const MotionManager&) = delete;

    bool IsGyroAvailable() const { return m_Gyro; }
    bool IsDeviceMotionAvailable() const { return m_Gyro; }
    bool IsAccelerometerAvailable() const { return m_Accelerometer; }

    void StartGyroUpdates() { m_GyroActive = m_Gyro; }
    void StopGyroUpdates() { m_GyroActive = false; }
    bool IsGyroActive() const { return m_GyroActive; }
    void StartDeviceMotionUpdates() { m_MotionActive = m_Gyro; }
    void StopDeviceMotionUpdates() { m_MotionActive = false; }
    bool IsDeviceMotionActive() const { return m_MotionActive; }
    // The queue and handler are kept while the updates run.
    void StartAccelerometerUpdates(OperationQueue* queue, AccelerometerHandler handler);
    void StopAccelerometerUpdates();
    bool IsAccelerometerActive() const { return m_AccelerometerQueue != nullptr; }

    // [s] as set; 0 before.
    void SetGyroUpdateInterval(double seconds) { m_GyroInterval = seconds; }
    double GetGyroUpdateInterval() const { return m_GyroInterval; }
    void SetDeviceMotionUpdateInterval(double seconds) { m_MotionInterval = seconds; }
    double GetDeviceMotionUpdateInterval() const { return m_MotionInterval; }
    void SetAccelerometerUpdateInterval(double seconds) { m_AccelerometerInterval = seconds; }
    double GetAccelerometerUpdateInterval() const { return m_AccelerometerInterval; }

    // The latest values while the updates run (null otherwise).
    const GyroData* GetGyroData() const;
    const DeviceMotion* GetDeviceMotion() const;

    // The sensor world's accelerometer line: count samples of the acceleration with the timestamps t,
    // t + interval, ... handed to the handler of every manager with accelerometer updates, on its queue.
    static void DeliverAccelerometerSamples(const MotionVector& acceleration, int count, double timestamp);

private:
    bool m_Gyro;
    bool m_Accelerometer;
    bool m_GyroActive = false;
    bool m_MotionActive = false;
    double m_GyroInterval = 0.0;
    double m_MotionInterval = 0.0;
    double m_AccelerometerInterval = 0.0;
    OperationQueue* m_AccelerometerQueue = nullptr;
    AccelerometerHandler m_Handler;
    mutable GyroData m_GyroData;
    mutable DeviceMotion m_DeviceMotion;
};

// The sensor world (what the device would measure). Starts still: zero rates and accelerations, gravity
// (0, 0, -1), the identity attitude.
struct HostSensorWorld
{
    MotionVector rotationRate;
    MotionVector rotationRateUnbiased;
    MotionVector gravity{0.0, 0.0, -1.0};
    MotionVector userAcceleration;
    MotionQuaternion attitude;
};
HostSensorWorld& GetHostSensorWorld();
// The device held tilted by degrees about its long axis: gravity (sin, 0, -cos) and the matching
// attitude.
void HostTiltDevice(double degrees);
// A still device again (a new run in the same process).
void ResetHostSensorWorld();

// Device-orientation notifications of the current device.
void HostBeginGeneratingDeviceOrientationNotifications();
void HostEndGeneratingDeviceOrientationNotifications();
bool HostIsGeneratingDeviceOrientationNotifications();
