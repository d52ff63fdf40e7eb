#pragma once

// The shell's process-wide flags and C functions: the program's entry sequence, the handlers installed
// before the run loop, the notification names and listener registration for plug-ins, the accessors
// through which the engine and plug-ins reach the delegate's objects, the font tables and the capture
// authorisation. Main thread only.

#include <cstdarg>
#include <functional>
#include <memory>
#include <string>

#include "Platform/Host/Application.h"
#include "Platform/Host/NotificationCenter.h"
#include "Platform/Host/ViewController.h"

// One byte each, set and read on the main thread.
extern bool gOSBaseline;
extern bool gOSVersion60;
extern bool gOSVersion70;
extern bool gOSVersion80;
extern bool gOSVersion81;
extern bool gOSVersion82;
extern bool gOSVersion90;
extern bool gGyroscopeFeature;
extern bool gGfxInited;
extern bool gEngineStarted;
extern bool gDidResignActive;
extern bool gStartScheduled;
extern bool gSkipPresent;

extern const char* const kKavraDidReceiveLocalNotification;
extern const char* const kKavraDidReceiveRemoteNotification;
extern const char* const kKavraDidRegisterForRemoteNotificationsWithDeviceToken;
extern const char* const kKavraDidFailToRegisterForRemoteNotificationsWithError;
extern const char* const kKavraOnOpenURL;
extern const char* const kKavraMainViewDidDisappear;
extern const char* const kKavraMainViewWillDisappear;
extern const char* const kKavraMainViewDidAppear;
extern const char* const kKavraMainViewWillAppear;
extern const char* const kKavraViewWillRotate;
extern const char* const kKavraViewDidRotate;

// The program: options (a bad one: its message and the usage, status 2), then the entry sequence and
// the run loop. 0 after termination or a quit asked by scripts, 1 after a start-up failure, 3 after a run
// in which a script raised or a level failed to load (the summary says how many).
int KavraMain(int argc, const char* const* argv);

void KavraInitShell();
void KavraInstallExceptionHandler();
void KavraUncaughtExceptionHandler(const HostException& exception);
// Ends the process at once (abort).
[[noreturn]] void KavraCrashHard();
// The console callback used when standard output is no file: the text goes to the platform log too.
int KavraLogToSystemConsole(int level, const char* format, va_list args);
void KavraEnableGyroscopeFeature();
// Forgets the splash, the added view-controller methods, the layer class and the orientations (a new
// run in the same process).
void KavraResetViewLayer();
// The six version flags from the version text; a text that is not a dotted number sets none.
void KavraComputeOSVersionFlags(const char* systemVersion);

// A listener provides only the callbacks it wants; each provided one observes its notification.
struct KavraLifecycleListener
{
    NotificationCallback didFinishLaunching;
    NotificationCallback didBecomeActive;
    NotificationCallback willResignActive;
    NotificationCallback didEnterBackground;
    NotificationCallback willEnterForeground;
    NotificationCallback willTerminate;
};
struct KavraAppDelegateListener : KavraLifecycleListener
{
    NotificationCallback didRegisterForRemoteNotificationsWithDeviceToken;
    NotificationCallback didFailToRegisterForRemoteNotificationsWithError;
    NotificationCallback didReceiveRemoteNotification;
    NotificationCallback didReceiveLocalNotification;
    NotificationCallback onOpenURL;
    NotificationCallback applicationDidReceiveMemoryWarning;
    NotificationCallback applicationSignificantTimeChange;
    NotificationCallback applicationWillChangeStatusBarFrame;
    NotificationCallback applicationWillChangeStatusBarOrientation;
};
struct KavraViewObserver
{
    NotificationCallback viewDidDisappear;
    NotificationCallback viewWillDisappear;
    NotificationCallback viewDidAppear;
    NotificationCallback viewWillAppear;
};
// The listener's address is its observer key.
void KavraRegisterLifecycleListener(const KavraLifecycleListener* listener);
void KavraRegisterAppDelegateListener(const KavraAppDelegateListener* listener);
void KavraAddViewNotificationObserver(const KavraViewObserver* observer);
void KavraRemoveViewNotificationObserver(const KavraViewObserver* observer);
void KavraPostMainViewNotification(const char* name);

// An object that answers messages by selector (method name): what plug-ins hand to the shell.
class KavraSelectorObject
{
public:
    virtual ~KavraSelectorObject() = default;
    virtual bool RespondsToSelector(const std::string& selector) const = 0;
    virtual void* PerformSelector(const std::string& selector, void* argument) = 0;
};

struct KavraDisplaySurfaceBase;

// The render plug-in delegate: the protocol (required "mainDisplayInited:" with the main display's
// surface; optional "onBeforeMainDisplaySurfaceRecreate:" with the RenderingSurfaceParams about to be
// used, "onAfterMainDisplaySurfaceRecreate", "onOrientationChange:" with the ScreenOrientation code,
// "onFrameResolved"; and the life-cycle messages "didFinishLaunching:", "didBecomeActive:",
// "willResignActive:", "didEnterBackground:", "willEnterForeground:", "willTerminate:" with the
// notification) and its base behaviour. A subclass answers what it implements and passes the rest to the
// base. The base keeps the surface (not owned; the record is rebuilt in place and stays valid) and, at
// "mainDisplayInited:", observes the application notification of each life-cycle message it answers.
class RenderPluginDelegate : public KavraSelectorObject
{
public:
    ~RenderPluginDelegate() override;
    // The base answers "mainDisplayInited:" only.
    bool RespondsToSelector(const std::string& selector) const override;
    void* PerformSelector(const std::string& selector, void* argument) override;
    virtual void mainDisplayInited(KavraDisplaySurfaceBase* surface);
    KavraDisplaySurfaceBase* mainDisplaySurface() const { return m_MainDisplaySurface; }

private:
    KavraDisplaySurfaceBase* m_MainDisplaySurface = nullptr;
    bool m_Observing = false;
};
void* KavraCallRenderDelegate(const char* selector);
void KavraCallRenderDelegateWithArg(const char* selector, void* argument);

// The delegate's views and controller: null before the launch has made the view hierarchy and after
// the delegate is gone.
void* KavraGetRootViewController();
// Presents the controller on the root view controller (nothing without one).
void KavraPresentOnRootViewController(const std::shared_ptr<ViewController>& controller, bool animated);
void* KavraGetKavraView();
void* KavraGetRootView();
int KavraCurrentOrientation();
// The system-version flags as kSystemVersionFlag* bits (Runtime/iOS/SystemFontCatalogue.h).
unsigned KavraSystemVersionFlags();

// Null-terminated static tables.
const char* const* KavraGetFontDirectories();
const char* const* KavraGetFallbackFontNames();

// kind 1 video, 2 audio: 0 not determined, 1 authorised, 2 anything else (denied, restricted), as the
// host's capture devices answer; any other kind gives 2.
int KavraCaptureAuthorizationStatus(int kind);
