/*
 * Defines the view controllers' classes and the functions behind their orientation and status bar
 * selectors. Methods are attached to class objects at run time: a fixed-orientation class gets its
 * mask when first used, the base class gets its status bar methods from the constructor, and other
 * classes get theirs through the KavraAdd functions. Rotation callbacks pass through the base
 * controller to the KavraView and the keyboard. The status bar answers are cached until
 * KavraResetViewControllers clears them.
 */
#include "Classes/UI/KavraViewController.h"

#include "Classes/KavraDeviceServices.h"
#include "Classes/KavraShell.h"
#include "Classes/UI/InfoPlistValues.h"
#include "Classes/UI/KavraView.h"
#include "Classes/UI/OrientationSupport.h"
#include "Runtime/iOS/KavraEngineInterface.h"

bool gAutorotating = false;

namespace
{
// -1: not read yet.
int s_StatusBarHidden = -1;
int s_StatusBarStyle = -1;

// The mask is a template argument because a method is a plain function pointer with no room for
// data of its own.
template <int kMask> int FixedMask(ViewController&, int)
{
    return kMask;
}

// The mask goes in before the seal, so that it counts among the class's own methods.
ViewControllerClass& FixedClass(ViewControllerClass& cls, ViewControllerMethod mask)
{
    cls.AddMethod(ViewControllerSelector::kSupportedInterfaceOrientations, "I8@0:4", mask);
    cls.SealOwnMethods();
    return cls;
}
} // namespace

ViewControllerClass& KavraViewControllerBase::StaticClass()
{
    static ViewControllerClass s_Class("KavraViewControllerBase", &ViewController::StaticClass());
    return s_Class;
}

ViewControllerClass& KavraDefaultViewController::StaticClass()
{
    static ViewControllerClass s_Class("KavraDefaultViewController", &KavraViewControllerBase::StaticClass());
    return s_Class;
}

// kCode runs from 1 to 4 and picks both the name, at index kCode - 1, and the mask, 1 shifted by
// kCode: code 1 gives 2 and code 4 gives 16. The second static makes FixedClass run once, after
// s_Class is built.
template <int kCode> ViewControllerClass& KavraFixedOrientationViewController<kCode>::StaticClass()
{
    static const char* const kNames[] = {
        "KavraPortraitOnlyViewController", "KavraPortraitUpsideDownOnlyViewController",
        "KavraLandscapeLeftOnlyViewController", "KavraLandscapeRightOnlyViewController"};
    static ViewControllerClass s_Class(kNames[kCode - 1], &KavraViewControllerBase::StaticClass());
    static ViewControllerClass& s_Sealed = FixedClass(s_Class, &FixedMask<(1 << kCode)>);
    return s_Sealed;
}

// StaticClass is defined in this source file, so the four instantiations are made here for code
// that sees only the declaration.
template class KavraFixedOrientationViewController<1>;
template class KavraFixedOrientationViewController<2>;
template class KavraFixedOrientationViewController<3>;
template class KavraFixedOrientationViewController<4>;

KavraViewControllerBase::KavraViewControllerBase()
{
    // Adds to the shared base class, not to the object, and does so for each controller made; this
    // brings the methods back for the first controller after a reset.
    KavraAddStatusBarMethods(KavraViewControllerBase::StaticClass());
}

void KavraViewControllerBase::WillRotateToInterfaceOrientation(int orientation, double duration)
{
    // Stays in force for the whole rotation; DidRotateFromInterfaceOrientation turns animations on
    // again whatever was chosen here.
    View::SetAnimationsEnabled(KavraUseOSAutorotation());
    if (m_KavraView != nullptr)
        m_KavraView->willRotateTo(KavraOrientationFromUIKit(orientation).code);
    KeyboardDelegateStartReorientation();
    ViewController::WillRotateToInterfaceOrientation(orientation, duration);
}

void KavraViewControllerBase::DidRotateFromInterfaceOrientation(int fromOrientation)
{
    // Layout has to come before didRotate: it is KavraView's layout that notices the new bounds
    // and sets the flag didRotate checks to rebuild the surface.
    if (GetView())
        GetView()->LayoutSubviews();
    if (m_KavraView != nullptr)
        m_KavraView->didRotate();
    View::SetAnimationsEnabled(true);
    KeyboardDelegateFinishReorientation();
    ViewController::DidRotateFromInterfaceOrientation(fromOrientation);
}

void KavraViewControllerBase::ViewDidDisappear(bool animated)
{
    // The base class handles the event first, so observers of the notification see its work done;
    // the three methods below keep the same order.
    ViewController::ViewDidDisappear(animated);
    KavraPostMainViewNotification(kKavraMainViewDidDisappear);
}

void KavraViewControllerBase::ViewWillDisappear(bool animated)
{
    ViewController::ViewWillDisappear(animated);
    KavraPostMainViewNotification(kKavraMainViewWillDisappear);
}

void KavraViewControllerBase::ViewDidAppear(bool animated)
{
    ViewController::ViewDidAppear(animated);
    KavraPostMainViewNotification(kKavraMainViewDidAppear);
}

void KavraViewControllerBase::ViewWillAppear(bool animated)
{
    ViewController::ViewWillAppear(animated);
    KavraPostMainViewNotification(kKavraMainViewWillAppear);
}

std::shared_ptr<KavraViewControllerBase> KavraCreateFixedOrientationController(int code)
{
    switch (code)
    {
    case 1:
        return std::make_shared<KavraPortraitOnlyViewController>();
    case 2:
        return std::make_shared<KavraPortraitUpsideDownOnlyViewController>();
    case 3:
        return std::make_shared<KavraLandscapeLeftOnlyViewController>();
    case 4:
        return std::make_shared<KavraLandscapeRightOnlyViewController>();
    // Codes outside 1 to 4, including 5 for autorotation, have no fixed controller, so callers
    // must handle null.
    default:
        return nullptr;
    }
}

void KavraAddOrientationMethods(ViewControllerClass& cls, ViewControllerMethod shouldAutorotateToOrientation,
                                ViewControllerMethod supportedOrientations,
                                ViewControllerMethod shouldAutorotate)
{
    // The per-orientation question is only attached when gOSVersion60 is false; the mask and the
    // yes-or-no method below are attached in either case.
    if (!gOSVersion60)
        cls.AddMethod(ViewControllerSelector::kShouldAutorotateToInterfaceOrientation, "c12@0:4i8",
                      shouldAutorotateToOrientation);
    cls.AddMethod(ViewControllerSelector::kSupportedInterfaceOrientations, "I8@0:4", supportedOrientations);
    cls.AddMethod(ViewControllerSelector::kShouldAutorotate, "c8@0:4", shouldAutorotate);
}

void KavraAddStatusBarMethods(ViewControllerClass& cls)
{
    cls.AddMethod(ViewControllerSelector::kPrefersStatusBarHidden, "c8@0:4",
                  &KavraPrefersStatusBarHiddenImpl);
    cls.AddMethod(ViewControllerSelector::kPreferredStatusBarStyle, "i8@0:4",
                  &KavraPreferredStatusBarStyleImpl);
}

void KavraAddViewControllerMethods(ViewControllerClass& cls)
{
    KavraAddOrientationMethods(cls, &KavraShouldAutorotateToOrientationImpl, &KavraSupportedOrientationsImpl,
                               &KavraShouldAutorotateImpl);
    KavraAddStatusBarMethods(cls);
}

// A request of 5 accepts whichever orientations are allowed; any other request accepts only the
// orientation with the same code.
int KavraShouldAutorotateToOrientationImpl(ViewController&, int interfaceOrientation)
{
    KavraOrientation orientation = KavraOrientationFromUIKit(interfaceOrientation);
    int requested = KavraGetRequestedOrientation();
    if (requested == 5)
        return KavraIsOrientationAllowed(orientation.autorotationBit) ? 1 : 0;
    return requested == orientation.code ? 1 : 0;
}

int KavraSupportedOrientationsImpl(ViewController&, int)
{
    int requested = KavraGetRequestedOrientation();
    if (requested == 5)
    {
        unsigned mask = 0;
        // The allowed bits start one place lower than the orientation codes: code 1 is tested as 1
        // and code 3 as 4. The result is built with KavraOrientationMask instead, so the two
        // numberings must not be mixed.
        for (int code = 1; code <= 4; ++code)
            if (KavraIsOrientationAllowed(1 << (code - 1)))
                mask |= KavraOrientationMask(code);
        return int(mask);
    }
    if (requested >= 1 && requested <= 4)
        return int(KavraOrientationMask(requested));
    // For a request outside 1 to 5, the same mask as the portrait-only class: 1 shifted by 1.
    return 2;
}

int KavraShouldAutorotateImpl(ViewController&, int)
{
    return 1;
}

int KavraPrefersStatusBarHiddenImpl(ViewController&, int)
{
    // The property list is read on the first call only, and a missing or mistyped key counts as
    // hidden.
    if (s_StatusBarHidden < 0)
        s_StatusBarHidden = KavraInfoBool("UIStatusBarHidden", true) ? 1 : 0;
    return s_StatusBarHidden;
}

int KavraPreferredStatusBarStyleImpl(ViewController&, int)
{
    if (s_StatusBarStyle < 0)
    {
        std::string style = KavraInfoString("UIStatusBarStyle");
        // The two black styles give 1; any other text, and the empty string of a missing key,
        // gives 0.
        s_StatusBarStyle =
            style == "UIStatusBarStyleBlackOpaque" || style == "UIStatusBarStyleBlackTranslucent" ? 1 : 0;
    }
    return s_StatusBarStyle;
}

// Returns the shared state to what a new run expects: the next status bar query reads the property
// list again, and methods added at run time are taken off the six classes listed. Calling
// StaticClass here also creates a class that wasn't used before, which does no harm.
void KavraResetViewControllers()
{
    gAutorotating = false;
    s_StatusBarHidden = -1;
    s_StatusBarStyle = -1;
    for (ViewControllerClass* cls :
         {&KavraViewControllerBase::StaticClass(), &KavraDefaultViewController::StaticClass(),
          &KavraPortraitOnlyViewController::StaticClass(),
          &KavraPortraitUpsideDownOnlyViewController::StaticClass(),
          &KavraLandscapeLeftOnlyViewController::StaticClass(),
          &KavraLandscapeRightOnlyViewController::StaticClass()})
        cls->ResetAddedMethods();
}
