#pragma once

// The application object and its run loop, in place of the phone's: a delegate class chosen by name,
// the life-cycle callbacks, a main queue, one display link, uncaught-exception and assertion handlers
// and the idle timer. Everything runs on the main thread.
//
// One turn of the run loop: the clock moves to turn / 60 s (virtual clock); blocks queued before the
// turn run; the event script's events of the turn are delivered in order; then the display link fires
// when it is due. Host events therefore never arrive inside a frame.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Window;

struct LaunchOptions
{
    std::optional<std::string> localNotification;  // JSON text
    std::optional<std::string> remoteNotification; // JSON text
};

class ApplicationDelegate
{
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool DidFinishLaunching(const LaunchOptions& options) = 0;
    virtual void DidBecomeActive() {}
    virtual void WillResignActive() {}
    virtual void DidEnterBackground() {}
    virtual void WillEnterForeground() {}
    virtual void DidReceiveMemoryWarning() {}
    virtual void SignificantTimeChange() {}
    virtual void WillTerminate() {}
    // Null for a part the platform did not give.
    virtual bool OpenURL(const std::string& url, const std::string* sourceApplication,
                         const std::string* annotation)
    {
        (void)url;
        (void)sourceApplication;
        (void)annotation;
        return false;
    }
    // The event script's "quit": what a script's request to quit would do in the engine.
    virtual void EngineQuitRequested() {}
    // Notifications (JSON text), the remote-notification device token (bytes) and the registration
    // failure (null: an error without description).
    virtual void DidReceiveLocalNotification(const std::string& notification) { (void)notification; }
    virtual void DidReceiveRemoteNotification(const std::string& notification) { (void)notification; }
    virtual void DidRegisterForRemoteNotificationsWithDeviceToken(const std::string& token) { (void)token; }
    virtual void DidFailToRegisterForRemoteNotificationsWithError(const std::string* error) { (void)error; }
    // The interface orientations (mask bits 1 << orientation) allowed in the window; all four by default.
    virtual unsigned SupportedInterfaceOrientationsForWindow(const Window* window)
    {
        (void)window;
        return 30;
    }
    // Frames presented so far (the event script's expect-presents).
    virtual int64_t GetPresentCount() const { return 0; }
    // The event script's "capture NAME" at that script line: the next presented frame is to be written as
    // NAME.png (a plain file name, checked by the parser) into the capture folder. An application that
    // presents no frames reports the line and ignores it.
    virtual void CaptureNextPresentedFrame(const std::string& name, int line);
};

using ApplicationDelegateFactory = std::unique_ptr<ApplicationDelegate> (*)();
// name: a text that lives for the process (a literal). At most 8 classes.
void RegisterApplicationDelegateClass(const char* name, ApplicationDelegateFactory factory);

// The notifications the application posts after the matching delegate callback (object: the
// application's delegate).
extern const char* const kApplicationDidFinishLaunchingNotification;
extern const char* const kApplicationDidBecomeActiveNotification;
extern const char* const kApplicationWillResignActiveNotification;
extern const char* const kApplicationDidEnterBackgroundNotification;
extern const char* const kApplicationWillEnterForegroundNotification;
extern const char* const kApplicationWillTerminateNotification;
extern const char* const kApplicationDidReceiveMemoryWarningNotification;
extern const char* const kApplicationSignificantTimeChangeNotification;
extern const char* const kApplicationWillChangeStatusBarFrameNotification;
extern const char* const kApplicationWillChangeStatusBarOrientationNotification;

class Application
{
public:
    // The running application, or null outside Run.
    static Application* Shared();

    // Creates the delegate of that class, launches, activates and turns the run loop until the
    // application stops: 0 after termination (the event script's "terminate", or the --ticks/--frames
    // limit), else the status given to Stop. The host environment must be configured.
    static int Run(int argc, const char* const* argv, const char* delegateClassName);

    ApplicationDelegate* GetDelegate() const { return m_Delegate.get(); }
    // The loop ends after the callback that asked; no further callback is delivered.
    void Stop(int status);
    bool IsStopping() const { return m_Stopping; }
    // The termination callback, its notification, then Stop(0).
    void Terminate();

    // [Limit: interval >= 1] Fires every interval turns, from the next turn on; replaces an earlier link.
    void SetDisplayLink(std::function<void()> callback, int interval);
    // The next firing comes interval turns after the last one.
    void SetDisplayLinkInterval(int interval);
    void SetDisplayLinkPaused(bool paused) { m_LinkPaused = paused; }
    bool HasDisplayLink() const { return bool(m_LinkCallback); }
    int GetDisplayLinkInterval() const { return m_LinkInterval; }
    void RemoveDisplayLink() { m_LinkCallback = nullptr; }

    int64_t GetTurn() const { return m_Turn; }
    // Display-link callbacks delivered so far.
    int64_t GetFramesFired() const { return m_FramesFired; }

private:
    friend void MainQueueAsync(std::function<void()> block);
    friend void MainQueueAfter(double seconds, std::function<void()> block);
    int Loop();
    void Deliver(const std::function<void()>& callback);

    struct Block
    {
        int64_t dueTurn;
        std::function<void()> run;
    };

    std::unique_ptr<ApplicationDelegate> m_Delegate;
    std::vector<Block> m_Blocks;
    std::function<void()> m_LinkCallback;
    int m_LinkInterval = 1;
    int64_t m_LinkStartTurn = 0;
    int64_t m_LinkLastTurn = -1;
    bool m_LinkPaused = false;
    int64_t m_Turn = 0;
    int64_t m_FramesFired = 0;
    bool m_Stopping = false;
    int m_Status = 0;
};

// A block for a later turn of the main run loop (never run inside the caller).
void MainQueueAsync(std::function<void()> block);
// After(0) is the next turn; other delays round up to whole turns of 1/60 s.
void MainQueueAfter(double seconds, std::function<void()> block);

// An exception of the platform that nothing caught: the handler runs, then the process aborts.
struct HostException
{
    std::string name;
    std::string reason;
    std::vector<std::string> callStackSymbols;
};
using UncaughtExceptionHandler = void (*)(const HostException& exception);
UncaughtExceptionHandler GetUncaughtExceptionHandler();
void SetUncaughtExceptionHandler(UncaughtExceptionHandler handler);

// What the event script's video-kit line calls on the main thread (none: the line is reported and
// skipped); the shell sets it to the gameplay-video kit's availability event.
using VideoKitEventHandler = void (*)(bool available);
VideoKitEventHandler GetVideoKitEventHandler();
void SetVideoKitEventHandler(VideoKitEventHandler handler);

// A failed call-order assertion: "*** Assertion failure in METHOD, FILE:LINE" and the text on the
// platform log (a null file gives "<Unknown File>"), then abort (status 134 for a shell).
[[noreturn]] void HandleAssertionFailure(const char* method, const char* file, int line, const char* text);

// The idle timer: while disabled the screen does not dim.
void SetIdleTimerDisabled(bool disabled);
bool IsIdleTimerDisabled();
