#include "Classes/Kavra/DisplayManager.h"
#include "Classes/KavraAppController.h"
#include "Classes/KavraRendering.h"
#include "Classes/KavraShell.h"
#include "Runtime/iOS/KavraEngineInterface.h"

// The view layer (views, view controllers, splash, orientation) comes later; on this host there is no
// window, and these keep only the flags the life cycle depends on and the main view the display manager
// shows.

namespace
{
// The main view until the view layer's KavraView exists: the main screen's bounds, a layer of its own.
class HeadlessKavraView : public DisplayRenderingView
{
public:
    using DisplayRenderingView::DisplayRenderingView;
    bool IsKavraView() const override { return true; }
};
} // namespace

void KavraAppController::createViewHierarchy() {}

void KavraAppController::releaseViewHierarchy()
{
    m_RootController = nullptr;
    m_RootView = nullptr;
    m_KavraView = nullptr;
}

void KavraAppController::showGameUI()
{
    gEngineStarted = true;
}

void KavraAppController::updateOrientationFromController(void* controller)
{
    (void)controller;
}

void KavraAppController::recreateGLESSurfaceIfNeeded() {}

void KavraAppController::recreateGLESSurface()
{
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    if (main == nullptr)
        return;
    int width = 0;
    int height = 0;
    KavraGetRequestedScreenSize(&width, &height);
    main->recreateSurface(RenderingSurfaceParams{KavraGetMSAASampleCount(0), width, height,
                                                 KavraUse32BitDisplayBuffer(), KavraUse24BitDepthBuffer(),
                                                 false});
    KavraSetSurfaceAsRenderTarget(main->surface()->engineColorBuffer, main->surface()->engineDepthBuffer);
}

void KavraAppController::checkOrientationRequest() {}

DisplayView* KavraAppController::initKavraView()
{
    if (m_MainView == nullptr)
        m_MainView = std::make_unique<HeadlessKavraView>(Screen::MainScreen()->bounds(), true);
    m_KavraView = m_MainView.get();
    return m_MainView.get();
}
