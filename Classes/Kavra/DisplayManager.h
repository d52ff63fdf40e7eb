#pragma once

// One display connection per screen (window, view, surface record), the manager that owns them and
// follows screens as they connect and disconnect, and the plain functions through which the engine's
// display API reaches them. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Platform/Host/Screen.h"

// Rendering API codes of a surface.
enum
{
    apiOpenGLES2 = 2,
    apiOpenGLES3 = 3,
    apiMetal = 4,
};

// The per-display surface record; allocated zero-filled when the connection first needs rendering.
struct KavraDisplaySurfaceBase
{
    void* engineColorBuffer;
    void* engineDepthBuffer;
    void* systemColorBuffer; // null when the engine draws straight into the screen's buffer
    void* systemDepthBuffer;
    void* cvTextureCache;
    void* cvTextureCacheTexture;
    void* cvPixelBuffer;
    uint32_t targetWidth;
    uint32_t targetHeight;
    uint32_t systemWidth;
    uint32_t systemHeight;
    int32_t msaaSampleCount; // 0 or 1: none
    int32_t useCVTextureCache;
    int32_t use32BitColor; // else 16-bit RGB 565
    int32_t use24BitDepth; // else 16-bit
    int32_t allowScreenshot;
    int32_t api;
};

struct KavraDisplaySurfaceGLES : KavraDisplaySurfaceBase
{
    void* layer; // not owned
    void* context;
    uint32_t systemFB;
    uint32_t systemColorRB;
    uint32_t targetFB; // 0 when the engine renders at screen size
    uint32_t targetRT;
    uint32_t msaaFB; // 0 without multisampling
    uint32_t msaaColorRB;
    uint32_t depthRB;
    uint32_t colorFormat; // GL_RGBA8_OES 0x8058 or GL_RGB565 0x8D62
    uint32_t depthFormat; // 0x81A5, 0x81A6 or 0x88F0
};

struct KavraDisplaySurfaceMTL : KavraDisplaySurfaceBase
{
    void* layer;
    void* device;
    void* commandQueue;
    void* drawable;
    void* systemColorRB;
    void* targetColorRT;
    void* targetAAColorRT;
    void* depthRB;
    void* stencilRB;
    uint32_t colorFormat; // 80 (BGRA8Unorm) once the layer is set up
    uint32_t depthFormat; // unused
};

// A render width or height of 0 or less means the screen's own size.
struct RenderingSurfaceParams
{
    int msaaSampleCount;
    int renderWidth;
    int renderHeight;
    bool use32BitColor;
    bool use24BitDepth;
    bool useCVTextureCache;
};

// What a display connection needs of a view. The main view (the application controller's KavraView)
// answers IsKavraView; the views made here for other screens do not.
class DisplayView
{
public:
    virtual ~DisplayView() = default;
    // The layer's bounds in points.
    virtual CGSize GetLayerBoundsSize() const = 0;
    virtual float GetContentScaleFactor() const = 0;
    virtual void SetContentScaleFactor(float scale) = 0;
    // The layer object the surface keeps (not owned by the record).
    virtual void* GetLayer() = 0;
    virtual bool IsKavraView() const { return false; }
};

// The plain view of an external screen: KavraRenderingView when it is used for rendering, else a view
// without rendering. Framed to the screen's bounds.
class DisplayRenderingView : public DisplayView
{
public:
    DisplayRenderingView(const CGRect& frame, bool forRendering)
        : m_Frame(frame), m_ForRendering(forRendering)
    {
    }
    CGSize GetLayerBoundsSize() const override { return m_Frame.size(); }
    float GetContentScaleFactor() const override { return m_Scale; }
    void SetContentScaleFactor(float scale) override { m_Scale = scale; }
    void* GetLayer() override { return &m_Layer; }
    bool IsForRendering() const { return m_ForRendering; }

private:
    CGRect m_Frame;
    bool m_ForRendering;
    float m_Scale = 1.0f;
    int m_Layer = 0; // its address is the layer
};

// The window of a display connection.
struct DisplayWindow
{
    CGRect bounds;
    Screen* screen = nullptr;
    DisplayView* rootView = nullptr;
    bool hidden = true;
    bool keyAndVisible = false;
};

class DisplayConnection
{
public:
    // init: with the screen.
    explicit DisplayConnection(Screen* screen);
    // The teardown: buffers, engine surfaces, the record, then the view and the window.
    ~DisplayConnection();

    DisplayConnection* createView(bool useForRendering);
    DisplayConnection* createView(bool useForRendering, bool showRightAway);
    void shouldShowWindow(bool show);
    void updateScreenSize();
    void initRendering();
    void recreateSurface(RenderingSurfaceParams params);
    void present();
    void requestRenderingResolution(CGSize size);

    KavraDisplaySurfaceBase* surface() const { return m_Surface; }
    // Assertion failures "_surface->api != apiMetal" and "_surface->api == apiMetal".
    KavraDisplaySurfaceGLES* surfaceGLES() const;
    KavraDisplaySurfaceMTL* surfaceMTL() const;
    Screen* screen() const { return m_Screen; }
    DisplayWindow* window() const { return m_Window.get(); }
    DisplayView* view() const { return m_View; }
    CGSize screenSize() const { return m_ScreenSize; }
    bool needRecreateSurface() const { return m_NeedRecreateSurface; }
    CGSize requestedRenderingSize() const { return m_RequestedRenderingSize; }

private:
    bool m_NeedRecreateSurface = false;
    CGSize m_RequestedRenderingSize{-1.0, -1.0};
    Screen* m_Screen;
    std::unique_ptr<DisplayWindow> m_Window;
    DisplayView* m_View = nullptr;
    std::unique_ptr<DisplayView> m_OwnedView; // the views made here for other screens
    CGSize m_ScreenSize;
    KavraDisplaySurfaceBase* m_Surface = nullptr;
};

class DisplayManager
{
public:
    // Assertion failure "[DisplayManager Initialize] called after creating handler" when one exists.
    static void Initialize();
    static DisplayManager* Instance();
    // Destroys the instance and its connections (the end of a run).
    static void Release();

    DisplayManager();
    ~DisplayManager();

    void registerScreen(Screen* screen);
    DisplayConnection* display(const Screen* screen) const;
    bool displayAvailable(const Screen* screen) const { return display(screen) != nullptr; }
    int displayCount() const { return int(m_Connections.size()); }
    DisplayConnection* mainDisplay() const { return m_MainDisplay; }
    void updateDisplayListInKavra();
    // Every connection with a surface, in connection order.
    void enumerateDisplaysWithBlock(const std::function<void(DisplayConnection*)>& block);
    void prepareFrameRendering();
    void startFrameRendering();
    void teardownRendering();
    void present();
    void screenDidConnect(Screen* screen);
    void screenDidDisconnect(Screen* screen);

    // Connections of disconnected screens that wait for the frame in flight to be presented before
    // they are torn down.
    int pendingTeardownCount() const { return int(m_Disconnected.size()); }

private:
    struct Entry
    {
        const Screen* screen;
        std::unique_ptr<DisplayConnection> connection;
    };
    void DestroyDisconnected();

    std::vector<Entry> m_Connections; // in connection order
    std::vector<std::unique_ptr<DisplayConnection>> m_Disconnected;
    DisplayConnection* m_MainDisplay = nullptr;
};

// Plain functions for the engine; a screen is passed as an opaque pointer (a Screen*).
int KavraDisplayCount();
bool KavraIsDisplayAvailable(void* screen);
void KavraEnsureDisplaySurface(DisplayConnection* connection);
void KavraGetDisplaySystemSize(void* screen, int* width, int* height);
// The size the engine renders at (the surface's target size); 0 for a screen without a display.
void KavraGetDisplayRenderingSize(void* screen, int* width, int* height);
void KavraGetDisplayRenderBuffers(void* screen, void** colorBuffer, void** depthBuffer);
void KavraSetDisplayRenderingResolution(void* screen, int width, int height);
void* KavraGetMainDisplayEAGLContext();
void KavraStartFrameRendering();
bool KavraCanUseCVTextureCache();
