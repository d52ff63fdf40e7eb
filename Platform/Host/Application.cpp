/*
 * Runs the main loop: a registered factory makes the delegate, which is launched and activated,
 * and turns of a sixtieth of a second follow until the run is stopped. A turn sets the clock,
 * pumps the social kit and the advertising client, then handles due blocks, script events, window
 * events, touches and the display link, in that order. Stop only raises a flag that the loop
 * checks between steps, so a callback can end the run. Deliver wraps callbacks and turns an
 * escaping HostException into an abort. Delegate classes must be registered before Run.
 */
#include "Platform/Host/Application.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <time.h>

#include "Platform/AdClient/AdClient.h"
#include "Platform/Host/Ads.h"
#include "Platform/Host/AlertView.h"
#include "Platform/Host/CaptureDevice.h"
#include "Platform/Host/DeviceInputEvents.h"
#include "Platform/Host/GameKit.h"
#include "Platform/Host/HostWindow.h"
#include "Platform/Host/HostEnvironment.h"
#include "Platform/Host/HostLog.h"
#include "Platform/Host/NotificationCenter.h"
#include "Platform/Host/Reachability.h"
#include "Platform/Host/Screen.h"
#include "Platform/Host/TextInput.h"
#include "Platform/Host/ViewController.h"

// Loop and Terminate post the life-cycle names among these with the delegate as second argument,
// after the matching delegate method has returned.
const char* const kApplicationDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
const char* const kApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
const char* const kApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
const char* const kApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
const char* const kApplicationWillEnterForegroundNotification =
    "UIApplicationWillEnterForegroundNotification";
const char* const kApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
const char* const kApplicationDidReceiveMemoryWarningNotification =
    "UIApplicationDidReceiveMemoryWarningNotification";
const char* const kApplicationSignificantTimeChangeNotification =
    "UIApplicationSignificantTimeChangeNotification";
const char* const kApplicationWillChangeStatusBarFrameNotification =
    "UIApplicationWillChangeStatusBarFrameNotification";
const char* const kApplicationWillChangeStatusBarOrientationNotification =
    "UIApplicationWillChangeStatusBarOrientationNotification";

namespace
{
// Points at the local object in Run, and only while that call lasts.
Application* s_Shared = nullptr;
UncaughtExceptionHandler s_ExceptionHandler = nullptr;
VideoKitEventHandler s_VideoKitHandler = nullptr;
bool s_IdleTimerDisabled = false;

// Names are kept as the caller's text (string literals in practice): the table holds no heap memory,
// which would outlive the engine's allocators at exit.
struct DelegateClass
{
    // Null marks a free slot. The text is not copied, so it must stay valid as long as the table
    // is used.
    const char* name;
    ApplicationDelegateFactory factory;
};
// Counts distinct names: registering a known name again takes no new slot.
constexpr int kMaxDelegateClasses = 8;
// Static storage starts zeroed, so all slots are free even for registrations made during static
// initialization.
DelegateClass s_DelegateClasses[kMaxDelegateClasses];

ApplicationDelegateFactory FindDelegateClass(const char* name)
{
    // A null name matches nothing, and strcmp is never handed a null pointer.
    for (const DelegateClass& entry : s_DelegateClasses)
        if (entry.name != nullptr && name != nullptr && std::strcmp(entry.name, name) == 0)
            return entry.factory;
    return nullptr;
}

// Real clock: the turn's start on the system's monotonic clock.
void SleepUntilTurn(const timespec& start, int64_t turn)
{
    // Computed from the start for every turn, so rounding does not add up: turn 1 is due after
    // 16,666,666 ns, turn 60 after exactly one second, turn 90 after 1,500,000,000 ns.
    int64_t nanoseconds = turn * 1000000000ll / 60;
    timespec due = start;
    due.tv_sec += time_t(nanoseconds / 1000000000ll);
    due.tv_nsec += long(nanoseconds % 1000000000ll);
    // Both parts are below one second, so a single carry is enough: 700,000,000 plus 500,000,000
    // ns becomes 200,000,000 ns and one more second.
    if (due.tv_nsec >= 1000000000l)
    {
        due.tv_nsec -= 1000000000l;
        ++due.tv_sec;
    }
    // A signal can interrupt the sleep. The deadline is absolute, so trying again does not
    // lengthen the wait, and a turn that is already late returns at once, which lets the loop
    // catch up.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) != 0)
        ;
}
} // namespace

// The default for delegates that do not override it: the request is logged and otherwise ignored.
void ApplicationDelegate::CaptureNextPresentedFrame(const std::string& name, int line)
{
    HostLog("script line %d: capture %s: this application presents no frames to capture", line, name.c_str());
}

void RegisterApplicationDelegateClass(const char* name, ApplicationDelegateFactory factory)
{
    // Slots fill from the front and are never freed, so the first free slot proves that the name
    // is not further on. A known name gets its factory replaced.
    for (DelegateClass& entry : s_DelegateClasses)
        if (entry.name == nullptr || std::strcmp(entry.name, name) == 0)
        {
            entry = DelegateClass{name, factory};
            return;
        }
    HostLog("Too many application delegate classes; %s is not registered", name);
}

Application* Application::Shared()
{
    return s_Shared;
}

// The first status wins. A run ended with 2 by a failed expect-presents keeps that status if
// Terminate is called later.
void Application::Stop(int status)
{
    if (m_Stopping)
        return;
    m_Stopping = true;
    m_Status = status;
}

void Application::Terminate()
{
    if (m_Stopping)
        return;
    // The delegate hears first, then the observers, and only then is the loop told to stop. If the
    // delegate calls Stop with its own status here, the Stop(0) below leaves it alone.
    Deliver([this] { m_Delegate->WillTerminate(); });
    NotificationCenter::Default().Post(kApplicationWillTerminateNotification, m_Delegate.get());
    Stop(0);
}

void Application::SetDisplayLink(std::function<void()> callback, int interval)
{
    m_LinkCallback = std::move(callback);
    // The loop divides by the interval, so it must be at least 1.
    m_LinkInterval = interval < 1 ? 1 : interval;
    // The first callback comes no earlier than the next turn. Set during launch, when m_Turn is
    // -1, the link starts in turn 0.
    m_LinkStartTurn = m_Turn + 1;
    // Means that this link has not fired yet; SetDisplayLinkInterval depends on it.
    m_LinkLastTurn = -1;
    m_LinkPaused = false;
}

void Application::SetDisplayLinkInterval(int interval)
{
    m_LinkInterval = interval < 1 ? 1 : interval;
    // The new interval counts from the last callback: fired in turn 10 and changed to 2, the link
    // fires next in turn 12. A link that has not fired keeps its start turn.
    if (m_LinkLastTurn >= 0)
        m_LinkStartTurn = m_LinkLastTurn;
}

// Only HostException is caught; other exceptions pass through. The handler gets a chance to record
// the exception but cannot save the run, as the abort follows when it returns.
void Application::Deliver(const std::function<void()>& callback)
{
    try
    {
        callback();
    }
    catch (const HostException& exception)
    {
        if (s_ExceptionHandler != nullptr)
            s_ExceptionHandler(exception);
        HostLog("*** Terminating app due to uncaught exception '%s', reason: '%s'", exception.name.c_str(),
                exception.reason.c_str());
        std::abort();
    }
}

int Application::Run(int argc, const char* const* argv, const char* delegateClassName)
{
    (void)argc;
    (void)argv;
    // An unknown or null class name ends here with status 1, before any application exists.
    ApplicationDelegateFactory factory = FindDelegateClass(delegateClassName);
    if (factory == nullptr)
    {
        HostLog("Unable to instantiate the application delegate %s",
                delegateClassName != nullptr ? delegateClassName : "");
        return 1;
    }
    Application application;
    // The factory runs before s_Shared is set, so blocks queued from the delegate's constructor do
    // not reach this application. Work for the queue belongs in DidFinishLaunching or later.
    application.m_Delegate = factory();
    s_Shared = &application;
    int status = application.Loop();
    // The delegate is destroyed while Shared() still answers, so its destructor can use the
    // application.
    application.m_Delegate.reset();
    s_Shared = nullptr;
    return status;
}

int Application::Loop()
{
    const HostEnvironment& environment = GetHostEnvironment();
    const HostOptions& options = environment.options;
    const std::vector<ScriptEvent>& events = environment.script.events;
    NotificationCenter& center = NotificationCenter::Default();
    ApplicationDelegate* delegate = m_Delegate.get();

    LaunchOptions launch;
    launch.localNotification = environment.script.launchLocalNotification;
    launch.remoteNotification = environment.script.launchRemoteNotification;
    SetHostClockTurn(0);
    // Launch and the first activation come before the first turn: a block queued there runs in turn 0.
    m_Turn = -1;
    Deliver([&] { delegate->DidFinishLaunching(launch); });
    // A delegate that stops the run while launching gets no activation, and neither notification
    // is posted.
    if (m_Stopping)
        return m_Status;
    center.Post(kApplicationDidFinishLaunchingNotification, delegate);
    Deliver([&] { delegate->DidBecomeActive(); });
    center.Post(kApplicationDidBecomeActiveNotification, delegate);

    // Taken after launch, so a slow launch does not make the first turns late on the real clock.
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    size_t nextEvent = 0;
    for (m_Turn = 0; !m_Stopping; ++m_Turn)
    {
        // The frame limit ends the run once the last frame's block has run (the link is resumed then).
        bool framesDone = options.frames >= 0 && m_FramesFired >= options.frames;
        // Negative limits mean no limit. With ticks at 3, turns 0, 1 and 2 run and the check in
        // turn 3 terminates. While the link is paused the frame limit waits for it to be resumed.
        if ((options.ticks >= 0 && m_Turn >= options.ticks) || (framesDone && !m_LinkPaused))
        {
            Terminate();
            break;
        }
        // The virtual clock follows the turn number without waiting, so such a run goes as fast as
        // the machine allows; the real clock sleeps until the turn is due.
        if (options.clock == HostClockMode::kVirtual)
            SetHostClockTurn(m_Turn);
        else
            SleepUntilTurn(start, m_Turn);

        // The social kit's completions due now run on its thread first; the blocks they queue wait for
        // the next turn.
        gamekit::GameKitPump(m_Turn);
        // The advertising client's videos that ended report on the main thread.
        adclient::Pump();

        // Blocks queued by this turn's work wait for the next turn.
        std::vector<Block> due;
        // Due blocks are moved out before any of them runs, because a running block may append to
        // m_Blocks and invalidate references into it. After an erase the next block slides into
        // place, so the index stays. Blocks due together run in the order they were queued.
        for (size_t i = 0; i < m_Blocks.size();)
        {
            if (m_Blocks[i].dueTurn <= m_Turn)
            {
                due.push_back(std::move(m_Blocks[i]));
                m_Blocks.erase(m_Blocks.begin() + ptrdiff_t(i));
            }
            else
                ++i;
        }
        for (Block& block : due)
        {
            // A block that stops the run drops the due blocks behind it.
            if (m_Stopping)
                break;
            Deliver(block.run);
        }

        // Events are taken strictly in list order, so one with a later tick holds back everything
        // after it. Several events of one tick all run in the same turn, unless one stops the run.
        for (; !m_Stopping && nextEvent < events.size() && events[nextEvent].tick <= m_Turn; ++nextEvent)
        {
            const ScriptEvent& event = events[nextEvent];
            // Set by the events that have a notification; it is posted after the switch, once the
            // delegate has returned.
            const char* posted = nullptr;
            switch (event.kind)
            {
            case ScriptEvent::kResign:
                Deliver([&] { delegate->WillResignActive(); });
                posted = kApplicationWillResignActiveNotification;
                break;
            case ScriptEvent::kActivate:
                Deliver([&] { delegate->DidBecomeActive(); });
                posted = kApplicationDidBecomeActiveNotification;
                break;
            case ScriptEvent::kBackground:
                Deliver([&] { delegate->DidEnterBackground(); });
                posted = kApplicationDidEnterBackgroundNotification;
                break;
            case ScriptEvent::kForeground:
                Deliver([&] { delegate->WillEnterForeground(); });
                posted = kApplicationWillEnterForegroundNotification;
                break;
            case ScriptEvent::kMemoryWarning:
                Deliver([&] { delegate->DidReceiveMemoryWarning(); });
                posted = kApplicationDidReceiveMemoryWarningNotification;
                break;
            case ScriptEvent::kSignificantTimeChange:
                Deliver([&] { delegate->SignificantTimeChange(); });
                posted = kApplicationSignificantTimeChangeNotification;
                break;
            // Terminate posts its own notification, so none is set here.
            case ScriptEvent::kTerminate:
                Terminate();
                break;
            // This only asks the delegate; the loop goes on unless something calls Stop or
            // Terminate.
            case ScriptEvent::kQuit:
                Deliver([&] { delegate->EngineQuitRequested(); });
                break;
            case ScriptEvent::kScreenConnect:
                Deliver(
                    [&] {
                        Screen::Connect(event.screenID, event.screenWidth, event.screenHeight,
                                        event.screenScale);
                    });
                break;
            case ScriptEvent::kScreenDisconnect:
                Deliver([&] { Screen::Disconnect(event.screenID); });
                break;
            // The count must match exactly at this point of the script. A mismatch stops with
            // status 2 without going through Terminate, so the delegate gets no WillTerminate.
            case ScriptEvent::kExpectPresents:
                if (int64_t presents = delegate->GetPresentCount(); presents != event.value)
                {
                    HostLog("script line %d: expect-presents %d, but %lld presents so far", event.line,
                            event.value, static_cast<long long>(presents));
                    Stop(2);
                }
                break;
            case ScriptEvent::kRotate:
                Deliver([&] { HostRotateDevice(event.value); });
                break;
            // The source application and annotation are optional and are passed as null when
            // absent.
            case ScriptEvent::kOpenURL:
                Deliver(
                    [&]
                    {
                        delegate->OpenURL(event.url,
                                          event.sourceApplication ? &*event.sourceApplication : nullptr,
                                          event.annotation ? &*event.annotation : nullptr);
                    });
                break;
            // Local and remote notifications and device tokens must come with a payload, which is
            // dereferenced unchecked. A registration error may lack one and then passes null.
            case ScriptEvent::kLocalNotification:
                Deliver([&] { delegate->DidReceiveLocalNotification(*event.payload); });
                break;
            case ScriptEvent::kRemoteNotification:
                Deliver([&] { delegate->DidReceiveRemoteNotification(*event.payload); });
                break;
            case ScriptEvent::kDeviceToken:
                Deliver([&] { delegate->DidRegisterForRemoteNotificationsWithDeviceToken(*event.payload); });
                break;
            case ScriptEvent::kRegisterError:
                Deliver(
                    [&] {
                        delegate->DidFailToRegisterForRemoteNotificationsWithError(
                            event.payload ? &*event.payload : nullptr);
                    });
                break;
            case ScriptEvent::kReachability:
                SetHostReachability(event.value);
                break;
            // Input is stamped with the turn's time in seconds, not the system clock: turn 90
            // gives 1.5 in either clock mode.
            case ScriptEvent::kTouch:
            case ScriptEvent::kStaleTouch:
            case ScriptEvent::kSensor:
            case ScriptEvent::kAccelerometer:
            case ScriptEvent::kLocation:
            case ScriptEvent::kHeading:
            case ScriptEvent::kPadConnect:
            case ScriptEvent::kPadDisconnect:
            case ScriptEvent::kPad:
            case ScriptEvent::kPadPause:
                Deliver([&] { HostDeliverDeviceInputEvent(event, double(m_Turn) / 60.0); });
                break;
            case ScriptEvent::kKeyboardType:
            case ScriptEvent::kKeyboardDone:
            case ScriptEvent::kKeyboardCancel:
            case ScriptEvent::kKeyboardReturn:
            case ScriptEvent::kKeyboardSystemHide:
            case ScriptEvent::kKeyboardFrame:
                Deliver([&] { DeliverKeyboardScriptEvent(event); });
                break;
            case ScriptEvent::kAd:
                Deliver([&] { DeliverAdScriptEvent(event); });
                break;
            case ScriptEvent::kAlertButton:
                Deliver([&] { PressShownAlertButton(event.value, event.line); });
                break;
            case ScriptEvent::kCameraFrame:
                Deliver([&] { HostDeliverCameraFrame(event.url); });
                break;
            // Only the value 1 counts as a successful sign-in.
            case ScriptEvent::kGameCenterAuth:
                Deliver([&] { gamekit::GameKitAnswerSignIn(event.value == 1); });
                break;
            case ScriptEvent::kGameCenterDelay:
                gamekit::GameKitSetDelay(event.numbers[0]);
                break;
            case ScriptEvent::kGameCenterViewDone:
                Deliver([&] { gamekit::GameKitFinishShownView(); });
                break;
            // The handler is optional; without one the event is logged and has no other effect.
            case ScriptEvent::kVideoKit:
                Deliver(
                    [&]
                    {
                        if (s_VideoKitHandler != nullptr)
                            s_VideoKitHandler(event.value == 1);
                        else
                            HostLog("script line %d: video-kit: no video kit in this run", event.line);
                    });
                break;
            case ScriptEvent::kCapture:
                Deliver([&] { delegate->CaptureNextPresentedFrame(event.target, event.line); });
                break;
            }
            // If the delegate stopped the run while handling the event, observers are not told.
            if (posted != nullptr && !m_Stopping)
                center.Post(posted, delegate);
        }

        if (!m_Stopping && HostWindowIsOpen())
        {
            // The window's events of the turn, after the script's: its input joins the same queues.
            HostWindowEvents window;
            Deliver([&] { window = HostWindowPumpEvents(); });
            // Several flags can be set in one turn. They are handled in life-cycle order, so a
            // window that went away and came back still takes the delegate through resign,
            // background, foreground and activate.
            if (window.resign)
            {
                Deliver([&] { delegate->WillResignActive(); });
                center.Post(kApplicationWillResignActiveNotification, delegate);
            }
            if (window.background)
            {
                Deliver([&] { delegate->DidEnterBackground(); });
                center.Post(kApplicationDidEnterBackgroundNotification, delegate);
            }
            if (window.foreground)
            {
                Deliver([&] { delegate->WillEnterForeground(); });
                center.Post(kApplicationWillEnterForegroundNotification, delegate);
            }
            if (window.activate)
            {
                Deliver([&] { delegate->DidBecomeActive(); });
                center.Post(kApplicationDidBecomeActiveNotification, delegate);
            }
            if (window.close)
            {
                Terminate();
                // Leaves the loop at once, so this turn delivers no touches and no display link
                // callback.
                break;
            }
        }

        // Comes after both script and window input and before the display link, so the frame drawn
        // in this turn sees the turn's touches.
        if (!m_Stopping)
            Deliver([&] { HostFlushTouches(double(m_Turn) / 60.0); });

        // With start turn 5 and interval 2 the link fires in turns 5, 7 and 9. The start turn
        // needs its own test because the remainder is also 0 before it, as in turn 3. The frame
        // limit blocks the link too, so no extra frame is fired while the loop waits for a paused
        // link.
        if (!m_Stopping && m_LinkCallback && !m_LinkPaused && !framesDone && m_Turn >= m_LinkStartTurn &&
            (m_Turn - m_LinkStartTurn) % m_LinkInterval == 0)
        {
            // The callback may replace or remove the link.
            std::function<void()> callback = m_LinkCallback;
            // Recorded before the callback, so an interval changed inside it counts from this
            // turn.
            m_LinkLastTurn = m_Turn;
            Deliver(callback);
            ++m_FramesFired;
        }
    }
    return m_Status;
}

void MainQueueAsync(std::function<void()> block)
{
    // Zero seconds still means the next turn, never the current one.
    MainQueueAfter(0.0, std::move(block));
}

// Call it on the loop's thread, as the block list has no lock. With no application running, or
// with an empty function, the request is dropped silently.
void MainQueueAfter(double seconds, std::function<void()> block)
{
    Application* application = Application::Shared();
    if (application == nullptr || !block)
        return;
    // Rounds up to whole turns, so a block never runs early by the turn count: 0.02 s is 1.2 turns
    // and becomes 2. Zero or negative delays become 1; queued during launch, at turn -1, that
    // means turn 0.
    int64_t turns = seconds > 0.0 ? int64_t(std::ceil(seconds * 60.0)) : 1;
    application->m_Blocks.push_back(
        Application::Block{application->m_Turn + (turns < 1 ? 1 : turns), std::move(block)});
}

VideoKitEventHandler GetVideoKitEventHandler()
{
    return s_VideoKitHandler;
}

void SetVideoKitEventHandler(VideoKitEventHandler handler)
{
    s_VideoKitHandler = handler;
}

UncaughtExceptionHandler GetUncaughtExceptionHandler()
{
    return s_ExceptionHandler;
}

void SetUncaughtExceptionHandler(UncaughtExceptionHandler handler)
{
    s_ExceptionHandler = handler;
}

// Does not return. Null arguments are replaced before they reach the log, and the uncaught
// exception handler is not called on this path.
void HandleAssertionFailure(const char* method, const char* file, int line, const char* text)
{
    HostLog("*** Assertion failure in %s, %s:%d", method != nullptr ? method : "",
            file != nullptr ? file : "<Unknown File>", line);
    HostLog("%s", text != nullptr ? text : "");
    std::abort();
}

// Only records the wish for IsIdleTimerDisabled to report; the loop does not consult it.
void SetIdleTimerDisabled(bool disabled)
{
    s_IdleTimerDisabled = disabled;
}

bool IsIdleTimerDisabled()
{
    return s_IdleTimerDisabled;
}
