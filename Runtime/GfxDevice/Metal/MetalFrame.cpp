/*
 * Keeps the Metal backend's per-frame drawing state in one shared object and drives render passes
 * from it. Choosing a target set only marks a pass as pending. The encoder opens at the first
 * clear or draw, so that a clear can become a load action, and ending a pass drops its first
 * colour and depth targets. Viewport and scissor are remembered across encoders, because a new
 * encoder starts without them. Frame indices enter at frame start and leave through a completion
 * call that may arrive on another thread. Surface creation, destruction and read-back work on the
 * same state, since they can affect the open pass or command buffer.
 */
#include "Runtime/GfxDevice/Metal/MetalFrame.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <set>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Math/ColorRGBAf.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/Metal/MetalTextures.h"

namespace
{
struct MetalFrameState
{
    MetalDevice device;
    MetalCommandQueue queue;
    MetalCommandBuffer commandBuffer;
    MetalRenderCommandEncoder encoder;
    // Pending means targets are chosen but no pass has begun, Open that drawing goes to the
    // current pass, and Ended that the set has lost its targets, so the next draw falls back to
    // the back buffer.
    MetalPassState passState = kMetalPassPending;
    // Holds plain pointers and owns nothing, which is why DestroyRenderSurfaceMTL has to search it
    // before freeing a surface.
    MetalTargetSet active{};
    // Viewport and scissor may be set while no encoder exists; MetalBeginRenderPass applies the
    // stored values when it opens one.
    GfxRect viewport;
    GfxRect scissor;
    RenderSurfaceMetal backBufferColor;
    RenderSurfaceMetal backBufferDepth;
    int32_t frameStarted = -1;
    // Written by the completion handler on the Metal layer's thread, read by the rings on the main thread.
    std::atomic<int32_t> frameCompleted{-1};
    // Frames started and not completed, and the latest completion seen: the index reported complete never
    // passes a frame still in flight, whatever order the command buffers complete in.
    std::mutex completionMutex;
    // Ordered, so *begin() is the oldest unfinished frame, which bounds the index that may be
    // reported complete.
    std::set<int32_t> framesInFlight;
    int32_t latestCompleted = -1;
    void (*encoderOpened)(void*) = nullptr;
    void* encoderOpenedUser = nullptr;
    // Told of every advance of frameCompleted, on the completing thread, under completionMutex.
    void (*frameCompletedCallback)(void*, int) = nullptr;
    void* frameCompletedUser = nullptr;

    MetalFrameState() { MarkBackBuffers(); }

    void MarkBackBuffers()
    {
        backBufferColor = RenderSurfaceMetal();
        backBufferColor.samples = 1;
        backBufferColor.colorSurface = 1;
        backBufferColor.backBuffer = 1;
        backBufferDepth = RenderSurfaceMetal();
        backBufferDepth.samples = 1;
        backBufferDepth.colorSurface = 0;
        backBufferDepth.backBuffer = 1;
    }
};

// A function-local static is built on first use, and C++ guarantees that this happens once even if
// the main and completion threads arrive together.
MetalFrameState& State()
{
    static MetalFrameState state;
    return state;
}

MetalClearColor ToClearColor(const ColorRGBAf& c)
{
    return MetalClearColor{double(c.r), double(c.g), double(c.b), double(c.a)};
}

int SurfaceWidthAt(const RenderSurfaceMetal* s, int mip)
{
    // The shift is capped at 31 because shifting a 32-bit value by 32 or more is undefined. A
    // width of 1024 at mip 3 gives 128, and a null surface gives 0.
    return s != nullptr ? std::max(int(s->width >> std::min(mip, 31)), 0) : 0;
}

int SurfaceHeightAt(const RenderSurfaceMetal* s, int mip)
{
    return s != nullptr ? std::max(int(s->height >> std::min(mip, 31)), 0) : 0;
}

MetalScissorRect ToScissor(const GfxRect& r)
{
    // Each field is clamped before the cast, since a negative int turned into uint64_t would wrap
    // to an enormous value.
    MetalScissorRect s;
    s.x = uint64_t(std::max(r.x, 0));
    s.y = uint64_t(std::max(r.y, 0));
    s.width = uint64_t(std::max(r.width, 0));
    s.height = uint64_t(std::max(r.height, 0));
    return s;
}

void ApplyViewport(MetalFrameState& s)
{
    const GfxRect& v = s.viewport;
    s.encoder.setViewport(MetalViewport{double(v.x), double(v.y), double(v.width), double(v.height), 0.0, 1.0});
}

// Reads active.colors[0], so it must run before that slot is cleared, and after the render encoder
// has ended, because a Metal command buffer allows one open encoder at a time.
void GenerateMipsIfRequested(MetalFrameState& s)
{
    RenderSurfaceMetal* color = s.active.colors[0];
    // Both bits of 0x82 must be set: flags of 0x83 pass, while 0x80 or 0x02 alone do not.
    if (color == nullptr || !color->texture || (color->flags & 0x82u) != 0x82u)
        return;
    MetalBlitCommandEncoder blit = s.commandBuffer.blitCommandEncoder();
    blit.generateMipmapsForTexture(color->texture);
    blit.endEncoding();
}

// The back buffer as a target set.
MetalTargetSet BackBufferSet()
{
    MetalFrameState& s = State();
    RenderSurfaceMetal* color = &s.backBufferColor;
    return MakeMetalTargetSet(1, &color, &s.backBufferDepth, 0, 0);
}

// A draw or clear after the pass ended has no target: the back buffer takes the drawing.
void ReactivateBackBuffer()
{
    ErrorString("Metal: drawing after the render pass ended without a render target set; drawing into the back "
                "buffer");
    MetalSetActiveTargets(BackBufferSet());
}

// Load and store requests last for one pass. Back at 0 they select Load and Store, so a discard
// asked for once does not also throw away the results of later passes.
void ResetRequests(RenderSurfaceMetal* surface)
{
    if (surface != nullptr)
    {
        surface->loadRequest = 0;
        surface->storeRequest = 0;
    }
}
} // namespace

MetalTargetSet MakeMetalTargetSet(int count, RenderSurfaceMetal* const* colors, RenderSurfaceMetal* depth,
                                  int mipLevel, int face)
{
    MetalTargetSet set;
    // Clears padding bytes as well as fields, because MetalTargetSetsEqual compares raw memory and
    // stray padding would make equal sets differ.
    std::memset(&set, 0, sizeof(set));
    // A count of 0 becomes 1, so a non-null colors array needs at least one entry. Slots past the
    // count stay null from the memset.
    count = std::clamp(count, 1, 4);
    for (int i = 0; i < count; ++i)
        set.colors[i] = colors != nullptr ? colors[i] : nullptr;
    set.depth = depth;
    set.colorCount = count;
    // Out-of-range values are pulled in rather than rejected: mip -1 becomes 0 and face 7 becomes
    // 5.
    set.mipLevel = std::max(mipLevel, 0);
    set.face = std::clamp(face, 0, 5);
    return set;
}

bool MetalTargetSetsEqual(const MetalTargetSet& a, const MetalTargetSet& b)
{
    return std::memcmp(&a, &b, sizeof(MetalTargetSet)) == 0;
}

void MetalSetFrameDevice(const MetalDevice& device)
{
    State().device = device;
}

MetalDevice MetalGetFrameDevice()
{
    return State().device;
}

// Can be called repeatedly: a command buffer that already exists is kept, and a new one is made
// only after the last was taken, read back or reset. Without shell services the previously fetched
// queue is used.
void MetalBeginCommandBuffer()
{
    MetalFrameState& s = State();
    if (IGfxShellServices* shell = GetGfxShellServices())
        shell->GetMainMetalCommandQueue(s.queue);
    if (!s.commandBuffer)
        s.commandBuffer = s.queue.commandBuffer();
}

MetalCommandBuffer MetalGetCommandBuffer()
{
    return State().commandBuffer;
}

MetalCommandBuffer CurrentMetalCommandBuffer()
{
    return MetalGetCommandBuffer();
}

// Hands the buffer to the caller and leaves the slot empty, so the next MetalBeginCommandBuffer
// creates a fresh one. The encoder is not touched here; an open pass has to be ended before the
// buffer is committed.
MetalCommandBuffer MetalTakeCommandBuffer()
{
    MetalFrameState& s = State();
    MetalCommandBuffer buffer = std::move(s.commandBuffer);
    // Assigned explicitly so that the emptiness test in MetalBeginCommandBuffer does not depend on
    // what the move leaves behind.
    s.commandBuffer = MetalCommandBuffer();
    return buffer;
}

MetalRenderCommandEncoder MetalGetRenderEncoder()
{
    return State().encoder;
}

void MetalSetBackbufferSurfaces(const RenderSurfaceMetal* color, const RenderSurfaceMetal* depth)
{
    MetalFrameState& s = State();
    // Null keeps the previous surface, and passing the stored surface itself skips a pointless
    // self-copy. Contents are copied into the same objects, so target sets already pointing at
    // them remain valid.
    if (color != nullptr && color != &s.backBufferColor)
        s.backBufferColor = *color;
    if (depth != nullptr && depth != &s.backBufferDepth)
        s.backBufferDepth = *depth;
    // They stay the display's: never destroyed by the device.
    s.backBufferColor.colorSurface = 1;
    s.backBufferColor.backBuffer = 1;
    s.backBufferDepth.colorSurface = 0;
    s.backBufferDepth.backBuffer = 1;
}

void MetalStartFrame(const RenderSurfaceMetal* color, const RenderSurfaceMetal* depth, int frameIndex)
{
    MetalFrameState& s = State();
    MetalBeginCommandBuffer();
    MetalSetBackbufferSurfaces(color, depth);
    // Must follow the surface copy, which would overwrite it. With request 2 the first pass of the
    // frame ignores the old contents, unless it clears; that pass then resets the request, so
    // later passes load what was drawn.
    s.backBufferColor.loadRequest = 2;
    s.backBufferDepth.loadRequest = 2;
    GfxDeviceMetal* device = GetRealGfxDeviceMetal();
    if (device != nullptr)
    {
        RenderSurfaceHandle colorHandle = &s.backBufferColor;
        device->SetRenderTargets(1, &colorHandle, &s.backBufferDepth, 0, 0);
        device->SetFrameIndex(frameIndex);
    }
    else
        MetalSetActiveTargets(BackBufferSet());
    s.frameStarted = frameIndex;
    std::lock_guard<std::mutex> lock(s.completionMutex);
    s.framesInFlight.insert(frameIndex);
}

// Frames may finish out of order. With 5 and 6 in flight, 6 finishing first leaves {5}, so min(6,
// 5 - 1) reports 4; when 5 finishes the set is empty and the report jumps to 6.
void MetalFrameCompleted(int frameIndex)
{
    MetalFrameState& s = State();
    std::lock_guard<std::mutex> lock(s.completionMutex);
    s.framesInFlight.erase(frameIndex);
    s.latestCompleted = std::max(s.latestCompleted, int32_t(frameIndex));
    const int32_t completed =
        s.framesInFlight.empty() ? s.latestCompleted : std::min(s.latestCompleted, *s.framesInFlight.begin() - 1);
    // Never backwards: a frame once reported complete stays complete.
    if (completed > s.frameCompleted.load(std::memory_order_relaxed))
    {
        // The release store pairs with the acquire load in MetalGetCompletedFrameIndex, so a
        // reader that sees the new index also sees what this thread wrote before it, without
        // taking the mutex.
        s.frameCompleted.store(completed, std::memory_order_release);
        if (s.frameCompletedCallback != nullptr)
            s.frameCompletedCallback(s.frameCompletedUser, completed);
    }
}

// Takes the mutex that is held while the callback runs. The callback must therefore not call this
// function or MetalFrameCompleted, as std::mutex is not recursive and the thread would lock
// against itself.
void MetalSetFrameCompletedCallback(void (*callback)(void* user, int frameIndex), void* user)
{
    MetalFrameState& s = State();
    std::lock_guard<std::mutex> lock(s.completionMutex);
    s.frameCompletedCallback = callback;
    s.frameCompletedUser = user;
}

int MetalGetCompletedFrameIndex()
{
    return State().frameCompleted.load(std::memory_order_acquire);
}

int MetalGetStartedFrameIndex()
{
    return State().frameStarted;
}

bool MetalIsFrameInFlight(int frameIndex)
{
    return frameIndex > MetalGetCompletedFrameIndex();
}

RenderSurfaceMetal* MetalGetBackBufferColor()
{
    return &State().backBufferColor;
}

RenderSurfaceMetal* MetalGetBackBufferDepth()
{
    return &State().backBufferDepth;
}

// Pass a separate set, not the reference from MetalGetActiveTargets: ending an open pass nulls
// that set's first colour and depth before the copy below is made.
void MetalSetActiveTargets(const MetalTargetSet& set)
{
    MetalFrameState& s = State();
    // Comes before the assignment so the old pass closes, and its mips are generated, against the
    // old targets.
    MetalEndRenderPass();
    s.active = set;
    // Viewport and scissor restart at the full size of the chosen mip level. A 512x256 target at
    // mip 1 gives 256x128, and a set without a first colour gives an empty rectangle.
    const GfxRect whole{0, 0, SurfaceWidthAt(set.colors[0], set.mipLevel), SurfaceHeightAt(set.colors[0], set.mipLevel)};
    s.viewport = whole;
    s.scissor = whole;
    s.passState = kMetalPassPending;
}

const MetalTargetSet& MetalGetActiveTargets()
{
    return State().active;
}

MetalPassState MetalGetPassState()
{
    return State().passState;
}

// Opens an encoder on the active set. Clears are expressed as load actions, so they cover whole
// attachments regardless of the scissor, and a clear value matters only if its bit is in
// clearFlags.
void MetalBeginRenderPass(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil)
{
    MetalFrameState& s = State();
    if (s.passState == kMetalPassOpen)
        MetalEndRenderPass();
    MetalBeginCommandBuffer();
    const MetalTargetSet& set = s.active;
    MetalRenderPassDescriptor pass;
    // Attachments must agree in size; one that does not is left out rather than failing the whole pass.
    const RenderSurfaceMetal* first = nullptr;
    // The first usable surface sets the reference size, and that is the depth surface when no
    // colour was attached. After a 1024x768 colour, a 512x512 depth is reported and skipped.
    const auto fits = [&](const RenderSurfaceMetal* surface, const char* what) {
        if (first == nullptr)
        {
            first = surface;
            return true;
        }
        if (surface->width == first->width && surface->height == first->height)
            return true;
        ErrorString(FormatString("Metal: the %s render target is %ux%u, the first one %ux%u; it is not attached", what,
                           surface->width, surface->height, first->width, first->height));
        return false;
    };
    for (int i = 0; i < set.colorCount && i < 4; ++i)
    {
        RenderSurfaceMetal* surface = set.colors[i];
        if (surface == nullptr || !surface->texture || !fits(surface, "colour"))
            continue;
        // Indexed by the slot in the set, so skipping one colour does not shift the ones after it.
        MetalRenderPassColorAttachmentDescriptor& a = pass.colorAttachments[i];
        a.texture = surface->texture;
        a.slice = uint64_t(set.face);
        a.level = uint64_t(set.mipLevel);
        a.clearColor = ToClearColor(color);
        // A clear wins over the load request. Without one, request 2 leaves the contents
        // undefined, and any other value preserves them.
        a.loadAction = (clearFlags & kGfxClearColor) != 0 ? MetalLoadAction::Clear
                       : surface->loadRequest == 2       ? MetalLoadAction::DontCare
                                                         : MetalLoadAction::Load;
        if (surface->samples > 1)
        {
            // A multisampled target always resolves: its samples are never read again.
            a.storeAction = MetalStoreAction::MultisampleResolve;
            a.resolveTexture = surface->secondTexture;
            a.resolveLevel = uint64_t(set.mipLevel);
            a.resolveSlice = uint64_t(set.face);
        }
        else
            a.storeAction = surface->storeRequest == 1 ? MetalStoreAction::DontCare : MetalStoreAction::Store;
        ResetRequests(surface);
    }
    RenderSurfaceMetal* ds = set.depth;
    if (ds != nullptr && (ds->texture || ds->secondTexture) && fits(ds, "depth"))
    {
        const auto load = [&](uint32_t bit) {
            return (clearFlags & bit) != 0 ? MetalLoadAction::Clear
                   : ds->loadRequest == 2  ? MetalLoadAction::DontCare
                                           : MetalLoadAction::Load;
        };
        // Shared by depth and stencil. Multisampled depth has no resolve step here, so with 4
        // samples it is dropped at the end of the pass even when storeRequest is 0.
        const MetalStoreAction store =
            ds->storeRequest == 1 || ds->samples > 1 ? MetalStoreAction::DontCare : MetalStoreAction::Store;
        if (ds->texture)
        {
            pass.depthAttachment.texture = ds->texture;
            pass.depthAttachment.slice = uint64_t(set.face);
            pass.depthAttachment.clearDepth = double(depth);
            pass.depthAttachment.loadAction = load(kGfxClearDepth);
            pass.depthAttachment.storeAction = store;
        }
        // On a depth surface secondTexture is the stencil plane; on a colour surface it is the
        // resolve target.
        if (ds->secondTexture)
        {
            pass.stencilAttachment.texture = ds->secondTexture;
            pass.stencilAttachment.slice = uint64_t(set.face);
            pass.stencilAttachment.clearStencil = uint32_t(stencil);
            pass.stencilAttachment.loadAction = load(kGfxClearStencil);
            pass.stencilAttachment.storeAction = store;
        }
    }
    // Outside the block above, so the requests are used up even when the depth surface was not
    // attached.
    ResetRequests(ds);
    s.encoder = s.commandBuffer.renderCommandEncoderWithDescriptor(pass);
    s.passState = kMetalPassOpen;
    ApplyViewport(s);
    s.encoder.setScissorRect(ToScissor(s.scissor));
    // Runs last, when the state is already Open and the viewport and scissor are set, so the
    // callback can use the new encoder and a nested MetalEnsureRenderPass returns at once.
    if (s.encoderOpened != nullptr)
        s.encoderOpened(s.encoderOpenedUser);
}

void MetalEnsureRenderPass()
{
    MetalFrameState& s = State();
    if (s.passState == kMetalPassOpen)
        return;
    // Reactivating sets the back buffer as a pending target; the pass itself is opened below,
    // without clearing.
    if (s.passState == kMetalPassEnded)
        ReactivateBackBuffer();
    MetalBeginRenderPass(0, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
}

// Does nothing unless a pass is open. The order matters: the encoder ends before the mip blit
// starts, and the first colour is nulled only after the blit has read it.
void MetalEndRenderPass()
{
    MetalFrameState& s = State();
    if (s.passState != kMetalPassOpen)
        return;
    s.encoder.endEncoding();
    s.encoder = MetalRenderCommandEncoder();
    GenerateMipsIfRequested(s);
    s.passState = kMetalPassEnded;
    s.active.colors[0] = nullptr;
    s.active.depth = nullptr;
}

// Closes the encoder but keeps the targets and generates no mips, so the next draw reopens a pass
// on the same set.
void MetalSetPassPending()
{
    MetalFrameState& s = State();
    if (s.encoder)
        s.encoder.endEncoding();
    s.encoder = MetalRenderCommandEncoder();
    // An ended set has already lost its targets, so it stays Ended and the next draw still goes
    // through the back buffer fallback.
    if (s.passState != kMetalPassEnded)
        s.passState = kMetalPassPending;
}

void MetalClear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil)
{
    MetalFrameState& s = State();
    if (s.passState == kMetalPassEnded)
        ReactivateBackBuffer();
    // Only a pass that has not begun can clear through load actions. Once it is open, the clear
    // has to be drawn as a quad inside it.
    if (s.passState == kMetalPassPending)
    {
        MetalBeginRenderPass(clearFlags, color, depth, stencil);
        return;
    }
    if (IGfxRenderingServices* rendering = GetGfxRenderingServices())
        rendering->ClearWithQuad(clearFlags, color);
}

void MetalSetViewport(const GfxRect& rect)
{
    MetalFrameState& s = State();
    s.viewport = rect;
    if (s.passState == kMetalPassOpen)
        ApplyViewport(s);
}

void MetalSetScissorRect(const GfxRect& rect)
{
    MetalFrameState& s = State();
    s.scissor = rect;
    if (s.passState == kMetalPassOpen)
        s.encoder.setScissorRect(ToScissor(rect));
}

void MetalDisableScissor()
{
    const MetalTargetSet& set = State().active;
    MetalSetScissorRect(GfxRect{0, 0, set.colors[0] != nullptr ? int(set.colors[0]->width) : 0,
                                set.colors[0] != nullptr ? int(set.colors[0]->height) : 0});
}

const GfxRect& MetalGetViewport()
{
    return State().viewport;
}

const GfxRect& MetalGetScissorRect()
{
    return State().scissor;
}

void MetalSetEncoderOpenedCallback(void (*callback)(void* user), void* user)
{
    MetalFrameState& s = State();
    s.encoderOpened = callback;
    s.encoderOpenedUser = user;
}

// Allocates when given null, otherwise resets the caller's object in place. No texture is made
// here, and an allocated surface belongs to the caller until DestroyRenderSurfaceMTL deletes it.
RenderSurfaceMetal* InitRenderSurfaceMTL(RenderSurfaceMetal* surface, bool color, uint64_t textureID, int width,
                                         int height, int samples, bool backBuffer, uint32_t flags)
{
    if (surface == nullptr)
        surface = new RenderSurfaceMetal();
    else
        *surface = RenderSurfaceMetal();
    surface->colorSurface = color ? 1 : 0;
    surface->textureID = textureID;
    surface->width = uint32_t(std::max(width, 0));
    surface->height = uint32_t(std::max(height, 0));
    surface->backBuffer = backBuffer ? 1 : 0;
    if ((flags & kSurfaceCreateNoTexture) != 0)
    {
        surface->samples = 1;
        // Replaces the flags instead of adding to them, so a surface without a texture carries no
        // mipmap or other requests.
        surface->flags = kSurfaceCreateNoTexture;
        return surface;
    }
    surface->samples = std::clamp(samples, 1, 4);
    surface->flags = flags;
    return surface;
}

namespace
{
MetalTextureDescriptor SurfaceDescriptor(MetalPixelFormat format, int dimension, uint32_t flags, int width,
                                         int height, int samples)
{
    MetalTextureDescriptor d;
    d.textureType = dimension == 4 ? MetalTextureType::TypeCube
                    : samples < 2  ? MetalTextureType::Type2D
                                   : MetalTextureType::Type2DMultisample;
    d.width = uint64_t(std::max(width, 1));
    d.height = uint64_t(std::max(height, 1));
    d.depth = 1;
    d.pixelFormat = format;
    d.arrayLength = 1;
    d.mipmapLevelCount =
        (flags & kSurfaceCreateMipmap) != 0 ? uint64_t(CalculateMipMapCount(width, height, 1)) : 1;
    d.sampleCount = uint64_t(std::min(samples, 4));
    // Metal multisample textures have a single mip level, so this overrides a mipmap request.
    if (d.textureType == MetalTextureType::Type2DMultisample)
        d.mipmapLevelCount = 1;
    return d;
}

bool CheckSurfaceSize(int width, int height)
{
    if (width > 0 && height > 0 && width <= 16384 && height <= 16384)
        return true;
    ErrorString(FormatString("Metal: a render surface of %ix%i cannot be made", width, height));
    return false;
}
} // namespace

// Returns null if the size is rejected. The size check is skipped for surfaces without a texture,
// as nothing is allocated for them.
RenderSurfaceMetal* CreateRenderColorSurfaceMTL(int format, TextureID textureID, int dimension, uint32_t flags,
                                                int width, int height, int samples)
{
    if ((flags & kSurfaceCreateNoTexture) == 0 && !CheckSurfaceSize(width, height))
        return nullptr;
    const MetalPixelFormat pixelFormat = GetRenderTextureMetalFormat(format, (flags & kSurfaceCreateSRGB) != 0);
    RenderSurfaceMetal* surface = InitRenderSurfaceMTL(nullptr, true, textureID, width, height, samples, false, flags);
    if ((flags & kSurfaceCreateNoTexture) != 0)
        return surface;
    MetalTextureDescriptor d = SurfaceDescriptor(pixelFormat, dimension, flags, width, height, surface->samples);
    surface->texture = State().device.newTextureWithDescriptor(d);
    if (textureID != 0)
        RegisterMetalTexture(textureID, surface->texture);
    if (surface->samples > 1)
    {
        // The same descriptor is reused with one sample to make the texture that
        // MetalBeginRenderPass resolves into.
        d.sampleCount = 1;
        d.textureType = MetalTextureType::Type2D;
        surface->secondTexture = State().device.newTextureWithDescriptor(d);
    }
    return surface;
}

RenderSurfaceMetal* CreateRenderDepthSurfaceMTL(int depthFormat, TextureID textureID, int dimension,
                                                uint32_t flags, int width, int height, int samples)
{
    if ((flags & kSurfaceCreateNoTexture) == 0 && !CheckSurfaceSize(width, height))
        return nullptr;
    RenderSurfaceMetal* surface = InitRenderSurfaceMTL(nullptr, false, textureID, width, height, samples, false, flags);
    // Depth format 0 yields a surface with no textures, which MetalBeginRenderPass then leaves
    // unattached.
    if ((flags & kSurfaceCreateNoTexture) != 0 || depthFormat == 0)
        return surface;
    MetalTextureDescriptor d =
        SurfaceDescriptor(MetalPixelFormat::Depth32Float, dimension, flags, width, height, surface->samples);
    surface->texture = State().device.newTextureWithDescriptor(d);
    if (textureID != 0)
        RegisterMetalTexture(textureID, surface->texture);
    // Stencil lives in its own texture with the same size and sample count as depth, so the two
    // are attached separately.
    if (depthFormat == 2)
    {
        d.pixelFormat = MetalPixelFormat::Stencil8;
        surface->secondTexture = State().device.newTextureWithDescriptor(d);
    }
    return surface;
}

// Null is ignored. The stored back buffer surfaces are members of the frame state, not heap
// objects, so they must never be passed here.
void DestroyRenderSurfaceMTL(RenderSurfaceMetal* surface)
{
    if (surface == nullptr)
        return;
    MetalFrameState& s = State();
    // A destroyed surface must not stay in the active set (its pass would read freed memory).
    for (RenderSurfaceMetal*& color : s.active.colors)
        if (color == surface)
        {
            // Ends the pass while the surface still exists, because doing so may generate its
            // mips. The slot is then nulled explicitly, since ending a pass clears only the first
            // colour.
            MetalEndRenderPass();
            color = nullptr;
        }
    if (s.active.depth == surface)
    {
        MetalEndRenderPass();
        s.active.depth = nullptr;
    }
    delete surface;
}

// Submits the pending work and waits for the GPU before copying pixels. This happens before the
// arguments are checked, so even a false return has used up the command buffer.
bool ReadbackActiveTarget(RenderSurfaceMetal* surface, int x, int y, int width, int height, MetalReadback& out)
{
    MetalFrameState& s = State();
    // Dropping the requests makes the next pass on these targets load what has been drawn so far
    // instead of discarding it.
    ResetRequests(s.active.colors[0]);
    ResetRequests(s.active.depth);
    if (s.encoder)
    {
        s.encoder.endEncoding();
        s.encoder = MetalRenderCommandEncoder();
        GenerateMipsIfRequested(s);
    }
    s.commandBuffer.commit();
    s.commandBuffer.waitUntilCompleted();
    s.commandBuffer = MetalCommandBuffer();

    if (surface == nullptr || (!surface->texture && !surface->secondTexture))
    {
        ErrorString("Metal: read-back of a render target without a texture");
        return false;
    }
    // For a multisampled colour surface this picks the resolved texture rather than the samples.
    const MetalTexture& source = surface->secondTexture ? surface->secondTexture : surface->texture;
    const int surfaceWidth = int(std::min<uint64_t>(surface->width, source.width()));
    const int surfaceHeight = int(std::min<uint64_t>(surface->height, source.height()));
    // Subtracting from the surface size, instead of adding x and width, keeps large inputs from
    // overflowing int.
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || x > surfaceWidth - width || y > surfaceHeight - height)
    {
        ErrorString(FormatString("Metal: read-back rectangle (%i, %i, %i, %i) lies outside the %ix%i render target", x, y,
                           width, height, surfaceWidth, surfaceHeight));
        return false;
    }
    const TextureFormat format = TextureFormatForMetalPixelFormat(source.pixelFormat());
    const int rowBytes = TextureFormatRowBytes(width, format);
    out.pixels.reset(new uint8_t[size_t(rowBytes) * size_t(height) + size_t(ImageAllocationPadding())]());
    // The caller's y counts from the bottom while Metal counts rows from the top. For a height of
    // 100, y 10 and 20 rows, reading starts at row 100 - 10 - 20 = 70.
    source.getBytes(out.pixels.get(), uint64_t(rowBytes),
                    MetalRegion::Make2D(uint64_t(x), uint64_t(surfaceHeight - y - height), uint64_t(width),
                                        uint64_t(height)),
                    0);
    out.image = ImageReference(width, height, rowBytes, format, out.pixels.get());
    return true;
}

// Returns the state to its starting values, dropping the command buffer without committing it. The
// two registered callbacks are kept.
void MetalResetFrameState()
{
    MetalFrameState& s = State();
    if (s.encoder)
        s.encoder.endEncoding();
    s.encoder = MetalRenderCommandEncoder();
    s.commandBuffer = MetalCommandBuffer();
    s.queue = MetalCommandQueue();
    s.device = MetalDevice();
    s.passState = kMetalPassPending;
    std::memset(&s.active, 0, sizeof(s.active));
    s.viewport = GfxRect();
    s.scissor = GfxRect();
    s.MarkBackBuffers();
    s.frameStarted = -1;
    std::lock_guard<std::mutex> lock(s.completionMutex);
    s.framesInFlight.clear();
    s.latestCompleted = -1;
    // The one place where the completed index moves backwards, so that frame numbering can start
    // again from low values.
    s.frameCompleted.store(-1, std::memory_order_release);
}
