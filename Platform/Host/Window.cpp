/*
 * Swaps a window's root controller with its callbacks in a fixed order, keeps track of the key
 * window, and answers questions about the main screen and device. The key window is one pointer
 * shared by the whole process. Visibility decides which appearance callbacks SetRootViewController
 * sends.
 */
#include "Platform/Host/Window.h"

#include <algorithm>

#include "Platform/Host/DeviceProfile.h"
#include "Platform/Host/Screen.h"
#include "Platform/Host/StatusBar.h"
#include "Platform/Host/ViewController.h"

namespace
{
Window* s_KeyWindow = nullptr;

bool IsLandscape(int orientation)
{
    return orientation == 3 || orientation == 4;
}
} // namespace

Window::Window(const CGRect& frame) : View(frame)
{
    SetHidden(true);
}

Window::~Window()
{
    // Another window may have become key since, and its pointer must stay.
    if (s_KeyWindow == this)
        s_KeyWindow = nullptr;
}

void Window::SetRootViewController(std::shared_ptr<ViewController> controller)
{
    if (controller == m_RootViewController)
        return;
    // Keeps the old controller alive to the end of the swap, since it still gets ViewDidDisappear
    // after its view has left.
    std::shared_ptr<ViewController> previous = std::move(m_RootViewController);
    bool visible = !IsHidden();
    if (previous && visible)
        previous->ViewWillDisappear(false);
    const std::shared_ptr<View>& view = controller ? controller->GetView() : nullptr;
    // The old view stays put when both controllers share it or when it has been moved to another
    // parent.
    if (previous && previous->GetView() && previous->GetView() != view &&
        previous->GetView()->GetSuperview() == this)
        previous->GetView()->RemoveFromSuperview();
    m_RootViewController = controller;
    if (controller)
    {
        if (view && view->GetSuperview() != this)
            AddSubview(view);
        if (view)
            view->SetFrame(GetBounds());
        if (visible)
            controller->ViewWillAppear(false);
        // A controller that does not allow the present orientation turns the interface, without its
        // rotation callbacks: to the device's orientation when allowed, else the first it allows.
        int current = StatusBar::Shared().orientation;
        if (!controller->AllowsInterfaceOrientation(current))
        {
            // 0 means that no orientation was found, and then nothing turns. With the device at 1
            // and a controller that allows just 3 and 4, the loop picks 3.
            int target = 0;
            int device = HostGetDeviceOrientation();
            if (controller->AllowsInterfaceOrientation(device))
                target = device;
            for (int o = 1; o <= 4 && target == 0; ++o)
                if (controller->AllowsInterfaceOrientation(o))
                    target = o;
            if (target != 0)
                HostRotateInterface(*this, target, false);
        }
        StatusBar::Shared().hidden = controller->PrefersStatusBarHidden();
        StatusBar::Shared().style = controller->PreferredStatusBarStyle();
    }
    if (previous && visible)
        previous->ViewDidDisappear(false);
    if (controller && visible)
        controller->ViewDidAppear(false);
}

void Window::MakeKeyAndVisible()
{
    s_KeyWindow = this;
    SetHidden(false);
}

Window* Window::GetKeyWindow()
{
    return s_KeyWindow;
}

CGRect HostMainScreenBounds(int interfaceOrientation)
{
    // Sorting the two sides makes the result independent of how the screen reports them: 1024x768
    // gives 768x1024 for orientation 1 and 1024x768 for 3.
    CGRect screen = Screen::MainScreen()->bounds();
    double width = std::min(screen.width, screen.height);
    double height = std::max(screen.width, screen.height);
    if (IsLandscape(interfaceOrientation))
        return CGRect{0.0, 0.0, height, width};
    return CGRect{0.0, 0.0, width, height};
}

double HostMainScreenScale()
{
    return Screen::MainScreen()->scale();
}

double HostMainScreenNativeScale()
{
    Screen* screen = Screen::MainScreen();
    return screen->respondsToNativeScale() ? screen->nativeScale() : screen->scale();
}

int HostUserInterfaceIdiom()
{
    return GetDeviceProfile().idiom == "pad" ? 1 : 0;
}
