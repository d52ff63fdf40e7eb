#include "Platform/Host/MotionManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Platform/Host/DeviceProfile.h"

namespace
{
std::vector<MotionManager*> s_Managers;
HostSensorWorld s_World;
bool s_OrientationNotifications = false;
} // namespace

void OperationQueue::RunAndWait(const std::function<void()>& work)
{
    std::thread thread(work);
    thread.join();
}

MotionManager::MotionManager()
    : m_Gyro(GetDeviceProfile().gyroscope), m_Accelerometer(GetDeviceProfile().accelerometer)
{
    s_Managers.push_back(this);
}

MotionManager::~MotionManager()
{
    std::erase(s_Managers, this);
}

void MotionManager::StartAccelerometerUpdates(OperationQueue* queue, AccelerometerHandler handler)
{
    if (!m_Accelerometer || queue == nullptr || !handler)
        return;
    m_AccelerometerQueue = queue;
    m_Handler = std::move(handler);
}

void MotionManager::StopAccelerometerUpdates()
{
    m_AccelerometerQueue = nullptr;
    m_Handler = nullptr;
}

const GyroData* MotionManager::GetGyroData() const
{
    if (!m_GyroActive)
        return nullptr;
    m_GyroData.rotationRate = s_World.rotationRate;
    return &m_GyroData;
}

const DeviceMotion* MotionManager::GetDeviceMotion() const
{
    if (!m_MotionActive)
        return nullptr;
    m_DeviceMotion.attitude = s_World.attitude;
    m_DeviceMotion.rotationRate = s_World.rotationRateUnbiased;
    m_DeviceMotion.gravity = s_World.gravity;
    m_DeviceMotion.userAcceleration = s_World.userAcceleration;
    return &m_DeviceMotion;
}

void MotionManager::DeliverAccelerometerSamples(const MotionVector& acceleration, int count, double timestamp)
{
    std::vector<MotionManager*> managers = s_Managers;
    for (MotionManager* manager : managers)
    {
        if (!manager->IsAccelerometerActive())
            continue;
        double interval =
            manager->m_AccelerometerInterval > 0.0 ? manager->m_AccelerometerInterval : 1.0 / 60.0;
        const AccelerometerHandler& handler = manager->m_Handler;
        manager->m_AccelerometerQueue->RunAndWait(
            [&]
            {
                for (int i = 0; i < count; ++i)
                {
                    AccelerometerData data;
                    data.acceleration = acceleration;
                    data.timestamp = timestamp + interval * i;
                    handler(&data, nullptr);
                }
            });
    }
}

HostSensorWorld& GetHostSensorWorld()
{
    return s_World;
}

void HostTiltDevice(double degrees)
{
    double radians = degrees * 3.14159265358979323846 / 180.0;
    s_World.gravity = MotionVector{std::sin(radians), 0.0, -std::cos(radians)};
    s_World.attitude = MotionQuaternion{0.0, std::sin(radians / 2.0), 0.0, std::cos(radians / 2.0)};
}

void ResetHostSensorWorld()
{
    s_World = HostSensorWorld();
    s_OrientationNotifications = false;
}

void HostBeginGeneratingDeviceOrientationNotifications()
{
    s_OrientationNotifications = true;
}

void HostEndGeneratingDeviceOrientationNotifications()
{
    s_OrientationNotifications = false;
}

bool HostIsGeneratingDeviceOrientationNotifications()
{
    return s_OrientationNotifications;
}
