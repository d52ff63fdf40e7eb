#pragma once

// The window in place of the phone's: a view that hosts a root view controller. Setting the root
// controller puts its view into the window (framed to the window), takes the previous root's view out,
// sends the appearance callbacks while the window is visible, turns the interface when the new
// controller does not allow the present orientation, and takes the status bar's look from the new
// controller. Hidden until made key and visible. Main thread only.

#include <memory>

#include "Platform/Host/View.h"

class ViewController;

class Window : public View
{
public:
    explicit Window(const CGRect& frame);
    ~Window() override;

    const std::shared_ptr<ViewController>& GetRootViewController() const { return m_RootViewController; }
    void SetRootViewController(std::shared_ptr<ViewController> controller);
    // The key window receives rotations.
    void MakeKeyAndVisible();

    // The key window, or null.
    static Window* GetKeyWindow();

private:
    std::shared_ptr<ViewController> m_RootViewController;
};

// The main screen's bounds in points for an interface orientation (the screen's portrait size, width
// and height swapped for landscape), its scale and its native scale (the scale where the screen has
// none).
CGRect HostMainScreenBounds(int interfaceOrientation);
double HostMainScreenScale();
double HostMainScreenNativeScale();
// The device profile's idiom: 0 phone, 1 tablet.
int HostUserInterfaceIdiom();
