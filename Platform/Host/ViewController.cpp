/*
 * Answers the orientation and status bar questions put to view controllers, and carries out
 * interface turns and presentations. Each question looks for a body through the controller's class
 * record and falls back to a built-in default. A device turn is stored first, then checked by
 * AllowsInterfaceOrientation, and only then applied by HostRotateInterface. The device's
 * orientation lives here and the interface's in the shared StatusBar, so the two differ after a
 * refusal. A presenter owns what it presents and is pointed back to by a raw pointer, while a
 * separate weak list records the order of showing.
 */
#include "Platform/Host/ViewController.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Platform/Host/Application.h"
#include "Platform/Host/DeviceProfile.h"
#include "Platform/Host/HostLog.h"
#include "Platform/Host/StatusBar.h"
#include "Platform/Host/Window.h"

namespace
{
int s_DeviceOrientation = 1;

int Index(ViewControllerSelector selector)
{
    return int(selector);
}

bool IsLandscape(int orientation)
{
    return orientation == 3 || orientation == 4;
}

// Systems below 6.0 ask shouldAutorotateToInterfaceOrientation: instead of the mask.
bool SystemBelow6()
{
    const DeviceProfile& profile = GetDeviceProfile();
    // atoi stops at the first dot, so "5.1.1" gives 5 and "10.3" gives 10, which a text comparison
    // would order wrongly. Without a version set, the system counts as 6.0 or later.
    return profile.systemVersion && std::atoi(profile.systemVersion->c_str()) < 6;
}
} // namespace

const char* ViewControllerSelectorName(ViewControllerSelector selector)
{
    // Indexed by the enum's value, so the order must match ViewControllerSelector.
    static const char* const kNames[kViewControllerSelectorCount] = {
        "shouldAutorotateToInterfaceOrientation:", "supportedInterfaceOrientations", "shouldAutorotate",
        "prefersStatusBarHidden", "preferredStatusBarStyle"};
    return kNames[Index(selector)];
}

ViewControllerClass::ViewControllerClass(const char* name, const ViewControllerClass* superclass)
    : m_Name(name), m_Superclass(superclass)
{
}

bool ViewControllerClass::AddMethod(ViewControllerSelector selector, const char* types,
                                    ViewControllerMethod body)
{
    int i = Index(selector);
    // A null body is refused as well, because null marks an empty slot for the lookup and for
    // sealing.
    if (m_Methods[i] != nullptr || body == nullptr)
        return false;
    m_Methods[i] = body;
    // Only the pointer is kept, so the text must live as long as the class record.
    m_Types[i] = types;
    return true;
}

ViewControllerMethod ViewControllerClass::GetOwnMethod(ViewControllerSelector selector) const
{
    return m_Methods[Index(selector)];
}

const char* ViewControllerClass::GetOwnTypes(ViewControllerSelector selector) const
{
    return m_Types[Index(selector)];
}

ViewControllerMethod ViewControllerClass::FindMethod(ViewControllerSelector selector) const
{
    for (const ViewControllerClass* c = this; c != nullptr; c = c->m_Superclass)
        if (ViewControllerMethod method = c->GetOwnMethod(selector))
            return method;
    return nullptr;
}

void ViewControllerClass::SealOwnMethods()
{
    // A snapshot of the slots filled at this moment; calling it again later would also seal bodies
    // added in between.
    for (int i = 0; i < kViewControllerSelectorCount; ++i)
        m_Sealed[i] = m_Methods[i] != nullptr;
}

void ViewControllerClass::ResetAddedMethods()
{
    // An emptied slot lets FindMethod reach the superclass's body again, and after that the
    // default.
    for (int i = 0; i < kViewControllerSelectorCount; ++i)
        if (!m_Sealed[i])
        {
            m_Methods[i] = nullptr;
            m_Types[i] = nullptr;
        }
}

ViewControllerClass& ViewController::StaticClass()
{
    static ViewControllerClass s_Class("UIViewController", nullptr);
    return s_Class;
}

int ViewController::GetInterfaceOrientation() const
{
    return StatusBar::Shared().orientation;
}

bool ViewController::ShouldAutorotateToInterfaceOrientation(int orientation)
{
    if (ViewControllerMethod method =
            GetClass().FindMethod(ViewControllerSelector::kShouldAutorotateToInterfaceOrientation))
        return method(*this, orientation) != 0;
    return orientation == 1;
}

unsigned ViewController::SupportedInterfaceOrientations()
{
    if (ViewControllerMethod method =
            GetClass().FindMethod(ViewControllerSelector::kSupportedInterfaceOrientations))
        return unsigned(method(*this, 0));
    // Mask 30 is bits 1 to 4 (2 + 4 + 8 + 16); 26 leaves out 4, the bit of orientation 2.
    return HostUserInterfaceIdiom() == 1 ? 30u : 26u;
}

bool ViewController::ShouldAutorotate()
{
    if (ViewControllerMethod method = GetClass().FindMethod(ViewControllerSelector::kShouldAutorotate))
        return method(*this, 0) != 0;
    return true;
}

bool ViewController::PrefersStatusBarHidden()
{
    if (ViewControllerMethod method = GetClass().FindMethod(ViewControllerSelector::kPrefersStatusBarHidden))
        return method(*this, 0) != 0;
    return false;
}

int ViewController::PreferredStatusBarStyle()
{
    if (ViewControllerMethod method = GetClass().FindMethod(ViewControllerSelector::kPreferredStatusBarStyle))
        return method(*this, 0);
    return 0;
}

bool ViewController::AllowsInterfaceOrientation(int orientation)
{
    if (orientation < 1 || orientation > 4)
        return false;
    // On these systems the single answer decides; ShouldAutorotate and both masks are not
    // consulted.
    if (SystemBelow6())
        return ShouldAutorotateToInterfaceOrientation(orientation);
    // All four orientations, so without an application delegate the controller's own mask decides
    // alone.
    unsigned windowMask = 30;
    Application* application = Application::Shared();
    if (application != nullptr && application->GetDelegate() != nullptr)
        windowMask =
            application->GetDelegate()->SupportedInterfaceOrientationsForWindow(Window::GetKeyWindow());
    // The orientation's bit must be in both masks: with 26 from the controller and 24 from the
    // delegate, orientation 3 (bit 8) passes and orientation 1 (bit 2) is refused.
    return ShouldAutorotate() && (SupportedInterfaceOrientations() & windowMask & (1u << orientation)) != 0;
}

void ViewController::AttemptRotationToDeviceOrientation()
{
    Window* window = Window::GetKeyWindow();
    if (window == nullptr || !window->GetRootViewController())
        return;
    int device = s_DeviceOrientation;
    // An orientation the interface already has is skipped, so the rotation callbacks do not run
    // for it.
    if (device != StatusBar::Shared().orientation &&
        window->GetRootViewController()->AllowsInterfaceOrientation(device))
        HostRotateInterface(*window, device, true);
}

namespace
{
// Every controller shown by PresentViewController, oldest first.
std::vector<std::weak_ptr<ViewController>>& PresentedControllers()
{
    // Weak entries, so being listed here does not keep a controller alive.
    static std::vector<std::weak_ptr<ViewController>> s_Presented;
    return s_Presented;
}
} // namespace

void ViewController::PresentViewController(std::shared_ptr<ViewController> controller, bool animated)
{
    if (controller == nullptr)
        return;
    // Each controller presents at most one other, so a further one has to be presented from the
    // topmost of the chain.
    if (m_Presented != nullptr || controller->m_Presenting != nullptr || controller.get() == this)
    {
        HostLog("Attempt to present a view controller while a presentation is in progress (ignored)");
        return;
    }
    // Runs before the links are set: here the presenter does not yet report this controller, while
    // ViewDidAppear finds both links in place.
    controller->ViewWillAppear(animated);
    m_Presented = controller;
    controller->m_Presenting = this;
    PresentedControllers().push_back(controller);
    controller->ViewDidAppear(animated);
}

void ViewController::DismissViewController(bool animated)
{
    if (m_Presented == nullptr)
    {
        // The presenter may release the last reference to this controller during the call, so no
        // member is touched afterwards.
        if (m_Presenting != nullptr)
            m_Presenting->DismissViewController(animated);
        return;
    }
    // A controller the dismissed one presents goes first.
    if (m_Presented->m_Presented != nullptr)
        m_Presented->DismissViewController(animated);
    // The local reference keeps the controller alive through both callbacks. In ViewWillDisappear
    // the presenter already reports nothing presented, while the controller's link back still
    // stands.
    std::shared_ptr<ViewController> dismissed = std::move(m_Presented);
    m_Presented = nullptr;
    dismissed->ViewWillDisappear(animated);
    dismissed->m_Presenting = nullptr;
    std::vector<std::weak_ptr<ViewController>>& shown = PresentedControllers();
    shown.erase(std::remove_if(shown.begin(), shown.end(),
                               [&](const std::weak_ptr<ViewController>& entry) {
                                   std::shared_ptr<ViewController> live = entry.lock();
                                   // Entries whose controller has died are swept out along with
                                   // the dismissed one.
                                   return live == nullptr || live == dismissed;
                               }),
                shown.end());
    dismissed->ViewDidDisappear(animated);
}

std::shared_ptr<ViewController> HostLastPresentedViewController()
{
    std::vector<std::weak_ptr<ViewController>>& shown = PresentedControllers();
    while (!shown.empty())
    {
        // Dead entries are dropped from the end until a live one turns up; those further down stay
        // until a later sweep reaches them.
        if (std::shared_ptr<ViewController> live = shown.back().lock(); live != nullptr)
            return live;
        shown.pop_back();
    }
    return nullptr;
}

void HostRotateInterface(Window& window, int orientation, bool callbacks)
{
    int from = StatusBar::Shared().orientation;
    // This copy holds the controller through the whole turn, even if a callback gives the window
    // another root.
    std::shared_ptr<ViewController> controller = window.GetRootViewController();
    if (callbacks && controller)
        controller->WillRotateToInterfaceOrientation(orientation, 0.3);
    // Only a change between portrait and landscape swaps the sides: 320 x 480 becomes 480 x 320
    // from 1 to 3, while 3 to 4 keeps the size.
    if (IsLandscape(from) != IsLandscape(orientation))
    {
        const CGRect& bounds = window.GetBounds();
        CGRect frame = window.GetFrame();
        window.SetFrame(CGRect{frame.x, frame.y, bounds.height, bounds.width});
    }
    // Set between the callbacks: will-rotate still reads the old orientation from
    // GetInterfaceOrientation, while layout and did-rotate read the new one.
    StatusBar::Shared().orientation = orientation;
    if (controller && controller->GetView())
    {
        View& root = *controller->GetView();
        root.SetFrame(window.GetBounds());
        // SetFrame marks layout only when the size changes, so a turn from 3 to 4 would otherwise
        // lay out nothing.
        root.SetNeedsLayout();
        root.LayoutIfNeeded();
    }
    if (callbacks && controller)
        controller->DidRotateFromInterfaceOrientation(from);
}

void HostRotateDevice(int orientation)
{
    if (orientation < 1 || orientation > 4)
        return;
    // Stored ahead of the checks, so the turn is remembered even with no key window or root
    // controller.
    s_DeviceOrientation = orientation;
    Window* window = Window::GetKeyWindow();
    if (window == nullptr || !window->GetRootViewController())
        return;
    if (orientation == StatusBar::Shared().orientation)
        return;
    if (!window->GetRootViewController()->AllowsInterfaceOrientation(orientation))
        return;
    HostRotateInterface(*window, orientation, true);
}

int HostGetDeviceOrientation()
{
    return s_DeviceOrientation;
}

void HostResetOrientation()
{
    s_DeviceOrientation = 1;
    // Assigning a fresh StatusBar puts all of its state back to the defaults, not just the
    // orientation.
    StatusBar::Shared() = StatusBar();
    View::SetAnimationsEnabled(true);
}
