// The device's render-surface slots and the ES 2.0 shell paths, over RenderTargetsGLES2.

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/GfxDevice/OpenGLES/TextureFormatsGLES.h"
#include "Runtime/GfxDevice/OpenGLES20/GfxDeviceGLES20.h"

// Connects the device's render-surface calls and the shell's free functions to one
// RenderTargetsGLES2 object, which holds the active setup and does the GL work. The device methods
// cast generic handles down to RenderSurfaceGLES2 and forward them, adding only record ownership
// and the dropping of cached state. The shell functions fill surface records around GL names their
// caller supplies, then pass them on through the real ES 2.0 device. A shell record has to be
// created before it is registered with a framebuffer or set as a target.
RenderSurfaceHandle GfxDeviceGLES20::CreateRenderColorSurface(TextureID textureID, int width, int height,
                                                              int samples, int, int dim, int colorFormat,
                                                              uint32_t createFlags)
{
    return m_Targets->CreateColorSurface(textureID, width, height, samples, dim, colorFormat, createFlags);
}

RenderSurfaceHandle GfxDeviceGLES20::CreateRenderDepthSurface(TextureID textureID, int width, int height,
                                                              int samples, int, int depthFormat,
                                                              uint32_t createFlags)
{
    return m_Targets->CreateDepthSurface(textureID, width, height, samples, depthFormat, createFlags);
}

// Frees both the GL side and the record. DestroySurface needs the record intact to find the
// framebuffers that use it, so it runs before the delete. The handle is taken by reference and
// ends up null, so the caller is not left with a dangling pointer.
void GfxDeviceGLES20::DestroyRenderSurface(RenderSurfaceHandle& rs)
{
    // A null handle or a back-buffer surface is left alone, and in the back-buffer case the
    // caller's handle stays as it was.
    if (rs == nullptr || rs->backBuffer != 0)
        return;
    auto* surface = static_cast<RenderSurfaceGLES2*>(rs);
    m_Targets->DestroySurface(surface);
    delete surface;
    rs = nullptr;
    InvalidateState();
}

void GfxDeviceGLES20::SetRenderTargets(int count, RenderSurfaceHandle* colorHandles,
                                       RenderSurfaceHandle depthHandle, int mipLevel, int face)
{
    // The cached blend state is dropped only when the setup really changed, so setting the same
    // targets again keeps it.
    if (m_Targets->SetRenderTargets(count, colorHandles, depthHandle, mipLevel, face))
        ForgetBlendState();
}

void GfxDeviceGLES20::ResolveColorSurface(RenderSurfaceHandle srcHandle, RenderSurfaceHandle dstHandle)
{
    m_Targets->ResolveColorSurface(static_cast<RenderSurfaceGLES2*>(srcHandle),
                                   static_cast<RenderSurfaceGLES2*>(dstHandle));
}

void GfxDeviceGLES20::DiscardContents(RenderSurfaceHandle& rs)
{
    m_Targets->DiscardContents(static_cast<RenderSurfaceGLES2*>(rs));
}

RenderSurfaceHandle GfxDeviceGLES20::GetActiveRenderColorSurface(int index)
{
    // A setup has four colour slots, so indices 0 to 3 are answered and any other gives null. An
    // unused slot holds a placeholder surface, not null.
    return index >= 0 && index < 4 ? m_Targets->GetActiveSetup().color[index] : nullptr;
}

RenderSurfaceHandle GfxDeviceGLES20::GetActiveRenderDepthSurface()
{
    return m_Targets->GetActiveSetup().depth;
}

bool GfxDeviceGLES20::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height,
                                    int destX, int destY)
{
    return m_Targets->ReadbackImage(image, left, bottom, width, height, destX, destY);
}

void GfxDeviceGLES20::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int x, int y,
                                            int width, int height)
{
    m_Targets->GrabIntoRenderTexture(static_cast<RenderSurfaceGLES2*>(color), x, y, width, height);
}

namespace
{
// Fills a caller's record, or a new one when surface is null, in which case the caller receives
// ownership. Without a device, or with a negative side, it returns null before allocating or
// touching anything.
RenderSurfaceGLES2* FillShellSurface(RenderSurfaceGLES2* surface, bool color, GLuint texture,
                                     GLuint renderbuffer, int width, int height, uint32_t format, int samples,
                                     bool backBuffer)
{
    GfxDeviceGLES20* device = GetRealGfxDeviceGLES20();
    if (device == nullptr || width < 0 || height < 0)
        return nullptr;
    RenderSurfaceGLES2* record = surface != nullptr ? surface : new RenderSurfaceGLES2();
    // The ID is read before the record is reset below, because the reset wipes it. A reused record
    // thus keeps its texture ID while the GL name behind that ID is replaced.
    const TextureID id = record->textureID != 0 ? TextureID(record->textureID) : device->CreateTextureID();
    SetGLTextureName(id, texture);
    *record = RenderSurfaceGLES2();
    record->textureID = id;
    record->width = uint32_t(width);
    record->height = uint32_t(height);
    // Sample counts of 0 or less are stored as 1, so 0 becomes 1 and 4 stays 4.
    record->samples = samples > 1 ? samples : 1;
    record->colorSurface = color ? 1 : 0;
    record->backBuffer = backBuffer ? 1 : 0;
    record->renderbuffer = renderbuffer;
    record->format = format;
    // The field has two meanings: colour surfaces store dimension 2, depth surfaces store whether
    // stencil is packed in, which holds for depth format 2 alone.
    record->dimensionOrPacked = color ? 2 : (format == 2 ? 1 : 0);
    return record;
}
} // namespace

RenderSurfaceGLES2* CreateColorSurfaceGLES2(RenderSurfaceGLES2* surface, GLuint texture, GLuint renderbuffer,
                                            int width, int height, bool use32bit, int samples,
                                            bool backBuffer)
{
    return FillShellSurface(surface, true, texture, renderbuffer, width, height, use32bit ? 0 : 4, samples,
                            backBuffer);
}

RenderSurfaceGLES2* CreateDepthSurfaceGLES2(RenderSurfaceGLES2* surface, GLuint texture, GLuint renderbuffer,
                                            int width, int height, bool use24bit, int samples,
                                            bool backBuffer)
{
    return FillShellSurface(surface, false, texture, renderbuffer, width, height, use24bit ? 2 : 1, samples,
                            backBuffer);
}

// Frees the record only. GL objects and framebuffers made with it are not released here, unlike in
// DestroyRenderSurface.
void DestroySurfaceRecordGLES2(RenderSurfaceGLES2* surface)
{
    delete surface;
}

void RegisterSurfaceFramebufferGLES2(RenderSurfaceGLES2* color, RenderSurfaceGLES2* depth, GLuint framebuffer)
{
    // Without a real ES 2.0 device the call does nothing, as in the two functions below.
    if (GfxDeviceGLES20* device = GetRealGfxDeviceGLES20())
        device->GetRenderTargets().RegisterSurfaceFramebuffer(color, depth, framebuffer);
}

void SetSurfaceAsRenderTargetGLES2(RenderSurfaceGLES2* color, RenderSurfaceGLES2* depth)
{
    if (GfxDeviceGLES20* device = GetRealGfxDeviceGLES20())
        device->GetRenderTargets().SetSurfaceAsRenderTarget(color, depth);
}

void SetBackbufferSurfacesGLES2(RenderSurfaceGLES2* color, RenderSurfaceGLES2* depth)
{
    if (GfxDeviceGLES20* device = GetRealGfxDeviceGLES20())
        device->GetRenderTargets().SetBackbufferSurfaces(color, depth);
}
