/*
 * Drives the engine from the application's life cycle. DidFinishLaunching sets up the engine
 * without graphics, then the display, window and views; the first activation queues startKavra,
 * which adds graphics, shows the game and starts the display link. Later activations and
 * resignations switch focus and pause. The flags gStartScheduled, gEngineStarted and
 * gDidResignActive carry the state between these callbacks, so the order in which they change
 * matters.
 */
#include "Classes/KavraAppController.h"

#include "Classes/Kavra/DisplayManager.h"
#include "Classes/Kavra/FrameCapture.h"
#include "Classes/Kavra/GlesHelper.h"

#include <cstdio>
#include <map>

#include "Classes/Kavra/DisplayManager.h"
#include "Classes/KavraDeviceServices.h"
#include "Classes/KavraRendering.h"
#include "Classes/KavraShell.h"
#include "Classes/UI/KavraView.h"
#include "Classes/UI/SplashScreen.h"
#include "Platform/Host/Bundle.h"
#include "Platform/UiKit/UiKit.h"
#include "Platform/Host/DisplayLink.h"
#include "Platform/Host/MotionManager.h"
#include "Platform/Host/NotificationCenter.h"
#include "Platform/Host/StatusBar.h"
#include "Platform/Host/Window.h"
#include "Runtime/iOS/KavraEngineInterface.h"

// Defined here because the header only forward-declares the types its unique_ptr members own.
KavraAppController::KavraAppController() = default;

KavraAppController::~KavraAppController()
{
    KavraStopMotionSensors();
    releaseViewHierarchy();
}

KavraAppController* KavraAppController::Current()
{
    Application* application = Application::Shared();
    // Null also when the delegate is of another class.
    return application != nullptr ? dynamic_cast<KavraAppController*>(application->GetDelegate()) : nullptr;
}

bool KavraAppController::DidFinishLaunching(const LaunchOptions& options)
{
    std::puts("-> applicationDidFinishLaunching()");
    // Notifications that launched the application are queued before the engine is set up and,
    // unlike those received later, are not posted to the NotificationCenter.
    if (options.localNotification)
        KavraQueueLocalNotification(options.localNotification->c_str());
    if (options.remoteNotification)
        KavraQueueRemoteNotification(options.remoteNotification->c_str());
    HostBeginGeneratingDeviceOrientationNotifications();
    // The UI kit's classes join the runtime's images; its shader and renderer come up with graphics.
    uikit::InstallUiKit();
    if (!KavraInitEngineWithoutGraphics(Bundle::Main().GetBundlePath().c_str()))
    {
        // The process ends with status 1 once the run loop has unwound.
        if (Application* application = Application::Shared())
            application->Stop(1);
        return true;
    }
    // The API has to be chosen first: the rendering view is initialised with it, and only then
    // does the main display create its view.
    selectRenderingAPI();
    KavraRenderingView::InitializeForAPI(m_RenderingAPI);
    DisplayManager::Initialize();
    m_MainDisplay = DisplayManager::Instance()->mainDisplay();
    m_MainDisplay->createView(true, false);
    // The main display's window: its bounds, holding the root controller from createViewHierarchy on.
    m_Window = std::make_shared<Window>(HostMainScreenBounds(StatusBar::Shared().orientation));
    KeyboardDelegateInitialize();
    // Asserts the KavraView and the window, so both must exist by now.
    createViewHierarchy();
    // This hook sees the finished view hierarchy, but engine graphics come up only in startKavra.
    preStartKavra();
    return true;
}

void KavraAppController::DidBecomeActive()
{
    std::puts("-> applicationDidBecomeActive()");
    if (gEngineStarted)
    {
        // A pause set by scripts or plug-ins stays unless the application resigned in between.
        if (gDidResignActive)
            KavraSetPausedState(false);
        KavraSetFocus(true);
    }
    else if (!gStartScheduled)
    {
        // gEngineStarted is not raised until showGameUI, so this flag keeps a second activation in
        // the meantime from queuing another start.
        gStartScheduled = true;
        MainQueueAfter(0.0,
                       []
                       {
                           // The controller is looked up when the block runs instead of being
                           // captured, so one that is gone by then is not called.
                           if (KavraAppController* controller = Current())
                               controller->startKavra();
                       });
    }
    // Lowered last, because the pause decision above still needs it.
    gDidResignActive = false;
}

void KavraAppController::WillResignActive()
{
    std::puts("-> applicationWillResignActive()");
    if (gEngineStarted)
    {
        KavraSetFocus(false);
        KavraSetPausedState(true);
        KavraStopCurrentMovie();
        // One last frame without the pause test, so that the paused state is drawn.
        KavraRepaintOnResign();
    }
    // Raised only after the last frame, since callbackPresent drops presents while it is set.
    gDidResignActive = true;
}

void KavraAppController::DidEnterBackground()
{
    std::puts("-> applicationDidEnterBackground()");
}

void KavraAppController::WillEnterForeground()
{
    std::puts("-> applicationWillEnterForeground()");
    if (gEngineStarted)
        recreateGLESSurfaceIfNeeded();
}

void KavraAppController::DidReceiveMemoryWarning()
{
    std::puts("WARNING -> applicationDidReceiveMemoryWarning()");
}

void KavraAppController::SignificantTimeChange() {}

void KavraAppController::WillTerminate()
{
    std::puts("-> applicationWillTerminate()");
    KavraPrintRunSummary();
    // The surfaces hold the device's render surfaces and objects of their contexts: gone before the
    // device.
    if (KavraUsesHostGraphics())
        DisplayManager::Release();
    KavraShutdownEngine();
}

bool KavraAppController::OpenURL(const std::string& url, const std::string* sourceApplication,
                                 const std::string* annotation)
{
    // Only the parts the platform gave are in the dictionary.
    std::map<std::string, std::string> dictionary;
    // The dictionary is a local, so an observer that needs its contents after this method returns
    // must copy them.
    dictionary["url"] = url;
    if (sourceApplication != nullptr)
        dictionary["sourceApplication"] = *sourceApplication;
    if (annotation != nullptr)
        dictionary["annotation"] = *annotation;
    NotificationCenter::Default().Post(kKavraOnOpenURL, this, &dictionary);
    return true;
}

void KavraAppController::EngineQuitRequested()
{
    KavraSetQuitFlag();
}

void KavraAppController::DidReceiveLocalNotification(const std::string& notification)
{
    // Plug-ins are notified before the engine gets its copy.
    NotificationCenter::Default().Post(kKavraDidReceiveLocalNotification, this, &notification);
    KavraQueueLocalNotification(notification.c_str());
}

void KavraAppController::DidReceiveRemoteNotification(const std::string& notification)
{
    NotificationCenter::Default().Post(kKavraDidReceiveRemoteNotification, this, &notification);
    KavraQueueRemoteNotification(notification.c_str());
}

void KavraAppController::DidRegisterForRemoteNotificationsWithDeviceToken(const std::string& token)
{
    NotificationCenter::Default().Post(kKavraDidRegisterForRemoteNotificationsWithDeviceToken, this, &token);
    // The length goes along with the bytes, so a token containing a zero byte is not cut short.
    KavraSetDeviceToken(token.data(), int(token.size()));
}

void KavraAppController::DidFailToRegisterForRemoteNotificationsWithError(const std::string* error)
{
    // The plug-ins' notification carries the error's text; an error without one posts null.
    NotificationCenter::Default().Post(kKavraDidFailToRegisterForRemoteNotificationsWithError, this, error);
    KavraSetRemoteNotificationError(error != nullptr ? error->c_str() : nullptr);
}

void KavraAppController::startKavra()
{
    if (gEngineStarted)
        HandleAssertionFailure("-[KavraAppController startKavra:]", __FILE__, __LINE__,
                               "[KavraAppController startKavra:] called after Kavra has been initialized");
    // On failure gStartScheduled stays raised, so a later activation does not try again; the run
    // ends with status 1.
    if (!KavraInitEngineGraphics())
    {
        if (Application* application = Application::Shared())
            application->Stop(1);
        return;
    }
    DisplayManager::Instance()->updateDisplayListInKavra();
    // The splash is still up and its controller supplies the orientation for the rest of start-up;
    // showGameUI repeats the step with the root controller.
    updateOrientationFromController(SplashScreenController::Instance());
    KavraFinishEngineStartup();
    showGameUI();
    // Created after showGameUI, so the first frames are run there and not by the link.
    createDisplayLink();
    // The activation that queued this start gave no focus, as the engine was not running yet.
    KavraSetFocus(true);
}

void KavraAppController::recreateGLESSurfaceIfNeeded()
{
    if (m_KavraView)
        m_KavraView->recreateGLESSurfaceIfNeeded();
}

void KavraAppController::setRenderDelegate(std::unique_ptr<RenderPluginDelegate> delegate)
{
    // Takes ownership and destroys the previous delegate, so pointers obtained earlier from
    // renderDelegate() become invalid. Null removes the delegate.
    m_RenderDelegate = std::move(delegate);
}

void KavraAppController::CaptureNextPresentedFrame(const std::string& name, int line)
{
    (void)line;
    KavraRequestNamedCapture(name);
}
