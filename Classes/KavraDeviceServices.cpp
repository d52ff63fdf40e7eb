#include "Classes/KavraDeviceServices.h"

#include "Platform/Host/DeviceProfile.h"

void KavraLoadGameControllerFramework() {}

void KavraStartMotionSensors() {}

void KavraStopMotionSensors() {}

void KavraStopGyro() {}

void KavraPollMotionSensors() {}

bool KavraIsGyroAvailable()
{
    return GetDeviceProfile().gyroscope;
}

void KavraSetGyroUpdateInterval(float) {}

void InitTouchInput() {}

void StepTouchFrame() {}

void KavraStopCurrentMovie() {}
