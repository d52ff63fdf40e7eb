#pragma once

// The shell's services for a run without a window: the engine's screen manager, a recorded target frame
// rate, device generation 0, no touches, sensors, keyboard, GameCenter or statistics report. Preferences
// live in the folder given at construction.

#include <string>

#include "Runtime/Player/PlayerLoop/PlayerServices.h"

class HeadlessShellServices : public IShellServices
{
public:
    // An empty folder keeps the preference store's default file.
    explicit HeadlessShellServices(const std::string& preferencesFolder);
    ~HeadlessShellServices() override;

    void KavraNotifyFramerateChange(int framesPerSecond) override { m_FrameRate = framesPerSecond; }
    void KavraKeyboardHide() override {}
    void ShutdownTouchInput() override {}
    int GetDeviceGeneration() override { return 0; }
    void DispatchPlatformEventsToScripts() override {}
    void DeliverQueuedScriptMessages() override {}
    void ProcessGameCenterCallbackQueue() override {}
    WWW* StartHardwareStatisticsReport() override { return nullptr; }
    void ShowFrameTiming(const FrameStatistics&) override {}

    void InitScreenManager() override;
    void ReleaseScreenManager() override;
    int GetScreenWidth() override;
    int GetScreenHeight() override;
    void SetCursorInsideWindow(bool inside) override;
    void SetAllowCursorLock(bool allow) override;
    bool ApplyPendingScreenChange() override;

    // The last target frame rate handed over; -1 before any.
    int GetRecordedFrameRate() const { return m_FrameRate; }
    bool IsScreenManagerAlive() const;

private:
    int m_FrameRate = -1;
    bool m_OwnsPreferencesPath = false;
};
