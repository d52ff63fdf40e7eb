#pragma once

// The shell's services for a run without a window: the engine's screen manager, the target frame rate
// handed to the display link, device generation 0, the on-screen keyboard, the platform events, the
// statistics report (when the run names an endpoint), no touches or sensors; the social service's results one per frame. Preferences
// live in the folder given at construction.

#include <string>

#include "Runtime/Player/PlayerLoop/PlayerServices.h"

class HeadlessShellServices : public IShellServices
{
public:
    // An empty folder keeps the preference store's default file.
    explicit HeadlessShellServices(const std::string& preferencesFolder);
    ~HeadlessShellServices() override;

    // callbackFramerateChange: of the application controller (the display link's new interval).
    void KavraNotifyFramerateChange(int framesPerSecond) override;
    void HideScreenKeyboard() override;
    // The engine's touch tables and acceleration queue reset, orientation notifications ended.
    void ShutdownTouchInput() override;
    int GetDeviceGeneration() override { return 0; }
    // Display and advertisement events to the managed handlers.
    void DispatchPlatformEvents() override;
    // The messages native code queued for scripts (KavraSendMessage).
    void DeliverQueuedScriptMessages() override;
    // One queued social-service result to the managed platform class.
    void ProcessGameCenterCallbackQueue() override;
    // The hardware-statistics report (sent when the run names an endpoint); the request or null.
    WWW* StartHardwareStatisticsReport() override;
    void ShowFrameTiming(const FrameStatistics&) override {}

    void InitScreenManager() override;
    void ReleaseScreenManager() override;
    int GetScreenWidth() override;
    int GetScreenHeight() override;
    void SetCursorInsideWindow(bool inside) override;
    void SetAllowCursorLock(bool allow) override;
    bool ApplyPendingScreenChange() override;
    // The display manager's displays; the main display counts before the display list is made.
    int GetDisplayCount() override;
    // The screen manager has no stereo output here.
    bool IsStereoEnabled() override { return false; }

    bool IsScreenManagerAlive() const;

private:
    bool m_OwnsPreferencesPath = false;
};
