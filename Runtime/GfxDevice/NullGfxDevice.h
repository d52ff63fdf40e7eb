#pragma once

// A device that draws nothing: headless runs and tests. It counts what the player asks of it, and tests
// can make it lost, recoverable or not.

#include "Runtime/GfxDevice/GfxDevice.h"

class NullGfxDevice : public GfxDevice
{
public:
    enum LostState
    {
        kDeviceValid = 0,
        // HandleInvalidState restores it.
        kDeviceLostRecoverable,
        // HandleInvalidState fails.
        kDeviceLostForever,
        // HandleInvalidState reports success, but the device stays invalid.
        kDeviceLostFalseRecovery,
    };

    bool IsValidState() override { return m_LostState == kDeviceValid; }
    bool HandleInvalidState() override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override { ++m_PresentCount; }
    void ResetFrameStats() override { ++m_StatsResetCount; }
    void InvalidateState() override { ++m_InvalidateCount; }
    void FinishRendering() override { ++m_FinishCount; }
    void BeginExternalRendering() override { ++m_ExternalRenderingDepth; }
    void EndExternalRendering() override { --m_ExternalRenderingDepth; }

    void SetLostState(LostState state) { m_LostState = state; }
    LostState GetLostState() const { return m_LostState; }

    int GetBeginFrameCount() const { return m_BeginFrameCount; }
    int GetEndFrameCount() const { return m_EndFrameCount; }
    int GetPresentCount() const { return m_PresentCount; }
    int GetStatsResetCount() const { return m_StatsResetCount; }
    int GetInvalidateCount() const { return m_InvalidateCount; }
    int GetFinishCount() const { return m_FinishCount; }
    int GetRecoveryAttemptCount() const { return m_RecoveryAttemptCount; }
    int GetExternalRenderingDepth() const { return m_ExternalRenderingDepth; }

private:
    LostState m_LostState = kDeviceValid;
    int m_BeginFrameCount = 0;
    int m_EndFrameCount = 0;
    int m_PresentCount = 0;
    int m_StatsResetCount = 0;
    int m_InvalidateCount = 0;
    int m_FinishCount = 0;
    int m_RecoveryAttemptCount = 0;
    int m_ExternalRenderingDepth = 0;
};
