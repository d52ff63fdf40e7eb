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
class RenderPluginDelegate;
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
    void DidReceiveLocalNotification(const std::string& notification);
    void DidReceiveRemoteNotification(const std::string& notification);
    void DidRegisterForRemoteNotificationsWithDeviceToken(const std::string& token);
    void DidFailToRegisterForRemoteNotificationsWithError(const std::string& error);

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

    // ViewHandling.
    void createViewHierarchy();
    void releaseViewHierarchy();
    void showGameUI();
    void updateOrientationFromController(void* controller);
    void recreateGLESSurfaceIfNeeded();
    // Builds the main display's surface from the requested size and the settings.
    void recreateGLESSurface();
    // A script's orientation request, applied before the frame.
    void checkOrientationRequest();
    // The main view the display manager shows on the main screen (made on first call; a KavraView).
    DisplayView* initKavraView();

    // Properties.
    void* kavraView() const { return m_KavraView; }
    DisplayLink* kavraDisplayLink() const { return m_DisplayLink.get(); }
    void* window() const { return m_Window; }
    void setWindow(void*) {}
    void* rootView() const { return m_RootView; }
    void* rootViewController() const { return m_RootController; }
    DisplayConnection* mainDisplay() const { return m_MainDisplay; }
    RenderPluginDelegate* renderDelegate() const { return m_RenderDelegate.get(); }
    void setRenderDelegate(std::unique_ptr<RenderPluginDelegate> delegate);

private:
    void* m_KavraView = nullptr;
    std::unique_ptr<DisplayLink> m_DisplayLink;
    std::unique_ptr<DisplayView> m_MainView;
    void* m_Window = nullptr;
    void* m_RootView = nullptr;
    void* m_RootController = nullptr;
    DisplayConnection* m_MainDisplay = nullptr;
    std::unique_ptr<RenderPluginDelegate> m_RenderDelegate;

    int m_RenderingAPI = 0;
    int64_t m_PresentCount = 0;
};
