#pragma once

// The view controllers that host the KavraView: the base (rotation hooks, appearance notifications),
// the auto-rotating default controller (whose orientation and status-bar methods are added at run
// time) and the four fixed-orientation controllers. Main thread only.

#include "Platform/Host/ViewController.h"

class KavraView;

// The root controller is the auto-rotating one installed for automatic rotation (5).
extern bool gAutorotating;

class KavraViewControllerBase : public ViewController
{
public:
    static ViewControllerClass& StaticClass();
    const ViewControllerClass& GetClass() const override { return StaticClass(); }

    // Adds the status-bar methods to KavraViewControllerBase (an existing body stays).
    KavraViewControllerBase();
    // Not held: the view lives for the process.
    void assignKavraView(KavraView* view) { m_KavraView = view; }
    KavraView* kavraView() const { return m_KavraView; }

    void WillRotateToInterfaceOrientation(int orientation, double duration) override;
    void DidRotateFromInterfaceOrientation(int fromOrientation) override;
    void ViewDidDisappear(bool animated) override;
    void ViewWillDisappear(bool animated) override;
    void ViewDidAppear(bool animated) override;
    void ViewWillAppear(bool animated) override;

private:
    KavraView* m_KavraView = nullptr;
};

// Auto-rotating; no methods of its own.
class KavraDefaultViewController : public KavraViewControllerBase
{
public:
    static ViewControllerClass& StaticClass();
    const ViewControllerClass& GetClass() const override { return StaticClass(); }
};

// The fixed-orientation controllers: each answers only the mask of its code (2, 4, 8, 16).
template <int kCode> class KavraFixedOrientationViewController : public KavraViewControllerBase
{
public:
    static ViewControllerClass& StaticClass();
    const ViewControllerClass& GetClass() const override { return StaticClass(); }
};
using KavraPortraitOnlyViewController = KavraFixedOrientationViewController<1>;
using KavraPortraitUpsideDownOnlyViewController = KavraFixedOrientationViewController<2>;
using KavraLandscapeLeftOnlyViewController = KavraFixedOrientationViewController<3>;
using KavraLandscapeRightOnlyViewController = KavraFixedOrientationViewController<4>;

// The fixed controller for a code 1-4, given the view; null for other codes.
std::shared_ptr<KavraViewControllerBase> KavraCreateFixedOrientationController(int code);

// KavraAddOrientationMethods with the default controller's bodies, then KavraAddStatusBarMethods.
void KavraAddViewControllerMethods(ViewControllerClass& cls);
// shouldAutorotateToInterfaceOrientation: (only below 6.0), supportedInterfaceOrientations,
// shouldAutorotate.
void KavraAddOrientationMethods(ViewControllerClass& cls, ViewControllerMethod shouldAutorotateToOrientation,
                                ViewControllerMethod supportedOrientations,
                                ViewControllerMethod shouldAutorotate);
void KavraAddStatusBarMethods(ViewControllerClass& cls);

// With the requested orientation 5 whether the orientation's bit is allowed, else whether the request
// is the orientation's code.
int KavraShouldAutorotateToOrientationImpl(ViewController& self, int interfaceOrientation);
// With 5 the mask of the allowed bits; with 1-4 the code's mask; anything else 2.
int KavraSupportedOrientationsImpl(ViewController& self, int);
int KavraShouldAutorotateImpl(ViewController& self, int);
// Info.plist "UIStatusBarHidden" (YES when absent), read once.
int KavraPrefersStatusBarHiddenImpl(ViewController& self, int);
// 1 for Info.plist "UIStatusBarStyle" "UIStatusBarStyleBlackOpaque" or
// "UIStatusBarStyleBlackTranslucent", else 0; read once.
int KavraPreferredStatusBarStyleImpl(ViewController& self, int);

// Forgets the added methods, the kept Info.plist answers and gAutorotating (a new run in the same
// process).
void KavraResetViewControllers();
