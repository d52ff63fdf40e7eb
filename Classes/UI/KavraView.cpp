/*
 * Ties the main display's view to the engine's rendering surface. Layout and size changes are
 * reported to the engine in pixels at once, but a changed size only raises m_RecreateView; the
 * surface itself is rebuilt later, by didRotate or recreateGLESSurfaceIfNeeded. The layer class is
 * process-wide state that must be chosen before a view is constructed. Touches are passed straight
 * to the engine.
 */
#include "Classes/UI/KavraView.h"

#include "Classes/Kavra/GlesHelper.h"
#include "Classes/KavraRendering.h"
#include "Classes/KavraShell.h"
#include "Classes/UI/OrientationSupport.h"
#include "Platform/Host/NotificationCenter.h"
#include "Platform/Host/StatusBar.h"
#include "Platform/Host/TouchSource.h"
#include "Platform/Host/Window.h"
#include "Runtime/iOS/KavraEngineInterface.h"

namespace
{
KavraRenderingView::LayerClassFunction s_LayerClass = nullptr;

const char* KavraLayerClassGLES()
{
    return "CAEAGLLayer";
}

const char* KavraLayerClassMetal()
{
    return "CAMetalLayer";
}

// Read while a view is being constructed, so a view made before InitializeForAPI gets a plain
// "CALayer" and keeps it.
const char* LayerClassName()
{
    return s_LayerClass != nullptr ? s_LayerClass() : "CALayer";
}

bool IsMetalLayer(const View& view)
{
    return view.layer().className == "CAMetalLayer";
}
} // namespace

KavraRenderingView::LayerClassFunction KavraRenderingView::GetLayerClass()
{
    return s_LayerClass;
}

// An API value outside these three leaves the earlier choice in place.
void KavraRenderingView::InitializeForAPI(int api)
{
    if (api == kKavraRenderingAPIGLES2 || api == kKavraRenderingAPIGLES3)
        s_LayerClass = &KavraLayerClassGLES;
    else if (api == kKavraRenderingAPIMetal)
        s_LayerClass = &KavraLayerClassMetal;
}

void KavraRenderingView::ResetLayerClass()
{
    s_LayerClass = nullptr;
}

KavraRenderingView::KavraRenderingView(const CGRect& frame) : View(frame, LayerClassName()) {}

KavraView::KavraView(const CGRect& frame, double scale) : KavraRenderingView(frame)
{
    initImpl(frame, scale);
}

KavraView::~KavraView()
{
    TouchSource::Shared().UnregisterView(this);
}

std::shared_ptr<KavraView> KavraView::CreateFromMainScreen()
{
    return std::make_shared<KavraView>(HostMainScreenBounds(StatusBar::Shared().orientation),
                                       HostMainScreenNativeScale());
}

void KavraView::initImpl(const CGRect& frame, double scale)
{
    SetMultipleTouchEnabled(true);
    SetExclusiveTouch(true);
    // The scale must be set before onUpdateSurfaceSize below, which multiplies the frame by it.
    SetContentScaleFactor(scale);
    if (gOSBaseline)
        SetAllowsDirectInteraction(true);
    onUpdateSurfaceSize(frame.size());
    // Lets a Metal drawable's texture be used for more than a render target, such as being read or
    // copied.
    if (IsMetalLayer(*this))
        layer().framebufferOnly = false;
}

// Fractions of a pixel are cut off by the int conversion: 320 by 480 at scale 2 gives 640 by 960,
// and 100.5 at scale 1 gives 100. A Metal layer gets the same numbers as the engine, so its
// drawables match the reported screen.
void KavraView::onUpdateSurfaceSize(const CGSize& size)
{
    m_SurfaceSize = size;
    double scale = GetContentScaleFactor();
    int width = int(size.width * scale);
    int height = int(size.height * scale);
    KavraSetScreenSize(width, height, KavraOrientationFromUIKit(m_CurOrientation).code);
    if (IsMetalLayer(*this))
    {
        layer().drawableWidth = width;
        layer().drawableHeight = height;
    }
}

void KavraView::LayoutSubviews()
{
    const CGRect& bounds = GetBounds();
    // Must be compared before onUpdateSurfaceSize, which overwrites m_SurfaceSize with the new
    // bounds and would hide the change.
    if (m_SurfaceSize.width != bounds.width || m_SurfaceSize.height != bounds.height)
        m_RecreateView = true;
    onUpdateSurfaceSize(bounds.size());
    KavraRenderingView::LayoutSubviews();
}

void KavraView::willRotateTo(int code)
{
    m_CurOrientation = code;
    // The delegate call takes a pointer, so it gets the address of a copy and can't change
    // m_CurOrientation through it.
    int argument = code;
    KavraCallRenderDelegateWithArg("onOrientationChange:", &argument);
    NotificationCenter::Default().Post(kKavraViewWillRotate, this);
}

void KavraView::didRotate()
{
    if (m_RecreateView)
    {
        recreateGLESSurface();
        // recreateGLESSurface repaints with gSkipPresent set; this second repaint runs with it
        // clear.
        if (gEngineStarted && !KavraIsPausedState())
            KavraRepaintImmediate();
    }
    NotificationCenter::Default().Post(kKavraViewDidRotate, this);
}

void KavraView::TouchesBegan(const HostTouchEvent* event)
{
    // The cast hands on the same event object, so the two event types have to agree in layout.
    KavraTouchesBegan(this, reinterpret_cast<const KavraTouchEvent*>(event));
}

void KavraView::TouchesMoved(const HostTouchEvent* event)
{
    KavraTouchesMoved(this, reinterpret_cast<const KavraTouchEvent*>(event));
}

void KavraView::TouchesEnded(const HostTouchEvent* event)
{
    KavraTouchesEnded(this, reinterpret_cast<const KavraTouchEvent*>(event));
}

void KavraView::TouchesCancelled(const HostTouchEvent* event)
{
    KavraTouchesCancelled(this, reinterpret_cast<const KavraTouchEvent*>(event));
}

// Rebuilds when there is no surface yet, when a layout flagged a new size, or when the surface
// differs from what the engine now asks for in colour or depth format, requested size, system size
// or sample count. The sample count is compared only where multisampling is supported; otherwise a
// mismatch there would force a rebuild at each call.
void KavraView::recreateGLESSurfaceIfNeeded()
{
    DisplayManager* manager = DisplayManager::Instance();
    DisplayConnection* main = manager != nullptr ? manager->mainDisplay() : nullptr;
    const KavraDisplaySurfaceBase* surface = main != nullptr ? main->surface() : nullptr;
    if (surface != nullptr && !m_RecreateView)
    {
        int requestedWidth = 0, requestedHeight = 0, systemWidth = 0, systemHeight = 0;
        KavraGetRequestedScreenSize(&requestedWidth, &requestedHeight);
        KavraGetScreenSize(&systemWidth, &systemHeight);
        bool same = (surface->use32BitColor != 0) == KavraUse32BitDisplayBuffer() &&
                    (surface->use24BitDepth != 0) == KavraUse24BitDepthBuffer() &&
                    surface->targetWidth == uint32_t(requestedWidth) &&
                    surface->targetHeight == uint32_t(requestedHeight) &&
                    surface->systemWidth == uint32_t(systemWidth) &&
                    surface->systemHeight == uint32_t(systemHeight) &&
                    (!KavraSurfaceSupportsMSAA() || surface->msaaSampleCount == KavraGetMSAASampleCount(0));
        if (same)
            return;
    }
    recreateGLESSurface();
}

void KavraView::recreateGLESSurface()
{
    DisplayManager* manager = DisplayManager::Instance();
    DisplayConnection* main = manager != nullptr ? manager->mainDisplay() : nullptr;
    if (gGfxInited && main != nullptr)
    {
        RenderingSurfaceParams params = {};
        params.msaaSampleCount = KavraGetMSAASampleCount(0);
        KavraGetRequestedScreenSize(&params.renderWidth, &params.renderHeight);
        params.use32BitColor = KavraUse32BitDisplayBuffer();
        params.use24BitDepth = KavraUse24BitDepthBuffer();
        params.useCVTextureCache = false;
        // Gets the parameters by address before they are used, so a delegate can still adjust them
        // for the new surface.
        KavraCallRenderDelegateWithArg("onBeforeMainDisplaySurfaceRecreate:", &params);
        main->recreateSurface(params);
        // The rebuild may have replaced the buffers, so the engine is pointed at the current ones
        // before anything draws.
        if (KavraDisplaySurfaceBase* surface = main->surface())
            KavraSetSurfaceAsRenderTarget(surface->engineColorBuffer, surface->engineDepthBuffer);
        KavraCallRenderDelegate("onAfterMainDisplaySurfaceRecreate");
        if (gEngineStarted)
        {
            // Set only around the repaint that fills the new surface, and cleared again whether or
            // not the player is paused.
            gSkipPresent = true;
            if (!KavraIsPausedState())
                KavraRepaintImmediate();
            gSkipPresent = false;
        }
    }
    m_RecreateView = false;
}
