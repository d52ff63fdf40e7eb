#include "Runtime/GfxDevice/NullGfxDevice.h"

bool NullGfxDevice::HandleInvalidState()
{
    ++m_RecoveryAttemptCount;
    switch (m_LostState)
    {
    case kDeviceValid:
        return true;
    case kDeviceLostRecoverable:
        m_LostState = kDeviceValid;
        return true;
    case kDeviceLostFalseRecovery:
        return true;
    case kDeviceLostForever:
        break;
    }
    return false;
}

void NullGfxDevice::BeginFrame()
{
    ++m_BeginFrameCount;
    m_InsideFrame = true;
}

void NullGfxDevice::EndFrame()
{
    ++m_EndFrameCount;
    m_InsideFrame = false;
}
