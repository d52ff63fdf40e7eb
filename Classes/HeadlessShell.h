#pragma once

// The shell's services for a run without a window: a fixed screen, a recorded target frame rate, device
// generation 0, no touches, sensors, keyboard, GameCenter or statistics report. Preferences live in
// the folder given at construction.

#include <string>

#include "Runtime/Player/PlayerLoop/PlayerServices.h"

class HeadlessShellServices : public IShellServices
{
public:
    static constexpr int kScreenWidth = 1136;
    static constexpr int kScreenHeight = 640;

    // An empty folder keeps the preference store's default file.
    explicit HeadlessShellServices(const std::string& preferencesFolder);
    ~HeadlessShellServices() override;

    void KavraNotifyFramerateChange(int framesPerSecond) override { m_FrameRate = framesPerSecond; }
    void KavraKeyboardHide() override {}
    void ShutdownTouchInput() override {}
    int GetDeviceGeneration() override { return 0; }
    void DispatchPlatformEventsToScripts() override {}
    // The messages native code queued for scripts (KavraSendMessage).
    void DeliverQueuedScriptMessages() override;
    void ProcessGameCenterCallbackQueue() override {}
    WWW* StartHardwareStatisticsReport() override { return nullptr; }
    void ShowFrameTiming(const FrameStatistics&) override {}

    void InitScreenManager() override { m_ScreenManagerAlive = true; }
    void ReleaseScreenManager() override { m_ScreenManagerAlive = false; }
    int GetScreenWidth() override { return kScreenWidth; }
    int GetScreenHeight() override { return kScreenHeight; }
    void SetCursorInsideWindow(bool inside) override { m_CursorInside = inside; }
    void SetAllowCursorLock(bool allow) override { m_AllowCursorLock = allow; }
    bool ApplyPendingScreenChange() override { return false; }

    // The last target frame rate handed over; -1 before any.
    int GetRecordedFrameRate() const { return m_FrameRate; }
    bool IsScreenManagerAlive() const { return m_ScreenManagerAlive; }

private:
    int m_FrameRate = -1;
    bool m_ScreenManagerAlive = false;
    bool m_CursorInside = false;
    bool m_AllowCursorLock = true;
    bool m_OwnsPreferencesPath = false;
};
