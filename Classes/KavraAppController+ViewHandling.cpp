/*
 * Builds the window's view tree around one KavraView and swaps the controller that hosts it when
 * the orientation changes. At launch createViewHierarchy puts up the splash; showGameUI later
 * removes it and runs the first frames. After that, checkOrientationRequest compares the script's
 * request with the view and goes through orientKavra and onForcedOrientation to
 * transitionToViewController. gEngineStarted and gAutorotating decide which of these steps run.
 */
#include "Classes/KavraAppController.h"

#include "Classes/KavraDeviceServices.h"
#include "Platform/Host/TouchSource.h"
#include "Classes/KavraRendering.h"
#include "Classes/KavraShell.h"
#include "Classes/UI/ActivityIndicator.h"
#include "Classes/UI/InfoPlistValues.h"
#include "Classes/UI/KavraView.h"
#include "Classes/UI/KavraViewController.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/SplashScreen.h"
#include "Platform/Host/StatusBar.h"
#include "Platform/Host/Window.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/iOS/KavraEngineInterface.h"

namespace
{
// The line is an argument because __LINE__ written in here would name this helper; __FILE__ can
// stay inside, as the callers share this file.
void AssertViewHierarchy(bool condition, const char* method, int line, const char* text)
{
    if (!condition)
        HandleAssertionFailure(method, __FILE__, line, text);
}
} // namespace

KavraView* KavraAppController::initKavraView()
{
    // The result is dereferenced at once, so an override of initKavraViewImpl must not return
    // null.
    m_KavraView = initKavraViewImpl();
    m_KavraView->SetContentScaleFactor(HostMainScreenNativeScale());
    m_KavraView->SetAutoresizingMask(kViewAutoresizingFlexibleWidth | kViewAutoresizingFlexibleHeight);
    // The view scripted touches land on unless they name another.
    TouchSource::Shared().RegisterView("main", m_KavraView.get());
    return m_KavraView.get();
}

std::shared_ptr<KavraView> KavraAppController::initKavraViewImpl()
{
    return KavraView::CreateFromMainScreen();
}

void KavraAppController::createViewHierarchy()
{
    KavraAddViewControllerMethods(KavraDefaultViewController::StaticClass());
    AssertViewHierarchy(m_KavraView != nullptr, "-[KavraAppController createViewHierarchy]", __LINE__,
                        "_kavraView should be inited at this point");
    AssertViewHierarchy(m_Window != nullptr, "-[KavraAppController createViewHierarchy]", __LINE__,
                        "_window should be inited at this point");
    createViewHierarchyImpl();
    AssertViewHierarchy(m_RootView != nullptr, "-[KavraAppController createViewHierarchy]", __LINE__,
                        "createViewHierarchyImpl must assign _rootView");
    AssertViewHierarchy(m_RootController != nullptr, "-[KavraAppController createViewHierarchy]", __LINE__,
                        "createViewHierarchyImpl must assign _rootController");

    // By default this is the KavraView again, set twice; the calls matter when an override of
    // createViewHierarchyImpl assigns another root view.
    m_RootView->SetContentScaleFactor(HostMainScreenNativeScale());
    m_RootView->SetAutoresizingMask(kViewAutoresizingFlexibleWidth | kViewAutoresizingFlexibleHeight);
    m_RootController->SetWantsFullScreenLayout(true);
    m_RootController->SetView(m_RootView);
    if (auto* base = dynamic_cast<KavraViewControllerBase*>(m_RootController.get()))
        base->assignKavraView(m_KavraView.get());

    m_Window->MakeKeyAndVisible();
    // Animations stay off until the last step of showGameUI.
    View::SetAnimationsEnabled(false);

    KavraShowSplashScreen(*m_Window);
    if (SplashScreen* splash = SplashScreen::Instance())
        KavraShowActivityIndicator(*splash, int(KavraInfoInteger("Kavra_LoadingActivityIndicatorStyle", -1)));
}

void KavraAppController::createViewHierarchyImpl()
{
    m_RootView = m_KavraView;
    m_RootController = createRootViewController();
}

void KavraAppController::releaseViewHierarchy()
{
    // The indicator was put on the splash, so it goes first. Window, views and controllers are
    // left to their shared_ptr members.
    KavraHideActivityIndicator();
    KavraHideSplashScreen();
}

std::shared_ptr<ViewController> KavraAppController::createRootViewController()
{
    // On 8.0 or later, a request of 3 gives the fixed controller for 3, while 7 reports an error
    // and falls back to auto-rotation, so callers never receive null.
    int requested = KavraGetRequestedOrientation();
    if (!gOSVersion80 || requested == 5)
        return createAutorotatingKavraViewController();
    std::shared_ptr<ViewController> controller = createKavraViewControllerForOrientation(requested);
    // A code outside 1-4 was reported; the auto-rotating controller keeps the view hosted.
    return controller ? controller : createAutorotatingKavraViewController();
}

std::shared_ptr<ViewController> KavraAppController::createAutorotatingKavraViewController()
{
    auto controller = std::make_shared<KavraDefaultViewController>();
    controller->assignKavraView(m_KavraView.get());
    return controller;
}

std::shared_ptr<ViewController> KavraAppController::createKavraViewControllerForOrientation(int code)
{
    if (!gOSVersion80)
        return nullptr;
    std::shared_ptr<KavraViewControllerBase> controller = KavraCreateFixedOrientationController(code);
    if (!controller)
    {
        ErrorString("bad ScreenOrientation provided");
        return nullptr;
    }
    controller->assignKavraView(m_KavraView.get());
    return controller;
}

void KavraAppController::showGameUI()
{
    KavraHideActivityIndicator();
    KavraHideSplashScreen();
    // Runs before gEngineStarted is raised, so orientKavra skips KavraFinishRendering here. The
    // surface is rebuilt afterwards, on the view as the rotation left it.
    updateOrientationFromController(m_RootController.get());
    if (m_KavraView)
        m_KavraView->recreateGLESSurface();
    if (m_Window && m_RootView)
    {
        m_Window->AddSubview(m_RootView);
        m_Window->SetRootViewController(m_RootController);
        m_Window->BringSubviewToFront(m_RootView.get());
    }
    gEngineStarted = true;
    // Holds back the present of the first frame; the flag is lowered again before repaint, so that
    // the next frame can reach the screen.
    gSkipPresent = true;
    if (!KavraIsPausedState())
        KavraRepaintImmediate();
    gSkipPresent = false;
    repaint();
    View::SetAnimationsEnabled(true);
}

void KavraAppController::transitionToViewController(std::shared_ptr<ViewController> controller)
{
    // In UIKit a view belongs to one controller at a time, so the old one gives it up before the
    // new one takes it. The new controller must not be null.
    if (m_RootController)
        m_RootController->SetView(nullptr);
    controller->SetView(m_RootView);
    m_RootController = controller;
    if (m_Window)
        m_Window->SetRootViewController(controller);
    if (m_RootView)
        m_RootView->LayoutSubviews();
}

void KavraAppController::checkOrientationRequest()
{
    int requested = KavraGetRequestedOrientation();
    if (requested == 5)
    {
        // Later frames with a request of 5 skip the swap until a fixed orientation lowers the
        // flag.
        if (!gAutorotating)
        {
            transitionToViewController(createRootViewController());
            ViewController::AttemptRotationToDeviceOrientation();
        }
        gAutorotating = true;
        return;
    }
    // A request of 3 while the content is at 1 calls orientKavra(3); an equal request changes
    // nothing.
    if (m_KavraView && requested != m_KavraView->contentOrientation())
    {
        orientKavra(requested);
        gAutorotating = false;
    }
}

void KavraAppController::orientKavra(int code)
{
    if (gEngineStarted)
        KavraFinishRendering();
    // The keyboard's start hook, the controller swap and the status bar change are committed
    // together; the finish hook runs only after that commit.
    HostTransaction::Begin();
    KeyboardDelegateStartReorientation();
    onForcedOrientation(code);
    SetStatusBarOrientation(KavraOrientationToUIKit(code));
    HostTransaction::Commit();
    HostTransaction::Begin();
    KeyboardDelegateFinishReorientation();
    HostTransaction::Commit();
}

void KavraAppController::onForcedOrientation(int code)
{
    // The code goes only to the view. The new controller follows the script's request, which
    // createRootViewController reads again.
    if (m_KavraView)
        m_KavraView->willRotateTo(code);
    transitionToViewController(createRootViewController());
    if (m_KavraView)
        m_KavraView->didRotate();
}

void KavraAppController::updateOrientationFromController(ViewController* controller)
{
    if (controller == nullptr)
        return;
    // The controller answers in UIKit's numbering, while this path works in engine codes;
    // orientKavra converts back for the status bar.
    int code = KavraOrientationFromUIKit(controller->GetInterfaceOrientation()).code;
    KavraCallRenderDelegateWithArg("onOrientationChange:", &code);
    orientKavra(code);
}

void KavraAppController::recreateGLESSurface()
{
    if (m_KavraView)
        m_KavraView->recreateGLESSurface();
}

unsigned KavraAppController::SupportedInterfaceOrientationsForWindow(const Window* window)
{
    (void)window;
    return 30;
}
