/*
 * Carries out the display surface steps with no real graphics behind them: a buffer is a fresh
 * name stored in a field of the surface, and a zero or null field means it does not exist. The
 * set-up steps come first, because registration on the OpenGL ES side reads the names they stored
 * to choose the buffer the engine draws into. Registration then creates the engine's colour and
 * depth surfaces through the engine interface. A frame runs from the begin step through the
 * prepare step, which takes the captures, to the present step. The OpenGL ES and Metal variants
 * share the registration, release and capture helpers.
 */
#include "Classes/Kavra/NullSurfaceSteps.h"

#include <cstdint>

#include "Classes/Kavra/DisplayManager.h"
#include "Classes/KavraRendering.h"
#include "Platform/Host/HostEnvironment.h"
#include "Platform/Host/NullSurface.h"
#include "Runtime/iOS/KavraEngineInterface.h"

namespace
{
// The formats are plain numbers here because no OpenGL ES or Metal header is included; they go
// into the surface's format fields and the log.
constexpr uint32_t kGL_RGBA8_OES = 0x8058;
constexpr uint32_t kGL_RGB565 = 0x8D62;
constexpr uint32_t kGL_DEPTH_COMPONENT16 = 0x81A5;
constexpr uint32_t kGL_DEPTH24_STENCIL8_OES = 0x88F0;
constexpr uint32_t kMTLPixelFormatBGRA8Unorm = 80;

// Stays false until one of the two InitRendering steps has run, so a capability check made before
// that reports no multisampling.
bool s_SupportsMSAA = false;

// The null API's objects are names; a Metal object is its name as an opaque pointer.
void* NewObject()
{
    return reinterpret_cast<void*>(uintptr_t(NullSurfaceNewName()));
}

// A difference in one dimension is enough: a 960x1080 target on a 1920x1080 screen needs its own
// buffer, while equal sizes let the engine draw straight into the screen's buffer.
bool HasTarget(const KavraDisplaySurfaceBase* surface)
{
    return surface->targetWidth != surface->systemWidth || surface->targetHeight != surface->systemHeight;
}

// Sample counts of 0 and 1 both mean no multisampling.
bool HasMSAA(const KavraDisplaySurfaceBase* surface)
{
    return surface->msaaSampleCount > 1;
}

// The engine's surfaces: the buffer the engine draws into (multisample, else target, else screen) and,
// when that is not the screen's buffer, the screen's own pair.
void RegisterEngineSurfaces(KavraDisplaySurfaceBase* surface, unsigned drawTexture, unsigned drawRenderbuffer,
                            unsigned systemRenderbuffer)
{
    // An api value other than apiOpenGLES2, Metal included, is passed on as level 3.
    int eaglAPI = surface->api == apiOpenGLES2 ? 2 : 3;
    int width = int(surface->targetWidth);
    int height = int(surface->targetHeight);
    // A count of 0 would reach the engine as no samples at all, so it is raised to 1; a count of 4
    // goes through as 4.
    int samples = HasMSAA(surface) ? surface->msaaSampleCount : 1;
    // Either condition alone means the engine draws somewhere other than the screen's buffer. With
    // a full-size target and 4 samples, for example, the pair is still separate.
    bool separate = HasTarget(surface) || HasMSAA(surface);
    // The previous surface is handed in and the field takes whatever comes back, so registering
    // again replaces the pointer. The last argument is true for the pair that belongs to the
    // screen, here the case where nothing is separate.
    surface->engineColorBuffer =
        KavraCreateColorSurfaceGLES(eaglAPI, surface->engineColorBuffer, drawTexture, drawRenderbuffer, width,
                                    height, surface->use32BitColor != 0, samples, !separate);
    surface->engineDepthBuffer =
        KavraCreateDepthSurfaceGLES(eaglAPI, surface->engineDepthBuffer, 0, 0, width, height,
                                    surface->use24BitDepth != 0, samples, !separate);
    if (separate)
    {
        int systemWidth = int(surface->systemWidth);
        int systemHeight = int(surface->systemHeight);
        // The screen's own pair has the system size and one sample, whatever the engine's pair
        // uses, since scaling and multisampling apply to the drawing buffer.
        surface->systemColorBuffer =
            KavraCreateColorSurfaceGLES(eaglAPI, surface->systemColorBuffer, 0, systemRenderbuffer,
                                        systemWidth, systemHeight, surface->use32BitColor != 0, 1, true);
        surface->systemDepthBuffer =
            KavraCreateDepthSurfaceGLES(eaglAPI, surface->systemDepthBuffer, 0, 0, systemWidth, systemHeight,
                                        surface->use24BitDepth != 0, 1, true);
    }
    else
    {
        // An earlier registration may have made a screen pair that is no longer wanted, for
        // instance when the target grew back to the screen's size. The pointers are cleared so
        // that a later release does not destroy the same surfaces twice.
        KavraDestroyColorSurfaceGLES(eaglAPI, surface->systemColorBuffer);
        KavraDestroyDepthSurfaceGLES(eaglAPI, surface->systemDepthBuffer);
        surface->systemColorBuffer = nullptr;
        surface->systemDepthBuffer = nullptr;
    }
    NullSurfaceLogCall("RegisterEngineSurfaces target=%ux%u system=%ux%u samples=%d%s", surface->targetWidth,
                       surface->targetHeight, surface->systemWidth, surface->systemHeight, samples,
                       separate ? " separate" : "");
}

// Destroys both pairs and clears the four pointers. The screen's pair is null here when the last
// registration was not separate.
void ReleaseEngineSurfaces(KavraDisplaySurfaceBase* surface)
{
    int eaglAPI = surface->api == apiOpenGLES2 ? 2 : 3;
    KavraDestroyColorSurfaceGLES(eaglAPI, surface->engineColorBuffer);
    KavraDestroyDepthSurfaceGLES(eaglAPI, surface->engineDepthBuffer);
    KavraDestroyColorSurfaceGLES(eaglAPI, surface->systemColorBuffer);
    KavraDestroyDepthSurfaceGLES(eaglAPI, surface->systemDepthBuffer);
    surface->engineColorBuffer = surface->engineDepthBuffer = nullptr;
    surface->systemColorBuffer = surface->systemDepthBuffer = nullptr;
    NullSurfaceLogCall("ReleaseEngineSurfaces");
}

// Two independent captures: the engine's pending screenshot, which the surface must also permit,
// and the host's capture option, which reads back at the screen's size rather than the target's.
// One frame can do both.
void ReadBackIfCapturing(const KavraDisplaySurfaceBase* surface)
{
    if (surface->allowScreenshot && KavraIsScreenshotPending())
        KavraCapturePendingScreenshot();
    if (GetHostEnvironment().options.capture)
        NullSurfaceReadBack(int(surface->systemWidth), int(surface->systemHeight));
}
} // namespace

namespace nullsurface
{
bool KavraSurfaceSupportsMSAA()
{
    return s_SupportsMSAA;
}

void InitRenderingGLES()
{
    // The multisample extension is what the null device's contexts offer.
    s_SupportsMSAA = true;
    NullSurfaceLogCall("InitRendering api=%d", KavraSelectedRenderingAPI());
}

void InitRenderingMTL()
{
    s_SupportsMSAA = true;
    NullSurfaceLogCall("InitRendering api=4");
}

void* CreateSurfaceContext(void* mainContext)
{
    int level = KavraSelectedRenderingAPI() == apiOpenGLES2 ? 2 : 3;
    return NullSurfaceCreateContext(level, mainContext);
}

// Names are made on the first call and kept on later ones, so a repeated set-up changes the format
// and the logged size but not the identity of the buffers.
void SetUpSystemBuffersGLES(KavraDisplaySurfaceGLES* surface)
{
    if (surface->systemFB == 0)
    {
        surface->systemFB = NullSurfaceNewName();
        surface->systemColorRB = NullSurfaceNewName();
    }
    surface->colorFormat = surface->use32BitColor ? kGL_RGBA8_OES : kGL_RGB565;
    NullSurfaceLogCall("SetUpSystemBuffers %ux%u format=0x%04X", surface->systemWidth, surface->systemHeight,
                       surface->colorFormat);
}

void SetUpTargetBuffersGLES(KavraDisplaySurfaceGLES* surface)
{
    // The old names are dropped first, because the conditions below only add buffers. Without
    // this, switching multisampling off would leave msaaFB set and registration would still choose
    // the multisample buffer.
    TearDownTargetBuffersGLES(surface);
    if (HasTarget(surface))
    {
        surface->targetFB = NullSurfaceNewName();
        surface->targetRT = NullSurfaceNewName();
        // The texture cache objects depend on a separate target, so a surface at screen size has
        // none even when the cache is requested.
        if (surface->useCVTextureCache)
        {
            surface->cvTextureCache = NewObject();
            surface->cvTextureCacheTexture = NewObject();
            surface->cvPixelBuffer = NewObject();
        }
    }
    if (HasMSAA(surface))
    {
        surface->msaaFB = NullSurfaceNewName();
        surface->msaaColorRB = NullSurfaceNewName();
    }
    NullSurfaceLogCall("SetUpTargetBuffers %ux%u samples=%d cache=%d", surface->targetWidth,
                       surface->targetHeight, surface->msaaSampleCount,
                       surface->cvTextureCache != nullptr ? 1 : 0);
}

// Keeps an existing depth name and refreshes the format, so a change of use24BitDepth takes effect
// on the next set-up.
void SetUpDepthBufferGLES(KavraDisplaySurfaceGLES* surface)
{
    if (surface->depthRB == 0)
        surface->depthRB = NullSurfaceNewName();
    surface->depthFormat = surface->use24BitDepth ? kGL_DEPTH24_STENCIL8_OES : kGL_DEPTH_COMPONENT16;
    NullSurfaceLogCall("SetUpDepthBuffer %ux%u format=0x%04X samples=%d", surface->targetWidth,
                       surface->targetHeight, surface->depthFormat, surface->msaaSampleCount);
}

void RegisterEngineSurfacesGLES(KavraDisplaySurfaceGLES* surface)
{
    // The multisample renderbuffer wins over the target texture, and the screen's renderbuffer is
    // the fallback, so one of the two names passed on is zero. A scaled 4-sample surface passes
    // msaaColorRB and no texture.
    unsigned drawRenderbuffer = surface->msaaFB != 0 ? surface->msaaColorRB : 0;
    unsigned drawTexture = surface->msaaFB == 0 ? surface->targetRT : 0;
    if (drawRenderbuffer == 0 && drawTexture == 0)
        drawRenderbuffer = surface->systemColorRB;
    RegisterEngineSurfaces(surface, drawTexture, drawRenderbuffer, surface->systemColorRB);
}

void TearDownSystemBuffersGLES(KavraDisplaySurfaceGLES* surface)
{
    surface->systemFB = surface->systemColorRB = 0;
    NullSurfaceLogCall("TearDownSystemBuffers");
}

void TearDownTargetBuffersGLES(KavraDisplaySurfaceGLES* surface)
{
    // With nothing to drop, the step returns before logging, so the first target set-up of a
    // surface shows no teardown in the log.
    if (surface->targetFB == 0 && surface->msaaFB == 0 && surface->cvTextureCache == nullptr)
        return;
    surface->targetFB = surface->targetRT = surface->msaaFB = surface->msaaColorRB = 0;
    surface->cvTextureCache = surface->cvTextureCacheTexture = surface->cvPixelBuffer = nullptr;
    NullSurfaceLogCall("TearDownTargetBuffers");
}

void TearDownDepthBufferGLES(KavraDisplaySurfaceGLES* surface)
{
    surface->depthRB = 0;
    NullSurfaceLogCall("TearDownDepthBuffer");
}

void ReleaseEngineSurfacesGLES(KavraDisplaySurfaceGLES* surface)
{
    ReleaseEngineSurfaces(surface);
}

void PrepareMainFrameGLES() {}

void BeginDisplayFrameGLES(KavraDisplaySurfaceGLES* surface)
{
    // The engine's pair becomes the backbuffer, not the screen's pair, so registration must have
    // filled these fields before the first frame.
    KavraSetBackbufferSurfacesGLES(surface->api == apiOpenGLES2 ? 2 : 3, surface->engineColorBuffer,
                                   surface->engineDepthBuffer);
}

void EndDisplayFrameGLES(KavraDisplaySurfaceGLES* surface)
{
    (void)surface;
}

void FinishMainFrameGLES() {}

void PreparePresentGLES(KavraDisplaySurfaceGLES* surface)
{
    // The capture belongs to this step so that it happens before the frame is presented.
    ReadBackIfCapturing(surface);
}

void PresentSurfaceGLES(KavraDisplaySurfaceGLES* surface)
{
    NullSurfaceLogCall("PresentSurface %ux%u", surface->systemWidth, surface->systemHeight);
}

void SetUpSystemBuffersMTL(KavraDisplaySurfaceMTL* surface)
{
    // The drawable's texture exists from the layer's set-up on; it is fetched again every frame.
    surface->colorFormat = kMTLPixelFormatBGRA8Unorm;
    if (surface->systemColorRB == nullptr)
        surface->systemColorRB = NewObject();
    NullSurfaceLogCall("SetUpSystemBuffers %ux%u format=%u", surface->systemWidth, surface->systemHeight,
                       surface->colorFormat);
}

// Target and multisample textures are decided separately, so a surface can have neither, one or
// both. As in the OpenGL ES step, old ones are dropped first.
void SetUpTargetBuffersMTL(KavraDisplaySurfaceMTL* surface)
{
    TearDownTargetBuffersMTL(surface);
    if (HasTarget(surface))
        surface->targetColorRT = NewObject();
    if (HasMSAA(surface))
        surface->targetAAColorRT = NewObject();
    NullSurfaceLogCall("SetUpTargetBuffers %ux%u samples=%d cache=0", surface->targetWidth,
                       surface->targetHeight, surface->msaaSampleCount);
}

void SetUpDepthBufferMTL(KavraDisplaySurfaceMTL* surface)
{
    surface->depthRB = NewObject();
    surface->stencilRB = NewObject();
    NullSurfaceLogCall("SetUpDepthBuffer %ux%u samples=%d", surface->targetWidth, surface->targetHeight,
                       surface->msaaSampleCount);
}

// No buffer names are passed for Metal; the sizes and sample count alone decide how the engine's
// surfaces are made.
void RegisterEngineSurfacesMTL(KavraDisplaySurfaceMTL* surface)
{
    RegisterEngineSurfaces(surface, 0, 0, 0);
}

void TearDownSystemBuffersMTL(KavraDisplaySurfaceMTL* surface)
{
    // The drawable goes with the system texture, so a teardown in the middle of a frame leaves no
    // drawable behind.
    surface->systemColorRB = nullptr;
    surface->drawable = nullptr;
    NullSurfaceLogCall("TearDownSystemBuffers");
}

void TearDownTargetBuffersMTL(KavraDisplaySurfaceMTL* surface)
{
    if (surface->targetColorRT == nullptr && surface->targetAAColorRT == nullptr)
        return;
    surface->targetColorRT = surface->targetAAColorRT = nullptr;
    NullSurfaceLogCall("TearDownTargetBuffers");
}

void TearDownDepthBufferMTL(KavraDisplaySurfaceMTL* surface)
{
    surface->depthRB = surface->stencilRB = nullptr;
    NullSurfaceLogCall("TearDownDepthBuffer");
}

void ReleaseEngineSurfacesMTL(KavraDisplaySurfaceMTL* surface)
{
    ReleaseEngineSurfaces(surface);
}

void PrepareMainFrameMTL() {}

void BeginDisplayFrameMTL(KavraDisplaySurfaceMTL* surface)
{
    // A drawable lasts one frame: it is named here and cleared by PresentSurfaceMTL.
    surface->drawable = NewObject();
}

void EndDisplayFrameMTL(KavraDisplaySurfaceMTL* surface)
{
    (void)surface;
}

void FinishMainFrameMTL() {}

void PreparePresentMTL(KavraDisplaySurfaceMTL* surface)
{
    ReadBackIfCapturing(surface);
}

void PresentSurfaceMTL(KavraDisplaySurfaceMTL* surface)
{
    NullSurfaceLogCall("PresentSurface %ux%u", surface->systemWidth, surface->systemHeight);
    surface->drawable = nullptr;
}

// The previous context is saved even for a null or Metal surface, so the matching End call can run
// unconditionally. A Metal surface must skip the switch because the cast to the OpenGL ES type
// would not fit it.
void BeginSurfaceContextGuard(KavraDisplaySurfaceBase* surface, void** saved)
{
    *saved = NullSurfaceCurrentContext();
    if (surface != nullptr && surface->api != apiMetal)
        NullSurfaceSetCurrentContext(static_cast<KavraDisplaySurfaceGLES*>(surface)->context);
}

void EndEAGLContextGuard(void* saved)
{
    NullSurfaceSetCurrentContext(saved);
}
} // namespace nullsurface
