#pragma once

// The application delegate: turns the platform's life-cycle callbacks into the engine's start-up,
// pause, focus and shutdown calls in a fixed order, and re-posts the notification, device-token and
// open-URL callbacks as named notifications for plug-ins. Its categories: KavraInterface (pause),
// Rendering (API choice, graphics callbacks, display link, frame) and ViewHandling (view hierarchy,
// orientation, game UI).

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/Host/Application.h"

class DisplayConnection;
class DisplayLink;
class DisplayView;
class KavraView;
class RenderPluginDelegate;
class View;
class ViewController;
class Window;
struct KavraFrameStats;

class KavraAppController : public ApplicationDelegate
{
public:
    KavraAppController();
    ~KavraAppController() override;

    // The shared application's delegate, or null.
    static KavraAppController* Current();

    // UIApplicationDelegate.
    bool DidFinishLaunching(const LaunchOptions& options) override;
    void DidBecomeActive() override;
    void WillResignActive() override;
    void DidEnterBackground() override;
    void WillEnterForeground() override;
    void DidReceiveMemoryWarning() override;
    void SignificantTimeChange() override;
    void WillTerminate() override;
    bool OpenURL(const std::string& url, const std::string* sourceApplication,
                 const std::string* annotation) override;
    void EngineQuitRequested() override;
    void DidReceiveLocalNotification(const std::string& notification) override;
    void DidReceiveRemoteNotification(const std::string& notification) override;
    void DidRegisterForRemoteNotificationsWithDeviceToken(const std::string& token) override;
    void DidFailToRegisterForRemoteNotificationsWithError(const std::string* error) override;

    // Graphics start-up, scheduled once by the first activation.
    void startKavra();
    // Empty hooks for subclasses: the first runs at the end of launching, the second inside
    // callbackGfxInited.
    virtual void preStartKavra() {}
    virtual void shouldAttachRenderDelegate() {}

    // KavraInterface.
    bool paused() const;
    void setPaused(bool paused);

    // Rendering. selectRenderingAPI: assertion "[KavraAppController selectRenderingApi] called twice";
    // renderingAPI: assertion "[KavraAppController renderingAPI] called before [KavraAppController
    // selectRenderingApi]" while none is chosen.
    void selectRenderingAPI();
    int renderingAPI() const;
    void callbackGfxInited();
    // The display manager presents unless gSkipPresent or gDidResignActive is raised.
    void callbackPresent(const KavraFrameStats* stats);
    void callbackFramerateChange(int framesPerSecond);
    void createDisplayLink();
    // The display link's target: pauses the link and queues one frame block, which repaints unless the
    // application has resigned and always resumes the link.
    void repaintDisplayLink();
    void repaint();
    // Presents the shell let through (dropped while resigned or while gSkipPresent is raised).
    int64_t GetPresentCount() const override { return m_PresentCount; }
    // The event script's capture lines go to the frame capture (Kavra/FrameCapture.h).
    void CaptureNextPresentedFrame(const std::string& name, int line) override;

    // ViewHandling.
    // The main display's view (the display manager shows it on the main screen): initKavraViewImpl,
    // scaled to the main screen, flexible in both sides.
    KavraView* initKavraView();
    virtual std::shared_ptr<KavraView> initKavraViewImpl();
    // Root view and controller, the window shown, the splash and its indicator.
    void createViewHierarchy();
    // Must assign the root view and the root controller.
    virtual void createViewHierarchyImpl();
    void releaseViewHierarchy();
    // Auto-rotating below 8.0 or for a requested 5, else the fixed controller of the request.
    std::shared_ptr<ViewController> createRootViewController();
    std::shared_ptr<ViewController> createAutorotatingKavraViewController();
    // Null below 8.0; "bad ScreenOrientation provided" and null for codes outside 1-4.
    std::shared_ptr<ViewController> createKavraViewControllerForOrientation(int code);
    // Splash gone, orientation and surface from the root controller, one frame without its present,
    // then a presented one.
    void showGameUI();
    void transitionToViewController(std::shared_ptr<ViewController> controller);
    // Every frame before the engine's: the script's orientation request.
    void checkOrientationRequest();
    void orientKavra(int code);
    void onForcedOrientation(int code);
    void updateOrientationFromController(ViewController* controller);
    unsigned SupportedInterfaceOrientationsForWindow(const Window* window) override;
    // The main view's surface check (every frame and on entering the foreground) and rebuild.
    void recreateGLESSurfaceIfNeeded();
    void recreateGLESSurface();

    // Properties.
    KavraView* kavraView() const { return m_KavraView.get(); }
    DisplayLink* kavraDisplayLink() const { return m_DisplayLink.get(); }
    Window* window() const { return m_Window.get(); }
    void setWindow(Window*) {}
    View* rootView() const { return m_RootView.get(); }
    ViewController* rootViewController() const { return m_RootController.get(); }
    DisplayConnection* mainDisplay() const { return m_MainDisplay; }
    RenderPluginDelegate* renderDelegate() const { return m_RenderDelegate.get(); }
    void setRenderDelegate(std::unique_ptr<RenderPluginDelegate> delegate);

private:
    std::shared_ptr<KavraView> m_KavraView;
    std::unique_ptr<DisplayLink> m_DisplayLink;
    std::shared_ptr<Window> m_Window;
    std::shared_ptr<View> m_RootView;
    std::shared_ptr<ViewController> m_RootController;
    DisplayConnection* m_MainDisplay = nullptr;
    std::unique_ptr<RenderPluginDelegate> m_RenderDelegate;

    int m_RenderingAPI = 0;
    int64_t m_PresentCount = 0;
};
