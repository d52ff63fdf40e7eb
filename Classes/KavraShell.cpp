/*
 * Takes the program from its command line to its exit status: it parses the host options, prepares
 * the host environment, hands the shell's functions to the engine, runs the application and then
 * puts the process's shared state back. The order matters throughout: old state is cleared before
 * start-up, the engine's callbacks are in place before the application runs, and they are
 * withdrawn only after the engine has shut down. KavraMain clears the engine's statics last, once
 * everything held by RunProgram is gone. The remaining functions serve the engine and plugins,
 * registering listeners with the notification center, calling the render delegate, and looking up
 * views through the current app controller, with null or 0 as the answer while there is none.
 */
#include "Classes/KavraShell.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Classes/HeadlessShell.h"
#include "Classes/Kavra/CameraCapture.h"
#include "Classes/Kavra/DisplayManager.h"
#include "Classes/Kavra/FrameCapture.h"
#include "Classes/Kavra/GlesHelper.h"
#include "Classes/Kavra/WWWConnection.h"
#include "Classes/KavraAppController.h"
#include "Classes/KavraDeviceServices.h"
#include "Classes/KavraRendering.h"
#include "Classes/UI/Keyboard.h"
#include "Classes/UI/KavraView.h"
#include "Classes/UI/KavraViewController.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/SplashScreen.h"
#include "Platform/Host/ViewController.h"
#include "Platform/Host/Bundle.h"
#include "Platform/Host/CaptureDevice.h"
#include "Platform/Host/DeviceProfile.h"
#include "Platform/Host/HostEnvironment.h"
#include "Platform/Host/GameControllers.h"
#include "Platform/Host/HostLog.h"
#include "Platform/Host/LocationManager.h"
#include "Platform/Host/MotionManager.h"
#include "Platform/Host/TouchSource.h"
#include "Platform/Host/NullSurface.h"
#include "Platform/Host/Screen.h"
#include "Platform/VideoShare/VideoShare.h"
#include "Platform/VideoShare/VideoShareEvents.h"
#include "Managed/KavraEngine/ManagedImages.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Player/PlayerLoop/PlayerInit.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Scripting/Bindings/ApplicationHost.h"
#include "Runtime/Scripting/ScriptRandom.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/iOS/DeviceIdentity.h"
#include "Runtime/iOS/KavraEngineInterface.h"
#include "Runtime/iOS/KavraShellCallbacks.h"
#include "Runtime/iOS/MotionInput.h"
#include "Runtime/iOS/TouchInput.h"
#include "Runtime/iOS/PlatformUtilities.h"
#include "Runtime/iOS/ScreenManagerIPhone.h"
#include "Runtime/iOS/SystemFontCatalogue.h"

// KavraInitShell sets this one without a version test; the numbered flags after it follow the
// reported system version.
bool gOSBaseline = false;
bool gOSVersion60 = false;
bool gOSVersion70 = false;
bool gOSVersion80 = false;
bool gOSVersion81 = false;
bool gOSVersion82 = false;
bool gOSVersion90 = false;
bool gGyroscopeFeature = false;
bool gGfxInited = false;
bool gEngineStarted = false;
bool gDidResignActive = false;
bool gStartScheduled = false;
bool gSkipPresent = false;

// A listener hears an event only when it is posted under the name used at registration, so posters
// and the registration functions below share these constants.
const char* const kKavraDidReceiveLocalNotification = "kKavraDidReceiveLocalNotification";
const char* const kKavraDidReceiveRemoteNotification = "kKavraDidReceiveRemoteNotification";
const char* const kKavraDidRegisterForRemoteNotificationsWithDeviceToken =
    "kKavraDidRegisterForRemoteNotificationsWithDeviceToken";
const char* const kKavraDidFailToRegisterForRemoteNotificationsWithError =
    "kKavraDidFailToRegisterForRemoteNotificationsWithError";
const char* const kKavraOnOpenURL = "kKavraOnOpenURL";
const char* const kKavraMainViewDidDisappear = "kKavraMainViewDidDisappear";
const char* const kKavraMainViewWillDisappear = "kKavraMainViewWillDisappear";
const char* const kKavraMainViewDidAppear = "kKavraMainViewDidAppear";
const char* const kKavraMainViewWillAppear = "kKavraMainViewWillAppear";
const char* const kKavraViewWillRotate = "kKavraViewWillRotate";
const char* const kKavraViewDidRotate = "kKavraViewDidRotate";

namespace
{
// The script's video-kit line: the kit becomes available (or not) and announces it.
void DeliverVideoKitEvent(bool available)
{
    // Set before the announcement, so a handler that asks for the availability during the event
    // already sees the new value.
    videoshare::SetAvailability(available ? videoshare::Availability::kReady
                                          : videoshare::Availability::kNotSupported);
    videoshare::RaiseAvailabilityChanged(available);
}

// The handler that was in place before the shell's own, called after it; null when there was none.
UncaughtExceptionHandler s_PreviousExceptionHandler = nullptr;
// A run that went to its end but in which a script raised or a level failed to load.
constexpr int kRunFailedStatus = 3;
// The address printed as the registered managed modules: no modules are registered separately here.
const int kRegisteredManagedModules = 0;

std::unique_ptr<ApplicationDelegate> MakeAppController()
{
    return std::make_unique<KavraAppController>();
}

void ResetShellFlags()
{
    gOSBaseline = gOSVersion60 = gOSVersion70 = gOSVersion80 = gOSVersion81 = gOSVersion82 = gOSVersion90 =
        false;
    gGyroscopeFeature = gGfxInited = gEngineStarted = gDidResignActive = gStartScheduled = gSkipPresent =
        false;
}

// An empty callback registers nothing, so a listener need fill in only the events it wants. The
// observer's address is the identity by which it can be removed later.
void Observe(const void* observer, const char* name, const NotificationCallback& callback)
{
    if (callback)
        NotificationCenter::Default().AddObserver(observer, name, callback);
}

// The host's shell services with the device generation of the profile.
class ShellServices : public HeadlessShellServices
{
public:
    using HeadlessShellServices::HeadlessShellServices;
    int GetDeviceGeneration() override { return KavraDeviceGeneration(); }
};

// The engine keeps the argument vector for the process. The copies are the C library's, not the
// engine's: they outlive the engine's allocators and a later run in the same process frees them safely.
constexpr int kMaxEngineArguments = 256;
// The extra slot keeps the array null-terminated even with all 256 arguments in use.
char* s_EngineArgv[kMaxEngineArguments + 1];

int CopyEngineArguments(const std::vector<std::string>& arguments)
{
    // Releases the copies of an earlier run; on the first run each slot is null, which free
    // accepts. Clearing all slots also supplies the terminator: after three arguments, slot 3 is
    // still null.
    for (char*& argument : s_EngineArgv)
    {
        std::free(argument);
        argument = nullptr;
    }
    int count = 0;
    for (const std::string& argument : arguments)
    {
        if (count == kMaxEngineArguments)
        {
            HostLog("More than %d engine arguments; the rest are ignored", kMaxEngineArguments);
            break;
        }
        s_EngineArgv[count++] = ::strdup(argument.c_str());
    }
    return count;
}

// Everything the program holds lives in here, so that it is gone before the engine's static clean-up
// takes the allocators away.
int RunProgram(int argc, const char* const* argv)
{
    // The exit status is 2 for bad options or a host environment that can't be configured, and 0
    // or 1 for a metadata export. It is -1 when the engine's command line handling returns false,
    // and otherwise the application's own status, with 3 in place of 0 if the run had failures.
    HostOptions options;
    std::string error;
    if (!ParseHostOptions(argc, argv, options, error))
    {
        HostLog("%s\n%s", error.c_str(), kHostUsage);
        return 2;
    }
    // The export needs only the static runtime and the managed images. It returns before the host
    // environment is configured, so the teardown at the end of this function is not needed for it.
    if (!options.metadataFolder.empty())
    {
        InitializeStaticRuntime();
        kavraengine::RegisterManagedImages();
        return WriteScriptingMetadataToFolder(options.metadataFolder) ? 0 : 1;
    }
    // The last early return. Past this point each path runs down to the teardown, which undoes
    // what is set up from here on; a new return in between would skip it.
    if (!ConfigureHostEnvironment(options, error))
    {
        HostLog("%s", error.c_str());
        return 2;
    }
    // A run on the virtual clock draws the same script random numbers every time.
    if (options.clock == HostClockMode::kVirtual)
        ScriptRandomSeed(options.seed);

    // The gameplay-video client writes its sharing manifests into the application's temporary folder.
    videoshare::Initialize(HostHomeDirectory() + "/tmp");
    // Only the starting state, set once the client is initialized. DeliverVideoKitEvent can change
    // it while the application runs.
    switch (options.videoShare)
    {
    case HostVideoShare::kAvailable:
        videoshare::SetAvailability(videoshare::Availability::kReady);
        break;
    case HostVideoShare::kUnsupported:
        videoshare::SetAvailability(videoshare::Availability::kNotSupported);
        break;
    case HostVideoShare::kNotReady:
        videoshare::SetAvailability(videoshare::Availability::kNotReady);
        break;
    }
    // The program can run more than once in a process, so globals left by an earlier run are
    // cleared first. This has to precede KavraInitShell, which sets the version flags anew.
    ResetShellFlags();
    ResetDeviceIdentityCache();
    // The script's video-kit line reaches the kit through the shell.
    SetVideoKitEventHandler(&DeliverVideoKitEvent);
    ResetPlatformUtilities();
    ResetScreenState();
    KavraResetViewLayer();
    KavraResetSelectedRenderingAPI();
    // Real contexts and the device of the API unless the run has no GPU.
    KavraSetHostGraphics(options.api != HostRenderingAPI::kNone);
    KavraStartFrameCapture(options);
    // The name must match the one given to Application::Run below, which picks the delegate class
    // by it.
    RegisterApplicationDelegateClass("KavraAppController", &MakeAppController);
    ConsolePrintCallback consoleBefore = GetConsolePrintCallback();

    // May replace the console print callback, which is why the current one was saved just before.
    // It is put back during the teardown.
    KavraInitShell();
    int engineArgc = CopyEngineArguments(options.engineArguments);
    // Kept when KavraHandleCommandLine returns false: the application is then skipped, but the
    // teardown still runs.
    int status = -1;
    if (KavraHandleCommandLine(engineArgc, s_EngineArgv))
    {
        // The managed images go to the runtime before it starts; the engine's own start-up registers the
        // native modules.
        kavraengine::RegisterManagedImages();
        HostLog("-> registered managed modules %p\n", static_cast<const void*>(&kRegisteredManagedModules));
        KavraEnableGyroscopeFeature();
        // A write to a closed pipe or socket then fails with an error at the call instead of
        // ending the process.
        std::signal(SIGPIPE, SIG_IGN);

        // The engine is given the addresses of this object and of the two callback tables below,
        // all local to this block. Each registration is therefore set to null again before the
        // block ends.
        ShellServices shell(options.preferencesFolder);
        SetShellServices(&shell);
        KavraShellCallbacks callbacks;
        callbacks.selectedRenderingAPI = &KavraSelectedRenderingAPI;
        callbacks.notifyGfxInited = &KavraNotifyGfxInited;
        callbacks.notifyPresent = &KavraNotifyPresent;
        callbacks.getMainEAGLContext = &KavraGetMainEAGLContext;
        callbacks.getMainDisplayEAGLContext = &KavraGetMainDisplayEAGLContext;
        callbacks.initMainDisplayRendering = &KavraInitMainDisplayRendering;
        callbacks.setCurrentEAGLContext = &SetCurrentEAGLContext;
        callbacks.createsGraphicsDevice = &KavraUsesHostGraphics;
        callbacks.getMetalDevice = &KavraGetMetalDevice;
        callbacks.getMetalBundle = &KavraGetMetalBundle;
        callbacks.getMainMetalSurfaceObject = &KavraGetMainMetalSurfaceObject;
        callbacks.startFrameRendering = &KavraStartFrameRendering;
        callbacks.osAtLeast8_1 = [] { return gOSVersion81; };
        callbacks.osVersionFlags = &KavraSystemVersionFlags;
        callbacks.isDisplayAvailable = &KavraIsDisplayAvailable;
        callbacks.startMotionSensors = &KavraStartMotionSensors;
        callbacks.stopGyro = &KavraStopGyro;
        callbacks.pollMotionSensors = &KavraPollMotionSensors;
        callbacks.isGyroAvailable = &KavraIsGyroAvailable;
        callbacks.setGyroUpdateInterval = &KavraSetGyroUpdateInterval;
        callbacks.pollGameControllers = &KavraPollGameControllers;
        callbacks.getKavraView = &KavraGetKavraView;
        callbacks.setCompensateSensors = &KavraSetCompensateSensors;
        // The host's location service reports to the shell's delegate.
        LocationManager::Shared().SetDelegate(&KavraGetLocationServiceDelegate());
        callbacks.fontDirectories = &KavraGetFontDirectories;
        callbacks.fallbackFontNames = &KavraGetFallbackFontNames;
        callbacks.attemptRotationToDeviceOrientation = &KavraAttemptRotationToDeviceOrientation;
        callbacks.presentOnRootViewController = &KavraPresentOnRootViewController;
        KavraSetShellCallbacks(&callbacks);
        DisplayHostFunctions displays;
        displays.renderingSize = &KavraGetDisplayRenderingSize;
        displays.renderBuffers = &KavraGetDisplayRenderBuffers;
        displays.setRenderingResolution = &KavraSetDisplayRenderingResolution;
        SetDisplayHostFunctions(&displays);
        // Each of these three installations has its removal after the engine's shutdown; a new one
        // needs both halves.
        KavraInstallWWWConnectionLayer();
        KavraInstallKeyboardFunctions();
        KavraInstallWebCamCapture();

        status = Application::Run(argc, argv, "KavraAppController");
        KavraFinishFrameCapture(!KavraUsesHostGraphics());
        DisplayManager::Release();
        KeyboardDelegate::Release();
        if (KavraQuitWasRequested())
            KavraPrintRunSummary();
        // Only a status of 0 is replaced, so a failure already reported by the application keeps
        // its own number.
        if (status == 0 && KavraRunHadFailures())
            status = kRunFailedStatus;
        // After a quit asked by scripts (or a failed start-up) the engine shuts down here, with the run
        // loop and the delegate gone; after termination this does nothing more.
        KavraShutdownEngine();
        // The main context outlives the device, whose destruction still deletes its objects.
        KavraReleaseMainContext();
        // The layers and callbacks are withdrawn only now, so that code running during the
        // engine's shutdown can still reach them, and before the local tables go out of scope.
        KavraRemoveWWWConnectionLayer();
        KavraRemoveKeyboardFunctions();
        KavraRemoveWebCamCapture();
        KavraSetShellCallbacks(nullptr);
        SetDisplayHostFunctions(nullptr);
        SetShellServices(nullptr);
    }
    // From here on the steps run whether or not the application was started. They return
    // process-wide state to its start values, so that a second run does not inherit observers,
    // sensor readings or the device profile of this one.
    SetConsolePrintCallback(consoleBefore);
    KavraResetSensors();
    ResetTouchInputState();
    ResetMotionInputState();
    TouchSource::Shared().Reset();
    LocationManager::Shared().Reset();
    ResetGameControllers();
    ResetHostSensorWorld();
    NotificationCenter::Default().RemoveAllObservers();
    ResetDeviceIdentityCache();
    ResetPlatformUtilities();
    Screen::ResetScreens();
    ResetNullSurface();
    KavraSetHostGraphics(false);
    Bundle::Main().SetPath("");
    SetDeviceProfile(DeviceProfile());
    SetVideoKitEventHandler(nullptr);
    videoshare::Shutdown();
    TeardownHostEnvironment();
    return status;
}
} // namespace

void KavraResetViewLayer()
{
    KavraResetSplashScreen();
    KavraResetViewControllers();
    KavraRenderingView::ResetLayerClass();
    HostResetOrientation();
}

// The flags build on each other: a version of 8.1 sets those for 6.0, 7.0, 8.0 and 8.1 and clears
// those for 8.2 and 9.0. All six are written on each call, so nothing from an earlier version
// remains.
void KavraComputeOSVersionFlags(const char* systemVersion)
{
    // A version that is no dotted number (or missing) is below every baseline: no flag.
    bool numeric = systemVersion != nullptr && systemVersion[0] >= '0' && systemVersion[0] <= '9';
    // The numeric test comes first and cuts the expression short, so the comparison is not called
    // with a null pointer or with text that doesn't start with a digit.
    auto atLeast = [&](const char* version)
    { return numeric && CompareVersionNumbers(systemVersion, version) >= 0; };
    gOSVersion60 = atLeast("6.0");
    gOSVersion70 = atLeast("7.0");
    gOSVersion80 = atLeast("8.0");
    gOSVersion81 = atLeast("8.1");
    gOSVersion82 = atLeast("8.2");
    gOSVersion90 = atLeast("9.0");
}

void KavraUncaughtExceptionHandler(const HostException& exception)
{
    std::string stack;
    // The line break goes in front of each symbol but the first, so the text has no empty line at
    // either end. An exception without symbols gives an empty stack.
    for (size_t i = 0; i < exception.callStackSymbols.size(); ++i)
        stack += (i == 0 ? "" : "\n") + exception.callStackSymbols[i];
    HostLog("Uncaught exception: %s: %s\n%s", exception.name.c_str(), exception.reason.c_str(),
            stack.c_str());
    // Called last, because an earlier handler may end the process and the exception should be in
    // the log by then.
    if (s_PreviousExceptionHandler != nullptr)
        s_PreviousExceptionHandler(exception);
}

void KavraInstallExceptionHandler()
{
    UncaughtExceptionHandler previous = GetUncaughtExceptionHandler();
    // Installing twice must not make the handler chain to itself.
    if (previous != &KavraUncaughtExceptionHandler)
        s_PreviousExceptionHandler = previous;
    SetUncaughtExceptionHandler(&KavraUncaughtExceptionHandler);
}

void KavraCrashHard()
{
    // Raises SIGABRT, so neither static destructors nor exit handlers run.
    std::abort();
}

// Has the form of a console print callback. The level is not used, so all messages are logged
// alike, and the argument list is spent once HostLogV has read it.
int KavraLogToSystemConsole(int level, const char* format, va_list args)
{
    (void)level;
    HostLogV(format, args);
    return 1;
}

// Has to be called before the motion sensors start: KavraStartMotionSensors reads the flag at that
// moment and otherwise leaves out the gyroscope and device motion.
void KavraEnableGyroscopeFeature()
{
    gGyroscopeFeature = true;
}

void KavraInitShell()
{
    // Goes first, so that an exception raised by a later step of the set-up is already logged.
    KavraInstallExceptionHandler();
    gOSBaseline = true;
    KavraComputeOSVersionFlags(KavraSystemVersion());
    std::fputs("\n", stdout);
    std::fflush(stdout);
    // ftell fails on a stream that can't seek, such as a pipe or a terminal, and messages then go
    // to the host log. With the output redirected to a regular file it gives a position, and the
    // present callback stays.
    if (std::ftell(stdout) < 0)
        SetConsolePrintCallback(&KavraLogToSystemConsole);
    // Libraries that follow the XDG convention then look for their settings in the application's
    // Documents folder. The final 1 overwrites a value inherited from the user's environment.
    std::string documents = HostHomeDirectory() + "/Documents";
    ::setenv("XDG_CONFIG_HOME", documents.c_str(), 1);
    // Without this lookup KavraPollGameControllers has no controller class and reads no
    // controllers.
    KavraLoadGameControllerFramework();
}

int KavraMain(int argc, const char* const* argv)
{
    int status = RunProgram(argc, argv);
    KavraCleanupEngineStatics();
    return status;
}

// Makes one registration for each callback that is filled in. They stay until removed, at the
// latest when RunProgram drops all observers at its end.
void KavraRegisterLifecycleListener(const KavraLifecycleListener* listener)
{
    if (listener == nullptr)
        return;
    Observe(listener, kApplicationDidFinishLaunchingNotification, listener->didFinishLaunching);
    Observe(listener, kApplicationDidBecomeActiveNotification, listener->didBecomeActive);
    Observe(listener, kApplicationWillResignActiveNotification, listener->willResignActive);
    Observe(listener, kApplicationDidEnterBackgroundNotification, listener->didEnterBackground);
    Observe(listener, kApplicationWillEnterForegroundNotification, listener->willEnterForeground);
    Observe(listener, kApplicationWillTerminateNotification, listener->willTerminate);
}

void KavraRegisterAppDelegateListener(const KavraAppDelegateListener* listener)
{
    if (listener == nullptr)
        return;
    // The lifecycle events are included here, so a caller does not register the same listener for
    // them separately.
    KavraRegisterLifecycleListener(listener);
    Observe(listener, kKavraDidRegisterForRemoteNotificationsWithDeviceToken,
            listener->didRegisterForRemoteNotificationsWithDeviceToken);
    Observe(listener, kKavraDidFailToRegisterForRemoteNotificationsWithError,
            listener->didFailToRegisterForRemoteNotificationsWithError);
    Observe(listener, kKavraDidReceiveRemoteNotification, listener->didReceiveRemoteNotification);
    Observe(listener, kKavraDidReceiveLocalNotification, listener->didReceiveLocalNotification);
    Observe(listener, kKavraOnOpenURL, listener->onOpenURL);
    Observe(listener, kApplicationDidReceiveMemoryWarningNotification,
            listener->applicationDidReceiveMemoryWarning);
    Observe(listener, kApplicationSignificantTimeChangeNotification,
            listener->applicationSignificantTimeChange);
    Observe(listener, kApplicationWillChangeStatusBarFrameNotification,
            listener->applicationWillChangeStatusBarFrame);
    Observe(listener, kApplicationWillChangeStatusBarOrientationNotification,
            listener->applicationWillChangeStatusBarOrientation);
}

void KavraAddViewNotificationObserver(const KavraViewObserver* observer)
{
    if (observer == nullptr)
        return;
    Observe(observer, kKavraMainViewDidDisappear, observer->viewDidDisappear);
    Observe(observer, kKavraMainViewWillDisappear, observer->viewWillDisappear);
    Observe(observer, kKavraMainViewDidAppear, observer->viewDidAppear);
    Observe(observer, kKavraMainViewWillAppear, observer->viewWillAppear);
}

void KavraRemoveViewNotificationObserver(const KavraViewObserver* observer)
{
    // These are the four names used by KavraAddViewNotificationObserver. A view event added there
    // has to be added here too, or its registration stays behind.
    for (const char* name : {kKavraMainViewDidDisappear, kKavraMainViewWillDisappear, kKavraMainViewDidAppear,
                             kKavraMainViewWillAppear})
        NotificationCenter::Default().RemoveObserver(observer, name);
}

void KavraPostMainViewNotification(const char* name)
{
    // The root view controller is passed as the sender, and is null while no app controller
    // exists.
    NotificationCenter::Default().Post(name != nullptr ? name : "", KavraGetRootViewController());
}

void* KavraCallRenderDelegate(const char* selector)
{
    KavraAppController* controller = KavraAppController::Current();
    RenderPluginDelegate* delegate = controller != nullptr ? controller->renderDelegate() : nullptr;
    // The selector is performed only after the delegate has said it responds to it. The caller
    // can't tell a missing delegate from a selector that returned null, as both give null.
    if (delegate == nullptr || selector == nullptr || !delegate->RespondsToSelector(selector))
        return nullptr;
    return delegate->PerformSelector(selector, nullptr);
}

// Follows the same checks as KavraCallRenderDelegate but passes an argument and drops the result.
void KavraCallRenderDelegateWithArg(const char* selector, void* argument)
{
    KavraAppController* controller = KavraAppController::Current();
    RenderPluginDelegate* delegate = controller != nullptr ? controller->renderDelegate() : nullptr;
    if (delegate != nullptr && selector != nullptr && delegate->RespondsToSelector(selector))
        delegate->PerformSelector(selector, argument);
}

void KavraPresentOnRootViewController(const std::shared_ptr<ViewController>& controller, bool animated)
{
    // Without a root view controller the request is dropped, and the caller is not told.
    auto* root = static_cast<ViewController*>(KavraGetRootViewController());
    if (root != nullptr)
        root->PresentViewController(controller, animated);
}

// The pointer is borrowed from the current app controller, so ask again when it is needed rather
// than keeping it beyond the run.
void* KavraGetRootViewController()
{
    KavraAppController* controller = KavraAppController::Current();
    return controller != nullptr ? controller->rootViewController() : nullptr;
}

void* KavraGetKavraView()
{
    KavraAppController* controller = KavraAppController::Current();
    return controller != nullptr ? controller->kavraView() : nullptr;
}

void* KavraGetRootView()
{
    KavraAppController* controller = KavraAppController::Current();
    return controller != nullptr ? controller->rootView() : nullptr;
}

unsigned KavraSystemVersionFlags()
{
    return (gOSVersion60 ? kSystemVersionFlag60 : 0u) | (gOSVersion70 ? kSystemVersionFlag70 : 0u) |
           (gOSVersion80 ? kSystemVersionFlag80 : 0u) | (gOSVersion81 ? kSystemVersionFlag81 : 0u) |
           (gOSVersion82 ? kSystemVersionFlag82 : 0u) | (gOSVersion90 ? kSystemVersionFlag90 : 0u);
}

// The 0 for a missing controller or view is not an error: the compensation functions treat it as
// an orientation that needs no turn. The accelerometer handler works from a stored copy of this
// value, because it runs on another thread.
int KavraCurrentOrientation()
{
    KavraAppController* controller = KavraAppController::Current();
    return controller != nullptr && controller->kavraView() != nullptr
               ? controller->kavraView()->contentOrientation()
               : 0;
}

const char* const* KavraGetFontDirectories()
{
    // The host's font folders (--font-dir; by default the system's and the user's).
    return HostFontDirectories();
}

// The list carries no count; its end is the closing null pointer, which has to stay last when
// names are added. It is static, so the returned pointer remains valid.
const char* const* KavraGetFallbackFontNames()
{
    // What Debian's font packages install (fonts-dejavu-core is the one every run has).
    static const char* const kNames[] = {"DejaVu Sans",      "Liberation Sans",  "Noto Sans",
                                         "Noto Sans CJK SC", "Noto Sans CJK JP", "Droid Sans Fallback",
                                         nullptr};
    return kNames;
}

// Takes kind 1 for video and 2 for audio. The answer is 0 while the user has not decided, 1 when
// access is granted and 2 for any other status; an unknown kind also gives 2, so a caller can't
// tell it from a refusal.
int KavraCaptureAuthorizationStatus(int kind)
{
    if (kind != 1 && kind != 2)
        return 2;
    const CaptureAuthorizationStatus status =
        kind == 1 ? CaptureAuthorizationStatusForVideo() : CaptureAuthorizationStatusForAudio();
    return status == CaptureAuthorizationStatus::kNotDetermined ? 0
           : status == CaptureAuthorizationStatus::kAuthorized  ? 1
                                                                : 2;
}
