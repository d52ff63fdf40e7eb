/*
 * Holds what the engine wants of the screen and hands it on in two steps: a caller queues a size,
 * full-screen flag and refresh rate in the request fields, and a later ApplyQueuedScreenChanges
 * passes them to the virtual ApplyResolution and clears them. One process-wide instance, created
 * as the phone's subclass, stands behind this, so InitScreenManager has to run before
 * GetScreenManager is used. The settings adapter reaches the same instance through the pointer
 * getter and therefore copes with its absence. Player settings feed the instance through its
 * autorotation mask and its requested orientation.
 */
#include "Runtime/iOS/ScreenManager.h"

#include "Runtime/Camera/LOD/LODGroupManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/SettingsServices.h"
#include "Runtime/iOS/KavraShellCallbacks.h"
#include "Runtime/iOS/ScreenManagerIPhone.h"

namespace
{
// Owned here: created by InitScreenManager, deleted by ReleaseScreenManager.
ScreenManager* s_ScreenManager = nullptr;

class ScreenManagerSettingsServices : public ISettingsServices
{
public:
    bool HasGraphicsDevice() override { return IsGfxDevicePresent(); }
    bool SupportsLinearRendering() override { return false; }
    void SetCursor(int, const Vector2f&) override {}
    void SetTextureAnisotropicMode(int mode) override { Texture::SetAnisoFilteringMode(mode); }
    int GetMasterTextureLimit() override { return Texture::GetMasterTextureLimit(); }
    void SetMasterTextureLimit(int limit, bool reloadTextures) override
    {
        Texture::SetMasterTextureLimit(limit, reloadTextures);
    }
    bool HasLODGroupManager() override { return GetLODGroupManagerPtr() != nullptr; }
    void SetLODBias(float bias) override
    {
        if (LODGroupManager* manager = GetLODGroupManagerPtr())
            manager->SetLODBias(bias);
    }
    void SetMaximumLODLevel(int level) override
    {
        if (LODGroupManager* manager = GetLODGroupManagerPtr())
            manager->SetMaximumLOD(level);
    }

    ScreenMode GetRequestedScreenMode() override
    {
        // Without a manager the caller gets ScreenMode's own default values; with one, a field
        // that has no pending request reads -1.
        ScreenMode mode;
        if (ScreenManager* manager = GetScreenManagerPtr())
        {
            mode.width = manager->GetRequestedWidth();
            mode.height = manager->GetRequestedHeight();
            mode.fullScreen = manager->GetRequestedFullScreen();
            mode.refreshRate = manager->GetRequestedRefreshRate();
        }
        return mode;
    }
    ScreenMode GetCurrentScreenMode() override
    {
        ScreenMode mode;
        if (ScreenManager* manager = GetScreenManagerPtr())
        {
            ScreenResolution current = manager->CurrentResolution();
            mode.width = current.width;
            mode.height = current.height;
            mode.fullScreen = manager->IsFullScreen() ? 1 : 0;
            mode.refreshRate = current.refreshRate;
        }
        return mode;
    }
    void RequestSetResolution(int width, int height, bool fullScreen, int refreshRate) override
    {
        if (ScreenManager* manager = GetScreenManagerPtr())
            manager->QueueResolutionChange(width, height, fullScreen, refreshRate);
    }
};
} // namespace

void ScreenManager::QueueResolutionChange(int width, int height, bool fullScreen, int refreshRate)
{
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedFullScreen = fullScreen ? 1 : 0;
    m_RequestedRefreshRate = refreshRate;
}

bool ScreenManager::ApplyQueuedScreenChanges()
{
    bool resolutionApplied = false;
    // Both sides must be set. If either is -1, this branch is left out and a flag queued with the
    // size runs below as a lone full-screen change.
    if (m_RequestedWidth != -1 && m_RequestedHeight != -1)
    {
        ApplyResolution(m_RequestedWidth, m_RequestedHeight, m_RequestedFullScreen == 1,
                        m_RequestedRefreshRate);
        // ApplyResolution has already received the flag, so clearing it here keeps the test below
        // from running the same request a second time through ApplyFullScreen.
        m_RequestedWidth = m_RequestedHeight = m_RequestedFullScreen = m_RequestedRefreshRate = -1;
        resolutionApplied = true;
    }
    bool fullScreenApplied = false;
    if (m_RequestedFullScreen != -1)
    {
        ApplyFullScreen(m_RequestedFullScreen != 0);
        m_RequestedFullScreen = -1;
        fullScreenApplied = true;
    }
    return resolutionApplied || fullScreenApplied;
}

bool ScreenManager::ApplyResolution(int, int, bool, int)
{
    return false;
}

ScreenResolution ScreenManager::CurrentResolution()
{
    return ScreenResolution{ScreenWidth(), ScreenHeight(), 0};
}

void ScreenManager::SetCursorInsideWindow(bool inside)
{
    // Stored before the ShowCursor call, so an override that asks IsCursorInsideWindow sees the
    // new value.
    m_CursorInsideWindow = inside;
    ShowCursor(IsCursorShown());
}

void ScreenManager::StoreScreenSize(float width, float height)
{
    // Adding 0.5 before the cut rounds to the nearest pixel: 319.5 becomes 320 and 319.4 becomes
    // 319. The sides must not be negative.
    m_Width = uint32_t(width + 0.5f);
    m_Height = uint32_t(height + 0.5f);
}

void ScreenManager::EnableAutorotation(int maskBits, bool enabled)
{
    // With mask 1, enabling 8 gives 9; disabling 1 after that leaves 8.
    if (enabled)
        m_AllowedAutorotateMask |= maskBits;
    else
        m_AllowedAutorotateMask &= ~maskBits;
    const KavraShellCallbacks& shell = KavraGetShellCallbacks();
    if (shell.attemptRotationToDeviceOrientation != nullptr)
        shell.attemptRotationToDeviceOrientation();
}

void ScreenManager::SetAllowCursorLock(bool allow)
{
    m_AllowCursorLock = allow;
    if (!allow)
        LockCursor(false);
}

void ScreenManager::ApplyFullScreen(bool fullScreen)
{
    // The size is passed on unchanged, so only the full-screen state differs in the new request.
    if (IsFullScreen() != fullScreen)
        ApplyResolution(ScreenWidth(), ScreenHeight(), fullScreen, 0);
}

ScreenManager& InitScreenManager()
{
    if (s_ScreenManager == nullptr)
        s_ScreenManager = new ScreenManagerIPhone();
    return *s_ScreenManager;
}

void ReleaseScreenManager()
{
    delete s_ScreenManager;
    // Back to null, so that GetScreenManagerPtr reports the absence and a later InitScreenManager
    // can create a new instance.
    s_ScreenManager = nullptr;
}

ScreenManager& GetScreenManager()
{
    return *s_ScreenManager;
}

ScreenManager* GetScreenManagerPtr()
{
    return s_ScreenManager;
}

void InitAutorotationFromSettings()
{
    ScreenManager* manager = GetScreenManagerPtr();
    PlayerSettings* settings = GetPlayerSettingsPtr();
    if (manager == nullptr || settings == nullptr)
        return;
    // Bits are set or cleared one at a time, so bits outside these four keep their value. Each
    // call also lets the shell attempt a rotation.
    manager->EnableAutorotation(kAutorotateToPortrait, settings->m_AllowedAutorotateToPortrait);
    manager->EnableAutorotation(kAutorotateToPortraitUpsideDown,
                                settings->m_AllowedAutorotateToPortraitUpsideDown);
    manager->EnableAutorotation(kAutorotateToLandscapeRight, settings->m_AllowedAutorotateToLandscapeRight);
    manager->EnableAutorotation(kAutorotateToLandscapeLeft, settings->m_AllowedAutorotateToLandscapeLeft);
}

void ApplyDefaultOrientation(int settingCode)
{
    // The setting counts portrait, upside down, landscape right, landscape left.
    static const int kRequestForSetting[] = {kPortrait, kPortraitUpsideDown, kLandscapeRight, kLandscapeLeft};
    ScreenManager* manager = GetScreenManagerPtr();
    // The range test keeps the index inside the four-entry table; its upper limit has to follow
    // the table's length.
    if (manager != nullptr && settingCode >= 0 && settingCode <= 3)
        manager->RequestOrientation(kRequestForSetting[settingCode]);
}

ISettingsServices& GetScreenManagerSettingsServices()
{
    static ScreenManagerSettingsServices s_Services;
    return s_Services;
}
