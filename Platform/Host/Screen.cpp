/*
 * Models the main screen and any external ones in a single owning list. The main screen is built
 * from the device profile on first use, and every lookup goes through that step, so it is always
 * first in the list. Connecting appends a screen, while disconnecting only clears a flag. Both
 * then post a notification with the screen as its object, and observers run before the call
 * returns.
 */
#include "Platform/Host/Screen.h"

#include <cstdlib>

#include "Platform/Host/DeviceProfile.h"
#include "Platform/Host/HostLog.h"
#include "Platform/Host/NotificationCenter.h"

const char* const kScreenDidConnectNotification = "UIScreenDidConnectNotification";
const char* const kScreenDidDisconnectNotification = "UIScreenDidDisconnectNotification";

namespace
{
// Every screen made in this run, connected or not, in order of creation (the main screen first).
std::vector<std::unique_ptr<Screen>>& AllScreens()
{
    static std::vector<std::unique_ptr<Screen>> s_Screens;
    return s_Screens;
}

int PixelsOf(double points, float scale)
{
    // The conversion drops any fraction: 333 points at scale 1.5 are 499.5, giving 499 pixels.
    return int(points * double(scale));
}
} // namespace

Screen::Screen(int id, double widthPoints, double heightPoints, float scale)
    : m_ID(id), m_WidthPoints(widthPoints), m_HeightPoints(heightPoints), m_Scale(scale)
{
    HostScreenMode native{PixelsOf(widthPoints, scale), PixelsOf(heightPoints, scale)};
    m_Modes.push_back(native);
    if (id != 0)
    {
        // External screens also offer half their native mode and start in it, as a television that
        // comes up in a lower mode until the application picks the preferred one.
        HostScreenMode half{native.width / 2, native.height / 2};
        if (half.width > 0 && half.height > 0)
            m_Modes.push_back(half);
    }
    // The last mode is the starting one: native for the main screen, half for an external one, so
    // 1280x720 starts at 640x360. A side of one pixel halves to 0, no half mode is added, and
    // native is used.
    m_CurrentMode = m_Modes.back();
}

bool Screen::respondsToNativeScale() const
{
    const DeviceProfile& profile = GetDeviceProfile();
    int major = profile.systemVersion && !profile.systemVersion->empty()
                    ? std::atoi(profile.systemVersion->c_str())
                    : 0;
    // atoi stops at the first dot, so "8.1.2" gives 8 and passes, while a missing or empty version
    // counts as 0 and does not.
    return major >= 8;
}

std::vector<Screen*> Screen::Screens()
{
    MainScreen();
    std::vector<Screen*> screens;
    for (const std::unique_ptr<Screen>& screen : AllScreens())
        if (screen->m_Connected)
            screens.push_back(screen.get());
    return screens;
}

Screen* Screen::MainScreen()
{
    std::vector<std::unique_ptr<Screen>>& all = AllScreens();
    if (all.empty())
    {
        // The profile is read only while the list is empty, so a later profile change does not
        // reach the main screen until ResetScreens.
        const DeviceProfile& profile = GetDeviceProfile();
        all.push_back(std::make_unique<Screen>(0, profile.screenWidthPoints, profile.screenHeightPoints,
                                               profile.scale));
    }
    return all.front().get();
}

Screen* Screen::Find(int id)
{
    MainScreen();
    for (const std::unique_ptr<Screen>& screen : AllScreens())
        if (screen->m_Connected && screen->m_ID == id)
            return screen.get();
    return nullptr;
}

Screen* Screen::Connect(int id, int widthPoints, int heightPoints, float scale)
{
    // Writing the scale test as !(scale > 0) also refuses NaN, which scale <= 0 would let through.
    if (id < 1 || widthPoints <= 0 || heightPoints <= 0 || !(scale > 0.0f))
    {
        HostLog("screen-connect %d %dx%d@%g: a screen needs an id of 1 or more and a positive size and scale",
                id, widthPoints, heightPoints, double(scale));
        return nullptr;
    }
    // Find also creates the main screen if needed, which keeps the external screen appended below
    // out of the front position. It sees connected screens only, so the id of a disconnected
    // screen can be used again and gets a new object.
    if (Find(id) != nullptr)
    {
        HostLog("screen-connect %d: that screen is connected already", id);
        return nullptr;
    }
    AllScreens().push_back(std::make_unique<Screen>(id, widthPoints, heightPoints, scale));
    Screen* screen = AllScreens().back().get();
    NotificationCenter::Default().Post(kScreenDidConnectNotification, screen);
    return screen;
}

bool Screen::Disconnect(int id)
{
    Screen* screen = id == 0 ? nullptr : Find(id);
    if (screen == nullptr)
    {
        HostLog(id == 0 ? "screen-disconnect 0: the main screen cannot be disconnected"
                        : "screen-disconnect %d: no such screen is connected",
                id);
        return false;
    }
    // Cleared before the post, so observers asking for the list no longer see this screen. The
    // object itself stays in AllScreens, so pointers to it remain valid until ResetScreens.
    screen->m_Connected = false;
    NotificationCenter::Default().Post(kScreenDidDisconnectNotification, screen);
    return true;
}

void Screen::ResetScreens()
{
    // Destroys every screen without posting, so no Screen pointer may be used afterwards; the next
    // lookup builds a new main screen.
    AllScreens().clear();
}
