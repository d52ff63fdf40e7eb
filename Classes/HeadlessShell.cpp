#include "Classes/HeadlessShell.h"

#include "Classes/Kavra/DisplayManager.h"
#include "Classes/KavraRendering.h"

#include <filesystem>

#include "Runtime/Foundation/Platform/PlayerPrefs.h"
#include "Runtime/Foundation/Utilities/PathNameUtility.h"
#include "Runtime/Scripting/ScriptMessageQueue.h"
#include "Runtime/iOS/GameCenter.h"
#include "Runtime/iOS/HardwareStatistics.h"
#include "Runtime/iOS/PlatformEvents.h"
#include "Runtime/iOS/ScreenKeyboard.h"
#include "Runtime/iOS/ScreenManager.h"
#include "Runtime/iOS/TouchInput.h"

HeadlessShellServices::HeadlessShellServices(const std::string& preferencesFolder)
{
    if (preferencesFolder.empty())
        return;
    // The store reads a relative path against the bundle's data folder; the folder the run names is the
    // caller's, so it is taken against the working directory here, once, as the bundle and home are.
    std::error_code ignored;
    const std::string folder =
        std::filesystem::absolute(preferencesFolder, ignored).lexically_normal().string();
    PlayerPrefs::SetStorePath(
        AppendPathName(folder.empty() ? preferencesFolder : folder, "preferences.bin").c_str());
    m_OwnsPreferencesPath = true;
}

HeadlessShellServices::~HeadlessShellServices()
{
    if (m_OwnsPreferencesPath)
        PlayerPrefs::SetStorePath("");
}

void HeadlessShellServices::HideScreenKeyboard()
{
    ::HideScreenKeyboard();
}

void HeadlessShellServices::DispatchPlatformEvents()
{
    ::DispatchPlatformEvents();
}

void HeadlessShellServices::DeliverQueuedScriptMessages()
{
    GetMessageQueue().DeliverAll();
}

void HeadlessShellServices::ProcessGameCenterCallbackQueue()
{
    DeliverOneSocialCallback();
}

void HeadlessShellServices::InitScreenManager()
{
    ::InitScreenManager();
}

void HeadlessShellServices::ReleaseScreenManager()
{
    ::ReleaseScreenManager();
}

WWW* HeadlessShellServices::StartHardwareStatisticsReport()
{
    WWW* request = nullptr;
    SendHardwareStatistics(request);
    return request;
}

int HeadlessShellServices::GetScreenWidth()
{
    ScreenManager* manager = GetScreenManagerPtr();
    return manager != nullptr ? manager->ScreenWidth() : 0;
}

int HeadlessShellServices::GetScreenHeight()
{
    ScreenManager* manager = GetScreenManagerPtr();
    return manager != nullptr ? manager->ScreenHeight() : 0;
}

void HeadlessShellServices::SetCursorInsideWindow(bool inside)
{
    if (ScreenManager* manager = GetScreenManagerPtr())
        manager->SetCursorInsideWindow(inside);
}

void HeadlessShellServices::SetAllowCursorLock(bool allow)
{
    if (ScreenManager* manager = GetScreenManagerPtr())
        manager->SetAllowCursorLock(allow);
}

bool HeadlessShellServices::ApplyPendingScreenChange()
{
    ScreenManager* manager = GetScreenManagerPtr();
    return manager != nullptr && manager->ApplyQueuedScreenChanges();
}

int HeadlessShellServices::GetDisplayCount()
{
    const int count = KavraDisplayCount();
    return count > 0 ? count : 1;
}

bool HeadlessShellServices::IsScreenManagerAlive() const
{
    return GetScreenManagerPtr() != nullptr;
}

void HeadlessShellServices::KavraNotifyFramerateChange(int framesPerSecond)
{
    ::KavraNotifyFramerateChange(framesPerSecond);
}

void HeadlessShellServices::ShutdownTouchInput()
{
    ::ShutdownTouchInput();
}
