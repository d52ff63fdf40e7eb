#pragma once

// View controllers in place of the phone's, with the part of the object runtime the shell uses on them:
// a class record per controller class whose bodies for five selectors can be added at run time (adding
// keeps a body the class itself already has, as the platform's class_addMethod does), looked up from
// the class to its superclasses. The interface orientation is the application's (the status bar's).
// Orientation values are the platform's interface orientations: 1 portrait, 2 portrait upside down,
// 3 landscape right, 4 landscape left; mask bit 1 << orientation. Main thread only.

#include <memory>

#include "Platform/Host/View.h"

class ViewController;
class Window;

enum class ViewControllerSelector
{
    kShouldAutorotateToInterfaceOrientation, // (orientation) -> bool; asked instead of the next two below 6.0
    kSupportedInterfaceOrientations,         // -> mask
    kShouldAutorotate,                       // -> bool
    kPrefersStatusBarHidden,                 // -> bool
    kPreferredStatusBarStyle,                // -> style
};
constexpr int kViewControllerSelectorCount = 5;
const char* ViewControllerSelectorName(ViewControllerSelector selector);

// One body type for the five selectors: bools answer 0 or 1; the argument is the orientation where the
// selector takes one, else 0.
using ViewControllerMethod = int (*)(ViewController& self, int argument);

class ViewControllerClass
{
public:
    // name: a literal. The class's own bodies are entered with AddMethod before first use.
    ViewControllerClass(const char* name, const ViewControllerClass* superclass);

    const char* GetName() const { return m_Name; }
    const ViewControllerClass* GetSuperclass() const { return m_Superclass; }
    // False, and nothing changes, when this class itself already has a body for the selector.
    bool AddMethod(ViewControllerSelector selector, const char* types, ViewControllerMethod body);
    ViewControllerMethod GetOwnMethod(ViewControllerSelector selector) const;
    // The type text the body was added with; null without a body.
    const char* GetOwnTypes(ViewControllerSelector selector) const;
    // This class's body or the nearest superclass's; null when none has one.
    ViewControllerMethod FindMethod(ViewControllerSelector selector) const;
    // Marks the bodies present now as the class's own, kept by ResetAddedMethods.
    void SealOwnMethods();
    // Forgets the bodies added after sealing (a new run in the same process).
    void ResetAddedMethods();

private:
    const char* m_Name;
    const ViewControllerClass* m_Superclass;
    ViewControllerMethod m_Methods[kViewControllerSelectorCount] = {};
    const char* m_Types[kViewControllerSelectorCount] = {};
    bool m_Sealed[kViewControllerSelectorCount] = {};
};

class ViewController
{
public:
    // "UIViewController": no bodies of its own; the platform's defaults answer.
    static ViewControllerClass& StaticClass();
    virtual const ViewControllerClass& GetClass() const { return StaticClass(); }

    ViewController() = default;
    virtual ~ViewController() = default;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    const std::shared_ptr<View>& GetView() const { return m_View; }
    void SetView(std::shared_ptr<View> view) { m_View = std::move(view); }
    void SetWantsFullScreenLayout(bool on) { m_WantsFullScreenLayout = on; }
    bool GetWantsFullScreenLayout() const { return m_WantsFullScreenLayout; }
    // The application's interface orientation.
    int GetInterfaceOrientation() const;

    // Through the class's bodies; without one the platform's defaults: portrait only, all four but
    // upside down on a phone and all four on a tablet, YES, NO, 0.
    bool ShouldAutorotateToInterfaceOrientation(int orientation);
    unsigned SupportedInterfaceOrientations();
    bool ShouldAutorotate();
    bool PrefersStatusBarHidden();
    int PreferredStatusBarStyle();
    // Whether the platform would turn the interface to the orientation under this controller (with
    // the application's mask for the window).
    bool AllowsInterfaceOrientation(int orientation);

    // Rotation (duration in seconds) and appearance callbacks; the platform's bodies do nothing.
    virtual void WillRotateToInterfaceOrientation(int orientation, double duration)
    {
        (void)orientation;
        (void)duration;
    }
    virtual void DidRotateFromInterfaceOrientation(int fromOrientation) { (void)fromOrientation; }
    virtual void ViewWillAppear(bool animated) { (void)animated; }
    virtual void ViewDidAppear(bool animated) { (void)animated; }
    virtual void ViewWillDisappear(bool animated) { (void)animated; }
    virtual void ViewDidDisappear(bool animated) { (void)animated; }

    // Turns the interface to the device's orientation when the key window's root controller allows it.
    static void AttemptRotationToDeviceOrientation();

    // Shows the controller over this one (its view covers this one's until it is dismissed): will and
    // did appear on it. Refused (logged) while this one already presents a controller or the controller
    // is presented elsewhere.
    void PresentViewController(std::shared_ptr<ViewController> controller, bool animated);
    // Takes down the controller this one presents; when it presents none, asks its presenter to take
    // it down. Will and did disappear on the dismissed one.
    void DismissViewController(bool animated);
    const std::shared_ptr<ViewController>& GetPresentedViewController() const { return m_Presented; }
    ViewController* GetPresentingViewController() const { return m_Presenting; }

private:
    std::shared_ptr<View> m_View;
    bool m_WantsFullScreenLayout = false;
    std::shared_ptr<ViewController> m_Presented;
    ViewController* m_Presenting = nullptr;
};

// The controller presented last and still shown (any presenter), or null.
std::shared_ptr<ViewController> HostLastPresentedViewController();

// The device turned (the event script's "rotate"): when the key window's root controller allows the
// orientation: will-rotate, the window's and root view's bounds swapped for a change between portrait
// and landscape, the status bar turned, layout, did-rotate. A refused orientation is kept as the
// device's and taken by a later AttemptRotationToDeviceOrientation.
void HostRotateDevice(int orientation);
int HostGetDeviceOrientation();
// Turns the interface of the window (bounds, status bar, layout); with callbacks the root controller
// hears will-rotate before and did-rotate after.
void HostRotateInterface(Window& window, int orientation, bool callbacks);
// Portrait device, portrait interface (a new run in the same process).
void HostResetOrientation();
