/*
 * Builds and tears down a Metal display surface's textures, registers them with the engine, and
 * carries each frame from the layer's drawable to the screen. Setup runs target buffers, then
 * depth, then engine surfaces, since registration reads the textures already stored in the surface
 * record. Per frame, BeginDisplayFrameMTL puts the drawable's texture behind the engine's
 * surfaces, PreparePresentMTL fills it, PresentSurfaceMTL schedules it and EndDisplayFrameMTL
 * drops it. Null tests on targetColorRT and targetAAColorRT select the path through these steps.
 * Without the host's graphics the surface steps forward to their nullsurface counterparts.
 */
#include "Classes/Kavra/MetalHelper.h"

#include <atomic>

#include "Classes/Kavra/CVTextureCache.h"
#include "Classes/Kavra/DisplayManager.h"
#include "Classes/Kavra/FrameCapture.h"
#include "Classes/Kavra/GlesHelper.h"
#include "Classes/Kavra/NullSurfaceSteps.h"
#include "Classes/KavraRendering.h"
#include "Classes/KavraShell.h"
#include "Platform/Host/Application.h"
#include "Platform/Host/MetalLayer.h"
#include "Platform/Host/NullSurface.h"
#include "Platform/Host/View.h"
#include "Platform/MetalShim/MetalShim.h"
#include "Runtime/GfxDevice/Metal/MetalFrame.h"
#include "Runtime/iOS/KavraEngineInterface.h"

namespace
{
// Zero until the first PrepareMainFrameMTL, which makes it 1. It is atomic, as is the recorder
// below, because command buffer completion can run on another thread.
std::atomic<uint32_t> s_MetalFrameCounter{0};
std::atomic<void (*)(int)> s_FrameEndRecorder{nullptr};

constexpr MetalPixelFormat kColorFormat = MetalPixelFormat::BGRA8Unorm; // 80
constexpr MetalPixelFormat kDepthFormat = MetalPixelFormat::Depth32Float; // 252
constexpr MetalPixelFormat kStencilFormat = MetalPixelFormat::Stencil8; // 253

// The record's object fields hold heap copies of the layer's handles (each a reference of its own).
template <class T> T* Get(void* field)
{
    // The cast is unchecked: T must be the type that Store put into the field.
    return static_cast<T*>(field);
}

// Replaces the field's copy and frees the old one first, so the object passed in must not be the
// copy the field already holds. An empty handle is stored as null, which lets the other steps test
// the bare field to learn whether a texture or drawable exists.
template <class T> void Store(void*& field, const T& object)
{
    delete Get<T>(field);
    field = object ? new T(object) : nullptr;
}

template <class T> void Release(void*& field)
{
    delete Get<T>(field);
    field = nullptr;
}

// The descriptor class, looked up once in the framework bundle.
MetalClass TextureDescriptorClass()
{
    // Only a successful lookup is kept. While the bundle or class is not available the handle
    // stays empty and the next call tries again.
    static MetalClass s_Class;
    if (!s_Class)
        if (MetalBundle* bundle = static_cast<MetalBundle*>(KavraGetMetalBundle()))
            s_Class = bundle->classNamed("MTLTextureDescriptor");
    return s_Class;
}

// A surface without a device yields an empty handle instead of a null dereference.
MetalDevice Device(const KavraDisplaySurfaceMTL* surface)
{
    const MetalDevice* device = Get<MetalDevice>(surface->device);
    return device != nullptr ? *device : MetalDevice();
}

MetalTexture NewTexture(const KavraDisplaySurfaceMTL* surface, const MetalTextureDescriptor& descriptor)
{
    // Without the descriptor class no texture is requested, and the empty result ends up as a null
    // field through Store.
    if (!TextureDescriptorClass())
        return MetalTexture();
    return Device(surface).newTextureWithDescriptor(descriptor);
}

KavraSurfaceDesc SystemDesc(const KavraDisplaySurfaceMTL* surface)
{
    return KavraSurfaceDesc{int(surface->systemWidth), int(surface->systemHeight), 1, 1};
}

// Size and sample count of what the engine draws into. Sample counts of 0 and 1 both become 1,
// while 4 stays 4, matching the threshold of 2 at which the multisample textures are made.
KavraSurfaceDesc TargetDesc(const KavraDisplaySurfaceMTL* surface)
{
    return KavraSurfaceDesc{int(surface->targetWidth), int(surface->targetHeight),
                            surface->msaaSampleCount > 1 ? surface->msaaSampleCount : 1, 1};
}

// Compares addresses, so it answers false for the other displays and also while there is no main
// display.
bool IsMainDisplaySurface(const KavraDisplaySurfaceBase* surface)
{
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    return main != nullptr && main->surface() == surface;
}
} // namespace

uint32_t GetMetalFrameCounter()
{
    return s_MetalFrameCounter.load();
}

void* NewSurfaceCommandQueue(void* device)
{
    if (!KavraUsesHostGraphics() || device == nullptr)
        return reinterpret_cast<void*>(uintptr_t(NullSurfaceNewName()));
    MetalCommandQueue queue = Get<MetalDevice>(device)->newCommandQueue();
    // The caller owns this heap copy of the handle and gives it back through
    // ReleaseSurfaceCommandQueue.
    return queue ? new MetalCommandQueue(queue) : nullptr;
}

void ReleaseSurfaceCommandQueue(void* queue)
{
    // On a run without the host's graphics the queue is just a number in pointer form, with no
    // object behind it to delete.
    if (KavraUsesHostGraphics())
        delete Get<MetalCommandQueue>(queue);
}

void InitRenderingMTL()
{
    if (!KavraUsesHostGraphics())
        return nullsurface::InitRenderingMTL();
    hasMultisample = true;
}

void SetUpSystemBuffersMTL(KavraDisplaySurfaceMTL* surface)
{
    if (!KavraUsesHostGraphics())
        return nullsurface::SetUpSystemBuffersMTL(surface);
    // The screen's colour texture belongs to a drawable and is fetched anew in
    // BeginDisplayFrameMTL, so a texture from before the setup is dropped and none is created
    // here.
    Release<MetalTexture>(surface->systemColorRB);
    if (HostLayer* layer = Get<HostLayer>(surface->layer))
    {
        // Presentation goes through the command buffer in PresentSurfaceMTL, not through a layer
        // transaction.
        layer->presentsWithTransaction = false;
        layer->drawsAsynchronously = true;
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        for (int i = 0; i < 4; ++i)
            layer->backgroundColor[i] = black[i];
        layer->hasDevice = surface->device != nullptr;
        layer->pixelFormat = uint32_t(kColorFormat);
        // A framebuffer-only drawable texture can serve just as a render target; the frame capture
        // also has to read it.
        layer->framebufferOnly = false;
    }
    surface->colorFormat = uint32_t(kColorFormat);
}

void TearDownSystemBuffersMTL(KavraDisplaySurfaceMTL* surface)
{
    if (!KavraUsesHostGraphics())
        return nullsurface::TearDownSystemBuffersMTL(surface);
    Release<MetalTexture>(surface->systemColorRB);
}

void SetUpTargetBuffersMTL(KavraDisplaySurfaceMTL* surface)
{
    if (!KavraUsesHostGraphics())
        return nullsurface::SetUpTargetBuffersMTL(surface);
    // Makes a repeated setup start from null fields, so a smaller configuration does not inherit
    // textures or cache objects from the last one.
    TearDownTargetBuffersMTL(surface);
    // A separate colour target is needed only when the sizes differ or a texture cache is asked
    // for. For example, a 1280x720 target on a 1920x1080 screen gets one, while 1920x1080 on
    // 1920x1080 without the cache leaves targetColorRT null and the engine draws towards the
    // drawable.
    if (surface->targetWidth != surface->systemWidth || surface->targetHeight != surface->systemHeight ||
        surface->useCVTextureCache)
    {
        if (surface->useCVTextureCache)
            surface->cvTextureCache = NewVideoTextureCache();
        MetalTexture texture;
        if (surface->cvTextureCache != nullptr)
        {
            surface->cvTextureCacheTexture =
                NewCacheBackedTarget(surface->cvTextureCache, int(surface->targetWidth),
                                     int(surface->targetHeight), &surface->cvPixelBuffer);
            // Copying the handle gives targetColorRT its own reference, separate from the cache
            // texture's, and teardown releases each of them.
            if (const MetalTexture* cached =
                    Get<MetalTexture>(GetMetalTextureFromCVTextureCache(surface->cvTextureCacheTexture)))
                texture = *cached;
        }
        // Without a cache, or when its texture could not be made (the error is printed), a plain texture:
        // the engine keeps a target of the size it asked for.
        if (!texture)
        {
            MetalTextureDescriptor descriptor;
            descriptor.textureType = MetalTextureType::Type2D;
            descriptor.width = surface->targetWidth;
            descriptor.height = surface->targetHeight;
            descriptor.depth = 1;
            descriptor.pixelFormat = kColorFormat;
            descriptor.arrayLength = 1;
            descriptor.mipmapLevelCount = 1;
            texture = NewTexture(surface, descriptor);
        }
        if (texture)
            texture.setLabel("targetColorRT");
        Store(surface->targetColorRT, texture);
    }
    // Independent of the block above: with equal sizes and 4 samples, this is the only texture
    // made, and BeginDisplayFrameMTL uses the drawable as its resolve destination.
    if (surface->msaaSampleCount >= 2)
    {
        MetalTextureDescriptor descriptor;
        descriptor.textureType = MetalTextureType::Type2DMultisample;
        descriptor.width = surface->targetWidth;
        descriptor.height = surface->targetHeight;
        descriptor.depth = 1;
        descriptor.pixelFormat = kColorFormat;
        descriptor.arrayLength = 1;
        descriptor.mipmapLevelCount = 1;
        descriptor.sampleCount = uint64_t(surface->msaaSampleCount);
        MetalTexture texture = NewTexture(surface, descriptor);
        if (texture)
            texture.setLabel("targetAAColorRT");
        Store(surface->targetAAColorRT, texture);
    }
}

void TearDownTargetBuffersMTL(KavraDisplaySurfaceMTL* surface)
{
    if (!KavraUsesHostGraphics())
        return nullsurface::TearDownTargetBuffersMTL(surface);
    Release<MetalTexture>(surface->targetColorRT);
    Release<MetalTexture>(surface->targetAAColorRT);
    // The texture and pixel buffer made with the cache go before the cache itself.
    ReleaseCacheObject(surface->cvTextureCacheTexture);
    ReleaseCacheObject(surface->cvPixelBuffer);
    ReleaseCacheObject(surface->cvTextureCache);
    // SetUpTargetBuffersMTL tests cvTextureCache after calling this, so a stale pointer would send
    // it down the cache path with a released object.
    surface->cvTextureCacheTexture = surface->cvPixelBuffer = surface->cvTextureCache = nullptr;
}

void SetUpDepthBufferMTL(KavraDisplaySurfaceMTL* surface)
{
    if (!KavraUsesHostGraphics())
        return nullsurface::SetUpDepthBufferMTL(surface);
    TearDownDepthBufferMTL(surface);
    // Depth and stencil are two separate textures, both of the target's size rather than the
    // screen's, because they are used together with the engine's colour buffer.
    for (MetalPixelFormat format : {kDepthFormat, kStencilFormat})
    {
        MetalTextureDescriptor descriptor = MetalTextureDescriptor::texture2DDescriptorWithPixelFormat(
            format, surface->targetWidth, surface->targetHeight, false);
        // Metal requires the attachments of a render pass to have the same sample count, so this
        // condition must stay in step with the one for targetAAColorRT.
        if (surface->msaaSampleCount >= 2)
        {
            descriptor.textureType = MetalTextureType::Type2DMultisample;
            descriptor.sampleCount = uint64_t(surface->msaaSampleCount);
        }
        Store(format == kDepthFormat ? surface->depthRB : surface->stencilRB, NewTexture(surface, descriptor));
    }
}

void TearDownDepthBufferMTL(KavraDisplaySurfaceMTL* surface)
{
    if (!KavraUsesHostGraphics())
        return nullsurface::TearDownDepthBufferMTL(surface);
    Release<MetalTexture>(surface->depthRB);
    Release<MetalTexture>(surface->stencilRB);
}

void RegisterEngineSurfacesMTL(KavraDisplaySurfaceMTL* surface)
{
    if (!KavraUsesHostGraphics())
        return nullsurface::RegisterEngineSurfacesMTL(surface);
    const KavraSurfaceDesc target = TargetDesc(surface);
    const KavraSurfaceDesc system = SystemDesc(surface);
    // With multisampling but no separate target, targetColorRT is null here and the surface has no
    // resolve texture yet; BeginDisplayFrameMTL registers it again with the drawable's texture.
    if (surface->targetAAColorRT != nullptr)
        surface->engineColorBuffer = KavraCreateColorSurfaceMTL(surface->engineColorBuffer, surface->targetAAColorRT,
                                                                surface->targetColorRT, &target);
    else if (surface->targetColorRT != nullptr)
        surface->engineColorBuffer =
            KavraCreateColorSurfaceMTL(surface->engineColorBuffer, surface->targetColorRT, nullptr, &target);
    else
        // The engine draws into the drawable, which does not exist yet.
        surface->engineColorBuffer = KavraCreateProxySurfaceMTL(surface->engineColorBuffer, true, &system);
    surface->engineDepthBuffer =
        KavraCreateDepthSurfaceMTL(surface->engineDepthBuffer, surface->depthRB, surface->stencilRB, &target);
    // The screen's own pair exists only beside a separate target. It starts as proxies, since
    // there is no drawable yet, and the colour one gets its real texture at each frame's start.
    if (surface->targetColorRT != nullptr)
    {
        surface->systemColorBuffer = KavraCreateProxySurfaceMTL(surface->systemColorBuffer, true, &system);
        surface->systemDepthBuffer = KavraCreateProxySurfaceMTL(surface->systemDepthBuffer, false, &system);
    }
    else
    {
        // Without a target, the engine's pair is the screen's pair. Clearing these handles matters
        // because PreparePresentMTL picks the pair to capture by testing systemColorBuffer.
        if (surface->systemColorBuffer != nullptr)
            KavraDestroySurfaceMTL(surface->systemColorBuffer);
        if (surface->systemDepthBuffer != nullptr)
            KavraDestroySurfaceMTL(surface->systemDepthBuffer);
        surface->systemColorBuffer = surface->systemDepthBuffer = nullptr;
    }
}

void ReleaseEngineSurfacesMTL(KavraDisplaySurfaceMTL* surface)
{
    if (!KavraUsesHostGraphics())
        return nullsurface::ReleaseEngineSurfacesMTL(surface);
    // Walks the addresses of the fields so that each handle is cleared in the record as well as
    // destroyed. The textures are not touched; the teardown steps release those.
    for (void** handle : {&surface->engineColorBuffer, &surface->engineDepthBuffer, &surface->systemColorBuffer,
                          &surface->systemDepthBuffer})
    {
        if (*handle != nullptr)
            KavraDestroySurfaceMTL(*handle);
        *handle = nullptr;
    }
}

void BeginDisplayFrameMTL(KavraDisplaySurfaceMTL* surface)
{
    if (!KavraUsesHostGraphics())
        return nullsurface::BeginDisplayFrameMTL(surface);
    // A layer has a small pool of drawables, so the old one is let go before another is requested;
    // holding it could make the request wait.
    Release<MetalDrawable>(surface->drawable);
    HostLayer* layer = Get<HostLayer>(surface->layer);
    MetalDrawable drawable = layer != nullptr ? HostLayerNextDrawable(*layer) : MetalDrawable();
    // With no drawable the field stays null, the engine surfaces keep what they had, and
    // PresentSurfaceMTL later does nothing.
    if (!drawable)
        return;
    Store(surface->drawable, drawable);
    Store(surface->systemColorRB, drawable.texture());
    const KavraSurfaceDesc system = SystemDesc(surface);
    // With a separate target, only the screen's surface changes per frame. Otherwise the engine's
    // own colour surface has to be pointed at the new drawable.
    if (surface->targetColorRT != nullptr)
        surface->systemColorBuffer =
            KavraCreateColorSurfaceMTL(surface->systemColorBuffer, surface->systemColorRB, nullptr, &system);
    else
    {
        const KavraSurfaceDesc target = TargetDesc(surface);
        const bool multisampled = surface->targetAAColorRT != nullptr;
        // With multisampling the engine draws into the multisample texture and the drawable
        // receives the resolve; without it the engine draws straight into the drawable.
        surface->engineColorBuffer = KavraCreateColorSurfaceMTL(
            surface->engineColorBuffer, multisampled ? surface->targetAAColorRT : surface->systemColorRB,
            multisampled ? surface->systemColorRB : nullptr, &target);
    }
    if (surface->engineColorBuffer != nullptr && surface->engineDepthBuffer != nullptr)
        KavraSetBackbufferSurfacesMTL(surface->engineColorBuffer, surface->engineDepthBuffer);
    else
        KavraSetBackbufferSurfacesMTL(surface->systemColorBuffer, surface->systemDepthBuffer);
}

void EndDisplayFrameMTL(KavraDisplaySurfaceMTL* surface)
{
    if (!KavraUsesHostGraphics())
        return nullsurface::EndDisplayFrameMTL(surface);
    // Both references to the drawable go together. After this, PresentSurfaceMTL returns early
    // until the next frame obtains a drawable.
    Release<MetalTexture>(surface->systemColorRB);
    Release<MetalDrawable>(surface->drawable);
}

void PrepareMainFrameMTL()
{
    // Counted before the host check, so runs on the null steps advance too. fetch_add answers the
    // old value, hence the + 1: the first frame is 1.
    const uint32_t frame = s_MetalFrameCounter.fetch_add(1, std::memory_order_seq_cst) + 1;
    if (!KavraUsesHostGraphics())
        return nullsurface::PrepareMainFrameMTL();
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    // The API must be tested before surfaceMTL() is used, as the main display may have a surface
    // of another kind.
    if (main == nullptr || main->surface() == nullptr || main->surface()->api != apiMetal)
        return;
    KavraDisplaySurfaceMTL* surface = main->surfaceMTL();
    // Prefers the engine's pair and falls back to the screen's, the same choice
    // BeginDisplayFrameMTL makes for the back buffer.
    if (surface->engineColorBuffer != nullptr && surface->engineDepthBuffer != nullptr)
        KavraStartFrameMTL(surface->engineColorBuffer, surface->engineDepthBuffer, int(frame));
    else
        KavraStartFrameMTL(surface->systemColorBuffer, surface->systemDepthBuffer, int(frame));
}

void FinishMainFrameMTL()
{
    if (!KavraUsesHostGraphics())
        return nullsurface::FinishMainFrameMTL();
    MetalCommandBuffer* buffer = static_cast<MetalCommandBuffer*>(KavraTakeFrameCommandBufferMTL());
    // With no command buffer to complete, neither KavraEndFrameMTL nor the recorder is called for
    // this frame.
    if (buffer == nullptr)
        return;
    // The frame number as it is now: a later frame may have started by the time the buffer completes.
    const int frame = int(s_MetalFrameCounter.load(std::memory_order_relaxed));
    // Metal takes completion handlers only before commit, so this order must stay. The number is
    // captured by value because the handler can run after this function has returned; the recorder
    // is read at completion, so one set in the meantime is used.
    buffer->addCompletedHandler(
        [frame](MetalCommandBuffer)
        {
            KavraEndFrameMTL(frame);
            if (void (*recorder)(int) = s_FrameEndRecorder.load())
                recorder(frame);
        });
    buffer->commit();
    // Taking the buffer also handed over the heap handle, so it is freed here after the commit.
    delete buffer;
}

void PreparePresentMTL(KavraDisplaySurfaceMTL* surface)
{
    if (!KavraUsesHostGraphics())
        return nullsurface::PreparePresentMTL(surface);
    const bool enginePair = surface->engineColorBuffer != nullptr && surface->engineDepthBuffer != nullptr;
    // The screenshot is taken while the engine's pair still holds the frame, before the back
    // buffer is switched to the screen's pair and the target is scaled.
    if (surface->allowScreenshot && KavraIsScreenshotPending())
    {
        if (enginePair)
            KavraPreparePresentMTL(surface->engineColorBuffer, surface->engineDepthBuffer);
        else
            KavraPreparePresentMTL(surface->systemColorBuffer, surface->systemDepthBuffer);
        KavraCapturePendingScreenshot();
    }
    if (surface->targetColorRT != nullptr)
    {
        if (surface->systemColorBuffer == nullptr || surface->systemDepthBuffer == nullptr)
            HandleAssertionFailure("PreparePresentMTL", __FILE__, __LINE__,
                                   "surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
        // The blit draws into the current back buffer, so the screen's pair must be set first. A
        // 1280x720 target on a 1920x1080 screen is stretched by 1.5 in both directions here.
        KavraSetBackbufferSurfacesMTL(surface->systemColorBuffer, surface->systemDepthBuffer);
        KavraPreparePresentMTL(surface->systemColorBuffer, surface->systemDepthBuffer);
        KavraBlitToDrawableMTL(surface->targetColorRT, int(surface->targetWidth), int(surface->targetHeight),
                               int(surface->systemWidth), int(surface->systemHeight));
    }
    // Called after the blit, and also when there was no separate target to blit.
    KavraCallRenderDelegate("onFrameResolved");
    // The frame capture reads the drawable (the screen's pair) before it is shown.
    if (surface->drawable != nullptr && IsMainDisplaySurface(surface) && KavraFrameCaptureWanted())
    {
        // A non-null systemColorBuffer means a separate target exists and the drawable is behind
        // the screen's pair; otherwise it is behind the engine's colour buffer, directly or as its
        // resolve texture.
        if (surface->systemColorBuffer != nullptr)
            KavraPreparePresentMTL(surface->systemColorBuffer, surface->systemDepthBuffer);
        else
            KavraPreparePresentMTL(surface->engineColorBuffer, surface->engineDepthBuffer);
        KavraNoteMetalLayerCapture();
        KavraCaptureFrame(int(surface->systemWidth), int(surface->systemHeight));
    }
}

void PresentSurfaceMTL(KavraDisplaySurfaceMTL* surface)
{
    if (!KavraUsesHostGraphics())
        return nullsurface::PresentSurfaceMTL(surface);
    if (surface->drawable == nullptr)
        return;
    MetalCommandBuffer buffer = CurrentMetalCommandBuffer();
    if (!buffer)
        return;
    // This only schedules the present. The drawable is shown after the command buffer is
    // committed, so the call has to come before that commit.
    buffer.presentDrawable(*Get<MetalDrawable>(surface->drawable));
    if (HostLayer* layer = Get<HostLayer>(surface->layer))
        ++layer->presentedFrames;
}

// The recorder receives the frame number after KavraEndFrameMTL, possibly on another thread, so it
// must tolerate that. Passing null removes it.
void SetMetalFrameEndRecorderForTests(void (*recorder)(int frame))
{
    s_FrameEndRecorder.store(recorder);
}
