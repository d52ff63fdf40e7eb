/*
 * Keeps a connection for each registered screen, with its window, view and rendering surface, and
 * takes them through a frame. The single manager registers the screens it finds when created,
 * follows connect and disconnect notifications, and walks the connections that have a surface to
 * begin, end and present. A connection gets its view first and its surface next; recreateSurface
 * then rebuilds the buffers affected by changed settings. The free functions find a connection by
 * screen pointer, and the size, buffer and resolution calls create a missing view or surface on
 * the way. Metal and OpenGL ES follow the same steps, mostly chosen by the surface's api field.
 */
#include "Classes/Kavra/DisplayManager.h"

#include "Classes/Kavra/GlesHelper.h"
#include "Classes/Kavra/MetalHelper.h"
#include "Classes/KavraAppController.h"
#include "Classes/UI/KavraView.h"
#include "Classes/KavraRendering.h"
#include "Platform/Host/Application.h"
#include "Platform/Host/NotificationCenter.h"
#include "Platform/Host/NullSurface.h"
#include "Runtime/iOS/KavraDisplayList.h"
#include "Runtime/iOS/KavraEngineInterface.h"

namespace
{
DisplayManager* s_Instance = nullptr;

void AssertDisplay(const char* method, int line, const char* text)
{
    HandleAssertionFailure(method, __FILE__, line, text);
}

// The surface must not be null and its api must already be set, which initRendering does last.
bool IsMetal(const KavraDisplaySurfaceBase* surface)
{
    return surface->api == apiMetal;
}

float ScreenScale(const Screen* screen)
{
    return screen->respondsToNativeScale() ? screen->nativeScale() : screen->scale();
}
} // namespace

DisplayConnection::DisplayConnection(Screen* screen) : m_Screen(screen)
{
    // The mode is switched before currentMode() is read below, so the size is that of the
    // preferred mode where the screen has one.
    if (screen->respondsToPreferredMode())
        screen->setCurrentMode(screen->preferredMode());
    if (screen->respondsToOverscanCompensation())
        screen->setOverscanCompensation(Screen::kOverscanNone);
    HostScreenMode mode = screen->currentMode();
    // Holds until a view exists; updateScreenSize then replaces it with the view's size in pixels.
    m_ScreenSize = CGSize{double(mode.width), double(mode.height)};
}

DisplayConnection::~DisplayConnection()
{
    if (m_Surface != nullptr)
    {
        if (IsMetal(m_Surface))
        {
            KavraDisplaySurfaceMTL* surface = surfaceMTL();
            // The buffers and engine surfaces go while the layer, device and queue are still set
            // on the surface; the queue is released after them.
            TearDownSystemBuffersMTL(surface);
            TearDownTargetBuffersMTL(surface);
            TearDownDepthBufferMTL(surface);
            ReleaseEngineSurfacesMTL(surface);
            surface->layer = nullptr;
            surface->device = nullptr;
            ReleaseSurfaceCommandQueue(surface->commandQueue);
            surface->commandQueue = nullptr;
            delete surface;
        }
        else
        {
            KavraDisplaySurfaceGLES* surface = surfaceGLES();
            TearDownSystemBuffersGLES(surface);
            TearDownTargetBuffersGLES(surface);
            TearDownDepthBufferGLES(surface);
            ReleaseEngineSurfacesGLES(surface);
            surface->layer = nullptr;
            // The context goes last, since the GL objects released above belong to it.
            DestroySurfaceContext(surface->context);
            surface->context = nullptr;
            delete surface;
        }
        m_Surface = nullptr;
    }
    // The window refers to the view by plain pointer, so the pointer is cleared before the view is
    // destroyed.
    if (m_Window != nullptr)
        m_Window->rootView = nullptr;
    // For the main screen the view came from the app controller and is only forgotten here; a view
    // made for another screen is destroyed with m_OwnedView.
    m_View = nullptr;
    m_OwnedView.reset();
    m_Window.reset();
}

DisplayConnection* DisplayConnection::createView(bool useForRendering)
{
    return createView(useForRendering, true);
}

DisplayConnection* DisplayConnection::createView(bool useForRendering, bool showRightAway)
{
    // A second call changes nothing, whatever its arguments are: the window and view of the first
    // call stay.
    if (m_View != nullptr)
        return this;
    m_Window = std::make_unique<DisplayWindow>();
    m_Window->bounds = m_Screen->bounds();
    m_Window->screen = m_Screen;
    if (m_Screen == Screen::MainScreen())
    {
        KavraAppController* controller = KavraAppController::Current();
        // Without a controller the view is null and ends in the same assertion as a view of the
        // wrong class.
        DisplayView* view = controller != nullptr ? controller->initKavraView() : nullptr;
        if (view == nullptr || !view->IsKavraView())
            AssertDisplay("-[DisplayConnection createView:showRightAway:]", __LINE__,
                          "You MUST use KavraView subclass as kavra view");
        m_View = view;
    }
    else
    {
        m_OwnedView = std::make_unique<DisplayRenderingView>(m_Screen->bounds(), useForRendering);
        m_View = m_OwnedView.get();
    }
    m_View->SetContentScaleFactor(ScreenScale(m_Screen));
    updateScreenSize();
    // Otherwise the window exists without a root view and is not shown by this call.
    if (showRightAway)
    {
        m_Window->rootView = m_View;
        m_Window->hidden = false;
        m_Window->keyAndVisible = true;
    }
    return this;
}

void DisplayConnection::shouldShowWindow(bool show)
{
    if (m_Window == nullptr)
        return;
    m_Window->hidden = !show;
    // A hidden window is also taken off its screen, so showing it has to set the screen again.
    m_Window->screen = show ? m_Screen : nullptr;
}

void DisplayConnection::updateScreenSize()
{
    if (m_View == nullptr)
        return;
    CGSize bounds = m_View->GetLayerBoundsSize();
    // Layer bounds are in points: 375 x 667 at a scale of 2 becomes 750 x 1334 pixels.
    double scale = double(float(ScreenScale(m_Screen)));
    m_ScreenSize = CGSize{bounds.width * scale, bounds.height * scale};
}

void DisplayConnection::initRendering()
{
    // An existing surface is kept with the API it was made for, which lets recreateSurface call
    // this each time.
    if (m_Surface != nullptr)
        return;
    int api = KavraSelectedRenderingAPI();
    // Without a view the surface is made with a null layer.
    void* layer = m_View != nullptr ? m_View->GetLayer() : nullptr;
    if (api == apiMetal)
    {
        KavraDisplaySurfaceMTL* surface = new KavraDisplaySurfaceMTL();
        surface->layer = layer;
        surface->device = KavraGetMetalDevice();
        // The queue is made from the device, so the device is set first.
        surface->commandQueue = NewSurfaceCommandQueue(surface->device);
        m_Surface = surface;
    }
    else
    {
        KavraDisplaySurfaceGLES* surface = new KavraDisplaySurfaceGLES();
        surface->layer = layer;
        surface->context = CreateSurfaceContext(KavraGetMainEAGLContext());
        m_Surface = surface;
    }
    // IsMetal, surfaceMTL and surfaceGLES all go by this field, so it must be set before any of
    // them is used on the new surface.
    m_Surface->api = api;
}

void DisplayConnection::recreateSurface(RenderingSurfaceParams params)
{
    // The surface and the current screen size must both be there before anything is compared.
    initRendering();
    updateScreenSize();
    KavraDisplaySurfaceBase* surface = m_Surface;
    bool msaaCapable = KavraSurfaceSupportsMSAA();

    // All the comparisons down to depthChanged need the old values, so they must stay above the
    // assignments that overwrite them.
    bool systemSizeChanged = double(surface->systemWidth) != m_ScreenSize.width ||
                             double(surface->systemHeight) != m_ScreenSize.height;
    // Where MSAA is not supported the sample count is stored as 0, and asking for another count
    // rebuilds nothing.
    bool msaaChanged = msaaCapable && surface->msaaSampleCount != params.msaaSampleCount;
    // A render size of 0 or less follows the system size: with -1, a 1280 wide target on a 1920
    // wide system counts as changed. systemWidth and systemHeight are still the old ones here; a
    // new screen size is caught by systemSizeChanged.
    bool targetSizeChanged =
        (params.renderWidth > 0 && surface->targetWidth != uint32_t(params.renderWidth)) ||
        (params.renderHeight > 0 && surface->targetHeight != uint32_t(params.renderHeight)) ||
        (params.renderWidth <= 0 && surface->targetWidth != surface->systemWidth) ||
        (params.renderHeight <= 0 && surface->targetHeight != surface->systemHeight);
    bool cacheChanged = (surface->useCVTextureCache != 0) != params.useCVTextureCache;
    bool depthChanged = (surface->use24BitDepth != 0) != params.use24BitDepth;

    surface->use32BitColor = params.use32BitColor;
    surface->use24BitDepth = params.use24BitDepth;
    surface->useCVTextureCache = params.useCVTextureCache;
    surface->systemWidth = uint32_t(m_ScreenSize.width);
    surface->systemHeight = uint32_t(m_ScreenSize.height);
    surface->targetWidth = params.renderWidth > 0 ? uint32_t(params.renderWidth) : surface->systemWidth;
    surface->targetHeight = params.renderHeight > 0 ? uint32_t(params.renderHeight) : surface->systemHeight;
    surface->msaaSampleCount = msaaCapable ? params.msaaSampleCount : 0;

    bool metal = IsMetal(surface);
    // True on first use, when the sizes alone may not tell that there is nothing to draw into yet.
    bool systemBuffersMissing = metal ? surfaceMTL()->systemColorRB == nullptr : surfaceGLES()->systemFB == 0;
    bool systemBuffers = systemSizeChanged || systemBuffersMissing;
    if (systemBuffers)
        metal ? SetUpSystemBuffersMTL(surfaceMTL()) : SetUpSystemBuffersGLES(surfaceGLES());
    // The texture cache setting matters to the target buffers but not to the depth buffer; the bit
    // depth is the other way round.
    if (systemSizeChanged || targetSizeChanged || msaaChanged || cacheChanged)
        metal ? SetUpTargetBuffersMTL(surfaceMTL()) : SetUpTargetBuffersGLES(surfaceGLES());
    if (systemSizeChanged || targetSizeChanged || msaaChanged || depthChanged)
        metal ? SetUpDepthBufferMTL(surfaceMTL()) : SetUpDepthBufferGLES(surfaceGLES());
    // Comes after the set-up calls, so the engine is given the new buffers rather than the
    // replaced ones.
    if (systemBuffers || targetSizeChanged || msaaChanged || cacheChanged)
        metal ? RegisterEngineSurfacesMTL(surfaceMTL()) : RegisterEngineSurfacesGLES(surfaceGLES());
}

void DisplayConnection::present()
{
    if (m_Surface == nullptr)
        return;
    if (IsMetal(m_Surface))
    {
        PreparePresentMTL(surfaceMTL());
        PresentSurfaceMTL(surfaceMTL());
    }
    else
    {
        PreparePresentGLES(surfaceGLES());
        PresentSurfaceGLES(surfaceGLES());
    }
    // A requested resolution waits until the frame has been presented, so buffers are not replaced
    // while that frame still needs them.
    if (m_NeedRecreateSurface)
    {
        // The requested size is the one new setting; the others are read back from the surface,
        // the texture cache by whether one exists.
        RenderingSurfaceParams params = {
            m_Surface->msaaSampleCount,           int(m_RequestedRenderingSize.width),
            int(m_RequestedRenderingSize.height), m_Surface->use32BitColor != 0,
            m_Surface->use24BitDepth != 0,        m_Surface->cvTextureCache != nullptr};
        recreateSurface(params);
        m_NeedRecreateSurface = false;
        // Records the size really used: a request of -1 x -1 on a 1920 x 1080 display becomes 1920
        // x 1080.
        m_RequestedRenderingSize = CGSize{double(m_Surface->targetWidth), double(m_Surface->targetHeight)};
    }
}

// Nothing is rebuilt until the next present(); of several requests before it, the last one counts.
void DisplayConnection::requestRenderingResolution(CGSize size)
{
    m_RequestedRenderingSize = size;
    m_NeedRecreateSurface = true;
}

// A missing surface gives null without an assertion; a surface of the other API fails it, since
// the cast would be to the wrong type.
KavraDisplaySurfaceGLES* DisplayConnection::surfaceGLES() const
{
    if (m_Surface != nullptr && m_Surface->api == apiMetal)
        AssertDisplay("-[DisplayConnection surfaceGLES]", __LINE__, "_surface->api != apiMetal");
    return static_cast<KavraDisplaySurfaceGLES*>(m_Surface);
}

KavraDisplaySurfaceMTL* DisplayConnection::surfaceMTL() const
{
    if (m_Surface != nullptr && m_Surface->api != apiMetal)
        AssertDisplay("-[DisplayConnection surfaceMTL]", __LINE__, "_surface->api == apiMetal");
    return static_cast<KavraDisplaySurfaceMTL*>(m_Surface);
}

// Has to run before the first Instance(), which creates the manager on demand and would make this
// call fail its assertion.
void DisplayManager::Initialize()
{
    if (s_Instance != nullptr)
    {
        AssertDisplay("+[DisplayManager Initialize]", __LINE__,
                      "[DisplayManager Initialize] called after creating handler");
        return;
    }
    s_Instance = new DisplayManager();
}

DisplayManager* DisplayManager::Instance()
{
    if (s_Instance == nullptr)
        s_Instance = new DisplayManager();
    return s_Instance;
}

void DisplayManager::Release()
{
    delete s_Instance;
    // Cleared after the destructor has run, so code that asks for Instance() meanwhile finds this
    // manager and does not create a second one.
    s_Instance = nullptr;
}

DisplayManager::DisplayManager()
{
    NotificationCenter& center = NotificationCenter::Default();
    // Both observers are registered under this and capture it, so the destructor has to remove
    // them.
    center.AddObserver(
        this, kScreenDidConnectNotification,
        [this](const Notification& notification)
        { screenDidConnect(const_cast<Screen*>(static_cast<const Screen*>(notification.object))); });
    center.AddObserver(
        this, kScreenDidDisconnectNotification,
        [this](const Notification& notification)
        { screenDidDisconnect(const_cast<Screen*>(static_cast<const Screen*>(notification.object))); });
    m_Connections.reserve(1);
    // The display list is not updated from here: s_Instance is set only once the constructor
    // returns, and a call to Instance() before that would create another manager.
    for (Screen* screen : Screen::Screens())
        registerScreen(screen);
    // With no screens listed the main screen is tried by itself; registerScreen ignores it when it
    // is null.
    if (m_Connections.empty())
        registerScreen(Screen::MainScreen());
    m_MainDisplay = display(Screen::MainScreen());
}

DisplayManager::~DisplayManager()
{
    // Done first, so no notification can reach a manager that is being taken apart.
    NotificationCenter::Default().RemoveObserver(this);
    // Secondary connections first; the main display last.
    m_Disconnected.clear();
    // Popping from the back fixes the order, the first registered screen going last; clear() on a
    // vector promises no order.
    while (!m_Connections.empty())
        m_Connections.pop_back();
}

void DisplayManager::registerScreen(Screen* screen)
{
    if (screen == nullptr)
        return;
    for (Entry& entry : m_Connections)
        if (entry.screen == screen)
        {
            // A screen that is already known gets a fresh connection in its old slot, so there are
            // no duplicates. The new connection is built before the old one is destroyed.
            entry.connection = std::make_unique<DisplayConnection>(screen);
            return;
        }
    // The vector may move its entries as it grows, but the connections stay at their addresses, so
    // pointers from display() survive it.
    m_Connections.push_back(Entry{screen, std::make_unique<DisplayConnection>(screen)});
}

// Compares pointers, not screen properties; a screen that was disconnected is no longer found.
DisplayConnection* DisplayManager::display(const Screen* screen) const
{
    for (const Entry& entry : m_Connections)
        if (entry.screen == screen)
            return entry.connection.get();
    return nullptr;
}

void DisplayManager::updateDisplayListInKavra()
{
    KavraUpdateDisplayList();
}

// Connections without a surface are skipped. The block must not register or remove screens, as
// that would change the vector under the loop.
void DisplayManager::enumerateDisplaysWithBlock(const std::function<void(DisplayConnection*)>& block)
{
    for (Entry& entry : m_Connections)
        if (entry.connection->surface() != nullptr)
            block(entry.connection.get());
}

void DisplayManager::prepareFrameRendering()
{
    // Runs once per frame for the selected API, not once per display.
    KavraSelectedRenderingAPI() == apiMetal ? PrepareMainFrameMTL() : PrepareMainFrameGLES();
}

void DisplayManager::startFrameRendering()
{
    enumerateDisplaysWithBlock(
        [](DisplayConnection* connection)
        {
            IsMetal(connection->surface()) ? BeginDisplayFrameMTL(connection->surfaceMTL())
                                           : BeginDisplayFrameGLES(connection->surfaceGLES());
        });
}

// Each display's frame is ended first and the main frame finished once after them.
void DisplayManager::teardownRendering()
{
    enumerateDisplaysWithBlock(
        [](DisplayConnection* connection)
        {
            IsMetal(connection->surface()) ? EndDisplayFrameMTL(connection->surfaceMTL())
                                           : EndDisplayFrameGLES(connection->surfaceGLES());
        });
    KavraSelectedRenderingAPI() == apiMetal ? FinishMainFrameMTL() : FinishMainFrameGLES();
}

void DisplayManager::present()
{
    enumerateDisplaysWithBlock([](DisplayConnection* connection) { connection->present(); });
    DestroyDisconnected();
}

void DisplayManager::screenDidConnect(Screen* screen)
{
    // Registered before the list is updated, so the new screen can be found by then. It has no
    // view or surface yet; KavraEnsureDisplaySurface makes them on demand.
    registerScreen(screen);
    updateDisplayListInKavra();
}

void DisplayManager::screenDidDisconnect(Screen* screen)
{
    DisplayConnection* connection = display(screen);
    // The engine is told while the surface and its buffers still exist. A connection without a
    // surface has no buffers to report.
    if (connection != nullptr && connection->surface() != nullptr)
        KavraDisplayDisconnected(connection->surface()->engineColorBuffer,
                                 connection->surface()->engineDepthBuffer);
    for (auto it = m_Connections.begin(); it != m_Connections.end(); ++it)
        if (it->screen == screen)
        {
            // The connection lives on until the next present, when the frame in flight has been shown.
            m_Disconnected.push_back(std::move(it->connection));
            m_Connections.erase(it);
            break;
        }
    // Runs after the entry is gone, so display() no longer finds the screen.
    updateDisplayListInKavra();
}

void DisplayManager::DestroyDisconnected()
{
    m_Disconnected.clear();
}

int KavraDisplayCount()
{
    return DisplayManager::Instance()->displayCount();
}

bool KavraIsDisplayAvailable(void* screen)
{
    return DisplayManager::Instance()->displayAvailable(static_cast<Screen*>(screen));
}

// Makes sure the connection has a view and a surface with buffers, and does nothing more when it
// has. The view comes first because initRendering takes the layer from it.
void KavraEnsureDisplaySurface(DisplayConnection* connection)
{
    if (connection == nullptr)
        return;
    if (connection->view() == nullptr)
        connection->createView(true);
    if (KavraDisplaySurfaceBase* surface = connection->surface())
    {
        // A surface may exist without being ready: Metal is judged by its layer, OpenGL ES by its
        // system framebuffer.
        bool buffers = surface->api == apiMetal ? connection->surfaceMTL()->layer != nullptr
                                                : connection->surfaceGLES()->systemFB != 0;
        if (buffers)
            return;
    }
    // No multisampling, a render size that follows the system size, and no texture cache.
    connection->recreateSurface(
        RenderingSurfaceParams{0, -1, -1, KavraUse32BitDisplayBuffer(), KavraUse24BitDepthBuffer(), false});
    // After another surface has been set up, the main display's frame is begun again. OpenGL ES
    // needs the main context current first, since framebuffer bindings belong to a context.
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    KavraDisplaySurfaceBase* mainSurface = main != nullptr ? main->surface() : nullptr;
    if (mainSurface == nullptr)
        return;
    if (mainSurface->api == apiMetal)
        BeginDisplayFrameMTL(main->surfaceMTL());
    else
    {
        SetCurrentEAGLContext(main->surfaceGLES()->context);
        BeginDisplayFrameGLES(main->surfaceGLES());
    }
}

namespace
{
// A screen's surface size of one kind (system or target); 0 for a screen without a display.
void GetDisplaySurfaceSize(void* screen, uint32_t KavraDisplaySurfaceBase::*widthField,
                           uint32_t KavraDisplaySurfaceBase::*heightField, int* width, int* height)
{
    // An unknown screen gives a null connection, which KavraEnsureDisplaySurface accepts and the
    // sizes below turn into 0. Either output pointer may be null.
    DisplayConnection* connection = DisplayManager::Instance()->display(static_cast<Screen*>(screen));
    KavraEnsureDisplaySurface(connection);
    KavraDisplaySurfaceBase* surface = connection != nullptr ? connection->surface() : nullptr;
    if (width != nullptr)
        *width = surface != nullptr ? int(surface->*widthField) : 0;
    if (height != nullptr)
        *height = surface != nullptr ? int(surface->*heightField) : 0;
}
} // namespace

void KavraGetDisplaySystemSize(void* screen, int* width, int* height)
{
    GetDisplaySurfaceSize(screen, &KavraDisplaySurfaceBase::systemWidth,
                          &KavraDisplaySurfaceBase::systemHeight, width, height);
}

// On a secondary 1920 x 1080 screen a request for 1280 x 720 shows up here after the next present,
// while the system size stays 1920 x 1080.
void KavraGetDisplayRenderingSize(void* screen, int* width, int* height)
{
    GetDisplaySurfaceSize(screen, &KavraDisplaySurfaceBase::targetWidth,
                          &KavraDisplaySurfaceBase::targetHeight, width, height);
}

// The pointers are those registered at the moment of the call; recreating the surface may replace
// them, so ask again after a change of resolution.
void KavraGetDisplayRenderBuffers(void* screen, void** colorBuffer, void** depthBuffer)
{
    DisplayConnection* connection = DisplayManager::Instance()->display(static_cast<Screen*>(screen));
    KavraEnsureDisplaySurface(connection);
    KavraDisplaySurfaceBase* surface = connection != nullptr ? connection->surface() : nullptr;
    if (colorBuffer != nullptr)
        *colorBuffer = surface != nullptr ? surface->engineColorBuffer : nullptr;
    if (depthBuffer != nullptr)
        *depthBuffer = surface != nullptr ? surface->engineDepthBuffer : nullptr;
}

void KavraSetDisplayRenderingResolution(void* screen, int width, int height)
{
    DisplayConnection* connection = DisplayManager::Instance()->display(static_cast<Screen*>(screen));
    KavraEnsureDisplaySurface(connection);
    // The main screen's request goes through the rendering settings; another screen's is kept on
    // its connection until its next present.
    if (static_cast<Screen*>(screen) == Screen::MainScreen())
        KavraRequestRenderingResolution(unsigned(width), unsigned(height));
    else if (connection != nullptr)
        connection->requestRenderingResolution(CGSize{double(width), double(height)});
}

void* KavraGetMainDisplayEAGLContext()
{
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    // Creates nothing: without a main surface the answer is null, which NewVideoTextureCache
    // reports as a failure. Call it under OpenGL ES only, as surfaceGLES() asserts for a Metal
    // surface.
    return main != nullptr && main->surface() != nullptr ? main->surfaceGLES()->context : nullptr;
}

void KavraStartFrameRendering()
{
    DisplayManager::Instance()->startFrameRendering();
}

bool KavraCanUseCVTextureCache()
{
    // Holds for both APIs, as the texture cache has an upload path for each.
    return true;
}
