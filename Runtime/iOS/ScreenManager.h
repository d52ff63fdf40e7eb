#pragma once

// The screen manager: the engine's one object that answers how big the screen is, how it is turned and
// what scripts asked for (size, orientation, allowed autorotation, time-out, cursor state, pending
// resolution and full-screen requests). ScreenManager is the platform-neutral base; the engine creates
// the phone's ScreenManagerIPhone, which keeps the screen state in one static record (ScreenState) that
// the shell's entry points write when the main view's surface changes. Main thread only.
//
// ScreenOrientation codes: 1 portrait, 2 portrait upside down, 3 landscape left, 4 landscape right,
// 5 automatic rotation; allowed-autorotation mask bit 1 << (code - 1).

#include <cstdint>
#include <vector>

class ISettingsServices;

enum ScreenOrientation
{
    kScreenOrientationUnknown = 0,
    kPortrait = 1,
    kPortraitUpsideDown = 2,
    kLandscapeLeft = 3,
    kLandscapeRight = 4,
    kAutoRotation = 5,
};

enum
{
    kAutorotateToPortrait = 1,
    kAutorotateToPortraitUpsideDown = 2,
    kAutorotateToLandscapeLeft = 4,
    kAutorotateToLandscapeRight = 8,
};

inline bool IsPortraitOrientation(int code)
{
    return code == kPortrait || code == kPortraitUpsideDown;
}
inline bool IsLandscapeOrientation(int code)
{
    return code == kLandscapeLeft || code == kLandscapeRight;
}

struct ScreenResolution
{
    int width = 0;
    int height = 0;
    int refreshRate = 0;
};

class ScreenManager
{
public:
    ScreenManager() = default;
    virtual ~ScreenManager() = default;
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    // The virtual operations in their order.
    virtual void QueueResolutionChange(int width, int height, bool fullScreen, int refreshRate);
    // Applies a queued resolution, else a queued full-screen change; whether either ran.
    virtual bool ApplyQueuedScreenChanges();
    // Base: false, nothing done.
    virtual bool ApplyResolution(int width, int height, bool fullScreen, int refreshRate);
    virtual std::vector<ScreenResolution> ListResolutions() const { return {}; }
    virtual ScreenResolution CurrentResolution();
    virtual bool IsCursorShown() const { return true; }
    virtual void ShowCursor(bool shown) { (void)shown; }
    virtual bool IsCursorLocked() const { return false; }
    virtual void LockCursor(bool locked) { (void)locked; }
    // The five reserved operations have no caller in this system; they keep their place in the order.
    virtual bool ReservedQuery0() const { return true; }
    virtual void ReservedHook0() {}
    // Seconds of idle before the screen sleeps; -1 never.
    virtual int ScreenTimeout() const { return -1; }
    virtual void SetScreenTimeout(int seconds) { (void)seconds; }
    virtual bool ReservedQuery1() const { return true; }
    virtual void ReservedHook1() {}
    virtual bool IsCursorInsideWindow() const { return m_CursorInsideWindow; }
    // Stores the flag, then ShowCursor with the answer of IsCursorShown.
    virtual void SetCursorInsideWindow(bool inside);
    virtual int ScreenWidth() const { return int(m_Width); }
    virtual int ScreenHeight() const { return int(m_Height); }
    virtual float ScreenDPI() const { return 0.0f; }
    virtual bool IsFullScreen() const { return m_IsFullScreen; }
    // When true the frame renderer draws the GUI once per eye.
    virtual bool IsStereoscopic() const { return false; }
    virtual bool ReservedQuery2() const { return false; }
    virtual void RequestOrientation(int orientation) { m_RequestedOrientation = orientation; }
    virtual int CurrentOrientation() const { return m_Orientation; }
    virtual void SetScreenOrientation(int orientation) { m_Orientation = orientation; }
    // Each side + 0.5, converted to unsigned.
    virtual void StoreScreenSize(float width, float height);
    // Sets (enabled) or clears the mask bits, then the shell turns to the device's orientation if it may.
    virtual void EnableAutorotation(int maskBits, bool enabled);

    // Stores the permission; withdrawing it unlocks the cursor.
    void SetAllowCursorLock(bool allow);
    bool GetAllowCursorLock() const { return m_AllowCursorLock; }
    // When IsFullScreen differs: ApplyResolution with the screen size, the flag and refresh rate 0.
    void ApplyFullScreen(bool fullScreen);
    int GetAllowedAutorotateMask() const { return m_AllowedAutorotateMask; }
    int GetRequestedOrientation() const { return m_RequestedOrientation; }

    // The request fields; -1 = nothing requested.
    int GetRequestedWidth() const { return m_RequestedWidth; }
    int GetRequestedHeight() const { return m_RequestedHeight; }
    int GetRequestedFullScreen() const { return m_RequestedFullScreen; }
    int GetRequestedRefreshRate() const { return m_RequestedRefreshRate; }

protected:
    int32_t m_RequestedWidth = -1;
    int32_t m_RequestedHeight = -1;
    int32_t m_RequestedFullScreen = -1;
    int32_t m_RequestedRefreshRate = -1;
    bool m_AllowCursorLock = true;
    bool m_CursorInsideWindow = false;
    bool m_IsFullScreen = false;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    int32_t m_AllowedAutorotateMask = 0;
    int m_Orientation = kPortrait;
    int m_RequestedOrientation = kScreenOrientationUnknown;
    // The lower-resolution blit texture waits for the Texture base class.
};

// Creates the ScreenManagerIPhone as the singleton (engine start-up); a second call keeps the first.
ScreenManager& InitScreenManager();
// Destroys the singleton (engine shutdown).
void ReleaseScreenManager();
// The singleton; only valid between InitScreenManager and ReleaseScreenManager.
ScreenManager& GetScreenManager();
// The singleton, or null.
ScreenManager* GetScreenManagerPtr();

// EnableAutorotation of each allowed-autorotation player setting (portrait -> 1, upside down -> 2,
// landscape right -> 8, landscape left -> 4). Nothing without the manager or the settings.
void InitAutorotationFromSettings();
// The player setting's code (0 portrait, 1 upside down, 2 landscape right, 3 landscape left) as a
// request of 1, 2, 4, 3; other codes request nothing.
void ApplyDefaultOrientation(int settingCode);

// The settings services whose screen-mode calls go to the screen manager (requested mode: its request
// fields; current mode: CurrentResolution and IsFullScreen; a resolution request: QueueResolutionChange).
// Its other calls answer as they do without the graphics, texture and LOD subsystems: the device is
// asked whether it exists, everything else does nothing.
ISettingsServices& GetScreenManagerSettingsServices();
